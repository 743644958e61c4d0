/*
 * Runs one property table for the host: named reads, writes and text commands become work on the
 * grid, which holds the variables and rows and does the calculating. A write goes through Specify,
 * which converts and checks it, changes a variable, the key row or a setting, and where results
 * depend on it calls Recalculate. That runs the grid and then picks out the rows matching the key.
 * Reads come back through Value, ExtraDataItem and ExtraDataValue. Axes, columns and data sets
 * know their variables by number, so once the grid rebuilds its variables, RebindColumns must run
 * before a stored pointer is used.
 */
#include "streams/PropertyViewer.h"

#include <algorithm>
#include <cmath>

#include "bramcore/CaseServices.h"
#include "bramcore/CaseManager.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/HostRange.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "nexum/Variables.h"
#include "streams/QuarnStream.h"
#include "streams/StreamManager.h"

using proptable::kBulk;
using proptable::kEmpty;
using proptable::kEmptyInt;

namespace {
using proptable::kMaxSteps;
// The host's variable type of a temperature, and the offset of degrees Celsius.
constexpr int kTemperatureType = 1;
constexpr double kCelsius = 273.15;
// The position in this list is the phase id, starting at 0 for Vapour. PhaseLabel and GetEnumInfo
// index it with ids up to kBulk, so the entries must stay in id order and reach that far.
const char* const kPhaseNames[] = {"Vapour", "Liquid1", "Liquid2", "Aqueous", "Solid", "Dense",
                                   "Stable", "Hydrate", "Wax",     "Unknown", "Bulk"};
}  // namespace

// Ids 0 to 2 have string keys of their own; the others are looked up by their entry in
// kPhaseNames. The range test comes before the array is indexed, so an id below 0 or above kBulk
// gives an empty text.
Text PropViewerTable::PhaseLabel(int phase) {
    switch (phase) {
        case 0: return FindString(Text("VapourId"));
        case 1: return FindString(Text("Liquid1ID"));
        case 2: return FindString(Text("Liquid2ID"));
        default:
            return (phase >= 0 && phase <= kBulk) ? FindString(Text(kPhaseNames[phase])) : Text();
    }
}

// Makes the table and hands back a raw pointer. With no package to be found it is returned as the
// constructor left it, with the status NoFluidPackage, and waits for a package to be attached.
Viewable* PropViewerTable::BuildPropViewerTable(Viewable* owner, const char* name) {
    auto* table = new PropViewerTable(owner, Text(name ? name : ""));
    // A new table takes the case's current fluid package (else its first),
    // as a new stream does.
    Document* doc = table->OwnerDocument();
    // A table that does not know its document yet borrows the owner's, since the package manager
    // is looked up by document.
    if (!doc && owner) doc = owner->OwnerDocument();
    Viewable* v = CaseFluidPackageManager(doc);
    // The static_cast checks nothing itself, so the object's type is tested first. Anything else
    // becomes a null manager, and the lines below then leave the package null.
    auto* manager = v && v->IsA(QnFluidPackageManagerObject) ? static_cast<FluidPackageManager*>(v) : nullptr;
    FluidPackage* package = manager ? manager->GetCurrentFluidPackage() : nullptr;
    if (!package && manager && manager->GetNumberOfFluidPackages() > 0) package = manager->GetDefaultFluidPackage();
    if (package) table->SetFluidPackage(package, 1);
    return table;
}

// The status code is the index, so the order here has to match the grid's status values: 0 is
// CalculatedOK and 8 is PropTableTooManyPoints. A code outside 0 to 8 gives an empty key, never
// null, and TextValue tests its first character.
const char* PropViewerTable::StatusKey(int status) {
    static const char* const keys[] = {"CalculatedOK",      "NoDataPoints", "MissingVarData",
                                       "MissingStreamSpec", "NoStreams",    "NoComponentsInFluidPackage",
                                       "NoPropertyPackage", "NoFluidPackage", "PropTableTooManyPoints"};
    return (status >= 0 && status <= 8) ? keys[status] : "";
}

// The grid is given the addresses of m_selected and m_basis, not their values. It therefore sees a
// later change of either without being told, and both must outlive it.
PropViewerTable::PropViewerTable(Viewable* owner, const Text& name)
    : FluidPackageDependent(owner, PropViewTableObject),
      m_grid(std::make_unique<PropViewGrid>(&m_selected, &m_basis)) {
    // The key row has to exist before the filter can compare rows with it. Nothing is calculated
    // here: the status says that the fluid package is still to come.
    m_grid->BuildKeyRow(m_key);
    m_grid->FilterRows(m_key, m_displayed);
    m_grid->BuildValueList(m_columns);
    m_status = PropViewGrid::NoFluidPackage;
    if (!name.IsEmpty()) SetName(name);
}

// Used when a case is read: RecallClassData fills in the rest later. The key still gets one bulk
// point without components, so that code reaching for its first point finds one before the recall.
PropViewerTable::PropViewerTable(ObjectInstanceInfo& info)
    : FluidPackageDependent(info), m_grid(std::make_unique<PropViewGrid>(&m_selected, &m_basis)) {
    m_key.points.push_back(std::make_unique<PropTablePoint>(0, 0));
    m_key.points[0]->SetPhaseType(kBulk);
}

// The table owns the variables in m_selected through raw pointers. The grid works on that same
// list, so it is destroyed first, while the variables still exist.
PropViewerTable::~PropViewerTable() {
    m_displayed.clear();
    m_grid.reset();
    for (PropViewMPropertyVariable* v : m_selected) delete v;
    DeletePlots();
    ReleaseChoices();
}

// The lists are reference counted, and m_choices holds the table's own reference to each. Clearing
// the slot after the release keeps a second call, or a later GetEnumInfo, from releasing the same
// list twice.
void PropViewerTable::ReleaseChoices() {
    for (VarEnumInfo*& e : m_choices) {
        if (e) e->Release();
        e = nullptr;
    }
}

// Takes the axis number by reference and leaves it empty. The number is cleared even when the grid
// no longer has a variable for it, so a stale axis cannot survive a rebuild of the variables.
void PropViewerTable::FreeAxis(int& axis) {
    if (axis == kEmptyInt) return;
    if (PropViewVariable* v = Var(axis)) v->Reset(PropViewVariable::Free);
    axis = kEmptyInt;
}

// Decides whether Specify asks the user before it empties the table. More than one displayed row
// or a chosen axis is enough; otherwise the single displayed row must show a value in a visible
// column.
bool PropViewerTable::HasEnteredData() const {
    if (m_displayed.size() > 1) return true;
    if (m_x != kEmptyInt || m_y != kEmptyInt) return true;
    if (m_displayed.empty()) return false;
    for (const PropertyTableValue& c : m_columns)
        if (!c.hidden && DisplayedValue(0, c) != kEmpty) return true;
    return false;
}

// For changes that keep the variables and the layout, such as a new bound or basis. The filter
// must run after the calculation, because m_displayed holds row numbers of the grid and those
// belong to the rows just made. The columns are not rebuilt.
void PropViewerTable::Recalculate() {
    m_status = m_grid->Calculate();
    Refilter();
    m_plotOutOfDate = 1;
}

