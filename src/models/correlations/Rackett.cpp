#include "models/correlations/Rackett.h"

#include <cmath>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/COSTALD.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {
constexpr double R = 8.31432;  // kJ/(kmol K)

// The mixture's Rackett volume (m3/kmol) with each component's Z_RA from
// zraOf, mixed by mole fraction with Tc/Pc and T/Tc (components below 1e-5
// left out); empty where a component lacks its constants or the mixture is
// above its pseudo-critical temperature.
template <class ZraOf>
double MixtureRackettVolume(PropertyInfo* info, ZraOf zraOf) {
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    const double T = info->GetTemperature();
    if (n <= 0 || !x || IsEmptyValue(T)) return kEmptyValue;
    double zra = 0.0, q = 0.0, trm = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!(x[i] > 1e-5)) continue;
        ComponentInfo* c = plat::StateComponent(info, i);
        if (!c) return kEmptyValue;
        const double tc = c->BasicGet(FenwixEnums::CriticalTemperature);
        const double pc = c->BasicGet(FenwixEnums::CriticalPressure);
        if (IsEmptyValue(tc) || IsEmptyValue(pc) || tc <= 0.0 || pc <= 0.0) return kEmptyValue;
        const double z = zraOf(c);
        if (IsEmptyValue(z)) return kEmptyValue;
        zra += x[i] * z;
        q += x[i] * tc / pc;
        trm += x[i] * T / tc;
    }
    if (!(trm < 1.0) || !(zra > 0.0)) return kEmptyValue;
    return R * q * std::pow(zra, 1.0 + std::pow(1.0 - trm, 0.2857142857142857));
}
}  // namespace

double ZraMolarVolume::Calc(PropertyInfo* info) {
    return MixtureRackettVolume(info, [](ComponentInfo* c) {
        const double w = c->BasicGet(FenwixEnums::AcentricFactor);
        return IsEmptyValue(w) ? kEmptyValue : 0.29056 - 0.08775 * w;
    });
}

double ZraMassDensity::Calc(PropertyInfo* info) {
    const double V = ZraMolarVolume::Calc(info);
    if (IsEmptyValue(V)) return kEmptyValue;
    const double* x = info->GetComposition();
    double mw = 0.0;
    for (int i = 0; i < info->GetNC(); ++i) {
        ComponentInfo* c = plat::StateComponent(info, i);
        const double m = c ? c->BasicGet(FenwixEnums::MolecularWeight) : kEmptyValue;
        if (IsEmptyValue(m) || IsEmptyValue(x[i])) return kEmptyValue;
        mw += x[i] * m;
    }
    return mw / V;
}

double ZraMolarDensity::Calc(PropertyInfo* info) {
    const double V = ZraMolarVolume::Calc(info);
    return IsEmptyValue(V) || V <= 0.0 ? kEmptyValue : 1.0 / V;
}

double RackettLiquidVolume::ComponentZra(ComponentInfo* c) {
    using namespace FenwixEnums;
    const double tc = c->BasicGet(CriticalTemperature);
    const double pc = c->BasicGet(CriticalPressure);
    const double w = c->BasicGet(AcentricFactor);
    if (IsEmptyValue(tc) || IsEmptyValue(pc) || tc <= 0.0 || pc <= 0.0) return kEmptyValue;
    const double tmin = c->EquationGetTmin(LiquidDensity), tmax = c->EquationGetTmax(LiquidDensity);
    auto usable = [&](double T) {
        return !IsEmptyValue(T) && T < 0.95 * tc && (IsEmptyValue(tmin) || T >= tmin) &&
               (IsEmptyValue(tmax) || T <= tmax);
    };
    const double tb = c->BasicGet(NormalBoilingPoint);
    const double tref = usable(298.15) ? 298.15 : usable(tb) ? tb : kEmptyValue;
    const double rho = IsEmptyValue(tref) ? kEmptyValue : c->EquationGet(LiquidDensity, tref, kEmptyValue);
    if (!IsEmptyValue(rho) && rho > 0.0 && std::isfinite(rho)) {
        const double zra = std::pow(pc / (R * tc * rho), 1.0 / (1.0 + std::pow(1.0 - tref / tc, 0.2857142857142857)));
        if (zra > 0.1 && zra < 0.4) return zra;
    }
    return IsEmptyValue(w) ? kEmptyValue : 0.29056 - 0.08775 * w;
}

double RackettLiquidVolume::Calc(PropertyInfo* info) {
    return MixtureRackettVolume(info, ComponentZra);
}

double RackettLiquidDensity::Calc(PropertyInfo* info) {
    const double V = RackettLiquidVolume::Calc(info);
    return IsEmptyValue(V) || V <= 0.0 ? kEmptyValue : 1.0 / V;
}

RegisterProperty<ZraMolarVolume> r_ZraMolarVolume("ZraMolarVolume");
RegisterProperty<ZraMassDensity> r_ZraMassDensity("ZraMassDensity");
RegisterProperty<ZraMolarDensity> r_ZraMolarDensity("ZraMolarDensity");
RegisterProperty<RackettLiquidVolume> r_RackettLiquidVolume("RackettLiquidVolume");
RegisterProperty<RackettLiquidDensity> r_RackettLiquidDensity("RackettLiquidDensity");
