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
}

double ZraMolarVolume::Calc(PropertyInfo* info) {
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    const double T = info->GetTemperature();
    if (n <= 0 || !x || IsEmptyValue(T)) return kEmptyValue;
    double zra = 0.0, q = 0.0, trm = 0.0;
    for (int i = 0; i < n; ++i) {
        if (!(x[i] > 1e-5)) continue;
        ComponentInfo* c = plat::StateComponent(info, i);
        if (!c) return kEmptyValue;
        const double w = c->BasicGet(FenwixEnums::AcentricFactor);
        const double tc = c->BasicGet(FenwixEnums::CriticalTemperature);
        const double pc = c->BasicGet(FenwixEnums::CriticalPressure);
        if (IsEmptyValue(w) || IsEmptyValue(tc) || IsEmptyValue(pc) || tc <= 0.0 || pc <= 0.0) return kEmptyValue;
        zra += x[i] * (0.29056 - 0.08775 * w);
        q += x[i] * tc / pc;
        trm += x[i] * T / tc;
    }
    if (!(trm < 1.0) || !(zra > 0.0)) return kEmptyValue;
    return R * q * std::pow(zra, 1.0 + std::pow(1.0 - trm, 0.2857142857142857));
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

RegisterProperty<ZraMolarVolume> r_ZraMolarVolume("ZraMolarVolume");
RegisterProperty<ZraMassDensity> r_ZraMassDensity("ZraMassDensity");
RegisterProperty<ZraMolarDensity> r_ZraMolarDensity("ZraMolarDensity");