// The variables are checked first, so that the calculation's own check finds
// them settled: three intensive values fixed, enthalpy and vapour fraction
// among them, take two checks.
void PropViewerTable::CalculateSettled() {
    (void)m_grid->CheckVariables();
    // Calculates only; callers refilter afterwards, since the displayed row numbers still refer to
    // the rows from before.
    m_status = m_grid->Calculate();
}

void PropViewerTable::Refilter() {
    m_grid->FilterRows(m_key, m_displayed);
}

// Columns and data sets follow their variable numbers after the grid's
// variables were rebuilt.
void PropViewerTable::RebindColumns() {
    // A number the grid no longer knows leaves a null variable in the entry, so code that uses
    // c.variable has to test it first.
    for (PropertyTableValue& c : m_columns) c.variable = Var(c.number);
    for (PropertyTableValue& d : m_dataSets) d.variable = Var(d.number);
}

// Returns the table to an unset layout: no axes, no data sets, slice 0, a fresh key row, then a
// calculation with new columns. The old columns are needed until their variables are freed, so the
// value list is rebuilt last.
void PropViewerTable::ResetLayout() {
    // The grid's variables may have been rebuilt (streams removed, the
    // components changed): columns and data sets find theirs by number
    // before any is touched.
    RebindColumns();
    FreeAxis(m_x);
    FreeAxis(m_y);
    // Only visible columns free their variables here. The pointer test covers columns whose number
    // found no variable when they were rebound above.
    for (const PropertyTableValue& c : m_columns)
        if (!c.hidden && c.variable) c.variable->Reset(PropViewVariable::Free);
    m_dataSets.clear();
    m_slice = 0;
    m_grid->BuildKeyRow(m_key, false);
    CalculateSettled();
    Refilter();
    m_grid->BuildValueList(m_columns);
    m_plotOutOfDate = 1;
}

// How much is redone depends on the change. A new package or component list invalidates the
// variables, so the user's layout is reset; a changed property package or parameter keeps the
// layout and only calculates the rows again.
void PropViewerTable::FluidPackageChanged(const ChangeMessage& message) {
    switch (message) {
        case Attached:
            m_grid->SetFluidPackage(GetFluidPackage());
            m_grid->RebuildVariables();
            ResetLayout();  // calculates
            break;
        case PropertyPackageChanged:
            // The flash objects are dropped before the calculation, so that it does not run on
            // ones set up for the earlier property package.
            m_grid->ResetFlashObjects();
            Recalculate();
            break;
        case ComponentsChanged:
            m_grid->RebuildVariables();
            ResetLayout();  // calculates
            break;
        case InteractionParameters:
        case MaxPhases:
        case ComponentChanged:
            Recalculate();
            break;
        default:
            break;
    }
}

// Counts visible columns only, because the host's column index skips hidden ones. With hidden
// flags 0, 1, 0 and i = 1, the first column lowers i to 0, the second is passed over without
// counting, and the third is returned. The pointer leads into m_columns and is invalid once a
// column is inserted or erased.
const PropertyTableValue* PropViewerTable::VisibleColumn(int i) const {
    if (i < 0) return nullptr;
    for (const PropertyTableValue& c : m_columns)
        if (!c.hidden && i-- == 0) return &c;
    return nullptr;
}

// Writes Y's value at the current slice into the key row's bulk entry, so that the next filter
// shows the rows of that slice. It does not filter by itself: callers follow it with Refilter or
// Recalculate. Without a Y axis nothing happens.
void PropViewerTable::MoveKeyToSlice() {
    PropViewVariable* y = Var(m_y);
    if (!y) return;
    PropertyTableValue item{y, kBulk, 0, m_y, 0};
    m_grid->SetRowValue(m_key, item, y->Value(m_slice));
}

// Both axes get the same count, whichever one was edited. Either may be null when only one axis is
// chosen.
void PropViewerTable::SetSteps(PropViewVariable* first, PropViewVariable* second, int steps) {
    steps = std::min(steps, kMaxSteps);
    if (first) first->SetSteps(steps);
    if (second) second->SetSteps(steps);
}

// Tests a step count without keeping it: whatever the answer, the variables end with the steps
// they had. The caller applies the count with SetSteps after a true result.
bool PropViewerTable::StepsAccepted(const VarDescription& vd, PropViewVariable* first, PropViewVariable* second,
                                    double steps) {
    const plat::HostRange range = plat::HostRange::Whole(2, kMaxSteps);
    // The range test is written in the negative so that NaN fails it as well. It must come before
    // the cast to int below, which is undefined for a number that does not fit; a fraction such as
    // 2.5 is caught by the floor test.
    if (!(steps >= 2.0 && steps <= 2147483647.0) || steps != std::floor(steps)) {
        plat::RefuseHostValue(*this, vd, steps, range.Describe());
        return false;
    }
    // The grid the new steps give, counted before anything changes.
    const int n = static_cast<int>(steps);
    const int oldFirst = first ? first->Steps() : 0, oldSecond = second ? second->Steps() : 0;
    if (first) first->SetSteps(n);
    if (second) second->SetSteps(n);
    // CountPoints works from the variables as they stand, so the new count is put in for this one
    // call and the old steps are restored before any return.
    const double points = m_grid->CountPoints();
    if (first) first->SetSteps(oldFirst);
    if (second) second->SetSteps(oldSecond);
    // The size of the whole grid is tested before the limit for one axis. A count that breaks both
    // is therefore reported as too many points, while one above kMaxSteps whose grid would still
    // fit gets the range message.
    if (points > proptable::kMaxGridPoints) {
        ErrorMsg(Text("PropTableTooManyPoints"), static_cast<long>(proptable::kMaxGridPoints));
        return false;
    }
    if (n > kMaxSteps) {
        plat::RefuseHostValue(*this, vd, steps, range.Describe());
        return false;
    }
    return true;
}

// Makes a variable the X axis and frees the one that was X before. An unknown number, or the
// present X again, changes nothing, so the bounds already entered stay.
void PropViewerTable::ChooseX(int number) {
    PropViewVariable* v = Var(number);
    if (!v || number == m_x) return;
    if (m_x != kEmptyInt && m_x != number)
        if (PropViewVariable* old = Var(m_x)) old->Reset(PropViewVariable::Free);
    m_x = number;
    v->SetMode(PropViewVariable::Range);
    // The new axis takes over Y's step count, which keeps both axes on the same number of steps,
    // as SetSteps does.
    if (PropViewVariable* y = Var(m_y)) v->SetSteps(std::min(y->Steps(), kMaxSteps));
    // The axis is not a fixed value of the key.
    PropertyTableValue item{v, kBulk, 0, number, 0};
    m_grid->SetRowValue(m_key, item, kEmpty);
    // The variables are normalised; the table is calculated once bounds come.
    (void)m_grid->CheckVariables();
    Refilter();
    m_plotOutOfDate = 1;
}

