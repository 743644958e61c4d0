// A judge of flash answers that does not depend on how the engine found them:
// it takes only the fugacity coefficients (and enthalpies and entropies) of
// the library's thermodynamics and, for vapour fractions and saturation
// points, PT flashes that it certifies itself.
//
// An answer (T, P and phases with fractions and compositions) is the stable
// state of its feed when
//   - the material balance closes: sum_k beta_k x_ik = z_i;
//   - the fugacities of every component are equal in every phase;
//   - no trial composition lies below the tangent plane of the phases by more
//     than 1e-8 (Michelsen's tm, minimised by successive substitution from the
//     Wilson vapour and liquid, every pure component and every returned phase).
// Units: T in K, P in kPa, H in kJ/kmol, S in kJ/(kmol K).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "calvex/FlashEngine.h"

namespace sweep {

struct Phase {
    double beta = 0.0;
    bool vapour = false;
    std::vector<double> x;
};

struct Answer {
    double T = -32767.0, P = -32767.0;
    std::vector<Phase> phases;
    double VapourFraction() const;
};

// Tolerances of the judge.
struct JudgeLimits {
    double balance = 1e-9;       // |sum beta x - z|
    double lnFugacity = 1e-8;    // |ln f_i between phases|
    double tangentPlane = 1e-8;  // a trial below the plane by more is a lower Gibbs energy
    double vapourFraction = 1e-5;
    double trivialLnK = 1e-4;  // an incipient phase this close to another is no phase
};

class Judge {
public:
    // thermo: the judge's own instance; pt: a PT-flash engine on a thermo of
    // its own (its answers are certified before they are used).
    Judge(calvex::FlashThermo& thermo, calvex::IFlashEngine& pt, const calvex::EngineSettings& settings);

    // Empty when the answer is a stable equilibrium state of z; else why not.
    std::string Equilibrium(const Answer& a, const std::vector<double>& z);
    // The smallest tm found from the full trial set against the phases of a
    // (their first phase of positive fraction as the reference).
    double LowestTangentPlane(const Answer& a, const std::vector<double>& z);
    // The mixture enthalpy or entropy of an answer; false when a property fails.
    bool Enthalpy(const Answer& a, double& H);
    bool Entropy(const Answer& a, double& S);
    // Molar volume (m3/kmol) of a phase of an answer at its T and P.
    bool Volume(const Answer& a, const Phase& p, double& V);
    // The density of phase p of a: its mass density where the components'
    // molar masses are known, else its molar density.
    bool Density(const Answer& a, const Phase& p, double& rho);
    // A PT flash certified by the judge; false when it failed or was rejected
    // (why then holds the reason).
    bool CertifiedPT(double T, double P, const std::vector<double>& z, Answer& a, std::string* why = nullptr);
    // Where certified PT flashes along T (temperatureUnknown) or P at the fixed
    // other variable pass the vapour fraction beta continuously: true with
    // the bracket [lo, hi] (narrowed to 1e-7 relative). A jump over beta (a
    // three-phase line of a binary) is no such point, and neither is a
    // bubble or dew point's edge where its phase vanishes heading on (heated
    // or let down for a bubble point, cooled or compressed for a dew point).
    bool Bracket(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z, double& lo,
                 double& hi);

    int PTFlashes() const { return m_ptFlashes; }
    JudgeLimits limits;

private:
    using PhaseProperty = bool (calvex::FlashThermo::*)(calvex::PhaseModel, double, double, const double*,
                                                        double&);
    bool LnPhi(double T, double P, const std::vector<double>& x, std::vector<double>& lnPhi);
    // The model of a phase: one for both where the thermodynamics has one
    // formulation, else the vapour's or the liquid's.
    calvex::PhaseModel Model(const Phase& p) const;
    // The phase-fraction weighted sum of a property of the phases.
    bool Sum(const Answer& a, PhaseProperty property, double& sum);
    // Vapour fraction of a certified PT flash at (T, P); -1 when none.
    double VF(bool temperatureUnknown, double fixed, double theta, const std::vector<double>& z);

    calvex::FlashThermo& m_thermo;
    calvex::IFlashEngine& m_pt;
    calvex::EngineSettings m_settings;
    int m_nc;
    int m_ptFlashes = 0;
};

// An answer from an engine result.
Answer FromEngine(const calvex::FlashResult& r);

namespace judgedetail {
inline std::string Format(const char* fmt, double a, double b = 0.0, double c = 0.0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c);
    return buf;
}
}  // namespace judgedetail

