// The COM set-up as the host sees it: the model lists, the model choice with
// its questions, options by index, the interaction-parameter model and pane
// lists, the setup files and the set-up of an extended package (played by
// the framework's test extension), and the package file name.
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "FluidPackageCase.h"
#include "calvex/ExtensionHandler.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/ModelSet.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "databases/ComponentNameIndex.h"
#include "fluidpackage/COMFPackSetup.h"
#include "nexum/FileName.h"
#include "nexum/FilePicker.h"
#include "nexum/Variables.h"
#include "oswin/Paths.h"

using plat::LogEntry;
using plat::LogKind;

namespace {

constexpr long kMethane = 1, kPropane = 3, kNButane = 5;

VarDescription Var(int type, int number, int i = -32767, int j = -32767) {
    VarDescription vd;
    vd.SetType(type);
    vd.SetOffset(0, number);
    if (i != -32767) vd.SetOffset(1, i);
    if (j != -32767) vd.SetOffset(2, j);
    return vd;
}

VarDescription Name(int number, int k = -32767) {
    VarDescription vd(Text("Name." + std::to_string(number)));
    if (k != -32767) vd.SetOffset(1, k);
    return vd;
}

const LogEntry* Last(LogKind kind, const std::string& key) {
    const LogEntry* found = nullptr;
    for (const LogEntry& e : plat::HostLog().Entries())
        if (e.kind == kind && e.key == key) found = &e;
    return found;
}

class ComSetupViewTest : public FluidPackageCase {
protected:
    void SetUp() override {
        FluidPackageCase::SetUp();
        m_fp = m_fpm->CreateFluidPackage();
        ASSERT_NE(m_fp, nullptr);
        m_setup = m_fp->GetCOMSetup();
        ASSERT_NE(m_setup, nullptr);
    }
    void TearDown() override {
        if (m_extension) m_extension->Release();
        FluidPackageCase::TearDown();
    }
    // The vapour and liquid model of an extension package in the models
    // directory of this test's "Executable", and the catalogue read again.
    void AddExtendedModel() {
        for (const char* phase : {"Vapour", "Liquid"})
            std::ofstream(plat::NativePath(m_setup->GetModelsPath().str()) + "/" + phase + "_ext.xml")
                << "<PropertyModels><Phase Name=\"" << phase
                << "\"/><PropertyModel Name=\"TestExt\" TYPE=\"ExtendedPkg\" "
                   "DESCRIPTION=\"extension\" Package=\"preos\"></PropertyModel></PropertyModels>";
        m_setup->InitClassData(m_setup->GetModelsPath());
        ASSERT_NE(m_setup->VapourModels().Find(Text("TestExt")), nullptr);
        ASSERT_NE(m_setup->LiquidModels().Find(Text("TestExt")), nullptr);
    }
    // The extension for both phases; no question for the second.
    void ChooseExtension() {
        m_setup->SpecifyText(Name(204), Text("TestExt"));
        const int asked = static_cast<int>(plat::HostLog().Entries().size());
        m_setup->SpecifyText(Name(205), Text("TestExt"));
        for (size_t k = static_cast<size_t>(asked); k < plat::HostLog().Entries().size(); ++k)
            EXPECT_NE(plat::HostLog().Entries()[k].kind, plat::LogKind::Response);
    }
    // The framework's extension handler replaced by the test extension.
    calvex::TestExtension* Extension() {
        if (!m_extension) {
            m_extension = new calvex::TestExtension;
            static_cast<calvex::PropertyManager*>(m_setup->GetCOMPropertyManager())
                ->SetExtensionHandler(m_extension);
        }
        return m_extension;
    }
    void AddComponents() {
        for (long id : {kMethane, kPropane}) ASSERT_TRUE(m_fp->AddComponent(id));
        m_fp->RebuildSelectedComps();
    }
    FluidPackage* m_fp = nullptr;
    COMFPackSetup* m_setup = nullptr;
    calvex::TestExtension* m_extension = nullptr;
};

}  // namespace

