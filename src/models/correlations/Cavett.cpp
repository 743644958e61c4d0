#include "models/correlations/Cavett.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/Steam67Properties.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

constexpr double R = 8.31432;  // kJ/(kmol K)
constexpr double kMw = 18.02;  // kg/kmol of the water correlations
// The water series counts from the formulation's zero as IFC-67 does, and
// sits 0.51 kJ/kmol above the formulation there; it is put on the library's
// basis with the steam package's offset (Steam67Properties.h).
constexpr double kHOffset = -plat::ifc67::kEnthalpyOffset - 0.51;
// The subcritical form is singular at Tr = 1; 1 - Tr is taken no smaller.
constexpr double kMinOneMinusTr = 1e-9;

bool AnyEmpty(std::initializer_list<double> values) {
    for (double v : values)
        if (IsEmptyValue(v) || !std::isfinite(v)) return true;
    return false;
}

double Cubic(const double* k, double c) {
    return k[0] + c * (k[1] + c * (k[2] + c * k[3]));
}

// Linear heat capacity of liquid water (kJ/(kmol K)) below its normal boiling point.
double WaterLinearCp(double T) {
    return (T - 288.16) * 0.152 / 84.0 + 75.4458;
}

// f(t; a) = a0 + a1 t^(1/3) + a2 t^(5/6) + a3 t^(7/8) + a4 t + a5 t^2 + ... + a10 t^7.
double ReducedSeries(const double* a, double t) {
    double y = a[0] + a[1] * std::cbrt(t) + a[2] * std::pow(t, 5.0 / 6.0) + a[3] * std::pow(t, 7.0 / 8.0);
    double tk = t;
    for (int k = 4; k <= 10; ++k) {
        y += a[k] * tk;
        tk *= t;
    }
    return y;
}

const double kEnthLow[11] = {0,           0,          0,           0,          624.69883,  -2343.85369,
                             -9508.12101, 71628.7928, -163535.221, 166531.093, -64785.4585};
const double kEnthMid[11] = {0.8839230108, 0,           0,          0,           -2.67172935, 6.22640035,
                             -13.1789573,  -1.91322436, 68.7937653, -124.819906, 72.1435404};
const double kEnthHigh[11] = {1.0, -0.441057805, -5.5225517, 6.43994847, -1.64578795, -1.30574143, 0, 0, 0, 0,
                              0};
const double kVolume[11] = {1.0,        -1.9153882, 12.015186,  -7.8464025, -3.888614, 2.0582238,
                            -2.0829991, 0.82180004, 0.47549742, 0,          0};

double Reduced(double T) {
    return (647.3 - T) / 647.3;
}

// Dependency i's Calc, or the empty value when it is missing.
double DepCalc(Property* self, int i, PropertyInfo* info) {
    Property* d = self->GetDependency(i);
    return d ? d->Calc(info) : kEmptyValue;
}

}  // namespace

