#include "models/correlations/ThermalConductivity.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

constexpr double R = 8.31432;  // kJ/(kmol K)

double Poly(double T, double a, double b, double c, double d = 0.0) { return a + T * (b + T * (c + T * d)); }

// The pure liquid conductivity of a component not of family 1.
double LiquidK(ComponentInfo* c, double T) {
    using namespace FenwixEnums;
    const double Tc = c->BasicGet(CriticalTemperature);
    // Above 0.99999 Tc the liquid is taken at 0.99999 Tc.
    if (T > 0.99999 * Tc) T = 0.99999 * Tc;
    const double Tr = T / Tc;
    switch (c->IdGet()) {
        case 19: return Poly(T, -0.3838, 0.005245, -6.396e-6);
        case 1: return Poly(T, 0.3026, -0.0006047, -3.197e-6);
        case 2: return Poly(T, 0.2928, -0.0006945, -2.039e-7);
        case 3: return Poly(T, 0.2611, -0.00053094, -8.876e-8);
        case 93: return Poly(T, 0.3565, -0.0009586, -1.972e-7);
        case 55: return Poly(T, 0.2906, -0.0006053, -1.256e-8);
        case 30: return 0.49159 - 0.00069868 * T;
        case 54: return 0.42161 - 0.000608924 * T;
        case 511: return 0.35925 - 0.000428808 * T;
        case 357:
            if (T < 50.0) return Poly(T, -0.3995, 0.649, -0.2094);
            break;
        case 20:
            if (T < 50.0) return Poly(T, -0.008546, 0.01036, -0.0002239);
            break;
        default: break;
    }
    const int family = static_cast<int>(c->FamilyGet());
    const double MW = c->BasicGet(MolecularWeight);
    const double Tb = c->BasicGet(NormalBoilingPoint);
    if (family == 0 && MW > 140.0 && Tr < 0.8) {
        // Btu/(h ft F) at 528 R, scaled in temperature by the Riedel factor.
        const double liqden = c->BasicGet(StdLiquidDensity);
        const double scale = (3.0 + 20.0 * std::pow(1.0 - Tr, 2.0 / 3.0)) /
                             (3.0 + 20.0 * std::pow(1.0 - 528.0 / (1.8 * Tc), 2.0 / 3.0));
        return scale * 0.001676 * std::pow(MW, 1.001) / (MW / (0.0624 * liqden)) / 0.577789;
    }
    if (family == 0 || family == 4 || family == 7) {
        const double A = family == 0 ? 0.0035 : 0.00339;
        return A * std::pow(Tb, 1.2) / (std::pow(Tc, 0.167) * std::sqrt(MW)) * std::pow(1.0 - Tr, 0.38) /
               std::pow(Tr, 1.0 / 6.0);
    }
    return (1.105368 / std::sqrt(MW)) * (3.0 + 20.0 * std::pow(1.0 - Tr, 2.0 / 3.0)) /
           (3.0 + 20.0 * std::pow(1.0 - Tb / Tc, 2.0 / 3.0));
}

}  // namespace

double DROMILiquidThermalK::Calc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    const double* x = info->GetComposition();
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!x || !plat::RequestComponents(info, std::numeric_limits<int>::max(), rc)) return kEmptyValue;
    double X = 0.0, C = 0.0;
    for (size_t i = 0; i < rc.size(); ++i) {
        ComponentInfo* c = rc[i].component;
        if (static_cast<int>(c->FamilyGet()) == 1) continue;
        const double k = LiquidK(c, T);
        if (!(k > 0.0)) continue;
        X += x[i];
        C += x[i] * std::cbrt(k);
    }
    double result = kEmptyValue;
    if (std::fabs(X) > 1e-30) {
        const double mean = C / X;
        if (mean >= std::exp(-76.0) && mean <= std::exp(76.0)) result = mean * mean * mean;
    }
    SetValue(result);
    return result;
}

