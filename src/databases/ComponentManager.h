// ComponentManager: the components, property packages and interaction-
// parameter sets of one fluid package, and the completion of components
// whose data are incomplete from its estimation package "estimate". Each
// fluid package owns one; the component database manager owns one more,
// with which it finishes the components it hands out.
//
// Its held packages are "univest", "unilest" and "regest" (positions 0 to 2,
// read at construction) and then the case package (position 3), which a
// fluid package takes as its property package.
#pragma once
#include <memory>
#include <vector>

#include "components/ComponentEnums.h"
#include "components/ComponentList.h"
#include "databases/NameLists.h"
#include "nexum/Text.h"
#include "nexum/Viewable.h"
#include "oswin/WinTypes.h"

class CompNameList;
class ComponentDBManager;
class IPInfo;
class IPInfoList;
class IPManager;
class Property;
class PropertyInfo;
class PropertyPackage;
struct IBasicCompound;
struct ICOMExtensionHandler;
struct ICompoundCollection;
struct IDispatch;

class ComponentManager : public Viewable {
public:
    // Positions of the estimation packages and of the case package.
    static constexpr int kCasePackage = 3;
    // The version of the record StoreClassData writes.
    static constexpr unsigned kStoreVersion = 2;

    explicit ComponentManager(Viewable* owner);
    explicit ComponentManager(ObjectInstanceInfo& info);
    // Deletes the estimation package, the interaction-parameter manager with
    // its sets and every held package; releases the compound collection.
    ~ComponentManager() override;
    ComponentManager(const ComponentManager&) = delete;
    ComponentManager& operator=(const ComponentManager&) = delete;

    // Components.
    ComponentList* GetCompList() { return &m_componentList; }
    int ActualNC() const { return static_cast<int>(m_componentList.NC()); }
    // Component i of the component list (of the alternative list while that
    // is in use); null past the end.
    ComponentInfo* Comp(int i) const;
    // i, or the list position entry i of the alternative list stands for.
    int UI(int i) const;
    // Puts an alternative list of components in place of the component list
    // (for Comp, UI and the interaction-parameter sets); index holds each
    // entry's position in the component list. An empty list ends its use.
    void UseAlternativeList(const std::vector<ComponentInfo*>& components, const std::vector<int>& index);
    bool UsesAlternativeList() const { return m_useAlternative; }

