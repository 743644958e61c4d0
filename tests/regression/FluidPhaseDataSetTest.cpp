// The data model of a fluid-phase data set: defaults, kinds and objective
// functions, composition entry and basis conversions, checks, readiness,
// filling from an imported record and component changes.
#include "FPDataCase.h"
#include "regression/RUZDataBase.h"

using namespace fptest;
using F = FluidPhaseDataSet;

TEST_F(FPDataCase, NewSetAndChangesOfKind) {
    Package({kWater, kEthanol});
    F* s = NewSet();
    EXPECT_EQ(s->GetDataSetType(), F::TXConstantP);
    EXPECT_EQ(s->GetObjFunType(), F::BubbleTemp);
    EXPECT_NE(dynamic_cast<DataSetOFBubbleTemp*>(s->GetObjectiveFunction()), nullptr);
    EXPECT_DOUBLE_EQ(s->GetWeight(), 1.0);
    EXPECT_TRUE(s->IsActiveInOptimization());
    EXPECT_EQ(s->GetBasisForComposition(), F::MoleBasis);
    EXPECT_EQ(s->GetNumberOfPoints(), 0);
    EXPECT_EQ(s->GetNumberOfComponents(), 2);
    EXPECT_EQ(s->StatusKey(), "NotCalculated");

    // A kind that allows no objective function keeps the old one.
    s->SetDataSetType(F::TPXY, false);
    s->SetObjectiveFunction(F::KFactor);
    s->SetDataSetType(F::NoDataKind, false);
    EXPECT_EQ(s->GetObjFunType(), F::KFactor);
    EXPECT_NE(dynamic_cast<DataSetOFKFactor*>(s->GetObjectiveFunction()), nullptr);
    s->SetDataSetType(F::TXX, false);
    EXPECT_EQ(s->GetObjFunType(), F::SepFactor);
    EXPECT_NE(dynamic_cast<DataSetOFSepFactor*>(s->GetObjectiveFunction()), nullptr);
    // A type the kind does not allow is ignored.
    s->SetObjectiveFunction(F::BubbleTemp);
    EXPECT_EQ(s->GetObjFunType(), F::SepFactor);

    // A VLE set with one pressure keeps its rows as an isobaric bubble set;
    // with two pressures the rows cannot serve.
    s->SetDataSetType(F::TPXY, false);
    for (int i = 0; i < 3; ++i) s->AddRow();
    EXPECT_TRUE(s->OldDataCanBeUsedWhenDataSetTypeChanges(F::TXConstantP));
    EXPECT_FALSE(s->OldDataCanBeUsedWhenDataSetTypeChanges(F::TYConstantP));
    s->SetTemperature(350.0, 2);
    EXPECT_FALSE(s->OldDataCanBeUsedWhenDataSetTypeChanges(F::PXConstantT));
    s->SetDataSetType(F::TXConstantP, s->OldDataCanBeUsedWhenDataSetTypeChanges(F::TXConstantP));
    EXPECT_EQ(s->GetNumberOfPoints(), 3);
    s->SetDataSetType(F::TPXY, true);
    s->SetPressure(200.0, 1);
    EXPECT_FALSE(s->OldDataCanBeUsedWhenDataSetTypeChanges(F::TXConstantP));
    s->SetDataSetType(F::TXConstantP, false);
    EXPECT_EQ(s->GetNumberOfPoints(), 0);

    // New rows copy the last temperature on isothermal kinds, else the pressure.
    s->SetDataSetType(F::PXConstantT, false);
    s->AddRow();
    s->SetTemperature(340.0, 0);
    s->SetPressure(50.0, 0);
    s->AddRow();
    EXPECT_DOUBLE_EQ(s->GetTemperature(1), 340.0);
    EXPECT_DOUBLE_EQ(s->GetPressure(1), 101.325);
    s->SetDataSetType(F::TPX, true);
    s->AddRow();
    EXPECT_DOUBLE_EQ(s->GetTemperature(2), 298.15);
    EXPECT_DOUBLE_EQ(s->GetPressure(2), 101.325);
    EXPECT_EQ(s->GetPressure(-32767), kEmpty);
    EXPECT_EQ(s->GetTemperature(3), kEmpty);
    s->DeleteRow(7);
    s->DeleteRow(0);
    EXPECT_EQ(s->GetNumberOfPoints(), 2);
}

