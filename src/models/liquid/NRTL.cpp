#include "models/liquid/NRTL.h"

#include <cmath>

#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "nexum/Variables.h"

namespace plat {

double NrtlTau(double a, double b, double T) {
    return (a + b * T) / (kCalGasConstant * T);
}

void NrtlLnGamma(int m, const int* pos, const int* idx, const double* x, const double* const* tau,
                 const double* const* G, double* S, double* C, double* lnGamma) {
    for (int a = 0; a < m; ++a) {
        const int i = idx[a];
        double s = 0.0;
        double c = 0.0;
        for (int b = 0; b < m; ++b) {
            const int k = idx[b];
            const double xk = x[pos[b]];
            s += xk * G[k][i];
            c += xk * G[k][i] * tau[k][i];
        }
        S[pos[a]] = s;
        C[pos[a]] = c;
    }
    for (int a = 0; a < m; ++a) {
        const int i = idx[a];
        const int pa = pos[a];
        double lnGamma_i = S[pa] > 0.0 ? C[pa] / S[pa] : 0.0;
        for (int b = 0; b < m; ++b) {
            const int k = idx[b];
            const int pb = pos[b];
            if (!(S[pb] > 0.0)) continue;
            lnGamma_i += x[pb] * G[i][k] / S[pb] * (tau[i][k] - C[pb] / S[pb]);
        }
        lnGamma[pa] = lnGamma_i;
    }
}

double BoundedExp(double z) {
    if (z <= -70.0) return 1e-30;
    if (z >= 70.0) return 1e30;
    return std::exp(z);
}

bool NrtlFamilyModel::HenryEntriesSet(IPInfo& ip, int h, int s) {
    for (int k = 0; k < 2; ++k)
        if (plat::IsEmptyValue(ip.GetKij(h, s, k)) || plat::IsEmptyValue(ip.GetKij(s, h, k))) return false;
    return true;
}

ActivityModel::EstimatorSettings NrtlFamilyModel::Estimator() const {
    return {m_rules.regression, m_rules.estimator,
            std::vector<double>(m_rules.start, m_rules.start + m_rules.regression)};
}

void NrtlFamilyModel::DefaultPair(IPInfo& ip, int i, int j, bool henryPair) {
    m_rules.defaultPair(ip, i, j, henryPair);
}

void NrtlFamilyModel::PutHenryConstants(IPInfo& ip, int h, int s, const double c[4]) {
    m_rules.putHenryConstants(ip, h, s, c);
}

std::vector<double*> NrtlFamilyModel::PairAddresses(IPInfo& ip, int i, int j) {
    return m_rules.pairAddresses(ip, i, j);
}

void NrtlFamilyModel::ResizeWork(int nc) {
    const size_t n = static_cast<size_t>(nc > 0 ? nc : 0);
    m_packTau.assign(n * n, 0.0);
    m_packG.assign(n * n, 1.0);
    m_S.assign(n, 0.0);
    m_C.assign(n, 0.0);
    m_pos.assign(n, 0);
    m_idx.assign(n, 0);
    m_request.clear();
    m_request.reserve(n);
    m_nc = static_cast<int>(n);
    m_params.assign(n * n * static_cast<size_t>(m_rules.parameters), 0.0);
    m_packIdx.reserve(n);
    m_terms.clear();
    m_terms.reserve(n * (n > 0 ? n - 1 : 0) / 2);
    m_linear.clear();
    m_linear.reserve(n * (n > 0 ? n - 1 : 0) / 2);
    m_termsValid = false;
    m_packValid = false;
}

double* NrtlFamilyModel::VectorCalc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    if (!(T > 0.0) || !RequestComponents(info, m_request)) return nullptr;
    if (ParametersChanged()) {
        const size_t m = static_cast<size_t>(m_rules.parameters);
        for (int i = 0; i < m_nc; ++i)
            for (int j = 0; j < m_nc; ++j)
                for (size_t k = 0; k < m; ++k)
                    m_params[(static_cast<size_t>(i) * m_nc + j) * m + k] =
                        Param(i, j, static_cast<int>(k), m_rules.defaults[k]);
        m_termsValid = false;
    }
    double* lnGamma = GetVector();
    const double* x = info->GetComposition();

