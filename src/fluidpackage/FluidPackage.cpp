#include "fluidpackage/FluidPackage.h"

#include "bramcore/CaseManager.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/FlashControl.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/PropertyManager.h"
#include "components/ComponentCOM.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "databases/IPManager.h"
#include "flash/FlashControl.h"
#include "flash/FlashManager.h"
#include "fluidpackage/AvailCompList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "oswin/Unknown.h"

namespace {

class QnFluidPackageObjectInfoT : public ObjectTypeInfo {
public:
    QnFluidPackageObjectInfoT()
        : ObjectTypeInfo("QnFluidPackageObject", ViewableObject, "FluidPackage", 0, 1, "qnfpkj") {
        version = 13;
        id = 24609;
        AddSupportedType("SeparationType");
    }
    // A package for recall joins its manager's list at once, so that the
    // manager owns it whatever its record turns out to hold. A new package
    // the host asks for (no stored id) is made whole by its manager, as
    // "add" makes one: a package has no life without the manager that
    // holds its components' database.
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        auto* manager = dynamic_cast<FluidPackageManager*>(info.owner);
        if (info.objectId == 0) {
            if (!manager) {
                ErrorMsg("FluidPackageNeedsManager", info.name,
                         info.owner ? info.owner->TypeInfo()->TypeName() : Text("none"));
                return nullptr;
            }
            // Made so, the package is the current one, as "add" leaves it.
            Viewable* made = manager->CreateObject(this, info.name);
            if (made) (void)manager->AttachObject(made, VarDescription(Text("QnFluidPackage.202")));
            return made;
        }
        auto* package = new FluidPackage(info);
        if (manager) {
            manager->AddFluidPackage(package);
            (void)plat::CaseFile::Held(manager, package);
        }
        return package;
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<FluidPackage*>(obj)->StoreClassData(file) != 0;
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        return static_cast<FluidPackage*>(obj)->RecallClassData(file, RecalledVersion()) != 0;
    }
    // Each dependent the package's record lists names the package in its own
    // record: one that names another package was listed by another case.
    bool CheckRecalledPointers(Viewable* obj) override {
        auto* package = static_cast<FluidPackage*>(obj);
        const FluidPackageDependentList& dependents = package->Dependents();
        for (int i = 0; i < dependents.Count(); ++i)
            if (dependents[i] && dependents[i]->GetFluidPackage() != package) return false;
        return true;
    }
    bool RecallFixUp(Viewable* obj) override { return static_cast<FluidPackage*>(obj)->RecallFixUp() != 0; }
};
QnFluidPackageObjectInfoT theQnFluidPackageObjectInfoT;

constexpr int kNoMatch = 9999;

}  // namespace

const ObjectTypeInfo* const QnFluidPackageObject = &theQnFluidPackageObjectInfoT;

// ---- Construction and destruction ----------------------------------------

FluidPackage::FluidPackage(FluidPackageManager* owner, const ObjectTypeInfo* type) : Viewable(owner, type) {
    myComponentManager = new ComponentManager(this);
    myComponentManager->AddDeathPostee(this);
    // The package's components are stored as the compound collection's
    // text of its COM set-up, and its component manager made anew on recall.
    myComponentManager->SetShouldStore(false);
    CommonConstructor();
    SignalBusy(true);
    myCOMCreationOK = ChangeToCOMCalvex(true) ? 1 : 0;
    SignalBusy(false);
}

FluidPackage::FluidPackage(ObjectInstanceInfo& info) : Viewable(info) {
    CommonConstructor();
}