// Works like ChooseX, but also refuses the variable that is already X. The rows are shown one Y
// value at a time, so the choice starts again at slice 0.
void PropViewerTable::ChooseY(int number) {
    PropViewVariable* v = Var(number);
    if (!v || number == m_x || number == m_y) return;
    if (m_y != kEmptyInt && m_y != number)
        if (PropViewVariable* old = Var(m_y)) old->Reset(PropViewVariable::Free);
    m_y = number;
    m_slice = 0;
    v->SetMode(PropViewVariable::Range);
    if (PropViewVariable* x = Var(m_x)) v->SetSteps(std::min(x->Steps(), kMaxSteps));
    // Where X is cleared from the key, Y is written into it. This has to follow the new mode,
    // steps and slice, since they determine the value that is written.
    MoveKeyToSlice();
    (void)m_grid->CheckVariables();
    Refilter();
    m_plotOutOfDate = 1;
}

// Finds the column, axis or data set behind an ExtraData entry. True means the entry's type comes
// from item.variable, which may still be null when no axis or column is there. The step counts 302
// and 305 give false, so they take the base class's type although ExtraDataValue answers them.
bool PropViewerTable::ExtraDataItem(const VarDescription& vd, PropertyTableValue& item) const {
    const int n = vd.Number(), i = vd.Offset(1), k = vd.Offset(3);
    item = PropertyTableValue{};
    switch (n) {
        case 300:
        case 301:
            item.variable = Var(m_x);
            return true;
        case 303:
        case 304:
        case 306:
            item.variable = Var(m_y);
            return true;
        case 310:
        case 313:
            if (const PropertyTableValue* c = VisibleColumn(i)) item = *c;
            return true;
        case 311:
            // For 311 the first index selects the series: 0 is X, 1 is Y, and 2 is the plot data
            // set given by the third index.
            if (i == 0)
                item.variable = Var(m_x);
            else if (i == 1)
                item.variable = Var(m_y);
            else if (i == 2 && k >= 0 && k < static_cast<int>(m_dataSets.size()))
                item = m_dataSets[static_cast<size_t>(k)];
            else
                return false;
            return true;
        // One slice of the grid: the X values (312 [s][j]) and plot data
        // set k's values (320 [s][j][k]) of the rows of Y's value s.
        case 312:
            item.variable = Var(m_x);
            return true;
        case 320:
            if (k < 0 || k >= static_cast<int>(m_dataSets.size())) return false;
            item = m_dataSets[static_cast<size_t>(k)];
            return true;
        default:
            return false;
    }
}

// Gives the grid rows that belong to Y's step s, in grid order. The slices are worked out together
// and cached, so reading a plot point by point does not scan the grid each time. The reference
// points into the cache and is good only until a later call rebuilds it; without Y, or for a step
// outside its range, it is an empty list.
const std::vector<size_t>& PropViewerTable::SliceRows(int s) const {
    static const std::vector<size_t> none;
    PropViewVariable* y = Var(m_y);
    if (!y || s < 0 || s >= y->Steps()) return none;
    SliceCache& c = m_sliceCache;
    // Everything the slices depend on is compared: which variable Y is, its range, and the rows.
    // The generation is needed besides the row count, because a new calculation can give the same
    // number of rows with other values.
    if (c.number != m_y || c.kind != y->Kind() || c.index != y->Index() || c.mode != y->Mode() ||
        c.steps != y->Steps() || c.lower != y->Lower() || c.upper != y->Upper() ||
        c.rows != m_grid->RowCount() || c.generation != m_grid->Generation()) {
        c = SliceCache{m_y, y->Kind(), y->Index(), y->Mode(), y->Steps(), y->Lower(), y->Upper(),
                       m_grid->RowCount(), m_grid->Generation(), {}};
        c.slices.resize(static_cast<size_t>(y->Steps()));
        std::vector<double> values(c.slices.size());
        for (size_t k = 0; k < values.size(); ++k) values[k] = y->Value(static_cast<int>(k));
        for (size_t r = 0; r < c.rows; ++r) {
            // A row with no bulk value for Y belongs to no slice.
            const double v = m_grid->GetBulkValue(r, y);
            if (v == kEmpty) continue;
            // The nearest step and its neighbours are the only candidates
            // on a range; a single value is the one candidate.
            size_t from = 0, to = values.size();
            if (values.size() > 1 && y->Upper() != y->Lower()) {
                // The position of v on the Y scale, counted in steps. With bounds 0 and 100, 11
                // steps and v = 30, it is 30 * 10 / 100 = 3, so only steps 2, 3 and 4 are compared
                // below. Equal bounds would divide by zero and are kept out by the test above.
                const double at =
                    (v - y->Lower()) * static_cast<double>(values.size() - 1) / (y->Upper() - y->Lower());
                // Tested before rounding, because lround has no usable result for a value that is
                // not finite or does not fit a long. A row this far outside the range matches no
                // step.
                if (!std::isfinite(at) || at < -1.0 || at > static_cast<double>(values.size())) continue;
                const long k0 = std::lround(at);
                from = static_cast<size_t>(std::max(0L, k0 - 1));
                to = static_cast<size_t>(std::min(static_cast<long>(values.size()), k0 + 2));
            }
            for (size_t k = from; k < to; ++k) {
                const double ys = values[k];
                // The tolerance is relative for large values and absolute for small ones: 5e-7
                // around a step of 500, 1e-9 around 0.5. After a match the loop stops, so a row is
                // placed in one slice at most.
                if (ys != kEmpty && std::fabs(v - ys) <= 1e-9 * std::max(1.0, std::fabs(ys))) {
                    c.slices[k].push_back(r);
                    break;
                }
            }
        }
    }
    return c.slices[static_cast<size_t>(s)];
}

// An entry of m_displayed is either a grid row number or kKeyRow, which stands for the key row
// itself. That marker has to be tested before the number is used as a row index. A j past the
// displayed rows gives the empty value.
double PropViewerTable::DisplayedValue(size_t j, const PropertyTableValue& item) const {
    if (j >= m_displayed.size()) return kEmpty;
    const long r = m_displayed[j];
    return r == PropViewGrid::kKeyRow ? m_grid->GetRowValue(m_key, item)
                                      : m_grid->GetRowValue(static_cast<size_t>(r), item);
}

// An entry of this table without a variable has the empty type. That never equals the temperature
// type, so no conversion is applied to it.
int PropViewerTable::EDVarType(const VarDescription& vd, bool shown, const PropertyTableValue& item) {
    if (!shown) return FluidPackageDependent::GetEDVarType(vd);
    return item.variable ? item.variable->EDVarType() : kEmptyInt;
}

