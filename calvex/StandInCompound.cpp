#include "calvex/StandInCompound.h"

#include <algorithm>

#include "calvex/RealArray.h"
#include "components/ComponentCOM.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/COMPropertyMaps.h"
#include "oswin/ComRegistry.h"

using namespace FenwixEnums;

namespace calvex {

namespace {

constexpr double kEmpty = ComponentInfo::kEmpty;

// The framework reads its compounds from the process's component database:
// the finished record of the id, or none while no database is open.
CompoundSource& Source() {
    static CompoundSource source = [](const Text&, long id) -> ComponentInfo* {
        ComponentDBManager* db = FluidPackageManager::CompDBMan;
        return db ? db->GetAndFinish(id) : nullptr;
    };
    return source;
}

HRESULT PutText(BSTR* out, const Text& text) {
    if (!out) return E_POINTER;
    *out = plat::ToBstr(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <class T>
HRESULT PutValue(T* out, T value) {
    if (!out) return E_POINTER;
    *out = value;
    return S_OK;
}

// The exchanged names of one kind, in index order.
std::vector<const char*> NamesOfKind(LONG kind) {
    std::vector<const char*> names;
    const int count = kind == CompoundPointProperty ? TIndCount : TDepCount;
    for (int i = 0; i < count; ++i) {
        const char* name = kind == CompoundPointProperty ? plat::TIndCOMName(i) : plat::TDepCOMName(i);
        if (*name) names.push_back(name);
    }
    return names;
}

// The values of an array the library handed in.
template <class Array, class Value>
HRESULT ReadArray(IDispatch* array, std::vector<Value>& out) {
    plat::ComRef<Array> values;
    HRESULT hr = plat::Query(array, values);
    if (FAILED(hr)) return hr;
    LONG n = 0;
    if ((hr = values->get_Size(&n)) != S_OK) return hr;
    out.assign(static_cast<size_t>(std::max<LONG>(n, 0)), Value{});
    return n > 0 ? values->GetValues(n, out.data()) : S_OK;
}

}  // namespace

void RegisterCompoundClasses() {
    plat::ComRegistry::Register(
        CLSID_BasicCompound, []() -> IUnknown* { return static_cast<IBasicCompound*>(new StandInCompound); });
    plat::ComRegistry::Register(CLSID_IntArray,
                                []() -> IUnknown* { return static_cast<IIntArray*>(new IntArray); });
}

CompoundSource SetCompoundSource(CompoundSource source) {
    CompoundSource old = std::move(Source());
    Source() = std::move(source);
    return old;
}

// ---------------------------------------------------------------------------
// Integer array

HRESULT IntArray::put_Size(LONG n) {
    if (n < 0) return E_INVALIDARG;
    m_values.assign(static_cast<size_t>(n), 0);
    return S_OK;
}

HRESULT IntArray::get_Size(LONG* n) {
    return PutValue(n, static_cast<LONG>(m_values.size()));
}

HRESULT IntArray::SetValues(LONG n, const LONG* values) {
    if (n < 0 || static_cast<size_t>(n) > m_values.size()) return E_INVALIDARG;
    if (n > 0 && !values) return E_POINTER;
    std::copy(values, values + n, m_values.begin());
    return S_OK;
}

HRESULT IntArray::GetValues(LONG n, LONG* values) {
    if (n < 0 || static_cast<size_t>(n) > m_values.size()) return E_INVALIDARG;
    if (n > 0 && !values) return E_POINTER;
    std::copy(m_values.begin(), m_values.begin() + n, values);
    return S_OK;
}

HRESULT IntArray::get_IthValue(LONG i, LONG* value) {
    if (!value) return E_POINTER;
    if (i < 0 || static_cast<size_t>(i) >= m_values.size()) return DISP_E_BADINDEX;
    *value = m_values[static_cast<size_t>(i)];
    return S_OK;
}

HRESULT IntArray::Reset() {
    m_values.clear();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Compound

StandInCompound::StandInCompound() : m_shadow(new ComponentInfo(nullptr, Text())) {
    m_shadow->SetPrivateRecord(true);
    m_shadow->SetToEmpty();
}

StandInCompound::~StandInCompound() = default;

ComponentInfo* StandInCompound::ShadowOf(IUnknown* compound) {
    plat::ComRef<IBasicCompound> basic;
    if (FAILED(plat::Query(compound, basic))) return nullptr;
    auto* self = dynamic_cast<StandInCompound*>(basic.Get());
    return self ? self->Shadow() : nullptr;
}

HRESULT StandInCompound::InitMethod(BSTR databasesPath, LONG id) {
    if (!Source()) return E_FAIL;
    ComponentInfo* found = Source()(plat::FromBstr(databasesPath), id);
    if (!found) return E_FAIL;
    std::unique_ptr<ComponentInfo> shadow(found->Clone(nullptr));
    shadow->SetPrivateRecord(true);
    m_shadow = std::move(shadow);
    m_derived.clear();
    return 1;
}

std::vector<Text> StandInCompound::Names() const {
    std::vector<Text> names;
    for (int i = 0; i < m_shadow->NameGetNumber(); ++i) names.push_back(m_shadow->NameGet(i));
    return names;
}

void StandInCompound::SetNames(const std::vector<Text>& names) {
    m_shadow->RemoveAllNames();
    for (const Text& name : names) m_shadow->NameAdd(new Text(name));
}

// Identity (read)

HRESULT StandInCompound::get_MerovanceID(LONG* id) {
    return PutValue(id, static_cast<LONG>(m_shadow->IdGet()));
}

HRESULT StandInCompound::get_Name(BSTR* name) {
    return PutText(name, m_shadow->NameGet(0));
}

HRESULT StandInCompound::get_NumberOfSynonyms(LONG* n) {
    return PutValue(n, static_cast<LONG>(std::max(m_shadow->NameGetNumber() - 1, 0)));
}

HRESULT StandInCompound::get_Synonym(LONG i, BSTR* name) {
    if (i < 0 || i + 1 >= m_shadow->NameGetNumber()) return E_INVALIDARG;
    return PutText(name, m_shadow->NameGet(i + 1));
}

HRESULT StandInCompound::get_ChemicalFormula(BSTR* formula) {
    return PutText(formula, m_shadow->FormulaGet());
}

HRESULT StandInCompound::get_CASN(BSTR* casn) {
    return PutText(casn, m_shadow->CASNGet());
}

HRESULT StandInCompound::get_DIPPR(LONG* n) {
    return PutValue(n, static_cast<LONG>(m_shadow->DIPPRGet()));
}

HRESULT StandInCompound::get_DDB(LONG* n) {
    return PutValue(n, static_cast<LONG>(m_shadow->DDBGet()));
}

HRESULT StandInCompound::get_PPDS(LONG* n) {
    return PutValue(n, static_cast<LONG>(m_shadow->PPDSGet()));
}

HRESULT StandInCompound::get_Family(LONG* family) {
    return PutValue(family, static_cast<LONG>(m_shadow->FamilyGet()));
}

HRESULT StandInCompound::get_NonCondensable(VARIANT_BOOL* flag) {
    return PutValue(flag, m_shadow->IsHenry() == 1 ? VARIANT_TRUE : VARIANT_FALSE);
}

// Identity (write)

HRESULT StandInCompound::put_MerovanceID(LONG id) {
    m_shadow->IdPut(id);
    return S_OK;
}

HRESULT StandInCompound::put_Name(BSTR name) {
    std::vector<Text> names = Names();
    if (names.empty()) names.emplace_back();
    names[0] = plat::FromBstr(name);
    SetNames(names);
    return S_OK;
}

HRESULT StandInCompound::put_CASN(BSTR casn) {
    m_shadow->CASNPut(plat::FromBstr(casn));
    return S_OK;
}

HRESULT StandInCompound::put_ChemicalFormula(BSTR formula) {
    m_shadow->FormulaPut(plat::FromBstr(formula));
    return S_OK;
}

HRESULT StandInCompound::put_NumberOfSynonyms(LONG n) {
    if (n < 0) return E_INVALIDARG;
    std::vector<Text> names = Names();
    if (names.empty()) names.emplace_back();
    names.resize(static_cast<size_t>(n) + 1);
    SetNames(names);
    return S_OK;
}

HRESULT StandInCompound::put_Synonym(LONG i, BSTR name) {
    std::vector<Text> names = Names();
    if (names.empty()) names.emplace_back();
    const LONG count = static_cast<LONG>(names.size()) - 1;
    if (i < 0 || i > count) return E_INVALIDARG;
    if (i == count) names.emplace_back();
    names[static_cast<size_t>(i) + 1] = plat::FromBstr(name);
    SetNames(names);
    return S_OK;
}

HRESULT StandInCompound::put_PPDS(LONG n) {
    m_shadow->PPDSPut(n);
    return S_OK;
}

HRESULT StandInCompound::put_DDB(LONG n) {
    m_shadow->DDBPut(n);
    return S_OK;
}

HRESULT StandInCompound::put_DIPPR(LONG n) {
    m_shadow->DIPPRPut(n);
    return S_OK;
}

HRESULT StandInCompound::put_Family(LONG family) {
    m_shadow->FamilyPut(static_cast<ChemicalFamily>(family));
    return S_OK;
}

HRESULT StandInCompound::put_NonCondensable(VARIANT_BOOL flag) {
    m_shadow->SetHenry(flag == VARIANT_TRUE ? 1 : 0);
    return S_OK;
}

// UNIFAC groups

HRESULT StandInCompound::get_UNIFAC1NumberOfGroups(LONG* n) {
    return PutValue(n, static_cast<LONG>(m_shadow->GetNumberOfGroups()));
}

HRESULT StandInCompound::get_UNIFACQ1Groups(IDispatch** atomicGroups, IDispatch** numberGroups) {
    if (!atomicGroups || !numberGroups) return E_POINTER;
    const int n = m_shadow->GetNumberOfGroups();
    auto* atomic = new IntArray;
    auto* number = new IntArray;
    atomic->put_Size(n);
    number->put_Size(n);
    std::vector<LONG> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        a[static_cast<size_t>(i)] = m_shadow->GetAtomicGroup(i);
        b[static_cast<size_t>(i)] = m_shadow->GetNumberGroup(i);
    }
    atomic->SetValues(n, a.data());
    number->SetValues(n, b.data());
    *atomicGroups = atomic;
    *numberGroups = number;
    return S_OK;
}

HRESULT StandInCompound::put_UNIFAC1Groups(LONG n, IDispatch* atomicGroups, IDispatch* numberGroups) {
    if (n < 0) return E_INVALIDARG;
    std::vector<LONG> atomic, number;
    HRESULT hr = ReadArray<IIntArray>(atomicGroups, atomic);
    if (hr == S_OK) hr = ReadArray<IIntArray>(numberGroups, number);
    if (hr != S_OK) return hr;
    if (atomic.size() < static_cast<size_t>(n) || number.size() < static_cast<size_t>(n)) return E_INVALIDARG;
    m_shadow->CreateUnifacGroups(static_cast<unsigned>(n));
    for (LONG i = 0; i < n; ++i) {
        m_shadow->SetAtomicGroup(i, atomic[static_cast<size_t>(i)]);
        m_shadow->SetNumberGroup(i, number[static_cast<size_t>(i)]);
    }
    return S_OK;
}

// Properties

HRESULT StandInCompound::GetPropertyValue(BSTR name, double T, double P, LONG, LONG* status, double* value) {
    if (!status || !value) return E_POINTER;
    const Text key = plat::FromBstr(name);
    if (const int i = plat::TIndOfCOMName(key); i >= 0) {
        *value = m_shadow->BasicGet(static_cast<TInd>(i));
    } else if (const int t = plat::TDepOfCOMName(key); t >= 0) {
        *value = m_shadow->EquationGet(static_cast<TDep>(t), T, P);
    } else {
        return E_INVALIDARG;
    }
    *status = 0;
    return S_OK;
}

HRESULT StandInCompound::GetEquationProperty(BSTR name, LONG* type, double* Tmin, double* Tmax, double* Pmin,
                                             double* Pmax, IDispatch** coefficients) {
    if (!type || !Tmin || !Tmax || !Pmin || !Pmax || !coefficients) return E_POINTER;
    const Text key = plat::FromBstr(name);
    const int t = plat::TDepOfCOMName(key);
    if (t < 0) {
        const auto derived = m_derived.find(key.str());
        if (derived == m_derived.end()) return E_INVALIDARG;
        const DerivedEquation& e = derived->second;
        *type = e.type;
        *Tmin = e.Tmin;
        *Tmax = e.Tmax;
        *Pmin = e.Pmin;
        *Pmax = e.Pmax;
        *coefficients = static_cast<IRealArray*>(new RealArray(e.coefficients));
        return S_OK;
    }
    const EquationProperty* eq = m_shadow->GetEqObject(static_cast<TDep>(t));
    if (!eq) return E_INVALIDARG;
    *type = EQTypeToCOM(eq->GetEQType());
    *Tmin = eq->GetTmin();
    *Tmax = eq->GetTmax();
    *Pmin = eq->GetPmin();
    *Pmax = eq->GetPmax();
    *coefficients = static_cast<IRealArray*>(new RealArray(eq->Coefficients()));
    return S_OK;
}

HRESULT StandInCompound::GetNumberOfProperties(LONG kind, LONG* n) {
    if (kind != CompoundPointProperty && kind != CompoundEquation) return E_INVALIDARG;
    LONG count = static_cast<LONG>(NamesOfKind(kind).size());
    if (kind == CompoundEquation) count += static_cast<LONG>(m_derived.size());
    return PutValue(n, count);
}

HRESULT StandInCompound::GetPropertyName(LONG kind, LONG i, BSTR* name) {
    if (kind != CompoundPointProperty && kind != CompoundEquation) return E_INVALIDARG;
    const std::vector<const char*> names = NamesOfKind(kind);
    if (i >= 0 && i < static_cast<LONG>(names.size())) return PutText(name, names[static_cast<size_t>(i)]);
    // The derived equations follow the component's own.
    LONG k = i - static_cast<LONG>(names.size());
    if (kind != CompoundEquation || k < 0 || k >= static_cast<LONG>(m_derived.size())) return E_INVALIDARG;
    auto it = m_derived.begin();
    std::advance(it, k);
    return PutText(name, Text(it->first));
}

HRESULT StandInCompound::SetPointProperty(BSTR name, LONG, double value) {
    const int i = plat::TIndOfCOMName(plat::FromBstr(name));
    if (i < 0) return E_INVALIDARG;
    m_shadow->BasicPut(static_cast<TInd>(i), value,
                       static_cast<PropertyStatus>(value == kEmpty ? StatusEmpty : StatusUser));
    return S_OK;
}

HRESULT StandInCompound::SetEquationProperty(BSTR name, LONG derived, LONG type, double Tmin, double Tmax,
                                             double Pmin, double Pmax, IDispatch* coefficients, LONG flag) {
    std::vector<double> values;
    if (coefficients) {
        const HRESULT hr = ReadArray<IRealArray>(coefficients, values);
        if (hr != S_OK) return hr;
    }
    // The ideal-gas form carries six coefficients and its marker after them.
    const bool idealGas = derived == plat::kDerivedIdealGasEnthalpy || derived == plat::kDerivedIdealGasCp ||
                          derived == plat::kDerivedIdealGasEntropy;
    if (idealGas && values.size() > static_cast<size_t>(plat::kIdealGasCoefficients))
        values.resize(static_cast<size_t>(plat::kIdealGasCoefficients));

    const Text key = plat::FromBstr(name);
    const int t = plat::TDepOfCOMName(key);
    if (t < 0) {
        auto found = m_derived.find(key.str());
        if (found == m_derived.end() && flag != 0) return S_FALSE;
        m_derived[key.str()] = DerivedEquation{derived, type, Tmin, Tmax, Pmin, Pmax, values};
        return S_OK;
    }
    const EQType shape = COMToEQType(type);
    if (shape == Void) return E_INVALIDARG;
    EquationProperty* eq = m_shadow->GetEqObject(static_cast<TDep>(t));
    if (!eq) {
        m_shadow->CreateEqObject(static_cast<TDep>(t), shape, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone,
                                 0, 1.0, 1.0, Tmin, Tmax, nullptr);
        eq = m_shadow->GetEqObject(static_cast<TDep>(t));
    }
    eq->Define(shape, eq->GetXYShape(1), eq->GetXYShape(0), eq->GetExtrapType(1), eq->GetExtrapType(0),
               static_cast<int>(values.size()), eq->GetXYPower(1), eq->GetXYPower(0), Tmin, Tmax,
               values.data());
    eq->SetPmin(Pmin);
    eq->SetPmax(Pmax);
    eq->SetCanCalculate(values.empty() ? 0 : 1);
    return S_OK;
}

HRESULT StandInCompound::GetEquationPropertyXYShape(BSTR name, LONG* x, LONG* y, double* values6) {
    if (!x || !y || !values6) return E_POINTER;
    const int t = plat::TDepOfCOMName(plat::FromBstr(name));
    const EquationProperty* eq = t < 0 ? nullptr : m_shadow->GetEqObject(static_cast<TDep>(t));
    if (!eq) return E_INVALIDARG;
    const XYShape shapes[2] = {eq->GetXYShape(1), eq->GetXYShape(0)};
    *x = XYShapeToCOM(shapes[0]);
    *y = XYShapeToCOM(shapes[1]);
    values6[plat::XPowerValue] = eq->GetXYPower(1);
    values6[plat::YPowerValue] = eq->GetXYPower(0);
    for (int k = 0; k < 2; ++k) {
        const int constant = plat::TransformConstant(shapes[k]);
        values6[plat::XReduction + k] =
            constant < 0 ? kEmpty : m_shadow->BasicGet(static_cast<TInd>(constant));
        values6[plat::XReductionConstant + k] = constant < 0 ? kEmpty : constant;
    }
    return S_OK;
}

HRESULT StandInCompound::SetEquationPropertyXYShape(BSTR name, LONG x, LONG y, const double* values6) {
    if (!values6) return E_POINTER;
    const int t = plat::TDepOfCOMName(plat::FromBstr(name));
    EquationProperty* eq = t < 0 ? nullptr : m_shadow->GetEqObject(static_cast<TDep>(t));
    if (!eq) return E_INVALIDARG;
    eq->SetTransform(1, plat::COMToXYShapeReduced(x, values6[plat::XReductionConstant]),
                     values6[plat::XPowerValue]);
    eq->SetTransform(0, plat::COMToXYShapeReduced(y, values6[plat::YReductionConstant]),
                     values6[plat::YPowerValue]);
    return S_OK;
}

}  // namespace calvex
