// ComponentInfo: one pure component, read from a component database or made
// by the user. It carries the component's identity (names, formula, CAS
// number, id, databank numbers, family), 59 point constants, one
// temperature-dependent equation for each of the 33 equation kinds, UNIFAC
// groups, sub-components, notes, a status and a modified bit for every item,
// and the objects of its plots. It is a host-visible object and a
// notification sender: every change of an item is announced to the
// registered receivers with ChangeWhat 81 and the component's id, unless the
// hold flag is set.
//
// In COM mode the record fronts a compound of the outside property
// framework (one reference held): the accessors read and write the compound
// instead of the record's fields. Every accessor that may reach the compound
// re-runs itself on the host's main thread when it is called elsewhere. A
// clone is always a local record.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "bramcore/NotificationSender.h"
#include "bramcore/QuarnSimpleTable.h"
#include "components/CompNameList.h"
#include "components/ComponentEnums.h"
#include "components/EquationProperty.h"
#include "nexum/Text.h"
#include "nexum/Viewable.h"
#include "oswin/WinTypes.h"

struct IUnknown;
struct IBasicCompound;
class BinaryFile;
class CompName;
class QnTokenFile;
struct DromiComponentInfo;
struct DromiPureComponent;
class Dim2GraphControl;
class IndexedComponentInfo;
class VarEnumInfo;

namespace plat {

// Databank ids of the components that models and flashes treat apart.
constexpr long kWaterId = 19;
constexpr long kHydrogenId = 20;
constexpr long kHeliumId = 357;
constexpr long kComponent54Id = 54;
// Hydrogen and helium, whose critical constants follow the temperature.
constexpr bool IsQuantumGas(long id) {
    return id == kHydrogenId || id == kHeliumId;
}

// What a component asks of the component database manager when its names or
// its family change: whether a new name is free, that a name was replaced,
// and the manager's sorted list of every component name. The manager
// registers itself; while none is registered every name counts as free and
// no list is kept.
class ComponentNameRegistry {
public:
    virtual bool NameIsUnique(const Text& name) = 0;
    virtual void NameChanged(long id, const Text& oldName, const Text& newName) = 0;
    // The list of all component names; null when there is none.
    virtual CompNameList* GetAllComponentNames() = 0;

protected:
    ~ComponentNameRegistry() = default;
};

// The process has one component database manager, so there is one registry.
// The setter gives the registry it replaces.
ComponentNameRegistry* SetComponentNameRegistry(ComponentNameRegistry* registry);
ComponentNameRegistry* GetComponentNameRegistry();

struct ComponentRecord;
struct AsciiComponentRecord;
class QuietApply;

// The model curves the component view draws beside its equations, one slot
// per estimator: the model file that defines an estimator installs its slot
// at load, and tests install doubles. T in K; an empty slot, like a failed
// estimate, gives -32767.0.
struct ComponentCurveModels {
    using Curve = std::function<double(IndexedComponentInfo* component, double T)>;
    Curve prsvVapourPressure;        // CalculatePRSVKappa1::CalcVP, kPa
    Curve mathiasVapourPressure;     // CalculatePRMathias3::CalcVP, kPa
    Curve cavettHeatOfVaporisation;  // CalcCavett::CalcEntOfVap, kJ/kmol
    Curve costaldDensity;            // CalcVChar::CalcVolume(T, -32767), kmol/m3
    Curve thetaViscosity;            // CalculateThetaAB::CalcVisc(T, -32767), cP
};
ComponentCurveModels& CurveModels();

}  // namespace plat

class ComponentInfo : public Viewable, public NotificationSender, public plat::EquationOwner {
public:
    // Codes reported with "CompIntErr".
    enum Errors : int { ReadFailed = 0, IndexOutOfRange = 1, ValueOutOfRange = 2, EstimatorMissing = 3 };

    static constexpr double kEmpty = -32767.0;
    static constexpr int kEmptyInt = -32767;
    // The change message of every item; name puts ask for 79 but 81 is sent.
    static constexpr ChangeWhat kChangeMessage = 81;
    static constexpr ChangeWhat kNameChange = 79;
    static constexpr int kPlotCount = 5;
    static constexpr int kFixCoeffCount = 9;
    static constexpr int kModifiedBytes = 13;

