// The host face of a fluid-phase data set: typing points into the point
// tables (through the host, which shows temperatures in degrees Celsius),
// the shapes and titles of the tables, settings, legends, the objective
// functions offered per data kind, the ternary order commands, the
// percentage error and the error statistics of a calculated set.
#include <algorithm>

#include "FPDataCase.h"
#include "nexum/Variables.h"
#include "support/HostVariables.h"

using namespace fptest;
using namespace testsupport;
using F = FluidPhaseDataSet;

namespace {

// The experiment the set lives in, with a name of its own.
class NamedOwner : public TestOwner {
public:
    explicit NamedOwner(FluidPackage* fp) : TestOwner(fp), view(nullptr, ExperimentObject) {
        view.SetName(Text("Exp1"));
    }
    Viewable* OwnerView() override { return &view; }
    Viewable view;
};

class DataSetHost : public FPDataCase {
protected:
    F* BinarySet() {
        FluidPackage* fp = Package({kWater, kEthanol});
        owner = std::make_unique<NamedOwner>(fp);
        return NewSet();
    }
    static Text Key(const char* key) { return FindString(Text(key)); }
};

}  // namespace

TEST_F(DataSetHost, PointsTypedIntoTheTableThroughTheHost) {
    F* s = BinarySet();
    s->SetDataSetType(F::PXYConstantT, false);
    host.Bind("ds", s);
    const int resets = owner->optimizationResets;
    // A pressure in the empty line appends a point; its compositions stay empty.
    ASSERT_TRUE(
        Run("set ds :ExtraData.301.2.0 50\n"
            "expect value ds :ExtraData.301.2.0 50\n"
            "set ds :ExtraData.301.3.0 25\n"
            "expect value ds :ExtraData.301.3.0 25 1e-12\n"))
        << host.Output();
    ASSERT_EQ(s->GetNumberOfPoints(), 1);
    EXPECT_DOUBLE_EQ(s->GetTemperature(0), 298.15);
    for (int c = 4; c < 8; ++c)
        EXPECT_EQ(s->Value(VarDescription(Text::Format(":ExtraData.301.%d.0", c))), kEmpty);
    EXPECT_GT(owner->optimizationResets, resets);  // every entry asks for a new calculation
    EXPECT_EQ(s->GetErrorStatus(), F::NotCalculated);

    // The fraction of water completes ethanol's, which the user then cannot
    // edit; column 6 is the vapour fraction of water.
    ASSERT_TRUE(
        Run("set ds :ExtraData.301.4.0 0.4\n"
            "set ds :ExtraData.301.6.0 0.7\n"
            "expect value ds :ExtraData.301.5.0 0.6 1e-15\n"
            "expect value ds :ExtraData.301.7.0 0.3 1e-15\n"))
        << host.Output();
    EXPECT_DOUBLE_EQ(s->GetVapour(0, 0), 0.7);
    ModifyState state = ModifySpecified;
    int flag = 7;
    s->VariableStatus(VarDescription(Text(":ExtraData.301.5.0")), state, flag);
    EXPECT_EQ(state, ModifyCalculated);
    EXPECT_EQ(flag, 0);

    // The empty value deletes a point through its weight column; -1 is refused.
    ASSERT_TRUE(
        Run("set ds :ExtraData.301.2.1 60\n"
            "set ds :ExtraData.301.1.0 -1\n"
            "expect value ds :ExtraData.301.1.0 1\n"
            "set ds :ExtraData.301.1.0 -32767\n"))
        << host.Output();
    ASSERT_EQ(s->GetNumberOfPoints(), 1);
    EXPECT_DOUBLE_EQ(s->GetPressure(0), 60.0);

    // An empty temperature stays empty; one below 0 K reads as empty.
    ASSERT_TRUE(Run("set ds :ExtraData.301.3.0 -32767\nexpect value ds :ExtraData.301.3.0 -32767\n"))
        << host.Output();
    EXPECT_EQ(s->GetTemperature(0), kEmpty);
    s->SetTemperature(-5.0, 0);
    EXPECT_EQ(Value(*s, ":ExtraData.301.3.0"), kEmpty);
    EXPECT_EQ(Value(*s, ":Temperature.301.0"), kEmpty);
    // Cells beyond the table change nothing.
    Specify(*s, ":ExtraData.301.9.1", 0.5);
    EXPECT_DOUBLE_EQ(s->GetPressure(0), 60.0);
    EXPECT_EQ(s->GetNumberOfPoints(), 1);
}

