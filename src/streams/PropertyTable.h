// Property tables: the variables of a table (independent state variables,
// component fractions, stream amounts and dependent major properties), the
// grid that walks every combination of the independent variables, flashes
// each state point on the fluid package and keeps what the table shows of
// every point in one compact store.
//
// Units: temperatures in the points and the variables are degrees Celsius
// (kelvin only while a point is flashed), pressures kPa, compositions and
// stream amounts in the table's basis (0 mole, 1 mass, 2 liquid volume
// fraction). A number that is not known holds the empty value -32767.0.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "flash/PhaseInfo.h"
#include "framework/PropertyEnums.h"
#include "nexum/HostRange.h"
#include "nexum/Text.h"
#include "components/CompName.h"
#include "streams/QuarnStreamDependent.h"

class BinaryFile;
class CompName;
class FlashControl;
class FlashInfo;
class FlashManager;
class FluidPackage;
class PropertyInfo;
class PropertyPackage;
class QuarnStream;
class Viewable;

namespace proptable {
constexpr double kEmpty = -32767.0;
constexpr int kEmptyInt = -32767;
// The bulk phase id of points, columns and the key row.
constexpr int kBulk = 10;
// The largest values the grid's variables take.
using plat::kMaxMolarEnergy;
using plat::kMaxPressureKPa;
using plat::kMaxTemperatureK;
constexpr double kMaxAmount = 1.0e12;      // a stream's share of the mixed feed
// Steps of a freed or reset variable.
constexpr int kResetSteps = 20;
// Most steps a range may have.
constexpr int kMaxSteps = 60000;
// Largest number of grid points one calculation may produce: every row is
// kept in memory (about 250 bytes a row for a ten-component gas with one
// property chosen), and each range may have up to 60000 steps.
constexpr double kMaxGridPoints = 1.0e6;
// Cases saved by builds before this one carry no version numbers in the
// records of the table, its grid, rows, points and variables.
constexpr unsigned kVersionedRecordBuild = 3620;
}  // namespace proptable

// ---------------------------------------------------------------- variables

class PropViewVariable {
public:
    enum Kind : int { Temperature = 0, Pressure = 1, PhaseFraction = 2, Enthalpy = 3, Composition = 4,
                      StreamAmount = 5, MajorProp = 6 };
    enum Mode : int { Free = 0, Fixed = 1, NotUsed = 2, Range = 3 };

    PropViewVariable(int unitType, int kind, int index = 0, int steps = 10);
    virtual ~PropViewVariable() = default;

    // The variable record; Recall reads into locals and changes nothing
    // when the record is damaged. versioned: the record carries its version.
    virtual bool Store(BinaryFile& f) const;
    virtual bool Recall(BinaryFile& f, bool versioned);
    virtual Text Name() const = 0;
    virtual int UnitType() const { return m_unitType; }
    // The host editor's variable type by kind; -32767 for kinds without one.
    virtual int EDVarType() const;
    virtual Text UnitText() const;
    virtual int Index() const { return m_index; }
    virtual int MajorProperty() const { return FenwixEnums::NumberOfMajorProperties; }
    // The values the variable takes, in the table's units (temperatures in
    // degrees Celsius); every range takes the empty value.
    virtual plat::HostRange ValidRange() const;
    bool IsValidValue(double v) const { return ValidRange().Holds(v); }
    virtual int DefaultPhase() const { return proptable::kBulk; }

    // The value at step k (see the walk of the grid).
    double Value(int k) const;
    // A first entry fixes the variable; a second makes a range with the
    // smaller value as lower bound. A value IsValidValue refuses changes
    // nothing and gives false.
    bool SetLower(double v);
    bool SetUpper(double v);
    // Empty bounds, steps 20 and the mode.
    void Reset(int mode);

    int Kind() const { return m_kind; }
    int Mode() const { return m_mode; }
    int Steps() const { return m_steps; }
    double Lower() const { return m_lower; }
    double Upper() const { return m_upper; }
    void SetMode(int m) { m_mode = m; }
    void SetSteps(int n) { m_steps = n; }
    void SetIndex(int i) { m_index = i; }
    // Mode 1 fixed or 3 range.
    bool IsSpecified() const { return m_mode == Fixed || m_mode == Range; }

protected:
    int m_unitType;
    int m_kind;
    int m_index;
    double m_upper = proptable::kEmpty;
    double m_lower = proptable::kEmpty;
    int m_steps;
    int m_mode = Free;
};