    // The recall constructor: an empty record that the case record fills.
    explicit ComponentInfo(ObjectInstanceInfo& info);
    // A new component under owner, not stored by the host on its own. Every
    // equation holds the defaults of its kind with status 3; constants are
    // empty. Callers follow with SetToEmpty or fill the record.
    ComponentInfo(Viewable* owner, const Text& databaseName);
    // A deep copy: every owned object is copied, every item counts as
    // modified, every equation is a new object with status 3, and a compound
    // is shared with a reference of its own.
    ComponentInfo(ComponentInfo& source);
    ComponentInfo(ComponentInfo& source, Viewable* owner);
    // Assignment would leave two owners of the equations, names and arrays.
    ComponentInfo& operator=(const ComponentInfo&) = delete;
    ~ComponentInfo() override;

    // A new copy that is always a local record: a record in COM mode is
    // copied with the compound's present data and without the compound.
    ComponentInfo* Clone();
    // The same under another owner (null for none).
    ComponentInfo* Clone(Viewable* owner);
    // Empties constants, identity numbers, formula and CAS number, marks
    // everything modified with status 3. Names, family and equations stay.
    // Does nothing in COM mode.
    void SetToEmpty();

    // Host object.
    // The main name (in COM mode the compound's), or the empty text when there is none.
    Text GetName() const override;
    // Replaces the main name (NamePut(0, name)).
    void SetName(const Text& name) override;
    // Reports "CompIntErr" with the code.
    virtual void Error(Errors code) const;
    // Forgets a plot object that dies.
    void DisconnectDeadObject(Viewable* dead) override;
    // After recall: the recalled plots and their settings are discarded and
    // the record is again not stored on its own.
    bool RecallFixUp();