// Returns the value as the table keeps it, temperatures in degrees Celsius; Value does the
// conversion. The second index is a row, but its meaning depends on the number: a displayed row
// for 310, a grid row for 311 and 313, a place within one slice for 312 and 320.
double PropViewerTable::ExtraDataValue(const VarDescription& vd, const PropertyTableValue& item) const {
    const int n = vd.Number(), j = vd.Offset(2);
    const PropViewVariable* v = item.variable;
    switch (n) {
        case 300:
        case 303:
            return v ? v->Lower() : kEmpty;
        case 301:
        case 304:
            return v ? v->Upper() : kEmpty;
        case 302: {
            PropViewVariable* x = Var(m_x);
            return x ? x->Steps() : kEmpty;
        }
        case 305: {
            PropViewVariable* y = Var(m_y);
            return y ? y->Steps() : kEmpty;
        }
        case 306:
            return m_grid->GetRowValue(m_key, item);
        case 310:
            return j < 0 ? kEmpty : DisplayedValue(static_cast<size_t>(j), item);
        case 311:
        case 313:
            // The X value, the Y value or a plot data set's value of grid row
            // j (311), or visible column i's value there (313).
            if (j < 0 || static_cast<size_t>(j) >= m_grid->RowCount()) return kEmpty;
            return m_grid->GetRowValue(static_cast<size_t>(j), item);
        case 312:
        case 320: {
            // Here the first index is the slice and j counts within it; rows[j] turns that into
            // the grid row to read.
            const std::vector<size_t>& rows = SliceRows(vd.Offset(1));
            if (j < 0 || j >= static_cast<int>(rows.size())) return kEmpty;
            return m_grid->GetRowValue(rows[static_cast<size_t>(j)], item);
        }
        default:
            return kEmpty;
    }
}

// Answers the table's own entries by name and number. Whatever is not matched falls through to the
// base class, so a new number must be handled above that last line.
double PropViewerTable::Value(const VarDescription& vd) {
    const int n = vd.Number(), i = vd.Offset(1);
    if (vd.VariableIs("Basis") && n == 300) return m_basis;
    if (vd.VariableIs("Boolean")) {
        switch (n) {
            case 300: return m_threeD;
            case 302: return m_grid->CompositionMode();
            case 303: return m_x != kEmptyInt ? 1 : 0;
            case 304: return m_y != kEmptyInt ? 1 : 0;
            case 305: return (i >= 0 && i < static_cast<int>(m_columns.size())) ? m_columns[static_cast<size_t>(i)].hidden : kEmpty;
            case 306: return m_status == 0 ? 1 : 0;
            case 307: return m_dataSets.size() == 1 ? 1 : 0;
            default: break;
        }
    }
    if (vd.VariableIs("Selection")) {
        if (n == 300) return m_propertyChoice;
        if (n == 301) return m_currentColumn;
        if (n == 302) return m_currentDataSet;
    }
    if (vd.VariableIs("Enum")) {
        if (n == 300) return m_x;
        if (n == 301) return m_y;
        // The list is picked before the number is known to be one of these; it is used only inside
        // the test that follows. Numbers 303 and 305 give a variable number, 304 and 306 a phase.
        const PropertyTableValueList& list = (n == 303 || n == 304) ? m_columns : m_dataSets;
        if (n >= 303 && n <= 306) {
            if (i < 0 || i >= static_cast<int>(list.size())) return kEmpty;
            const PropertyTableValue& c = list[static_cast<size_t>(i)];
            return (n == 303 || n == 305) ? c.number : c.phase;
        }
    }
    if (vd.VariableIs("ExtraData") && ((n >= 300 && n <= 306) || (n >= 310 && n <= 313) || n == 320)) {
        // The table keeps temperatures in degrees Celsius; the host reads
        // every temperature in kelvin.
        PropertyTableValue item;
        const bool shown = ExtraDataItem(vd, item);
        const double v = ExtraDataValue(vd, item);
        // The empty value is tested first, since adding the offset would turn the marker into an
        // ordinary number. A stored 25 is returned as 298.15.
        return (v != kEmpty && EDVarType(vd, shown, item) == kTemperatureType) ? v + kCelsius : v;
    }
    return FluidPackageDependent::Value(vd);
}

