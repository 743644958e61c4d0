// What every cubic equation-of-state family shares: the algebra of the
// two-constant cubic (one kernel for Z departures, ln phi and the pressure
// derivatives), the table of the 52 quantity classes a family registers, the
// registration records built from that table, the frame of the mixture
// parameters (k_ij storage and binding, the quadratic mixing rule, the
// covolume) and the quantity bodies that do not depend on the family. A
// family supplies its prefix, its constants u and w, its interaction-parameter
// key and its amix and bmix, thin classes over CubicAmix and CubicBmix that
// give its constants, its alpha and its k_ij rules; everything else runs the
// shared bodies, which read their dependencies by position in the order of
// the table.
//
// Units: T in K, P in kPa, a in kPa (m3/kmol)^2, b in m3/kmol, energies in
// kJ/kmol, entropies and heat capacities in kJ/(kmol K).
#pragma once
#include <memory>
#include <string>
#include <array>
#include <vector>

#include "framework/RequestComponent.h"
#include "databases/IPInfo.h"
#include "framework/Property.h"
#include "framework/RegProp.h"
#include "nexum/Variables.h"

class CubicEOSSolver;
class ComponentInfo;
class ComponentList;
class ComponentManager;

namespace plat {

constexpr double kGasConstant = 8.31432;  // kJ/(kmol K)
// Below this mole fraction a model that sums over traces leaves one out.
constexpr double kTraceFraction = 1e-30;
// (ln phi is the equation of state's for every component, however small.)

// Algebra of P = R T/(V - b) - a/(V^2 + u b V + w b^2). With d1, d2 the roots
// of d^2 + u d + w = 0 (Soave: 1, 0; Peng-Robinson: 1 +- sqrt 2), every
// departure function carries the one integral
//   L = ln((Z + d1 B)/(Z + d2 B))/(d1 - d2) = ln((V + d1 b)/(V + d2 b))/(d1 - d2),
// which for the Soave form is ln((Z + B)/Z). Departures are at the same T and P
// as the ideal gas.
// Holds the components of the property requests on info resolved for as long
// as it lives: every cubic property called with info meanwhile (the phases of
// a flash, each at its own composition, temperature and pressure) resolves
// its components once instead of on every call. The component list of info
// must not change while it is held; holds are released in the reverse order
// of their making, on the thread that made them.
class CubicRequestHold {
public:
    explicit CubicRequestHold(PropertyInfo* info);
    ~CubicRequestHold();
    CubicRequestHold(const CubicRequestHold&) = delete;
    CubicRequestHold& operator=(const CubicRequestHold&) = delete;

private:
    struct Scope;
    std::unique_ptr<Scope> m_scope;
};

class CubicForm {
public:
    CubicForm(int u, int w);
    int U() const { return m_u; }
    int W() const { return m_w; }