// A point value no measurement can have is refused with SpecRange naming
// the cell, the value as typed and the range; the point keeps what it held
// and no point is added below the last.
TEST_F(DataSetHost, UnphysicalPointValuesAreRefused) {
    F* s = BinarySet();
    s->SetDataSetType(F::TXYConstantP, false);
    host.Bind("ds", s);
    ASSERT_TRUE(
        Run("set ds :ExtraData.301.2.0 101.325\n"
            "set ds :ExtraData.301.3.0 95.5\n"
            "set ds :ExtraData.301.4.0 0.4\n"
            "set ds :ExtraData.301.6.0 0.6\n"
            "expect noerror\n"))
        << host.Output();
    const struct {
        const char* cell;
        const char* typed;
        const char* shown;  // the value the message gives
    } cases[] = {{"2.0", "-5", "-5"},   {"2.0", "0", "0"},     {"2.0", "1e300", "1e+300"}, {"2.0", "nan", "nan"},
                 {"3.0", "-400", "-400"}, {"3.0", "-273.15", "-273.15"}, {"3.0", "inf", "inf"},   {"4.0", "7", "7"},
                 {"4.0", "-0.1", "-0.1"}, {"4.0", "nan", "nan"}, {"6.0", "1.5", "1.5"},     {"1.0", "-1", "-1"},
                 {"2.1", "-5", "-5"},   {"4.1", "2", "2"}};
    for (const auto& c : cases) {
        const std::string path = std::string(":ExtraData.301.") + c.cell;
        const double before = Value(*s, path.c_str());
        plat::HostLog().Clear();
        ASSERT_TRUE(Run("set ds " + path + " " + c.typed + "\n")) << host.Output();
        const auto& entries = plat::HostLog().Entries();
        ASSERT_EQ(plat::HostLog().Count(plat::LogKind::Error, "SpecRange"), 1) << path << " " << c.typed;
        const plat::LogArgs& args = entries.back().args;
        ASSERT_EQ(args.size(), 3u);
        EXPECT_EQ(std::get<std::string>(args[0]), path);
        EXPECT_EQ(plat::SafeFormat("%g", {args[1]}), c.shown) << path;
        EXPECT_FALSE(std::get<std::string>(args[2]).empty());
        EXPECT_EQ(Value(*s, path.c_str()), before) << path << " " << c.typed;
        EXPECT_EQ(s->GetNumberOfPoints(), 1) << path << " " << c.typed;
    }
    // Fractions that would add up to more than 1 in a phase are refused too.
    ASSERT_TRUE(Run("set ds :ExtraData.301.4.0 -32767\nset ds :ExtraData.301.5.0 0.7\n")) << host.Output();
    plat::HostLog().Clear();
    Specify(*s, ":ExtraData.301.4.0", 0.5);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "SpecRange"), 1);
    EXPECT_DOUBLE_EQ(Value(*s, ":ExtraData.301.5.0"), 0.7);
}

