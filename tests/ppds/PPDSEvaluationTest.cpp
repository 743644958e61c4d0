// PPDS property values of a binary record, the continuation past the
// limits, the least-squares fits, Lee-Kesler, COSTALD and the engine forms
// checked against published values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PPDSTestSupport.h"
#include "databases/PPDSConverter.h"
#include "databases/PPDSEvaluation.h"
#include "models/correlations/COSTALD.h"

namespace {

// R22 and R12 of the fixture, through the binary bank.
class PPDSEvaluationTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Copy({"fpcbank.dat", "fmpbank.dat", "casn.cmp"});
        plat::PPDSConverter conv(dir.Path());
        ASSERT_EQ(conv.BuildBinaryBank(), 0);
        ASSERT_TRUE(conv.LoadIndexTable());
        ASSERT_TRUE(conv.LoadRecord(0, r22));
        ASSERT_TRUE(conv.LoadRecord(1, r12));
    }
    ppdstest::TempDir dir;
    PPDSBankRecord r22, r12;
};

TEST(PPDSCorrelations, LeeKeslerAtTheAcentricFactorTemperature) {
    // Lee and Kesler, AIChE J. 21 (1975) 510: at Tr = 0.7 the correlation
    // reproduces Pitzer's definition log10 Pr = -(1 + omega) to 1e-5.
    struct Case {
        double w, lnPr;
    };
    for (const Case& k : {Case{0.0, -2.302575}, {0.2, -2.763072}}) {
        const double lnPr = std::log(plat::LeeKeslerReducedPressure(0.7, k.w));
        EXPECT_NEAR(lnPr, k.lnPr, 2e-6) << k.w;
        EXPECT_NEAR(lnPr, -std::log(10.0) * (1.0 + k.w), 1e-4) << k.w;
    }
}

TEST(PPDSCorrelations, CostaldSaturatedPropane) {
    // Propane, V* = 0.20008 m3/kmol and omega_SRK = 0.1532 (Hankinson and
    // Thomson, AIChE J. 25 (1979) 653, as in ../shared/data/components.csv),
    // Tc 369.83 K, Pc 4248 kPa, omega 0.152: the saturated liquid at 300 K
    // is 490 kg/m3 (NIST Webbook, propane saturation table) within 1 %.
    const double MW = 44.09562;
    const double rho = plat::PPDSCostaldDensity(300.0, 0.0, 369.83, 4248.0, 0.20008, 0.1532, 0.152) * MW;
    EXPECT_NEAR(rho, 490.0, 4.9);
    // Compressed to 10 MPa the liquid is denser; above Tr 0.9999 the density
    // is that at 0.9999.
    EXPECT_GT(plat::PPDSCostaldDensity(300.0, 10000.0, 369.83, 4248.0, 0.20008, 0.1532, 0.152) * MW, rho);
    const double atLimit =
        plat::PPDSCostaldDensity(0.9999 * 369.83, 0.0, 369.83, 4248.0, 0.20008, 0.1532, 0.152);
    for (double T : {369.82, 380.0})
        EXPECT_NEAR(plat::PPDSCostaldDensity(T, 0.0, 369.83, 4248.0, 0.20008, 0.1532, 0.152), atLimit,
                    1e-12 * atLimit);
}

TEST(PPDSCorrelations, ChapmanEnskogGasViscosity) {
    // Nitrogen, sigma 3.798 A and eps/k 71.4 K (Poling et al., 5th ed.,
    // Appendix B): 17.9 uPa s at 300 K (NIST Webbook, low pressure) within 2 %.
    const double c[10] = {3.798, 71.4};
    EXPECT_NEAR(plat::PPDSEngineForm(29, 300.0, c, 28.0134), 17.9e-6, 0.36e-6);
    EXPECT_TRUE(std::isnan(plat::PPDSEngineForm(30, 300.0, c)));
}