    // Adds the component database manager's completed component of that id
    // to the list; every interaction-parameter set grows by it. An id
    // already in the list changes nothing and gives true. False when there
    // is no such component or it could not be completed.
    // With a compound collection the component is then bound to the compound
    // at its position and put into COM mode: mode 2 first copies the
    // component into the compound, modes 0 and 1 the compound into the
    // component (only when the whole compound reads, so a failed read leaves
    // the component as it was), any other mode binds at once. When that
    // fails ("COMCalvex-get_CompoundFailed", "COMCalvex-QIFailed" or the
    // copy's own report) the component leaves the list and the sets again,
    // the compound of that id leaves the collection, and the result is false.
    // Off the main thread the call runs on the main thread.
    bool AddComponent(int id, int mode);
    // Adds the component of an extension package: the held component of that
    // id, else its database record (held by the component database manager
    // once added). Without a collection or a handler it is completed and
    // joins the list and the sets. With both, the compound at its position
    // goes to the handler (AddPkgLastComp), which puts the package's values
    // of its component at index into the compound (GetPkgCompInfo); those
    // constants are read into the component, which is completed, joins the
    // sets, is copied into the compound and bound to it in COM mode. A
    // failure ("COMCalvex-get_CompoundFailed", "COMCalvex-QIFailed",
    // "COMCalvex-AddPkgLastCompFailed", "COMCalvex-GetPkgCompInfoFailed" with
    // the result, or the copy's report) takes the component out of the list
    // again, removes the compound of that id from the collection and gives
    // false. An id already in the list gives true. Main thread, as above.
    bool AddExtPkgComponent(long id, int index, ICOMExtensionHandler* handler);
    // Makes list (the component list when null) agree with collection: each
    // compound in order gets its component (the held one of its id; else for
    // an id of 9999 or more, or one no database has, a new empty one; else
    // the database record), which reads the compound, is bound to it in COM
    // mode, finished, and appended unless the list holds it already; a new
    // component is handed to the component database manager (to its
    // external list when flag is set). The list, and the manager when list is
    // its own, hold the collection. Every compound is read before anything
    // changes: a compound that cannot be had or read ("COMCalvex-
    // GetNumberOfCompoundsFailed", "COMCalvex-get_CompoundFailed",
    // "COMCalvex-QIFailed", "COMCalvex-get_MerovanceIDFailed") gives false
    // with nothing changed; so does a null collection or no database manager.
    // Main thread, as above.
    bool SynchronizeWithComCalvex(bool flag, ComponentList* list, ICompoundCollection* collection);
    // The handler's operation of that name, or Release of the object, and its
    // result; E_FAIL for a null handler or object. Main thread, as above,
    // with the result preset to E_FAIL.
    HRESULT ExtHandlerGetPkgCompInfo(ICOMExtensionHandler* handler, int index, IDispatch* compound,
                                     int* count, VARIANT* names);
    HRESULT ExtHandlerAddPkgLastComp(ICOMExtensionHandler* handler, IDispatch* compound);
    long ReleaseObject(IDispatch* object);
    // Removes the component at index; every set shrinks there. False for an
    // index outside the list.
    bool RemoveComp(int index);
    // Re-initialises every property of every held package.
    bool BroadcastModifiedComponents();
    void SubmitInteractionParameters();
    // Sets the external-package flag and copies it into every component.
    void PPIsExt(bool ext);
    bool IsPPExt() const { return m_extPackage != 0; }
    // The component last added, or null.
    ComponentInfo* LastAddedComponent() const { return m_lastAdded; }

    // Completion of missing component data.
    // Fills every missing constant and the missing equations from the
    // estimation package; false for family 1 or when the critical data
    // cannot be had.
    bool FinishComponent(ComponentInfo* component);
    // Estimates one constant: only PenelouxVolumeTranslation is estimated.
    bool FinishComponent(ComponentInfo* component, FenwixEnums::TInd what);
    // Fits an equation of the component to ten values of property over the
    // equation's range (the boiling point to Tc for missing bounds).
    bool EstimateTdepCoefficients(Property* property, ComponentInfo* component, FenwixEnums::TDep tdep);
    // True when the equation has no coefficients or all are within 1e-29 of 0.
    bool ShouldIEstimate(ComponentInfo* component, FenwixEnums::TDep tdep);
    // Clears the estimated interaction parameters of the component's row.
    void RefinishKijs(ComponentInfo* component);
    // The estimation package, or null when "estimate" could not be read.
    PropertyPackage* GetEstimationPackage() const { return m_estimate.get(); }

    // Property packages.
    // The empty name gives a new empty package; any other reads the
    // definition of that key from the catalogue. The package is finished and
    // held. False when none was obtained.
    bool AddPP(const Text& name);
    // The first held package of that name; else AddPP(name) and again; null
    // when none.
    PropertyPackage* GetPP(const Text& name);
    PropertyPackage* GetPP(int index) { return m_packages[index]; }
    PropertyPackage* GetLastPP() const { return m_packages[m_packages.Count() - 1]; }
    int NPackage() const { return m_packages.Count(); }
    bool RemovePP(int index);

    // Interaction parameters.
    IPInfo* GetIP(const Text& modelKey);
    IPManager* GetIPManager() const { return m_ipManager.get(); }
    IPInfoList* GetIPInfoList();
    // PutKij(i, j, k, value, 8) on the set of the key; false when there is none.
    bool ModifyInteractionParameterMatrixElement(int i, int j, int k, double value, const Text& modelKey);
    void RemoveAllIPs();

