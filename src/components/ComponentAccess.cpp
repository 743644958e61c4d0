// The accessors of a component: point constants, identity items and the
// temperature-dependent equations, each in local mode (the record's fields)
// and in COM mode (the compound of the outside property framework). An
// accessor that may reach the compound re-runs itself on the main thread.
#include <cstdio>
#include <memory>
#include <vector>

#include "calvex_api/BasicCompound.h"
#include "components/CompName.h"
#include "components/ComponentCOM.h"
#include "components/ComponentInfo.h"
#include "nexum/MainThread.h"

using namespace FenwixEnums;
using plat::BstrArg;
using plat::BstrOut;
using plat::CallInterface;
using plat::RunOnMainThread;

namespace {

// Name 0 and synonyms 1 to 64 are read from a compound, 0 to 63 written.
constexpr int kLastReadName = 64;
constexpr int kLastWrittenName = 63;

bool ValidTInd(int i) {
    return i >= 0 && i < TIndCount;
}

bool ValidTDep(int t) {
    return t >= 0 && t < TDepCount;
}

}  // namespace

// ---------------------------------------------------------------------------
// Point constants

double ComponentInfo::BasicGet(TInd i) {
    if (!OnMainThread()) return RunOnMainThread(kEmpty, [&] { return BasicGet(i); });
    if (!ValidTInd(i)) return kEmpty;
    if (!m_COMMode) return m_constants[static_cast<size_t>(i)];
    const char* name = plat::TIndCOMName(i);
    if (!Compound() || !*name) return kEmpty;
    plat::ComRef<ICompoundProperties> props;
    const HRESULT hr = plat::Query(Compound(), props);
    if (FAILED(hr)) {
        ErrorMsg("COMCalvex-QIFailed", hr);
        return kEmpty;
    }
    // The value counts whatever the call reports: a failed read leaves it empty.
    LONG status = kEmptyInt;
    double value = kEmpty;
    BstrArg bname(name);
    props->GetPropertyValue(bname.Get(), kEmpty, kEmpty, 0, &status, &value);
    return value;
}

void ComponentInfo::BasicPut(TInd i, double value, PropertyStatus status) {
    if (!OnMainThread()) return RunOnMainThread([&] { BasicPut(i, value, status); });
    if (!ValidTInd(i)) {
        Error(IndexOutOfRange);
        return;
    }
    if (m_COMMode) {
        const char* name = plat::TIndCOMName(i);
        if (!*name) return;
        const bool written = CallInterface<ICompoundPropertySetup>(
            *this, Compound(), "COMCalvex-SetPointPropertyFailed", [&](ICompoundPropertySetup* setup) {
                BstrArg bname(name);
                return setup->SetPointProperty(bname.Get(), 1, value);
            });
        if (written) SetModified(PropertyIdOf(i), kChangeMessage);
        return;
    }
    m_constants[static_cast<size_t>(i)] = value;
    SetModified(PropertyIdOf(i), kChangeMessage);
    SetPropertyStatus(PropertyIdOf(i), status);
}

double* ComponentInfo::BasicAddress(TInd i) {
    if (m_COMMode || !ValidTInd(i)) return nullptr;
    NoteDataChange();  // the caller may write through it
    return &m_constants[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------
// Identity

long ComponentInfo::IdGet() {
    if (!OnMainThread()) return RunOnMainThread(static_cast<long>(kEmptyInt), [&] { return IdGet(); });
    if (!m_COMMode) return m_id;
    LONG id = kEmptyInt;
    if (!CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_MerovanceIDFailed",
                                          [&](ICompoundIdentity* c) { return c->get_MerovanceID(&id); }))
        return kEmptyInt;
    return id;
}

void ComponentInfo::IdPut(long id) {
    if (id < INT32_MIN || id > INT32_MAX) {
        Error(ValueOutOfRange);
        return;
    }
    m_id = static_cast<int32_t>(id);
    NoteDataChange();
    IdentityChanged(IdItem);
}

Text ComponentInfo::NameGet(int i) {
    if (!OnMainThread()) return RunOnMainThread(Text(), [&] { return NameGet(i); });
    if (!m_COMMode) {
        const Text* name = m_names[i];
        return name ? *name : Text();
    }
    if (i < 0 || i > kLastReadName) return Text();
    Text name;
    CallInterface<ICompoundIdentity>(
        *this, Compound(), i == 0 ? "COMCalvex-get_NameFailed" : "COMCalvex-get_SynonymFailed",
        [&](ICompoundIdentity* c) {
            BstrOut out;
            const HRESULT hr = i == 0 ? c->get_Name(out.Put()) : c->get_Synonym(i - 1, out.Put());
            if (hr == S_OK) name = out.Value();
            return hr;
        });
    return name.Trim();
}

int ComponentInfo::NameGetNumber() {
    if (!OnMainThread()) return RunOnMainThread(kEmptyInt, [&] { return NameGetNumber(); });
    if (!m_COMMode) return m_names.Count();
    LONG n = 0;
    if (!CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_NumberOfSynonyms",
                                          [&](ICompoundIdentity* c) { return c->get_NumberOfSynonyms(&n); }))
        return kEmptyInt;
    return 1 + n;
}

