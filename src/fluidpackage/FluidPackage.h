// FluidPackage: the central object of a case. It binds the selected
// components (held by its own component manager), one property package
// calculated through the COM property framework, the interaction-parameter
// sets, the flash settings and the flash driver, and the state of the
// binary-coefficient estimation. Streams, tables and experiments attach to it
// as dependents and are told of every change.
//
// The package's property package is always the fourth property package of
// its component manager (the first three are the estimation packages the
// manager makes for itself); a new one replaces the old, never a fifth.
#pragma once
#include <vector>

#include "bramcore/NotificationSender.h"
#include "components/CompNameList.h"
#include "fluidpackage/FluidPackageDependent.h"
#include "nexum/Lists.h"
#include "nexum/Text.h"
#include "nexum/Viewable.h"

class AijEstimationData;
class AvailCompList;
class FPDialogue;
class BinaryFile;
class COMFPackSetup;
class ComponentInfo;
class ComponentList;
class ComponentManager;
class FlashControl;
class FlashManager;
class FluidPackageManager;
class IPInfo;
class IPInfoList;
class PropertyInfo;
class PropertyPackage;
class VarEnumInfo;
struct ICalvexPropertyManager;
struct ICOMExtensionHandler;
struct ICompoundCollection;
struct IIPValueRead;
struct IIPValueWrite;
struct IFlashControl;
struct IFlashManager;
struct IUnknown;

class FluidPackage : public Viewable, public NotificationSender {
public:
    // Host notification kinds the package sends.
    static constexpr ChangeWhat kComponentsChanged = 54;
    static constexpr ChangeWhat kPackageDies = 65;
    static constexpr ChangeWhat kComponentNameChanged = 79;
    static constexpr ChangeWhat kComponentChanged = 81;
    // Position of the package's own property package in its component manager.
    static constexpr int kPackageIndex = 3;

    // A new package under its manager: its own component manager, the
    // defaults, and the switch to the COM property framework.
    FluidPackage(FluidPackageManager* owner, const ObjectTypeInfo* type);
    // An empty package for recall: no component manager, no COM switch.
    explicit FluidPackage(ObjectInstanceInfo& info);
    // Deletes the set-up, the flash objects, the lists and the component
    // manager, releases the COM interfaces and sends 65 to the receivers.
    ~FluidPackage() override;
    FluidPackage(const FluidPackage&) = delete;
    FluidPackage& operator=(const FluidPackage&) = delete;

    // ---- Identity and what other subsystems read ----
    void SetId(int id) { myPackageId = id; }
    int GetId() const { return myPackageId; }
    ComponentManager* GetComponentManager() const { return myComponentManager; }
    // The selected component list of the component manager, null without one.
    ComponentList* CompList() const;
    CompNameList* CompNames() { return &mySelectedNames; }
    IPInfoList* GetIPInfoList() const;
    // Components of the component list.
    int NumberofComponents() const;
    // Compounds of the set-up's collection; 0 without a set-up.
    int GetNumberOfComponents() const;
    Text GetDescription() const { return myDescription; }
    void SetDescription(const Text& text) { myDescription = text; }
    COMFPackSetup* GetCOMSetup() const { return myCOMSetup; }
    // The package as a plot title names it: its name and its phase models,
    // "Fluid1 (Peng-Robinson)" or "Fluid1 (NRTL liquid, Ideal Gas vapour)".
    Text TitleText() const;
    bool IsCOMCreationOK() const { return myCOMCreationOK != 0; }
    unsigned char GetMyPPExt() const { return myRecalledWithCOM; }
    unsigned char IsCompMgrPresent() const { return myComponentManager ? 1 : 0; }

    // ---- Estimation settings (degrees Celsius, kPa, mole fractions) ----
    double GetEstTemperature() const { return myEstTemperature; }
    double GetEstPressure() const { return myEstPressure; }
    double GetLowFraction() const { return myLowFraction; }
    double GetUpFraction() const { return myUpFraction; }
    int GetPointNum() const { return myPointNum; }
    // Entry status of setting i (0 temperature .. 4 point number): 2 default, 1 specified.
    int GetEstStatus(int i) const { return (i >= 0 && i < 5) ? myEstStatus[i] : -32767; }
    int GetLevelSetting() const { return myLevelSetting; }