// Takes a number from the host in a fixed order: convert a temperature, check the indexes, check
// the value, and only then change the table. A temperature of 298.15 is handled as 25 from the
// first step on, so the limits and messages below are in degrees Celsius. Entries not handled here
// go on to the base class.
void PropViewerTable::Specify(const VarDescription& vd, double value) {
    const int n = vd.Number(), i = vd.Offset(1);
    // A temperature comes in kelvin; the table keeps degrees Celsius.
    if (vd.VariableIs("ExtraData") && value != kEmpty && GetEDVarType(vd) == kTemperatureType)
        value -= kCelsius;
    PropViewVariable* x = Var(m_x);
    PropViewVariable* y = Var(m_y);
    // Every number is checked as the host gave it (a temperature once in
    // degrees Celsius) before it is converted or stored; a refused one
    // leaves the table as it was.
    using plat::HostRange;
    int iv = 0;
    const auto acceptInt = [&](const HostRange& range) { return plat::AcceptHostInt(*this, vd, value, range, iv); };
    // Checks the value against a choice list whose number may differ from the entry's own: a data
    // set's variable (305) is checked against the list of 303. The list is built afresh by
    // GetEnumInfo, so it reflects the present variables and axes.
    const auto acceptChoice = [&](int listNumber) {
        VariableNameInfo info(vd, TypeInfo());
        info.SetOffset(0, listNumber);
        return plat::AcceptHostChoice(*this, vd, value, GetEnumInfo(info), iv);
    };
    // A column, row, plot data set or stream the table does not have takes
    // nothing. A value in the grid is set on its column (every row takes it),
    // so its row need only be one of the table's, or 0 before it has any.
    if (vd.VariableIs("ExtraData") && n == 310) {
        // The first index of 310 counts visible columns, as VisibleColumn does, so the limit must
        // leave out the hidden ones too.
        int visible = 0;
        for (const PropertyTableValue& c : m_columns) visible += c.hidden ? 0 : 1;
        const int rows = std::max(static_cast<int>(m_displayed.size()), 1), j = vd.Offset(2);
        if (i < 0 || i >= visible)
            return plat::RefuseHostValue(*this, vd, i,
                                         Text::Format("a visible column from 0 to %d", visible - 1));
        if (j != kEmptyInt && (j < 0 || j >= rows))
            return plat::RefuseHostValue(*this, vd, j, Text::Format("a row from 0 to %d", rows - 1));
    } else if (!plat::AcceptHostIndexes(*this, vd)) {
        return;
    }
    if (vd.VariableIs("Basis") && n == 300) {
        if (!plat::AcceptHostEnum(*this, vd, value, iv)) return;
        // The grid reads the basis through the address it was given, so the new value must be
        // stored before the calculation starts.
        m_basis = iv;
        Recalculate();
        return;
    }
    if (vd.VariableIs("Boolean") && (n == 300 || n == 302 || n == 305) && !acceptInt(HostRange::Flag())) return;
    if (vd.VariableIs("Boolean") && (n == 300 || n == 302)) {
        // Switching the plot kind or the composition mode empties the table:
        // the user confirms when it holds data.
        const bool asked = HasEnteredData();
        // An empty table is changed without a question. When the user declines, the setting stays
        // as it was and the answer only marks the plot for renewal.
        if (asked && ResponseMsg(Text("DeletePropertyTableInfo"), 2) != 1) {
            m_plotOutOfDate = 1;
            return;
        }
        if (n == 300) {
            m_threeD = iv ? 1 : 0;
            // Without a third dimension there is no Y axis: its variable is freed and its value
            // taken out of the key, which would otherwise go on filtering the rows by it.
            if (!m_threeD && y) {
                y->Reset(PropViewVariable::Free);
                PropertyTableValue item{y, kBulk, 0, m_y, 0};
                m_grid->SetRowValue(m_key, item, kEmpty);
            }
            // A chosen Y counts as entered data, so when the block above has run this reset runs
            // as well and clears m_y. A table without data keeps its layout.
            if (asked) ResetLayout();
        } else {
            m_grid->SetCompositionMode(iv);
            // The variables changed: the layout follows them.
            ResetLayout();
            FluidPackageDependent::Message(Text("CloseView StreamSelector"));
        }
        m_plotOutOfDate = 1;
        return;
    }
    if (vd.VariableIs("Boolean") && n == 305) {
        if (i < 0) return plat::RefuseHostValue(*this, vd, i, Text("a column of the table"));
        m_columns[static_cast<size_t>(i)].hidden = iv ? 1 : 0;
        return;
    }
    if (vd.VariableIs("Selection") && n >= 300 && n <= 302) {
        if (n == 300) {
            // A major property of the list "AddProperty" adds from.
            if (!plat::AcceptHostEnum(*this, vd, value, iv)) return;
            m_propertyChoice = iv;
            m_plotOutOfDate = 1;
            return;
        }
        const int count = static_cast<int>(n == 301 ? m_columns.size() : m_dataSets.size());
        // With four columns, 0 to 3 are accepted. An empty list still gives the range 0 to 0, so
        // the selection can rest at 0 before there is anything to select.
        if (!acceptInt(HostRange::Whole(0, std::max(count - 1, 0)))) return;
        (n == 301 ? m_currentColumn : m_currentDataSet) = iv;
        return;
    }
    if (vd.VariableIs("Enum") && n >= 300 && n <= 306 && n != 302) {
        // A variable number of its choice list (X and Y exclude each
        // other), or a phase id.
        if (n == 304 || n == 306 ? !acceptInt(HostRange::Whole(0, kBulk)) : !acceptChoice(n == 305 ? 303 : n)) return;
        if (n == 300) { ChooseX(iv); return; }
        if (n == 301) { ChooseY(iv); return; }
        if (n == 303 || n == 304) {
            if (i < 0 || i >= static_cast<int>(m_columns.size()))
                return plat::RefuseHostValue(*this, vd, i, Text("a column of the table"));
            // The number and the variable pointer describe the same thing and have to change
            // together; the number alone survives a rebuild of the variables.
            PropertyTableValue& c = m_columns[static_cast<size_t>(i)];
            if (n == 303) { c.number = iv; c.variable = Var(iv); }
            else c.phase = iv;
            return;
        }
        if (n == 305 || n == 306) {
            if (i < 0) return plat::RefuseHostValue(*this, vd, i, Text("a plot data set of the table"));
            // An index past the end adds a data set, and Dimensions offers one extra place for it.
            // With two sets, index 2 creates the third, shown for its variable's default phase
            // until 306 sets another.
            if (n == 305 && i >= static_cast<int>(m_dataSets.size())) {
                PropViewVariable* v = Var(iv);
                if (!v) return plat::RefuseHostValue(*this, vd, value, Text("a variable of the table"));
                m_dataSets.push_back(PropertyTableValue{v, v->DefaultPhase(), 0, iv, 0});
            } else {
                PropertyTableValue& d = m_dataSets[static_cast<size_t>(i)];
                if (n == 305) { d.number = iv; d.variable = Var(iv); }
                else d.phase = iv;
            }
            m_plotOutOfDate = 1;
            return;
        }
    }
    if (vd.VariableIs("ExtraData")) {
        switch (n) {
            // A bound the axis variable refuses, or a step count that is no
            // whole number from 2 to the most a table takes, changes nothing.
            case 300:
            case 301:
            case 303:
            case 304: {
                // Numbers 300 and 301 are X's lower and upper bound, 303 and 304 are Y's.
                PropViewVariable* axis = n <= 301 ? x : y;
                if (!axis)
                    return plat::RefuseHostValue(*this, vd, value,
                                                 Text(n <= 301 ? "an X variable chosen first (:Enum.300)"
                                                               : "a Y variable chosen first (:Enum.301)"));
                if (!plat::AcceptHostValue(*this, vd, value, axis->ValidRange())) return;
                // A bound that crosses the other one given is refused, not
                // swapped with it: the user set the other one on purpose.
                const bool lower = n == 300 || n == 303;
                const double other = lower ? axis->Upper() : axis->Lower();
                // Only a range with both bounds given can be crossed. With bounds 20 and 100, a
                // lower bound of 120 is refused, while 100 is accepted because equal bounds are
                // allowed.
                if (axis->Mode() == PropViewVariable::Range && value != kEmpty && other != kEmpty &&
                    (lower ? value > other : value < other)) {
                    const bool celsius = GetEDVarType(vd) == kTemperatureType;
                    return plat::RefuseHostValue(
                        *this, vd, value,
                        Text::Format(lower ? "at most the upper bound, %.10g" : "at least the lower bound, %.10g",
                                     other) +
                            Text(celsius ? " C" : ""));
                }
                (void)(lower ? axis->SetLower(value) : axis->SetUpper(value));
                // A new Y bound shifts the values of its steps, so the key must get the slice's
                // new value before Recalculate filters the rows by it.
                if (n >= 303) MoveKeyToSlice();
                Recalculate();
                return;
            }
            case 302:
            case 305:
                // The edited axis is passed first and the other one second, but both receive the
                // count. The value is known to be whole and within kMaxSteps afterwards, so the
                // cast on the next line loses nothing.
                if (!StepsAccepted(vd, n == 302 ? x : y, n == 302 ? y : x, value)) return;
                SetSteps(n == 302 ? x : y, n == 302 ? y : x, static_cast<int>(value));
                // With fewer steps the old slice may no longer exist, so the view goes back to the
                // first one before the key is rewritten.
                m_slice = 0;
                MoveKeyToSlice();
                Recalculate();
                return;
            case 310: {
                const PropertyTableValue* c = VisibleColumn(i);
                if (!c || !c->variable) return plat::RefuseHostValue(*this, vd, value, Text("none: no variable"));
                PropViewVariable* v = c->variable;
                // The columns of the selected properties are results of the calculation and accept
                // no entry.
                if (v->Kind() == PropViewVariable::MajorProp)
                    return plat::RefuseHostValue(*this, vd, value, Text("none: the column is calculated"));
                // An empty entry frees the variable; a value it takes fixes it.
                if (!plat::AcceptHostValue(*this, vd, value, v->ValidRange())) return;
                v->Reset(PropViewVariable::Free);
                if (value != kEmpty) v->SetLower(value);
                PropertyTableValue key{v, c->phase, 0, c->number, 0};
                // The key row gets the same value as the variable, the empty one included. Left at
                // the old value, it would be compared with rows calculated for the new one.
                m_grid->SetRowValue(m_key, key, value);
                Recalculate();
                return;
            }
            default: break;
        }
    }
    if (vd.VariableIs("PageNumber")) {
        // A new page: the table's editing views close.
        for (const char* view :
             {"CloseView StreamSelector", "CloseView PropertySelector", "CloseView EditTableLayout"})
            FluidPackageDependent::Message(Text(view));
        if (m_control3D) {
            FluidPackageDependent::Message(Text("CloseView DimThreeCtrlView"));
            FluidPackageDependent::Message(Text("CloseView DimThreeColourlView"));
        }
    }
    // A page change arrives here as well: closing the views above does not replace what the base
    // class does with it.
    FluidPackageDependent::Specify(vd, value);
}

