// The cubic solver against roots found independently (bracketing and
// bisection of the same cubic), its root choice and its four-entry cache.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "models/eos/CubicEOSSolver.h"

namespace {

constexpr double R = 8.31432;
constexpr double kT = 300.0;
constexpr double kP = R * kT;  // P/(R T) = 1: A = a/(R T), B = b, C = c

// Mixture parameters that give the reduced A and B at kT, kP.
double AFor(double A) {
    return A * R * kT;
}

// Real roots of Z^3 + c2 Z^2 + c1 Z + c0 in [-1, 3], by a fine scan for sign
// changes and bisection; independent of the solver's closed form.
std::vector<double> Roots(int u, int w, double A, double B) {
    const double c2 = -(1.0 + B - u * B);
    const double c1 = A + w * B * B - u * B - u * B * B;
    const double c0 = -(A * B + w * B * B + w * B * B * B);
    auto f = [&](double z) { return ((z + c2) * z + c1) * z + c0; };
    std::vector<double> roots;
    const int n = 40000;
    double lo = -1.0, flo = f(lo);
    for (int k = 1; k <= n; ++k) {
        double hi = -1.0 + 4.0 * k / n, fhi = f(hi);
        if (flo * fhi <= 0.0 && flo != 0.0) {
            double a = lo, b = hi;
            for (int it = 0; it < 200; ++it) {
                double m = 0.5 * (a + b);
                (f(a) * f(m) <= 0.0 ? b : a) = m;
            }
            roots.push_back(0.5 * (a + b));
        }
        lo = hi;
        flo = fhi;
    }
    return roots;
}

}  // namespace

// Root choice over the root-count cases of both forms.
TEST(CubicEOSSolver, RootChoiceAgainstIndependentRoots) {
    struct Case {
        const char* what;
        int u, w;
        double A, B;
    } cases[] = {
        {"Soave, three roots", 1, 0, 0.25, 0.04},
        {"Soave, one root above 0.1", 1, 0, 0.02, 0.01},
        {"Peng-Robinson, three roots", 2, -1, 0.3, 0.04},
        {"Peng-Robinson, one root", 2, -1, 0.25, 0.04},
        // Two roots below B (with P > 0 the count above B is odd): both
        // views take the largest.
        {"Peng-Robinson, three roots, two below B", 2, -1, 0.005, 0.01},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CubicEOSSolver solver(c.u, c.w);
        double z[2];
        solver.Solve(kT, kP, z, AFor(c.A), c.B, 0.0);
        std::vector<double> roots = Roots(c.u, c.w, c.A, c.B);
        ASSERT_FALSE(roots.empty());
        double liq = 100.0;
        for (double r : roots)
            if (r > c.B && r < liq) liq = r;
        EXPECT_NEAR(z[0], roots.back(), 1e-9);
        EXPECT_NEAR(z[1], roots.size() == 1 ? roots[0] : liq, 1e-9);
        if (roots.size() == 3) {
            if (roots[1] > c.B) {
                EXPECT_LT(z[1], z[0]);
            }
        }
    }
}

// A single real root below 0.1: the vapour view takes the largest of the root,
// the real part of the complex pair and the size of its imaginary part.
TEST(CubicEOSSolver, SmallSingleRootLetsTheComplexPairCompete) {
    const double A = 0.5, B = 0.05;
    std::vector<double> roots = Roots(1, 0, A, B);
    ASSERT_EQ(roots.size(), 1u);
    const double r = roots[0];
    ASSERT_LT(r, 0.1);
    // Sum of the roots is 1 and their product A B.
    const double re = (1.0 - r) * 0.5;
    const double im = std::sqrt(A * B / r - re * re);
    CubicEOSSolver solver(1, 0);
    double z[2];
    solver.Solve(kT, kP, z, AFor(A), B, 0.0);
    EXPECT_NEAR(z[1], r, 1e-9);
    EXPECT_NEAR(z[0], std::max(re, im), 1e-6);  // the imaginary part uses 0.8660254
    EXPECT_GT(z[0], r);
}

