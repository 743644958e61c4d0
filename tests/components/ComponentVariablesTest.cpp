// The component's host variables: temperatures kelvin inside and Celsius at
// the host, editability of library components, UNIFAC group rows and the
// group-contribution estimates, the equations and their data table, the
// curves with the model estimates beside them, and the shape list.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "components/IndexedComponentInfo.h"
#include "components/UnifacObject.h"
#include "databases/ComponentDBManager.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
constexpr int kNone = -32767;
constexpr long kWaterId = 19;

VarDescription Var(int type, int number, int i = kNone, int j = kNone) {
    VarDescription vd;
    vd.SetType(type);
    vd.SetOffset(0, number);
    if (i != kNone) vd.SetOffset(1, i);
    if (j != kNone) vd.SetOffset(2, j);
    return vd;
}

VarDescription Named(const char* name, int number, int i = kNone) {
    VarDescription vd;
    vd.name = name;
    vd.SetOffset(0, number);
    if (i != kNone) vd.SetOffset(1, i);
    return vd;
}

PropertyStatus Status(int s) {
    return static_cast<PropertyStatus>(s);
}

int Errors(const char* key) {
    return plat::HostLog().Count(plat::LogKind::Error, key);
}

// A component made by hand: no component database manager sees it.
std::unique_ptr<ComponentInfo> Component(long id, const char* name) {
    auto c = std::make_unique<ComponentInfo>(nullptr, Text());
    c->SetToEmpty();
    c->NamePut(0, name);
    c->IdPut(id);
    return c;
}

class ComponentVariablesTest : public HostTest {
protected:
    ModifyState StateOf(ComponentInfo& c, const VarDescription& vd) {
        ModifyState state = ModifySpecified;
        int flag = 7;
        c.VariableStatus(vd, state, flag);
        return state;
    }
};

// ---------------------------------------------------------------------------
// Temperatures and editability

TEST_F(ComponentVariablesTest, CriticalTemperatureIsKelvinInsideAndCelsiusAtTheHost) {
    auto c = Component(12345, "MyOil");
    host.Bind("c", c.get());
    ASSERT_TRUE(
        Run("set c :Temperature.201 100\n"
            "expect value c :Temperature.201 100\n"))
        << host.Output();
    EXPECT_DOUBLE_EQ(c->BasicGet(CriticalTemperature), 373.15);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(CriticalTemperature)), StatusUser);
    EXPECT_EQ(StateOf(*c, Var(1, 201)), ModifySpecified);
    ASSERT_TRUE(Run("set c :Temperature.201 -32767\nexpect value c :Temperature.201 -32767\n"))
        << host.Output();
    EXPECT_EQ(c->BasicGet(CriticalTemperature), kEmpty);
}

TEST_F(ComponentVariablesTest, RangeOfTheSelectedEquationRefusesTemperaturesNearAbsoluteZero) {
    auto c = Component(12345, "MyOil");
    c->EquationPutTmin(VapourPressure, 250.0);
    host.Bind("c", c.get());
    ASSERT_TRUE(
        Run("set c :Temperature.211 -272\n"
            "expect value c :Temperature.211 -23.15 1e-9\n"
            "set c :Temperature.211 20\n"
            "set c :Temperature.212 120\n"
            "expect value c :Temperature.212 120 1e-9\n"))
        << host.Output();
    EXPECT_DOUBLE_EQ(c->EquationGetTmin(VapourPressure), 293.15);
    // The equations shown by name give their ranges as temperatures too.
    ASSERT_TRUE(Run("expect value c VPTmin.200 20 1e-9\n")) << host.Output();
}

TEST_F(ComponentVariablesTest, MeltingPointIsKelvinInsideAndCelsiusAtTheHost) {
    auto c = Component(12345, "MyOil");
    host.Bind("c", c.get());
    ASSERT_TRUE(Run("set c :Temperature.203 -95.3\nexpect value c :Temperature.203 -95.3 1e-9\n"))
        << host.Output();
    EXPECT_NEAR(c->BasicGet(MeltingPoint), 177.85, 1e-9);
    // A flammability limit is a volume percentage: shown as stored.
    ASSERT_TRUE(Run("set c :Temperature.205 1.2\n")) << host.Output();
    EXPECT_NEAR(c->BasicGet(LowerFlamabilityLimit), 1.2, 1e-9);
}

