// A seeded sweep of saturation requests (bubble and dew P and T, and vapour
// fraction 0.5 at a given T or P) over asymmetric mixtures on a
// Peng-Robinson written out in the test (PlainPR.h, with the components'
// molar masses), judged by the Gibbs judge (support/GibbsJudge.h) over its
// own instance of the model: a bubble or dew point is wrong where its phase
// is not of its kind, the feed does not form it heading on, or an edge of
// that kind lies before it from where the request starts; a fraction of
// 0.5 where the state is not the judge's stable one or holds another
// fraction of vapour. A failure is a miss where the judge finds an edge of
// the one-phase region of the request's kind on its line.
//
// In CI each mixture takes one request of each kind; PHASELIB_SATURATION_SWEEP=N
// runs N requests per mixture (a longer sweep, outside CI).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PlainPR.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "support/GibbsJudge.h"

using namespace calvex;

namespace {

struct Mixture {
    const char* name;
    std::vector<plainpr::Component> c;
    std::vector<std::vector<double>> kij;
    int maxPhases;
    std::vector<double> molarMass;  // kg/kmol, for the judge's densities
};

const plainpr::Component kN2{126.2, 3395.8, 0.0372, 0.0895};
const plainpr::Component kCO2{304.13, 7377.3, 0.2239, 0.094};
const plainpr::Component kC1{190.564, 4599.2, 0.0115, 0.0986};
const plainpr::Component kC2{305.32, 4872.2, 0.0995, 0.1455};
const plainpr::Component kC4{425.12, 3796.0, 0.2002, 0.255};
const plainpr::Component kC6{507.6, 3025.0, 0.3013, 0.368};
const plainpr::Component kC7{540.2, 2740.0, 0.3495, 0.428};
const plainpr::Component kC10{617.7, 2110.0, 0.4923, 0.624};
const plainpr::Component kC16{723.0, 1400.0, 0.7174, 0.969};

std::vector<std::vector<double>> Kij(size_t n, std::initializer_list<std::tuple<int, int, double>> pairs) {
    std::vector<std::vector<double>> k(n, std::vector<double>(n, 0.0));
    for (const auto& [i, j, v] : pairs) k[static_cast<size_t>(i)][static_cast<size_t>(j)] =
                                            k[static_cast<size_t>(j)][static_cast<size_t>(i)] = v;
    return k;
}

std::vector<Mixture> Mixtures() {
    return {
        {"CO2/n-decane", {kCO2, kC10}, Kij(2, {{0, 1, 0.1}}), 2, {44.01, 142.285}},
        {"methane/n-hexane", {kC1, kC6}, Kij(2, {{0, 1, 0.0422}}), 2, {16.043, 86.178}},
        {"ethane/n-heptane", {kC2, kC7}, Kij(2, {{0, 1, 0.01}}), 2, {30.07, 100.205}},
        {"methane/n-hexadecane", {kC1, kC16}, Kij(2, {{0, 1, 0.05}}), 2, {16.043, 226.446}},
        {"N2/methane/n-butane", {kN2, kC1, kC4}, Kij(3, {{0, 1, 0.03}, {0, 2, 0.08}}), 2, {28.014, 16.043, 58.123}},
        {"CO2/methane/n-butane/n-decane", {kCO2, kC1, kC4, kC10}, Kij(4, {{0, 1, 0.1}, {0, 2, 0.13}, {0, 3, 0.1}}), 3,
         {44.01, 16.043, 58.123, 142.285}},
    };
}

// The mixture's model with its components' molar masses: the engine and the
// judge tell the lighter of two phases by their mass densities alike.
class Thermo : public plainpr::Thermo {
public:
    explicit Thermo(const Mixture& m) : plainpr::Thermo(m.c, m.kij), m_mw(m.molarMass) {}
    bool MolarMass(int i, double& M) const override {
        M = m_mw[static_cast<size_t>(i)];
        return true;
    }

private:
    std::vector<double> m_mw;
};

// The judge: the Gibbs judge (support/GibbsJudge.h) over its own instance
// of the mixture's model, which never calls the engine.
class Judge {
public:
    Judge(gibbsjudge::Judge& gibbs, bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
          int maxPhases, double lo, double hi)
        : m_g(gibbs), m_tu(temperatureUnknown), m_fixed(fixed), m_beta(beta), m_z(z), m_limit(maxPhases), m_lo(lo),
          m_hi(hi) {}

