// The phase-envelope tracer by continuation: a saturation line (or a line of
// tie lines) is followed point by point. Each point solves the equilibrium
// equations by Newton's method with one unknown held fixed,
// chosen as the unknown that changes fastest along the line; the next point
// is predicted from the Hermite cubic through the last two points, on which
// the critical point, the temperature and pressure extrema and the crossings
// of tabulated values are located as well.
//
// Unknowns of a trace with nc components: ln K_i, then two state unknowns
// (ln T and ln P for a P-T envelope; the derived tracers give them their own
// meaning). A component whose feed fraction is at or below 1e-30 is a trace
// component: its rows and columns are taken out, its ln K stays 0 and K 1.
//
// The tracers need only a property package that answers LnFugCoeff (and
// KValue for the start) per phase.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include "flash/TangentPlaneMinimiser.h"
#include "framework/PropertyEnums.h"
#include "nexum/Text.h"

class ComponentInfo;
class CubicLnPhi;
class Property;
class CubicLnPhiPair;
class EnvelopeControl;
class EnvelopeInfo;
class FlashUtility;
class PropertyPackage;
class QnDebugOut;
class RealMemoryPool;

class Envelope {
public:
    // Vap: a dew point (the feed a vapour, a liquid appears); Liq: a bubble
    // point (the feed a liquid, a vapour appears); SecondLiquid: the feed a
    // liquid and a second liquid appears; ThreePhase: two phases appear at
    // once, where one edge of the one-phase region meets another.
    enum TypeOfPoint {
        Vap = 0,
        Liq = 1,
        Crit = 2,
        Tmax = 3,
        Tmin = 4,
        Pmax = 5,
        Pmin = 6,
        Tab = 7,
        SecondLiquid = 8,
        ThreePhase = 9
    };
    // How a trace or point ended.
    enum EnvelopeErrorStatus {
        Normal = 1,             // a branch ended at a bound or closed
        FirstPointFailed = 2,   // the first point of a branch did not converge
        CriticalRegion = 3,     // steps shrank near a critical point that was not located
        MaxPoints = 4,          // the largest number of points was reached
        NoTwoPhase = 5,         // no two-phase region of the requested type
        NotConverged = 6,       // a point did not converge within its iteration limit
        OutOfBounds = 7,        // T or P left their bounds, or a phase split was refused
        Singular = 8,           // the Jacobian has no dependence on T and P, or is singular
        ZeroColumn = 9,         // the ln T or ln P column of the Jacobian is zero
        Diverged = 10,          // the Newton iteration diverged
        NegativeFraction = 12,  // a phase fraction fell below -1e-4
        SeveralFailed = 13,     // several points of a composition envelope failed
        OtherPhaseFirst = 14    // another phase appears first, and its edge could not be followed
    };

    // Relative shift of the numerical derivatives.
    static double NumericalShift;

    Envelope();
    virtual ~Envelope();
    // A tracer owns its pool, numerical utility and backups: never copied.
    Envelope(const Envelope&) = delete;
    Envelope& operator=(const Envelope&) = delete;

    virtual unsigned char Execute(EnvelopeInfo* info, EnvelopeControl* control) = 0;
    virtual void OutPut(QnDebugOut* out) = 0;

    EnvelopeErrorStatus CalcStatus() const { return static_cast<EnvelopeErrorStatus>(m_status); }

    // Read access for callers and tests.
    int NC() const { return m_nc; }
    int SpecificationMode() const { return m_specMode; }
    double Temperature() const { return m_T; }
    double Pressure() const { return m_P; }
    double Beta() const { return m_beta; }
    const double* Unknowns() const { return m_X; }
    const double* KValues() const { return m_K; }
    const double* X() const { return m_x; }
    const double* Y() const { return m_y; }
    const double* Z() const { return m_z; }
    // The fixed variable chosen at each converged point, in trace order.
    const std::vector<int>& SpecificationHistory() const { return m_specHistory; }

    // The next point's fixed variable (in and out) and step (in and out);
    // the special points within the step just taken go into the result.
    virtual unsigned char Revid(unsigned int* spec, double* step);
    // t between t1 and t2 where the cubic of variable var equals target
    // (start by the secant, Newton, at most six corrections).
    double SolveStepSize(unsigned int var, double t1, double f1, double t2, double f2, double target);
    // X_var(t) on the cubic, and its slope when slope is not null.
    double Intrapolate(unsigned int var, double t, double* slope);
    // X(t) for every non-trace variable.
    void Extrapolate(double* vars, double t);
    // Orders the pairs by |t| descending (the trace order).
    static void Sort(unsigned int n, double* t, TypeOfPoint* types);
    virtual void AddInterpolatedData(TypeOfPoint type, double* vars);
    unsigned char CheckPhaseIdx();

