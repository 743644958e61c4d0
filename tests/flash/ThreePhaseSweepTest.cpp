// Where the phase set of a feed changes beside three phases: seeded feeds of
// water with hydrocarbons and light gases, of water with methanol or ethanol
// and a light gas, and of nitrogen or methane with a heavy paraffin (two
// liquids at low temperature), on Peng-Robinson and Soave-Redlich-Kwong. The
// independent judge (support/GibbsJudge.h: its own stability test and Gibbs
// minimisation over the package's ln phi) finds the boundaries of the
// feed's phase set along T at a fixed P, or along P at a fixed T; at each,
// the engine is asked for states just either side (PT), and where the
// vapour appears or vanishes there, for the bubble or dew point at the fixed
// value (PV, TV), and for the vapour fraction of a three-phase state beside
// it; PT flashes along the whole range are judged as well. Two kinds of
// fault count:
//   rejected - an answer said solved that the judge finds is not the stable
//              state (with at most three phases) with the values asked for,
//              or a bubble or dew point that is not the judge's edge the
//              request means (the first, heading on from where it starts, at
//              which the feed forms a lighter, or denser, phase);
//   missed   - a failure of a PT flash, of a vapour fraction beside a
//              three-phase state the judge finds sound, or of a bubble or
//              dew point where the judge has that edge.
// A fixed seed runs in CI; PHASELIB_SWEEP_CASES (feeds) and
// PHASELIB_SWEEP_SEED run a longer or another sweep, PHASELIB_SWEEP_ONLY=k
// only its k-th feed (from 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "calvex_api/FlashManager.h"
#include "components/ComponentInfo.h"
#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

struct Member {
    long id;
    const char* name;
};

// A feed of one family: its components, amounts and the range scanned.
struct Feed {
    std::vector<Member> members;
    std::vector<double> z;
    bool srk = false;
    bool alongT = true;  // scanned along T at fixed P, else along P at fixed T
    double fixed = 0.0, lo = 0.0, hi = 0.0;
    std::string Text() const {
        std::string s;
        char buf[96];
        for (size_t i = 0; i < members.size(); ++i) {
            std::snprintf(buf, sizeof buf, "%s%s %.4f", i ? "/" : "", members[i].name, z[i]);
            s += buf;
        }
        std::snprintf(buf, sizeof buf, " (%s), %s %.6g %s", srk ? "SRK" : "PR", alongT ? "P" : "T", fixed,
                      alongT ? "kPa" : "K");
        return s + buf;
    }
};

// Databank ids (component_ids.csv).
const std::vector<Member> kHydrocarbons{{8, "nC6"}, {9, "nC7"}, {10, "nC8"}, {16, "toluene"}, {17, "benzene"}};
const std::vector<Member> kGases{{1, "C1"}, {2, "C2"}, {3, "C3"}, {14, "CO2"}, {13, "N2"}};
const std::vector<Member> kAlcohols{{29, "methanol"}, {451, "ethanol"}};
const std::vector<Member> kAlcoholGases{{1, "C1"}, {2, "C2"}, {14, "CO2"}};
const std::vector<Member> kLight{{13, "N2"}, {1, "C1"}};
const std::vector<Member> kHeavy{{12, "nC10"}, {32, "nC12"}, {36, "nC16"}};
constexpr Member kWater{19, "water"};

Feed Draw(sweep::Draws& d) {
    Feed f;
    const size_t family = d.Index(3);
    auto pick = [&](const std::vector<Member>& from) { return from[d.Index(from.size())]; };
    if (family == 0) {
        // Water, a hydrocarbon and a light gas: an aqueous liquid beside a
        // hydrocarbon liquid and the vapour.
        f.members = {kWater, pick(kHydrocarbons), pick(kGases)};
        const double w = 0.3 + 0.4 * d.Uniform(), h = (1.0 - w) * (0.3 + 0.5 * d.Uniform());
        f.z = {w, h, 1.0 - w - h};
    } else if (family == 1) {
        // Water, methanol or ethanol and a light gas: the gas's own liquid
        // beside the aqueous one at low temperature.
        f.members = {kWater, pick(kAlcohols), pick(kAlcoholGases)};
        const double w = 0.4 + 0.3 * d.Uniform(), a = (1.0 - w) * (0.5 + 0.45 * d.Uniform());
        f.z = {w, a, 1.0 - w - a};
    } else {
        // Nitrogen or methane with a heavy paraffin: two liquids at low
        // temperature.
        f.members = {pick(kLight), pick(kHeavy)};
        const double l = 0.1 + 0.4 * d.Uniform();
        f.z = {l, 1.0 - l};
    }
    f.srk = d.Uniform() < 0.5;
    f.alongT = d.Uniform() < 0.7;
    if (f.alongT) {
        f.fixed = std::exp(std::log(50.0) + d.Uniform() * std::log(5000.0 / 50.0));
        f.lo = family == 0 ? 220.0 : 90.0;
        f.hi = family == 2 ? 400.0 : 560.0;
    } else {
        f.fixed = family == 0 ? 260.0 + 160.0 * d.Uniform() : 100.0 + 150.0 * d.Uniform();
        f.lo = 1.0;
        f.hi = 20000.0;
    }
    return f;
}

