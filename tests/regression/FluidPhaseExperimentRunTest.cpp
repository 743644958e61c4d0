// Runs of the fluid-phase regression: iteration limits, what the package
// holds afterwards, the change broadcast, the heat-of-mixing pass and the
// data-set list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FluidPhaseExperimentTestCase.h"
#include "fluidpackage/FluidPackageDependent.h"
#include "regression/FPPropertyCalculator.h"
#include "streams/QuarnStream.h"

using namespace fpx;

namespace {

// Another dependent of the package, recording what it is told.
class Recorder : public FluidPackageDependent {
public:
    Recorder() : FluidPackageDependent(nullptr, FluidPackageDependentObject) {}
    void FluidPackageChanged(const ChangeMessage& m) override { messages.push_back(m); }
    std::vector<int> messages;
};

}  // namespace

class FPRun : public FPExperimentCase {
protected:
    // Methyl ethyl ketone / toluene with Wilson, only the Wilson energies free,
    // and the published isothermal set fitted on bubble pressures.
    FluidPhaseExperiment& WilsonRun() {
        fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
        FluidPhaseExperiment& e = NewExperiment(fp);
        OnlyRegress("wl");
        set = MekTolueneSet(FluidPhaseDataSet::BubblePres);
        return e;
    }
    FluidPackage* fp = nullptr;
    FluidPhaseDataSet* set = nullptr;
};

TEST_F(FPRun, OneIterationEndsUnconvergedWithOneProgressionValueAndTellsTheOtherDependents) {
    FluidPhaseExperiment& e = WilsonRun();
    Recorder other;
    other.SetFluidPackage(fp, 0);
    e.NumIteration(1);
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(e.CurrentStatus(), Experiment::Failed);
    EXPECT_EQ(e.ErrorKey(), Text("OptimizerNotConverged"));
    // The message says why: the limit, with the iterations done.
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "OptimizerIterationLimit"));
    EXPECT_EQ(e.GetProgressionCount(), 1);
    EXPECT_GT(e.GetProgression(0), 0.0);
    EXPECT_EQ(e.GetProgression(1), kEmpty);
    EXPECT_EQ(other.messages, std::vector<int>{FluidPackageDependent::InteractionParameters});
    // The data sets were recalculated with the last values.
    EXPECT_EQ(set->GetErrorStatus(), FluidPhaseDataSet::Calculated);
    EXPECT_NE(set->GetCalculatedPressure(0), kEmpty);
    other.SetFluidPackage(nullptr, 0);
}

TEST_F(FPRun, NoIterationsStillRecordsTheOneTheMinimiserCompletes) {
    FluidPhaseExperiment& e = WilsonRun();
    e.NumIteration(0);
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(e.GetProgressionCount(), 1);
    EXPECT_EQ(e.CurrentStatus(), Experiment::Failed);
}

// A parameter that is not a number (as a damaged case could bring) makes
// the objective undefined: the run stops before its first iteration, not
// optimised, says so, and changes no parameter.
TEST_F(FPRun, NonFiniteParameterEndsTheRunUnconverged) {
    FluidPhaseExperiment& e = WilsonRun();
    IPOptimizationInfo* wl = e.GetIPSet(Text("wl"));
    const double a21 = wl->GetValue(1, 0, 0);
    wl->SetValue(0, 1, 0, std::numeric_limits<double>::quiet_NaN());
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(e.CurrentStatus(), Experiment::Failed);
    EXPECT_EQ(e.ErrorKey(), Text("OptimizerNotConverged"));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "OptimizerNonFiniteValue"));
    EXPECT_EQ(e.GetProgressionCount(), 0);
    EXPECT_TRUE(std::isnan(wl->GetValue(0, 1, 0)));
    EXPECT_EQ(wl->GetValue(1, 0, 0), a21);
}

