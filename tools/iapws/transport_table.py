#!/usr/bin/env python3
"""Reference viscosity and thermal conductivity of water and steam at 200
states over 0-800 C and 0.1-100 MPa, written as a C++ table for the steam
transport test (tests/steam/IAPWSTransportTable.inc).

An implementation of its own, independent of the library: the state (density,
cp, cv and (d rho/d p)_T) comes from IAPWS-IF97 (Revised Release R7-97(2012):
regions 1, 2 and 3, the saturation line of region 4 and the 2-3 boundary),
the viscosity from IAPWS R12-08 (mu0 mu1, mu2 = 1) and the conductivity from
IAPWS R15-11 (lambda0 lambda1 and the critical enhancement lambda2 with the
reference susceptibility of its industrial form, Table 6). Before it writes
anything the script checks each formulation against the verification values
printed in its release and stops if one is missed.

Usage: python3 tools/iapws/transport_table.py > tests/steam/IAPWSTransportTable.inc
"""
import math
import sys

R = 0.461526  # kJ/(kg K), IF97

# ---------------------------------------------------------------- IF97 region 1 (Table 2)
R1 = [(0, -2, 0.14632971213167), (0, -1, -0.84548187169114), (0, 0, -0.37563603672040e1),
      (0, 1, 0.33855169168385e1), (0, 2, -0.95791963387872), (0, 3, 0.15772038513228),
      (0, 4, -0.16616417199501e-1), (0, 5, 0.81214629983568e-3), (1, -9, 0.28319080123804e-3),
      (1, -7, -0.60706301565874e-3), (1, -1, -0.18990068218419e-1), (1, 0, -0.32529748770505e-1),
      (1, 1, -0.21841717175414e-1), (1, 3, -0.52838357969930e-4), (2, -3, -0.47184321073267e-3),
      (2, 0, -0.30001780793026e-3), (2, 1, 0.47661393906987e-4), (2, 3, -0.44141845330846e-5),
      (2, 17, -0.72694996297594e-15), (3, -4, -0.31679644845054e-4), (3, 0, -0.28270797985312e-5),
      (3, 6, -0.85205128120103e-9), (4, -5, -0.22425281908000e-5), (4, -2, -0.65171222895601e-6),
      (4, 10, -0.14341729937924e-12), (5, -8, -0.40516996860117e-6), (8, -11, -0.12734301741641e-8),
      (8, -6, -0.17424871230634e-9), (21, -29, -0.68762131295531e-18), (23, -31, 0.14478307828521e-19),
      (29, -38, 0.26335781662795e-22), (30, -39, -0.11947622640071e-22), (31, -40, 0.18228094581404e-23),
      (32, -41, -0.93537087292458e-25)]

# ---------------------------------------------------------------- IF97 region 2 (Tables 10, 11)
R2_0 = [(0, -0.96927686500217e1), (1, 0.10086655968018e2), (-5, -0.56087911283020e-2),
        (-4, 0.71452738081455e-1), (-3, -0.40710498223928), (-2, 0.14240819171444e1),
        (-1, -0.43839511319450e1), (2, -0.28408632460772), (3, 0.21268463753307e-1)]
R2_I = [1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 5, 6, 6, 6, 7, 7, 7, 8, 8, 9, 10, 10, 10,
        16, 16, 18, 20, 20, 20, 21, 22, 23, 24, 24, 24]
R2_J = [0, 1, 2, 3, 6, 1, 2, 4, 7, 36, 0, 1, 3, 6, 35, 1, 2, 3, 7, 3, 16, 35, 0, 11, 25, 8, 36, 13, 4, 10,
        14, 29, 50, 57, 20, 35, 48, 21, 53, 39, 26, 40, 58]
