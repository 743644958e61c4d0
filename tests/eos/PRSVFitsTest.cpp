// The fits of the Peng-Robinson temperature function to vapour pressures:
// kappa1 of water fitted to the IAPWS-IF97 saturation line against the
// published value, the fitted pressures against the data, the one-point
// Mathias-Copeman fit, CalcVP at and above Tc, and hydrogen's effective
// constants.
#include <gtest/gtest.h>

#include <cmath>

#include "CubicCase.h"
#include "bramcore/QuarnSimpleTable.h"
#include "components/Estimators.h"
#include "components/IndexedComponentInfo.h"
#include "models/eos/PRSV.h"
#include "models/eos/PRSVFits.h"
#include "models/eos/PRVapourPressure.h"

using namespace cubictest;

namespace {

constexpr double kEmpty = -32767.0;
const auto kStatus = static_cast<FenwixEnums::PropertyStatus>(2);

// Water with the constants of Stryjek and Vera (1986): kappa1 = -0.06635.
CompData SVWater() {
    CompData d = kWater;
    d.Tc = 647.286;
    d.Pc = 22089.8;
    d.w = 0.3438;
    return d;
}

struct Point {
    double T, P;  // K, kPa
};
// IAPWS-IF97 saturation pressures.
const Point kWaterLine[] = {{300.0, 3.53681},  {350.0, 41.6817},  {400.0, 245.770}, {450.0, 932.203},
                            {500.0, 2638.89},  {550.0, 6117.89}, {600.0, 12344.3}};

QuarnSimpleTable Table(std::initializer_list<Point> points, double weight = 1.0) {
    QuarnSimpleTable t;
    int i = 0;
    for (Point p : points) {
        t.SetX(i, p.T);
        t.SetY(i, p.P);
        t.SetWeight(i, weight);
        ++i;
    }
    return t;
}

QuarnSimpleTable WaterTable() {
    QuarnSimpleTable t;
    int i = 0;
    for (Point p : kWaterLine) {
        t.SetX(i, p.T);
        t.SetY(i, p.P);
        t.SetWeight(i, 1.0);
        ++i;
    }
    return t;
}

}  // namespace

TEST(CalculatePRSVKappa1, WaterAgainstThePublishedValue) {
    CubicCase quiet({kWater});
    auto water = MakeComponent(SVWater());
    IndexedComponentInfo entry(water.get());
    QuarnSimpleTable t = WaterTable();
    const double kappa1 = CalculatePRSVKappa1().Execute(&t, &entry);
    EXPECT_NEAR(kappa1, -0.06635, 0.01);
    water->BasicPut(FenwixEnums::PRSVKappa1, kappa1, kStatus);
    CalculatePRSVKappa1 fit;
    for (Point p : kWaterLine) EXPECT_NEAR(fit.CalcVP(&entry, p.T) / p.P, 1.0, 0.01) << p.T;
    // The installed regression slot runs the same fit.
    ASSERT_TRUE(plat::RegressionFits().kappa1);
    EXPECT_DOUBLE_EQ(plat::RegressionFits().kappa1(&t, &entry), kappa1);
}

TEST(CalculatePRSVKappa1, CalcVPAtAndAboveTheCriticalPoint) {
    CubicCase quiet({kWater});
    const CompData d = SVWater();
    auto water = MakeComponent(d);
    water->BasicPut(FenwixEnums::PRSVKappa1, -0.06635, kStatus);
    IndexedComponentInfo entry(water.get());
    CalculatePRSVKappa1 fit;
    EXPECT_EQ(fit.CalcVP(&entry, d.Tc), d.Pc);
    EXPECT_EQ(fit.CalcVP(&entry, d.Tc * (1 + 5e-8)), d.Pc);
    EXPECT_EQ(fit.CalcVP(&entry, d.Tc + 1.0), kEmpty);
    // Below Tc: PRVapourPressure of the Stryjek-Vera alpha.
    const double T = 450.0, Tr = T / d.Tc;
    const double s = plat::PRSVSqrtAlpha(plat::PRSVKappa0(d.w), -0.06635, Tr);
    EXPECT_DOUBLE_EQ(fit.CalcVP(&entry, T), PRVapourPressure(s * s / Tr, d.Tc, d.Pc, T));
}

// Hydrogen: the fit and CalcVP take Tc and Pc at each T from the quantum
// formulas, so kappa1 fitted to pressures made with them is recovered.
TEST(CalculatePRSVKappa1, HydrogenEffectiveConstants) {
    CubicCase quiet({kWater});
    CompData h2{20, "Hydrogen", 1, 2.01588, 20.39, 33.19, 1313, 0.0641, -0.219, 0, 70.9, 130.68, {0, 0, 0, 0, 0}};
    auto hydrogen = MakeComponent(h2);
    IndexedComponentInfo entry(hydrogen.get());
    auto pressure = [&](double T, double kappa1) {
        const double tc = 43.6 / (1 + 21.8 / (h2.MW * T)), pc = 2046.765 / (1 + 44.2 / (h2.MW * T));
        const double Tr = T / tc;
        const double s = plat::PRSVSqrtAlpha(plat::PRSVKappa0(h2.w), kappa1, Tr);
        return PRVapourPressure(s * s / Tr, tc, pc, T);
    };
    QuarnSimpleTable t = Table({{16.0, pressure(16.0, 0.05)}, {20.0, pressure(20.0, 0.05)}, {26.0, pressure(26.0, 0.05)}});
    EXPECT_NEAR(CalculatePRSVKappa1().Execute(&t, &entry), 0.05, 1e-4);
    hydrogen->BasicPut(FenwixEnums::PRSVKappa1, 0.05, kStatus);
    EXPECT_DOUBLE_EQ(CalculatePRSVKappa1().CalcVP(&entry, 20.0), pressure(20.0, 0.05));
}