// Phases as "[fraction name: x...]", for a fault's record.
std::string PhasesText(const gibbsjudge::State& s) {
    std::string t;
    char buf[64];
    for (const gibbsjudge::Phase& p : s.phases) {
        std::snprintf(buf, sizeof buf, " [%.6g %c:", p.beta, p.name);
        t += buf;
        for (double v : p.x) {
            std::snprintf(buf, sizeof buf, " %.6g", v);
            t += buf;
        }
        t += "]";
    }
    std::snprintf(buf, sizeof buf, " G %.9g", s.g);
    return t + buf;
}

double VapourFraction(const calvex::FlashResult& r) {
    double v = 0.0;
    for (const calvex::FlashPhase& p : r.phases)
        if (p.label == calvex::PhaseLabel::Vapour) v += p.fraction;
    return v;
}

class ThreePhaseSweep : public EngineSweepCase {
protected:
    struct Fault {
        int feed;
        std::string kind, spec, why;
    };
    std::vector<Fault> m_faults;
    int m_feed = 0;
    std::string m_feedText;
    int m_flashes = 0;

    void Record(const char* kind, const std::string& spec, const std::string& why) {
        m_faults.push_back({m_feed, kind, spec, why});
        std::printf("  %s | feed %d %s | %s | %s\n", kind, m_feed, m_feedText.c_str(), spec.c_str(), why.c_str());
    }
    static std::string Spec(const char* what, double a, double b = kEmpty) {
        char buf[128];
        if (b == kEmpty)
            std::snprintf(buf, sizeof buf, "%s %.9g", what, a);
        else
            std::snprintf(buf, sizeof buf, "%s %.9g, %.9g", what, a, b);
        return buf;
    }
    calvex::FlashResult Run(const calvex::FlashSpec& spec, const std::vector<double>& z) {
        ++m_flashes;
        calvex::EngineSettings s;
        s.maxPhases = 3;
        return m_engine->Flash(spec, z, s);
    }
};

