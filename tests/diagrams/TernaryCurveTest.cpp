// The ternary tracer on a symmetric NRTL system with a liquid-liquid gap on
// the 1-2 edge, checked against the tests' own NRTL evaluation, and on
// the same system without interactions (no gap).
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "DiagramCase.h"
#include "support/TernaryNrtl.h"
#include "diagrams/TernaryCurveCalculation.h"

using namespace diagtest;

static_assert(!std::is_copy_constructible_v<TernaryCurveCalculation>, "owned tracer and tables");

namespace {

constexpr double kEmpty = -32767.0;
using support::kAlpha;
using support::kRcal;
using support::kTau;
const auto LnGamma = support::TernaryNrtlLnGamma;

class TernaryCurveTest : public DiagramCase {
protected:
    void BuildNrtl(bool interactions) {
        Build({kHexane, kMethanol, kBenzene}, "vapour_idealgas.xml", "liquid_nrtl.xml");
        SetNrtl(0, 1, interactions ? kTau * kRcal : 0.0, interactions ? kTau * kRcal : 0.0, kAlpha);
        SetNrtl(0, 2, 0.0, 0.0, kAlpha);
        SetNrtl(1, 2, 0.0, 0.0, kAlpha);
    }
};

}  // namespace

TEST_F(TernaryCurveTest, LiquidLiquidRegionOfASymmetricNrtlSystem) {
    BuildNrtl(true);
    TernaryCurveCalculation calc(0, 1, 2, TernaryLiquidLiquid, List(), Package(), Control(), 101.325, 25.0);
    ASSERT_TRUE(calc.Execute(60, 3, 1.0, 0.1));
    const int n = calc.GetNumberofTieLines();
    ASSERT_GT(n, 5);
    EXPECT_EQ(calc.CalcStatus(), 1);
    EXPECT_EQ(calc.GetPlotSize(), 5 * n + 1);

    // The first tie line is the binary split on the 1-2 edge: the liquids
    // (0.010888, 0.989112) and (0.989112, 0.010888), by symmetry of the
    // equal-activity condition x gamma1(x) = (1 - x) gamma1(1 - x).
    const double a1 = calc.GetTieLineFirstCoordinate(0, 0), b1 = calc.GetTieLineSecondCoordinate(0, 0);
    EXPECT_NEAR(std::min(a1, b1), 0.010888, 1e-4);
    EXPECT_NEAR(std::max(a1, b1), 0.989112, 1e-4);
    EXPECT_NEAR(calc.GetTieLineFirstCoordinate(0, 2), 0.0, 1e-4);

    // Every tie line: equal activities x_i gamma_i in both liquids.
    for (int r = 0; r < n; ++r) {
        std::vector<double> x(3), y(3);
        for (int i = 0; i < 3; ++i) {
            x[i] = calc.GetTieLineFirstCoordinate(r, i);
            y[i] = calc.GetTieLineSecondCoordinate(r, i);
        }
        const std::vector<double> gx = LnGamma(x), gy = LnGamma(y);
        for (int i = 0; i < 3; ++i) {
            if (x[i] < 1e-8) continue;
            EXPECT_NEAR(x[i] * std::exp(gx[i]), y[i] * std::exp(gy[i]), 1e-4) << "line " << r << " i " << i;
        }
    }
    // The plot: binodal (first phases, second phases backwards), a break,
    // then each tie line's two ends and a break.
    EXPECT_EQ(calc.GetPlotX(0), calc.GetTieLineFirstCoordinate(0, 0));
    EXPECT_EQ(calc.GetPlotY(n), calc.GetTieLineSecondCoordinate(n - 1, 1));
    EXPECT_EQ(calc.GetPlotX(2 * n), kEmpty);
    EXPECT_EQ(calc.GetPlotX(2 * n + 2), calc.GetTieLineSecondCoordinate(0, 0));
    EXPECT_EQ(calc.GetPlotX(2 * n + 3), kEmpty);
    EXPECT_EQ(calc.GetPlotX(5 * n + 1), kEmpty);
    // Outside the lines and components the coordinates are 0.
    EXPECT_EQ(calc.GetTieLineFirstCoordinate(n, 0), 0.0);
    EXPECT_EQ(calc.GetTieLineSecondCoordinate(0, 3), 0.0);
    EXPECT_EQ(calc.GetTieLineFirstCoordinate(-1, 0), 0.0);

    // The tie lines shrink towards the plait point, which lies between the
    // last tie line's ends on the symmetry line x1 = x2.
    double a, b, c;
    ASSERT_TRUE(calc.GetCriticalPt(0, a, b, c));
    EXPECT_NEAR(a + b + c, 1.0, 1e-12);
    EXPECT_NEAR(a, b, 0.02);
    EXPECT_GT(c, calc.GetTieLineFirstCoordinate(n - 1, 2) - 0.05);
}

TEST_F(TernaryCurveTest, NoInteractionsGiveNoRegion) {
    BuildNrtl(false);
    TernaryCurveCalculation calc(0, 1, 2, TernaryLiquidLiquid, List(), Package(), Control(), 101.325, 25.0);
    ASSERT_TRUE(calc.Execute(60, 3, 1.0, 0.1));
    EXPECT_EQ(calc.GetPlotSize(), 0);
    EXPECT_EQ(calc.CalcStatus(), 5);
    EXPECT_EQ(calc.GetNumberofTieLines(), 0);
    EXPECT_EQ(calc.GetPlotX(0), kEmpty);
    double a, b, c;
    EXPECT_FALSE(calc.GetCriticalPt(0, a, b, c));
}
