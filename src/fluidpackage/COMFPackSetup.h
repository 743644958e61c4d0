// COMFPackSetup: the set-up of a fluid package whose models live in the COM
// property framework. It owns the framework's objects of the package
// (property manager, flash manager, interaction-parameter manager, compound
// collection, XML parser), the catalogues of vapour and liquid models read
// from the framework's model files, the chosen model files, the
// interaction-parameter models the packages use, and reaches the settings of
// the framework's flash control.
//
// All set-ups of the process share one property-enumeration registry; each
// set-up that took a reference to it gives that reference back once.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fluidpackage/XMLPropPkgInfo.h"
#include "nexum/Text.h"
#include "nexum/Viewable.h"
#include "oswin/Unknown.h"
#include "tessel/HMapVector.h"

class AvailCompList;
class BinaryFile;
class FileName;
class ComponentInfo;
class FileName;
class GenIndex;
class IPInfo;
class VarEnumInfo;
struct IBasicCompound;
struct ICOMExtensionHandler;
struct ICalvexPropertyManager;
struct ICompoundCollection;
struct IFlashControl;
struct IFlashManager;
struct IPropertyEnumerationRegistry;

class COMFPackSetup : public Viewable {
public:
    using ModelMap = HMapVector<XMLPropPkgInfo, HMapKey<XMLPropPkgInfo>>;

    // The flash-control settings: 0, 4, 5 integers; 1, 2, 3 doubles; 6 to 10
    // records of five doubles (initial, minimum, maximum, step, tolerance).
    enum ComCalvexFlCtlVar {
        MaxIterations = 0,
        AbsoluteTolerance = 1,
        RelativeTolerance = 2,
        TrivialSolutionTolerance = 3,
        MaxEquilibriumPhases = 4,
        StabilityTestMethod = 5,
        TemperatureRecord = 6,
        PressureRecord = 7,
        PhaseFractionRecord = 8,
        EnthalpyRecord = 9,
        EntropyRecord = 10
    };

    // A new set-up: reads the framework's directories and creates the COM objects.
    COMFPackSetup(Viewable* owner, const ObjectTypeInfo* type);
    // The same for recall.
    explicit COMFPackSetup(ObjectInstanceInfo& info);
    // A copy would share the COM objects, the IP-model arrays and the choice
    // lists that the destructor releases.
    COMFPackSetup(const COMFPackSetup&) = delete;
    COMFPackSetup& operator=(const COMFPackSetup&) = delete;
    // Releases the COM objects and the parser, then gives back this set-up's
    // reference to the shared registry (once, and only when it took one).
    ~COMFPackSetup() override;

    bool CheckRecalledPointers() { return true; }

    // ---- Creation ----
    bool InitialCreation();
    void InitClassData(const Text& modelsDirectory);

    // ---- Accessors ----
    bool IsPropertyPackageExternal() const { return m_packageExternal; }
    bool IsCOMCalvexCreationOK() const { return m_creationOK; }
    const Text& GetLiquidModelType() const { return m_liquidModelType; }
    const Text& GetLiquidModelName() const { return m_liquidModelDisplayName; }
    const Text& GetVaporModelName() const { return m_vapourModelDisplayName; }
    void SetGenIndex(GenIndex* index) { m_genIndex = index; }
    GenIndex* GetGenIndex() const { return m_genIndex; }
    void SetAvailCompList(AvailCompList* list) { m_availCompList = list; }
    ICalvexPropertyManager* GetCOMPropertyManager() const { return m_propertyManager; }
    IFlashManager* GetCOMFlashManager() const { return m_flashManager; }
    ICompoundCollection* GetCOMCompoundCollection() const { return m_compoundCollection; }
    const Text& GetModelsPath() const { return m_modelsPath; }
    const Text& GetDatabasesPath() const { return m_databasesPath; }

