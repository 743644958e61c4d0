/*
 * Keeps the components in use in two lists, database ones in the base list and new, copied or
 * edited ones in the user list, beside a third list of external ones. GetAndFinish and the clone
 * and hypo calls fill the lists, and a shared name table answers whether a name or id is free.
 * Names must therefore be registered in that table before the next unique name or id is sought.
 * The component manager that completes components is made on first request. Case records hold the
 * database hierarchy and one flag, while older record versions also carried component pointers,
 * which recall reads and RecallFixUp then puts in order.
 */
#include "databases/ComponentDBManager.h"

#include <array>
#include <vector>

#include "bramcore/CaseManager.h"
#include "calvex_api/CompoundCollection.h"
#include "components/ComponentCOM.h"
#include "components/ComponentStore.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/BinaryFile.h"
#include "nexum/Document.h"
#include "oswin/System.h"
#include "oswin/Unknown.h"

using namespace FenwixEnums;

namespace {

// Links the recall framework to the manager: each hook casts the object back and, apart from
// storing, passes on the recalled record version, by which the manager chooses the layout to read.
// A change of that layout needs a new kRecordVersion and a branch in RecallClassData.
class ComponentDBManagerObjectInfoT : public ObjectTypeInfo {
public:
    ComponentDBManagerObjectInfoT()
        : ObjectTypeInfo("ComponentDBManagerObject", ViewableObject, "ComponentDBManager", 0, 1, "") {
        version = ComponentDBManager::kRecordVersion;
    }
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        // A refusal yields null, so no manager is constructed and the global registrations made by
        // CommonConstructor stay as they were.
        if (plat::RefusesHostMadeManager(info, "obj ALIAS = FPM ComponentDBManager.200")) return nullptr;
        return new ComponentDBManager(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ComponentDBManager*>(obj)->StoreClassData(file);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<ComponentDBManager*>(obj)->RecallClassData(file, RecalledVersion());
    }
    bool CheckRecalledPointers(Viewable* obj) override {
        return static_cast<ComponentDBManager*>(obj)->CheckRecalledPointers(RecalledVersion());
    }
    bool RecallFixUp(Viewable* obj) override {
        return static_cast<ComponentDBManager*>(obj)->RecallFixUp(RecalledVersion());
    }
};
ComponentDBManagerObjectInfoT theComponentDBManagerObjectInfoT;

// Knuth's subtractive generator (modulus 10^9) of the user component numbers.
struct UserIdGenerator {
    // Differences are taken modulo this value: a result below zero gets the modulus added back
    // once.
    static constexpr long kModulus = 1000000000L;
    std::array<long, 56> table{};  // entries 1 to 55
    // Two positions run through the table 31 places apart, each wrapping from 55 to 1, so entry 0
    // is not used. The first draw after seeding takes entry 1 minus entry 32.
    int next = 0;
    int nextp = 31;
    bool seeded = false;

    void Seed(long tick) {
        long s = tick % kModulus;
        table[55] = s;
        long k = 1;
        for (int i = 1; i <= 54; ++i) {
            // 21 and 55 share no factor, so i from 1 to 54 reaches each of the entries 1 to 54
            // exactly once, in scattered order. With i = 1, entry 21 gets 1; with i = 2, entry 42
            // gets the seed minus 1. Entry 55 already holds the seed itself.
            const int j = (21 * i) % 55;
            table[static_cast<size_t>(j)] = k;
            k = s - k;
            if (k < 0) k += kModulus;
            s = table[static_cast<size_t>(j)];
        }
        for (int round = 0; round < 4; ++round) {
            for (int i = 1; i <= 55; ++i) {
                long& t = table[static_cast<size_t>(i)];
                // Mixes the table in four passes by subtracting the entry 31 places on, wrapping
                // at the end: i = 1 uses entry 32, i = 25 uses entry 1 and i = 55 uses entry 31.
                // Entries changed earlier in a pass feed the later ones, so the order of the loop
                // is part of the sequence.
                t -= table[static_cast<size_t>(1 + (i + 30) % 55)];
                if (t < 0) t += kModulus;
            }
        }
        next = 0;
        nextp = 31;
        seeded = true;
    }

