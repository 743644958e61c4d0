// Start-up: the module entry, SetupDLL on the first and a later run, the
// configuration monitor, and what the library registers with the host.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HostTest.h"
#include "bramcore/BuilderRegistry.h"
#include "bramcore/QuarnConfigVectorInfo.h"
#include "components/ComponentInfo.h"
#include "components/UnifacObject.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentIndex.h"
#include "fluidpackage/FluidPackage.h"
#include "databases/IPDataBase.h"
#include "host/ConfigMonitorHook.h"
#include "host/Module.h"
#include "nexum/Config.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/ObjectTypeInfo.h"
#include "regression/RUZView.h"

namespace fs = std::filesystem;

namespace {

// The eight settings of the configuration vector: item and lookup key.
const char* const kSettings[][2] = {
    {"APIDataBase", "APIDatabase"},
    {"DipprDataBase", "DipprDatabase"},
    {"DDBDataBase", "DDBDatabase"},
    {"PPDSDataBase", "PPDSDatabase"},
    {"DROMIDataBase", "DROMIDataBase"},
    {"IPDataBasePath", "IPDataBasePath"},
    {"PureCompDataBasePath", "PureCompDataBasePath"},
    {"ExportCOMCalvexFilePath", "ExportCOMCalvexFilePath"},
};

// Counts what the log holds at the moment, start-up included, so a caller that wants only the
// entries of its own step clears the log before that step.
int ConfigEntries(const std::string& key) {
    return plat::HostLog().Count(plat::LogKind::Config, key);
}

// Asks the DIPPR index anew on each call, so a test can call it before and after a notification
// and compare the two answers.
Text DipprNames() {
    return plat::ForeignDBIndex(ForeignDBDIPPR)->GetFileNames();
}

// Keeps the process-wide state the monitor changes, and gives it back.
class StartupTest : public HostTest {
protected:
    // The base set-up runs first, so what is saved here is the state after the host has started,
    // before the test body changes it.
    void SetUp() override {
        HostTest::SetUp();
        // The loop needs the enumerators from ForeignDBAPI to ForeignDBPPDSDROMI to be
        // consecutive. TearDown finds the names of index t at position t - 1, which fits this push
        // order only while ForeignDBAPI is 1.
        for (int t = ForeignDBAPI; t <= ForeignDBPPDSDROMI; ++t)
            m_names.push_back(plat::ForeignDBIndex(t)->GetFileNames());
        m_ipDirectories = IPDBManager::GetDirectories();
        m_hierarchy = ComponentDBManager::GetHierarchy();
    }
    // GoogleTest runs this after a failed ASSERT in the test body too, so a test may stop half way
    // without leaving its file names and directories to the next one. The values go back through
    // the setters directly, before the base fixture is torn down.
    void TearDown() override {
        ComponentDBManager::SetHierarchy(m_hierarchy);
        for (int t = ForeignDBAPI; t <= ForeignDBPPDSDROMI; ++t)
            plat::ForeignDBIndex(t)->ChangeFileNames(m_names[static_cast<size_t>(t - 1)]);
        IPDBManager::SetDirectories(m_ipDirectories);
        HostTest::TearDown();
    }
    // One entry for each foreign index, in enumerator order: the names of index t are at t - 1.
    std::vector<Text> m_names;
    Text m_ipDirectories;
    Text m_hierarchy;
};

// Works on the log and the settings left by the start in the fixture. The log must not be cleared
// here, because the entry looked up first was written during that start.
TEST_F(StartupTest, FirstSetupDLLMakesTheMarkerAndStoresTheExportPath) {
    // The host started the library in a fresh "Executable": a first run.
    EXPECT_TRUE(fs::is_regular_file(host.ExeDir() + "plenarsft"));
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Config, "ExportCOMCalvexFilePath");
    ASSERT_NE(e, nullptr);
    // The size is asserted before the arguments are indexed. std::get throws when an argument
    // holds another type, so the order string, integer, integer, integer is checked along with the
    // values.
    ASSERT_EQ(e->args.size(), 4u);
    EXPECT_EQ(std::get<std::string>(e->args[0]), host.ExeDir() + "calvex/ctf");
    EXPECT_EQ(std::get<int64_t>(e->args[1]), 1);
    EXPECT_EQ(std::get<int64_t>(e->args[2]), 1);
    EXPECT_EQ(std::get<int64_t>(e->args[3]), 0);
    EXPECT_EQ(GetConfigString("ExportCOMCalvexFilePath").str(), host.ExeDir() + "calvex/ctf");
    // The eight settings, each with the host's text of its lookup key.
    for (const auto& s : kSettings) {
        // The item name and the lookup key are spelled differently in the first four rows
        // (APIDataBase against APIDatabase), so the two columns of kSettings can't be swapped.
        Text value;
        ASSERT_TRUE(QuarnConfigVectorInfo::FindItem(s[0], value)) << s[0];
        EXPECT_EQ(value, FindString(s[1])) << s[0];
    }
    // The loop above only compares two lookups with each other and would pass if both gave the
    // same wrong text; this ties one of them to a literal.
    EXPECT_EQ(FindString("DipprDatabase"), "source.dat;;source.idx");
}

