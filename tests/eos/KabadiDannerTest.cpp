// The Kabadi-Danner family on cases built from the public component table:
// pair classes and default k_ij, the mixture parameters against their
// defining formulas, ln phi against the composition derivative of n G_res/RT,
// the caloric identities, the ideal-gas limit and the trace and pure
// component conventions.
#include <gtest/gtest.h>

#include <cmath>

#include "CubicCase.h"
#include "models/eos/KabadiDanner.h"
#include "models/eos/KijPairType.h"
#include "nexum/Messages.h"

using namespace cubictest;

namespace {

constexpr double kEmpty = -32767.0;
constexpr double kAc = 29.55011070666413;  // 0.42747 R^2
constexpr double kBc = 0.7203526848;       // 0.08664 R

CompData Hydrocarbon(long id, const CompData& base) {
    CompData d = base;
    d.id = id;
    d.family = 0;
    return d;
}

CompData NonHydrocarbon(long id, const CompData& base) {
    CompData d = base;
    d.id = id;
    d.family = 5;
    return d;
}

}  // namespace

TEST(KijPairType, ClassesInBothOrders) {
    CubicCase c({kMethane});  // installs nothing the pair classes need, keeps the log quiet
    struct Row {
        CompData first, second;
        int type;
    } rows[] = {
        {kMethane, kWater, 1},
        {kMethane, kDecane, 0},
        {kMethane, kMethane, 0},
        {kMethane, kH2S, 2},
        {kMethane, NonHydrocarbon(353, kH2S), 2},
        {kMethane, NonHydrocarbon(364, kH2S), 2},
        {kMethane, NonHydrocarbon(20, kH2S), 3},
        {kMethane, kNitrogen, 4},
        {kMethane, kCO2, 5},
        {kMethane, NonHydrocarbon(30, kH2S), 7},
        {kMethane, NonHydrocarbon(54, kH2S), 8},
        {kMethane, NonHydrocarbon(22, kH2S), 9},
        {kWater, kCO2, 9},
        {kNitrogen, kCO2, 9},
    };
    for (const Row& r : rows) {
        auto a = MakeComponent(r.first);
        auto b = MakeComponent(r.second);
        EXPECT_EQ(KijPairType(a.get(), b.get()), r.type) << r.first.name << " / " << r.second.id;
        EXPECT_EQ(KijPairType(b.get(), a.get()), r.type) << r.second.id << " / " << r.first.name;
    }
    // Through a list, by position; a position without a component is class 9.
    EXPECT_EQ(KijPairType(&c.List(), 0, 0), 0);
    EXPECT_EQ(KijPairType(&c.List(), 0, 3), 9);
}

// Defaults written into the "kd" set when the family is finalised.
TEST(KabadiDanner, DefaultKijAndTheirStatus) {
    CubicCase c({kMethane, kDecane, kNitrogen, kWater});
    IPInfo* kd = c.KdSet();
    c.Build({"KD_amix"});
    EXPECT_EQ(c.SetLookups(), 1);
    // Two hydrocarbons: the critical-volume estimate (exponents 0.16667, 0.333).
    EXPECT_NEAR(kd->GetKij(0, 1, 0), 0.04585307151051399, 1e-15);
    EXPECT_EQ(kd->GetKijStatus(1, 0, 0), IPMethodHydrocarbonKij);
    // Hydrocarbon with nitrogen, and water with anything: 0.0, method 7.
    EXPECT_EQ(kd->GetKij(0, 2, 0), 0.0);
    EXPECT_EQ(kd->GetKijStatus(2, 0, 0), IPMethodZeroKij);
    EXPECT_EQ(kd->GetKij(3, 1, 0), 0.0);
    EXPECT_EQ(kd->GetKijStatus(3, 1, 0), IPMethodZeroKij);
    EXPECT_EQ(kd->GetKijStatus(2, 2, 0), IPMethodZeroKij);
}

