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
#include <vector>

#include "fluidpackage/XMLPropPkgInfo.h"
#include "nexum/Text.h"
#include "nexum/Viewable.h"
#include "oswin/Unknown.h"
#include "tessel/HMapVector.h"

class AvailCompList;
class ComponentInfo;
class GenIndex;
class VarEnumInfo;
struct IBasicCompound;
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

    // ---- Components ----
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
    // This set-up holds one reference to the shared registry.
    bool m_holdsRegistry = false;
};

// The host type of a COM set-up, "COMFPackSetupObject", is registered with
// the module's other host types (host/Module.h).