    double LogTerm(double Z, double B) const;
    double LogTermV(double V, double b) const;
    // A - A_ig = -(a/b) L - R T ln(Z - B).
    double HelmholtzDeparture(double T, double Z, double B, double a, double b) const;
    // S - S_ig = R ln(Z - B) + (a'/b) L.
    double EntropyDeparture(double Z, double B, double da, double b) const;
    // G(Zv) - G(Zl) of two roots of one state.
    double GibbsDifference(double T, double Zv, double Zl, double B, double a, double b) const;
    // (dP/dT)_V = R/(V - b) - a'/(V^2 + u b V + w b^2), kPa/K.
    double DpDT(double V, double b, double da) const;
    // (dP/dV)_T = a (2 V + u b)/(V^2 + u b V + w b^2)^2 - R T/(V - b)^2.
    double DpDV(double T, double V, double a, double b) const;
    // Integral of (d2P/dT2)_V over V from infinity to V: (a''/b) L.
    double CvIntegral(double Z, double B, double d2a, double b) const;
    // ln phi_i = beta_i (Z - 1) - ln(Z - B) - (A/B) (dA_i - beta_i) L, with
    // beta_i = b_i/b and dA_i = (d(n^2 a)/dn_i)/(n a).
    double LnPhi(double Z, double B, double AoverB, double beta, double dA) const;

private:
    int m_u;
    int m_w;
    double m_d1;
    double m_d2;
};

// The components of a case as the models see them: their number and, by
// case index, each component. Through the interaction-parameter component
// source that the component manager installs.
int CaseComponentCount(ComponentManager* cm);
ComponentInfo* CaseComponentAt(ComponentManager* cm, int i);
// The interaction-parameter set of a key of the case, or null. A lookup is
// installed by whoever owns the case's sets (the component manager); without
// one there is no set.
using IPSetLookup = IPInfo* (*)(ComponentManager* cm, const char* key);
IPSetLookup SetIPSetLookup(IPSetLookup lookup);
IPInfo* CaseIPSet(ComponentManager* cm, const char* key);


// Effective critical constants of hydrogen (id 20) and helium (id 357) at T
// (K), M in kg/kmol: Tc = T0/(1 + 21.8/(M T)), Pc = P0/(1 + 44.2/(M T)).
// False (nothing written) for any other id.
bool QuantumCritical(long id, double M, double T, double& tc, double& pc);

// k_ij of two hydrocarbons from their critical volumes:
// 1 - 2 (Vc,i Vc,j)^(1/6)/(Vc,i^(1/3) + Vc,j^(1/3)), the exponents as
// published (0.16667 and 0.333); 0 when either has no critical volume.
double CriticalVolumeKij(ComponentInfo* ci, ComponentInfo* cj);

// A k_ij that follows the temperature, with dk/dT and d2k/dT2.
struct KijOfT {
    double k = 0.0, dk = 0.0, d2k = 0.0;
};

// k_ij of component 54 with the aromatics of ids 17, 16, 24 and 323-325 at T
// (K), k = exp(c - d/T); false for any other id.
bool Component54AromaticKij(long id, double T, KijOfT& kij);

// k_ij with water at T (K) of the components of ids 54 (linear in T), 13, 14
// and 15 (quadratic in T): k = a T + b + c T^2; false for any other id.
bool WaterKijCorrelation(long id, double T, KijOfT& kij);

// WaterKijCorrelation's k_ij, and 0.5 for ids 1 and 2; false for any other id.
bool WaterKij(long id, double T, KijOfT& kij);

// The slope of sqrt(alpha) = 1 + m (1 - sqrt(Tr)) for heavy components
// (Robinson and Peng, 1978): 0.379642 + 1.48503 w - 0.164423 w^2 + 0.016666 w^3.
double HeavySlope(double w);

// Calc of a dependency, the empty value when it is missing.
double CalcOf(Property* p, PropertyInfo* info);
// VectorCalc of a dependency, null when it is missing.
double* VectorOf(Property* p, PropertyInfo* info);

}  // namespace plat

// The classes of one family, in registration order.
constexpr int kCubicClassCount = 52;

using CubicBodyFactory = Property* (*)(RegProp*);

// One row of the table: the class suffix, the shared body (null where each
// family supplies its own) and the dependencies in the order the body reads
// them. A dependency beginning with '_' is a class of the same family
// ("_Zvfac" is "KD_Zvfac" for the Kabadi-Danner family).
struct CubicClassRow {
    const char* suffix;
    CubicBodyFactory shared;
    const char* references[7];
};

// The 52 rows in registration order.
const CubicClassRow* CubicClassTable();

// The body factory of a class constructible from its registration.
template <class T>
Property* CubicBody(RegProp* reg) {
    return new T(reg);
}

// Where a family departs from the table for one suffix: its own body (null:
// the shared one) and its own dependency list in the table's '_' notation
// (null: the table's).
struct CubicOwnBody {
    const char* suffix;
    CubicBodyFactory create;
    const char* const* references = nullptr;
};

// The own bodies of a family whose dependency lists differ from the table
// as the Peng-Robinson family's do: the entropy has no volume dependency,
// and each excess quantity reads only its own root. Every family but
// Kabadi-Danner uses them with its own amix and bmix classes.
namespace plat {
inline constexpr const char* const kRootEntropyRefsVap[] = {"_Zvfac", "_amix", "_bmix", "IdealGasEntropy",
                                                            nullptr};
inline constexpr const char* const kRootEntropyRefsLiq[] = {"_Zlfac", "_amix", "_bmix", "IdealGasEntropy",
                                                            nullptr};
inline constexpr const char* const kOwnRootGeRefsVap[] = {"_VapGibbs", nullptr};
inline constexpr const char* const kOwnRootGeRefsLiq[] = {"_LiqGibbs", nullptr};
inline constexpr const char* const kOwnRootHeRefsVap[] = {"_VapEnthalpy", nullptr};
inline constexpr const char* const kOwnRootHeRefsLiq[] = {"_LiqEnthalpy", nullptr};
}  // namespace plat

