// The plot engine: defaults, component selection, kind mappings, input
// lists, the curve arrays of a binary run, a ternary run, the results handed
// out, store and recall at every version, and the prototype's registration.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <type_traits>

#include "DiagramCase.h"
#include "bramcore/IQuarnBinaryFile.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "nexum/Messages.h"
#include "diagrams/FFPropEng.h"
#include "diagrams/TernaryCurveCalculation.h"
#include "nexum/BinaryFile.h"

using namespace diagtest;

static_assert(!std::is_copy_constructible_v<FFPropEng>, "owned filter and results");
static_assert(!std::is_copy_assignable_v<FFPropEng>, "owned filter and results");

namespace {

// The value the engine's getters return where there is no curve, point or table entry, as opposed
// to a calculated zero.
constexpr double kEmpty = -32767.0;

// A filter over the fixture's parts in place of a fluid package's.
class PartsFilter : public FFEngineFilter {
public:
    PartsFilter(ComponentList* list, PropertyPackage* package, FlashControl* control)
        : m_list(list), m_pp(package), m_control(control) {
        // Called in this body and not left to the base constructor, because only here is m_list
        // set and do virtual calls reach the overrides below.
        FitSelection();
    }
    ComponentList* CompList() const override { return m_list; }
    PropertyPackage* GetPropertyPackage() const override { return m_pp; }
    FlashControl* GetFlashControl() const override { return m_control; }
    bool IsPropertyPackageSet() const override { return m_pp != nullptr; }
    Text GetModelName() const override { return Text("test"); }
    int GetTotalNumberOfComponents() const override { return m_list ? static_cast<int>(m_list->NC()) : 0; }
    Text FluidPackageComponentName(int i) const override {
        if (!m_list || i < 0 || i >= static_cast<int>(m_list->NC())) return Text();
        return (*m_list)[i]->GetComponent()->NameGet(0);
    }

private:
    ComponentList* m_list;
    PropertyPackage* m_pp;
    FlashControl* m_control;
};

// Each engine gets a filter of its own, made with new and owned by the engine, while the list,
// package and control stay with the fixture. Build has to run before Engine(), since until then
// all three are null. Engines are locals of the test body, so they are gone before TearDown frees
// those parts.
class FFPropEngTest : public DiagramCase {
protected:
    std::unique_ptr<FFPropEng> Engine() {
        return std::make_unique<FFPropEng>("eng", new PartsFilter(List(), Package(), Control()));
    }
};

}  // namespace

// An engine without a filter has to answer its getters: counts are zero, values are empty and the
// filter name is null. GeneratePlot still returns true, so its result says nothing about whether
// curves exist.
TEST(FFPropEng, FreshEngineAndPrototype) {
    FFPropEng e("fresh");
    EXPECT_EQ(e.GetNumPoint(), 51);
    EXPECT_EQ(e.GetXend(), 1.0);
    EXPECT_EQ(e.GetXstart(), 0.0);
    EXPECT_EQ(e.GetTernaryPressure(), 101.325);
    EXPECT_EQ(e.GetTernaryTemperature(), 25.0);
    EXPECT_EQ(e.GetEnvMaxPt(), 60);
    EXPECT_EQ(e.GetEnvMaxDz(), 0.1);
    EXPECT_EQ(e.GetEnvMaxDzStatus(), 0);
    EXPECT_EQ(e.GetEnvMaxPtStatus(), 60);
    EXPECT_EQ(e.GetSelectedFluidPackage(), -1);
    EXPECT_EQ(e.GetNumberOfPlots(static_cast<FPackagePlotTypeEnum>(0)), 0);
    EXPECT_EQ(e.GetNumberOfPlots(FPackageTernaryPlot), 1);
    EXPECT_EQ(e.GetX(0, 0), kEmpty);
    EXPECT_EQ(e.GetSpec(0, 1, 0), kEmpty);
    EXPECT_EQ(e.GetPlotSize(), 0);
    double a, b, c;
    EXPECT_FALSE(e.GetCriticalPt(0, a, b, c));
    EXPECT_EQ(e.GetFluidFilterName(), nullptr);
    EXPECT_TRUE(e.GeneratePlot());
    EXPECT_EQ(e.GetObjectType(), 701);
    void* out = nullptr;
    EXPECT_EQ(e.QueryInterface(701, &out), 1);
    // The cast matters because the interface is a base of the engine and may lie at another
    // address than the object itself; the void pointer has to equal the interface's address.
    EXPECT_EQ(out, static_cast<IFFPropEng*>(&e));
    // The library's prototype registered the creator of type 701.
    QuarnObjectCreator create = IQuarnBaseObject::FindCreator(701);
    ASSERT_NE(create, nullptr);
    IQuarnBaseObject* made = create("made", nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetMyIdentifier(), "made");
    made->AddRef();
    made->Release();
}