TEST(CubicEOSSolver, VolumeShiftMovesEveryRoot) {
    for (auto [A, B] : {std::pair{0.25, 0.04}, std::pair{0.02, 0.01}, std::pair{0.5, 0.05}}) {
        CubicEOSSolver plain(1, 0), shifted(1, 0);
        double z0[2], zc[2];
        const double c = 0.003;  // C = c P/(R T) = 0.003
        plain.Solve(kT, kP, z0, AFor(A), B, 0.0);
        shifted.Solve(kT, kP, zc, AFor(A), B, c);
        EXPECT_NEAR(zc[0], z0[0] - c, 1e-12) << A;
        EXPECT_NEAR(zc[1], z0[1] - c, 1e-12) << A;
    }
}

// Three real roots of which none lies above B - C (the shift swamps them):
// the liquid view has no root and reports 100.0, the vapour view -1.0.
TEST(CubicEOSSolver, NoLiquidRootGivesHundred) {
    CubicEOSSolver solver(1, 0);
    double z[2];
    solver.Solve(kT, kP, z, AFor(0.25), 0.04, 1e20);
    EXPECT_EQ(z[1], 100.0);
    EXPECT_EQ(z[0], -1.0);
}

// The cache is observed through the four empty entries it starts with: a
// request made exactly of empty values matches one of them and returns the
// empty pair until four distinct solves have replaced all four.
TEST(CubicEOSSolver, CacheHitsAndForcedSolves) {
    constexpr double E = -32767.0;
    auto emptyStillCached = [&](CubicEOSSolver& s) {
        double z[2];
        s.Solve(E, E, z, E, E, E);
        return z[0] == E && z[1] == E;
    };
    const double base[5] = {kT, kP, AFor(0.25), 0.04, 0.001};

    // Repeating identical arguments returns the same pair and stores nothing.
    {
        CubicEOSSolver s(1, 0);
        double z1[2], z2[2];
        s.Solve(base[0], base[1], z1, base[2], base[3], base[4]);
        for (int k = 0; k < 3; ++k) s.Solve(base[0], base[1], z2, base[2], base[3], base[4]);
        EXPECT_EQ(z1[0], z2[0]);
        EXPECT_EQ(z1[1], z2[1]);
        s.Solve(base[0] + 1.0, base[1], z2, base[2], base[3], base[4]);
        s.Solve(base[0] + 2.0, base[1], z2, base[2], base[3], base[4]);
        EXPECT_TRUE(emptyStillCached(s)) << "three distinct solves leave one empty entry";
    }
    // A change of 1e-12 (or more) in any one argument is a new solve; half of it is a hit.
    for (int arg = 0; arg < 5; ++arg) {
        for (double step : {0.5e-12, 1e-12, 1e-9}) {
            SCOPED_TRACE(arg);
            SCOPED_TRACE(step);
            CubicEOSSolver s(1, 0);
            double z[2];
            s.Solve(base[0], base[1], z, base[2], base[3], base[4]);
            // Keep the difference exact: step the argument from zero upwards.
            double args[5];
            std::copy(base, base + 5, args);
            args[arg] = 0.0;
            s.Solve(args[0], args[1], z, args[2], args[3], args[4]);
            args[arg] = step;
            s.Solve(args[0], args[1], z, args[2], args[3], args[4]);
            s.Solve(base[0] + 3.0, base[1], z, base[2], base[3], base[4]);
            const bool resolved = !emptyStillCached(s);
            EXPECT_EQ(resolved, step >= 1e-12);
        }
    }
}

// A fifth distinct argument set evicts the oldest: a request within the match
// tolerance of the first set (but a different answer when solved) gets the
// first answer while it is cached and its own answer after the eviction.
TEST(CubicEOSSolver, FifthDistinctCallEvictsTheFirst) {
    // With a = b = 0 the roots are 1, 0, 0 less C = c P/(R T); P/(R T) = 1e10
    // makes a c step of 0.5e-12 move Zvap by 5e-3.
    const double T = 300.0, P = R * T * 1e10, c = 1e-11;
    CubicEOSSolver s(1, 0);
    double first[2], z[2];
    s.Solve(T, P, first, 0.0, 0.0, c);
    EXPECT_NEAR(first[0], 1.0 - 0.1, 1e-9);
    for (int k = 1; k <= 3; ++k) s.Solve(T + k, P, z, 0.0, 0.0, c);
    s.Solve(T, P, z, 0.0, 0.0, c + 0.5e-12);
    EXPECT_EQ(z[0], first[0]) << "still cached after three further sets";
    s.Solve(T + 4.0, P, z, 0.0, 0.0, c);
    s.Solve(T, P, z, 0.0, 0.0, c + 0.5e-12);
    EXPECT_NEAR(z[0], 1.0 - 0.105, 1e-9) << "evicted by the fifth distinct set";
}