inline double Answer::VapourFraction() const {
    double v = 0.0;
    for (const Phase& p : phases)
        if (p.vapour) v += p.beta;
    return v;
}

inline Answer FromEngine(const calvex::FlashResult& r) {
    Answer a;
    a.T = r.T;
    a.P = r.P;
    for (const calvex::FlashPhase& p : r.phases) {
        Phase q;
        q.beta = p.fraction;
        q.vapour = p.label == calvex::PhaseLabel::Vapour;
        q.x = p.x;
        a.phases.push_back(std::move(q));
    }
    return a;
}

inline Judge::Judge(calvex::FlashThermo& thermo, calvex::IFlashEngine& pt,
                    const calvex::EngineSettings& settings)
    : m_thermo(thermo), m_pt(pt), m_settings(settings), m_nc(thermo.NC()) {}

inline bool Judge::LnPhi(double T, double P, const std::vector<double>& x, std::vector<double>& lnPhi) {
    lnPhi.assign(static_cast<size_t>(m_nc), 0.0);
    // One formulation for both phases: the root of lower Gibbs energy, which
    // a stable phase must take. Otherwise the lower of the two models' molar
    // Gibbs energies.
    if (m_thermo.SameFormulation())
        return m_thermo.LnPhi(calvex::PhaseModel::Stable, T, P, x.data(), lnPhi.data());
    std::vector<double> a(static_cast<size_t>(m_nc)), b(static_cast<size_t>(m_nc));
    const bool okA = m_thermo.LnPhi(calvex::PhaseModel::Vapour, T, P, x.data(), a.data());
    const bool okB = m_thermo.LnPhi(calvex::PhaseModel::Liquid, T, P, x.data(), b.data());
    if (!okA && !okB) return false;
    double gA = 0.0, gB = 0.0;
    for (int i = 0; i < m_nc; ++i) {
        gA += x[static_cast<size_t>(i)] * a[static_cast<size_t>(i)];
        gB += x[static_cast<size_t>(i)] * b[static_cast<size_t>(i)];
    }
    lnPhi = (okA && (!okB || gA <= gB)) ? a : b;
    return true;
}

inline double Judge::LowestTangentPlane(const Answer& a, const std::vector<double>& z) {
    const size_t n = static_cast<size_t>(m_nc);
    // The reference: the phase of largest fraction (all phases share the
    // plane when their fugacities are equal).
    const Phase* ref = nullptr;
    for (const Phase& p : a.phases)
        if (!ref || p.beta > ref->beta) ref = &p;
    if (!ref) return -std::numeric_limits<double>::infinity();
    std::vector<double> lnPhi, d(n);
    if (!LnPhi(a.T, a.P, ref->x, lnPhi)) return -std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < n; ++i)
        d[i] = z[i] > 0.0 ? std::log(std::max(ref->x[i], 1e-300)) + lnPhi[i]
                          : -std::numeric_limits<double>::infinity();

    // The full trial set.
    std::vector<std::vector<double>> trials;
    std::vector<double> wv(n), wl(n);
    bool wilson = true;
    for (size_t i = 0; i < n; ++i) {
        double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
        if (!m_thermo.Critical(static_cast<int>(i), Tc, Pc, Vc, w)) {
            wilson = false;
            break;
        }
        const double K = Pc / a.P * std::exp(5.373 * (1.0 + w) * (1.0 - Tc / a.T));
        wv[i] = z[i] * K;
        wl[i] = z[i] / K;
    }
    if (wilson) {
        trials.push_back(wv);
        trials.push_back(wl);
    }
    for (size_t i = 0; i < n; ++i) {
        if (!(z[i] > 0.0)) continue;
        std::vector<double> w(n, 0.0);
        for (size_t j = 0; j < n; ++j) w[j] = z[j] > 0.0 ? (i == j ? 1.0 : 1e-8) : 0.0;
        trials.push_back(w);
    }
    for (const Phase& p : a.phases) trials.push_back(p.x);
    trials.push_back(z);

    double lowest = std::numeric_limits<double>::infinity();
    std::vector<double> W(n), w(n);
    for (const std::vector<double>& start : trials) {
        W = start;
        double tm = std::numeric_limits<double>::infinity();
        for (int it = 0; it < 400; ++it) {
            double S = 0.0;
            for (size_t i = 0; i < n; ++i) S += W[i];
            if (!(S > 0.0) || !std::isfinite(S)) break;
            for (size_t i = 0; i < n; ++i) w[i] = W[i] / S;
            if (!LnPhi(a.T, a.P, w, lnPhi)) break;
            // Michelsen's modified tangent-plane distance of the amounts W:
            // negative only where tm of w is negative.
            tm = 1.0;
            double step = 0.0;
            for (size_t i = 0; i < n; ++i) {
                if (!(z[i] > 0.0) || !(W[i] > 0.0)) continue;
                const double lnW = std::log(W[i]);
                tm += W[i] * (lnW + lnPhi[i] - d[i] - 1.0);
                const double next = d[i] - lnPhi[i];
                step = std::max(step, std::fabs(next - lnW));
                W[i] = std::exp(std::min(next, 700.0));
            }
            if (tm < -limits.tangentPlane || step < 1e-10) break;
        }
        lowest = std::min(lowest, tm);
        if (lowest < -limits.tangentPlane) break;
    }
    return lowest;
}

