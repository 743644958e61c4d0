// Saturation points the flash engine must reach, on a Peng-Robinson written
// out in the test (PlainPR.h): the upper bubble branch of asymmetric
// binaries, up to the critical point, and the failures that say why where
// no point exists. The values were found with an independent Peng-Robinson
// of the same constants and k_ij.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PlainPR.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"

using namespace calvex;

namespace {

constexpr double kNone = -32767.0;

FlashSpec Spec(double T, double P, double vapourFraction) {
    FlashSpec s;
    s.T = T;
    s.P = P;
    s.vapourFraction = vapourFraction;
    return s;
}

// CO2/n-decane 0.8/0.2 with k_ij 0.1; critical point 478.648 K, 17911.35 kPa.
// n-decane (w 0.4923) takes the cubic alpha slope, as the library's family
// does from w 0.49 on: the values below are of that model (with the classic
// slope the bubble pressure at 400 K is 17548.48 kPa, not 17586.23).
plainpr::Thermo Co2Decane() {
    plainpr::Thermo pr({{304.13, 7377.3, 0.2239, 0.094}, {617.7, 2110.0, 0.4923, 0.624}}, {{0, 0.1}, {0.1, 0}});
    pr.CubicSlopeFrom049();
    return pr;
}
// Methane/n-hexane 0.7/0.3 with k_ij 0.0422.
plainpr::Thermo MethaneHexane() {
    return plainpr::Thermo({{190.564, 4599.2, 0.0115, 0.0986}, {507.6, 3025.0, 0.3013, 0.368}},
                           {{0, 0.0422}, {0.0422, 0}});
}

// Largest |ln f_i| difference between the phases of a result, and its
// material-balance gap.
void ExpectEquilibrium(plainpr::Thermo& pr, const FlashResult& r, const std::vector<double>& z) {
    ASSERT_GE(r.phases.size(), 2u);
    const std::vector<double> f0 = pr.LnFugacity(r.phases[0].model, r.T, r.P, r.phases[0].x);
    for (size_t k = 1; k < r.phases.size(); ++k) {
        const std::vector<double> fk = pr.LnFugacity(r.phases[k].model, r.T, r.P, r.phases[k].x);
        for (size_t i = 0; i < z.size(); ++i) EXPECT_NEAR(fk[i], f0[i], 1e-8) << "phase " << k << " component " << i;
    }
    for (size_t i = 0; i < z.size(); ++i) {
        double s = 0.0;
        for (const FlashPhase& p : r.phases) s += p.fraction * p.x[i];
        EXPECT_NEAR(s, z[i], 1e-10);
    }
}

struct Point {
    bool temperatureGiven;
    double given;
    std::vector<double> answers;  // T in K or P in kPa; any one of them
    double tolerance;
};

void ExpectBubble(plainpr::Thermo& pr, const std::vector<double>& z, const Point& c) {
    FlashEngine engine(pr);
    EngineSettings settings;
    settings.maxPhases = 2;
    const FlashSpec spec = c.temperatureGiven ? Spec(c.given, kNone, 0.0) : Spec(kNone, c.given, 0.0);
    const FlashResult r = engine.Flash(spec, z, settings);
    ASSERT_EQ(r.hr, S_OK) << std::hex << r.hr << std::dec << " at " << c.given;
    const double found = c.temperatureGiven ? r.P : r.T;
    double nearest = c.answers[0];
    for (double a : c.answers)
        if (std::fabs(a - found) < std::fabs(nearest - found)) nearest = a;
    EXPECT_NEAR(found, nearest, c.tolerance) << "at " << c.given;
    ASSERT_EQ(r.phases.size(), 2u);
    EXPECT_EQ(r.phases[0].label, PhaseLabel::Vapour);
    EXPECT_EQ(r.phases[0].fraction, 0.0);
    // The incipient vapour is not the liquid.
    double gap = 0.0;
    for (size_t i = 0; i < z.size(); ++i) gap = std::max(gap, std::fabs(r.phases[0].x[i] - r.phases[1].x[i]));
    EXPECT_GT(gap, 1e-3);
    ExpectEquilibrium(pr, r, z);
}

}  // namespace

// The CO2-rich phase of the upper branch is the vapour: its own critical
// point (322.4 K for 6.7 % n-decane) lies far below Li's pseudo-critical
// temperature (405.6 K), which alone would name it a liquid below 405 K.
// (The lower bubble temperature at 18200 kPa, where the curve is nearly
// flat, is 411.8055 K by an independent Peng-Robinson of these constants.)
TEST(FlashSaturationReach, UpperBubbleBranchOfCo2Decane) {
    plainpr::Thermo pr = Co2Decane();
    const std::vector<double> z{0.8, 0.2};
    const Point cases[] = {
        {true, 377.0, {15824.546}, 0.05},      {true, 380.0, {16097.028}, 0.05},
        {true, 400.0, {17586.232}, 0.05},      {true, 440.0, {18874.166}, 0.05},
        {true, 470.0, {18330.665}, 0.05},      {false, 18200.0, {411.8055, 472.968}, 2e-3},
        {false, 18800.0, {432.22, 453.273}, 2e-3},
    };
    for (const Point& c : cases) ExpectBubble(pr, z, c);
}

TEST(FlashSaturationReach, UpperBubbleBranchOfMethaneHexane) {
    plainpr::Thermo pr = MethaneHexane();
    const std::vector<double> z{0.7, 0.3};
    const Point cases[] = {
        {true, 318.0, {20913.612}, 0.05},
        {true, 320.0, {20954.393}, 0.05},
        {true, 340.0, {21080.501}, 0.05},
        {true, 400.0, {18242.632}, 0.05},
    };
    for (const Point& c : cases) ExpectBubble(pr, z, c);
}
