// Data-set calculations with the package's parameters: both saturation
// passes of a TPXY set, empty activity coefficients and K factors of an
// absent component, relative volatilities and the experimental derived values.
#include <gtest/gtest.h>

#include <cmath>

#include "FluidPhaseExperimentTestCase.h"

using namespace fpx;

class FPCalc : public FPExperimentCase {
protected:
    void SetUp() override {
        FPExperimentCase::SetUp();
        fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
        NewExperiment(fp);
    }
    FluidPackage* fp = nullptr;
};

TEST_F(FPCalc, ATPXYSetGetsBothTheCalculatedTemperatureAndPressure) {
    FluidPhaseDataSet* set = MekTolueneSet(FluidPhaseDataSet::ActivityCoeff);
    set->SetDataSetType(FluidPhaseDataSet::TPXY, true);
    ASSERT_EQ(set->GetNumberOfPoints(), 9);
    set->Calculate();
    EXPECT_EQ(set->GetErrorStatus(), FluidPhaseDataSet::Calculated);
    for (int i = 0; i < set->GetNumberOfPoints(); ++i) {
        const double T = set->GetCalculatedTemperature(i), P = set->GetCalculatedPressure(i);
        ASSERT_NE(T, kEmpty) << i;
        ASSERT_NE(P, kEmpty) << i;
        // The bubble temperature at the measured P and the bubble pressure at
        // the measured T bracket the same point of the model's curve.
        EXPECT_EQ(T > 323.15, P < set->GetPressure(i)) << i;
        // The vapour is that of the later pass, the bubble pressure at T.
        EXPECT_NEAR(set->GetCalculatedVapour(i, 0) + set->GetCalculatedVapour(i, 1), 1.0, 1e-9);
        EXPECT_GT(set->GetCalculatedActivityCoefficient(i, 0), 0.0);
        EXPECT_GT(set->GetCalculatedKFactor(i, 0), 0.0);
        EXPECT_NEAR(set->GetCalculatedRelativeVolatility(i, 1), 1.0, 1e-12);
    }
    FluidPhaseDataSet* check = MekTolueneSet(FluidPhaseDataSet::ActivityCoeff);
    check->PerformBubblePressureFlash();
    EXPECT_EQ(check->GetCalculatedVapour(4, 0), set->GetCalculatedVapour(4, 0));
    EXPECT_EQ(check->GetCalculatedPressure(4), set->GetCalculatedPressure(4));
}

TEST_F(FPCalc, AnAbsentComponentHasNoActivityCoefficientOrKFactor) {
    FluidPhaseDataSet* set = MekTolueneSet(FluidPhaseDataSet::ActivityCoeff);
    // Pure toluene at its vapour pressure.
    AddBinaryPoint(set, 323.15, 12.30, 0.0, 0.0);
    const int p = set->GetNumberOfPoints() - 1;
    set->Calculate();
    EXPECT_EQ(set->GetExperimentalActivityCoefficient(p, 0), kEmpty);
    EXPECT_EQ(set->GetCalculatedActivityCoefficient(p, 0), kEmpty);
    EXPECT_EQ(set->GetCalculatedKFactor(p, 0), kEmpty);
    EXPECT_EQ(set->GetCalculatedRelativeVolatility(p, 0), kEmpty);
    // Toluene itself: gamma 1 and, at its own vapour pressure, K 1.
    EXPECT_NEAR(set->GetExperimentalActivityCoefficient(p, 1), 1.0, 2e-3);
    EXPECT_NEAR(set->GetCalculatedActivityCoefficient(p, 1), 1.0, 1e-12);
    EXPECT_NEAR(set->GetCalculatedKFactor(p, 1), 1.0, 2e-3);
}

TEST_F(FPCalc, AnEmptyLastKFactorEmptiesEveryRelativeVolatility) {
    FluidPhaseDataSet* set = MekTolueneSet(FluidPhaseDataSet::ActivityCoeff);
    set->SetCalculatedKFactor(2.0, 0, 0);
    set->SetCalculatedKFactor(kEmpty, 0, 1);
    set->SetCalculatedKFactor(2.0, 1, 0);
    set->SetCalculatedKFactor(0.5, 1, 1);
    set->CalculateCalculatedRelativeVolatility();
    EXPECT_EQ(set->GetCalculatedRelativeVolatility(0, 0), kEmpty);
    EXPECT_EQ(set->GetCalculatedRelativeVolatility(0, 1), kEmpty);
    EXPECT_EQ(set->GetCalculatedRelativeVolatility(1, 0), 4.0);
    EXPECT_EQ(set->GetCalculatedRelativeVolatility(1, 1), 1.0);
}

TEST_F(FPCalc, ExperimentalDerivedValues) {
    FluidPhaseDataSet* set = experiment->AddDataSet();
    set->SetDataSetType(FluidPhaseDataSet::TXX, false);
    set->AddRow();
    const double x[2] = {0.4, 0.6}, x2[2] = {0.1, 0.9}, y[2] = {0.8, 0.2};
    for (int i = 0; i < 2; ++i) {
        set->SetLightLiquid(x[i], 0, i);
        set->SetHeavyLiquid(x2[i], 0, i);
        set->SetVapour(y[i], 0, i);
    }
    EXPECT_DOUBLE_EQ(set->GetExperimentalKFactor(0, 0), 2.0);
    EXPECT_DOUBLE_EQ(set->GetExperimentalSeparationFactor(0, 0), 4.0);
    EXPECT_DOUBLE_EQ(set->GetExperimentalRelativeVolatility(0, 0), 0.8 * 0.6 / (0.2 * 0.4));
    EXPECT_DOUBLE_EQ(set->GetExperimentalRelativeVolatility(0, 1), 1.0);
    // Out of range, or a divisor that is not positive.
    EXPECT_EQ(set->GetExperimentalKFactor(1, 0), kEmpty);
    EXPECT_EQ(set->GetExperimentalKFactor(0, 2), kEmpty);
    set->SetLightLiquid(0.0, 0, 0);
    set->SetHeavyLiquid(0.0, 0, 0);
    EXPECT_EQ(set->GetExperimentalKFactor(0, 0), kEmpty);
    EXPECT_EQ(set->GetExperimentalSeparationFactor(0, 0), kEmpty);
    EXPECT_EQ(set->GetExperimentalRelativeVolatility(0, 0), kEmpty);
}

TEST_F(FPCalc, CalculateTracesWhatIsMissingAndKeepsTheStatus) {
    FluidPhaseDataSet* set = MekTolueneSet(FluidPhaseDataSet::ActivityCoeff);
    set->SetTemperature(kEmpty, 3);
    plat::HostLog().Clear();
    set->Calculate();
    EXPECT_EQ(set->GetErrorStatus(), FluidPhaseDataSet::NotCalculated);
    EXPECT_EQ(Traces().size(), 1u);
    EXPECT_EQ(set->GetCalculatedPressure(0), kEmpty);
}
