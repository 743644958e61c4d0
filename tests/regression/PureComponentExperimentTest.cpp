// The pure-component experiment: its checks in order, data-set management,
// the coefficient flags it hands to the fit, the overall deviations, what
// the fluid package's changes do to it, and its host variables.
#include <cmath>

#include "RegressionCase.h"

using namespace regtest;

TEST_F(RegressionCase, CheckReportsWhatIsMissingInOrder) {
    auto& e = NewExperiment(false);
    const std::vector<const char*> keys = {"NoFluidPackage", "NoComponentsInFluidPackage",
                                           "NoComponentSelected",
                                           "NoActiveDataSetsForSelectedComponentAndProperty"};
    auto check = [&](const char* key) {
        plat::HostLog().Clear();
        EXPECT_FALSE(e.Execute()) << key;
        // A run that cannot start says why as an error, once.
        std::vector<std::string> errors;
        for (const plat::LogEntry& entry : plat::HostLog().Entries())
            if (entry.kind == plat::LogKind::Error) errors.push_back(entry.key);
        EXPECT_EQ(errors, std::vector<std::string>{key}) << key;
    };
    check(keys[0]);
    e.SetFluidPackage(fp, 1);
    check(keys[1]);
    // Components that arrive unannounced leave the experiment without one.
    AddUnannounced(kWater);
    EXPECT_EQ(e.GetComponent(), nullptr);
    check(keys[2]);
    e.SetFluidPackage(nullptr, 0);
    e.SetFluidPackage(fp, 1);
    ASSERT_NE(e.GetComponent(), nullptr);
    check(keys[3]);
    // A set of another property takes no part.
    PureComponentDataSet* set = e.AddDataSet();
    set->SetProperty(FenwixEnums::LiquidDensity);
    check(keys[3]);
    // A set that is not ready stops the run with its own message.
    set->SetProperty(FenwixEnums::VapourPressure);
    plat::HostLog().Clear();
    EXPECT_FALSE(e.Execute());
    EXPECT_EQ(Traces(),
              std::vector<std::string>{FormattedText("NoActivePointsInTheDataSet", set->GetName()).str()});
    EXPECT_EQ(e.CurrentStatus(), Experiment::NotOptimized);
}

TEST_F(RegressionCase, DataSetsAreNamedWithTheSmallestFreeNumber) {
    Components({kWater});
    auto& e = NewExperiment();
    // Without a component "AddDS" does nothing.
    auto bare = std::make_unique<PureComponentExperiment>(nullptr);
    EXPECT_TRUE(bare->Message("AddDS"));
    EXPECT_EQ(bare->GetNumberOfDataSets(), 0);

    const Text D = FindString("DataSet");
    ASSERT_TRUE(e.Message("AddDS"));
    ASSERT_TRUE(e.Message("AddDS"));
    PureComponentDataSet* d1 = e.GetDataSet(D + "1");
    PureComponentDataSet* d2 = e.GetDataSet(D + "2");
    ASSERT_NE(d1, nullptr);
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(e.CurrentDataSet(), d2);
    EXPECT_EQ(d1->GetComponent(), e.GetComponent());
    e.DeleteDataSet(d1);
    e.Message("AddDS");
    EXPECT_EQ(e.GetDataSet(1)->GetName(), D + "1");
    EXPECT_EQ(e.GetNumberOfDataSets(), 2);

    // Deleting the current set makes the following one current, or the last.
    e.Message("AddDS");  // D3: list D2, D1, D3
    ASSERT_EQ(e.GetNumberOfDataSets(), 3);
    e.AttachObject(e.GetDataSet(0), VarDescription("PureComponentDataSet.501"));
    ASSERT_EQ(e.CurrentDataSet()->GetName(), D + "2");
    e.Message("DeleteDS");
    EXPECT_EQ(e.CurrentDataSet()->GetName(), D + "1");
    e.AttachObject(e.GetDataSet(1), VarDescription("PureComponentDataSet.501"));
    ASSERT_EQ(e.CurrentDataSet()->GetName(), D + "3");
    e.Message("DeleteDS");
    EXPECT_EQ(e.CurrentDataSet()->GetName(), D + "1");
    e.Message("DeleteDS");
    EXPECT_EQ(e.CurrentDataSet(), nullptr);
    EXPECT_EQ(e.Value(VarDescription(":Flag.500")), 0.0);
    EXPECT_EQ(plat::DeleteMarkedObjects(), 4);
}

