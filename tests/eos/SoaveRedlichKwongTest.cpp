// The Soave-Redlich-Kwong family: registrations, the propane vapour pressure
// against an equal-fugacity solution written out here and against the
// measured value, the pure and mixture parameters (Soave slope, water alpha,
// quantum gases), default and temperature-dependent k_ij, ln phi against the
// composition derivative of n G_res/RT and the caloric identities.
#include <gtest/gtest.h>

#include <cmath>

#include "CubicCase.h"
#include "models/eos/SoaveRedlichKwong.h"
#include "nexum/Text.h"

using namespace cubictest;

namespace {

constexpr double kAc = 0.42747 * R * R;  // Omega_a R^2
constexpr double kBc = 0.08664 * R;      // Omega_b R

const CompData kHydrogen{20,      "Hydrogen", 5, 2.01588, 20.39, 33.19, 1313, 0.064147, -0.215993, -0.215993, 69.79,
                         130.68, {27617, 9.56, 0, 0, 0}};
const CompData kTEG{54,  "Triethylene glycol", 3, 150.173, 561.5, 769.5, 3320, 0.443, 0.755952, 0.755952, 1127.34,
                    0.0, {0, 0, 0, 0, 0}};
const CompData kBenzene{17,    "Benzene", 2,     78.11184, 353.24, 562.05,         4895,
                        0.256, 0.209,     0.209, 881.751,  0.0,    {0, 0, 0, 0, 0}};

// A case with an "srk" set (built before the models, like the case's own set).
class SRKCase : public CubicCase {
public:
    explicit SRKCase(const std::vector<CompData>& components) : CubicCase(components) { AddSet("srk"); }
    IPInfo* Srk() { return FindSet("srk"); }
    int SrkLookups() const { return Lookups("srk"); }
};

// Soave: a = Omega_a R^2 Tc^2/Pc (1 + m (1 - sqrt Tr))^2, m = 0.48 + 1.57 w - 0.17 w^2.
double PureA(const CompData& d, double w, double T) {
    const double m = 0.48 + 1.57 * w - 0.17 * w * w;
    const double s = 1.0 + m * (1.0 - std::sqrt(T / d.Tc));
    return kAc * d.Tc * d.Tc / d.Pc * s * s;
}

// The pure-component Soave cubic written out: the roots of
// Z^3 - Z^2 + (A - B - B^2) Z - A B by bisection between its turning points,
// ln phi = Z - 1 - ln(Z - B) - (A/B) ln(1 + B/Z), and the pressure of equal
// fugacity by successive substitution.
double PureLnPhi(double a, double b, double T, double P, bool liquid) {
    const double A = a * P / (R * T * R * T), B = b * P / (R * T);
    auto f = [&](double Z) { return ((Z - 1.0) * Z + (A - B - B * B)) * Z - A * B; };
    auto bisect = [&](double lo, double hi) {
        for (int k = 0; k < 200; ++k) {
            const double mid = 0.5 * (lo + hi);
            if ((f(lo) < 0) == (f(mid) < 0))
                lo = mid;
            else
                hi = mid;
        }
        return 0.5 * (lo + hi);
    };
    const double root = std::sqrt(4.0 - 12.0 * (A - B - B * B));
    const double Z = liquid ? bisect(B * (1 + 1e-12), (2.0 - root) / 6.0) : bisect((2.0 + root) / 6.0, 2.0);
    return Z - 1.0 - std::log(Z - B) - A / B * std::log(1.0 + B / Z);
}

double PureSaturationPressure(double a, double b, double T, double P0) {
    double P = P0;
    for (int it = 0; it < 300; ++it) {
        const double d = PureLnPhi(a, b, T, P, true) - PureLnPhi(a, b, T, P, false);
        P *= std::exp(d);
        if (std::fabs(d) < 1e-13) break;
    }
    return P;
}

}  // namespace

TEST(SoaveRedlichKwong, RegistrationsAndTheirLists) {
    for (const char* s : kSuffixes) {
        const std::string cls = std::string("SRK_") + s;
        RegProp* r = FindRegProp(cls.c_str());
        ASSERT_NE(r, nullptr) << cls;
        EXPECT_EQ(r->UsesIP(), std::string(s) == "amix") << cls;
        for (const std::string& ref : References(cls.c_str()))
            EXPECT_NE(FindRegProp(ref.c_str()), nullptr) << cls << " -> " << ref;
    }
    EXPECT_STREQ(FindRegProp("srk_AMIX")->GetName(), "SRK_amix");
    EXPECT_STREQ(FindRegProp("SRK_amix")->GetIPSetName(nullptr), "srk");
    EXPECT_EQ(FindRegProp("SRK_bmix")->GetIPSetName(nullptr), nullptr);
    EXPECT_EQ(References("SRK_VapEntropy"),
              (std::vector<std::string>{"SRK_Zvfac", "SRK_amix", "SRK_bmix", "IdealGasEntropy"}));
    EXPECT_EQ(References("SRK_LnLiqFugCoeff"), (std::vector<std::string>{"SRK_Zlfac", "SRK_amix", "SRK_bmix"}));

    SRKCase c({kMethane, kPropane});
    c.Build({"SRK_LiqGe", "SRK_VapCp"});
    EXPECT_EQ(c.SrkLookups(), 1);
    EXPECT_STREQ(c.Get("SRK_amix")->GetIPName(), "srk");
}

