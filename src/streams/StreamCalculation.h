// StreamCalculation: the calculation core of a material stream. It owns the
// stream's flash record (record 0 the overall feed, records 1..n the phases)
// and its flash settings, solves the stream by a flash through the fluid
// package's flash driver, fills the phases' properties, lumps surplus liquid
// phases, mixes feed compositions and answers phase quantities (flows,
// densities, enthalpies, transport properties).
//
// Units: temperature K, pressure kPa, compositions and phase fractions mole
// fractions, molar quantities per kmol (kJ/kmol, m3/kmol), flows in the
// units of the feed flow the caller gives. A number that is not known holds
// the empty value -32767.0.
//
// The binding to a fluid package comes from a derived class (QuarnStream,
// LonelyStream) through the four pure virtual operations.
#pragma once
#include "flash/FlashManager.h"
#include "framework/PropertyEnums.h"
#include "nexum/Text.h"

class FlashControl;
class FlashInfo;
class FluidPackage;
class PhaseInfo;
class PropertyInfo;
class PropertyPackage;

class StreamCalculation {
public:
    // 0 flash failed, 1 incomplete, 2 data complete or solved, 3 calculated
    // quantities erased.
    enum ErrorStatus : int { FlashFailed = 0, Incomplete = 1, Solved = 2, Erased = 3 };

    // Incomplete, flash type 0, no phase type; new flash settings on the
    // library defaults with the monitor flag set and no COM flash control.
    StreamCalculation();
    // Deletes the flash settings and the flash record.
    virtual ~StreamCalculation();
    // The flash record and the settings belong to one stream: a copy would
    // delete them twice. Stream state is copied with CopyFromPhase.
    StreamCalculation(const StreamCalculation&) = delete;
    StreamCalculation& operator=(const StreamCalculation&) = delete;

    // ---- The binding to a fluid package ----
    virtual void SetMyFluidPackage(FluidPackage* package) = 0;
    // Components of the package's list; -32767 without a package.
    virtual int NumberOfComponents() const = 0;
    // The package's shared calculation state, made on first use.
    virtual PropertyInfo* GetPropertyInfo() = 0;
    virtual FluidPackage* GetMyFluidPackage() const = 0;

    // ---- Flash and phase set-up ----
    // One flash of the type (0 keeps the stream's flash type); with
    // keepPhases the phase records are handed to the flash as they are.
    // False when the flash failed.
    bool ExecuteFlash(const QuarnFlashType& type, bool keepPhases);
    // T in degrees Celsius.
    bool PTFlash(double P, double T, bool keepPhases);
    bool PHFlash(double P, double H, bool keepPhases);
    bool PVFlash(double P, double VF, bool unused);
    bool BubbleTemperatureFlash(double P, bool keepPhases);

    // A new flash record of as many phases as the settings allow over the
    // package's components, taking over the old feed; none without components.
    void AllocatePhases();
    void DeletePhases();
    // Marks the maximum number of phases as specified, writes it into the COM
    // flash control when there is one, and rebuilds the phase records when
    // the number changes.
    virtual void SetMaximumPhases(const int& n);

    // Properties of every phase the flash gave, mixed into the feed record;
    // counts the present phases and sets the overall vapour fraction.
    void CalculatePhaseProperties();
    // Merges the liquid-1 phases beyond the allowed number of liquid phases
    // into the last allowed one; true when it merged any.
    bool RestrictNumbLiquidPhases();

    void SetFeedComposition(const double* x);
    // x = f a + (1 - f) b over the two streams' feeds, normalised.
    void SetFeedComposition(const StreamCalculation* a, const StreamCalculation* b, double f);
    // x = f y(p1) + (1 - f) y(p2) over two phases of one stream.
    void SetFeedComposition(const StreamCalculation* s, const int& p1, const int& p2, double f);
    // This stream becomes phase p of the other stream: state, composition
    // and flows.
    void CopyFromPhase(StreamCalculation& other, int p);
    // dest[0] the feed, dest[1..n-1] the phases in record order or matched by
    // dest's own phase types.
    void ExportPhaseInfo(PhaseInfo**& dest, int n, bool inOrder);