TEST(PPDSCorrelations, LeastSquaresForms) {
    // Exact data of each form give its coefficients back.
    std::vector<double> T(20), y(20), a;
    for (int k = 0; k < 20; ++k) T[static_cast<size_t>(k)] = 200.0 + 10.0 * k;
    auto fill = [&](auto f) {
        for (size_t k = 0; k < T.size(); ++k) y[k] = f(T[k]);
    };
    fill([](double t) { return 1.5 + 0.02 * t - 3e-5 * t * t + 4e-8 * t * t * t; });
    ASSERT_TRUE(plat::PPDSLeastSquares(T.data(), y.data(), 20, 1, 3, a));
    ASSERT_EQ(a.size(), 6u);
    EXPECT_NEAR(a[0], 1.5, 1e-6);
    EXPECT_NEAR(a[3], 4e-8, 1e-13);
    EXPECT_EQ(a[4], 0.0);

    fill([](double t) { return std::exp(20.0 - 3000.0 / t - 1.5 * std::log(t) + 2e-6 * t * t); });
    ASSERT_TRUE(plat::PPDSLeastSquares(T.data(), y.data(), 20, 2, 3, a));
    EXPECT_NEAR(a[0], 20.0, 1e-5);
    EXPECT_NEAR(a[1], -3000.0, 1e-3);
    EXPECT_NEAR(a[2], -1.5, 1e-6);
    EXPECT_NEAR(a[3], 2e-6, 1e-11);

    fill([](double t) { return std::exp(10.0 - 2000.0 / t + 1e4 / (t * t)); });
    ASSERT_TRUE(plat::PPDSLeastSquares(T.data(), y.data(), 20, 18, 2, a));
    ASSERT_EQ(a.size(), 5u);
    EXPECT_NEAR(a[1], -2000.0, 1e-4);
    EXPECT_NEAR(a[2], 1e4, 1e-2);

    std::vector<double> x(20);
    for (int k = 0; k < 20; ++k) x[static_cast<size_t>(k)] = 0.05 * k;
    for (size_t k = 0; k < x.size(); ++k) y[k] = 2.0 * std::exp(0.5 * std::log(1.0 - x[k]));
    ASSERT_TRUE(plat::PPDSLeastSquares(x.data(), y.data(), 20, 10, 1, a));
    EXPECT_NEAR(a[0], 2.0, 1e-9);
    EXPECT_NEAR(a[1], 0.5, 1e-9);

    // Forms the converter does not fit, a non-positive value of a logarithmic
    // form and too many terms give nothing.
    EXPECT_FALSE(plat::PPDSLeastSquares(T.data(), y.data(), 20, 5, 2, a));
    y[3] = -1.0;
    EXPECT_FALSE(plat::PPDSLeastSquares(T.data(), y.data(), 20, 2, 3, a));
    EXPECT_FALSE(plat::PPDSLeastSquares(T.data(), y.data(), 20, 1, 20, a));
}

