// The property manager's model set: model files name the catalogue package
// of each phase, options replace one major property of a phase's package by
// another library class, and the packages are built over the compounds the
// package set-up hands in.
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <pugixml.hpp>
#include <set>

#include "calvex/CompoundCollection.h"
#include "calvex/InteractionParameters.h"
#include "calvex/PropertyIds.h"
#include "calvex/PropertyManager.h"
#include "calvex/RealArray.h"
#include "calvex_api/Phase.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPManager.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/ReadProp.h"
#include "framework/RegProp.h"
#include "oswin/Bstr.h"
#include "oswin/Paths.h"
#include "oswin/SafeArray.h"

using namespace FenwixEnums;

namespace calvex {
namespace {

// The framework's option classes and the library classes that compute them.
struct OptionClass {
    const char* comName;
    const char* libraryClass;
};
constexpr OptionClass kOptionClasses[] = {
    {"COCVCOSTALDVolume Class", "DROMILiqVolume"},
    {"COCVCOSTALDDensity Class", "DROMILiqDensity"},
    {"COCVRACKETTVolume Class", "ZraMolarVolume"},
    {"COCVRACKETTDensity Class", "ZraMolarDensity"},
    {"COCVPoyntingStdFug Class", "DromiPoynting"},
    {"COCVIdealAssociationStdFug Class", "DromiIdealAssociation"},
    {"CavettGibbs Class", "CavettGibbs"},
    {"COCVCavettEnthalpy Class", "CavettEnthalpy"},
};

// The registration of a class name, found without reporting an unknown one.
RegProp* QuietFind(const char* name) {
    for (RegProp* r = RegProp::Head(); r; r = r->Next())
        if (strcasecmp(r->GetName(), name) == 0) return r;
    return nullptr;
}

// The library class an option's class name stands for: a framework option
// class of the table, or a registered library class under its own name.
const char* LibraryClassOf(const std::string& className) {
    for (const OptionClass& o : kOptionClasses)
        if (className == o.comName) return o.libraryClass;
    RegProp* r = className.empty() ? nullptr : QuietFind(className.c_str());
    return r ? r->GetName() : nullptr;
}

// Every "@phase,property" reference of the package's properties that points
// at old points at now instead: a cell replaced after the package was read
// is what its dependants compute with. References by class name keep the
// class they name.
void Repoint(PropertyPackage* package, Property* old, Property* now) {
    if (!old || !now || old == now) return;
    const PropertyList& list = package->GetPropertyList();
    for (int i = 0; i < list.Count(); ++i) {
        Property* q = list[i];
        if (!q || q == now || !q->GetRegistration()) continue;
        const char* const* refs = q->GetRegistration()->GetReferences();
        Property** deps = q->GetDependencies();
        for (int k = 0; refs && refs[k] && deps && k < q->NumberOfDependencies(); ++k)
            if (refs[k][0] == '@' && deps[k] == old) deps[k] = now;
    }
}

// The rows of a package that a phase model's option replaces.
std::vector<Phases> RowsOf(PropertyManager::PhaseModel model) {
    if (model == PropertyManager::VapourModel) return {Vapour};
    return {Liquid1, Liquid2};
}

HRESULT PutDouble(IDispatch* phase, LONG id, double v) {
    IPhasePropertyAccess* access = nullptr;
    if (phase->QueryInterface(IPhasePropertyAccess::iid, reinterpret_cast<void**>(&access)) != S_OK)
        return E_NOINTERFACE;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_R8;
    value.dblVal = v;
    const HRESULT hr = access->PutValue(id, &value);
    access->Release();
    return hr;
}

}  // namespace

void PropertyManager::ReleaseModelSet() {
    m_createdOptions.clear();
    for (int m = 0; m < 2; ++m) {
        if (m_owned[m]) {
            m_packages[m] = nullptr;
            m_finishedCount[m] = -1;
        }
        m_owned[m].reset();
        m_modelKeys[m].clear();
    }
    if (CompoundCollection* collection = m_compounds ? CompoundCollection::Of(m_compounds) : nullptr)
        if (collection->IPSource() == this) collection->SetIPSource(nullptr);
    if (m_ownComponents) {
        if (m_componentManager == m_ownComponents.get()) m_componentManager = nullptr;
        m_ownComponents.reset();
    }
}

HRESULT PropertyManager::LoadModelFile(BSTR path, VARIANT_BOOL first) {
    const std::string resolved = plat::ResolveExisting(plat::NativePath(plat::FromBstr(path).str()));
    pugi::xml_document doc;
    if (resolved.empty() || !doc.load_file(resolved.c_str())) return CALVEX_E_MODELFILE;
    std::string phase, key;
    for (pugi::xml_node e : doc.document_element().children()) {
        if (std::strcmp(e.name(), "Phase") == 0) phase = e.attribute("Name").value();
        if (std::strcmp(e.name(), "PropertyModel") == 0) key = e.attribute("Package").value();
    }
    std::vector<PhaseModel> models;
    if (phase == "Vapour" || phase == "Vapor") {
        models = {VapourModel};
    } else if (phase == "Liquid") {
        models = {LiquidModel};
    } else if (phase == "ALL") {
        models = {VapourModel, LiquidModel};
    } else if (phase != "Flash") {
        return CALVEX_E_MODELFILE;
    }
    // The package must exist in the catalogue before anything changes.
    if (!models.empty()) {
        std::unique_ptr<PropertyPackage> probe(key.empty() ? nullptr : ReadProp().ReadInProp(key.c_str()));
        if (!probe) return CALVEX_E_UNKNOWNPACKAGE;
    }
    if (first != VARIANT_FALSE) ReleaseModelSet();
    for (PhaseModel m : models) {
        m_modelKeys[m] = key;
        // A new model of the phase starts without options.
        m_createdOptions.erase(std::remove_if(m_createdOptions.begin(), m_createdOptions.end(),
                                              [m](const CreatedOption& o) { return o.model == m; }),
                               m_createdOptions.end());
        if (m_componentManager) {
            const HRESULT hr = BuildModel(m);
            if (hr != S_OK) return hr;
        }
    }
    // A new vapour model reaches the liquid package's vapour row too.
    if (models.size() == 1 && models[0] == VapourModel && m_componentManager && !m_modelKeys[LiquidModel].empty())
        return BuildModel(LiquidModel);
    return S_OK;
}

HRESULT PropertyManager::BuildModel(PhaseModel model) {
    if (m_modelKeys[model].empty() || !m_componentManager) return S_OK;
    // The package is read afresh with its options in place and finished
    // once: finishing a finished package again would leave its mixing
    // rules without their per-component terms.
    std::unique_ptr<PropertyPackage> package(ReadProp().ReadInProp(m_modelKeys[model].c_str()));
    if (!package) return CALVEX_E_PACKAGEBUILD;
    if (model == LiquidModel && !m_modelKeys[VapourModel].empty() &&
        m_modelKeys[VapourModel] != m_modelKeys[LiquidModel]) {
        // The liquid's own references to the vapour (the saturated vapour's
        // fugacity coefficient of a standard state) reach the chosen vapour
        // model: its vapour classes answer the liquid package's vapour row.
        std::unique_ptr<PropertyPackage> vapour(ReadProp().ReadInProp(m_modelKeys[VapourModel].c_str()));
        if (!vapour) return CALVEX_E_PACKAGEBUILD;
        for (int col = 0; col < PropertyPackage::kMajorColumns; ++col) {
            const MajorProperty mp = static_cast<MajorProperty>(col);
            Property* v = vapour->GetMajorProp(Vapour, mp);
            RegProp* reg = v ? QuietFind(v->GetName()) : nullptr;
            Property* p = reg ? reg->FindOrBuild(package.get()) : nullptr;
            if (!p) continue;
            Repoint(package.get(), package->GetMajorProp(Vapour, mp), p);
            package->SetMajorProp(Vapour, mp, p);
        }
        if (!package->DoFixUps()) return CALVEX_E_PACKAGEBUILD;
    }
    for (const CreatedOption& o : m_createdOptions) {
        if (o.model != model) continue;
        RegProp* reg = QuietFind(o.libraryClass.c_str());
        Property* p = reg ? reg->FindOrBuild(package.get()) : nullptr;
        if (!p || !package->DoFixUps()) return CALVEX_E_PACKAGEBUILD;
        for (Phases row : RowsOf(model)) {
            Repoint(package.get(), package->GetMajorProp(row, o.property), p);
            package->SetMajorProp(row, o.property, p);
        }
    }
    if (!package->FinishPropertyPackage(m_componentManager)) return CALVEX_E_PACKAGEBUILD;
    m_packages[model] = package.get();
    m_owned[model] = std::move(package);
    // Finished over the components as they are now: Finish leaves it alone
    // until they change.
    m_finishedCount[model] = CaseCount();
    ApplyPendingParameters();
    return S_OK;
}

HRESULT PropertyManager::SetCaseComponentManager(ComponentManager* components) {
    if (components == m_componentManager) return S_OK;
    // Packages finished over the old components go before those components.
    for (int m = 0; m < 2; ++m) {
        if (!m_owned[m]) continue;
        m_packages[m] = nullptr;
        m_owned[m].reset();
        m_finishedCount[m] = -1;
    }
    m_ownComponents.reset();
    m_componentManager = components;
    return components ? RebuildModels() : S_OK;
}

HRESULT PropertyManager::CreateOption(LONG propertyId, LONG phase, BSTR className, ICompoundCollection*, BSTR,
                                      IDispatch*) {
    MajorProperty property = Volume;
    if (!PropertyIdMajor(propertyId, property)) return CALVEX_E_NOPROPERTYID;
    PhaseModel model = VapourModel;
    if (phase == 0 || phase == 3)
        model = VapourModel;
    else if (phase == 1 || phase == 4)
        model = LiquidModel;
    else
        return E_INVALIDARG;
    const char* library = LibraryClassOf(plat::FromBstr(className).str());
    if (!library) return CALVEX_E_UNKNOWNCLASS;
    CreatedOption option{model, property, library};
    const std::vector<CreatedOption> before = m_createdOptions;
    // The latest choice for a cell replaces an earlier one.
    m_createdOptions.erase(
        std::remove_if(m_createdOptions.begin(), m_createdOptions.end(),
                       [&](const CreatedOption& o) { return o.model == model && o.property == property; }),
        m_createdOptions.end());
    m_createdOptions.push_back(option);
    const HRESULT hr = BuildModel(model);
    if (hr != S_OK) {
        // A class the package cannot take leaves the package as it was.
        m_createdOptions = before;
        BuildModel(model);
    }
    return hr;
}

HRESULT PropertyManager::Complete(ICompoundCollection* compounds) {
    if (!compounds) return E_POINTER;
    if (!m_componentManager || m_componentManager == m_ownComponents.get()) {
        // The packages are rebuilt over a component manager that agrees with
        // the collection; the old packages go before the manager they used.
        auto fresh = std::make_unique<ComponentManager>(nullptr);
        if (!fresh->SynchronizeWithComCalvex(false, nullptr, compounds)) return CALVEX_E_PACKAGEBUILD;
        for (int m = 0; m < 2; ++m) {
            if (m_owned[m]) {
                m_packages[m] = nullptr;
                m_finishedCount[m] = -1;
            }
            m_owned[m].reset();
        }
        m_ownComponents = std::move(fresh);
        m_componentManager = m_ownComponents.get();
    }
    SetCompoundCollection(compounds);
    if (CompoundCollection* collection = CompoundCollection::Of(compounds)) collection->SetIPSource(this);
    return RebuildModels();
}

HRESULT PropertyManager::RebuildModels() {
    for (PhaseModel m : {VapourModel, LiquidModel}) {
        const HRESULT hr = BuildModel(m);
        if (hr != S_OK) return hr;
    }
    return S_OK;
}

HRESULT PropertyManager::FinishModels() {
    if (!m_componentManager) return E_UNEXPECTED;
    // A package built over the components is finished already; one that is
    // not usable is built again.
    for (PhaseModel m : {VapourModel, LiquidModel}) {
        if (!m_owned[m] || m_owned[m]->IsUsable()) continue;
        const HRESULT hr = BuildModel(m);
        if (hr != S_OK) return hr;
    }
    return S_OK;
}

IPInfo* PropertyManager::FindIPSet(const std::string& modelName) const {
    for (PropertyPackage* package : m_packages) {
        if (!package) continue;
        const PropertyList& list = package->GetPropertyList();
        for (int i = 0; i < list.Count(); ++i) {
            IPInfo* ip = list[i] ? list[i]->GetIPInfo() : nullptr;
            if (!ip) continue;
            if (IPModelNameOfKey(ip->GetName().str()) == modelName || ip->GetName().EqualsNoCase(Text(modelName)))
                return ip;
        }
    }
    return nullptr;
}

std::vector<std::pair<std::string, int>> PropertyManager::IPSetsOfPackages() const {
    // Only the sets of the properties that answer the phases of each model:
    // the vapour package's liquid rows are never evaluated.
    std::vector<std::pair<std::string, int>> sets;
    std::set<const Property*> seen;
    std::vector<Property*> pending;
    for (PhaseModel m : {VapourModel, LiquidModel}) {
        PropertyPackage* package = m_packages[m];
        if (!package) continue;
        for (int row = Vapour; row <= Wax; ++row) {
            if ((row == Vapour) != (m == VapourModel)) continue;
            for (int col = 0; col < PropertyPackage::kMajorColumns; ++col)
                if (Property* p = package->GetMajorProp(static_cast<Phases>(row), static_cast<MajorProperty>(col)))
                    pending.push_back(p);
        }
    }
    while (!pending.empty()) {
        Property* p = pending.back();
        pending.pop_back();
        if (!p || !seen.insert(p).second) continue;
        for (int i = 0; i < p->NumberOfDependencies(); ++i) pending.push_back(p->GetDependency(i));
        IPInfo* ip = p->GetIPInfo();
        if (!ip || ip->GetName().IsEmpty()) continue;
        const std::string key = ip->GetName().str();
        if (std::none_of(sets.begin(), sets.end(), [&](const auto& s) { return s.first == key; }))
            sets.emplace_back(key, ip->GetVectorLength());
    }
    return sets;
}

void PropertyManager::ParametersChanged() {
    // The mixing rules read their parameters when they are finalised.
    PropertyPackage* done = nullptr;
    for (PropertyPackage* package : m_packages) {
        if (!package || package == done) continue;
        const PropertyList& list = package->GetPropertyList();
        for (int i = 0; i < list.Count(); ++i)
            if (list[i] && list[i]->GetIPInfo()) list[i]->ReinitializeProperty();
        done = package;
    }
}

HRESULT PropertyManager::GetIPModels(LONG* n, VARIANT* names, VARIANT* paneCounts) {
    if (!n || !names || !paneCounts) return E_POINTER;
    // The models whose parameters the package uses: those of the properties
    // that answer each phase model's own phases. The vapour model's package
    // is a whole catalogue package (the ideal-gas vapour stands on "nrtl"),
    // whose liquid rows and their parameters play no part here.
    // They are listed in the order of the packages' property lists.
    const std::vector<std::pair<std::string, int>> used = IPSetsOfPackages();
    std::vector<std::string> models;
    std::vector<LONG> panes;
    bool henry = false;
    for (int m = 0; m < 2; ++m) {
        PropertyPackage* package = m_packages[m];
        if (!package) continue;
        const PropertyList& list = package->GetPropertyList();
        for (int i = 0; i < list.Count(); ++i) {
            Property* p = list[i];
            if (!p) continue;
            if (m == LiquidModel && strcasestr(p->GetName(), "Henry")) henry = true;
            IPInfo* ip = p->GetIPInfo();
            if (!ip) continue;
            const std::string key = ip->GetName().str();
            if (std::none_of(used.begin(), used.end(), [&](const auto& u) { return u.first == key; }))
                continue;
            const std::string name = IPModelNameOfKey(key);
            if (std::find(models.begin(), models.end(), name) != models.end()) continue;
            models.push_back(name);
            panes.push_back(ip->GetVectorLength());
        }
    }
    if (henry && std::find(models.begin(), models.end(), "HENRY") == models.end()) {
        models.push_back("HENRY");
        panes.push_back(1);
    }
    *n = static_cast<LONG>(models.size());
    VariantInit(names);
    VariantInit(paneCounts);
    SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(models.size()));
    SAFEARRAY* b = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(models.size()));
    if (!a || !b) {
        SafeArrayDestroy(a);
        SafeArrayDestroy(b);
        return E_OUTOFMEMORY;
    }
    for (LONG i = 0; i < *n; ++i) {
        BSTR s = plat::ToBstr(models[static_cast<size_t>(i)]);
        SafeArrayPutElement(a, &i, s);
        SysFreeString(s);
        SafeArrayPutElement(b, &i, &panes[static_cast<size_t>(i)]);
    }
    names->vt = VT_ARRAY | VT_BSTR;
    names->parray = a;
    paneCounts->vt = VT_ARRAY | VT_I4;
    paneCounts->parray = b;
    return S_OK;
}

