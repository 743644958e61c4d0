#include "flash/TangentPlaneMinimiser.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// The largest ln W reached by a substitution step (exp stays finite).
constexpr double kLnWMax = 700.0;
// The largest multiple of the last step an extrapolation adds.
constexpr double kMostExtrapolation = 1000.0;
// A trial's linear regime about a stationary point that does not count: from
// its third point on, the last two ratios of its steps within
// kRatioAgreement (1 - lambda) of each other, beta (about the squared
// ln-distance from the point) below kLinearRegime, and the curvature from tm
// within kCurvatureFit (1 - lambda) of the one the ratio implies. The
// curvature's fit is the test that tells such a trial from one passing by.
constexpr int kRegimeAfter = 2;
constexpr double kRatioAgreement = 1.0;
constexpr double kLinearRegime = 0.1;
constexpr double kCurvatureFit = 0.5;
}  // namespace

TangentPlaneMinimiser::TangentPlaneMinimiser(int nc, const double* d, const bool* active, Settings settings)
    : m_nc(nc), m_d(d, d + nc), m_active(active, active + nc), m_set(settings) {}

void TangentPlaneMinimiser::AddStationaryPoint(const double* x, int root) {
    std::vector<double> lnx(static_cast<size_t>(m_nc), 0.0);
    for (int i = 0; i < m_nc; ++i) {
        if (!m_active[i]) continue;
        if (!(x[i] > 0.0)) return;
        lnx[static_cast<size_t>(i)] = std::log(x[i]);
    }
    m_points.emplace_back(x, x + m_nc);
    m_lnPoints.push_back(std::move(lnx));
    m_pointRoots.push_back(root);
}