R2_N = [-0.17731742473213e-2, -0.17834862292358e-1, -0.45996013696365e-1, -0.57581259083432e-1,
        -0.50325278727930e-1, -0.33032641670203e-4, -0.18948987516315e-3, -0.39392777243355e-2,
        -0.43797295650573e-1, -0.26674547914087e-4, 0.20481737692309e-7, 0.43870667284435e-6,
        -0.32277677238570e-4, -0.15033924542148e-2, -0.40668253562649e-1, -0.78847309559367e-9,
        0.12790717852285e-7, 0.48225372718507e-6, 0.22922076337661e-5, -0.16714766451061e-10,
        -0.21171472321355e-2, -0.23895741934104e2, -0.59059564324270e-17, -0.12621808899101e-5,
        -0.38946842435739e-1, 0.11256211360459e-10, -0.82311340897998e1, 0.19809712802088e-7,
        0.10406965210174e-18, -0.10234747095929e-12, -0.10018179379511e-8, -0.80882908646985e-10,
        0.10693031879409, -0.33662250574171, 0.89185845355421e-24, 0.30629316876232e-12,
        -0.42002467698208e-5, -0.59056029685639e-25, 0.37826947613457e-5, -0.12768608934681e-14,
        0.73087610595061e-28, 0.55414715350778e-16, -0.94369707241210e-6]

# ---------------------------------------------------------------- IF97 region 3 (Table 30)
R3_N1 = 0.10658070028513e1
R3_I = [0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 6, 6, 6,
        7, 8, 9, 9, 10, 10, 11]
R3_J = [0, 1, 2, 7, 10, 12, 23, 2, 6, 15, 17, 0, 2, 6, 7, 22, 26, 0, 2, 4, 16, 26, 0, 2, 4, 26, 1, 3,
        26, 0, 2, 26, 2, 26, 2, 26, 0, 1, 26]
R3_N = [-0.15732845290239e2, 0.20944396974307e2, -0.76867707878716e1, 0.26185947787954e1,
        -0.28080781148620e1, 0.12053369696517e1, -0.84566812812502e-2, -0.12654315477714e1,
        -0.11524407806681e1, 0.88521043984318, -0.64207765181607, 0.38493460186671,
        -0.85214708824206, 0.48972281541877e1, -0.30502617256965e1, 0.39420536879154e-1,
        0.12558408424308, -0.27999329698710, 0.13899799569460e1, -0.20189915023570e1,
        -0.82147637173963e-2, -0.47596035734923, 0.43984074473500e-1, -0.44476435428739,
        0.90572070719733, 0.70522450087967, 0.10770512626332, -0.32913623258954,
        -0.50871062041158, -0.22175400873096e-1, 0.94260751665092e-1, 0.16436278447961,
        -0.13503372241348e-1, -0.14834345352472e-1, 0.57922953628084e-3, 0.32308904703711e-2,
        0.80964802996215e-4, -0.16557679795037e-3, -0.44923899061815e-4]

# ---------------------------------------------------------------- region 4 (Table 34), B23 (Table 1)
R4 = [0.11670521452767e4, -0.72421316703206e6, -0.17073846940092e2, 0.12020824702470e5,
      -0.32325550322333e7, 0.14915108613530e2, -0.48232657361591e4, 0.40511340542057e6,
      -0.23855557567849, 0.65017534844798e3]
B23 = [0.34805185628969e3, -0.11671859879975e1, 0.10192970039326e-2]


def psat(T):
    """Saturation pressure, MPa."""
    n = R4
    th = T + n[8] / (T - n[9])
    A = th * th + n[0] * th + n[1]
    B = n[2] * th * th + n[3] * th + n[4]
    C = n[5] * th * th + n[6] * th + n[7]
    return (2.0 * C / (-B + math.sqrt(B * B - 4.0 * A * C))) ** 4


def p_b23(T):
    return B23[0] + B23[1] * T + B23[2] * T * T


def gibbs_state(g, gp, gpp, gt, gtt, gpt, pi, tau, T, p):
    """rho, cp, cv, (d rho/d p)_T in kg/m3, kJ/(kg K), kg/m3 per MPa from a Gibbs function."""
    v = R * T / (p * 1000.0) * pi * gp  # m3/kg (p in MPa -> kPa)
    cp = -R * tau * tau * gtt
    cv = R * (-tau * tau * gtt + (gp - tau * gpt) ** 2 / gpp)
    kappa = -pi * gpp / gp / p  # 1/MPa
    rho = 1.0 / v
    return rho, cp, cv, rho * kappa


def region1(T, p):
    pi, tau = p / 16.53, 1386.0 / T
    a, b = 7.1 - pi, tau - 1.222
    g = gp = gpp = gt = gtt = gpt = 0.0
    for I, J, n in R1:
        g += n * a ** I * b ** J
        gp += -n * I * a ** (I - 1) * b ** J
        gpp += n * I * (I - 1) * a ** (I - 2) * b ** J
        gt += n * a ** I * J * b ** (J - 1)
        gtt += n * a ** I * J * (J - 1) * b ** (J - 2)
        gpt += -n * I * a ** (I - 1) * J * b ** (J - 1)
    return gibbs_state(g, gp, gpp, gt, gtt, gpt, pi, tau, T, p)


