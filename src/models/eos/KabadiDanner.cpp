#include "models/eos/KabadiDanner.h"

#include <cmath>
#include <iterator>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "models/eos/KijPairType.h"

using plat::IsEmptyValue;
using plat::IsQuantumGas;
using plat::kGasConstant;
using plat::kHeliumId;
using plat::kWaterId;

namespace {

constexpr double kOmegaA = 0.42747;
constexpr double kAcFactor = 29.55011070666413;  // 0.42747 R^2
constexpr double kBFactor = 0.7203526848;        // 0.08664 R
constexpr double kWaterDensity = 997.99;         // kg/m3, specific gravity reference

double Basic(ComponentInfo* c, FenwixEnums::TInd i) {
    return c->BasicGet(i);
}

// Effective critical constants of hydrogen and helium at T; helium's in
// single precision.
void QuantumGasCritical(ComponentInfo* c, double T, double& tc, double& pc) {
    const long id = c->IdGet();
    plat::QuantumCritical(id, Basic(c, FenwixEnums::MolecularWeight), T, tc, pc);
    if (id == kHeliumId) {
        tc = static_cast<float>(tc);
        pc = static_cast<float>(pc);
    }
}

// The covolume of hydrogen and helium takes their constants in single precision.
bool CovolumeCritical(ComponentInfo* c, double T, double& tc, double& pc) {
    if (!IsQuantumGas(c->IdGet())) return false;
    QuantumGasCritical(c, T, tc, pc);
    tc = static_cast<float>(tc);
    pc = static_cast<float>(pc);
    return true;
}

// Kabadi-Danner group term G (before the factor 1013.25) of a hydrocarbon of
// specific gravity SG and normal boiling point Tb (K).
double GroupTerm(double SG, double TbK) {
    // Without a boiling point or a density there is no term; the correlation
    // starts at methane's boiling point (200.99 R), where it gives methane's
    // 1.358, and a lighter component (a copy of methane, whose boiling point
    // is a hair below the start) takes that value rather than the root of a
    // negative number.
    if (!(TbK > 0.0) || !(SG > 0.0)) return 0.0;
    const double t = 1.8 * TbK;  // degrees Rankine
    if (t <= 200.99) return 1.358;
    const double alpha0 = 1.0 - (0.533272 + 0.000191017 * t + 7.79681e-8 * t * t - 2.84376e-11 * t * t * t +
                                 95.9468 * std::pow(t / 100.0, -13.0));
    const double SG0 =
        0.843593 - 0.128624 * alpha0 - 3.36159 * std::pow(alpha0, 3) - 13749.5 * std::pow(alpha0, 12);
    double G0 = 426.0;
    if (t <= 2000.0) {
        const double e1 = std::exp(-0.507059);
        const double k1 = (1.0 - 0.958481 * e1) / (1.0 - e1);
        const double e2 = std::exp(-0.40504);
        const double k2 = (1.0 + 34.9349 * e2) / (1.0 - e2);
        const double y = std::exp(-0.40504 * std::pow((t - 200.99) / 1799.01, 1.99638));
        const double z = (1.0 - y) * k2 / (1.0 + 34.9349 * y);
        G0 = 424.642 * std::pow(std::log((k1 - 0.958481 * z) / (k1 - z)) / 0.507059, 1.0 / 1.2589) + 1.358;
    }
    const double D = std::exp(5.0 * (SG0 - SG)) - 1.0;
    const double lnT = std::log(t);
    const double f = (std::fabs(1.4111 / lnT - 0.17853) + (0.237806 - 1.97726 / lnT) * D) * D;
    const double e = (1.0 + 2.0 * f) / (1.0 - 2.0 * f);
    const double G = std::pow(G0, e * e);
    return std::isfinite(G) ? G : G0;
}

}  // namespace

// ---------------------------------------------------------------------------

KD_amix::KD_amix(RegProp* reg) : CubicAmix(reg, "kd", kAcFactor) {}

double KD_amix::WatsonWaterKij(double TbK, double SG) {
    const double K = std::pow(1.8 * TbK, 0.3333333) / SG;
    if (K > 13.5) return 0.5;
    if (K < 10.5) return 0.315;
    return 0.061666666 * K - 0.3325;
}

