// The standard liquid volume of a stream is a liquid's on every package that
// takes its liquid volume from an equation of state: light gases whose
// (pseudo-)critical temperature lies just above 25 C have no liquid root at
// 25 C and 1 atm, and the package's "liquid" volume there is the gas's
// (about 24 m3/kmol). Such a feed, and every feed that boils at 25 C and
// 1 atm, takes sum x_i MW_i / rho_i; a feed that is one liquid there keeps
// the package's volume. The sweep draws light-gas feeds and
// their mixtures on both sides of the switch (PHASELIB_SWEEP_SEED,
// PHASELIB_SWEEP_CASES).
#include <cmath>
#include <string>
#include <vector>

#include "nexum/Variables.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

// Methane, ethane, propane, isobutane, n-butane, n-pentane, nitrogen, CO2,
// hydrogen sulfide (databank ids).
const std::vector<long> kLight = {1, 2, 3, 4, 5, 7, 13, 14, 15};

// The catalogue's packages whose liquid is an equation of state: their own
// root (preos, srk, rk, zj, prsv, kd), the Peneloux-translated root, and
// COSTALD and Rackett volumes beside a cubic (pr, PR-Zra).
const char* const kRootPackages[] = {"preos", "srk", "rk", "zj", "prsv", "kd", "PR-pnlx"};
const char* const kCorrelationPackages[] = {"pr", "PR-Zra"};

class StdLiquidVolumeSweep : public SweepCase {
protected:
    FluidPackage* Make(const char* key) {
        FluidPackage* fp = Package(kLight);
        if (!fp) return nullptr;
        COMFPackSetup* setup = fp->GetCOMSetup();
        VarDescription vapour, liquid;
        if (!setup || !plat::ParseVarPath(Text("Name.204"), vapour) || !plat::ParseVarPath(Text("Name.205"), liquid))
            return nullptr;
        setup->SpecifyText(vapour, Text(key));
        setup->SpecifyText(liquid, Text(key));
        return fp->DoesPropertyPackageExist() ? fp : nullptr;
    }
    // sum x_i Q_i over the feed, Q_i what of gives for component i.
    template <class Of>
    static double Sum(FluidPackage* fp, const std::vector<double>& z, Of of) {
        double s = 0.0;
        for (size_t i = 0; i < z.size(); ++i)
            if (z[i] > 0.0) s += z[i] * of(*(*fp->CompList())[static_cast<int>(i)]->GetComponent());
        return s;
    }
    static double SumRule(FluidPackage* fp, const std::vector<double>& z) {
        return Sum(fp, z, [](ComponentInfo& c) {
            return c.BasicGet(FenwixEnums::MolecularWeight) / c.BasicGet(FenwixEnums::StdLiquidDensity);
        });
    }
    static double Kay(FluidPackage* fp, const std::vector<double>& z) {
        return Sum(fp, z, [](ComponentInfo& c) { return c.BasicGet(FenwixEnums::CriticalTemperature); });
    }
    static double CriticalVolume(FluidPackage* fp, const std::vector<double>& z) {
        return Sum(fp, z, [](ComponentInfo& c) { return c.BasicGet(FenwixEnums::CriticalVolume); });
    }
    static std::vector<double> Feed(std::initializer_list<std::pair<long, double>> parts) {
        std::vector<double> z(kLight.size(), 0.0);
        for (const auto& [id, x] : parts)
            for (size_t i = 0; i < kLight.size(); ++i)
                if (kLight[i] == id) z[i] = x;
        return z;
    }
};

