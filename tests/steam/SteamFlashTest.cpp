// The steam flash near the critical point, where the saturated vapour lies in
// sub-region 3: the saturated phases against published steam tables, and a
// seeded sweep of PH and PS flashes from 300 C to 373 C and 10 MPa to 22 MPa
// judged by the saturation line (the K function) and the phase properties at
// the answer, not by the flash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "CheckValues.h"
#include "SteamNetwork.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "models/correlations/Steam67Formulation.h"
#include "models/correlations/Steam67Properties.h"

namespace {

namespace ifc = plat::ifc67;
using calvex::PhaseLabel;
using calvex::PhaseModel;

constexpr double kMw = 18.02;  // kg/kmol, the formulation's
constexpr double kEmpty = -32767.0;

// The engine's thermodynamics straight from the steam property objects, as
// the package's liquid and vapour cells give them: the liquid model asks the
// formulation for phase 1, the vapour model for phase 0.
class SteamThermo : public calvex::FlashThermo {
public:
    int NC() const override { return 1; }
    bool SameFormulation() const override { return false; }
    bool LnPhi(PhaseModel, double, double, const double*, double*) override { return false; }
    bool Enthalpy(PhaseModel m, double T, double P, const double*, double& H) override {
        return Get("Steam67Enthalpy", m, T, P, H);
    }
    bool Entropy(PhaseModel m, double T, double P, const double*, double& S) override {
        return Get("Steam67Entropy", m, T, P, S);
    }
    bool Volume(PhaseModel m, double T, double P, const double*, double& V) override {
        return Get("Steam67Volume", m, T, P, V);
    }
    bool Critical(int, double& Tc, double& Pc, double& Vc, double& w) const override {
        Tc = ifc::kTc;
        Pc = ifc::kPc;
        Vc = ifc::kVc * kMw;
        w = 0.344;
        return true;
    }
    bool LnIdealK(double, double, double*) override { return false; }

    // H (or S) of a phase model at T, P; the empty value when not calculated.
    double Of(PhaseModel m, double T, double P, bool entropy) {
        double v = kEmpty;
        const double x = 1.0;
        return (entropy ? Entropy(m, T, P, &x, v) : Enthalpy(m, T, P, &x, v)) ? v : kEmpty;
    }
    // The formulation's sub-region of a phase model at T, P.
    int Region(PhaseModel m, double T, double P) {
        return static_cast<int>(m_net.Get("Steam67Regions")
                                    ->CalcTPi(T / ifc::kTc, P / ifc::kPc, m == PhaseModel::Vapour ? 0 : 1));
    }

private:
    bool Get(const char* name, PhaseModel m, double T, double P, double& v) {
        v = m_net.Get(name)->CalcTPi(T, P, m == PhaseModel::Vapour ? 0 : 1);
        return v != kEmpty && std::isfinite(v);
    }
    steamtest::Network m_net;
};

// The judge's saturation line: the K function and its inverse by bisection.
double JudgePsat(double T) {
    return ifc::kPc * ifc::ReducedSaturationPressure(T / ifc::kTc);
}
double JudgeTsat(double P) {
    double lo = 273.16, hi = ifc::kTc;
    for (int k = 0; k < 200; ++k) {
        const double m = 0.5 * (lo + hi);
        (JudgePsat(m) < P ? lo : hi) = m;
    }
    return 0.5 * (lo + hi);
}

// Saturated water and steam at 350, 360 and 370 C: IAPWS-95 (Wagner & Pruss,
// J. Phys. Chem. Ref. Data 31 (2002) 387), as the saturation tables of
// Cengel & Boles (Table A-4) print it. IFC-67 parts from IAPWS-95 near the
// critical point: its saturation pressure by 0.05 %, its densities by up to
// 1 % and its enthalpies by up to 0.5 % (10.5 kJ/kg for the vapour at
// 370 C), which the tolerances allow; the liquid's root taken for the
// vapour (528 for 144 kg/m3 at 360 C) they do not.
TEST(SteamSaturation, VapourAndLiquidAgainstSteamTables) {
    struct Row {
        double tC, pMPa, rhoL, rhoV, hL, hV;  // C, MPa, kg/m3, kJ/kg
    } rows[] = {
        {350.0, 16.529, 574.4, 113.6, 1670.9, 2563.6},
        {360.0, 18.666, 527.7, 143.9, 1761.5, 2481.3},
        {370.0, 21.044, 451.1, 201.9, 1890.7, 2332.3},
    };
    steamtest::Network n;
    Property* volume = n.Get("Steam67Volume");
    Property* enthalpy = n.Get("Steam67Enthalpy");
    Property* vp = n.Get("Steam67VP");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tC);
        const double T = r.tC + 273.15;
        const double P = vp->CalcT(T);
        EXPECT_NEAR(P / 1000.0, r.pMPa, 1e-3 * r.pMPa);
        const double vL = volume->CalcTPi(T, P, 1), vV = volume->CalcTPi(T, P, 0);
        const double hL = enthalpy->CalcTPi(T, P, 1), hV = enthalpy->CalcTPi(T, P, 0);
        ASSERT_NE(vL, kEmpty);
        ASSERT_NE(vV, kEmpty);
        EXPECT_NEAR(kMw / vL, r.rhoL, 0.01 * r.rhoL) << "saturated liquid density, kg/m3";
        EXPECT_NEAR(kMw / vV, r.rhoV, 0.01 * r.rhoV) << "saturated vapour density, kg/m3";
        // Enthalpy per kg from the formulation's zero (the triple-point liquid).
        EXPECT_NEAR((hL - ifc::kEnthalpyOffset) / kMw, r.hL, 12.0) << "saturated liquid enthalpy, kJ/kg";
        EXPECT_NEAR((hV - ifc::kEnthalpyOffset) / kMw, r.hV, 12.0) << "saturated vapour enthalpy, kJ/kg";
    }
}