inline std::string Judge::Equilibrium(const Answer& a, const std::vector<double>& z) {
    const size_t n = static_cast<size_t>(m_nc);
    if (a.phases.empty()) return "no phases";
    if (!(a.T > 0.0) || !(a.P > 0.0))
        return judgedetail::Format("T %.6g K or P %.6g kPa not a state", a.T, a.P);
    double sum = 0.0;
    for (const Phase& p : a.phases) {
        if (!(p.beta >= -1e-12 && p.beta <= 1.0 + 1e-12))
            return judgedetail::Format("phase fraction %.6g", p.beta);
        if (p.x.size() != n) return "composition of the wrong size";
        sum += p.beta;
    }
    if (std::fabs(sum - 1.0) > limits.balance)
        return judgedetail::Format("phase fractions add up to %.12g", sum);
    double gap = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double s = 0.0;
        for (const Phase& p : a.phases) s += p.beta * p.x[i];
        gap = std::max(gap, std::fabs(s - z[i]));
    }
    if (gap > limits.balance) return judgedetail::Format("material balance off by %.3g", gap);
    // Equal fugacities: ln x_i + ln phi_i the same in every phase.
    std::vector<std::vector<double>> lnf;
    for (const Phase& p : a.phases) {
        std::vector<double> lnPhi;
        if (!LnPhi(a.T, a.P, p.x, lnPhi)) return "ln phi of a phase failed";
        std::vector<double> f(n);
        for (size_t i = 0; i < n; ++i) f[i] = std::log(std::max(p.x[i], 1e-300)) + lnPhi[i];
        lnf.push_back(f);
    }
    // A component below 1e-30 in a phase (an incipient phase's share of a
    // heavy component, ln K at its bound of 70) is no part of that phase:
    // its fugacity there is not compared.
    double worst = 0.0;
    for (size_t k = 1; k < lnf.size(); ++k)
        for (size_t i = 0; i < n; ++i)
            if (z[i] > 0.0 && a.phases[k].x[i] > 1e-30 && a.phases[0].x[i] > 1e-30)
                worst = std::max(worst, std::fabs(lnf[k][i] - lnf[0][i]));
    if (worst > limits.lnFugacity) return judgedetail::Format("fugacities differ by %.3g in ln f", worst);
    const double tm = LowestTangentPlane(a, z);
    if (tm < -limits.tangentPlane)
        return judgedetail::Format("unstable: a trial lies %.3g below the tangent plane", tm);
    return std::string();
}

inline calvex::PhaseModel Judge::Model(const Phase& p) const {
    if (m_thermo.SameFormulation()) return calvex::PhaseModel::Stable;
    return p.vapour ? calvex::PhaseModel::Vapour : calvex::PhaseModel::Liquid;
}

inline bool Judge::Sum(const Answer& a, PhaseProperty property, double& sum) {
    sum = 0.0;
    for (const Phase& p : a.phases) {
        double v = 0.0;
        if (!(m_thermo.*property)(Model(p), a.T, a.P, p.x.data(), v)) return false;
        sum += p.beta * v;
    }
    return true;
}

inline bool Judge::Enthalpy(const Answer& a, double& H) {
    return Sum(a, &calvex::FlashThermo::Enthalpy, H);
}