// Ethane, CO2 and methane/isobutane 50/50 lie just above the old switch
// (sum x Tc 305.3, 304.2 and 299.2 K); the natural gas well below it. On
// every package whose liquid is its own root the answer is the sum rule:
// 100 kmol/h of ethane 8.4622 m3/h, of CO2 5.3376, of methane/isobutane
// 7.8582, of the gas 5.5475 (the databank's MW and rho, the repro's sums).
TEST_F(StdLiquidVolumeSweep, GasesJustAboveTheSwitchTakeTheSumRule) {
    struct Case {
        const char* what;
        std::vector<double> z;
        double per100;  // m3/h for 100 kmol/h
    };
    const std::vector<Case> cases = {
        {"ethane", Feed({{2, 1.0}}), 8.4622},
        {"CO2", Feed({{14, 1.0}}), 5.3376},
        {"methane/isobutane", Feed({{1, 0.5}, {4, 0.5}}), 7.8582},
        {"natural gas", Feed({{1, 0.90}, {2, 0.05}, {3, 0.02}, {13, 0.02}, {14, 0.01}}), 5.5475},
    };
    for (const char* key : kRootPackages) {
        FluidPackage* fp = Make(key);
        ASSERT_NE(fp, nullptr) << key;
        for (const Case& c : cases) {
            auto s = FeedStream(fp, c.z);
            ASSERT_NE(s, nullptr) << key << " " << c.what;
            EXPECT_NEAR(100.0 * s->CalcStdLiqVolume(), c.per100, 0.01 * c.per100) << key << " " << c.what;
        }
    }
}

// A feed that is one liquid at 25 C and 1 atm keeps the package's volume:
// n-pentane (vapour pressure 0.68 bar there), and n-butane/n-pentane 10/90,
// on Peng-Robinson's own root, where the root differs from the sum rule (the
// cubic's liquid is not the databank's density), and equal to the package's
// liquid volume at 25 C.
TEST_F(StdLiquidVolumeSweep, ALiquidKeepsThePackagesVolume) {
    FluidPackage* fp = Make("preos");
    ASSERT_NE(fp, nullptr);
    for (const std::vector<double>& z : {Feed({{7, 1.0}}), Feed({{5, 0.1}, {7, 0.9}})}) {
        auto s = FeedStream(fp, z);
        ASSERT_NE(s, nullptr);
        const int n = static_cast<int>(z.size());
        const double own = s->PackageStdLiqVolume(z.data(), n);
        const double v = s->CalcStdLiqVolume();
        EXPECT_DOUBLE_EQ(v, own);
        EXPECT_GT(std::fabs(v - SumRule(fp, z)), 0.01 * SumRule(fp, z));
        EXPECT_LT(v, CriticalVolume(fp, z));
        EXPECT_TRUE(s->FeedStaysLiquidAtStandard(z.data(), n));
    }
}

// Which volume is taken follows the feed's phase at 25 C and 1 atm, not the
// cubic's roots. Ethane/propane boils there at every composition (the
// vapour pressures are 41.9 and 9.5 bar), so every feed takes the sum rule
// and the volume is linear in x: the near-critical liquid root that SRK has
// for the propane-rich feeds once gave 12.13 m3/h beside 8.55 for a feed 2.5 %
// richer in ethane. Propane/n-pentane 30/70 (about 3.3 bar) boils too. Across
// n-butane/n-pentane (2.4 and 0.68 bar) the feed boils above an n-butane
// fraction of about 0.2: the package's liquid below, the sum above, one switch.
TEST_F(StdLiquidVolumeSweep, TheFeedsPhaseChoosesTheVolume) {
    for (const char* key : {"srk", "preos"}) {
        FluidPackage* fp = Make(key);
        ASSERT_NE(fp, nullptr) << key;
        for (int k = 0; k <= 40; ++k) {
            const double x = k / 40.0;
            const std::vector<double> z = Feed({{2, x}, {3, 1.0 - x}});
            auto s = FeedStream(fp, z);
            ASSERT_NE(s, nullptr);
            EXPECT_NEAR(s->CalcStdLiqVolume(), SumRule(fp, z), 1e-12) << key << " x(ethane) " << x;
        }
        const std::vector<double> c3c5 = Feed({{3, 0.3}, {7, 0.7}});
        auto boiling = FeedStream(fp, c3c5);
        ASSERT_NE(boiling, nullptr);
        EXPECT_FALSE(boiling->FeedStaysLiquidAtStandard(c3c5.data(), static_cast<int>(c3c5.size()))) << key;
        EXPECT_NEAR(boiling->CalcStdLiqVolume(), SumRule(fp, c3c5), 1e-12) << key;
        int switches = 0;
        bool lastLiquid = true;
        double switchAt = -1.0;
        for (int k = 0; k <= 50; ++k) {
            const double x = k / 50.0;
            const std::vector<double> z = Feed({{5, x}, {7, 1.0 - x}});
            auto s = FeedStream(fp, z);
            ASSERT_NE(s, nullptr);
            const int n = static_cast<int>(z.size());
            const bool liquid = s->FeedStaysLiquidAtStandard(z.data(), n);
            const double v = s->CalcStdLiqVolume();
            EXPECT_DOUBLE_EQ(v, liquid ? s->PackageStdLiqVolume(z.data(), n) : SumRule(fp, z)) << key << " " << x;
            if (liquid != lastLiquid) {
                ++switches;
                switchAt = x;
            }
            lastLiquid = liquid;
        }
        EXPECT_EQ(switches, 1) << key;
        EXPECT_NEAR(switchAt, 0.2, 0.08) << key;
    }
}

