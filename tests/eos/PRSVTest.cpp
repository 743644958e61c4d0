// The PRSV family: vapour pressures with published kappa1 against measured
// ones, the composition-dependent mixing rule and its composition
// derivative, defaults by pair class, hydrogen and helium, and the
// registrations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CubicCase.h"
#include "models/eos/PRSV.h"

using namespace cubictest;

namespace {

// Stryjek and Vera (Can. J. Chem. Eng. 64 (1986) 323) constants of water
// and propane: Tc (K), Pc (kPa), their fitted omega and kappa1.
CompData SVWater() {
    CompData d = kWater;
    d.Tc = 647.286;
    d.Pc = 22089.8;
    d.w = 0.3438;
    return d;
}
constexpr double kWaterKappa1 = -0.06635;

CompData SVPropane() {
    CompData d = kPropane;
    d.Tc = 369.82;
    d.Pc = 4249.6;
    d.w = 0.15416;
    return d;
}
constexpr double kPropaneKappa1 = 0.03136;

constexpr double kAc = 31.607703158026467;  // 0.457235 R^2
constexpr double kBc = 0.6468208387200001;  // 0.077796 R

double Kappa0(double w) {
    return 0.378893 + 1.4897153 * w - 0.17131848 * w * w + 0.0196554 * w * w * w;
}

// a_i(T) written out from the Stryjek-Vera function.
double PureA(const CompData& d, double kappa1, double T) {
    const double Tr = T / d.Tc, q = std::sqrt(Tr);
    const double k = q < 1.0 ? Kappa0(d.w) + kappa1 * (1 + q) * (0.7 - Tr) : Kappa0(d.w);
    const double s = 1.0 + k * (1.0 - q);
    return kAc * d.Tc * d.Tc / d.Pc * s * s;
}

// A case with a "prsv" set of asymmetric pairs (pattern '1').
class PRSVCase : public CubicCase {
public:
    explicit PRSVCase(const std::vector<CompData>& components, const char* pattern = "1")
        : CubicCase(components) {
        AddSet("prsv", pattern);
    }
    IPInfo* Set() { return FindSet("prsv"); }
    void Kappa1(int i, double k) {
        Component(i)->BasicPut(FenwixEnums::PRSVKappa1, k, static_cast<FenwixEnums::PropertyStatus>(2));
    }
};

const std::initializer_list<const char*> kAll = {"PRSV_amix",          "PRSV_bmix",         "PRSV_Zfac",
                                                 "PRSV_Zvfac",         "PRSV_Zlfac",        "PRSV_LnVapFugCoeff",
                                                 "PRSV_LnLiqFugCoeff", "PRSV_StableZfac",   "PRSV_LnStableFugCoeff",
                                                 "PRSV_LiqVol",        "PRSV_VapVol"};

}  // namespace

TEST(PRSV, RegistrationsFollowThePengRobinsonLists) {
    for (const char* suffix : kSuffixes) {
        const std::string pr = std::string("PR_") + suffix;
        const std::string sv = std::string("PRSV_") + suffix;
        std::vector<std::string> expected;
        for (const std::string& r : References(pr.c_str()))
            expected.push_back(r.compare(0, 3, "PR_") == 0 ? "PRSV_" + r.substr(3) : r);
        EXPECT_EQ(References(sv.c_str()), expected) << sv;
    }
    const std::vector<std::string> internal = {"PRSV_VapHelmholtz", "PRSV_VapEntropy", "IdealGasHelmholtz",
                                               "IdealGasEntropy", "IdealGasInternal"};
    EXPECT_EQ(References("PRSV_VapInternal"), internal);
}

// Saturation pressures of water with the published constants against the
// IAPWS-IF97 saturation line (the authors report about 0.5 % for water).
TEST(PRSV, WaterAndPropaneSaturationPressure) {
    struct Point {
        double T, P;
    };
    {
        PRSVCase c({SVWater()});
        c.Kappa1(0, kWaterKappa1);
        c.Build(kAll);
        for (Point p : {Point{300.0, 3.53681}, Point{350.0, 41.6817}, Point{400.0, 245.770}, Point{450.0, 932.203},
                        Point{500.0, 2638.89}, Point{550.0, 6117.89}, Point{600.0, 12344.3}})
            EXPECT_NEAR(EqualFugacityPressure(c, "PRSV", p.T, p.P, 300, 1e-12) / p.P, 1.0, 0.01) << p.T;
    }
    {
        // Propane, NIST (Lemmon-McLinden-Wagner) saturation pressures.
        PRSVCase c({SVPropane()});
        c.Kappa1(0, kPropaneKappa1);
        c.Build(kAll);
        for (Point p : {Point{200.0, 20.22}, Point{250.0, 218.4}, Point{300.0, 997.8}, Point{350.0, 2946.0}})
            EXPECT_NEAR(EqualFugacityPressure(c, "PRSV", p.T, p.P, 300, 1e-12) / p.P, 1.0, 0.015) << p.T;
    }
}

