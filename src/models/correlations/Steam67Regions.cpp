#include "models/correlations/Steam67Regions.h"

#include <cmath>

#include "framework/RegProp.h"
#include "models/correlations/Steam67Formulation.h"
#include "nexum/Variables.h"

using plat::kEmptyValue;
namespace ifc = plat::ifc67;

namespace {

double Stored(Property* p, double v) {
    p->SetValue(v);
    return v;
}

// T from a dependency's CalcT, or the class's own function when the
// dependency was not built.
double ReducedVPOf(Property* dep, double T) {
    return dep ? dep->CalcT(T) : ifc::ReducedSaturationPressure(T / ifc::kTc);
}

}  // namespace

double Steam67ReducedVP::CalcT(double T) {
    return Stored(this, ifc::ReducedSaturationPressure(T / ifc::kTc));
}

double Steam67VP::CalcT(double T) {
    const double beta = ReducedVPOf(GetDependency(0), T);
    return Stored(this, plat::IsEmptyValue(beta) ? kEmptyValue : ifc::kPc * beta);
}

double Steam67ReducedBP::CalcT(double P) {
    if (!(P > 0.0)) return Stored(this, kEmptyValue);
    double T = 3816.44 / (18.3036 - std::log(760.0 * P / 101.325)) + 46.13;
    const double lnP = std::log(1000.0 * P);
    for (int k = 0; k < 100; ++k) {
        const double f = 72.55 - lnP - 7206.7 / T - 7.1385 * std::log(T) + 4.046e-6 * T * T;
        const double df = 7206.7 / (T * T) - 7.1385 / T + 8.092e-6 * T;
        const double dT = f / df;
        const double Tprev = T;
        T -= dT;
        if (std::fabs(dT / Tprev) <= 1e-7) break;
    }
    // That equation lies within a few tenths of a kelvin of the K function;
    // from there Tsat is made the exact inverse of Psat.
    return Stored(this, ifc::ReducedSaturationTemperature(P / ifc::kPc, T / ifc::kTc));
}

double Steam67BP::CalcT(double P) {
    Property* dep = GetDependency(0);
    double theta;
    if (dep) {
        theta = dep->CalcT(P);
    } else {
        Steam67ReducedBP own(nullptr);
        theta = own.CalcT(P);
    }
    return Stored(this, plat::IsEmptyValue(theta) ? kEmptyValue : ifc::kTc * theta);
}

double Steam67Beta_l::CalcT(double theta) {
    return Stored(this, ifc::BoundaryBeta(theta).v);
}

double Steam67Regions::CalcTPi(double theta, double beta, int phase) {
    const double T = theta * ifc::kTc;
    const double betaMax = ifc::kBetaMax;
    double region = -1.0;
    if (T >= 273.15 && T <= 623.15) {
        const double bs = ReducedVPOf(GetDependency(0), T);
        if (phase == 0 && beta >= 0.0 && beta <= bs) region = 2;
        else if (phase == 1 && beta >= bs && beta <= betaMax) region = 1;
        else if (beta <= 0.9 * bs) region = 2;
        else if (beta <= 1.1 * bs && phase == 0) region = 2;
        else if (beta >= 0.9 * bs && phase == 1) region = 1;
        else if (beta > 1.1 * bs) region = 1;
        else region = phase == 0 ? 2 : (phase == 1 ? 1 : -1);
        // Beyond 100 MPa or below zero pressure the formulation does not apply.
        if (beta < 0.0 || beta > betaMax) region = -1;
    } else if (T > 623.15 && T < ifc::kTc) {
        const double bs = ReducedVPOf(GetDependency(0), T);
        Property* bl = GetDependency(1);
        const double bL = bl ? bl->CalcT(theta) : ifc::BoundaryBeta(theta).v;
        if (phase == 0 && beta >= 0.0 && beta <= bL) region = 2;
        else if (phase == 0 && beta > bL && beta <= bs) region = 3;
        else if (phase == 1 && beta >= bs && beta <= betaMax) region = 4;
        else region = phase == 0 ? 3 : (phase == 1 ? 4 : -1);
        if (beta < 0.0 || beta > betaMax) region = -1;
    } else if (T >= ifc::kTc && T < 863.15) {
        Property* bl = GetDependency(1);
        const double bL = bl ? bl->CalcT(theta) : ifc::BoundaryBeta(theta).v;
        if (beta >= 0.0 && beta <= bL) region = 2;
        else if (beta > bL && beta <= betaMax) region = 3;
    } else if (T >= 863.15 && T <= 1073.15) {
        if (beta >= 0.0 && beta <= betaMax) region = 2;
    }
    return Stored(this, region);
}

namespace {
const char* const kRefsVP[] = {"Steam67ReducedVP", nullptr};
const char* const kRefsBP[] = {"Steam67ReducedBP", nullptr};
const char* const kRefsRegions[] = {"Steam67ReducedVP", "Steam67Beta_l", nullptr};
}  // namespace

RegisterProperty<Steam67ReducedVP> r_Steam67ReducedVP("Steam67ReducedVP");
RegisterProperty<Steam67VP> r_Steam67VP("Steam67VP", kRefsVP);
RegisterProperty<Steam67ReducedBP> r_Steam67ReducedBP("Steam67ReducedBP");
RegisterProperty<Steam67BP> r_Steam67BP("Steam67BP", kRefsBP);
RegisterProperty<Steam67Beta_l> r_Steam67Beta_l("Steam67Beta_l");
RegisterProperty<Steam67Regions> r_Steam67Regions("Steam67Regions", kRefsRegions);
