// The Zudkevitch-Joffe family: registrations, the saturation pressure of the
// cubic against the component's own vapour-pressure equation it is built to
// follow, the extensions of that equation, the alpha branches, default k_ij,
// ln phi against the composition derivative of n G_res/RT and the caloric
// identities.
#include <gtest/gtest.h>

#include <cmath>

#include "CubicCase.h"
#include "models/eos/ZudkevitchJoffe.h"
#include "nexum/Text.h"

using namespace cubictest;

namespace {

constexpr double kAc = 0.42747 * R * R;  // Omega_a R^2
constexpr double kBc = 0.08664 * R;      // Omega_b R

// ln P = A + B/(C + T) + D ln T + E T^F (kPa) between Tmin and Tmax: the
// DIPPR 101 rows of component_equations.csv (ChemSep 8.32, P in Pa) with
// ln 1000 taken off A.
struct VapourPressureRow {
    double coef[6];
    double Tmin, Tmax;
};
const double kLn1000 = std::log(1000.0);
const VapourPressureRow kPropaneVP{{55.2725 - kLn1000, -3396.946, 0.0, -5.423393, 8.953731e-06, 2.0}, 85.47, 371.25};
const VapourPressureRow kMethaneVP{{39.98844 - kLn1000, -1337.308, 0.0, -3.580049, 3.20698e-05, 2.0}, 83.65, 191.03};
const VapourPressureRow kDecaneVP{{6.023802 - kLn1000, -5713.196, 0.0, 3.410225, -1.2633e-05, 2.0}, 243.51, 617.7};
const VapourPressureRow kWaterVP{{74.55502 - kLn1000, -7295.586, 0.0, -7.442448, 4.2881e-06, 2.0}, 263.15, 647.29};

double LnP(const VapourPressureRow& r, double T) {
    const double* c = r.coef;
    return c[0] + c[1] / (c[2] + T) + c[3] * std::log(T) + c[4] * std::pow(T, c[5]);
}

void SetVapourPressure(ComponentInfo* c, const VapourPressureRow& r, bool bounds = true) {
    EquationProperty* eq = c->GetEqObject(FenwixEnums::VapourPressure);
    for (int k = 0; k < 6; ++k) eq->PutCoefficient(k, r.coef[k]);
    // Without bounds: both empty.
    c->EquationPutTmin(FenwixEnums::VapourPressure, bounds ? r.Tmin : -32767.0);
    c->EquationPutTmax(FenwixEnums::VapourPressure, bounds ? r.Tmax : -32767.0);
}

// A case with a "zj" set and the components' vapour-pressure equations.
class ZJCase : public CubicCase {
public:
    ZJCase(const std::vector<CompData>& components, const std::vector<VapourPressureRow>& vp)
        : CubicCase(components) {
        for (size_t i = 0; i < vp.size(); ++i) SetVapourPressure(Component(static_cast<int>(i)), vp[i]);
        AddSet("zj");
    }
    IPInfo* Zj() { return FindSet("zj"); }
    int ZjLookups() const { return Lookups("zj"); }
};

// The pure component's saturation pressure of the cubic at T, from P.
double SaturationPressure(ZJCase& c, double T, double P) {
    c.Build({"ZJ_LnVapFugCoeff", "ZJ_LnLiqFugCoeff"});
    return EqualFugacityPressure(c, "ZJ", T, P, 300, 1e-12);
}

}  // namespace

TEST(ZudkevitchJoffe, RegistrationsAndTheirLists) {
    for (const char* s : kSuffixes) {
        const std::string cls = std::string("ZJ_") + s;
        RegProp* r = FindRegProp(cls.c_str());
        ASSERT_NE(r, nullptr) << cls;
        EXPECT_EQ(r->UsesIP(), std::string(s) == "amix") << cls;
        for (const std::string& ref : References(cls.c_str()))
            EXPECT_NE(FindRegProp(ref.c_str()), nullptr) << cls << " -> " << ref;
    }
    EXPECT_STREQ(FindRegProp("zj_amix")->GetName(), "ZJ_amix");
    EXPECT_STREQ(FindRegProp("ZJ_amix")->GetIPSetName(nullptr), "zj");
    EXPECT_EQ(References("ZJ_VapEnthalpy"), (std::vector<std::string>{"ZJ_Zvfac", "ZJ_VapHelmholtz", "ZJ_VapEntropy",
                                                                      "IdealGasHelmholtz", "IdealGasEntropy",
                                                                      "IdealGasH"}));
    EXPECT_EQ(References("ZJ_LiqEntropy"),
              (std::vector<std::string>{"ZJ_Zlfac", "ZJ_amix", "ZJ_bmix", "IdealGasEntropy"}));

    ZJCase c({kMethane, kPropane}, {kMethaneVP, kPropaneVP});
    c.Build({"ZJ_LiqGamma", "ZJ_VapCp"});
    EXPECT_EQ(c.ZjLookups(), 1);
    EXPECT_STREQ(c.Get("ZJ_amix")->GetIPName(), "zj");
}

