// The multiphase split stage of the flash engine: the amounts and
// compositions of up to three phases of equal fugacities. Plain successive
// substitution on the phases' ln phi, each step minimising Michelsen's
// convex phase-split function Q over the phase amounts (Newton steps on the
// free amounts, an amount dropped at its bound) at fixed fugacity
// coefficients; phases left without material are dropped.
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
    std::vector<double> beta(static_cast<size_t>(np)), a(static_cast<size_t>(n * np));
    for (int k = 0; k < np; ++k) beta[static_cast<size_t>(k)] = std::max(ph[static_cast<size_t>(k)].fraction, 0.0);
    // The new phase starts with a small amount taken evenly from the others.
    beta[static_cast<size_t>(np - 1)] = 0.01;
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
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

}  // namespace calvex
