// Flashes of pure water on the IFC-67 steam equations.
#include <algorithm>
#include <cmath>
#include <vector>

#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/PropertyManager.h"
#include "models/correlations/Steam67Formulation.h"

namespace calvex {
namespace {

constexpr double kEmpty = -32767.0;
constexpr double kTriple = 273.16;   // K, the low end of the saturation line
constexpr double kTMax = 1073.15;    // K, the formulation's upper temperature
constexpr double kTheta1K = 623.15;  // K, where sub-regions 1 and 2 give way to 4 and 3
constexpr double kTheta2K = 863.15;  // K, where the L line reaches 100 MPa
namespace ifc = plat::ifc67;

bool Set(double v) {
    return v != kEmpty && std::isfinite(v);
}

FlashResult Failed(HRESULT hr) {
    FlashResult r;
    r.hr = hr;
    return r;
}

FlashPhase Water(PhaseLabel label, double fraction) {
    FlashPhase ph;
    ph.label = label;
    ph.model = label == PhaseLabel::Vapour ? PhaseModel::Vapour : PhaseModel::Liquid;
    ph.fraction = fraction;
    ph.x = {1.0};
    return ph;
}

}  // namespace

double SteamFlashEngine::EnergyTolerance(double target) {
    return 1e-8 * std::max(1.0, std::fabs(target));
}

double SteamFlashEngine::SaturationPressure(double T) {
    if (!(T >= kTriple && T <= ifc::kTc)) return kEmpty;
    const double beta = ifc::ReducedSaturationPressure(T / ifc::kTc);
    return std::isfinite(beta) && beta > 0.0 ? ifc::kPc * beta : kEmpty;
}

double SteamFlashEngine::SaturationTemperature(double P) {
    if (!(P > 0.0 && P <= ifc::kPc)) return kEmpty;
    if (P < SaturationPressure(kTriple)) return kEmpty;
    // Start from the Clausius-Clapeyron line through the normal boiling
    // point and the critical point.
    const double a = std::log(ifc::kPc / 101.325) / (1.0 / 373.15 - 1.0 / ifc::kTc);
    const double T0 = 1.0 / (1.0 / ifc::kTc + std::log(ifc::kPc / P) / a);
    const double theta = ifc::ReducedSaturationTemperature(P / ifc::kPc, std::min(T0, ifc::kTc) / ifc::kTc);
    return Set(theta) && theta > 0.0 ? ifc::kTc * theta : kEmpty;
}

bool SteamFlashEngine::Value(PhaseModel m, double T, double P, bool entropy, double& v) {
    const double x = 1.0;
    return entropy ? m_thermo.Entropy(m, T, P, &x, v) : m_thermo.Enthalpy(m, T, P, &x, v);
}

// One phase at (T, P): liquid below the saturation temperature, vapour
// above it (and above the critical temperature).
FlashResult SteamFlashEngine::AtT(double T, double P) {
    FlashResult r;
    r.T = T;
    r.P = P;
    const double Ts = SaturationTemperature(P);
    const bool vapour = T >= ifc::kTc || (Set(Ts) ? T >= Ts : P < ifc::kPc);
    r.phases.push_back(Water(vapour ? PhaseLabel::Vapour : PhaseLabel::Liquid, 1.0));
    return r;
}

// One phase at (T, P) calculated with the model given: the liquid model
// below the saturation line, the vapour model above it.
FlashResult SteamFlashEngine::OnePhase(double T, double P, PhaseModel model) {
    FlashResult r;
    r.T = T;
    r.P = P;
    r.phases.push_back(Water(model == PhaseModel::Vapour ? PhaseLabel::Vapour : PhaseLabel::Liquid, 1.0));
    return r;
}

// On the saturation line: vapour and liquid, as at any bubble or dew point
// (the incipient phase with fraction zero).
FlashResult SteamFlashEngine::Split(double T, double P, double vapourFraction) {
    FlashResult r;
    r.T = T;
    r.P = P;
    r.phases.push_back(Water(PhaseLabel::Vapour, vapourFraction));
    r.phases.push_back(Water(PhaseLabel::Liquid, 1.0 - vapourFraction));
    return r;
}

// H or S given with P (temperatureKnown false) or with T. On the saturation
// line the lever rule between the saturated phases. Off it the unknown (T
// on an isobar, P on an isotherm) runs over the side of the line the value
// lies on, cut into pieces at the formulation's region boundaries: each piece
// is one equation of one phase, smooth inside, and the equations do not meet
// exactly at the boundaries (at 623.15 K the liquid's H falls by about
// 2 kJ/kmol from sub-region 1 to 4 while its S rises; across the 2/3
// boundary either jumps either way). A root is looked for in every piece,
// so a value is found wherever the formulation gives it, and a value that
// falls in the step of a boundary is said to do so.
FlashResult SteamFlashEngine::Given(double fixed, bool temperatureKnown, double target, bool entropy,
                                    const EngineSettings& s) {
    const double T0 = temperatureKnown ? fixed : SaturationTemperature(fixed);
    const double P0 = temperatureKnown ? SaturationPressure(fixed) : fixed;
    const double TLo = std::max(s.TMin, kTriple), THi = std::min(s.TMax, kTMax);
    const double PLo = s.PMin, PHi = std::min(s.PMax, ifc::kPc * ifc::kBetaMax);
    if (temperatureKnown ? !(PLo < PHi) : !(TLo < THi)) return Failed(CALVEX_E_FLASHOUTOFREACH);

    // The pieces of the unknown: their ends in rising order and the phase
    // model of each (the one the TP flash names at a state inside it).
    std::vector<double> ends;
    std::vector<PhaseModel> models;
    bool split = false;  // on one side of the saturation line, which ends one piece
    if (Set(T0) && Set(P0) && T0 < ifc::kTc) {
        double vL = 0.0, vV = 0.0;
        if (!Value(PhaseModel::Liquid, T0, P0, entropy, vL) ||
            !Value(PhaseModel::Vapour, T0, P0, entropy, vV))
            return Failed(CALVEX_E_PROPERTYFAILED);
        // Below the critical point the saturated vapour lies above the
        // saturated liquid in H and S; where the two coincide (at the
        // critical point itself) there is one phase.
        if (vV > vL) {
            split = true;
            if (target >= vL && target <= vV) {
                // A liquid off the line can have the value as well: on an
                // isotherm the H of water below about 220 C, and its S below
                // 4 C, rise with P; on an isobar whose saturation temperature
                // lies just above 623.15 K the saturated liquid is taken from
                // sub-region 4, below sub-region 1's step. The one phase is
                // taken, as the state a TP flash gives there; else the split.
                std::vector<double> liquid =
                    temperatureKnown ? std::vector<double>{P0, PHi} : std::vector<double>{TLo, T0};
                std::vector<PhaseModel> liquidModels(1, PhaseModel::Liquid);
                if (!temperatureKnown && kTheta1K > TLo && kTheta1K < T0) {
                    liquid.insert(liquid.begin() + 1, kTheta1K);
                    liquidModels.push_back(PhaseModel::Liquid);
                }
                if (liquid.front() < liquid.back()) {
                    const FlashResult r = Solve(fixed, temperatureKnown, target, entropy, liquid,
                                                liquidModels, !temperatureKnown, temperatureKnown);
                    if (r.hr == S_OK) return r;
                }
                return Split(T0, P0, (target - vL) / (vV - vL));
            }
            const bool vapour = target > vV;
            // H and S rise with T; on an isotherm the vapour lies below
            // the saturation pressure and the liquid above it.
            if (temperatureKnown)
                ends = vapour ? std::vector<double>{PLo, P0} : std::vector<double>{P0, PHi};
            else
                ends = vapour ? std::vector<double>{T0, THi} : std::vector<double>{TLo, T0};
            if (!(ends[0] < ends[1])) return Failed(CALVEX_E_FLASHOUTOFREACH);
            models.push_back(vapour ? PhaseModel::Vapour : PhaseModel::Liquid);
        }
    }
    if (!split) {
        // Above the critical pressure or temperature, and at the critical
        // point: one phase throughout, named as the TP flash names it, a
        // liquid below the critical temperature (and below the saturation
        // temperature where that is lower) and a vapour above it.
        ends = temperatureKnown ? std::vector<double>{PLo, PHi} : std::vector<double>{TLo, THi};
        const double change = temperatureKnown ? (fixed < ifc::kTc && Set(P0) ? P0 : PHi)
                                               : (Set(T0) ? std::min(T0, ifc::kTc) : ifc::kTc);
        const PhaseModel below = temperatureKnown ? PhaseModel::Vapour : PhaseModel::Liquid;
        const PhaseModel above = temperatureKnown ? PhaseModel::Liquid : PhaseModel::Vapour;
        if (change > ends[0] && change < ends[1]) {
            ends.insert(ends.begin() + 1, change);
            models = {below, above};
        } else {
            models = {change >= ends[1] ? below : above};
        }
    }
    // Which ends of the range are search bounds (the others lie on the
    // saturation line).
    const bool loBound =
        !split || (temperatureKnown ? models[0] == PhaseModel::Vapour : models[0] == PhaseModel::Liquid);
    const bool hiBound = !split || !loBound;
    // The boundaries of the formulation's sub-regions inside the pieces:
    // sub-regions 1 and 4 of the liquid at 623.15 K, sub-regions 2 and 3 of
    // the vapour along the L line (a temperature on an isobar, a pressure
    // on an isotherm).
    auto cut = [&](double at, PhaseModel model) {
        for (size_t k = 0; k + 1 < ends.size(); ++k)
            if (models[k] == model && at > ends[k] && at < ends[k + 1]) {
                ends.insert(ends.begin() + static_cast<long>(k) + 1, at);
                models.insert(models.begin() + static_cast<long>(k), model);
                return;
            }
    };
    if (temperatureKnown) {
        if (fixed > kTheta1K && fixed < kTheta2K)
            cut(ifc::kPc * ifc::BoundaryBeta(fixed / ifc::kTc).v, PhaseModel::Vapour);
    } else {
        cut(kTheta1K, PhaseModel::Liquid);
        const double beta = fixed / ifc::kPc;
        if (beta > ifc::BoundaryBeta(ifc::kTheta1).v && beta <= ifc::kBetaMax) {
            double lo = ifc::kTheta1, hi = ifc::kTheta2;
            for (int k = 0; k < 200 && hi - lo > 1e-16; ++k) {
                const double m = 0.5 * (lo + hi);
                (ifc::BoundaryBeta(m).v < beta ? lo : hi) = m;
            }
            cut(ifc::kTc * 0.5 * (lo + hi), PhaseModel::Vapour);
        }
    }
    return Solve(fixed, temperatureKnown, target, entropy, ends, models, loBound, hiBound);
}

// The roots of value(u) = target over the pieces [ends[k], ends[k+1]], each
// with its own phase model. A boundary between pieces belongs, as the
// formulation's region selector has it, to the piece whose value there is
// continuous with it; the other piece is evaluated from just inside. Each
// crossing is refined by regula falsi. Of several roots the one taken is the
// lowest of its piece; of roots in different pieces (a value that the
// formulation gives on both sides of a boundary, where it steps back) the one
// nearest the boundary, which is the state asked for when that state lies on
// the boundary itself. With no root: the step of a boundary the value falls
// in, else the search bound it lies beyond.
FlashResult SteamFlashEngine::Solve(double fixed, bool temperatureKnown, double target, bool entropy,
                                    const std::vector<double>& ends, const std::vector<PhaseModel>& models,
                                    bool loBound, bool hiBound) {
    const size_t n = models.size();
    bool failedValue = false;
    auto value = [&](PhaseModel m, double u, double& v) {
        if (Value(m, temperatureKnown ? fixed : u, temperatureKnown ? u : fixed, entropy, v)) return true;
        failedValue = true;
        return false;
    };
    // Just inside a piece from a boundary that is not its own.
    auto inside = [&](double u, int side) { return u + side * (temperatureKnown ? 1e-12 * u : 1e-9); };
    const double tol = EnergyTolerance(target);
    // The ends each piece is evaluated at, and whether the value steps
    // (by more than the tolerance) at each boundary between pieces.
    std::vector<double> a(n), b(n);
    std::vector<char> step(n, 1);
    for (size_t k = 0; k < n; ++k) {
        a[k] = ends[k];
        b[k] = ends[k + 1];
    }
    for (size_t k = 0; k + 1 < n; ++k) {
        const double u = ends[k + 1];
        double vAt = 0.0, vBelow = 0.0, vAbove = 0.0;
        const bool below = value(models[k], inside(u, -1), vBelow);
        const bool above = value(models[k + 1], inside(u, +1), vAbove);
        // A change of phase model belongs to the upper piece (the TP flash
        // names the phase by the side it is on, vapour from the critical
        // temperature up); a region boundary to the side it continues.
        bool upper = models[k] != models[k + 1];
        if (!upper && below && above && value(models[k], u, vAt))
            upper = std::fabs(vAt - vAbove) < std::fabs(vAt - vBelow);
        (upper ? b[k] : a[k + 1]) = inside(u, upper ? -1 : +1);
        step[k] = !(below && above) || std::fabs(vAbove - vBelow) > tol;
    }
    struct Root {
        double u;
        size_t piece;
    };
    std::vector<Root> roots;
    // On an isobar H and S rise with T inside every sub-region (Cp > 0),
    // so a piece is judged by its ends. On an isotherm they need not fall
    // with P everywhere (the liquid's H rises with P below about 220 C and
    // falls above, and dense water turns the same way at high pressures),
    // so a piece is scanned, in ln P, since the vapour spans decades.
    constexpr int kMaxScan = 12;
    const int scan = temperatureKnown ? kMaxScan : 1;
    for (size_t k = 0; k < n; ++k) {
        double us[kMaxScan + 1], gs[kMaxScan + 1];
        bool ok[kMaxScan + 1];
        for (int i = 0; i <= scan; ++i) {
            const double f = static_cast<double>(i) / scan;
            us[i] = i == 0             ? a[k]
                    : i == scan        ? b[k]
                    : temperatureKnown ? a[k] * std::pow(b[k] / a[k], f)
                                       : a[k] + f * (b[k] - a[k]);
            double v = 0.0;
            ok[i] = value(models[k], us[i], v);
            gs[i] = ok[i] ? v - target : 0.0;
        }
        // A crossing between lo and hi refined by regula falsi with the
        // Illinois step (the end kept twice has its residual halved) to
        // 1e-13 of the unknown; the empty value where the model fails.
        auto refine = [&](double lo, double glo, double hi, double ghi) {
            if (glo == 0.0) return lo;
            if (ghi == 0.0) return hi;
            int kept = 0;
            for (int it = 0; it < 300 && hi - lo > 1e-13 * std::max(1.0, hi); ++it) {
                double u = lo - glo * (hi - lo) / (ghi - glo);
                if (!(u > lo && u < hi)) u = 0.5 * (lo + hi);
                double v = 0.0;
                if (!value(models[k], u, v)) return kEmpty;
                const double g = v - target;
                if (g == 0.0) return u;
                if ((g < 0.0) == (glo < 0.0)) {
                    lo = u;
                    glo = g;
                    if (kept == -1) ghi *= 0.5;
                    kept = -1;
                } else {
                    hi = u;
                    ghi = g;
                    if (kept == 1) glo *= 0.5;
                    kept = 1;
                }
            }
            return std::fabs(glo) < std::fabs(ghi) ? lo : hi;
        };
        auto add = [&](double u) {
            if (u != kEmpty) roots.push_back({u, k});
        };
        for (int i = 0; i < scan; ++i) {
            if (!ok[i] || !ok[i + 1]) continue;
            if ((gs[i] <= 0.0 && gs[i + 1] >= 0.0) || (gs[i] >= 0.0 && gs[i + 1] <= 0.0)) {
                add(refine(us[i], gs[i], us[i + 1], gs[i + 1]));
                continue;
            }
            // A turn of the value between scan points that may cross the
            // target and come back: a point nearer the target than both its
            // neighbours, all on one side of it, is looked into by golden
            // sections for the turn.
            if (i == 0 || !ok[i - 1]) continue;
            const double sg = gs[i] > 0.0 ? 1.0 : -1.0;
            if (!(sg * gs[i] < sg * gs[i - 1] && sg * gs[i] < sg * gs[i + 1])) continue;
            double lo = us[i - 1], hi = us[i + 1];
            const double r = 0.5 * (std::sqrt(5.0) - 1.0);
            double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo), f1 = 0.0, f2 = 0.0;
            if (!value(models[k], x1, f1) || !value(models[k], x2, f2)) continue;
            f1 = sg * (f1 - target);
            f2 = sg * (f2 - target);
            for (int it = 0; it < 80 && f1 > 0.0 && f2 > 0.0 && hi - lo > 1e-13 * hi; ++it) {
                if (f1 < f2) {
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - r * (hi - lo);
                    if (!value(models[k], x1, f1)) break;
                    f1 = sg * (f1 - target);
                } else {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + r * (hi - lo);
                    if (!value(models[k], x2, f2)) break;
                    f2 = sg * (f2 - target);
                }
            }
            const double xm = f1 <= f2 ? x1 : x2, fm = std::min(f1, f2);
            if (!(fm <= 0.0)) continue;
            add(refine(us[i - 1], gs[i - 1], xm, sg * fm));
            add(refine(xm, sg * fm, us[i + 1], gs[i + 1]));
        }
        // A value met at an end of the piece within the tolerance but not
        // crossed there, where the piece ends at a step of the formulation
        // or at the end of the range (a value given to ten digits at a
        // boundary the formulation steps back across, or in a step it
        // leaves); where the value continues across a boundary the next
        // piece crosses it.
        const bool crossed = !roots.empty() && roots.back().piece == k;
        const bool atLo = ok[0] && (k == 0 || step[k - 1]) && std::fabs(gs[0]) <= tol;
        const bool atHi = ok[scan] && (k + 1 == n || step[k]) && std::fabs(gs[scan]) <= tol;
        if (!crossed && (atLo || atHi))
            roots.push_back(
                {atLo && (!atHi || std::fabs(gs[0]) <= std::fabs(gs[scan])) ? us[0] : us[scan], k});
    }

