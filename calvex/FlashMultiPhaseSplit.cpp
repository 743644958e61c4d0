// The multiphase split stage of the flash engine: the amounts and
// compositions of up to three phases of equal fugacities. Plain successive
// substitution on the phases' ln phi, each step minimising Michelsen's
// convex phase-split function Q over the phase amounts (Newton steps on the
// free amounts, an amount dropped at its bound) at fixed fugacity
// coefficients; phases left without material are dropped. Where
// substitution crawls (two of the phases close to a critical point of
// theirs, a phase of small amount beside two that nearly balance) the split
// is finished by second-order steps on the Gibbs energy itself.
#include "calvex/FlashEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "calvex_api/FlashManager.h"
#include "calvex_api/PropertyManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/EquationEnums.h"
#include "components/IndexedComponentInfo.h"
#include "flash/FlashUtility.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "models/eos/CubicFamily.h"
#include "calvex/FlashStages.h"

namespace calvex {

using namespace flashstage;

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
    // The free amounts' system, of at most np unknowns, kept from step to step.
    std::vector<int> freeSet, pivot(static_cast<size_t>(np));
    freeSet.reserve(static_cast<size_t>(np));
    std::vector<double> Hf(static_cast<size_t>(np * np)), step(static_cast<size_t>(np));
    std::vector<double*> rows(static_cast<size_t>(np));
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
        freeSet.clear();
        double gmax = 0.0;
        for (int k = 0; k < np; ++k) {
            if (beta[static_cast<size_t>(k)] > 0.0 || g[static_cast<size_t>(k)] < 0.0) {
                freeSet.push_back(k);
                gmax = std::max(gmax, std::fabs(g[static_cast<size_t>(k)]));
            }
        }
        if (gmax < 1e-15) return true;
        const int m = static_cast<int>(freeSet.size());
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
        // A step that moves no amount (held at 0 by an amount already at its
        // bound) leaves every later step the same: the loop would run out on
        // these amounts.
        if (trialBeta == beta) return true;
        beta = trialBeta;
    }
    return true;
}


