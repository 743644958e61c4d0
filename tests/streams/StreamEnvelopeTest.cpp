// The stream's lazy P-T envelope on a real Peng-Robinson package: checked
// against the stream's own bubble-point flashes, its laziness, its erasure
// on every solve, its host series and the debug output of a monitored trace.
#include <cmath>

#include "StreamCase.h"
#include "bramcore/QnDebugOut.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/FlashControl.h"
#include "nexum/Plots.h"

namespace streamtest {
namespace {

class StreamEnvelopeTest : public StreamCase {
protected:
    std::unique_ptr<QuarnStream> Solved(FluidPackage* fp, const std::vector<double>& z) {
        auto s = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
        s->SetFluidPackage(fp, 1);
        for (size_t i = 0; i < z.size(); ++i) s->SetDisplayComposition(0, static_cast<int>(i), z[i]);
        EXPECT_TRUE(s->Message("AcceptComp"));
        s->Pressure(500.0);
        s->Temperature(300.0);
        EXPECT_EQ(s->StatusText(), "SolvedQuarnStream");
        return s;
    }
    static double Get(QuarnStream& s, const char* path) { return s.Value(VarDescription(Text(path))); }
};

TEST_F(StreamEnvelopeTest, PropaneButaneBubbleBranchAgreesWithTheStreamsBubbleFlash) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    ASSERT_TRUE(s->CalculateEnvelope());
    const EnvelopeInfo* env = s->GetEnvelopeInfo();
    ASSERT_NE(env, nullptr);
    // Laziness: a second call keeps the same result.
    EXPECT_TRUE(s->CalculateEnvelope());
    EXPECT_EQ(s->GetEnvelopeInfo(), env);

    // The series through the host: first branch, second branch, special points.
    DimInfo d0, d1, d2;
    s->Dimensions(VarDescription(Text(":Temperature.305.0.[]")), d0);
    s->Dimensions(VarDescription(Text(":Temperature.305.1.[]")), d1);
    s->Dimensions(VarDescription(Text(":Pressure.305.2.[]")), d2);
    ASSERT_GT(d0.Size(0), 5);
    ASSERT_GT(d1.Size(0), 5);
    ASSERT_GE(d2.Size(0), 1);
    const double* first = env->DataPoint(0);
    ASSERT_NE(first, nullptr);
    // A first branch of vapour points (type 0) is the dew line; the bubble
    // line is the other one.
    const int bubble = first[0] == 0.0 ? 1 : 0;
    const int nBubble = bubble == 0 ? d0.Size(0) : d1.Size(0);

    // The special points hold the critical point.
    bool critical = false;
    for (int r = 0; r < env->NumbPoint(); ++r) {
        const double* row = env->DataPoint(r);
        if (row && row[0] == 2.0) {
            critical = true;
            // Peng-Robinson critical point of propane/n-butane 0.4/0.6 lies
            // between the two pure critical temperatures (369.8 K, 425.1 K)
            // and above both critical pressures (4248 kPa, 3796 kPa).
            EXPECT_GT(row[1], 369.8);
            EXPECT_LT(row[1], 425.1);
            EXPECT_GT(row[2], 3796.0);
        }
    }
    EXPECT_TRUE(critical);
    const std::string crit = "Critical";
    EXPECT_EQ(QuarnStream::GetDataTypeStr(2).str(), crit);

    // Every bubble row below 350 K against the stream's own bubble-point
    // flash (vapour fraction 0 at that temperature), within 0.1 % in pressure.
    std::vector<std::pair<double, double>> rows;
    for (int j = 0; j < nBubble; ++j) {
        char tp[64], pp[64];
        std::snprintf(tp, sizeof tp, ":Temperature.305.%d.%d", bubble, j);
        std::snprintf(pp, sizeof pp, ":Pressure.305.%d.%d", bubble, j);
        const double T = Get(*s, tp), P = Get(*s, pp);
        if (T == kEmpty) continue;  // the separator that ends a branch
        if (T < 350.0) rows.emplace_back(T, P);
    }
    ASSERT_GE(rows.size(), 3u);
    auto check = Solved(fp, {0.4, 0.6});
    check->SetStreamFlashType(TVFlash, false);
    check->VapourFraction(0.0);
    for (const auto& r : rows) {
        check->Temperature(r.first);
        ASSERT_EQ(check->StatusText(), "SolvedQuarnStream") << r.first;
        EXPECT_NEAR(check->Pressure(), r.second, 1e-3 * r.second) << "T " << r.first;
    }

