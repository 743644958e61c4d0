// The stream's host face: temperatures in degrees Celsius, range checks,
// statuses and sizes, texts, "SpecAs" and the phases offered to copy.
#include "StreamCase.h"
#include "nexum/UnitConv.h"
#include "support/HostVariables.h"

using namespace streamtest;
using namespace FenwixEnums;
using testsupport::Dims;
using testsupport::Specify;
using testsupport::TextOf;
using testsupport::Value;

TEST_F(StreamCase, HostTemperaturesAndRanges) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    s->ready = false;
    // Kelvin at the variable; the host shows degrees Celsius (see the script test).
    EXPECT_EQ(Value(*s, ":Temperature.300.0"), kEmpty) << "not -33040.15";
    Specify(*s, ":Temperature.300.0", 300.0);
    EXPECT_DOUBLE_EQ(s->Temperature(), 300.0);
    EXPECT_DOUBLE_EQ(Value(*s, ":Temperature.300.0"), 300.0);
    EXPECT_EQ(s->GetEDVarType(VarDescription(Text(":Temperature.300.0"))), 1);
    s->SetFeedSpec(1, 26.85);  // the library's own setter takes degrees Celsius
    EXPECT_NEAR(s->Temperature(), 300.0, 1e-12);

    plat::HostLog().Clear();
    Specify(*s, ":VapourFraction.300.0", 1.5);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange"}));
    Specify(*s, ":VapourFraction.300.0", 0.3);
    EXPECT_DOUBLE_EQ(Value(*s, ":VapourFraction.300.0"), 0.3);
    Specify(*s, ":VapourFraction.300.0", kEmpty);
    EXPECT_EQ(Value(*s, ":VapourFraction.300.0"), kEmpty) << "the empty value clears it";
    Specify(*s, ":VapourFraction.300.0", 5e-9);
    EXPECT_EQ(Value(*s, ":VapourFraction.300.0"), 0.0);

    plat::HostLog().Clear();
    Specify(*s, ":Pressure.300.0", 0.0);
    Specify(*s, ":Pressure.300.1", 100.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange", "SpecRange"}));
    EXPECT_EQ(s->Pressure(), kEmpty);
    Specify(*s, ":Pressure.300.0", 500.0);
    EXPECT_DOUBLE_EQ(Value(*s, ":Pressure.300.0"), 500.0);

    // Statuses: given values are editable, results are not.
    ModifyState state = ModifyNotSpecified;
    int flag = -1;
    s->VariableStatus(VarDescription(Text(":Pressure.300.0")), state, flag);
    EXPECT_EQ(state, ModifySpecified);
    s->SetStreamFlashType(QuarnFlashType::PTFlash, false);
    s->VariableStatus(VarDescription(Text(":Enthalpy.300.0")), state, flag);
    EXPECT_EQ(state, ModifyCalculated);
    s->VariableStatus(VarDescription(Text(":Entropy.300.0")), state, flag);
    EXPECT_EQ(state, ModifyCalculated);
}

