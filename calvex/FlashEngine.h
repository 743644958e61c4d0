// The flash engine of the property framework's stand-in: phase equilibrium
// of a feed at every specified pair of state variables, computed with the
// models of the property manager's packages.
//
// PT: the tangent-plane-distance stability test (Michelsen 1982) of the feed
// from the Wilson K values, then trial phases rich in each component;
// successive substitution on ln K with dominant-eigenvalue acceleration and a
// Newton stage when substitution slows, Rachford-Rice solved on K over its
// whole bracket; where a third phase is allowed the converged split is tested
// once more and three phases are found by minimising Michelsen's convex
// phase-split function. PH and PS: safeguarded Newton on T over carried
// flashes; the other outer loops bracket on T or ln P; saturation points by
// Newton on T or ln P with substitution on ln K. One file per stage:
// FlashStability.cpp, FlashTwoPhaseSplit.cpp, FlashMultiPhaseSplit.cpp,
// FlashSaturation.cpp, FlashOuterLoops.cpp; FlashEngine.cpp holds their order.
// The settings' levels: docs/flash-settings.md.
//
// Units: T in K, P in kPa, H in kJ/kmol, S in kJ/(kmol K).
#pragma once
#include <limits>
#include <memory>
#include <utility>
#include <functional>
#include <vector>

#include "oswin/WinTypes.h"

class ComponentList;
class PropertyInfo;
class PropertyPackage;
class Property;
namespace plat {
class CubicRequestHold;
}

