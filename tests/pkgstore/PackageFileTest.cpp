// Package files: the document written line for line, its companion files,
// and the import that rebuilds a package from them.
#include <fstream>

#include "PackageStoreCase.h"
#include "calvex/ExtensionHandler.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/TextForms.h"
#include "nexum/FileName.h"
#include "nexum/FilePicker.h"
#include "support/FileBytes.h"

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

bool Exists(const std::string& path) {
    return std::ifstream(path).good();
}

// The options of a model as (selected, status) pairs.
std::vector<std::pair<int, int>> Choices(XMLPropPkgInfo* model) {
    std::vector<std::pair<int, int>> v;
    if (model)
        for (const PhaseModelOptions& o : model->options) v.push_back({o.selected, o.status});
    return v;
}

class PackageFileTest : public PackageStoreCase {
protected:
    std::string Path(const std::string& name) const { return host.WorkDir() + "/" + name; }
    static calvex::PropertyManager* StandIn(FluidPackage* fp) {
        return static_cast<calvex::PropertyManager*>(fp->GetCOMSetup()->GetCOMPropertyManager());
    }
};

// The document of a Peng-Robinson package whose liquid volume is COSTALD.
const char* const kExpectedDocument =
    "<COMCalvexPackage FileName = \"pkg\">\n"
    "   <PropertyManager XMLFileName = \"pkgPM.XML\"/>\n"
    "   <CompoundCollection XMLFileName = \"pkgCC.XML\"/>\n"
    "   <VaporModel Name = \"Peng-Robinson\">\n"
    "   </VaporModel>\n"
    "   <LiquidModel Name = \"Peng-Robinson\">\n"
    "      <SelectedMethod PROPNAME = \"MolarVolume\"  METHOD = \"COCVCOSTALDVolume Class\"  DISPLAYNAME = "
    "\"COCVCOSTALDVolume Class\"  STATUS = \"Specified\"/>\n"
    "      <SelectedMethod PROPNAME = \"MolarDensity\"  METHOD = \"PR_LiqDen\"  DISPLAYNAME = \"PR density\"  "
    "STATUS = \"Adjustable\"/>\n"
    "   </LiquidModel>\n"
    "<FlashFamily Name = \"QUARNFlash\"/>\n"
    "</COMCalvexPackage>\n";

}  // namespace

TEST_F(PackageFileTest, ExportWritesTheDocumentAndItsCompanions) {
    FluidPackage* fp = BuildPackage(BuildManager());
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(fp->GetCOMSetup()->ExportAsXML(FileName(Text(Path("pkg.ctf")))));
    EXPECT_EQ(ReadBytes(Path("pkg.ctf")), kExpectedDocument);
    EXPECT_TRUE(Exists(Path("pkgPM.xml")));
    EXPECT_TRUE(Exists(Path("pkgCC.xml")));
    // Empty extension texts: no files and no lines for them.
    EXPECT_FALSE(Exists(Path("pkgEP.txt")));
    EXPECT_FALSE(Exists(Path("pkgEF.txt")));
    // Without models nothing is written.
    FluidPackage* bare = Manager()->CreateFluidPackage();
    EXPECT_FALSE(bare->GetCOMSetup()->ExportAsXML(FileName(Text(Path("bare.ctf")))));
    EXPECT_FALSE(Exists(Path("bare.ctf")));
}

