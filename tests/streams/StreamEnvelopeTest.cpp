// The stream's lazy P-T envelope on a real Peng-Robinson package: checked
// against the stream's own bubble-point flashes, its laziness, its erasure
// on every solve, its host series and the debug output of a monitored trace.
#include <cmath>
#include <functional>

#include "StreamCase.h"
#include "bramcore/NamedPlot.h"
#include "bramcore/QnDebugOut.h"
#include "calvex_api/FlashControl.h"
#include "flash/EnvelopeControl.h"
#include "flash/EnvelopeInfo.h"
#include "flash/FlashControl.h"
#include "fluidpackage/COMFPackSetup.h"
#include "nexum/Plots.h"
#include "streams/EnvelopeDrawing.h"
#include "support/FileBytes.h"
#include "support/HostVariables.h"
#include "support/PengRobinson.h"

namespace streamtest {
namespace {

using testsupport::Length;
using testsupport::Specify;
using testsupport::TextOf;
using testsupport::Value;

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
    const int n0 = Length(*s, ":Temperature.305.0.[]"), n1 = Length(*s, ":Temperature.305.1.[]");
    ASSERT_GT(n0, 5);
    ASSERT_GT(n1, 5);
    ASSERT_GE(Length(*s, ":Pressure.305.2.[]"), 1);
    const double* first = env->DataPoint(0);
    ASSERT_NE(first, nullptr);
    // A first branch of vapour points (type 0) is the dew line; the bubble
    // line is the other one.
    const int bubble = first[0] == 0.0 ? 1 : 0;
    const int nBubble = bubble == 0 ? n0 : n1;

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
        const double T = Value(*s, tp), P = Value(*s, pp);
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
    EXPECT_GT(Length(*s, ":Temperature.301.0.[]"), 10);
    EXPECT_NE(s->GetEnvelopeInfo(), nullptr);
    // A setting changed through the host removes it too.
    Specify(*s, ":Flag.305", 1.0);
    EXPECT_EQ(s->GetEnvelopeInfo(), nullptr);
}

TEST_F(StreamEnvelopeTest, MonitoredTraceWritesOneOutputAndOnePhaseAllowsNone) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    plat::ClearDebugOutputs();
    Specify(*s, ":Flag.302", 1.0);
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
    EXPECT_EQ(c->m_exclude19, 0);
    EXPECT_EQ(c->m_secondFlag, 0);
    EXPECT_EQ(c->m_startFromPhases, 0);
    // Without a package: no envelope.
    EXPECT_FALSE(fresh->CalculateEnvelope());
    EXPECT_EQ(fresh->GetEnvelopeInfo(), nullptr);
    EXPECT_EQ(QuarnStream::GetDataTypeStr(8).str(), "Second liquid");
    EXPECT_EQ(QuarnStream::GetDataTypeStr(10).str(), "");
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
    EXPECT_EQ(plot->Title().str().rfind("P-T envelope of ", 0), 0u) << plot->Title().str();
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

// The plot draws each branch as straight lines between its points. Read
// along them as a picture is read, the 10-component natural gas's dew and
// bubble lines give the stream's own dew and bubble flashes within 0.1 K at
// every pressure from 1 to 10 MPa and by the critical point (the flash
// values of stream_natural_gas_envelope.nxs, the stream's answers to 1e-9);
// the traced rows stay as they are, in order among the drawn points. At
// 10350 kPa the dew line crosses the pressure twice (between the critical
// point and the cricondenbar), and one crossing is the flash's.
TEST_F(StreamEnvelopeTest, DrawnBranchesReadTheFlashesWithinATenthOfAKelvin) {
    FluidPackage* fp = Package({13, 14, 1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012});
    Specify(*s, ":Index.304", 200);
    ASSERT_TRUE(s->CalculateEnvelope());
    const EnvelopeInfo* env = s->GetEnvelopeInfo();
    ASSERT_NE(env, nullptr);
    std::vector<std::vector<double>> traced;
    for (int r = 0; r < env->NumbPoint(); ++r) traced.emplace_back(env->DataPoint(r), env->DataPoint(r) + 3);

    struct Branch {
        std::string legend;
        std::vector<double> T, P;  // K, kPa
    };
    std::vector<Branch> branches;
    for (int b = 0; b < 2; ++b) {
        Branch branch{s->GetLegend(b).str(), {}, {}};
        const int n = Length(*s, b == 0 ? ":Temperature.305.0.[]" : ":Temperature.305.1.[]");
        for (int j = 0; j < n; ++j) {
            branch.T.push_back(Value(*s, Text::Format(":Temperature.305.%d.%d", b, j).c_str()));
            branch.P.push_back(Value(*s, Text::Format(":Pressure.305.%d.%d", b, j).c_str()));
        }
        branches.push_back(branch);
    }
    ASSERT_EQ(branches[0].legend, "Dew");
    ASSERT_EQ(branches[1].legend, "Bubble");

    // The trace's rows, unchanged by the drawing, each a drawn point in turn.
    ASSERT_EQ(env->NumbPoint(), static_cast<int>(traced.size()));
    size_t drawnTraced = 0, rows = 0;
    for (int r = 0; r < env->NumbPoint(); ++r) {
        EXPECT_EQ(std::vector<double>(env->DataPoint(r), env->DataPoint(r) + 3), traced[static_cast<size_t>(r)]);
        if (plat::IsEmptyValue(traced[static_cast<size_t>(r)][0])) continue;
        ++rows;
        bool found = false;
        for (const Branch& b : branches)
            for (size_t j = 0; j < b.T.size() && !found; ++j)
                found = b.T[j] == traced[static_cast<size_t>(r)][1] && b.P[j] == traced[static_cast<size_t>(r)][2];
        drawnTraced += found ? 1 : 0;
    }
    EXPECT_EQ(drawnTraced, rows);
    EXPECT_GT(branches[0].T.size() + branches[1].T.size(), traced.size());

    struct Reading {
        int branch;
        double PkPa, flashC;
    };
    const Reading readings[] = {
        {0, 1000, -2.797094651}, {0, 2000, 12.61308521},  {0, 3000, 21.42042542}, {0, 4000, 27.00023689},
        {0, 5000, 30.46289946},  {0, 6000, 32.262967},    {0, 7000, 32.5409281},  {0, 8000, 31.1725611},
        {0, 9000, 27.56315179},  {0, 10000, 18.98451634}, {0, 10350, 8.744706721},
        {1, 1000, -127.7006698}, {1, 2000, -106.4027663}, {1, 3000, -91.30370866}, {1, 4000, -78.84882022},
        {1, 5000, -67.74195416}, {1, 6000, -57.27815248}, {1, 7000, -46.93526236}, {1, 8000, -36.16906373},
        {1, 9000, -24.10076638}, {1, 10000, -7.801857845}, {1, 10300, 1.322066065},
    };
    for (const Reading& r : readings) {
        const Branch& b = branches[static_cast<size_t>(r.branch)];
        double nearest = 1e9;
        for (size_t j = 1; j < b.T.size(); ++j) {
            double T = 0.0;
            if (streams::drawing::ReadTemperatureAt(b.T[j - 1], b.P[j - 1], b.T[j], b.P[j], r.PkPa, T) &&
                std::fabs(T - 273.15 - r.flashC) < std::fabs(nearest - r.flashC))
                nearest = T - 273.15;
        }
        EXPECT_NEAR(nearest, r.flashC, 0.1) << b.legend << " at " << r.PkPa << " kPa";
    }
}

// The critical point of a binary on Peng-Robinson, found independently of
// the envelope tracer by the criticality conditions in temperature and
// volume (Heidemann and Khalil, AIChE J. 26 (1980) 769): the matrix
// Q_ij = d ln f_i / d n_j at constant T and V is singular, and the cubic
// form of the Helmholtz energy along its null vector vanishes. The spinodal
// temperature at each volume is found by bisection on det Q, the volume by
// bisection on the cubic form.
struct CriticalPoint {
    double T, P;
};

class BinaryPR {
public:
    BinaryPR(const std::vector<prcheck::Critical>& c, double kij, const std::vector<double>& z)
        : m_c(c), m_kij(kij), m_z(z) {}

