#include "models/correlations/EstimateConstants.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentInfo.h"
#include "components/IndexedComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

constexpr double kPsiaToKPa = 101.325 / 14.696;

ComponentInfo* Current(PropertyInfo* info) {
    IndexedComponentInfo* c = info ? info->GetCurrentComponent() : nullptr;
    return c ? c->GetComponent() : nullptr;
}

// Reads the listed constants; false when there is no component or one of
// them is empty.
template <size_t N>
bool Constants(PropertyInfo* info, const FenwixEnums::TInd (&which)[N], double (&out)[N]) {
    ComponentInfo* c = Current(info);
    if (!c) return false;
    for (size_t k = 0; k < N; ++k) {
        out[k] = c->BasicGet(which[k]);
        if (IsEmptyValue(out[k])) return false;
    }
    return true;
}

double Fahrenheit(double T) { return 1.8 * T - 459.67; }

// Kesler-Lee critical temperature (K) and pressure (kPa) of a heavy fraction.
double KeslerLeeTc(double s, double TR) {
    return (341.7 + 811.0 * s + (0.4244 + 0.1174 * s) * TR + (0.4669 - 3.2623 * s) * 1e5 / TR) / 1.8;
}

double KeslerLeePc(double s, double TR) {
    const double lnP = 8.3634 - 0.0566 / s - (0.24244 + 2.2898 / s + 0.11857 / (s * s)) * 1e-3 * TR +
                       (1.4685 + 3.648 / s + 0.47277 / (s * s)) * 1e-7 * TR * TR -
                       (0.42019 + 1.6977 / (s * s)) * 1e-10 * TR * TR * TR;
    return std::exp(lnP) * kPsiaToKPa;
}

// Which critical-point method a fraction takes.
enum class CriticalMethod { KeslerLee, Split, Gravity };

CriticalMethod ChooseCriticalMethod(double Tb, double rho) {
    if (rho > 1076.0 || Tb > 800.0) return CriticalMethod::KeslerLee;
    if (Tb <= 548.15 && rho < 850.0) return CriticalMethod::Split;
    return CriticalMethod::Gravity;
}

// Lee-Kesler acentric factor from the boiling point and the critical point.
double LeeKeslerAcentric(double Tbr, double pa) {
    const double t6 = std::pow(Tbr, 6);
    return (-std::log(pa) - 5.92714 + 6.09648 / Tbr + 1.28862 * std::log(Tbr) - 0.169347 * t6) /
           (15.2518 - 15.6875 / Tbr - 13.4721 * std::log(Tbr) + 0.43577 * t6);
}

// Kesler-Lee acentric factor of a heavy fraction from its Watson factor.
double KeslerLeeAcentric(double Tb, double Tbr, double s) {
    const double K = std::cbrt(1.8 * Tb) / s;
    return -7.904 + 0.1352 * K - 0.007465 * K * K + 8.359 * Tbr + (1.408 - 0.01063 * K) / Tbr;
}

double Psat(ComponentInfo* c, double T) {
    return c->EquationGet(FenwixEnums::VapourPressure, T, kEmptyValue);
}

}  // namespace

namespace plat {

double GravityFromBoilingPoint(double t) {
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    if (t < 155.0) return (0.4189 + 0.002786 * t - 8.685e-6 * t2 + 1.306e-8 * t3 - 7.092e-12 * t4) / 0.9991;
    return (0.5516 + 0.001208 * t - 2.231e-6 * t2 + 2.265e-9 * t3 - 8.614e-13 * t4) / 0.9991;
}

void ThreeGroupSplit(double t, double rho, double MW, double y[3]) {
    const double t2 = t * t, t3 = t2 * t;
    const double d1 = 0.6942084 + 0.0004909267 * t - 6.597455e-7 * t2 + 3.309657e-10 * t3;
    const double d2 = 0.57248636 + 0.0006948103 * t - 7.5728178e-7 * t2 + 3.207736e-10 * t3 + 0.01;
    const double d3 = 0.91610329 - 0.00025041792 * t + 3.5706705e-7 * t2 - 1.663182e-10 * t3;
    const double Sx = 0.98907 * rho / 1000.0;
    const double u = 1.0 / Sx - 1.0 / d2, g1 = 1.0 / d1 - 1.0 / d2, g3 = 1.0 / d3 - 1.0 / d2;
    const double TR = t + 459.67;  // degrees R
    double x3 = std::clamp(0.7 * (12.1 - std::cbrt(TR) / (rho / 1000.0)), 0.03, 0.35);
    double x1 = 0.0, x2 = 0.0;
    for (int trial = 0; trial < 15; ++trial) {
        x1 = std::max(0.0, (u - g3 * x3) / g1);
        x2 = 1.0 - x1 - x3;
        if (x2 > 0.2) break;
        x3 += 0.03;
    }
    const double M = 14.03 * ((MW - 88.0) / 14.0 + 1.0) + 86.0;
    double y1 = x1 / (M - 9.0), y2 = x2 / M, y3 = x3 / (M - 22.0);
    const double s = y1 + y2 + y3;
    y1 /= s;
    y3 /= s;
    y2 = std::max(0.0, 1.0 - y1 - y3);
    const double s2 = y1 + y2 + y3;
    y[0] = y1 / s2;
    y[1] = y2 / s2;
    y[2] = y3 / s2;
}

}  // namespace plat

