#include "models/eos/PRSV.h"

#include <cmath>
#include <iterator>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "models/eos/KijPairType.h"
#include "models/eos/PengRobinson.h"

using plat::IsEmptyValue;

namespace {

double Basic(ComponentInfo* c, FenwixEnums::TInd i) {
    return c->BasicGet(i);
}

// Hydrogen at T; every other component keeps its constants.
bool HydrogenCritical(ComponentInfo* c, double T, double& tc, double& pc) {
    if (c->IdGet() != plat::kHydrogenId) return false;
    return plat::QuantumCritical(c->IdGet(), Basic(c, FenwixEnums::MolecularWeight), T, tc, pc);
}

}  // namespace

namespace plat {

double PRSVKappa0(double w) {
    return 0.378893 + 1.4897153 * w - 0.17131848 * w * w + 0.0196554 * w * w * w;
}

double PRSVSqrtAlpha(double kappa0, double kappa1, double Tr) {
    const double sqrtTr = std::sqrt(Tr);
    if (sqrtTr < 1.0) return 1.0 + (kappa0 + kappa1 * (1.0 + sqrtTr) * (0.7 - Tr)) * (1.0 - sqrtTr);
    return 1.0 + kappa0 * (1.0 - sqrtTr);
}

}  // namespace plat

// ---------------------------------------------------------------------------

PRSV_amix::PRSV_amix(RegProp* reg) : CubicAmix(reg, "prsv", plat::kPRacFactor) {}

void PRSV_amix::FinalizeProperty() {
    const bool wasReady = IsReady();
    CubicAmix::FinalizeProperty();
    if (wasReady) return;
    AllocateAijForEstimator(2);
    SetNumberAijForEstimator(2);
    SetAijEstimate(0, 0.01);
    SetAijEstimate(1, -0.01);
}

double** PRSV_amix::GetBinaryAijArray(int i, int j) {
    if (i < 0 || j < 0 || i >= m_nc || j >= m_nc || !GetBinaryAijPointer()) return nullptr;
    double** first = CubicAmix::GetBinaryAijArray(i, j);
    if (!first) return nullptr;
    // The base keeps the address of (i, j) as the first pointer.
    double** back = CubicAmix::GetBinaryAijArray(j, i);
    double* ji = back ? back[0] : nullptr;
    CubicAmix::GetBinaryAijArray(i, j);
    SetBinaryAijArrayPointer(1, ji);
    return GetBinaryAijPointer();
}

bool PRSV_amix::InitializeIPMatrix() {
    // Hydrocarbon pairs and water or a heavy end with a hydrocarbon take the
    // PR defaults; any other pair is zero.
    FillEmptyKij(IPMethodZeroKij, [this](int i, int j, double& k, IPEstimationMethods& method) {
        ComponentInfo* ci = CaseComponent(i);
        ComponentInfo* cj = CaseComponent(j);
        if (KijPairType(ci, cj) <= 2) k = plat::PRDefaultKij(ci, cj, method);
        return true;
    });
    return true;
}

double PRSV_amix::AlphaSlope(ComponentInfo* c) const {
    return plat::PRSVKappa0(Basic(c, FenwixEnums::AcentricFactor));
}

void PRSV_amix::FinalizeTerms() {
    AllocateVector(3 * m_nc);
}

void PRSV_amix::ClearTerms() {
    m_dA.clear();
}

double PRSV_amix::K(int i, int j) const {
    const double k = Kij(i, j);
    return IsEmptyValue(k) ? 0.0 : k;
}

double PRSV_amix::Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) {
    const double T = info->GetTemperature();
    const size_t n = rc.size();
    double* out = GetVector();
    for (size_t p = 0; p < n; ++p) {
        const size_t ci = static_cast<size_t>(rc[p].caseIndex);
        ComponentInfo* c = rc[p].component;
        double tc = Basic(c, FenwixEnums::CriticalTemperature);
        double pc = 0.0;
        if (HydrogenCritical(c, T, tc, pc)) {
            m_ac[ci] = plat::kPRacFactor * tc * tc / pc;
            m_rootAc[ci] = std::sqrt(m_ac[ci]);
        }
        double kappa1 = Basic(c, FenwixEnums::PRSVKappa1);
        if (IsEmptyValue(kappa1)) kappa1 = 0.0;
        const double r = std::fabs(plat::PRSVSqrtAlpha(m_slope[ci], kappa1, T / tc));
        m_sqrtAlpha[ci] = r;
        m_aij[At(static_cast<int>(ci), static_cast<int>(ci))] = r * r * m_ac[ci];
        out[p] = r * r * m_ac[ci];
        out[2 * m_nc + static_cast<int>(p)] = r * m_rootAc[ci];
    }
    // Cross terms with the composition-dependent k, and the correction terms
    // of the composition derivative: D_i = sum_k x_k d_ik q_ik and
    // Q = sum_jk x_j x_k d_jk (x_j - x_k) q_jk.
    std::vector<double>& D = ValueWork();
    D.assign(n, 0.0);
    double Q = 0.0;
    for (size_t p = 1; p < n; ++p) {
        const int ci = rc[p].caseIndex;
        for (size_t q = 0; q < p; ++q) {
            const int cj = rc[q].caseIndex;
            const double kij = K(ci, cj);
            const double kji = K(cj, ci);
            const double d = 0.5 * (kij - kji);
            const double keff = 0.5 * (kij + kji) + d * (x[p] - x[q]);
            const double qij = m_rootAc[static_cast<size_t>(ci)] * m_rootAc[static_cast<size_t>(cj)] *
                               m_sqrtAlpha[static_cast<size_t>(ci)] * m_sqrtAlpha[static_cast<size_t>(cj)];
            m_aij[At(ci, cj)] = m_aij[At(cj, ci)] = (1.0 - keff) * qij;
            D[p] += x[q] * d * qij;
            D[q] -= x[p] * d * qij;
            Q += 2.0 * x[p] * x[q] * d * (x[p] - x[q]) * qij;
        }
    }
    const double a = QuadraticSum(rc, x, out + m_nc);
    m_dA.resize(n);
    for (size_t p = 0; p < n; ++p) m_dA[p] = 2.0 * out[m_nc + static_cast<int>(p)] - 2.0 * x[p] * D[p] + Q;
    return a;
}

bool PRSV_amix::CompositionDerivatives(PropertyInfo*, int n, double a, double* dA) const {
    if (n < 0 || static_cast<size_t>(n) > m_dA.size() || a == 0.0) return false;
    for (int i = 0; i < n; ++i) dA[i] = m_dA[static_cast<size_t>(i)] / a;
    return true;
}

// ---------------------------------------------------------------------------

PRSV_bmix::PRSV_bmix(RegProp* reg) : CubicBmix(reg, plat::kPRbFactor, HydrogenCritical) {}

// ---------------------------------------------------------------------------

namespace {

using Bodies = OwnRootCubicBodies<PRSV_amix, PRSV_bmix>;

constexpr CubicFamilyInfo kPRSV{"PRSV", 2, -1, "prsv", Bodies::bodies, Bodies::count};

// The family's 52 registrations, r_PRSV_amix to r_PRSV_LiqGamma in table order.
CubicFamilyRegistration r_PRSV(kPRSV);

}  // namespace

const CubicFamilyInfo& PRSVFamily() {
    return kPRSV;
}
