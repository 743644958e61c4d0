// The case record of a fluid-phase experiment: a regressed experiment with
// imported data sets through case save and case load, records of the older
// versions written here by a small writer that follows the record's layout,
// the reconnection of the interaction-parameter sets, and damaged records.
// Also the published set imported through the data-base browser and through
// a ".set" file: both regress to the parameters of the set typed in by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../../tools/ruz/RUZSets.h"
#include "FluidPhaseExperimentTestCase.h"
#include "nexum/BinaryFile.h"
#include "nexum/FilePicker.h"
#include "nexum/Plots.h"
#include "nexum/Variables.h"
#include "regression/RUZView.h"
#include "support/HostVariables.h"
#include "support/RecallInstance.h"

using namespace fpx;
using namespace testsupport;

namespace {

constexpr double kT = 323.15;  // K

// What the writer puts into a record.
struct Layout {
    int version = 5;
    std::vector<std::string> ipNames;  // each 2 components, 1 pane, codes 2
    int numIteration = 100;
    std::vector<double> progression;
    int32_t progressionCount = -1;  // -1: the size of progression
    int32_t ipSetCount = -1;        // -1: the size of ipNames
    int32_t nc = 2, panes = 1;      // the sizes each set claims
};

// The experiment's own record, item by item.
std::string Record(const Layout& l) {
    BinaryFile f("", "fpex.rec", BinaryFile::Tagged);
    f.OpenInMemory();
    f.WriteInt(l.ipSetCount >= 0 ? l.ipSetCount : static_cast<int32_t>(l.ipNames.size()));
    for (const std::string& name : l.ipNames) {
        f.WriteInt(1);
        f.WriteInt(l.nc);
        f.WriteInt(l.panes);
        f.WriteText(Text(name));
        const int32_t codes[4] = {2, 1, 1, 2};
        f.Write(codes, 4);
    }
    f.WriteInt(l.ipNames.empty() ? -32767 : 0);  // current IP set
    f.WriteDouble(1e-6);                          // tolerance
    f.WriteInt(l.numIteration);
    f.WriteDouble(0.02);  // step
    f.WriteInt(l.progressionCount >= 0 ? l.progressionCount : static_cast<int32_t>(l.progression.size()));
    for (double v : l.progression) f.WriteDouble(v);
    f.WriteInt(3);  // selection numbers
    f.WriteInt(4);
    f.WriteInt(0);        // no data sets
    f.WriteReference(0);  // current data set
    f.WriteInt(1);        // current pane
    f.WriteInt(2);        // displayed pane
    f.WriteInt(0);
    const int32_t track[4] = {5, 6, 7, 8};
    f.Write(track, 4);
    f.WriteReference(0);  // browser
    f.WriteReference(0);  // work stream
    if (l.version >= 2) {
        f.WriteInt(2);
        for (int v : {5, 1, 2, 2}) f.WriteInt(v);  // data type, y, x quantity, y mode
        f.WriteInt(0);                              // no entries
        f.WriteInt(1);                              // component
        const double ranges[4] = {0.0, 1.0, -2.0, 2.0};
        f.Write(ranges, 4);
    }
    if (l.version >= 3) {
        for (int k = 0; k < 13; ++k) {
            Dim2GraphControl params;
            params.Set(Text("XMin"), 0.5 + k);
            Viewable::StorePlotParameters(f, &params);
        }
    }
    if (l.version >= 4)
        for (int k = 0; k < 13; ++k) f.WriteReference(0);
    return f.MemoryContents();
}

class ExperimentStore : public FPExperimentCase {
protected:
    // The plot of that name as the host asks for it.
    static TwoDimPlot* Shown(FluidPhaseExperiment& e, const char* name) {
        return dynamic_cast<TwoDimPlot*>(AskPlot(e, name));
    }
    // An experiment as a case load makes it, on the package when given.
    static std::unique_ptr<FluidPhaseExperiment> Recalled(FluidPackage* fp) {
        auto e = RecallInstance<FluidPhaseExperiment>(FluidPhaseExperimentObject);
        if (e && fp) e->SetFluidPackage(fp, 1);
        return e;
    }
    // Lambda12 and Lambda21 of the package's Wilson set at 50 C.
    static std::array<double, 2> Lambdas(FluidPackage* fp) { return WilsonLambdas(fp, kT); }
    // Only the Wilson set is regressed, from Lambda 1 (parameters 0), on
    // the bubble pressures of every set.
    static void PrepareRun(FluidPhaseExperiment& e) {
        for (int s = 0; s < e.GetNumberOfIPSets(); ++s) {
            IPOptimizationInfo* set = e.GetIPSet(s);
            const bool wilson = set->Name() == Text("wl");
            for (int k = 0; k < set->Panes(); ++k)
                for (int r = 0; r < set->NC(); ++r)
                    for (int c = 0; c < set->NC(); ++c) {
                        if (!wilson || k > 0) set->SetStatus(k, r, c, IPOptimizationInfo::Fixed);
                        if (wilson && r != c) set->SetValue(r, c, k, 0.0);
                    }
        }
        for (int d = 0; d < e.GetNumberOfDataSets(); ++d)
            e.GetDataSet(d)->SetObjectiveFunction(FluidPhaseDataSet::BubblePres);
    }
    // The package of the published set, built through the host.
    FluidPackage* HostPackage() {
        EXPECT_TRUE(Run(R"(
build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.202
send fp "AddId 601"
send fp "AddId 16"
)")) << host.Output();
        auto* fp = dynamic_cast<FluidPackage*>(host.Alias("fp"));
        if (!fp) return nullptr;
        UseTableVapourPressures(fp->CompList());
        EXPECT_TRUE(Run(R"(
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Ideal Gas"
settext setup Name.205 "Wilson"
feature FluidPhaseRegression exp
attach exp QnFluidPackage.200 fp
)")) << host.Output();
        return fp;
    }
    // The 50 C set taken from the data bases through the browser.
    void ImportThroughBrowser() {
        ruzgen::WriteDataBases(host.ExeDir());
        EXPECT_TRUE(Run(R"(
send exp "RUZImport"
build RUZViewManager ruz
set ruz :Temperature.200 50
send ruz "Search"
set ruz :Flag.201.0 1
send ruz "AddDataSets"
)")) << host.Output();
    }
    // The host's experiment with its one imported set, regressed; null when
    // any step failed.
    FluidPhaseExperiment* RegressedImport() {
        auto* e = dynamic_cast<FluidPhaseExperiment*>(host.Alias("exp"));
        EXPECT_NE(e, nullptr);
        if (!e) return nullptr;
        EXPECT_EQ(e->GetNumberOfDataSets(), 1);
        if (e->GetNumberOfDataSets() != 1) return nullptr;
        PrepareRun(*e);
        const bool ran = e->Execute();
        EXPECT_TRUE(ran);
        return ran ? e : nullptr;
    }
};

}  // namespace

TEST_F(ExperimentStore, ARegressedExperimentComesBackFromTheCase) {
    FluidPackage* fp = HostPackage();
    ASSERT_NE(fp, nullptr);
    ImportThroughBrowser();
    FluidPhaseExperiment* e = RegressedImport();
    ASSERT_NE(e, nullptr);
    ASSERT_GT(e->GetProgressionCount(), 0);
    IPOptimizationInfo* wilson = e->GetIPSet(Text("wl"));
    ASSERT_NE(wilson, nullptr);
    wilson->SetStatus(0, 1, 0, IPOptimizationInfo::GluedAntisymmetric);
    e->SetCurrentIPSet(wilson);
    // A data set made by hand besides the imported one.
    FluidPhaseDataSet* typed = e->AddDataSet();
    typed->SetDataSetType(FluidPhaseDataSet::PXYConstantT, false);
    typed->AddRow();
    typed->SetTemperature(kT, 0);
    typed->SetPressure(21.63, 0);
    ASSERT_NE(e->Record().browser, nullptr) << "RUZImport attached the case's browser";
    // What the host face shows: selection, track numbers and the displayed
    // pane, the error plot of the sets' type in percent deviations with the
    // first curve hidden, and the P-against-T plot with a settings change.
    Specify(*e, ":Option.501", 7);
    Specify(*e, ":MatrixTrackX.500", 1);
    Specify(*e, ":MatrixTrackY.500", 0);
    Specify(*e, ":MatrixTrackX.501", 0);
    Specify(*e, ":MatrixTrackY.501", 1);
    Specify(*e, ":IPDisplay.500", 1);
    e->SetErrorPlotDataType(typed->GetDataSetType());
    e->SetErrorPlotYMode(2);
    const FluidPhaseExperiment::ErrorPlotSettings plotted = e->ErrorPlot();
    ASSERT_EQ(plotted.entries.size(), 2u);
    ASSERT_EQ(plotted.entries[0].set, e->GetDataSet(0));
    ASSERT_EQ(plotted.entries[0].count, 9);
    Specify(*e, ":Flag.501.0", 0);
    TwoDimPlot* pressTemp = Shown(*e, "PressTemp");
    ASSERT_NE(pressTemp, nullptr);
    ASSERT_NE(pressTemp->GraphControl(), nullptr);
    pressTemp->GraphControl()->Set(Text("XMin"), 0.25);

    // What the case must give back.
    const int ipSets = e->GetNumberOfIPSets(), count = e->GetProgressionCount();
    std::vector<double> progression;
    for (int i = 0; i < count; ++i) progression.push_back(e->GetProgression(i));
    const std::array<double, 2> fitted = Lambdas(fp);
    const std::vector<std::string> names = {e->GetDataSet(0)->GetName().str(), typed->GetName().str()};
    const double P4 = e->GetDataSet(0)->GetPressure(4);
    // The saved objects die with the old case: the recalled ones are told
    // from them by their creation serials, never by addresses.
    const uint64_t serial = e->CreationSerial(), plotSerial = pressTemp->CreationSerial();

    ASSERT_TRUE(Run("case save fpex.case\ncase load fpex.case\n")) << host.Output();
    auto* back = dynamic_cast<FluidPhaseExperiment*>(host.Alias("exp"));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->CreationSerial(), serial) << "the alias names the recalled object";
    EXPECT_EQ(back->GetNumberOfIPSets(), ipSets);
    IPOptimizationInfo* w = back->GetIPSet(Text("wl"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(back->CurrentIPSet(), w);
    EXPECT_EQ(w->GetStatus(0, 1, 0), IPOptimizationInfo::GluedAntisymmetric);
    EXPECT_EQ(w->GetStatus(1, 0, 1), IPOptimizationInfo::Fixed);
    // Reconnected: the set reads the package's parameters again.
    EXPECT_NE(w->GetValue(0, 1, 0), kEmpty);
    ASSERT_EQ(back->GetProgressionCount(), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(back->GetProgression(i), progression[static_cast<size_t>(i)]) << i;
    ASSERT_EQ(back->GetNumberOfDataSets(), 2);
    EXPECT_EQ(back->GetDataSet(0)->GetName(), names[0]);
    EXPECT_EQ(back->GetDataSet(1)->GetName(), names[1]);
    EXPECT_EQ(back->CurrentDataSet(), back->GetDataSet(1));
    EXPECT_EQ(back->GetDataSet(0)->GetPressure(4), P4);
    EXPECT_EQ(back->GetDataSet(0)->GetObjFunType(), FluidPhaseDataSet::BubblePres);
    ASSERT_NE(back->GetStream(), nullptr);
    EXPECT_NE(back->Record().browser, nullptr);
    EXPECT_EQ(Value(*back, ":Option.501"), 7);
    EXPECT_EQ(Value(*back, ":MatrixTrackX.500"), 1);
    EXPECT_EQ(Value(*back, ":MatrixTrackY.500"), 0);
    EXPECT_EQ(Value(*back, ":MatrixTrackX.501"), 0);
    EXPECT_EQ(Value(*back, ":MatrixTrackY.501"), 1);
    EXPECT_EQ(Value(*back, ":IPDisplay.500"), 1);
    const FluidPhaseExperiment::ErrorPlotSettings& b = back->ErrorPlot();
    EXPECT_EQ(b.dataType, plotted.dataType);
    EXPECT_EQ(b.yQuantity, plotted.yQuantity);
    EXPECT_EQ(b.xQuantity, plotted.xQuantity);
    EXPECT_EQ(b.yMode, 2);
    EXPECT_EQ(b.component, plotted.component);
    EXPECT_EQ(b.xMin, plotted.xMin);
    EXPECT_EQ(b.xMax, plotted.xMax);
    EXPECT_EQ(b.yMin, plotted.yMin);
    EXPECT_EQ(b.yMax, plotted.yMax);
    ASSERT_EQ(b.entries.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(b.entries[k].set, back->GetDataSet(static_cast<int>(k))) << k;
        EXPECT_EQ(b.entries[k].component, plotted.entries[k].component) << k;
        EXPECT_EQ(b.entries[k].count, plotted.entries[k].count) << k;
        EXPECT_EQ(b.entries[k].x, plotted.entries[k].x) << k;
        EXPECT_EQ(b.entries[k].y, plotted.entries[k].y) << k;
    }
    EXPECT_EQ(Value(*back, ":Flag.501.0"), 0);
    EXPECT_EQ(Value(*back, ":Flag.501.1"), 1);
    // The plot comes back with its settings and is the one the host gets.
    TwoDimPlot* plot = back->GetCurrentPlot(FluidPhaseExperiment::PressTempPlot);
    ASSERT_NE(plot, nullptr);
    EXPECT_NE(plot->CreationSerial(), plotSerial);
    ASSERT_NE(plot->GraphControl(), nullptr);
    EXPECT_EQ(plot->GraphControl()->Get(Text("XMin")), 0.25);
    EXPECT_EQ(Shown(*back, "PressTemp"), plot);
    // The fitted parameters are the package's after the load.
    ASSERT_NE(back->GetFluidPackage(), nullptr);
    const std::array<double, 2> again = Lambdas(back->GetFluidPackage());
    EXPECT_NEAR(again[0], fitted[0], 1e-12);
    EXPECT_NEAR(again[1], fitted[1], 1e-12);

    // The experiment hears of the death of what it watches.
    back->GetDataSet(1)->Viewable::Message(Text("Delete"));
    plat::DeleteMarkedObjects();
    EXPECT_EQ(back->GetNumberOfDataSets(), 1);
}

// Smith, Van Ness and Abbott, 7th ed., Table 12.1 at 50 C: the nine inner
// points, typed, regress with the bubble-pressure objective to Wilson a12
// 595.098855 and a21 -314.719471 cal/mol, the parameters of an independent
// Nelder-Mead minimisation of the same objective (FluidPhaseExperiment
// OptimumTest, MekTolueneWilson). The same points imported from the data
// bases and from a ".set" file regress to the typed set's Lambdas to 1e-9.
TEST_F(ExperimentStore, ImportedPublishedSetRegressesLikeTheTypedOne) {
    std::array<double, 2> typed{}, browsed{}, fromFile{};
    double a12 = 0.0, a21 = 0.0;
    {
        FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
        FluidPhaseExperiment& e = NewExperiment(fp);
        MekTolueneSet(FluidPhaseDataSet::BubblePres);
        PrepareRun(e);
        ASSERT_TRUE(e.Execute());
        typed = Lambdas(fp);
        IPInfo* wilson = fp->GetComponentManager()->GetIP(Text("wl"));
        a12 = wilson->GetKij(0, 1, 0);
        a21 = wilson->GetKij(1, 0, 0);
        experiment.reset();
    }
    {
        FluidPackage* fp = HostPackage();
        ASSERT_NE(fp, nullptr);
        ImportThroughBrowser();
        ASSERT_NE(RegressedImport(), nullptr);
        browsed = Lambdas(fp);
    }
    {
        ASSERT_TRUE(Run("case new\n")) << host.Output();
        FluidPackage* fp = HostPackage();
        ASSERT_NE(fp, nullptr);
        plat::QueueFilePick(std::string(PHASELIB_TEST_DATA) + "/ruz_sets/mek_toluene_50c.set");
        ASSERT_TRUE(Run("send exp \"OstrelImport\"\n")) << host.Output();
        ASSERT_NE(RegressedImport(), nullptr);
        fromFile = Lambdas(fp);
    }
    EXPECT_NEAR(a12, 595.098855, 1e-5 * 595.098855);
    EXPECT_NEAR(a21, -314.719471, 1e-5 * 314.719471);
    for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(browsed[static_cast<size_t>(k)], typed[static_cast<size_t>(k)], 1e-9) << k;
        EXPECT_NEAR(fromFile[static_cast<size_t>(k)], typed[static_cast<size_t>(k)], 1e-9) << k;
    }
    RecordProperty("Lambda12", std::to_string(typed[0]));
    RecordProperty("Lambda21", std::to_string(typed[1]));
}

TEST_F(ExperimentStore, OlderRecordsKeepTheirDefaults) {
    struct Case {
        int version;
        bool settings, parameters;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}, {4, true, true}, {5, true, true}};
    for (const Case& c : cases) {
        Layout l;
        l.version = c.version;
        BinaryFile f("", "old.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(l)));
        auto e = Recalled(nullptr);
        ASSERT_TRUE(e->RecallClassData(f, c.version)) << c.version;
        EXPECT_EQ(f.Readable(), 0) << c.version;
        EXPECT_TRUE(e->RecallFixUp(c.version));
        // Nothing stored: no IP set and an empty progression.
        EXPECT_EQ(e->GetNumberOfIPSets(), 0);
        EXPECT_EQ(e->CurrentIPSet(), nullptr);
        EXPECT_EQ(e->GetProgressionCount(), 0);
        EXPECT_EQ(e->NumIteration(), 100);
        EXPECT_EQ(e->Tolerance(), 1e-6);
        EXPECT_EQ(e->CurrentPane(), 1);
        EXPECT_EQ(Value(*e, ":Option.500"), 3);
        EXPECT_EQ(Value(*e, ":Option.501"), 4);
        EXPECT_EQ(Value(*e, ":IPDisplay.500"), 2);
        // The record's track order: x 500, y 500, x 501, y 501.
        EXPECT_EQ(Value(*e, ":MatrixTrackX.500"), 5);
        EXPECT_EQ(Value(*e, ":MatrixTrackY.500"), 6);
        EXPECT_EQ(Value(*e, ":MatrixTrackX.501"), 7);
        EXPECT_EQ(Value(*e, ":MatrixTrackY.501"), 8);
        const FluidPhaseExperiment::ErrorPlotSettings& s = e->ErrorPlot();
        EXPECT_EQ(s.dataType, c.settings ? 5 : 6) << c.version;
        EXPECT_EQ(s.yQuantity, c.settings ? 1 : 0) << c.version;
        EXPECT_EQ(s.xQuantity, c.settings ? 2 : 0) << c.version;
        EXPECT_EQ(s.yMode, c.settings ? 2 : 1) << c.version;
        EXPECT_EQ(s.component, c.settings ? 1 : 0) << c.version;
        EXPECT_EQ(s.yMax, c.settings ? 2.0 : -32767.0) << c.version;
        for (int type = 0; type < FluidPhaseExperiment::kExperimentPlotKinds; ++type)
            EXPECT_EQ(e->GetCurrentPlot(type), nullptr) << c.version << " " << type;
        if (c.parameters) {
            // Stored in the order 11, 0, 10, 1, ...: type 0 is the second
            // block. The plots are made with them when first shown.
            const std::pair<const char*, double> shown[] = {
                {"DeltaTempPress", 0.5}, {"Optimizer", 1.5}, {"DeltaTempNounit", 12.5}};
            for (const auto& p : shown) {
                TwoDimPlot* plot = Shown(*e, p.first);
                ASSERT_NE(plot, nullptr) << p.first;
                ASSERT_NE(plot->GraphControl(), nullptr) << p.first;
                EXPECT_EQ(plot->GraphControl()->Get(Text("XMin")), p.second) << c.version << " " << p.first;
            }
        } else {
            // No settings records: the plot gets fresh settings.
            TwoDimPlot* plot = Shown(*e, "Optimizer");
            ASSERT_NE(plot, nullptr);
            ASSERT_NE(plot->GraphControl(), nullptr);
            EXPECT_FALSE(plot->GraphControl()->Has(Text("XMin"))) << c.version;
        }
    }
}

TEST_F(ExperimentStore, AProgressionLongerThanNumIterationKeepsEveryValue) {
    Layout l;
    l.numIteration = 3;
    l.progression = {9.0, 8.0, 7.0, 6.0, 5.0};
    BinaryFile f("", "prog.rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory(Record(l)));
    auto e = Recalled(nullptr);
    ASSERT_TRUE(e->RecallClassData(f, 5));
    EXPECT_EQ(e->NumIteration(), 3);
    ASSERT_EQ(e->GetProgressionCount(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(e->GetProgression(i), 9.0 - i) << i;

    // A damaged iteration limit reserves no more than a run would (the
    // fuzzer's record asked for 4.8 GB); the values are all there.
    l.numIteration = 0x7fffffff;
    BinaryFile g("", "prog2.rec", BinaryFile::Tagged);
    ASSERT_TRUE(g.OpenInMemory(Record(l)));
    auto huge = Recalled(nullptr);
    ASSERT_TRUE(huge->RecallClassData(g, 5));
    ASSERT_EQ(huge->GetProgressionCount(), 5);
    EXPECT_EQ(huge->GetProgression(4), 5.0);
}

TEST_F(ExperimentStore, ALostParameterSetIsReportedOnce) {
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson");
    Layout l;
    l.ipNames = {"wl", "lost1", "lost2"};
    BinaryFile f("", "ip.rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory(Record(l)));
    auto e = Recalled(fp);
    ASSERT_TRUE(e->RecallClassData(f, 5));
    ASSERT_EQ(e->GetNumberOfIPSets(), 3);
    EXPECT_EQ(e->CurrentIPSet(), e->GetIPSet(0));
    EXPECT_EQ(e->GetIPSet(1)->GetStatus(0, 0, 1), 1);
    plat::HostLog().Clear();
    EXPECT_TRUE(e->RecallFixUp(5));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvex-get_InteractionParametersFailed"}));
    // The set before the lost one reads the package again; the lost ones
    // keep their codes without reading anything.
    EXPECT_NE(e->GetIPSet(0)->GetValue(0, 1, 0), kEmpty);
    EXPECT_EQ(e->GetIPSet(2)->GetStatus(0, 1, 1), 2);
    plat::HostLog().Clear();
    EXPECT_EQ(e->GetIPSet(2)->GetValue(0, 1, 0), kEmpty);
}

TEST_F(ExperimentStore, DamagedRecordsEndTheRecall) {
    Layout full;
    full.ipNames = {"wl"};
    full.progression = {1.0, 2.0};
    const std::string bytes = Record(full);
    // Every cut of the record fails without a crash.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        BinaryFile f("", "cut.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(bytes.substr(0, cut)));
        auto e = Recalled(nullptr);
        EXPECT_FALSE(e->RecallClassData(f, 5)) << cut;
        EXPECT_TRUE(e->RecallFixUp(5));
    }
    // Counts far beyond the bytes left make nothing.
    struct Count {
        int32_t ipSets, progression;
    } counts[] = {{0x7FFFFFF0, -1}, {-1, 0x7FFFFFF0}};
    for (const Count& c : counts) {
        Layout l;
        l.ipNames = {"wl"};
        l.ipSetCount = c.ipSets;
        l.progression = {1.0};
        l.progressionCount = c.progression;
        BinaryFile f("", "count.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(l)));
        auto e = Recalled(nullptr);
        EXPECT_FALSE(e->RecallClassData(f, 5));
        EXPECT_LE(e->GetNumberOfIPSets(), 1);
        EXPECT_EQ(e->GetProgressionCount(), 0);
    }
    // A parameter matrix larger than the record, also where nc squared
    // times the panes passes the range of a 64-bit count.
    const std::pair<int32_t, int32_t> sizes[] = {{4, 0x7FFFFFFF}, {0x7FFFFFFF, 0x7FFFFFFF}, {0x10000, 2}};
    for (const auto& [nc, panes] : sizes) {
        Layout l;
        l.ipNames = {"wl"};
        l.nc = nc;
        l.panes = panes;
        BinaryFile f("", "size.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(l)));
        auto e = Recalled(nullptr);
        EXPECT_FALSE(e->RecallClassData(f, 5)) << nc << " x " << panes;
    }
}