TEST_F(FPDataCase, TernaryCompositionEntry) {
    Package({kWater, kEthanol, kPropane});
    F* s = NewSet();
    s->AddRow();
    s->SetDisplayComposition(0.3, 0, 0, F::LightLiquidPhase);
    EXPECT_EQ(s->GetNotSpecifiedIndex(0, F::LightLiquidPhase), -32767);
    s->SetDisplayComposition(0.5, 0, 1, F::LightLiquidPhase);
    EXPECT_EQ(s->GetNotSpecifiedIndex(0, F::LightLiquidPhase), 2);
    EXPECT_NEAR(s->GetDisplayComposition(0, 2, F::LightLiquidPhase), 0.2, 1e-15);
    EXPECT_NEAR(s->GetLightLiquid(0, 2), 0.2, 1e-15);  // basis 0: stored as entered
    // 0.6 + 0.5 > 1: ignored.
    s->SetDisplayComposition(0.6, 0, 0, F::LightLiquidPhase);
    EXPECT_DOUBLE_EQ(s->GetDisplayComposition(0, 0, F::LightLiquidPhase), 0.3);
    // A negative entry is refused; a smaller one moves the remainder.
    s->SetDisplayComposition(-0.1, 0, 0, F::LightLiquidPhase);
    EXPECT_DOUBLE_EQ(s->GetDisplayComposition(0, 0, F::LightLiquidPhase), 0.3);
    s->SetDisplayComposition(0.1, 0, 0, F::LightLiquidPhase);
    EXPECT_NEAR(s->GetDisplayComposition(0, 2, F::LightLiquidPhase), 0.4, 1e-15);
    // Emptying an entry empties the remainder too and clears the index;
    // the stored composition is then empty.
    s->SetDisplayComposition(kEmpty, 0, 1, F::LightLiquidPhase);
    EXPECT_EQ(s->GetNotSpecifiedIndex(0, F::LightLiquidPhase), -32767);
    EXPECT_EQ(s->GetDisplayComposition(0, 2, F::LightLiquidPhase), kEmpty);
    EXPECT_EQ(s->GetLightLiquid(0, 0), kEmpty);
    // Another phase number does nothing.
    s->SetDisplayComposition(0.2, 0, 0, 3);
    EXPECT_EQ(s->GetDisplayComposition(0, 0, 3), kEmpty);
}

TEST_F(FPDataCase, MassAndVolumeBasis) {
    FluidPackage* fp = Package({kWater, kEthanol});
    SetConstants(fp, 0, 18.0, 1000.0);
    SetConstants(fp, 1, 46.0, 800.0);
    F* s = NewSet();
    s->AddRow();
    s->SetBasisForComposition(F::MassBasis);
    s->SetDisplayComposition(0.5, 0, 0, F::LightLiquidPhase);
    // (0.5/18, 0.5/46) normalised: 46/64 and 18/64.
    EXPECT_NEAR(s->GetLightLiquid(0, 0), 0.71875, 1e-15);
    EXPECT_NEAR(s->GetLightLiquid(0, 1), 0.28125, 1e-15);
    s->SetBasisForComposition(F::MoleBasis);
    EXPECT_NEAR(s->GetDisplayComposition(0, 0, F::LightLiquidPhase), 0.71875, 1e-15);
    // Liquid-volume fractions: x MW / rho normalised.
    s->SetBasisForComposition(F::LiquidVolumeBasis);
    const double v0 = 0.71875 * 18.0 / 1000.0, v1 = 0.28125 * 46.0 / 800.0;
    EXPECT_NEAR(s->GetDisplayComposition(0, 0, F::LightLiquidPhase), v0 / (v0 + v1), 1e-14);

    // A molecular weight of 0 cannot convert: the entry becomes empty, never
    // a division by 0.
    SetConstants(fp, 1, 0.0, 800.0);
    s->SetBasisForComposition(F::MassBasis);
    EXPECT_EQ(s->GetDisplayComposition(0, 1, F::LightLiquidPhase), kEmpty);
    EXPECT_NEAR(s->GetDisplayComposition(0, 0, F::LightLiquidPhase), 1.0, 1e-15);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(std::isfinite(s->GetDisplayComposition(0, c, F::LightLiquidPhase)));

    // Heat of mixing per mass in basis 1: per mole = per mass x mean MW.
    SetConstants(fp, 1, 46.0, 800.0);
    s->SetBasisForComposition(F::MoleBasis);
    s->SetDataSetType(F::ExcessEnthalpyData, false);
    s->AddRow();
    s->SetBasisForComposition(F::MassBasis);
    s->SetDisplayComposition(0.5, 0, 0, F::LightLiquidPhase);
    s->SetDisplayExcessEnthalpy(10.0, 0);
    EXPECT_NEAR(s->GetExcessEnthalpy(0), 10.0 * (0.71875 * 18.0 + 0.28125 * 46.0), 1e-12);
    s->SetBasisForComposition(F::MoleBasis);
    EXPECT_NEAR(s->GetDisplayExcessEnthalpy(0), s->GetExcessEnthalpy(0), 1e-12);
}