// Calls SetupDLL a second time in the same "Executable", where the marker from the start already
// exists, and tells the two kinds of run apart by what is not written.
TEST_F(StartupTest, LaterSetupDLLCopiesTheSettingsAndRunsTheMonitor) {
    // Emptied first, so that the count of 8 further down can come only from this SetupDLL and not
    // from the start.
    QuarnConfigVectorInfo::Clear();
    SetConfigString("DipprDataBase", "later.dat;;later.idx");
    // The export path must not follow this value on a later run: the check below still expects the
    // path under the host's own directory.
    SetConfigString("Calvex.CTFFilesPath", "/elsewhere/ctf");
    // The start has already logged an ExportCOMCalvexFilePath entry; without this the expected
    // count of 0 would fail.
    plat::HostLog().Clear();

    SetupDLL();
    // The marker is there: the export path is left as it was.
    EXPECT_EQ(ConfigEntries("ExportCOMCalvexFilePath"), 0);
    EXPECT_EQ(GetConfigString("ExportCOMCalvexFilePath").str(), host.ExeDir() + "calvex/ctf");
    EXPECT_EQ(QuarnConfigVectorInfo::Count(), 8);
    for (const auto& s : kSettings) {
        Text value;
        EXPECT_TRUE(QuarnConfigVectorInfo::FindItem(s[0], value)) << s[0];
    }
    // The monitor ran: the DIPPR index took the configured names.
    EXPECT_EQ(DipprNames(), "later.dat;;later.idx");
}

// Goes through three notifications: all seven keys changed, none changed, one changed. Between the
// first two the state is altered behind the configuration's back, so a setter called needlessly
// shows as a lost "own" value.
TEST_F(StartupTest, MonitorPassesOnlyChangedKeys) {
    const struct {
        const char* key;
        const char* value;
    } configured[] = {{"APIDataBase", "a1.dat;;a1.idx"},          {"DipprDataBase", "d1.dat;;d1.idx"},
                      {"DDBDataBase", "b1.dat;;b1.idx"},          {"PPDSDataBase", "p1.dat;p1.ext;p1.idx"},
                      {"DROMIDataBase", "u1.dat;u1.idx;u1.cmp"},  {"IPDataBasePath", "ipdir;userdir"},
                      {"PureCompDataBasePath", "one.dat;two.txt"}};
    // The values are only stored here; the indexes and managers take them at the single
    // notification after the loop.
    for (const auto& c : configured) SetConfigString(c.key, c.value);
    plat::NotifyConfigChanged();
    EXPECT_EQ(plat::ForeignDBIndex(ForeignDBAPI)->GetFileNames(), "a1.dat;;a1.idx");
    EXPECT_EQ(DipprNames(), "d1.dat;;d1.idx");
    EXPECT_EQ(plat::ForeignDBIndex(ForeignDBDDB)->GetFileNames(), "b1.dat;;b1.idx");
    EXPECT_EQ(plat::ForeignDBIndex(ForeignDBPPDS)->GetFileNames(), "p1.dat;p1.ext;p1.idx");
    EXPECT_EQ(plat::ForeignDBIndex(ForeignDBUDromi)->GetFileNames(), "u1.dat;u1.idx;u1.cmp");
    EXPECT_EQ(IPDBManager::GetDirectories(), "ipdir;userdir");
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), "one.dat;two.txt");
    // The merged PPDS bank is not configured.
    EXPECT_EQ(plat::ForeignDBIndex(ForeignDBPPDSDROMI)->GetFileNames(), "ppds.dat;;ppds.idx");

    // Nothing changed: no setter is called, so what was set since stays.
    plat::ForeignDBIndex(ForeignDBDIPPR)->ChangeFileNames("own.dat;;own.idx");
    // The configuration still says "ipdir;userdir", so if the next notification passed on
    // unchanged keys, this "own" would be overwritten.
    IPDBManager::SetDirectories("own");
    ComponentDBManager::SetHierarchy("own.dat");
    plat::NotifyConfigChanged();
    EXPECT_EQ(DipprNames(), "own.dat;;own.idx");
    EXPECT_EQ(IPDBManager::GetDirectories(), "own");
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), "own.dat");

    // One key changed: only its setter is called.
    SetConfigString("PureCompDataBasePath", "three.dat");
    plat::NotifyConfigChanged();
    // The hierarchy goes from "own.dat" to "three.dat", while the names and directories set by
    // hand keep their "own" values through the same notification.
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), "three.dat");
    EXPECT_EQ(DipprNames(), "own.dat;;own.idx");
    EXPECT_EQ(IPDBManager::GetDirectories(), "own");
    EXPECT_EQ(TheConfigMonitorHook().PureCompDataBasePath(), "three.dat");
}

