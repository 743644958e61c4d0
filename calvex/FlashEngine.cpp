#include "calvex/FlashEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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

namespace calvex {
namespace {

constexpr double kEmpty = -32767.0;
constexpr double kR = 8.31432;  // kJ/(kmol K)
constexpr double R = 8.31432;  // kJ/(kmol K)

bool Given(double v) {
    return v != kEmpty;
}

bool Finite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

double SafeLog(double x) {
    return std::log(std::max(x, 1e-300));
}

FlashResult Failed(HRESULT hr) {
    FlashResult r;
    r.hr = hr;
    return r;
}

// Brent's method on f over [a, b] with f(a) fa and f(b) fb of opposite signs.
// Ends when the bracket is below xtol or f vanishes; false when f fails.
template <class F>
bool Brent(F&& f, double a, double b, double fa, double fb, double xtol, int maxIter, double& root) {
    double c = a, fc = fa, d = b - a, e = d;
    for (int it = 0; it < maxIter; ++it) {
        if ((fb > 0.0) == (fc > 0.0)) {
            c = a;
            fc = fa;
            d = e = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol = 2.0 * 1e-16 * std::fabs(b) + 0.5 * xtol;
        const double m = 0.5 * (c - b);
        if (std::fabs(m) <= tol || fb == 0.0) {
            root = b;
            return true;
        }
        if (std::fabs(e) >= tol && std::fabs(fa) > std::fabs(fb)) {
            double p, q, r;
            const double s = fb / fa;
            if (a == c) {
                p = 2.0 * m * s;
                q = 1.0 - s;
            } else {
                q = fa / fc;
                r = fb / fc;
                p = s * (2.0 * m * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0)
                q = -q;
            else
                p = -p;
            if (2.0 * p < std::min(3.0 * m * q - std::fabs(tol * q), std::fabs(e * q))) {
                e = d;
                d = p / q;
            } else {
                d = m;
                e = m;
            }
        } else {
            d = m;
            e = m;
        }
        a = b;
        fa = fb;
        b += std::fabs(d) > tol ? d : (m > 0.0 ? tol : -tol);
        if (!f(b, fb)) return false;
    }
    root = b;
    return true;
}

// The flash at the root of f in [a, b], f(a) fa and f(b) fb, f leaving its
// flash in last: out of reach where the two signs agree and neither is a root.
// Brent's method ends on the end of its last bracket with the smaller
// residual, most often the point it evaluated last; the flash of the smallest
// residual so far is kept as well, so that a root already evaluated is not
// flashed once more.
template <class F>
FlashResult FlashAtRoot(F&& f, const FlashResult& last, double a, double b, double fa, double fb,
                        double xtol) {
    if ((fa < 0.0) == (fb < 0.0) && fb != 0.0) return Failed(CALVEX_E_FLASHOUTOFREACH);
    double flashed = std::numeric_limits<double>::quiet_NaN();
    double bestX = flashed, bestResidual = std::numeric_limits<double>::infinity();
    FlashResult best;
    auto tracked = [&](double x, double& value) {
        flashed = x;
        if (!f(x, value)) return false;
        if (std::fabs(value) < bestResidual) {
            bestResidual = std::fabs(value);
            bestX = x;
            best = last;
        }
        return true;
    };
    double root = b;
    if (!Brent(tracked, a, b, fa, fb, xtol, 200, root)) return last;
    if (root == flashed) return last;
    if (root == bestX) return best;
    double fr = 0.0;
    f(root, fr);
    return last;
}

}  // namespace

// ---------------------------------------------------------------------------
// Rachford-Rice

double RachfordRice(const double* z, const double* lnK, int n, double beta, double* dg) {
    double g = 0.0, d = 0.0;
    for (int i = 0; i < n; ++i) {
        if (z[i] <= 0.0) continue;
        const double km1 = std::exp(lnK[i]) - 1.0;
        const double den = 1.0 + beta * km1;
        g += z[i] * km1 / den;
        d -= z[i] * km1 * km1 / (den * den);
    }
    if (dg) *dg = d;
    return g;
}

bool SolveRachfordRice(const double* z, const double* lnK, int n, double& beta) {
    double kMax = 0.0, kMin = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        if (z[i] <= 0.0) continue;
        const double K = std::exp(lnK[i]);
        kMax = std::max(kMax, K);
        kMin = std::min(kMin, K);
    }
    if (!(kMax > 1.0) || !(kMin < 1.0)) return false;
    // The poles of g; the root lies strictly between them and g falls
    // monotonically from +inf to -inf.
    double lo = 1.0 / (1.0 - kMax);
    double hi = kMin > 0.0 ? 1.0 / (1.0 - kMin) : 1e300;
    double b = beta;
    if (!(b > lo && b < hi)) b = std::isfinite(hi) && hi < 1e299 ? 0.5 * (lo + hi) : std::max(lo + 1.0, 0.5);
    for (int it = 0; it < 200; ++it) {
        double dg = 0.0;
        const double g = RachfordRice(z, lnK, n, b, &dg);
        if (g == 0.0) break;
        if (g > 0.0)
            lo = b;
        else
            hi = b;
        double next = dg < 0.0 ? b - g / dg : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) next = hi < 1e299 ? 0.5 * (lo + hi) : 2.0 * b - lo;
        const double step = std::fabs(next - b);
        b = next;
        if (step <= 1e-15 * std::max(1.0, std::fabs(b)) || hi - lo <= 1e-15 * std::max(1.0, std::fabs(b))) break;
    }
    beta = b;
    return true;
}

// ---------------------------------------------------------------------------

struct FlashEngine::Work {
    std::vector<double> a, b, c, d, e, f, g;
};

FlashEngine::FlashEngine(FlashThermo& thermo)
    : m_thermo(thermo), m_nc(thermo.NC()), m_work(std::make_unique<Work>()) {}

FlashEngine::~FlashEngine() = default;

bool FlashEngine::EvalPhase(PhaseModel& m, bool choose, double T, double P, const double* x, double* lnPhi) {
    const int n = m_nc;
    if (m == PhaseModel::Stable && !m_thermo.SameFormulation()) choose = true;
    if (choose && m == PhaseModel::Stable && !m_thermo.SameFormulation()) {
        // Two formulations: the phase takes the model of lower Gibbs energy.
        std::vector<double>& other = m_work->g;
        other.resize(static_cast<size_t>(n));
        ++m_evaluations;
        const bool vOk = m_thermo.LnPhi(PhaseModel::Vapour, T, P, x, lnPhi) && Finite(lnPhi, n);
        ++m_evaluations;
        const bool lOk = m_thermo.LnPhi(PhaseModel::Liquid, T, P, x, other.data()) && Finite(other.data(), n);
        if (!vOk && !lOk) return false;
        double gV = 0.0, gL = 0.0;
        for (int i = 0; i < n; ++i) {
            if (x[i] <= 0.0) continue;
            gV += x[i] * lnPhi[i];
            gL += x[i] * other[static_cast<size_t>(i)];
        }
        if (!vOk || (lOk && gL < gV)) {
            std::copy(other.begin(), other.end(), lnPhi);
            m = PhaseModel::Liquid;
        } else {
            m = PhaseModel::Vapour;
        }
        return true;
    }
    ++m_evaluations;
    return m_thermo.LnPhi(m, T, P, x, lnPhi) && Finite(lnPhi, n);
}

bool FlashEngine::WilsonLnK(double T, double P, double* lnK) const {
    for (int i = 0; i < m_nc; ++i) {
        double Tc, Pc, Vc, w;
        if (!m_thermo.Critical(i, Tc, Pc, Vc, w)) return false;
        lnK[i] = std::clamp(std::log(Pc / P) + 5.373 * (1.0 + w) * (1.0 - Tc / T), -600.0, 600.0);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Stability

bool FlashEngine::StabilityTest(double T, double P, const std::vector<FlashPhase>& phases, const double* d, bool all,
                                std::vector<double>& trial, PhaseModel& trialModel, double& tmBest) {
    const int n = m_nc;
    const std::vector<double>& z = phases.front().x;
    std::vector<double> lnK(static_cast<size_t>(n)), W(static_cast<size_t>(n)), lnW(static_cast<size_t>(n)),
        w(static_cast<size_t>(n)), lnPhi(static_cast<size_t>(n)), lnWnew(static_cast<size_t>(n));
    const bool same = m_thermo.SameFormulation();
    const bool haveWilson = WilsonLnK(T, P, lnK.data());
    // The model of a trial phase: liquids only while the liquid split of a
    // bubble point is sought, else the vapour or liquid model asked for, or
    // the root of lower Gibbs energy of one formulation.
    auto modelFor = [&](PhaseModel wanted) {
        return m_liquidOnly ? PhaseModel::Liquid : same ? PhaseModel::Stable : wanted;
    };

    struct Seed {
        std::vector<double> W;
        PhaseModel model;
    };
    std::vector<Seed> seeds;
    std::vector<double> feed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) feed[static_cast<size_t>(i)] = std::exp(d[i]);  // z_i phi_i of the reference
    double feedSum = 0.0;
    for (double v : feed) feedSum += v;
    for (double& v : feed) v /= feedSum;
    if (haveWilson) {
        Seed v{std::vector<double>(static_cast<size_t>(n)), modelFor(PhaseModel::Vapour)};
        Seed l{std::vector<double>(static_cast<size_t>(n)), modelFor(PhaseModel::Liquid)};
        for (int i = 0; i < n; ++i) {
            v.W[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] * std::exp(lnK[static_cast<size_t>(i)]);
            l.W[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] / std::exp(lnK[static_cast<size_t>(i)]);
        }
        seeds.push_back(std::move(v));
        seeds.push_back(std::move(l));
    }
    int positive = 0;
    for (int i = 0; i < n; ++i) positive += z[static_cast<size_t>(i)] > 0.0 ? 1 : 0;
    if (all || !haveWilson) {
        // Trial phases rich in one component find a near-pure incipient phase
        // (water beside hydrocarbons) that the Wilson estimates miss.
        for (int k = 0; k < n; ++k) {
            if (z[static_cast<size_t>(k)] <= 0.0 || positive < 2) continue;
            Seed s{std::vector<double>(static_cast<size_t>(n)), modelFor(PhaseModel::Liquid)};
            for (int i = 0; i < n; ++i)
                s.W[static_cast<size_t>(i)] = i == k ? 0.999 : 0.001 * z[static_cast<size_t>(i)];
            seeds.push_back(std::move(s));
        }
        if (!same && !haveWilson && !m_liquidOnly) {
            Seed s{z, PhaseModel::Vapour};
            seeds.push_back(std::move(s));
        }
    }

    tmBest = 0.0;
    bool found = false;
    for (Seed& seed : seeds) {
        PhaseModel model = seed.model;
        for (int i = 0; i < n; ++i) {
            W[static_cast<size_t>(i)] = seed.W[static_cast<size_t>(i)];
            lnW[static_cast<size_t>(i)] = SafeLog(W[static_cast<size_t>(i)]);
        }
        DomEigenAccel accel(n, 2, true, false, false);
        accel.StartingIteration(4);
        accel.MaxAccelFrequency(4);
        double tm = 0.0;
        bool trivial = false;
        bool converged = false;
        for (int it = 0; it < 300; ++it) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i) sum += W[static_cast<size_t>(i)];
            if (!(sum > 0.0) || !std::isfinite(sum)) break;
            for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
            if (!EvalPhase(model, false, T, P, w.data(), lnPhi.data())) break;
            tm = 1.0;
            double change = 0.0;
            for (int i = 0; i < n; ++i) {
                if (z[static_cast<size_t>(i)] <= 0.0) {
                    lnWnew[static_cast<size_t>(i)] = -1e3;
                    continue;
                }
                const double Wi = W[static_cast<size_t>(i)];
                tm += Wi * (lnW[static_cast<size_t>(i)] + lnPhi[static_cast<size_t>(i)] - d[i] - 1.0);
                lnWnew[static_cast<size_t>(i)] = d[i] - lnPhi[static_cast<size_t>(i)];
                change = std::max(change, std::fabs(lnWnew[static_cast<size_t>(i)] - lnW[static_cast<size_t>(i)]));
            }
            // The trial has fallen onto a phase already present.
            for (const FlashPhase& ph : phases) {
                double r = 0.0;
                for (int i = 0; i < n; ++i) {
                    if (z[static_cast<size_t>(i)] <= 0.0) continue;
                    const double diff = SafeLog(w[static_cast<size_t>(i)]) - SafeLog(ph.x[static_cast<size_t>(i)]);
                    r += diff * diff;
                }
                // Near the trivial solution a positive tm means the trial sits
                // in its basin: it ends there.
                if ((r < 1e-6 && tm > -1e-8) || (r < 1e-4 && tm > 0.0)) trivial = true;
            }
            if (trivial) break;
            if (change < 1e-10) {
                converged = true;
                break;
            }
            // Substitution lowers tm at every step and the steps shrink: a
            // trial still well above the tangent plane when its steps are
            // this small cannot end below it.
            if (tm > 1e-3 && change < 1e-6) break;
            if (tm < -1e-3 && it >= 3) {
                converged = true;  // clearly unstable: a good enough start for the split
                break;
            }
            accel.Accelerate(lnWnew.data());
            for (int i = 0; i < n; ++i) {
                lnW[static_cast<size_t>(i)] = std::min(lnWnew[static_cast<size_t>(i)], 50.0);
                W[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] > 0.0 ? std::exp(lnW[static_cast<size_t>(i)]) : 0.0;
            }
        }
        // Substitution crawls where the trial nears the feed close to a
        // critical point or the cricondenbar: a trial still near the
        // tangent plane is finished by Newton steps.
        if (!converged && !trivial && std::fabs(tm) < 1e-4 && !m_liquidOnly) {
            double tmNewton = tm;
            if (NewtonStability(T, P, z, d, model, W, tmNewton) && tmNewton < tm) {
                double sum = 0.0;
                for (int i = 0; i < n; ++i) sum += W[static_cast<size_t>(i)];
                for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
                double r = 0.0;
                for (int i = 0; i < n; ++i) {
                    if (z[static_cast<size_t>(i)] <= 0.0) continue;
                    const double diff = SafeLog(w[static_cast<size_t>(i)]) - SafeLog(z[static_cast<size_t>(i)]);
                    r += diff * diff;
                }
                tm = tmNewton;
                trivial = r < 1e-10;
            }
        }
        if (trivial) continue;
        if (tm < -1e-8 && tm < tmBest) {
            tmBest = tm;
            trial = w;
            trialModel = model;
            found = true;
            if (tm < -1e-6) break;  // one clear instability is enough to split
        }
    }
    return found;
}