TEST(CalculatePRMathias3, WaterFitReproducesTheSaturationLine) {
    CubicCase quiet({kWater});
    auto water = MakeComponent(SVWater());
    IndexedComponentInfo entry(water.get());
    QuarnSimpleTable t = WaterTable();
    CalculatePRMathias3 fit;
    const double* c = fit.Execute(&t, &entry);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[2], 0.0);
    for (int i = 0; i < 3; ++i) water->EquationPutCoef(FenwixEnums::PRMathiasCopeman, i, c[i], kStatus);
    for (Point p : kWaterLine) EXPECT_NEAR(fit.CalcVP(&entry, p.T) / p.P, 1.0, 0.01) << p.T;
    // Above Tc there is no pressure; at Tc it is Pc.
    EXPECT_EQ(fit.CalcVP(&entry, 700.0), kEmpty);
    EXPECT_EQ(fit.CalcVP(&entry, SVWater().Tc), SVWater().Pc);
    double out[3];
    ASSERT_TRUE(plat::RegressionFits().mathias3);
    ASSERT_TRUE(plat::RegressionFits().mathias3(&t, &entry, out));
    EXPECT_DOUBLE_EQ(out[0], c[0]);
    EXPECT_DOUBLE_EQ(out[1], c[1]);
}

// One point fits c1 alone and meets the pressure; a zero-weight point and a
// point without saturation pressure do not count.
TEST(CalculatePRMathias3, OnePointAndPointsThatDoNotCount) {
    CubicCase quiet({kWater});
    auto water = MakeComponent(SVWater());
    IndexedComponentInfo entry(water.get());
    QuarnSimpleTable one = Table({{400.0, 245.770}});
    CalculatePRMathias3 fit;
    const double* c = fit.Execute(&one, &entry);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(c[2], 0.0);
    for (int i = 0; i < 3; ++i) water->EquationPutCoef(FenwixEnums::PRMathiasCopeman, i, c[i], kStatus);
    EXPECT_NEAR(fit.CalcVP(&entry, 400.0) / 245.770, 1.0, 1e-4);

    double c1 = 0.9, c2 = 0.1, c3 = 0.0;
    QuarnSimpleTable t = Table({{400.0, 245.770}, {500.0, 2638.89}});
    PRMathias3OF of(&t, &c1, &c2, &c3, &entry);
    const double base = of.Evaluate();
    t.SetX(2, 450.0);
    t.SetY(2, 1.0);  // far off, but of no weight
    t.SetWeight(2, 0.0);
    EXPECT_DOUBLE_EQ(PRMathias3OF(&t, &c1, &c2, &c3, &entry).Evaluate(), base);
    t.SetX(2, 2000.0);  // alpha/Tr below 1: no saturation pressure
    t.SetY(2, 1.0);
    t.SetWeight(2, 1.0);
    EXPECT_DOUBLE_EQ(PRMathias3OF(&t, &c1, &c2, &c3, &entry).Evaluate(), base);
}

// A point's weight multiplies its squared log residual: both objectives equal
// sum w [ln(P/y)]^2 summed by hand, and a weight shared by every point
// (here 0.3) leaves the fitted constants where weight 1 puts them.
TEST(PRSVFitObjectives, WeightMultipliesTheSquaredResidual) {
    CubicCase quiet({kWater});
    const CompData d = SVWater();
    auto water = MakeComponent(d);
    IndexedComponentInfo entry(water.get());
    const Point points[] = {{400.0, 245.770}, {500.0, 2638.89}, {600.0, 12344.3}};
    const double weights[] = {0.3, 2.5, 1.0};
    QuarnSimpleTable t;
    for (int i = 0; i < 3; ++i) {
        t.SetX(i, points[i].T);
        t.SetY(i, points[i].P);
        t.SetWeight(i, weights[i]);
    }
    auto byHand = [&](auto sqrtAlpha) {
        double f = 0.0;
        for (int i = 0; i < 3; ++i) {
            const double Tr = points[i].T / d.Tc, s = sqrtAlpha(Tr);
            const double r = std::log(PRVapourPressure(s * s / Tr, d.Tc, d.Pc, points[i].T) / points[i].P);
            f += weights[i] * r * r;
        }
        return f;
    };
    double kappa1 = 0.2;
    const double k0 = plat::PRSVKappa0(d.w);
    EXPECT_NEAR(PRSVKappa1OF(&t, &kappa1, &entry).Evaluate(),
                byHand([&](double Tr) { return plat::PRSVSqrtAlpha(k0, kappa1, Tr); }), 1e-12);
    double c1 = 0.9, c2 = 0.1, c3 = 0.05;
    EXPECT_NEAR(PRMathias3OF(&t, &c1, &c2, &c3, &entry).Evaluate(), byHand([&](double Tr) {
                    const double s = 1.0 - std::sqrt(Tr);
                    return 1.0 + s * (c1 + s * (c2 + s * c3));
                }),
                1e-12);

    QuarnSimpleTable unit = WaterTable(), scaled = WaterTable();
    for (int i = 0; i < scaled.Count(); ++i) scaled.SetWeight(i, 0.3);
    EXPECT_NEAR(CalculatePRSVKappa1().Execute(&scaled, &entry), CalculatePRSVKappa1().Execute(&unit, &entry),
                1e-5);
    CalculatePRMathias3 a, b;
    const double* cu = a.Execute(&unit, &entry);
    const double* cs = b.Execute(&scaled, &entry);
    EXPECT_NEAR(cs[0], cu[0], 1e-4);
    EXPECT_NEAR(cs[1], cu[1], 1e-4);
}