TEST_F(ThreePhaseSweep, EveryPhaseSetChangeFoundAndEveryAnswerStable) {
    const int cases = sweep::EnvInt("PHASELIB_SWEEP_CASES", 6);
    const int seed = sweep::EnvInt("PHASELIB_SWEEP_SEED", 4);
    const int only = sweep::EnvInt("PHASELIB_SWEEP_ONLY", -1);
    sweep::Draws draws(static_cast<unsigned long long>(seed));
    int boundaries = 0;
    for (int c = 0; c < cases; ++c) {
        const Feed feed = Draw(draws);
        if (only >= 0 && c != only) continue;
        m_feed = c;
        m_feedText = feed.Text();
        std::vector<long> ids;
        for (const Member& m : feed.members) ids.push_back(m.id);
        FluidPackage* fp = Package(ids);
        ASSERT_NE(fp, nullptr);
        const char* model = feed.srk ? "SRK" : "Peng-Robinson";
        ASSERT_TRUE(SetModels(fp, model, model)) << model;
        ASSERT_TRUE(Engines(fp)) << m_feedText;
        std::vector<double> mw;
        for (size_t i = 0; i < ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        gibbsjudge::Judge judge(*m_judgeThermo, mw);
        const std::vector<double>& z = feed.z;
        const bool tu = feed.alongT;
        auto spec = [&](double theta) {
            calvex::FlashSpec s;
            s.T = tu ? theta : feed.fixed;
            s.P = tu ? feed.fixed : theta;
            return s;
        };
        auto named = [&](const char* what, double theta, double beta) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "%s %s %.9g %s at %s %.9g %s, VF %.9g", what, tu ? "T" : "P", theta,
                          tu ? "K" : "kPa", tu ? "P" : "T", feed.fixed, tu ? "kPa" : "K", beta);
            return std::string(buf);
        };
        const std::vector<gibbsjudge::Boundary> found =
            judge.Boundaries(tu, feed.fixed, z, 3, feed.lo, feed.hi, tu ? 40 : 30);
        std::printf("feed %d: %s: %zu boundaries\n", c, m_feedText.c_str(), found.size());
        for (const gibbsjudge::Boundary& b : found) {
            if (b.kind == gibbsjudge::Boundary::Jump) continue;
            ++boundaries;
            // States just either side of it.
            calvex::FlashResult side[2];
            bool ok[2] = {false, false};
            for (int k = 0; k < 2; ++k) {
                const double theta = b.at * (k == 0 ? 1.0 - 1e-6 : 1.0 + 1e-6);
                side[k] = Run(spec(theta), z);
                if (FAILED(side[k].hr)) {
                    Record("missed", named("PT", theta, kEmpty), "the PT flash failed");
                    continue;
                }
                const std::string why = judge.Check(gibbsjudge::Answer(side[k]), z, 3);
                if (!why.empty()) {
                    Record("rejected", named("PT", theta, VapourFraction(side[k])), why);
                    continue;
                }
                ok[k] = true;
            }
            if (!ok[0] || !ok[1]) continue;
            const double vf[2] = {VapourFraction(side[0]), VapourFraction(side[1])};
            // A vapour fraction between 0 and 1 of a three-phase state beside
            // the boundary.
            for (int k = 0; k < 2; ++k) {
                if (side[k].phases.size() != 3 || !(vf[k] > 1e-6 && vf[k] < 1.0 - 1e-6)) continue;
                const double theta = tu ? side[k].T : side[k].P;
                calvex::FlashSpec s;
                (tu ? s.P : s.T) = feed.fixed;
                s.vapourFraction = vf[k];
                const calvex::FlashResult r = Run(s, z);
                if (FAILED(r.hr)) {
                    Record("missed", named(tu ? "PV" : "TV", theta, vf[k]), "failed beside a three-phase state");
                    continue;
                }
                std::string why = judge.Check(gibbsjudge::Answer(r), z, 3);
                if (why.empty() && std::fabs(VapourFraction(r) - vf[k]) > 1e-6)
                    why = Spec("vapour fraction", VapourFraction(r));
                if (!why.empty()) Record("rejected", named(tu ? "PV" : "TV", theta, vf[k]), why);
            }
        }
        // PT flashes along the range, each judged.
        {
            const int steps = tu ? 60 : 40;
            for (int k = 0; k <= steps; ++k) {
                const double t = static_cast<double>(k) / steps;
                const double theta = tu ? feed.lo + t * (feed.hi - feed.lo) : feed.lo * std::pow(feed.hi / feed.lo, t);
                const calvex::FlashResult r = Run(spec(theta), z);
                if (FAILED(r.hr)) {
                    Record("missed", named("PT", theta, kEmpty), "the PT flash failed");
                    continue;
                }
                gibbsjudge::State a = gibbsjudge::Answer(r);
                std::string why = judge.Check(a, z, 3);
                if (!why.empty()) {
                    a.g = judge.Gibbs(a.T, a.P, a.phases);
                    why += "; answer" + PhasesText(a) + "; judge" + PhasesText(judge.Stable(a.T, a.P, z, 3));
                    if (a.phases.size() == 1) {
                        gibbsjudge::State t;
                        t.phases.push_back({0.0, {}, '?'});
                        t.g = judge.LeastTm(a.T, a.P, a.phases[0].x, {}, &t.phases[0].x);
                        why += "; trial" + PhasesText(t);
                    }
                    Record("rejected", named("PT", theta, VapourFraction(r)), why);
                }
            }
        }
        // Bubble and dew points at the fixed value: the judge's edge the
        // request means, where the feed heading on forms a lighter (bubble)
        // or denser (dew) phase, whatever the engine's PT flashes call it (a
        // liquid of methane forming from one of n-dodecane at 84 MPa is no
        // vapour, but its bubble point all the same).
        for (int kind = 0; kind < 2; ++kind) {
            const double beta = kind == 0 ? 0.0 : 1.0;
            const gibbsjudge::Boundary* edge = gibbsjudge::Judge::RequestedEdge(tu, beta, found);
            if (edge) ++boundaries;
            calvex::FlashSpec s;
            (tu ? s.P : s.T) = feed.fixed;
            s.vapourFraction = beta;
            const calvex::FlashResult r = Run(s, z);
            const char* what = kind == 0 ? (tu ? "bubble T" : "bubble P") : (tu ? "dew T" : "dew P");
            if (FAILED(r.hr)) {
                if (!edge) continue;
                char buf[160];
                std::snprintf(buf, sizeof buf, "failed (0x%08x, residual %.3g) where the judge has the edge (%s)",
                              static_cast<unsigned>(r.hr), r.residual, edge->KindText());
                Record("missed", named(what, edge->at, beta), buf);
                continue;
            }
            const gibbsjudge::State a = gibbsjudge::Answer(r);
            std::string why = judge.Check(a, z, 3);
            if (why.empty()) why = judge.Incipient(a, beta, z);
            const double theta = tu ? r.T : r.P;
            if (why.empty()) why = judge.EdgeOfRequest(tu, feed.fixed, beta, theta, z, 3, found);
            // An answer at no edge the scan placed (beyond the range, or next
            // to a critical point, where the feed lies within 1e-10 of its
            // plane over 1e-5 of the value) is judged on the boundaries about
            // it, unless the scan's first such edge comes before it.
            const bool up = tu == (beta == 0.0);
            const bool firstBefore =
                edge && (up ? edge->at < theta * (1.0 - 1e-5) : edge->at > theta * (1.0 + 1e-5));
            if (!why.empty() && !firstBefore) why = judge.EdgeAround(tu, feed.fixed, beta, theta, z, 3, &a);
            if (!why.empty()) Record("rejected", named(what, theta, beta), why);
        }
        ReleaseEngines();
    }
    std::printf("three-phase sweep, seed %d: %d feeds, %d boundaries, %d flashes, %zu faults\n", seed,
                only >= 0 ? 1 : cases, boundaries, m_flashes, m_faults.size());
    EXPECT_TRUE(m_faults.empty());
}

}  // namespace

