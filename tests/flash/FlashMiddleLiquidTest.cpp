// A third liquid whose composition lies between two liquids present: the
// certificate's trials (Wilson estimates, one rich in each component, the
// light gas with heavy partners) all start outside the two and end on one
// of them, so the pair was handed out where the three are stable. Judged
// by the independent Gibbs judge (support/GibbsJudge.h); the fractions
// written in are its least-Gibbs split.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

class FlashMiddleLiquid : public EngineSweepCase {};

// n-Pentane/ethanol/n-octane/benzene/methanol on Peng-Robinson along
// 2000 kPa + 40 kPa/K: the middle liquid (ethanol with n-octane) forms
// near 308.9 K; at 310 K it holds 0.085 of the feed and the two outer
// liquids alone lie 4.8e-4 above its tangent plane.
TEST_F(FlashMiddleLiquid, ThreeLiquidsWhereTheThirdLiesBetweenTheOtherTwo) {
    const std::vector<long> ids{7, 451, 10, 17, 29};
    const std::vector<double> z{0.011663799561715454, 0.33022619458776276, 0.31007308216860546,
                                0.085445574418237497, 0.26259134926367883};
    FluidPackage* fp = PengRobinsonPackage(ids);
    ASSERT_TRUE(fp && Engines(fp));
    gibbsjudge::Judge judge(*m_judgeThermo);
    struct Row {
        double T, P;        // K, kPa
        double fraction[3];  // the judge's: octane-rich, alcohol-rich, middle liquid
    };
    const Row rows[] = {
        {309.0, 1960.0, {0.481722554, 0.508089709, 0.010187738}},
        {310.0, 2000.0, {0.427340655, 0.487977812, 0.084681533}},
        {310.5, 2020.0, {0.407398035, 0.476960967, 0.115640998}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.T);
        calvex::FlashSpec spec;
        spec.T = row.T;
        spec.P = row.P;
        const calvex::FlashResult r = m_engine->Flash(spec, z, calvex::EngineSettings());
        ASSERT_TRUE(SUCCEEDED(r.hr));
        ASSERT_EQ(r.phases.size(), 3u);
        // Each liquid told by its main component: n-octane, methanol, and
        // the one between (neither above 0.45).
        double octane = -1.0, alcohol = -1.0, middle = -1.0;
        for (const calvex::FlashPhase& p : r.phases) {
            if (p.x[2] > 0.45)
                octane = p.fraction;
            else if (p.x[4] > 0.35)
                alcohol = p.fraction;
            else
                middle = p.fraction;
        }
        EXPECT_NEAR(octane, row.fraction[0], 1e-7);
        EXPECT_NEAR(alcohol, row.fraction[1], 1e-7);
        EXPECT_NEAR(middle, row.fraction[2], 1e-7);
        // And the judge's own check: equal fugacities, no trial below the plane.
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
    }
}

}  // namespace
