// The host face of the fluid-phase experiment: choosing the parameter set,
// the status codes of its pairs, the minimiser's step, the commands, the
// data-set names, the error plot and its plots, and a regression driven only
// through the host's variables and commands.
#include <cmath>

#include "FluidPhaseExperimentTestCase.h"
#include "databases/IPLists.h"
#include "diagrams/FFPropView.h"
#include "nexum/Plots.h"
#include "nexum/Variables.h"
#include "regression/FluidPhaseExperimentPlots.h"
#include "support/HostVariables.h"

using namespace fpx;
using namespace testsupport;
using F = FluidPhaseDataSet;

namespace {

class FPHost : public FPExperimentCase {
protected:
    // The size of the first dimension, -1 for none.
    static int Dim(Viewable& v, const char* path) {
        const std::vector<int> d = Dims(v, path);
        return d.empty() ? -1 : d[0];
    }
    // The 1-based position of the named parameter set.
    static int Position(FluidPhaseExperiment& e, const char* name) {
        for (int i = 0; i < e.GetNumberOfIPSets(); ++i)
            if (e.GetIPSet(i)->Name() == Text(name)) return i + 1;
        return -1;
    }
    // The published set typed through the data set's point table, as the
    // host does (temperatures in kelvin here: the host's conversion is its own).
    static void TypePoints(F& set) {
        int r = 0;
        for (const Point& p : MekTolueneInnerPoints()) {
            set.Specify(VarDescription(Text::Format(":ExtraData.301.2.%d", r)), p.P);
            set.Specify(VarDescription(Text::Format(":ExtraData.301.3.%d", r)), 323.15);
            set.Specify(VarDescription(Text::Format(":ExtraData.301.4.%d", r)), p.x1);
            set.Specify(VarDescription(Text::Format(":ExtraData.301.6.%d", r)), p.y1);
            ++r;
        }
    }
};

}  // namespace

TEST_F(FPHost, ParameterSetChoiceStatusCodesAndStep) {
    FluidPhaseExperiment& e = NewExperiment(Package({kMEK, kToluene}, "Ideal Gas", "Wilson"));
    const int wl = Position(e, "wl");
    ASSERT_GT(wl, 0);
    // Only the empty value clears the choice: no parameter to read.
    Specify(e, ":Enum.500", wl);
    ASSERT_NE(Value(e, ":Number.500.0.1"), kEmpty);
    Specify(e, ":Enum.500", kEmpty);
    EXPECT_EQ(e.CurrentIPSet(), nullptr);
    EXPECT_EQ(Value(e, ":Enum.500"), kEmpty);
    EXPECT_EQ(Value(e, ":Number.500.0.1"), kEmpty);
    EXPECT_EQ(Value(e, ":Number.501.0.1"), 0.0);

    Specify(e, ":Enum.500", wl);
    Specify(e, ":Enum.501", 0);
    EXPECT_EQ(Value(e, ":Number.501.1.1"), kEmpty);
    // Code 1 ties the pair; changing a tied entry moves both back.
    Specify(e, ":Number.501.0.1", 1);
    EXPECT_EQ(Value(e, ":Number.501.0.1"), 1.0);
    EXPECT_EQ(Value(e, ":Number.501.1.0"), 1.0);
    Specify(e, ":Number.501.0.1", 2);
    EXPECT_EQ(Value(e, ":Number.501.0.1"), 2.0);
    EXPECT_EQ(Value(e, ":Number.501.1.0"), 2.0);
    // Code 3 on an untied entry changes that entry only.
    Specify(e, ":Number.501.1.0", 3);
    EXPECT_EQ(Value(e, ":Number.501.1.0"), 3.0);
    EXPECT_EQ(Value(e, ":Number.501.0.1"), 2.0);
    EXPECT_EQ(e.CurrentStatus(), Experiment::NotOptimized);

    Specify(e, ":Number.502", 0.05);
    EXPECT_EQ(Value(e, ":Number.502"), 0.05);
}

