// A lone dense phase is named by its mixture's own critical temperature:
// liquid just below it, vapour just above, through a stream on the
// catalogue's Peng-Robinson. The critical points are checked against
// Heidemann and Khalil's method (AIChE J. 26 (1980) 769) written out here on
// the Helmholtz energy in T and V, with the library's constants (R 8.31432,
// Omega_a 0.457235, Omega_b 0.077796, the classic alpha slope) and the
// package's own k_ij: the engine solves the same conditions on ln phi at T
// and P, so the two share no code and no variables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <vector>

#include "calvex/FlashEngine.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "framework/PropertyPackage.h"
#include "streams/QuarnStream.h"
#include "support/PackageCase.h"

namespace {

constexpr double kR = 8.31432;  // kJ/(kmol K)

// Peng-Robinson in T, V and mole numbers n.
struct PRMixture {
    std::vector<double> Tc, Pc, w;
    std::vector<std::vector<double>> kij;

    size_t N() const { return Tc.size(); }
    void Parameters(double T, std::vector<double>& a, std::vector<double>& b) const {
        a.resize(N());
        b.resize(N());
        for (size_t i = 0; i < N(); ++i) {
            const double m = 0.37464 + 1.54226 * w[i] - 0.26992 * w[i] * w[i];
            const double s = 1.0 + m * (1.0 - std::sqrt(T / Tc[i]));
            a[i] = 0.457235 * kR * kR * Tc[i] * Tc[i] / Pc[i] * s * s;
            b[i] = 0.077796 * kR * Tc[i] / Pc[i];
        }
    }
    // ln f_i (f in kPa) at T, total volume V (m3) and n (kmol): the ideal
    // part ln(n_i R T / V) and the derivative of
    // A_res/RT = -n ln(1 - B/V) - D/(2 sqrt2 R T B) ln((V + d1 B)/(V + d2 B)),
    // B = sum n_i b_i, D = sum n_i n_j a_ij.
    void LnF(double T, double V, const std::vector<double>& n, std::vector<double>& lnf) const {
        std::vector<double> a, b;
        Parameters(T, a, b);
        const double s2 = std::sqrt(2.0), d1 = 1.0 + s2, d2 = 1.0 - s2;
        double B = 0.0, D = 0.0, nt = 0.0;
        std::vector<double> Di(N(), 0.0);
        for (size_t i = 0; i < N(); ++i) {
            B += n[i] * b[i];
            nt += n[i];
            for (size_t j = 0; j < N(); ++j) Di[i] += 2.0 * n[j] * std::sqrt(a[i] * a[j]) * (1.0 - kij[i][j]);
        }
        for (size_t i = 0; i < N(); ++i) D += 0.5 * n[i] * Di[i];
        const double L = std::log((V + d1 * B) / (V + d2 * B));
        const double dLdB = d1 / (V + d1 * B) - d2 / (V + d2 * B);
        const double k = 1.0 / (2.0 * s2 * kR * T);
        lnf.resize(N());
        for (size_t i = 0; i < N(); ++i)
            lnf[i] = std::log(n[i] * kR * T / V) - std::log(1.0 - B / V) + nt * b[i] / (V - B) -
                     k * (Di[i] / B - D * b[i] / (B * B)) * L - k * D / B * dLdB * b[i];
    }
    double Pressure(double T, double V, const std::vector<double>& x) const {
        std::vector<double> a, b;
        Parameters(T, a, b);
        double am = 0.0, bm = 0.0;
        for (size_t i = 0; i < N(); ++i) {
            bm += x[i] * b[i];
            for (size_t j = 0; j < N(); ++j) am += x[i] * x[j] * std::sqrt(a[i] * a[j]) * (1.0 - kij[i][j]);
        }
        return kR * T / (V - bm) - am / (V * V + 2.0 * bm * V - bm * bm);
    }
    double Covolume(const std::vector<double>& x) const {
        std::vector<double> a, b;
        Parameters(300.0, a, b);
        double bm = 0.0;
        for (size_t i = 0; i < N(); ++i) bm += x[i] * b[i];
        return bm;
    }
};

// Q_ij = d ln f_i / d n_j at T and V, by central differences.
std::vector<std::vector<double>> Q(const PRMixture& m, double T, double V, const std::vector<double>& x) {
    const size_t n = m.N();
    std::vector<std::vector<double>> q(n, std::vector<double>(n));
    std::vector<double> up, down;
    for (size_t j = 0; j < n; ++j) {
        const double h = 1e-6 * x[j];
        std::vector<double> y = x;
        y[j] = x[j] + h;
        m.LnF(T, V, y, up);
        y[j] = x[j] - h;
        m.LnF(T, V, y, down);
        for (size_t i = 0; i < n; ++i) q[i][j] = (up[i] - down[i]) / (2.0 * h);
    }
    return q;
}

// The determinant of q by Gaussian elimination with partial pivoting.
double Det(std::vector<std::vector<double>> q) {
    const size_t n = q.size();
    double det = 1.0;
    for (size_t k = 0; k < n; ++k) {
        size_t p = k;
        for (size_t i = k + 1; i < n; ++i)
            if (std::fabs(q[i][k]) > std::fabs(q[p][k])) p = i;
        if (p != k) {
            std::swap(q[p], q[k]);
            det = -det;
        }
        det *= q[k][k];
        for (size_t i = k + 1; i < n; ++i) {
            const double f = q[i][k] / q[k][k];
            for (size_t j = k; j < n; ++j) q[i][j] -= f * q[k][j];
        }
    }
    return det;
}

// The null vector of a singular q with entry k 1 (the other n-1 equations
// solved for the rest), scaled to unit length.
std::vector<double> NullVector(const std::vector<std::vector<double>>& full, size_t k) {
    const size_t n = full.size(), m = n - 1;
    std::vector<size_t> rest;
    for (size_t i = 0; i < n; ++i)
        if (i != k) rest.push_back(i);
    std::vector<std::vector<double>> q(m, std::vector<double>(m));
    std::vector<double> rhs(m), sol(m);
    for (size_t i = 0; i < m; ++i) {
        rhs[i] = -full[rest[i]][k];
        for (size_t j = 0; j < m; ++j) q[i][j] = full[rest[i]][rest[j]];
    }
    for (size_t c = 0; c < m; ++c) {
        size_t p = c;
        for (size_t i = c + 1; i < m; ++i)
            if (std::fabs(q[i][c]) > std::fabs(q[p][c])) p = i;
        std::swap(q[p], q[c]);
        std::swap(rhs[p], rhs[c]);
        for (size_t i = c + 1; i < m; ++i) {
            const double f = q[i][c] / q[c][c];
            for (size_t j = c; j < m; ++j) q[i][j] -= f * q[c][j];
            rhs[i] -= f * rhs[c];
        }
    }
    for (size_t c = m; c-- > 0;) {
        double s = rhs[c];
        for (size_t j = c + 1; j < m; ++j) s -= q[c][j] * sol[j];
        sol[c] = s / q[c][c];
    }
    std::vector<double> dn(n, 1.0);
    for (size_t i = 0; i < m; ++i) dn[rest[i]] = sol[i];
    double norm = 0.0;
    for (double v : dn) norm += v * v;
    for (double& v : dn) v /= std::sqrt(norm);
    return dn;
}

// Heidemann and Khalil: at each volume the highest temperature of a
// singular Q (stepping down from 1.5 times the mean critical temperature,
// then bisecting), the cubic form along Q's null vector there, and the
// secant method on the volume until it vanishes.
bool CriticalPoint(const PRMixture& m, const std::vector<double>& x, double& Tc, double& Pc) {
    double T0 = 0.0;
    for (size_t i = 0; i < m.N(); ++i) T0 += 1.5 * x[i] * m.Tc[i];
    double Tlast = T0;
    auto limitT = [&](double V, double& T) {
        double hi = T0, dhi = Det(Q(m, hi, V, x));
        if (!(dhi > 0.0)) return false;
        for (double lo = hi * 0.99; lo > 0.2 * T0; lo *= 0.99) {
            const double dlo = Det(Q(m, lo, V, x));
            if (dlo <= 0.0) {
                for (int it = 0; it < 200 && hi - lo > 1e-11 * hi; ++it) {
                    const double mid = 0.5 * (lo + hi);
                    (Det(Q(m, mid, V, x)) > 0.0 ? hi : lo) = mid;
                }
                T = 0.5 * (lo + hi);
                return true;
            }
            hi = lo;
        }
        return false;
    };
    auto cubic = [&](double V, double& C) {
        double T = 0.0;
        if (!limitT(V, T)) return false;
        Tlast = T;
        const std::vector<double> dn =
            NullVector(Q(m, T, V, x), static_cast<size_t>(std::max_element(x.begin(), x.end()) - x.begin()));
        const double s = 1e-4;
        std::vector<double> y(x.size()), f0, fp, fm;
        m.LnF(T, V, x, f0);
        for (size_t i = 0; i < x.size(); ++i) y[i] = x[i] + s * dn[i];
        m.LnF(T, V, y, fp);
        for (size_t i = 0; i < x.size(); ++i) y[i] = x[i] - s * dn[i];
        m.LnF(T, V, y, fm);
        C = 0.0;
        for (size_t i = 0; i < x.size(); ++i) C += dn[i] * (fp[i] - 2.0 * f0[i] + fm[i]) / (s * s);
        return true;
    };
    const double b = m.Covolume(x);
    double V0 = 4.0 * b, V1 = 3.8 * b, C0 = 0.0, C1 = 0.0;
    if (!cubic(V0, C0) || !cubic(V1, C1)) return false;
    for (int it = 0; it < 100; ++it) {
        const double V2 = V1 - C1 * (V1 - V0) / (C1 - C0);
        V0 = V1;
        C0 = C1;
        V1 = std::clamp(V2, 1.5 * b, 10.0 * b);
        if (!cubic(V1, C1)) return false;
        if (std::fabs(V1 - V0) < 1e-8 * V1 || std::fabs(C1) < 1e-9) {
            Tc = Tlast;
            Pc = m.Pressure(Tc, V1, x);
            return true;
        }
    }
    return false;
}

struct Feed {
    const char* name;
    std::vector<long> ids;  // databank ids (component_ids.csv)
    std::vector<double> z;
};

class CriticalNaming : public PackageCase {
protected:
    // The independent Peng-Robinson on the package's constants and k_ij.
    static PRMixture Mixture(FluidPackage* fp) {
        PRMixture m;
        const int n = static_cast<int>(fp->CompList()->NC());
        IPInfo* set = fp->GetComponentManager()->GetIP(Text("pr"));
        m.kij.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(n), 0.0));
        for (int i = 0; i < n; ++i) {
            ComponentInfo* c = (*fp->CompList())[i]->GetComponent();
            m.Tc.push_back(c->BasicGet(FenwixEnums::CriticalTemperature));
            m.Pc.push_back(c->BasicGet(FenwixEnums::CriticalPressure));
            m.w.push_back(c->BasicGet(FenwixEnums::AcentricFactor));
            for (int j = 0; j < n && set; ++j)
                if (i != j) m.kij[static_cast<size_t>(i)][static_cast<size_t>(j)] = set->GetKij(i, j, 0);
        }
        return m;
    }
};

