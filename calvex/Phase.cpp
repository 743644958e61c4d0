#include "calvex/Phase.h"

#include "calvex/ComHold.h"
#include "calvex/PropertyIds.h"
#include "calvex/RealArray.h"
#include "calvex/StandInCompound.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/RealArray.h"
#include "components/ComponentInfo.h"

namespace calvex {
namespace {

HRESULT Read(double v, double* out) {
    if (!out) return E_POINTER;
    if (v == -32767.0) return E_FAIL;
    *out = v;
    return S_OK;
}

}  // namespace

Phase::~Phase() {
    for (auto& entry : m_values) VariantClear(&entry.second);
    Hold<ICompoundCollection>(m_compounds, nullptr);
    Hold<IPropertyEnumerationRegistry>(m_registry, nullptr);
}

HRESULT Phase::PutDouble(LONG id, double v) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = v;
    return PutValue(id, &value);
}

HRESULT Phase::put_Temperature(double T) {
    m_temperature = T;
    return S_OK;
}

HRESULT Phase::get_Temperature(double* T) {
    return Read(m_temperature, T);
}

HRESULT Phase::put_Pressure(double P) {
    m_pressure = P;
    return S_OK;
}

HRESULT Phase::get_Pressure(double* P) {
    return Read(m_pressure, P);
}

HRESULT Phase::put_PhaseFraction(double fraction) {
    m_fraction = fraction;
    return S_OK;
}

HRESULT Phase::get_PhaseFraction(double* fraction) {
    return Read(m_fraction, fraction);
}

HRESULT Phase::put_Enthalpy(double H) {
    return PutDouble(FindPropertyId("Enthalpy"), H);
}

HRESULT Phase::put_Entropy(double S) {
    return PutDouble(FindPropertyId("Entropy"), S);
}

HRESULT Phase::put_Homotopy(double lambda) {
    m_homotopy = lambda;
    return S_OK;
}

HRESULT Phase::put_PhaseType(LONG code) {
    m_type = code;
    return S_OK;
}

HRESULT Phase::get_PhaseType(LONG* code) {
    if (!code) return E_POINTER;
    *code = m_type;
    return S_OK;
}

HRESULT Phase::get_Exists(LONG* exists) {
    if (!exists) return E_POINTER;
    *exists = m_exists ? 1 : 0;
    return S_OK;
}

HRESULT Phase::SetComposition(IRealArray* x) {
    if (!x) return E_POINTER;
    LONG n = 0;
    HRESULT hr = x->get_Size(&n);
    if (hr != S_OK) return hr;
    std::vector<double> values(static_cast<size_t>(n));
    hr = x->GetValues(n, values.data());
    if (hr != S_OK) return hr;
    m_composition = std::move(values);
    return S_OK;
}

HRESULT Phase::GetComposition(IRealArray* x) {
    if (!x) return E_POINTER;
    const LONG n = static_cast<LONG>(m_composition.size());
    const HRESULT hr = x->put_Size(n);
    if (hr != S_OK) return hr;
    return x->SetValues(n, m_composition.data());
}

Phase::FlashMarkers Phase::TakeFlashMarkers() {
    FlashMarkers m{m_temperature, m_pressure, m_fraction, -32767.0, -32767.0, m_homotopy};
    const LONG hId = FindPropertyId("Enthalpy");
    const LONG sId = FindPropertyId("Entropy");
    for (auto it = m_values.begin(); it != m_values.end(); ++it) {
        if (it->second.vt != VT_R8) continue;
        if (it->first == hId) m.H = it->second.dblVal;
        if (it->first == sId) m.S = it->second.dblVal;
    }
    m_temperature = m_pressure = m_fraction = m_homotopy = -32767.0;
    ClearValues();
    return m;
}

void Phase::ClearValues() {
    for (auto& entry : m_values) VariantClear(&entry.second);
    m_values.clear();
}

HRESULT Phase::SetOption(LONG option) {
    m_options.push_back(option);
    return S_OK;
}

