// The Redlich-Kwong family: its registrations, the critical point of the
// equation (Z = 1/3), the pure and mixture parameters against their defining
// formulas, default k_ij, ln phi against the composition derivative of
// n G_res/RT, the pure-component saturation pressure against an equal-fugacity
// solution written out here, and the caloric identities.
#include <gtest/gtest.h>

#include <cmath>

#include "CubicCase.h"
#include "models/eos/RedlichKwong.h"
#include "nexum/Text.h"

using namespace cubictest;

namespace {

constexpr double kAc = 0.42747 * R * R;  // Omega_a R^2
constexpr double kBc = 0.08664 * R;      // Omega_b R

const CompData kHydrogen{20,      "Hydrogen", 5, 2.01588, 20.39, 33.19, 1313, 0.064147, -0.215993, -0.215993, 69.79,
                         130.68, {27617, 9.56, 0, 0, 0}};

// A case with an "rk" set (built before the models, like the case's own set).
class RKCase : public CubicCase {
public:
    explicit RKCase(const std::vector<CompData>& components) : CubicCase(components) { AddSet("rk"); }
    IPInfo* Rk() { return FindSet("rk"); }
    int RkLookups() const { return Lookups("rk"); }
};

// a_i(T) = Omega_a R^2 Tc^2.5/(Pc sqrt(T)).
double PureA(const CompData& d, double T) {
    return kAc * std::pow(d.Tc, 2.5) / (d.Pc * std::sqrt(T));
}

// Pure-component Redlich-Kwong written out: Z roots by bisection of the
// cubic Z^3 - Z^2 + (A - B - B^2) Z - A B, ln phi of each root, and the
// pressure of equal fugacity by successive substitution.
struct PureRK {
    double a, b;
    double LnPhi(double T, double P, bool liquid) const {
        const double A = a * P / (R * T * R * T), B = b * P / (R * T);
        auto f = [&](double Z) { return ((Z - 1.0) * Z + (A - B - B * B)) * Z - A * B; };
        // The largest root lies above the inflection point 1/3, the smallest
        // between B and it; bracket each where f changes sign.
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
        double Z;
        if (liquid) {
            // f rises from f(B) < 0 to the local maximum.
            const double zmax = (2.0 - std::sqrt(4.0 - 12.0 * (A - B - B * B))) / 6.0;
            Z = bisect(B * (1 + 1e-12), zmax);
        } else {
            const double zmin = (2.0 + std::sqrt(4.0 - 12.0 * (A - B - B * B))) / 6.0;
            Z = bisect(zmin, 2.0);
        }
        return Z - 1.0 - std::log(Z - B) - A / B * std::log(1.0 + B / Z);
    }
    double SaturationPressure(double T, double P0) const {
        double P = P0;
        for (int it = 0; it < 300; ++it) {
            const double d = LnPhi(T, P, true) - LnPhi(T, P, false);
            P *= std::exp(d);
            if (std::fabs(d) < 1e-13) break;
        }
        return P;
    }
};

}  // namespace

TEST(RedlichKwong, RegistrationsAndTheirLists) {
    for (const char* s : kSuffixes) {
        const std::string cls = std::string("RK_") + s;
        RegProp* r = FindRegProp(cls.c_str());
        ASSERT_NE(r, nullptr) << cls;
        EXPECT_EQ(r->UsesIP(), std::string(s) == "amix") << cls;
        EXPECT_EQ(r->GetIPSetName(nullptr) != nullptr, std::string(s) == "amix") << cls;
        for (const std::string& ref : References(cls.c_str()))
            EXPECT_NE(FindRegProp(ref.c_str()), nullptr) << cls << " -> " << ref;
    }
    EXPECT_STREQ(FindRegProp("RK_amix")->GetIPSetName(nullptr), "rk");
    struct Row {
        const char* cls;
        std::vector<std::string> refs;
    } rows[] = {
        {"RK_amix", {}},
        {"RK_bmix", {}},
        {"RK_LnStableFugCoeff", {"RK_StableZfac", "RK_amix", "RK_bmix"}},
        {"RK_VapEntropy", {"RK_Zvfac", "RK_amix", "RK_bmix", "IdealGasEntropy"}},
        {"RK_LiqEntropy", {"RK_Zlfac", "RK_amix", "RK_bmix", "IdealGasEntropy"}},
        {"RK_VapEnthalpy",
         {"RK_Zvfac", "RK_VapHelmholtz", "RK_VapEntropy", "IdealGasHelmholtz", "IdealGasEntropy", "IdealGasH"}},
        {"RK_dpdt", {"RK_Zfac", "RK_bmix", "RK_amix"}},
        {"RK_dpdv", {"RK_Zfac", "RK_bmix", "RK_amix"}},
        {"RK_VapGe", {"RK_VapGibbs"}},
        {"RK_LiqHe", {"RK_LiqEnthalpy"}},
        // The stable enthalpy reads the stable root's own energies, so that a
        // liquid gets its liquid enthalpy.
        {"RK_StableEnthalpy", {"RK_StableZfac", "RK_StableHelmholtz", "RK_StableEntropy"}},
    };
    for (const Row& r : rows) EXPECT_EQ(References(r.cls), r.refs) << r.cls;

    RKCase c({kMethane, kPropane});
    c.Build({"RK_LiqGe", "RK_VapCp"});
    EXPECT_EQ(c.RkLookups(), 1);
    EXPECT_STREQ(c.Get("RK_amix")->GetIPName(), "rk");
}

