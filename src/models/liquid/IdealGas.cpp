#include "models/liquid/IdealGas.h"

#include <cmath>
#include <limits>
#include <vector>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::CalcOf;
using plat::IsEmptyValue;
using plat::kEmptyValue;
using plat::kGasConstant;

namespace {

constexpr double kReferencePressure = 101.325;  // kPa

// The request's components, any case index accepted.
bool Components(PropertyInfo* info, std::vector<plat::RequestComponent>& rc) {
    return info->GetNC() >= 0 && info->GetComposition() &&
           plat::RequestComponents(info, std::numeric_limits<int>::max(), rc);
}

// Coefficients a1..a5 of the component's ideal-gas enthalpy polynomial;
// false when one is empty.
bool HeatCapacityCoefficients(ComponentInfo* c, double a[6]) {
    for (int k = 1; k <= 5; ++k) {
        a[k] = c->EquationGetCoef(FenwixEnums::IdealGasEnthalpy, k);
        if (IsEmptyValue(a[k])) return false;
    }
    return true;
}

double Record(Property* p, PropertyInfo* info, double value) {
    p->SetValue(value);
    p->SetVariable(info);
    return value;
}

}  // namespace

double IdealGasVolume::Calc(PropertyInfo* info) {
    return Record(this, info, kGasConstant * info->GetTemperature() / info->GetPressure());
}

double IdealGasDensity::Calc(PropertyInfo* info) {
    return Record(this, info, info->GetPressure() / (kGasConstant * info->GetTemperature()));
}

double IdealGasZFactor::Calc(PropertyInfo* info) {
    return Record(this, info, 1.0);
}

void IdealGasH::ReadTerm(Term& term, ComponentInfo* c) {
    using namespace FenwixEnums;
    term.component = c;
    term.n = -1;
    if (c->IsCOMCalvex()) return;
    const EQType type = c->EquationGetEQType(IdealGasEnthalpy);
    const int n = c->EquationGetNumberCoef(IdealGasEnthalpy);
    if ((type != Poly1 && type != Poly4) || n < 1 || n > 8 || !c->EquationCanCalculate(IdealGasEnthalpy) ||
        c->EquationGetXYShape(IdealGasEnthalpy, 1) != Xvar || c->EquationGetXYShape(IdealGasEnthalpy, 0) != Xvar ||
        c->EquationGetXYPower(IdealGasEnthalpy, 1) != 1.0 || c->EquationGetXYPower(IdealGasEnthalpy, 0) != 1.0)
        return;
    bool allZero = true;
    for (int k = 0; k < n; ++k) {
        term.c[k] = c->EquationGetCoef(IdealGasEnthalpy, k);
        if (IsEmptyValue(term.c[k])) return;
        allZero = allZero && term.c[k] == 0.0;
    }
    if (!allZero) term.n = n;
}

double IdealGasH::Calc(PropertyInfo* info) {
    if (info->GetNC() < 0 || !info->GetComposition() ||
        !plat::RequestComponents(info, std::numeric_limits<int>::max(), m_request))
        return kEmptyValue;
    const double* x = info->GetComposition();
    const double T = info->GetTemperature();
    const size_t n = m_request.size();
    if (m_generation != ComponentInfo::DataGeneration()) {
        m_generation = ComponentInfo::DataGeneration();
        m_terms.clear();
    }
    if (m_terms.size() < n) m_terms.resize(n);
    double H = 0.0;
    for (size_t p = 0; p < n; ++p) {
        ComponentInfo* c = m_request[p].component;
        Term& term = m_terms[p];
        if (term.component != c) ReadTerm(term, c);
        double Hp;
        if (term.n > 0 && !IsEmptyValue(T)) {
            // The polynomial by Horner's rule, as its equation evaluates it.
            Hp = 0.0;
            for (int k = term.n - 1; k >= 0; --k) Hp = Hp * T + term.c[k];
        } else {
            Hp = c->EquationGet(FenwixEnums::IdealGasEnthalpy, T, kEmptyValue);
        }
        if (IsEmptyValue(Hp)) return kEmptyValue;
        H += x[p] * Hp;
    }
    return Record(this, info, H);
}