// Second-order minimisation of the tangent-plane distance of a trial phase
// of mole numbers W (Michelsen 1982): in alpha_i = 2 sqrt(W_i) the gradient
// is sqrt(W_i) g_i with g_i = ln W_i + ln phi_i(w) - d_i and the Hessian
// delta_ij + sqrt(W_i W_j) d ln phi_i/d W_j (by differences), shifted until
// its Cholesky factor exists; each step halved until tm falls. W and tm out.
bool FlashEngine::NewtonStability(double T, double P, const std::vector<double>& z, const double* d,
                                  PhaseModel model, std::vector<double>& W, double& tmOut) {
    const int n = m_nc;
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0 && W[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    if (m < 2) return false;
    const size_t un = static_cast<size_t>(n), um = static_cast<size_t>(m);
    std::vector<double> w(un, 0.0), lnPhi(un), lnPhi2(un), g(un), Wt(un), H(um * um), L(um * um), step(um);
    // tm of W with its ln phi into lnPhi.
    auto evaluate = [&](const std::vector<double>& Wv, double& tmv) -> bool {
        double sum = 0.0;
        for (int i : act) sum += Wv[static_cast<size_t>(i)];
        for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = Wv[static_cast<size_t>(i)] / sum;
        PhaseModel mm = model;
        if (!EvalPhase(mm, false, T, P, w.data(), lnPhi.data())) return false;
        tmv = 1.0;
        for (int i : act) {
            const size_t ui = static_cast<size_t>(i);
            g[ui] = std::log(Wv[ui]) + lnPhi[ui] - d[i];
            tmv += Wv[ui] * (g[ui] - 1.0);
        }
        return std::isfinite(tmv);
    };
    double tm = 0.0;
    if (!evaluate(W, tm)) return false;
    for (int it = 0; it < 40; ++it) {
        double gmax = 0.0;
        for (int i : act) gmax = std::max(gmax, std::fabs(g[static_cast<size_t>(i)]));
        if (gmax < 1e-11) break;
        const std::vector<double> lnPhi0 = lnPhi, g0 = g;
        double sum = 0.0;
        for (int i : act) sum += W[static_cast<size_t>(i)];
        for (int c = 0; c < m; ++c) {
            const size_t j = static_cast<size_t>(act[static_cast<size_t>(c)]);
            const double h = 1e-6 * W[j];
            for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = (W[static_cast<size_t>(i)] + (static_cast<size_t>(i) == j ? h : 0.0)) / (sum + h);
            PhaseModel mm = model;
            if (!EvalPhase(mm, false, T, P, w.data(), lnPhi2.data())) return false;
            for (int r = 0; r < m; ++r) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                H[static_cast<size_t>(r * m + c)] = std::sqrt(W[i] * W[j]) * (lnPhi2[i] - lnPhi0[i]) / h;
            }
        }
        for (int r = 0; r < m; ++r) {
            for (int c = 0; c < r; ++c) {
                const double v = 0.5 * (H[static_cast<size_t>(r * m + c)] + H[static_cast<size_t>(c * m + r)]);
                H[static_cast<size_t>(r * m + c)] = H[static_cast<size_t>(c * m + r)] = v;
            }
            H[static_cast<size_t>(r * m + r)] += 1.0;
        }
        double shift = 0.0;
        bool factored = false;
        for (int attempt = 0; attempt < 40 && !factored; ++attempt) {
            factored = true;
            for (int r = 0; r < m && factored; ++r)
                for (int c = 0; c <= r; ++c) {
                    double v = H[static_cast<size_t>(r * m + c)] + (r == c ? shift : 0.0);
                    for (int k = 0; k < c; ++k) v -= L[static_cast<size_t>(r * m + k)] * L[static_cast<size_t>(c * m + k)];
                    if (r == c) {
                        if (!(v > 0.0)) {
                            factored = false;
                            break;
                        }
                        L[static_cast<size_t>(r * m + r)] = std::sqrt(v);
                    } else {
                        L[static_cast<size_t>(r * m + c)] = v / L[static_cast<size_t>(c * m + c)];
                    }
                }
            if (!factored) shift = shift == 0.0 ? 1e-6 : shift * 10.0;
        }
        if (!factored) return false;
        for (int r = 0; r < m; ++r) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
            double v = -std::sqrt(W[i]) * g0[i];
            for (int k = 0; k < r; ++k) v -= L[static_cast<size_t>(r * m + k)] * step[static_cast<size_t>(k)];
            step[static_cast<size_t>(r)] = v / L[static_cast<size_t>(r * m + r)];
        }
        for (int r = m - 1; r >= 0; --r) {
            double v = step[static_cast<size_t>(r)];
            for (int k = r + 1; k < m; ++k) v -= L[static_cast<size_t>(k * m + r)] * step[static_cast<size_t>(k)];
            step[static_cast<size_t>(r)] = v / L[static_cast<size_t>(r * m + r)];
        }
        bool accepted = false;
        for (double t = 1.0; t > 1e-6 && !accepted; t *= 0.5) {
            Wt = W;
            bool positive = true;
            for (int r = 0; r < m; ++r) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                const double alpha = 2.0 * std::sqrt(W[i]) + t * step[static_cast<size_t>(r)];
                Wt[i] = 0.25 * alpha * alpha;
                positive = positive && alpha > 0.0;
            }
            double tmt = 0.0;
            if (!positive || !evaluate(Wt, tmt)) continue;
            if (tmt <= tm + 1e-15) {
                W = Wt;
                tm = tmt;
                accepted = true;
            }
        }
        if (!accepted) {
            if (!evaluate(W, tm)) return false;
            break;
        }
    }
    tmOut = tm;
    return true;
}

// ---------------------------------------------------------------------------
// Phase splits

HRESULT FlashEngine::TwoPhaseSplit(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                                   int& iterations, double& residual, bool convexFallback) {
    const std::vector<FlashPhase> start = ph;
    HRESULT hr = SubstituteAndMinimise(T, P, z, ph, iterations, residual);
    if (hr != CALVEX_E_FLASHNOTCONVERGED || !convexFallback) return hr;
    // The second-order stage can stall far from the split when it starts
    // from a poor one (a hydrocarbon liquid and water beside a vapour that
    // the next test adds): successive substitution on Michelsen's convex
    // phase-split function, which converges from any start, takes over.
    ph = start;
    hr = MultiPhaseSplit(T, P, z, ph, iterations, residual);
    if (FAILED(hr) || ph.size() != 1) return hr;
    // No split after all: the feed is one phase.
    ph[0].x = z;
    ph[0].fraction = 1.0;
    return EvalPhase(ph[0].model, false, T, P, z.data(), ph[0].lnPhi.data()) ? S_OK : CALVEX_E_PROPERTYFAILED;
}