    const auto fail = [&](HRESULT hr, double u) {
        FlashResult r = Failed(hr);
        r.T = temperatureKnown ? fixed : u;
        r.P = temperatureKnown ? u : fixed;
        return r;
    };
    if (roots.empty()) {
        // A value in the step of a boundary: the piece below ends on one
        // side of it and the piece above begins on the other.
        for (size_t k = 0; k + 1 < n; ++k) {
            double vb = 0.0, va = 0.0;
            if (value(models[k], b[k], vb) && value(models[k + 1], a[k + 1], va) &&
                (target - vb) * (target - va) < 0.0)
                return fail(CALVEX_E_FLASHREGIONBOUNDARY, ends[k + 1]);
        }
        if (failedValue) return Failed(CALVEX_E_PROPERTYFAILED);
        // Beyond the values of the pieces: past the search bound the value
        // lies towards, or off the side of the saturation line it was
        // placed on (no state of this phase has it).
        double vLo = 0.0, vHi = 0.0;
        if (!value(models.front(), a.front(), vLo) || !value(models.back(), b.back(), vHi))
            return Failed(CALVEX_E_PROPERTYFAILED);
        const bool towardsLo = std::fabs(target - vLo) < std::fabs(target - vHi);
        if (!(towardsLo ? loBound : hiBound)) return Failed(CALVEX_E_FLASHOUTOFREACH);
        if (temperatureKnown)
            return fail(towardsLo ? CALVEX_E_FLASHBELOWPMIN : CALVEX_E_FLASHABOVEPMAX,
                        towardsLo ? a.front() : b.back());
        return fail(towardsLo ? CALVEX_E_FLASHBELOWTMIN : CALVEX_E_FLASHABOVETMAX,
                    towardsLo ? a.front() : b.back());
    }
    // The root taken: the lowest of its piece, and of pieces, the one
    // nearest the boundary between them.
    auto gap = [&](const Root& r) {
        double d = HUGE_VAL;
        if (r.piece > 0) d = std::min(d, std::fabs(r.u - ends[r.piece]));
        if (r.piece + 1 < n) d = std::min(d, std::fabs(r.u - ends[r.piece + 1]));
        return d;
    };
    std::vector<const Root*> lowest(n, nullptr);
    for (const Root& r : roots)
        if (!lowest[r.piece] || r.u < lowest[r.piece]->u) lowest[r.piece] = &r;
    const Root* best = nullptr;
    for (const Root* r : lowest)
        if (r && (!best || gap(*r) < gap(*best))) best = r;
    const double T = temperatureKnown ? fixed : best->u, P = temperatureKnown ? best->u : fixed;
    // The answer is taken for what it is, not for how it was found: the
    // phase's H (or S) at it is the one asked for.
    double v = 0.0;
    if (!Value(models[best->piece], T, P, entropy, v)) return Failed(CALVEX_E_PROPERTYFAILED);
    if (!(std::fabs(v - target) <= tol)) return fail(CALVEX_E_FLASHNOTCONVERGED, best->u);
    return OnePhase(T, P, models[best->piece]);
}

