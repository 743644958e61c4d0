// The host's property table: layout, axes, commands and a calculated table
// read through its host variables.
#include <gtest/gtest.h>

#include <memory>

#include "MethaneTable.h"
#include "nexum/Plots.h"
#include "nexum/Variables.h"
#include "streams/PropertyViewer.h"
#include "streams/StreamCase.h"
#include "support/HostVariables.h"

using namespace streamtest;
using namespace testsupport;

TEST_F(StreamCase, NewTableAndItsCommands) {
    PropViewerTable t(nullptr, Text("table"));
    EXPECT_EQ(t.Status(), PropViewGrid::NoFluidPackage);
    EXPECT_EQ(Value(t, ":Boolean.303"), 0);
    EXPECT_EQ(Value(t, ":Boolean.304"), 0);
    EXPECT_EQ(t.Columns().size(), 4u);  // the intensive variables: no components yet
    ASSERT_EQ(t.Displayed().size(), 1u);  // the empty key
    EXPECT_EQ(TextOf(t, ":Status.300"), FindString(Text("NoFluidPackage")));

    // One column, and no Y axis: nothing to delete, no slice to move; both answer 1.
    while (t.Columns().size() > 1) EXPECT_TRUE(t.Message(Text("DeleteColumn")));
    EXPECT_TRUE(t.Message(Text("DeleteColumn")));
    EXPECT_EQ(t.Columns().size(), 1u);
    EXPECT_TRUE(t.Message(Text("MoveSliceDown")));
    EXPECT_EQ(t.Slice(), 0);

    // A stream name no stream has: reported, nothing changes.
    plat::HostLog().Clear();
    EXPECT_TRUE(t.Message(Text("addstream Nowhere")));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"PropTableNoSuchStream"}));
    EXPECT_TRUE(t.Grid().Streams().empty());
}

TEST_F(StreamCase, TableOnPengRobinsonMethane) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    PropViewerTable t(nullptr, Text("table"));
    t.SetFluidPackage(fp, 1);
    EXPECT_EQ(t.Columns().size(), 5u);

    // Y with 70000 steps, beyond the 60000 an axis takes: refused, the
    // steps stay 20, and X then takes them.
    Specify(t, ":Enum.301", 1);  // temperature
    Specify(t, ":ExtraData.305", 70000);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "SpecRange"));
    EXPECT_EQ(Value(t, ":ExtraData.305"), 20);
    Specify(t, ":Enum.300", 2);  // pressure
    EXPECT_EQ(Value(t, ":ExtraData.302"), 20);

    // A small table: temperature 0..100 C in 3 slices, pressure 100..300 kPa
    // in 3 steps. The host reads and writes temperatures in kelvin.
    Specify(t, ":ExtraData.305", 3);
    Specify(t, ":ExtraData.303", 273.15);
    Specify(t, ":ExtraData.304", 373.15);
    Specify(t, ":ExtraData.300", 100.0);
    Specify(t, ":ExtraData.301", 300.0);
    EXPECT_EQ(t.Status(), PropViewGrid::CalculatedOK);
    Specify(t, ":Selection.300", FenwixEnums::Density);
    EXPECT_TRUE(t.Message(Text("AddProperty Density")));
    EXPECT_TRUE(t.Message(Text("AddProperty Density again")));
    EXPECT_EQ(t.Selected().size(), 1u);
    EXPECT_EQ(t.Columns().size(), 6u);
    ASSERT_EQ(t.Grid().RowCount(), 9u);
    // The first slice (0 C) shows three rows, pressure in the third column.
    ASSERT_EQ(t.Displayed().size(), 3u);
    EXPECT_DOUBLE_EQ(Value(t, ":ExtraData.310.1.0"), 273.15);
    EXPECT_EQ(Value(t, ":ExtraData.310.2.2"), 300.0);
    // Methane at 0 C and 300 kPa is a gas: the bulk density is unset, the
    // vapour's in kmol/m3 near P/RT.
    EXPECT_TRUE(t.Message(Text("MoveSliceUp")));
    EXPECT_TRUE(t.Message(Text("MoveSliceUp")));
    EXPECT_TRUE(t.Message(Text("MoveSliceUp")));  // at the last slice: nothing moves
    EXPECT_EQ(t.Slice(), 2);
    EXPECT_DOUBLE_EQ(Value(t, ":ExtraData.310.1.0"), 373.15);
    EXPECT_EQ(Value(t, ":ExtraData.311.0.4"), 200.0);
    EXPECT_DOUBLE_EQ(Value(t, ":ExtraData.311.1.4"), 323.15);
    EXPECT_EQ(TextOf(t, ":Name.310.5").str().rfind("[", 0), std::string::npos);
}