// The point of the method (Zudkevitch and Joffe, AIChE J. 16 (1970) 112):
// the equal-fugacity pressure of the cubic follows the component's own
// vapour-pressure equation. The alpha polynomial is a fit, good to a few
// parts in a thousand.
TEST(ZudkevitchJoffe, SaturationPressureFollowsTheVapourPressureEquation) {
    struct Row {
        CompData d;
        VapourPressureRow vp;
        double T;
    } rows[] = {
        {kPropane, kPropaneVP, 230.0}, {kPropane, kPropaneVP, 300.0}, {kMethane, kMethaneVP, 150.0},
        {kDecane, kDecaneVP, 450.0},   {kWater, kWaterVP, 373.15},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.d.name) + " at " + std::to_string(r.T));
        ZJCase c({r.d}, {r.vp});
        const double expected = std::exp(LnP(r.vp, r.T));
        const double P = SaturationPressure(c, r.T, expected);
        EXPECT_NEAR(P / expected, 1.0, 5e-3) << P << " vs " << expected;
    }
}

// Inside its bounds the equation itself; below Tlo linear in 1/T with the
// value and slope at Tlo; above Thi = 0.9 Tc through the value and slope at
// Thi and through the critical point.
TEST(ZudkevitchJoffe, VapourPressureExtensions) {
    auto c = MakeComponent(kDecane);
    SetVapourPressure(c.get(), kDecaneVP);
    double sigma = 0.0;
    EXPECT_NEAR(plat::ZJLnVapourPressure(c.get(), 400.0, sigma), LnP(kDecaneVP, 400.0), 1e-12);
    EXPECT_EQ(sigma, 0.0);

    const double lo = kDecaneVP.Tmin, h = 1e-4;
    auto lnP = [&](double T) { return plat::ZJLnVapourPressure(c.get(), T, sigma); };
    EXPECT_NEAR(lnP(lo - 1e-9), LnP(kDecaneVP, lo), 1e-8);
    EXPECT_NEAR((lnP(lo) - lnP(lo - h)) / h, (LnP(kDecaneVP, lo + h) - LnP(kDecaneVP, lo)) / h, 1e-5);
    // ln P = c0 + c1/T below Tlo: equal steps in 1/T give equal steps in ln P.
    EXPECT_NEAR(lnP(1.0 / (1.0 / 150.0)) - lnP(1.0 / (1.0 / 150.0 - 0.001)),
                lnP(1.0 / (1.0 / 150.0 - 0.001)) - lnP(1.0 / (1.0 / 150.0 - 0.002)), 1e-9);

    const double hi = 0.9 * kDecane.Tc;
    EXPECT_NEAR(lnP(hi + 1e-9), LnP(kDecaneVP, hi), 1e-8);
    EXPECT_NEAR((lnP(hi + h) - lnP(hi)) / h, (LnP(kDecaneVP, hi) - LnP(kDecaneVP, hi - h)) / h, 1e-5);
    sigma = 0.0;
    EXPECT_NEAR(lnP(kDecane.Tc), std::log(kDecane.Pc), 1e-10);
    // sigma = d ln P/d ln T of the extension at Tc.
    const double slope = (lnP(kDecane.Tc + h) - lnP(kDecane.Tc - h)) / (2 * h);
    EXPECT_NEAR(sigma, kDecane.Tc * slope, 1e-5 * sigma);

    // No bounds: Tlo = 0, and the equation holds up to Thi = 0.9 Tc (not the
    // critical extension from 1 K up), the extension through the critical
    // point above.
    auto bare = MakeComponent(kDecane);
    SetVapourPressure(bare.get(), kDecaneVP, false);
    EXPECT_NEAR(plat::ZJLnVapourPressure(bare.get(), kDecane.Tc, sigma), std::log(kDecane.Pc), 1e-10);
    for (double T : {100.0, 400.0, hi})
        EXPECT_NEAR(plat::ZJLnVapourPressure(bare.get(), T, sigma), LnP(kDecaneVP, T), 1e-12) << T;
    EXPECT_NEAR(plat::ZJLnVapourPressure(bare.get(), hi + 10.0, sigma), lnP(hi + 10.0), 1e-12);
}

