// Saturation points on the work stream of a Peng-Robinson package of
// propane and n-butane, against the library's own flash and an independent
// Peng-Robinson solution.
#include "FPDataCase.h"
#include "support/PengRobinson.h"
#include "regression/SaturationPoint.h"

using namespace fptest;
using namespace prcheck;

namespace {
// k_ij of propane/n-butane: 0.0033 (binary_pr_kij.csv, DECHEMA via ChemSep).
constexpr double kKij = 0.0033;

std::vector<int> Flags(const QuarnStream& s) {
    return {s.SpecFlag(0), s.SpecFlag(1), s.SpecFlag(2), s.SpecFlag(3), s.SpecFlag(4)};
}

// The library's own saturation flash on a fresh internal stream.
double OwnFlash(FluidPackage* fp, QuarnFlashType type, double fixed, double vf, const std::vector<double>& z,
                bool temperatureGiven) {
    QuarnStream s(nullptr, QuarnStreamObject, true, false);
    s.SetFluidPackage(fp, 1);
    s.Pressure(-32767.0);
    s.Temperature(-32767.0);
    s.VapourFraction(vf);
    s.SetFeedComposition(z.data());
    s.SetStreamFlashType(type, false);
    if (temperatureGiven) {
        s.Temperature(fixed);
        return s.Pressure();
    }
    s.Pressure(fixed);
    return s.Temperature();
}
}  // namespace

TEST_F(FPDataCase, SaturationPointsOnPengRobinson) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    QuarnStream* s = owner->GetStream();
    const std::vector<Critical> c{Constants(fp, 0), Constants(fp, 1)};
    const std::vector<double> z{0.4, 0.6};

    // Bubble pressure at 300 K.
    SaturationPressure bubbleP(s, 0.0);
    const double Pb = bubbleP.Calculate(300.0, z.data());
    std::vector<double> y;
    const double PbRef = PRSaturationPressure(c, kKij, 300.0, z, false, y);
    EXPECT_NEAR(PbRef, 539.0, 0.005 * 539.0);  // the published figure of the flash tests
    EXPECT_NEAR(Pb, PbRef, 1e-6 * PbRef);
    EXPECT_NEAR(Pb, OwnFlash(fp, TVFlash, 300.0, 0.0, z, true), 1e-9 * Pb);
    const double* yc = bubbleP.PhaseComposition(0);
    ASSERT_NE(yc, nullptr);
    EXPECT_NEAR(yc[0], y[0], 1e-6);
    // The calculator left T and the vapour fraction as the fixed variables
    // (flags: vapour fraction, T, P, H, S): the stream's check emptied the
    // pressure it no longer counts and rebuilt the flags.
    EXPECT_EQ(Flags(*s), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(s->Temperature(), 300.0);
    EXPECT_EQ(s->Status(), StreamCalculation::Solved);

    // Dew pressure at 300 K: the library's flash and the independent one.
    SaturationPressure dewP(s, 1.0);
    const double Pd = dewP.Calculate(300.0, z.data());
    std::vector<double> x;
    const double PdRef = PRSaturationPressure(c, kKij, 300.0, z, true, x, 400.0);
    EXPECT_LT(Pd, Pb);
    EXPECT_NEAR(Pd, PdRef, 1e-6 * PdRef);
    EXPECT_NEAR(Pd, OwnFlash(fp, TVFlash, 300.0, 1.0, z, true), 1e-9 * Pd);
    const double* xc = dewP.PhaseComposition(1);
    ASSERT_NE(xc, nullptr);
    EXPECT_NEAR(xc[0], x[0], 1e-6);
    EXPECT_EQ(Flags(*s), (std::vector<int>{1, 1, 0, 0, 0}));

    // Bubble and dew temperatures at the bubble and dew pressures give 300 K back.
    SaturationTemperature bubbleT(s, 0.0), dewT(s, 1.0);
    const double Tb = bubbleT.Calculate(Pb, z.data());
    EXPECT_NEAR(Tb, 300.0, 1e-6);
    EXPECT_NEAR(Tb, OwnFlash(fp, PVFlash, Pb, 0.0, z, false), 1e-9 * Tb);
    EXPECT_EQ(Flags(*s), (std::vector<int>{1, 0, 1, 0, 0}));
    const double Td = dewT.Calculate(Pd, z.data());
    EXPECT_NEAR(Td, 300.0, 1e-6);
    EXPECT_NEAR(Td, OwnFlash(fp, PVFlash, Pd, 1.0, z, false), 1e-9 * Td);

    // Above both critical temperatures there is no bubble point: the empty
    // value (negative), and no phase composition.
    const double none = bubbleP.Calculate(500.0, z.data());
    EXPECT_LT(none, 0.0);
    EXPECT_EQ(bubbleP.PhaseComposition(0), nullptr);
    // It recovers on the next point.
    EXPECT_NEAR(bubbleP.Calculate(300.0, z.data()), Pb, 1e-9 * Pb);
}