def region2(T, p):
    pi, tau = p, 540.0 / T
    g = math.log(pi)
    gp, gpp, gt, gtt, gpt = 1.0 / pi, -1.0 / (pi * pi), 0.0, 0.0, 0.0
    for J, n in R2_0:
        g += n * tau ** J
        gt += n * J * tau ** (J - 1)
        gtt += n * J * (J - 1) * tau ** (J - 2)
    b = tau - 0.5
    for I, J, n in zip(R2_I, R2_J, R2_N):
        g += n * pi ** I * b ** J
        gp += n * I * pi ** (I - 1) * b ** J
        gpp += n * I * (I - 1) * pi ** (I - 2) * b ** J
        gt += n * pi ** I * J * b ** (J - 1)
        gtt += n * pi ** I * J * (J - 1) * b ** (J - 2)
        gpt += n * I * pi ** (I - 1) * J * b ** (J - 1)
    return gibbs_state(g, gp, gpp, gt, gtt, gpt, pi, tau, T, p)


def region3_phi(rho, T):
    d, tau = rho / 322.0, 647.096 / T
    fd = R3_N1 / d
    fdd = -R3_N1 / (d * d)
    ftt = fdt = 0.0
    for I, J, n in zip(R3_I, R3_J, R3_N):
        fd += n * I * d ** (I - 1) * tau ** J
        fdd += n * I * (I - 1) * d ** (I - 2) * tau ** J
        ftt += n * d ** I * J * (J - 1) * tau ** (J - 2)
        fdt += n * I * d ** (I - 1) * J * tau ** (J - 1)
    return d, tau, fd, fdd, ftt, fdt


def region3_p(rho, T):
    d, _, fd, _, _, _ = region3_phi(rho, T)
    return rho * R * T * d * fd / 1000.0  # MPa


def region3_state(rho, T):
    d, tau, fd, fdd, ftt, fdt = region3_phi(rho, T)
    cv = -R * tau * tau * ftt
    cp = R * (-tau * tau * ftt + (d * fd - d * tau * fdt) ** 2 / (2 * d * fd + d * d * fdd))
    dpdrho = R * T * (2 * d * fd + d * d * fdd) / 1000.0  # MPa per kg/m3
    return rho, cp, cv, 1.0 / dpdrho


def region3(T, p, liquid):
    """Density by a scan from the phase's own end (the liquid's largest root, else the smallest) and bisection."""
    f = lambda r: region3_p(r, T) - p
    if liquid:
        lo = 800.0
        while f(lo) > 0.0:
            lo -= 2.0
        a, b = lo, lo + 2.0
    else:
        lo = 1.0
        while f(lo) < 0.0:
            lo += 2.0
        a, b = lo - 2.0, lo
    for _ in range(200):
        m = 0.5 * (a + b)
        if (f(m) > 0.0) == (f(b) > 0.0):
            b = m
        else:
            a = m
    return region3_state(0.5 * (a + b), T)


TC = 647.096


def state(T, p):
    """(rho, cp, cv, drho/dp, liquid) at T (K) and p (MPa), 273.15-1073.15 K."""
    liquid = T < TC and p > psat(T)
    if T <= 623.15:
        return region1(T, p) + (True,) if liquid else region2(T, p) + (False,)
    if T <= 863.15 and p > p_b23(T):
        return region3(T, p, liquid) + (liquid,)
    return region2(T, p) + (False,)


# ---------------------------------------------------------------- IAPWS R12-08 and R15-11
RHOC, PC = 322.0, 22.064
H0 = [1.67752, 2.20462, 0.6366564, -0.241605]
H1 = [[5.20094e-1, 2.22531e-1, -2.81378e-1, 1.61913e-1, -3.25372e-2, 0, 0],
      [8.50895e-2, 9.99115e-1, -9.06851e-1, 2.57399e-1, 0, 0, 0],
      [-1.08374, 1.88797, -7.72479e-1, 0, 0, 0, 0],
      [-2.89555e-1, 1.26613, -4.89837e-1, 0, 6.98452e-2, 0, -4.35673e-3],
      [0, 0, -2.57040e-1, 0, 0, 8.72102e-3, 0],
      [0, 1.20573e-1, 0, 0, 0, 0, -5.93264e-4]]
