// The COM package set-up's life: the shared property-enumeration registry,
// creation with a flash model file the framework refuses, moving compounds,
// the model catalogues read from model files and the package file.
#include <gtest/gtest.h>

#include "ComSetupCase.h"
#include "calvex/CompoundCollection.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/PropertyPackageInfo.h"
#include "nexum/Variables.h"
#include "oswin/Bstr.h"
#include "oswin/ComRegistry.h"

using testsupport::WriteBytes;

namespace {

class SetupLifecycleTest : public ComSetupCase {};

TEST_F(SetupLifecycleTest, TwoSetUpsShareOneRegistryAndTheLastOneClearsIt) {
    ASSERT_EQ(COMFPackSetup::SharedRegistry(), nullptr);
    auto first = NewSetup();
    ASSERT_TRUE(first->IsCOMCalvexCreationOK());
    IPropertyEnumerationRegistry* registry = COMFPackSetup::SharedRegistry();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(COMFPackSetup::SharedRegistryCount(), 1);
    EXPECT_EQ(first->GetLiquidModelName(), "<none>");
    EXPECT_EQ(first->GetVaporModelName(), "<none>");
    EXPECT_FALSE(first->IsPropertyPackageExternal());
    EXPECT_NE(first->GetCOMPropertyManager(), nullptr);
    EXPECT_NE(first->GetCOMFlashManager(), nullptr);
    EXPECT_NE(first->GetCOMCompoundCollection(), nullptr);

    auto second = NewSetup();
    ASSERT_TRUE(second->IsCOMCalvexCreationOK());
    EXPECT_EQ(COMFPackSetup::SharedRegistry(), registry);  // reused, not made again
    EXPECT_EQ(COMFPackSetup::SharedRegistryCount(), 2);

    first.reset();
    EXPECT_EQ(COMFPackSetup::SharedRegistryCount(), 1);
    EXPECT_EQ(COMFPackSetup::SharedRegistry(), registry);
    second.reset();
    EXPECT_EQ(COMFPackSetup::SharedRegistryCount(), 0);
    EXPECT_EQ(COMFPackSetup::SharedRegistry(), nullptr);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

TEST_F(SetupLifecycleTest, ARefusedFlashFileFailsCreationAndLeavesNoCOMObjects) {
    // A models directory whose flash file is not well-formed XML.
    const std::string dir = MakeDir("badmodels");
    WriteBytes(dir + "/quarnflash.xml", "<PropertyModels><Phase Name=\"Flash\"/>");
    plat::SetConfigValue("Calvex.ModelsPath", dir);
    const long live = plat::ComLiveTotal();
    {
        auto setup = NewSetup();
        EXPECT_FALSE(setup->IsCOMCalvexCreationOK());
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "COMCalvex-SetPropModelFail"), 1);
        EXPECT_EQ(setup->GetCOMPropertyManager(), nullptr);
        EXPECT_EQ(setup->GetCOMFlashManager(), nullptr);
        EXPECT_EQ(setup->GetCOMCompoundCollection(), nullptr);
        // Only the registry reference taken in the first step is left.
        EXPECT_EQ(COMFPackSetup::SharedRegistryCount(), 1);
        EXPECT_EQ(setup->NumbComp(), 0);
        EXPECT_FALSE(setup->COMMoveComponent(0, 1));
    }
    EXPECT_EQ(COMFPackSetup::SharedRegistry(), nullptr);
    EXPECT_EQ(plat::ComLiveTotal(), live);
}

