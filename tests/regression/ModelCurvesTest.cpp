// Model curves of a data set on the work stream: the composition grid, the
// basis of the x values, bubble lines on a Peng-Robinson package against
// the saturation calculators and an independent solution, and the
// liquid-liquid curve's ordering of points.
#include "FPDataCase.h"
#include "support/PengRobinson.h"
#include "regression/ModelCurves.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "regression/SaturationPoint.h"

using namespace fptest;
using namespace prcheck;
using F = FluidPhaseDataSet;

TEST_F(FPDataCase, CurveGridAndBasis) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    SetConstants(fp, 0, 18.0, 1000.0);
    SetConstants(fp, 1, 46.0, 800.0);
    F* s = NewSet();
    s->AddRow();
    s->SetDisplayComposition(0.4, 0, 0, F::LightLiquidPhase);
    s->SetPressure(500.0, 0);
    ModelCurves& mc = s->GetModelCurves();

    // Not calculated: no curves.
    mc.Calculate();
    EXPECT_EQ(mc.Calculated, 0);
    EXPECT_TRUE(mc.Y1.empty());
    EXPECT_EQ(mc.CurveY(0, 0), kEmpty);

    s->SetErrorStatus(F::Calculated);
    for (int basis : {0, 1, 2}) {
        mc.Basis = basis;
        mc.Calculate();
        ASSERT_EQ(mc.Calculated, 1);
        ASSERT_EQ(mc.Grid1.size(), 50u);
        EXPECT_DOUBLE_EQ(mc.Grid1[0], 1e-5);
        EXPECT_DOUBLE_EQ(mc.Grid1[1], 1e-5 + 1.0 / 49);
        EXPECT_DOUBLE_EQ(mc.Grid1[49], 0.99999);
        EXPECT_DOUBLE_EQ(mc.X1[0], 1e-5);
        EXPECT_DOUBLE_EQ(mc.X1[49], 0.99999);
        EXPECT_DOUBLE_EQ(mc.X1[1], mc.ToDisplayFraction(mc.Grid1[1]));
    }
    mc.Basis = 1;
    EXPECT_DOUBLE_EQ(mc.ToDisplayFraction(0.5), 0.28125);  // 18 / 64
    EXPECT_EQ(mc.ToDisplayFraction(kEmpty), kEmpty);
    EXPECT_DOUBLE_EQ(mc.ToDisplayExcessEnthalpy(0.5, 320.0), 320.0 / 32.0);
    EXPECT_EQ(mc.CurveX(50, 0), kEmpty);
    EXPECT_EQ(mc.CurveX(0, 1), kEmpty);

    // The curve's pressure came from the first point; its first point is the
    // bubble temperature of x = 1e-5 there.
    EXPECT_DOUBLE_EQ(mc.Pressure, 500.0);
    SaturationTemperature bubble(owner->GetStream(), 0.0);
    const std::vector<double> z{1e-5, 1.0 - 1e-5};
    EXPECT_NEAR(mc.Y1[0], bubble.Calculate(500.0, z.data()), 1e-9 * mc.Y1[0]);
    // Experimental points of series 0 in the basis.
    EXPECT_DOUBLE_EQ(mc.ExperimentalX(0, 0), mc.ToDisplayFraction(0.4));
    EXPECT_DOUBLE_EQ(mc.ExperimentalY(0, 0), 298.15);

    // A new calculation of the set frees the results.
    s->NewCalculationRequired(false);
    EXPECT_TRUE(mc.Y1.empty());
}

TEST_F(FPDataCase, BubblePressureCurveOnPengRobinson) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    F* s = NewSet();
    s->SetDataSetType(F::PXYConstantT, false);
    s->AddRow();
    s->SetTemperature(300.0, 0);
    s->SetDisplayComposition(0.5, 0, 0, F::LightLiquidPhase);
    s->SetDisplayComposition(0.7, 0, 0, F::VapourPhase);
    s->SetErrorStatus(F::Calculated);
    ModelCurves& mc = s->GetModelCurves();
    mc.NumberOfPoints = 51;
    mc.Calculate();
    ASSERT_EQ(mc.Calculated, 1);
    ASSERT_EQ(mc.Y2.size(), 51u);
    // Point 25 of the grid: x1 = 1e-5 + 25/50 = 0.50001.
    EXPECT_NEAR(mc.Grid1[25], 0.50001, 1e-12);
    const std::vector<Critical> c{Constants(fp, 0), Constants(fp, 1)};
    std::vector<double> y;
    const std::vector<double> x{mc.Grid1[25], 1.0 - mc.Grid1[25]};
    // k_ij 0.0033 (binary_pr_kij.csv, DECHEMA via ChemSep).
    const double Pref = PRSaturationPressure(c, 0.0033, 300.0, x, false, y);
    EXPECT_NEAR(mc.Y2[25], Pref, 1e-6 * Pref);
    // Series 0 is the vapour fraction on the bubble line, series 2 the dew line.
    EXPECT_NEAR(mc.Y1[25], y[0], 1e-6);
    EXPECT_LT(mc.Y3[25], mc.Y2[25]);
    SaturationPressure bubble(owner->GetStream(), 0.0);
    EXPECT_NEAR(mc.Y2[25], bubble.Calculate(300.0, x.data()), 1e-9 * Pref);
}

TEST_F(FPDataCase, LiquidLiquidCurveKeepsPointsTogether) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    F* s = NewSet();
    s->SetDataSetType(F::TXX, false);
    const double T[3] = {320.0, 300.0, 310.0}, P[3] = {3000.0, 2000.0, 2500.0}, xl[3] = {0.3, 0.4, 0.5};
    for (int i = 0; i < 3; ++i) {
        s->AddRow();
        s->SetTemperature(T[i], i);
        s->SetPressure(P[i], i);
        s->SetDisplayComposition(xl[i], i, 0, F::LightLiquidPhase);
        s->SetDisplayComposition(xl[i] + 0.2, i, 0, F::HeavyLiquidPhase);
    }
    s->SetErrorStatus(F::Calculated);
    ModelCurves& mc = s->GetModelCurves();
    mc.Calculate();
    ASSERT_EQ(mc.NumberOfPoints, 3);
    EXPECT_EQ(mc.Y1, (std::vector<double>{300.0, 310.0, 320.0}));
    EXPECT_EQ(mc.Y3, mc.Y1);
    // The last flash was the 320 K point's: its pressure and its feed.
    QuarnStream* w = owner->GetStream();
    EXPECT_DOUBLE_EQ(w->Temperature(), 320.0);
    EXPECT_DOUBLE_EQ(w->Pressure(), 3000.0);
    EXPECT_NEAR(w->GetFlashInfo()->GetPhase(0)->GetComposition()[0], (0.3 + 0.5) / 2.0, 1e-12);
}
