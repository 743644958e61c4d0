#include "models/correlations/Viscosity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace plat {

void ViscosityMixture::Mix() {
    double h = 0.0, fh = 0.0;
    for (const Entry& a : e) {
        for (const Entry& b : e) {
            const double s = a.h13 + b.h13;
            const double hij = s * s * s / 8.0;
            const double w = a.x * b.x * hij;
            h += w;
            fh += w * a.sqrtF * b.sqrtF;
        }
    }
    hx = h;
    fx = fh / h;
}

void ViscosityMixture::PairSums(std::vector<double>& S) const {
    S.assign(e.size(), 0.0);
    for (size_t i = 0; i < e.size(); ++i) {
        for (const Entry& b : e) {
            const double s = e[i].h13 + b.h13;
            S[i] += b.x * e[i].sqrtF * b.sqrtF * s * s * s / 8.0;
        }
    }
}

double ViscosityMixture::MassSum() const {
    double F = 0.0;
    for (const Entry& a : e) {
        double inner = 0.0;
        for (const Entry& b : e) {
            const double s = a.h13 + b.h13;
            const double hij = s * s * s / 8.0;
            const double mij = a.MW * b.MW / (a.MW + b.MW);
            inner += b.x * std::sqrt(a.sqrtF * b.sqrtF * mij) * std::pow(hij, 4.0 / 3.0);
        }
        F += a.x * inner;
    }
    return F;
}

bool ReadViscosityMixture(PropertyInfo* info, ViscosityMixture& m) {
    using namespace FenwixEnums;
    const double* x = info->GetComposition();
    std::vector<RequestComponent>& rc = m.request;
    if (!x || !RequestComponents(info, std::numeric_limits<int>::max(), rc)) return false;
    m.e.clear();
    for (size_t i = 0; i < rc.size(); ++i) {
        if (!(x[i] > 1e-7)) continue;
        ComponentInfo* c = rc[i].component;
        ViscosityMixture::Entry en{c,
                                   static_cast<int>(i),
                                   x[i],
                                   c->BasicGet(CriticalTemperature),
                                   c->BasicGet(CriticalPressure),
                                   c->BasicGet(CriticalVolume),
                                   c->BasicGet(MolecularWeight),
                                   c->BasicGet(AcentricFactor),
                                   c->BasicGet(DROMIThetaB),
                                   1.0,
                                   1.0};
        for (double v : {en.Tc, en.Pc, en.Vc, en.MW, en.w, en.thetaB})
            if (IsEmptyValue(v)) return false;
        if (!(en.Tc > 0.0) || !(en.Pc > 0.0) || !(en.Vc > 0.0) || !(en.MW > 0.0)) return false;
        m.e.push_back(en);
    }
    return !m.e.empty();
}

bool StartFactors(PropertyInfo* info, Property* costald, double T, ViscosityMixture& m) {
    if (!costald) return false;
    const double Tc0 = ViscosityReferenceTable()[kTc0];
    const int n = info->GetNC();
    double* x = info->GetComposition();
    std::vector<double>& saved = m.saved;
    saved.assign(x, x + n);
    IndexedComponentInfo* current = info->GetCurrentComponent();
    const int selector = info->GetSelector();
    ComponentList* list = info->Get_pCL();
    bool ok = true;
    for (auto& en : m.e) {
        const double thetaA = en.component->BasicGet(FenwixEnums::DROMIThetaA);
        if (IsEmptyValue(thetaA)) {
            ok = false;
            break;
        }
        const double Tr = T / en.Tc;
        const double theta = std::exp(thetaA + en.thetaB * std::log(Tr));
        en.sqrtF = std::sqrt(theta * en.Tc / Tc0);
        std::fill(x, x + n, 0.0);
        x[en.position] = en.x;
        // The saturated density reads the component the state designates,
        // by its entry and by its position.
        if (list) info->SetCurrentComponent((*list)[en.position]);
        info->SetSelector(en.position);
        const double rho = costald->Calc(info);
        if (IsEmptyValue(rho) || !(rho > 0.0)) {
            ok = false;
            break;
        }
        en.h13 = std::cbrt(::ReferenceSaturatedDensity(Tr / theta) / rho);
    }
    std::copy(saved.begin(), saved.end(), x);
    info->SetCurrentComponent(current);
    info->SetSelector(selector);
    return ok;
}

}  // namespace plat

