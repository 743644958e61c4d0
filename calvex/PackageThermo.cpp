// The thermodynamics of the flash engine from the property objects of a
// vapour and a liquid package: the ln phi, enthalpy, entropy and volume cells
// looked up once and called directly, the critical constants and ideal K
// values of the components, and the component request held over a flash.
#include "calvex/FlashEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <utility>

#include "calvex_api/FlashManager.h"
#include "calvex_api/PropertyManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/EquationEnums.h"
#include "components/IndexedComponentInfo.h"
#include "flash/FlashUtility.h"
#include "framework/ConvergenceAcceleration.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "models/eos/CubicFamily.h"
#include "calvex/FlashStages.h"

namespace calvex {

using namespace flashstage;

// ---------------------------------------------------------------------------
// PackageThermo

namespace {

bool SameText(const char* a, const char* b) {
    if (!a || !b) return a == b;
    return std::strcmp(a, b) == 0;
}

// Property a of one package computes what property b of another does: the
// same class, interaction-parameter set and reference name over the same
// components, with dependencies that compute alike in turn (pairs already
// met count as alike, so that a network with a cycle ends).
bool Alike(Property* a, Property* b, std::set<std::pair<Property*, Property*>>& seen) {
    if (!a || !b) return a == b;
    if (a == b || !seen.insert({a, b}).second) return true;
    if (a->GetRegistration() != b->GetRegistration() || a->GetIPInfo() != b->GetIPInfo() ||
        a->GetComponentManager() != b->GetComponentManager() || !SameText(a->GetIPName(), b->GetIPName()) ||
        !SameText(a->GetRefName(), b->GetRefName()) || a->NumberOfDependencies() != b->NumberOfDependencies())
        return false;
    for (int k = 0; k < a->NumberOfDependencies(); ++k)
        if (!Alike(a->GetDependency(k), b->GetDependency(k), seen)) return false;
    return true;
}

// Two packages are one formulation of both phases when they are built from
// one definition over the same components and parameters: a host builds one
// package object per phase model, and the two roots of one equation of state
// are then two packages alike. What the flash asks of them (the fugacity
// coefficients, enthalpy and entropy of each phase and of the stable root)
// must come from networks alike; a phase model given another class for its
// volume or a transport property is still the same equation of state.
bool OneFormulation(PropertyPackage* vapour, PropertyPackage* liquid) {
    using namespace FenwixEnums;
    if (vapour == liquid) return true;
    if (!vapour->IsUsable() || !liquid->IsUsable() || !vapour->GetPropertyPackageName() ||
        !SameText(vapour->GetPropertyPackageName(), liquid->GetPropertyPackageName()) ||
        vapour->GetComponentManager() != liquid->GetComponentManager() || liquid->GetLVSameFormulation() == 1)
        return false;
    std::set<std::pair<Property*, Property*>> seen;
    for (Phases row : {Vapour, Liquid1, Stable})
        for (MajorProperty column : {LnFugCoeff, FenwixEnums::Enthalpy, FenwixEnums::Entropy})
            if (!Alike(vapour->GetMajorProp(row, column), liquid->GetMajorProp(row, column), seen))
                return false;
    return true;
}

}  // namespace

PackageThermo::PackageThermo(PropertyPackage* vapour, PropertyPackage* liquid, ComponentList* list) : m_list(list) {
    using namespace FenwixEnums;
    if (!vapour || !liquid || !list) return;
    m_nc = static_cast<int>(list->NC());
    if (m_nc < 1) return;
    m_info = std::make_unique<PropertyInfo>(list);
    const Phases rows[3] = {Vapour, Liquid1, Stable};
    PropertyPackage* packages[3] = {vapour, liquid, vapour};
    for (int k = 0; k < 3; ++k) {
        m_lnPhi[k] = packages[k]->GetMajorProp(rows[k], LnFugCoeff);
        m_enthalpy[k] = packages[k]->GetMajorProp(rows[k], FenwixEnums::Enthalpy);
        m_entropy[k] = packages[k]->GetMajorProp(rows[k], FenwixEnums::Entropy);
        m_volume[k] = packages[k]->GetMajorProp(rows[k], FenwixEnums::Volume);
    }
    m_same = OneFormulation(vapour, liquid) && vapour->GetLVSameFormulation() != 1 && m_lnPhi[2] &&
             m_enthalpy[2] && m_entropy[2] && m_lnPhi[2] != m_lnPhi[0];
    // Phase equilibrium needs the fugacities of both phases only; the
    // enthalpy and entropy are asked for by the flashes that specify them.
    m_usable = m_lnPhi[0] && m_lnPhi[1];
    // The IFC-67 package: pure water from the steam equations, which give
    // each phase's enthalpy and entropy but no fugacities.
    auto steamCell = [](Property* p) { return p && std::strncmp(p->GetName(), "Steam67", 7) == 0; };
    m_steam = m_nc == 1 && !m_lnPhi[0] && !m_lnPhi[1] && steamCell(m_enthalpy[0]) && steamCell(m_enthalpy[1]) &&
              steamCell(m_entropy[0]) && steamCell(m_entropy[1]);
    for (int i = 0; i < m_nc; ++i) {
        IndexedComponentInfo* e = (*list)[i];
        ComponentInfo* c = e ? e->GetComponent() : nullptr;
        m_tc.push_back(c ? c->BasicGet(CriticalTemperature) : kEmpty);
        m_pc.push_back(c ? c->BasicGet(CriticalPressure) : kEmpty);
        m_vc.push_back(c ? c->BasicGet(CriticalVolume) : kEmpty);
        m_w.push_back(c ? c->BasicGet(AcentricFactor) : kEmpty);
        m_mw.push_back(c ? c->BasicGet(MolecularWeight) : kEmpty);
        if (c && c->IdGet() == plat::kWaterId && m_water < 0) m_water = i;
    }
}

PackageThermo::~PackageThermo() = default;

void PackageThermo::HoldRequests(bool hold) {
    m_hold.reset();
    if (hold && m_info) m_hold = std::make_unique<plat::CubicRequestHold>(m_info.get());
}

void PackageThermo::Load(PhaseModel m, double T, double P, const double* x) {
    m_info->SetTemperature(T);
    m_info->SetPressure(P);
    m_info->ResetComposition();
    std::copy(x, x + m_nc, m_info->GetComposition());
    m_info->SetPhaseType(m == PhaseModel::Vapour ? FenwixEnums::Vapour
                                                 : m == PhaseModel::Liquid ? FenwixEnums::Liquid1 : FenwixEnums::Stable);
}

double PackageThermo::Scalar(Property* p) {
    if (!p) return kEmpty;
    const double v = p->Calc(m_info.get());
    m_info->ResetComposition();
    return v;
}

bool PackageThermo::LnPhi(PhaseModel m, double T, double P, const double* x, double* lnPhi) {
    Property* p = m_lnPhi[static_cast<int>(m)];
    if (!p || !m_info) return false;
    Load(m, T, P, x);
    const double* v = p->VectorCalc(m_info.get());
    m_info->ResetComposition();
    if (!v) return false;
    std::copy(v, v + m_nc, lnPhi);
    return true;
}

bool PackageThermo::LnPhiDerivatives(PhaseModel m, double T, double P, const double* x, double* lnPhi, double* dP,
                                     double* dN) {
    // A cubic of the quadratic mixing rule gives them with its ln phi.
    auto* cubic = dynamic_cast<CubicLnPhi*>(m_lnPhi[static_cast<int>(m)]);
    if (!cubic || !m_info) return false;
    m_rows.resize(static_cast<size_t>(m_nc));
    for (int i = 0; i < m_nc; ++i) m_rows[static_cast<size_t>(i)] = dN + static_cast<size_t>(i) * static_cast<size_t>(m_nc);
    Load(m, T, P, x);
    const bool ok = cubic->Derivatives(m_info.get(), lnPhi, dP, m_rows.data());
    m_info->ResetComposition();
    return ok;
}

bool PackageThermo::CubicTerms(double T, std::vector<double>& a, std::vector<double>& b, double& d1, double& d2) {
    auto* cubic = dynamic_cast<CubicLnPhi*>(m_lnPhi[0]);
    if (!cubic || !m_info || m_nc <= 0) return false;
    auto* amix = dynamic_cast<CubicAmix*>(cubic->GetDependency(1));
    Property* bmix = cubic->GetDependency(2);
    const double u = cubic->Form().U(), w = cubic->Form().W();
    if (!amix || !bmix || !(u * u - 4.0 * w > 0.0)) return false;
    const size_t n = static_cast<size_t>(m_nc);
    // The pair terms depend on T alone: any composition of every component.
    const std::vector<double> x(n, 1.0 / static_cast<double>(n));
    Load(PhaseModel::Vapour, T, 100.0, x.data());
    a.resize(n * n);
    const double am = amix->Calc(m_info.get()), bm = bmix->Calc(m_info.get());
    const double* bi = bmix->GetContainer();
    const bool ok = am > 0.0 && bm > 0.0 && bi && bmix->GetContainerSize() >= m_nc &&
                    amix->PairTerms(m_nc, a.data());
    if (ok) b.assign(bi, bi + n);
    m_info->ResetComposition();
    d1 = 0.5 * (u + std::sqrt(u * u - 4.0 * w));
    d2 = 0.5 * (u - std::sqrt(u * u - 4.0 * w));
    return ok;
}

bool PackageThermo::Enthalpy(PhaseModel m, double T, double P, const double* x, double& H) {
    if (!m_info) return false;
    Load(m, T, P, x);
    H = Scalar(m_enthalpy[static_cast<int>(m)]);
    return Given(H);
}

bool PackageThermo::Entropy(PhaseModel m, double T, double P, const double* x, double& S) {
    if (!m_info) return false;
    if (m == PhaseModel::Liquid && !m_entropy[1]) return LiquidEntropy(T, P, x, S);
    Load(m, T, P, x);
    S = Scalar(m_entropy[static_cast<int>(m)]);
    return Given(S);
}

// A liquid model that gives fugacities and enthalpy but no entropy (an
// activity liquid without the Cavett option): the entropy that goes with
// them. At one T, P and x the Gibbs energies of the two models differ by
// G_L - G_V = RT sum x_i (ln phi_L,i - ln phi_V,i), so
// S_L = S_V + (H_L - H_V)/T - R sum x_i (ln phi_L,i - ln phi_V,i).
bool PackageThermo::LiquidEntropy(double T, double P, const double* x, double& S) {
    if (!m_lnPhi[0] || !m_lnPhi[1] || !m_entropy[0] || !(T > 0.0)) return false;
    double HL = kEmpty, HV = kEmpty, SV = kEmpty;
    if (!Enthalpy(PhaseModel::Liquid, T, P, x, HL) || !Enthalpy(PhaseModel::Vapour, T, P, x, HV)) return false;
    Load(PhaseModel::Vapour, T, P, x);
    SV = Scalar(m_entropy[0]);
    if (!Given(SV)) return false;
    std::vector<double> lnL(static_cast<size_t>(m_nc)), lnV(static_cast<size_t>(m_nc));
    if (!LnPhi(PhaseModel::Liquid, T, P, x, lnL.data()) || !LnPhi(PhaseModel::Vapour, T, P, x, lnV.data()))
        return false;
    double g = 0.0;
    for (int i = 0; i < m_nc; ++i)
        if (x[i] > 0.0) g += x[i] * (lnL[static_cast<size_t>(i)] - lnV[static_cast<size_t>(i)]);
    S = SV + (HL - HV) / T - kR * g;
    return std::isfinite(S);
}

bool PackageThermo::Volume(PhaseModel m, double T, double P, const double* x, double& V) {
    if (!m_info) return false;
    Load(m, T, P, x);
    V = Scalar(m_volume[static_cast<int>(m)]);
    return Given(V) && V > 0.0;
}

bool PackageThermo::Critical(int i, double& Tc, double& Pc, double& Vc, double& w) const {
    if (i < 0 || i >= m_nc) return false;
    Tc = m_tc[static_cast<size_t>(i)];
    Pc = m_pc[static_cast<size_t>(i)];
    Vc = m_vc[static_cast<size_t>(i)];
    w = m_w[static_cast<size_t>(i)];
    return Given(Tc) && Given(Pc) && Tc > 0.0 && Pc > 0.0 && Given(w) && (Given(Vc) ? true : (Vc = 0.0, true));
}

bool PackageThermo::MolarMass(int i, double& M) const {
    if (i < 0 || i >= m_nc) return false;
    M = m_mw[static_cast<size_t>(i)];
    return Given(M) && M > 0.0;
}

bool PackageThermo::LnIdealK(double T, double P, double* lnK) {
    for (int i = 0; i < m_nc; ++i) {
        IndexedComponentInfo* e = (*m_list)[i];
        ComponentInfo* c = e ? e->GetComponent() : nullptr;
        const double psat = c ? c->EquationGet(FenwixEnums::VapourPressure, T, kEmpty) : kEmpty;
        if (Given(psat) && psat > 0.0) {
            lnK[i] = std::log(psat / P);
            continue;
        }
        // No vapour pressure (above the critical temperature or outside the
        // equation): Wilson's estimate from the critical constants.
        if (!Given(m_tc[i]) || !Given(m_pc[i]) || !Given(m_w[i]) || !(m_tc[i] > 0.0) || !(m_pc[i] > 0.0))
            return false;
        lnK[i] = std::log(m_pc[i] / P) + 5.373 * (1.0 + m_w[i]) * (1.0 - m_tc[i] / T);
    }
    return true;
}

}  // namespace calvex
