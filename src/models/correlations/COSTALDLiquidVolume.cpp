#include "models/correlations/COSTALDLiquidVolume.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/COSTALD.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

constexpr double R = 8.31432;      // kJ/(kmol K)
constexpr double kMinFraction = 1e-5;

// Components whose characteristic constants are fixed by the method (their
// V* depends on their own mole fraction).
constexpr long kIdFixed54 = 54;
constexpr long kIdFixed30 = 30;

// The SRK acentric factor of a component.
double SrkOmega(ComponentInfo* c) {
    const long id = c->IdGet();
    const double w = c->BasicGet(FenwixEnums::AcentricFactor);
    const double wsrk = c->BasicGet(FenwixEnums::COSTALDAcentricFactor);
    if (IsEmptyValue(wsrk) || id >= 1000) return w;
    if (id == plat::kWaterId) return 0.32445;
    if (plat::IsQuantumGas(id)) return 0.0;
    if (id == 359 || id == 362 || id == 385) return w;
    if (id < 16) return wsrk;
    return w;
}

}  // namespace

COSTALDMixture::COSTALDMixture(RegProp* reg) : Property(reg) {
    SetReady(false);
}

void COSTALDMixture::FinalizeProperty() {
    if (IsReady()) return;
    const size_t n = static_cast<size_t>(std::max(plat::CaseComponentCount(GetComponentManager()), 0));
    m_vchar.assign(n, 0.0);
    m_omega.assign(n, 0.0);
    SetReady(true);
}

void COSTALDMixture::ReinitializeProperty() {
    SetReady(false);
    FinalizeProperty();
}

bool COSTALDMixture::Mix(PropertyInfo* info, bool srk, Pseudo& out) {
    const int n = info->GetNC();
    const double* x = info->GetComposition();
    if (n <= 0 || !x) return false;
    // The arrays follow the request when it is larger than the case.
    if (m_vchar.size() < static_cast<size_t>(n)) {
        m_vchar.resize(static_cast<size_t>(n));
        m_omega.resize(static_cast<size_t>(n));
    }
    std::vector<double>& tc = ValueWork();
    tc.assign(static_cast<size_t>(n), 0.0);
    double s1 = 0.0, s23 = 0.0, s13 = 0.0, omega = 0.0;
    for (int i = 0; i < n; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (IsEmptyValue(x[i])) return false;
        if (x[i] < kMinFraction) continue;
        ComponentInfo* c = plat::StateComponent(info, i);
        if (!c) return false;
        const long id = c->IdGet();
        double vs, w;
        if (id == kIdFixed54) {
            w = -0.212;
            vs = 0.43289999999999995 - 0.0629 * x[i];
        } else if (id == kIdFixed30) {
            w = -0.65;
            vs = 0.15246 - 0.01386 * x[i];
        } else {
            w = srk ? SrkOmega(c) : c->BasicGet(FenwixEnums::COSTALDAcentricFactor);
            vs = c->BasicGet(FenwixEnums::COSTALDCharacteristicVolume);
        }
        tc[k] = c->BasicGet(FenwixEnums::CriticalTemperature);
        if (IsEmptyValue(w) || IsEmptyValue(vs) || IsEmptyValue(tc[k]) || vs <= 0.0 || tc[k] <= 0.0) return false;
        m_vchar[k] = vs;
        m_omega[k] = w;
        s1 += x[i] * vs;
        s23 += x[i] * std::pow(vs, 0.66667);
        s13 += x[i] * std::pow(vs, 0.33333);
        omega += x[i] * w;
    }
    const double vm = (s1 + 3.0 * s23 * s13) / 4.0;
    if (!(vm > 0.0)) return false;
    double num = 0.0;
    for (int i = 0; i < n; ++i) {
        if (x[i] < kMinFraction) continue;
        const size_t ki = static_cast<size_t>(i);
        num += x[i] * x[i] * tc[ki] * m_vchar[ki];
        for (int j = i + 1; j < n; ++j) {
            if (x[j] < kMinFraction) continue;
            const size_t kj = static_cast<size_t>(j);
            num += 2.0 * x[i] * x[j] * std::sqrt(tc[ki] * m_vchar[ki] * tc[kj] * m_vchar[kj]);
        }
    }
    out = {vm, omega, num / vm};
    return true;
}

double COSTALDMixture::Saturated(PropertyInfo* info, const Pseudo& m, Property* vsat0, Property* vsat1) {
    if (!vsat0 || !vsat1) return kEmptyValue;
    const double T = info->GetTemperature();
    const double Tr = std::max(T / m.tc, 0.251);
    info->SetTemperature(Tr);
    const double vr0 = vsat0->Calc(info);
    const double vrd = vsat1->Calc(info);
    info->SetTemperature(T);
    if (IsEmptyValue(vr0) || IsEmptyValue(vrd)) return kEmptyValue;
    return m.vstar * vr0 * (1.0 - m.omega * vrd);
}

