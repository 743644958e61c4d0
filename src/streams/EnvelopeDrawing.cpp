#include "streams/EnvelopeDrawing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "flash/FlashUtility.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

using namespace FenwixEnums;

namespace streams::drawing {
namespace {
constexpr double kEmptyValue = -32767.0;
constexpr int kMaxIterations = 40;
// Newton ends where every residual and every correction is this small.
constexpr double kResidualTol = 1e-10;
constexpr double kCorrectionTol = 1e-9;
// Where no step lowers the residuals any more, they are taken as converged
// below this (close to a critical point the last digits are noise); above it
// a step that does not lower them is taken whole.
constexpr double kStallResidual = 1e-8;
constexpr int kHalvings = 8;
// Two roots whose residual Gibbs energies (per RT) differ by less are one.
constexpr double kSameRoot = 1e-9;
// A correction is shortened to this much in any unknown (ln K, ln T, ln P).
constexpr double kLargestCorrection = 0.5;
// Shift of the central differences of the numerical Jacobian (in ln K, ln T,
// ln P).
constexpr double kShift = 1e-6;
// A solution whose every ln K is this small is the feed itself.
constexpr double kTrivialLnK = 1e-5;
// A solved point farther outside its gap than this share of the gap is on
// another edge, not the one between the two points.
constexpr double kGapMargin = 0.5;
// A solved point whose largest |ln K| is below this share of the larger of
// its ends' lies by the trivial solution.
constexpr double kTrivialShare = 0.2;
// An end whose largest |ln K| is below this share of the other end's lies at
// the critical point.
constexpr double kCriticalShare = 0.1;

bool IsEdgeType(double type) {
    const int t = static_cast<int>(type);
    return type != kEmptyValue && (t == 0 || t == 1 || t == 8);
}
}  // namespace

SaturationPointSolver::SaturationPointSolver(PropertyPackage* package, PropertyInfo* state,
                                             std::vector<double> z)
    : m_package(package), m_state(state), m_z(std::move(z)) {}

bool SaturationPointSolver::FeedIsVapourSide(const std::vector<double>& lnK) const {
    double sumOverK = 0.0, sumTimesK = 0.0;
    for (int i = 0; i < Components(); ++i) {
        if (!Active(i)) continue;
        const double k = std::exp(std::clamp(lnK[static_cast<size_t>(i)], -70.0, 70.0));
        sumOverK += m_z[static_cast<size_t>(i)] / k;
        sumTimesK += m_z[static_cast<size_t>(i)] * k;
    }
    return std::fabs(sumOverK - 1.0) <= std::fabs(sumTimesK - 1.0);
}

// ln phi of the normalised composition on the root phase, the state's own
// composition, T and P put back afterwards.
bool SaturationPointSolver::LnPhi(Phases phase, double T, double P, std::vector<double>& comp,
                                  std::vector<double>& out) {
    if (!m_package || !m_state) return false;
    double sum = 0.0;
    for (double c : comp) sum += c;
    if (!(sum > 0.0) || !std::isfinite(sum)) return false;
    std::vector<double> w(comp.size());
    for (size_t i = 0; i < comp.size(); ++i) w[i] = comp[i] / sum;
    const double T0 = m_state->GetTemperature(), P0 = m_state->GetPressure();
    m_state->SetComposition(w.data());
    m_state->SetTemperature(T);
    m_state->SetPressure(P);
    out.assign(comp.size(), 0.0);
    bool ok = m_package->VectorCalcProperty(phase, LnFugCoeff, m_state, out.data());
    m_state->ResetComposition();
    m_state->SetTemperature(T0);
    m_state->SetPressure(P0);
    for (size_t i = 0; ok && i < out.size(); ++i) ok = std::isfinite(out[i]) || !(w[i] > 0.0);
    return ok;
}

// The root of lower residual Gibbs energy sum w ln phi of one composition;
// the current root where the two agree (one real root: both answers are it).
Phases SaturationPointSolver::LowerGibbsRoot(double T, double P, std::vector<double>& comp, Phases current) {
    std::vector<double> v, l;
    const bool okV = LnPhi(Vapour, T, P, comp, v), okL = LnPhi(Liquid1, T, P, comp, l);
    if (!okL) return Vapour;
    if (!okV) return Liquid1;
    double gV = 0.0, gL = 0.0, sum = 0.0;
    for (double c : comp) sum += c;
    for (size_t i = 0; i < comp.size(); ++i)
        if (comp[i] > 0.0) {
            gV += comp[i] / sum * v[i];
            gL += comp[i] / sum * l[i];
        }
    if (std::fabs(gV - gL) <= kSameRoot) return current;
    return gL < gV ? Liquid1 : Vapour;
}

bool SaturationPointSolver::Residuals(const std::vector<double>& lnK, double T, double P, bool feedY,
                                      Phases phaseX, Phases phaseY, std::vector<double>& F) {
    const int nc = Components();
    std::vector<double> x(static_cast<size_t>(nc)), y(static_cast<size_t>(nc));
    double incipient = 0.0;
    for (int i = 0; i < nc; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!Active(i)) continue;
        const double K = std::exp(std::clamp(lnK[k], -70.0, 70.0));
        x[k] = feedY ? m_z[k] / K : m_z[k];
        y[k] = feedY ? m_z[k] : m_z[k] * K;
        incipient += feedY ? x[k] : y[k];
    }
    std::vector<double> lnPhiX, lnPhiY;
    if (!LnPhi(phaseX, T, P, x, lnPhiX) || !LnPhi(phaseY, T, P, y, lnPhiY)) return false;
    F.assign(static_cast<size_t>(nc) + 1, 0.0);
    for (int i = 0; i < nc; ++i) {
        const size_t k = static_cast<size_t>(i);
        if (Active(i)) F[k] = lnK[k] - lnPhiX[k] + lnPhiY[k];
    }
    F[static_cast<size_t>(nc)] = incipient - 1.0;
    return true;
}

