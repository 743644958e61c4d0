/*
 * Holds the components of a fluid package together with its property packages and
 * interaction-parameter sets, and keeps the three in step. Adding or removing a component changes
 * the component list first, then the sets, and then reinitializes the properties of the held
 * packages, so each step sees the result of the one before. While an alternative list is in use,
 * lookups by position go to that list. Recall has two stages: RecallClassData reads the layout
 * that fits the version, and RecallFixUp afterwards finishes the sets and adds the case package by
 * name.
 */
#include "databases/ComponentManager.h"

#include <cstdio>

#include "calvex_api/CompoundCollection.h"
#include "components/ComponentCOM.h"
#include "databases/ComponentDBManager.h"
#include "databases/IPComponentSource.h"
#include "databases/IPLists.h"
#include "databases/IPManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/Property.h"
#include "framework/PropertyPackage.h"
#include "framework/ReadProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/BinaryFile.h"
#include "nexum/ObjectManager.h"

using namespace FenwixEnums;

namespace {

class ComponentManagerObjectInfoT : public ObjectTypeInfo {
public:
    ComponentManagerObjectInfoT()
        : ObjectTypeInfo("ComponentManagerObject", ViewableObject, "ComponentManager", 0, 1, "") {
        version = 5;
    }
    // A component manager is a fluid package's part, stored with the
    // package: one the host made alone would not be kept by the case.
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (info.objectId == 0) return plat::RefuseHostCreate(info, "a fluid package, whose part it is (send FPM \"add\")");
        return new ComponentManager(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ComponentManager*>(obj)->StoreClassData(file);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ComponentManager*>(obj)->RecallClassData(file, RecalledVersion());
    }
    bool RecallFixUp(Viewable* obj) override {
        return static_cast<ComponentManager*>(obj)->RecallFixUp(RecalledVersion());
    }
};
ComponentManagerObjectInfoT theComponentManagerObjectInfoT;

// The components of a manager as the interaction-parameter sets and the
// models see them: the alternative list while it is in use, else the
// component list.
class ManagerComponents final : public plat::IPComponentSource {
public:
    int Count(ComponentManager* cm) override {
        if (!cm) return 0;
        return cm->UsesAlternativeList() ? CountAlternative(cm) : cm->ActualNC();
    }
    long IdAt(ComponentManager* cm, int i) override {
        ComponentInfo* c = At(cm, i);
        return c ? c->IdGet() : -32767;
    }
    ComponentInfo* At(ComponentManager* cm, int i) override { return cm ? cm->Comp(i) : nullptr; }

private:
    // Comp gives null past the end of the alternative list, so the first null ends the count: with
    // three components, Comp(3) stops the loop at 3. The list must therefore hold no null
    // pointers.
    static int CountAlternative(ComponentManager* cm) {
        int n = 0;
        while (cm->Comp(n)) ++n;
        return n;
    }
};

IPInfo* LookupSet(ComponentManager* cm, const char* key) {
    return cm ? cm->GetIP(Text(key)) : nullptr;
}

// The estimation packages every manager holds before the case package.
struct EstimationPackage {
    const char* name;
    const char* missingKey;
};
// The order matters: these take places 0 to 2 in m_packages, which leaves place 3 to the case
// package.
constexpr EstimationPackage kEstimationPackages[3] = {
    {"univest", "QnunivestNoAvail"}, {"unilest", "QnunilestNoAvail"}, {"regest", "QnregestNoAvail"}};

}  // namespace

const ObjectTypeInfo* const ComponentManagerObject = &theComponentManagerObjectInfoT;

// ---------------------------------------------------------------------------
// Construction

ComponentManager::ComponentManager(Viewable* owner) : Viewable(owner, ComponentManagerObject) {
    CommonConstructor();
}

ComponentManager::ComponentManager(ObjectInstanceInfo& info) : Viewable(info) {
    CommonConstructor();
}

