// The certificate of the flash engine: the check every answer passes before
// it is handed out, whatever stage found it and from whatever start. It
// takes the answer as it stands at its T and P and asks of it only what an
// equilibrium state is: fractions that add up and close the material
// balance, equal fugacities, and phases that no trial phase undercuts on
// their common tangent plane (Michelsen's tangent-plane distance minimised
// from the Wilson vapour and liquid of the feed, a phase rich in each
// component and each phase returned). A split whose fugacities are not yet
// equal is first refined by Newton steps on the fugacity equations.
#include <algorithm>
#include <cmath>
#include <limits>

#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "framework/ConvergenceAcceleration.h"

// The stages' shared helpers use the failure codes above.
#include "calvex/FlashStages.h"

namespace calvex {

using namespace flashstage;

namespace {

// The phase of the largest fraction: its tangent plane is the reference.
size_t Leading(const std::vector<FlashPhase>& ph) {
    size_t lead = 0;
    for (size_t k = 1; k < ph.size(); ++k)
        if (ph[k].fraction > ph[lead].fraction) lead = k;
    return lead;
}

// The largest ln f difference of the phases from the leading one, over the
// components of the feed that every phase holds.
double FugacityResidual(const std::vector<FlashPhase>& ph, const std::vector<double>& z) {
    double worst = 0.0;
    const FlashPhase& ref = ph[Leading(ph)];
    for (size_t k = 0; k < ph.size(); ++k)
        for (size_t i = 0; i < z.size(); ++i) {
            if (!(z[i] > 0.0) || !(ref.x[i] > 0.0) || !(ph[k].x[i] > 0.0)) continue;
            const double diff = std::log(ph[k].x[i]) + ph[k].lnPhi[i] - std::log(ref.x[i]) - ref.lnPhi[i];
            worst = std::max(worst, std::fabs(diff));
        }
    return worst;
}

}  // namespace

double FlashEngine::CertifiedTolerance() const {
    return std::max(m_settings.lnfTolerance, kLnfFloor);
}

// Newton steps on the fugacity equations of a two-phase split at fixed T
// and P: unknowns the mole numbers v of the second phase (z - v in the
// first), equations ln f_i(second) - ln f_i(first) = 0, the Jacobian by
// central differences of ln phi. Each step is taken when it lowers the
// largest residual (a step halved up to ten times); the Gibbs energy, flat
// to rounding near the solution, is not asked. ph is left at the best
// split reached; atNoise where the steps stopped converging (the residual
// is the noise of the model's ln phi); false where a property fails.
bool FlashEngine::RefineSplit(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                              double& residual, bool& atNoise) {
    atNoise = false;
    const int n = m_nc;
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    const size_t un = static_cast<size_t>(n), um = static_cast<size_t>(m);
    FlashPhase& A = ph[0];
    FlashPhase& B = ph[1];
    std::vector<double> v(un, 0.0), l(un, 0.0), xa(un), xb(un), pa(un), pb(un), g(un), tmp(un), plus(un),
        minus(un), J(um * um), step(um), vt(un), lt(un);
    for (int i : act) {
        const size_t k = static_cast<size_t>(i);
        v[k] = B.fraction * B.x[k];
        l[k] = A.fraction * A.x[k];
    }
    // The phases of mole numbers vv and ll, their ln phi and the largest residual.
    auto evaluate = [&](const std::vector<double>& vv, const std::vector<double>& ll, double& worst) {
        double V = 0.0, L = 0.0;
        for (int i : act) {
            V += vv[static_cast<size_t>(i)];
            L += ll[static_cast<size_t>(i)];
        }
        if (!(V > 0.0) || !(L > 0.0)) return false;
        for (int i = 0; i < n; ++i) {
            xb[static_cast<size_t>(i)] = vv[static_cast<size_t>(i)] / V;
            xa[static_cast<size_t>(i)] = ll[static_cast<size_t>(i)] / L;
        }
        PhaseModel ma = A.model, mb = B.model;
        if (!EvalPhase(mb, false, T, P, xb.data(), pb.data()) ||
            !EvalPhase(ma, false, T, P, xa.data(), pa.data()))
            return false;
        worst = 0.0;
        for (int i : act) {
            const size_t k = static_cast<size_t>(i);
            g[k] = SafeLog(xb[k]) + pb[k] - SafeLog(xa[k]) - pa[k];
            worst = std::max(worst, std::fabs(g[k]));
        }
        return std::isfinite(worst);
    };
    // d ln f_i / d n_j of one phase of mole numbers nn, added into J.
    auto addJacobian = [&](PhaseModel model, const std::vector<double>& nn, double sign) {
        double N = 0.0;
        for (int i : act) N += nn[static_cast<size_t>(i)];
        for (int c = 0; c < m; ++c) {
            const int j = act[static_cast<size_t>(c)];
            const double h = 1e-5 * std::max(nn[static_cast<size_t>(j)], 1e-12);
            for (int side = 0; side < 2; ++side) {
                const double dh = side == 0 ? h : -h;
                for (int i = 0; i < n; ++i)
                    tmp[static_cast<size_t>(i)] =
                        (nn[static_cast<size_t>(i)] + (i == j ? dh : 0.0)) / (N + dh);
                PhaseModel mm = model;
                if (!EvalPhase(mm, false, T, P, tmp.data(), side == 0 ? plus.data() : minus.data()))
                    return false;
            }
            for (int r = 0; r < m; ++r) {
                const int i = act[static_cast<size_t>(r)];
                const double d = (plus[static_cast<size_t>(i)] - minus[static_cast<size_t>(i)]) / (2.0 * h) +
                                 (i == j ? 1.0 / nn[static_cast<size_t>(i)] : 0.0) - 1.0 / N;
                J[static_cast<size_t>(r * m + c)] += sign * d;
            }
        }
        return true;
    };
    double worst = 0.0;
    if (!evaluate(v, l, worst)) return false;
    const double tol = std::max(m_settings.lnfTolerance, 1e-14);
    for (int it = 0; it < 12 && worst > tol; ++it) {
        std::fill(J.begin(), J.end(), 0.0);
        // g = ln f(B; v) - ln f(A; z - v): dg/dv = J_B + J_A.
        if (!addJacobian(B.model, v, 1.0) || !addJacobian(A.model, l, 1.0)) return false;
        for (int r = 0; r < m; ++r)
            step[static_cast<size_t>(r)] = -g[static_cast<size_t>(act[static_cast<size_t>(r)])];
        std::vector<double*> rows(um);
        for (int r = 0; r < m; ++r) rows[static_cast<size_t>(r)] = &J[static_cast<size_t>(r * m)];
        if (!SolveDense(m, rows.data(), step.data())) break;
        double t = 1.0;
        for (int r = 0; r < m; ++r) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
            const double d = step[static_cast<size_t>(r)];
            if (d < 0.0) t = std::min(t, -0.9 * v[i] / d);
            if (d > 0.0) t = std::min(t, 0.9 * l[i] / d);
        }
        bool moved = false;
        const double before = worst;
        for (int half = 0; half < 10 && !moved; ++half, t *= 0.5) {
            vt = v;
            lt = l;
            for (int r = 0; r < m; ++r) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                vt[i] += t * step[static_cast<size_t>(r)];
                lt[i] = z[i] - vt[i];
            }
            double w = 0.0;
            if (evaluate(vt, lt, w) && w < before) {
                v = vt;
                l = lt;
                worst = w;
                moved = true;
            }
        }
        // Newton steps converge quadratically: a step that does not even
        // halve the residual (or none that lowers it) meets the noise of ln phi.
        if (!moved || worst > 0.5 * before) {
            atNoise = true;
            break;
        }
    }
    if (!evaluate(v, l, worst)) return false;
    double V = 0.0;
    for (int i : act) V += v[static_cast<size_t>(i)];
    A.x = xa;
    B.x = xb;
    A.lnPhi = pa;
    B.lnPhi = pb;
    A.fraction = 1.0 - V;
    B.fraction = V;
    residual = worst;
    return true;
}