template <class Amix, class Bmix>
struct OwnRootCubicBodies {
    static constexpr CubicOwnBody bodies[] = {
        {"amix", CubicBody<Amix>},
        {"bmix", CubicBody<Bmix>},
        {"VapEntropy", nullptr, plat::kRootEntropyRefsVap},
        {"LiqEntropy", nullptr, plat::kRootEntropyRefsLiq},
        {"VapGe", nullptr, plat::kOwnRootGeRefsVap},
        {"LiqGe", nullptr, plat::kOwnRootGeRefsLiq},
        {"VapHe", nullptr, plat::kOwnRootHeRefsVap},
        {"LiqHe", nullptr, plat::kOwnRootHeRefsLiq},
    };
    static constexpr int count = static_cast<int>(sizeof(bodies) / sizeof(bodies[0]));
};

struct CubicFamilyInfo {
    const char* prefix;  // "KD"
    int u;
    int w;
    const char* ipKey;  // the set key of the amix class ("kd")
    const CubicOwnBody* ownBodies;
    int ownBodyCount;
};

// Registration of one class of a family.
class CubicRegistration : public RegProp {
public:
    CubicRegistration(const CubicFamilyInfo& family, const CubicClassRow& row);
    Property* Create() override;
    const char* GetName() const override { return m_name.c_str(); }
    const char* const* GetReferences() const override { return m_references.data(); }
    bool UsesIP() const override { return m_ipKey != nullptr; }
    const char* GetIPSetName(PropertyPackage*) const override { return m_ipKey; }
    const CubicFamilyInfo& Family() const { return m_family; }

private:
    const CubicFamilyInfo& m_family;
    std::string m_name;
    std::vector<std::string> m_referenceNames;
    std::vector<const char*> m_references;
    const char* m_ipKey = nullptr;
    CubicBodyFactory m_create = nullptr;
};

// The 52 registrations of a family, linked in table order. One static object
// per family.
class CubicFamilyRegistration {
public:
    explicit CubicFamilyRegistration(const CubicFamilyInfo& family);

private:
    std::vector<std::unique_ptr<CubicRegistration>> m_records;
};

// Base of the cubic quantities: the family's cubic form (Soave when the
// object was not made by a family registration) and the root it answers for.
class CubicQuantity : public Property {
public:
    enum Root { VapourRoot = 0, LiquidRoot = 1, StableRoot = 2 };
    CubicQuantity(RegProp* reg, int root);
    const plat::CubicForm& Form() const { return m_form; }
    int GetRoot() const { return m_root; }

protected:
    plat::CubicForm m_form;
    int m_root;
};

// Mixture energy parameter a(T, x) = sum_i sum_j x_i x_j a_ij, kPa (m3/kmol)^2,
// with a_ij = (1 - k_ij) sqrt(a_c,i a_c,j) r_i r_j, a_c,i = Omega_a R^2 Tc^2/Pc
// and r_i = |sqrt(alpha_i)| = |1 + m_i (1 - sqrt(Tr))| for an ordinary
// component. What every family's amix does the same way:
//  - the k_ij, parameter 0 of each pair of the case's set under the
//    registration's key (the class's own key without one). A set laid out for
//    fewer components than the case cannot hold its pairs; without a usable
//    set the k_ij are kept here, with the same defaults;
//  - the regression hooks: one pair parameter, the address of the stored k;
//  - the request: its components by case index, 0.0 without components, the
//    empty value when the request does not fit the case;
//  - the cross terms and the quadratic sum over the request.
// A family gives Omega_a R^2, the slope m of a component, its default k_ij
// (InitializeIPMatrix), its temperature terms and extra terms (Mix, or the
// pure-component terms and temperature-dependent k_ij that StandardMix
// runs) and the composition derivative ln phi reads.
//
// The per-call path reads only arrays of its own: the component constants
// and identities by case index, read when finalised and again when the
// component data have changed (ComponentInfo::DataGeneration), and the k_ij
// of every pair, read again when the set's modification count has moved or
// a value behind a pointer handed out for regression has changed. A state
// asked again (the same temperature, request and composition, no parameter
// changed) answers the stored a, so that ln phi and its Z share one
// evaluation.
class CubicAmix : public Property {
public:
    // defaultKey: the set key when the package names none ("pr");
    // acFactor: Omega_a R^2.
    CubicAmix(RegProp* reg, const char* defaultKey, double acFactor);
    void FinalizeProperty() override;
    void ReinitializeProperty() override;
    double Calc(PropertyInfo* info) override;
    // da/dT and d2a/dT2 at the state: analytic where the family's terms give
    // the temperature derivatives of r_i (StandardMix with a request that has
    // no temperature-dependent k_ij or critical constants), else the finite
    // differences of Property.
    double FirstTDerivative(PropertyInfo* info, double* value) override;
    double SecondTDerivative(PropertyInfo* info) override;
    int NumberOfAijforRegression() override { return 1; }
    int NumberOfAijforEstimator() override { return 1; }
    double GetAijEstimate(int) override { return 0.0; }
    double GetOptimizerStep() override { return 0.001; }
    // The address of the stored k of the pair as the first pair-parameter
    // pointer; null outside the case. The pair is watched from then on, so
    // that a value written through the pointer is used at the next call.
    double** GetBinaryAijArray(int i, int j) override;

