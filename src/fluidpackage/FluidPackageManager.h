// FluidPackageManager: the fluid packages of one case, and for the whole
// process the one component database manager that every package draws its
// available components from. The first manager of the process creates it,
// the last one to go deletes it. As a notification receiver it hands
// component changes (81) on to its packages.
#pragma once
#include "bramcore/NotificationSender.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/HostRange.h"
#include "nexum/Lists.h"
#include "nexum/Viewable.h"

class BinaryFile;
class ComponentDBManager;

// The packages of a manager; an owning list deletes them with itself.
class FluidPackageList : public TPointerList<FluidPackage> {
public:
    explicit FluidPackageList(bool ownsEntries = false) : TPointerList<FluidPackage>(ownsEntries) {}
};

class FluidPackageManager : public Viewable, public INotificationReceiver {
public:
    // The process's component database manager (null while no manager lives).
    static ComponentDBManager* CompDBMan;

    // The builder "FluidPackageManager": a named manager.
    static Viewable* BuildFluidPackageManager(Viewable* parent, const char* name);

    FluidPackageManager(Viewable* parent, const ObjectTypeInfo* type);
    // For recall: the component database manager comes with the record.
    explicit FluidPackageManager(ObjectInstanceInfo& info);
    // Deletes every package; the last manager of the process deletes the
    // component database manager.
    ~FluidPackageManager() override;
    // A copy would share the owning package list: both would delete it.
    FluidPackageManager(const FluidPackageManager&) = delete;
    FluidPackageManager& operator=(const FluidPackageManager&) = delete;

    // ---- Packages (positions count from 0 in list order) ----
    // A new package "Fluid<n>" with the first free n and the first free id;
    // null when its switch to the COM framework failed.
    FluidPackage* CreateFluidPackage();
    // Appends a package (null is ignored); the manager owns it from now on.
    void AddFluidPackage(FluidPackage* package);
    void DeleteFluidPackage(const Text& name);
    // Takes a package off the list without deleting it (the host deletes a
    // package dropped during a recall once the recall is over).
    void ReleaseFluidPackage(FluidPackage* package);
    // After a recall: every package without an id of its own gets a free one.
    void GiveRecalledPackagesIds();
    // After a recall: a manager whose own record was not read has the
    // component database and the default package it would have given.
    void CompleteRecall();
    // The package of that name; a name no package has logs NoSuchPackageName
    // with the names there are and gives null.
    FluidPackage* KnownPackage(const Text& name) const;
    FluidPackage* GetFluidPackage(const Text& name) const;
    FluidPackage* GetFluidPackage(int id) const;
    FluidPackage* GetFluidPackageByIndex(int position) const { return m_packages[position]; }
    int GetFluidPackageID(const Text& name) const;
    // Null beyond the list.
    const char* GetFluidPackageName(int position) const;
    int GetNumberOfFluidPackages() const { return m_packages.Count(); }
    FluidPackage* GetDefaultFluidPackage();
    int GetDefaultFluidPackageID();
    FluidPackage* GetCurrentFluidPackage() const { return m_current; }
    // The longest name a package (or a stream) takes, in bytes.
    static constexpr size_t kLongestName = plat::kLongestName;
    // Whether the name is refused (an empty name, one of blanks only or one
    // longer than kLongestName): then who logs NameRefused with the name (a
    // long one cut to its first 40 characters with its length), why and its
    // own name.
    static bool RefusesName(const Viewable& who, const Text& name);
    // "<name>   NC: <n>   PP: <model name>".
    Text Summary(FluidPackage* package) const;

    // ---- Changes ----
    void AvailComponentsChanged();
    // Kind 81 with a component id goes to every package; other kinds are ignored.
    void NotifyChange(ChangeWhat what, const char* text, void* data) override;

    // ---- Host view ----
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    Viewable* AttachedObject(const VarDescription& vd) override;
    bool AttachObject(Viewable* obj, const VarDescription& vd) override;
    Text AttachedName(Viewable* obj) override;
    void GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) override;
    Viewable* AttachNewObject(const VarDescription& vd, const Text& name) override;
    virtual Viewable* CreateObject(const ObjectTypeInfo* type, const Text& name);
    bool Message(const Text& text) override;

    // ---- Case record (version 4) ----
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version);
    bool CheckRecalledPointers() const { return m_cleared == 0; }

    // Managers alive in the process.
    static int LiveManagers();

private:
    FluidPackage* m_current = nullptr;
    unsigned char m_cleared = 0;
    FluidPackage* m_default = nullptr;
    FluidPackageList m_packages{true};
};

// The host type of the manager: "QnFluidPackageManagerObject".
extern const ObjectTypeInfo* const QnFluidPackageManagerObject;
