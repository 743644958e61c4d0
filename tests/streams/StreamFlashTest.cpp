// Streams solved by the real flash on a Peng-Robinson package: the stream's
// results against the independent flash of the tests, the bulk
// properties as the fraction-weighted phase values, a bubble point, and the
// Z factor of a nearly ideal gas.
#include <algorithm>
#include <cmath>

#include "StreamCase.h"
#include "support/PengRobinson.h"
#include "support/TextbookAntoine.h"

using namespace streamtest;
using namespace FenwixEnums;
using namespace prcheck;

namespace {

std::unique_ptr<QuarnStream> HostStream(FluidPackage* fp, const std::vector<double>& z) {
    auto s = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    s->SetFluidPackage(fp, 1);
    for (size_t i = 0; i < z.size(); ++i) s->SetDisplayComposition(0, static_cast<int>(i), z[i]);
    EXPECT_TRUE(s->Message("AcceptComp"));
    return s;
}

std::vector<int> StateFlagsOf(const QuarnStream& s) {
    return {s.SpecFlag(0), s.SpecFlag(1), s.SpecFlag(2), s.SpecFlag(3), s.SpecFlag(4)};
}

}  // namespace

TEST_F(StreamCase, PropaneButaneOnPengRobinson) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = HostStream(fp, {0.4, 0.6});
    s->Pressure(500.0);
    s->Temperature(300.0);
    ASSERT_EQ(s->StatusText(), "SolvedQuarnStream");
    ASSERT_EQ(s->PhaseCount(), 3);

    // The independent flash with the project's k_ij 0.0033 (binary_pr_kij.csv,
    // DECHEMA via ChemSep) and the database's critical constants.
    const std::vector<Critical> c{Constants(fp, 0), Constants(fp, 1)};
    std::vector<double> y;
    const double beta = PRFlash(c, 0.0033, 300.0, 500.0, {0.4, 0.6}, y);
    EXPECT_NEAR(beta, 0.189, 0.003);  // the published figure
    EXPECT_NEAR(y[0], 0.634, 0.003);
    const int v = s->PhaseIndex(Vapour, 1);
    ASSERT_GT(v, 0);
    EXPECT_NEAR(s->VapFraction(), beta, 0.003);
    EXPECT_NEAR(s->DisplayComposition(v, 0), y[0], 0.003);

    // The bulk enthalpy is the fraction-weighted sum of the phase enthalpies.
    const int l = s->PhaseIndex(Liquid1, 1);
    ASSERT_GT(l, 0);
    const double Hbulk = s->PhaseMoleEnthalpy(0);
    const double Hmix = s->StreamCalculation::PhaseMoleFraction(v) * s->PhaseMoleEnthalpy(v) +
                        s->StreamCalculation::PhaseMoleFraction(l) * s->PhaseMoleEnthalpy(l);
    ASSERT_NE(Hbulk, kEmpty);
    EXPECT_NEAR(Hbulk, Hmix, 1e-9 * std::fabs(Hmix));
    // Molar mass of the feed: 0.4 x 44.09562 + 0.6 x 58.1222 kg/kmol
    // (components.csv, ChemSep 8.32).
    EXPECT_NEAR(s->PhaseMoleWeight(0), 0.4 * 44.09562 + 0.6 * 58.1222, 1e-6);
    // Mass flow from a mole flow of 10 kmol/h.
    s->SetFeedMoleFlow(10.0);
    EXPECT_NEAR(s->Value(VarDescription(Text(":MassFlow.300.0"))), 10.0 * (0.4 * 44.09562 + 0.6 * 58.1222), 1e-5);

    // Bubble point at 300 K: 539 kPa.
    s->SetStreamFlashType(TVFlash, false);
    s->VapourFraction(0.0);
    ASSERT_EQ(s->StatusText(), "SolvedQuarnStream");
    EXPECT_NEAR(s->Pressure(), 539.0, 0.005 * 539.0);
    EXPECT_EQ(StateFlagsOf(*s), (std::vector<int>{1, 1, 0, 0, 0}));
}