    CriticalPoint Solve() const {
        double b = 0.0;
        for (size_t i = 0; i < 2; ++i) b += m_z[i] * Bi(i);
        // The critical volume of a cubic lies between 2.5 b and 6 b.
        double lo = 2.5 * b, hi = 6.0 * b;
        const double cLo = Cubic(lo);
        for (int k = 0; k < 100; ++k) {
            const double mid = 0.5 * (lo + hi);
            ((Cubic(mid) > 0.0) == (cLo > 0.0) ? lo : hi) = mid;
        }
        const double V = 0.5 * (lo + hi), T = Spinodal(V);
        return {T, Pressure(T, V / (m_z[0] + m_z[1]), MixAt(T, m_z.data()))};
    }

private:
    double Bi(size_t i) const { return prcheck::Bi(m_c[i]); }
    prcheck::Mix MixAt(double T, const double n[2]) const {
        const double N = n[0] + n[1];
        return prcheck::PRMix(m_c, m_kij, T, {n[0] / N, n[1] / N});
    }
    // The pressure at T and molar volume v of the mixture m.
    static double Pressure(double T, double v, const prcheck::Mix& m) {
        return prcheck::R * T / (v - m.b) - m.a / (v * v + 2.0 * m.b * v - m.b * m.b);
    }
    // ln f_i at T, total volume V and mole numbers n.
    void LnF(double T, double V, const double n[2], double out[2]) const {
        const double N = n[0] + n[1], v = V / N;
        const prcheck::Mix m = MixAt(T, n);
        const double P = Pressure(T, v, m);
        const std::vector<double> lnPhi = prcheck::PRLnPhiAtZ(m, T, P, P * v / (prcheck::R * T));
        for (size_t i = 0; i < 2; ++i) out[i] = std::log(n[i] / N * P) + lnPhi[i];
    }
    void Q(double T, double V, double q[2][2]) const {
        const double h = 1e-6;
        for (size_t j = 0; j < 2; ++j) {
            double up[2] = {m_z[0], m_z[1]}, down[2] = {m_z[0], m_z[1]}, fu[2], fd[2];
            up[j] += h;
            down[j] -= h;
            LnF(T, V, up, fu);
            LnF(T, V, down, fd);
            for (size_t i = 0; i < 2; ++i) q[i][j] = (fu[i] - fd[i]) / (2.0 * h);
        }
    }
    double Det(double T, double V) const {
        double q[2][2];
        Q(T, V, q);
        return q[0][0] * q[1][1] - q[0][1] * q[1][0];
    }
    // Inside the spinodal (det Q < 0) at 300 K, stable at 600 K.
    double Spinodal(double V) const {
        double lo = 300.0, hi = 600.0;
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            (Det(mid, V) > 0.0 ? hi : lo) = mid;
        }
        return 0.5 * (lo + hi);
    }
    double Cubic(double V) const {
        const double T = Spinodal(V);
        double q[2][2];
        Q(T, V, q);
        const double norm = std::hypot(q[0][1], q[0][0]), u[2] = {q[0][1] / norm, -q[0][0] / norm};
        auto g = [&](double s) {
            const double n[2] = {m_z[0] + s * u[0], m_z[1] + s * u[1]};
            double f[2];
            LnF(T, V, n, f);
            return u[0] * f[0] + u[1] * f[1];
        };
        const double h = 1e-3;
        return (g(h) - 2.0 * g(0.0) + g(-h)) / (h * h);
    }

