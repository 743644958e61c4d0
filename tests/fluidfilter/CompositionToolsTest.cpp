// The filter's composition tools: conversions between mole, mass and
// liquid-volume bases and between fractions and flows, the simplex tests,
// the step to the edge of the simplex and the hydrocarbon and hypothetical
// component lists.
#include <cmath>
#include <vector>

#include "FluidFilterCase.h"

using namespace fftest;

namespace {

class CompositionToolsTest : public FluidFilterCase {
protected:
    // A filter over the package's components, all switched in.
    void Bind(const std::vector<long>& ids) {
        m_fp = Package(ids);
        ASSERT_NE(m_fp, nullptr);
        m_filter.SetFluidPackage(m_fp, 0);
        ASSERT_EQ(m_filter.GetNumberOfComponents(), ids.size());
    }
    void TearDown() override {
        m_filter.SetAllComponents(0);
        FluidFilterCase::TearDown();
    }
    FluidPackage* m_fp = nullptr;
    KovrinFluidFilter m_filter;
};

}  // namespace

// Molecular weights of the case's database (ChemSep 8.32, components.csv).
constexpr double kMWEthanol = 46.06844, kMWWater = 18.01528;

TEST_F(CompositionToolsTest, MoleMassAndFlowConversions) {
    Bind({kEthanol, kWater});
    ASSERT_NEAR(m_filter.BasicProperty(0, FenwixEnums::MolecularWeight), kMWEthanol, 1e-9);
    ASSERT_NEAR(m_filter.BasicProperty(1, FenwixEnums::MolecularWeight), kMWWater, 1e-9);

    // Mole fractions with a total flow of 10 kmol to mass fractions: the
    // total becomes the mass flow, sum z_i MW_i x 10.
    double x[] = {0.5, 0.5};
    double total = 10.0;
    ZtBasisType from = MoleFractionBasis, to = MassFractionBasis;
    m_filter.SwitchBasisFromTo(x, total, from, to);
    const double mass = 0.5 * kMWEthanol + 0.5 * kMWWater;
    EXPECT_EQ(from, MassFractionBasis);
    EXPECT_NEAR(x[0], 0.5 * kMWEthanol / mass, 1e-12);
    EXPECT_NEAR(x[1], 0.5 * kMWWater / mass, 1e-12);
    EXPECT_NEAR(total, 10.0 * mass, 1e-9);

    // 50 mass % ethanol in water: x_ethanol = 0.281115 with MW 46.069 and
    // 18.015 (a hand calculation, (0.5/46.069)/(0.5/46.069 + 0.5/18.015));
    // the database's molecular weights move the sixth digit by 7e-6.
    double w[] = {0.5, 0.5};
    from = MassFractionBasis;
    to = MoleFractionBasis;
    m_filter.SwitchBasisFromTo(w, from, to);
    EXPECT_EQ(from, MoleFractionBasis);
    EXPECT_NEAR(w[0], 0.281115, 1e-5);
    EXPECT_NEAR(w[0] + w[1], 1.0, 1e-15);

    // Mole fractions to mole flows with a total of 0: refused.
    double y[] = {0.25, 0.75};
    double zero = 0.0;
    from = MoleFractionBasis;
    to = MoleFlowBasis;
    m_filter.SwitchBasisFromTo(y, zero, from, to);
    EXPECT_EQ(to, MoleFractionBasis);
    EXPECT_EQ(from, MoleFractionBasis);
    EXPECT_EQ(y[1], 0.75);

    // Mass flows {3, 7} with a stated total of 9: the total is the sum, 10.
    double f[] = {3.0, 7.0};
    double nine = 9.0;
    from = MassFlowBasis;
    to = MassFractionBasis;
    m_filter.SwitchBasisFromTo(f, nine, from, to);
    EXPECT_EQ(from, MassFractionBasis);
    EXPECT_DOUBLE_EQ(nine, 10.0);
    EXPECT_DOUBLE_EQ(f[0], 0.3);
    EXPECT_DOUBLE_EQ(f[1], 0.7);

    // Fractions with a total to flows and back.
    double g[] = {0.2, 0.8};
    double five = 5.0;
    from = MoleFractionBasis;
    to = MoleFlowBasis;
    m_filter.SwitchBasisFromTo(g, five, from, to);
    EXPECT_EQ(from, MoleFlowBasis);
    EXPECT_DOUBLE_EQ(g[1], 4.0);

    // The three-argument form has no total: it refuses every change between
    // fractions and flows of one quantity and performs the others.
    for (auto pair : {std::make_pair(MoleFractionBasis, MoleFlowBasis),
                      std::make_pair(MassFlowBasis, MassFractionBasis)}) {
        double h[] = {0.4, 0.6};
        from = pair.first;
        to = pair.second;
        m_filter.SwitchBasisFromTo(h, from, to);
        EXPECT_EQ(to, pair.first);
        EXPECT_EQ(h[0], 0.4);
    }
    // An empty entry or a code outside 0 to 5 changes nothing.
    double e[] = {-32767.0, 0.5};
    from = MoleFractionBasis;
    to = MassFractionBasis;
    m_filter.SwitchBasisFromTo(e, from, to);
    EXPECT_EQ(from, MoleFractionBasis);
    EXPECT_EQ(to, MassFractionBasis);
    to = static_cast<ZtBasisType>(9);
    m_filter.SwitchBasisFromTo(x, from, to);
    EXPECT_EQ(from, MoleFractionBasis);
}