    // ---- Model files and options ----
    void InitModels(const Text& directory);
    void SetStatus();
    bool ParseOneXMLFile(int which);
    bool ParseXMLFilesAndCreatePropObjects(int count);
    bool ParsePackageXMLFile();
    bool CreateXMLParser();
    void SetVaporXMLFile(const Text& path);
    void SetLiquidXMLFile(const Text& path);
    void SetFlashXMLFile(const Text& path);
    void SetPackageXMLFile(const Text& name) { m_packageXMLFile = name; }
    bool SetOptionCreateObject(int phase, const Text& optionName, const Text& className);
    const Text& GetVapourXMLFile() const { return m_vapourXMLFile; }
    const Text& GetLiquidXMLFile() const { return m_liquidXMLFile; }
    const Text& GetFlashXMLFile() const { return m_flashXMLFile; }
    ModelMap& VapourModels() { return m_vapourModels; }
    ModelMap& LiquidModels() { return m_liquidModels; }
    ModelMap& AllPhaseModels() { return m_allPhaseModels; }

    // ---- Names a phase model is chosen by (COMFPackSetupNames.cpp) ----
    // A package of the catalogue as the model files build it: its key and
    // name, its vapour and liquid models and the liquid options it sets
    // (property, class), read from the models directory's
    // "catalogue_packages.txt".
    struct CataloguePackage {
        Text key, name, vapour, liquid;
        std::vector<std::pair<Text, Text>> options;
    };
    const std::vector<CataloguePackage>& CataloguePackages() const { return m_cataloguePackages; }
    // The model of a phase that a name stands for: the model's own name
    // (case aside), a name the catalogue gives its family ("Soave-Redlich-
    // Kwong", "Chien-Null", "Hayden-O'Connell", ...), or the key or name of
    // a catalogue package (that package's model of the phase; for the liquid
    // the package's options too, through options when given). False when
    // the name stands for no model of the phase.
    bool ResolveModelName(bool vapour, const Text& given, Text& model,
                          const CataloguePackage** package) const;
    // The family names that stand for a model ("Chien-Null" for "CN").
    std::vector<Text> FamilyNamesOf(bool vapour, const Text& model) const;
    // The models of a phase in the order of their choice list, joined by ", ".
    Text ModelNameList(bool vapour) const;

    // ---- Interaction-parameter models and completion ----
    bool SetIPModelsInfo();
    bool LoadIPs();
    bool ReloadCOMIP();
    bool FinishPkg();
    bool IsPackageReallyOK();
    int GetNumIPModels() const { return static_cast<int>(m_ipModelNames.size()); }
    Text GetIPModelName(int i) const;
    int GetIPModelParamCount(int i) const;
    int GetSelectedIPModel() const { return m_selectedIPModel; }
    int GetSelectedIPPane() const { return m_selectedIPPane; }
    void SelectIPModel(int model, int pane) {
        m_selectedIPModel = model;
        m_selectedIPPane = pane;
    }
    bool IsHenryPresent() const;
    // Names every pair of condensable compounds that an activity model of
    // the package has no parameters for ("MissingInteractionParameters",
    // once per model and pair) and keeps the list as the set-up's status.
    void CheckMissingIPs();
    // The pairs without parameters as "MODEL a / b" entries joined by "; ",
    // empty when every pair has its parameters (host variable Name.216).
    const Text& MissingIPsStatus() const { return m_missingIPs; }

    // ---- Components ----
    // True while a phase model that describes water alone (the steam
    // tables) is chosen: the package then takes no other component.
    bool TakesWaterOnly() const;
    void CleanupCOMCalvex();
    int NumbComp();
    bool COMMoveComponent(int from, int to);
    void ComponentExchange(int from, int to);
    // Adds the database component id to the compound collection; true at
    // once when a compound of that id is there already. The first failing
    // step is reported and ends the operation.
    bool COMAddComponent(long id);
    // Moves the compound at index behind the last and removes it.
    bool COMRemoveComponent(int index);
    bool COMRemoveLastComponent();
    // The compound at index for the caller (AddRef'd); the result code,
    // E_NOINTERFACE without a compound collection.
    long Component(int index, IBasicCompound** out);
    // True only for the framework's boolean true (0xFFFF); false when a call fails.
    bool IsCompNonCondensable(int index);
    // The component at that place of the owning package's selected list.
    ComponentInfo* GetSelectedComponentInfoAt(int index) const;
    // Removes every selected component of the owning package.
    void RemoveAllSelectedComponents();
    // 2 ordinary package; 1 extended package whose components the user picks;
    // 0 extended package that brought its own components.
    int StatusForCompSelection() const { return m_compSelectionStatus; }
    // Fills the search index with every compound of the framework's
    // database; the index keeps the names. Nothing changes on a failure.
    void RebuildIndexFromCOMCalvex(GenIndex* index);