TEST_F(PackageFileTest, ExportThenImportGivesTheSamePackage) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* fp = BuildPackage(fpm);
    ASSERT_NE(fp, nullptr);
    const FlashResult before = Flash(fp);
    ASSERT_TRUE(fp->GetCOMSetup()->ExportAsXML(FileName(Text(Path("pkg.ctf")))));

    // The manager's command makes Fluid2 from the file and keeps it.
    plat::HostLog().Clear();
    ASSERT_TRUE(fpm->Message(Text("ImportXML " + Path("pkg.ctf"))));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
    FluidPackage* copy = fpm->GetFluidPackage(Text("Fluid2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fpm->GetCurrentFluidPackage(), copy);
    COMFPackSetup* a = fp->GetCOMSetup();
    COMFPackSetup* b = copy->GetCOMSetup();
    EXPECT_EQ(b->GetSelectedVapourModel(), a->GetSelectedVapourModel());
    EXPECT_EQ(b->GetSelectedLiquidModel(), a->GetSelectedLiquidModel());
    EXPECT_EQ(b->GetFlashFamilyName(), "QUARNFlash");
    EXPECT_EQ(Choices(b->LiquidModels().Find(Text("Peng-Robinson"))),
              Choices(a->LiquidModels().Find(Text("Peng-Robinson"))));
    EXPECT_EQ(fpm->Summary(copy), "Fluid2   NC: 3   PP: Peng-Robinson-Peng-Robinson");
    int specified = 0;
    EXPECT_DOUBLE_EQ(Kij(copy, 0, 1, &specified), 0.1);
    EXPECT_EQ(specified, 1);
    ExpectSameFlash(before, Flash(copy));
}

TEST_F(PackageFileTest, ExtensionTextsTravelInTheirOwnFiles) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* fp = BuildPackage(fpm);
    ASSERT_NE(fp, nullptr);
    BSTR flashText = plat::ToBstr(Text("extended flash settings"));
    ASSERT_EQ(static_cast<ICalvexExtensionText*>(StandIn(fp))->LoadExtendedFlashText(flashText), S_OK);
    SysFreeString(flashText);
    ASSERT_TRUE(fp->GetCOMSetup()->ExportAsXML(FileName(Text(Path("ext.ctf")))));
    const std::string document = ReadBytes(Path("ext.ctf"));
    EXPECT_NE(document.find("   <IExtendedFlsh FileName = \"extEF.txt\"/>\n"), std::string::npos);
    EXPECT_EQ(document.find("IExtendedPkg"), std::string::npos);
    EXPECT_EQ(ReadBytes(Path("extEF.txt")), "extended flash settings");

    // A package whose framework has an extension takes both texts back; the
    // package text, absent from the file, reads as "Empty".
    FluidPackage* copy = fpm->CreateFluidPackage();
    auto* extension = new calvex::TestExtension;
    extension->property.present = true;
    extension->property.name = "Ext";
    extension->flash.present = true;
    StandIn(copy)->SetExtensionHandler(extension);
    extension->Release();
    EXPECT_FALSE(copy->ImportXML(Text(Path("ext.ctf"))));
    EXPECT_EQ(copy->GetCOMSetup()->GetEFPtext(), "extended flash settings");
    EXPECT_EQ(copy->GetCOMSetup()->GetEPPtext(), "Empty");
    EXPECT_EQ(copy->GetCOMSetup()->GetExtPkgDescription(), "Package Name: Ext\nPackage Description: \nSetup Description: \nSetup Files Required: 0\n");
    StandIn(copy)->SetExtensionHandler(nullptr);
}