TEST_F(ComSetupViewTest, ModelListsChosenModelsAndTheirTexts) {
    for (bool vapour : {true, false}) {
        COMFPackSetup::ModelMap& map = vapour ? m_setup->VapourModels() : m_setup->LiquidModels();
        const int number = vapour ? 200 : 201;
        ASSERT_GT(map.Count(), 0);
        DimInfo dims;
        m_setup->Dimensions(Name(number), dims);
        ASSERT_EQ(dims.Count(), 1);
        EXPECT_EQ(dims.Size(0), map.Count() + 1);
        EXPECT_EQ(m_setup->TextValue(Name(number, 0)), "<none>");
        EXPECT_EQ(m_setup->TextValue(Name(number, 1)), map.begin()->name);
        EXPECT_EQ(m_setup->TextValue(Name(number, map.Count())), (--map.end())->name);
        EXPECT_EQ(m_setup->TextValue(Name(number, map.Count() + 1)), "");
    }
    m_setup->SpecifyText(Name(203), Text("Setup1"));
    m_setup->SpecifyText(Name(204), Text("Peng-Robinson"));
    m_setup->SpecifyText(Name(205), Text("Peng-Robinson"));
    EXPECT_STREQ(m_fp->GetModelName(), "Peng-Robinson-Peng-Robinson");
    EXPECT_EQ(m_setup->TextValue(Name(215)), "Vapor: Peng-Robinson     Liquid: Peng-Robinson");
    EXPECT_EQ(m_setup->TextValue(Name(211)), "Peng-Robinson vapour root");
    EXPECT_EQ(m_setup->TextValue(Name(203)), "Setup1");
    DimInfo none;
    m_setup->Dimensions(Name(207), none);
    EXPECT_EQ(none.Count(), 0);

    // The chosen model again: nothing changes, no question, no rebuild.
    RecordingDependent dependent;
    dependent.SetFluidPackage(m_fp, 1);
    dependent.calls.clear();
    plat::HostLog().Clear();
    EXPECT_FALSE(m_setup->SelectVapourModel(Text("Peng-Robinson"), false));
    m_setup->SpecifyText(Name(204), Text("Peng-Robinson"));
    EXPECT_TRUE(dependent.calls.empty());
    EXPECT_EQ(plat::HostLog().Count(LogKind::Response, "MustRemoveComponentsWithPPExtension"), 0);
    EXPECT_EQ(m_setup->TextValue(Name(203)), "Setup1") << "the set-up keeps its name";
    dependent.SetFluidPackage(nullptr, 1);
}

TEST_F(ComSetupViewTest, OptionsByIndexAndTheirChoiceLists) {
    m_setup->SpecifyText(Name(204), Text("Peng-Robinson"));
    m_setup->SpecifyText(Name(205), Text("Peng-Robinson"));
    XMLPropPkgInfo* liquid = m_setup->LiquidModels().Find(Text("Peng-Robinson"));
    ASSERT_NE(liquid, nullptr);
    const int n = static_cast<int>(liquid->options.size());
    ASSERT_GT(n, 0);
    DimInfo dims;
    m_setup->Dimensions(Var(105, 201), dims);
    EXPECT_EQ(dims.Size(0), n);
    EXPECT_EQ(m_setup->TextValue(Name(214, 0)), liquid->options[0].name);

    // The choice list of option 0 and a choice of it written by index.
    MessageInfo info;
    info.kind = 4;
    info.var = Var(105, 201, 0);
    ASSERT_TRUE(m_setup->GenMessage(info));
    ASSERT_EQ(info.enumResult, liquid->options[0].Choices());
    const int last = liquid->options[0].NumberOfChoices() - 1;
    // A fraction is no entry: refused, not cut to one.
    const double chosen = m_setup->Value(Var(105, 201, 0));
    m_setup->Specify(Var(105, 201, 0), last - 0.3);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange"}));
    EXPECT_EQ(m_setup->Value(Var(105, 201, 0)), chosen);
    m_setup->Specify(Var(105, 201, 0), last);
    EXPECT_EQ(m_setup->Value(Var(105, 201, 0)), last);
    ModifyState state = ModifyCalculated;
    int flag = 0;
    m_setup->VariableStatus(Var(105, 201, 0), state, flag);
    EXPECT_EQ(state, ModifySpecified);

    // An index beyond the options reads 0 and writes nothing.
    std::vector<std::pair<int, int>> before;
    for (const PhaseModelOptions& o : liquid->options) before.push_back({o.selected, o.status});
    for (int k : {n, n + 6, -1}) {
        EXPECT_EQ(m_setup->Value(Var(105, 201, k)), 0.0) << k;
        m_setup->Specify(Var(105, 201, k), 1.0);
        EXPECT_EQ(m_setup->TextValue(Name(214, k)), "");
    }
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(liquid->options[static_cast<size_t>(k)].selected, before[static_cast<size_t>(k)].first);
        EXPECT_EQ(liquid->options[static_cast<size_t>(k)].status, before[static_cast<size_t>(k)].second);
    }
}