    // ---- Flags and simple state ----
    bool LumpedLiquid() const { return myLumpedPhaseCount < myPhaseCount; }
    bool IsPhaseInRange(const int& p) const { return p >= 0 && p <= myNumberOfPhases; }
    void DoIgnoreMe(bool ignore) { myIgnore = ignore ? 1 : 0; }
    bool IgnoreFlag() const { return myIgnore != 0; }
    void SetCalculatePropertiesFlag(bool calculate) { myCalculateProperties = calculate ? 1 : 0; }
    void SetSinglePhaseType(FenwixEnums::Phases type) { mySinglePhaseType = type; }
    bool MonitorFlash() const;

    FlashInfo* GetFlashInfo() const { return myFlashInfo; }
    FlashControl* GetFlashControl() const { return myFlashControl; }
    int NumberOfPhases() const { return myNumberOfPhases; }
    int PhaseCount() const { return myPhaseCount; }
    int LumpedPhaseCount() const { return myLumpedPhaseCount; }
    ErrorStatus Status() const { return myStatus; }
    const Text& StatusText() const { return myStatusText; }
    // Which flash of the stream failed last and why (FlashFailureText);
    // empty before a failure. The status says whether the stream is failed.
    const Text& FlashFailure() const { return myFlashFailure; }
    QuarnFlashType FlashType() const { return myFlashType; }
    FenwixEnums::Phases SinglePhaseType() const { return mySinglePhaseType; }

    // ---- Phase quantities (p = 0 overall) ----
    double Pressure() const;
    double Temperature() const;
    double VapFraction() const;
    double PhaseMoleFraction(const int& p) const;
    FenwixEnums::Phases PhaseId(const int& p) const;
    double* PhaseMolarComposition(const int& p);
    // The k-th record (k from 1) of the type, scanning records 0..n; liquid 1
    // stands for any liquid, so that (liquid 1, 2) is the second liquid.
    PhaseInfo* GetPhase(const FenwixEnums::Phases& type, int k);
    int PhaseIndex(const FenwixEnums::Phases& type, int k) const;
    double PhaseMoleEnthalpy(const int& p) const { return Stored(p, FenwixEnums::Enthalpy); }
    double PhaseMoleVolume(const int& p) const { return Stored(p, FenwixEnums::Volume); }
    double PhaseExcessEnthalpy(const int& p) const { return Stored(p, FenwixEnums::ExcessEnthalpy); }
    double PhaseViscosity(const int& p) const { return Stored(p, FenwixEnums::Viscosity); }
    double PhaseThermalConductivity(const int& p) const { return Stored(p, FenwixEnums::Conductivity); }
    double PhaseSurfaceTension(const int& p) const { return Stored(p, FenwixEnums::SurfaceTension); }
    // kmol/m3; empty for a volume below 1e-8.
    double PhaseMoleDensity(const int& p) const;
    // kg/m3.
    double PhaseMassDensity(const int& p);
    // Z = P V / (R T), R = 8.31432 kJ/(kmol K), P and T of the overall record.
    double PhaseZFactor(const int& p) const;
    // Cp x MW of the phase as stored.
    double PhaseSpecificHeatCapacity(const int& p) const;
    // Stored, else calculated by the property package (liquid 1 for p = 0);
    // not stored.
    double PhaseMoleWeight(const int& p);
    // Calculated now, not stored.
    double GetPhaseProperty(const int& p, FenwixEnums::MajorProperty m);
    double PhaseMoleFlow(const int& p);
    double PhaseMassFlow(const int& p);
    double PhaseLiquidVolumeFlow(const int& p);
    double PhaseVolumeFlow(const int& p);
    double CalculatePhaseMassFraction(const int& p);
    double CalculateMassVapourFraction();
    // "Temperature", "MoleWeight", "MoleEnthalpy", "MoleDensity" (exact case).
    double GetProperty(const char* name);
    // Standard liquid volume of one kmol of the feed (m3/kmol), always a
    // liquid's: the property package's liquid-1 volume at 298.15 K and
    // 101.325 kPa where the feed there is one liquid (FeedStaysLiquidAtStandard,
    // and a liquid root below the feed's pseudo-critical volume); sum z_i MW_i
    // / rho_i, rho_i the components' standard liquid densities, for every
    // other feed (one that boils at 25 C and 1 atm, or whose pseudo-critical
    // temperature sum z_i Tc_i is not above 298.15 K). Without a standard
    // liquid density the package's liquid root alone. Empty without a
    // composition.
    double CalcStdLiqVolume();
    // Whether the feed z stays one liquid at 298.15 K and 101.325 kPa: the
    // package's tangent-plane test against a vapour trial (Michelsen, by
    // successive substitution from Raoult's K). False when the package cannot
    // answer the fugacity coefficients.
    bool FeedStaysLiquidAtStandard(const double* z, int n);
    // Tells the user (a notice) of a liquid phase of the result that lies
    // below the temperature at which one of its components would freeze out:
    // the library has no solid phase, and such a liquid is the
    // vapour-pressure curve carried below the melting (triple) point.
    void NoticeFrozenLiquid();
    // The package's liquid-1 volume at 298.15 K and 101.325 kPa (m3/kmol).
    double PackageStdLiqVolume(const double* z, int n);
    // Kay's rule, sum z_i Tc_i / sum z_i (K); empty when a Tc is missing.
    double PseudoCriticalTemperature(const double* z, int n);
    // sum z_i Vc_i / sum z_i (m3/kmol), a missing Vc_i taken as
    // 0.29 R Tc_i / Pc_i; empty when that is missing too.
    double PseudoCriticalVolume(const double* z, int n);
    // sum z_i MW_i / rho_i / sum z_i (m3/kmol); empty when a constant is missing.
    double StdLiqVolumeOfDensities(const double* z, int n);