// A value a variable cannot take is refused with SpecRange naming the
// variable, the value and the range, and the variable keeps what it held.
TEST_F(FPHost, RefusedValuesKeepTheEarlierOnes) {
    FluidPhaseExperiment& e = NewExperiment(Package({kMEK, kToluene}, "Ideal Gas", "Wilson"));
    const int wl = Position(e, "wl");
    ASSERT_GT(wl, 0);
    Specify(e, ":Enum.500", wl);
    Specify(e, ":Enum.501", 0);
    const double nan = std::nan(""), inf = HUGE_VAL;
    const double sets = e.GetNumberOfIPSets(), panes = e.CurrentIPSet()->Panes();
    struct Case {
        const char* path;
        double value;
    };
    const Case cases[] = {{":Enum.500", 0.0},          {":Enum.500", sets + 1.0},   {":Enum.500", 99.0},
                          {":Enum.500", 1.5},          {":Enum.500", nan},          {":Enum.501", panes},
                          {":Enum.501", -1.0},         {":Number.500.0.1", nan},    {":Number.500.0.1", inf},
                          {":Number.500.0.1", 1e300},  {":Number.501.0.1", 4.0},    {":Number.501.0.1", -1.0},
                          {":Number.501.0.1", 1.5},    {":Number.501.0.1", nan},    {":Number.502", 0.0},
                          {":Number.502", -1.0},       {":Number.502", inf},        {":Number.502", kEmpty},
                          {"Tolerance.500", 0.0},      {"Tolerance.500", 1.0},      {"Tolerance.500", nan},
                          {"NumIteration.500", 0.0},   {"NumIteration.500", 1e300}, {":Enum.502", 14.0},
                          {":Enum.504", 6.0},          {":Enum.506", 4.0},          {":Enum.507", 3.0},
                          {":Enum.509", 2.0},          {":Option.500", nan},        {"IPDisplay.500", -1.0}};
    for (const Case& c : cases) {
        const double before = Value(e, c.path);
        const IPOptimizationInfo* set = e.CurrentIPSet();
        plat::HostLog().Clear();
        Specify(e, c.path, c.value);
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "SpecRange"), 1) << c.path << " " << c.value;
        const auto& entries = plat::HostLog().Entries();
        if (!entries.empty() && !entries.back().args.empty()) {
            EXPECT_EQ(std::get<std::string>(entries.back().args[0]), std::string(c.path)) << c.path;
        }
        EXPECT_EQ(e.CurrentIPSet(), set) << c.path << " " << c.value;
        const double after = Value(e, c.path);
        EXPECT_TRUE(after == before || (std::isnan(after) && std::isnan(before))) << c.path << " " << c.value;
    }
}

TEST_F(FPHost, RunWithoutActiveSetAndDataSetNames) {
    FluidPhaseExperiment& e = NewExperiment(Package({kMEK, kToluene}, "Ideal Gas", "Wilson"));
    plat::HostLog().Clear();
    EXPECT_TRUE(e.Message(Text("Run")));
    EXPECT_TRUE(Traced("NoActiveDataSets"));
    EXPECT_EQ(e.CurrentStatus(), Experiment::NotOptimized);

    EXPECT_EQ(Value(e, ":Flag.500"), 0.0);
    ASSERT_TRUE(e.Message(Text("AddDS")));
    ASSERT_TRUE(e.Message(Text("AddDS")));
    EXPECT_EQ(Value(e, ":Flag.500"), 1.0);
    EXPECT_EQ(TextOf(e, "Name.503.0"), Text("DataSet1"));
    EXPECT_EQ(TextOf(e, "Name.503.1"), Text("DataSet2"));
    EXPECT_EQ(TextOf(e, "Name.503.2"), Text());
    EXPECT_EQ(e.AttachedName(e.GetDataSet(0)), Text("FluidPhaseDataSet.500.0(DataSet1)"));
    EXPECT_EQ(e.AttachedName(e.GetDataSet(1)), Text("FluidPhaseDataSet.501(DataSet2)"));
    e.DeleteDataSet(e.GetDataSet(0));
    plat::DeleteMarkedObjects();
    ASSERT_TRUE(e.Message(Text("AddDS")));
    EXPECT_EQ(TextOf(e, "Name.503.1"), Text("DataSet1"));
    EXPECT_EQ(Dim(e, "FluidPhaseDataSet.500"), 2);
    EXPECT_EQ(e.AttachedObject(VarDescription(Text("FluidPhaseDataSet.500.1"))), e.GetDataSet(1));
}

