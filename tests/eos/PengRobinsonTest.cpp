// The Peng-Robinson family on cases built from the public component table:
// its registrations, the propane saturation pressure against the published
// value, the pure and mixture parameters against their defining formulas,
// default and temperature-dependent k_ij, the refresh of the temperature
// terms, ln phi against the composition derivative of n G_res/RT, the stable
// root and the trace conventions.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "CubicCase.h"
#include "components/IndexedComponentInfo.h"
#include "models/eos/PengRobinson.h"
#include "nexum/Text.h"

using namespace cubictest;

namespace {

constexpr double kAc = 0.457235 * R * R;  // Omega_a R^2
constexpr double kBc = 0.077796 * R;      // Omega_b R

CompData Like(const CompData& base, long id, int family) {
    CompData d = base;
    d.id = id;
    d.family = family;
    return d;
}

// components.csv (ChemSep 8.32) rows of the quantum gases and of the glycol
// and aromatic the temperature-dependent k_ij single out.
const CompData kHydrogen{20,
                         "Hydrogen",
                         5,
                         2.01588,
                         20.39,
                         33.19,
                         1313,
                         0.064147,
                         -0.215993,
                         -0.215993,
                         69.79,
                         130.68,
                         {27617, 9.56, 0, 0, 0}};
const CompData kTEG{
    54,  "Triethylene glycol", 3, 150.173, 561.5, 769.5, 3320, 0.443, 0.755952, 0.755952, 1127.34,
    0.0, {0, 0, 0, 0, 0}};
const CompData kBenzene{17,    "Benzene", 2,     78.11184, 353.24, 562.05,         4895,
                        0.256, 0.209,     0.209, 881.751,  0.0,    {0, 0, 0, 0, 0}};
const CompData kToluene{16,    "Toluene", 2,     92.13842, 383.78, 591.75,         4108,
                        0.316, 0.264,     0.264, 870.2,    0.0,    {0, 0, 0, 0, 0}};

// The slope of sqrt(alpha) as Peng and Robinson published it: 1976 below
// omega = 0.49, 1978 from there on.
double Slope(double w) {
    return w < 0.49 ? 0.37464 + 1.54226 * w - 0.26992 * w * w
                    : 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w;
}

// a_ii(T) of an ordinary component.
double PureA(const CompData& d, double T) {
    const double s = 1.0 + Slope(d.w) * (1.0 - std::sqrt(T / d.Tc));
    return kAc * d.Tc * d.Tc / d.Pc * s * s;
}

// A case with a "pr" set (built before the models, like the case's own set).
class PRCase : public CubicCase {
public:
    explicit PRCase(const std::vector<CompData>& components, bool withSet = true) : CubicCase(components) {
        if (withSet) AddSet("pr");
    }
    IPInfo* Pr() { return FindSet("pr"); }
    int PrLookups() const { return Lookups("pr"); }
};

// A request over some positions of the case's list, each keeping its case index.
struct SubRequest {
    SubRequest(ComponentList& parent, std::initializer_list<int> positions) : list(&parent) {
        for (int p : positions) list.AddComponent(parent[p]->GetComponent());
        info = std::make_unique<PropertyInfo>(&list);
    }
    PropertyInfo& At(double T, double P, std::initializer_list<double> x) {
        info->SetTemperature(T);
        info->SetPressure(P);
        int i = 0;
        for (double v : x) info->GetComposition()[i++] = v;
        return *info;
    }
    ComponentList list;
    std::unique_ptr<PropertyInfo> info;
};

}  // namespace

TEST(PengRobinson, RegistrationsAndTheirLists) {
    static_assert(sizeof(kSuffixes) / sizeof(kSuffixes[0]) == kCubicClassCount);
    for (const char* s : kSuffixes) {
        const std::string cls = std::string("PR_") + s;
        RegProp* r = FindRegProp(cls.c_str());
        ASSERT_NE(r, nullptr) << cls;
        EXPECT_EQ(r->UsesIP(), std::string(s) == "amix") << cls;
        for (const std::string& ref : References(cls.c_str()))
            EXPECT_NE(FindRegProp(ref.c_str()), nullptr) << cls << " -> " << ref;
    }
    EXPECT_STREQ(FindRegProp("PR_amix")->GetIPSetName(nullptr), "pr");
    struct Row {
        const char* cls;
        std::vector<std::string> refs;
    } rows[] = {
        {"PR_Zfac", {"PR_amix", "PR_bmix"}},
        {"PR_LnLiqFugCoeff", {"PR_Zlfac", "PR_amix", "PR_bmix"}},
        {"PR_VapEntropy", {"PR_Zvfac", "PR_amix", "PR_bmix", "IdealGasEntropy"}},
        {"PR_LiqEntropy", {"PR_Zlfac", "PR_amix", "PR_bmix", "IdealGasEntropy"}},
        {"PR_VapGe", {"PR_VapGibbs"}},
        {"PR_LiqGe", {"PR_LiqGibbs"}},
        {"PR_VapHe", {"PR_VapEnthalpy"}},
        {"PR_LiqHe", {"PR_LiqEnthalpy"}},
        {"PR_StableCp", {"PR_d2pdt2", "PR_dpdt", "PR_dpdv", "IdealGasCp", "PR_amix", "PR_bmix"}},
        {"PR_LiqSpeedOfSound", {"PR_LiqVol", "PR_dpdv", "PR_dpdt", "MolWeight", "PR_LiqCv"}},
        {"PR_StableFugacity", {"PR_LnStableFugCoeff"}},
    };
    for (const Row& r : rows) EXPECT_EQ(References(r.cls), r.refs) << r.cls;

    // The set is asked for once, by PR_amix, under the registration's key.
    PRCase c({kMethane, kPropane});
    c.Build({"PR_LiqGe", "PR_VapCp"});
    EXPECT_EQ(c.PrLookups(), 1);
    EXPECT_EQ(c.SetLookups(), 0) << "the family does not touch the \"kd\" set";
    EXPECT_STREQ(c.Get("PR_amix")->GetIPName(), "pr");
}

