#include "framework/Optimizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/ObjectiveFunction.h"
#include "nexum/Messages.h"
#include "nexum/Text.h"

namespace {

constexpr int kStatusSlot = 2;
constexpr int kBreakRequested = -3;
constexpr int kMaxBracketPasses = 25;
constexpr int kMaxParabolicTrials = 25;
// Relative change of f below which the parabolic refinement stops.
constexpr double kLineTolerance = 1e-10;
// A change of f below which an objective near 0 counts as settled.
constexpr double kTinyChange = 1e-25;

}  // namespace

Optimizer::Optimizer(int n, double** variables, double tolerance, int maxIterations, double initialStep,
                     ObjectiveFunction* objective)
    : m_n(std::max(n, 0)),
      m_variables(variables),
      m_tolerance(tolerance),
      m_maxIterations(maxIterations),
      m_step(initialStep),
      m_firstStep(initialStep),
      m_objective(objective),
      m_value(std::numeric_limits<double>::quiet_NaN()) {
    const size_t sz = static_cast<size_t>(m_n);
    m_point.assign(sz, 0.0);
    m_search.assign(sz, 0.0);
    m_directions.assign(sz * sz, 0.0);
    m_startPoint.assign(sz, 0.0);
    m_scale.assign(sz, 1.0);
}

double Optimizer::Evaluate() {
    const double f = m_objective->Evaluate();
    return std::isfinite(f) ? f : std::numeric_limits<double>::infinity();
}

void Optimizer::Updated() const {
    if (m_update) m_update(m_user);
}

void Optimizer::MoveTo(double** variables, int n, double t) {
    for (int j = 0; j < n; ++j)
        *variables[j] = m_point[static_cast<size_t>(j)] + t * m_search[static_cast<size_t>(j)];
    Updated();
}

void Optimizer::LineSearch(double* fIn, double* fOut, double** variables, int n) {
    n = std::clamp(n, 0, m_n);

    // Remembered points A = (x1, f1), B = (x2, f2), C = (x3, f3).
    double x1 = 0.0, x2 = 0.0, x3 = 0.0;
    double f1 = *fIn, f2 = *fIn, f3 = *fIn;
    double t = 1.0;
    double sign = 1.0;
    int k = -2;
    double f = *fIn;  // value of the latest trial

    auto finishAt = [&](double x, double fx) {
        MoveTo(variables, n, x);
        *fOut = fx;
    };
    auto trial = [&](double at) {
        MoveTo(variables, n, at);
        return Evaluate();
    };

    // Bracketing. A non-finite value compares as worse than any other.
    bool pending = false;
    bool bracketed = false;
    for (int pass = 0; pass < kMaxBracketPasses && !bracketed; ++pass) {
        f = trial(t);
        ++k;
        if (f == f3) {
            finishAt(x3, f3);
            return;
        }
        if (f < f3) {
            x1 = x2, f1 = f2;
            x2 = x3, f2 = f3;
            x3 = t, f3 = f;
            t = 2.0 * t + sign;
        } else if (k == -1) {
            sign = -sign;
            x2 = t, f2 = f;
            t = -t;
        } else {
            x1 = x2, f1 = f2;
            x2 = x3, f2 = f3;
            x3 = t, f3 = f;
            bracketed = true;
            if (k > 0) {
                // Bisect between the new worst point and the best one.
                t = 0.5 * (t + x2);
                f = trial(t);
                pending = true;
            }
        }
    }
    if (!bracketed) {
        // Every trial improved: no minimum within reach along this line. The
        // last improvement is the best point evaluated.
        finishAt(x3, f3);
        return;
    }

    auto stopMeasure = [&]() {
        return std::fabs(f2) <= kLineTolerance ? std::fabs(f2) : std::fabs((f2 - f) / f2);
    };
    double r = stopMeasure();
    for (int trials = 0; r > kLineTolerance && trials < kMaxParabolicTrials; ++trials) {
        if (pending) {
            // Fold the pending trial into the bracket.
            if (t == x1 || t == x2 || f == f2) {
                finishAt(x2, f2);
                return;
            }
            const double q = (x1 - t) / (t - x2);
            if (q < 0.0) {  // t lies between B and C
                if (f < f2) {
                    x1 = x2, f1 = f2;
                    x2 = t, f2 = f;
                } else {
                    x3 = t, f3 = f;
                }
            } else {  // t lies between A and B
                if (f < f2) {
                    x3 = x2, f3 = f2;
                    x2 = t, f2 = f;
                } else {
                    x1 = t, f1 = f;
                }
            }
        }
        if (!std::isfinite(f1) || !std::isfinite(f3)) {
            // No parabola through an undefined value: bisect towards it instead.
            t = 0.5 * (x2 + (std::isfinite(f3) ? x1 : x3));
        } else {
            // Vertex of the parabola through A, B and C.
            const double den = (x2 - x1) * f3 + (x1 - x3) * f2 + (x3 - x2) * f1;
            if (den == 0.0) {
                finishAt(x2, f2);
                return;
            }
            t = 0.5 * ((x1 * x1 - x3 * x3) * f2 + (x2 * x2 - x1 * x1) * f3 + (x3 * x3 - x2 * x2) * f1) / den;
        }
        if (!std::isfinite(t) || (t - x1) * (x3 - t) <= 0.0) {
            finishAt(x2, f2);
            return;
        }
        f = trial(t);
        pending = true;
        r = stopMeasure();
    }

    if (pending && f < f2) {
        *fOut = f;  // the variables stand at this trial
        return;
    }
    finishAt(x2, f2);
}