// On the saturation line from 350 C to 0.1 K below the critical point the
// vapour's root is the vapour's: lighter than the liquid, above it in H and
// S, and its volume meets the saturation pressure.
TEST(SteamSaturation, VapourRootUpToTheCriticalPoint) {
    SteamThermo thermo;
    steamtest::Network n;
    Property* volume = n.Get("Steam67Volume");
    for (double T = 623.2; T < ifc::kTc - 0.1; T += 0.5) {
        SCOPED_TRACE(T);
        const double P = JudgePsat(T);
        const double vL = volume->CalcTPi(T, P, 1), vV = volume->CalcTPi(T, P, 0);
        ASSERT_NE(vL, kEmpty);
        ASSERT_NE(vV, kEmpty);
        EXPECT_GT(vV, vL);
        EXPECT_GT(thermo.Of(PhaseModel::Vapour, T, P, false), thermo.Of(PhaseModel::Liquid, T, P, false));
        EXPECT_GT(thermo.Of(PhaseModel::Vapour, T, P, true), thermo.Of(PhaseModel::Liquid, T, P, true));
        const double beta = -ifc::Helmholtz34(T / ifc::kTc, vV / kMw / ifc::kVc, false).dy;
        EXPECT_NEAR(beta * ifc::kPc, P, 1e-7 * P);
    }
}

// What a judged answer holds: the state and the H (or S) the phases give there.
struct Judged {
    bool solved = false;
    double T = 0.0, vapourFraction = 0.0, value = 0.0;
    bool named = true;  // every phase named by its side of the saturation line
};

Judged Judge(SteamThermo& thermo, const calvex::FlashResult& r, double P, bool entropy) {
    Judged j;
    j.solved = r.hr == S_OK && !r.phases.empty();
    if (!j.solved) return j;
    j.T = r.T;
    const double Ts = JudgeTsat(P);
    for (const calvex::FlashPhase& ph : r.phases) {
        const bool vapour = ph.label == PhaseLabel::Vapour;
        if (vapour) j.vapourFraction += ph.fraction;
        // A liquid lies on or below the saturation temperature, a vapour on or above it.
        if (vapour ? r.T < Ts - 1e-7 : r.T > Ts + 1e-7) j.named = false;
        j.value += ph.fraction * thermo.Of(vapour ? PhaseModel::Vapour : PhaseModel::Liquid, r.T, P, entropy);
    }
    return j;
}