// Second-order minimisation of the Gibbs energy of np phases of fixed
// number (Michelsen's Newton stage): the mole numbers v_ik of every phase
// but the reference r (the largest) are the unknowns, n_ir = z_i - sum v_ik;
// the gradient is mu_ik - mu_ir with mu = ln x + ln phi, the Hessian
// dmu_ik/dn_jk + dmu_ir/dn_jr (d ln phi/dn by differences), shifted until
// its Cholesky factor exists; each step kept inside the positive amounts and
// halved until G falls. lnPhiOf(k, x, lnPhi) evaluates phase k. x and beta
// of the phases in and out; true when the largest |mu_ik - mu_ir| is below
// tol. False (the phases untouched) where a phase empties or G cannot fall.
bool NewtonSplit(const std::vector<double>& z, std::vector<std::vector<double>>& x, std::vector<double>& beta,
                 const std::function<bool(int, const double*, double*)>& lnPhiOf, double tol, int& iterations,
                 double& residual) {
    const int n = static_cast<int>(z.size()), np = static_cast<int>(x.size());
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    if (np < 2 || m < 1) return false;
    int ref = 0;
    for (int k = 1; k < np; ++k)
        if (beta[static_cast<size_t>(k)] > beta[static_cast<size_t>(ref)]) ref = k;
    std::vector<int> others;
    for (int k = 0; k < np; ++k)
        if (k != ref) others.push_back(k);
    const int nv = (np - 1) * m;
    const size_t un = static_cast<size_t>(n), unp = static_cast<size_t>(np);
    // Mole numbers of every phase, ln phi and mu of each.
    std::vector<std::vector<double>> N(unp, std::vector<double>(un, 0.0)), lnPhi(unp, std::vector<double>(un)),
        mu(unp, std::vector<double>(un, 0.0));
    for (int k = 0; k < np; ++k)
        for (int i : act) N[static_cast<size_t>(k)][static_cast<size_t>(i)] = beta[static_cast<size_t>(k)] * x[static_cast<size_t>(k)][static_cast<size_t>(i)];
    for (int i : act) {
        double s = 0.0;
        for (int k : others) s += N[static_cast<size_t>(k)][static_cast<size_t>(i)];
        N[static_cast<size_t>(ref)][static_cast<size_t>(i)] = z[static_cast<size_t>(i)] - s;
    }
    std::vector<double> xw(un), lp(un);
    // Composition of amounts v into xw; false where an amount is not positive.
    auto composition = [&](const std::vector<double>& v) {
        double s = 0.0;
        for (int i : act) {
            if (!(v[static_cast<size_t>(i)] > 0.0)) return -1.0;
            s += v[static_cast<size_t>(i)];
        }
        for (int i = 0; i < n; ++i) xw[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] > 0.0 ? v[static_cast<size_t>(i)] / s : 0.0;
        return s;
    };
    // G of the amounts with ln phi and mu of each phase; +inf where one fails.
    auto gibbs = [&](const std::vector<std::vector<double>>& amounts, std::vector<std::vector<double>>& lphi,
                     std::vector<std::vector<double>>& mus) {
        double g = 0.0;
        for (int k = 0; k < np; ++k) {
            const double s = composition(amounts[static_cast<size_t>(k)]);
            if (!(s > 0.0) || !lnPhiOf(k, xw.data(), lphi[static_cast<size_t>(k)].data()))
                return std::numeric_limits<double>::infinity();
            for (int i : act) {
                const size_t ui = static_cast<size_t>(i);
                mus[static_cast<size_t>(k)][ui] = std::log(xw[ui]) + lphi[static_cast<size_t>(k)][ui];
                g += amounts[static_cast<size_t>(k)][ui] * mus[static_cast<size_t>(k)][ui];
            }
        }
        return g;
    };
    double G = gibbs(N, lnPhi, mu);
    if (!std::isfinite(G)) return false;
    std::vector<std::vector<double>> Nt = N, lnPhiT = lnPhi, muT = mu;
    std::vector<double> grad(static_cast<size_t>(nv)), H(static_cast<size_t>(nv * nv)), L(static_cast<size_t>(nv * nv)),
        step(static_cast<size_t>(nv));
    // d mu_i/d n_j of each phase, m by m.
    std::vector<std::vector<double>> M(unp, std::vector<double>(static_cast<size_t>(m * m)));
    std::vector<double> v(un);
    for (int it = 0; it < 30; ++it) {
        double gmax = 0.0;
        for (int a = 0; a < np - 1; ++a)
            for (int r = 0; r < m; ++r) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                const double g = mu[static_cast<size_t>(others[static_cast<size_t>(a)])][i] - mu[static_cast<size_t>(ref)][i];
                grad[static_cast<size_t>(a * m + r)] = g;
                gmax = std::max(gmax, std::fabs(g));
            }
        residual = gmax;
        if (gmax < tol) {
            for (int k = 0; k < np; ++k) {
                double s = 0.0;
                for (int i : act) s += N[static_cast<size_t>(k)][static_cast<size_t>(i)];
                beta[static_cast<size_t>(k)] = s;
                for (int i = 0; i < n; ++i)
                    x[static_cast<size_t>(k)][static_cast<size_t>(i)] = z[static_cast<size_t>(i)] > 0.0 ? N[static_cast<size_t>(k)][static_cast<size_t>(i)] / s : 0.0;
            }
            return true;
        }
        ++iterations;
        for (int k = 0; k < np; ++k) {
            const std::vector<double>& nk = N[static_cast<size_t>(k)];
            double total = 0.0;
            for (int i : act) total += nk[static_cast<size_t>(i)];
            for (int c = 0; c < m; ++c) {
                const size_t j = static_cast<size_t>(act[static_cast<size_t>(c)]);
                const double h = 1e-7 * nk[j];
                v = nk;
                v[j] += h;
                if (!(composition(v) > 0.0) || !lnPhiOf(k, xw.data(), lp.data())) return false;
                for (int r = 0; r < m; ++r) {
                    const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                    M[static_cast<size_t>(k)][static_cast<size_t>(r * m + c)] =
                        (lp[i] - lnPhi[static_cast<size_t>(k)][i]) / h + (i == j ? 1.0 / nk[i] : 0.0) - 1.0 / total;
                }
            }
            // Symmetric in exact arithmetic.
            std::vector<double>& Mk = M[static_cast<size_t>(k)];
            for (int r = 0; r < m; ++r)
                for (int c = 0; c < r; ++c)
                    Mk[static_cast<size_t>(r * m + c)] = Mk[static_cast<size_t>(c * m + r)] =
                        0.5 * (Mk[static_cast<size_t>(r * m + c)] + Mk[static_cast<size_t>(c * m + r)]);
        }
        const std::vector<double>& Mr = M[static_cast<size_t>(ref)];
        for (int a = 0; a < np - 1; ++a)
            for (int b = 0; b < np - 1; ++b)
                for (int r = 0; r < m; ++r)
                    for (int c = 0; c < m; ++c) {
                        double h = Mr[static_cast<size_t>(r * m + c)];
                        if (a == b) h += M[static_cast<size_t>(others[static_cast<size_t>(a)])][static_cast<size_t>(r * m + c)];
                        H[static_cast<size_t>((a * m + r) * nv + b * m + c)] = h;
                    }
        // Scaled by the diagonal, so that traces and majors weigh alike.
        std::vector<double> scale(static_cast<size_t>(nv));
        for (int q = 0; q < nv; ++q) scale[static_cast<size_t>(q)] = 1.0 / std::sqrt(std::max(H[static_cast<size_t>(q * nv + q)], 1e-300));
        for (int q = 0; q < nv; ++q)
            for (int t = 0; t < nv; ++t) H[static_cast<size_t>(q * nv + t)] *= scale[static_cast<size_t>(q)] * scale[static_cast<size_t>(t)];
        if (!ShiftedCholesky(H, L, nv, 40, [](double shift) { return shift == 0.0 ? 1e-8 : shift * 10.0; }))
            return false;
        for (int q = 0; q < nv; ++q) step[static_cast<size_t>(q)] = -grad[static_cast<size_t>(q)] * scale[static_cast<size_t>(q)];
        CholeskySolve(L, nv, step);
        for (int q = 0; q < nv; ++q) step[static_cast<size_t>(q)] *= scale[static_cast<size_t>(q)];
        // The longest step that keeps every amount positive, at most 0.9 of
        // the way to a bound.
        double t = 1.0;
        for (int a = 0; a < np - 1; ++a)
            for (int r = 0; r < m; ++r) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                const double s = step[static_cast<size_t>(a * m + r)];
                const double nk = N[static_cast<size_t>(others[static_cast<size_t>(a)])][i];
                if (s < 0.0) t = std::min(t, 0.9 * nk / -s);
            }
        for (int r = 0; r < m; ++r) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
            double s = 0.0;
            for (int a = 0; a < np - 1; ++a) s += step[static_cast<size_t>(a * m + r)];
            if (s > 0.0) t = std::min(t, 0.9 * N[static_cast<size_t>(ref)][i] / s);
        }
        bool accepted = false;
        for (int ls = 0; ls < 30 && !accepted; ++ls, t *= 0.5) {
            Nt = N;
            for (int a = 0; a < np - 1; ++a)
                for (int r = 0; r < m; ++r) {
                    const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                    const double s = t * step[static_cast<size_t>(a * m + r)];
                    Nt[static_cast<size_t>(others[static_cast<size_t>(a)])][i] += s;
                    Nt[static_cast<size_t>(ref)][i] -= s;
                }
            const double Gt = gibbs(Nt, lnPhiT, muT);
            if (Gt <= G + 1e-14 * std::fabs(G)) {
                N.swap(Nt);
                lnPhi.swap(lnPhiT);
                mu.swap(muT);
                G = Gt;
                accepted = true;
            }
        }
        if (!accepted) return false;
    }
    return false;
}