bool Optimizer::Settled(double fStart, double fEnd) const {
    // Relative change of f; the small absolute term lets an objective whose
    // minimum is 0 settle once its changes are below any resolution.
    if (!(2.0 * std::fabs(fStart - fEnd) <= m_tolerance * (std::fabs(fStart) + std::fabs(fEnd)) + kTinyChange))
        return false;
    // Relative change of every variable; absolute for one within the
    // tolerance of 0, where a relative change means nothing.
    for (size_t j = 0; j < m_point.size(); ++j) {
        const double x0 = m_startPoint[j];
        double d = std::fabs(m_point[j] - x0);
        if (std::fabs(x0) > m_tolerance) d /= std::fabs(x0);
        if (!(d <= m_tolerance)) return false;
    }
    return true;
}

void Optimizer::Optimize(bool verbose) {
    const int n = m_n;
    const size_t sz = static_cast<size_t>(n);
    m_converged = false;
    m_iterations = 0;
    m_step = m_firstStep;
    m_value = std::numeric_limits<double>::quiet_NaN();
    if (n < 1 || !std::isfinite(m_tolerance) || !(m_tolerance > 0.0) || !std::isfinite(m_step) || m_step == 0.0) {
        m_reason = StopReason::BadSettings;
        return;
    }
    for (size_t j = 0; j < sz; ++j) m_point[j] = *m_variables[j];
    const bool finiteStart = std::all_of(m_point.begin(), m_point.end(), [](double x) { return std::isfinite(x); });
    double fret = finiteStart ? m_objective->Evaluate() : std::numeric_limits<double>::quiet_NaN();
    m_value = fret;
    if (!std::isfinite(fret)) {
        // Nothing can be compared with an undefined start.
        m_reason = StopReason::NonFinite;
        return;
    }
    const double initialStep = m_step;
    // The directions start as the coordinate axes and the search step as the
    // initial one: a fresh iteration, as a new run would make. Each axis is
    // as long as its variable's size (at least 1), so that the step is
    // relative to the variables: a coefficient of 1e7 and one of 0.5 are
    // searched alike. Lengths are measured in these units throughout.
    auto freshStart = [&]() {
        for (size_t i = 0; i < sz; ++i) m_scale[i] = std::max(std::fabs(m_point[i]), 1.0);
        std::fill(m_directions.begin(), m_directions.end(), 0.0);
        for (size_t i = 0; i < sz; ++i) m_directions[i * sz + i] = m_scale[i];
        m_step = initialStep;
    };
    freshStart();
    bool fresh = true;
    m_reason = StopReason::NotRun;

    auto copyVariablesToPoint = [&]() {
        for (size_t j = 0; j < sz; ++j) m_point[j] = *m_variables[j];
    };
    auto searchAlong = [&](size_t column) {
        for (size_t j = 0; j < sz; ++j) m_search[j] = m_directions[j * sz + column] * m_step;
    };

    while (m_reason == StopReason::NotRun) {
        const double fp = fret;
        m_startPoint = m_point;
        double del = 0.0;
        size_t ibig = 0;

        for (size_t i = 0; i < sz; ++i) {
            searchAlong(i);
            double fnew = fret;
            LineSearch(&fret, &fnew, m_variables, n);
            if (fret - fnew > del) {
                del = fret - fnew;
                ibig = i;
            }
            fret = fnew;
            copyVariablesToPoint();
        }

        // Try the point extrapolated along the net displacement.
        for (size_t j = 0; j < sz; ++j) *m_variables[j] = 2.0 * m_point[j] - m_startPoint[j];
        Updated();
        const double fptt = Evaluate();
        bool restore = true;
        if (fptt < fp) {
            const double a = fp - fret - del;
            const double b = fp - fptt;
            if (2.0 * (fp - 2.0 * fret + fptt) * a * a - del * b * b < 0.0) {
                double norm = 0.0;
                for (size_t j = 0; j < sz; ++j) {
                    const double d = (m_point[j] - m_startPoint[j]) / m_scale[j];
                    norm += d * d;
                }
                norm = std::sqrt(norm);
                if (norm > 0.0) {
                    // Drop direction ibig and put the net displacement, of
                    // unit length in the variables' units, last.
                    for (size_t j = 0; j < sz; ++j) {
                        double* row = &m_directions[j * sz];
                        for (size_t i = ibig; i + 1 < sz; ++i) row[i] = row[i + 1];
                        row[sz - 1] = (m_point[j] - m_startPoint[j]) / norm;
                    }
                    searchAlong(sz - 1);
                    double fnew = fret;
                    LineSearch(&fret, &fnew, m_variables, n);
                    fret = fnew;
                    copyVariablesToPoint();
                    restore = false;
                }
            }
        }

        const bool finite =
            std::isfinite(fret) && std::all_of(m_point.begin(), m_point.end(), [](double x) { return std::isfinite(x); });
        if (!finite) {
            // Back to the last point where everything was defined.
            m_point = m_startPoint;
            fret = fp;
            restore = true;
        }
        if (restore) {
            for (size_t j = 0; j < sz; ++j) *m_variables[j] = m_point[j];
            Updated();
        }
        m_value = fret;

        ++m_iterations;
        if (verbose) {
            UserStatusReport(
                Text::Format("Iteration Step -- %d, Objective Function Value -- %f ", m_iterations, fret),
                kStatusSlot, 0);
        }
        if (chkbrk() == kBreakRequested) {
            m_reason = StopReason::Break;
            break;
        }
        if (m_progress) m_progress(fret, m_user);

        if (!finite)
            m_reason = StopReason::NonFinite;
        else if (Settled(fp, fret) && fresh)
            m_reason = StopReason::Converged;
        else if (m_iterations >= m_maxIterations)
            m_reason = StopReason::IterationLimit;
        else if (Settled(fp, fret)) {
            // Settled with directions and a step shaped by the iterations
            // before: along a narrow valley, or where the objective carries
            // the noise of converged flashes, such a step can be too small
            // to see a decrease that is there. The point is taken as the
            // optimum only when a fresh iteration does not move it either.
            freshStart();
            fresh = true;
        } else {
            // The next search step from the decrease of this iteration, never
            // above the first; a flat iteration keeps the step it had.
            const double step = 0.4 * std::sqrt(std::fabs(fp - fret));
            if (step > 0.0) m_step = std::min(step, std::fabs(initialStep));
            fresh = false;
        }
    }

    UserStatusClear(kStatusSlot);
    m_converged = m_reason == StopReason::Converged;
}