void FluidPackage::CommonConstructor() {
    myCOMSetup = nullptr;
    myCOMPropertyManager = nullptr;
    myCOMFlashManager = nullptr;
    myCOMCompoundCollection = nullptr;
    myFlashManager = myComponentManager ? new FlashManager(GetPropertyPackage()) : nullptr;
    myCOMFlashControl = nullptr;
    myPropInfo = nullptr;
    myPackageId = 0;
    myLiquidClass = myVapourClass = 0;
    myLevelSetting = 300;
    myPPIndex = myOtherIndex = -32767;
    for (int& s : myEstStatus) s = 2;
    myFlashControl = new FlashControl();
    myFlashControl->Reset(true);
    mySupLibraries = myExtraSetting = myEstimationSelect = 0;
    for (int& m : myEstMethodIndex) m = 0;
    myIPPane = myMatrixCacheValid = myDialogueOpen = 0;
    myAijEstimation = nullptr;
    // Estimation of binary coefficients: 25 degC, one atmosphere as the
    // package has always written it (101.323 kPa), five points over the
    // whole composition range less its ends.
    myEstTemperature = 25.0;
    myEstPressure = 101.323;
    myLowFraction = 0.001;
    myUpFraction = 0.999;
    myPointNum = 5;
    myIPSelectedX = myIPSelectedY = 0;
    myHostReadFlag = 0;

    PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
    if (!catalogue.IsLoaded()) catalogue.Load();
    myOptionCount = catalogue.OptionFilter().Count();
    myOptionFilter = new int[myOptionCount > 0 ? myOptionCount : 1];
    for (int i = 0; i < myOptionCount; ++i) myOptionFilter[i] = 2;
    LookUpPropertyPackages();

    myEstEnabled = 1;
    myCOMCreationOK = 1;
    myRecalledWithCOM = 0;
}

FluidPackage::~FluidPackage() {
    // The framework's models were finished over this package's components:
    // they go before the components do.
    HandComponentsToFramework(nullptr);
    delete myCOMSetup;
    myCOMSetup = nullptr;
    FreePropInfo();
    delete myFlashControl;
    myFlashControl = nullptr;
    delete myFlashManager;
    myFlashManager = nullptr;
    for (VarEnumInfo** e :
         {&myMethodEnum, &myPPEnum, &myLiquidClassEnum, &myVapourClassEnum, &myIPSetEnum, &myDatabankEnum}) {
        if (*e) (*e)->Release();
        *e = nullptr;
    }
    delete[] myOptionFilter;
    myOptionFilter = nullptr;
    ReleaseHostFace();
    if (myComponentManager) {
        myComponentManager->RemoveDeathPostee(this);
        delete myComponentManager;
        myComponentManager = nullptr;
    }
    mySelectedNames.DeleteAll();
    CleanUpCOMCALVEX();
    SendAMessage(kPackageDies, nullptr, this);
    // Deleted by anyone but its manager (the case that owns it too), the
    // package leaves the manager's list rather than stay there dangling.
    if (auto* manager = dynamic_cast<FluidPackageManager*>(OwnerViewable())) manager->ReleaseFluidPackage(this);
}

// ---- Small queries ----------------------------------------------------------

ComponentList* FluidPackage::CompList() const {
    return myComponentManager ? myComponentManager->GetCompList() : nullptr;
}

IPInfoList* FluidPackage::GetIPInfoList() const {
    return myComponentManager ? myComponentManager->GetIPInfoList() : nullptr;
}

int FluidPackage::NumberofComponents() const {
    return myComponentManager ? myComponentManager->ActualNC() : 0;
}

int FluidPackage::GetNumberOfComponents() const {
    return myCOMSetup ? myCOMSetup->NumbComp() : 0;
}

PropertyPackage* FluidPackage::GetPropertyPackage() const {
    if (!myComponentManager || myComponentManager->NPackage() <= kPackageIndex) return nullptr;
    return myComponentManager->GetPP(kPackageIndex);
}

bool FluidPackage::IsUsed() const {
    return myDependents.Count() > 0 || myIDependents.Count() > 0 || NumberOfReceivers() > 0;
}

const char* FluidPackage::GetModelName() const {
    return myCOMSetup ? myCOMSetup->GetModelName() : nullptr;
}

unsigned char FluidPackage::DoesPropertyPackageExist() const {
    return myCOMSetup && myCOMSetup->DoesPropPackExist() ? 1 : 0;
}

