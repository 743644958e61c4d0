// The pure-component data set: points typed per mole or per mass, the basis
// rules, readiness for a fit, the deviations of the points from the
// component's equation and what the points hand to the fit.
#include <cmath>

#include "RegressionCase.h"
#include "support/HostVariables.h"

using namespace regtest;
using FenwixEnums::TDep;

using testsupport::Length;
using testsupport::Value;

TEST_F(RegressionCase, DataSetShowsDensitiesTimesAndEnergiesOverTheMolecularWeight) {
    auto& e = NewExperiment(false);
    auto water = PolynomialComponent(18.0, FenwixEnums::LiquidDensity, {55.0});
    PureComponentDataSet* set = e.AddDataSet();
    set->SetComponent(water.get());
    set->SetProperty(FenwixEnums::LiquidDensity);
    set->SetBasis(0);
    ASSERT_EQ(set->GetBasis(), 0);
    // 10 kmol/m3 of a component of MW 18 is 180 kg/m3; 180 typed back is 10.
    set->Specify(VarDescription(":Temperature.301.0"), 298.15);
    set->Specify(VarDescription(":ExtraData.301.0"), 180.0);
    EXPECT_DOUBLE_EQ(set->Table().y[0], 10.0);
    EXPECT_DOUBLE_EQ(set->Table().x[0], 298.15);
    EXPECT_DOUBLE_EQ(Value(*set, ":ExtraData.301.0"), 180.0);
    EXPECT_DOUBLE_EQ(Value(*set, ":Temperature.301.0"), 298.15);
    EXPECT_EQ(set->GetEDVarType(VarDescription(":ExtraData.301.0")), 1012);

    // 40000 kJ/kmol of heat of vaporisation is 2222.2 kJ/kg.
    set->SetProperty(FenwixEnums::EnthalpyOfVapourization);
    EXPECT_EQ(set->GetBasis(), 0);
    EXPECT_EQ(set->NOofPointsInTable(), 0);  // a new property clears the points
    set->Specify(VarDescription(":Temperature.301.0"), 373.15);
    set->Specify(VarDescription(":ExtraData.301.0"), 40000.0 / 18.0);
    EXPECT_NEAR(set->Table().y[0], 40000.0, 1e-9);
    EXPECT_NEAR(Value(*set, ":ExtraData.301.0"), 2222.2, 0.05);
    EXPECT_EQ(set->GetEDVarType(VarDescription(":ExtraData.301.0")), 1018);
    EXPECT_EQ(Value(*set, ":Option.200"), 1.0);

    // A property without a basis goes to the molar basis and ignores a mass one.
    set->SetProperty(FenwixEnums::VapourPressure);
    EXPECT_EQ(set->GetBasis(), 1);
    set->SetBasis(0);
    EXPECT_EQ(set->GetBasis(), 1);
    set->Specify(VarDescription(":Temperature.301.0"), 373.15);
    set->Specify(VarDescription(":ExtraData.301.0"), 101.325);
    EXPECT_DOUBLE_EQ(Value(*set, ":ExtraData.301.0"), 101.325);
    EXPECT_EQ(Value(*set, ":Option.200"), 0.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(RegressionCase, MassBasisNeedsAMolecularWeight) {
    auto& e = NewExperiment(false);
    auto unknown = PolynomialComponent(-32767.0, FenwixEnums::LiquidDensity, {10.0});
    PureComponentDataSet* set = e.AddDataSet();
    set->SetComponent(unknown.get());
    set->SetProperty(FenwixEnums::LiquidDensity);
    plat::HostLog().Clear();
    set->SetBasis(0);
    EXPECT_EQ(set->GetBasis(), 1);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"CannotChangeBasisToMassBasis"}));
}

