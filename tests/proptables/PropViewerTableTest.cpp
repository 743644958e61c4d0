// The host's property table: layout, axes, commands and a calculated table
// read through its host variables.
#include <gtest/gtest.h>

#include <memory>

#include "nexum/Variables.h"
#include "streams/PropertyViewer.h"
#include "streams/StreamCase.h"

using namespace streamtest;

namespace {
double Get(PropViewerTable& t, const char* path) {
    return t.Value(VarDescription(Text(path)));
}
void Put(PropViewerTable& t, const char* path, double v) {
    t.Specify(VarDescription(Text(path)), v);
}
}  // namespace

TEST_F(StreamCase, NewTableAndItsCommands) {
    PropViewerTable t(nullptr, Text("table"));
    EXPECT_EQ(t.Status(), PropViewGrid::NoFluidPackage);
    EXPECT_EQ(Get(t, ":Boolean.303"), 0);
    EXPECT_EQ(Get(t, ":Boolean.304"), 0);
    EXPECT_EQ(t.Columns().size(), 4u);  // the intensive variables: no components yet
    ASSERT_EQ(t.Displayed().size(), 1u);  // the empty key
    EXPECT_EQ(t.TextValue(VarDescription(Text(":Status.300"))), FindString(Text("NoFluidPackage")));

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

    // Y with 70000 steps, then X: X gets the cap of 60000.
    Put(t, ":Enum.301", 1);  // temperature
    Put(t, ":ExtraData.305", 70000);
    EXPECT_EQ(Get(t, ":ExtraData.305"), 60000);
    Put(t, ":Enum.300", 2);  // pressure
    EXPECT_EQ(Get(t, ":ExtraData.302"), 60000);

    // A small table: temperature 0..100 C in 3 slices, pressure 100..300 kPa
    // in 3 steps. The host reads and writes temperatures in kelvin.
    Put(t, ":ExtraData.305", 3);
    Put(t, ":ExtraData.303", 273.15);
    Put(t, ":ExtraData.304", 373.15);
    Put(t, ":ExtraData.300", 100.0);
    Put(t, ":ExtraData.301", 300.0);
    EXPECT_EQ(t.Status(), PropViewGrid::CalculatedOK);
    Put(t, ":Selection.300", FenwixEnums::Density);
    EXPECT_TRUE(t.Message(Text("AddProperty Density")));
    EXPECT_TRUE(t.Message(Text("AddProperty Density again")));
    EXPECT_EQ(t.Selected().size(), 1u);
    EXPECT_EQ(t.Columns().size(), 6u);
    ASSERT_EQ(t.Grid().Rows().size(), 9u);
    // The first slice (0 C) shows three rows, pressure in the third column.
    ASSERT_EQ(t.Displayed().size(), 3u);
    EXPECT_DOUBLE_EQ(Get(t, ":ExtraData.310.1.0"), 273.15);
    EXPECT_EQ(Get(t, ":ExtraData.310.2.2"), 300.0);
    // Methane at 0 C and 300 kPa is a gas: the bulk density is unset, the
    // vapour's in kmol/m3 near P/RT.
    EXPECT_TRUE(t.Message(Text("MoveSliceUp")));
    EXPECT_TRUE(t.Message(Text("MoveSliceUp")));
    EXPECT_TRUE(t.Message(Text("MoveSliceUp")));  // at the last slice: nothing moves
    EXPECT_EQ(t.Slice(), 2);
    EXPECT_DOUBLE_EQ(Get(t, ":ExtraData.310.1.0"), 373.15);
    EXPECT_EQ(Get(t, ":ExtraData.311.0.4"), 200.0);
    EXPECT_DOUBLE_EQ(Get(t, ":ExtraData.311.1.4"), 323.15);
    EXPECT_EQ(t.TextValue(VarDescription(Text(":Name.310.5"))).str().rfind("[", 0), std::string::npos);
}
