// The NRTL (non-random two-liquid) activity-coefficient model of Renon and
// Prausnitz (AIChE J. 14 (1968) 135) for any number of components:
//
//   ln gamma_i = C_i/S_i + sum_k (x_k G_ik / S_k) (tau_ik - C_k/S_k),
//   S_i = sum_k x_k G_ki,   C_i = sum_k x_k G_ki tau_ki,
//
// over the components that are not Henry components (their ln gamma is 0).
// NRTLActCoeff: tau_ij = (a_ij + b_ij T)/(R T), R = 1.98721 cal/(mol K),
// G_ij = exp(-alpha tau_ij), with the set's parameters per ordered pair
// 0 a_ij (cal/mol), 1 alpha_ij, 2 b_ij (cal/(mol K)). Both directions of a
// pair use the non-randomness of the order in which the component earlier
// in the request comes first.
#pragma once
#include <vector>

#include "models/liquid/ActivityModel.h"

namespace plat {

// tau = (a + b T)/(R T) with R = 1.98721 cal/(mol K); a in cal/mol, b in
// cal/(mol K), T in K.
double NrtlTau(double a, double b, double T);
// exp(z) held to [1e-30, 1e30]: 1e-30 for z <= -70, 1e30 for z >= 70.
double BoundedExp(double z);

// ln gamma of the NRTL equation over m components. Component a has the
// position pos[a] (into x, S, C and lnGamma) and the matrix index idx[a]
// (into tau and G, square matrices indexed [row][column]). A term whose S
// is not positive (no component present) is left out, so that a
// composition of zeros gives 0 instead of a division by zero.
void NrtlLnGamma(int m, const int* pos, const int* idx, const double* x, const double* const* tau,
                 const double* const* G, double* S, double* C, double* lnGamma);

// What sets one NRTL model apart: its set key, its parameters per ordered
// pair with their defaults, the bound on G, the estimator settings, the pair
// loop's defaults, where a Henry's-constant fit goes, the order of the pair
// pointers, and tau and alpha of a pair from its parameters.
struct NrtlRules {
    const char* key;         // the set key when the package names none
    int parameters;          // per ordered pair, at most kNrtlMaxParameters
    const double* defaults;  // of each parameter where the set has none
    bool boundedG;           // G held to [1e-30, 1e30] (BoundedExp)
    int regression;          // NumberOfAijforRegression
    int estimator;           // NumberOfAijforEstimator
    const double* start;     // estimator start values, one per regressed pointer
    // Default branch of the pair loop for (i, j) (ActivityModel::DefaultPair).
    void (*defaultPair)(IPInfo& ip, int i, int j, bool henryPair);
    // Writes ln H = c0 + c1/T + c2 ln T + c3 T of gas h in solvent s.
    void (*putHenryConstants)(IPInfo& ip, int h, int s, const double c[4]);
    // The addresses of the pair's parameters in pointer-array order.
    std::vector<double*> (*pairAddresses)(IPInfo& ip, int i, int j);
    // tau_ij at T from the parameters p of (i, j).
    double (*tau)(const double* p, double T);
    // alpha of a pair at T from the parameters p of (i, j), i at the lower
    // request position.
    double (*alpha)(const double* p, double T);
    // tau is NrtlTau(p[0], p[2], T) and alpha p[1] (the functions above
    // give the same): the pair loop forms them inline.
    bool linearTau;
};

constexpr int kNrtlMaxParameters = 7;

// The NRTL and generalised NRTL models: the work matrices tau and G (by
// position among the request's components), the vectors S and C (request
// positions), the Henry entries both test (P_0 and P_1 of both orders) and
// the calculation, with
// the parts in which the models differ from their rules.
class NrtlFamilyModel : public ActivityModel {
public:
    NrtlFamilyModel(RegProp* reg, const NrtlRules& rules) : ActivityModel(reg), m_rules(rules) {}
    // ln gamma of the request's components at its T and composition; null
    // when the request does not fit the case or T is not positive.
    double* VectorCalc(PropertyInfo* info) override;
    // Sets (i, j, k) to value with the status when the entry is empty; for
    // the rules' pair defaults.
    using ActivityModel::Default;

protected:
    const char* DefaultIPKey() const override { return m_rules.key; }
    EstimatorSettings Estimator() const override;
    void DefaultPair(IPInfo& ip, int i, int j, bool henryPair) override;
    bool HenryEntriesSet(IPInfo& ip, int h, int s) override;
    void PutHenryConstants(IPInfo& ip, int h, int s, const double c[4]) override;
    std::vector<double*> PairAddresses(IPInfo& ip, int i, int j) override;
    void ResizeWork(int nc) override;

private:
    const NrtlRules& m_rules;
    // The parameters of every ordered pair (i, j), defaults applied, at
    // (i nc + j) m_rules.parameters; read again when the set changes.
    std::vector<double> m_params;
    int m_nc = 0;
    // tau and G of the last request, by position among its components.
    std::vector<double> m_packTau;
    std::vector<double> m_packG;
    std::vector<double> m_packTauT;  // transposed
    std::vector<double> m_packGT;
    // The pairs of the last request: the offsets of the parameters of (i, j)
    // and (j, i) in m_params, and of the two entries in tau and G.
    struct PairTerm {
        size_t ij, ji, at, mirror;
    };
    std::vector<PairTerm> m_terms;
    // With linear tau, a_ij, b_ij, a_ji, b_ji and alpha of each pair term.
    struct LinearTerm {
        double aij, bij, aji, bji, alpha;
    };
    std::vector<LinearTerm> m_linear;
    // The case indexes the pairs were laid out for, and the temperature of tau and G.
    std::vector<int> m_packIdx;
    bool m_termsValid = false;
    double m_packT = 0.0;
    bool m_packValid = false;
    // x, x/S and C/S by the same positions.
    std::vector<double> m_packX;
    std::vector<double> m_packXoverS;
    std::vector<double> m_packCoverS;
    std::vector<double> m_S;
    std::vector<double> m_C;
    std::vector<int> m_pos;
    std::vector<int> m_idx;
    std::vector<plat::ActivityComponent> m_request;
};

}  // namespace plat

// The NRTL model, set "nrtl". Pair loop defaults: P_0(i, j) 0.0, P_1(i, j)
// 0.3, P_0(j, i) 0.0, P_1(j, i) 0.3 (on the diagonal P_1(i, i) becomes 0.0
// whatever it held), P_2 both orders 0.0. A Henry's-constant fit:
// c0 -> P_0(h, s), c1 -> P_0(s, h), c2 -> P_2(h, s), c3 -> P_2(s, h),
// status 4; alpha of the pair 0.3 (status 13). Pair pointers: P_0(i, j),
// P_0(j, i), P_1(i, j), P_2(i, j), P_2(j, i).
class NRTLActCoeff : public plat::NrtlFamilyModel {
public:
    explicit NRTLActCoeff(RegProp* reg);
};

// The excess companions of the model (G^E and H^E of every activity model).
using NRTLGe = ActivityExcessGibbs;
using NRTLHe = ActivityExcessEnthalpy;