    // The alpha slope in use for a case index; the empty value outside the case.
    double Slope(int caseIndex) const;
    // dA_i = (d(n^2 a)/dn_i)/(n a) of the request's first n components, from
    // the terms of the last Calc at the same state (a its value); false when
    // they are missing. Here the quadratic rule alone, dA_i = 2 S_i/a from
    // QuadraticSums; a family with further terms gives its own.
    virtual bool CompositionDerivatives(PropertyInfo* info, int n, double a, double* dA) const;
    // S_i = sum_j x_j a_ij of the last Calc for the request's first n
    // components, when the family's dA_i is 2 S_i/a (its a the quadratic sum
    // alone, S by request position in the second half of the result vector);
    // null for any other family or beyond the case.
    const double* QuadraticSums(int n) const {
        const double* v = GetVector();
        return m_quadraticSums && v && n <= m_nc ? v + m_nc : nullptr;
    }
    // a_pq(T) of the last Calc into A (n x n by request position, both
    // orders), where a is the quadratic sum of those terms and the request
    // had n components; false otherwise.
    bool PairTerms(int n, double* A) const;

protected:
    double Kij(int i, int j) const;
    void PutKij(int i, int j, double k, IPEstimationMethods method);
    size_t At(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(m_nc) + j; }

    // The slope m of sqrt(alpha) of a component.
    virtual double AlphaSlope(ComponentInfo* c) const = 0;
    // The family's own terms for m_nc > 0 components, after the set is bound,
    // the defaults filled and the shared pure-component terms formed.
    virtual void FinalizeTerms() = 0;
    virtual void ClearTerms() = 0;
    // a at the request's temperature and composition x; rc: its components,
    // at least one, all in the case.
    virtual double Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc,
                       const double* x) = 0;

    // The mix of the families whose a_ij(T) are (1 - k_ij) sqrt(a_c,i a_c,j)
    // r_i r_j with S_i in the second half of the result vector: the
    // temperature terms (PureTerms, then TemperatureKij and the cross terms
    // for two components or more) are formed again when T or the request's
    // components change, the cross terms alone when a k_ij changed.
    double StandardMix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x);
    // StandardMix at a new temperature T: takes back the terms kept of T
    // (true), or keeps those at hand for a later return before they are
    // formed at T (false). Only where they rest on T alone (see m_otherT).
    bool KeepTemperatureTerms(const std::vector<plat::RequestComponent>& rc, double T, bool sameList, bool reread);
    // r_i, a_ii (diagonal of m_aij and entry p of the result vector) of each
    // request component at T; where the family can, also dr_i/dT and
    // d2r_i/dT2 with m_analyticT set.
    virtual void PureTerms(const std::vector<plat::RequestComponent>&, double) {}
    // Temperature-dependent k_ij written into the set, with their slopes
    // (KijSlopes) for the analytic derivatives. Run when the request holds
    // water or component 54: water and c54 are the case indexes of the first
    // of each in the request, -1 for one that is absent.
    virtual void TemperatureKij(const std::vector<plat::RequestComponent>&, double, int /*water*/,
                                int /*c54*/) {}
    // dk_ij/dT and d2k_ij/dT2 of a pair whose k_ij follows T (both orders);
    // every other pair has none.
    void KijSlopes(int i, int j, double dk, double d2k);
    // The family's defaults for the pairs the set leaves empty: the diagonal
    // takes 0.0 with method diagonal; every pair i < j whose k_ij is empty
    // takes, in both orders, the k and method of rule(i, j, k, method), which
    // may decline the pair (false) and leave it empty.
    template <class Rule>
    void FillEmptyKij(IPEstimationMethods diagonal, Rule&& rule) {
        for (int i = 0; i < m_nc; ++i) PutKij(i, i, 0.0, diagonal);
        for (int i = 0; i < m_nc; ++i) {
            for (int j = i + 1; j < m_nc; ++j) {
                if (!plat::IsEmptyValue(Kij(i, j))) continue;
                double k = 0.0;
                IPEstimationMethods method = IPMethodZeroKij;
                if (!rule(i, j, k, method)) continue;
                PutKij(i, j, k, method);
                PutKij(j, i, k, method);
            }
        }
    }
    ComponentInfo* CaseComponent(int i) const { return m_components[static_cast<size_t>(i)]; }
    // A temperature-dependent k written into both orders of the pair (i, j)
    // with its slopes; a component's pair with itself takes no slopes.
    void PutKijOfT(int i, int j, const plat::KijOfT& kij);

    // The request-ordered a0_pq (when a0Stale), r_p and the diagonal a_pp(T)
    // of StandardMix, which forms the pair terms a_pq(T) as it sums.
    void PackedTerms(const std::vector<plat::RequestComponent>& rc, bool a0Stale);
    // The cross terms a_ij of every pair of the request from m_rootAc and
    // m_sqrtAlpha, with the k of (later, earlier) request component (an empty
    // k, a pair emptied since finalisation, as 0).
    void CrossTerms(const std::vector<plat::RequestComponent>& rc);
    // a = sum_p x_p S_p with S_p = sum_q x_q a_pq over the request; S_p by
    // request position into S.
    double QuadraticSum(const std::vector<plat::RequestComponent>& rc, const double* x, double* S) const;

    int m_nc = 0;
    // Set by a family whose a is the quadratic sum alone, with S_i in the
    // second half of its result vector (see QuadraticSums).
    bool m_quadraticSums = false;
    std::vector<ComponentInfo*> m_components;  // by case index
    // By case index: a_c,i, sqrt(a_c,i) (a family may replace both with
    // effective values at T), the alpha slope and r_i at the last T, with
    // dr_i/dT and d2r_i/dT2 where the family forms them.
    std::vector<double> m_ac;
    std::vector<double> m_rootAc;
    std::vector<double> m_slope;
    std::vector<double> m_sqrtAlpha;
    std::vector<double> m_dSqrtAlpha;
    std::vector<double> m_d2SqrtAlpha;
    std::vector<double> m_aij;  // a_ij(T), nc x nc by case index
    // Component constants by case index, as last read.
    std::vector<long> m_id;
    std::vector<int> m_family;
    std::vector<double> m_tc;
    std::vector<double> m_mw;
    // Hydrogen or helium (effective critical constants at T), by case index;
    // and whether the case holds water or component 54.
    std::vector<char> m_quantum;
    bool m_waterOr54 = false;
    // Hydrogen, helium or water, by case index: a component whose critical
    // constants or alpha a family may form apart from the ordinary rule.
    std::vector<char> m_specialPure;
    // The temperature terms of the last request carry analytic T derivatives.
    bool m_analyticT = false;
    // The last Mix was StandardMix (its pair terms in m_packA, else in m_aij).
    bool m_packed = false;