TEST_F(ComponentVariablesTest, LibraryComponentRefusesEditsUnlessOpenedForEditing) {
    auto c = Component(5, "Propane");
    c->BasicPut(CriticalTemperature, 369.83, Status(6));
    c->FormulaPut("C3H8");
    plat::HostLog().Clear();

    c->Specify(Var(1, 201), 400.0);
    c->SpecifyText(Named("Formula", 200), "C3H6");
    c->Specify(Var(106, 202, 0, 0), 3.0);
    EXPECT_EQ(Errors("CantEditComp"), 3);
    EXPECT_DOUBLE_EQ(c->BasicGet(CriticalTemperature), 369.83);
    EXPECT_EQ(c->FormulaGet(), Text("C3H8"));
    EXPECT_EQ(c->GetNumberOfGroups(), 0);
    EXPECT_EQ(StateOf(*c, Var(1, 201)), ModifyCalculated);
    EXPECT_EQ(StateOf(*c, Named("Formula", 200)), ModifyCalculated);
    EXPECT_EQ(c->Value(Named("IsHypo", 200)), 0.0);
    // The notes text never needs an editable component.
    c->SpecifyText(Named("Description", 200), "note");
    EXPECT_EQ(c->GetNotes(), Text("note"));

    // "." + main name + "*" at the head of the notes opens it: the states
    // then follow the values' statuses.
    c->PutNotes(".Propane* edited by hand");
    EXPECT_EQ(c->Value(Named("IsHypo", 200)), 1.0);
    EXPECT_EQ(StateOf(*c, Var(1, 201)), ModifyNotSpecified);
    EXPECT_EQ(StateOf(*c, Named("Formula", 200)), ModifySpecified);
    plat::HostLog().Clear();
    c->Specify(Var(1, 201), 400.0);
    EXPECT_EQ(Errors("CantEditComp"), 0);
    EXPECT_DOUBLE_EQ(c->BasicGet(CriticalTemperature), 400.0);
    EXPECT_EQ(StateOf(*c, Var(1, 201)), ModifySpecified);
}

TEST_F(ComponentVariablesTest, ModelConstantsAreWritableOnEveryComponent) {
    auto c = Component(5, "Propane");
    c->Specify(Named("Kappa1", 200), 0.035);
    c->Specify(Named("MC", 200, 1), -0.2);
    c->Specify(Named("MC", 200, 3), 9.0);
    EXPECT_EQ(Errors("CantEditComp"), 0);
    EXPECT_DOUBLE_EQ(c->BasicGet(PRSVKappa1), 0.035);
    EXPECT_DOUBLE_EQ(c->Value(Named("MC", 200, 1)), -0.2);
    EXPECT_EQ(c->Value(Named("MC", 200, 3)), kEmpty);
}

// An edit of a library component opened for editing goes to the component
// database manager, which marks it edited and moves it to its user list.
TEST_F(ComponentVariablesTest, EditedComponentIsMarkedWithTheManager) {
    ComponentDBManager manager(nullptr);
    ComponentInfo* water = manager.GetAndFinish(kWaterId);
    ASSERT_TRUE(water);
    water->PutNotes(".Water*");
    water->Specify(Named("AFactor", 201), 0.345);
    EXPECT_DOUBLE_EQ(water->BasicGet(AcentricFactor), 0.345);
    EXPECT_EQ(water->NameGet(0), Text("Water*"));
    EXPECT_EQ(manager.UserComponents().IndexOf(water), 0);
    EXPECT_EQ(manager.BaseComponents().IndexOf(water), -1);
}

TEST_F(ComponentVariablesTest, IdentityAndAvailabilityBits) {
    auto c = Component(12345, "MyOil");
    c->Specify(Var(105, 200), 3.0);
    c->Specify(Named("DIPPR", 200), 1105.0);
    c->Specify(Var(104, 213), 1.0);
    c->Specify(Var(104, 210 + 18), 0.0);
    EXPECT_EQ(c->FamilyGet(), 3);
    EXPECT_EQ(c->Value(Named("DIPPR", 200)), 1105.0);
    EXPECT_EQ(c->AvailabilityGet(), (1 << 3) | (1 << 18));
    EXPECT_EQ(c->Value(Var(104, 213)), 1.0);
    c->Specify(Var(104, 213), 1.0);  // any value toggles
    EXPECT_EQ(c->Value(Var(104, 213)), 0.0);
    EXPECT_EQ(c->Value(Var(100, 190)), 1.0);
    EXPECT_EQ(c->Value(Var(107, 190)), 0.0);
    c->SpecifyText(Named("AddName", 200), "Oil two");
    EXPECT_EQ(c->TextValue(Named("Names", 200, 1)), Text("Oil two*"));
    DimInfo dims;
    c->Dimensions(Named("Names", 200), dims);
    EXPECT_EQ(dims.Size(0), 2);
}