void FluidPackage::DeletePropertyPackage() {
    if (!myComponentManager || !DoesPropertyPackageExist()) return;
    if (myComponentManager->NPackage() > kPackageIndex) (void)myComponentManager->RemovePP(kPackageIndex);
}

void FluidPackage::SetMyPPExt(unsigned char extended) {
    if (myRecalledWithCOM != extended) myRecalledWithCOM = extended;
    if (myComponentManager && myComponentManager->IsPPExt() != (extended != 0))
        myComponentManager->PPIsExt(extended != 0);
}

// ---- Calculation state and flash objects ---------------------------------

void FluidPackage::FreePropInfo() {
    delete myPropInfo;
    myPropInfo = nullptr;
}

void FluidPackage::NewPropInfo() {
    FreePropInfo();
    myPropInfo = new PropertyInfo(CompList());
}

void FluidPackage::NewFlashManager() {
    delete myFlashManager;
    myFlashManager = new FlashManager(GetPropertyPackage());
}

PropertyInfo* FluidPackage::PropInfo() {
    if (!myPropInfo) myPropInfo = new PropertyInfo(CompList());
    return myPropInfo;
}

void FluidPackage::SetPropertyInfo(ComponentList*) {
    FreePropInfo();
    delete myFlashManager;
    myFlashManager = nullptr;
    if (PropertyPackage* pp = GetPropertyPackage()) myFlashManager = new FlashManager(pp);
    myPropInfo = new PropertyInfo(CompList());
}

FlashControl* FluidPackage::GetNewFlashCtrl() {
    auto* control = new FlashControl();
    control->Reset(true);
    if (myCOMSetup) {
        Release(myCOMFlashControl);
        myCOMFlashControl = nullptr;
        IFlashControl* com = nullptr;
        if (myCOMSetup->GetFlashCtl(&com)) myCOMFlashControl = com;  // the set-up's reference is ours
        if (myCOMFlashControl) control->SetCOMFlashControl(myCOMFlashControl);
    }
    return control;
}

// ---- Property package ------------------------------------------------------

void FluidPackage::LookUpPropertyPackages() {
    PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
    if (!catalogue.IsLoaded()) catalogue.Load();
    PPOptionInfoList& options = catalogue.OptionFilter();
    for (int i = 0; i < options.Count() && i < myOptionCount; ++i) options[i]->kind = myOptionFilter[i];
    const Text liquid = catalogue.LiquidClasses()[myLiquidClass];
    const Text vapour = catalogue.VapourClasses()[myVapourClass];
    catalogue.SelectPackages(liquid, vapour);
    if (myPPEnum) myPPEnum->Release();
    myPPEnum = new VarEnumInfo();
    const TextVector& names = catalogue.SelectedNames();
    for (int i = 0; i < names.Count(); ++i) myPPEnum->AddEntry(i, names[i]);
    if (names.Count() == 0) myPPEnum->AddEntry(kNoMatch, "<NO MATCH FOUND>");
}

bool FluidPackage::SetPropertyPackage(const Text&, bool quiet) {
    if (!myComponentManager) return false;
    if (myCOMSetup && DoesPropertyPackageExist()) DeletePropertyPackage();
    // Whatever replaced the set-up's package before, the package is always
    // the fourth: a package left at that place goes before a new one comes.
    while (myComponentManager->NPackage() > kPackageIndex) {
        if (!myComponentManager->RemovePP(myComponentManager->NPackage() - 1)) break;
    }
    myIPInfo = nullptr;
    const bool added = myComponentManager->AddPP(Text());
    PropertyPackage* pp = added ? GetPropertyPackage() : nullptr;
    if (pp && myCOMSetup) {
        ICalvexPropertyManager* manager = myCOMSetup->GetCOMPropertyManager();
        if (manager != myCOMPropertyManager) {
            Release(myCOMPropertyManager);
            myCOMPropertyManager = manager;
            if (manager) MainThreadAddRef(this, manager);
        }
        pp->SetCOMPropertyManager(myCOMPropertyManager);
        pp->SetCOMCalvexEnum(COMFPackSetup::SharedRegistry());
        IFlashManager* flash = myCOMSetup->GetCOMFlashManager();
        if (flash != myCOMFlashManager) {
            Release(myCOMFlashManager);
            myCOMFlashManager = flash;
            if (flash) MainThreadAddRef(this, flash);
        }
        pp->SetCOMFlashMgr(myCOMFlashManager);
        // One equation of state for both phases describes them alike up to
        // the critical point; any other pair does not.
        const Text& vapour = myCOMSetup->GetVaporModelName();
        const Text& liquid = myCOMSetup->GetLiquidModelName();
        const bool chosen =
            !vapour.IsEmpty() && !liquid.IsEmpty() && vapour != "<none>" && liquid != "<none>";
        if (chosen)
            pp->SetLVSameFormulation((vapour == liquid && myCOMSetup->GetLiquidModelType() == "EOS") ? 0 : 1);
    }
    if (added) NewFlashManager();
    if (!quiet) BroadcastChange(FluidPackageDependent::PropertyPackageChanged, nullptr);
    return added;
}

