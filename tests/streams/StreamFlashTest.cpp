// Streams solved by the real flash on a Peng-Robinson package: the stream's
// results against an independent flash written out here, the bulk
// properties as the fraction-weighted phase values, a bubble point, and the
// Z factor of a nearly ideal gas.
#include <algorithm>
#include <cmath>

#include "StreamCase.h"
#include "support/TextbookAntoine.h"

using namespace streamtest;
using namespace FenwixEnums;

namespace {

constexpr double R = 8.31432;  // kJ/(kmol K), the library's gas constant

struct Critical {
    double Tc, Pc, w;  // K, kPa, -
};

// ln phi_i of Peng-Robinson (Omega_a 0.457235, Omega_b 0.077796, slope
// 0.37464 + 1.54226 w - 0.26992 w^2, a_ij = sqrt(a_i a_j)(1 - k_ij)); the
// largest root for the vapour, the smallest above B for the liquid.
std::vector<double> PRLnPhi(const std::vector<Critical>& c, double kij, double T, double P,
                            const std::vector<double>& x, bool vapour) {
    const size_t n = c.size();
    std::vector<double> ai(n), bi(n);
    for (size_t i = 0; i < n; ++i) {
        const double m = 0.37464 + 1.54226 * c[i].w - 0.26992 * c[i].w * c[i].w;
        const double sa = 1.0 + m * (1.0 - std::sqrt(T / c[i].Tc));
        ai[i] = 0.457235 * R * R * c[i].Tc * c[i].Tc / c[i].Pc * sa * sa;
        bi[i] = 0.077796 * R * c[i].Tc / c[i].Pc;
    }
    double a = 0.0, b = 0.0;
    std::vector<double> S(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        b += x[i] * bi[i];
        for (size_t j = 0; j < n; ++j) S[i] += x[j] * std::sqrt(ai[i] * ai[j]) * (i == j ? 1.0 : 1.0 - kij);
        a += x[i] * S[i];
    }
    const double A = a * P / (R * R * T * T), B = b * P / (R * T);
    // Z^3 - (1 - B) Z^2 + (A - 3B^2 - 2B) Z - (AB - B^2 - B^3) = 0 by Newton
    // from the vapour or the liquid side.
    auto f = [&](double z) { return ((z - (1.0 - B)) * z + (A - 3 * B * B - 2 * B)) * z - (A * B - B * B - B * B * B); };
    auto df = [&](double z) { return (3 * z - 2 * (1.0 - B)) * z + (A - 3 * B * B - 2 * B); };
    double Z = vapour ? 1.0 : B * 1.01;
    for (int it = 0; it < 200; ++it) {
        const double dz = f(Z) / df(Z);
        Z -= dz;
        if (!vapour && Z <= B) Z = B * 1.0001;
        if (std::fabs(dz) < 1e-15) break;
    }
    const double s2 = std::sqrt(2.0);
    const double L = std::log((Z + (1.0 + s2) * B) / (Z + (1.0 - s2) * B));
    std::vector<double> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = bi[i] / b * (Z - 1.0) - std::log(Z - B) - A / (2.0 * s2 * B) * (2.0 * S[i] / a - bi[i] / b) * L;
    return out;
}

// Two-phase PT flash by successive substitution on K = phi_L / phi_V with
// Rachford-Rice; the vapour fraction and the vapour composition.
double PRFlash(const std::vector<Critical>& c, double kij, double T, double P, const std::vector<double>& z,
               std::vector<double>& y) {
    const size_t n = z.size();
    std::vector<double> K(n), x(n);
    for (size_t i = 0; i < n; ++i) K[i] = c[i].Pc / P * std::exp(5.373 * (1.0 + c[i].w) * (1.0 - c[i].Tc / T));
    y.assign(n, 0.0);
    double beta = 0.5;
    for (int it = 0; it < 500; ++it) {
        // Rachford-Rice by bisection on sum z (K - 1) / (1 + beta (K - 1)) = 0.
        double lo = 0.0, hi = 1.0;
        for (int k = 0; k < 200; ++k) {
            beta = 0.5 * (lo + hi);
            double g = 0.0;
            for (size_t i = 0; i < n; ++i) g += z[i] * (K[i] - 1.0) / (1.0 + beta * (K[i] - 1.0));
            (g > 0.0 ? lo : hi) = beta;
        }
        for (size_t i = 0; i < n; ++i) {
            x[i] = z[i] / (1.0 + beta * (K[i] - 1.0));
            y[i] = K[i] * x[i];
        }
        const std::vector<double> lv = PRLnPhi(c, kij, T, P, y, true), ll = PRLnPhi(c, kij, T, P, x, false);
        double change = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double next = std::exp(ll[i] - lv[i]);
            change = std::max(change, std::fabs(next / K[i] - 1.0));
            K[i] = next;
        }
        if (change < 1e-13) break;
    }
    return beta;
}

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

Critical Constants(FluidPackage* fp, int i) {
    ComponentInfo* c = (*fp->CompList())[i]->GetComponent();
    return {c->BasicGet(CriticalTemperature), c->BasicGet(CriticalPressure), c->BasicGet(AcentricFactor)};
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
    EXPECT_NEAR(beta, 0.189, 0.003);  // the published figure the issue gives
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