void PropViewerTable::SpecifyText(const VarDescription& vd, const Text& text) {
    if (vd.VariableIs("Notes") && vd.Number() == 400) {
        m_notes = text;
        return;
    }
    // The names of the streams, the Y variable, the columns and their
    // headers and the axis names are shown, not taken (nor is the table
    // renamed through them).
    if (vd.VariableIs("Name") && vd.Number() >= 300 && vd.Number() <= 313) {
        plat::WriteNotTaken();
        return;
    }
    FluidPackageDependent::SpecifyText(vd, text);
}

// Produces the texts the host shows for the table. For the status, the two cases with details come
// first; when there is nothing to name they fall through to the plain text of the status code.
Text PropViewerTable::TextValue(const VarDescription& vd) {
    const int n = vd.Number(), i = vd.Offset(1);
    if (vd.VariableIs("Status") && n == 300) {
        // A grid the variables do not define says what is missing; a
        // calculated one names the columns no model of the package fills.
        if (m_status == PropViewGrid::MissingVarData) {
            const Text what = m_grid->MissingVariables();
            if (!what.IsEmpty()) return FormattedText(Text("MissingVarDataWhat"), what.str());
        }
        if (m_status == PropViewGrid::CalculatedOK) {
            const Text empty = EmptyColumns();
            if (!empty.IsEmpty()) return FormattedText(Text("PropTableColumnsEmpty"), empty.str());
        }
        const char* key = StatusKey(m_status);
        return *key ? FindString(Text(key)) : Text();
    }
    if (vd.VariableIs("Notes") && n == 400) return m_notes;
    if (vd.VariableIs("Name") && n == 300) {
        auto& s = m_grid->Streams();
        return (i >= 0 && i < static_cast<int>(s.size())) ? s[static_cast<size_t>(i)]->Name() : Text();
    }
    if (vd.VariableIs("Name") && n == 301) return Var(m_y) ? Var(m_y)->Name() : Text();
    if (vd.VariableIs("Name") && n == 311) {
        const PropViewVariable* axis = i == 0 ? Var(m_x) : i == 1 ? Var(m_y) : nullptr;
        return axis ? axis->Name() : Text();
    }
    if (vd.VariableIs("Name") && (n == 310 || n == 313)) {
        const PropertyTableValue* c = VisibleColumn(i);
        if (!c || !c->variable) return Text();
        Text header;
        // A bulk column has no prefix. A vapour column gets the phase label in front, as in
        // "[Vapour]: " followed by the variable's name.
        if (c->phase != kBulk) header = Text("[") + PhaseLabel(c->phase) + Text("]: ");
        header = header + c->variable->Name();
        const Text unit = c->variable->UnitText();
        if (i >= 4 && !unit.IsEmpty()) header = header + Text(" [") + unit + Text("]: ");
        return header;
    }
    if (vd.VariableIs("Point") && n == 300) return Text::Format("%d", i);
    if (vd.VariableIs("Property") && n == 300)
        return (i >= 0 && i < static_cast<int>(m_selected.size())) ? m_selected[static_cast<size_t>(i)]->PlainName()
                                                                  : Text();
    return FluidPackageDependent::TextValue(vd);
}

// Lists, separated by commas, the visible property columns in which the grid finds no value.
// TextValue asks for it only after a successful calculation, when an empty column says something
// about the package and not about missing input.
Text PropViewerTable::EmptyColumns() const {
    std::string names;
    for (const PropertyTableValue& c : m_columns) {
        if (c.hidden || !c.variable || c.variable->Kind() != PropViewVariable::MajorProp) continue;
        if (!m_grid->EmptyColumn(c)) continue;
        std::string title = c.phase != kBulk ? "[" + PhaseLabel(c.phase).str() + "] " : std::string();
        names += (names.empty() ? "" : ", ") + title + c.variable->Name().str();
    }
    return Text(names);
}

// Tells the host how many entries an array has. These sizes must agree with the indexes that the
// reads and writes accept: the columns of 310 and 313 count visible ones only, while the column
// settings count hidden ones too.
void PropViewerTable::Dimensions(const VarDescription& vd, DimInfo& dims) {
    const int n = vd.Number();
    int visible = 0;
    for (const PropertyTableValue& c : m_columns) visible += c.hidden ? 0 : 1;
    if (vd.VariableIs("ExtraData") && n == 310) {
        dims.AddDim(visible);
        dims.AddDim(static_cast<int>(m_displayed.size()));
        return;
    }
    if (vd.VariableIs("ExtraData") && n == 311) { dims.AddDim(static_cast<int>(m_grid->RowCount())); return; }
    if (vd.VariableIs("ExtraData") && n == 313) {
        dims.AddDim(visible);
        dims.AddDim(static_cast<int>(m_grid->RowCount()));
        return;
    }
    if (vd.VariableIs("Name") && n == 311) { dims.AddDim(2); return; }
    if (vd.VariableIs("ExtraData") && (n == 312 || n == 320)) {
        // The size depends on the first index, the slice, because slices can hold different
        // numbers of rows. Asking for it fills the slice cache that the reads then use.
        dims.AddDim(static_cast<int>(SliceRows(vd.Offset(1)).size()));
        return;
    }
    if (vd.VariableIs("Name") && (n == 310 || n == 313)) { dims.AddDim(visible); return; }
    if (vd.VariableIs("Name") && n == 300) { dims.AddDim(static_cast<int>(m_grid->Streams().size())); return; }
    if ((vd.VariableIs("Enum") && (n == 303 || n == 304)) || (vd.VariableIs("Boolean") && n == 305) ||
        (vd.VariableIs("Name") && n == 302)) {
        dims.AddDim(static_cast<int>(m_columns.size()));
        return;
    }
    // One place more than there are sets: writing to that last place is how the host adds a data
    // set.
    if (vd.VariableIs("Enum") && n == 305) { dims.AddDim(static_cast<int>(m_dataSets.size()) + 1); return; }
    if (vd.VariableIs("Enum") && n == 306) { dims.AddDim(static_cast<int>(m_dataSets.size())); return; }
    if (vd.VariableIs("Property") && n == 300) { dims.AddDim(static_cast<int>(m_selected.size())); return; }
    if (vd.ObjectIs(QuarnStreamObject) && n == 300) {
        dims.AddDim(static_cast<int>(PackageStreams().size()));
        return;
    }
    FluidPackageDependent::Dimensions(vd, dims);
}

