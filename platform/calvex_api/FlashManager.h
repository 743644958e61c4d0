// The framework's flash manager, as a property package holds it.
#pragma once
#include "oswin/Unknown.h"

struct ICalvexPropertyManager;

struct IFlashManager : IDispatch {
    static constexpr IID iid = GuidFrom("483EF9D6-4573-CC92-9460-07AC0C45E367");
    virtual HRESULT Initialize(ICalvexPropertyManager* manager) = 0;
    // Flashes the overall phase of a phase collection into its phases. What
    // is specified is read from the values put on the overall phase since the
    // last flash (temperature, pressure, enthalpy, entropy, phase fraction,
    // homotopy value); they are cleared when the flash reads them. On S_OK
    // the overall phase holds the flash temperature and pressure and the
    // existing phases their type, fraction and composition; a failure leaves
    // the result phases marked absent and returns one of the codes below.
    virtual HRESULT Flash(IDispatch* phaseCollection) = 0;
    // What the last failed flash reached: the bound passed (T in K or P in
    // kPa) for the codes of a search bound, the feed's critical point for
    // CALVEX_E_FLASHABOVECRITICAL, the boundary for
    // CALVEX_E_FLASHREGIONBOUNDARY, and the largest ln f difference between
    // the phases for CALVEX_E_FLASHNOTCONVERGED; -32767.0 where not known.
    virtual HRESULT GetFailureDetail(double* T, double* P, double* residual) {
        if (T) *T = -32767.0;
        if (P) *P = -32767.0;
        if (residual) *residual = -32767.0;
        return E_NOTIMPL;
    }
    // For CALVEX_E_FLASHFRACTIONJUMPS: the vapour fraction just below and
    // just above the jump (in the direction of rising T or P).
    virtual HRESULT GetFailureFractions(double* below, double* above) {
        if (below) *below = -32767.0;
        if (above) *above = -32767.0;
        return E_NOTIMPL;
    }

protected:
    ~IFlashManager() = default;
};

// The flash did not converge within its iteration limits.
constexpr HRESULT CALVEX_E_FLASHNOTCONVERGED = static_cast<HRESULT>(0x80040674u);
// The specified state cannot be reached inside the temperature and pressure
// ranges of the flash settings (above the critical point, no saturation).
constexpr HRESULT CALVEX_E_FLASHOUTOFREACH = static_cast<HRESULT>(0x80040678u);
// A model could not calculate a property the flash needs
// (CALVEX_E_PROPERTYFAILED, PropertyManager.h): 0x8004067C.
// A phase the specified state requires is absent (a vapour fraction with no
// vapour-liquid split at any temperature, no composition).
constexpr HRESULT CALVEX_E_FLASHPHASEABSENT = static_cast<HRESULT>(0x80040680u);
// The values given name no flash the manager supports.
constexpr HRESULT CALVEX_E_FLASHUNSUPPORTED = static_cast<HRESULT>(0x80040684u);
// The point lies below the lowest search temperature of the flash settings
// (the bound in GetFailureDetail's T).
constexpr HRESULT CALVEX_E_FLASHBELOWTMIN = static_cast<HRESULT>(0x80040688u);
// The point lies above the highest search temperature (the bound in T).
constexpr HRESULT CALVEX_E_FLASHABOVETMAX = static_cast<HRESULT>(0x8004068Cu);
// The point lies below the lowest search pressure (the bound in P).
constexpr HRESULT CALVEX_E_FLASHBELOWPMIN = static_cast<HRESULT>(0x80040690u);
// The point lies above the highest search pressure (the bound in P).
constexpr HRESULT CALVEX_E_FLASHABOVEPMAX = static_cast<HRESULT>(0x80040694u);
// No such state: complete flashes across the whole search range never give
// the vapour fraction asked for (the feed lies outside its envelope there).
constexpr HRESULT CALVEX_E_FLASHNOSUCHSTATE = static_cast<HRESULT>(0x80040698u);
// No bubble point: the temperature given lies above the feed's critical
// temperature, where its bubble curve ends (the critical point in T and P).
constexpr HRESULT CALVEX_E_FLASHABOVECRITICAL = static_cast<HRESULT>(0x8004069Cu);
// No such state: the value asked for falls in the step that the model's
// equations make at the boundary between two of their regions, and no state
// on either side has it (the boundary in T and P).
constexpr HRESULT CALVEX_E_FLASHREGIONBOUNDARY = static_cast<HRESULT>(0x800406A0u);
// No such state within the limit on the number of phases: no state the
// limit allows has the values asked for, and where the search went the
// stable state has a further phase that the limit keeps out.
constexpr HRESULT CALVEX_E_FLASHLIMITKEEPSPHASE = static_cast<HRESULT>(0x800406A4u);
// No such state: the vapour fraction jumps where the request's line crosses
// the place where the lighter phase of one split changes its name (or a
// binary's three-phase line under a limit of two phases), and the value asked
// for lies in the jump (the place in T and P, the fractions either side in
// GetFailureFractions).
constexpr HRESULT CALVEX_E_FLASHFRACTIONJUMPS = static_cast<HRESULT>(0x800406A8u);
// No such state: along the request's line the feed never forms the phase of
// a bubble or dew point heading the request's way (a bubble point heated or
// let down in pressure, a dew point cooled or compressed); where the flashes
// pass the vapour fraction asked for, the phase vanishes heading on (the
// first such place in T and P).
constexpr HRESULT CALVEX_E_FLASHPHASEVANISHES = static_cast<HRESULT>(0x800406ACu);
// No such state to be told: heading the request's way the feed first splits
// at its critical point, where the phase that forms is the feed itself,
// neither lighter nor denser, so no bubble or dew point can be told there;
// an edge further on is not the point asked for (the critical point in T
// and P).
constexpr HRESULT CALVEX_E_FLASHCRITICALFIRST = static_cast<HRESULT>(0x800406B0u);