TEST_F(StreamCase, HostTextsSizesAndCommands) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    s->SetName(Text("feed"));
    SetFeed(*s, {0.4, 0.6});
    s->flash.phases = {{Vapour, 0.25, {0.7, 0.3}}, {Liquid1, 0.75, {0.3, 0.7}}};
    Specify(*s, ":Pressure.300.0", 500.0);
    Specify(*s, ":Temperature.300.0", 300.0);
    ASSERT_EQ(s->Status(), StreamCalculation::Solved);
    EXPECT_EQ(Value(*s, ":Choice.301"), StreamCalculation::Solved);
    EXPECT_EQ(Value(*s, ":Index.301"), 2.0) << "two phases";
    EXPECT_EQ(TextOf(*s, "Name.300.0"), "feed");
    EXPECT_EQ(TextOf(*s, "Name.300.1"), "Vapour");
    EXPECT_EQ(TextOf(*s, "Name.300.2"), "Liquid");
    EXPECT_EQ(TextOf(*s, "ErrorText.300"), FindString("SolvedQuarnStream"));
    EXPECT_FALSE(TextOf(*s, "ComponentName.300.1").IsEmpty());
    EXPECT_TRUE(TextOf(*s, "ComponentName.300.5").IsEmpty());
    EXPECT_DOUBLE_EQ(Value(*s, ":ExtraData.300.1.0"), 0.7);

    const std::vector<int> dims = Dims(*s, ":ExtraData.300");
    ASSERT_EQ(dims.size(), 2u);
    EXPECT_EQ(dims[0], 3);
    EXPECT_EQ(dims[1], 2);

    // "SpecAs" without a source, or with the stream itself, does nothing.
    const double before = s->Temperature();
    EXPECT_TRUE(s->Message("SpecAs"));
    EXPECT_TRUE(s->AttachObject(s.get(), VarDescription(Text("QuarnStreamObject.301"))));
    Specify(*s, ":Choice.306", 1);
    EXPECT_TRUE(s->Message("SpecAs"));
    EXPECT_EQ(s->AttachedObject(VarDescription(Text("QuarnStreamObject.301"))), s.get());
    EXPECT_EQ(Value(*s, ":Choice.306"), 1.0);
    EXPECT_DOUBLE_EQ(s->Temperature(), before);
    EXPECT_TRUE(s->Message("ClearSpecAs"));

    // From another stream's liquid: its phases are offered, then copied.
    auto copy = Stream(fp);
    EXPECT_TRUE(copy->AttachObject(s.get(), VarDescription(Text("QuarnStreamObject.301"))));
    VariableNameInfo info(Text(":Choice.306"));
    VarEnumInfo* phases = copy->GetEnumInfo(info);
    ASSERT_NE(phases, nullptr);
    ASSERT_EQ(phases->Length(), 3);
    EXPECT_EQ(phases->Entry(0)->label, "Feed");
    EXPECT_EQ(phases->Entry(2)->label, "Liquid(2)");
    Specify(*copy, ":Choice.306", 2);
    copy->flash.phases = {{Liquid1, 1.0, {0.3, 0.7}}};
    EXPECT_TRUE(copy->Message("SpecAs"));
    EXPECT_EQ(Feed(*copy), (std::vector<double>{0.3, 0.7}));
    EXPECT_DOUBLE_EQ(copy->Temperature(), 300.0);
    EXPECT_EQ(copy->AttachedObject(VarDescription(Text("QuarnStreamObject.301"))), nullptr) << "source cleared";

    // A source with no phases offers only the feed.
    auto bare = Stream(fp);
    EXPECT_TRUE(copy->AttachObject(bare.get(), VarDescription(Text("QuarnStreamObject.301"))));
    phases = copy->GetEnumInfo(info);
    ASSERT_EQ(phases->Length(), 1);
    EXPECT_EQ(phases->Entry(0)->label, "Feed");
    // The source dies: the copy forgets it.
    bare.reset();
    EXPECT_EQ(copy->AttachedObject(VarDescription(Text("QuarnStreamObject.301"))), nullptr);
}

TEST_F(StreamCase, UnitTextsOfTheHostTypes) {
    EXPECT_EQ(UnitConvList(1)->DefUnitConv(30000), "C");
    EXPECT_EQ(UnitConvList(2)->DefUnitConv(30000), "kPa");
    EXPECT_EQ(UnitConvList(21)->DefUnitConv(30000), "kJ/kmol");
    EXPECT_EQ(UnitConvList(65)->DefUnitConv(30000), "");
    EXPECT_EQ(UnitConvList(12345)->DefUnitConv(30000), "");
    // The stream's type names reach their codes.
    EXPECT_EQ(VarDescription(Text(":VapourFraction.300")).Type(), 0);
    EXPECT_EQ(VarDescription(Text(":Index.301")).Type(), 100);
    EXPECT_EQ(VarDescription(Text(":DeltaTemp.303")).Type(), 1517);
}