TEST_F(FPHost, PanesOfAChienNullSetCountThree) {
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson");
    FluidPhaseExperiment& e = NewExperiment(fp);
    ASSERT_GE(e.GetNumberOfIPSets(), 1);
    IPInfoList* list = fp->GetComponentManager()->GetIPInfoList();
    auto* cn = new IPInfo(fp->GetComponentManager());
    cn->Setup(Text(), Text(), Text("CN"), Text());
    list->Insert(cn, 0);
    EXPECT_EQ(Value(e, ":Number.551.0"), 3.0);
    EXPECT_EQ(TextOf(e, "Name.506.0"), Text("CN"));
    EXPECT_EQ(Value(e, ":Number.551.-1"), kEmpty);
    EXPECT_EQ(Value(e, Text::Format(":Number.551.%d", e.GetNumberOfIPSets()).c_str()), kEmpty);
    list->Remove(0);
    delete cn;
}

TEST_F(FPHost, ErrorPlotValuesKindsAndTitles) {
    // Percent deviation: empty for an experimental 0, 0 when both vanish.
    EXPECT_EQ(FluidPhaseExperiment::ErrorPlotYValue(2, 5.0, 0.0), kEmpty);
    EXPECT_EQ(FluidPhaseExperiment::ErrorPlotYValue(2, 0.0, 1e-15), 0.0);
    EXPECT_DOUBLE_EQ(FluidPhaseExperiment::ErrorPlotYValue(2, 110.0, 100.0), 10.0);
    EXPECT_EQ(FluidPhaseExperiment::ErrorPlotYValue(1, 5.0, kEmpty), kEmpty);
    // y quantity, x quantity, y mode -> kind.
    const int kinds[][4] = {{0, 0, 1, 9}, {0, 1, 1, 10}, {0, 2, 1, 11}, {0, 0, 0, 0},  {1, 3, 0, 6},
                            {3, 1, 0, 5}, {0, 0, 2, 4},  {1, 1, 2, 5},  {1, 2, 2, 8}, {7, 0, 0, 8}};
    for (const auto& k : kinds)
        EXPECT_EQ(FluidPhaseExperiment::ErrorPlotKind(k[0], k[1], k[2]), k[3]) << k[0] << k[1] << k[2];

    FluidPhaseExperiment& e = NewExperiment(Package({kMEK, kToluene}, "Ideal Gas", "Wilson"));
    EXPECT_EQ(Value(e, ":Option.502"), 9.0);  // the defaults: T against T, deviation
    e.Message(Text("AddDS"));
    F* set = e.CurrentDataSet();
    set->SetDataSetType(F::PXYConstantT, false);
    TypePoints(*set);
    EXPECT_EQ(Dim(e, ":Flag.501"), 0);  // the plot shows type 6 sets
    // Type 5 allows neither T quantity: both become pressure.
    Specify(e, ":Enum.502", 5);
    EXPECT_EQ(Value(e, ":Enum.504"), 1.0);
    EXPECT_EQ(Value(e, ":Enum.506"), 1.0);
    ASSERT_EQ(Dim(e, ":Flag.501"), 1);
    EXPECT_EQ(Dim(e, ":Number.510"), 9);
    // Not calculated yet: the deviations are empty; x is the pressure.
    EXPECT_EQ(Value(e, ":Pressure.500.0"), 15.51);
    EXPECT_EQ(Value(e, ":Number.510.0"), kEmpty);
    EXPECT_EQ(Dim(e, ":Number.530"), 2);
    // The zero line of the deviations lies at 0, not next to it.
    EXPECT_EQ(Value(e, ":Number.531.0"), 0.0);
    EXPECT_EQ(Value(e, ":Number.531.1"), 0.0);
    EXPECT_EQ(Value(e, ":DeltaTemp.531.1"), 0.0);
    // Vapour composition: one entry per component, legends with its name.
    Specify(e, ":Enum.504", 2);
    ASSERT_EQ(Dim(e, ":Flag.501"), 2);
    EXPECT_EQ(TextOf(e, "LegendItem.501"), TextOf(e, "Name.503.0") + Text("-") + TextOf(e, "Selected.200.1"));
    EXPECT_EQ(TextOf(e, "ytitle.500"),
              FindString(Text("Deviation")) + Text(" ") + FindString(Text("YLable0")));
    // A calculated value against its own quantity has the diagonal, another none.
    Specify(e, ":Enum.507", 0);
    EXPECT_EQ(Dim(e, ":Number.531"), 0);
    Specify(e, ":Enum.504", 1);
    EXPECT_EQ(Dim(e, ":Number.531"), 2);
    // A set of another type loses its entries.
    set->SetDataSetType(F::TXYConstantP, true);
    e.DataSetTypeChanged(set);
    EXPECT_EQ(Dim(e, ":Flag.501"), 0);
}