namespace plat {

double CavettWaterPsat(double T) {
    const double T2 = T * T, T3 = T2 * T, T4 = T3 * T, T5 = T4 * T, T6 = T5 * T, T7 = T6 * T, T8 = T7 * T,
                 T9 = T8 * T;
    double s = 10.4592 - 0.00404897 * T - 4.1752e-5 * T2 + 3.6851e-7 * T3 - 1.0152e-9 * T4 + 8.6531e-13 * T5 +
               9.03668e-16 * T6 - 1.9969e-18 * T7 + 7.79287e-22 * T8 + 1.91482e-25 * T9 -
               3968.06 / (T - 39.5735);
    s = std::clamp(s, -70.0, 70.0);
    return 1000.0 * std::exp(s);
}

double CavettWaterTsat(double P) {
    const double p = P / 1000.0;
    const double L = std::log(p);
    if (p < 12.33) return 42.6776 - 3892.7 / (L - 9.48654);
    return -387.593 - 12587.5 / (L - 15.2578);
}

double CavettWaterVolume(double T, double P) {
    if (T < 646.0) return ReducedSeries(kVolume, Reduced(T)) * 0.003155 * kMw;
    const double Ts = CavettWaterTsat(P);
    const double p = P / 1000.0;
    const double e = std::exp(1.5923434e-5 * Ts * Ts - 0.0047838281 * Ts - 3.741378);
    return kMw * ((0.022 - e) * std::exp((Ts - T) / 40.0) / 10.0 / p + 0.000461631 * T / p -
                  0.0527993 * std::exp(-0.00375928 * T));
}

double CavettWaterEnthalpy(double T, double P) {
    if (T >= 646.0) {
        const double pp = std::min(CavettWaterPsat(T), P);
        const double Ts = CavettWaterTsat(pp);
        const double m = pp / 1000.0;
        return kMw * ((1.610693 + 0.05472051 * m + 0.0007517537 * m * m) * T + 2041.21 - 40.40021 * m -
                      0.048095 * m * m + (0.0003383117 - 1.975736e-5 * m - 2.87409e-7 * m * m) * T * T -
                      (1707.82 - 16.99419 * Ts + 0.062746295 * Ts * Ts - 0.00010284259 * Ts * Ts * Ts +
                       6.4561298e-8 * Ts * Ts * Ts * Ts) *
                          std::exp((Ts - T) / 45.0)) -
               kHOffset;
    }
    const double* set = T < 300.0 ? kEnthLow : (T < 600.0 ? kEnthMid : kEnthHigh);
    // Below the ice point the series is held at its 273.15 K value.
    const double t = T < 273.15 ? 0.5780163757145064 : Reduced(T);
    double h = ReducedSeries(set, t) * 2099.3 * kMw - kHOffset;
    const double ps = CavettWaterPsat(T);
    if (P > ps) {
        // Compressed liquid: (v - T dv/dT) (P - Ps).
        const double v = CavettWaterVolume(T, P);
        const double dvdT = CavettWaterVolume(T + 0.5, P) - CavettWaterVolume(T - 0.5, P);
        h += (v - T * dvdT) * (P - ps);
    }
    if (T < 273.15) h -= WaterLinearCp(T) * (273.15 - T);
    return h;
}

}  // namespace plat

// ---------------------------------------------------------------- CavettDptr

CavettDptr::CavettDptr(RegProp* reg) : Property(reg) {
    SetReady(false);
}

CavettDptr::~CavettDptr() = default;

void CavettDptr::ReadParameters() {
    ComponentManager* cm = GetComponentManager();
    const int n = std::max(plat::CaseComponentCount(cm), 0);
    m_cavett.assign(static_cast<size_t>(n), kEmptyValue);
    m_scratch.assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        ComponentInfo* c = plat::CaseComponentAt(cm, i);
        if (c) m_cavett[static_cast<size_t>(i)] = c->BasicGet(FenwixEnums::CavettParameter);
    }
}

void CavettDptr::FinalizeProperty() {
    const double a[4] = {-67.022001, 644.81654, -1613.1584, 844.13728};
    const double b[4] = {-270.43935, 4944.9795, -23612.567, 34152.87};
    const double c[4] = {8.9994977, -78.472151, 212.61128, -143.59393};
    std::copy(a, a + 4, m_a);
    std::copy(b, b + 4, m_b);
    std::copy(c, c + 4, m_c);
    m_f0 = 10.273695;
    m_f2 = -1.5594238;
    m_f2p = -0.168872;
    m_f3 = 0.019399;
    m_f4 = -0.03060833;
    m_unit = -4.1868;
    ReadParameters();
    AllocateVector(2);
    SetReady(true);
}

void CavettDptr::ReinitializeProperty() {
    SetReady(false);
    ReadParameters();
    SetReady(true);
}