private:
    void ReadConstants();
    // da/dT and d2a/dT2 of the last evaluation's request at composition x.
    bool TemperatureDerivatives(const double* x, double& da, double& d2a) const;
    double FirstTemperatureDerivative(const double* x) const;
    uint64_t KijCount() const {
        const IPInfo* ip = GetIPInfo();
        return ip ? ip->ModificationCount() : m_ownKCount;
    }
    // Reads every k_ij again when the set (or the own store) was modified or
    // a watched value changed; true when it did. Called several times a
    // call: the common answer, nothing changed and nothing watched, inline.
    bool RefreshKij() {
        if (KijCount() == m_kCount && m_watched.empty()) return false;
        return CheckKij();
    }
    bool CheckKij();
    bool ReadKij();

    const char* m_defaultKey;
    double m_acFactor;
    // k_ij when the case has no usable set: the same defaults, kept here.
    std::vector<double> m_ownK;
    uint64_t m_ownKCount = 1;
    // The k_ij as the cross terms use them (empty as 0), nc x nc, and what
    // they were read from.
    std::vector<double> m_k;
    // StandardMix by request position: a0_pq = (1 - k_pq) sqrt(a_c,p a_c,q)
    // (a_c,p on the diagonal) and a_pq(T), n x n of the last request, with the
    // k_ij reads the a0 were formed from.
    std::vector<double> m_packA0;
    std::vector<double> m_packA;  // zeros on the diagonal, which is apart:
    std::vector<double> m_packD;
    std::vector<double> m_packR;  // r_p by request position
    uint64_t m_packLoads = 0;
    // dk_ij/dT and d2k_ij/dT2 of the last temperature terms, nc x nc, and
    // whether any is set.
    std::vector<double> m_dk;
    std::vector<double> m_d2k;
    bool m_kSlopes = false;
    uint64_t m_kCount = 0;
    uint64_t m_kLoads = 0;
    uint64_t m_componentGeneration = 0;
    // Pair values handed out for regression, with the value last read.
    std::vector<std::pair<const double*, double>> m_watched;
    // StandardMix: the state its temperature terms were formed for. The
    // request version moves whenever Calc resolves other components and
    // whenever the constants are read again.
    double m_lastT = -32767.0;
    uint64_t m_requestVersion = 1;
    uint64_t m_lastRequestVersion = 0;
    // The temperature terms of the two temperatures before the last one (a
    // derivative by T goes back and forth between two or three), kept by
    // StandardMix for the same request and k_ij reads: r_i with its slopes
    // (by case index), a_ii (by request position) and the pair terms. Only
    // where they rest on T alone: no k_ij that follows T, analytic slopes,
    // no effective critical constants of T.
    struct TemperatureTerms {
        bool valid = false;
        double T = 0.0;
        uint64_t requestVersion = 0;
        uint64_t loads = 0;
        uint64_t stamp = 0;
        std::vector<double> sqrtAlpha, dSqrtAlpha, d2SqrtAlpha;
        std::vector<double> aii, diagonal, packA, packR, packD;
    };
    std::array<TemperatureTerms, 2> m_otherT;
    uint64_t m_keptStamp = 0;
    // The last evaluation: its temperature, request, composition, parameter
    // reads and value.
    std::vector<plat::RequestComponent> m_request;
    bool m_evalValid = false;
    double m_evalT = -32767.0;
    std::vector<int> m_evalList;
    std::vector<double> m_evalX;
    uint64_t m_evalKLoads = 0;
    double m_evalA = -32767.0;
    // The call tree whose components m_request and m_evalList hold (0: none).
    uint64_t m_scopeSerial = 0;
};

