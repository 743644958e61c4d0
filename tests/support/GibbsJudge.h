// A judge of phase equilibria that owes nothing to the flash engine: it
// takes from the library only the model, the fugacity coefficients (and
// molar volumes) of a FlashThermo over a property package, and finds the
// stable state itself.
//
//   - Stability: Michelsen's tangent-plane distance tm of trial phases
//     against a phase (or a split), minimised by successive substitution
//     from the Wilson vapour and liquid, a phase rich in each component, a
//     phase of equal parts of each pair, and any trials the caller adds.
//   - Splits: the Gibbs energy of 2 or 3 phases minimised over the phase
//     fractions and compositions (Michelsen's multiphase substitution: the
//     phase fractions minimise the convex Q(beta) at fixed ln phi, the
//     compositions follow), started from every trial that lies below the
//     plane; of all splits within the phase limit the one of least Gibbs
//     energy is the stable state.
//   - Boundaries of a phase set along T (fixed P) or P (fixed T): a scan of
//     the number of stable phases, each change bisected until the step is
//     below 1e-9 of the value. The phase that appears is classified by its
//     own density against the others: lighter than every other phase (a
//     bubble point where the rest is one phase), denser than every other
//     (a dew point), or between them. A change in which no phase appears
//     with a vanishing fraction (a three-phase line of a binary, a jump) is
//     bisected all the same and reported as a jump, never dropped.
//   - Answers: Check() takes any answer (T, P, phases with fractions,
//     compositions and the names it was given) and says why it is not the
//     stable state within the phase limit, or nothing when it is.
//
// How to use it (any FlashThermo, e.g. calvex::PackageThermo over a fluid
// package's vapour and liquid packages, as SweepCase::Thermo makes one; the
// judge needs its own instance, not the engine's):
//
//   gibbsjudge::Judge judge(*thermo, molarMasses);      // kg/kmol, or {} for molar densities
//   gibbsjudge::State s = judge.Stable(T, P, z, 3);     // the stable state, <= 3 phases
//   std::string why = judge.Check(answer, z, 3);        // "" when the answer is sound
//   auto b = judge.Boundaries(false, T, z, 3, 10.0, 1e5, 60);  // along P at T
//
// Units: T in K, P in kPa, molar volume in m3/kmol, densities in kg/m3
// (kmol/m3 without molar masses). G is G/RT per mole of feed.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "calvex/FlashEngine.h"

namespace gibbsjudge {

struct Phase {
    double beta = 0.0;
    std::vector<double> x;
    // What the answer calls it: 'V' vapour, 'L' a liquid, 'A' aqueous;
    // '?' where it has no name (the judge's own phases).
    char name = '?';
    double rho = -1.0;  // density, filled by the judge
};

struct State {
    double T = 0.0, P = 0.0;
    std::vector<Phase> phases;
    double g = std::numeric_limits<double>::infinity();  // G/RT per mole of feed
    bool converged = false;
    // The fraction of the phases named vapour.
    double VapourFraction() const {
        double v = 0.0;
        for (const Phase& p : phases)
            if (p.name == 'V') v += p.beta;
        return v;
    }
};

// An answer of the flash engine as the judge takes it: its T, P and phases
// with the names the engine gave them ('V', 'A' aqueous, 'L' any other
// liquid). Only the answer is read.
inline State Answer(const calvex::FlashResult& r) {
    State a;
    a.T = r.T;
    a.P = r.P;
    for (const calvex::FlashPhase& p : r.phases) {
        const char name = p.label == calvex::PhaseLabel::Vapour    ? 'V'
                          : p.label == calvex::PhaseLabel::Aqueous ? 'A'
                                                                   : 'L';
        a.phases.push_back({p.fraction, p.x, name});
    }
    return a;
}

struct Limits {
    double balance = 1e-9;     // |sum beta x - z|
    double lnFugacity = 1e-8;  // ln f of a component between phases
    double plane = 1e-8;       // a trial further below the tangent plane undercuts the phases
    double gibbs = 1e-9;       // G/RT: an answer above the judge's split by more is not the least
    double trivial = 1e-4;     // a trial within this in every ln x of a phase is that phase
    double density = 1e-6;     // relative: densities closer than this are not told apart
};

// A boundary of the phase set along the scanned variable.
struct Boundary {
    double at = 0.0;           // T (K) or P (kPa), bisected to 1e-9 of it
    int below = 0, above = 0;  // phases on the lower and the upper side
    enum Kind { Lighter, Denser, Between, Jump } kind = Jump;
    double rhoNew = -1.0;           // density of the phase that appears
    std::vector<double> rhoOthers;  // densities of the other phases there
    std::vector<double> incipient;  // its composition
    double betaNew = 0.0;           // its fraction at the side where it exists
    const char* KindText() const {
        switch (kind) {
            case Lighter:
                return "lighter phase appears";
            case Denser:
                return "denser phase appears";
            case Between:
                return "phase of middle density appears";
            default:
                return "jump";
        }
    }
};

class Judge {
public:
    Judge(calvex::FlashThermo& thermo, std::vector<double> molarMass = {})
        : m_thermo(thermo), m_nc(thermo.NC()), m_mw(std::move(molarMass)) {}

    Limits limits;
    int NC() const { return m_nc; }
    long Evaluations() const { return m_evaluations; }

    // ln phi of the stable root of the model at (T, P, x), with the molar
    // volume of that root when V is given. One formulation for both phases:
    // the root of least Gibbs energy; else the model of lower Gibbs energy.
    bool LnPhi(double T, double P, const std::vector<double>& x, std::vector<double>& lnPhi,
               double* V = nullptr);
    // Density of a phase (kg/m3, or kmol/m3 without molar masses); -1 when
    // the model gives no volume.
    double Density(double T, double P, const std::vector<double>& x);
    // G/RT per mole of feed of phases at (T, P); +inf when a phase fails.
    double Gibbs(double T, double P, const std::vector<Phase>& phases);

    // The least tm found over the trial set against the tangent plane of
    // the phase ref at (T, P) (of every phase, when they share one plane),
    // with the trial's composition. Trials that end on ref itself do not
    // count. extra: further trial compositions.
    double LeastTm(double T, double P, const std::vector<double>& ref,
                   const std::vector<std::vector<double>>& extra = {}, std::vector<double>* trial = nullptr,
                   std::vector<std::vector<double>>* below = nullptr, double plane = -1.0);

    // The stable state of the feed z at (T, P) with at most maxPhases
    // phases: the split of least Gibbs energy the judge finds.
    // plane: how far below the tangent plane a trial must lie to split the
    // phases (limits.plane when not given; Boundaries takes 1e-13, so that
    // an edge is placed where tm changes sign).
    State Stable(double T, double P, const std::vector<double>& z, int maxPhases, double plane = -1.0);

    // Why the answer is not the stable state of z within maxPhases phases:
    // empty when it is. Checked: fractions, material balance, equal
    // fugacities, no trial below the plane (or, at the limit, no split of
    // lower Gibbs energy within it), and the names: a phase named vapour is
    // the lightest, a liquid beside it denser.
    std::string Check(State answer, const std::vector<double>& z, int maxPhases);

    // The boundaries of the phase set of z along T at fixed P (alongT) or
    // along P at fixed T, between lo and hi, scanned in steps (P on a log
    // scale) and each change bisected.
    std::vector<Boundary> Boundaries(bool alongT, double fixed, const std::vector<double>& z, int maxPhases,
                                     double lo, double hi, int steps);

    // Why a saturation answer at `at` (T in K along T, else P in kPa) on the
    // line of its request is not the edge the request means: the first
    // edge, from where the request starts, at which the feed heading on (a
    // bubble temperature heated, a bubble pressure let down, a dew
    // temperature cooled, a dew pressure compressed) forms a phase lighter
    // (beta 0) or denser (beta 1) than every phase it has. edges: the
    // judge's boundaries along that line (Boundaries). An answer the judge's
    // scan did not see (a region narrower than its step) is judged where it
    // stands: behind it the phases the feed has, ahead of it one more, and
    // no edge of that kind before it. Empty when it is that edge.
    // answer: the answer's phases, a further start of the states either
    // side of it (as in EdgeAround).
    std::string EdgeOfRequest(bool alongT, double fixed, double beta, double at, const std::vector<double>& z,
                              int maxPhases, const std::vector<Boundary>& edges, const State* answer = nullptr);

    // The edge of the judge's boundaries along a line that a saturation
    // request on it means (beta 0: a lighter phase forms, 1: a denser one):
    // the first, from where the request starts, at which the feed heading
    // on forms that phase (as EdgeOfRequest reads them); null when none.
    static const Boundary* RequestedEdge(bool alongT, double beta, const std::vector<Boundary>& edges);

    // The edges of the one-phase region (one phase on a side) at which the
    // phase that appears is apart from the feed beyond `apart` in some ln x.
    // (Next to a critical point the feed lies within 1e-10 of its plane over
    // 1e-5 of the value, and the split there need not have a vanishing
    // phase: which edge the line meets, a bubble or a dew point or the
    // critical point where the phases merge, is then beyond the judge.)
    static std::vector<Boundary> OnePhaseEdges(const std::vector<Boundary>& edges, const std::vector<double>& z,
                                               double apart);

    // The edges of the one-phase region of z along T at fixed P (alongT) or
    // along P at fixed T, cheaper than Boundaries: scanned and bisected (to
    // tol of the value) on the sign of the feed's least tm alone, and the
    // split made once, on the split side of each edge, to tell its kind.
    std::vector<Boundary> OnePhaseBoundaries(bool alongT, double fixed, const std::vector<double>& z, int maxPhases,
                                             double lo, double hi, int steps, double tol = 1e-7);