// Every real root the solver returns satisfies its cubic to rounding: the
// residual, evaluated in long double, stays within 4 epsilon of the sum of
// the magnitudes of the expanded terms. The cases are the hard ones for a
// closed form: dense liquids (Peng-Robinson, Omega_a 0.45724 and Omega_b
// 0.0778, water, n-hexane, propane, methane and n-decane at 100 kPa and
// 1 kPa), a compressed liquid, near-triple roots (the critical point of each
// form) and a root pair about to merge.
TEST(CubicEOSSolver, EveryRootSatisfiesTheCubicToRounding) {
    // Reduced A and B of a pure component at T (K) and P (kPa).
    auto pr = [](double Tc, double Pc, double w, double T, double P) {
        const double m = 0.37464 + 1.54226 * w - 0.26992 * w * w;
        const double s = 1.0 + m * (1.0 - std::sqrt(T / Tc));
        const double a = 0.45724 * R * R * Tc * Tc / Pc * s * s, b = 0.0778 * R * Tc / Pc;
        return std::pair{a * P / (R * T * R * T), b * P / (R * T)};
    };
    // The critical constants of the Soave form, Omega_b = (2^(1/3) - 1)/3 and
    // Omega_a = 1/(9 (2^(1/3) - 1)), whose cubic has the triple root 1/3.
    const double srkB = (std::cbrt(2.0) - 1.0) / 3.0, srkA = 1.0 / (9.0 * (std::cbrt(2.0) - 1.0));
    struct Case {
        const char* what;
        int u, w;
        std::pair<double, double> AB;
    } cases[] = {
        {"water, 280 K, 100 kPa", 2, -1, pr(647.096, 22064, 0.3443, 280.0, 100.0)},
        {"water, 280 K, 1 kPa", 2, -1, pr(647.096, 22064, 0.3443, 280.0, 1.0)},
        {"n-hexane, 200 K, 100 kPa", 2, -1, pr(507.82, 3044.1, 0.300, 200.0, 100.0)},
        {"propane, 150 K, 100 kPa", 2, -1, pr(369.89, 4251.2, 0.1521, 150.0, 100.0)},
        {"methane, 150 K, 100 kPa", 2, -1, pr(190.564, 4599.2, 0.01142, 150.0, 100.0)},
        {"n-decane, 300 K, 100 kPa", 2, -1, pr(617.7, 2110.0, 0.49, 300.0, 100.0)},
        {"n-decane, 300 K, 50 MPa, one root", 2, -1, pr(617.7, 2110.0, 0.49, 300.0, 50000.0)},
        {"Soave critical point", 1, 0, {srkA, srkB}},
        {"Soave, next to the critical point", 1, 0, {srkA * (1.0 + 1e-7), srkB}},
        {"Peng-Robinson critical point", 2, -1, {0.45723552892138218938, 0.077796073903888455972}},
        {"Peng-Robinson, next to the critical point", 2, -1, {0.457235 * (1.0 - 1e-6), 0.077796}},
        {"Soave, two roots about to merge", 1, 0, {0.057447444724816056, 0.01}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [A, B] = c.AB;
        CubicEOSSolver solver(c.u, c.w);
        double z[2];
        solver.Solve(kT, kP, z, AFor(A), B, 0.0);
        // The cubic the solver was handed: A and B formed as it forms them.
        const double RT = R * kT;
        const long double Bs = B * kP / RT, As = AFor(A) * kP / (RT * RT);
        const long double u = c.u, w = c.w;
        const long double c2 = -(1.0L + Bs - u * Bs), c1 = w * Bs * Bs + As - u * Bs - u * Bs * Bs,
                          c0 = -(As * Bs) - w * Bs * Bs - w * Bs * Bs * Bs;
        for (double root : {z[0], z[1]}) {
            const long double Z = root;
            const long double f = ((Z + c2) * Z + c1) * Z + c0;
            const long double scale = std::fabs(Z * Z * Z) + (1.0L + std::fabs(Bs - u * Bs)) * Z * Z +
                                      (As + std::fabs(w) * Bs * Bs + u * Bs + u * Bs * Bs) * std::fabs(Z) +
                                      As * Bs + std::fabs(w) * (Bs * Bs + Bs * Bs * Bs);
            EXPECT_LE(std::fabs(f), 4.0L * std::numeric_limits<double>::epsilon() * scale)
                << "Z " << root << ", relative residual " << static_cast<double>(std::fabs(f) / scale);
        }
        EXPECT_GT(z[1], B);
        EXPECT_LE(z[1], z[0]);
    }
}

// Three real roots, two of them about to merge: the choices are still the
// largest root and the smallest above B, found independently. The edges of
// the three-root range in A are found by the sign of the cubic's
// discriminant (in long double), for A from 2 B up; each case lies 1e-3 or
// 1e-5 inside an edge, where the middle root lies beside the largest or the
// smallest.
TEST(CubicEOSSolver, ChoicesBesideMergingRoots) {
    const auto discriminant = [](int u, int w, long double A, long double B) {
        const long double b = -(1.0L + B - u * B), c = A + w * B * B - u * B - u * B * B,
                          d = -(A * B + w * B * B + w * B * B * B);
        return 18.0L * b * c * d - 4.0L * b * b * b * d + b * b * c * c - 4.0L * c * c * c - 27.0L * d * d;
    };
    int cases = 0;
    for (auto [u, w] : {std::pair{1, 0}, std::pair{2, -1}}) {
        for (double B : {0.002, 0.01, 0.03}) {
            // The edges: sign changes over a log grid of A from 2 B (below
            // it a root near zero joins in), then bisection.
            std::vector<double> edges;
            double lo = 2.0 * B;
            for (int k = 1; k <= 400; ++k) {
                double hi = 2.0 * B * std::pow(10.0, 4.0 * k / 400);
                if ((discriminant(u, w, lo, B) > 0.0L) != (discriminant(u, w, hi, B) > 0.0L)) {
                    double a = lo, b = hi;
                    const bool inside = discriminant(u, w, a, B) > 0.0L;
                    for (int it = 0; it < 100; ++it) {
                        const double m = 0.5 * (a + b);
                        ((discriminant(u, w, m, B) > 0.0L) == inside ? a : b) = m;
                    }
                    edges.push_back(0.5 * (a + b));
                }
                lo = hi;
            }
            ASSERT_EQ(edges.size(), 2u) << "u " << u << ", B " << B;
            for (double edge : edges)
                for (double inward : {1e-3, 1e-5})
                    for (double side : {-1.0, 1.0}) {
                        const double A = edge * (1.0 + side * inward);
                        if (!(discriminant(u, w, A, B) > 0.0L)) continue;
                        SCOPED_TRACE(testing::Message() << "u " << u << ", A " << A << ", B " << B);
                        // The roots by bisection on each side of the cubic's two
                        // turning points (in long double).
                        const long double c2 = -(1.0L + B - u * B), c1 = A + w * B * B - u * B - u * B * B,
                                          c0 = -(A * B + w * B * B + w * B * B * B);
                        const auto f = [&](long double z) { return ((z + c2) * z + c1) * z + c0; };
                        const long double root = std::sqrt(c2 * c2 - 3.0L * c1);
                        const long double turn[2] = {(-c2 - root) / 3.0L, (-c2 + root) / 3.0L};
                        const long double ends[4] = {-10.0L, turn[0], turn[1], 10.0L};
                        std::vector<double> roots;
                        for (int k = 0; k < 3; ++k) {
                            long double a = ends[k], b = ends[k + 1];
                            ASSERT_LE(f(a) * f(b), 0.0L);
                            for (int it = 0; it < 200; ++it) {
                                const long double m = 0.5L * (a + b);
                                (f(a) * f(m) <= 0.0L ? b : a) = m;
                            }
                            roots.push_back(static_cast<double>(0.5L * (a + b)));
                        }
                        double liq = 100.0;
                        for (double r : roots)
                            if (r > B && r < liq) liq = r;
                        CubicEOSSolver solver(u, w);
                        double z[2];
                        solver.Solve(kT, kP, z, AFor(A), B, 0.0);
                        EXPECT_NEAR(z[0], roots.back(), 1e-9);
                        EXPECT_NEAR(z[1], liq, 1e-9);
                        ++cases;
                    }
        }
    }
    EXPECT_EQ(cases, 24);  // each edge, each distance, from its inner side
}