TEST_F(FPRun, AfterARunThePackageHoldsTheMinimisersFinalValues) {
    FluidPhaseExperiment& e = WilsonRun();
    e.NumIteration(3);
    ASSERT_TRUE(e.Execute());
    IPOptimizationInfo* wl = e.GetIPSet(Text("wl"));
    ASSERT_NE(wl, nullptr);
    ASSERT_EQ(wl->NumberOfVariables(), 2);
    IPInfo* ip = CaseSet(fp, "wl");
    for (int v = 0; v < wl->NumberOfVariables(); ++v) {
        const OptimizationVariable& var = wl->Variable(v);
        EXPECT_EQ(ip->GetKij(var.first, var.second, var.k), *var.value) << v;
    }
    // The recorded objective is the one of those values.
    FluidPhaseExperimentOF objective(&e);
    EXPECT_NEAR(objective.Evaluate(), e.GetProgression(e.GetProgressionCount() - 1),
                1e-9 * e.GetProgression(e.GetProgressionCount() - 1));
}

TEST_F(FPRun, NothingToRunTracesWhy) {
    struct Row {
        bool package;
        bool dataSet;
        const char* key;
    } rows[] = {{false, false, "NoFluidPackage"}, {true, false, "NoActiveDataSets"}};
    for (const Row& row : rows) {
        FluidPackage* p = row.package ? Package({kMEK, kToluene}, "Ideal Gas", "Wilson") : nullptr;
        FluidPhaseExperiment& e = NewExperiment(p);
        if (row.dataSet) MekTolueneSet(FluidPhaseDataSet::BubblePres);
        plat::HostLog().Clear();
        EXPECT_FALSE(e.Execute()) << row.key;
        // No package is an error of the run; no active set a trace.
        EXPECT_TRUE(Traced(row.key) || plat::HostLog().Count(plat::LogKind::Error, row.key) > 0) << row.key;
    }
}

TEST_F(FPRun, HeatOfMixingIsFittedBeforeTheMainRunAndAddsNothingToIt) {
    InstallModelFile("liquid_nrtlhmix.xml");
    fp = Package({kMEK, kToluene}, "Ideal Gas", "NRTL HMix", &UseTableVapourPressures);
    FluidPhaseExperiment& e = NewExperiment(fp);
    ASSERT_TRUE(e.IsHMixIPpresent());
    IPOptimizationInfo* hmix = e.GetIPSet(Text("hmix"));
    ASSERT_EQ(hmix->Panes(), 10);
    set = MekTolueneSet(FluidPhaseDataSet::BubblePres);
    // A synthetic heat of mixing x1 x2 (1000 + 200 (x1 - x2)) kJ/kmol at 25 C.
    FluidPhaseDataSet* he = e.AddDataSet();
    he->SetDataSetType(FluidPhaseDataSet::ExcessEnthalpyData, false);
    ASSERT_EQ(he->GetObjFunType(), FluidPhaseDataSet::ExcessEnthalpy);
    for (int i = 0; i < 11; ++i) {
        const double x1 = 0.05 + 0.09 * i, x2 = 1.0 - x1;
        he->AddRow();
        he->SetTemperature(298.15, i);
        he->SetPressure(101.325, i);
        he->SetLightLiquid(x1, i, 0);
        he->SetLightLiquid(x2, i, 1);
        he->SetExcessEnthalpy(x1 * x2 * (1000.0 + 200.0 * (x1 - x2)), i);
    }
    // The main objective is that of the equilibrium set alone.
    FluidPhaseExperimentOF objective(&e);
    EXPECT_EQ(objective.Evaluate(), set->GetContributionToGlobalObjectiveFunction());

    // The coefficients come from the heat-of-mixing set whichever set the
    // host shows.
    e.SetCurrentIPSet(nullptr);
    e.NumIteration(3);
    ASSERT_TRUE(e.Execute());
    IPInfo* ip = CaseSet(fp, "hmix");
    ASSERT_NE(ip, nullptr);
    // Coefficients of the series in u = x1 - x2, kept under (2, 1).
    EXPECT_NEAR(ip->GetKij(1, 0, 0), 1000.0, 1e-6);
    EXPECT_NEAR(ip->GetKij(1, 0, 1), 200.0, 1e-6);
    for (int k = 2; k < 10; ++k) EXPECT_NEAR(ip->GetKij(1, 0, k), 0.0, 1e-6) << k;
    EXPECT_FALSE(plat::HostLog().ExpectErrors({"HMixRegressionFailed"}));
    // The package computes with the fitted coefficients.
    FPPropertyCalculator h(fp, FenwixEnums::Liquid1, FenwixEnums::ExcessEnthalpy);
    const double x[2] = {0.3, 0.7};
    EXPECT_NEAR(h.Calculate(298.15, 101.325, x), 0.21 * (1000.0 - 80.0), 1e-6);
}