    // The fraction of the lightest phase (by density) of a state of two
    // phases or more: the vapour fraction the judge reads; -1 for one phase.
    static double LightestFraction(const State& s);

    // Where the fraction of the lightest phase of the stable state of z
    // passes beta (0 < beta < 1) along T at fixed P (alongT) or along P at
    // fixed T, between lo and hi scanned in steps (P on a log scale): true
    // with the bracket [a, b] bisected to tol of the value, across which
    // that phase stays one phase (its composition moves by less than 1e-2
    // in ln x) and its fraction by less than 1e-3. A jump over beta (a
    // phase set that changes at finite fractions) is no such point.
    bool FractionCrossing(bool alongT, double fixed, double beta, const std::vector<double>& z, int maxPhases,
                          double lo, double hi, int steps, double& a, double& b, double tol = 1e-7);

    // Why a saturation answer at `at` is not an edge its request means,
    // judged where it stands within 1e-5 of the value (the tolerance of
    // EdgeOfRequest), for an answer whose line was not scanned: 1e-5 ahead
    // (the way the request heads, as in EdgeOfRequest) the stable state has
    // at least two phases and as many as 1e-5 behind, one of them lighter
    // (bubble) or denser (dew) than every phase behind and apart from them.
    // (Next to a critical point the feed lies within 1e-10 of its plane
    // over 1e-5 of P, and the split there has no vanishing phase; at a
    // binary's three-phase line a liquid vanishes as the vapour forms.)
    // Where the line only touches the edge (a bubble pressure at the
    // cricondenbar, a dew pressure at the cricondentherm), a state within
    // 1e-6 of the answer in T or P where the feed lies below its plane, the
    // trial that does lighter (bubble) or denser (dew) than the feed.
    // answer: the answer's phases, which start one more split ahead (a phase
    // of a fraction of 1e-7 beside two others ends, from the judge's own
    // trials, on the split without it).
    std::string EdgeAround(bool alongT, double fixed, double beta, double at, const std::vector<double>& z,
                           int maxPhases, const State* answer = nullptr);

    // Why a saturation answer (beta 0: a bubble point, 1: a dew point) has
    // no incipient phase of its kind, whatever its phases are called: one of
    // fraction 0, apart from every other phase (beyond limits.trivial in
    // some ln x) and lighter (bubble) or denser (dew) than every phase
    // present. Empty when it has one.
    std::string Incipient(const State& a, double beta, const std::vector<double>& z);

    // Enthalpy (kJ/kmol) and entropy (kJ/(kmol K)) per mole of feed of the
    // phases of a state at its T and P, each phase on the root LnPhi takes;
    // false where a property fails.
    bool EnthalpyEntropy(const State& s, double& H, double& S);

    // Successive substitution of a split with the given starting phases
    // (fractions and compositions) to the least Gibbs energy; phases whose
    // fraction vanishes or that merge are dropped.
    // substitutions: at most that many steps of substitution before
    // Newton's method (where a phase's ln phi swings between the model's
    // roots from one step to the next, the substitution can drop a phase
    // that Newton's descent in G keeps).
    State Split(double T, double P, const std::vector<double>& z, std::vector<Phase> start,
                int substitutions = 60);

private:
    // The stable state at (T, P), sought as well from the phases of a state
    // beside it (an answer's, all of them and its bulk ones): within 1e-5
    // of a three-phase line of a near binary the two splits either side
    // differ in G by 1e-6 only, and the judge's own trials can end on the
    // higher (C2/n-C16/n-C18 at 205 kPa, 1e-6 below the line: vapour +
    // liquid, where the two liquids lie 2e-6 lower). Only a lower G
    // replaces the state.
    State StableBeside(double T, double P, const std::vector<double>& z, int maxPhases, const State* near);
    // Trials for a reference phase x.
    std::vector<std::vector<double>> Trials(double T, double P, const std::vector<double>& x);
    // Minimises tm from W against d; the final trial in W; false when ln phi fails.
    bool DlnPhi(double T, double P, const std::vector<double>& n, const std::vector<double>& lnPhi,
                std::vector<std::vector<double>>& J);
    // The phase that appears at an edge, read from the state on its side
    // with more phases (the phase of least fraction), and the edge's kind:
    // lighter, denser or between the others where that phase vanishes at
    // the edge and the other side holds one phase fewer (fewerPhases), else
    // a jump.
    static void Appearing(const State& more, size_t fewerPhases, Boundary& bd);
    static bool Solve(std::vector<std::vector<double>> A, std::vector<double> b, std::vector<double>& x);
    bool Stationary(double T, double P, const std::vector<double>& d, std::vector<double>& W, double& tm);
    // The fractions minimising Michelsen's Q at fixed f_ik = phi_ik^-1 (scaled).
    void Fractions(const std::vector<std::vector<double>>& f, const std::vector<double>& z,
                   std::vector<double>& beta);
    void Densities(State& s);
    static double LnDistance(const std::vector<double>& a, const std::vector<double>& b,
                             const std::vector<double>& z);

    calvex::FlashThermo& m_thermo;
    int m_nc;
    std::vector<double> m_mw;
    long m_evaluations = 0;
};

namespace detail {
inline std::string Format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
    char buf[200];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}
constexpr double kInf = std::numeric_limits<double>::infinity();
}  // namespace detail

inline bool Judge::LnPhi(double T, double P, const std::vector<double>& x, std::vector<double>& lnPhi,
                         double* V) {
    const size_t n = static_cast<size_t>(m_nc);
    lnPhi.assign(n, 0.0);
    ++m_evaluations;
    if (m_thermo.SameFormulation()) {
        if (!m_thermo.LnPhi(calvex::PhaseModel::Stable, T, P, x.data(), lnPhi.data())) return false;
        for (double v : lnPhi)
            if (!std::isfinite(v)) return false;
        return !V || m_thermo.Volume(calvex::PhaseModel::Stable, T, P, x.data(), *V);
    }
    std::vector<double> a(n), b(n);
    const bool okA = m_thermo.LnPhi(calvex::PhaseModel::Vapour, T, P, x.data(), a.data());
    const bool okB = m_thermo.LnPhi(calvex::PhaseModel::Liquid, T, P, x.data(), b.data());
    if (!okA && !okB) return false;
    double gA = 0.0, gB = 0.0;
    for (size_t i = 0; i < n; ++i) {
        gA += x[i] * a[i];
        gB += x[i] * b[i];
    }
    const bool vapour = okA && (!okB || gA <= gB);
    lnPhi = vapour ? a : b;
    return !V || m_thermo.Volume(vapour ? calvex::PhaseModel::Vapour : calvex::PhaseModel::Liquid, T, P,
                                 x.data(), *V);
}

inline double Judge::Density(double T, double P, const std::vector<double>& x) {
    std::vector<double> lnPhi;
    double V = 0.0;
    if (!LnPhi(T, P, x, lnPhi, &V) || !(V > 0.0)) return -1.0;
    double m = 1.0;
    if (m_mw.size() == x.size()) {
        m = 0.0;
        for (size_t i = 0; i < x.size(); ++i) m += x[i] * m_mw[i];
    }
    return m / V;
}

inline double Judge::Gibbs(double T, double P, const std::vector<Phase>& phases) {
    double g = 0.0;
    std::vector<double> lnPhi;
    for (const Phase& p : phases) {
        if (!(p.beta > 0.0)) continue;
        if (!LnPhi(T, P, p.x, lnPhi)) return detail::kInf;
        for (size_t i = 0; i < p.x.size(); ++i)
            if (p.x[i] > 0.0) g += p.beta * p.x[i] * (std::log(p.x[i]) + lnPhi[i]);
    }
    return g;
}

inline double Judge::LnDistance(const std::vector<double>& a, const std::vector<double>& b,
                                const std::vector<double>& z) {
    double d = 0.0;
    for (size_t i = 0; i < z.size(); ++i)
        if (z[i] > 0.0) d = std::max(d, std::fabs(std::log(std::max(a[i], 1e-300) / std::max(b[i], 1e-300))));
    return d;
}