// Gaussian elimination with partial pivoting of the m x m system rows (b
// into the solution); false for a singular matrix.
bool FlashEngine::SolveDense(int m, double** a, double* b) {
    for (int k = 0; k < m; ++k) {
        int p = k;
        for (int r = k + 1; r < m; ++r)
            if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
        if (!(std::fabs(a[p][k]) > 1e-300)) return false;
        std::swap(a[p], a[k]);
        std::swap(b[p], b[k]);
        for (int r = k + 1; r < m; ++r) {
            const double f = a[r][k] / a[k][k];
            for (int c = k; c < m; ++c) a[r][c] -= f * a[k][c];
            b[r] -= f * b[k];
        }
    }
    for (int k = m - 1; k >= 0; --k) {
        double s = b[k];
        for (int c = k + 1; c < m; ++c) s -= a[k][c] * b[c];
        b[k] = s / a[k][k];
    }
    for (int k = 0; k < m; ++k)
        if (!std::isfinite(b[k])) return false;
    return true;
}

// The least tangent-plane distance tpd(w) = sum w_i (ln w_i + ln phi_i(w)
// - d_i) over the certificate's trials, d_i = ln x_i + ln phi_i of the
// phases' common plane. Each trial is minimised by successive substitution
// on ln W with dominant-eigenvalue acceleration and, where it crawls near
// the plane, finished by Newton steps. A trial ends below the plane
// (tpd < -kPlaneMargin: the phases are unstable), converged, fallen onto a
// phase returned, or well above the plane with steps too small to reach it.
bool FlashEngine::PlaneTest(double T, double P, const std::vector<double>& z,
                            const std::vector<FlashPhase>& ph, const double* d, Certificate& c,
                            bool everyTrial) {
    const int n = m_nc;
    const size_t un = static_cast<size_t>(n);
    std::vector<double> lnK(un), W(un), lnW(un), w(un), lnw(un), lnPhi(un), lnWnew(un);
    // Each trial on a root of its own: a vapour-like start on the vapour
    // root, the liquid-like ones on the liquid root. A root of higher Gibbs
    // energy than the other only raises tpd, so a trial below the plane on
    // either root is below it on the stable one.
    // (A trial rich in component `rich` starts from 0.999 of it and 0.001
    // of the feed of the others; those trials share their minor parts and
    // logs.)
    struct Start {
        std::vector<double> W;
        PhaseModel model;
        size_t rich;
        double share = 0.999;  // of the rich component
        bool pair = false;     // a light gas with one heavy partner
    };
    const size_t none = un;
    std::vector<Start> starts;
    if (WilsonLnK(T, P, lnK.data())) {
        std::vector<double> vap(un), liq(un);
        for (size_t i = 0; i < un; ++i) {
            vap[i] = z[i] * std::exp(lnK[i]);
            liq[i] = z[i] * std::exp(-lnK[i]);
        }
        starts.push_back({std::move(vap), PhaseModel::Vapour, none});
        starts.push_back({std::move(liq), PhaseModel::Liquid, none});
    }
    for (size_t k = 0; k < un; ++k)
        if (z[k] > 0.0) starts.push_back({{}, PhaseModel::Liquid, k});
    {
        std::vector<std::vector<double>> pairs;
        PairTrials(T, P, z, pairs);
        // The wider set: the lightest component in equal parts with each
        // other one, at any temperature (a liquid of N2 and ethylbenzene
        // forming between an H2S-rich vapour and a methanol-rich liquid at
        // 3.2 times the critical temperature of N2, 2e-5 below their plane).
        if (m_phaseTrials && pairs.empty()) {
            size_t light = none;
            double tcLight = std::numeric_limits<double>::infinity();
            for (size_t i = 0; i < un; ++i) {
                double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
                if (z[i] > 0.0 && m_thermo.Critical(static_cast<int>(i), Tc, Pc, Vc, w) && Tc < tcLight) {
                    tcLight = Tc;
                    light = i;
                }
            }
            for (size_t k = 0; light != none && k < un; ++k) {
                if (k == light || !(z[k] > 0.0)) continue;
                std::vector<double> W(un, 0.0);
                for (size_t i = 0; i < un; ++i) W[i] = z[i] > 0.0 ? 1e-6 : 0.0;
                W[light] = W[k] = 0.5;
                pairs.push_back(std::move(W));
            }
        }
        for (std::vector<double>& W : pairs) starts.push_back({std::move(W), PhaseModel::Liquid, none, 0.999, true});
    }
    // The wider set as well: for each phase present its two main
    // components in equal parts (an ethanol-water liquid forming beside an
    // ethanol-water-butane liquid and a dense vapour, near their
    // liquid-liquid critical point, 4.6e-4 below their plane: a start rich
    // in one component, the Wilson estimates and the feed all fall onto the
    // liquid present).
    if (m_phaseTrials) {
        for (const FlashPhase& p : ph) {
            if (!(p.fraction > 0.0) || p.x.size() != un || un < 3) continue;
            size_t first = 0, second = 1;
            if (p.x[second] > p.x[first]) std::swap(first, second);
            for (size_t i = 2; i < un; ++i) {
                if (p.x[i] > p.x[first]) {
                    second = first;
                    first = i;
                } else if (p.x[i] > p.x[second]) {
                    second = i;
                }
            }
            std::vector<double> W(un, 0.0);
            for (size_t i = 0; i < un; ++i) W[i] = z[i] > 0.0 ? 1e-6 : 0.0;
            W[first] = W[second] = 0.5;
            starts.push_back({std::move(W), PhaseModel::Liquid, none});
        }
    }
    // Beside two dense phases, the feed itself on the liquid root: a third
    // liquid of a composition between two liquids present (ethanol with
    // n-octane between a methanol-rich and an octane-rich liquid) lies in a
    // bowl that no start rich in one component nor the Wilson estimates
    // enter. (Dense: molar volumes within a factor of two of each other;
    // between a vapour and a liquid the feed's liquid root falls onto the
    // liquid.)
    // Only beside a split: a saturation point's incipient phase (of fraction
    // 0) is no phase present.
    if (std::count_if(ph.begin(), ph.end(), [](const FlashPhase& p) { return p.fraction > 0.0; }) >= 2) {
        double vMin = std::numeric_limits<double>::infinity(), vMax = 0.0;
        for (const FlashPhase& p : ph) {
            if (!(p.fraction > 0.0)) continue;
            PhaseModel model = p.model;
            double v = 0.0;
            if (!m_thermo.Volume(model, T, P, p.x.data(), v) || !(v > 0.0)) {
                vMax = std::numeric_limits<double>::infinity();
                break;
            }
            vMin = std::min(vMin, v);
            vMax = std::max(vMax, v);
        }
        if (vMax < 2.0 * vMin) starts.push_back({z, PhaseModel::Liquid, none});
    }
    std::vector<double> minorW(un), lnMinor(un);
    for (size_t i = 0; i < un; ++i) {
        minorW[i] = z[i] > 0.0 ? std::max(0.001 * z[i], 1e-300) : 0.0;
        lnMinor[i] = SafeLog(minorW[i]);
    }
    const double lnRich = SafeLog(0.999);
    std::vector<std::vector<double>> lnX(ph.size(), std::vector<double>(un, 0.0));
    for (size_t k = 0; k < ph.size(); ++k)
        for (size_t i = 0; i < un; ++i) lnX[k][i] = SafeLog(ph[k].x[i]);

    // tpd of x on the root of model (Stable: the root of lower Gibbs energy).
    auto tpdAt = [&](const std::vector<double>& x, PhaseModel& model, double& tpd) {
        if (!EvalPhase(model, model == PhaseModel::Stable, T, P, x.data(), lnPhi.data())) return false;
        tpd = 0.0;
        for (size_t i = 0; i < un; ++i)
            if (z[i] > 0.0 && x[i] > 0.0) tpd += x[i] * (std::log(x[i]) + lnPhi[i] - d[i]);
        return std::isfinite(tpd);
    };
    // The same for the trial's iterate w = W / sum (ln w = ln W - ln sum),
    // whose logs it keeps in lnw, floored as SafeLog floors them, for
    // telling whether the trial has fallen onto a phase returned.
    const double lnFloor = SafeLog(0.0);
    // With it the substitution step from the iterate, ln W_i <- d_i - ln
    // phi_i(w), into lnWnew and its largest change of an ln W_i into change
    // (the components of the feed in one pass; lnWnew of the others -1e3).
    std::vector<size_t> present;
    for (size_t i = 0; i < un; ++i)
        if (z[i] > 0.0) present.push_back(i);
    // Every component in the feed (the loops below then ask no z).
    const bool all = present.size() == un;
    auto tpdOfIterate = [&](PhaseModel& model, double lnSum, double& tpd, double& change) {
        if (!EvalPhase(model, model == PhaseModel::Stable, T, P, w.data(), lnPhi.data())) return false;
        // One pass over arrays that do not overlap, tpd summed in component order.
        const double* __restrict wi = w.data();
        const double* __restrict lnWi = lnW.data();
        const double* __restrict phi = lnPhi.data();
        const double* __restrict zi = z.data();
        double* __restrict lnwOut = lnw.data();
        double* __restrict next = lnWnew.data();
        double sum = 0.0, most = 0.0;
        for (size_t i = 0; i < un; ++i) {
            if (!all && !(zi[i] > 0.0)) {
                next[i] = -1e3;
                continue;
            }
            const double lnwi = lnWi[i] - lnSum;
            if (wi[i] > 0.0) sum += wi[i] * (lnwi + phi[i] - d[i]);
            lnwOut[i] = std::max(lnwi, lnFloor);
            next[i] = d[i] - phi[i];
            most = std::max(most, std::fabs(next[i] - lnWi[i]));
        }
        tpd = sum;
        change = most;
        return std::isfinite(tpd);
    };
    // CurvatureBeside of an iterate's floored logs lnv (lnSum 0) beside phase
    // k: the same sum in the same order, over plain arrays.
    auto curvature = [&](double tm, const std::vector<double>& lnv, size_t k) {
        const double* __restrict lv = lnv.data();
        const double* __restrict x = ph[k].x.data();
        const double* __restrict lx = lnX[k].data();
        const double* __restrict zi = z.data();
        double q = 0.0;
        for (size_t i = 0; i < un; ++i) {
            if (!all && !(zi[i] > 0.0)) continue;
            const double e = std::max(lv[i] - 0.0, -690.7755) - lx[i];
            q += x[i] * e * e;
        }
        return q > 0.0 ? tm / q : std::numeric_limits<double>::infinity();
    };
    auto record = [&](double tpd, const std::vector<double>& x, PhaseModel model) {
        if (tpd < c.tm) {
            c.tm = tpd;
            c.trial = x;
            c.trialModel = model;
        }
    };
    c.tm = 0.0;
    c.planeTested = true;
    // Each phase returned lies on the plane by the fugacities checked before
    // (its ln phi, of the root it is named with, as the phase carries it).
    const bool ownRoot = m_thermo.SameFormulation();
    for (const FlashPhase& p : ph) {
        PhaseModel model = p.model;
        double tpd = 0.0;
        if ((model != PhaseModel::Stable || ownRoot) && p.lnPhi.size() == un) {
            for (size_t i = 0; i < un; ++i)
                if (z[i] > 0.0 && p.x[i] > 0.0) tpd += p.x[i] * (std::log(p.x[i]) + p.lnPhi[i] - d[i]);
            if (!std::isfinite(tpd)) return false;
        } else if (!tpdAt(p.x, model, tpd)) {
            return false;
        }
        record(tpd, p.x, model);
        // A phase held on one root of one formulation where the other root
        // of its composition has the lower Gibbs energy lies above that
        // root's plane: its own composition there is a trial below it.
        if (ownRoot && p.fraction > 0.0 && model != PhaseModel::Stable && p.lnPhi.size() == un) {
            PhaseModel stable = PhaseModel::Stable;
            double other = 0.0;
            if (tpdAt(p.x, stable, other) && stable != model) record(other, p.x, stable);
        }
    }
    if (c.tm < -kPlaneMargin) return true;
    // The iterate of the step before, as far as the curvature beside each
    // phase there is asked of it: its logs and tpd (none where that step
    // was not above the plane). Its curvature is worked out only where a
    // trial in a phase's bowl compares it with its own.
    std::vector<double> lnwBefore(un, 0.0), plainW(un);
    double tpdBefore = 0.0;
    bool before = false;
    // The curvature beside each phase of this iterate and of the step
    // before, where it was worked out (NaN where not).
    const double unknown = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> cvNow(ph.size(), unknown), cvBefore(ph.size(), unknown);
    // An extrapolation at most every third step: beside a critical point a
    // trial crawls along a valley of tm where substitution hardly moves and
    // the extrapolations carry it.
    DomEigenAccel accel(n, 2, true, false, false);
    accel.StartingIteration(4);
    accel.MaxAccelFrequency(3);
    for (size_t s = 0; s < starts.size(); ++s) {
        // (Its amounts read here only: later starts may move the list.)
        const Start start{{}, starts[s].model, starts[s].rich, starts[s].share, starts[s].pair};
        double sum = 0.0;
        if (start.rich != none && start.share != 0.999) {
            // A liquid richer in the others than the first start.
            const double minor = (1.0 - start.share) / 0.001;
            for (size_t i = 0; i < un; ++i) {
                W[i] = minorW[i] * minor;
                lnW[i] = SafeLog(W[i]);
            }
            W[start.rich] = start.share;
            lnW[start.rich] = SafeLog(start.share);
        } else if (start.rich != none) {
            W = minorW;
            lnW = lnMinor;
            W[start.rich] = 0.999;
            lnW[start.rich] = lnRich;
        } else {
            for (size_t i = 0; i < un; ++i) {
                W[i] = z[i] > 0.0 ? std::max(starts[s].W[i], 1e-300) : 0.0;
                lnW[i] = SafeLog(W[i]);
            }
        }
        accel.Restart();
        const PhaseModel root = start.model;
        PhaseModel model = root;
        // Newton's method from the amounts Wn on model: the composition it
        // ends on into wn, and whether that lies on a phase returned. (On
        // the model's derivatives: beside a critical point every trial ends
        // here, and a Hessian by differences costs a model call a component.)
        auto newtonFrom = [&](std::vector<double> Wn, std::vector<double>& wn, bool& onReturned) {
            double tmNewton = 0.0;
            if (!NewtonStability(T, P, z, d, model, Wn, tmNewton, true, &lnX)) return false;
            double sn = 0.0;
            for (size_t i = 0; i < un; ++i) sn += Wn[i];
            if (!(sn > 0.0)) return false;
            for (size_t i = 0; i < un; ++i) wn[i] = Wn[i] / sn;
            onReturned = false;
            for (const std::vector<double>& lx : lnX) {
                double r = 0.0;
                for (size_t i = 0; i < un; ++i)
                    if (z[i] > 0.0) r = std::max(r, std::fabs(SafeLog(wn[i]) - lx[i]));
                onReturned = onReturned || r < kSamePhase;
            }
            return true;
        };
        double tpd = 0.0, previous = std::numeric_limits<double>::infinity();
        bool settled = false, stationary = false;
        bool extrapolated = false;  // the iterate came from an accelerated step
        before = false;
        for (int it = 0; it < 200; ++it) {
            sum = 0.0;
            for (size_t i = 0; i < un; ++i) sum += W[i];
            if (!(sum > 0.0) || !std::isfinite(sum)) break;
            {
                const double* __restrict from = W.data();
                double* __restrict to = w.data();
                for (size_t i = 0; i < un; ++i) to[i] = from[i] / sum;
            }
            model = root;
            double change = 0.0;
            if (!tpdOfIterate(model, std::log(sum), tpd, change)) break;
            if (extrapolated && start.pair && tpd > previous) {
                // An accelerated step that raised tpd of a light gas with a
                // heavy partner can throw it into the bowl of another
                // minimum (a CO2-rich liquid onto a CO2 phase holding
                // water): the plain step instead.
                extrapolated = false;
                accel.Restart();
                for (size_t i = 0; i < un; ++i) {
                    lnW[i] = std::min(plainW[i], 50.0);
                    W[i] = z[i] > 0.0 ? std::exp(lnW[i]) : 0.0;
                }
                continue;
            }
            if (tpd < -kPlaneMargin && (it >= 3 || tpd < -1e-3)) {
                settled = true;
                break;
            }
            if (change < 1e-10) {
                settled = stationary = true;
                break;
            }
            // Fallen onto a phase returned (a minimum of tpd on the plane):
            // close to it and above the plane, it ends there.
            // Where tpd rises only gently from the phase (near a critical
            // point) the trial may be on its way to a shallow minimum close
            // beside it instead: it is finished by Newton steps.
            bool onPhase = false, soft = false;
            if (tpd > -kPlaneMargin) {
                // The largest difference of ln w from a phase's ln x,
                // followed only while it may stay below the wider bound.
                const double bound = tpd > 0.0 ? 0.05 : 1e-5;
                const double wider = tpd > 0.0 ? 0.15 : 1e-5;
                const double bowl = tpd > 0.0 ? 0.4 : 1e-5;
                const bool hadBefore = before;
                std::fill(cvNow.begin(), cvNow.end(), unknown);
                for (size_t k = 0; k < lnX.size(); ++k) {
                    const double* __restrict lx = lnX[k].data();
                    const double* __restrict lv = lnw.data();
                    const size_t* __restrict at = present.data();
                    const size_t m = present.size();
                    double r = 0.0;
                    if (all) {
                        for (size_t i = 0; i < m && r < bowl; ++i) r = std::max(r, std::fabs(lv[i] - lx[i]));
                    } else {
                        for (size_t j = 0; j < m && r < bowl; ++j) {
                            const size_t i = at[j];
                            r = std::max(r, std::fabs(lv[i] - lx[i]));
                        }
                    }
                    if (!(tpd > 0.0)) {
                        if (r < wider) onPhase = true;
                        continue;
                    }
                    if (r >= bowl) continue;
                    // tpd over q = sum x (ln w - ln x)^2, about half the
                    // curvature of tpd along the way from the phase.
                    const double cv = curvature(tpd, lnw, k);
                    cvNow[k] = cv;
                    // In the phase's bowl: tpd above the plane falls as the
                    // square of the distance (its curvature neither
                    // flattened nor held up, and the same within a quarter
                    // as a step before), q below 1e-2. Substitution lowers
                    // tpd at every step and takes the trial down the bowl
                    // onto the phase.
                    const auto inBowl = [&]() {
                        if (!(cv >= kSoftCurvature && cv < 1.0 && tpd < 1e-2 * cv)) return false;
                        // The same a step before (0 where it was not above the plane).
                        const double cvPrev =
                            !hadBefore                ? 0.0
                            : std::isnan(cvBefore[k]) ? curvature(tpdBefore, lnwBefore, k)
                                                      : cvBefore[k];
                        return cvPrev > 0.0 && std::fabs(cv - cvPrev) < 0.25 * cvPrev;
                    };
                    if (r >= wider) {
                        // Further out still: in the bowl or not at all.
                        if (inBowl()) onPhase = true;
                        continue;
                    }
                    if (r < bound) {
                        (cv < kSoftCurvature ? soft : onPhase) = true;
                    } else if ((cv >= kSoftCurvature && cv < 1.0 && tpd < 1e-3 * cv) || inBowl()) {
                        // A little further out, inside the bowl of the
                        // phase: q below 1e-3 and tpd neither flattened (a
                        // minimum below the plane beside the phase) nor held
                        // up (a trial on the other root of the phase's
                        // composition, bound elsewhere); or q up to 1e-2
                        // where the curvature holds steady from the step
                        // before, as further out.
                        onPhase = true;
                    }
                }
                // This iterate is the step before of the next one.
                before = tpd > 0.0;
                if (before) {
                    std::swap(lnw, lnwBefore);
                    std::swap(cvNow, cvBefore);
                    tpdBefore = tpd;
                }
            }
            if (soft) {
                // Newton steps from the trial; where they lead back onto the
                // phase (refining it within the split's tolerance) the trial
                // ends as on it, unless even there it lies below the plane.
                std::vector<double> wn(un);
                double tn = 0.0;
                PhaseModel mn = root;
                bool same = false;
                if (newtonFrom(W, wn, same)) {
                    if (tpdAt(wn, mn, tn) && (!same || tn < -kPlaneMargin)) {
                        w = wn;
                        tpd = tn;
                        model = mn;
                    }
                }
                settled = true;
                break;
            }
            if (onPhase) {
                settled = true;
                break;
            }
            // Substitution lowers tm at every step: a trial well above the
            // plane whose steps are this small cannot reach it.
            if (tpd > 1e-3 && change < 1e-6) {
                settled = true;
                break;
            }
            // Held well above the plane on a plateau (near a saddle of tm),
            // lowering tpd by less than 1e-4 of it a step: no phase there.
            if (tpd > 1e-2 && it >= 8 && previous - tpd < 1e-4 * tpd) {
                settled = true;
                // Unless substitution merely crawls there: second-order
                // steps show where a light gas with a heavy partner is bound
                // (a liquid of nitrogen and n-octane near its own critical
                // point lies below the plane beyond a long slope that
                // substitution takes in steps of 1e-4).
                if (start.pair) FinishByNewton(T, P, z, d, model, W, w, tpd);
                break;
            }
            previous = tpd;
            if (start.pair) plainW = lnWnew;
            extrapolated = accel.Accelerate(lnWnew.data());
            {
                const double* __restrict from = lnWnew.data();
                const double* __restrict zi = z.data();
                double* __restrict lnTo = lnW.data();
                double* __restrict to = W.data();
                for (size_t i = 0; i < un; ++i) {
                    const double lnWi = std::min(from[i], 50.0);
                    lnTo[i] = lnWi;
                    to[i] = all || zi[i] > 0.0 ? std::exp(lnWi) : 0.0;
                }
            }
        }
        // Of the wider set, a pair's trial that ended above the plane in
        // the bowl of a phase returned may be on its way to a shallow
        // minimum beside that phase (a third phase forming beside a critical
        // end point): Newton's method from where it ended, its stationary
        // point kept where it lies away from every phase returned.
        if (m_phaseTrials && start.pair && tpd > 0.0 && tpd < 1e-2) {
            std::vector<double> wn(un);
            double tn = 0.0;
            PhaseModel mn = root;
            bool same = false;
            if (newtonFrom(W, wn, same)) {
                if (!same && tpdAt(wn, mn, tn) && tn < tpd) {
                    w = wn;
                    tpd = tn;
                    model = mn;
                    stationary = true;
                }
            }
        }
        if (!settled && std::fabs(tpd) < 1e-4) {
            double tmNewton = 0.0;
            if (NewtonStability(T, P, z, d, model, W, tmNewton)) {
                sum = 0.0;
                for (size_t i = 0; i < un; ++i) sum += W[i];
                for (size_t i = 0; i < un; ++i) w[i] = W[i] / sum;
                PhaseModel m2 = root;
                double t2 = 0.0;
                if (tpdAt(w, m2, t2)) {
                    tpd = t2;
                    model = m2;
                    stationary = true;
                }
            }
        }
        // A liquid trial at a stationary point of tpd of its own, away from
        // every phase returned (another liquid on or near the plane).
        if (stationary && root == PhaseModel::Liquid && tpd < c.otherTm) {
            bool away = true;
            for (const std::vector<double>& lx : lnX) {
                double r = 0.0;
                for (size_t i = 0; i < un; ++i) {
                    const double e = z[i] > 0.0 ? SafeLog(w[i]) - lx[i] : 0.0;
                    r += e * e;
                }
                away = away && r > 1e-4;
            }
            if (away) {
                c.otherTm = tpd;
                c.other = w;
            }
        }
        record(tpd, w, model);
        if (everyTrial && tpd < -kPlaneMargin) {
            bool seen = false;
            for (const auto& b : c.below) {
                double r = 0.0;
                for (size_t i = 0; i < un; ++i)
                    if (z[i] > 0.0) r = std::max(r, std::fabs(SafeLog(w[i]) - SafeLog(b.first[i])));
                seen = seen || r < 1e-3;
            }
            if (!seen) {
                c.below.emplace_back(w, model);
                c.belowTm.push_back(tpd);
            }
        }
        // One clear instability is enough to split (unless every trial is
        // asked for).
        if (!everyTrial && c.tm < -kPlaneMargin && c.tm < -1e-6) break;
        // A liquid rich in a component below or just above its critical
        // temperature that ended on a phase returned made up mostly of that
        // component (a vapour whose liquid root there is no other phase),
        // anywhere in that phase's bowl (0.4 in ln x, where the trial is
        // taken as fallen onto it): a liquid of the same component with
        // more of the others may still lie below the plane (methane-rich
        // beside a methane vapour and a n-hexane liquid at 189.5 K; a dense
        // phase of 0.996 methane at 191 K and 4600 kPa, above the critical
        // temperature of methane, where the trial stopped 0.13 in ln x from a
        // vapour of 0.9996). It is tried once more from 0.99 of it, and
        // where that too ends there, from 0.95 (beside the critical point of
        // CO2 a liquid of 0.963 CO2 below the plane of a vapour of 0.998).
        if (start.rich != none && (start.share == 0.999 || start.share == 0.99) && root == PhaseModel::Liquid) {
            bool landed = false;
            for (size_t k = 0; k < ph.size() && !landed; ++k) {
                if (!(ph[k].x[start.rich] > 0.5)) continue;
                double r = 0.0;
                for (size_t i = 0; i < un; ++i)
                    if (z[i] > 0.0) r = std::max(r, std::fabs(SafeLog(w[i]) - lnX[k][i]));
                landed = r < 0.4;
            }
            double Tc = 0.0, Pc = 0.0, Vc = 0.0, om = 0.0;
            if (landed && m_thermo.Critical(static_cast<int>(start.rich), Tc, Pc, Vc, om) && T < 1.1 * Tc)
                starts.push_back({{}, PhaseModel::Liquid, start.rich, start.share == 0.999 ? 0.99 : 0.95});
        }
    }
    return true;
}

