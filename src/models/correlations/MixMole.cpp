#include "models/correlations/MixMole.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using namespace FenwixEnums;
using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

constexpr double R = 8.31432;       // kJ/(kmol K)
constexpr double kTref = 298.15;    // K, reference of the enthalpies
constexpr double kLnFloor = -70.0;  // ln of the smallest value the logarithmic rule keeps

bool Usable(double v) {
    return !IsEmptyValue(v) && std::isfinite(v);
}

// The request's components and mole fractions; false when it cannot be read.
bool Request(PropertyInfo* info, std::vector<plat::RequestComponent>& rc, const double*& x) {
    x = info->GetComposition();
    return info->GetNC() >= 0 && x && plat::RequestComponents(info, std::numeric_limits<int>::max(), rc);
}

double DepCalc(Property* self, int i, PropertyInfo* info) {
    Property* d = self->GetDependency(i);
    return d ? d->Calc(info) : kEmptyValue;
}

}  // namespace

MixEqnProperty::MixEqnProperty(RegProp* reg, TDep equation, Kind kind)
    : Property(reg), m_equation(equation), m_kind(kind) {}

MixEqnProperty::~MixEqnProperty() = default;

double MixEqnProperty::Calc(PropertyInfo* info) {
    std::vector<double>& out = ValueWork();
    out.assign(static_cast<size_t>(std::max(info->GetNC(), 1)), 0.0);
    return AnalyticMoleNumberDerivative(info, out.data());
}

double MixEqnProperty::AnalyticMoleNumberDerivative(PropertyInfo* info, double* out) {
    std::vector<plat::RequestComponent>& rc = RequestWork();
    const double* x = nullptr;
    if (!out || !Request(info, rc, x)) return kEmptyValue;
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    const size_t n = rc.size();

    // E_i, then the mixture value by the rule.
    for (size_t i = 0; i < n; ++i) {
        out[i] = rc[i].component->EquationGet(m_equation, T, P);
        if (!Usable(out[i]) || !Usable(x[i])) return kEmptyValue;
    }
    double E = 0.0;
    switch (m_kind) {
        case Linear:
            for (size_t i = 0; i < n; ++i) E += x[i] * out[i];
            for (size_t i = 0; i < n; ++i) out[i] -= E;
            break;
        case MassWeighted: {
            double sm = 0.0;
            for (size_t i = 0; i < n; ++i) {
                const double mw = rc[i].component->BasicGet(MolecularWeight);
                if (!Usable(mw)) return kEmptyValue;
                sm += x[i] * mw;
                E += x[i] * mw * out[i];
            }
            if (sm == 0.0) return kEmptyValue;
            E /= sm;
            for (size_t i = 0; i < n; ++i)
                out[i] = (out[i] - E) * rc[i].component->BasicGet(MolecularWeight) / sm;
            break;
        }
        case Reciprocal: {
            double s = 0.0;
            bool zero = false;  // a present component of zero value makes the mixture 0
            for (size_t i = 0; i < n; ++i) {
                if (x[i] == 0.0) continue;
                if (out[i] == 0.0)
                    zero = true;
                else
                    s += x[i] / out[i];
            }
            if (zero) {
                E = 0.0;
                for (size_t i = 0; i < n; ++i) out[i] = 0.0;
                break;
            }
            if (s == 0.0) return kEmptyValue;
            E = 1.0 / s;
            for (size_t i = 0; i < n; ++i) out[i] = out[i] == 0.0 ? 0.0 : E * (1.0 - E / out[i]);
            break;
        }
        case Logarithmic: {
            double s = 0.0;
            for (size_t i = 0; i < n; ++i) {
                const double e = out[i];
                out[i] = e <= 1e-30 ? kLnFloor : (e >= 1e30 ? -kLnFloor : std::log(e));
                s += x[i] * out[i];
            }
            E = s <= kLnFloor ? 1e-30 : (s >= -kLnFloor ? 1e30 : std::exp(s));
            for (size_t i = 0; i < n; ++i) out[i] = E * (out[i] - s);
            break;
        }
    }
    SetValue(E);
    return E;
}

#define PHASELIB_MIXMOLE_CTOR(Name, Equation, Kind) \
    Name::Name(RegProp* reg) : MixEqnProperty(reg, Equation, Kind) {}

