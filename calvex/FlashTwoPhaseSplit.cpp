// The two-phase split stage of the flash engine: the amounts and
// compositions of two phases of equal fugacities at T and P. Successive
// substitution on ln K with dominant-eigenvalue acceleration, each step
// solving Rachford-Rice on K by safeguarded Newton steps over the bracket
// between its poles; when substitution slows or heads for the trivial
// solution, Michelsen's second-order stage minimises the Gibbs energy of the
// split by Newton steps on the mole numbers, and a split that stage leaves
// unconverged is finished on the convex phase-split function.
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
#include "models/eos/CubicFamily.h"
#include "calvex/FlashStages.h"

namespace calvex {

using namespace flashstage;

// ---------------------------------------------------------------------------
// Rachford-Rice

double RachfordRiceK(const double* z, const double* K, int n, double beta, double* dg) {
    double g = 0.0, d = 0.0;
    for (int i = 0; i < n; ++i) {
        if (z[i] <= 0.0) continue;
        const double km1 = K[i] - 1.0;
        const double den = 1.0 + beta * km1;
        g += z[i] * km1 / den;
        d -= z[i] * km1 * km1 / (den * den);
    }
    if (dg) *dg = d;
    return g;
}

bool SolveRachfordRiceK(const double* z, const double* K, int n, double& beta) {
    double kMax = 0.0, kMin = std::numeric_limits<double>::infinity();
    for (int i = 0; i < n; ++i) {
        if (z[i] <= 0.0) continue;
        kMax = std::max(kMax, K[i]);
        kMin = std::min(kMin, K[i]);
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
        const double g = RachfordRiceK(z, K, n, b, &dg);
        if (g == 0.0) break;
        if (g > 0.0)
            lo = b;
        else
            hi = b;
        double next = dg < 0.0 ? b - g / dg : 0.5 * (lo + hi);
        if (!(next > lo && next < hi)) {
            // A Newton step below the tolerance that rounding puts on the
            // end of the bracket (g of either sign at the root, b just
            // made that end): b is the root. Bisecting from there would
            // walk away from it and back in some 15 halvings.
            if (dg < 0.0 && std::fabs(g / dg) <= 1e-15 * std::max(1.0, std::fabs(b))) break;
            next = hi < 1e299 ? 0.5 * (lo + hi) : 2.0 * b - lo;
        }
        const double step = std::fabs(next - b);
        b = next;
        if (step <= 1e-15 * std::max(1.0, std::fabs(b)) || hi - lo <= 1e-15 * std::max(1.0, std::fabs(b))) break;
    }
    beta = b;
    return true;
}

namespace {

// K of ln K, into a buffer of the caller's.
const double* KOf(const double* lnK, int n, std::vector<double>& K) {
    K.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) K[static_cast<size_t>(i)] = std::exp(lnK[i]);
    return K.data();
}

}  // namespace

double RachfordRice(const double* z, const double* lnK, int n, double beta, double* dg) {
    std::vector<double> K;
    return RachfordRiceK(z, KOf(lnK, n, K), n, beta, dg);
}