TEST_F(DataSetHost, TableShapesAndTitlesOfABinarySet) {
    F* s = BinarySet();
    s->AddRow();
    s->AddRow();
    const std::vector<int> t309 = Dims(*s, ":ExtraData.309"), t325 = Dims(*s, ":ExtraData.325"),
                           t310 = Dims(*s, ":ExtraData.310"), t321 = Dims(*s, ":ExtraData.321");
    EXPECT_EQ(t309, (std::vector<int>{10, 3}));
    EXPECT_EQ(t325, (std::vector<int>{11, 2}));
    EXPECT_EQ(t310, (std::vector<int>{7, 3}));
    EXPECT_EQ(t321, (std::vector<int>{6, 2}));
    EXPECT_EQ(Dims(*s, ":ExtraData.303"), (std::vector<int>{3}));
    // The host shows the temperature column of every table in its unit.
    for (const char* cell : {":ExtraData.301.3.0", ":ExtraData.331.3.0"})
        EXPECT_EQ(s->GetEDVarType(VarDescription(Text(cell))), 1) << cell;
    EXPECT_EQ(s->GetEDVarType(VarDescription(Text(":ExtraData.310.2.0"))), 1517);  // a difference
    // The error propagation's point column: the bubble pressure in kPa, the
    // absolute and expected pressure errors percentages, then temperatures.
    for (const auto& [cell, type] : std::vector<std::pair<const char*, int>>{{":ExtraData.362.0.1.0", 2},
                                                                             {":ExtraData.362.1.1.0", 1526},
                                                                             {":ExtraData.362.2.1.0", 1526},
                                                                             {":ExtraData.362.3.1.0", 1}})
        EXPECT_EQ(s->GetEDVarType(VarDescription(Text(cell))), type) << cell;
    s->SetPointObjectiveFunction(0.25, 1);
    EXPECT_DOUBLE_EQ(Value(*s, ":ExtraData.325.10.1"), 0.25);
    // Calculated minus experimental is empty while either is.
    s->SetExperimentalActivityCoefficient(1.5, 1, 0);
    EXPECT_EQ(Value(*s, ":ExtraData.325.8.1"), kEmpty);
    s->SetCalculatedActivityCoefficient(1.6, 1, 0);
    EXPECT_NEAR(Value(*s, ":ExtraData.325.8.1"), 0.1, 1e-15);

    const Text water = TextOf(*s, "Name.370.0");  // ternary slot 0: component 0
    const Text ethanol = TextOf(*s, "Name.370.1");
    ASSERT_FALSE(water.IsEmpty());
    EXPECT_EQ(TextOf(*s, "Name.301.4"), Key("X_") + water);
    EXPECT_EQ(TextOf(*s, "Name.301.5"), Key("X_") + ethanol);
    EXPECT_EQ(TextOf(*s, "Name.301.6"), Key("Y_") + water);
    EXPECT_EQ(TextOf(*s, "Name.301.7"), Key("Y_") + ethanol);
    EXPECT_EQ(TextOf(*s, "Name.301.8"), s->GetName());  // beyond the table: the base's answer
    EXPECT_EQ(TextOf(*s, "Name.305.3"), Key("ExpBubbleTemp"));
    EXPECT_EQ(TextOf(*s, "Name.309.4"), Key("XL_") + water);
    EXPECT_EQ(TextOf(*s, "Name.309.7"), Key("XH_") + ethanol);
    EXPECT_EQ(TextOf(*s, "Name.309.8"), Key("Y_") + water);
    EXPECT_EQ(TextOf(*s, "Name.325.10"), Key("ObjFunVal"));
    EXPECT_EQ(TextOf(*s, "Name.310.2"), Key("UnitTypeName1"));
    EXPECT_EQ(TextOf(*s, "Name.303.9"), Text("Exp1 : Set1"));
    s->SetErrorPropagationQuantity(4);
    EXPECT_EQ(TextOf(*s, "Name.360.1"), Text("|T|"));
    EXPECT_EQ(TextOf(*s, "Name.360.3"), Text("|dY/dT|- ") + ethanol);

    // The fluid package is attached under variable 200.
    EXPECT_EQ(s->AttachedObject(VarDescription(Text("QnFluidPackage.200"))), s->GetFluidPackage());
}