    std::vector<prcheck::Critical> m_c;
    double m_kij;
    std::vector<double> m_z;
};

TEST_F(StreamEnvelopeTest, CriticalPointAgreesWithTheCriticalityConditions) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    ASSERT_TRUE(s->CalculateEnvelope());
    const EnvelopeInfo* env = s->GetEnvelopeInfo();
    ASSERT_NE(env, nullptr);

    // The same model, constants and k_ij 0.0033 (binary_pr_kij.csv) as the
    // package: Tc 406.52 K, Pc 4153.8 kPa. The tracer places its critical
    // point between continuation steps: within 0.1 K and 0.1 % in pressure.
    // (The cricondentherm, 406.61 K at 4145 kPa, lies outside that.)
    const CriticalPoint cp =
        BinaryPR({prcheck::Constants(fp, 0), prcheck::Constants(fp, 1)}, 0.0033, {0.4, 0.6}).Solve();
    EXPECT_NEAR(cp.T, 406.52, 0.01);
    EXPECT_NEAR(cp.P, 4153.8, 0.5);
    int critical = 0;
    for (int r = 0; r < env->NumbPoint(); ++r) {
        const double* row = env->DataPoint(r);
        if (!row || row[0] != 2.0) continue;
        ++critical;
        EXPECT_NEAR(row[1], cp.T, 0.1);
        EXPECT_NEAR(row[2], cp.P, 1e-3 * cp.P);
    }
    EXPECT_EQ(critical, 1);

    // The plot's third data set, read as the host reads it, holds that point.
    MessageInfo info;
    info.kind = 6;
    info.text = "QnStreamPlot";
    ASSERT_TRUE(s->GenMessage(info));
    const std::vector<plat::PlotSeries> series = plat::EvaluatePlot(info.object);
    ASSERT_EQ(series.size(), 3u);
    bool held = false;
    for (size_t k = 0; k < series[2].x.size(); ++k)
        held = held || (std::fabs(series[2].x[k] - cp.T) < 0.1 && std::fabs(series[2].y[k] - cp.P) < 1e-3 * cp.P);
    EXPECT_TRUE(held);
}