// a_i(T): kappa1 acts only below Tc; b with the family's constants.
TEST(PRSV, PureComponentParameters) {
    PRSVCase c({SVWater()});
    c.Kappa1(0, kWaterKappa1);
    c.Build(kAll);
    const CompData w = SVWater();
    for (double T : {300.0, 500.0, 640.0, 647.286, 700.0, 900.0}) {
        c.State(T, 100.0, {1.0});
        const double a = PureA(w, kWaterKappa1, T);
        EXPECT_NEAR(c.Calc("PRSV_amix"), a, 1e-12 * a) << T;
        EXPECT_NEAR(c.Calc("PRSV_bmix"), kBc * w.Tc / w.Pc, 1e-15);
        const double* v = c.Get("PRSV_amix")->GetVector();
        EXPECT_NEAR(v[0], a, 1e-12 * a);
        EXPECT_NEAR(v[2], std::sqrt(a), 1e-12 * std::sqrt(a));
    }
    // Above Tc the same a with any kappa1.
    c.Kappa1(0, 0.5);
    c.State(700.0, 100.0, {1.0});
    EXPECT_NEAR(c.Calc("PRSV_amix"), PureA(w, kWaterKappa1, 700.0), 1e-9);
}

// Hydrogen takes its effective critical constants at T; helium keeps its own.
TEST(PRSV, HydrogenAndHelium) {
    CompData h2{20, "Hydrogen", 1, 2.01588, 20.39, 33.19, 1313, 0.0641, -0.219, 0, 70.9, 130.68, {27617, 9.56, 0, 0, 0}};
    CompData he{357, "Helium", 1, 4.0026, 4.3, 5.2, 228, 0.0574, -0.39, 0, 125, 126.15, {20786, 0, 0, 0, 0}};
    PRSVCase c({h2, he});
    c.Build(kAll);
    const double T = 100.0;
    c.State(T, 1000.0, {0.5, 0.5});
    const double tc = 43.6 / (1 + 21.8 / (h2.MW * T)), pc = 2046.765 / (1 + 44.2 / (h2.MW * T));
    const double bh = kBc * tc / pc, bhe = kBc * he.Tc / he.Pc;
    EXPECT_NEAR(c.Calc("PRSV_bmix"), 0.5 * (bh + bhe), 1e-15);
    CompData h2eff = h2;
    h2eff.Tc = tc;
    h2eff.Pc = pc;
    const double ah = PureA(h2eff, 0.0, T), ahe = PureA(he, 0.0, T);
    c.Calc("PRSV_amix");
    const double* v = c.Get("PRSV_amix")->GetVector();
    EXPECT_NEAR(v[0], ah, 1e-12 * ah);
    EXPECT_NEAR(v[1], ahe, 1e-12 * ahe);
}

// Pair classes 0 to 2 take the Peng-Robinson defaults, every other class 0.
TEST(PRSV, DefaultParametersByPairClass) {
    CompData h2s = kH2S;
    PRSVCase c({kMethane, kPropane, kWater, kNitrogen, kCO2, h2s});
    c.Build({"PRSV_amix"});
    IPInfo* s = c.Set();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s->GetKij(i, i, 0), 0.0);
    // Methane-propane: the critical-volume k_ij, under both orientations.
    const double k01 = plat::CriticalVolumeKij(c.Component(0), c.Component(1));
    EXPECT_NEAR(s->GetKij(0, 1, 0), k01, 1e-15);
    EXPECT_NEAR(s->GetKij(1, 0, 0), k01, 1e-15);
    EXPECT_EQ(s->GetKijStatus(0, 1, 0), IPMethodHydrocarbonKij);
    // Methane-water, class 1.
    EXPECT_EQ(s->GetKij(0, 2, 0), 0.5);
    EXPECT_EQ(s->GetKij(2, 0, 0), 0.5);
    // Nitrogen-CO2 and water-CO2 are not of classes 0-2 (the Peng-Robinson
    // family gives them correlated values): 0, method 7.
    for (auto [i, j] : {std::pair{3, 4}, std::pair{2, 4}, std::pair{2, 5}}) {
        EXPECT_EQ(s->GetKij(i, j, 0), 0.0) << i << j;
        EXPECT_EQ(s->GetKij(j, i, 0), 0.0) << i << j;
        EXPECT_EQ(s->GetKijStatus(i, j, 0), IPMethodZeroKij) << i << j;
    }
}

// Components given by Tc, Pc and omega alone (no critical volume): the
// hydrocarbon pair's k_ij is 0, not NaN, so that the package still gives
// fugacities; with both volumes it is the correlation's (methane 0.0986 and
// propane 0.2 m3/kmol: 0.0075561).
TEST(PRSV, CriticalVolumeKijWithoutAVolume) {
    ComponentInfo a(nullptr, Text()), b(nullptr, Text());
    a.BasicPut(FenwixEnums::CriticalVolume, 0.0986, static_cast<FenwixEnums::PropertyStatus>(0));
    EXPECT_EQ(plat::CriticalVolumeKij(&a, &b), 0.0);
    EXPECT_EQ(plat::CriticalVolumeKij(&b, &a), 0.0);
    b.BasicPut(FenwixEnums::CriticalVolume, 0.2, static_cast<FenwixEnums::PropertyStatus>(0));
    EXPECT_NEAR(plat::CriticalVolumeKij(&a, &b), 0.0075561, 1e-7);
}

