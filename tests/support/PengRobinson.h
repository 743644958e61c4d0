// An independent Peng-Robinson written out for the tests to check the
// library's flashes, saturation points and residuals against: ln phi, a
// saturation pressure and a two-phase PT flash.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "fluidpackage/FluidPackage.h"

namespace prcheck {

constexpr double R = 8.31432;  // kJ/(kmol K), the library's gas constant

struct Critical {
    double Tc, Pc, w;  // K, kPa, -
};

inline Critical Constants(FluidPackage* fp, int i) {
    ComponentInfo* c = (*fp->CompList())[i]->GetComponent();
    return {c->BasicGet(FenwixEnums::CriticalTemperature), c->BasicGet(FenwixEnums::CriticalPressure),
            c->BasicGet(FenwixEnums::AcentricFactor)};
}

// The pure-component a_i(T) (Omega_a 0.457235, slope 0.37464 + 1.54226 w -
// 0.26992 w^2) and b_i (Omega_b 0.077796).
inline double Ai(const Critical& c, double T) {
    const double m = 0.37464 + 1.54226 * c.w - 0.26992 * c.w * c.w;
    const double sa = 1.0 + m * (1.0 - std::sqrt(T / c.Tc));
    return 0.457235 * R * R * c.Tc * c.Tc / c.Pc * sa * sa;
}
inline double Bi(const Critical& c) {
    return 0.077796 * R * c.Tc / c.Pc;
}

// The mixture's a and b at T and x (a_ij = sqrt(a_i a_j)(1 - k_ij)), with
// what ln phi_i needs besides: the pure b_i and S_i = sum_j x_j a_ij.
struct Mix {
    double a = 0.0, b = 0.0;
    std::vector<double> bi, S;
};
inline Mix PRMix(const std::vector<Critical>& c, double kij, double T, const std::vector<double>& x) {
    const size_t n = c.size();
    std::vector<double> ai(n);
    Mix m;
    m.bi.resize(n);
    m.S.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
        ai[i] = Ai(c[i], T);
        m.bi[i] = Bi(c[i]);
    }
    for (size_t i = 0; i < n; ++i) {
        m.b += x[i] * m.bi[i];
        for (size_t j = 0; j < n; ++j) m.S[i] += x[j] * std::sqrt(ai[i] * ai[j]) * (i == j ? 1.0 : 1.0 - kij);
        m.a += x[i] * m.S[i];
    }
    return m;
}

// ln phi_i of the mixture at T, P and compressibility factor Z.
inline std::vector<double> PRLnPhiAtZ(const Mix& m, double T, double P, double Z) {
    const double A = m.a * P / (R * R * T * T), B = m.b * P / (R * T);
    const double s2 = std::sqrt(2.0);
    const double L = std::log((Z + (1.0 + s2) * B) / (Z + (1.0 - s2) * B));
    std::vector<double> out(m.bi.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = m.bi[i] / m.b * (Z - 1.0) - std::log(Z - B) -
                 A / (2.0 * s2 * B) * (2.0 * m.S[i] / m.a - m.bi[i] / m.b) * L;
    return out;
}

// ln phi_i (Omega_a 0.457235, Omega_b 0.077796, slope 0.37464 + 1.54226 w -
// 0.26992 w^2, a_ij = sqrt(a_i a_j)(1 - k_ij)); largest root for the
// vapour, smallest above B for the liquid.
inline std::vector<double> PRLnPhi(const std::vector<Critical>& c, double kij, double T, double P,
                                   const std::vector<double>& x, bool vapour) {
    const Mix m = PRMix(c, kij, T, x);
    const double A = m.a * P / (R * R * T * T), B = m.b * P / (R * T);
    auto f = [&](double z) {
        return ((z - (1.0 - B)) * z + (A - 3 * B * B - 2 * B)) * z - (A * B - B * B - B * B * B);
    };
    auto df = [&](double z) { return (3 * z - 2 * (1.0 - B)) * z + (A - 3 * B * B - 2 * B); };
    double Z = vapour ? 1.0 : B * 1.01;
    for (int it = 0; it < 200; ++it) {
        const double dz = f(Z) / df(Z);
        Z -= dz;
        if (!vapour && Z <= B) Z = B * 1.0001;
        if (std::fabs(dz) < 1e-15) break;
    }
    return PRLnPhiAtZ(m, T, P, Z);
}

// Saturation pressure at T of a liquid (dew = false: z is x, other is y) or
// of a vapour (dew = true: z is y, other is x), by successive substitution
// on K = phi_L / phi_V with P scaled by the sum of the other phase.
inline double PRSaturationPressure(const std::vector<Critical>& c, double kij, double T, const std::vector<double>& z,
                                   bool dew, std::vector<double>& other, double P = 500.0) {
    const size_t n = z.size();
    other = z;
    for (int it = 0; it < 2000; ++it) {
        const std::vector<double>& x = dew ? other : z;
        const std::vector<double>& y = dew ? z : other;
        const std::vector<double> ll = PRLnPhi(c, kij, T, P, x, false), lv = PRLnPhi(c, kij, T, P, y, true);
        std::vector<double> next(n);
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double K = std::exp(ll[i] - lv[i]);
            next[i] = dew ? z[i] / K : K * z[i];
            sum += next[i];
        }
        for (size_t i = 0; i < n; ++i) next[i] /= sum;
        const double Pn = dew ? P / sum : P * sum;
        double change = std::fabs(Pn / P - 1.0);
        for (size_t i = 0; i < n; ++i) change = std::max(change, std::fabs(next[i] - other[i]));
        other = next;
        P = Pn;
        if (change < 1e-14) break;
    }
    return P;
}

// Two-phase PT flash by successive substitution on K = phi_L / phi_V with
// Rachford-Rice; the vapour fraction and the vapour composition.
inline double PRFlash(const std::vector<Critical>& c, double kij, double T, double P, const std::vector<double>& z,
               std::vector<double>& y) {
    const size_t n = z.size();
    std::vector<double> K(n), x(n);
    for (size_t i = 0; i < n; ++i) K[i] = c[i].Pc / P * std::exp(5.373 * (1.0 + c[i].w) * (1.0 - c[i].Tc / T));
    y.assign(n, 0.0);
    double beta = 0.5;
    for (int it = 0; it < 500; ++it) {
        // Rachford-Rice by bisection on sum z (K - 1) / (1 + beta (K - 1)) = 0.
        double lo = 0.0, hi = 1.0;
        for (int k = 0; k < 200; ++k) {
            beta = 0.5 * (lo + hi);
            double g = 0.0;
            for (size_t i = 0; i < n; ++i) g += z[i] * (K[i] - 1.0) / (1.0 + beta * (K[i] - 1.0));
            (g > 0.0 ? lo : hi) = beta;
        }
        for (size_t i = 0; i < n; ++i) {
            x[i] = z[i] / (1.0 + beta * (K[i] - 1.0));
            y[i] = K[i] * x[i];
        }
        const std::vector<double> lv = PRLnPhi(c, kij, T, P, y, true), ll = PRLnPhi(c, kij, T, P, x, false);
        double change = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double next = std::exp(ll[i] - lv[i]);
            change = std::max(change, std::fabs(next / K[i] - 1.0));
            K[i] = next;
        }
        if (change < 1e-13) break;
    }
    return beta;
}

}  // namespace prcheck