void ComponentInfo::NamePut(int i, const Text& newName) {
    if (!OnMainThread()) return RunOnMainThread([&] { NamePut(i, newName); });
    const Text name = HypoName(newName);
    if (m_COMMode) {
        if (!Compound() || i < 0 || i > kLastWrittenName) return;
    } else if (i < 0 || i > m_names.Count()) {
        Error(IndexOutOfRange);
        return;
    }
    plat::ComponentNameRegistry* registry = NameRegistry();
    if (registry && !registry->NameIsUnique(name)) {
        ErrorMsg("CompNameExists", name);
        return;
    }
    const Text oldName = NameGet(i);
    if (m_COMMode) {
        const bool written = CallInterface<ICompoundIdentitySetup>(
            *this, Compound(), i == 0 ? "COMCalvex-put_NameFailed" : "COMCalvex-put_SynonymFailed",
            [&](ICompoundIdentitySetup* c) {
                BstrArg bname(name);
                return i == 0 ? c->put_Name(bname.Get()) : c->put_Synonym(i - 1, bname.Get());
            });
        if (!written) return;
    } else if (i < m_names.Count()) {
        *m_names[i] = name;
    } else {
        m_names += new Text(name);
    }
    SetModified(NameItem, kNameChange);
    SetPropertyStatus(NameItem, static_cast<PropertyStatus>(StatusUser));
    if (registry) registry->NameChanged(IdGet(), oldName, name);
}

void ComponentInfo::NameAdd(Text* newName) {
    std::unique_ptr<Text> owned(newName);
    if (!OnMainThread()) return RunOnMainThread([&] { NameAdd(owned.release()); });
    if (!owned) return;
    *owned = HypoName(*owned);
    plat::ComponentNameRegistry* registry = NameRegistry();
    if (registry && !registry->NameIsUnique(*owned)) {
        ErrorMsg("CompNameExists", *owned);
        return;
    }
    const Text name = *owned;
    long id = 0;
    if (m_COMMode) {
        // The name becomes the compound's next synonym.
        IUnknown* c = Compound();
        LONG count = 0, comId = 0;
        if (!CallInterface<ICompoundIdentity>(
                *this, c, "COMCalvex-get_NumberOfSynonyms",
                [&](ICompoundIdentity* r) { return r->get_NumberOfSynonyms(&count); }))
            return;
        if (!CallInterface<ICompoundIdentitySetup>(*this, c, "COMCalvex-put_NameFailed",
                                                   [&](ICompoundIdentitySetup* w) {
                                                       BstrArg bname(name);
                                                       return w->put_Synonym(count, bname.Get());
                                                   }))
            return;
        if (!CallInterface<ICompoundIdentity>(
                *this, c, "COMCalvex-get_MerovanceIDFailed",
                [&](ICompoundIdentity* r) { return r->get_MerovanceID(&comId); }))
            return;
        id = comId;
    } else {
        m_names += owned.release();
        id = m_id;
    }
    SetModified(NameItem, kChangeMessage);
    SetPropertyStatus(NameItem, static_cast<PropertyStatus>(StatusUser));
    if ((!m_COMMode && id == 0) || !registry) return;
    if (CompNameList* all = registry->GetAllComponentNames()) {
        *all += new CompName(name, FormulaGet(), id, FamilyGet(), 0);
        all->Sort();
    }
}

