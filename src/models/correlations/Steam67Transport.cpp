#include "models/correlations/Steam67Transport.h"

#include <cmath>

#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/Steam67Formulation.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;
namespace ifc = plat::ifc67;

namespace {

constexpr double kMolarVc = 0.0571234;  // m3/kmol, 0.00317 x 18.02

// Viscosity, micropoise; rows by pressure (bar), columns by temperature (C).
const double kViscP[25] = {1,   5,   10,  25,  50,  75,  100, 125, 150, 175, 200, 225, 250,
                           275, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800};
const double kViscT[3] = {300, 350, 375};
const double kVisc[25][3] = {
    {202.5, 223, 233}, {202.3, 230, 234}, {202.2, 230, 234}, {201.6, 224, 236}, {200.6, 229, 240},
    {199.2, 229, 244}, {905, 468, 249},   {911, 473, 254},   {917, 480, 262},   {924, 489, 273},
    {930, 735, 291},   {936, 747, 491},   {943, 760, 597},   {949, 772, 633},   {955, 785, 657},
    {968, 805, 693},   {981, 825, 721},   {993, 837, 743},   {1010, 850, 762},  {1020, 860, 780},
    {1030, 870, 795},  {1040, 882, 809},  {1060, 895, 822},  {1070, 905, 835},  {1080, 915, 846},
};

// Thermal conductivity, mW/(m K).
const double kTconP[10] = {175, 200, 225, 250, 275, 300, 350, 400, 450, 500};
const double kTconT[8] = {350, 375, 400, 425, 450, 475, 500, 550};
const double kTcon[10][8] = {
    {442, 106, 92.6, 87.9, 86.5, 86.9, 88.3, 92.5}, {454, 126, 107, 96.9, 93.1, 92.1, 92.6, 96},
    {465, 297, 130, 109, 101, 98.1, 97.4, 99.6},    {476, 376, 157, 125, 111, 105, 103, 104},
    {486, 402, 200, 147, 123, 113, 109, 108},       {496, 419, 264, 171, 138, 122, 116, 112},
    {514, 444, 351, 239, 182, 147, 132, 122},       {529, 468, 390, 296, 220, 177, 153, 134},
    {541, 486, 416, 338, 264, 210, 180, 148},       {552, 501, 436, 370, 301, 246, 206, 163},
};

double Stored(Property* p, double v) {
    p->SetValue(v);
    return v;
}

// Bracketing indexes of x in the ascending axis: lo is the last entry <= x;
// hi = lo when x equals it, else lo + 1. False outside the axis.
bool Bracket(const double* axis, int n, double x, int& lo, int& hi) {
    if (!(x >= axis[0] && x <= axis[n - 1])) return false;
    int count = 0;
    while (count < n && axis[count] <= x) ++count;
    lo = count - 1;
    hi = axis[lo] == x ? lo : lo + 1;
    return true;
}

double Lerp(const double* axis, int lo, int hi, double x, double a, double b) {
    return lo == hi ? a : a + (b - a) * (x - axis[lo]) / (axis[hi] - axis[lo]);
}

// Table value at (P bar, t C), linear in P then in t; the empty value off the table.
template <int R, int C>
double Lookup(const double (&table)[R][C], const double (&pAxis)[R], const double (&tAxis)[C], double P,
              double t) {
    int i0, i1, j0, j1;
    if (!Bracket(pAxis, R, P, i0, i1) || !Bracket(tAxis, C, t, j0, j1)) return kEmptyValue;
    const double a = Lerp(pAxis, i0, i1, P, table[i0][j0], table[i1][j0]);
    const double b = Lerp(pAxis, i0, i1, P, table[i0][j1], table[i1][j1]);
    return Lerp(tAxis, j0, j1, t, a, b);
}

double Psat(Property* reducedVP, double T) {
    return ifc::kPc * (reducedVP ? reducedVP->CalcT(T) : ifc::ReducedSaturationPressure(T / ifc::kTc));
}

// The phase the correlations use: liquid when the IFC-67 volume of the
// requested phase is below the critical one under 647.3 K. Without a volume
// the requested phase stands.
int EffectivePhase(Property* volume, double T, double P, int phase, double& v) {
    v = volume ? volume->CalcTPi(T, P, phase) : kEmptyValue;
    if (IsEmptyValue(v)) return phase;
    return (v < kMolarVc && T < ifc::kTc) ? 1 : 0;
}

// Density in g/cm3 from a molar volume in m3/kmol.
double Density(double v) { return 1.0 / (v / ifc::kMw) / 1000.0; }

double PhaseCalc(Property* self, PropertyInfo* info, int phase) {
    Property* core = self->GetDependency(0);
    const double v = core ? core->CalcTPi(info->GetTemperature(), info->GetPressure(), phase) : kEmptyValue;
    self->SetVariable(info);
    return Stored(self, v);
}

}  // namespace