// Two numbers describe a plot: the client kind that is set, and the curve kind derived from it and
// the plot type. Client kind 1 becomes curve kind 1 under plot type 0 and curve kind 2 under type
// 1. Under type 2 it becomes 15 and reads back as 14, so a value set is not always the value
// returned.
TEST(FFPropEng, KindMappingsAndInputLists) {
    FFPropEng e("kinds");
    struct Row {
        int plot, expectKind, expectClient;
    } rows[] = {{0, 1, 1}, {1, 2, 1}, {2, 15, 14}};
    // The plot type is set first because the client kind is translated under the type in force at
    // that moment.
    for (const Row& r : rows) {
        e.SetPlotSpecType(r.plot);
        e.SetBinaryCalculateType(1);
        EXPECT_EQ(e.CurveKind(), r.expectKind) << r.plot;
        EXPECT_EQ(e.GetBinaryCalculateType(), r.expectClient) << r.plot;
    }
    // Setting the type already in force is not without effect: the curve kind 15 left by the last
    // row is expected to turn into 8, client kind 7.
    e.SetPlotSpecType(2);
    EXPECT_EQ(e.CurveKind(), 8);
    EXPECT_EQ(e.GetBinaryCalculateType(), 7);
    e.SetPlotSpecType(3);
    EXPECT_EQ(e.GetPlotSpecType(), 2) << "an unknown plot type changes nothing";
    // The fixed variable changes only itself: T-x-y at fixed pressure is
    // P-x-y at fixed temperature, another quantity stays as it is; pairs
    // have no T-x-y and take the Gibbs energy of mixing, with a notice.
    e.SetPlotSpecType(0);
    e.SetBinaryCalculateType(1);
    e.SetPlotSpecType(0);
    EXPECT_EQ(e.CurveKind(), 1);
    e.SetPlotSpecType(1);
    EXPECT_EQ(e.CurveKind(), 2);
    EXPECT_EQ(e.GetBinaryCalculateType(), 1);
    // Client kind 4 exists under all three plot types, so it survives the changes from 1 to 0 and
    // from 0 to 2.
    e.SetBinaryCalculateType(4);
    e.SetPlotSpecType(0);
    EXPECT_EQ(e.GetBinaryCalculateType(), 4);
    e.SetPlotSpecType(2);
    EXPECT_EQ(e.GetBinaryCalculateType(), 4);
    e.SetPlotSpecType(0);
    e.SetBinaryCalculateType(1);
    // Emptied right before the change so that the trace found below can only come from this call.
    plat::HostLog().Clear();
    e.SetPlotSpecType(2);
    EXPECT_EQ(e.GetBinaryCalculateType(), 7);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Trace, "DiagramKindForPairs"));
    // An unknown client kind is not refused: the curve kind becomes 16, which has no client kind
    // and so reads back as -1.
    e.SetBinaryCalculateType(40);
    EXPECT_EQ(e.CurveKind(), 16);
    EXPECT_EQ(e.GetBinaryCalculateType(), -1);

    // Input lists have no gaps and use zero as the sign for removal. Zero on an empty list does
    // nothing, 100 at index 0 starts the list, and 5 at index 2 is ignored because index 1 is
    // still free. After 200 at index 1 the list is 100, 200; zero at index 0 then removes 100 and
    // moves 200 down to index 0. Reading beyond the end gives 0.
    e.SetPressInput(0, 0.0);
    EXPECT_EQ(e.GetPressInputLength(), 0);
    e.SetPressInput(0, 100.0);
    e.SetPressInput(2, 5.0);
    EXPECT_EQ(e.GetPressInputLength(), 1);
    e.SetPressInput(1, 200.0);
    e.SetPressInput(0, 0.0);
    ASSERT_EQ(e.GetPressInputLength(), 1);
    EXPECT_EQ(e.GetPressInput(0), 200.0);
    EXPECT_EQ(e.GetPressInput(5), 0.0);
    e.SetPressInput(0, 250.0);
    EXPECT_EQ(e.GetPressInput(0), 250.0);

    // Pairs stay aligned: removing a pair pressure removes its temperature.
    for (int i = 0; i < 3; ++i) e.SetPressInputForPT(i, 100.0 * (i + 1));
    // The pairs are now 100/10, 200/20 and 300/30. Removing pressure 1 must leave 100/10 and
    // 300/30; were the temperatures not shifted along, 300 would be matched with 20.
    for (int i = 0; i < 3; ++i) e.SetTempInputForPT(i, 10.0 * (i + 1));
    e.SetPressInputForPT(1, 0.0);
    ASSERT_EQ(e.GetTempInputLengthForPT(), 2);
    EXPECT_EQ(e.GetTempInputForPT(1), 30.0);
    EXPECT_EQ(e.GetPressInputForPT(1), 300.0);

    // Another package drops the inputs.
    e.SetSelectedFluidPackage(1);
    EXPECT_EQ(e.GetSelectedFluidPackage(), 1);
    EXPECT_EQ(e.GetPressInputLength(), 0);
    EXPECT_EQ(e.GetTempInputLengthForPT(), 0);
}

