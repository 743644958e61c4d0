#include "models/eos/CubicEOSSolver.h"

#include <cmath>

namespace {

constexpr double kEmpty = -32767.0;
constexpr double kThird = 0.3333333333333333;
// Short decimal forms of sqrt(3)/2, pi/2 and 2 pi/3, as the model has always
// used them: the imaginary-part value of a complex pair keeps them, while the
// real roots are polished to rounding afterwards.
constexpr double kHalfSqrt3 = 0.8660254;
constexpr double kHalfPi = 1.5707963;
constexpr double kTwoPiOver3 = 2.0943951;
constexpr double kMatch = 1e-12;  // absolute tolerance of a cache match
// Newton steps on a root at most; two or three are the rule, more only near
// a multiple root, where each step gains less.
constexpr int kMaxPolishSteps = 16;
constexpr double kSmallStep = 1e-9;  // relative Newton step that ends the polish

double SignedCubeRoot(double x) {
    const double r = std::pow(std::fabs(x), kThird);
    return x < 0.0 ? -r : r;
}

}  // namespace

inline double CubicEOSSolver::ThreeRoots::Root(int k) const {
    return m * std::cos(phi * kThird + k * kTwoPiOver3) - s;
}

CubicEOSSolver::CubicEOSSolver(int u, int w) : m_u(u), m_w(w) {
    for (auto& entry : m_cache)
        for (double& v : entry) v = kEmpty;
}

void CubicEOSSolver::Cardano() {
    const double s = m_c2 * kThird;
    const double p3 = (m_c1 - m_c2 * s) * kThird;
    const double q = (2.0 * s * s - m_c1) * s + m_c0;
    const double h = q * 0.5;
    const double D = h * h + p3 * p3 * p3;

    if (D > 0.0) {
        const double r = std::sqrt(D);
        const double S = SignedCubeRoot(-h + r);
        const double T = SignedCubeRoot(-h - r);
        m_root[0] = S + T - s;
        m_root[1] = -(S + T) * 0.5 - s;
        m_root[2] = (S - T) * kHalfSqrt3;
        m_rootCount = 1;
    } else if (D < 0.0) {
        const double t = std::sqrt(-(h * h) / (p3 * p3 * p3));
        const double v = std::sqrt(1.0 - t * t);
        const double phi = q >= 0.0 ? std::atan(t / v) + kHalfPi : std::atan(v / t);
        const double m = 2.0 * std::sqrt(-p3);
        // The largest root (k = 0) and the smallest (k = 1); the middle one
        // (k = 2) only where it can be chosen (see SolveUncached).
        m_three = ThreeRoots{m, phi, s};
        for (int k = 0; k < 2; ++k) m_root[k] = m_three.Root(k);
        m_rootCount = 3;
    } else {
        const double r = std::sqrt(-p3);
        if (q > 0.0) {
            m_root[0] = -2.0 * r - s;
            m_root[1] = m_root[2] = r - s;
        } else {
            m_root[0] = 2.0 * r - s;
            m_root[1] = m_root[2] = -r - s;
        }
        m_rootCount = 2;
    }
}

double CubicEOSSolver::Polish(double z) const {
    const double c2 = m_c2, c1 = m_c1, c0 = m_c0;
    double f = ((z + c2) * z + c1) * z + c0;
    for (int step = 0; step < kMaxPolishSteps && f != 0.0; ++step) {
        const double df = (3.0 * z + 2.0 * c2) * z + c1;
        if (df == 0.0) break;
        const double dz = f / df;
        const double next = z - dz;
        // A Newton step leaves a residual of the order of its square: once
        // the step is below 1e-9 of Z that is below rounding, and there is
        // nothing left to evaluate.
        if (std::fabs(dz) <= kSmallStep * std::fabs(next)) return next;
        const double fNext = ((next + c2) * next + c1) * next + c0;
        // A residual that stops falling is down to rounding: keep the better.
        if (!(std::fabs(fNext) < std::fabs(f))) break;
        z = next;
        f = fNext;
    }
    return z;
}