// Covolume b(x) = sum x_i b_i with b_i = Omega_b R Tc/Pc, m3/kmol. A
// component whose effective critical constants depend on T (hydrogen,
// helium) takes them at each T and keeps the b_i it gives. The container
// holds b_i: by case index once finalised, by request position after a Calc.
class CubicBmix : public Property {
public:
    // The effective critical constants of a component at T; false when its
    // own constants stand.
    using EffectiveCritical = bool (*)(ComponentInfo* c, double T, double& tc, double& pc);
    // bFactor: Omega_b R.
    CubicBmix(RegProp* reg, double bFactor, EffectiveCritical critical);
    void FinalizeProperty() override;
    void ReinitializeProperty() override;
    double Calc(PropertyInfo* info) override;

private:
    void ReadConstants();

    double m_bFactor;
    EffectiveCritical m_critical;
    std::vector<double> m_b;  // by case index
    // By case index: the component, and whether its critical constants
    // depend on T (read with the constants, again when they change).
    std::vector<ComponentInfo*> m_components;
    std::vector<char> m_effective;
    bool m_anyEffective = false;
    uint64_t m_componentGeneration = 0;
    // The last evaluation: temperature, request, composition and value.
    std::vector<plat::RequestComponent> m_request;
    bool m_evalValid = false;
    double m_evalT = -32767.0;
    std::vector<int> m_evalList;
    std::vector<double> m_evalX;
    double m_evalB = -32767.0;
    // The call tree whose components m_request and m_evalList hold (0: none).
    uint64_t m_scopeSerial = 0;
    // The request whose b_i the container holds, by position, and the
    // component data they were read from.
    std::vector<int> m_containerList;
    uint64_t m_containerGeneration = 0;
};

// [Zvap, Zliq] from the family's cubic with a and b of dependencies 0 and 1.
class CubicZfac : public CubicQuantity {
public:
    explicit CubicZfac(RegProp* reg);
    ~CubicZfac() override;
    void FinalizeProperty() override;
    double* VectorCalc(PropertyInfo* info) override;

private:
    std::unique_ptr<CubicEOSSolver> m_solver;
};

// Element 0 (vapour) or 1 (liquid) of the Z vector of dependency 0.
class CubicZview : public CubicQuantity {
public:
    CubicZview(RegProp* reg, int root) : CubicQuantity(reg, root) {}
    double Calc(PropertyInfo* info) override;
};