HRESULT FlashEngine::SubstituteAndMinimise(double T, double P, const std::vector<double>& z,
                                           std::vector<FlashPhase>& ph, int& iterations, double& residual) {
    const int n = m_nc;
    FlashPhase& A = ph[0];
    FlashPhase& B = ph[1];
    std::vector<double> lnK(static_cast<size_t>(n)), lnKnew(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        lnK[static_cast<size_t>(i)] = A.lnPhi[static_cast<size_t>(i)] - B.lnPhi[static_cast<size_t>(i)];
    double beta = 0.5;
    DomEigenAccel accel(n, 2, true, false, false);
    accel.StartingIteration(5);
    accel.MaxAccelFrequency(5);

    // One substitution: the split of the current K and ln K of its phases.
    auto step = [&](const std::vector<double>& lk, std::vector<double>& out, bool& single) -> bool {
        single = false;
        if (!SolveRachfordRice(z.data(), lk.data(), n, beta)) {
            single = true;
            return true;
        }
        double sA = 0.0, sB = 0.0;
        for (int i = 0; i < n; ++i) {
            const double K = std::exp(lk[static_cast<size_t>(i)]);
            const double xa = z[static_cast<size_t>(i)] / (1.0 + beta * (K - 1.0));
            A.x[static_cast<size_t>(i)] = xa;
            B.x[static_cast<size_t>(i)] = K * xa;
            sA += xa;
            sB += K * xa;
        }
        for (int i = 0; i < n; ++i) {
            A.x[static_cast<size_t>(i)] /= sA;
            B.x[static_cast<size_t>(i)] /= sB;
        }
        if (!EvalPhase(A.model, false, T, P, A.x.data(), A.lnPhi.data())) return false;
        if (!EvalPhase(B.model, false, T, P, B.x.data(), B.lnPhi.data())) return false;
        for (int i = 0; i < n; ++i)
            out[static_cast<size_t>(i)] =
                z[static_cast<size_t>(i)] > 0.0 ? A.lnPhi[static_cast<size_t>(i)] - B.lnPhi[static_cast<size_t>(i)] : 0.0;
        return true;
    };

    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    double prev = 1e300;
    int slow = 0;
    bool single = false;
    bool converged = false;
    bool toNewton = false;
    // The last split with both phases present, the start of the Newton stage.
    double goodBeta = -1.0;
    std::vector<double> goodA, goodB;
    int it = 0;
    for (; it < 1000; ++it) {
        if (!step(lnK, lnKnew, single)) return CALVEX_E_PROPERTYFAILED;
        if (single) break;
        if (beta > 0.0 && beta < 1.0) {
            goodBeta = beta;
            goodA = A.x;
            goodB = B.x;
        }
        double err = 0.0, kMax = 0.0;
        for (int i = 0; i < n; ++i) {
            if (z[static_cast<size_t>(i)] <= 0.0) continue;
            err = std::max(err, std::fabs(lnK[static_cast<size_t>(i)] - lnKnew[static_cast<size_t>(i)]));
            kMax = std::max(kMax, std::fabs(lnKnew[static_cast<size_t>(i)]));
        }
        residual = err;
        if (err < tol) {
            converged = true;
            break;
        }
        // Substitution that slows down, drifts towards equal phases or leaves
        // the physical range of beta is handed to the Newton stage.
        slow = err > 0.6 * prev && it > 10 ? slow + 1 : 0;
        prev = err;
        if (slow >= 3 || kMax < 0.02 || (it > 5 && !(beta > 0.0 && beta < 1.0) && goodBeta > 0.0)) {
            toNewton = true;
            break;
        }
        lnK = lnKnew;
        accel.Accelerate(lnK.data());
    }
    iterations = it;
    if (!converged && !single && (toNewton || it >= 1000)) {
        if (goodBeta <= 0.0) {
            // No split inside the physical range yet: start from a little of
            // the trial phase.
            goodB = ph[1].x;
            goodBeta = 1.0;
            for (int i = 0; i < n; ++i)
                if (goodB[static_cast<size_t>(i)] > 0.0)
                    goodBeta = std::min(goodBeta, 0.5 * z[static_cast<size_t>(i)] / goodB[static_cast<size_t>(i)]);
            goodBeta = std::min(goodBeta, 0.1);
            goodA.assign(static_cast<size_t>(n), 0.0);
            for (int i = 0; i < n; ++i)
                goodA[static_cast<size_t>(i)] =
                    (z[static_cast<size_t>(i)] - goodBeta * goodB[static_cast<size_t>(i)]) / (1.0 - goodBeta);
        }
        const HRESULT hr = MinimiseGibbs(T, P, z, A, B, goodBeta, goodA, goodB, iterations, residual);
        if (hr == S_OK) {
            beta = goodBeta;
            converged = true;
        } else if (hr == S_FALSE) {
            single = true;
        } else {
            return hr;
        }
    }
    if (single) {
        // No split: the feed is one phase of the model of the larger side.
        FlashPhase keep = beta > 0.5 ? B : A;
        keep.x = z;
        keep.fraction = 1.0;
        if (!EvalPhase(keep.model, false, T, P, keep.x.data(), keep.lnPhi.data())) return CALVEX_E_PROPERTYFAILED;
        ph.assign(1, keep);
        return S_OK;
    }
    if (!converged) return CALVEX_E_FLASHNOTCONVERGED;
    A.fraction = 1.0 - beta;
    B.fraction = beta;
    if (beta <= 0.0 || beta >= 1.0) {
        FlashPhase keep = beta >= 1.0 ? B : A;
        keep.x = z;
        keep.fraction = 1.0;
        if (!EvalPhase(keep.model, false, T, P, keep.x.data(), keep.lnPhi.data())) return CALVEX_E_PROPERTYFAILED;
        ph.assign(1, keep);
    }
    return S_OK;
}

HRESULT FlashEngine::MinimiseGibbs(double T, double P, const std::vector<double>& z, FlashPhase& A, FlashPhase& B,
                                   double& beta, std::vector<double>& xA, std::vector<double>& xB, int& iterations,
                                   double& residual) {
    // Newton steps on the mole numbers v of phase B (l = z - v in phase A)
    // that lower the Gibbs energy of the split: g_i = ln f_i(B) - ln f_i(A),
    // H_ij = d ln f_i(B)/d v_j + d ln f_i(A)/d l_j, the composition
    // derivatives of ln phi by differences, the Hessian shifted until its
    // Cholesky factor exists, and a step halved until G falls (Michelsen's
    // second-order stage). The trivial solution, a saddle of G when the feed
    // is unstable, does not attract it.
    const int n = m_nc;
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    std::vector<double> v(static_cast<size_t>(n), 0.0), l(static_cast<size_t>(n), 0.0);
    for (int i : act) {
        v[static_cast<size_t>(i)] = beta * xB[static_cast<size_t>(i)];
        l[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] - v[static_cast<size_t>(i)];
        if (!(l[static_cast<size_t>(i)] > 0.0) || !(v[static_cast<size_t>(i)] > 0.0)) {
            v[static_cast<size_t>(i)] = 0.5 * z[static_cast<size_t>(i)] * beta * 2.0;
            l[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] - v[static_cast<size_t>(i)];
        }
    }
    (void)xA;
    std::vector<double> xa(static_cast<size_t>(n)), xb(static_cast<size_t>(n)), pa(static_cast<size_t>(n)),
        pb(static_cast<size_t>(n)), g(static_cast<size_t>(n)), tmp(static_cast<size_t>(n)), tmpPhi(static_cast<size_t>(n)), tmpPhi2(static_cast<size_t>(n)),
        H(static_cast<size_t>(m * m)), L(static_cast<size_t>(m * m)), dv(static_cast<size_t>(m)), vNew(static_cast<size_t>(n)),
        lNew(static_cast<size_t>(n));
    // G/RT of a split and its phases' ln phi.
    auto gibbs = [&](const std::vector<double>& vv, const std::vector<double>& ll, double& G) -> bool {
        double V = 0.0, Lq = 0.0;
        for (int i : act) {
            V += vv[static_cast<size_t>(i)];
            Lq += ll[static_cast<size_t>(i)];
        }
        for (int i = 0; i < n; ++i) {
            xb[static_cast<size_t>(i)] = vv[static_cast<size_t>(i)] / V;
            xa[static_cast<size_t>(i)] = ll[static_cast<size_t>(i)] / Lq;
        }
        if (!EvalPhase(B.model, false, T, P, xb.data(), pb.data())) return false;
        if (!EvalPhase(A.model, false, T, P, xa.data(), pa.data())) return false;
        G = 0.0;
        for (int i : act) {
            G += vv[static_cast<size_t>(i)] * (SafeLog(xb[static_cast<size_t>(i)]) + pb[static_cast<size_t>(i)]);
            G += ll[static_cast<size_t>(i)] * (SafeLog(xa[static_cast<size_t>(i)]) + pa[static_cast<size_t>(i)]);
        }
        return true;
    };
    // d ln f_i / d n_j of one phase of mole numbers nn, ln phi phi0, into column-major D (added).
    auto addJacobian = [&](PhaseModel model, const std::vector<double>& nn, const std::vector<double>& phi0) -> bool {
        double N = 0.0;
        for (int i : act) N += nn[static_cast<size_t>(i)];
        (void)phi0;
        for (int c = 0; c < m; ++c) {
            const int j = act[static_cast<size_t>(c)];
            // Central differences: near a critical point the Hessian is almost
            // singular and a one-sided difference stalls the Newton steps.
            const double h = 1e-5 * std::max(nn[static_cast<size_t>(j)], 1e-10);
            for (int side = 0; side < 2; ++side) {
                const double dh = side == 0 ? h : -h;
                const double Np = N + dh;
                for (int i = 0; i < n; ++i)
                    tmp[static_cast<size_t>(i)] = (nn[static_cast<size_t>(i)] + (i == j ? dh : 0.0)) / Np;
                PhaseModel mm = model;
                if (!EvalPhase(mm, false, T, P, tmp.data(), side == 0 ? tmpPhi.data() : tmpPhi2.data())) return false;
            }
            for (int r = 0; r < m; ++r) {
                const int i = act[static_cast<size_t>(r)];
                const double dPhi = (tmpPhi[static_cast<size_t>(i)] - tmpPhi2[static_cast<size_t>(i)]) / (2.0 * h);
                H[static_cast<size_t>(r * m + c)] += (i == j ? 1.0 / nn[static_cast<size_t>(i)] : 0.0) - 1.0 / N + dPhi;
            }
        }
        return true;
    };
    double G = 0.0;
    if (!gibbs(v, l, G)) return CALVEX_E_PROPERTYFAILED;
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    int atNoiseFloor = 0;
    // A split of a trial barely below the tangent plane that has not
    // converged in a few dozen steps is not pursued.
    const int maxIterations = m_marginalSplit ? 30 : 200;
    for (int it = 0; it < maxIterations; ++it) {
        iterations = it;
        double gmax = 0.0;
        for (int i : act) {
            g[static_cast<size_t>(i)] = SafeLog(xb[static_cast<size_t>(i)]) + pb[static_cast<size_t>(i)] -
                                        SafeLog(xa[static_cast<size_t>(i)]) - pa[static_cast<size_t>(i)];
            gmax = std::max(gmax, std::fabs(g[static_cast<size_t>(i)]));
        }
        residual = gmax;
        double V = 0.0;
        for (int i : act) V += v[static_cast<size_t>(i)];
        double dist = 0.0;
        for (int i : act) dist = std::max(dist, std::fabs(xa[static_cast<size_t>(i)] - xb[static_cast<size_t>(i)]));
        if (dist < 1e-9) return S_FALSE;  // the phases have become one
        // Where a phase sits near its spinodal the model's roots carry noise of
        // about 1e-9 in ln phi; once there the split is as good as the model.
        if (gmax < 1e-8) ++atNoiseFloor;
        if (gmax < tol || atNoiseFloor > 4) {
            beta = V;
            A.x = xa;
            B.x = xb;
            A.lnPhi = pa;
            B.lnPhi = pb;
            return S_OK;
        }
        std::fill(H.begin(), H.end(), 0.0);
        const std::vector<double> paCopy = pa, pbCopy = pb;
        if (!addJacobian(B.model, v, pbCopy) || !addJacobian(A.model, l, paCopy)) return CALVEX_E_PROPERTYFAILED;
        // Symmetrise, then shift until the Cholesky factor exists.
        for (int r = 0; r < m; ++r)
            for (int c = 0; c < r; ++c) {
                const double s = 0.5 * (H[static_cast<size_t>(r * m + c)] + H[static_cast<size_t>(c * m + r)]);
                H[static_cast<size_t>(r * m + c)] = H[static_cast<size_t>(c * m + r)] = s;
            }
        double shift = 0.0;
        bool factored = false;
        for (int attempt = 0; attempt < 60 && !factored; ++attempt) {
            factored = true;
            for (int r = 0; r < m && factored; ++r) {
                for (int c = 0; c <= r; ++c) {
                    double s = H[static_cast<size_t>(r * m + c)] + (r == c ? shift : 0.0);
                    for (int k = 0; k < c; ++k) s -= L[static_cast<size_t>(r * m + k)] * L[static_cast<size_t>(c * m + k)];
                    if (r == c) {
                        if (!(s > 0.0)) {
                            factored = false;
                            break;
                        }
                        L[static_cast<size_t>(r * m + r)] = std::sqrt(s);
                    } else {
                        L[static_cast<size_t>(r * m + c)] = s / L[static_cast<size_t>(c * m + c)];
                    }
                }
            }
            if (!factored) {
                double diag = 0.0;
                for (int r = 0; r < m; ++r) diag = std::max(diag, std::fabs(H[static_cast<size_t>(r * m + r)]));
                shift = shift == 0.0 ? 1e-8 * std::max(diag, 1.0) : shift * 10.0;
            }
        }
        if (!factored) return CALVEX_E_FLASHNOTCONVERGED;
        for (int r = 0; r < m; ++r) {
            double s = -g[static_cast<size_t>(act[static_cast<size_t>(r)])];
            for (int k = 0; k < r; ++k) s -= L[static_cast<size_t>(r * m + k)] * dv[static_cast<size_t>(k)];
            dv[static_cast<size_t>(r)] = s / L[static_cast<size_t>(r * m + r)];
        }
        for (int r = m - 1; r >= 0; --r) {
            double s = dv[static_cast<size_t>(r)];
            for (int k = r + 1; k < m; ++k) s -= L[static_cast<size_t>(k * m + r)] * dv[static_cast<size_t>(k)];
            dv[static_cast<size_t>(r)] = s / L[static_cast<size_t>(r * m + r)];
        }
        // Keep every mole number of both phases positive.
        double t = 1.0;
        for (int r = 0; r < m; ++r) {
            const int i = act[static_cast<size_t>(r)];
            const double d = dv[static_cast<size_t>(r)];
            if (d < 0.0) t = std::min(t, -0.9 * v[static_cast<size_t>(i)] / d);
            if (d > 0.0) t = std::min(t, 0.9 * l[static_cast<size_t>(i)] / d);
        }
        bool accepted = false;
        for (int ls = 0; ls < 30; ++ls) {
            vNew = v;
            lNew = l;
            for (int r = 0; r < m; ++r) {
                const int i = act[static_cast<size_t>(r)];
                vNew[static_cast<size_t>(i)] += t * dv[static_cast<size_t>(r)];
                lNew[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] - vNew[static_cast<size_t>(i)];
            }
            double Gnew = 0.0;
            if (!gibbs(vNew, lNew, Gnew)) return CALVEX_E_PROPERTYFAILED;
            if (Gnew <= G + 1e-14 * std::fabs(G) || gmax < 1e-8) {
                G = Gnew;
                v = vNew;
                l = lNew;
                accepted = true;
                break;
            }
            t *= 0.5;
        }
        if (!accepted) {
            if (!gibbs(v, l, G)) return CALVEX_E_PROPERTYFAILED;
            return gmax < 1e-9 ? S_OK : CALVEX_E_FLASHNOTCONVERGED;
        }
    }
    return CALVEX_E_FLASHNOTCONVERGED;
}

namespace {

// Michelsen's phase-split function Q(beta) = sum_k beta_k - sum_i z_i ln E_i,
// E_i = sum_k beta_k a_ik with a_ik = phi_ref,i/phi_ik; its minimum over
// beta >= 0 gives the phase amounts of fixed fugacity coefficients.
double QValue(const std::vector<double>& z, const std::vector<double>& a, const std::vector<double>& beta, int n,
              int np) {
    double q = 0.0;
    for (int k = 0; k < np; ++k) q += beta[static_cast<size_t>(k)];
    for (int i = 0; i < n; ++i) {
        if (z[static_cast<size_t>(i)] <= 0.0) continue;
        double E = 0.0;
        for (int k = 0; k < np; ++k) E += beta[static_cast<size_t>(k)] * a[static_cast<size_t>(i * np + k)];
        if (!(E > 0.0)) return std::numeric_limits<double>::infinity();
        q -= z[static_cast<size_t>(i)] * std::log(E);
    }
    return q;
}

bool MinimiseQ(const std::vector<double>& z, const std::vector<double>& a, std::vector<double>& beta, int n, int np) {
    FlashUtility lu;
    std::vector<double> g(static_cast<size_t>(np)), H(static_cast<size_t>(np * np)), E(static_cast<size_t>(n)),
        trialBeta(static_cast<size_t>(np));
    for (int it = 0; it < 200; ++it) {
        for (int i = 0; i < n; ++i) {
            double e = 0.0;
            for (int k = 0; k < np; ++k) e += beta[static_cast<size_t>(k)] * a[static_cast<size_t>(i * np + k)];
            E[static_cast<size_t>(i)] = e;
        }
        std::fill(g.begin(), g.end(), 1.0);
        std::fill(H.begin(), H.end(), 0.0);
        for (int i = 0; i < n; ++i) {
            const double zi = z[static_cast<size_t>(i)];
            if (zi <= 0.0) continue;
            const double Ei = E[static_cast<size_t>(i)];
            for (int k = 0; k < np; ++k) {
                const double aik = a[static_cast<size_t>(i * np + k)];
                g[static_cast<size_t>(k)] -= zi * aik / Ei;
                for (int l = 0; l < np; ++l)
                    H[static_cast<size_t>(k * np + l)] += zi * aik * a[static_cast<size_t>(i * np + l)] / (Ei * Ei);
            }
        }
        std::vector<int> freeSet;
        double gmax = 0.0;
        for (int k = 0; k < np; ++k) {
            if (beta[static_cast<size_t>(k)] > 0.0 || g[static_cast<size_t>(k)] < 0.0) {
                freeSet.push_back(k);
                gmax = std::max(gmax, std::fabs(g[static_cast<size_t>(k)]));
            }
        }
        if (gmax < 1e-15) return true;
        const int m = static_cast<int>(freeSet.size());
        std::vector<double> Hf(static_cast<size_t>(m * m)), step(static_cast<size_t>(m));
        std::vector<double*> rows(static_cast<size_t>(m));
        std::vector<int> pivot(static_cast<size_t>(m));
        for (int r = 0; r < m; ++r) {
            rows[static_cast<size_t>(r)] = Hf.data() + r * m;
            step[static_cast<size_t>(r)] = -g[static_cast<size_t>(freeSet[static_cast<size_t>(r)])];
            for (int c = 0; c < m; ++c)
                Hf[static_cast<size_t>(r * m + c)] =
                    H[static_cast<size_t>(freeSet[static_cast<size_t>(r)] * np + freeSet[static_cast<size_t>(c)])];
        }
        if (lu.LUFactor(m, rows.data(), pivot.data()) != 0) return false;
        if (lu.LUSolve(m, rows.data(), step.data(), pivot.data()) != 0) return false;
        // Stop at the first bound a decreasing amount reaches.
        double t = 1.0;
        for (int r = 0; r < m; ++r) {
            const double b = beta[static_cast<size_t>(freeSet[static_cast<size_t>(r)])];
            const double s = step[static_cast<size_t>(r)];
            if (s < 0.0 && b + s < 0.0) t = std::min(t, -b / s);
        }
        const double q0 = QValue(z, a, beta, n, np);
        bool accepted = false;
        for (int ls = 0; ls < 40; ++ls) {
            trialBeta = beta;
            for (int r = 0; r < m; ++r) {
                double& b = trialBeta[static_cast<size_t>(freeSet[static_cast<size_t>(r)])];
                b += t * step[static_cast<size_t>(r)];
                if (b < 1e-300) b = 0.0;
            }
            if (QValue(z, a, trialBeta, n, np) <= q0 + 1e-15 * std::fabs(q0)) {
                accepted = true;
                break;
            }
            t *= 0.5;
        }
        if (!accepted) return gmax < 1e-11;
        beta = trialBeta;
    }
    return true;
}

}  // namespace

HRESULT FlashEngine::MultiPhaseSplit(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                                     int& iterations, double& residual) {
    const int n = m_nc;
    const int np = static_cast<int>(ph.size());
    std::vector<double> beta(static_cast<size_t>(np)), a(static_cast<size_t>(n * np)),
        stacked(static_cast<size_t>(n * np));
    for (int k = 0; k < np; ++k) beta[static_cast<size_t>(k)] = std::max(ph[static_cast<size_t>(k)].fraction, 0.0);
    // The new phase starts with a small amount taken evenly from the others.
    beta[static_cast<size_t>(np - 1)] = 0.01;
    DomEigenAccel accel(n * np, 2, true, false, false);
    accel.StartingIteration(5);
    accel.MaxAccelFrequency(5);
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    bool converged = false;
    int it = 0;
    for (; it < 3000; ++it) {
        for (int i = 0; i < n; ++i) {
            double lo = 1e300;
            for (int k = 0; k < np; ++k) lo = std::min(lo, ph[static_cast<size_t>(k)].lnPhi[static_cast<size_t>(i)]);
            for (int k = 0; k < np; ++k)
                a[static_cast<size_t>(i * np + k)] =
                    std::exp(lo - ph[static_cast<size_t>(k)].lnPhi[static_cast<size_t>(i)]);
        }
        if (!MinimiseQ(z, a, beta, n, np)) return CALVEX_E_FLASHNOTCONVERGED;
        for (int k = 0; k < np; ++k) {
            FlashPhase& p = ph[static_cast<size_t>(k)];
            double sum = 0.0;
            for (int i = 0; i < n; ++i) {
                double E = 0.0;
                for (int l = 0; l < np; ++l) E += beta[static_cast<size_t>(l)] * a[static_cast<size_t>(i * np + l)];
                const double xi = z[static_cast<size_t>(i)] > 0.0 ? z[static_cast<size_t>(i)] * a[static_cast<size_t>(i * np + k)] / E : 0.0;
                p.x[static_cast<size_t>(i)] = xi;
                sum += xi;
            }
            for (int i = 0; i < n; ++i) p.x[static_cast<size_t>(i)] /= sum;
            p.fraction = beta[static_cast<size_t>(k)];
        }
        // Substitution: the fugacity coefficients of the new compositions.
        for (int k = 0; k < np; ++k) {
            FlashPhase& p = ph[static_cast<size_t>(k)];
            if (!EvalPhase(p.model, false, T, P, p.x.data(), p.lnPhi.data())) return CALVEX_E_PROPERTYFAILED;
        }
        // The largest ln f difference among the phases present.
        int ref = 0;
        for (int k = 1; k < np; ++k)
            if (beta[static_cast<size_t>(k)] > beta[static_cast<size_t>(ref)]) ref = k;
        double err = 0.0;
        for (int k = 0; k < np; ++k) {
            if (beta[static_cast<size_t>(k)] <= 0.0 || k == ref) continue;
            for (int i = 0; i < n; ++i) {
                if (z[static_cast<size_t>(i)] <= 0.0) continue;
                const FlashPhase& p = ph[static_cast<size_t>(k)];
                const FlashPhase& q = ph[static_cast<size_t>(ref)];
                const double lf = SafeLog(p.x[static_cast<size_t>(i)]) + p.lnPhi[static_cast<size_t>(i)] -
                                  SafeLog(q.x[static_cast<size_t>(i)]) - q.lnPhi[static_cast<size_t>(i)];
                err = std::max(err, std::fabs(lf));
            }
        }
        residual = err;
        if (err < tol) {
            converged = true;
            break;
        }
        for (int k = 0; k < np; ++k)
            for (int i = 0; i < n; ++i)
                stacked[static_cast<size_t>(k * n + i)] = ph[static_cast<size_t>(k)].lnPhi[static_cast<size_t>(i)];
        if (accel.Accelerate(stacked.data())) {
            for (int k = 0; k < np; ++k)
                for (int i = 0; i < n; ++i)
                    ph[static_cast<size_t>(k)].lnPhi[static_cast<size_t>(i)] = stacked[static_cast<size_t>(k * n + i)];
        }
    }
    iterations = it;
    if (!converged) return CALVEX_E_FLASHNOTCONVERGED;
    // Phases the minimum leaves without material are dropped.
    std::vector<FlashPhase> kept;
    for (FlashPhase& p : ph)
        if (p.fraction > 1e-14) kept.push_back(std::move(p));
    double sum = 0.0;
    for (const FlashPhase& p : kept) sum += p.fraction;
    for (FlashPhase& p : kept) p.fraction /= sum;
    ph.swap(kept);
    return S_OK;
}

// ---------------------------------------------------------------------------
// PT

FlashResult FlashEngine::FlashPT(double T, double P, const std::vector<double>& z) {
    const int n = m_nc;
    if (!(T > 0.0) || !(P > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    FlashResult r;
    r.T = T;
    r.P = P;
    std::vector<FlashPhase> ph(1);
    ph[0].x = z;
    ph[0].lnPhi.assign(static_cast<size_t>(n), 0.0);
    ph[0].fraction = 1.0;
    ph[0].model = m_liquidOnly ? PhaseModel::Liquid : PhaseModel::Stable;
    if (!EvalPhase(ph[0].model, !m_liquidOnly, T, P, z.data(), ph[0].lnPhi.data()))
        return Failed(CALVEX_E_PROPERTYFAILED);
    int positive = 0;
    for (double v : z) positive += v > 0.0 ? 1 : 0;
    const int maxPhases = std::clamp(m_settings.maxPhases, 1, 3);
    std::vector<double> d(static_cast<size_t>(n)), trial;
    for (int round = 0; round < 6 && positive > 1 && maxPhases > 1; ++round) {
        const FlashPhase& ref = ph[0];
        for (int i = 0; i < n; ++i)
            d[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] > 0.0
                                            ? SafeLog(ref.x[static_cast<size_t>(i)]) + ref.lnPhi[static_cast<size_t>(i)]
                                            : 0.0;
        PhaseModel trialModel = PhaseModel::Stable;
        double tm = 0.0;
        // The Wilson seeds come first; the test stops at the first clear instability.
        const bool found = m_settings.stabilityTest == 0
                               ? ph.size() == 1 && StabilityTest(T, P, ph, d.data(), false, trial, trialModel, tm)
                               : StabilityTest(T, P, ph, d.data(), true, trial, trialModel, tm);
        if (found && static_cast<int>(ph.size()) >= maxPhases) {
            r.furtherPhase = true;
            r.furtherPhaseTm = tm;
        }
        if (!found || static_cast<int>(ph.size()) >= maxPhases) break;
        FlashPhase add;
        add.model = trialModel;
        add.x = trial;
        add.lnPhi.assign(static_cast<size_t>(n), 0.0);
        add.fraction = 0.0;
        if (!EvalPhase(add.model, false, T, P, add.x.data(), add.lnPhi.data())) return Failed(CALVEX_E_PROPERTYFAILED);
        const size_t before = ph.size();
        const std::vector<FlashPhase> kept = ph;
        ph.push_back(std::move(add));
        // A trial barely below the tangent plane (at the edge of the
        // envelope) gets the second-order split only; when that does not
        // converge the phases found stand.
        const bool marginal = tm > -1e-6;
        m_marginalSplit = marginal;
        HRESULT hr = ph.size() == 2 ? TwoPhaseSplit(T, P, z, ph, r.iterations, r.residual, !marginal)
                                    : MultiPhaseSplit(T, P, z, ph, r.iterations, r.residual);
        m_marginalSplit = false;
        if (hr == CALVEX_E_FLASHNOTCONVERGED && marginal) {
            ph = kept;
            break;
        }
        if (FAILED(hr)) return Failed(hr);
        if (ph.size() <= before) break;  // the split gave nothing new
        // The largest phase leads the next test.
        std::stable_sort(ph.begin(), ph.end(),
                         [](const FlashPhase& a, const FlashPhase& b) { return a.fraction > b.fraction; });
    }
    Label(T, P, ph);
    r.phases = std::move(ph);
    return r;
}

// The phase-fraction weighted sum of one molar property over the result's
// phases; false when a phase cannot give it.
bool FlashEngine::ResultSum(const FlashResult& r, PhaseProperty property, double& sum) {
    sum = 0.0;
    for (const FlashPhase& p : r.phases) {
        if (p.fraction <= 0.0) continue;
        double v = 0.0;
        if (!(m_thermo.*property)(p.model, r.T, r.P, p.x.data(), v) || !std::isfinite(v)) return false;
        sum += p.fraction * v;
    }
    return true;
}

bool FlashEngine::ResultEnthalpy(const FlashResult& r, double& H) {
    return ResultSum(r, &FlashThermo::Enthalpy, H);
}

bool FlashEngine::ResultEntropy(const FlashResult& r, double& S) {
    return ResultSum(r, &FlashThermo::Entropy, S);
}

// ---------------------------------------------------------------------------
// Saturation: a fixed phase fraction beta of the phase of K = y/x at fixed T
// (pressure unknown) or fixed P (temperature unknown). Newton on 1/T or ln P
// with the K values substituted at each step.

double FlashEngine::WilsonSaturation(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                                     double guess) const {
    const int n = m_nc;
    std::vector<double> lnK(static_cast<size_t>(n));
    auto g = [&](double theta) {
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        if (!WilsonLnK(T, P, lnK.data())) return std::numeric_limits<double>::quiet_NaN();
        return RachfordRice(z.data(), lnK.data(), n, beta, nullptr);
    };
    // g rises with T and falls with P; bisection on 1/T or ln P.
    double lo = temperatureUnknown ? std::max(m_settings.TMin, 20.0) : std::max(m_settings.PMin, 1e-3);
    double hi = temperatureUnknown ? std::min(m_settings.TMax, 2000.0) : std::min(m_settings.PMax, 1e5);
    const double glo = g(lo), ghi = g(hi);
    if (std::isnan(glo) || std::isnan(ghi)) return guess;
    if (temperatureUnknown ? (glo > 0.0 || ghi < 0.0) : (glo < 0.0 || ghi > 0.0)) return guess;
    for (int it = 0; it < 100; ++it) {
        const double mid = temperatureUnknown ? 2.0 / (1.0 / lo + 1.0 / hi) : std::sqrt(lo * hi);
        const double gm = g(mid);
        if ((gm > 0.0) == temperatureUnknown)
            hi = mid;
        else
            lo = mid;
        if (hi / lo - 1.0 < 1e-6) break;
    }
    return 0.5 * (lo + hi);
}

FlashResult FlashEngine::FlashSaturation(bool temperatureUnknown, double fixed, double beta,
                                         const std::vector<double>& z, double guess, double lambda) {
    const int n = m_nc;
    if (!(beta >= 0.0 && beta <= 1.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    double theta = WilsonSaturation(temperatureUnknown, fixed, beta, z, guess);
    if (!Given(theta) || !(theta > 0.0)) theta = temperatureUnknown ? m_settings.TInit : m_settings.PInit;
    std::vector<double> lnK(static_cast<size_t>(n));
    {
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        if (!WilsonLnK(T, P, lnK.data())) std::fill(lnK.begin(), lnK.end(), 0.0);
    }
    return SaturationFrom(temperatureUnknown, fixed, beta, z, theta, lnK, lambda);
}

FlashResult FlashEngine::SaturationFrom(bool temperatureUnknown, double fixed, double beta,
                                        const std::vector<double>& z, double theta, std::vector<double> lnK,
                                        double lambda) {
    // The liquid and vapour roots first; near a mixture's critical point,
    // where the cubic keeps one root, each phase takes its root of lower
    // Gibbs energy instead.
    FlashResult r = SaturationWith(false, temperatureUnknown, fixed, beta, z, theta, lnK, lambda);
    if (FAILED(r.hr) && m_thermo.SameFormulation()) {
        int positive = 0;
        for (double v : z) positive += v > 0.0 ? 1 : 0;
        if (positive > 1) {
            FlashResult s = SaturationWith(true, temperatureUnknown, fixed, beta, z, theta, lnK, lambda);
            if (SUCCEEDED(s.hr)) return s;
        }
    }
    return r;
}

FlashResult FlashEngine::SaturationWith(bool stableRoots, bool temperatureUnknown, double fixed, double beta,
                                        const std::vector<double>& z, double theta, std::vector<double> lnK,
                                        double lambda) {
    const int n = m_nc;
    if (!(beta >= 0.0 && beta <= 1.0) || static_cast<int>(lnK.size()) != n) return Failed(CALVEX_E_FLASHOUTOFREACH);
    const double lo = temperatureUnknown ? std::max(m_settings.TMin, 1.0) : m_settings.PMin;
    const double hi = temperatureUnknown ? m_settings.TMax : m_settings.PMax;
    std::vector<double> lnKnew(static_cast<size_t>(n)), lnK2(static_cast<size_t>(n)), x(static_cast<size_t>(n)),
        y(static_cast<size_t>(n)), pl(static_cast<size_t>(n)), pv(static_cast<size_t>(n)), pl2(static_cast<size_t>(n)),
        pv2(static_cast<size_t>(n)), ideal(static_cast<size_t>(n));
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    const bool blend = Given(lambda) && lambda < 1.0;
    // ln K of the phases at (T, P), blended with the ideal K values along the homotopy path.
    auto lnKAt = [&](double T, double P, std::vector<double>& outL, std::vector<double>& outV,
                     std::vector<double>& out) -> bool {
        PhaseModel ml = stableRoots ? PhaseModel::Stable : PhaseModel::Liquid;
        PhaseModel mv = stableRoots ? PhaseModel::Stable : PhaseModel::Vapour;
        if (!EvalPhase(ml, false, T, P, x.data(), outL.data())) return false;
        if (!EvalPhase(mv, false, T, P, y.data(), outV.data())) return false;
        for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = outL[static_cast<size_t>(i)] - outV[static_cast<size_t>(i)];
        if (blend) {
            if (!m_thermo.LnIdealK(T, P, ideal.data())) return false;
            for (int i = 0; i < n; ++i)
                out[static_cast<size_t>(i)] = std::log(lambda * std::exp(out[static_cast<size_t>(i)]) +
                                                       (1.0 - lambda) * std::exp(ideal[static_cast<size_t>(i)]));
        }
        return true;
    };
    FlashResult r;
    bool converged = false;
    int it = 0;
    double g = 0.0;
    bool havePrevious = false;
    double thetaPrevious = 0.0, gPrevious = 0.0;
    int substitutions = 0;
    DomEigenAccel accel(n, 2, true, false, false);
    accel.StartingIteration(5);
    accel.MaxAccelFrequency(5);
    // The noise check reads the last projection, which is kept only when
    // predictions are checked; without that check it refuses every step.
    accel.SetNoiseTolerance(0.0);
    for (; it < 10 * std::max(m_settings.maxIterations, 20); ++it) {
        double sx = 0.0, sy = 0.0;
        for (int i = 0; i < n; ++i) {
            const double K = std::exp(lnK[static_cast<size_t>(i)]);
            const double xi = z[static_cast<size_t>(i)] / (1.0 + beta * (K - 1.0));
            x[static_cast<size_t>(i)] = xi;
            y[static_cast<size_t>(i)] = K * xi;
            sx += xi;
            sy += K * xi;
        }
        if (!(sx > 0.0) || !(sy > 0.0)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        for (int i = 0; i < n; ++i) {
            x[static_cast<size_t>(i)] /= sx;
            y[static_cast<size_t>(i)] /= sy;
        }
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        if (!lnKAt(T, P, pl, pv, lnKnew)) return Failed(CALVEX_E_PROPERTYFAILED);
        double err = 0.0, norm = 0.0;
        for (int i = 0; i < n; ++i) {
            if (z[static_cast<size_t>(i)] <= 0.0) continue;
            err = std::max(err, std::fabs(lnKnew[static_cast<size_t>(i)] - lnK[static_cast<size_t>(i)]));
            norm += lnKnew[static_cast<size_t>(i)] * lnKnew[static_cast<size_t>(i)];
        }
        int positive = 0;
        for (double v : z) positive += v > 0.0 ? 1 : 0;
        if (positive > 1 && norm < 1e-8) return Failed(CALVEX_E_FLASHOUTOFREACH);  // the trivial solution
        // The saturation function and its derivative along 1/T or ln P.
        double dg = 0.0;
        g = 0.0;
        const double h = temperatureUnknown ? 1e-5 * T : 1e-6 * P;
        if (!lnKAt(temperatureUnknown ? T + h : T, temperatureUnknown ? P : P + h, pl2, pv2, lnK2))
            return Failed(CALVEX_E_PROPERTYFAILED);
        for (int i = 0; i < n; ++i) {
            const double zi = z[static_cast<size_t>(i)];
            if (zi <= 0.0) continue;
            const double K = std::exp(lnKnew[static_cast<size_t>(i)]);
            const double den = 1.0 + beta * (K - 1.0);
            g += zi * (K - 1.0) / den;
            const double dlnK = (lnK2[static_cast<size_t>(i)] - lnKnew[static_cast<size_t>(i)]) / h;
            dg += zi * K / (den * den) * dlnK;
        }
        r.residual = err;
        lnK = lnKnew;
        // Near a critical point substitution crawls with one dominant
        // eigenvalue close to 1; its extrapolation removes that mode.
        if (err < 1e-3) {
            accel.Accelerate(lnK.data());
        } else {
            accel.Reset();
        }
        // g carries rounding noise of about 1e-13: 1e-12 closes sum y = 1 well
        // inside what the phases' fugacities can tell.
        if (std::fabs(g) < 1e-12 && err < tol) {
            converged = true;
            break;
        }
        if (dg == 0.0 || !std::isfinite(dg)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        // While the K values are far from those of the current T or P, a few
        // substitutions at fixed T or P come first: g is not yet to be trusted.
        if (err > 1e-2 && substitutions < 8) {
            ++substitutions;
            continue;
        }
        substitutions = 0;
        double next;
        if (temperatureUnknown) {
            // Newton in 1/T, at most 5 % per step.
            const double inv = 1.0 / theta;
            const double dgdinv = -dg * theta * theta;
            double ninv = inv - g / dgdinv;
            ninv = std::clamp(ninv, inv * 0.95, inv * 1.05);
            next = 1.0 / ninv;
        } else {
            const double dglnP = dg * theta;
            const double step = std::clamp(-g / dglnP, -0.3, 0.3);
            next = theta * std::exp(step);
        }
        // Two iterates on either side of the root bracket it: a step that
        // leaves the bracket is replaced by its midpoint, which ends the
        // see-saw of substitution and Newton between two pressures.
        if (havePrevious && (g > 0.0) != (gPrevious > 0.0)) {
            const double a = std::min(thetaPrevious, theta), b = std::max(thetaPrevious, theta);
            if (!(next > a && next < b)) next = temperatureUnknown ? 2.0 / (1.0 / a + 1.0 / b) : std::sqrt(a * b);
        }
        havePrevious = true;
        thetaPrevious = theta;
        gPrevious = g;
        if (next < lo || next > hi) {
            if (theta <= lo || theta >= hi) return Failed(CALVEX_E_FLASHOUTOFREACH);
            next = std::clamp(next, lo, hi);
        }
        theta = next;
    }
    r.iterations = it;
    if (!converged) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    r.T = temperatureUnknown ? theta : fixed;
    r.P = temperatureUnknown ? fixed : theta;
    FlashPhase V, L;
    V.label = PhaseLabel::Vapour;
    V.model = stableRoots ? PhaseModel::Stable : PhaseModel::Vapour;
    V.x = y;
    V.lnPhi = pv;
    V.fraction = beta;
    L.label = PhaseLabel::Liquid;
    L.model = stableRoots ? PhaseModel::Stable : PhaseModel::Liquid;
    L.x = x;
    L.lnPhi = pl;
    L.fraction = 1.0 - beta;
    r.phases.push_back(std::move(V));
    r.phases.push_back(std::move(L));
    return r;
}

// ---------------------------------------------------------------------------
// Saturation by continuation: the curve of phase fraction beta traced from a
// point at low pressure, which substitution finds readily, to the given T or
// P. Each point solves F = 0 by Newton's method in u = (ln K of the
// components present, ln T, ln P):
//   F_i = ln K_i + ln phi_i(y) - ln phi_i(x),  F_m = sum (y_i - x_i),
//   F_m+1 = u_s - S,
// x_i = z_i/(1 + beta (K_i - 1)), y_i = K_i x_i, with the specified
// variable u_s the one that changes fastest along the curve (Michelsen's
// envelope method). Near the critical point that is one of the ln K, whose
// step jumps over zero, so that the trivial solution K = 1, which satisfies
// every equation but the one fixing u_s, is never approached.

namespace {

// Solves a x = b by Gaussian elimination with partial pivoting (a row-major,
// n x n, overwritten); false for a singular matrix.
bool DenseSolve(int n, std::vector<double>& a, std::vector<double>& b) {
    for (int c = 0; c < n; ++c) {
        int p = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[static_cast<size_t>(r * n + c)]) > std::fabs(a[static_cast<size_t>(p * n + c)])) p = r;
        if (!(std::fabs(a[static_cast<size_t>(p * n + c)]) > 1e-300)) return false;
        if (p != c) {
            for (int k = 0; k < n; ++k) std::swap(a[static_cast<size_t>(p * n + k)], a[static_cast<size_t>(c * n + k)]);
            std::swap(b[static_cast<size_t>(p)], b[static_cast<size_t>(c)]);
        }
        for (int r = c + 1; r < n; ++r) {
            const double f = a[static_cast<size_t>(r * n + c)] / a[static_cast<size_t>(c * n + c)];
            if (f == 0.0) continue;
            for (int k = c; k < n; ++k) a[static_cast<size_t>(r * n + k)] -= f * a[static_cast<size_t>(c * n + k)];
            b[static_cast<size_t>(r)] -= f * b[static_cast<size_t>(c)];
        }
    }
    for (int c = n - 1; c >= 0; --c) {
        double s = b[static_cast<size_t>(c)];
        for (int k = c + 1; k < n; ++k) s -= a[static_cast<size_t>(c * n + k)] * b[static_cast<size_t>(k)];
        b[static_cast<size_t>(c)] = s / a[static_cast<size_t>(c * n + c)];
    }
    return Finite(b.data(), n);
}

}  // namespace

FlashResult FlashEngine::SaturationByTrace(bool temperatureUnknown, double fixed, double beta,
                                           const std::vector<double>& z, double guess) {
    const int n = m_nc;
    const size_t un = static_cast<size_t>(n);
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    if (m < 2 || !(fixed > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    const int nu = m + 2, iT = m, iP = m + 1;
    const size_t unu = static_cast<size_t>(nu);
    const bool same = m_thermo.SameFormulation();
    const double lnTlo = std::log(std::max(m_settings.TMin, 1.0)), lnThi = std::log(m_settings.TMax);
    const double lnPlo = std::log(m_settings.PMin), lnPhi = std::log(m_settings.PMax);
    std::vector<double> x(un, 0.0), y(un, 0.0), px(un), py(un);
    PhaseModel mx = PhaseModel::Liquid, my = PhaseModel::Vapour;

    // The residuals of u with u_s specified at S.
    auto residual = [&](const std::vector<double>& u, int s, double S, std::vector<double>& F) -> bool {
        if (!(u[iT] > lnTlo && u[iT] < lnThi && u[iP] > lnPlo && u[iP] < lnPhi)) return false;
        const double T = std::exp(u[iT]), P = std::exp(u[iP]);
        double sx = 0.0, sy = 0.0, g = 0.0;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            const double K = std::exp(u[static_cast<size_t>(a)]);
            x[i] = z[i] / (1.0 + beta * (K - 1.0));
            y[i] = K * x[i];
            if (!(x[i] > 0.0) || !(y[i] > 0.0) || !std::isfinite(y[i])) return false;
            sx += x[i];
            sy += y[i];
            g += y[i] - x[i];
        }
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            x[i] /= sx;
            y[i] /= sy;
        }
        mx = same ? PhaseModel::Stable : PhaseModel::Liquid;
        my = same ? PhaseModel::Stable : PhaseModel::Vapour;
        if (!EvalPhase(mx, false, T, P, x.data(), px.data())) return false;
        if (!EvalPhase(my, false, T, P, y.data(), py.data())) return false;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            F[static_cast<size_t>(a)] = u[static_cast<size_t>(a)] + py[i] - px[i];
        }
        F[static_cast<size_t>(m)] = g;
        F[static_cast<size_t>(m + 1)] = u[static_cast<size_t>(s)] - S;
        return true;
    };
    std::vector<double> F(unu), Ft(unu), ut(unu), J(unu * unu), rhs(unu);
    // The Jacobian at u (F its residuals) by forward differences.
    auto jacobian = [&](const std::vector<double>& u, int s, double S) -> bool {
        for (int k = 0; k < nu; ++k) {
            ut = u;
            const double h = 1e-7 * std::max(1.0, std::fabs(u[static_cast<size_t>(k)]));
            ut[static_cast<size_t>(k)] += h;
            if (!residual(ut, s, S, Ft)) return false;
            for (int r = 0; r < nu; ++r)
                J[static_cast<size_t>(r * nu + k)] = (Ft[static_cast<size_t>(r)] - F[static_cast<size_t>(r)]) / h;
        }
        return residual(u, s, S, F);
    };
    auto norm = [](const std::vector<double>& v) {
        double e = 0.0;
        for (double t : v) e = std::max(e, std::fabs(t));
        return e;
    };
    // Newton on u with u_s = S; the iterations taken, or -1.
    auto solve = [&](std::vector<double>& u, int s, double S) -> int {
        u[static_cast<size_t>(s)] = S;
        if (!residual(u, s, S, F)) return -1;
        for (int it = 0; it < 25; ++it) {
            double kMax = 0.0;
            for (int a = 0; a < m; ++a) kMax = std::max(kMax, std::fabs(u[static_cast<size_t>(a)]));
            if (kMax < 1e-5) return -1;  // fallen onto the trivial solution
            if (norm(F) < 1e-11) return it;
            if (!jacobian(u, s, S)) return -1;
            for (int r = 0; r < nu; ++r) rhs[static_cast<size_t>(r)] = -F[static_cast<size_t>(r)];
            std::vector<double> A = J;
            if (!DenseSolve(nu, A, rhs)) return -1;
            double scale = 1.0;
            for (int k = 0; k < nu; ++k) {
                const double cap = k < m ? 1.0 : 0.1;
                scale = std::min(scale, cap / std::max(std::fabs(rhs[static_cast<size_t>(k)]), 1e-300));
            }
            for (int k = 0; k < nu; ++k) u[static_cast<size_t>(k)] += scale * rhs[static_cast<size_t>(k)];
            if (!residual(u, s, S, F)) return -1;
        }
        return norm(F) < 1e-9 ? 25 : -1;
    };

    // The start: the point of this phase fraction at a low pressure.
    const double target = std::log(fixed);
    const int it0 = temperatureUnknown ? iP : iT;  // the given variable
    std::vector<double> u(unu);
    bool started = false;
    for (double P0 : {50.0, 10.0, 300.0, 1.0}) {
        if (P0 < m_settings.PMin || P0 > m_settings.PMax) continue;
        FlashResult s = FlashSaturation(true, P0, beta, z, guess);
        if (FAILED(s.hr) || s.phases.size() != 2) continue;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            u[static_cast<size_t>(a)] = SafeLog(s.phases[0].x[i]) - SafeLog(s.phases[1].x[i]);
        }
        u[iT] = std::log(s.T);
        u[iP] = std::log(s.P);
        if (solve(u, iP, u[iP]) >= 0) {
            started = true;
            break;
        }
    }
    if (!started) return Failed(CALVEX_E_FLASHOUTOFREACH);
    // At low pressure the saturation temperature rises with pressure: the
    // trace heads for the given value.

    // The point of the given T or P solved from a start on the curve.
    auto finish = [&](std::vector<double> from) -> FlashResult {
        if (solve(from, it0, target) < 0) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        if (!residual(from, it0, target, F)) return Failed(CALVEX_E_PROPERTYFAILED);
        FlashResult r;
        r.T = temperatureUnknown ? std::exp(from[iT]) : fixed;
        r.P = temperatureUnknown ? fixed : std::exp(from[iP]);
        r.residual = norm(F);
        FlashPhase V, L;
        V.label = PhaseLabel::Vapour;
        V.model = my;
        V.x = y;
        V.lnPhi = py;
        V.fraction = beta;
        L.label = PhaseLabel::Liquid;
        L.model = mx;
        L.x = x;
        L.lnPhi = px;
        L.fraction = 1.0 - beta;
        r.phases.push_back(std::move(V));
        r.phases.push_back(std::move(L));
        return r;
    };
    // Along the curve from low pressure upwards.
    int s = iP;
    double ds = 0.1;
    std::vector<double> tangent(unu), previousStep(unu, 0.0), uNew(unu);
    previousStep[iP] = target >= u[static_cast<size_t>(it0)] ? 1.0 : -1.0;
    for (int step = 0; step < 400; ++step) {
        // The tangent du/dS along the fixed variable S = u_s: J du/dS = e_last.
        if (!jacobian(u, s, u[static_cast<size_t>(s)])) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        std::fill(tangent.begin(), tangent.end(), 0.0);
        tangent[static_cast<size_t>(nu - 1)] = 1.0;
        std::vector<double> A = J;
        if (!DenseSolve(nu, A, tangent)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        // The fastest-changing variable becomes the fixed one, stepping
        // on in the direction of the last step.
        int best = s;
        for (int k = 0; k < nu; ++k)
            if (std::fabs(tangent[static_cast<size_t>(k)]) > std::fabs(tangent[static_cast<size_t>(best)])) best = k;
        const double ratio = tangent[static_cast<size_t>(best)];
        for (double& t : tangent) t /= ratio;
        ds = std::fabs(ds * ratio);
        double dot = 0.0;
        for (int k = 0; k < nu; ++k) dot += tangent[static_cast<size_t>(k)] * previousStep[static_cast<size_t>(k)];
        const double dir = dot >= 0.0 ? 1.0 : -1.0;
        s = best;
        // At most 0.15 in ln T and ln P and 0.5 in ln K per step.
        for (int k = 0; k < nu; ++k) {
            const double cap = k < m ? 0.5 : 0.15;
            ds = std::min(ds, cap / std::max(std::fabs(tangent[static_cast<size_t>(k)]), 1e-300));
        }
        int iterations = -1;
        for (int tries = 0; tries < 12; ++tries) {
            for (int k = 0; k < nu; ++k)
                uNew[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] + dir * ds * tangent[static_cast<size_t>(k)];
            // A fixed ln K that would land on or near zero (the
            // critical point) steps over it instead.
            if (s < m) {
                const double from = u[static_cast<size_t>(s)], to = uNew[static_cast<size_t>(s)];
                if (from * to <= 0.0 || std::fabs(to) < 0.02) {
                    const double over = from > 0.0 ? -std::max(std::fabs(from), 0.02) : std::max(std::fabs(from), 0.02);
                    const double scale = (over - from) / (to - from);
                    for (int k = 0; k < nu; ++k)
                        uNew[static_cast<size_t>(k)] =
                            u[static_cast<size_t>(k)] + scale * (uNew[static_cast<size_t>(k)] - u[static_cast<size_t>(k)]);
                }
            }
            iterations = solve(uNew, s, uNew[static_cast<size_t>(s)]);
            if (iterations >= 0) break;
            ds *= 0.5;
        }
        if (iterations < 0) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        // Beyond the critical point, where the ln K change sign, the
        // incipient phase is of the other kind: a bubble curve has become a
        // dew curve. The point asked for lies before it or not at all.
        // (Away from it a single ln K may pass zero: every one passes it
        // together only there.)
        double critical = 2.0;  // the fraction of the step at which K = 1
        int flipped = 0;
        double widest = 0.0;
        for (int a = 0; a < m; ++a) {
            const double from = u[static_cast<size_t>(a)], to = uNew[static_cast<size_t>(a)];
            if ((from > 0.0) == (to > 0.0)) continue;
            ++flipped;
            if (std::fabs(from - to) > widest) {
                widest = std::fabs(from - to);
                critical = from / (from - to);
            }
        }
        if (flipped < m) critical = 2.0;
        // The given T or P passed: solve for it from between the two points.
        const double a = u[static_cast<size_t>(it0)] - target, b = uNew[static_cast<size_t>(it0)] - target;
        if (a == 0.0) return finish(u);
        if ((a < 0.0) != (b < 0.0) || b == 0.0) {
            // Both in one step: shorter steps tell which comes first.
            if (critical <= 1.0 && ds > 1e-6) {
                ds *= 0.25;
                continue;
            }
            const double t = a / (a - b);
            if (t > critical) return Failed(CALVEX_E_FLASHOUTOFREACH);
            std::vector<double> from(unu);
            for (int k = 0; k < nu; ++k)
                from[static_cast<size_t>(k)] =
                    u[static_cast<size_t>(k)] + t * (uNew[static_cast<size_t>(k)] - u[static_cast<size_t>(k)]);
            FlashResult r = finish(from);
            if (SUCCEEDED(r.hr)) return r;
            // The interpolated start failed: from the nearer point instead.
            return finish(std::fabs(a) < std::fabs(b) ? u : uNew);
        }
        if (critical <= 1.0) return Failed(CALVEX_E_FLASHOUTOFREACH);
        for (int k = 0; k < nu; ++k)
            previousStep[static_cast<size_t>(k)] = uNew[static_cast<size_t>(k)] - u[static_cast<size_t>(k)];
        u = uNew;
        if (iterations <= 3) ds *= 1.5;
        // The curve has left the range of T and P.
        if (u[iT] <= lnTlo + 1e-3 || u[iT] >= lnThi - 1e-3 || u[iP] <= lnPlo + 1e-3 || u[iP] >= lnPhi - 1e-3) break;
    }
    return Failed(CALVEX_E_FLASHOUTOFREACH);
}

FlashResult FlashEngine::Saturation(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                                    double guess) {
    FlashResult r = FlashSaturation(temperatureUnknown, fixed, beta, z, guess);
    if (r.hr == CALVEX_E_PROPERTYFAILED) return r;
    if (SUCCEEDED(r.hr) && RightWayRound(r)) return r;
    // Substitution from Wilson's K values ends on the trivial solution or a
    // bound where the curve of one equation of state nears its critical
    // point, or on the point of the other kind beyond it: trace the curve
    // instead.
    // (An activity liquid beside a vapour model has no critical point; where
    // substitution fails there, the liquid is most often splitting.)
    if (!m_thermo.SameFormulation()) return r;
    FlashResult t = SaturationByTrace(temperatureUnknown, fixed, beta, z, guess);
    if (SUCCEEDED(t.hr) && !RightWayRound(t)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    if (SUCCEEDED(t.hr) || SUCCEEDED(r.hr)) return t;
    return r;
}

bool FlashEngine::RightWayRound(const FlashResult& r) {
    // Of one formulation, the phase called vapour is the less dense: a
    // bubble point whose incipient phase is the denser is a dew point of
    // the feed (beyond the critical point), and the reverse.
    if (!m_thermo.SameFormulation() || r.phases.size() != 2) return true;
    double vV = 0.0, vL = 0.0;
    const FlashPhase& V = r.phases[0];
    const FlashPhase& L = r.phases[1];
    PhaseModel mv = V.model, ml = L.model;
    if (!m_thermo.Volume(mv, r.T, r.P, V.x.data(), vV) || !m_thermo.Volume(ml, r.T, r.P, L.x.data(), vL)) return true;
    return vV >= vL;
}

// ---------------------------------------------------------------------------
// Outer loops

FlashResult FlashEngine::PureSplit(double T, double P, double target, bool entropy, bool temperatureUnknown,
                                   const std::vector<double>& z, bool& handled) {
    handled = false;
    FlashResult sat = FlashSaturation(temperatureUnknown, temperatureUnknown ? P : T, 0.0, z,
                                      temperatureUnknown ? m_settings.TInit : kEmpty);
    if (FAILED(sat.hr)) return sat;  // above the critical point: a one-phase answer
    double hv = 0.0, hl = 0.0;
    const FlashPhase& V = sat.phases[0];
    const FlashPhase& L = sat.phases[1];
    const bool ok = entropy ? m_thermo.Entropy(V.model, sat.T, sat.P, z.data(), hv) &&
                                  m_thermo.Entropy(L.model, sat.T, sat.P, z.data(), hl)
                            : m_thermo.Enthalpy(V.model, sat.T, sat.P, z.data(), hv) &&
                                  m_thermo.Enthalpy(L.model, sat.T, sat.P, z.data(), hl);
    if (!ok) return Failed(CALVEX_E_PROPERTYFAILED);
    if (target < std::min(hl, hv) || target > std::max(hl, hv) || hv == hl) return sat;
    handled = true;
    // One temperature at this pressure: the answer is the vapour fraction.
    const double beta = (target - hl) / (hv - hl);
    sat.phases[0].fraction = beta;
    sat.phases[1].fraction = 1.0 - beta;
    sat.phases[0].x = z;
    sat.phases[1].x = z;
    return sat;
}

bool FlashEngine::TargetResidual(FlashResult& r, bool entropy, double target, double& value) {
    if (FAILED(r.hr)) return false;
    double v = 0.0;
    if (!(entropy ? ResultEntropy(r, v) : ResultEnthalpy(r, v))) {
        r.hr = CALVEX_E_PROPERTYFAILED;
        return false;
    }
    value = v - target;
    return true;
}

FlashResult FlashEngine::OuterT(double P, double target, bool entropy, const std::vector<double>& z, double guess) {
    int positive = 0;
    for (double v : z) positive += v > 0.0 ? 1 : 0;
    if (positive == 1) {
        bool handled = false;
        FlashResult r = PureSplit(kEmpty, P, target, entropy, true, z, handled);
        if (handled) return r;
    }
    FlashResult last;
    auto f = [&](double T, double& value) -> bool {
        last = FlashPT(T, P, z);
        return TargetResidual(last, entropy, target, value);
    };
    const double lo = std::max(m_settings.TMin, 10.0), hi = m_settings.TMax;
    double a = std::clamp(Given(guess) && guess > 0.0 ? guess : m_settings.TInit, lo, hi);
    double fa = 0.0;
    if (!f(a, fa)) return last;
    if (fa == 0.0) return last;
    // The enthalpy and entropy rise with temperature: step towards the root.
    const double delta = m_settings.TDelta > 0.0 ? m_settings.TDelta : EngineSettings().TDelta;
    double step = fa < 0.0 ? delta : -delta;
    double b = a, fb = fa;
    for (int k = 0; k < 60; ++k) {
        a = b;
        fa = fb;
        b = std::clamp(a + step, lo, hi);
        if (!f(b, fb)) return last;
        if ((fa < 0.0) != (fb < 0.0) || fb == 0.0) break;
        if (b == lo || b == hi) return Failed(CALVEX_E_FLASHOUTOFREACH);
        step *= 1.6;
    }
    const double xtol = m_settings.TTolerance >= 0.0 ? m_settings.TTolerance : EngineSettings().TTolerance;
    return FlashAtRoot(f, last, a, b, fa, fb, xtol);
}

FlashResult FlashEngine::OuterP(double T, double target, bool entropy, const std::vector<double>& z) {
    int positive = 0;
    for (double v : z) positive += v > 0.0 ? 1 : 0;
    if (positive == 1) {
        bool handled = false;
        FlashResult r = PureSplit(T, kEmpty, target, entropy, false, z, handled);
        if (handled) return r;
    }
    FlashResult last;
    auto f = [&](double lnP, double& value) -> bool {
        last = FlashPT(T, std::exp(lnP), z);
        return TargetResidual(last, entropy, target, value);
    };
    const double lo = std::log(std::max(m_settings.PMin, 1e-4)), hi = std::log(m_settings.PMax);
    double a = std::log(m_settings.PInit > 0.0 ? m_settings.PInit : 100.0);
    double fa = 0.0, fb = 0.0;
    if (!f(a, fa)) return last;
    if (fa == 0.0) return last;
    double b = a + 0.05;
    if (!f(b, fb)) return last;
    // Walk in the direction that brings the residual towards zero.
    double step = (std::fabs(fb) < std::fabs(fa)) ? 0.5 : -0.5;
    if ((fa < 0.0) == (fb < 0.0)) {
        a = b;
        fa = fb;
        for (int k = 0; k < 60; ++k) {
            b = std::clamp(a + step, lo, hi);
            if (!f(b, fb)) return last;
            if ((fa < 0.0) != (fb < 0.0) || fb == 0.0) break;
            if (b == lo || b == hi) return Failed(CALVEX_E_FLASHOUTOFREACH);
            a = b;
            fa = fb;
        }
    }
    return FlashAtRoot(f, last, a, b, fa, fb, 1e-13);
}

FlashResult FlashEngine::HV(double H, double beta, const std::vector<double>& z, double guess) {
    FlashResult last;
    auto f = [&](double lnP, double& value) -> bool {
        last = FlashSaturation(true, std::exp(lnP), beta, z, guess);
        return TargetResidual(last, false, H, value);
    };
    const double lo = std::log(std::max(m_settings.PMin, 1e-3));
    double a = std::log(m_settings.PInit > 0.0 ? m_settings.PInit : 100.0);
    double fa = 0.0, fb = 0.0;
    if (!f(a, fa)) return last;
    double b = a;
    for (int k = 0; k < 40; ++k) {
        // Along the saturation line the enthalpy rises with pressure below the
        // critical region; step up while too low, down while too high.
        b = a + (fa < 0.0 ? 0.5 : -0.5);
        if (b < lo) return Failed(CALVEX_E_FLASHOUTOFREACH);
        if (!f(b, fb)) return Failed(CALVEX_E_FLASHOUTOFREACH);
        if ((fa < 0.0) != (fb < 0.0) || fb == 0.0) break;
        a = b;
        fa = fb;
    }
    return FlashAtRoot(f, last, a, b, fa, fb, 1e-13);
}

FlashResult FlashEngine::LiquidSplit(double T, double P, const std::vector<double>& z) {
    const bool saved = m_liquidOnly;
    const int savedPhases = m_settings.maxPhases;
    m_liquidOnly = true;
    m_settings.maxPhases = std::min(savedPhases, 2);
    FlashResult r = FlashPT(T, P, z);
    m_liquidOnly = saved;
    m_settings.maxPhases = savedPhases;
    for (FlashPhase& p : r.phases) p.label = PhaseLabel::Liquid;
    return r;
}

FlashResult FlashEngine::BubbleWithLiquidSplit(FlashResult single, bool temperatureUnknown, double fixed,
                                               const std::vector<double>& z) {
    // Only a bubble point (no vapour yet) of a feed that may split into two
    // liquids, with room for three phases, is looked at again.
    if (FAILED(single.hr) || single.phases.size() != 2 || single.phases[0].fraction != 0.0 ||
        m_settings.maxPhases < 3)
        return single;
    FlashResult split = LiquidSplit(single.T, single.P, z);
    if (FAILED(split.hr) || split.phases.size() < 2) return single;
    // The feed is two liquids at its one-liquid bubble point: the bubble
    // point is where the vapour in equilibrium with both liquids is
    // incipient, sum_i x1_i K_i = 1 along the liquid split. Bracketing on T
    // (g rises with T) or ln P (g falls with P).
    const int n = m_nc;
    std::vector<double> y(static_cast<size_t>(n)), pv(static_cast<size_t>(n));
    FlashResult last;
    auto g = [&](double theta, double& value) -> bool {
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        last = LiquidSplit(T, P, z);
        if (FAILED(last.hr)) return false;
        const FlashPhase& L = last.phases[0];
        double sum = 1.0;
        std::fill(y.begin(), y.end(), 0.0);
        for (int i = 0; i < n; ++i) y[static_cast<size_t>(i)] = L.x[static_cast<size_t>(i)];
        for (int it = 0; it < 200; ++it) {
            PhaseModel mv = PhaseModel::Vapour;
            double s = 0.0;
            for (double v : y) s += v;
            for (double& v : y) v /= s;
            if (!EvalPhase(mv, false, T, P, y.data(), pv.data())) return false;
            double change = 0.0;
            sum = 0.0;
            for (int i = 0; i < n; ++i) {
                const double yi = L.x[static_cast<size_t>(i)] *
                                  std::exp(L.lnPhi[static_cast<size_t>(i)] - pv[static_cast<size_t>(i)]);
                change = std::max(change, std::fabs(yi / s - y[static_cast<size_t>(i)]));
                y[static_cast<size_t>(i)] = yi;
                sum += yi;
            }
            if (change < 1e-13) break;
        }
        value = temperatureUnknown ? sum - 1.0 : 1.0 - sum;
        return true;
    };
    double a = temperatureUnknown ? single.T : single.P;
    double fa = 0.0;
    if (!g(a, fa)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    // Below the one-liquid bubble point of the split feed lies the answer:
    // step away from it until g changes sign.
    double step = temperatureUnknown ? -2.0 : 0.05;
    double b = a, fb = fa;
    for (int k = 0; k < 60 && (fa > 0.0) == (fb > 0.0); ++k) {
        a = b;
        fa = fb;
        b = temperatureUnknown ? a + (fa > 0.0 ? step : -step) : a * std::exp(fa > 0.0 ? step : -step);
        if (!g(b, fb)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        step *= 1.3;
    }
    if ((fa > 0.0) == (fb > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    double root = b;
    if (!Brent(g, a, b, fa, fb, temperatureUnknown ? 1e-10 : 1e-10 * a, 200, root)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    double fr = 0.0;
    if (!g(root, fr) || last.phases.size() < 2) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    FlashResult r;
    r.T = temperatureUnknown ? root : fixed;
    r.P = temperatureUnknown ? fixed : root;
    FlashPhase V;
    V.label = PhaseLabel::Vapour;
    V.model = PhaseModel::Vapour;
    double s = 0.0;
    for (double v : y) s += v;
    for (double& v : y) v /= s;
    V.x = y;
    PhaseModel mv = PhaseModel::Vapour;
    V.lnPhi.assign(static_cast<size_t>(n), 0.0);
    if (!EvalPhase(mv, false, r.T, r.P, V.x.data(), V.lnPhi.data())) return Failed(CALVEX_E_PROPERTYFAILED);
    V.fraction = 0.0;
    r.phases.push_back(std::move(V));
    for (FlashPhase& p : last.phases) r.phases.push_back(std::move(p));
    return r;
}

bool FlashEngine::IncipientLiquid(double T, double P, const std::vector<double>& y, const std::vector<double>& lnPhiV,
                                  const std::vector<const std::vector<double>*>& exclude, std::vector<double>& wBest,
                                  double& tmBest) {
    const int n = m_nc;
    const size_t un = static_cast<size_t>(n);
    std::vector<double> d(un), W(un), w(un), lnPhi(un), lnK(un);
    int positive = 0;
    for (int i = 0; i < n; ++i) {
        d[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] > 0.0
                                        ? std::log(y[static_cast<size_t>(i)]) + lnPhiV[static_cast<size_t>(i)]
                                        : 0.0;
        positive += y[static_cast<size_t>(i)] > 0.0 ? 1 : 0;
    }
    if (positive < 2) return false;
    // Seeds: liquids rich in each component, and the Wilson liquid.
    std::vector<std::vector<double>> seeds;
    for (int k = 0; k < n; ++k) {
        if (y[static_cast<size_t>(k)] <= 0.0) continue;
        std::vector<double> s(un);
        for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = i == k ? 0.999 : 0.001 * y[static_cast<size_t>(i)];
        seeds.push_back(std::move(s));
    }
    if (WilsonLnK(T, P, lnK.data())) {
        std::vector<double> s(un);
        for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] / std::exp(lnK[static_cast<size_t>(i)]);
        seeds.push_back(std::move(s));
    }
    auto distinct = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double r = 0.0;
        for (int i = 0; i < n; ++i) {
            if (y[static_cast<size_t>(i)] <= 0.0) continue;
            const double diff = SafeLog(a[static_cast<size_t>(i)]) - SafeLog(b[static_cast<size_t>(i)]);
            r += diff * diff;
        }
        return r > 1e-4;
    };
    bool found = false;
    tmBest = std::numeric_limits<double>::infinity();
    for (std::vector<double>& seed : seeds) {
        W = seed;
        bool converged = false;
        double tm = 0.0;
        for (int it = 0; it < 500; ++it) {
            double sum = 0.0;
            for (double v : W) sum += v;
            if (!(sum > 0.0) || !std::isfinite(sum)) break;
            for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
            PhaseModel m = PhaseModel::Liquid;
            if (!EvalPhase(m, false, T, P, w.data(), lnPhi.data())) break;
            double change = 0.0;
            tm = 1.0;
            for (int i = 0; i < n; ++i) {
                const size_t ui = static_cast<size_t>(i);
                if (y[ui] <= 0.0) {
                    W[ui] = 0.0;
                    continue;
                }
                const double lnWnew = std::min(d[ui] - lnPhi[ui], 50.0);
                tm += W[ui] * (SafeLog(W[ui]) + lnPhi[ui] - d[ui] - 1.0);
                change = std::max(change, std::fabs(lnWnew - SafeLog(W[ui])));
                W[ui] = std::exp(lnWnew);
            }
            if (change < 1e-11) {
                converged = true;
                break;
            }
        }
        if (!converged) continue;
        // At a stationary point tm = 1 - sum W.
        double sum = 0.0;
        for (double v : W) sum += v;
        tm = 1.0 - sum;
        for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
        bool isNew = distinct(w, y);
        for (const std::vector<double>* e : exclude) isNew = isNew && distinct(w, *e);
        if (isNew && tm < tmBest) {
            tmBest = tm;
            wBest = w;
            found = true;
        }
    }
    return found;
}

FlashResult FlashEngine::ThreePhaseDew(bool temperatureUnknown, double fixed, const std::vector<double>& z,
                                       double theta, const std::vector<double>& x1Start,
                                       const std::vector<double>& x2Start, double& delta) {
    const int n = m_nc;
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    const int nu = 2 * m + 2;
    const size_t un = static_cast<size_t>(n);
    std::vector<double> u(static_cast<size_t>(nu)), F(static_cast<size_t>(nu)), Ft(static_cast<size_t>(nu)),
        ut(static_cast<size_t>(nu)), du(static_cast<size_t>(nu)), J(static_cast<size_t>(nu * nu));
    std::vector<double> x1(un, 0.0), x2(un, 0.0), y(un, 0.0), l1(un), l2(un), lv(un);
    for (int a = 0; a < m; ++a) {
        const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
        u[static_cast<size_t>(a)] = SafeLog(x1Start[i]);
        u[static_cast<size_t>(m + a)] = SafeLog(x2Start[i]);
    }
    u[static_cast<size_t>(2 * m)] = std::log(theta);
    u[static_cast<size_t>(2 * m + 1)] = 0.0;
    const double lo = temperatureUnknown ? std::max(m_settings.TMin, 1.0) : m_settings.PMin;
    const double hi = temperatureUnknown ? m_settings.TMax : m_settings.PMax;
    // The residuals: ln f of each liquid against the vapour, and the sums of
    // the liquid mole fractions.
    auto residual = [&](const std::vector<double>& v, std::vector<double>& out) -> bool {
        const double th = std::exp(v[static_cast<size_t>(2 * m)]);
        if (!(th >= lo && th <= hi)) return false;
        const double T = temperatureUnknown ? th : fixed;
        const double P = temperatureUnknown ? fixed : th;
        const double dl = v[static_cast<size_t>(2 * m + 1)];
        double s1 = 0.0, s2 = 0.0;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            x1[i] = std::exp(v[static_cast<size_t>(a)]);
            x2[i] = std::exp(v[static_cast<size_t>(m + a)]);
            y[i] = z[i] - dl * (x1[i] - x2[i]);
            if (!(y[i] > 0.0)) return false;
            s1 += x1[i];
            s2 += x2[i];
        }
        PhaseModel ml = PhaseModel::Liquid, mv = PhaseModel::Vapour;
        if (!EvalPhase(ml, false, T, P, x1.data(), l1.data())) return false;
        ml = PhaseModel::Liquid;
        if (!EvalPhase(ml, false, T, P, x2.data(), l2.data())) return false;
        if (!EvalPhase(mv, false, T, P, y.data(), lv.data())) return false;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            const double fv = std::log(y[i]) + lv[i];
            out[static_cast<size_t>(a)] = v[static_cast<size_t>(a)] + l1[i] - fv;
            out[static_cast<size_t>(m + a)] = v[static_cast<size_t>(m + a)] + l2[i] - fv;
        }
        out[static_cast<size_t>(2 * m)] = s1 - 1.0;
        out[static_cast<size_t>(2 * m + 1)] = s2 - 1.0;
        return true;
    };
    auto norm = [](const std::vector<double>& v) {
        double e = 0.0;
        for (double t : v) e = std::max(e, std::fabs(t));
        return e;
    };
    if (!residual(u, F)) return Failed(CALVEX_E_PROPERTYFAILED);
    double err = norm(F);
    const double tol = std::max(m_settings.lnfTolerance, 1e-13);
    int it = 0;
    bool converged = false;
    for (; it < 60; ++it) {
        if (err < tol) {
            converged = true;
            break;
        }
        // Jacobian by forward differences.
        for (int k = 0; k < nu; ++k) {
            ut = u;
            const double h = 1e-7;
            ut[static_cast<size_t>(k)] += h;
            if (!residual(ut, Ft)) {
                ut[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] - h;
                if (!residual(ut, Ft)) return Failed(CALVEX_E_PROPERTYFAILED);
                for (int r = 0; r < nu; ++r)
                    J[static_cast<size_t>(r * nu + k)] = (F[static_cast<size_t>(r)] - Ft[static_cast<size_t>(r)]) / h;
            } else {
                for (int r = 0; r < nu; ++r)
                    J[static_cast<size_t>(r * nu + k)] = (Ft[static_cast<size_t>(r)] - F[static_cast<size_t>(r)]) / h;
            }
        }
        // Gaussian elimination with partial pivoting on J du = -F.
        for (int r = 0; r < nu; ++r) du[static_cast<size_t>(r)] = -F[static_cast<size_t>(r)];
        for (int c = 0; c < nu; ++c) {
            int p = c;
            for (int r = c + 1; r < nu; ++r)
                if (std::fabs(J[static_cast<size_t>(r * nu + c)]) > std::fabs(J[static_cast<size_t>(p * nu + c)])) p = r;
            if (!(std::fabs(J[static_cast<size_t>(p * nu + c)]) > 1e-300)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            if (p != c) {
                for (int k = 0; k < nu; ++k)
                    std::swap(J[static_cast<size_t>(p * nu + k)], J[static_cast<size_t>(c * nu + k)]);
                std::swap(du[static_cast<size_t>(p)], du[static_cast<size_t>(c)]);
            }
            for (int r = c + 1; r < nu; ++r) {
                const double f = J[static_cast<size_t>(r * nu + c)] / J[static_cast<size_t>(c * nu + c)];
                if (f == 0.0) continue;
                for (int k = c; k < nu; ++k) J[static_cast<size_t>(r * nu + k)] -= f * J[static_cast<size_t>(c * nu + k)];
                du[static_cast<size_t>(r)] -= f * du[static_cast<size_t>(c)];
            }
        }
        for (int c = nu - 1; c >= 0; --c) {
            double s = du[static_cast<size_t>(c)];
            for (int k = c + 1; k < nu; ++k) s -= J[static_cast<size_t>(c * nu + k)] * du[static_cast<size_t>(k)];
            du[static_cast<size_t>(c)] = s / J[static_cast<size_t>(c * nu + c)];
        }
        if (!Finite(du.data(), nu)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        // Steps limited to a factor e^2 on the mole fractions and 5 % on T or P.
        double scale = 1.0;
        for (int k = 0; k < 2 * m; ++k) scale = std::min(scale, 2.0 / std::max(std::fabs(du[static_cast<size_t>(k)]), 1e-300));
        scale = std::min(scale, 0.05 / std::max(std::fabs(du[static_cast<size_t>(2 * m)]), 1e-300));
        // Backtracking until the residual is evaluable and does not grow much.
        bool stepped = false;
        for (int b = 0; b < 30; ++b, scale *= 0.5) {
            for (int k = 0; k < nu; ++k) ut[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] + scale * du[static_cast<size_t>(k)];
            if (!residual(ut, Ft)) continue;
            const double e = norm(Ft);
            if (e < 2.0 * err || b == 29) {
                u = ut;
                F = Ft;
                err = e;
                stepped = true;
                break;
            }
        }
        if (!stepped) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    }
    if (!converged) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    // The compositions and ln phi at the converged point.
    if (!residual(u, F)) return Failed(CALVEX_E_PROPERTYFAILED);
    delta = u[static_cast<size_t>(2 * m + 1)];
    const double th = std::exp(u[static_cast<size_t>(2 * m)]);
    FlashResult r;
    r.T = temperatureUnknown ? th : fixed;
    r.P = temperatureUnknown ? fixed : th;
    r.iterations = it;
    r.residual = norm(F);
    FlashPhase V, L1, L2;
    V.label = PhaseLabel::Vapour;
    V.model = PhaseModel::Vapour;
    V.fraction = 1.0;
    V.x = y;
    V.lnPhi = lv;
    L1.label = L2.label = PhaseLabel::Liquid;
    L1.model = L2.model = PhaseModel::Liquid;
    L1.x = x1;
    L1.lnPhi = l1;
    L2.x = x2;
    L2.lnPhi = l2;
    r.phases.push_back(std::move(V));
    r.phases.push_back(std::move(L1));
    r.phases.push_back(std::move(L2));
    return r;
}

FlashResult FlashEngine::DewWithLiquidSplit(FlashResult single, bool temperatureUnknown, double fixed, double beta,
                                            const std::vector<double>& z, double guess) {
    // Only a dew point (no liquid yet), with room for three phases, is
    // looked at again.
    if (beta != 1.0 || m_settings.maxPhases < 3) return single;
    std::vector<double> w;
    if (FAILED(single.hr)) {
        // The Wilson start knows nothing of a liquid-liquid split and may
        // end at the trivial solution where the condensate is a near-pure
        // liquid (water beside hydrocarbons): start again from the
        // incipient liquids of the vapour at the Wilson estimate, the one
        // forming first kept by the check below.
        double theta = WilsonSaturation(temperatureUnknown, fixed, 1.0, z, guess);
        if (!Given(theta) || !(theta > 0.0)) theta = temperatureUnknown ? m_settings.TInit : m_settings.PInit;
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        std::vector<double> lnPhiV(static_cast<size_t>(m_nc));
        PhaseModel mv = PhaseModel::Vapour;
        if (!EvalPhase(mv, false, T, P, z.data(), lnPhiV.data())) return single;
        std::vector<const std::vector<double>*> exclude;
        std::vector<std::vector<double>> tried;
        FlashResult found;
        found.hr = single.hr;
        for (int k = 0; k < m_nc && FAILED(found.hr); ++k) {
            double tm = 0.0;
            if (!IncipientLiquid(T, P, z, lnPhiV, exclude, w, tm)) break;
            tried.push_back(w);
            exclude.clear();
            for (const std::vector<double>& t : tried) exclude.push_back(&t);
            std::vector<double> lnK(static_cast<size_t>(m_nc));
            for (int i = 0; i < m_nc; ++i)
                lnK[static_cast<size_t>(i)] = SafeLog(z[static_cast<size_t>(i)]) - SafeLog(w[static_cast<size_t>(i)]);
            found = SaturationFrom(temperatureUnknown, fixed, 1.0, z, theta, lnK);
        }
        if (FAILED(found.hr) || found.phases.size() != 2) return single;
        single = std::move(found);
    }
    if (single.phases.size() != 2 || single.phases[0].fraction != 1.0) return single;
    FlashResult current = std::move(single);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const FlashPhase& V = current.phases[0];
        const FlashPhase& L = current.phases[1];
        double tm = 0.0;
        if (!IncipientLiquid(current.T, current.P, V.x, V.lnPhi, {&L.x}, w, tm)) return current;
        const double theta = temperatureUnknown ? current.T : current.P;
        if (tm < -1e-8) {
            // The vapour is already supersaturated in another liquid: the
            // liquid found condenses only from a metastable vapour, and the
            // dew point is where the other liquid forms.
            std::vector<double> lnK(static_cast<size_t>(m_nc));
            for (int i = 0; i < m_nc; ++i)
                lnK[static_cast<size_t>(i)] = SafeLog(z[static_cast<size_t>(i)]) - SafeLog(w[static_cast<size_t>(i)]);
            FlashResult next = SaturationFrom(temperatureUnknown, fixed, 1.0, z, theta, lnK);
            if (FAILED(next.hr) || next.phases.size() != 2) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            current = std::move(next);
            continue;
        }
        // A second liquid at the tangent plane of the vapour as well: the
        // vapour may hold both. It does where the split delta of the feed
        // between them vanishes; else the one liquid stands.
        if (tm < 1e-6) {
            double delta = 0.0;
            FlashResult three = ThreePhaseDew(temperatureUnknown, fixed, z, theta, L.x, w, delta);
            if (SUCCEEDED(three.hr)) {
                double gap = 0.0;
                for (int i = 0; i < m_nc; ++i)
                    gap = std::max(gap, std::fabs(three.phases[0].x[static_cast<size_t>(i)] - z[static_cast<size_t>(i)]));
                if (gap <= 1e-12) return three;
            }
        }
        return current;
    }
    return Failed(CALVEX_E_FLASHNOTCONVERGED);
}

FlashResult FlashEngine::Flash(const FlashSpec& spec, const std::vector<double>& z, const EngineSettings& s) {
    m_settings = s;
    if (static_cast<int>(z.size()) != m_nc || m_nc < 1) return Failed(CALVEX_E_FLASHPHASEABSENT);
    const bool t = Given(spec.T), p = Given(spec.P), h = Given(spec.H), e = Given(spec.S);
    const bool v = Given(spec.vapourFraction), lam = Given(spec.homotopy);
    if (v && !(spec.vapourFraction >= 0.0 && spec.vapourFraction <= 1.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    if (v && s.maxPhases < 2 && spec.vapourFraction > 0.0 && spec.vapourFraction < 1.0)
        return Failed(CALVEX_E_FLASHPHASEABSENT);
    const double guess = Given(spec.TGuess) ? spec.TGuess : s.TInit;
    FlashResult r;
    if (lam && p && v)
        r = FlashSaturation(true, spec.P, spec.vapourFraction, z, t ? spec.T : guess, spec.homotopy);
    else if (p && t)
        r = FlashPT(spec.T, spec.P, z);
    else if (p && h)
        r = OuterT(spec.P, spec.H, false, z, guess);
    else if (p && e)
        r = OuterT(spec.P, spec.S, true, z, guess);
    else if (p && v)
        r = DewWithLiquidSplit(
            BubbleWithLiquidSplit(Saturation(true, spec.P, spec.vapourFraction, z, guess), true, spec.P, z), true,
            spec.P, spec.vapourFraction, z, guess);
    else if (t && h)
        r = OuterP(spec.T, spec.H, false, z);
    else if (t && e)
        r = OuterP(spec.T, spec.S, true, z);
    else if (t && v)
        r = DewWithLiquidSplit(
            BubbleWithLiquidSplit(Saturation(false, spec.T, spec.vapourFraction, z, kEmpty), false, spec.T, z),
            false, spec.T, spec.vapourFraction, z, kEmpty);
    else if (h && v)
        r = HV(spec.H, spec.vapourFraction, z, guess);
    else
        return Failed(CALVEX_E_FLASHUNSUPPORTED);
    if (FAILED(r.hr)) return Failed(r.hr);
    // A result is handed out only when it is consistent: fractions in [0, 1]
    // that add up, and the material balance closed.
    double sum = 0.0;
    for (const FlashPhase& ph : r.phases) {
        if (!(ph.fraction >= -1e-14 && ph.fraction <= 1.0 + 1e-14)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        sum += ph.fraction;
    }
    if (r.phases.empty() || std::fabs(sum - 1.0) > 1e-10) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    for (int i = 0; i < m_nc; ++i) {
        double zi = 0.0;
        for (const FlashPhase& ph : r.phases) zi += ph.fraction * ph.x[static_cast<size_t>(i)];
        if (std::fabs(zi - z[static_cast<size_t>(i)]) > 1e-10) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    }
    NameLiquids(r.phases);
    return r;
}

// ---------------------------------------------------------------------------
// PackageThermo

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
    m_same = vapour == liquid && vapour->GetLVSameFormulation() != 1 && m_lnPhi[2] && m_enthalpy[2] &&
             m_entropy[2] && m_lnPhi[2] != m_lnPhi[0];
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
        if (c && c->IdGet() == plat::kWaterId && m_water < 0) m_water = i;
    }
}

PackageThermo::~PackageThermo() = default;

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
