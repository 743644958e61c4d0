// The stability stage of the flash engine: whether a phase (the feed, or the
// phases of a converged split, which share one tangent plane) lets a further
// phase form. Michelsen's tangent-plane distance tm of trial phases, each
// minimised by plain successive substitution on ln W (an extrapolated step
// can carry a trial near a critical point onto the trivial solution): the
// Wilson vapour and liquid first, then trials rich in one component. A trial
// ends as soon as tm is clearly negative (a start for the split), once it
// falls onto a phase present above the tangent plane, or
// on a plateau well above it; one left crawling near the plane is finished
// by second-order (Newton) steps.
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
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "models/eos/CubicFamily.h"
#include "calvex/FlashStages.h"

namespace calvex {

namespace {

// Whether the composition of the amounts W lies within dist of one of the
// phases of ln x lnX (the largest difference of ln x over the feed's
// components).
bool OnAPhase(const std::vector<double>& W, const std::vector<double>& z,
              const std::vector<std::vector<double>>& lnX, double dist) {
    double sum = 0.0;
    for (size_t i = 0; i < z.size(); ++i)
        if (z[i] > 0.0) sum += W[i];
    if (!(sum > 0.0)) return false;
    for (const std::vector<double>& lx : lnX) {
        double r = 0.0;
        for (size_t i = 0; i < z.size() && r < dist; ++i)
            if (z[i] > 0.0) r = std::max(r, std::fabs(flashstage::SafeLog(W[i] / sum) - lx[i]));
        if (r < dist) return true;
    }
    return false;
}

}  // namespace

using namespace flashstage;

// ---------------------------------------------------------------------------
// Stability

bool FlashEngine::DenseFeed(double T, double P, const std::vector<double>& z) {
    const size_t un = static_cast<size_t>(m_nc);
    double vc = 0.0;
    for (size_t i = 0; i < un; ++i) {
        if (!(z[i] > 0.0)) continue;
        double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
        if (!m_thermo.Critical(static_cast<int>(i), Tc, Pc, Vc, w)) return false;
        // Without a critical volume, that of a critical compressibility of 0.29.
        if (!(Vc > 0.0)) Vc = Pc > 0.0 ? 0.29 * 8.314462618 * Tc / Pc : 0.0;
        vc += z[i] * Vc;
    }
    double V = 0.0;
    PhaseModel model = m_liquidOnly ? PhaseModel::Liquid : PhaseModel::Stable;
    if (model == PhaseModel::Stable && !m_thermo.SameFormulation()) model = PhaseModel::Liquid;
    return vc > 0.0 && m_thermo.Volume(model, T, P, z.data(), V) && V > 0.0 && V < 2.0 * vc;
}

void FlashEngine::PairTrials(double T, double P, const std::vector<double>& z,
                             std::vector<std::vector<double>>& out, bool everyPartner) const {
    const int n = m_nc;
    int light = -1;
    double tcLight = 0.0;
    double pcLight = 0.0;
    std::vector<double> tc(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        double Tc = 0.0, Pc = 0.0, Vc = 0.0, w = 0.0;
        if (!m_thermo.Critical(i, Tc, Pc, Vc, w)) return;
        tc[static_cast<size_t>(i)] = Tc;
        if (z[static_cast<size_t>(i)] > 0.0 && (light < 0 || Tc < tcLight)) {
            light = i;
            tcLight = Tc;
            pcLight = Pc;
        }
    }
    // Near and above the light gas's critical temperature its liquid with
    // a heavy partner lies between the pure ones. Colder, that liquid is
    // rich in the gas and may stand beside a vapour of nearly pure gas and
    // a liquid of the heavier components, whatever the gas's share of the
    // feed (CO2-rich beside a vapour and a liquid of hydrocarbons at 0.57 of
    // its critical temperature; N2 with n-octane beside N2 vapour and a
    // liquid of n-C16 and n-C20, 28 % N2 at 0.78 of its critical
    // temperature): where the gas is a minor part of the feed it is tried
    // four parts to one only.
    // Warmer, up to 2.5 times its critical temperature, the gas compressed
    // past its critical pressure still dissolves a heavy partner into a
    // dense liquid of its own beside the heavy liquid (nitrogen with n-C8,
    // 0.79-0.81 of it, at 1.58 times its critical temperature and 16-190
    // MPa, 28 % of the feed): where the gas is a tenth of the feed or more,
    // it is tried four parts to one with its heavy partners (critical
    // temperatures 2.5 times its own and more).
    // In a dense fluid the gas with any partner, at any temperature, may
    // form a second dense phase of its own that no other trial reaches (N2
    // with water beside a dense H2S-rich fluid at 527 K and 95 MPa; CO2
    // with propane in a liquid at 206 K; propane with methanol at 385 K):
    // where the trials above show nothing, every pair is tried.
    if (light < 0) return;
    const bool warm = !(T < 1.5 * tcLight);
    const bool warmDense = T < 2.5 * tcLight && P > pcLight && z[static_cast<size_t>(light)] >= 0.1;
    if (!everyPartner && warm && !warmDense) return;
    const bool minorCold = !(T > 0.9 * tcLight) && !(z[static_cast<size_t>(light)] >= 0.5);
    for (int k = 0; k < n; ++k) {
        if (k == light || !(z[static_cast<size_t>(k)] > 0.0)) continue;
        const bool heavy = warm ? warmDense && tc[static_cast<size_t>(k)] >= 2.5 * tcLight
                                : tc[static_cast<size_t>(k)] >= 1.5 * tcLight;
        for (double share : {0.5, 0.8}) {
            // Every pair adds those the trials of a heavy partner leave out.
            const bool first = heavy && !((minorCold || warm) && share < 0.8);
            if (everyPartner == first) continue;
            std::vector<double> W(static_cast<size_t>(n), 0.0);
            for (int i = 0; i < n; ++i)
                if (z[static_cast<size_t>(i)] > 0.0) W[static_cast<size_t>(i)] = 1e-6;
            W[static_cast<size_t>(light)] = share;
            W[static_cast<size_t>(k)] = 1.0 - share;
            out.push_back(std::move(W));
        }
    }
}

bool FlashEngine::StabilityTest(double T, double P, const std::vector<FlashPhase>& phases, const double* d, bool all,
                                std::vector<double>& trial, PhaseModel& trialModel, double& tmBest) {
    const int n = m_nc;
    const std::vector<double>& z = phases.front().x;
    std::vector<double> lnK(static_cast<size_t>(n)), W(static_cast<size_t>(n)), lnW(static_cast<size_t>(n)),
        w(static_cast<size_t>(n)), lnPhi(static_cast<size_t>(n)), lnWnew(static_cast<size_t>(n));
    const bool same = m_thermo.SameFormulation();
    const bool haveWilson = WilsonLnK(T, P, lnK.data());
    const bool split = phases.size() > 1;
    // The model of a trial phase: liquids only while the liquid split of a
    // bubble point is sought, else the vapour or liquid model asked for, or
    // the root of lower Gibbs energy of one formulation.
    auto modelFor = [&](PhaseModel wanted) {
        return m_liquidOnly ? PhaseModel::Liquid : same ? PhaseModel::Stable : wanted;
    };

    struct Seed {
        std::vector<double> W;
        PhaseModel model;
        int rich = -1;  // the component a trial rich in one component is rich in
        bool otherRoot = false;  // the feed's composition on the root the feed did not take
        bool held = false;       // a trial held on the liquid root
        bool pair = false;       // a light gas with one heavy partner
    };
    std::vector<Seed> seeds;
    std::vector<double> feed(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) feed[static_cast<size_t>(i)] = std::exp(d[i]);  // z_i phi_i of the reference
    double feedSum = 0.0;
    for (double v : feed) feedSum += v;
    for (double& v : feed) v /= feedSum;
    // Beside a converged split the Wilson estimates point at the phases
    // already there: the trials rich in one component look for another.
    if (haveWilson && !(split && all)) {
        Seed v{std::vector<double>(static_cast<size_t>(n)), modelFor(PhaseModel::Vapour), -1};
        Seed l{std::vector<double>(static_cast<size_t>(n)), modelFor(PhaseModel::Liquid), -1};
        for (int i = 0; i < n; ++i) {
            v.W[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] * std::exp(lnK[static_cast<size_t>(i)]);
            l.W[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] / std::exp(lnK[static_cast<size_t>(i)]);
        }
        seeds.push_back(std::move(v));
        seeds.push_back(std::move(l));
    }
    int positive = 0;
    for (int i = 0; i < n; ++i) positive += z[static_cast<size_t>(i)] > 0.0 ? 1 : 0;
    if (all || !haveWilson) {
        // Trial phases rich in one component find a near-pure incipient phase
        // (water beside hydrocarbons) that the Wilson estimates miss.
        for (int k = 0; k < n; ++k) {
            if (z[static_cast<size_t>(k)] <= 0.0 || positive < 2) continue;
            seeds.push_back(Seed{{}, modelFor(PhaseModel::Liquid), k});
        }
        if (!same && !haveWilson && !m_liquidOnly) {
            Seed s{z, PhaseModel::Vapour, -1};
            seeds.push_back(std::move(s));
        }
    }

    // ln x of the phases present, for telling a trial that falls onto one.
    std::vector<std::vector<double>> lnX(phases.size(), std::vector<double>(static_cast<size_t>(n), 0.0));
    std::vector<const std::vector<double>*> xOf;  // the composition of each entry of lnX
    for (const FlashPhase& p : phases) xOf.push_back(&p.x);
    for (size_t k = 0; k < phases.size(); ++k)
        for (int i = 0; i < n; ++i)
            if (z[static_cast<size_t>(i)] > 0.0) lnX[k][static_cast<size_t>(i)] = SafeLog(phases[k].x[static_cast<size_t>(i)]);
    if (m_knownPhase && static_cast<int>(m_knownPhase->size()) == n) {
        std::vector<double> lnKnown(static_cast<size_t>(n), 0.0);
        for (int i = 0; i < n; ++i)
            if (z[static_cast<size_t>(i)] > 0.0) lnKnown[static_cast<size_t>(i)] = SafeLog((*m_knownPhase)[static_cast<size_t>(i)]);
        lnX.push_back(std::move(lnKnown));
        xOf.push_back(m_knownPhase);
    }
    // Close beside a phase: a mean square difference of ln x below 1e-3
    // beside a converged split (or the liquid of a liquid split), 1e-4 beside
    // the feed.
    const double nearby = (split || m_liquidOnly ? 1e-3 : 1e-4) * std::max(positive, 10);
    std::vector<double> distance(lnX.size());
    tmBest = 0.0;
    bool found = false;
    // The trials rich in one component share their minor parts and logs.
    std::vector<double> minor, lnMinor;
    const double lnRich = SafeLog(0.999);
    for (const Seed& seed : seeds) {
        if (seed.rich < 0 || !minor.empty()) continue;
        minor.resize(static_cast<size_t>(n));
        lnMinor.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            minor[static_cast<size_t>(i)] = 0.001 * z[static_cast<size_t>(i)];
            lnMinor[static_cast<size_t>(i)] = SafeLog(minor[static_cast<size_t>(i)]);
        }
    }
    // Where every trial above has shown nothing, one more starts from the
    // feed's own composition on the root of the equation of state the feed
    // did not take (its vapour root for a liquid feed). Where the Wilson
    // K-values of the components are nearly equal (an azeotropic pair such
    // as ethane and CO2) the Wilson vapour and liquid trials start on the
    // feed itself and, taking the root of lower Gibbs energy there, the
    // feed's own root, and fall back onto it: the incipient phase of the
    // other root, a few per cent away, is never reached. Cheap where the
    // feed has one root (two evaluations).
    // A composition x on both roots of the equation of state: the sums of
    // x ln phi on each (its Gibbs energy less the ideal part) and how far
    // apart the roots' ln phi are over the feed's components (below 1e-6:
    // one root). False where either root cannot be evaluated.
    auto bothRoots = [&](const std::vector<double>& x, double& gV, double& gL, double& apart) {
        std::vector<double> lnV(static_cast<size_t>(n)), lnL(static_cast<size_t>(n));
        PhaseModel mv = PhaseModel::Vapour, ml = PhaseModel::Liquid;
        if (!EvalPhase(mv, false, T, P, x.data(), lnV.data()) || !EvalPhase(ml, false, T, P, x.data(), lnL.data()))
            return false;
        gV = gL = apart = 0.0;
        for (int i = 0; i < n; ++i) {
            const size_t ui = static_cast<size_t>(i);
            if (z[ui] <= 0.0) continue;
            apart = std::max(apart, std::fabs(lnV[ui] - lnL[ui]));
            gV += x[ui] * lnV[ui];
            gL += x[ui] * lnL[ui];
        }
        return true;
    };
    // Whether the feed is a dense fluid (asked once, only of a feed).
    int denseFeed = -1;
    auto dense = [&]() {
        if (denseFeed < 0) denseFeed = !split && all && DenseFeed(T, P, z) ? 1 : 0;
        return denseFeed == 1;
    };
    // The trial cut close beside a dense feed with the least curvature there.
    double nearCv = std::numeric_limits<double>::infinity();
    std::vector<double> nearW;
    PhaseModel nearModel = PhaseModel::Stable;
    bool otherRootTried = false;
    auto otherRootSeed = [&](Seed& out) {
        otherRootTried = true;
        if (split || !all || !same || m_liquidOnly || positive < 2) return false;
        double gV = 0.0, gL = 0.0, apart = 0.0;
        if (!bothRoots(z, gV, gL, apart)) return false;
        if (apart < 1e-6) return false;  // one root
        out = Seed{z, gV > gL ? PhaseModel::Vapour : PhaseModel::Liquid, -1, true};
        return true;
    };
    // Where still nothing has shown, the trials rich in one component once
    // more, held on the liquid root. A liquid close in composition to a
    // vapour of lower Gibbs energy (CO2 rich beside nearly pure CO2 vapour,
    // just inside the edge of a second liquid) is never reached from a trial
    // that takes the root of lower Gibbs energy at each step: it stays on
    // the vapour. Each is tried only where its start has two roots and the
    // vapour's is the lower.
    bool heldTried = false;
    auto heldSeeds = [&]() {
        heldTried = true;
        if (split || !all || !same || m_liquidOnly || positive < 2 || minor.empty() || !haveWilson) return false;
        std::vector<double> x(static_cast<size_t>(n));
        bool any = false, feedChecked = false;
        for (int k = 0; k < n; ++k) {
            const size_t uk = static_cast<size_t>(k);
            // Only a component below its Wilson vapour pressure (ln K above
            // zero) and below or just above its critical temperature: there
            // alone is a start rich in it a vapour with a liquid root beside
            // it, or a gas beside a liquid of it with a little of the others.
            double Tc = 0.0, Pc = 0.0, Vc = 0.0, omega = 0.0;
            if (z[uk] <= 0.0 || lnK[uk] <= 0.0 || !m_thermo.Critical(k, Tc, Pc, Vc, omega) || !(T < 1.1 * Tc))
                continue;
            // And only beside a liquid feed, on the liquid of its two roots or
            // dense on its one root: a second liquid forms from a liquid (a
            // CO2-rich liquid from a dense CO2/n-decane liquid of one root at
            // 258 K, a hair below the vapour pressure of CO2).
            if (!feedChecked) {
                feedChecked = true;
                double gV = 0.0, gL = 0.0, apart = 0.0;
                if (!bothRoots(z, gV, gL, apart) || (apart < 1e-6 ? !dense() : gV <= gL)) return false;
            }
            double sum = 0.0;
            for (int i = 0; i < n; ++i) sum += i == k ? 0.999 : minor[static_cast<size_t>(i)];
            for (int i = 0; i < n; ++i) x[static_cast<size_t>(i)] = (i == k ? 0.999 : minor[static_cast<size_t>(i)]) / sum;
            // Beside its critical point the liquid holds more of the others
            // (0.91-0.98 of CO2 or ethane beside a dense feed of 0.68-0.9 at
            // 0.98-1.01 of their critical temperatures), where a start of 0.95
            // of it with the others in the feed's proportions lands.
            if (z[uk] < 1.0) {
                Seed rich{std::vector<double>(static_cast<size_t>(n)), PhaseModel::Liquid, -1, false, true};
                for (int i = 0; i < n; ++i)
                    rich.W[static_cast<size_t>(i)] = i == k ? 0.95 : 0.05 * z[static_cast<size_t>(i)] / (1.0 - z[uk]);
                seeds.push_back(std::move(rich));
                any = true;
            }
            double apart = 0.0, gV = 0.0, gL = 0.0;
            if (!bothRoots(x, gV, gL, apart)) continue;
            // One root, or a start already on the liquid root: the trial
            // above took it there.
            if (apart < 1e-6 || gL <= gV) continue;
            seeds.push_back(Seed{{}, PhaseModel::Liquid, k, false, true});
            any = true;
        }
        return any;
    };
    // Last, the feed is tried with the light gas dissolved with each heavy
    // partner, as a converged split is: a feed a hair inside its edge (a
    // gas of methane with n-octane and ethane at 208 K) may have its
    // incipient liquid only there.
    bool pairTried = false;
    auto pairSeeds = [&]() {
        pairTried = true;
        if (split || !all || m_liquidOnly || positive < 2) return false;
        std::vector<std::vector<double>> pairs;
        PairTrials(T, P, z, pairs);
        if (dense()) PairTrials(T, P, z, pairs, true);
        for (std::vector<double>& p : pairs) {
            Seed seed{std::move(p), modelFor(PhaseModel::Liquid), -1};
            seed.pair = true;
            seeds.push_back(std::move(seed));
        }
        return !pairs.empty();
    };
    // And the Wilson vapour estimate held on the vapour root, where its start
    // has two roots and the liquid's is the lower: taking the root of lower
    // Gibbs energy at each step, the trial stays on the liquid and falls
    // back onto the feed, while on the vapour root it runs down to a vapour
    // well below the plane (n-hexane/n-decane with 8 % water at 466 K and
    // 2178 kPa: a vapour of water and n-hexane, the feed 0.015 above its
    // plane).
    bool vapourTried = false;
    auto vapourSeed = [&]() {
        vapourTried = true;
        if (split || !all || !same || m_liquidOnly || positive < 2 || !haveWilson) return false;
        std::vector<double> x(static_cast<size_t>(n));
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const size_t ui = static_cast<size_t>(i);
            x[ui] = z[ui] > 0.0 ? z[ui] * std::exp(lnK[ui]) : 0.0;
            sum += x[ui];
        }
        if (!(sum > 0.0) || !std::isfinite(sum)) return false;
        for (double& v : x) v /= sum;
        double gV = 0.0, gL = 0.0, apart = 0.0;
        if (!bothRoots(x, gV, gL, apart) || apart < 1e-6 || gV <= gL) return false;
        Seed seed{std::move(x), PhaseModel::Vapour, -1};
        seed.held = true;
        seeds.push_back(std::move(seed));
        return true;
    };
    for (size_t s = 0;; ++s) {
        if (s == seeds.size()) {
            if (found) break;
            Seed extra;
            if (!otherRootTried && otherRootSeed(extra))
                seeds.push_back(std::move(extra));
            else if (!heldTried && heldSeeds()) {
            } else if (!vapourTried && vapourSeed()) {
            } else if (pairTried || !pairSeeds())
                break;
        }
        const Seed& seed = seeds[s];
        PhaseModel model = seed.model;
        if (seed.rich >= 0) {
            W = minor;
            lnW = lnMinor;
            W[static_cast<size_t>(seed.rich)] = 0.999;
            lnW[static_cast<size_t>(seed.rich)] = lnRich;
        } else {
            for (int i = 0; i < n; ++i) {
                W[static_cast<size_t>(i)] = seed.W[static_cast<size_t>(i)];
                lnW[static_cast<size_t>(i)] = SafeLog(W[static_cast<size_t>(i)]);
            }
        }
        double tm = 0.0, tmPrevious = std::numeric_limits<double>::infinity();
        bool trivial = false;
        bool converged = false;
        bool settled = false;  // finished by Newton steps
        bool soft = false;     // close beside a phase where tm rises only gently from it
        bool damped = false;   // steps halved after tm rose
        // Sum of W, its log and the squared distances of ln w from the
        // phases present, of the iterate W; worked out once per iterate.
        double sum = 0.0, lnSum = 0.0;
        bool measured = false;
        auto measure = [&]() {
            sum = 0.0;
            for (int i = 0; i < n; ++i) sum += W[static_cast<size_t>(i)];
            measured = true;
            if (!(sum > 0.0) || !std::isfinite(sum)) return false;
            lnSum = std::log(sum);
            for (size_t k = 0; k < lnX.size(); ++k) {
                const std::vector<double>& lnx = lnX[k];
                double r = 0.0;
                for (int i = 0; i < n; ++i) {
                    if (z[static_cast<size_t>(i)] <= 0.0) continue;
                    const double diff = std::max(lnW[static_cast<size_t>(i)] - lnSum, -690.7755) - lnx[static_cast<size_t>(i)];
                    r += diff * diff;
                }
                distance[k] = r;
            }
            return true;
        };
        // Beside a converged split, whose phases are minima of tm on the
        // tangent plane (or near the trivial solution), a trial already close
        // to a phase with tm above the plane is bound for it (trivial). Where
        // tm rises only gently from the phase (near a critical point) the
        // trial may be on its way to a shallow minimum close beside it
        // instead: it is finished by Newton steps (soft). True where the
        // trial ends either way.
        auto closeBeside = [&]() {
            if (!(tm > 0.0) || seed.otherRoot) return false;
            for (size_t k = 0; k < distance.size(); ++k) {
                if (distance[k] >= nearby) continue;
                const double cv = CurvatureBeside(tm, lnW, lnSum, *xOf[k], lnX[k], z);
                const bool gentle = cv < kSoftCurvature;
                // Beside a dense feed (near its critical point or a hair from
                // its edge) the incipient phase may lie within this distance
                // of the feed even where tm rises steeply from it: of the
                // trials cut there, the one of least curvature is kept to be
                // finished by Newton steps last.
                if (!gentle && !split && k == 0 && cv < nearCv && dense()) {
                    nearCv = cv;
                    nearW = W;
                    nearModel = model;
                }
                (gentle ? soft : trivial) = true;
            }
            if (soft) trivial = false;
            return trivial || soft;
        };
        for (int it = 0; it < 300; ++it) {
            if (!measured && !measure()) break;
            measured = false;
            if (!(sum > 0.0) || !std::isfinite(sum)) break;
            for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
            if (!EvalPhase(model, false, T, P, w.data(), lnPhi.data())) break;
            tm = 1.0;
            double change = 0.0;
            for (int i = 0; i < n; ++i) {
                if (z[static_cast<size_t>(i)] <= 0.0) {
                    lnWnew[static_cast<size_t>(i)] = -1e3;
                    continue;
                }
                const double Wi = W[static_cast<size_t>(i)];
                tm += Wi * (lnW[static_cast<size_t>(i)] + lnPhi[static_cast<size_t>(i)] - d[i] - 1.0);
                lnWnew[static_cast<size_t>(i)] = d[i] - lnPhi[static_cast<size_t>(i)];
                change = std::max(change, std::fabs(lnWnew[static_cast<size_t>(i)] - lnW[static_cast<size_t>(i)]));
            }
            // The trial has fallen onto a phase already present (ln w_i =
            // ln W_i - ln sum W): on it within the plane's margin.
            for (const double r : distance)
                if (r < 1e-6 && tm > -1e-8 && tm <= 0.0 && !seed.otherRoot) trivial = true;
            if (closeBeside() || trivial) break;
            if (change < 1e-10) {
                converged = true;
                break;
            }
            // Substitution lowers tm at every step and the steps shrink: a
            // trial still well above the tangent plane when its steps are
            // this small cannot end below it.
            if (tm > 1e-3 && change < 1e-6) break;
            // Substitution lowers tm at every step where it converges: a
            // trial whose tm rises is thrown to and fro across a minimum
            // (a water-rich liquid holding CO2 beside methanol at 120 K, on
            // a 2-cycle well above the plane). Its steps are halved from
            // there; one that still rises is finished by Newton steps.
            const bool rose = it >= 1 && tm > tmPrevious + 1e-9;
            if (rose && !damped) {
                damped = true;
            } else if (tm > 1e-2 && it >= 8 && tmPrevious - tm < 1e-4 * tm) {
                // A trial held well above the tangent plane on a plateau (near
                // a saddle of tm) whose steps lower tm by less than 1e-4 of it
                // shows no phase: it leaves the plateau, if ever, for the feed.
                // A light gas with a heavy partner may only crawl there, on a
                // long slope to a minimum below the plane: Newton steps show
                // where it is bound.
                double t = tm;
                if ((seed.pair || rose) && FinishByNewton(T, P, z, d, model, W, w, t)) {
                    tm = t;
                    settled = true;
                }
                break;
            }
            tmPrevious = tm;
            if (tm < -1e-3 && it >= 3) {
                converged = true;  // clearly unstable: a good enough start for the split
                break;
            }
            for (int i = 0; i < n; ++i) {
                if (damped) lnWnew[static_cast<size_t>(i)] = 0.5 * (lnWnew[static_cast<size_t>(i)] + lnW[static_cast<size_t>(i)]);
                lnW[static_cast<size_t>(i)] = std::min(lnWnew[static_cast<size_t>(i)], 50.0);
                W[static_cast<size_t>(i)] = z[static_cast<size_t>(i)] > 0.0 ? std::exp(lnW[static_cast<size_t>(i)]) : 0.0;
            }
            // Beside a converged split a trial still above the tangent plane
            // whose next iterate already lies close to a phase present is
            // bound for that phase: it ends before that iterate's ln phi.
            if (split && tm > 0.0 && measure() && closeBeside()) break;
        }
        // Substitution crawls where the trial nears the feed close to a
        // critical point or the cricondenbar: a trial still near the
        // tangent plane is finished by Newton steps.
        if (!converged && !trivial && std::fabs(tm) < 1e-4 && !m_liquidOnly) {
            double tmNewton = tm;
            if (NewtonStability(T, P, z, d, model, W, tmNewton) && tmNewton < tm) {
                settled = true;
                double sum = 0.0;
                for (int i = 0; i < n; ++i) sum += W[static_cast<size_t>(i)];
                for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
                double r = 0.0;
                for (int i = 0; i < n; ++i) {
                    if (z[static_cast<size_t>(i)] <= 0.0) continue;
                    const double diff = SafeLog(w[static_cast<size_t>(i)]) - SafeLog(z[static_cast<size_t>(i)]);
                    r += diff * diff;
                }
                tm = tmNewton;
                trivial = r < 1e-10;
            }
        }
        if (trivial) continue;
        // Just inside the envelope the incipient phase differs from the
        // feed by as much as at its saturation point while tm tends to zero
        // with the distance from it: a trial that has settled on a stationary
        // point away from the feed shows instability even with tm a little
        // below the plane, well above the noise of ln phi.
        bool below = tm < -1e-8;
        if (!below && (converged || settled) && tm < -1e-11 && !split) {
            double sumW = 0.0, r = 0.0;
            for (int i = 0; i < n; ++i) sumW += W[static_cast<size_t>(i)];
            for (int i = 0; i < n; ++i) {
                if (z[static_cast<size_t>(i)] <= 0.0) continue;
                const double diff =
                    SafeLog(W[static_cast<size_t>(i)] / sumW) - SafeLog(z[static_cast<size_t>(i)]);
                r += diff * diff;
            }
            below = r > 1e-6;
        }
        if (below && tm < tmBest) {
            tmBest = tm;
            trial = w;
            // A trial below the plane on one root lies further below it on
            // the root of lower Gibbs energy, which the split then takes.
            trialModel = seed.otherRoot || seed.held ? PhaseModel::Stable : model;
            found = true;
            if (tm < -1e-6) break;  // one clear instability is enough to split
        }
    }
    if (!found && !nearW.empty()) {
        // Newton steps from it run down to the nearest minimum of tm, the
        // incipient phase where it lies between the trial and the feed.
        double tmNewton = 0.0;
        if (NewtonStability(T, P, z, d, nearModel, nearW, tmNewton)) {
            double sumW = 0.0, r = 0.0;
            for (int i = 0; i < n; ++i) sumW += nearW[static_cast<size_t>(i)];
            for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = nearW[static_cast<size_t>(i)] / sumW;
            for (int i = 0; i < n; ++i) {
                if (z[static_cast<size_t>(i)] <= 0.0) continue;
                const double diff = SafeLog(w[static_cast<size_t>(i)]) - SafeLog(z[static_cast<size_t>(i)]);
                r += diff * diff;
            }
            if (r > 1e-6 && tmNewton < -1e-11 && tmNewton < tmBest) {
                tmBest = tmNewton;
                trial = w;
                trialModel = nearModel;
                found = true;
            }
        }
    }
    const bool complete = all && haveWilson && same && !m_liquidOnly && !m_knownPhase;
    if (!found && !split && complete && tmBest >= -kPlaneMargin)
        m_stableFeed = StableFeed{T, P, {z}, 0.0, {}, PhaseModel::Stable};
    else if (!split)
        m_stableFeed.x.clear();
    return found;
}