inline std::vector<std::vector<double>> Judge::Trials(double T, double P, const std::vector<double>& x) {
    const size_t n = static_cast<size_t>(m_nc);
    std::vector<std::vector<double>> trials;
    std::vector<double> wv(n), wl(n);
    bool wilson = true;
    for (size_t i = 0; i < n && wilson; ++i) {
        double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
        if (!m_thermo.Critical(static_cast<int>(i), Tc, Pc, Vc, w)) {
            wilson = false;
            break;
        }
        const double K = Pc / P * std::exp(std::min(5.373 * (1.0 + w) * (1.0 - Tc / T), 600.0));
        wv[i] = x[i] * K;
        wl[i] = x[i] / K;
    }
    if (wilson) {
        trials.push_back(wv);
        trials.push_back(wl);
        // The Wilson trials taken further: a gas-rich and a heavy-rich phase.
        std::vector<double> wv2(n), wl2(n);
        for (size_t i = 0; i < n; ++i) {
            wv2[i] = wv[i] * wv[i] / std::max(x[i], 1e-300);
            wl2[i] = wl[i] * wl[i] / std::max(x[i], 1e-300);
        }
        trials.push_back(wv2);
        trials.push_back(wl2);
    }
    // The most volatile component present (least Tc): with each other one
    // in equal parts it starts a trial between the pure ones (a second
    // liquid rich in the gas and one heavy component).
    size_t light = n;
    double tcLight = detail::kInf;
    for (size_t i = 0; i < n; ++i) {
        double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
        if (x[i] > 0.0 && m_thermo.Critical(static_cast<int>(i), Tc, Pc, Vc, w) && Tc < tcLight) {
            tcLight = Tc;
            light = i;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (!(x[i] > 0.0)) continue;
        std::vector<double> w(n, 0.0);
        for (size_t j = 0; j < n; ++j) w[j] = x[j] > 0.0 ? (i == j ? 1.0 : 1e-6) : 0.0;
        trials.push_back(w);
        if (light == n || i == light) continue;
        std::vector<double> h(n, 0.0);
        for (size_t j = 0; j < n; ++j) h[j] = x[j] > 0.0 ? (i == j || light == j ? 0.5 : 1e-6) : 0.0;
        trials.push_back(h);
        // Mostly the gas, a fifth the heavy one: a dense phase of the gas
        // near its mixture critical pressure, which the trials above run
        // past (nitrogen/n-octane at 178 K and 15-17 MPa: a feed of 0.99925
        // nitrogen has a liquid of 0.85-0.9 below its dew point that
        // neither the pure ones nor equal parts reach).
        for (size_t j = 0; j < n; ++j) h[j] = x[j] > 0.0 ? (j == light ? 0.8 : i == j ? 0.2 : 1e-6) : 0.0;
        trials.push_back(h);
        // Nearly the pure gas: a liquid of it below its vapour pressure,
        // whose start of 1 takes the vapour root of lower Gibbs energy and
        // stays there (CO2/n-decane at 258 K and 2254 kPa: a liquid of 0.972
        // CO2 lies 4e-3 below the plane of a dense feed of 0.78 CO2).
        for (size_t j = 0; j < n; ++j) h[j] = x[j] > 0.0 ? (j == light ? 0.95 : i == j ? 0.05 : 1e-6) : 0.0;
        trials.push_back(h);
    }
    return trials;
}

inline bool Judge::DlnPhi(double T, double P, const std::vector<double>& n, const std::vector<double>& lnPhi,
                          std::vector<std::vector<double>>& J) {
    // d ln phi_i / d n_j by forward differences in the amounts (ln phi is
    // of degree zero in them); components absent from n keep a zero column.
    const size_t nc = n.size();
    J.assign(nc, std::vector<double>(nc, 0.0));
    double N = 0.0;
    for (double v : n) N += v;
    std::vector<double> m(n), x(nc), lp;
    for (size_t j = 0; j < nc; ++j) {
        if (!(n[j] > 0.0)) continue;
        const double h = 1e-6 * std::max(n[j], 1e-6 * N);
        m = n;
        m[j] += h;
        const double M = N + h;
        for (size_t i = 0; i < nc; ++i) x[i] = m[i] / M;
        if (!LnPhi(T, P, x, lp)) return false;
        for (size_t i = 0; i < nc; ++i) J[i][j] = (lp[i] - lnPhi[i]) / h;
    }
    return true;
}

inline bool Judge::Solve(std::vector<std::vector<double>> A, std::vector<double> b, std::vector<double>& x) {
    const size_t m = b.size();
    for (size_t c = 0; c < m; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < m; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[p][c])) p = r;
        std::swap(A[c], A[p]);
        std::swap(b[c], b[p]);
        if (!(std::fabs(A[c][c]) > 1e-300)) return false;
        for (size_t r = c + 1; r < m; ++r) {
            const double q = A[r][c] / A[c][c];
            for (size_t k = c; k < m; ++k) A[r][k] -= q * A[c][k];
            b[r] -= q * b[c];
        }
    }
    x.assign(m, 0.0);
    for (size_t c = m; c-- > 0;) {
        double v = b[c];
        for (size_t k = c + 1; k < m; ++k) v -= A[c][k] * x[k];
        x[c] = v / A[c][c];
    }
    for (double v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

inline bool Judge::Stationary(double T, double P, const std::vector<double>& d, std::vector<double>& W,
                              double& tm) {
    const size_t n = static_cast<size_t>(m_nc);
    std::vector<double> w(n), lnPhi;
    tm = detail::kInf;
    // tm of the amounts W (Michelsen's modified distance: negative only
    // where tm of the composition is) and its gradient ln W + ln phi - d.
    auto distance = [&](const std::vector<double>& V, std::vector<double>& lp, std::vector<double>* g) {
        double S = 0.0;
        for (double v : V) S += v;
        if (!(S > 0.0) || !std::isfinite(S)) return detail::kInf;
        for (size_t i = 0; i < n; ++i) w[i] = V[i] / S;
        if (!LnPhi(T, P, w, lp)) return detail::kInf;
        double t = 1.0;
        if (g) g->assign(n, 0.0);
        for (size_t i = 0; i < n; ++i) {
            if (!(V[i] > 0.0)) continue;
            const double gi = std::log(V[i]) + lp[i] - d[i];
            t += V[i] * (gi - 1.0);
            if (g) (*g)[i] = gi;
        }
        return t;
    };
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(d[i])) W[i] = 0.0;
    // Substitution first: W_i = exp(d_i - ln phi_i(w)). Its steps need
    // not lower tm (where ln phi switches between the model's roots on the
    // way they can carry a trial from below the plane onto a phase on it:
    // an N2-rich liquid 0.18 below the plane of an n-decane liquid at
    // 138 K, 1.4 MPa, carried onto the nitrogen vapour beside it), so
    // Newton's descent starts from the least tm the substitution passed
    // (a dense trial beside a dense feed, too, thrown from its own bowl onto
    // the feed: nitrogen with n-octane at 50 MPa and 199 K, tm -0.048 at the
    // start, 0 after one step).
    std::vector<double> least = W;
    double leastTm = detail::kInf;
    for (int it = 0; it < 40; ++it) {
        std::vector<double> g;
        tm = distance(W, lnPhi, &g);
        if (!std::isfinite(tm)) {
            // A step into where the model has no ln phi: back to the least.
            if (!std::isfinite(leastTm)) return false;
            W = least;
            break;
        }
        if (tm < leastTm) {
            leastTm = tm;
            least = W;
        }
        double step = 0.0;
        for (size_t i = 0; i < n; ++i) {
            if (!(W[i] > 0.0)) continue;
            step = std::max(step, std::fabs(g[i]));
            W[i] = std::exp(std::min(d[i] - lnPhi[i], 600.0));
        }
        if (step < 1e-12) {
            if (tm <= leastTm + 1e-10) return true;
            break;
        }
        // A trial that runs off to the trivial solution or to nothing ends here.
        double S = 0.0;
        for (double v : W) S += v;
        if (S < 1e-30) return true;
    }
    {
        std::vector<double> lp;
        if (distance(W, lp, nullptr) > leastTm + 1e-10) W = least;
    }
    // Then Newton in alpha_i = 2 sqrt(W_i), damped until tm falls.
    for (int it = 0; it < 60; ++it) {
        std::vector<double> g;
        tm = distance(W, lnPhi, &g);
        if (!std::isfinite(tm)) return false;
        double gmax = 0.0;
        for (size_t i = 0; i < n; ++i)
            if (W[i] > 0.0) gmax = std::max(gmax, std::fabs(g[i]));
        if (gmax < 1e-12) return true;
        std::vector<std::vector<double>> J;
        if (!DlnPhi(T, P, W, lnPhi, J)) return false;
        std::vector<size_t> idx;
        for (size_t i = 0; i < n; ++i)
            if (W[i] > 0.0) idx.push_back(i);
        const size_t m = idx.size();
        std::vector<std::vector<double>> H(m, std::vector<double>(m));
        std::vector<double> ga(m);
        for (size_t a = 0; a < m; ++a) {
            const size_t i = idx[a];
            ga[a] = std::sqrt(W[i]) * g[i];
            for (size_t b = 0; b < m; ++b) {
                const size_t j = idx[b];
                H[a][b] = std::sqrt(W[i] * W[j]) * J[i][j] + (a == b ? 1.0 + 0.5 * g[i] : 0.0);
            }
        }
        bool moved = false;
        for (double mu = 0.0; mu < 1e8; mu = mu == 0.0 ? 1e-4 : mu * 10.0) {
            std::vector<std::vector<double>> A = H;
            for (size_t a = 0; a < m; ++a) A[a][a] += mu;
            std::vector<double> step, rhs(m);
            for (size_t a = 0; a < m; ++a) rhs[a] = -ga[a];
            if (!Solve(A, rhs, step)) continue;
            std::vector<double> V = W;
            for (size_t a = 0; a < m; ++a) {
                const double alpha = 2.0 * std::sqrt(W[idx[a]]) + step[a];
                V[idx[a]] = std::max(0.25 * alpha * alpha, 1e-300);
            }
            std::vector<double> lp;
            const double t = distance(V, lp, nullptr);
            if (t < tm) {
                W = V;
                moved = true;
                break;
            }
        }
        if (!moved) return true;
    }
    return true;
}

inline double Judge::LeastTm(double T, double P, const std::vector<double>& ref,
                             const std::vector<std::vector<double>>& extra, std::vector<double>* trial,
                             std::vector<std::vector<double>>* below, double plane) {
    if (!(plane >= 0.0)) plane = limits.plane;
    const size_t n = static_cast<size_t>(m_nc);
    std::vector<double> lnPhi, d(n);
    if (!LnPhi(T, P, ref, lnPhi)) return -detail::kInf;
    for (size_t i = 0; i < n; ++i) d[i] = ref[i] > 0.0 ? std::log(ref[i]) + lnPhi[i] : -detail::kInf;
    std::vector<std::vector<double>> trials = Trials(T, P, ref);
    trials.insert(trials.end(), extra.begin(), extra.end());
    double least = detail::kInf;
    for (std::vector<double> W : trials) {
        for (size_t i = 0; i < n; ++i)
            if (!(ref[i] > 0.0)) W[i] = 0.0;
        double tm = 0.0;
        if (!Stationary(T, P, d, W, tm)) continue;
        double S = 0.0;
        for (double v : W) S += v;
        std::vector<double> w(n);
        for (size_t i = 0; i < n; ++i) w[i] = W[i] / S;
        if (LnDistance(w, ref, ref) < limits.trivial) continue;
        // tm of the composition w (Michelsen's tm of amounts is ln S there).
        if (below && tm < -plane) {
            bool seen = false;
            for (const auto& b : *below) seen = seen || LnDistance(b, w, ref) < 1e-3;
            if (!seen) below->push_back(w);
        }
        if (tm < least) {
            least = tm;
            if (trial) *trial = w;
        }
    }
    return least;
}

