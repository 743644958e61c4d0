// Water and steam viscosity and thermal conductivity: range selection, the
// formulations against published values, and each phase on its own side of
// the saturation line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>

#include "SteamNetwork.h"
#include "framework/PropertyInfo.h"
#include "models/correlations/Steam67Transport.h"

using steamtest::Network;

TEST(Steam67Transport, AgainstPublishedValues) {
    // Reference values of water and steam (IAPWS 2008 viscosity and 2011
    // conductivity formulations, as printed in steam tables); the industrial
    // correlations are held to 2 %.
    struct Case { const char* name; double T, P, expected; };
    const Case cases[] = {
        {"Steam67LiqViscosity", 293.15, 101.325, 1.0016},     // cP, water at 20 C
        {"Steam67LiqViscosity", 373.15, 500.0, 0.2818},       // cP, water at 100 C
        {"Steam67VapViscosity", 400.0, 100.0, 0.01322},       // cP, steam at 400 K
        {"Steam67LiqConductivity", 300.0, 101.325, 0.6103},   // W/(m K), water at 300 K
        {"Steam67VapConductivity", 400.0, 100.0, 0.02672},    // W/(m K), steam at 400 K
    };
    Network n;
    PropertyInfo info(1);
    for (const Case& c : cases) {
        info.SetTemperature(c.T);
        info.SetPressure(c.P);
        Property* p = n.Get(c.name);
        ASSERT_TRUE(p) << c.name;
        EXPECT_NEAR(p->Calc(&info), c.expected, 0.02 * c.expected) << c.name << " " << c.T << " " << c.P;
        EXPECT_EQ(p->GetTemperature(), c.T);
    }
}

// Compressed liquid water: the compression terms of the liquid viscosity and
// conductivity take the overpressure over Psat in the correlations' units.
// Reference values: IAPWS R12-08 viscosity and IAPWS R15-11 thermal
// conductivity formulations at the IAPWS-95 density, cP and W/(m K).
TEST(Steam67Transport, CompressedLiquidAgainstIAPWS) {
    struct Case {
        const char* name;
        double T, P, expected, tolerance;
    };
    const Case cases[] = {
        {"Steam67LiqViscosity", 298.15, 50000.0, 0.88721, 0.025},
        {"Steam67LiqViscosity", 423.15, 50000.0, 0.19471, 0.025},
        {"Steam67LiqViscosity", 473.15, 50000.0, 0.14600, 0.025},
        {"Steam67LiqViscosity", 523.15, 50000.0, 0.11782, 0.025},
        {"Steam67LiqConductivity", 298.15, 50000.0, 0.6327, 0.025},
        {"Steam67LiqConductivity", 473.15, 50000.0, 0.6979, 0.025},
        {"Steam67LiqConductivity", 573.15, 50000.0, 0.6100, 0.025},
        {"Steam67LiqConductivity", 273.16, 50000.0, 0.5896, 0.03},  // ice-point range
    };
    Network n;
    PropertyInfo info(1);
    auto at = [&](const char* name, double T, double P) {
        info.SetTemperature(T);
        info.SetPressure(P);
        return n.Get(name)->Calc(&info);
    };
    for (const Case& c : cases)
        EXPECT_NEAR(at(c.name, c.T, c.P), c.expected, c.tolerance * c.expected)
            << c.name << " " << c.T << " " << c.P;
    // The pressure effect itself, as ratios of the same references: viscosity
    // 50/10 MPa at 473.15 K 1.0680, conductivity 50/10 MPa at 473.15 K 1.0463,
    // conductivity 50/0.1 MPa at 273.16 K 1.0611; each within 0.5 %.
    EXPECT_NEAR(at("Steam67LiqViscosity", 473.15, 50000.0) / at("Steam67LiqViscosity", 473.15, 10000.0),
                1.0680, 0.005);
    EXPECT_NEAR(at("Steam67LiqConductivity", 473.15, 50000.0) / at("Steam67LiqConductivity", 473.15, 10000.0),
                1.0463, 0.005);
    EXPECT_NEAR(at("Steam67LiqConductivity", 273.16, 50000.0) / at("Steam67LiqConductivity", 273.16, 100.0),
                1.0611, 0.005);
}