// The unknowns of a split's second-order steps, taken from its phases and
// written back into them (compositions, amounts and the root each is on).
struct SplitVariables {
    std::vector<std::vector<double>> x;
    std::vector<double> amounts;
    std::vector<PhaseModel> models;
    explicit SplitVariables(const std::vector<FlashPhase>& phases) {
        for (const FlashPhase& p : phases) {
            x.push_back(p.x);
            amounts.push_back(p.fraction);
            models.push_back(p.model);
        }
    }
    template <class Evaluate>
    bool Into(std::vector<FlashPhase>& phases, Evaluate evaluate) const {
        for (size_t k = 0; k < phases.size() && k < x.size(); ++k) {
            FlashPhase& p = phases[k];
            p.x = x[k];
            p.fraction = amounts[k];
            p.model = models[k];
            if (!evaluate(p)) return false;
        }
        return true;
    }
};

// The amount of a trial phase x[np-1] to start the Newton stage from,
// beside the converged split x[0..np-2] with amounts beta: the trial is
// drawn from every phase in proportion to what each holds of a component
// (to first order the Gibbs energy then falls by the amount times the
// trial's tangent-plane distance), and of a ladder of amounts up to half
// what the feed can give, the one of least Gibbs energy is taken. True, with
// x and beta so set, where it lies below the split without the trial.
bool TrialAmount(const std::vector<double>& z, std::vector<std::vector<double>>& x, std::vector<double>& beta,
                 const std::function<bool(int, const double*, double*)>& lnPhiOf) {
    const size_t n = z.size(), np = x.size();
    const std::vector<double>& t = x[np - 1];
    double most = 0.5;
    for (size_t i = 0; i < n; ++i)
        if (z[i] > 0.0 && t[i] > 0.0) most = std::min(most, 0.5 * z[i] / t[i]);
    std::vector<double> lp(n);
    // G/RT of the phases with the trial at amount eps; +inf where one fails.
    auto gibbs = [&](double eps, std::vector<std::vector<double>>& xs, std::vector<double>& bs) {
        xs = x;
        bs = beta;
        double g = 0.0;
        for (size_t k = 0; k < np; ++k) {
            double s = 0.0;
            for (size_t i = 0; i < n; ++i) {
                if (!(z[i] > 0.0)) continue;
                xs[k][i] = k + 1 == np ? eps * t[i] : beta[k] * x[k][i] * (1.0 - eps * t[i] / z[i]);
                s += xs[k][i];
            }
            if (!(s > 0.0)) return std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < n; ++i) xs[k][i] = z[i] > 0.0 ? xs[k][i] / s : 0.0;
            bs[k] = s;
            if (!lnPhiOf(static_cast<int>(k), xs[k].data(), lp.data())) return std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < n; ++i)
                if (xs[k][i] > 0.0) g += s * xs[k][i] * (std::log(xs[k][i]) + lp[i]);
        }
        return g;
    };
    std::vector<std::vector<double>> xs, bestX;
    std::vector<double> bs, bestBeta;
    // The split without the trial: its amount zero.
    double gBest = 0.0;
    {
        std::vector<double> lp0(n);
        for (size_t k = 0; k + 1 < np; ++k) {
            if (!lnPhiOf(static_cast<int>(k), x[k].data(), lp0.data())) return false;
            for (size_t i = 0; i < n; ++i)
                if (x[k][i] > 0.0) gBest += beta[k] * x[k][i] * (std::log(x[k][i]) + lp0[i]);
        }
    }
    bool found = false;
    for (int j = 0; j < 10; ++j) {
        const double eps = most * std::pow(10.0, -0.5 * j);
        const double g = gibbs(eps, xs, bs);
        if (g < gBest) {
            gBest = g;
            bestX = xs;
            bestBeta = bs;
            found = true;
        }
    }
    if (!found) return false;
    x = std::move(bestX);
    beta = std::move(bestBeta);
    return true;
}

}  // namespace