TEST_F(StreamCase, TwoDimensionalPlotOfTheTable) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    PropViewerTable t(nullptr, Text("table"));
    t.SetFluidPackage(fp, 1);
    EXPECT_TRUE(MethaneTable(t));
    ASSERT_EQ(t.Status(), PropViewGrid::CalculatedOK);

    // No data set: an empty plot, the legend hidden.
    auto* plot = dynamic_cast<TwoDimPlot*>(AskPlot(t, "ThePlot"));
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->DataSetCount(), 0);
    EXPECT_EQ(plot->Legend().Layout(Text("Flag1")), 0.0);
    EXPECT_EQ(plot->XAxis().DisplayLabel(), FindString(Text("Pressure")));

    // One data set, the vapour's density: its legend is the y axis's label.
    Specify(t, ":Enum.305.0", 5);
    Specify(t, ":Enum.306.0", 0);
    EXPECT_EQ(Value(t, ":Boolean.307"), 1);
    plot = dynamic_cast<TwoDimPlot*>(AskPlot(t, "ThePlot"));
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->DataSetCount(), 1);
    const Text legend = plot->DataSet(1)->Legend();
    EXPECT_EQ(legend.str().rfind("[" + PropViewerTable::PhaseLabel(0).str() + "] :Density", 0), 0u) << legend.str();
    EXPECT_EQ(plot->YAxis().DisplayLabel(), legend);
    EXPECT_TRUE(plot->YAxis().CurrentUnit().IsEmpty());
    EXPECT_EQ(plot->Legend().Layout(Text("Flag2")), 0.0);

    // Two data sets (the bulk temperature as the second): the legend shows;
    // a bulk legend is the name alone.
    Specify(t, ":Enum.305.1", 1);
    plot = dynamic_cast<TwoDimPlot*>(AskPlot(t, "ThePlot"));
    ASSERT_EQ(plot->DataSetCount(), 2);
    EXPECT_EQ(plot->Legend().Layout(Text("Flag1")), 1.0);
    EXPECT_EQ(plot->DataSet(2)->Legend(), FindString(Text("Temperature")) + Text(" (") +
                                              t.Grid().TemperatureVar().UnitText() + Text(")"));
    const std::vector<plat::PlotSeries> series = plat::EvaluatePlot(plot);
    ASSERT_EQ(series.size(), 2u);
    EXPECT_EQ(series[0].x, (std::vector<double>{100.0, 200.0, 300.0}));
    // The vapour's mass density near M P/RT (kg/m3) at 20 C: 0.658 at 100 kPa.
    ASSERT_EQ(series[0].y.size(), 3u);
    EXPECT_NEAR(series[0].y[0], 16.04246 * 100.0 / (8.314462618 * 293.15), 0.01 * 0.658);
    EXPECT_GT(series[0].y[2], series[0].y[1]);
    // The host reads temperatures in kelvin.
    EXPECT_EQ(series[1].y, (std::vector<double>(3, 293.15)));
}

// With a Y variable the 2-D plot draws one line per slice (one isotherm
// each), named by its Y value, instead of one line through every grid row.
TEST_F(StreamCase, TwoDimensionalPlotHasOneLinePerSlice) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    PropViewerTable t(nullptr, Text("table"));
    t.SetFluidPackage(fp, 1);
    ASSERT_TRUE(MethaneTable(t));
    Specify(t, ":Enum.301", 1);  // temperature, 0 to 100 C (the host gives kelvin)
    Specify(t, ":ExtraData.303", 273.15);
    Specify(t, ":ExtraData.304", 373.15);
    ASSERT_EQ(t.Status(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(t.Grid().RowCount(), 9u);
    Specify(t, ":Enum.305.0", 5);  // the density
    auto* plot = dynamic_cast<TwoDimPlot*>(AskPlot(t, "ThePlot"));
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->DataSetCount(), 3);
    const std::vector<plat::PlotSeries> series = plat::EvaluatePlot(plot);
    const double T[3] = {0.0, 50.0, 100.0};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(series[s].x, (std::vector<double>{100.0, 200.0, 300.0})) << s;
        ASSERT_EQ(series[s].y.size(), 3u);
        // Ideal-gas density M P / (R T) within 1 % at these pressures.
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(series[s].y[j], 16.04246 * series[s].x[j] / (8.314462618 * (T[s] + 273.15)),
                        0.01 * series[s].y[j]) << s << " " << j;
        EXPECT_NE(plot->DataSet(s + 1)->Legend().str().find(Text::Format("%g", T[s]).str()), std::string::npos)
            << plot->DataSet(s + 1)->Legend().str();
    }
    EXPECT_EQ(plot->Legend().Layout(Text("Flag1")), 1.0);
}

