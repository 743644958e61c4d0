// The minimiser of one trial phase's tangent-plane distance, the core of a
// stability test: from a start it lowers the modified distance
//   tm(W) = 1 + sum_i W_i (ln W_i + ln phi_i(x) - d_i - 1),  x = W / sum W,
// where d_i = ln z_i + ln phi_i(z) is the plane of the phase tested, by
// successive substitution ln W_i <- d_i - ln phi_i(x), which lowers tm at
// every step, accelerated by dominant-eigenvalue extrapolation: every few
// steps the last two substitution steps give the ratio by which they shrink,
// and the step is carried on as the geometric series of that ratio would go.
// An extrapolation that does not lower tm is taken back (the substitution
// step from the point before it is taken instead), so that tm still falls at
// every step taken.
//
// The minimiser knows nothing of the package: ln phi comes from a callback
// (which also chooses the root), and whether a composition counts as another
// phase (away from the phase tested, and from any phase it must not be
// taken for) from another. Its stopping rules:
//  - a trial below the plane by more than the plane tolerance, counted as
//    another phase, ends there: the phase tested is unstable, however much
//    further the trial would go down (a negative distance is never cut off);
//  - a trial whose steps shrink below the step tolerance has settled;
//  - a trial that has come onto a phase that does not count (the phase
//    tested, an incipient phase), above the plane and still closing in,
//    stops early: it can end nowhere else;
//  - a trial above the plane on the root of a stationary point that does
//    not count (AddStationaryPoint), in the linear regime of that point, ends
//    there: successive ratios of its steps agree roughly on lambda (where
//    one ratio is known, at its second point or the first after an
//    extrapolation or a turn of its steps, that ratio is lambda), the
//    curvature of tm there relative to the ideal one, b = 2 tm / beta with
//    beta = sum (W_i - x_i)(ln W_i - ln x_i), fits 1 - lambda, the rate at
//    which substitution closes in on a minimum of that curvature (or falls
//    short of it, in a valley flatter than a quadratic one), and the
//    geometric series of its steps ends at that point (within half its
//    distance from it). A trial passing by on its way elsewhere shows steps
//    that do not shrink steadily, a curvature that does not fit them, or
//    steps heading past the point (crawling along a flat valley with a ratio
//    near 1, where a curvature can fit by chance); a trial below the plane
//    is never ended so;
//  - a trial closer to the plane than the crawl margin, counted as another
//    phase, crawls towards a shallow stationary point and is given the
//    longer step limit;
//  - a trial that substitution has not settled within its step limit
//    (crawling towards a shallow stationary point, or with its root
//    changing under it) goes on by quasi-Newton steps (BFGS on
//    alpha_i = 2 sqrt(W_i)) under the same rules, for as many evaluations
//    again. Only a trial that neither of them settles is returned
//    unsettled, with the distance where it stopped: that distance is no
//    minimum, and a caller must not read it as the phase tested being
//    stable.
#pragma once
#include <functional>
#include <vector>

class TangentPlaneMinimiser {
public:
    // ln phi of the composition x (mole fractions of the components, summing
    // to 1) into lnphi and its root into root; false where there is none
    // (the trial ends at the last point it had).
    using LnPhi = std::function<bool(const double* x, double* lnphi, int* root)>;
    // Whether the composition x on its root, tm from the plane, counts as
    // another phase.
    using Distinct = std::function<bool(const double* x, int root, double tm)>;

    struct Settings {
        int steps = 300;          // step limit of substitution
        int quasiNewtonSteps = 300;  // evaluations of the quasi-Newton stage after it
        int crawlSteps = 5000;    // step limit of substitution for a crawling trial
        int settleAfter = 3;      // steps before a trial on a phase that does not count may stop
        int accelerateEvery = 3;  // substitution steps between two extrapolations
        double planeTolerance = 1e-10;
        double stepTolerance = 1e-10;  // largest change of an ln W_i of a settled trial
        double crawlMargin = 1e-5;  // a trial this close to the plane is asked whether it counts at every step
    };
    struct Result {
        double tm = 0.0;      // the modified distance at x (+infinity when no step was made)
        std::vector<double> x;
        int root = -1;
        bool settled = false;  // ended by a stopping rule, not by the step limit or a failed evaluation
        bool cut = false;      // ended by the step limit (or a quasi-Newton stage that cannot lower tm)
        bool below = false;    // ended below the plane as another phase
        bool sameRoot = true;  // every evaluation on the root of the first one
        int evaluations = 0;
        int onPoint = -1;      // the stationary point (in AddStationaryPoint's order) it converges onto
    };

    // nc components; d the plane (d_i of the components present); active
    // the components present (the others stay at 0 in every trial).
    TangentPlaneMinimiser(int nc, const double* d, const bool* active, Settings settings);
    // No components: Reset before use.
    TangentPlaneMinimiser() = default;

    // Starts again on another plane, without stationary points (the storage
    // of the last one kept for this one).
    void Reset(int nc, const double* d, const bool* active, Settings settings);

    // A composition (summing to 1) on the given root where tm has a
    // stationary point that does not count as another phase (the phase
    // tested, an incipient phase). A trial on that root, above the plane,
    // found converging onto it ends there (see the stopping rules above).
    void AddStationaryPoint(const double* x, int root);

    // Minimises from the amounts W0 (the active ones positive).
    Result Minimise(const double* W0, const LnPhi& lnPhi, const Distinct& distinct) const;
    // The same into r (its composition's storage reused).
    void Minimise(const double* W0, const LnPhi& lnPhi, const Distinct& distinct, Result& r) const;

private:
    // Goes on from the amounts W0 by quasi-Newton steps (BFGS on
    // alpha_i = 2 sqrt(W_i), the identity as the first inverse Hessian, each
    // step halved until tm falls enough), with the stopping rules above;
    // unsettled when tm cannot be lowered with a substitution step still
    // large, or after quasiNewtonSteps evaluations. firstRoot is the root of
    // the trial's first evaluation.
    void QuasiNewton(const double* W0, int firstRoot, const LnPhi& lnPhi, const Distinct& distinct,
                     Result& r) const;

    int m_nc = 0;
    std::vector<double> m_d;
    std::vector<char> m_active;
    // The stationary points' compositions and their logarithms (the first
    // m_nPoints of them; those beyond are storage kept for a later plane).
    std::vector<std::vector<double>> m_points, m_lnPoints;
    std::vector<int> m_pointRoots;
    size_t m_nPoints = 0;
    Settings m_set;
    mutable std::vector<double> m_work;  // a trial's vectors, reused by the next
    mutable std::vector<int> m_live;     // the components a trial holds
};