    long Draw() {
        // Seeding happens at the first draw if SeedUserIdNumbers has not been called before.
        if (!seeded) Seed(static_cast<long>(GetTickCount()));
        if (++next == 56) next = 1;
        if (++nextp == 56) nextp = 1;
        long v = table[static_cast<size_t>(next)] - table[static_cast<size_t>(nextp)];
        if (v < 0) v += kModulus;
        table[static_cast<size_t>(next)] = v;
        // Ids up to kLastDatabaseId are treated as database ids elsewhere, as in MarkEdited, so a
        // draw in that range is raised by 10000. The table keeps the unraised value, which leaves
        // the sequence itself unaffected.
        return v > ComponentDBManager::kLastDatabaseId ? v : v + 10000;
    }
};

UserIdGenerator& Generator() {
    // A single generator serves all managers of the process, so their draws come from one sequence
    // and a new seed affects them all.
    static UserIdGenerator generator;
    return generator;
}

// The base of a name made unique: without a trailing '*', and without a
// trailing ".digits+" that follows at least one character.
Text UniqueBase(const Text& name) {
    // One ending is stripped per call: "Water*" gives "Water" and "Mix.12+" gives "Mix", while
    // "Mix.1+*" gives "Mix.1+". Text such as "Mix+" has no dot before the sign and stays whole.
    const int n = name.Length();
    if (n > 0 && name[n - 1] == '*') return name.SubText(0, n - 1);
    if (n > 0 && name[n - 1] == '+') {
        int k = n - 2;
        while (k >= 0 && name[k] >= '0' && name[k] <= '9') --k;
        // k must be at least 1 so that the base is not empty: ".5+" is returned unchanged.
        if (k >= 1 && name[k] == '.') return name.SubText(0, k);
    }
    return name;
}

}  // namespace

const ObjectTypeInfo* const ComponentDBManagerObject = &theComponentDBManagerObjectInfoT;

// ---------------------------------------------------------------------------
// Construction and destruction

ComponentDBManager::ComponentDBManager(Viewable* owner) : Viewable(owner, ComponentDBManagerObject) {
    CommonConstructor();
}

ComponentDBManager::ComponentDBManager(ObjectInstanceInfo& info) : Viewable(info) {
    CommonConstructor();
}

// Both constructors come through here, so a recalled manager registers itself just like a new one.
// The former holders are remembered for the destructor to put back.
void ComponentDBManager::CommonConstructor() {
    m_previousRegistry = plat::SetComponentNameRegistry(this);
    m_previousForeignManager = plat::SetForeignComponentManager(this);
}

ComponentDBManager::~ComponentDBManager() {
    // The former registry returns only while this manager is still the registered one; if another
    // has since taken the place, that one stays. The same holds for the foreign manager below.
    if (plat::GetComponentNameRegistry() == this) plat::SetComponentNameRegistry(m_previousRegistry);
    if (plat::GetForeignComponentManager() == this)
        plat::SetForeignComponentManager(m_previousForeignManager);
    // The components go before the manager that completes them.
    m_base.DeleteAll();
    m_user.DeleteAll();
    m_external.DeleteAll();
    m_names.DeleteAll();
    m_componentManager.reset();
    if (m_COMCollection) m_COMCollection->Release();
    // Clears the global pointer so that it does not outlive the object it points to.
    if (FluidPackageManager::CompDBMan == this) FluidPackageManager::CompDBMan = nullptr;
}

// Empties the name table and the base and user lists. External components, the component manager
// and the COM collection stay as they are.
void ComponentDBManager::NewCase() {
    m_flag1 = m_flag2 = m_flag3 = 0;
    m_text = Text();
    m_names.DeleteAll();
    m_base.DeleteAll();
    m_user.DeleteAll();
}

ComponentManager* ComponentDBManager::GetComponentManager() {
    if (!m_componentManager) m_componentManager = std::make_unique<ComponentManager>(this);
    return m_componentManager.get();
}

void ComponentDBManager::Error(Errors code) const {
    ErrorMsg("CompDBIntErr", static_cast<int>(code));
}

void ComponentDBManager::NotifyChange(ChangeWhat what, const char* text, void* data) {
    SendAMessage(what, text, data);
}

// ---------------------------------------------------------------------------
// Held components

ComponentInfo* ComponentDBManager::GetInternalComponent(long id) {
    // The base list is searched before the user list, so a base component wins if both hold the
    // id. The list keeps the component; callers get a borrowed pointer.
    for (const ComponentInfoList* list : {&m_base, &m_user})
        for (int k = 0; k < list->Count(); ++k)
            if ((*list)[k]->IdGet() == id) return (*list)[k];
    return nullptr;
}