    // COM compound collection: held with a reference (null changes nothing);
    // the component list holds it too, so that its filtered lists get their
    // sub-collections.
    void SetCOMCompoundCollection(ICompoundCollection* collection);
    ICompoundCollection* GetCOMCompoundCollection() const { return m_COMCollection; }

    // Host variables.
    Viewable* AttachedObject(const VarDescription& vd) override;
    Text AttachedName(Viewable* obj) override;

    // Case record (see the type information).
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version);
    bool RecallFixUp(int version);
    // The record of level version 5 and later, as StoreClassData writes it.
    bool RecallStoredRecord(BinaryFile& file);

    // The component database manager this manager draws on: its owner when
    // that is one, else the process's.
    ComponentDBManager* DBManager() const;

private:
    void CommonConstructor();
    // Appends the component: external-package flag, last added, the sets
    // grow at its index, the packages are re-initialised.
    void JoinList(ComponentInfo* component);
    // Takes the component back out of the list and the sets; previousLast
    // becomes the last added component again.
    void LeaveList(ComponentInfo* component, ComponentInfo* previousLast);
    // The compound at index of the collection, AddRef'd into *compound; false
    // after reporting "COMCalvex-get_CompoundFailed" or "COMCalvex-QIFailed".
    bool GetCOMCompound(int index, IBasicCompound** compound);
    // Binds the component to the compound at index as AddComponent's mode says.
    bool BindCOMCompound(ComponentInfo* component, int index, int mode);
    // Takes the first compound of that id out of the collection (moved last,
    // then removed), so that the collection keeps matching the list.
    void RemoveCOMCompoundOf(long id);
    // The steps of AddExtPkgComponent from the compound on; false on failure,
    // with the component out of the list and the sets again.
    bool TakeExtPkgCompound(ComponentInfo* component, int index, ICOMExtensionHandler* handler);
    // One compound of SynchronizeWithComCalvex.
    void SyncWithComCalvex(ComponentInfo* component, IBasicCompound* compound, bool flag, ComponentList* list,
                           bool isNew);
    // The estimation package's property of that class name (case aside), or null.
    Property* EstimationProperty(const char* className) const;

    ComponentList m_componentList;
    ComponentInfoList m_recalledComponents;
    bool m_useAlternative = false;
    std::vector<ComponentInfo*> m_alternative;
    std::vector<int> m_alternativeIndex;
    Text m_packageName;
    PropertyPackageList m_packages{true};
    std::unique_ptr<IPManager> m_ipManager;
    TextPList m_nameTexts{true};
    std::unique_ptr<PropertyPackage> m_estimate;
    ICompoundCollection* m_COMCollection = nullptr;
    unsigned char m_recalledOldData = 0;
    unsigned char m_fixedUp = 0;
    unsigned char m_extPackage = 0;
    ComponentInfo* m_lastAdded = nullptr;
};

// The host type of the component manager: "ComponentManagerObject".
extern const ObjectTypeInfo* const ComponentManagerObject;

// The component database manager's names from the COM framework: the
// collection's loader "Merovance" gives every compound's "Name",
// "MerovanceID" (a text), "ChemicalFormula" and "Family"; each compound whose
// id no entry of names has yet is appended (name, formula, id, family as a
// 16-bit value, location word 0x40000000; the list is not sorted, and owns the
// new entries when it owns its entries). Nothing is appended, and the result
// is false, when a step fails: "COMCalvex-QIFailed", "COMCalvex-
// GetLoaderFailed", "COMCalvex-Get_AllCompoundsFailed" (names and formulas),
// "COMCalvex->Get_AllCompoundsFailed" (ids), "COMCalvex-Get_AllCompundsFailed"
// (families), "COMCalvex-NumCompsChanged" (an array whose length differs from
// the names'). With readSynonymCounts the loader's "NumberOfSynonymNames" is
// read as well, only to check its length ("COMCalvex-Get_AllCompoundsFailed").
// An id that is not a whole number is skipped. Runs on the main
// thread (re-run there from another one).
bool ProcessByCOMCalvex(ICompoundCollection* collection, CompNameList& names,
                        bool readSynonymCounts = false);