TEST_F(FPDataCase, ChecksAndReadiness) {
    Package({kWater, kEthanol});
    F* s = NewSet();
    // An inactive set is ready whatever its data.
    s->SetActiveInOptimization(false);
    s->AddRow();
    s->SetTemperature(kEmpty, 0);
    EXPECT_TRUE(s->IsReadyForOptimization());
    s->SetActiveInOptimization(true);

    struct Case {
        double T;
        bool ok;
    };
    // At or below absolute zero fails (-100 K too), as the empty value does.
    for (Case c : {Case{300.0, true}, Case{-100.0, false}, Case{0.0, false}, Case{kEmpty, false}}) {
        s->SetTemperature(c.T, 0);
        plat::HostLog().Clear();
        EXPECT_EQ(s->CheckData(F::CheckTemperatures), c.ok) << c.T;
        if (!c.ok) {
            EXPECT_EQ(Traces(),
                      std::vector<std::string>{FormattedText(Text("ThereAreEmptyTemperatures"), "Set1").str()});
        }
    }
    s->SetTemperature(300.0, 0);
    s->SetPressure(kEmpty, 0);
    EXPECT_FALSE(s->CheckData(F::CheckPressures));
    s->SetPressure(100.0, 0);
    EXPECT_FALSE(s->CheckData(F::CheckLightLiquid));
    EXPECT_TRUE(s->CheckData(F::CheckStandardDeviations));
    s->SetVapourStandardDeviation(0.0, 0, 1);
    EXPECT_FALSE(s->CheckData(F::CheckStandardDeviations));
    EXPECT_TRUE(s->CheckData(static_cast<F::CheckType>(9)));

    // Weights all 0: no active points.
    s->SetPointWeight(0.0, 0);
    plat::HostLog().Clear();
    EXPECT_FALSE(s->IsReadyForOptimization());
    EXPECT_EQ(Traces(), std::vector<std::string>{FormattedText(Text("NoActivePointsInTheDataSet"), "Set1").str()});
    s->SetPointWeight(1.0, 0);
    EXPECT_FALSE(s->IsReadyForOptimization());  // empty liquid composition
    s->SetDisplayComposition(0.4, 0, 0, F::LightLiquidPhase);
    EXPECT_TRUE(s->IsReadyForOptimization());

    // A VLE set given no objective function is never ready and adds nothing.
    s->SetDataSetType(F::TPXY, true);
    s->SetObjectiveFunction(F::NoObjectiveFunction);
    EXPECT_EQ(s->GetObjectiveFunction(), nullptr);
    plat::HostLog().Clear();
    EXPECT_FALSE(s->IsReadyForOptimization());
    EXPECT_EQ(Traces(), std::vector<std::string>{FormattedText(Text("NoObjectiveFunctionForDataSet"), "Set1").str()});
    EXPECT_DOUBLE_EQ(s->GetContributionToGlobalObjectiveFunction(), 0.0);
}

TEST_F(FPDataCase, SolubilityNeedsTwoComponents) {
    Package({kWater, kEthanol, kPropane});
    F* s = NewSet();
    s->SetDataSetType(F::SolubilityData, false);
    s->AddRow();
    s->SetTemperature(300.0, 0);
    s->SetSolubility12(0.01, 0);
    plat::HostLog().Clear();
    EXPECT_FALSE(s->IsReadyForOptimization());
    EXPECT_EQ(Traces(), std::vector<std::string>{FormattedText(Text("TwoComponentsForSolubility"), "Set1").str()});
}

