#include "fluidpackage/FluidPackageDependent.h"

#include "bramcore/CaseManager.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/Variables.h"

FluidPackageDependent::FluidPackageDependent(Viewable* parent, const ObjectTypeInfo* type)
    : Viewable(parent, type) {}

FluidPackageDependent::FluidPackageDependent(ObjectInstanceInfo& info) : Viewable(info) {}

FluidPackageDependent::~FluidPackageDependent() {
    if (m_fluidPackage) {
        m_fluidPackage->RemoveDeathPostee(this);
        m_fluidPackage->RemoveDependent(this);
        m_fluidPackage = nullptr;
    }
}

void FluidPackageDependent::FinishFluidPkgChangedNotification(const ChangeMessage&) {}

void FluidPackageDependent::SetFluidPackage(FluidPackage* package, unsigned char notify) {
    if (package == m_fluidPackage) return;
    if (m_fluidPackage) {
        m_fluidPackage->RemoveDeathPostee(this);
        m_fluidPackage->RemoveDependent(this);
    }
    if (package) package->AddDependent(this);
    m_fluidPackage = package;
    if (package) package->AddDeathPostee(this);
    if (notify) {
        const ChangeMessage attached = Attached;
        FluidPackageChanged(attached);
        FinishFluidPkgChangedNotification(attached);
    }
}

bool FluidPackageDependent::IsFluidPackageVariable(const VarDescription& vd, bool exact) {
    if (!vd.objectType || vd.Number() != 200) return false;
    return exact ? vd.objectType == QnFluidPackageObject : vd.objectType->IsA(QnFluidPackageObject);
}

Viewable* FluidPackageDependent::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    if (IsFluidPackageVariable(vd, false)) {
        if (!m_fluidPackage) return nullptr;
        if (!vd.GetNextLink()) return m_fluidPackage;
        return m_fluidPackage->AttachedObject(*vd.GetNextLink());
    }
    return Viewable::AttachedObject(vd);
}

bool FluidPackageDependent::AttachObject(Viewable* obj, const VarDescription& vd) {
    if (IsFluidPackageVariable(vd, false)) {
        // Only a fluid package can stand in the fluid-package variable.
        if (obj && !obj->IsA(QnFluidPackageObject)) return false;
        SetFluidPackage(static_cast<FluidPackage*>(obj), 1);
        return true;
    }
    return Viewable::AttachObject(obj, vd);
}

void FluidPackageDependent::GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) {
    if (IsFluidPackageVariable(vd, true)) {
        if (Viewable* manager = CaseFluidPackageManager(OwnerDocument()))
            manager->GetAttachableObjects(vd, list);
        return;
    }
    Viewable::GetAttachableObjects(vd, list);
}

void FluidPackageDependent::DisconnectDeadObject(Viewable* dead) {
    if (dead && dead == m_fluidPackage) m_fluidPackage = nullptr;
    Viewable::DisconnectDeadObject(dead);
}

FluidPackage* FluidPackageDependent::RejoinFluidPackage() {
    FluidPackage* package = m_fluidPackage;
    if (package) {
        RecallFixUpObject(package);
        // Once in the list, where the package's record put it: the order of
        // the dependents is part of what the package stores.
        package->AddDependent(this);
        package->RemoveDeathPostee(this);
        package->AddDeathPostee(this);
    }
    return package;
}

bool FluidPackageDependent::StoreClassData(BinaryFile& file) {
    return Viewable::StorePointer(file, m_fluidPackage);
}

bool FluidPackageDependent::RecallClassData(BinaryFile& file) {
    FluidPackage* package = nullptr;
    if (!Viewable::RecallPointerX(file, package, QnFluidPackageObject)) return false;
    m_fluidPackage = package;
    // Watch the package whatever the version: later records also list the
    // watchers with the package, but a case whose dependent section is
    // missing or damaged would otherwise leave a pointer to a package that
    // may die first. A second registration is ignored.
    if (m_fluidPackage) m_fluidPackage->AddDeathPostee(this);
    return true;
}

const plat::HostTypeBody& FluidPackageDependentTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.store = [](BinaryFile& file, Viewable* obj) {
            return static_cast<FluidPackageDependent*>(obj)->StoreClassData(file);
        };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            return static_cast<FluidPackageDependent*>(obj)->RecallClassData(file);
        };
        // The package a dependent's record names lists it in its own record.
        b.checkPointers = [](Viewable* obj) {
            auto* dependent = static_cast<FluidPackageDependent*>(obj);
            const FluidPackage* package = dependent->GetFluidPackage();
            return !package || package->Dependents().IndexOf(dependent) >= 0;
        };
        b.fixUp = [](Viewable*) { return true; };
        return b;
    }();
    return body;
}