TEST_F(ComSetupViewTest, ChienNullPanesAndTheDirectWrite) {
    m_setup->SpecifyText(Name(204), Text("Ideal Gas"));
    m_setup->SpecifyText(Name(205), Text("CN"));
    for (long id : {kPropane, kNButane}) ASSERT_TRUE(m_fp->AddComponent(id));
    ASSERT_TRUE(m_setup->UpdateCOMCalvex(true));
    int cn = -1;
    for (int m = 0; m < m_setup->GetNumIPModels(); ++m)
        if (m_setup->GetIPModelName(m) == "CN") cn = m;
    ASSERT_GE(cn, 0);
    VariableNameInfo models(Var(105, 240), nullptr);
    VarEnumInfo* list = m_setup->GetEnumInfo(models);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Length(), m_setup->GetNumIPModels());
    EXPECT_EQ(list->Entry(cn)->label, "CN");

    m_setup->Specify(Var(105, 240), cn);
    VariableNameInfo panes(Var(105, 233), nullptr);
    list = m_setup->GetEnumInfo(panes);
    ASSERT_EQ(list->Length(), 4);
    EXPECT_EQ(list->Entry(0)->label, "aij");
    EXPECT_EQ(list->Entry(2)->label, "cij");
    EXPECT_EQ(list->Entry(3)->label, "Option");
    EXPECT_EQ(list->Entry(3)->value, 3);
    VarDescription type(Text("ChienMatrixType.0"));
    EXPECT_EQ(m_setup->Value(type), 1.0);
    m_setup->Specify(Var(105, 233), 3);
    EXPECT_EQ(m_setup->Value(type), 2.0);

    // The direct write: both directions of the pair; the markers are ignored.
    ASSERT_FALSE(m_setup->IsCompNonCondensable(0));
    ASSERT_FALSE(m_setup->IsCompNonCondensable(1));
    EXPECT_EQ(m_setup->Value(Var(105, 330, 0, 1)), -2.0) << "two condensable compounds";
    {
        m_setup->Specify(Var(105, 233), 0);
        m_setup->Specify(Var(107, 330, 0, 1), 0.25);
        EXPECT_DOUBLE_EQ(m_setup->GetNormalIPs(0, 1), 0.25);
        EXPECT_DOUBLE_EQ(m_setup->GetNormalIPs(1, 0), 0.25);
        for (double marker : {-2.0, -1.0, -3.0}) {
            m_setup->Specify(Var(107, 330, 0, 1), marker);
            EXPECT_DOUBLE_EQ(m_setup->GetNormalIPs(0, 1), 0.25) << marker;
        }
    }
    EXPECT_EQ(m_setup->Value(Var(105, 330, 1, 1)), -3.0);

    // Another model: the pane falls back to 0.
    m_setup->Specify(Var(105, 233), 2);
    m_setup->Specify(Var(105, 240), cn == 0 ? 1 : 0);
    EXPECT_EQ(m_setup->Value(Var(105, 233)), 0.0);
    EXPECT_EQ(m_setup->Value(type), 1.0);
}