// The stream's flash settings are made to allow one phase through the
// package's framework flash control, which the stream's settings then read.
TEST_F(StreamEnvelopeTest, OnePhaseAllowedGivesNoEnvelope) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    ASSERT_TRUE(s->CalculateEnvelope());
    ASSERT_NE(s->GetEnvelopeInfo(), nullptr);
    IFlashControl* com = nullptr;
    ASSERT_TRUE(fp->GetCOMSetup()->GetFlashCtl(&com));
    s->GetFlashControl()->SetCOMFlashControl(com);
    com->Release();
    ASSERT_TRUE(fp->GetCOMSetup()->SetFlashCtlValue(COMFPackSetup::MaxEquilibriumPhases, 1));
    EXPECT_EQ(Value(*s, ":Flag.301"), 1.0);

    EXPECT_TRUE(s->Message("CalculateEnvelope"));
    EXPECT_FALSE(s->CalculateEnvelope());
    EXPECT_EQ(s->GetEnvelopeInfo(), nullptr);
    EXPECT_EQ(Length(*s, ":Temperature.301.0.[]"), 0);
    EXPECT_EQ(Value(*s, ":Pressure.305.0.0"), kEmpty);

    // Two phases again: the envelope is back.
    ASSERT_TRUE(fp->GetCOMSetup()->SetFlashCtlValue(COMFPackSetup::MaxEquilibriumPhases, 3));
    EXPECT_TRUE(s->CalculateEnvelope());
    EXPECT_NE(s->GetEnvelopeInfo(), nullptr);
}

// With the monitor flag set every trace writes one "PTPlot" output, so the
// outputs count the traces: none while the envelope is current, one after
// each solve or changed setting.
TEST_F(StreamEnvelopeTest, TracesOnlyWhenOutOfDateAndEverySolveOrSettingRemovesIt) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    Specify(*s, ":Flag.302", 1.0);
    auto traces = [] { return plat::HostLog().Count(plat::LogKind::Debug, "PTPlot"); };
    const int before = traces();
    ASSERT_TRUE(s->CalculateEnvelope());
    EXPECT_EQ(traces(), before + 1);
    EXPECT_TRUE(s->CalculateEnvelope());
    Value(*s, ":Temperature.301.0.3");
    EXPECT_EQ(traces(), before + 1) << "a current envelope is not traced again";

    struct Action {
        const char* what;
        std::function<void(QuarnStream&)> run;
    };
    const std::vector<Action> actions = {
        {"temperature", [](QuarnStream& q) { q.Temperature(302.0); }},
        {"pressure", [](QuarnStream& q) { Specify(q, ":Pressure.300.0", 520.0); }},
        {"Execute", [](QuarnStream& q) { q.Execute(DefaultFlash); }},
        {"AcceptComp", [](QuarnStream& q) { q.Message("AcceptComp"); }},
        {"first step", [](QuarnStream& q) { Specify(q, ":Pressure.303", 300.0); }},
        {"iterations", [](QuarnStream& q) { Specify(q, ":Number.303", 4.0); }},
        {"points", [](QuarnStream& q) { Specify(q, ":Number.304", 80.0); }},
        {"largest step", [](QuarnStream& q) { Specify(q, ":Number.305", 0.4); }},
        {"exclude water", [](QuarnStream& q) { Specify(q, ":Flag.305", 1.0); }},
        {"ResetEnvelopeControl", [](QuarnStream& q) { q.Message("ResetEnvelopeControl"); }},
    };
    int expected = before + 1;
    for (const Action& a : actions) {
        SCOPED_TRACE(a.what);
        a.run(*s);
        EXPECT_EQ(s->GetEnvelopeInfo(), nullptr);
        // The next request traces anew, once.
        EXPECT_TRUE(s->CalculateEnvelope());
        EXPECT_NE(s->GetEnvelopeInfo(), nullptr);
        EXPECT_TRUE(s->CalculateEnvelope());
        EXPECT_EQ(traces(), ++expected);
    }
}

