// The flash engine close to the critical points of three feeds, on the
// Peng-Robinson written out for the tests (PlainPR.h) with the library's
// constants: a 10-component natural gas with its k_ij, a CO2-rich ternary
// and methane/propane (k_ij 0). Near a critical point the saturation curve
// and the trivial solution K = 1 come close, the tangent-plane distance of
// a feed just inside the envelope tends to zero, and the curves turn
// (cricondenbar) within a few kPa: the cases below once came back as one
// stable phase inside the envelope, as points beside the trivial solution,
// as bubble points above the critical temperature, or not at all.
//
// Reference values: an independent Peng-Robinson with the same constants
// (R 8.31432 kJ/(kmol K), Omega_a 0.457235, Omega_b 0.077796); critical
// points from the traced envelopes of these feeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "FlashEngineCase.h"
#include "PlainPR.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"

using namespace calvex;
using namespace flashcase;

namespace {

struct Feed {
    plainpr::Thermo pr;
    std::vector<double> z;
    double Tc, Pc;  // K, kPa: the mixture's critical point
};

// N2, CO2, C1, C2, C3, iC4, nC4, iC5, nC5, nC6.
Feed NaturalGas() {
    const double Tc[] = {126.192, 304.1282, 190.564, 305.322, 369.89, 407.81, 425.125, 460.35, 469.7, 507.82};
    const double Pc[] = {3395.8, 7377.3, 4599.2, 4872.2, 4251.2, 3629.0, 3796.0, 3378.0, 3367.5, 3044.1};
    const double w[] = {0.0372, 0.22394, 0.01142, 0.0995, 0.1521, 0.184, 0.201, 0.2274, 0.251, 0.3};
    const double Vc[] = {0.0895, 0.094, 0.0986, 0.1455, 0.2, 0.2627, 0.255, 0.3058, 0.311, 0.368};
    std::vector<plainpr::Component> c;
    for (int i = 0; i < 10; ++i) c.push_back({Tc[i], Pc[i], w[i], Vc[i]});
    struct Pair {
        int i, j;
        double k;
    };
    const Pair pairs[] = {{0, 1, -0.017}, {0, 2, 0.0311},  {0, 3, 0.0515},  {0, 4, 0.0852},  {0, 5, 0.1033},
                          {0, 6, 0.08},   {0, 7, 0.0922},  {0, 8, 0.1},     {0, 9, 0.1496},  {1, 2, 0.0919},
                          {1, 3, 0.1322}, {1, 4, 0.1241},  {1, 5, 0.12},    {1, 6, 0.1333},  {1, 7, 0.1219},
                          {1, 8, 0.1222}, {1, 9, 0.11},    {2, 3, -0.0026}, {2, 4, 0.014},   {2, 5, 0.0256},
                          {2, 6, 0.0133}, {2, 7, -0.0056}, {2, 8, 0.023},   {2, 9, 0.0422},  {3, 4, 0.0011},
                          {3, 6, 0.0096}, {3, 8, 0.0078},  {3, 9, -0.01},   {4, 5, -0.0078}, {4, 6, 0.0033},
                          {4, 8, 0.0267}, {4, 9, 0.0007}};
    std::vector<std::vector<double>> k(10, std::vector<double>(10, 0.0));
    for (const Pair& p : pairs)
        k[static_cast<size_t>(p.i)][static_cast<size_t>(p.j)] =
            k[static_cast<size_t>(p.j)][static_cast<size_t>(p.i)] = p.k;
    std::vector<double> z{0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012};
    double sum = 0.0;
    for (double v : z) sum += v;
    for (double& v : z) v /= sum;
    return {plainpr::Thermo(c, k), z, 277.431, 10367.1};
}

// CO2, methane, n-butane 0.7/0.2/0.1.
Feed Co2Rich() {
    return {plainpr::Thermo({{304.1282, 7377.3, 0.22394, 0.094},
                             {190.564, 4599.2, 0.01142, 0.0986},
                             {425.125, 3796.0, 0.201, 0.255}}),
            {0.7, 0.2, 0.1},
            313.294,
            9077.2};
}

Feed MethanePropane() {
    return {plainpr::Thermo({{190.564, 4599.2, 0.01142, 0.0986}, {369.89, 4251.2, 0.1521, 0.2}}),
            {0.5, 0.5},
            321.593,
            8536.1};
}

// What an answer must hold, checked with the test's own Peng-Robinson: the
// phases' ln f agree (largest difference), the material balance closes, and
// a saturation point's incipient phase (the one of fraction zero) is not the
// feed (largest |x_i - z_i|).
struct Check {
    double fugacity = 0.0, balance = 0.0, incipientGap = 0.0;
};
Check Verify(plainpr::Thermo& pr, const FlashResult& r, const std::vector<double>& z) {
    Check c;
    std::vector<std::vector<double>> lnf;
    for (const FlashPhase& p : r.phases) lnf.push_back(pr.LnFugacity(p.model, r.T, r.P, p.x));
    for (size_t k = 1; k < lnf.size(); ++k)
        for (size_t i = 0; i < z.size(); ++i)
            c.fugacity = std::max(c.fugacity, std::fabs(lnf[k][i] - lnf[0][i]));
    for (size_t i = 0; i < z.size(); ++i) {
        double s = 0.0;
        for (const FlashPhase& p : r.phases) s += p.fraction * p.x[i];
        c.balance = std::max(c.balance, std::fabs(s - z[i]));
    }
    for (const FlashPhase& p : r.phases)
        if (p.fraction == 0.0)
            for (size_t i = 0; i < z.size(); ++i)
                c.incipientGap = std::max(c.incipientGap, std::fabs(p.x[i] - z[i]));
    return c;
}

// A saturation answer that holds: two phases of equal fugacities, the
// incipient one more than 1e-3 from the feed, the vapour the less dense.
void ExpectSaturationPoint(Feed& f, const FlashResult& r) {
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.phases.size(), 2u);
    const Check c = Verify(f.pr, r, f.z);
    EXPECT_LT(c.fugacity, 1e-8);
    EXPECT_LT(c.balance, 1e-12);
    EXPECT_GT(c.incipientGap, 1e-3);
    double vV = 0.0, vL = 0.0;
    ASSERT_TRUE(f.pr.Volume(r.phases[0].model, r.T, r.P, r.phases[0].x.data(), vV));
    ASSERT_TRUE(f.pr.Volume(r.phases[1].model, r.T, r.P, r.phases[1].x.data(), vL));
    EXPECT_GT(vV, vL);
}

}  // namespace