TEST_F(FPDataCase, InitializeFromImportedRecord) {
    Package({kWater, kEthanol, kPropane});
    // A heat-of-mixing set of water and propane (no ethanol column) with
    // empty pressures.
    reg_info r;
    r.name = Text("HE water/propane");
    r.dataType = F::ExcessEnthalpyData;
    r.numberOfPoints = 2;
    r.notes = Text("from the data base");
    r.T = {298.15, 308.15};
    r.P = {kEmpty, kEmpty};
    r.HE = {120.0, 150.0};
    r.x = {{0.3, 0.7}, {0.6, 0.4}};
    r.y = {{kEmpty, kEmpty}, {kEmpty, kEmpty}};
    r.x2 = r.y;
    const unsigned char present[3] = {1, 0, 1};
    F* s = NewSet();
    s->Initialize(&r, present);
    EXPECT_EQ(s->GetName(), "HE water/propane");
    EXPECT_EQ(s->GetDataSetType(), F::ExcessEnthalpyData);
    EXPECT_EQ(s->GetObjFunType(), F::ExcessEnthalpy);
    ASSERT_EQ(s->GetNumberOfPoints(), 2);
    EXPECT_DOUBLE_EQ(s->GetPressure(0), 101.325);
    EXPECT_DOUBLE_EQ(s->GetPressure(1), 101.325);
    EXPECT_EQ(s->GetNotes(), "from the data base\n\n Pressure was Initialized to 1 Atm");
    EXPECT_DOUBLE_EQ(s->GetLightLiquid(1, 0), 0.6);
    EXPECT_DOUBLE_EQ(s->GetLightLiquid(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(s->GetLightLiquid(1, 2), 0.4);
    EXPECT_DOUBLE_EQ(s->GetDisplayComposition(1, 2, F::LightLiquidPhase), 0.4);
    EXPECT_EQ(s->GetNotSpecifiedIndex(0, F::VapourPhase), 2);
    EXPECT_DOUBLE_EQ(s->GetDisplayExcessEnthalpy(0), 120.0);

    // A ".set" record: its weights, and its objective function when the kind
    // allows it; a type the kind refuses leaves the default, traced.
    reg_info f = r;
    f.name = Text("file set");
    f.dataType = F::TPXY;
    f.source = 2;
    f.setWeight = 2.5;
    f.pointWeights = {0.5, 0.0};
    f.P = {100.0, 120.0};
    f.ofType = F::KFactor;
    F* t = NewSet();
    t->Initialize(&f, present);
    EXPECT_EQ(t->GetObjFunType(), F::KFactor);
    EXPECT_DOUBLE_EQ(t->GetWeight(), 2.5);
    EXPECT_DOUBLE_EQ(t->GetPointWeight(0), 0.5);
    EXPECT_EQ(t->GetNotes(), "from the data base");
    f.ofType = F::DewTemp;
    F* u = NewSet();
    plat::HostLog().Clear();
    u->Initialize(&f, present);
    EXPECT_EQ(u->GetObjFunType(), F::ActivityCoeff);
    EXPECT_EQ(Traces(), std::vector<std::string>{
                            FormattedText(Text("ObjectiveFunctionNotAllowedForDataKind"), "file set").str()});

    // No points: an empty set in basis 0.
    reg_info e;
    e.name = Text("empty");
    e.numberOfPoints = 0;
    F* v = NewSet();
    v->Initialize(&e, present);
    EXPECT_EQ(v->GetNumberOfPoints(), 0);
}

TEST_F(FPDataCase, KeptRowsFollowTheNewComponentList) {
    FluidPackage* fp = Package({kWater, kEthanol});
    F* s = NewSet();
    s->AddRow();
    s->SetDisplayComposition(0.25, 0, 0, F::LightLiquidPhase);
    std::vector<long> oldIds;
    for (int j = 0; j < 2; ++j) oldIds.push_back((*fp->CompList())[j]->GetComponent()->IdGet());
    // Propane joins the package; the user keeps the rows.
    ASSERT_TRUE(fp->AddComponent(kPropane));
    s->ComponentsChanged(true, oldIds);
    EXPECT_EQ(s->GetNumberOfComponents(), 3);
    ASSERT_EQ(s->GetNumberOfPoints(), 1);
    EXPECT_DOUBLE_EQ(s->GetLightLiquid(0, 0), 0.25);
    EXPECT_DOUBLE_EQ(s->GetLightLiquid(0, 1), 0.75);
    EXPECT_DOUBLE_EQ(s->GetLightLiquid(0, 2), 0.0);
    EXPECT_DOUBLE_EQ(s->GetLightLiquidStandardDeviation(0, 2), 0.001);
    EXPECT_EQ(s->GetCalculatedVapour(0, 2), kEmpty);
    // Rows made after the change have the new count too.
    s->AddRow();
    EXPECT_NE(s->GetLightLiquid(1), nullptr);
    EXPECT_EQ(s->GetLightLiquid(1, 2), kEmpty);
    // Components removed or added without keeping: the rows go.
    s->ComponentsChanged(false, {});
    EXPECT_EQ(s->GetNumberOfPoints(), 0);
}