TEST(Steam67Transport, Ranges) {
    Network n;
    Property* visc = n.Get("Steam67ViscRegions");
    Property* tcon = n.Get("Steam67TconRegions");
    struct Case { double T, P; int phase, viscRange, tconRange; };
    const Case cases[] = {
        {293.15, 1.0, 1, 1, 1},     {293.15, 101.325, 1, 2, 1},  // below / above Psat
        {400.0, 100.0, 0, 3, 2},    {623.15, 80000.0, 1, 6, -1}, {647.3, 22120.0, 0, 5, 4},
        {647.3, 22120.0, 1, 5, 1},  {273.16, 1000.0, 1, 7, 5},   {250.0, 100.0, 1, -1, -1},
        {1000.0, 100.0, 0, -1, -1}, {660.0, 20000.0, 0, 5, 4},   {700.0, 20000.0, 0, 5, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(visc->CalcTPi(c.T, c.P, c.phase), c.viscRange) << c.T << " " << c.P << " " << c.phase;
        EXPECT_EQ(tcon->CalcTPi(c.T, c.P, c.phase), c.tconRange) << c.T << " " << c.P << " " << c.phase;
    }
}

// The formulations at the releases' own verification points, (T K, rho
// kg/m3): IAPWS R12-08 Table 4 (mu2 = 1), micropoise to 1e-6 relative; IAPWS
// R15-11 Table D1 (lambda2 = 0), mW/(m K) to 1e-7 relative.
TEST(Steam67Transport, IAPWSFormulationsAtTheReleasesCheckValues) {
    struct Row { double T, rho, expected; };
    const Row viscosity[] = {
        {298.15, 998.0, 889.735100},  {298.15, 1200.0, 1437.649467}, {373.15, 1000.0, 307.883622},
        {433.15, 1.0, 14.538324},     {433.15, 1000.0, 217.685358},  {873.15, 1.0, 32.619287},
        {873.15, 100.0, 35.802262},   {873.15, 600.0, 77.430195},    {1173.15, 1.0, 44.217245},
        {1173.15, 100.0, 47.640433},  {1173.15, 400.0, 64.154608},
    };
    for (const Row& r : viscosity)
        EXPECT_NEAR(plat::iapws::Viscosity(r.T, r.rho) * 1e6, r.expected, 1e-6 * r.expected) << r.T << " " << r.rho;
    const Row conductivity[] = {
        {298.15, 0.0, 18.4341883}, {298.15, 998.0, 607.712868}, {298.15, 1200.0, 799.038144}, {873.15, 0.0, 79.1034659},
    };
    for (const Row& r : conductivity)
        EXPECT_NEAR(plat::iapws::ConductivityBackground(r.T, r.rho) * 1e3, r.expected, 1e-7 * r.expected)
            << r.T << " " << r.rho;
}

// Each phase keeps its own values up to the saturation line: steam at 1 to
// 12 MPa from 900 K down to saturation is continuous in T, with no step where
// an interpolation across the line once took liquid values; and the states
// outside the formulation's range are empty.
TEST(Steam67Transport, EachPhaseOnItsOwnSideOfSaturation) {
    Network n;
    Property* mu = n.Get("Steam67VapViscosity");
    Property* k = n.Get("Steam67VapConductivity");
    PropertyInfo info(1);
    auto at = [&](Property* p, double T, double P) {
        info.SetTemperature(T);
        info.SetPressure(P);
        return p->Calc(&info);
    };
    for (double P : {1000.0, 4000.0, 8000.0, 10000.0, 12000.0}) {
        double lastMu = 0.0, lastK = 0.0;
        bool first = true;
        for (double T = 900.0; T > 500.0; T -= 0.5) {
            const double m = at(mu, T, P), c = at(k, T, P);
            // Below the saturation line the vapour is empty or, once the
            // requested phase gives the liquid's volume, liquid.
            if (m < 0.0 || m > 0.05) break;
            ASSERT_GT(c, 0.0) << T << " " << P;
            if (!first) {
                // Over 0.5 K a fraction of a percent in the viscosity and a few
                // percent (up to 6 % at 12 MPa) in the conductivity, whose critical enhancement rises
                // steeply towards saturation; interpolating across the line
                // stepped +142 % and -43 % to +114 %.
                EXPECT_NEAR(m, lastMu, 0.01 * lastMu) << T << " " << P;
                EXPECT_NEAR(c, lastK, 0.08 * lastK) << T << " " << P;
            }
            first = false;
            lastMu = m, lastK = c;
        }
    }
    Property* core = n.Get("Steam67Viscosity");
    Property* tcon = n.Get("Steam67Conductivity");
    EXPECT_EQ(core->CalcTPi(250.0, 100.0, 1), -32767.0);
    EXPECT_EQ(tcon->CalcTPi(1100.0, 100.0, 0), -32767.0);
    EXPECT_EQ(tcon->CalcTPi(600.0, 120000.0, 1), -32767.0);
    EXPECT_GT(tcon->CalcTPi(600.0, 60000.0, 1), 0.0);
}

// Against IAPWS at 205 states over 0-800 C and 0.1-100 MPa, liquid and
// vapour, each asked of the package's phase class for its phase: the R12-08
// viscosity and the R15-11 conductivity (with its critical enhancement) on
// IAPWS-IF97 states, written by tools/iapws/transport_table.py, an
// implementation of its own checked there against the releases' verification
// values. The grid leaves out states within 3 K of saturation and 620-680 K at
// 16-30 MPa, around the critical point. Both held to 2 % (the worst are 0.44 %
// and 0.87 %; the sound range is 5 %): the library takes the
// IFC-67 density, Cp and compressibility, IAPWS-IF97 the newer ones.
TEST(Steam67Transport, AgainstIAPWSOverTheWholeRange) {
    struct Row {
        double T, P;  // K, kPa
        bool liquid;
        double rho, mu, lambda;  // kg/m3, cP, W/(m K)
    };
    const Row rows[] = {
#include "IAPWSTransportTable.inc"
    };
    ASSERT_GE(std::size(rows), 200u);
    Network n;
    PropertyInfo info(1);
    double worstMu = 0.0, worstK = 0.0;
    for (const Row& r : rows) {
        info.SetTemperature(r.T);
        info.SetPressure(r.P);
        const double mu = n.Get(r.liquid ? "Steam67LiqViscosity" : "Steam67VapViscosity")->Calc(&info);
        const double k = n.Get(r.liquid ? "Steam67LiqConductivity" : "Steam67VapConductivity")->Calc(&info);
        EXPECT_NEAR(mu, r.mu, 0.02 * r.mu) << r.T << " K, " << r.P << " kPa";
        EXPECT_NEAR(k, r.lambda, 0.02 * r.lambda) << r.T << " K, " << r.P << " kPa";
        worstMu = std::max(worstMu, std::fabs(mu / r.mu - 1.0));
        worstK = std::max(worstK, std::fabs(k / r.lambda - 1.0));
    }
    RecordProperty("worst_viscosity_deviation", std::to_string(worstMu));
    RecordProperty("worst_conductivity_deviation", std::to_string(worstK));
    std::printf("worst deviation from IAPWS: viscosity %.2f %%, conductivity %.2f %%\n", 100 * worstMu, 100 * worstK);
}