// The host type information registered at start-up.
struct TypeRow {
    const char* type;
    // The direct base only; longer chains are checked with IsA in the test.
    const char* base;
    const char* className;
    // A flag held as an int: anything but 0 means abstract.
    int abstract;
    // 1 or -1 in this table. A positive value alone does not make a type creatable by the host:
    // FluidPackageDependentObject has 1 and is abstract, which is why CreatableTypes in
    // HostCreateRecallTest.cpp asks IsAbstract as well.
    int creatable;
    const char* shortName;
    int version;
    // Not a unique key: several rows share -32767, so types are looked up by name.
    int id;
};

// Each row is looked up on its own, so the order of the rows doesn't matter. A type registered but
// not listed here goes unnoticed by the test, so a new type needs its own row.
const TypeRow kTypes[] = {
    {"UNIFACObject", "ViewableObject", "", 0, -1, "unifac", 1, 352},
    {"COMFPackSetupObject", "ViewableObject", "COMFPackSetup", 0, 1, "comfpack", 2, -32767},
    {"ComponentDBManagerObject", "ViewableObject", "ComponentDBManager", 0, 1, "", 5, -32767},
    {"ComponentManagerObject", "ViewableObject", "ComponentManager", 0, 1, "", 5, -32767},
    {"QnFluidPackageManagerObject", "ViewableObject", "FluidPackageManager", 0, 1, "qnfpkjmn", 4, 24608},
    {"QnFluidPackageObject", "ViewableObject", "FluidPackage", 0, 1, "qnfpkj", 13, 24609},
    {"QnPureCompObject", "ViewableObject", "ComponentInfo", 0, 1, "QnPureC", 6, -32767},
    {"FluidPackageDependentObject", "ViewableObject", "FluidPackageDependent", 1, 1, "", 2, 24865},
    {"AvailCompListObject", "ViewableObject", "", 0, -1, "availcmp", 1, 97},
    {"FPDialogueObject", "ViewableObject", "", 0, -1, "fpdlg", 1, 24610},
    {"CompObject", "ViewableObject", "", 0, -1, "", 1, -32767},
    {"FFPropViewObject", "ViewableObject", "FFPropView", 0, 1, "FFPropView", 4, -32767},
    {"ExperimentObject", "FluidPackageDependentObject", "Experiment", 1, 1, "", 1, 24864},
    {"PropertyViewerObject", "ViewableObject", "PropertyViewer", 0, 1, "propvw", 2, 24615},
    {"PropViewTableObject", "FluidPackageDependentObject", "PropViewerTable", 0, 1, "propcase", 6, 24616},
    {"RUZViewObject", "ViewableObject", "RUZView", 0, 1, "trcview", 2, 24614},
    {"QuarnStreamObject", "FluidPackageDependentObject", "QuarnStream", 0, 1, "qnstream", 7, 24613},
    {"QuarnStreamListObject", "StoredListObject", "QuarnStreamStoredList", 0, 1, "", 1, 1176},
    {"StreamManagerObject", "ViewableObject", "StreamManager", 0, 1, "streamgr", 2, 24612},
    {"PureComponentDataSetObject", "ViewableObject", "PureComponentDataSet", 0, 1, "qnpcds", 3, 24913},
    {"PureComponentExperimentObject", "ExperimentObject", "PureComponentExperiment", 0, 1, "qnpcex", 4,
     24912},
    {"FluidPhaseDataSetObject", "ViewableObject", "FluidPhaseDataSet", 0, 1, "qnflds", 6, 24868},
    {"FluidPhaseExperimentObject", "ExperimentObject", "FluidPhaseExperiment", 0, 1, "qnflex", 5, 24867},
};