// Methane 1, ethane 2, propane 3, n-butane 5, nitrogen 13, CO2 14.
TEST_F(CriticalNaming, LoneDensePhaseChangesNameAtTheMixturesCriticalTemperature) {
    const Feed feeds[] = {
        {"lean gas", {1, 2, 3, 5, 14, 13}, {0.85, 0.07, 0.03, 0.01, 0.02, 0.02}},
        {"methane/propane", {1, 3}, {0.5, 0.5}},
        {"CO2-rich", {14, 1, 5}, {0.7, 0.2, 0.1}},
    };
    for (const Feed& f : feeds) {
        SCOPED_TRACE(f.name);
        FluidPackage* fp = Package(f.ids);
        ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
        const PRMixture m = Mixture(fp);
        double Tc = 0.0, Pc = 0.0;
        ASSERT_TRUE(CriticalPoint(m, f.z, Tc, Pc));

        // The engine on the package's own Peng-Robinson.
        PropertyPackage* pr = fp->GetComponentManager()->GetPP(Text("pr"));
        ASSERT_NE(pr, nullptr);
        calvex::PackageThermo thermo(pr, pr, fp->CompList());
        calvex::FlashEngine engine(thermo);
        double T = 0.0, P = 0.0;
        ASSERT_TRUE(engine.MixtureCritical(f.z, T, P));
        EXPECT_NEAR(T, Tc, 0.01);
        EXPECT_NEAR(P, Pc, 1.0);

        // Through a stream, well above the critical pressure: one phase,
        // liquid 0.05 K below the critical temperature, vapour 0.05 K above.
        QuarnStream s(nullptr, QuarnStreamObject, false, false);
        s.SetFluidPackage(fp, 1);
        for (size_t i = 0; i < f.z.size(); ++i) s.SetDisplayComposition(0, static_cast<int>(i), f.z[i]);
        ASSERT_TRUE(s.Message("AcceptComp"));
        s.Pressure(1.5 * Pc);
        for (double dT : {-0.05, 0.05}) {
            s.Temperature(Tc + dT);
            ASSERT_EQ(s.StatusText(), "SolvedQuarnStream") << dT;
            std::vector<int> types;
            FlashInfo* info = s.GetFlashInfo();
            for (int k = 1; k <= info->GetNumberOfPhases(); ++k)
                if (info->GetPhase(k)->IsActivePhase()) types.push_back(info->GetPhase(k)->GetPhaseType());
            EXPECT_EQ(types, std::vector<int>{dT < 0.0 ? FenwixEnums::Liquid1 : FenwixEnums::Vapour}) << dT;
        }
    }
}