// Follows one engine through selection, runs of several kinds and a change of package. The steps
// build on each other: the selection made first and the three pressures entered later are used by
// the runs that follow.
TEST_F(FFPropEngTest, SelectionAndBinaryRunArrays) {
    Build({kPropane, kButane, kPentane}, "vapour_pr.xml", "liquid_pr.xml");
    auto e = Engine();
    EXPECT_EQ(e->GetTotalNumberOfComponents(), 3);
    e->FilterComponent(0, true, false);
    e->FilterComponent(2, true, false);
    EXPECT_EQ(e->GetNumberOfComponents(), 2u);
    EXPECT_TRUE(e->IsBinary());
    e->FilterComponent(1, true, false);
    EXPECT_EQ(e->GetNumberOfComponents(), 3u);
    // A fourth selection does nothing; toggling deselects.
    e->FilterComponent(1, true, false);
    EXPECT_EQ(e->GetNumberOfComponents(), 2u);
    e->FilterComponent(1, true, false);
    EXPECT_EQ(e->GetNumberOfComponents(), 3u);
    // Takes butane out again, which leaves propane and pentane. The pair is therefore 0 and 2,
    // which shows that the indices refer to the full component list and not to places within the
    // selection.
    e->FilterComponent(1, true, false);
    e->UpdateCompIJ();
    EXPECT_EQ(e->GetCompI(), 0);
    EXPECT_EQ(e->GetCompJ(), 2);

    // No inputs: nothing calculated.
    EXPECT_TRUE(e->GeneratePlot());
    EXPECT_EQ(e->GetNumCurve(), 0);
    EXPECT_EQ(e->GetBinaryCurveCalc(), nullptr);

    // Three pressures and client kind 1: six curves p1, p1, p2, p2, p3, p3.
    e->SetPlotSpecType(0);
    e->SetBinaryCalculateType(1);
    // Eleven points have indices 0 to 10, so index 0 and index 10 below are the two ends of a
    // curve and 5 is its middle.
    e->SetNumPoint(11);
    const double P[3] = {500.0, 1000.0, 1500.0};
    for (int i = 0; i < 3; ++i) e->SetPressInput(i, P[i]);
    e->GeneratePlot();
    ASSERT_EQ(e->GetNumCurve(), 6);
    for (int c = 0; c < 6; ++c) {
        // Two neighbouring curves share a pressure: c / 2 maps curves 0 and 1 to 500, 2 and 3 to
        // 1000, 4 and 5 to 1500. The temperatures stay 0 because this plot type fixes only the
        // pressure.
        EXPECT_EQ(e->PressureArray()[c], P[c / 2]);
        EXPECT_EQ(e->TemperatureArray()[c], 0.0);
    }
    EXPECT_EQ(e->GetNumberOfPlots(static_cast<FPackagePlotTypeEnum>(1)), 6);
    // The pure ends of the bubble curves are the components' saturation
    // temperatures: propane boils below pentane at every pressure.
    for (int c = 0; c < 6; c += 2) {
        // Point 0 holds no propane and point 10 is pure propane, so the temperature must fall from
        // one end to the other. The loop steps by two to visit only the bubble curves.
        EXPECT_GT(e->GetY(c, 0), e->GetY(c, 10)) << c;
        EXPECT_NE(e->GetY(c, 5), kEmpty);
    }
    // The table of another kind, read by curve and point.
    e->SetSpecTable(2);
    EXPECT_EQ(e->GetSpec(0, 1, 0), kEmpty) << "only the asked kind is filled";
    // Client kind 0: one curve per pressure, and a reference set.
    e->SetBinaryCalculateType(0);
    e->GeneratePlot();
    EXPECT_EQ(e->GetNumCurve(), 3);
    EXPECT_EQ(e->GetNumberOfPlots(static_cast<FPackagePlotTypeEnum>(0)), 4);
    // Pairs: three pressures and two temperatures give two conditions.
    e->SetPlotSpecType(2);
    for (int i = 0; i < 3; ++i) e->SetPressInputForPT(i, P[i]);
    // Conditions are formed index by index up to the shorter list: 500 with 20 and 1000 with 40.
    // The third pressure has no temperature and gives no curve.
    e->SetTempInputForPT(0, 20.0);
    e->SetTempInputForPT(1, 40.0);
    e->SetBinaryCalculateType(3);  // relative volatility: one curve per condition
    e->GeneratePlot();
    EXPECT_EQ(e->GetNumCurve(), 2);
    EXPECT_EQ(e->TemperatureArray()[1], 40.0);
    EXPECT_EQ(e->PressureArray()[1], 1000.0);

    // Another package: the results of this one go with its inputs.
    e->SetSelectedFluidPackage(1);
    EXPECT_EQ(e->GetBinaryCurveCalc(), nullptr);
    EXPECT_EQ(e->PressureArray(), nullptr);
    EXPECT_EQ(e->GetX(0, 0), kEmpty);
    EXPECT_EQ(e->GetSpec(0, 1, 0), kEmpty);
    EXPECT_EQ(e->GetNumberOfPlots(static_cast<FPackagePlotTypeEnum>(1)), 0);
}

