#include "models/correlations/Steam67Transport.h"

#include <cmath>

#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/Steam67Formulation.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;
namespace ifc = plat::ifc67;

namespace plat {
namespace iapws {

namespace {
constexpr double kTc = 647.096;     // K
constexpr double kRhoc = 322.0;     // kg/m3
constexpr double kPcMPa = 22.064;   // MPa
constexpr double kR = 0.46151805;   // kJ/(kg K), the specific gas constant of the conductivity release

// Viscosity, IAPWS R12-08 Table 1 (H_i) and Table 2 (H_ij, i by 1/T - 1, j by rho - 1).
constexpr double kH0[4] = {1.67752, 2.20462, 0.6366564, -0.241605};
constexpr double kH1[6][7] = {
    {5.20094e-1, 2.22531e-1, -2.81378e-1, 1.61913e-1, -3.25372e-2, 0.0, 0.0},
    {8.50895e-2, 9.99115e-1, -9.06851e-1, 2.57399e-1, 0.0, 0.0, 0.0},
    {-1.08374, 1.88797, -7.72479e-1, 0.0, 0.0, 0.0, 0.0},
    {-2.89555e-1, 1.26613, -4.89837e-1, 0.0, 6.98452e-2, 0.0, -4.35673e-3},
    {0.0, 0.0, -2.57040e-1, 0.0, 0.0, 8.72102e-3, 0.0},
    {0.0, 1.20573e-1, 0.0, 0.0, 0.0, 0.0, -5.93264e-4},
};
// Thermal conductivity, IAPWS R15-11 Table 1 (L_k), Table 2 (L_ij) and
// Table 6 (A_ij of the reference susceptibility at 1.5 Tc, by density range).
constexpr double kL0[5] = {2.443221e-3, 1.323095e-2, 6.770357e-3, -3.454586e-3, 4.096266e-4};
constexpr double kL1[5][6] = {
    {1.60397357, -0.646013523, 0.111443906, 0.102997357, -0.0504123634, 0.00609859258},
    {2.33771842, -2.78843778, 1.53616167, -0.463045512, 0.0832827019, -0.00719201245},
    {2.19650529, -4.54580785, 3.55777244, -1.40944978, 0.275418278, -0.0205938816},
    {-1.21051378, 1.60812989, -0.621178141, 0.0716373224, 0.0, 0.0},
    {-2.7203370, 4.57586331, -3.18369245, 1.1168348, -0.19268305, 0.012913842},
};
constexpr double kZetaBounds[4] = {0.310559006, 0.776397516, 1.242236025, 1.863354037};
constexpr double kA[5][6] = {
    {6.53786807199516, -5.61149954923348, 3.39624167361325, -2.27492629730878, 10.2631854662709,
     1.97815050331519},
    {6.52717759281799, -6.30816983387575, 8.08379285492595, -9.82240510197603, 12.1358413791395,
     -5.54349664571295},
    {5.35500529896124, -3.96415689925446, 8.91990208918795, -12.0338729505790, 9.19494865194302,
     -2.16866274479712},
    {1.55225959906681, 0.464621290821181, 8.93237374861479, -11.0321960061126, 6.16780999933360,
     -0.965458722086812},
    {1.11999926419994, 0.595748562571649, 9.88952565078920, -10.3255051147040, 4.66861294457414,
     -0.503243546373828},
};
}  // namespace

double Viscosity(double T, double rho) {
    const double t = T / kTc, d = rho / kRhoc;
    double den = 0.0;
    for (int i = 3; i >= 0; --i) den = den / t + kH0[i];
    const double mu0 = 100.0 * std::sqrt(t) / den;
    const double x = 1.0 / t - 1.0, y = d - 1.0;
    double sum = 0.0;
    for (int i = 5; i >= 0; --i) {
        double row = 0.0;
        for (int j = 6; j >= 0; --j) row = row * y + kH1[i][j];
        sum = sum * x + row;
    }
    return mu0 * std::exp(d * sum) * 1e-6;
}

double ConductivityBackground(double T, double rho) {
    const double t = T / kTc, d = rho / kRhoc;
    double den = 0.0;
    for (int k = 4; k >= 0; --k) den = den / t + kL0[k];
    const double l0 = std::sqrt(t) / den;
    const double x = 1.0 / t - 1.0, y = d - 1.0;
    double sum = 0.0;
    for (int i = 4; i >= 0; --i) {
        double row = 0.0;
        for (int j = 5; j >= 0; --j) row = row * y + kL1[i][j];
        sum = sum * x + row;
    }
    return l0 * std::exp(d * sum) * 1e-3;
}

double ConductivityEnhancement(double T, double rho, double cp, double cv, double drhodp, double mu) {
    const double t = T / kTc, d = rho / kRhoc;
    if (!(d > 0.0) || !(cp > 0.0) || !(cv > 0.0) || !(mu > 0.0)) return 0.0;
    int range = 0;
    while (range < 4 && d > kZetaBounds[range]) ++range;
    double inv = 0.0;
    for (int i = 5; i >= 0; --i) inv = inv * d + kA[range][i];
    const double zetaR = 1.0 / inv;
    const double zeta = drhodp * kPcMPa / kRhoc;
    const double dchi = d * (zeta - zetaR * 1.5 / t);
    if (!(dchi > 0.0)) return 0.0;
    // xi = xi0 (dchi/Gamma0)^(nu/gamma), y = qD xi; xi0 0.13 nm, qD^-1 0.40 nm.
    const double y = 0.13 * std::pow(dchi / 0.06, 0.630 / 1.239) / 0.40;
    if (y < 1.2e-7) return 0.0;
    const double invKappa = cv / cp;
    const double Z = 2.0 / (3.14159265358979323846 * y) *
                     ((1.0 - invKappa) * std::atan(y) + invKappa * y -
                      (1.0 - std::exp(-1.0 / (1.0 / y + y * y / (3.0 * d * d)))));
    return 177.8514 * d * (cp / kR) * t / (mu / 1e-6) * Z * 1e-3;
}

}  // namespace iapws
}  // namespace plat