// Seeded feeds of one to four light components whose sum x Tc lies between
// 250 and 380 K, across the switch, on every equation-of-state package: no
// answer is a gas's (none at or above the feed's pseudo-critical volume, none
// within a factor 10 of R T / P), and every one is a liquid's: no denser than
// twice the standard densities give (a liquid near its critical point, as
// these mixtures are at 25 C, is up to twice as expanded as at its standard
// density, which the critical-volume bound allows), and exactly the sum rule
// where sum x Tc is not above 25 C.
TEST_F(StdLiquidVolumeSweep, NoFeedReadsAGasRoot) {
    const int cases = sweep::EnvInt("PHASELIB_SWEEP_CASES", 24);
    sweep::Draws draws(static_cast<unsigned long long>(sweep::EnvInt("PHASELIB_SWEEP_SEED", 85)));
    std::vector<std::vector<double>> feeds;
    FluidPackage* first = Make("preos");
    ASSERT_NE(first, nullptr);
    while (static_cast<int>(feeds.size()) < cases) {
        std::vector<double> z(kLight.size(), 0.0);
        const size_t parts = 1 + draws.Index(4);
        double total = 0.0;
        for (size_t k = 0; k < parts; ++k) {
            const double x = 0.05 + draws.Uniform();
            z[draws.Index(kLight.size())] += x;
            total += x;
        }
        for (double& x : z) x /= total;
        const double tc = Kay(first, z);
        if (tc >= 250.0 && tc <= 380.0) feeds.push_back(z);
    }
    const double gas = 8.31432 * 298.15 / 101.325;
    int above = 0;
    std::vector<std::string> packages(std::begin(kRootPackages), std::end(kRootPackages));
    packages.insert(packages.end(), std::begin(kCorrelationPackages), std::end(kCorrelationPackages));
    for (const std::string& key : packages) {
        FluidPackage* fp = key == "preos" ? first : Make(key.c_str());
        ASSERT_NE(fp, nullptr) << key;
        for (const std::vector<double>& z : feeds) {
            auto s = FeedStream(fp, z);
            ASSERT_NE(s, nullptr) << key;
            const double v = s->CalcStdLiqVolume(), sum = SumRule(fp, z);
            std::string feed;
            for (size_t i = 0; i < z.size(); ++i)
                if (z[i] > 0.0) feed += " " + std::to_string(kLight[i]) + ":" + std::to_string(z[i]);
            ASSERT_NE(v, kEmpty) << key << feed;
            EXPECT_LT(v, CriticalVolume(fp, z)) << key << feed;
            EXPECT_LT(v, 0.1 * gas) << key << feed;
            EXPECT_GT(v, 0.5 * sum) << key << feed << " sum x Tc " << Kay(fp, z);
            if (Kay(fp, z) <= 298.15) {
                EXPECT_DOUBLE_EQ(v, sum) << key << feed;
            }
            above += Kay(fp, z) > 298.15;
        }
    }
    // Both sides of the switch were drawn.
    EXPECT_GT(above, 0);
    EXPECT_LT(above, static_cast<int>(feeds.size() * packages.size()));
}

}  // namespace