TEST_F(StreamCase, NearlyIdealGasHasZOfOne) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto s = HostStream(fp, {1.0});
    // Methane at 300 K and 0.1 kPa: B P / RT is about -2e-6.
    s->Pressure(0.1);
    s->Temperature(300.0);
    ASSERT_EQ(s->StatusText(), "SolvedQuarnStream");
    EXPECT_NEAR(s->PhaseZFactor(0), 1.0, 2e-5);
    EXPECT_NEAR(s->PhaseMoleDensity(0), 0.1 / (R * 300.0), 2e-5 * 0.1 / (R * 300.0));
    EXPECT_DOUBLE_EQ(s->VapFraction(), 1.0);
}

TEST_F(StreamCase, RaoultsLawOnTheIdealPackage) {
    FluidPackage* fp = Package({textbook::kAcetonitrile, textbook::kNitromethane});
    textbook::UseExampleAntoine(fp->CompList());
    ASSERT_TRUE(SetModels(fp, "Ideal Gas", "Ideal Solution"));

    // Bubble point of x1 = 0.6 at 75 C: 66.72 kPa, y1 0.7483.
    auto s = HostStream(fp, {0.6, 0.4});
    s->Temperature(348.15);
    s->SetStreamFlashType(TVFlash, false);
    s->VapourFraction(0.0);
    ASSERT_EQ(s->StatusText(), "SolvedQuarnStream");
    EXPECT_NEAR(s->Pressure(), 66.72, 0.01);
    const int v = s->PhaseIndex(Vapour, 1);
    ASSERT_GT(v, 0);
    EXPECT_NEAR(s->DisplayComposition(v, 0), 0.7483, 1e-4);

    // Dew point of y1 = 0.6 at 75 C: 59.74 kPa, x1 0.4308.
    auto d = HostStream(fp, {0.6, 0.4});
    d->Temperature(348.15);
    d->SetStreamFlashType(TVFlash, false);
    d->VapourFraction(1.0);
    ASSERT_EQ(d->StatusText(), "SolvedQuarnStream");
    EXPECT_NEAR(d->Pressure(), 59.74, 0.01);
    const int l = d->PhaseIndex(Liquid1, 1);
    ASSERT_GT(l, 0);
    EXPECT_NEAR(d->DisplayComposition(l, 0), 0.4308, 1e-4);

    // Bubble temperature of x1 = 0.6 at 70 kPa: 76.42 C.
    auto t = HostStream(fp, {0.6, 0.4});
    t->Pressure(70.0);
    t->SetStreamFlashType(PVFlash, false);
    t->VapourFraction(0.0);
    ASSERT_EQ(t->StatusText(), "SolvedQuarnStream");
    EXPECT_NEAR(t->Temperature() - 273.15, 76.42, 0.01);
}

TEST_F(StreamCase, WaterBoilsAtItsNormalBoilingPointOnTheSteamPackage) {
    FluidPackage* fp = Package({kWater});
    ASSERT_TRUE(SetModels(fp, "Steam", "Steam"));
    auto s = HostStream(fp, {1.0});
    s->Pressure(101.325);
    s->SetStreamFlashType(PVFlash, false);
    s->VapourFraction(0.0);
    ASSERT_EQ(s->StatusText(), "SolvedQuarnStream");
    // IFC-67 puts the normal boiling point at 100.00 C on its temperature
    // scale (IAPWS-95 on ITS-90 gives 99.974 C).
    EXPECT_NEAR(s->Temperature(), 373.15, 0.001);
}

TEST_F(StreamCase, IdealGasStreamHasZOfOne) {
    FluidPackage* fp = Package({kMethane, kEthane});
    ASSERT_TRUE(SetModels(fp, "Ideal Gas", "Ideal Solution"));
    auto s = HostStream(fp, {0.7, 0.3});
    s->Pressure(500.0);
    s->Temperature(300.0);
    ASSERT_EQ(s->StatusText(), "SolvedQuarnStream");
    EXPECT_DOUBLE_EQ(s->VapFraction(), 1.0);
    EXPECT_NEAR(s->PhaseZFactor(0), 1.0, 2e-5);
    EXPECT_NEAR(s->PhaseMoleDensity(0), 500.0 / (R * 300.0), 2e-5 * 500.0 / (R * 300.0));
}
