// The case record of a fluid-phase data set: a round trip of every field,
// records of the older versions written here by a small writer that follows
// the record's layout, the fix-ups, and counts that do not fit the record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "nexum/BinaryFile.h"
#include "nexum/Plots.h"
#include "regression/DataSetOF.h"
#include "regression/ErrorPropagation.h"
#include "regression/Herrington.h"
#include "ruz/ImportCase.h"
#include "support/RecallInstance.h"

using namespace importtest;
using testsupport::RecallInstance;

namespace {

// The record of a version, item by item, for n components and rows of
// default values; types are DataSource, DataType and OFType.
// cutRow: the record ends inside that row, after its weights.
std::string Record(int version, int n, const int types[3], int rows, uint32_t rowCount = 0xFFFFFFFFu,
                   int cutRow = -1) {
    BinaryFile f("", "fpds.rec", BinaryFile::Tagged);
    f.OpenInMemory();
    f.WriteReference(0);  // experiment
    for (int k = 0; k < 3; ++k) version == 1 ? f.WriteShort(types[k]) : f.WriteInt(types[k]);
    f.WriteDouble(2.5);  // weight
    f.WriteByte(1);
    f.WriteInt(n);
    f.WriteUInt(rowCount == 0xFFFFFFFFu ? static_cast<uint32_t>(rows) : rowCount);
    for (int r = 0; r < rows; ++r) {
        f.WriteUInt(1);
        for (double v : {1.0, 0.02, 0.5, -32767.0}) f.WriteDouble(v);
        if (r == cutRow) return f.MemoryContents();
        for (int a = 0; a < 3 * n; ++a) f.WriteDouble(0.001);
        for (double v : {300.0 + r, 50.0 + r, -32767.0, -32767.0}) f.WriteDouble(v);
        for (int a = 0; a < 7; ++a)
            for (int k = 0; k < n; ++k) f.WriteDouble(1.0 / n);
        for (int p = 0; p < 3; ++p) f.WriteInt(n - 1);
        for (int a = 0; a < 5; ++a) f.WriteDouble(-32767.0);
        for (int a = 0; a < 7 * n; ++a) f.WriteDouble(-32767.0);
    }
    f.WriteInt(0);  // basis
    // Model curves, block version 1: no ternary items.
    f.WriteUInt(1);
    f.WriteByte(0);
    f.WriteByte(1);
    f.WriteShort(0);
    f.WriteDouble(101.325);
    f.WriteDouble(300.0);
    f.WriteInt(20);
    // Error propagation: version, four settings, no quantiles.
    f.WriteUInt(1);
    for (int k = 0; k < 4; ++k) f.WriteDouble(0.0);
    f.WriteUInt(0);
    // Composition-error summary, block version 1: first half only.
    f.WriteUInt(1);
    f.WriteDouble(0.1);
    f.WriteDouble(0.2);
    f.WriteInt(3);
    for (int a = 0; a < 2 * n; ++a) f.WriteDouble(0.01);
    f.WriteInt(0);
    f.WriteText("old notes");
    f.WriteInt(0);
    f.WriteInt(0);
    f.WriteText("NotCalculated");
    f.WriteInt(1);
    f.WriteByte(0);
    if (version >= 2) f.WriteByte(0);  // no Herrington result
    if (version >= 3)
        for (int k = 0; k < 14; ++k)
            Viewable::StorePlotParameters(f, static_cast<const Dim2GraphControl*>(nullptr));
    if (version >= 4)
        for (int k = 0; k < 14; ++k) f.WriteReference(0);
    if (version >= 5) f.WriteReference(0);
    return f.MemoryContents();
}

class FluidPhaseDataSetStoreTest : public ImportCase {};

}  // namespace

