// ComponentDBManager: the one object of the process that knows every
// component the own component databases offer. It keeps the sorted list of
// all component names (each with formula, id, family and the place of its
// record), reads it from the databases of the hierarchy (binary databases
// with their index file, ASCII databases in the component file format),
// caches it in the quick index "FastComp.idx", reads single records on
// demand, hands out completed components for use and copies for editing,
// and gives user and hypothetical components unique ids and names.
//
// Location word of a name entry: bits 0-25 the record's byte position, bits
// 26-29 the database's position in the hierarchy, bit 30 the entry of the
// component's main name, bit 31 a record of an ASCII database.
#pragma once
#include <cstdint>
#include <memory>

#include "bramcore/NotificationSender.h"
#include "components/ComponentAscii.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentIndex.h"
#include "databases/ForeignComponent.h"
#include "databases/NameLists.h"
#include "nexum/Text.h"
#include "nexum/Viewable.h"

class BinaryFile;
class ComponentManager;
class FluidPackageManager;
class QnTokenFile;
struct ICompoundCollection;
struct IDispatch;

class ComponentDBManager : public Viewable,
                           public INotificationReceiver,
                           public NotificationSender,
                           public plat::ComponentNameRegistry,
                           public plat::InternalComponentSource,
                           public plat::ComponentFinisher,
                           public plat::ForeignComponentManager {
public:
    // Codes reported with "CompDBIntErr".
    enum Errors : int {
        IndexFieldUnreadable = 0,  // a field of a binary index entry
        BadIndexFile = 1,          // wrong magic or unreadable index file
        BadDataFile = 3,           // wrong magic or unreadable data file
        FileNotOpened = 4,         // a database file does not open
        UnknownId = 5              // an id that no name entry has
    };

    static constexpr int32_t kDataMagic = 0x1375bf81;
    static constexpr int32_t kIndexMagic = 0x18fb5731;
    static constexpr int32_t kQuickIndexMagic = static_cast<int32_t>(0xcd5297beu);
    // Index entries of a binary database start here.
    static constexpr int32_t kIndexEntriesStart = 12;
    // Every user, hypothetical, cloned and edited component has an id above this.
    static constexpr long kLastDatabaseId = 9999;
    static constexpr int kRecordVersion = 5;

    // Registers as the process's component name registry and as the manager
    // the foreign databank readers make their components with.
    explicit ComponentDBManager(Viewable* owner);
    explicit ComponentDBManager(ObjectInstanceInfo& info);
    // Deletes every held component, the name entries and the component
    // manager, releases the compound collection.
    ~ComponentDBManager() override;
    ComponentDBManager(const ComponentDBManager&) = delete;
    ComponentDBManager& operator=(const ComponentDBManager&) = delete;

    // Clears the flags and the text, deletes the name entries and the
    // components of the base and user lists.
    void NewCase();

    // Names and records.
    // The sorted name list; an empty one is read first from the databases
    // (busy signal and "Reading Component Database ..." on status line 2).
    CompNameList* GetAllComponentNames() override;
    // Reads the names from the quick index when it is valid for the
    // hierarchy, else from every database, and writes a new quick index.
    void RegenerateAllComponentNames();
    // The record of that id read from its database as a new, unfinished
    // component that the caller owns; null (with "CompDBIntErr" 4 or 5) when
    // no database holds it, or when its record does not read.
    ComponentInfo* Get(long id);
    // The held component of that id (base list first, then user list), or null.
    ComponentInfo* GetInternalComponent(long id) override;
    bool InBaseComponents(long id) const;
    // The held component; else the database record, completed, held in the
    // base list and owned by this manager. Null when there is none.
    ComponentInfo* GetAndFinish(long id);
    ComponentInfo* GetForEdit(long id);
    // A copy for the user to change: unique id and name, every status 5,
    // held in the user list.
    ComponentInfo* GetCloneOf(long id);
    // A new hypothetical made unique and held in the user list.
    ComponentInfo* GetNewHypo();
    // A new empty component (this manager receives its change messages)
    // whose one name is base, made unique and held in the user list.
    ComponentInfo* GetNewHypoWithBaseName(const Text& base) override;
    // Completes a component through the component manager: every missing
    // value for what >= 59, else the one constant. Null does nothing.
    bool FinishComponent(ComponentInfo* component, FenwixEnums::TInd what);
    bool FinishComponent(ComponentInfo* component, int what) override;

    // Uniqueness of names (exact comparison) and ids among the name entries.
    bool NameIsUnique(const Text& name) override;
    bool IdIsUnique(long id) const;
    // The next user component number, 10000 to 999999999.
    static long UserIdNumber();
    // Seeds the generator of user numbers from the tick count (once at
    // library start; the first draw seeds it when nobody did).
    static void SeedUserIdNumbers();

    // Upkeep of the name list.
    // A new user id and the first free name base.n+ (base: the main name
    // without a trailing '*' or ".digits+"); the other names are kept.
    void MakeUnique(ComponentInfo* component);
    void MakeUniqueHypo(ComponentInfo* component);
    // After the user changed a component: a database component's first name
    // without '*' gets one, the entry's formula and family follow the
    // component, and the component moves from the base to the user list.
    void MarkEdited(ComponentInfo* component) override;
    void RemoveNames(long id);
    void NameChanged(long id, const Text& oldName, const Text& newName) override;
    // Replaces the entries of the component's id by one per name (not sorted).
    void AddReplaceCompName(ComponentInfo* component);

    // Called when a component manager recalls or synchronises its components.
    void RebuildLists(ComponentInfo* component);
    void RebuildExtList(ComponentInfo* component, bool makeUnique);

    // Holds the COM framework's compound collection with a reference.
    void SetCOMCompoundCollection(ICompoundCollection* collection);
    ICompoundCollection* GetCOMCompoundCollection() const { return m_COMCollection; }

    // Host access to the held components.
    // The name of the database into which components are stored.
    void SetStoreDatabase(const Text& name) { m_text = name; }
    const Text& GetStoreDatabase() const { return m_text; }
    // The file name of hierarchy entry i; the empty text outside the hierarchy.
    static Text GetHierarchyFileName(int i);
    static int GetNHierarchyEntries();
    // "." the manager; "ComponentManager.200" its component manager;
    // "QnPureComp.200.k" user component k, "QnPureComp.201.k" base component
    // k. A linked path goes on from the object found.
    Viewable* AttachedObject(const VarDescription& vd) override;
    // "ComponentManager.200(name)", "QnPureComp.200.k(name)" (user list) or
    // "QnPureComp.201.k(name)" (base list); the empty text for a component
    // held in neither list.
    Text AttachedName(Viewable* obj) override;
    // Release on the main thread; its result, or E_FAIL for null.
    static long ReleaseObject(IDispatch* object);

    // Foreign databanks, by ForeignDBTypes (1 API, 2 DIPPR, 3 PPDS, 4 DDB,
    // 5 UDromi; 6 PPDSDROMI has an index only).
    // Passes "data;extra;index" file names to the databank's index (1 to 5).
    static void ChangeForeignDBFileNames(ForeignDBTypes type, const Text& files);
    // The index's file names (1 to 5), else the empty text.
    static Text GetForeignDBFileNames(ForeignDBTypes type);
    // The record of an index entry, or of the entry with that key, as a new
    // component (1 to 5); null otherwise.
    static ComponentInfo* MakeForeignComponent(ForeignDBTypes type, ComponentIndexItem* item);
    static ComponentInfo* MakeForeignComponent(ForeignDBTypes type, const Text& key);
    // The databank's index (1 to 6), read or built first when it is not
    // loaded; null for other values.
    static ComponentIndex* GetForeignIndex(ForeignDBTypes type);

    // The database hierarchy, shared by all cases.
    static HierarchyInfoList& Hierarchy();
    // Replaces the hierarchy by the ';'-separated files (an empty field
    // between two ';' is an entry; an empty last field is not).
    static void SetHierarchy(const Text& list);
    static Text GetHierarchy();
    static void AddToHierarchy(const Text& file);

    // Passes the change messages of the components on to this manager's receivers.
    void NotifyChange(ChangeWhat what, const char* text, void* data) override;

    // The component manager that completes the components (made on first need).
    ComponentManager* GetComponentManager();
    const ComponentInfoList& BaseComponents() const { return m_base; }
    const ComponentInfoList& UserComponents() const { return m_user; }
    const ComponentInfoList& ExternalComponents() const { return m_external; }

    // Reports "CompDBIntErr" with the code.
    virtual void Error(Errors code) const;

    // Case record (version 5): the hierarchy and the third flag byte.
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version);
    // The older layout of a component manager's case: the hierarchy (from
    // version 2) and the base and user component lists.
    bool RecallOldData(Viewable* owner, BinaryFile& file);
    bool CheckRecalledPointers(int version);
    bool RecallFixUp(int version);