// Propane at 300 K: the family's saturation pressure is the equal-fugacity
// pressure of Soave's equation written out above, and near the measured
// 998 kPa (NIST Chemistry WebBook, propane saturation properties), which the
// Soave alpha was fitted to follow.
TEST(SoaveRedlichKwong, PropaneSaturationPressure) {
    SRKCase c({kPropane});
    c.Build({"SRK_LnVapFugCoeff", "SRK_LnLiqFugCoeff"});
    const double T = 300.0;
    // Propane's id is below 16: the slope takes the SRK acentric factor.
    const double expected =
        PureSaturationPressure(PureA(kPropane, kPropane.wsrk, T), kBc * kPropane.Tc / kPropane.Pc, T, 900.0);
    const double P = EqualFugacityPressure(c, "SRK", T, 900.0, 300, 1e-13);
    EXPECT_NEAR(P / expected, 1.0, 1e-9) << P;
    EXPECT_NEAR(P / 998.0, 1.0, 0.02) << P;
}

// a_ii(T), the slope in use and b_i against their definitions.
TEST(SoaveRedlichKwong, PureComponentParameters) {
    auto like = [](const CompData& base, long id) {
        CompData d = base;
        d.id = id;
        return d;
    };
    const CompData mid = like(kDecane, 300), heavy = like(kDecane, 1200);
    const double waterM = 0.8978478;
    auto waterA = [&](double T) {
        const double s = 1.017803 + waterM * (1.0 - std::sqrt(T / kWater.Tc));
        return kAc * kWater.Tc * kWater.Tc / kWater.Pc * s * s;
    };
    struct Row {
        CompData d;
        double T;
        double w;  // the acentric factor of the slope
        double a;
    } rows[] = {
        {kPropane, 300.0, kPropane.wsrk, PureA(kPropane, kPropane.wsrk, 300.0)},   // id below 16
        {kDecane, 450.0, kDecane.wsrk, PureA(kDecane, kDecane.wsrk, 450.0)},       // id below 16
        {mid, 450.0, mid.w, PureA(mid, mid.w, 450.0)},                             // id 16 and above
        {heavy, 450.0, heavy.w, PureA(heavy, heavy.w, 450.0)},                     // id 1000 and above
        {kWater, 350.0, -1.0, waterA(350.0)},
        // Water at Tc: sqrt(alpha) = 1.017803.
        {kWater, kWater.Tc, -1.0, kAc * kWater.Tc * kWater.Tc / kWater.Pc * 1.017803 * 1.017803},
    };
    EXPECT_NE(kPropane.w, kPropane.wsrk);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.d.name) + " at " + std::to_string(r.T));
        SRKCase c({r.d});
        c.Build({"SRK_amix", "SRK_bmix"});
        c.State(r.T, 1000.0, {1.0});
        EXPECT_NEAR(c.Calc("SRK_amix"), r.a, 1e-11 * r.a);
        EXPECT_NEAR(c.Calc("SRK_bmix"), kBc * r.d.Tc / r.d.Pc, 1e-15);
        const double slope = r.w < 0 ? waterM : 0.48 + 1.57 * r.w - 0.17 * r.w * r.w;
        EXPECT_NEAR(static_cast<SRK_amix*>(c.Get("SRK_amix"))->Slope(0), slope, 1e-15);
    }

    // Hydrogen: slope of w = 0, effective constants at T in a and b.
    SRKCase h({kHydrogen, kMethane});
    h.Build({"SRK_amix", "SRK_bmix"});
    const double T = 300.0;
    CompData eff = kHydrogen;
    eff.Tc = 43.6 / (1.0 + 21.8 / (kHydrogen.MW * T));
    eff.Pc = 2046.765 / (1.0 + 44.2 / (kHydrogen.MW * T));
    h.State(T, 1000.0, {0.4, 0.6});
    const double aH = PureA(eff, 0.0, T), aM = PureA(kMethane, kMethane.wsrk, T);
    const double k = h.Srk()->GetKij(0, 1, 0);
    EXPECT_DOUBLE_EQ(k, 0.2921);  // the Peng-Robinson family's default for hydrogen
    const double a = 0.16 * aH + 0.36 * aM + 2 * 0.24 * (1 - k) * std::sqrt(aH * aM);
    EXPECT_NEAR(h.Calc("SRK_amix"), a, 1e-12 * a);
    EXPECT_NEAR(h.Calc("SRK_bmix"), 0.4 * kBc * eff.Tc / eff.Pc + 0.6 * kBc * kMethane.Tc / kMethane.Pc, 1e-15);
}

