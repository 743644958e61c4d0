// The IFC-67 saturation line, the 2/3 boundary and the sub-region selector.
#include <gtest/gtest.h>

#include <cmath>

#include "SteamNetwork.h"

using steamtest::Network;

namespace {
constexpr double kTc = 647.3, kPc = 22120.0;
}

TEST(Steam67SaturationLine, PublishedSaturationPressures) {
    // T K, Psat kPa, relative tolerance; from tests/steam/data/ifc67_check_values.csv.
    struct Case { double T, P, tol; const char* source; };
    const Case cases[] = {
        {647.3, 22120.0, 1e-15, "K function identity beta_s(1) = 1"},
        {300.0, 3.5323426, 2e-8, "Waiwera IFC67_test.F90 (8 digits)"},
        {500.0, 2639.61572, 1e-8, "Waiwera IFC67_test.F90"},
        {600.0, 12349.3902, 1e-8, "Waiwera IFC67_test.F90"},
        {273.16, 0.6112444002, 1e-8, "published equations evaluated"},
        {373.15, 101.325262, 1e-8, "published equations evaluated"},
        {623.15, 16535.12406, 1e-9, "published equations evaluated"},
    };
    Network n;
    Property* vp = n.Get("Steam67VP");
    Property* rvp = n.Get("Steam67ReducedVP");
    ASSERT_TRUE(vp && rvp);
    for (const Case& c : cases) {
        EXPECT_NEAR(vp->CalcT(c.T), c.P, c.tol * c.P) << c.T << " " << c.source;
        EXPECT_EQ(vp->GetValue(), vp->CalcT(c.T));
        EXPECT_NEAR(rvp->CalcT(c.T), c.P / kPc, c.tol * c.P / kPc);
    }
}

TEST(Steam67SaturationLine, BoilingPointIsTheInverseOfTheVapourPressure) {
    Network n;
    Property* bp = n.Get("Steam67BP");
    Property* vp = n.Get("Steam67VP");
    ASSERT_TRUE(bp && vp);
    // The K function gives 101.325262 kPa at 373.15 K (published equations evaluated).
    EXPECT_NEAR(bp->CalcT(101.325), 373.15, 1e-4);
    EXPECT_NEAR(n.Get("Steam67ReducedBP")->CalcT(101.325), bp->CalcT(101.325) / kTc, 1e-12);
    // Psat(Tsat(P)) = P to 1e-9 from the triple point to the critical point,
    // and Tsat(Psat(T)) = T along the line.
    for (double P = 0.6112; P < kPc; P *= 1.37) EXPECT_NEAR(vp->CalcT(bp->CalcT(P)) / P, 1.0, 1e-9) << P;
    EXPECT_NEAR(vp->CalcT(bp->CalcT(kPc)) / kPc, 1.0, 1e-9);
    for (double T : {273.16, 290.0, 350.0, 450.0, 550.0, 630.0, 647.0})
        EXPECT_NEAR(bp->CalcT(vp->CalcT(T)), T, 1e-8) << T;
    EXPECT_EQ(bp->CalcT(0.0), -32767.0);
    EXPECT_EQ(bp->CalcT(-5.0), -32767.0);
}

TEST(Steam67Boundary, PublishedLFunction) {
    // The published L function (boundary 2/3), kPa; ifc67_check_values.csv L rows.
    struct Case { double T, P; };
    const Case cases[] = {{623.15, 16535.12408}, {700.0, 30477.09671}, {863.15, 100000.0}};
    Network n;
    Property* bl = n.Get("Steam67Beta_l");
    for (const Case& c : cases) EXPECT_NEAR(bl->CalcT(c.T / kTc) * kPc, c.P, 1e-8 * c.P) << c.T;
    // It meets the saturation line at 623.15 K.
    EXPECT_NEAR(bl->CalcT(623.15 / kTc), n.Get("Steam67ReducedVP")->CalcT(623.15), 3e-9);
}

TEST(Steam67Regions, SelectsTheSubRegion) {
    Network n;
    Property* reg = n.Get("Steam67Regions");
    Property* vp = n.Get("Steam67VP");
    const double ps300 = vp->CalcT(300.0), ps630 = vp->CalcT(630.0);
    struct Case { double T, P; int phase; int region; };
    const Case cases[] = {
        {300.0, 0.5 * ps300, 0, 2},   {300.0, 0.5 * ps300, 1, 2},   // below 0.9 Psat: vapour
        {300.0, 1.05 * ps300, 0, 2},  {300.0, 1.2 * ps300, 0, 1},   // metastable vapour to 1.1 Psat
        {300.0, 0.95 * ps300, 1, 1},  {300.0, 3000.0, 1, 1},        // metastable liquid to 0.9 Psat
        {630.0, 15000.0, 0, 2},       {630.0, ps630 - 1.0, 0, 3},   // between L and Psat: 3
        {630.0, 50000.0, 1, 4},       {630.0, 50000.0, 0, 3},
        {700.0, 20000.0, 1, 2},       {700.0, 20000.0, 0, 2},       // phase ignored above Tc
        {700.0, 50000.0, 1, 3},       {700.0, 100001.0, 0, -1},
        {900.0, 50000.0, 1, 2},       {900.0, 100001.0, 0, -1},
        {250.0, 100.0, 1, -1},        {1073.2, 100.0, 0, -1},
        {300.0, 150000.0, 1, -1},     {300.0, -1.0, 0, -1},         // outside 0..100 MPa
    };
    for (const Case& c : cases)
        EXPECT_EQ(reg->CalcTPi(c.T / kTc, c.P / kPc, c.phase), c.region) << c.T << " " << c.P << " " << c.phase;
}