TEST_F(DataSetHost, PercentageError) {
    struct Case {
        double calculated, experimental, expected;
    };
    const Case cases[] = {
        {110.0, 100.0, 10.0},
        {5.0, 0.0, kEmpty},  // a percent deviation from an experimental 0 is not
                             // defined
        {0.0, 1e-15, 0.0},   // both vanish
        {kEmpty, 1.0, kEmpty},
        {1.0, kEmpty, kEmpty},
        {90.0, -100.0, -190.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(F::PercentageError(c.calculated, c.experimental), c.expected)
            << c.calculated << " " << c.experimental;
}

TEST_F(DataSetHost, AverageAndMaximumLeaveOutMissingValues) {
    struct Case {
        std::vector<double> values;
        double mean, extreme;
        int32_t point;
    };
    const Case cases[] = {
        // A failed point does not dilute the mean; the first of equal magnitudes wins.
        {{1.0, kEmpty, -3.0, 3.0, kEmpty}, 7.0 / 3.0, -3.0, 3},
        {{kEmpty, kEmpty}, kEmpty, kEmpty, -32767},
        {{}, kEmpty, kEmpty, -32767},
        {{0.0, 0.0}, 0.0, 0.0, -32767},
    };
    for (const Case& c : cases) {
        double mean = 1.0, extreme = 1.0;
        int32_t point = 0;
        F::AverageAndMaximum(c.values, mean, extreme, point);
        EXPECT_DOUBLE_EQ(mean, c.mean);
        EXPECT_EQ(extreme, c.extreme);
        EXPECT_EQ(point, c.point);
    }
}

TEST_F(DataSetHost, ErrorStatisticsOfACalculatedSet) {
    F* s = BinarySet();
    s->SetDataSetType(F::PXYConstantT, false);
    // Nothing to summarise yet: the statistics stay empty.
    s->CalculateErrorStatistics();
    EXPECT_EQ(Value(*s, ":Index.310"), kEmpty);
    for (int p = 0; p < 3; ++p) s->AddRow();
    const double Pexp[] = {100.0, 200.0, 50.0}, Pcalc[] = {110.0, kEmpty, 49.0};
    const double yexp[] = {0.5, 0.6, 0.0}, ycalc[] = {0.55, 0.6, kEmpty};
    for (int p = 0; p < 3; ++p) {
        s->SetPressure(Pexp[p], p);
        s->SetCalculatedPressure(Pcalc[p], p);
        s->SetVapour(yexp[p], p, 0);
        s->SetCalculatedVapour(ycalc[p], p, 0);
    }
    s->CalculateErrorStatistics();
    // Pressure errors 10 % and -2 % (the failed point left out).
    EXPECT_DOUBLE_EQ(Value(*s, ":Index.310"), 6.0);
    EXPECT_DOUBLE_EQ(Value(*s, ":Index.311"), 10.0);
    EXPECT_DOUBLE_EQ(Value(*s, ":Index.312"), 1.0);
    EXPECT_DOUBLE_EQ(Value(*s, ":Index.313"), 5.5);
    EXPECT_DOUBLE_EQ(Value(*s, ":Index.314"), 10.0);
    EXPECT_NEAR(s->GetAverageCompositionError(0), 5.0, 1e-12);
    EXPECT_NEAR(s->GetMaxCompositionDev(0), 0.05, 1e-15);
    EXPECT_EQ(s->GetAverageCompositionError(1), kEmpty);  // no vapour of ethanol given
    EXPECT_EQ(s->GetAverageCompositionError(2), kEmpty);
    EXPECT_EQ(TextOf(*s, "Name.353"), Key("UnitTypeName2"));
}

TEST_F(DataSetHost, SettingsAndPlotKindCodes) {
    F* s = BinarySet();
    for (int p : {0, 1, 24, 48})
        EXPECT_DOUBLE_EQ(Value(*s, Text::Format(":Index.350.%d", p).c_str()), p / 50.0);
    for (int p : {49, 50, 200}) EXPECT_DOUBLE_EQ(Value(*s, Text::Format(":Index.350.%d", p).c_str()), 1.0);
    EXPECT_EQ(Dims(*s, ":Index.350"), (std::vector<int>{50}));

    struct Case {
        F::DataType type;
        int selection, expected;
    };
    const Case codes[] = {{F::PXYConstantT, 1, 20}, {F::TXX, 1, 20},        {F::TXYConstantP, 2, 21},
                          {F::TXX, 0, 7},           {F::PYConstantT, 0, 3}, {F::Gamma, 0, 9}};
    for (const Case& c : codes) {
        s->SetDataSetType(c.type, false);
        s->SetCurvePlotSelection(c.selection);
        EXPECT_EQ(Value(*s, ":IntegerCode.342"), c.expected) << c.type << " " << c.selection;
    }

    // The position of the kind in the host's list of kinds.
    const std::pair<F::DataType, int> positions[] = {{F::PXYConstantT, 0}, {F::TPXY, 2},  {F::TXConstantP, 3},
                                                     {F::TXX, 8},          {F::TXXY, 12}, {F::NoDataKind, 0}};
    for (const auto& [type, position] : positions) {
        s->SetDataSetType(type, false);
        EXPECT_EQ(Value(*s, ":ExtraData.350"), position) << type;
    }

    // A set weight of 0 and curve counts of 1, 1.5 and beyond 10000 are
    // refused with a message.
    const int resets = owner->optimizationResets;
    plat::HostLog().Clear();
    Specify(*s, ":Index.300", 0.0);
    EXPECT_DOUBLE_EQ(s->GetWeight(), 1.0);
    Specify(*s, ":Index.300", 2.5);
    EXPECT_DOUBLE_EQ(s->GetWeight(), 2.5);
    EXPECT_EQ(owner->optimizationResets, resets + 1);
    for (double n : {1.0, 1.5, 1e5}) {
        Specify(*s, ":Index.340", n);
        EXPECT_EQ(s->GetModelCurves().NumberOfPoints, 50) << n;
    }
    // The curve temperature in kelvin; at or below 0 K it is refused, the
    // empty value clears it.
    Specify(*s, ":Temperature.340", 350.0);
    EXPECT_DOUBLE_EQ(s->GetModelCurves().Temperature, 350.0);
    Specify(*s, ":Temperature.340", -1.0);
    EXPECT_DOUBLE_EQ(s->GetModelCurves().Temperature, 350.0);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "SpecRange"), 5);
    Specify(*s, ":Temperature.340", kEmpty);
    EXPECT_EQ(s->GetModelCurves().Temperature, kEmpty);
    // The ternary plot kind 24 asks for an equilateral triangle.
    Specify(*s, ":IntegerCode.343", 24.0);
    EXPECT_EQ(s->GetEquilateralTriangle(), 1);
    EXPECT_EQ(s->GetTernaryRotated(), 1);
}