void ComponentManager::CommonConstructor() {
    // One static object serves all managers, since it keeps no data and gets the manager in each
    // call. Registering it again for a further manager just sets the same pointers.
    static ManagerComponents source;
    plat::SetIPComponentSource(&source);
    plat::SetIPSetLookup(&LookupSet);

    // Made before the packages, because FinishPropertyPackage is handed this manager and GetIP
    // returns null until the IPManager exists.
    m_ipManager = std::make_unique<IPManager>(this);
    ReadProp reader;
    if (PropertyPackage* estimate = reader.ReadInProp("estimate")) {
        m_estimate.reset(estimate);
        (void)m_estimate->FinishPropertyPackage(this);
    } else {
        ErrorMsg("QnEstNoAvail");
    }
    for (const EstimationPackage& p : kEstimationPackages) {
        if (AddPP(Text(p.name))) continue;
        ErrorMsg(p.missingKey);
        if (Text(p.name) == "regest") std::printf("\n Regular Solution estimation not available\n");
        // An empty package keeps the place, so that the case package is
        // always the fourth one held.
        m_packages += new PropertyPackage(p.name);
    }
    m_COMCollection = nullptr;
    m_extPackage = 0;
    SetShouldStore(false);
}

ComponentManager::~ComponentManager() {
    m_estimate.reset();
    m_ipManager.reset();
    m_packages.DeleteAll();
    if (m_COMCollection) m_COMCollection->Release();
}

ComponentDBManager* ComponentManager::DBManager() const {
    if (auto* owner = dynamic_cast<ComponentDBManager*>(OwnerViewable())) return owner;
    return FluidPackageManager::CompDBMan;
}

// ---------------------------------------------------------------------------
// Components

ComponentInfo* ComponentManager::Comp(int i) const {
    if (m_useAlternative)
        return i >= 0 && i < static_cast<int>(m_alternative.size()) ? m_alternative[static_cast<size_t>(i)]
                                                                    : nullptr;
    IndexedComponentInfo* entry = m_componentList[i];
    return entry ? entry->GetComponent() : nullptr;
}

int ComponentManager::UI(int i) const {
    // Without an alternative list a position is its own index. With one it is looked up: an index
    // of {4, 1} makes UI(0) 4 and UI(1) 1, while UI(2) gives -32767.
    if (!m_useAlternative) return i;
    return i >= 0 && i < static_cast<int>(m_alternativeIndex.size())
               ? m_alternativeIndex[static_cast<size_t>(i)]
               : -32767;
}

void ComponentManager::UseAlternativeList(const std::vector<ComponentInfo*>& components,
                                          const std::vector<int>& index) {
    // Only the pointers are copied; the manager does not take over the components. The index is
    // brought to the same length, so three components with {0, 2} get {0, 2, -32767}, and surplus
    // numbers are cut. An empty list turns the alternative off.
    m_alternative = components;
    m_alternativeIndex = index;
    m_alternativeIndex.resize(m_alternative.size(), -32767);
    m_useAlternative = !m_alternative.empty();
}

bool ComponentManager::AddComponent(int id, int mode) {
    if (!OnMainThread()) return plat::RunOnMainThread(false, [&] { return AddComponent(id, mode); });
    ComponentDBManager* db = DBManager();
    ComponentInfo* component = db ? db->GetAndFinish(id) : nullptr;
    if (!component) return false;
    // A component already in the list is not added again, and the
    // interaction-parameter sets keep one entry per component.
    if (m_componentList.FindIndex(component->IdGet()) != ComponentList::kNoIndex) return true;
    if (!component->IsFinished()) {
        RemoveCOMCompoundOf(id);
        return false;
    }
    // Saved because JoinList overwrites m_lastAdded; LeaveList puts it back if the COM compound
    // cannot be bound.
    ComponentInfo* previousLast = m_lastAdded;
    JoinList(component);
    if (!m_COMCollection) return true;
    if (BindCOMCompound(component, ActualNC() - 1, mode)) return true;
    // A component the framework does not mirror is not part of the package.
    LeaveList(component, previousLast);
    RemoveCOMCompoundOf(id);
    return false;
}

// The list must grow first, because the index handed to the sets is taken from the new last entry.
// The properties are reinitialized last, when both the list and the sets include the component.
void ComponentManager::JoinList(ComponentInfo* component) {
    m_componentList.AddComponent(component);
    component->MakeMyPPExt(m_extPackage);
    m_lastAdded = component;
    IndexedComponentInfo* last = m_componentList[static_cast<int>(m_componentList.NC()) - 1];
    m_ipManager->AddedComponent(last->GetIndex(), component->IdGet());
    BroadcastModifiedComponents();
}

void ComponentManager::LeaveList(ComponentInfo* component, ComponentInfo* previousLast) {
    // Looked up before the deletion, since the sets need the place the component had and it cannot
    // be found afterwards. A component that is not in the list leaves everything as it is.
    const int index = m_componentList.FindIndex(component->IdGet());
    if (index == ComponentList::kNoIndex) return;
    m_componentList.DeleteComponent(component);
    IPInfoList& sets = m_ipManager->GetIPInfoList();
    for (int k = 0; k < sets.Count(); ++k) sets[k]->RemovedComponent(index);
    m_lastAdded = previousLast;
    BroadcastModifiedComponents();
}