TangentPlaneMinimiser::Result TangentPlaneMinimiser::Minimise(const double* W0, const LnPhi& lnPhi,
                                                              const Distinct& distinct) const {
    const int nc = m_nc;
    const size_t n = static_cast<size_t>(nc);
    Result r;
    r.tm = std::numeric_limits<double>::infinity();
    // The trial's working vectors, kept from one trial to the next. Two
    // composition vectors take turns: the one of the last point taken (the
    // result) and the one being evaluated.
    m_work.resize(8 * n);
    double* const W = m_work.data();
    double* const lnphi = W + n;
    double* const lnW = lnphi + n;
    double* const delta = lnW + n;
    double* const lastDelta = delta + n;
    double* const fallback = lastDelta + n;
    double* x = fallback + n;
    double* taken = nullptr;
    std::fill(lastDelta, lastDelta + nc, 0.0);
    std::copy(W0, W0 + nc, W);
    // The composition of the last point taken into the result.
    const auto finish = [&]() {
        if (taken)
            r.x.assign(taken, taken + nc);
        else
            r.x.assign(n, 0.0);
    };
    // Substitution steps since the last extrapolation; whether the point
    // being evaluated is an extrapolation, and tm where it was made from.
    int plain = 0;
    bool extrapolated = false, haveLast = false;
    double tmBefore = 0.0;
    bool crawling = false;
    int firstRoot = -1;
    double lastStep = std::numeric_limits<double>::infinity();
    double lastLambda = -1.0;
    // ln W_i of the amounts at hand: the exponent each was made from (the
    // start's logarithm first).
    // (A start made of a few values, a pure component's 1 and 1e-8 for the
    // others, takes each logarithm once.)
    double lastW = 0.0, lastLnW = 0.0;
    for (int i = 0; i < nc; ++i)
        if (m_active[i] && W[i] > 0.0) {
            if (W[i] != lastW) {
                lastW = W[i];
                lastLnW = std::log(lastW);
            }
            lnW[i] = lastLnW;
        }
    for (int it = 0; it < (crawling ? m_set.crawlSteps : m_set.steps); ++it) {
        double S = 0.0;
        for (int i = 0; i < nc; ++i) S += W[i];
        if (!(S > 0.0) || !std::isfinite(S)) break;
        for (int i = 0; i < nc; ++i) x[i] = W[i] / S;
        int root = -1;
        ++r.evaluations;
        if (!lnPhi(x, lnphi, &root)) break;
        double tm = 1.0, step = 0.0, dd = 0.0, dl = 0.0;
        for (int i = 0; i < nc; ++i) {
            if (!m_active[i] || !(W[i] > 0.0)) {
                delta[i] = 0.0;
                continue;
            }
            tm += W[i] * (lnW[i] + lnphi[i] - m_d[i] - 1.0);
            delta[i] = std::min(m_d[i] - lnphi[i], kLnWMax) - lnW[i];
            step = std::max(step, std::fabs(delta[i]));
            dd += delta[i] * delta[i];
            dl += delta[i] * lastDelta[i];
        }
        // An extrapolation that did not lower tm is taken back: the
        // substitution step it was made from is taken instead.
        if (extrapolated && !(tm < tmBefore)) {
            extrapolated = false;
            haveLast = false;
            plain = 0;
            lastLambda = -1.0;
            for (int i = 0; i < nc; ++i)
                if (m_active[i] && W[i] > 0.0) {
                    lnW[i] = fallback[i];
                    W[i] = std::exp(lnW[i]);
                }
            continue;
        }
        extrapolated = false;
        r.tm = tm;
        r.root = root;
        if (firstRoot < 0) firstRoot = root;
        r.sameRoot = r.sameRoot && root == firstRoot;
        // Whether x counts as another phase, asked only where a rule below
        // depends on it.
        const bool closingIn = step < lastStep;
        const bool apart = (tm < -m_set.planeTolerance || std::fabs(tm) < m_set.crawlMargin ||
                            (it >= m_set.settleAfter && closingIn)) &&
                           distinct(x, root, tm);
        crawling = std::fabs(tm) < m_set.crawlMargin && apart;
        // x is the point taken: the next point is evaluated into the other
        // vector.
        taken = x;
        x = x == fallback + n ? fallback + 2 * n : fallback + n;
        if (tm < -m_set.planeTolerance && apart) {
            r.settled = r.below = true;
            finish();
            return r;
        }
        if (step < m_set.stepTolerance) {
            r.settled = true;
            finish();
            return r;
        }
        // Onto a phase that does not count, above the plane, with the
        // steps shrinking: it ends there.
        lastStep = step;
        if (it >= m_set.settleAfter && tm > -m_set.planeTolerance && !apart && closingIn) {
            r.settled = true;
            finish();
            return r;
        }
        // The dominant eigenvalue of the substitution map from its last two
        // steps; where the steps shrink steadily by it, the rest of their
        // geometric series is added.
        // Only where two successive ratios agree (within a tenth of the
        // distance of the ratio from 1) is the trial in the linear regime of
        // one stationary point, the one the extrapolation heads for; before
        // that an extrapolation could carry the trial past a ridge into
        // another point's basin.
        double extra = 0.0;
        const double lambda = haveLast && dl > 0.0 ? dd / dl : -1.0;
        // In the linear regime of a stationary point that does not count
        // (successive ratios of the steps alike), above the plane, on its root and
        // close by: the substitution map there shrinks the distance along
        // its slowest direction by lambda = 1 - b, where b is the curvature
        // of tm along that direction relative to the ideal one (tm ~ b beta
        // / 2 with beta = sum (W_i - x_i)(ln W_i - ln x_i), the point on the
        // plane). Where the curvature measured from tm and beta is the one
        // the steps' ratio implies, the trial converges onto that point: it
        // ends there. A trial passing by on its way to another phase, or
        // heading for a point off the plane, shows a curvature that does not
        // fit.
        if (it >= kRegimeAfter && tm > m_set.planeTolerance && lambda > 0.0 && lambda < 1.0 &&
            lastLambda > 0.0 && std::fabs(lambda - lastLambda) < kRatioAgreement * (1.0 - lambda)) {
            for (size_t k = 0; k < m_points.size(); ++k) {
                if (m_pointRoots[k] != root) continue;
                const double* p = m_points[k].data();
                const double* lnp = m_lnPoints[k].data();
                double beta = 0.0;
                for (int i = 0; i < nc; ++i)
                    if (m_active[i] && W[i] > 0.0) beta += (W[i] - p[i]) * (lnW[i] - lnp[i]);
                if (!(beta > 0.0) || !(beta < kLinearRegime)) continue;
                const double b = 2.0 * tm / beta;
                if (std::fabs(b - (1.0 - lambda)) < kCurvatureFit * (1.0 - lambda)) {
                    r.settled = true;
                    r.onPoint = static_cast<int>(k);
                    finish();
                    return r;
                }
            }
        }
        if (haveLast) ++plain;
        if (plain >= m_set.accelerateEvery && lambda > 0.0 && lambda < 1.0 && lastLambda > 0.0 &&
            std::fabs(lambda - lastLambda) < 0.1 * (1.0 - lambda))
            extra = std::min(lambda / (1.0 - lambda), kMostExtrapolation);
        lastLambda = lambda;
        for (int i = 0; i < nc; ++i) {
            if (!m_active[i] || !(W[i] > 0.0)) continue;
            const double next = lnW[i] + delta[i];
            fallback[i] = next;
            lnW[i] = std::min(next + extra * delta[i], kLnWMax);
            W[i] = std::exp(lnW[i]);
        }
        if (extra > 0.0) {
            extrapolated = true;
            tmBefore = tm;
            plain = 0;
            haveLast = false;
            lastLambda = -1.0;
        } else {
            std::copy(delta, delta + nc, lastDelta);
            haveLast = true;
        }
    }
    finish();
    return r;
}