namespace {

// Critical temperature (K) and pressure (kPa) of the three-group blend.
void SplitCriticalPoint(double t, double rho, double MW, double& Tc, double& Pc) {
    double y[3];
    plat::ThreeGroupSplit(t, rho, MW, y);
    const double t2 = t * t, t3 = t2 * t;
    const double tc[3] = {156.8906 + 2.6077 * t - 0.0038009 * t2 + 2.5438e-6 * t3,
                          275.2257 + 1.2061 * t - 0.00032984 * t2,
                          289.5354 + 1.70168 * t - 0.00158425 * t2 + 8.2358e-7 * t3};
    const double pc[3] = {726.4141 - 1.32745 * t + 0.000984605 * t2 - 4.51693e-7 * t3,
                          573.0113 - 1.13707 * t + 0.00131625 * t2 - 8.51028e-7 * t3,
                          1184.514 - 3.44681 * t + 0.00453116 * t2 - 2.31464e-6 * t3};
    double sT = 0.0, sP = 0.0;
    for (int g = 0; g < 3; ++g) {
        sT += y[g] * tc[g];
        sP += y[g] * pc[g];
    }
    Tc = (sT + 459.67) / 1.8;
    Pc = sP * kPsiaToKPa;
}

// The critical point by the method the fraction takes.
bool CriticalPoint(PropertyInfo* info, double& Tc, double& Pc) {
    using namespace FenwixEnums;
    double v[3];
    if (!Constants(info, {MolecularWeight, NormalBoilingPoint, StdLiquidDensity}, v)) return false;
    const double MW = v[0], Tb = v[1], rho = v[2];
    if (!(Tb > 0.0) || !(rho > 0.0)) return false;
    const double t = Fahrenheit(Tb), TR = 1.8 * Tb;
    switch (ChooseCriticalMethod(Tb, rho)) {
    case CriticalMethod::KeslerLee:
        Tc = KeslerLeeTc(rho / 1000.0, TR);
        Pc = KeslerLeePc(rho / 1000.0, TR);
        break;
    case CriticalMethod::Split:
        SplitCriticalPoint(t, rho, MW, Tc, Pc);
        break;
    case CriticalMethod::Gravity: {
        const double api = 141500.0 / rho - 131.5, t2 = t * t, t3 = t2 * t;
        Tc = (768.07121 + 1.7133693 * t - 0.0010834003 * t2 + 3.8890584e-7 * t3 - 0.0089212579 * api * t +
              (5.309492e-6 + 3.27116e-8 * api) * api * t2) /
             1.8;
        const double L = 2.8290406 + 0.00094120109 * t - 3.0474749e-6 * t2 + 1.5184103e-9 * t3 -
                         2.087611e-5 * api * t + (1.1047899e-8 + 1.3949619e-10 * api) * api * t2 -
                         4.8271599e-8 * api * api * t;
        Pc = std::exp(2.303 * L) * kPsiaToKPa;
        break;
    }
    }
    return true;
}

}  // namespace

double DromiBubblePoint::Calc(PropertyInfo* info) {
    using namespace FenwixEnums;
    double v[2];
    if (!Constants(info, {MolecularWeight, StdLiquidDensity}, v)) return SetValue(kEmptyValue), kEmptyValue;
    const double MW = v[0], rho = v[1];
    double Tb;
    if (MW < 1000.0) {
        const double s = rho / 997.98, m2 = MW * MW, m3 = m2 * MW, m4 = m3 * MW;
        const double a = 364.9632 - 4.759161 * MW + 0.04974927 * m2 - 0.0001515721 * m3 + 1.431011e-7 * m4;
        const double b = -264.65276 + 6.2374923 * MW - 0.021451518 * m2 + 4.3992405e-5 * m3 - 3.43845e-8 * m4;
        Tb = std::min(((s - 0.6) * a + b + 459.67) / 1.8, 1200.0);
    } else {
        double T = 550.0;
        for (int k = 0; k < 15; ++k) {
            const double g = 1.0475 - 0.0001511 * T + 7.127e-8 * T * T - 116.4 / T - 0.00098907 * rho;
            if (std::fabs(g) < 0.01) break;
            T -= g / (1.4254e-7 * T - 0.0001511 + 116.4 / (T * T));
        }
        Tb = T;
    }
    SetValue(Tb);
    return Tb;
}

