#!/usr/bin/env python3
"""PPDS-form ideal-gas heat capacity of R22 for the test fixture fpcbank.dat.

The PPDS form (NIST TRC / VDI Heat Atlas): y = T/(A + T),
  Cp0/R = B + (C - B) y^2 [1 + (y - 1)(D + E y + F y^2 + G y^3 + H y^4)].
No published PPDS set for R22 is in the project's data, so D..H are fitted
here to the published polynomial of Poling, Prausnitz, O'Connell, 5th ed.,
Appendix A (../shared/data/component_equations.csv, row 75-45-6
IdealGasHeatCapacity, 200-1000 K), with B = 4 (rigid non-linear molecule at
0 K) and C = 3N - 2 = 13 (N = 5 atoms, every vibration excited), A scanned.
Prints the coefficients and the largest relative deviation.
"""
R = 8.314462618
POLY = [26306.95972, 86.6533294, 0.09802751427, -0.0002203332594, 1.016027332e-07]  # J/kmol/K
B, C = 4.0, 13.0
T = [200.0 + 10.0 * k for k in range(81)]
ref = [sum(a * t**i for i, a in enumerate(POLY)) / 1000.0 / R for t in T]


def solve(M, v):
    n = len(v)
    A = [row[:] + [v[i]] for i, row in enumerate(M)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(A[r][c]))
        A[c], A[p] = A[p], A[c]
        for r in range(c + 1, n):
            f = A[r][c] / A[c][c]
            for j in range(c, n + 1):
                A[r][j] -= f * A[c][j]
    x = [0.0] * n
    for i in reversed(range(n)):
        x[i] = (A[i][n] - sum(A[i][j] * x[j] for j in range(i + 1, n))) / A[i][i]
    return x


def fit(a):
    rows, rhs = [], []
    for t, cp in zip(T, ref):
        y = t / (a + t)
        f = (C - B) * y * y * (y - 1.0)
        rows.append([f * y**k for k in range(5)])
        rhs.append(cp - B - (C - B) * y * y)
    M = [[sum(r[i] * r[j] for r in rows) for j in range(5)] for i in range(5)]
    v = [sum(r[i] * b for r, b in zip(rows, rhs)) for i in range(5)]
    d = solve(M, v)
    worst = 0.0
    for t, cp in zip(T, ref):
        y = t / (a + t)
        val = B + (C - B) * y * y * (1 + (y - 1) * sum(d[k] * y**k for k in range(5)))
        worst = max(worst, abs(val / cp - 1))
    return worst, d


best = min((fit(a) + (a,) for a in range(100, 3001, 10)), key=lambda r: r[0])
print("A = %.1f  B = %.1f  C = %.1f" % (best[2], B, C))
print("D..H =", " ".join("%.8g" % x for x in best[1]))
print("max relative deviation 200-1000 K: %.3g %%" % (100 * best[0]))
