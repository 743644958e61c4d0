// A property package: one built network of property objects. It owns its
// properties in creation order, resolves the late references ("@Vapour,Cp")
// of their dependencies against its matrix of phase by major property, and
// answers requests for a phase and a major property, through the outside COM
// property framework when a property manager of it is attached, otherwise
// through the property object of its matrix.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/PropertyEnums.h"
#include "framework/TextVector.h"
#include "nexum/Text.h"
#include "oswin/Unknown.h"

class ComponentList;
class ComponentManager;
class Property;
class PropertyInfo;
class PropertyPackage;
struct ICalvexPropertyManager;
struct ICompoundCollection;
struct IFlashManager;
struct IPropertyEnumerationRegistry;
using ICalvexProperty = ICalvexPropertyManager;

// The properties of a package, owned, in creation order.
class PropertyList {
public:
    explicit PropertyList(PropertyPackage* package);
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;
    // Deletes every property in list order.
    ~PropertyList();

    // Takes ownership of p (null is ignored).
    void Append(Property* p);
    int Count() const { return static_cast<int>(m_items.size()); }
    // Property i, or null beyond the list.
    Property* operator[](int i) const;
    PropertyPackage* GetPackage() const { return m_package; }

    // Initialises every property for the package and the component manager,
    // then finalises: for each property i in order, property i and then
    // every property of the list (n + 1 calls each). The first property that
    // is not ready afterwards, or null when all are.
    Property* FinishProperties(ComponentManager* cm);

private:
    PropertyPackage* m_package;
    std::vector<std::unique_ptr<Property>> m_items;
};

// One late reference waiting for the package's matrix: the dependency entry
// to fill and the name ('@', a phase, a comma, a major property). The name
// points into a registration's constant strings.
struct PropertyFixUp {
    Property** where;
    const char* name;
};

using PropertyFixUpList = std::vector<PropertyFixUp>;

class PropertyPackage {
public:
    // Rows of the matrix (phase values 0 to 10) and its columns (major properties).
    static constexpr int kPhaseRows = 11;
    static constexpr int kMajorColumns = FenwixEnums::NumberOfMajorProperties;

    PropertyPackage();
    explicit PropertyPackage(const char* name);
    PropertyPackage(const PropertyPackage&) = delete;
    PropertyPackage& operator=(const PropertyPackage&) = delete;
    // Releases the COM property manager, the enumeration registry and the
    // flash manager (in that order, on the main thread), then deletes every
    // property of the list and frees the fix-up records.
    ~PropertyPackage();

    // The definition name (its catalogue key), or null.
    const char* GetPropertyPackageName() const { return Str(m_name); }
    void SetLongName(const char* name);
    // The display name of the definition, or null.
    const char* GetLongName() const { return Str(m_longName); }
    void SetDescription(const char* text);
    const char* GetDescription() const { return Str(m_description); }
    void SetLiquidClass(const Text& c) { m_liquidClass = c; }
    const Text& GetLiquidClass() const { return m_liquidClass; }
    void SetVapourClass(const Text& c) { m_vapourClass = c; }
    const Text& GetVapourClass() const { return m_vapourClass; }
    void AddOption(const Text& option) { m_options.Append(option); }
    Text GetOption(int i) const { return m_options[i]; }
    int GetNOptions() const { return m_options.Count(); }
    // 1 one liquid phase, 0 any number of liquid phases, 2 not said.
    int GetMultipleLiquidPhases() const { return m_multipleLiquidPhases; }
    void SetMultipleLiquidPhases(int v) { m_multipleLiquidPhases = v; }
    // 0 the same formulation for liquid and vapour, 1 different ones, 2 not said.
    int GetLVSameFormulation() const { return m_lvSameFormulation; }
    void SetLVSameFormulation(int v) { m_lvSameFormulation = v; }

    // Appends p to the property list; the package owns it from now on.
    void AddProperty(Property* p);
    // Records a late reference to be resolved after the package is built.
    void NewFixUp(Property** where, const char* name);

    // With refName: the first property whose reference name equals it
    // exactly. Otherwise the first property that matches className under ipName: its
    // class name equals className and either ipName is null, the property has
    // no set name, or the set names are equal (names compare without regard
    // to case). Null when none does.
    Property* Find(const char* className, const char* ipName, const char* refName = nullptr) const;

    const PropertyList& GetPropertyList() const { return m_properties; }
    const PropertyFixUpList& GetFixUps() const { return m_fixUps; }

    // Resolves every late reference in order through FindMajor, then empties
    // the fix-up list. False at the first reference that cannot be resolved
    // (its message is on the standard error stream); the package is then not
    // to be used.
    [[nodiscard]] bool DoFixUps();
    // The matrix entry named by a late reference "@phase,majorproperty"
    // (words matched without regard to case). Null, with "message: name" on
    // the standard error stream, when the name has no comma, the phase or the
    // major property is unknown, or the entry is not set.
    Property* FindMajor(const char* lateName);