// Each curve reads its points through the experiment's columns: an axis with
// a unit reads x at 500 + e, a unit-less one at 520 + e; y is 510 + e, and the
// reference line reads 530 and 531. The axes' types are those of the
// quantities the settings plot, whatever plot name was asked for (a P-x-y
// deviation plot asked for as "TempPress" still reads compositions without a
// unit and pressure deviations in kPa). Calculated values (y mode 0) read y in
// the unit of its quantity; deviations (y mode 1) read a temperature as a
// temperature difference and percentages (y mode 2) as plain numbers, so that
// a negative deviation is neither dropped nor offset.
TEST_F(FPHost, CurvesReadTheColumnsOfTheirAxes) {
    FluidPhaseExperiment& e = NewExperiment(Package({kMEK, kToluene}, "Ideal Gas", "Wilson"));
    struct Case {
        int xQuantity, yQuantity, yMode;
        const char *xBase, *yBase;
        int xFirst;
    };
    const Case cases[] = {{0, 0, 0, ":Temperature", ":Temperature", 500}, {1, 0, 0, ":Pressure", ":Temperature", 500},
                          {1, 1, 0, ":Pressure", ":Pressure", 500},       {0, 2, 0, ":Temperature", ":Index", 500},
                          {2, 1, 0, ":Index", ":Pressure", 520},          {3, 0, 0, ":Index", ":Temperature", 520},
                          {2, 4, 0, ":Index", ":Index", 520},             {0, 0, 1, ":Temperature", ":DeltaTemp", 500},
                          {2, 0, 1, ":Index", ":DeltaTemp", 520},         {2, 1, 1, ":Index", ":Pressure", 520},
                          {2, 3, 1, ":Index", ":Index", 520},             {0, 0, 2, ":Temperature", ":Index", 500},
                          {2, 1, 2, ":Index", ":Index", 520}};
    const auto moniker = [](const char* base, int number) {
        return FFPropView::CreateMoniker(Text(base), number, -32767, true);
    };
    for (const Case& c : cases) {
        e.SetErrorPlotYQuantity(c.yQuantity);
        e.SetErrorPlotXQuantity(c.xQuantity);
        e.SetErrorPlotYMode(c.yMode);
        for (int type : {1, 4, 7, 12}) {
            EXPECT_EQ(e.GetXMoniker(type, 3), moniker(c.xBase, c.xFirst + 3)) << c.xQuantity << " " << type;
            EXPECT_EQ(e.GetYMoniker(type, 3), moniker(c.yBase, 513)) << c.yQuantity << " " << c.yMode;
            EXPECT_EQ(e.GetXMoniker(type, 10), moniker(c.xBase, 530)) << c.xQuantity;
            EXPECT_EQ(e.GetYMoniker(type, 10), moniker(c.yBase, 531)) << c.yQuantity << " " << c.yMode;
        }
    }
    // The objective over the iterations.
    EXPECT_EQ(e.GetXMoniker(0, 0), moniker(":Index", 504));
    EXPECT_EQ(e.GetYMoniker(0, 0), moniker(":Index", 503));
}