bool FlashEngine::FinishByNewton(double T, double P, const std::vector<double>& z, const double* d,
                                 PhaseModel model, std::vector<double> W, std::vector<double>& w, double& tpd) {
    const size_t un = static_cast<size_t>(m_nc);
    double tmNewton = 0.0;
    if (!NewtonStability(T, P, z, d, model, W, tmNewton)) return false;
    double sum = 0.0;
    for (size_t i = 0; i < un; ++i) sum += z[i] > 0.0 ? W[i] : 0.0;
    if (!(sum > 0.0)) return false;
    std::vector<double> x(un, 0.0), lnPhi(un);
    for (size_t i = 0; i < un; ++i) x[i] = z[i] > 0.0 ? W[i] / sum : 0.0;
    PhaseModel m = model;
    if (!EvalPhase(m, m == PhaseModel::Stable, T, P, x.data(), lnPhi.data())) return false;
    double t = 0.0;
    for (size_t i = 0; i < un; ++i)
        if (z[i] > 0.0 && x[i] > 0.0) t += x[i] * (std::log(x[i]) + lnPhi[i] - d[i]);
    if (!std::isfinite(t) || !(t < tpd)) return false;
    w = x;
    tpd = t;
    return true;
}

// Second-order minimisation of the tangent-plane distance of a trial phase
// of mole numbers W (Michelsen 1982): in alpha_i = 2 sqrt(W_i) the gradient
// is sqrt(W_i) g_i with g_i = ln W_i + ln phi_i(w) - d_i and the Hessian
// delta_ij + sqrt(W_i W_j) d ln phi_i/d W_j (the model's own where
// modelDerivatives asks for them and the model gives them, else by
// differences), shifted until its Cholesky factor exists; each step halved
// until tm falls. W and tm out.
bool FlashEngine::NewtonStability(double T, double P, const std::vector<double>& z, const double* d,
                                  PhaseModel model, std::vector<double>& W, double& tmOut, bool modelDerivatives,
                                  const std::vector<std::vector<double>>* onto) {
    const int n = m_nc;
    std::vector<int> act;
    for (int i = 0; i < n; ++i)
        if (z[static_cast<size_t>(i)] > 0.0 && W[static_cast<size_t>(i)] > 0.0) act.push_back(i);
    const int m = static_cast<int>(act.size());
    if (m < 2) return false;
    const size_t un = static_cast<size_t>(n), um = static_cast<size_t>(m);
    std::vector<double> w(un, 0.0), lnPhi(un), lnPhi2(un), g(un), Wt(un), H(um * um), L(um * um), step(um);
    // The composition of W and the model's derivatives there: by the mole
    // numbers into dN, by P (unused) into dP; sized on the first step.
    std::vector<double> w0, dP, dN;
    // The iterate's ln phi and gradient kept over a step (and over the
    // second step of a degenerate minimum), in buffers kept for every step.
    std::vector<double> lnPhi0, g0, lnPhiKept, gKept, W1;
    bool derivatives = modelDerivatives && (model != PhaseModel::Stable || m_thermo.SameFormulation());
    // tm of W with its ln phi into lnPhi.
    auto evaluate = [&](const std::vector<double>& Wv, double& tmv) -> bool {
        double sum = 0.0;
        for (int i : act) sum += Wv[static_cast<size_t>(i)];
        for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = Wv[static_cast<size_t>(i)] / sum;
        PhaseModel mm = model;
        if (!EvalPhase(mm, false, T, P, w.data(), lnPhi.data())) return false;
        tmv = 1.0;
        for (int i : act) {
            const size_t ui = static_cast<size_t>(i);
            g[ui] = std::log(Wv[ui]) + lnPhi[ui] - d[i];
            tmv += Wv[ui] * (g[ui] - 1.0);
        }
        return std::isfinite(tmv);
    };
    double tm = 0.0;
    if (!evaluate(W, tm)) return false;
    double gBefore = 0.0;
    bool fullBefore = false;  // the step before was taken whole
    for (int it = 0; it < 40; ++it) {
        double gmax = 0.0;
        for (int i : act) gmax = std::max(gmax, std::fabs(g[static_cast<size_t>(i)]));
        if (gmax < 1e-11) break;
        // Converging onto a phase returned: on or above the plane (to the
        // rounding of tm there), close to the phase, the gradient small and
        // cut by more than 0.3 a step (the quadratic convergence of a
        // minimum that is not degenerate there). The steps left move it by
        // about the gradient, and lower tm by about its square: it ends on
        // that phase, as the caller would find.
        if (onto && tm > -1e-12 && gmax < 1e-6 && fullBefore && gmax < 0.3 * gBefore &&
            OnAPhase(W, z, *onto, 0.5 * kSamePhase))
            break;
        lnPhi0 = lnPhi;
        g0 = g;
        double sum = 0.0;
        for (int i : act) sum += W[static_cast<size_t>(i)];
        // The model's own derivatives by the mole numbers where it gives
        // them (at one mole in all: d ln phi_i/d W_j is dN_ij over the sum);
        // else by differences, a column for each component.
        bool analytic = false;
        if (derivatives) {
            w0.resize(un);
            dP.resize(un);
            dN.resize(un * un);
            for (int i = 0; i < n; ++i) w0[static_cast<size_t>(i)] = W[static_cast<size_t>(i)] / sum;
            ++m_evaluations;
            analytic = m_thermo.LnPhiDerivatives(model, T, P, w0.data(), lnPhi2.data(), dP.data(), dN.data());
            if (analytic) {
                // Each pair's two terms and their mean at once (the same
                // values as symmetrising the whole matrix below).
                for (int r = 0; r < m; ++r) {
                    const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                    for (int c = 0; c < r; ++c) {
                        const size_t j = static_cast<size_t>(act[static_cast<size_t>(c)]);
                        const double q = std::sqrt(W[i] * W[j]);
                        H[static_cast<size_t>(r * m + c)] = H[static_cast<size_t>(c * m + r)] =
                            0.5 * (q * dN[i * un + j] / sum + q * dN[j * un + i] / sum);
                    }
                    H[static_cast<size_t>(r * m + r)] = std::sqrt(W[i] * W[i]) * dN[i * un + i] / sum + 1.0;
                }
            } else {
                derivatives = false;
            }
        }
        for (int c = 0; c < m && !analytic; ++c) {
            const size_t j = static_cast<size_t>(act[static_cast<size_t>(c)]);
            const double h = 1e-6 * W[j];
            for (int i = 0; i < n; ++i) w[static_cast<size_t>(i)] = (W[static_cast<size_t>(i)] + (static_cast<size_t>(i) == j ? h : 0.0)) / (sum + h);
            PhaseModel mm = model;
            if (!EvalPhase(mm, false, T, P, w.data(), lnPhi2.data())) return false;
            for (int r = 0; r < m; ++r) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                H[static_cast<size_t>(r * m + c)] = std::sqrt(W[i] * W[j]) * (lnPhi2[i] - lnPhi0[i]) / h;
            }
        }
        for (int r = 0; r < m && !analytic; ++r) {
            for (int c = 0; c < r; ++c) {
                const double v = 0.5 * (H[static_cast<size_t>(r * m + c)] + H[static_cast<size_t>(c * m + r)]);
                H[static_cast<size_t>(r * m + c)] = H[static_cast<size_t>(c * m + r)] = v;
            }
            H[static_cast<size_t>(r * m + r)] += 1.0;
        }
        if (!ShiftedCholesky(H, L, m, 40, [](double shift) { return shift == 0.0 ? 1e-6 : shift * 10.0; }))
            return false;
        for (int r = 0; r < m; ++r) {
            const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
            step[static_cast<size_t>(r)] = -std::sqrt(W[i]) * g0[i];
        }
        CholeskySolve(L, m, step);
        // W moved by t steps into Wt; false where an amount would turn negative.
        auto stepped = [&](const std::vector<double>& from, double t) {
            Wt = from;
            bool positive = true;
            for (int r = 0; r < m; ++r) {
                const size_t i = static_cast<size_t>(act[static_cast<size_t>(r)]);
                const double alpha = 2.0 * std::sqrt(from[i]) + t * step[static_cast<size_t>(r)];
                Wt[i] = 0.25 * alpha * alpha;
                positive = positive && alpha > 0.0;
            }
            return positive;
        };
        // The full steps before cut the gradient by less than 0.3 each: the
        // minimum is degenerate (tm rises as the cube of the distance along
        // one direction beside a critical point), where a Newton step goes
        // half the way. Twice the step is tried as well and kept where it
        // lowers tm further.
        const bool halfWay = modelDerivatives && fullBefore && gmax > 0.3 * gBefore;
        gBefore = gmax;
        bool accepted = false, full = false;
        for (double t = 1.0; t > 1e-6 && !accepted; t *= 0.5) {
            double tmt = 0.0;
            if (!stepped(W, t) || !evaluate(Wt, tmt)) continue;
            if (tmt <= tm + 1e-15) {
                W = Wt;
                tm = tmt;
                accepted = true;
                full = t == 1.0;
            }
        }
        if (accepted && full && halfWay) {
            lnPhiKept = lnPhi;
            gKept = g;
            W1 = W;
            double tm2 = 0.0;
            if (stepped(W1, 1.0) && evaluate(Wt, tm2) && tm2 < tm) {
                W = Wt;
                tm = tm2;
            } else {
                lnPhi = lnPhiKept;
                g = gKept;
            }
        }
        fullBefore = full;
        if (!accepted) {
            if (!evaluate(W, tm)) return false;
            break;
        }
    }
    tmOut = tm;
    return true;
}

}  // namespace calvex
