#include "models/liquid/ChienNull.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "models/liquid/Henry.h"
#include "nexum/Variables.h"

namespace plat {

double ChienNullVolume(double chienV, double Tc, double T) {
    return chienV * (3.0 * T / Tc + 5.7);
}

}  // namespace plat

namespace {

constexpr int kParameters = 16;
constexpr int kTypeParameter = 15;
constexpr double kSmall = 1e-10;

// a held away from 0.
double Floor(double a) {
    return std::fabs(a) < kSmall ? kSmall : a;
}

// x / y, 0 when y is about 0.
double Ratio(double x, double y) {
    return std::fabs(y) > kSmall ? x / y : 0.0;
}

}  // namespace

ActivityModel::EstimatorSettings CNullActCoeff::Estimator() const {
    return {6, 2, {1.0, 1.0, 0.0, 0.0, 0.0, 0.0}};
}

// The pair loop is the model's own (InitializeIPMatrix); these serve the
// frame's interface only.
void CNullActCoeff::DefaultPair(IPInfo& ip, int i, int j, bool) {
    for (int k = 0; k < kParameters; ++k) {
        Default(ip, i, j, k, 0.0, IPMethodZeroKij);
        Default(ip, j, i, k, 0.0, IPMethodZeroKij);
    }
}

bool CNullActCoeff::HenryEntriesSet(IPInfo& ip, int h, int s) {
    for (int k = 0; k < 2; ++k)
        if (plat::IsEmptyValue(ip.GetKij(h, s, k)) || plat::IsEmptyValue(ip.GetKij(s, h, k))) return false;
    return true;
}

void CNullActCoeff::PutHenryConstants(IPInfo& ip, int h, int s, const double c[4]) {
    ip.PutKij(h, s, 0, c[0], IPMethodHenryLaw);
    ip.PutKij(s, h, 0, c[1], IPMethodHenryLaw);
    ip.PutKij(h, s, 1, c[2], IPMethodHenryLaw);
    ip.PutKij(s, h, 1, c[3], IPMethodHenryLaw);
}

std::vector<double*> CNullActCoeff::PairAddresses(IPInfo& ip, int i, int j) {
    const int b = ip.GetPaneIndex(i, j, 0);
    if (b < 0 || b + 2 >= kTypeParameter) return {};
    return {ip.GetKijAddr(i, j, b),     ip.GetKijAddr(j, i, b),     ip.GetKijAddr(i, j, b + 1),
            ip.GetKijAddr(j, i, b + 1), ip.GetKijAddr(i, j, b + 2), ip.GetKijAddr(j, i, b + 2)};
}

void CNullActCoeff::ResizeWork(int nc) {
    m_size = nc > 0 ? nc : 0;
    const size_t n = static_cast<size_t>(m_size);
    for (std::vector<double>* m : {&m_A, &m_R, &m_S, &m_V}) {
        m->assign(n * n, 1.0);
        m->shrink_to_fit();
    }
    for (std::vector<double>* s : {&m_sA, &m_sR, &m_sS, &m_sV}) {
        s->assign(n, 0.0);
        s->shrink_to_fit();
    }
    m_request.clear();
    m_request.reserve(n);
}

int CNullActCoeff::PairType(int i, int j) const {
    const double code = Param(i, j, kTypeParameter, 0.0);
    return static_cast<int>(code);  // truncated toward zero
}

