// The fluid package: defaults of a new package, the property-package
// choice list, the property package as the component manager's fourth,
// whether it is used, and its model name.
#include <cstring>

#include "FluidPackageCase.h"
#include "calvex_api/PropertyManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPLists.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "nexum/MainThread.h"
#include "nexum/Variables.h"
#include "oswin/Unknown.h"

using FluidPackageTest = FluidPackageCase;

TEST_F(FluidPackageTest, NewPackageHoldsTheEstimationDefaultsAndItsSetUp) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    EXPECT_TRUE(fp->IsCOMCreationOK());
    ASSERT_NE(fp->GetCOMSetup(), nullptr);
    EXPECT_DOUBLE_EQ(fp->GetEstTemperature(), 25.0);
    EXPECT_DOUBLE_EQ(fp->GetEstPressure(), 101.323);
    EXPECT_DOUBLE_EQ(fp->GetLowFraction(), 0.001);
    EXPECT_DOUBLE_EQ(fp->GetUpFraction(), 0.999);
    EXPECT_EQ(fp->GetPointNum(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(fp->GetEstStatus(i), 2) << i;
    EXPECT_EQ(fp->GetLevelSetting(), 300);
    // The component manager holds only its three estimation packages.
    ASSERT_NE(fp->GetComponentManager(), nullptr);
    // With three packages at indexes 0 to 2, index 3 is still free. That is the place a chosen
    // property package takes, so until one is set there is none to return.
    EXPECT_EQ(fp->GetComponentManager()->NPackage(), 3);
    EXPECT_EQ(fp->GetPropertyPackage(), nullptr);
    // The set-up has no models yet.
    ASSERT_NE(fp->GetModelName(), nullptr);
    // Having no models still gives a text here, whereas a package without a set-up gives a null
    // pointer.
    EXPECT_STREQ(fp->GetModelName(), "<none>-<none>");
    EXPECT_EQ(fp->DoesPropertyPackageExist(), 0);
    EXPECT_EQ(fp->GetNumberOfComponents(), 0);
    EXPECT_EQ(fp->NumberofComponents(), 0);
    // The package holds the set-up's framework objects with references of its own.
    EXPECT_NE(fp->GetCOMPropertyManager(), nullptr);
    // The pointers are equal because package and set-up share one framework object; neither works
    // on a copy.
    EXPECT_EQ(fp->GetCOMPropertyManager(), fp->GetCOMSetup()->GetCOMPropertyManager());
    EXPECT_EQ(fp->GetCOMFlashManager(), fp->GetCOMSetup()->GetCOMFlashManager());
    EXPECT_NE(fp->GetFlashControl()->GetCOMFlashControl(), nullptr);
    // An empty selection is a normal state for a new package, so creating it must not log the
    // error that a failed AddComponent logs.
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "NotEnoughCompInfo"));
}

TEST_F(FluidPackageTest, PackageForRecallHasNoSetUpAndNoModelName) {
    ObjectInstanceInfo info;
    info.type = QnFluidPackageObject;
    // Built straight from the instance record and not by the manager, so it lives on the stack and
    // has neither set-up nor component manager. The calls below must cope with that and answer
    // null, 0 or false.
    FluidPackage fp(info);
    EXPECT_EQ(fp.GetCOMSetup(), nullptr);
    EXPECT_EQ(fp.GetModelName(), nullptr);
    EXPECT_EQ(fp.GetComponentManager(), nullptr);
    EXPECT_EQ(fp.GetPropertyPackage(), nullptr);
    EXPECT_EQ(fp.CompList(), nullptr);
    EXPECT_EQ(fp.NumberofComponents(), 0);
    EXPECT_EQ(fp.GetNumberOfComponents(), 0);
    EXPECT_EQ(fp.IsCompMgrPresent(), 0);
    EXPECT_FALSE(fp.SetPropertyPackage("pr", true));
    EXPECT_TRUE(fp.ImportXML("any.xml"));  // nothing to import into without a set-up
}

TEST_F(FluidPackageTest, ChoiceListOfPackagesFollowsTheCatalogueFilter) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    VarEnumInfo* all = fp->GetPPEnum();
    ASSERT_NE(all, nullptr);
    // Kept as a number because the list is looked up again below; the last check compares against
    // it.
    const int everyPackage = all->Length();
    EXPECT_GT(everyPackage, 80);
    EXPECT_EQ(all->Entry(0)->value, 0);

    // Requiring every option of the catalogue at once matches no package.
    PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
    const int options = catalogue.OptionFilter().Count();
    ASSERT_GT(options, 1);
    // A filter value of 1 requires the option, while 2 puts no condition on it. With 1 everywhere
    // nothing matches, and with 2 everywhere the full count comes back.
    for (int i = 0; i < options; ++i) fp->OptionFilter()[i] = 1;
    fp->LookUpPropertyPackages();
    VarEnumInfo* none = fp->GetPPEnum();
    // No match does not give an empty list but a single entry with the value 9999. A length of 1
    // therefore does not prove that one package was found; the value has to be looked at too.
    ASSERT_EQ(none->Length(), 1);
    EXPECT_EQ(none->Entry(0)->value, 9999);
    EXPECT_EQ(none->Entry(0)->label, "<NO MATCH FOUND>");

    for (int i = 0; i < options; ++i) fp->OptionFilter()[i] = 2;
    fp->LookUpPropertyPackages();
    EXPECT_EQ(fp->GetPPEnum()->Length(), everyPackage);
}