// Each phase must end on the root of lower Gibbs energy of its composition,
// as the flash's phases do: a point solved with a phase on its other root
// is solved again with the roots its phases take there.
SolveResult SaturationPointSolver::Solve(const EdgePoint& start, Held held, bool feedY) {
    const int nc = Components();
    if (nc < 1 || static_cast<int>(start.lnK.size()) < nc) return SolveResult{};
    const int label = static_cast<int>(start.type);
    // At the start the feed is on the root of its edge's label (a vapour at
    // a dew point, a liquid at a bubble point) and the incipient phase on the
    // other; a second liquid's edge starts on the roots of lower Gibbs
    // energy.
    const Phases feedRoot = label == 0 ? Vapour : Liquid1, incipientRoot = label == 0 ? Liquid1 : Vapour;
    Phases phaseX = feedY ? incipientRoot : feedRoot, phaseY = feedY ? feedRoot : incipientRoot;
    if (label == 8) StableRoots(start, feedY, phaseX, phaseY);
    EdgePoint from = start;
    for (int pass = 0; pass < 3; ++pass) {
        SolveResult r = SolveOnRoots(from, held, feedY, phaseX, phaseY);
        if (!r.converged) return r;
        Phases stableX = phaseX, stableY = phaseY;
        StableRoots(r.point, feedY, stableX, stableY);
        if (stableX == phaseX && stableY == phaseY) return r;
        phaseX = stableX;
        phaseY = stableY;
        from = r.point;
        from.type = start.type;
    }
    return SolveResult{};
}

void SaturationPointSolver::StableRoots(const EdgePoint& at, bool feedY, Phases& phaseX, Phases& phaseY) {
    const int nc = Components();
    std::vector<double> x(static_cast<size_t>(nc)), y(static_cast<size_t>(nc));
    for (int i = 0; i < nc; ++i) {
        if (!Active(i)) continue;
        const size_t k = static_cast<size_t>(i);
        const double K = std::exp(std::clamp(at.lnK[k], -70.0, 70.0));
        x[k] = feedY ? m_z[k] / K : m_z[k];
        y[k] = feedY ? m_z[k] : m_z[k] * K;
    }
    phaseX = LowerGibbsRoot(at.T, at.P, x, phaseX);
    phaseY = LowerGibbsRoot(at.T, at.P, y, phaseY);
}

