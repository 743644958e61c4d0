// PhaseInfo: one phase of a flash request or result: its type, state, phase
// fraction, temperature, pressure, composition and a small cache of phase
// properties calculated through a property package. PhaseProperties fills
// the caches of a set of phases and mixes them into the bulk phase.
#pragma once
#include "framework/PropertyEnums.h"

// Whether a phase type is one of the liquids (the first, the second or the
// aqueous liquid).
inline bool IsLiquidPhaseType(int type) {
    return type == FenwixEnums::Liquid1 || type == FenwixEnums::Liquid2 || type == FenwixEnums::Aqueous;
}

// V/b of the Peng-Robinson critical point: a fluid more expanded is vapour
// (VapourLikePhase).
constexpr double kVapourVolumeRatio = 3.95;

// The pseudo-critical temperature Tpc (K) and the linear covolume b
// (m3/kmol) of VapourLikePhase, and where asked Kay's mean critical
// temperature sum x_i Tc_i; false when a component has no constants.
template <class Critical>
bool PseudoCritical(int n, const double* x, Critical critical, double& Tpc, double& b,
                    double* kayTc = nullptr) {
    constexpr double R = 8.31432;  // kJ/(kmol K)
    if (!x) return false;
    double num = 0.0, den = 0.0, kay = 0.0;
    b = 0.0;
    for (int i = 0; i < n; ++i) {
        double Tc = 0.0, Pc = 0.0, Vc = 0.0;
        if (!critical(i, Tc, Pc, Vc) || !(Tc > 0.0) || !(Pc > 0.0)) return false;
        const double xi = x[i];
        if (Vc > 0.0) {
            num += xi * Vc * Tc;
            den += xi * Vc;
        }
        kay += xi * Tc;
        b += xi * 0.0777961 * R * Tc / Pc;
    }
    Tpc = den > 0.0 ? num / den : kay;
    if (kayTc) *kayTc = kay;
    return b > 0.0;
}

// The rule itself, on the covolume b and the critical temperature Tc
// (the mixture's, or the pseudo-critical one).
inline bool VapourLikeState(double T, double V, double b, double Tc) {
    return V / b > kVapourVolumeRatio || T > Tc;
}

// The one rule that names a single phase vapour or liquid; the flash, the
// phase records and through them the streams, tables and diagrams all use
// it. A fluid is vapour when it is more expanded than the critical state of
// a cubic equation of state, V/b above 3.95 (V_c/b of the Peng-Robinson
// critical point, with the Peng-Robinson covolume mixed linearly,
// b = sum x_i 0.0777961 R Tc_i/Pc_i), or when it is hotter than its
// critical temperature; any other fluid is liquid. The critical temperature
// is the pseudo-critical one (Li: Tpc = sum x_i Vc_i Tc_i / sum x_i Vc_i,
// Kay's sum x_i Tc_i where no critical volume is known), or the mixture's
// own where the caller has found it (the flash engine, for a phase alone in
// its result near Tpc: calvex/FlashPhaseNames.cpp). T in K, V the
// phase's molar volume in m3/kmol; critical(i, Tc, Pc, Vc) gives component
// i's constants (K, kPa, m3/kmol, Vc 0 when unknown) or false when it has
// none. Returns 1 for vapour, 0 for liquid, -1 when the rule cannot decide
// (no volume, or a component without constants).
template <class Critical>
int VapourLikePhase(double T, double V, int n, const double* x, Critical critical) {
    if (!(V > 0.0) || !(T > 0.0) || !x) return -1;
    double Tpc = 0.0, b = 0.0;
    if (!PseudoCritical(n, x, critical, Tpc, b)) return -1;
    return VapourLikeState(T, V, b, Tpc) ? 1 : 0;
}

class BinaryFile;
class PropertyInfo;
class PropertyPackage;

class PhaseInfo {
public:
    // Cached property slots: the 17 mixed phase properties and the standard
    // liquid volume.
    static constexpr int NumbProp = 18;
    // State values.
    static constexpr int kGiven = 0;
    static constexpr int kCalculated = 1;
    static constexpr int kInactive = 5;
    // How CheckPhaseType decided the type: by the volume of the root of
    // lower Gibbs energy, or of the one root of a pure phase or of a mixture.
    static constexpr int kNotDecided = 0;
    static constexpr int kByFugacities = 1;
    static constexpr int kByPureVolume = 4;
    static constexpr int kByCompressibility = 5;

    // Count 0 with the property cache.
    PhaseInfo();
    // A composition of count entries (none for 0), reset; the property cache
    // only when withProperties is set.
    PhaseInfo(unsigned count, unsigned char withProperties);
    PhaseInfo(const PhaseInfo& o);
    PhaseInfo& operator=(const PhaseInfo& o);
    ~PhaseInfo();

    // The cache slot of a major property, -32767 for one without a slot.
    static int PropIdx(FenwixEnums::MajorProperty property);