TEST_F(FluidPackageTest, PropertyPackageIsAlwaysTheFourthWhateverTheName) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    RecordingDependent d;
    d.SetFluidPackage(fp, 0);
    // The empty and the unknown name are accepted like the real ones. The count goes from 3 to 4
    // with "pr" and stays at 4 for the other three names, because each new package replaces the
    // one at index 3 instead of being added behind it.
    for (const char* name : {"pr", "", "no such package", "nrtl"}) {
        SCOPED_TRACE(name);
        d.calls.clear();
        ASSERT_TRUE(fp->SetPropertyPackage(name, false));
        ComponentManager* cm = fp->GetComponentManager();
        ASSERT_EQ(cm->NPackage(), 4);
        PropertyPackage* pp = fp->GetPropertyPackage();
        ASSERT_NE(pp, nullptr);
        EXPECT_EQ(pp, cm->GetPP(3));
        // An empty package calculated through the framework's objects of the set-up.
        EXPECT_EQ(pp->GetPropertyPackageName(), cm->GetPP(3)->GetPropertyPackageName());
        EXPECT_EQ(pp->GetCOMPropertyManager(), fp->GetCOMSetup()->GetCOMPropertyManager());
        EXPECT_EQ(pp->GetCOMFlashMgr(), fp->GetCOMSetup()->GetCOMFlashManager());
        EXPECT_NE(fp->GetFlashManager(), nullptr);
        // One broadcast of message 1 for each name, seen once in each pass. Attaching with 0 above
        // sent nothing, and the vector is cleared in every round, so no other calls can mix in.
        EXPECT_EQ(d.calls, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
    }
    const char* firstName = fp->GetPropertyPackage()->GetPropertyPackageName();
    // The fourth package came from "nrtl" until now. Replacing it by "srk" must leave both the
    // count and the reported package name as they were.
    ASSERT_TRUE(fp->SetPropertyPackage("srk", true));
    EXPECT_EQ(fp->GetComponentManager()->NPackage(), 4);
    const char* again = fp->GetPropertyPackage()->GetPropertyPackageName();
    EXPECT_EQ(firstName == nullptr, again == nullptr);
    if (firstName && again) {
        EXPECT_STREQ(firstName, again);
    }
    d.SetFluidPackage(nullptr, 0);
}

TEST_F(FluidPackageTest, UsedByOneReceiverAlone) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    EXPECT_FALSE(fp->IsUsed());
    RecordingReceiver r;
    ASSERT_TRUE(fp->AddNotificationReceiver(&r));
    EXPECT_TRUE(fp->IsUsed());
    // The receiver leaves before the client joins, so the second true answer rests on the client
    // alone: either kind of registration is enough to count as use.
    fp->RemoveNotificationReceiver(&r);
    RecordingClient c;
    fp->AddIFluidPackageDependent(&c);
    EXPECT_TRUE(fp->IsUsed());
    fp->RemoveIFluidPackageDependent(&c);
    EXPECT_FALSE(fp->IsUsed());
}

TEST_F(FluidPackageTest, DyingPackageTellsReceiversAndDependents) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    RecordingReceiver r;
    fp->AddNotificationReceiver(&r);
    fp->AddValidMessage(&r, 65);
    RecordingDependent d;
    d.SetFluidPackage(fp, 0);
    // Called directly, the deletion goes through although a dependent is attached; the manager's
    // "Delete" command would keep such a package. From here on fp is dangling, so the checks read
    // only the receiver and the dependent.
    m_fpm->DeleteFluidPackage(fp->GetName());
    EXPECT_EQ(r.kinds, std::vector<ChangeWhat>{65});
    // The dying package clears the pointer held by its dependent, so d needs no detaching here,
    // and its destructor finds no dead package to leave.
    EXPECT_EQ(d.GetFluidPackage(), nullptr);
}

TEST_F(FluidPackageTest, ViewNotificationsOfThePlotViewsAreRefused) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    for (const char* view : {"BinaryPlotView", "TernaryPlotView", "BinaryPlotSettings"})
        EXPECT_FALSE(fp->ViewNotification(1, nullptr, view)) << view;
}