double DromiLiquidDensity::Calc(PropertyInfo* info) {
    double v[1];
    if (!Constants(info, {FenwixEnums::NormalBoilingPoint}, v)) return SetValue(kEmptyValue), kEmptyValue;
    // Above 1000 K the gravity correlation is out of its range: no density.
    const double rho = v[0] > 1000.0
                           ? kEmptyValue
                           : std::max(plat::GravityFromBoilingPoint(Fahrenheit(v[0])) / 0.00098907, 200.0);
    SetValue(rho);
    return rho;
}

double DromiMoleWeight::Calc(PropertyInfo* info) {
    double v[1];
    if (!Constants(info, {FenwixEnums::NormalBoilingPoint}, v) || !(v[0] > 0.0))
        return SetValue(kEmptyValue), kEmptyValue;
    const double t = Fahrenheit(v[0]), TR = 1.8 * v[0];
    double MW;
    if (t < 155.0) {
        MW = 58.7208 + 0.13806 * t + 0.00022369 * t * t + 1.4598e-7 * t * t * t;
    } else {
        const double s = plat::GravityFromBoilingPoint(t);
        MW = -12272.6 + 9486.4 * s + (4.6523 - 3.3287 * s) * TR +
             (1.0 - 0.77048 * s - 0.02058 * s * s) * (1.3437 - 720.79 / TR) * 1e7 / TR +
             (1.0 - 0.80882 * s + 0.02226 * s * s) * (1.8828 - 181.98 / TR) * 1e12 / (TR * TR * TR);
    }
    SetValue(MW);
    return MW;
}

double DromiTc::Calc(PropertyInfo* info) {
    double Tc = kEmptyValue, Pc = kEmptyValue;
    if (!CriticalPoint(info, Tc, Pc)) Tc = kEmptyValue;
    SetValue(Tc);
    return Tc;
}

double DromiPc::Calc(PropertyInfo* info) {
    double Tc = kEmptyValue, Pc = kEmptyValue;
    if (!CriticalPoint(info, Tc, Pc)) Pc = kEmptyValue;
    SetValue(Pc);
    return Pc;
}

double DromiAcentric::Calc(PropertyInfo* info) {
    using namespace FenwixEnums;
    double v[5];
    if (!Constants(info, {MolecularWeight, NormalBoilingPoint, StdLiquidDensity, CriticalTemperature,
                          CriticalPressure},
                   v))
        return SetValue(kEmptyValue), kEmptyValue;
    const double MW = v[0], Tb = v[1], rho = v[2], Tc = v[3], Pc = v[4];
    if (!(Tc > 0.0) || !(Tb > 0.0) || !(rho > 0.0)) return SetValue(kEmptyValue), kEmptyValue;
    const double Tbr = Tb / Tc, pa = Pc / 101.325;
    double w;
    if (Tbr >= 0.8 && Tb > 800.0) {
        w = KeslerLeeAcentric(Tb, Tbr, rho / 997.98);
    } else if (rho > 1076.0 || Tb > 800.0) {
        if (Tbr >= 0.8)
            w = KeslerLeeAcentric(Tb, Tbr, rho / 1000.0);
        else if (pa < 1e-6 || Tbr < 1e-6)
            w = kEmptyValue;
        else
            w = LeeKeslerAcentric(Tbr, pa);
    } else if (Tb > 548.15 || rho >= 850.0) {
        // A critical pressure at or below one atmosphere or Tc <= Tb has no
        // Edmister value.
        if (!(pa > 0.0) || !(Tc > Tb)) return SetValue(kEmptyValue), kEmptyValue;
        w = 3.0 / 7.0 * (std::log(pa) / 2.303) / (Tc / Tb - 1.0) - 1.0;
    } else {
        const double t = Fahrenheit(Tb);
        double y[3];
        plat::ThreeGroupSplit(t, rho, MW, y);
        const double wb = 0.1396498 + 0.0009003 * t + 2.3288e-7 * t * t;
        double w1 = wb - 0.075;
        const int n = static_cast<int>((MW - 88.0) / 14.0 + 7.0);
        if (n == 8) w1 = 0.26;
        if (n == 9) w1 = 0.27;
        if (n == 10) w1 = 0.35;
        w = static_cast<float>(y[0] * w1 + y[1] * wb + y[2] * (wb - 0.1));
    }
    SetValue(w);
    return w;
}

