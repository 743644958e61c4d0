// Henry's constants: the regular-solution estimate with consistent units,
// its temperature fit, the mixed-solvent ln H of DromiHenry from the
// liquid model's set (every gas-solvent order), from the estimate, and
// without a solvent; the published constants of gases in water.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "LiquidCase.h"
#include "databases/ComponentManager.h"
#include "framework/PropertyPackage.h"
#include "models/liquid/Henry.h"
#include "support/PackageCase.h"

using namespace liquidtest;

namespace {

// ln H = ln Pc + F(Tr) + V (delta_g - delta_s)^2/(R T), V delta^2 in
// m3/kmol x cal/cm3 = 4184 kJ/kmol.
double Estimate(const CompData& gas, const CompData& solvent, double T) {
    const double Tr = std::min(T / gas.Tc, 3.2);
    const double F = 2.51924 * std::log(Tr) + 2.07804 - 2.08505 / Tr - 0.257049 * Tr * Tr;
    const double d = gas.solub - solvent.solub;
    return std::log(gas.Pc) + F + 4184.0 * gas.chaoV * d * d / (R * T);
}

}  // namespace

TEST(RegularSolutionHenry, EstimateWithConsistentUnits) {
    LiquidCase c({kMethane, kHexane, kWater});
    for (double T : {280.0, 300.0, 360.0}) {
        c.State(T, 101.325, {0.1, 0.45, 0.45});
        EXPECT_NEAR(RegularSolutionLnHenry(0, 1, &c.Info()), Estimate(kMethane, kHexane, T), 1e-12) << T;
        EXPECT_NEAR(RegularSolutionLnHenry(0, 2, &c.Info()), Estimate(kMethane, kWater, T), 1e-12) << T;
    }
    // The solvent term in kJ/kmol over R T: 4184 V (delta_g - delta_s)^2/(R T).
    c.State(300.0, 101.325, {0.1, 0.45, 0.45});
    const double dw = kMethane.solub - kWater.solub, dh = kMethane.solub - kHexane.solub;
    EXPECT_NEAR(RegularSolutionLnHenry(0, 2, &c.Info()) - RegularSolutionLnHenry(0, 1, &c.Info()),
                4184.0 * kMethane.chaoV * (dw * dw - dh * dh) / (R * 300.0), 1e-12);
}

TEST(RegularSolutionHenry, AboveTr32OnlyTheSolventTermChanges) {
    LiquidCase c({kHydrogen, kHexane});
    const double d = kHydrogen.solub - kHexane.solub;
    double base[2];
    const double temps[2] = {120.0, 250.0};  // Tr 3.6 and 7.5
    for (int k = 0; k < 2; ++k) {
        c.State(temps[k], 101.325, {0.5, 0.5});
        base[k] = RegularSolutionLnHenry(0, 1, &c.Info()) - 4184.0 * kHydrogen.chaoV * d * d / (R * temps[k]);
    }
    EXPECT_NEAR(base[0], base[1], 1e-12);
}

TEST(RegularSolutionHenry, MissingConstantsGiveTheEmptyValue) {
    LiquidCase c({kMethane, kHexane});
    c.Component(1)->BasicPut(FenwixEnums::SolubilityParameter, -32767.0,
                             static_cast<FenwixEnums::PropertyStatus>(2));
    c.State(300.0, 101.325, {0.5, 0.5});
    EXPECT_EQ(RegularSolutionLnHenry(0, 1, &c.Info()), -32767.0);
    double coef[4];
    EXPECT_FALSE(FitHenryLnConstants(0, 1, &c.Info(), coef));
    EXPECT_EQ(coef[0], -32767.0);
    EXPECT_EQ(c.Info().GetTemperature(), 300.0);
}