TEST_F(StreamEnvelopeTest, EnvelopeSettingsThroughTheHost) {
    auto s = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    // Variable, value written, value read back; the empty value gives the default.
    struct Setting {
        const char* path;
        double value, read, empty;
    } settings[] = {
        {":Pressure.303", 300.0, 300.0, 250.0},
        {":Number.303", 5.0, 5.0, 3.0},
        {":Number.304", 90.0, 90.0, 60.0},
        {":Number.305", 0.25, 0.25, 0.5},
        {":Flag.305", 1.0, 1.0, 0.0},
        {":Flag.306", 1.0, 1.0, 0.0},
    };
    for (const Setting& k : settings) {
        SCOPED_TRACE(k.path);
        Specify(*s, k.path, k.value);
        EXPECT_EQ(Value(*s, k.path), k.read);
    }
    EXPECT_EQ(s->GetEnvelopeControl()->m_initialStep, 300.0);
    EXPECT_EQ(s->GetEnvelopeControl()->m_targetIterations, 5);
    EXPECT_EQ(s->GetEnvelopeControl()->m_maxPoints, 90);
    EXPECT_EQ(s->GetEnvelopeControl()->m_maxStep, 0.25);
    // "ResetEnvelopeControl" puts the defaults back but keeps the third flag.
    ASSERT_TRUE(s->Message("ResetEnvelopeControl"));
    for (const Setting& k : settings) {
        SCOPED_TRACE(k.path);
        EXPECT_EQ(Value(*s, k.path), std::string(k.path) == ":Flag.306" ? 1.0 : k.empty);
    }
    for (const Setting& k : settings) {
        if (std::string(k.path).rfind(":Flag", 0) == 0) continue;
        Specify(*s, k.path, k.value);
        Specify(*s, k.path, kEmpty);
        EXPECT_EQ(Value(*s, k.path), k.empty) << k.path;
    }
}

