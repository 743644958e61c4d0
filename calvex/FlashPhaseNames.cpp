// Naming the phases of a flash result: which phase is the vapour, and how
// the liquids are told apart (the water-rich one is aqueous, the others the
// first and second liquid).
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "calvex/FlashEngine.h"
#include "flash/PhaseInfo.h"

namespace calvex {

namespace {

constexpr double kR = 8.31432;  // kJ/(kmol K)

// The window about the pseudo-critical temperature, as a fraction of it, in
// which a lone dense phase is named by the mixture's own critical
// temperature, and how far from it that critical temperature may lie: Li's
// rule stays within a few per cent of it for the usual mixtures and within
// 20 % for a light gas with a little of a heavy one (CO2 with 6.7 % n-decane:
// 322.4 K against 405.6 K); a critical point found further off (none of this
// fluid's) is not taken.
constexpr double kCriticalWindow = 0.1;
constexpr double kCriticalReach = 0.25;
// V/b at or below which a critical point is one of two liquids. V/b is 3.95
// at a pure component's Peng-Robinson critical point, but a mixture of light
// and heavy components has it lower (2.19 at the critical point of a natural
// gas of 82 % methane with up to n-heptane, 225.57 K and 8754.8 kPa).
constexpr double kLiquidCriticalVolume = 1.8;
// The residuals (the least eigenvalue of B and the cubic form, both of order
// one away from a critical point; 1e-11 and 1e-9 where Newton converges) up
// to which a point where Newton stalls is critical.
constexpr double kStalledResidual = 1e-5;
// V/b at or above which a point is no critical point but a vapour: the
// conditions hold on the vapour root of a feed well inside its two-phase
// region too (CO2/ethane 0.7/0.3 with k_ij 0.13 at 240 K and 1581 kPa, V/b
// 33), where the lighter root is taken all through the search. A mixture's
// critical point is denser than a pure component's (3.95), and none of the
// binaries of a light gas and a heavy component lie above 4.
constexpr double kVapourCriticalVolume = 5.0;

// The smallest eigenvalue of the symmetric n x n matrix a (row-major; it is
// destroyed) and its unit eigenvector v, by cyclic Jacobi rotations.
double SmallestEigenpair(int n, std::vector<double>& a, std::vector<double>& v) {
    const auto at = [n](int i, int j) { return static_cast<size_t>(i * n + j); };
    std::vector<double> V(static_cast<size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i) V[at(i, i)] = 1.0;
    for (int sweep = 0; sweep < 60; ++sweep) {
        double off = 0.0, diag = 0.0;
        for (int i = 0; i < n; ++i) {
            diag += a[at(i, i)] * a[at(i, i)];
            for (int j = i + 1; j < n; ++j) off += a[at(i, j)] * a[at(i, j)];
        }
        if (off <= 1e-30 * diag || off == 0.0) break;
        for (int p = 0; p < n; ++p)
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[at(p, q)];
                if (apq == 0.0) continue;
                const double theta = (a[at(q, q)] - a[at(p, p)]) / (2.0 * apq);
                const double t =
                    (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                for (int k = 0; k < n; ++k) {
                    if (k == p || k == q) continue;
                    const double akp = a[at(k, p)], akq = a[at(k, q)];
                    a[at(k, p)] = a[at(p, k)] = c * akp - s * akq;
                    a[at(k, q)] = a[at(q, k)] = s * akp + c * akq;
                }
                a[at(p, p)] -= t * apq;
                a[at(q, q)] += t * apq;
                a[at(p, q)] = a[at(q, p)] = 0.0;
                for (int k = 0; k < n; ++k) {
                    const double vkp = V[at(k, p)], vkq = V[at(k, q)];
                    V[at(k, p)] = c * vkp - s * vkq;
                    V[at(k, q)] = s * vkp + c * vkq;
                }
            }
    }
    int k = 0;
    for (int i = 1; i < n; ++i)
        if (a[at(i, i)] < a[at(k, k)]) k = i;
    v.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = V[at(i, k)];
    return a[at(k, k)];
}

// The null direction of a criticality matrix Q (n x n over the components
// present, on, of x, without the identity of the ideal part): Q + I made
// symmetric, its least eigenvalue lambda and eigenvector u (over all
// components, zero where absent) and the mole-number direction
// dn_i = sqrt(x_i) u_i. The eigenvector's sign is free: it keeps the way u
// pointed at the last call, or on the first call (u empty) its largest
// entry is positive.
bool NullDirection(std::vector<double>& Q, const std::vector<double>& x, const std::vector<int>& on,
                   std::vector<double>& u, double& lambda, std::vector<double>& dn) {
    const size_t nc = x.size();
    const int n = static_cast<int>(on.size());
    for (int a = 0; a < n; ++a) {
        Q[static_cast<size_t>(a * n + a)] += 1.0;
        for (int b = a + 1; b < n; ++b) {
            const double mean = 0.5 * (Q[static_cast<size_t>(a * n + b)] + Q[static_cast<size_t>(b * n + a)]);
            Q[static_cast<size_t>(a * n + b)] = Q[static_cast<size_t>(b * n + a)] = mean;
        }
    }
    std::vector<double> v;
    lambda = SmallestEigenpair(n, Q, v);
    if (!std::isfinite(lambda)) return false;
    double along = 0.0, largest = 0.0;
    for (int a = 0; a < n; ++a) {
        const double va = v[static_cast<size_t>(a)];
        if (u.size() == nc) along += va * u[static_cast<size_t>(on[static_cast<size_t>(a)])];
        if (std::fabs(va) > std::fabs(largest)) largest = va;
    }
    const double flip = (u.size() == nc ? along < 0.0 : largest < 0.0) ? -1.0 : 1.0;
    u.assign(nc, 0.0);
    dn.assign(nc, 0.0);
    for (int a = 0; a < n; ++a) {
        const size_t i = static_cast<size_t>(on[static_cast<size_t>(a)]);
        u[i] = flip * v[static_cast<size_t>(a)];
        dn[i] = std::sqrt(x[i]) * u[i];
    }
    return true;
}

// A cubic equation of state of the quadratic mixing rule at one temperature.
struct CubicAtT {
    double T = 0.0, d1 = 0.0, d2 = 0.0;
    std::vector<double> a, b;  // a_ij (n x n, kPa (m3/kmol)^2), b_i (m3/kmol)
};

// The residual chemical potentials mu_i^r/RT = d((A - A_ig)/RT)/dn_i at
// total volume V (m3) and mole numbers n (kmol; any real values, so that
// differences may step across zero): false where V is not above the
// covolume. With B = sum n_i b_i, D = sum n_i n_j a_ij and
// L = ln((V + d1 B)/(V + d2 B)), (A - A_ig)/RT = -N ln(1 - B/V) - D L/(RT B (d1 - d2)).
bool ResidualPotentials(const CubicAtT& c, double V, const std::vector<double>& n, std::vector<double>& out) {
    const size_t nc = n.size();
    double N = 0.0, B = 0.0, D = 0.0;
    out.assign(nc, 0.0);
    for (size_t i = 0; i < nc; ++i) {
        double row = 0.0;
        for (size_t j = 0; j < nc; ++j) row += c.a[i * nc + j] * n[j];
        out[i] = 2.0 * row;  // dD/dn_i, held in out until the end
        D += n[i] * row;
        N += n[i];
        B += n[i] * c.b[i];
    }
    if (!(B > 0.0) || !(V > B) || !(D > 0.0)) return false;
    const double k = 1.0 / (kR * c.T * (c.d1 - c.d2));
    const double L = std::log((V + c.d1 * B) / (V + c.d2 * B));
    const double dLdB = c.d1 / (V + c.d1 * B) - c.d2 / (V + c.d2 * B);
    const double lnFree = -std::log(1.0 - B / V);
    for (size_t i = 0; i < nc; ++i) {
        const double bi = c.b[i];
        out[i] = lnFree + N * bi / (V - B) - k * (out[i] / B - D * bi / (B * B)) * L - k * D / B * bi * dLdB;
    }
    return true;
}

// The two criticality conditions at T and molar volume V for composition x
// at one mole, as at constant T and P but with the Helmholtz energy's
// derivatives at constant T and V: the least eigenvalue lambda of
// sqrt(x_i x_j) d ln f_i/dn_j, and the cubic form C = sum_i dn_i
// d2 ln f_i(x + s dn)/ds2 along its eigenvector (dn_i = sqrt(x_i) u_i). u
// keeps the way the eigenvector pointed at the last call (empty: its
// largest entry positive). V picks the cubic's root: every value is one
// smooth function of (T, V), where at constant P the root a phase takes
// jumps where three roots lie close (near a component's own critical point).
bool CriticalityTV(const CubicAtT& c, double V, const std::vector<double>& x, const std::vector<int>& on,
                   std::vector<double>& u, double& lambda, double& cubic) {
    const size_t nc = x.size();
    const int n = static_cast<int>(on.size());
    std::vector<double> r0, rp, rm, y;
    if (!ResidualPotentials(c, V, x, r0)) return false;
    std::vector<double> Q(static_cast<size_t>(n * n));
    const double h = 1e-6;
    for (int bcol = 0; bcol < n; ++bcol) {
        const size_t j = static_cast<size_t>(on[static_cast<size_t>(bcol)]);
        y = x;
        y[j] += h;
        if (!ResidualPotentials(c, V, y, rp)) return false;
        y[j] = x[j] - h;
        if (!ResidualPotentials(c, V, y, rm)) return false;
        for (int arow = 0; arow < n; ++arow) {
            const size_t i = static_cast<size_t>(on[static_cast<size_t>(arow)]);
            Q[static_cast<size_t>(arow * n + bcol)] = std::sqrt(x[i] * x[j]) * (rp[i] - rm[i]) / (2.0 * h);
        }
    }
    std::vector<double> dn;
    if (!NullDirection(Q, x, on, u, lambda, dn)) return false;
    // The residual part by central differences (smooth in n); the ideal
    // part, ln n_i, exactly: its second derivative along dn is -dn_i^2/n_i^2.
    // Two steps, s and s/2, extrapolated (Richardson): the error of order
    // s^2 cancels, so s can be large enough that rounding stays far below
    // the convergence test.
    const double s = 2e-3;
    double second[2] = {0.0, 0.0};
    for (int level = 0; level < 2; ++level) {
        const double st = level == 0 ? s : 0.5 * s;
        y.assign(nc, 0.0);
        for (size_t i = 0; i < nc; ++i) y[i] = x[i] + st * dn[i];
        if (!ResidualPotentials(c, V, y, rp)) return false;
        for (size_t i = 0; i < nc; ++i) y[i] = x[i] - st * dn[i];
        if (!ResidualPotentials(c, V, y, rm)) return false;
        for (int i : on) {
            const size_t k = static_cast<size_t>(i);
            second[level] += dn[k] * (rp[k] - 2.0 * r0[k] + rm[k]) / (st * st);
        }
    }
    cubic = (4.0 * second[1] - second[0]) / 3.0;
    for (int i : on) {
        const size_t k = static_cast<size_t>(i);
        cubic -= dn[k] * dn[k] * dn[k] / (x[k] * x[k]);
    }
    return std::isfinite(cubic);
}

}  // namespace

// The vapour-liquid critical point of x on a cubic of the quadratic mixing
// rule: Newton on (T, ln V) over the criticality conditions at constant T
// and V (CriticalityTV), from the start (T0, V0), the Jacobian by forward
// differences, each step at most 5 % in T and 0.25 in ln V and halved while
// it does not lower the residuals. Taken only where both residuals are down
// to the noise of their differences: a point where Newton stalls is no
// critical point.
bool FlashEngine::CriticalByVolume(const std::vector<double>& x, double T0, double V0, double& Tc, double& Pc,
                                   double& Vc) {
    std::vector<int> on;
    for (int i = 0; i < m_nc; ++i)
        if (x[static_cast<size_t>(i)] > 0.0) on.push_back(i);
    if (on.size() < 2) return false;
    CubicAtT c, cT;
    std::vector<double> u;
    auto at = [&](CubicAtT& cubic, double T) {
        if (cubic.T == T && !cubic.a.empty()) return true;
        cubic.T = T;
        return m_thermo.CubicTerms(T, cubic.a, cubic.b, cubic.d1, cubic.d2) && cubic.b.size() == x.size() &&
               cubic.d1 > cubic.d2;
    };
    double T = T0, lnV = std::log(V0), f0 = 0.0, f1 = 0.0;
    if (!at(c, T) || !CriticalityTV(c, std::exp(lnV), x, on, u, f0, f1)) return false;
    double bx = 0.0;
    for (size_t i = 0; i < x.size(); ++i) bx += x[i] * c.b[i];
    // Converged: the residuals at the level their differences resolve
    // (eigenvalue and cubic form are of order one away from a critical point).
    auto converged = [](double e0, double e1) { return std::fabs(e0) < 1e-9 && std::fabs(e1) < 1e-8; };
    for (int it = 0; it < 80 && !converged(f0, f1); ++it) {
        const double dT = 1e-6 * T, dV = 1e-6;
        std::vector<double> uT = u, uV = u;
        double a0 = 0.0, a1 = 0.0, c0 = 0.0, c1 = 0.0;
        if (!at(cT, T + dT) || !CriticalityTV(cT, std::exp(lnV), x, on, uT, a0, a1) ||
            !CriticalityTV(c, std::exp(lnV + dV), x, on, uV, c0, c1))
            return false;
        const double j00 = (a0 - f0) / dT, j10 = (a1 - f1) / dT, j01 = (c0 - f0) / dV, j11 = (c1 - f1) / dV;
        const double det = j00 * j11 - j01 * j10;
        if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
        double stepT = -(j11 * f0 - j01 * f1) / det, stepV = -(j00 * f1 - j10 * f0) / det;
        const double limit = std::max(std::fabs(stepT) / (0.05 * T), std::fabs(stepV) / 0.25);
        if (limit > 1.0) {
            stepT /= limit;
            stepV /= limit;
        }
        const double g0 = std::hypot(j00 * T, j01), g1 = std::hypot(j10 * T, j11);
        if (!(g0 > 0.0) || !(g1 > 0.0)) return false;
        const double norm = std::fabs(f0) / g0 + std::fabs(f1) / g1;
        bool moved = false;
        for (int half = 0; half < 30 && !moved; ++half) {
            std::vector<double> un = u;
            double e0 = 0.0, e1 = 0.0;
            if (std::exp(lnV + stepV) > bx && at(cT, T + stepT) &&
                CriticalityTV(cT, std::exp(lnV + stepV), x, on, un, e0, e1) &&
                std::fabs(e0) / g0 + std::fabs(e1) / g1 < norm) {
                T += stepT;
                lnV += stepV;
                std::swap(c, cT);
                u = std::move(un);
                f0 = e0;
                f1 = e1;
                moved = true;
            } else {
                stepT *= 0.5;
                stepV *= 0.5;
            }
        }
        if (!moved) break;
    }
    if (!converged(f0, f1)) return false;
    const double V = std::exp(lnV);
    double a = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = 0; j < x.size(); ++j) a += x[i] * x[j] * c.a[i * x.size() + j];
    const double RT = kR * T, s1 = V + c.d1 * bx, s2 = V + c.d2 * bx;
    const double P = RT / (V - bx) - a / (s1 * s2);
    // A critical phase is mechanically stable: dP/dV < 0.
    const double dPdV = -RT / ((V - bx) * (V - bx)) + a * (s1 + s2) / (s1 * s1 * s2 * s2);
    if (!(P > 0.0) || !(dPdV < 0.0)) return false;
    // And it is the root the fluid x takes at (Tc, Pc): the conditions hold
    // on a root of higher Gibbs energy too (the light phase of a binary with
    // a little of a heavy component, down to a tenth of the light one's
    // critical pressure), where no phase of x is critical.
    const double A = a * P / (RT * RT), Bp = bx * P / RT, uu = c.d1 + c.d2, ww = c.d1 * c.d2;
    const double z0 = P * V / RT;
    // Z^3 + c2 Z^2 + c1 Z + c0 = 0, less the root z0: Z^2 + q1 Z + q0.
    const double c2 = uu * Bp - Bp - 1.0, c1 = A + ww * Bp * Bp - uu * Bp - uu * Bp * Bp;
    const double q1 = c2 + z0, q0 = c1 + z0 * q1;
    auto g = [&](double z) {
        return -std::log(1.0 - Bp / z) - A / (Bp * (c.d1 - c.d2)) * std::log((z + c.d1 * Bp) / (z + c.d2 * Bp)) +
               z - 1.0 - std::log(z);
    };
    const double disc = q1 * q1 - 4.0 * q0;
    if (disc > 0.0)
        for (double z : {0.5 * (-q1 + std::sqrt(disc)), 0.5 * (-q1 - std::sqrt(disc))})
            if (z > Bp && std::fabs(z - z0) > 1e-9 * z0 && g(z) < g(z0) - 1e-12) return false;
    Tc = T;
    Pc = P;
    Vc = V / bx;
    return true;
}

