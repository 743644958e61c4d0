// Answers said solved are the stable state, on packages users build:
// components given only by Tc, Pc and omega (their critical volumes cleared),
// judged by an independent minimisation of the Gibbs energy with the
// package's ln phi (support/GibbsJudge.h).
//  - TH: at fixed T the enthalpy of a split need not be monotonic in P, and
//    under a limit of two phases the stable split changes at once where a
//    third phase would appear. The walk along P followed a vapour-liquid
//    split past that pressure and took its root, which the certificate then
//    refused: the flash failed though the stable state with that enthalpy
//    lies further on.
//  - Homotopy value 1 (flash type 15): the K values are the model's own, and
//    the answer is the model's bubble point at P, found and certified as
//    every other. It was the bubble point of the feed as one liquid, said
//    solved where the feed splits.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "support/GibbsJudge.h"
#include "support/HostVariables.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

class FlashStableRoot : public EngineSweepCase {
protected:
    // A package of databank components given by Tc, Pc and omega only.
    FluidPackage* NoVolumePackage(const std::vector<long>& ids, const char* model) {
        FluidPackage* fp = Package(ids);
        if (!fp) return nullptr;
        for (size_t i = 0; i < ids.size(); ++i)
            (*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicPut(
                FenwixEnums::CriticalVolume, kEmpty, static_cast<FenwixEnums::PropertyStatus>(0));
        return SetModels(fp, model, model) ? fp : nullptr;
    }
};

// Kabadi-Danner, methane 0.81 with C3, C9, C11, C14, C18, limit 2. At
// 115.704123 K the judge's stable state at 1875.395299 kPa is two liquids
// (fractions 0.0762192 and 0.923781, methane 0.843383 and 0.810179). Its
// enthalpy is met also at 131.873 kPa by a vapour-liquid split, which a
// liquid-liquid split undercuts there (the stable state's enthalpy jumps
// across that pressure).
TEST_F(FlashStableRoot, THWalksPastARootOfAnUnstableSplit) {
    FluidPackage* fp = NoVolumePackage({1, 31, 11, 34, 38, 3}, "KD");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(Engines(fp));
    const std::vector<double> z{0.81270979281850808,  0.01772285943523471,  0.10421405175244909,
                                0.047256669999038076, 0.0060030683847477808, 0.012093557610022209};
    calvex::EngineSettings s;
    s.maxPhases = 2;
    gibbsjudge::Judge judge(*m_judgeThermo);
    const calvex::PhaseModel model =
        m_judgeThermo->SameFormulation() ? calvex::PhaseModel::Stable : calvex::PhaseModel::Liquid;
    // The stream under the same limit: with three phases allowed the
    // enthalpy is met at 131.836 kPa as well, by a vapour and two liquids
    // that are the stable state there.
    testsupport::Specify(*fp, ":Index.301", 2);
    auto stream = FeedStream(fp, z);
    ASSERT_NE(stream, nullptr);
    struct Case {
        double T, P, beta, x0;
    };
    for (const Case& c : {Case{115.704123, 1875.395299, 0.0762192, 0.843383},
                          Case{115.678934, 1929.094796, 0.0768898, 0.843260}}) {
        SCOPED_TRACE(c.T);
        const gibbsjudge::State st = judge.Stable(c.T, c.P, z, 2);
        ASSERT_EQ(st.phases.size(), 2u);
        double H = 0.0;
        for (const gibbsjudge::Phase& p : st.phases) {
            double h = 0.0;
            ASSERT_TRUE(m_judgeThermo->Enthalpy(model, c.T, c.P, p.x.data(), h));
            H += p.beta * h;
        }
        calvex::FlashSpec f;
        f.T = c.T;
        f.H = H;
        const calvex::FlashResult r = m_engine->Flash(f, z, s);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.P, c.P, 1e-3);
        ASSERT_EQ(r.phases.size(), 2u);
        const calvex::FlashPhase& minor = r.phases[0].fraction < r.phases[1].fraction ? r.phases[0] : r.phases[1];
        EXPECT_NEAR(minor.fraction, c.beta, 1e-6);
        EXPECT_NEAR(minor.x[0], c.x0, 1e-6);
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 2), "");

        // The stream (the first state only: its flashes are slow): its own
        // enthalpy of the PT state, then TH.
        if (c.T != 115.704123) continue;
        stream->SetStreamFlashType(PTFlash, false);
        stream->Temperature(c.T);
        stream->Pressure(c.P);
        ASSERT_EQ(stream->StatusText(), "SolvedQuarnStream");
        const double Hs = stream->PhaseMoleEnthalpy(0);
        stream->SetStreamFlashType(THFlash, false);
        stream->Temperature(c.T);
        stream->FeedEnthalpy(Hs);
        ASSERT_EQ(stream->StatusText(), "SolvedQuarnStream");
        EXPECT_NEAR(stream->GetFlashInfo()->GetPhase(0)->GetPressure(), c.P, 1e-3);
    }
}

// PRSV, methane 0.38, toluene 0.31, propane 0.13, n-octadecane 0.11,
// n-decane 0.06, ethane 0.005. At 119.885413 kPa the feed as one liquid has
// its bubble point at 116.597707 K, but there it splits into two liquids
// (the judge: 0.096 lower in G/RT). With three phases allowed the bubble
// point is where the vapour joins the two liquids, 118.190591 K; homotopy
// value 1 gives that point, as the bubble point at P does, under either
// limit.
TEST_F(FlashStableRoot, HomotopyValueOneIsTheStableBubblePoint) {
    FluidPackage* fp = NoVolumePackage({2, 38, 16, 3, 1, 12}, "PRSV");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(Engines(fp));
    const std::vector<double> z{0.0049649761199087516, 0.10964039297937306, 0.31419765186925563,
                                0.12760526567545438,   0.38348951236379003, 0.060102200992218156};
    gibbsjudge::Judge judge(*m_judgeThermo);
    calvex::FlashSpec h;
    h.P = 119.885413;
    h.vapourFraction = 0.0;
    h.homotopy = 1.0;
    h.T = 250.0;  // the start
    calvex::FlashSpec pv = h;
    pv.homotopy = kEmpty;
    pv.T = kEmpty;
    for (int limit : {3, 2}) {
        SCOPED_TRACE(limit);
        calvex::EngineSettings s;
        s.maxPhases = limit;
        const calvex::FlashResult r = m_engine->Flash(h, z, s);
        const calvex::FlashResult b = m_engine->Flash(pv, z, s);
        EXPECT_EQ(r.hr, b.hr);
        if (FAILED(r.hr) || FAILED(b.hr)) continue;
        EXPECT_NEAR(r.T, b.T, 1e-7);
        EXPECT_EQ(r.phases.size(), b.phases.size());
        if (limit == 3) {
            EXPECT_NEAR(r.T, 118.190591, 1e-5);
            EXPECT_EQ(r.phases.size(), 3u);
            EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
        }
    }
}

}  // namespace