// ---- COM framework ---------------------------------------------------------

long FluidPackage::MainThreadAddRef(FluidPackage*, IUnknown* itf) {
    return plat::RunOnMainThread<long>(static_cast<long>(E_FAIL), [itf]() -> long {
        return itf ? static_cast<long>(itf->AddRef()) : static_cast<long>(E_FAIL);
    });
}

void FluidPackage::Release(IUnknown* itf) {
    if (!itf) return;
    plat::RunOnMainThread([itf] { itf->Release(); });
}

bool FluidPackage::ChangeToCOMCalvex(bool create) {
    bool result = true;
    if (create && !myCOMSetup) {
        myCOMSetup = new COMFPackSetup(this, COMFPackSetupObject);
        if (myCOMSetup->IsCOMCalvexCreationOK()) {
            (void)SetCOMCalvexObjects(false);
            // Asking for the available-component list creates it; the set-up
            // searches and fills its index for extended packages.
            (void)AttachedObject(VarDescription("AvailCompList.200"));
            HandAvailCompListToSetup();
        } else {
            result = false;
        }
    }
    if (myAvailCompList) AvailComponentsChanged();
    return result;
}

void FluidPackage::ApplyRecalledAvailSettings() {
    if (!myAvailCompList || myAvailSaved != 1) return;
    myAvailCompList->TakeSettings(myAvailSource, myAvailFamilyMask, myAvailFamilyFilter, myAvailAllNames,
                                  myAvailAbbrev);
    // From here on the list holds the settings.
    myAvailSaved = 0;
}

void FluidPackage::HandAvailCompListToSetup() {
    if (!myCOMSetup) return;
    myCOMSetup->SetGenIndex(myAvailCompList ? myAvailCompList->GetIndex() : nullptr);
    myCOMSetup->SetAvailCompList(myAvailCompList);
}

bool FluidPackage::SetCOMCalvexObjects(bool) {
    return plat::RunOnMainThread<bool>(true, [this] {
        if (!myCOMSetup) return true;
        Release(myCOMPropertyManager);
        myCOMPropertyManager = myCOMSetup->GetCOMPropertyManager();
        if (myCOMPropertyManager) myCOMPropertyManager->AddRef();
        Release(myCOMFlashManager);
        myCOMFlashManager = myCOMSetup->GetCOMFlashManager();
        if (myCOMFlashManager) myCOMFlashManager->AddRef();
        if (!myComponentManager) {
            myComponentManager = new ComponentManager(this);
            myComponentManager->AddDeathPostee(this);
            myComponentManager->SetShouldStore(false);
        }
        Release(myCOMCompoundCollection);
        myCOMCompoundCollection = myCOMSetup->GetCOMCompoundCollection();
        if (myCOMCompoundCollection) {
            myCOMCompoundCollection->AddRef();
            myComponentManager->SetCOMCompoundCollection(myCOMCompoundCollection);
            if (CaseFluidPackageManager(OwnerDocument()) && FluidPackageManager::CompDBMan)
                FluidPackageManager::CompDBMan->SetCOMCompoundCollection(myCOMCompoundCollection);
        }
        SetFlashControlFromCOM();
        HandComponentsToFramework(myComponentManager);
        return true;
    });
}