    // ---- Model names, package update and options ----
    // "<none>-<none>" until the models are named, then "liquid-vapour".
    const char* GetModelName() const;
    void SetModelName();
    void SetVaporModelName(const Text& name) { m_vapourModelDisplayName = name; }
    void SetLiquidModelName(const Text& name) { m_liquidModelDisplayName = name; }
    void SetLiquidModelType(const Text& type) { m_liquidModelType = type; }
    // The chosen models ("<none>" when none is chosen).
    const Text& GetSelectedVapourModel() const { return m_vapourModelName; }
    const Text& GetSelectedLiquidModel() const { return m_liquidModelName; }
    // Takes both model names as chosen, without the questions of the host's
    // model selection; UpdateCOMCalvex then builds the package.
    void SetSelectedModels(const Text& vapour, const Text& liquid);
    // Both models named, and the owning package holds its property package.
    bool DoesPropPackExist() const;
    void AcknowledgePPStatus(bool extended);
    // Rebuilds the package after a model choice or on recall: the owner's
    // property package, the model files, the specified options, the
    // extension state and the interaction-parameter models. Dependents hear
    // message 1 unless recalling.
    bool UpdateCOMCalvex(bool recalling);
    // Sends option `option` of the chosen vapour (kind 3) or liquid (kind 4)
    // model to the framework; true when there is nothing to send.
    bool UpdateOption(int kind, int model, int option);
    // Chooses a choice of an option of the liquid (phase 0) or vapour (1) model.
    void ChangeOption(const Text& option, const Text& choice, int phase);
    int GetMaxExtPkgs() const { return m_maxExtPkgs; }
    int GetMaxExtFlashes() const { return m_maxExtFlashes; }
    const Text& GetExtPkgName() const { return m_extPkgName; }
    const Text& GetExtPkgDescription() const { return m_extPkgDescription; }
    const Text& GetExtPkgSetupDescription() const { return m_extPkgSetupDescription; }
    const Text& GetExtFlashName() const { return m_extFlashName; }
    const Text& GetExtFlashDescription() const { return m_extFlashDescription; }
    const Text& GetExtFlashSetupDescription() const { return m_extFlashSetupDescription; }