TEST_F(FPHost, OptimizerPlotBeforeAnyRunAndUnknownNames) {
    FluidPhaseExperiment& e = NewExperiment(Package({kMEK, kToluene}, "Ideal Gas", "Wilson"));
    MessageInfo info;
    info.kind = 6;
    info.text = Text("Optimizer");
    ASSERT_TRUE(e.GenMessage(info));
    auto* plot = dynamic_cast<TwoDimPlot*>(info.object);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->XAxis().DisplayLabel(), Text("Iteration"));
    EXPECT_EQ(plot->YAxis().DisplayLabel(), Text("Objective Function Level"));
    ASSERT_EQ(plot->DataSetCount(), 1);
    // A curve has its legend before any run.
    EXPECT_EQ(plot->DataSet(1)->Legend(), Text("Obj Func"));
    EXPECT_EQ(Dim(e, ":Number.503"), 0);

    EXPECT_EQ(AskPlot(e, "NoSuchPlot"), nullptr);
    EXPECT_EQ(e.CurrentPlotType(), -1);
}

// The regression driven through the host reaches the engine's own fit, and
// leaves the set's statistics, the progression and the error plot filled.
TEST_F(FPHost, RegressionThroughTheHostMatchesTheEngine) {
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
    FluidPhaseExperiment& engine = NewExperiment(fp);
    OnlyRegress("wl");
    MekTolueneSet(F::BubblePres);
    ASSERT_TRUE(engine.Execute());
    IPInfo* ip = CaseSet(fp, "wl");
    const double a12 = ip->GetKij(0, 1, 0), a21 = ip->GetKij(1, 0, 0);
    RecordProperty("a12", std::to_string(a12));
    RecordProperty("a21", std::to_string(a21));
    experiment.reset();
    plat::DeleteMarkedObjects();

    FluidPackage* fp2 = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
    FluidPhaseExperiment& e = NewExperiment(fp2);
    // Every set but Wilson's fixed, through the status codes.
    for (int s = 1; s <= e.GetNumberOfIPSets(); ++s) {
        if (s == Position(e, "wl")) continue;
        Specify(e, ":Enum.500", s);
        for (int k = 0; k < e.CurrentIPSet()->Panes(); ++k) {
            Specify(e, ":Enum.501", k);
            Specify(e, ":Number.501.0.1", 0);
            Specify(e, ":Number.501.1.0", 0);
        }
    }
    Specify(e, ":Enum.500", Position(e, "wl"));
    Specify(e, ":Enum.501", 0);
    ASSERT_TRUE(e.Message(Text("AddDS")));
    F* set = e.CurrentDataSet();
    Specify(*set, ":Option.301", 5);
    Specify(*set, ":Enum.301", 1);
    TypePoints(*set);
    ASSERT_EQ(set->GetNumberOfPoints(), 9);
    Specify(e, ":Enum.502", 5);
    ASSERT_TRUE(e.Message(Text("Run")));
    EXPECT_EQ(Value(e, ":Number.505"), 2.0);
    EXPECT_NEAR(Value(e, ":Number.500.0.1"), a12, 1e-6 * std::fabs(a12));
    EXPECT_NEAR(Value(e, ":Number.500.1.0"), a21, 1e-6 * std::fabs(a21));
    // Statistics of the pressures: mean |%| error below its worst.
    const double avg = Value(*set, ":Number.310"), worst = Value(*set, ":Number.311");
    ASSERT_NE(avg, kEmpty);
    EXPECT_LE(avg, std::fabs(worst));
    EXPECT_GT(Dim(e, ":Number.503"), 0);
    // The error plot follows the run: P deviations of the nine points.
    ASSERT_EQ(Dim(e, ":Flag.501"), 1);
    for (int p = 0; p < 9; ++p)
        EXPECT_NEAR(Value(e, Text::Format(":Number.510.%d", p).c_str()),
                    set->GetCalculatedPressure(p) - set->GetPressure(p), 1e-12);
    MessageInfo info;
    info.kind = 6;
    info.text = Text("Optimizer");
    ASSERT_TRUE(e.GenMessage(info));
    auto* plot = dynamic_cast<TwoDimPlot*>(info.object);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->DataSet(1)->Legend(), Text("Obj Func"));
    info.text = Text("PressPress");
    ASSERT_TRUE(e.GenMessage(info));
    plot = dynamic_cast<TwoDimPlot*>(info.object);
    ASSERT_NE(plot, nullptr);
    // The entry, then the zero line as a curve of its own.
    ASSERT_EQ(plot->DataSetCount(), 2);
    EXPECT_EQ(plot->DataSet(1)->Legend(), Text("DataSet1"));
}

