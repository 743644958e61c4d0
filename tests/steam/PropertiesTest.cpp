// IFC-67 volume, enthalpy, entropy, heat capacity and the phase properties
// built on them, against the published check values in
// data/ifc67_check_values.csv (each row names its source).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CheckValues.h"
#include "SteamNetwork.h"
#include "framework/PropertyInfo.h"
#include "models/correlations/Steam67Properties.h"

using steamtest::CheckValue;
using steamtest::Network;
using steamtest::ReadCheckValues;
using steamtest::Tolerance;

namespace {

constexpr double kMw = 18.02, kOffset = plat::ifc67::kEnthalpyOffset, kR = 8.31432;

}  // namespace

TEST(Steam67Properties, CheckValues) {
    const std::vector<CheckValue> rows = ReadCheckValues();
    ASSERT_GT(rows.size(), 90u);
    Network n;
    Property* v = n.Get("Steam67Volume");
    Property* h = n.Get("Steam67Enthalpy");
    Property* s = n.Get("Steam67Entropy");
    Property* cp = n.Get("Steam67Cp");
    ASSERT_TRUE(v && h && s && cp);
    int checked = 0;
    for (const CheckValue& c : rows) {
        if (c.region != "1" && c.region != "2" && c.region != "3" && c.region != "4") continue;
        const int phase = (c.region == "1" || c.region == "4") ? 1 : 0;
        const double vm = v->CalcTPi(c.T, c.P, phase);
        ASSERT_NE(vm, -32767.0) << c.T << " " << c.P;
        double got;
        if (c.quantity == "v") got = vm / kMw;
        else if (c.quantity == "density") got = kMw / vm;
        else if (c.quantity == "h") got = (h->CalcTPi(c.T, c.P, phase) - kOffset) / kMw;
        else if (c.quantity == "s") got = s->CalcTPi(c.T, c.P, phase) / kMw;
        else if (c.quantity == "cp") got = cp->CalcTPi(c.T, c.P, phase) / kMw;
        else if (c.quantity == "u") got = (h->CalcTPi(c.T, c.P, phase) - kOffset) / kMw - c.P * vm / kMw;
        else if (c.quantity == "Z") got = vm * c.P / (kR * c.T);
        else continue;
        EXPECT_NEAR(got, c.value, Tolerance(c) * std::fabs(c.value))
            << c.T << " K " << c.P << " kPa region " << c.region << " " << c.quantity << " (" << c.source << ")";
        ++checked;
    }
    EXPECT_GT(checked, 90);
}

// The enthalpy counts from the elements, as every package's does: steam at
// 25 C in the ideal-gas limit is water's ideal-gas enthalpy of formation,
// and the liquid at 25 C and 1 atm its enthalpy of formation as a liquid.
TEST(Steam67Properties, EnthalpyStandsOnTheEnthalpyOfFormation) {
    Network n;
    Property* h = n.Get("Steam67Enthalpy");
    // -241814 kJ/kmol: ideal-gas enthalpy of formation of water at 25 C,
    // ChemSep 8.32 (the databank's value; CODATA/NIST-JANAF -241826).
    EXPECT_NEAR(h->CalcTPi(298.15, 1e-6, 0), -241814.0, 0.05);
    // -285830 kJ/kmol: liquid water at 25 C, CODATA; the basis above lies
    // 12 kJ/kmol over CODATA's ideal-gas value, and so does the liquid.
    EXPECT_NEAR(h->CalcTPi(298.15, 101.325, 1), -285830.0 - 12.0, 3.0);
    // Steam at 25 C and 1 kPa lies below its ideal-gas limit by its residual
    // enthalpy, about 5 kJ/kmol (the second virial coefficient of water,
    // B - T dB/dT of about -5 m3/kmol there).
    EXPECT_NEAR(h->CalcTPi(298.15, 1.0, 0) - h->CalcTPi(298.15, 1e-6, 0), -5.05, 0.05);
}

TEST(Steam67Properties, SolvedVolumeMeetsThePressure) {
    Network n;
    Property* v = n.Get("Steam67Volume");
    Property* h = n.Get("Steam67Enthalpy");
    // Enthalpy as the pressure integral check: dH/dP at constant T = v - T dv/dT,
    // in sub-regions 3 and 4, by central differences.
    struct Case { double T, P; int phase; };
    for (const Case& c : {Case{650.0, 25000.0, 0}, Case{640.0, 50000.0, 1}, Case{750.0, 50000.0, 0}}) {
        const double dP = 1.0, dT = 0.01;
        const double dHdP = (h->CalcTPi(c.T, c.P + dP, c.phase) - h->CalcTPi(c.T, c.P - dP, c.phase)) / (2 * dP);
        const double dvdT = (v->CalcTPi(c.T + dT, c.P, c.phase) - v->CalcTPi(c.T - dT, c.P, c.phase)) / (2 * dT);
        const double vm = v->CalcTPi(c.T, c.P, c.phase);
        EXPECT_NEAR(dHdP, vm - c.T * dvdT, 1e-3 * std::fabs(vm)) << c.T << " " << c.P;
    }
}

