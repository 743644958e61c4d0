#include "host/Module.h"

#include <cstring>
#include <map>
#include <string>

#include "bramcore/GetCOMCALVEXDir.h"
#include "bramcore/QuarnConfigVectorInfo.h"
#include "components/ComponentInfo.h"
#include "components/FluidFilterProto.h"
#include "components/UnifacObject.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentIndex.h"
#include "databases/IPDataBase.h"
#include "diagrams/FFPropEng.h"
#include "diagrams/FFPropView.h"
#include "streams/PropertyViewer.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackageDependent.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackageCatalogue.h"
#include "host/ConfigMonitorHook.h"
#include "nexum/BinaryFile.h"
#include "nexum/Config.h"
#include "nexum/FilePath.h"
#include "nexum/HostParts.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"
#include "nexum/ObjectTypeInfo.h"
#include "oswin/System.h"
// The separation-design client's fluid filter (type registration below).
#include "diagrams/FluidFilter.h"
#include "streams/QuarnStream.h"
#include "streams/StreamManager.h"
#include "regression/Experiment.h"
#include "regression/PureComponentDataSet.h"
#include "regression/PureComponentExperiment.h"
#include "regression/FluidPhaseExperiment.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/RUZView.h"

// ---------------------------------------------------------------------------
// Module record

namespace {

DLLModule*& ModuleRecord() {
    static DLLModule* record = nullptr;
    return record;
}

}  // namespace

DLLModule::DLLModule(HMODULE handle, const char* path) : module(handle) {
    if (path && std::strlen(path) < sizeof modulePath) std::strcpy(modulePath, path);
}

DLLModule::~DLLModule() = default;

DLLModule* TheDLLModule() {
    return ModuleRecord();
}

int ModuleEntry(HMODULE handle, int reason, void* reserved) {
    DLLModule*& record = ModuleRecord();
    switch (reason) {
        case ProcessAttach: {
            if (record) {
                ++record->attachCount;
                break;
            }
            char path[260] = {};
            if (GetModuleFileNameA(handle, path, sizeof path) == 0) path[0] = '\0';
            record = new DLLModule(handle, path);
            break;
        }
        case ThreadAttach:
            if (record && record->callback) record->callback(record->module, reason, reserved);
            // Every thread that calls into the library calculates with the
            // host's floating-point settings.
            pFPEnv()->SetControlWord();
            break;
        case ThreadDetach:
            if (record && record->callback) record->callback(record->module, reason, reserved);
            break;
        case ProcessDetach:
            if (!record || --record->attachCount > 0) break;
            if (record->callback) record->callback(record->module, reason, reserved);
            delete record;
            record = nullptr;
            break;
        default:
            break;
    }
    return 1;
}

void ModuleAttach() {
    ModuleEntry(plat::ModuleHandleOf(reinterpret_cast<const void*>(&ModuleAttach)), ProcessAttach, nullptr);
}

void ModuleDetach() {
    DLLModule* record = ModuleRecord();
    ModuleEntry(record ? record->module : nullptr, ProcessDetach, nullptr);
}

// ---------------------------------------------------------------------------
// SetupDLL

void SetupDLL() {
    // The first run ever leaves the marker "plenarsft" in "Executable".
    bool firstRun = false;
    const Text exeDir = BuildFilePath("Executable");
    if (!exeDir.IsEmpty()) {
        BinaryFile marker(exeDir, "plenarsft");
        if (marker.Open(0)) {
            marker.Close();
        } else {
            firstRun = true;
            if (marker.Create()) marker.Close();
        }
    }
    if (firstRun) {
        char dir[4096];
        if (GetCOMCALVEXDir("CTFFilesPath", dir, sizeof dir) == 1)
            SetConfigString("ExportCOMCalvexFilePath", Text(dir), 1, 1, 0);
    }

    // The settings offered in the configuration vector, each with the host's
    // text of its lookup key. The API item takes the key that the monitor
    // reads, so that a value the host stores under it reaches the API index.
    static const char* const kSettings[][2] = {
        {"APIDatabase", "APIDataBase"},
        {"DipprDatabase", "DipprDataBase"},
        {"DDBDatabase", "DDBDataBase"},
        {"PPDSDatabase", "PPDSDataBase"},
        {"DROMIDataBase", "DROMIDataBase"},
        {"IPDataBasePath", "IPDataBasePath"},
        {"PureCompDataBasePath", "PureCompDataBasePath"},
        {"ExportCOMCalvexFilePath", "ExportCOMCalvexFilePath"},
    };
    for (const auto& s : kSettings) QuarnConfigVectorInfo::AddItem(s[1], FindString(s[0]));

    TheConfigMonitorHook().ConfigChanged();
}

