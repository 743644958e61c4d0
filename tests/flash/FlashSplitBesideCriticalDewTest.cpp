// A split beside a dew point close to the feed's critical point, at its
// cricondenbar: methane/CO2/benzene/water/n-C14 on Peng-Robinson at
// 15263.226965 kPa. Between 584.655 K and the dew point, some 2e-3 K
// above, the vapour fraction of the stable split climbs from 0.86 to 1
// while the Gibbs energy of the split lies 1e-11 below the feed's in G/RT.
// The second-order split left its trial phase creeping at a gradient of
// 3e-10 and stopped, as though at the model's noise, with 1e-4 of that
// phase: a split 2e-14 below the feed where the least one lies 7.8e-12
// below it. Both pass the judge's tolerances, but PT flashes a little apart
// gave 0.91 and 0.9999 by turns, and PH and PV at the state found none.
// Every value written here is the independent judge's (support/GibbsJudge.h).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

const std::vector<long> kIds{1, 14, 17, 19, 34};  // C1, CO2, benzene, water, n-C14
const std::vector<double> kFeed{0.078726783721015159, 0.19942695400699251, 0.092404231082017979,
                                0.43453437682004525, 0.19490765436992902};
constexpr double kP = 15263.226965;  // kPa, the cricondenbar of the feed's envelope
constexpr double kT = 584.656542;    // K
// The judge's least split there (its Newton descent in G from a start of
// 0.91 of vapour stays; from 0.89 it stops at 0.887, 9e-13 higher: the
// surface is that flat): 0.913938 of the lighter phase, 7.76e-12 below the
// feed in G/RT, H -220476.2076 kJ/kmol.
constexpr double kVapour = 0.913938;
constexpr double kBelowFeed = 7.76e-12;
constexpr double kH = -220476.2076;

class FlashSplitBesideCriticalDew : public EngineSweepCase {
protected:
    void SetUp() override {
        EngineSweepCase::SetUp();
        FluidPackage* fp = PengRobinsonPackage(kIds);
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(Engines(fp));
        std::vector<double> mw;
        for (size_t i = 0; i < kIds.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        m_judge = std::make_unique<gibbsjudge::Judge>(*m_judgeThermo, mw);
    }
    void TearDown() override {
        m_judge.reset();
        EngineSweepCase::TearDown();
    }
    // The engine's answer, judged: empty where sound.
    std::string Solve(const calvex::FlashSpec& spec, gibbsjudge::State& a) {
        const calvex::FlashResult r = m_engine->Flash(spec, kFeed, calvex::EngineSettings());
        if (FAILED(r.hr)) return "failed";
        a = gibbsjudge::Answer(r);
        return m_judge->Check(a, kFeed, calvex::EngineSettings().maxPhases);
    }
    // G/RT of a state less that of the feed as one phase at its T and P.
    double BelowFeed(const gibbsjudge::State& a) {
        const std::vector<gibbsjudge::Phase> feed{{1.0, kFeed, '?'}};
        return m_judge->Gibbs(a.T, a.P, feed) - m_judge->Gibbs(a.T, a.P, a.phases);
    }
    std::unique_ptr<gibbsjudge::Judge> m_judge;
};

// PT flashes climbing to the state: the vapour fraction rises with T and the
// split at the state is the judge's least one (not the trace of liquid that
// lies 2e-14 below the feed).
TEST_F(FlashSplitBesideCriticalDew, PTSplitClimbsToTheLeastSplit) {
    double last = 0.0;
    for (const double T : {584.655, 584.6555, 584.656, 584.6563, kT}) {
        calvex::FlashSpec spec;
        spec.T = T;
        spec.P = kP;
        gibbsjudge::State a;
        const std::string why = Solve(spec, a);
        ASSERT_EQ(why, "") << T;
        const double vf = a.VapourFraction();
        EXPECT_GT(vf, last) << T;
        EXPECT_LT(vf, 0.95) << T;
        last = vf;
        if (T == kT) {
            EXPECT_NEAR(vf, kVapour, 0.03);
            EXPECT_GT(BelowFeed(a), kBelowFeed - 1e-12);
        }
    }
}

// PH with the judge's H of that split, and PV at its vapour fraction: the
// state itself (the flat surface leaves the fraction within 0.03, 3e-4 K).
TEST_F(FlashSplitBesideCriticalDew, PHAndPVFindTheState) {
    struct Request {
        const char* name;
        double H, vf;
    };
    for (const Request& q : {Request{"PH", kH, -32767.0}, Request{"PV", -32767.0, kVapour}}) {
        calvex::FlashSpec spec;
        spec.P = kP;
        if (q.H != -32767.0) spec.H = q.H;
        if (q.vf != -32767.0) spec.vapourFraction = q.vf;
        gibbsjudge::State a;
        ASSERT_EQ(Solve(spec, a), "") << q.name;
        EXPECT_NEAR(a.T, kT, 3e-4) << q.name;
        EXPECT_NEAR(a.VapourFraction(), kVapour, 0.03) << q.name;
        double H = 0.0, S = 0.0;
        ASSERT_TRUE(m_judge->EnthalpyEntropy(a, H, S)) << q.name;
        if (q.H != -32767.0) {
            EXPECT_NEAR(H, kH, 1e-3) << q.name;
        }
    }
}

}  // namespace