    // What is wrong with an answer, or empty.
    std::string Check(const FlashResult& r) {
        gibbsjudge::State a = gibbsjudge::Answer(r);
        const double at = m_tu ? r.T : r.P;
        if (m_beta > 0.0 && m_beta < 1.0) {
            std::string why = m_g.Check(a, m_z, m_limit);
            if (!why.empty()) return why;
            if (std::fabs(a.VapourFraction() - m_beta) > 1e-8)
                return "vapour fraction " + Str(a.VapourFraction());
            return {};
        }
        // A bubble or dew point: an incipient phase of its kind, the feed
        // at the edge where, heading on, it forms that phase (by the
        // judge's states either side), and no such edge before it from
        // where the request starts (a bubble temperature heated from the
        // cold end, a bubble pressure let down from the high end, a dew
        // temperature cooled from the hot end, a dew pressure compressed
        // from the low end). At the feed's critical point the two kinds
        // meet: there the edge is held to 1e-4.
        const bool critical = AtCriticalEdge(a);
        if (!critical) {
            std::string why = m_g.Incipient(a, m_beta, m_z);
            if (!why.empty()) return why;
            why = m_g.EdgeAround(m_tu, m_fixed, m_beta, at, m_z, m_limit, &a);
            if (!why.empty()) return why;
        }
        const bool up = m_tu == (m_beta == 0.0);
        const double from = up ? m_lo : m_hi, to = std::clamp(at, m_lo, m_hi);
        const double part =
            m_tu ? std::fabs(to - from) / (m_hi - m_lo) : std::fabs(std::log(to / from) / std::log(m_hi / m_lo));
        if (!(part > 0.0)) return {};
        const int steps = std::max(2, static_cast<int>(std::ceil(32.0 * part)));
        const std::vector<gibbsjudge::Boundary> edges =
            m_g.Boundaries(m_tu, m_fixed, m_z, m_limit, std::min(from, to), std::max(from, to), steps);
        const gibbsjudge::Boundary* first = gibbsjudge::Judge::RequestedEdge(m_tu, m_beta, edges);
        const double tol = critical ? 1e-4 : 1e-5;
        if (first && std::fabs(first->at - at) > tol * at && (up ? first->at < at : first->at > at))
            return "not the first edge heading on: the feed forms that phase first at " + Str(first->at);
        return {};
    }

    // A state the request means that the judge finds on its line, or empty:
    // an edge of the one-phase region of the request's kind whose phase
    // stands apart from the feed (beside a critical point the judge cannot
    // tell a bubble from a dew point). A fraction between 0 and 1 is no
    // state the judge can place: it names no vapour, and which of two
    // phases is called one (a CO2-rich liquid beside a heavier one is none)
    // is the engine's; its answers are judged, a failure is not counted.
    std::string Miss() {
        if (m_beta > 0.0 && m_beta < 1.0) return {};
        const int steps = m_tu ? 40 : 30;
        const std::vector<gibbsjudge::Boundary> onePhase = gibbsjudge::Judge::OnePhaseEdges(
            m_g.OnePhaseBoundaries(m_tu, m_fixed, m_z, m_limit, m_lo, m_hi, steps), m_z, 1e-2);
        const gibbsjudge::Boundary* b = gibbsjudge::Judge::RequestedEdge(m_tu, m_beta, onePhase);
        if (!b) return {};
        return "the judge's edge at " + Str(b->at) + " (" + b->KindText() + ")";
    }

private:
    // Whether the answer stands at the feed's critical point: its phases
    // within 1e-2 of the feed in every ln x, and so the judge's split a
    // little way heading on.
    bool AtCriticalEdge(const gibbsjudge::State& a) {
        auto nearFeed = [&](const std::vector<double>& x) {
            double d = 0.0;
            for (size_t i = 0; i < m_z.size(); ++i)
                d = std::max(d, std::fabs(std::log(std::max(x[i], 1e-300) / m_z[i])));
            return d < 1e-2;
        };
        for (const gibbsjudge::Phase& p : a.phases)
            if (!nearFeed(p.x)) return false;
        const bool up = m_tu == (m_beta == 0.0);
        const double at = m_tu ? a.T : a.P;
        for (const double d : {1e-8, 1e-7, 1e-6, 1e-5}) {
            const double v = up ? at * (1.0 + d) : at * (1.0 - d);
            const gibbsjudge::State st =
                m_tu ? m_g.Stable(v, m_fixed, m_z, m_limit, 1e-13) : m_g.Stable(m_fixed, v, m_z, m_limit, 1e-13);
            if (st.phases.size() < 2) continue;
            bool near = true;
            for (const gibbsjudge::Phase& p : st.phases) near = near && nearFeed(p.x);
            return near;
        }
        return false;
    }
    static std::string Str(double v) {
        std::ostringstream s;
        s.precision(10);
        s << v;
        return s.str();
    }

    gibbsjudge::Judge& m_g;
    bool m_tu;
    double m_fixed, m_beta;
    std::vector<double> m_z;
    int m_limit;
    double m_lo, m_hi;
};

}  // namespace