bool CavettDptr::AddWater(PropertyInfo* info, int i, double xi) {
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    const int nc = info->GetNC();
    if (m_scratch.size() < static_cast<size_t>(nc)) m_scratch.resize(static_cast<size_t>(nc));
    std::fill(m_scratch.begin(), m_scratch.end(), 0.0);
    m_scratch[static_cast<size_t>(i)] = 1.0;
    double* own = info->GetComposition();
    info->SetComposition(m_scratch.data());
    const double hig = DepCalc(this, 6, info);
    const double cpig = DepCalc(this, 8, info);
    info->SetComposition(own);
    if (AnyEmpty({hig, cpig})) return false;

    const double hl = plat::CavettWaterEnthalpy(T, P);
    const double cpl = T >= 372.15
                           ? plat::CavettWaterEnthalpy(T + 0.5, P) - plat::CavettWaterEnthalpy(T - 0.5, P)
                           : WaterLinearCp(T);
    m_hd += xi * (hl - hig);
    m_sd += xi * (hl - hig) / T;
    m_cd += xi * (cpl - cpig);
    return true;
}

double CavettDptr::Calc(PropertyInfo* info) {
    if (!IsReady()) FinalizeProperty();
    m_hd = m_sd = m_cd = 0.0;
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    const double* x = info->GetComposition();
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (AnyEmpty({T, P}) || T <= 0.0 || !x ||
        !plat::RequestComponents(info, static_cast<int>(m_cavett.size()), rc))
        return kEmptyValue;

    for (size_t k = 0; k < rc.size(); ++k) {
        const double xi = x[k];
        ComponentInfo* comp = rc[k].component;
        if (IsEmptyValue(xi)) return kEmptyValue;
        if (comp->IdGet() == plat::kWaterId) {
            if (!AddWater(info, static_cast<int>(k), xi)) return kEmptyValue;
            continue;
        }
        const double tc = comp->BasicGet(FenwixEnums::CriticalTemperature);
        const double pc = comp->BasicGet(FenwixEnums::CriticalPressure);
        if (AnyEmpty({tc, pc}) || tc <= 0.0 || pc <= 0.0) return kEmptyValue;
        const double Tr = T / tc;
        const double Pr = P / pc;
        const double f2 = m_f2 + m_f2p * Pr;
        const double F = m_f0 + f2 * Tr * Tr + m_f3 * Tr * Tr * Tr + m_f4 * Tr * Tr * Tr * Tr;
        const double hsup = std::max(0.0, F) * tc * m_unit;
        const double cpsup = (2.0 * f2 * Tr + 3.0 * m_f3 * Tr * Tr + 4.0 * m_f4 * Tr * Tr * Tr) * m_unit;

        double h, cp;
        if (Tr <= 1.0) {
            const double c = m_cavett[static_cast<size_t>(rc[k].caseIndex)];
            if (IsEmptyValue(c)) return kEmptyValue;
            m_A = Cubic(m_a, c);
            m_B = Cubic(m_b, c);
            m_C = Cubic(m_c, c);
            m_D = 1.0 - (Tr - 0.1) * m_C;
            const double u = std::max(1.0 - Tr, kMinOneMinusTr);
            const double hsub = (m_A + m_B * std::pow(u, m_D)) * tc * m_unit;
            const double cpsub = (m_C * std::log(u) + m_D / u) * (-4.1868 * m_A - hsub / tc);
            const bool useSup = static_cast<int>(comp->FamilyGet()) == 0 && hsup < hsub;
            h = useSup ? hsup : hsub;
            cp = useSup ? cpsup : cpsub;
        } else {
            h = hsup;
            cp = hsup == 0.0 ? 0.0 : cpsup;
        }
        m_hd += xi * h;
        m_sd += xi * h / T;
        m_cd += xi * cp;
    }
    double* v = GetVector();
    v[0] = m_sd;
    v[1] = m_cd;
    SetValue(m_hd);
    SetVariable(info);
    return m_hd;
}

// ------------------------------------------------------ members on the departure

double CavettEnthalpy::Calc(PropertyInfo* info) {
    const double hd = DepCalc(this, 0, info);
    const double hv = DepCalc(this, 1, info);
    if (AnyEmpty({hd, hv})) return kEmptyValue;
    SetValue(hv + hd);
    SetVariable(info);
    return hv + hd;
}

double CavettEntropy::Calc(PropertyInfo* info) {
    Property* dptr = GetDependency(0);
    const double hd = DepCalc(this, 0, info);
    const double sv = DepCalc(this, 1, info);
    if (AnyEmpty({hd, sv}) || !dptr->GetVector()) return kEmptyValue;
    const double s = sv + dptr->GetVector()[0];
    SetValue(s);
    SetVariable(info);
    return s;
}

