// A seeded sweep of PT flashes over random mixtures of 2 to 5 components
// (nitrogen, CO2, H2S, methane to n-decane, benzene, water), on the
// Peng-Robinson written out for the tests (PlainPR.h), each answer said
// solved judged by a tangent-plane minimiser of the test's own: successive
// substitution from many trials (the Wilson vapour and liquid, each
// component nearly pure, each phase returned and random compositions),
// on the ln phi of the test's thermodynamics, never the engine's stability
// code. States are drawn at random and around each mixture's critical
// point. The same states are flashed again along a random route through one
// engine: every answer must be the one a fresh engine gives.
//
// The sweep runs a fixed seed; PHASELIB_SWEEP_SCALE=N runs N times as many
// mixtures, PHASELIB_SWEEP_SEED another seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "PlainPR.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"

using namespace calvex;

namespace {

struct Species {
    const char* name;
    plainpr::Component c;
    int family;  // 0 light gas, 1 hydrocarbon, 2 aromatic, 3 water
};

// Critical constants and acentric factors (Poling, Prausnitz and O'Connell).
const Species kSpecies[] = {
    {"nitrogen", {126.2, 3394.0, 0.0377, 0.0895}, 0}, {"CO2", {304.13, 7377.3, 0.2239, 0.094}, 0},
    {"H2S", {373.1, 8940.0, 0.1, 0.0985}, 0},         {"methane", {190.564, 4599.2, 0.0115, 0.0986}, 1},
    {"ethane", {305.32, 4872.0, 0.0995, 0.1455}, 1},  {"propane", {369.83, 4248.0, 0.1523, 0.2}, 1},
    {"n-butane", {425.12, 3796.0, 0.2002, 0.255}, 1}, {"n-pentane", {469.7, 3370.0, 0.2515, 0.311}, 1},
    {"n-hexane", {507.6, 3025.0, 0.3013, 0.368}, 1},  {"n-heptane", {540.2, 2740.0, 0.3495, 0.428}, 1},
    {"n-decane", {617.7, 2110.0, 0.4923, 0.624}, 1},  {"benzene", {562.05, 4895.0, 0.2103, 0.256}, 2},
    {"water", {647.096, 22064.0, 0.3449, 0.0559}, 3},
};
constexpr int kNumSpecies = static_cast<int>(sizeof(kSpecies) / sizeof(kSpecies[0]));

// Interaction parameters of the usual sizes: CO2 and H2S with hydrocarbons,
// nitrogen with hydrocarbons, water with everything.
double Kij(int a, int b) {
    const Species& x = kSpecies[a];
    const Species& y = kSpecies[b];
    if (a == b) return 0.0;
    if (x.family == 3 || y.family == 3) return 0.48;
    const auto is = [&](const char* n) { return std::string(x.name) == n || std::string(y.name) == n; };
    if (is("CO2") && (x.family >= 1 || y.family >= 1)) return 0.12;
    if (is("H2S") && (x.family >= 1 || y.family >= 1)) return 0.07;
    if (is("nitrogen") && (x.family >= 1 || y.family >= 1)) return 0.08;
    if (is("methane") && (x.family == 1 && y.family == 1)) return 0.03;
    return 0.0;
}

struct Mixture {
    std::vector<int> ids;
    std::vector<double> z;
    plainpr::Thermo pr;
    std::string Describe() const {
        std::ostringstream o;
        for (size_t i = 0; i < ids.size(); ++i) o << kSpecies[ids[i]].name << " " << z[i] << "; ";
        return o.str();
    }
};

Mixture Draw(std::mt19937& rng) {
    std::uniform_int_distribution<int> count(2, 5), pick(0, kNumSpecies - 1);
    std::uniform_real_distribution<double> u(0.05, 1.0);
    const int n = count(rng);
    std::vector<int> ids;
    while (static_cast<int>(ids.size()) < n) {
        const int k = pick(rng);
        if (std::find(ids.begin(), ids.end(), k) == ids.end()) ids.push_back(k);
    }
    std::vector<plainpr::Component> c;
    std::vector<std::vector<double>> k(ids.size(), std::vector<double>(ids.size(), 0.0));
    std::vector<double> z;
    double sum = 0.0;
    for (size_t i = 0; i < ids.size(); ++i) {
        c.push_back(kSpecies[ids[i]].c);
        for (size_t j = 0; j < ids.size(); ++j) k[i][j] = Kij(ids[i], ids[j]);
        z.push_back(u(rng));
        sum += z.back();
    }
    for (double& v : z) v /= sum;
    const int water = [&] {
        for (size_t i = 0; i < ids.size(); ++i)
            if (kSpecies[ids[i]].family == 3) return static_cast<int>(i);
        return -1;
    }();
    return {ids, z, plainpr::Thermo(c, k, water)};
}

// The judge: the least tangent-plane distance below the plane of the phases
// of r found from many trials by plain successive substitution on ln W,
// each iterate's tpd counted (any composition below the plane disproves the
// answer).
double JudgeTpd(plainpr::Thermo& pr, const FlashResult& r, const std::vector<double>& z, std::mt19937& rng) {
    const size_t n = z.size();
    size_t lead = 0;
    for (size_t k = 1; k < r.phases.size(); ++k)
        if (r.phases[k].fraction > r.phases[lead].fraction) lead = k;
    const std::vector<double> d = pr.LnFugacity(r.phases[lead].model, r.T, r.P, r.phases[lead].x);
    std::vector<std::vector<double>> trials;
    std::vector<double> lnK(n);
    pr.LnIdealK(r.T, r.P, lnK.data());
    std::vector<double> v(n), l(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = z[i] * std::exp(lnK[i]);
        l[i] = z[i] * std::exp(-lnK[i]);
    }
    trials.push_back(v);
    trials.push_back(l);
    for (size_t k = 0; k < n; ++k) {
        std::vector<double> w(n, 1e-4);
        w[k] = 1.0;
        trials.push_back(w);
    }
    for (const FlashPhase& p : r.phases) trials.push_back(p.x);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int t = 0; t < 12; ++t) {
        std::vector<double> w(n);
        for (double& x : w) x = std::pow(u(rng), 3.0) + 1e-6;
        trials.push_back(w);
    }
    double least = 0.0;
    std::vector<double> x(n), lnf(n);
    for (std::vector<double> W : trials) {
        for (int it = 0; it < 300; ++it) {
            double sum = 0.0;
            for (double w : W) sum += w;
            for (size_t i = 0; i < n; ++i) x[i] = W[i] / sum;
            lnf = pr.LnFugacity(PhaseModel::Stable, r.T, r.P, x);
            double tpd = 0.0, change = 0.0;
            for (size_t i = 0; i < n; ++i) tpd += x[i] * (lnf[i] - d[i]);
            least = std::min(least, tpd);
            for (size_t i = 0; i < n; ++i) {
                const double next = std::exp(std::min(std::log(W[i]) + d[i] - lnf[i], 50.0));
                change = std::max(change, std::fabs(std::log(next / W[i])));
                W[i] = next;
            }
            if (change < 1e-9 || tpd < -1e-3) break;
        }
    }
    return least;
}