void ComponentInfo::RemoveAllNames() {
    m_names.DeleteAll();
    SetModified(NameItem, kChangeMessage);
    plat::ComponentNameRegistry* registry = NameRegistry();
    CompNameList* all = registry ? registry->GetAllComponentNames() : nullptr;
    if (!all) return;
    const long id = IdGet();
    for (int k = all->Count() - 1; k >= 0; --k) {
        CompName* entry = (*all)[k];
        if (!entry || entry->GetId() != id) continue;
        all->Remove(k);
        if (all->OwnsEntries()) delete entry;
    }
}

Text ComponentInfo::FormulaGet() {
    if (!OnMainThread()) return RunOnMainThread(Text(), [&] { return FormulaGet(); });
    if (!m_COMMode) return m_formula;
    Text formula;
    CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_ChemicalFormulaFailed",
                                     [&](ICompoundIdentity* c) {
                                         BstrOut out;
                                         const HRESULT hr = c->get_ChemicalFormula(out.Put());
                                         if (hr == S_OK) formula = out.Value();
                                         return hr;
                                     });
    return formula;
}

void ComponentInfo::FormulaPut(const Text& formula) {
    if (!OnMainThread()) return RunOnMainThread([&] { FormulaPut(formula); });
    if (m_COMMode) {
        if (!CallInterface<ICompoundIdentitySetup>(*this, Compound(), "COMCalvex-put_ChemicalFormulaFailed",
                                                   [&](ICompoundIdentitySetup* c) {
                                                       BstrArg b(formula);
                                                       return c->put_ChemicalFormula(b.Get());
                                                   }))
            return;
    } else {
        m_formula = formula;
    }
    IdentityChanged(FormulaItem);
}

Text ComponentInfo::CASNGet() {
    if (!OnMainThread()) return RunOnMainThread(Text(), [&] { return CASNGet(); });
    if (!m_COMMode) return m_casn;
    Text casn;
    CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_CASNFailed",
                                     [&](ICompoundIdentity* c) {
                                         BstrOut out;
                                         const HRESULT hr = c->get_CASN(out.Put());
                                         if (hr == S_OK) casn = out.Value();
                                         return hr;
                                     });
    return casn;
}

void ComponentInfo::CASNPut(const Text& casn) {
    m_casn = casn;
    IdentityChanged(CASNItem);
}

int ComponentInfo::DIPPRGet() {
    if (!OnMainThread()) return RunOnMainThread(kEmptyInt, [&] { return DIPPRGet(); });
    if (!m_COMMode) return m_dipprNumber;
    LONG n = kEmptyInt;
    if (!CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_DIPPRFailed",
                                          [&](ICompoundIdentity* c) { return c->get_DIPPR(&n); }))
        return kEmptyInt;
    return n;
}

void ComponentInfo::DIPPRPut(int n) {
    m_dipprNumber = n;
    IdentityChanged(DIPPRItem);
}

int ComponentInfo::DDBGet() {
    if (!OnMainThread()) return RunOnMainThread(kEmptyInt, [&] { return DDBGet(); });
    if (!m_COMMode) return m_ddbNumber;
    LONG n = kEmptyInt;
    if (!CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_DDBFailed",
                                          [&](ICompoundIdentity* c) { return c->get_DDB(&n); }))
        return kEmptyInt;
    return n;
}

void ComponentInfo::DDBPut(int n) {
    m_ddbNumber = n;
    IdentityChanged(DDBItem);
}

int ComponentInfo::PPDSGet() {
    if (!OnMainThread()) return RunOnMainThread(kEmptyInt, [&] { return PPDSGet(); });
    if (!m_COMMode) return m_ppdsNumber;
    LONG n = kEmptyInt;
    if (!CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_PPDSFailed",
                                          [&](ICompoundIdentity* c) { return c->get_PPDS(&n); }))
        return kEmptyInt;
    return n;
}