double IdealGasEntropy::Calc(PropertyInfo* info) {
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!Components(info, rc)) return kEmptyValue;
    const double* x = info->GetComposition();
    const double T = info->GetTemperature();
    double S = 0.0;
    double mixing = 0.0;
    for (size_t p = 0; p < rc.size(); ++p) {
        double a[6];
        const double s0 = rc[p].component->BasicGet(FenwixEnums::EntropyGConstant);
        if (!HeatCapacityCoefficients(rc[p].component, a) || IsEmptyValue(s0)) return kEmptyValue;
        // The integral of Cp/T of the enthalpy polynomial.
        S += x[p] * (a[1] * std::log(T) + 2.0 * a[2] * T + 1.5 * a[3] * T * T +
                     1.33333333333 * a[4] * T * T * T + 1.25 * a[5] * T * T * T * T + s0);
        if (x[p] >= plat::kTraceFraction) mixing += x[p] * std::log(x[p]);
    }
    S -= kGasConstant * std::log(info->GetPressure() / kReferencePressure) + kGasConstant * mixing;
    return Record(this, info, S);
}

double IdealGasCp::Calc(PropertyInfo* info) {
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!Components(info, rc)) return kEmptyValue;
    const double* x = info->GetComposition();
    const double T = info->GetTemperature();
    double Cp = 0.0;
    for (size_t p = 0; p < rc.size(); ++p) {
        double a[6];
        if (!HeatCapacityCoefficients(rc[p].component, a)) return kEmptyValue;
        Cp += x[p] * (a[1] + 2.0 * a[2] * T + 3.0 * a[3] * T * T + 4.0 * a[4] * T * T * T +
                      5.0 * a[5] * T * T * T * T);
    }
    return Record(this, info, Cp);
}

double IdealGasCv::Calc(PropertyInfo* info) {
    const double Cp = CalcOf(GetDependency(0), info);
    return Record(this, info, IsEmptyValue(Cp) ? kEmptyValue : Cp - kGasConstant);
}

double IdealGasHelmholtz::Calc(PropertyInfo* info) {
    const double H = CalcOf(GetDependency(0), info);
    const double S = CalcOf(GetDependency(1), info);
    const double T = info->GetTemperature();
    return Record(this, info,
                  IsEmptyValue(H) || IsEmptyValue(S) ? kEmptyValue : H - T * S - kGasConstant * T);
}

double IdealGasGibbs::Calc(PropertyInfo* info) {
    const double H = CalcOf(GetDependency(0), info);
    const double S = CalcOf(GetDependency(1), info);
    const double G = IsEmptyValue(H) || IsEmptyValue(S) ? kEmptyValue : H - info->GetTemperature() * S;
    SetValue(G);
    return G;
}

double IdealGasInternal::Calc(PropertyInfo* info) {
    const double H = CalcOf(GetDependency(0), info);
    const double U = IsEmptyValue(H) ? kEmptyValue : H - kGasConstant * info->GetTemperature();
    SetValue(U);
    return U;
}

IdealGasLnFugacity::IdealGasLnFugacity(RegProp* reg) : Property(reg) {
    SetReady(false);
}

void IdealGasLnFugacity::FinalizeProperty() {
    if (IsReady()) return;
    m_size = std::max(plat::CaseComponentCount(GetComponentManager()), 0);
    AllocateVector(m_size > 0 ? m_size : 1);
    SetReady(true);
}

void IdealGasLnFugacity::ReinitializeProperty() {
    SetReady(false);
    FinalizeProperty();
}

double* IdealGasLnFugacity::VectorCalc(PropertyInfo* info) {
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    if (n < 0 || n > m_size || !x) return nullptr;
    double* out = GetVector();
    for (int p = 0; p < n; ++p) out[p] = std::log(std::max(x[p], plat::kTraceFraction) * info->GetPressure());
    SetVariable(info);
    return out;
}