// The temperature error plot of a T-x-y set holds every point's deviation
// with its sign: calculated minus experimental bubble temperature, the
// negative ones too (read as a temperature difference, never dropped or
// offset), about the zero line.
TEST_F(FPHost, TemperatureDeviationsKeepTheirSigns) {
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
    FluidPhaseExperiment& e = NewExperiment(fp);
    ASSERT_TRUE(e.Message(Text("AddDS")));
    F* set = e.CurrentDataSet();
    Specify(*set, ":Option.301", 6);  // T-x-y at constant pressure
    Specify(*set, ":Enum.301", 0);    // bubble temperature
    TypePoints(*set);
    const int n = set->GetNumberOfPoints();
    ASSERT_EQ(n, 9);
    ASSERT_TRUE(set->Message(Text("Calculate")));
    // Experimental temperatures set 0.2 K above and 0.3 K below the model's
    // bubble temperatures, alternately; the model's stay where they are.
    for (int p = 0; p < n; ++p)
        set->Specify(VarDescription(Text::Format(":ExtraData.301.3.%d", p)),
                     set->GetCalculatedTemperature(p) + (p % 2 == 0 ? 0.2 : -0.3));
    ASSERT_TRUE(set->Message(Text("Calculate")));
    int negative = 0, positive = 0;
    std::vector<double> deviation(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        deviation[static_cast<size_t>(p)] = set->GetCalculatedTemperature(p) - set->GetTemperature(p);
        (deviation[static_cast<size_t>(p)] < 0.0 ? negative : positive) += 1;
    }
    EXPECT_EQ(negative, 5);
    EXPECT_EQ(positive, 4);
    EXPECT_NEAR(deviation[0], -0.2, 1e-3);
    EXPECT_NEAR(deviation[1], 0.3, 1e-3);
    EXPECT_EQ(e.ErrorPlot().yMode, 1);  // deviations, the default
    for (const char* name : {"TempTemp", "DeltaTempTemp"}) {
        auto* plot = dynamic_cast<TwoDimPlot*>(AskPlot(e, name));
        ASSERT_NE(plot, nullptr) << name;
        const std::vector<plat::PlotSeries> series = plat::EvaluatePlot(plot);
        ASSERT_EQ(series.size(), 2u) << name;
        ASSERT_EQ(series[0].y.size(), static_cast<size_t>(n)) << name;
        for (int p = 0; p < n; ++p)
            EXPECT_NEAR(series[0].y[static_cast<size_t>(p)], deviation[static_cast<size_t>(p)], 1e-9) << name << p;
        // The zero line (kept just off 0 by the host's 0/1 correction).
        ASSERT_EQ(series[1].y.size(), 2u) << name;
        EXPECT_NEAR(series[1].y[0], 0.0, 1e-4) << name;
        EXPECT_NE(plot->DataSet(2)->Legend(), Text()) << name;
    }
}