    // One point with X[spec] fixed: the iteration count, or a negative code
    // with the status set.
    int CalculateOnePoint(unsigned int spec);
    // Newton correction with X[spec] fixed, clipped to maxdelAlp and ln K to
    // +-70; corrSquares gets the sum of squared corrections. False, with
    // status 8, when the Jacobian cannot be factorised.
    unsigned char Solve(int spec, double* corrSquares);
    // ln phi of one phase at T, P and composition comp and, where the
    // pointers are given, its numerical derivatives by T, P and mole
    // numbers (dN[i][j] = d ln phi_i / d n_j). False when the package does
    // not answer.
    bool Cubgen(unsigned int n, FenwixEnums::Phases phase, double T, double P, double* comp, double* lnphi,
                double* dT, double* dP, double** dN);

    // The feed's tangent-plane test at T and P: the lowest modified
    // tangent-plane distance tm of trial phases (Wilson's vapour and liquid,
    // one nearly pure in each component) that end away from the feed and
    // from the incipient phase (when given; a trial of its composition on
    // the other root is another phase), the feed's ln f on its root of
    // lower Gibbs energy as the plane. The trial's composition into w and
    // its root (Vapour or Liquid1) into phase; +infinity when no trial ends
    // apart, -infinity when the package gives no fugacity coefficients.
    // Each trial is minimised by TangentPlaneMinimiser; after the standard
    // trials come the ones that settled apart at the previous test of the
    // trace (warm starts), and where none of them lies below the plane those
    // of LightPairTrials. A trial apart that ended above the plane unsettled
    // (by the minimiser's step limits) sets *unsettled, when given: the feed
    // is then not shown stable, whatever the distance returned.
    // Close to the last test that ran this full set, on the same roots, with
    // the feed found stable at that test and every one since, and nothing
    // there near the plane or slow to settle, the short set stands in for
    // it: the Wilson trials, the incipient phase on its other root and the
    // warm starts (each also on the root it was held on). The short set only
    // ever shows the feed stable: where it finds a phase below the plane or
    // leaves a trial unsettled, the full set is run, and its answer (the
    // phase it finds first) is the test's.
    double FeedTangentPlane(double T, double P, const double* incipient, int incipientPhase, double* w,
                            int* phase, bool* unsettled = nullptr);
    // Appends the trials of the most volatile component present (least Tc)
    // with each other one present, in equal parts and as four parts to one
    // (the rest 1e-6), where a liquid rich in that component can form at T
    // and P (kPa): it makes a tenth of the feed or more, and T is below 1.1
    // times its critical temperature or P above 0.9 times its critical
    // pressure. False when none are appended.
    bool LightPairTrials(double T, double P, const bool* present, std::vector<std::vector<double>>& trials);
    // [from, to) in one of the spare vectors of FeedTangentPlane (a new one
    // when none is left).
    std::vector<double> SpareCopy(const double* from, const double* to);
    // The package's ln phi of the phase where it gives analytic derivatives
    // by the mole numbers and P (a cubic of the quadratic mixing rule, its
    // properties called directly), else null.
    CubicLnPhi* AnalyticLnPhi(FenwixEnums::Phases phase) const;
    // ln phi of comp (normalised as Cubgen does) on the vapour and the
    // liquid root at T and P in one pass, where the package is a cubic of
    // the quadratic mixing rule for both roots; false otherwise (Cubgen
    // gives them then).
    bool BothRoots(double T, double P, const double* comp, double* vapour, double* liquid);
    // ln phi of comp on the root of lower Gibbs energy, the root into phase.
    bool StableLnPhi(double T, double P, const double* comp, double* lnphi, int* phase);
    // The feed's critical point by Newton in ln T and ln P on the two
    // criticality conditions, from T and P: true, with T and P moved there,
    // where it converges close by.
    bool CriticalPointOfFeed(double& T, double& P);