// Propane (Tc 369.83 K, Pc 4248 kPa, omega 0.1523) at 300 K: the published
// Peng-Robinson saturation pressure is 997.7 kPa.
TEST(PengRobinson, PropaneSaturationPressure) {
    CompData propane = kPropane;
    propane.w = 0.1523;
    PRCase c({propane});
    c.Build({"PR_LnVapFugCoeff", "PR_LnLiqFugCoeff", "PR_StableZfac", "PR_StableEnthalpy", "PR_VapEnthalpy",
             "PR_LiqEnthalpy", "PR_StableFugacity"});
    const double Psat = EqualFugacityPressure(c, "PR", 300.0, 900.0, 200, 1e-13);
    EXPECT_NEAR(Psat / 997.7, 1.0, 5e-4) << Psat;

    // The stable root is the vapour below the saturation pressure and the
    // liquid above it; the stable quantities say which.
    struct Side {
        double P;
        FenwixEnums::Phases phase;
        const char* enthalpy;
    } sides[] = {{0.99 * Psat, FenwixEnums::Vapour, "PR_VapEnthalpy"},
                 {1.01 * Psat, FenwixEnums::Liquid1, "PR_LiqEnthalpy"}};
    for (const Side& s : sides) {
        c.State(300.0, s.P, {1.0});
        const double H = c.Calc(s.enthalpy);
        EXPECT_NEAR(c.Calc("PR_StableEnthalpy"), H, 1e-9 * std::fabs(H)) << s.P;
        EXPECT_EQ(c.Get("PR_StableZfac")->IThinkIamOfPhaseType(), s.phase);
        EXPECT_EQ(c.Get("PR_StableEnthalpy")->IThinkIamOfPhaseType(), s.phase);
        c.Vector("PR_StableFugacity");
        EXPECT_EQ(c.Get("PR_LnStableFugCoeff")->IThinkIamOfPhaseType(), s.phase);
        EXPECT_EQ(c.Get("PR_StableFugacity")->IThinkIamOfPhaseType(), s.phase);
    }
}

// a_ii(T) and b_i against the published definitions, with the branches of
// the slope, the water alpha and the quantum gases.
TEST(PengRobinson, PureComponentParameters) {
    const CompData omega049 = [] {
        CompData d = Like(kDecane, 200, 0);
        d.w = 0.49;
        return d;
    }();
    const double switchT = 0.922 * 0.922 * kWater.Tc;  // sqrt(Tr) = 0.922
    struct Row {
        CompData d;
        double T;
        double slope;  // the slope in use
        double a;
    } rows[] = {
        {kPropane, 300.0, Slope(kPropane.w), PureA(kPropane, 300.0)},
        {kDecane, 450.0, Slope(kDecane.w), PureA(kDecane, 450.0)},
        // omega = 0.49 takes the 1978 cubic, not the 1976 quadratic.
        {omega049, 450.0, 0.379642 + 1.48503 * 0.49 - 0.164423 * 0.49 * 0.49 + 0.016666 * 0.49 * 0.49 * 0.49,
         PureA(omega049, 450.0)},
        // Water: 1.0085677 + 0.82154 (1 - sqrt Tr) below sqrt(Tr) = 0.922, 1 + 0.878658 (1 - sqrt Tr) from
        // there, both as written outside the join over sqrt(Tr) = 0.922-1.
        {kWater, 0.99 * switchT, 0.82154,
         kAc * kWater.Tc * kWater.Tc / kWater.Pc *
             std::pow(1.0085677 + 0.82154 * (1.0 - std::sqrt(0.99 * switchT / kWater.Tc)), 2)},
        {kWater, 1.3 * switchT, 0.878658,
         kAc * kWater.Tc * kWater.Tc / kWater.Pc *
             std::pow(1.0 + 0.878658 * (1.0 - std::sqrt(1.3 * switchT / kWater.Tc)), 2)},
        {kWater, 0.9219 * 0.9219 * kWater.Tc, 0.82154,
         kAc * kWater.Tc * kWater.Tc / kWater.Pc * std::pow(1.0085677 + 0.82154 * (1.0 - 0.9219), 2)},
        {kWater, 1.0001 * 1.0001 * kWater.Tc, 0.878658,
         kAc * kWater.Tc * kWater.Tc / kWater.Pc * std::pow(1.0 + 0.878658 * (1.0 - 1.0001), 2)},
        {kWater, 300.0, 0.82154,
         kAc * kWater.Tc * kWater.Tc / kWater.Pc *
             std::pow(1.0085677 + 0.82154 * (1.0 - std::sqrt(300.0 / kWater.Tc)), 2)},
    };
    EXPECT_NE(rows[2].slope, 0.37464 + 1.54226 * 0.49 - 0.26992 * 0.49 * 0.49);
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.d.name) + " at " + std::to_string(r.T));
        PRCase c({r.d});
        c.Build({"PR_amix", "PR_bmix"});
        c.State(r.T, 1000.0, {1.0});
        EXPECT_NEAR(c.Calc("PR_amix"), r.a, 1e-11 * r.a);
        EXPECT_NEAR(c.Calc("PR_bmix"), kBc * r.d.Tc / r.d.Pc, 1e-15);
        EXPECT_NEAR(static_cast<PR_amix*>(c.Get("PR_amix"))->Slope(0), r.slope, 1e-15);
    }
}