FlashResult SteamFlashEngine::Flash(const FlashSpec& spec, const std::vector<double>& z,
                                    const EngineSettings& s) {
    if (z.size() != 1 || m_thermo.NC() != 1) return Failed(CALVEX_E_FLASHPHASEABSENT);
    const bool t = Set(spec.T) && spec.T > 0.0, p = Set(spec.P) && spec.P > 0.0;
    const bool h = Set(spec.H), e = Set(spec.S), v = Set(spec.vapourFraction);
    if (v && !(spec.vapourFraction >= 0.0 && spec.vapourFraction <= 1.0))
        return Failed(CALVEX_E_FLASHOUTOFREACH);
    if (p && t) return AtT(spec.T, spec.P);
    if (p && (h || e)) return Given(spec.P, false, h ? spec.H : spec.S, !h, s);
    if (t && (h || e)) return Given(spec.T, true, h ? spec.H : spec.S, !h, s);
    if (p && v) {
        const double Ts = SaturationTemperature(spec.P);
        return Set(Ts) ? Split(Ts, spec.P, spec.vapourFraction) : Failed(CALVEX_E_FLASHOUTOFREACH);
    }
    if (t && v) {
        const double Ps = SaturationPressure(spec.T);
        return Set(Ps) ? Split(spec.T, Ps, spec.vapourFraction) : Failed(CALVEX_E_FLASHOUTOFREACH);
    }
    return Failed(CALVEX_E_FLASHUNSUPPORTED);
}

}  // namespace calvex