TEST_F(PackageFileTest, ImportEdgeCases) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* fp = BuildPackage(fpm);
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(fp->GetCOMSetup()->ExportAsXML(FileName(Text(Path("pkg.ctf")))));
    const std::string document = ReadBytes(Path("pkg.ctf"));

    struct Case {
        const char* what;
        std::string document;
        bool result;            // ImportXML's answer: true when nothing was recalled
        bool failure;           // "ImportFailure" reported
        int volumeChoice;       // the liquid MolarVolume choice afterwards
    };
    std::string noCollection = document;
    noCollection.erase(noCollection.find("   <CompoundCollection"),
                       std::string("   <CompoundCollection XMLFileName = \"pkgCC.XML\"/>\n").size());
    std::string unknownMethod = document;
    unknownMethod.replace(unknownMethod.find("METHOD = \"COCVCOSTALDVolume Class\""),
                          std::string("METHOD = \"COCVCOSTALDVolume Class\"").size(), "METHOD = \"NoSuchClass\"");
    std::string missingCompanion = document;
    missingCompanion.replace(missingCompanion.find("pkgPM.XML"), 9, "gonePM.XML");
    std::string damagedXML = document.substr(0, document.size() / 2);
    std::string badManagerText = document;
    badManagerText.replace(badManagerText.find("pkgPM.XML"), 9, "badPM.XML");
    WriteBytes(Path("badPM.xml"),
               "<CalvexPropertyManager><Model Phase=\"Liquid\" Key=\"nosuchkey\"/></CalvexPropertyManager>");

    const Case cases[] = {
        {"no compound collection: read without a recall", noCollection, true, false, 1},
        {"a METHOD not among the class names leaves the option", unknownMethod, false, false, 0},
        {"a companion that cannot be opened (before the models are read)", missingCompanion, true, true, 0},
        {"a document that is not well formed", damagedXML, true, true, 0},
        {"a recall that fails", badManagerText, true, true, 1},
    };
    for (const Case& c : cases) {
        WriteBytes(Path("case.ctf"), c.document);
        FluidPackage* target = fpm->CreateFluidPackage();
        ASSERT_NE(target, nullptr);
        plat::HostLog().Clear();
        EXPECT_EQ(target->ImportXML(Text(Path("case.ctf"))), c.result) << c.what;
        EXPECT_EQ(plat::HostLog().Has(plat::LogKind::Error, "ImportFailure"), c.failure) << c.what;
        XMLPropPkgInfo* liquid = target->GetCOMSetup()->LiquidModels().Find(Text("Peng-Robinson"));
        ASSERT_NE(liquid, nullptr);
        EXPECT_EQ(liquid->FindOption(Text("MolarVolume"))->selected, c.volumeChoice) << c.what;
        fpm->DeleteFluidPackage(target->GetName());
    }

    // The manager's command drops the package of a failed import.
    const int count = fpm->GetNumberOfFluidPackages();
    WriteBytes(Path("case.ctf"), badManagerText);
    EXPECT_TRUE(fpm->Message(Text("ImportXML " + Path("case.ctf"))));
    EXPECT_EQ(fpm->GetNumberOfFluidPackages(), count);
    // Without a name the file comes from the picker; none picked fails.
    plat::HostLog().Clear();
    FluidPackage* picked = fpm->CreateFluidPackage();
    EXPECT_TRUE(picked->ImportXML(Text()));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "ImportFailure"));
    plat::QueueFilePick(Path("pkg.ctf"));
    EXPECT_FALSE(picked->ImportXML(Text()));
    EXPECT_EQ(picked->NumberofComponents(), 3);
}

// The set-up's "ExportXML" writes the package file the user picks (nothing
// without a pick); the automatic export writes "QuarnFP.ctf" and its
// companions in the models directory, which the manager imports again.
TEST_F(PackageFileTest, ExportCommandAndAutomaticExportWriteThePackageFile) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* fp = BuildPackage(fpm);
    ASSERT_NE(fp, nullptr);
    COMFPackSetup* setup = fp->GetCOMSetup();
    plat::HostLog().Clear();
    EXPECT_TRUE(setup->Message(Text("ExportXML")));
    EXPECT_FALSE(Exists(Path("picked.ctf")));
    plat::QueueFilePick(Path("picked.ctf"));
    EXPECT_TRUE(setup->Message(Text("ExportXML")));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    std::string expected = kExpectedDocument;
    expected.replace(expected.find("\"pkg\""), 5, "\"picked\"");
    expected.replace(expected.find("pkgPM"), 5, "pickedPM");
    expected.replace(expected.find("pkgCC"), 5, "pickedCC");
    EXPECT_EQ(ReadBytes(Path("picked.ctf")), expected);
    EXPECT_TRUE(Exists(Path("pickedCC.xml")));

    ASSERT_TRUE(setup->AutoExportFP());
    const FileName automatic = setup->GetFPFileName(true);
    EXPECT_TRUE(automatic.ExistsOnDisk());
    ASSERT_TRUE(fpm->Message(Text("ImportXML ") + automatic.FullPath()));
    FluidPackage* copy = fpm->GetFluidPackage(Text("Fluid2"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(fpm->Summary(copy), "Fluid2   NC: 3   PP: Peng-Robinson-Peng-Robinson");
    const std::string dir = automatic.Directory().str();
    for (const char* name : {"QuarnFP.ctf", "QuarnFPPM.xml", "QuarnFPCC.xml"})
        (void)FileName(Text(dir + "/" + name)).DeleteOnDisk();
}