TEST_F(RegressionCase, CoefficientFlagsOneAreFittedTheOthersHeld) {
    // The component's own record (not bound to the framework's compound), so
    // that the equation can be given four coefficients here.
    AddUnannounced(kWater);
    auto& e = NewExperiment();
    ComponentInfo* c = e.GetComponent();
    // The liquid heat capacity as a cubic in T; the coefficient B starts off.
    const double start[4] = {10.0, 1.5, 0.0, 0.0};
    c->CreateEqObject(FenwixEnums::LiquidHeatCapacity, FenwixEnums::Poly1, FenwixEnums::Xvar,
                      FenwixEnums::Xvar, FenwixEnums::ExtrapMethodNone, FenwixEnums::ExtrapMethodNone, 4, 1.0,
                      1.0, 250.0, 500.0, start);
    plat::Host().Answer("ChangeDataSetProperty", 1);
    e.Specify(VarDescription(":Enum.504"), FenwixEnums::LiquidHeatCapacity);
    ASSERT_EQ(e.GetProperty(), FenwixEnums::LiquidHeatCapacity);
    const int flags[4] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) e.Specify(VarDescription(Text::Format(":Flag.502.%d", i)), flags[i]);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(e.Value(VarDescription(Text::Format(":Flag.502.%d", i))), flags[i]);

    // Points of y = 20 + 2 T + 0.001 T^2: with B held at 1.5, A, C and D take
    // up the difference and B stays exactly as it was.
    e.Message("AddDS");
    std::vector<double> T, y;
    for (double t = 260.0; t <= 480.0; t += 20.0) {
        T.push_back(t);
        y.push_back(20.0 + 2.0 * t + 0.001 * t * t);
    }
    Type(*e.CurrentDataSet(), T, y);
    ASSERT_TRUE(e.Message("Run"));
    EXPECT_EQ(e.CurrentStatus(), Experiment::Optimized);
    EXPECT_EQ(c->EquationGetCoef(FenwixEnums::LiquidHeatCapacity, 1), 1.5);
    EXPECT_NE(c->EquationGetCoef(FenwixEnums::LiquidHeatCapacity, 0), 10.0);
    EXPECT_NE(c->EquationGetCoef(FenwixEnums::LiquidHeatCapacity, 2), 0.0);
    // The points survive the package's news that the fit changed the component.
    EXPECT_EQ(e.CurrentDataSet()->NOofPointsInTable(), static_cast<int>(T.size()));
    EXPECT_EQ(plat::Host().busyLevel, 0);
}

TEST_F(RegressionCase, OverallDeviationIsWeightedByThePointsOfEachSet) {
    AddUnannounced(kWater);  // the record itself, as above
    auto& e = NewExperiment();
    ComponentInfo* c = e.GetComponent();
    // y = 100 with its one coefficient held: the fit changes nothing and the
    // deviations are those of the points.
    const double hundred = 100.0;
    c->CreateEqObject(FenwixEnums::LiquidHeatCapacity, FenwixEnums::Poly1, FenwixEnums::Xvar,
                      FenwixEnums::Xvar, FenwixEnums::ExtrapMethodNone, FenwixEnums::ExtrapMethodNone, 1, 1.0,
                      1.0, 250.0, 500.0, &hundred);
    e.Specify(VarDescription(":Enum.504"), FenwixEnums::LiquidHeatCapacity);
    e.Specify(VarDescription(":Flag.502.0"), 0.0);
    auto fill = [&](int n, double percent) {
        e.Message("AddDS");
        std::vector<double> T, y;
        // |y - 100| / y = percent / 100
        for (int i = 0; i < n; ++i) {
            T.push_back(260.0 + 5.0 * i);
            y.push_back(100.0 / (1.0 - percent / 100.0));
        }
        Type(*e.CurrentDataSet(), T, y);
    };
    fill(10, 2.0);
    fill(30, 4.0);
    ASSERT_TRUE(e.Execute());
    EXPECT_NEAR(e.GetDataSet(0)->GetAveragePercentDeviation(), 2.0, 1e-9);
    EXPECT_NEAR(e.GetDataSet(1)->GetAveragePercentDeviation(), 4.0, 1e-9);
    EXPECT_NEAR(e.Value(VarDescription(":Number.512")), 3.5, 1e-9);
    EXPECT_EQ(e.Value(VarDescription(":Number.505")), 2.0);
    EXPECT_EQ(e.TextValue(VarDescription("Name.501")), FindString("Optimized"));

    // One set of one point keeps its own deviation (-50 against -55: 10 %).
    const double minus55 = -55.0;
    c->CreateEqObject(FenwixEnums::LiquidHeatCapacity, FenwixEnums::Poly1, FenwixEnums::Xvar,
                      FenwixEnums::Xvar, FenwixEnums::ExtrapMethodNone, FenwixEnums::ExtrapMethodNone, 1, 1.0,
                      1.0, 250.0, 500.0, &minus55);
    e.Specify(VarDescription(":Flag.502.0"), 0.0);
    e.DeleteDataSet(e.GetDataSet(0));
    e.CurrentDataSet()->ResetTableData();
    Type(*e.CurrentDataSet(), {300.0}, {-50.0});
    ASSERT_TRUE(e.Execute());
    EXPECT_NEAR(e.Value(VarDescription(":Number.512")), 10.0, 1e-9);
    EXPECT_NEAR(e.Value(VarDescription(":Number.513")), 5.0, 1e-9);
    EXPECT_NEAR(e.CurrentDataSet()->GetMaximumPercentDeviation(), 10.0, 1e-9);

    // Any change of the data makes the experiment not optimised again.
    e.CurrentDataSet()->Specify(VarDescription(":ExtraData.301.0"), -51.0);
    EXPECT_EQ(e.CurrentStatus(), Experiment::NotOptimized);
    EXPECT_EQ(e.CurrentDataSet()->GetErrorStatus(), Experiment::NotOptimized);
}

