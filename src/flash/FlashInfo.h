// FlashInfo: one flash request and its result. Phase 0 is the overall (feed)
// phase, phases 1 to n the result phases; the record also says which phase
// is the vapour and which phase carries a specified phase fraction.
#pragma once
#include <cstdint>

#include "flash/PhaseInfo.h"
#include "framework/PropertyEnums.h"

class BinaryFile;
class ComponentList;
class FluidPackage;
class PropertyInfo;

class FlashInfo {
public:
    // Fixed-fraction phase type 9, no phases, no property state.
    FlashInfo();
    // n result phases and the feed over the state's components, each reset
    // with its property cache.
    FlashInfo(PropertyInfo* info, int n);
    // Copies hold phases and flag bytes of their own.
    FlashInfo(const FlashInfo& o);
    FlashInfo& operator=(const FlashInfo& o);
    ~FlashInfo();

    void SetPropertyInfo(PropertyInfo* info) { m_propertyInfo = info; }
    // The fluid package's property state, made on its component list when
    // the package has none yet; false without a package.
    bool SetPropertyInfo(FluidPackage* package);
    PropertyInfo* GetPropertyInfo() const { return m_propertyInfo; }
    int GetNumberOfPhases() const { return m_n; }
    // Phase i of 0 to n, null otherwise.
    PhaseInfo* GetPhase(int i) const;
    // The number of components: the property state's, else the feed's.
    int NumberOfComponents() const;

    // Phases 1 to n reset (the feed kept); every flag byte 1; fixed-fraction
    // phase type vapour; no vapour location.
    void ResetFlashInfo();
    // The flag byte, and the list as the property state's component list.
    void ResetFlashInfo(ComponentList* list, unsigned char flag);
    // Phases 1 to n given (state 0) and of no type.
    void RemovePhaseInfo();

    // Lookups over phases 1 to n in order.
    PhaseInfo* LocatePhase(FenwixEnums::Phases type) const;
    PhaseInfo* GetPhaseInfo(FenwixEnums::Phases type) const { return LocatePhase(type); }
    PhaseInfo* LocateSecondPhase(FenwixEnums::Phases type) const;
    int GetPhaseLocation(FenwixEnums::Phases type) const;
    bool IsPhasePresent(FenwixEnums::Phases type) const { return LocatePhase(type) != nullptr; }
    // True when exactly two phases have the type; for liquid 1, when a
    // second liquid (a liquid-2 or aqueous record, or a second liquid-1
    // record) is there besides the first.
    bool IsSecondPhasePresent(FenwixEnums::Phases type) const;
    bool IsIndexValid(int i) const { return i >= 0 && i < NumberOfComponents(); }

    // Values of the first phase of a type; -32767.0 (or null) without one.
    double GetTemperature(FenwixEnums::Phases type) const;
    double GetPressure(FenwixEnums::Phases type) const;
    double GetEnthalpy(FenwixEnums::Phases type) const;
    double GetEntropy(FenwixEnums::Phases type) const;
    double GetVolume(FenwixEnums::Phases type) const;
    double GetCompositionI(FenwixEnums::Phases type, int i) const;
    double* GetComposition(FenwixEnums::Phases type) const;
    // which 0: the first phase's fraction; which 1: the second liquid's
    // (asked as liquid 1; 0.0 for any other type). -32767.0 when the phase is missing.
    double GetPhaseFraction(FenwixEnums::Phases type, int which) const;
    // The second phase of the type, only when exactly two have it (the
    // second liquid for liquid 1).
    double GetSecondLiquidCompositionI(FenwixEnums::Phases type, int i) const;
    double* GetSecondLiquidComposition(FenwixEnums::Phases type) const;
    double FeedCompositionI(int i) const;
    double* FeedComposition() const;
    // The plain mean of component i over the liquid phases (first, second
    // and aqueous) that are not inactive; -32767.0 when there is none.
    double GetBulkLiqCompI(int i) const;
    void GetBulkLiqComp(double* out) const;

    // The index of the first phase of the type whose fraction the flash
    // fixes (-32767 for none), remembered as its location when asked.
    int SpecPhaseIdx(unsigned char remember);
    void ClearSpecPhaseLocation() { m_specPhaseLocation = -32767; }
    // Moves the phase of the fixed fraction back to the remembered index; false when nothing moved.
    bool RestoreSpecPhaseLocation();
    // The vapour phase's fraction; with normalise the other active phases
    // are scaled so that the fractions still sum to one. False without a
    // vapour phase.
    bool SetVapourPhaseFraction(double vf, unsigned char normalise);
    // Empties the phases with no positive fraction beyond the numbers of
    // liquids and vapours to keep (and any other type), then moves the
    // active phases forward.
    void RemoveTrivialPhasesExcept(int maxLiquids, int maxVapours);
    void RemoveTrivialPhasesExcept(FenwixEnums::Phases keep);

    bool StoreClassData(BinaryFile& file);
    // Reads versions 1 and 2 into fresh phases; on failure the record is left as it was.
    bool RecallClassData(BinaryFile& file);

    int GetVapourLocation() const { return m_vapourLocation; }
    void SetVapourLocation(int i) { m_vapourLocation = i; }
    int GetSpecPhaseType() const { return m_specPhaseType; }
    void SetSpecPhaseType(int type) { m_specPhaseType = type; }
    int GetSpecPhaseLocation() const { return m_specPhaseLocation; }
    unsigned char GetFlagByte() const { return m_flag; }
    void SetFlagByte(unsigned char flag) { m_flag = flag; }
    uint32_t GetFlagCount() const { return m_nFlags; }
    unsigned char* GetFlags() const { return m_flags; }

private:
    void Free();
    void CopyFrom(const FlashInfo& o);
    bool ValidPhaseIndex(int i) const { return i >= 1 && i <= m_n && m_phases && m_phases[i]; }
    // Component i of a phase's composition, -32767.0 outside it.
    double CompositionOf(const PhaseInfo* ph, int i) const;

    int m_vapourLocation = -32767;
    unsigned char* m_flags = nullptr;  // owned, m_nFlags of them
    uint32_t m_nFlags = 0;
    int m_n = 0;
    PropertyInfo* m_propertyInfo = nullptr;  // not owned
    PhaseInfo** m_phases = nullptr;          // owned, m_n + 1 owned phases
    int m_specPhaseType = FenwixEnums::NoPhaseType;
    unsigned char m_flag = 1;
    int m_specPhaseLocation = -32767;
};
