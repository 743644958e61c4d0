// A dense liquid feed of one root a hair below the vapour pressure of its
// gas: CO2/n-decane 0.7788/0.2212 (Peng-Robinson, k_ij 0.1) at 2254.4 kPa
// and 257.9-258.4 K, between its two-liquid region and the three-phase
// line. A liquid of 0.97 CO2 lies 4e-3 below the plane of the feed; a trial
// rich in CO2 takes the vapour root of lower Gibbs energy at its start and
// stays there, so the liquid is reached only by a trial held on the liquid
// root. Once the engine tried such trials only beside a feed with two roots
// and called these states one liquid (and a bubble temperature asked on
// the line failed where the state holds two liquids and no bubble point).
// Judged by the Gibbs judge over its own instance of the model. The sweep
// below draws binaries of a gas with a heavy partner at states beside the
// gas's vapour pressure and critical point, where such liquids form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "PlainPR.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

using namespace calvex;

namespace {

class Thermo : public plainpr::Thermo {
public:
    Thermo()
        : plainpr::Thermo({{304.13, 7377.3, 0.2239, 0.094}, {617.7, 2110.0, 0.4923, 0.624}}, {{0.0, 0.1}, {0.1, 0.0}}) {}
    bool MolarMass(int i, double& M) const override {
        M = i == 0 ? 44.01 : 142.285;
        return true;
    }
};

const std::vector<double> kFeed{0.7787919909, 0.2212080091};
constexpr double kP = 2254.408099;  // kPa

}  // namespace

TEST(FlashGasRichLiquidBesideDenseFeed, PtFlashesSplitTheSecondLiquidOff) {
    Thermo pr, own;
    FlashEngine engine(pr);
    gibbsjudge::Judge judge(own, {44.01, 142.285});
    EngineSettings settings;
    settings.maxPhases = 2;
    for (const double T : {257.9, 258.0, 258.2, 258.4}) {
        SCOPED_TRACE(T);
        // The judge's own view: the feed lies above a liquid rich in CO2.
        std::vector<double> trial;
        EXPECT_LT(judge.LeastTm(T, kP, kFeed, {}, &trial), -3e-3);
        ASSERT_EQ(trial.size(), 2u);
        EXPECT_NEAR(trial[0], 0.971, 2e-3);
        const gibbsjudge::State stable = judge.Stable(T, kP, kFeed, 2);
        ASSERT_EQ(stable.phases.size(), 2u);

        FlashSpec spec;
        spec.T = T;
        spec.P = kP;
        const FlashResult r = engine.Flash(spec, kFeed, settings);
        ASSERT_TRUE(SUCCEEDED(r.hr));
        ASSERT_EQ(r.phases.size(), 2u);
        const gibbsjudge::State answer = gibbsjudge::Answer(r);
        EXPECT_EQ(judge.Check(answer, kFeed, 2), "");
        EXPECT_NEAR(judge.Gibbs(T, kP, answer.phases), judge.Gibbs(T, kP, stable.phases), 1e-9);
    }
    // Heated at that pressure the two liquids meet a vapour at the
    // three-phase line (about 258.6 K): no liquid of the feed alone forms a
    // bubble on the way.
    FlashSpec bubble;
    bubble.P = kP;
    bubble.vapourFraction = 0.0;
    const FlashResult b = engine.Flash(bubble, kFeed, settings);
    EXPECT_FALSE(SUCCEEDED(b.hr) && b.phases.size() == 2 && std::fabs(b.T - 258.4167) < 0.05);
}

