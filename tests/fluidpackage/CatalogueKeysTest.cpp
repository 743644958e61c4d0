// Every package of the catalogue built as a fluid package through the
// model files (the vapour model, the liquid model and the liquid options of
// data/catalogue_models.txt, which tools/models/make_models.py writes from
// the catalogue's description) and flashed on a mixture that suits it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FluidPackageCase.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/PhaseModelOptions.h"
#include "fluidpackage/XMLPropPkgInfo.h"

namespace {

constexpr long kPropane = 3, kWater = 19, kEthanol = 451;

struct KeyModels {
    std::string key, vapour, liquid;
    std::vector<std::pair<std::string, std::string>> options;  // property, class
};

std::vector<KeyModels> ReadTable() {
    std::vector<KeyModels> rows;
    std::ifstream in(PHASELIB_TEST_DATA "/catalogue_models.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream s(line);
        std::string part;
        while (std::getline(s, part, '|')) f.push_back(part);
        if (f.size() < 3) continue;
        KeyModels k{f[0], f[1], f[2], {}};
        std::stringstream o(f.size() > 3 ? f[3] : "");
        while (std::getline(o, part, ';')) {
            const size_t eq = part.find('=');
            if (eq != std::string::npos) k.options.push_back({part.substr(0, eq), part.substr(eq + 1)});
        }
        rows.push_back(k);
    }
    return rows;
}

// What a family is flashed on and the published figure it meets.
enum class Check { PropanePsat, EthanolWaterBubble, EthanolBoiling, WaterBoiling };

Check CheckOf(const KeyModels& k) {
    static const std::map<std::string, Check> byLiquid = {
        {"Peng-Robinson", Check::PropanePsat}, {"SRK", Check::PropanePsat},
        {"Redlich-Kwong", Check::PropanePsat}, {"Zudkevitch-Joffe", Check::PropanePsat},
        {"PRSV", Check::PropanePsat},          {"KD", Check::PropanePsat},
        {"Regular Solution", Check::PropanePsat}, {"Grayson-Streed", Check::PropanePsat},
        {"Steam", Check::WaterBoiling},
        // No Margules or Van Laar pairs are published for the databases:
        // those liquids are flashed on pure ethanol, as is the ideal solution.
        {"Margules", Check::EthanolBoiling},   {"van Laar", Check::EthanolBoiling},
        {"Ideal Solution", Check::EthanolBoiling}};
    const auto it = byLiquid.find(k.liquid);
    return it == byLiquid.end() ? Check::EthanolWaterBubble : it->second;
}

class CatalogueKeys : public FluidPackageCase {
protected:
    // Chooses the key's models and sets every liquid method to the key's
    // option or back to the method itself.
    static void Choose(FluidPackage* fp, const KeyModels& k) {
        COMFPackSetup* setup = fp->GetCOMSetup();
        ASSERT_NE(setup->VapourModels().Find(Text(k.vapour.c_str())), nullptr) << k.key << " " << k.vapour;
        XMLPropPkgInfo* liquid = setup->LiquidModels().Find(Text(k.liquid.c_str()));
        ASSERT_NE(liquid, nullptr) << k.key << " " << k.liquid;
        (void)setup->SelectVapourModel(Text(k.vapour.c_str()), false);
        (void)setup->SelectLiquidModel(Text(k.liquid.c_str()), false);
        for (PhaseModelOptions& o : liquid->options) {
            Text choice = o.ChoiceText(0);
            for (const auto& [property, cls] : k.options)
                if (o.name == property.c_str()) choice = Text(cls.c_str());
            ASSERT_GE(o.FindChoice(choice), 0) << k.key << " " << choice.str();
            if (o.FindChoice(choice) != o.selected) setup->ChangeOption(o.name, choice, 0);
        }
        EXPECT_EQ(std::string(fp->GetModelName()), k.liquid + "-" + k.vapour);
    }
    // The boundary of the two-phase region between lo and hi by bisection
    // (NAN when both ends are alike): vapourAt(v) says whether a flash at v
    // gives vapour. A key passes when the boundary lies inside the published
    // figure's tolerance, found to an eighth of it.
    template <class F>
    static double Boundary(F vapourAt, double lo, double hi, double tol) {
        const bool atLo = vapourAt(lo);
        if (atLo == vapourAt(hi)) return NAN;
        while (hi - lo > tol) {
            const double mid = 0.5 * (lo + hi);
            (vapourAt(mid) == atLo ? lo : hi) = mid;
        }
        return 0.5 * (lo + hi);
    }
};

}  // namespace

