// The Peneloux-translated Peng-Robinson package: a component's shift is
// estimated from its liquid density at min(Tb - 1 K, 288.15 K) when its
// normal boiling point is at least 269.15 K and its critical temperature
// above 288.15 K, and is 0 for lighter components, whose liquid is then the
// plain Peng-Robinson root; the liquid viscosity is the corresponding-states
// correlation of the other liquids (the family's own Pnlx_LiqViscosity runs
// the vapour correlation on the liquid density and answers no package).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "CatalogCase.h"
#include "components/ComponentInfo.h"
#include "framework/Property.h"

using namespace catalogtest;
using namespace FenwixEnums;

namespace {
class Peneloux : public CatalogCase {};
}  // namespace

// n-hexane at 25 C: 654.8 kg/m3 (CRC Handbook); the shifted liquid is within
// 0.3 % of it (654.2) where the plain Peng-Robinson root is 1 % high (661.2).
// Propane (Tb 231 K) keeps no shift: both packages give the same liquid.
TEST_F(Peneloux, ShiftForHexaneNoneForPropane) {
    Components({kHexane});
    PropertyPackage* pnlx = m_cm->GetPP(Text("PR-pnlx"));
    PropertyPackage* pr = m_cm->GetPP(Text("preos"));
    ASSERT_NE(pnlx, nullptr);
    ASSERT_NE(pr, nullptr);
    const double mw = m_cm->Comp(0)->BasicGet(MolecularWeight);
    const double shifted = Scalar(pnlx, Liquid1, Density, State(298.15, 101.325, {1.0})) * mw;
    const double plain = Scalar(pr, Liquid1, Density, State(298.15, 101.325, {1.0})) * mw;
    EXPECT_NE(m_cm->Comp(0)->BasicGet(PenelouxVolumeTranslation), 0.0);
    EXPECT_NEAR(shifted / 654.8, 1.0, 0.003) << shifted;
    EXPECT_GT(std::fabs(plain / 654.8 - 1.0), std::fabs(shifted / 654.8 - 1.0));
    std::printf("n-hexane 25 C: Peneloux %.1f, Peng-Robinson %.1f kg/m3\n", shifted, plain);

    Components({kPropane});
    pnlx = m_cm->GetPP(Text("PR-pnlx"));
    pr = m_cm->GetPP(Text("preos"));
    const double a = Scalar(pnlx, Liquid1, Density, State(298.15, 1500.0, {1.0}));
    const double b = Scalar(pr, Liquid1, Density, State(298.15, 1500.0, {1.0}));
    EXPECT_EQ(m_cm->Comp(0)->BasicGet(PenelouxVolumeTranslation), 0.0);
    EXPECT_DOUBLE_EQ(a, b);
    EXPECT_EQ(std::string(pnlx->GetMajorProp(Liquid1, Viscosity)->GetName()), "DROMILiqViscosity");
}