// A Wagner equation (n-decane, VDI Heat Atlas PPDS coefficients, ln(P/Pc) in
// tau = 1 - T/Tc) is read through the component's own evaluation, not as
// Antoine coefficients: inside its range ZJ gives the equation's value, and
// the cubic's saturation pressure follows it as it follows an Antoine one.
TEST(ZudkevitchJoffe, WagnerVapourPressureEquation) {
    const double wagner[4] = {-8.62717, 2.5589, -4.50221, -3.6342};
    ZJCase c({kDecane}, {});
    c.Component(0)->CreateEqObject(FenwixEnums::VapourPressure, FenwixEnums::Ppds16, FenwixEnums::XrM,
                                   FenwixEnums::LnXPr, FenwixEnums::ExtrapMethodAntoine,
                                   FenwixEnums::ExtrapMethodAntoine, 4, 1.0, 1.0, 243.55, kDecane.Tc, wagner);
    const double T = 450.0, tau = 1.0 - T / kDecane.Tc;
    const double expected =
        kDecane.Pc * std::exp((wagner[0] * tau + wagner[1] * std::pow(tau, 1.5) + wagner[2] * std::pow(tau, 2.5) +
                               wagner[3] * std::pow(tau, 5.0)) *
                              kDecane.Tc / T);
    double sigma = 0.0;
    EXPECT_NEAR(plat::ZJLnVapourPressure(c.Component(0), T, sigma), std::log(expected), 1e-9);
    const double P = SaturationPressure(c, T, expected);
    EXPECT_NEAR(P / expected, 1.0, 5e-3) << P << " vs " << expected;
}

// alpha is 1 at Tc from both sides; at a quarter of Tc, deep in the branch
// for very low vapour pressures, it is Soave's (1 + m/2)^2.
TEST(ZudkevitchJoffe, AlphaBranches) {
    auto c = MakeComponent(kDecane);
    SetVapourPressure(c.get(), kDecaneVP);
    const double Tc = kDecane.Tc;
    EXPECT_NEAR(plat::ZJAlpha(c.get(), Tc), 1.0, 1e-12);
    EXPECT_NEAR(plat::ZJAlpha(c.get(), Tc * (1 - 1e-9)), 1.0, 1e-6);
    EXPECT_LT(plat::ZJAlpha(c.get(), 1.1 * Tc), 1.0);
    EXPECT_GT(plat::ZJAlpha(c.get(), 0.8 * Tc), 1.0);
    const double m = 0.48 + 1.57 * kDecane.w - 0.17 * kDecane.w * kDecane.w;
    EXPECT_NEAR(plat::ZJAlpha(c.get(), 0.25 * Tc), (1 + m / 2) * (1 + m / 2), 1e-9);
}