// Gibbs's conditions of a critical point at constant T and P, in Michelsen's
// scaling: the matrix B_ij = delta_ij + sqrt(x_i x_j) d ln phi_i/d n_j over
// the components present is singular (its vector sqrt(x), along which the
// mixture only grows, is lifted to eigenvalue 1), and the cubic form
// C = sum_i dn_i d2 ln f_i(x + s dn)/ds2 vanishes along its null vector,
// dn_i = sqrt(x_i) u_i. The derivatives are central differences of ln phi on
// the root the phase takes at x.
bool FlashEngine::Criticality(double T, double P, const std::vector<double>& x, PhaseModel m,
                              std::vector<double>& u, double& lambda, double& cubic) {
    const size_t nc = static_cast<size_t>(m_nc);
    std::vector<int> on;
    for (int i = 0; i < m_nc; ++i)
        if (x[static_cast<size_t>(i)] > 0.0) on.push_back(i);
    const int n = static_cast<int>(on.size());
    if (n < 2) return false;
    std::vector<double> y(nc), lnPlus(nc), lnMinus(nc), ln0(nc);
    auto lnPhiAt = [&](const std::vector<double>& comp, double* out) {
        PhaseModel model = m;
        return EvalPhase(model, false, T, P, comp.data(), out);
    };
    if (!lnPhiAt(x, ln0.data())) return false;
    std::vector<double> B(static_cast<size_t>(n * n));
    for (int b = 0; b < n; ++b) {
        const size_t j = static_cast<size_t>(on[static_cast<size_t>(b)]);
        const double h = std::min(1e-5, 0.5 * x[j]);
        for (int sign = -1; sign <= 1; sign += 2) {
            y = x;
            y[j] += sign * h;
            for (double& v : y) v /= 1.0 + sign * h;
            if (!lnPhiAt(y, sign > 0 ? lnPlus.data() : lnMinus.data())) return false;
        }
        for (int a = 0; a < n; ++a) {
            const size_t i = static_cast<size_t>(on[static_cast<size_t>(a)]);
            B[static_cast<size_t>(a * n + b)] = std::sqrt(x[i] * x[j]) * (lnPlus[i] - lnMinus[i]) / (2.0 * h);
        }
    }
    std::vector<double> dn;
    if (!NullDirection(B, x, on, u, lambda, dn)) return false;
    double step = 1e-3;
    for (int i : on)
        if (dn[static_cast<size_t>(i)] != 0.0)
            step = std::min(step, 0.25 * x[static_cast<size_t>(i)] / std::fabs(dn[static_cast<size_t>(i)]));
    for (int sign = -1; sign <= 1; sign += 2) {
        double sum = 0.0;
        for (size_t i = 0; i < nc; ++i) {
            y[i] = x[i] + sign * step * dn[i];
            sum += y[i];
        }
        for (double& w : y) w /= sum;
        if (!lnPhiAt(y, sign > 0 ? lnPlus.data() : lnMinus.data())) return false;
    }
    cubic = 0.0;
    for (int i : on) {
        const size_t k = static_cast<size_t>(i);
        cubic +=
            dn[k] * ((lnPlus[k] - 2.0 * ln0[k] + lnMinus[k]) / (step * step) - dn[k] * dn[k] / (x[k] * x[k]));
    }
    return std::isfinite(cubic);
}