TEST_F(ComSetupViewTest, ExtendedVapourModelAsksBeforeItRemovesTheComponents) {
    AddExtendedModel();
    AddComponents();
    ASSERT_EQ(m_setup->NumbComp(), 2);

    // Refused: components and models stay.
    plat::Host().Answer("MustRemoveComponentsWithPPExtension", 0);
    EXPECT_TRUE(m_setup->SelectVapourModel(Text("TestExt"), false));
    EXPECT_EQ(plat::HostLog().Count(LogKind::Response, "MustRemoveComponentsWithPPExtension"), 1);
    EXPECT_EQ(m_setup->NumbComp(), 2);
    EXPECT_EQ(static_cast<int>(m_fp->CompList()->NC()), 2);
    EXPECT_EQ(m_setup->GetSelectedVapourModel(), "<none>");

    // Yes: every component goes first, then the model is chosen.
    Extension()->property = {true, Text("TestPackage"), Text("A test extension"), 0, Text("none needed")};
    plat::Host().Answer("MustRemoveComponentsWithPPExtension", 1);
    EXPECT_TRUE(m_setup->SelectVapourModel(Text("TestExt"), false));
    EXPECT_EQ(m_setup->NumbComp(), 0);
    EXPECT_EQ(static_cast<int>(m_fp->CompList()->NC()), 0);
    EXPECT_EQ(m_fp->CompNames()->Count(), 0);
    EXPECT_EQ(m_setup->GetSelectedVapourModel(), "TestExt");
    EXPECT_FALSE(m_setup->IsPropertyPackageExternal()) << "no liquid model yet";
    ChooseExtension();

    // An ordinary model next to the extension asks before it leaves it.
    ASSERT_TRUE(m_setup->IsPropertyPackageExternal());
    plat::Host().Answer("ChangingFromExtPkgWarning", 0);
    EXPECT_TRUE(m_setup->SelectLiquidModel(Text("Peng-Robinson"), false));
    EXPECT_EQ(plat::HostLog().Count(LogKind::Response, "ChangingFromExtPkgWarning"), 1);
    EXPECT_EQ(m_setup->GetSelectedLiquidModel(), "TestExt");
}

TEST_F(ComSetupViewTest, SetupFilesAreLimitedAndRemovedByName) {
    // No extension: the limit is 0.
    plat::HostLog().Clear();
    EXPECT_TRUE(m_setup->Message(Text("AddPropSetupFile")));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"NoMorePropFilesCanBeAdded"}));
    EXPECT_TRUE(m_setup->Message(Text("AddFlashSetupFile")));
    EXPECT_EQ(m_setup->Value(Var(100, 201)), 0.0);

    AddExtendedModel();
    Extension()->property = {true, Text("TestPackage"), Text("d"), 3, Text("three files")};
    ChooseExtension();
    ASSERT_EQ(m_setup->GetMaxExtPkgs(), 3);
    EXPECT_EQ(m_setup->Value(Var(100, 201)), 1.0);
    EXPECT_EQ(m_setup->Value(Var(104, 301)), 1.0);
    EXPECT_EQ(m_setup->TextValue(Name(227)), "TestPackage");
    EXPECT_EQ(m_setup->TextValue(Name(225)), "three files");
    for (const char* f : {"a.dat", "a.dat", "b.dat"}) plat::QueueFilePick(f);
    plat::QueueFilePick("");
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(m_setup->Message(Text("AddPropSetupFile")));
    ASSERT_EQ(m_setup->GetExtPkgNames().size(), 3u);
    plat::HostLog().Clear();
    EXPECT_TRUE(m_setup->Message(Text("AddPropSetupFile")));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"NoMorePropFilesCanBeAdded"}));
    EXPECT_TRUE(m_setup->Message(Text("RemovePropFile a.dat")));
    ASSERT_EQ(m_setup->GetExtPkgNames().size(), 1u);
    EXPECT_EQ(m_setup->TextValue(Name(221, 0)), "b.dat");
    EXPECT_EQ(m_setup->TextValue(Name(221, 1)), "");
    // Cancelled pick: a trace, no entry.
    EXPECT_TRUE(m_setup->Message(Text("AddPropSetupFile")));
    EXPECT_EQ(m_setup->GetExtPkgNames().size(), 1u);
    plat::ClearFilePicks();
}

