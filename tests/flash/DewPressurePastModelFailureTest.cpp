// Dew pressures of cold liquid feeds that form a denser liquid only at
// 160-175 MPa. The solver's substitution from Wilson's K values runs to
// where the model gives no property; that was once the failure's reason.
// These feeds are split at the lowest search pressure (the independent
// judge's stability test there), so no vapour alone forms a liquid on the
// line: the dew pressure lies below the bound, and the request fails saying
// so. The liquid splitting at the judge's edge (bisected along P, with the
// densities of the phases either side) is no dew point.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

class DewPressurePastModelFailure : public SweepCase {
protected:
    void TearDown() override {
        m_engine.reset();
        m_judge.reset();
        m_judgeThermo.reset();
        m_thermo.reset();
        RestoreCriticalVolumes();
        SweepCase::TearDown();
    }
    std::unique_ptr<calvex::PackageThermo> m_thermo, m_judgeThermo;
    std::unique_ptr<gibbsjudge::Judge> m_judge;
    std::unique_ptr<calvex::FlashEngine> m_engine;
};

TEST_F(DewPressurePastModelFailure, NoDewPressureWhereTheFeedIsSplitAtTheLowestPressure) {
    struct Case {
        const char* what;
        std::vector<long> ids;
        std::vector<double> z;
        const char* model;
        bool noVc;  // components given by Tc, Pc and omega only
        int limit;
        double T;                 // K
        double P;                 // kPa, the judge's edge
        double rhoNew, rhoFeed;   // kg/m3, the judge's
    };
    const Case cases[] = {
        {"N2/n-C8/CO2/n-C12, Peng-Robinson by Tc, Pc and omega",
         {13, 10, 14, 32},
         {0.12949731362583994, 0.76946993176371903, 0.078561454520043789, 0.022471300090397318},
         "Peng-Robinson", true, 3, 134.773893, 172741.735883, 1531.6, 777.13},
        {"C1/n-C9/toluene/n-C14/n-C16/CO2, Zudkevitch-Joffe",
         {1, 11, 16, 34, 36, 14},
         {0.71229584377339827, 0.048021423531528475, 0.078986415991404699, 0.063509419711560849,
          0.066819829307831521, 0.030367067684276217},
         "Zudkevitch-Joffe", false, 2, 151.783617, 159490.724514, 739.94, 607.62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FluidPackage* fp = Package(c.ids);
        ASSERT_TRUE(fp);
        GiveCriticalVolumes(fp, c.ids.size(), c.noVc);
        ASSERT_TRUE(SetModels(fp, c.model, c.model));
        m_thermo = Thermo(fp);
        m_judgeThermo = Thermo(fp);
        ASSERT_TRUE(m_thermo && m_thermo->Usable() && m_judgeThermo);
        std::vector<double> mw;
        for (size_t i = 0; i < c.ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        m_judge = std::make_unique<gibbsjudge::Judge>(*m_judgeThermo, mw);
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
        calvex::EngineSettings settings;
        settings.maxPhases = c.limit;
        calvex::FlashSpec spec;
        spec.T = c.T;
        spec.vapourFraction = 1.0;
        const calvex::FlashResult r = m_engine->Flash(spec, c.z, settings);
        EXPECT_EQ(r.hr, CALVEX_E_FLASHBELOWPMIN) << std::hex << r.hr;
        EXPECT_GE(m_judge->Stable(c.T, settings.PMin, c.z, c.limit).phases.size(), 2u);
        // The edge further up is a liquid giving way to a denser one.
        const gibbsjudge::State below = m_judge->Stable(c.T, c.P * (1.0 - 1e-6), c.z, c.limit);
        const gibbsjudge::State above = m_judge->Stable(c.T, c.P * (1.0 + 1e-6), c.z, c.limit);
        ASSERT_EQ(below.phases.size(), 1u);
        EXPECT_GE(above.phases.size(), 2u);
        EXPECT_NEAR(m_judge->Density(c.T, c.P, below.phases[0].x), c.rhoFeed, 0.05);
        m_engine.reset();
        m_judge.reset();
        m_judgeThermo.reset();
        m_thermo.reset();
    }
}

}  // namespace