TEST_F(StartupTest, TypeInformationIsRegistered) {
    for (const TypeRow& row : kTypes) {
        const ObjectTypeInfo* t = plat::FindTypeInfo(row.type);
        // A missing type or base ends the whole test, since the pointer is used next; a wrong
        // field only fails its own check and the remaining rows are still compared.
        ASSERT_NE(t, nullptr) << row.type;
        ASSERT_NE(t->BaseType(), nullptr) << row.type;
        EXPECT_EQ(t->BaseType()->TypeName(), row.base) << row.type;
        EXPECT_EQ(t->ClassName(), row.className) << row.type;
        EXPECT_EQ(t->IsAbstract(), row.abstract != 0) << row.type;
        EXPECT_EQ(t->Creatable(), row.creatable) << row.type;
        EXPECT_EQ(t->ShortName(), row.shortName) << row.type;
        EXPECT_EQ(t->version, row.version) << row.type;
        EXPECT_EQ(t->id, row.id) << row.type;
    }
    // The exported pointers are the registered objects.
    EXPECT_EQ(plat::FindTypeInfo("FFPropViewObject"), FFPropViewObject);
    // Identity matters, not just equal content: the tests below compare an object's TypeInfo()
    // with these pointers directly.
    EXPECT_EQ(plat::FindTypeInfo("ExperimentObject"), ExperimentObject);
    EXPECT_EQ(plat::FindTypeInfo("StreamManagerObject"), StreamManagerObject);
    EXPECT_EQ(plat::FindTypeInfo("PureComponentExperimentObject"), PureComponentExperimentObject);
    EXPECT_EQ(plat::FindTypeInfo("FluidPhaseExperimentObject"), FluidPhaseExperimentObject);
    EXPECT_EQ(plat::FindTypeInfo("COMFPackSetupObject"), COMFPackSetupObject);
    EXPECT_EQ(plat::FindTypeInfo("FluidPackageDependentObject"), FluidPackageDependentObject);
    EXPECT_EQ(plat::FindTypeInfo("UNIFACObject"), UNIFACObject);
    EXPECT_EQ(plat::FindTypeInfo("QnPureCompObject"), QnPureCompObject);
    // Two steps up: PureComponentExperimentObject, ExperimentObject, FluidPackageDependentObject.
    // IsA therefore has to follow the chain and not stop at the direct base.
    EXPECT_TRUE(PureComponentExperimentObject->IsA(FluidPackageDependentObject));
    // Asked by name; the base that the table gives this type is ViewableObject, not
    // SeparationType.
    EXPECT_TRUE(QnFluidPackageObject->SupportsType("SeparationType"));
    // The experiment factory serves the experiments.
    ASSERT_NE(plat::FindObjectFactory(ExperimentObject), nullptr);
}

TEST_F(StartupTest, BuildersAndFeaturesAreRegistered) {
    for (const char* name : {"FluidPackageManager", "RUZViewManager", "StreamManager"})
        EXPECT_NE(plat::FindBuilder(name), nullptr) << name;
    const struct {
        const char* feature;
        const char* display;
        const char* type;
    } features[] = {{"PhaseEquilibrium", "PhaseEquilibrium", "FFPropViewObject"},
                    {"PropertyTable", "PropertyTable", "PropViewTableObject"},
                    {"PureComponentRegression", "PureComponent", "PureComponentExperimentObject"},
                    {"FluidPhaseRegression", "FluidPhase", "FluidPhaseExperimentObject"}};
    for (const auto& f : features) {
        const plat::FeatureInfo* info = plat::FindFeature(f.feature);
        ASSERT_NE(info, nullptr) << f.feature;
        // The display name is not always the feature name: PureComponentRegression shows as
        // PureComponent and FluidPhaseRegression as FluidPhase.
        EXPECT_EQ(info->displayName, f.display);
        EXPECT_EQ(info->group, "Ostrane");
        ASSERT_NE(info->type, nullptr);
        EXPECT_EQ(info->type->TypeName(), f.type);
        EXPECT_NE(info->builder, nullptr);
    }
}

