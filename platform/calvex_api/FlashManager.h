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
