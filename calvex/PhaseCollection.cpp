#include "calvex/PhaseCollection.h"

#include "calvex/ComHold.h"
#include "calvex/Phase.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/PropertyManager.h"

namespace calvex {
namespace {

IDispatch* AsDispatch(Phase* p) {
    return static_cast<IDispatch*>(static_cast<ICalvexPhase*>(p));
}

}  // namespace

PhaseCollection::PhaseCollection() : m_overall(new Phase) {}

PhaseCollection::~PhaseCollection() {
    for (Phase* p : m_phases) p->Release();
    m_overall->Release();
    Hold<ICompoundCollection>(m_compounds, nullptr);
    Hold<IPropertyEnumerationRegistry>(m_registry, nullptr);
}

HRESULT PhaseCollection::SetUp(ICompoundCollection* compounds, LONG nPhases, LONG flag) {
    if (nPhases < 1) return E_INVALIDARG;
    m_options.push_back(flag);
    Hold(m_compounds, compounds);
    while (static_cast<LONG>(m_phases.size()) > nPhases) {
        m_phases.back()->Release();
        m_phases.pop_back();
    }
    while (static_cast<LONG>(m_phases.size()) < nPhases) m_phases.push_back(new Phase);
    HRESULT hr = m_overall->Finalize(compounds);
    for (Phase* p : m_phases) {
        if (hr != S_OK) break;
        hr = p->Finalize(compounds);
        if (hr == S_OK && m_registry) hr = p->Register(m_registry);
    }
    return hr;
}

HRESULT PhaseCollection::get_NumberOfPhases(LONG* n) {
    if (!n) return E_POINTER;
    *n = static_cast<LONG>(m_phases.size());
    return S_OK;
}

HRESULT PhaseCollection::GetPhase(LONG k, IDispatch** phase) {
    if (!phase) return E_POINTER;
    *phase = nullptr;
    if (k < 0 || k >= static_cast<LONG>(m_phases.size())) return DISP_E_BADINDEX;
    *phase = AsDispatch(m_phases[static_cast<size_t>(k)]);
    (*phase)->AddRef();
    return S_OK;
}

HRESULT PhaseCollection::GetOverallPhase(LONG which, LONG flag, IDispatch** phase) {
    if (!phase) return E_POINTER;
    m_options.push_back(which);
    m_options.push_back(flag);
    *phase = AsDispatch(m_overall);
    (*phase)->AddRef();
    return S_OK;
}

HRESULT PhaseCollection::SetOption(LONG option) {
    m_options.push_back(option);
    return S_OK;
}

HRESULT PhaseCollection::Register(IPropertyEnumerationRegistry* registry) {
    Hold(m_registry, registry);
    HRESULT hr = m_overall->Register(registry);
    for (Phase* p : m_phases)
        if (hr == S_OK) hr = p->Register(registry);
    return hr;
}

}  // namespace calvex
