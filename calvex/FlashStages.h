// What the stages of the flash engine share inside the library: the empty
// value, the phase limit, the gas constant, small numerical guards, the failed
// result, and Brent's method over a bracketed root (the flash at that root for
// the outer loops).
#pragma once
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "calvex/FlashEngine.h"

namespace calvex {
namespace flashstage {

constexpr double kEmpty = -32767.0;
constexpr int kMostPhases = 3;  // a vapour and two liquids
constexpr double kR = 8.31432;  // kJ/(kmol K)

inline bool Given(double v) {
    return v != kEmpty;
}

// A homotopy value below 1 blends the model's K values with the ideal ones:
// the answer is a point of the path, not an equilibrium of the model. At 1
// the K values are the model's own and the answer is its saturation point.
inline bool Blended(double homotopy) {
    return Given(homotopy) && homotopy < 1.0;
}

inline bool Finite(const double* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

inline double SafeLog(double x) {
    return std::log(std::max(x, 1e-300));
}

// Two phases within 1e-4 of each other in ln x of every component of the
// feed z are one phase twice (a split run onto the trivial solution, or an
// incipient phase that is a phase present).
inline bool OnePhaseTwice(const std::vector<double>& z, const std::vector<double>& a, const std::vector<double>& b) {
    double d = 0.0;
    for (size_t i = 0; i < z.size(); ++i)
        if (z[i] > 0.0) d = std::max(d, std::fabs(SafeLog(a[i]) - SafeLog(b[i])));
    return d <= 1e-4;
}

inline FlashResult Failed(HRESULT hr) {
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
        if (!f(b, fb)) {
            // No value there (a flash that does not converge at that very
            // point): a point a little further inside the bracket instead.
            bool moved = false;
            for (double part : {1e-3, 1e-2, 0.1, 0.3}) {
                const double b2 = b + part * (c - b);
                if (b2 != b && f(b2, fb)) {
                    b = b2;
                    moved = true;
                    break;
                }
            }
            if (!moved) return false;
        }
    }
    root = b;
    return true;
}

// How many components of a feed are present.
inline int PositiveCount(const std::vector<double>& z) {
    int positive = 0;
    for (double v : z) positive += v > 0.0 ? 1 : 0;
    return positive;
}

// s less the sum of a_k b_k over k < len, subtracted one term at a time in
// order (two terms to a pass of the loop).
inline double LessDot(double s, const double* a, const double* b, size_t len) {
    size_t k = 0;
    for (; k + 1 < len; k += 2) {
        s -= a[k] * b[k];
        s -= a[k + 1] * b[k + 1];
    }
    if (k < len) s -= a[k] * b[k];
    return s;
}

// The Cholesky factor L of H + shift W (both m x m, row-major; W the
// diagonal weights, the identity without them), the shift starting at 0 and
// taking next(shift) until the factor exists; false after maxAttempts shifts.
template <class Next>
bool ShiftedCholesky(const std::vector<double>& H, std::vector<double>& L, int m, int maxAttempts,
                     Next&& next, const double* weights = nullptr) {
    const size_t um = static_cast<size_t>(m);
    const double* h = H.data();
    double* l = L.data();
    double shift = 0.0;
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        bool factored = true;
        for (size_t r = 0; r < um && factored; ++r) {
            const double* hr = h + r * um;
            double* lr = l + r * um;
            for (size_t c = 0; c <= r; ++c) {
                const double* lc = l + c * um;
                const double s = LessDot(hr[c] + (r == c ? (weights ? shift * weights[r] : shift) : 0.0), lr, lc, c);
                if (r == c) {
                    if (!(s > 0.0)) {
                        factored = false;
                        break;
                    }
                    lr[r] = std::sqrt(s);
                } else {
                    lr[c] = s / lc[c];
                }
            }
        }
        if (factored) return true;
        shift = next(shift);
    }
    return false;
}

// Solves L L^T x = b for the factor of ShiftedCholesky; x holds b on entry.
inline void CholeskySolve(const std::vector<double>& L, int m, std::vector<double>& x) {
    const size_t um = static_cast<size_t>(m);
    const double* l = L.data();
    double* v = x.data();
    for (size_t r = 0; r < um; ++r) {
        const double* lr = l + r * um;
        v[r] = LessDot(v[r], lr, v, r) / lr[r];
    }
    for (size_t r = um; r-- > 0;) {
        double s = v[r];
        for (size_t k = r + 1; k < um; ++k) s -= l[k * um + r] * v[k];
        v[r] = s / l[r * um + r];
    }
}

// The least value of f over [a, b] (of -f where f is negative on the
// ends) by golden sections, ending early where f changes its sign there:
// x and fx the point and its value; false when f fails.
template <class F>
bool Dip(F&& f, double a, double b, bool positive, double& x, double& fx) {
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    const double s = positive ? 1.0 : -1.0;
    if (b < a) std::swap(a, b);
    double c = b - g * (b - a), d = a + g * (b - a), fc = 0.0, fd = 0.0;
    if (!f(c, fc) || !f(d, fd)) return false;
    for (int it = 0; it < 60 && s * fc > 0.0 && s * fd > 0.0 && b - a > 1e-10; ++it) {
        if (s * fc < s * fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - g * (b - a);
            if (!f(c, fc)) return false;
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + g * (b - a);
            if (!f(d, fd)) return false;
        }
    }
    const bool atC = s * fc <= s * fd;
    x = atC ? c : d;
    fx = atC ? fc : fd;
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

// How far an answer's enthalpy (kJ/kmol) or entropy (kJ/(kmol K)) may lie
// from the value asked for: 1e-9 of it, and no less than 1e-4 (1e-7 for an
// entropy). The certificate holds answers to it, and the outer loops take a
// root only within it.
inline double TargetTolerance(bool entropy, double target) {
    return std::max(entropy ? 1e-7 : 1e-4, 1e-9 * std::fabs(target));
}

// How steeply tm rises from a phase x towards a trial w close beside it:
// tm / sum_i x_i e_i^2 with e_i = ln w_i - ln x_i (w_i = W_i / sum W, the
// logs ln W_i less lnSum), over the components of positive feed z. Near x,
// tm is about half the quadratic form of its Hessian in e, and substitution
// closes in along the direction of the Hessian's smallest eigenvalue: the
// ratio is about half that eigenvalue (0.5 in an ideal solution), of that
// order beside a phase well away from a critical point, and falling towards
// zero near one, where an incipient phase may lie a small distance from x on
// a shallow minimum of tm.
inline double CurvatureBeside(double tm, const std::vector<double>& lnW, double lnSum,
                              const std::vector<double>& x, const std::vector<double>& lnx,
                              const std::vector<double>& z) {
    double q = 0.0;
    for (size_t i = 0; i < z.size(); ++i) {
        if (!(z[i] > 0.0)) continue;
        const double e = std::max(lnW[i] - lnSum, -690.7755) - lnx[i];
        q += x[i] * e * e;
    }
    return q > 0.0 ? tm / q : std::numeric_limits<double>::infinity();
}
// Below this curvature a trial close beside a phase, above its tangent plane,
// may be on its way to a shallow minimum beside it: it is finished by Newton
// steps, not ended as bound for the phase.
constexpr double kSoftCurvature = 0.15;
// A trial so finished that ends within this of a phase (the largest
// difference of ln x) is that phase again, refined.
constexpr double kSamePhase = 1e-3;

}  // namespace flashstage
}  // namespace calvex