L0 = [2.443221e-3, 1.323095e-2, 6.770357e-3, -3.454586e-3, 4.096266e-4]
L1 = [[1.60397357, -0.646013523, 0.111443906, 0.102997357, -0.0504123634, 0.00609859258],
      [2.33771842, -2.78843778, 1.53616167, -0.463045512, 0.0832827019, -0.00719201245],
      [2.19650529, -4.54580785, 3.55777244, -1.40944978, 0.275418278, -0.0205938816],
      [-1.21051378, 1.60812989, -0.621178141, 0.0716373224, 0, 0],
      [-2.7203370, 4.57586331, -3.18369245, 1.1168348, -0.19268305, 0.012913842]]
A_BOUNDS = [0.310559006, 0.776397516, 1.242236025, 1.863354037]
A = [[6.53786807199516, -5.61149954923348, 3.39624167361325, -2.27492629730878, 10.2631854662709, 1.97815050331519],
     [6.52717759281799, -6.30816983387575, 8.08379285492595, -9.82240510197603, 12.1358413791395, -5.54349664571295],
     [5.35500529896124, -3.96415689925446, 8.91990208918795, -12.0338729505790, 9.19494865194302, -2.16866274479712],
     [1.55225959906681, 0.464621290821181, 8.93237374861479, -11.0321960061126, 6.16780999933360, -0.965458722086812],
     [1.11999926419994, 0.595748562571649, 9.88952565078920, -10.3255051147040, 4.66861294457414, -0.503243546373828]]


def viscosity(T, rho):
    """Pa s."""
    t, d = T / TC, rho / RHOC
    mu0 = 100.0 * math.sqrt(t) / sum(h / t ** i for i, h in enumerate(H0))
    s = sum(H1[i][j] * (1.0 / t - 1.0) ** i * (d - 1.0) ** j for i in range(6) for j in range(7))
    return mu0 * math.exp(d * s) * 1e-6


def conductivity_background(T, rho):
    """W/(m K)."""
    t, d = T / TC, rho / RHOC
    l0 = math.sqrt(t) / sum(l / t ** k for k, l in enumerate(L0))
    s = sum(L1[i][j] * (1.0 / t - 1.0) ** i * (d - 1.0) ** j for i in range(5) for j in range(6))
    return l0 * math.exp(d * s) * 1e-3


def conductivity(T, rho, cp, cv, drhodp):
    """W/(m K), lambda0 lambda1 + lambda2."""
    t, d = T / TC, rho / RHOC
    k = next((i for i, b in enumerate(A_BOUNDS) if d <= b), 4)
    zeta_r = 1.0 / sum(a * d ** i for i, a in enumerate(A[k]))
    dchi = d * (PC / RHOC * drhodp - zeta_r * 1.5 / t)
    lam2 = 0.0
    if dchi > 0.0:
        y = 0.13 * (dchi / 0.06) ** (0.630 / 1.239) / 0.40
        if y >= 1.2e-7:
            z = 2.0 / (math.pi * y) * ((1.0 - cv / cp) * math.atan(y) + cv / cp * y
                                       - (1.0 - math.exp(-1.0 / (1.0 / y + y * y / (3.0 * d * d)))))
            lam2 = 177.8514 * d * (cp / 0.46151805) * t / (viscosity(T, rho) * 1e6) * z * 1e-3
    return conductivity_background(T, rho) + lam2


# ---------------------------------------------------------------- verification
def check(name, got, expected, rel):
    if abs(got - expected) > rel * abs(expected):
        sys.exit("%s: %.10g, the release gives %.10g" % (name, got, expected))


