// Extrapolation beyond an equation's range: the kinds built from each method,
// the straight line and the Antoine curve matched to the equation's value and
// slope at the range end, and a vapour pressure carried from the end of its
// range to the critical point.
#include <gtest/gtest.h>

#include <cmath>

#include "components/EquationProperty.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

class FakeComponent : public plat::EquationOwner {
public:
    double Tc = kEmpty, Pc = kEmpty;
    double BasicGet(TInd i) override {
        return i == CriticalTemperature ? Tc : i == CriticalPressure ? Pc : kEmpty;
    }
    ChemicalFamily FamilyGet() override { return static_cast<ChemicalFamily>(0); }
};

struct Extrapolations : ::testing::Test {
    FakeComponent component;
    EquationProperty eq{&component, nullptr, LiquidHeatCapacity};
    void Define(const std::vector<double>& c, XYShape y, ExtrapMethod upper, ExtrapMethod lower) {
        eq.Define(Poly1, Xvar, y, upper, lower, static_cast<int>(c.size()), 1.0, 1.0, 100.0, 500.0, c.data());
        eq.SetCanCalculate(1);
        eq.ResetExtrapolations();
    }
};

}  // namespace

TEST_F(Extrapolations, MethodsOneToFiveUseTheEquationItself) {
    Define({0.0, 2.0}, Xvar, ExtrapMethodLiq1, ExtrapMethodLinear);
    EXPECT_EQ(eq.GetExtrapType(1), ExtrapMethodNone);
    EXPECT_EQ(eq.GetExtrapBounds(1), 500.0);
    EXPECT_EQ(eq.GetExtrapType(0), ExtrapMethodLinear);
    EXPECT_EQ(eq.GetExtrapBounds(0), 100.0);
    EXPECT_DOUBLE_EQ(eq.GetExtrapolation(1)->Evaluate(600.0, kEmpty), 1200.0);
}

TEST_F(Extrapolations, LinearContinuesTheSlope) {
    // y = 2T on 100..500 K continues to 1200 at 600 K.
    Define({0.0, 2.0}, Xvar, ExtrapMethodLinear, ExtrapMethodLinear);
    EXPECT_NEAR(eq.GetExtrapolation(1)->Evaluate(600.0, kEmpty), 1200.0, 1e-4);
    EXPECT_NEAR(eq.GetExtrapolation(0)->Evaluate(50.0, kEmpty), 100.0, 1e-4);
    // A curved equation: the line is the tangent at T0 = Tmax - 2e-5.
    Define({1.0, 0.0, 1e-3}, Xvar, ExtrapMethodLinear, ExtrapMethodNone);
    const double T0 = 500.0 - 2e-5;
    const double y0 = 1.0 + 1e-3 * T0 * T0, d = 2e-3 * T0;
    EXPECT_NEAR(eq.GetExtrapolation(1)->Evaluate(550.0, kEmpty), y0 + d * (550.0 - T0), 1e-4);
}

TEST_F(Extrapolations, AntoineMatchesValueAndSlope) {
    // y = exp(2 + 0.01 T) (Poly1 through LnX): the Antoine curve keeps its
    // value and slope at T0 = Tmax - 2e-5.
    Define({2.0, 0.01}, LnX, ExtrapMethodAntoine, ExtrapMethodNone);
    auto* e = static_cast<AntoineExtrapolation*>(eq.GetExtrapolation(1));
    ASSERT_EQ(e->Method(), ExtrapMethodAntoine);
    EXPECT_FALSE(e->IsLinearFallback());
    const double T0 = 500.0 - 2e-5;
    const double y0 = std::exp(2.0 + 0.01 * T0);
    EXPECT_LT(std::fabs(e->Evaluate(T0, kEmpty) - y0) / y0, 1e-12);
    const double h = 1e-3;
    const double slope = (e->Evaluate(T0 + h, kEmpty) - e->Evaluate(T0 - h, kEmpty)) / (2 * h);
    EXPECT_LT(std::fabs(slope - 0.01 * y0) / (0.01 * y0), 1e-4);
}

TEST_F(Extrapolations, AntoineFallsBackToALineForNonPositiveValues) {
    // y = -1 - T is negative at the end: no logarithm, the tangent instead.
    Define({-1.0, -1.0}, Xvar, ExtrapMethodAntoine, ExtrapMethodAntoine);
    auto* e = static_cast<AntoineExtrapolation*>(eq.GetExtrapolation(1));
    EXPECT_TRUE(e->IsLinearFallback());
    EXPECT_NEAR(e->Evaluate(600.0, kEmpty), -601.0, 1e-4);
    EXPECT_TRUE(std::isfinite(eq.GetExtrapolation(0)->Evaluate(50.0, kEmpty)));
}

TEST_F(Extrapolations, EquationThatCannotBeEvaluatedGivesTheEmptyValue) {
    Define({0.0, 0.0}, Xvar, ExtrapMethodLinear, ExtrapMethodAntoine);
    EXPECT_EQ(eq.GetExtrapolation(1)->Evaluate(600.0, kEmpty), kEmpty);
    EXPECT_EQ(eq.GetExtrapolation(0)->Evaluate(50.0, kEmpty), kEmpty);
    // Setting up the extrapolations does not change the equation's flag.
    EXPECT_EQ(eq.CanCalculate(), 1);
}