TEST_F(RegressionCase, DataSetReadinessNamesWhatIsMissing) {
    auto& e = NewExperiment(false);
    PureComponentDataSet* set = e.AddDataSet();
    set->SetName("D7");
    struct Case {
        std::vector<std::pair<const char*, double>> typed;
        const char* key;  // null: ready
    };
    const std::vector<Case> cases = {
        {{}, "NoActivePointsInTheDataSet"},
        {{{":Temperature.301.0", 323.15}, {":ExtraData.301.0", 12.0}, {":Number.301.0", 0.0}},
         "NoActivePointsInTheDataSet"},
        {{{":ExtraData.301.0", 12.0}}, "ThereAreEmptyTemperatures"},
        {{{":Temperature.301.0", 323.15}}, "ThereAreEmptyValues"},
        {{{":Temperature.301.0", 323.15}, {":ExtraData.301.0", 12.0}}, nullptr},
    };
    for (const Case& c : cases) {
        set->ResetTableData();
        for (const auto& [path, v] : c.typed) set->Specify(VarDescription(path), v);
        plat::HostLog().Clear();
        EXPECT_EQ(set->IsReadyForOptimization(), c.key == nullptr) << (c.key ? c.key : "ready");
        if (c.key) {
            EXPECT_EQ(Traces(), std::vector<std::string>{FormattedText(c.key, "D7").str()});
        }
        // A set that takes no part in the fit is always ready.
        set->Specify(VarDescription(":Flag.300"), 0.0);
        EXPECT_TRUE(set->IsReadyForOptimization());
        set->Specify(VarDescription(":Flag.300"), 1.0);
    }
    // A typed point counts with weight 1; the set's weight multiplies it and
    // is never below 0.
    set->Specify(VarDescription(":Number.300"), 2.5);
    set->Specify(VarDescription(":Number.300"), -1.0);
    set->Specify(VarDescription(":Number.300"), -32767.0);
    EXPECT_EQ(Value(*set, ":Number.300"), 2.5);
    QuarnSimpleTable table;
    table.SetX(0, 1.0);
    set->AddDataToTable(table);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_DOUBLE_EQ(table.weight[1], 2.5);
    EXPECT_DOUBLE_EQ(table.x[1], 323.15);
    EXPECT_DOUBLE_EQ(table.y[1], 12.0);
}

TEST_F(RegressionCase, PointsAreEnteredInTheTableOrItsOneExtraRow) {
    auto& e = NewExperiment(false);
    PureComponentDataSet* set = e.AddDataSet();
    EXPECT_EQ(Length(*set, ":ExtraData.301"), 1);
    // A row far past the end, a negative row and a number that is not one
    // change nothing (the table would otherwise grow to the index given).
    set->Specify(VarDescription(":Temperature.301.100000000"), 293.15);
    set->Specify(VarDescription(":Temperature.301.-1"), 293.15);
    set->Specify(VarDescription(":Temperature.301.0"), std::nan(""));
    EXPECT_EQ(set->NOofPointsInTable(), 0);
    set->Specify(VarDescription(":Temperature.301.0"), 293.15);
    set->Specify(VarDescription(":Temperature.301.1"), 303.15);
    EXPECT_EQ(set->NOofPointsInTable(), 2);
    EXPECT_EQ(Value(*set, ":Number.314"), 2.0);
    EXPECT_EQ(Value(*set, ":Temperature.301.2"), -32767.0);
    EXPECT_EQ(Value(*set, ":Number.301.1"), 1.0);
    EXPECT_EQ(Length(*set, ":Temperature.302"), 2);
}