void ComponentInfo::PPDSPut(int n) {
    m_ppdsNumber = n;
    IdentityChanged(PPDSItem);
}

long ComponentInfo::TagNumberGet() const {
    return m_COMMode ? kEmptyInt : m_tagNumber;
}

void ComponentInfo::TagNumberPut(long n) {
    if (n < INT32_MIN || n > INT32_MAX) {
        Error(ValueOutOfRange);
        return;
    }
    m_tagNumber = static_cast<int32_t>(n);
    IdentityChanged(TagNoItem);
}

ChemicalFamily ComponentInfo::FamilyGet() {
    if (!OnMainThread()) return RunOnMainThread(ChemicalFamily{}, [&] { return FamilyGet(); });
    if (!m_COMMode) return m_family;
    LONG f = 0;
    if (!CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_FamilyFailed",
                                          [&](ICompoundIdentity* c) { return c->get_Family(&f); }))
        return ChemicalFamily{};
    return static_cast<ChemicalFamily>(f);
}

void ComponentInfo::FamilyPut(ChemicalFamily f) {
    if (!OnMainThread()) return RunOnMainThread([&] { FamilyPut(f); });
    m_family = f;
    NoteDataChange();
    IdentityChanged(FamilyItem);
    plat::ComponentNameRegistry* registry = NameRegistry();
    if (CompNameList* all = registry ? registry->GetAllComponentNames() : nullptr) {
        const long id = IdGet();
        for (int k = 0; k < all->Count(); ++k) {
            CompName* entry = (*all)[k];
            if (entry && entry->GetId() == id) {
                entry->SetFamily(f);
                break;
            }
        }
    }
    if (m_COMMode)
        CallInterface<ICompoundFamilySetup>(*this, Compound(), "COMCalvex-put_FamilyFailed",
                                            [&](ICompoundFamilySetup* c) { return c->put_Family(f); });
}

void ComponentInfo::SubFamilyPut(int v) {
    m_subFamily = v;
    IdentityChanged(SubFamilyItem);
}

int ComponentInfo::IsHenry() {
    if (!OnMainThread()) return RunOnMainThread(0, [&] { return IsHenry(); });
    if (!m_COMMode) return m_henry;
    VARIANT_BOOL flag = VARIANT_FALSE;
    if (!CallInterface<ICompoundIdentity>(*this, Compound(), "COMCalvex-get_NonCondensableFailed",
                                          [&](ICompoundIdentity* c) { return c->get_NonCondensable(&flag); }))
        return 0;
    return flag == VARIANT_TRUE ? 1 : 0;
}

CompName* ComponentInfo::GetCompName() {
    return new CompName(NameGet(0), FormulaGet(), IdGet(), FamilyGet(), 1);
}

// ---------------------------------------------------------------------------
// Equations

EquationProperty* ComponentInfo::GetEqObject(TDep t) {
    if (Compound() && ValidTDep(t)) CopyEqObjectFromCOM(t);
    NoteDataChange();  // the caller may change the equation through it
    return EqSlot(t);
}

double ComponentInfo::EquationGet(TDep t, double T, double P) {
    if (!OnMainThread()) return RunOnMainThread(kEmpty, [&] { return EquationGet(t, T, P); });
    if (!m_COMMode) {
        EquationProperty* eq = EqSlot(t);
        return eq ? eq->Evaluate(T, P) : kEmpty;
    }
    const char* name = ValidTDep(t) ? plat::TDepCOMName(t) : "";
    if (!*name) return kEmpty;
    double value = kEmpty;
    CallInterface<ICompoundProperties>(*this, Compound(), "COMCalvex-GetPropertyValueFailed",
                                       [&](ICompoundProperties* c) {
                                           LONG status = kEmptyInt;
                                           BstrArg bname(name);
                                           return c->GetPropertyValue(bname.Get(), T, P, 0, &status, &value);
                                       });
    return value;
}