TEST_F(FFPropEngTest, NoPropertyPackageCalculatesNothing) {
    Build({kPropane, kButane, kPentane}, "vapour_pr.xml", "liquid_pr.xml");
    // Built by hand and not through Engine(), so that the package is null while the list and flash
    // control are real. Whatever fails to appear below is then due to the package alone.
    FFPropEng e("bare", new PartsFilter(List(), nullptr, Control()));
    e.FilterComponent(0, true, false);
    e.FilterComponent(1, true, false);
    e.SetBinaryCalculateType(7);  // Gibbs energy of mixing, evaluated without a flash
    e.SetPressInput(0, 101.325);
    EXPECT_TRUE(e.GeneratePlot());
    // The number of curves follows from the inputs and the kind, so it is 2 even though nothing
    // was calculated. Code that reads curves must check the values as well as the count.
    EXPECT_EQ(e.GetNumCurve(), 2);
    EXPECT_EQ(e.GetBinaryCurveCalc(), nullptr);
    EXPECT_EQ(e.GetY(0, 0), kEmpty);
    e.SetSpecTable(8);
    EXPECT_EQ(e.GetSpec(0, 8, 0), kEmpty);
    // A third component turns the next run into a ternary one. The ternary pressure keeps its
    // default of 101.325, so it is the null package and not a zero pressure that stops the run.
    e.FilterComponent(2, true, false);
    e.GeneratePlot();
    EXPECT_EQ(e.GetTernaryCurveCalc(), nullptr);
    EXPECT_EQ(e.GetPlotSize(), 0);
}

TEST_F(FFPropEngTest, TernaryRunOfAVapourLiquidRegion) {
    Build({kPropane, kButane, kPentane}, "vapour_pr.xml", "liquid_pr.xml");
    auto e = Engine();
    e->SetAllComponents(true);
    ASSERT_EQ(e->GetNumberOfComponents(), 3u);
    e->SetTernaryCalculateType(1);
    e->SetTernaryPressure(500.0);
    e->SetTernaryTemperature(25.0);
    e->GeneratePlot();
    ASSERT_NE(e->GetTernaryCurveCalc(), nullptr);
    const int size = e->GetPlotSize();
    EXPECT_GT(size, 5);
    // The plot array has one value more than a multiple of five. Together with the check above,
    // the smallest size accepted is 6, then 11, and so on.
    EXPECT_EQ((size - 1) % 5, 0);
    EXPECT_EQ(e->GetPlotX(size), kEmpty);
    // Ternary pressure 0: no run.
    e->SetTernaryPressure(0.0);
    // Kept to show that the skipped run leaves the earlier results in place: the same object must
    // still be there after GeneratePlot.
    TernaryCurveCalculation* before = e->GetTernaryCurveCalc();
    e->GeneratePlot();
    EXPECT_EQ(e->GetTernaryCurveCalc(), before);
}

