// Objective functions of fluid-phase data sets on a Peng-Robinson package of
// propane and n-butane: residuals of measured points against an independent
// Peng-Robinson solution, zero residuals for points generated from the
// model, weights, failures and the per-class details.
#include <functional>

#include "FPDataCase.h"
#include "support/PengRobinson.h"
#include "regression/SaturationPoint.h"

using namespace fptest;
using namespace prcheck;
using F = FluidPhaseDataSet;

namespace {
// k_ij of propane/n-butane: 0.0033 (binary_pr_kij.csv, DECHEMA via ChemSep).
constexpr double kKij = 0.0033;

// Bubble temperature at P by secant on the independent bubble pressure.
double PRBubbleTemperature(const std::vector<Critical>& c, const std::vector<double>& x, double P) {
    std::vector<double> y;
    double T0 = 290.0, T1 = 310.0;
    double f0 = PRSaturationPressure(c, kKij, T0, x, false, y) - P;
    for (int it = 0; it < 100; ++it) {
        const double f1 = PRSaturationPressure(c, kKij, T1, x, false, y) - P;
        const double T2 = T1 - f1 * (T1 - T0) / (f1 - f0);
        T0 = T1, f0 = f1, T1 = T2;
        if (std::fabs(T1 - T0) < 1e-11) break;
    }
    return T1;
}
}  // namespace

class ObjectiveCase : public FPDataCase {
protected:
    void SetUp() override {
        FPDataCase::SetUp();
        fp = Package({kPropane, kButane});
        ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
        c = {Constants(fp, 0), Constants(fp, 1)};
    }
    // A point with T, P, x and y (first entries of the binary).
    static void Point(F* s, double T, double P, double x1, double y1) {
        s->AddRow();
        const int i = s->GetNumberOfPoints() - 1;
        s->SetTemperature(T, i);
        s->SetPressure(P, i);
        s->SetDisplayComposition(x1, i, 0, F::LightLiquidPhase);
        if (y1 != kEmpty) s->SetDisplayComposition(y1, i, 0, F::VapourPhase);
    }
    // A VLE point generated from the model: the bubble point of x1 at T.
    void ModelPoint(F* s, double T, double x1) {
        SaturationPressure b(owner->GetStream(), 0.0);
        const std::vector<double> x{x1, 1.0 - x1};
        const double P = b.Calculate(T, x.data());
        ASSERT_GT(P, 0.0);
        Point(s, T, P, x1, b.PhaseComposition(0)[0]);
    }
    FluidPackage* fp = nullptr;
    std::vector<Critical> c;
};

TEST_F(ObjectiveCase, BubblePointResidualsMatchAHandCalculation) {
    // Measured bubble points: 539 kPa at 300 K for x1 0.4 (the published
    // figure of the flash tests) and a second point of x1 0.2.
    F* s = NewSet();
    Point(s, 300.0, 539.0, 0.4, kEmpty);
    Point(s, 300.0, 420.0, 0.2, kEmpty);
    s->SetObjectiveFunction(F::BubblePres);
    const double total = s->GetObjectiveFunction()->Evaluate();
    std::vector<double> y;
    double hand = 0.0;
    for (int i = 0; i < 2; ++i) {
        const std::vector<double> x{s->GetLightLiquid(i, 0), s->GetLightLiquid(i, 1)};
        const double Pc = PRSaturationPressure(c, kKij, 300.0, x, false, y);
        const double r = (1.0 - Pc / s->GetPressure(i)) * (1.0 - Pc / s->GetPressure(i));
        // The two solutions agree in P to about 1e-8 relative: compare the
        // relative misses |1 - Pc/P|, whose square is the residual.
        EXPECT_NEAR(std::sqrt(s->GetPointObjectiveFunction(i)), std::sqrt(r), 1e-7) << i;
        hand += r;
    }
    EXPECT_NEAR(total, hand, 1e-4 * hand);
    EXPECT_GT(s->GetPointObjectiveFunction(1), 1e-4);  // a real miss, not a zero

    // Bubble temperatures at the measured pressures.
    s->SetObjectiveFunction(F::BubbleTemp);
    s->SetTemperature(301.0, 1);
    s->GetObjectiveFunction()->Evaluate();
    for (int i = 0; i < 2; ++i) {
        const std::vector<double> x{s->GetLightLiquid(i, 0), s->GetLightLiquid(i, 1)};
        const double Tc = PRBubbleTemperature(c, x, s->GetPressure(i));
        EXPECT_NEAR(s->GetCalculatedTemperature(i), Tc, 1e-6);
        const double r = (1.0 - Tc / s->GetTemperature(i)) * (1.0 - Tc / s->GetTemperature(i));
        EXPECT_NEAR(std::sqrt(s->GetPointObjectiveFunction(i)), std::sqrt(r), 1e-8) << i;
    }
}