    // ---- Property package ----
    // The fourth property package of the component manager, null when it
    // holds fewer than four.
    PropertyPackage* GetPropertyPackage() const;
    PropertyInfo* PropInfo();
    void SetPropertyInfo(ComponentList* list);
    FlashManager* GetFlashManager() const { return myFlashManager; }
    FlashControl* GetFlashControl() const { return myFlashControl; }
    // A new flash-settings object on the library defaults, bound to the
    // set-up's COM flash control when there is one. The caller owns it.
    FlashControl* GetNewFlashCtrl();
    int GetIPSelectedX() const { return myIPSelectedX; }
    int GetIPSelectedY() const { return myIPSelectedY; }
    // Null without a set-up; "<none>-<none>" while the set-up has no model.
    const char* GetModelName() const;
    // Replaces the property package by a new, empty one calculated through
    // the COM framework (the name takes no part). Unless quiet, dependents
    // hear message 1. False when the package could not be made.
    bool SetPropertyPackage(const Text& name, bool quiet);
    unsigned char DoesPropertyPackageExist() const;
    void DeletePropertyPackage();
    void SetMyPPExt(unsigned char extended);
    // The property-package names the catalogue filter lets through.
    void LookUpPropertyPackages();
    VarEnumInfo* GetPPEnum() const { return myPPEnum; }
    int* OptionFilter() { return myOptionFilter; }
    void SetClassFilter(int liquidClass, int vapourClass) {
        myLiquidClass = liquidClass;
        myVapourClass = vapourClass;
    }

    // ---- COM framework ----
    bool ChangeToCOMCalvex(bool create);
    bool SetCOMCalvexObjects(bool flag);
    void SetFlashControlFromCOM();
    void CleanUpCOMCALVEX();
    void RecallUsingComCalvex(COMFPackSetup* setup, bool flag);
    ICalvexPropertyManager* GetCOMPropertyManager() const { return myCOMPropertyManager; }
    IFlashManager* GetCOMFlashManager() const { return myCOMFlashManager; }
    ICompoundCollection* GetCOMCompoundCollection() const { return myCOMCompoundCollection; }
    // Reads a package file into the set-up: false when the package was
    // recalled from it, true when nothing was (true without a set-up).
    bool ImportXML(const Text& file);

    // ---- COM interaction parameters and extension components ----
    // The framework's model name of an interaction-parameter set key
    // ("kd" "SRK"); an unknown key as it is.
    static Text MapPaneModelName(const Text& key);
    // The framework pane of pane p of a set of that model, -1 when the pane
    // is not carried; and the value carried (the Chien-Null option clamp).
    static int COMPaneOf(const Text& model, int pane);
    static double COMValueOf(const Text& model, int comPane, double value);
    // Carries every interaction-parameter set of the component manager into
    // the framework's matrices; the last set becomes the shown one.
    void SetOldIPsInCOMCalvex();
    // The reading and the writing face of the framework's matrix of the
    // selected model, for the caller; a COM result code (E_FAIL without a
    // property manager).
    long GetCOMCalvexInteractionParameterPointers(IIPValueWrite*& setup, IIPValueRead*& extract);
    // Adds the component at that 1-based place of the available list to an
    // extended package; 1 on success or when it is selected already.
    unsigned char AddExtPkgComponent(long position, ICOMExtensionHandler* handler);
    // The same for a component id.
    unsigned char AddExtPkgComponentById(long id, ICOMExtensionHandler* handler);
    void SetCOMIPsByPane(int i, int j, int pane, double value);

    // ---- Components ----
    bool IsUsed() const;
    ComponentInfo* FindSelected(const Text& name) const;
    static CompName* FindInList(const Text& name, CompNameList& list);
    static CompName* FindInList(long id, CompNameList& list);
    bool AddComponent(long id);
    bool RemoveComponent(long id);
    // After a component joined: the chosen models' parameter sets over the
    // components, and the host's list of sets read afresh.
    void RenewModelParameterSets();
    // The set-up searches the available list's index: it holds the list
    // (or none) the package has now.
    void HandAvailCompListToSetup();
    // A list made after a recall takes the settings the case stored.
    void ApplyRecalledAvailSettings();
    void RebuildSelectedComps();
    void RebuildAvailComps(int id);
    void AvailComponentsChanged();
    void CompleteRecallFixUp();
    VarEnumInfo* GetIPSetEnum() const { return myIPSetEnum; }