    // ---- Host view ----
    // The set-up's variables and commands; everything else goes to Viewable.
    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    void VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) override;
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    bool Message(const Text& text) override;
    bool GenMessage(MessageInfo& info) override;
    // Chooses the vapour (liquid) model, asking the user first where the
    // choice removes components or mixes an extended package with ordinary
    // models. False when the name is the chosen one already or the package
    // could not be rebuilt; true when the user refused (nothing changed).
    bool SelectVapourModel(const Text& name, bool recalling);
    bool SelectLiquidModel(const Text& name, bool recalling);
    const std::vector<Text>& GetExtPkgNames() const { return m_extPkgNames; }
    const std::vector<Text>& GetExtFlashNames() const { return m_extFlashNames; }
    const Text& GetFlashFamilyName() const { return m_flashFamilyName; }

    // ---- Interaction parameters of the framework's matrices ----
    // Default kij of a hydrocarbon (standard liquid density kg/m3, normal
    // boiling point K) with the component of id 353, 354, 364 or 15.
    static double COMskij(int id, double liqden, double tboil);
    // Selects the first of "PR" and "SRK", pane 0, and fills its defaults.
    void ResetKijs();
    // Fills the pairs of the selected "PR" or "SRK" matrix that hold no
    // value with the defaults; a non-zero flag only checks. False for
    // another model, no components or a failed call.
    bool COMResetKijs(int checkOnly);
    double GetChienNullIPs(int i, int j);
    void SetChienNullIPs(int i, int j, double value);
    double GetNormalIPs(int i, int j);
    void SetNormalIPs(int i, int j, double value);
    void SetNormalIPsByPane(int i, int j, int pane, double value);
    // Main thread only.
    void SetSpecificIPsByPane(int i, int j, int pane, double value, const Text& model);
    void SetCOMIPsFromIPInfo(IPInfo* info);
    void SetIPInfoForEstimation(IPInfo* info);
    Text GetSelectedIPModelName() const;
    int GetDisplayedPane() const { return m_selectedIPPane; }

    // ---- Extended packages and the package file ----
    // Hands the chosen setup files to the extension; the extension's last result.
    long SetupExtendedPkg();
    // Takes the extension's components into the package or the search index.
    bool SetupQuarnForExtendedPackage();
    void AddCompForExtendedPkg(int position, ICOMExtensionHandler* handler);
    void ClearExtendedSetupInfo();
    long ExtHandlerPkgOnView(wchar_t** text, short* flag);
    long ExtHandlerIsPkgSetup(int* isSetUp);
    // The models directory's "QuarnFP.ctf" when automatic, else the user's pick.
    FileName GetFPFileName(bool automatic);
    bool AutoExportFP();

    // ---- Flash-control values ----
    bool GetFlashCtl(IFlashControl** out);
    bool GetFlashCtlValue(ComCalvexFlCtlVar which, int* out);
    bool SetFlashCtlValue(ComCalvexFlCtlVar which, int value);
    bool GetFlashCtlValue1(ComCalvexFlCtlVar which, double* out);
    bool SetFlashCtlValue1(ComCalvexFlCtlVar which, double value);
    bool GetFlashCtlValues(ComCalvexFlCtlVar which, double* initial, double* minimum, double* maximum,
                           double* step, double* tolerance);
    bool SetFlashCtlValues(ComCalvexFlCtlVar which, double initial, double minimum, double maximum,
                           double step, double tolerance);

    // ---- Case record and text forms (COMFPackSetupStore.cpp) ----
    // The record: the framework's texts, the models and their catalogues,
    // and (from version 2) what the compounds hold that their database
    // records do not: the collection's text names the compounds only, so a
    // fitted equation or an edited constant would otherwise be lost. False
    // at the first failed write or read.
    static constexpr int kRecordVersion = 2;
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version = kRecordVersion);

    // An equation of a compound as the framework gives it: its type code,
    // bounds and coefficients, and its transforms when it has them.
    struct EditedEquation {
        Text name;
        int32_t type = 0;
        double Tmin = 0.0, Tmax = 0.0, Pmin = 0.0, Pmax = 0.0;
        std::vector<double> coefficients;
        bool hasShapes = false;
        int32_t x = 0, y = 0;
        double shapeValues[6] = {};
    };
    // The constants and equations of one compound that differ from its
    // database record.
    struct CompoundEdits {
        int32_t id = 0;
        std::vector<std::pair<Text, double>> constants;
        std::vector<EditedEquation> equations;
    };
    // Rebuilds the framework's objects of a recalled set-up; true at once
    // for a set-up that was not recalled.
    bool RecallFixUp();
    bool RecallComCalvex(const Text& propertyManagerText, const Text& compoundCollectionText,
                         const Text& extendedPkgText, const Text& extendedFlashText);
    bool CreateStreamingXMLParser();
    Text GetPMtext();
    Text GetCCtext();
    Text GetEPPtext();
    Text GetEFPtext();
    // The record of this set-up did not read whole.
    bool RecallFailed() const { return m_recallFailed; }
    // The databank ids of the compounds the recalled collection text lists,
    // in its order (none before a recall or for a text without any).
    std::vector<long> RecalledCompoundIds() const;
    // Says that compound id did not take the recalled edit of property as
    // the record holds it, and names the set-up in the load.
    void EditNotTaken(long id, const Text& property);
    // A set-up made for a recall whose record was never read (its level in
    // the case was damaged).
    bool RecordMissing() const { return m_recalled && !m_recordRead; }
    int GetHostInteger() const { return m_hostInteger; }
    void SetHostInteger(int value) { m_hostInteger = value; }
    const Text& RecalledPMText() const { return m_propertyManagerText; }
    const Text& RecalledCCText() const { return m_compoundCollectionText; }
    const Text& RecalledEPText() const { return m_extendedPkgText; }
    const Text& RecalledEFText() const { return m_extendedFlashText; }

    // ---- Package files (COMFPackSetupFiles.cpp) ----
    // Writes the package file and its companions; true without a name.
    bool ExportAsXML(const FileName& file);
    // Reads a package file (a file picker asks when the name is empty) and
    // rebuilds the framework's objects from it: false when it did, true
    // when nothing was recalled.
    bool ImportXML(const Text& fileName);
    bool SetOptionFromImport(int phase, const Text& propName, const Text& method, const Text& displayName,
                             ModifyState status);
    bool ImportExtendedXML(const Text& extendedPkgText, const Text& extendedFlashText);
    // The package document of the current models for base name N.
    Text PackageDocument(const Text& baseName, const Text& extendedPkgText, const Text& extendedFlashText);

    // The registry shared by every set-up of the process and the number of
    // set-ups holding a reference to it.
    static IPropertyEnumerationRegistry* SharedRegistry();
    static int SharedRegistryCount();

