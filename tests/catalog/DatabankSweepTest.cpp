// The databank agrees with itself: every component's vapour-pressure
// equation boils at the record's normal boiling point and reaches its
// critical pressure at its critical temperature; ethanol boils where the
// handbooks say, and the NRTL ethanol/water azeotrope lies where it is
// measured.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "CatalogCase.h"
#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentInfo.h"
#include "nexum/Variables.h"

using namespace catalogtest;
using namespace FenwixEnums;

namespace {

class DatabankSweep : public CatalogCase {};

// The temperature at which the component's vapour-pressure equation gives
// P, by bisection in ln P between lo and hi; NAN when it does not cross.
double BoilingTemperature(ComponentInfo* c, double P, double lo, double hi) {
    auto f = [&](double T) {
        const double p = c->EquationGet(VapourPressure, T, -32767.0);
        return p > 0.0 && std::isfinite(p) ? std::log(p / P) : NAN;
    };
    double fl = f(lo), fh = f(hi);
    if (!std::isfinite(fl) || !std::isfinite(fh) || fl * fh > 0.0) return NAN;
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi), fm = f(mid);
        if (!std::isfinite(fm)) return NAN;
        if (fl * fm <= 0.0) {
            hi = mid;
        } else {
            lo = mid;
            fl = fm;
        }
    }
    return 0.5 * (lo + hi);
}


}  // namespace

// Every record of the databank: the equation gives 101.325 kPa within
// 0.05 K of the record's normal boiling point and the critical pressure
// within 1 % at the critical temperature. A "normal boiling point" below the
// melting point is a sublimation point (carbon dioxide, sulfur
// hexafluoride), where the liquid's equation has no value to meet; carbon
// dioxide's record holds neither.
TEST_F(DatabankSweep, VapourPressureMeetsTheBoilingAndCriticalPointsOfEveryRecord) {
    CompNameList* all = FluidPackageManager::CompDBMan->GetAllComponentNames();
    ASSERT_NE(all, nullptr);
    int checked = 0;
    std::vector<long> ids;
    for (int k = 0; k < all->Count(); ++k) ids.push_back((*all)[k]->GetId());
    for (long id : ids) {
        std::unique_ptr<ComponentInfo> c(FluidPackageManager::CompDBMan->Get(id));
        if (!c) continue;
        const std::string name = c->NameGet(0).str();
        const double tb = c->BasicGet(NormalBoilingPoint), tm = c->BasicGet(MeltingPoint);
        const double tc = c->BasicGet(CriticalTemperature), pc = c->BasicGet(CriticalPressure);
        ASSERT_FALSE(plat::IsEmptyValue(tc) || plat::IsEmptyValue(pc)) << name;
        const double atTc = c->EquationGet(VapourPressure, tc, -32767.0);
        if (plat::IsEmptyValue(atTc) || plat::IsEmptyValue(tb)) {
            // Carbon dioxide has neither a liquid vapour-pressure equation
            // nor a normal boiling point (it sublimes at 1 atm): the
            // completion estimates what a package needs.
            EXPECT_EQ(name, "Carbon dioxide");
            continue;
        }
        ++checked;
        EXPECT_NEAR(atTc / pc, 1.0, 0.01) << name << ": " << atTc << " kPa at Tc " << tc << " K";
        if (!plat::IsEmptyValue(tm) && tb < tm) continue;
        const double T = BoilingTemperature(c.get(), 101.325, 0.5 * tb, std::min(1.5 * tb, tc));
        EXPECT_NEAR(T, tb, 0.05) << name;
    }
    EXPECT_GE(checked, 250);
}