// Newton on (T, ln P) over the two conditions, from the pseudo-critical
// point (Li's temperature; the pressure R Tpc sum x_i Zc_i / sum x_i Vc_i,
// Kay's mean critical pressure without critical volumes), the Jacobian by
// forward differences, each step at most 5 % in T and 0.2 in ln P and
// halved while it does not lower the residuals. A point whose V/b is that of
// a liquid far from any vapour-liquid critical state (kLiquidCriticalVolume)
// is a liquid-liquid critical point and is not taken.
bool FlashEngine::MixtureCritical(const std::vector<double>& x, double& Tc, double& Pc) {
    if (static_cast<int>(x.size()) != m_nc) return false;
    double num = 0.0, den = 0.0, kay = 0.0, zc = 0.0, b = 0.0, pk = 0.0;
    for (int i = 0; i < m_nc; ++i) {
        double T = 0.0, P = 0.0, V = 0.0, w = 0.0;
        if (!m_thermo.Critical(i, T, P, V, w) || !(T > 0.0) || !(P > 0.0)) return false;
        const double xi = x[static_cast<size_t>(i)];
        if (V > 0.0) {
            num += xi * V * T;
            den += xi * V;
            zc += xi * P * V / (kR * T);
        }
        kay += xi * T;
        pk += xi * P;
        b += xi * 0.0777961 * kR * T / P;
    }
    const double li = den > 0.0 ? num / den : kay;
    const double lnP0 = den > 0.0 ? std::log(kR * li * zc / den) : std::log(pk);
    // On a cubic of the quadratic rule, the search in (T, V), from Li's and
    // from Kay's temperature at four covolumes (Michelsen's start) and three.
    std::vector<double> probeA, probeB;
    double probeD1 = 0.0, probeD2 = 0.0;
    if (m_thermo.CubicTerms(kay, probeA, probeB, probeD1, probeD2) && probeB.size() == x.size()) {
        double bx = 0.0;
        for (size_t i = 0; i < x.size(); ++i) bx += x[i] * probeB[i];
        for (double start : {li, kay, 0.5 * (li + kay)})
            for (double ratio : {4.0, 3.0, 6.0}) {
                double T = 0.0, P = 0.0, Vb = 0.0;
                if (CriticalByVolume(x, start, ratio * bx, T, P, Vb) && Vb > kLiquidCriticalVolume &&
                    Vb < kVapourCriticalVolume) {
                    Tc = T;
                    Pc = P;
                    return true;
                }
            }
        return false;
    }
    std::vector<double> u;
    PhaseModel m = PhaseModel::Stable;
    // The conditions on one root of the cubic: the one of lower Gibbs
    // energy at x, kept for every neighbouring composition the derivatives
    // take. Each neighbour on its own stable root would step from one root
    // to the other wherever three roots lie close (near the light
    // component's own critical point), and the cubic form would jump by
    // orders of magnitude there: Newton then stalls at such a step, on a
    // point that is not critical.
    std::vector<double> lnV(static_cast<size_t>(m_nc)), lnL(static_cast<size_t>(m_nc));
    auto residual = [&](double t, double lp, std::vector<double>& dir, double& f0, double& f1) {
        m = PhaseModel::Stable;
        if (!EvalPhase(m, true, t, std::exp(lp), x.data(), lnV.data())) return false;
        if (m == PhaseModel::Stable) {
            PhaseModel v = PhaseModel::Vapour, l = PhaseModel::Liquid;
            const bool vOk = EvalPhase(v, false, t, std::exp(lp), x.data(), lnV.data());
            const bool lOk = EvalPhase(l, false, t, std::exp(lp), x.data(), lnL.data());
            if (!vOk && !lOk) return false;
            double gV = 0.0, gL = 0.0;
            for (int i = 0; i < m_nc; ++i) {
                const size_t k = static_cast<size_t>(i);
                gV += x[k] * lnV[k];
                gL += x[k] * lnL[k];
            }
            m = !vOk || (lOk && gL < gV) ? PhaseModel::Liquid : PhaseModel::Vapour;
        }
        return Criticality(t, std::exp(lp), x, m, dir, f0, f1);
    };
    // Newton from a start (T, ln P); Tc and Pc set where it converges.
    auto from = [&](double T, double lnP) {
        u.clear();
        double f0 = 0.0, f1 = 0.0;
        if (!residual(T, lnP, u, f0, f1)) return false;
        for (int it = 0; it < 60; ++it) {
            const double dT = 1e-5 * T, dP = 1e-5;
            std::vector<double> uT = u, uP = u;
            double a0 = 0.0, a1 = 0.0, c0 = 0.0, c1 = 0.0;
            if (!residual(T + dT, lnP, uT, a0, a1) || !residual(T, lnP + dP, uP, c0, c1)) return false;
            const double j00 = (a0 - f0) / dT, j10 = (a1 - f1) / dT, j01 = (c0 - f0) / dP, j11 = (c1 - f1) / dP;
            const double det = j00 * j11 - j01 * j10;
            if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) return false;
            double stepT = -(j11 * f0 - j01 * f1) / det, stepP = -(j00 * f1 - j10 * f0) / det;
            const double limit = std::max(std::fabs(stepT) / (0.05 * T), std::fabs(stepP) / 0.2);
            if (limit > 1.0) {
                stepT /= limit;
                stepP /= limit;
            }
            // Halve the step while it does not lower the residuals, each over
            // the length of its gradient in (T/T, ln P): the distances to the
            // two curves on which one of them vanishes.
            const double g0 = std::hypot(j00 * T, j01), g1 = std::hypot(j10 * T, j11);
            if (!(g0 > 0.0) || !(g1 > 0.0)) return false;
            const double norm = std::fabs(f0) / g0 + std::fabs(f1) / g1;
            bool moved = false;
            for (int half = 0; half < 12 && !moved; ++half) {
                std::vector<double> un = u;
                double e0 = 0.0, e1 = 0.0;
                if (residual(T + stepT, lnP + stepP, un, e0, e1) &&
                    std::fabs(e0) / g0 + std::fabs(e1) / g1 < norm) {
                    T += stepT;
                    lnP += stepP;
                    u = std::move(un);
                    f0 = e0;
                    f1 = e1;
                    moved = true;
                } else {
                    stepT *= 0.5;
                    stepP *= 0.5;
                }
            }
            // No step lowers the residuals any more: converged where they
            // are already down to the noise of their differences (within
            // 2e-5 of both curves in T/T and ln P; Newton from Kay's
            // temperature stalls at about 1e-6 for some compositions of a
            // light gas with a trace of a heavy one, and not for their
            // neighbours, which would turn a phase's name back and forth
            // along one split), else stalled. Close to both curves is not
            // enough where a residual is steep: Newton stalls beside a
            // ridge of the cubic form, within 3e-6 of both curves by the
            // gradients there but with the eigenvalue still 0.05 and the
            // cubic form -1.9, at a point 2 K off the critical one. A stall
            // is a critical point only where the two residuals themselves
            // are near zero too.
            if (!moved &&
                !(norm < 2e-5 && std::fabs(f0) < kStalledResidual && std::fabs(f1) < kStalledResidual))
                return false;
            if (!moved || (std::fabs(stepT) < 1e-7 * T && std::fabs(stepP) < 1e-8)) {
                double V = 0.0;
                if (!m_thermo.Volume(m, T, std::exp(lnP), x.data(), V) || !(V / b > kLiquidCriticalVolume) ||
                    !(V / b < kVapourCriticalVolume))
                    return false;
                Tc = T;
                Pc = std::exp(lnP);
                return true;
            }
        }
        return false;
    };
    // From Li's pseudo-critical point, else from Kay's mean critical
    // temperature: for a light gas with a little of a heavy one (CO2 with 5 %
    // n-decane: critical at 324.0 K, Li 385 K, Kay 320 K) Li's weighting by
    // critical volume starts far above the critical point.
    for (double start : {li, kay})
        if (from(start, lnP0)) return true;
    // Newton from either may stall where the critical locus turns (CO2 with
    // 6.7 % n-decane, near its lowest critical temperature): from Kay's
    // temperature at Kay's mean critical pressure, and between the two
    // temperatures.
    if (from(kay, std::log(pk))) return true;
    return from(0.5 * (li + kay), 0.5 * (lnP0 + std::log(pk)));
}