// Seeded PH and PS flashes over 300-373 C and 10-22 MPa: one-phase states
// away from the saturation line (the H or S of the phase the line names at a
// drawn T) and split states on it (the lever rule at a drawn vapour
// fraction). Every answer is solved, has the H or S asked for within the
// engine's stated tolerance, names its phases by the side of the line it lies
// on, and is the drawn state again (T to 1e-6 K, the vapour fraction to 1e-9).
TEST(SteamFlashSweep, PressureAndEnthalpyOrEntropyNearTheCriticalPoint) {
    SteamThermo thermo;
    calvex::SteamFlashEngine engine(thermo);
    const calvex::EngineSettings settings;
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> drawT(573.15, 646.15), drawP(10000.0, 22000.0), drawQ(0.0, 1.0);
    int oneSide = 0, split = 0;
    for (int k = 0; k < 600; ++k) {
        const bool entropy = k % 2 == 1;
        const double P = drawP(random);
        const double Ts = JudgeTsat(P);
        double T0 = drawT(random);
        const bool onTheLine = k % 3 == 0;
        double q = 0.0, target = 0.0;
        if (onTheLine) {
            q = drawQ(random);
            T0 = Ts;
            const double L = thermo.Of(PhaseModel::Liquid, Ts, P, entropy);
            const double V = thermo.Of(PhaseModel::Vapour, Ts, P, entropy);
            ASSERT_GT(V, L) << "T " << Ts << " P " << P;
            target = L + q * (V - L);
            ++split;
        } else {
            if (std::fabs(T0 - Ts) < 1e-3) continue;
            q = T0 > Ts ? 1.0 : 0.0;
            target = thermo.Of(T0 > Ts ? PhaseModel::Vapour : PhaseModel::Liquid, T0, P, entropy);
            ASSERT_NE(target, kEmpty) << "T " << T0 << " P " << P;
            ++oneSide;
        }
        calvex::FlashSpec spec;
        spec.P = P;
        (entropy ? spec.S : spec.H) = target;
        const calvex::FlashResult r = engine.Flash(spec, {1.0}, settings);
        const Judged j = Judge(thermo, r, P, entropy);
        SCOPED_TRACE(testing::Message() << (entropy ? "PS" : "PH") << " P " << P << " T0 " << T0 << " q " << q
                                        << " target " << target);
        ASSERT_TRUE(j.solved) << std::hex << r.hr;
        EXPECT_NEAR(j.value, target, calvex::SteamFlashEngine::EnergyTolerance(target));
        EXPECT_TRUE(j.named);
        EXPECT_NEAR(j.T, T0, 1e-6);
        EXPECT_NEAR(j.vapourFraction, q, 1e-9);
    }
    EXPECT_GT(oneSide, 300);
    EXPECT_GT(split, 150);
}

// The states of the report at 16600 kPa (Tsat 350.32 C, just above
// 623.15 K): a subcooled liquid's enthalpy gives that liquid, below Tsat; an
// enthalpy between the saturated phases gives the split at Tsat.
TEST(SteamFlashSweep, ReportedStatesAt16600kPa) {
    SteamThermo thermo;
    calvex::SteamFlashEngine engine(thermo);
    const double P = 16600.0, Ts = JudgeTsat(P);
    EXPECT_NEAR(Ts - 273.15, 350.319, 1e-3);
    for (double H : {-257700.0, -250000.0}) {
        SCOPED_TRACE(H);
        calvex::FlashSpec spec;
        spec.P = P;
        spec.H = H;
        const calvex::FlashResult r = engine.Flash(spec, {1.0}, calvex::EngineSettings());
        const Judged j = Judge(thermo, r, P, false);
        ASSERT_TRUE(j.solved);
        EXPECT_TRUE(j.named);
        EXPECT_NEAR(j.value, H, calvex::SteamFlashEngine::EnergyTolerance(H));
        const double hL = thermo.Of(PhaseModel::Liquid, Ts, P, false);
        const double hV = thermo.Of(PhaseModel::Vapour, Ts, P, false);
        if (H < hL) {
            EXPECT_LT(j.T, Ts);
            EXPECT_EQ(j.vapourFraction, 0.0);
        } else {
            EXPECT_NEAR(j.T, Ts, 1e-9);
            EXPECT_NEAR(j.vapourFraction, (H - hL) / (hV - hL), 1e-12);
        }
    }
}

}  // namespace