DromiVapourPressure::DromiVapourPressure(RegProp* reg) : Property(reg) {
    SetReady(false);
}

void DromiVapourPressure::FinalizeProperty() {
    if (IsReady()) return;
    AllocateVector(8);
    SetReady(true);
}

double* DromiVapourPressure::VectorCalc(PropertyInfo* info) {
    using namespace FenwixEnums;
    double v[3];
    if (!GetVector() || !Constants(info, {NormalBoilingPoint, CriticalTemperature, CriticalPressure}, v))
        return nullptr;
    const double Tb = v[0], Tc = v[1], Pc = v[2];
    // The forms need 0 < Tb < Tc and a positive critical pressure.
    if (!(Tb > 0.0) || !(Tc > Tb) || !(Pc > 0.0)) return nullptr;
    const double Tbr = Tb / Tc, lnTbr = std::log(Tbr), t6 = std::pow(Tbr, 6);
    double A, B, D, E;
    if (static_cast<int>(Current(info)->FamilyGet()) == 0) {
        const double w = (6.09648 / Tbr - (std::log(Pc / 101.325) + 5.92714) + 1.28862 * lnTbr - 0.16934 * t6) /
                         (15.2518 - 15.6875 / Tbr - 13.4721 * lnTbr + 0.43577 * t6);
        D = -(1.28862 + 13.4721 * w);
        A = std::log(Pc) + (1.28862 + 13.4721 * w) * std::log(Tc) + 5.92714 + 15.2518 * w;
        B = Tc * (-6.09648 - 15.6875 * w);
        E = (0.169347 + 0.43577 * w) / std::pow(Tc, 6);
    } else {
        const double phi = 36.0 / Tbr - 35.0 + 42.0 * lnTbr - t6;
        const double ac = (std::log(Pc / 101.325) + 0.315 * phi) / (0.0838 * phi - lnTbr);
        const double Q = 0.0838 * (3.758 - ac);
        D = 42.0 * Q + ac;
        A = std::log(Pc) - (D * std::log(Tc) + 35.0 * Q);
        B = 36.0 * Q * Tc;
        E = -Q / std::pow(Tc, 6);
    }
    double* out = GetVector();
    out[0] = A;
    out[1] = B;
    out[2] = 0.0;
    out[3] = D;
    out[4] = E;
    out[5] = 6.0;
    out[6] = Tc;
    out[7] = Tb;
    return out;
}

double DromiAntoineNBP::Calc(PropertyInfo* info) {
    using namespace FenwixEnums;
    constexpr double kAtm = 101.325;
    ComponentInfo* c = Current(info);
    if (!c) return kEmptyValue;
    const double Tmin = c->EquationGetTmin(VapourPressure), Tmax = c->EquationGetTmax(VapourPressure);
    if (Tmin < 0.0 || Tmax < 0.0 || Tmin > Tmax || Tmax > 1000.0) return kEmptyValue;
    double L = Tmin;
    while (Psat(c, L) > kAtm && L > 0.0) L -= 10.0;
    if (L < 0.0) return kEmptyValue;
    double U = Tmax;
    while (Psat(c, U) < kAtm && U < 1000.0) U += 10.0;
    if (U > 1000.0) return kEmptyValue;
    double base, width;
    if (Psat(c, L) < kAtm) {
        base = L;
        width = U - L;
    } else {
        base = U;
        width = L - U;
    }
    for (int k = 0; k < 100; ++k) {
        width *= 0.5;
        const double Tm = base + width;
        const double P = Psat(c, Tm);
        if (P <= kAtm) base = Tm;
        if (std::fabs(width) < 1e-6 || P == kAtm) {
            SetValue(base);
            return base;
        }
    }
    return kEmptyValue;
}

// Registered in the order of the estimation list.
RegisterProperty<DromiAcentric> r_DromiAcentric("DromiAcentric");
RegisterProperty<DromiBubblePoint> r_DromiBubblePoint("DromiBubblePoint");
RegisterProperty<DromiLiquidDensity> r_DromiLiquidDensity("DromiLiquidDensity");
RegisterProperty<DromiMoleWeight> r_DromiMoleWeight("DromiMoleWeight");
RegisterProperty<DromiPc> r_DromiPc("DromiPc");
RegisterProperty<DromiTc> r_DromiTc("DromiTc");
RegisterProperty<DromiVapourPressure> r_DromiVapourPressure("DromiVapourPressure");
RegisterProperty<DromiAntoineNBP> r_DromiAntoineNBP("DromiAntoineNBP");