// Temperature, pressure, enthalpy or vapour fraction of the points.
class PropViewIntensiveVariable : public PropViewVariable {
public:
    PropViewIntensiveVariable(const Text& name, int unitType, int kind);
    Text Name() const override { return m_name; }
    plat::HostRange ValidRange() const override;

private:
    Text m_name;
};

// The fraction of one component of the fluid package in the table's basis.
class PropViewCompositionVariable : public PropViewVariable {
public:
    PropViewCompositionVariable(CompName* name, const int* basis, int index);
    Text Name() const override;
    Text UnitText() const override;
    plat::HostRange ValidRange() const override;
    void SetCompName(CompName* name) { m_name = name; }
    CompName* GetCompName() const { return m_name; }
    void SetBasis(const int* basis) { m_basis = basis; }

private:
    CompName* m_name;     // the fluid package's entry, not owned
    const int* m_basis;   // the table's basis, not owned
};

// The amount of one selected stream in the mixed feed of the points. It
// follows its stream: a new feed composition recalculates the owner table,
// a stream detached or destroyed removes the variable from the owner.
class PropViewStreamVariable : public PropViewVariable, public QuarnStreamDependent {
public:
    PropViewStreamVariable(Viewable* owner, QuarnStream* stream, int index);
    ~PropViewStreamVariable() override;
    PropViewStreamVariable(const PropViewStreamVariable&) = delete;
    PropViewStreamVariable& operator=(const PropViewStreamVariable&) = delete;

    Text Name() const override;
    int UnitType() const override { return 65; }
    plat::HostRange ValidRange() const override;
    void StreamHasChanged(QuarnStream* stream, const NotificationMessage& what) override;
    QuarnStream* Stream() const { return m_stream; }
    void SetStream(QuarnStream* s);

private:
    Viewable* m_owner;        // the table, not owned
    QuarnStream* m_stream;    // not owned
    Text m_streamName;        // the name of the stream, kept when it is gone
};

// One dependent major property shown in the table. A per-component property
// is copied once per component by the grid; the copy names its component.
class PropViewMPropertyVariable : public PropViewVariable {
public:
    PropViewMPropertyVariable(int majorProperty, const Text& name);
    // The per-component copy of a selected property for component i.
    PropViewMPropertyVariable(const PropViewMPropertyVariable& selected, CompName* component, int i);

    bool Store(BinaryFile& f) const override;
    bool Recall(BinaryFile& f, bool versioned) override;
    Text Name() const override;
    int MajorProperty() const override { return m_property; }
    int DefaultPhase() const override;
    bool PerComponent() const { return m_perComponent != 0; }
    const Text& PlainName() const { return m_name; }

    static int UnitTypeOf(int majorProperty);
    static bool IsPerComponent(int majorProperty);

private:
    int m_property;
    unsigned char m_perComponent;
    Text m_name;
    CompName* m_component = nullptr;  // not owned
};

// ---------------------------------------------------------------- rows

// One phase (or the bulk, phase id 10) of a grid point with its stream
// amounts and its major properties: a scalar property lives in the phase's
// property cache, the others (per-component vectors, and the Z factor in
// the first entry of its vector) in vectors of the point.
class PropTablePoint : public PhaseInfo {
public:
    static constexpr int kProperties = 30;
    PropTablePoint(int components, int streams);
    // A copy of a phase with the stream count; properties empty.
    PropTablePoint(const PhaseInfo& phase, int streams);
    // Copies the phase part and the stream amounts; properties empty.
    PropTablePoint(const PropTablePoint& o);
    PropTablePoint& operator=(const PropTablePoint&) = delete;

    int StreamCount() const { return static_cast<int>(m_amounts.size()); }
    double* Amounts() { return m_amounts.data(); }
    const double* Amounts() const { return m_amounts.data(); }
    // The storage of major property k (0-29): the cache slot, or the vector.
    double* Ref(int k);
    double RefValue(int k, int i) const;

    // The point record: counts, the phase, the stream amounts and the
    // per-component vectors. Without versions (a case of a build before
    // versioned records) the record also holds a density vector.
    bool Store(BinaryFile& f) const;
    static std::unique_ptr<PropTablePoint> Recall(BinaryFile& f, bool versioned);
    // The number of properties a point keeps as per-component vectors.
    static int VectorCount();