void FluidPackage::HandComponentsToFramework(ComponentManager* components) {
    if (!myCOMPropertyManager) return;
    plat::RunOnMainThread([this, components] {
        ICalvexCaseComponents* face = nullptr;
        if (myCOMPropertyManager->QueryInterface(ICalvexCaseComponents::iid, reinterpret_cast<void**>(&face)) !=
                S_OK ||
            !face)
            return;
        (void)face->SetCaseComponentManager(components);
        face->Release();
    });
}

void FluidPackage::SetFlashControlFromCOM() {
    Release(myCOMFlashControl);
    myCOMFlashControl = nullptr;
    if (myCOMSetup) {
        IFlashControl* com = nullptr;
        if (myCOMSetup->GetFlashCtl(&com)) myCOMFlashControl = com;
    }
    if (myFlashControl && myCOMFlashControl && myFlashControl->GetCOMFlashControl() != myCOMFlashControl)
        myFlashControl->SetCOMFlashControl(myCOMFlashControl);
}

void FluidPackage::CleanUpCOMCALVEX() {
    plat::RunOnMainThread([this] {
        if (myCOMPropertyManager) myCOMPropertyManager->Release();
        myCOMPropertyManager = nullptr;
        if (myCOMFlashManager) myCOMFlashManager->Release();
        myCOMFlashManager = nullptr;
        if (myCOMCompoundCollection) myCOMCompoundCollection->Release();
        myCOMCompoundCollection = nullptr;
        if (myCOMFlashControl) myCOMFlashControl->Release();
        myCOMFlashControl = nullptr;
    });
}

void FluidPackage::RecallUsingComCalvex(COMFPackSetup* setup, bool flag) {
    myRecalledWithCOM = flag ? 1 : 0;
    myCOMSetup = setup;
    if (CaseFluidPackageManager(OwnerDocument()) && FluidPackageManager::CompDBMan)
        (void)FluidPackageManager::CompDBMan->GetAllComponentNames();
    if (myComponentManager)
        (void)myComponentManager->SynchronizeWithComCalvex(flag, CompList(), myCOMCompoundCollection);
    RebuildSelectedComps();
    SetPropertyInfo(CompList());
    (void)SetPropertyPackage(Text(), true);
    SetFlashControlFromCOM();
    // The set-up learnt its parameter models before the components were
    // back in the component manager: it learns them again over them.
    RenewModelParameterSets();
}

bool FluidPackage::ImportXML(const Text& file) {
    if (!myCOMSetup) return true;
    return myCOMSetup->ImportXML(file);
}

// ---- Components ------------------------------------------------------------

ComponentInfo* FluidPackage::FindSelected(const Text& name) const {
    if (!myComponentManager) return nullptr;
    CompNameList& names = const_cast<CompNameList&>(mySelectedNames);
    for (int i = 0; i < names.Count(); ++i) {
        CompName* entry = names[i];
        if (!entry || entry->GetName() != name) continue;
        ComponentList* list = CompList();
        const int at = list ? list->FindIndex(entry->GetId()) : -32767;
        if (at >= 0) return myComponentManager->Comp(at);
    }
    return nullptr;
}

CompName* FluidPackage::FindInList(const Text& name, CompNameList& list) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->GetName() == name) return list[i];
    return nullptr;
}

CompName* FluidPackage::FindInList(long id, CompNameList& list) {
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->GetId() == id && list[i]->MainName()) return list[i];
    return nullptr;
}