// ---------------------------------------------------------------------------
// UNIFAC groups

TEST_F(ComponentVariablesTest, GroupRowAfterTheLastAddsAGroup) {
    auto c = Component(12345, "MyOil");
    c->CreateUnifacGroups(2);
    c->SetAtomicGroup(0, 1);
    c->SetNumberGroup(0, 2);
    c->SetAtomicGroup(1, 2);
    c->SetNumberGroup(1, 4);
    EXPECT_EQ(c->Value(Var(106, 202, 1, 1)), 4.0);
    EXPECT_EQ(c->Value(Var(106, 202, 2, 0)), kEmpty);
    DimInfo dims;
    c->Dimensions(Var(106, 202), dims);
    EXPECT_EQ(dims.Low(0), 0);
    EXPECT_EQ(dims.High(0), 2);

    c->Specify(Var(106, 202, 2, 0), 15.0);
    ASSERT_EQ(c->GetNumberOfGroups(), 3);
    EXPECT_EQ(c->Value(Var(106, 202, 2, 0)), 15.0);
    // Past the empty row, counts of zero and other columns are ignored.
    c->Specify(Var(106, 202, 4, 0), 1.0);
    c->Specify(Var(106, 202, 2, 1), 0.0);
    c->Specify(Var(106, 202, 2, 2), 3.0);
    EXPECT_EQ(c->GetNumberOfGroups(), 3);
    EXPECT_EQ(c->Value(Var(106, 202, 2, 2)), kEmpty);
}

TEST_F(ComponentVariablesTest, SubgroupNumbersRunToThe128OfTheTable) {
    auto c = Component(12345, "MyOil");
    c->CreateUnifacGroups(1);
    c->Specify(Var(106, 202, 0, 0), 100.0);
    EXPECT_EQ(c->GetAtomicGroup(0), 100);
    c->Specify(Var(106, 202, 0, 0), 128.0);
    EXPECT_EQ(c->GetAtomicGroup(0), 128);
    EXPECT_EQ(Errors("MaxUNIFACAtomicGroup"), 0);
    c->Specify(Var(106, 202, 0, 0), 129.0);
    EXPECT_EQ(c->GetAtomicGroup(0), 128);
    ASSERT_EQ(Errors("MaxUNIFACAtomicGroup"), 1);
    EXPECT_EQ(std::get<int64_t>(plat::HostLog().Last(plat::LogKind::Error, "MaxUNIFACAtomicGroup")->args[0]),
              128);
}

// n-hexane as 2 CH3 + 4 CH2. Reference values: UNIFAC R and Q of CH3 0.9011,
// 0.848 and of CH2 0.6744, 0.540 (Hansen et al., Ind. Eng. Chem. Res. 30
// (1991) 2352); Joback's tb increments 23.58 and 22.88 K (Joback and Reid,
// Chem. Eng. Comm. 57 (1987) 233), Tb = 198 + sum = 336.68 K.
TEST_F(ComponentVariablesTest, GroupContributionEstimatesOfHexane) {
    auto c = Component(12345, "MyHexane");
    host.Bind("c", c.get());
    EXPECT_EQ(c->Value(Var(106, 212)), kEmpty);
    EXPECT_EQ(c->TextValue(Named("UNIFAC_struct", 200)), Text(" <<< No Structure Available >>>"));
    c->SpecifyText(Named("UNIFAC_struct", 200), "CH3 2 CH2 4");
    ASSERT_EQ(c->GetNumberOfGroups(), 2);
    EXPECT_EQ(c->TextValue(Named("UNIFAC_struct", 200)), Text("(CH3)2 (CH2)4 "));
    EXPECT_NEAR(c->Value(Var(106, 212)), 2 * 0.9011 + 4 * 0.6744, 1e-9);
    EXPECT_NEAR(c->Value(Var(106, 213)), 2 * 0.848 + 4 * 0.540, 1e-9);
    EXPECT_NEAR(c->Value(Named("MWUNIFAC", 200)), 86.18, 0.01);
    EXPECT_EQ(c->Value(Var(106, 211)), 0.0);
    ASSERT_TRUE(Run("expect value c :Temperature.208 63.53 1e-6\n")) << host.Output();
    // A structure that does not read changes nothing.
    c->SpecifyText(Named("UNIFAC_struct", 200), "CH3 2 Nothing 4");
    EXPECT_EQ(Errors("BadUNIFACStructure"), 1);
    EXPECT_EQ(c->GetNumberOfGroups(), 2);
}