// The mixing rule written out, and its composition derivative against a
// numerical derivative of n^2 a; with k_ij = k_ji it is the quadratic rule.
TEST(PRSV, CompositionDependentMixingRule) {
    PRSVCase c({SVWater(), SVPropane(), kMethane});
    c.Kappa1(0, kWaterKappa1);
    c.Kappa1(1, kPropaneKappa1);
    c.Build(kAll);
    auto* amix = dynamic_cast<CubicAmix*>(c.Get("PRSV_amix"));
    ASSERT_NE(amix, nullptr);
    const double k[3][3] = {{0, 0.12, -0.05}, {0.31, 0, 0.02}, {0.08, 0.04, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c.Set()->PutKij(i, j, 0, k[i][j], IPMethodUserSpecified);
    const double T = 420.0;
    const CompData d[3] = {SVWater(), SVPropane(), kMethane};
    const double k1[3] = {kWaterKappa1, kPropaneKappa1, 0.0};
    double ai[3];
    for (int i = 0; i < 3; ++i) ai[i] = PureA(d[i], k1[i], T);

    auto rule = [&](const double* n) {  // n^2 a for mole numbers n
        double N = n[0] + n[1] + n[2], s = 0.0;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                const double kb = 0.5 * (k[i][j] + k[j][i]);
                const double ke = kb + (k[i][j] - kb) * n[i] / N + (k[j][i] - kb) * n[j] / N;
                s += n[i] * n[j] * (1 - ke) * std::sqrt(ai[i] * ai[j]);
            }
        return s;
    };
    const double x[3] = {0.2, 0.5, 0.3};
    c.State(T, 500.0, {x[0], x[1], x[2]});
    const double a = c.Calc("PRSV_amix");
    EXPECT_NEAR(a, rule(x), 1e-10 * a);
    double dA[3];
    ASSERT_TRUE(amix->CompositionDerivatives(&c.Info(), 3, a, dA));
    for (int i = 0; i < 3; ++i) {
        const double h = 1e-6;
        double up[3] = {x[0], x[1], x[2]}, dn[3] = {x[0], x[1], x[2]};
        up[i] += h;
        dn[i] -= h;
        const double numeric = (rule(up) - rule(dn)) / (2 * h) / a;
        EXPECT_NEAR(dA[i], numeric, 1e-7) << i;
    }
    // Symmetric: dA_i = 2 S_i/a.
    for (int i = 0; i < 3; ++i)
        for (int j = i + 1; j < 3; ++j) {
            c.Set()->PutKij(i, j, 0, k[i][j], IPMethodUserSpecified);
            c.Set()->PutKij(j, i, 0, k[i][j], IPMethodUserSpecified);
        }
    const double as = c.Calc("PRSV_amix");
    ASSERT_TRUE(amix->CompositionDerivatives(&c.Info(), 3, as, dA));
    const double* S = c.Get("PRSV_amix")->GetVector() + 3;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(dA[i], 2 * S[i] / as, 1e-12) << i;
}

// ln phi_i is the derivative of n G_res/(R T) at T and P: Gibbs-Duhem and a
// numerical derivative on the liquid root of an asymmetric mixture.
TEST(PRSV, LnPhiIsTheDerivativeOfResidualGibbsEnergy) {
    PRSVCase c({SVWater(), SVPropane()});
    c.Kappa1(0, kWaterKappa1);
    c.Kappa1(1, kPropaneKappa1);
    c.Build(kAll);
    c.Set()->PutKij(0, 1, 0, 0.45, IPMethodUserSpecified);
    c.Set()->PutKij(1, 0, 0, 0.62, IPMethodUserSpecified);
    ExpectLnPhiIsResidualGibbsDerivative(c, "PRSV", "PRSV_LnLiqFugCoeff", "PRSV_Zlfac", 350.0, 5000.0,
                                         {0.7, 0.3}, kPRDeltas);
}

// The regression varies both parameters of a pair.
TEST(PRSV, RegressionHooks) {
    PRSVCase c({kMethane, kPropane});
    c.Build({"PRSV_amix"});
    Property* amix = c.Get("PRSV_amix");
    EXPECT_EQ(amix->NumberOfAijforRegression(), 2);
    EXPECT_DOUBLE_EQ(amix->GetAijEstimate(0), 0.01);
    EXPECT_DOUBLE_EQ(amix->GetAijEstimate(1), -0.01);
    double** p = amix->GetBinaryAijArray(0, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], c.Set()->GetKijAddr(0, 1, 0));
    EXPECT_EQ(p[1], c.Set()->GetKijAddr(1, 0, 0));
    EXPECT_NE(p[0], p[1]);
}
