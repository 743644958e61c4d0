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
// its second point on, the last two ratios of its steps within
// kRatioAgreement (1 - lambda) of each other (where only one ratio is known,
// at its second point or the first after an extrapolation or a turn of its
// steps, the tests below alone), beta (about the squared ln-distance from
// the point) below kLinearRegime, and the curvature b from tm between
// kCurvatureLow and kCurvatureHigh times the 1 - lambda the ratio implies.
// The curvature's fit is the test that tells such a trial from one passing
// by. Its window reaches further below than above: in a valley flatter than
// a quadratic one (near a critical point of the phase tested, where tm grows
// as a higher power of the distance along one direction) tm lies below the
// quadratic form the ratio implies, so b falls short of 1 - lambda.
constexpr int kRegimeAfter = 1;
constexpr double kRatioAgreement = 4.0;
constexpr double kLinearRegime = 0.1;
constexpr double kCurvatureLow = 0.3;
constexpr double kCurvatureHigh = 1.5;
// ... and the end of the geometric series of its steps within this fraction
// of its distance from the point (largest difference of an ln W).
constexpr double kSeriesEnd = 0.5;
// The quasi-Newton stage: the largest change of an alpha_i = 2 sqrt(W_i) in
// one step, the halvings of a step that does not lower tm enough (Armijo's
// rule with kSufficient), and the largest substitution step below which a
// trial that cannot lower tm further (tm flat to rounding) has settled.
constexpr double kMostAlphaStep = 1.0;
constexpr int kHalvings = 30;
constexpr double kSufficient = 1e-4;
constexpr double kFlatStep = 1e-8;
// The factor by which the steps grow where tm curves down along them.
constexpr double kLengthen = 4.0;
}  // namespace

TangentPlaneMinimiser::TangentPlaneMinimiser(int nc, const double* d, const bool* active, Settings settings) {
    Reset(nc, d, active, settings);
}

void TangentPlaneMinimiser::Reset(int nc, const double* d, const bool* active, Settings settings) {
    // The logarithms kept with the points stand for the components present:
    // with others present they are formed again.
    if (m_nc != nc || !std::equal(active, active + nc, m_active.begin(),
                                  [](bool a, char b) { return a == static_cast<bool>(b); })) {
        m_points.clear();
        m_lnPoints.clear();
        m_pointRoots.clear();
    }
    m_nc = nc;
    m_d.assign(d, d + nc);
    m_active.assign(active, active + nc);
    m_set = settings;
    m_nPoints = 0;
}

void TangentPlaneMinimiser::AddStationaryPoint(const double* x, int root) {
    for (int i = 0; i < m_nc; ++i)
        if (m_active[i] && !(x[i] > 0.0)) return;
    if (m_nPoints == m_points.size()) {
        m_points.emplace_back();
        m_lnPoints.emplace_back();
        m_pointRoots.push_back(root);
    }
    // The same composition as this slot's of the last plane (the feed, test
    // after test of a trace) keeps its logarithms.
    std::vector<double>& kept = m_points[m_nPoints];
    if (kept.size() != static_cast<size_t>(m_nc) || !std::equal(x, x + m_nc, kept.begin())) {
        std::vector<double>& lnx = m_lnPoints[m_nPoints];
        lnx.assign(static_cast<size_t>(m_nc), 0.0);
        for (int i = 0; i < m_nc; ++i)
            if (m_active[i]) lnx[static_cast<size_t>(i)] = std::log(x[i]);
        kept.assign(x, x + m_nc);
    }
    m_pointRoots[m_nPoints] = root;
    ++m_nPoints;
}

TangentPlaneMinimiser::Result TangentPlaneMinimiser::Minimise(const double* W0, const LnPhi& lnPhi,
                                                              const Distinct& distinct) const {
    Result r;
    Minimise(W0, lnPhi, distinct, r);
    return r;
}