bool ComponentDBManager::InBaseComponents(long id) const {
    for (int k = 0; k < m_base.Count(); ++k)
        if (m_base[k]->IdGet() == id) return true;
    return false;
}

// Appends without looking for duplicates, so callers first make sure that the component or its id
// is not held yet.
void ComponentDBManager::Hold(ComponentInfoList& list, ComponentInfo* component) {
    component->SetOwnerViewable(this);
    list += component;
}

// Takes the component out without deleting it; the caller then has to hold it elsewhere. False
// means it was not in the base list.
bool ComponentDBManager::TakeFromBase(ComponentInfo* component) {
    const int k = m_base.IndexOf(component);
    if (k < 0) return false;
    m_base.Remove(k);
    return true;
}

ComponentInfo* ComponentDBManager::GetAndFinish(long id) {
    // A held component is returned as it is and is not finished a second time, so repeated calls
    // give the same object.
    if (ComponentInfo* held = GetInternalComponent(id)) return held;
    ComponentInfo* component = Get(id);
    if (!component) return nullptr;
    GetComponentManager()->FinishComponent(component);
    Hold(m_base, component);
    return component;
}

// Gives out the held object itself, not a copy, so edits are seen by others using it. MarkEdited
// moves it to the user list once it has been changed.
ComponentInfo* ComponentDBManager::GetForEdit(long id) {
    if (ComponentInfo* held = GetInternalComponent(id)) return held;
    return GetAndFinish(id);
}

// A held component is cloned and stays where it is. One not yet held is loaded, and the loaded
// object itself becomes the copy, which spares a clone; it must then leave the base list, or both
// lists would own it.
ComponentInfo* ComponentDBManager::GetCloneOf(long id) {
    ComponentInfo* copy = nullptr;
    if (ComponentInfo* held = GetInternalComponent(id)) {
        copy = held->Clone();
    } else {
        copy = GetAndFinish(id);
        if (!copy) return nullptr;
        TakeFromBase(copy);
    }
    // The new id and name come before Hold, so the copy never stands in the user list under the id
    // of its source.
    MakeUnique(copy);
    for (int i = 0; i < PropertyIdCount; ++i)
        copy->SetPropertyStatus(static_cast<PropertyId>(i), static_cast<PropertyStatus>(StatusEstimated));
    Hold(m_user, copy);
    return copy;
}

ComponentInfo* ComponentDBManager::GetNewHypo() {
    ComponentInfo* hypo = ComponentInfo::NewHypo(this);
    MakeUnique(hypo);
    Hold(m_user, hypo);
    return hypo;
}

ComponentInfo* ComponentDBManager::GetNewHypoWithBaseName(const Text& base) {
    auto* component = new ComponentInfo(this, Text());
    component->AddNotificationReceiver(this);
    component->AddValidMessage(this, ComponentInfo::kChangeMessage);
    {
        // The base name is the only name; it need not be free, MakeUnique
        // turns it into one that is.
        plat::QuietApply quiet(*component);
        component->SetToEmpty();
        // Id 0 only fills the place until MakeUnique below draws the real one.
        component->IdPut(0);
        component->RemoveAllNames();
        plat::PutComponentNames(*component, {base}, 0);
    }
    MakeUnique(component);
    Hold(m_user, component);
    return component;
}

bool ComponentDBManager::FinishComponent(ComponentInfo* component, TInd what) {
    if (!component) return false;
    ComponentManager* cm = GetComponentManager();
    // A value of TIndCount or more stands for no single property and finishes the whole component.
    // The int overload comes through the same test.
    if (static_cast<int>(what) >= TIndCount) return cm->FinishComponent(component);
    return cm->FinishComponent(component, what);
}

bool ComponentDBManager::FinishComponent(ComponentInfo* component, int what) {
    return FinishComponent(component, static_cast<TInd>(what));
}

void ComponentDBManager::RebuildLists(ComponentInfo* component) {
    if (!component) return;
    const long id = component->IdGet();
    // A component whose id is already held is not added, and the one in the list stays.
    if (GetInternalComponent(id)) return;
    // Database components go to the base list without touching the name table; the others also get
    // their names registered.
    if (id < kLastDatabaseId) {
        Hold(m_base, component);
    } else {
        MakeUniqueHypo(component);
        Hold(m_user, component);
    }
}