inline bool Judge::Entropy(const Answer& a, double& S) {
    return Sum(a, &calvex::FlashThermo::Entropy, S);
}

inline bool Judge::Volume(const Answer& a, const Phase& p, double& V) {
    return m_thermo.Volume(Model(p), a.T, a.P, p.x.data(), V);
}

inline bool Judge::Density(const Answer& a, const Phase& p, double& rho) {
    double V = 0.0;
    if (!Volume(a, p, V) || !(V > 0.0)) return false;
    double M = 0.0;
    for (int i = 0; i < m_nc; ++i) {
        double Mi = 0.0;
        if (!m_thermo.MolarMass(i, Mi)) {
            rho = 1.0 / V;
            return true;
        }
        M += p.x[static_cast<size_t>(i)] * Mi;
    }
    rho = M / V;
    return true;
}

inline bool Judge::CertifiedPT(double T, double P, const std::vector<double>& z, Answer& a,
                               std::string* why) {
    ++m_ptFlashes;
    calvex::FlashSpec spec;
    spec.T = T;
    spec.P = P;
    const calvex::FlashResult r = m_pt.Flash(spec, z, m_settings);
    if (FAILED(r.hr)) {
        if (why) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "PT flash failed (0x%08x)", static_cast<unsigned>(r.hr));
            *why = buf;
        }
        return false;
    }
    a = FromEngine(r);
    a.T = T;
    a.P = P;
    const std::string verdict = Equilibrium(a, z);
    if (why) *why = verdict;
    return verdict.empty();
}

inline double Judge::VF(bool temperatureUnknown, double fixed, double theta, const std::vector<double>& z) {
    Answer a;
    const double T = temperatureUnknown ? theta : fixed, P = temperatureUnknown ? fixed : theta;
    if (!CertifiedPT(T, P, z, a)) return -1.0;
    return a.VapourFraction();
}

inline bool Judge::Bracket(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                           double& lo, double& hi) {
    // Which side of beta a vapour fraction lies on: for a bubble point any
    // vapour, for a dew point any liquid counts.
    auto side = [&](double vf) {
        if (beta <= 0.0) return vf > 1e-12;
        if (beta >= 1.0) return vf < 1.0 - 1e-12;
        return vf > beta;
    };
    std::vector<double> grid;
    if (temperatureUnknown) {
        for (double T = 120.0; T <= 900.0; T += 12.0) grid.push_back(T);
    } else {
        for (double lnP = std::log(10.0); lnP <= std::log(100000.0); lnP += 0.2)
            grid.push_back(std::exp(lnP));
    }
    std::vector<double> vf(grid.size());
    for (size_t k = 0; k < grid.size(); ++k) vf[k] = VF(temperatureUnknown, fixed, grid[k], z);
    // Heading on from where the request starts: up in T for a bubble
    // temperature, down for a dew temperature; down in P for a bubble
    // pressure, up for a dew pressure. The side of the new phase must lie
    // ahead.
    const bool edge = beta <= 0.0 || beta >= 1.0;
    const bool up = temperatureUnknown == (beta <= 0.0);
    for (size_t k = 0; k + 1 < grid.size(); ++k) {
        if (vf[k] < 0.0 || vf[k + 1] < 0.0 || side(vf[k]) == side(vf[k + 1])) continue;
        if (edge && !side(vf[up ? k + 1 : k])) continue;
        double a = grid[k], b = grid[k + 1], fa = vf[k], fb = vf[k + 1];
        bool ok = true;
        while ((b - a) > 1e-7 * a) {
            const double m = temperatureUnknown ? 0.5 * (a + b) : std::sqrt(a * b);
            const double fm = VF(temperatureUnknown, fixed, m, z);
            if (fm < 0.0) {
                ok = false;
                break;
            }
            if (side(fm) == side(fa)) {
                a = m;
                fa = fm;
            } else {
                b = m;
                fb = fm;
            }
        }
        // The vapour fraction passes beta, not jumps over it: at the edge of
        // a two-phase region the new phase is vanishing (within 1e-3 over a
        // bracket of 1e-7 of the value). A phase that only changes its name
        // there (a light gas's phase beside the liquids, named liquid below
        // its critical temperature and vapour above) keeps its fraction.
        if (ok && std::fabs(fa - beta) < 1e-3 && std::fabs(fb - beta) < 1e-3) {
            lo = a;
            hi = b;
            return true;
        }
    }
    return false;
}

}  // namespace sweep
