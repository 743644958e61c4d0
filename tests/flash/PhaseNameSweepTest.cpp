// Phase names along walks in T through one two-phase region, and vapour
// fraction requests inside the jump where the lighter phase's name changes.
//
// The rule under test: the water-rich liquid is the aqueous one; the other
// liquids are named by density, the densest the first liquid; the lightest
// phase is the vapour where it is vapour-like. Inside one continuous split
// (the same two phases, their compositions moving little from step to step)
// only the lighter phase may change its name, and only between a liquid and
// the vapour: the vapour fraction then jumps, and a PV request whose value
// lies inside the jump fails saying so (CALVEX_E_FLASHFRACTIONJUMPS, with
// the fractions either side), never as a state outside the envelope.
//
// The independent judge (support/GibbsJudge.h: its own stability test and
// Gibbs minimisation over the package's ln phi) decides that each answer is
// the stable state, which phase is the lighter, and whether two steps hold
// the same split; it never reads the engine's names. The walks run over
// catalogue mixtures and over seeded binaries of a light and a heavy
// component given by Tc, Pc and omega, at pressures above the light one's
// critical pressure, across its critical temperature. PHASELIB_SWEEP_CASES
// (seeded binaries) and PHASELIB_SWEEP_SEED run a longer or another sweep,
// PHASELIB_SWEEP_ONLY=k only its k-th binary (from 0); PHASELIB_NAMES_TRACE
// prints every answer of the walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "FlashEngineCase.h"
#include "calvex_api/FlashManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPInfo.h"
#include "support/GibbsJudge.h"
#include "support/HostVariables.h"
#include "support/SweepCase.h"

using namespace calvex;
using namespace flashcase;