double CavettCp::Calc(PropertyInfo* info) {
    Property* dptr = GetDependency(0);
    const double hd = DepCalc(this, 0, info);
    const double cpv = DepCalc(this, 1, info);
    if (AnyEmpty({hd, cpv}) || !dptr->GetVector()) return kEmptyValue;
    const double cp = cpv + dptr->GetVector()[1];
    SetValue(cp);
    SetVariable(info);
    return cp;
}

double CavettCv::Calc(PropertyInfo* info) {
    const double cp = DepCalc(this, 0, info);
    if (AnyEmpty({cp})) return kEmptyValue;
    SetValue(cp - R);
    SetVariable(info);
    return cp - R;
}

double CavettHelmholtz::Calc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    const double aig = DepCalc(this, 0, info);
    const double h = DepCalc(this, 1, info);
    const double hig = DepCalc(this, 2, info);
    const double s = DepCalc(this, 3, info);
    const double sig = DepCalc(this, 4, info);
    const double v = DepCalc(this, 5, info);
    if (AnyEmpty({T, P, aig, h, hig, s, sig, v}) || T <= 0.0) return kEmptyValue;
    const double a = aig + (h - hig) - T * (s - sig) - (P * v / (R * T) - 1.0) * R * T;
    SetValue(a);
    return a;
}

double CavettInternal::Calc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    const double uig = DepCalc(this, 0, info);
    const double a = DepCalc(this, 1, info);
    const double aig = DepCalc(this, 2, info);
    const double s = DepCalc(this, 3, info);
    const double sig = DepCalc(this, 4, info);
    if (AnyEmpty({T, uig, a, aig, s, sig})) return kEmptyValue;
    const double u = uig + (a - aig) + T * (s - sig);
    SetValue(u);
    return u;
}

double CavettGibbs::Calc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    const double a = DepCalc(this, 0, info);
    const double v = DepCalc(this, 1, info);
    const double aig = DepCalc(this, 2, info);
    const double gig = DepCalc(this, 3, info);
    if (AnyEmpty({T, P, a, v, aig, gig}) || T <= 0.0) return kEmptyValue;
    const double g = a - aig + gig + (v * P / (R * T) - 1.0) * R * T;
    SetValue(g);
    return g;
}

// ------------------------------------------------------------- CavettCvdPdtV

CavettCvdPdtV::CavettCvdPdtV(RegProp* reg) : Property(reg) {
    SetReady(false);
}

CavettCvdPdtV::~CavettCvdPdtV() = default;

void CavettCvdPdtV::ReadConstants() {
    ComponentManager* cm = GetComponentManager();
    const int n = std::max(plat::CaseComponentCount(cm), 0);
    m_vchar.assign(static_cast<size_t>(n), kEmptyValue);
    m_w.assign(static_cast<size_t>(n), kEmptyValue);
    for (int i = 0; i < n; ++i) {
        ComponentInfo* c = plat::CaseComponentAt(cm, i);
        if (!c) continue;
        m_vchar[static_cast<size_t>(i)] = c->BasicGet(FenwixEnums::COSTALDCharacteristicVolume);
        m_w[static_cast<size_t>(i)] = c->BasicGet(FenwixEnums::COSTALDAcentricFactor);
    }
}

void CavettCvdPdtV::FinalizeProperty() {
    if (IsReady()) return;
    ReadConstants();
    SetReady(true);
}

void CavettCvdPdtV::ReinitializeProperty() {
    ReadConstants();
    SetReady(true);
}