    // Test access to the engine's state.
    double* MutableUnknowns() { return m_X; }
    double** Jacobian() { return m_J; }
    double* Residuals() { return m_F; }
    void SetSpecificationMode(int mode) { m_specMode = mode; }

protected:
    virtual double DefaultFry() { return 0.0; }
    virtual double maxdelAlp() { return 2.0; }
    virtual Text GetDebugFileNmae() { return Text("envelope"); }
    virtual void SetDimension(int nc, int& nK, int& nEq, int& nVar);
    virtual void MemoryAllocation(int nc);
    virtual int InitEnvelope();
    virtual int CheckJMatrix();
    virtual unsigned char CheckUpdate() { return 1; }
    virtual void Vest();
    virtual double TemperatureShift(FenwixEnums::Phases phase, double T);
    virtual double Jacob() = 0;
    virtual void UpdateVar(double* vars) = 0;
    virtual double EnvelopeVarValue(int which, double v) = 0;
    virtual double TabularValue(double v) = 0;
    virtual unsigned char TdegKWithinBounds();
    // Whether a critical point found between two points is solved for
    // (SolveCriticalPoint) rather than read off the step's cubic.
    virtual bool SolvesCriticalPoint() const { return false; }

    bool ResetEnvelope(EnvelopeInfo* info, EnvelopeControl* control);
    void InitEnvelopeData();
    double PressureShift(double P);
    double MoleNumberShift(double n);
    void BackTrackVect();
    void BackupResults();
    unsigned char RestoreCondition();
    bool ActiveEquation(int i) const;
    bool TraceComponent(int i) const { return i < m_nc && m_z[i] <= 1e-30; }
    void ReverseStepDirection() { m_stepDirection *= -1.0; }
    void MemoryDelete();
    void NumericalJacob() {}
    // Wilson's K_i = (Pc_i/P) exp(5.3727 (1 + omega_i)(1 - Tc_i/T)) into K
    // (1 for a component without constants).
    void WilsonK(double T, double P, double* K);
    // The component at position i of the trace's list, or null.
    ComponentInfo* Component(int i) const;
    PropertyPackage* Package() const;
    // True once a previous point is in the history.
    bool HasPreviousPoint(unsigned int spec) const { return m_Xhist[spec] != 0.0; }
    // The critical point between the previous point and the current one,
    // where ln K of component k changes sign (h: the step just taken, in the
    // variable of the step's cubic): the saturation equations are solved
    // with ln K_k fixed, from the previous point towards 0 and then at +-0.01
    // and +-0.02, and the unknowns at ln K_k = 0 are taken from the cubic
    // through those four. Close to the critical point the equations barely
    // fix T and P along one direction, so neither the step's cubic (whose
    // derivatives lose their accuracy there) nor a small residual is trusted.
    // The current point is kept. False, with vars untouched, when a solution
    // fails.
    bool SolveCriticalPoint(unsigned int k, double h, double* vars);
    // The extremum of the state unknown v (ln T or ln P of a P-T trace)
    // that the step's cubic places at t, solved on the edge: points with the
    // other state unknown fixed, by Newton on dX_v/dX_other = 0 (the cubic's
    // curvature, then the secant of the slopes). True with vars the unknowns
    // there; false, vars untouched, where a point fails or moves far.
    bool SolveExtremum(unsigned int v, double t, double* vars);
    // Row of the result with the current label (or a given type).
    void AddRow(double type, double a, double b);