TEST(RegularSolutionHenry, FitReproducesTheEstimateWithinItsResidual) {
    LiquidCase c({kMethane, kHexane, kCO2, kWater});
    const int pairs[3][2] = {{0, 1}, {2, 3}, {0, 3}};
    const double fitT[7] = {270, 300, 330, 360, 390, 420, 450};
    for (const auto& pr : pairs) {
        c.State(312.5, 101.325, {0.25, 0.25, 0.25, 0.25});
        double coef[4];
        ASSERT_TRUE(FitHenryLnConstants(pr[0], pr[1], &c.Info(), coef));
        EXPECT_EQ(c.Info().GetTemperature(), 312.5);
        auto fitted = [&](double T) { return coef[0] + coef[1] / T + coef[2] * std::log(T) + coef[3] * T; };
        double worst = 0.0;
        for (double T : fitT) {
            c.Info().SetTemperature(T);
            worst = std::max(worst, std::fabs(fitted(T) - RegularSolutionLnHenry(pr[0], pr[1], &c.Info())));
        }
        c.Info().SetTemperature(300.0);
        EXPECT_LE(std::fabs(fitted(300.0) - RegularSolutionLnHenry(pr[0], pr[1], &c.Info())), worst + 1e-12);
        EXPECT_LT(worst, 0.05) << pr[0] << "," << pr[1];
    }
}

TEST(HenryParameter, NrtlSetsKeepTheTemperatureTermsInParameter2) {
    EXPECT_EQ(plat::HenryTemperatureParameter("nrtl"), 2);
    EXPECT_EQ(plat::HenryTemperatureParameter("NRTL"), 2);
    EXPECT_EQ(plat::HenryTemperatureParameter("gnrtl"), 1);
    EXPECT_EQ(plat::HenryTemperatureParameter("cn"), 1);
    EXPECT_EQ(plat::HenryTemperatureParameter(nullptr), 1);
}

// ---------------------------------------------------------------------------

TEST(DromiHenry, NoHenryComponentsGiveZeros) {
    LiquidCase c({kEthanol, kWater});
    Property* henry = c.Make("DromiHenry", {nullptr});
    c.State(330.0, 101.325, {0.3, 0.7});
    for (double v : c.Vector(henry)) EXPECT_EQ(v, 0.0);
}

TEST(DromiHenry, WithoutSolventTheGasTakesItsVapourPressure) {
    LiquidCase c({kMethane, kNitrogen, kHexane});
    c.AddSet("nrtl", "12s12");
    Property* model = c.Make("NRTLActCoeff", {}, "nrtl");
    Property* henry = c.Make("DromiHenry", {model});
    const double T = 150.0;
    c.State(T, 2000.0, {0.6, 0.4, 0.0});
    const std::vector<double> lnH = c.Vector(henry);
    EXPECT_NEAR(lnH[0], LnPsat(kMethane, T), 1e-10);
    EXPECT_NEAR(lnH[1], LnPsat(kNitrogen, T), 1e-10);
    EXPECT_EQ(lnH[2], 0.0);
}

TEST(DromiHenry, OneSolventGivesThePairsConstantForAnyAmountOfIt) {
    // The gas after its solvent in the case: its constants still come from the fit.
    LiquidCase c({kHexane, kMethane});
    IPInfo* ip = c.AddSet("nrtl", "12s12");
    Property* model = c.Make("NRTLActCoeff", {}, "nrtl");
    Property* henry = c.Make("DromiHenry", {model});
    const double T = 310.0;
    const double A = ip->GetKij(1, 0, 0), B = ip->GetKij(0, 1, 0), C = ip->GetKij(1, 0, 2),
                 D = ip->GetKij(0, 1, 2);
    const double lnH = A + B / T + C * std::log(T) + D * T;
    for (double xs : {1e-12, 0.3, 1.0 - 1e-9}) {
        c.State(T, 500.0, {xs, 1.0 - xs});
        const std::vector<double> v = c.Vector(henry);
        EXPECT_NEAR(v[1], lnH, 1e-12) << xs;
        EXPECT_EQ(v[0], 0.0);
    }
    // Close to the estimate the constants were fitted to, far from H = 1 kPa.
    EXPECT_NEAR(lnH, Estimate(kMethane, kHexane, T), 0.05);
}