    // True for a property a point keeps as a per-component vector.
    static bool IsVectorProperty(int k);
    // Bytes the point holds, its own object and what it allocated.
    size_t Footprint() const;

private:
    // The vector of property k among those present, null when absent; Vector
    // makes it (filled with the empty value) when it is not there yet.
    const double* PresentVector(int k) const;
    double* Vector(int k);
    std::vector<double> m_amounts;
    // The per-component vectors of the properties calculated for this point,
    // GetCount() values each, in property order. A vector exists only once a
    // property needs it, so that a point keeps what its table shows.
    uint32_t m_vectorMask = 0;
    std::unique_ptr<double[]> m_vectorData;
};

// A grid row being calculated, the key row, or a row of an older case as it
// is read: the bulk point and one point per phase found.
struct PropTableRow {
    std::vector<std::unique_ptr<PropTablePoint>> points;
    unsigned char unsolved = 0;
    // The first point with the phase id, null without one.
    PropTablePoint* Point(int phase) const;
    // The row record (without its number of points, which the owner writes).
    bool Store(BinaryFile& f) const;
    // Reads a row of n points into a new row; null when damaged.
    static std::unique_ptr<PropTableRow> Recall(BinaryFile& f, int n, bool versioned);
};

// The calculated rows of a grid as the table shows them. Each point (the
// bulk, or one phase of a row) is its phase id and one record of doubles of
// the same width for the whole table:
//   temperature (C), pressure (kPa), phase fraction, enthalpy,
//   the stream amounts, the composition,
//   the chosen properties: one value each, or one per component for a
//   per-component property.
// Records are kept in blocks of a fixed number of points, so a growing table
// copies at most one block and a table at the grid limit stays a few hundred
// megabytes. The
// enthalpy property is the enthalpy field; a property not kept reads empty.
class PropTableData {
public:
    // An empty store of records for nc components, ns streams and the
    // properties (major property ids; repeats and the enthalpy are dropped).
    void Reset(int components, int streams, const std::vector<int>& properties);
    void Clear();
    bool HasLayout() const { return m_width > 0; }
    int Components() const { return m_components; }
    int StreamCount() const { return m_streams; }
    const std::vector<int>& Properties() const { return m_properties; }

    size_t RowCount() const { return m_unsolved.size(); }
    bool Unsolved(size_t row) const { return m_unsolved[row] != 0; }
    int PointCount(size_t row) const { return static_cast<int>(RowEnd(row) - m_rowStart[row]); }
    // The point index of point j of the row, and the first point of the row
    // with the phase id (-1 without one).
    size_t PointIndex(size_t row, int j) const { return m_rowStart[row] + static_cast<size_t>(j); }
    long FindPoint(size_t row, int phase) const;
    int Phase(size_t point) const { return m_phase[point]; }

    double Temperature(size_t point) const { return Record(point)[0]; }
    double Pressure(size_t point) const { return Record(point)[1]; }
    double PhaseFraction(size_t point) const { return Record(point)[2]; }
    double Enthalpy(size_t point) const { return Record(point)[3]; }
    double Amount(size_t point, int j) const;
    double Fraction(size_t point, int i) const;
    // Entry i of major property k (the only entry of a scalar is 0).
    double Property(size_t point, int k, int i) const;

    // Packs a row; false (nothing added) for a row without points or
    // beyond what the store can index.
    bool Append(const PropTableRow& row);
    // The row as points, with the kept properties in their places.
    PropTableRow MakeRow(size_t row) const;
    // Bytes held: the records, the row and point indexes.
    size_t Footprint() const;

    // The record: the layout, the row index, the phase ids and the point
    // records. Recall reads into a new store and replaces this one only
    // when the whole record was read.
    bool Store(BinaryFile& f) const;
    bool Recall(BinaryFile& f);

private:
    static constexpr size_t kBlockPoints = 4096;
    size_t RowEnd(size_t row) const { return row + 1 < m_rowStart.size() ? m_rowStart[row + 1] : m_points; }
    const double* Record(size_t point) const {
        return m_blocks[point / kBlockPoints].data() + (point % kBlockPoints) * static_cast<size_t>(m_width);
    }
    double* NewRecord();
    int PropertyOffset(int k) const { return (k >= 0 && k < kMaxProperty) ? m_offset[static_cast<size_t>(k)] : -1; }

