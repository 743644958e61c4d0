// Peng-Robinson written out for the engine tests, independent of the
// library's models: the family's constants (Omega_a 0.457235, Omega_b
// 0.077796, R 8.31432 kJ/(kmol K)), the classic alpha slope 0.37464 +
// 1.54226 w - 0.26992 w^2 for every component (water too; or, where asked,
// 0.379642 + 1.48503 w - 0.164423 w^2 + 0.016666 w^3 from w 0.49 on), van der Waals
// mixing with a symmetric k_ij, every cubic root polished by Newton steps.
// Units: T K, P kPa, V m3/kmol.
#pragma once
#include <algorithm>
#include <cmath>
#include <vector>

#include "calvex/FlashEngine.h"

namespace plainpr {

struct Component {
    double Tc, Pc, w;
    double Vc;  // m3/kmol; read by the engine's phase naming only
};

class Thermo : public calvex::FlashThermo {
public:
    // water: the index of water among the components, -1 for none.
    Thermo(std::vector<Component> c, std::vector<std::vector<double>> kij = {}, int water = -1)
        : m_c(std::move(c)), m_k(std::move(kij)), m_water(water) {
        if (m_k.empty()) m_k.assign(m_c.size(), std::vector<double>(m_c.size(), 0.0));
    }

    // Components of w 0.49 and above take the cubic alpha slope.
    Thermo& CubicSlopeFrom049() {
        m_cubicSlope = true;
        return *this;
    }

    int NC() const override { return static_cast<int>(m_c.size()); }
    bool SameFormulation() const override { return true; }

    bool LnPhi(calvex::PhaseModel m, double T, double P, const double* x, double* lnPhi) override {
        State s;
        if (!Evaluate(m, T, P, x, s)) return false;
        const double s2 = std::sqrt(2.0);
        const double L = std::log((s.Z + (1.0 + s2) * s.B) / (s.Z + (1.0 - s2) * s.B));
        for (size_t i = 0; i < m_c.size(); ++i)
            lnPhi[i] = s.bi[i] / s.b * (s.Z - 1.0) - std::log(s.Z - s.B) -
                       s.A / (2.0 * s2 * s.B) * (2.0 * s.Si[i] / s.a - s.bi[i] / s.b) * L;
        return true;
    }
    bool Enthalpy(calvex::PhaseModel, double, double, const double*, double&) override { return false; }
    bool Entropy(calvex::PhaseModel, double, double, const double*, double&) override { return false; }
    bool Volume(calvex::PhaseModel m, double T, double P, const double* x, double& V) override {
        State s;
        if (!Evaluate(m, T, P, x, s)) return false;
        V = s.Z * kR * T / P;
        return true;
    }
    bool Critical(int i, double& Tc, double& Pc, double& Vc, double& w) const override {
        const Component& c = m_c[static_cast<size_t>(i)];
        Tc = c.Tc;
        Pc = c.Pc;
        Vc = c.Vc;
        w = c.w;
        return true;
    }
    bool LnIdealK(double T, double P, double* lnK) override {
        for (size_t i = 0; i < m_c.size(); ++i)
            lnK[i] = std::log(m_c[i].Pc / P) + 5.373 * (1.0 + m_c[i].w) * (1.0 - m_c[i].Tc / T);
        return true;
    }

    int WaterIndex() const override { return m_water; }

    // ln f_i = ln(x_i P) + ln phi_i of a phase at its own root (model), for checks.
    std::vector<double> LnFugacity(calvex::PhaseModel m, double T, double P, const std::vector<double>& x) {
        std::vector<double> f(x.size());
        LnPhi(m, T, P, x.data(), f.data());
        for (size_t i = 0; i < x.size(); ++i) f[i] += std::log(x[i] * P);
        return f;
    }

    static constexpr double kR = 8.31432;

private:
    struct State {
        double a = 0.0, b = 0.0, A = 0.0, B = 0.0, Z = 0.0;
        std::vector<double> bi, Si;
    };