// ---------------------------------------------------------------------------
// Host registration

namespace {

constexpr int kKeep = -32767;  // a version or id left as constructed

std::map<std::string, plat::HostTypeBody>& TypeBodies() {
    static std::map<std::string, plat::HostTypeBody> bodies;
    return bodies;
}

std::map<std::string, ViewableBuilderFnc>& BuildBodies() {
    static std::map<std::string, ViewableBuilderFnc> bodies;
    return bodies;
}

// Type information of a class registered here. The class's body plugs in
// its recall operations by type name; until it does, an object of the type
// cannot be made ("NotYetAvailable").
class HostObjectInfoT : public ObjectTypeInfo {
public:
    HostObjectInfoT(const char* typeName, const ObjectTypeInfo* base, const char* className, int abstract,
                    int creatable, const char* shortName, int typeVersion, int typeId)
        : ObjectTypeInfo(typeName, base, className, abstract, creatable, shortName, nullptr, nullptr, kKeep) {
        TypeBodies()[typeName];
        if (typeVersion != kKeep) version = typeVersion;
        if (typeId != kKeep) id = typeId;
    }

    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (plat::RefusesHostMadePart(info)) return nullptr;
        const plat::HostTypeBody& body = Body();
        if (!body.create) {
            ErrorMsg("NotYetAvailable", TypeName());
            return nullptr;
        }
        return body.create(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        const plat::HostTypeBody& body = Body();
        return body.store ? body.store(file, obj) : true;
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        const plat::HostTypeBody& body = Body();
        return body.recall ? body.recall(file, obj) : true;
    }
    bool CheckRecalledPointers(Viewable* obj) override {
        const plat::HostTypeBody& body = Body();
        return body.checkPointers ? body.checkPointers(obj) : true;
    }
    bool RecallFixUp(Viewable* obj) override {
        const plat::HostTypeBody& body = Body();
        return body.fixUp ? body.fixUp(obj) : true;
    }

private:
    const plat::HostTypeBody& Body() const { return TypeBodies()[TypeName().str()]; }
};

// A builder or feature registered here: its body comes with its subsystem.
Viewable* BuildThrough(const char* name, Viewable* parent, const char* objectName) {
    const auto it = BuildBodies().find(name);
    if (it == BuildBodies().end() || !it->second) {
        ErrorMsg("NotYetAvailable", name);
        return nullptr;
    }
    return it->second(parent, objectName);
}

template <const char* Name>
Viewable* Build(Viewable* parent, const char* objectName) {
    return BuildThrough(Name, parent, objectName);
}

// A feature is found by its name (a table's, a diagram's, an experiment's):
// a name its rename would refuse is refused when it is made, and nothing is built.
template <const char* Name>
Viewable* BuildFeature(Viewable* parent, const char* objectName) {
    if (parent && objectName && plat::RefusesNewName(*parent, Text(objectName), Text(Name))) return nullptr;
    return BuildThrough(Name, parent, objectName);
}

bool RegisterBuilder(const char* name, ViewableBuilderFnc fn) {
    BuildBodies()[name];
    return _add_ViewableBuilderFnc(name, fn);
}

bool RegisterFeature(const char* feature, const char* display, const ObjectTypeInfo* type,
                     ViewableBuilderFnc fn) {
    BuildBodies()[feature];
    return _add_FeatureInfo(feature, display, "Ostrane", type, fn);
}

constexpr char kFluidPackageManager[] = "FluidPackageManager";
constexpr char kRUZViewManager[] = "RUZViewManager";
constexpr char kStreamManager[] = "StreamManager";
constexpr char kPhaseEquilibrium[] = "PhaseEquilibrium";
constexpr char kPropertyTable[] = "PropertyTable";
constexpr char kPureComponentRegression[] = "PureComponentRegression";
constexpr char kFluidPhaseRegression[] = "FluidPhaseRegression";

// The load-time steps, in their order. Namespace-scope objects of one
// translation unit are built in the order they are defined; everything of
// other files is reached through functions that build it on first use.

// 1. The splash screen. 2. The configuration monitor. 3. The list of
// interaction-parameter database directories. 4. The prototype of the
// fluid-filter property engine. 5. The property classes register themselves
// in their registry, which is built on first use.
const bool r_SplashScreen = (ShowSplashScreen(1, 0), true);
const bool r_ConfigMonitor = (TheConfigMonitorHook(), true);
const bool r_IPDirectories = (IPDBManager::GetNDirectories(), true);
FFPropEng theFFPropEng;

// 6. Type information "UNIFACObject" and the UNIFAC subgroup names are
// constant tables of the components; the package catalogue and its "<ANY>".
const bool r_Catalogue = (ThePropertyPackageCatalogue(), AnyText(), true);

struct COMFPackSetupObjectInfoT final : HostObjectInfoT {
    COMFPackSetupObjectInfoT()
        : HostObjectInfoT("COMFPackSetupObject", ViewableObject, "COMFPackSetup", 0, 1, "comfpack",
                          COMFPackSetup::kRecordVersion, kKeep) {}
} theCOMFPackSetupObjectInfoT;

// The user component-number generator seeds itself from the tick count at
// its first draw: the host fixes the tick count only after it has loaded the
// library, and ids must come out the same in every run it scripts. The type
// information of the component database manager comes with its class; then
// its database hierarchy.
const bool r_DatabaseHierarchy = (ComponentDBManager::Hierarchy(), true);

// The six databank index objects, in this order.
const bool r_DatabankIndexes = [] {
    for (int type :
         {ForeignDBPPDS, ForeignDBAPI, ForeignDBDIPPR, ForeignDBDDB, ForeignDBUDromi, ForeignDBPPDSDROMI})
        plat::ForeignDBIndex(type);
    return true;
}();

// (The type information of the component manager comes with its class; the
// display names of the equation shapes are a constant table.)
const bool r_FluidPackageManagerBuilder = RegisterBuilder(kFluidPackageManager, &Build<kFluidPackageManager>);
const bool r_FluidPackageManagerBody =
    plat::SetHostBuildBody(kFluidPackageManager, &FluidPackageManager::BuildFluidPackageManager);
// (The type information of the fluid package manager and of the fluid
// package come with their classes.)

struct FluidPackageDependentObjectInfoT final : HostObjectInfoT {
    FluidPackageDependentObjectInfoT()
        : HostObjectInfoT("FluidPackageDependentObject", ViewableObject, "FluidPackageDependent", 1, 1, "", 2,
                          24865) {}
} theFluidPackageDependentObjectInfoT;
const bool r_FluidPackageDependentBody =
    plat::SetHostTypeBody("FluidPackageDependentObject", FluidPackageDependentTypeBody());
const bool r_COMFPackSetupBody = plat::SetHostTypeBody("COMFPackSetupObject", COMFPackSetupTypeBody());

struct AvailCompListObjectInfoT final : HostObjectInfoT {
    AvailCompListObjectInfoT()
        : HostObjectInfoT("AvailCompListObject", ViewableObject, "", 0, -1, "", kKeep, 97) {
        SetShortName("availcmp");
    }
} theAvailCompListObjectInfoT;

struct FPDialogueObjectInfoT final : HostObjectInfoT {
    FPDialogueObjectInfoT()
        : HostObjectInfoT("FPDialogueObject", ViewableObject, "", 0, -1, "fpdlg", kKeep, 24610) {}
} theFPDialogueObjectInfoT;

// (QnPureCompObject is the component record's own type information.)

struct CompObjectInfoT final : HostObjectInfoT {
    CompObjectInfoT() : HostObjectInfoT("CompObject", ViewableObject, "", 0, -1, "", kKeep, kKeep) {}
} theCompObjectInfoT;

struct FFPropViewObjectInfoT final : HostObjectInfoT {
    FFPropViewObjectInfoT()
        : HostObjectInfoT("FFPropViewObject", ViewableObject, "FFPropView", 0, 1, "FFPropView", 4, kKeep) {}
} theFFPropViewObjectInfoT;

const bool r_PhaseEquilibriumFeature = RegisterFeature(kPhaseEquilibrium, "PhaseEquilibrium",
                                                       &theFFPropViewObjectInfoT, &BuildFeature<kPhaseEquilibrium>);
const bool r_PhaseEquilibriumBody = plat::SetHostBuildBody(kPhaseEquilibrium, &FFPropView::BuildFFPropView) &&
                                    plat::SetHostTypeBody("FFPropViewObject", FFPropViewTypeBody());

struct ExperimentObjectInfoT final : HostObjectInfoT {
    ExperimentObjectInfoT()
        : HostObjectInfoT("ExperimentObject", &theFluidPackageDependentObjectInfoT, "Experiment", 1, 1, "", 1,
                          24864) {}
} theExperimentObjectInfoT;

ExperimentFactory theExperimentFactory(&theExperimentObjectInfoT);
const bool r_ExperimentBody = plat::SetHostTypeBody("ExperimentObject", ExperimentTypeBody());

// A feature is registered after the type information it names.
struct PropertyViewerObjectInfoT final : HostObjectInfoT {
    PropertyViewerObjectInfoT()
        : HostObjectInfoT("PropertyViewerObject", ViewableObject, "PropertyViewer", 0, 1, "propvw", 2,
                          24615) {}
} thePropertyViewerObjectInfoT;

struct PropViewTableObjectInfoT final : HostObjectInfoT {
    PropViewTableObjectInfoT()
        : HostObjectInfoT("PropViewTableObject", &theFluidPackageDependentObjectInfoT, "PropViewerTable", 0,
                          1, "propcase", 6, 24616) {}
} thePropViewTableObjectInfoT;

const bool r_PropertyTableFeature =
    RegisterFeature(kPropertyTable, "PropertyTable", &thePropViewTableObjectInfoT, &BuildFeature<kPropertyTable>);
const bool r_PropertyTableBody = plat::SetHostBuildBody(kPropertyTable, &PropViewerTable::BuildPropViewerTable);
const bool r_PropViewTableTypeBody = plat::SetHostTypeBody("PropViewTableObject", PropViewTableTypeBody()) &&
                                     plat::SetHostTypeBody("PropertyViewerObject", PropertyViewerTypeBody());

const bool r_RUZViewManagerBuilder = RegisterBuilder(kRUZViewManager, &Build<kRUZViewManager>);

struct RUZViewObjectInfoT final : HostObjectInfoT {
    RUZViewObjectInfoT()
        : HostObjectInfoT("RUZViewObject", ViewableObject, "RUZView", 0, 1, "trcview", 2, 24614) {}
} theRUZViewObjectInfoT;
const bool r_RUZViewBody = plat::SetHostBuildBody(kRUZViewManager, &RUZView::BuildRUZView) &&
                           plat::SetHostTypeBody("RUZViewObject", RUZViewTypeBody());

const bool r_NameTables = (plat::PhaseDisplayNames(), plat::CompositionBasisNames(), true);

struct QuarnStreamObjectInfoT final : HostObjectInfoT {
    QuarnStreamObjectInfoT()
        : HostObjectInfoT("QuarnStreamObject", &theFluidPackageDependentObjectInfoT, "QuarnStream", 0, 1,
                          "qnstream", 7, 24613) {}
} theQuarnStreamObjectInfoT;
const bool r_QuarnStreamBody = plat::SetHostTypeBody("QuarnStreamObject", QuarnStreamTypeBody());

struct QuarnStreamListObjectInfoT final : HostObjectInfoT {
    QuarnStreamListObjectInfoT()
        : HostObjectInfoT("QuarnStreamListObject", StoredListObject, "QuarnStreamStoredList", 0, 1, "", kKeep,
                          1176) {}
} theQuarnStreamListObjectInfoT;

const bool r_StreamManagerBuilder = RegisterBuilder(kStreamManager, &Build<kStreamManager>);

struct StreamManagerObjectInfoT final : HostObjectInfoT {
    StreamManagerObjectInfoT()
        : HostObjectInfoT("StreamManagerObject", ViewableObject, "StreamManager", 0, 1, "streamgr", 2,
                          24612) {}
} theStreamManagerObjectInfoT;
const bool r_StreamManagerBody = plat::SetHostBuildBody(kStreamManager, &StreamManager::BuildStreamManager) &&
                                 plat::SetHostTypeBody("StreamManagerObject", StreamManagerTypeBody()) &&
                                 plat::SetHostTypeBody("QuarnStreamListObject", QuarnStreamListTypeBody());

// (The names of the temperature-dependent properties are a constant table.)

struct PureComponentDataSetObjectInfoT final : HostObjectInfoT {
    PureComponentDataSetObjectInfoT()
        : HostObjectInfoT("PureComponentDataSetObject", ViewableObject, "PureComponentDataSet", 0, 1,
                          "qnpcds", 3, 24913) {}
} thePureComponentDataSetObjectInfoT;
const bool r_PureComponentDataSetBody =
    plat::SetHostTypeBody("PureComponentDataSetObject", PureComponentDataSetTypeBody());

struct PureComponentExperimentObjectInfoT final : HostObjectInfoT {
    PureComponentExperimentObjectInfoT()
        : HostObjectInfoT("PureComponentExperimentObject", &theExperimentObjectInfoT,
                          "PureComponentExperiment", 0, 1, "qnpcex", 4, 24912) {}
} thePureComponentExperimentObjectInfoT;

const bool r_PureComponentRegressionFeature =
    RegisterFeature(kPureComponentRegression, "PureComponent", &thePureComponentExperimentObjectInfoT,
                    &BuildFeature<kPureComponentRegression>);
const bool r_PureComponentExperimentBody =
    plat::SetHostTypeBody("PureComponentExperimentObject", PureComponentExperimentTypeBody());
const bool r_PureComponentRegressionBody =
    plat::SetHostBuildBody(kPureComponentRegression, &PureComponentExperiment::BuildPureComponentExperiment);

struct FluidPhaseDataSetObjectInfoT final : HostObjectInfoT {
    FluidPhaseDataSetObjectInfoT()
        : HostObjectInfoT("FluidPhaseDataSetObject", ViewableObject, "FluidPhaseDataSet", 0, 1, "qnflds", 6,
                          24868) {}
} theFluidPhaseDataSetObjectInfoT;
const bool r_FluidPhaseDataSetBody =
    plat::SetHostTypeBody("FluidPhaseDataSetObject", FluidPhaseDataSetTypeBody());

struct FluidPhaseExperimentObjectInfoT final : HostObjectInfoT {
    FluidPhaseExperimentObjectInfoT()
        : HostObjectInfoT("FluidPhaseExperimentObject", &theExperimentObjectInfoT, "FluidPhaseExperiment", 0,
                          1, "qnflex", 5, 24867) {}
} theFluidPhaseExperimentObjectInfoT;

const bool r_FluidPhaseRegressionFeature = RegisterFeature(
    kFluidPhaseRegression, "FluidPhase", &theFluidPhaseExperimentObjectInfoT, &BuildFeature<kFluidPhaseRegression>);
const bool r_FluidPhaseRegressionBody =
    plat::SetHostBuildBody(kFluidPhaseRegression, &FluidPhaseExperiment::BuildFluidPhaseExperiment);
const bool r_FluidPhaseExperimentBody =
    plat::SetHostTypeBody("FluidPhaseExperimentObject", FluidPhaseExperimentTypeBody());

// Parts an owner makes and keeps itself, which its recall takes (or drops)
// whatever the host made under it: the host makes none of them.
const bool r_OwnedParts = [] {
    plat::AddOwnedPartRule(&theQuarnStreamObjectInfoT, TwoDimPlotNTWObject,
                           "the stream itself, as its envelope plot (send STREAM \"CalculateEnvelope\")");
    plat::AddOwnedPartRule(&theFluidPhaseExperimentObjectInfoT, &theQuarnStreamObjectInfoT,
                           "the experiment itself, as its work stream; a stream of one's own by create "
                           "QuarnStream ALIAS or attachnew SM QuarnStream.200 NAME ALIAS");
    plat::AddOwnedPartRule(&theFluidPhaseExperimentObjectInfoT, &theFluidPhaseDataSetObjectInfoT,
                           "the experiment: send EXPERIMENT \"AddDS\"");
    return true;
}();

// The separation-design client's fluid filter: its engineering manager
// creates one by type number when it reads its case.
const bool r_FluidFilterProjectType =
    IQuarnBaseObject::Register(KovrinFluidFilter::kObjectType, &CreateKovrinFluidFilter);

}  // namespace