bool ComponentManager::RemoveComp(int index) {
    ComponentInfo* component = Comp(index);
    // Refused while the alternative list is in use, because the index would then name a place in
    // that list and not in m_componentList.
    if (!component || m_useAlternative) return false;
    m_componentList.DeleteComponent(component);
    IPInfoList& sets = m_ipManager->GetIPInfoList();
    for (int k = 0; k < sets.Count(); ++k) sets[k]->RemovedComponent(index);
    if (m_lastAdded == component) m_lastAdded = nullptr;
    BroadcastModifiedComponents();
    return true;
}

bool ComponentManager::BroadcastModifiedComponents() {
    for (int p = 0; p < m_packages.Count(); ++p) {
        const PropertyList& properties = m_packages[p]->GetPropertyList();
        for (int i = 0; i < properties.Count(); ++i) properties[i]->ReinitializeProperty();
    }
    return true;
}

void ComponentManager::SubmitInteractionParameters() {
    // ModifyInteractionParameterMatrixElement does not reinitialize anything itself, so a caller
    // can change many elements and then call this once.
    BroadcastModifiedComponents();
}

void ComponentManager::PPIsExt(bool ext) {
    const unsigned char v = ext ? 1 : 0;
    if (v == m_extPackage) return;
    m_extPackage = v;
    for (int i = 0; i < ActualNC(); ++i)
        if (ComponentInfo* c = Comp(i)) c->MakeMyPPExt(v);
}

// Overwrites the component's estimated parameters in every set and leaves those with another
// status alone. In a set of 3 components with a vector length of 2 it looks at 6 elements. The
// properties are reinitialized once at the end, and only if something was overwritten.
void ComponentManager::RefinishKijs(ComponentInfo* component) {
    const int c = component ? m_componentList.FindIndex(component->IdGet()) : ComponentList::kNoIndex;
    if (c == ComponentList::kNoIndex) return;
    bool cleared = false;
    IPInfoList& sets = m_ipManager->GetIPInfoList();
    for (int s = 0; s < sets.Count(); ++s) {
        IPInfo* set = sets[s];
        for (int j = 0; j < set->GetNComponents(); ++j) {
            for (int k = 0; k < set->GetVectorLength(); ++k) {
                if (set->GetKijStatus(c, j, k) != static_cast<IPEstimationMethods>(StatusEstimated)) continue;
                set->PutKij(c, j, k, -32767.0, static_cast<IPEstimationMethods>(14));
                cleared = true;
            }
        }
    }
    if (cleared) BroadcastModifiedComponents();
}

// ---------------------------------------------------------------------------
// Property packages

bool ComponentManager::AddPP(const Text& name) {
    // An empty name makes an empty package; a name that cannot be read adds nothing and gives
    // false. The package is finished before it joins the list, which then owns it. A package
    // already held under the name is not looked for, so callers that want it only once go through
    // GetPP.
    PropertyPackage* package = nullptr;
    if (name.IsEmpty()) {
        package = new PropertyPackage();
    } else {
        ReadProp reader;
        package = reader.ReadInProp(name.c_str());
    }
    if (!package) return false;
    (void)package->FinishPropertyPackage(this);
    m_packages += package;
    return true;
}

PropertyPackage* ComponentManager::GetPP(const Text& name) {
    const auto find = [&]() -> PropertyPackage* {
        for (int p = 0; p < m_packages.Count(); ++p) {
            const char* n = m_packages[p]->GetPropertyPackageName();
            if (n && name == n) return m_packages[p];
        }
        return nullptr;
    };
    if (PropertyPackage* found = find()) return found;
    // A miss loads the package and adds it, so a lookup by name can lengthen m_packages. The
    // second search goes by the package's own name.
    if (!AddPP(name)) return nullptr;
    return find();
}

bool ComponentManager::RemovePP(int index) {
    delete m_packages.Remove(index);
    return true;
}

// ---------------------------------------------------------------------------
// Interaction parameters

IPInfo* ComponentManager::GetIP(const Text& modelKey) {
    // The check covers the time before CommonConstructor makes the IPManager and after the
    // destructor has reset it, while the packages are still being deleted.
    return m_ipManager ? m_ipManager->GetIP(modelKey) : nullptr;
}