TEST(DromiHenry, GeneralisedNrtlSetsReadParameter1) {
    LiquidCase c({kCO2, kWater});
    IPInfo* g = c.AddSet("gnrtl", "1212ss121212");
    g->PutKij(0, 1, 0, 15.0, IPMethodUserSpecified);
    g->PutKij(1, 0, 0, -1500.0, IPMethodUserSpecified);
    g->PutKij(0, 1, 1, 0.02, IPMethodUserSpecified);
    g->PutKij(1, 0, 1, -1e-4, IPMethodUserSpecified);
    Property* model = c.Make("GenNRTLActCoeff", {}, "gnrtl");
    Property* henry = c.Make("DromiHenry", {model});
    const double T = 320.0;
    c.State(T, 500.0, {0.01, 0.99});
    EXPECT_NEAR(c.Vector(henry)[0], 15.0 - 1500.0 / T + 0.02 * std::log(T) - 1e-4 * T, 1e-12);
}

TEST(DromiHenry, MixedSolventsWithoutAMatrixUseTheVolumeWeightedEstimate) {
    LiquidCase c({kMethane, kHexane, kBenzene});
    Property* ideal = c.Make("IdealActCoeff");
    Property* henry = c.Make("DromiHenry", {ideal});
    const double T = 300.0;
    const std::vector<double> x = {0.1, 0.3, 0.6};
    c.State(T, 500.0, x);
    const double w1 = x[1] * std::pow(kHexane.Vc, 0.66666667), w2 = x[2] * std::pow(kBenzene.Vc, 0.66666667);
    const double expected =
        (w1 * Estimate(kMethane, kHexane, T) + w2 * Estimate(kMethane, kBenzene, T)) / (w1 + w2);
    EXPECT_NEAR(c.Vector(henry)[0], expected, 1e-12);
}

// ---------------------------------------------------------------------------
// Published Henry's constants of gases in water, through a package built from
// the catalogue on databank components, as a flash sees them: the liquid's
// ln phi of a Henry component is ln H - ln P (ln gamma = 0).

namespace {

class PublishedHenry : public PackageCase {
protected:
    void TearDown() override {
        m_cm.reset();
        PackageCase::TearDown();
    }
    // H (kPa) of the gas (second) infinitely dilute in the solvent (first) at
    // T, from the liquid of the catalogue package.
    double H(long solvent, long gas, const char* package, double T) {
        m_cm = std::make_unique<ComponentManager>(nullptr);
        EXPECT_TRUE(m_cm->AddComponent(static_cast<int>(solvent), 0));
        EXPECT_TRUE(m_cm->AddComponent(static_cast<int>(gas), 0));
        PropertyPackage* pp = m_cm->GetPP(Text(package));
        Property* phi = pp ? pp->GetMajorProp(FenwixEnums::Liquid1, FenwixEnums::LnFugCoeff) : nullptr;
        if (!phi) return -32767.0;
        PropertyInfo info(m_cm->GetCompList());
        const double P = 101.325;
        info.SetTemperature(T);
        info.SetPressure(P);
        info.GetComposition()[0] = 1.0 - 1e-7;
        info.GetComposition()[1] = 1e-7;
        const double* v = phi->VectorCalc(&info);
        return v ? std::exp(v[1] + std::log(P)) : -32767.0;
    }
    IPInfo* NrtlSet() { return m_cm ? m_cm->GetIP(Text("nrtl")) : nullptr; }

    std::unique_ptr<ComponentManager> m_cm;
};

constexpr long kWaterId = 19, kMethanolId = 29;

}  // namespace