void ComponentDBManager::RebuildExtList(ComponentInfo* component, bool makeUnique) {
    if (!component) return;
    // The component joins the external list whatever its id. Its names are registered, and this
    // manager made its owner, only if makeUnique is set and the id is not below kLastDatabaseId.
    m_external += component;
    if (makeUnique && component->IdGet() >= kLastDatabaseId) {
        MakeUniqueHypo(component);
        component->SetOwnerViewable(this);
    }
}

void ComponentDBManager::SetCOMCompoundCollection(ICompoundCollection* collection) {
    // Null is ignored, so this call cannot clear the collection. The new reference is taken before
    // the old one is released; the destructor releases the last.
    if (!collection || collection == m_COMCollection) return;
    collection->AddRef();
    if (m_COMCollection) m_COMCollection->Release();
    m_COMCollection = collection;
}

// ---------------------------------------------------------------------------
// Host access to the held components

Text ComponentDBManager::GetHierarchyFileName(int i) {
    const HierarchyInfoList& h = Hierarchy();
    return i >= 0 && i < h.Count() ? h[i]->fileName : Text();
}

int ComponentDBManager::GetNHierarchyEntries() {
    return Hierarchy().Count();
}

Viewable* ComponentDBManager::AttachedObject(const VarDescription& vd) {
    Viewable* found = nullptr;
    if (vd.IsSelf()) {
        found = this;
    } else if (vd.objectType == ComponentManagerObject && vd.Number() == 200) {
        found = GetComponentManager();
    } else if (vd.objectType == QnPureCompObject && (vd.Number() == 200 || vd.Number() == 201)) {
        // Number 200 addresses the user list and 201 the base list, with the offset as index:
        // QnPureComp.200.0 is the first user component. AttachedName writes the same numbers, so
        // the two must change together.
        const ComponentInfoList& list = vd.Number() == 200 ? m_user : m_base;
        const int k = vd.Offset(1);
        if (k >= 0 && k < list.Count()) found = list[k];
    }
    if (!found) return Viewable::AttachedObject(vd);
    // Each object resolves one link of the description and hands the rest to the object it found.
    return vd.GetNextLink() ? found->AttachedObject(*vd.GetNextLink()) : found;
}

Text ComponentDBManager::AttachedName(Viewable* obj) {
    if (obj && obj == m_componentManager.get())
        return Text::Format("ComponentManager.200(%s)", obj->GetName());
    auto* component = dynamic_cast<ComponentInfo*>(obj);
    if (!component) return Viewable::AttachedName(obj);
    Text name;
    const int user = m_user.IndexOf(component);
    if (user >= 0) name = Text::Format("QnPureComp.200.%d(%s)", user, component->GetName());
    // Base is looked up last and overwrites the name, so a component in both lists is named by its
    // base place. One in neither list gets an empty name.
    const int base = m_base.IndexOf(component);
    if (base >= 0) name = Text::Format("QnPureComp.201.%d(%s)", base, component->GetName());
    return name;
}

long ComponentDBManager::ReleaseObject(IDispatch* object) {
    // A call from another thread is run again on the main thread, where this test passes and the
    // release takes place.
    if (!OnMainThread())
        return plat::RunOnMainThread(static_cast<long>(E_FAIL), [&] { return ReleaseObject(object); });
    return object ? static_cast<long>(object->Release()) : static_cast<long>(E_FAIL);
}

// ---------------------------------------------------------------------------
// Foreign databanks

namespace {

ComponentIndex* RecordIndex(ForeignDBTypes type) {
    // Types outside this range give null without a lookup, which the callers turn into an empty
    // text, a null component or no action.
    return type >= ForeignDBAPI && type <= ForeignDBUDromi ? plat::ForeignDBIndex(type) : nullptr;
}

}  // namespace

void ComponentDBManager::ChangeForeignDBFileNames(ForeignDBTypes type, const Text& files) {
    if (ComponentIndex* index = RecordIndex(type)) index->ChangeFileNames(files);
}

Text ComponentDBManager::GetForeignDBFileNames(ForeignDBTypes type) {
    ComponentIndex* index = RecordIndex(type);
    return index ? index->GetFileNames() : Text();
}