namespace calvex {

// The model a phase is calculated with: the vapour or the liquid model, or
// (one formulation for both) the root of lower Gibbs energy.
enum class PhaseModel { Vapour = 0, Liquid = 1, Stable = 2 };

// The thermodynamics the engine asks for. Compositions are mole fractions
// summing to one; every call returns false when the model gives no value.
class FlashThermo {
public:
    virtual ~FlashThermo() = default;
    virtual int NC() const = 0;
    // One formulation for vapour and liquid: PhaseModel::Stable is then usable.
    virtual bool SameFormulation() const = 0;
    virtual bool LnPhi(PhaseModel m, double T, double P, const double* x, double* lnPhi) = 0;
    // ln phi as LnPhi with its derivatives on the same root: by P at fixed T
    // and composition into dP (1/kPa), and by the mole numbers at one mole in
    // all into dN (row-major, dN[i n + j] = d ln phi_i / d n_j). False,
    // nothing promised, where the model gives no analytic derivatives.
    virtual bool LnPhiDerivatives(PhaseModel, double, double, const double*, double*, double*, double*) { return false; }
    // The terms of a cubic equation of state P = R T/(V - b) - a/((V + d1 b)(V
    // + d2 b)) whose a is the quadratic sum of pair terms: a_ij(T) into a
    // (n x n, row-major, kPa (m3/kmol)^2), b_i into b (m3/kmol). False where
    // the model is no such cubic.
    virtual bool CubicTerms(double, std::vector<double>&, std::vector<double>&, double&, double&) { return false; }
    virtual bool Enthalpy(PhaseModel m, double T, double P, const double* x, double& H) = 0;
    virtual bool Entropy(PhaseModel m, double T, double P, const double* x, double& S) = 0;
    // Molar volume, m3/kmol.
    virtual bool Volume(PhaseModel m, double T, double P, const double* x, double& V) = 0;
    // Critical temperature (K), pressure (kPa), volume (m3/kmol) and acentric
    // factor of component i; false when one is missing.
    virtual bool Critical(int i, double& Tc, double& Pc, double& Vc, double& w) const = 0;
    // ln(Psat_i(T)/P) of every component from its vapour-pressure equation.
    virtual bool LnIdealK(double T, double P, double* lnK) = 0;
    // The index of water among the components, -1 without it.
    virtual int WaterIndex() const { return -1; }
    // Molar mass of component i, kg/kmol; false where it is not known (the
    // phases are then told lighter or denser by their molar volumes).
    virtual bool MolarMass(int, double&) const { return false; }
    // Between HoldRequests(true) and HoldRequests(false) (one flash) the
    // components stay as they are: what the models look up about them may be
    // kept from call to call.
    virtual void HoldRequests(bool) {}
};

// The flash settings the engine works to.
struct EngineSettings {
    int maxPhases = 3;         // 1 to 3
    // 0 none (the feed from the Wilson estimates only), 1 minimal (the feed,
    // and a converged split where a further phase may be added or reported),
    // 2 medium and 3 extensive (every result); docs/flash-settings.md.
    int stabilityTest = 1;
    int maxIterations = 100;   // of the outer loops; inner loops take more
    double lnfTolerance = 1e-12;
    double TInit = 423.0, TMin = 2.0, TMax = 3000.0;  // K
    // The first step of a search in temperature, and the width of the
    // bracket at which it ends.
    double TDelta = 70.0, TTolerance = 1e-7;             // K
    double PInit = 100.0, PMin = 1e-4, PMax = 320000.0;  // kPa
};

// What is specified; a value equal to -32767.0 is not given.
struct FlashSpec {
    double T = -32767.0;
    double P = -32767.0;
    double H = -32767.0;
    double S = -32767.0;
    double vapourFraction = -32767.0;
    double homotopy = -32767.0;
    // A start temperature (the overall phase's, or TInit).
    double TGuess = -32767.0;
};

// What a phase of a result is called: the vapour, the first liquid, a
// second liquid, and the aqueous liquid (a liquid more than half water).
enum class PhaseLabel { Vapour, Liquid, SecondLiquid, Aqueous };

struct FlashPhase {
    PhaseLabel label = PhaseLabel::Liquid;
    PhaseModel model = PhaseModel::Stable;
    double fraction = 0.0;
    std::vector<double> x;
    std::vector<double> lnPhi;
};

// How a flash ended. On failure hr holds one of the codes of
// calvex_api/FlashManager.h (or CALVEX_E_PROPERTYFAILED) and the phases are empty.
struct FlashResult {
    HRESULT hr = 0;
    double T = -32767.0;
    double P = -32767.0;
    std::vector<FlashPhase> phases;  // vapour first, then the liquids
    int iterations = 0;              // of the last inner solve
    double residual = 0.0;           // largest ln f difference between phases
    // The stability test found a further phase that the limit on the number
    // of phases kept out (its tangent-plane distance in furtherPhaseTm);
    // the phases are the best split within the limit.
    bool furtherPhase = false;
    double furtherPhaseTm = 0.0;
    // A failed PT flash whose feed the stability test found unstable: the
    // split exists but was not found (the feed is not one stable phase).
    bool unstable = false;
    // CALVEX_E_FLASHFRACTIONJUMPS: the vapour fraction just below and just
    // above the jump (at T and P), in the direction of rising T or P.
    double fractionBelow = -32767.0;
    double fractionAbove = -32767.0;
};

// The check every answer of the engine passes before it is handed out
// (FlashCertificate.cpp). It looks only at the answer, never at how it was
// found: the phase fractions lie in [0, 1] and add up to one, the material
// balance closes, the fugacity of every component is the same in every phase
// (within the certified tolerance), and no trial phase lies below the tangent
// plane of the phases by more than kPlaneMargin. The trials: the Wilson vapour
// and liquid of the feed, a phase rich in each component, and each phase
// returned. A saturation answer (a phase of fraction 0) must have an incipient
// phase that is not the feed; an answer to a given enthalpy or entropy must
// have it (within 1e-9 of it, at least 1e-4 kJ/kmol or 1e-7 kJ/(kmol K)) unless
// the settings' temperature tolerance is coarser than the default. A split whose fugacities are not yet equal is
// refined in place at its T and P before it is judged.
struct Certificate {
    enum class Verdict {
        Sound,           // the answer stands
        Unbalanced,      // fractions or material balance
        NotConverged,    // fugacities not equal within the tolerance (residual)
        Unstable,        // a trial below the tangent plane (tm, trial)
        Trivial,         // a saturation answer whose incipient phase is the feed
        PropertyFailed,  // the model gave no ln phi for a phase
        OffTarget,       // the enthalpy or entropy asked for is not the answer's
    };
    Verdict verdict = Verdict::Sound;
    double residual = 0.0;  // the largest ln f difference between phases
    double tm = 0.0;        // the least tangent-plane distance found
    // The trial of least tm where that lies below the plane (by any
    // amount: within kPlaneMargin the answer stands, but a split with it
    // may lie lower still).
    std::vector<double> trial;
    PhaseModel trialModel = PhaseModel::Stable;
    // Whether the test of the tangent plane ran (not taken from an earlier
    // test of the same phases), and of its liquid trials the least tm of one
    // that ended at a stationary point away from every phase returned.
    bool planeTested = false;
    double otherTm = std::numeric_limits<double>::infinity();
    std::vector<double> other;
    // Every distinct trial that ended below the plane, with its root, where
    // the test was asked to try them all (at the limit on the number of
    // phases, where the first clear instability does not tell which split
    // within the limit lies lowest).
    std::vector<std::pair<std::vector<double>, PhaseModel>> below;
    std::vector<double> belowTm;  // the distance of each
    bool Sound() const { return verdict == Verdict::Sound; }
};

// How far below the tangent plane a trial may lie before the phases count
// as unstable, and the least fugacity tolerance the certificate holds an
// answer to: a split is refined towards the settings' tolerance, but close
// to a critical point ln phi of a cubic's roots carries noise of 1e-10 to
// 1e-9. A residual up to kLnfFloor is accepted; a split whose Newton steps
// have stopped converging (the residual is that noise) up to kLnfNoise.
constexpr double kPlaneMargin = 1e-8;
constexpr double kLnfFloor = 1e-10;
constexpr double kLnfNoise = 1e-8;
// A trial below the plane of a sound answer by more than this (the noise
// of tm where ln phi carries noise of 1e-10) is split against the answer's
// phases, and the split of lower Gibbs energy is taken.
constexpr double kGibbsNoise = 1e-10;

// The engine interface through which the flash manager runs a flash, so that a
// scripted engine can stand in for it.
class IFlashEngine {
public:
    virtual ~IFlashEngine() = default;
    // z: the feed (normalised, n values).
    virtual FlashResult Flash(const FlashSpec& spec, const std::vector<double>& z, const EngineSettings& s) = 0;
};

// Rachford-Rice: g(beta) = sum z_i (K_i - 1)/(1 + beta (K_i - 1)) and its
// root. The root is searched over the whole bracket between the poles
// (1/(1 - Kmax), 1/(1 - Kmin)) by Newton steps kept inside a shrinking
// bracket, bisecting when a step leaves it; with Kmax <= 1 or Kmin >= 1 there
// is no root and false is returned. beta in: a start (clipped into the
// bracket), out: the root, to |g| below 1e-15 or a bracket of 1e-15.
double RachfordRice(const double* z, const double* lnK, int n, double beta, double* dg);
bool SolveRachfordRice(const double* z, const double* lnK, int n, double& beta);
// The same on K itself: the solve takes no exponential.
double RachfordRiceK(const double* z, const double* K, int n, double beta, double* dg);
bool SolveRachfordRiceK(const double* z, const double* K, int n, double& beta);

// The engine over any thermodynamics.
class FlashEngine : public IFlashEngine {
public:
    explicit FlashEngine(FlashThermo& thermo);
    ~FlashEngine() override;
    FlashResult Flash(const FlashSpec& spec, const std::vector<double>& z, const EngineSettings& s) override;