bool SolveRachfordRice(const double* z, const double* lnK, int n, double& beta) {
    std::vector<double> K;
    return SolveRachfordRiceK(z, KOf(lnK, n, K), n, beta);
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
    std::vector<double> lnK(static_cast<size_t>(n)), lnKnew(static_cast<size_t>(n)), Kv(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        lnK[static_cast<size_t>(i)] = A.lnPhi[static_cast<size_t>(i)] - B.lnPhi[static_cast<size_t>(i)];
    double beta = 0.5;
    DomEigenAccel accel(n, 2, true, false, false);
    accel.StartingIteration(5);
    accel.MaxAccelFrequency(5);
    // Extrapolated steps go on while the correction is above 1e-12 of ln K:
    // the split converges to 1e-12 in ln f, below the default noise bound.
    accel.SetNoiseTolerance(1e-12);

    // One substitution: the split of the current K and ln K of its phases.
    auto step = [&](const std::vector<double>& lk, std::vector<double>& out, bool& single) -> bool {
        single = false;
        for (int i = 0; i < n; ++i) Kv[static_cast<size_t>(i)] = std::exp(lk[static_cast<size_t>(i)]);
        if (!SolveRachfordRiceK(z.data(), Kv.data(), n, beta)) {
            single = true;
            return true;
        }
        double sA = 0.0, sB = 0.0;
        for (int i = 0; i < n; ++i) {
            const double K = Kv[static_cast<size_t>(i)];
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
            if (m_marginalSplit && !m_edgeRequest && residual > tol &&
                std::min(goodBeta, 1.0 - goodBeta) < 1e-3) {
                const HRESULT again = RegrowTrace(T, P, z, A, B, goodBeta, iterations, residual);
                if (FAILED(again)) return again;
            }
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

HRESULT FlashEngine::RegrowTrace(double T, double P, const std::vector<double>& z, FlashPhase& A,
                                 FlashPhase& B, double& beta, int& iterations, double& residual) {
    // A marginal split stopped at the model's noise floor with a trace of
    // one phase. Beside a dew or bubble point close to the critical point
    // the Gibbs energy of the split is so flat (the least split 1e-11 below
    // the feed in G/RT) that the trial phase creeps at a gradient of 4e-10
    // while its amount grows by a twentieth a step, and the floor stops it
    // with 1e-6 to 1e-4 of the feed where the least split holds a tenth
    // (methane/CO2/benzene/water/n-C14 2e-3 K below its dew point at the
    // cricondenbar): PT flashes 1e-4 K apart gave 0.91 and 0.9999 of vapour
    // by turns, and the walks of PH and PV met a jump where no state lay.
    // The trace phase, grown to a tenth of the feed, is split again, and the
    // lower split in G/RT (by more than 1e-12) is the answer; at a true edge
    // the grown phase falls back to its trace. Phases within 1e-2 of each
    // other in every ln x lie at the critical point itself, where no split
    // is told from another (nor a bubble from a dew point): the trace stands.
    // So does the trace in the flashes of a bubble or dew point's search,
    // which narrows on the edge where that trace is the answer (beside the
    // critical point, grown, it moved the edge of C3/N2/n-C12/n-C16 onto a
    // point where a denser phase forms).
    const size_t n = static_cast<size_t>(m_nc);
    double apart = 0.0;
    for (size_t i = 0; i < n; ++i)
        if (z[i] > 0.0) apart = std::max(apart, std::fabs(SafeLog(A.x[i]) - SafeLog(B.x[i])));
    if (apart <= 1e-2) return S_OK;
    const bool traceB = beta < 0.5;
    const double grown = 0.1;
    FlashPhase A2 = A, B2 = B;
    double beta2 = traceB ? grown : 1.0 - grown;
    std::vector<double> xA2 = A.x, xB2 = B.x;
    if (!traceB)
        for (size_t i = 0; i < n; ++i) xB2[i] = (z[i] - grown * A.x[i]) / beta2;
    int iterations2 = 0;
    double residual2 = 0.0;
    const HRESULT hr = MinimiseGibbs(T, P, z, A2, B2, beta2, xA2, xB2, iterations2, residual2);
    iterations += iterations2;
    if (hr == CALVEX_E_PROPERTYFAILED) return hr;
    if (hr != S_OK || !(beta2 > 0.0 && beta2 < 1.0)) return S_OK;
    auto gibbs = [&](FlashPhase a, FlashPhase b, double bb) {
        a.fraction = 1.0 - bb;
        b.fraction = bb;
        return ReducedGibbs({a, b});
    };
    if (!(gibbs(A2, B2, beta2) < gibbs(A, B, beta) - 1e-12)) return S_OK;
    A = std::move(A2);
    B = std::move(B2);
    beta = beta2;
    residual = residual2;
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
        pb(static_cast<size_t>(n)), g(static_cast<size_t>(n)), tmp(static_cast<size_t>(n)),
        tmpPhi(static_cast<size_t>(n)), tmpPhi2(static_cast<size_t>(n)), H(static_cast<size_t>(m * m)),
        L(static_cast<size_t>(m * m)), dv(static_cast<size_t>(m)), diagonal(static_cast<size_t>(m)),
        vNew(static_cast<size_t>(n)), lNew(static_cast<size_t>(n));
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
    double lastV = 0.0;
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
        // A step that still moves the phases' amounts (by a hundredth of the
        // smaller, and beyond 1e-8 of the feed) on a gradient above half the
        // noise is no noise: near a critical point the split leaves the trial
        // phase of a marginal test with a gradient of 1e-9 that grows as the
        // amount of that phase does (1e-5 of the feed on its way to 0.2), and
        // stopping there hands out a split that is not the minimum. (A phase
        // of 1e-11 of the feed drifting at the noise, or a split beside an
        // edge whose gradient is 1e-11, is no such move.)
        const bool moving = it > 0 && gmax > 5e-10 &&
                            std::fabs(V - lastV) > std::max(1e-2 * std::min(V, 1.0 - V), 1e-8);
        lastV = V;
        if (gmax < 1e-8 && !moving) ++atNoiseFloor;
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
        // The shift in proportion to each diagonal element: the mole numbers
        // of a trace component in a small phase give diagonal elements many
        // orders above the curvature that moves material between the phases,
        // which a shift in proportion to the largest of them would swamp.
        for (int r = 0; r < m; ++r)
            diagonal[static_cast<size_t>(r)] = std::max(std::fabs(H[static_cast<size_t>(r * m + r)]), 1.0);
        auto next = [](double shift) { return shift == 0.0 ? 1e-8 : shift * 10.0; };
        if (!ShiftedCholesky(H, L, m, 60, next, diagonal.data())) return CALVEX_E_FLASHNOTCONVERGED;
        for (int r = 0; r < m; ++r)
            dv[static_cast<size_t>(r)] = -g[static_cast<size_t>(act[static_cast<size_t>(r)])];
        CholeskySolve(L, m, dv);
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
            if (Gnew <= G + 1e-14 * std::fabs(G) || (gmax < 1e-8 && Gnew <= G + 1e-9)) {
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

}  // namespace calvex