def verify():
    # IF97 Table 5 (region 1), Table 15 (region 2): v m3/kg, cp kJ/(kg K).
    for T, p, v, cp, reg in [(300, 3, 0.100215168e-2, 0.417301218e1, region1),
                             (300, 80, 0.971180894e-3, 0.401008987e1, region1),
                             (500, 3, 0.120241800e-2, 0.465580682e1, region1),
                             (300, 0.0035, 0.394913866e2, 0.191300162e1, region2),
                             (700, 0.0035, 0.923015898e2, 0.208141274e1, region2),
                             (700, 30, 0.542946619e-2, 0.103505092e2, region2)]:
        rho, c, _, _ = reg(T, p)
        check("IF97 v(%g K, %g MPa)" % (T, p), 1.0 / rho, v, 1e-8)
        check("IF97 cp(%g K, %g MPa)" % (T, p), c, cp, 1e-8)
    # IF97 Table 33 (region 3): p MPa and cp at (T, rho).
    for T, rho, p, cp in [(650, 500, 0.255837018e2, 0.138935717e2), (650, 200, 0.222930643e2, 0.446579342e2),
                          (750, 500, 0.783095639e2, 0.634165359e1)]:
        check("IF97 p(%g K, %g kg/m3)" % (T, rho), region3_p(rho, T), p, 1e-8)
        check("IF97 cp(%g K, %g kg/m3)" % (T, rho), region3_state(rho, T)[1], cp, 1e-8)
        check("IF97 rho(%g K, %g MPa)" % (T, p), region3(T, p, T < TC and rho > RHOC)[0], rho, 1e-6)
    # IF97 Table 35 (saturation) and the 2-3 boundary.
    for T, p in [(300, 0.353658941e-2), (500, 0.263889776e1), (600, 0.123443146e2)]:
        check("IF97 psat(%g K)" % T, psat(T), p, 1e-8)
    check("IF97 p23(623.15 K)", p_b23(623.15), 0.165291643e2, 1e-8)
    # R12-08 Table 4 (mu2 = 1), micropoise.
    for T, rho, mu in [(298.15, 998, 889.735100), (298.15, 1200, 1437.649467), (373.15, 1000, 307.883622),
                       (433.15, 1, 14.538324), (433.15, 1000, 217.685358), (873.15, 1, 32.619287),
                       (873.15, 100, 35.802262), (873.15, 600, 77.430195), (1173.15, 1, 44.217245),
                       (1173.15, 100, 47.640433), (1173.15, 400, 64.154608)]:
        check("R12-08 mu(%g K, %g kg/m3)" % (T, rho), viscosity(T, rho) * 1e6, mu, 1e-7)
    # R15-11 Table D1 (lambda2 = 0), mW/(m K).
    for T, rho, lam in [(298.15, 0, 18.4341883), (298.15, 998, 607.712868), (298.15, 1200, 799.038144),
                        (873.15, 0, 79.1034659)]:
        check("R15-11 lambda(%g K, %g kg/m3)" % (T, rho), conductivity_background(T, rho) * 1e3, lam, 1e-7)


# ---------------------------------------------------------------- the states
T_C = [1, 25, 50, 75, 100, 150, 200, 250, 300, 325, 350, 375, 400, 450, 500, 550, 600, 650, 700, 750, 800]
P_MPA = [0.1, 0.5, 1, 2, 5, 10, 20, 40, 70, 100]


def states():
    """The grid without the states within 3 K of the saturation line or near the
    critical point (620-680 K with 16-30 MPa), which the 5 % does not cover."""
    out = []
    for tc in T_C:
        for p in P_MPA:
            T = tc + 273.15
            if 620.0 <= T <= 680.0 and 16.0 <= p <= 30.0:
                continue
            if T < TC and p < psat(TC - 1e-9):
                # distance from saturation in T: find Tsat(p) by bisection
                a, b = 273.16, TC
                for _ in range(100):
                    m = 0.5 * (a + b)
                    if psat(m) < p:
                        a = m
                    else:
                        b = m
                if abs(T - a) < 3.0:
                    continue
            out.append((T, p))
    return out


def main():
    verify()
    rows = []
    for T, p in states():
        rho, cp, cv, drhodp, liquid = state(T, p)
        rows.append((T, p * 1000.0, liquid, rho, viscosity(T, rho) * 1000.0, conductivity(T, rho, cp, cv, drhodp)))
    print("// Generated by tools/iapws/transport_table.py: IAPWS R12-08 viscosity (cP) and IAPWS R15-11")
    print("// thermal conductivity (W/(m K)) on IAPWS-IF97 states, %d states; do not edit." % len(rows))
    print("// {T K, P kPa, liquid, rho kg/m3, mu cP, lambda W/(m K)}")
    for T, p, liq, rho, mu, lam in rows:
        print("{%.2f, %.1f, %s, %.6g, %.7g, %.7g}," % (T, p, "true" if liq else "false", rho, mu, lam))


if __name__ == "__main__":
    main()