namespace {

// The pressures of the steam sweep, kPa: the grid's log-spaced ones and the
// ones where the formulation changes (the saturation pressure at 623.15 K and
// the L line's pressure there, which differ by 5 kPa; the critical pressure
// and either side of it; 100 MPa, where the L line ends at 863.15 K) or the
// reports found faults.
std::vector<double> SweepPressures(int n) {
    std::vector<double> P = {16529.2,
                             16535.12406,
                             16540.0,
                             18000.0,
                             20000.0,
                             22000.0,
                             22120.0,
                             22120.0 * (1.0 - 1e-9),
                             22120.0 * (1.0 + 1e-9),
                             23000.0,
                             25000.0,
                             30000.0,
                             100000.0};
    for (int i = 0; i < n; ++i) P.push_back(100.0 * std::pow(400.0, static_cast<double>(i) / (n - 1)));
    return P;
}

// The temperatures of the steam sweep, K: the grid's from 280 to 800 C and
// the ones where the formulation changes (623.15 K, the critical temperature
// and either side of it, 863.15 K), and two cold liquids, whose H rises with
// P (273.16 K and 300 K; at 273.16 K S rises with P too).
std::vector<double> SweepTemperatures(int n) {
    std::vector<double> T = {273.16, 300.0, 623.15, 647.3 - 1e-6, 647.3, 647.3 + 1e-6, 863.15};
    for (int i = 0; i < n; ++i) T.push_back(273.15 + 280.0 + 520.0 * i / (n - 1));
    return T;
}

}  // namespace