bool FlashEngine::VapourLike(double T, double P, const FlashPhase& p, bool byOwnCritical) {
    double V = 0.0;
    PhaseModel m = p.model;
    auto critical = [this](int i, double& Tc, double& Pc, double& Vc) {
        double w = 0.0;
        return m_thermo.Critical(i, Tc, Pc, Vc, w);
    };
    double Tpc = 0.0, b = 0.0, kay = 0.0;
    if (!m_thermo.Volume(m, T, P, p.x.data(), V) || !(V > 0.0) || !(T > 0.0) ||
        !PseudoCritical(m_nc, p.x.data(), critical, Tpc, b, &kay))
        return p.model == PhaseModel::Vapour;
    double Tc = Tpc;
    if (byOwnCritical && V / b <= kVapourVolumeRatio && std::fabs(T - Tpc) <= kCriticalWindow * Tpc) {
        // A dense fluid near its pseudo-critical temperature: liquid below
        // the mixture's own critical temperature, vapour above it, so that
        // the name changes where the bubble and dew curves meet.
        double mixtureTc = 0.0, mixturePc = 0.0;
        if (KnownCritical(p.x, mixtureTc, mixturePc)) {
            if (std::fabs(mixtureTc - Tpc) <= kCriticalReach * Tpc) Tc = mixtureTc;
        } else {
            // No vapour-liquid critical point of its own (the critical locus
            // of a light gas and a heavy one may break off): Kay's mean
            // critical temperature, which does not weigh the heavy component
            // by its critical volume.
            Tc = std::min(Tc, kay);
        }
    }
    return VapourLikeState(T, V, b, Tc);
}