    // Write or read one matrix entry; the matrix is created on first use.
    // Values outside the matrix are ignored (null on reading).
    void SetMajorProp(FenwixEnums::Phases phase, FenwixEnums::MajorProperty property, Property* p);
    Property* GetMajorProp(FenwixEnums::Phases phase, FenwixEnums::MajorProperty property);

    // A scalar through the COM property framework: the double the framework
    // gives, or -32767.0 (no manager, a failure, or not a double). The
    // matrix is not consulted.
    double CalcProperty(FenwixEnums::Phases phase, FenwixEnums::MajorProperty property, PropertyInfo* info);
    // One value per component of the state into out (the state's component
    // count of them): through the framework when a manager is attached, else
    // through the matrix entry's VectorCalc. False, with out untouched, when
    // neither gives the values. Runs on the main thread.
    bool VectorCalcProperty(FenwixEnums::Phases phase, FenwixEnums::MajorProperty property,
                            PropertyInfo* info, double* out);
    // Has the framework evaluate the major property on a phase made from the
    // state, and reads the value into result. S_OK, or the first failure
    // code (reported once with its "COMCalvex-" key). Runs on the main thread.
    HRESULT COMCalcProperty(FenwixEnums::Phases phase, FenwixEnums::MajorProperty property,
                            PropertyInfo* info, VARIANT* result);
    // manager->Evaluate(id, phase) on the main thread; E_FAIL for a null manager.
    static HRESULT EvaluatePhaseProp(ICalvexProperty* manager, int propertyId, IDispatch* phase);

    // Records the component manager, initialises and finalises every
    // property. False, with the class of the first property that is not
    // ready written to the standard output, when the package is not usable.
    [[nodiscard]] bool FinishPropertyPackage(ComponentManager* cm);
    // False after a finish that left a property not ready.
    bool IsUsable() const { return m_usable; }
    // A number no other package of the process has had, renewed whenever a
    // property is added: what caches built on the package's properties
    // compare, since a package's address can be taken again by a new one.
    std::uint64_t Serial() const { return m_serial; }
    // Tells every property that the component list changed.
    void CmpListChangeRestart();

    void SetComponentManager(ComponentManager* cm) { m_componentManager = cm; }
    ComponentManager* GetComponentManager() const { return m_componentManager; }

    // The framework's objects of the package, each held with a reference.
    // Setting null or the object already held changes nothing; another
    // object replaces (and releases) the one held.
    void SetCOMPropertyManager(ICalvexPropertyManager* manager);
    void SetCOMFlashMgr(IFlashManager* manager);
    void SetCOMCalvexEnum(IPropertyEnumerationRegistry* registry);
    ICalvexPropertyManager* GetCOMPropertyManager() const { return m_comPropertyManager; }
    IFlashManager* GetCOMFlashMgr() const { return m_comFlashManager; }
    IPropertyEnumerationRegistry* GetCOMCalvexEnum() const { return m_comEnum; }

    // Releases a framework object on the main thread (shared with the flash manager).
    static HRESULT ReleaseObject(IDispatch* object);

    // The name on the standard output, the properties to the debug file "log".
    void Print();

private:
    static const char* Str(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }
    Property** Matrix();
    HRESULT COMCalcOnMainThread(FenwixEnums::Phases phase, FenwixEnums::MajorProperty property,
                                PropertyInfo* info, VARIANT* result);
    bool VectorCalcOnMainThread(FenwixEnums::Phases phase, FenwixEnums::MajorProperty property,
                                PropertyInfo* info, double* out);

    std::unique_ptr<Property*[]> m_matrix;
    // Major properties the framework reported as calculated by no model of
    // this set-up; each is reported once.
    std::set<int> m_unregisteredReported;
    PropertyFixUpList m_fixUps;
    ComponentManager* m_componentManager = nullptr;
    PropertyList m_properties;
    std::optional<std::string> m_name;
    std::optional<std::string> m_longName;
    std::optional<std::string> m_description;
    Text m_liquidClass;
    Text m_vapourClass;
    TextVector m_options{10};
    int m_multipleLiquidPhases = 2;
    int m_lvSameFormulation = 2;
    ICalvexPropertyManager* m_comPropertyManager = nullptr;
    IFlashManager* m_comFlashManager = nullptr;
    IPropertyEnumerationRegistry* m_comEnum = nullptr;
    bool m_usable = true;
    std::uint64_t m_serial = NextSerial();
    static std::uint64_t NextSerial();
};

// The framework's compound collection of a component list, or null (no
// list, or the list holds none).
ICompoundCollection* COMCompoundCollectionOf(ComponentList* list);