double ComponentInfo::EquationGetCoef(TDep t, int i) {
    if (!OnMainThread()) return RunOnMainThread(kEmpty, [&] { return EquationGetCoef(t, i); });
    if (!m_COMMode) {
        EquationProperty* eq = EqSlot(t);
        return eq ? eq->GetCoefficient(i) : kEmpty;
    }
    EQType type;
    double Tmin, Tmax, Pmin, Pmax;
    std::vector<double> coef;
    if (!GetCOMCalvexEquationProperty(t, type, Tmin, Tmax, Pmin, Pmax, coef)) return kEmpty;
    return i >= 0 && i < static_cast<int>(coef.size()) ? coef[static_cast<size_t>(i)] : kEmpty;
}

void ComponentInfo::EquationPutCoef(TDep t, int i, double v, PropertyStatus s) {
    if (!OnMainThread()) return RunOnMainThread([&] { EquationPutCoef(t, i, v, s); });
    EquationProperty* eq = EqSlot(t);
    if (!eq) return;
    eq->PutCoefficient(i, v);
    SetPropertyStatus(PropertyIdOf(t), s);
    SetModified(PropertyIdOf(t), kChangeMessage);
    if (!Compound()) return;
    EQType type;
    double Tmin, Tmax, Pmin, Pmax;
    std::vector<double> coef;
    if (!GetCOMCalvexEquationProperty(t, type, Tmin, Tmax, Pmin, Pmax, coef)) return;
    if (i < 0 || i >= static_cast<int>(coef.size())) return;
    coef[static_cast<size_t>(i)] = v;
    SetCOMCalvexEquationProperty(t, type, Tmin, Tmax, Pmin, Pmax, coef.data(), static_cast<int>(coef.size()));
}

void ComponentInfo::EquationPutStatus(TDep t, PropertyStatus s) {
    if (m_COMMode || !ValidTDep(t)) return;
    SetPropertyStatus(PropertyIdOf(t), s);
    SetModified(PropertyIdOf(t), kChangeMessage);
}

unsigned char ComponentInfo::EquationGetCoefFlag(TDep t, int i) {
    EquationProperty* eq = EqSlot(t);
    return eq ? eq->GetCoefFlag(i) : 0;
}

void ComponentInfo::EquationPutCoefFlag(TDep t, int i, unsigned char flag) {
    if (EquationProperty* eq = EqSlot(t)) eq->PutCoefFlag(i, flag);
}

unsigned char ComponentInfo::EquationCanCalculate(TDep t) {
    if (m_COMMode) return 1;
    EquationProperty* eq = EqSlot(t);
    return eq ? eq->CanCalculate() : 0;
}

void ComponentInfo::SetCanCalculate(TDep t, unsigned char v) {
    if (m_COMMode) return;
    if (EquationProperty* eq = EqSlot(t)) eq->SetCanCalculate(v);
}

namespace {

// Which bound of an equation an accessor reads or writes.
enum Bound { TminBound, TmaxBound, PminBound, PmaxBound };

double BoundOf(const EquationProperty& eq, Bound b) {
    switch (b) {
        case TminBound:
            return eq.GetTmin();
        case TmaxBound:
            return eq.GetTmax();
        case PminBound:
            return eq.GetPmin();
        default:
            return eq.GetPmax();
    }
}

void SetBound(EquationProperty& eq, Bound b, double v) {
    switch (b) {
        case TminBound:
            eq.SetTmin(v);
            break;
        case TmaxBound:
            eq.SetTmax(v);
            break;
        case PminBound:
            eq.SetPmin(v);
            break;
        default:
            eq.SetPmax(v);
            break;
    }
}

}  // namespace

double ComponentInfo::GetBound(TDep t, int which) {
    const Bound b = static_cast<Bound>(which);
    if (!m_COMMode) {
        EquationProperty* eq = EqSlot(t);
        return eq ? BoundOf(*eq, b) : kEmpty;
    }
    EQType type;
    double bounds[4];
    std::vector<double> coef;
    if (!GetCOMCalvexEquationProperty(t, type, bounds[0], bounds[1], bounds[2], bounds[3], coef))
        return kEmpty;
    return bounds[b];
}

