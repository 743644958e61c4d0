// The framework's interaction-parameter models: the name of the model of a
// library parameter set, the object that faces the set a property manager's
// packages compute with (read, the user's value, whether it is the user's,
// a default write, a reload from the databases), and the interaction-
// parameter manager that loads the sets of the packages' models.
#pragma once
#include <string>

#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "oswin/ComObject.h"

class IPInfo;

namespace calvex {

class PropertyManager;

// Enters the interaction-parameter manager in the COM class registry.
void RegisterIPManagerClass();

// The framework's model name of a library parameter-set key: "pr" "PR";
// "srk", "kd", "zj", "rk" "SRK"; "prsv" "PRSV"; "marg" "MARGULES"; "vanl"
// "VANLAAR"; "wl" "WILSON"; "nrtl" "NRTL"; "uq" "UNIQUAC"; "cn" "CN";
// "gnrtl" "GNRTL"; "virial" "VIRIAL"; "hmix" "RKHMIX"; any other key as it is.
std::string IPModelNameOfKey(const std::string& key);

// The interaction-parameter object of a model (or set key) of the manager's
// loaded packages (AddRef'd for the caller). Reads and writes go to the
// very set the packages compute with, and a write makes every package take
// it up before its next evaluation. E_INVALIDARG, with *parameters null,
// when no loaded package uses a set of that model.
HRESULT NewInteractionParameters(PropertyManager* manager, BSTR model, IDispatch** parameters);

class InteractionParameterSet
    : public plat::ComObject<InteractionParameterSet, IIPValueRead, IIPSpecifiedValue, IIPSpecification,
                             IIPValueWrite, IIPReload, IIPSetName> {
public:
    // Holds a reference to the manager.
    InteractionParameterSet(PropertyManager* manager, std::string model);
    ~InteractionParameterSet() override;

    HRESULT get_Value(LONG pane, LONG i, LONG j, double* value) override;
    HRESULT PutSpecifiedValue(LONG pane, LONG i, LONG j, double value) override;
    HRESULT IsSpecified(LONG pane, LONG i, LONG j, int* specified) override;
    HRESULT put_Value(LONG pane, LONG i, LONG j, double value) override;
    HRESULT ReloadAll(BSTR databasesPath, ICompoundCollection* compounds) override;
    // The key of the set the object faces.
    HRESULT get_Name(BSTR* name) override;

private:
    // The set with (pane, i, j) inside it, pane turned into the library's
    // pane of the framework's (the NRTL and generalised NRTL panes are
    // ordered differently); null otherwise (hr says why).
    IPInfo* Set(LONG& pane, LONG i, LONG j, HRESULT& hr) const;
    HRESULT Write(LONG pane, LONG i, LONG j, double value, bool user);

    PropertyManager* m_manager;
    std::string m_model;
};

class InteractionParameterManager : public plat::ComObject<InteractionParameterManager, ICalvexIPManager> {
public:
    ~InteractionParameterManager() override;
    HRESULT SetPropertyManager(ICalvexPropertyManager* manager) override;
    HRESULT LoadIPs(ICompoundCollection* compounds, BSTR databasesPath) override;
    HRESULT SetIPsInPackages(ICompoundCollection* compounds) override;

private:
    ICalvexPropertyManager* m_manager = nullptr;  // one reference held
};

}  // namespace calvex