    int m = 0;
    for (const ActivityComponent& c : m_request) {
        lnGamma[c.position] = 0.0;
        if (c.henry) continue;
        m_pos[static_cast<size_t>(m)] = c.position;
        m_idx[static_cast<size_t>(m)] = c.caseIndex;
        ++m;
    }
    // tau and G of the request's components by position among them (a row
    // per component, square), the diagonal 0 and 1 as for a component with
    // itself. The pairs and their parameters are laid out when the request's
    // components or the parameters change; tau and G follow T alone and are
    // kept while it stays.
    const size_t um = static_cast<size_t>(m);
    bool sameRequest = m_termsValid && m_packIdx.size() == um;
    for (size_t a = 0; sameRequest && a < um; ++a) sameRequest = m_packIdx[a] == m_idx[a];
    m_packTau.resize(um * um);
    m_packG.resize(um * um);
    m_packTauT.resize(um * um);
    m_packGT.resize(um * um);
    double* __restrict tau = m_packTau.data();
    double* __restrict G = m_packG.data();
    // The same transposed, so that the sums over a column run in a row.
    double* __restrict tauT = m_packTauT.data();
    double* __restrict GT = m_packGT.data();
    if (!sameRequest) {
        const size_t np = static_cast<size_t>(m_rules.parameters);
        const size_t nc = static_cast<size_t>(m_nc);
        m_terms.clear();
        for (size_t a = 0; a < um; ++a) {
            tau[a * um + a] = tauT[a * um + a] = 0.0;
            G[a * um + a] = GT[a * um + a] = 1.0;
            const size_t i = static_cast<size_t>(m_idx[a]);
            for (size_t b = a + 1; b < um; ++b) {
                const size_t j = static_cast<size_t>(m_idx[b]);
                if (i == j) {
                    tau[a * um + b] = tau[b * um + a] = tauT[a * um + b] = tauT[b * um + a] = 0.0;
                    G[a * um + b] = G[b * um + a] = GT[a * um + b] = GT[b * um + a] = 1.0;
                    continue;
                }
                m_terms.push_back({(i * nc + j) * np, (j * nc + i) * np, a * um + b, b * um + a});
            }
        }
        m_linear.clear();
        if (m_rules.linearTau) {
            const double* params = m_params.data();
            for (const PairTerm& t : m_terms) {
                const double* pij = params + t.ij;
                const double* pji = params + t.ji;
                m_linear.push_back({pij[0], pij[2], pji[0], pji[2], pij[1]});
            }
        }
        m_packIdx.assign(m_idx.begin(), m_idx.begin() + m);
        m_termsValid = true;
        m_packValid = false;
    }
    if (!m_packValid || T != m_packT) {
        const double* params = m_params.data();
        double (*const tauOf)(const double*, double) = m_rules.tau;
        double (*const alphaOf)(const double*, double) = m_rules.alpha;
        // tau, and -alpha tau in G's place; then the exponentials.
        if (m_rules.linearTau) {
            const double RT = kCalGasConstant * T;
            const LinearTerm* L = m_linear.data();
            for (size_t k = 0; k < m_terms.size(); ++k) {
                const PairTerm& t = m_terms[k];
                const double tauIJ = (L[k].aij + L[k].bij * T) / RT;
                const double tauJI = (L[k].aji + L[k].bji * T) / RT;
                tau[t.at] = tauIJ;
                tau[t.mirror] = tauJI;
                G[t.at] = -L[k].alpha * tauIJ;
                G[t.mirror] = -L[k].alpha * tauJI;
            }
        } else {
            for (const PairTerm& t : m_terms) {
                const double* pij = params + t.ij;
                const double tauIJ = tauOf(pij, T);
                const double tauJI = tauOf(params + t.ji, T);
                const double alpha = alphaOf(pij, T);
                tau[t.at] = tauIJ;
                tau[t.mirror] = tauJI;
                G[t.at] = -alpha * tauIJ;
                G[t.mirror] = -alpha * tauJI;
            }
        }
        if (m_rules.boundedG) {
            for (const PairTerm& t : m_terms) {
                G[t.at] = BoundedExp(G[t.at]);
                G[t.mirror] = BoundedExp(G[t.mirror]);
            }
        } else {
            for (const PairTerm& t : m_terms) {
                G[t.at] = std::exp(G[t.at]);
                G[t.mirror] = std::exp(G[t.mirror]);
            }
        }
        for (const PairTerm& t : m_terms) {
            tauT[t.mirror] = tau[t.at];
            tauT[t.at] = tau[t.mirror];
            GT[t.mirror] = G[t.at];
            GT[t.at] = G[t.mirror];
        }
        m_packT = T;
        m_packValid = true;
    }
    // The NRTL equation (NrtlLnGamma) over the packed matrices, with x/S and
    // C/S of each component formed once.
    const int* pos = m_pos.data();
    double* __restrict S = m_S.data();
    double* __restrict C = m_C.data();
    m_packX.resize(um);
    m_packXoverS.resize(um);
    m_packCoverS.resize(um);
    double* __restrict xs = m_packX.data();
    double* __restrict xOverS = m_packXoverS.data();
    double* __restrict cOverS = m_packCoverS.data();
    for (size_t b = 0; b < um; ++b) xs[b] = x[pos[b]];
    bool allPresent = true;
    for (size_t a = 0; a < um; ++a) {
        const double* Gcol = GT + a * um;
        const double* tauCol = tauT + a * um;
        double sum = 0.0;
        double c = 0.0;
        for (size_t b = 0; b < um; ++b) {
            const double g = Gcol[b];
            sum += xs[b] * g;
            c += xs[b] * g * tauCol[b];
        }
        S[pos[a]] = sum;
        C[pos[a]] = c;
        // A component whose S is not positive (none present) adds no term.
        const bool present = sum > 0.0;
        xOverS[a] = present ? xs[a] / sum : 0.0;
        cOverS[a] = present ? c / sum : 0.0;
        allPresent = allPresent && xOverS[a] != 0.0;
    }
    for (size_t a = 0; a < um; ++a) {
        const double* Grow = G + a * um;
        const double* tauRow = tau + a * um;
        double lnGamma_i = cOverS[a];
        if (allPresent) {
            for (size_t b = 0; b < um; ++b) lnGamma_i += xOverS[b] * Grow[b] * (tauRow[b] - cOverS[b]);
        } else {
            for (size_t b = 0; b < um; ++b)
                if (xOverS[b] != 0.0) lnGamma_i += xOverS[b] * Grow[b] * (tauRow[b] - cOverS[b]);
        }
        lnGamma[pos[a]] = lnGamma_i;
    }
    return Finish(info);
}

}  // namespace plat