TEST_F(FluidPhaseDataSetStoreTest, ASetComesBackWithEveryStoredValue) {
    Package({kMEK, kToluene});
    FluidPhaseDataSet set(experiment.get(), FluidPhaseDataSetObject);
    set.SetName(Text("Stored"));
    set.SetDataSetType(FluidPhaseDataSet::TPXY, false);
    set.SetObjectiveFunction(FluidPhaseDataSet::LiqVapComp);
    set.SetWeight(0.75);
    set.SetActiveInOptimization(false);
    for (int p = 0; p < 2; ++p) {
        set.AddRow();
        FluidPhaseDataSetRow& r = *set.Row(p);
        r.PointWeight = 0.5 + p;
        r.TemperatureStandardDeviation = 0.03;
        r.PressureStandardDeviation = 0.2;
        r.PointObjectiveFunction = 1e-3 * (p + 1);
        r.Temperature = 323.15 + p;
        r.Pressure = 15.51 + p;
        r.VapourStandardDeviation = {0.004, 0.005};
        r.HeavyLiquidStandardDeviation = {0.006, 0.007};
        r.ExperimentalActivityCoefficient = {1.3, 1.01};
        r.CalculatedSeparationFactor = {7.0, 8.0};
        r.CalculatedRelativeVolatility = {5.0, 6.0};
        r.CalculatedKFactor = {3.0, 4.0};
        set.SetDisplayComposition(0.0895, p, 0, FluidPhaseDataSet::LightLiquidPhase);
        set.SetDisplayComposition(0.2716, p, 0, FluidPhaseDataSet::VapourPhase);
    }
    set.Row(1)->NotSpecifiedIndex[2] = 0;
    set.SetBasisForComposition(FluidPhaseDataSet::MassBasis);
    set.GetModelCurves().NumberOfPoints = 33;
    set.GetModelCurves().TernarySlot[2] = 0;
    set.SetAutoUpdateCurves(1);
    ErrorPropagation& ep0 = set.GetErrorPropagation();
    ep0.SetTemperatureError(0.95);
    ep0.ClearQuantiles();
    for (double q : {10.0, 50.0, 90.0}) ep0.SetQuantile(q, ep0.NumberOfQuantiles());
    set.InitializeCompositionErrorStatistics();
    auto& stats = const_cast<FluidPhaseDataSet::CompositionErrorStatistics&>(set.GetCompositionErrorStatistics());
    stats.MaxDeviation = 0.04;
    stats.MaxErrorPoint = 2;
    stats.AverageCompositionDev = {0.01, 0.02};
    set.SetViewPage(3);
    set.SetCurvePlotSelection(2);
    set.SetErrorPropagationQuantity(4);
    // J 12.5 and D 3.25: the two values keep their places.
    set.SetHerrington(new Herrington(12.5, 3.25, Text("consistent")));
    auto* params = new Dim2GraphControl;
    params->Set(Text("XMin"), 0.25);
    set.AdoptPlot(FluidPhaseDataSet::TXYPlot, nullptr, params);

    BinaryFile f("", "fpds.rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    ASSERT_TRUE(set.StoreClassData(f));
    f.SeekTo(0);
    auto back = RecallInstance<FluidPhaseDataSet>(FluidPhaseDataSetObject);
    ASSERT_TRUE(back->RecallClassData(f, 5));
    EXPECT_EQ(f.Readable(), 0) << "the whole record was read";
    EXPECT_TRUE(back->RecallFixUp(5));

    EXPECT_EQ(back->GetDataSetType(), FluidPhaseDataSet::TPXY);
    EXPECT_EQ(back->GetObjFunType(), FluidPhaseDataSet::LiqVapComp);
    EXPECT_NE(back->GetObjectiveFunction(), nullptr);
    EXPECT_EQ(back->GetWeight(), 0.75);
    EXPECT_FALSE(back->IsActiveInOptimization());
    EXPECT_EQ(back->GetBasisForComposition(), FluidPhaseDataSet::MassBasis);
    EXPECT_EQ(back->GetNumberOfComponents(), 2);
    ASSERT_EQ(back->GetNumberOfPoints(), 2);
    for (int p = 0; p < 2; ++p) {
        const FluidPhaseDataSetRow& a = *set.Row(p);
        const FluidPhaseDataSetRow& b = *back->Row(p);
        EXPECT_EQ(b.PointWeight, a.PointWeight);
        EXPECT_EQ(b.TemperatureStandardDeviation, a.TemperatureStandardDeviation);
        EXPECT_EQ(b.PressureStandardDeviation, a.PressureStandardDeviation);
        EXPECT_EQ(b.PointObjectiveFunction, a.PointObjectiveFunction);
        EXPECT_EQ(b.Temperature, a.Temperature);
        EXPECT_EQ(b.Pressure, a.Pressure);
        EXPECT_EQ(b.VapourStandardDeviation, a.VapourStandardDeviation);
        EXPECT_EQ(b.HeavyLiquidStandardDeviation, a.HeavyLiquidStandardDeviation);
        EXPECT_EQ(b.LightLiquid, a.LightLiquid);
        EXPECT_EQ(b.Vapour, a.Vapour);
        EXPECT_EQ(b.DisplayLightLiquid, a.DisplayLightLiquid);
        EXPECT_EQ(b.DisplayVapour, a.DisplayVapour);
        EXPECT_EQ(b.ExperimentalActivityCoefficient, a.ExperimentalActivityCoefficient);
        // The calculated arrays keep their places (separation factors last).
        EXPECT_EQ(b.CalculatedKFactor, a.CalculatedKFactor);
        EXPECT_EQ(b.CalculatedRelativeVolatility, a.CalculatedRelativeVolatility);
        EXPECT_EQ(b.CalculatedSeparationFactor, a.CalculatedSeparationFactor);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(b.NotSpecifiedIndex[k], a.NotSpecifiedIndex[k]) << p << k;
    }
    EXPECT_EQ(back->GetNotes(), set.GetNotes());
    EXPECT_EQ(back->StatusKey(), "NotCalculated");
    EXPECT_EQ(back->GetAutoUpdateCurves(), 1);
    EXPECT_EQ(back->GetModelCurves().NumberOfPoints, 33);
    EXPECT_EQ(back->GetModelCurves().TernarySlot[2], 0);
    const ErrorPropagation& ep = back->GetErrorPropagation();
    EXPECT_EQ(ep.GetTemperatureError(), 0.95);
    EXPECT_EQ(ep.GetTemperatureStep(), ep0.GetTemperatureStep());
    ASSERT_EQ(ep.NumberOfQuantiles(), 3);
    for (int q = 0; q < 3; ++q) EXPECT_EQ(ep.Quantile(q)->Q, 10.0 + 40.0 * q);
    const auto& got = back->GetCompositionErrorStatistics();
    EXPECT_EQ(got.MaxDeviation, 0.04);
    EXPECT_EQ(got.MaxErrorPoint, 2);
    EXPECT_EQ(got.AverageCompositionDev, stats.AverageCompositionDev);
    EXPECT_EQ(back->GetViewPage(), 3);
    EXPECT_EQ(back->GetCurvePlotSelection(), 2);
    EXPECT_EQ(back->GetErrorPropagationQuantity(), 4);
    ASSERT_NE(back->GetHerrington(), nullptr);
    EXPECT_EQ(back->GetHerrington()->GetJ(), 12.5);
    EXPECT_EQ(back->GetHerrington()->GetD(), 3.25);
    EXPECT_EQ(back->GetHerrington()->ResultKey(), "consistent");
    ASSERT_NE(back->GetPlotParameters(FluidPhaseDataSet::TXYPlot), nullptr);
    EXPECT_EQ(back->GetPlotParameters(FluidPhaseDataSet::TXYPlot)->Get(Text("XMin")), 0.25);
    EXPECT_EQ(back->GetPlot(FluidPhaseDataSet::TXYPlot), nullptr);
}

TEST_F(FluidPhaseDataSetStoreTest, OlderRecordsAndTheirFixUps) {
    Package({kMEK, kToluene});
    // Version 1: the three type fields as 16-bit values (a ".set" source,
    // liquid-liquid data, separation factors).
    {
        const int types[3] = {2, FluidPhaseDataSet::TXX, FluidPhaseDataSet::SepFactor};
        BinaryFile f("", "v1.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(1, 2, types, 2)));
        auto set = RecallInstance<FluidPhaseDataSet>(FluidPhaseDataSetObject);
        ASSERT_TRUE(set->RecallClassData(f, 1));
        EXPECT_TRUE(set->RecallFixUp(1));
        EXPECT_EQ(set->GetDataSource(), 2);
        EXPECT_EQ(set->GetDataSetType(), FluidPhaseDataSet::TXX);
        EXPECT_EQ(set->GetObjFunType(), FluidPhaseDataSet::SepFactor);
        EXPECT_NE(set->GetObjectiveFunction(), nullptr);
        EXPECT_EQ(set->GetNumberOfPoints(), 2);
        EXPECT_EQ(set->GetPressure(1), 51.0);
        EXPECT_EQ(set->GetNotes(), "old notes");
        // Block version 1 of the summary: its second half keeps the defaults.
        const auto& stats = set->GetCompositionErrorStatistics();
        EXPECT_EQ(stats.MaxError, 0.2);
        EXPECT_EQ(stats.MaxErrorPoint, 3);
        EXPECT_EQ(stats.AverageDeviation, kEmpty);
        EXPECT_EQ(stats.AverageCompositionDev, (std::vector<double>{kEmpty, kEmpty}));
    }
    // A stored objective function its kind forbids: the set holds none.
    {
        const int types[3] = {0, FluidPhaseDataSet::SolubilityData, FluidPhaseDataSet::ActivityCoeff};
        BinaryFile f("", "v5.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(5, 2, types, 1)));
        auto set = RecallInstance<FluidPhaseDataSet>(FluidPhaseDataSetObject);
        ASSERT_TRUE(set->RecallClassData(f, 5));
        EXPECT_TRUE(set->RecallFixUp(5));
        EXPECT_EQ(set->GetObjectiveFunction(), nullptr);
        EXPECT_EQ(set->GetObjFunType(), FluidPhaseDataSet::NoObjectiveFunction);
    }
    // Three components below version 5: the two-dimensional plots go; two
    // components, or version 5, keep them.
    struct Case {
        int version, n;
        bool kept;
    } cases[] = {{4, 3, false}, {3, 3, false}, {4, 2, true}, {5, 3, true}};
    for (const Case& c : cases) {
        const int types[3] = {0, FluidPhaseDataSet::TPXY, FluidPhaseDataSet::ActivityCoeff};
        BinaryFile f("", "plots.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(c.version, c.n, types, 1)));
        auto set = RecallInstance<FluidPhaseDataSet>(FluidPhaseDataSetObject);
        ASSERT_TRUE(set->RecallClassData(f, c.version)) << c.version;
        set->AdoptPlot(0, new TwoDimPlot(set.get()), new Dim2GraphControl);
        set->AdoptPlot(13, new TwoDimPlot(set.get()), new Dim2GraphControl);
        EXPECT_TRUE(set->RecallFixUp(c.version));
        EXPECT_EQ(set->GetPlot(0) != nullptr, c.kept) << c.version << " " << c.n;
        EXPECT_EQ(set->GetPlot(13) != nullptr, c.kept) << c.version << " " << c.n;
        // The settings records stay with the set either way.
        EXPECT_NE(set->GetPlotParameters(0), nullptr);
    }
}

TEST_F(FluidPhaseDataSetStoreTest, CountsBeyondTheRecordEndTheRecall) {
    const int types[3] = {0, FluidPhaseDataSet::TPXY, FluidPhaseDataSet::ActivityCoeff};
    // A row count far beyond the bytes left: no rows are made.
    {
        BinaryFile f("", "rows.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(5, 2, types, 1, 0x7FFFFFF0u)));
        auto set = RecallInstance<FluidPhaseDataSet>(FluidPhaseDataSetObject);
        EXPECT_FALSE(set->RecallClassData(f, 5));
        EXPECT_EQ(set->GetNumberOfPoints(), 0);
    }
    // A component count beyond the record.
    {
        BinaryFile f("", "nc.rec", BinaryFile::Tagged);
        f.OpenInMemory();
        f.WriteReference(0);
        for (int t : types) f.WriteInt(t);
        f.WriteDouble(1.0);
        f.WriteByte(1);
        f.WriteInt(2000000000);
        f.WriteUInt(1);
        f.SeekTo(0);
        auto set = RecallInstance<FluidPhaseDataSet>(FluidPhaseDataSetObject);
        EXPECT_FALSE(set->RecallClassData(f, 5));
        EXPECT_EQ(set->GetNumberOfPoints(), 0);
    }
    // A record cut inside its second row of three: every row is there, the
    // cut one with what was read, the rest with their defaults.
    {
        BinaryFile f("", "cut.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Record(5, 2, types, 3, 0xFFFFFFFFu, 1)));
        auto set = RecallInstance<FluidPhaseDataSet>(FluidPhaseDataSetObject);
        EXPECT_FALSE(set->RecallClassData(f, 5));
        ASSERT_EQ(set->GetNumberOfPoints(), 3);
        EXPECT_EQ(set->GetTemperature(0), 300.0);
        EXPECT_EQ(set->GetTemperatureStandardDeviation(1), 0.02);
        EXPECT_EQ(set->GetTemperature(1), 298.15);
        EXPECT_EQ(set->GetTemperatureStandardDeviation(2), 0.01);
    }
}