    // Records of the component (ComponentStore.cpp, ComponentAscii.cpp). A
    // damaged record is refused whole and leaves the component as it was;
    // a record read goes into the fields without change messages.
    // The case record of the current version.
    bool StoreClassData(BinaryFile& file);
    // The case record of the version the host reports for this object (the
    // current one outside a recall), or of the version given; a newer one is
    // left unread. "CompIntErr" (code 0) for a damaged record.
    bool RecallClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file, int version);
    // The databank record. Store clears the modified marks once the record
    // is written; Recall appends the record's names and replaces the other
    // items it holds ("CompIntErr" for a damaged record).
    bool Store(BinaryFile& file);
    bool Recall(BinaryFile& file);
    // Name entries with this id for the names of a databank record; a
    // damaged record adds none ("CompIntErr").
    bool RecallNames(BinaryFile& file, long id, CompNameList& list) const;
    // One record of the ASCII component file. ReadAscii empties the
    // component, names included, before it takes the record's items; unless
    // noFinish is set, an owner that completes components completes it.
    bool WriteAscii(QnTokenFile& file);
    bool ReadAscii(QnTokenFile& file, unsigned char noFinish);
    // The older simulator's component record, and its pure-component record
    // (one for the library, overwritten by the next call).
    void CopyDromiCompInfo(DromiComponentInfo* record);
    DromiPureComponent* QuarnToDromiComponentConverter();

    // A count that moves whenever the data of any component may have
    // changed: a change record, a UNIFAC group put, or the address of a
    // constant, a coefficient or an equation object handed out for writing.
    // Models that keep component constants in arrays of their own read them
    // again when it has moved.
    static uint64_t DataGeneration() { return s_dataGeneration.load(std::memory_order_relaxed); }
    static void NoteDataChange() { s_dataGeneration.fetch_add(1, std::memory_order_relaxed); }

    // Change record.
    // Sets the item's modified bit and both modified bytes, then, unless the
    // hold flag is set, sends the change message.
    void SetModified(FenwixEnums::PropertyId id, ChangeWhat what);
    // Unless the hold flag is set, sends the change message; no bit changes.
    void BroadcastChange(ChangeWhat what);
    // Clears every modified bit and the temporary byte; the global byte stays.
    void ClearModified();
    unsigned char GetModified(FenwixEnums::PropertyId id) const;
    unsigned char GetGlobalModified() const { return m_globalModified; }
    void SetGlobalModified(unsigned char v) { m_globalModified = v; }
    unsigned char GetTmpModified() const { return m_tmpModified; }
    void ResetTmpModified() { m_tmpModified = 0; }
    // The status byte of an item (3, empty, for an unknown id); set without
    // notification.
    FenwixEnums::PropertyStatus GetPropertyStatus(FenwixEnums::PropertyId id) const;
    void SetPropertyStatus(FenwixEnums::PropertyId id, FenwixEnums::PropertyStatus status);
    // While hold is non-zero, changes are recorded but not announced.
    void DoIgnoreMe(unsigned char hold) { m_hold = hold; }

    // Point constants.
    // COM mode: the compound's point property by its COM name; -32767.0 for
    // a constant without one.
    double BasicGet(FenwixEnums::TInd i) override;
    // Stores the value, announces it, then stores the status. COM mode: the
    // compound's property is written instead of the field and the status.
    void BasicPut(FenwixEnums::TInd i, double value, FenwixEnums::PropertyStatus status);
    // The address of constant i; null in COM mode.
    double* BasicAddress(FenwixEnums::TInd i);

    // Identity. Every put sets its item's modified bit, announces the change
    // and sets the item's status to 2 (also while the hold flag is set).
    long IdGet();
    // An id outside the 32-bit range is refused ("CompIntErr").
    void IdPut(long id);
    unsigned char IsHypo() const { return m_id > 9999 ? 1 : 0; }
    // Name i; the empty text beyond the last.
    Text NameGet(int i);
    int NameGetNumber();
    // Replaces name i (i equal to the count appends) when the name is free;
    // a hypothetical's name ends in one "*". "CompNameExists" otherwise.
    void NamePut(int i, const Text& name);
    // Appends a synonym and takes the text over (also when it is refused);
    // the manager's name list gets an entry for it.
    void NameAdd(Text* name);
    Text FormulaGet();
    void FormulaPut(const Text& formula);
    Text CASNGet();
    void CASNPut(const Text& casn);
    int DIPPRGet();
    void DIPPRPut(int n);
    int DDBGet();
    void DDBPut(int n);
    int PPDSGet();
    void PPDSPut(int n);
    // -32767 in COM mode.
    long TagNumberGet() const;
    void TagNumberPut(long n);
    FenwixEnums::ChemicalFamily FamilyGet() override;
    // Also gives the family to the manager's entry of the main name.
    void FamilyPut(FenwixEnums::ChemicalFamily f);
    int SubFamilyGet() const { return m_subFamily; }
    void SubFamilyPut(int v);
    // Items without a change message.
    int IsHenry();
    void SetHenry(int v) {
        m_henry = v;
        NoteDataChange();
    }
    Text GetNotes() const { return m_notes; }
    void PutNotes(const Text& notes) { m_notes = notes; }
    void DataBaseTracer(const Text& name) { m_databaseName = name; }
    Text DataBaseName() const { return m_databaseName; }
    void AvailabilityPut(int v) { m_availability = v; }
    long AvailabilityGet() const { return m_availability; }
    void PutDromiMenuPosition(int v) { m_menuPosition = v; }
    int GetDromiMenuPosition() const { return m_menuPosition; }
    void SetFinished(unsigned char v) { m_finished = v; }
    unsigned char IsFinished() const { return m_finished; }
    // A new name entry for the manager: name 0 (or the empty name), formula,
    // id, family, packed word 1. The caller owns it.
    CompName* GetCompName();
    // Deletes every name and the manager's name entries of the id.
    void RemoveAllNames();
    // A private record (the property framework's copy of a component) keeps
    // its names and family to itself: the component database manager is not
    // asked whether a name is free and its name list is not touched.
    void SetPrivateRecord(bool on) { m_private = on; }

    // A new hypothetical under owner: empty, id 0, the one name "Hypo". The
    // component database manager gives it its name and id.
    static ComponentInfo* NewHypo(Viewable* owner);

    // UNIFAC groups: pairs of a number group (how often) and an atomic group
    // (the subgroup). A change sets the global modified byte and sends no
    // message; an index outside the groups reads 0 and is not written. In
    // COM mode they are the compound's (a failed read gives 0).
    // n zeroed groups replace the local ones.
    void CreateUnifacGroups(unsigned n);
    int GetNumberOfGroups() const;
    int GetNumberGroup(int i) const;
    int GetAtomicGroup(int i) const;
    void SetNumberGroup(int i, int v);
    void SetAtomicGroup(int i, int v);
    // Resizes the groups keeping the first ones; new groups are zero (local)
    // or -32767 (COM).
    void SetNumberOfGroups(unsigned n);
    // Removes group i; nothing when i is not a group.
    void DeleteUNIFAC(int i);
    // The compound's UNIFAC data under the keys "NumberOFUNIFACGroupsInCOM",
    // "UNIFACAtomicGroupInCOM" and "UNIFACNumberGroupInCOM" (group i). S_OK
    // on success; E_FAIL outside COM mode, without a compound, for an empty
    // value (-32767) or a failed step (reported with its "COMCalvex-" key).
    HRESULT GetUNIFACInfoFromCOM(const char* key, int& value, int i) const;
    HRESULT SetUNIFACInfoInCOM(const char* key, int value, int i);

    // Sub-components (local record): ids and mole fractions. n of 0 or less
    // gives none. An index outside the count reads empty and is not written.
    void CreateSubComponent(int n);
    int NumberOfSub() const { return m_nSub; }
    void SetSubId(int i, long id);
    long GetSubId(int i) const;
    void SetSubComposition(int i, double x);
    double GetSubComp(int i) const;

    // Equations: the equation object of t (refreshed from the compound in
    // COM mode); null for a t outside 0-32 or a deleted equation.
    EquationProperty* GetEqObject(FenwixEnums::TDep t);
    // The equation evaluated at (T, P); COM mode: the compound's value.
    double EquationGet(FenwixEnums::TDep t, double T, double P);
    // Coefficient i; -32767.0 when empty or not there.
    double EquationGetCoef(FenwixEnums::TDep t, int i);
    // Coefficient i := v, status of t := s, change; COM mode: then also the
    // compound's coefficient.
    void EquationPutCoef(FenwixEnums::TDep t, int i, double v, FenwixEnums::PropertyStatus s);
    // Status and change (local mode only).
    void EquationPutStatus(FenwixEnums::TDep t, FenwixEnums::PropertyStatus s);
    unsigned char EquationGetCoefFlag(FenwixEnums::TDep t, int i);
    void EquationPutCoefFlag(FenwixEnums::TDep t, int i, unsigned char flag);
    // COM mode: always 1, and the put does nothing.
    unsigned char EquationCanCalculate(FenwixEnums::TDep t);
    void SetCanCalculate(FenwixEnums::TDep t, unsigned char v);
    // Bounds (K, kPa); -32767.0 when unset. A put announces the change and,
    // in COM mode, rewrites the compound's equation with the new bound.
    double EquationGetTmin(FenwixEnums::TDep t);
    double EquationGetTmax(FenwixEnums::TDep t);
    double EquationGetPmin(FenwixEnums::TDep t);
    double EquationGetPmax(FenwixEnums::TDep t);
    void EquationPutTmin(FenwixEnums::TDep t, double v);
    void EquationPutTmax(FenwixEnums::TDep t, double v);
    void EquationPutPmin(FenwixEnums::TDep t, double v);
    void EquationPutPmax(FenwixEnums::TDep t, double v);
    // -32767 in COM mode without a compound.
    int EquationGetNumberCoef(FenwixEnums::TDep t);
    // 33 (Void) for an equation without a shape.
    FenwixEnums::EQType EquationGetEQType(FenwixEnums::TDep t);
    // xy = 1 the X (temperature) transform, 0 the Y transform.
    FenwixEnums::XYShape EquationGetXYShape(FenwixEnums::TDep t, int xy);
    void EquationPutXYShape(FenwixEnums::TDep t, int xy, FenwixEnums::XYShape shape);
    double EquationGetXYPower(FenwixEnums::TDep t, int xy);
    void EquationPutXYPower(FenwixEnums::TDep t, int xy, double power);
    // hi = 1 the upper, 0 the lower extrapolation (local).
    FenwixEnums::ExtrapMethod EquationGetExtrapType(FenwixEnums::TDep t, int hi);
    double EquationGetExtrapBounds(FenwixEnums::TDep t, int hi);
    double* EquationAddress(FenwixEnums::TDep t, int i);
    // A new equation of t from the arguments (the old one is deleted). The
    // first extrapolation is the upper one; the pressure bounds are empty.
    void CreateEqObject(FenwixEnums::TDep t, FenwixEnums::EQType shape, FenwixEnums::XYShape x,
                        FenwixEnums::XYShape y, FenwixEnums::ExtrapMethod upper,
                        FenwixEnums::ExtrapMethod lower, unsigned n, double Xpower, double Ypower,
                        double Tmin, double Tmax, const double* coef);
    // Deletes the equation of t (of every t); the slot stays empty until
    // CreateEqObject fills it, and the accessors give their failure values.
    void DeleteEqObject(FenwixEnums::TDep t);
    void DeleteAllEqObject();
    // Refits the equation of t to a new shape on 20 points sampled from the
    // old one between its bounds (the normal boiling point and Tc for empty
    // bounds); the coefficients are stored with status 5.
    void ChangeEquation(FenwixEnums::TDep t, FenwixEnums::EQType newShape);
    void EquationPrint(FenwixEnums::TDep t);

    // Reads the point constant with the COM name name from compound into the
    // record; false for an unknown name or a failed read.
    unsigned char SetPropFromExternalPackage(const Text& name, IBasicCompound* compound);
    // Empties every constant and equation whose status is s (status 3),
    // without a change message.
    void ErasePropsWithStatus(FenwixEnums::PropertyStatus s);
    // A fixed test component.
    void SetTestValues();
    // The record on the standard output.
    void Print();
    // The formula of an equation shape; the empty text for 33, 34 and 39 on.
    Text GetEquationShapeDescription(FenwixEnums::EQType shape) const;
    // The equation shapes a user picks from, in EQType order: "name: the
    // component's description of it" (the name alone without a component),
    // the shapes without a fit or formula hidden.
    static void AddEquationShapeChoices(VarEnumInfo* list, const ComponentInfo* component);
    // A transform as text ('T' for X, 'y' for Y) with the power of that
    // transform in the equation chosen for display.
    Text GetXYEquationShapeDescription(FenwixEnums::XYShape shape, unsigned char isX);
    // Fits item id (16-86) to the points of data; fixed holds one flag per
    // coefficient of an equation (the record's flags when null). False, with
    // nothing stored, when the table has too few points or the fit fails.
    unsigned char RegressProperty(FenwixEnums::PropertyId id, QuarnSimpleTable* data, unsigned char* fixed);

    // The nine fixed-coefficient flags of the component's fits.
    void ClearFixCoeffFlag();
    unsigned char GetFixCoeffFlag(int i) const;
    void SetFixCoeffFlag(int i, unsigned char v);

    // COM mode. Switching it off releases the compound.
    void SetCOMCalvex(unsigned char on);
    unsigned char IsCOMCalvex() const { return m_COMMode; }
    // Keeps c with a reference of its own when it is not null and differs
    // from the compound held, whose reference is released.
    void SetCOMBasicCompound(IUnknown* c, unsigned char flag);
    IUnknown* GetCOMBasicCompound() const { return m_COMCompound; }
    // Writes the whole record into the compound; the last result (the first
    // failure stops the copy and is reported).
    HRESULT CopyPCToCOM(IBasicCompound* c);
    // Switches COM mode off and reads the whole compound into the record.
    HRESULT CopyPCFromCOM(IBasicCompound* c);
    // Rebuilds the local equation of t from the compound's; E_FAIL outside
    // COM mode or without a compound.
    HRESULT CopyEqObjectFromCOM(FenwixEnums::TDep t);
    // The compound's equation of t: shape, bounds and coefficients; non-zero
    // on success.
    int GetCOMCalvexEquationProperty(FenwixEnums::TDep t, FenwixEnums::EQType& type, double& Tmin,
                                     double& Tmax, double& Pmin, double& Pmax, std::vector<double>& coef);
    // Writes the equation of t into the compound; non-zero on success.
    int SetCOMCalvexEquationProperty(FenwixEnums::TDep t, FenwixEnums::EQType type, double Tmin, double Tmax,
                                     double Pmin, double Pmax, const double* coef, int n);
    // The two transforms of the compound's equation of t and the six values
    // kept with them (powers, reduction values and their constants).
    int GetCOMCalvexEquationPropertyShape(FenwixEnums::TDep t, FenwixEnums::XYShape& x,
                                          FenwixEnums::XYShape& y, std::array<double, 6>& values);
    int SetCOMCalvexEquationPropertyShape(FenwixEnums::TDep t, FenwixEnums::XYShape x, FenwixEnums::XYShape y,
                                          const std::array<double, 6>& values);
    unsigned char IsMyPPExt() const { return m_myPPExt; }
    void MakeMyPPExt(unsigned char v) { m_myPPExt = v; }

    // The five plots and their settings, owned by the record. A plot given
    // here replaces (and deletes) the one in its slot; the record hears of
    // its death.
    Viewable* GetPlotObject(int i) const;
    Dim2GraphControl* GetPlotSettings(int i) const;
    void SetPlotObject(int i, Viewable* plot, Dim2GraphControl* settings);

    // The component view (ComponentVariables.cpp, ComponentCommands.cpp,
    // ComponentPlots.cpp). Temperatures are kelvin; the host shows them in
    // degrees Celsius.
    enum PlotIndex : int {
        kGeneralPlot = 0,
        kVapourPressurePlot = 1,
        kHeatOfVaporisationPlot = 2,
        kLiquidDensityPlot = 3,
        kLiquidViscosityPlot = 4
    };
    double Value(const VarDescription& vd) override;
    void Specify(const VarDescription& vd, double value) override;
    // Hands a variable the component handled to the Viewable base as well.
    void AlsoToBase(const VarDescription& vd, double value);
    Text TextValue(const VarDescription& vd) override;
    void SpecifyText(const VarDescription& vd, const Text& text) override;
    void VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    int GetEDVarType(const VarDescription& vd) override;
    // The list of equation shapes for "PropertyEnum"/201, owned by the
    // component and made again on every request.
    VarEnumInfo* GetEnumInfo(VariableNameInfo& info) override;
    // The shared UNIFAC object for "UNIFAC"/100.
    Viewable* AttachedObject(const VarDescription& vd) override;
    // Commands: "Change", "AddUNIFAC_SubGroup", "DeleteUNIFAC_SubGroup",
    // "DeleteName", "AddToUserDB", "ReadFromUserDB", "Estimate", "OpenPage".
    bool Message(const Text& text) override;
    // "EquationPropPlot" (kind 6): the plot of the selected equation.
    bool GenMessage(MessageInfo& info) override;
    // Makes the five plots on the first call; later calls rename the
    // equation's curve after its shape. 1.
    int UpdatePlot();
    // Fits item id (TDep + 59 for an equation) to the points of table (T in
    // K, ascending) and, for the liquid density, vapour pressure, heat of
    // vaporisation and liquid viscosity, the model constants that go with
    // it; results are stored with status 1. 1 when the item itself was fitted.
    unsigned char RegressClearCoeff(FenwixEnums::PropertyId id, QuarnSimpleTable* table,
                                    unsigned char* fixed);
    // 1 when the component may be changed: a user component (id above 9999),
    // or, with tag set, one whose notes begin with "." + its name + "*".
    // Otherwise 0, and "CantEditComp" when report is set.
    unsigned char AllowModify(long id, unsigned char report, unsigned char tag);
    // 1 (specified) for an item the user set, 2 for any other status.
    ModifyState ToModifyState(FenwixEnums::PropertyId id) const;
    // Tells the component database manager that the user changed the component.
    void MarkEdited();
    // Y of point i of the data table on the molar or mass basis; -32767.0
    // outside the table.
    double GetValueFromTable(unsigned char mass, int i);
    // The host text "EqnProp<selected TDep>"; with cut, without the unit in brackets.
    Text GetPlotDisplayLabel(unsigned char cut);
    // The x (x set) or y axis label of the selected equation's plot; empty
    // when that plot has not been made.
    Text GetXYAxisLabel(unsigned char x);
    // Chooses the data-sheet equation and clears the fixed-coefficient flags. 1.
    int SetDataSheetInfo(double tdep);
    // Removes a name (the first that equals name exactly; name i); nothing
    // when there is none.
    void NameRemove(const Text& name);
    void NameRemove(int i);