bool CNullActCoeff::InitializeIPMatrix() {
    IPInfo* ipp = GetIPInfo();
    const int nc = CaseComponents();
    if (!ipp || nc <= 0) return true;
    IPInfo& ip = *ipp;
    ComponentManager* cm = GetComponentManager();

    std::vector<ComponentInfo*> components(static_cast<size_t>(nc));
    ComponentList caseList;
    for (int i = 0; i < nc; ++i) {
        components[static_cast<size_t>(i)] = plat::CaseComponentAt(cm, i);
        caseList.AddComponent(components[static_cast<size_t>(i)]);
    }
    std::unique_ptr<PropertyInfo> scratch;

    for (int i = 0; i < nc; ++i) {
        const bool henryI = plat::IsHenryComponent(components[static_cast<size_t>(i)]);
        for (int j = 0; j < nc; ++j) {
            if (i == j) continue;
            const bool henryJ = plat::IsHenryComponent(components[static_cast<size_t>(j)]);
            const int type = PairType(i, j);
            if (!henryI && !henryJ) {
                if (type == CNHenryPair && !ip.IsUserStatus(i, j, kTypeParameter))
                    ip.PutKij(i, j, kTypeParameter, 1.0, IPMethodCorrelation);
                DefaultPair(ip, i, j, false);
            } else if (henryI != henryJ) {
                if (type != CNHenryPair || plat::IsEmptyValue(ip.GetKij(i, j, kTypeParameter)))
                    ip.PutKij(i, j, kTypeParameter, 0.0, IPMethodCorrelation);
                // The fit is of the Henry component in the ordinary one,
                // whichever order the loop reaches first.
                const int h = henryI ? i : j;
                const int s = henryI ? j : i;
                if (HenryEntriesSet(ip, h, s)) continue;
                if (!scratch) {
                    scratch = std::make_unique<PropertyInfo>(&caseList);
                    scratch->SetTemperature(298.15);
                }
                FillHenryPair(ip, h, s, scratch.get());
            }
        }
    }
    return true;
}

double** CNullActCoeff::GetBinaryAijArray(int i, int j) {
    IPInfo* ip = GetIPInfo();
    if (!ip || !GetBinaryAijPointer()) return nullptr;
    const int type = PairType(i, j);
    if (type == CNRegularSolution) {
        SetNumberAijForEstimator(0);
        return nullptr;
    }
    SetNumberAijForEstimator(2);
    if (type == CNNRTLForm) {
        SetAijEstimate(0, 100.0);
        SetAijEstimate(1, 100.0);
        SetAijEstimate(4, 0.3);
        SetAijEstimate(5, 0.3);
    }
    const std::vector<double*> addresses = PairAddresses(*ip, i, j);
    if (addresses.size() != 6) return nullptr;
    for (int k = 0; k < 6; ++k) SetBinaryAijArrayPointer(k, addresses[static_cast<size_t>(k)]);
    return GetBinaryAijPointer();
}

void CNullActCoeff::NoInteraction(int i, int j) {
    const size_t ij = static_cast<size_t>(i * m_size + j);
    const size_t ji = static_cast<size_t>(j * m_size + i);
    m_A[ij] = m_A[ji] = 0.0;
    m_R[ij] = m_R[ji] = m_S[ij] = m_S[ji] = m_V[ij] = m_V[ji] = 1.0;
}