// The case's streams that use the same fluid package as the table, in the stream manager's order.
// That position is the index AttachedObject takes. Without a package or a stream manager the list
// is empty; the streams are not owned by it.
std::vector<QuarnStream*> PropViewerTable::PackageStreams() const {
    std::vector<QuarnStream*> out;
    FluidPackage* fp = GetFluidPackage();
    if (!fp || !CaseStreamManager(OwnerDocument())) return out;
    for (int i = 0; i < StreamManager::NumberOfGlobalStreams(); ++i) {
        QuarnStream* s = StreamManager::GetStream(i);
        if (s && s->GetFluidPackage() == fp) out.push_back(s);
    }
    return out;
}

Viewable* PropViewerTable::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    const int n = vd.Number();
    if (vd.ObjectIs(QuarnStreamObject) && n == 300) {
        const std::vector<QuarnStream*> streams = PackageStreams();
        // An index left out means the first stream.
        const int i = vd.Offset(1) == kEmptyInt ? 0 : vd.Offset(1);
        if (i < 0 || i >= static_cast<int>(streams.size())) return nullptr;
        QuarnStream* s = streams[static_cast<size_t>(i)];
        // When the host's name goes on beyond the stream, the stream resolves the rest itself.
        return vd.GetNextLink() ? s->AttachedObject(*vd.GetNextLink()) : s;
    }
    if (vd.ObjectIs(PropertyViewerObject) && n == 300) return nullptr;
    return FluidPackageDependent::AttachedObject(vd);
}

void PropViewerTable::VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) {
    if (vd.VariableIs("ExtraData") && vd.Number() == 310) {
        // A free or fixed variable takes a value in the bulk column; ranges,
        // unused variables and phase columns are results.
        const PropertyTableValue* c = VisibleColumn(vd.Offset(1));
        const PropViewVariable* v = c ? c->variable : nullptr;
        // A column without a variable, or an index that is no column, ends up here with a null v
        // and is shown as calculated, so it takes no entry.
        const bool editable = v && (v->Mode() == PropViewVariable::Free || v->Mode() == PropViewVariable::Fixed) &&
                              c->phase == kBulk;
        state = editable ? ModifySpecified : ModifyCalculated;
        flag = 0;
        return;
    }
    FluidPackageDependent::VariableStatus(vd, state, flag);
}

// Uses the same lookup as Value, so an entry that is read in kelvin is also taken in kelvin by
// Specify.
int PropViewerTable::GetEDVarType(const VarDescription& vd) {
    if (!vd.VariableIs("ExtraData")) return FluidPackageDependent::GetEDVarType(vd);
    PropertyTableValue item;
    return EDVarType(vd, ExtraDataItem(vd, item), item);
}

// Builds the choice list on every request, since its entries depend on the grid's variables, the
// phases present and the chosen axes. The table keeps one reference per list and gives it up at
// the next request for that list, so a caller must not hold the bare pointer beyond that.
VarEnumInfo* PropViewerTable::GetEnumInfo(VariableNameInfo& info) {
    const int n = info.Number();
    if (!info.VariableIs("Enum") || n < 300 || n > 306 || n == 302) return FluidPackageDependent::GetEnumInfo(info);
    // Lists: 0 X choices, 1 Y choices, 2 every variable, 3 phases present.
    const int which = n == 300 ? 0 : n == 301 ? 1 : (n == 303 || n == 305) ? 2 : 3;
    VarEnumInfo*& list = m_choices[which];
    if (list) list->Release();
    list = new VarEnumInfo();
    if (which == 3) {
        const auto& presence = m_grid->PhasePresence();
        for (int p = 0; p <= kBulk; ++p)
            if (presence[static_cast<size_t>(p)]) list->AddEntry(p, FindString(Text(kPhaseNames[p])));
        return list;
    }
    const int count = m_grid->NumberOfVariables();
    for (int v = 0; v < count; ++v) {
        // The two axes exclude each other, but Y is left out of the X choices only while the plot
        // is three-dimensional. X is always left out of the Y choices.
        if (which == 0 && m_threeD && v == m_y) continue;
        if (which == 1 && v == m_x) continue;
        if (PropViewVariable* var = Var(v)) list->AddEntry(v, var->Name());
    }
    return list;
}

// Returns true in every case, which tells the host that the command was handled; a name that is
// not found is reported in a message. When several streams share a name, the last one is taken.
bool PropViewerTable::AddStream(const Text& name) {
    // The last stream of the case with the name.
    QuarnStream* found = nullptr;
    for (int i = 0; i < StreamManager::NumberOfGlobalStreams(); ++i) {
        QuarnStream* s = StreamManager::GetStream(i);
        if (s && s->GetName() == name) found = s;
    }
    if (!found) {
        // Nothing changes for a name no stream has.
        ErrorMsg(Text("PropTableNoSuchStream"), name);
        return true;
    }
    for (auto& v : m_grid->Streams())
        if (v->Stream() == found) return true;
    // A new stream adds a variable to the grid, so the numbers held by axes and columns are no
    // longer reliable and the layout is reset.
    m_grid->AddStream(this, found);
    ResetLayout();
    return true;
}

// Removes the first stream variable with the name. A name that matches none changes nothing, and
// the command still counts as handled.
bool PropViewerTable::DeleteStream(const Text& name) {
    auto& streams = m_grid->Streams();
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i]->Name() != name) continue;
        streams.erase(streams.begin() + static_cast<long>(i));
        // The indexes must follow the positions without gaps: after removing 1 from 0 to 3, the
        // streams 2 and 3 become 1 and 2.
        for (size_t j = i; j < streams.size(); ++j) streams[j]->SetIndex(static_cast<int>(j));
        ResetLayout();
        return true;
    }
    return true;
}