namespace {

constexpr long kMethane = 1, kEthane = 2, kOctane = 10, kDecane = 12, kBenzene = 17, kWater = 19;

const char* LabelText(PhaseLabel l) {
    switch (l) {
        case PhaseLabel::Vapour: return "Vapour";
        case PhaseLabel::Liquid: return "Liquid";
        case PhaseLabel::SecondLiquid: return "Liquid 2";
        default: return "Aqueous";
    }
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t i = 0; i < a.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// A place on a walk where the lighter phase of one split changed its name.
struct Jump {
    double T0, T1;  // K, the steps either side
    double v0, v1;  // the vapour fractions there
    double l0, l1;  // the lighter phase's fractions there, whatever its name
};

// What one walk found.
struct WalkCount {
    int steps = 0, sameSplit = 0, renamedLighter = 0;
    int renamedInSplit = 0;  // the lighter phase's renamings within the split walked so far
    std::vector<Jump> jumps;
    std::vector<std::string> faults;
};

class PhaseNameWalk : public FlashEngineCase {
protected:
    // The databank components ids, their constants replaced by c where
    // given and the package's k_ij of the first pair by kij.
    void Use(const std::vector<long>& ids, const std::vector<Constants>& c = {}, double kij = kNone) {
        m_engine.reset();
        m_thermo.reset();
        m_judgeThermo.reset();
        m_cm.reset();
        m_fpm.reset();
        Build(ids);
        if (HasFatalFailure()) return;
        m_engine.reset();
        m_thermo.reset();
        m_judgeThermo.reset();
        GiveConstants(c);
        if (kij != kNone) {
            IPInfo* set = m_cm->GetIP(Text("pr"));
            ASSERT_NE(set, nullptr);
            set->PutKij(0, 1, 0, kij, IPMethodUserSpecified);
            set->PutKij(1, 0, 0, kij, IPMethodUserSpecified);
        }
        m_thermo = std::make_unique<calvex::PackageThermo>(m_package, m_package, m_cm->GetCompList());
        m_judgeThermo = std::make_unique<calvex::PackageThermo>(m_package, m_package, m_cm->GetCompList());
        ASSERT_TRUE(m_thermo->Usable());
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
        m_mw.assign(ids.size(), 0.0);
        for (size_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(m_judgeThermo->MolarMass(static_cast<int>(i), m_mw[i]));
    }
    void TearDown() override {
        m_judgeThermo.reset();
        FlashEngineCase::TearDown();
    }

    // The binary of light and heavy (x of the light one, given by their
    // constants) walked at P from Tlo to Thi in steps of about stepK, at a
    // limit of three phases.
    WalkCount WalkBinary(const Constants& light, const Constants& heavy, double kij, double x, double P,
                         double Tlo, double Thi, double stepK) {
        Use({kMethane, kDecane}, {light, heavy}, kij);
        if (HasFatalFailure()) return WalkCount();
        m_settings.maxPhases = 3;
        return Walk({x, 1.0 - x}, P, Tlo, Thi, static_cast<int>(std::lround((Thi - Tlo) / stepK)));
    }

    // PT flashes of z at P from Tlo to Thi, each judged; where two steps
    // hold the same split by the judge, the engine's names are compared.
    WalkCount Walk(const std::vector<double>& z, double P, double Tlo, double Thi, int steps) {
        WalkCount w;
        gibbsjudge::Judge judge(*m_judgeThermo, m_mw);
        FlashResult before;
        gibbsjudge::State judgedBefore;
        for (int k = 0; k <= steps; ++k) {
            const double T = Tlo + (Thi - Tlo) * k / steps;
            std::ostringstream at;
            at << "T " << T << " K, P " << P << " kPa: ";
            const FlashResult r = m_engine->Flash(Spec(T, P), z, m_settings);
            if (FAILED(r.hr)) {
                w.faults.push_back(at.str() + "PT flash failed");
                before = FlashResult();
                continue;
            }
            ++w.steps;
            if (std::getenv("PHASELIB_NAMES_TRACE")) {
                std::printf("%s", at.str().c_str());
                for (const FlashPhase& p : r.phases) std::printf(" %s %.4f x0 %.4f", LabelText(p.label), p.fraction, p.x[0]);
                std::printf("\n");
            }
            const std::string why = judge.Check(gibbsjudge::Answer(r), z, m_settings.maxPhases);
            if (!why.empty()) w.faults.push_back(at.str() + why);
            // Every phase of an answer has a name of its own, but for second
            // liquids (numbered where the answer is shown).
            int vapours = 0, firsts = 0, aqueous = 0;
            for (const FlashPhase& p : r.phases) {
                vapours += p.label == PhaseLabel::Vapour;
                firsts += p.label == PhaseLabel::Liquid;
                aqueous += p.label == PhaseLabel::Aqueous;
            }
            if (vapours > 1 || firsts > 1 || aqueous > 1) w.faults.push_back(at.str() + "a name twice");
            const gibbsjudge::State judged = judge.Stable(T, P, z, m_settings.maxPhases);
            const bool sameSplit = r.phases.size() == 2 && before.phases.size() == 2 && judged.phases.size() == 2 &&
                                   judgedBefore.phases.size() == 2 && Compare(before, r, judge, at.str(), w);
            // A new split (or none) starts the count of its renamings afresh.
            if (!sameSplit) w.renamedInSplit = 0;
            before = r;
            judgedBefore = judged;
        }
        return w;
    }

    // Two answers of two phases each at neighbouring steps: matched by
    // composition; where both phases moved little, the same split (true).
    // Heading up in T within one split the lighter phase may turn from a
    // liquid into the vapour once, and never back.
    bool Compare(const FlashResult& a, const FlashResult& b, gibbsjudge::Judge& judge, const std::string& at,
                 WalkCount& w) {
        const bool crossed = Distance(a.phases[0].x, b.phases[1].x) + Distance(a.phases[1].x, b.phases[0].x) <
                             Distance(a.phases[0].x, b.phases[0].x) + Distance(a.phases[1].x, b.phases[1].x);
        const FlashPhase* pb[2] = {&b.phases[crossed ? 1 : 0], &b.phases[crossed ? 0 : 1]};
        if (std::max(Distance(a.phases[0].x, pb[0]->x), Distance(a.phases[1].x, pb[1]->x)) > 0.02) return false;
        // The two phases differ: a split, not one phase split in two alike.
        if (Distance(a.phases[0].x, a.phases[1].x) < 0.05) return false;
        ++w.sameSplit;
        // The lighter by the judge's densities.
        const size_t light = judge.Density(b.T, b.P, pb[0]->x) < judge.Density(b.T, b.P, pb[1]->x) ? 0 : 1;
        for (size_t k = 0; k < 2; ++k) {
            const PhaseLabel la = a.phases[k].label, lb = pb[k]->label;
            if (la == lb) continue;
            const bool verdict = (la == PhaseLabel::Vapour) != (lb == PhaseLabel::Vapour);
            const bool lighterLiquidToVapour =
                verdict && k == light && (la == PhaseLabel::SecondLiquid || lb == PhaseLabel::SecondLiquid ||
                                          la == PhaseLabel::Liquid || lb == PhaseLabel::Liquid);
            const PhaseLabel other = (k == 0 ? pb[1] : pb[0])->label;
            const PhaseLabel otherBefore = a.phases[1 - k].label;
            if (lighterLiquidToVapour && other == otherBefore && la == PhaseLabel::Vapour) {
                w.faults.push_back(at + "within one split the lighter phase turned back from the vapour into " +
                                   LabelText(lb));
            } else if (lighterLiquidToVapour && other == otherBefore && w.renamedInSplit > 0) {
                w.faults.push_back(at + "within one split the lighter phase renamed a second time, " +
                                   LabelText(la) + " became " + LabelText(lb));
            } else if (lighterLiquidToVapour && other == otherBefore) {
                ++w.renamedLighter;
                ++w.renamedInSplit;
                w.jumps.push_back(
                    {a.T, b.T, VapourFraction(a), VapourFraction(b), a.phases[light].fraction, pb[light]->fraction});
            } else {
                w.faults.push_back(at + "within one split " + LabelText(la) + " became " + LabelText(lb) +
                                   (k == light ? " (the lighter phase)" : " (the denser phase)"));
            }
        }
        return true;
    }

    // Two answers of two phases each that hold one split: matched by
    // composition, each phase within 0.02 in every mole fraction.
    static bool OneSplit(const FlashResult& a, const FlashResult& b) {
        const double straight = std::max(Distance(a.phases[0].x, b.phases[0].x), Distance(a.phases[1].x, b.phases[1].x));
        const double crossed = std::max(Distance(a.phases[0].x, b.phases[1].x), Distance(a.phases[1].x, b.phases[0].x));
        return std::min(straight, crossed) <= 0.02;
    }

    // A PV request inside each jump fails, naming the jump. Between the
    // two steps the vapour fraction jumps from 0 to the lighter phase's
    // fraction where it is renamed, which lies between its fractions at the
    // steps (a phase just formed grows fast: 0.0100 as a liquid, 0.0253 as
    // the vapour one step on); only a fraction below both is surely inside
    // the jump, and it is asked at the middle of that. The same fraction may
    // be a state elsewhere on the line (on the heavy component's side of the
    // isobar): an answer there, sound by the judge, with the fraction asked,
    // stands.
    void ExpectJumpReasons(const std::vector<double>& z, double P, const WalkCount& w,
                           std::vector<std::string>& faults) {
        for (const Jump& j : w.jumps) {
            const double lo = std::min(j.v0, j.v1), hi = std::max(j.v0, j.v1);
            if (!(hi - lo > 0.02)) continue;
            const double surely = std::min(j.l0, j.l1);
            if (!(surely > 0.002)) continue;
            const double asked = 0.5 * surely;
            const FlashResult r = m_engine->Flash(Spec(kNone, P, asked), z, m_settings);
            std::ostringstream at;
            at << "PV at " << P << " kPa, vapour fraction " << asked << " (jump " << j.v0 << " -> " << j.v1
               << " between " << j.T0 << " and " << j.T1 << " K): ";
            if (SUCCEEDED(r.hr) && (r.T < j.T0 - 1e-3 || r.T > j.T1 + 1e-3) &&
                std::fabs(VapourFraction(r) - asked) < 1e-6) {
                gibbsjudge::Judge judge(*m_judgeThermo, m_mw);
                const std::string why = judge.Check(gibbsjudge::Answer(r), z, m_settings.maxPhases);
                if (why.empty()) continue;
                at << "answered at " << r.T << " K, " << why;
                faults.push_back(at.str());
                continue;
            }
            if (r.hr != CALVEX_E_FLASHFRACTIONJUMPS) {
                at << (SUCCEEDED(r.hr) ? "answered" : "failed with another reason") << " (hr " << std::hex
                   << static_cast<unsigned long>(r.hr) << std::dec << ", T " << r.T << ")";
                faults.push_back(at.str());
                continue;
            }
            // The jump named is one of the walk's that holds the value, the
            // first of them on the request's line (one split turns its
            // lighter phase into the vapour once, but another split on the
            // same line may hold a jump of its own). The fraction above it is the walk's next step's, or, where that
            // fraction moves fast with T (a phase just formed), the judge's
            // fraction of the lighter phase just above the jump.
            double judgedAbove = -1.0;
            {
                gibbsjudge::Judge judge(*m_judgeThermo, m_mw);
                const double above = r.T + 1e-3;
                const gibbsjudge::State st = judge.Stable(above, P, z, m_settings.maxPhases);
                if (st.phases.size() == 2)
                    judgedAbove = judge.Density(above, P, st.phases[0].x) < judge.Density(above, P, st.phases[1].x)
                                      ? st.phases[0].beta
                                      : st.phases[1].beta;
            }
            bool named = false;
            for (const Jump& k : w.jumps)
                named = named ||
                        (std::min(k.v0, k.v1) < asked && asked < std::max(k.v0, k.v1) && r.T >= k.T0 - 1e-3 &&
                         r.T <= k.T1 + 1e-3 && std::fabs(r.fractionBelow - k.v0) <= 0.01 &&
                         (std::fabs(r.fractionAbove - k.v1) <= 0.01 ||
                          (k.v1 > k.v0 && std::fabs(r.fractionAbove - judgedAbove) <= 1e-3)));
            // A jump the walk stepped over (the lighter phase named the vapour
            // and a liquid again within one step) holds the value as well: it
            // is the request's where the engine's flashes 0.01 K either side
            // of it hold one split, sound by the judge, of the fractions
            // named, and no jump of the walk below it holds the value.
            if (!named) {
                bool earlier = false;
                for (const Jump& k : w.jumps)
                    earlier = earlier || (std::min(k.v0, k.v1) < asked && asked < std::max(k.v0, k.v1) &&
                                          k.T1 < r.T - 1e-3);
                const FlashResult below = m_engine->Flash(Spec(r.T - 0.01, P, kNone), z, m_settings);
                const FlashResult above = m_engine->Flash(Spec(r.T + 0.01, P, kNone), z, m_settings);
                gibbsjudge::Judge judge(*m_judgeThermo, m_mw);
                named = !earlier && SUCCEEDED(below.hr) && SUCCEEDED(above.hr) && below.phases.size() == 2 &&
                        above.phases.size() == 2 && OneSplit(below, above) &&
                        std::fabs(VapourFraction(below) - r.fractionBelow) <= 0.01 &&
                        std::fabs(VapourFraction(above) - r.fractionAbove) <= 0.01 &&
                        judge.Check(gibbsjudge::Answer(below), z, m_settings.maxPhases).empty() &&
                        judge.Check(gibbsjudge::Answer(above), z, m_settings.maxPhases).empty();
            }
            if (!named) {
                at << "the jump named at " << r.T << " K, " << r.fractionBelow << " -> " << r.fractionAbove;
                faults.push_back(at.str());
            }
        }
    }

    std::unique_ptr<calvex::PackageThermo> m_judgeThermo;
    std::vector<double> m_mw;
};

std::string Report(const std::vector<std::string>& faults) {
    std::string s;
    for (size_t k = 0; k < faults.size() && k < 20; ++k) s += "\n  " + faults[k];
    return s;
}

}  // namespace

// Catalogue mixtures where the lighter phase of one split turns
// vapour-like: methane/benzene at methane's critical temperature, water/
// n-octane/ethane at 226.538 C. The denser phase keeps its name (the
// benzene-rich liquid; the aqueous liquid) and a fraction inside the jump
// is refused with the jump's reason.
TEST_F(PhaseNameWalk, CatalogueSplitsKeepTheDenserPhasesName) {
    struct Case {
        std::vector<long> ids;
        std::vector<double> z;
        double P, Tlo, Thi;
        int steps;
    };
    const std::vector<Case> cases{
        {{kMethane, kBenzene}, {0.6, 0.4}, 9964.02, 190.40, 190.70, 12},
        {{kWater, kOctane, kEthane}, {0.4, 0.3, 0.3}, 9964.02, 499.60, 499.75, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "components " << c.ids[0] << "/" << c.ids[1]);
        Use(c.ids);
        if (HasFatalFailure()) return;
        m_settings.maxPhases = 3;
        const WalkCount w = Walk(c.z, c.P, c.Tlo, c.Thi, c.steps);
        std::vector<std::string> faults = w.faults;
        ExpectJumpReasons(c.z, c.P, w, faults);
        EXPECT_TRUE(faults.empty()) << Report(faults);
        EXPECT_EQ(w.jumps.size(), 1u);
        EXPECT_GE(w.sameSplit, c.steps - 1);
    }
}

// Seeded binaries of a light component (Tc 150-260 K, Pc 3500-7500 kPa,
// omega 0-0.15) and a heavy one (Tc 2.7 to 3.3 times the light one's, Pc
// 2500-5000 kPa, omega 0.2-0.35), k_ij 0.02-0.12, 45-75 % light, walked
// across the light one's critical temperature at 1.3 to 2.2 times its
// critical pressure (methane/benzene lies among them). Every
// answer is the judge's stable state, no name changes within one split but
// the lighter phase's verdict, and each such jump refuses a fraction inside
// it with its own reason.
TEST_F(PhaseNameWalk, SeededBinariesAcrossTheLightComponentsCriticalTemperature) {
    const int cases = sweep::EnvInt("PHASELIB_SWEEP_CASES", 6);
    const unsigned long long seed = static_cast<unsigned long long>(sweep::EnvInt("PHASELIB_SWEEP_SEED", 7));
    const int only = sweep::EnvInt("PHASELIB_SWEEP_ONLY", -1);
    sweep::Draws d(seed);
    int jumps = 0, splits = 0;
    std::vector<std::string> faults;
    for (int n = 0; n < cases; ++n) {
        const Constants light{150.0 + 110.0 * d.Uniform(), 3500.0 + 4000.0 * d.Uniform(), 0.15 * d.Uniform()};
        const Constants heavy{light.Tc * (2.7 + 0.6 * d.Uniform()), 2500.0 + 2500.0 * d.Uniform(),
                              0.2 + 0.15 * d.Uniform()};
        const double kij = 0.02 + 0.1 * d.Uniform();
        const double x = 0.45 + 0.3 * d.Uniform();
        const double P = light.Pc * (1.3 + 0.9 * d.Uniform());
        std::ostringstream what;
        what.precision(17);
        what << "case " << n << ": light " << light.Tc << " K " << light.Pc << " kPa w " << light.w << ", heavy "
             << heavy.Tc << " K " << heavy.Pc << " kPa w " << heavy.w << ", k_ij " << kij << ", z " << x
             << ", P " << P << " kPa";
        if (only >= 0 && n != only) continue;
        if (std::getenv("PHASELIB_NAMES_TRACE")) std::printf("%s\n", what.str().c_str());
        Use({kMethane, kDecane}, {light, heavy}, kij);
        if (HasFatalFailure()) return;
        m_settings.maxPhases = 3;
        const std::vector<double> z{x, 1.0 - x};
        const double Tlo = 0.97 * light.Tc, Thi = 1.03 * light.Tc;
        const WalkCount w = Walk(z, P, Tlo, Thi, 24);
        std::vector<std::string> found = w.faults;
        // The verdict may turn and turn back within one of the walk's steps:
        // about each jump, 1 % of the light Tc below it and 1.5 % above, the
        // walk once more in steps of about 0.05 K, where the lighter phase
        // turns into the vapour once and stays so.
        for (const Jump& j : w.jumps) {
            const double from = std::max(Tlo, j.T0 - 0.01 * light.Tc), to = std::min(Thi, j.T1 + 0.015 * light.Tc);
            const WalkCount closer = Walk(z, P, from, to, static_cast<int>(std::ceil((to - from) / 0.05)));
            for (const std::string& f : closer.faults) found.push_back("closer: " + f);
        }
        ExpectJumpReasons(z, P, w, found);
        for (const std::string& f : found) faults.push_back(what.str() + ": " + f);
        jumps += static_cast<int>(w.jumps.size());
        splits += w.sameSplit;
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults" << Report(faults);
    // The sweep reaches what it is for: splits walked and names that turn.
    EXPECT_GT(splits, 0);
    EXPECT_GT(jumps, 0);
    std::printf("[ names ] %d seeded binaries: %d steps within one split, %d jumps, %zu faults\n", cases, splits,
                jumps, faults.size());
}

// Binaries given by Tc, Pc and omega (a light gas and a heavy component,
// k_ij, feed, pressure) where the lighter phase of one split turns
// vapour-like. In the first two a vapour fraction inside the jump was
// answered "outside its envelope": the flashes just either side of the
// search's root both fell on one side of the verdict, which turns back and
// forth there within the tolerance of the phase's own critical temperature.
// In the last two the critical-point search took points where it stalled
// beside a step of its residuals (still 0.05 and 1.9 there) for some
// compositions and found none for their neighbours, so that the lighter
// phase's name flipped back and forth along the walk. In the last three the
// search at constant T and P stalled on mixtures of almost only the light
// gas, where three roots of the cubic lie close: a point taken for some
// compositions and not for their neighbours (the name flipping up to five
// times along one split), or taken 4 mK off. In each the walk has
// one jump, and a fraction inside it is refused with the jump's reason, the
// fraction above it the judge's fraction of the lighter phase just above
// the jump.
TEST_F(PhaseNameWalk, GivenConstantBinariesTurnTheLighterPhaseOnce) {
    struct Case {
        Constants light, heavy;
        double kij, x, P;
        double Tlo, Thi;     // K, the walk, 0.4 K steps
        double judgedLight;  // the judge's fraction of the lighter phase just above the jump
    };
    const std::vector<Case> cases{
        {{202.471, 5627.29, 0.039125},
         {656.66, 3149.95, 0.302682},
         0.0833634,
         0.724634,
         12152.7,
         199.9,
         203.9,
         0.449040},
        {{250.46, 6364.75, 0.0239832},
         {700.302, 4343.54, 0.24538},
         0.0947727,
         0.714014,
         13286.7,
         248.3,
         252.3,
         0.471608},
        {{210.443, 7019.61, 0.0532731},
         {635.697, 4035.16, 0.343945},
         0.062842,
         0.617514,
         12470.5,
         204.1,
         212.1,
         0.106846},
        {{219.875, 3857.81, 0.0834268},
         {697.839, 3054.08, 0.2628},
         0.0449778,
         0.537559,
         7804.02,
         213.3,
         221.3,
         0.128026},
        {{244.312, 7134.42, 0.0440067},
         {727.637, 2833.75, 0.250283},
         0.0950495,
         0.733268,
         14343.6,
         242.3,
         246.3,
         0.125388},
        {{188.295, 6590.88, 0.00944692},
         {617.027, 3208.57, 0.340062},
         0.0817423,
         0.664373,
         14305.7,
         185.5,
         189.5,
         0.246117},
        {{175.414, 7145.05, 0.0864646},
         {570.855, 2560.99, 0.314738},
         0.0949209,
         0.679067,
         15634.8,
         171.4,
         179.4,
         0.0797907},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "light Tc " << c.light.Tc << " K");
        const WalkCount w = WalkBinary(c.light, c.heavy, c.kij, c.x, c.P, c.Tlo, c.Thi, 0.4);
        if (HasFatalFailure()) return;
        const std::vector<double> z{c.x, 1.0 - c.x};
        std::vector<std::string> faults = w.faults;
        ExpectJumpReasons(z, c.P, w, faults);
        EXPECT_TRUE(faults.empty()) << Report(faults);
        ASSERT_EQ(w.jumps.size(), 1u);
        const Jump& j = w.jumps[0];
        const FlashResult r = m_engine->Flash(Spec(kNone, c.P, 0.5 * std::max(j.v0, j.v1)), z, m_settings);
        ASSERT_EQ(r.hr, CALVEX_E_FLASHFRACTIONJUMPS);
        gibbsjudge::Judge judge(*m_judgeThermo, m_mw);
        const double above = r.T + 1e-3;
        const gibbsjudge::State st = judge.Stable(above, c.P, z, 3);
        ASSERT_EQ(st.phases.size(), 2u);
        const size_t light =
            judge.Density(above, c.P, st.phases[0].x) < judge.Density(above, c.P, st.phases[1].x) ? 0 : 1;
        EXPECT_GT(r.T, j.T0);
        EXPECT_LT(r.T, j.T1);
        EXPECT_EQ(r.fractionBelow, 0.0);
        EXPECT_NEAR(st.phases[light].beta, c.judgedLight, 1e-5);
        EXPECT_NEAR(r.fractionAbove, c.judgedLight, 2e-4);
    }
}

namespace {

class ThreeLiquidNames : public EngineSweepCase {};

}  // namespace

// CO2/H2S/methane/N2 0.8/0.1/0.08/0.02 on the catalogue's Peng-Robinson at
// -180 and -192 C, 50 kPa, three phases allowed: the judge's least-Gibbs
// split within the limit is three liquids (CO2-, H2S- and methane-rich).
// The stream holds those three, in the judge's fractions, named "Liquid",
// "Liquid 2" and "Liquid 3" from the densest down.
TEST_F(ThreeLiquidNames, ThreeLiquidsOfAStreamHaveThreeNames) {
    const std::vector<long> ids{14, 15, 1, 13};
    const std::vector<double> z{0.8, 0.1, 0.08, 0.02};
    FluidPackage* fp = PengRobinsonPackage(ids);
    ASSERT_TRUE(fp && Engines(fp));
    testsupport::Specify(*fp, ":Index.301", 3);
    std::vector<double> mw(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(m_judgeThermo->MolarMass(static_cast<int>(i), mw[i]));
    gibbsjudge::Judge judge(*m_judgeThermo, mw);
    auto stream = FeedStream(fp, z);
    ASSERT_NE(stream, nullptr);
    stream->SetStreamFlashType(PTFlash, false);
    for (double T : {93.15, 81.15}) {
        SCOPED_TRACE(testing::Message() << T << " K");
        gibbsjudge::State st = judge.Stable(T, 50.0, z, 3);
        ASSERT_EQ(st.phases.size(), 3u);
        std::sort(st.phases.begin(), st.phases.end(), [&](const gibbsjudge::Phase& a, const gibbsjudge::Phase& b) {
            return judge.Density(T, 50.0, a.x) > judge.Density(T, 50.0, b.x);
        });
        stream->Temperature(T);
        stream->Pressure(50.0);
        ASSERT_EQ(stream->StatusText(), "SolvedQuarnStream");
        ASSERT_EQ(stream->NumberOfPhases(), 3);
        const char* const names[] = {"Liquid", "Liquid 2", "Liquid 3"};
        for (int k = 1; k <= 3; ++k) {
            const gibbsjudge::Phase& p = st.phases[static_cast<size_t>(k - 1)];
            EXPECT_EQ(stream->PhaseNameOf(k), Text(names[k - 1]));
            EXPECT_NEAR(stream->PhaseMoleFraction(k), p.beta, 1e-5);
            const double* x = stream->PhaseMolarComposition(k);
            ASSERT_NE(x, nullptr);
            for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(x[i], p.x[i], 1e-5);
        }
    }
}

// The critical points of mixtures of a light gas with a trace of a heavy
// component, where three roots of the cubic lie close, against an
// independent solution of the binary's conditions on the molar Helmholtz
// energy A(T, v, x) (A_vv A_xx = A_vx^2 and its derivative along the null
// direction), solved to 30 digits on the same Peng-Robinson constants from
// 30 starts (0.85 to 1.06 times the light Tc, v/b 1.8 to 4.5). Where that
// finds none, or finds the conditions only at a negative pressure (the last
// light one: 216.70 K, -2699 kPa) or on a root of higher Gibbs energy than
// another at its T and P (the first two: 188.848 K, 2444.0 kPa, v/b 2.17
// beside a vapour root of v/b 27.2; 182.795 K, 4820.6 kPa, v/b 2.47 beside
// 9.56), the mixture has no critical point of its own and none is taken:
// the search at constant T and P took points where it stalled there.
TEST_F(PhaseNameWalk, CriticalPointsOfALightGasWithATraceOfAHeavyOne) {
    struct Case {
        Constants light, heavy;
        double kij, x;
        double Tc, Pc;  // K, kPa; Tc 0: none
    };
    const std::vector<Case> cases{
        {{201.359, 7084.88, 0.0136912}, {582.601, 3887.7, 0.3177}, 0.0898743, 0.99, 0.0, 0.0},
        {{188.295, 6590.88, 0.00944692}, {617.027, 3208.57, 0.340062}, 0.0817423, 0.996, 0.0, 0.0},
        {{175.414, 7145.05, 0.0864646}, {570.855, 2560.99, 0.314738}, 0.0949209, 0.996, 176.064576, 7140.2541},
        {{219.875, 3857.81, 0.0834268}, {697.839, 3054.08, 0.2628}, 0.0449778, 0.99, 0.0, 0.0},
        {{244.312, 7134.42, 0.0440067}, {727.637, 2833.75, 0.250283}, 0.0950495, 0.984133, 0.0, 0.0},
        {{244.312, 7134.42, 0.0440067}, {727.637, 2833.75, 0.250283}, 0.0950495, 0.697302, 621.763532, 22148.0360},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "light Tc " << c.light.Tc << " K, x " << c.x);
        Use({kMethane, kDecane}, {c.light, c.heavy}, c.kij);
        if (HasFatalFailure()) return;
        double Tc = 0.0, Pc = 0.0;
        const bool found = m_engine->MixtureCritical({c.x, 1.0 - c.x}, Tc, Pc);
        ASSERT_EQ(found, c.Tc > 0.0);
        if (!found) continue;
        EXPECT_NEAR(Tc, c.Tc, 2e-4);
        EXPECT_NEAR(Pc, c.Pc, 0.05);
    }
}

// A binary given by Tc, Pc and omega (the names sweep's seed 156, case 32)
// whose lighter phase, 99.3 % light gas, has a critical point of its own
// from 253.06 K on at 7928.69 kPa, below the temperature; heading up, the
// critical temperature of its composition rises faster than T (to 256.40 K
// at 256.40 K), and the verdict of one state alone named the phase a liquid
// again from 255.9 K and the vapour once more from 256.4 K. It is the vapour
// from 253.06 K on. A fraction inside that one jump, asked from the liquid
// side, is refused naming it: between the walk's steps at 252.568 K (vapour
// fraction 0) and 253.209 K (0.0641), the judge's lighter phase 0.0633426 of
// the feed 1e-3 K above it.
TEST_F(PhaseNameWalk, AFractionInsideTheJumpOfALightGasWithATraceNamesIt) {
    const Constants light{256.41415883343018, 5299.7599090113745, 0.11109885960025849};
    const Constants heavy{772.09146473600538, 4078.0504591179124, 0.24790298841966699};
    Use({kMethane, kDecane}, {light, heavy}, 0.044729601056715092);
    if (HasFatalFailure()) return;
    m_settings.maxPhases = 3;
    const double x = 0.56100385957371457, P = 7928.6945249231867;
    const std::vector<double> z{x, 1.0 - x};
    const FlashResult r = m_engine->Flash(Spec(kNone, P, 0.0304525), z, m_settings);
    ASSERT_EQ(r.hr, CALVEX_E_FLASHFRACTIONJUMPS);
    EXPECT_GT(r.T, 252.568);
    EXPECT_LT(r.T, 253.209);
    EXPECT_EQ(r.fractionBelow, 0.0);
    EXPECT_NEAR(r.fractionAbove, 0.0633426, 2e-4);
    // A fraction near the top of the jump is refused there too.
    const FlashResult more = m_engine->Flash(Spec(kNone, P, 0.06), z, m_settings);
    ASSERT_EQ(more.hr, CALVEX_E_FLASHFRACTIONJUMPS);
    EXPECT_GT(more.T, 252.568);
    EXPECT_LT(more.T, 253.209);
}

// Binaries of the names sweep (seed 156 case 32, seed 104 case 6, seed 102
// case 24) whose lighter phase, a light gas with under 1 % of the heavy one,
// has a critical temperature of its own that rises faster than T along the
// split for a while: by the verdict of one state alone it was the vapour,
// then a liquid again, then the vapour once more, each turn within one of the
// sweep's steps. In the last (seed 6 case 38) the phase's own critical
// temperature lies below T only within about 1 mK of where its critical
// point ends (152.317 K): following the split down in steps only, some states
// saw that window and their neighbours did not. Walked in steps of 0.05 K,
// every answer is the judge's stable state and the lighter phase turns into
// the vapour once, where its own critical temperature first lies below T,
// and stays so.
TEST_F(PhaseNameWalk, ALightGasWithATraceOfAHeavyOneTurnsIntoTheVapourOnce) {
    struct Case {
        Constants light, heavy;
        double kij, x, P;
        double Tlo, Thi;  // K, the walk
        double turn;      // K, where the lighter phase turns into the vapour
    };
    const std::vector<Case> cases{
        {{256.41415883343018, 5299.7599090113745, 0.11109885960025849},
         {772.09146473600538, 4078.0504591179124, 0.24790298841966699},
         0.044729601056715092,
         0.56100385957371457,
         7928.6945249231867,
         252.5,
         257.5,
         253.056},
        {{219.82297557321112, 6097.9776815397918, 0.0031121566074803872},
         {619.44647422620119, 4838.9623710453716, 0.28010373260845489},
         0.04302424874703592,
         0.74959067075764718,
         8617.5820899169485,
         215.5,
         221.5,
         216.257},
        {{226.71473165221488, 7073.3214685659777, 0.019007644264382811},
         {612.89970107408499, 4495.8890666617554, 0.24472119257924804},
         0.086547668910454928,
         0.68632227305020588,
         10400.181266658592,
         221.0,
         228.0,
         222.62},
        {{154.91011796529901, 7087.1440439965008, 0.028258160659069984},
         {503.79275369273444, 4463.4066429683571, 0.22726597588415731},
         0.050784146806696337,
         0.62339317927428539,
         9286.2154814572987,
         151.5,
         155.5,
         152.317},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "light Tc " << c.light.Tc << " K");
        const WalkCount w = WalkBinary(c.light, c.heavy, c.kij, c.x, c.P, c.Tlo, c.Thi, 0.05);
        if (HasFatalFailure()) return;
        EXPECT_TRUE(w.faults.empty()) << Report(w.faults);
        EXPECT_GE(w.sameSplit, w.steps - 2);  // every interval but the jump
        ASSERT_EQ(w.jumps.size(), 1u);
        EXPECT_LT(w.jumps[0].T0, c.turn);
        EXPECT_GT(w.jumps[0].T1, c.turn);
    }
}