// Binaries of a gas (N2, CO2, methane, ethane, H2S) with a heavy partner
// (n-hexane to n-hexadecane), given by Tc, Pc and omega, k_ij drawn in
// [0, 0.15], 0.5-0.97 of the gas, at 0.85-1.05 of the gas's critical
// temperature and 0.85-1.2 of its Wilson vapour pressure there (of its
// critical pressure above it): every PT answer passes the judge's check and
// is no higher in G than the judge's stable state. PHASELIB_SWEEP_SEED and
// PHASELIB_SWEEP_CASES (mixtures; 40 states each) widen it.
TEST(GasRichLiquidSweep, EveryPTAnswerIsTheJudgesStableState) {
    struct Named {
        const char* name;
        plainpr::Component c;
        double M;
    };
    const Named gases[] = {{"N2", {126.2, 3395.8, 0.0372, 0.0895}, 28.014},
                           {"CO2", {304.13, 7377.3, 0.2239, 0.094}, 44.01},
                           {"C1", {190.564, 4599.2, 0.0115, 0.0986}, 16.043},
                           {"C2", {305.32, 4872.2, 0.0995, 0.1455}, 30.07},
                           {"H2S", {373.1, 8963.0, 0.1, 0.0985}, 34.08}};
    const Named heavies[] = {{"nC6", {507.6, 3025.0, 0.3013, 0.368}, 86.178},
                             {"nC8", {568.7, 2490.0, 0.3996, 0.492}, 114.232},
                             {"nC10", {617.7, 2110.0, 0.4923, 0.624}, 142.285},
                             {"nC16", {723.0, 1400.0, 0.7174, 0.969}, 226.446}};
    const int seed = sweep::EnvInt("PHASELIB_SWEEP_SEED", 1);
    const int mixtures = sweep::EnvInt("PHASELIB_SWEEP_CASES", 3);
    sweep::Draws draw(0x9a5u + 7919ull * static_cast<unsigned long long>(seed));
    int flashes = 0, split = 0;
    std::vector<std::string> faults;
    for (int k = 0; k < mixtures; ++k) {
        const Named& g = gases[draw.Index(std::size(gases))];
        const Named& h = heavies[draw.Index(std::size(heavies))];
        const double kij = 0.15 * draw.Uniform();
        const std::vector<std::vector<double>> K{{0.0, kij}, {kij, 0.0}};
        plainpr::Thermo pr({g.c, h.c}, K), own({g.c, h.c}, K);
        FlashEngine engine(pr);
        gibbsjudge::Judge judge(own, {g.M, h.M});
        EngineSettings settings;
        settings.maxPhases = 3;
        for (int i = 0; i < 40; ++i) {
            const double zg = 0.5 + 0.47 * draw.Uniform();
            const std::vector<double> z{zg, 1.0 - zg};
            const double T = g.c.Tc * (0.85 + 0.2 * draw.Uniform());
            const double wilson =
                g.c.Pc * std::exp(5.373 * (1.0 + g.c.w) * (1.0 - g.c.Tc / std::min(T, g.c.Tc)));
            const double P = wilson * (0.85 + 0.35 * draw.Uniform());
            FlashSpec spec;
            spec.T = T;
            spec.P = P;
            const FlashResult r = engine.Flash(spec, z, settings);
            ++flashes;
            const gibbsjudge::State stable = judge.Stable(T, P, z, 3);
            char where[200];
            std::snprintf(where, sizeof where, "%s/%s k_ij %.4f z %.6f T %.6f K P %.6f kPa: ", g.name, h.name, kij, zg,
                          T, P);
            if (!SUCCEEDED(r.hr)) {
                faults.push_back(std::string(where) + "failed");
                continue;
            }
            if (r.phases.size() >= 2) ++split;
            const gibbsjudge::State answer = gibbsjudge::Answer(r);
            std::string why = judge.Check(answer, z, 3);
            const double gap = judge.Gibbs(T, P, answer.phases) - stable.g;
            if (why.empty() && gap > 1e-8) why = "G/RT " + std::to_string(gap) + " above the judge's stable state";
            if (!why.empty()) faults.push_back(std::string(where) + why);
        }
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    std::printf("gas-rich liquid sweep seed %d: %d PT flashes, %d split, %zu faults\n", seed, flashes, split,
                faults.size());
}