    // The certificate of an answer r to spec for the feed z (see
    // Certificate). r's phases may be refined in place (a split not yet at
    // the tolerance); its T and P stay. Callers outside Flash (which
    // certifies every answer itself) use it on answers of their own.
    Certificate Certify(const FlashSpec& spec, const std::vector<double>& z, FlashResult& r);
    // The fugacity tolerance the certificate works to.
    double CertifiedTolerance() const;

    // The pieces, public for the tests.
    FlashResult FlashPT(double T, double P, const std::vector<double>& z);
    // The vapour-liquid critical point of a mixture of composition x (T in
    // K, P in kPa) by Newton on the criticality conditions, started at the
    // pseudo-critical point (at constant T and V on a cubic of the quadratic
    // mixing rule, else at constant T and P); false where it does not
    // converge or lands on a liquid-liquid critical point (FlashPhaseNames.cpp).
    bool MixtureCritical(const std::vector<double>& x, double& T, double& P);
    FlashResult FlashSaturation(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                                double guess, double lambda = 1.0);

    // The saturation solver from a start: theta (T or P) and ln K (vapour over liquid).
    FlashResult SaturationFrom(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                               double theta, std::vector<double> lnK, double lambda = 1.0);
    // The saturation point by tracing the curve of phase fraction beta from
    // low pressure to the given T or P.
    FlashResult SaturationByTrace(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                                  double guess);

    // Mixture enthalpy and entropy of a result.
    using PhaseProperty = bool (FlashThermo::*)(PhaseModel, double, double, const double*, double&);
    bool ResultSum(const FlashResult& r, PhaseProperty property, double& sum);
    bool ResultEnthalpy(const FlashResult& r, double& H);
    bool ResultEntropy(const FlashResult& r, double& S);

