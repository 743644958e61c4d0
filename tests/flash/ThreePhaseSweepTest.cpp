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
// it. Two kinds of fault count:
//   rejected - an answer said solved that the judge finds is not the stable
//              state (with at most three phases) with the values asked for;
//   missed   - a failure of a bubble or dew point (or a vapour fraction)
//              that PT flashes either side of a boundary the judge found
//              bracket, or a bubble or dew point away from every boundary.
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

// An answer of the engine as the judge reads it.
gibbsjudge::State AsState(const calvex::FlashResult& r) {
    gibbsjudge::State s;
    s.T = r.T;
    s.P = r.P;
    for (const calvex::FlashPhase& p : r.phases) {
        gibbsjudge::Phase q;
        q.beta = p.fraction;
        q.x = p.x;
        q.name = p.label == calvex::PhaseLabel::Vapour    ? 'V'
                 : p.label == calvex::PhaseLabel::Aqueous ? 'A'
                                                          : 'L';
        s.phases.push_back(std::move(q));
    }
    return s;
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
                const std::string why = judge.Check(AsState(side[k]), z, 3);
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
                std::string why = judge.Check(AsState(r), z, 3);
                if (why.empty() && std::fabs(VapourFraction(r) - vf[k]) > 1e-6)
                    why = Spec("vapour fraction", VapourFraction(r));
                if (!why.empty()) Record("rejected", named(tu ? "PV" : "TV", theta, vf[k]), why);
            }
        }
        // Bubble and dew points: where PT flashes along the range, each
        // judged, change from no vapour to some (from all vapour to some
        // liquid), bisected to 1e-9 of the value; the engine's bubble (dew)
        // point at the fixed value must lie in one of those brackets.
        std::vector<std::pair<double, double>> brackets[2];
        {
            const int steps = tu ? 60 : 40;
            auto at = [&](int k) {
                const double t = static_cast<double>(k) / steps;
                return tu ? feed.lo + t * (feed.hi - feed.lo) : feed.lo * std::pow(feed.hi / feed.lo, t);
            };
            // The vapour fraction of a judged PT flash; -1 where it failed
            // or was rejected (recorded). count: its number of phases.
            int count = 0;
            auto vfAt = [&](double theta, bool judged) {
                const calvex::FlashResult r = Run(spec(theta), z);
                count = static_cast<int>(r.phases.size());
                if (FAILED(r.hr)) {
                    Record("missed", named("PT", theta, kEmpty), "the PT flash failed");
                    return -1.0;
                }
                if (judged) {
                    const std::string why = judge.Check(AsState(r), z, 3);
                    if (!why.empty()) {
                        Record("rejected", named("PT", theta, VapourFraction(r)), why);
                        return -1.0;
                    }
                }
                return VapourFraction(r);
            };
            double prevTheta = at(0), prevVf = vfAt(prevTheta, true);
            for (int k = 1; k <= steps; ++k) {
                const double theta = at(k), vf = vfAt(theta, true);
                for (int kind = 0; kind < 2 && prevVf >= 0.0 && vf >= 0.0; ++kind) {
                    auto side = [&](double v) { return kind == 0 ? v > 0.0 : v < 1.0; };
                    if (side(prevVf) == side(vf)) continue;
                    double a = prevTheta, b = theta, fa = prevVf;
                    bool ok = true;
                    while (ok && b - a > 1e-9 * b) {
                        const double m = tu ? 0.5 * (a + b) : std::sqrt(a * b);
                        const double fm = vfAt(m, false);
                        if (fm < 0.0) ok = false;
                        else if (side(fm) == side(fa)) a = m;
                        else b = m;
                    }
                    // The ends judged. A bubble point needs a phase more
                    // than the liquids below it, a dew point one more than
                    // the vapour: where that is beyond the limit of three
                    // phases (three liquids boiling) there is none within it.
                    if (!ok || !(vfAt(a, true) >= 0.0)) continue;
                    const int countA = count;
                    if (!(vfAt(b, true) >= 0.0)) continue;
                    const int without = side(fa) ? count : countA;
                    if (without < 3) brackets[kind].emplace_back(a, b);
                }
                prevTheta = theta;
                prevVf = vf;
            }
        }
        for (int kind = 0; kind < 2; ++kind) {
            if (brackets[kind].empty()) continue;
            ++boundaries;
            const double beta = kind == 0 ? 0.0 : 1.0;
            calvex::FlashSpec s;
            (tu ? s.P : s.T) = feed.fixed;
            s.vapourFraction = beta;
            const calvex::FlashResult r = Run(s, z);
            const char* what = kind == 0 ? (tu ? "bubble T" : "bubble P") : (tu ? "dew T" : "dew P");
            const double first = brackets[kind].front().first;
            if (FAILED(r.hr)) {
                char buf[128];
                std::snprintf(buf, sizeof buf, "failed (0x%08x, residual %.3g) where PT flashes bracket %zu",
                              static_cast<unsigned>(r.hr), r.residual, brackets[kind].size());
                Record("missed", named(what, first, beta), buf);
                continue;
            }
            std::string why = judge.Check(AsState(r), z, 3);
            if (why.empty() && std::fabs(VapourFraction(r) - beta) > 1e-9)
                why = Spec("vapour fraction", VapourFraction(r));
            const double theta = tu ? r.T : r.P;
            bool inside = false;
            for (const auto& [a, b] : brackets[kind])
                inside = inside || (theta >= a * (1.0 - 1e-6) && theta <= b * (1.0 + 1e-6));
            // Or at an edge of the one-phase region the judge found, where
            // a lighter phase appears (a bubble point) or a denser one (a dew
            // point), whatever the engine's PT flashes call that phase: the
            // brackets above follow the engine's vapour, and a liquid of
            // methane forming from one of n-dodecane at 84 MPa is no vapour.
            // An answer beyond the scanned range is looked at by the judge
            // around it.
            const gibbsjudge::Boundary::Kind edge =
                kind == 0 ? gibbsjudge::Boundary::Lighter : gibbsjudge::Boundary::Denser;
            auto atEdge = [&](const std::vector<gibbsjudge::Boundary>& bs) {
                for (const gibbsjudge::Boundary& b : bs)
                    if (b.kind == edge && std::min(b.below, b.above) == 1 && std::fabs(theta - b.at) <= 1e-6 * b.at)
                        return true;
                return false;
            };
            if (!inside && why.empty())
                inside = atEdge(found) ||
                         ((theta < feed.lo || theta > feed.hi) &&
                          atEdge(judge.Boundaries(tu, feed.fixed, z, 3, 0.99 * theta, 1.01 * theta, 4)));
            if (why.empty() && !inside) why = Spec("outside every bracket of PT flashes; the first", first);
            if (!why.empty()) Record("rejected", named(what, theta, beta), why);
        }
        ReleaseEngines();
    }
    std::printf("three-phase sweep, seed %d: %d feeds, %d boundaries, %d flashes, %zu faults\n", seed,
                only >= 0 ? 1 : cases, boundaries, m_flashes, m_faults.size());
    EXPECT_TRUE(m_faults.empty());
}

}  // namespace