TEST(Steam67Properties, OutsideTheFormulationIsEmpty) {
    Network n;
    for (const char* name : {"Steam67Volume", "Steam67Enthalpy", "Steam67Entropy", "Steam67Cp"}) {
        Property* p = n.Get(name);
        EXPECT_EQ(p->CalcTPi(250.0, 100.0, 1), -32767.0) << name;
        EXPECT_EQ(p->CalcTPi(1100.0, 100.0, 0), -32767.0) << name;
        EXPECT_EQ(p->CalcTPi(700.0, 120000.0, 0), -32767.0) << name;
    }
}

TEST(Steam67Properties, PhaseProperties) {
    Network n;
    PropertyInfo info(1);
    // Saturated water at 373.15 K: liquid just above, vapour just below Psat.
    const double ps = n.Get("Steam67VP")->CalcT(373.15);
    info.SetTemperature(373.15);
    info.SetPressure(ps * 1.0001);
    const double vl = n.Get("Steam67LiqVolume")->Calc(&info);
    info.SetPressure(ps * 0.9999);
    const double vv = n.Get("Steam67VapVolume")->Calc(&info);
    EXPECT_NEAR(vl / kMw, 0.001043708161, 1e-7);  // check values, saturated liquid and vapour
    EXPECT_NEAR(vv / kMw, 1.672996851, 1e-3);
    EXPECT_GT(vv / vl, 1000.0);

    // Liquid at 300 K, 101.325 kPa: Z about 7.3e-4 (check value), density and
    // the energies; U = H - P v and A = G - P v (check value u of Waiwera at 3000 kPa).
    info.SetTemperature(300.0);
    info.SetPressure(101.325);
    EXPECT_NEAR(n.Get("Steam67LiqZfactor")->Calc(&info), 0.0007344689633, 1e-12);
    const double v = n.Get("Steam67LiqVolume")->Calc(&info);
    EXPECT_NEAR(n.Get("Steam67LiqDensity")->Calc(&info), 1.0 / v, 1e-12);
    const double H = n.Get("Steam67LiqEnthalpy")->Calc(&info);
    const double S = n.Get("Steam67LiqEntropy")->Calc(&info);
    const double G = n.Get("Steam67LiqGibbs")->Calc(&info);
    EXPECT_NEAR(G, H - 300.0 * S, 1e-9);
    EXPECT_NEAR(n.Get("Steam67LiqHelmholtz")->Calc(&info), G - 101.325 * v, 1e-9);
    info.SetPressure(3000.0);
    const double U = n.Get("Steam67LiqInternal")->Calc(&info);
    EXPECT_NEAR((U - kOffset) / kMw, 112.24743313086, 1e-6);  // Waiwera IFC67_test.F90
    EXPECT_EQ(n.Get("Steam67LiqInternal")->GetTemperature(), 300.0);

    // Steam at 700 K, 3.5 kPa: Waiwera density and internal energy.
    info.SetTemperature(700.0);
    info.SetPressure(3.5);
    EXPECT_NEAR(n.Get("Steam67VapDensity")->Calc(&info) * kMw, 0.010834441421294, 1e-12);
    EXPECT_NEAR((n.Get("Steam67VapInternal")->Calc(&info) - kOffset) / kMw, 3012.229496592, 1e-5);
    EXPECT_NEAR(n.Get("Steam67VapZfactor")->Calc(&info), 1.0, 1e-3);
    const double Gv = n.Get("Steam67VapGibbs")->Calc(&info);
    EXPECT_NEAR(n.Get("Steam67VapHelmholtz")->Calc(&info),
                Gv - 3.5 * n.Get("Steam67VapVolume")->Calc(&info), 1e-6);
}

TEST(Steam67Properties, EmptyInputsGiveEmptyPhaseValues) {
    // Outside the formulation every phase value is empty; none keeps an
    // earlier value.
    Network n;
    PropertyInfo info(1);
    info.SetTemperature(300.0);
    info.SetPressure(101.325);
    const char* names[] = {"Steam67LiqGibbs", "Steam67LiqHelmholtz", "Steam67LiqInternal", "Steam67LiqZfactor",
                           "Steam67LiqDensity", "Steam67VapGibbs", "Steam67VapHelmholtz", "Steam67VapInternal"};
    for (const char* name : names) EXPECT_NE(n.Get(name)->Calc(&info), -32767.0) << name;
    info.SetTemperature(250.0);
    for (const char* name : names) {
        EXPECT_EQ(n.Get(name)->Calc(&info), -32767.0) << name;
        EXPECT_EQ(n.Get(name)->GetValue(), -32767.0) << name;
    }
}