ComponentInfo* ComponentDBManager::MakeForeignComponent(ForeignDBTypes type, ComponentIndexItem* item) {
    ComponentIndex* index = RecordIndex(type);
    return index && item ? index->MakeForeignComponent(*item) : nullptr;
}

ComponentInfo* ComponentDBManager::MakeForeignComponent(ForeignDBTypes type, const Text& key) {
    ComponentIndex* index = RecordIndex(type);
    return index ? index->MakeForeignComponent(key) : nullptr;
}

ComponentIndex* ComponentDBManager::GetForeignIndex(ForeignDBTypes type) {
    ComponentIndex* index = plat::ForeignDBIndex(type);
    // The index is read or built when first asked for rather than at startup.
    if (index && !index->IsLoaded()) index->ReadOrBuild();
    return index;
}

// ---------------------------------------------------------------------------
// Names and ids

bool ComponentDBManager::NameIsUnique(const Text& name) {
    return FindName(name) == nullptr;
}

bool ComponentDBManager::IdIsUnique(long id) const {
    // Looks at the name table alone, so a component counts as using its id only once its names are
    // registered.
    for (int k = 0; k < m_names.Count(); ++k)
        if (m_names[k]->GetId() == id) return false;
    return true;
}

void ComponentDBManager::SeedUserIdNumbers() {
    Generator().Seed(static_cast<long>(GetTickCount()));
}

long ComponentDBManager::UserIdNumber() {
    return Generator().Draw();
}

// Gives the component a fresh id and main name, keeps its other names, and registers the result.
// Drawing repeats until the id is free in the name table.
void ComponentDBManager::MakeUnique(ComponentInfo* component) {
    if (!component) return;
    long id = UserIdNumber();
    while (!IdIsUnique(id)) id = UserIdNumber();

    const int nNames = component->NameGetNumber();
    std::vector<Text> names;
    for (int i = 1; i < nNames; ++i) names.push_back(component->NameGet(i));
    const Text base = UniqueBase(component->NameGet(0));
    Text first;
    // Numbers are tried from 1 until one is free: with "Mix.1+" registered, a copy of it has the
    // base "Mix" and becomes "Mix.2+", not "Mix.1+.1+".
    for (int n = 1;; ++n) {
        first = Text::Format("%s.%d+", base, n);
        if (NameIsUnique(first)) break;
    }
    names.insert(names.begin(), first);
    {
        plat::QuietApply quiet(*component);
        component->RemoveAllNames();
        component->IdPut(id);
        plat::PutComponentNames(*component, names, 0);
    }
    // Must follow the new id and names, as it reads them back from the component. Registering them
    // here makes the next MakeUnique see them as taken.
    MakeUniqueHypo(component);
}

// Despite its name, changes neither id nor names: it enters the component as it stands in the name
// table, sorts the table and tells the fluid package manager.
void ComponentDBManager::MakeUniqueHypo(ComponentInfo* component) {
    if (!component) return;
    AddReplaceCompName(component);
    m_names.Sort();
    AvailComponentsChanged();
}

// Replaces all entries of the id by one per current name, the first flagged as the main name. The
// table is left unsorted, so that a caller adding many components, such as RecallFixUp, can sort
// once at the end.
void ComponentDBManager::AddReplaceCompName(ComponentInfo* component) {
    if (!component) return;
    const long id = component->IdGet();
    // Runs backwards so that a removal does not shift entries still to be visited.
    for (int k = m_names.Count() - 1; k >= 0; --k)
        if (m_names[k]->GetId() == id) delete m_names.Remove(k);
    const Text formula = component->FormulaGet();
    const ChemicalFamily family = component->FamilyGet();
    for (int i = 0; i < component->NameGetNumber(); ++i)
        m_names +=
            new CompName(component->NameGet(i), formula, id, family, i == 0 ? CompName::kMainNameBit : 0);
}

