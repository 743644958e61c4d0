#include "calvex/InteractionParameters.h"

#include <memory>
#include <utility>

#include "calvex/CompoundCollection.h"
#include "calvex/PropertyManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPManager.h"
#include "oswin/Bstr.h"
#include "oswin/ComRegistry.h"

namespace calvex {

std::string IPModelNameOfKey(const std::string& key) {
    static const std::pair<const char*, const char*> kNames[] = {
        {"pr", "PR"},       {"srk", "SRK"},       {"kd", "SRK"},        {"zj", "SRK"},
        {"rk", "SRK"},      {"prsv", "PRSV"},     {"marg", "MARGULES"}, {"vanl", "VANLAAR"},
        {"wl", "WILSON"},   {"nrtl", "NRTL"},     {"uq", "UNIQUAC"},    {"cn", "CN"},
        {"gnrtl", "GNRTL"}, {"virial", "VIRIAL"}, {"hmix", "RKHMIX"},
    };
    for (const auto& row : kNames)
        if (key == row.first) return row.second;
    return key;
}

HRESULT NewInteractionParameters(PropertyManager* manager, BSTR model, IDispatch** parameters) {
    if (!parameters) return E_POINTER;
    *parameters = nullptr;
    const std::string name = plat::FromBstr(model).str();
    if (manager) manager->ApplyPendingParameters();
    if (!manager || !manager->FindIPSet(name)) return E_INVALIDARG;
    *parameters =
        static_cast<IDispatch*>(static_cast<IIPValueRead*>(new InteractionParameterSet(manager, name)));
    return S_OK;
}

HRESULT CompoundCollection::get_InteractionParameters(BSTR model, IDispatch** parameters) {
    if (!parameters) return E_POINTER;
    *parameters = nullptr;
    if (!m_ipSource) return E_UNEXPECTED;
    return NewInteractionParameters(m_ipSource, model, parameters);
}

// ---------------------------------------------------------------------------

InteractionParameterSet::InteractionParameterSet(PropertyManager* manager, std::string model)
    : m_manager(manager), m_model(std::move(model)) {
    static_cast<ICalvexPropertyManager*>(m_manager)->AddRef();
}

InteractionParameterSet::~InteractionParameterSet() {
    static_cast<ICalvexPropertyManager*>(m_manager)->Release();
}

namespace {

LONG LibraryPaneOf(const std::string& model, LONG pane) {
    // The framework orders the NRTL panes a_ij, b_ij, alpha and the
    // generalised NRTL panes A, B, E, F, G', C, D; the library's sets hold
    // a_ij, alpha, b_ij and A, B, C, D, E, F, G'.
    if (model == "NRTL" && (pane == 1 || pane == 2)) return 3 - pane;
    if (model == "GNRTL") {
        static const LONG kLibrary[] = {0, 1, 4, 5, 6, 2, 3};
        if (pane >= 0 && pane < 7) return kLibrary[pane];
    }
    return pane;
}

}  // namespace

IPInfo* InteractionParameterSet::Set(LONG& pane, LONG i, LONG j, HRESULT& hr) const {
    pane = LibraryPaneOf(IPModelNameOfKey(m_model), pane);
    IPInfo* ip = m_manager->FindIPSet(m_model);
    if (!ip) {
        hr = E_UNEXPECTED;
        return nullptr;
    }
    if (i < 0 || j < 0 || pane < 0 || i >= ip->GetNComponents() || j >= ip->GetNComponents() ||
        pane >= ip->GetVectorLength()) {
        hr = DISP_E_BADINDEX;
        return nullptr;
    }
    hr = S_OK;
    return ip;
}

HRESULT InteractionParameterSet::get_Value(LONG pane, LONG i, LONG j, double* value) {
    if (!value) return E_POINTER;
    HRESULT hr = S_OK;
    IPInfo* ip = Set(pane, i, j, hr);
    if (!ip) return hr;
    *value = ip->GetKij(i, j, pane);
    return S_OK;
}

HRESULT InteractionParameterSet::Write(LONG pane, LONG i, LONG j, double value, bool user) {
    HRESULT hr = S_OK;
    IPInfo* ip = Set(pane, i, j, hr);
    if (!ip) return hr;
    ip->PutKij(i, j, pane, value, user ? IPMethodUserSpecified : IPMethodCorrelation);
    m_manager->ParametersChanged();
    return S_OK;
}

HRESULT InteractionParameterSet::PutSpecifiedValue(LONG pane, LONG i, LONG j, double value) {
    return Write(pane, i, j, value, true);
}

HRESULT InteractionParameterSet::put_Value(LONG pane, LONG i, LONG j, double value) {
    return Write(pane, i, j, value, false);
}

HRESULT InteractionParameterSet::IsSpecified(LONG pane, LONG i, LONG j, int* specified) {
    if (!specified) return E_POINTER;
    HRESULT hr = S_OK;
    IPInfo* ip = Set(pane, i, j, hr);
    if (!ip) return hr;
    *specified = ip->IsUserStatus(i, j, pane) ? 1 : 0;
    return S_OK;
}

HRESULT InteractionParameterSet::get_Name(BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    IPInfo* ip = m_manager->FindIPSet(m_model);
    if (!ip) return E_UNEXPECTED;
    *name = plat::ToBstr(ip->GetName());
    return S_OK;
}

HRESULT InteractionParameterSet::ReloadAll(BSTR, ICompoundCollection*) {
    IPInfo* ip = m_manager->FindIPSet(m_model);
    ComponentManager* cm = ip ? ip->GetComponentManager() : nullptr;
    if (!ip || !cm || !cm->GetIPManager()) return E_UNEXPECTED;
    // A fresh read of the set's database over the same components; every
    // entry takes the database's value and status, which ends the user's marks.
    std::unique_ptr<IPInfo> fresh(cm->GetIPManager()->Get(ip->GetName(), 0, nullptr));
    if (!fresh || fresh->GetNComponents() != ip->GetNComponents() ||
        fresh->GetVectorLength() != ip->GetVectorLength())
        return E_FAIL;
    const int n = ip->GetNComponents();
    for (int k = 0; k < ip->GetVectorLength(); ++k)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (const double* from = fresh->IJK(i, j, k))
                    ip->VectorPut(i, j, k, *from, fresh->GetKijStatus(i, j, k));
    m_manager->ParametersChanged();
    return S_OK;
}

// ---------------------------------------------------------------------------

InteractionParameterManager::~InteractionParameterManager() {
    if (m_manager) m_manager->Release();
}

HRESULT InteractionParameterManager::SetPropertyManager(ICalvexPropertyManager* manager) {
    if (manager) manager->AddRef();
    if (m_manager) m_manager->Release();
    m_manager = manager;
    return S_OK;
}

HRESULT InteractionParameterManager::LoadIPs(ICompoundCollection* compounds, BSTR) {
    if (!m_manager) return E_UNEXPECTED;
    if (!compounds) return E_POINTER;
    // The sets of the packages' models are read from the databases for the
    // collection's compounds when the packages are built over them.
    ICalvexModelSet* models = nullptr;
    HRESULT hr = m_manager->QueryInterface(ICalvexModelSet::iid, reinterpret_cast<void**>(&models));
    if (hr != S_OK) return hr;
    hr = models->Complete(compounds);
    models->Release();
    return hr;
}

HRESULT InteractionParameterManager::SetIPsInPackages(ICompoundCollection*) {
    if (!m_manager) return E_UNEXPECTED;
    ICalvexModelSet* models = nullptr;
    HRESULT hr = m_manager->QueryInterface(ICalvexModelSet::iid, reinterpret_cast<void**>(&models));
    if (hr != S_OK) return hr;
    hr = models->FinishModels();
    models->Release();
    return hr;
}

void RegisterIPManagerClass() {
    plat::ComRegistry::Register(CLSID_CalvexIPManager, []() -> IUnknown* {
        return static_cast<ICalvexIPManager*>(new InteractionParameterManager);
    });
}

}  // namespace calvex