TEST_F(RegressionCase, ComponentChoiceFollowsThePackage) {
    Components({kWater, kHexane});
    auto& e = NewExperiment();
    ComponentInfo* water = e.GetComponent(0);
    ComponentInfo* hexane = e.GetComponent(1);
    ASSERT_EQ(e.GetComponent(), water);
    EXPECT_EQ(e.TextValue(VarDescription("Name.504")), "Water");
    AttachableObjects list;
    e.GetAttachableObjects(VarDescription("QnPureComp.500"), list);
    EXPECT_EQ(list.list.Count(), 2);

    e.Message("AddDS");
    Type(*e.CurrentDataSet(), {300.0}, {3.5});
    // Declined: nothing changes; accepted: the sets follow with empty tables.
    plat::Host().Answer("ChangeDataSetComponent", 0);
    EXPECT_TRUE(e.AttachObject(hexane, VarDescription("QnPureComp.500")));
    EXPECT_EQ(e.GetComponent(), water);
    EXPECT_EQ(e.CurrentDataSet()->NOofPointsInTable(), 1);
    EXPECT_TRUE(e.AttachObject(hexane, VarDescription("QnPureComp.500")));
    EXPECT_EQ(e.GetComponent(), hexane);
    EXPECT_EQ(e.AttachedObject(VarDescription("QnPureComp.500")), hexane);
    EXPECT_EQ(e.AttachedName(hexane), "QnPureComp.500");
    EXPECT_EQ(e.AttachedName(water), "");
    EXPECT_EQ(e.CurrentDataSet()->GetComponent(), hexane);
    EXPECT_EQ(e.CurrentDataSet()->NOofPointsInTable(), 0);
    // A component from outside the package is refused.
    auto stranger = PolynomialComponent(18.0, FenwixEnums::LiquidDensity, {1.0});
    EXPECT_FALSE(e.AttachObject(stranger.get(), VarDescription("QnPureComp.500")));

    // The package's changes keep a component it still holds, and the points.
    Type(*e.CurrentDataSet(), {300.0}, {20.0});
    for (auto m : {FluidPackageDependent::ComponentsChanged, FluidPackageDependent::ComponentChanged,
                   FluidPackageDependent::InteractionParameters}) {
        fp->BroadcastChange(m, nullptr);
        EXPECT_EQ(e.GetComponent(), hexane) << m;
        EXPECT_EQ(e.CurrentDataSet()->NOofPointsInTable(), 1) << m;
    }
    // Without its component the experiment takes the first one, and its
    // sets lose the points of the component that left.
    ASSERT_TRUE(fp->RemoveComponent(hexane->IdGet()));
    EXPECT_EQ(e.GetComponent(), water);
    EXPECT_EQ(e.CurrentDataSet()->NOofPointsInTable(), 0);
    EXPECT_EQ(e.CurrentDataSet()->GetComponent(), water);

    // Another package is attached only when the user does not refuse.
    FluidPackage* other = fpm->CreateFluidPackage();
    plat::Host().Answer("ChangeDataSetFluidPackage", 0);
    EXPECT_TRUE(e.AttachObject(other, VarDescription("QnFluidPackage.200")));
    EXPECT_EQ(e.GetFluidPackage(), fp);
    EXPECT_TRUE(e.AttachObject(other, VarDescription("QnFluidPackage.200")));
    EXPECT_EQ(e.GetFluidPackage(), other);
    EXPECT_EQ(e.GetComponent(), nullptr);
}