double KD_amix::AlphaSlope(ComponentInfo* c) const {
    const long id = c->IdGet();
    double w;
    if (IsQuantumGas(id))
        w = 0.0;
    else if (id < 16)
        w = Basic(c, FenwixEnums::COSTALDAcentricFactor);  // the SRK acentric factor
    else
        w = Basic(c, FenwixEnums::AcentricFactor);
    if (w < static_cast<double>(0.49f)) return 0.48 + 1.57 * w - 0.176 * w * w;
    return plat::HeavySlope(w);
}

bool KD_amix::InitializeIPMatrix() {
    // Hydrocarbon pairs alone, and only where neither order is given.
    FillEmptyKij(IPMethodZeroKij, [this](int i, int j, double& k, IPEstimationMethods& method) {
        ComponentInfo* ci = CaseComponent(i);
        ComponentInfo* cj = CaseComponent(j);
        if (!IsEmptyValue(Kij(j, i)) || KijPairType(ci, cj) != 0) return false;
        k = plat::CriticalVolumeKij(ci, cj);
        method = IPMethodHydrocarbonKij;
        return true;
    });
    return true;
}

void KD_amix::FinalizeTerms() {
    const size_t n = static_cast<size_t>(m_nc);
    m_G.assign(n, 0.0);
    m_aw.assign(n, 0.0);
    AllocContainer(3 * m_nc);
    // Pairs still without k get 0.0.
    for (int i = 0; i < m_nc; ++i) {
        for (int j = i + 1; j < m_nc; ++j) {
            if (!IsEmptyValue(Kij(i, j))) continue;
            PutKij(i, j, 0.0, IPMethodZeroKij);
            PutKij(j, i, 0.0, IPMethodZeroKij);
        }
    }
}

void KD_amix::ClearTerms() {
    DeallocContainer();
    m_G.clear();
    m_aw.clear();
}

double KD_amix::Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) {
    const double T = info->GetTemperature();
    const int n = static_cast<int>(rc.size());

    // Water factor F = 1 - Tr,w^0.8 below the water's critical temperature.
    int water = -1;
    double F = 0.0;
    for (int p = 0; p < n; ++p) {
        ComponentInfo* c = rc[static_cast<size_t>(p)].component;
        if (c->IdGet() != kWaterId) continue;
        water = p;
        const double Tr = T / Basic(c, FenwixEnums::CriticalTemperature);
        F = Tr < 1.0 ? 1.0 - std::pow(Tr, 0.8) : 0.0;
    }

    // Pure-component terms at T.
    for (int p = 0; p < n; ++p) {
        const size_t ci = static_cast<size_t>(rc[static_cast<size_t>(p)].caseIndex);
        ComponentInfo* c = rc[static_cast<size_t>(p)].component;
        const long id = c->IdGet();

        double G = 0.0;
        if (id == 1)
            G = 1.358;
        else if (c->FamilyGet() == 0)
            G = GroupTerm(Basic(c, FenwixEnums::StdLiquidDensity) / kWaterDensity,
                          Basic(c, FenwixEnums::NormalBoilingPoint));
        m_G[ci] = G * 1013.25;

        double ac = m_ac[ci];
        if (IsQuantumGas(id)) {
            double tc, pc;
            QuantumGasCritical(c, T, tc, pc);
            ac = kOmegaA * kGasConstant * kGasConstant * tc * tc / pc;
            // The cross terms follow the same effective constants as the
            // diagonal, so that a_ij stays the geometric mean of a_ii and a_jj.
            m_rootAc[ci] = std::sqrt(ac);
        }
        const double Tr = T / Basic(c, FenwixEnums::CriticalTemperature);
        double r;
        if (id == kWaterId)
            r = Tr < 1.0 ? std::fabs(1.0 + 0.662 * (1.0 - std::pow(Tr, 0.8))) : 1.0;
        else
            r = std::fabs(1.0 + m_slope[ci] * (1.0 - std::sqrt(Tr)));
        m_sqrtAlpha[ci] = r;
        m_aij[At(static_cast<int>(ci), static_cast<int>(ci))] = r * r * ac;
        SetContainerI(p, r * r * ac);
    }

    if (n > 1) {
        // Water k_ij of the current temperature, written back to the set
        // except over a value the user specified.
        if (water >= 0) {
            const int cw = rc[static_cast<size_t>(water)].caseIndex;
            IPInfo* ip = GetIPInfo();
            for (int p = 0; p < n; ++p) {
                if (p == water) continue;
                ComponentInfo* c = rc[static_cast<size_t>(p)].component;
                const int cj = rc[static_cast<size_t>(p)].caseIndex;
                if (ip && ip->IsUserStatus(cw, cj, 0)) continue;  // the user's value stands
                plat::KijOfT kij;
                double k;
                if (plat::WaterKijCorrelation(c->IdGet(), T, kij))
                    k = kij.k;
                else if (c->FamilyGet() != 0)
                    continue;  // the stored k stands
                else
                    k = WatsonWaterKij(Basic(c, FenwixEnums::NormalBoilingPoint),
                                       Basic(c, FenwixEnums::StdLiquidDensity) / kWaterDensity);
                PutKij(cw, cj, k, IPMethodCorrelation);
                PutKij(cj, cw, k, IPMethodCorrelation);
            }
        }
        CrossTerms(rc);
    }

    // S_i, the water term and a.
    m_S.resize(static_cast<size_t>(n));
    const double a = QuadraticSum(rc, x, m_S.data());
    double waterSum = 0.0;
    for (int p = 0; p < n; ++p) {
        const size_t cp = static_cast<size_t>(rc[static_cast<size_t>(p)].caseIndex);
        SetContainerI(m_nc + p, m_S[static_cast<size_t>(p)]);
        m_aw[cp] = F * m_G[cp];
        SetContainerI(2 * m_nc + p, m_aw[cp]);
        waterSum += x[p] * m_aw[cp];
    }
    const double xw = water >= 0 ? x[water] : 0.0;
    return a + xw * xw * waterSum;
}