    // ---- Case record (FluidPackageStore.cpp) ----
    // The version 12 record; 0 at the first failed write.
    unsigned char StoreClassData(BinaryFile& file);
    // Versions up to 8 go to RecallOldClassData; 0 at the first failed read.
    unsigned char RecallClassData(BinaryFile& file, int version);
    unsigned char RecallOldClassData(BinaryFile& file, int version);
    // Reconnects a current package to the framework, or converts an old one.
    unsigned char RecallFixUp();
    // The package could not be recalled whole: it leaves its manager's list
    // and is deleted by the host once the recall is over.
    bool DroppedAfterRecall() const { return m_droppedAfterRecall; }
    // A set-up recalled under this package becomes its own; false (and the
    // set-up not taken) when the package holds one already.
    bool AdoptRecalledSetup(COMFPackSetup* setup);
    const Text& GetIPInfoKey() const { return myIPInfoKey; }
    int GetPPIndex() const { return myPPIndex; }
    int GetOptionCount() const { return myOptionCount; }
    // ---- Export (FluidPackageExport.cpp) ----
    // Writes the components into the older simulator's user component
    // database in the "Executable" directory, and the IP sets' user files.
    bool WriteDromiDataBase();

    // ---- Dependents and change notification ----
    void BroadcastChange(const FluidPackageDependent::ChangeMessage& message,
                         FluidPackageDependent* originator);
    void ComponentChanged(long componentId, ChangeWhat kind);
    void BroadcastChangeToComponentManager();
    void AddDependent(FluidPackageDependent* d);
    void RemoveDependent(FluidPackageDependent* d);
    void AddIFluidPackageDependent(IFluidPackageDependent* d);
    void RemoveIFluidPackageDependent(IFluidPackageDependent* d);
    const FluidPackageDependentList& Dependents() const { return myDependents; }
    const IFluidPackageDependentList& IDependents() const { return myIDependents; }

    // ---- Viewable ----
    bool ViewNotification(int what, Task* task, const Text& text) override;
    void DisconnectDeadObject(Viewable* dead) override;

    // ---- Host face: available components, references ----
    // The available-component list, made on first request.
    AvailCompList* GetAvailCompList();
    AvailCompList* AvailCompListIfAny() const { return myAvailCompList; }
    // The sources of the pairs' parameters of the shown set (myBibliography)
    // and, one line per pair, of the component manager's set k (0 or 1).
    void RenewBibliography();
    void RenewSpecBibliography(int set);
    const TPointerList<Text>& Bibliography() const { return myBibliography; }
    const TPointerList<Text>& SpecBibliography(int set) const { return mySpecBibliography[set == 1 ? 1 : 0]; }
    AijEstimationData* GetAijEstimation() const { return myAijEstimation; }
    IPInfo* GetShownIPInfo() const { return myIPInfo; }
    void SetShownIPInfo(IPInfo* ip) { myIPInfo = ip; }
    Viewable* AttachedObject(const VarDescription& vd) override;
    Text AttachedName(Viewable* obj) override;
    FPDialogue* GetDialogue() const { return myDialogue; }
    // Deletes the available-component list, the estimation dialogue and
    // the estimation table (the package's destructor).
    void ReleaseHostFace();
    int GetEstimationSelect() const { return myEstimationSelect; }
    int GetEstMethodInUse() const { return myEstMethodInUse; }
    int GetEstEnabled() const { return myEstEnabled; }
    int IsDialogueOpen() const { return myDialogueOpen; }
    // The library-wide foreign databank of "AddForeignComp" and
    // "ForeignComps" (0 selects none).
    static int& ForeignDatabankKind();

    // ---- Host variables and commands ----
    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    void VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) override;
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    bool Message(const Text& text) override;

    // The interface's AddRef, run on the main thread; E_FAIL for null.
    static long MainThreadAddRef(FluidPackage* owner, IUnknown* itf);

