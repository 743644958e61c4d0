// The flash engine: the order of its stages for each kind of flash. A PT
// flash tests the feed (FlashStability.cpp), splits it in two
// (FlashTwoPhaseSplit.cpp) and, where a third phase is allowed, tests the
// converged split once more and splits in three (FlashMultiPhaseSplit.cpp);
// saturation points have their own solver (FlashSaturation.cpp); the
// enthalpy, entropy and vapour-fraction flashes are outer loops around those
// (FlashOuterLoops.cpp). Every phase's ln phi goes through EvalPhase, which
// counts the evaluations and, for one formulation of two roots, chooses the
// root of lower Gibbs energy.
#include "calvex/FlashEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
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

struct FlashEngine::Work {
    std::vector<double> a, b, c, d, e, f, g;
};

FlashEngine::FlashEngine(FlashThermo& thermo)
    : m_thermo(thermo), m_nc(thermo.NC()), m_work(std::make_unique<Work>()) {}

FlashEngine::~FlashEngine() = default;

namespace {

// Whether every one of the n values is finite: no exponent field of all
// ones, told by integer steps that run a few values at a time.
bool AllFinite(const double* v, int n) {
    constexpr uint64_t exponent = 0x7ff0000000000000ull, carry = 0x0010000000000000ull;
    uint64_t any = 0;
    for (int i = 0; i < n; ++i) {
        uint64_t bits;
        std::memcpy(&bits, v + i, sizeof bits);
        // Adding the exponent's lowest bit carries into the top bit only
        // where every exponent bit is set.
        any |= (bits & exponent) + carry;
    }
    return (any >> 63) == 0;
}

}  // namespace

bool FlashEngine::EvalPhase(PhaseModel& m, bool choose, double T, double P, const double* x, double* lnPhi) {
    const int n = m_nc;
    if (m == PhaseModel::Stable && !m_thermo.SameFormulation()) choose = true;
    if (choose && m == PhaseModel::Stable && !m_thermo.SameFormulation()) {
        // Two formulations: the phase takes the model of lower Gibbs energy.
        std::vector<double>& other = m_work->g;
        other.resize(static_cast<size_t>(n));
        ++m_evaluations;
        const bool vOk = m_thermo.LnPhi(PhaseModel::Vapour, T, P, x, lnPhi) && AllFinite(lnPhi, n);
        ++m_evaluations;
        const bool lOk = m_thermo.LnPhi(PhaseModel::Liquid, T, P, x, other.data()) && AllFinite(other.data(), n);
        if (!vOk && !lOk) return false;
        double gV = 0.0, gL = 0.0;
        for (int i = 0; i < n; ++i) {
            if (x[i] <= 0.0) continue;
            gV += x[i] * lnPhi[i];
            gL += x[i] * other[static_cast<size_t>(i)];
        }
        if (!vOk || (lOk && gL < gV)) {
            std::copy(other.begin(), other.end(), lnPhi);
            m = PhaseModel::Liquid;
        } else {
            m = PhaseModel::Vapour;
        }
        return true;
    }
    ++m_evaluations;
    return m_thermo.LnPhi(m, T, P, x, lnPhi) && AllFinite(lnPhi, n);
}

bool FlashEngine::WilsonLnK(double T, double P, double* lnK) const {
    for (int i = 0; i < m_nc; ++i) {
        double Tc, Pc, Vc, w;
        if (!m_thermo.Critical(i, Tc, Pc, Vc, w)) return false;
        lnK[i] = std::clamp(std::log(Pc / P) + 5.373 * (1.0 + w) * (1.0 - Tc / T), -600.0, 600.0);
    }
    return true;
}


// ---------------------------------------------------------------------------
// PT