TEST_F(FluidPackageTest, RecallFixUpListsTheInteractionParameterSets) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    // Works on a freshly created package too; no recall has to come before it.
    fp->CompleteRecallFixUp();
    VarEnumInfo* sets = fp->GetIPSetEnum();
    ASSERT_NE(sets, nullptr);
    ASSERT_GE(sets->Length(), 1);
    EXPECT_EQ(sets->Entry(0)->value, 0);
    EXPECT_EQ(sets->Entry(0)->label, "<none selected>");
    IPInfoList* list = fp->GetIPInfoList();
    EXPECT_EQ(sets->Length(), 1 + (list ? list->Count() : 0));
}

TEST_F(FluidPackageTest, FrameworkCallsOffTheMainThreadRunOnIt) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    // Holds until the end of the test body, so all framework calls below are made as if from
    // another thread.
    plat::ScopedOffMainThread offMain;
    // A null object gives the error code in place of a reference count.
    EXPECT_EQ(FluidPackage::MainThreadAddRef(fp, nullptr), static_cast<long>(E_FAIL));
    IUnknown* manager = fp->GetCOMPropertyManager();
    ASSERT_NE(manager, nullptr);
    // The returned count includes the reference just added. It exceeds 1 because the package holds
    // its own, and the Release below gives the added one back.
    const long refs = FluidPackage::MainThreadAddRef(fp, manager);
    EXPECT_GT(refs, 1);
    manager->Release();
    // Taking the set-up's objects again leaves one reference each, as before.
    EXPECT_TRUE(fp->SetCOMCalvexObjects(false));
    EXPECT_EQ(fp->GetCOMPropertyManager(), fp->GetCOMSetup()->GetCOMPropertyManager());
    // Shows that no reference was leaked: had the package kept its old one while taking a new one,
    // the count would now be refs + 1. This call adds a reference again, hence the second Release.
    EXPECT_EQ(FluidPackage::MainThreadAddRef(fp, manager), refs);
    manager->Release();
}

TEST_F(FluidPackageTest, NewFlashSettingsAreBoundToTheSetUpsFlashControl) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    // The caller owns the returned settings and must delete them.
    std::unique_ptr<FlashControl> settings(fp->GetNewFlashCtrl());
    ASSERT_NE(settings, nullptr);
    EXPECT_NE(settings->GetCOMFlashControl(), nullptr);
    // The settings object is new, but the framework control behind it is the very one the package
    // uses.
    EXPECT_EQ(settings->GetCOMFlashControl(), fp->GetFlashControl()->GetCOMFlashControl());
    // A second one takes the control anew; the package's own reference is not doubled.
    std::unique_ptr<FlashControl> again(fp->GetNewFlashCtrl());
    EXPECT_EQ(again->GetCOMFlashControl(), settings->GetCOMFlashControl());
    // A package without a set-up gives plain settings.
    ObjectInstanceInfo info;
    info.type = QnFluidPackageObject;
    FluidPackage bare(info);
    std::unique_ptr<FlashControl> plain(bare.GetNewFlashCtrl());
    EXPECT_EQ(plain->GetCOMFlashControl(), nullptr);
}

TEST_F(FluidPackageTest, ComponentThatCannotBeHadLeavesTheSelectionAsItWas) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    RecordingDependent d;
    d.SetFluidPackage(fp, 0);
    // Cleared so that the error found below can only come from the failed AddComponent.
    plat::HostLog().Clear();
    EXPECT_FALSE(fp->AddComponent(987654));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "NotEnoughCompInfo"));
    EXPECT_EQ(fp->NumberofComponents(), 0);
    // After the failure the package must still be usable, with its property state and flash
    // manager in place.
    EXPECT_NE(fp->PropInfo(), nullptr);
    EXPECT_NE(fp->GetFlashManager(), nullptr);
    // Removing a component the package does not hold: false, and no message.
    plat::HostLog().Clear();
    EXPECT_FALSE(fp->RemoveComponent(987654));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    // Covers both failed calls: neither the refused addition nor the refused removal is broadcast,
    // as the selection did not change.
    EXPECT_TRUE(d.calls.empty());
    d.SetFluidPackage(nullptr, 0);
}

// A flash record takes the package's property state, made on the package's
// component list the first time and the same object after; no package leaves
// the record's state as it was.
TEST_F(FluidPackageTest, FlashRecordTakesThePackagesPropertyState) {
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    FlashInfo record;
    // The cast gives the null pointer its type, so that this is the call taking a fluid package.
    EXPECT_FALSE(record.SetPropertyInfo(static_cast<FluidPackage*>(nullptr)));
    EXPECT_EQ(record.GetPropertyInfo(), nullptr);
    ASSERT_TRUE(record.SetPropertyInfo(fp));
    PropertyInfo* state = record.GetPropertyInfo();
    ASSERT_NE(state, nullptr);
    // Record and package share one state object, so a change made through either is seen by both.
    EXPECT_EQ(state, fp->PropInfo());
    // Passing null is refused and does not detach: the record goes on using the state it got from
    // fp.
    EXPECT_FALSE(record.SetPropertyInfo(static_cast<FluidPackage*>(nullptr)));
    EXPECT_EQ(record.GetPropertyInfo(), state);
}