bool FluidPackage::AddComponent(long id) {
    // The framework's collection takes the compound first; the component
    // manager then binds the component to it as the set-up's selection
    // status says (an ordinary package copies its data into the compound).
    bool comOK = true;
    int status = 0;
    if (myCOMSetup) {
        comOK = myCOMSetup->COMAddComponent(id);
        status = myCOMSetup->StatusForCompSelection();
    }
    FreePropInfo();
    NewFlashManager();
    if (comOK && myComponentManager && myComponentManager->AddComponent(static_cast<int>(id), status)) {
        NewPropInfo();
        RenewModelParameterSets();
        BroadcastChange(FluidPackageDependent::ComponentsChanged, nullptr);
        SendAMessage(kComponentsChanged, nullptr, this);
        CompList()->ResetChange();
        return true;
    }
    ErrorMsg("NotEnoughCompInfo");
    NewPropInfo();
    return false;
}

void FluidPackage::RenewModelParameterSets() {
    // The sets offered to the host are read afresh on the next request.
    if (myIPSetEnum) myIPSetEnum->Release();
    myIPSetEnum = nullptr;
    // Models chosen before the components were built over none, so their
    // interaction-parameter sets are not in the component manager yet: the
    // framework loads them for the compounds now and the set-up relearns
    // its parameter models.
    if (!myCOMSetup || !DoesPropertyPackageExist()) return;
    if (myCOMSetup->LoadIPs()) (void)myCOMSetup->SetIPModelsInfo();
}

bool FluidPackage::RemoveComponent(long id) {
    FreePropInfo();
    ComponentList* list = CompList();
    const int index = list ? list->FindIndex(id) : -32767;
    bool comOK = index >= 0;
    if (comOK && myCOMSetup) comOK = myCOMSetup->COMRemoveComponent(index);
    NewFlashManager();
    if (comOK && index >= 0 && myComponentManager->RemoveComp(index)) {
        NewPropInfo();
        BroadcastChange(FluidPackageDependent::ComponentsChanged, nullptr);
        SendAMessage(kComponentsChanged, nullptr, this);
        CompList()->ResetChange();
        return true;
    }
    NewPropInfo();
    return false;
}

void FluidPackage::RebuildSelectedComps() {
    if (!myComponentManager) return;
    CompNameList* all =
        FluidPackageManager::CompDBMan ? FluidPackageManager::CompDBMan->GetAllComponentNames() : nullptr;
    for (int i = 0; i < myComponentManager->ActualNC(); ++i) {
        ComponentInfo* c = myComponentManager->Comp(i);
        if (!c) continue;
        const long id = c->IdGet();
        if (FindInList(id, mySelectedNames)) continue;
        CompName* source = all ? FindInList(id, *all) : nullptr;
        // A component the database list does not know (a hypothetical, or a
        // compound the framework brought) is named from its own record.
        CompName* entry =
            source ? new CompName(*source) : new CompName(c->GetName(), c->FormulaGet(), id, c->FamilyGet());
        if (!source) entry->SetMainName();
        mySelectedNames += entry;
    }
}

void FluidPackage::RebuildAvailComps(int id) {
    if (FindInList(static_cast<long>(id), mySelectedNames)) SignalBusy(false);
    if (FluidPackageManager::CompDBMan) (void)FluidPackageManager::CompDBMan->GetAllComponentNames();
}

void FluidPackage::AvailComponentsChanged() {
    // Only an available-component list showing the own databank is refilled.
    if (myAvailCompList) myAvailCompList->ReloadNames();
}

void FluidPackage::CompleteRecallFixUp() {
    if (myIPSetEnum) myIPSetEnum->Release();
    myIPSetEnum = new VarEnumInfo();
    myIPSetEnum->AddEntry(0, "<none selected>");
    IPInfoList* sets = GetIPInfoList();
    for (int i = 0; sets && i < sets->Count(); ++i)
        if ((*sets)[i]) myIPSetEnum->AddEntry(i + 1, (*sets)[i]->GetName());
}

// ---- Dependents and change notification -----------------------------------

void FluidPackage::AddDependent(FluidPackageDependent* d) {
    if (d && myDependents.IndexOf(d) < 0) myDependents += d;
}
void FluidPackage::RemoveDependent(FluidPackageDependent* d) {
    myDependents -= d;
}
void FluidPackage::AddIFluidPackageDependent(IFluidPackageDependent* d) {
    if (d) myIDependents += d;
}
void FluidPackage::RemoveIFluidPackageDependent(IFluidPackageDependent* d) {
    myIDependents -= d;
}