double DROMIVapourThermalK::Calc(PropertyInfo* info) {
    using namespace FenwixEnums;
    const double T = info->GetTemperature();
    const double* x = info->GetComposition();
    Property* volume = GetDependency(0);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!x || !volume || !plat::RequestComponents(info, std::numeric_limits<int>::max(), rc)) return kEmptyValue;
    const double V = volume->Calc(info);
    // A missing or unphysical vapour volume gives no conductivity.
    if (IsEmptyValue(V) || !(V > 0.0)) {
        SetValue(kEmptyValue);
        return kEmptyValue;
    }
    const double rho = 1.0 / V;
    double Tcm = 0.0, Vcm = 0.0, Mm = 0.0, Zcm = 0.0, weight = 0.0, sum = 0.0;
    for (size_t i = 0; i < rc.size(); ++i) {
        if (!(x[i] > 0.0)) continue;
        ComponentInfo* c = rc[i].component;
        const double Tc = c->BasicGet(CriticalTemperature);
        const double Vc = c->BasicGet(CriticalVolume);
        const double MW = c->BasicGet(MolecularWeight);
        const double w = c->BasicGet(AcentricFactor);
        Tcm += x[i] * Tc;
        Vcm += x[i] * Vc;
        Mm += x[i] * MW;
        Zcm += x[i] / (3.41 + 1.28 * w);
        const double wt = x[i] * std::cbrt(MW);
        weight += wt;
        double k;
        switch (c->IdGet()) {
            case 19: k = Poly(T, 0.007341, -1.013e-5, 1.801e-7, -9.1e-11); break;
            case 1: k = Poly(T, -0.001869, 8.727e-5, 1.179e-7, -3.614e-11); break;
            case 20: k = Poly(T, 0.008099, 0.0006689, -4.158e-7, 1.562e-10); break;
            case 14: k = Poly(T, -0.007215, 8.015e-5, 5.477e-9, -1.053e-11); break;
            case 27: k = Poly(T, 0.0003811, 5.389e-5, 1.227e-7, -3.635e-11); break;
            default: {
                const double Cp = 2.0 * (c->EquationGet(IdealGasEnthalpy, T, kEmptyValue) -
                                         c->EquationGet(IdealGasEnthalpy, T - 0.5, kEmptyValue));
                const double Cv = Cp - R;
                const double Tr = T / Tc;
                const double Ts = std::clamp(1.2593 * Tr, 0.3, 100.0);
                const double omega = 1.16145 * std::pow(Ts, -0.14874) + 0.52487 * std::exp(-0.7732 * Ts) +
                                     2.16178 * std::exp(-2.43787 * Ts);
                const double eta0 = std::max(40.875 * std::max(1.0 - 0.2536 * w, 0.0) * std::sqrt(MW * T) /
                                                 (omega * std::pow(1000.0 * Vc, 2.0 / 3.0)),
                                             1e-10);
                double E = 1.15 + 16.8780696 / Cv;
                const double Tb = c->BasicGet(NormalBoilingPoint);
                const double liqden = c->BasicGet(StdLiquidDensity);
                if (static_cast<int>(c->FamilyGet()) == 0 && std::cbrt(Tb) * 1000.0 / liqden < 9.0) {
                    const double a = Cv / R - 2.5;
                    const double b = 0.7862 - 0.7109 * w + 1.3168 * w * w;
                    const double Z = 2.0 + 10.5 * Tr * Tr;
                    const double psi = 1.0 + a * (0.215 + 0.28288 * a - 1.061 * b + 0.26665 * Z) /
                                                 (0.6366 + b * Z + 1.061 * a * b);
                    E = 3.75 * psi / (Cv / R - 1.0);
                }
                k = 1e-4 * E * eta0 * Cv / MW;
                if (!(k > 0.0)) continue;
                break;
            }
        }
        sum += wt * k;
    }
    // Nothing present: no conductivity rather than 0/0.
    if (!(weight > 0.0) || !(Vcm > 0.0) || !(Zcm > 0.0)) {
        SetValue(kEmptyValue);
        return kEmptyValue;
    }
    const double k0 = sum / weight;
    const double rr = rho * Vcm;
    const double Pcm = Zcm * R * Tcm / Vcm / 100.0;  // bar
    const double G = 210.0 * std::pow(Tcm, 1.0 / 6.0) * std::sqrt(Mm) / std::pow(Pcm, 2.0 / 3.0);
    double f;
    if (rr < 0.5)
        f = 0.0122 * (std::exp(0.535 * rr) - 1.0);
    else if (rr < 2.0)
        f = 0.0114 * (std::exp(0.67 * rr) - 1.069);
    else
        f = 0.0026 * (std::exp(1.155 * rr) + 2.016);
    const double result = k0 + f / (G * std::pow(Zcm, 5.0));
    SetValue(result);
    return result;
}

namespace {
const char* const kRefsVapourK[] = {"@Vapour,Volume", nullptr};
}

RegisterProperty<DROMILiquidThermalK> r_DROMILiquidThermalK("DROMILiquidThermalK");
RegisterProperty<DROMIVapourThermalK> r_DROMIVapourThermalK("DROMIVapourThermalK", kRefsVapourK);