void ComponentInfo::PutBound(TDep t, int which, double v) {
    const Bound b = static_cast<Bound>(which);
    EquationProperty* eq = EqSlot(t);
    if (!eq) return;
    SetBound(*eq, b, v);
    SetModified(PropertyIdOf(t), kChangeMessage);
    if (!Compound()) return;
    // The compound's equation is re-read and written back with the new bound.
    EQType type;
    double bounds[4];
    std::vector<double> coef;
    if (!GetCOMCalvexEquationProperty(t, type, bounds[0], bounds[1], bounds[2], bounds[3], coef)) return;
    bounds[b] = v;
    SetCOMCalvexEquationProperty(t, type, bounds[0], bounds[1], bounds[2], bounds[3], coef.data(),
                                 static_cast<int>(coef.size()));
}

double ComponentInfo::EquationGetTmin(TDep t) {
    return GetBound(t, TminBound);
}
double ComponentInfo::EquationGetTmax(TDep t) {
    return GetBound(t, TmaxBound);
}
double ComponentInfo::EquationGetPmin(TDep t) {
    return GetBound(t, PminBound);
}
double ComponentInfo::EquationGetPmax(TDep t) {
    return GetBound(t, PmaxBound);
}
void ComponentInfo::EquationPutTmin(TDep t, double v) {
    PutBound(t, TminBound, v);
}
void ComponentInfo::EquationPutTmax(TDep t, double v) {
    PutBound(t, TmaxBound, v);
}
void ComponentInfo::EquationPutPmin(TDep t, double v) {
    PutBound(t, PminBound, v);
}
void ComponentInfo::EquationPutPmax(TDep t, double v) {
    PutBound(t, PmaxBound, v);
}

int ComponentInfo::EquationGetNumberCoef(TDep t) {
    if (!m_COMMode) {
        EquationProperty* eq = EqSlot(t);
        return eq ? eq->NumberCoef() : 0;
    }
    EQType type;
    double Tmin, Tmax, Pmin, Pmax;
    std::vector<double> coef;
    if (!GetCOMCalvexEquationProperty(t, type, Tmin, Tmax, Pmin, Pmax, coef)) return kEmptyInt;
    return static_cast<int>(coef.size());
}

EQType ComponentInfo::EquationGetEQType(TDep t) {
    if (!m_COMMode) {
        EquationProperty* eq = EqSlot(t);
        return eq ? eq->GetEQType() : Void;
    }
    EQType type = Void;
    double Tmin, Tmax, Pmin, Pmax;
    std::vector<double> coef;
    if (!GetCOMCalvexEquationProperty(t, type, Tmin, Tmax, Pmin, Pmax, coef)) return Void;
    return type;
}

XYShape ComponentInfo::EquationGetXYShape(TDep t, int xy) {
    if (!m_COMMode) {
        EquationProperty* eq = EqSlot(t);
        return eq ? eq->GetXYShape(xy) : Xvar;
    }
    XYShape x = Xvar, y = Xvar;
    std::array<double, 6> values{};
    if (!GetCOMCalvexEquationPropertyShape(t, x, y, values)) return Xvar;
    return xy ? x : y;
}

void ComponentInfo::EquationPutXYShape(TDep t, int xy, XYShape shape) {
    EquationProperty* eq = EqSlot(t);
    if (!eq) return;
    eq->SetTransform(xy, shape, eq->GetXYPower(xy));
    SetModified(PropertyIdOf(t), kChangeMessage);
    if (!Compound()) return;
    XYShape x = Xvar, y = Xvar;
    std::array<double, 6> values{};
    if (!GetCOMCalvexEquationPropertyShape(t, x, y, values)) return;
    // The value the new transform is reduced by goes with it.
    const int constant = plat::TransformConstant(shape);
    const double reduction = constant < 0 ? kEmpty : BasicGet(static_cast<TInd>(constant));
    if (xy) {
        x = shape;
        values[plat::XReduction] = reduction;
        values[plat::XReductionConstant] = constant < 0 ? kEmpty : constant;
    } else {
        y = shape;
        values[plat::YReduction] = reduction;
        values[plat::YReductionConstant] = constant < 0 ? kEmpty : constant;
    }
    SetCOMCalvexEquationPropertyShape(t, x, y, values);
}