// Figures: propane's vapour pressure at 300 K 996.8 kPa (NIST Chemistry
// WebBook, Lemmon et al.); 50.8 mol % ethanol in water boils at 79.8 C at
// 101.3 kPa (Perry's Chemical Engineers' Handbook, ethanol-water
// equilibrium table); ethanol at 78.29 C (CRC Handbook); water at 99.97 C
// (IAPWS-95) at 101.325 kPa. Tolerances by family: 3 % for the pressure of
// the cubic equations with an acentric factor (measured 998 to 1009 kPa),
// 5 % for Chao-Seader and Grayson-Streed (959 and 973 kPa), 20 % for
// Redlich-Kwong, which has no acentric factor (1184 kPa); 1 K for the
// ethanol/water bubble point (79.5 to 79.7 C), 3 K for UNIFAC-LLE, whose
// parameters are fitted to liquid-liquid data (81.5 C); 0.1 K for the pure
// liquids. A phase's own references to the vapour (the saturated vapour's
// fugacity coefficient of a standard state) reach the chosen vapour model,
// so the keys of one liquid family agree whatever their vapour.
TEST_F(CatalogueKeys, EveryKeyBuildsThroughItsModelFilesAndFlashesPlausibly) {
    const std::vector<KeyModels> table = ReadTable();
    ASSERT_GE(table.size(), 90u);
    std::map<Check, FluidPackage*> packages;
    auto packageFor = [&](Check c) {
        FluidPackage*& fp = packages[c];
        if (fp) return fp;
        fp = m_fpm->CreateFluidPackage();
        std::vector<long> ids = c == Check::PropanePsat          ? std::vector<long>{kPropane}
                                : c == Check::EthanolWaterBubble ? std::vector<long>{kEthanol, kWater}
                                : c == Check::EthanolBoiling     ? std::vector<long>{kEthanol}
                                                                 : std::vector<long>{kWater};
        for (long id : ids) EXPECT_TRUE(fp->AddComponent(id)) << id;
        fp->RebuildSelectedComps();
        return fp;
    };
    int checked = 0;
    for (const KeyModels& k : table) {
        const Check c = CheckOf(k);
        FluidPackage* fp = packageFor(c);
        Choose(fp, k);
        ASSERT_NE(fp->GetFlashManager(), nullptr) << k.key;
        double value = NAN, published = NAN, tol = NAN;
        switch (c) {
            case Check::PropanePsat: {
                published = 996.8;
                tol = (k.liquid == "Redlich-Kwong"                                   ? 0.20
                       : k.liquid == "Regular Solution" || k.liquid == "Grayson-Streed" ? 0.05
                                                                                      : 0.03) *
                      published;
                value = Boundary([&](double P) {
                                     return VapourFraction(fp->GetFlashManager(), fp->CompList(), {1.0}, 300.0, P) > 0.5;
                                 },
                                 published - tol, published + tol, tol / 8.0);
                break;
            }
            case Check::EthanolWaterBubble: {
                published = 79.8;
                tol = k.liquid == "UNIFAC LLE" ? 3.0 : 1.0;
                value = Boundary([&](double t) {
                                     return VapourFraction(fp->GetFlashManager(), fp->CompList(), {0.508, 0.492},
                                                           t + 273.15, 101.325) > 1e-9;
                                 },
                                 published - tol, published + tol, tol / 8.0);
                break;
            }
            case Check::EthanolBoiling:
            case Check::WaterBoiling: {
                published = c == Check::EthanolBoiling ? 78.29 : 99.97;
                tol = 0.1;
                value = Boundary([&](double t) {
                                     return VapourFraction(fp->GetFlashManager(), fp->CompList(), {1.0}, t + 273.15,
                                                           101.325) > 0.5;
                                 },
                                 published - tol, published + tol, tol / 8.0);
                break;
            }
        }
        EXPECT_TRUE(std::isfinite(value)) << k.key;
        EXPECT_NEAR(value, published, tol) << k.key << " (" << k.liquid << "-" << k.vapour << ")";
        std::printf("%-10s %-24s %-16s %9.3f (published %.2f)\n", k.key.c_str(), k.liquid.c_str(), k.vapour.c_str(),
                    value, published);
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(table.size()));
}