TEST_F(StreamCase, ThreeDimensionalPlotNeedsBothAxes) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    PropViewerTable t(nullptr, Text("table"));
    t.SetFluidPackage(fp, 1);
    plat::HostLog().Clear();
    Specify(t, ":Boolean.300", 1);
    // A table without data switches without asking.
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Response, "DeletePropertyTableInfo"));
    EXPECT_EQ(Value(t, ":Boolean.300"), 1);
    Specify(t, ":Enum.300", 2);
    EXPECT_EQ(AskPlot(t, "ThePlot"), nullptr);

    Specify(t, ":Enum.301", 1);
    // With the 3-D flag the X choices leave out Y; the Y choices always leave out X.
    EXPECT_EQ(Choices(t, ":Enum.300"), (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(Choices(t, ":Enum.301"), (std::vector<int>{0, 1, 3, 4}));
    Specify(t, ":ExtraData.305", 3);
    Specify(t, ":ExtraData.300", 100.0);
    Specify(t, ":ExtraData.301", 300.0);
    Specify(t, ":ExtraData.303", 273.15);
    Specify(t, ":ExtraData.304", 373.15);
    Specify(t, ":Enum.305.0", 3);  // the enthalpy
    ASSERT_EQ(t.Status(), PropViewGrid::CalculatedOK);
    auto* plot = dynamic_cast<ThreeDimPlot*>(AskPlot(t, "ThePlot"));
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->DataSetCount(), 1);
    EXPECT_EQ(plot->DataSets()[0]->rowLength, 3);
    EXPECT_EQ(plot->ZAxis().DisplayLabel(), FindString(Text("Enthalpy")));
    EXPECT_EQ(plot->YAxis().DisplayLabel(), FindString(Text("Temperature")));
    const std::vector<plat::PlotSeries> s = plat::EvaluatePlot(plot);
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].z.size(), 9u);
    // Methane's enthalpy rises with temperature at every pressure.
    EXPECT_GT(s[0].z[8], s[0].z[2]);
    // The phases present after the calculation: the vapour and the bulk.
    EXPECT_EQ(Choices(t, ":Enum.304"), (std::vector<int>{0, 10}));

    // Y freed (an empty value in its column): no surface, "ThePlot" is null.
    Specify(t, ":ExtraData.310.1.0", kEmpty);
    EXPECT_EQ(AskPlot(t, "ThePlot"), nullptr);
    EXPECT_EQ(t.Plot3D(), nullptr);
}

TEST_F(StreamCase, TableCommandsOfTheHost) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto* t = new PropViewerTable(nullptr, Text("table"));
    t->SetFluidPackage(fp, 1);
    EXPECT_TRUE(MethaneTable(*t));
    // The fixed temperature in the bulk column takes a value; the pressure
    // range and a phase column are results.
    auto status = [&](const char* path) {
        ModifyState state = ModifyNotSpecified;
        int flag = -1;
        t->VariableStatus(VarDescription(Text(path)), state, flag);
        return state;
    };
    EXPECT_EQ(status(":ExtraData.310.1"), ModifySpecified);
    EXPECT_EQ(status(":ExtraData.310.2"), ModifyCalculated);
    EXPECT_EQ(t->GetEDVarType(VarDescription(Text(":ExtraData.310.1"))), 1);
    EXPECT_EQ(t->GetEDVarType(VarDescription(Text(":ExtraData.300"))), 2);
    EXPECT_EQ(TextOf(*t, "Point.300.3"), Text("3"));
    EXPECT_EQ(Length(*t, "Name.302"), static_cast<int>(t->Columns().size()));

    // A destructive change of a table with data is asked first; a no keeps it.
    plat::Host().Answer("DeletePropertyTableInfo", 0);
    Specify(*t, ":Boolean.302", 0);
    EXPECT_EQ(Value(*t, ":Boolean.302"), 1);
    EXPECT_EQ(t->Grid().RowCount(), 3u);

    plat::HostLog().Clear();
    EXPECT_TRUE(t->Message(Text("OpenPage")));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::View, "ViewCompact"));
    Specify(*t, "PageNumber.0", 2);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::View, "CloseView"), 3);
    EXPECT_EQ(t->PageNumber(), 2);

    // "Delete" asks; a no keeps the table, a yes marks it.
    plat::Host().Answer("ConfirmDeletePropViewExp", 0);
    EXPECT_TRUE(t->Message(Text("Delete")));
    EXPECT_FALSE(t->ToBeDeleted());
    plat::Host().Answer("ConfirmDeletePropViewExp", 1);
    EXPECT_TRUE(t->Message(Text("Delete")));
    EXPECT_TRUE(t->ToBeDeleted());
    EXPECT_EQ(plat::DeleteMarkedObjects(), 1);
}