// With water present every Calc writes the water k_ij of its temperature,
// except over a value the user specified.
TEST(KabadiDanner, WaterKijFromWatsonFactorAndQuadratics) {
    CompData heavy = Hydrocarbon(100, kDecane);
    // A Watson factor of exactly 12: SG = (1.8 Tb)^0.3333333/12.
    heavy.liqden = std::pow(1.8 * heavy.Tb, 0.3333333) / 12.0 * 997.99;
    const CompData co = NonHydrocarbon(22, kNitrogen);
    CubicCase c({kWater, heavy, kNitrogen, kCO2, kH2S, co});
    IPInfo* kd = c.KdSet();
    kd->PutKij(5, 0, 0, 0.123, IPMethodUserSpecified);  // water with a non-hydrocarbon: kept
    kd->PutKij(4, 0, 0, 0.05, IPMethodUserSpecified);   // H2S, whose k would follow T: kept
    c.Build({"KD_amix"});
    const double T = 350.0;
    c.State(T, 1000.0, {0.2, 0.2, 0.2, 0.2, 0.1, 0.1});
    c.Calc("KD_amix");
    EXPECT_NEAR(kd->GetKij(0, 1, 0), 0.407499992, 1e-8);
    EXPECT_EQ(kd->GetKijStatus(0, 1, 0), IPMethodCorrelation);
    EXPECT_EQ(kd->GetKijStatus(1, 0, 0), IPMethodCorrelation);
    EXPECT_NEAR(kd->GetKij(0, 2, 0), -2.238 + 0.0067 * T - 4.686e-6 * T * T, 1e-14);
    EXPECT_NEAR(kd->GetKij(0, 3, 0), -0.5572 + 0.001879 * T - 1.274e-6 * T * T, 1e-14);
    EXPECT_EQ(kd->GetKij(0, 4, 0), 0.05);
    EXPECT_EQ(kd->GetKijStatus(0, 4, 0), IPMethodUserSpecified);
    EXPECT_EQ(kd->GetKij(0, 5, 0), 0.123);
    EXPECT_EQ(kd->GetKijStatus(0, 5, 0), IPMethodUserSpecified);
    // The hydrocarbon paired with nitrogen keeps the default 0.0 of method 7.
    EXPECT_EQ(kd->GetKij(1, 2, 0), 0.0);
    EXPECT_EQ(kd->GetKijStatus(2, 1, 0), IPMethodZeroKij);
}

TEST(KabadiDanner, WithoutWaterNoStoredKChanges) {
    CubicCase c({kMethane, kDecane});
    c.Build({"KD_amix"});
    IPInfo* kd = c.KdSet();
    kd->ClearModified();
    c.State(300.0, 1000.0, {0.5, 0.5});
    c.Calc("KD_amix");
    EXPECT_FALSE(kd->IsModified());
    EXPECT_EQ(kd->GetKijStatus(1, 0, 0), IPMethodHydrocarbonKij);
}

// The pure-component a and b against the Soave and Kabadi-Danner formulas.
TEST(KabadiDanner, PureComponentParameters) {
    struct Row {
        CompData d;
        double T;
        double alpha;  // expected alpha
    };
    auto soave = [](double w, double Tr) {
        const double m = w < 0.49 ? 0.48 + 1.57 * w - 0.176 * w * w
                                  : 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w;
        return 1.0 + m * (1.0 - std::sqrt(Tr));
    };
    CompData userHeavy = Hydrocarbon(1000, kDecane);  // a user component uses w, not wsrk
    userHeavy.w = 0.45;
    userHeavy.wsrk = 0.9;
    const Row rows[] = {
        {kWater, 373.15, 1.0 + 0.662 * (1.0 - std::pow(373.15 / 647.14, 0.8))},  // water alpha, whatever w
        {kWater, 700.0, 1.0},                                                    // above its Tc
        {kMethane, 150.0, soave(0.0074, 150.0 / 190.56)},                        // id below 16: wsrk
        {kDecane, 400.0, soave(0.4916, 400.0 / 617.7)},                          // w >= 0.49: cubic slope
        {userHeavy, 400.0, soave(0.45, 400.0 / 617.7)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.d.name);
        CubicCase c({r.d});
        c.Build({"KD_amix", "KD_bmix"});
        c.State(r.T, 1000.0, {1.0});
        EXPECT_NEAR(c.Calc("KD_amix"), kAc * r.d.Tc * r.d.Tc / r.d.Pc * r.alpha * r.alpha, 1e-9);
        EXPECT_NEAR(c.Calc("KD_bmix"), kBc * r.d.Tc / r.d.Pc, 1e-15);
    }
}