// The states that went wrong, each against the independent Peng-Robinson:
// the PT split just inside the envelope (tangent-plane distance of the
// feed -5.6e-7), dew points below the natural gas's cricondenbar (10379.6
// kPa at 279.995 K), bubble points close to the critical points, the
// methane/propane bubble point at 8.8 MPa whose curve rises above that
// pressure for 5.4 K only (cricondenbar 8811.5 kPa at 310.43 K), and no
// bubble point above the CO2-rich feed's critical temperature.
TEST(FlashEngineNearCritical, StatesMatchAnIndependentPengRobinson) {
    EngineSettings settings;
    {
        SCOPED_TRACE("natural gas at 276.6405263 K, 10347.368421 kPa");
        Feed gas = NaturalGas();
        FlashEngine engine(gas.pr);
        const FlashResult r = engine.Flash(Spec(276.6405263, 10347.368421), gas.z, settings);
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 2u);
        EXPECT_EQ(r.phases[0].label, PhaseLabel::Vapour);
        EXPECT_NEAR(r.phases[0].fraction, 0.37850, 5e-5);
        const Check c = Verify(gas.pr, r, gas.z);
        EXPECT_LT(c.fugacity, 1e-9);
        EXPECT_LT(c.balance, 1e-12);
    }
    enum Kind { BubbleP, BubbleT, DewT };
    struct Case {
        Feed (*feed)();
        const char* name;
        Kind kind;
        double given;             // T (K) for BubbleP, else P (kPa)
        double expected, second;  // the answer (kPa or K); a second crossing, or 0
        double tolerance;
    };
    // Methane/propane at 8.8 MPa: the bubble curve crosses it at 307.650 K
    // and again beyond the cricondenbar at 313.070 K (both 8800.00 kPa by
    // the independent Peng-Robinson); either is a bubble point.
    const Case cases[] = {
        {NaturalGas, "natural gas", BubbleP, 276.6405263, 10358.43, 0.0, 0.5},
        {NaturalGas, "natural gas", DewT, 10350.0, 283.7717, 0.0, 0.05},
        {NaturalGas, "natural gas", DewT, 10345.0, 284.0677, 0.0, 0.05},
        {Co2Rich, "CO2-rich", BubbleT, 9000.0, 309.7803, 0.0, 0.05},
        {MethanePropane, "methane/propane", BubbleP, 321.5, 8540.73, 0.0, 0.5},
        {MethanePropane, "methane/propane", BubbleT, 8800.0, 307.650, 313.070, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.kind << " at " << c.given);
        Feed f = c.feed();
        FlashEngine engine(f.pr);
        const FlashResult r =
            c.kind == BubbleP ? engine.Flash(Spec(c.given, kNone, 0.0), f.z, settings)
                              : engine.Flash(Spec(kNone, c.given, c.kind == DewT ? 1.0 : 0.0), f.z, settings);
        ExpectSaturationPoint(f, r);
        const double value = c.kind == BubbleP ? r.P : r.T;
        const bool either = std::fabs(value - c.expected) <= c.tolerance ||
                            (c.second > 0.0 && std::fabs(value - c.second) <= c.tolerance);
        EXPECT_TRUE(either) << value;
    }
    Feed co2 = Co2Rich();
    FlashEngine engine(co2.pr);
    for (double T : {313.7, 313.75, 313.8})
        EXPECT_EQ(engine.Flash(Spec(T, kNone, 0.0), co2.z, settings).hr, CALVEX_E_FLASHABOVECRITICAL) << T;
}