inline void Judge::Fractions(const std::vector<std::vector<double>>& f, const std::vector<double>& z,
                             std::vector<double>& beta) {
    // Q(beta) = sum_k beta_k - sum_i z_i ln(sum_k beta_k f_ik), convex;
    // Newton steps on the free fractions, a fraction that would go negative
    // held at zero while Q's slope keeps it there.
    const size_t np = f.size(), n = z.size();
    std::vector<double> E(n), g(np);
    std::vector<std::vector<double>> H(np, std::vector<double>(np));
    for (int it = 0; it < 200; ++it) {
        for (size_t i = 0; i < n; ++i) {
            E[i] = 0.0;
            for (size_t k = 0; k < np; ++k) E[i] += beta[k] * f[k][i];
        }
        for (size_t k = 0; k < np; ++k) {
            g[k] = 1.0;
            for (size_t l = 0; l < np; ++l) H[k][l] = 0.0;
            for (size_t i = 0; i < n; ++i) {
                if (!(z[i] > 0.0)) continue;
                g[k] -= z[i] * f[k][i] / E[i];
                for (size_t l = 0; l < np; ++l) H[k][l] += z[i] * f[k][i] * f[l][i] / (E[i] * E[i]);
            }
        }
        std::vector<bool> free(np);
        for (size_t k = 0; k < np; ++k) free[k] = beta[k] > 0.0 || g[k] < 0.0;
        // Solve H dx = -g on the free set (Gaussian elimination).
        std::vector<size_t> idx;
        for (size_t k = 0; k < np; ++k)
            if (free[k]) idx.push_back(k);
        const size_t m = idx.size();
        std::vector<std::vector<double>> A(m, std::vector<double>(m + 1));
        for (size_t a = 0; a < m; ++a) {
            for (size_t b = 0; b < m; ++b) A[a][b] = H[idx[a]][idx[b]] + (a == b ? 1e-14 : 0.0);
            A[a][m] = -g[idx[a]];
        }
        for (size_t c = 0; c < m; ++c) {
            size_t p = c;
            for (size_t r = c + 1; r < m; ++r)
                if (std::fabs(A[r][c]) > std::fabs(A[p][c])) p = r;
            std::swap(A[c], A[p]);
            if (std::fabs(A[c][c]) < 1e-300) continue;
            for (size_t r = c + 1; r < m; ++r) {
                const double q = A[r][c] / A[c][c];
                for (size_t k = c; k <= m; ++k) A[r][k] -= q * A[c][k];
            }
        }
        std::vector<double> dx(m, 0.0);
        for (size_t c = m; c-- > 0;) {
            double s = A[c][m];
            for (size_t k = c + 1; k < m; ++k) s -= A[c][k] * dx[k];
            dx[c] = std::fabs(A[c][c]) > 1e-300 ? s / A[c][c] : 0.0;
        }
        // The longest step that keeps every fraction non-negative, and
        // halving while Q does not fall.
        double t = 1.0;
        for (size_t a = 0; a < m; ++a)
            if (dx[a] < 0.0 && beta[idx[a]] > 0.0) t = std::min(t, -beta[idx[a]] / dx[a]);
        auto Q = [&](const std::vector<double>& b) {
            double q = 0.0;
            for (size_t k = 0; k < np; ++k) q += b[k];
            for (size_t i = 0; i < n; ++i) {
                if (!(z[i] > 0.0)) continue;
                double e = 0.0;
                for (size_t k = 0; k < np; ++k) e += b[k] * f[k][i];
                if (!(e > 0.0)) return detail::kInf;
                q -= z[i] * std::log(e);
            }
            return q;
        };
        const double q0 = Q(beta);
        std::vector<double> next(beta);
        double change = 0.0;
        for (int h = 0; h < 60; ++h) {
            next = beta;
            for (size_t a = 0; a < m; ++a) next[idx[a]] = std::max(0.0, beta[idx[a]] + t * dx[a]);
            if (Q(next) <= q0 + 1e-15 * std::fabs(q0)) break;
            t *= 0.5;
        }
        for (size_t k = 0; k < np; ++k) change = std::max(change, std::fabs(next[k] - beta[k]));
        beta = next;
        if (change < 1e-15) break;
    }
}