    bool Evaluate(calvex::PhaseModel m, double T, double P, const double* x, State& s) const {
        const size_t n = m_c.size();
        std::vector<double> ai(n);
        s.bi.assign(n, 0.0);
        s.Si.assign(n, 0.0);
        for (size_t i = 0; i < n; ++i) {
            const double w = m_c[i].w;
            const double k = m_cubicSlope && w >= 0.49 ? 0.379642 + 1.48503 * w - 0.164423 * w * w + 0.016666 * w * w * w
                                                       : 0.37464 + 1.54226 * w - 0.26992 * w * w;
            const double sa = 1.0 + k * (1.0 - std::sqrt(T / m_c[i].Tc));
            ai[i] = 0.457235 * kR * kR * m_c[i].Tc * m_c[i].Tc / m_c[i].Pc * sa * sa;
            s.bi[i] = 0.077796 * kR * m_c[i].Tc / m_c[i].Pc;
        }
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) sum += x[i];
        for (size_t i = 0; i < n; ++i) {
            s.b += x[i] / sum * s.bi[i];
            for (size_t j = 0; j < n; ++j)
                s.Si[i] += x[j] / sum * std::sqrt(ai[i] * ai[j]) * (1.0 - m_k[i][j]);
        }
        for (size_t i = 0; i < n; ++i) s.a += x[i] / sum * s.Si[i];
        s.A = s.a * P / (kR * kR * T * T);
        s.B = s.b * P / (kR * T);
        const std::vector<double> roots = Roots(-(1.0 - s.B), s.A - 3.0 * s.B * s.B - 2.0 * s.B,
                                                -(s.A * s.B - s.B * s.B - s.B * s.B * s.B), s.B);
        if (roots.empty()) return false;
        if (m == calvex::PhaseModel::Vapour) {
            s.Z = roots.back();
        } else if (m == calvex::PhaseModel::Liquid) {
            s.Z = roots.front();
        } else {
            // The root of lower Gibbs energy: G_res/RT = Z - 1 - ln(Z - B) - A/(2 sqrt2 B) ln(...).
            const double s2 = std::sqrt(2.0);
            double best = 1e300;
            for (double Z : roots) {
                const double g = Z - 1.0 - std::log(Z - s.B) -
                                 s.A / (2.0 * s2 * s.B) * std::log((Z + (1.0 + s2) * s.B) / (Z + (1.0 - s2) * s.B));
                if (g < best) {
                    best = g;
                    s.Z = Z;
                }
            }
        }
        return true;
    }

    // Real roots above B of Z^3 + a2 Z^2 + a1 Z + a0, ascending, each polished.
    static std::vector<double> Roots(double a2, double a1, double a0, double B) {
        const double q = (3.0 * a1 - a2 * a2) / 9.0;
        const double r = (9.0 * a2 * a1 - 27.0 * a0 - 2.0 * a2 * a2 * a2) / 54.0;
        const double d = q * q * q + r * r;
        std::vector<double> z;
        if (d > 0.0) {
            z.push_back(std::cbrt(r + std::sqrt(d)) + std::cbrt(r - std::sqrt(d)) - a2 / 3.0);
        } else {
            const double th = std::acos(std::clamp(r / std::sqrt(-q * q * q), -1.0, 1.0));
            for (int k = 0; k < 3; ++k) z.push_back(2.0 * std::sqrt(-q) * std::cos((th + 2.0 * M_PI * k) / 3.0) - a2 / 3.0);
        }
        std::vector<double> out;
        for (double x : z) {
            for (int it = 0; it < 50; ++it) {
                const double f = ((x + a2) * x + a1) * x + a0, df = (3.0 * x + 2.0 * a2) * x + a1;
                if (df == 0.0) break;
                const double dx = f / df;
                x -= dx;
                if (std::fabs(dx) <= 1e-16 * std::fabs(x)) break;
            }
            if (x > B) out.push_back(x);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<Component> m_c;
    std::vector<std::vector<double>> m_k;
    int m_water;
    bool m_cubicSlope = false;
};

}  // namespace plainpr
