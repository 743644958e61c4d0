// The fluid package manager: names and ids of new packages, the default and
// current packages, the host variables and commands, and the one component
// database manager of the process.
#include "FluidPackageCase.h"
#include "bramcore/BuilderRegistry.h"
#include "nexum/BinaryFile.h"
#include "nexum/Variables.h"

using ManagerTest = FluidPackageCase;

TEST_F(ManagerTest, NamesAndIdsTakeTheFirstFreeNumberEachOnItsOwn) {
    FluidPackage* a = m_fpm->CreateFluidPackage();
    FluidPackage* b = m_fpm->CreateFluidPackage();
    FluidPackage* c = m_fpm->CreateFluidPackage();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->GetName(), "Fluid1");
    EXPECT_EQ(c->GetName(), "Fluid3");
    EXPECT_EQ(c->GetId(), 3);
    m_fpm->DeleteFluidPackage("Fluid2");
    // Fluid1 and Fluid3 with ids 1 and 3: the next is Fluid2 with id 2.
    FluidPackage* d = m_fpm->CreateFluidPackage();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->GetName(), "Fluid2");
    EXPECT_EQ(d->GetId(), 2);
    // Names and ids are chosen apart: a renamed package frees its name, not its id.
    a->SetName("Gas");
    FluidPackage* e = m_fpm->CreateFluidPackage();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetName(), "Fluid1");
    EXPECT_EQ(e->GetId(), 4);
    EXPECT_EQ(m_fpm->GetFluidPackage(4), e);
    EXPECT_EQ(m_fpm->GetFluidPackage(Text("fluid1")), nullptr);  // names compare exactly
    EXPECT_EQ(m_fpm->GetFluidPackageID("Fluid2"), 2);
    EXPECT_EQ(m_fpm->GetFluidPackageID("nothing"), -1);
    EXPECT_STREQ(m_fpm->GetFluidPackageName(0), "Gas");
    EXPECT_EQ(m_fpm->GetFluidPackageName(9), nullptr);
}

TEST_F(ManagerTest, DefaultPackageFollowsDeletion) {
    EXPECT_EQ(m_fpm->GetDefaultFluidPackage(), nullptr);
    EXPECT_EQ(m_fpm->GetDefaultFluidPackageID(), -1);
    FluidPackage* a = m_fpm->CreateFluidPackage();
    FluidPackage* b = m_fpm->CreateFluidPackage();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(m_fpm->GetDefaultFluidPackage(), a);
    m_fpm->DeleteFluidPackage("Fluid1");
    EXPECT_EQ(m_fpm->GetDefaultFluidPackage(), b);
    EXPECT_EQ(m_fpm->GetDefaultFluidPackageID(), 0);
    m_fpm->DeleteFluidPackage("Fluid2");
    EXPECT_EQ(m_fpm->GetDefaultFluidPackage(), nullptr);
    EXPECT_EQ(m_fpm->GetNumberOfFluidPackages(), 0);
    m_fpm->DeleteFluidPackage("Fluid2");  // no package of that name: nothing
}

TEST_F(ManagerTest, CurrentPackageThroughTheHostVariables) {
    const VarDescription current("Current.200");
    EXPECT_EQ(m_fpm->TextValue(current), FindString(Text("NoCurrentPackage")));
    FluidPackage* a = m_fpm->CreateFluidPackage();
    FluidPackage* b = m_fpm->CreateFluidPackage();
    ASSERT_TRUE(a && b);
    // None current: the first becomes current.
    EXPECT_EQ(m_fpm->TextValue(current), "Fluid1   NC: 0   PP: <none>-<none>");
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), a);
    m_fpm->SpecifyText(current, "Fluid2 and more");
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), b);
    EXPECT_EQ(m_fpm->AttachedObject(VarDescription("QnFluidPackage.202")), b);
    // A name no package has is refused with the names there are; the
    // current package stays.
    plat::HostLog().Clear();
    m_fpm->SpecifyText(current, "Nothing");
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), b);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"NoSuchPackageName"}));

    DimInfo dims;
    m_fpm->Dimensions(VarDescription("QnFluidPackage.200"), dims);
    EXPECT_EQ(dims.Size(0), 2);
    EXPECT_EQ(m_fpm->TextValue(VarDescription("QnFluidPackage.200.1")), "Fluid2   NC: 0   PP: <none>-<none>");
    EXPECT_EQ(m_fpm->AttachedObject(VarDescription("QnFluidPackage.200.1")), b);
    EXPECT_EQ(m_fpm->AttachedObject(VarDescription("QnFluidPackage.200.2")), nullptr);
    EXPECT_EQ(m_fpm->AttachedName(b), "QnFluidPackage.200.1");
    EXPECT_TRUE(m_fpm->AttachObject(b, VarDescription("QnFluidPackage.201")));
    EXPECT_EQ(m_fpm->GetDefaultFluidPackage(), b);
    EXPECT_EQ(m_fpm->AttachedObject(VarDescription("ComponentDBManager.200")),
              static_cast<Viewable*>(FluidPackageManager::CompDBMan));

    AttachableObjects list;
    m_fpm->GetAttachableObjects(VarDescription("QnFluidPackage.200"), list);
    EXPECT_EQ(list.list.Count(), 2);
    EXPECT_EQ(list.flag, 1);
}

