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

// Beside the top of the fraction's line (an isobar just below a
// cricondenbar, an isotherm at a cricondentherm) the region of two phases is
// crossed only by its tip: the fraction rises from 0 to a maximum and falls
// back to 0 within 13 K (H2S/n-nonane), or the whole region lies between two
// steps of a scan in P (n-butane/ethanol/n-hexane: two phases from 3880 to
// 4025 kPa only). The request is answered by a state the judge finds sound
// at the value given, with the fraction asked for. Where two states share
// the fraction, the judge's state written in is the first heading on from
// where the request starts (PV from the cold end), and the answer must be it.
TEST_F(VapourFractionStates, BesideTheTopOfTheFractionLine) {
    struct Row {
        const char* what;
        std::vector<long> ids;
        std::vector<double> z;
        bool pv;            // PV (else TV)
        double fixed;       // P (kPa) of a PV, T (K) of a TV
        double beta;        // the fraction asked for
        double T, P;        // K, kPa: a state of the judge's with that fraction
        bool first;         // that state is the answer (else any sound state)
    };
    const std::vector<Row> rows{
        // The isobar 0.99 of the cricondenbar: the fraction peaks at 0.0583
        // near 491 K; 0.0531182 is reached at 486.848 and 494.040 K.
        {"H2S/nC9 PV", {15, 11}, {0.67873923952437365, 0.32126076047562629}, true, 9478.691752, 0.0531182,
         486.8483700312, 9478.691752, true},
        // The cricondentherm's isotherm: the fraction falls from 1 at the dew
        // point (3880 kPa) to 0.69 and jumps to 1 at 4025 kPa; the judge's
        // state at 3944.0013 kPa, another split of nearly equal phases
        // beside 4023 kPa.
        {"nC4/ethanol/nC6 TV", {5, 451, 8}, {0.67190125751639507, 0.096679561939585268, 0.23141918054401969}, false,
         449.83078910477491, 0.89249863701178156, 449.83078910477491, 3944.0012810432, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FluidPackage* fp = PengRobinsonPackage(row.ids);
        ASSERT_TRUE(fp && Engines(fp));
        gibbsjudge::Judge judge(*m_judgeThermo);
        // The judge's state, as written in.
        const gibbsjudge::State st = judge.Stable(row.T, row.P, row.z, m_settings.maxPhases, 1e-13);
        ASSERT_EQ(st.phases.size(), 2u);
        ASSERT_NEAR(gibbsjudge::Judge::LightestFraction(st), row.beta, 1e-8);
        calvex::FlashSpec spec;
        (row.pv ? spec.P : spec.T) = row.fixed;
        spec.vapourFraction = row.beta;
        const calvex::FlashResult r = Ask(spec, row.z);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_DOUBLE_EQ(row.pv ? r.P : r.T, row.fixed);
        if (row.first) {
            EXPECT_NEAR(r.T, row.T, 1e-5);
            EXPECT_NEAR(r.P, row.P, 1e-5 * row.P);
        }
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_NEAR(a.VapourFraction(), row.beta, 1e-8);
        EXPECT_EQ(judge.Check(a, row.z, m_settings.maxPhases), "");
    }
}

// Where a third phase forms between a vapour and a liquid beside the end of
// a three-phase region (H2S/methanol/ethylbenzene/N2 at 18336.57 kPa: a
// liquid of 0.62 H2S, 487 kg/m3, 5.79e-6 below the plane of the split the
// PT flashes give at 408.5967 K, a state of three phases there), a request
// for vapour fraction 0.5 is not answered by that split: the judge's
// fraction of the lightest phase drops from 0.646 at 400 K to 0.006 at 401 K
// (where the third phase forms) and stays below 0.499 up to 418 K, so the
// answer is a sound state or none.
TEST_F(VapourFractionStates, NoSplitBesideAThirdPhaseForming) {
    const std::vector<long> ids{15, 29, 24, 13};
    const std::vector<double> z{0.4985784957369368, 0.2981618777289709, 0.11070759061626642, 0.092552035917825792};
    FluidPackage* fp = PengRobinsonPackage(ids);
    ASSERT_TRUE(fp && Engines(fp));
    gibbsjudge::Judge judge(*m_judgeThermo);
    // The judge's state at the split's T and P: three phases.
    const gibbsjudge::State st = judge.Stable(408.596661, 18336.56969, z, m_settings.maxPhases);
    ASSERT_EQ(st.phases.size(), 3u);
    calvex::FlashSpec spec;
    spec.P = 18336.56969;
    spec.vapourFraction = 0.5;
    const calvex::FlashResult r = Ask(spec, z);
    if (SUCCEEDED(r.hr)) {
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_NEAR(a.VapourFraction(), 0.5, 1e-8);
        EXPECT_EQ(judge.Check(a, z, m_settings.maxPhases), "");
    }
}
