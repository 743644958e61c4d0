// Vapour-fraction requests (PV, TV, HV) at states a PT flash reaches: the
// answer is that state. Each row's fraction and enthalpy are those of an
// independent Gibbs-energy minimisation (support/GibbsJudge.h) at the
// row's T and P, written in; every answer is held to that judge as well.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

struct FractionRow {
    const char* what;
    std::vector<long> ids;  // databank ids
    std::vector<double> z;
    double T, P;     // K, kPa
    double beta, H;  // the judge's lightest-phase fraction and H (kJ/kmol) there
    size_t phases;   // of the judge's stable state within the limit
};

class VapourFractionStates : public EngineSweepCase {
protected:
    calvex::FlashResult Ask(const calvex::FlashSpec& f, const std::vector<double>& z) {
        return m_engine->Flash(f, z, m_settings);
    }
    calvex::EngineSettings m_settings;
};

// At the limit of three phases, a vapour over two liquids with a fourth
// phase below their tangent plane: the PT flash stands there with that
// phase told, and so does each vapour-fraction request at its fraction.
TEST_F(VapourFractionStates, AtThePhaseLimitTheStateStands) {
    const std::vector<FractionRow> rows{
        {"N2/nC9/water/ethanol/CO2/nC8",
         {13, 11, 19, 451, 14, 10},
         {0.056693728313398757, 0.099380708413087007, 0.072964166239438147, 0.27444955134967974,
          0.40691219236085591, 0.089599653323540418},
         310.0, 2000.0, 0.426009353211, -304855.86417, 3},
        {"C1/nC20/ethanol/benzene/ethylbenzene/nC16",
         {1, 40, 451, 17, 24, 36},
         {0.30393733701453668, 0.042693262442974785, 0.28494748243693147, 0.19973430476560625,
          0.15949652266183126, 0.0091910906781195682},
         310.0, 2000.0, 0.274646104091, -118555.119141, 3},
    };
    for (const FractionRow& row : rows) {
        SCOPED_TRACE(row.what);
        FluidPackage* fp = PengRobinsonPackage(row.ids);
        ASSERT_TRUE(fp && Engines(fp));
        gibbsjudge::Judge judge(*m_judgeThermo);
        // The judge's state, as written in.
        const gibbsjudge::State st = judge.Stable(row.T, row.P, row.z, m_settings.maxPhases);
        ASSERT_EQ(st.phases.size(), row.phases);
        ASSERT_NEAR(gibbsjudge::Judge::LightestFraction(st), row.beta, 1e-9);
        calvex::FlashSpec pv, tv, hv;
        pv.P = row.P;
        tv.T = row.T;
        hv.H = row.H;
        pv.vapourFraction = tv.vapourFraction = hv.vapourFraction = row.beta;
        struct Case {
            const char* kind;
            calvex::FlashSpec spec;
            double tolT, tolP;
        };
        // (The fraction moves by 1e-3 per K and 1e-6 per kPa here: T and
        // P follow from the 1e-9 of the fraction to those tolerances.)
        for (const Case& c : {Case{"PV", pv, 1e-4, 1e-9}, Case{"TV", tv, 1e-9, 0.05}, Case{"HV", hv, 1e-3, 0.5}}) {
            SCOPED_TRACE(c.kind);
            const calvex::FlashResult r = Ask(c.spec, row.z);
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_NEAR(r.T, row.T, c.tolT * (c.tolT < 1e-6 ? row.T : 1.0));
            EXPECT_NEAR(r.P, row.P, c.tolP * (c.tolP < 1e-6 ? row.P : 1.0));
            EXPECT_EQ(r.phases.size(), row.phases);
            EXPECT_TRUE(r.furtherPhase);
            const gibbsjudge::State a = gibbsjudge::Answer(r);
            EXPECT_NEAR(a.VapourFraction(), row.beta, 1e-8);
            EXPECT_EQ(judge.Check(a, row.z, m_settings.maxPhases), "");
        }
    }
}

}  // namespace