double CavettCvdPdtV::Calc(PropertyInfo* info) {
    if (!IsReady()) FinalizeProperty();
    SetValue(0.0);
    const double T = info->GetTemperature();
    const double* x = info->GetComposition();
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (AnyEmpty({T}) || !x || !plat::RequestComponents(info, static_cast<int>(m_vchar.size()), rc))
        return kEmptyValue;
    const double V = DepCalc(this, 0, info);
    if (AnyEmpty({V})) return kEmptyValue;

    double S1 = 0.0, S2 = 0.0, S3 = 0.0, w = 0.0;
    for (size_t k = 0; k < rc.size(); ++k) {
        const double xi = x[k];
        if (IsEmptyValue(xi) || xi < 1e-5) continue;
        const size_t ci = static_cast<size_t>(rc[k].caseIndex);
        double vs = m_vchar[ci], wi = m_w[ci];
        const long id = rc[k].component->IdGet();
        if (id == 54) {
            wi = -0.212;
            vs = 0.4329 - 0.0629 * xi;
        } else if (id == 30) {
            wi = -0.65;
            vs = 0.15246 - 0.01386 * xi;
        }
        if (AnyEmpty({vs, wi}) || vs <= 0.0) return kEmptyValue;
        S1 += xi * vs;
        S2 += xi * std::pow(vs, 0.66667);
        S3 += xi * std::pow(vs, 0.33333);
        w += xi * wi;
    }
    const double vsm = (S1 + 3.0 * S2 * S3) / 4.0;
    if (!(vsm > 0.0)) return kEmptyValue;

    const double tcm = DepCalc(this, 4, info);
    if (AnyEmpty({tcm}) || tcm <= 0.0) return kEmptyValue;
    if (T / tcm >= 1.0) return 0.0;

    // The saturated-volume members read a reduced temperature.
    info->SetTemperature(std::max(T / tcm, 0.251));
    const double v0 = DepCalc(this, 2, info);
    const double vd = DepCalc(this, 3, info);
    info->SetTemperature(T);

    const double pcm = (0.291 - 0.08 * w) * R * tcm / vsm;
    const double ps = DepCalc(this, 1, info);
    info->SetTemperature(T - 0.5);
    const double psMinus = DepCalc(this, 1, info);
    info->SetTemperature(T + 0.5);
    const double psPlus = DepCalc(this, 1, info);
    info->SetTemperature(T);
    if (AnyEmpty({v0, vd, ps, psMinus, psPlus})) return kEmptyValue;

    const double e = std::exp(4.79594 + 0.250047 * w + 1.14188 * w * w);
    const double cc = 0.0861488 + 0.0344483 * w;
    const double X = std::exp((1.0 - V / ((1.0 - w * vd) * v0 * vsm)) / cc);
    auto Bt = [&](double tau) {
        tau = std::max(tau, 0.0);
        return pcm * (-1.0 - 9.070217 * std::cbrt(tau) + 62.45326 * std::pow(tau, 2.0 / 3.0) -
                      135.1102 * tau + e * std::pow(tau, 4.0 / 3.0));
    };
    const double bPlus = Bt(1.0 - (T + 0.5) / tcm);
    const double bMinus = Bt(1.0 - (T - 0.5) / tcm);
    Property* hard = GetDependency(5);
    if (!hard) return kEmptyValue;
    const double dH = hard->FirstTDerivative(info, nullptr);
    if (AnyEmpty({dH})) return kEmptyValue;
    const double result = (bPlus - bMinus + psPlus - psMinus) * X + dH * (bPlus + ps) * X / cc;
    SetValue(result);
    return result;
}

// --------------------------------------------------------- excess companions

double CavettExcessEnthalpy::Calc(PropertyInfo* info) {
    if (!GetDependency(0)) return kEmptyValue;
    double h = GetDependency(0)->Calc(info);
    if (AnyEmpty({h})) return kEmptyValue;
    if (Property* ex = GetDependency(1)) {
        const double he = ex->Calc(info);
        if (AnyEmpty({he})) return kEmptyValue;
        h += he;
    }
    SetValue(h);
    return h;
}

double CavettExcessCp::Calc(PropertyInfo* info) {
    if (!GetDependency(0)) return kEmptyValue;
    double cp = GetDependency(0)->Calc(info);
    if (AnyEmpty({cp})) return kEmptyValue;
    if (Property* ex = GetDependency(1)) {
        const double dhe = ex->FirstTDerivative(info, nullptr);
        if (AnyEmpty({dhe})) return kEmptyValue;
        cp += dhe;
    }
    SetValue(cp);
    return cp;
}