// Redlich and Kwong chose Omega_a and Omega_b so that the critical isotherm
// has a triple root Z = 1/3 at Pc (Chem. Rev. 44 (1949) 233).
TEST(RedlichKwong, CriticalCompressibilityIsOneThird) {
    RKCase c({kPropane});
    c.Build({"RK_Zfac"});
    c.State(kPropane.Tc, kPropane.Pc, {1.0});
    // Omega_a and Omega_b are rounded to five figures (relative errors near
    // 1e-5); a triple root moves by about the cube root of that.
    const double* v = c.Get("RK_Zfac")->VectorCalc(&c.Info());
    EXPECT_NEAR(v[0], 1.0 / 3.0, 2e-2);
    EXPECT_NEAR(v[1], 1.0 / 3.0, 2e-2);
    // Off the critical isotherm the roots part: the critical point is where
    // they meet.
    c.State(0.9 * kPropane.Tc, 0.5 * kPropane.Pc, {1.0});
    const double* w = c.Get("RK_Zfac")->VectorCalc(&c.Info());
    EXPECT_GT(w[0] - w[1], 0.3);
}

TEST(RedlichKwong, PureAndMixtureParameters) {
    RKCase c({kMethane, kPropane, kHydrogen});
    c.Rk()->PutKij(1, 0, 0, 0.03, IPMethodUserSpecified);  // a stored value stays
    c.Build({"RK_amix", "RK_bmix"});
    IPInfo* rk = c.Rk();
    EXPECT_EQ(rk->GetKij(0, 1, 0), 0.03);
    EXPECT_EQ(rk->GetKijStatus(0, 1, 0), IPMethodUserSpecified);
    for (auto [i, j] : {std::pair{0, 2}, std::pair{2, 1}, std::pair{1, 1}}) {
        EXPECT_EQ(rk->GetKij(i, j, 0), 0.0) << i << j;
        EXPECT_EQ(rk->GetKij(j, i, 0), 0.0) << i << j;
        EXPECT_EQ(rk->GetKijStatus(i, j, 0), IPMethodZeroKij) << i << j;
    }

    // Hydrogen at 300 K takes Tc = 43.6/(1 + 21.8/(M T)), Pc = 2046.765/(1 + 44.2/(M T)).
    const double T = 300.0;
    CompData h2 = kHydrogen;
    h2.Tc = 43.6 / (1.0 + 21.8 / (h2.MW * T));
    h2.Pc = 2046.765 / (1.0 + 44.2 / (h2.MW * T));
    const double x[3] = {0.5, 0.3, 0.2};
    const double ai[3] = {PureA(kMethane, T), PureA(kPropane, T), PureA(h2, T)};
    const double bi[3] = {kBc * kMethane.Tc / kMethane.Pc, kBc * kPropane.Tc / kPropane.Pc, kBc * h2.Tc / h2.Pc};
    double a = 0.0, b = 0.0;
    for (int i = 0; i < 3; ++i) {
        b += x[i] * bi[i];
        for (int j = 0; j < 3; ++j) a += x[i] * x[j] * (i + j == 1 ? 0.97 : 1.0) * std::sqrt(ai[i] * ai[j]);
    }
    c.State(T, 1000.0, {0.5, 0.3, 0.2});
    EXPECT_NEAR(c.Calc("RK_amix"), a, 1e-12 * a);
    EXPECT_NEAR(c.Calc("RK_bmix"), b, 1e-15);
    const double* v = c.Get("RK_amix")->GetVector();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], ai[i], 1e-12 * ai[i]) << i;
}