// The last 3 K below each critical point, every 0.2 K to 0.2 K short of it:
// every bubble point is found and none lies beside the trivial solution;
// above the critical temperature there is none. Below the critical (or
// cricondenbar) pressure the bubble and dew points at P are found as well,
// every 10 kPa from 111 kPa to 1 kPa below it, and above the highest
// pressure of the curve there are none.
TEST(FlashEngineNearCritical, SweepsUpToTheCriticalPointsFindEveryPoint) {
    EngineSettings settings;
    for (Feed (*make)() : {NaturalGas, Co2Rich, MethanePropane}) {
        Feed f = make();
        FlashEngine engine(f.pr);
        SCOPED_TRACE(testing::Message() << f.z.size() << " components, Tc " << f.Tc << " K");
        for (int k = 0; k <= 14; ++k) {
            const double T = f.Tc - 3.0 + 0.2 * k;
            SCOPED_TRACE(testing::Message() << "bubble P at " << T << " K");
            const FlashResult r = engine.Flash(Spec(T, kNone, 0.0), f.z, settings);
            ExpectSaturationPoint(f, r);
            EXPECT_LT(r.P, f.Pc + 300.0);
        }
        for (double above : {0.2, 0.5, 1.0})
            EXPECT_EQ(engine.Flash(Spec(f.Tc + above, kNone, 0.0), f.z, settings).hr,
                      CALVEX_E_FLASHABOVECRITICAL)
                << above << " K above the critical point";
    }
    // Bubble temperatures of the CO2-rich feed and the methane/propane
    // cricondenbar (8811.5 kPa), dew temperatures of the natural gas below
    // its cricondenbar (10379.6 kPa).
    struct PressureSweep {
        Feed (*feed)();
        double vapourFraction, highest;  // kPa
    };
    for (const PressureSweep& s :
         {PressureSweep{Co2Rich, 0.0, 9077.2}, PressureSweep{MethanePropane, 0.0, 8811.5},
          PressureSweep{NaturalGas, 1.0, 10379.6}}) {
        Feed f = s.feed();
        FlashEngine engine(f.pr);
        for (int k = 0; k <= 11; ++k) {
            const double P = s.highest - 111.0 + 10.0 * k;
            SCOPED_TRACE(testing::Message()
                         << "vapour fraction " << s.vapourFraction << " at " << P << " kPa");
            ExpectSaturationPoint(f, engine.Flash(Spec(kNone, P, s.vapourFraction), f.z, settings));
        }
        // Above the curve's highest pressure there is no point of the
        // vapour-liquid curve: none at all, or where the feed's phase set
        // changes far below it (a second dense phase forming at 80-100 K).
        for (double above : {1.0, 10.0}) {
            SCOPED_TRACE(testing::Message() << above << " kPa above the curve's highest pressure");
            const FlashResult r = engine.Flash(Spec(kNone, s.highest + above, s.vapourFraction), f.z, settings);
            if (r.hr == S_OK) {
                ExpectSaturationPoint(f, r);
                EXPECT_LT(r.T, 0.5 * f.Tc);
            } else {
                EXPECT_EQ(r.hr, CALVEX_E_FLASHNOSUCHSTATE);
            }
        }
    }
}

// PT flashes of the natural gas across its bubble curve below the critical
// temperature: below the bubble pressure two phases of equal fugacities
// (down to 0.1 kPa from it, where the feed's tangent-plane distance is of
// order -1e-9), above it one phase. (One stable phase came back for 79 of
// 10,201 states of a box around the critical point.)
TEST(FlashEngineNearCritical, PTFlashSplitsTheNaturalGasInsideTheEnvelope) {
    EngineSettings settings;
    Feed gas = NaturalGas();
    FlashEngine engine(gas.pr);
    for (double T = 276.3; T < 277.25; T += 0.15) {
        const FlashResult bubble = engine.Flash(Spec(T, kNone, 0.0), gas.z, settings);
        ASSERT_EQ(bubble.hr, S_OK) << T;
        for (double below : {-2.0, -0.1, 0.1, 0.5, 2.0, 6.0, 12.0}) {
            const double P = bubble.P - below;
            SCOPED_TRACE(testing::Message() << T << " K, " << P << " kPa, bubble pressure " << bubble.P);
            const FlashResult r = engine.Flash(Spec(T, P), gas.z, settings);
            ASSERT_EQ(r.hr, S_OK);
            ASSERT_EQ(r.phases.size(), below > 0.0 ? 2u : 1u);
            const Check c = Verify(gas.pr, r, gas.z);
            EXPECT_LT(c.fugacity, 1e-9);
            EXPECT_LT(c.balance, 1e-12);
        }
    }
}