void TangentPlaneMinimiser::Minimise(const double* W0, const LnPhi& lnPhi, const Distinct& distinct,
                                     Result& r) const {
    const int nc = m_nc;
    const size_t n = static_cast<size_t>(nc);
    r.x.clear();
    r.root = -1;
    r.settled = r.cut = r.below = false;
    r.sameRoot = true;
    r.evaluations = 0;
    r.onPoint = -1;
    r.tm = std::numeric_limits<double>::infinity();
    // The trial's working vectors, kept from one trial to the next. Two
    // composition vectors take turns: the one of the last point taken (the
    // result) and the one being evaluated.
    m_work.resize(8 * n);
    m_live.resize(n);
    double* const W = m_work.data();
    double* const lnphi = W + n;
    double* const lnW = lnphi + n;
    double* const delta = lnW + n;
    double* const lastDelta = delta + n;
    double* const fallback = lastDelta + n;
    double* x = fallback + n;
    double* taken = nullptr;
    std::fill(delta, delta + nc, 0.0);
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
    int firstRoot = -1;
    double lastStep = std::numeric_limits<double>::infinity();
    double lastLambda = -1.0;
    // ln W_i of the amounts at hand: the exponent each was made from (the
    // start's logarithm first).
    // (A start made of a few values, a pure component's 1 and 1e-8 for the
    // others, takes each logarithm once.)
    // The components the trial holds (present, with a positive amount), in
    // order: an amount that underflows to 0 stays there, and the component
    // drops out of the list.
    int* const live = m_live.data();
    int nLive = 0;
    double lastW = 0.0, lastLnW = 0.0;
    for (int i = 0; i < nc; ++i)
        if (m_active[i] && W[i] > 0.0) {
            if (W[i] != lastW) {
                lastW = W[i];
                lastLnW = std::log(lastW);
            }
            lnW[i] = lastLnW;
            live[nLive++] = i;
        }
    // Keeps in the list the components whose amounts are still positive.
    const auto prune = [&]() {
        int k = 0;
        for (int j = 0; j < nLive; ++j)
            if (W[live[j]] > 0.0) live[k++] = live[j];
        nLive = k;
    };
    bool failed = false, crawling = false;
    for (int it = 0; it < (crawling ? m_set.crawlSteps : m_set.steps); ++it) {
        double S = 0.0;
        for (int i = 0; i < nc; ++i) S += W[i];
        if (!(S > 0.0) || !std::isfinite(S)) {
            failed = true;
            break;
        }
        for (int i = 0; i < nc; ++i) x[i] = W[i] / S;
        int root = -1;
        ++r.evaluations;
        if (!lnPhi(x, lnphi, &root)) {
            failed = true;
            break;
        }
        double tm = 1.0, step = 0.0, dd = 0.0, dl = 0.0;
        const double* const d = m_d.data();
        // Over the components held, in order (where the trial holds every
        // component, component j itself).
        const auto sums = [&](auto component) {
            for (int j = 0; j < nLive; ++j) {
                const int i = component(j);
                tm += W[i] * (lnW[i] + lnphi[i] - d[i] - 1.0);
                delta[i] = std::min(d[i] - lnphi[i], kLnWMax) - lnW[i];
                step = std::max(step, std::fabs(delta[i]));
                dd += delta[i] * delta[i];
                dl += delta[i] * lastDelta[i];
            }
        };
        if (nLive == nc)
            sums([](int j) { return j; });
        else
            sums([live](int j) { return live[j]; });
        // An extrapolation that did not lower tm is taken back: the
        // substitution step it was made from is taken instead.
        if (extrapolated && !(tm < tmBefore)) {
            extrapolated = false;
            haveLast = false;
            plain = 0;
            lastLambda = -1.0;
            for (int j = 0; j < nLive; ++j) {
                const int i = live[j];
                lnW[i] = fallback[i];
                W[i] = std::exp(lnW[i]);
            }
            prune();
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
            return;
        }
        if (step < m_set.stepTolerance) {
            r.settled = true;
            finish();
            return;
        }
        // Onto a phase that does not count, above the plane, with the
        // steps shrinking: it ends there.
        lastStep = step;
        if (it >= m_set.settleAfter && tm > -m_set.planeTolerance && !apart && closingIn) {
            r.settled = true;
            finish();
            return;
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
        const bool oneRatio = !(lastLambda > 0.0);
        if (it >= kRegimeAfter && tm > m_set.planeTolerance && lambda > 0.0 && lambda < 1.0 &&
            (oneRatio ||
             (lastLambda > 0.0 && std::fabs(lambda - lastLambda) < kRatioAgreement * (1.0 - lambda)))) {
            for (size_t k = 0; k < m_nPoints; ++k) {
                if (m_pointRoots[k] != root) continue;
                const double* p = m_points[k].data();
                const double* lnp = m_lnPoints[k].data();
                double beta = 0.0;
                for (int j = 0; j < nLive; ++j) {
                    const int i = live[j];
                    beta += (W[i] - p[i]) * (lnW[i] - lnp[i]);
                }
                if (!(beta > 0.0) || !(beta < kLinearRegime)) continue;
                const double b = 2.0 * tm / beta;
                if (!(b > kCurvatureLow * (1.0 - lambda) && b < kCurvatureHigh * (1.0 - lambda))) continue;
                // Where the geometric series of the steps ends: at the point
                // itself for a trial converging onto it. A trial crawling
                // past it along a flat valley (a phase below the plane
                // beyond) can show a curvature that fits a ratio near 1 by
                // chance, but its steps head elsewhere.
                double off = 0.0, away = 0.0;
                for (int j = 0; j < nLive; ++j) {
                    const int i = live[j];
                    off = std::max(off, std::fabs(lnW[i] + delta[i] / (1.0 - lambda) - lnp[i]));
                    away = std::max(away, std::fabs(lnW[i] - lnp[i]));
                }
                if (off < kSeriesEnd * away) {
                    r.settled = true;
                    r.onPoint = static_cast<int>(k);
                    finish();
                    return;
                }
            }
        }
        if (haveLast) ++plain;
        if (plain >= m_set.accelerateEvery && lambda > 0.0 && lambda < 1.0 && lastLambda > 0.0 &&
            std::fabs(lambda - lastLambda) < 0.1 * (1.0 - lambda))
            extra = std::min(lambda / (1.0 - lambda), kMostExtrapolation);
        lastLambda = lambda;
        bool gone = false;
        const auto advance = [&](auto component) {
            for (int j = 0; j < nLive; ++j) {
                const int i = component(j);
                const double next = lnW[i] + delta[i];
                fallback[i] = next;
                lnW[i] = std::min(next + extra * delta[i], kLnWMax);
                W[i] = std::exp(lnW[i]);
                gone |= !(W[i] > 0.0);
            }
        };
        if (nLive == nc)
            advance([](int j) { return j; });
        else
            advance([live](int j) { return live[j]; });
        if (gone) prune();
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
    // Substitution has not settled within its step limit (it crawls where
    // the distance is flat, or the root changes under it): the trial goes on
    // by quasi-Newton steps from the last substitution step. Its distance
    // may still fall below the plane; it is never read where it stopped.
    if (!failed && taken) {
        if (extrapolated)
            for (int j = 0; j < nLive; ++j) W[live[j]] = std::exp(fallback[live[j]]);
        // Where the stage cannot evaluate its start, the trial ends at the
        // last point taken.
        finish();
        QuasiNewton(W, firstRoot, lnPhi, distinct, r);
        return;
    }
    finish();
}

void TangentPlaneMinimiser::QuasiNewton(const double* W0, int firstRoot, const LnPhi& lnPhi,
                                        const Distinct& distinct, Result& r) const {
    const int nc = m_nc;
    std::vector<int> idx;
    for (int i = 0; i < nc; ++i)
        if (m_active[i] && W0[i] > 0.0) idx.push_back(i);
    const size_t m = idx.size();
    // A point of the stage: alpha, x, ln phi, root, tm, the gradient of tm
    // by alpha (g_k = sqrt(W_i) (ln W_i + ln phi_i - d_i)) and the largest
    // substitution step |ln W_i + ln phi_i - d_i|.
    struct Point {
        std::vector<double> a, x, lnphi, g;
        int root = -1;
        double tm = 0.0, step = 0.0;
    };
    const auto evaluate = [&](const std::vector<double>& a, Point& q) {
        q.a = a;
        q.x.assign(static_cast<size_t>(nc), 0.0);
        q.lnphi.assign(static_cast<size_t>(nc), 0.0);
        q.g.assign(m, 0.0);
        double S = 0.0;
        for (size_t k = 0; k < m; ++k) S += 0.25 * a[k] * a[k];
        if (!(S > 0.0) || !std::isfinite(S)) return false;
        for (size_t k = 0; k < m; ++k) q.x[static_cast<size_t>(idx[k])] = 0.25 * a[k] * a[k] / S;
        ++r.evaluations;
        if (!lnPhi(q.x.data(), q.lnphi.data(), &q.root)) return false;
        q.tm = 1.0;
        q.step = 0.0;
        for (size_t k = 0; k < m; ++k) {
            const size_t i = static_cast<size_t>(idx[k]);
            const double Wi = 0.25 * a[k] * a[k];
            if (!(Wi > 0.0)) return false;
            const double gw = std::log(Wi) + q.lnphi[i] - m_d[i];
            q.tm += Wi * (gw - 1.0);
            q.g[k] = 0.5 * a[k] * gw;
            q.step = std::max(q.step, std::fabs(gw));
        }
        return std::isfinite(q.tm);
    };
    const auto take = [&](const Point& q) {
        r.tm = q.tm;
        r.x = q.x;
        r.root = q.root;
        r.sameRoot = r.sameRoot && q.root == firstRoot;
    };
    std::vector<double> a(m);
    for (size_t k = 0; k < m; ++k) a[k] = 2.0 * std::sqrt(W0[idx[k]]);
    Point cur, next;
    const int budget = r.evaluations + m_set.quasiNewtonSteps;
    if (!evaluate(a, cur)) return;
    // The inverse Hessian by alpha, the identity first (the ideal one).
    std::vector<double> B(m * m, 0.0), p(m), By(m);
    const auto reset = [&]() {
        std::fill(B.begin(), B.end(), 0.0);
        for (size_t k = 0; k < m; ++k) B[k * m + k] = 1.0;
    };
    reset();
    double lastStep = std::numeric_limits<double>::infinity();
    for (int it = 0; r.evaluations < budget; ++it) {
        take(cur);
        const bool closingIn = cur.step < lastStep;
        const bool apart = distinct(cur.x.data(), cur.root, cur.tm);
        if (cur.tm < -m_set.planeTolerance && apart) {
            r.settled = r.below = true;
            return;
        }
        if (cur.step < m_set.stepTolerance) {
            r.settled = true;
            return;
        }
        if (it >= m_set.settleAfter && cur.tm > -m_set.planeTolerance && !apart && closingIn) {
            r.settled = true;
            return;
        }
        lastStep = cur.step;
        double gp = 0.0, most = 0.0;
        for (size_t k = 0; k < m; ++k) {
            p[k] = 0.0;
            for (size_t l = 0; l < m; ++l) p[k] -= B[k * m + l] * cur.g[l];
            gp += p[k] * cur.g[k];
        }
        if (!(gp < 0.0)) {
            reset();
            gp = 0.0;
            for (size_t k = 0; k < m; ++k) {
                p[k] = -cur.g[k];
                gp -= cur.g[k] * cur.g[k];
            }
        }
        for (size_t k = 0; k < m; ++k) most = std::max(most, std::fabs(p[k]));
        double s = most > kMostAlphaStep ? kMostAlphaStep / most : 1.0;
        bool accepted = false;
        std::vector<double> trial(m);
        for (int h = 0; h < kHalvings && r.evaluations < budget; ++h, s *= 0.5) {
            for (size_t k = 0; k < m; ++k) trial[k] = cur.a[k] + s * p[k];
            if (evaluate(trial, next) && next.tm <= cur.tm + kSufficient * s * gp) {
                accepted = true;
                break;
            }
        }
        if (!accepted) {
            // tm no lower along the step: flat to rounding where the
            // substitution step is tiny; otherwise the trial is unsettled.
            r.settled = cur.step < kFlatStep;
            r.cut = !r.settled;
            return;
        }
        // BFGS update of the inverse Hessian.
        double sy = 0.0, yBy = 0.0, ss = 0.0, yy = 0.0;
        std::vector<double> sk(m), yk(m);
        for (size_t k = 0; k < m; ++k) {
            sk[k] = next.a[k] - cur.a[k];
            yk[k] = next.g[k] - cur.g[k];
            sy += sk[k] * yk[k];
            ss += sk[k] * sk[k];
            yy += yk[k] * yk[k];
        }
        if (sy > 1e-12 * std::sqrt(ss * yy)) {
            for (size_t k = 0; k < m; ++k) {
                By[k] = 0.0;
                for (size_t l = 0; l < m; ++l) By[k] += B[k * m + l] * yk[l];
                yBy += yk[k] * By[k];
            }
            const double c = (sy + yBy) / (sy * sy);
            for (size_t k = 0; k < m; ++k)
                for (size_t l = 0; l < m; ++l)
                    B[k * m + l] += c * sk[k] * sk[l] - (By[k] * sk[l] + sk[k] * By[l]) / sy;
        } else if (s == 1.0 || most * s >= kMostAlphaStep) {
            // tm curves down along the step (past an inflection, on the
            // way from a saddle to a minimum): the steps are lengthened,
            // up to the largest change of an alpha allowed.
            for (double& e : B) e *= kLengthen;
        }
        std::swap(cur, next);
    }
    take(cur);
    r.cut = true;
}