TEST_F(PPDSEvaluationTest, PropertiesAgainstPublishedValues) {
    // R22 at its normal boiling point 232.35 K (CRC): one atmosphere and a
    // heat of vaporisation of 20.2 kJ/mol (CRC), both within 1 %.
    EXPECT_NEAR(plat::PPDSPropertyValue(38, 232.35, r22), 101.325, 1.0);
    EXPECT_NEAR(plat::PPDSPropertyValue(39, 232.35, r22), 20200.0, 202.0);
    // The PPDS10 density of the VDI Heat Atlas in kg/m3.
    const double t = 1.0 - 288.15 / 369.28;
    const double rho = 520.0 + 904.1321 * std::pow(t, 0.35) + 874.1686 * std::pow(t, 2.0 / 3.0) -
                       1176.1342 * t + 881.006 * std::pow(t, 4.0 / 3.0);
    EXPECT_NEAR(plat::PPDSPropertyValue(32, 288.15, r22), rho, 1e-9 * rho);
    // Ideal-gas Cp at 300 K: Poling Appendix A, 56.0 kJ/(kmol K), within 0.5 %.
    EXPECT_NEAR(plat::PPDSPropertyValue(35, 300.0, r22), 56.0, 0.28);
    // Liquid viscosity (PPDS9) in mPa s.
    const double x = (369.199 - 250.0) / (250.0 - 56.279);
    EXPECT_NEAR(plat::PPDSPropertyValue(34, 250.0, r22),
                1000.0 * 2.948e-05 * std::exp(2.50542 * std::cbrt(x) + 0.00079 * std::pow(x, 4.0 / 3.0)),
                1e-9);
    // Codes outside 31-40, blocks the record does not hold, unsupported forms.
    EXPECT_EQ(plat::PPDSPropertyValue(30, 300.0, r22), -3.0);
    EXPECT_EQ(plat::PPDSPropertyValue(41, 300.0, r22), -3.0);
    EXPECT_EQ(plat::PPDSPropertyValue(31, 300.0, r22), -3.0);  // no cp-liq block
    EXPECT_EQ(plat::PPDSPropertyValue(32, 300.0, r12), -3.0);  // no rholiq block
    PPDSBankRecord other = r22;
    other.blocks[PPDSBankRecord::bRholiq].form = 7;
    EXPECT_EQ(plat::PPDSPropertyValue(32, 300.0, other), -3.0);
}

TEST_F(PPDSEvaluationTest, ContinuationPastTheLimits) {
    const double lo = 170.0, hi = 369.3;
    // At the limit itself the equation is used.
    const double a[4] = {-6.99913, 1.23014, -2.49377, -2.21052};
    auto wagner = [&](double T) {
        const double s = 1.0 - T / 369.28;
        return 4983.31 *
               std::exp((a[0] * s + a[1] * std::pow(s, 1.5) + a[2] * std::pow(s, 3) + a[3] * std::pow(s, 6)) /
                        (T / 369.28));
    };
    EXPECT_NEAR(plat::PPDSPropertyValue(38, lo, r22), wagner(lo), 1e-9 * wagner(lo));
    // Below the lower limit ln P goes on smoothly in 1/T: the value and the
    // slope d ln P / d(1/T) match on both sides of the limit.
    auto lnP = [&](double T) { return std::log(plat::PPDSPropertyValue(38, T, r22)); };
    const double h = 0.05;
    EXPECT_NEAR(lnP(lo - 1e-6), lnP(lo), 1e-6);
    const double slopeBelow = (lnP(lo - h) - lnP(lo - 2 * h)) / (1.0 / (lo - h) - 1.0 / (lo - 2 * h));
    const double slopeAbove = (lnP(lo + 2 * h) - lnP(lo + h)) / (1.0 / (lo + 2 * h) - 1.0 / (lo + h));
    EXPECT_NEAR(slopeBelow / slopeAbove, 1.0, 0.002);
    // Further below it stays a Clausius-Clapeyron line close to the Wagner
    // equation's own curvature: 10 K lower within 2 %.
    EXPECT_NEAR(plat::PPDSPropertyValue(38, lo - 10.0, r22) / wagner(lo - 10.0), 1.0, 0.02);
    // Other properties continue linearly from the limit, and never below 1e-30.
    const double d1 = plat::PPDSPropertyValue(39, 369.28, r22);
    EXPECT_GE(plat::PPDSPropertyValue(39, 400.0, r22), 1e-30);
    EXPECT_NEAR(
        plat::PPDSPropertyValue(34, 360.5, r22),
        plat::PPDSPropertyValue(34, 360.0, r22) +
            0.5 * (plat::PPDSPropertyValue(34, 360.0, r22) - plat::PPDSPropertyValue(34, 359.99, r22)) / 0.01,
        1e-9);
    EXPECT_GE(d1, 0.0);
    (void)hi;
}

}  // namespace