    // The number of thermodynamic evaluations since construction.
    long Evaluations() const { return m_evaluations; }

private:
    struct Work;
    bool EvalPhase(PhaseModel& m, bool choose, double T, double P, const double* x, double* lnPhi);
    bool StabilityTest(double T, double P, const std::vector<FlashPhase>& phases, const double* d, bool all,
                       std::vector<double>& trial, PhaseModel& trialModel, double& tm);
    // Trial compositions of a light gas near its critical temperature
    // dissolved with one heavy partner: for the most volatile component of
    // z (least Tc) below 1.5 times its Tc, with each component of a Tc at
    // least 1.5 times its own, half and half and four parts to one (a
    // liquid of nitrogen and n-octane, of methane and n-hexane, that neither
    // the Wilson trials nor a trial rich in one component reach); up to 2.5
    // times its Tc where it is compressed past its Pc and a tenth of the
    // feed or more, four parts to one with partners of 2.5 times its Tc.
    // Appended to out.
    // everyPartner: with every other component of z, at any temperature
    // (the trials of a dense feed's last round).
    void PairTrials(double T, double P, const std::vector<double>& z, std::vector<std::vector<double>>& out,
                    bool everyPartner = false) const;
    // Whether the feed z at (T, P) on the root phase z was evaluated on is a
    // dense fluid: a molar volume below twice the mixture's pseudo-critical
    // volume (sum z_i Vc_i). Only there can an incipient phase lie close
    // beside the feed, or a second dense phase of the light gas with a
    // partner form at any temperature.
    bool DenseFeed(double T, double P, const std::vector<double>& z);
    // A trial held on a plateau of tpd by substitution finished by Newton
    // steps from its amounts W: where they end lower, its composition w and
    // tpd = sum w (ln w + ln phi - d) (on model) are replaced. True then.
    bool FinishByNewton(double T, double P, const std::vector<double>& z, const double* d, PhaseModel model,
                        std::vector<double> W, std::vector<double>& w, double& tpd);
    // modelDerivatives: the Hessian from the model's derivatives by the mole
    // numbers where it gives them, and twice a step tried where the full
    // steps converge only linearly (a degenerate minimum beside a critical
    // point); else by differences, each step as it is. onto: the ln x of
    // phases returned; a trial that converges onto one of them (within half
    // the same-phase distance, on or above the plane, its gradient below
    // 1e-6 and falling quadratically) stops there.
    bool NewtonStability(double T, double P, const std::vector<double>& z, const double* d, PhaseModel model,
                         std::vector<double>& W, double& tm, bool modelDerivatives = false,
                         const std::vector<std::vector<double>>* onto = nullptr);
    // convexFallback: a split the second-order stage leaves unconverged is
    // finished on the convex phase-split function.
    HRESULT TwoPhaseSplit(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                          int& iterations, double& residual, bool convexFallback = true);
    // The two-phase split by substitution on ln K and the second-order
    // stage of MinimiseGibbs.
    HRESULT SubstituteAndMinimise(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                                  int& iterations, double& residual);
    HRESULT MinimiseGibbs(double T, double P, const std::vector<double>& z, FlashPhase& A, FlashPhase& B,
                          double& beta, std::vector<double>& xA, std::vector<double>& xB, int& iterations,
                          double& residual);
    // A marginal split MinimiseGibbs left at the noise floor with a trace of
    // one phase, split again from that phase grown to a tenth of the feed:
    // the lower of the two splits.
    HRESULT RegrowTrace(double T, double P, const std::vector<double>& z, FlashPhase& A, FlashPhase& B,
                        double& beta, int& iterations, double& residual);
    HRESULT MultiPhaseSplit(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                            int& iterations, double& residual);
    // The certificate's pieces (FlashCertificate.cpp): Newton steps on the
    // fugacity equations of a two-phase split, the tangent-plane test from
    // the full set of trials (the plane d; c.tm and c.trial out), and a
    // dense linear solve.
    bool RefineSplit(double T, double P, const std::vector<double>& z, std::vector<FlashPhase>& ph,
                     double& residual, bool& atNoise);
    bool PlaneTest(double T, double P, const std::vector<double>& z, const std::vector<FlashPhase>& ph,
                   const double* d, Certificate& c, bool everyTrial = false);
    // Every trial below the common plane of `phases` split with them
    // (SplitWithTrial; below the limit, where it does not split off, against
    // them as SplitAgainstTrial does): the split of least Gibbs energy, where
    // that lies below gAbove (G/RT per mole of feed), goes to out.
    bool LeastSplitOfTrials(double T, double P, const std::vector<double>& z, const std::vector<FlashPhase>& phases,
                            double gAbove, std::vector<FlashPhase>& out, int& iterations, double& residual);
    // Every distinct trial below the common plane of the phases ph (the full
    // set of the certificate's trials, none left out after the first), the
    // deepest first.
    bool TrialsBelowPlane(double T, double P, const std::vector<double>& z, const std::vector<FlashPhase>& ph,
                          std::vector<std::pair<std::vector<double>, PhaseModel>>& below);
    // Certify, the answer and its certificate kept in m_kept.
    Certificate CertifyAndKeep(const FlashSpec& spec, const std::vector<double>& z, FlashResult& r);
    // CertifyAndKeep of a saturation answer r of vapour fraction beta (r as
    // given: the certificate's refinements go to a copy).
    Certificate CertifySaturation(FlashResult r, double beta, const std::vector<double>& z);
    // The kept certificate of r where r is the answer kept (r then as the
    // certificate left it); false otherwise. Nothing is kept after unless
    // keep (and the answer is the one kept).
    bool KeptCertificateOf(const FlashSpec& spec, const std::vector<double>& z, FlashResult& r,
                           Certificate& c, bool keep = false);
    static bool SolveDense(int m, double** a, double* b);
    void Label(double T, double P, std::vector<FlashPhase>& ph);
    // The liquids of a result told apart: the aqueous one where water
    // dominates it, the densest other liquid the first, the rest second
    // liquids; the phases put in the order vapour, liquids, aqueous.
    void NameLiquids(double T, double P, std::vector<FlashPhase>& ph);
    double MassDensity(double T, double P, const FlashPhase& p);
    // Whether a phase is vapour by the naming rule of flash/PhaseInfo.h; a
    // dense phase near its pseudo-critical temperature is named, where
    // byOwnCritical, by the critical temperature of its own composition.
    bool VapourLike(double T, double P, const FlashPhase& p, bool byOwnCritical);
    // Whether the lighter phase split[lead] of a split of two that the
    // verdict of one state calls a liquid is named the vapour at a lower T
    // along the same split (FlashPhaseNames.cpp).
    bool VapourBelow(double T, double P, const std::vector<FlashPhase>& split, size_t lead,
                     const std::function<bool(double, const FlashPhase&, bool)>& verdict);
    // At (T, P) with the phase model m: the smallest eigenvalue of the
    // stability matrix of composition x, its eigenvector u (kept pointing
    // the way it pointed on entry) and the cubic form along it.
    // MixtureCritical of x, kept in m_critical for the next flash of x.
    bool KnownCritical(const std::vector<double>& x, double& Tc, double& Pc);
    // MixtureCritical on a cubic of the quadratic mixing rule, by Newton on
    // (T, ln V) from (T0, V0): Tc (K), Pc (kPa) and Vc/b.
    bool CriticalByVolume(const std::vector<double>& x, double T0, double V0, double& Tc, double& Pc, double& Vc);
    bool Criticality(double T, double P, const std::vector<double>& x, PhaseModel m, std::vector<double>& u,
                     double& lambda, double& cubic);
    // The enthalpy (or entropy) of a flash result less target into value;
    // false, with r failed, where the flash or the property failed.
    bool TargetResidual(FlashResult& r, bool entropy, double target, double& value);
    FlashResult OuterT(double P, double target, bool entropy, const std::vector<double>& z, double guess);
    // The rounds of stability test and split from the phases ph (the feed
    // alone, or a converged split), labelled.
    FlashResult SplitRounds(double T, double P, const std::vector<double>& z, std::vector<FlashPhase> ph);
    // A sound PT answer moved to a split of lower Gibbs energy where its
    // certificate saw a trial a little below the plane (FlashEngine.cpp).
    void LowestGibbs(const std::vector<double>& z, FlashResult& r, Certificate c);
    bool CertifiedPlane(double T, double P, const std::vector<double>& z, const std::vector<FlashPhase>& ph,
                        std::vector<double>& trial, PhaseModel& trialModel, double& tm);
    // An answer that failed its certificate, redone (FlashEngine.cpp).
    FlashResult RobustRoad(const FlashSpec& spec, const std::vector<double>& z, FlashResult r, Certificate c);
    // r where its certificate is sound, else what the robust road makes of it.
    FlashResult CertifiedOrRobust(const FlashSpec& spec, const std::vector<double>& z, FlashResult r);
    // The feed as one phase at (T, P), its model chosen as a PT flash starts.
    bool FeedPhase(double T, double P, const std::vector<double>& z, FlashPhase& feed);
    double ReducedGibbs(const std::vector<FlashPhase>& ph) const;
    static void SortByFraction(std::vector<FlashPhase>& ph);
    HRESULT SplitAgainstTrial(double T, double P, const std::vector<double>& z, const std::vector<FlashPhase>& kept,
                              const std::vector<double>& trial, PhaseModel trialModel, std::vector<FlashPhase>& out,
                              int& iterations, double& residual);
    // The phase of composition x on the model given, of fraction 0, with
    // its ln phi at (T, P); false where the model gives none.
    bool TrialPhase(double T, double P, const std::vector<double>& x, PhaseModel model, FlashPhase& p);
    // The phases split afresh with the trial phase add (into out): one
    // phase more where the limit on the number of phases allows it (a
    // single phase always takes a second), two phases at the limit by
    // SplitAgainstTrial; more at the limit are not converged.
    HRESULT SplitWithTrial(double T, double P, const std::vector<double>& z,
                           const std::vector<FlashPhase>& phases, FlashPhase add, std::vector<FlashPhase>& out,
                           int& iterations, double& residual);
    // The enthalpy (or entropy) of the phases of r carried to temperature T.
    bool CarriedValue(FlashResult& r, double T, bool entropy, const std::vector<double>& z, double& value);
    // Newton on T from start; handled false where it did not settle.
    FlashResult NewtonT(double P, double target, bool entropy, const std::vector<double>& z, double start,
                        bool& handled);
    FlashResult OuterP(double T, double target, bool entropy, const std::vector<double>& z);
    // The walk of OuterP over ln P. With probe its flashes are probes (a
    // converged split is not tested for a further phase) and it stops at
    // its first root, whose certificate says in sound whether it stands.
    FlashResult WalkOverP(double T, double target, bool entropy, const std::vector<double>& z, bool probe,
                          bool& sound);
    // A probe of that walk: the two-phase split r (at its T) carried to ln P,
    // split again from K values on the line through the two splits nearest
    // in ln P among splits (ln P, ln K), into out; false where it falls back
    // to one phase or does not lie below the feed's Gibbs energy there.
    bool CarriedSplitP(const FlashResult& r, double lnP,
                       const std::vector<std::pair<double, std::vector<double>>>& splits,
                       const std::vector<double>& z, FlashResult& out);
    FlashResult PureSplit(double T, double P, double target, bool entropy, bool temperatureUnknown,
                          const std::vector<double>& z, bool& handled);
    // The saturation point by substitution, else by tracing the curve of
    // the phase fraction from low pressure (SaturationByTrace).
    FlashResult Saturation(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                           double guess);
    // A saturation result whose vapour is no denser than its liquid.
    bool RightWayRound(const FlashResult& r);
    // The density of phase p at (T, P): its mass density (kg/m3) where the
    // components' molar masses are known, else its molar density; false
    // where the model gives no volume. The phases of one result are told
    // lighter or denser by it, whatever they are called.
    bool Density(double T, double P, const FlashPhase& p, double& rho);
    // The index of the lightest (or the densest) phase of r; -1 where a
    // density is missing.
    int LightestPhase(const FlashResult& r, bool densest = false);
    // ln K of a split of two phases, the lighter over the denser.
    bool PairLnK(const FlashResult& two, std::vector<double>& lnK);
    // A saturation result of one formulation whose phases' ln K are all
    // below 0.05: close to the critical point.
    bool NearCritical(const FlashResult& r, const std::vector<double>& z) const;
    // A bubble point's incipient phase (of fraction 0) is the lightest of
    // its phases, a dew point's the densest, whatever any is called.
    bool IncipientOutermost(const FlashResult& r, double beta);
    FlashResult SaturationWith(bool stableRoots, bool temperatureUnknown, double fixed, double beta,
                               const std::vector<double>& z, double theta, std::vector<double> lnK, double lambda);
    // The split of the feed into liquids alone (at most two).
    FlashResult LiquidSplit(double T, double P, const std::vector<double>& z);
    // A bubble point found for one liquid, redone for two when the feed splits there.
    FlashResult BubbleWithLiquidSplit(FlashResult single, bool temperatureUnknown, double fixed,
                                      const std::vector<double>& z);
    // A dew point (beta 1) found for one incipient liquid, checked against a
    // second liquid condensing from the vapour: moved to the stable liquid's
    // dew point, or redone with both liquids where the vapour holds both.
    // When the one-liquid solve failed, it is started again from the
    // vapour's incipient liquids (guess: the start temperature).
    FlashResult DewWithLiquidSplit(FlashResult single, bool temperatureUnknown, double fixed, double beta,
                                   const std::vector<double>& z, double guess);
    // The incipient vapour against the liquid L by substitution from y (in
    // place, not normalised; sum: its sum); false when a property fails.
    bool IncipientVapour(double T, double P, const FlashPhase& L, std::vector<double>& y, double& sum);
    // That vapour ended on the liquid's own composition (or on no number).
    // (The same composition at another density, the vapour root of a
    // near-pure liquid boiling, is a vapour of its own.)
    bool OnItsLiquid(double T, double P, const std::vector<double>& y, double sum, const FlashPhase& L);
    // A bubble point whose incipient vapour is one of its liquids (the same
    // composition and density).
    bool TrivialBubble(const FlashResult& r);
    // Phases a and b at (T, P) are one phase: compositions within xTol and
    // molar volumes within the relative vTol.
    bool SamePhase(const FlashPhase& a, const FlashPhase& b, double T, double P, double xTol, double vTol);
    // The bubble point of a feed that splits into liquids, found along full
    // flashes: Brent's method where the vapour of the flash vanishes (guess:
    // the start temperature).
    FlashResult BubbleByFlashes(bool temperatureUnknown, double fixed, const std::vector<double>& z, double guess,
                                double startP = -32767.0);
    // The last step of BubbleByFlashes: a secant on the sum of the vapour
    // incipient against the two liquids of liquids (y its start, g its sum
    // less 1, other a second T or P), the liquids split afresh at each step.
    FlashResult BubbleFromLiquids(bool temperatureUnknown, double fixed, const std::vector<double>& z,
                                  FlashResult liquids, std::vector<double> y, double g, double other);
    // The bubble point of two liquids finished by Newton's method on all its
    // equations at once (ln f of each component equal in the two liquids
    // and the incipient vapour, the liquids' split and the vapour's sum,
    // T or P): from the liquids and the vapour y near it. Each phase keeps
    // its root (the liquids their liquid root, the vapour its vapour root),
    // so that a near-pure liquid boiling to a vapour of almost its own
    // composition is not taken for that vapour. Failed where Newton does
    // not reach the certified tolerance (the residual reached kept).
    // (The incipient phase y on the given root: a vapour's, or a liquid's
    // where a liquid lighter than both forms over them.)
    FlashResult PolishThreePhaseBubble(bool temperatureUnknown, double fixed, const std::vector<double>& z,
                                       const FlashResult& liquids, const std::vector<double>& y,
                                       PhaseModel incipientModel = PhaseModel::Vapour);
    // A saturation point as a user asks for it (bubble, dew or any vapour
    // fraction at a given T or P): the solver's answer where it holds up
    // (SaturationHolds), else the point along complete PT flashes
    // (FractionByFlashes). A failure says why in its code; T and P of a
    // failed result hold the search bound passed, or the feed's critical
    // point, and its residual what the solver reached.
    FlashResult SaturationPoint(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                                double guess);
    // A saturation answer that holds up: its incipient phase is not one of
    // its bulk phases, and a PT flash at its T and P gives its vapour
    // fraction with as many bulk phases.
    bool SaturationHolds(const FlashResult& r, double beta, const std::vector<double>& z);
    // The edge of the feed's one-phase region next to the flashes' edge at
    // thetaOne (T or P, the one-phase side; thetaTwo the other), where the
    // feed's stationary point W, below the plane at thetaOne by tm, lies on
    // it: back from thetaOne, away from thetaTwo. Where the steps settle
    // within 1e-3 of thetaOne with W apart from the feed and still lighter
    // than the feed (lighter set: a bubble point) or denser (a dew point),
    // e's T or P, the feed's ln phi and the incipient phase are moved there;
    // else nothing is.
    void EdgeWhereTmVanishes(bool temperatureUnknown, double fixed, double thetaOne, double thetaTwo, bool lighter,
                             const std::vector<double>& z, FlashPhase& feed, FlashPhase& inc, std::vector<double> W,
                             double tm, FlashResult& e);
    // A bubble or dew point of one bulk phase (the feed) faces the way of its
    // request: the incipient phase's tangent-plane distance from the feed,
    // zero at the point, falls heading on (a bubble T heated, a bubble P let
    // down, a dew T cooled, a dew P compressed), so that the phase forms
    // there and does not vanish. True where the slope is lost in rounding
    // (at a critical point) and for points of other kinds.
    bool FacesTheRequest(const FlashResult& r, bool temperatureUnknown, double beta, const std::vector<double>& z);
    // From a bubble or dew point r that faces away from its request (the
    // phase vanishes heading on), back through the region of more phases
    // behind it to where that region begins: the edge where the feed,
    // heading on, forms the phase. PT flashes in steps back from r, the
    // edge narrowed by halves on the number of bulk phases and finished by
    // the solver from the split beside it. Failed where the region does not
    // end within the steps or the point there does not hold.
    FlashResult BackThroughTheRegion(const FlashResult& r, bool temperatureUnknown, double fixed, double beta,
                                     const std::vector<double>& z);
    // The T or P at which complete PT flashes give vapour fraction beta:
    // scanned from the liquid side (the vapour side for beta 1) across the
    // search range, narrowed where the flashes change side, and finished
    // by the saturation solver (beta 0 or 1) or by Brent's method.
    FlashResult FractionByFlashes(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z);
    // The summed fraction of the phases of a result named vapour.
    static double VapourFractionOf(const FlashResult& r);
    // The liquid of lowest tangent-plane distance from the vapour y (ln phi
    // lnPhiV) at (T, P) that is none of the compositions in exclude.
    bool IncipientLiquid(double T, double P, const std::vector<double>& y, const std::vector<double>& lnPhiV,
                         const std::vector<const std::vector<double>*>& exclude, std::vector<double>& w, double& tm);
    // Newton on T (or ln P), both liquids and the split delta of the feed
    // z = y + delta (x1 - x2) about the vapour y; delta vanishes where the
    // vapour z holds both liquids.
    FlashResult ThreePhaseDew(bool temperatureUnknown, double fixed, const std::vector<double>& z, double theta,
                              const std::vector<double>& x1, const std::vector<double>& x2, double& delta);
    FlashResult HV(double H, double beta, const std::vector<double>& z, double guess);
    FlashResult HVAlongT(double H, double beta, const std::vector<double>& z, double start);
    // The least and the highest critical temperature and the highest
    // critical pressure of the components the feed holds; false where none
    // of them has its critical constants.
    bool FeedCriticalRange(const std::vector<double>& z, double& tcMin, double& tcMax, double& pcMax);
    FlashResult HVOverGrid(const FlashSpec& spec, const std::vector<double>& z, bool alongP);
    // HV by Newton's method on (T, ln P) over PT flashes, from the points of
    // the line that the walks along P and T reached nearest the enthalpy, or
    // (afterGrids) those of the grids (FlashOuterLoops.cpp).
    // (overPTGrid: from the best points of a coarse grid of PT flashes,
    // where every walk and grid took one point of the line per T or P and
    // the line has more; FlashOuterLoops.cpp.)
    FlashResult HVByPTFlashes(const FlashSpec& spec, const std::vector<double>& z, bool afterGrids,
                              bool overPTGrid = false);
    // Points of the line of the fraction asked for, for HVByPTFlashes to
    // start from: the one nearest the enthalpy that each HV walk reached
    // (the walk along P, along T, the grids of T and of P), and the points
    // of the grids next to one where the line has no point (a turn or an
    // end of the line); cleared by HV.
    struct HVNearest {
        bool valid = false;
        double T = 0.0, P = 0.0, f = 0.0;
    };
    HVNearest m_hvNearest[4];
    std::vector<HVNearest> m_hvEdges;
    void NoteHVPoint(int walk, const FlashResult& r, double f);
    template <class F>
    bool RootOnTarget(F&& f, const FlashResult& last, const double& lastValue, bool entropy, double target,
                      double x0, double x1, double f0, double f1, double xtol, FlashResult& answer);
    bool WilsonLnK(double T, double P, double* lnK) const;
    double WilsonSaturation(bool temperatureUnknown, double fixed, double beta, const std::vector<double>& z,
                            double guess) const;