namespace {

using plat::NrtlFamilyModel;

void DefaultPair(IPInfo& ip, int i, int j, bool henryPair) {
    if (henryPair) {
        NrtlFamilyModel::Default(ip, i, j, 1, 0.3, IPMethodDefaultAlpha);
        NrtlFamilyModel::Default(ip, j, i, 1, 0.3, IPMethodDefaultAlpha);
        // With A and B given, C and D default to 0: ln H = A + B/T.
        if (!plat::IsEmptyValue(ip.GetKij(i, j, 0)) && !plat::IsEmptyValue(ip.GetKij(j, i, 0))) {
            NrtlFamilyModel::Default(ip, i, j, 2, 0.0, IPMethodZeroKij);
            NrtlFamilyModel::Default(ip, j, i, 2, 0.0, IPMethodZeroKij);
        }
        return;
    }
    NrtlFamilyModel::Default(ip, i, j, 0, 0.0, IPMethodZeroKij);
    NrtlFamilyModel::Default(ip, i, j, 1, 0.3, IPMethodDefaultAlpha);
    NrtlFamilyModel::Default(ip, j, i, 0, 0.0, IPMethodZeroKij);
    if (i != j)
        NrtlFamilyModel::Default(ip, j, i, 1, 0.3, IPMethodDefaultAlpha);
    else if (ip.GetKijAddr(i, i, 1))
        ip.PutKij(i, i, 1, 0.0, IPMethodZeroKij);
    NrtlFamilyModel::Default(ip, i, j, 2, 0.0, IPMethodZeroKij);
    NrtlFamilyModel::Default(ip, j, i, 2, 0.0, IPMethodZeroKij);
}

void PutHenryConstants(IPInfo& ip, int h, int s, const double c[4]) {
    ip.PutKij(h, s, 0, c[0], IPMethodHenryLaw);
    ip.PutKij(s, h, 0, c[1], IPMethodHenryLaw);
    ip.PutKij(h, s, 2, c[2], IPMethodHenryLaw);
    ip.PutKij(s, h, 2, c[3], IPMethodHenryLaw);
    ip.PutKij(h, s, 1, 0.3, IPMethodDefaultAlpha);
    ip.PutKij(s, h, 1, 0.3, IPMethodDefaultAlpha);
}

std::vector<double*> PairAddresses(IPInfo& ip, int i, int j) {
    return {ip.GetKijAddr(i, j, 0), ip.GetKijAddr(j, i, 0), ip.GetKijAddr(i, j, 1), ip.GetKijAddr(i, j, 2),
            ip.GetKijAddr(j, i, 2)};
}

// Parameters 0 a_ij (cal/mol), 1 alpha_ij, 2 b_ij (cal/(mol K)).
double Tau(const double* p, double T) {
    return plat::NrtlTau(p[0], p[2], T);
}

double Alpha(const double* p, double) {
    return p[1];
}

constexpr double kDefaults[] = {0.0, 0.3, 0.0};
constexpr double kStart[] = {100.0, 100.0, 0.3, 0.0, 0.0};
// key, parameters, defaults, bounded G, regression, estimator, start values, rule functions, linear tau
constexpr plat::NrtlRules kRules{"nrtl", 3,           kDefaults,         false,         5,   2,
                                 kStart, DefaultPair, PutHenryConstants, PairAddresses, Tau, Alpha, true};

}  // namespace

NRTLActCoeff::NRTLActCoeff(RegProp* reg) : NrtlFamilyModel(reg, kRules) {}

namespace {
const char* const kNRTLGeReferences[] = {"NRTLActCoeff", nullptr};
const char* const kNRTLHeReferences[] = {"NRTLGe", nullptr};
RegisterProperty<NRTLActCoeff> r_NRTLActCoeff("NRTLActCoeff");
RegisterProperty<NRTLGe> r_NRTLGe("NRTLGe", kNRTLGeReferences);
RegisterProperty<NRTLHe> r_NRTLHe("NRTLHe", kNRTLHeReferences);
}  // namespace
