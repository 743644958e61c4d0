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
class GenIndex;
class VarEnumInfo;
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
    // The record name of a flash-control record setting; null for another value.
    static const char* RecordName(ComCalvexFlCtlVar which);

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
    // This set-up holds one reference to the shared registry.
    bool m_holdsRegistry = false;
};

// The host type of a COM set-up, "COMFPackSetupObject", is registered with
// the module's other host types (host/Module.h).