// Hydrogen takes Tc = 43.6/(1 + 21.8/(M T)) and Pc = 2046.765/(1 + 44.2/(M T))
// in a, alpha and b, and the cross terms follow the same constants.
TEST(PengRobinson, HydrogenEffectiveConstants) {
    PRCase c({kHydrogen, kMethane});
    c.Build({"PR_amix", "PR_bmix"});
    for (double T : {100.0, 300.0}) {
        const double M = kHydrogen.MW;
        const double tc = 43.6 / (1.0 + 21.8 / (M * T));
        const double pc = 2046.765 / (1.0 + 44.2 / (M * T));
        CompData eff = kHydrogen;
        eff.Tc = tc;
        eff.Pc = pc;
        const double aH = PureA(eff, T), aM = PureA(kMethane, T);
        const double k = c.Pr()->GetKij(1, 0, 0);
        EXPECT_DOUBLE_EQ(k, 0.2921);  // pair class 3
        c.State(T, 1000.0, {0.4, 0.6});
        const double expected = 0.16 * aH + 0.36 * aM + 2 * 0.4 * 0.6 * (1 - k) * std::sqrt(aH * aM);
        EXPECT_NEAR(c.Calc("PR_amix"), expected, 1e-12 * expected) << T;
        EXPECT_NEAR(c.Calc("PR_bmix"), 0.4 * kBc * tc / pc + 0.6 * kBc * kMethane.Tc / kMethane.Pc, 1e-15)
            << T;
    }
}

// Defaults by pair class, written into the "pr" set with their status when
// the family is finalised; a stored k is left as it is.
TEST(PengRobinson, DefaultKijByPairClass) {
    const CompData h2s = kH2S;
    const CompData cos = Like(kH2S, 364, 5);
    const CompData glycol = Like(kH2S, 30, 5);
    const CompData co = Like(kNitrogen, 22, 5);
    PRCase c({kMethane, kPropane, kWater, kHydrogen, kNitrogen, kCO2, h2s, cos, glycol, kTEG, co});
    c.Pr()->PutKij(4, 1, 0, 0.0878, IPMethodDatabase);  // a database value stays
    c.Build({"PR_amix"});
    IPInfo* pr = c.Pr();

    // Class 2: the correlation in the boiling point (R) and API gravity of the
    // component of the higher index.
    auto class2 = [](const CompData& j) {
        const double TbR = 1.8 * j.Tb, API = 141500.0 / j.liqden - 131.5, X = TbR * TbR * j.liqden / 1000.0;
        if (j.id == 364) return std::max(-0.01, 0.021 + 1.06e-7 * X - 1.05e-13 * X * X);
        if (j.id == 15) return std::max(0.01, 0.0883 - 2.06e-8 * X - 4e-14 * X * X + 2.25 / (API * API + 1));
        return std::max(0.01, 0.059 + 4.5e-8 * X - 9.27e-14 * X * X - 43.18 / (API * API + 1));
    };
    const double vc = 1.0 - 2.0 * std::pow(kMethane.Vc * kPropane.Vc, 0.16667) /
                                (std::pow(kMethane.Vc, 0.333) + std::pow(kPropane.Vc, 0.333));
    struct Row {
        int i, j;
        double k;
        IPEstimationMethods method;
    } rows[] = {
        {0, 1, vc, IPMethodHydrocarbonKij},   // two hydrocarbons
        {0, 2, 0.5, IPMethodWaterKij},        // methane and water
        {1, 2, 0.48, IPMethodWaterKij},       // propane and water
        {0, 3, 0.2921, IPMethodCorrelation},  // hydrogen
        {0, 4, 0.1, IPMethodCorrelation},     // nitrogen
        {1, 4, 0.0878, IPMethodDatabase},     // stored before: kept
        {0, 5, 0.101, IPMethodCorrelation},   // carbon dioxide
        {0, 6, class2(h2s), IPMethodCorrelation},
        {1, 7, class2(cos), IPMethodCorrelation},
        {0, 8, 0.48, IPMethodCorrelation},  // id 30
        {1, 9, 0.5, IPMethodCorrelation},   // id 54
        {4, 5, 0.0, IPMethodZeroKij},       // no hydrocarbon in the pair
        {2, 10, 0.0, IPMethodZeroKij},
        {3, 3, 0.0, IPMethodZeroKij},  // the diagonal
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(pr->GetKij(r.i, r.j, 0), r.k, 1e-15) << r.i << ", " << r.j;
        EXPECT_NEAR(pr->GetKij(r.j, r.i, 0), r.k, 1e-15) << r.j << ", " << r.i;
        EXPECT_EQ(pr->GetKijStatus(r.i, r.j, 0), r.method) << r.i << ", " << r.j;
    }
    EXPECT_GT(class2(h2s), 0.01);
    // With the hydrocarbon at the higher index the third form applies.
    PRCase swapped({h2s, kPropane});
    swapped.Build({"PR_amix"});
    EXPECT_NEAR(swapped.Pr()->GetKij(0, 1, 0), class2(kPropane), 1e-15);
}