TEST_F(RegressionCase, DeviationsCountEveryPointWhateverItsWeight) {
    auto& e = NewExperiment(false);
    // The equation gives -55 everywhere.
    auto comp = PolynomialComponent(18.0, FenwixEnums::LiquidHeatCapacity, {-55.0, 0.0});
    PureComponentDataSet* set = e.AddDataSet();
    set->SetComponent(comp.get());
    set->SetProperty(FenwixEnums::LiquidHeatCapacity);
    Type(*set, {300.0}, {-50.0});
    // Not fitted yet: no deviations.
    EXPECT_EQ(Value(*set, ":Number.310"), -32767.0);
    set->SetErrorStatus(Experiment::Optimized);
    // |-50 - (-55)| / |-50| = 10 %.
    EXPECT_NEAR(Value(*set, ":Number.310"), 10.0, 1e-12);
    EXPECT_NEAR(Value(*set, ":Number.311"), 5.0, 1e-12);
    EXPECT_NEAR(Value(*set, ":Number.312"), 10.0, 1e-12);
    EXPECT_NEAR(Value(*set, ":Number.313"), 5.0, 1e-12);
    // A point of weight 0 still counts: -44 is 25 % off.
    Type(*set, {300.0, 400.0}, {-50.0, -44.0});
    set->Specify(VarDescription(":Number.301.1"), 0.0);
    set->SetErrorStatus(Experiment::Optimized);
    EXPECT_NEAR(Value(*set, ":Number.310"), 17.5, 1e-12);
    EXPECT_NEAR(Value(*set, ":Number.311"), 8.0, 1e-12);
    EXPECT_NEAR(Value(*set, ":Number.312"), 25.0, 1e-12);
    EXPECT_NEAR(Value(*set, ":Number.313"), 11.0, 1e-12);
    // A measured value of 0 is compared with the equation's value.
    auto zero = PolynomialComponent(18.0, FenwixEnums::LiquidHeatCapacity, {-55.0, 0.0});
    set->SetComponent(zero.get());
    Type(*set, {300.0}, {0.0});
    set->SetErrorStatus(Experiment::Optimized);
    EXPECT_NEAR(Value(*set, ":Number.310"), 100.0, 1e-12);
}

TEST_F(RegressionCase, DataSetTextsAndDeletion) {
    Components({kWater});
    auto& e = NewExperiment();
    PureComponentDataSet* set = e.AddDataSet();
    set->SpecifyText(VarDescription("Name.350"), "IF97");
    set->SpecifyText(VarDescription("Name.351"), "saturation line");
    EXPECT_EQ(set->TextValue(VarDescription("Name.300")), "Water");
    EXPECT_EQ(set->TextValue(VarDescription("Name.301")), "VapourPressure");
    EXPECT_EQ(set->TextValue(VarDescription("Name.303")), e.GetName() + " : IF97");
    EXPECT_EQ(set->TextValue(VarDescription("Name.304")), fp->GetName());
    EXPECT_EQ(set->TextValue(VarDescription("Name.350")), "IF97");
    EXPECT_EQ(set->TextValue(VarDescription("Name.351")), "saturation line");
    set->SetComponent(nullptr);
    EXPECT_EQ(set->TextValue(VarDescription("Name.300")), "Not Selected");

    // Declined: the set stays; confirmed: it leaves the experiment.
    plat::Host().Answer("ConfirmDeleteDataSet", 0);
    EXPECT_TRUE(set->Message("DeleteDataSet"));
    EXPECT_EQ(e.GetNumberOfDataSets(), 1);
    EXPECT_TRUE(set->Message("DeleteDataSet"));
    EXPECT_EQ(e.GetNumberOfDataSets(), 0);
    EXPECT_EQ(e.CurrentDataSet(), nullptr);
    EXPECT_EQ(plat::DeleteMarkedObjects(), 1);

    // A set the host deletes itself leaves the experiment's list when it dies.
    PureComponentDataSet* first = e.AddDataSet();
    PureComponentDataSet* second = e.AddDataSet();
    EXPECT_TRUE(second->Message("Delete"));
    EXPECT_EQ(e.GetNumberOfDataSets(), 2);
    EXPECT_EQ(plat::DeleteMarkedObjects(), 1);
    EXPECT_EQ(e.GetNumberOfDataSets(), 1);
    EXPECT_EQ(e.CurrentDataSet(), first);
}
