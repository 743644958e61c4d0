// HV flashes whose state lies beside a turn or an end of the line of its
// vapour fraction, where a walk along T or along P follows the other
// branch or the grids step over it. Each state and its values are the
// independent judge's (support/GibbsJudge.h: its own Gibbs minimisation
// and enthalpy over the package's ln phi), written in; the engine's HV
// answer must be that state.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

struct HVState {
    const char* what;
    std::vector<long> ids;  // databank ids
    std::vector<double> z;
    double T, P;        // K, kPa: the state
    double beta, H;     // the judge's fraction of the lighter phase, and H (kJ/kmol) there
};

class HVWalk : public EngineSweepCase {
protected:
    void TearDown() override {
        m_judge.reset();
        EngineSweepCase::TearDown();
    }
    bool Build(const std::vector<long>& ids) {
        m_judge.reset();
        FluidPackage* fp = PengRobinsonPackage(ids);
        if (!fp || !Engines(fp)) return false;
        std::vector<double> mw;
        for (size_t i = 0; i < ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        m_judge = std::make_unique<gibbsjudge::Judge>(*m_judgeThermo, mw);
        return true;
    }
    std::unique_ptr<gibbsjudge::Judge> m_judge;
};

}  // namespace

// (A state beside the end of the line, N2/methanol/n-C20/water at 712.5 K
// and 48.3 MPa, takes the grids to their bounds, about 20 s a flash in a
// Release build: the flash sweep of seed 200 holds it, not this test.)
TEST_F(HVWalk, StateBesideATurnOfTheFractionLine) {
    const std::vector<HVState> states{
        // Beside a critical point: the line of the fraction turns in T about
        // 1 K above the state; at 520.0554 K the solver's point is the one
        // of the upper branch, 800 kPa higher.
        {"H2S/C1/methanol/toluene",
         {15, 1, 29, 16},
         {0.24383510831594182, 0.050098247710141437, 0.5520434281370391, 0.15402321583687761},
         520.0554, 36177.5080, 0.521684009546, -110229.732108},
    };
    calvex::EngineSettings settings;
    for (const HVState& s : states) {
        SCOPED_TRACE(s.what);
        ASSERT_TRUE(Build(s.ids));
        calvex::FlashSpec spec;
        spec.H = s.H;
        spec.vapourFraction = s.beta;
        const calvex::FlashResult r = m_engine->Flash(spec, s.z, settings);
        ASSERT_TRUE(SUCCEEDED(r.hr)) << std::hex << r.hr;
        EXPECT_NEAR(r.T, s.T, 2e-3);
        EXPECT_NEAR(r.P, s.P, 2e-5 * s.P);
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_EQ(m_judge->Check(a, s.z, settings.maxPhases), "");
        EXPECT_NEAR(a.VapourFraction(), s.beta, 1e-8);
        double H = 0.0, S = 0.0;
        ASSERT_TRUE(m_judge->EnthalpyEntropy(a, H, S));
        EXPECT_NEAR(H, s.H, 1e-3);
    }
}