// Every TP state of a grid of 280-800 C by 0.1-40 MPa, flashed back from the
// H and S the TP flash gives it (of the phase it names, through the
// formulation's value for that phase, as a stream reads them): PH and PS
// return its T to 1e-6 K, TH and TS its P to 1e-7 of it (sub-region 3 is
// explicit in volume, and its volume is solved to 1e-7 in pressure), as one
// phase of the same name. The one exception the judge allows is a twin: a
// state of the same phase, T (or P) and H (or S) within the engine's
// tolerance, where the formulation gives the value twice, either side of a
// boundary of its sub-regions at which it steps back (PH and PS: within
// 0.05 K of the state) or on an isotherm that turns (TH: the dense liquid's
// H falls with P and rises again, 280-325 C up to 100 MPa; TS: at 273.16 K
// S rises with P and falls again); at most 1 % of the states. The grid has
// a temperature every 5 K (350 C among them, where the liquid changes
// sub-region) and pressures on both sides of the critical one, with the
// states where the formulation changes named besides;
// PHASELIB_SWEEP_CASES=N takes N temperatures and N log-spaced pressures.
TEST(SteamFlashSweep, EveryTPStateOfTheGridFlashedBackFromItsHAndS) {
    SteamThermo thermo;
    calvex::SteamFlashEngine engine(thermo);
    const calvex::EngineSettings settings;
    const char* env = std::getenv("PHASELIB_SWEEP_CASES");
    const int nT = env && *env ? std::max(2, std::atoi(env)) : 105;
    const int nP = env && *env ? std::max(2, std::atoi(env)) : 16;
    struct Back {
        const char* name;
        bool byT, entropy;
        int back = 0, twins = 0;
    } backs[] = {{"PH", false, false}, {"PS", false, true}, {"TH", true, false}, {"TS", true, true}};
    int states = 0;
    for (double P : SweepPressures(nP)) {
        for (double T : SweepTemperatures(nT)) {
            calvex::FlashSpec tp;
            tp.T = T;
            tp.P = P;
            const calvex::FlashResult r0 = engine.Flash(tp, {1.0}, settings);
            ASSERT_EQ(r0.hr, S_OK) << "TP " << T << " K " << P << " kPa";
            ASSERT_EQ(r0.phases.size(), 1u);
            const PhaseLabel label = r0.phases[0].label;
            const PhaseModel model = label == PhaseLabel::Vapour ? PhaseModel::Vapour : PhaseModel::Liquid;
            const double H = thermo.Of(model, T, P, false), S = thermo.Of(model, T, P, true);
            ASSERT_NE(H, kEmpty) << "TP " << T << " K " << P << " kPa";
            ASSERT_NE(S, kEmpty) << "TP " << T << " K " << P << " kPa";
            ++states;
            for (Back& b : backs) {
                calvex::FlashSpec spec;
                (b.byT ? spec.T : spec.P) = b.byT ? T : P;
                const double target = b.entropy ? S : H;
                (b.entropy ? spec.S : spec.H) = target;
                const calvex::FlashResult r = engine.Flash(spec, {1.0}, settings);
                const bool named = r.hr == S_OK && r.phases.size() == 1 && r.phases[0].label == label;
                if (named && (b.byT ? std::fabs(r.P - P) <= 1e-7 * P : std::fabs(r.T - T) <= 1e-6)) {
                    ++b.back;
                    continue;
                }
                const bool valued = named && std::fabs(thermo.Of(model, r.T, r.P, b.entropy) - target) <=
                                                 calvex::SteamFlashEngine::EnergyTolerance(target);
                const bool twin =
                    valued && (b.byT ? true
                                     : std::fabs(r.T - T) <= 0.05 &&
                                           thermo.Region(model, r.T, P) != thermo.Region(model, T, P));
                if (twin) {
                    ++b.twins;
                    std::printf("%s from TP %.2f C, %.6f kPa: the twin at %.9f C, %.6f kPa\n", b.name,
                                T - 273.15, P, r.T - 273.15, r.P);
                    continue;
                }
                ADD_FAILURE() << b.name << " from TP " << T - 273.15 << " C, " << P << " kPa: hr " << std::hex
                              << r.hr << std::dec << ", T " << r.T - 273.15 << " C, P " << r.P << " kPa, "
                              << r.phases.size() << " phases";
            }
        }
    }
    for (const Back& b : backs) {
        std::printf("%s: %d of %d states back, %d twins\n", b.name, b.back, states, b.twins);
        EXPECT_LE(b.twins, states / 100) << b.name;
    }
}

// The published IFC-67 states off the saturation line (check values of
// regions 1 to 4: compressed liquid, steam, and the dense fluid above the
// critical pressure up to 100 MPa): a PH flash with the state's published h
// and a PS flash with its s return the state's T. The tolerance is what the
// check value's own tolerance on h (or s) allows in T through the published
// cp: dT = tol h / cp, or tol s T / cp.
TEST(SteamFlashSweep, PublishedStatesFromTheirEnthalpyAndEntropy) {
    SteamThermo thermo;
    calvex::SteamFlashEngine engine(thermo);
    const std::vector<steamtest::CheckValue> rows = steamtest::ReadCheckValues();
    auto find = [&](const steamtest::CheckValue& at, const char* quantity) -> const steamtest::CheckValue* {
        for (const steamtest::CheckValue& c : rows)
            if (c.T == at.T && c.P == at.P && c.region == at.region && c.quantity == quantity) return &c;
        return nullptr;
    };
    int checked = 0;
    for (const steamtest::CheckValue& c : rows) {
        if (c.quantity != "h" || c.source.find("saturated") != std::string::npos) continue;
        if (c.region != "1" && c.region != "2" && c.region != "3" && c.region != "4") continue;
        const steamtest::CheckValue* s = find(c, "s");
        const steamtest::CheckValue* cp = find(c, "cp");
        if (!s || !cp) continue;
        const bool liquid = c.region == "1" || c.region == "4";
        struct {
            bool entropy;
            double target, dT;
        } flashes[] = {
            {false, c.value * kMw + ifc::kEnthalpyOffset,
             steamtest::Tolerance(c) * std::fabs(c.value) / cp->value},
            {true, s->value * kMw, steamtest::Tolerance(*s) * std::fabs(s->value) * c.T / cp->value}};
        for (const auto& f : flashes) {
            SCOPED_TRACE(testing::Message() << (f.entropy ? "PS" : "PH") << " at " << c.P << " kPa from "
                                            << c.T << " K, region " << c.region);
            calvex::FlashSpec spec;
            spec.P = c.P;
            (f.entropy ? spec.S : spec.H) = f.target;
            const calvex::FlashResult r = engine.Flash(spec, {1.0}, calvex::EngineSettings());
            ASSERT_EQ(r.hr, S_OK) << std::hex << r.hr;
            ASSERT_EQ(r.phases.size(), 1u);
            EXPECT_EQ(r.phases[0].label, liquid ? PhaseLabel::Liquid : PhaseLabel::Vapour);
            EXPECT_NEAR(r.T, c.T, std::max(f.dT, 1e-9));
            ++checked;
        }
    }
    EXPECT_GE(checked, 30);
}