// The first word is the command and the rest its argument. True means handled, which includes a
// command refused with a message. Commands not known here go to the base class with the text
// unchanged, since the copy has lost its first word.
bool PropViewerTable::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    rest.Trim();
    if (command == "addstream") return AddStream(rest);
    if (command == "deletestream") return DeleteStream(rest);
    if (command == "Calculate") {
        Recalculate();
        return true;
    }
    if (command == "AddProperty") {
        // Only a property of the choice list is added (a recalled choice
        // may name none).
        VarEnumInfo* choices = plat::FindHostEnum(TypeInfo(), VarDescription(Text("Selection.300")));
        bool listed = false;
        for (int k = 0; choices && k < choices->Length(); ++k)
            listed = listed || choices->Entry(k)->value == m_propertyChoice;
        if (!listed) {
            ErrorMsg(Text("PropTableNoSuchProperty"), m_propertyChoice);
            return true;
        }
        // The column is known by its name (DeleteProperty NAME): one is given.
        if (rest.IsEmpty()) {
            ErrorMsg(Text("PropTableColumnNameMissing"), m_propertyChoice);
            return true;
        }
        // A property is held once: asking for one that is already there succeeds without adding a
        // second column for it, even under another name.
        for (PropViewMPropertyVariable* v : m_selected)
            if (v->MajorProperty() == m_propertyChoice) return true;
        m_selected.push_back(new PropViewMPropertyVariable(m_propertyChoice, rest));
        // The grid must learn of the new property before the calculation, or its rows would have
        // no place for it. The columns are built from the variables that result, and the data sets
        // are bound again to theirs.
        m_grid->ExpandProperties(false);
        CalculateSettled();
        Refilter();
        m_grid->BuildValueList(m_columns);
        RebindColumns();
        return true;
    }
    if (command == "DeleteProperty") {
        // A name no column has is refused with the names there are.
        std::string names;
        bool found = false;
        // One pass both looks for the name and collects the existing ones, which the refusal shows
        // to the user.
        for (const PropViewMPropertyVariable* v : m_selected) {
            found = found || v->PlainName() == rest;
            names += (names.empty() ? "" : ", ") + std::string("\"") + v->PlainName().str() + "\"";
        }
        if (!found) {
            ErrorMsg(Text("PropTableNoSuchColumn"), rest, names.empty() ? std::string("none") : names);
            return true;
        }
        for (size_t i = 0; i < m_selected.size(); ++i) {
            if (m_selected[i]->PlainName() != rest) continue;
            // The variable is owned by the list, so it is deleted before its pointer is erased.
            // The grid has to expand the shortened list next, before anything calculates with it.
            delete m_selected[i];
            m_selected.erase(m_selected.begin() + static_cast<long>(i));
            m_grid->ExpandProperties(false);
            m_status = m_grid->Calculate();
            Refilter();
            m_grid->BuildValueList(m_columns);
            RebindColumns();
            break;
        }
        return true;
    }
    if (command == "ResetTable") {
        m_grid->BuildValueList(m_columns);
        return true;
    }
    if (command == "InsertColumn" || command == "DeleteColumn") {
        // The column named by the command's number, else the current one
        // (:Selection.301); a number that is no column is refused.
        int column = m_currentColumn;
        const int count = static_cast<int>(m_columns.size());
        if (!rest.IsEmpty() && !plat::AcceptCommandIndex(*this, command + " " + rest, plat::CommandNumber(rest), 0,
                                                         count - 1, column))
            return true;
        if (column < 0 || column >= count) {
            plat::RefuseHostValue(*this, command, column, Text("a column of the table; it has none"));
            return true;
        }
        if (command == "InsertColumn") {
            // Copied by value first, because the insert moves or reallocates the elements a
            // reference would point to. The new column starts as a duplicate beside the original,
            // to be changed through its Enum entries.
            const PropertyTableValue copy = m_columns[static_cast<size_t>(column)];
            m_columns.insert(m_columns.begin() + column + 1, copy);
            return true;
        }
        if (count < 2) {
            plat::RefuseHostValue(*this, command, column, Text("a column of a table of two or more; its last stays"));
            return true;
        }
        m_columns.erase(m_columns.begin() + column);
        // Keeps the selection on the same column when one before it goes: with 3 selected,
        // deleting 1 makes it 2. If the selected column itself is deleted, the one before it is
        // selected, and 0 stays 0.
        if (m_currentColumn >= column && m_currentColumn > 0) --m_currentColumn;
        return true;
    }
    if (command == "ClearPlots") {
        m_dataSets.clear();
        m_plotOutOfDate = 1;
        return true;
    }
    if (command == "DelPlotDataSet") {
        // The current data set (:Selection.302) of a plot of two or more;
        // the last one stays, and a plot with none has nothing to delete.
        const int count = static_cast<int>(m_dataSets.size());
        if (count == 0) {
            plat::RefuseHostValue(*this, command, m_currentDataSet, Text("a plot data set of the table; it has none"));
            return true;
        }
        if (count < 2) {
            plat::RefuseHostValue(*this, command, m_currentDataSet,
                                  Text("a plot data set of a plot of two or more; its last stays"));
            return true;
        }
        if (m_currentDataSet < 0 || m_currentDataSet >= count) {
            plat::RefuseHostValue(*this, command, m_currentDataSet,
                                  Text::Format("a plot data set from 0 to %d (:Selection.302)", count - 1));
            return true;
        }
        m_dataSets.erase(m_dataSets.begin() + m_currentDataSet);
        m_plotOutOfDate = 1;
        // The erased set was the current one, so the selection moves to the set before it, or
        // stays at 0. At least one set is left, so the number remains valid.
        if (m_currentDataSet > 0) --m_currentDataSet;
        return true;
    }
    // The slice commands move one slice and take no number.
    if ((command == "MoveSliceUp" || command == "MoveSliceDown") && !rest.IsEmpty()) {
        plat::RefuseHostValue(*this, command + " " + rest, plat::CommandNumber(rest),
                              Text("no number: the command moves the slice shown (:ExtraData.306) by one"));
        return true;
    }
    if (command == "MoveSliceUp") {
        PropViewVariable* y = Var(m_y);
        if (!y) return FluidPackageDependent::Message(text);
        // The last slice is Steps() - 1; at either end the command is accepted and does nothing.
        // No calculation is needed, because the grid already holds the rows of the other slices.
        if (m_slice < y->Steps() - 1) {
            ++m_slice;
            MoveKeyToSlice();
            Refilter();
        }
        return true;
    }
    if (command == "MoveSliceDown") {
        if (m_slice > 0) {
            --m_slice;
            MoveKeyToSlice();
            Refilter();
        }
        return true;
    }
    if (command == "TogglePhase") {
        const auto& presence = m_grid->PhasePresence();
        if (m_currentPhase < 0 || m_currentPhase > kBulk) m_currentPhase = kBulk;
        for (int step = 1; step <= kBulk; ++step) {
            // Searches from the phase after the current one and wraps round: from Bulk the first
            // candidate is (kBulk + 1) % (kBulk + 1) = 0, the vapour. The current phase is not
            // tried again, so if no other is present the columns stay as they are.
            const int p = (m_currentPhase + step) % (kBulk + 1);
            if (!presence[static_cast<size_t>(p)]) continue;
            m_currentPhase = p;
            // Hidden columns change phase too, so they agree with the others when they are shown
            // again.
            for (PropertyTableValue& c : m_columns) c.phase = p;
            break;
        }
        return true;
    }
    if (command == "Toggle") {
        if (m_x == kEmptyInt || m_y == kEmptyInt) return FluidPackageDependent::Message(text);
        PropertyTableValue item{Var(m_y), kBulk, 0, m_y, 0};
        // The old Y becomes X, and X must not be a fixed value of the key: its entry is emptied
        // before the swap, while m_y still names it. The new Y is then written into the key at
        // slice 0. The rows already cover both axes, so filtering is enough.
        m_grid->SetRowValue(m_key, item, kEmpty);
        std::swap(m_x, m_y);
        m_slice = 0;
        MoveKeyToSlice();
        Refilter();
        m_plotOutOfDate = 1;
        return true;
    }
    if (command == "Delete") {
        // The base class carries out the deletion, and its answer is returned at once without
        // touching the table again. A declined question still counts as a handled command.
        if (ResponseMsg(Text("ConfirmDeletePropViewExp"), 2) == 1) return FluidPackageDependent::Message(text);
        return true;
    }
    if (command == "OpenPage") {
        FluidPackageDependent::Message(Text::Format("ViewCompact DefaultView %d", static_cast<int>(DefaultView())));
        return true;
    }
    if (command == "EditFP") {
        if (GetFluidPackage()) GetFluidPackage()->Message(Text("view"));
        return true;
    }
    return FluidPackageDependent::Message(text);
}