    FlashThermo& m_thermo;
    EngineSettings m_settings;
    int m_nc;
    long m_evaluations = 0;
    bool m_liquidOnly = false;
    bool m_marginalSplit = false;
    // The flash asked for is a bubble or dew point.
    bool m_edgeRequest = false;
    // A probe flash of an outer loop: a converged split is not tested again.
    bool m_probe = false;
    // A PT flash asked only how many phases there are: its phases are left
    // unnamed (in the order of their fractions), which spares the critical
    // point that naming a dense phase may take.
    bool m_countOnly = false;
    // The second pass of a search that found nothing: every PT flash on
    // its way is certified and, where it is not the stable state, redone
    // by the robust road, so that the search sees the phases a certified
    // PT flash has.
    bool m_certifiedFlashes = false;
    // The certificate of an answer inside a region of two phases at a given
    // vapour fraction (PV, TV, HV), or of a certified PT flash: its trials
    // include the Wilson estimates taken from each phase present, not from
    // the feed alone (a third phase forming between a vapour and a liquid
    // beside a critical end point lies nearer the phases than the feed's
    // estimates reach).
    bool m_phaseTrials = false;
    // A search of this flash met a jump of the value it follows (which a
    // PT flash that missed a phase also makes).
    bool m_searchJumped = false;
    // A phase on the tangent plane of the feed that is not among the phases
    // tested (the incipient vapour of a bubble point while its liquid is
    // tested for splitting): trials bound for it end there.
    const std::vector<double>* m_knownPhase = nullptr;
    // The ln K and temperature of the split carried before the last, for
    // extrapolating the next start.
    std::vector<double> m_carriedBefore;
    double m_carriedT = 0.0;
    // The last phases the full stability test found stable (every trial of
    // the certificate's set run, none below the plane): the certificate of
    // those phases as the answer does not run the same test again.
    struct StableFeed {
        double T = 0.0, P = 0.0;
        std::vector<std::vector<double>> x;  // the phases tested
        double tm = 0.0;                    // the least tm found, and its trial
        std::vector<double> trial;
        PhaseModel trialModel = PhaseModel::Stable;
    } m_stableFeed;
    // The last answer certified by a stage before it was handed on (a
    // saturation point, whose certificate stands in for the stability test
    // of a PT flash at its T and P) and what its certificate made of it:
    // the certificate of that same answer, asked for again within the same
    // flash, is this one.
    struct KeptCertificate {
        bool valid = false;
        bool fixedFraction = false, homotopy = false;
        double T = 0.0, P = 0.0, residual = 0.0;
        std::vector<double> z;
        std::vector<FlashPhase> given;  // the answer's phases (and residual) as they were given
        FlashResult certified;          // and as the certificate left them
        Certificate c;
    } m_kept;
    std::unique_ptr<Work> m_work;
    // The critical point of the last composition named near it, with the
    // ln phi it gave there (a changed model gives others: found again).
    struct CriticalMemo {
        std::vector<double> x, lnPhi;
        double T = 0.0, P = 0.0;
        bool found = false;
    } m_critical;
};

// Thermodynamics from the property objects of a vapour and a liquid package
// (they may be one package) over a component list: the matrix cells of ln phi,
// enthalpy, entropy and volume are looked up once and called directly.
class PackageThermo : public FlashThermo {
public:
    PackageThermo(PropertyPackage* vapour, PropertyPackage* liquid, ComponentList* list);
    ~PackageThermo() override;
    // False when a package lacks the ln phi of a phase.
    bool Usable() const { return m_usable; }
    // The IFC-67 package over water alone: no fugacities, the phase from
    // the saturation line (SteamFlashEngine).
    bool Steam() const { return m_steam; }
    int NC() const override { return m_nc; }
    bool SameFormulation() const override { return m_same; }
    bool LnPhi(PhaseModel m, double T, double P, const double* x, double* lnPhi) override;
    bool LnPhiDerivatives(PhaseModel m, double T, double P, const double* x, double* lnPhi, double* dP,
                          double* dN) override;
    bool CubicTerms(double T, std::vector<double>& a, std::vector<double>& b, double& d1, double& d2) override;
    bool Enthalpy(PhaseModel m, double T, double P, const double* x, double& H) override;
    bool Entropy(PhaseModel m, double T, double P, const double* x, double& S) override;
    bool Volume(PhaseModel m, double T, double P, const double* x, double& V) override;
    bool Critical(int i, double& Tc, double& Pc, double& Vc, double& w) const override;
    bool LnIdealK(double T, double P, double* lnK) override;
    int WaterIndex() const override { return m_water; }
    bool MolarMass(int i, double& M) const override;
    void HoldRequests(bool hold) override;

private:
    void Load(PhaseModel m, double T, double P, const double* x);
    double Scalar(Property* p);
    bool LiquidEntropy(double T, double P, const double* x, double& S);

