// The saturation-point stage of the flash engine: bubble and dew points and
// any fixed vapour fraction at a given T or P. Substitution on ln K with a
// Newton step on 1/T or ln P from Wilson's start; where that ends on the
// trivial solution or beyond the critical point (or, close to it, near the
// trivial solution), the curve of the vapour fraction is traced from low
// pressure by Newton's method on ln K, ln T and ln P with the
// fastest-changing variable fixed, and the given T or P is found on the
// curve between two of its points. Where three phases are
// allowed, a bubble point is checked for the liquid splitting in two (and
// moved to where the vapour forms over both liquids), and a dew point for a
// second liquid condensing (moved to the liquid that forms first, or solved
// for both liquids at once by Newton's method).
#include "calvex/FlashEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "calvex_api/FlashManager.h"
#include "calvex_api/PropertyManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/EquationEnums.h"
#include "components/IndexedComponentInfo.h"
#include "flash/FlashUtility.h"
#include "framework/ConvergenceAcceleration.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "models/eos/CubicFamily.h"
#include "calvex/FlashStages.h"

namespace calvex {

using namespace flashstage;

// ---------------------------------------------------------------------------
// Saturation: a fixed phase fraction beta of the phase of K = y/x at fixed T
// (pressure unknown) or fixed P (temperature unknown). Newton on 1/T or ln P
// with the K values substituted at each step.

double FlashEngine::WilsonSaturation(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                                     double guess) const {
    const int n = m_nc;
    std::vector<double> lnK(static_cast<size_t>(n));
    auto g = [&](double theta) {
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        if (!WilsonLnK(T, P, lnK.data())) return std::numeric_limits<double>::quiet_NaN();
        return RachfordRice(z.data(), lnK.data(), n, beta, nullptr);
    };
    // g rises with T and falls with P; Brent's method on 1/T or ln P.
    const double lo = temperatureUnknown ? std::max(m_settings.TMin, 20.0) : std::max(m_settings.PMin, 1e-3);
    const double hi = temperatureUnknown ? std::min(m_settings.TMax, 2000.0) : std::min(m_settings.PMax, 1e5);
    const double glo = g(lo), ghi = g(hi);
    if (std::isnan(glo) || std::isnan(ghi)) return guess;
    if (temperatureUnknown ? (glo > 0.0 || ghi < 0.0) : (glo < 0.0 || ghi > 0.0)) return guess;
    auto theta = [&](double u) { return temperatureUnknown ? 1.0 / u : std::exp(u); };
    auto gu = [&](double u, double& value) {
        value = g(theta(u));
        return !std::isnan(value);
    };
    const double ua = temperatureUnknown ? 1.0 / lo : std::log(lo), ub = temperatureUnknown ? 1.0 / hi : std::log(hi);
    // To 1e-6 of T or P, as Wilson's K values merit.
    const double xtol = temperatureUnknown ? 1e-6 / hi : 1e-6;
    double root = ub;
    if (!Brent(gu, ua, ub, glo, ghi, xtol, 100, root)) return guess;
    return theta(root);
}

namespace {
bool DenseSolve(int n, std::vector<double>& a, std::vector<double>& b);

// A saturation point's two phases: the vapour (fraction beta) and the liquid.
void AddSaturationPhases(FlashResult& r, double beta, PhaseModel vapourModel, const std::vector<double>& y,
                         const std::vector<double>& lnPhiY, PhaseModel liquidModel, const std::vector<double>& x,
                         const std::vector<double>& lnPhiX) {
    r.phases.push_back({PhaseLabel::Vapour, vapourModel, beta, y, lnPhiY});
    r.phases.push_back({PhaseLabel::Liquid, liquidModel, 1.0 - beta, x, lnPhiX});
}

// One phase of a three-phase point: its fraction, composition and ln phi.
struct PhaseAt {
    double fraction;
    const std::vector<double>& x;
    const std::vector<double>& lnPhi;
};

// A saturation point of a vapour and two liquids at T and P, vapour first.
FlashResult VapourAndTwoLiquids(double T, double P, const PhaseAt& v, const PhaseAt& l1, const PhaseAt& l2) {
    FlashResult r;
    r.T = T;
    r.P = P;
    r.phases.push_back({PhaseLabel::Vapour, PhaseModel::Vapour, v.fraction, v.x, v.lnPhi});
    r.phases.push_back({PhaseLabel::Liquid, PhaseModel::Liquid, l1.fraction, l1.x, l1.lnPhi});
    r.phases.push_back({PhaseLabel::Liquid, PhaseModel::Liquid, l2.fraction, l2.x, l2.lnPhi});
    return r;
}
}  // namespace

FlashResult FlashEngine::FlashSaturation(bool temperatureUnknown, double fixed, double beta,
                                         const std::vector<double>& z, double guess, double lambda) {
    const int n = m_nc;
    if (!(beta >= 0.0 && beta <= 1.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    double theta = WilsonSaturation(temperatureUnknown, fixed, beta, z, guess);
    if (!Given(theta) || !(theta > 0.0)) theta = temperatureUnknown ? m_settings.TInit : m_settings.PInit;
    std::vector<double> lnK(static_cast<size_t>(n));
    {
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        if (!WilsonLnK(T, P, lnK.data())) std::fill(lnK.begin(), lnK.end(), 0.0);
    }
    return SaturationFrom(temperatureUnknown, fixed, beta, z, theta, lnK, lambda);
}

FlashResult FlashEngine::SaturationFrom(bool temperatureUnknown, double fixed, double beta,
                                        const std::vector<double>& z, double theta, std::vector<double> lnK,
                                        double lambda) {
    // The liquid and vapour roots first; near a mixture's critical point,
    // where the cubic keeps one root, each phase takes its root of lower
    // Gibbs energy instead.
    FlashResult r = SaturationWith(false, temperatureUnknown, fixed, beta, z, theta, lnK, lambda);
    if (FAILED(r.hr) && m_thermo.SameFormulation()) {
        const int positive = PositiveCount(z);
        if (positive > 1) {
            FlashResult s = SaturationWith(true, temperatureUnknown, fixed, beta, z, theta, lnK, lambda);
            if (SUCCEEDED(s.hr)) return s;
        }
    }
    return r;
}

FlashResult FlashEngine::SaturationWith(bool stableRoots, bool temperatureUnknown, double fixed, double beta,
                                        const std::vector<double>& z, double theta, std::vector<double> lnK,
                                        double lambda) {
    const int n = m_nc;
    if (!(beta >= 0.0 && beta <= 1.0) || static_cast<int>(lnK.size()) != n) return Failed(CALVEX_E_FLASHOUTOFREACH);
    const double lo = temperatureUnknown ? std::max(m_settings.TMin, 1.0) : m_settings.PMin;
    const double hi = temperatureUnknown ? m_settings.TMax : m_settings.PMax;
    std::vector<double> lnKnew(static_cast<size_t>(n)), lnK2(static_cast<size_t>(n)), x(static_cast<size_t>(n)),
        y(static_cast<size_t>(n)), pl(static_cast<size_t>(n)), pv(static_cast<size_t>(n)), pl2(static_cast<size_t>(n)),
        pv2(static_cast<size_t>(n)), ideal(static_cast<size_t>(n));
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    const bool blend = Given(lambda) && lambda < 1.0;
    // The last state each phase was evaluated at into pl and pv: at a bubble
    // or dew point one phase is the feed, and the substitutions at one T or
    // P evaluate it again at the same state.
    struct Evaluated {
        bool valid = false;
        double T = 0.0, P = 0.0;
        std::vector<double> x;
    } atL, atV;
    auto evalPhase = [&](PhaseModel m, double T, double P, const std::vector<double>& comp, std::vector<double>& out,
                         Evaluated* at) -> bool {
        if (at && at->valid && at->T == T && at->P == P && at->x == comp) return true;
        if (at) at->valid = false;
        if (!EvalPhase(m, false, T, P, comp.data(), out.data())) return false;
        if (at) *at = {true, T, P, comp};
        return true;
    };
    // ln K of the phases at (T, P), blended with the ideal K values along the
    // homotopy path; into pl and pv the last evaluations are kept.
    auto lnKAt = [&](double T, double P, std::vector<double>& outL, std::vector<double>& outV,
                     std::vector<double>& out) -> bool {
        const PhaseModel ml = stableRoots ? PhaseModel::Stable : PhaseModel::Liquid;
        const PhaseModel mv = stableRoots ? PhaseModel::Stable : PhaseModel::Vapour;
        const bool kept = &outL == &pl;
        if (!evalPhase(ml, T, P, x, outL, kept ? &atL : nullptr)) return false;
        if (!evalPhase(mv, T, P, y, outV, kept ? &atV : nullptr)) return false;
        for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = outL[static_cast<size_t>(i)] - outV[static_cast<size_t>(i)];
        if (blend) {
            if (!m_thermo.LnIdealK(T, P, ideal.data())) return false;
            for (int i = 0; i < n; ++i)
                out[static_cast<size_t>(i)] = std::log(lambda * std::exp(out[static_cast<size_t>(i)]) +
                                                       (1.0 - lambda) * std::exp(ideal[static_cast<size_t>(i)]));
        }
        return true;
    };
    FlashResult r;
    bool converged = false;
    int it = 0;
    double g = 0.0;
    bool havePrevious = false;
    double thetaPrevious = 0.0, gPrevious = 0.0;
    int substitutions = 0;
    double gSubstituted = 0.0;
    bool slopeKept = false;
    double dgKept = 0.0, thetaSlope = 0.0;
    // Newton's method on u = (ln K of the components present, ln T or ln P)
    // from substitution's K values once they have settled, where the model
    // gives ln phi with its derivatives by P and the mole numbers (by T they
    // are taken by a difference):
    //   F_i = ln K_i + ln phi_i(y) - ln phi_i(x),  F_m = sum (y_i - x_i),
    // x_i = z_i/D_i, D_i = 1 + beta (K_i - 1), y_i = K_i x_i, each phase's
    // ln phi at its normalised composition (of degree 0 in the amounts:
    // d ln phi_i(y)/d y_k = dN_ik / sum y). True with r filled where F
    // reaches what substitution would end on; else substitution goes on.
    bool newtonTried = false;
    auto newton = [&](const std::vector<double>& lnKStart, double thetaStart) __attribute__((always_inline)) -> bool {
        std::vector<int> act;
        for (int i = 0; i < n; ++i)
            if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
        const int m = static_cast<int>(act.size());
        const int nu = m + 1;
        const size_t un = static_cast<size_t>(n), unu = static_cast<size_t>(nu);
        const PhaseModel ml = stableRoots ? PhaseModel::Stable : PhaseModel::Liquid;
        const PhaseModel mv = stableRoots ? PhaseModel::Stable : PhaseModel::Vapour;
        std::vector<double> xn(un, 0.0), yn(un, 0.0), xs(un, 0.0), ys(un, 0.0), ln(un), vn(un), dPL(un), dPV(un),
            dNL(un * un), dNV(un * un), lT(un), vT(un), D(un), Jk(unu * unu), J(unu * unu), F(unu), dF(unu), du(unu),
            u(unu), uOld(unu), FOld(unu);
        for (int a = 0; a < m; ++a) u[static_cast<size_t>(a)] = lnKStart[static_cast<size_t>(act[static_cast<size_t>(a)])];
        u[static_cast<size_t>(m)] = std::log(thetaStart);
        double previous = std::numeric_limits<double>::infinity();
        bool known = false;  // Jk holds a Jacobian (analytic, then updated by Broyden's rule)
        int worse = 0;
        for (int step = 0; step < 16; ++step) {
            const double th = std::exp(u[static_cast<size_t>(m)]);
            if (!(th > lo && th < hi)) return false;
            const double T = temperatureUnknown ? th : fixed, P = temperatureUnknown ? fixed : th;
            double sx = 0.0, sy = 0.0, g = 0.0, kMax = 0.0;
            for (int a = 0; a < m; ++a) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
                const double K = std::exp(u[static_cast<size_t>(a)]);
                D[i] = 1.0 + beta * (K - 1.0);
                xn[i] = z[i] / D[i];
                yn[i] = beta == 1.0 ? z[i] : K * xn[i];
                if (!(xn[i] > 0.0) || !(yn[i] > 0.0) || !std::isfinite(yn[i])) return false;
                sx += xn[i];
                sy += yn[i];
                g += yn[i] - xn[i];
                kMax = std::max(kMax, std::fabs(u[static_cast<size_t>(a)]));
            }
            if (kMax < 1e-4) return false;  // towards the trivial solution
            for (int a = 0; a < m; ++a) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
                xs[i] = xn[i] / sx;
                ys[i] = yn[i] / sy;
            }
            m_evaluations += 2;
            if (known) {
                if (!m_thermo.LnPhi(ml, T, P, xs.data(), ln.data()) || !m_thermo.LnPhi(mv, T, P, ys.data(), vn.data()))
                    return false;
            } else if (!m_thermo.LnPhiDerivatives(ml, T, P, xs.data(), ln.data(), dPL.data(), dNL.data()) ||
                       !m_thermo.LnPhiDerivatives(mv, T, P, ys.data(), vn.data(), dPV.data(), dNV.data())) {
                return false;
            }
            if (!Finite(ln.data(), n) || !Finite(vn.data(), n)) return false;
            double err = 0.0;
            for (int a = 0; a < m; ++a) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
                F[static_cast<size_t>(a)] = u[static_cast<size_t>(a)] + vn[i] - ln[i];
                err = std::max(err, std::fabs(F[static_cast<size_t>(a)]));
            }
            F[static_cast<size_t>(m)] = g;
            if (std::fabs(g) < 1e-12 && err < tol) {
                r.residual = err;
                r.iterations = it + step;
                r.T = T;
                r.P = P;
                AddSaturationPhases(r, beta, mv, ys, vn, ml, xs, ln);
                return true;
            }
            const double fMax = std::max(err, std::fabs(g));
            if (known) {
                if (!(fMax < previous)) {
                    // The updated Jacobian has lost its way: the model's own
                    // from here, or give up.
                    if (++worse >= 2) return false;
                    known = false;
                    --step;
                    continue;
                }
                // Broyden's update: Jk += (dF - Jk du) du^T / (du^T du).
                double dd = 0.0;
                for (int k = 0; k < nu; ++k) {
                    du[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] - uOld[static_cast<size_t>(k)];
                    dd += du[static_cast<size_t>(k)] * du[static_cast<size_t>(k)];
                }
                if (!(dd > 0.0)) return false;
                for (int r0 = 0; r0 < nu; ++r0) {
                    double jd = 0.0;
                    for (int k = 0; k < nu; ++k) jd += Jk[static_cast<size_t>(r0 * nu + k)] * du[static_cast<size_t>(k)];
                    const double c = (F[static_cast<size_t>(r0)] - FOld[static_cast<size_t>(r0)] - jd) / dd;
                    for (int k = 0; k < nu; ++k) Jk[static_cast<size_t>(r0 * nu + k)] += c * du[static_cast<size_t>(k)];
                }
            } else {
                // The model's Jacobian; by T through a difference.
                if (temperatureUnknown) {
                    const double h = 1e-6 * T;
                    m_evaluations += 2;
                    if (!m_thermo.LnPhi(ml, T + h, P, xs.data(), lT.data()) ||
                        !m_thermo.LnPhi(mv, T + h, P, ys.data(), vT.data()) || !Finite(lT.data(), n) ||
                        !Finite(vT.data(), n))
                        return false;
                    for (int a = 0; a < m; ++a) {
                        const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
                        Jk[static_cast<size_t>(a * nu + m)] = T * ((vT[i] - vn[i]) - (lT[i] - ln[i])) / h;
                    }
                } else {
                    for (int a = 0; a < m; ++a) {
                        const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
                        Jk[static_cast<size_t>(a * nu + m)] = P * (dPV[i] - dPL[i]);
                    }
                }
                Jk[static_cast<size_t>(m * nu + m)] = 0.0;
                for (int b = 0; b < m; ++b) {
                    const size_t j = static_cast<size_t>(act[static_cast<size_t>(b)]);
                    const double K = std::exp(u[static_cast<size_t>(b)]);
                    // d y_j/d ln K_j and d x_j/d ln K_j (the amounts before normalising)
                    const double dy = beta == 1.0 ? 0.0 : yn[j] * (1.0 - beta) / D[j];
                    const double dx = -beta * K * xn[j] / D[j];
                    for (int a = 0; a < m; ++a) {
                        const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
                        Jk[static_cast<size_t>(a * nu + b)] =
                            (a == b ? 1.0 : 0.0) + dNV[i * un + j] * dy / sy - dNL[i * un + j] * dx / sx;
                    }
                    Jk[static_cast<size_t>(m * nu + b)] = dy - dx;
                }
                known = true;
            }
            worse = 0;
            previous = fMax;
            uOld = u;
            FOld = F;
            J = Jk;
            for (int k = 0; k < nu; ++k) dF[static_cast<size_t>(k)] = -F[static_cast<size_t>(k)];
            if (!DenseSolve(nu, J, dF)) return false;
            // At most 0.5 in ln K and 0.1 in ln T or ln P a step.
            double scale = 1.0;
            for (int k = 0; k < nu; ++k)
                scale = std::min(scale, (k < m ? 0.5 : 0.1) / std::max(std::fabs(dF[static_cast<size_t>(k)]), 1e-300));
            for (int k = 0; k < nu; ++k) u[static_cast<size_t>(k)] += scale * dF[static_cast<size_t>(k)];
        }
        return false;
    };
    DomEigenAccel accel(n, 2, true, false, false);
    accel.StartingIteration(5);
    accel.MaxAccelFrequency(5);
    // The noise check reads the last projection, which is kept only when
    // predictions are checked; without that check it refuses every step.
    accel.SetNoiseTolerance(0.0);
    for (; it < 10 * std::max(m_settings.maxIterations, 20); ++it) {
        double sx = 0.0, sy = 0.0;
        for (int i = 0; i < n; ++i) {
            const double K = std::exp(lnK[static_cast<size_t>(i)]);
            const double xi = z[static_cast<size_t>(i)] / (1.0 + beta * (K - 1.0));
            // (At a dew point the vapour is the feed itself.)
            const double yi = beta == 1.0 ? z[static_cast<size_t>(i)] : K * xi;
            x[static_cast<size_t>(i)] = xi;
            y[static_cast<size_t>(i)] = yi;
            sx += xi;
            sy += yi;
        }
        if (!(sx > 0.0) || !(sy > 0.0)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        for (int i = 0; i < n; ++i) {
            x[static_cast<size_t>(i)] /= sx;
            y[static_cast<size_t>(i)] /= sy;
        }
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        if (!lnKAt(T, P, pl, pv, lnKnew)) return Failed(CALVEX_E_PROPERTYFAILED);
        double err = 0.0, norm = 0.0;
        for (int i = 0; i < n; ++i) {
            if (z[static_cast<size_t>(i)] <= 0.0) continue;
            err = std::max(err, std::fabs(lnKnew[static_cast<size_t>(i)] - lnK[static_cast<size_t>(i)]));
            norm += lnKnew[static_cast<size_t>(i)] * lnKnew[static_cast<size_t>(i)];
        }
        const int positive = PositiveCount(z);
        if (positive > 1 && norm < 1e-8) return Failed(CALVEX_E_FLASHOUTOFREACH);  // the trivial solution
        // The saturation function; its derivative along 1/T or ln P only
        // where a Newton step takes it.
        g = 0.0;
        for (int i = 0; i < n; ++i) {
            const double zi = z[static_cast<size_t>(i)];
            if (zi <= 0.0) continue;
            const double K = std::exp(lnKnew[static_cast<size_t>(i)]);
            const double den = 1.0 + beta * (K - 1.0);
            g += zi * (K - 1.0) / den;
        }
        r.residual = err;
        lnK = lnKnew;
        // Settled: Newton's method finishes (once), where it can.
        if (!newtonTried && !blend && err < 1e-2 && positive > 1) {
            newtonTried = true;
            if (newton(lnK, theta)) return r;
        }
        // Near a critical point substitution crawls with one dominant
        // eigenvalue close to 1; its extrapolation removes that mode.
        if (err < 1e-3) {
            accel.Accelerate(lnK.data());
        } else {
            accel.Reset();
        }
        // g carries rounding noise of about 1e-13: 1e-12 closes sum y = 1 well
        // inside what the phases' fugacities can tell.
        if (std::fabs(g) < 1e-12 && err < tol) {
            converged = true;
            break;
        }
        // While the K values are far from those of the current T or P, a few
        // substitutions at fixed T or P come first: g is not yet to be trusted.
        // Once g has settled (within 2 % over a substitution) the K values
        // follow T or P closely enough for a Newton step.
        const bool settledG = substitutions >= 2 && std::fabs(g - gSubstituted) <= 0.02 * std::fabs(g);
        gSubstituted = g;
        if (err > 1e-2 && substitutions < 8 && !settledG) {
            ++substitutions;
            continue;
        }
        substitutions = 0;
        // Once the K values have settled and the last Newton step at least
        // halved g, the derivative taken within 1e-3 of T or P serves again
        // (a chord step, which converges as fast as the substitutions do).
        const bool keepSlope = slopeKept && err < 1e-2 && havePrevious && std::fabs(g) < 0.5 * std::fabs(gPrevious) &&
                               std::fabs(theta / thetaSlope - 1.0) < 1e-3;
        double dg = keepSlope ? dgKept : 0.0;
        if (!keepSlope) {
            const double h = temperatureUnknown ? 1e-5 * T : 1e-6 * P;
            if (!lnKAt(temperatureUnknown ? T + h : T, temperatureUnknown ? P : P + h, pl2, pv2, lnK2))
                return Failed(CALVEX_E_PROPERTYFAILED);
            for (int i = 0; i < n; ++i) {
                const double zi = z[static_cast<size_t>(i)];
                if (zi <= 0.0) continue;
                const double K = std::exp(lnKnew[static_cast<size_t>(i)]);
                const double den = 1.0 + beta * (K - 1.0);
                const double dlnK = (lnK2[static_cast<size_t>(i)] - lnKnew[static_cast<size_t>(i)]) / h;
                dg += zi * K / (den * den) * dlnK;
            }
            slopeKept = true;
            dgKept = dg;
            thetaSlope = theta;
        }
        if (dg == 0.0 || !std::isfinite(dg)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        double next;
        if (temperatureUnknown) {
            // Newton in 1/T, at most 5 % per step.
            const double inv = 1.0 / theta;
            const double dgdinv = -dg * theta * theta;
            double ninv = inv - g / dgdinv;
            ninv = std::clamp(ninv, inv * 0.95, inv * 1.05);
            next = 1.0 / ninv;
        } else {
            const double dglnP = dg * theta;
            const double step = std::clamp(-g / dglnP, -0.3, 0.3);
            next = theta * std::exp(step);
        }
        // Two iterates on either side of the root bracket it: a step that
        // leaves the bracket is replaced by its midpoint, which ends the
        // see-saw of substitution and Newton between two pressures.
        if (havePrevious && (g > 0.0) != (gPrevious > 0.0)) {
            const double a = std::min(thetaPrevious, theta), b = std::max(thetaPrevious, theta);
            if (!(next > a && next < b)) next = temperatureUnknown ? 2.0 / (1.0 / a + 1.0 / b) : std::sqrt(a * b);
        }
        havePrevious = true;
        thetaPrevious = theta;
        gPrevious = g;
        if (next < lo || next > hi) {
            if (theta <= lo || theta >= hi) return Failed(CALVEX_E_FLASHOUTOFREACH);
            next = std::clamp(next, lo, hi);
        }
        theta = next;
    }
    r.iterations = it;
    if (!converged) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    r.T = temperatureUnknown ? theta : fixed;
    r.P = temperatureUnknown ? fixed : theta;
    AddSaturationPhases(r, beta, stableRoots ? PhaseModel::Stable : PhaseModel::Vapour, y, pv,
                        stableRoots ? PhaseModel::Stable : PhaseModel::Liquid, x, pl);
    return r;
}

// ---------------------------------------------------------------------------
// Saturation by continuation: the curve of phase fraction beta traced from a
// point at low pressure, which substitution finds readily, to the given T or
// P. Each point solves F = 0 by Newton's method in u = (ln K of the
// components present, ln T, ln P):
//   F_i = ln K_i + ln phi_i(y) - ln phi_i(x),  F_m = sum (y_i - x_i),
//   F_m+1 = u_s - S,
// x_i = z_i/(1 + beta (K_i - 1)), y_i = K_i x_i, with the specified
// variable u_s the one that changes fastest along the curve (Michelsen's
// envelope method). Near the critical point that is one of the ln K, whose
// step jumps over zero, so that the trivial solution K = 1, which satisfies
// every equation but the one fixing u_s, is never approached.

namespace {

// Row r of the elimination less f times the pivot's row, over the columns
// from c on (rows that do not overlap: the compiler may take two or four at
// a time, each element the same product and difference as one by one).
inline void EliminateRow(double* __restrict row, const double* __restrict pivotRow, double f, size_t from,
                         size_t n) {
    for (size_t k = from; k < n; ++k) row[k] -= f * pivotRow[k];
}

// Solves a x = b by Gaussian elimination with partial pivoting (a row-major,
// n x n, overwritten); false for a singular matrix. (Built for AVX2 as well,
// without fused multiply-add: the same values either way.)
__attribute__((target_clones("avx2", "default"))) bool DenseSolve(int n, std::vector<double>& av,
                                                                  std::vector<double>& bv) {
    const size_t un = static_cast<size_t>(n);
    double* a = av.data();
    double* b = bv.data();
    for (size_t c = 0; c < un; ++c) {
        // The first row of the largest |a_rc| (the same comparisons as
        // against a_pc read afresh).
        size_t p = c;
        double largest = std::fabs(a[c * un + c]);
        for (size_t r = c + 1; r < un; ++r) {
            const double v = std::fabs(a[r * un + c]);
            if (v > largest) {
                largest = v;
                p = r;
            }
        }
        if (!(largest > 1e-300)) return false;
        if (p != c) {
            for (size_t k = 0; k < un; ++k) std::swap(a[p * un + k], a[c * un + k]);
            std::swap(b[p], b[c]);
        }
        const double* pivotRow = a + c * un;
        const double pivot = pivotRow[c], bc = b[c];
        for (size_t r = c + 1; r < un; ++r) {
            double* row = a + r * un;
            const double f = row[c] / pivot;
            if (f == 0.0) continue;
            EliminateRow(row, pivotRow, f, c, un);
            b[r] -= f * bc;
        }
    }
    for (size_t c = un; c-- > 0;) {
        const double* row = a + c * un;
        double s = b[c];
        for (size_t k = c + 1; k < un; ++k) s -= row[k] * b[k];
        b[c] = s / row[c];
    }
    return Finite(b, n);
}

}  // namespace

FlashResult FlashEngine::SaturationByTrace(bool temperatureUnknown, double fixed, double beta,
                                           const std::vector<double>& z, double guess) {
    const int n = m_nc;
    const size_t un = static_cast<size_t>(n);
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    if (m < 2 || !(fixed > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    const int nu = m + 2, iT = m, iP = m + 1;
    const size_t unu = static_cast<size_t>(nu);
    const bool same = m_thermo.SameFormulation();
    const double lnTlo = std::log(std::max(m_settings.TMin, 1.0)), lnThi = std::log(m_settings.TMax);
    const double lnPlo = std::log(m_settings.PMin), lnPhi = std::log(m_settings.PMax);
    std::vector<double> x(un, 0.0), y(un, 0.0), px(un), py(un);
    PhaseModel mx = PhaseModel::Liquid, my = PhaseModel::Vapour;

    // The residuals of u with u_s specified at S. The phases of the last u
    // evaluated are kept (x, y, their models and ln phi): Newton's method,
    // its Jacobian and the tangent ask for the same u in turn, and only the
    // row that fixes the specified variable differs.
    std::vector<double> lastU, lastF(static_cast<size_t>(m + 1));
    auto residual = [&](const std::vector<double>& u, int s, double S, std::vector<double>& F) -> bool {
        if (!(u[iT] > lnTlo && u[iT] < lnThi && u[iP] > lnPlo && u[iP] < lnPhi)) return false;
        if (u == lastU) {
            std::copy(lastF.begin(), lastF.end(), F.begin());
            F[static_cast<size_t>(m + 1)] = u[static_cast<size_t>(s)] - S;
            return true;
        }
        lastU.clear();
        const double T = std::exp(u[iT]), P = std::exp(u[iP]);
        double sx = 0.0, sy = 0.0, g = 0.0;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            const double K = std::exp(u[static_cast<size_t>(a)]);
            x[i] = z[i] / (1.0 + beta * (K - 1.0));
            y[i] = K * x[i];
            if (!(x[i] > 0.0) || !(y[i] > 0.0) || !std::isfinite(y[i])) return false;
            sx += x[i];
            sy += y[i];
            g += y[i] - x[i];
        }
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            x[i] /= sx;
            y[i] /= sy;
        }
        mx = same ? PhaseModel::Stable : PhaseModel::Liquid;
        my = same ? PhaseModel::Stable : PhaseModel::Vapour;
        if (!EvalPhase(mx, false, T, P, x.data(), px.data())) return false;
        if (!EvalPhase(my, false, T, P, y.data(), py.data())) return false;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            F[static_cast<size_t>(a)] = u[static_cast<size_t>(a)] + py[i] - px[i];
        }
        F[static_cast<size_t>(m)] = g;
        F[static_cast<size_t>(m + 1)] = u[static_cast<size_t>(s)] - S;
        std::copy(F.begin(), F.begin() + m + 1, lastF.begin());
        lastU = u;
        return true;
    };
    // (A: J as the dense solve overwrites it.)
    std::vector<double> F(unu), Ft(unu), Fb(unu), ut(unu), J(unu * unu), A(unu * unu), rhs(unu);
    // The Jacobian at u (F its residuals) by forward differences; close to
    // the critical point, where the columns of T and P shrink with ln K and
    // the Jacobian is nearly singular, by central differences over steps
    // wide enough that the rounding of ln phi does not show in them.
    // Where the model gives ln phi with its derivatives by P and the mole
    // numbers, the columns of ln K and ln P are the model's own and only
    // that of ln T is taken by differences (as above).
    std::vector<double> dPx(un), dPy(un), dNx(un * un), dNy(un * un), lnx(un), lny(un), Fx(un), Fy(un), up(un),
        down(un);
    bool analytic = true;
    auto analyticJacobian = [&](const std::vector<double>& u, int s, bool central) -> bool {
        if (!residual(u, s, u[static_cast<size_t>(s)], F)) return false;
        const double T = std::exp(u[iT]), P = std::exp(u[iP]);
        m_evaluations += 2;
        if (!m_thermo.LnPhiDerivatives(mx, T, P, x.data(), lnx.data(), dPx.data(), dNx.data()) ||
            !m_thermo.LnPhiDerivatives(my, T, P, y.data(), lny.data(), dPy.data(), dNy.data()) ||
            !Finite(lnx.data(), n) || !Finite(lny.data(), n))
            return false;
        // The ln T column: both phases at their compositions, T moved.
        const double h = (central ? 1e-5 : 1e-7) * std::max(1.0, std::fabs(u[iT]));
        auto lnKAtT = [&](double lnT, std::vector<double>& out) -> bool {
            PhaseModel a = mx, b = my;
            if (!EvalPhase(a, false, std::exp(lnT), P, x.data(), Fx.data()) ||
                !EvalPhase(b, false, std::exp(lnT), P, y.data(), Fy.data()))
                return false;
            for (size_t i = 0; i < un; ++i) out[i] = Fy[i] - Fx[i];
            return true;
        };
        if (!lnKAtT(u[iT] + h, up)) return false;
        if (central) {
            if (!lnKAtT(u[iT] - h, down)) return false;
        } else {
            for (size_t i = 0; i < un; ++i) down[i] = lny[i] - lnx[i];
        }
        double sx = 0.0, sy = 0.0;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            const double K = std::exp(u[static_cast<size_t>(a)]);
            const double xi = z[i] / (1.0 + beta * (K - 1.0));
            sx += xi;
            sy += K * xi;
        }
        std::fill(J.begin(), J.end(), 0.0);
        for (int b = 0; b < m; ++b) {
            const size_t j = static_cast<size_t>(act[static_cast<size_t>(b)]);
            const double K = std::exp(u[static_cast<size_t>(b)]);
            const double D = 1.0 + beta * (K - 1.0);
            const double xj = z[j] / D, yj = K * xj;
            // d y_j/d ln K_j and d x_j/d ln K_j (the amounts before normalising)
            const double dy = yj * (1.0 - beta) / D, dx = -beta * K * xj / D;
            for (int a = 0; a < m; ++a) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
                J[static_cast<size_t>(a * nu + b)] =
                    (a == b ? 1.0 : 0.0) + dNy[i * un + j] * dy / sy - dNx[i * un + j] * dx / sx;
            }
            J[static_cast<size_t>(m * nu + b)] = dy - dx;
        }
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            J[static_cast<size_t>(a * nu + iT)] = (up[i] - down[i]) / (central ? 2.0 * h : h);
            J[static_cast<size_t>(a * nu + iP)] = P * (dPy[i] - dPx[i]);
        }
        J[static_cast<size_t>((m + 1) * nu + s)] = 1.0;
        return true;
    };
    auto jacobianOf = [&](const std::vector<double>& u, int s, double S) -> bool {
        double kMax = 0.0;
        for (int a = 0; a < m; ++a) kMax = std::max(kMax, std::fabs(u[static_cast<size_t>(a)]));
        const bool central = kMax < 0.05;
        if (analytic) {
            if (analyticJacobian(u, s, central)) return residual(u, s, S, F);
            analytic = false;
        }
        for (int k = 0; k < nu; ++k) {
            ut = u;
            const double h = (central ? 1e-5 : 1e-7) * std::max(1.0, std::fabs(u[static_cast<size_t>(k)]));
            ut[static_cast<size_t>(k)] += h;
            if (!residual(ut, s, S, Ft)) return false;
            if (central) {
                ut[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] - h;
                if (!residual(ut, s, S, Fb)) return false;
            }
            for (int r = 0; r < nu; ++r)
                J[static_cast<size_t>(r * nu + k)] =
                    central ? (Ft[static_cast<size_t>(r)] - Fb[static_cast<size_t>(r)]) / (2.0 * h)
                            : (Ft[static_cast<size_t>(r)] - F[static_cast<size_t>(r)]) / h;
        }
        return residual(u, s, S, F);
    };
    // Where J was last worked out (its row of the specified variable that
    // of u_jS), for the tangent at the point Newton's method ends on.
    std::vector<double> jU;
    int jS = -1;
    auto jacobian = [&](const std::vector<double>& u, int s, double S) -> bool {
        jS = -1;
        if (!jacobianOf(u, s, S)) return false;
        jU = u;
        jS = s;
        return true;
    };
    auto norm = [](const std::vector<double>& v) {
        double e = 0.0;
        for (double t : v) e = std::max(e, std::fabs(t));
        return e;
    };
    // Newton on u with u_s = S; the iterations taken, or -1.
    // The first step takes the last Jacobian computed as it stands (most
    // often that of the point before, whose tangent predicted this one), its
    // row of the specified variable put right; where that step does not
    // lower the residuals it is taken back, and the Jacobian computed afresh
    // as for every later step. Newton's method ends on the same tolerance
    // either way.
    // Once a step has brought the residuals below 1e-6 the Jacobian it was
    // taken with serves for the next steps as well (it changes over a step
    // that short by far less than it converges): each cuts the residuals by
    // some 1e-3 for two model calls where a Jacobian costs their
    // derivatives and more. Those steps count as one iteration together, as
    // the one step of a fresh Jacobian they stand for. Not beside the
    // critical point (every |ln K| below 0.05), where the Jacobian is nearly
    // singular and changes fast.
    bool jKnown = false;
    std::vector<double> uBack(unu);
    auto solve = [&](std::vector<double>& u, int s, double S) -> int {
        u[static_cast<size_t>(s)] = S;
        if (!residual(u, s, S, F)) return -1;
        double before = std::numeric_limits<double>::infinity();
        bool lastChord = false;
        int late = 0;  // chord steps after the first iteration
        for (int it = 0; it < 25; ++it) {
            double kMax = 0.0;
            for (int a = 0; a < m; ++a) kMax = std::max(kMax, std::fabs(u[static_cast<size_t>(a)]));
            if (kMax < 1e-5) return -1;  // fallen onto the trivial solution
            double now = norm(F);
            if (now < 1e-11) return it - std::max(late - 1, 0);
            bool chord = jKnown && it == 0;
            if (it > 0 && now < 1e-6 && kMax >= 0.05 && (!lastChord || now < 1e-2 * before)) {
                chord = true;
                ++late;
            }
            if (lastChord && !(now <= before)) {
                u = uBack;
                if (!residual(u, s, S, F)) return -1;
                now = before;
                chord = false;
            }
            if (chord) {
                for (int k = 0; k < nu; ++k) J[static_cast<size_t>((m + 1) * nu + k)] = k == s ? 1.0 : 0.0;
                if (jS >= 0) jS = s;
            } else {
                if (!jacobian(u, s, S)) return -1;
                jKnown = true;
            }
            uBack = u;
            before = now;
            lastChord = chord;
            for (int r = 0; r < nu; ++r) rhs[static_cast<size_t>(r)] = -F[static_cast<size_t>(r)];
            A = J;
            if (!DenseSolve(nu, A, rhs)) return -1;
            double scale = 1.0;
            for (int k = 0; k < nu; ++k) {
                const double cap = k < m ? 1.0 : 0.1;
                scale = std::min(scale, cap / std::max(std::fabs(rhs[static_cast<size_t>(k)]), 1e-300));
            }
            for (int k = 0; k < nu; ++k) u[static_cast<size_t>(k)] += scale * rhs[static_cast<size_t>(k)];
            if (!residual(u, s, S, F)) return -1;
        }
        return norm(F) < 1e-9 ? 25 : -1;
    };

    // The start: the point of this phase fraction at a low pressure, 300 kPa
    // first (far below the critical pressure of a mixture whose curve asks
    // for the trace, and some steps nearer to it than lower pressures).
    const double target = std::log(fixed);
    const int it0 = temperatureUnknown ? iP : iT;  // the given variable
    std::vector<double> u(unu);
    bool started = false;
    for (double P0 : {300.0, 50.0, 10.0, 1.0}) {
        if (P0 < m_settings.PMin || P0 > m_settings.PMax) continue;
        FlashResult s = FlashSaturation(true, P0, beta, z, guess);
        if (FAILED(s.hr) || s.phases.size() != 2) continue;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            u[static_cast<size_t>(a)] = SafeLog(s.phases[0].x[i]) - SafeLog(s.phases[1].x[i]);
        }
        u[iT] = std::log(s.T);
        u[iP] = std::log(s.P);
        if (solve(u, iP, u[iP]) >= 0) {
            started = true;
            break;
        }
    }
    if (!started) return Failed(CALVEX_E_FLASHOUTOFREACH);
    // The point of the given T or P solved from a start on the curve that
    // holds it already to rounding: Newton's method in the given variable
    // then moves it no further than that, and the incipient phase keeps the
    // ln K it had on the curve (a start further off can slide onto the
    // trivial solution near a critical point).
    auto finish = [&](std::vector<double> from) -> FlashResult {
        // On the curve already (to what Newton's method reaches there with
        // a Jacobian by differences): the given value is put in exactly.
        // Else Newton's method, which must not move ln K.
        std::vector<double> onCurve = from;
        from[static_cast<size_t>(it0)] = target;
        if (!residual(from, it0, target, F)) return Failed(CALVEX_E_PROPERTYFAILED);
        if (norm(F) >= 1e-9) {
            if (solve(from, it0, target) < 0) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            double kCurve = 0.0, moved = 0.0;
            for (int a = 0; a < m; ++a) {
                kCurve = std::max(kCurve, std::fabs(onCurve[static_cast<size_t>(a)]));
                moved = std::max(moved,
                                 std::fabs(from[static_cast<size_t>(a)] - onCurve[static_cast<size_t>(a)]));
            }
            if (moved > 0.1 * kCurve) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        }
        if (!residual(from, it0, target, F)) return Failed(CALVEX_E_PROPERTYFAILED);
        FlashResult r;
        r.T = temperatureUnknown ? std::exp(from[iT]) : fixed;
        r.P = temperatureUnknown ? fixed : std::exp(from[iP]);
        r.residual = norm(F);
        AddSaturationPhases(r, beta, my, y, py, mx, x, px);
        return r;
    };
    // The tangent du/dS at a point of the curve along S = u_s: J t = e_last,
    // so that t_s = 1.
    auto tangentOfJ = [&](std::vector<double>& t) -> bool {
        std::fill(t.begin(), t.end(), 0.0);
        t[static_cast<size_t>(nu - 1)] = 1.0;
        A = J;
        return DenseSolve(nu, A, t);
    };
    auto tangentAt = [&](const std::vector<double>& at, int sv, std::vector<double>& t) -> bool {
        return residual(at, sv, at[static_cast<size_t>(sv)], F) && jacobian(at, sv, at[static_cast<size_t>(sv)]) &&
               tangentOfJ(t);
    };
    // The same at the point Newton's method has just ended on: the Jacobian
    // of its last iteration serves for the tangent (which only predicts the
    // next point), worked out a step of 1e-5 or less before it, or away from
    // the critical point (some |ln K| of 0.05 or more) within 1e-3 of it (a
    // step or two before, the last of them chords).
    auto tangentAtEnd = [&](const std::vector<double>& at, int sv, std::vector<double>& t) -> bool {
        double kAt = 0.0;
        for (int a = 0; a < m; ++a) kAt = std::max(kAt, std::fabs(at[static_cast<size_t>(a)]));
        const double within = kAt >= 0.05 ? 1e-3 : 1e-5;
        double gap = jS == sv && jU.size() == unu ? 0.0 : 1.0;
        for (int k = 0; k < nu && gap <= within; ++k)
            gap = std::max(gap, std::fabs(at[static_cast<size_t>(k)] - jU[static_cast<size_t>(k)]));
        return gap <= within ? tangentOfJ(t) : tangentAt(at, sv, t);
    };

    // Along the curve from low pressure upwards. Each step fixes the
    // variable that changes fastest; towards the critical point, where every
    // ln K tends to zero, that is one of the ln K, and the steps approach
    // zero geometrically before the last one steps over it: every point
    // solved keeps |ln K| well away from the trivial solution.
    constexpr double kNearCritical = 1e-3;  // |ln K| of the fixed K at which the trace steps over
    int s = iP;
    double ds = 0.6;  // the first step as long as the caps below allow
    std::vector<double> tangent(unu), tNew(unu), previousStep(unu, 0.0), uNew(unu), along(unu);
    previousStep[iP] = target >= u[static_cast<size_t>(it0)] ? 1.0 : -1.0;
    if (!tangentAt(u, s, tangent)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    for (int step = 0; step < 400; ++step) {
        // The fastest-changing variable becomes the fixed one, stepping
        // on in the direction of the last step.
        // Close to the critical point the ln K alone are fixed: the curve
        // runs on through it in each of them.
        double kNow = 0.0;
        for (int a = 0; a < m; ++a) kNow = std::max(kNow, std::fabs(u[static_cast<size_t>(a)]));
        const int choices = kNow < 0.05 ? m : nu;
        int best = s < choices ? s : 0;
        for (int k = 0; k < choices; ++k)
            if (std::fabs(tangent[static_cast<size_t>(k)]) > std::fabs(tangent[static_cast<size_t>(best)])) best = k;
        const double ratio = tangent[static_cast<size_t>(best)];
        for (double& t : tangent) t /= ratio;
        ds = std::fabs(ds * ratio);
        double dot = 0.0;
        for (int k = 0; k < nu; ++k) dot += tangent[static_cast<size_t>(k)] * previousStep[static_cast<size_t>(k)];
        const double dir = dot >= 0.0 ? 1.0 : -1.0;
        s = best;
        // At most 1 in ln T and ln P per step, and in ln K 0.5 or, far
        // from the critical point where the ln K change smoothly, 0.3 of the
        // largest |ln K|: Newton's method from the tangent's prediction then
        // converges in three or four iterations.
        const double capK = std::max(0.5, 0.3 * kNow), capTP = 1.0;
        for (int k = 0; k < nu; ++k) {
            const double cap = k < m ? capK : capTP;
            ds = std::min(ds, cap / std::max(std::fabs(tangent[static_cast<size_t>(k)]), 1e-300));
        }
        int iterations = -1;
        for (int tries = 0; tries < 12; ++tries) {
            for (int k = 0; k < nu; ++k)
                uNew[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] + dir * ds * tangent[static_cast<size_t>(k)];
            // A fixed ln K heading for zero (the critical point) goes at most
            // three quarters of the way there, not below 1e-3, and over it
            // from there.
            if (s < m) {
                const double from = u[static_cast<size_t>(s)], to = uNew[static_cast<size_t>(s)];
                if (from * to <= 0.0 || std::fabs(to) < 0.25 * std::fabs(from)) {
                    const double land = std::fabs(0.25 * from) >= kNearCritical ? 0.25 * from : -from;
                    const double scale = (land - from) / (to - from);
                    for (int k = 0; k < nu; ++k)
                        uNew[static_cast<size_t>(k)] =
                            u[static_cast<size_t>(k)] + scale * (uNew[static_cast<size_t>(k)] - u[static_cast<size_t>(k)]);
                }
            }
            iterations = solve(uNew, s, uNew[static_cast<size_t>(s)]);
            if (iterations >= 0) break;
            ds *= 0.5;
        }
        if (iterations < 0 || !tangentAtEnd(uNew, s, tNew)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        // Beyond the critical point the ln K have turned round together: the
        // incipient phase is of the other kind, a bubble curve has become a
        // dew curve, and the point asked for lies before it or not at all.
        // (Away from it a single ln K may pass zero.) The critical point
        // lies where the ln K of the chord between the two points are least.
        double kk = 0.0, kn = 0.0, dd = 0.0;
        for (int a = 0; a < m; ++a) {
            const double from = u[static_cast<size_t>(a)], to = uNew[static_cast<size_t>(a)];
            kk += from * to;
            kn += from * from;
            dd += (to - from) * (to - from);
        }
        const bool critical = kk < 0.0;
        if (critical && kNow > 10.0 * kNearCritical && ds > 1e-9) {
            // Over the critical point from further off: shorter steps
            // approach it first.
            ds *= 0.25;
            continue;
        }
        const double tCritical = critical ? (kn - kk) / dd : 2.0;
        const double a = u[static_cast<size_t>(it0)] - target, b = uNew[static_cast<size_t>(it0)] - target;
        if (a == 0.0) return finish(u);
        // The point of the curve at the fraction t of the step (u_s fixed there).
        auto pointAt = [&](double t, std::vector<double>& out) -> bool {
            for (int k = 0; k < nu; ++k)
                out[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] +
                                              t * (uNew[static_cast<size_t>(k)] - u[static_cast<size_t>(k)]);
            return solve(out, s, out[static_cast<size_t>(s)]) >= 0;
        };
        auto given = [&](double t, double& value) -> bool {
            if (!pointAt(t, along)) return false;
            value = along[static_cast<size_t>(it0)] - target;
            return true;
        };
        // The given variable's root between the fractions t0 and t1 of the
        // step, each point on the curve.
        auto finishBetween = [&](double t0, double t1, double f0, double f1) -> FlashResult {
            // Beside the critical point (every |ln K| below 0.05) a point of
            // the curve at a fixed ln K holds the given variable only to the
            // rounding of a nearly singular system (some 1e-6 in ln T), and a
            // bracket narrowed below that follows the noise: the point at the
            // secant's fraction, finished by Newton's method in the given
            // variable, is the answer where that converges.
            if (kNow < 0.05) {
                const double t = t0 + (t1 - t0) * f0 / (f0 - f1);
                if (pointAt(t, along)) {
                    FlashResult r = finish(along);
                    if (SUCCEEDED(r.hr)) return r;
                }
            }
            double root = t1;
            if (!Brent(given, t0, t1, f0, f1, 1e-14, 100, root) || !pointAt(root, along))
                return Failed(CALVEX_E_FLASHNOTCONVERGED);
            return finish(along);
        };
        if (critical) {
            // A step over the critical point spans ln K of 1e-3 or less:
            // the given value, where the step passes it before the critical
            // point, is found from the point between.
            if ((a < 0.0) == (b < 0.0) && b != 0.0) return Failed(CALVEX_E_FLASHOUTOFREACH);
            const double t = a / (a - b);
            if (t > tCritical) return Failed(CALVEX_E_FLASHOUTOFREACH);
            if (!pointAt(t, along)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            return finish(along);
        }
        if ((a < 0.0) != (b < 0.0) || b == 0.0) return finishBetween(0.0, 1.0, a, b);
        // The given variable may turn within the step (a cricondenbar or
        // cricondentherm) and pass the given value and back: where its
        // rate along the step changes sign, its extreme value is looked at.
        const double da = dir * tangent[static_cast<size_t>(it0)], db = dir * tNew[static_cast<size_t>(it0)];
        if ((da > 0.0) != (db > 0.0) && (da > 0.0) == (a < 0.0)) {
            auto rate = [&](double t, double& value) -> bool {
                if (!pointAt(t, along) || !tangentAt(along, s, tNew)) return false;
                value = dir * tNew[static_cast<size_t>(it0)];
                return true;
            };
            // The given variable is flat at its extreme: the turn to 1e-8 of
            // the step puts its extreme value within some 1e-16 of the step's
            // change in it (the rate's own rounding keeps a bracket much
            // tighter from closing).
            double turn = 0.5;
            double fTurn = 0.0;
            if (Brent(rate, 0.0, 1.0, da, db, 1e-8, 100, turn) && given(turn, fTurn) &&
                ((fTurn < 0.0) != (a < 0.0) || fTurn == 0.0))
                return finishBetween(0.0, turn, a, fTurn);
            if (!tangentAt(uNew, s, tNew)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        }
        for (int k = 0; k < nu; ++k)
            previousStep[static_cast<size_t>(k)] = uNew[static_cast<size_t>(k)] - u[static_cast<size_t>(k)];
        u = uNew;
        tangent = tNew;
        if (iterations <= 3) ds *= 1.5;
        // The curve has left the range of T and P.
        if (u[iT] <= lnTlo + 1e-3 || u[iT] >= lnThi - 1e-3 || u[iP] <= lnPlo + 1e-3 || u[iP] >= lnPhi - 1e-3) break;
    }
    return Failed(CALVEX_E_FLASHOUTOFREACH);
}

FlashResult FlashEngine::Saturation(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                                    double guess) {
    FlashResult r = FlashSaturation(temperatureUnknown, fixed, beta, z, guess);
    if (r.hr == CALVEX_E_PROPERTYFAILED) return r;
    if (SUCCEEDED(r.hr) && RightWayRound(r) && !NearCritical(r, z)) return r;
    // Substitution from Wilson's K values ends on the trivial solution or a
    // bound where the curve of one equation of state nears its critical
    // point, or on the point of the other kind beyond it: trace the curve
    // instead. Close to the critical point substitution may also settle
    // beside the trivial solution (K within 1e-4 of 1, inside the envelope):
    // a point it finds there is taken from the trace, which follows the
    // curve and keeps its ln K.
    // (An activity liquid beside a vapour model has no critical point; where
    // substitution fails there, the liquid is most often splitting.)
    if (!m_thermo.SameFormulation()) return r;
    FlashResult t = SaturationByTrace(temperatureUnknown, fixed, beta, z, guess);
    if (SUCCEEDED(t.hr) && !RightWayRound(t)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    // The trace's failure where it found the curve to end before the given
    // value (no bubble point above the critical temperature) is the answer.
    if (SUCCEEDED(t.hr) || SUCCEEDED(r.hr) || t.hr == CALVEX_E_FLASHOUTOFREACH) return t;
    return r;
}

bool FlashEngine::NearCritical(const FlashResult& r, const std::vector<double>& z) const {
    if (!m_thermo.SameFormulation() || r.phases.size() != 2 || PositiveCount(z) < 2) return false;
    double lnK = 0.0;
    for (size_t i = 0; i < z.size(); ++i)
        if (z[i] > 0.0) lnK = std::max(lnK, std::fabs(SafeLog(r.phases[0].x[i]) - SafeLog(r.phases[1].x[i])));
    return lnK < 0.05;
}

bool FlashEngine::RightWayRound(const FlashResult& r) {
    // Of one formulation, the phase the solver treats as the vapour is the
    // lighter: a bubble point whose incipient phase is the denser is a dew
    // point of the feed (beyond the critical point), and the reverse. Light
    // molecules may make the lighter phase the one of smaller molar volume
    // (CO2 beside n-dodecane): the phases are compared by mass density.
    if (!m_thermo.SameFormulation() || r.phases.size() != 2) return true;
    double rV = 0.0, rL = 0.0;
    if (!Density(r.T, r.P, r.phases[0], rV) || !Density(r.T, r.P, r.phases[1], rL)) return true;
    return rV <= rL;
}

bool FlashEngine::Density(double T, double P, const FlashPhase& p, double& rho) {
    PhaseModel m = p.model;
    double V = 0.0;
    if (!m_thermo.Volume(m, T, P, p.x.data(), V) || !(V > 0.0)) return false;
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

// ln K of a split of two phases: the lighter phase's ln x over the denser's.
// False where the split is not of two phases or a density fails.
bool FlashEngine::PairLnK(const FlashResult& two, std::vector<double>& lnK) {
    const int light = LightestPhase(two);
    if (two.phases.size() != 2 || light < 0) return false;
    const FlashPhase& V = two.phases[static_cast<size_t>(light)];
    const FlashPhase& L = two.phases[static_cast<size_t>(1 - light)];
    lnK.assign(static_cast<size_t>(m_nc), 0.0);
    for (size_t i = 0; i < lnK.size(); ++i) lnK[i] = SafeLog(V.x[i]) - SafeLog(L.x[i]);
    return true;
}

int FlashEngine::LightestPhase(const FlashResult& r, bool densest) {
    int best = -1;
    double bestRho = 0.0;
    for (size_t k = 0; k < r.phases.size(); ++k) {
        double rho = 0.0;
        if (!Density(r.T, r.P, r.phases[k], rho)) return -1;
        if (best < 0 || (densest ? rho > bestRho : rho < bestRho)) {
            best = static_cast<int>(k);
            bestRho = rho;
        }
    }
    return best;
}

FlashResult FlashEngine::LiquidSplit(double T, double P, const std::vector<double>& z) {
    const bool saved = m_liquidOnly;
    const int savedPhases = m_settings.maxPhases;
    m_liquidOnly = true;
    m_settings.maxPhases = std::min(savedPhases, 2);
    FlashResult r = FlashPT(T, P, z);
    m_liquidOnly = saved;
    m_settings.maxPhases = savedPhases;
    for (FlashPhase& p : r.phases) p.label = PhaseLabel::Liquid;
    return r;
}

FlashResult FlashEngine::BubbleWithLiquidSplit(FlashResult single, bool temperatureUnknown, double fixed,
                                               const std::vector<double>& z) {
    // Only a bubble point (no vapour yet) of a feed that may split into two
    // liquids, with room for three phases, is looked at again.
    if (FAILED(single.hr) || single.phases.size() != 2 || single.phases[0].fraction != 0.0 ||
        m_settings.maxPhases < 3)
        return single;
    // The answer's certificate tests the liquid's tangent plane from the
    // full set of trials, liquid ones among them: where it stands no second
    // liquid splits off, and the certificate is kept for the answer.
    if (CertifySaturation(single, 0.0, z).Sound()) return single;
    // The incipient vapour lies on the liquid's tangent plane: a trial
    // liquid bound for it shows no split.
    m_knownPhase = &single.phases[0].x;
    FlashResult split = LiquidSplit(single.T, single.P, z);
    m_knownPhase = nullptr;
    if (FAILED(split.hr) || split.phases.size() < 2) return single;
    // The feed is two liquids at its one-liquid bubble point: the bubble
    // point is where the vapour in equilibrium with both liquids is
    // incipient, sum_i x1_i K_i = 1 along the liquid split. Bracketing on T
    // (g rises with T) or ln P (g falls with P).
    const int n = m_nc;
    std::vector<double> y;
    FlashResult last;
    auto g = [&](double theta, double& value) -> bool {
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        last = LiquidSplit(T, P, z);
        if (FAILED(last.hr)) return false;
        const FlashPhase& L = last.phases[0];
        double sum = 1.0;
        y = L.x;
        if (!IncipientVapour(T, P, L, y, sum)) return false;
        value = temperatureUnknown ? sum - 1.0 : 1.0 - sum;
        return true;
    };
    double a = temperatureUnknown ? single.T : single.P;
    double fa = 0.0;
    if (!g(a, fa)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    // Below the one-liquid bubble point of the split feed lies the answer:
    // step away from it until g changes sign.
    double step = temperatureUnknown ? -2.0 : 0.05;
    double b = a, fb = fa;
    for (int k = 0; k < 60 && (fa > 0.0) == (fb > 0.0); ++k) {
        a = b;
        fa = fb;
        b = temperatureUnknown ? a + (fa > 0.0 ? step : -step) : a * std::exp(fa > 0.0 ? step : -step);
        if (!g(b, fb)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        step *= 1.3;
    }
    if ((fa > 0.0) == (fb > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    double root = b;
    if (!Brent(g, a, b, fa, fb, temperatureUnknown ? 1e-10 : 1e-10 * a, 200, root)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    double fr = 0.0;
    if (!g(root, fr) || last.phases.size() < 2) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    FlashResult r;
    r.T = temperatureUnknown ? root : fixed;
    r.P = temperatureUnknown ? fixed : root;
    FlashPhase V;
    V.label = PhaseLabel::Vapour;
    V.model = PhaseModel::Vapour;
    double s = 0.0;
    for (double v : y) s += v;
    for (double& v : y) v /= s;
    V.x = y;
    PhaseModel mv = PhaseModel::Vapour;
    V.lnPhi.assign(static_cast<size_t>(n), 0.0);
    if (!EvalPhase(mv, false, r.T, r.P, V.x.data(), V.lnPhi.data())) return Failed(CALVEX_E_PROPERTYFAILED);
    V.fraction = 0.0;
    r.phases.push_back(std::move(V));
    for (FlashPhase& p : last.phases) r.phases.push_back(std::move(p));
    return r;
}

bool FlashEngine::IncipientVapour(double T, double P, const FlashPhase& L, std::vector<double>& y, double& sum) {
    const size_t n = static_cast<size_t>(m_nc);
    std::vector<double> pv(n);
    sum = 1.0;
    for (int it = 0; it < 500; ++it) {
        double s = 0.0;
        for (double v : y) s += v;
        for (double& v : y) v /= s;
        PhaseModel mv = PhaseModel::Vapour;
        if (!EvalPhase(mv, false, T, P, y.data(), pv.data())) return false;
        double change = 0.0;
        sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const double yi = L.x[i] * std::exp(L.lnPhi[i] - pv[i]);
            change = std::max(change, std::fabs(yi / s - y[i]));
            y[i] = yi;
            sum += yi;
        }
        if (change < 1e-13) break;
    }
    return true;
}

bool FlashEngine::OnItsLiquid(double T, double P, const std::vector<double>& y, double sum, const FlashPhase& L) {
    if (!std::isfinite(sum)) return true;
    FlashPhase V;
    V.model = PhaseModel::Vapour;
    V.x.resize(y.size());
    for (size_t i = 0; i < y.size(); ++i) V.x[i] = y[i] / sum;
    return SamePhase(V, L, T, P, 1e-6, 1e-6);
}

bool FlashEngine::SamePhase(const FlashPhase& a, const FlashPhase& b, double T, double P, double xTol,
                            double vTol) {
    double d = 0.0;
    for (size_t i = 0; i < a.x.size(); ++i) d = std::max(d, std::fabs(a.x[i] - b.x[i]));
    if (d >= xTol) return false;
    // The same composition is the same phase only at the same density (a
    // pure component or an azeotrope boils to its own composition); a phase
    // whose volume the model cannot give is taken as the same.
    PhaseModel ma = a.model, mb = b.model;
    double va = 0.0, vb = 0.0;
    return !m_thermo.Volume(ma, T, P, a.x.data(), va) || !m_thermo.Volume(mb, T, P, b.x.data(), vb) ||
           std::fabs(va / vb - 1.0) < vTol;
}

bool FlashEngine::TrivialBubble(const FlashResult& r) {
    if (r.phases.size() < 2 || r.phases[0].fraction != 0.0) return false;
    for (size_t j = 1; j < r.phases.size(); ++j)
        if (SamePhase(r.phases[0], r.phases[j], r.T, r.P, 1e-6, 1e-6)) return true;
    return false;
}

FlashResult FlashEngine::BubbleByFlashes(bool temperatureUnknown, double fixed, const std::vector<double>& z,
                                         double guess, double startP) {
    // f > 0 where the full flash holds a vapour (its fraction), f < 0 where
    // it holds liquids alone (sum x K - 1 of the incipient vapour against
    // the first liquid, from the last vapour seen; -1 before any).
    std::vector<double> yLast, y;
    FlashResult liquids;
    std::vector<double> yLiquids;
    double best = -2.0, bestSum = 0.0;
    auto f = [&](double theta, double& value) -> bool {
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        FlashResult r = FlashPT(T, P, z);
        if (FAILED(r.hr)) return false;
        for (const FlashPhase& p : r.phases)
            if (p.label == PhaseLabel::Vapour) {
                yLast = p.x;
                value = p.fraction;
                return true;
            }
        value = -1.0;
        double sum = 0.0;
        y = yLast;
        // (Where the vapour's fraction vanishes the flash may keep or drop
        // it: a liquid side whose sum is not below 1 lies at the root.)
        if (!y.empty() && IncipientVapour(T, P, r.phases[0], y, sum) && !OnItsLiquid(T, P, y, sum, r.phases[0]))
            value = std::min(sum - 1.0, -1e-300);
        if (value > best && r.phases.size() >= 2 && !y.empty()) {
            best = value;
            bestSum = sum - 1.0;
            liquids = std::move(r);
            yLiquids = y;
        }
        return true;
    };
    // A bracket: from the start, away from the vapour while there is one
    // (up in P, down in T), towards it while there is none.
    double a = temperatureUnknown ? guess : Given(startP) ? startP : WilsonSaturation(false, fixed, 0.0, z, 100.0);
    if (!(a > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    double fa = 0.0;
    if (!f(a, fa)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    double b = a, fb = fa, step = temperatureUnknown ? 2.0 : 0.25;
    const double lo = temperatureUnknown ? std::max(m_settings.TMin, 10.0) : std::max(m_settings.PMin, 1e-6);
    const double hi = temperatureUnknown ? std::min(m_settings.TMax, 3000.0) : std::min(m_settings.PMax, 1e7);
    for (int k = 0; k < 80 && (fa > 0.0) == (fb > 0.0); ++k) {
        a = b;
        fa = fb;
        // Vapour present: up in P or down in T.
        const bool up = (fa > 0.0) != temperatureUnknown;
        b = temperatureUnknown ? a + (up ? step : -step) : a * std::exp(up ? step : -step);
        if (b < lo || b > hi) return Failed(CALVEX_E_FLASHOUTOFREACH);
        if (!f(b, fb)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        step *= 1.2;
    }
    if ((fa > 0.0) == (fb > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    // Newton's method finishes the point from the liquids nearest it
    // (BubbleFromLiquids): the flashes need only come close.
    double root = b;
    if (!Brent(f, a, b, fa, fb, 1e-9 * std::max(a, b), 300, root)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    // The liquids nearest the root, and the vapour in equilibrium with them.
    if (liquids.phases.size() != 2 || yLiquids.empty() || best < -1e-6) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    return BubbleFromLiquids(temperatureUnknown, fixed, z, std::move(liquids), std::move(yLiquids), bestSum, root);
}

FlashResult FlashEngine::BubbleFromLiquids(bool temperatureUnknown, double fixed, const std::vector<double>& z,
                                           FlashResult liquids, std::vector<double> yLiquids, double bestSum,
                                           double root) {
    // Where its fraction is small the flash may drop the vapour: the last
    // step is a secant on the sum of the incipient vapour along the split
    // of the two liquids alone, from that point.
    double theta = temperatureUnknown ? liquids.T : liquids.P, g = bestSum;
    double thetaOld = root, gOld = 0.0;
    bool haveOld = false;
    for (int it = 0; it < 20 && std::fabs(g) > 1e-14; ++it) {
        double next;
        if (haveOld && gOld != g)
            next = theta - g * (theta - thetaOld) / (g - gOld);
        else
            next = theta * (1.0 + (temperatureUnknown ? 1e-7 : -1e-7) * (g < 0.0 ? 1.0 : -1.0));
        std::vector<FlashPhase> ph = liquids.phases;
        const double T = temperatureUnknown ? next : fixed, P = temperatureUnknown ? fixed : next;
        bool ok = true;
        for (FlashPhase& q : ph) ok = ok && EvalPhase(q.model, false, T, P, q.x.data(), q.lnPhi.data());
        int iterations = 0;
        double residual = 0.0, sum = 0.0;
        std::vector<double> yNext = yLiquids;
        if (!ok || FAILED(TwoPhaseSplit(T, P, z, ph, iterations, residual, false)) || ph.size() != 2 ||
            !IncipientVapour(T, P, ph[0], yNext, sum) || OnItsLiquid(T, P, yNext, sum, ph[0]))
            break;
        thetaOld = theta;
        gOld = g;
        haveOld = true;
        theta = next;
        g = sum - 1.0;
        liquids.phases = std::move(ph);
        liquids.T = T;
        liquids.P = P;
        yLiquids = std::move(yNext);
    }
    // Newton's method on the whole point from there: the secant's steps
    // re-split the liquids with each phase on the root of lower Gibbs
    // energy, and a near-pure liquid (methane or nitrogen beside water or a
    // heavy paraffin) takes its vapour root just past its bubble point, so
    // that the secant stops short of it.
    FlashResult polished = PolishThreePhaseBubble(temperatureUnknown, fixed, z, liquids, yLiquids);
    if (SUCCEEDED(polished.hr)) return polished;
    // The sum of the incipient vapour closed, or no bubble point.
    if (!(std::fabs(g) <= 1e-9)) {
        FlashResult failed = Failed(CALVEX_E_FLASHNOTCONVERGED);
        failed.residual = polished.residual > 0.0 ? polished.residual : std::fabs(g);
        return failed;
    }
    FlashResult r;
    r.T = liquids.T;
    r.P = liquids.P;
    FlashPhase V;
    V.label = PhaseLabel::Vapour;
    V.model = PhaseModel::Vapour;
    double s = 0.0;
    for (double v : yLiquids) s += v;
    for (double v : yLiquids) V.x.push_back(v / s);
    V.lnPhi.assign(static_cast<size_t>(m_nc), 0.0);
    PhaseModel mv = PhaseModel::Vapour;
    if (!EvalPhase(mv, false, r.T, r.P, V.x.data(), V.lnPhi.data())) return Failed(CALVEX_E_PROPERTYFAILED);
    V.fraction = 0.0;
    r.phases.push_back(std::move(V));
    for (FlashPhase& p : liquids.phases) r.phases.push_back(std::move(p));
    return r;
}

FlashResult FlashEngine::PolishThreePhaseBubble(bool temperatureUnknown, double fixed, const std::vector<double>& z,
                                               const FlashResult& liquids, const std::vector<double>& y,
                                               PhaseModel incipientModel) {
    const int n = m_nc;
    const size_t un = static_cast<size_t>(n);
    if (liquids.phases.size() != 2 || y.size() != un) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    if (m < 2) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    // Unknowns: ln(x2/x1) and ln(y/x1) of the components present, the
    // second liquid's share beta of the liquids, ln T or ln P.
    const int nu = 2 * m + 2, iBeta = 2 * m, iTheta = 2 * m + 1;
    const size_t unu = static_cast<size_t>(nu);
    const FlashPhase& A = liquids.phases[0];
    const FlashPhase& B = liquids.phases[1];
    const double liquidSum = A.fraction + B.fraction;
    double ySum = 0.0;
    for (double v : y) ySum += v;
    if (!(liquidSum > 0.0) || !(ySum > 0.0)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    std::vector<double> u(unu);
    for (int a = 0; a < m; ++a) {
        const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
        u[static_cast<size_t>(a)] = SafeLog(B.x[i]) - SafeLog(A.x[i]);
        u[static_cast<size_t>(m + a)] = SafeLog(y[i] / ySum) - SafeLog(A.x[i]);
    }
    u[static_cast<size_t>(iBeta)] = B.fraction / liquidSum;
    u[static_cast<size_t>(iTheta)] = std::log(temperatureUnknown ? liquids.T : liquids.P);
    const double lnLo = std::log(temperatureUnknown ? std::max(m_settings.TMin, 1.0) : m_settings.PMin);
    const double lnHi = std::log(temperatureUnknown ? m_settings.TMax : m_settings.PMax);
    std::vector<double> x1(un, 0.0), x2(un, 0.0), yv(un, 0.0), p1(un), p2(un), pv(un);
    // The residuals at v: ln f of the second liquid and of the vapour less
    // that of the first liquid (each composition normalised), the split of
    // the liquids, and the vapour's sum against the first liquid's.
    auto residual = [&](const std::vector<double>& v, std::vector<double>& F) -> bool {
        const double beta = v[static_cast<size_t>(iBeta)], th = v[static_cast<size_t>(iTheta)];
        if (!(beta > 0.0 && beta < 1.0) || !(th > lnLo && th < lnHi)) return false;
        const double T = temperatureUnknown ? std::exp(th) : fixed, P = temperatureUnknown ? fixed : std::exp(th);
        double s1 = 0.0, s2 = 0.0, sv = 0.0;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            const double K1 = std::exp(std::min(v[static_cast<size_t>(a)], 700.0));
            const double Kv = std::exp(std::min(v[static_cast<size_t>(m + a)], 700.0));
            x1[i] = z[i] / (1.0 + beta * (K1 - 1.0));
            x2[i] = K1 * x1[i];
            yv[i] = Kv * x1[i];
            if (!std::isfinite(x2[i]) || !std::isfinite(yv[i]) || !(x1[i] > 0.0)) return false;
            s1 += x1[i];
            s2 += x2[i];
            sv += yv[i];
        }
        if (!(s2 > 0.0) || !(sv > 0.0)) return false;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            x1[i] /= s1;
            x2[i] /= s2;
            yv[i] /= sv;
        }
        PhaseModel ml = PhaseModel::Liquid, mv = incipientModel;
        if (!EvalPhase(ml, false, T, P, x1.data(), p1.data()) || !EvalPhase(ml, false, T, P, x2.data(), p2.data()) ||
            !EvalPhase(mv, false, T, P, yv.data(), pv.data()))
            return false;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            F[static_cast<size_t>(a)] = SafeLog(x2[i]) + p2[i] - SafeLog(x1[i]) - p1[i];
            F[static_cast<size_t>(m + a)] = SafeLog(yv[i]) + pv[i] - SafeLog(x1[i]) - p1[i];
        }
        F[static_cast<size_t>(iBeta)] = s2 - s1;
        F[static_cast<size_t>(iTheta)] = sv - s1;
        return true;
    };
    auto largest = [](const std::vector<double>& F) {
        double e = 0.0;
        for (double f : F) e = std::max(e, std::fabs(f));
        return e;
    };
    std::vector<double> F(unu), Ft(unu), ut(unu), J(unu * unu), step(unu), Jc;
    if (!residual(u, F)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    double e = largest(F), best = e;
    std::vector<double> uBest = u;
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    int stalled = 0;
    for (int it = 0; it < 40 && e > tol && stalled < 3; ++it) {
        // The Jacobian by forward differences (backward at a bound).
        for (int k = 0; k < nu; ++k) {
            ut = u;
            double h = 1e-7 * std::max(1.0, std::fabs(u[static_cast<size_t>(k)]));
            ut[static_cast<size_t>(k)] += h;
            if (!residual(ut, Ft)) {
                h = -h;
                ut[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] + h;
                if (!residual(ut, Ft)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            }
            for (int r = 0; r < nu; ++r)
                J[static_cast<size_t>(r * nu + k)] = (Ft[static_cast<size_t>(r)] - F[static_cast<size_t>(r)]) / h;
        }
        for (int r = 0; r < nu; ++r) step[static_cast<size_t>(r)] = -F[static_cast<size_t>(r)];
        Jc = J;
        if (!DenseSolve(nu, Jc, step)) break;
        // The step halved until the residual falls.
        bool taken = false;
        double lambda = 1.0;
        for (int h = 0; h < 12 && !taken; ++h, lambda *= 0.5) {
            for (int k = 0; k < nu; ++k)
                ut[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] + lambda * step[static_cast<size_t>(k)];
            if (!residual(ut, Ft)) continue;
            const double en = largest(Ft);
            if (en < e) {
                u = ut;
                F = Ft;
                taken = true;
                stalled = en > 0.5 * e ? stalled + 1 : 0;
                e = en;
            }
        }
        if (!taken) {
            stalled = 3;
            break;
        }
        if (e < best) {
            best = e;
            uBest = u;
        }
    }
    // Converged to the settings' tolerance or the certificate's floor, or,
    // where Newton's steps stopped gaining on a residual that is the noise
    // of ln phi, to the certificate's tolerance for that noise.
    FlashResult failed = Failed(CALVEX_E_FLASHNOTCONVERGED);
    failed.residual = best;
    if (!(best <= std::max(tol, kLnfFloor)) && !(stalled >= 3 && best <= kLnfNoise)) return failed;
    if (!residual(uBest, F)) return failed;
    const double th = std::exp(uBest[static_cast<size_t>(iTheta)]), beta = uBest[static_cast<size_t>(iBeta)];
    FlashResult r = VapourAndTwoLiquids(temperatureUnknown ? th : fixed, temperatureUnknown ? fixed : th,
                                        {0.0, yv, pv}, {1.0 - beta, x1, p1}, {beta, x2, p2});
    r.phases[0].model = incipientModel;
    r.residual = best;
    // A vapour that is the first liquid again (the same composition at the
    // same density), or two liquids that are one, is no bubble point.
    if (SamePhase(r.phases[0], r.phases[1], r.T, r.P, 1e-6, 1e-6) ||
        SamePhase(r.phases[1], r.phases[2], r.T, r.P, 1e-6, 1e-6))
        return failed;
    return r;
}

bool FlashEngine::IncipientLiquid(double T, double P, const std::vector<double>& y, const std::vector<double>& lnPhiV,
                                  const std::vector<const std::vector<double>*>& exclude, std::vector<double>& wBest,
                                  double& tmBest) {
    const int n = m_nc;
    const size_t un = static_cast<size_t>(n);
    std::vector<double> d(un), W(un), w(un), lnPhi(un), lnK(un);
    int positive = 0;
    for (int i = 0; i < n; ++i) {
        d[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] > 0.0
                                        ? std::log(y[static_cast<size_t>(i)]) + lnPhiV[static_cast<size_t>(i)]
                                        : 0.0;
        positive += y[static_cast<size_t>(i)] > 0.0 ? 1 : 0;
    }
    if (positive < 2) return false;
    // Seeds: liquids rich in each component, and the Wilson liquid.
    std::vector<std::vector<double>> seeds;
    for (int k = 0; k < n; ++k) {
        if (y[static_cast<size_t>(k)] <= 0.0) continue;
        std::vector<double> s(un);
        for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = i == k ? 0.999 : 0.001 * y[static_cast<size_t>(i)];
        seeds.push_back(std::move(s));
    }
    if (WilsonLnK(T, P, lnK.data())) {
        std::vector<double> s(un);
        for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] / std::exp(lnK[static_cast<size_t>(i)]);
        seeds.push_back(std::move(s));
    }
    auto distinct = [&](const std::vector<double>& a, const std::vector<double>& b) {
        double r = 0.0;
        for (int i = 0; i < n; ++i) {
            if (y[static_cast<size_t>(i)] <= 0.0) continue;
            const double diff = SafeLog(a[static_cast<size_t>(i)]) - SafeLog(b[static_cast<size_t>(i)]);
            r += diff * diff;
        }
        return r > 1e-4;
    };
    // ln of the compositions a new liquid must differ from: the vapour and
    // those excluded.
    std::vector<std::vector<double>> known;
    known.push_back(y);
    for (const std::vector<double>* e : exclude) known.push_back(*e);
    for (std::vector<double>& k : known)
        for (int i = 0; i < n; ++i) k[static_cast<size_t>(i)] = y[static_cast<size_t>(i)] > 0.0 ? SafeLog(k[static_cast<size_t>(i)]) : 0.0;
    std::vector<double> lnWold(un);
    bool found = false;
    tmBest = std::numeric_limits<double>::infinity();
    for (std::vector<double>& seed : seeds) {
        W = seed;
        bool converged = false;
        double tm = 0.0, tmPrevious = std::numeric_limits<double>::infinity();
        for (int it = 0; it < 500; ++it) {
            double sum = 0.0;
            for (double v : W) sum += v;
            if (!(sum > 0.0) || !std::isfinite(sum)) break;
            for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
            PhaseModel m = PhaseModel::Liquid;
            if (!EvalPhase(m, false, T, P, w.data(), lnPhi.data())) break;
            double change = 0.0;
            tm = 1.0;
            for (int i = 0; i < n; ++i) {
                const size_t ui = static_cast<size_t>(i);
                if (y[ui] <= 0.0) {
                    W[ui] = 0.0;
                    continue;
                }
                const double lnWnew = std::min(d[ui] - lnPhi[ui], 50.0);
                lnWold[ui] = SafeLog(W[ui]);
                tm += W[ui] * (lnWold[ui] + lnPhi[ui] - d[ui] - 1.0);
                change = std::max(change, std::fabs(lnWnew - lnWold[ui]));
                W[ui] = std::exp(lnWnew);
            }
            if (change < 1e-11) {
                converged = true;
                break;
            }
            // A trial beside the vapour or an excluded liquid, which lie on
            // the tangent plane, with tm above it is bound for that phase:
            // nothing new. One on a plateau well above the plane (near a
            // saddle of tm) forms no liquid.
            const double lnSum = std::log(sum);
            bool known_ = false;
            for (const std::vector<double>& k : known) {
                double r = 0.0;
                for (int i = 0; i < n; ++i) {
                    const size_t ui = static_cast<size_t>(i);
                    if (y[ui] <= 0.0) continue;
                    const double diff = lnWold[ui] - lnSum - k[ui];
                    r += diff * diff;
                }
                known_ = known_ || (r < 1e-2 && tm > 0.0);
            }
            if (known_) break;
            if (tm > 1e-2 && it >= 8 && tmPrevious - tm < 1e-4 * tm) break;
            tmPrevious = tm;
        }
        if (!converged) continue;
        // At a stationary point tm = 1 - sum W.
        double sum = 0.0;
        for (double v : W) sum += v;
        tm = 1.0 - sum;
        for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
        bool isNew = distinct(w, y);
        for (const std::vector<double>* e : exclude) isNew = isNew && distinct(w, *e);
        if (isNew && tm < tmBest) {
            tmBest = tm;
            wBest = w;
            found = true;
        }
    }
    return found;
}

FlashResult FlashEngine::ThreePhaseDew(bool temperatureUnknown, double fixed, const std::vector<double>& z,
                                       double theta, const std::vector<double>& x1Start,
                                       const std::vector<double>& x2Start, double& delta) {
    const int n = m_nc;
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    const int nu = 2 * m + 2;
    const size_t un = static_cast<size_t>(n);
    std::vector<double> u(static_cast<size_t>(nu)), F(static_cast<size_t>(nu)), Ft(static_cast<size_t>(nu)),
        ut(static_cast<size_t>(nu)), du(static_cast<size_t>(nu)), J(static_cast<size_t>(nu * nu));
    std::vector<double> x1(un, 0.0), x2(un, 0.0), y(un, 0.0), l1(un), l2(un), lv(un);
    for (int a = 0; a < m; ++a) {
        const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
        u[static_cast<size_t>(a)] = SafeLog(x1Start[i]);
        u[static_cast<size_t>(m + a)] = SafeLog(x2Start[i]);
    }
    u[static_cast<size_t>(2 * m)] = std::log(theta);
    u[static_cast<size_t>(2 * m + 1)] = 0.0;
    const double lo = temperatureUnknown ? std::max(m_settings.TMin, 1.0) : m_settings.PMin;
    const double hi = temperatureUnknown ? m_settings.TMax : m_settings.PMax;
    // The residuals: ln f of each liquid against the vapour, and the sums of
    // the liquid mole fractions.
    auto residual = [&](const std::vector<double>& v, std::vector<double>& out) -> bool {
        const double th = std::exp(v[static_cast<size_t>(2 * m)]);
        if (!(th >= lo && th <= hi)) return false;
        const double T = temperatureUnknown ? th : fixed;
        const double P = temperatureUnknown ? fixed : th;
        const double dl = v[static_cast<size_t>(2 * m + 1)];
        double s1 = 0.0, s2 = 0.0;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            x1[i] = std::exp(v[static_cast<size_t>(a)]);
            x2[i] = std::exp(v[static_cast<size_t>(m + a)]);
            y[i] = z[i] - dl * (x1[i] - x2[i]);
            if (!(y[i] > 0.0)) return false;
            s1 += x1[i];
            s2 += x2[i];
        }
        PhaseModel ml = PhaseModel::Liquid, mv = PhaseModel::Vapour;
        if (!EvalPhase(ml, false, T, P, x1.data(), l1.data())) return false;
        ml = PhaseModel::Liquid;
        if (!EvalPhase(ml, false, T, P, x2.data(), l2.data())) return false;
        if (!EvalPhase(mv, false, T, P, y.data(), lv.data())) return false;
        for (int a = 0; a < m; ++a) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(a)]);
            const double fv = std::log(y[i]) + lv[i];
            out[static_cast<size_t>(a)] = v[static_cast<size_t>(a)] + l1[i] - fv;
            out[static_cast<size_t>(m + a)] = v[static_cast<size_t>(m + a)] + l2[i] - fv;
        }
        out[static_cast<size_t>(2 * m)] = s1 - 1.0;
        out[static_cast<size_t>(2 * m + 1)] = s2 - 1.0;
        return true;
    };
    auto norm = [](const std::vector<double>& v) {
        double e = 0.0;
        for (double t : v) e = std::max(e, std::fabs(t));
        return e;
    };
    if (!residual(u, F)) return Failed(CALVEX_E_PROPERTYFAILED);
    double err = norm(F);
    const double tol = std::max(m_settings.lnfTolerance, 1e-13);
    int it = 0;
    bool converged = false;
    for (; it < 60; ++it) {
        if (err < tol) {
            converged = true;
            break;
        }
        // Jacobian by forward differences.
        for (int k = 0; k < nu; ++k) {
            ut = u;
            const double h = 1e-7;
            ut[static_cast<size_t>(k)] += h;
            if (!residual(ut, Ft)) {
                ut[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] - h;
                if (!residual(ut, Ft)) return Failed(CALVEX_E_PROPERTYFAILED);
                for (int r = 0; r < nu; ++r)
                    J[static_cast<size_t>(r * nu + k)] = (F[static_cast<size_t>(r)] - Ft[static_cast<size_t>(r)]) / h;
            } else {
                for (int r = 0; r < nu; ++r)
                    J[static_cast<size_t>(r * nu + k)] = (Ft[static_cast<size_t>(r)] - F[static_cast<size_t>(r)]) / h;
            }
        }
        // J du = -F.
        for (int r = 0; r < nu; ++r) du[static_cast<size_t>(r)] = -F[static_cast<size_t>(r)];
        if (!DenseSolve(nu, J, du)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        if (!Finite(du.data(), nu)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        // Steps limited to a factor e^2 on the mole fractions and 5 % on T or P.
        double scale = 1.0;
        for (int k = 0; k < 2 * m; ++k) scale = std::min(scale, 2.0 / std::max(std::fabs(du[static_cast<size_t>(k)]), 1e-300));
        scale = std::min(scale, 0.05 / std::max(std::fabs(du[static_cast<size_t>(2 * m)]), 1e-300));
        // Backtracking until the residual is evaluable and does not grow much.
        bool stepped = false;
        for (int b = 0; b < 30; ++b, scale *= 0.5) {
            for (int k = 0; k < nu; ++k) ut[static_cast<size_t>(k)] = u[static_cast<size_t>(k)] + scale * du[static_cast<size_t>(k)];
            if (!residual(ut, Ft)) continue;
            const double e = norm(Ft);
            if (e < 2.0 * err || b == 29) {
                u = ut;
                F = Ft;
                err = e;
                stepped = true;
                break;
            }
        }
        if (!stepped) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    }
    if (!converged) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    // The compositions and ln phi at the converged point.
    if (!residual(u, F)) return Failed(CALVEX_E_PROPERTYFAILED);
    delta = u[static_cast<size_t>(2 * m + 1)];
    const double th = std::exp(u[static_cast<size_t>(2 * m)]);
    FlashResult r = VapourAndTwoLiquids(temperatureUnknown ? th : fixed, temperatureUnknown ? fixed : th,
                                        {1.0, y, lv}, {0.0, x1, l1}, {0.0, x2, l2});
    r.iterations = it;
    r.residual = norm(F);
    return r;
}

FlashResult FlashEngine::DewWithLiquidSplit(FlashResult single, bool temperatureUnknown, double fixed, double beta,
                                            const std::vector<double>& z, double guess) {
    // Only a dew point (no liquid yet), with room for three phases, is
    // looked at again.
    if (beta != 1.0 || m_settings.maxPhases < 3) return single;
    std::vector<double> w;
    if (FAILED(single.hr)) {
        // The Wilson start knows nothing of a liquid-liquid split and may
        // end at the trivial solution where the condensate is a near-pure
        // liquid (water beside hydrocarbons): start again from the
        // incipient liquids of the vapour at the Wilson estimate, the one
        // forming first kept by the check below.
        double theta = WilsonSaturation(temperatureUnknown, fixed, 1.0, z, guess);
        if (!Given(theta) || !(theta > 0.0)) theta = temperatureUnknown ? m_settings.TInit : m_settings.PInit;
        const double T = temperatureUnknown ? theta : fixed;
        const double P = temperatureUnknown ? fixed : theta;
        std::vector<double> lnPhiV(static_cast<size_t>(m_nc));
        PhaseModel mv = PhaseModel::Vapour;
        if (!EvalPhase(mv, false, T, P, z.data(), lnPhiV.data())) return single;
        std::vector<const std::vector<double>*> exclude;
        std::vector<std::vector<double>> tried;
        FlashResult found;
        found.hr = single.hr;
        for (int k = 0; k < m_nc && FAILED(found.hr); ++k) {
            double tm = 0.0;
            if (!IncipientLiquid(T, P, z, lnPhiV, exclude, w, tm)) break;
            tried.push_back(w);
            exclude.clear();
            for (const std::vector<double>& t : tried) exclude.push_back(&t);
            std::vector<double> lnK(static_cast<size_t>(m_nc));
            for (int i = 0; i < m_nc; ++i)
                lnK[static_cast<size_t>(i)] = SafeLog(z[static_cast<size_t>(i)]) - SafeLog(w[static_cast<size_t>(i)]);
            found = SaturationFrom(temperatureUnknown, fixed, 1.0, z, theta, lnK);
        }
        if (FAILED(found.hr) || found.phases.size() != 2) return single;
        single = std::move(found);
    }
    if (single.phases.size() != 2 || single.phases[0].fraction != 1.0) return single;
    FlashResult current = std::move(single);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const FlashPhase& V = current.phases[0];
        const FlashPhase& L = current.phases[1];
        double tm = 0.0;
        bool known = false;
        if (attempt == 0) {
            // The answer's certificate tests the vapour's plane from the
            // liquids a search for another one would start from (each
            // component's and the Wilson liquid). Where it stands no liquid
            // lies below the plane, and the one it met nearest above it,
            // away from the liquid found, tells whether a second liquid
            // forms too; the certificate is kept for the answer.
            const Certificate c = CertifySaturation(current, 1.0, z);
            if (c.Sound() && c.planeTested) {
                if (!(c.otherTm < 1e-6)) return current;
                w = c.other;
                tm = c.otherTm;
                known = true;
            }
        }
        if (!known && !IncipientLiquid(current.T, current.P, V.x, V.lnPhi, {&L.x}, w, tm)) return current;
        const double theta = temperatureUnknown ? current.T : current.P;
        if (tm < -1e-8) {
            // The vapour is already supersaturated in another liquid: the
            // liquid found condenses only from a metastable vapour, and the
            // dew point is where the other liquid forms.
            std::vector<double> lnK(static_cast<size_t>(m_nc));
            for (int i = 0; i < m_nc; ++i)
                lnK[static_cast<size_t>(i)] = SafeLog(z[static_cast<size_t>(i)]) - SafeLog(w[static_cast<size_t>(i)]);
            FlashResult next = SaturationFrom(temperatureUnknown, fixed, 1.0, z, theta, lnK);
            if (FAILED(next.hr) || next.phases.size() != 2) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            current = std::move(next);
            continue;
        }
        // A second liquid at the tangent plane of the vapour as well: the
        // vapour may hold both. It does where the split delta of the feed
        // between them vanishes; else the one liquid stands.
        if (tm < 1e-6) {
            double delta = 0.0;
            FlashResult three = ThreePhaseDew(temperatureUnknown, fixed, z, theta, L.x, w, delta);
            if (SUCCEEDED(three.hr)) {
                double gap = 0.0;
                for (int i = 0; i < m_nc; ++i)
                    gap = std::max(gap, std::fabs(three.phases[0].x[static_cast<size_t>(i)] - z[static_cast<size_t>(i)]));
                if (gap <= 1e-12) return three;
            }
        }
        return current;
    }
    return Failed(CALVEX_E_FLASHNOTCONVERGED);
}

// ---------------------------------------------------------------------------
// Saturation points as a user asks for them: the solver's answer where it
// holds up, else the point along complete PT flashes; a failure says why.

double FlashEngine::VapourFractionOf(const FlashResult& r) {
    double v = 0.0;
    for (const FlashPhase& p : r.phases)
        if (p.label == PhaseLabel::Vapour) v += p.fraction;
    return v;
}

namespace {

// A phase of a smaller fraction is incipient (or on its way out).
constexpr double kBulkFraction = 1e-6;

// Below the tangent plane by more than this, a trial that has settled away
// from the feed shows it unstable (the stability test's own rule beside a
// critical point).
constexpr double kNearCriticalTm = 1e-11;

// The index of the phase of largest fraction (0 for no phases).
size_t LargestPhase(const FlashResult& r) {
    size_t most = 0;
    for (size_t k = 1; k < r.phases.size(); ++k)
        if (r.phases[k].fraction > r.phases[most].fraction) most = k;
    return most;
}

int BulkPhases(const FlashResult& r) {
    int k = 0;
    for (const FlashPhase& p : r.phases) k += p.fraction > kBulkFraction ? 1 : 0;
    return k;
}

// The phases of a flash of any fraction above the noise of its split.
int PresentPhases(const FlashResult& r) {
    int k = 0;
    for (const FlashPhase& p : r.phases) k += p.fraction > 1e-10 ? 1 : 0;
    return k;
}

FlashResult FailedAt(HRESULT hr, double T, double P, double residual = 0.0) {
    FlashResult r = Failed(hr);
    r.T = T;
    r.P = P;
    r.residual = residual;
    return r;
}

// Where the model changes its form between lo and hi (a Zudkevitch-Joffe
// alpha handing over from its vapour-pressure equation to the form beyond
// it): the temperatures at which a component's attraction term a_ii(T)
// steps. Taken at the saturation scan's steps of 4 % in T, a step whose
// slope is off the slopes of the steps beside it by more than half of
// theirs holds one (a smooth a_ii(T) changes its slope by a few per cent
// from one such step to the next); it is narrowed by halves to 1e-12 of
// T, on the half whose slope is further off. None for a model that is no
// cubic.
std::vector<double> FormChanges(FlashThermo& thermo, double lo, double hi) {
    std::vector<double> at;
    if (!(lo > 0.0) || !(hi > lo)) return at;
    const int n = thermo.NC();
    const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
    std::vector<double> a, b;
    double d1 = 0.0, d2 = 0.0;
    auto diagonal = [&](double T, std::vector<double>& out) {
        if (!thermo.CubicTerms(T, a, b, d1, d2) || a.size() != nn) return false;
        out.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = a[static_cast<size_t>(i * n + i)];
        return true;
    };
    std::vector<double> Ts;
    std::vector<std::vector<double>> diag;
    for (double T = lo;; T *= 1.04) {
        T = std::min(T, hi);
        Ts.push_back(T);
        diag.emplace_back();
        if (!diagonal(T, diag.back())) return at;
        if (T >= hi) break;
    }
    const size_t m = Ts.size();
    if (m < 3) return at;
    for (size_t k = 0; k + 1 < m; ++k) {
        for (int i = 0; i < n; ++i) {
            const size_t c = static_cast<size_t>(i);
            auto slope = [&](size_t j) { return (diag[j + 1][c] - diag[j][c]) / (Ts[j + 1] - Ts[j]); };
            double near = 0.0, scale = 0.0;
            int count = 0;
            for (const bool after : {false, true}) {
                if (after ? k + 2 >= m : k == 0) continue;
                const double beside = slope(after ? k + 1 : k - 1);
                near += beside;
                scale = std::max(scale, std::fabs(beside));
                ++count;
            }
            if (count == 0) continue;
            near /= count;
            if (!(std::fabs(slope(k) - near) > 0.5 * scale + 1e-9 * std::fabs(diag[k][c]) / Ts[k])) continue;
            double t0 = Ts[k], t1 = Ts[k + 1], a0 = diag[k][c], a1 = diag[k + 1][c];
            std::vector<double> mid;
            while (t1 - t0 > 1e-12 * t1) {
                const double tm = 0.5 * (t0 + t1);
                if (!diagonal(tm, mid)) break;
                const double am = mid[c];
                if (std::fabs((am - a0) / (tm - t0) - near) >= std::fabs((a1 - am) / (t1 - tm) - near)) {
                    t1 = tm;
                    a1 = am;
                } else {
                    t0 = tm;
                    a0 = am;
                }
            }
            at.push_back(0.5 * (t0 + t1));
            break;
        }
    }
    return at;
}

}  // namespace

bool FlashEngine::IncipientOutermost(const FlashResult& r, double beta) {
    if (!(beta == 0.0 || beta == 1.0) || r.phases.size() < 2) return true;
    const int kind = LightestPhase(r, beta == 1.0);
    return kind >= 0 && r.phases[static_cast<size_t>(kind)].fraction <= kBulkFraction;
}

bool FlashEngine::SaturationHolds(const FlashResult& r, double beta, const std::vector<double>& z) {
    if (FAILED(r.hr) || r.phases.size() < 2) return false;
    // No more phases than the limit allows.
    if (static_cast<int>(r.phases.size()) > std::clamp(m_settings.maxPhases, 1, kMostPhases)) return false;
    // The phase forming at a bubble point is the lightest, at a dew point
    // the densest, over two liquids as well: three phases of near one
    // composition close to a critical point (the one of fraction 0 between
    // the other two), or a dense gas forming at 120 MPa heavier than the
    // liquid it joins, are no such point.
    if (!IncipientOutermost(r, beta)) return false;
    // The vapour fraction asked for is that of the lightest phase: an answer
    // whose vapour is denser than a phase beside it (a dense gas at 120 MPa
    // over a lighter liquid) is a state of some other fraction of vapour.
    // (Without molar masses the phases are named by V/b alone, as here.)
    bool massKnown = true;
    for (int i = 0; i < m_nc && massKnown; ++i) {
        double Mi = 0.0;
        massKnown = m_thermo.MolarMass(i, Mi);
    }
    if (beta > 0.0 && beta < 1.0 && massKnown) {
        const int lightest = LightestPhase(r);
        if (lightest < 0) return false;
        double rhoLight = 0.0;
        if (!Density(r.T, r.P, r.phases[static_cast<size_t>(lightest)], rhoLight)) return false;
        for (const FlashPhase& p : r.phases) {
            if (p.label != PhaseLabel::Vapour) continue;
            double rho = 0.0;
            if (!Density(r.T, r.P, p, rho) || rho > rhoLight * (1.0 + 1e-9)) return false;
        }
    }
    // An incipient phase that is one of the bulk phases (the same
    // composition at the same density) is no second phase at all.
    for (const FlashPhase& I : r.phases) {
        if (I.fraction > kBulkFraction) continue;
        for (const FlashPhase& B : r.phases) {
            if (B.fraction <= kBulkFraction) continue;
            // (Within 0.05 K of a critical point the phases of a true
            // saturation point still differ by more than 1e-4 in a fraction.)
            if (SamePhase(I, B, r.T, r.P, 1e-4, 1e-3)) return false;
        }
    }
    // The state itself, flashed at its T and P: the vapour fraction asked
    // for, over as many bulk phases. (More phases than components, a pure
    // component's boiling or a binary's three-phase line, lie at one T and
    // P for many vapour fractions: a PT flash cannot tell them.)
    // Every answer passes its certificate (the one the flash hands out is
    // that same certificate, kept).
    if (static_cast<int>(r.phases.size()) > PositiveCount(z)) return CertifySaturation(r, beta, z).Sound();
    // One bulk phase (a bubble or dew point): the answer's certificate tests
    // the tangent plane of that phase, the feed, as the PT flash's stability
    // test would. Where it stands the PT flash would give the feed as one
    // phase, named as below; the certificate is kept for the answer.
    // Where it stands the feed is one stable phase at the point and the
    // incipient phase lies on its plane; a bubble point's incipient phase
    // is the lighter of the two, a dew point's the denser, whatever either
    // is called. Where it does not, the feed is no stable phase there.
    if (BulkPhases(r) == 1 && static_cast<int>(r.phases.size()) == 2 && (beta == 0.0 || beta == 1.0)) {
        // Close to a critical point the saturation equations hardly depend
        // on T or P (the incipient phase differs from the feed by 1e-3):
        // the noise of ln phi leaves the point some 1e-6 inside the
        // two-phase region, where the feed splits with a vapour fraction of
        // 1e-4, though every fugacity and tangent plane test passes. Only a
        // PT flash there tells: the feed must be one phase at its edge.
        // (Its incipient phase is the lighter or the denser, as above.)
        const Certificate c = CertifySaturation(r, beta, z);
        if (!c.Sound() || !NearCritical(r, z)) return c.Sound();
        // The PT flash is needed only where a trial may lie below the plane
        // by more than the noise of tm: where the certificate's trials (the
        // flash's own set) and a trial from the incipient phase itself, where
        // the minimum of a point just inside the envelope lies, all stay
        // above -1e-11, the flash's test finds the feed stable.
        auto incipientTrialStays = [&]() {
            const FlashPhase& inc = r.phases[0].fraction > kBulkFraction ? r.phases[1] : r.phases[0];
            FlashPhase feed;
            if (!FeedPhase(r.T, r.P, z, feed)) return false;
            // The feed's tangent plane, as the PT flash's stability test takes it.
            std::vector<double> d(z.size(), 0.0);
            for (size_t i = 0; i < z.size(); ++i) d[i] = z[i] > 0.0 ? SafeLog(z[i]) + feed.lnPhi[i] : 0.0;
            std::vector<double> W = inc.x;
            double tm = 0.0;
            return NewtonStability(r.T, r.P, z, d.data(), PhaseModel::Stable, W, tm) && tm >= -kNearCriticalTm;
        };
        if (c.tm >= -kNearCriticalTm && incipientTrialStays()) return true;
        // Only the number of phases counts here: they are not named.
        struct CountOnly {
            bool& flag;
            const bool was;
            ~CountOnly() { flag = was; }
        } countOnly{m_countOnly, m_countOnly};
        m_countOnly = true;
        const FlashResult pt = FlashPT(r.T, r.P, z);
        return SUCCEEDED(pt.hr) && BulkPhases(pt) <= 1;
    }
    if (!CertifySaturation(r, beta, z).Sound()) return false;
    const FlashResult pt = FlashPT(r.T, r.P, z);
    if (FAILED(pt.hr)) return false;
    if (std::fabs(VapourFractionOf(pt) - beta) <= 1e-6 && BulkPhases(pt) == BulkPhases(r)) return true;
    // The flash found the answer's own phases in other amounts: where two
    // of them have almost one composition (a near-pure liquid boiling to a
    // vapour of almost its own composition) the material balance hardly
    // tells their amounts apart, and at the point itself the flash may put
    // that liquid into the vapour. The answer is a state of the feed there
    // as well; the flashes either side of it tell on which side the vapour
    // lies.
    if (pt.phases.size() > r.phases.size()) return false;
    for (const FlashPhase& p : pt.phases) {
        bool known = false;
        for (const FlashPhase& q : r.phases)
            known = known || ((p.label == PhaseLabel::Vapour) == (q.label == PhaseLabel::Vapour) &&
                              SamePhase(p, q, r.T, r.P, 1e-6, 1e-6));
        if (!known) return false;
    }
    return true;
}

bool FlashEngine::FacesTheRequest(const FlashResult& r, bool temperatureUnknown, double beta,
                                  const std::vector<double>& z) {
    if (!(beta == 0.0 || beta == 1.0) || FAILED(r.hr) || r.phases.size() != 2 || BulkPhases(r) != 1) return true;
    const FlashPhase& feed = r.phases[0].fraction > kBulkFraction ? r.phases[0] : r.phases[1];
    const FlashPhase& inc = r.phases[0].fraction > kBulkFraction ? r.phases[1] : r.phases[0];
    // The tangent-plane distance of the incipient phase w from the feed,
    // tm = sum w_i (ln w_i + ln phi_i(w) - ln z_i - ln phi_i(z)), zero at
    // the point; its change with T (or ln P), each phase held on its root,
    // by central differences. Only the ln phi terms change.
    const double d = 1e-5;
    auto tmAt = [&](double step, double& tm) {
        const double T = temperatureUnknown ? r.T * (1.0 + step) : r.T;
        const double P = temperatureUnknown ? r.P : r.P * std::exp(step);
        std::vector<double> lw(static_cast<size_t>(m_nc)), lz(static_cast<size_t>(m_nc));
        PhaseModel mw = inc.model, mz = feed.model;
        if (!EvalPhase(mw, false, T, P, inc.x.data(), lw.data()) ||
            !EvalPhase(mz, false, T, P, feed.x.data(), lz.data()))
            return false;
        tm = 0.0;
        for (size_t i = 0; i < lw.size(); ++i)
            if (z[i] > 0.0) tm += inc.x[i] * (lw[i] - lz[i]);
        return std::isfinite(tm);
    };
    double up = 0.0, down = 0.0;
    if (!tmAt(d, up) || !tmAt(-d, down)) return true;
    // Heading on: a bubble T heated, a dew T cooled; a bubble P let down, a
    // dew P compressed (from the lower branch of the dew line).
    const bool onwardUp = temperatureUnknown == (beta == 0.0);
    const double onward = onwardUp ? up - down : down - up;
    // A slope lost in rounding (the phases nearly one, at a critical point)
    // tells nothing.
    if (std::fabs(up - down) < 1e-11) return true;
    return onward < 0.0;
}

FlashResult FlashEngine::BackThroughTheRegion(const FlashResult& r, bool temperatureUnknown, double fixed,
                                              double beta, const std::vector<double>& z) {
    const bool tu = temperatureUnknown;
    // Back is towards where the request starts: lower T for a bubble
    // temperature, higher P for a bubble pressure, higher T for a dew
    // temperature, lower P for a dew pressure.
    const bool backDown = tu == (beta == 0.0);
    const double at = tu ? r.T : r.P;
    const double lo = tu ? std::max(m_settings.TMin, 1.0) : m_settings.PMin;
    const double hi = tu ? m_settings.TMax : m_settings.PMax;
    auto step = [&](double theta, double k) {
        const double f = tu ? 1.0 + 0.005 * k : std::exp(0.05 * k);
        return backDown ? theta / f : theta * f;
    };
    auto flash = [&](double theta) { return FlashPT(tu ? theta : fixed, tu ? fixed : theta, z); };
    // The side of more phases: just behind the point.
    double inside = step(at, 1e-3);
    FlashResult two = flash(inside);
    if (FAILED(two.hr) || BulkPhases(two) < 2) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
    const int more = BulkPhases(two);
    double outside = inside;
    FlashResult one;
    bool ended = false;
    for (int k = 1; k <= 40 && !ended; ++k) {
        const double theta = step(at, k);
        if (!(theta > lo && theta < hi)) break;
        FlashResult q = flash(theta);
        if (FAILED(q.hr)) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        if (BulkPhases(q) >= more) {
            inside = theta;
            two = std::move(q);
        } else {
            outside = theta;
            one = std::move(q);
            ended = true;
        }
    }
    // The region must end in the feed alone: one where a phase of another
    // kind stands behind is no edge of the feed's.
    if (!ended || BulkPhases(one) != 1 || more != 2) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
    for (int it = 0; it < 200; ++it) {
        const double gap = tu ? std::fabs(outside - inside) / inside : std::fabs(std::log(outside / inside));
        if (gap < 1e-10) break;
        const double mid = tu ? 0.5 * (inside + outside) : std::sqrt(inside * outside);
        FlashResult q = flash(mid);
        if (FAILED(q.hr)) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        if (BulkPhases(q) >= 2) {
            inside = mid;
            two = std::move(q);
        } else {
            outside = mid;
        }
    }
    if (two.phases.size() != 2) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
    // The solver from the split beside the edge.
    std::vector<double> lnK;
    if (!PairLnK(two, lnK)) return Failed(CALVEX_E_PROPERTYFAILED);
    FlashResult s = SaturationFrom(tu, fixed, beta, z, inside, lnK);
    const double found = tu ? s.T : s.P;
    if (SUCCEEDED(s.hr) && std::fabs(found / inside - 1.0) < 1e-3 && SaturationHolds(s, beta, z) &&
        FacesTheRequest(s, tu, beta, z))
        return s;
    return Failed(CALVEX_E_FLASHNOSUCHSTATE);
}

FlashResult FlashEngine::SaturationPoint(bool temperatureUnknown, double fixed, double beta,
                                         const std::vector<double>& z, double guess) {
    // A dew pressure is the first edge, compressed from the lowest pressure
    // of the settings, where the feed, a vapour alone, forms a denser phase.
    // Where the feed at that pressure already holds a liquid, that edge lies
    // below it: an edge further up (a denser liquid forming beside the
    // vapour and its liquid, or a liquid feed splitting) is no dew point.
    const bool dewPressure = beta == 1.0 && !temperatureUnknown;
    if (dewPressure && m_settings.PMin > 0.0 && fixed > 0.0) {
        const FlashResult low = FlashPT(fixed, m_settings.PMin, z);
        if (SUCCEEDED(low.hr) && BulkPhases(low) >= 2)
            return FailedAt(CALVEX_E_FLASHBELOWPMIN, fixed, m_settings.PMin);
    }
    FlashResult r = DewWithLiquidSplit(
        BubbleWithLiquidSplit(Saturation(temperatureUnknown, fixed, beta, z, guess), temperatureUnknown, fixed, z),
        temperatureUnknown, fixed, beta, z, guess);
    if (r.hr == CALVEX_E_PROPERTYFAILED) {
        // The solver's steps took it where the model gives no property (its
        // substitution run off to a pressure or composition it cannot
        // reach); that says nothing of the line itself. The point by full
        // flashes along it stands where the scan finds one (a denser liquid
        // forming at 173 MPa beside a liquid of n-octane and nitrogen at
        // 135 K, where the substitution from Wilson's K values fails);
        // else the property failure is the reason.
        FlashResult scanned = FractionByFlashes(temperatureUnknown, fixed, beta, z);
        if (SUCCEEDED(scanned.hr) && static_cast<int>(scanned.phases.size()) <= m_settings.maxPhases &&
            SaturationHolds(scanned, beta, z))
            return scanned;
        return r;
    }
    if (beta == 0.0 && m_settings.maxPhases >= 3 && (FAILED(r.hr) || TrivialBubble(r))) {
        // The bubble point of one liquid, split afterwards, missed or ended
        // on a liquid: the feed's liquids are followed by full flashes.
        FlashResult again = BubbleByFlashes(temperatureUnknown, fixed, z, guess);
        if (SUCCEEDED(again.hr)) r = std::move(again);
    }
    // The least critical temperature and the highest critical pressure of
    // the components the feed holds: 0.3 times the one is where a scan in T
    // starts cold, above the other the feed is a dense fluid.
    double tcMin = 0.0, tcMax = 0.0, pcMax = 0.0;
    FeedCriticalRange(z, tcMin, tcMax, pcMax);
    const double coldEnd = std::max({m_settings.TMin, 1.0, std::isfinite(tcMin) ? 0.3 * tcMin : 0.0});
    // A point the solver settled, held to the scan from where the request
    // starts where an edge of its kind may lie before it, which is then the
    // answer:
    auto firstEdge = [&](FlashResult point) -> FlashResult {
        // A vapour forming over two liquids: heading on from where the
        // request starts, the feed split into those liquids at an
        // earlier edge. Where the liquid that formed there is lighter
        // than the one the feed had, that edge is where the feed first
        // forms a lighter phase, and the scan from the start finds it
        // (it passes by an edge where a denser liquid forms).
        // A dew point of a feed that is a liquid there (a liquid feed
        // forming a denser liquid), named as a phase alone: heading on
        // from the hot end or from low pressure, where the feed is a
        // vapour, it turned into a liquid either beside its critical point
        // or across a region of two phases that the solver passed by, and
        // the scan from the start finds that region's first edge.
        bool liquidFeed = false;
        if (beta == 1.0 && BulkPhases(point) == 1 && m_thermo.SameFormulation()) {
            const FlashPhase& feed = point.phases[LargestPhase(point)];
            double above = 0.0;
            for (int i = 0; i < m_nc; ++i) {
                double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
                if (m_thermo.Critical(i, Tc, Pc, Vc, w) && point.T > Tc) above += feed.x[static_cast<size_t>(i)];
            }
            liquidFeed = above <= 0.5 && !VapourLike(point.T, point.P, feed, true);
        }
        // A bubble temperature of a feed that is split at the cold end
        // where the scan starts (two liquids): heated, the feed may form
        // its lighter phase over those liquids before they merge into
        // the one liquid of the solver's point. (Of one formulation only:
        // an activity model's liquid carried to 0.3 of the lightest
        // component's critical temperature splits for no reason of the
        // feed's, and the scan from there costs a regression's bubble
        // points twenty times over.)
        bool splitAtStart = false;
        if (beta == 0.0 && temperatureUnknown && BulkPhases(point) == 1 && m_settings.maxPhases >= 3 &&
            PositiveCount(z) >= 2 && m_thermo.SameFormulation() && std::isfinite(tcMin)) {
            const FlashResult cold = FlashPT(coldEnd, fixed, z);
            splitAtStart = SUCCEEDED(cold.hr) && BulkPhases(cold) >= 2;
        }
        // A dew pressure above every component's critical pressure: the
        // feed there is a dense fluid, and compressed from the low end it
        // may have formed a liquid and lost it again below (the lower and
        // the retrograde branch of its dew line) before this edge, where
        // the dense fluid splits once more.
        const bool aboveCritical = dewPressure && BulkPhases(point) == 1 && pcMax > 0.0 && point.P > pcMax;
        // A bubble temperature where the model changes its form between
        // the cold end and the point: the feed's roots step there (a
        // Zudkevitch-Joffe alpha leaving its vapour-pressure range), and a
        // region of two phases may end at the step behind the point, its
        // first edge heading on the answer (heated, a liquid that forms a
        // vapour at 207.72 K and loses it at the step at 214.3 K, where the
        // solver's point at 223.72 K lies beyond).
        const bool scan = (beta == 0.0 && BulkPhases(point) >= 2) || liquidFeed || splitAtStart || aboveCritical;
        const bool formChanges = !scan && temperatureUnknown && beta == 0.0 && BulkPhases(point) == 1 &&
                                 !FormChanges(m_thermo, coldEnd, point.T).empty();
        if (scan || formChanges) {
            FlashResult first = FractionByFlashes(temperatureUnknown, fixed, beta, z);
            // Heading on: a bubble temperature up, a bubble pressure down,
            // a dew temperature down, a dew pressure up.
            const bool up = temperatureUnknown == (beta == 0.0);
            const double at = temperatureUnknown ? point.T : point.P, there = temperatureUnknown ? first.T : first.P;
            const bool earlier = up ? there < at * (1.0 - 1e-9) : there > at * (1.0 + 1e-9);
            if (SUCCEEDED(first.hr) && earlier && SaturationHolds(first, beta, z)) return first;
        }
        return point;
    };
    if (SUCCEEDED(r.hr) && SaturationHolds(r, beta, z)) {
        if (FacesTheRequest(r, temperatureUnknown, beta, z)) return firstEdge(std::move(r));
        // The solver's point faces the other way (two liquids becoming one
        // as the feed is heated, the upper of two bubble points on an
        // isobar): where the region behind it begins is the next
        // candidate, then the curve traced from low pressure, the
        // vapour-liquid one, before the scan.
        FlashResult back = BackThroughTheRegion(r, temperatureUnknown, fixed, beta, z);
        if (SUCCEEDED(back.hr)) return firstEdge(std::move(back));
        if (m_thermo.SameFormulation()) {
            FlashResult t = SaturationByTrace(temperatureUnknown, fixed, beta, z, guess);
            if (SUCCEEDED(t.hr) && SaturationHolds(t, beta, z) && FacesTheRequest(t, temperatureUnknown, beta, z))
                return firstEdge(std::move(t));
        }
    }
    const bool overLimit = SUCCEEDED(r.hr) && static_cast<int>(r.phases.size()) > m_settings.maxPhases;
    FlashResult robust = FractionByFlashes(temperatureUnknown, fixed, beta, z);
    if (SUCCEEDED(robust.hr) && static_cast<int>(robust.phases.size()) > m_settings.maxPhases) {
        // A point of more phases than the limit allows is none under it.
        robust = Failed(CALVEX_E_FLASHNOSUCHSTATE);
        robust.furtherPhase = true;
    }
    if (FAILED(robust.hr) && overLimit) robust.furtherPhase = true;
    if (FAILED(robust.hr) && robust.hr == CALVEX_E_FLASHNOTCONVERGED && r.residual > 0.0 &&
        !(robust.residual > 0.0))
        robust.residual = r.residual;
    return robust;
}

void FlashEngine::EdgeWhereTmVanishes(bool temperatureUnknown, double fixed, double thetaOne, double thetaTwo,
                                      bool lighter, const std::vector<double>& z, FlashPhase& feed, FlashPhase& inc,
                                      std::vector<double> W, double tm, FlashResult& e) {
    const bool tu = temperatureUnknown;
    const double away = thetaOne > thetaTwo ? 1.0 : -1.0;
    std::vector<double> lnPhiFeed(z.size()), d(z.size());
    // tm of the stationary point at theta, from W; the feed's ln phi there
    // into lnPhiFeed.
    auto tmAt = [&](double theta, std::vector<double>& Wt, double& tmt) -> bool {
        const double T = tu ? theta : fixed, P = tu ? fixed : theta;
        PhaseModel mf = feed.model;
        if (!EvalPhase(mf, false, T, P, z.data(), lnPhiFeed.data())) return false;
        for (size_t k = 0; k < z.size(); ++k) d[k] = z[k] > 0.0 ? SafeLog(z[k]) + lnPhiFeed[k] : 0.0;
        return NewtonStability(T, P, z, d.data(), inc.model, Wt, tmt);
    };
    // Beside a critical point tm nears zero almost as the square of the
    // distance to the edge, and the secant steps close in on it by a
    // constant ratio: they go on until tm is within the rounding of its
    // terms (1e-15), two steps give the same tm, or a step moves theta by
    // less than 1e-13 of it. tm within 1e-14 of zero puts theta within some
    // 1e-6 of the edge there.
    double t0 = thetaOne, f0 = tm, t1 = thetaOne * (1.0 + away * 1e-6), f1 = 0.0;
    if (!tmAt(t1, W, f1)) return;
    for (int it = 0; it < 20 && std::fabs(f1) > 1e-15 && f1 != f0; ++it) {
        const double t2 = t1 - f1 * (t1 - t0) / (f1 - f0);
        if ((t2 - thetaOne) * away < 0.0 || std::fabs(t2 / thetaOne - 1.0) > 1e-3) return;
        double f2 = 0.0;
        if (!tmAt(t2, W, f2)) return;
        t0 = t1;
        f0 = f1;
        t1 = t2;
        f1 = f2;
        if (std::fabs(t1 - t0) < 1e-13 * t1) break;
    }
    if (!(std::fabs(f1) < 1e-14)) return;
    // Apart from the feed by 3e-3 in some ln x: closer, at the feed's
    // critical point, the plane is flat to the rounding of tm over a range
    // of compositions, and the edge is placed only to that (as the flashes
    // place it). (N2/n-C16 0.9/0.1 at 603.7 K, 71.25 MPa, a phase 1.2e-3
    // apart: moved there, the phase the feed forms sits beside its own
    // critical point, where another, lighter one lies on its plane too.)
    double sum = 0.0, apart = 0.0;
    for (double v : W) sum += v;
    std::vector<double> w(W.size()), lnPhiW(W.size());
    for (size_t k = 0; k < W.size(); ++k) {
        w[k] = W[k] / sum;
        if (z[k] > 0.0) apart = std::max(apart, std::fabs(SafeLog(w[k]) - SafeLog(z[k])));
    }
    const double T = tu ? t1 : fixed, P = tu ? fixed : t1;
    PhaseModel m = inc.model;
    if (!(apart >= 3e-3) || !EvalPhase(m, false, T, P, w.data(), lnPhiW.data())) return;
    // Still of its kind there: beside the feed's critical point the phase on
    // the plane may have turned into one of the other kind (a lighter phase
    // at a dew point), an edge that is no answer.
    FlashPhase formed = inc;
    formed.x = w;
    double rhoFormed = 0.0, rhoFeed = 0.0;
    if (!Density(T, P, formed, rhoFormed) || !Density(T, P, feed, rhoFeed) ||
        !(lighter ? rhoFormed < rhoFeed : rhoFormed > rhoFeed))
        return;
    e.T = T;
    e.P = P;
    feed.lnPhi = lnPhiFeed;
    inc.x = std::move(w);
    inc.lnPhi = std::move(lnPhiW);
}

FlashResult FlashEngine::FractionByFlashes(bool temperatureUnknown, double fixed, double beta,
                                           const std::vector<double>& z) {
    const bool tu = temperatureUnknown;
    const bool bubble = beta <= 0.0, dew = beta >= 1.0;
    // The vapour side: more vapour than asked for (any at all for a bubble
    // point, no other phase for a dew point). It lies at high T and low P.
    // The limit on the number of phases keeps a phase out: of a point (two
    // liquids under an incipient vapour at a limit of two), or of a flash
    // on the way.
    bool limited = false;
    double limitedTm = 0.0;
    auto vapourSide = [&](double vf) { return bubble ? vf > 0.0 : dew ? vf >= 1.0 - 1e-14 : vf > beta; };
    struct Probe {
        double theta = 0.0;
        bool ok = false, side = false;
        double vf = 0.0;
        FlashResult r;
    };
    auto probe = [&](double theta) {
        Probe q;
        q.theta = theta;
        q.r = FlashPT(tu ? theta : fixed, tu ? fixed : theta, z);
        q.ok = SUCCEEDED(q.r.hr) && !q.r.phases.empty();
        if (q.ok) {
            q.vf = VapourFractionOf(q.r);
            q.side = vapourSide(q.vf);
            if (q.r.furtherPhase) {
                limited = true;
                limitedTm = std::min(limitedTm, q.r.furtherPhaseTm);
            }
        }
        return q;
    };
    // The j-th of `parts` probes from a0 to a1 (the last one a1 itself),
    // evenly spaced in temperature, geometrically in pressure.
    auto probeBetween = [&](const Probe& a0, const Probe& a1, int j, int parts) {
        if (j == parts) return a1;
        const double t = static_cast<double>(j) / parts;
        return probe(tu ? a0.theta + t * (a1.theta - a0.theta) : a0.theta * std::pow(a1.theta / a0.theta, t));
    };
    // The search range: the bounds of the settings; in temperature from
    // well below the lightest component's critical temperature.
    double lo = tu ? std::max(m_settings.TMin, 1.0) : m_settings.PMin;
    double hi = tu ? m_settings.TMax : m_settings.PMax;
    if (tu) {
        double tcMin = 0.0, tcMax = 0.0, pcMax = 0.0;
        FeedCriticalRange(z, tcMin, tcMax, pcMax);
        // A dew point is sought from the vapour side down, and below the
        // feed's condensation a liquid feed may still split off a denser
        // liquid (a heavy aromatic or paraffin-rich one) at a fifth to a
        // third of the lightest component's critical temperature: the scan
        // goes on that far (it reaches there only where nothing formed
        // above).
        if (std::isfinite(tcMin)) lo = std::max(lo, (dew ? 0.2 : 0.3) * tcMin);
    }
    if (!(lo > 0.0) || !(hi > lo) || !(fixed > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    // From the liquid side (low T, high P), or from the vapour side for a
    // dew point: the first change of side is the point.
    const bool fromLow = tu != dew;
    const bool startSide = dew;
    const double ratio = tu ? 1.04 : 1.4;
    const double width = 1e-10;  // relative width of the final bracket
    double residualReached = 0.0;
    bool notConverged = false, jumped = false;
    // The first jump of the fraction across the value asked for that no
    // state fills: where, and the fractions either side.
    struct {
        bool found = false;
        double theta = 0.0, below = 0.0, above = 0.0;
    } jump;
    // A bubble or dew point's first edge heading on that cannot be settled:
    // the feed's critical point where no phase forming there stands apart
    // from the feed (it is the feed itself to within the noise), or one where
    // the solver does not reach the tolerance. The search stops there: an
    // edge further on is no answer to the request.
    struct {
        bool found = false;
        double theta = 0.0;
    } unsettled;
    // The phase p within 1e-2 of the feed in every ln x: a phase forming
    // beside the feed's critical point.
    auto besideCritical = [&](const FlashPhase& p) {
        double d = 0.0;
        for (size_t i = 0; i < z.size(); ++i)
            if (z[i] > 0.0) d = std::max(d, std::fabs(SafeLog(p.x[i]) - SafeLog(z[i])));
        return d < 1e-2;
    };
    // The line's point at theta within 1e-4 of the feed's critical point in
    // T and in P: the line runs through it (0.2 K off it the flashes still
    // tell a bubble from a dew point).
    auto atCritical = [&](double theta) {
        double Tc = 0.0, Pc = 0.0;
        const double T = tu ? theta : fixed, P = tu ? fixed : theta;
        return KnownCritical(z, Tc, Pc) && std::fabs(T / Tc - 1.0) < 1e-4 && std::fabs(P / Pc - 1.0) < 1e-4;
    };
    // The feed's critical point met heading on: bubble and dew points meet
    // there, and it answers a request of either kind. The answer is the feed
    // whole at the edge's one-phase side `one`, with the phase that forms
    // there (fraction 0): the stationary point of the feed's tangent-plane
    // distance, by Newton's method from the phase of least fraction of the
    // split beside the edge, apart from the feed (beyond 1e-4 in some ln x)
    // and on its plane to the tolerance, whatever its density. Where no such
    // phase can be told from the feed, the request fails naming the critical
    // point.
    auto atTheCriticalPoint = [&](const Probe& one, const FlashResult& split) -> FlashResult {
        FlashResult e;
        e.T = tu ? one.theta : fixed;
        e.P = tu ? fixed : one.theta;
        unsettled.found = true;
        unsettled.theta = one.theta;
        if (split.phases.size() != 2) return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        const FlashPhase& forming =
            split.phases[0].fraction <= split.phases[1].fraction ? split.phases[0] : split.phases[1];
        FlashPhase feed;
        feed.x = z;
        feed.lnPhi.assign(z.size(), 0.0);
        feed.model = PhaseModel::Stable;
        feed.fraction = 1.0;
        if (!EvalPhase(feed.model, false, e.T, e.P, feed.x.data(), feed.lnPhi.data()))
            return Failed(CALVEX_E_PROPERTYFAILED);
        std::vector<double> d(z.size(), 0.0), W = forming.x;
        for (size_t k = 0; k < d.size(); ++k) d[k] = z[k] > 0.0 ? SafeLog(z[k]) + feed.lnPhi[k] : 0.0;
        double tm = 0.0;
        if (!NewtonStability(e.T, e.P, z, d.data(), forming.model, W, tm))
            return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        double sum = 0.0;
        for (double v : W) sum += v;
        if (!(sum > 0.0)) return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        FlashPhase inc = forming;
        double apart = 0.0;
        for (size_t k = 0; k < W.size(); ++k) {
            inc.x[k] = W[k] / sum;
            if (z[k] > 0.0) apart = std::max(apart, std::fabs(SafeLog(inc.x[k]) - SafeLog(z[k])));
        }
        if (!(apart > 1e-4) || !EvalPhase(inc.model, false, e.T, e.P, inc.x.data(), inc.lnPhi.data()))
            return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        double residual = 0.0;
        for (size_t k = 0; k < z.size(); ++k)
            if (z[k] > 0.0)
                residual = std::max(residual, std::fabs(SafeLog(inc.x[k]) + inc.lnPhi[k] - d[k]));
        if (residual > std::max(m_settings.lnfTolerance, 1e-9))
            return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        // Named by density, as every split: the lighter of the two the vapour.
        double rhoFeed = 0.0, rhoInc = 0.0;
        feed.label = PhaseLabel::Liquid;
        inc.label = PhaseLabel::Liquid;
        if (!Density(e.T, e.P, feed, rhoFeed) || !Density(e.T, e.P, inc, rhoInc))
            return Failed(CALVEX_E_PROPERTYFAILED);
        (rhoInc < rhoFeed ? inc : feed).label = PhaseLabel::Vapour;
        inc.fraction = 0.0;
        e.residual = residual;
        e.phases = {std::move(feed), std::move(inc)};
        e.hr = S_OK;
        unsettled.found = false;
        return e;
    };
    // A binary's three-phase line at (T, P) between flashes x and y, of two
    // phases each and three together: the vapour (the lightest) at fraction
    // beta, the liquids by the material balance; failed where there are not
    // three phases or a fraction falls below zero.
    auto OnThreePhaseLine = [&](const FlashResult& x, const FlashResult& y, double T, double P) -> FlashResult {
        if (PositiveCount(z) != 2) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        FlashResult t;
        t.T = T;
        t.P = P;
        for (const FlashResult* s : {&x, &y})
            for (const FlashPhase& p : s->phases) {
                if (p.fraction <= kBulkFraction) continue;
                bool known = false;
                for (const FlashPhase& q : t.phases) known = known || SamePhase(p, q, T, P, 1e-4, 1e-3);
                if (!known) t.phases.push_back(p);
            }
        if (t.phases.size() != 3) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        const int v = LightestPhase(t);
        if (v < 0) return Failed(CALVEX_E_PROPERTYFAILED);
        std::rotate(t.phases.begin(), t.phases.begin() + v, t.phases.begin() + v + 1);
        size_t i = 0;
        while (i < z.size() && !(z[i] > 0.0)) ++i;
        // The line's T (or P) and its phases to the tolerance, by Newton's
        // method on the equations of the three phases (the flashes either
        // side lie 1e-11 off it).
        {
            FlashResult pair;
            pair.T = T;
            pair.P = P;
            pair.phases = {t.phases[1], t.phases[2]};
            const double dx = pair.phases[0].x[i] - pair.phases[1].x[i];
            const double split = std::fabs(dx) > 1e-12 ? (z[i] - pair.phases[1].x[i]) / dx : 0.5;
            pair.phases[0].fraction = std::clamp(split, 0.01, 0.99);
            pair.phases[1].fraction = 1.0 - pair.phases[0].fraction;
            FlashResult polished = PolishThreePhaseBubble(tu, fixed, z, pair, t.phases[0].x);
            if (SUCCEEDED(polished.hr) && polished.phases.size() == 3) {
                t.T = polished.T;
                t.P = polished.P;
                for (size_t k = 0; k < 3; ++k) {
                    t.phases[k].x = polished.phases[k].x;
                    t.phases[k].model = polished.phases[k].model;
                }
                T = t.T;
                P = t.P;
            }
        }
        FlashPhase& V = t.phases[0];
        FlashPhase& L1 = t.phases[1];
        FlashPhase& L2 = t.phases[2];
        const double d = L1.x[i] - L2.x[i];
        if (!(std::fabs(d) > 1e-8)) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        const double b1 = (z[i] - beta * V.x[i] - (1.0 - beta) * L2.x[i]) / d;
        const double b2 = 1.0 - beta - b1;
        if (!(b1 >= 0.0) || !(b2 >= 0.0)) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        V.fraction = beta;
        L1.fraction = b1;
        L2.fraction = b2;
        V.label = PhaseLabel::Vapour;
        L1.label = L2.label = PhaseLabel::Liquid;
        for (FlashPhase& p : t.phases)
            if (!EvalPhase(p.model, false, T, P, p.x.data(), p.lnPhi.data())) return Failed(CALVEX_E_PROPERTYFAILED);
        t.hr = S_OK;
        return t;
    };

    // The solver from a split's ln K at theta. Beside the feed's critical
    // point it may settle the feed on its liquid root where the package
    // gives that root no volume (a liquid volume held to below the feed's
    // pseudo-critical temperature): no density tells which phase is the
    // lighter, and the point, sound in every fugacity, is no answer as it
    // stands. The solver again with each phase on its root of lower Gibbs
    // energy then (one formulation: that root is the one of its ln phi).
    auto solveFrom = [&](double theta, const std::vector<double>& lnK) {
        FlashResult r = SaturationFrom(tu, fixed, beta, z, theta, lnK);
        if (SUCCEEDED(r.hr) && m_thermo.SameFormulation() && PositiveCount(z) > 1 && LightestPhase(r) < 0) {
            FlashResult s = SaturationWith(true, tu, fixed, beta, z, theta, lnK, 1.0);
            if (SUCCEEDED(s.hr)) return s;
        }
        return r;
    };
    // The point between a (start side) and b (the other side).
    auto refine = [&](Probe a, Probe b, bool byCount) -> FlashResult {
        if (!bubble && !dew) {
            // The vapour fraction is continuous across a two-phase region:
            // Brent's method on it.
            FlashResult last;
            double lastVf = 0.0;
            auto f = [&](double theta, double& value) -> bool {
                const Probe q = probe(theta);
                if (!q.ok) return false;
                last = q.r;
                lastVf = q.vf;
                value = q.vf - beta;
                return true;
            };
            double root = b.theta;
            if (!Brent(f, a.theta, b.theta, a.vf - beta, b.vf - beta, 1e-13 * std::max(a.theta, b.theta), 200,
                       root))
                return Failed(CALVEX_E_FLASHNOTCONVERGED);
            Probe q = probe(root);
            if (!q.ok) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            // Where the fraction jumps, the bracket may hold more than one
            // crossing (the lighter phase of one split named a vapour, a
            // liquid again and once more a vapour as the temperature rises),
            // and Brent's method ends on any of them; the request's is the
            // first from the bracket's start. The stretch from the start to
            // the root is scanned for a crossing before it, and the bracket
            // narrowed to the first part that holds one, until none is left.
            // (A root within 1e-3 of the value is a steep stretch beside a
            // critical point, finished below, not a jump.)
            for (int narrowed = 0; narrowed < 8 && std::fabs(q.vf - beta) > 1e-3; ++narrowed) {
                constexpr int kParts = 16;
                Probe before = a, after;
                const Probe end = q;
                for (int j = 1; j < kParts && !after.ok; ++j) {
                    Probe m = probeBetween(a, end, j, kParts);
                    if (!m.ok) continue;
                    if ((m.vf - beta) * (a.vf - beta) < 0.0)
                        after = std::move(m);
                    else
                        before = std::move(m);
                }
                if (!after.ok) break;
                a = std::move(before);
                b = std::move(after);
                if (!Brent(f, a.theta, b.theta, a.vf - beta, b.vf - beta, 1e-13 * std::max(a.theta, b.theta), 200,
                           root))
                    return Failed(CALVEX_E_FLASHNOTCONVERGED);
                q = probe(root);
                if (!q.ok) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            }
            if (std::fabs(q.vf - beta) <= 1e-9) return q.r;
            if (std::fabs(q.vf - beta) <= 1e-3 && q.r.phases.size() == 2) {
                // Close to a critical point the fraction is steep and its
                // flashes carry noise beyond what Brent's method can narrow:
                // the solver with the fraction fixed, from the split there.
                const FlashPhase* V = nullptr;
                const FlashPhase* L = nullptr;
                for (const FlashPhase& p : q.r.phases) (p.label == PhaseLabel::Vapour && !V ? V : L) = &p;
                if (V && L) {
                    std::vector<double> lnK(static_cast<size_t>(m_nc));
                    for (size_t i = 0; i < lnK.size(); ++i) lnK[i] = SafeLog(V->x[i]) - SafeLog(L->x[i]);
                    FlashResult r = SaturationFrom(tu, fixed, beta, z, root, lnK);
                    const double found = tu ? r.T : r.P;
                    if (SUCCEEDED(r.hr) && std::fabs(found / root - 1.0) < 1e-3 && SaturationHolds(r, beta, z))
                        return r;
                }
            }
            // The fraction jumps there. The flashes just either side tell
            // how: a binary's three-phase line (a vapour over two liquids
            // at one T or P, every fraction between those of the flashes a
            // state of the three), or one split whose lighter phase is
            // named a vapour on one side and a liquid on the other (then no
            // state has a fraction inside the jump).
            jumped = true;
            // The verdict that names the lighter phase compares the
            // temperature with the critical temperature of the phase's own
            // composition, which is found to a tolerance and moves with the
            // split: near the jump it may turn back and forth within a band
            // up to a few 1e-5 of the root wide, and Brent's bracket, far
            // narrower, ends inside that band, where the flashes just either
            // side may lie on one side of the value asked for or the wrong
            // way round. The flashes either side are taken from 1e-11 of the
            // root out to 1e-4, the nearest pair that lies as the bracket
            // does (the flash towards its start on the start's side of the
            // value, the other on the other side) the one that tells the
            // jump.
            Probe below, above;
            const bool aBelow = a.theta < root;
            for (double apart = 1e-11; apart < 2e-4; apart *= 10.0) {
                below = probe(root * (1.0 - apart));
                above = probe(root * (1.0 + apart));
                if (!below.ok || !above.ok) break;
                const Probe& nearA = aBelow ? below : above;
                const Probe& nearB = aBelow ? above : below;
                if ((nearA.vf - beta) * (a.vf - beta) > 0.0 && (nearB.vf - beta) * (b.vf - beta) > 0.0) break;
            }
            if (below.ok && above.ok && (below.vf - beta) * (above.vf - beta) < 0.0) {
                FlashResult three = OnThreePhaseLine(below.r, above.r, tu ? root : fixed, tu ? fixed : root);
                if (SUCCEEDED(three.hr) && static_cast<int>(three.phases.size()) > m_settings.maxPhases) {
                    limited = true;
                } else if (SUCCEEDED(three.hr) && SaturationHolds(three, beta, z)) {
                    return three;
                } else if (!jump.found) {
                    jump.found = true;
                    jump.theta = root;
                    jump.below = below.vf;
                    jump.above = above.vf;
                }
            }
            return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        }
        // A bubble or dew point: the edge of the region, narrowed by halves
        // (on the number of phases where that changes there).
        const int fewer = BulkPhases(a.r);
        // The scan's own bracket, before narrowing: close to a critical
        // point the flashes beside the edge may hold a split of noise (its
        // phases of nearly one density, the fraction jumping from 1e-6 to
        // 0.2 within 1e-9 of the edge) that tells nothing of the edge's
        // kind; the solver started from the scan's split, whose point lies
        // in the bracket, is the answer then.
        const Probe scanStart = a, scanOther = b;
        auto fromScanSplit = [&]() -> FlashResult {
            const FlashResult& s2 = scanOther.r;
            if (s2.phases.size() != 2 || BulkPhases(s2) != 2) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
            const int light = LightestPhase(s2);
            if (light < 0) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
            const FlashPhase& V = s2.phases[static_cast<size_t>(light)];
            const FlashPhase& L = s2.phases[static_cast<size_t>(1 - light)];
            std::vector<double> lnK(static_cast<size_t>(m_nc));
            for (size_t i = 0; i < lnK.size(); ++i) lnK[i] = SafeLog(V.x[i]) - SafeLog(L.x[i]);
            FlashResult r = solveFrom(scanOther.theta, lnK);
            const double at = tu ? r.T : r.P;
            const double lower = std::min(scanStart.theta, scanOther.theta);
            const double upper = std::max(scanStart.theta, scanOther.theta);
            if (SUCCEEDED(r.hr) && at >= lower * (1.0 - 1e-9) && at <= upper * (1.0 + 1e-9) &&
                SaturationHolds(r, beta, z) && FacesTheRequest(r, tu, beta, z))
                return r;
            return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        };
        // The solver from a split s2 beside the edge at `at`, its point held
        // to the flashes: close to the edge, or back towards the start no
        // further than the scan's step before the bracket (where the flashes
        // see the incipient phase only once it has grown, the point may lie
        // a whole step behind them), of the kind asked for and the feed's
        // own edge.
        auto fromSplitBeside = [&](const FlashResult& s2, double at) -> FlashResult {
            std::vector<double> lnK;
            if (!PairLnK(s2, lnK)) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
            FlashResult r = solveFrom(at, lnK);
            const double found = tu ? r.T : r.P;
            const double back = fromLow ? scanStart.theta / ratio : scanStart.theta * ratio;
            const bool behind = found >= std::min(at, back) * (1.0 - 1e-9) && found <= std::max(at, back) * (1.0 + 1e-9);
            if (SUCCEEDED(r.hr) && (behind || std::fabs(found / at - 1.0) < 0.02) && SaturationHolds(r, beta, z) &&
                FacesTheRequest(r, tu, beta, z))
                return r;
            return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        };
        bool told = !byCount;
        for (int it = 0; it < 200; ++it) {
            const double gap = tu ? std::fabs(b.theta - a.theta) / a.theta : std::fabs(std::log(b.theta / a.theta));
            if (!told && gap < 1e-3) {
                // Close enough to tell the phase that forms: of the other
                // kind (a denser phase forming where a lighter one is asked
                // for), the edge is passed by without narrowing it further.
                told = true;
                // (Of three phases, two forming at once, the edge is of the
                // kind asked for where one of them is. Beside the feed's
                // critical point the phase that forms is told only at the
                // edge itself.)
                auto otherKind = [&](const FlashResult& r) {
                    size_t least = 0;
                    for (size_t k = 1; k < r.phases.size(); ++k)
                        if (r.phases[k].fraction < r.phases[least].fraction) least = k;
                    const int kind = LightestPhase(r, dew);
                    const size_t most = LargestPhase(r);
                    return r.phases.size() >= 2 && kind >= 0 && static_cast<size_t>(kind) == most &&
                           r.phases[least].fraction < 0.1 && !besideCritical(r.phases[least]);
                };
                if (otherKind(b.r) && !m_certifiedFlashes) {
                    // Not on the word of a flash its certificate has not
                    // seen: its trials stop at the first clear instability,
                    // and beside a bubble point where a water-rich liquid
                    // nearly forms too it may split off a trace of that
                    // denser liquid, within the plane's margin of the stable
                    // split whose lighter phase holds a fifth of the feed.
                    // The certified flash there tells the phase that forms.
                    const bool was = m_certifiedFlashes;
                    m_certifiedFlashes = true;
                    Probe c = probe(b.theta);
                    m_certifiedFlashes = was;
                    if (c.ok && PresentPhases(c.r) > fewer && !otherKind(c.r)) b = std::move(c);
                }
                if (otherKind(b.r)) return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
            }
            if (gap < width) break;
            // (A flash that fails inside the bracket, its split close to
            // the feed's critical point not settled, leaves the edge where
            // it was: the bracket is narrowed at a point a third of the way
            // from either end instead.)
            Probe q;
            for (const double part : {0.5, 1.0 / 3.0, 2.0 / 3.0}) {
                q = probe(tu ? a.theta + part * (b.theta - a.theta) : a.theta * std::pow(b.theta / a.theta, part));
                if (q.ok) break;
            }
            if (!q.ok) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            // (Narrowed on the phases present at all, not on those counted
            // as bulk: the incipient phase's fraction grows from zero at the
            // edge, and where it reaches the bulk fraction the feed and that
            // phase are no longer in equilibrium to the tolerance.)
            if (byCount ? PresentPhases(q.r) <= fewer : q.side == startSide)
                a = std::move(q);
            else
                b = std::move(q);
        }
        // The flash beside the edge holds the incipient phase: the phase of
        // least fraction, vanishing there, and the lightest of the flash's
        // phases at a bubble point, the densest at a dew point (whatever
        // either is called). Else this edge is of the other kind, or the
        // fraction jumps there.
        const FlashResult& two = b.r;
        const double thetaTwo = b.theta;
        if (two.phases.size() < 2) {
            jumped = true;
            // One phase either side, renamed: where that is the feed's
            // critical point (the line runs through it, the region of two
            // phases beside it narrower than the step), the feed splits
            // within 1e-5 of it heading on, into phases within 1e-2 of
            // itself: the edge is the one-phase side of that split, narrowed
            // by halves, and it is the answer. Where no such split lies there
            // the line passes beside the critical point, and the search goes
            // on. (The name of one phase changes at the critical temperature
            // of its composition: the pressure tells.)
            if (!unsettled.found && atCritical(b.theta)) {
                for (const double ahead : {1e-8, 3e-8, 1e-7, 3e-7, 1e-6, 3e-6, 1e-5}) {
                    const double theta = fromLow ? b.theta * (1.0 + ahead) : b.theta * (1.0 - ahead);
                    Probe q = probe(theta);
                    if (!q.ok || BulkPhases(q.r) != 2 || q.r.phases.size() != 2) continue;
                    size_t least = q.r.phases[0].fraction <= q.r.phases[1].fraction ? 0 : 1;
                    if (!besideCritical(q.r.phases[least])) break;
                    Probe one = b;
                    for (int it = 0; it < 100; ++it) {
                        if (std::fabs(q.theta / one.theta - 1.0) < width) break;
                        Probe m = probe(tu ? 0.5 * (one.theta + q.theta) : std::sqrt(one.theta * q.theta));
                        if (!m.ok) break;
                        if (PresentPhases(m.r) <= 1)
                            one = std::move(m);
                        else if (m.r.phases.size() == 2)
                            q = std::move(m);
                        else
                            break;
                    }
                    return atTheCriticalPoint(one, q.r);
                }
            }
            return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        }
        // Two phases on the near side, and beside the edge a lighter phase
        // than any of theirs: a vapour forming over two liquids.
        const int lightest = LightestPhase(two);
        if (lightest < 0) return Failed(CALVEX_E_PROPERTYFAILED);
        // (A vapour of nearly the composition of a liquid on the near side,
        // each at its own density, is a phase of its own: that liquid
        // boils.)
        bool overTwo = bubble && BulkPhases(a.r) == 2;
        double rhoLight = 0.0;
        if (overTwo && !Density(two.T, two.P, two.phases[static_cast<size_t>(lightest)], rhoLight))
            return Failed(CALVEX_E_PROPERTYFAILED);
        for (const FlashPhase& p : a.r.phases) {
            if (!overTwo || p.fraction <= kBulkFraction) continue;
            double d = 0.0, rho = 0.0;
            for (size_t i = 0; i < p.x.size(); ++i)
                d = std::max(d, std::fabs(p.x[i] - two.phases[static_cast<size_t>(lightest)].x[i]));
            if (!Density(a.r.T, a.r.P, p, rho)) return Failed(CALVEX_E_PROPERTYFAILED);
            overTwo = d > 1e-4 || std::fabs(rho / rhoLight - 1.0) > 1e-3;
        }
        if (overTwo) {
            // Under a limit of two phases the point has three: the limit
            // keeps the vapour out.
            if (m_settings.maxPhases < 3) {
                limited = true;
                return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
            }
            // The tangent-plane distance of phase w from the phase ref of a
            // split at (T, P), each on its own root.
            auto tmOf = [&](const FlashPhase& w, const FlashPhase& ref, double T, double P, double& tm) {
                std::vector<double> lw(static_cast<size_t>(m_nc)), lr(static_cast<size_t>(m_nc));
                PhaseModel mw = w.model, mr = ref.model;
                if (!EvalPhase(mw, false, T, P, w.x.data(), lw.data()) ||
                    !EvalPhase(mr, false, T, P, ref.x.data(), lr.data()))
                    return false;
                tm = 0.0;
                for (size_t i = 0; i < lw.size(); ++i)
                    if (z[i] > 0.0 && w.x[i] > 0.0)
                        tm += w.x[i] * (SafeLog(w.x[i]) + lw[i] - SafeLog(ref.x[i]) - lr[i]);
                return std::isfinite(tm);
            };
            // The phase beside the edge already a bulk phase there (its
            // fraction jumps from nothing), and below the tangent plane of
            // the split on the near side by more than the noise of a phase
            // forming within the bracket's 1e-10: that split was no state of
            // the feed, its flash missed the phase, and the phase stands on
            // both sides. No phase forms here: the scan goes on. (A phase
            // that grows from nothing but is seen late is an edge behind
            // the bracket, and is sought below.)
            if (two.phases[static_cast<size_t>(lightest)].fraction > 1e-3) {
                double tm = 0.0;
                const FlashPhase& ref = a.r.phases[LargestPhase(a.r)];
                if (tmOf(two.phases[static_cast<size_t>(lightest)], ref, a.r.T, a.r.P, tm) && tm < -1e-6)
                    return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
            }
            // A point of three phases is no bubble point where the flashes
            // beside it (1e-6 either way) hold more phases behind it than
            // ahead: heading on, a phase vanishes there.
            auto formsHeadingOn = [&](const FlashResult& t) {
                const double at = tu ? t.T : t.P;
                const double ahead = fromLow ? at * (1.0 + 1e-6) : at * (1.0 - 1e-6);
                const double behind = fromLow ? at * (1.0 - 1e-6) : at * (1.0 + 1e-6);
                const Probe pa = probe(ahead), pb = probe(behind);
                return !(pa.ok && pb.ok && PresentPhases(pb.r) > PresentPhases(pa.r));
            };
            // The flashes on either side may hold the incipient phase
            // already, below the fraction counted as a phase (it grows slowly
            // from the point, 1e-6 a few 1e-4 K past it): the point is
            // finished by Newton's method from that split, the phase on its
            // own root (a vapour, or a liquid lighter than both).
            for (const Probe* side : {&a, &b}) {
                const FlashResult& s3 = side->r;
                if (s3.phases.size() != 3) continue;
                const int k = LightestPhase(s3);
                if (k < 0) continue;
                const FlashPhase& v = s3.phases[static_cast<size_t>(k)];
                if (!(v.fraction > 0.0) || v.fraction > 1e-3) continue;
                FlashResult pair = s3;
                pair.phases.erase(pair.phases.begin() + k);
                FlashResult three = PolishThreePhaseBubble(tu, fixed, z, pair, v.x,
                                                           v.label == PhaseLabel::Vapour ? PhaseModel::Vapour : v.model);
                if (SUCCEEDED(three.hr) && formsHeadingOn(three)) return three;
            }
            // Its sum against the liquids, closed along their split from
            // the near side.
            std::vector<double> y = two.phases[static_cast<size_t>(lightest)].x;
            // Against the liquid closest to that vapour, the one that boils
            // (the flash's bulk liquids: a vapour it holds below 1e-6 is the
            // one forming).
            FlashResult liquids = a.r.phases.size() == 2 ? a.r : LiquidSplit(a.r.T, a.r.P, z);
            if (FAILED(liquids.hr) || liquids.phases.size() != 2) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            auto distance = [&](const FlashPhase& p) {
                double d = 0.0;
                for (size_t i = 0; i < y.size(); ++i) d += std::fabs(p.x[i] - y[i]);
                return d;
            };
            if (distance(liquids.phases[1]) < distance(liquids.phases[0]))
                std::swap(liquids.phases[0], liquids.phases[1]);
            double sum = 0.0;
            const bool incipient = IncipientVapour(a.r.T, a.r.P, liquids.phases[0], y, sum);
            // The vapour beside the edge ends on the liquid that boils: it
            // is that liquid turned dense fluid (beyond a critical point),
            // not a vapour forming.
            if (incipient && OnItsLiquid(a.r.T, a.r.P, y, sum, liquids.phases[0])) {
                jumped = true;
                return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
            }
            if (incipient) {
                FlashResult three = BubbleFromLiquids(tu, fixed, z, liquids, y, sum - 1.0, b.theta);
                if (SUCCEEDED(three.hr) && IncipientOutermost(three, beta) && formsHeadingOn(three)) return three;
                return FailedAt(CALVEX_E_FLASHNOTCONVERGED, kEmpty, kEmpty, three.residual);
            }
            FlashResult three = BubbleByFlashes(tu, fixed, z, a.theta, a.theta);
            if (SUCCEEDED(three.hr) && IncipientOutermost(three, beta) && formsHeadingOn(three)) return three;
            return FailedAt(CALVEX_E_FLASHNOTCONVERGED, kEmpty, kEmpty, std::max(residualReached, three.residual));
        }
        size_t least = 0;
        for (size_t k = 1; k < two.phases.size(); ++k)
            if (two.phases[k].fraction < two.phases[least].fraction) least = k;
        const int kind = LightestPhase(two, dew);
        if (kind < 0) return Failed(CALVEX_E_PROPERTYFAILED);
        if (two.phases[least].fraction > 0.01 || static_cast<size_t>(kind) != least) {
            FlashResult r = fromScanSplit();
            if (SUCCEEDED(r.hr)) return r;
            // The incipient phase of the point's kind, already grown where
            // the flashes first see it (their stability test finds the
            // split only some way past the edge): the solver from the split
            // there, its point held to the flashes as below.
            if (static_cast<size_t>(kind) == least && two.phases.size() == 2) {
                r = fromSplitBeside(two, thetaTwo);
                if (SUCCEEDED(r.hr)) return r;
            }
            // The split beside the edge one of noise (close to the feed's
            // critical point its phase of the kind asked for is already a
            // bulk phase there) and the scan's split a whole step off, too
            // far for the solver: the splits between, further into the
            // region at steps growing tenfold from 1e-7 of the value up to
            // the scan's split, start the solver in turn, each of two phases
            // whose phase of least fraction is of the kind asked for (it
            // grows from the edge), the point held to the flashes as below.
            if (static_cast<size_t>(kind) == least && two.phases.size() == 2) {
                const double into = b.theta > a.theta ? 1.0 : -1.0;
                for (double d = 1e-7; d < 1.0; d *= 10.0) {
                    const double theta = b.theta * (1.0 + into * d);
                    if (into * (theta - scanOther.theta) >= 0.0) break;
                    const Probe q = probe(theta);
                    if (!q.ok || q.r.phases.size() != 2 || BulkPhases(q.r) != 2) continue;
                    const size_t small = q.r.phases[0].fraction <= q.r.phases[1].fraction ? 0 : 1;
                    const int qKind = LightestPhase(q.r, dew);
                    if (qKind < 0 || static_cast<size_t>(qKind) != small) continue;
                    r = fromSplitBeside(q.r, q.theta);
                    if (SUCCEEDED(r.hr)) return r;
                }
            }
            // Two phases forming at once beside the feed, one of them of
            // the kind asked for: the solver from that one and the feed's.
            if (two.phases.size() == 3) {
                const size_t most = LargestPhase(two);
                if (static_cast<size_t>(kind) != most && two.phases[static_cast<size_t>(kind)].fraction <= 0.01) {
                    FlashResult pair = two;
                    pair.phases = {two.phases[most], two.phases[static_cast<size_t>(kind)]};
                    r = fromSplitBeside(pair, thetaTwo);
                    if (SUCCEEDED(r.hr)) return r;
                }
            }
            jumped = jumped || two.phases[least].fraction > 0.01;
            // Beside the feed's critical point neither the flashes nor the
            // solver tell the kind of the edge: where the line runs through
            // that point, the edge is the answer, of either kind.
            if (two.phases.size() == 2 && besideCritical(two.phases[least]) && !unsettled.found &&
                atCritical(b.theta))
                return atTheCriticalPoint(a, two);
            return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        }
        if (two.phases.size() != 2) return FailedAt(CALVEX_E_FLASHNOSUCHSTATE, kEmpty, kEmpty);
        // The solver's vapour is the lighter phase, its liquid the denser.
        const FlashPhase* V = &two.phases[bubble ? least : 1 - least];
        const FlashPhase* L = &two.phases[bubble ? 1 - least : least];
        std::vector<double> lnK(static_cast<size_t>(m_nc));
        for (int i = 0; i < m_nc; ++i)
            lnK[static_cast<size_t>(i)] = SafeLog(V->x[static_cast<size_t>(i)]) - SafeLog(L->x[static_cast<size_t>(i)]);
        // The solver from the split beside the edge, the point it reaches
        // held to the flashes: close to the edge (where the flashes see
        // the incipient phase only once it has grown a little) and the
        // vapour fraction of a PT flash there.
        FlashResult r = solveFrom(thetaTwo, lnK);
        const double found = tu ? r.T : r.P;
        if (SUCCEEDED(r.hr) && std::fabs(found / thetaTwo - 1.0) < 0.02 && SaturationHolds(r, beta, z) &&
            FacesTheRequest(r, tu, beta, z))
            return r;
        // Else the edge itself: the feed and the incipient phase of the
        // flash beside it, on the edge's one-phase side, where the flash
        // gives the feed whole. (Close to a critical point the flash's
        // incipient fraction does not fall to zero at the edge: it jumps
        // from 1e-5 to nothing where the stability test no longer finds
        // the split, so the two-phase side is no point of the feed's edge.)
        const FlashPhase& I = bubble ? *V : *L;
        FlashResult e;
        e.T = tu ? a.theta : fixed;
        e.P = tu ? fixed : a.theta;
        FlashPhase feed, inc = I;
        feed.x = z;
        feed.lnPhi.assign(static_cast<size_t>(m_nc), 0.0);
        feed.model = bubble ? L->model : V->model;
        feed.label = bubble ? PhaseLabel::Liquid : PhaseLabel::Vapour;
        feed.fraction = 1.0;
        inc.fraction = 0.0;
        inc.label = bubble ? PhaseLabel::Vapour : PhaseLabel::Liquid;
        if (!EvalPhase(feed.model, false, e.T, e.P, feed.x.data(), feed.lnPhi.data()) ||
            !EvalPhase(inc.model, false, e.T, e.P, inc.x.data(), inc.lnPhi.data()))
            return Failed(CALVEX_E_PROPERTYFAILED);
        // Close to a critical point the flash beside the edge holds the
        // incipient phase only once it has grown (a fraction of 0.002 within
        // 1e-10 of the edge): its composition is finished at the edge by
        // Newton steps on the stationary point of the feed's tangent-plane
        // distance (substitution crawls there), unless they run onto the
        // feed itself.
        {
            std::vector<double> d(static_cast<size_t>(m_nc), 0.0), W = inc.x;
            for (size_t k = 0; k < d.size(); ++k) d[k] = z[k] > 0.0 ? SafeLog(z[k]) + feed.lnPhi[k] : 0.0;
            double tmW = 0.0;
            if (NewtonStability(e.T, e.P, z, d.data(), inc.model, W, tmW)) {
                double sum = 0.0;
                for (double v : W) sum += v;
                std::vector<double> w(W.size()), lnPhiW(W.size());
                double gap = 0.0;
                for (size_t k = 0; k < W.size(); ++k) {
                    w[k] = W[k] / sum;
                    gap = std::max(gap, std::fabs(w[k] - z[k]));
                }
                PhaseModel m = inc.model;
                if (gap > 1e-4 && EvalPhase(m, false, e.T, e.P, w.data(), lnPhiW.data())) {
                    inc.x = std::move(w);
                    inc.lnPhi = std::move(lnPhiW);
                    // The flashes count a phase only some way below the
                    // plane: beside a critical point, where tm changes by
                    // 1e-11 over 2e-5 of P, their edge lies that far past
                    // the feed's own, where tm of the stationary point is
                    // zero (methane/n-hexane 0.870/0.130 at 157.633 K: 0.12
                    // kPa below its bubble pressure). Back towards the start,
                    // by secant steps on that tm, each stationary point by
                    // Newton's method from the last.
                    if (tmW < 0.0) EdgeWhereTmVanishes(tu, fixed, a.theta, b.theta, bubble, z, feed, inc, W, tmW, e);
                }
            }
        }
        double residual = 0.0;
        for (int i = 0; i < m_nc; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (z[k] <= 0.0) continue;
            residual = std::max(residual, std::fabs(SafeLog(inc.x[k]) + inc.lnPhi[k] - SafeLog(z[k]) - feed.lnPhi[k]));
        }
        e.residual = residual;
        if (residual > std::max(m_settings.lnfTolerance, 1e-9)) {
            FlashResult r = fromScanSplit();
            if (SUCCEEDED(r.hr)) return r;
            residualReached = residual;
            return FailedAt(CALVEX_E_FLASHNOTCONVERGED, kEmpty, kEmpty, residual);
        }
        if (bubble) {
            e.phases.push_back(std::move(inc));
            e.phases.push_back(std::move(feed));
        } else {
            e.phases.push_back(std::move(feed));
            e.phases.push_back(std::move(inc));
        }
        return e;
    };

    // refine, a point the solver did not settle kept for the reason the
    // search gives in the end (with the residual it reached).
    auto refineKept = [&](Probe a, Probe b, bool byCount) -> FlashResult {
        FlashResult r = refine(std::move(a), std::move(b), byCount);
        if (r.hr == CALVEX_E_FLASHNOTCONVERGED) {
            notConverged = true;
            residualReached = std::max(residualReached, r.residual);
        }
        return r;
    };
    auto found = [](const FlashResult& r) { return SUCCEEDED(r.hr) || r.hr == CALVEX_E_PROPERTYFAILED; };

    // A fraction between 0 and 1 beside an edge of the one-phase region:
    // the fraction of the split tends to 0 or 1 at the edge, whatever the
    // one phase beyond it is called (a dense fluid above the critical
    // temperature of the feed is named a vapour, and there the vapour
    // fraction jumps from 1 to almost 0 across an upper bubble point). The
    // flashes either side of such a step, on one side by their fractions,
    // may enclose the fraction asked for between the split and the edge:
    // the edge is narrowed on the number of phases until a split on the way
    // has a fraction beyond the one asked for, which brackets it with the
    // split of the scan. The edge may be one of three phases too: the vapour
    // over two liquids vanishing where the lighter liquid, alone beside the
    // other, is named the vapour (water, n-hexane and methane at 418.41 K
    // and about 15692.5 kPa: the fraction tends to 0 below the edge and is
    // 0.508 above it).
    auto AcrossEdge = [&](const Probe& p0, const Probe& p1) -> FlashResult {
        Probe one = p0, two = p1;
        if (BulkPhases(one.r) > BulkPhases(two.r)) std::swap(one, two);
        const int more = BulkPhases(two.r);
        if (more < 2 || more > 3 || two.r.phases.size() != static_cast<size_t>(more))
            return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        Probe near = two;
        for (int it = 0; it < 200 && (near.vf < beta) == (two.vf < beta); ++it) {
            const double gap = tu ? std::fabs(near.theta - one.theta) / one.theta
                                  : std::fabs(std::log(near.theta / one.theta));
            if (gap < width) break;
            const double mid = tu ? 0.5 * (one.theta + near.theta) : std::sqrt(one.theta * near.theta);
            Probe q = probe(mid);
            if (!q.ok) return Failed(CALVEX_E_FLASHNOTCONVERGED);
            if (BulkPhases(q.r) == more && q.r.phases.size() == static_cast<size_t>(more))
                near = std::move(q);
            else if (BulkPhases(q.r) == BulkPhases(one.r))
                one = std::move(q);
            else
                return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        }
        if ((near.vf < beta) == (two.vf < beta) && more == 3 && near.vf < 1e-3 && near.theta != two.theta) {
            // A vapour of a few 1e-5 of the feed over two liquids lies within
            // the noise of the flashes' stability test, which drop it short
            // of the edge: the three phases are followed from the last flash
            // that holds them by the split alone, the vapour gone (fraction
            // 0) where the split loses it, and the fraction asked for found
            // between there and that flash.
            FlashResult held;
            auto split = [&](double theta, double& value) -> bool {
                held = near.r;
                held.T = tu ? theta : fixed;
                held.P = tu ? fixed : theta;
                std::stable_partition(held.phases.begin(), held.phases.end(),
                                      [](const FlashPhase& p) { return p.label != PhaseLabel::Vapour; });
                int iterations = 0;
                double residual = 0.0;
                const HRESULT hr = MultiPhaseSplit(held.T, held.P, z, held.phases, iterations, residual);
                value = SUCCEEDED(hr) && held.phases.size() == 3 ? VapourFractionOf(held) - beta : -beta;
                return true;
            };
            // Out from the edge of the flashes in steps doubling from 1e-9
            // of the value, as far as 1e-3, until the split holds less
            // vapour than asked for.
            double inside = near.theta, insideValue = near.vf - beta, outside = one.theta, atOne = 0.0;
            split(outside, atOne);
            for (double step = 1e-9; atOne >= 0.0 && step < 1e-3; step *= 2.0) {
                inside = outside;
                insideValue = atOne;
                outside = one.theta * (one.theta > near.theta ? 1.0 + step : 1.0 - step);
                split(outside, atOne);
            }
            double root = inside;
            if (atOne < 0.0 && Brent(split, inside, outside, insideValue, atOne, 1e-13 * inside, 200, root)) {
                double value = 0.0;
                split(root, value);
                held.hr = S_OK;
                // The flashes at the state drop its vapour as they did short
                // of it: the state is held to its certificate (every trial on
                // or above its plane) and its vapour to being the lightest.
                const int light = LightestPhase(held);
                if (held.phases.size() == 3 && std::fabs(value) <= 1e-9 && light >= 0 &&
                    held.phases[static_cast<size_t>(light)].label == PhaseLabel::Vapour &&
                    CertifySaturation(held, beta, z).Sound())
                    return held;
            }
        }
        if ((near.vf < beta) == (two.vf < beta) || near.theta == two.theta) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        return refine(near, two, false);
    };
    Probe first, prev, last, beforePrev;
    bool haveFirst = false, havePrev = false, haveBeforePrev = false;
    // Golden sections for the least of a value of the probes within the
    // bracket x0, x1, x2 (x1 the least so far) along a coordinate u of the
    // line: where(u) is the T or P to probe, stored(u, q) the coordinate
    // kept for probe q, narrow(u0, u1, u2) whether the bracket is narrow
    // enough to stop. value(q, v) tells of each new probe: 0, its value v,
    // and the sections go on; 1, the probe ends the search (found, with the
    // bracket's point beyond it as the sections went); -1, they give up.
    struct Section {
        double u = 0.0, v = 0.0;
        Probe p;
    };
    struct SectionEnd {
        bool found = false;
        Probe at, beyond;
    };
    auto goldenSections = [&](Section x0, Section x1, Section x2, int iterations, auto narrow, auto where,
                              auto stored, auto value) {
        const double phi = 0.3819660112501051;
        SectionEnd end;
        for (int it = 0; it < iterations && !narrow(x0.u, x1.u, x2.u); ++it) {
            const bool right = x2.u - x1.u > x1.u - x0.u;
            const double u = right ? x1.u + phi * (x2.u - x1.u) : x1.u - phi * (x1.u - x0.u);
            Probe q = probe(where(u));
            if (!q.ok) break;
            double v = 0.0;
            const int told = value(q, v);
            if (told < 0) break;
            if (told > 0) {
                end.found = true;
                end.beyond = right ? x2.p : x1.p;
                end.at = std::move(q);
                return end;
            }
            Section xn{stored(u, q), v, std::move(q)};
            if (v < x1.v) {
                (right ? x0 : x2) = std::move(x1);
                x1 = std::move(xn);
            } else {
                (right ? x2 : x0) = std::move(xn);
            }
        }
        return end;
    };
    // A phase that vanishes and forms again between two steps of a bubble
    // or dew point's scan (the feed alone, or with one phase fewer, in a
    // window narrower than the step) leaves the steps either side with the
    // same phases, and the phase's fraction dips towards zero at the step
    // between: a minimum of its fraction at a step, under a twentieth and
    // under half of its fraction at both neighbours, is a window to look
    // for. The fraction is minimised there by golden sections to 1e-7 of
    // the line (its minimum, where it reaches zero, is the window); where
    // a probe holds fewer phases, the edge where the phase forms again
    // heading on lies between it and the next probe of the three's phases.
    auto throughWindow = [&](const Probe& p0, const Probe& p1, const Probe& p2) -> FlashResult {
        const int count = BulkPhases(p1.r);
        if (count < 2 || BulkPhases(p0.r) != count || BulkPhases(p2.r) != count)
            return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        size_t minor = p1.r.phases.size();
        for (size_t k = 0; k < p1.r.phases.size(); ++k)
            if (p1.r.phases[k].fraction > kBulkFraction &&
                (minor == p1.r.phases.size() || p1.r.phases[k].fraction < p1.r.phases[minor].fraction))
                minor = k;
        if (minor == p1.r.phases.size()) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        const FlashPhase& m = p1.r.phases[minor];
        // The fraction of that phase in a probe (the phase within 0.1 in
        // every mole fraction), 0 where the probe holds fewer phases, -1
        // where it holds another set.
        auto fractionIn = [&](const Probe& p) {
            if (BulkPhases(p.r) < count) return 0.0;
            if (BulkPhases(p.r) > count) return -1.0;
            double best = -1.0, bestD = 0.1;
            for (const FlashPhase& o : p.r.phases) {
                if (o.fraction <= kBulkFraction) continue;
                double d = 0.0;
                for (size_t i = 0; i < o.x.size(); ++i) d = std::max(d, std::fabs(o.x[i] - m.x[i]));
                if (d < bestD) {
                    bestD = d;
                    best = o.fraction;
                }
            }
            return best;
        };
        const double f1 = m.fraction, f0 = fractionIn(p0), f2 = fractionIn(p2);
        if (!(f1 < 0.05 && f0 > 2.0 * f1 && f2 > 2.0 * f1)) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        // Along the line from p0 (s = 0) to p2 (s = 1), heading on.
        auto thetaAt = [&](double t) {
            return tu ? p0.theta + t * (p2.theta - p0.theta) : p0.theta * std::pow(p2.theta / p0.theta, t);
        };
        const double s1 =
            tu ? (p1.theta - p0.theta) / (p2.theta - p0.theta) : std::log(p1.theta / p0.theta) / std::log(p2.theta / p0.theta);
        // (The window: the next probe heading on of the three's phases,
        // beyond the probe where the phase has vanished.)
        const SectionEnd end = goldenSections(
            {0.0, f0, p0}, {s1, f1, p1}, {1.0, f2, p2}, 60, [](double a, double, double c) { return !(c - a > 1e-7); },
            thetaAt, [](double u, const Probe&) { return u; },
            [&](const Probe& q, double& v) {
                v = fractionIn(q);
                return v < 0.0 ? -1 : v == 0.0 ? 1 : 0;
            });
        if (end.found) return refineKept(end.at, end.beyond, true);
        return Failed(CALVEX_E_FLASHNOSUCHSTATE);
    };
    // A vapour fraction between 0 and 1: the scan's fractions, for the dips
    // between its steps looked into below.
    std::vector<Probe> scanned;
    // Changes of side the other way round (towards the start side as the
    // scan goes on): a bubble point of a feed whose light component comes
    // out of solution as it cools, a dew point on a second branch. They are
    // taken where no change the usual way round gives a point.
    struct Reverse {
        Probe side, other;
        bool byCount;
    };
    std::vector<Reverse> reverse;
    // Steps of a bubble or dew point's scan with one phase at both ends:
    // a region of two phases narrower than the step may lie between them
    // (beside the feed's critical point, below a cricondenbar).
    std::vector<Reverse> onePhaseSteps;
    // The first place in a bubble or dew point's scan where its phase
    // vanishes as the scan goes on (the flashes change to the start side):
    // the flashes either side.
    struct {
        bool found = false;
        Probe behind, ahead;
    } vanishes;
    bool stopped = false;
    for (int k = 0; k < 2000; ++k) {
        double theta = fromLow ? lo * std::pow(ratio, k) : hi / std::pow(ratio, k);
        const bool end = fromLow ? theta >= hi : theta <= lo;
        if (end) theta = fromLow ? hi : lo;
        Probe q = probe(theta);
        if (q.ok) {
            if (!haveFirst) {
                first = q;
                haveFirst = true;
            }
            // A bubble or dew point is where the feed's phase set changes:
            // first where the number of phases does (either way round; the
            // edge tells its kind by the incipient phase), then where the
            // flashes change side with as many phases on both.
            // A phase forming as the scan goes on is looked into at once; one
            // vanishing (forming the other way round) is kept for later.
            if ((bubble || dew) && !stopped && haveBeforePrev && havePrev) {
                FlashResult r = throughWindow(beforePrev, prev, q);
                if (found(r)) return r;
                if (unsettled.found || r.hr == CALVEX_E_FLASHNOTCONVERGED) stopped = true;
            }
            const bool countChange = (bubble || dew) && havePrev && BulkPhases(prev.r) != BulkPhases(q.r);
            const bool down = countChange && BulkPhases(prev.r) > BulkPhases(q.r);
            // (Fewer phases ahead but the other side all the same: the feed
            // crosses a region narrower than the step, a binary's
            // three-phase line with the vapour-liquid split 0.4 % below it
            // in P, from two liquids to the vapour alone. The change of side
            // is where the phase forms.)
            const bool crossed = havePrev && prev.side == startSide && q.side != startSide;
            if ((countChange && !down) || (crossed && (!countChange || down))) {
                FlashResult r = refineKept(prev, q, countChange && !down);
                if (found(r)) return r;
                // A bubble or dew point's edge of its kind that the solver
                // does not settle, or the feed's critical point: the first
                // edge heading on is that one, and the scan ends there.
                if ((bubble || dew) && (unsettled.found || r.hr == CALVEX_E_FLASHNOTCONVERGED)) stopped = true;
            }
            // (A bubble or dew point is only ever an edge where its phase
            // forms heading on: one where a phase vanishes is passed by,
            // the first of them kept to say why there is no point.)
            if ((bubble || dew) && !vanishes.found && havePrev && prev.side != startSide && q.side == startSide) {
                vanishes.found = true;
                vanishes.ahead = q;
                vanishes.behind = prev;
            }
            if (!bubble && !dew && reverse.size() < 4 &&
                (down || (!countChange && havePrev && prev.side != startSide && q.side == startSide)))
                reverse.push_back({q, prev, down});
            if (!bubble && !dew && havePrev && prev.side == q.side && BulkPhases(prev.r) != BulkPhases(q.r)) {
                FlashResult r = AcrossEdge(prev, q);
                if (SUCCEEDED(r.hr) || r.hr == CALVEX_E_PROPERTYFAILED) return r;
            }
            if (!bubble && !dew) scanned.push_back(q);
            if ((bubble || dew) && havePrev && BulkPhases(prev.r) == 1 && BulkPhases(q.r) == 1)
                onePhaseSteps.push_back({prev, q, false});
            // A step between splits of other phases (a vapour beside the
            // feed at one end, a denser liquid at the other): the feed may
            // stand alone between them, in a window narrower than the step,
            // and form the phase asked for at its far side. The step is
            // scanned again, finer, before the scan goes on.
            if ((bubble || dew) && !stopped && havePrev && !countChange && !crossed && BulkPhases(q.r) >= 2 &&
                BulkPhases(prev.r) == BulkPhases(q.r)) {
                bool other = false;
                for (const FlashPhase& p : q.r.phases) {
                    if (p.fraction <= kBulkFraction) continue;
                    bool partnered = false;
                    for (const FlashPhase& o : prev.r.phases) {
                        if (o.fraction <= kBulkFraction) continue;
                        double d = 0.0;
                        for (size_t i = 0; i < p.x.size(); ++i) d = std::max(d, std::fabs(p.x[i] - o.x[i]));
                        partnered = partnered || d < 0.1;
                    }
                    other = other || !partnered;
                }
                Probe before = prev;
                constexpr int kParts = 8;
                for (int j = 1; other && j <= kParts && !stopped; ++j) {
                    Probe m = probeBetween(prev, q, j, kParts);
                    if (!m.ok) continue;
                    const bool forms = BulkPhases(m.r) > BulkPhases(before.r);
                    const bool across = before.side == startSide && m.side != startSide;
                    if (forms || across) {
                        FlashResult r = refineKept(before, m, forms);
                        if (found(r)) return r;
                        stopped = unsettled.found || r.hr == CALVEX_E_FLASHNOTCONVERGED;
                    }
                    before = std::move(m);
                }
            }
            if (havePrev) {
                beforePrev = prev;
                haveBeforePrev = true;
            }
            prev = q;
            havePrev = true;
            last = std::move(q);
        }
        if (end || stopped) break;
    }
    for (const Reverse& e : reverse) {
        FlashResult r = refineKept(e.side, e.other, e.byCount);
        if (found(r)) return r;
    }
    // No change of side from step to step: the fraction may still cross the
    // value asked for between two steps and come back (a dip of the
    // fraction near a cricondenbar, narrower than the step). Each probe
    // nearer the value than both its neighbours is looked into by golden
    // sections of its two intervals; a probe found on the other side is a
    // change of side like any other.
    // (A neighbour of one phase on the other side is no change of side the
    // fraction passes through: a split beside the top of the fraction's
    // line just below a cricondenbar or beside a cricondentherm, whose
    // one-phase neighbour across the far edge is renamed beyond the
    // critical point, the fraction jumping from 0 to 1 there. Such probes
    // bound the dip like any probe further from the value.)
    auto jumpedTo = [&](const Probe& q, const Probe& from) {
        return q.side != from.side && BulkPhases(q.r) == 1 && BulkPhases(from.r) >= 2;
    };
    for (size_t k = 1; k + 1 < scanned.size(); ++k) {
        const Probe& mid = scanned[k];
        const double gap = std::fabs(mid.vf - beta);
        if (!(gap < std::fabs(scanned[k - 1].vf - beta) && gap < std::fabs(scanned[k + 1].vf - beta))) continue;
        if ((scanned[k - 1].side != mid.side && !jumpedTo(scanned[k - 1], mid)) ||
            (scanned[k + 1].side != mid.side && !jumpedTo(scanned[k + 1], mid)))
            continue;
        // Minimise |vf - beta| over (x0, x2) around x1 = mid, in T or ln P.
        auto at = [&](double t) { return tu ? t : std::log(t); };
        auto from = [&](double u) { return tu ? u : std::exp(u); };
        const Probe& x0 = scanned[k - 1];
        const Probe& x2 = scanned[k + 1];
        const SectionEnd end = goldenSections(
            {at(x0.theta), std::fabs(x0.vf - beta), x0}, {at(mid.theta), gap, mid},
            {at(x2.theta), std::fabs(x2.vf - beta), x2}, 40,
            [](double a, double b, double c) { return std::fabs(c - a) < 1e-9 * std::max(1.0, std::fabs(b)); }, from,
            [&](double, const Probe& q) { return at(q.theta); },
            [&](const Probe& q, double& v) {
                v = std::fabs(q.vf - beta);
                return q.side != mid.side && !jumpedTo(q, mid) ? 1 : 0;
            });
        const bool crossed = end.found;
        const Probe& other = end.at;
        if (!crossed) continue;
        // other lies between the two neighbours of mid, on the other side:
        // the point lies between the two, the start side first. Where other
        // lies behind mid as the scan goes, the fraction crosses the value
        // between mid's neighbour behind and other as well (the two states
        // either side of the top of its line): the first heading on is that
        // one.
        const Probe& behind = scanned[k - 1];
        if (behind.side == mid.side && (fromLow ? other.theta < mid.theta : other.theta > mid.theta)) {
            FlashResult r =
                behind.side == startSide ? refineKept(behind, other, false) : refineKept(other, behind, false);
            if (found(r)) return r;
        }
        FlashResult r = other.side == startSide ? refineKept(other, mid, false) : refineKept(mid, other, false);
        if (found(r)) return r;
    }
    // No probe inside the region (every fraction 0 or 1): the region may
    // lie between two steps (beside a cricondentherm or a cricondenbar,
    // where the line crosses only its tip). Its edges on this line are the
    // line's bubble and dew points: from each the fraction runs from 0 or 1
    // into the region, and the probes walked out from the point at growing
    // steps either way find where it passes the value asked for.
    bool allOnePhase = !scanned.empty();
    for (const Probe& q : scanned) allOnePhase = allOnePhase && !(q.vf > 1e-12 && q.vf < 1.0 - 1e-12);
    for (const double kind : {1.0, 0.0}) {
        if (bubble || dew || !allOnePhase || !m_thermo.SameFormulation()) break;
        const FlashResult sat = Saturation(tu, fixed, kind, z, kEmpty);
        if (FAILED(sat.hr) || sat.phases.size() != 2) continue;
        const double at = tu ? sat.T : sat.P;
        if (!(at > lo) || !(at < hi)) continue;
        for (const double sign : {1.0, -1.0}) {
            Probe inner;
            bool haveInner = false;
            for (const double d : {1e-6, 3e-6, 1e-5, 3e-5, 1e-4, 3e-4, 1e-3, 3e-3, 1e-2, 2e-2, 4e-2, 7e-2, 0.1, 0.15}) {
                const double theta = tu ? at * (1.0 + sign * d) : at * std::exp(sign * d);
                Probe q = probe(theta);
                if (!q.ok || BulkPhases(q.r) < 2) {
                    if (haveInner) break;
                    continue;
                }
                if (haveInner && q.side != inner.side) {
                    FlashResult r = inner.side == startSide ? refineKept(inner, q, false) : refineKept(q, inner, false);
                    if (found(r)) return r;
                    break;
                }
                inner = std::move(q);
                haveInner = true;
            }
        }
    }
    // Between two probes of other phases (a phase vanishing and another
    // forming between them, across a region of three phases or a bump of
    // two narrower than the step) the fraction may pass the value asked for
    // and come back with no sign of it at either probe: the interval is
    // scanned again, finer.
    // (Other phases: as many bulk phases, each with one of the other within
    // 0.1 in every mole fraction.)
    auto samePhases = [](const FlashResult& a, const FlashResult& b) {
        auto partnered = [](const FlashResult& x, const FlashResult& y) {
            for (const FlashPhase& p : x.phases) {
                if (p.fraction <= kBulkFraction) continue;
                bool found = false;
                for (const FlashPhase& q : y.phases) {
                    if (q.fraction <= kBulkFraction) continue;
                    double d = 0.0;
                    for (size_t i = 0; i < p.x.size(); ++i) d = std::max(d, std::fabs(p.x[i] - q.x[i]));
                    found = found || d < 0.1;
                }
                if (!found) return false;
            }
            return true;
        };
        return BulkPhases(a) == BulkPhases(b) && partnered(a, b) && partnered(b, a);
    };
    // The point between two probes of one side, the first of start side
    // or not: refined where they change side, else nothing.
    auto crossing = [&](const Probe& x, const Probe& y) -> FlashResult {
        if (x.side == y.side) return Failed(CALVEX_E_FLASHNOSUCHSTATE);
        return x.side == startSide ? refineKept(x, y, false) : refineKept(y, x, false);
    };
    auto middle = [&](double x, double y) { return tu ? 0.5 * (x + y) : std::sqrt(x * y); };
    // Two probes of one side, of other numbers of phases: the change
    // of phases between them narrowed by halves, the fraction on either side
    // of it looked at on the way (its extremes lie at the change).
    auto acrossChange = [&](Probe x, Probe y) -> FlashResult {
        for (int it = 0; it < 60; ++it) {
            const double gap = tu ? std::fabs(y.theta - x.theta) / x.theta : std::fabs(std::log(y.theta / x.theta));
            if (gap < 1e-8) break;
            Probe q = probe(middle(x.theta, y.theta));
            if (!q.ok) break;
            if (q.side != x.side) {
                FlashResult r = crossing(x, q);
                if (found(r)) return r;
                return crossing(q, y);
            }
            (samePhases(q.r, x.r) ? x : y) = std::move(q);
        }
        return Failed(CALVEX_E_FLASHNOSUCHSTATE);
    };
    // Where the model changes its form along the line (in T only: the
    // forms change with temperature), found once the scan has found
    // nothing. A region of two phases may end at such a step, narrower
    // than the scan's step, and its one-phase neighbours tell nothing of
    // it: the flashes just either side of the step do.
    std::vector<double> steps;
    bool stepsKnown = false;
    auto stepsAlong = [&]() -> const std::vector<double>& {
        if (!stepsKnown && tu) steps = FormChanges(m_thermo, lo, hi);
        stepsKnown = true;
        return steps;
    };
    auto stepBetween = [&](const Probe& x, const Probe& y) {
        for (const double t : stepsAlong())
            if (t > std::min(x.theta, y.theta) && t < std::max(x.theta, y.theta)) return true;
        return false;
    };
    // Where to probe from x to y (y itself last, not flashed again): the
    // parts of the interval and 1e-9 either side of each step of the model
    // in it, in the order of the scan.
    auto finer = [&](const Probe& x, const Probe& y, int parts) {
        std::vector<double> thetas;
        for (int j = 1; j < parts; ++j) {
            const double t = static_cast<double>(j) / parts;
            thetas.push_back(tu ? x.theta + t * (y.theta - x.theta) : x.theta * std::pow(y.theta / x.theta, t));
        }
        for (const double t : stepsAlong())
            if (t > std::min(x.theta, y.theta) && t < std::max(x.theta, y.theta))
                for (const double side : {1.0 - 1e-9, 1.0 + 1e-9}) thetas.push_back(t * side);
        std::sort(thetas.begin(), thetas.end(),
                  [&](double u, double v) { return std::fabs(u - x.theta) < std::fabs(v - x.theta); });
        thetas.push_back(y.theta);
        return thetas;
    };
    auto probeAt = [&](double theta, const Probe& y) { return theta == y.theta ? y : probe(theta); };
    // (Not again in the search's second pass over certified flashes, which
    // looks for a phase its first pass missed.)
    // One phase renamed between two probes (a liquid above the feed's
    // pseudo-critical temperature named a vapour): the feed's critical point
    // lies near, and beside it, at a pressure close to the cricondenbar, a
    // region of two phases narrower than the step (C3/n-C20 at 1553 kPa, two
    // phases about 756.7 K between one-phase probes at 729 and 758 K): the
    // intervals either side of the renaming are scanned again as well.
    auto renamed = [&](size_t k) {
        return k + 1 < scanned.size() && BulkPhases(scanned[k].r) == 1 && BulkPhases(scanned[k + 1].r) == 1 &&
               scanned[k].side != scanned[k + 1].side;
    };
    for (size_t k = 0; k + 1 < scanned.size() && !m_certifiedFlashes; ++k) {
        const Probe& s0 = scanned[k];
        const Probe& s1 = scanned[k + 1];
        // (Either side: a change of side there may be a jump of the
        // fraction, a phase renamed, with the region sought beside it.)
        if (samePhases(s0.r, s1.r) && !renamed(k) && !(k > 0 && renamed(k - 1)) && !renamed(k + 1) &&
            !stepBetween(s0, s1))
            continue;
        Probe before = s0;
        for (const double theta : finer(s0, s1, 16)) {
            Probe q = probeAt(theta, s1);
            if (!q.ok) continue;
            FlashResult r = q.side != before.side                ? crossing(before, q)
                            : BulkPhases(before.r) == BulkPhases(q.r) ? Failed(CALVEX_E_FLASHNOSUCHSTATE)
                                                                       : acrossChange(before, q);
            if (found(r)) return r;
            before = std::move(q);
        }
    }
    // A bubble or dew point's scan that found no edge looks again, finer,
    // between its steps of one phase at both ends: the first step where a
    // phase forms heading on, or the flashes change side, is refined as in
    // the scan.
    for (size_t k = 0; k < onePhaseSteps.size() && !m_certifiedFlashes; ++k) {
        const Probe& s0 = onePhaseSteps[k].side;
        const Probe& s1 = onePhaseSteps[k].other;
        Probe before = s0;
        for (const double theta : finer(s0, s1, 8)) {
            Probe q = probeAt(theta, s1);
            if (!q.ok) continue;
            const bool forms = BulkPhases(q.r) > BulkPhases(before.r);
            const bool crossed = before.side == startSide && q.side != startSide;
            if (forms || crossed) {
                FlashResult r = refineKept(before, q, forms);
                if (found(r)) return r;
            }
            before = std::move(q);
        }
    }
    // Why there is none: where it would be, and where the search stopped.
    // A jump of the fraction on the way may be a flash that missed a
    // phase: the flash searches again over certified flashes.
    m_searchJumped = m_searchJumped || jumped;
    // A fraction inside a jump that no state fills: where the jump is, and
    // the fractions either side of it.
    // The feed's critical point first heading on: no point of the kind
    // asked for can be told there, and none further on is the one asked for.
    if (unsettled.found && !notConverged)
        return FailedAt(CALVEX_E_FLASHCRITICALFIRST, tu ? unsettled.theta : fixed, tu ? fixed : unsettled.theta);
    if (jump.found) {
        FlashResult r = FailedAt(CALVEX_E_FLASHFRACTIONJUMPS, tu ? jump.theta : fixed, tu ? fixed : jump.theta);
        r.fractionBelow = jump.below;
        r.fractionAbove = jump.above;
        return r;
    }
    if (notConverged) return FailedAt(CALVEX_E_FLASHNOTCONVERGED, kEmpty, kEmpty, residualReached);
    if (!haveFirst) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    // Still on the liquid side at the bound towards the vapour (the lowest
    // pressure, the highest temperature): the point lies beyond it.
    const Probe& vapourward = fromLow == tu ? last : first;
    if (!jumped && !vapourward.side && vapourward.theta == (tu ? hi : lo)) {
        if (tu) return FailedAt(CALVEX_E_FLASHABOVETMAX, hi, fixed);
        return FailedAt(CALVEX_E_FLASHBELOWPMIN, fixed, lo);
    }
    // No such state; a bubble point asked for above the feed's critical
    // temperature says so.
    double Tc = 0.0, Pc = 0.0;
    if (bubble && !tu && MixtureCritical(z, Tc, Pc) && fixed > Tc)
        return FailedAt(CALVEX_E_FLASHABOVECRITICAL, Tc, Pc);
    // Where the flashes cross the value only at edges where the phase
    // vanishes heading on, the failure says where the first of them is
    // (narrowed by halves on the side of the flashes): the feed has the
    // phase there and loses it, and never forms it.
    FlashResult none = Failed(CALVEX_E_FLASHNOSUCHSTATE);
    if (vanishes.found) {
        Probe a = vanishes.behind, b = vanishes.ahead;
        for (int it = 0; it < 60; ++it) {
            const double gap = tu ? std::fabs(b.theta - a.theta) / a.theta : std::fabs(std::log(b.theta / a.theta));
            if (gap < 1e-9) break;
            Probe q = probe(tu ? 0.5 * (a.theta + b.theta) : std::sqrt(a.theta * b.theta));
            if (!q.ok) break;
            (q.side == a.side ? a : b) = std::move(q);
        }
        const double at = 0.5 * (a.theta + b.theta);
        none = FailedAt(CALVEX_E_FLASHPHASEVANISHES, tu ? at : fixed, tu ? fixed : at);
    }
    // Where the limit on the number of phases kept a phase out on the way,
    // the failure says so: the point may be one of more phases.
    none.furtherPhase = limited;
    none.furtherPhaseTm = limitedTm;
    return none;
}

}  // namespace calvex