// Seeded gases of 50 to 90 % methane with the light gases and paraffins up
// to n-decane: every split within 0.5 K and 200 kPa of the feed's critical
// point (Heidemann and Khalil's), inside the vapour-liquid region, has
// exactly one vapour, through a stream. The phases of such splits have their
// own critical points at V/b near 2.2, far below a pure component's 3.95,
// and were once both named liquid.
TEST_F(CriticalNaming, SplitsNearTheCriticalPointHaveOneVapour) {
    const long pool[] = {1, 2, 3, 5, 7, 8, 9, 12, 13, 14};
    std::mt19937_64 rng(20261214);
    auto uniform = [&]() { return static_cast<double>(rng() >> 11) * (1.0 / 9007199254740992.0); };
    int splits = 0;
    for (int c = 0; c < 8; ++c) {
        Feed f{"seeded", {1}, {}};
        const size_t n = 2 + static_cast<size_t>(uniform() * 4.0);
        while (f.ids.size() < n) {
            const long id = pool[1 + static_cast<size_t>(uniform() * 8.999)];
            if (std::find(f.ids.begin(), f.ids.end(), id) == f.ids.end()) f.ids.push_back(id);
        }
        // Methane 50 to 90 %, the rest drawn.
        f.z.assign(n, 0.0);
        f.z[0] = 0.5 + 0.4 * uniform();
        double rest = 0.0;
        for (size_t i = 1; i < n; ++i) rest += f.z[i] = 0.05 + uniform();
        for (size_t i = 1; i < n; ++i) f.z[i] *= (1.0 - f.z[0]) / rest;
        std::ostringstream name;
        for (size_t i = 0; i < n; ++i) name << f.ids[i] << ":" << f.z[i] << " ";
        SCOPED_TRACE(name.str());
        FluidPackage* fp = Package(f.ids);
        ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
        const PRMixture m = Mixture(fp);
        double Tc = 0.0, Pc = 0.0;
        if (!CriticalPoint(m, f.z, Tc, Pc)) continue;
        QuarnStream s(nullptr, QuarnStreamObject, false, false);
        s.SetFluidPackage(fp, 1);
        for (size_t i = 0; i < f.z.size(); ++i) s.SetDisplayComposition(0, static_cast<int>(i), f.z[i]);
        ASSERT_TRUE(s.Message("AcceptComp"));
        for (double dT : {-0.5, -0.05, 0.05, 0.5})
            for (double dP : {5.0, 20.0, 60.0, 200.0}) {
                s.Temperature(Tc + dT);
                s.Pressure(Pc - dP);
                ASSERT_EQ(s.StatusText(), "SolvedQuarnStream") << dT << " K, " << dP << " kPa";
                FlashInfo* info = s.GetFlashInfo();
                int phases = 0, vapours = 0;
                for (int k = 1; k <= info->GetNumberOfPhases(); ++k) {
                    if (!info->GetPhase(k)->IsActivePhase()) continue;
                    ++phases;
                    vapours += info->GetPhase(k)->GetPhaseType() == FenwixEnums::Vapour;
                }
                if (phases != 2) continue;
                ++splits;
                EXPECT_EQ(vapours, 1) << "Tc" << (dT < 0 ? "" : "+") << dT << " K, Pc-" << dP << " kPa";
            }
    }
    EXPECT_GT(splits, 20);
}

}  // namespace