// At 25 C every common gas in water has the published constant: R. Sander,
// Compilation of Henry's law constants (version 4.0) for water as solvent,
// Atmos. Chem. Phys. 15 (2015) 4399, Hscp in mol/(m3 Pa), turned into
// H = p/x = c_w/Hscp with c_w = 55345 mol/m3 (997.05 kg/m3 over 18.01528
// kg/kmol). The published Hscp has two figures: 1.5 % (CO2 3.3e-4, N2 6.4e-6,
// O2 1.3e-5, CH4 1.4e-5, H2S 1.0e-3, H2 7.8e-6, Ar 1.4e-5, C2H6 1.9e-5). The
// regular-solution estimate the package took before lay 10^5 to 10^6 off.
// Both the NRTL package (its pair set) and UNIFAC (no set) give it.
TEST_F(PublishedHenry, CommonGasesInWaterAt25C) {
    const struct {
        long id;
        const char* gas;
        double Hscp;
    } rows[] = {{14, "CO2", 3.3e-4}, {13, "N2", 6.4e-6},  {21, "O2", 1.3e-5},  {1, "CH4", 1.4e-5},
                {15, "H2S", 1.0e-3}, {20, "H2", 7.8e-6},  {23, "Ar", 1.4e-5},  {2, "C2H6", 1.9e-5}};
    for (const auto& r : rows) {
        const double published = 55345.0 / r.Hscp / 1000.0;
        for (const char* package : {"nrtl", "univle"}) {
            const double h = H(kWaterId, r.id, package, 298.15);
            EXPECT_NEAR(h / published, 1.0, 0.015) << r.gas << " on " << package << ": " << h << " kPa";
            // The NRTL set says where the pair's constants came from.
            if (std::string(package) == "nrtl") {
                ASSERT_NE(NrtlSet(), nullptr);
                EXPECT_EQ(NrtlSet()->GetKijStatus(1, 0, 0), IPMethodDatabase) << r.gas;
            }
        }
    }
}

// Against measured solubilities of other sources, at 25 C and at 50 C:
// nitrogen, Henry's constant k = x/p = 11.61e-6 and 8.90e-6 per bar at 1 bar
// (J. Res. NBS 77A (1973) 133, Table 3), H = 1/k; hydrogen, mole fraction at
// 101.325 kPa ln x = -48.1611 + 55.2845/T* + 16.8893 ln T*, T* = T/100 K
// (IUPAC Solubility Data Series, as tabulated in the CRC Handbook, "Solubility
// of selected gases in water"), H = 101.325/x. Within 3 % at 25 C; within
// 10 % at 50 C, where the published slope d ln H/d(1/T), taken constant,
// has moved.
TEST_F(PublishedHenry, NitrogenAndHydrogenAgainstMeasuredSolubilities) {
    auto h2 = [](double T) {
        const double t = T / 100.0;
        return 101.325 / std::exp(-48.1611 + 55.2845 / t + 16.8893 * std::log(t));
    };
    const struct {
        long id;
        double T, H, tolerance;
    } rows[] = {{13, 298.15, 100.0 / 11.61e-6, 0.03}, {13, 323.15, 100.0 / 8.90e-6, 0.10},
                {20, 298.15, h2(298.15), 0.03},       {20, 323.15, h2(323.15), 0.10}};
    for (const auto& r : rows) {
        const double h = H(kWaterId, r.id, "nrtl", r.T);
        EXPECT_NEAR(h / r.H, 1.0, r.tolerance) << r.id << " at " << r.T << " K: " << h << " kPa";
    }
}

// A gas in a solvent the Henry set does not hold keeps the regular-solution
// estimate, marked in the set as a Henry's-constant fit.
TEST_F(PublishedHenry, OtherSolventsKeepTheEstimate) {
    const double h = H(kMethanolId, 14, "nrtl", 298.15);
    EXPECT_GT(h, 0.0);
    ASSERT_NE(NrtlSet(), nullptr);
    EXPECT_EQ(NrtlSet()->GetKijStatus(1, 0, 0), IPMethodHenryLaw);
    double c[4];
    EXPECT_FALSE(PublishedLnHenry(14, kMethanolId, c));
    EXPECT_TRUE(PublishedLnHenry(14, kWaterId, c));
}

// The committed Henry set is what its converter writes from the published
// values it names.
TEST(PublishedHenrySet, ConverterOutputIsCurrent) {
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string repo = std::string(PHASELIB_SOURCE_DATA) + "/..";
    const std::string command =
        "python3 " + repo + "/tools/henry/make_henry.py --check " + repo + "/data/exe/henry.txt";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
