// Compressibility roots of a two-constant cubic equation of state,
//   P = R T/(V - b) - a/(V^2 + u b V + w b^2),
// optionally translated by a volume shift c, at one temperature and
// pressure. In Z, with A = a P/(R T)^2, B = b P/(R T):
//   Z^3 - (1 + B - u B) Z^2 + (A + w B^2 - u B - u B^2) Z - (A B + w B^2 + w B^3) = 0.
// u = 1, w = 0 is the Soave form (Kabadi-Danner, RK, SRK, ZJ); u = 2, w = -1
// the Peng-Robinson form. The roots are found by Cardano's method, each real
// root that can be chosen is then polished by Newton steps on the cubic until
// it satisfies it to rounding (the middle one of three seldom can), and the
// four most recent answers are cached, because the vapour and liquid views
// of one state (and derivative evaluations returning to it) ask again.
//
// Units: T in K, P in kPa, a in kPa (m3/kmol)^2, b and c in m3/kmol.
#pragma once

class CubicEOSSolver {
public:
    static constexpr double R = 8.31432;  // kJ/(kmol K)

    // Stores u and w; every cache entry starts empty (-32767.0).
    CubicEOSSolver(int u, int w);

    // out[0] = Zvap (the vapour-like root), out[1] = Zliq (the liquid-like
    // root), each already reduced by C = c P/(R T). Nothing is reported:
    // out-of-range inputs give what the formulas give. With one real root
    // both are that root, except that a root below 0.1 lets the real part
    // and the imaginary-part size of the complex pair compete for Zvap. With
    // several roots Zvap is the largest above -1.0 (else -1.0) and Zliq the
    // smallest above B - C and below 100.0 (else 100.0).
    void Solve(double T, double P, double out[2], double a, double b, double c);
    // The same roots without the cache of the last few states (neither read
    // nor written): for a caller whose states hardly ever repeat.
    void SolveUncached(double T, double P, double out[2], double a, double b, double c);

    int GetU() const { return m_u; }
    int GetW() const { return m_w; }

private:
    static constexpr int kCacheEntries = 4;
    enum CacheField { kT, kP, kA, kB, kC, kZvap, kZliq, kFields };

    // Fills the root slots and the root count from c2, c1, c0.
    void Cardano();
    // z moved by Newton steps on Z^3 + c2 Z^2 + c1 Z + c0 while the residual
    // falls, which ends with a root exact to rounding.
    double Polish(double z) const;

    double m_A = 0.0;
    double m_B = 0.0;
    double m_C = 0.0;
    double m_root[3] = {0.0, 0.0, 0.0};
    // Three real roots by the closed form, root k = m cos(phi/3 + 2 pi k/3) - s
    // (k = 0 the largest, 1 the smallest, 2 the middle one), before polish.
    struct ThreeRoots {
        double m = 0.0, phi = 0.0, s = 0.0;
        double Root(int k) const;
    };
    ThreeRoots m_three;
    double m_chosen = 0.0;
    double m_c2 = 0.0;
    double m_c1 = 0.0;
    double m_c0 = 0.0;
    int m_rootCount = 0;
    int m_u;
    int m_w;
    double m_cache[kCacheEntries][kFields];
    int m_cursor = 3;  // the most recently written entry
};