TEST_F(StreamEnvelopeTest, PlotLegendsFollowTheFirstBranch) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = Solved(fp, {0.4, 0.6});
    MessageInfo info;
    info.kind = 6;
    info.text = "QnStreamPlot";
    // A trace from the default start begins on the dew line (vapour points,
    // type 0); one started from the stream's own two phases at a vapour
    // fraction of 0.19 begins on the bubble line (liquid points, type 1).
    struct Start {
        double fromPhases;
        double firstType;
        const char* first;
        const char* second;
    } starts[] = {{0.0, 0.0, "Dew", "Bubble"}, {1.0, 1.0, "Bubble", "Dew"}, {0.0, 0.0, "Dew", "Bubble"}};
    TwoDimPlot* plot = nullptr;
    std::vector<PlotDataSet*> sets;
    for (const Start& k : starts) {
        SCOPED_TRACE(k.fromPhases);
        Specify(*s, ":Flag.306", k.fromPhases);
        ASSERT_TRUE(s->GenMessage(info));
        auto* p = dynamic_cast<TwoDimPlot*>(info.object);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(s->GetEnvelopeInfo(), nullptr);
        EXPECT_EQ(s->GetEnvelopeInfo()->DataPoint(0)[0], k.firstType);
        EXPECT_EQ(TextOf(*s, "DataType.306.0").str(), k.firstType == 0.0 ? "Vapour" : "Liquid");
        ASSERT_EQ(p->DataSetCount(), 3);
        EXPECT_EQ(p->DataSet(1)->Legend().str(), k.first);
        EXPECT_EQ(p->DataSet(2)->Legend().str(), k.second);
        EXPECT_EQ(p->DataSet(3)->Legend().str(), "");
        if (!plot) {
            plot = p;
            sets = p->DataSets();
        }
        // Later updates keep the plot and its data sets.
        EXPECT_EQ(p, plot);
        EXPECT_EQ(p->DataSets(), sets);
    }
    // Built once: symbols, lines and the layout of the plot.
    EXPECT_EQ(plot->DataSet(1)->attrib.pointSymbol, 1);
    EXPECT_EQ(plot->DataSet(2)->attrib.pointSymbol, 1);
    EXPECT_EQ(plot->DataSet(3)->attrib.pointSymbol, 101);
    EXPECT_EQ(plot->DataSet(3)->xPath.str(), ":Temperature.305.2.[]");
    EXPECT_EQ(plot->DataSet(3)->yPath.str(), ":Pressure.305.2.[]");
    EXPECT_EQ(plot->DataSet(1)->attrib.colour, GetColourID(0));
    EXPECT_EQ(plot->DataSet(3)->attrib.colour, GetColourID(2));
    EXPECT_EQ(plot->XAxis().DisplayLabel().str(), "Temperature");
    EXPECT_EQ(plot->YAxis().DisplayLabel().str(), "Pressure");
    EXPECT_EQ(plot->XAxis().Format().str(), "%.0f");
    EXPECT_TRUE(plot->YAxis().UnitsShown());
    EXPECT_EQ(plot->Legend().Layout("X"), 530.0);
    EXPECT_EQ(plot->Legend().Layout("Y"), 100.0);
    EXPECT_EQ(plot->XAxis().Layout("Position"), 450.0);
    EXPECT_EQ(plot->YAxis().Layout("Position"), 360.0);
}

TEST_F(StreamEnvelopeTest, WithoutAnEnvelopeThePlotMessageBuildsNothing) {
    auto s = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    MessageInfo info;
    info.kind = 6;
    info.text = "QnStreamPlot";
    ASSERT_TRUE(s->GenMessage(info));
    EXPECT_EQ(info.object, nullptr);
    EXPECT_EQ(s->GetPlot(), nullptr);
    int firstBreak = -1, special = -1;
    EXPECT_EQ(s->GetNumberOfPlots(firstBreak, special), 0);
    EXPECT_EQ(firstBreak, 0);
    EXPECT_EQ(special, 0);
}

// The plot as a user sees it: written as SVG by the host, with the two
// branches under their legends and the special points.
TEST_F(StreamEnvelopeTest, PlotWrittenAsSvgShowsBothBranchesAndTheSpecialPoints) {
    ASSERT_TRUE(Run(R"(
build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.202
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
send fp "AddId 3"
send fp "AddId 5"
build StreamManager sm
attachnew sm QuarnStream.200 "Feed" s
set s :ExtraData.301.0 0.4
set s :ExtraData.301.1 0.6
send s "AcceptComp"
set s :Pressure.300.0 500
set s :Temperature.300.0 26.85
svg s 6 QnStreamPlot "pt.svg"
)")) << host.Output();
    const std::string svg = testsupport::ReadBytes(host.WorkDir() + "pt.svg");
    ASSERT_FALSE(svg.empty());
    EXPECT_NE(svg.find(">P-T envelope of "), std::string::npos);
    const size_t dew = svg.find("data-legend=\"Dew\""), bubble = svg.find("data-legend=\"Bubble\"");
    ASSERT_NE(dew, std::string::npos);
    ASSERT_NE(bubble, std::string::npos);
    // The special points are the third series, after both branches, drawn
    // as marks.
    const size_t third = svg.find("<g class=\"series\"", std::max(dew, bubble) + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_NE(svg.find("<circle", third), std::string::npos);
    EXPECT_EQ(svg.find("<g class=\"series\"", third + 1), std::string::npos);
}

}  // namespace
}  // namespace streamtest
