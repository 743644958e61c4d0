// The framework's property ids and its property manager. Property ids are
// numbers the framework hands out by name; the manager evaluates an id on a
// phase, which then holds the value.
#pragma once
#include "oswin/Unknown.h"

struct ICompoundCollection;
class ComponentManager;

// The process-wide registry of property ids.
struct IPropertyEnumerationRegistry : IDispatch {
    static constexpr IID iid = GuidFrom("09ABD795-36D7-CFB0-D3D3-265791EFBC9E");
    // The id of a property name; E_INVALIDARG when the name is unknown.
    virtual HRESULT LookupId(BSTR name, LONG* id) = 0;
    // The name of an id (a new BSTR for the caller); E_INVALIDARG for an unknown id.
    virtual HRESULT GetName(LONG id, BSTR* name) = 0;

protected:
    ~IPropertyEnumerationRegistry() = default;
};

// The property manager: evaluation and set-up.
struct ICalvexPropertyManager : IDispatch {
    static constexpr IID iid = GuidFrom("4F100617-4D8A-6149-7EF9-B014737F6C68");
    // Calculates property id on the phase (a phase object of the framework)
    // and leaves the value on the phase. 0x80040610 when no model of the
    // manager answers that property for the phase.
    virtual HRESULT Evaluate(LONG id, IDispatch* phase) = 0;
    virtual HRESULT SetRegistry(IPropertyEnumerationRegistry* registry) = 0;
    // The interaction-parameter object of a model, AddRef'd for the caller.
    virtual HRESULT get_InteractionParameters(BSTR model, IDispatch** parameters) = 0;

protected:
    ~ICalvexPropertyManager() = default;
};

// The face under which a property package has the manager evaluate.
using ICalvexProperty = ICalvexPropertyManager;

// The second interface of the property manager, held for the life of the
// framework's objects of a fluid package.
struct ICalvexPropertyManagerAux : IDispatch {
    static constexpr IID iid = GuidFrom("6477E1DE-B332-3821-73E8-B87C7C8319D0");
    virtual HRESULT SetCompoundCollection(ICompoundCollection* collection) = 0;
    // Finishes the models over the current compounds.
    virtual HRESULT Finish() = 0;

protected:
    ~ICalvexPropertyManagerAux() = default;
};

// The stand-in framework computes with the library's own models: a fluid
// package hands its property manager the component manager whose components
// and interaction-parameter sets the models are finished over, so that the
// framework, the package and the host see one set of parameters. Null gives
// the manager back its own components, made from the compound collection.
struct ICalvexCaseComponents : IDispatch {
    static constexpr IID iid = GuidFrom("5B0C2E71-8D34-4A6F-9E21-7C3A1D50B8E4");
    virtual HRESULT SetCaseComponentManager(ComponentManager* components) = 0;

protected:
    ~ICalvexCaseComponents() = default;
};

// Evaluate's result when no model answers the property for the phase.
constexpr HRESULT CALVEX_E_PROPERTYNOTREGISTERED = static_cast<HRESULT>(0x80040610u);
// A property that has no id in the registry.
constexpr HRESULT CALVEX_E_NOPROPERTYID = static_cast<HRESULT>(0x80040614u);
// A model that could not calculate the property at the phase's state.
constexpr HRESULT CALVEX_E_PROPERTYFAILED = static_cast<HRESULT>(0x8004067Cu);