inline State Judge::Split(double T, double P, const std::vector<double>& z, std::vector<Phase> start,
                          int substitutions) {
    const size_t n = static_cast<size_t>(m_nc);
    State s;
    s.T = T;
    s.P = P;
    std::vector<std::vector<double>> lnPhi(start.size());
    for (size_t k = 0; k < start.size(); ++k)
        if (!LnPhi(T, P, start[k].x, lnPhi[k])) return s;
    std::vector<double> beta(start.size());
    for (size_t k = 0; k < start.size(); ++k) beta[k] = std::max(start[k].beta, 1e-3);
    std::vector<double> lastBeta(beta);
    std::vector<int> zeros(start.size(), 0);
    bool swinging = false;
    double lastChange = 0.0;
    auto drop = [&](size_t k) {
        lastBeta.erase(lastBeta.begin() + static_cast<long>(k));
        zeros.erase(zeros.begin() + static_cast<long>(k));
        beta.erase(beta.begin() + static_cast<long>(k));
        start.erase(start.begin() + static_cast<long>(k));
        lnPhi.erase(lnPhi.begin() + static_cast<long>(k));
    };
    // Michelsen's multiphase substitution: the fractions minimise the
    // convex Q at fixed ln phi, the compositions follow from them. A phase
    // leaves once its fraction has stayed at zero for three steps: next to
    // an edge the fraction of a phase just formed swings between zero and a
    // little from one step to the next (its ln phi lag behind), and such a
    // phase stays, the substitution then damped by half, and enters
    // Newton's method with the last fraction it had.
    for (int it = 0; it < substitutions; ++it) {
        const size_t np = start.size();
        std::vector<std::vector<double>> f(np, std::vector<double>(n, 0.0));
        for (size_t i = 0; i < n; ++i) {
            double lo = detail::kInf;
            for (size_t k = 0; k < np; ++k) lo = std::min(lo, lnPhi[k][i]);
            for (size_t k = 0; k < np; ++k) f[k][i] = std::exp(-(lnPhi[k][i] - lo));
        }
        Fractions(f, z, beta);
        double change = 0.0;
        for (size_t k = 0; k < np; ++k) {
            std::vector<double> x(n, 0.0);
            double S = 0.0;
            for (size_t i = 0; i < n; ++i) {
                if (!(z[i] > 0.0)) continue;
                double E = 0.0;
                for (size_t l = 0; l < np; ++l) E += beta[l] * f[l][i];
                x[i] = z[i] * f[k][i] / E;
                S += x[i];
            }
            for (size_t i = 0; i < n; ++i) x[i] /= S;
            if (beta[k] > 0.0) lastBeta[k] = beta[k];
            // A substitution still far from settled after 20 steps (a
            // phase whose ln phi cycle between two roots of the model from
            // one step to the next) is damped the same way.
            swinging = swinging || (beta[k] > 0.0 && zeros[k] > 0) || (it >= 20 && lastChange > 1e-2);
            zeros[k] = beta[k] > 0.0 ? 0 : zeros[k] + 1;
            std::vector<double> lp;
            if (!LnPhi(T, P, x, lp)) return s;
            for (size_t i = 0; i < n; ++i)
                if (z[i] > 0.0) change = std::max(change, std::fabs(lp[i] - lnPhi[k][i]));
            start[k].x = x;
            // Once a phase swings, each step goes half way.
            if (swinging)
                for (size_t i = 0; i < n; ++i) lp[i] = 0.5 * (lp[i] + lnPhi[k][i]);
            lnPhi[k] = lp;
        }
        bool dropped = false;
        for (size_t k = 0; k < start.size() && !dropped; ++k)
            for (size_t l = k + 1; l < start.size() && !dropped; ++l)
                if (LnDistance(start[k].x, start[l].x, z) < 1e-5) {
                    beta[k] += beta[l];
                    drop(l);
                    dropped = true;
                }
        for (size_t k = 0; k < start.size() && !dropped && start.size() > 1; ++k)
            if (beta[k] <= 0.0 && zeros[k] >= 3 && it > 20) {
                drop(k);
                dropped = true;
            }
        lastChange = change;
        if (start.size() < 2 || (!dropped && change < 1e-10)) break;
    }
    // Newton on the Gibbs energy in the amounts of all phases but the last
    // (which takes the rest of the feed), damped until G falls.
    std::vector<size_t> comps;
    for (size_t i = 0; i < n; ++i)
        if (z[i] > 0.0) comps.push_back(i);
    // A phase the substitution left swinging at zero enters with the last
    // fraction it had, taken from the largest phase.
    for (size_t k = 0; k < start.size() && start.size() > 1; ++k) {
        if (beta[k] > 0.0 || zeros[k] >= 3 || !(lastBeta[k] > 0.0)) continue;
        size_t big = k == 0 ? 1 : 0;
        for (size_t l = 0; l < start.size(); ++l)
            if (l != k && beta[l] > beta[big]) big = l;
        const double b = std::min(lastBeta[k], 0.1 * beta[big]);
        std::vector<double> x(n, 0.0);
        bool positive = true;
        for (size_t i : comps) {
            x[i] = (beta[big] * start[big].x[i] - b * start[k].x[i]) / (beta[big] - b);
            positive = positive && x[i] > 0.0;
        }
        if (!positive) continue;
        start[big].x = x;
        beta[big] -= b;
        beta[k] = b;
        LnPhi(T, P, start[big].x, lnPhi[big]);
    }
    // Each component's amount in the phase that holds most of it follows
    // from the balance (so that a trace amount in another phase is a
    // variable of its own, never the difference of two large numbers), and
    // each step is cut component by component where it would take an
    // amount below a tenth of what it was: a trace of 1e-12 must not hold
    // back the step of every other component. A step is taken where G
    // falls, or where it stays within the rounding of G while the largest
    // difference in ln f shrinks (next to the minimum G changes by less
    // than its rounding). Converged: ln f equal between the phases within
    // 1e-12 (limits.lnFugacity is 1e-8).
    for (int it = 0; it < 200 && start.size() > 1; ++it) {
        const size_t np = start.size(), m = comps.size();
        std::vector<std::vector<double>> amt(np, std::vector<double>(n, 0.0));
        for (size_t k = 0; k < np; ++k)
            for (size_t i : comps) amt[k][i] = beta[k] * start[k].x[i];
        auto gibbs = [&](const std::vector<std::vector<double>>& A, std::vector<std::vector<double>>* lnf) {
            double g = 0.0;
            if (lnf) lnf->assign(A.size(), std::vector<double>(n, 0.0));
            for (size_t k = 0; k < A.size(); ++k) {
                double N = 0.0;
                for (size_t i : comps) {
                    if (!(A[k][i] > 0.0)) return detail::kInf;
                    N += A[k][i];
                }
                std::vector<double> x(n, 0.0), lp;
                for (size_t i : comps) x[i] = A[k][i] / N;
                if (!LnPhi(T, P, x, lp)) return detail::kInf;
                for (size_t i : comps) {
                    const double l = std::log(x[i]) + lp[i];
                    g += A[k][i] * l;
                    if (lnf) (*lnf)[k][i] = l;
                }
            }
            return g;
        };
        // The phase that holds most of each component, and the variables:
        // the amounts of every other phase.
        std::vector<size_t> dep(m, 0);
        for (size_t a = 0; a < m; ++a)
            for (size_t k = 1; k < np; ++k)
                if (amt[k][comps[a]] > amt[dep[a]][comps[a]]) dep[a] = k;
        // The substitution's fractions and a phase merged into another keep
        // the balance only to their own tolerance; the descent and the Gibbs
        // energies it compares hold the feed's amounts exactly: the phase
        // that holds most of a component takes the rest of the feed. (A split
        // off the balance by 1e-5 lies below the feed's own by the missing
        // amounts' ln f, and a descent that keeps the balance takes no step
        // from it.) The rounding of the amounts is left as it is.
        bool rebalanced = false;
        for (size_t a = 0; a < m; ++a) {
            const size_t i = comps[a];
            double others = 0.0;
            for (size_t k = 0; k < np; ++k)
                if (k != dep[a]) others += amt[k][i];
            if (z[i] - others > 0.0 && std::fabs(z[i] - others - amt[dep[a]][i]) > 1e-13 * z[i]) {
                amt[dep[a]][i] = z[i] - others;
                rebalanced = true;
            }
        }
        for (size_t k = 0; k < np && rebalanced; ++k) {
            double N = 0.0;
            for (size_t i : comps) N += amt[k][i];
            beta[k] = N;
            for (size_t i : comps) start[k].x[i] = amt[k][i] / N;
            LnPhi(T, P, start[k].x, lnPhi[k]);
        }
        std::vector<std::pair<size_t, size_t>> vars;  // (phase, component index)
        for (size_t k = 0; k < np; ++k)
            for (size_t a = 0; a < m; ++a)
                if (k != dep[a]) vars.emplace_back(k, a);
        const size_t dim = vars.size();
        auto gradient = [&](const std::vector<std::vector<double>>& lnf, std::vector<double>* grad) {
            double gm = 0.0;
            if (grad) grad->assign(dim, 0.0);
            for (size_t q = 0; q < dim; ++q) {
                const size_t k = vars[q].first, a = vars[q].second, i = comps[a];
                const double d = lnf[k][i] - lnf[dep[a]][i];
                if (grad) (*grad)[q] = d;
                gm = std::max(gm, std::fabs(d));
            }
            return gm;
        };
        std::vector<std::vector<double>> lnf;
        const double g0 = gibbs(amt, &lnf);
        if (!std::isfinite(g0)) break;
        std::vector<double> grad;
        const double gmax = gradient(lnf, &grad);
        s.converged = gmax < 1e-9;
        if (gmax < 1e-12) break;
        // d ln f_i / d n_j of each phase: delta_ij/n_i - 1/N + d ln phi_i / d n_j.
        std::vector<std::vector<std::vector<double>>> Jf(np);
        bool ok = true;
        for (size_t k = 0; k < np && ok; ++k) {
            std::vector<std::vector<double>> J;
            ok = DlnPhi(T, P, amt[k], lnPhi[k], J);
            double N = 0.0;
            for (size_t i : comps) N += amt[k][i];
            Jf[k].assign(m, std::vector<double>(m));
            for (size_t a = 0; a < m && ok; ++a)
                for (size_t b = 0; b < m; ++b)
                    Jf[k][a][b] = J[comps[a]][comps[b]] - 1.0 / N + (a == b ? 1.0 / amt[k][comps[a]] : 0.0);
        }
        if (!ok) break;
        // A variable n_kb moves n_kb up and n_{dep(b)}b down: the Hessian of
        // G is d(ln f_ka - ln f_{dep(a)}a)/d n_lb over that move.
        std::vector<std::vector<double>> H(dim, std::vector<double>(dim, 0.0));
        for (size_t q = 0; q < dim; ++q)
            for (size_t r = 0; r < dim; ++r) {
                const size_t k = vars[q].first, a = vars[q].second, l = vars[r].first, b = vars[r].second;
                const size_t da = dep[a], db = dep[b];
                const double dk = (k == l ? 1.0 : 0.0) - (k == db ? 1.0 : 0.0);
                const double dd = (da == l ? 1.0 : 0.0) - (da == db ? 1.0 : 0.0);
                H[q][r] = Jf[k][a][b] * dk - Jf[da][a][b] * dd;
            }
        bool moved = false;
        for (double mu = 0.0; mu < 1e12 && !moved; mu = mu == 0.0 ? 1e-6 : mu * 10.0) {
            // Marquardt's damping, each diagonal term by its own size (a
            // trace amount's 1/n is 1e12 times the others': damped by the
            // largest, every other step would vanish).
            std::vector<std::vector<double>> A = H;
            for (size_t q = 0; q < dim; ++q) A[q][q] += mu * std::max(std::fabs(H[q][q]), 1e-300);
            std::vector<double> step, rhs(dim);
            for (size_t q = 0; q < dim; ++q) rhs[q] = -grad[q];
            if (!Solve(A, rhs, step)) continue;
            // The change of every amount, the dependent ones by the balance.
            std::vector<std::vector<double>> dn(np, std::vector<double>(m, 0.0));
            for (size_t q = 0; q < dim; ++q) {
                dn[vars[q].first][vars[q].second] += step[q];
                dn[dep[vars[q].second]][vars[q].second] -= step[q];
            }
            // Cut component by component first, then the whole step alike.
            for (int uniform = 0; uniform < 2 && !moved; ++uniform) {
                std::vector<double> cut(m, 1.0);
                double all = 1.0;
                for (size_t k = 0; k < np; ++k)
                    for (size_t a = 0; a < m; ++a) {
                        const double v = amt[k][comps[a]];
                        if (dn[k][a] < 0.0 && v + dn[k][a] < 0.1 * v) {
                            cut[a] = std::min(cut[a], -0.9 * v / dn[k][a]);
                            all = std::min(all, -0.9 * v / dn[k][a]);
                        }
                    }
                if (uniform) cut.assign(m, all);
                for (double t = 1.0; t > 1e-3 && !moved; t *= 0.25) {
                    std::vector<std::vector<double>> next = amt;
                    for (size_t a = 0; a < m; ++a) {
                        const size_t i = comps[a];
                        double sum = 0.0;
                        for (size_t k = 0; k < np; ++k) {
                            if (k == dep[a]) continue;
                            next[k][i] += t * cut[a] * dn[k][a];
                            sum += next[k][i];
                        }
                        next[dep[a]][i] = z[i] - sum;
                    }
                    std::vector<std::vector<double>> lnf1;
                    const double g1 = gibbs(next, &lnf1);
                    if (!std::isfinite(g1)) continue;
                    const bool falls = g1 < g0;
                    const bool level = g1 <= g0 + 1e-14 * std::max(1.0, std::fabs(g0)) && gradient(lnf1, nullptr) < gmax;
                    if (falls || level) {
                        for (size_t k = 0; k < np; ++k) {
                            double N = 0.0;
                            for (size_t i : comps) N += next[k][i];
                            beta[k] = N;
                            for (size_t i : comps) start[k].x[i] = next[k][i] / N;
                            LnPhi(T, P, start[k].x, lnPhi[k]);
                        }
                        moved = true;
                    }
                }
            }
        }
        if (!moved) break;
        // A phase that vanishes or merges with another leaves the split.
        for (size_t k = 0; k < start.size() && start.size() > 1; ++k)
            for (size_t l = k + 1; l < start.size(); ++l)
                if (LnDistance(start[k].x, start[l].x, z) < 1e-6) {
                    beta[k] += beta[l];
                    drop(l);
                    break;
                }
        for (size_t k = 0; k < start.size() && start.size() > 1; ++k)
            if (beta[k] < 1e-14) drop(k);
    }
    // A phase the fractions left at nothing (the substitution may settle
    // with one held at zero) is no phase of the split.
    for (size_t k = start.size(); k-- > 0 && start.size() > 1;)
        if (!(beta[k] >= 1e-14)) drop(k);
    if (start.size() == 1) {
        start[0].x = z;
        beta[0] = 1.0;
        s.converged = true;
    }
    for (size_t k = 0; k < start.size(); ++k) {
        start[k].beta = beta[k];
        start[k].name = '?';
    }
    s.phases = std::move(start);
    s.g = Gibbs(T, P, s.phases);
    // No split off the feed's balance is a state of the feed.
    for (size_t i = 0; i < n; ++i) {
        double sum = 0.0;
        for (const Phase& p : s.phases) sum += p.beta * p.x[i];
        if (std::fabs(sum - z[i]) > 1e-10) s.g = detail::kInf;
    }
    Densities(s);
    return s;
}