const ObjectTypeInfo* const COMFPackSetupObject = &theCOMFPackSetupObjectInfoT;
const ObjectTypeInfo* const FluidPackageDependentObject = &theFluidPackageDependentObjectInfoT;
const ObjectTypeInfo* const AvailCompListObject = &theAvailCompListObjectInfoT;
const ObjectTypeInfo* const FPDialogueObject = &theFPDialogueObjectInfoT;
const ObjectTypeInfo* const CompObject = &theCompObjectInfoT;
const ObjectTypeInfo* const FFPropViewObject = &theFFPropViewObjectInfoT;
const ObjectTypeInfo* const ExperimentObject = &theExperimentObjectInfoT;
const ObjectTypeInfo* const PropertyViewerObject = &thePropertyViewerObjectInfoT;
const ObjectTypeInfo* const PropViewTableObject = &thePropViewTableObjectInfoT;
const ObjectTypeInfo* const RUZViewObject = &theRUZViewObjectInfoT;
const ObjectTypeInfo* const QuarnStreamObject = &theQuarnStreamObjectInfoT;
const ObjectTypeInfo* const QuarnStreamListObject = &theQuarnStreamListObjectInfoT;
const ObjectTypeInfo* const StreamManagerObject = &theStreamManagerObjectInfoT;
const ObjectTypeInfo* const PureComponentDataSetObject = &thePureComponentDataSetObjectInfoT;
const ObjectTypeInfo* const PureComponentExperimentObject = &thePureComponentExperimentObjectInfoT;
const ObjectTypeInfo* const FluidPhaseDataSetObject = &theFluidPhaseDataSetObjectInfoT;
const ObjectTypeInfo* const FluidPhaseExperimentObject = &theFluidPhaseExperimentObjectInfoT;

namespace plat {

bool SetHostTypeBody(const Text& typeName, const HostTypeBody& body) {
    auto it = TypeBodies().find(typeName.str());
    if (it == TypeBodies().end()) return false;
    it->second = body;
    return true;
}

bool SetHostBuildBody(const Text& name, ViewableBuilderFnc body) {
    auto it = BuildBodies().find(name.str());
    if (it == BuildBodies().end()) return false;
    it->second = body;
    return true;
}

const std::vector<Text>& PhaseDisplayNames() {
    // The second liquid has a name of its own, so that the two liquids of a
    // three-phase stream are told apart.
    static const std::vector<Text> names = {"Vapour", "Liquid", "Liquid 2", "Aqueous", "Solid",
                                            "Dense",  "Stable", "Hydrate",  "Wax",     "UnknownPhase"};
    return names;
}

const std::vector<Text>& CompositionBasisNames() {
    static const std::vector<Text> names = {"Mole Fraction", "Mass Fraction", "Liquid Volume Frac",
                                            "Molar Flow",    "Mass Flow",     "Liquid Volume Flow"};
    return names;
}

}  // namespace plat