    // Any solve discards the envelope; the next request traces anew.
    s->Temperature(305.0);
    EXPECT_EQ(s->GetEnvelopeInfo(), nullptr);
    EXPECT_TRUE(s->IsEnvelopeOutOfDate());
    DimInfo again;
    s->Dimensions(VarDescription(Text(":Temperature.301.0.[]")), again);
    EXPECT_GT(again.Size(0), 10);
    EXPECT_NE(s->GetEnvelopeInfo(), nullptr);
    // A setting changed through the host removes it too.
    s->Specify(VarDescription(Text(":Flag.305")), 0.0);
    EXPECT_EQ(s->GetEnvelopeInfo(), nullptr);
}

TEST_F(StreamEnvelopeTest, MonitoredTraceWritesOneOutputAndOnePhaseAllowsNone) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    plat::ClearDebugOutputs();
    s->Specify(VarDescription(Text(":Flag.302")), 1.0);
    s->Temperature(300.0);
    ASSERT_TRUE(s->CalculateEnvelope());
    const std::string out = plat::DebugOutput("PTPlot").str();
    EXPECT_FALSE(out.empty());
    EXPECT_EQ(s->GetEnvelopeControl()->m_secondFlag, 1);

    // Default settings of a new stream.
    auto fresh = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    const EnvelopeControl* c = fresh->GetEnvelopeControl();
    EXPECT_EQ(c->m_initialStep, 250.0);
    EXPECT_EQ(c->m_maxStep, 0.5);
    EXPECT_EQ(c->m_residualTol, 1e-14);
    EXPECT_EQ(c->m_stepTol, 1e-14);
    EXPECT_EQ(c->m_targetIterations, 3);
    EXPECT_EQ(c->m_maxPoints, 60);
    EXPECT_EQ(c->m_compositionStep, 0.1);
    EXPECT_EQ(c->m_exclude19, 1);
    EXPECT_EQ(c->m_secondFlag, 0);
    EXPECT_EQ(c->m_startFromPhases, 0);
    // Without a package: no envelope.
    EXPECT_FALSE(fresh->CalculateEnvelope());
    EXPECT_EQ(fresh->GetEnvelopeInfo(), nullptr);
    EXPECT_EQ(QuarnStream::GetDataTypeStr(8).str(), "");
    EXPECT_EQ(QuarnStream::GetDataTypeStr(-32767).str(), " ");
}

TEST_F(StreamEnvelopeTest, PlotHasTwoBranchesAndTheSpecialPoints) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    MessageInfo info;
    info.kind = 6;
    info.text = "QnStreamPlot";
    ASSERT_TRUE(s->GenMessage(info));
    auto* plot = dynamic_cast<TwoDimPlot*>(info.object);
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->DataSetCount(), 3);
    EXPECT_EQ(plot->Title().str(), "P-T Diagram");
    EXPECT_EQ(plot->DataSet(1)->xPath.str(), ":Temperature.305.0.[]");
    EXPECT_EQ(plot->DataSet(2)->yPath.str(), ":Pressure.305.1.[]");
    EXPECT_EQ(plot->DataSet(3)->attrib.pointSymbol, 101);
    EXPECT_EQ(plot->DataSet(3)->Legend().str(), "");
    const double* first = s->GetEnvelopeInfo()->DataPoint(0);
    ASSERT_NE(first, nullptr);
    const bool dewFirst = first[0] == 0.0;
    EXPECT_EQ(plot->DataSet(1)->Legend().str(), dewFirst ? "Dew" : "Bubble");
    EXPECT_EQ(plot->DataSet(2)->Legend().str(), dewFirst ? "Bubble" : "Dew");
    // A second update keeps the data sets and rewrites the legends only.
    PlotDataSet* set1 = plot->DataSet(1);
    s->Temperature(301.0);
    ASSERT_TRUE(s->GenMessage(info));
    EXPECT_EQ(info.object, plot);
    EXPECT_EQ(plot->DataSet(1), set1);
    EXPECT_EQ(plot->DataSetCount(), 3);
    // Another plot name gives none.
    info.text = "Other";
    ASSERT_TRUE(s->GenMessage(info));
    EXPECT_EQ(info.object, nullptr);
}

}  // namespace
}  // namespace streamtest