inline void Judge::Densities(State& s) {
    for (Phase& p : s.phases) p.rho = Density(s.T, s.P, p.x);
}

inline State Judge::Stable(double T, double P, const std::vector<double>& z, int maxPhases, double plane) {
    if (!(plane >= 0.0)) plane = limits.plane;
    State one;
    one.T = T;
    one.P = P;
    one.phases.push_back({1.0, z, '?', -1.0});
    one.g = Gibbs(T, P, one.phases);
    one.converged = std::isfinite(one.g);
    Densities(one);
    if (maxPhases < 2) return one;
    std::vector<std::vector<double>> below;
    const double tm = LeastTm(T, P, z, {}, nullptr, &below, plane);
    if (!(tm < -plane)) return one;
    State best = one;
    // The feed lies above a trial's plane: a split of more phases is the
    // state wherever its Gibbs energy is not above the feed's beyond the
    // rounding of G (near an edge the two differ by less than 1e-13).
    auto consider = [&](const State& s) {
        if (s.phases.size() > static_cast<size_t>(maxPhases) || !std::isfinite(s.g)) return;
        const double noise = 1e-14 * std::max(1.0, std::fabs(best.g));
        if (s.g < best.g - noise || (s.phases.size() > best.phases.size() && s.g <= best.g + noise)) best = s;
    };
    // Two phases from each trial below the plane of the feed.
    for (const std::vector<double>& w : below) {
        std::vector<Phase> start{{0.5, w, '?', -1.0}, {0.5, z, '?', -1.0}};
        consider(Split(T, P, z, start));
    }
    // Further phases from trials below the plane of the best split.
    for (int round = 0; round < 2 && static_cast<int>(best.phases.size()) < maxPhases; ++round) {
        if (best.phases.size() < 2) break;
        std::vector<std::vector<double>> under, extra;
        for (const Phase& p : best.phases) extra.push_back(p.x);
        extra.push_back(z);
        const Phase* ref = &best.phases[0];
        for (const Phase& p : best.phases)
            if (p.beta > ref->beta) ref = &p;
        const double t = LeastTm(T, P, ref->x, extra, nullptr, &under, plane);
        if (!(t < -plane)) break;
        const State before = best;
        for (const std::vector<double>& w : under) {
            std::vector<Phase> start = before.phases;
            start.push_back({0.05, w, '?', -1.0});
            // From the substitution, and from Newton's descent after a few
            // of its steps: where the new phase's ln phi swing between the
            // model's roots, the substitution alone drops it (PRSV
            // ethane/n-C14/N2/n-C8/o-xylene at 155.6 K, 11.9 MPa: a third
            // liquid 0.0022 RT below the two).
            consider(Split(T, P, z, start));
            consider(Split(T, P, z, start, 3));
        }
        if (best.g >= before.g - 1e-13) break;
    }
    return best;
}

inline std::string Judge::Check(State a, const std::vector<double>& z, int maxPhases) {
    const size_t n = static_cast<size_t>(m_nc);
    if (a.phases.empty()) return "no phases";
    if (!(a.T > 0.0) || !(a.P > 0.0)) return detail::Format("T %.6g K or P %.6g kPa is no state", a.T, a.P);
    double sum = 0.0;
    for (const Phase& p : a.phases) {
        if (!(p.beta >= -1e-12 && p.beta <= 1.0 + 1e-12))
            return detail::Format("phase fraction %.6g", p.beta);
        if (p.x.size() != n) return "composition of the wrong size";
        sum += p.beta;
    }
    // Under a limit of N phases an answer has at most N, an incipient phase
    // (of fraction 0) among them.
    if (static_cast<int>(a.phases.size()) > maxPhases)
        return detail::Format("%.0f phases under a limit of %.0f", static_cast<double>(a.phases.size()),
                              static_cast<double>(maxPhases));
    if (std::fabs(sum - 1.0) > limits.balance) return detail::Format("phase fractions add up to %.12g", sum);
    double gap = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (const Phase& p : a.phases) s += p.beta * p.x[i];
        gap = std::max(gap, std::fabs(s - z[i]));
    }
    if (gap > limits.balance) return detail::Format("material balance off by %.3g", gap);
    // ln f of each phase on its root of least Gibbs energy. Where two roots
    // of a phase (apart by more than 1e-6 in some ln phi: two states, not one
    // root found twice) lie within 1e-12 of each other in G/RT per mole (a
    // component nearly pure at its own saturation: the nitrogen vapour and
    // the nitrogen liquid of a three-phase line with a trace of ethanol,
    // some 1e-15 apart), rounding cannot tell which root is the phase's, and
    // either makes it a phase of the answer within the plane: the root whose
    // ln f agrees with that of a phase of settled root is taken, for its
    // density as well.
    const auto lnfOf = [&](const Phase& p, const std::vector<double>& lnPhi) {
        std::vector<double> f(n);
        for (size_t i = 0; i < n; ++i) f[i] = std::log(std::max(p.x[i], 1e-300)) + lnPhi[i];
        return f;
    };
    std::vector<std::vector<double>> lnf;
    std::vector<std::vector<std::vector<double>>> tiedLnf(a.phases.size());
    for (size_t k = 0; k < a.phases.size(); ++k) {
        const Phase& p = a.phases[k];
        std::vector<double> lnPhi, lv(n), ll(n);
        if (!LnPhi(a.T, a.P, p.x, lnPhi)) return "the model gives no ln phi for a phase";
        lnf.push_back(lnfOf(p, lnPhi));
        if (m_thermo.LnPhi(calvex::PhaseModel::Vapour, a.T, a.P, p.x.data(), lv.data()) &&
            m_thermo.LnPhi(calvex::PhaseModel::Liquid, a.T, a.P, p.x.data(), ll.data())) {
            double gv = 0.0, gl = 0.0, apart = 0.0;
            for (size_t i = 0; i < n; ++i) {
                gv += p.x[i] * lv[i];
                gl += p.x[i] * ll[i];
                apart = std::max(apart, std::fabs(lv[i] - ll[i]));
            }
            if (std::isfinite(gv) && std::isfinite(gl) && std::fabs(gv - gl) <= 1e-12 && apart > 1e-6)
                tiedLnf[k] = {lnfOf(p, lv), lnfOf(p, ll)};
        }
    }
    // A mole fraction that has underflowed (below 1e-280) carries no ln f.
    const auto apartIn = [&](size_t k, const std::vector<double>& f, size_t l) {
        double d = 0.0;
        for (size_t i = 0; i < n; ++i)
            if (z[i] > 0.0 && a.phases[k].x[i] > 1e-280 && a.phases[l].x[i] > 1e-280)
                d = std::max(d, std::fabs(f[i] - lnf[l][i]));
        return d;
    };
    std::vector<int> root(a.phases.size(), -1);  // 0 vapour, 1 liquid where tied
    size_t settled = 0;
    while (settled < a.phases.size() && !tiedLnf[settled].empty()) ++settled;
    if (settled < a.phases.size())
        for (size_t k = 0; k < a.phases.size(); ++k) {
            if (tiedLnf[k].empty()) continue;
            root[k] = apartIn(k, tiedLnf[k][0], settled) <= apartIn(k, tiedLnf[k][1], settled) ? 0 : 1;
            lnf[k] = tiedLnf[k][static_cast<size_t>(root[k])];
        }
    double worst = 0.0;
    for (size_t k = 1; k < lnf.size(); ++k)
        for (size_t i = 0; i < n; ++i)
            if (z[i] > 0.0 && a.phases[k].x[i] > 1e-280 && a.phases[0].x[i] > 1e-280)
                worst = std::max(worst, std::fabs(lnf[k][i] - lnf[0][i]));
    if (worst > limits.lnFugacity) return detail::Format("fugacities differ by %.3g in ln f", worst);
    // Phases that are one phase twice.
    for (size_t k = 0; k < a.phases.size(); ++k)
        for (size_t l = k + 1; l < a.phases.size(); ++l)
            if (LnDistance(a.phases[k].x, a.phases[l].x, z) < limits.trivial)
                return "two phases of the answer are one phase";
    // The plane: every trial above it, or, at the limit, no split of lower
    // Gibbs energy within it.
    const Phase* ref = &a.phases[0];
    for (const Phase& p : a.phases)
        if (p.beta > ref->beta) ref = &p;
    std::vector<std::vector<double>> extra;
    for (const Phase& p : a.phases) extra.push_back(p.x);
    extra.push_back(z);
    std::vector<double> trial;
    const double tm = LeastTm(a.T, a.P, ref->x, extra, &trial);
    if (tm < -limits.plane) {
        if (static_cast<int>(a.phases.size()) < maxPhases)
            return detail::Format("unstable: a trial lies %.3g below the tangent plane", tm);
        std::vector<Phase> bulk;
        for (const Phase& p : a.phases)
            if (p.beta > 0.0) bulk.push_back(p);
        const double g = Gibbs(a.T, a.P, bulk);
        const State best = Stable(a.T, a.P, z, maxPhases);
        if (best.g < g - limits.gibbs)
            return detail::Format(
                "a split of %.0f phases lies %.3g lower in G/RT (trial %.3g below the plane)",
                static_cast<double>(best.phases.size()), g - best.g, tm);
    }
    // Names: the vapour is the lightest phase.
    Densities(a);
    for (size_t k = 0; k < a.phases.size(); ++k) {
        double V = 0.0;
        if (root[k] >= 0 &&
            m_thermo.Volume(root[k] == 0 ? calvex::PhaseModel::Vapour : calvex::PhaseModel::Liquid, a.T, a.P,
                            a.phases[k].x.data(), V) &&
            V > 0.0) {
            double m = 1.0;
            if (m_mw.size() == n) {
                m = 0.0;
                for (size_t i = 0; i < n; ++i) m += a.phases[k].x[i] * m_mw[i];
            }
            a.phases[k].rho = m / V;
        }
    }
    for (const Phase& v : a.phases) {
        if (v.name != 'V') continue;
        for (const Phase& p : a.phases)
            if (&p != &v && p.rho > 0.0 && v.rho > p.rho * (1.0 + limits.density))
                return detail::Format("the vapour (%.6g) is denser than a liquid (%.6g) beside it", v.rho,
                                      p.rho);
    }
    return std::string();
}