TEST_F(ManagerTest, DeleteAsksAndKeepsAPackageInUse) {
    ASSERT_TRUE(m_fpm->Message("add"));
    ASSERT_TRUE(m_fpm->Message("add"));
    ASSERT_EQ(m_fpm->GetNumberOfFluidPackages(), 2);
    FluidPackage* second = m_fpm->GetFluidPackageByIndex(1);
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), second);

    // Answered 0: nothing happens.
    plat::Host().Answer("ConfirmDeleteFluidPkg", 0);
    m_fpm->Message("Delete Fluid2");
    EXPECT_EQ(m_fpm->GetNumberOfFluidPackages(), 2);
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), second);

    // In use by a dependent: "QnFPinUse", kept, and the current package too.
    RecordingDependent d;
    d.SetFluidPackage(second, 0);
    plat::HostLog().Clear();
    plat::Host().Answer("ConfirmDeleteFluidPkg", 1);
    m_fpm->Message("Delete Fluid2");
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"QnFPinUse"}));
    EXPECT_EQ(m_fpm->GetNumberOfFluidPackages(), 2);
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), second);
    d.SetFluidPackage(nullptr, 0);

    // A name no package has: refused before the question, nothing changes.
    plat::HostLog().Clear();
    m_fpm->Message("Delete NoSuch");
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"NoSuchPackageName"}));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Response, "ConfirmDeleteFluidPkg"), 0);
    EXPECT_EQ(m_fpm->GetNumberOfFluidPackages(), 2);
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), second);

    // The first package: deleted, no current package left.
    plat::Host().Answer("ConfirmDeleteFluidPkg", 1);
    m_fpm->Message("Delete Fluid1");
    EXPECT_EQ(m_fpm->GetNumberOfFluidPackages(), 1);
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), nullptr);
    EXPECT_EQ(m_fpm->GetFluidPackage(Text("Fluid1")), nullptr);
}

TEST_F(ManagerTest, EditAndTheCommandsNotYetConnected) {
    m_fpm->Message("add");
    plat::HostLog().Clear();
    EXPECT_TRUE(m_fpm->Message("edit Fluid1"));
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), m_fpm->GetFluidPackageByIndex(0));
    EXPECT_TRUE(m_fpm->Message("edit Fluid7"));
    EXPECT_EQ(m_fpm->GetCurrentFluidPackage(), m_fpm->GetFluidPackageByIndex(0));
    // A package file that is not there: the package made for the import is
    // not kept. A package without components writes no user database.
    EXPECT_TRUE(m_fpm->Message("ImportXML some.xml"));
    EXPECT_EQ(m_fpm->GetNumberOfFluidPackages(), 1);
    EXPECT_TRUE(m_fpm->Message("WriteDromi Fluid1"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"NoSuchPackageName", "ImportFailure", "NoComponentsExportError"}));
    EXPECT_EQ(plat::Host().busyLevel, 0);
}

TEST_F(ManagerTest, OneComponentDatabaseManagerForAllManagers) {
    ComponentDBManager* shared = FluidPackageManager::CompDBMan;
    ASSERT_NE(shared, nullptr);
    {
        FluidPackageManager second(nullptr, QnFluidPackageManagerObject);
        EXPECT_EQ(FluidPackageManager::CompDBMan, shared);
        EXPECT_EQ(FluidPackageManager::LiveManagers(), 2);
    }
    EXPECT_EQ(FluidPackageManager::CompDBMan, shared);
    m_fpm.reset();
    EXPECT_EQ(FluidPackageManager::CompDBMan, nullptr);
    EXPECT_EQ(FluidPackageManager::LiveManagers(), 0);
}

TEST_F(ManagerTest, BuilderMakesANamedManager) {
    ViewableBuilderFnc builder = plat::FindBuilder("FluidPackageManager");
    ASSERT_NE(builder, nullptr);
    std::unique_ptr<Viewable> built(builder(nullptr, "Packages"));
    ASSERT_NE(built, nullptr);
    EXPECT_TRUE(built->IsA(QnFluidPackageManagerObject));
    EXPECT_EQ(built->GetName(), "Packages");
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(ManagerTest, RecalledManagerOfAnOldCaseGetsADatabaseManagerAndKeepsAnExistingOne) {
    m_fpm.reset();
    ASSERT_EQ(FluidPackageManager::CompDBMan, nullptr);
    ObjectInstanceInfo info;
    info.type = QnFluidPackageManagerObject;
    // A version-2 record holds only the current package (none here).
    auto old = std::make_unique<FluidPackageManager>(info);
    {
        BinaryFile file("", "fpm-v2.rec", BinaryFile::Tagged);
        ASSERT_TRUE(file.OpenInMemory());
        ASSERT_TRUE(file.WriteReference(0));
        ASSERT_TRUE(file.SeekTo(0));
        EXPECT_TRUE(old->RecallClassData(file, 2));
    }
    ComponentDBManager* made = FluidPackageManager::CompDBMan;
    ASSERT_NE(made, nullptr);
    // A version-4 record without a database manager keeps the one that lives.
    auto newer = std::make_unique<FluidPackageManager>(info);
    {
        BinaryFile file("", "fpm-v4.rec", BinaryFile::Tagged);
        ASSERT_TRUE(file.OpenInMemory());
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(file.WriteReference(0));
        ASSERT_TRUE(file.SeekTo(0));
        EXPECT_TRUE(newer->RecallClassData(file, 4));
    }
    EXPECT_EQ(FluidPackageManager::CompDBMan, made);
    EXPECT_TRUE(newer->CheckRecalledPointers());
    newer.reset();
    EXPECT_EQ(FluidPackageManager::CompDBMan, made);
    old.reset();
    EXPECT_EQ(FluidPackageManager::CompDBMan, nullptr);
}