double ComponentInfo::EquationGetXYPower(TDep t, int xy) {
    if (!m_COMMode) {
        EquationProperty* eq = EqSlot(t);
        return eq ? eq->GetXYPower(xy) : kEmpty;
    }
    XYShape x = Xvar, y = Xvar;
    std::array<double, 6> values{};
    if (!GetCOMCalvexEquationPropertyShape(t, x, y, values)) return kEmpty;
    return values[xy ? plat::XPowerValue : plat::YPowerValue];
}

void ComponentInfo::EquationPutXYPower(TDep t, int xy, double power) {
    EquationProperty* eq = EqSlot(t);
    if (!eq) return;
    eq->SetTransform(xy, eq->GetXYShape(xy), power);
    SetModified(PropertyIdOf(t), kChangeMessage);
    if (!Compound()) return;
    XYShape x = Xvar, y = Xvar;
    std::array<double, 6> values{};
    if (!GetCOMCalvexEquationPropertyShape(t, x, y, values)) return;
    values[xy ? plat::XPowerValue : plat::YPowerValue] = power;
    SetCOMCalvexEquationPropertyShape(t, x, y, values);
}

ExtrapMethod ComponentInfo::EquationGetExtrapType(TDep t, int hi) {
    EquationProperty* eq = EqSlot(t);
    return eq ? eq->GetExtrapType(hi) : ExtrapMethodNone;
}

double ComponentInfo::EquationGetExtrapBounds(TDep t, int hi) {
    EquationProperty* eq = EqSlot(t);
    return eq ? eq->GetExtrapBounds(hi) : kEmpty;
}

double* ComponentInfo::EquationAddress(TDep t, int i) {
    EquationProperty* eq = EqSlot(t);
    NoteDataChange();  // the caller may write through it
    return eq ? eq->CoefficientAddress(i) : nullptr;
}

void ComponentInfo::CreateEqObject(TDep t, EQType shape, XYShape x, XYShape y, ExtrapMethod upper,
                                   ExtrapMethod lower, unsigned n, double Xpower, double Ypower, double Tmin,
                                   double Tmax, const double* coef) {
    if (!ValidTDep(t)) return;
    auto eq = std::make_unique<EquationProperty>(this, nullptr, t);
    const int nCoef = coef ? static_cast<int>(n) : 0;
    eq->Define(shape, x, y, upper, lower, nCoef, Xpower, Ypower, Tmin, Tmax, coef);
    const bool usable =
        nCoef >= 2 && !(coef[0] == 0.0 && coef[1] == 0.0) && coef[0] != kEmpty && coef[1] != kEmpty;
    eq->SetCanCalculate(usable && !m_COMMode ? 1 : 0);
    // The slot owns its equation: one that was left in it goes now.
    m_equations[static_cast<size_t>(t)] = std::move(eq);
    NoteDataChange();
}

void ComponentInfo::DeleteEqObject(TDep t) {
    if (ValidTDep(t)) m_equations[static_cast<size_t>(t)].reset();
}

void ComponentInfo::DeleteAllEqObject() {
    for (auto& eq : m_equations) eq.reset();
}

void ComponentInfo::EquationPrint(TDep t) {
    const char* name = TDepName(t);
    std::printf("\n %s", name ? name : "");
    if (EquationProperty* eq = EqSlot(t)) eq->Print();
}

unsigned char ComponentInfo::SetPropFromExternalPackage(const Text& name, IBasicCompound* compound) {
    if (!OnMainThread())
        return RunOnMainThread(static_cast<unsigned char>(0),
                               [&] { return SetPropFromExternalPackage(name, compound); });
    const int i = plat::TIndOfCOMName(name);
    if (i < 0 || !compound) return 0;
    double value = kEmpty;
    const bool read = CallInterface<ICompoundProperties>(
        *this, compound, "COMCalvex-GetPropertyValueFailed", [&](ICompoundProperties* c) {
            LONG status = kEmptyInt;
            BstrArg bname(name);
            return c->GetPropertyValue(bname.Get(), 0.0, 0.0, 0, &status, &value);
        });
    if (!read) return 0;
    m_constants[static_cast<size_t>(i)] = value;
    return 1;
}