TEST_F(ObjectiveCase, ModelPointsGiveZeroResiduals) {
    F* s = NewSet();
    s->SetDataSetType(F::TPXY, false);
    ModelPoint(s, 300.0, 0.4);
    ModelPoint(s, 290.0, 0.7);
    // Experimental activity coefficients are the model's own.
    s->SetObjectiveFunction(F::ActivityCoeff);
    s->GetObjectiveFunction()->Evaluate();
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            s->SetExperimentalActivityCoefficient(s->GetCalculatedActivityCoefficient(i, j), i, j);
    // ln gamma_i = ln phi_i(x) - ln phi_i(pure i), both of the liquid.
    {
        const std::vector<double> x{s->GetLightLiquid(0, 0), s->GetLightLiquid(0, 1)};
        const double T = 300.0, P = s->GetPressure(0);
        const std::vector<double> mix = PRLnPhi(c, kKij, T, P, x, false), pure = PRLnPhi(c, kKij, T, P, {1.0, 0.0}, false);
        EXPECT_NEAR(s->GetCalculatedActivityCoefficient(0, 0), std::exp(mix[0] - pure[0]), 1e-6);
    }
    for (F::OFType t : {F::ActivityCoeff, F::LiquidComp, F::VapourComp, F::LiqVapComp, F::Fugacity, F::KFactor,
                        F::LogKFactor, F::RelVolatility, F::LogRelVolatility, F::KfactorVapourComp,
                        F::VolatilityKFactor, F::LogVolatilityLogKFactor}) {
        s->SetObjectiveFunction(t);
        ASSERT_EQ(s->GetObjFunType(), t);
        EXPECT_LT(s->GetObjectiveFunction()->Evaluate(), 1e-20) << t;
        EXPECT_EQ(s->GetFailedPoints(), 0) << t;
    }
    // The bubble and dew classes on the same points.
    s->SetDataSetType(F::TPX, true);
    for (F::OFType t : {F::BubbleTemp, F::BubblePres}) {
        s->SetObjectiveFunction(t);
        EXPECT_LT(s->GetObjectiveFunction()->Evaluate(), 1e-20) << t;
    }
    s->SetDataSetType(F::PYConstantT, true);
    s->SetDataSetType(F::TYConstantP, true);
    for (F::OFType t : {F::DewTemp, F::DewPres}) {
        s->SetObjectiveFunction(t);
        const double r = s->GetObjectiveFunction()->Evaluate();
        EXPECT_LT(r, 1e-20) << t;
    }
}