TEST_F(SetupLifecycleTest, EachFailedCreationStepReportsItsKeyOnceAndLeavesNoCOMObjects) {
    const HRESULT kFault = static_cast<HRESULT>(0x80041234u);
    struct Case {
        CLSID clsid;
        bool failCreate;  // else the query of iid fails
        IID iid;
        const char* key;
        int registryCount;  // references the failed set-up keeps
    } cases[] = {
        {CLSID_PropertyEnumerationRegistry, true, IID_IUnknown, "COMCalvex-CouldNotCreatePropEnumReg", 0},
        {CLSID_PropertyEnumerationRegistry, false, IPropertyEnumerationRegistry::iid, "COMCalvex-QIFailed",
         0},
        {CLSID_CalvexPropertyManager, true, IID_IUnknown, "COMCalvex-PropManFail", 1},
        {CLSID_CalvexPropertyManager, false, ICalvexPropertyManager::iid, "COMCalvex-QIFailed", 1},
        {CLSID_CalvexPropertyManager, false, ICalvexPropertyManagerAux::iid, "COMCalvex-PropManFail", 1},
        {CLSID_CalvexFlashManager, true, IID_IUnknown, "COMCalvex-FlashManFail", 1},
        {CLSID_CalvexIPManager, true, IID_IUnknown, "COMCalvex-IPManFail", 1},
        {CLSID_CompoundCollection, true, IID_IUnknown, "COMCalvex-CompCollCreateFailed", 1},
        {CLSID_CompoundCollection, false, ICompoundCollection::iid, "COMCalvex-QIFailed", 1},
    };
    for (const Case& c : cases) {
        plat::HostLog().Clear();
        if (c.failCreate)
            plat::ComRegistry::FailNextCreate(c.clsid, kFault);
        else
            plat::ComRegistry::FailQI(c.clsid, c.iid, kFault);
        {
            auto setup = NewSetup();
            plat::ComRegistry::ClearFaults();
            EXPECT_FALSE(setup->IsCOMCalvexCreationOK()) << c.key;
            EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 1) << c.key;
            EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, c.key)) << c.key;
            EXPECT_EQ(setup->GetCOMPropertyManager(), nullptr) << c.key;
            EXPECT_EQ(setup->GetCOMFlashManager(), nullptr) << c.key;
            EXPECT_EQ(setup->GetCOMCompoundCollection(), nullptr) << c.key;
            EXPECT_EQ(COMFPackSetup::SharedRegistryCount(), c.registryCount) << c.key;
        }
        EXPECT_EQ(COMFPackSetup::SharedRegistry(), nullptr) << c.key;
        EXPECT_EQ(COMFPackSetup::SharedRegistryCount(), 0) << c.key;
    }
}