TEST_F(ComponentVariablesTest, UnifacVariableHandsOutTheSharedObject) {
    auto c = Component(12345, "MyOil");
    VarDescription unifac(Text("UNIFAC.100"));
    EXPECT_EQ(c->AttachedObject(unifac), plat::SharedUNIFACObject());
    VarDescription self(Text("."));
    EXPECT_EQ(c->AttachedObject(self), c.get());
}

// ---------------------------------------------------------------------------
// Equations, the data table and the curves

TEST_F(ComponentVariablesTest, WaterFromTheDatabankShowsPublishedValues) {
    ComponentDBManager manager(nullptr);
    std::unique_ptr<ComponentInfo> water(manager.Get(kWaterId));
    ASSERT_TRUE(water);
    host.Bind("w", water.get());
    // IAPWS-95: Tc = 647.096 K; the saturation pressure at 100 C is 101.418 kPa.
    ASSERT_TRUE(
        Run("expect value w :Temperature.201 373.946 0.1\n"
            "expect value w PropertyEnum.200 2\n"
            "set w :Temperature.211 0\n"
            "set w :Temperature.212 200\n"
            "expect value w :Temperature.223.10 100 1e-9\n"
            "expect value w :ExtraData.223.10 101.418 0.5\n"))
        << host.Output();
    EXPECT_EQ(water->GetEDVarType(Var(1519, 223)), 2);
    DimInfo dims;
    water->Dimensions(Var(1519, 223), dims);
    EXPECT_EQ(dims.Size(0), 20);
    EXPECT_EQ(water->Value(Var(1519, 223, 20)), kEmpty);
}

// On the mass basis a density is multiplied by the molar mass and an
// enthalpy divided by it; the value type the host is told follows.
TEST_F(ComponentVariablesTest, MassBasisScalesCurvesTablesAndTheirTypes) {
    ComponentDBManager manager(nullptr);
    std::unique_ptr<ComponentInfo> water(manager.Get(kWaterId));
    ASSERT_TRUE(water);
    const double mw = water->BasicGet(MolecularWeight);
    water->Specify(Named("PropertyEnum", 200), LiquidDensity);
    const double molar = water->Value(Var(1519, 223, 5));
    ASSERT_NE(molar, kEmpty);
    EXPECT_EQ(water->GetEDVarType(Var(1519, 223)), 1001);
    water->Specify(Named("MoleMass", 200), 1.0);
    EXPECT_NEAR(water->Value(Var(1519, 223, 5)), molar * mw, 1e-9 * molar * mw);
    EXPECT_EQ(water->GetEDVarType(Var(1519, 223)), 1012);

    // The ideal-gas enthalpy: its curve, table and type agree on both bases.
    water->Specify(Named("PropertyEnum", 200), IdealGasEnthalpy);
    EXPECT_EQ(water->GetEDVarType(Var(1519, 210)), 1018);
    water->Specify(Var(1, 210, 0), 400.0);
    water->Specify(Var(1519, 210, 0), -100.0);  // kJ/kg
    EXPECT_NEAR(water->GetEqObject(IdealGasEnthalpy)->DataValue()[0], -100.0 * mw, 1e-9);
    EXPECT_NEAR(water->Value(Var(1519, 210, 0)), -100.0, 1e-9);
    water->Specify(Named("MoleMass", 200), 0.0);
    EXPECT_EQ(water->GetEDVarType(Var(1519, 210)), 7);
    EXPECT_NEAR(water->Value(Var(1519, 210, 0)), -100.0 * mw, 1e-9);
}