bool KD_amix::CompositionDerivatives(PropertyInfo* info, int n, double a, double* dA) const {
    const double* x = info->GetComposition();
    const int block = GetContainerSize() / 3;
    std::vector<plat::RequestComponent>& rc = m_request;
    if (!x || n > block || !plat::RequestComponents(info, block, rc)) return false;

    // Composition derivatives of the water term x_w^2 sum_i x_i a''_wi.
    double W = 0.0;
    int water = -1;
    for (int j = 0; j < n; ++j) {
        W += x[j] * GetContainerI(2 * block + j);
        if (rc[static_cast<size_t>(j)].component->IdGet() == kWaterId) water = j;
    }
    const double xw = water >= 0 ? x[water] : 0.0;
    for (int i = 0; i < n; ++i) {
        const double awi = GetContainerI(2 * block + i);
        double d = 0.0;
        if (water == i)
            d = 2.0 * xw * W + xw * xw * (awi - W);  // (2 - x_w) x_w W when a''_ww = 0
        else if (water >= 0)
            d = xw * xw * (awi - W);
        dA[i] = (2.0 * GetContainerI(block + i) + d) / a;
    }
    return true;
}

// ---------------------------------------------------------------------------

KD_bmix::KD_bmix(RegProp* reg) : CubicBmix(reg, kBFactor, CovolumeCritical) {}

// ---------------------------------------------------------------------------

namespace {

constexpr CubicOwnBody kOwnBodies[] = {
    {"amix", CubicBody<KD_amix>},
    {"bmix", CubicBody<KD_bmix>},
};

constexpr CubicFamilyInfo kKabadiDanner{"KD", 1,          0,
                                        "kd", kOwnBodies, static_cast<int>(std::size(kOwnBodies))};

// The family's 52 registrations, r_KD_amix to r_KD_LiqGamma in table order.
CubicFamilyRegistration r_KD(kKabadiDanner);

}  // namespace

const CubicFamilyInfo& KabadiDannerFamily() {
    return kKabadiDanner;
}