TEST_F(DataSetHost, ChangeOfDataKindAndTheObjectiveFunctionsOffered) {
    F* s = BinarySet();
    EXPECT_EQ(Choices(*s, ":Choice.301"), (std::vector<int>{0, 1}));

    // An empty set changes without a question.
    s->SetCurvePlotSelection(2);
    Specify(*s, ":IntegerCode.301", 7.0);
    EXPECT_EQ(s->GetDataSetType(), F::TXX);
    EXPECT_EQ(s->GetCurvePlotSelection(), 0);
    EXPECT_EQ(Choices(*s, ":Choice.301"), (std::vector<int>{8}));

    // Points that cannot serve the new kind go only when the user agrees.
    s->AddRow();
    plat::Host().Answer("ChangeDataSetType?", 0);
    Specify(*s, ":IntegerCode.301", 5.0);
    EXPECT_EQ(s->GetDataSetType(), F::TXX);
    EXPECT_EQ(s->GetNumberOfPoints(), 1);
    plat::Host().Answer("ChangeDataSetType?", 1);
    Specify(*s, ":IntegerCode.301", 5.0);
    EXPECT_EQ(s->GetDataSetType(), F::PXYConstantT);
    EXPECT_EQ(s->GetNumberOfPoints(), 0);
    const std::vector<int> vle = Choices(*s, ":Choice.301");
    EXPECT_EQ(vle.size(), 18u);
    EXPECT_EQ(std::count(vle.begin(), vle.end(), 8), 0);
    EXPECT_EQ(std::count(vle.begin(), vle.end(), 16), 0);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Response, "ChangeDataSetType?"), 2);
    // An unknown kind, or an objective function the kind does not offer, is
    // refused with a message.
    plat::HostLog().Clear();
    Specify(*s, ":IntegerCode.301", 14.0);
    EXPECT_EQ(s->GetDataSetType(), F::PXYConstantT);
    Specify(*s, ":Choice.301", 8.0);
    EXPECT_NE(s->GetObjFunType(), F::SepFactor);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "SpecRange"), 2);
    EXPECT_EQ(Value(*s, ":ExtraData.350"), 0.0);  // the first of the host's list of kinds
}