TEST_F(CompositionToolsTest, LiquidVolumeFractionsUseTheStandardLiquidDensity) {
    Bind({kEthanol, kWater});
    const double rho0 = m_filter.BasicProperty(0, FenwixEnums::StdLiquidDensity);
    const double rho1 = m_filter.BasicProperty(1, FenwixEnums::StdLiquidDensity);
    ASSERT_GT(rho0, 0.0);
    ASSERT_GT(rho1, 0.0);
    // Mole fractions to liquid-volume fractions: z_i MW_i / rho_i, normalised.
    double x[] = {0.3, 0.7};
    ZtBasisType from = MoleFractionBasis, to = LiquidVolumeFractionBasis;
    m_filter.SwitchBasisFromTo(x, from, to);
    const double v0 = 0.3 * kMWEthanol / rho0, v1 = 0.7 * kMWWater / rho1;
    EXPECT_NEAR(x[0], v0 / (v0 + v1), 1e-12);
    // And back.
    from = LiquidVolumeFractionBasis;
    to = MoleFractionBasis;
    m_filter.SwitchBasisFromTo(x, from, to);
    EXPECT_NEAR(x[0], 0.3, 1e-12);
}

TEST_F(CompositionToolsTest, SimplexTestsAndClipping) {
    Bind({kEthanol, kWater});
    const double inside[] = {0.5, 0.5}, nearEdge[] = {0.005, 0.995};
    EXPECT_TRUE(m_filter.InComponentSpace(inside, 0.01));
    EXPECT_FALSE(m_filter.InComponentSpace(nearEdge, 0.01));
    EXPECT_TRUE(m_filter.InComponentSpace(nearEdge, 0.0));

    double clipped[] = {-0.1, 0.3, 0.5};
    m_filter.ZeroNegVals(3, clipped);
    EXPECT_EQ(clipped[0], 0.0);
    EXPECT_DOUBLE_EQ(clipped[1], 0.375);
    EXPECT_DOUBLE_EQ(clipped[2], 0.625);
    // Nothing positive: the entries are clipped and not divided by zero.
    double none[] = {-0.1, 0.0};
    m_filter.ZeroNegVals(2, none);
    EXPECT_EQ(none[0], 0.0);
    EXPECT_EQ(none[1], 0.0);
}

TEST_F(CompositionToolsTest, StepToTheEdgeOfTheSimplex) {
    Bind({kEthanol, kWater, kMethane});
    // (0.2, 0.3, 0.5) along (-0.1, 0.05, 0.05): the first fraction reaches 0 at t = 2.
    double x[] = {0.2, 0.3};
    double d[] = {-0.1, 0.05};
    EXPECT_DOUBLE_EQ(m_filter.DistanceToSpaceEdge(x, d, 0), 2.0);
    // The last fraction decreasing: t = y3 / sum(d) = 0.5 / 0.1.
    double x2[] = {0.2, 0.3};
    double d2[] = {0.05, 0.05};
    EXPECT_DOUBLE_EQ(m_filter.DistanceToSpaceEdge(x2, d2, 0), 5.0);
    // A direction of length 0.
    double zeroD[] = {0.0, 0.0};
    EXPECT_EQ(m_filter.DistanceToSpaceEdge(x, zeroD, 0), 0.0);
    // On the face x1 = 0 a direction that leaves the simplex: refused
    // without projection, bent along the face with it.
    double onFace[] = {0.0, 0.4};
    double out[] = {-0.1, 0.1};
    EXPECT_EQ(m_filter.DistanceToSpaceEdge(onFace, out, 0), 0.0);
    double out2[] = {-0.1, 0.1};
    const double t = m_filter.DistanceToSpaceEdge(onFace, out2, 1);
    EXPECT_EQ(out2[0], 0.0);
    EXPECT_NEAR(t, 0.6 / 0.1, 1e-12) << "along the face until the last fraction is used up";
    // A point outside the simplex is first moved onto it.
    double outside[] = {-0.2, 0.6};
    double d3[] = {0.1, -0.1};
    EXPECT_GT(m_filter.DistanceToSpaceEdge(outside, d3, 0), 0.0);
    EXPECT_EQ(outside[0], 0.0);
    EXPECT_NEAR(outside[1], 0.5, 1e-12) << "(0, 0.6, 0.6) scaled to sum 1";

    // One component in: no direction to move in.
    m_filter.FilterComponent(1, 0, 1);
    m_filter.FilterComponent(2, 0, 1);
    double one[] = {1.0};
    double dOne[] = {0.1};
    EXPECT_EQ(m_filter.DistanceToSpaceEdge(one, dOne, 1), 0.0);
}

TEST_F(CompositionToolsTest, HydrocarbonAndHypotheticalLists) {
    Bind({kMethane, kEthanol, kHexane, kWater});
    EXPECT_EQ(m_filter.NumberOfHypos(), 0);
    EXPECT_EQ(m_filter.LightHypoNBP(0, nullptr), 10000.0);
    EXPECT_FALSE(m_filter.IsComponentHypo(0));
    // The library hydrocarbons (family 0) lighter than the limit, in filter
    // order: methane and n-hexane, then methane alone below n-hexane's
    // normal boiling point (341.9 K).
    const int all = m_filter.NumberOfLibraryHydrocarbon(1000.0);
    ASSERT_EQ(all, 2);
    std::vector<int> list(3, -1);
    m_filter.CreateNonHypoHCList(list.data(), 1000.0);
    EXPECT_EQ(list, (std::vector<int>{0, 2, -1}));
    EXPECT_EQ(m_filter.NumberOfLibraryHydrocarbon(300.0), 1);
    // A limit below methane's normal boiling point (111.7 K) leaves none.
    EXPECT_EQ(m_filter.NumberOfLibraryHydrocarbon(100.0), 0);
    std::vector<int> hypos(1, -1);
    m_filter.CreateHypoList(hypos.data());
    EXPECT_EQ(hypos[0], -1);
}
