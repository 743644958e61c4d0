#include "models/liquid/GenNRTL.h"

#include <cmath>

#include "framework/RegProp.h"
#include "nexum/Variables.h"

namespace plat {

double GenNrtlTau(double A, double B, double E, double F, double Gp, double T) {
    return A + B / T + E * std::log(T) + F * T + Gp / (T * T);
}

}  // namespace plat

namespace {

using plat::NrtlFamilyModel;

constexpr int kParameters = 7;
constexpr int kAlphaConstant = 2;

void DefaultPair(IPInfo& ip, int i, int j, bool henryPair) {
    const bool ab = !plat::IsEmptyValue(ip.GetKij(i, j, 0)) && !plat::IsEmptyValue(ip.GetKij(j, i, 0));
    for (int k = 0; k < kParameters; ++k) {
        // A Henry pair keeps its ln H constants in A and B; C and D of ln H
        // (here P_1) default to 0 only when A and B are there.
        if (henryPair && (k == 0 || (k == 1 && !ab))) continue;
        const bool alpha = k == kAlphaConstant && i != j;
        const double value = alpha ? 0.3 : 0.0;
        const IPEstimationMethods method = alpha ? IPMethodDefaultAlpha : IPMethodZeroKij;
        NrtlFamilyModel::Default(ip, i, j, k, value, method);
        NrtlFamilyModel::Default(ip, j, i, k, value, method);
    }
}

void PutHenryConstants(IPInfo& ip, int h, int s, const double c[4]) {
    ip.PutKij(h, s, 0, c[0], IPMethodHenryLaw);
    ip.PutKij(s, h, 0, c[1], IPMethodHenryLaw);
    ip.PutKij(h, s, 1, c[2], IPMethodHenryLaw);
    ip.PutKij(s, h, 1, c[3], IPMethodHenryLaw);
}

std::vector<double*> PairAddresses(IPInfo& ip, int i, int j) {
    return {ip.GetKijAddr(i, j, 0), ip.GetKijAddr(j, i, 0), ip.GetKijAddr(i, j, 1), ip.GetKijAddr(j, i, 1),
            ip.GetKijAddr(i, j, 2), ip.GetKijAddr(i, j, 3), ip.GetKijAddr(i, j, 4), ip.GetKijAddr(j, i, 4),
            ip.GetKijAddr(i, j, 5), ip.GetKijAddr(j, i, 5), ip.GetKijAddr(i, j, 6), ip.GetKijAddr(j, i, 6)};
}

// Parameters 0 A, 1 B (K), 2 C, 3 D (1/K), 4 E, 5 F (1/K), 6 G' (K^2).
double Tau(const double* p, double T) {
    return plat::GenNrtlTau(p[0], p[1], p[4], p[5], p[6], T);
}

double Alpha(const double* p, double T) {
    return p[2] + p[3] * T;
}

constexpr double kDefaults[kParameters] = {0.0, 0.0, 0.3, 0.0, 0.0, 0.0, 0.0};
constexpr double kStart[] = {100.0, 100.0, 0.0, 0.0, 0.3, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
// key, parameters, defaults, bounded G, regression, estimator, start values, rule functions, linear tau
constexpr plat::NrtlRules kRules{"gnrtl", kParameters, kDefaults,         true,          12,  2,
                                 kStart,  DefaultPair, PutHenryConstants, PairAddresses, Tau, Alpha, false};

}  // namespace

GenNRTLActCoeff::GenNRTLActCoeff(RegProp* reg) : NrtlFamilyModel(reg, kRules) {}

namespace {
const char* const kGenNRTLGeReferences[] = {"GenNRTLActCoeff", nullptr};
const char* const kGenNRTLHeReferences[] = {"GenNRTLGe", nullptr};
RegisterProperty<GenNRTLActCoeff> r_GenNRTLActCoeff("GenNRTLActCoeff");
RegisterProperty<GenNRTLGe> r_GenNRTLGe("GenNRTLGe", kGenNRTLGeReferences);
RegisterProperty<GenNRTLHe> r_GenNRTLHe("GenNRTLHe", kGenNRTLHeReferences);
}  // namespace