bool CorrespondingStatesViscosity::SteamViscosity(double T, double P, int phase, double& v) {
    const plat::ViscosityMixture& m = m_mixture;
    if (m.e.size() != 1 || std::fabs(m.e[0].x - 1.0) >= 0.001 || m.e[0].component->IdGet() != plat::kWaterId)
        return false;
    Property* steam = GetDependency(2);
    v = steam ? steam->CalcTPi(T, P, phase) : kEmptyValue;
    if (IsEmptyValue(v)) return false;
    SetValue(v);
    return true;
}

void CorrespondingStatesViscosity::MixtureFactors() {
    plat::ViscosityMixture& m = m_mixture;
    m.Mix();
    m_fx = m.fx;
    m_hx = m.hx;
    m.PairSums(m.S);
    const double FM = m.MassSum();
    m_Mx = 2.0 * FM * FM / (m_fx * std::pow(m_hx, 8.0 / 3.0));
}

double CorrespondingStatesViscosity::MixtureViscosity(double rho, double T) {
    using namespace plat;
    const double T0 = T / m_fx;
    const double rho0 = rho * 0.001 * m_hx * m_table[kM0];
    m_W *= std::sqrt((1.0 - 1.5 * T0 * std::min(m_X, 0.0)) * m_Zcx / m_table[kZc0]);
    const double F = std::sqrt(m_fx * m_Mx / m_table[kM0]) / std::pow(m_hx, 2.0 / 3.0);
    // micropoise to cP
    const double result = F *
                          ReferenceFluidViscosity(m_table.data() + kG, m_table.data() + kB,
                                                  m_table.data() + kJ, T0, rho0, m_W, m_vapour) *
                          0.0001;
    SetValue(result);
    return result;
}

double DROMILiqViscosity::Calc(PropertyInfo* info) {
    using namespace plat;
    Property* density = GetDependency(0);
    if (!density) return kEmptyValue;
    const double rho = density->Calc(info);
    if (IsEmptyValue(rho)) return kEmptyValue;
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    m_fx = m_hx = 1.0;
    ViscosityMixture& m = m_mixture;
    if (!ReadViscosityMixture(info, m)) return kEmptyValue;
    double steam;
    if (SteamViscosity(T, P, 1, steam)) return steam;
    if (!StartFactors(info, GetDependency(1), T, m)) return kEmptyValue;
    const double Tc0 = m_table[kTc0];
    for (int pass = 0; pass < 15; ++pass) {
        const double fPrev = m.fx, hPrev = m.hx;
        m.Mix();
        // Rescale the size factors so that the mapped density is the reference's.
        const double r = ::ReferenceSaturatedDensity(T / (m.fx * Tc0)) / rho;
        const double scale = std::cbrt(r / m.hx);
        for (auto& en : m.e) en.h13 *= scale;
        if (std::fabs(m.fx / fPrev - 1.0) <= 1e-5 && std::fabs(m.hx / hPrev - 1.0) <= 1e-5) break;
    }
    MixtureFactors();
    const std::vector<double>& S = m.S;
    double zc = 0.0, K = 0.0, xw = 0.0, x702 = 0.0;
    bool water = false, acid = false;
    for (size_t i = 0; i < m.e.size(); ++i) {
        const auto& en = m.e[i];
        zc += en.x * en.Pc * en.Vc / (kViscosityR * en.Tc);
        K += en.x * S[i] / ((1.0 - en.thetaB) * m_fx * m_hx);
        const long id = en.component->IdGet();
        if (id == plat::kWaterId) water = true, xw = en.x;
        if (id == 702) acid = true, x702 = en.x;
    }
    m_Zcx = zc;
    m_X = (m_fx / T) * (1.0 - 1.0 / K);
    m_W = 1.0;
    if (water && acid) {
        const double p = xw * x702;
        m_W = 1.0 + (-0.19364 + p * (13.736 + p * (-215.85 + p * (2005.8 + p * (-8444.4 + p * 12970.0))))) *
                        (xw + x702) * std::exp(4.538 * (1.0 - 323.15 / T));
    }
    return MixtureViscosity(rho, T);
}

namespace {
const char* const kRefsLiquid[] = {"@Liquid1,Density", "COSTALDxden", "Steam67Viscosity", nullptr};
}

RegisterProperty<DROMILiqViscosity> r_DROMILiqViscosity("DROMILiqViscosity", kRefsLiquid);