namespace {

// The judge's boundary between sub-regions 2 and 3: the pressure of the L
// line at T (kPa), and the temperature at which it reaches P (K).
double JudgeBoundaryP(steamtest::Network& n, double T) {
    return ifc::kPc * n.Get("Steam67Beta_l")->CalcT(T / ifc::kTc);
}
double JudgeBoundaryT(steamtest::Network& n, double P) {
    double lo = 623.15, hi = 863.15;
    for (int k = 0; k < 200; ++k) {
        const double m = 0.5 * (lo + hi);
        (JudgeBoundaryP(n, m) < P ? lo : hi) = m;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

// Where the formulation changes sub-region its H and S step: at 623.15 K the
// liquid's H falls by about 2 kJ/kmol from sub-region 1 to 4 and its S rises;
// along the L line the vapour's H and S step either way. A value that the
// step passes over on its way back (a fold: the value is met on both sides)
// is a state of the phase with that value, next to the boundary; a value the
// step leaps over (a gap: no state has it) is refused with the boundary in T
// and P. The state on the boundary itself, from its exact value and from that
// value to ten digits, is found again.
TEST(SteamFlashSweep, ValuesAcrossTheBoundariesOfTheSubRegions) {
    SteamThermo thermo;
    calvex::SteamFlashEngine engine(thermo);
    steamtest::Network n;
    struct Case {
        const char* what;
        bool byT;      // an isotherm (TH, TS): the boundary is a pressure
        double fixed;  // K or kPa
        PhaseModel model;
        bool lLine;  // the 2/3 boundary, else 623.15 K
    } cases[] = {
        {"compressed liquid, 18 MPa", false, 18000.0, PhaseModel::Liquid, false},
        {"compressed liquid, 22 MPa", false, 22000.0, PhaseModel::Liquid, false},
        {"dense liquid above the critical pressure, 25 MPa", false, 25000.0, PhaseModel::Liquid, false},
        {"steam, 16.6 MPa", false, 16600.0, PhaseModel::Vapour, true},
        {"steam, 18 MPa", false, 18000.0, PhaseModel::Vapour, true},
        {"above the critical pressure, 30 MPa", false, 30000.0, PhaseModel::Vapour, true},
        {"steam at 640 K", true, 640.0, PhaseModel::Vapour, true},
        {"above the critical temperature, 700 K", true, 700.0, PhaseModel::Vapour, true},
    };
    int folds = 0, gaps = 0;
    for (const Case& c : cases) {
        const double ub =
            c.lLine ? (c.byT ? JudgeBoundaryP(n, c.fixed) : JudgeBoundaryT(n, c.fixed)) : 623.15;
        const double d = c.byT ? 1e-11 * ub : 1e-9, step = c.byT ? 1e-4 * ub : 0.01;
        for (bool entropy : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (entropy ? ", S" : ", H") << ", boundary at " << ub);
            auto of = [&](double u) {
                return thermo.Of(c.model, c.byT ? c.fixed : u, c.byT ? u : c.fixed, entropy);
            };
            auto flash = [&](double target) {
                calvex::FlashSpec spec;
                (c.byT ? spec.T : spec.P) = c.fixed;
                (entropy ? spec.S : spec.H) = target;
                return engine.Flash(spec, {1.0}, calvex::EngineSettings());
            };
            const double below = of(ub - d), above = of(ub + d), slope = below - of(ub - step);
            ASSERT_NE(below, kEmpty);
            ASSERT_NE(above, kEmpty);
            ASSERT_GT(std::fabs(above - below), 1e-6) << "the formulation steps here";
            const double target = 0.5 * (below + above);
            const calvex::FlashResult r = flash(target);
            if ((above - below) * slope < 0.0) {
                ++folds;
                ASSERT_EQ(r.hr, S_OK) << std::hex << r.hr;
                ASSERT_EQ(r.phases.size(), 1u);
                EXPECT_EQ(r.phases[0].label,
                          c.model == PhaseModel::Vapour ? PhaseLabel::Vapour : PhaseLabel::Liquid);
                const double u = c.byT ? r.P : r.T;
                EXPECT_NEAR(of(u), target, calvex::SteamFlashEngine::EnergyTolerance(target));
                EXPECT_NEAR(u, ub, 100.0 * step);
            } else {
                ++gaps;
                EXPECT_EQ(r.hr, CALVEX_E_FLASHREGIONBOUNDARY);
                EXPECT_NEAR(c.byT ? r.P : r.T, ub, 1e-6 * ub);
                EXPECT_EQ(c.byT ? r.T : r.P, c.fixed);
            }
            if (c.lLine) continue;
            // The state on the boundary, whose value the formulation takes
            // from sub-region 1.
            const double exact = of(ub);
            char rounded[32];
            std::snprintf(rounded, sizeof rounded, "%.10g", exact);
            for (double v : {exact, std::atof(rounded)}) {
                const calvex::FlashResult b = flash(v);
                ASSERT_EQ(b.hr, S_OK) << std::hex << b.hr << " from " << rounded;
                EXPECT_NEAR(b.T, ub, 1e-6) << "from " << v;
            }
        }
    }
    EXPECT_GT(folds, 0);
    EXPECT_GT(gaps, 0);
}

// A value beyond every state of the phase within the search range names the
// bound it lies beyond: the formulation's 1073.15 K and the triple point on
// an isobar, the settings' lowest pressure on an isotherm.
TEST(SteamFlashSweep, ValuesBeyondTheSearchRangeNameTheBound) {
    SteamThermo thermo;
    calvex::SteamFlashEngine engine(thermo);
    const calvex::EngineSettings settings;
    struct Case {
        bool byT, entropy;
        double fixed, target;
        HRESULT hr;
        double bound;  // K or kPa
    } cases[] = {
        {false, false, 1000.0, thermo.Of(PhaseModel::Vapour, 1073.15, 1000.0, false) + 1000.0,
         CALVEX_E_FLASHABOVETMAX, 1073.15},
        {false, true, 1000.0, thermo.Of(PhaseModel::Liquid, 273.16, 1000.0, true) - 1.0,
         CALVEX_E_FLASHBELOWTMIN, 273.16},
        {true, true, 700.0, thermo.Of(PhaseModel::Vapour, 700.0, settings.PMin, true) + 1.0,
         CALVEX_E_FLASHBELOWPMIN, settings.PMin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.byT ? "T" : "P") << " " << c.fixed << (c.entropy ? ", S " : ", H ") << c.target);
        calvex::FlashSpec spec;
        (c.byT ? spec.T : spec.P) = c.fixed;
        (c.entropy ? spec.S : spec.H) = c.target;
        const calvex::FlashResult r = engine.Flash(spec, {1.0}, settings);
        EXPECT_EQ(r.hr, c.hr);
        EXPECT_NEAR(c.byT ? r.P : r.T, c.bound, 1e-9 * c.bound);
    }
}