HRESULT FlashEngine::MultiPhaseSplit(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                                     int& iterations, double& residual) {
    const int n = m_nc;
    const int np = static_cast<int>(ph.size());
    const std::vector<FlashPhase> given = ph;
    std::vector<double> beta(static_cast<size_t>(np)), a(static_cast<size_t>(n * np));
    for (int k = 0; k < np; ++k) beta[static_cast<size_t>(k)] = std::max(ph[static_cast<size_t>(k)].fraction, 0.0);
    // The new phase starts with a small amount taken evenly from the others.
    beta[static_cast<size_t>(np - 1)] = 0.01;
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    // A trial found on the vapour root takes the root of least Gibbs energy
    // as its composition moves (one formulation): one that heads for a
    // liquid (a CO2-rich liquid beside an oil and water) would otherwise keep
    // a root of higher Gibbs energy and be left without material.
    if (FlashPhase& p = ph[static_cast<size_t>(np - 1)];
        p.model == PhaseModel::Vapour && p.fraction <= 0.0 && m_thermo.SameFormulation() && !m_liquidOnly) {
        p.model = PhaseModel::Stable;
        if (!EvalPhase(p.model, false, T, P, p.x.data(), p.lnPhi.data())) return CALVEX_E_PROPERTYFAILED;
    }
    // Substitution converges linearly: the best residual of each window of
    // steps against that of the window before gives its rate. A split whose
    // rate cannot bring it to the tolerance within the steps left (a phase
    // left empty while the amounts do not sum to the feed, a state far from
    // any the models describe) ends there, not thousands of steps later.
    constexpr int kMaxSteps = 3000, kWindow = 100;
    double best = std::numeric_limits<double>::infinity(), bestBefore = best;
    bool converged = false;
    int it = 0;
    for (; it < kMaxSteps; ++it) {
        for (int i = 0; i < n; ++i) {
            double lo = 1e300;
            for (int k = 0; k < np; ++k) lo = std::min(lo, ph[static_cast<size_t>(k)].lnPhi[static_cast<size_t>(i)]);
            for (int k = 0; k < np; ++k)
                a[static_cast<size_t>(i * np + k)] =
                    std::exp(lo - ph[static_cast<size_t>(k)].lnPhi[static_cast<size_t>(i)]);
        }
        if (!MinimiseQ(z, a, beta, n, np)) break;  // the Newton stage below takes it on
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
        best = std::min(best, err);
        if ((it + 1) % kWindow == 0) {
            const double rate = best / bestBefore;  // 0 on the first window
            const double windowsLeft = static_cast<double>(kMaxSteps - it - 1) / kWindow;
            if (!(best > 0.0) || (rate >= 1.0 || std::pow(rate, windowsLeft) * best >= tol)) {
                if (std::isfinite(bestBefore)) break;
            }
            bestBefore = best;
        }
    }
    iterations = it;
    bool present = true;
    for (int k = 0; k < np; ++k) present = present && ph[static_cast<size_t>(k)].fraction > 1e-10;
    if (!converged && np >= 3) {
        // Three phases whose substitution crawls are finished by
        // second-order steps from where it stopped, every phase still
        // holding material. (A pair is not: the two-phase stage has its own
        // second-order step, and this one is the convex fallback there.)
        if (present) {
            SplitVariables v(ph);
            auto lnPhiOf = [&](int k, const double* xk, double* out) {
                PhaseModel model = v.models[static_cast<size_t>(k)];
                return EvalPhase(model, false, T, P, xk, out);
            };
            if (NewtonSplit(z, v.x, v.amounts, lnPhiOf, tol, iterations, residual)) {
                if (!v.Into(ph, [&](FlashPhase& p) { return EvalPhase(p.model, false, T, P, p.x.data(), p.lnPhi.data()); }))
                    return CALVEX_E_PROPERTYFAILED;
                converged = true;
            }
        }
    }
    // The trial at a finite amount beside the split it was given, finished
    // by second-order steps: true, with ph so set, where that converges.
    auto fromTrialAmount = [&]() {
        SplitVariables v(given);
        v.models.back() = ph.back().model;
        auto lnPhiOf = [&](int k, const double* xk, double* out) {
            PhaseModel model = v.models[static_cast<size_t>(k)];
            return EvalPhase(model, false, T, P, xk, out);
        };
        int its = 0;
        double res = 0.0;
        if (!TrialAmount(z, v.x, v.amounts, lnPhiOf) || !NewtonSplit(z, v.x, v.amounts, lnPhiOf, tol, its, res))
            return false;
        std::vector<FlashPhase> next = given;
        if (!v.Into(next, [&](FlashPhase& p) { return EvalPhase(p.model, false, T, P, p.x.data(), p.lnPhi.data()); }))
            return false;
        ph = std::move(next);
        iterations = its;
        residual = res;
        return true;
    };
    const bool fromTrial = np >= 2 && given[static_cast<size_t>(np - 1)].fraction <= 0.0;
    // Substitution that will not settle (a small amount of a liquid beside
    // another near a critical point of theirs, each step overshooting, or
    // crawling where the second-order steps from where it stopped do not
    // take) is started afresh from the split it was given.
    if (!converged && fromTrial) converged = fromTrialAmount();
    // Substitution may also settle on the trivial solution: the trial
    // fallen onto a phase of the split, or every phase but one emptied,
    // where the trial clearly below the split's plane makes a split of
    // lower Gibbs energy (a liquid of 1 % of the feed between a nitrogen
    // vapour and an ethane-rich liquid at 148 K; a nitrogen liquid of 1 %
    // beside a liquid holding the water at 106 K). That split, started from
    // the trial at a finite amount, is taken where it lies lower. A pair
    // gets the same second start.
    if (converged && fromTrial) {
        int holding = 0;
        for (const FlashPhase& p : ph) holding += p.fraction > 1e-10 ? 1 : 0;
        bool merged = holding < 2 || !(ph.back().fraction > 1e-10);
        for (int k = 0; k + 1 < np && !merged; ++k) {
            double apart = 0.0;
            for (int i = 0; i < n; ++i)
                if (z[static_cast<size_t>(i)] > 0.0)
                    apart = std::max(apart, std::fabs(SafeLog(ph[static_cast<size_t>(k)].x[static_cast<size_t>(i)]) -
                                                      SafeLog(ph.back().x[static_cast<size_t>(i)])));
            merged = apart < 1e-4;
        }
        if (merged) {
            const std::vector<FlashPhase> settled = ph;
            const int settledIterations = iterations;
            const double settledResidual = residual;
            if (!fromTrialAmount() || !(ReducedGibbs(ph) < ReducedGibbs(settled) - 1e-12)) {
                ph = settled;
                iterations = settledIterations;
                residual = settledResidual;
            }
        }
    }
    if (!converged) return CALVEX_E_FLASHNOTCONVERGED;
    // Phases the minimum leaves without material are dropped.
    std::vector<FlashPhase> kept;
    for (FlashPhase& p : ph)
        if (p.fraction > 1e-14) kept.push_back(std::move(p));
    // Of three, two that converged onto one composition (a vapour and a
    // liquid of one root beside a third liquid, at the edge where the two
    // merge) are one phase: within 1e-4 in every ln x.
    for (size_t k = 0; kept.size() > 2 && k < kept.size(); ++k)
        for (size_t l = k + 1; l < kept.size(); ++l) {
            double apart = 0.0;
            for (int i = 0; i < n; ++i)
                if (z[static_cast<size_t>(i)] > 0.0)
                    apart = std::max(apart, std::fabs(SafeLog(kept[k].x[static_cast<size_t>(i)]) -
                                                      SafeLog(kept[l].x[static_cast<size_t>(i)])));
            if (apart >= 1e-4) continue;
            FlashPhase& a = kept[k];
            const FlashPhase& b = kept[l];
            const double f = a.fraction + b.fraction;
            for (int i = 0; i < n; ++i) {
                const size_t u = static_cast<size_t>(i);
                a.x[u] = (a.fraction * a.x[u] + b.fraction * b.x[u]) / f;
            }
            a.fraction = f;
            if (!EvalPhase(a.model, false, T, P, a.x.data(), a.lnPhi.data())) return CALVEX_E_PROPERTYFAILED;
            kept.erase(kept.begin() + static_cast<long>(l));
            break;
        }
    double sum = 0.0;
    for (const FlashPhase& p : kept) sum += p.fraction;
    for (FlashPhase& p : kept) p.fraction /= sum;
    ph.swap(kept);
    return S_OK;
}

}  // namespace calvex