    // Composition entries 0 to count-1 (only the first when count is
    // -32767; never beyond the phase's own count) and every other field
    // back to not set; type 9.
    void ResetPhaseInfo(int count);
    void CreateOtherProps();
    void EraseOtherProps();
    bool HasOtherProps() const { return m_otherProps != nullptr; }

    // The cached value, -32767.0 without cache or slot.
    double PhaseProperty(FenwixEnums::MajorProperty property) const;
    // Stores a value; false without cache or slot.
    bool PhaseProperty(FenwixEnums::MajorProperty property, double value);

    // The property of this phase's state from the package (the standard
    // liquid volume always as liquid 1); -32767.0 when the package cannot
    // give it, without package or state, or when the state is not over this
    // phase's components. Nothing is cached.
    double CalcMajorProperty(PropertyPackage* pp, PropertyInfo* info, FenwixEnums::MajorProperty property);
    // One value per component into out; false when the package gives none.
    bool VectorCalcMajorProperty(PropertyPackage* pp, PropertyInfo* info, FenwixEnums::MajorProperty property,
                                 double* out);
    // The cached value when useCached is 1 and one is there, otherwise
    // calculated and cached.
    double CalcPhaseProperty(PropertyPackage* pp, PropertyInfo* info, FenwixEnums::MajorProperty property,
                             unsigned char useCached);

    bool IsActivePhase() const { return m_state != kInactive && m_type != FenwixEnums::NoPhaseType; }
    void MakeNonActive(unsigned char onlyIfEmpty);
    void MakeActive(FenwixEnums::Phases type);
    // Empties the phase as the trivial-phase removal does.
    void Empty();

    // Mixes another phase of the same components into this one: the
    // compositions weighted by the fractions, the caches combined, the
    // fractions added. Phases of other counts, or without fractions that
    // can weight them, change nothing.
    PhaseInfo& operator+=(const PhaseInfo& other);
    // Fills this bulk phase's slot (every slot for -32767) from n phases by
    // their phase fractions; viscosity and conductivity mix as v^0.25;
    // surface tension, speed of sound and Joule-Thomson are not mixed.
    void CombineProperties(int n, PhaseInfo** phases, int slot);
    // The type this phase's state calls for under a package that calculates
    // liquid and vapour with one formulation: the root of lower Gibbs energy
    // (either, when the two agree) named by VapourLikePhase; a liquid keeps
    // its own liquid type (first, second or aqueous). The type unchanged,
    // and decided-by 0, when the state is not complete, the package uses two
    // formulations or the rule cannot decide; decided-by records how. hint,
    // the type the caller expects, does not sway the rule.
    FenwixEnums::Phases CheckPhaseType(PropertyPackage* pp, PropertyInfo* info, int hint);

    bool StoreClassData(BinaryFile& file);
    // Reads versions 1 to 3; on failure the phase is left as it was. A
    // state outside its domain is a damaged record ("CaseFileDamaged"). The
    // temperature is kelvin, or kept on a scale whose zero lies at zeroK
    // kelvin (the property table's points keep degrees Celsius).
    bool RecallClassData(BinaryFile& file, double zeroK = 0.0);

    unsigned GetCount() const { return m_count; }
    int GetPhaseType() const { return m_type; }
    void SetPhaseType(int type) { m_type = type; }
    int GetDecidedBy() const { return m_decidedBy; }
    void SetDecidedBy(int how) { m_decidedBy = how; }
    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    double GetPhaseFraction() const { return m_fraction; }
    void SetPhaseFraction(double f) { m_fraction = f; }
    double GetTemperature() const { return m_temperature; }
    void SetTemperature(double T) { m_temperature = T; }
    double GetPressure() const { return m_pressure; }
    void SetPressure(double P) { m_pressure = P; }
    // The mole fractions (count of them), null for count 0.
    double* GetComposition() const { return m_composition; }
    double* GetOtherProps() const { return m_otherProps; }

private:
    void CopyFrom(const PhaseInfo& o);
    // The state of this phase loaded into info; false when it cannot be.
    bool Load(PropertyInfo* info) const;

    unsigned m_count = 0;
    int m_type = FenwixEnums::NoPhaseType;
    int m_decidedBy = kNotDecided;
    int m_state = kGiven;
    double m_fraction = -32767.0;
    double m_temperature = -32767.0;
    double m_pressure = -32767.0;
    double* m_composition = nullptr;  // owned, m_count entries
    double* m_otherProps = nullptr;   // owned, NumbProp entries
};

// phases[0] is the bulk phase and phases[1] to phases[n] the phases. For
// each phase whose temperature, pressure and composition are given the
// property (every property with a slot when it is 38 or more, then only
// those not cached yet) is calculated and cached; the results are combined
// into the bulk phase. Returns the bulk value, or -32767.0 for all
// properties, a property without a slot, no bulk cache or no phase.
double PhaseProperties(int n, PhaseInfo** phases, PropertyPackage* pp, PropertyInfo* info,
                       FenwixEnums::MajorProperty property);