TEST_F(Extrapolations, RefreshFollowsNewCoefficientsAndBounds) {
    Define({0.0, 2.0}, Xvar, ExtrapMethodLinear, ExtrapMethodNone);
    eq.PutCoefficient(1, 3.0);
    eq.SetTmax(400.0);
    eq.ResetExtrapolations();
    EXPECT_EQ(eq.GetExtrapBounds(1), 400.0);
    EXPECT_NEAR(eq.GetExtrapolation(1)->Evaluate(600.0, kEmpty), 1800.0, 1e-4);
}

namespace {

// Water's DIPPR 101 vapour pressure (ChemSep 8.32, kPa) cut off at 600 K, with
// the critical point of IAPWS-95 (647.096 K, 22064 kPa).
struct CriticalPointCurve : ::testing::Test {
    FakeComponent component;
    const double c[5] = {74.55502 - std::log(1000.0), -7295.586, -7.442448, 4.2881e-06, 2.0};
    void Define(EquationProperty& eq, double Tmax, ExtrapMethod upper, ExtrapMethod lower) {
        eq.Define(Anto3, Xvar, LnX, upper, lower, 5, 1.0, 1.0, 273.16, Tmax, c);
        eq.SetCanCalculate(1);
    }
    // One-sided slopes of ln P just below and just above T.
    static std::pair<double, double> Slopes(EquationProperty& eq, double T) {
        const double h = 1e-5;
        auto ln = [&](double t) { return std::log(eq.Evaluate(t, kEmpty)); };
        return {(3 * ln(T) - 4 * ln(T - h) + ln(T - 2 * h)) / (2 * h),
                (-3 * ln(T) + 4 * ln(T + h) - ln(T + 2 * h)) / (2 * h)};
    }
};

}  // namespace

// Above Tmax the checked value leaves the equation: it joins it in value and
// slope, rises to Pc at Tc and follows a new Tc of the component.
TEST_F(CriticalPointCurve, JoinsTheEquationAndMeetsTheCriticalPoint) {
    component.Tc = 647.096;
    component.Pc = 22064.0;
    EquationProperty eq(&component, nullptr, VapourPressure);
    Define(eq, 600.0, ExtrapMethodVp, ExtrapMethodNone);
    ASSERT_EQ(eq.GetExtrapType(1), ExtrapMethodVp);
    auto* curve = static_cast<CriticalPointExtrapolation*>(eq.GetExtrapolation(1));
    ASSERT_TRUE(curve->Active());
    EXPECT_EQ(eq.Evaluate(600.0, kEmpty), eq.EvaluateShape(600.0, kEmpty));
    EXPECT_NEAR(eq.Evaluate(600.0 + 1e-9, kEmpty) / eq.Evaluate(600.0, kEmpty), 1.0, 1e-10);
    const auto s = Slopes(eq, 600.0);
    EXPECT_NEAR(s.second / s.first, 1.0, 1e-6);
    EXPECT_NEAR(eq.Evaluate(647.096, kEmpty) / 22064.0, 1.0, 1e-12);
    // It rises all the way (IAPWS-95: 16.529 MPa at 623.15 K, within 1 %).
    double last = eq.Evaluate(600.0, kEmpty);
    for (double T = 605.0; T <= 660.0; T += 5.0) {
        const double p = eq.Evaluate(T, kEmpty);
        EXPECT_GT(p, last) << T;
        last = p;
    }
    EXPECT_NEAR(eq.Evaluate(623.15, kEmpty) / 16529.0, 1.0, 0.01);
    // The curve is set up again for a new critical point and for new coefficients.
    component.Tc = 650.0;
    EXPECT_NEAR(eq.Evaluate(650.0, kEmpty) / 22064.0, 1.0, 1e-12);
    eq.PutCoefficient(0, c[0] + 0.01);
    EXPECT_NEAR(eq.Evaluate(600.0 + 1e-9, kEmpty) / eq.EvaluateShape(600.0, kEmpty), 1.0, 1e-10);
    EXPECT_NEAR(eq.Evaluate(650.0, kEmpty) / 22064.0, 1.0, 1e-12);
    // A copy keeps the method.
    EquationProperty copy(&component, &eq, VapourPressure);
    EXPECT_EQ(copy.GetExtrapType(1), ExtrapMethodVp);
}

// Where the curve has nothing to do, the value is the equation's: a range
// that reaches Tc, an unknown critical point, the lower end, another property.
TEST_F(CriticalPointCurve, OtherwiseTheEquationItself) {
    const struct {
        const char* what;
        double Tc, Pc, Tmax;
        TDep tdep;
        ExtrapMethod upper, lower;
    } rows[] = {
        {"range to Tc", 647.096, 22064.0, 647.096, VapourPressure, ExtrapMethodVp, ExtrapMethodNone},
        {"no Tc", kEmpty, 22064.0, 600.0, VapourPressure, ExtrapMethodVp, ExtrapMethodNone},
        {"no Pc", 647.096, kEmpty, 600.0, VapourPressure, ExtrapMethodVp, ExtrapMethodNone},
        {"lower end", 647.096, 22064.0, 600.0, VapourPressure, ExtrapMethodNone, ExtrapMethodVp},
        {"not a vapour pressure", 647.096, 22064.0, 600.0, SublimationPressure, ExtrapMethodVp,
         ExtrapMethodNone},
    };
    for (const auto& r : rows) {
        component.Tc = r.Tc;
        component.Pc = r.Pc;
        EquationProperty eq(&component, nullptr, r.tdep);
        Define(eq, r.Tmax, r.upper, r.lower);
        for (double T : {200.0, 620.0, 700.0})
            EXPECT_EQ(eq.Evaluate(T, kEmpty), eq.EvaluateShape(T, kEmpty)) << r.what << " at " << T;
    }
}
