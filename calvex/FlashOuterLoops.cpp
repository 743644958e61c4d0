// The outer loops of the flash engine: a given enthalpy or entropy at fixed
// P (PH, PS) by safeguarded Newton on T, each full flash carried (its one
// phase as it is, its split from extrapolated K) through secant steps to
// the target and the split found there tested as the flash's own; at fixed
// T (TH, TS) and along the saturation curve (HV) by bracketing and Brent's
// method over complete flashes, which also takes over where Newton does not
// settle. A pure component splits at its saturation temperature by the
// lever rule.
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

namespace {

// From a (f(a) = fa) the walk steps up while f is below zero and down while
// above. Every change of sign between two points, and every dip of |f|
// between three (the smallest in the middle) whose least value reaches the
// other sign, is offered to take(x0, x1, f0, f1), which is true where it
// found the answer there. A change of sign it refuses is a jump of f (a
// state of more phases, a point on another branch of the line): the walk
// goes on past it the same way, for a root of f beyond. A point where f has
// no value halves the step (the walk ends below minStep); a step that keeps
// the sign grows by grow, up to maxStep. The walk stays within [lo, hi];
// false where it ends with no answer taken. A way of +1 or -1 walks that
// way from the start whatever the sign of f there. A point behind the start
// (fbehind its value; NaN: none) lets the first step look into a dip about
// the start itself.
template <class F, class Take>
bool WalkAndTake(F&& f, Take&& take, double a, double fa, double step, double lo, double hi, double grow,
                 double maxStep, double minStep, double way = 0.0,
                 double behind = std::numeric_limits<double>::quiet_NaN(), double fbehind = 0.0) {
    double prev = std::isnan(behind) ? a : behind, fprev = std::isnan(behind) ? fa : fbehind;
    bool havePrev = !std::isnan(behind);
    auto opposite = [](double x, double y) { return (x < 0.0) != (y < 0.0) || y == 0.0; };
    for (int k = 0; k < 80; ++k) {
        const double s = way != 0.0 ? way : (fa < 0.0 ? 1.0 : -1.0);
        const double b = std::clamp(a + s * step, lo, hi);
        if (b == a) return false;
        double fb = 0.0;
        if (!f(b, fb)) {
            step *= 0.5;
            if (step < minStep) return false;
            continue;
        }
        if (opposite(fa, fb)) {
            if (take(a, b, fa, fb)) return true;
            way = s;
        } else if (havePrev && !opposite(fprev, fa) && std::fabs(fa) < std::fabs(fprev) &&
                   std::fabs(fa) <= std::fabs(fb)) {
            // The first root from the start, if the dip reaches zero, lies
            // between the point before the dip and its bottom, the second
            // beyond the bottom.
            double xm = 0.0, fm = 0.0;
            if (Dip(f, prev, b, fa > 0.0, xm, fm) && opposite(fa, fm) &&
                (take(prev, xm, fprev, fm) || take(xm, b, fm, fb)))
                return true;
        }
        prev = a;
        fprev = fa;
        havePrev = true;
        a = b;
        fa = fb;
        step = std::min(step * grow, maxStep);
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Outer loops

FlashResult FlashEngine::PureSplit(double T, double P, double target, bool entropy, bool temperatureUnknown,
                                   const std::vector<double>& z, bool& handled) {
    handled = false;
    FlashResult sat = FlashSaturation(temperatureUnknown, temperatureUnknown ? P : T, 0.0, z,
                                      temperatureUnknown ? m_settings.TInit : kEmpty);
    if (FAILED(sat.hr)) return sat;  // above the critical point: a one-phase answer
    double hv = 0.0, hl = 0.0;
    const FlashPhase& V = sat.phases[0];
    const FlashPhase& L = sat.phases[1];
    const bool ok = entropy ? m_thermo.Entropy(V.model, sat.T, sat.P, z.data(), hv) &&
                                  m_thermo.Entropy(L.model, sat.T, sat.P, z.data(), hl)
                            : m_thermo.Enthalpy(V.model, sat.T, sat.P, z.data(), hv) &&
                                  m_thermo.Enthalpy(L.model, sat.T, sat.P, z.data(), hl);
    if (!ok) return Failed(CALVEX_E_PROPERTYFAILED);
    if (target < std::min(hl, hv) || target > std::max(hl, hv) || hv == hl) return sat;
    handled = true;
    // One temperature at this pressure: the answer is the vapour fraction.
    const double beta = (target - hl) / (hv - hl);
    sat.phases[0].fraction = beta;
    sat.phases[1].fraction = 1.0 - beta;
    sat.phases[0].x = z;
    sat.phases[1].x = z;
    return sat;
}

bool FlashEngine::TargetResidual(FlashResult& r, bool entropy, double target, double& value) {
    if (FAILED(r.hr)) return false;
    double v = 0.0;
    if (!(entropy ? ResultEntropy(r, v) : ResultEnthalpy(r, v))) {
        r.hr = CALVEX_E_PROPERTYFAILED;
        return false;
    }
    value = v - target;
    return true;
}

bool FlashEngine::CarriedValue(FlashResult& r, double T, bool entropy, const std::vector<double>& z, double& value) {
    // The phases of r moved to T: one phase keeps its model and composition,
    // two are split again from their K values, extrapolated in T from the
    // last two splits; false where the split falls back to one phase or fails.
    if (r.phases.size() == 2) {
        const size_t n = static_cast<size_t>(m_nc);
        std::vector<double> lnK(n);
        for (size_t i = 0; i < n; ++i) lnK[i] = r.phases[0].lnPhi[i] - r.phases[1].lnPhi[i];
        if (m_carriedBefore.size() == n && m_carriedT != r.T) {
            const double t = (T - r.T) / (r.T - m_carriedT);
            for (size_t i = 0; i < n; ++i) r.phases[0].lnPhi[i] += t * (lnK[i] - m_carriedBefore[i]);
        }
        m_carriedBefore.swap(lnK);
        m_carriedT = r.T;
    }
    r.T = T;
    if (r.phases.size() == 2) {
        int iterations = 0;
        double residual = 0.0;
        if (TwoPhaseSplit(T, r.P, z, r.phases, iterations, residual, false) != S_OK || r.phases.size() != 2)
            return false;
    } else if (r.phases.size() != 1) {
        return false;
    }
    return entropy ? ResultEntropy(r, value) : ResultEnthalpy(r, value);
}

FlashResult FlashEngine::NewtonT(double P, double target, bool entropy, const std::vector<double>& z, double start,
                                 bool& handled) {
    // Safeguarded Newton on T. Each round flashes at T, then carries that result's phases (the one phase as it is, or
    // the split from its K values) through secant steps on the property,
    // whose first slope is a difference of 1e-4 K, to where it meets the
    // target, where the next round flashes. The flashes keep a bracket of
    // the root that every step stays inside. The answer is the complete
    // flash at a temperature whose own step is below the tolerance.
    handled = false;
    const double lo = std::max(m_settings.TMin, 10.0), hi = m_settings.TMax;
    const double xtol = m_settings.TTolerance >= 0.0 ? m_settings.TTolerance : EngineSettings().TTolerance;
    double below = lo, above = hi;  // f < 0 at below, f > 0 at above (when flashed)
    bool haveBelow = false, haveAbove = false;
    double T = start, lastSlope = 0.0;
    // A probe (the first flash, and one after secant steps that did not
    // settle) skips the test of its converged split: the flash that ends the
    // search is a complete one.
    bool probe = true;
    // An answer whose value is still off by more than the certificate
    // allows and by more than its local slope covers over ten times the
    // tolerance in T is a jump of the property, no root (a model that
    // changes its form at a temperature: a Zudkevitch-Joffe alpha leaving
    // its vapour-pressure range, where Newton closes on the step, with a
    // secant slope across it): the walk over flashes goes on past it. The
    // local slope is the carried difference of 1e-4 K away from the root
    // (Newton's own slope may be a secant across the step).
    auto jump = [&](const FlashResult& r, double f) {
        if (std::fabs(f) <= TargetTolerance(entropy, target)) return false;
        const double h = f > 0.0 ? 1e-4 : -1e-4;
        FlashResult carried = r;
        double v = 0.0;
        if (!CarriedValue(carried, T + h, entropy, z, v)) return false;
        return std::fabs(f) > 10.0 * std::fabs((v - target - f) / h) * xtol;
    };
    auto finish = [&](FlashResult& r, double f) {
        if (jump(r, f)) return;
        if (!probe) {
            handled = true;
            return;
        }
        FlashResult complete = FlashPT(T, P, z);
        handled = complete.hr == S_OK && complete.phases.size() == r.phases.size();
        r = std::move(complete);
    };
    for (int round = 0; round < 12; ++round) {
        m_probe = probe;
        FlashResult r = FlashPT(T, P, z);
        m_probe = false;
        double f = 0.0;
        if (!TargetResidual(r, entropy, target, f)) return r;
        if (f == 0.0) {
            finish(r, f);
            return r;
        }
        if (f < 0.0) {
            below = T;
            haveBelow = true;
        } else {
            above = T;
            haveAbove = true;
        }
        if (r.phases.size() > 2) return r;  // three phases: the bracketing search
        // The slope of the last round tells whether this flash is the answer.
        if (round > 0 && lastSlope > 0.0 && std::fabs(f / lastSlope) < xtol) {
            finish(r, f);
            return r;
        }
        // Secant steps on the carried phases.
        FlashResult carried = r;
        m_carriedBefore.clear();
        double t0 = T, f0 = f;
        const double h = 1e-4 * (f < 0.0 ? 1.0 : -1.0);
        double t1 = T + h, f1 = 0.0;
        if (!CarriedValue(carried, t1, entropy, z, f1)) return r;
        f1 -= target;
        double slope = (f1 - f0) / (t1 - t0);
        const double cap = 2.0 * (m_settings.TDelta > 0.0 ? m_settings.TDelta : EngineSettings().TDelta);
        double tNext = T;
        bool stepped = false, converged = false;
        for (int it = 0; it < 30; ++it) {
            if (!(slope > 0.0) || !std::isfinite(slope)) break;
            double t2 = t1 - f1 / slope;
            // Inside the bracket of the flashes, and at most 2 TDelta from
            // this round's flash.
            const double free = t2;
            t2 = std::clamp(t2, T - cap, T + cap);
            if (!(t2 > below && t2 < above)) t2 = 0.5 * ((haveBelow ? below : std::max(lo, T - cap)) +
                                                          (haveAbove ? above : std::min(hi, T + cap)));
            tNext = t2;
            stepped = true;
            if (t2 != free) break;  // held back by a safeguard: a flash there first
            if (std::fabs(t2 - t1) < 0.1 * xtol) {
                converged = true;
                break;
            }
            double f2 = 0.0;
            if (!CarriedValue(carried, t2, entropy, z, f2)) break;  // the phases change on the way: flash there
            f2 -= target;
            if (f2 == f1) break;
            slope = (f2 - f1) / (t2 - t1);
            t0 = t1;
            f0 = f1;
            t1 = t2;
            f1 = f2;
        }
        if (!stepped) return r;
        lastSlope = slope;
        // This flash is the answer where the step from it is below the tolerance.
        const double dT = std::fabs(tNext - T);
        if (dT < xtol && std::fabs(f / slope) < xtol) {
            finish(r, f);
            return r;
        }
        if (haveBelow && haveAbove && above - below < xtol) {
            finish(r, f);
            return r;
        }
        T = tNext;
        if (!(T >= lo && T <= hi)) return r;
        probe = !converged;
    }
    return FlashResult();
}

FlashResult FlashEngine::OuterT(double P, double target, bool entropy, const std::vector<double>& z, double guess) {
    if (PositiveCount(z) == 1) {
        bool handled = false;
        FlashResult r = PureSplit(kEmpty, P, target, entropy, true, z, handled);
        if (handled) return r;
    }
    {
        const double lo = std::max(m_settings.TMin, 10.0), hi = m_settings.TMax;
        const double start = std::clamp(Given(guess) && guess > 0.0 ? guess : m_settings.TInit, lo, hi);
        bool handled = false;
        FlashResult r = NewtonT(P, target, entropy, z, start, handled);
        if (handled) return r;
    }
    // Where Newton does not settle (three phases, a property that fails on
    // the way, a residual that is not monotonic): a walk over complete
    // flashes and Brent's method. The enthalpy and entropy of the stable
    // state rise with temperature where the model's heat capacity is
    // positive, but a model extrapolated far below its components' range
    // may have H and S fall with T over a wide range, and both jump where
    // a phase appears: the value asked for may be met only in a narrow
    // dip beside an edge of the one-phase region, or by several states.
    // So the walk looks into every dip of the residual's size between its
    // steps, takes a root only where the flash there is the stable state
    // with the value asked for, and goes on past a jump; it walks from the
    // start towards the root first, then the other way.
    FlashResult last;
    double lastValue = 0.0;
    auto f = [&](double T, double& value) -> bool {
        last = FlashPT(T, P, z);
        const bool ok = TargetResidual(last, entropy, target, value);
        lastValue = value;
        return ok;
    };
    const double lo = std::max(m_settings.TMin, 10.0), hi = m_settings.TMax;
    const double a = std::clamp(Given(guess) && guess > 0.0 ? guess : m_settings.TInit, lo, hi);
    double fa = 0.0;
    if (!f(a, fa)) return last;
    if (fa == 0.0) return last;
    const double delta = m_settings.TDelta > 0.0 ? m_settings.TDelta : EngineSettings().TDelta;
    const double xtol = m_settings.TTolerance >= 0.0 ? m_settings.TTolerance : EngineSettings().TTolerance;
    FlashSpec spec;
    spec.P = P;
    (entropy ? spec.S : spec.H) = target;
    FlashResult answer, offBranch;
    bool jumped = false;
    auto take = [&](double x0, double x1, double f0, double f1) {
        if (RootOnTarget(f, last, lastValue, entropy, target, x0, x1, f0, f1, std::min(xtol, 1e-10), answer)) {
            if (CertifyAndKeep(spec, z, answer).Sound()) return true;
            if (offBranch.phases.empty()) offBranch = answer;
        }
        jumped = true;
        return false;
    };
    const double toward = fa < 0.0 ? 1.0 : -1.0;
    for (double way : {toward, -toward}) {
        if (WalkAndTake(f, take, a, fa, delta, lo, hi, 1.6, std::numeric_limits<double>::infinity(), 1e-3, way))
            return answer;
    }
    // The grown steps may pass over the whole region where the value is met
    // (a liquid's H falling with T over 200 K and below the value asked for
    // only over 25 K of it, or in a dip of a few tenths of a K before an
    // edge): the walks again at an eighth of the step, without growth. The
    // dip may lie about the start itself, between it and its first step
    // either way (a start a little below an edge where the liquid's H
    // falls with T, the value met only in the split beyond the edge): the
    // first walk takes the point behind the start as its first neighbour,
    // so that where the start is the least of the three the dip is sought.
    const double small = delta / 8.0;
    double behind = std::clamp(a - toward * small, lo, hi), fbehind = 0.0;
    if (behind == a || !f(behind, fbehind)) behind = std::numeric_limits<double>::quiet_NaN();
    for (double way : {toward, -toward}) {
        if (WalkAndTake(f, take, a, fa, small, lo, hi, 1.0, small, 1e-3, way, way == toward ? behind : std::nan(""),
                        fbehind))
            return answer;
    }
    // A root whose split is not the stable state is left to the certificate
    // of the flash (which may find the stable state there to have the value).
    if (!offBranch.phases.empty()) return offBranch;
    return Failed(jumped ? CALVEX_E_FLASHNOTCONVERGED : CALVEX_E_FLASHOUTOFREACH);
}

FlashResult FlashEngine::OuterP(double T, double target, bool entropy, const std::vector<double>& z) {
    if (PositiveCount(z) == 1) {
        bool handled = false;
        FlashResult r = PureSplit(T, kEmpty, target, entropy, false, z, handled);
        if (handled) return r;
    }
    // The walk over probe flashes first: the flashes on the way to the
    // root need only the phase split, and the root's own certificate (the
    // full tangent-plane test) decides whether it stands. Where it does not
    // (a third phase the probes cannot see, a split that is not the stable
    // state) or the walk finds no root, the walk is made again over flashes
    // whose converged splits are tested, as every flash is.
    bool sound = false;
    if (!m_certifiedFlashes) {
        FlashResult r = WalkOverP(T, target, entropy, z, true, sound);
        if (sound) return r;
    }
    return WalkOverP(T, target, entropy, z, false, sound);
}

bool FlashEngine::CarriedSplitP(const FlashResult& r, double lnP,
                                const std::vector<std::pair<double, std::vector<double>>>& splits,
                                const std::vector<double>& z, FlashResult& out) {
    const size_t n = static_cast<size_t>(m_nc);
    const double P = std::exp(lnP);
    if (FAILED(r.hr) || r.phases.size() != 2 || !(P > 0.0)) return false;
    for (const FlashPhase& p : r.phases)
        if (!(p.fraction > 0.0 && p.fraction < 1.0) || p.lnPhi.size() != n) return false;
    std::vector<FlashPhase> ph = r.phases;
    // ln K from the two splits nearest in ln P, each turned to r's order of
    // phases, on the line through them (within three of their spacings).
    std::vector<double> lnK(n);
    for (size_t i = 0; i < n; ++i) lnK[i] = ph[0].lnPhi[i] - ph[1].lnPhi[i];
    const std::pair<double, std::vector<double>>* near[2] = {nullptr, nullptr};
    for (const auto& s : splits) {
        if (s.second.size() != n) continue;
        if (!near[0] || std::fabs(s.first - lnP) < std::fabs(near[0]->first - lnP)) {
            near[1] = near[0];
            near[0] = &s;
        } else if (!near[1] || std::fabs(s.first - lnP) < std::fabs(near[1]->first - lnP)) {
            near[1] = &s;
        }
    }
    auto oriented = [&](const std::vector<double>& k, std::vector<double>& out) {
        double dot = 0.0;
        for (size_t i = 0; i < n; ++i) dot += z[i] > 0.0 ? k[i] * lnK[i] : 0.0;
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        out.resize(n);
        for (size_t i = 0; i < n; ++i) out[i] = sign * k[i];
    };
    if (near[0] && near[1] && near[0]->first != near[1]->first) {
        const double t = (lnP - near[0]->first) / (near[1]->first - near[0]->first);
        if (std::fabs(t) <= 3.0) {
            std::vector<double> k0, k1;
            oriented(near[0]->second, k0);
            oriented(near[1]->second, k1);
            for (size_t i = 0; i < n; ++i) lnK[i] = k0[i] + t * (k1[i] - k0[i]);
        }
    }
    for (size_t i = 0; i < n; ++i) ph[0].lnPhi[i] = ph[1].lnPhi[i] + lnK[i];
    int iterations = 0;
    double residual = 0.0;
    if (TwoPhaseSplit(r.T, P, z, ph, iterations, residual, false) != S_OK || ph.size() != 2) return false;
    for (const FlashPhase& p : ph)
        if (!(p.fraction > 0.0 && p.fraction < 1.0)) return false;
    // A split below the feed's Gibbs energy: the feed is no stable phase.
    std::vector<FlashPhase> feed(1);
    if (!FeedPhase(r.T, P, z, feed[0]) || !(ReducedGibbs(ph) < ReducedGibbs(feed) - 1e-12)) return false;
    SortByFraction(ph);
    Label(r.T, P, ph);
    out = FlashResult();
    out.T = r.T;
    out.P = P;
    out.iterations = iterations;
    out.residual = residual;
    out.phases = std::move(ph);
    return true;
}

FlashResult FlashEngine::WalkOverP(double T, double target, bool entropy, const std::vector<double>& z, bool probe,
                                   bool& sound) {
    sound = false;
    FlashResult last;
    double lastValue = 0.0;
    // The splits of the probes so far: ln P and ln K of the first phase
    // over the second.
    std::vector<std::pair<double, std::vector<double>>> splits;
    // The first flash from the start whose value is the one asked for
    // within the tolerance, though the residual never changes sign.
    FlashResult within;
    auto f = [&](double lnP, double& value) -> bool {
        const bool was = m_probe;
        m_probe = probe;
        // A probe after a split is that split carried to the new pressure
        // where it still splits below the feed's Gibbs energy.
        FlashResult carried;
        if (probe && !m_certifiedFlashes && CarriedSplitP(last, lnP, splits, z, carried))
            last = std::move(carried);
        else
            last = FlashPT(T, std::exp(lnP), z);
        m_probe = was;
        if (probe && SUCCEEDED(last.hr) && last.phases.size() == 2) {
            std::vector<double> lnK(z.size());
            for (size_t i = 0; i < z.size(); ++i) lnK[i] = last.phases[0].lnPhi[i] - last.phases[1].lnPhi[i];
            splits.emplace_back(lnP, std::move(lnK));
        }
        bool ok = TargetResidual(last, entropy, target, value);
        // A residual a thousandth of what the answer may be off by is the
        // root: the search ends there.
        if (ok && std::fabs(value) <= 1e-3 * TargetTolerance(entropy, target)) value = 0.0;
        if (ok && within.phases.empty() && std::fabs(value) <= TargetTolerance(entropy, target)) within = last;
        lastValue = value;
        return ok;
    };
    // The flash at the root of a bracket, where it has the value asked for
    // and is the stable state there; a bracket across a jump of the residual
    // (the pressure at which a binary holds three phases: the vapour
    // vanishes there at once) is not the answer, and the walk goes on past
    // it. So is a root on a branch of splits that are not the stable state:
    // the flashes of the walk follow a split beyond the pressure where
    // another one (under a limit on the phases, where a third phase would
    // appear) takes over, and the stable state's residual jumps there.
    FlashResult answer, offBranch;
    bool jumped = false;
    double jumpT = kEmpty, jumpP = kEmpty;
    FlashSpec spec;
    spec.T = T;
    (entropy ? spec.S : spec.H) = target;
    auto take = [&](double x0, double x1, double f0, double f1) {
        if (RootOnTarget(f, last, lastValue, entropy, target, x0, x1, f0, f1, 1e-13, answer)) {
            sound = CertifyAndKeep(spec, z, answer).Sound();
            // A probe walk ends at its first root, standing or not.
            if (sound || probe) return true;
            if (offBranch.phases.empty()) offBranch = answer;
        }
        if (!jumped) {
            jumped = true;
            jumpT = answer.T;
            jumpP = answer.P;
        }
        return false;
    };
    // A jump and no root beyond it: not converged, where the jump lies. A
    // root whose split is not the stable state is left to the certificate
    // of the flash (which may find the stable state there to have the value).
    FlashResult failedFlash;
    auto none = [&]() {
        if (!offBranch.phases.empty()) return offBranch;
        // A value that does not depend on the pressure (the enthalpy of an
        // ideal gas) is met at every pressure of the phase, and the residual
        // keeps its sign: the first pressure from the start that has it
        // within the tolerance is the answer, where it is the stable state.
        if (!jumped && !within.phases.empty() && CertifyAndKeep(spec, z, within).Sound()) {
            sound = true;
            return within;
        }
        if (!jumped && FAILED(failedFlash.hr)) return failedFlash;
        FlashResult r = Failed(jumped ? CALVEX_E_FLASHNOTCONVERGED : CALVEX_E_FLASHOUTOFREACH);
        r.T = jumpT;
        r.P = jumpP;
        return r;
    };
    const double lo = std::log(std::max(m_settings.PMin, 1e-4)), hi = std::log(m_settings.PMax);
    double a = std::log(m_settings.PInit > 0.0 ? m_settings.PInit : 100.0);
    double fa = 0.0, fb = 0.0;
    if (!f(a, fa)) return last;
    if (fa == 0.0) return last;
    double b = a + 0.05;
    if (!f(b, fb)) return last;
    if ((fa < 0.0) != (fb < 0.0) && take(a, b, fa, fb)) return answer;
    // Walk in the direction that brings the residual towards zero, then in
    // the other; at fixed T the enthalpy and entropy need not be monotonic
    // in P (a liquid's enthalpy has a minimum), so where the residual's
    // size passes a minimum between two steps the minimum is looked into.
    struct Walk {
        double p, f, pPrev, fPrev, step;
    };
    // Each walk starts from the end of (a, b) on its side, the other end
    // before it, so that a dip of the residual at the start (a liquid's
    // enthalpy falling to a bubble point just below the start and rising in
    // the split beyond it) lies between the walk's first three points.
    const Walk up{b, fb, a, fa, 0.5}, down{a, fa, b, fb, -0.5};
    const bool upFirst = std::fabs(fb) < std::fabs(fa);
    for (Walk w : {upFirst ? up : down, upFirst ? down : up}) {
        for (int k = 0; k < 60; ++k) {
            const double p1 = std::clamp(w.p + w.step, lo, hi);
            double f1 = 0.0;
            if (!f(p1, f1)) {
                // A flash that fails on the way (near a critical point of
                // two of the phases): the step is halved, and the walk
                // looks closer for the root it was after.
                if (last.hr == CALVEX_E_PROPERTYFAILED || std::fabs(w.step) < 1e-4) {
                    failedFlash = last;
                    break;
                }
                w.step *= 0.5;
                continue;
            }
            if ((w.f < 0.0) != (f1 < 0.0) || f1 == 0.0) {
                if (take(w.p, p1, w.f, f1)) return answer;
            } else if ((w.fPrev < 0.0) == (w.f < 0.0) && std::fabs(w.f) < std::fabs(w.fPrev) &&
                       std::fabs(w.f) <= std::fabs(f1)) {
                // The first root from the start, if the dip reaches zero,
                // lies between the point before the dip and its bottom, the
                // second beyond the bottom.
                double pm = 0.0, fm = 0.0;
                if (!Dip(f, w.pPrev, p1, w.f > 0.0, pm, fm)) return last;
                if (((fm < 0.0) != (w.f < 0.0) || fm == 0.0) &&
                    (take(w.pPrev, pm, w.fPrev, fm) || take(pm, p1, fm, f1)))
                    return answer;
            }
            if (p1 == lo || p1 == hi) break;
            w = Walk{p1, f1, w.p, w.f, w.step};
        }
    }
    return none();
}

// The flash at the root of f in [x0, x1], into answer, and whether it has
// the value asked for (most often it is the flash made last, whose residual
// f left in lastValue); false at a jump of f (two branches of a curve, a
// binary's three-phase pressure).
template <class F>
bool FlashEngine::RootOnTarget(F&& f, const FlashResult& last, const double& lastValue, bool entropy,
                               double target, double x0, double x1, double f0, double f1, double xtol,
                               FlashResult& answer) {
    answer = FlashAtRoot(f, last, x0, x1, f0, f1, xtol);
    double value = lastValue;
    const bool known = answer.T == last.T && answer.P == last.P;
    return SUCCEEDED(answer.hr) && (known || TargetResidual(answer, entropy, target, value)) &&
           std::fabs(value) <= TargetTolerance(entropy, target);
}

FlashResult FlashEngine::HV(double H, double beta, const std::vector<double>& z, double guess) {
    FlashResult last;
    double lastValue = 0.0;
    auto f = [&](double lnP, double& value) -> bool {
        last = Saturation(true, std::exp(lnP), beta, z, guess);
        const bool ok = TargetResidual(last, false, H, value);
        if (ok) NoteHVPoint(0, last, value);
        lastValue = value;
        return ok;
    };
    for (HVNearest& n : m_hvNearest) n.valid = false;
    m_hvEdges.clear();
    const double lo = std::log(std::max(m_settings.PMin, 1e-3));
    double a = std::log(m_settings.PInit > 0.0 ? m_settings.PInit : 100.0);
    double fa = 0.0;
    if (!f(a, fa)) return last;
    if (std::fabs(fa) <= TargetTolerance(false, H)) return last;
    // Along the saturation line the enthalpy rises with pressure below the
    // critical region; step up while too low, down while too high. Where the
    // line has no point (beyond the critical region) the step shrinks
    // towards the last point it had; near there the enthalpy may pass a
    // maximum, and the target may lie in the bump.
    FlashResult answer = Failed(CALVEX_E_FLASHOUTOFREACH);
    auto take = [&](double x0, double x1, double f0, double f1) {
        if (RootOnTarget(f, last, lastValue, false, H, x0, x1, f0, f1, 1e-13, answer)) return true;
        answer = Failed(CALVEX_E_FLASHNOTCONVERGED);
        return false;
    };
    WalkAndTake(f, take, a, fa, 0.5, lo, std::numeric_limits<double>::infinity(), 1.0, 0.5, 1e-6);
    return answer;
}

// HV along the temperature: at each T the saturation point of fraction beta
// as a user asks for it (SaturationPoint, which falls back on complete PT
// flashes), walked from the start temperature up while its enthalpy is too
// low and down while too high, and Brent's method once the residual changes
// sign or its size passes a minimum that reaches zero. It takes over where
// the walk along the pressure ends on a point that is not the stable state:
// near the cricondenbar the pressure of the curve turns, and at one pressure
// the curve may hold points on more than one branch. At one temperature too
// the line may have two points, and the one found may lie on the other
// branch: the walk goes on past such a jump.
FlashResult FlashEngine::HVAlongT(double H, double beta, const std::vector<double>& z, double start) {
    FlashResult last;
    double lastValue = 0.0;
    auto f = [&](double T, double& value) -> bool {
        last = SaturationPoint(false, T, beta, z, kEmpty);
        const bool ok = TargetResidual(last, false, H, value);
        if (ok) NoteHVPoint(1, last, value);
        lastValue = value;
        return ok;
    };
    const double lo = std::max(m_settings.TMin, 10.0), hi = m_settings.TMax;
    double a = std::clamp(start, lo, hi), fa = 0.0;
    // A start with no point of that fraction: the walk looks to either side
    // of it, further and further, below first.
    bool found = f(a, fa);
    const double start0 = a;
    for (double d : {10.0, 20.0, 40.0, 60.0, 80.0, 120.0, 160.0, 240.0, 320.0}) {
        for (double t : {start0 - d, start0 + d}) {
            if (found || t < lo || t > hi) continue;
            if (f(t, fa)) {
                a = t;
                found = true;
            }
        }
    }
    if (!found) return last;
    // The start may be the answer itself (a stream solved there before):
    // the walk looks for a change of sign, which a root at its start need
    // not show.
    if (std::fabs(fa) <= TargetTolerance(false, H)) return last;
    FlashResult answer = Failed(CALVEX_E_FLASHOUTOFREACH);
    auto take = [&](double x0, double x1, double f0, double f1) {
        if (RootOnTarget(f, last, lastValue, false, H, x0, x1, f0, f1, 1e-10, answer)) return true;
        answer = Failed(CALVEX_E_FLASHNOTCONVERGED);
        return false;
    };
    WalkAndTake(f, take, a, fa, 10.0, lo, hi, 1.5, 100.0, 1e-6);
    return answer;
}

bool FlashEngine::FeedCriticalRange(const std::vector<double>& z, double& tcMin, double& tcMax, double& pcMax) {
    tcMin = std::numeric_limits<double>::infinity();
    tcMax = pcMax = 0.0;
    for (int i = 0; i < m_nc; ++i) {
        double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
        if (!(z[static_cast<size_t>(i)] > 0.0) || !m_thermo.Critical(i, Tc, Pc, Vc, w)) continue;
        tcMin = std::min(tcMin, Tc);
        tcMax = std::max(tcMax, Tc);
        pcMax = std::max(pcMax, Pc);
    }
    return std::isfinite(tcMin);
}

// HV over a grid of temperatures from well below the lightest component's
// critical temperature to above the heaviest's, 3 % apart, or of pressures
// from 10 kPa to twice the highest critical pressure, 10 % apart: every
// change of sign of the enthalpy's residual between points of the line is
// refined by Brent's method, and the first root whose answer is certified
// stands. It takes over where the walks end at the end of the line or on the
// wrong one of several roots (the enthalpy along the line of a fraction need
// not be monotonic near a critical point or where a third phase forms; at
// one T or P the line may have points on two branches, and the grid of the
// other variable reaches the other branch).
FlashResult FlashEngine::HVOverGrid(const FlashSpec& spec, const std::vector<double>& z, bool alongP) {
    const double H = spec.H, beta = spec.vapourFraction;
    FlashResult last;
    auto f = [&](double theta, double& value) -> bool {
        last = SaturationPoint(alongP, theta, beta, z, kEmpty);
        const bool ok = TargetResidual(last, false, H, value);
        if (ok) NoteHVPoint(alongP ? 3 : 2, last, value);
        return ok;
    };
    double tcMin = 0.0, tcMax = 0.0, pcMax = 0.0;
    if (!FeedCriticalRange(z, tcMin, tcMax, pcMax)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    const double lo = alongP ? std::max(m_settings.PMin, 10.0)
                             : std::max(std::max(m_settings.TMin, 10.0), 0.3 * tcMin);
    const double hi = alongP ? std::min(m_settings.PMax, 2.0 * pcMax) : std::min(m_settings.TMax, 1.3 * tcMax);
    const double ratio = alongP ? 1.1 : 1.03;
    const double xtol = alongP ? 1e-10 * hi : 1e-10;
    bool havePrev = false, prevFailed = false;
    double prev = 0.0, fprev = 0.0;
    HVNearest prevPoint;
    FlashResult failed = Failed(CALVEX_E_FLASHOUTOFREACH);
    // (Past hi the grid goes on while the line has points: a light gas
    // lifts the cricondenbar of a feed far above its components' critical
    // pressures.)
    const double end = alongP ? m_settings.PMax : m_settings.TMax;
    for (double theta = lo; theta <= hi || (havePrev && theta <= end); theta *= ratio) {
        double value = 0.0;
        if (!f(theta, value)) {
            // The line turns or ends between the last point and this one.
            if (havePrev) m_hvEdges.push_back(prevPoint);
            havePrev = false;
            prevFailed = true;
            continue;
        }
        if (prevFailed) m_hvEdges.push_back({true, last.T, last.P, value});
        prevFailed = false;
        prevPoint = {true, last.T, last.P, value};
        if (havePrev && ((fprev < 0.0) != (value < 0.0) || value == 0.0)) {
            FlashResult r = FlashAtRoot(f, last, prev, theta, fprev, value, xtol);
            if (SUCCEEDED(r.hr)) {
                // (At the limit on the number of phases the PT answer there
                // stands where it has the values asked for.)
                r = CertifiedOrRobust(spec, z, std::move(r));
                if (SUCCEEDED(r.hr)) return r;
                failed = Failed(CALVEX_E_FLASHNOTCONVERGED);
            }
            // The grid goes on from this point, flashed afresh.
            if (!f(theta, value)) {
                havePrev = false;
                continue;
            }
            prevPoint = {true, last.T, last.P, value};
        }
        havePrev = true;
        prev = theta;
        fprev = value;
    }
    return failed;
}

void FlashEngine::NoteHVPoint(int walk, const FlashResult& r, double f) {
    HVNearest& n = m_hvNearest[walk];
    if (SUCCEEDED(r.hr) && std::isfinite(f) && (!n.valid || std::fabs(f) < std::fabs(n.f))) n = {true, r.T, r.P, f};
}

// HV by Newton's method on (T, ln P) over complete PT flashes: the vapour
// fraction of the PT answer less the one asked for, and its enthalpy less
// the one asked for, are the two residuals, their derivatives taken by
// differences. Each walk above follows the line of the fraction along one
// variable, and at one T (or P) takes one point of it: beside a turn of the
// line in P (or in T) the state asked for may lie on the other branch, a
// few kPa (or tenths of a K) from the turn, where no walk of that variable
// reaches it; where the line ends (the fraction jumps as the lighter
// phase's verdict changes) it may lie between the end and the first point
// a grid has. In (T, ln P) neither is special: the Jacobian stays regular
// through a turn of the line in either variable. It starts from the point
// nearest the enthalpy of each walk, nearest first (after the grids, from
// their points next to a gap of the line as well); each step is cut to
// 5 K and 0.1 in ln P, and halved until the residuals shrink and the
// answer there keeps phases of both kinds.
FlashResult FlashEngine::HVByPTFlashes(const FlashSpec& spec, const std::vector<double>& z, bool afterGrids,
                                       bool overPTGrid) {
    const double H = spec.H, beta = spec.vapourFraction;
    if (!(beta > 0.0 && beta < 1.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    const double hTol = TargetTolerance(false, H), hScale = 1e3;
    const double Tlo = std::max(m_settings.TMin, 10.0), Thi = m_settings.TMax;
    const double lnPlo = std::log(std::max(m_settings.PMin, 1e-3)), lnPhi = std::log(m_settings.PMax);
    struct Point {
        double T = 0.0, lnP = 0.0, vf = 0.0, h = 0.0;
        FlashResult r;
        double Merit(double b, double scale) const { return (vf - b) * (vf - b) + (h / scale) * (h / scale); }
    };
    auto at = [&](double T, double lnP, Point& p) -> bool {
        if (!(T >= Tlo && T <= Thi && lnP >= lnPlo && lnP <= lnPhi)) return false;
        p.T = T;
        p.lnP = lnP;
        p.r = FlashPT(T, std::exp(lnP), z);
        double h = 0.0;
        if (FAILED(p.r.hr) || !ResultEnthalpy(p.r, h)) return false;
        p.vf = VapourFractionOf(p.r);
        p.h = h - H;
        return p.vf > 0.0 && p.vf < 1.0;
    };
    std::vector<HVNearest> starts;
    if (overPTGrid) {
        // Each walk and grid takes, at one T (or P), the point of the line
        // its saturation search finds; the line may hold others there (a
        // fraction near 1 of a gas-rich feed lies on the low-pressure
        // branch at 23 kPa and beside the upper dew pressure at 11.5 MPa at
        // the same T, and beside the lower dew temperature and at 446 K at
        // the same P), whose enthalpies no walk then sees. A coarse grid of
        // PT flashes over the range of the components' critical constants
        // (T 8 % apart from half the least critical temperature, P 30 %
        // apart from 10 kPa) sees every branch.
        double tcMin = 0.0, tcMax = 0.0, pcMax = 0.0;
        if (!FeedCriticalRange(z, tcMin, tcMax, pcMax)) return Failed(CALVEX_E_FLASHNOTCONVERGED);
        // The grid's cells across which both the fraction and the
        // enthalpy change sign hold a point of the line with the enthalpy
        // asked for (or a jump of either): each such cell's corner of two
        // phases nearest both, by their ranges over the cell, is a start,
        // the cells nearest first.
        std::vector<double> Ts, Ps;
        for (double T = std::max(Tlo, 0.5 * tcMin); T <= std::min(Thi, 1.3 * tcMax); T *= 1.08) Ts.push_back(T);
        for (double P = std::max(m_settings.PMin, 10.0); P <= std::min(m_settings.PMax, 3.0 * pcMax); P *= 1.3)
            Ps.push_back(P);
        struct Corner {
            bool ok = false;
            double vf = 0.0, h = 0.0;
        };
        std::vector<Corner> grid(Ts.size() * Ps.size());
        for (size_t i = 0; i < Ts.size(); ++i)
            for (size_t j = 0; j < Ps.size(); ++j) {
                const FlashResult r = FlashPT(Ts[i], Ps[j], z);
                double h = 0.0;
                if (FAILED(r.hr) || !ResultEnthalpy(r, h)) continue;
                grid[i * Ps.size() + j] = {true, VapourFractionOf(r), h - H};
            }
        std::vector<std::pair<double, HVNearest>> cells;
        for (size_t i = 0; i + 1 < Ts.size(); ++i)
            for (size_t j = 0; j + 1 < Ps.size(); ++j) {
                const size_t at4[4] = {i * Ps.size() + j, i * Ps.size() + j + 1, (i + 1) * Ps.size() + j,
                                       (i + 1) * Ps.size() + j + 1};
                double vLo = 1e300, vHi = -1e300, hLo = 1e300, hHi = -1e300;
                bool all = true;
                for (size_t k : at4) {
                    const Corner& c = grid[k];
                    all = all && c.ok;
                    vLo = std::min(vLo, c.vf - beta);
                    vHi = std::max(vHi, c.vf - beta);
                    hLo = std::min(hLo, c.h);
                    hHi = std::max(hHi, c.h);
                }
                if (!all || !(vLo < 0.0 && vHi > 0.0 && hLo < 0.0 && hHi > 0.0)) continue;
                double bestMerit = 1e300;
                HVNearest start;
                for (int k = 0; k < 4; ++k) {
                    const Corner& c = grid[at4[k]];
                    if (!(c.vf > 0.0 && c.vf < 1.0)) continue;
                    const double dv = (c.vf - beta) / (vHi - vLo), dh = c.h / (hHi - hLo);
                    const double merit = dv * dv + dh * dh;
                    if (merit < bestMerit) {
                        bestMerit = merit;
                        start = {true, Ts[i + static_cast<size_t>(k / 2)], Ps[j + static_cast<size_t>(k % 2)], c.h};
                    }
                }
                if (start.valid) cells.push_back({bestMerit, start});
            }
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t k = 0; k < cells.size() && k < 8; ++k) starts.push_back(cells[k].second);
    } else {
        if (afterGrids) starts = m_hvEdges;
        for (int walk = afterGrids ? 2 : 0; walk < (afterGrids ? 4 : 2); ++walk)
            if (m_hvNearest[walk].valid) starts.push_back(m_hvNearest[walk]);
        std::sort(starts.begin(), starts.end(),
                  [](const HVNearest& a, const HVNearest& b) { return std::fabs(a.f) < std::fabs(b.f); });
    }
    for (const HVNearest& start : starts) {
        if (!(start.P > 0.0)) continue;
        Point p;
        if (!at(start.T, std::log(start.P), p)) continue;
        for (int it = 0; it < 20; ++it) {
            if (std::fabs(p.vf - beta) <= 1e-10 && std::fabs(p.h) <= hTol) {
                FlashResult r = CertifiedOrRobust(spec, z, std::move(p.r));
                if (SUCCEEDED(r.hr)) return r;
                break;
            }
            // The derivatives by differences, to the side that keeps both
            // kinds of phase (and stays on the same side of a jump): of the
            // fraction (dvf) and the enthalpy (dh) along T or along ln P.
            auto slope = [&](bool alongT, double& dvf, double& dh) {
                Point q;
                for (const double step : {1.0, -1.0}) {
                    const double delta = step * (alongT ? 1e-3 : 1e-5);
                    if (!(alongT ? at(p.T + delta, p.lnP, q) : at(p.T, p.lnP + delta, q)) ||
                        std::fabs(q.vf - p.vf) > 1e-2)
                        continue;
                    dvf = (q.vf - p.vf) / delta;
                    dh = (q.h - p.h) / delta;
                    return true;
                }
                return false;
            };
            double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
            if (!slope(true, a, c) || !slope(false, b, d)) break;
            const double det = a * d - b * c;
            if (!(std::fabs(det) > 0.0) || !std::isfinite(det)) break;
            const double f1 = p.vf - beta, f2 = p.h;
            double sT = -(d * f1 - b * f2) / det, sP = -(a * f2 - c * f1) / det;
            const double cut = std::min({1.0, 5.0 / std::max(std::fabs(sT), 1e-300), 0.1 / std::max(std::fabs(sP), 1e-300)});
            sT *= cut;
            sP *= cut;
            const double m0 = p.Merit(beta, hScale);
            bool moved = false;
            for (int half = 0; half < 12 && !moved; ++half, sT *= 0.5, sP *= 0.5) {
                Point n;
                if (at(p.T + sT, p.lnP + sP, n) && n.Merit(beta, hScale) < m0) {
                    p = std::move(n);
                    moved = true;
                }
            }
            if (!moved) break;
        }
    }
    return Failed(CALVEX_E_FLASHNOTCONVERGED);
}

}  // namespace calvex