private:
    void CommonConstructor();
    // A database file under its name as given, else in the "Executable" directory.
    static Text FindFile(const Text& name);
    // The file's modification time as the quick index keeps it (0 when unknown).
    static int32_t MeasureTime(const Text& name);
    bool ReadQuickIndex();
    void WriteQuickIndex();
    void ProcessBinaryCompDB(int index);
    void GetAllCompNameInfoFromAsciiDB(int index, const Text& path);
    // The first entry of that name, or null.
    CompName* FindName(const Text& name) const;
    // Tells the case's fluid package manager that the names changed.
    void AvailComponentsChanged();
    FluidPackageManager* CaseFluidPackageManager() const;
    // Takes a component out of the base list when it is held there.
    bool TakeFromBase(ComponentInfo* component);
    void Hold(ComponentInfoList& list, ComponentInfo* component);

    Text m_text;
    CompNameList m_names{true};
    ComponentInfoList m_base{true};
    ComponentInfoList m_user{true};
    ComponentInfoList m_external{true};
    std::unique_ptr<ComponentManager> m_componentManager;
    ICompoundCollection* m_COMCollection = nullptr;
    unsigned char m_flag1 = 0;
    unsigned char m_flag2 = 0;
    unsigned char m_flag3 = 1;
    // The registries this manager replaced, given back at its destruction.
    plat::ComponentNameRegistry* m_previousRegistry = nullptr;
    plat::ForeignComponentManager* m_previousForeignManager = nullptr;
    // The version of the case record recalled (the current one for a new manager).
    int m_recalledVersion = kRecordVersion;
};

// The host type of the component database manager: "ComponentDBManagerObject".
extern const ObjectTypeInfo* const ComponentDBManagerObject;