PHASELIB_MIXMOLE_CTOR(MixMoleLiqMolarDensity, LiquidDensity, Reciprocal)
PHASELIB_MIXMOLE_CTOR(MixMoleVapMolarDensity, GasDensity, Reciprocal)
PHASELIB_MIXMOLE_CTOR(MixMoleLiqCp, LiquidHeatCapacity, Linear)
PHASELIB_MIXMOLE_CTOR(MixMoleVapCp, GasHeatCapacity, Linear)
PHASELIB_MIXMOLE_CTOR(MixMoleHeatOfVaporization, EnthalpyOfVapourization, Linear)
PHASELIB_MIXMOLE_CTOR(MixMoleSurfaceTension, GasLiquidSurfaceTension, Linear)
PHASELIB_MIXMOLE_CTOR(MixMoleLiqThermalConductivity, LiquidThermalConductivity, Linear)
PHASELIB_MIXMOLE_CTOR(MixMoleVapThermalConductivity, GasThermalConductivity, Linear)
PHASELIB_MIXMOLE_CTOR(MixMoleLogLiqViscosity, LiquidViscosity, Logarithmic)
PHASELIB_MIXMOLE_CTOR(MixMoleLogVapViscosity, GasViscosity, Logarithmic)
#undef PHASELIB_MIXMOLE_CTOR

double MixMoleLiqCp::FirstTIntegral(PropertyInfo* info, double T1, double T2) {
    std::vector<plat::RequestComponent>& rc = RequestWork();
    const double* x = nullptr;
    if (!Request(info, rc, x) || !Usable(T1) || !Usable(T2)) return kEmptyValue;
    double total = 0.0;
    for (size_t i = 0; i < rc.size(); ++i) {
        ComponentInfo* c = rc[i].component;
        if (c->IsCOMCalvex()) (void)c->CopyEqObjectFromCOM(LiquidHeatCapacity);
        // Each component's own coefficient count, so none is read past its equation.
        const int n = c->EquationGetNumberCoef(LiquidHeatCapacity);
        if (n <= 0 || !Usable(x[i])) return kEmptyValue;
        // Coefficients as the equation holds them, an empty one as 0.
        auto coef = [&](int j) {
            if (j >= n) return 0.0;
            const double v = c->EquationGetCoef(LiquidHeatCapacity, j);
            return Usable(v) ? v : 0.0;
        };
        if (c->EquationGetEQType(LiquidHeatCapacity) == Ppds15) {
            const double tc = c->BasicGet(CriticalTemperature);
            if (!Usable(tc) || tc <= 0.0) return kEmptyValue;
            auto F = [&](double T) {
                T = std::min(T, 0.99 * tc);
                const double t2 = T * T, t3 = t2 * T, t4 = t3 * T, t5 = t4 * T;
                const double tc2 = tc * tc, tc3 = tc2 * tc, tc4 = tc3 * tc;
                return coef(1) * T - coef(0) * tc * std::log(1.0 - T / tc) + coef(2) * (T - t2 / (2.0 * tc)) +
                       coef(3) * (T - t2 / tc + t3 / (3.0 * tc2) - tc / 3.0) +
                       coef(4) * (T - 1.5 * t2 / tc + t3 / tc2 - t4 / (4.0 * tc3) - tc / 4.0) +
                       coef(5) *
                           (T - 2.0 * t2 / tc + 2.0 * t3 / tc2 - t4 / tc3 + t5 / (5.0 * tc4) - tc / 5.0);
            };
            total += x[i] * (F(T2) - F(T1)) * R;
        } else {
            double sum = 0.0;
            for (int j = 0; j < n; ++j)
                sum += coef(j) * (std::pow(T2, j + 1) - std::pow(T1, j + 1)) / (j + 1);
            total += x[i] * sum;
        }
    }
    return total;
}

double LiqMolarVolumeFromLiqDen::Calc(PropertyInfo* info) {
    const double d = DepCalc(this, 0, info);
    if (!Usable(d) || d == 0.0) return kEmptyValue;
    SetValue(1.0 / d);
    return 1.0 / d;
}

double EnthVapFromTabCpVap::Calc(PropertyInfo* info) {
    Property* cp = GetDependency(0);
    const double T = info->GetTemperature();
    if (!cp || !Usable(T)) return kEmptyValue;
    const double h = cp->FirstTIntegral(info, kTref, T);
    if (!Usable(h)) return kEmptyValue;
    SetValue(h);
    return h;
}