// The pure-component saturation pressure of the family equals the pressure of
// equal fugacity of the Redlich-Kwong equation written out above.
TEST(RedlichKwong, PropaneSaturationPressure) {
    RKCase c({kPropane});
    c.Build({"RK_LnVapFugCoeff", "RK_LnLiqFugCoeff"});
    const PureRK rk{PureA(kPropane, 300.0), kBc * kPropane.Tc / kPropane.Pc};
    const double expected = rk.SaturationPressure(300.0, 900.0);
    double P = 900.0;
    for (int it = 0; it < 300; ++it) {
        c.State(300.0, P, {1.0});
        const double d = c.Vector("RK_LnLiqFugCoeff")[0] - c.Vector("RK_LnVapFugCoeff")[0];
        P *= std::exp(d);
        if (std::fabs(d) < 1e-13) break;
    }
    EXPECT_NEAR(P / expected, 1.0, 1e-9) << P;
    // The original equation has no acentric factor and overestimates the
    // vapour pressure of propane (998 kPa measured at 300 K) by a good deal,
    // yet stays within a factor of two.
    EXPECT_GT(P, 998.0);
    EXPECT_LT(P, 2.0 * 998.0);
}

// ln phi_i = d(n G_res/RT)/dn_i on both roots, also with k_ij: the family
// uses the composition derivative of its own a.
TEST(RedlichKwong, LnPhiIsTheDerivativeOfResidualGibbsEnergy) {
    RKCase c({kMethane, kPropane, kDecane, kCO2});
    c.Rk()->PutKij(3, 0, 0, 0.09, IPMethodUserSpecified);
    c.Rk()->PutKij(3, 2, 0, 0.11, IPMethodUserSpecified);
    c.Build({"RK_LnVapFugCoeff", "RK_LnLiqFugCoeff", "RK_LnStableFugCoeff", "RK_Zvfac", "RK_Zlfac"});
    ExpectLnPhiIsResidualGibbsDerivative(c, "RK", "RK_LnVapFugCoeff", "RK_Zvfac", 400.0, 3000.0,
                                         {0.7, 0.15, 0.05, 0.1}, kRKDeltas);
    ExpectLnPhiIsResidualGibbsDerivative(c, "RK", "RK_LnLiqFugCoeff", "RK_Zlfac", 330.0, 5000.0,
                                         {0.1, 0.3, 0.5, 0.1}, kRKDeltas);
    // The stable ln phi of a vapour equals the vapour one at the same state.
    c.State(400.0, 3000.0, {0.7, 0.15, 0.05, 0.1});
    const std::vector<double> vap = c.Vector("RK_LnVapFugCoeff");
    const std::vector<double> stable = c.Vector("RK_LnStableFugCoeff");
    for (size_t i = 0; i < vap.size(); ++i) EXPECT_DOUBLE_EQ(stable[i], vap[i]) << i;
}

// H = G + T S = U + P V, A = U - T S, Cp = dH/dT, S = -dG/dT; the entropy
// departure carries da/dT = -a/(2T) of the T^-0.5 form; dP/dT and dP/dV
// against the equation written out.
TEST(RedlichKwong, CaloricAndPressureDerivatives) {
    for (const char* phase : {"Vap", "Liq"}) {
        SCOPED_TRACE(phase);
        const std::vector<double> x = std::string(phase) == "Vap" ? std::vector<double>{0.8, 0.15, 0.05}
                                                                  : std::vector<double>{0.1, 0.3, 0.6};
        RKCase c({kMethane, kPropane, kDecane});
        const std::string p = phase;
        const double T = 320.0, P = 3000.0;
        ExpectCaloricIdentities(c, "RK", p, T, P, x, 1e-6, 3e-5, 1e-5);
        c.Build({"RK_dpdt", "RK_dpdv", "IdealGasEntropy"});
        const std::string S = "RK_" + p + "Entropy";
        c.State(T, P, x);
        const double v = c.Calc(("RK_" + p + "Vol").c_str());
        const double am = c.Calc("RK_amix"), bm = c.Calc("RK_bmix");
        const double Sres = R * std::log(v * P / (R * T) - bm * P / (R * T)) - am / (2 * bm * T) * std::log(1 + bm / v);
        EXPECT_NEAR(c.Calc(S.c_str()) - c.Calc("IdealGasEntropy"), Sres, 1e-5 * std::fabs(Sres));
        const int k = p == "Vap" ? 0 : 1;
        const double dpdt = R / (v - bm) + am / (2 * T * v * (v + bm));
        const double dpdv = -R * T / ((v - bm) * (v - bm)) + am * (2 * v + bm) / std::pow(v * (v + bm), 2);
        EXPECT_NEAR(c.Get("RK_dpdt")->VectorCalc(&c.Info())[k], dpdt, 1e-6 * std::fabs(dpdt));
        EXPECT_NEAR(c.Get("RK_dpdv")->VectorCalc(&c.Info())[k], dpdv, 1e-6 * std::fabs(dpdv));
    }
}