// Every temperature change writes the k_ij of water (and of component 54
// with aromatics) into the set with status 15, except over a value the user
// specified; a pure request writes none.
TEST(PengRobinson, TemperatureDependentKij) {
    const CompData heavy = Like(kDecane, 100, 0);
    PRCase c({kWater, kTEG, kNitrogen, kCO2, kH2S, kMethane, kPropane, heavy, Like(kNitrogen, 22, 5)});
    IPInfo* pr = c.Pr();
    pr->PutKij(7, 0, 0, 0.3, IPMethodUserSpecified);    // a hydrocarbon with a value of its own
    pr->PutKij(8, 0, 0, 0.123, IPMethodUserSpecified);  // a non-hydrocarbon
    pr->PutKij(3, 0, 0, 0.2, IPMethodUserSpecified);    // CO2, whose k would follow T
    c.Build({"PR_amix"});
    for (double T : {320.0, 400.0}) {
        c.State(T, 1000.0, {0.2, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
        c.Calc("PR_amix");
        constexpr IPEstimationMethods kCorr = IPMethodCorrelation;
        constexpr IPEstimationMethods kUser = IPMethodUserSpecified;
        struct Row {
            int j;
            double k;
            IPEstimationMethods method;
        } rows[] = {
            {1, 0.00135 * T - 1.0447, kCorr},
            {2, 0.0067 * T - 2.238 - 4.686e-6 * T * T, kCorr},
            {3, 0.2, kUser},
            {4, 0.001565 * T - 0.3896 - 1.142e-6 * T * T, kCorr},
            {5, 0.5, kCorr},
            {6, 0.48, kCorr},
            {7, 0.3, kUser},    // the user's values stand
            {8, 0.123, kUser},
            {0, 0.0, kCorr},
        };
        for (const Row& r : rows) {
            EXPECT_NEAR(pr->GetKij(r.j, 0, 0), r.k, 1e-14) << r.j << " at " << T;
            EXPECT_EQ(pr->GetKijStatus(0, r.j, 0), r.method) << r.j;
        }
    }

    // Without water: component 54 with the aromatics.
    PRCase dry({kTEG, kBenzene, kToluene, kMethane});
    dry.Build({"PR_amix"});
    const double T = 350.0;
    dry.State(T, 1000.0, {0.4, 0.2, 0.2, 0.2});
    dry.Calc("PR_amix");
    EXPECT_NEAR(dry.Pr()->GetKij(1, 0, 0), std::exp(0.46717 - 1012.7 / T), 1e-15);
    EXPECT_NEAR(dry.Pr()->GetKij(2, 0, 0), std::exp(-0.19285 - 691.44 / T), 1e-15);
    EXPECT_EQ(dry.Pr()->GetKijStatus(0, 2, 0), IPMethodCorrelation);
    EXPECT_EQ(dry.Pr()->GetKij(3, 0, 0), 0.5);  // the default of class 8 stays
    EXPECT_EQ(dry.Pr()->GetKijStatus(3, 0, 0), IPMethodCorrelation);
    // A value the user gives a pair of component 54 stands at the next temperature.
    dry.Pr()->PutKij(1, 0, 0, 0.07, IPMethodUserSpecified);
    dry.State(360.0, 1000.0, {0.4, 0.2, 0.2, 0.2});
    dry.Calc("PR_amix");
    EXPECT_EQ(dry.Pr()->GetKij(1, 0, 0), 0.07);
    EXPECT_EQ(dry.Pr()->GetKijStatus(1, 0, 0), IPMethodUserSpecified);
    EXPECT_NEAR(dry.Pr()->GetKij(2, 0, 0), std::exp(-0.19285 - 691.44 / 360.0), 1e-15);

    // A pure-component request of water: no pair is touched.
    PRCase wet({kWater, kMethane});
    wet.Build({"PR_amix"});
    wet.Pr()->ClearModified();
    SubRequest water(wet.List(), {0});
    const double a = wet.Get("PR_amix")->Calc(&water.At(350.0, 1000.0, {1.0}));
    EXPECT_FALSE(wet.Pr()->IsModified());
    EXPECT_EQ(wet.Pr()->GetKijStatus(0, 1, 0), IPMethodWaterKij);
    EXPECT_NEAR(a,
                kAc * kWater.Tc * kWater.Tc / kWater.Pc *
                    std::pow(1.0085677 + 0.82154 * (1.0 - std::sqrt(350.0 / kWater.Tc)), 2),
                1e-9 * a);
}

// The temperature terms are formed again for another sub-list or a changed
// k_ij at the same temperature; a composition change alone reuses them.
TEST(PengRobinson, TemperatureTermsFollowTheListAndTheParameters) {
    PRCase c({kMethane, kPropane, kCO2});
    c.Build({"PR_amix"});
    Property* amix = c.Get("PR_amix");
    const double T = 300.0;
    auto binary = [&](const CompData& i, const CompData& j, double k, double xi) {
        const double ai = PureA(i, T), aj = PureA(j, T);
        return xi * xi * ai + (1 - xi) * (1 - xi) * aj + 2 * xi * (1 - xi) * (1 - k) * std::sqrt(ai * aj);
    };
    SubRequest c1c3(c.List(), {0, 1});
    SubRequest c1co2(c.List(), {0, 2});
    SubRequest co2c1(c.List(), {2, 0});
    const double k13 = c.Pr()->GetKij(1, 0, 0), k1co2 = c.Pr()->GetKij(2, 0, 0);
    EXPECT_NEAR(amix->Calc(&c1c3.At(T, 1000.0, {0.3, 0.7})), binary(kMethane, kPropane, k13, 0.3), 1e-9);
    EXPECT_NEAR(amix->Calc(&c1co2.At(T, 1000.0, {0.3, 0.7})), binary(kMethane, kCO2, k1co2, 0.3), 1e-9);
    EXPECT_NEAR(amix->Calc(&co2c1.At(T, 1000.0, {0.7, 0.3})), binary(kMethane, kCO2, k1co2, 0.3), 1e-9);

    // A regression writes a trial k through the pair pointer at the same T.
    double** where = amix->GetBinaryAijArray(2, 0);
    ASSERT_NE(where, nullptr);
    *where[0] = 0.25;
    EXPECT_NEAR(amix->Calc(&co2c1.At(T, 1000.0, {0.7, 0.3})), binary(kMethane, kCO2, 0.25, 0.3), 1e-9);
    EXPECT_NEAR(amix->Calc(&co2c1.At(T, 1000.0, {0.1, 0.9})), binary(kMethane, kCO2, 0.25, 0.9), 1e-9);

    // S_i of the last composition, by request position.
    const double* v = amix->GetVector();
    EXPECT_NEAR(v[3 + 0], 0.1 * PureA(kCO2, T) + 0.9 * 0.75 * std::sqrt(PureA(kCO2, T) * PureA(kMethane, T)),
                1e-9);
    EXPECT_NEAR(v[0], PureA(kCO2, T), 1e-9);
}

// ln phi_i = d(n G_res/RT)/dn_i on the vapour and the liquid root, G_res
// from the Peng-Robinson departure written out here.
TEST(PengRobinson, LnPhiIsTheDerivativeOfResidualGibbsEnergy) {
    PRCase c({kMethane, kPropane, kDecane, kCO2, kWater});
    c.Build({"PR_LnVapFugCoeff", "PR_LnLiqFugCoeff", "PR_Zvfac", "PR_Zlfac"});
    ExpectLnPhiIsResidualGibbsDerivative(c, "PR", "PR_LnVapFugCoeff", "PR_Zvfac", 400.0, 3000.0,
                                         {0.7, 0.15, 0.02, 0.1, 0.03}, kPRDeltas);
    ExpectLnPhiIsResidualGibbsDerivative(c, "PR", "PR_LnLiqFugCoeff", "PR_Zlfac", 330.0, 5000.0,
                                         {0.1, 0.3, 0.5, 0.05, 0.05}, kPRDeltas);
}

// ln phi on both roots of dense liquids against ln phi on the exact root:
// with a, b, b_i and S_i of the family at the state, the root of
// Z^3 - (1 - B) Z^2 + (A - 2 B - 3 B^2) Z - (A B - B^2 - B^3) = 0 is found by
// Newton steps in long double from the library's root, and
//   ln phi_i = (b_i/b)(Z - 1) - ln(Z - B)
//              - A/(2 sqrt2 B) (2 S_i/a - b_i/b) ln((Z + (1 + sqrt2) B)/(Z + (1 - sqrt2) B))
// is evaluated in long double. ln(Z - B) magnifies any error of a liquid root
// by 1/(Z - B), about 1e4 in water at 100 kPa, so the trace components of a
// water-rich liquid and the natural gas's liquid at 150-200 K must agree to
// 1e-12.
TEST(PengRobinson, LnPhiOnTheExactRoot) {
    // Water, n-hexane and methane with critical constants and acentric
    // factors of their own, and k_ij the user gives.
    auto with = [](CompData d, double Tc, double Pc, double w) {
        d.Tc = Tc;
        d.Pc = Pc;
        d.w = d.wsrk = w;
        return d;
    };
    const std::vector<CompData> wet = {with(kWater, 647.096, 22064.0, 0.3443),
                                       with(kHexane, 507.82, 3044.1, 0.300),
                                       with(kMethane, 190.564, 4599.2, 0.01142)};
    const std::vector<CompData> gas = {kNitrogen, kCO2,      kMethane,   kEthane,  kPropane,
                                       kIsobutane, kButane, kIsopentane, kPentane, kHexane};
    const std::vector<double> gasX = {0.0343, 0.0034, 0.6251, 0.1565, 0.1322,
                                      0.0161, 0.0248, 0.0035, 0.0029, 0.0012};
    struct Case {
        const char* what;
        const std::vector<CompData>& components;
        double T, P;  // K, kPa
        std::vector<double> x;
    } cases[] = {
        {"water-rich liquid with trace n-hexane and methane", wet, 280.0, 100.0, {1.0 - 1.06e-9, 1.1e-24, 1.06e-9}},
        {"natural gas, 150 K", gas, 150.0, 100.0, gasX},
        {"natural gas, 200 K", gas, 200.0, 100.0, gasX},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PRCase c(k.components);
        if (&k.components == &wet) {
            for (auto [i, j, kij] : {std::tuple{1, 0, 0.5}, {2, 0, 0.5}, {2, 1, 0.0422}}) {
                c.Pr()->PutKij(i, j, 0, kij, IPMethodUserSpecified);
                c.Pr()->PutKij(j, i, 0, kij, IPMethodUserSpecified);
            }
        }
        c.Build({"PR_amix", "PR_bmix", "PR_Zfac", "PR_LnVapFugCoeff", "PR_LnLiqFugCoeff"});
        c.State(k.T, k.P, k.x);
        const int n = static_cast<int>(k.x.size());
        const double a = c.Calc("PR_amix"), b = c.Calc("PR_bmix");
        const double* aVector = c.Get("PR_amix")->GetVector();  // a_ii, then S_i
        const double* bi = c.Get("PR_bmix")->GetContainer();
        ASSERT_TRUE(aVector && bi);
        const double* S = aVector + n;
        const double* zv = c.Get("PR_Zfac")->VectorCalc(&c.Info());  // [Zvap, Zliq]
        ASSERT_TRUE(zv);
        const double Zpair[2] = {zv[0], zv[1]};
        ASSERT_LT(Zpair[1], 0.02) << "a dense liquid";
        const long double RT = static_cast<long double>(R) * k.T;
        const long double A = a * k.P / (RT * RT), B = b * k.P / RT;
        const long double c2 = -(1.0L - B), c1 = A - 2.0L * B - 3.0L * B * B, c0 = -(A * B - B * B - B * B * B);
        const long double sqrt2 = std::sqrt(2.0L);
        for (int root = 0; root < 2; ++root) {
            long double Z = Zpair[root];
            for (int it = 0; it < 100; ++it) {
                const long double step = (((Z + c2) * Z + c1) * Z + c0) / ((3.0L * Z + 2.0L * c2) * Z + c1);
                Z -= step;
                if (std::fabs(step) <= 1e-30L * Z) break;
            }
            const std::vector<double> lnPhi = c.Vector(root == 0 ? "PR_LnVapFugCoeff" : "PR_LnLiqFugCoeff");
            const long double L = std::log((Z + (1.0L + sqrt2) * B) / (Z + (1.0L - sqrt2) * B)) / (2.0L * sqrt2);
            for (int i = 0; i < n; ++i) {
                const long double beta = bi[i] / static_cast<long double>(b);
                const long double exact = beta * (Z - 1.0L) - std::log(Z - B) - A / B * (2.0L * S[i] / a - beta) * L;
                EXPECT_NEAR(lnPhi[static_cast<size_t>(i)], static_cast<double>(exact), 1e-12)
                    << (root == 0 ? "vapour" : "liquid") << " root, component " << i;
            }
        }
    }
}

TEST(PengRobinson, TraceAndPureComponentConventions) {
    PRCase c({kMethane, kPropane});
    c.Build({"PR_LnVapFugCoeff", "PR_VapFugacity", "PR_LiqGamma", "PR_LiqGe", "PR_LiqHe"});
    // An absent component has its ln phi at infinite dilution (the limit of
    // a trace), and an ln f whose exponential is 0.
    c.State(250.0, 2000.0, {1.0, 0.0});
    const double atZero = c.Vector("PR_LnVapFugCoeff")[1];
    EXPECT_LT(c.Vector("PR_VapFugacity")[1], -700.0);
    c.State(250.0, 2000.0, {1.0 - 1e-12, 1e-12});
    EXPECT_NEAR(c.Vector("PR_LnVapFugCoeff")[1], atZero, 1e-9);
    c.State(250.0, 2000.0, {1.0, 0.0});
    // A pure component has no excess and unit activity coefficient.
    EXPECT_EQ(c.Vector("PR_LiqGamma")[0], 0.0);
    EXPECT_NEAR(c.Calc("PR_LiqGe"), 0.0, 1e-9);
    EXPECT_NEAR(c.Calc("PR_LiqHe"), 0.0, 1e-9);
    // Ge = R T sum x ln gamma of the same root, each excess from its own root only.
    c.State(250.0, 4000.0, {0.4, 0.6});
    const std::vector<double> lnGamma = c.Vector("PR_LiqGamma");
    EXPECT_NEAR(c.Calc("PR_LiqGe"), R * 250.0 * (0.4 * lnGamma[0] + 0.6 * lnGamma[1]), 1e-6);
}

// Without a "pr" set the family keeps the same defaults of its own.
TEST(PengRobinson, MissingParameterSetKeepsTheDefaults) {
    PRCase c({kMethane, kCO2}, false);
    c.Build({"PR_amix"});
    Property* amix = c.Get("PR_amix");
    EXPECT_EQ(amix->GetIPInfo(), nullptr);
    c.State(300.0, 1000.0, {0.5, 0.5});
    const double ai = PureA(kMethane, 300.0), aj = PureA(kCO2, 300.0);
    EXPECT_NEAR(amix->Calc(&c.Info()), 0.25 * (ai + aj) + 0.5 * (1 - 0.101) * std::sqrt(ai * aj), 1e-9);
    double** where = amix->GetBinaryAijArray(1, 0);
    ASSERT_NE(where, nullptr);
    EXPECT_EQ(*where[0], 0.101);
    EXPECT_EQ(amix->GetBinaryAijArray(2, 0), nullptr);
}

// The amix keeps the k_ij and the component constants in arrays of its own:
// a k_ij put into the set, and a critical temperature put into a component,
// between two calls at the same state are used by the second call.
TEST(PengRobinson, ParameterAndConstantChangesAreSeenAtTheSameState) {
    PRCase c({kMethane, kPropane});
    c.Build({"PR_amix", "PR_LnVapFugCoeff"});
    const double T = 300.0, x1 = 0.3;
    auto binary = [&](const CompData& i, const CompData& j, double k) {
        const double ai = PureA(i, T), aj = PureA(j, T);
        return x1 * x1 * ai + (1 - x1) * (1 - x1) * aj + 2 * x1 * (1 - x1) * (1 - k) * std::sqrt(ai * aj);
    };
    c.State(T, 1000.0, {x1, 1 - x1});
    const double k0 = c.Pr()->GetKij(1, 0, 0);
    EXPECT_NEAR(c.Calc("PR_amix"), binary(kMethane, kPropane, k0), 1e-9);
    const std::vector<double> lnPhi0 = c.Vector("PR_LnVapFugCoeff");

    c.Pr()->PutKij(1, 0, 0, 0.2, IPMethodUserSpecified);
    EXPECT_NEAR(c.Calc("PR_amix"), binary(kMethane, kPropane, 0.2), 1e-9);
    // ln phi of the same state reads the new a through its Z as well.
    EXPECT_NE(c.Vector("PR_LnVapFugCoeff")[0], lnPhi0[0]);

    CompData hotter = kPropane;
    hotter.Tc = 380.0;
    c.Component(1)->BasicPut(FenwixEnums::CriticalTemperature, hotter.Tc, static_cast<FenwixEnums::PropertyStatus>(2));
    EXPECT_NEAR(c.Calc("PR_amix"), binary(kMethane, hotter, 0.2), 1e-9);
}

// One ln phi call resolves its request once for a, b and Z: requests that
// follow one another on the same objects, in either order of the same
// components and with a list that changes between calls on one request,
// each give the values of the request alone.
TEST(PengRobinson, LnPhiFollowsEachRequest) {
    PRCase c({kMethane, kPropane, kCO2});
    c.Build({"PR_LnVapFugCoeff"});
    Property* lnPhi = c.Get("PR_LnVapFugCoeff");
    const double T = 280.0, P = 3000.0;
    SubRequest c1c3(c.List(), {0, 1});
    SubRequest c3c1(c.List(), {1, 0});
    SubRequest c1co2(c.List(), {0, 2});
    auto values = [&](SubRequest& r, double x0) {
        const double* v = lnPhi->VectorCalc(&r.At(T, P, {x0, 1.0 - x0}));
        return v ? std::vector<double>(v, v + 2) : std::vector<double>{};
    };
    const std::vector<double> a = values(c1c3, 0.8);
    ASSERT_EQ(a.size(), 2u);
    const std::vector<double> b = values(c3c1, 0.2);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(b[0], a[1], 1e-12 * std::fabs(a[1]));
    EXPECT_NEAR(b[1], a[0], 1e-12 * std::fabs(a[0]));
    const std::vector<double> co2 = values(c1co2, 0.8);
    EXPECT_GT(std::fabs(co2[1] - a[1]), 1e-3);
    EXPECT_EQ(values(c1c3, 0.8), a);

    // The same request object, its list now methane and CO2.
    c1c3.info->Set_pCL(&c1co2.list);
    EXPECT_EQ(values(c1c3, 0.8), co2);
}

// A ln phi hands the a and b it has just formed to its own compressibility
// factor; afterwards the mixture parameters, Z and ln phi of any state are
// that state's own, whatever was evaluated in between.
TEST(PengRobinson, MixtureParametersAfterALnPhiAreTheirStatesOwn) {
    PRCase c({kMethane, kPropane, kCO2});
    c.Build({"PR_LnVapFugCoeff", "PR_LnLiqFugCoeff", "PR_amix", "PR_bmix", "PR_Zvfac"});
    const double T = 280.0, P = 3000.0;
    SubRequest r(c.List(), {0, 1, 2});
    struct Values {
        double a, b, Z;
        std::vector<double> lnV, lnL;
        bool operator==(const Values& o) const {
            return a == o.a && b == o.b && Z == o.Z && lnV == o.lnV && lnL == o.lnL;
        }
    };
    auto vector = [&](const char* cls, PropertyInfo& at) {
        const double* v = c.Get(cls)->VectorCalc(&at);
        return v ? std::vector<double>(v, v + 3) : std::vector<double>{};
    };
    // The parameters first, ln phi after them, or ln phi first.
    auto values = [&](double x0, bool lnPhiFirst) {
        Values v;
        PropertyInfo& at = r.At(T, P, {x0, 0.3, 0.7 - x0});
        if (lnPhiFirst) v.lnV = vector("PR_LnVapFugCoeff", at);
        v.a = c.Get("PR_amix")->Calc(&at);
        v.b = c.Get("PR_bmix")->Calc(&at);
        v.Z = c.Get("PR_Zvfac")->Calc(&at);
        if (!lnPhiFirst) v.lnV = vector("PR_LnVapFugCoeff", at);
        v.lnL = vector("PR_LnLiqFugCoeff", at);
        return v;
    };
    const Values lean = values(0.6, false);
    const Values rich = values(0.2, false);
    ASSERT_EQ(rich.lnV.size(), 3u);
    ASSERT_NE(rich.a, lean.a);
    ASSERT_NE(rich.b, lean.b);
    for (bool lnPhiFirst : {false, true}) {
        EXPECT_TRUE(values(0.6, lnPhiFirst) == lean) << lnPhiFirst;
        EXPECT_TRUE(values(0.2, lnPhiFirst) == rich) << lnPhiFirst;
    }
}

// The amix keeps the temperature terms of the temperatures before the last
// one and takes them back when T returns (a derivative by T goes back and
// forth): a, its T derivatives and ln phi at each temperature are, to the
// bit, those of a case that saw that temperature alone, whatever came in
// between; a k_ij written meanwhile is taken, not the terms kept before it.
TEST(PengRobinson, TemperatureTermsTakenBackAreTheTemperaturesOwn) {
    const std::vector<CompData> comps = {kMethane, kPropane, kCO2, kNitrogen, kBenzene};
    const std::vector<double> x = {0.4, 0.2, 0.15, 0.15, 0.1};
    const double P = 4000.0;
    struct Values {
        double a, da, d2a;
        std::vector<double> lnV, lnL;
        bool operator==(const Values& o) const {
            return a == o.a && da == o.da && d2a == o.d2a && lnV == o.lnV && lnL == o.lnL;
        }
    };
    const auto values = [&](PRCase& c, double T) {
        Values v;
        Property* amix = c.Get("PR_amix");
        v.a = amix->Calc(&c.State(T, P, x));
        v.da = amix->FirstTDerivative(&c.Info(), nullptr);
        v.d2a = amix->SecondTDerivative(&c.Info());
        for (auto [cls, out] : {std::pair{"PR_LnVapFugCoeff", &v.lnV}, std::pair{"PR_LnLiqFugCoeff", &v.lnL}}) {
            const double* lnphi = c.Get(cls)->VectorCalc(&c.State(T, P, x));
            if (lnphi) out->assign(lnphi, lnphi + x.size());
        }
        return v;
    };
    const auto build = [](PRCase& c) { c.Build({"PR_amix", "PR_bmix", "PR_LnVapFugCoeff", "PR_LnLiqFugCoeff"}); };
    // Each temperature on a case of its own, with and without a k_ij of
    // CO2 and methane written.
    const std::vector<double> temps = {250.0, 250.0025, 249.9975, 300.0};
    std::vector<Values> alone, alongK;
    for (double T : temps) {
        PRCase one(comps);
        build(one);
        alone.push_back(values(one, T));
        one.Pr()->PutKij(2, 0, 0, 0.25, IPMethodUserSpecified);
        alongK.push_back(values(one, T));
    }
    ASSERT_EQ(alone[0].lnV.size(), x.size());
    ASSERT_NE(alone[0].a, alone[1].a);
    ASSERT_NE(alone[0].a, alongK[0].a);

    PRCase c(comps);
    build(c);
    for (int t : {0, 1, 0, 2, 1, 0, 3, 2, 0, 1, 2, 1, 0}) EXPECT_TRUE(values(c, temps[t]) == alone[t]) << t;
    c.Pr()->PutKij(2, 0, 0, 0.25, IPMethodUserSpecified);
    for (int t : {0, 1, 2, 0, 1, 3, 0}) EXPECT_TRUE(values(c, temps[t]) == alongK[t]) << t;
}

// da/dT and d2a/dT2 of the amix are analytic: they match central differences
// of a itself far more closely than a forward difference of step 1e-3 K can.
TEST(PengRobinson, AnalyticTemperatureDerivativesOfA) {
    PRCase c({kMethane, kPropane, kCO2, kWater});
    c.Build({"PR_amix"});
    Property* amix = c.Get("PR_amix");
    const std::vector<double> x = {0.5, 0.3, 0.1, 0.1};
    const double T = 330.0, h = 1e-2;
    auto a = [&](double t) { return amix->Calc(&c.State(t, 1000.0, x)); };
    const double da = (a(T + h) - a(T - h)) / (2 * h);
    const double d2a = (a(T + h) - 2 * a(T) + a(T - h)) / (h * h);
    c.State(T, 1000.0, x);
    EXPECT_NEAR(amix->FirstTDerivative(&c.Info(), nullptr), da, 1e-6 * std::fabs(da));
    c.State(T, 1000.0, x);
    EXPECT_NEAR(amix->SecondTDerivative(&c.Info()), d2a, 1e-4 * std::fabs(d2a));
}