double DerivativeOfLiqEnthalpy::Calc(PropertyInfo* info) {
    Property* h = GetDependency(0);
    if (!h) return kEmptyValue;
    const double d = h->FirstTDerivative(info, nullptr);
    if (AnyEmpty({d})) return kEmptyValue;
    SetValue(d);
    return d;
}

namespace {

const char* const kRefsDptr[] = {
    "Steam67LiqEnthalpy", "Steam67LiqEntropy", "Steam67LiqCp",    "@Vapour,Cp", "@Vapour,Enthalpy",
    "@Vapour,Entropy",    "IdealGasH",         "IdealGasEntropy", "IdealGasCp", nullptr};
const char* const kRefsH[] = {"CavettDptr", "@Vapour,Enthalpy", "IdealGasH", nullptr};
const char* const kRefsS[] = {"CavettDptr", "@Vapour,Entropy", "IdealGasEntropy", nullptr};
const char* const kRefsCp[] = {"CavettDptr", "@Vapour,Cp", "IdealGasCp", nullptr};
const char* const kRefsCv[] = {"CavettCp", nullptr};
const char* const kRefsA[] = {"IdealGasHelmholtz", "CavettEnthalpy",      "IdealGasH", "CavettEntropy",
                              "IdealGasEntropy",   "COSTALDLiquidVolume", nullptr};
const char* const kRefsU[] = {"IdealGasInternal", "CavettHelmholtz", "IdealGasHelmholtz",
                              "CavettEntropy",    "IdealGasEntropy", nullptr};
const char* const kRefsG[] = {"CavettHelmholtz", "COSTALDLiquidVolume", "IdealGasHelmholtz", "IdealGasGibbs",
                              nullptr};
const char* const kRefsCvdPdtV[] = {
    "COSTALDLiquidVolume", "COSTALD_VapPress", "COSTALD_Vsat0", "COSTALD_Vsat1",
    "COSTALD_Tc",          "COSTALD_HardTerm", nullptr};
const char* const kRefsExH[] = {"CavettEnthalpy", "@Liquid1,ExcessEnthalpy", nullptr};
const char* const kRefsExCp[] = {"CavettCp", "@Liquid1,ExcessEnthalpy", nullptr};
const char* const kRefsBaseEx[] = {"@Liquid1,BaseEnthalpy", "@Liquid1,ExcessEnthalpy", nullptr};
const char* const kRefsDH[] = {"@Liquid1,Enthalpy", nullptr};

}  // namespace

RegisterProperty<CavettDptr> r_CavettDptr("CavettDptr", kRefsDptr);
RegisterProperty<CavettEnthalpy> r_CavettEnthalpy("CavettEnthalpy", kRefsH);
RegisterProperty<CavettEntropy> r_CavettEntropy("CavettEntropy", kRefsS);
RegisterProperty<CavettCp> r_CavettCp("CavettCp", kRefsCp);
RegisterProperty<CavettCv> r_CavettCv("CavettCv", kRefsCv);
RegisterProperty<CavettHelmholtz> r_CavettHelmholtz("CavettHelmholtz", kRefsA);
RegisterProperty<CavettInternal> r_CavettInternal("CavettInternal", kRefsU);
RegisterProperty<CavettGibbs> r_CavettGibbs("CavettGibbs", kRefsG);
RegisterProperty<CavettCvdPdtV> r_CavettCvdPdtV("CavettCvdPdtV", kRefsCvdPdtV);
RegisterProperty<CavettExcessEnthalpy> r_CavettExcessEnthalpy("CavettExcessEnthalpy", kRefsExH);
RegisterProperty<CavettExcessCp> r_CavettExcessCp("CavettExcessCp", kRefsExCp);
RegisterProperty<BaseAndExcessLiqEnthalpy> r_BaseAndExcessLiqEnthalpy("BaseAndExcessLiqEnthalpy",
                                                                      kRefsBaseEx);
RegisterProperty<DerivativeOfLiqEnthalpy> r_DerivativeOfLiqEnthalpy("DerivativeOfLiqEnthalpy", kRefsDH);