// Hydrogen takes the quantum-corrected critical constants of the temperature.
TEST(KabadiDanner, HydrogenEffectiveConstants) {
    const CompData h2{20,
                      "Hydrogen",
                      5,
                      2.016,
                      20.39,
                      33.19,
                      1313,
                      0.064147,
                      -0.216,
                      -0.216,
                      70.973,
                      130.68,
                      {27617, 9.56, -0.0, 0.0, 0.0}};
    CubicCase c({h2});
    c.Build({"KD_amix", "KD_bmix"});
    const double T = 300.0;
    c.State(T, 1000.0, {1.0});
    const double tc = 43.6 / (1.0 + 21.8 / (2.016 * T));
    const double pc = 2046.765 / (1.0 + 44.2 / (2.016 * T));
    const double alpha = 1.0 + 0.48 * (1.0 - std::sqrt(T / 33.19));
    EXPECT_NEAR(c.Calc("KD_amix"), 0.42747 * R * R * tc * tc / pc * alpha * alpha, 1e-9);
    EXPECT_NEAR(c.Calc("KD_bmix"), kBc * static_cast<float>(tc) / static_cast<float>(pc), 1e-15);
}

// Every ln phi is the composition derivative of n G_res/RT, with and
// without the water term, on a vapour and a liquid root.
TEST(KabadiDanner, LnPhiIsTheDerivativeOfResidualGibbsEnergy) {
    struct Row {
        const char* what;
        std::vector<CompData> comps;
        std::vector<double> n;
        double T, P;
        const char* z;
        const char* lnPhi;
    } rows[] = {
        {"vapour with water",
         {kWater, kMethane, kDecane, kCO2},
         {0.05, 0.8, 0.05, 0.1},
         320,
         3000,
         "KD_Zvfac",
         "KD_LnVapFugCoeff"},
        {"liquid with water",
         {kWater, kMethane, kDecane, kCO2},
         {0.1, 0.05, 0.8, 0.05},
         320,
         3000,
         "KD_Zlfac",
         "KD_LnLiqFugCoeff"},
        {"liquid, water rich",
         {kWater, kPropane, kHexane},
         {0.7, 0.1, 0.2},
         350,
         2000,
         "KD_Zlfac",
         "KD_LnLiqFugCoeff"},
        {"vapour without water",
         {kMethane, kEthane, kNitrogen},
         {0.7, 0.2, 0.1},
         250,
         5000,
         "KD_Zvfac",
         "KD_LnVapFugCoeff"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CubicCase c(r.comps);
        c.Build({r.lnPhi});
        ExpectLnPhiIsResidualGibbsDerivative(c, "KD", r.lnPhi, r.z, r.T, r.P, r.n, kRKDeltas, 1e-5);
    }
}

// The caloric quantities obey their thermodynamic identities.
TEST(KabadiDanner, CaloricIdentities) {
    struct Row {
        const char* what;
        std::vector<double> x;
        double T, P;
        const char* phase;
    } rows[] = {
        {"vapour", {0.05, 0.8, 0.05, 0.1}, 320, 3000, "Vap"},
        {"liquid", {0.1, 0.05, 0.8, 0.05}, 320, 3000, "Liq"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        CubicCase c({kWater, kMethane, kDecane, kCO2});
        ExpectCaloricIdentities(c, "KD", r.phase, r.T, r.P, r.x, 1e-5, 1e-5, 1e-5);
        const std::string p = r.phase;
        c.Build({("KD_" + p + "Cv").c_str()});
        c.State(r.T, r.P, r.x);
        EXPECT_GT(c.Calc(("KD_" + p + "Cp").c_str()) - c.Calc(("KD_" + p + "Cv").c_str()), 0.0);
    }
}

// Towards zero pressure every departure vanishes.
TEST(KabadiDanner, IdealGasLimit) {
    CubicCase c({kWater, kMethane, kDecane, kCO2});
    const char* pairs[][2] = {
        {"KD_VapEnthalpy", "IdealGasH"},           {"KD_VapEntropy", "IdealGasEntropy"},
        {"KD_VapGibbs", "IdealGasGibbs"},          {"KD_VapInternal", "IdealGasInternal"},
        {"KD_StableEnthalpy", "IdealGasH"},        {"KD_StableGibbs", "IdealGasGibbs"},
        {"KD_StableInternal", "IdealGasInternal"}, {"KD_StableEntropy", "IdealGasEntropy"}};
    for (auto& p : pairs) c.Build({p[0], p[1]});
    c.Build({"KD_VapCp", "KD_VapCv", "KD_StableCp", "KD_StableCv"});
    c.State(320.0, 1e-3, {0.05, 0.8, 0.05, 0.1});
    for (auto& p : pairs) {
        const double cubic = c.Calc(p[0]), ideal = c.Calc(p[1]);
        EXPECT_LT(std::fabs(cubic - ideal) / std::fabs(ideal), 1e-4) << p[0];
    }
    EXPECT_NEAR(c.Calc("KD_VapCp") - c.Calc("KD_VapCv"), R, 1e-4 * R);
    EXPECT_NEAR(c.Calc("KD_StableCp") - c.Calc("KD_StableCv"), R, 1e-4 * R);
    EXPECT_NEAR(c.Calc("KD_StableEnthalpy"), c.Calc("KD_VapEnthalpy"),
                1e-12 * std::fabs(c.Calc("KD_VapEnthalpy")));
}

// Trace and pure components; Ge is R T sum x ln gamma.
TEST(KabadiDanner, TraceAndPureComponentConventions) {
    CubicCase c({kPropane, kDecane, kMethane});
    c.Build({"KD_LnLiqFugCoeff", "KD_LiqFugacity", "KD_LiqGamma", "KD_VapGamma", "KD_LiqGe", "KD_LiqHe",
             "KD_VapGe", "KD_VapHe"});
    const double T = 330.0, P = 1500.0;

    c.State(T, P, {0.3, 0.7, 0.0});
    const std::vector<double> lnPhi = c.Vector("KD_LnLiqFugCoeff");
    const std::vector<double> lnF = c.Vector("KD_LiqFugacity");
    const std::vector<double> lnGamma = c.Vector("KD_LiqGamma");
    // Absent methane: ln phi at infinite dilution, the limit of a trace.
    EXPECT_LT(lnF[2], -700.0);
    c.State(T, P, {0.3, 0.7 - 1e-12, 1e-12});
    EXPECT_NEAR(c.Vector("KD_LnLiqFugCoeff")[2], lnPhi[2], 1e-9);
    c.State(T, P, {0.3, 0.7, 0.0});
    EXPECT_NEAR(lnF[0], std::log(0.3) + lnPhi[0] + std::log(P), 1e-12);
    c.State(T, P, {0.0, 0.0, 1.0});
    const double pureMethane = c.Vector("KD_LnLiqFugCoeff")[2];
    c.State(T, P, {0.3, 0.7, 0.0});
    EXPECT_NEAR(lnGamma[2], lnPhi[2] - pureMethane, 1e-12);
    EXPECT_EQ(c.Info().GetComposition()[1], 0.7) << "composition restored";

    // Ge = R T sum x ln gamma once the ideal mixing term is removed.
    c.State(T, P, {0.3, 0.5, 0.2});
    for (const char* root : {"Liq", "Vap"}) {
        const std::vector<double> g = c.Vector((std::string("KD_") + root + "Gamma").c_str());
        const double* x = c.Info().GetComposition();
        double sum = 0.0;
        for (int i = 0; i < 3; ++i) sum += x[i] * g[static_cast<size_t>(i)];
        EXPECT_NEAR(c.Calc((std::string("KD_") + root + "Ge").c_str()), R * T * sum,
                    1e-6 * std::fabs(R * T * sum))
            << root;
    }

    c.State(T, P, {0.0, 1.0, 0.0});
    const std::vector<double> pureGamma = c.Vector("KD_LiqGamma");
    EXPECT_EQ(pureGamma[1], 0.0);
    EXPECT_NEAR(c.Calc("KD_LiqGe"), 0.0, 1e-9);
    EXPECT_NEAR(c.Calc("KD_LiqHe"), 0.0, 1e-9);
    EXPECT_NEAR(c.Calc("KD_VapGe"), 0.0, 1e-9);
    EXPECT_NEAR(c.Calc("KD_VapHe"), 0.0, 1e-9);
}

// Stable-root choice by the Gibbs energy of the two roots.
TEST(KabadiDanner, StableRootFollowsTheLowerGibbsEnergy) {
    CubicCase c({kButane});
    c.Build({"KD_StableZfac", "KD_Zvfac", "KD_Zlfac", "KD_StableCp", "KD_LiqCp", "KD_VapCp", "KD_StableDen"});
    // n-Butane boils at about 258 kPa at 300 K.
    c.State(300.0, 500.0, {1.0});
    ASSERT_LT(c.Calc("KD_Zlfac"), c.Calc("KD_Zvfac"));
    EXPECT_EQ(c.Calc("KD_StableZfac"), c.Calc("KD_Zlfac"));
    EXPECT_EQ(c.Calc("KD_StableCp"), c.Calc("KD_LiqCp"));
    c.Calc("KD_StableDen");
    EXPECT_EQ(c.Get("KD_StableDen")->IThinkIamOfPhaseType(), FenwixEnums::Liquid1);
    c.State(300.0, 150.0, {1.0});
    ASSERT_LT(c.Calc("KD_Zlfac"), c.Calc("KD_Zvfac"));
    EXPECT_EQ(c.Calc("KD_StableZfac"), c.Calc("KD_Zvfac"));
    EXPECT_EQ(c.Calc("KD_StableCp"), c.Calc("KD_VapCp"));
    // A supercritical state has one root: stable, vapour and liquid agree.
    c.State(500.0, 1000.0, {1.0});
    EXPECT_EQ(c.Calc("KD_StableZfac"), c.Calc("KD_Zvfac"));
    EXPECT_EQ(c.Calc("KD_Zlfac"), c.Calc("KD_Zvfac"));
}

// Volumes and densities against Z; the pressure derivatives against finite differences of P(T, V).
TEST(KabadiDanner, VolumetricQuantities) {
    CubicCase c({kMethane, kPropane});
    c.Build({"KD_LiqVol", "KD_LiqDen", "KD_Zlfac", "KD_dpdt", "KD_dpdv", "KD_d2pdt2", "KD_amix", "KD_bmix",
             "KD_Zfac"});
    const double T = 250.0, P = 2000.0;
    c.State(T, P, {0.3, 0.7});
    const double Zl = c.Calc("KD_Zlfac");
    EXPECT_DOUBLE_EQ(c.Calc("KD_LiqVol"), Zl * R * T / P);
    EXPECT_DOUBLE_EQ(c.Calc("KD_LiqDen"), 1.0 / c.Calc("KD_LiqVol"));
    const std::vector<double> Z = c.Vector("KD_Zfac");
    const std::vector<double> dpdt = c.Vector("KD_dpdt");
    const std::vector<double> dpdv = c.Vector("KD_dpdv");
    auto pressure = [&](double t, double V) {
        c.State(t, P, {0.3, 0.7});
        const double a = c.Calc("KD_amix"), b = c.Calc("KD_bmix");
        return R * t / (V - b) - a / (V * (V + b));
    };
    for (int k = 0; k < 2; ++k) {
        const double V = Z[static_cast<size_t>(k)] * R * T / P;
        // The liquid view is a root; the vapour view may be the real part of a complex pair.
        if (k == 1) {
            EXPECT_NEAR(pressure(T, V), P, 1e-6 * P) << "the root solves the cubic";
        }
        const double hT = 1e-3, hV = 1e-7 * V;
        EXPECT_NEAR(dpdt[static_cast<size_t>(k)], (pressure(T + hT, V) - pressure(T - hT, V)) / (2 * hT),
                    1e-4 * std::fabs(dpdt[static_cast<size_t>(k)]));
        EXPECT_NEAR(dpdv[static_cast<size_t>(k)], (pressure(T, V + hV) - pressure(T, V - hV)) / (2 * hV),
                    1e-5 * std::fabs(dpdv[static_cast<size_t>(k)]));
    }
    EXPECT_LT(dpdv[1], 0.0);
}

// A case without a "kd" set still calculates, with the default k_ij kept by
// the mixture parameter itself.
TEST(KabadiDanner, MissingParameterSetIsNotDereferenced) {
    CubicCase withSet({kMethane, kDecane});
    withSet.Build({"KD_LnVapFugCoeff"});
    withSet.State(400.0, 1000.0, {0.9, 0.1});
    const std::vector<double> expected = withSet.Vector("KD_LnVapFugCoeff");

    CubicCase c({kMethane, kDecane}, false);
    c.Build({"KD_LnVapFugCoeff"});
    EXPECT_EQ(c.Get("KD_amix")->GetIPInfo(), nullptr);
    c.State(400.0, 1000.0, {0.9, 0.1});
    const std::vector<double> lnPhi = c.Vector("KD_LnVapFugCoeff");
    ASSERT_EQ(lnPhi.size(), 2u);
    EXPECT_EQ(lnPhi, expected);
    double** k = c.Get("KD_amix")->GetBinaryAijArray(1, 0);
    ASSERT_NE(k, nullptr);
    EXPECT_NEAR(*k[0], 0.04585307151051399, 1e-15);
}

// The regression hooks reach the stored k through ln phi and gamma.
TEST(KabadiDanner, RegressionHooksWriteTheStoredK) {
    CubicCase c({kMethane, kDecane});
    c.Build({"KD_VapGamma"});
    Property* gamma = c.Get("KD_VapGamma");
    EXPECT_EQ(gamma->NumberOfAijforEstimator(), 1);
    EXPECT_EQ(gamma->GetAijEstimate(0), 0.0);
    EXPECT_EQ(gamma->GetOptimizerStep(), 0.001);
    double** k = gamma->GetBinaryAijArray(0, 1);
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k[0], c.KdSet()->GetKijAddr(1, 0, 0));
    c.State(400.0, 1000.0, {0.9, 0.1});
    const double before = c.Calc("KD_amix");
    *k[0] = 0.2;
    EXPECT_LT(c.Calc("KD_amix"), before) << "a larger k weakens the cross attraction";
}

// Speed of sound: the ideal-gas value at low pressure; -32767.0 where the
// root is mechanically unstable.
TEST(KabadiDanner, SpeedOfSound) {
    CubicCase c({kMethane});
    c.Build({"KD_VapSpeedOfSound", "IdealGasSpeedOfSound"});
    c.State(300.0, 1e-3, {1.0});
    EXPECT_NEAR(c.Calc("KD_VapSpeedOfSound"), c.Calc("IdealGasSpeedOfSound"),
                1e-4 * c.Calc("IdealGasSpeedOfSound"));
    EXPECT_NEAR(c.Calc("IdealGasSpeedOfSound"), 450.0, 5.0);  // methane at 300 K, about 450 m/s

    // A root between the spinodals has (dP/dV)_T > 0 and no real speed of sound.
    struct Fixed : Property {
        Fixed(double v, std::vector<double> vec) : Property(nullptr), value(v), vector(std::move(vec)) {}
        double Calc(PropertyInfo*) override { return value; }
        double* VectorCalc(PropertyInfo*) override { return vector.data(); }
        double value;
        std::vector<double> vector;
    };
    Fixed vol(0.1, {}), dpdv(0.0, {-1e5, 1e6}), dpdt(0.0, {40.0, 60.0}), mw(58.0, {}), cv(120.0, {});
    RegProp* reg = FindRegProp("KD_LiqSpeedOfSound");
    ASSERT_NE(reg, nullptr);
    std::unique_ptr<Property> sound(reg->Create());
    sound->RegisterReferences({&vol, &dpdv, &dpdt, &mw, &cv, nullptr});
    EXPECT_EQ(sound->Calc(&c.State(300.0, 1000.0, {1.0})), kEmpty);
    dpdv.vector[1] = -2.0e4;
    EXPECT_GT(sound->Calc(&c.Info()), 0.0);
}

// Joule-Thomson coefficient from the enthalpy's derivatives.
TEST(KabadiDanner, JouleThomson) {
    CubicCase c({kMethane});
    c.Build({"KD_VapJouleThomson", "KD_VapEnthalpy"});
    const double T = 300.0, P = 5000.0;
    c.State(T, P, {1.0});
    const double mu = c.Calc("KD_VapJouleThomson");
    auto H = [&](double t, double p) {
        c.State(t, p, {1.0});
        return c.Calc("KD_VapEnthalpy");
    };
    const double expected =
        -((H(T, P + 1.0) - H(T, P - 1.0)) / 2.0) / ((H(T + 0.01, P) - H(T - 0.01, P)) / 0.02);
    EXPECT_NEAR(mu, expected, 1e-3 * std::fabs(expected));
    EXPECT_GT(mu, 0.0);  // methane cools on expansion at room temperature
}