inline void Judge::Appearing(const State& more, size_t fewerPhases, Boundary& bd) {
    size_t k0 = 0;
    for (size_t q = 1; q < more.phases.size(); ++q)
        if (more.phases[q].beta < more.phases[k0].beta) k0 = q;
    const Phase& fresh = more.phases[k0];
    bd.rhoNew = fresh.rho;
    bd.incipient = fresh.x;
    bd.betaNew = fresh.beta;
    bool lighter = true, denser = true;
    for (size_t q = 0; q < more.phases.size(); ++q) {
        if (q == k0) continue;
        bd.rhoOthers.push_back(more.phases[q].rho);
        lighter = lighter && fresh.rho < more.phases[q].rho;
        denser = denser && fresh.rho > more.phases[q].rho;
    }
    const bool vanishing = fresh.beta < 1e-3 && more.phases.size() == fewerPhases + 1;
    bd.kind = !vanishing ? Boundary::Jump
              : lighter  ? Boundary::Lighter
              : denser   ? Boundary::Denser
                         : Boundary::Between;
}

inline std::vector<Boundary> Judge::Boundaries(bool alongT, double fixed, const std::vector<double>& z,
                                               int maxPhases, double lo, double hi, int steps) {
    std::vector<Boundary> out;
    auto state = [&](double v) {
        return alongT ? Stable(v, fixed, z, maxPhases, 1e-13) : Stable(fixed, v, z, maxPhases, 1e-13);
    };
    auto at = [&](int k) {
        const double t = static_cast<double>(k) / static_cast<double>(steps);
        return alongT ? lo + t * (hi - lo) : lo * std::pow(hi / lo, t);
    };
    State prev = state(at(0));
    double prevV = at(0);
    for (int k = 1; k <= steps; ++k) {
        const double v = at(k);
        State cur = state(v);
        if (cur.phases.size() != prev.phases.size()) {
            double a = prevV, b = v;
            State sa = prev, sb = cur;
            // An edge of the one-phase region is bisected on the sign of the
            // feed's least tm alone; the split is made once, at the end.
            const bool onePhaseEdge = std::min(sa.phases.size(), sb.phases.size()) == 1;
            const bool oneAtA = sa.phases.size() == 1;
            bool splitA = false, splitB = false;
            while (b - a > 1e-9 * b) {
                const double m = alongT ? 0.5 * (a + b) : std::sqrt(a * b);
                if (onePhaseEdge) {
                    const double tm = alongT ? LeastTm(m, fixed, z) : LeastTm(fixed, m, z);
                    if ((tm >= -1e-13) == oneAtA) {
                        a = m;
                        splitA = !oneAtA;
                    } else {
                        b = m;
                        splitB = oneAtA;
                    }
                    continue;
                }
                State sm = state(m);
                if (sm.phases.size() == sa.phases.size()) {
                    a = m;
                    sa = sm;
                } else {
                    b = m;
                    sb = sm;
                }
            }
            if (splitA) sa = state(a);
            if (splitB) sb = state(b);
            if (onePhaseEdge && (oneAtA ? sb : sa).phases.size() == 1) {
                // The split at the bisected end is no split (the edge lies
                // within the rounding of tm): the far end's state stands.
                if (oneAtA)
                    sb = cur;
                else
                    sa = prev;
            }
            Boundary bd;
            bd.at = 0.5 * (a + b);
            bd.below = static_cast<int>(sa.phases.size());
            bd.above = static_cast<int>(sb.phases.size());
            // The side with more phases holds the one that appears.
            const State& more = bd.above > bd.below ? sb : sa;
            const State& fewer = bd.above > bd.below ? sa : sb;
            Appearing(more, fewer.phases.size(), bd);
            out.push_back(bd);
        }
        prev = std::move(cur);
        prevV = v;
    }
    return out;
}

inline State Judge::StableBeside(double T, double P, const std::vector<double>& z, int maxPhases,
                                 const State* near) {
    State s = Stable(T, P, z, maxPhases, 1e-13);
    if (!near) return s;
    std::vector<Phase> all, bulk;
    for (Phase p : near->phases) {
        if (p.beta > 0.0) bulk.push_back(p);
        p.beta = std::max(p.beta, 1e-6);
        all.push_back(p);
    }
    for (const std::vector<Phase>* start : {&all, &bulk}) {
        if (start->size() < 2 || static_cast<int>(start->size()) > maxPhases) continue;
        const State t = Split(T, P, z, *start);
        if (t.converged && !t.phases.empty() && t.g < s.g - 1e-12) s = t;
    }
    return s;
}

inline std::string Judge::EdgeOfRequest(bool alongT, double fixed, double beta, double at,
                                        const std::vector<double>& z, int maxPhases,
                                        const std::vector<Boundary>& edges, const State* answer) {
    const bool up = alongT == (beta == 0.0);
    const Boundary::Kind wanted = beta == 0.0 ? Boundary::Lighter : Boundary::Denser;
    auto forms = [&](const Boundary& b) {
        return b.kind == wanted && (up ? b.above > b.below : b.below > b.above);
    };
    auto before = [&](double x, double y) { return up ? x < y : x > y; };
    const double tol = 1e-5 * at;
    const Boundary* first = nullptr;
    for (const Boundary& b : edges)
        if (forms(b) && (!first || before(b.at, first->at))) first = &b;
    if (first && std::fabs(first->at - at) <= tol) return std::string();
    if (first && before(first->at, at))
        return alongT ? detail::Format("not the first edge heading on: the feed forms that phase first at %.6f K",
                                       first->at)
                      : detail::Format("not the first edge heading on: the feed forms that phase first at %.6f kPa",
                                       first->at);
    // The answer lies before the judge's first such edge (or there is none
    // the scan saw): the phase must form there.
    const double d = 1e-6;
    const double behind = up ? at * (1.0 - d) : at * (1.0 + d), ahead = up ? at * (1.0 + d) : at * (1.0 - d);
    const State sb = alongT ? StableBeside(behind, fixed, z, maxPhases, answer)
                            : StableBeside(fixed, behind, z, maxPhases, answer);
    const State sa = alongT ? StableBeside(ahead, fixed, z, maxPhases, answer)
                            : StableBeside(fixed, ahead, z, maxPhases, answer);
    if (sa.phases.size() > sb.phases.size()) return std::string();
    // As many phases either side (a binary's three-phase line: a vapour
    // forms over two liquids and one liquid vanishes at one T or P): ahead
    // a phase lighter (beta 0) or denser (beta 1) than every phase behind,
    // and apart from each of them, forms there.
    for (const Phase& p : sa.phases) {
        bool beyond = p.rho > 0.0, apart = true;
        for (const Phase& q : sb.phases) {
            beyond = beyond && q.rho > 0.0 && (beta == 0.0 ? p.rho < q.rho : p.rho > q.rho);
            apart = apart && LnDistance(p.x, q.x, z) > 1e-3;
        }
        if (beyond && apart && !sb.phases.empty()) return std::string();
    }
    return detail::Format("heading on the feed forms no phase there (%.0f phases behind, %.0f ahead)",
                          static_cast<double>(sb.phases.size()), static_cast<double>(sa.phases.size()));
}

inline const Boundary* Judge::RequestedEdge(bool alongT, double beta, const std::vector<Boundary>& edges) {
    const bool up = alongT == (beta == 0.0);
    const Boundary::Kind wanted = beta == 0.0 ? Boundary::Lighter : Boundary::Denser;
    const Boundary* first = nullptr;
    for (const Boundary& b : edges) {
        if (b.kind != wanted || !(up ? b.above > b.below : b.below > b.above)) continue;
        if (!first || (up ? b.at < first->at : b.at > first->at)) first = &b;
    }
    return first;
}