TEST_F(ObjectiveCase, WeightsAndFailures) {
    F* s = NewSet();
    s->SetObjectiveFunction(F::BubblePres);
    Point(s, 300.0, 539.0, 0.4, kEmpty);
    Point(s, 300.0, 420.0, 0.2, kEmpty);
    const double one = s->GetContributionToGlobalObjectiveFunction();
    ASSERT_GT(one, 0.0);
    s->SetWeight(2.0);
    EXPECT_NEAR(s->GetContributionToGlobalObjectiveFunction(), 2.0 * one, 1e-12 * one);
    s->SetActiveInOptimization(false);
    EXPECT_DOUBLE_EQ(s->GetContributionToGlobalObjectiveFunction(), 0.0);
    s->SetActiveInOptimization(true);
    s->SetWeight(1.0);

    // A switched-off point stores 0 and adds nothing.
    const double second = s->GetPointObjectiveFunction(1);
    s->SetPointWeight(0.0, 1);
    EXPECT_NEAR(s->GetObjectiveFunction()->Evaluate(), one - second, 1e-9 * one);
    EXPECT_DOUBLE_EQ(s->GetPointObjectiveFunction(1), 0.0);
    s->SetPointWeight(1.0, 1);

    // Above both critical temperatures there is no bubble point: the point
    // adds the penalty 1.0 instead of dropping out, and is counted.
    s->SetTemperature(500.0, 1);
    const double withFailure = s->GetObjectiveFunction()->Evaluate();
    EXPECT_DOUBLE_EQ(s->GetPointObjectiveFunction(1), DataSetOF::kFailurePenalty);
    EXPECT_NEAR(withFailure, s->GetPointObjectiveFunction(0) + 1.0, 1e-12);
    EXPECT_EQ(s->GetFailedPoints(), 1);
    // The bubble-temperature class keeps the failed value in the row.
    s->SetObjectiveFunction(F::BubbleTemp);
    s->SetPressure(9000.0, 1);  // above both critical pressures
    s->GetObjectiveFunction()->Evaluate();
    EXPECT_LT(s->GetCalculatedTemperature(1), 0.0);
    EXPECT_DOUBLE_EQ(s->GetPointObjectiveFunction(1), 1.0);
    EXPECT_EQ(s->GetFailedPoints(), 1);
    // Maximum likelihood: a failed point is the penalty, never the square
    // of the empty value.
    s->SetDataSetType(F::TPXY, true);
    s->SetObjectiveFunction(F::MaxLikelyhood);
    s->SetDisplayComposition(0.6, 0, 0, F::VapourPhase);
    s->SetDisplayComposition(0.6, 1, 0, F::VapourPhase);
    s->GetObjectiveFunction()->Evaluate();
    EXPECT_DOUBLE_EQ(s->GetPointObjectiveFunction(1), 1.0);
    EXPECT_EQ(s->GetFailedPoints(), 1);
}

TEST_F(ObjectiveCase, ActivityCoefficientDetails) {
    F* s = NewSet();
    s->SetDataSetType(F::Gamma, false);
    Point(s, 300.0, 2000.0, 0.4, kEmpty);
    s->SetExperimentalActivityCoefficient(1e-12, 0, 0);  // taken as 1e-8
    s->SetExperimentalActivityCoefficient(1.0, 0, 1);
    ASSERT_TRUE(s->IsReadyForOptimization());
    const double r = s->GetObjectiveFunction()->Evaluate();
    const double g0 = s->GetCalculatedActivityCoefficient(0, 0), g1 = s->GetCalculatedActivityCoefficient(0, 1);
    const double hand = std::pow(std::log(g0) - std::log(1e-8), 2) + std::pow(std::log(g1), 2);
    EXPECT_NEAR(r, hand, 1e-12 * hand);
    // A component absent from the liquid: no calculated coefficient, no term.
    s->SetDisplayComposition(kEmpty, 0, 0, F::LightLiquidPhase);
    s->SetDisplayComposition(0.0, 0, 0, F::LightLiquidPhase);
    ASSERT_DOUBLE_EQ(s->GetLightLiquid(0, 0), 0.0);
    s->GetObjectiveFunction()->Evaluate();
    EXPECT_EQ(s->GetCalculatedActivityCoefficient(0, 0), kEmpty);
    EXPECT_NEAR(s->GetCalculatedActivityCoefficient(0, 1), 1.0, 1e-9);  // pure butane
    EXPECT_NEAR(s->GetPointObjectiveFunction(0), std::pow(std::log(s->GetCalculatedActivityCoefficient(0, 1)), 2),
                1e-15);
}