bool FlashEngine::TrialsBelowPlane(double T, double P, const std::vector<double>& z,
                                   const std::vector<FlashPhase>& ph,
                                   std::vector<std::pair<std::vector<double>, PhaseModel>>& below) {
    const size_t un = static_cast<size_t>(m_nc);
    std::vector<double> d(un, 0.0);
    const FlashPhase& ref = ph[Leading(ph)];
    for (size_t i = 0; i < un; ++i) d[i] = z[i] > 0.0 ? SafeLog(ref.x[i]) + ref.lnPhi[i] : 0.0;
    Certificate c;
    if (!PlaneTest(T, P, z, ph, d.data(), c, true)) return false;
    // The deepest first.
    std::vector<size_t> order(c.below.size());
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return c.belowTm[a] < c.belowTm[b]; });
    below.clear();
    for (size_t k : order) below.push_back(std::move(c.below[k]));
    return true;
}

Certificate FlashEngine::CertifyAndKeep(const FlashSpec& spec, const std::vector<double>& z, FlashResult& r) {
    // The same answer, certified by an earlier stage with nothing evaluated
    // since, keeps that certificate.
    Certificate kept;
    if (KeptCertificateOf(spec, z, r, kept, true)) return kept;
    m_kept.valid = false;
    std::vector<FlashPhase> given = r.phases;
    const double residual = r.residual;
    const Certificate c = Certify(spec, z, r);
    m_kept.valid = true;
    m_kept.fixedFraction = Given(spec.vapourFraction);
    m_kept.homotopy = Blended(spec.homotopy);
    m_kept.T = r.T;
    m_kept.P = r.P;
    m_kept.residual = residual;
    m_kept.z = z;
    m_kept.given = std::move(given);
    m_kept.certified = r;
    m_kept.c = c;
    return c;
}