namespace {

constexpr double kMolarVc = 0.0571234;  // m3/kmol, 0.00317 x 18.02

double Stored(Property* p, double v) {
    p->SetValue(v);
    return v;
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

// The state the transport formulations see: T in K and P in kPa inside
// 273.15-1073.15 K and up to 100 MPa, the phase chosen from the IFC-67 volume
// of the requested phase, and the density of that phase (kg/m3).
namespace {

struct TransportState {
    int phase = 0;
    double v = kEmptyValue;    // m3/kmol
    double rho = kEmptyValue;  // kg/m3
};

bool TransportStateOf(Property* volume, double T, double P, int phase, TransportState& st) {
    if (!volume || !(T >= 273.15 && T <= 1073.15) || !(P > 0.0 && P <= 100000.0)) return false;
    double v;
    st.phase = EffectivePhase(volume, T, P, phase, v);
    st.v = volume->CalcTPi(T, P, st.phase);
    if (IsEmptyValue(st.v) || !(st.v > 0.0)) return false;
    st.rho = ifc::kMw / st.v;
    return true;
}

}  // namespace

// The IAPWS 2008 viscosity at the density of the phase the state is in, with
// the critical enhancement taken as 1 (it exceeds 2 % only within about 1 K
// and 30 % in density of the critical point). -32767 outside the range.
double Steam67Viscosity::CalcTPi(double T, double P, int phase) {
    TransportState st;
    if (!TransportStateOf(GetDependency(1), T, P, phase, st)) return Stored(this, kEmptyValue);
    return Stored(this, plat::iapws::Viscosity(T, st.rho) * 1000.0);  // Pa s -> cP
}

// The IAPWS 2011 thermal conductivity at the density of the phase the state
// is in, with its critical enhancement; the isothermal compressibility, the
// expansivity and Cp come from the IFC-67 tables of the same phase, by
// differences taken into the phase's own side of the saturation line.
double Steam67Conductivity::CalcTPi(double T, double P, int phase) {
    Property* volume = GetDependency(1);
    TransportState st;
    if (!TransportStateOf(volume, T, P, phase, st)) return Stored(this, kEmptyValue);
    const double background = plat::iapws::ConductivityBackground(T, st.rho);
    Property* cpProp = GetDependency(3);
    const double cpMolar = cpProp ? cpProp->CalcTPi(T, P, st.phase) : kEmptyValue;  // kJ/(kmol K)
    // A liquid is compressed and cooled into itself, a vapour expanded and heated.
    const double dP = (st.phase == 1 ? 1.0 : -1.0) * 1e-5 * P;
    const double dT = (st.phase == 1 ? -1.0 : 1.0) * 1e-5 * T;
    const double vP = volume->CalcTPi(T, P + dP, st.phase);
    const double vT = volume->CalcTPi(T + dT, P, st.phase);
    double enhancement = 0.0;
    if (!IsEmptyValue(cpMolar) && !IsEmptyValue(vP) && !IsEmptyValue(vT)) {
        const double dvdP = (vP - st.v) / dP;  // m3/(kmol kPa)
        const double dvdT = (vT - st.v) / dT;  // m3/(kmol K)
        if (dvdP < 0.0) {
            const double cvMolar = cpMolar + T * dvdT * dvdT / dvdP;
            const double drhodp = -st.rho / st.v * dvdP * 1000.0;  // kg/m3 per MPa
            const double mu = plat::iapws::Viscosity(T, st.rho);
            enhancement = plat::iapws::ConductivityEnhancement(T, st.rho, cpMolar / ifc::kMw,
                                                               cvMolar / ifc::kMw, drhodp, mu);
        }
    }
    return Stored(this, background + enhancement);
}

double Steam67LiqViscosity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 1); }
double Steam67VapViscosity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 0); }
double Steam67LiqConductivity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 1); }
double Steam67VapConductivity::Calc(PropertyInfo* info) { return PhaseCalc(this, info, 0); }

namespace {
const char* const kRefsVisc[] = {"Steam67ReducedVP", nullptr};
const char* const kRefsTcon[] = {"Steam67ReducedVP", "Steam67ReducedBP", nullptr};
const char* const kRefsViscosity[] = {"Steam67ViscRegions", "Steam67Volume", "Steam67ReducedVP", nullptr};
const char* const kRefsConductivity[] = {"Steam67TconRegions", "Steam67Volume", "Steam67ReducedVP", "Steam67Cp",
                                         nullptr};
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