FlashResult FlashEngine::FlashPT(double T, double P, const std::vector<double>& z) {
    if (!(T > 0.0) || !(P > 0.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    std::vector<FlashPhase> ph(1);
    if (!FeedPhase(T, P, z, ph[0])) return Failed(CALVEX_E_PROPERTYFAILED);
    FlashResult r = SplitRounds(T, P, z, std::move(ph));
    if (!m_certifiedFlashes || FAILED(r.hr)) return r;
    FlashSpec spec;
    spec.T = T;
    spec.P = P;
    const Certificate c = Certify(spec, z, r);
    if (c.Sound()) return r;
    const bool probe = m_probe;
    m_probe = false;
    r = RobustRoad(spec, z, std::move(r), c);
    m_probe = probe;
    return r;
}

bool FlashEngine::FeedPhase(double T, double P, const std::vector<double>& z, FlashPhase& feed) {
    feed.x = z;
    feed.lnPhi.assign(static_cast<size_t>(m_nc), 0.0);
    feed.fraction = 1.0;
    feed.model = m_liquidOnly ? PhaseModel::Liquid : PhaseModel::Stable;
    return EvalPhase(feed.model, !m_liquidOnly, T, P, z.data(), feed.lnPhi.data());
}

namespace {

// Two of the phases within 1e-4 of each other in every ln x of the
// feed's components: one phase twice.
bool SamePhaseTwice(const std::vector<double>& z, const std::vector<FlashPhase>& ph) {
    for (size_t k = 0; k < ph.size(); ++k)
        for (size_t l = k + 1; l < ph.size(); ++l)
            if (OnePhaseTwice(z, ph[k].x, ph[l].x)) return true;
    return false;
}

}  // namespace

FlashResult FlashEngine::SplitRounds(double T, double P, const std::vector<double>& z, std::vector<FlashPhase> ph) {
    const int n = m_nc;
    FlashResult r;
    r.T = T;
    r.P = P;
    const int positive = PositiveCount(z);
    const int maxPhases = std::clamp(m_settings.maxPhases, 1, kMostPhases);
    std::vector<double> d(static_cast<size_t>(n)), trial;
    bool provisional = false;  // the phases are an unconverged pair
    for (int round = 0; round < 6 && positive > 1 && maxPhases > 1; ++round) {
        const FlashPhase& ref = ph[0];
        for (int i = 0; i < n; ++i)
            d[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] > 0.0
                                            ? SafeLog(ref.x[static_cast<size_t>(i)]) + ref.lnPhi[static_cast<size_t>(i)]
                                            : 0.0;
        PhaseModel trialModel = PhaseModel::Stable;
        double tm = 0.0;
        // The feed is tried from the Wilson estimates first, and from
        // trials rich in each component where those show nothing (level 1
        // and up); the test stops at the first clear instability. A
        // converged split is tested from level 1 on: at level 1 while the
        // engine may still add a phase or report one beyond the limit, at
        // levels 2 and 3 every result.
        const int level = std::clamp(m_settings.stabilityTest, 0, 3);
        bool found = false;
        // A probe (a flash on the way to an outer loop's root) tries the
        // Wilson estimates only: the answer the loop ends on is certified
        // with every trial, and a loop led astray by a missed phase is made
        // again over certified flashes.
        if (ph.size() == 1)
            found = StabilityTest(T, P, ph, d.data(), level >= 1 && !m_probe, trial, trialModel, tm);
        else if (m_probe)
            break;
        else if (level <= 1)
            found = CertifiedPlane(T, P, z, ph, trial, trialModel, tm);
        else
            found = StabilityTest(T, P, ph, d.data(), true, trial, trialModel, tm);
        if (found && static_cast<int>(ph.size()) >= maxPhases) {
            r.furtherPhase = true;
            r.furtherPhaseTm = tm;
        }
        if (!found || static_cast<int>(ph.size()) >= maxPhases) break;
        FlashPhase add;
        if (!TrialPhase(T, P, trial, trialModel, add)) return Failed(CALVEX_E_PROPERTYFAILED);
        const size_t before = ph.size();
        const std::vector<FlashPhase> kept = ph;
        ph.push_back(std::move(add));
        // A trial barely below the tangent plane (at the edge of the
        // envelope) gets a short second-order split first.
        const bool marginal = tm > -1e-6;
        m_marginalSplit = marginal;
        HRESULT hr = ph.size() == 2 ? TwoPhaseSplit(T, P, z, ph, r.iterations, r.residual, !marginal)
                                    : MultiPhaseSplit(T, P, z, ph, r.iterations, r.residual);
        m_marginalSplit = false;
        if (hr == CALVEX_E_FLASHNOTCONVERGED && marginal && before > 1) {
            // A third phase barely below the plane of a converged split
            // that will not split off: the two phases stand.
            ph = kept;
            break;
        }
        if (hr == CALVEX_E_FLASHNOTCONVERGED && marginal) {
            // Near a critical point the split of a feed barely below the
            // plane is real but converges slowly: the whole split solver
            // takes it on. Where even that fails the feed, unstable, is not
            // handed out as one phase.
            ph = kept;
            FlashPhase again;
            if (!TrialPhase(T, P, trial, trialModel, again)) return Failed(CALVEX_E_PROPERTYFAILED);
            ph.push_back(std::move(again));
            hr = TwoPhaseSplit(T, P, z, ph, r.iterations, r.residual, true);
            if (hr == CALVEX_E_FLASHNOTCONVERGED) {
                FlashResult failed = Failed(hr);
                failed.unstable = true;
                return failed;
            }
        }
        if (hr == CALVEX_E_FLASHNOTCONVERGED && before == 2) {
            // A third phase that will not split off a two-phase result
            // shows that result to be a poor split (two liquids from a
            // shallow minimum of the feed's first test).
            hr = SplitAgainstTrial(T, P, z, kept, trial, trialModel, ph, r.iterations, r.residual);
            if (FAILED(hr)) {
                // Nor a lower pair: the trial, stopped at the first clear
                // instability, may be a poor start (a liquid of heptane and
                // water whose split drifts onto the vapour). Every trial
                // below the pair's plane is split with it in turn.
                std::vector<FlashPhase> least;
                if (!LeastSplitOfTrials(T, P, z, kept, ReducedGibbs(kept), least, r.iterations, r.residual))
                    return Failed(hr);
                ph = std::move(least);
            }
            SortByFraction(ph);
            continue;
        }
        if (hr == CALVEX_E_FLASHNOTCONVERGED && before == 1 && maxPhases > 2 && ph.size() == 2 &&
            ph[0].fraction > 0.0 && ph[1].fraction > 0.0) {
            // The first split of a feed clearly unstable that does not
            // converge as two phases may be two of three (a vapour and an
            // oil that will not balance while the water is shared between
            // them): the next test is made on that pair, and its third phase
            // split off with them; the pair alone is never the answer.
            provisional = true;
            SortByFraction(ph);
            continue;
        }
        if (FAILED(hr)) return Failed(hr);
        // A split whose phases are one phase twice (ln x within 1e-4 in every
        // component) is the trivial solution, not a split: close to a
        // critical point a trial barely below the plane may end there with
        // any fraction (propane/n-butane a hair inside its dew point at
        // 4228.6 kPa: two phases of the feed's composition, 0.41 and 0.59).
        // It gives nothing new, as a split that lost its phase.
        if (SamePhaseTwice(z, ph)) ph = kept;
        provisional = false;
        if (ph.size() < before && before == 2 && !marginal) {
            // The three-phase split lost a phase of the two it started from
            // as well as the trial clearly below their plane (two phases
            // whose amounts both vanish beside a third, close to where the
            // three meet): the trial is split against the feed and each of
            // the two phases instead, and where no such pair lies lower the
            // two phases stand for the certificate to judge.
            std::vector<FlashPhase> pair;
            if (SUCCEEDED(SplitAgainstTrial(T, P, z, kept, trial, trialModel, pair, r.iterations, r.residual))) {
                ph = std::move(pair);
                SortByFraction(ph);
                continue;
            }
            ph = kept;
            break;
        }
        if (ph.size() < 2 && before == 1 && tm < -kPlaneMargin) {
            // The split of a feed unstable fell back onto the feed: the
            // trial, stopped part way to its minimum, set off the
            // second-order split along a shallow path that ends at the
            // trivial solution (an almost pure methanol liquid beside a
            // hydrocarbon liquid, H2S/methanol/n-heptane/n-nonane at 310.5 K
            // and 2020 kPa), or, a hair inside the edge close to a critical
            // point, the two phases of nearly one composition merged (a
            // vapour of n-heptane and H2S at 493.75 K and 6311 kPa, its
            // trial 3.9e-8 below the plane). Michelsen's convex phase-split
            // function, which converges from any start, takes the feed and
            // trial on.
            ph = kept;
            FlashPhase again;
            if (!TrialPhase(T, P, trial, trialModel, again)) return Failed(CALVEX_E_PROPERTYFAILED);
            ph.push_back(std::move(again));
            if (FAILED(MultiPhaseSplit(T, P, z, ph, r.iterations, r.residual))) ph = kept;
            if (ph.size() > before) {
                SortByFraction(ph);
                continue;
            }
        }
        if (ph.size() <= before) break;  // the split gave nothing new
        SortByFraction(ph);
    }
    if (provisional) return Failed(CALVEX_E_FLASHNOTCONVERGED);
    if (ph.size() == 2 && SamePhaseTwice(z, ph)) {
        // However the rounds ended there, a split of one phase twice is the
        // feed as one phase.
        ph.resize(1);
        if (!FeedPhase(T, P, z, ph[0])) return Failed(CALVEX_E_PROPERTYFAILED);
    }
    Label(T, P, ph);
    r.phases = std::move(ph);
    return r;
}

// The test of a converged split at levels 0 and 1: the certificate's own
// test of the tangent plane (a trial below it by more than kPlaneMargin
// starts the next split); where none is, the split's phases are remembered
// as tested, and the certificate of the answer does not test them again.
bool FlashEngine::CertifiedPlane(double T, double P, const std::vector<double>& z,
                                 const std::vector<FlashPhase>& ph, std::vector<double>& trial,
                                 PhaseModel& trialModel, double& tm) {
    const size_t un = static_cast<size_t>(m_nc);
    std::vector<double> d(un, 0.0);
    for (size_t i = 0; i < un; ++i) d[i] = z[i] > 0.0 ? SafeLog(ph[0].x[i]) + ph[0].lnPhi[i] : 0.0;
    Certificate c;
    m_stableFeed.x.clear();
    if (!PlaneTest(T, P, z, ph, d.data(), c)) return false;
    tm = c.tm;
    if (c.tm < -kPlaneMargin) {
        trial = c.trial;
        trialModel = c.trialModel;
        return true;
    }
    m_stableFeed.T = T;
    m_stableFeed.P = P;
    for (const FlashPhase& p : ph) m_stableFeed.x.push_back(p.x);
    m_stableFeed.tm = c.tm;
    m_stableFeed.trial = c.trial;
    m_stableFeed.trialModel = c.trialModel;
    return false;
}

// The largest phase first: it leads the next stability test.
void FlashEngine::SortByFraction(std::vector<FlashPhase>& ph) {
    std::stable_sort(ph.begin(), ph.end(),
                     [](const FlashPhase& a, const FlashPhase& b) { return a.fraction > b.fraction; });
}

// The trial of a stability test split against the feed and against each
// phase of the two-phase result `kept` it was found on; the split of least
// Gibbs energy goes to `out` when it lies below that of `kept`, else the
// flash has not converged.
HRESULT FlashEngine::SplitAgainstTrial(double T, double P, const std::vector<double>& z,
                                       const std::vector<FlashPhase>& kept, const std::vector<double>& trial,
                                       PhaseModel trialModel, std::vector<FlashPhase>& out, int& iterations,
                                       double& residual) {
    FlashPhase feed, added;
    if (!FeedPhase(T, P, z, feed) || !TrialPhase(T, P, trial, trialModel, added))
        return CALVEX_E_PROPERTYFAILED;
    std::vector<FlashPhase> best;
    double gBest = ReducedGibbs(kept);
    const std::initializer_list<const FlashPhase*> others{&feed, &kept[0], &kept[1]};
    for (const FlashPhase* other : others) {
        std::vector<FlashPhase> pair{*other, added};
        if (FAILED(TwoPhaseSplit(T, P, z, pair, iterations, residual, true)) || pair.size() != 2) continue;
        const double g = ReducedGibbs(pair);
        if (g < gBest) {
            gBest = g;
            best = std::move(pair);
        }
    }
    if (best.empty()) return CALVEX_E_FLASHNOTCONVERGED;
    out = std::move(best);
    return S_OK;
}

bool FlashEngine::LeastSplitOfTrials(double T, double P, const std::vector<double>& z,
                                     const std::vector<FlashPhase>& phases, double gAbove,
                                     std::vector<FlashPhase>& out, int& iterations, double& residual) {
    const int maxPhases = std::clamp(m_settings.maxPhases, 1, kMostPhases);
    const bool atLimit = static_cast<int>(phases.size()) >= maxPhases;
    std::vector<std::pair<std::vector<double>, PhaseModel>> below;
    if (!TrialsBelowPlane(T, P, z, phases, below)) return false;
    double gBest = gAbove;
    bool found = false;
    for (const auto& b : below) {
        FlashPhase more;
        if (!TrialPhase(T, P, b.first, b.second, more)) continue;
        std::vector<FlashPhase> split;
        int its = 0;
        double res = 0.0;
        HRESULT hr = SplitWithTrial(T, P, z, phases, more, split, its, res);
        if (FAILED(hr) && !atLimit && phases.size() == 2)
            hr = SplitAgainstTrial(T, P, z, phases, more.x, more.model, split, its, res);
        if (FAILED(hr) || split.empty()) continue;
        const double g = ReducedGibbs(split);
        if (g < gBest - 1e-12 * std::max(1.0, std::fabs(gBest))) {
            gBest = g;
            out = std::move(split);
            iterations = its;
            residual = res;
            found = true;
        }
    }
    return found;
}

bool FlashEngine::TrialPhase(double T, double P, const std::vector<double>& x, PhaseModel model,
                             FlashPhase& p) {
    p.model = model;
    p.x = x;
    p.fraction = 0.0;
    p.lnPhi.assign(static_cast<size_t>(m_nc), 0.0);
    return EvalPhase(p.model, false, T, P, p.x.data(), p.lnPhi.data());
}

HRESULT FlashEngine::SplitWithTrial(double T, double P, const std::vector<double>& z,
                                    const std::vector<FlashPhase>& phases, FlashPhase add,
                                    std::vector<FlashPhase>& out, int& iterations, double& residual) {
    const int maxPhases = std::clamp(m_settings.maxPhases, 1, kMostPhases);
    if (phases.size() == 1 || static_cast<int>(phases.size()) < maxPhases) {
        out = phases;
        out.push_back(std::move(add));
        return out.size() == 2 ? TwoPhaseSplit(T, P, z, out, iterations, residual, true)
                               : MultiPhaseSplit(T, P, z, out, iterations, residual);
    }
    if (phases.size() == 2)
        return SplitAgainstTrial(T, P, z, phases, add.x, add.model, out, iterations, residual);
    // Three phases at the limit: the trial in place of each of them in turn
    // (a liquid of almost pure methane beside a vapour of almost its own
    // composition, which it replaces); the split of least Gibbs energy below
    // that of the phases stands.
    if (phases.size() == 3) {
        double gBest = ReducedGibbs(phases);
        bool found = false;
        for (size_t k = 0; k < phases.size(); ++k) {
            std::vector<FlashPhase> trio;
            for (size_t j = 0; j < phases.size(); ++j)
                if (j != k) trio.push_back(phases[j]);
            trio.push_back(add);
            int its = 0;
            double res = 0.0;
            if (FAILED(MultiPhaseSplit(T, P, z, trio, its, res))) continue;
            const double g = ReducedGibbs(trio);
            if (g < gBest) {
                gBest = g;
                out = std::move(trio);
                iterations = its;
                residual = res;
                found = true;
            }
        }
        if (found) return S_OK;
    }
    return CALVEX_E_FLASHNOTCONVERGED;
}

// G/RT of a split per mole of feed: the phases' fractions times the sum
// of x (ln x + ln phi); the phases' ln phi are those of their compositions.
double FlashEngine::ReducedGibbs(const std::vector<FlashPhase>& ph) const {
    double g = 0.0;
    for (const FlashPhase& p : ph)
        for (size_t i = 0; i < p.x.size(); ++i)
            if (p.x[i] > 0.0) g += p.fraction * p.x[i] * (std::log(p.x[i]) + p.lnPhi[i]);
    return g;
}

// The phase-fraction weighted sum of one molar property over the result's
// phases; false when a phase cannot give it.
bool FlashEngine::ResultSum(const FlashResult& r, PhaseProperty property, double& sum) {
    sum = 0.0;
    for (const FlashPhase& p : r.phases) {
        if (p.fraction <= 0.0) continue;
        double v = 0.0;
        if (!(m_thermo.*property)(p.model, r.T, r.P, p.x.data(), v) || !std::isfinite(v)) return false;
        sum += p.fraction * v;
    }
    return true;
}

bool FlashEngine::ResultEnthalpy(const FlashResult& r, double& H) {
    return ResultSum(r, &FlashThermo::Enthalpy, H);
}

bool FlashEngine::ResultEntropy(const FlashResult& r, double& S) {
    return ResultSum(r, &FlashThermo::Entropy, S);
}


FlashResult FlashEngine::Flash(const FlashSpec& spec, const std::vector<double>& z, const EngineSettings& s) {
    m_settings = s;
    m_kept.valid = false;
    // The components stay the same through the flash: the models resolve
    // them once.
    struct Hold {
        FlashThermo& thermo;
        explicit Hold(FlashThermo& t) : thermo(t) { thermo.HoldRequests(true); }
        ~Hold() { thermo.HoldRequests(false); }
    } hold(m_thermo);
    // A certificate kept by a stage stands for this flash's answer only.
    struct Forget {
        bool& valid;
        ~Forget() { valid = false; }
    } forget{m_kept.valid};
    if (static_cast<int>(z.size()) != m_nc || m_nc < 1) return Failed(CALVEX_E_FLASHPHASEABSENT);
    const bool t = Given(spec.T), p = Given(spec.P), h = Given(spec.H), e = Given(spec.S);
    const bool v = Given(spec.vapourFraction), lam = Given(spec.homotopy);
    if (v && !(spec.vapourFraction >= 0.0 && spec.vapourFraction <= 1.0)) return Failed(CALVEX_E_FLASHOUTOFREACH);
    // A bubble or dew point narrows on the trace splits of its flashes
    // (RegrowTrace leaves them as they are).
    struct Edge {
        bool& edge;
        ~Edge() { edge = false; }
    } edge{m_edgeRequest};
    m_edgeRequest = v && (spec.vapourFraction <= 0.0 || spec.vapourFraction >= 1.0);
    if (v && s.maxPhases < 2 && spec.vapourFraction > 0.0 && spec.vapourFraction < 1.0)
        return Failed(CALVEX_E_FLASHPHASEABSENT);
    const double guess = Given(spec.TGuess) ? spec.TGuess : s.TInit;
    auto search = [&]() -> FlashResult {
    FlashResult r;
    if (lam && p && v && Blended(spec.homotopy))
        r = FlashSaturation(true, spec.P, spec.vapourFraction, z, t ? spec.T : guess, spec.homotopy);
    else if (lam && p && v)
        // The end of the path: the saturation point of the model at P,
        // found and certified as every other (the feed's temperature is
        // the start).
        r = SaturationPoint(true, spec.P, spec.vapourFraction, z, t ? spec.T : guess);
    else if (p && t)
        r = FlashPT(spec.T, spec.P, z);
    else if (p && h)
        r = OuterT(spec.P, spec.H, false, z, guess);
    else if (p && e)
        r = OuterT(spec.P, spec.S, true, z, guess);
    else if (p && v)
        r = SaturationPoint(true, spec.P, spec.vapourFraction, z, guess);
    else if (t && h)
        r = OuterP(spec.T, spec.H, false, z);
    else if (t && e)
        r = OuterP(spec.T, spec.S, true, z);
    else if (t && v)
        r = SaturationPoint(false, spec.T, spec.vapourFraction, z, kEmpty);
    else if (h && v)
        r = HV(spec.H, spec.vapourFraction, z, guess);
    else
        return Failed(CALVEX_E_FLASHUNSUPPORTED);
    if (h && v && !lam) {
        // An HV answer that is not the stable state, or none, is sought
        // again along the temperature.
        Certificate first;
        if (SUCCEEDED(r.hr)) first = Certify(spec, z, r);
        if (FAILED(r.hr) || !first.Sound()) {
            FlashResult again = HVAlongT(spec.H, spec.vapourFraction, z, guess);
            // (At the limit on the number of phases the PT answer there
            // stands where it has the values asked for.)
            if (SUCCEEDED(again.hr)) again = CertifiedOrRobust(spec, z, std::move(again));
            // Newton's method in (T, P) from the points the walks reached,
            // then the grids, then Newton's method from theirs.
            auto newton = [&](bool afterGrids, bool overPTGrid) {
                FlashResult n = HVByPTFlashes(spec, z, afterGrids, overPTGrid);
                if (SUCCEEDED(n.hr)) again = std::move(n);
            };
            if (FAILED(again.hr)) newton(false, false);
            if (FAILED(again.hr)) again = HVOverGrid(spec, z, false);
            if (FAILED(again.hr)) again = HVOverGrid(spec, z, true);
            if (FAILED(again.hr)) newton(true, false);
            // Last, from the points of a coarse grid of PT flashes: the
            // branches of the line that no walk reached.
            if (FAILED(again.hr)) newton(false, true);
            if (SUCCEEDED(again.hr) || FAILED(r.hr)) r = std::move(again);
        }
    }
    return r;
    };
    // A search of any kind but PT that ends unconverged or with no state
    // after a jump of what it follows, or on a state that fails its
    // certificate, is made once more over certified PT flashes: near a
    // cricondentherm or where a third phase forms, a PT flash on the way may
    // miss a split that its certificate finds, and the search then runs past
    // the state it is after. (One that finds no state and met no jump, a
    // request beyond the envelope, is not made again.)
    const bool searched = !(p && t && !v) && !lam;
    m_searchJumped = false;
    struct Certified {
        bool& flag;
        bool was;
        explicit Certified(bool& f) : flag(f), was(f) {}
        ~Certified() { flag = was; }
    };
    // An answer at a fixed fraction inside a region of two phases is held
    // to the certificate's wider set of trials.
    const bool insideFraction = v && !lam && spec.vapourFraction > 0.0 && spec.vapourFraction < 1.0;
    auto again = [&]() {
        Certified hold(m_certifiedFlashes), wide(m_phaseTrials);
        m_certifiedFlashes = true;
        m_phaseTrials = m_phaseTrials || insideFraction;
        m_kept.valid = false;
        return search();
    };
    // A search said unconverged where no solve of it ended above the
    // tolerance found no state, and that is its reason: a walk whose
    // bracket closed on a jump, or ran out of line, with no residual to
    // show; a solve that ended within the tolerance on no state that holds.
    // (Below the engine's most phases the caller puts the latter to the
    // test of one phase more first, which tells whether the limit keeps the
    // state out. A PT flash always has a state; its failure stays the
    // solver's.)
    auto trueReason = [&](FlashResult& failed) {
        if (searched && failed.hr == CALVEX_E_FLASHNOTCONVERGED &&
            (!(failed.residual > 0.0) || (failed.residual <= s.lnfTolerance && s.maxPhases >= kMostPhases)))
            failed.hr = failed.residual > 0.0 ? CALVEX_E_FLASHNOSUCHSTATE : CALVEX_E_FLASHOUTOFREACH;
    };
    FlashResult r = search();
    if (FAILED(r.hr) && searched && !m_certifiedFlashes &&
        (r.hr == CALVEX_E_FLASHNOTCONVERGED || m_searchJumped)) {
        FlashResult second = again();
        if (SUCCEEDED(second.hr)) r = std::move(second);
    }
    if (FAILED(r.hr)) {
        FlashResult failed = Failed(r.hr);
        failed.unstable = r.unstable;
        // A point the limit on the number of phases keeps out.
        failed.furtherPhase = r.furtherPhase;
        failed.furtherPhaseTm = r.furtherPhaseTm;
        // What the failure reached: the bound passed or the critical point
        // (T, P), the residual of an unconverged solve.
        failed.T = r.T;
        failed.P = r.P;
        failed.residual = r.residual;
        failed.fractionBelow = r.fractionBelow;
        failed.fractionAbove = r.fractionAbove;
        trueReason(failed);
        return failed;
    }
    // Nothing is handed out uncertified: an answer that fails the check
    // goes down the robust road, and fails only when that fails too. (An
    // answer at a fixed fraction inside a region of two phases is held to
    // the certificate's wider set of trials, and so are the PT flashes of
    // its robust road.)
    Certified wider(m_phaseTrials);
    m_phaseTrials = m_phaseTrials || insideFraction;
    Certificate c = Certify(spec, z, r);
    if (!c.Sound()) {
        FlashResult first = r;
        r = RobustRoad(spec, z, std::move(r), c);
        if (FAILED(r.hr) && searched && !m_certifiedFlashes) {
            FlashResult second = again();
            if (SUCCEEDED(second.hr)) {
                c = Certify(spec, z, second);
                if (!c.Sound()) second = RobustRoad(spec, z, std::move(second), c);
                if (SUCCEEDED(second.hr)) r = std::move(second);
            }
        }
    }
    if (FAILED(r.hr)) {
        trueReason(r);
        return r;
    }
    if (p && t && !v && c.Sound()) LowestGibbs(z, r, c);
    // A saturation answer is named afterwards by the rule of every split:
    // its solver calls the incipient phase of a bubble point the vapour,
    // but what forms there may be a liquid (a methane-rich liquid out of
    // n-octane at -100 C).
    if (v && !h && !lam && m_thermo.SameFormulation()) Label(r.T, r.P, r.phases);
    NameLiquids(r.T, r.P, r.phases);
    return r;
}

// A sound PT answer r whose certificate c saw a trial a little below the
// plane (within kPlaneMargin, beyond the noise): near a critical point
// splits that differ widely lie within 1e-10 in Gibbs energy, and where the
// answer is reached from decides which one is found. The trial is split
// against the answer's phases; a certified split of lower Gibbs energy
// replaces the answer, and so on while that lowers it.
void FlashEngine::LowestGibbs(const std::vector<double>& z, FlashResult& r, Certificate c) {
    for (int round = 0; round < 3 && c.tm < -kGibbsNoise && c.trial.size() == z.size(); ++round) {
        const double T = r.T, P = r.P;
        std::vector<FlashPhase> ph;
        FlashPhase add;
        if (!TrialPhase(T, P, c.trial, c.trialModel, add)) return;
        int iterations = 0;
        double residual = 0.0;
        if (FAILED(SplitWithTrial(T, P, z, r.phases, std::move(add), ph, iterations, residual))) return;
        SortByFraction(ph);
        Label(T, P, ph);
        FlashResult next = r;
        next.phases = std::move(ph);
        Certificate nc = Certify(FlashSpec{}, z, next);
        // (A split that ends as one phase twice lies lower only by rounding.)
        if (!nc.Sound() || SamePhaseTwice(z, next.phases) || !(ReducedGibbs(next.phases) < ReducedGibbs(r.phases)))
            return;
        r = std::move(next);
        c = std::move(nc);
    }
}

FlashResult FlashEngine::CertifiedOrRobust(const FlashSpec& spec, const std::vector<double>& z, FlashResult r) {
    const Certificate c = Certify(spec, z, r);
    return c.Sound() ? r : RobustRoad(spec, z, std::move(r), c);
}

// The answer r, found by whatever route, failed its certificate c. At its T
// and P the phases are redone from a cold start: the trial that undercut them
// joins them (or, at the limit on the number of phases, the pair of least
// Gibbs energy with it is taken), an unconverged split is split afresh with
// the full stability test; each outcome is certified again. A flash of
// another kind keeps the PT answer so found only where it still has the
// values asked for (its H, S or vapour fraction). Failing all that, the flash fails with the reason: not
// converged (the residual reached) or unstable.
FlashResult FlashEngine::RobustRoad(const FlashSpec& spec, const std::vector<double>& z, FlashResult r,
                                    Certificate c) {
    const bool pt = Given(spec.T) && Given(spec.P) && !Given(spec.vapourFraction);
    const double T = r.T, P = r.P;
    const int maxPhases = std::clamp(m_settings.maxPhases, 1, kMostPhases);
    auto failWith = [&](const Certificate& last, double residual) {
        const bool property = last.verdict == Certificate::Verdict::PropertyFailed;
        FlashResult failed = Failed(property ? CALVEX_E_PROPERTYFAILED : CALVEX_E_FLASHNOTCONVERGED);
        failed.unstable = last.verdict == Certificate::Verdict::Unstable;
        failed.residual = residual;
        failed.furtherPhaseTm = last.tm;
        return failed;
    };
    if (c.verdict == Certificate::Verdict::PropertyFailed) return failWith(c, r.residual);
    // The PT answer at (T, P) by the robust road: for another kind of
    // flash a PT flash there first.
    FlashResult cold = r;
    Certificate cc = c;
    if (!pt) {
        const bool probe = m_probe;
        m_probe = false;
        FlashResult again = FlashPT(T, P, z);
        m_probe = probe;
        if (SUCCEEDED(again.hr)) {
            cold = std::move(again);
            cc = Certify(FlashSpec{}, z, cold);
        }
    }
    // The limit on the number of phases keeps a further phase out: the split
    // stands, its user told of that phase.
    auto standWithFurtherPhase = [&]() {
        cold.furtherPhase = true;
        cold.furtherPhaseTm = cc.tm;
        cc.verdict = Certificate::Verdict::Sound;
    };
    for (int round = 0; round < 4 && !cc.Sound(); ++round) {
        std::vector<FlashPhase> ph = cold.phases;
        HRESULT hr = S_OK;
        int iterations = 0;
        double residual = 0.0;
        if (cc.verdict == Certificate::Verdict::Unstable && !cc.trial.empty()) {
            FlashPhase add;
            if (!TrialPhase(T, P, cc.trial, cc.trialModel, add)) break;
            const FlashPhase trial = add;
            hr = SplitWithTrial(T, P, z, cold.phases, std::move(add), ph, iterations, residual);
            // Where the trial does not split off as a third phase (three
            // phases of a binary lie at one temperature for a pressure, and
            // beside its three-phase line they do not balance), it makes a
            // pair with the feed or with either phase, the pair of least
            // Gibbs energy.
            if (FAILED(hr) && cold.phases.size() == 2 && maxPhases > 2)
                hr = SplitAgainstTrial(T, P, z, cold.phases, trial.x, trial.model, ph, iterations, residual);
            // The first clear trial need not decide: at a limit of two, or
            // where it makes no lower split (a vapour and a liquid each
            // holding some of the water, where the vapour beside nearly pure
            // water lies lower, or a pair whose third phase is another
            // trial), every trial below the plane is split with the phases
            // in turn. (Three phases at the engine's limit of three are not:
            // each trial in place of each phase is a search of its own.)
            const bool atLimit = static_cast<int>(cold.phases.size()) >= maxPhases;
            if ((FAILED(hr) || atLimit) && cold.phases.size() < static_cast<size_t>(kMostPhases)) {
                std::vector<FlashPhase> least;
                int its = 0;
                double res = 0.0;
                if (LeastSplitOfTrials(T, P, z, cold.phases, ReducedGibbs(cold.phases), least, its, res)) {
                    ph = std::move(least);
                    iterations = its;
                    residual = res;
                    hr = S_OK;
                }
            }
            if (FAILED(hr) && atLimit && cc.tm > -1e-5 && cold.phases.size() == static_cast<size_t>(kMostPhases)) {
                // Three at the limit where the first trial below their plane
                // (barely below it) makes no lower three: the deepest trial
                // (nearly pure water beside a vapour and two liquids that
                // share the water) in place of each phase in turn.
                std::vector<std::pair<std::vector<double>, PhaseModel>> below;
                FlashPhase deep;
                if (TrialsBelowPlane(T, P, z, cold.phases, below) && !below.empty() &&
                    below.front().first != cc.trial && TrialPhase(T, P, below.front().first, below.front().second, deep))
                    hr = SplitWithTrial(T, P, z, cold.phases, std::move(deep), ph, iterations, residual);
            }
            if (FAILED(hr) && static_cast<int>(cold.phases.size()) >= maxPhases) {
                standWithFurtherPhase();
                break;
            }
        } else if (cc.verdict == Certificate::Verdict::NotConverged && ph.size() >= 2) {
            // The convex phase-split function converges from any start.
            hr = MultiPhaseSplit(T, P, z, ph, iterations, residual);
        } else {
            break;
        }
        if (FAILED(hr)) break;
        SortByFraction(ph);
        Label(T, P, ph);
        FlashResult next = cold;
        next.phases = std::move(ph);
        next.iterations = iterations;
        // The phase found beyond the limit is now one of the split's (or
        // the split is told of another below).
        next.furtherPhase = false;
        next.furtherPhaseTm = 0.0;
        Certificate nc = Certify(FlashSpec{}, z, next);
        if (nc.verdict == Certificate::Verdict::Unstable && cc.verdict == Certificate::Verdict::Unstable &&
            static_cast<int>(next.phases.size()) >= maxPhases && next.phases.size() == cold.phases.size() &&
            !(ReducedGibbs(next.phases) < ReducedGibbs(cold.phases))) {
            // No split of lower Gibbs energy within the limit. (How far a
            // further phase lies below the plane tells nothing of that: three
            // liquids of lower Gibbs energy than a vapour and two liquids may
            // have a vapour further below their plane than the third liquid
            // lay below the first.)
            standWithFurtherPhase();
            break;
        }
        cold = std::move(next);
        cc = std::move(nc);
        const bool atLimit = static_cast<int>(cold.phases.size()) >= maxPhases;
        if (cc.verdict == Certificate::Verdict::Unstable && atLimit && round >= 2) standWithFurtherPhase();
    }
    if (!cc.Sound() && cc.verdict == Certificate::Verdict::NotConverged && cold.phases.size() == 2) {
        // A split that settles nowhere but on the trivial solution (a trial
        // a hair below the feed's plane beside a critical point): the feed
        // as one phase, where its own certificate holds.
        FlashResult feed = cold;
        feed.phases.resize(1);
        if (FeedPhase(T, P, z, feed.phases[0])) {
            Label(T, P, feed.phases);
            Certificate fc = Certify(FlashSpec{}, z, feed);
            if (fc.Sound()) {
                cold = std::move(feed);
                cc = std::move(fc);
            }
        }
    }
    if (!cc.Sound()) return failWith(cc, cold.residual);
    if (pt) return cold;
    // Another kind of flash: the PT answer stands where it has the values
    // asked for as closely as the answer it replaces.
    auto near = [](double a, double b, double tol) {
        return std::fabs(a - b) <= tol * std::max(1.0, std::fabs(b));
    };
    double value = 0.0;
    if (Given(spec.H) && !Given(spec.vapourFraction)) {
        if (!ResultEnthalpy(cold, value) || !near(value, spec.H, 1e-7)) return failWith(c, r.residual);
    } else if (Given(spec.S) && !Given(spec.vapourFraction)) {
        if (!ResultEntropy(cold, value) || !near(value, spec.S, 1e-7)) return failWith(c, r.residual);
    } else if (Given(spec.vapourFraction)) {
        // At the engine's own limit (no limit of one phase more to find
        // the state with), a fraction strictly between 0 and 1 (and the
        // enthalpy, where given): the PT answer there stands where it has
        // them, the phase the limit keeps out told as for a PT flash. Under
        // a lower limit the state is the one of more phases, which the
        // limit keeps out. (A bubble or dew point is no PT answer.)
        const double beta = spec.vapourFraction;
        if (maxPhases < kMostPhases || !(beta > 0.0 && beta < 1.0) || !near(VapourFractionOf(cold), beta, 1e-9) ||
            (Given(spec.H) && (!ResultEnthalpy(cold, value) || !near(value, spec.H, 1e-7))))
            return failWith(c, r.residual);
    }
    return cold;
}

}  // namespace calvex