    static constexpr int kMaxProperty = FenwixEnums::NumberOfMajorProperties;
    int m_components = 0;
    int m_streams = 0;
    int m_width = 0;
    std::vector<int> m_properties;
    std::array<int, kMaxProperty> m_offset{};
    std::array<int, kMaxProperty> m_span{};
    std::vector<uint32_t> m_rowStart;
    std::vector<uint8_t> m_unsolved;
    std::vector<uint8_t> m_phase;
    size_t m_points = 0;
    // Full blocks of kBlockPoints records; the last grows to that size.
    std::vector<std::vector<double>> m_blocks;
};

// One column or plot data set: a variable seen in a phase.
struct PropertyTableValue {
    PropViewVariable* variable = nullptr;
    int phase = proptable::kBulk;
    int reserved = 0;
    int number = 0;
    unsigned char hidden = 0;
};

using PropertyTableValueList = std::vector<PropertyTableValue>;
using MajorPropertyList = std::vector<PropViewMPropertyVariable*>;

// ---------------------------------------------------------------- grid

class PropViewGrid {
public:
    // Status codes of a calculation.
    enum Status : int { CalculatedOK = 0, NoDataPoints = 1, MissingVarData = 2, MissingStreamSpec = 3,
                        NoStreams = 4, NoComponents = 5, NoPropertyPackage = 6, NoFluidPackage = 7,
                        TooManyPoints = 8 };

    PropViewGrid(MajorPropertyList* selected, const int* basis);
    ~PropViewGrid();
    PropViewGrid(const PropViewGrid&) = delete;
    PropViewGrid& operator=(const PropViewGrid&) = delete;

    void SetFluidPackage(FluidPackage* fp) { m_fluidPackage = fp; }
    FluidPackage* GetFluidPackage() const { return m_fluidPackage; }

    // Clears the results, checks the variables and walks the grid.
    int Calculate();
    bool CheckVariables();
    // What keeps the variables from defining a grid, in words (empty when
    // they define one): read after CheckVariables has normalised them.
    Text MissingVariables() const;
    // Whether grid row r was solved and holds a point of the phase.
    bool HasPhase(size_t r, int phase) const;
    // Whether the column (a property and a phase) is empty in every solved
    // row that has its phase, and some row has it: a phase no row has leaves
    // its columns empty for want of the phase, not of a model.
    bool EmptyColumn(const PropertyTableValue& item) const;
    // Names in the log, as a notice, each property column (a property
    // variable and a phase the grid holds) that no solved row fills: once
    // for the package and variables it was found with.
    void NameEmptyColumns();
    // The number of points the variables ask for (product of the range
    // steps); meaningful after a successful check.
    double CountPoints() const;
    PropViewVariable* GetVariable(int number) const;
    int NumberOfVariables() const;
    void ExpandProperties(bool recalculate);
    void RebuildVariables();
    // After recall: composition variable i takes the fluid package's name
    // entry of component i, every variable the basis.
    void AttachNames();
    void SetCompositionMode(int mode);
    int CompositionMode() const { return m_compositionMode; }
    void ResetFlashObjects();
    void ClearResults();
    // A stream variable for the stream, owned by the grid; its index is its position.
    PropViewStreamVariable* AddStream(Viewable* owner, QuarnStream* stream);

    // The grid's record: variables, phase presence, composition mode, rows.
    bool Store(BinaryFile& f) const;
    // Reads the record; stream variables are made for owner with no stream
    // yet. On failure the grid keeps what it read so far and false returns.
    bool Recall(BinaryFile& f, Viewable* owner, bool versioned);

    // The key row from the fixed variables; the properties are expanded
    // again and, unless calculate is false, the grid calculated.
    void BuildKeyRow(PropTableRow& key, bool calculate = true);
    // The grid rows whose bulk holds the key's fixed values, in grid order;
    // when none does, the one entry kKeyRow: the table shows the key itself.
    static constexpr long kKeyRow = -1;
    void FilterRows(const PropTableRow& key, std::vector<long>& out) const;
    bool MatchesKey(const PropTableRow& key, size_t row) const;
    void BuildValueList(PropertyTableValueList& list) const;
    void SetRowValue(PropTableRow& row, const PropertyTableValue& item, double v) const;
    // The value of an item in a row of points (the key), or in grid row r.
    double GetRowValue(const PropTableRow& row, const PropertyTableValue& item) const;
    double GetRowValue(size_t r, const PropertyTableValue& item) const;
    double GetBulkValue(size_t r, const PropViewVariable* variable) const;

    // in (nc values, one may be empty) from one basis to another; an entry
    // that needs a missing or zero molecular weight or density is empty.
    void ConvertBasis(const double* in, double* out, int from, int to) const;