TEST_F(FPDataCase, TernaryMaxLikelihoodUsesTheFirstTwoComponents) {
    FluidPackage* fp = Package({kPropane, kButane, kEthane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    F* s = NewSet();
    s->SetDataSetType(F::TPXY, false);
    s->AddRow();
    s->SetTemperature(300.0, 0);
    s->SetPressure(700.0, 0);
    const double x[3] = {0.3, 0.6, 0.1}, y[3] = {0.45, 0.3, 0.25};
    for (int j = 0; j < 2; ++j) {
        s->SetDisplayComposition(x[j], 0, j, F::LightLiquidPhase);
        s->SetDisplayComposition(y[j], 0, j, F::VapourPhase);
    }
    // Standard deviations of the last component of 0 would make any term of
    // it infinite.
    s->SetVapourStandardDeviation(0.0, 0, 2);
    s->SetLightLiquidStandardDeviation(0.0, 0, 2);
    s->SetObjectiveFunction(F::MaxLikelyhood);
    const double r = s->GetObjectiveFunction()->Evaluate();
    ASSERT_EQ(s->GetFailedPoints(), 0);
    ASSERT_TRUE(std::isfinite(r));
    // The same sum worked out from the two saturation points.
    SaturationTemperature bubble(owner->GetStream(), 0.0);
    const double Tc = bubble.Calculate(700.0, s->GetLightLiquid(0));
    const std::vector<double> yc(bubble.PhaseComposition(0), bubble.PhaseComposition(0) + 3);
    SaturationPressure dew(owner->GetStream(), 1.0);
    const double Pc = dew.Calculate(300.0, s->GetVapour(0));
    const double* xc = dew.PhaseComposition(1);
    double hand = std::pow((Tc - 300.0) / 0.01, 2) + std::pow((Pc - 700.0) / 1.0, 2);
    for (int j = 0; j < 2; ++j) hand += std::pow((yc[j] - y[j]) / 0.001, 2) + std::pow((xc[j] - x[j]) / 0.001, 2);
    EXPECT_NEAR(r, hand, 1e-9 * hand);
}

TEST_F(ObjectiveCase, SolubilityAndExcessEnthalpy) {
    // Solubility of propane in butane at 300 K and 2000 kPa: the model's is
    // exp(ln phi_1(pure) - ln phi_1(s, 1 - s)), both of the liquid.
    F* s = NewSet();
    s->SetDataSetType(F::SolubilityData, false);
    s->AddRow();
    s->SetTemperature(300.0, 0);
    s->SetPressure(2000.0, 0);
    s->SetSolubility12(0.3, 0);
    ASSERT_TRUE(s->IsReadyForOptimization());
    const double r = s->GetObjectiveFunction()->Evaluate();
    const std::vector<double> mix = PRLnPhi(c, kKij, 300.0, 2000.0, {0.3, 0.7}, false);
    const std::vector<double> pure = PRLnPhi(c, kKij, 300.0, 2000.0, {1.0, 0.0}, false);
    const double sc = std::exp(pure[0] - mix[0]);
    EXPECT_NEAR(s->GetCalculatedSolubility12(0), sc, 1e-9 * sc);
    EXPECT_NEAR(r, std::pow(std::log(0.3 / sc), 2), 1e-9);

    // A heat-of-mixing point measured as 0 has nothing to compare: 0, and
    // the calculated value is left alone.
    F* h = NewSet();
    h->SetDataSetType(F::ExcessEnthalpyData, false);
    h->AddRow();
    h->SetDisplayComposition(0.4, 0, 0, F::LightLiquidPhase);
    h->SetDisplayExcessEnthalpy(0.0, 0);
    EXPECT_DOUBLE_EQ(h->GetObjectiveFunction()->Evaluate(), 0.0);
    EXPECT_EQ(h->GetCalculatedExcessEnthalpy(0), kEmpty);
}
