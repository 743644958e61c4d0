// FluidPackageDependent: an object that calculates with a fluid package
// (stream, property table, experiment). It is attached to one package at a
// time, sits in that package's register of dependents and among its death
// postees, and is told of every change of the package in two passes: first
// FluidPackageChanged on every dependent, then FinishFluidPkgChangedNotification,
// so that each dependent has seen a change before any of them finishes it.
#pragma once
#include "nexum/Lists.h"
#include "nexum/Viewable.h"

class BinaryFile;
class FluidPackage;

class FluidPackageDependent : public Viewable {
public:
    // What changed in the fluid package; the comment names the host
    // notification kind the package sends for it.
    enum ChangeMessage : int {
        Attached = 0,                // sent to a newly attached dependent only; none
        PropertyPackageChanged = 1,  // 75
        ComponentsChanged = 2,       // 54
        InteractionParameters = 3,   // 76
        MaxPhases = 4,               // 77
        FlashSettings = 5,           // 78
        ComponentNameChanged = 6,    // 79
        ComponentChanged = 7,        // 81
        OtherComponentChange = 8     // 81
    };

    FluidPackageDependent(Viewable* parent, const ObjectTypeInfo* type);
    explicit FluidPackageDependent(ObjectInstanceInfo& info);
    // Leaves the attached package's death postees and register.
    ~FluidPackageDependent() override;

    virtual void FluidPackageChanged(const ChangeMessage& message) = 0;
    virtual void FinishFluidPkgChangedNotification(const ChangeMessage& message);
    // Moves the dependent to another package (null detaches). With notify
    // set, the dependent tells itself of the change with message 0, also when
    // the new package is null. Nothing happens for the package already held.
    virtual void SetFluidPackage(FluidPackage* package, unsigned char notify);
    FluidPackage* GetFluidPackage() const { return m_fluidPackage; }

    // The fluid-package variable: type QnFluidPackageObject (or derived), id 200.
    Viewable* AttachedObject(const VarDescription& vd) override;
    bool AttachObject(Viewable* obj, const VarDescription& vd) override;
    void GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) override;
    void DisconnectDeadObject(Viewable* dead) override;

    // Case record (version 2): one reference to the attached package.
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file);

protected:
    // At the fix-up after a case is read: fixes up the attached package first
    // and joins its register of dependents and its death postees afresh, as a
    // dependent attached by SetFluidPackage is. Returns the package (null when
    // none).
    FluidPackage* RejoinFluidPackage();

private:
    static bool IsFluidPackageVariable(const VarDescription& vd, bool exact);
    FluidPackage* m_fluidPackage = nullptr;
};

// A dependent that is not a host object: an outside client registers it.
class IFluidPackageDependent {
public:
    virtual ~IFluidPackageDependent() = default;
    virtual void FluidPackageChanged(const FluidPackageDependent::ChangeMessage& message) = 0;
    virtual void FinishFluidPkgChangedNotification(const FluidPackageDependent::ChangeMessage& message) = 0;
};

// Registers of dependents, in order of registration; not owning.
class FluidPackageDependentList : public TPointerList<FluidPackageDependent> {
public:
    FluidPackageDependentList() : TPointerList<FluidPackageDependent>(false) {}
};
class IFluidPackageDependentList : public TPointerList<IFluidPackageDependent> {
public:
    IFluidPackageDependentList() : TPointerList<IFluidPackageDependent>(false) {}
};

namespace plat {
struct HostTypeBody;
}
// Store, recall and fix-up of "FluidPackageDependentObject" records.
const plat::HostTypeBody& FluidPackageDependentTypeBody();