TEST_F(ComponentVariablesTest, DataTableGrowsByItsExtraRowAndFeedsTheSelectedEquation) {
    auto c = Component(12345, "MyOil");
    DimInfo dims;
    c->Dimensions(Var(101, 210), dims);
    EXPECT_EQ(dims.Size(0), 1);
    c->Specify(Var(1, 210, 0), 300.0);
    c->Specify(Var(1519, 210, 0), 3.5);
    c->Specify(Var(101, 210, 0), 1.0);
    c->Specify(Var(1, 210, 1), 320.0);
    c->Specify(Var(1, 210, 5), 999.0);  // beyond the extra row
    EXPECT_EQ(c->Value(Var(1, 222, 1)), 320.0);
    EXPECT_EQ(c->Value(Var(1519, 222, 0)), 3.5);
    EXPECT_EQ(c->Value(Var(101, 210, 1)), kEmpty);
    EXPECT_EQ(c->Value(Var(1, 210, 2)), kEmpty);
    const EquationProperty* vp = c->GetEqObject(VapourPressure);
    ASSERT_EQ(vp->NumberData(), 2);
    EXPECT_EQ(vp->DataT()[1], 320.0);
    EXPECT_EQ(vp->DataValue()[0], 3.5);
    dims.Clear();
    c->Dimensions(Var(1, 222), dims);
    EXPECT_EQ(dims.Size(0), 2);
}

TEST_F(ComponentVariablesTest, SelectingAnEquationClearsTheFixedCoefficientFlags) {
    auto c = Component(12345, "MyOil");
    c->Specify(Var(104, 201, 2), 1.0);
    c->Specify(Var(104, 201, 9), 1.0);
    EXPECT_EQ(c->Value(Var(104, 201, 2)), 1.0);
    EXPECT_EQ(c->Value(Var(104, 201, 9)), kEmpty);
    c->Specify(Named("PropertyEnum", 200), LiquidViscosity);
    EXPECT_EQ(c->Value(Named("PropertyEnum", 200)), 9.0);
    EXPECT_EQ(c->Value(Var(104, 201, 2)), 0.0);
    c->Specify(Named("PropertyEnum", 200), 40.0);  // no such equation
    EXPECT_EQ(c->Value(Named("PropertyEnum", 200)), 9.0);
    EXPECT_EQ(c->TextValue(Named("Description", 201)), Text("Liquid Viscosity"));
}

TEST_F(ComponentVariablesTest, DataSheetListSelectsItsEquationAndPlotsFromTheFourthRow) {
    auto c = Component(12345, "MyOil");
    EXPECT_EQ(c->TextValue(Named("ExtraData", 300, 0)), Text("Vapour Pressure"));
    EXPECT_EQ(c->GetPlotObject(ComponentInfo::kGeneralPlot), nullptr);
    c->GetEqObject(LiquidViscosity)->PutCoefficient(0, -3.5);
    EXPECT_EQ(c->TextValue(Named("ExtraData", 300, 3)), Text("Liquid Viscosity"));
    EXPECT_EQ(c->Value(Var(100, 300, 0)), -3.5);
    for (int k = 0; k < ComponentInfo::kPlotCount; ++k) EXPECT_NE(c->GetPlotObject(k), nullptr) << k;
    EXPECT_EQ(c->TextValue(Named("ExtraData", 300, 21)), Text("Error"));
    EXPECT_EQ(c->TextValue(Named("ExtraData", 300, -1)), Text("Error"));
    DimInfo dims;
    c->Dimensions(Var(1519, 300), dims);
    EXPECT_EQ(dims.Size(0), 21);
}

TEST_F(ComponentVariablesTest, ShapeListIsMadeAgainOnEveryRequest) {
    auto c = Component(12345, "MyOil");
    VariableNameInfo info(Named("PropertyEnum", 201), c->TypeInfo());
    VarEnumInfo* first = c->GetEnumInfo(info);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->Length(), 39);
    EXPECT_EQ(first->Entry(0)->label, Text("Poly1: Y = A + B X + C X^2 + D X^3 + E X^4"));
    EXPECT_EQ(first->Entry(38)->label, Text("Ppds18,EndEqtShape: Y = Not Implemented"));
    int hidden = 0;
    for (int k = 0; k < first->Length(); ++k) hidden += first->Entry(k)->hidden ? 1 : 0;
    EXPECT_EQ(hidden, 12);
    EXPECT_TRUE(first->Entry(16)->hidden);
    EXPECT_FALSE(first->Entry(32)->hidden);
    VarEnumInfo* second = c->GetEnumInfo(info);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Length(), 39);
}