// Z of the root of lower Gibbs energy (a, b from dependencies 0, 1); records
// phase type Vapour or Liquid1 for the root it gives.
class CubicStableZfac : public CubicQuantity {
public:
    explicit CubicStableZfac(RegProp* reg);
    ~CubicStableZfac() override;
    void FinalizeProperty() override;
    double Calc(PropertyInfo* info) override;

private:
    std::unique_ptr<CubicEOSSolver> m_solver;
};

// V = Z R T/P (density: its reciprocal) with Z from dependency 0, whose
// phase type it takes (the root a stable Z chose).
class CubicVolume : public CubicQuantity {
public:
    CubicVolume(RegProp* reg, bool density) : CubicQuantity(reg, StableRoot), m_density(density) {}
    double Calc(PropertyInfo* info) override;

private:
    bool m_density;
};

// The three pressure-derivative vectors over [Zvap, Zliq]; dependencies Z
// vector, bmix, amix.
class CubicPressureDerivative : public CubicQuantity {
public:
    enum Kind { DpDT, D2pDT2Integral, DpDV };
    CubicPressureDerivative(RegProp* reg, Kind kind);
    void FinalizeProperty() override;
    double* VectorCalc(PropertyInfo* info) override;

private:
    Kind m_kind;
};

// A vector over the case's components (ln phi, ln f, ln gamma), sized when
// finalised and again when the case changes. The regression hooks go to the
// dependency that carries the pair parameters (pairDependency; -1: none, the
// hooks of Property).
class CubicComponentVector : public CubicQuantity {
public:
    CubicComponentVector(RegProp* reg, int pairDependency);
    void FinalizeProperty() override;
    void ReinitializeProperty() override;
    int NumberOfAijforEstimator() override;
    double GetAijEstimate(int i) override;
    double GetOptimizerStep() override;
    double** GetBinaryAijArray(int i, int j) override;

protected:
    int m_size = 0;

private:
    int m_pairDependency;
};

// ln phi_i = beta_i (Z - 1) - ln(Z - B) - (A/B) (dA_i - beta_i) L on the root
// of dependency 0 (Zvfac, Zlfac or StableZfac), with a and dA_i from the
// family's amix (dependency 1, a CubicAmix) and b and b_i from its bmix
// (dependency 2), for every component however small its amount. One body for the
// three roots and every family; it takes the phase type of its Z, so that the
// stable one tells the root its Z chose. Regression hooks go to the amix.
class CubicLnPhi : public CubicComponentVector {
public:
    explicit CubicLnPhi(RegProp* reg) : CubicComponentVector(reg, 1) {}
    double* VectorCalc(PropertyInfo* info) override;
    // ln phi at the state of info (as VectorCalc, its n components summing
    // to 1) with its derivatives on the same root: by P at fixed T and
    // composition into dP (1/kPa), and by the mole numbers at one mole in
    // all into dN (dN[i][j] = d ln phi_i / d n_j, a column of the identity
    // for a component j that is absent). False, nothing written, where the
    // family's a is not the quadratic sum of pair terms or a value fails.
    bool Derivatives(PropertyInfo* info, double* lnphi, double* dP, double** dN);

private:
    // VectorCalc's body; abz (where given) gets the a, b and Z it took.
    double* Evaluate(PropertyInfo* info, double* abz);

    std::vector<double> m_dA;
    std::vector<double> m_pairs;  // scratch of Derivatives: a_pq, then d ln phi_i/d x_j
    std::vector<double> m_columns;  // scratch of Derivatives: the terms of each column j
    Property* m_amixDep = nullptr;  // dependency 1 as last seen, and as an amix
    CubicAmix* m_amix = nullptr;
};