    int m_nc = 0;
    bool m_usable = false;
    bool m_steam = false;
    bool m_same = false;
    int m_water = -1;
    ComponentList* m_list;
    std::unique_ptr<PropertyInfo> m_info;
    Property* m_lnPhi[3] = {nullptr, nullptr, nullptr};
    std::vector<double*> m_rows;  // scratch of LnPhiDerivatives: the rows of dN
    Property* m_enthalpy[3] = {nullptr, nullptr, nullptr};
    Property* m_entropy[3] = {nullptr, nullptr, nullptr};
    Property* m_volume[3] = {nullptr, nullptr, nullptr};
    std::vector<double> m_tc, m_pc, m_vc, m_w, m_mw;
    std::unique_ptr<plat::CubicRequestHold> m_hold;
};

// Pure water from the IFC-67 steam equations: the phase from the saturation
// line (Psat(T), Tsat(P)), the enthalpy and entropy of each phase from the
// package's liquid and vapour cells. PT, PH, PS, TH, TS and the saturation
// points (P or T with a vapour fraction) are answered; a state on the
// saturation line at a given H or S splits by the lever rule. A one-phase
// answer to a given H or S is returned only when the phase's H or S there
// is the one asked for within EnergyTolerance, and it is named by the side
// of the saturation line it lies on.
class SteamFlashEngine : public IFlashEngine {
public:
    explicit SteamFlashEngine(FlashThermo& thermo) : m_thermo(thermo) {}
    FlashResult Flash(const FlashSpec& spec, const std::vector<double>& z, const EngineSettings& s) override;
    // Saturation pressure (kPa) at T and temperature (K) at P; the empty
    // value outside the saturation line (triple point to critical point).
    static double SaturationPressure(double T);
    static double SaturationTemperature(double P);
    // How far a one-phase answer's H (kJ/kmol) or S (kJ/(kmol K)) may lie
    // from the value asked for: 1e-8 of it, and no less than 1e-8.
    static double EnergyTolerance(double target);

private:
    FlashResult AtT(double T, double P);
    FlashResult OnePhase(double T, double P, PhaseModel model);
    FlashResult Split(double T, double P, double vapourFraction);
    FlashResult Given(double fixed, bool temperatureKnown, double target, bool entropy, const EngineSettings& s);
    FlashResult Solve(double fixed, bool temperatureKnown, double target, bool entropy,
                      const std::vector<double>& ends, const std::vector<PhaseModel>& models, bool loBound,
                      bool hiBound);
    bool Value(PhaseModel m, double T, double P, bool entropy, double& v);

    FlashThermo& m_thermo;
};

}  // namespace calvex
