// Water and steam viscosity and thermal conductivity: range selection, the
// correlations against published values, and the critical-region tables.
#include <gtest/gtest.h>

#include "SteamNetwork.h"
#include "framework/PropertyInfo.h"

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

TEST(Steam67Transport, CriticalTables) {
    Network n;
    Property* mu = n.Get("Steam67Viscosity");
    Property* k = n.Get("Steam67Conductivity");
    // The 800-bar row at 350 C: 915 micropoise.
    EXPECT_NEAR(mu->CalcTPi(623.15, 80000.0, 1), 0.0915, 1e-12);
    // 200 bar, 386.85 C: between 126 (375 C) and 107 (400 C) mW/(m K).
    EXPECT_NEAR(k->CalcTPi(660.0, 20000.0, 0), (126.0 + (107.0 - 126.0) * (386.85 - 375.0) / 25.0) * 0.001, 1e-12);
    // 212.5 bar, 386.85 C: halfway between the 200 and 225 bar rows, then in t.
    const double at375 = (126.0 + 297.0) / 2.0, at400 = (107.0 + 130.0) / 2.0;
    EXPECT_NEAR(k->CalcTPi(660.0, 21250.0, 0), (at375 + (at400 - at375) * (386.85 - 375.0) / 25.0) * 0.001, 1e-12);
    // The critical box uses the density form for either phase, with the IFC-67 volume.
    const double liquid = mu->CalcTPi(647.3, 22120.0, 1), vapour = mu->CalcTPi(647.3, 22120.0, 0);
    EXPECT_GT(liquid, 0.0);
    EXPECT_NEAR(liquid, vapour, 1e-12);
    // Outside every range.
    EXPECT_EQ(mu->CalcTPi(250.0, 100.0, 1), -32767.0);
    EXPECT_EQ(k->CalcTPi(1000.0, 100.0, 0), -32767.0);
    EXPECT_EQ(k->CalcTPi(600.0, 60000.0, 1), -32767.0);
}