// The vapour and liquid ln phi of a cubic of the quadratic mixing rule at one
// T and P, for composition after composition, both roots in one pass: the
// pair terms a_pq(T) and the b_p are read from the family's quantities once
// (Bind), each composition is then plain arithmetic with the family's own
// root solver and formulas (so the values are those of the two ln phi
// quantities). For a test of many trial phases at one state.
class CubicLnPhiPair {
public:
    CubicLnPhiPair();
    ~CubicLnPhiPair();
    CubicLnPhiPair(const CubicLnPhiPair&) = delete;
    CubicLnPhiPair& operator=(const CubicLnPhiPair&) = delete;
    // vapour and liquid: the package's ln phi of each root (null: none);
    // info: the state, T, P and its components, at a composition of
    // positive amounts. False where the two do not share one family's
    // mixture parameters and Z, or these are not the quadratic rule.
    bool Bind(Property* vapour, Property* liquid, PropertyInfo* info);
    // ln phi of x (the n mole fractions of the bound request, summing to 1)
    // on the vapour and the liquid root (two arrays apart from each other
    // and from x); false where the state has none.
    bool Evaluate(const double* x, double* vapour, double* liquid);
    bool Bound() const { return m_n > 0; }

private:
    std::unique_ptr<CubicEOSSolver> m_solver;
    plat::CubicForm m_form{1, 0};
    int m_n = 0;
    double m_T = 0.0, m_P = 0.0;
    std::vector<double> m_A, m_D, m_b, m_S;  // m_A: zeros on the diagonal, m_D
};

// ln f_i = ln x_i + ln phi_i + ln P from the ln phi of dependency 0, whose
// phase type it takes; x_i = 0 is taken as the smallest positive double.
class CubicFugacity : public CubicComponentVector {
public:
    explicit CubicFugacity(RegProp* reg) : CubicComponentVector(reg, -1) {}
    double* VectorCalc(PropertyInfo* info) override;
};

// ln gamma_i = ln phi_i(mixture) - ln phi_i(pure i) on the same root.
// Regression hooks go to the ln phi quantity.
class CubicGamma : public CubicComponentVector {
public:
    explicit CubicGamma(RegProp* reg) : CubicComponentVector(reg, 0) {}
    void FinalizeProperty() override;
    double* VectorCalc(PropertyInfo* info) override;

private:
    std::vector<double> m_savedX;
    std::vector<double> m_savedLnPhi;
};

// Energies: the ideal-gas value plus the departure of the cubic. Which
// energy, and for which root, comes from the registration row. A stable-root
// energy takes the phase type of dependency 0 (its stable Z or Helmholtz energy).
class CubicEnergy : public CubicQuantity {
public:
    enum Kind { Helmholtz, Entropy, Enthalpy, Gibbs, Internal };
    CubicEnergy(RegProp* reg, Kind kind, int root) : CubicQuantity(reg, root), m_kind(kind) {}
    double Calc(PropertyInfo* info) override;

private:
    double CalcHelmholtz(PropertyInfo* info);
    double CalcEntropy(PropertyInfo* info);
    // The vapour or liquid enthalpy from Z, a, da/dT and b of the amix and
    // bmix its Helmholtz dependency reads; false (nothing computed) when the
    // dependencies are not laid out so.
    bool DirectEnthalpy(PropertyInfo* info, double& result);
    Kind m_kind;
    Property* m_helmholtzDep = nullptr;
    CubicAmix* m_amix = nullptr;
    Property* m_bmix = nullptr;
};

// Cv and Cp of the vapour, liquid or stable root; the stable one records the
// root it chose as phase type Vapour or Liquid1.
class CubicHeatCapacity : public CubicQuantity {
public:
    CubicHeatCapacity(RegProp* reg, bool cp, int root);
    ~CubicHeatCapacity() override;
    void FinalizeProperty() override;
    double Calc(PropertyInfo* info) override;

private:
    bool m_cp;
    std::unique_ptr<CubicEOSSolver> m_solver;  // stable root only
};

// Speed of sound (m/s); -32767.0 when the root is mechanically unstable.
class CubicSpeedOfSound : public CubicQuantity {
public:
    CubicSpeedOfSound(RegProp* reg, int root) : CubicQuantity(reg, root) {}
    double Calc(PropertyInfo* info) override;
};

// Joule-Thomson coefficient (K/kPa) from the enthalpy of dependency 0.
class CubicJouleThomson : public CubicQuantity {
public:
    CubicJouleThomson(RegProp* reg, int root) : CubicQuantity(reg, root) {}
    double Calc(PropertyInfo* info) override;
};

// Excess Gibbs energy or enthalpy: mixture less the mole-fraction average of
// the pure components on the same root (dependency 0 vapour, 1 liquid, or
// dependency 0 alone where the family lists only its root's quantity); the
// Gibbs form also removes the ideal mixing term R T sum x ln x, so that
// Ge = R T sum x ln gamma.
class CubicExcess : public CubicQuantity {
public:
    CubicExcess(RegProp* reg, bool gibbs, int root) : CubicQuantity(reg, root), m_gibbs(gibbs) {}
    double Calc(PropertyInfo* info) override;

private:
    bool m_gibbs;
};