TEST_F(SetupLifecycleTest, ComponentExchangeMovesBehindTheTargetWhenMovingDown) {
    auto setup = NewSetup();
    ASSERT_TRUE(setup->IsCOMCalvexCreationOK());
    ICompoundCollectionEdit* edit = nullptr;
    ASSERT_EQ(setup->GetCOMCompoundCollection()->QueryInterface(ICompoundCollectionEdit::iid,
                                                                reinterpret_cast<void**>(&edit)),
              S_OK);
    BSTR path = plat::ToBstr("databases/");
    for (LONG id = 10; id < 16; ++id) {
        IBasicCompound* c = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_BasicCompound, nullptr, 23, IBasicCompound::iid,
                                   reinterpret_cast<void**>(&c)),
                  S_OK);
        ICompoundIdentitySetup* identity = nullptr;
        ASSERT_EQ(c->QueryInterface(ICompoundIdentitySetup::iid, reinterpret_cast<void**>(&identity)), S_OK);
        identity->put_MerovanceID(id);
        identity->Release();
        EXPECT_EQ(edit->AddLastCompound(c, path), S_OK);
        c->Release();
    }
    SysFreeString(path);
    edit->Release();
    ASSERT_EQ(setup->NumbComp(), 6);
    auto ids = [&] {
        calvex::CompoundCollection* cc = calvex::CompoundCollection::Of(setup->GetCOMCompoundCollection());
        std::vector<LONG> out;
        for (int i = 0; i < cc->Count(); ++i) {
            LONG id = 0;
            cc->Compound(i)->get_MerovanceID(&id);
            out.push_back(id);
        }
        return out;
    };
    // (2, 5) is MoveCompound(2, 6): compound 2 goes behind compound 5.
    setup->ComponentExchange(2, 5);
    EXPECT_EQ(ids(), (std::vector<LONG>{10, 11, 13, 14, 15, 12}));
    // (5, 2) is MoveCompound(5, 2): compound 5 goes before compound 2.
    setup->ComponentExchange(5, 2);
    EXPECT_EQ(ids(), (std::vector<LONG>{10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

TEST_F(SetupLifecycleTest, ModelFilesFillTheCatalogues) {
    const std::string dir = MakeDir("models");
    const std::string methods =
        "<PropertyMethod PropertyName=\"MolarVolume\" ClassDisplayName=\"own\" CLASSNAME=\"PR_LiqVol\">"
        "<Option ClassDisplayName=\"costald\" ClassName=\"COCVCOSTALDVolume Class\"/>"
        "<Option ClassDisplayName=\"rackett\" ClassName=\"COCVRACKETTVolume Class\"/>"
        "</PropertyMethod>"
        "<PropertyMethod PropertyName=\"MolarDensity\" ClassDisplayName=\"own\" CLASSNAME=\"PR_LiqDen\"/>";
    WriteBytes(dir + "/a_vapour.xml", ModelFile("Vapour", "X", "preos", methods));
    WriteBytes(dir + "/b_vapor.xml", ModelFile("Vapor", "Y", "preos"));
    WriteBytes(dir + "/c_duplicate.xml", ModelFile("Vapour", "X", "srk"));
    WriteBytes(dir + "/d_liquid.xml", ModelFile("Liquid", "X", "preos", methods));
    WriteBytes(dir + "/e_all.xml", ModelFile("ALL", "Z", "preos"));
    WriteBytes(dir + "/f_other.xml", ModelFile("Solid", "W", "preos"));
    WriteBytes(dir + "/g_noname.xml", ModelFile("Liquid", "", "preos"));
    WriteBytes(dir + "/h_broken.xml", "<PropertyModels><Phase Name=\"Liquid\"/>");

    auto setup = NewSetup();
    ASSERT_TRUE(setup->IsCOMCalvexCreationOK());
    plat::HostLog().Clear();
    setup->InitModels(Text(dir));

    // "Vapour" and "Vapor" both give vapour models; the duplicate of X is traced and ignored.
    ASSERT_EQ(setup->VapourModels().Count(), 2);
    XMLPropPkgInfo* x = setup->VapourModels().Find(Text("X"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->file, Text(dir + "\\a_vapour.xml"));
    EXPECT_EQ(x->typeCode, 1);
    ASSERT_NE(setup->VapourModels().Find(Text("Y")), nullptr);
    const plat::LogEntry* trace = nullptr;
    for (const plat::LogEntry& e : plat::HostLog().Entries())
        if (e.kind == plat::LogKind::Trace) trace = &e;
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->text, "A vapor phase property package defined as X already exists.  The file: " + dir +
                               "\\c_duplicate.xml will be ignored.");

    ASSERT_EQ(setup->LiquidModels().Count(), 1);
    ASSERT_EQ(setup->AllPhaseModels().Count(), 1);
    EXPECT_TRUE(setup->AllPhaseModels().Find(Text("Z"))->options.empty());

    // A method with two options: three choices and class names, status 2;
    // without options: status 0.
    ASSERT_EQ(x->options.size(), 2u);
    const PhaseModelOptions& volume = x->options[0];
    EXPECT_EQ(volume.name, "MolarVolume");
    ASSERT_EQ(volume.NumberOfChoices(), 3);
    EXPECT_EQ(volume.ChoiceText(0), "own");
    EXPECT_EQ(volume.ChoiceText(2), "rackett");
    EXPECT_EQ(volume.classNames[1], "COCVCOSTALDVolume Class");
    EXPECT_EQ(volume.status, 2);
    EXPECT_EQ(volume.selected, 0);
    EXPECT_EQ(x->options[1].status, 0);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

TEST_F(SetupLifecycleTest, PackageFileNamesTheThreeModelFiles) {
    auto setup = NewSetup();
    ASSERT_TRUE(setup->IsCOMCalvexCreationOK());
    setup->SetFlashXMLFile(Text());
    // The path joins the models directory and the name directly.
    setup->SetPackageXMLFile(Text("/pengrobinson_package.xml"));
    ASSERT_TRUE(setup->ParsePackageXMLFile());
    EXPECT_EQ(setup->GetLiquidXMLFile(), "liquid_pr.xml");
    EXPECT_EQ(setup->GetVapourXMLFile(), "vapour_pr.xml");
    EXPECT_EQ(setup->GetFlashXMLFile(), "quarnflash.xml");

    // A package file that does not exist changes nothing.
    setup->SetLiquidXMLFile(Text("C:\\models\\dir\\kept.xml"));
    EXPECT_EQ(setup->GetLiquidXMLFile(), "kept.xml");
    setup->SetPackageXMLFile(Text("/nosuchpackage.xml"));
    EXPECT_TRUE(setup->ParsePackageXMLFile());
    EXPECT_EQ(setup->GetLiquidXMLFile(), "kept.xml");
    setup->SetVaporXMLFile(Text("plain.xml"));
    EXPECT_EQ(setup->GetVapourXMLFile(), "plain.xml");

    // No file to hand over: false without asking the framework.
    EXPECT_TRUE(setup->ParseXMLFilesAndCreatePropObjects(0));
    setup->SetVaporXMLFile(Text());
    EXPECT_FALSE(setup->ParseOneXMLFile(0));
    EXPECT_FALSE(setup->ParseOneXMLFile(3));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

// Liquid and vapour model names that old packages are converted to, from
// their catalogue classes.
Text LiquidModelOf(const Text& c) {
    if (c == "PR") return Text("Peng-Robinson");
    if (c == "ZJ") return Text("Zudkevitch-Joffe");
    if (c == "RK") return Text("Redlich-Kwong");
    if (c == "VanLaar") return Text("van Laar");
    return c;
}
Text VapourModelOf(const Text& c) {
    if (c == "PR") return Text("Peng-Robinson");
    if (c == "ZJ") return Text("Zudkevitch-Joffe");
    if (c == "RK") return Text("SRK");
    if (c == "Virial") return Text("Ideal Gas");
    return c;
}

TEST_F(SetupLifecycleTest, ShippedCataloguesHoldAModelForEveryCatalogueClass) {
    auto setup = NewSetup();
    ASSERT_TRUE(setup->IsCOMCalvexCreationOK());
    PropertyPackageCatalogue& catalogue = ThePropertyPackageCatalogue();
    int checked = 0;
    for (const PropertyPackageInfoList* list : {&catalogue.VisibleRecords(), &catalogue.HiddenRecords()}) {
        for (int i = 0; i < list->Count(); ++i) {
            const PropertyPackageInfo* record = (*list)[i];
            if (!record->GetLiquidClass().IsEmpty()) {
                const Text name = LiquidModelOf(record->GetLiquidClass());
                EXPECT_NE(setup->LiquidModels().Find(name), nullptr) << name.str();
                ++checked;
            }
            if (!record->GetVapourClass().IsEmpty()) {
                const Text name = VapourModelOf(record->GetVapourClass());
                EXPECT_NE(setup->VapourModels().Find(name), nullptr) << name.str();
            }
        }
    }
    EXPECT_GE(checked, 80);  // every record of the catalogue with a liquid class
    for (const char* name :
         {"Peng-Robinson", "Redlich-Kwong", "Zudkevitch-Joffe", "van Laar", "SRK", "NRTL", "GNRTL", "CN",
          "Margules", "Wilson", "UNIQUAC", "UNIFAC", "KD", "Ideal Solution"})
        EXPECT_NE(setup->LiquidModels().Find(Text(name)), nullptr) << name;
    for (const char* name : {"Peng-Robinson", "Zudkevitch-Joffe", "SRK", "Ideal Gas", "KD"})
        EXPECT_NE(setup->VapourModels().Find(Text(name)), nullptr) << name;

    // The liquid options that old packages are converted to, each a choice of
    // the method it replaces.
    struct Option {
        const char* model;
        const char* property;
        const char* className;
    };
    const Option options[] = {
        {"NRTL", "LnStdFugacity", "COCVPoyntingStdFug Class"},
        {"Wilson", "LnStdFugacity", "COCVIdealAssociationStdFug Class"},
        {"Peng-Robinson", "MolarVolume", "COCVRACKETTVolume Class"},
        {"Peng-Robinson", "MolarDensity", "COCVRACKETTDensity Class"},
        {"Peng-Robinson", "MolarVolume", "COCVCOSTALDVolume Class"},
        {"Peng-Robinson", "MolarDensity", "COCVCOSTALDDensity Class"},
        {"NRTL", "MolarVolume", "COCVCOSTALDVolume Class"},
        {"NRTL", "MolarDensity", "COCVRACKETTDensity Class"},
        {"UNIFAC", "Gibbs", "CavettGibbs Class"},
        {"UNIFAC", "Enthalpy", "COCVCavettEnthalpy Class"},
    };
    for (const Option& o : options) {
        XMLPropPkgInfo* model = setup->LiquidModels().Find(Text(o.model));
        ASSERT_NE(model, nullptr) << o.model;
        PhaseModelOptions* option = model->FindOption(Text(o.property));
        ASSERT_NE(option, nullptr) << o.model << " " << o.property;
        EXPECT_GE(option->FindChoice(Text(o.className)), 1) << o.model << " " << o.className;
        EXPECT_EQ(option->status, 2);
    }
}

}  // namespace