double Steam67ViscRegions::CalcTPi(double T, double P, int phase) {
    if (T > 973.15 || T < 273.15 || P < 0.0 || P > 80000.0) return Stored(this, -1);
    if (T >= 647.0 && T <= 647.6 && P >= 22100.0 && P <= 22140.0) return Stored(this, 5);
    const double ps = Psat(GetDependency(0), T);
    double f = 1.005;
    if (T > 550.0) f = 1.02;
    else if (T > 500.0) f = 1.01;
    else if (T > 375.0) f = 1.0075;
    const double pu = f * ps;
    if (T >= 273.15 && T <= 273.17 && P >= 100.0 && P <= 80000.0) return Stored(this, 7);
    if (phase == 1) {
        if (T >= 273.17 && T <= 573.15) return Stored(this, (P >= ps && P <= 80000.0) ? 2 : 1);
        return Stored(this, 6);
    }
    if (phase == 0) {
        if (P >= 0.995 * ps && P <= pu && T >= 273.17 && T <= 973.15) {
            if (P > 0.0 && P <= 101.325 && T <= 373.15) return Stored(this, 3);
            if (P > 101.325 && T >= 373.15 && T <= 613.15) return Stored(this, T <= 573.15 ? 4 : 6);
        }
        if (P >= 0.0 && P <= 100.0 && T >= 273.17 && T <= 973.15) return Stored(this, 3);
        if (P > 100.0) {
            if (P <= pu && T >= 373.15 && T <= 613.15) return Stored(this, 4);
            if (P <= 80000.0 && T >= 638.15 && T <= 973.15) return Stored(this, 5);
        }
    }
    return Stored(this, 6);
}

double Steam67TconRegions::CalcTPi(double T, double P, int phase) {
    if (T > 973.15 || T < 273.15 || P < 0.0 || P > 50000.0) return Stored(this, -1);
    if (T <= 273.17 && P >= 100.0 && P <= 80000.0) return Stored(this, 5);
    if (phase == 1) return Stored(this, 1);
    if (phase != 0) return Stored(this, 4);
    const double ps = Psat(GetDependency(0), T);
    if (P <= 100.0 || (P >= 0.995 * ps && P <= 1.005 * ps && T >= 273.17 && T <= 623.15)) return Stored(this, 2);
    double bound;
    if (P <= 17500.0) {
        Property* bp = GetDependency(1);
        const double theta = bp ? bp->CalcT(P) : kEmptyValue;
        bound = IsEmptyValue(theta) ? kEmptyValue : ifc::kTc * theta;
    } else if (P <= 22500.0) {
        bound = 673.15;
    } else if (P <= 27500.0) {
        bound = 698.15;
    } else if (P <= 35000.0) {
        bound = 723.15;
    } else if (P <= 45000.0) {
        bound = 773.15;
    } else {
        bound = 823.15;
    }
    if (!IsEmptyValue(bound) && T <= 973.15 && T >= bound) return Stored(this, 3);
    return Stored(this, 4);
}

double Steam67Viscosity::CalcTPi(double T, double P, int phase) {
    Property* regions = GetDependency(0);
    Property* volume = GetDependency(1);
    if (!regions) return Stored(this, kEmptyValue);
    double v;
    const int ph = EffectivePhase(volume, T, P, phase, v);
    const int range = static_cast<int>(regions->CalcTPi(T, P, ph));
    const double t = T - 273.15;
    double mu = kEmptyValue;  // micropoise
    switch (range) {
        case 1: mu = 241.4 * std::pow(10.0, 247.8 / (T - 140.0)); break;
        case 2: {
            const double ps = Psat(GetDependency(2), T);
            // The compression term is 1.0467e-11 per Pa per K: P and Psat (kPa) go in Pa.
            mu = 241.4 * std::pow(10.0, 247.8 / (T - 140.0)) *
                 (1.0 + 1.0467 * (T - 305.0) * (P - ps) * 1000.0 / 1e11);
            break;
        }
        case 3: mu = 80.4 + 0.407 * t; break;
        case 4:
        case 5: {
            v = volume ? volume->CalcTPi(T, P, ph) : kEmptyValue;
            if (IsEmptyValue(v)) break;
            const double rho = Density(v);
            mu = range == 4 ? 80.4 + 0.407 * t - rho * (1858.0 - 5.9 * t)
                            : 80.4 + 0.407 * t + 353.0 * rho + 676.5 * rho * rho + 102.1 * rho * rho * rho;
            break;
        }
        case 6: mu = Lookup(kVisc, kViscP, kViscT, P / 100.0, t); break;
        case 7: mu = 17500.0 - 0.5 * P / 100.0; break;
        default: break;
    }
    return Stored(this, IsEmptyValue(mu) ? kEmptyValue : mu * 0.0001);
}