TEST(ZudkevitchJoffe, DefaultKijAndMixtureParameters) {
    const CompData h2s = kH2S;
    ZJCase c({kMethane, kPropane, kWater, h2s, kNitrogen},
             {kMethaneVP, kPropaneVP, kWaterVP, kPropaneVP, kMethaneVP});
    c.Zj()->PutKij(4, 1, 0, 0.0878, IPMethodDatabase);  // a stored value stays
    c.Build({"ZJ_amix", "ZJ_bmix"});
    IPInfo* zj = c.Zj();
    // Class 2: boiling point (R) and API gravity of the component of the higher index.
    const double TbR = 1.8 * h2s.Tb, API = 141500.0 / h2s.liqden - 131.5, X = TbR * TbR * h2s.liqden / 1000.0;
    const double k2 = std::max(0.01, 0.0883 - 2.06e-8 * X - 4e-14 * X * X + 2.25 / (API * API + 1));
    struct Row {
        int i, j;
        double k;
        IPEstimationMethods method;
    } rows[] = {
        {0, 1, 0.0, IPMethodZeroKij},      // two hydrocarbons
        {0, 2, 0.5, IPMethodWaterKij},     // methane and water
        {1, 2, 0.48, IPMethodWaterKij},    // propane and water
        {0, 3, k2, IPMethodCorrelation},   // hydrogen sulfide
        {0, 4, 0.0, IPMethodZeroKij},      // nitrogen
        {1, 4, 0.0878, IPMethodDatabase},  // stored before: kept
        {2, 2, 0.0, IPMethodHydrocarbonKij},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(zj->GetKij(r.i, r.j, 0), r.k, 1e-15) << r.i << ", " << r.j;
        EXPECT_NEAR(zj->GetKij(r.j, r.i, 0), r.k, 1e-15) << r.j << ", " << r.i;
        EXPECT_EQ(zj->GetKijStatus(r.i, r.j, 0), r.method) << r.i << ", " << r.j;
    }

    // a = sum x_i x_j (1 - k_ij) sqrt(a_i a_j), a_i = a_c,i alpha_i(T); b without
    // any effective constants.
    const double T = 300.0;
    c.State(T, 1000.0, {0.2, 0.2, 0.2, 0.2, 0.2});
    const CompData* d[5] = {&kMethane, &kPropane, &kWater, &h2s, &kNitrogen};
    double ai[5], a = 0.0, b = 0.0;
    for (int i = 0; i < 5; ++i)
        ai[i] = kAc * d[i]->Tc * d[i]->Tc / d[i]->Pc * plat::ZJAlpha(c.Component(i), T);
    for (int i = 0; i < 5; ++i) {
        b += 0.2 * kBc * d[i]->Tc / d[i]->Pc;
        for (int j = 0; j < 5; ++j) a += 0.04 * (1 - zj->GetKij(i, j, 0)) * std::sqrt(ai[i] * ai[j]);
    }
    EXPECT_NEAR(c.Calc("ZJ_amix"), a, 1e-12 * a);
    EXPECT_NEAR(c.Calc("ZJ_bmix"), b, 1e-15);
    EXPECT_EQ(static_cast<ZJ_amix*>(c.Get("ZJ_amix"))->Slope(0), 0.0);
}

// ln phi_i = d(n G_res/RT)/dn_i on both roots.
TEST(ZudkevitchJoffe, LnPhiIsTheDerivativeOfResidualGibbsEnergy) {
    ZJCase c({kMethane, kPropane, kDecane, kWater}, {kMethaneVP, kPropaneVP, kDecaneVP, kWaterVP});
    c.Build({"ZJ_LnVapFugCoeff", "ZJ_LnLiqFugCoeff", "ZJ_Zvfac", "ZJ_Zlfac"});
    ExpectLnPhiIsResidualGibbsDerivative(c, "ZJ", "ZJ_LnVapFugCoeff", "ZJ_Zvfac", 400.0, 3000.0,
                                         {0.7, 0.15, 0.05, 0.1}, kRKDeltas);
    ExpectLnPhiIsResidualGibbsDerivative(c, "ZJ", "ZJ_LnLiqFugCoeff", "ZJ_Zlfac", 330.0, 5000.0,
                                         {0.1, 0.3, 0.5, 0.1}, kRKDeltas);
}

TEST(ZudkevitchJoffe, CaloricIdentities) {
    ZJCase vap({kMethane, kPropane, kDecane}, {kMethaneVP, kPropaneVP, kDecaneVP});
    ExpectCaloricIdentities(vap, "ZJ", "Vap", 320.0, 3000.0, {0.8, 0.15, 0.05}, 1e-6, 3e-5, 1e-5);
    ZJCase liq({kMethane, kPropane, kDecane}, {kMethaneVP, kPropaneVP, kDecaneVP});
    ExpectCaloricIdentities(liq, "ZJ", "Liq", 320.0, 3000.0, {0.1, 0.3, 0.6}, 1e-6, 3e-5, 1e-5);
}