    double FeedMoleFlow() const { return myFeedMoleFlow; }
    double FeedMassFlow() const { return myFeedMassFlow; }
    double FeedLiqVolFlow() const { return myFeedLiqVolFlow; }

protected:
    // With one phase allowed and its type known the feed is that phase: it
    // is copied into phase 1 and the stream is solved without a flash. False
    // (nothing changed) when the case does not apply.
    bool TakeFeedAsTheOnePhase();
    // The flash through the fluid package's flash driver; a scripted flash in
    // tests. FlashOtherFailure without a package or driver.
    virtual QuarnFlashStatus RunFlashManager();
    // The liquid phases a flash result may keep apart.
    virtual int AllowedLiquidPhases();
    // The rebuild of the phase records after a new maximum number of phases.
    virtual void ReallocatePhases();
    // The maximum number of phases of the stream's own settings (the COM
    // flash control's value when one is attached, else the library default).
    int MaximumPhases() const;
    // The property package of the fluid package, null without one.
    PropertyPackage* GetPropertyPackage() const;
    PhaseInfo* Phase(int p) const;
    double Stored(int p, FenwixEnums::MajorProperty m) const;
    void CommonConstructor();
    // A failed flash of this stream: the status and text of a failed flash,
    // and the reason kept (the flash driver's, else one from the status).
    void RecordFlashFailure(QuarnFlashStatus status, FlashFailureKind kind);

    FlashInfo* myFlashInfo = nullptr;        // owned
    FlashControl* myFlashControl = nullptr;  // owned
    int myNumberOfPhases = 0;
    int myPhaseCount = 1;
    int myLumpedPhaseCount = 1;
    double myFeedMoleFlow = -32767.0;
    double myFeedMassFlow = -32767.0;
    double myFeedLiqVolFlow = -32767.0;
    FenwixEnums::Phases mySinglePhaseType = FenwixEnums::NoPhaseType;
    QuarnFlashType myFlashType = DefaultFlash;
    ErrorStatus myStatus = Incomplete;
    Text myStatusText{"IncompleteQuarnStream"};
    Text myFlashFailure;
    unsigned char myCalculateProperties = 1;
    unsigned char myIgnore = 0;
};

// A stream calculation bound straight to a fluid package, with no host object.
class LonelyStream : public StreamCalculation {
public:
    LonelyStream() = default;
    explicit LonelyStream(FluidPackage* package);

    void SetMyFluidPackage(FluidPackage* package) override;
    int NumberOfComponents() const override;
    PropertyInfo* GetPropertyInfo() override;
    FluidPackage* GetMyFluidPackage() const override { return myFluidPackage; }

private:
    FluidPackage* myFluidPackage = nullptr;  // not owned
};

namespace streams {
// The empty value and its test.
constexpr double kEmpty = -32767.0;
inline bool IsSet(double v) {
    return v != kEmpty;
}
// a x b, empty when either is.
inline double Product(double a, double b) {
    return IsSet(a) && IsSet(b) ? a * b : kEmpty;
}
// The gas constant the library calculates with, kJ/(kmol K).
constexpr double kGasConstant = 8.31432;
}  // namespace streams