double Steam67Conductivity::CalcTPi(double T, double P, int phase) {
    Property* regions = GetDependency(0);
    Property* volume = GetDependency(1);
    if (!regions) return Stored(this, kEmptyValue);
    double v;
    const int ph = EffectivePhase(volume, T, P, phase, v);
    const int range = static_cast<int>(regions->CalcTPi(T, P, ph));
    const double t = T - 273.15;
    double lambda = kEmptyValue;  // mW/(m K)
    const double low = 17.6 + 0.0587 * t + 0.000104 * t * t - 4.51e-8 * t * t * t;
    switch (range) {
        case 1: {
            const double tau = T / 273.15;
            // The compression terms are polynomials in the overpressure in bar.
            const double dp = (P - Psat(GetDependency(2), T)) / 100.0;
            lambda = (-922.47 + 2839.5 * tau - 1800.7 * tau * tau + 525.77 * std::pow(tau, 3) - 73.44 * std::pow(tau, 4)) +
                     (-0.9473 + 2.5186 * tau - 2.0012 * tau * tau + 0.51536 * std::pow(tau, 3)) * dp +
                     (0.0016563 - 0.0038929 * tau + 0.0029323 * tau * tau - 0.00071693 * std::pow(tau, 3)) * dp * dp;
            break;
        }
        case 2: lambda = low; break;
        case 3: {
            v = volume ? volume->CalcTPi(T, P, ph) : kEmptyValue;
            if (IsEmptyValue(v)) break;
            const double rho = Density(v);
            lambda = low + (103.51 + 0.4198 * t - 2.771e-5 * t * t) * rho + 2.1482e14 * rho * rho / std::pow(t, 4.2);
            break;
        }
        case 4: lambda = Lookup(kTcon, kTconP, kTconT, P / 100.0, t); break;
        // Ice point, linear in P in bar.
        case 5: lambda = 569.0 + 0.07414829659318638 * (P / 100.0 - 1.0); break;
        default: break;
    }
    return Stored(this, IsEmptyValue(lambda) ? kEmptyValue : lambda * 0.001);
}

double Steam67LiqViscosity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 1); }
double Steam67VapViscosity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 0); }
double Steam67LiqConductivity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 1); }
double Steam67VapConductivity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 0); }

namespace {
const char* const kRefsVisc[] = {"Steam67ReducedVP", nullptr};
const char* const kRefsTcon[] = {"Steam67ReducedVP", "Steam67ReducedBP", nullptr};
const char* const kRefsViscosity[] = {"Steam67ViscRegions", "Steam67Volume", "Steam67ReducedVP", nullptr};
const char* const kRefsConductivity[] = {"Steam67TconRegions", "Steam67Volume", "Steam67ReducedVP", nullptr};
const char* const kRefsMu[] = {"Steam67Viscosity", nullptr};
const char* const kRefsK[] = {"Steam67Conductivity", nullptr};
}  // namespace

RegisterProperty<Steam67ViscRegions> r_Steam67ViscRegions("Steam67ViscRegions", kRefsVisc);
RegisterProperty<Steam67TconRegions> r_Steam67TconRegions("Steam67TconRegions", kRefsTcon);
RegisterProperty<Steam67Viscosity> r_Steam67Viscosity("Steam67Viscosity", kRefsViscosity);
RegisterProperty<Steam67Conductivity> r_Steam67Conductivity("Steam67Conductivity", kRefsConductivity);
RegisterProperty<Steam67LiqViscosity> r_Steam67LiqViscosity("Steam67LiqViscosity", kRefsMu);
RegisterProperty<Steam67VapViscosity> r_Steam67VapViscosity("Steam67VapViscosity", kRefsMu);
RegisterProperty<Steam67LiqConductivity> r_Steam67LiqConductivity("Steam67LiqConductivity", kRefsK);
RegisterProperty<Steam67VapConductivity> r_Steam67VapConductivity("Steam67VapConductivity", kRefsK);