private:
    void CommonConstruction(bool recalled);
    bool CreationOnMainThread();
    // Reports key with the result code unless this operation reported already.
    void ReportOnce(bool& reported, const char* key, HRESULT hr) const;
    // Creates a framework class and queries one interface of it.
    HRESULT CreateAndQuery(REFCLSID clsid, REFIID iid, void** out);
    void ReadModelFile(const Text& directory, const Text& fileName);
    void CreateModelOptions(XMLPropPkgInfo* model, struct IXMLModelNodeList* topElements);
    // The framework class of an option's chosen alternative (its text when
    // the model file names no class).
    static Text ChosenClass(const PhaseModelOptions& option);
    // The record name of a flash-control record setting; null for another value.
    static const char* RecordName(ComCalvexFlCtlVar which);
    // The registry id of a flash-control record setting; false when it has none.
    static bool FlashCtlRecordId(ComCalvexFlCtlVar which, LONG* id);
    // Runs call(IFlashControl*) -> bool on the flash control, obtained on the
    // main thread and released afterwards.
    template <class F>
    bool WithFlashCtl(F call);

    bool m_modelNameSet = false;
    Text m_modelName;
    ICalvexPropertyManager* m_propertyManager = nullptr;
    IFlashManager* m_flashManager = nullptr;
    ICompoundCollection* m_compoundCollection = nullptr;
    IDispatch* m_compoundCollectionObject = nullptr;
    IDispatch* m_ipManager = nullptr;
    IDispatch* m_propertyManagerAux = nullptr;
    std::vector<Text> m_ipModelNames;
    std::vector<int> m_ipModelParamCounts;
    Text m_missingIPs;                       // status of CheckMissingIPs
    std::vector<std::string> m_reportedMissingIPs;  // model and compound names already reported
    Text m_databasesPath;
    Text m_modelsPath;
    ModelMap m_vapourModels;
    ModelMap m_allPhaseModels;
    ModelMap m_liquidModels;
    Text m_vapourModelName{"<none>"};
    Text m_liquidModelName{"<none>"};
    Text m_flashFamilyName;
    Text m_vapourXMLFile;
    Text m_liquidXMLFile;
    Text m_flashXMLFile;
    Text m_packageXMLFile;
    int m_selectedIPModel = 0;
    int m_selectedIPPane = 0;
    IDispatch* m_xmlParser = nullptr;
    bool m_xmlFilesReady = false;
    bool m_firstModelFile = true;
    Text m_liquidModelType;
    Text m_liquidModelDisplayName{"<none>"};
    Text m_vapourModelDisplayName{"<none>"};
    int m_hostInteger = 0;
    bool m_packageExternal = false;
    GenIndex* m_genIndex = nullptr;
    AvailCompList* m_availCompList = nullptr;
    bool m_creationOK = false;
    bool m_recalled = false;
    int m_compSelectionStatus = 2;
    int m_maxExtPkgs = 0;
    int m_maxExtFlashes = 0;
    Text m_extPkgName;
    Text m_extPkgDescription;
    Text m_extPkgSetupDescription;
    Text m_extFlashName;
    Text m_extFlashDescription;
    Text m_extFlashSetupDescription;
    // Setup files chosen for the extended package and flash.
    std::vector<Text> m_extPkgNames;
    std::vector<Text> m_extFlashNames;
    // The choice lists of the IP model (105, 240) and pane (105, 233), made
    // afresh on every request and held until the next.
    struct OwnedEnum {
        VarEnumInfo* list = nullptr;
        OwnedEnum() = default;
        OwnedEnum(const OwnedEnum&) = delete;
        OwnedEnum& operator=(const OwnedEnum&) = delete;
        ~OwnedEnum() { Reset(nullptr); }
        void Reset(VarEnumInfo* fresh) {
            if (list) list->Release();
            list = fresh;
        }
    };
    OwnedEnum m_ipModelEnum;
    OwnedEnum m_ipParamEnum;
    // The choice lists of the vapour (Name.204) and liquid (Name.205) models.
    OwnedEnum m_vapourModelEnum;
    OwnedEnum m_liquidModelEnum;
    std::vector<CataloguePackage> m_cataloguePackages;
    void ReadCataloguePackages(const Text& directory);
    // Sets the liquid options of the chosen model to a catalogue package's
    // (each method not named by the package back to the method itself).
    void TakePackageOptions(XMLPropPkgInfo* model, const CataloguePackage& package);
    // The model choice of one phase (the other phase's model given too).
    bool SelectModel(bool vapour, const Text& name, bool recalling);
    // The model of option variables (105, 200/201), null when not found.
    XMLPropPkgInfo* SelectedModel(bool vapour);
    // The framework's parameter object of a model (AddRef'd into out).
    HRESULT ParameterObject(const Text& model, IDispatch** out);
    // The same for the caller to release, or null after reporting
    // "COMCalvex-get_InteractionParametersFailed" with the failing code.
    IDispatch* ParameterObjectOrReport(const Text& model);
    // Value (pane, i, j) of a model's parameters into v; false, with v
    // -32767.0, after reporting "COMCalvex-QIFailed" or valueKey.
    bool ReadParameter(const Text& model, int pane, int i, int j, const char* valueKey, double& v);
    // Puts value at (pane, i, j), and at (pane, j, i) too when both
    // directions; false after reporting queryKey or putKey.
    bool WriteParameter(const Text& model, int pane, int i, int j, double value, bool bothDirections,
                        const char* queryKey, const char* putKey);
    // i and j name two different compounds of the collection.
    bool ValidPair(int i, int j);
    // Writes the user's value at (pane, i, j) of model, and at (pane, j, i)
    // for the symmetric cubic models; the Henry rule applies to "HENRY".
    // queryKey names the report of a failed query. False when a call failed.
    bool PutIPs(int i, int j, int pane, double value, const Text& model, const char* queryKey);
    // The owning package tells its dependents of new parameters.
    void IPsChanged();
    // This set-up holds one reference to the shared registry.
    bool m_holdsRegistry = false;
    // The recalled texts of the framework's objects, the streaming parser.
    Text m_propertyManagerText;
    Text m_compoundCollectionText;
    Text m_extendedPkgText;
    Text m_extendedFlashText;
    // The compounds' edits of a recalled record, put back into the
    // compounds once the collection is rebuilt from its text.
    std::vector<CompoundEdits> m_recalledEdits;
    IDispatch* m_streamingXMLParser = nullptr;
    bool m_recallFailed = false;
    bool m_recordRead = false;
    // What the collection's compounds hold beyond their database records.
    std::vector<CompoundEdits> CompoundEditsNow();
    // Puts edits into the compounds of the collection with their ids;
    // "COMCalvex-SetEquationPropertyFailed" (or the key of the failed put)
    // for one that is not taken.
    void ApplyCompoundEdits(const std::vector<CompoundEdits>& edits);
};

// The host type of a COM set-up, "COMFPackSetupObject", is registered with
// the module's other host types (host/Module.h).
namespace plat {
struct HostTypeBody;
}
// The recall operations of "COMFPackSetupObject" (COMFPackSetupStore.cpp).
const plat::HostTypeBody& COMFPackSetupTypeBody();
