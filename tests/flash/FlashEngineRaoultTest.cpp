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