    int m_specMode = 0;
    std::unique_ptr<RealMemoryPool> m_pool;
    std::unique_ptr<FlashUtility> m_util;
    unsigned char m_critPassed = 0;
    EnvelopeInfo* m_info = nullptr;
    EnvelopeControl* m_control = nullptr;
    int m_nc = -32767;
    int m_critFound = 0;
    int m_allocSize = 0;
    int m_status = Normal;
    double m_P = -32767.0;
    double m_T = -32767.0;
    double m_beta = -32767.0;
    double* m_x = nullptr;
    double* m_y = nullptr;
    double* m_z = nullptr;
    double* m_K = nullptr;
    double* m_X = nullptr;
    double* m_F = nullptr;
    double* m_dXdS = nullptr;
    double** m_dN = nullptr;  // nc rows
    double** m_J = nullptr;   // nVar rows of nVar
    double* m_Xhist = nullptr;
    double* m_dXhist = nullptr;
    double* m_c2 = nullptr;
    double* m_c3 = nullptr;
    double* m_rhs = nullptr;  // right-hand side of the derivative system
    int* m_pivot = nullptr;
    int m_phaseX = FenwixEnums::Liquid1;
    int m_phaseY = FenwixEnums::Vapour;
    int m_label = Liq;
    int m_nEq = 0, m_nVar = 0, m_nK = 0;
    unsigned char m_startGiven = 0;
    double m_stepDirection = 1.0;
    int m_backupPoint = -32767;
    unsigned char m_stopAfterCrit = 0;
    // The critical point is in the result already (found on the other edge).
    bool m_critKnown = false;
    // Set while a critical point is solved for: central differences in
    // Cubgen and convergence by the size of the Newton correction only.
    bool m_closeToCritical = false;
    // Set while an extremum of T or P along the curve is solved for: the
    // slope along the curve is what is solved, so Cubgen takes its T and P
    // derivatives by central differences (a one-sided one leaves the slope
    // wrong by its truncation error, the extremum a millikelvin off).
    bool m_centralSlopes = false;
    // The last two properties AnalyticLnPhi looked at and what they are as
    // an analytic ln phi (null: not one).
    mutable Property* m_castFrom[2] = {nullptr, nullptr};
    mutable CubicLnPhi* m_castTo[2] = {nullptr, nullptr};
    mutable int m_castNext = 0;
    mutable PropertyPackage* m_castPackage = nullptr;  // the package they are of
    std::vector<int> m_specHistory;
    // The trials of the last tangent-plane test that settled away from the
    // feed and the incipient phase: extra starts of the next one.
    std::vector<std::vector<double>> m_warmTrials;
    // ... and the roots they were held on (-1: free).
    std::vector<int> m_warmHolds;
    // The last tangent-plane test that ran the full set of trials: where it
    // was (ln T, ln P), the feed's root and the incipient phase there (-1:
    // none), how many tests since then ran the short set, whether no trial
    // of it was slow to settle or ended apart close to the plane (quiet),
    // and how many tests in a row (to the last one) found the feed stable
    // with every trial settled.
    struct FullTest {
        bool valid = false, quiet = false;
        double lnT = 0.0, lnP = 0.0;
        int feedRoot = -1, incipientPhase = -1, since = 0, cleanRun = 0;
    };
    FullTest m_tpFull;
    // FeedTangentPlane's working storage, kept from one test to the next:
    // its trials (and spare vectors for them), their roots held, the
    // minimiser, its result and its scratch vectors.
    std::vector<std::vector<double>> m_tpTrials, m_tpSpare;
    // The trials of the test running that end apart, and their holds (the
    // warm starts of the next test, swapped with those of the last).
    std::vector<std::vector<double>> m_tpSettled;
    std::vector<int> m_tpSettledHolds;
    std::vector<int> m_tpHeld;
    std::vector<char> m_tpLiquidAllTheWay, m_tpHaveStartRoots;
    std::vector<double> m_tpLnPhi, m_tpD, m_tpK, m_tpWv, m_tpWl, m_tpV, m_tpL, m_tpOther, m_tpStartRoots;
    std::unique_ptr<bool[]> m_tpPresent;
    size_t m_tpPresentSize = 0;
    TangentPlaneMinimiser m_tpMinimiser;
    TangentPlaneMinimiser::Result m_tpResult;
    // BothRoots: the cubic bound at one T and P (unusable: the package is
    // no such cubic), and its composition scratch.
    std::unique_ptr<CubicLnPhiPair> m_pair;
    double m_pairT = 0.0, m_pairP = 0.0;
    bool m_pairUnusable = false;
    std::vector<double> m_pairX;  // after a true return: comp, normalised
    // Compositions whose ln phi BothRoots keeps at the state bound (while
    // m_keepRoots is set, the first m_keptRootsCount of them): the
    // composition, normalised, and its ln phi on both roots.
    struct KeptRoots {
        std::vector<double> w, vapour, liquid;
    };
    std::array<KeptRoots, 2> m_keptRoots;
    size_t m_keptRootsCount = 0;
    bool m_keepRoots = false;
    // StableLnPhi: ln phi on the root it does not give, and whether the
    // last call had both roots (so that m_otherRoot holds the other one).
    std::vector<double> m_otherRoot;
    bool m_otherRootValid = false;
    // WilsonK: per component Tc, Pc and 5.3727 (1 + omega), read at the
    // trace's first call (usable: the component has all three).
    struct WilsonConstants {
        bool usable = false;
        double Tc = 0.0, Pc = 0.0, slope = 0.0;
    };
    std::vector<WilsonConstants> m_wilson;

private:
    struct Backup {
        bool valid = false;
        double P = 0, T = 0, beta = 0;
        int phaseX = 1, phaseY = 0;
        std::vector<double> z, K, X;
    };
    Backup m_backup;
    std::vector<double*> m_rowStore;
    std::vector<int> m_pivotStore;
};