void CubicEOSSolver::Solve(double T, double P, double out[2], double a, double b, double c) {
    // Newest entry first, then the older ones. a is compared first: the
    // compositions asked for at one state share T and P, and differ in a.
    static_assert((kCacheEntries & (kCacheEntries - 1)) == 0, "the cursor wraps by a mask");
    for (int n = 0; n < kCacheEntries; ++n) {
        const double* e = m_cache[(m_cursor + n) & (kCacheEntries - 1)];
        if (std::fabs(a - e[kA]) < kMatch && std::fabs(T - e[kT]) < kMatch && std::fabs(P - e[kP]) < kMatch &&
            std::fabs(b - e[kB]) < kMatch && std::fabs(c - e[kC]) < kMatch) {
            out[0] = e[kZvap];
            out[1] = e[kZliq];
            return;
        }
    }
    SolveUncached(T, P, out, a, b, c);
    m_cursor = m_cursor == 0 ? kCacheEntries - 1 : m_cursor - 1;
    double* e = m_cache[m_cursor];
    e[kT] = T;
    e[kP] = P;
    e[kA] = a;
    e[kB] = b;
    e[kC] = c;
    e[kZvap] = out[0];
    e[kZliq] = out[1];
}

void CubicEOSSolver::SolveUncached(double T, double P, double out[2], double a, double b, double c) {
    const double RT = R * T;
    m_B = b * P / RT;
    m_A = a * P / (RT * RT);
    m_C = c * P / RT;
    const double u = m_u;
    const double w = m_w;
    m_c2 = -(1.0 + m_B - u * m_B);
    m_c1 = w * m_B * m_B + m_A - u * m_B - u * m_B * m_B;
    m_c0 = -(m_A * m_B) - w * m_B * m_B - w * m_B * m_B * m_B;

    Cardano();
    // The closed form leaves errors far above rounding (the short constants,
    // cancellation in dense liquids and near multiple roots), which ln(Z - B)
    // magnifies in a dense liquid: each real root is polished on the cubic.
    // With one real root the other two slots are the complex pair's real part
    // and the size of its imaginary part, not roots.
    m_root[0] = Polish(m_root[0]);
    int real = m_rootCount;  // the slots the choice below looks at
    if (m_rootCount == 2) {
        m_root[1] = m_root[2] = Polish(m_root[1]);
    } else if (m_rootCount == 3) {
        m_root[1] = Polish(m_root[1]);
        // Zvap is the largest root and Zliq the smallest above B: the middle
        // root is neither where it lies clearly below the largest and either
        // clearly below B or clearly above a smallest one that lies above B.
        // (With P > 0 an odd number of roots lies above B: where the smallest
        // is below B, so is the middle one.) Where it lies follows from the
        // sum of the roots, -c2, to rounding; its closed form is within
        // about 1e-8 m of it (the short constants), and polishing moves it
        // no further than that, far less than the margin of 1e-4 m. The
        // comparisons are false for a NaN, which works the middle root out.
        const double middle = -m_c2 - m_root[0] - m_root[1];
        const double margin = 1e-4 * m_three.m;
        const double smallest = m_root[1] - m_C;
        const bool belowB = middle - m_C < m_B - m_C - margin;
        const bool aboveSmallest = smallest > m_B - m_C && smallest < 100.0 && middle - m_root[1] > margin;
        const bool chosenNever = m_root[0] - middle > margin && (belowB || aboveSmallest);
        if (chosenNever)
            real = 2;
        else
            m_root[2] = Polish(m_three.Root(2));
    }
    // By index: this compiles to 0.2 M instructions less a natural-gas
    // envelope than a range loop over m_root.
    for (int k = 0; k < 3; ++k) m_root[k] -= m_C;

    double Zvap;
    double Zliq;
    if (m_rootCount == 1) {
        // A small real root lets the complex pair's parts compete: the vapour
        // view then gets a value even where no vapour-like root exists.
        Zvap = m_root[0];
        if (m_root[0] < 0.1) {
            for (double z : m_root)
                if (z > Zvap) Zvap = z;
        }
        Zliq = m_root[0];
    } else {
        m_chosen = -1.0;
        for (int k = 0; k < real; ++k)
            if (m_root[k] > m_chosen) m_chosen = m_root[k];
        Zvap = m_chosen;
        m_chosen = 100.0;
        const double floor = m_B - m_C;
        for (int k = 0; k < real; ++k)
            if (m_root[k] > floor && m_root[k] < m_chosen) m_chosen = m_root[k];
        Zliq = m_chosen;
    }
    out[0] = Zvap;
    out[1] = Zliq;
}