TEST_F(RegressionCase, EquationVariablesReachTheComponentsEquation) {
    Components({kWater, kHexane});
    auto& e = NewExperiment();
    ComponentInfo* water = e.GetComponent();
    const auto vp = FenwixEnums::VapourPressure;
    EXPECT_EQ(e.Value(VarDescription(":Enum.501")), water->EquationGetEQType(vp));
    DimInfo dims;
    e.Dimensions(VarDescription(":Number.502"), dims);
    EXPECT_EQ(dims.Size(0), water->EquationGetNumberCoef(vp));
    EXPECT_EQ(e.Value(VarDescription(":Number.502.1")), water->EquationGetCoef(vp, 1));
    EXPECT_EQ(e.TextValue(VarDescription("Name.502.1")), " B ");
    EXPECT_EQ(e.TextValue(VarDescription("Name.502.12")), "");
    EXPECT_EQ(e.TextValue(VarDescription("Name.503")), "VapourPressure");
    EXPECT_EQ(e.TextValue(VarDescription("Name.505")), "FluidPackage");

    // The X transform changes alone.
    const double y0 = e.Value(VarDescription(":Enum.502"));
    e.Specify(VarDescription(":Enum.503"), FenwixEnums::Xr);
    EXPECT_EQ(water->EquationGetXYShape(vp, 0), FenwixEnums::Xr);
    EXPECT_EQ(e.Value(VarDescription(":Enum.502")), y0);
    // The range, in kelvin (the host shows its own unit).
    e.Specify(VarDescription(":Temperature.500"), 298.15);
    EXPECT_DOUBLE_EQ(water->EquationGetTmin(vp), 298.15);
    EXPECT_DOUBLE_EQ(e.Value(VarDescription(":Temperature.500")), 298.15);
    e.Specify(VarDescription(":Number.502.0"), 70.0);
    EXPECT_EQ(water->EquationGetCoef(vp, 0), 70.0);

    // The table of exponents answers by the selector.
    for (int selector : {0, 1, 2}) {
        e.Specify(VarDescription(":Option.500"), selector);
        const double got = e.Value(VarDescription(":Number.503.1.1"));
        ComponentInfo* h = e.GetComponent(1);
        const double want = selector == 2
                                ? -32767.0
                                : h->EquationGetXYPower(FenwixEnums::LiquidDensity, selector == 0 ? 1 : 0);
        EXPECT_EQ(got, want) << selector;
    }
    // Coefficients of every component only once optimised; no component 2.
    EXPECT_EQ(e.Value(VarDescription(":Number.504.1.1.0")), -32767.0);
    EXPECT_EQ(e.Value(VarDescription(":Enum.505.2.1")), -32767.0);
    EXPECT_EQ(e.Value(VarDescription(":Enum.505.1.1")),
              e.GetComponent(1)->EquationGetEQType(FenwixEnums::LiquidDensity));
    DimInfo table;
    e.Dimensions(VarDescription(":Number.504"), table);
    EXPECT_EQ(table.Count(), 3);
    EXPECT_EQ(table.Size(0), 2);
    EXPECT_EQ(table.Size(1), 28);
    EXPECT_EQ(table.Size(2), 8);

    // The shape list: 39 entries, 12 of them hidden (16, 19 to 22, 26, 33 to 38).
    VariableNameInfo shapes(VarDescription(":Enum.501"), e.TypeInfo());
    VarEnumInfo* list = e.GetEnumInfo(shapes);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Length(), 39);
    int hidden = 0;
    for (int n = 0; n < 39; ++n) hidden += list->Entry(n)->hidden ? 1 : 0;
    EXPECT_EQ(hidden, 12);
    EXPECT_EQ(list->Entry(32)->label,
              Text("Anto3: ") + water->GetEquationShapeDescription(FenwixEnums::Anto3));
    EXPECT_TRUE(list->Entry(16)->hidden);
    EXPECT_FALSE(list->Entry(17)->hidden);

    // Without a component the equation variables are empty and settings do nothing.
    auto bare = std::make_unique<PureComponentExperiment>(nullptr);
    EXPECT_EQ(bare->Value(VarDescription(":Enum.501")), -32767.0);
    bare->Specify(VarDescription(":Number.502.0"), 1.0);
    EXPECT_EQ(bare->Value(VarDescription(":Number.502.0")), -32767.0);
}