double LiqEnthalpyFromLiqCp::Calc(PropertyInfo* info) {
    Property* cp = GetDependency(0);
    Property* dhv = GetDependency(1);
    const double T = info->GetTemperature();
    std::vector<plat::RequestComponent>& rc = RequestWork();
    const double* x = nullptr;
    if (!cp || !dhv || !Usable(T) || !Request(info, rc, x)) return kEmptyValue;
    double h = cp->FirstTIntegral(info, kTref, T);
    for (size_t i = 0; i < rc.size(); ++i) {
        const double hf = rc[i].component->BasicGet(IdealGasEnthalpyFormation25);
        if (!Usable(hf)) return kEmptyValue;
        h += x[i] * hf;
    }
    info->SetTemperature(kTref);
    const double dhvRef = dhv->Calc(info);
    info->SetTemperature(T);
    if (!Usable(h) || !Usable(dhvRef)) return kEmptyValue;
    h -= dhvRef;
    SetValue(h);
    return h;
}

double VapEnthalpyFromLiqHdelH::Calc(PropertyInfo* info) {
    const double hl = DepCalc(this, 0, info);
    const double dhv = DepCalc(this, 1, info);
    if (!Usable(hl) || !Usable(dhv)) return kEmptyValue;
    SetValue(hl + dhv);
    return hl + dhv;
}

double VapCpFromVapH::Calc(PropertyInfo* info) {
    Property* h = GetDependency(0);
    if (!h) return kEmptyValue;
    const double d = h->FirstTDerivative(info, nullptr);
    if (!Usable(d)) return kEmptyValue;
    SetValue(d);
    return std::max(d, 0.0);
}

namespace {
const char* const kRefsLiqDen[] = {"MixMoleLiqMolarDensity", nullptr};
const char* const kRefsVapDen[] = {"MixMoleVapMolarDensity", nullptr};
const char* const kRefsVapCp[] = {"MixMoleVapCp", nullptr};
const char* const kRefsLiqH[] = {"MixMoleLiqCp", "MixMoleHeatOfVaporization", nullptr};
const char* const kRefsVapH[] = {"LiqEnthalpyFromLiqCp", "MixMoleHeatOfVaporization", nullptr};
const char* const kRefsVapCpH[] = {"VapEnthalpyFromLiqHdelH", nullptr};
}  // namespace

RegisterProperty<MixMoleLiqMolarDensity> r_MixMoleLiqMolarDensity("MixMoleLiqMolarDensity");
RegisterProperty<MixMoleVapMolarDensity> r_MixMoleVapMolarDensity("MixMoleVapMolarDensity");
RegisterProperty<MixMoleLiqCp> r_MixMoleLiqCp("MixMoleLiqCp");
RegisterProperty<MixMoleVapCp> r_MixMoleVapCp("MixMoleVapCp");
RegisterProperty<MixMoleHeatOfVaporization> r_MixMoleHeatOfVaporization("MixMoleHeatOfVaporization");
RegisterProperty<MixMoleSurfaceTension> r_MixMoleSurfaceTension("MixMoleSurfaceTension");
RegisterProperty<MixMoleLiqThermalConductivity> r_MixMoleLiqThermalConductivity(
    "MixMoleLiqThermalConductivity");
RegisterProperty<MixMoleVapThermalConductivity> r_MixMoleVapThermalConductivity(
    "MixMoleVapThermalConductivity");
RegisterProperty<MixMoleLogLiqViscosity> r_MixMoleLogLiqViscosity("MixMoleLogLiqViscosity");
RegisterProperty<MixMoleLogVapViscosity> r_MixMoleLogVapViscosity("MixMoleLogVapViscosity");
RegisterProperty<LiqMolarVolumeFromLiqDen> r_LiqMolarVolumeFromLiqDen("LiqMolarVolumeFromLiqDen",
                                                                      kRefsLiqDen);
RegisterProperty<VapMolarVolumeFromVapDen> r_VapMolarVolumeFromVapDen("VapMolarVolumeFromVapDen",
                                                                      kRefsVapDen);
RegisterProperty<EnthVapFromTabCpVap> r_EnthVapFromTabCpVap("EnthVapFromTabCpVap", kRefsVapCp);
RegisterProperty<LiqEnthalpyFromLiqCp> r_LiqEnthalpyFromLiqCp("LiqEnthalpyFromLiqCp", kRefsLiqH);
RegisterProperty<VapEnthalpyFromLiqHdelH> r_VapEnthalpyFromLiqHdelH("VapEnthalpyFromLiqHdelH", kRefsVapH);
RegisterProperty<VapCpFromVapH> r_VapCpFromVapH("VapCpFromVapH", kRefsVapCpH);
