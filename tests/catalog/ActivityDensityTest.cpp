// Liquid densities of the activity packages at 25 C and 101.325 kPa (their
// Rackett volume with each component's Z_RA from its density equation)
// against published densities, within 1 %.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "CatalogCase.h"
#include "components/ComponentInfo.h"

using namespace catalogtest;
using namespace FenwixEnums;

namespace {

class ActivityDensity : public CatalogCase {};
constexpr long kMethanol = 29, kAcetone = 600;

}  // namespace

// Published densities at 25 C: water 997.05 kg/m3 (IAPWS-95), ethanol
// 785.1, acetone 784.5 and methanol 786.6 kg/m3 (CRC Handbook of Chemistry
// and Physics); 50 mol % ethanol in water (71.89 % by mass) 858.6 kg/m3:
// 862.8 kg/m3 at 20 C interpolated in Perry's table of ethanol-water
// densities (70 %: 0.867, 75 %: 0.856 g/cm3) less its fall of 4.2 kg/m3 to
// 25 C. Ideal mixing of the pure volumes would give 835 kg/m3, 2.8 % low.
TEST_F(ActivityDensity, PureLiquidsAndEthanolWaterWithinOnePercentAt25C) {
    const struct {
        const char* name;
        std::vector<long> ids;
        std::vector<double> x;
        double published;  // kg/m3
    } cases[] = {{"water", {kWater}, {1.0}, 997.05},
                 {"ethanol", {kEthanol}, {1.0}, 785.1},
                 {"acetone", {kAcetone}, {1.0}, 784.5},
                 {"methanol", {kMethanol}, {1.0}, 786.6},
                 {"ethanol/water", {kEthanol, kWater}, {0.5, 0.5}, 858.6}};
    for (const char* key : {"nrtl", "uqpoy", "wilpoy", "univle"}) {
        for (const auto& c : cases) {
            Components(c.ids);
            PropertyPackage* pp = m_cm->GetPP(Text(key));
            ASSERT_NE(pp, nullptr) << key;
            PropertyInfo& state = State(298.15, 101.325, c.x);
            double mw = 0.0;
            for (size_t i = 0; i < c.ids.size(); ++i)
                mw += c.x[i] * m_cm->Comp(static_cast<int>(i))->BasicGet(MolecularWeight);
            const double rho = Scalar(pp, Liquid1, Density, state) * mw;  // kmol/m3 to kg/m3
            EXPECT_NEAR(rho / c.published, 1.0, 0.01) << key << " " << c.name << " " << rho;
            if (std::string(key) == "nrtl") std::printf("%s: %.1f kg/m3 (published %.1f)\n", c.name, rho, c.published);
        }
    }
}