// Vapour pressures against published values: propane at 300 K 997.6 kPa
// (NIST Chemistry WebBook, fluid properties) within 0.5 %; water at 100 C
// 101.418 kPa (IAPWS-95) within 0.1 %; n-decane at its normal boiling point
// 447.27 K (NIST Chemistry WebBook) 101.325 kPa within 1 % (0.3 K), and at
// 0.7 Tc (432.39 K) Pc 10^-(1 + w) = 68.3 kPa by the definition of the
// acentric factor (Tc 617.7 K, Pc 2110 kPa, w 0.490; Poling, Prausnitz and
// O'Connell, The Properties of Gases and Liquids, 5th ed., Appendix A)
// within 3 % (0.01 in w). At 25 C, within 1.5 % (the spread of the
// handbook values; CRC Handbook of Chemistry and Physics, Vapor Pressure of
// Organic Compounds; NIST Chemistry WebBook), one record of each kind the
// databank holds: Perry's DIPPR equation (benzene 12.69, toluene 3.79,
// methanol 16.94, n-hexane 20.17, diethyl ether 71.7 kPa), a Wagner
// equation (acetone 30.8 kPa; ethyl acetate 12.6 kPa) and an equation
// anchored to its record's boiling and critical points (chloroform 26.2,
// 1-propanol 2.80 kPa).
TEST_F(DatabankSweep, VapourPressuresAgainstPublishedValues) {
    const struct {
        long id;
        double T, P, tolerance;
    } rows[] = {
        {kPropane, 300.0, 997.6, 0.005},
        {kWater, 373.15, 101.418, 0.001},
        {kDecane, 447.27, 101.325, 0.01},
        {kDecane, 0.7 * 617.7, 2110.0 * std::pow(10.0, -1.490), 0.03},
        {17, 298.15, 12.69, 0.015},  {16, 298.15, 3.79, 0.015},  {29, 298.15, 16.94, 0.015},
        {8, 298.15, 20.17, 0.015},   {401, 298.15, 71.7, 0.015}, {600, 298.15, 30.8, 0.015},
        {644, 298.15, 12.6, 0.015},  {752, 298.15, 26.2, 0.015}, {453, 298.15, 2.80, 0.015},
    };
    for (const auto& r : rows) {
        std::unique_ptr<ComponentInfo> c(FluidPackageManager::CompDBMan->Get(r.id));
        ASSERT_NE(c, nullptr) << r.id;
        const double p = c->EquationGet(VapourPressure, r.T, -32767.0);
        EXPECT_NEAR(p / r.P, 1.0, r.tolerance) << c->NameGet(0).str() << " at " << r.T << " K: " << p << " kPa";
    }
}

// Ethanol boils at 78.29 C (CRC Handbook of Chemistry and Physics; NIST
// Chemistry WebBook 351.44 K) within 0.05 K, and its record says so.
TEST_F(DatabankSweep, EthanolBoilsAt78Point29C) {
    std::unique_ptr<ComponentInfo> c(FluidPackageManager::CompDBMan->Get(kEthanol));
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->BasicGet(NormalBoilingPoint) - 273.15, 78.29, 0.005);
    const double T = BoilingTemperature(c.get(), 101.325, 300.0, 400.0);
    EXPECT_NEAR(T - 273.15, 78.29, 0.05) << T;
    std::printf("ethanol boils at %.3f C\n", T - 273.15);
}

// The NRTL package with the shipped ethanol/water pair puts the azeotrope
// at 101.325 kPa within 0.1 K of the measured 78.15 C (x(ethanol) 0.894;
// Gmehling and Onken, DECHEMA Chemistry Data Series I/1a). At the azeotrope
// both K values are 1: the bubble temperature of each x is found, then the
// x where K(ethanol) = K(water).
TEST_F(DatabankSweep, NrtlEthanolWaterAzeotropeAt101kPa) {
    Components({kEthanol, kWater});
    PropertyPackage* pp = m_cm->GetPP(Text("nrtl"));
    ASSERT_NE(pp, nullptr);
    const double P = 101.325;
    // ln K of both components at T over the liquid x (ideal-gas vapour).
    auto lnK = [&](double T, double x1) {
        const std::vector<double> l = Vector(pp, Liquid1, LnFugCoeff, State(T, P, {x1, 1.0 - x1}));
        const std::vector<double> v = Vector(pp, Vapour, LnFugCoeff, State(T, P, {x1, 1.0 - x1}));
        return std::vector<double>{l[0] - v[0], l[1] - v[1]};
    };
    auto bubble = [&](double x1) {
        double lo = 330.0, hi = 380.0;
        for (int it = 0; it < 80; ++it) {
            const double T = 0.5 * (lo + hi);
            const std::vector<double> k = lnK(T, x1);
            (x1 * std::exp(k[0]) + (1.0 - x1) * std::exp(k[1]) > 1.0 ? hi : lo) = T;
        }
        return 0.5 * (lo + hi);
    };
    auto relative = [&](double x1) {
        const std::vector<double> k = lnK(bubble(x1), x1);
        return k[0] - k[1];
    };
    double lo = 0.6, hi = 0.99;
    ASSERT_GT(relative(lo), 0.0);
    ASSERT_LT(relative(hi), 0.0);
    for (int it = 0; it < 40; ++it) {
        const double x = 0.5 * (lo + hi);
        (relative(x) > 0.0 ? lo : hi) = x;
    }
    const double x = 0.5 * (lo + hi), T = bubble(x);
    EXPECT_NEAR(T - 273.15, 78.15, 0.1) << x;
    EXPECT_NEAR(x, 0.894, 0.03);
    std::printf("NRTL ethanol/water azeotrope: %.3f C at x(ethanol) %.4f\n", T - 273.15, x);
}