// Checks the record twice, once by a round trip of values that differ from the defaults, and once
// by reading a version 2 record written field by field.
TEST(FFPropEng, StoreAndRecallByVersion) {
    FFPropEng e("stored");
    e.SetNotes("notes");
    e.SetPlotSpecType(1);
    e.SetBinaryCalculateType(4);
    e.SetTempInput(0, 50.0);
    e.SetPressInputForPT(0, 300.0);
    e.SetTempInputForPT(0, 30.0);
    e.SetXstart(0.1);
    e.SetNumPoint(21);
    e.SetEnvMaxPt(80);
    e.SetEnvMaxDz(0.05);
    e.SetTernaryPressure(250.0);
    std::string bytes;
    {
        BinaryFile file(Text(), Text("engine"), BinaryFile::Tagged);
        ASSERT_TRUE(file.OpenInMemory());
        IQuarnBinaryFile f(file);
        ASSERT_TRUE(e.Store(&f));
        // The bytes are copied out before the scope ends, since the in-memory file is destroyed
        // with it and the next block opens a new file on them.
        bytes = file.MemoryContents();
    }
    {
        BinaryFile file(Text(), Text("engine"), BinaryFile::Tagged);
        ASSERT_TRUE(file.OpenInMemory(bytes));
        IQuarnBinaryFile f(file);
        // Starts under another name so that "stored" can only have come from the record.
        FFPropEng r("other");
        ASSERT_TRUE(r.Recall(&f));
        EXPECT_STREQ(r.GetName(), "stored");
        EXPECT_STREQ(r.GetNotes(), "notes");
        EXPECT_EQ(r.GetPlotSpecType(), 1);
        EXPECT_EQ(r.GetBinaryCalculateType(), 4);
        EXPECT_EQ(r.GetTempInput(0), 50.0);
        EXPECT_EQ(r.GetPressInputForPT(0), 300.0);
        EXPECT_EQ(r.GetXstart(), 0.1);
        EXPECT_EQ(r.GetNumPoint(), 21);
        EXPECT_EQ(r.GetEnvMaxPt(), 80);
        EXPECT_EQ(r.GetEnvMaxDz(), 0.05);
        EXPECT_EQ(r.GetTernaryPressure(), 250.0);
    }
    // A version-2 record: the later fields keep their defaults.
    {
        BinaryFile file(Text(), Text("engine"), BinaryFile::Tagged);
        ASSERT_TRUE(file.OpenInMemory());
        IQuarnBinaryFile f(file);
        // Between BeginRecord and EndRecord the order and width of the writes are the format.
        // Recall reads them back in the same sequence, so a field added, dropped or moved here
        // shifts all that follow it.
        ASSERT_TRUE(f.BeginRecord(2));
        f.WriteByte(0);
        f.WriteCPString(Text("old"));
        f.WriteCPString(Text(""));
        for (int v : {0, 0, 1, 1, 0}) f.WriteInt(v);
        f.WriteByte(1);
        f.WriteInt(1);
        f.WriteDouble(700.0);
        f.WriteByte(0);
        f.WriteDouble(150.0);
        f.WriteDouble(30.0);
        f.WriteInt(1);
        ASSERT_TRUE(f.EndRecord());
        bytes = file.MemoryContents();
    }
    {
        BinaryFile file(Text(), Text("engine"), BinaryFile::Tagged);
        ASSERT_TRUE(file.OpenInMemory(bytes));
        IQuarnBinaryFile f(file);
        FFPropEng r("other");
        ASSERT_TRUE(r.Recall(&f));
        EXPECT_STREQ(r.GetName(), "old");
        EXPECT_EQ(r.GetPressInput(0), 700.0);
        EXPECT_EQ(r.GetTernaryPressure(), 150.0);
        EXPECT_EQ(r.GetTernaryCalculateType(), 1);
        // From here on the values were not in the old record and must equal those of a fresh
        // engine, such as 51 points, an end of 1.0 and 60 envelope points.
        EXPECT_EQ(r.GetPressInputLengthForPT(), 0);
        EXPECT_EQ(r.GetXend(), 1.0);
        EXPECT_EQ(r.GetNumPoint(), 51);
        EXPECT_EQ(r.GetFracType(), 0);
        EXPECT_EQ(r.GetEnvMaxPt(), 60);
        EXPECT_EQ(r.GetEnvMaxDz(), 0.1);
        EXPECT_EQ(r.EnvAvgIter(), 3);
    }
}