namespace {

// Cold states whose least-Gibbs split the engine once missed, with the
// independent judge's split written in (G/RT per mole of feed, fractions,
// compositions in the order of the ids): a liquid whose second liquid a
// trial reaches only once its substitution steps stop overshooting, and a
// CO2-rich liquid beside two others that only a CO2-rich start with a heavy
// partner reaches.
struct LeastGibbsCase {
    const char* what;
    const char* model;
    std::vector<long> ids;
    std::vector<double> z;
    double T, P;  // K, kPa
    double g;
    std::vector<std::pair<double, std::vector<double>>> phases;
};

TEST_F(ThreePhaseSweep, ColdStatesTakeTheLeastGibbsSplit) {
    const std::vector<LeastGibbsCase> cases{
        {"water/methanol/CO2, two liquids",
         "SRK",
         {19, 29, 14},
         {0.577589, 0.397824, 0.0245866},
         97.8333333,
         2616.43487,
         -48.9061074871,
         {{0.8769997293, {0.545200837, 0.4521047498, 0.002694413262}},
          {0.1230002707, {0.8085205346, 0.01080010584, 0.1806793596}}}},
        {"nC10/benzene/water/nC8/CO2/C2, three liquids",
         "Peng-Robinson",
         {12, 17, 19, 10, 14, 2},
         {0.0474343, 0.085166, 0.0210725, 1.00089e-05, 0.592438, 0.253879},
         172.466665,
         88.1464,
         -3.41856257471,
         {{0.389766548, {6.481673327e-09, 0.001493486707, 0.05369406306, 9.914455006e-11, 0.9360579494, 0.008754494248}},
          {0.5660258907, {0.08379947165, 0.1469785069, 3.637545096e-08, 1.767668274e-05, 0.3318360108, 0.4373682976}},
          {0.04420756131, {3.700636593e-05, 0.0314485762, 0.003264912737, 7.698174871e-08, 0.899535346, 0.06571408174}}}},
    };
    for (const LeastGibbsCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> z = c.z;
        double sum = 0.0;
        for (double v : z) sum += v;
        for (double& v : z) v /= sum;
        FluidPackage* fp = Package(c.ids);
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(SetModels(fp, c.model, c.model));
        ASSERT_TRUE(Engines(fp));
        calvex::FlashSpec s;
        s.T = c.T;
        s.P = c.P;
        const calvex::FlashResult r = Run(s, z);
        ASSERT_TRUE(SUCCEEDED(r.hr));
        ASSERT_EQ(r.phases.size(), c.phases.size());
        gibbsjudge::Judge judge(*m_judgeThermo, {});
        gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_NEAR(judge.Gibbs(a.T, a.P, a.phases), c.g, 1e-8);
        EXPECT_EQ(judge.Check(a, z, 3), "");
        // Each of the judge's phases is one of the answer's.
        for (const auto& [beta, x] : c.phases) {
            bool matched = false;
            for (const calvex::FlashPhase& p : r.phases) {
                double apart = std::fabs(p.fraction - beta);
                for (size_t i = 0; i < x.size(); ++i) apart = std::max(apart, std::fabs(p.x[i] - x[i]));
                matched = matched || apart < 1e-6;
            }
            EXPECT_TRUE(matched) << "no phase of fraction " << beta;
        }
        ReleaseEngines();
    }
}

}  // namespace