double COSTALDMixture::Volume(PropertyInfo* info, bool srk, Property* ppress, Property* vsat0, Property* vsat1) {
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    Pseudo m;
    if (IsEmptyValue(T) || !Mix(info, srk, m)) return kEmptyValue;
    const double Tr = T / m.tc;
    if (Tr >= 1.0) return kEmptyValue;
    const double vs = Saturated(info, m, vsat0, vsat1);
    if (IsEmptyValue(vs)) return kEmptyValue;
    // Without a pressure or a vapour pressure the liquid stays saturated.
    if (IsEmptyValue(P)) return vs;
    const double pvp = plat::CostaldMixturePvp(ppress, info);
    if (IsEmptyValue(pvp)) return vs;
    const double trc = std::max(Tr, 0.251);
    double C = 9.0 * m.vstar * (1.0 - 0.89 * m.omega) * plat::CostaldCompressionE(trc) *
               (P / 101.325 - pvp / 101.325) / (0.082056 * m.tc);
    C = std::max(C, 0.0);
    return vs / std::pow(1.0 + C, 0.111111);
}

double COSTALD_Tc::Calc(PropertyInfo* info) {
    Pseudo m;
    return Mix(info, false, m) ? m.tc : kEmptyValue;
}

double COSTALD_HardTerm::Calc(PropertyInfo* info) {
    Property* volume = GetDependency(0);
    Property* tcm = GetDependency(1);
    if (!volume || !tcm) return kEmptyValue;
    const double V = volume->Calc(info);
    const double tc = tcm->Calc(info);
    Pseudo m;
    if (IsEmptyValue(tc) || !Mix(info, false, m)) return kEmptyValue;
    if (info->GetTemperature() / tc >= 1.0) return 0.0;
    m.tc = tc;
    const double vs = Saturated(info, m, GetDependency(2), GetDependency(3));
    if (IsEmptyValue(V) || IsEmptyValue(vs)) return kEmptyValue;
    return 1.0 - V / vs;
}

double COSTALDLiquidVolume::Calc(PropertyInfo* info) {
    return Volume(info, false, GetDependency(0), GetDependency(1), GetDependency(2));
}

double DROMILiqSRKVolume::Calc(PropertyInfo* info) {
    return Volume(info, true, GetDependency(0), GetDependency(1), GetDependency(2));
}

double DROMILiqVolume::Calc(PropertyInfo* info) {
    Property* volume = GetDependency(0);
    return volume ? volume->Calc(info) : kEmptyValue;
}

double DROMILiqDensity::Calc(PropertyInfo* info) {
    Property* volume = GetDependency(0);
    const double V = volume ? volume->Calc(info) : kEmptyValue;
    if (IsEmptyValue(V) || V == 0.0) return kEmptyValue;
    return 1.0 / V;
}

double DROMILiqZfactor::Calc(PropertyInfo* info) {
    Property* volume = GetDependency(0);
    const double V = volume ? volume->Calc(info) : kEmptyValue;
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    if (IsEmptyValue(V) || IsEmptyValue(T) || IsEmptyValue(P) || !(T > 0.0)) return kEmptyValue;
    return P * V / (R * T);
}

namespace {

const char* const kVolumeRefs[] = {"COSTALD_Ppress", "COSTALD_Vsat0", "COSTALD_Vsat1", nullptr};
const char* const kVapPressRefs[] = {"COSTALD_Ppress", nullptr};
const char* const kHardTermRefs[] = {"COSTALDLiquidVolume", "COSTALD_Tc", "COSTALD_Vsat0", "COSTALD_Vsat1",
                                     nullptr};
const char* const kWrapperRefs[] = {"COSTALDLiquidVolume", nullptr};
// Resolved without regard to case against DROMILiqSRKVolume.
const char* const kSrkWrapperRefs[] = {"DromiLiqSRKVolume", nullptr};

}  // namespace

RegisterProperty<COSTALDLiquidVolume> r_COSTALDLiquidVolume("COSTALDLiquidVolume", kVolumeRefs);
RegisterProperty<COSTALD_Ppress> r_COSTALD_Ppress("COSTALD_Ppress");
RegisterProperty<COSTALD_Vsat0> r_COSTALD_Vsat0("COSTALD_Vsat0");
RegisterProperty<COSTALD_Vsat1> r_COSTALD_Vsat1("COSTALD_Vsat1");
RegisterProperty<DROMILiqVolume> r_DROMILiqVolume("DROMILiqVolume", kWrapperRefs);
RegisterProperty<DROMILiqDensity> r_DROMILiqDensity("DROMILiqDensity", kWrapperRefs);
RegisterProperty<DROMILiqZfactor> r_DROMILiqZfactor("DROMILiqZfactor", kWrapperRefs);
RegisterProperty<DROMILiqSRKVolume> r_DROMILiqSRKVolume("DROMILiqSRKVolume", kVolumeRefs);
RegisterProperty<DROMILiqSRKDensity> r_DROMILiqSRKDensity("DROMILiqSRKDensity", kSrkWrapperRefs);
RegisterProperty<DROMILiqSRKZfactor> r_DROMILiqSRKZfactor("DROMILiqSRKZfactor", kSrkWrapperRefs);
RegisterProperty<COSTALDxden> r_COSTALDxden("COSTALDxden", kVolumeRefs);
RegisterProperty<xden> r_xden("xden", kVolumeRefs);
RegisterProperty<COSTALD_VapPress> r_COSTALD_VapPress("COSTALD_VapPress", kVapPressRefs);
RegisterProperty<COSTALD_Tc> r_COSTALD_Tc("COSTALD_Tc");
RegisterProperty<COSTALD_HardTerm> r_COSTALD_HardTerm("COSTALD_HardTerm", kHardTermRefs);
