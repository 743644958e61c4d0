// The framework's phase collection: the overall phase of a flash and the
// phases it splits into.
#pragma once
#include "oswin/Unknown.h"

struct ICompoundCollection;
struct ICalvexPhase;

// A phase collection; also answers IPhaseRegistration (Phase.h), which binds
// every phase it holds to a property-id registry.
constexpr CLSID CLSID_CalvexPhaseCollection = GuidFrom("5E0C9A3B-7D21-4F6E-A8B4-2C93D1E07F55");

struct IPhaseCollection : IDispatch {
    static constexpr IID iid = GuidFrom("B8E5F0C2-3A6D-4E19-9C77-0D4A2B61E3F8");
    // Makes the collection hold nPhases result phases (at least 1) over the
    // compounds (null: none bound); flag is recorded. The overall phase is
    // kept; result phases beyond nPhases are dropped. E_INVALIDARG for
    // nPhases below 1.
    virtual HRESULT SetUp(ICompoundCollection* compounds, LONG nPhases, LONG flag) = 0;
    virtual HRESULT get_NumberOfPhases(LONG* n) = 0;
    // Result phase k (from 0), AddRef'd for the caller; DISP_E_BADINDEX outside.
    virtual HRESULT GetPhase(LONG k, IDispatch** phase) = 0;
    // The overall phase, AddRef'd for the caller; the two values are recorded.
    virtual HRESULT GetOverallPhase(LONG which, LONG flag, IDispatch** phase) = 0;
    // Calculation options of the framework; recorded.
    virtual HRESULT SetOption(LONG option) = 0;

protected:
    ~IPhaseCollection() = default;
};