HRESULT Phase::Finalize(ICompoundCollection* compounds) {
    Hold(m_compounds, compounds);
    return S_OK;
}

HRESULT Phase::Register(IPropertyEnumerationRegistry* registry) {
    Hold(m_registry, registry);
    return S_OK;
}

HRESULT Phase::GetValue(LONG id, VARIANT* value) {
    if (!value) return E_POINTER;
    const char* name = PropertyIdName(id);
    if (!name) return E_INVALIDARG;
    const std::string which = name;
    double v = -32767.0;
    if (which == "Temperature" || which == "Pressure" || which == "PhaseFraction") {
        v = which == "Temperature" ? m_temperature : which == "Pressure" ? m_pressure : m_fraction;
        if (v == -32767.0) return E_FAIL;
        VariantClear(value);
        value->vt = VT_R8;
        value->dblVal = v;
        return S_OK;
    }
    // Molecular weight and mass fractions are the phase's own, from the
    // compounds' molecular weights; no model evaluates them.
    FenwixEnums::MajorProperty major = FenwixEnums::Volume;
    if (PropertyIdMajor(id, major) && (major == FenwixEnums::MoleWeight || major == FenwixEnums::MassFrac))
        return MassValue(major == FenwixEnums::MassFrac, value);
    auto it = m_values.find(id);
    if (it == m_values.end()) return E_FAIL;
    return VariantCopy(value, &it->second);
}

HRESULT Phase::MassWeights(std::vector<double>& xm) const {
    if (!m_compounds) return E_FAIL;
    LONG n = 0;
    HRESULT hr = m_compounds->GetNumberOfCompounds(&n);
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    if (n < 0 || static_cast<size_t>(n) != m_composition.size()) return E_FAIL;
    std::vector<double> weights(static_cast<size_t>(n));
    for (LONG i = 0; i < n; ++i) {
        IBasicCompound* compound = nullptr;
        hr = m_compounds->GetBasicCompound(i, &compound);
        if (hr != S_OK || !compound) return FAILED(hr) ? hr : E_FAIL;
        ComponentInfo* shadow = StandInCompound::ShadowOf(compound);
        const double mw = shadow ? shadow->BasicGet(FenwixEnums::MolecularWeight) : -32767.0;
        compound->Release();
        const double x = m_composition[static_cast<size_t>(i)];
        // kg/kmol; an empty or non-positive one is no molecular weight.
        if (!(mw > 0.0) || x == -32767.0) return CALVEX_E_PROPERTYFAILED;
        weights[static_cast<size_t>(i)] = x * mw;
    }
    xm = std::move(weights);
    return S_OK;
}

HRESULT Phase::MassValue(bool fractions, VARIANT* value) const {
    std::vector<double> xm;
    const HRESULT hr = MassWeights(xm);
    if (hr != S_OK) return hr;
    double sum = 0.0;
    for (double v : xm) sum += v;
    if (!(sum > 0.0)) return CALVEX_E_PROPERTYFAILED;
    VariantClear(value);
    if (!fractions) {
        value->vt = VT_R8;
        value->dblVal = sum;
        return S_OK;
    }
    for (double& v : xm) v /= sum;
    // The variant holds the new array's one reference.
    value->vt = VT_DISPATCH;
    value->pdispVal = new RealArray(std::move(xm));
    return S_OK;
}

HRESULT Phase::PutValue(LONG id, const VARIANT* value) {
    if (!value) return E_POINTER;
    if (!PropertyIdName(id)) return E_INVALIDARG;
    VARIANT copy;
    VariantInit(&copy);
    const HRESULT hr = VariantCopy(&copy, value);
    if (hr != S_OK) return hr;
    auto it = m_values.find(id);
    if (it != m_values.end()) {
        VariantClear(&it->second);
        it->second = copy;
    } else {
        m_values.emplace(id, copy);
    }
    return S_OK;
}

}  // namespace calvex