// The critical point of x, found once and kept while x and the model's
// ln phi at that point stay the same.
bool FlashEngine::KnownCritical(const std::vector<double>& x, double& Tc, double& Pc) {
    CriticalMemo& memo = m_critical;
    std::vector<double> lnPhi(static_cast<size_t>(m_nc));
    auto fingerprint = [&](double T, double P) {
        PhaseModel m = PhaseModel::Stable;
        return EvalPhase(m, true, T, P, x.data(), lnPhi.data());
    };
    if (memo.x == x && !memo.lnPhi.empty()) {
        if (fingerprint(memo.T, memo.P) && lnPhi == memo.lnPhi) {
            Tc = memo.T;
            Pc = memo.P;
            return memo.found;
        }
    }
    memo.x = x;
    memo.found = MixtureCritical(x, memo.T, memo.P);
    if (!memo.found) {
        // Where there is none, the memo is checked at a fixed state.
        memo.T = 300.0;
        memo.P = 1000.0;
    }
    memo.lnPhi.clear();
    if (fingerprint(memo.T, memo.P)) memo.lnPhi = lnPhi;
    Tc = memo.T;
    Pc = memo.P;
    return memo.found;
}

void FlashEngine::Label(double T, double P, std::vector<FlashPhase>& ph) {
    if (m_countOnly) return;
    if (!m_thermo.SameFormulation()) {
        // Two models: a phase is named by the model it takes, unless both
        // give every phase the same fugacities (one equation of state behind
        // both, on its one root), when the phases are named by their
        // densities as for one model.
        std::vector<double> lv(static_cast<size_t>(m_nc)), ll(static_cast<size_t>(m_nc));
        bool oneRoot = true;
        for (FlashPhase& p : ph) {
            p.label = p.model == PhaseModel::Vapour ? PhaseLabel::Vapour : PhaseLabel::Liquid;
            double gap = 0.0;
            if (!m_thermo.LnPhi(PhaseModel::Vapour, T, P, p.x.data(), lv.data()) ||
                !m_thermo.LnPhi(PhaseModel::Liquid, T, P, p.x.data(), ll.data()))
                gap = 1.0;
            for (int i = 0; i < m_nc; ++i)
                gap = std::max(gap, std::fabs(lv[static_cast<size_t>(i)] - ll[static_cast<size_t>(i)]));
            oneRoot = oneRoot && gap < 1e-9;
        }
        if (!oneRoot) {
            std::stable_sort(ph.begin(), ph.end(), [](const FlashPhase& a, const FlashPhase& b) {
                return a.label == PhaseLabel::Vapour && b.label != PhaseLabel::Vapour;
            });
            return;
        }
    }
    // One formulation: the lightest phase is the vapour when it is
    // vapour-like; every other phase is a liquid. A dense lightest phase near
    // its pseudo-critical temperature is named, as a phase alone is, by its
    // own critical temperature: inside the vapour-liquid region close to the
    // critical point the lighter phase of a split lies on the dew side of its
    // own envelope (above its critical temperature) and is the vapour, where
    // a liquid split off another liquid lies below its own.
    // The most expanded phase is the one of largest V/b, the molar volume
    // over the phase's own covolume: a vapour of light gas beside a liquid
    // of heavy molecules may have the smaller molar volume of the two.
    auto critical = [this](int i, double& Tc, double& Pc, double& Vc) {
        double w = 0.0;
        return m_thermo.Critical(i, Tc, Pc, Vc, w);
    };
    // Only the lightest phase by mass density may be the vapour, however
    // expanded another is: nitrogen at 120 MPa and 140 K, the most expanded
    // phase of a split beside liquid propane, is the denser of the two.
    std::vector<double> V(ph.size(), 0.0), rho(ph.size(), 0.0);
    bool massKnown = true;
    for (size_t k = 0; k < ph.size(); ++k) {
        PhaseModel m = ph[k].model;
        double Tpc = 0.0, b = 0.0;
        if (!m_thermo.Volume(m, T, P, ph[k].x.data(), V[k]) || !(V[k] > 0.0)) {
            V[k] = 0.0;
            massKnown = false;
        }
        double M = 0.0;
        for (int i = 0; i < m_nc && massKnown; ++i) {
            double Mi = 0.0;
            massKnown = m_thermo.MolarMass(i, Mi);
            M += ph[k].x[static_cast<size_t>(i)] * Mi;
        }
        if (massKnown) rho[k] = M / V[k];
        if (PseudoCritical(m_nc, ph[k].x.data(), critical, Tpc, b) && b > 0.0) V[k] /= b;
    }
    std::vector<size_t> order(ph.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return V[a] > V[b]; });
    // The candidate for the vapour: the most expanded phase, unless a phase
    // lighter by mass (beyond rounding) stands beside it, when that one.
    size_t lead = 0;
    if (massKnown) {
        size_t lightest = 0;
        for (size_t k = 1; k < order.size(); ++k)
            if (rho[order[k]] < rho[order[lightest]]) lightest = k;
        if (rho[order[0]] > rho[order[lightest]] * (1.0 + 1e-9)) lead = lightest;
    }
    std::vector<FlashPhase> sorted;
    for (size_t k : order) sorted.push_back(std::move(ph[k]));
    for (FlashPhase& p : sorted) p.label = PhaseLabel::Liquid;
    // The lightest phase of a split is the vapour where the rule of a phase
    // alone says so, and also where it is made up mostly of molecules above
    // their critical temperatures (a supercritical fluid of them, however
    // dense). The critical point of the phase's own composition rises above
    // the temperature as the light phase takes up heavy molecules towards a
    // bubble point (CO2 over n-dodecane at 50 to 120 C): without the second
    // rule the phase would change its name inside the split, at a fixed
    // fraction. A liquid of mostly subcritical molecules with a gas
    // dissolved (n-hexane with methane beside water at 420 K; methane-rich
    // beside n-hexane below methane's critical temperature) stays a liquid.
    // A vapour leads the phases; where none is named they stay in the order
    // of V/b.
    // The verdict at one state: the rule of a phase alone, else most of the
    // phase's molecules above their critical temperatures.
    auto verdict = [&](double t, const FlashPhase& p, bool split) {
        if (VapourLike(t, P, p, true)) return true;
        if (!split) return false;
        double above = 0.0;
        for (int i = 0; i < m_nc; ++i) {
            double Tc = 0.0, Pc = 0.0, Vc = 0.0;
            if (!critical(i, Tc, Pc, Vc) || !(Tc > 0.0)) return false;
            if (t > Tc) above += p.x[static_cast<size_t>(i)];
        }
        return above > 0.5;
    };
    bool first = verdict(T, sorted[lead], sorted.size() >= 2);
    if (!first && sorted.size() == 2) first = VapourBelow(T, P, sorted, lead, verdict);
    if (first) {
        sorted[lead].label = PhaseLabel::Vapour;
        std::rotate(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(lead),
                    sorted.begin() + static_cast<std::ptrdiff_t>(lead) + 1);
    }
    ph.swap(sorted);
}