TEST_F(DataSetHost, LegendsAndCompositionLabels) {
    F* s = BinarySet();
    struct Case {
        F::DataType type;
        int selection, number;
        const char* key;  // null: the empty text
    };
    const Case cases[] = {
        {F::TXYConstantP, 2, 401, "CalcBub"}, {F::TXYConstantP, 0, 401, "CalcXY"},
        {F::TXConstantP, 0, 403, "CalcTX"},   {F::PXYConstantT, 1, 402, "ExpPY"},
        {F::TXX, 0, 403, "H_Calc"},           {F::TXX, 0, 400, "L_Exp"},
        {F::TXXY, 0, 400, nullptr},
    };
    for (const Case& c : cases) {
        s->SetDataSetType(c.type, false);
        s->SetCurvePlotSelection(c.selection);
        EXPECT_EQ(TextOf(*s, Text::Format("Legent.%d", c.number).c_str()), c.key ? Key(c.key) : Text())
            << c.type << " " << c.number;
    }
    s->SetDataSetType(F::PXYConstantT, false);
    EXPECT_EQ(s->GetCompositionString(), Text("Set1 ") + Key("Vapour"));
    EXPECT_EQ(TextOf(*s, "Name.354"), Text("Set1 ") + Key("Vapour"));
    s->SetDataSetType(F::NoDataKind, false);
    EXPECT_EQ(s->GetCompositionString(), Text("Set1 "));
}

TEST_F(DataSetHost, TernaryOrderCommandsAndOtherCommands) {
    F* s = BinarySet();
    const int32_t* slot = s->GetModelCurves().TernarySlot;
    auto order = [&]() { return std::vector<int>{slot[0], slot[1], slot[2]}; };
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(s->Message(Text("RotateComponents")));
    EXPECT_EQ(order(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s->GetTernaryRotated(), 1);
    s->Message(Text("RotateComponents"));
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 0}));
    s->Message(Text("ExchangeComponents31"));
    EXPECT_EQ(order(), (std::vector<int>{0, 2, 1}));

    // Error propagation is offered for vapour-liquid sets only.
    plat::HostLog().Clear();
    EXPECT_TRUE(s->Message(Text("CalculateErrorPropagation")));
    EXPECT_EQ(Traces(), (std::vector<std::string>{Key("ErrorPropagationAvailable").str()}));
    s->SetDataSetType(F::PXYConstantT, false);
    plat::HostLog().Clear();
    EXPECT_TRUE(s->Message(Text("CalculateErrorPropagation")));
    EXPECT_TRUE(Traces().empty());
    EXPECT_EQ(plat::Host().busyLevel, 0);
    // Deleting asks first.
    plat::Host().Answer("ConfirmDeleteDataSet", 0);
    EXPECT_TRUE(s->Message(Text("DeleteDataSet")));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Response, "ConfirmDeleteDataSet"), 1);
}