TEST_F(FPExperimentCase, DataSetsAreNamedWithTheFirstFreeNumberAndTheCurrentOneMovesOn) {
    FluidPhaseExperiment& e = NewExperiment(nullptr);
    FluidPhaseDataSet* a = e.AddDataSet();
    FluidPhaseDataSet* b = e.AddDataSet();
    EXPECT_EQ(a->GetName(), Text("DataSet1"));
    EXPECT_EQ(b->GetName(), Text("DataSet2"));
    EXPECT_EQ(e.CurrentDataSet(), b);
    e.DeleteDataSet(a);
    EXPECT_EQ(e.CurrentDataSet(), b);
    FluidPhaseDataSet* c = e.AddDataSet();
    EXPECT_EQ(c->GetName(), Text("DataSet1"));
    EXPECT_EQ(e.GetDataSet(Text("DataSet1")), c);
    // Deleting the current set at the end makes the new last one current.
    e.DeleteDataSet(c);
    EXPECT_EQ(e.CurrentDataSet(), b);
    e.DeleteDataSet(b);
    EXPECT_EQ(e.CurrentDataSet(), nullptr);
    EXPECT_EQ(e.GetNumberOfDataSets(), 0);
    EXPECT_EQ(e.ErrorKey(), Text("NotOptimized"));
    plat::DeleteMarkedObjects();
}

TEST_F(FPExperimentCase, TheFeatureBuildsAnExperimentWithItsWorkStream) {
    const plat::FeatureInfo* feature = plat::FindFeature("FluidPhaseRegression");
    ASSERT_NE(feature, nullptr);
    Viewable* built = feature->builder(nullptr, "Fit");
    ASSERT_NE(built, nullptr);
    auto* e = dynamic_cast<FluidPhaseExperiment*>(built);
    ASSERT_NE(e, nullptr);
    experiment.reset(e);
    EXPECT_EQ(e->GetName(), Text("Fit"));
    ASSERT_NE(e->GetStream(), nullptr);
    // Attached as the host attaches it, and run by the host's command.
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
    EXPECT_TRUE(e->AttachObject(fp, VarDescription("QnFluidPackage.200")));
    EXPECT_EQ(e->GetFluidPackage(), fp);
    EXPECT_EQ(e->GetStream()->GetFluidPackage(), fp);
    EXPECT_NE(e->GetIPSet(Text("wl")), nullptr);
    OnlyRegress("wl");
    MekTolueneSet(FluidPhaseDataSet::BubblePres);
    EXPECT_TRUE(e->Message(Text("Run")));
    EXPECT_EQ(e->ErrorKey(), Text("Optimized"));
    EXPECT_EQ(e->ComponentName(1), (*fp->CompList())[1]->GetComponent()->GetName());
    EXPECT_EQ(e->ComponentName(2), Text());
}

TEST_F(FPRun, APackageChangeReadsTheSetsAgainAndResetsTheDataSets) {
    FluidPhaseExperiment& e = WilsonRun();
    ASSERT_TRUE(e.Execute());
    ASSERT_EQ(e.CurrentStatus(), Experiment::Optimized);
    IPOptimizationInfo* wl = e.GetIPSet(Text("wl"));
    wl->SetStatus(0, 1, 0, IPOptimizationInfo::Fixed);
    // Another component: the rows go, the sets are read again for three
    // components with their default codes, and a new fit is needed.
    ASSERT_TRUE(fp->AddComponent(kWater));
    EXPECT_EQ(set->GetNumberOfPoints(), 0);
    EXPECT_EQ(set->GetNumberOfComponents(), 3);
    wl = e.GetIPSet(Text("wl"));
    ASSERT_NE(wl, nullptr);
    EXPECT_EQ(wl->NC(), 3);
    EXPECT_EQ(wl->GetStatus(0, 1, 0), IPOptimizationInfo::Free);
    EXPECT_EQ(e.CurrentStatus(), Experiment::NotOptimized);
    EXPECT_EQ(e.ErrorKey(), Text("NotOptimized"));
}