// The lighter phase of a split is the vapour from the first temperature at
// which the verdict of one state names it so: a light gas with a trace of a
// heavy component has a critical temperature of its own that rises towards
// the gas's own as the trace thins, and along one split heading up in T it
// may rise faster than T for a while (1.3 K a kelvin), so that the verdict
// at one state would turn from the vapour back to a liquid until most of the
// phase is above its critical temperature. Where the lighter phase of a split
// of two is a liquid by that verdict, its own critical temperature above T by
// less than 3 %, the split is followed down in T (steps of 0.1 % of T, as far
// as 3 % below) while its lighter phase has a critical point of its own, the
// end of that critical point narrowed by halving: where the phase is the
// vapour at any of those states, it is the vapour here too.
bool FlashEngine::VapourBelow(double T, double P, const std::vector<FlashPhase>& split, size_t lead,
                              const std::function<bool(double, const FlashPhase&, bool)>& verdict) {
    const FlashPhase& light = split[lead];
    // Only a phase near its pseudo-critical temperature, where the verdict
    // weighs its own critical point, is followed (the critical point of
    // every lighter liquid is not sought).
    auto critical = [this](int i, double& Tc, double& Pc, double& Vc) {
        double w = 0.0;
        return m_thermo.Critical(i, Tc, Pc, Vc, w);
    };
    double Tpc = 0.0, b = 0.0;
    if (!PseudoCritical(m_nc, light.x.data(), critical, Tpc, b) || !(std::fabs(T - Tpc) <= kCriticalWindow * Tpc))
        return false;
    double Tc = 0.0, Pc = 0.0;
    if (!KnownCritical(light.x, Tc, Pc) || !(Tc > T) || !(Tc < 1.03 * T)) return false;
    std::vector<double> z(static_cast<size_t>(m_nc), 0.0);
    for (const FlashPhase& p : split)
        for (int i = 0; i < m_nc; ++i) z[static_cast<size_t>(i)] += p.fraction * p.x[static_cast<size_t>(i)];
    std::vector<FlashPhase> ph = split;
    bool vapour = false;
    // The split at t from the phases `from`: false where it is lost (one
    // phase, or a step of over 0.02 in a mole fraction); found, whether its
    // lighter phase has a critical point of its own.
    auto at = [&](double t, const std::vector<FlashPhase>& from, std::vector<FlashPhase>& out, bool& found) {
        out = from;
        int iterations = 0;
        double residual = 0.0;
        const HRESULT hr = TwoPhaseSplit(t, P, z, out, iterations, residual, false);
        if (FAILED(hr) || out.size() != 2) return false;
        double moved = 0.0, apart = 0.0;
        for (int i = 0; i < m_nc; ++i) {
            const size_t j = static_cast<size_t>(i);
            moved = std::max({moved, std::fabs(out[0].x[j] - from[0].x[j]), std::fabs(out[1].x[j] - from[1].x[j])});
            apart = std::max(apart, std::fabs(out[0].x[j] - out[1].x[j]));
        }
        if (!(moved < 0.02) || !(apart > 0.05)) return false;
        found = KnownCritical(out[lead].x, Tc, Pc);
        return true;
    };
    double above = T;
    for (int k = 1; k <= 30 && !vapour; ++k) {
        const double t = T * (1.0 - 1e-3 * k);
        std::vector<FlashPhase> next;
        bool found = false;
        if (!at(t, ph, next, found)) break;
        if (found) {
            ph.swap(next);
            above = t;
            vapour = verdict(t, ph[lead], true);
            continue;
        }
        // The lighter phase's critical point ends between t and the step
        // above (the critical locus of a light gas with a trace of a heavy
        // one breaks off there): its own critical temperature may lie below
        // T only in a window of a few mK at that end, which is looked at by
        // halving the step.
        double below = t;
        for (int half = 0; half < 12 && !vapour; ++half) {
            const double mid = 0.5 * (above + below);
            if (!at(mid, ph, next, found)) break;
            if (found) {
                ph.swap(next);
                above = mid;
                vapour = verdict(mid, ph[lead], true);
            } else {
                below = mid;
            }
        }
        break;
    }
    KnownCritical(light.x, Tc, Pc);
    return vapour;
}