IdealGasLnFugCoeff::IdealGasLnFugCoeff(RegProp* reg) : Property(reg) {
    SetReady(false);
}

void IdealGasLnFugCoeff::FinalizeProperty() {
    if (IsReady()) return;
    m_size = std::max(plat::CaseComponentCount(GetComponentManager()), 0);
    AllocateVector(m_size > 0 ? m_size : 1);
    SetReady(true);
}

void IdealGasLnFugCoeff::ReinitializeProperty() {
    SetReady(false);
    FinalizeProperty();
}

double* IdealGasLnFugCoeff::VectorCalc(PropertyInfo* info) {
    const int n = info->GetNC();
    if (n < 0 || n > m_size) return nullptr;
    double* out = GetVector();
    for (int p = 0; p < n; ++p) out[p] = 0.0;
    return out;
}

double IdealGasJouleThomson::Calc(PropertyInfo* info) {
    return Record(this, info, 0.0);
}

double IdealGasSpeedOfSound::Calc(PropertyInfo* info) {
    const double V = CalcOf(GetDependency(0), info);
    const double M = CalcOf(GetDependency(1), info);
    const double Cv = CalcOf(GetDependency(2), info);
    const double T = info->GetTemperature();
    double w = kEmptyValue;
    if (!IsEmptyValue(V) && !IsEmptyValue(M) && !IsEmptyValue(Cv) && M > 0.0 && Cv != 0.0) {
        const double v = V / M;                                   // m3/kg
        const double dPdv = -8.31432 * T * M * 1000.0 / (V * V);  // Pa kg/m3
        const double dPdT = 8314.32 / V;                          // Pa/K
        const double cv = 1000.0 * Cv / M;                        // J/(kg K)
        const double w2 = -v * v * (dPdv - T * dPdT * dPdT / cv);
        if (w2 >= 0.0) w = std::sqrt(w2);
    }
    return Record(this, info, w);
}

double IdealGasGe::Calc(PropertyInfo* info) {
    return Record(this, info, 0.0);
}

// Registered in this order.
namespace {
const char* const kCvRefs[] = {"IdealGasCp", nullptr};
const char* const kHSRefs[] = {"IdealGasH", "IdealGasEntropy", nullptr};
const char* const kHRefs[] = {"IdealGasH", nullptr};
const char* const kSoundRefs[] = {"IdealGasVolume", "MolWeight", "IdealGasCv", nullptr};
}  // namespace

RegisterProperty<IdealGasVolume> r_IdealGasVolume("IdealGasVolume");
RegisterProperty<IdealGasDensity> r_IdealGasDensity("IdealGasDensity");
RegisterProperty<IdealGasZFactor> r_IdealGasZFactor("IdealGasZFactor");
RegisterProperty<IdealGasH> r_IdealGasH("IdealGasH");
RegisterProperty<IdealGasEntropy> r_IdealGasEntropy("IdealGasEntropy");
RegisterProperty<IdealGasCp> r_IdealGasCp("IdealGasCp");
RegisterProperty<IdealGasCv> r_IdealGasCv("IdealGasCv", kCvRefs);
RegisterProperty<IdealGasHelmholtz> r_IdealGasHelmholtz("IdealGasHelmholtz", kHSRefs);
RegisterProperty<IdealGasGibbs> r_IdealGasGibbs("IdealGasGibbs", kHSRefs);
RegisterProperty<IdealGasInternal> r_IdealGasInternal("IdealGasInternal", kHRefs);
RegisterProperty<IdealGasLnFugacity> r_IdealGasLnFugacity("IdealGasLnFugacity");
RegisterProperty<IdealGasLnFugCoeff> r_IdealGasLnFugCoeff("IdealGasLnFugCoeff");
RegisterProperty<IdealGasJouleThomson> r_IdealGasJouleThomson("IdealGasJouleThomson");
RegisterProperty<IdealGasSpeedOfSound> r_IdealGasSpeedOfSound("IdealGasSpeedOfSound", kSoundRefs);
RegisterProperty<IdealGasGe> r_IdealGasGe("IdealGasGe");