Certificate FlashEngine::CertifySaturation(FlashResult r, double beta, const std::vector<double>& z) {
    FlashSpec spec;
    spec.vapourFraction = beta;
    return CertifyAndKeep(spec, z, r);
}

bool FlashEngine::KeptCertificateOf(const FlashSpec& spec, const std::vector<double>& z, FlashResult& r,
                                    Certificate& c, bool keep) {
    if (!m_kept.valid) return false;
    m_kept.valid = keep;
    // Within one flash (Flash forgets the kept answer as it starts, and as
    // it searches again) the package, the settings and the feed stay: the
    // certificate of the same answer is the same, whatever was evaluated
    // in between.
    if (m_kept.fixedFraction != Given(spec.vapourFraction) ||
        m_kept.homotopy != Blended(spec.homotopy) || m_kept.T != r.T || m_kept.P != r.P || m_kept.z != z)
        return false;
    // The answer as it was given to the certificate, or as the certificate
    // left it (its ln phi afresh, a split refined): either is the same answer.
    auto same = [&](const std::vector<FlashPhase>& kept, double residual) {
        if (residual != r.residual || kept.size() != r.phases.size()) return false;
        for (size_t k = 0; k < r.phases.size(); ++k) {
            const FlashPhase& a = kept[k];
            const FlashPhase& b = r.phases[k];
            if (a.label != b.label || a.model != b.model || a.fraction != b.fraction || a.x != b.x) return false;
        }
        return true;
    };
    if (!same(m_kept.given, m_kept.residual) && !same(m_kept.certified.phases, m_kept.certified.residual))
        return false;
    r.phases = m_kept.certified.phases;
    r.residual = m_kept.certified.residual;
    c = m_kept.c;
    return true;
}