// Brings the name table in line with an edited component and moves the component from the base to
// the user list. A database component keeps its id and is marked as changed by a '*' on its name.
void ComponentDBManager::MarkEdited(ComponentInfo* component) {
    if (!component) return;
    const long id = component->IdGet();
    CompName* entry = nullptr;
    for (int k = 0; k < m_names.Count() && !entry; ++k)
        if (m_names[k]->GetId() == id) entry = m_names[k];
    bool changed = false;
    bool renamed = false;
    if (id <= kLastDatabaseId) {
        // The first name without a '*' gets one, "Water" becoming "Water*", and the loop ends
        // there. Names already marked are passed over.
        for (int i = 0; i < component->NameGetNumber(); ++i) {
            const Text name = component->NameGet(i);
            if (name.Length() > 0 && name[name.Length() - 1] == '*') continue;
            {
                plat::QuietApply quiet(*component);
                component->NamePut(i, name + "*");
            }
            // The entry of the name follows it; the id's first entry when none has it.
            CompName* named = entry;
            for (int k = 0; k < m_names.Count(); ++k)
                if (m_names[k]->GetId() == id && m_names[k]->GetName() == name) named = m_names[k];
            if (named) named->SetName(name + "*");
            changed = renamed = true;
            break;
        }
    }
    if (entry) {
        const Text formula = component->FormulaGet();
        const ChemicalFamily family = component->FamilyGet();
        if (entry->GetFormula() != formula || entry->GetFamily() != family) {
            entry->SetFormula(formula);
            entry->SetFamily(family);
            changed = true;
        }
    }
    // Sorting is needed only after a rename; a new formula or family is reported without it.
    if (renamed) m_names.Sort();
    if (changed) AvailComponentsChanged();
    // Only the component itself leaves the base list: another one of the id
    // held there is still in use where it was handed out.
    TakeFromBase(component);
    // The test also keeps a component that is already in the user list from being added twice.
    if (!GetInternalComponent(id)) Hold(m_user, component);
}

// Drops the entries of the id, which frees both the id and its names for MakeUnique. The component
// itself stays in whatever list holds it.
void ComponentDBManager::RemoveNames(long id) {
    for (int k = m_names.Count() - 1; k >= 0; --k)
        if (m_names[k]->GetId() == id) delete m_names.Remove(k);
    m_names.Sort();
    AvailComponentsChanged();
}

void ComponentDBManager::NameChanged(long id, const Text& oldName, const Text& newName) {
    for (int k = 0; k < m_names.Count(); ++k) {
        CompName* entry = m_names[k];
        // Id and old name must both match, since one id has an entry for each of its names.
        // Without a match nothing is changed or reported.
        if (entry->GetId() != id || entry->GetName() != oldName) continue;
        entry->SetName(newName);
        m_names.Sort();
        AvailComponentsChanged();
        return;
    }
}

FluidPackageManager* ComponentDBManager::CaseFluidPackageManager() const {
    // The owner is tried first; a manager owned by something else finds the fluid package manager
    // through its document. Null means there is neither, and AvailComponentsChanged then does
    // nothing.
    if (auto* fpm = dynamic_cast<FluidPackageManager*>(OwnerViewable())) return fpm;
    Document* doc = OwnerDocument();
    return doc ? dynamic_cast<FluidPackageManager*>(CaseManager(doc, "FluidPackageManager")) : nullptr;
}

void ComponentDBManager::AvailComponentsChanged() {
    if (FluidPackageManager* fpm = CaseFluidPackageManager()) fpm->AvailComponentsChanged();
}

// ---------------------------------------------------------------------------
// Case record

bool ComponentDBManager::StoreClassData(BinaryFile& file) {
    const HierarchyInfoList& h = Hierarchy();
    // Writes the entry count, then file name and modification time of each entry, then the flag
    // byte. RecallClassData reads in this order, so both must change together. The first failed
    // write stops the rest.
    bool ok = file.WriteUInt(h.Count());
    for (int i = 0; ok && i < h.Count(); ++i)
        ok = file.WriteText(h[i]->fileName) && file.WriteInt(h[i]->modificationTime);
    return ok && file.WriteByte(m_flag3);
}