void CNullActCoeff::PairCoefficients(const plat::ActivityComponent& ci, const plat::ActivityComponent& cj,
                                     double T) {
    const int i = ci.caseIndex;
    const int j = cj.caseIndex;
    const size_t ij = static_cast<size_t>(i * m_size + j);
    const size_t ji = static_cast<size_t>(j * m_size + i);
    auto energy = [&](int u, int v, int b) {
        return Param(u, v, b, 0.0) + Param(u, v, b + 1, 0.0) / T + Param(u, v, b + 2, 0.0) * T;
    };
    auto volume = [&](const plat::ActivityComponent& c) {
        return plat::ChienNullVolume(c.component->BasicGet(FenwixEnums::ChienNullVolume),
                                     c.component->BasicGet(FenwixEnums::CriticalTemperature), T);
    };
    auto ratiosRA = [&]() {
        m_R[ij] = Ratio(m_A[ij], m_A[ji]);
        m_R[ji] = Ratio(m_A[ji], m_A[ij]);
    };

    switch (PairType(i, j)) {
        case CNEnergy:
            m_A[ij] = Floor(energy(i, j, 0));
            m_A[ji] = Floor(energy(j, i, 0));
            ratiosRA();
            m_S[ij] = m_V[ij] = std::fabs(m_R[ij]);
            m_S[ji] = m_V[ji] = std::fabs(m_R[ji]);
            break;
        case CNEnergyAlt: {
            const double aij = Floor(energy(i, j, 3));
            const double aji = Floor(energy(j, i, 3));
            m_A[ij] = 2.0 * aij / (std::pow(Ratio(aij, aji), 2) + 1.0);
            m_A[ji] = 2.0 * aji / (std::pow(Ratio(aji, aij), 2) + 1.0);
            ratiosRA();
            m_S[ij] = m_V[ij] = m_S[ji] = m_V[ji] = 1.0;
            break;
        }
        case CNVolumeEnergy: {
            const double aij = Floor(energy(i, j, 6));
            const double aji = Floor(energy(j, i, 6));
            const double Vi = volume(ci);
            const double Vj = volume(cj);
            m_A[ij] = 2.0 * aij / (std::pow(Ratio(aij * Vj, aji * Vi), 2) + 1.0);
            m_A[ji] = 2.0 * aji / (std::pow(Ratio(aji * Vi, aij * Vj), 2) + 1.0);
            ratiosRA();
            m_S[ij] = m_V[ij] = std::fabs(Vj) > kSmall ? Vi / Vj : 1.0;
            m_S[ji] = m_V[ji] = std::fabs(Vi) > kSmall ? Vj / Vi : 1.0;
            break;
        }
        case CNNRTLForm: {
            const double tauIJ = Param(i, j, 9, 0.0) + Param(i, j, 10, 0.0) / T;
            const double tauJI = Param(j, i, 9, 0.0) + Param(j, i, 10, 0.0) / T;
            const double Gij = std::exp(-Param(i, j, 11, 0.0) * tauIJ);
            const double Gji = std::exp(-Param(j, i, 11, 0.0) * tauJI);
            m_A[ij] = 2.0 * tauIJ * Gij;
            m_A[ji] = 2.0 * tauJI * Gji;
            m_V[ij] = Gij;
            m_V[ji] = Gji;
            m_R[ij] = m_R[ji] = m_S[ij] = m_S[ji] = 1.0;
            break;
        }
        case CNRegularSolution: {
            double d = ci.component->BasicGet(FenwixEnums::ChienNullSolPar) -
                       cj.component->BasicGet(FenwixEnums::ChienNullSolPar);
            if (std::fabs(d) < 1e-7) d = 1e-7;
            const double c = d * d / (1.987 * T);
            m_A[ij] = c * volume(ci);
            m_A[ji] = c * volume(cj);
            ratiosRA();
            m_S[ij] = m_V[ij] = std::fabs(m_R[ij]);
            m_S[ji] = m_V[ji] = std::fabs(m_R[ji]);
            break;
        }
        case CNDirect:
            m_A[ij] = Param(i, j, 12, 0.0) + Param(i, j, 13, 0.0) / T;
            m_A[ji] = Param(j, i, 12, 0.0) + Param(j, i, 13, 0.0) / T;
            ratiosRA();
            m_S[ij] = m_V[ij] = Param(i, j, 14, 0.0);
            m_S[ji] = m_V[ji] = Param(j, i, 14, 0.0);
            break;
        default:
            // A user-set type 0 or 7, or an unknown code: no interaction.
            NoInteraction(i, j);
            break;
    }
}

