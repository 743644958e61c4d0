#!/usr/bin/env python3
"""Writes propaout_raoult.txt, the expected error-propagation report of the
ErrorPropagation test's three-point set, independently of the library.

The model is Raoult's law for acetonitrile(1)/nitromethane(2) with the Antoine
equations of Smith, Van Ness and Abbott, Introduction to Chemical Engineering
Thermodynamics, Example 10.1 (ln P/kPa = A - B/(t + C), t in degrees C); the bubble point of
(T, x) is P = sum x_i Psat_i(T), y_i = x_i Psat_i / P. Derivatives are the same
forward differences the report describes (dt 0.01 K; dx 1e-4 added to x_j and
the composition renormalised, quotient over the change of x_j), the layout is
the report's, characters in code page 437.

Run: python3 propaout_raoult.py  (writes the file beside this script)
"""
import math
import os

A = (14.2724, 14.2043)
B = (2945.47, 2972.64)
C = (224.00, 209.00)
EMPTY = -32767.0
DT, DX, ERR_T, ERR_X = 0.01, 1e-4, 0.01, 1e-4

# The set: T (K), P (kPa), x1, y1 of each point.
POINTS = [(348.15, 50.0, 0.2, 0.35), (348.15, 66.0, 0.6, 0.75), (348.15, 78.0, 0.9, 0.94)]


def psat(i, T):
    return math.exp(A[i] - B[i] / (T - 273.15 + C[i]))


def bubble(T, x):
    p = [x[i] * psat(i, T) for i in range(2)]
    P = sum(p)
    return P, [v / P for v in p]


def main():
    n, nc = len(POINTS), 2
    Pc, yc, absP, absY, dPdT, dYdT, dPdx, dYdx, dP, dY = ([] for _ in range(10))
    for (T, Pe, x1, y1) in POINTS:
        xe, ye = [x1, 1.0 - x1], [y1, 1.0 - y1]
        P, y = bubble(T, xe)
        Pc.append(P)
        yc.append(y)
        absP.append(abs((P - Pe) / Pe) * 100.0)
        absY.append([abs((y[j] - ye[j]) / ye[j]) * 100.0 for j in range(nc)])
        P2, y2 = bubble(T + DT, xe)
        dPdT.append(abs((P2 - P) / DT))
        dYdT.append([abs((y2[j] - y[j]) / DT) for j in range(nc)])
        rp, ry = [], []
        for j in range(nc):
            x = [(xe[k] + (DX if k == j else 0.0)) / (1.0 + DX) for k in range(nc)]
            D = x[j] - xe[j]
            P3, y3 = bubble(T, x)
            rp.append(abs((P3 - P) / D))
            ry.append(abs((y3[j] - y[j]) / D))
        dPdx.append(rp)
        dYdx.append(ry)
    for i, (T, Pe, x1, y1) in enumerate(POINTS):
        xe = [x1, 1.0 - x1]
        dY.append([(dYdx[i][j] * ERR_X * xe[j] + dYdT[i][j] * ERR_T) / yc[i][j] * 100.0 for j in range(nc)])
        S = sum(dPdx[i][j] * ERR_X * xe[j] for j in range(nc))
        dP.append((dPdT[i] * ERR_T + S) / Pc[i] * 100.0)

    out = "Error Propagation Output\n\n"
    out += "\n Temperature Derivative Step : %12.5e (dt)" % DT
    out += "\n Composition Derivative Step : %12.5e (dx)" % DX
    out += "\n Temperature Error           : %12.5e" % ERR_T
    out += "\n Composition Error           : %12.5e" % ERR_X
    Texp = [p[0] for p in POINTS]
    tables = [
        ("\n\n\n Table 1 : Calculated Bubble Pressures and Vapour Compositions\n", " Bubble P", "Bubble Y", Pc, yc),
        ("\n\n\n Table 2 : Absolute Errors\n", " AbsErrP%", "AbsErrY%", absP, absY),
        ("\n\n\n Table 3 : Pressure and Vapour Residuals (in %)\n", " │Delta P│", "│DeltaY│", dP, dY),
        ("\n\n\n Table 4 : Vapour Derivatives in Respect to Temperature\n", "Absolute T", " │dY/dt│", Texp, dYdT),
        ("\n\n\n Table 5 : Vapour Derivatives in Respect to Liquid Compositon\n", "Absolute T", " │dY/dx│", Texp,
         dYdx),
        ("\n\n\n Table 6 : Pressure Derivatives in Respect to Temperature and\n           Liquid Composition\n",
         " │dP/dT│  ", " │dP/dx│", dPdT, dPdx),
    ]
    for title, plabel, clabel, pv, cv in tables:
        out += title
        out += "\n┌────────┬" + "───────────┬" * nc + "───────────┐"
        out += "\n│ Point  │" + "%-11s│" % plabel
        out += "".join("%-8s%1d  │" % (clabel, j) for j in range(1, nc + 1))
        out += "\n├────────┼" + "───────────┼" * nc + "───────────┤"
        for i in range(n):
            out += "\n│  %4d  │" % (i + 1) + "%11.4e│" % pv[i] + "".join("%11.4e│" % v for v in cv[i])
        out += "\n└────────┴" + "───────────┴" * nc + "───────────┘" + "\n\n"

    out += "\n\n\n Table 7 : Quantile Tables\n"
    for q in range(5, 100, 5):
        k = int(n * q / 100.0)
        if k < 1:
            pe, ve, count = EMPTY, [EMPTY] * nc, 0
        else:
            sp = sorted(absP)[:k]
            pe = sum(sp) / k
            ve = [sum(sorted(r[j] for r in absY)[:k]) / k for j in range(nc)]
            count = k
        out += "\n Quantile %3d %% P error %12.5e %% Y Error %% " % (q, pe)
        out += "".join(" %12.5e " % v for v in ve)
        out += " Points %-5d" % count

    out += "\n\n\n Notes about tables :\n"
    out += "\n Table 1 : Calculated bubble pressures and bubble compositions using"
    out += "\n           current thermodynamic model."
    out += "\n Table 2 : Calculated absolute errors in bubble pressure and"
    out += "\n           composition."
    out += "\n           Error = 100*|Calculated - Experimental|/Experimental"
    out += "\n Table 3 : Residuals for bubble pressure and composition."
    out += "\n           |DeltaP|  = 100*(|dp/dt|*errorT + Σ|dp/dxi|*errorX*xi)/p"
    out += "\n           |DeltaYi| = 100*(|dYi/dt|*errorT + |dYi/dxi|*errorX*xi)/Yi"

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "propaout_raoult.txt"), "wb") as f:
        f.write(out.encode("cp437"))


if __name__ == "__main__":
    main()
