// A dense liquid feed of one root a hair below the vapour pressure of its
// gas: CO2/n-decane 0.7788/0.2212 (Peng-Robinson, k_ij 0.1) at 2254.4 kPa
// and 257.9-258.4 K, between its two-liquid region and the three-phase
// line. A liquid of 0.97 CO2 lies 4e-3 below the plane of the feed; a trial
// rich in CO2 takes the vapour root of lower Gibbs energy at its start and
// stays there, so the liquid is reached only by a trial held on the liquid
// root. Once the engine tried such trials only beside a feed with two roots
// and called these states one liquid (and a bubble temperature asked on
// the line failed where the state holds two liquids and no bubble point).
// Judged by the Gibbs judge over its own instance of the model.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlainPR.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "support/GibbsJudge.h"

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