void FlashEngine::NameLiquids(double T, double P, std::vector<FlashPhase>& ph) {
    std::vector<FlashPhase*> liquids;
    for (FlashPhase& p : ph)
        if (p.label != PhaseLabel::Vapour) liquids.push_back(&p);
    for (FlashPhase* p : liquids) p->label = PhaseLabel::Liquid;
    // The water-rich liquid (more than half water) is the aqueous one beside
    // any other phase that is not itself water-rich: beside a second liquid,
    // and beside a vapour of other matter too, so that the liquid keeps its
    // name where the phase beside it changes its name from liquid to vapour
    // within one split. A liquid alone, or beside a phase mostly of water
    // (water boiling), stays the liquid.
    if (liquids.empty() || ph.size() < 2) return;
    const int w = m_thermo.WaterIndex();
    FlashPhase* aqueous = nullptr;
    if (w >= 0 && w < m_nc) {
        bool otherMatter = liquids.size() >= 2;
        for (const FlashPhase& p : ph) otherMatter = otherMatter || p.x[static_cast<size_t>(w)] <= 0.5;
        for (FlashPhase* p : liquids)
            if (otherMatter && p->x[static_cast<size_t>(w)] > 0.5 &&
                (!aqueous || p->x[static_cast<size_t>(w)] > aqueous->x[static_cast<size_t>(w)]))
                aqueous = p;
    }
    // The other liquids by mass density, the densest first: it is the first
    // liquid, the others second liquids (a third liquid is told apart from
    // the second by its place, "Liquid 3" where the result is shown). The
    // lighter of two liquids is the one that may turn vapour-like within
    // their split (methane-rich beside benzene at methane's critical
    // temperature): the denser keeps its name there.
    std::vector<std::pair<double, FlashPhase*>> others;
    for (FlashPhase* p : liquids)
        if (p != aqueous) others.emplace_back(MassDensity(T, P, *p), p);
    std::stable_sort(others.begin(), others.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<FlashPhase> named;
    for (FlashPhase& p : ph)
        if (p.label == PhaseLabel::Vapour) named.push_back(std::move(p));
    for (size_t k = 0; k < others.size(); ++k) {
        others[k].second->label = k == 0 ? PhaseLabel::Liquid : PhaseLabel::SecondLiquid;
        named.push_back(std::move(*others[k].second));
    }
    // The vapour, the liquids densest first, then the aqueous liquid, as the
    // phase records of a result are read.
    if (aqueous) {
        aqueous->label = PhaseLabel::Aqueous;
        named.push_back(std::move(*aqueous));
    }
    ph.swap(named);
}

// Mass density of a phase (kg/m3) on its own root, 0 where unknown (the
// phase then keeps its place among the liquids as far as the others allow).
double FlashEngine::MassDensity(double T, double P, const FlashPhase& p) {
    PhaseModel m = p.model;
    double V = 0.0, M = 0.0;
    if (!m_thermo.Volume(m, T, P, p.x.data(), V) || !(V > 0.0)) return 0.0;
    for (int i = 0; i < m_nc; ++i) {
        double Mi = 0.0;
        if (!m_thermo.MolarMass(i, Mi)) return 0.0;
        M += p.x[static_cast<size_t>(i)] * Mi;
    }
    return M / V;
}

}  // namespace calvex