HRESULT PropertyManager::EvaluateLnK(IDispatch* phase, double T, double P, const std::vector<double>& x) {
    PropertyPackage* liquid = m_packages[LiquidModel];
    PropertyPackage* vapour = m_packages[VapourModel];
    Property* phiL = liquid ? liquid->GetMajorProp(Liquid1, LnFugCoeff) : nullptr;
    Property* phiV = vapour ? vapour->GetMajorProp(Vapour, LnFugCoeff) : nullptr;
    if (!phiL || !phiV) return CALVEX_E_PROPERTYNOTREGISTERED;
    const int n = static_cast<int>(x.size());
    ComponentList* list = m_componentManager ? m_componentManager->GetCompList() : nullptr;
    auto fill = [&](PropertyInfo& info, Phases row) {
        if (list && static_cast<int>(list->NC()) == n) info.Set_pCL(list);
        info.SetTemperature(T);
        info.SetPressure(P);
        info.SetPhaseType(row);
        std::copy(x.begin(), x.end(), info.GetComposition());
    };
    PropertyInfo infoL(n);
    fill(infoL, Liquid1);
    const double* l = phiL->VectorCalc(&infoL);
    if (!l) return CALVEX_E_PROPERTYFAILED;
    const std::vector<double> lnPhiL(l, l + n);
    PropertyInfo infoV(n);
    fill(infoV, Vapour);
    const double* v = phiV->VectorCalc(&infoV);
    if (!v) return CALVEX_E_PROPERTYFAILED;
    std::vector<double> lnK(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) lnK[static_cast<size_t>(i)] = lnPhiL[static_cast<size_t>(i)] - v[i];

    IPhasePropertyAccess* access = nullptr;
    if (phase->QueryInterface(IPhasePropertyAccess::iid, reinterpret_cast<void**>(&access)) != S_OK)
        return E_NOINTERFACE;
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = new RealArray(lnK);
    const HRESULT hr = access->PutValue(FindPropertyId("KValue"), &value);
    VariantClear(&value);
    access->Release();
    return hr;
}

HRESULT PropertyManager::EvaluateStdLiqVolume(IDispatch* phase, const std::vector<double>& x) {
    if (!m_componentManager || m_componentManager->ActualNC() != static_cast<int>(x.size()))
        return CALVEX_E_PROPERTYNOTREGISTERED;
    double v = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
        ComponentInfo* c = m_componentManager->Comp(static_cast<int>(i));
        const double mw = c ? c->BasicGet(MolecularWeight) : -32767.0;
        const double rho = c ? c->BasicGet(StdLiquidDensity) : -32767.0;
        if (mw == -32767.0 || rho == -32767.0 || rho <= 0.0) return CALVEX_E_PROPERTYFAILED;
        v += x[i] * mw / rho;
    }
    return PutDouble(phase, FindPropertyId("StdLiqVolume"), v);
}

}  // namespace calvex