IPInfoList* ComponentManager::GetIPInfoList() {
    return m_ipManager ? &m_ipManager->GetIPInfoList() : nullptr;
}

bool ComponentManager::ModifyInteractionParameterMatrixElement(int i, int j, int k, double value,
                                                               const Text& modelKey) {
    IPInfo* set = GetIP(modelKey);
    if (!set) return false;
    set->PutKij(i, j, k, value, static_cast<IPEstimationMethods>(8));
    return true;
}

void ComponentManager::RemoveAllIPs() {
    m_ipManager->GetIPInfoList().DeleteAll();
    // Models that hold a set (the cubic amix classes) must let go of it.
    BroadcastModifiedComponents();
}

// ---------------------------------------------------------------------------
// COM compound collection

void ComponentManager::SetCOMCompoundCollection(ICompoundCollection* collection) {
    if (!collection || collection == m_COMCollection) return;
    // The new reference is taken before the old one is released, so m_COMCollection does not point
    // to a collection without a reference in between. The test above turns away the collection
    // already held, so repeated calls do not raise its count.
    collection->AddRef();
    if (m_COMCollection) m_COMCollection->Release();
    m_COMCollection = collection;
    m_componentList.SetCOMCompoundCollection(collection);
}

// ---------------------------------------------------------------------------
// Host variables

Viewable* ComponentManager::AttachedObject(const VarDescription& vd) {
    if (vd.flags & 4) return this;
    // Offset 1 is the component's position. If a further link follows, the component resolves the
    // rest. AttachedName builds the matching text, such as "QnPureComp.200.2(name)" for the third
    // component.
    if (vd.objectType == QnPureCompObject && vd.Number() == 200) {
        ComponentInfo* c = Comp(vd.Offset(1));
        if (c && vd.GetNextLink()) return c->AttachedObject(*vd.GetNextLink());
        return c;
    }
    return Viewable::AttachedObject(vd);
}

Text ComponentManager::AttachedName(Viewable* obj) {
    for (int i = 0; i < ActualNC(); ++i)
        if (Comp(i) == obj) return Text::Format("QnPureComp.200.%d(%s)", i, Comp(i)->GetName());
    return Viewable::AttachedName(obj);
}

// ---------------------------------------------------------------------------
// Case record

bool ComponentManager::StoreClassData(BinaryFile& file) {
    // The case package by its name; a name recalled for a package that could
    // not be built is kept, so that the case does not lose it.
    PropertyPackage* casePackage = GetPP(kCasePackage);
    const char* caseName = casePackage ? casePackage->GetPropertyPackageName() : nullptr;
    const Text packageName = caseName ? Text(caseName) : m_packageName;
    bool ok = file.WriteUInt(kStoreVersion) && file.WriteText(packageName) && file.WriteUInt(1) &&
              file.WriteUInt(1);
    IPInfoList& sets = m_ipManager->GetIPInfoList();
    ok = ok && file.WriteUInt(sets.Count());
    for (int s = 0; ok && s < sets.Count(); ++s) ok = sets[s]->StoreClassData(file);
    ok = ok && file.WriteUInt(m_nameTexts.Count());
    for (int t = 0; ok && t < m_nameTexts.Count(); ++t) ok = file.WriteText(*m_nameTexts[t]);
    // The count is written a second time after the texts, so two texts are stored as 2, text,
    // text, 2. On recall both counts must agree, which reveals a record that was read out of step.
    ok = ok && file.WriteUInt(m_nameTexts.Count());
    return ok && file.WriteByte(m_extPackage);
}