struct Verdict {
    double balance = 0.0, lnf = 0.0, tpd = 0.0;
};

Verdict Judge(plainpr::Thermo& pr, const FlashResult& r, const std::vector<double>& z, std::mt19937& rng) {
    Verdict v;
    for (size_t i = 0; i < z.size(); ++i) {
        double s = 0.0;
        for (const FlashPhase& p : r.phases) s += p.fraction * p.x[i];
        v.balance = std::max(v.balance, std::fabs(s - z[i]));
    }
    const std::vector<double> f0 = pr.LnFugacity(r.phases[0].model, r.T, r.P, r.phases[0].x);
    for (size_t k = 1; k < r.phases.size(); ++k) {
        const std::vector<double> f = pr.LnFugacity(r.phases[k].model, r.T, r.P, r.phases[k].x);
        for (size_t i = 0; i < z.size(); ++i) v.lnf = std::max(v.lnf, std::fabs(f[i] - f0[i]));
    }
    v.tpd = JudgeTpd(pr, r, z, rng);
    return v;
}

double VapourFraction(const FlashResult& r) {
    for (const FlashPhase& p : r.phases)
        if (p.label == PhaseLabel::Vapour) return p.fraction;
    return 0.0;
}

int Scale() {
    const char* s = std::getenv("PHASELIB_SWEEP_SCALE");
    return s ? std::max(1, std::atoi(s)) : 1;
}

unsigned Seed() {
    const char* s = std::getenv("PHASELIB_SWEEP_SEED");
    return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261214u;
}

}  // namespace