Certificate FlashEngine::Certify(const FlashSpec& spec, const std::vector<double>& z, FlashResult& r) {
    Certificate c;
    if (KeptCertificateOf(spec, z, r, c)) return c;
    const int n = m_nc;
    const size_t un = static_cast<size_t>(n);
    if (r.phases.empty() || static_cast<int>(z.size()) != n) {
        c.verdict = Certificate::Verdict::Unbalanced;
        return c;
    }
    // Fractions and the material balance.
    auto balanced = [&]() {
        double sum = 0.0;
        for (const FlashPhase& p : r.phases) {
            if (!(p.fraction >= -1e-14 && p.fraction <= 1.0 + 1e-14) || p.x.size() != un) return false;
            sum += p.fraction;
        }
        if (std::fabs(sum - 1.0) > 1e-10) return false;
        for (size_t i = 0; i < un; ++i) {
            double zi = 0.0;
            for (const FlashPhase& p : r.phases) zi += p.fraction * p.x[i];
            if (std::fabs(zi - z[i]) > 1e-10) return false;
        }
        return true;
    };
    if (!balanced()) {
        c.verdict = Certificate::Verdict::Unbalanced;
        return c;
    }
    // A homotopy saturation point short of the path's end is one of K values
    // blended with the ideal ones: the model's fugacities are not equal there.
    if (Blended(spec.homotopy)) return c;
    // The enthalpy or entropy asked for: an outer loop's root may lie on a
    // jump of its function (two branches of a curve) and not meet it. (A
    // temperature tolerance coarser than the default lets a PH or PS answer
    // stop short of it on purpose.)
    const bool toTarget = Given(spec.vapourFraction) || m_settings.TTolerance <= EngineSettings().TTolerance;
    if ((Given(spec.H) || Given(spec.S)) && toTarget) {
        const bool entropy = !Given(spec.H);
        const double target = entropy ? spec.S : spec.H;
        double value = 0.0;
        if (!(entropy ? ResultEntropy(r, value) : ResultEnthalpy(r, value))) {
            c.verdict = Certificate::Verdict::PropertyFailed;
            return c;
        }
        if (!(std::fabs(value - target) <= TargetTolerance(entropy, target))) {
            c.verdict = Certificate::Verdict::OffTarget;
            return c;
        }
    }
    // ln phi of every phase afresh, on the model it is named with.
    for (FlashPhase& p : r.phases) {
        p.lnPhi.resize(un);
        if (!EvalPhase(p.model, false, r.T, r.P, p.x.data(), p.lnPhi.data())) {
            c.verdict = Certificate::Verdict::PropertyFailed;
            return c;
        }
    }
    const double tol = CertifiedTolerance();
    c.residual = FugacityResidual(r.phases, z);
    const bool fixedFraction = Given(spec.vapourFraction);
    bool atNoise = false;
    if (c.residual > tol && !fixedFraction && r.phases.size() == 2 &&
        r.phases[0].fraction > 0.0 && r.phases[1].fraction > 0.0) {
        std::vector<FlashPhase> refined = r.phases;
        double residual = c.residual;
        // Newton on the residual alone may run onto the trivial solution
        // (K = 1, every residual zero) beside a critical point: a refined
        // split whose phases lie within 1e-4 in every ln x is one phase
        // twice, and is not taken.
        auto apart = [&]() { return !OnePhaseTwice(z, refined[0].x, refined[1].x); };
        if (RefineSplit(r.T, r.P, z, refined, residual, atNoise) && residual < c.residual &&
            refined[0].fraction > 0.0 && refined[1].fraction > 0.0 && apart()) {
            r.phases = std::move(refined);
            c.residual = FugacityResidual(r.phases, z);
        }
    }
    r.residual = c.residual;
    // A saturation point (its fraction fixed) is not refined here: close to
    // a critical point its solver ends at the noise of ln phi, up to 1e-9.
    const bool saturationNoise = fixedFraction && c.residual <= 10.0 * kLnfFloor;
    if (c.residual > tol && !(atNoise && c.residual < kLnfNoise) && !saturationNoise) {
        c.verdict = Certificate::Verdict::NotConverged;
        return c;
    }
    // A saturation answer's incipient phase (of fraction 0) is not the feed
    // (the same composition at the density of the leading phase), nor, in a
    // mixture, one of the other phases at another root: ln x within 1e-4 of
    // another phase's in every component (K values of 1) is no phase of its
    // own.
    const bool mixture = PositiveCount(z) >= 2;
    auto sameAsAnother = [&](const FlashPhase& p) {
        double gap = 0.0;
        for (size_t i = 0; i < un; ++i) gap = std::max(gap, std::fabs(p.x[i] - z[i]));
        if (gap <= 1e-7) {
            const FlashPhase& other = r.phases[Leading(r.phases)];
            double va = 0.0, vb = 0.0;
            PhaseModel ma = p.model, mb = other.model;
            if (!m_thermo.Volume(ma, r.T, r.P, p.x.data(), va) ||
                !m_thermo.Volume(mb, r.T, r.P, other.x.data(), vb) ||
                std::fabs(va - vb) <= 1e-4 * std::max(std::fabs(va), std::fabs(vb)))
                return true;
        }
        if (!mixture) return false;
        for (const FlashPhase& q : r.phases)
            if (&q != &p && OnePhaseTwice(z, p.x, q.x)) return true;
        return false;
    };
    for (const FlashPhase& p : r.phases)
        if (p.fraction <= 0.0 && r.phases.size() >= 2 && sameAsAnother(p)) {
            c.verdict = Certificate::Verdict::Trivial;
            return c;
        }
    // Stability: not asked of a single-component feed, nor where the
    // settings allow one phase only.
    if (!mixture || m_settings.maxPhases < 2) return c;
    // The phases as the engine's full test found them stable a moment ago.
    // (The wider set of trials, which the split rounds do not run, is run
    // in full.)
    bool tested = !m_phaseTrials && m_stableFeed.T == r.T && m_stableFeed.P == r.P &&
                  m_stableFeed.x.size() == r.phases.size();
    for (const FlashPhase& p : r.phases)
        tested = tested &&
                 std::find(m_stableFeed.x.begin(), m_stableFeed.x.end(), p.x) != m_stableFeed.x.end();
    if (tested) {
        c.tm = m_stableFeed.tm;
        c.trial = m_stableFeed.trial;
        c.trialModel = m_stableFeed.trialModel;
        return c;
    }
    std::vector<double> d(un, 0.0);
    const FlashPhase& ref = r.phases[Leading(r.phases)];
    for (size_t i = 0; i < un; ++i) d[i] = z[i] > 0.0 ? SafeLog(ref.x[i]) + ref.lnPhi[i] : 0.0;
    if (!PlaneTest(r.T, r.P, z, r.phases, d.data(), c)) {
        c.verdict = Certificate::Verdict::PropertyFailed;
        return c;
    }
    if (c.tm < -kPlaneMargin) c.verdict = Certificate::Verdict::Unstable;
    return c;
}

}  // namespace calvex