namespace {

bool RecallHierarchy(BinaryFile& file) {
    uint32_t n = 0;
    if (!file.ReadUInt(n)) return false;
    HierarchyInfoList recalled(true);
    for (uint32_t i = 0; i < n; ++i) {
        // The unique_ptr frees a half-read entry when a read fails; a complete one is released
        // into the list.
        auto entry = std::make_unique<HierarchyInfo>();
        if (!file.ReadText(entry->fileName) || !file.ReadInt(entry->modificationTime)) return false;
        recalled += entry.release();
    }
    // Only a complete hierarchy replaces the one in use.
    HierarchyInfoList& h = ComponentDBManager::Hierarchy();
    h.ClearHierarchy();
    while (recalled.Count() > 0) h += recalled.Remove(0);
    return true;
}

bool RecallComponentPointers(BinaryFile& file, ComponentInfoList& list) {
    uint32_t n = 0;
    if (!file.ReadUInt(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        ComponentInfo* c = nullptr;
        if (!Viewable::RecallPointerX(file, c, QnPureCompObject)) return false;
        // Null pointers and repeats are skipped. Components read before a failure stay in the
        // list.
        if (c && list.IndexOf(c) < 0) list += c;
    }
    return true;
}

}  // namespace

// Reads follow the order in the file, and the version decides which parts exist: version 1 has
// base, user and manager pointers; version 3 puts the hierarchy before them; version 4 has
// hierarchy, manager pointer and flag; version 5 drops the manager pointer.
bool ComponentDBManager::RecallClassData(BinaryFile& file, int version) {
    m_recalledVersion = version;
    if (version >= 2 && !RecallHierarchy(file)) return false;
    if (version < 4 && (!RecallComponentPointers(file, m_base) || !RecallComponentPointers(file, m_user)))
        return false;
    if (version < 5) {
        // The component manager of the older layout is made anew when needed.
        Viewable* manager = nullptr;
        // The pointer is not used, but it has to be read so that the following flag is taken from
        // the right place.
        if (!RecallPointerX(file, manager, ComponentManagerObject)) return false;
    }
    if (version >= 4) {
        uint8_t flag = 0;
        if (!file.ReadByte(flag)) return false;
        m_flag3 = flag;
    }
    return true;
}

bool ComponentDBManager::RecallOldData(Viewable* owner, BinaryFile& file) {
    (void)owner;
    // The version is that recorded for the component manager type, not this class's own, and it
    // decides whether a hierarchy comes before the two lists.
    const int version = RecalledVersion(ComponentManagerObject);
    if (version >= 2 && !RecallHierarchy(file)) return false;
    return RecallComponentPointers(file, m_base) && RecallComponentPointers(file, m_user);
}

bool ComponentDBManager::CheckRecalledPointers(int version) {
    // For records before version 3 the manager is placed under the document's fluid package
    // manager, if there is one, and made the global one.
    if (version < 3) {
        if (Document* doc = OwnerDocument()) {
            if (Viewable* fpm = CaseManager(doc, "FluidPackageManager")) SetOwnerViewable(fpm);
        }
        FluidPackageManager::CompDBMan = this;
    }
    return true;
}

bool ComponentDBManager::RecallFixUp(int version) {
    if (version < 4) {
        GetAllComponentNames();
        // User components are added one by one after GetAllComponentNames, with a single sort once
        // all are in.
        for (int k = 0; k < m_user.Count(); ++k) AddReplaceCompName(m_user[k]);
        m_names.Sort();
        for (int k = m_base.Count() - 1; k >= 0; --k) {
            // IndexOf gives the first place of a pointer, so a later repeat differs from its own
            // index: in A, B, A the entry at 2 is found at 0 and removed. It is not deleted,
            // because the first entry still points to the same object.
            if (m_base.IndexOf(m_base[k]) != k) {
                ErrorMsg("dupcompfound");
                m_base.Remove(k);
            }
        }
        // The recalled lists were filled without Hold, so the owner is set here, after the repeats
        // are gone.
        for (int k = 0; k < m_base.Count(); ++k) m_base[k]->SetOwnerViewable(this);
        for (int k = 0; k < m_user.Count(); ++k) m_user[k]->SetOwnerViewable(this);
    }
    // Plots of components are not kept in a case: each is deleted, its
    // component told through its death-postee part.
    if (Document* doc = OwnerDocument()) {
        PointerList plots;
        // Plots are gathered into a separate list first, so deleting them does not disturb the
        // search. This step runs for every record version.
        doc->GetObjectManager()->GetObjectsOfType(TwoDimPlotNTWObject, plots);
        for (int k = 0; k < plots.Count(); ++k) {
            auto* plot = static_cast<Viewable*>(plots[k]);
            // Plots owned by anything other than a component are left alone.
            if (auto* owner = dynamic_cast<ComponentInfo*>(plot->OwnerViewable())) {
                plot->AddDeathPostee(owner);
                delete plot;
            }
        }
    }
    return true;
}