TEST_F(ComponentVariablesTest, ShapeTextsAndCoefficientLabels) {
    ComponentDBManager manager(nullptr);
    std::unique_ptr<ComponentInfo> water(manager.Get(kWaterId));
    ASSERT_TRUE(water);
    EXPECT_EQ(water->TextValue(Var(100, 201, 0)), Text("Coefficient A"));
    EXPECT_EQ(water->TextValue(Var(100, 301, 10)), Text("Coefficient K"));
    EXPECT_EQ(water->TextValue(Var(100, 201, 11)), Text("Coefficient L"));
    EXPECT_FALSE(water->TextValue(Named("Shape", 200)).IsEmpty());
    EXPECT_EQ(water->TextValue(Named("Shape", 201)).SubText(0, 4), Text("X = "));
    water->UpdatePlot();
    EXPECT_EQ(water->TextValue(Named("Shape", 203)), Text("Where y = Vapour Pressure"));
    water->MakeMyPPExt(1);
    EXPECT_EQ(water->TextValue(Named("Shape", 201)), FindString("ExtPackageCompoent2"));
    EXPECT_EQ(water->Value(Named("PropertyEnum", 200)), kEmpty);
    ModifyState state = ModifySpecified;
    int flag = 1;
    water->VariableStatus(Var(100, 200), state, flag);
    EXPECT_EQ(state, ModifyCalculated);
}

// The model curves beside the equation come from the installed estimators,
// each asked only when the component has the constants it needs.
TEST_F(ComponentVariablesTest, ModelCurvesNeedTheirConstants) {
    plat::ComponentCurveModels saved = plat::CurveModels();
    std::vector<double> asked;
    plat::CurveModels().prsvVapourPressure = [&](IndexedComponentInfo* c, double T) {
        EXPECT_EQ(c->GetIndex(), IndexedComponentInfo::kNoIndex);
        asked.push_back(T);
        return 2.0 * T;
    };
    plat::CurveModels().costaldDensity = [](IndexedComponentInfo*, double) { return 10.0; };
    auto c = Component(12345, "MyOil");
    c->BasicPut(MolecularWeight, 50.0, Status(2));
    c->EquationPutTmin(VapourPressure, 300.0);
    c->EquationPutTmax(VapourPressure, 400.0);
    EXPECT_EQ(c->Value(Var(2, 202, 5)), kEmpty);
    c->BasicPut(PRSVKappa1, 0.01, Status(2));
    EXPECT_DOUBLE_EQ(c->Value(Var(2, 202, 5)), 2.0 * 325.0);
    EXPECT_EQ(asked, std::vector<double>({325.0}));
    // Mathias-Copeman: nothing installed gives the empty value.
    c->EquationPutCoef(PRMathiasCopeman, 0, 1.0, Status(2));
    EXPECT_EQ(c->Value(Var(2, 203, 5)), kEmpty);
    // COSTALD needs Vchar, its acentric factor or Tc; the mass basis multiplies.
    EXPECT_EQ(c->Value(Var(1012, 202, 0)), kEmpty);
    c->BasicPut(CriticalTemperature, 500.0, Status(2));
    EXPECT_EQ(c->Value(Var(1012, 202, 0)), 10.0);
    c->Specify(Named("MoleMass", 200), 1.0);
    EXPECT_EQ(c->Value(Var(1012, 202, 0)), 500.0);
    plat::CurveModels() = saved;
}

TEST_F(ComponentVariablesTest, MissingLiquidDensityDataIsReportedOnce) {
    auto c = Component(12345, "MyOil");
    c->Specify(Named("PropertyEnum", 200), LiquidDensity);
    c->EquationPutTmin(LiquidDensity, 200.0);
    c->EquationPutTmax(LiquidDensity, 300.0);
    EXPECT_EQ(c->Value(Var(1519, 223, 1)), kEmpty);
    EXPECT_EQ(c->Value(Var(1519, 223, 2)), kEmpty);
    EXPECT_EQ(Errors("LiquidDensity"), 1);
    // The plot request clears the once-only flag.
    MessageInfo request;
    request.kind = 6;
    request.text = "EquationPropPlot";
    ASSERT_TRUE(c->GenMessage(request));
    c->Value(Var(1519, 223, 1));
    EXPECT_EQ(Errors("LiquidDensity"), 2);
}

TEST_F(ComponentVariablesTest, NameRemoveTakesTheNameOutAndFreesIt) {
    auto c = Component(12345, "MyOil");
    c->NameAdd(new Text("Second"));
    c->NameRemove(Text("Nothing"));
    ASSERT_EQ(c->NameGetNumber(), 2);
    c->ClearModified();
    c->NameRemove(Text("Second*"));
    EXPECT_EQ(c->NameGetNumber(), 1);
    EXPECT_EQ(c->GetModified(NameItem), 1);
    EXPECT_EQ(c->GetPropertyStatus(NameItem), StatusUser);
}

}  // namespace
