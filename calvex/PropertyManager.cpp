#include "calvex/PropertyManager.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "calvex/CompoundCollection.h"
#include "calvex/ExtensionHandler.h"
#include "calvex/FlashControl.h"
#include "calvex/InteractionParameters.h"
#include "calvex/Phase.h"
#include "calvex/PropertyIds.h"
#include "calvex/RealArray.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/Phase.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/ReadProp.h"
#include "oswin/Variant.h"

using namespace FenwixEnums;

namespace calvex {
namespace {

template <class I>
void Hold(I*& slot, I* object) {
    if (object == slot) return;
    if (object) object->AddRef();
    if (slot) slot->Release();
    slot = object;
}

// Releases an interface when it goes out of scope.
template <class I>
struct Held {
    I* p = nullptr;
    ~Held() {
        if (p) p->Release();
    }
    void** Out() { return reinterpret_cast<void**>(&p); }
};

}  // namespace

Phases PhaseOfTypeCode(LONG code) {
    switch (code) {
        case CalvexPhaseType::Vapour:
            return Vapour;
        case CalvexPhaseType::Liquid:
            return Liquid1;
        case CalvexPhaseType::Liquid2:
            return Liquid2;
        case CalvexPhaseType::Aqueous:
            return Aqueous;
        case CalvexPhaseType::Solid:
            return Solid;
        case CalvexPhaseType::Dense:
            return Dense;
        case CalvexPhaseType::Hydrate:
            return Hydrate;
        case CalvexPhaseType::Wax:
            return Wax;
        case CalvexPhaseType::Bulk:
            return static_cast<Phases>(10);
        default:
            return Stable;
    }
}

PropertyManager::PropertyManager() : m_extension(new ExtensionHandler) {}

PropertyManager::~PropertyManager() {
    ReleaseModelSet();
    Hold<IPropertyEnumerationRegistry>(m_registry, nullptr);
    Hold<ICompoundCollection>(m_compounds, nullptr);
    m_extension->Release();
    if (m_flashControl) m_flashControl->Release();
}

FlashControl* PropertyManager::GetFlashControl() {
    if (!m_flashControl) m_flashControl = new FlashControl;
    return m_flashControl;
}

HRESULT PropertyManager::get_FlashObject(IDispatch** flash) {
    if (!flash) return E_POINTER;
    FlashControl* control = GetFlashControl();
    control->AddRef();
    *flash = static_cast<IDispatch*>(static_cast<IFlashControl*>(control));
    return S_OK;
}

void PropertyManager::SetExtensionHandler(ICOMExtensionHandler* handler) {
    // The manager is never its own handler: every call would come back to it.
    if (handler == static_cast<ICOMExtensionHandler*>(this)) return;
    if (handler) {
        Hold(m_extension, handler);
        return;
    }
    m_extension->Release();
    m_extension = new ExtensionHandler;
}

void PropertyManager::SetPackage(PhaseModel model, PropertyPackage* package) {
    m_packages[model] = package;
    // A package handed over usable was finished by its owner over the case.
    m_finishedCount[model] = package && package->IsUsable() ? CaseCount() : -1;
    if (m_owned[model].get() != package) m_owned[model].reset();
}

bool PropertyManager::LoadPackage(PhaseModel model, const char* key) {
    std::unique_ptr<PropertyPackage> package(ReadProp().ReadInProp(key));
    if (!package || !package->FinishPropertyPackage(m_componentManager)) return false;
    m_packages[model] = package.get();
    m_owned[model] = std::move(package);
    m_finishedCount[model] = CaseCount();
    return true;
}

namespace {

// The components of a phase bound to a sub-collection of the case's compounds
// (a pair or a triple, by their case indexes) as a list descending from the
// case's list; null when the phase names no such part of the case.
std::unique_ptr<ComponentList> SubListOfPhase(ComponentList* caseList, ICalvexPhase* phase, int n) {
    auto* state = dynamic_cast<Phase*>(phase);
    CompoundCollection* compounds = state ? CompoundCollection::Of(state->Compounds()) : nullptr;
    if (!compounds || compounds->Count() != n || (n != 2 && n != 3)) return nullptr;
    int index[3] = {-1, -1, -1};
    const int nc = static_cast<int>(caseList->NC());
    for (int i = 0; i < n; ++i) {
        index[i] = compounds->CaseIndex(i);
        if (index[i] < 0 || index[i] >= nc) return nullptr;
    }
    return std::unique_ptr<ComponentList>(n == 2 ? caseList->BinaryFilter(index[0], index[1])
                                                 : caseList->TernaryFilter(index[0], index[1], index[2]));
}

}  // namespace

HRESULT PropertyManager::Evaluate(LONG id, IDispatch* phase) {
    if (!phase) return E_POINTER;
    MajorProperty property = Volume;
    if (!PropertyIdMajor(id, property)) return E_INVALIDARG;
    Held<ICalvexPhase> state;
    Held<IPhasePropertyAccess> access;
    if (phase->QueryInterface(ICalvexPhase::iid, state.Out()) != S_OK ||
        phase->QueryInterface(IPhasePropertyAccess::iid, access.Out()) != S_OK)
        return E_NOINTERFACE;

    LONG code = 0;
    double T = -32767.0;
    double P = -32767.0;
    HRESULT hr = state.p->get_PhaseType(&code);
    if (hr == S_OK) hr = state.p->get_Temperature(&T);
    if (hr == S_OK) hr = state.p->get_Pressure(&P);
    if (hr != S_OK) return hr;
    Held<RealArray> x;
    x.p = new RealArray;
    hr = state.p->GetComposition(x.p);
    if (hr != S_OK) return hr;

    // ln K comes from both phase models.
    if (property == KValue) return EvaluateLnK(phase, T, P, x.p->Values());

    const Phases row = PhaseOfTypeCode(code);
    PropertyPackage* package = m_packages[code == CalvexPhaseType::Vapour ? VapourModel : LiquidModel];
    Property* cell = package ? package->GetMajorProp(row, property) : nullptr;
    // An aqueous liquid is answered by the package's second-liquid models
    // where it has no aqueous ones, else by its liquid ones.
    if (!cell && package && row == Aqueous) cell = package->GetMajorProp(Liquid2, property);
    if (!cell && package && row == Aqueous) cell = package->GetMajorProp(Liquid1, property);
    // A package without a standard liquid volume of its own gets the
    // framework's, from the compounds' standard densities.
    if (!cell && property == StdLiqVolume) return EvaluateStdLiqVolume(phase, x.p->Values());
    if (!cell) return CALVEX_E_PROPERTYNOTREGISTERED;

    const std::vector<double>& z = x.p->Values();
    const int n = static_cast<int>(z.size());
    PropertyInfo info(n);
    // Models that read their components' constants find them through the
    // state's component list: the manager's components, when they are the
    // phase's, or the part of them the phase's sub-collection names.
    ComponentList* list = m_componentManager ? m_componentManager->GetCompList() : nullptr;
    std::unique_ptr<ComponentList> sub;
    if (list && static_cast<int>(list->NC()) == n) {
        info.Set_pCL(list);
    } else if (list) {
        sub = SubListOfPhase(list, state.p, n);
        if (sub) info.Set_pCL(sub.get());
    }
    info.SetTemperature(T);
    info.SetPressure(P);
    info.SetPhaseType(row);
    std::copy(z.begin(), z.end(), info.GetComposition());

    VARIANT value;
    VariantInit(&value);
    if (IsVectorPropertyId(id)) {
        const double* v = cell->VectorCalc(&info);
        if (!v) return CALVEX_E_PROPERTYFAILED;
        // The variant owns the one reference of the new array.
        value.vt = VT_DISPATCH;
        value.pdispVal = new RealArray(std::vector<double>(v, v + n));
    } else {
        const double v = cell->Calc(&info);
        if (v == -32767.0) return CALVEX_E_PROPERTYFAILED;
        value.vt = VT_R8;
        value.dblVal = v;
    }
    hr = access.p->PutValue(id, &value);
    VariantClear(&value);
    return hr;
}

HRESULT PropertyManager::SetRegistry(IPropertyEnumerationRegistry* registry) {
    Hold(m_registry, registry);
    return S_OK;
}

HRESULT PropertyManager::get_InteractionParameters(BSTR model, IDispatch** parameters) {
    return NewInteractionParameters(this, model, parameters);
}

HRESULT PropertyManager::SetCompoundCollection(ICompoundCollection* collection) {
    Hold(m_compounds, collection);
    return S_OK;
}

HRESULT PropertyManager::HasPropertyExtension(VARIANT_BOOL* has) {
    return m_extension->HasPropertyExtension(has);
}

HRESULT PropertyManager::HasFlashExtension(VARIANT_BOOL* has) {
    return m_extension->HasFlashExtension(has);
}

HRESULT PropertyManager::GetPropertyExtensionInfo(BSTR* name, BSTR* description, LONG* nSetupFiles,
                                                  BSTR* setupDescription) {
    return m_extension->GetPropertyExtensionInfo(name, description, nSetupFiles, setupDescription);
}

HRESULT PropertyManager::GetFlashExtensionInfo(BSTR* name, BSTR* description, LONG* nSetupFiles,
                                               BSTR* setupDescription) {
    return m_extension->GetFlashExtensionInfo(name, description, nSetupFiles, setupDescription);
}

HRESULT PropertyManager::SetPropertySetupFiles(LONG n, VARIANT* files, LONG* failed) {
    return m_extension->SetPropertySetupFiles(n, files, failed);
}

HRESULT PropertyManager::SetFlashSetupFiles(LONG n, VARIANT* files, LONG* failed) {
    return m_extension->SetFlashSetupFiles(n, files, failed);
}

HRESULT PropertyManager::PreSetCmpInfo(LONG* count, VARIANT_BOOL* userPicks, VARIANT* ids, VARIANT* names) {
    return m_extension->PreSetCmpInfo(count, userPicks, ids, names);
}

HRESULT PropertyManager::AddPkgLastComp(IDispatch* compound) {
    return m_extension->AddPkgLastComp(compound);
}

HRESULT PropertyManager::GetPkgCompInfo(LONG position, IDispatch* compound, LONG* count, VARIANT* names) {
    return m_extension->GetPkgCompInfo(position, compound, count, names);
}

HRESULT PropertyManager::PkgOnView(BSTR* text, SHORT* flag) {
    return m_extension->PkgOnView(text, flag);
}

HRESULT PropertyManager::IsPkgSetup(LONG* isSetUp) {
    return m_extension->IsPkgSetup(isSetUp);
}

int PropertyManager::CaseCount() const {
    ComponentList* list = m_componentManager ? m_componentManager->GetCompList() : nullptr;
    return list ? static_cast<int>(list->NC()) : -1;
}

HRESULT PropertyManager::Finish() {
    // Every flash driver asks for this on each set-up. A package already
    // finished over the case's current components is left as it is; one
    // finished over other components is told of the change (the models then
    // re-read their components); only a package never finished is finished.
    HRESULT hr = S_OK;
    const int count = CaseCount();
    for (int k = 0; k < 2; ++k) {
        PropertyPackage* package = m_packages[k];
        if (!package || (k == 1 && package == m_packages[0])) continue;
        if (m_finishedCount[k] >= 0 && m_finishedCount[k] == count && package->IsUsable()) continue;
        if (m_finishedCount[k] >= 0)
            package->CmpListChangeRestart();
        else if (!package->FinishPropertyPackage(m_componentManager))
            hr = E_FAIL;
        m_finishedCount[k] = count;
        if (k == 0 && m_packages[1] == package) m_finishedCount[1] = count;
    }
    ApplyPendingParameters();
    return hr;
}

}  // namespace calvex