TEST_F(StartupTest, RecordBodiesArePluggedIn) {
    plat::HostLog().Clear();
    // The experiment's case record is read now: its recall makes one.
    ObjectInstanceInfo info;
    info.type = FluidPhaseExperimentObject;
    // The exported pointer is to a const type, while the recall is called on a non-const one,
    // hence the cast. The object made belongs to the test, which deletes it below.
    Viewable* experiment = const_cast<ObjectTypeInfo*>(FluidPhaseExperimentObject)->CreateInstanceForRecall(info);
    ASSERT_NE(experiment, nullptr);
    EXPECT_EQ(experiment->TypeInfo(), FluidPhaseExperimentObject);
    delete experiment;
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    // The data-base browser has its body: its builder makes one.
    Viewable* browser = plat::FindBuilder("RUZViewManager")(Doc(), "RUZViewManager");
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->TypeInfo(), RUZViewObject);
    delete browser;
}

// A body plugged in by its subsystem is what the host then gets.
Viewable* BuildPlain(Viewable*, const char*) {
    // Made without a type, so a test can check only that something was built, not what its
    // TypeInfo() is.
    return new Viewable(nullptr, nullptr);
}
// Hands on the type from the recall information, so the plain object still reports the type that
// was asked for.
Viewable* CreatePlain(ObjectInstanceInfo& info) {
    return new Viewable(nullptr, info.type);
}

// The plugged bodies outlive the objects made through them, so each replacement is followed by
// putting the real body back: BuildRUZView for the builder, RUZViewTypeBody for the type. A body
// added to this test needs the same.
TEST_F(StartupTest, PluggedBodiesAreUsed) {
    // An unknown name is answered with false. The empty error list expected at the end shows that
    // this refusal, and the one for NoSuchObject, log no error.
    EXPECT_FALSE(plat::SetHostBuildBody("NoSuchBuilder", &BuildPlain));
    ASSERT_TRUE(plat::SetHostBuildBody("RUZViewManager", &BuildPlain));
    Viewable* built = plat::FindBuilder("RUZViewManager")(Doc(), "RUZViewManager");
    EXPECT_NE(built, nullptr);
    delete built;
    ASSERT_TRUE(plat::SetHostBuildBody("RUZViewManager", &RUZView::BuildRUZView));

    plat::HostTypeBody body;
    // Only the create member is set, which is all that the recall below relies on.
    body.create = &CreatePlain;
    EXPECT_FALSE(plat::SetHostTypeBody("NoSuchObject", body));
    ASSERT_TRUE(plat::SetHostTypeBody("RUZViewObject", body));
    ObjectInstanceInfo info;
    info.type = RUZViewObject;
    Viewable* made = const_cast<ObjectTypeInfo*>(RUZViewObject)->CreateInstanceForRecall(info);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeInfo(), RUZViewObject);
    delete made;
    ASSERT_TRUE(plat::SetHostTypeBody("RUZViewObject", RUZViewTypeBody()));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

// A global because the callback is a plain function pointer and can't carry a test's own state;
// the test clears it before use.
std::vector<int> g_reasons;
void RecordReason(HMODULE, int reason, void*) {
    g_reasons.push_back(reason);
}

// The module is already attached once by the fixture, and the steps build on that count. The order
// matters: the callback is set between two thread attaches, and the last detach has to come after
// the extra attach and detach pair.
TEST_F(StartupTest, ModuleEntryTellsTheCallbackAndSetsTheThreadState) {
    DLLModule* record = TheDLLModule();
    ASSERT_NE(record, nullptr);
    g_reasons.clear();
    plat::HostLog().Clear();
    EXPECT_EQ(ModuleEntry(record->module, ThreadAttach, nullptr), 1);  // no callback yet
    record->callback = &RecordReason;
    EXPECT_EQ(ModuleEntry(record->module, ThreadAttach, nullptr), 1);
    EXPECT_EQ(ModuleEntry(record->module, ThreadDetach, nullptr), 1);
    // Every attaching thread gets the host's floating-point control word.
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Debug, "SetControlWord"), 2);
    // A second process attach only counts; the last detach tells the callback.
    ModuleAttach();
    ModuleDetach();
    // The first thread attach is absent because no callback was set then. The extra process attach
    // and its detach (count 1 to 2 and back to 1) add nothing either.
    EXPECT_EQ(g_reasons, (std::vector<int>{ThreadAttach, ThreadDetach}));
    ModuleDetach();
    // The count has reached 0 and the module record is gone from TheDLLModule, so the pointer
    // taken at the top must not be used from here on.
    EXPECT_EQ(TheDLLModule(), nullptr);
    EXPECT_EQ(g_reasons, (std::vector<int>{ThreadAttach, ThreadDetach, ProcessDetach}));
    ModuleAttach();  // as the fixture expects to find it
}

}  // namespace