TEST(FlashPTSweep, EveryAnswerSaidSolvedIsTheStableStateOnEveryRoute) {
    std::mt19937 rng(Seed());
    const int mixtures = 24 * Scale();
    int solved = 0, failed = 0;
    for (int m = 0; m < mixtures; ++m) {
        Mixture mix = Draw(rng);
        SCOPED_TRACE(mix.Describe());
        // States: random over a wide box, and close around the critical
        // point of the mixture where the engine finds one.
        double Tpc = 0.0, Ppc = 0.0;
        for (size_t i = 0; i < mix.ids.size(); ++i) {
            Tpc += mix.z[i] * kSpecies[mix.ids[i]].c.Tc;
            Ppc += mix.z[i] * kSpecies[mix.ids[i]].c.Pc;
        }
        std::vector<std::pair<double, double>> states;
        std::uniform_real_distribution<double> uT(0.45, 1.3), lnP(std::log(50.0), std::log(3.0 * Ppc));
        for (int k = 0; k < 10; ++k) states.emplace_back(uT(rng) * Tpc, std::exp(lnP(rng)));
        {
            FlashEngine probe(mix.pr);
            double Tc = 0.0, Pc = 0.0;
            if (probe.MixtureCritical(mix.z, Tc, Pc)) {
                std::uniform_real_distribution<double> dT(-2.0, 0.5), dP(-0.05, 0.05);
                for (int k = 0; k < 6; ++k) states.emplace_back(Tc + dT(rng), Pc * (1.0 + dP(rng)));
            }
        }
        for (int maxPhases : {2, 3}) {
            EngineSettings s;
            s.maxPhases = maxPhases;
            std::vector<FlashResult> fresh;
            for (const auto& [T, P] : states) {
                SCOPED_TRACE(testing::Message()
                             << "PT " << T << " K " << P << " kPa, " << maxPhases << " phases");
                FlashEngine engine(mix.pr);
                FlashSpec spec;
                spec.T = T;
                spec.P = P;
                const FlashResult r = engine.Flash(spec, mix.z, s);
                fresh.push_back(r);
                if (FAILED(r.hr)) {
                    ++failed;
                    continue;
                }
                ++solved;
                const Verdict v = Judge(mix.pr, r, mix.z, rng);
                EXPECT_LT(v.balance, 1e-9);
                EXPECT_LT(v.lnf, 1e-8);
                // The further phase that the limit keeps out is reported.
                if (!r.furtherPhase) {
                    EXPECT_GT(v.tpd, -1e-7) << r.phases.size() << " phases";
                }
            }
            // One engine along a random route through the same states: the
            // same answers.
            FlashEngine route(mix.pr);
            std::vector<size_t> order(states.size());
            for (size_t k = 0; k < order.size(); ++k) order[k] = k;
            std::shuffle(order.begin(), order.end(), rng);
            for (size_t k : order) {
                FlashSpec spec;
                spec.T = states[k].first;
                spec.P = states[k].second;
                const FlashResult r = route.Flash(spec, mix.z, s);
                SCOPED_TRACE(testing::Message() << "route, PT " << spec.T << " K " << spec.P << " kPa");
                ASSERT_EQ(r.hr, fresh[k].hr);
                if (FAILED(r.hr)) continue;
                ASSERT_EQ(r.phases.size(), fresh[k].phases.size());
                EXPECT_NEAR(VapourFraction(r), VapourFraction(fresh[k]), 1e-10);
            }
        }
    }
    // A failure is allowed only where it says so; most states are solved.
    EXPECT_GT(solved, 10 * failed) << solved << " solved, " << failed << " failed";
}

// n-Hexane/n-decane with 8 % water at 466 K and 2178 kPa: a vapour of water
// and n-hexane forms, the feed 0.015 above its plane. The Wilson vapour
// estimate starts where the liquid root is the lower: taking the root of
// lower Gibbs energy at each step it fell back onto the feed, and a feed so
// tested was certified one phase at every level of the test but the
// Wilson-only one. Judged by the plain-substitution trials above.
TEST(FlashPTSweep, WilsonVapourHeldOnTheVapourRootAtEveryTestLevel) {
    const int ids[] = {8, 10, 12};  // n-hexane, n-decane, water
    const std::vector<double> z{0.536607, 0.382568, 0.0808250};
    std::vector<plainpr::Component> c;
    std::vector<std::vector<double>> k(3, std::vector<double>(3, 0.0));
    for (size_t i = 0; i < 3; ++i) {
        c.push_back(kSpecies[ids[i]].c);
        for (size_t j = 0; j < 3; ++j) k[i][j] = Kij(ids[i], ids[j]);
    }
    plainpr::Thermo pr(c, k, 2);
    std::mt19937 rng(142);
    for (int level = 0; level <= 3; ++level) {
        for (double T : {465.0, 465.979004, 467.0}) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", " << T << " K");
            EngineSettings s;
            s.stabilityTest = level;
            FlashEngine engine(pr);
            FlashSpec spec;
            spec.T = T;
            spec.P = 2178.477314;
            const FlashResult r = engine.Flash(spec, z, s);
            ASSERT_TRUE(SUCCEEDED(r.hr));
            ASSERT_EQ(r.phases.size(), 2u);
            const Verdict v = Judge(pr, r, z, rng);
            EXPECT_LT(v.lnf, 1e-8);
            EXPECT_GT(v.tpd, -1e-7);
        }
    }
}