// The k_ij of water and of component 54 with aromatics are written at the
// first Calc of a temperature (method 15), except over a value the user
// specified, which stands at every temperature; a single-component request
// writes nothing.
TEST(SoaveRedlichKwong, TemperatureDependentKij) {
    SRKCase c({kWater, kMethane, kNitrogen, kPropane, kTEG, kBenzene});
    IPInfo* srk = c.Srk();
    srk->PutKij(1, 0, 0, 0.3, IPMethodUserSpecified);
    c.Build({"SRK_amix"});
    EXPECT_EQ(srk->GetKij(1, 0, 0), 0.3);

    const std::vector<double> x = {0.3, 0.2, 0.1, 0.1, 0.2, 0.1};
    auto nitrogen = [](double T) { return 0.0067 * T - 2.238 - 4.686e-6 * T * T; };
    auto teg = [](double T) { return 0.00135 * T - 1.0447; };
    auto benzene = [](double T) { return std::exp(0.46717 - 1012.7 / T); };
    struct Row {
        int i, j;
        double k;
        IPEstimationMethods method;
    };
    auto expectRows = [&](double T, std::initializer_list<Row> rows) {
        for (const Row& r : rows) {
            EXPECT_NEAR(srk->GetKij(r.i, r.j, 0), r.k, 1e-14) << r.i << ", " << r.j << " at " << T;
            EXPECT_NEAR(srk->GetKij(r.j, r.i, 0), r.k, 1e-14) << r.i << ", " << r.j << " at " << T;
            EXPECT_EQ(srk->GetKijStatus(r.i, r.j, 0), r.method) << r.i << ", " << r.j << " at " << T;
        }
    };
    constexpr IPEstimationMethods kCorr = IPMethodCorrelation;
    constexpr IPEstimationMethods kUser = IPMethodUserSpecified;
    double T = 350.0;
    c.State(T, 1000.0, x);
    const double a350 = c.Calc("SRK_amix");
    expectRows(T, {{1, 0, 0.3, kUser}, {2, 0, nitrogen(T), kCorr}, {3, 0, 0.48, kCorr}, {4, 0, teg(T), kCorr},
                   {5, 4, benzene(T), kCorr}});

    // User values given after the first Calc are used at once and stand at
    // the next temperature, where the other pairs follow T.
    srk->PutKij(2, 0, 0, 0.2, IPMethodUserSpecified);
    srk->PutKij(0, 2, 0, 0.2, IPMethodUserSpecified);
    srk->PutKij(5, 4, 0, 0.07, IPMethodUserSpecified);
    srk->PutKij(4, 5, 0, 0.07, IPMethodUserSpecified);
    EXPECT_NE(c.Calc("SRK_amix"), a350);
    expectRows(T, {{2, 0, 0.2, kUser}, {5, 4, 0.07, kUser}});
    T = 360.0;
    c.State(T, 1000.0, x);
    c.Calc("SRK_amix");
    expectRows(T, {{1, 0, 0.3, kUser}, {2, 0, 0.2, kUser}, {3, 0, 0.48, kCorr}, {4, 0, teg(T), kCorr},
                   {5, 4, 0.07, kUser}});

    // A pure water case: a = alpha a_c and no pair is written.
    SRKCase w({kWater});
    w.Build({"SRK_amix"});
    w.Srk()->ClearModified();
    w.State(350.0, 1000.0, {1.0});
    const double s = 1.017803 + 0.8978478 * (1.0 - std::sqrt(350.0 / kWater.Tc));
    EXPECT_NEAR(w.Calc("SRK_amix"), kAc * kWater.Tc * kWater.Tc / kWater.Pc * s * s, 1e-9);
    EXPECT_FALSE(w.Srk()->IsModified());
}

// ln phi_i = d(n G_res/RT)/dn_i on both roots.
TEST(SoaveRedlichKwong, LnPhiIsTheDerivativeOfResidualGibbsEnergy) {
    SRKCase c({kMethane, kPropane, kDecane, kCO2, kWater});
    c.Build({"SRK_LnVapFugCoeff", "SRK_LnLiqFugCoeff", "SRK_Zvfac", "SRK_Zlfac"});
    ExpectLnPhiIsResidualGibbsDerivative(c, "SRK", "SRK_LnVapFugCoeff", "SRK_Zvfac", 400.0, 3000.0,
                                         {0.7, 0.15, 0.02, 0.1, 0.03}, kRKDeltas);
    ExpectLnPhiIsResidualGibbsDerivative(c, "SRK", "SRK_LnLiqFugCoeff", "SRK_Zlfac", 330.0, 5000.0,
                                         {0.1, 0.3, 0.5, 0.05, 0.05}, kRKDeltas);
}

TEST(SoaveRedlichKwong, CaloricIdentities) {
    SRKCase vap({kMethane, kPropane, kDecane});
    ExpectCaloricIdentities(vap, "SRK", "Vap", 320.0, 3000.0, {0.8, 0.15, 0.05}, 1e-6, 3e-5, 1e-5);
    SRKCase liq({kMethane, kPropane, kDecane});
    ExpectCaloricIdentities(liq, "SRK", "Liq", 320.0, 3000.0, {0.1, 0.3, 0.6}, 1e-6, 3e-5, 1e-5);
}