SolveResult SaturationPointSolver::SolveOnRoots(const EdgePoint& start, Held held, bool feedY, Phases phaseX,
                                                Phases phaseY) {
    SolveResult result;
    const int nc = Components();
    if (nc < 1 || static_cast<int>(start.lnK.size()) < nc) return result;
    // Variables: the active ln K, ln T and ln P; one of them held, the others
    // the unknowns.
    std::vector<int> act;
    for (int i = 0; i < nc; ++i)
        if (Active(i)) act.push_back(i);
    const int m = static_cast<int>(act.size()) + 2, n = m - 1;
    std::vector<double> lnK(start.lnK.begin(), start.lnK.begin() + nc);
    double T = start.T, P = start.P;
    int h = -1;
    if (held.which == Held::kTemperature) {
        T = held.value;
        h = m - 2;
    } else if (held.which == Held::kPressure) {
        P = held.value;
        h = m - 1;
    } else {
        for (size_t a = 0; a < act.size(); ++a)
            if (act[a] == held.which) h = static_cast<int>(a);
        if (h >= 0) lnK[static_cast<size_t>(held.which)] = held.value;
    }
    if (h < 0 || !(T > 0.0) || !(P > 0.0) || !std::isfinite(held.value)) return result;
    std::vector<double> v(static_cast<size_t>(m));
    for (size_t a = 0; a < act.size(); ++a) v[a] = lnK[static_cast<size_t>(act[a])];
    v[static_cast<size_t>(m - 2)] = std::log(T);
    v[static_cast<size_t>(m - 1)] = std::log(P);
    std::vector<int> freeVars;
    for (int k = 0; k < m; ++k)
        if (k != h) freeVars.push_back(k);

    auto unpack = [&](const std::vector<double>& u) {
        for (int c = 0; c < n; ++c)
            v[static_cast<size_t>(freeVars[static_cast<size_t>(c)])] = u[static_cast<size_t>(c)];
        for (size_t a = 0; a < act.size(); ++a) lnK[static_cast<size_t>(act[a])] = v[a];
        T = std::exp(v[static_cast<size_t>(m - 2)]);
        P = std::exp(v[static_cast<size_t>(m - 1)]);
    };
    std::vector<double> u(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        u[static_cast<size_t>(c)] = v[static_cast<size_t>(freeVars[static_cast<size_t>(c)])];

    auto equations = [&](const std::vector<double>& at, std::vector<double>& G) {
        unpack(at);
        std::vector<double> F;
        if (!Residuals(lnK, T, P, feedY, phaseX, phaseY, F)) return false;
        G.resize(static_cast<size_t>(n));
        for (size_t a = 0; a < act.size(); ++a) G[a] = F[static_cast<size_t>(act[a])];
        G.back() = F.back();
        return true;
    };

    FlashUtility lu;
    std::vector<double> G, Gs, trial(static_cast<size_t>(n)), storage(static_cast<size_t>(n * n));
    std::vector<double*> J(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) J[static_cast<size_t>(r)] = storage.data() + static_cast<size_t>(r * n);
    std::vector<int> pivot(static_cast<size_t>(n));
    auto squares = [](const std::vector<double>& v) {
        double sum = 0.0;
        for (double g : v) sum += g * g;
        return sum;
    };
    auto largestOf = [](const std::vector<double>& v) {
        double m = 0.0;
        for (double g : v) m = std::max(m, std::fabs(g));
        return m;
    };
    if (!equations(u, G)) return result;
    double largest = largestOf(G);
    bool converged = false;
    for (int it = 1; it <= kMaxIterations && !converged; ++it) {
        result.iterations = it;
        result.residual = largest;
        for (int c = 0; c < n; ++c) {
            std::vector<double> shifted = u, back = u;
            shifted[static_cast<size_t>(c)] += kShift;
            back[static_cast<size_t>(c)] -= kShift;
            std::vector<double> Gb;
            if (!equations(shifted, Gs) || !equations(back, Gb)) return result;
            for (int r = 0; r < n; ++r)
                J[static_cast<size_t>(r)][c] =
                    (Gs[static_cast<size_t>(r)] - Gb[static_cast<size_t>(r)]) / (2.0 * kShift);
        }
        if (lu.LUFactor(n, J.data(), pivot.data()) != 0) return result;
        std::vector<double> d = G;
        if (lu.LUSolve(n, J.data(), d.data(), pivot.data()) != 0) return result;
        double step = 0.0;
        for (double v : d) {
            if (!std::isfinite(v)) return result;
            step = std::max(step, std::fabs(v));
        }
        // The correction, shortened to the largest allowed and then halved
        // until the residuals fall: close to a critical point the equations
        // barely fix one direction, and full steps along it wander.
        const double first = step > kLargestCorrection ? kLargestCorrection / step : 1.0;
        const double before = squares(G);
        double scale = first;
        bool fell = false;
        for (int half = 0; half <= kHalvings && !fell; ++half, scale *= 0.5) {
            for (int c = 0; c < n; ++c)
                trial[static_cast<size_t>(c)] = u[static_cast<size_t>(c)] - scale * d[static_cast<size_t>(c)];
            fell = equations(trial, Gs) && squares(Gs) < before;
            if (fell) break;
        }
        if (!fell) {
            // No shorter step lowers the residuals: a solution when they are
            // small already; else the step is taken whole.
            if (largest < kStallResidual) {
                converged = true;
                break;
            }
            scale = first;
            for (int c = 0; c < n; ++c)
                trial[static_cast<size_t>(c)] = u[static_cast<size_t>(c)] - scale * d[static_cast<size_t>(c)];
            if (!equations(trial, Gs)) return result;
        }
        u = trial;
        G = Gs;
        largest = largestOf(G);
        result.residual = largest;
        converged = largest < kResidualTol && scale * step < kCorrectionTol;
    }
    if (!converged) return result;
    unpack(u);
    double largestLnK = 0.0;
    for (int i : act) largestLnK = std::max(largestLnK, std::fabs(lnK[static_cast<size_t>(i)]));
    if (!(largestLnK > kTrivialLnK) || !std::isfinite(T) || !std::isfinite(P)) return result;
    result.converged = true;
    result.point.T = T;
    result.point.P = P;
    result.point.lnK = lnK;
    return result;
}

bool ReadTemperatureAt(double Ta, double Pa, double Tb, double Pb, double P, double& T) {
    if (Pa == Pb || P < std::min(Pa, Pb) || P > std::max(Pa, Pb)) return false;
    T = Ta + (Tb - Ta) * (P - Pa) / (Pb - Pa);
    return true;
}

double MidpointMisread(const EdgePoint& a, const EdgePoint& b, double edgeType, bool feedY,
                       SaturationPointSolver& solver, const Options& options, EdgePoint& mid) {
    if (!(a.T > 0.0) || !(b.T > 0.0) || !(a.P > 0.0) || !(b.P > 0.0)) return -1.0;
    // The line is read where it is well defined: the temperature at a
    // pressure where the pressure changes faster along the gap (in
    // logarithms), else the pressure at a temperature.
    const bool readT = std::fabs(std::log(b.P / a.P)) >= std::fabs(std::log(b.T / a.T));
    EdgePoint start;
    start.type = edgeType;
    start.T = 0.5 * (a.T + b.T);
    start.P = 0.5 * (a.P + b.P);
    start.lnK.resize(a.lnK.size());
    for (size_t i = 0; i < a.lnK.size() && i < b.lnK.size(); ++i) start.lnK[i] = 0.5 * (a.lnK[i] + b.lnK[i]);
    // Beside a critical point ln K grows as the square root of the distance
    // from it: half way it is 0.71 of the other end's, and the average (half
    // of it) starts Newton by the trivial solution. There T and P barely fix
    // the point, so ln K of the component farthest from 1 is held, as the
    // tracer does.
    auto largestLnK = [](const std::vector<double>& lnK) {
        double m = 0.0;
        for (double v : lnK) m = std::max(m, std::fabs(v));
        return m;
    };
    // An end at the critical point: its row, or ln K a small share of the
    // other end's.
    const double spreadA = largestLnK(a.lnK), spreadB = largestLnK(b.lnK);
    const bool critA = static_cast<int>(a.type) == 2 || spreadA < kCriticalShare * spreadB;
    const bool critB = static_cast<int>(b.type) == 2 || spreadB < kCriticalShare * spreadA;
    const bool nearCritical = critA != critB;
    if (nearCritical)
        for (size_t i = 0; i < start.lnK.size(); ++i)
            start.lnK[i] = std::sqrt(0.5) * (critA ? b.lnK[i] : a.lnK[i]);
    int key = 0;
    for (size_t i = 0; i < start.lnK.size(); ++i)
        if (std::fabs(start.lnK[i]) > std::fabs(start.lnK[static_cast<size_t>(key)]))
            key = static_cast<int>(i);
    using Held = SaturationPointSolver::Held;
    const Held byT{Held::kTemperature, start.T}, byP{Held::kPressure, start.P};
    const Held byLnK{key, start.lnK.empty() ? 0.0 : start.lnK[static_cast<size_t>(key)]};
    const Held first = readT ? byP : byT, second = readT ? byT : byP;
    const Held order[3] = {nearCritical ? byLnK : first, nearCritical ? first : second,
                           nearCritical ? second : byLnK};
    SolveResult solved;
    for (const Held& held : order) {
        solved = solver.Solve(start, held, feedY);
        if (solved.converged) break;
    }
    if (!solved.converged) return -1.0;
    // A point nearer the feed itself than either end (every ln K a small
    // share of theirs) is the trivial solution's neighbourhood, where the
    // equations hold with the two phases nearly alike, not the edge.
    if (largestLnK(solved.point.lnK) < kTrivialShare * std::max(spreadA, spreadB)) return -1.0;
    const double T = solved.point.T, P = solved.point.P;
    // A point far outside the gap is on another edge.
    const double spanT = std::fabs(b.T - a.T), spanP = std::fabs(b.P - a.P);
    if (T < std::min(a.T, b.T) - kGapMargin * spanT - options.readingTolK ||
        T > std::max(a.T, b.T) + kGapMargin * spanT + options.readingTolK ||
        P < std::min(a.P, b.P) - kGapMargin * spanP || P > std::max(a.P, b.P) + kGapMargin * spanP)
        return -1.0;
    mid = solved.point;
    mid.type = edgeType;
    if (readT) {
        // The line's temperature at the solved point's pressure.
        const double line = a.T + (b.T - a.T) * (P - a.P) / (b.P - a.P);
        return std::fabs(line - T) / options.readingTolK;
    }
    const double line = a.P + (b.P - a.P) * (T - a.T) / (b.T - a.T);
    return std::fabs(line - P) / (options.readingTolK * P / T);
}

namespace {
void Refine(const EdgePoint& a, const EdgePoint& b, double edgeType, bool feedY, int depth,
            SaturationPointSolver& solver, const Options& options, int& budget, std::vector<EdgePoint>& out) {
    if (depth >= options.maxDepth || budget <= 0) return;
    EdgePoint mid;
    const double misread = MidpointMisread(a, b, edgeType, feedY, solver, options, mid);
    if (!(misread > options.midpointShare)) return;
    --budget;
    Refine(a, mid, edgeType, feedY, depth + 1, solver, options, budget, out);
    out.push_back(mid);
    Refine(mid, b, edgeType, feedY, depth + 1, solver, options, budget, out);
}

EdgePoint FromRow(const double* row, int nc) {
    EdgePoint p;
    p.type = row[0];
    p.T = row[1];
    p.P = row[2];
    p.lnK.assign(row + 3, row + 3 + nc);
    return p;
}
}  // namespace

std::vector<EdgePoint> DrawnBranch(const std::vector<const double*>& rows, SaturationPointSolver& solver,
                                   const Options& options, int& budget) {
    const int nc = solver.Components();
    std::vector<EdgePoint> out;
    // A branch is traced with one phase as the feed throughout (its ln K
    // change sign through a critical point): which one is read where the
    // phases differ most, at its edge row of the largest |ln K|.
    bool feedY = true;
    double widest = -1.0;
    for (const double* row : rows) {
        if (!IsEdgeType(row[0])) continue;
        const EdgePoint p = FromRow(row, nc);
        double spread = 0.0;
        for (double v : p.lnK) spread = std::max(spread, std::fabs(v));
        if (spread > widest) {
            widest = spread;
            feedY = solver.FeedIsVapourSide(p.lnK);
        }
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const EdgePoint here = FromRow(rows[r], nc);
        if (r > 0) {
            const EdgePoint before = FromRow(rows[r - 1], nc);
            // The gap's edge: the label of an end that lies on an edge; a gap
            // between two edges of different phases (through a three-phase
            // point) or between two special points is drawn straight.
            double edgeType = kEmptyValue;
            if (IsEdgeType(before.type) && IsEdgeType(here.type)) {
                if (before.type == here.type ||
                    static_cast<int>(before.type) + static_cast<int>(here.type) == 1)
                    edgeType = before.type;
            } else if (IsEdgeType(before.type) != IsEdgeType(here.type)) {
                const double special = IsEdgeType(before.type) ? here.type : before.type;
                // A critical point, an extremum or a tabulated crossing lies
                // on the edge; a three-phase point joins two edges.
                if (static_cast<int>(special) != 9)
                    edgeType = IsEdgeType(before.type) ? before.type : here.type;
            }
            if (edgeType != kEmptyValue && (before.T != here.T || before.P != here.P))
                Refine(before, here, edgeType, feedY, 0, solver, options, budget, out);
        }
        out.push_back(here);
    }
    return out;
}

}  // namespace streams::drawing