inline std::vector<Boundary> Judge::OnePhaseEdges(const std::vector<Boundary>& edges, const std::vector<double>& z,
                                                 double apart) {
    std::vector<Boundary> out;
    for (const Boundary& b : edges)
        if (std::min(b.below, b.above) == 1 && b.incipient.size() == z.size() && LnDistance(b.incipient, z, z) > apart)
            out.push_back(b);
    return out;
}

inline std::vector<Boundary> Judge::OnePhaseBoundaries(bool alongT, double fixed, const std::vector<double>& z,
                                                       int maxPhases, double lo, double hi, int steps, double tol) {
    std::vector<Boundary> out;
    auto at = [&](int k) {
        const double t = static_cast<double>(k) / static_cast<double>(steps);
        return alongT ? lo + t * (hi - lo) : lo * std::pow(hi / lo, t);
    };
    auto split = [&](double v) { return (alongT ? LeastTm(v, fixed, z) : LeastTm(fixed, v, z)) < -1e-13; };
    double prevV = at(0);
    bool prev = split(prevV);
    for (int k = 1; k <= steps; ++k) {
        const double v = at(k);
        const bool cur = split(v);
        if (cur != prev) {
            double a = prevV, b = v;
            while (b - a > tol * b) {
                const double m = alongT ? 0.5 * (a + b) : std::sqrt(a * b);
                (split(m) == prev ? a : b) = m;
            }
            // The state on the split side.
            const double w = prev ? a : b;
            const State more = alongT ? Stable(w, fixed, z, maxPhases, 1e-13) : Stable(fixed, w, z, maxPhases, 1e-13);
            if (more.phases.size() > 1) {
                Boundary bd;
                bd.at = 0.5 * (a + b);
                bd.below = prev ? static_cast<int>(more.phases.size()) : 1;
                bd.above = prev ? 1 : static_cast<int>(more.phases.size());
                Appearing(more, 1, bd);
                out.push_back(bd);
            }
        }
        prev = cur;
        prevV = v;
    }
    return out;
}

inline double Judge::LightestFraction(const State& s) {
    if (s.phases.size() < 2) return -1.0;
    const Phase* l = &s.phases[0];
    for (const Phase& p : s.phases)
        if (p.rho < l->rho) l = &p;
    return l->beta;
}

inline bool Judge::FractionCrossing(bool alongT, double fixed, double beta, const std::vector<double>& z,
                                    int maxPhases, double lo, double hi, int steps, double& a, double& b,
                                    double tol) {
    auto state = [&](double v) { return alongT ? Stable(v, fixed, z, maxPhases) : Stable(fixed, v, z, maxPhases); };
    auto at = [&](int k) {
        const double t = static_cast<double>(k) / static_cast<double>(steps);
        return alongT ? lo + t * (hi - lo) : lo * std::pow(hi / lo, t);
    };
    auto lightest = [](const State& s) -> const Phase* {
        if (s.phases.size() < 2) return nullptr;
        const Phase* l = &s.phases[0];
        for (const Phase& p : s.phases)
            if (p.rho < l->rho) l = &p;
        return l;
    };
    State prev = state(at(0));
    double prevV = at(0);
    for (int k = 1; k <= steps; ++k) {
        const double v = at(k);
        State cur = state(v);
        const double fp = LightestFraction(prev), fc = LightestFraction(cur);
        if (fp >= 0.0 && fc >= 0.0 && (fp > beta) != (fc > beta)) {
            double x = prevV, y = v;
            State sx = prev, sy = cur;
            bool ok = true;
            while (ok && y - x > tol * y) {
                const double m = alongT ? 0.5 * (x + y) : std::sqrt(x * y);
                State sm = state(m);
                const double fm = LightestFraction(sm);
                if (fm < 0.0) {
                    ok = false;
                } else if ((fm > beta) == (LightestFraction(sx) > beta)) {
                    x = m;
                    sx = std::move(sm);
                } else {
                    y = m;
                    sy = std::move(sm);
                }
            }
            const Phase* px = lightest(sx);
            const Phase* py = lightest(sy);
            if (ok && px && py && std::fabs(px->beta - beta) < 1e-3 && std::fabs(py->beta - beta) < 1e-3 &&
                LnDistance(px->x, py->x, z) < 1e-2) {
                a = x;
                b = y;
                return true;
            }
        }
        prev = std::move(cur);
        prevV = v;
    }
    return false;
}

inline std::string Judge::EdgeAround(bool alongT, double fixed, double beta, double at,
                                     const std::vector<double>& z, int maxPhases, const State* answer) {
    const bool up = alongT == (beta == 0.0);
    const double d = 1e-5;
    const double behind = up ? at * (1.0 - d) : at * (1.0 + d), ahead = up ? at * (1.0 + d) : at * (1.0 - d);
    const State sb = alongT ? StableBeside(behind, fixed, z, maxPhases, answer)
                            : StableBeside(fixed, behind, z, maxPhases, answer);
    State sa = alongT ? Stable(ahead, fixed, z, maxPhases, 1e-13) : Stable(fixed, ahead, z, maxPhases, 1e-13);
    if (answer && answer->phases.size() > sa.phases.size() && static_cast<int>(answer->phases.size()) <= maxPhases) {
        std::vector<Phase> start = answer->phases;
        for (Phase& p : start) p.beta = std::max(p.beta, 1e-6);
        const State s = Split(sa.T, sa.P, z, start);
        if (s.phases.size() > sa.phases.size() && s.g <= sa.g + 1e-14 * std::max(1.0, std::fabs(sa.g))) sa = s;
    }
    bool formed = sa.phases.size() >= 2 && sa.phases.size() >= sb.phases.size();
    if (formed) {
        formed = false;
        for (const Phase& p : sa.phases) {
            bool beyond = p.rho > 0.0;
            for (const Phase& q : sb.phases)
                beyond = beyond && q.rho > 0.0 && LnDistance(p.x, q.x, z) > limits.trivial &&
                         (beta == 0.0 ? p.rho < q.rho * (1.0 - limits.density) : p.rho > q.rho * (1.0 + limits.density));
            formed = formed || beyond;
        }
    }
    if (formed) return std::string();
    const double T = alongT ? at : fixed, P = alongT ? fixed : at;
    const double rf = Density(T, P, z);
    for (int k = 0; k < 4; ++k) {
        const double f = k % 2 ? 1.0 + 1e-6 : 1.0 - 1e-6;
        const double Tk = k < 2 ? T * f : T, Pk = k < 2 ? P : P * f;
        std::vector<double> trial;
        if (!(LeastTm(Tk, Pk, z, {}, &trial) < -1e-13)) continue;
        const double rt = Density(Tk, Pk, trial);
        if (rt > 0.0 && rf > 0.0 &&
            (beta == 0.0 ? rt < rf * (1.0 - limits.density) : rt > rf * (1.0 + limits.density)))
            return std::string();
    }
    return detail::Format(
        beta == 0.0 ? "the feed forms no lighter phase within 1e-5 heading on (%.0f phases behind, %.0f ahead) nor "
                      "within 1e-6 about it"
                    : "the feed forms no denser phase within 1e-5 heading on (%.0f phases behind, %.0f ahead) nor "
                      "within 1e-6 about it",
        static_cast<double>(sb.phases.size()), static_cast<double>(sa.phases.size()));
}

inline std::string Judge::Incipient(const State& a, double beta, const std::vector<double>& z) {
    for (const Phase& p : a.phases) {
        if (p.beta > 1e-10) continue;
        const double rho = Density(a.T, a.P, p.x);
        bool ok = rho > 0.0;
        for (const Phase& q : a.phases) {
            if (&q == &p || !ok) continue;
            ok = LnDistance(p.x, q.x, z) > limits.trivial;
            if (!(q.beta > 0.0)) continue;
            const double rq = Density(a.T, a.P, q.x);
            ok = ok && rq > 0.0 && (beta == 0.0 ? rho < rq : rho > rq);
        }
        if (ok) return std::string();
    }
    return beta == 0.0 ? "no incipient phase lighter than the others and apart from them"
                       : "no incipient phase denser than the others and apart from them";
}

inline bool Judge::EnthalpyEntropy(const State& s, double& H, double& S) {
    H = S = 0.0;
    const size_t n = static_cast<size_t>(m_nc);
    for (const Phase& p : s.phases) {
        calvex::PhaseModel model = calvex::PhaseModel::Stable;
        if (!m_thermo.SameFormulation()) {
            // The root LnPhi takes: the model of lower Gibbs energy.
            std::vector<double> a(n), b(n);
            const bool okA = m_thermo.LnPhi(calvex::PhaseModel::Vapour, s.T, s.P, p.x.data(), a.data());
            const bool okB = m_thermo.LnPhi(calvex::PhaseModel::Liquid, s.T, s.P, p.x.data(), b.data());
            if (!okA && !okB) return false;
            double gA = 0.0, gB = 0.0;
            for (size_t i = 0; i < n; ++i) {
                gA += p.x[i] * a[i];
                gB += p.x[i] * b[i];
            }
            model = okA && (!okB || gA <= gB) ? calvex::PhaseModel::Vapour : calvex::PhaseModel::Liquid;
        }
        double h = 0.0, e = 0.0;
        if (!m_thermo.Enthalpy(model, s.T, s.P, p.x.data(), h) || !m_thermo.Entropy(model, s.T, s.P, p.x.data(), e))
            return false;
        H += p.beta * h;
        S += p.beta * e;
    }
    return true;
}

}  // namespace gibbsjudge