private:
    static inline std::atomic<uint64_t> s_dataGeneration{1};
    friend class plat::QuietApply;
    // The records' items as plain values (equations and plots borrowed), and
    // a record read put into the fields: the items every binary record
    // holds, then those of the case, databank and ASCII records.
    void GatherRecord(plat::ComponentRecord& r);
    void PutRecordItems(plat::ComponentRecord& r);
    void PutCaseRecord(plat::ComponentRecord& r);
    void PutBankRecord(plat::ComponentRecord& r);
    void PutAsciiRecord(plat::AsciiComponentRecord& a);

    // The equation object of t as it is, never refreshed; null outside 0-32.
    EquationProperty* EqSlot(FenwixEnums::TDep t) const;
    // The selected and the data-sheet equation (vapour pressure for a bad setting).
    int SelectedTDep() const;
    int DataSheetTDep() const;
    // The plot that shows equation t.
    static int PlotIndexOf(int tdep);
    // Estimates constant what again (every missing item from 59 on) through
    // the component database manager; false without one.
    bool Reestimate(FenwixEnums::TInd what);
    // The held compound when the record is in COM mode, else null.
    IUnknown* Compound() const { return m_COMMode ? m_COMCompound : nullptr; }
    // The name registry unless the record is private.
    plat::ComponentNameRegistry* NameRegistry() const;
    // The compound's equation of t into the local one (no mode check).
    HRESULT ReadEquationFrom(IUnknown* c, FenwixEnums::TDep t);
    // CopyPCFromCOM on any face of the compound.
    HRESULT CopyFromCompound(IUnknown* c);
    // The two group arrays of compound c and their count; failures reported.
    HRESULT ReadCOMGroups(IUnknown* c, std::vector<int>& atomic, std::vector<int>& number, int& count) const;
    HRESULT WriteCOMGroups(IUnknown* c, const std::vector<int>& atomic, const std::vector<int>& number,
                           int count) const;
    // A bound of the equation of t (0 Tmin, 1 Tmax, 2 Pmin, 3 Pmax).
    double GetBound(FenwixEnums::TDep t, int which);
    void PutBound(FenwixEnums::TDep t, int which, double v);
    void InitFields();
    void MakeDefaultEquations();
    void DeletePlots();
    void SendChange();
    // Ends every identity put: modified bit, change message, status 2.
    void IdentityChanged(FenwixEnums::PropertyId id);
    // Appends "*" to a hypothetical's name unless it already ends in one.
    // (The id is the compound's in COM mode.)
    Text HypoName(const Text& name);
    void ReleaseCompound();

    struct UnifacGroup {
        int32_t numberGroup = 0;
        int32_t atomicGroup = 0;
    };

    unsigned char m_hold = 0;
    unsigned char m_flag1 = 0;
    unsigned char m_flag2 = 0;
    TextPList m_names{true};
    int32_t m_id = 0;
    std::array<double, FenwixEnums::TIndCount> m_constants{};
    std::array<std::unique_ptr<EquationProperty>, FenwixEnums::TDepCount> m_equations;
    Text m_formula;
    Text m_casn;
    int32_t m_dipprNumber = kEmptyInt;
    int32_t m_ddbNumber = kEmptyInt;
    int32_t m_ppdsNumber = kEmptyInt;
    int32_t m_tagNumber = kEmptyInt;
    std::array<uint8_t, kModifiedBytes> m_modified{};
    unsigned char m_globalModified = 0;
    unsigned char m_tmpModified = 0;
    std::array<uint8_t, FenwixEnums::PropertyIdCount> m_status{};
    int32_t m_nSub = 0;
    std::vector<int32_t> m_subIds;
    std::vector<double> m_subComposition;
    std::vector<double> m_subThird;
    FenwixEnums::ChemicalFamily m_family = static_cast<FenwixEnums::ChemicalFamily>(0);
    int32_t m_subFamily = 0;
    Text m_databaseName;
    std::vector<UnifacGroup> m_groups;
    int32_t m_henry = 0;
    int32_t m_availability = 0;
    int32_t m_menuPosition = 0;
    Text m_notes;
    unsigned char m_finished = 0;
    std::array<Viewable*, kPlotCount> m_plots{};
    std::array<Dim2GraphControl*, kPlotCount> m_plotSettings{};
    QuarnSimpleTable m_dataTable;
    double m_double1 = 0.0;
    std::array<unsigned char, kFixCoeffCount> m_fixCoeff{};
    QuarnSimpleTable m_workTable;
    double m_double2 = 0.0;
    // The equation kind shown (VapourPressure), then two further settings.
    int32_t m_selectedTDep = FenwixEnums::VapourPressure;
    int32_t m_setting2 = 1;
    int32_t m_setting3 = 0;
    unsigned char m_COMMode = 0;
    IUnknown* m_COMCompound = nullptr;
    unsigned char m_myPPExt = 0;
    VarEnumInfo* m_enumCache = nullptr;
    int32_t m_lastSetting = 2;
    bool m_private = false;
};

// The host type of a component: "QnPureCompObject".
extern const ObjectTypeInfo* const QnPureCompObject;