// The record StoreClassData writes (level version 5 and later): its own
// version, the package name, two words, the interaction-parameter sets, the
// name texts with their count twice, the external-package flag. Read into
// locals and taken only whole, so a damaged record changes nothing.
bool ComponentManager::RecallStoredRecord(BinaryFile& file) {
    uint32_t recordVersion = 0;
    if (!file.ReadUInt(recordVersion)) return false;
    if (recordVersion > kStoreVersion) return true;  // newer than this library: left unread
    Text name;
    uint32_t a = 0, b = 0, nSets = 0;
    if (!file.ReadText(name) || !file.ReadUInt(a) || !file.ReadUInt(b) || !file.ReadUInt(nSets)) return false;
    // This list owns the sets put into it, so a return on failure frees those read so far.
    IPInfoList sets(true);
    bool ok = true;
    for (uint32_t s = 0; ok && s < nSets; ++s) {
        auto set = std::make_unique<IPInfo>(this);
        ok = set->RecallClassData(file);
        if (ok) sets += set.release();
    }
    TextPList texts(true);
    uint32_t nTexts = 0, nAgain = 0;
    uint8_t extPackage = 0;
    ok = ok && file.ReadUInt(nTexts);
    for (uint32_t t = 0; ok && t < nTexts; ++t) {
        auto text = std::make_unique<Text>();
        ok = file.ReadText(*text);
        if (ok) texts += text.release();
    }
    ok = ok && file.ReadUInt(nAgain) && nAgain == nTexts && file.ReadByte(extPackage);
    if (!ok) return false;
    m_packageName = name;
    // Remove(0) passes ownership from the local list to the manager's, so the local one is empty
    // when it goes out of scope. The sets join those already held and do not replace them.
    IPInfoList& held = m_ipManager->GetIPInfoList();
    while (sets.Count() > 0) held += sets.Remove(0);
    while (texts.Count() > 0) m_nameTexts += texts.Remove(0);
    m_extPackage = extPackage;
    return true;
}

bool ComponentManager::RecallClassData(BinaryFile& file, int version) {
    if (version >= 5) return RecallStoredRecord(file);
    if (ObjectManager::DoingOldStyleRecall()) {
        ComponentDBManager* db = DBManager();
        // The flag is set before the call, so this manager asks for the old data at most once.
        if (db && !m_recalledOldData) {
            m_recalledOldData = 1;
            if (!db->RecallOldData(this, file)) return false;
        }
        int16_t unused = 0;
        if (!file.ReadShort(unused)) return false;
    }
    if (!m_componentList.RecallClassData(file)) return false;
    Text name;
    if (!file.ReadText(name)) return false;
    // Strips the extension: "abc.prp" has 7 characters, its last 4 match, and "abc" remains.
    if (name.Length() >= 4 && name.SubText(name.Length() - 4) == ".prp")
        name = name.SubText(0, name.Length() - 4);
    // CommonConstructor has already given every manager its regest package, so the empty name
    // keeps RecallFixUp from adding it again as the case package.
    if (name == "regest") name = Text();
    m_packageName = name;
    uint32_t a = 0, b = 0, nSets = 0;
    if (!file.ReadUInt(a) || !file.ReadUInt(b) || !file.ReadUInt(nSets)) return false;
    for (uint32_t s = 0; s < nSets; ++s) {
        auto set = std::make_unique<IPInfo>(this);
        if (!set->RecallClassData(file)) return false;
        m_ipManager->GetIPInfoList() += set.release();
    }
    uint32_t nTexts = 0;
    if (!file.ReadUInt(nTexts)) return false;
    for (uint32_t t = 0; t < nTexts; ++t) {
        auto text = std::make_unique<Text>();
        if (!file.ReadText(*text)) return false;
        m_nameTexts += text.release();
    }
    // Of the layouts read here, only versions 3 and 4 carry the component pointers and the
    // external-package flag. Null pointers are read past and not listed.
    if (version == 3 || version == 4) {
        uint32_t n = 0;
        if (!file.ReadUInt(n)) return false;
        for (uint32_t k = 0; k < n; ++k) {
            ComponentInfo* c = nullptr;
            if (!RecallPointerX(file, c, QnPureCompObject)) return false;
            if (c) m_recalledComponents += c;
        }
        if (!file.ReadByte(m_extPackage)) return false;
    }
    return true;
}

bool ComponentManager::RecallFixUp(int version) {
    ComponentDBManager* db = DBManager();
    // The flag is set first, so a second call, or one that comes back while the database manager
    // is being fixed up, skips this step.
    if (db && !m_fixedUp) {
        m_fixedUp = 1;
        RecallFixUpObject(db);
    }
    // Only the older layouts read a component list from the file, so only they need it fixed up.
    if (version < 5) m_componentList.RecallFixUp(db);
    BroadcastModifiedComponents();
    IPInfoList& sets = m_ipManager->GetIPInfoList();
    for (int s = 0; s < sets.Count(); ++s)
        if (!sets[s]->IsModified()) sets[s]->RecallFixUp(m_ipManager.get());
    // Comes after the sets, so that a package being finished can reach them through GetIP already
    // fixed up. If the package cannot be built, m_packageName stays and StoreClassData can write
    // the name again.
    if (!m_packageName.IsEmpty()) AddPP(m_packageName);
    return true;
}
