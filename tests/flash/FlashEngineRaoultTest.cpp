// The flash engine on Raoult's law: an ideal vapour over an ideal liquid whose
// vapour pressures follow the Antoine equation, vapour and liquid calculated
// by different models.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "calvex/FlashEngine.h"

using namespace calvex;

namespace {

// Antoine constants, ln(Psat/kPa) = A - B/(t/C + C'), of acetonitrile (1)
// and nitromethane (2): Smith, Van Ness and Abbott, Introduction to Chemical
// Engineering Thermodynamics, Example 10.3.
struct Antoine {
    double A, B, C;
};
const Antoine kAntoine[2] = {{14.2724, 2945.47, 224.00}, {14.2043, 2972.64, 209.00}};

class RaoultThermo : public FlashThermo {
public:
    int NC() const override { return 2; }
    bool SameFormulation() const override { return false; }
    static double Psat(int i, double T) {
        const Antoine& a = kAntoine[i];
        return std::exp(a.A - a.B / (T - 273.15 + a.C));
    }
    bool LnPhi(PhaseModel m, double T, double P, const double*, double* lnPhi) override {
        if (m == PhaseModel::Stable) return false;
        for (int i = 0; i < 2; ++i) lnPhi[i] = m == PhaseModel::Vapour ? 0.0 : std::log(Psat(i, T) / P);
        return true;
    }
    // Enthalpy and entropy are not needed by these points; a liquid lies a
    // fixed heat of vaporisation below the vapour.
    bool Enthalpy(PhaseModel m, double T, double, const double*, double& H) override {
        H = 80.0 * (T - 298.15) - (m == PhaseModel::Liquid ? 30000.0 : 0.0);
        return true;
    }
    bool Entropy(PhaseModel m, double T, double, const double*, double& S) override {
        S = 80.0 * std::log(T / 298.15) - (m == PhaseModel::Liquid ? 90.0 : 0.0);
        return true;
    }
    bool Volume(PhaseModel m, double T, double P, const double*, double& V) override {
        V = m == PhaseModel::Vapour ? 8.31432 * T / P : 0.06;
        return true;
    }
    bool Critical(int i, double& Tc, double& Pc, double& Vc, double& w) const override {
        // ChemSep 8.32 (components.csv): acetonitrile and nitromethane.
        Tc = i == 0 ? 545.5 : 588.0;
        Pc = i == 0 ? 4830.0 : 5870.0;
        Vc = i == 0 ? 0.173 : 0.173;
        w = i == 0 ? 0.337886 : 0.348026;
        return true;
    }
    bool LnIdealK(double T, double P, double* lnK) override {
        for (int i = 0; i < 2; ++i) lnK[i] = std::log(Psat(i, T) / P);
        return true;
    }
};

}  // namespace

TEST(FlashEngineRaoult, BubblePressureAndTemperatureOfTheTextbookExample) {
    RaoultThermo thermo;
    FlashEngine engine(thermo);
    EngineSettings settings;
    const std::vector<double> z{0.6, 0.4};

    // Bubble pressure at 75 C: 66.72 kPa with y1 = 0.7483 (the example's figures).
    FlashSpec tv;
    tv.T = 75.0 + 273.15;
    tv.vapourFraction = 0.0;
    FlashResult r = engine.Flash(tv, z, settings);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_NEAR(r.P, 66.72, 0.005);
    ASSERT_EQ(r.phases.size(), 2u);
    EXPECT_EQ(r.phases[0].label, PhaseLabel::Vapour);
    EXPECT_NEAR(r.phases[0].x[0], 0.7483, 5e-5);
    EXPECT_EQ(r.phases[0].fraction, 0.0);

    // Bubble temperature at 70 kPa: 76.42 C.
    FlashSpec pv;
    pv.P = 70.0;
    pv.vapourFraction = 0.0;
    r = engine.Flash(pv, z, settings);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_NEAR(r.T - 273.15, 76.42, 0.005);

    // A PT flash inside the two-phase region picks the vapour and liquid models.
    FlashSpec pt;
    pt.T = 75.0 + 273.15;
    pt.P = 60.0;
    r = engine.Flash(pt, z, settings);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.phases.size(), 2u);
    EXPECT_EQ(r.phases[0].model, PhaseModel::Vapour);
    EXPECT_EQ(r.phases[1].model, PhaseModel::Liquid);
    for (int i = 0; i < 2; ++i) {
        // Raoult: y_i P = x_i Psat_i.
        EXPECT_NEAR(r.phases[0].x[i] * 60.0, r.phases[1].x[i] * RaoultThermo::Psat(i, pt.T), 1e-9);
    }
}

namespace {

// The same liquid, with ideal K values of another vapour-pressure curve (the
// acetonitrile Antoine A raised by 0.2): the homotopy path from them (lambda 0)
// to the model's K values (lambda 1).
class ShiftedIdealK : public RaoultThermo {
public:
    static double Shifted(int i, double T) { return Psat(i, T) * (i == 0 ? std::exp(0.2) : 1.0); }
    bool LnIdealK(double T, double P, double* lnK) override {
        for (int i = 0; i < 2; ++i) lnK[i] = std::log(Shifted(i, T) / P);
        return true;
    }
};

}  // namespace

TEST(FlashEngineRaoult, HomotopySaturationTemperatureFollowsTheBlendOfKValues) {
    ShiftedIdealK thermo;
    FlashEngine engine(thermo);
    EngineSettings settings;
    const std::vector<double> z{0.6, 0.4};
    auto tsat = [&](double lambda) {
        FlashSpec s;
        s.P = 70.0;
        s.vapourFraction = 0.0;
        s.homotopy = lambda;
        return engine.Flash(s, z, settings);
    };
    // lambda 1: the model's own bubble temperature (76.42 C, the textbook example).
    FlashResult r1 = tsat(1.0);
    ASSERT_EQ(r1.hr, S_OK);
    EXPECT_NEAR(r1.T - 273.15, 76.42, 0.005);
    // lambda 0: sum x_i Psat'_i(T) = P with the ideal curves alone.
    FlashResult r0 = tsat(0.0);
    ASSERT_EQ(r0.hr, S_OK);
    EXPECT_NEAR((0.6 * ShiftedIdealK::Shifted(0, r0.T) + 0.4 * ShiftedIdealK::Shifted(1, r0.T)) / 70.0, 1.0, 1e-10);
    // Halfway: K = (K_model + K_ideal)/2, so the bubble temperature lies between.
    FlashResult rh = tsat(0.5);
    ASSERT_EQ(rh.hr, S_OK);
    const double blend = 0.6 * 0.5 * (RaoultThermo::Psat(0, rh.T) + ShiftedIdealK::Shifted(0, rh.T)) +
                         0.4 * RaoultThermo::Psat(1, rh.T);
    EXPECT_NEAR(blend / 70.0, 1.0, 1e-10);
    EXPECT_LT(rh.T, r1.T);
    EXPECT_GT(rh.T, r0.T);
}