void FluidPackage::BroadcastChange(const FluidPackageDependent::ChangeMessage& message,
                                   FluidPackageDependent* originator) {
    // Both passes walk the register as it was at the start; a dependent
    // detached meanwhile (by itself or by another) is no longer called, and
    // none of the others is passed over for it.
    const std::vector<FluidPackageDependent*> snapshot = [this] {
        std::vector<FluidPackageDependent*> v;
        for (int i = 0; i < myDependents.Count(); ++i) v.push_back(myDependents[i]);
        return v;
    }();
    for (FluidPackageDependent* d : snapshot)
        if (d && d != originator && myDependents.IndexOf(d) >= 0) d->FluidPackageChanged(message);
    for (FluidPackageDependent* d : snapshot)
        if (d && d != originator && myDependents.IndexOf(d) >= 0)
            d->FinishFluidPkgChangedNotification(message);

    std::vector<IFluidPackageDependent*> clients;
    for (int i = 0; i < myIDependents.Count(); ++i) clients.push_back(myIDependents[i]);
    for (IFluidPackageDependent* d : clients)
        if (d && myIDependents.IndexOf(d) >= 0) d->FluidPackageChanged(message);
    for (IFluidPackageDependent* d : clients)
        if (d && myIDependents.IndexOf(d) >= 0) d->FinishFluidPkgChangedNotification(message);

    static const ChangeWhat kHostKind[9] = {0, 75, 54, 76, 77, 78, 79, 81, 81};
    const int m = static_cast<int>(message);
    if (m >= 1 && m <= 8) SendAMessage(kHostKind[m], nullptr, this);
}

void FluidPackage::ComponentChanged(long componentId, ChangeWhat kind) {
    if (!myComponentManager) return;
    bool held = false;
    for (int i = 0; i < myComponentManager->ActualNC() && !held; ++i) {
        ComponentInfo* c = myComponentManager->Comp(i);
        held = c && c->IdGet() == componentId;
    }
    if (!held) return;
    if (kind != kComponentNameChanged) {
        BroadcastChange(FluidPackageDependent::ComponentChanged, nullptr);
        return;
    }
    BroadcastChange(FluidPackageDependent::ComponentNameChanged, nullptr);
    if (CompName* entry = FindInList(componentId, mySelectedNames))
        if (ComponentInfo* c = FindSelected(entry->GetName())) entry->SetName(c->GetName());
}

void FluidPackage::BroadcastChangeToComponentManager() {
    if (myComponentManager) (void)myComponentManager->BroadcastModifiedComponents();
}

// ---- Viewable ----------------------------------------------------------------

bool FluidPackage::ViewNotification(int what, Task* task, const Text& text) {
    if (text == "BinaryPlotView" || text == "TernaryPlotView" || text == "BinaryPlotSettings") return false;
    return Viewable::ViewNotification(what, task, text);
}

void FluidPackage::DisconnectDeadObject(Viewable* dead) {
    if (dead == myComponentManager) myComponentManager = nullptr;
    Viewable::DisconnectDeadObject(dead);
}

Text FluidPackage::TitleText() const {
    Text title = GetName();
    if (!myCOMSetup) return title;
    const Text& liquid = myCOMSetup->GetSelectedLiquidModel();
    const Text& vapour = myCOMSetup->GetSelectedVapourModel();
    const auto chosen = [](const Text& m) { return !m.IsEmpty() && m != Text("<none>"); };
    if (chosen(liquid) && chosen(vapour) && liquid == vapour) return title + Text(" (") + liquid + Text(")");
    if (chosen(liquid) && chosen(vapour))
        return title + Text(" (") + liquid + Text(" liquid, ") + vapour + Text(" vapour)");
    if (chosen(liquid) || chosen(vapour)) return title + Text(" (") + (chosen(liquid) ? liquid : vapour) + Text(")");
    return title;
}