double* CNullActCoeff::VectorCalc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    if (!(T > 0.0) || !RequestComponents(info, m_request)) return nullptr;
    double* lnGamma = GetVector();
    const double* x = info->GetComposition();
    const size_t n = m_request.size();
    auto at = [this](int i, int j) { return static_cast<size_t>(i * m_size + j); };

    for (size_t p = 0; p < n; ++p) {
        const plat::ActivityComponent& ci = m_request[p];
        if (ci.henry) continue;
        NoInteraction(ci.caseIndex, ci.caseIndex);
        for (size_t q = p + 1; q < n; ++q) {
            const plat::ActivityComponent& cj = m_request[q];
            if (cj.caseIndex == ci.caseIndex) continue;
            if (cj.henry)
                NoInteraction(ci.caseIndex, cj.caseIndex);
            else
                PairCoefficients(ci, cj, T);
        }
    }
    for (const plat::ActivityComponent& ci : m_request) {
        if (ci.henry) continue;
        const int i = ci.caseIndex;
        double sA = 0.0, sR = 0.0, sS = 0.0, sV = 0.0;
        for (const plat::ActivityComponent& ck : m_request) {
            if (ck.henry) continue;
            const double xk = std::max(x[ck.position], plat::kTraceFraction);
            const size_t ki = at(ck.caseIndex, i);
            sA += xk * m_A[ki];
            sR += xk * m_R[ki];
            sS += xk * m_S[ki];
            sV += xk * m_V[ki];
        }
        m_sA[static_cast<size_t>(i)] = sA;
        m_sR[static_cast<size_t>(i)] = sR;
        m_sS[static_cast<size_t>(i)] = sS;
        m_sV[static_cast<size_t>(i)] = sV;
    }
    // Q_k; 0 where S or V sums vanish (no coefficient there to divide by).
    auto Q = [this](int k) {
        const size_t u = static_cast<size_t>(k);
        const double den = m_sS[u] * m_sV[u];
        return den != 0.0 ? m_sA[u] * m_sR[u] / den : 0.0;
    };
    for (const plat::ActivityComponent& ci : m_request) {
        lnGamma[ci.position] = 0.0;
        if (ci.henry) continue;
        const int i = ci.caseIndex;
        const size_t ui = static_cast<size_t>(i);
        const double Qi = Q(i);
        double sum = 0.0;
        for (const plat::ActivityComponent& ck : m_request) {
            if (ck.henry) continue;
            const int k = ck.caseIndex;
            const size_t uk = static_cast<size_t>(k);
            double t = 0.0;
            if (k == i) {
                t = (Ratio(1.0, m_sR[ui]) - Ratio(1.0, m_sS[ui]) - Ratio(1.0, m_sV[ui])) * Qi;
            } else {
                const double den = m_sS[uk] * m_sV[uk];
                const size_t ik = at(i, k);
                if (std::fabs(m_sA[uk]) > kSmall && std::fabs(m_sR[uk]) > kSmall)
                    t = (m_A[ik] / m_sA[uk] + m_R[ik] / m_sR[uk] - Ratio(m_S[ik], m_sS[uk]) -
                         Ratio(m_V[ik], m_sV[uk])) *
                        Q(k);
                else if (std::fabs(m_sA[uk]) < kSmall)
                    t = den != 0.0 ? m_A[ik] * m_sR[uk] / den : 0.0;
                else if (std::fabs(m_sR[uk]) < kSmall)
                    t = den != 0.0 ? m_sA[uk] * m_R[ik] / den : 0.0;
            }
            sum += x[ck.position] * t;
        }
        lnGamma[ci.position] = 0.5 * (Qi + sum);
    }
    return Finish(info);
}

namespace {
const char* const kCNullGeReferences[] = {"CNullActCoeff", nullptr};
const char* const kCNullHeReferences[] = {"CNullGe", nullptr};
RegisterProperty<CNullActCoeff> r_CNullActCoeff("CNullActCoeff", nullptr, "cn");
RegisterProperty<CNullGe> r_CNullGe("CNullGe", kCNullGeReferences);
RegisterProperty<CNullHe> r_CNullHe("CNullHe", kCNullHeReferences);
}  // namespace
