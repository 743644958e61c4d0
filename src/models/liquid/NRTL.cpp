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

void NrtlFamilyModel::PairMatrices(int i, int j, double T) {
    const size_t m = static_cast<size_t>(m_rules.parameters);
    const double* pij = m_params.data() + (static_cast<size_t>(i) * m_nc + j) * m;
    const double* pji = m_params.data() + (static_cast<size_t>(j) * m_nc + i) * m;
    const double tauIJ = m_rules.tau(pij, T);
    const double tauJI = m_rules.tau(pji, T);
    const double alpha = m_rules.alpha(pij, T);
    const size_t ui = static_cast<size_t>(i);
    const size_t uj = static_cast<size_t>(j);
    m_tau[ui][j] = tauIJ;
    m_tau[uj][i] = tauJI;
    m_G[ui][j] = m_rules.boundedG ? BoundedExp(-alpha * tauIJ) : std::exp(-alpha * tauIJ);
    m_G[uj][i] = m_rules.boundedG ? BoundedExp(-alpha * tauJI) : std::exp(-alpha * tauJI);
}

void NrtlFamilyModel::ResizeWork(int nc) {
    const size_t n = static_cast<size_t>(nc > 0 ? nc : 0);
    m_tauData.assign(n * n, 0.0);
    m_GData.assign(n * n, 1.0);
    m_tau.assign(n, nullptr);
    m_G.assign(n, nullptr);
    for (size_t i = 0; i < n; ++i) {
        m_tau[i] = m_tauData.data() + i * n;
        m_G[i] = m_GData.data() + i * n;
    }
    m_S.assign(n, 0.0);
    m_C.assign(n, 0.0);
    m_pos.assign(n, 0);
    m_idx.assign(n, 0);
    m_request.clear();
    m_request.reserve(n);
    m_nc = static_cast<int>(n);
    m_params.assign(n * n * static_cast<size_t>(m_rules.parameters), 0.0);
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
    }
    double* lnGamma = GetVector();
    const double* x = info->GetComposition();

    int m = 0;
    for (const ActivityComponent& c : m_request) {
        lnGamma[c.position] = 0.0;
        if (c.henry) continue;
        m_pos[static_cast<size_t>(m)] = c.position;
        m_idx[static_cast<size_t>(m)] = c.caseIndex;
        m_tau[static_cast<size_t>(c.caseIndex)][c.caseIndex] = 0.0;
        m_G[static_cast<size_t>(c.caseIndex)][c.caseIndex] = 1.0;
        ++m;
    }
    for (int a = 0; a < m; ++a)
        for (int b = a + 1; b < m; ++b)
            if (m_idx[static_cast<size_t>(a)] != m_idx[static_cast<size_t>(b)])
                PairMatrices(m_idx[static_cast<size_t>(a)], m_idx[static_cast<size_t>(b)], T);

    NrtlLnGamma(m, m_pos.data(), m_idx.data(), x, m_tau.data(), m_G.data(), m_S.data(), m_C.data(), lnGamma);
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
// key, parameters, defaults, bounded G, regression, estimator, start values, rule functions
constexpr plat::NrtlRules kRules{"nrtl", 3,           kDefaults,         false,         5,   2,
                                 kStart, DefaultPair, PutHenryConstants, PairAddresses, Tau, Alpha};

}  // namespace

NRTLActCoeff::NRTLActCoeff(RegProp* reg) : NrtlFamilyModel(reg, kRules) {}

namespace {
const char* const kNRTLGeReferences[] = {"NRTLActCoeff", nullptr};
const char* const kNRTLHeReferences[] = {"NRTLGe", nullptr};
RegisterProperty<NRTLActCoeff> r_NRTLActCoeff("NRTLActCoeff");
RegisterProperty<NRTLGe> r_NRTLGe("NRTLGe", kNRTLGeReferences);
RegisterProperty<NRTLHe> r_NRTLHe("NRTLHe", kNRTLHeReferences);
}  // namespace