// (Judged once by the engine's own PT flashes, two answers seemed wrong that
// the Gibbs judge finds sound: flashes name phases, and a bubble point is
// where a lighter phase forms whatever either is called. N2/methane/n-butane
// 0.763/0.117/0.121 at 188.028 K forms its lighter phase let down to
// 106229.7 kPa, where the flash calls the dense feed beside it a vapour.
// Methane/n-hexane 0.937/0.063 at 2559.6 kPa has no bubble temperature: at
// 155.27 K the feed forms a hexane-rich liquid, denser by mass though of
// lower molar density, and without molar masses the engine told the lighter
// phase by the latter.)
TEST(SaturationSweep, EveryPointTheJudgeFindsIsFoundAndHoldsUp) {
    int perMixture = 6;
    if (const char* env = std::getenv("PHASELIB_SATURATION_SWEEP")) perMixture = std::max(1, std::atoi(env));
    std::mt19937 random(20261214u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int judged = 0, found = 0;
    for (const Mixture& m : Mixtures()) {
        Thermo pr(m), own(m);
        FlashEngine engine(pr);
        gibbsjudge::Judge gibbs(own, m.molarMass);
        EngineSettings settings;
        settings.maxPhases = m.maxPhases;
        const size_t n = m.c.size();
        double tcMin = 1e9, tcMax = 0.0;
        for (const plainpr::Component& c : m.c) {
            tcMin = std::min(tcMin, c.Tc);
            tcMax = std::max(tcMax, c.Tc);
        }
        for (int k = 0; k < perMixture; ++k) {
            // A feed rich in the light end (an upper bubble branch), of every
            // component.
            std::vector<double> z(n);
            double sum = 0.0;
            for (size_t i = 0; i < n; ++i) {
                z[i] = (i == 0 ? 2.0 + 3.0 * unit(random) : 0.2 + unit(random));
                sum += z[i];
            }
            for (double& v : z) v /= sum;
            const int kind = k % 6;  // bubble P, dew P, bubble T, dew T, beta 0.5 at T, at P
            const bool tu = kind == 2 || kind == 3 || kind == 5;
            const double beta = kind == 0 || kind == 2 ? 0.0 : kind == 1 || kind == 3 ? 1.0 : 0.5;
            const double fixed = tu ? 500.0 + 20000.0 * unit(random) : tcMin * 0.8 + (tcMax - 0.8 * tcMin) * unit(random);
            FlashSpec spec;
            (tu ? spec.P : spec.T) = fixed;
            spec.vapourFraction = beta;
            const FlashResult r = engine.Flash(spec, z, settings);
            const double lo = tu ? 0.3 * tcMin : 1.0, hi = tu ? 1.5 * tcMax : 60000.0;
            Judge judge(gibbs, tu, fixed, beta, z, m.maxPhases, lo, hi);
            std::ostringstream what;
            what.precision(10);
            what << m.name << " z";
            for (double v : z) what << " " << v;
            what << (tu ? " P " : " T ") << fixed << " beta " << beta;
            ++judged;
            if (SUCCEEDED(r.hr)) {
                ++found;
                const double theta = tu ? r.T : r.P;
                const std::string wrong = judge.Check(r);
                EXPECT_TRUE(wrong.empty()) << what.str() << ": answer " << theta << ": " << wrong;
            } else {
                const std::string missed = judge.Miss();
                EXPECT_TRUE(missed.empty()) << what.str() << ": failed (" << std::hex << r.hr << std::dec
                                            << ") where there is " << missed;
            }
        }
    }
    // Not a sweep of requests that have no answer.
    EXPECT_GT(found, judged / 3);
}

// Bubble pressures beside a critical point, where the feed's tangent-plane
// distance changes by 1e-11 over 2e-5 of the pressure: the edge the PT
// flashes bracket lies where their stability test first counts the phase,
// some way past the feed's own edge (methane/n-hexane 0.8701/0.1299 at
// 157.633 K: 6926.038 kPa where the judge's edge is 6926.159). Feeds of
// 0.84 to 0.90 methane drawn at 154 to 162 K, where their upper bubble
// branch nears a critical point of the feed, each answer judged as in the
// sweep (PHASELIB_SWEEP_CASES=N draws N feeds; of 1000, 511 have a bubble
// pressure, of which 5 lay past the edge before the flashes' edge was
// taken back to the feed's).
TEST(SaturationSweep, BubblePressuresBesideACriticalPointAreTheFeedsOwn) {
    std::mt19937 random(20261216u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const Mixture m = Mixtures()[1];
    Thermo pr(m), own(m);
    FlashEngine engine(pr);
    gibbsjudge::Judge gibbs(own, m.molarMass);
    EngineSettings settings;
    settings.maxPhases = m.maxPhases;
    std::vector<std::pair<double, double>> states{{0.8700775341, 157.633246}};
    const char* cases = std::getenv("PHASELIB_SWEEP_CASES");
    const int draws = cases && *cases ? std::atoi(cases) : 12;
    for (int k = 0; k < draws; ++k) states.push_back({0.84 + 0.06 * unit(random), 154.0 + 8.0 * unit(random)});
    int found = 0;
    for (const auto& [light, T] : states) {
        const std::vector<double> z{light, 1.0 - light};
        FlashSpec spec;
        spec.T = T;
        spec.vapourFraction = 0.0;
        const FlashResult r = engine.Flash(spec, z, settings);
        if (FAILED(r.hr)) continue;
        ++found;
        Judge judge(gibbs, false, T, 0.0, z, m.maxPhases, 1.0, 60000.0);
        EXPECT_EQ(judge.Check(r), "") << "methane " << light << " at " << T << " K: answer " << r.P << " kPa";
    }
    EXPECT_GT(found, static_cast<int>(states.size()) / 2);
}