private:
    friend class FPDialogue;
    friend class AvailCompList;
    void CommonConstructor();
    void NewFlashManager();
    void NewPropInfo();
    void FreePropInfo();
    static void Release(IUnknown* itf);
    // Has the framework's property manager finish its models over these
    // components (null: over its own).
    void HandComponentsToFramework(ComponentManager* components);

    int mySupLibraries = 0;
    int myExtraSetting = 0;
    int myEstStatus[5] = {2, 2, 2, 2, 2};
    double myEstTemperature = 25.0;
    double myEstPressure = 101.323;
    double myLowFraction = 0.001;
    double myUpFraction = 0.999;
    int myPointNum = 5;
    int myPackageId = 0;
    unsigned char myHostReadFlag = 0;
    int myEstMethodIndex[3] = {0, 0, 0};
    int myIPPane = 0;
    int myEstimationSelect = 0;
    int myMatrixCache = 0;
    int myMatrixCacheValid = 0;
    TPointerList<Text> mySpecBibliography[2]{TPointerList<Text>(true), TPointerList<Text>(true)};
    TPointerList<Text> myBibliography{true};
    Text myDescription;
    ComponentManager* myComponentManager = nullptr;
    FluidPackageDependentList myDependents;
    IFluidPackageDependentList myIDependents;
    VarEnumInfo* myMethodEnum = nullptr;
    VarEnumInfo* myDatabankEnum = nullptr;
    VarEnumInfo* myPPEnum = nullptr;
    VarEnumInfo* myIPSetEnum = nullptr;
    VarEnumInfo* myLiquidClassEnum = nullptr;
    VarEnumInfo* myVapourClassEnum = nullptr;
    AvailCompList* myAvailCompList = nullptr;
    int myLiquidClass = 0;
    int myVapourClass = 0;
    int* myOptionFilter = nullptr;
    int myOptionCount = 0;
    int myLevelSetting = 300;
    int myPPIndex = -32767;
    int myOtherIndex = -32767;
    CompNameList mySelectedNames;
    IPInfo* myIPInfo = nullptr;
    Text myIPInfoKey;
    FlashControl* myFlashControl = nullptr;
    PropertyInfo* myPropInfo = nullptr;
    FlashManager* myFlashManager = nullptr;
    AijEstimationData* myAijEstimation = nullptr;
    int myDialogueOpen = 0;
    int myIPSelectedX = 0;
    int myIPSelectedY = 0;
    int myEstEnabled = 1;
    COMFPackSetup* myCOMSetup = nullptr;
    ICalvexPropertyManager* myCOMPropertyManager = nullptr;
    IFlashManager* myCOMFlashManager = nullptr;
    ICompoundCollection* myCOMCompoundCollection = nullptr;
    IFlashControl* myCOMFlashControl = nullptr;
    unsigned char myCOMCreationOK = 1;
    unsigned char myRecalledWithCOM = 0;
    FPDialogue* myDialogue = nullptr;
    // Host face: the method chosen for the running estimation, the
    // positions of the three dialogue methods in the one-pair method list
    // (-1 when absent), and the choice lists rebuilt on every request.
    int myEstMethodInUse = 0;
    int myDialogueMethodItem[3] = {-1, -1, -1};
    VarEnumInfo* myPaneEnum = nullptr;
    VarEnumInfo* myChienTypeEnum = nullptr;

    // Host face helpers (FluidPackageVariables.cpp, FluidPackageCommands.cpp).
    bool HasHenryComponent(int i, int j) const;
    IPInfo* HeldSet(int k) const;
    // The method code of item `item` of scope's method list; -1 when none.
    int MethodCodeOfItem(int scope, int item) const;
    VarEnumInfo* BuildMethodEnum(int scope);
    double ParameterValue(IPInfo* set, int i, int j, bool henryMatrix);
    void PutParameter(int i, int j, double value, bool henryMatrix);
    double FlashValue(const VarDescription& vd, bool& handled);
    bool SpecifyFlash(const VarDescription& vd, double value);
    bool FlashStatus(const VarDescription& vd, ModifyState& state);
    bool AddFromList(int n);
    bool AddById(long id);
    bool SelectPP(int index);
    bool PreCalculate();
    bool Calculate();
    // Saved settings of the available-component list, for its rebuild.
    unsigned char myAvailSaved = 0;
    unsigned myAvailFamilyMask = 0;
    unsigned char myAvailFamilyFilter = 0;
    unsigned char myAvailAllNames = 1;
    int myAvailSource = 0;
    Text myAvailAbbrev{" "};
    // The version of the record read, and whether it read whole.
    int m_recordVersion = 13;
    bool m_recallFailed = false;
    bool m_droppedAfterRecall = false;
    // What the package's record keeps of its set-up (from version 13): the
    // databank ids of its components and its two models, so that a set-up
    // whose own record is damaged can be made again.
    bool m_setupCopyRead = false;
    std::vector<long> m_setupCopyIds;
    Text m_setupCopyVapour, m_setupCopyLiquid;
    void ResetAfterRecall();
    void DropAfterRecall();
    // Whether the recalled set-up's record holds the components and models
    // of the package's own copy of them (true when the record kept no copy).
    bool SetupMatchesCopy() const;
    // A new set-up with the components and models of the record's copy, in
    // place of a damaged one; false (the package is then dropped) without a
    // copy or when it could not be made whole.
    bool RebuildSetupFromCopy();
    void ConvertOldPackage();
};

// The host type of a fluid package: "QnFluidPackageObject".
extern const ObjectTypeInfo* const QnFluidPackageObject;