TEST_F(ComSetupViewTest, SetupOfAnExtendedPackage) {
    AddExtendedModel();
    calvex::TestExtension* ext = Extension();
    ext->property = {true, Text("TestPackage"), Text("d"), 2, Text("two files")};
    ext->flash = {true, Text("TestFlash"), Text("f"), 1, Text("one file")};
    ChooseExtension();
    ASSERT_EQ(m_setup->GetMaxExtFlashes(), 1);
    for (const char* f : {"p1.dat", "p2.dat"}) plat::QueueFilePick(f);
    m_setup->Message(Text("AddPropSetupFile"));
    m_setup->Message(Text("AddPropSetupFile"));
    plat::HostLog().Clear();
    EXPECT_TRUE(m_setup->Message(Text("SetupExtendedPkg")));
    const LogEntry* e = Last(LogKind::Error, "SelectedSetupFilesNotSufficientFlash");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->args.size(), 2u);
    EXPECT_EQ(std::get<int64_t>(e->args[0]), 1);
    EXPECT_EQ(std::get<int64_t>(e->args[1]), 0);
    EXPECT_TRUE(ext->propertySetupFiles.empty()) << "nothing handed over";
    EXPECT_EQ(m_setup->Value(Var(104, 399)), 1.0) << "not set up";

    // An extension that needs no files, bringing a component the database
    // does not hold: set up at once, the component a new hypothetical.
    ext->property.setupFiles = 0;
    ext->flash = {};
    ext->components = {{-32767, Text("ExtHypo"), {}}};
    m_setup->ClearExtendedSetupInfo();
    ASSERT_TRUE(m_setup->UpdateCOMCalvex(true));
    ASSERT_EQ(m_setup->GetMaxExtPkgs(), 0);
    ComponentDBManager* db = FluidPackageManager::CompDBMan;
    ASSERT_NE(db, nullptr);
    const auto hypos = [db] {
        int n = 0;
        for (int k = 0; k < db->UserComponents().Count(); ++k)
            if (ComponentInfo* c = db->UserComponents()[k];
                c && c->GetName().str().rfind("ExtHypo", 0) == 0 && c->IdGet() > 9999)
                ++n;
        return n;
    };
    EXPECT_EQ(hypos(), 0);
    plat::HostLog().Clear();
    EXPECT_EQ(m_setup->SetupExtendedPkg(), S_OK);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    EXPECT_EQ(m_setup->Value(Var(104, 399)), 0.0) << "set up";
    EXPECT_EQ(m_setup->StatusForCompSelection(), 0);
    EXPECT_EQ(hypos(), 1) << "a new hypothetical named after it";
    EXPECT_TRUE(plat::HostLog().Has(LogKind::View, "CloseView"));

    // Components the user picks: the search index holds them, and owns them.
    GenIndex index;
    m_setup->SetGenIndex(&index);
    ext->userPicks = true;
    ext->components = {{kMethane, Text("METHANE"), {}}, {kPropane, Text("PROPANE"), {}}};
    EXPECT_TRUE(m_setup->SetupQuarnForExtendedPackage());
    EXPECT_EQ(m_setup->StatusForCompSelection(), 1);
    ASSERT_EQ(index.Count(), 2);
    EXPECT_EQ(index.NameOf(*index.Item(1)), "PROPANE");
    ext->components.clear();
    EXPECT_TRUE(m_setup->SetupQuarnForExtendedPackage());
    EXPECT_EQ(m_setup->StatusForCompSelection(), 2);
    m_setup->SetGenIndex(nullptr);
}

TEST_F(ComSetupViewTest, PackageFileNameAndExport) {
    const FileName automatic = m_setup->GetFPFileName(true);
    const std::string path = automatic.FullPath().str();
    const std::string models = plat::NativePath(m_setup->GetModelsPath().str());
    ASSERT_FALSE(models.empty());
    EXPECT_EQ(path, models + "/QuarnFP.ctf");
    plat::QueueFilePick("mine.ctf");
    EXPECT_EQ(m_setup->GetFPFileName(false).Name(), "mine.ctf");
    EXPECT_TRUE(m_setup->GetFPFileName(false).IsEmpty()) << "nothing chosen";
    // Without models the package file is not written.
    plat::HostLog().Clear();
    EXPECT_FALSE(m_setup->AutoExportFP());
    EXPECT_FALSE(automatic.ExistsOnDisk());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}
