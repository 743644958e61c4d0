// Saturation points and a bubble curve of an ideal package (ideal gas,
// ideal solution: Raoult's law) of acetonitrile(1)/nitromethane(2), against
// Smith, Van Ness and Abbott, Introduction to Chemical Engineering
// Thermodynamics, Example 10.1, whose Antoine equations the two components
// carry.
#include "FPDataCase.h"
#include "regression/ModelCurves.h"
#include "regression/SaturationPoint.h"
#include "support/TextbookAntoine.h"

using namespace fptest;
using F = FluidPhaseDataSet;


TEST_F(FPDataCase, RaoultsLawSaturationPoints) {
    FluidPackage* fp = Package({textbook::kAcetonitrile, textbook::kNitromethane});
    textbook::UseExampleAntoine(fp->CompList());
    ASSERT_TRUE(SetModels(fp, "Ideal Gas", "Ideal Solution"));
    QuarnStream* s = owner->GetStream();
    const std::vector<double> z{0.6, 0.4};
    SaturationPressure bubbleP(s, 0.0), dewP(s, 1.0);
    const double Pb = bubbleP.Calculate(348.15, z.data());
    EXPECT_NEAR(Pb, 66.72, 0.01);
    ASSERT_NE(bubbleP.PhaseComposition(0), nullptr);
    EXPECT_NEAR(bubbleP.PhaseComposition(0)[0], 0.7483, 1e-4);
    const double Pd = dewP.Calculate(348.15, z.data());
    EXPECT_NEAR(Pd, 59.74, 0.01);
    ASSERT_NE(dewP.PhaseComposition(1), nullptr);
    EXPECT_NEAR(dewP.PhaseComposition(1)[0], 0.4308, 1e-4);

    // At 70 kPa: bubble 76.42 C, dew 79.58 C with x1 0.4351.
    SaturationTemperature bubbleT(s, 0.0), dewT(s, 1.0);
    EXPECT_NEAR(bubbleT.Calculate(70.0, z.data()), 349.57, 0.01);
    EXPECT_NEAR(dewT.Calculate(70.0, z.data()), 352.73, 0.01);
    ASSERT_NE(dewT.PhaseComposition(1), nullptr);
    EXPECT_NEAR(dewT.PhaseComposition(1)[0], 0.4351, 1e-4);

    // The bubble curve at 75 C with 51 points: x1 0.50001 gives
    // x1 P1sat + x2 P2sat = 0.50001 x 83.21 + 0.49999 x 41.98 = 62.60 kPa.
    F* set = NewSet();
    set->SetDataSetType(F::PXYConstantT, false);
    set->AddRow();
    set->SetTemperature(348.15, 0);
    set->SetDisplayComposition(0.6, 0, 0, F::LightLiquidPhase);
    set->SetDisplayComposition(0.75, 0, 0, F::VapourPhase);
    set->SetErrorStatus(F::Calculated);
    ModelCurves& mc = set->GetModelCurves();
    mc.NumberOfPoints = 51;
    mc.Calculate();
    ASSERT_EQ(mc.Y2.size(), 51u);
    EXPECT_NEAR(mc.Grid1[25], 0.50001, 1e-12);
    EXPECT_NEAR(mc.Y2[25], 62.60, 0.01);
}