    PropViewIntensiveVariable& TemperatureVar() { return m_temperature; }
    PropViewIntensiveVariable& PressureVar() { return m_pressure; }
    PropViewIntensiveVariable& EnthalpyVar() { return m_enthalpy; }
    PropViewIntensiveVariable& PhaseFractionVar() { return m_phaseFraction; }
    std::vector<std::unique_ptr<PropViewCompositionVariable>>& Compositions() { return m_compositions; }
    std::vector<std::unique_ptr<PropViewStreamVariable>>& Streams() { return m_streams; }
    size_t RowCount() const { return m_data.RowCount(); }
    // Grid row r as points (for a look at one row; the table reads the store).
    PropTableRow Row(size_t r) const { return m_data.MakeRow(r); }
    const PropTableData& Data() const { return m_data; }
    const std::vector<std::unique_ptr<PropViewMPropertyVariable>>& Expanded() const { return m_expanded; }
    const std::array<unsigned char, 11>& PhasePresence() const { return m_presence; }
    // Flashes done by the last calculation.
    long FlashCount() const { return m_flashes; }
    // Bytes the results hold.
    size_t Footprint() const;
    // Changes whenever the results are cleared or read anew.
    long Generation() const { return m_generation; }
    // True when the last walk stopped at the host's break request.
    bool Interrupted() const { return m_interrupted; }

private:
    int ComponentCount() const { return static_cast<int>(m_compositions.size()); }
    // The name of the package's component i: the package's name entry, else
    // a copy of the component's own name that the grid keeps; null past the
    // package's components.
    CompName* NameFor(int i);
    int StreamCount() const { return static_cast<int>(m_streams.size()); }
    void GeneratePoints(PropTablePoint& point);
    enum class Target { T, P, F, H, X, Amount };
    static void SetTarget(PropTablePoint& point, Target what, int i, double v);
    void IterateVariable(PropViewVariable& variable, Target what, int i, PropTablePoint& point);
    std::unique_ptr<PropTableRow> FlashPoint(PropTablePoint& point);
    void CalcRowProperty(PropTableRow& row, int k);
    // The bulk values the phase-wise calculations leave empty: those of the
    // one phase of a single-phase row, and the mass density of a row of
    // several phases (total mass over total volume).
    void FillBulkValues(PropTableRow& row, int k) const;
    // Molar mass (kg/kmol) of a mole-fraction composition; empty when a
    // component's molecular weight is missing.
    double MolarMass(const double* x) const;
    void MixStreams(PropTablePoint& point) const;
    double StreamAmount(double x, QuarnStream* stream, int basis);
    void AddRow(std::unique_ptr<PropTableRow> row);
    // The ids of the chosen properties.
    std::vector<int> SelectedProperties() const;
    bool StopRequested();
    PropertyPackage* Package() const;
    int Basis() const { return m_basis ? *m_basis : 0; }
    bool EnsureFlashObjects();

    FluidPackage* m_fluidPackage = nullptr;       // not owned
    std::unique_ptr<FlashControl> m_flashControl;
    PropertyInfo* m_propertyInfo = nullptr;       // the package's, not owned
    std::unique_ptr<FlashInfo> m_flashInfo;
    FlashManager* m_flashManager = nullptr;       // not owned
    const int* m_basis;
    PropViewIntensiveVariable m_temperature;
    PropViewIntensiveVariable m_pressure;
    PropViewIntensiveVariable m_enthalpy;
    PropViewIntensiveVariable m_phaseFraction;
    std::vector<std::unique_ptr<PropViewCompositionVariable>> m_compositions;
    std::vector<std::unique_ptr<PropViewStreamVariable>> m_streams;
    std::vector<std::unique_ptr<CompName>> m_ownNames;  // entries the package lacks
    MajorPropertyList* m_selected;                 // the table's, not owned
    std::vector<std::unique_ptr<PropViewMPropertyVariable>> m_expanded;
    int m_compositionMode = 1;
    PropTableData m_data;
    long m_generation = 0;
    std::array<unsigned char, 11> m_presence{};
    // The empty columns already named ("variable|phase").
    std::set<std::string> m_emptyNamed;
    // Progress of a walk.
    double m_total = 0.0;
    long m_done = 0;
    long m_nextReport = 0;
    long m_reportStep = 1;
    long m_flashes = 0;
    bool m_interrupted = false;
};
