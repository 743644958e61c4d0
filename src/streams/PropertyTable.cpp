/*
 * Calculates a table of flash results over a grid of given variables and keeps them in a packed
 * row store for display. Calculate checks the variables, refuses oversized grids, lays out the
 * store and starts GeneratePoints, which recurses through the empty slots of a point, flashes the
 * filled point and appends a row. Grid points hold Celsius and the chosen basis; FlashPoint works
 * in kelvin and mole fractions and converts back at its end. The property state belongs to the
 * fluid package, so FlashPoint and CalcRowProperty put its composition back after loading phases.
 * RebuildVariables has to create the composition variables before a calculation.
 */
#include "streams/PropertyTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "components/CompName.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/Messages.h"
#include "nexum/UnitConv.h"
#include "nexum/Viewable.h"
#include "oswin/Variant.h"
#include "streams/QuarnStream.h"

using namespace FenwixEnums;
using proptable::kBulk;
using proptable::kEmpty;

namespace {
// An empty value is a marker number compared exactly. Arithmetic on it gives an ordinary number
// that passes this test, so the operands have to be tested before a calculation, not the result
// after it.
bool Set(double v) {
    return v != kEmpty;
}
// Offset between the table's Celsius and the flash's kelvin: 25 in a cell is 298.15 in the flash.
constexpr double kCelsius = 273.15;
// Puts a phase's state into the property state; false when the phase is
// not over the state's components.
bool LoadState(const PhaseInfo& ph, PropertyInfo* info) {
    // The checks come before the first setter, so a refused phase leaves the state as it was. On
    // success the state's composition is the phase's, and the caller has to put back the one it
    // saved.
    if (!info || !ph.GetComposition() || info->GetNC() != static_cast<int>(ph.GetCount())) return false;
    info->SetTemperature(ph.GetTemperature());
    info->SetPressure(ph.GetPressure());
    info->SetPhaseType(ph.GetPhaseType());
    info->SetComposition(ph.GetComposition());
    return true;
}
}  // namespace

// ===================================================================== variables

PropViewVariable::PropViewVariable(int unitType, int kind, int index, int steps)
    : m_unitType(unitType), m_kind(kind), m_index(index), m_steps(steps) {}

// Two numberings meet here: the answer is the host's variable type, while m_unitType is the
// table's own unit type. The 7 answered for Enthalpy is therefore unrelated to unit type 7, which
// is a density and answers 1012. The independent kinds are decided by kind alone; compositions and
// stream amounts answer kEmptyInt.
int PropViewVariable::EDVarType() const {
    switch (m_kind) {
        case Temperature: return 1;
        case Pressure: return 2;
        case PhaseFraction: return 0;
        case Enthalpy: return 7;
        case MajorProp: break;
        default: return proptable::kEmptyInt;
    }
    // A dependent property's cells are read in the unit the table shows
    // them in, so the host names that unit with every value.
    switch (m_unitType) {
        case 7: return 1012;   // kg/m3
        case 9: return 1000;   // kJ/kmol-K
        case 10: return 1007;  // W/m-K
        case 11: return 1008;  // cP
        case 12: return 1010;  // dyne/cm
        case 21: return 7;     // kJ/kmol
        case 25: return 1013;  // m3/kmol
        case 43: return 3700;  // m/s
        default: return proptable::kEmptyInt;
    }
}

Text PropViewVariable::UnitText() const {
    const UnitConv* conv = UnitConvList(UnitType());
    return conv ? conv->DefUnitConv(30000) : Text();
}

// The widest range, any finite number or empty; the derived variables narrow it to what their
// quantity can physically be.
plat::HostRange PropViewVariable::ValidRange() const {
    return plat::HostRange::Finite().OrEmpty();
}

// Value at step k of an evenly spaced range, both ends included: with bounds 10 and 20 and 5
// steps, k = 2 gives 10 + 2 * 10 / 4 = 15 and k = 4 gives 20. The division needs at least two
// steps. k itself is not checked. A Fixed variable ignores k, since its two bounds are equal.
double PropViewVariable::Value(int k) const {
    if (!Set(m_upper) || !Set(m_lower)) return kEmpty;
    if (m_mode == Range && m_steps > 1) return m_lower + k * (m_upper - m_lower) / (m_steps - 1);
    if (m_mode == Fixed) return m_upper;
    return m_steps >= 1 ? kEmpty : m_upper;
}

// The first bound given fills both and makes the variable Fixed; a further one makes it a Range. A
// lower bound above the upper one swaps roles instead of being refused: after 50, SetLower(80)
// gives the range 50 to 80. An invalid value returns false and changes nothing.
bool PropViewVariable::SetLower(double v) {
    if (!IsValidValue(v)) return false;
    if (!Set(m_upper)) {
        m_lower = m_upper = v;
        m_mode = Fixed;
        return true;
    }
    m_mode = Range;
    if (v > m_upper) {
        m_lower = m_upper;
        m_upper = v;
    } else {
        m_lower = v;
    }
    return true;
}

// Mirror of SetLower, keeping lower <= upper. On the range 10 to 20, SetUpper(5) gives 5 to 10:
// the old lower bound becomes the upper one and the 20 is dropped.
bool PropViewVariable::SetUpper(double v) {
    if (!IsValidValue(v)) return false;
    if (!Set(m_lower)) {
        m_lower = m_upper = v;
        m_mode = Fixed;
        return true;
    }
    m_mode = Range;
    if (m_lower > v) {
        m_upper = m_lower;
        m_lower = v;
    } else {
        m_upper = v;
    }
    return true;
}

// Both bounds are emptied together, so the next SetLower or SetUpper starts over with a Fixed
// value. The step count goes back to its default as well, which discards a count the user had set.
void PropViewVariable::Reset(int mode) {
    m_lower = m_upper = kEmpty;
    m_steps = proptable::kResetSteps;
    m_mode = mode;
}

PropViewIntensiveVariable::PropViewIntensiveVariable(const Text& name, int unitType, int kind)
    : PropViewVariable(unitType, kind), m_name(name) {}

// The upper bounds lie far beyond any model, as a stream's do, and keep out
// numbers whose arithmetic overflows.
plat::HostRange PropViewIntensiveVariable::ValidRange() const {
    using plat::HostRange;
    // The variables hold Celsius, so the kelvin limits are shifted down: 0 K becomes -273.15. The
    // default case serves the enthalpy, which depends on a reference state and can be negative,
    // hence a range symmetric about zero.
    switch (m_kind) {
        case Temperature: return HostRange::Above(-kCelsius, proptable::kMaxTemperatureK - kCelsius).OrEmpty();
        case Pressure: return HostRange::Above(0.0, proptable::kMaxPressureKPa).OrEmpty();
        case PhaseFraction: return HostRange::Between(0.0, 1.0).OrEmpty();
        default: return HostRange::Between(-proptable::kMaxMolarEnergy, proptable::kMaxMolarEnergy).OrEmpty();
    }
}

// The basis is held by pointer, so a change of the grid's basis shows in UnitText without touching
// the variables. The integer has to outlive the variable or be replaced through AttachNames.
PropViewCompositionVariable::PropViewCompositionVariable(CompName* name, const int* basis, int index)
    : PropViewVariable(65, Composition, index), m_name(name), m_basis(basis) {}

Text PropViewCompositionVariable::Name() const {
    return m_name ? m_name->GetName() : Text();
}

// Without a basis pointer the fractions read as mole fractions. The basis number indexes the key
// table (0 mole, 1 mass, 2 volume), so one outside 0 to 2 is turned away before the lookup and
// gives an empty text.
Text PropViewCompositionVariable::UnitText() const {
    const int basis = m_basis ? *m_basis : 0;
    static const char* const keys[] = {"MoleFrac", "MassFrac", "VolFrac"};
    if (basis < 0 || basis > 2) return Text();
    return FindString(Text(keys[basis]));
}

plat::HostRange PropViewCompositionVariable::ValidRange() const {
    return plat::HostRange::Between(0.0, 1.0).OrEmpty();
}

PropViewStreamVariable::PropViewStreamVariable(Viewable* owner, QuarnStream* stream, int index)
    : PropViewVariable(65, StreamAmount, index),
      QuarnStreamDependent(owner),
      m_owner(owner),
      m_stream(nullptr) {
    // Registration goes through SetStream, which reads m_stream first; that is why the member
    // starts as null and not as the stream passed in.
    SetStream(stream);
}

// Without this the stream would keep notifying an object that no longer exists.
PropViewStreamVariable::~PropViewStreamVariable() {
    if (m_stream) m_stream->RemoveNotifyObject(this);
}

// The old stream is left before the new one is joined, so setting the same stream again still ends
// with one registration. The name is noted while the stream is there, so that Name can answer
// after it has gone. Passing null detaches and keeps the last name.
void PropViewStreamVariable::SetStream(QuarnStream* s) {
    if (m_stream) m_stream->RemoveNotifyObject(this);
    m_stream = s;
    if (m_stream) {
        m_stream->AddNotifyObject(this);
        m_streamName = m_stream->GetName();
    }
}

Text PropViewStreamVariable::Name() const {
    return m_stream ? m_stream->GetName() : m_streamName;
}

plat::HostRange PropViewStreamVariable::ValidRange() const {
    return plat::HostRange::Between(0.0, proptable::kMaxAmount).OrEmpty();
}

// Turns a stream's notices into text commands for the owner: a new composition asks for a
// recalculation, while a stream attached elsewhere or destroyed asks for its removal from the
// table. Other notices are ignored.
void PropViewStreamVariable::StreamHasChanged(QuarnStream* stream, const NotificationMessage& what) {
    if (!m_owner) return;
    if (what == CompositionSet) {
        m_owner->Message(Text("Calculate"));
    } else if (what == Attached || what == StreamDestroyed) {
        QuarnStream* s = m_stream ? m_stream : stream;
        // The name is taken before m_stream is dropped below, because the command to the owner
        // identifies the stream by name.
        const Text name = s ? s->GetName() : m_streamName;
        if (what == StreamDestroyed && m_stream) {
            // The stream is going: it must not be told of this variable
            // again; the variable keeps its name until the owner removes it.
            m_streamName = name;
            m_stream->RemoveNotifyObject(this);
            m_stream = nullptr;
        }
        // The owner may remove this variable in answer to the command, so this stays the last
        // statement; no member should be touched after it.
        m_owner->Message(Text("deletestream ") + name);
    }
}

PropViewMPropertyVariable::PropViewMPropertyVariable(int majorProperty, const Text& name)
    : PropViewVariable(UnitTypeOf(majorProperty), MajorProp, 0, proptable::kResetSteps),
      m_property(majorProperty),
      m_perComponent(IsPerComponent(majorProperty) ? 1 : 0),
      m_name(name) {
    // A calculated property is a result, not an input. NotUsed keeps it out of the range checks in
    // CheckVariables and MissingVariables, which walk the property columns too.
    m_mode = NotUsed;
}

PropViewMPropertyVariable::PropViewMPropertyVariable(const PropViewMPropertyVariable& s, CompName* component, int i)
    : PropViewVariable(s), m_property(s.m_property), m_perComponent(s.m_perComponent), m_name(s.m_name),
      m_component(component) {
    // For a column of one component the index selects the entry of the property's vector, so it
    // has to be the component's position in the list. ExpandProperties passes a null component and
    // the original index for a property with a single value.
    m_index = i;
}

// Decides how many columns ExpandProperties makes: one per component for these, a single one
// otherwise.
bool PropViewMPropertyVariable::IsPerComponent(int k) {
    switch (k) {
        case MassFrac: case LnFugacity: case LnSimpleFugacity: case LnFugCoeff: case LnActCoeff:
        case LnStdFugacity: case LnPureFugCoeff: case KValue:
            return true;
        default:
            return false;
    }
}

// Gives the table's unit type, from which EDVarType and UnitText find the host type and the unit's
// name. The default, 65, is the type the fraction and composition variables of the grid use as
// well.
int PropViewMPropertyVariable::UnitTypeOf(int k) {
    switch (k) {
        case MassFrac: return 0;
        case Volume: case SimpleVolume: case StdLiqVolume: return 25;
        case Density: return 7;
        // The enumeration's name is written out because inside this class plain Enthalpy means the
        // variable kind of PropViewVariable, a different number.
        case FenwixEnums::Enthalpy: case Gibbs: case Helmholtz: case Internal: case SimpleEnthalpy: case ExcessEnthalpy:
        case ExcessGibbs:
            return 21;
        case Entropy: case Cp: case Cv: case SimpleEntropy: return 9;
        case LnFugacity: case LnSimpleFugacity: case LnStdFugacity: return 2;
        case Viscosity: return 11;
        case Conductivity: return 10;
        case SurfaceTension: return 12;
        case SpeedOfSound: return 43;
        default: return 65;
    }
}

Text PropViewMPropertyVariable::Name() const {
    if (!m_component) return m_name;
    return m_name + Text(" [") + m_component->GetName() + Text("]");
}

// The phase a new column opens on. With several phases FillBulkValues combines just the Z factor
// and the density, so a fugacity or K value column opened on the bulk would show blanks there;
// those open on a phase.
int PropViewMPropertyVariable::DefaultPhase() const {
    switch (m_property) {
        case LnFugacity: case SurfaceTension: case LnFugCoeff: case LnActCoeff: case LnStdFugacity: case KValue:
            return Liquid1;
        case SpeedOfSound:
            return Vapour;
        default:
            return kBulk;
    }
}

// ===================================================================== points

PropTablePoint::PropTablePoint(int components, int streams)
    : PhaseInfo(static_cast<unsigned>(std::max(components, 0)), 1),
      m_amounts(static_cast<size_t>(std::max(streams, 0)), kEmpty) {
    // GeneratePoints takes a slot that is set as already chosen, so a new point has to start
    // empty. The stream amounts are filled with kEmpty above for the same reason, and negative
    // counts are raised to zero before they become unsigned sizes.
    ResetPhaseInfo(components);
}

PropTablePoint::PropTablePoint(const PhaseInfo& phase, int streams)
    : PhaseInfo(phase), m_amounts(static_cast<size_t>(std::max(streams, 0)), kEmpty) {
    // Ref and RefValue reach the scalar properties through this array and answer null or kEmpty
    // without it, so it is made here and not left to the first write.
    CreateOtherProps();
}

// Copies the state and the amounts but not the per-component vectors. GeneratePoints copies points
// that carry specifications only, before a property has been calculated, so nothing is lost there.
PropTablePoint::PropTablePoint(const PropTablePoint& o) : PhaseInfo(o), m_amounts(o.m_amounts) {
    CreateOtherProps();
}

// True for a property that has no slot in the scalar array of PhaseInfo, and for the Z factor. The
// property number is also a bit position in m_vectorMask, shifted from 1u, so kProperties must not
// exceed 32.
bool PropTablePoint::IsVectorProperty(int k) {
    return k >= 0 && k < kProperties && (PropIdx(static_cast<MajorProperty>(k)) < 0 || k == Zfactor);
}

// The vectors lie packed in one block in order of property number, and the count of lower bits set
// in the mask gives the position. With properties 1, 2 and 4 present, the lower bits for k = 4
// hold two ones, so with 3 components its values start at entry 2 * 3 = 6.
const double* PropTablePoint::PresentVector(int k) const {
    if (!IsVectorProperty(k) || !(m_vectorMask & (1u << k))) return nullptr;
    const int before = __builtin_popcount(m_vectorMask & ((1u << k) - 1u));
    return m_vectorData.get() + static_cast<size_t>(before) * GetCount();
}

// Returns the property's vector, making it on first use with its entries empty. Making one
// replaces the whole block, so a pointer got earlier for another property of this point is no
// longer valid.
double* PropTablePoint::Vector(int k) {
    if (!IsVectorProperty(k) || GetCount() == 0) return nullptr;
    if (!(m_vectorMask & (1u << k))) {
        // One vector more: the block is made again with the new one in its place.
        const size_t nc = GetCount();
        const int count = __builtin_popcount(m_vectorMask);
        const int before = __builtin_popcount(m_vectorMask & ((1u << k) - 1u));
        std::unique_ptr<double[]> block(new double[static_cast<size_t>(count + 1) * nc]);
        const double* old = m_vectorData.get();
        // The vectors below the new one keep their place and those above it move up by one, which
        // preserves the order PresentVector counts on. For the first vector both copied ranges are
        // empty.
        std::copy(old, old + static_cast<size_t>(before) * nc, block.get());
        std::fill(block.get() + static_cast<size_t>(before) * nc, block.get() + static_cast<size_t>(before + 1) * nc,
                  kEmpty);
        std::copy(old + static_cast<size_t>(before) * nc, old + static_cast<size_t>(count) * nc,
                  block.get() + static_cast<size_t>(before + 1) * nc);
        m_vectorData = std::move(block);
        m_vectorMask |= 1u << k;
    }
    return const_cast<double*>(PresentVector(k));
}

// Gives a writable place for the value and makes a missing vector on the way. To look at a value
// without using memory, call RefValue. Null means the property cannot be kept on this point, and
// callers have to test for it.
double* PropTablePoint::Ref(int k) {
    if (k < 0 || k >= kProperties) return nullptr;
    if (double* v = Vector(k)) return v;
    const int slot = PropIdx(static_cast<MajorProperty>(k));
    return (slot >= 0 && GetOtherProps()) ? GetOtherProps() + slot : nullptr;
}

// Reads without allocating: a vector that was not made reads as kEmpty. A scalar property answers
// for i = 0 alone, so a wrong component index shows as an empty cell and not as a repeated value.
double PropTablePoint::RefValue(int k, int i) const {
    if (k < 0 || k >= kProperties) return kEmpty;
    if (IsVectorProperty(k) && GetCount() > 0) {
        const double* v = PresentVector(k);
        return (v && i >= 0 && static_cast<unsigned>(i) < GetCount()) ? v[i] : kEmpty;
    }
    const int slot = PropIdx(static_cast<MajorProperty>(k));
    return (i == 0 && slot >= 0 && GetOtherProps()) ? GetOtherProps()[slot] : kEmpty;
}

size_t PropTablePoint::Footprint() const {
    const size_t vectors = static_cast<size_t>(__builtin_popcount(m_vectorMask)) * GetCount();
    return sizeof(*this) + (GetCount() + (GetOtherProps() ? NumbProp : 0) + vectors + m_amounts.capacity()) *
                               sizeof(double);
}

size_t PropViewGrid::Footprint() const {
    return m_data.Footprint();
}

// Returns the first match, so when two points of a row have the same phase type the later one
// cannot be reached this way. The pointer stays owned by the row.
PropTablePoint* PropTableRow::Point(int phase) const {
    for (const auto& p : points)
        if (p && p->GetPhaseType() == phase) return p.get();
    return nullptr;
}

// ===================================================================== store of rows

void PropTableData::Clear() {
    // Clearing a vector keeps its memory, so the capacity is asked to be given back as well; a
    // large table would otherwise hold it until the next calculation.
    m_rowStart.clear();
    m_rowStart.shrink_to_fit();
    m_unsolved.clear();
    m_unsolved.shrink_to_fit();
    m_phase.clear();
    m_phase.shrink_to_fit();
    m_blocks.clear();
    // NewRecord opens a block when m_points is a multiple of the block size. The count therefore
    // has to return to zero together with the blocks, or the next record would be sought in a
    // block that is gone.
    m_points = 0;
}

// Fixes the record layout: T, P, phase fraction, enthalpy, then the stream amounts, the fractions
// and the selected properties. With 3 components and 2 streams the properties start at 4 + 2 + 3 =
// 9; a density takes entry 9, K values take 10 to 12, and the width is 13. Existing rows are
// dropped, since they could not be read with the new offsets.
void PropTableData::Reset(int components, int streams, const std::vector<int>& properties) {
    Clear();
    m_components = std::max(components, 0);
    m_streams = std::max(streams, 0);
    m_properties.clear();
    m_offset.fill(-1);
    m_span.fill(0);
    int width = 4 + m_streams + m_components;
    for (int k : properties) {
        // Skips numbers out of range, the enthalpy, which already has its fixed place at entry 3,
        // and a property listed twice, known by the offset it was given the first time.
        if (k < 0 || k >= kMaxProperty || k == FenwixEnums::Enthalpy || m_offset[static_cast<size_t>(k)] >= 0)
            continue;
        // A property kept per component takes one value a component; the
        // Z factor, which points keep in a vector, is one value.
        const int span = (PropTablePoint::IsVectorProperty(k) && k != Zfactor) ? m_components : 1;
        m_properties.push_back(k);
        m_offset[static_cast<size_t>(k)] = width;
        m_span[static_cast<size_t>(k)] = span;
        width += span;
    }
    m_width = width;
}

// Searches the row's own range of points; -1 stands both for a row out of range and for a phase
// the row lacks.
long PropTableData::FindPoint(size_t row, int phase) const {
    if (row >= RowCount()) return -1;
    for (size_t p = m_rowStart[row], end = RowEnd(row); p < end; ++p)
        if (m_phase[p] == phase) return static_cast<long>(p);
    return -1;
}

double PropTableData::Amount(size_t point, int j) const {
    return (j >= 0 && j < m_streams) ? Record(point)[4 + j] : kEmpty;
}

double PropTableData::Fraction(size_t point, int i) const {
    return (i >= 0 && i < m_components) ? Record(point)[4 + m_streams + i] : kEmpty;
}

// A property that was not selected has a negative offset and reads as empty. The span check keeps
// a wrong component index from reading the neighbouring property's entries.
double PropTableData::Property(size_t point, int k, int i) const {
    if (k == FenwixEnums::Enthalpy) return i == 0 ? Enthalpy(point) : kEmpty;
    const int at = PropertyOffset(k);
    if (at < 0 || i < 0 || i >= m_span[static_cast<size_t>(k)]) return kEmpty;
    return Record(point)[at + i];
}

// Adds one record and returns its place. The pointer holds until the next call, because the block
// may be moved as it grows.
double* PropTableData::NewRecord() {
    const size_t width = static_cast<size_t>(m_width), full = kBlockPoints * width;
    if (m_points % kBlockPoints == 0) m_blocks.emplace_back();
    std::vector<double>& block = m_blocks.back();
    // A small table takes what it needs; a block never grows past its size.
    if (block.size() + width > block.capacity())
        block.reserve(std::min(full, std::max(2 * block.capacity(), 16 * width)));
    block.resize(block.size() + width);
    ++m_points;
    return block.data() + block.size() - width;
}

// Copies a row into the store; the caller keeps the row. It is refused when it has no points, when
// Reset has set no layout, or when the point count would pass 32 bits, the size in which row
// starts are kept.
bool PropTableData::Append(const PropTableRow& row) {
    if (row.points.empty() || !HasLayout() || m_points + row.points.size() > UINT32_MAX) return false;
    // Pushed before the points are added, so that it is the index of the row's first point.
    // m_phase then grows by one with each record, which keeps phases and records at the same
    // index.
    m_rowStart.push_back(static_cast<uint32_t>(m_points));
    m_unsolved.push_back(row.unsolved ? 1 : 0);
    for (const auto& p : row.points) {
        const int phase = p->GetPhaseType();
        // The phase is kept in one byte, so a number outside the known range is stored as
        // NoPhaseType and not cut down to some other phase.
        m_phase.push_back(static_cast<uint8_t>((phase >= 0 && phase <= kBulk) ? phase : FenwixEnums::NoPhaseType));
        double* r = NewRecord();
        r[0] = p->GetTemperature();
        r[1] = p->GetPressure();
        r[2] = p->GetPhaseFraction();
        r[3] = p->PhaseProperty(FenwixEnums::Enthalpy);
        double* a = r + 4;
        // A new record is filled with zeros, and zero is a real amount. Entries the point does not
        // have are therefore marked empty one by one, here and for the fractions below.
        for (int j = 0; j < m_streams; ++j) a[j] = j < p->StreamCount() ? p->Amounts()[j] : kEmpty;
        double* x = a + m_streams;
        const double* px = p->GetComposition();
        const int nc = static_cast<int>(p->GetCount());
        for (int i = 0; i < m_components; ++i) x[i] = (px && i < nc) ? px[i] : kEmpty;
        for (int k : m_properties) {
            double* v = r + m_offset[static_cast<size_t>(k)];
            for (int i = 0; i < m_span[static_cast<size_t>(k)]; ++i) v[i] = p->RefValue(k, i);
        }
    }
    return true;
}

// The reverse of Append: builds separate points from the packed records. The result is a copy, so
// changes to it do not reach the store, and a row out of range gives a row without points.
PropTableRow PropTableData::MakeRow(size_t row) const {
    PropTableRow out;
    if (row >= RowCount()) return out;
    out.unsolved = m_unsolved[row];
    for (size_t p = m_rowStart[row], end = RowEnd(row); p < end; ++p) {
        auto point = std::make_unique<PropTablePoint>(m_components, m_streams);
        point->SetPhaseType(m_phase[p]);
        point->SetTemperature(Temperature(p));
        point->SetPressure(Pressure(p));
        point->SetPhaseFraction(PhaseFraction(p));
        point->PhaseProperty(FenwixEnums::Enthalpy, Enthalpy(p));
        for (int j = 0; j < m_streams; ++j) point->Amounts()[j] = Amount(p, j);
        for (int i = 0; i < m_components; ++i) point->GetComposition()[i] = Fraction(p, i);
        for (int k : m_properties) {
            double* to = point->Ref(k);
            if (!to) continue;
            for (int i = 0; i < m_span[static_cast<size_t>(k)]; ++i) to[i] = Property(p, k, i);
        }
        out.points.push_back(std::move(point));
    }
    return out;
}

size_t PropTableData::Footprint() const {
    // Counts capacity and not size, since reserved memory is in use too. sizeof does not evaluate
    // its operand, so m_blocks[0] is fine here while the table is empty.
    size_t bytes = m_blocks.capacity() * sizeof(m_blocks[0]) + m_rowStart.capacity() * sizeof(uint32_t) +
                   m_unsolved.capacity() + m_phase.capacity();
    for (const std::vector<double>& block : m_blocks) bytes += block.capacity() * sizeof(double);
    return bytes;
}

// ===================================================================== grid

PropViewGrid::PropViewGrid(MajorPropertyList* selected, const int* basis)
    : m_basis(basis),
      m_temperature(FindString(Text("Temperature")), 1, PropViewVariable::Temperature),
      m_pressure(FindString(Text("Pressure")), 2, PropViewVariable::Pressure),
      m_enthalpy(FindString(Text("Enthalpy")), 21, PropViewVariable::Enthalpy),
      m_phaseFraction(FindString(Text("PhaseFraction")), 65, PropViewVariable::PhaseFraction),
      m_selected(selected) {
    // The bulk is present from the start; the other phases are marked as flashes find them.
    m_presence[kBulk] = 1;
}

PropViewGrid::~PropViewGrid() = default;

int PropViewGrid::NumberOfVariables() const {
    return 4 + StreamCount() + ComponentCount() + static_cast<int>(m_expanded.size());
}

// The index runs over the four intensive variables, the streams, the compositions and the property
// columns. With 2 streams and 3 components, 4 and 5 are streams, 6 to 8 fractions and 9 the first
// property. NumberOfVariables adds up the same groups, so the two have to change together. Outside
// the range the answer is null.
PropViewVariable* PropViewGrid::GetVariable(int n) const {
    PropViewGrid* self = const_cast<PropViewGrid*>(this);
    switch (n) {
        case 0: return &self->m_phaseFraction;
        case 1: return &self->m_temperature;
        case 2: return &self->m_pressure;
        case 3: return &self->m_enthalpy;
        default: break;
    }
    if (n < 0) return nullptr;
    n -= 4;
    if (n < StreamCount()) return m_streams[static_cast<size_t>(n)].get();
    n -= StreamCount();
    if (n < ComponentCount()) return m_compositions[static_cast<size_t>(n)].get();
    n -= ComponentCount();
    if (n < static_cast<int>(m_expanded.size())) return m_expanded[static_cast<size_t>(n)].get();
    return nullptr;
}

// Drops the rows but leaves the variables and their settings. The generation number moves on, so
// one noted earlier no longer matches and row numbers that go with it can be recognised as stale.
void PropViewGrid::ClearResults() {
    m_data.Clear();
    ++m_generation;
    m_presence.fill(0);
    m_presence[kBulk] = 1;
}

// Tells whether the grid can be calculated, and adjusts modes while doing so: what is not needed
// becomes NotUsed, what is still missing becomes Free. Exactly two of the four intensive variables
// have to be given.
bool PropViewGrid::CheckVariables() {
    bool ok = true;
    PropViewVariable* intensive[] = {&m_temperature, &m_pressure, &m_phaseFraction, &m_enthalpy};
    int specified = 0;
    for (PropViewVariable* v : intensive) specified += v->IsSpecified() ? 1 : 0;
    if (specified == 2) {
        // With two given, the flash determines the other two. NotUsed makes IterateVariable leave
        // them empty in the point, and the flash supplies them.
        for (PropViewVariable* v : intensive)
            if (!v->IsSpecified()) v->Reset(PropViewVariable::NotUsed);
    } else {
        for (PropViewVariable* v : intensive)
            if (!v->IsSpecified()) v->Reset(PropViewVariable::Free);
        // Enthalpy and vapour fraction never specify one flash together.
        if (m_enthalpy.Mode() != PropViewVariable::Free)
            m_phaseFraction.Reset(PropViewVariable::NotUsed);
        else if (m_phaseFraction.Mode() != PropViewVariable::Free)
            m_enthalpy.Reset(PropViewVariable::NotUsed);
        ok = false;
    }
    if (m_compositionMode == 0) {
        for (auto& s : m_streams)
            if (s->Mode() == PropViewVariable::Free) ok = false;
    } else {
        // Exactly one fraction has to stay open, because it takes what remains to 1. With none
        // open the fractions are overdetermined, with two or more the remainder cannot be divided.
        int open = 0;
        for (auto& c : m_compositions)
            if (!c->IsSpecified()) ++open;
        if (open == 1) {
            for (auto& c : m_compositions)
                if (!c->IsSpecified()) c->Reset(PropViewVariable::NotUsed);
        } else {
            for (auto& c : m_compositions)
                if (!c->IsSpecified()) c->Reset(PropViewVariable::Free);
            ok = false;
        }
    }
    const int n = NumberOfVariables();
    for (int i = 0; i < n; ++i) {
        PropViewVariable* v = GetVariable(i);
        if (!v || v->Mode() != PropViewVariable::Range) continue;
        // A range of one step has no spacing, and IterateVariable would leave its value empty.
        // Missing bounds have the same effect on longer ranges.
        if (!Set(v->Lower()) || !Set(v->Upper()) || v->Steps() == 1) {
            ok = false;
            continue;
        }
        const double first = v->Steps() >= 2 ? v->Lower() : v->Upper();
        if (!Set(first)) ok = false;
    }
    return ok;
}

// Puts into words what CheckVariables refuses, without changing a mode. The parts are joined by
// semicolons, and the text is empty when nothing is missing.
Text PropViewGrid::MissingVariables() const {
    std::string what;
    const auto add = [&what](const std::string& s) { what += (what.empty() ? "" : "; ") + s; };
    const auto names = [](const std::vector<const PropViewVariable*>& list) {
        std::string s;
        for (const PropViewVariable* v : list) s += (s.empty() ? "" : ", ") + v->Name().str();
        return s.empty() ? std::string("none") : s;
    };
    const PropViewVariable* intensive[] = {&m_temperature, &m_pressure, &m_phaseFraction, &m_enthalpy};
    std::vector<const PropViewVariable*> given;
    for (const PropViewVariable* v : intensive)
        if (v->IsSpecified()) given.push_back(v);
    if (given.size() != 2)
        add("two of " + m_temperature.Name().str() + ", " + m_pressure.Name().str() + ", " +
            m_phaseFraction.Name().str() + " and " + m_enthalpy.Name().str() +
            " must be given (given: " + names(given) + ")");
    if (m_compositionMode == 0) {
        std::vector<const PropViewVariable*> open;
        for (const auto& s : m_streams)
            if (s->Mode() == PropViewVariable::Free) open.push_back(s.get());
        if (!open.empty()) add("the amount of every stream must be given (not given: " + names(open) + ")");
    } else {
        std::vector<const PropViewVariable*> open;
        for (const auto& c : m_compositions)
            if (!c->IsSpecified()) open.push_back(c.get());
        // No open fraction is a different mistake from too many: the user has to clear a value
        // here and not supply one.
        if (open.empty() && !m_compositions.empty())
            add("every fraction of the composition is given: one must be left free to take the remainder");
        else if (open.size() > 1)
            add("every fraction of the composition but one must be given (not given: " + names(open) + ")");
    }
    const int n = NumberOfVariables();
    for (int i = 0; i < n; ++i) {
        const PropViewVariable* v = GetVariable(i);
        if (!v || v->Mode() != PropViewVariable::Range) continue;
        if (!Set(v->Lower())) add(v->Name().str() + " has no lower bound");
        if (!Set(v->Upper())) add(v->Name().str() + " has no upper bound");
        if (v->Steps() == 1) add(v->Name().str() + " has one step: a range needs at least two");
    }
    return Text(what);
}

// An unsolved row holds a bulk point with the specifications but no results, so it counts as
// having no phase at all.
bool PropViewGrid::HasPhase(size_t r, int phase) const {
    return r < m_data.RowCount() && !m_data.Unsolved(r) && m_data.FindPoint(r, phase) >= 0;
}

// True when the phase occurs in solved rows and the column has no value in any of them. A phase
// that does not occur gives false: there is nothing to report about it.
bool PropViewGrid::EmptyColumn(const PropertyTableValue& item) const {
    bool seen = false;
    for (size_t r = 0; r < m_data.RowCount(); ++r) {
        if (!HasPhase(r, item.phase)) continue;
        if (GetRowValue(r, item) != kEmpty) return false;
        seen = true;
    }
    return seen;
}

// The rows a calculation will make, as the product of the range steps: 5 temperatures by 4
// pressures give 20. The count is a double because a few long ranges multiply past an integer, and
// it has to be right before the limit is tested.
double PropViewGrid::CountPoints() const {
    double count = 1.0;
    const int n = 4 + StreamCount() + ComponentCount();  // the independent variables
    for (int i = 0; i < n; ++i) {
        const PropViewVariable* v = GetVariable(i);
        if (!v || v->Mode() != PropViewVariable::Range) continue;
        // Variables of the composition mode not in use may still have a range, but GeneratePoints
        // does not iterate them.
        if (v->Kind() == PropViewVariable::StreamAmount && m_compositionMode != 0) continue;
        if (v->Kind() == PropViewVariable::Composition && m_compositionMode != 1) continue;
        if (v->Steps() >= 1) count *= v->Steps();
    }
    return count;
}

PropertyPackage* PropViewGrid::Package() const {
    return m_fluidPackage ? m_fluidPackage->GetPropertyPackage() : nullptr;
}

// Runs the whole grid and answers with a status code. Old results are dropped first, so a refused
// calculation leaves an empty table and not the rows of earlier settings.
int PropViewGrid::Calculate() {
    ClearResults();
    m_flashes = 0;
    m_interrupted = false;
    // Runs before the early returns so that the modes are brought up to date even when the package
    // is missing. Its answer is used further down, which lets errors of package, components and
    // streams be reported first.
    const bool ok = CheckVariables();
    if (!m_fluidPackage) return NoFluidPackage;
    COMFPackSetup* setup = m_fluidPackage->GetCOMSetup();
    if (!setup || !setup->DoesPropPackExist() || !Package()) return NoPropertyPackage;
    if (m_compositions.empty()) return NoComponents;
    if (m_compositionMode == 0 && m_streams.empty()) return NoStreams;
    // Each stream needs a feed fraction for each component of the grid; one missing value would be
    // left out of the mixture without notice in MixStreams.
    for (auto& s : m_streams) {
        QuarnStream* stream = s->Stream();
        FlashInfo* fi = stream ? stream->GetFlashInfo() : nullptr;
        PhaseInfo* feed = fi ? fi->GetPhase(0) : nullptr;
        for (int i = 0; i < ComponentCount(); ++i)
            if (!feed || i >= fi->NumberOfComponents() || i >= static_cast<int>(feed->GetCount()) ||
                !Set(feed->GetComposition()[i]))
                return MissingStreamSpec;
    }
    if (!ok) {
        // Every fraction given: the composition has no remainder to take, and
        // the user is told which fraction to free.
        const bool allFixed = m_compositionMode != 0 &&
                              std::all_of(m_compositions.begin(), m_compositions.end(),
                                          [](const auto& c) { return c->IsSpecified(); });
        if (allFixed) ErrorMsg(Text("PropTableCompositionFixed"), m_compositions.back()->Name().str());
        return MissingVarData;
    }
    // Every row stays in memory: a grid beyond the limit is refused before
    // anything is flashed or allocated.
    m_total = CountPoints();
    if (m_total > proptable::kMaxGridPoints) {
        ErrorMsg(Text("PropTableTooManyPoints"), static_cast<long>(proptable::kMaxGridPoints));
        return TooManyPoints;
    }
    // Has to come after the limit test and before the first row: the layout depends on the present
    // components, streams and properties, and Append refuses rows without one.
    m_data.Reset(ComponentCount(), StreamCount(), SelectedProperties());
    m_done = 0;
    // Progress is shown about a hundred times: every 25 rows for 2500 points, and at each row for
    // 100 points or fewer.
    m_reportStep = std::max(1L, static_cast<long>(m_total / 100.0));
    m_nextReport = 0;
    SignalBusy(true);
    PropTablePoint point(ComponentCount(), StreamCount());
    GeneratePoints(point);
    UserStatusClear(2);
    SignalBusy(false);
    // A stopped run keeps the rows finished so far and still answers CalculatedOK; the message
    // gives how many of the total were made.
    if (m_interrupted) ErrorMsg(Text("PropTableIncomplete"), static_cast<long>(m_data.RowCount()),
                                static_cast<long>(m_total));
    NameEmptyColumns();
    return CalculatedOK;
}

// Tells the user which property columns stayed blank in a phase that did occur, for instance
// because the package has no model for them.
void PropViewGrid::NameEmptyColumns() {
    // Indexed by phase number, so the order has to follow the phase enumeration and the last entry
    // has to be the one for kBulk.
    static const char* const kPhaseKeys[] = {"VapourId", "Liquid1ID", "Liquid2ID", "Aqueous",
                                             "Solid",    "Dense",     "Stable",    "Hydrate",
                                             "Wax",      "Unknown",   "Bulk"};
    const int n = NumberOfVariables();
    for (int i = 0; i < n; ++i) {
        PropViewVariable* v = GetVariable(i);
        if (!v || v->Kind() != PropViewVariable::MajorProp) continue;
        for (int phase = 0; phase <= kBulk; ++phase) {
            if (!m_presence[static_cast<size_t>(phase)]) continue;
            // The order of the two tests matters: a column is noted as named only after it proved
            // empty. The note keeps the message from coming again at each recalculation, until
            // RebuildVariables or ResetFlashObjects clears it.
            if (!EmptyColumn(PropertyTableValue{v, phase, 0, i, 0}) ||
                !m_emptyNamed.insert(v->Name().str() + "|" + std::to_string(phase)).second)
                continue;
            NoticeMsg("PropTableColumnEmpty", v->Name().str(), FindString(Text(kPhaseKeys[phase])).str());
        }
    }
}

// Once a stop is seen it sticks, so the nested loops of GeneratePoints unwind without asking
// again. Calculate clears it at the next start.
bool PropViewGrid::StopRequested() {
    if (!m_interrupted && chkbrk() != 0) m_interrupted = true;
    return m_interrupted;
}

std::vector<int> PropViewGrid::SelectedProperties() const {
    std::vector<int> ids;
    if (m_selected)
        for (const PropViewMPropertyVariable* v : *m_selected)
            if (v) ids.push_back(v->MajorProperty());
    return ids;
}

void PropViewGrid::AddRow(std::unique_ptr<PropTableRow> row) {
    (void)m_data.Append(*row);
    // Counts the rows for the progress text. The first row is reported because m_nextReport starts
    // at 0; with a step of 25 the next reports come at rows 26 and 51.
    ++m_done;
    if (m_done >= m_nextReport) {
        UserStatusReport(FormattedText(Text("PropTableProgress"), m_done, static_cast<long>(m_total)), 2);
        m_nextReport = m_done + m_reportStep;
    }
}

// Fills the empty slots one after another, then flashes. For a range, IterateVariable calls this
// method again with a copy for all values but the last, and the last stays in the point, which
// goes on here. Two temperatures and two pressures thus give (T1,P1), (T1,P2), (T2,P1), (T2,P2).
// Slots already set are skipped, which is how a nested call knows where to go on.
void PropViewGrid::GeneratePoints(PropTablePoint& point) {
    if (StopRequested()) return;
    point.SetPhaseType(kBulk);
    if (!Set(point.GetTemperature())) {
        IterateVariable(m_temperature, Target::T, 0, point);
        // A stop may leave the slots half filled, so the point must not reach the flash.
        if (m_interrupted) return;
    }
    if (!Set(point.GetPressure())) {
        IterateVariable(m_pressure, Target::P, 0, point);
        if (m_interrupted) return;
    }
    if (!Set(point.GetPhaseFraction())) {
        IterateVariable(m_phaseFraction, Target::F, 0, point);
        if (m_interrupted) return;
    }
    if (!Set(point.PhaseProperty(FenwixEnums::Enthalpy))) {
        IterateVariable(m_enthalpy, Target::H, 0, point);
        if (m_interrupted) return;
    }
    const int nc = ComponentCount();
    double sum = 0.0;
    if (m_compositionMode == 1) {
        double* x = point.GetComposition();
        for (int i = 0; i < nc; ++i) {
            if (Set(x[i])) continue;
            IterateVariable(*m_compositions[static_cast<size_t>(i)], Target::X, i, point);
            if (m_interrupted) return;
        }
        // Adds the given fractions while the open one is still empty. With 0.3 and 0.5 given, the
        // sum is 0.8 and ConvertBasis puts 0.2 into the open slot before it converts to mole
        // fractions.
        for (int i = 0; i < nc; ++i)
            if (Set(x[i])) sum += x[i];
        if (nc > 0 && sum <= 1.0) {
            std::vector<double> mole(static_cast<size_t>(nc));
            ConvertBasis(x, mole.data(), Basis(), 0);
            std::copy(mole.begin(), mole.end(), x);
        }
    } else {
        double* a = point.Amounts();
        for (int j = 0; j < StreamCount(); ++j) {
            if (Set(a[j])) continue;
            IterateVariable(*m_streams[static_cast<size_t>(j)], Target::Amount, j, point);
            if (m_interrupted) return;
        }
        MixStreams(point);
    }
    // Fractions that add up to more than 1 leave a negative remainder, so no flash is tried and
    // the point goes into the table as unsolved.
    if (!(m_compositionMode == 1 && nc > 0 && sum > 1.0)) {
        if (std::unique_ptr<PropTableRow> row = FlashPoint(point)) {
            AddRow(std::move(row));
            return;
        }
    }
    // A failed point still becomes a row, so the table shows the conditions that gave no solution.
    // FlashPoint works on its own feed record, so the temperature here is still in Celsius.
    auto row = std::make_unique<PropTableRow>();
    row->unsolved = 1;
    row->points.push_back(std::make_unique<PropTablePoint>(point));
    AddRow(std::move(row));
}

void PropViewGrid::SetTarget(PropTablePoint& point, Target what, int i, double v) {
    switch (what) {
        case Target::T: point.SetTemperature(v); break;
        case Target::P: point.SetPressure(v); break;
        case Target::F: point.SetPhaseFraction(v); break;
        case Target::H: point.PhaseProperty(FenwixEnums::Enthalpy, v); break;
        case Target::X: point.GetComposition()[i] = v; break;
        case Target::Amount: point.Amounts()[i] = v; break;
    }
}

// Sets one slot of the point to the variable's values in turn. On return the point holds the last
// value and the caller goes on with it; the values before it have been run through GeneratePoints
// by then.
void PropViewGrid::IterateVariable(PropViewVariable& variable, Target what, int i, PropTablePoint& point) {
    if (variable.Mode() == PropViewVariable::NotUsed) {
        SetTarget(point, what, i, kEmpty);
        return;
    }
    if (variable.Mode() == PropViewVariable::Fixed) {
        SetTarget(point, what, i, variable.Value(0));
        return;
    }
    const int n = variable.Steps();
    if (n < 1) return;
    const bool bounds = Set(variable.Lower()) && Set(variable.Upper());
    // One copy of the point per nesting level: the copy walks the deeper
    // levels for every value but the last, which the point itself carries
    // on in its caller.
    std::unique_ptr<PropTablePoint> copy;
    for (int k = 0; k < n; ++k) {
        double value = kEmpty;
        if (bounds && variable.Mode() == PropViewVariable::Range && n >= 2)
            value = variable.Lower() + k * (variable.Upper() - variable.Lower()) / (n - 1);
        // For a range the value has to be set: an empty slot would make the nested GeneratePoints
        // start on the same variable again, without end. CheckVariables refuses ranges without
        // bounds for that reason.
        SetTarget(point, what, i, value);
        if (k == n - 1) break;
        if (StopRequested()) return;
        if (!copy) {
            copy = std::make_unique<PropTablePoint>(point);
        } else {
            // The nested call has filled the deeper slots of the copy, and they have to be empty
            // again for the next value. The state and the amounts are therefore both taken anew
            // from the point; the copy's memory is reused.
            static_cast<PhaseInfo&>(*copy) = point;
            std::copy(point.Amounts(), point.Amounts() + point.StreamCount(), copy->Amounts());
        }
        GeneratePoints(*copy);
        if (m_interrupted) return;
    }
}

// Makes the flash objects on first use and keeps them for later points. The property state comes
// from the fluid package and is not owned here; it has to be fetched first because FlashInfo is
// built on it.
bool PropViewGrid::EnsureFlashObjects() {
    if (m_flashInfo && m_flashControl && m_propertyInfo) return true;
    if (!m_fluidPackage) return false;
    m_propertyInfo = m_fluidPackage->PropInfo();
    if (!m_propertyInfo) return false;
    m_flashControl = std::make_unique<FlashControl>();
    m_flashControl->Reset(1);
    m_flashInfo = std::make_unique<FlashInfo>(m_propertyInfo, m_flashControl->getMaxPhases(1));
    m_flashManager = m_fluidPackage->GetFlashManager();
    return m_flashManager != nullptr;
}

// Makes the flash objects anew, so that they do not go on with an earlier state of the package.
// The list of empty columns already named is cleared too, so those messages can appear again.
void PropViewGrid::ResetFlashObjects() {
    m_emptyNamed.clear();
    m_flashInfo.reset();
    m_flashControl.reset();
    m_propertyInfo = nullptr;
    EnsureFlashObjects();
}

// Flashes one point and returns its row, the bulk first and then the active phases, or null when
// there is no solution. The order inside matters: properties are calculated in kelvin and mole
// fractions, and the values are turned into the table's units and basis afterwards.
std::unique_ptr<PropTableRow> PropViewGrid::FlashPoint(PropTablePoint& point) {
    if (!EnsureFlashObjects()) return nullptr;
    const int n = m_flashInfo->GetNumberOfPhases();
    m_flashInfo->ResetFlashInfo();
    PhaseInfo* feed = m_flashInfo->GetPhase(0);
    PhaseInfo* spec = m_flashInfo->GetPhase(1);
    if (!feed || !spec || feed->GetCount() != point.GetCount()) return nullptr;
    // The feed record takes the point's state; the point stays the grid's.
    *feed = point;
    // The vapour fraction is specified on the first phase record and not on the feed. When it was
    // not given, the value passed on is the empty marker.
    feed->SetPhaseType(NoPhaseType);
    spec->SetPhaseType(Vapour);
    spec->SetPhaseFraction(point.GetPhaseFraction());
    // The test is needed: adding 273.15 to the empty marker would make it look like a given
    // temperature.
    if (Set(feed->GetTemperature())) feed->SetTemperature(feed->GetTemperature() + kCelsius);
    ++m_flashes;
    if (m_flashManager->Execute(DefaultFlash, m_flashInfo.get(), m_flashControl.get()) != FlashSucceeded)
        return nullptr;

    PropertyPackage* pp = Package();
    // Loading a phase replaces the state's composition, so it is noted here and put back after the
    // loop.
    double* const savedComposition = m_propertyInfo->GetComposition();
    std::vector<PhaseInfo*> phases;
    bool any = false;
    for (int i = 1; i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        // Pushed before the checks, so that the list keeps the phase numbering and has n entries
        // for CombineProperties even where a phase has no results.
        phases.push_back(ph);
        if (!ph || !Set(ph->GetTemperature()) || !Set(ph->GetPressure()) || !ph->GetComposition() ||
            !Set(ph->GetComposition()[0]))
            continue;
        if (!LoadState(*ph, m_propertyInfo)) continue;
        ph->CreateOtherProps();
        ph->PhaseProperty(FenwixEnums::Enthalpy,
                          pp ? pp->CalcProperty(static_cast<Phases>(ph->GetPhaseType()), FenwixEnums::Enthalpy,
                                                m_propertyInfo)
                             : kEmpty);
        any = true;
    }
    // The bulk enthalpy is combined from the phases, so it needs their enthalpies from the loop
    // above. Without a usable phase the feed is left as it is.
    if (any) feed->CombineProperties(n, phases.data(), PhaseInfo::PropIdx(FenwixEnums::Enthalpy));
    m_propertyInfo->SetComposition(savedComposition);

    auto row = std::make_unique<PropTableRow>();
    for (int i = 0; i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        if (!ph) continue;
        if (i > 0 && (ph->GetPhaseType() == NoPhaseType || ph->GetState() == PhaseInfo::kInactive)) continue;
        auto p = std::make_unique<PropTablePoint>(*ph, StreamCount());
        // The feed record becomes the bulk point. It comes first in the row, and CalcRowProperty,
        // FillBulkValues and the code below rely on finding it at index 0.
        if (i == 0) p->SetPhaseType(kBulk);
        const int id = p->GetPhaseType();
        if (id >= 0 && id <= kBulk) m_presence[static_cast<size_t>(id)] = 1;
        row->points.push_back(std::move(p));
    }
    if (m_selected)
        for (PropViewMPropertyVariable* v : *m_selected)
            if (v) {
                // The phases are calculated first, since the bulk value is made from them and only
                // where it is still empty.
                CalcRowProperty(*row, v->MajorProperty());
                FillBulkValues(*row, v->MajorProperty());
            }

    PropTablePoint& bulk = *row->points[0];
    double vf = 0.0;
    for (int i = 1; i <= n; ++i) {
        PhaseInfo* ph = m_flashInfo->GetPhase(i);
        if (ph && ph->GetPhaseType() == Vapour && ph->GetState() != PhaseInfo::kInactive) {
            vf = ph->GetPhaseFraction();
            break;
        }
    }
    // The bulk's phase fraction column shows the vapour fraction: that of the active vapour phase,
    // or 0 when there is none.
    bulk.SetPhaseFraction(vf);
    const int nc = static_cast<int>(point.GetCount());
    std::vector<double> converted(static_cast<size_t>(nc));
    for (auto& p : row->points) {
        // From here on the row is in the table's units. Moving this before the property loop would
        // pass Celsius and converted fractions to the package.
        if (Set(p->GetTemperature())) p->SetTemperature(p->GetTemperature() - kCelsius);
        for (int j = 0; j < StreamCount(); ++j)
            p->Amounts()[j] = StreamAmount(point.Amounts()[j], m_streams[static_cast<size_t>(j)]->Stream(), Basis());
        if (Basis() != 0 && p->GetComposition()) {
            ConvertBasis(p->GetComposition(), converted.data(), 0, Basis());
            std::copy(converted.begin(), converted.end(), p->GetComposition());
        }
    }
    return row;
}

// Calculates one property for the phases of a row, in one of three ways: the Z factor and the
// density phase by phase with a conversion, per-component properties through a buffer, and the
// remaining scalars by PhaseProperties for the row as a whole. The points have to be in kelvin and
// mole fractions still.
void PropViewGrid::CalcRowProperty(PropTableRow& row, int k) {
    PropertyPackage* pp = Package();
    if (!pp || row.points.empty()) return;
    const int nc = ComponentCount();
    const auto mp = static_cast<MajorProperty>(k);
    double* const saved = m_propertyInfo->GetComposition();
    if (k == Zfactor || k == FenwixEnums::Density) {
        for (size_t i = 1; i < row.points.size(); ++i) {
            PropTablePoint& p = *row.points[i];
            double* ref = p.Ref(k);
            if (!ref || !LoadState(p, m_propertyInfo)) continue;
            // The compressibility factor of a phase is P V / R T from its
            // molar volume, as the stream gives it: an activity liquid, whose
            // package has a volume but no Z model of its own, has one too.
            double v = pp->CalcProperty(static_cast<Phases>(p.GetPhaseType()), k == Zfactor ? Volume : mp,
                                        m_propertyInfo);
            // The value calculated above is the molar volume in this case. At 300 K and 100 kPa a
            // volume of 24.9 m3/kmol gives 100 * 24.9 / (8.314 * 300), about 0.998.
            if (k == Zfactor) {
                const double T = p.GetTemperature(), P = p.GetPressure();
                v = Set(v) && Set(T) && Set(P) && T > 0.0 ? P * v / (streams::kGasConstant * T) : kEmpty;
            }
            // The package answers the molar density (kmol/m3); the table's
            // column is the mass density (kg/m3): rho = M / V.
            if (k == FenwixEnums::Density) {
                // A liquid of 55 kmol/m3 with 18 kg/kmol comes out at 990 kg/m3. Without a molar
                // mass the cell stays empty, as a molar density would be wrong in this column.
                const double mw = MolarMass(p.GetComposition());
                v = Set(v) && Set(mw) ? v * mw : kEmpty;
            }
            *ref = v;
        }
    } else if (PhaseInfo::PropIdx(mp) < 0) {
        std::vector<double> buffer(static_cast<size_t>(nc));
        for (size_t i = 1; i < row.points.size(); ++i) {
            PropTablePoint& p = *row.points[i];
            double* ref = p.Ref(k);
            // When the package cannot calculate the property, the vector stays as Ref made it,
            // with empty entries.
            if (!ref || !p.VectorCalcMajorProperty(pp, m_propertyInfo, mp, buffer.data())) continue;
            // For K values the buffer holds logarithms, so they are raised here: 0.693 becomes
            // about 2. Empty entries are passed on untouched, because exp of the marker would look
            // like a value.
            for (int c = 0; c < nc; ++c)
                ref[c] = (k == KValue && Set(buffer[static_cast<size_t>(c)])) ? std::exp(buffer[static_cast<size_t>(c)])
                                                                               : buffer[static_cast<size_t>(c)];
        }
        // The bulk's mass fractions follow from its own composition. FillBulkValues could supply
        // them for a single phase but not for several.
        if (k == MassFrac) {
            PropTablePoint& bulk = *row.points[0];
            if (double* ref = bulk.Ref(k)) ConvertBasis(bulk.GetComposition(), ref, 0, 1);
        }
    } else {
        // The list has the bulk at index 0 and the phases after it, so the count passed is one
        // less than its length.
        std::vector<PhaseInfo*> phases;
        for (auto& p : row.points) phases.push_back(p.get());
        PhaseProperties(static_cast<int>(phases.size()) - 1, phases.data(), pp, m_propertyInfo, mp);
    }
    m_propertyInfo->SetComposition(saved);
}

// Supplies bulk values the calculation left empty. With one phase the bulk is that phase; with
// several, the Z factor and the density are combined and other properties stay empty, as they have
// no such rule here.
void PropViewGrid::FillBulkValues(PropTableRow& row, int k) const {
    if (row.points.size() < 2 || k < 0 || k >= PropTablePoint::kProperties) return;
    PropTablePoint& bulk = *row.points[0];
    double* to = bulk.Ref(k);
    if (!to) return;
    // Two points mean the bulk and a single phase, so its values are copied. Entries the bulk
    // already has are kept.
    if (row.points.size() == 2) {
        const double* from = row.points[1]->Ref(k);
        if (!from) return;
        const bool vector = PhaseInfo::PropIdx(static_cast<MajorProperty>(k)) < 0;
        const int n = vector ? ComponentCount() : 1;
        for (int i = 0; i < n; ++i)
            if (!Set(to[i])) to[i] = from[i];
        return;
    }
    if (Set(*to)) return;
    if (k == Zfactor) {
        // Several phases: Z of the whole is P V / R T of its volume per kmol
        // of feed, sum(beta Z).
        double z = 0.0;
        // With 0.4 of Z = 0.9 and 0.6 of Z = 0.01 the whole has 0.36 + 0.006 = 0.366. One missing
        // phase value leaves the bulk empty, since a partial sum would look like a result.
        for (size_t i = 1; i < row.points.size(); ++i) {
            const PropTablePoint& p = *row.points[i];
            const double beta = p.GetPhaseFraction(), zi = p.RefValue(k, 0);
            if (!Set(beta) || !Set(zi)) return;
            z += beta * zi;
        }
        *to = z;
        return;
    }
    if (k != FenwixEnums::Density) return;
    // Several phases: mass over volume, per kmol of feed,
    // sum(beta M) / sum(beta M / rho).
    double mass = 0.0, volume = 0.0;
    // Densities do not average by mole. With halves of M = 20, rho = 10 and M = 100, rho = 500,
    // the mass is 10 + 50 = 60 and the volume 1 + 0.1 = 1.1, so the bulk has 54.5 kg/m3 and not
    // the mean of 255.
    for (size_t i = 1; i < row.points.size(); ++i) {
        PropTablePoint& p = *row.points[i];
        const double beta = p.GetPhaseFraction(), rho = p.RefValue(k, 0), mw = MolarMass(p.GetComposition());
        if (!Set(beta) || !Set(rho) || !Set(mw) || rho <= 0.0) return;
        mass += beta * mw;
        volume += beta * mw / rho;
    }
    if (volume > 0.0) *to = mass / volume;
}

// The mole-weighted mean, so x has to be mole fractions; calls made after FlashPoint has changed
// the basis would be wrong. A component that is present but has no molecular weight makes the
// whole answer empty.
double PropViewGrid::MolarMass(const double* x) const {
    ComponentList* list = m_fluidPackage ? m_fluidPackage->CompList() : nullptr;
    const int nc = ComponentCount();
    if (!x || !list || static_cast<int>(list->NC()) < nc) return kEmpty;
    double mw = 0.0;
    for (int i = 0; i < nc; ++i) {
        // Absent components are skipped before the lookup, so a missing molecular weight matters
        // only for a component that is there.
        if (!Set(x[i]) || x[i] == 0.0) continue;
        ComponentInfo* c = (*list)[i] ? (*list)[i]->GetComponent() : nullptr;
        const double m = c ? c->BasicGet(MolecularWeight) : kEmpty;
        if (!Set(m)) return kEmpty;
        mw += x[i] * m;
    }
    return mw;
}

// Converts fractions between mole (0), mass (1) and volume (2), by way of mole fractions. Equal
// masses with molecular weights 16 and 30 give 0.03125 and 0.01667, normalised to 0.652 and 0.348.
// Both arrays need one entry per component.
void PropViewGrid::ConvertBasis(const double* in, double* out, int from, int to) const {
    const int nc = ComponentCount();
    if (nc <= 0) return;
    double s = 0.0;
    int lastEmpty = -1;
    for (int i = 0; i < nc; ++i) {
        out[i] = in[i];
        if (Set(in[i])) s += in[i];
        else lastEmpty = i;
    }
    // The last empty entry takes the remainder to 1; earlier empty ones stay empty. This comes
    // before the return for mole to mole, because GeneratePoints counts on it when no conversion
    // is needed.
    if (lastEmpty >= 0) out[lastEmpty] = 1.0 - s;
    if (from == 0 && to == 0) return;
    ComponentList* list = m_fluidPackage ? m_fluidPackage->CompList() : nullptr;
    auto constant = [&](int i, TInd t) -> double {
        if (!list || i >= static_cast<int>(list->NC()) || !(*list)[i] || !(*list)[i]->GetComponent()) return kEmpty;
        return (*list)[i]->GetComponent()->BasicGet(t);
    };
    // A missing or zero molecular weight or density leaves the entry empty.
    auto usable = [](double v) { return Set(v) && v != 0.0; };
    auto normalise = [&]() {
        double t = 0.0;
        for (int i = 0; i < nc; ++i)
            if (Set(out[i])) t += out[i];
        // Nothing to scale: dividing by a zero sum would turn the entries into invalid numbers.
        if (t == 0.0) return;
        for (int i = 0; i < nc; ++i)
            if (Set(out[i])) out[i] /= t;
    };
    if (from == 1 || from == 2) {
        for (int i = 0; i < nc; ++i) {
            const double mw = constant(i, MolecularWeight);
            const double rho = from == 2 ? constant(i, StdLiquidDensity) : 1.0;
            if (!Set(out[i]) || !usable(mw) || !usable(rho)) out[i] = kEmpty;
            else out[i] = from == 1 ? out[i] / mw : out[i] * rho / mw;
        }
        normalise();
    }
    if (to == 1 || to == 2) {
        for (int i = 0; i < nc; ++i) {
            const double mw = constant(i, MolecularWeight);
            const double rho = to == 2 ? constant(i, StdLiquidDensity) : 1.0;
            if (!Set(out[i]) || !usable(mw) || !usable(rho)) out[i] = kEmpty;
            else out[i] = to == 1 ? out[i] * mw : out[i] / rho * mw;
        }
        normalise();
    }
}

// Feed composition as the average of the stream compositions weighted by amount. Amounts 2 and 1
// of (0.5, 0.5) and (0.2, 0.8) add up to 1.2 and 1.8, which divided by 3 gives 0.4 and 0.6.
// Streams without a composition or an amount are left out.
void PropViewGrid::MixStreams(PropTablePoint& point) const {
    const int nc = static_cast<int>(point.GetCount());
    double* x = point.GetComposition();
    if (!x || m_streams.empty()) return;
    std::vector<double> m(static_cast<size_t>(nc), 0.0);
    double t = 0.0;
    for (int j = 0; j < StreamCount(); ++j) {
        QuarnStream* s = m_streams[static_cast<size_t>(j)]->Stream();
        const double a = point.Amounts()[j];
        FlashInfo* fi = s ? s->GetFlashInfo() : nullptr;
        const double* z = fi && fi->GetPhase(0) ? fi->GetPhase(0)->GetComposition() : nullptr;
        if (!z || !Set(a)) continue;
        const int n = std::min(nc, static_cast<int>(fi->GetPhase(0)->GetCount()));
        for (int i = 0; i < n; ++i)
            if (Set(z[i])) m[static_cast<size_t>(i)] += z[i] * a;
    }
    for (double v : m) t += v;
    // With zero amounts throughout the average would be 0 / 0. The point then takes the first
    // stream's composition, so it can still be flashed.
    if (t == 0.0) {
        QuarnStream* s = m_streams[0]->Stream();
        FlashInfo* fi = s ? s->GetFlashInfo() : nullptr;
        const PhaseInfo* f = fi ? fi->GetPhase(0) : nullptr;
        for (int i = 0; i < nc; ++i)
            x[i] = (f && i < static_cast<int>(f->GetCount())) ? f->GetComposition()[i] : kEmpty;
        return;
    }
    for (int i = 0; i < nc; ++i) x[i] = m[static_cast<size_t>(i)] / t;
}

// Turns a molar amount into the table's basis with the properties of the stream's own feed. An
// empty amount passes through unchanged. It overwrites the composition in the shared property
// state, so it must not be called between loading a phase and using it.
double PropViewGrid::StreamAmount(double x, QuarnStream* stream, int basis) {
    if (basis == 0 || !Set(x)) return x;
    PropertyPackage* pp = Package();
    FlashInfo* fi = stream ? stream->GetFlashInfo() : nullptr;
    const PhaseInfo* feed = fi ? fi->GetPhase(0) : nullptr;
    if (!pp || !feed || !m_propertyInfo || !m_propertyInfo->GetFirstArray()) return kEmpty;
    const int nc = m_propertyInfo->GetNC();
    m_propertyInfo->ResetComposition();
    double* z = m_propertyInfo->GetFirstArray();
    for (int i = 0; i < nc; ++i) z[i] = i < static_cast<int>(feed->GetCount()) ? feed->GetComposition()[i] : kEmpty;
    auto calc = [&](MajorProperty m) {
        VARIANT v;
        VariantInit(&v);
        const HRESULT hr = pp->COMCalcProperty(Liquid1, m, m_propertyInfo, &v);
        // The result counts only if the call succeeded and the variant holds a double; anything
        // else reads as empty.
        const double r = (hr == 0 && v.vt == VT_R8) ? v.dblVal : kEmpty;
        VariantClear(&v);
        return r;
    };
    const double mw = calc(MoleWeight);
    if (basis == 1) return Set(mw) ? mw * x : kEmpty;
    const double rho = calc(FenwixEnums::Density);
    // A missing molar mass or a zero density gives no amount.
    if (!Set(mw) || !Set(rho) || rho == 0.0) return kEmpty;
    return mw / rho * x;
}

// The index passed is the count before the push, which is the stream's position in the list. The
// grid owns the variable, and the returned pointer stays valid while further streams are added.
PropViewStreamVariable* PropViewGrid::AddStream(Viewable* owner, QuarnStream* stream) {
    m_streams.push_back(std::make_unique<PropViewStreamVariable>(owner, stream, StreamCount()));
    return m_streams.back().get();
}

// Remakes the property columns from the selection: with 3 components a K value gives three
// columns, a density one. The old column variables are destroyed, so value lists that point to
// them have to be built again.
void PropViewGrid::ExpandProperties(bool recalculate) {
    m_expanded.clear();
    if (m_selected)
        for (PropViewMPropertyVariable* v : *m_selected) {
            if (!v) continue;
            if (!v->PerComponent()) {
                m_expanded.push_back(std::make_unique<PropViewMPropertyVariable>(*v, nullptr, v->Index()));
                continue;
            }
            for (int i = 0; i < ComponentCount(); ++i) {
                // The names come from the composition variables, which therefore have to exist
                // before the properties are expanded.
                CompName* name = m_compositions[static_cast<size_t>(i)]->GetCompName();
                m_expanded.push_back(std::make_unique<PropViewMPropertyVariable>(*v, name, i));
            }
        }
    if (recalculate) Calculate();
}

// Starts the variables over for the present component list; the user's streams and bounds are
// lost. The flash objects are dropped as well and made again at the next flash.
void PropViewGrid::RebuildVariables() {
    m_emptyNamed.clear();
    m_expanded.clear();
    m_compositions.clear();
    m_streams.clear();
    m_ownNames.clear();
    ComponentList* list = m_fluidPackage ? m_fluidPackage->CompList() : nullptr;
    const int nc = list ? static_cast<int>(list->NC()) : 0;
    for (int i = 0; i < nc; ++i) {
        auto v = std::make_unique<PropViewCompositionVariable>(NameFor(i), m_basis, i);
        // With streams as the source the fractions come from the mixture, so they are not asked
        // for.
        if (m_compositionMode == 0) v->Reset(PropViewVariable::NotUsed);
        m_compositions.push_back(std::move(v));
    }
    m_flashInfo.reset();
    m_flashControl.reset();
    m_propertyInfo = nullptr;
    ExpandProperties(false);
}

// Finds the name the package keeps for the component, or makes one owned by the grid. Names are
// held by pointer, so one returned earlier stays valid while the list grows. Null means there is
// no such component.
CompName* PropViewGrid::NameFor(int i) {
    ComponentList* list = m_fluidPackage ? m_fluidPackage->CompList() : nullptr;
    if (!list || i < 0 || i >= static_cast<int>(list->NC()) || !(*list)[i] || !(*list)[i]->GetComponent())
        return nullptr;
    ComponentInfo* component = (*list)[i]->GetComponent();
    if (CompName* name = FluidPackage::FindInList(component->IdGet(), *m_fluidPackage->CompNames()))
        return name;
    // A package without a name entry for the component: the grid keeps its own.
    m_ownNames.emplace_back(component->GetCompName());
    return m_ownNames.back().get();
}

// Gives the composition variables new names and the present basis while keeping their bounds and
// modes, which RebuildVariables would discard.
void PropViewGrid::AttachNames() {
    m_ownNames.clear();
    for (int i = 0; i < ComponentCount(); ++i) {
        PropViewCompositionVariable& v = *m_compositions[static_cast<size_t>(i)];
        v.SetCompName(NameFor(i));
        v.SetBasis(m_basis);
    }
}

// Switches between streams (0) and fractions (1) as the source of the composition. Either way the
// fractions lose their values, and going to fractions removes the streams too.
void PropViewGrid::SetCompositionMode(int mode) {
    if (mode == 0) {
        for (auto& c : m_compositions) c->Reset(PropViewVariable::NotUsed);
    } else if (mode == 1) {
        m_streams.clear();
        for (auto& c : m_compositions) c->Reset(PropViewVariable::Free);
    }
    m_compositionMode = mode;
}

// Makes the row that FilterRows compares with: one bulk point with the values of the Fixed
// variables. Ranged and unused variables stay empty, which MatchesKey reads as matching anything.
void PropViewGrid::BuildKeyRow(PropTableRow& key, bool calculate) {
    key.points.clear();
    key.points.push_back(std::make_unique<PropTablePoint>(ComponentCount(), StreamCount()));
    key.points[0]->SetPhaseType(kBulk);
    key.unsolved = 0;
    const int n = NumberOfVariables();
    for (int i = 0; i < n; ++i) {
        PropViewVariable* v = GetVariable(i);
        if (!v || v->Mode() != PropViewVariable::Fixed) continue;
        PropertyTableValue item{v, kBulk, 0, i, 0};
        SetRowValue(key, item, (Set(v->Lower()) && Set(v->Upper())) ? v->Upper() : kEmpty);
    }
    // Comes last because it replaces the property variables the loop above has walked through.
    // With calculate set it also runs the grid.
    ExpandProperties(calculate);
}

// Tests a stored row against the values set in the key; an empty key value accepts anything.
// Unsolved rows do not match.
bool PropViewGrid::MatchesKey(const PropTableRow& key, size_t row) const {
    if (row >= m_data.RowCount() || m_data.Unsolved(row) || key.points.empty()) return false;
    const long at = m_data.FindPoint(row, kBulk);
    if (at < 0) return false;
    const size_t r = static_cast<size_t>(at);
    const PropTablePoint& k = *key.points[0];
    // Exact equality would fail: a stored temperature has been to kelvin and back, which leaves
    // rounding in the last digits. A key of 25 accepts 25.00000005 but not 25.000001. An empty
    // value in the row does not match a set key.
    auto near = [](double a, double b) { return Set(a) && std::fabs(a - b) <= 1e-7; };
    if (Set(k.GetTemperature()) && !near(m_data.Temperature(r), k.GetTemperature())) return false;
    if (Set(k.GetPressure()) && !near(m_data.Pressure(r), k.GetPressure())) return false;
    if (Set(k.GetPhaseFraction()) && !near(m_data.PhaseFraction(r), k.GetPhaseFraction())) return false;
    const double kh = k.PhaseProperty(FenwixEnums::Enthalpy);
    if (Set(kh) && !near(m_data.Enthalpy(r), kh)) return false;
    const int nc = std::min(static_cast<int>(k.GetCount()), m_data.Components());
    for (int i = 0; i < nc; ++i)
        if (Set(k.GetComposition()[i]) && !near(m_data.Fraction(r, i), k.GetComposition()[i])) return false;
    const int ns = std::min(k.StreamCount(), m_data.StreamCount());
    for (int j = 0; j < ns; ++j)
        if (Set(k.Amounts()[j]) && !near(m_data.Amount(r, j), k.Amounts()[j])) return false;
    return true;
}

void PropViewGrid::FilterRows(const PropTableRow& key, std::vector<long>& out) const {
    out.clear();
    for (size_t r = 0; r < m_data.RowCount(); ++r)
        if (MatchesKey(key, r)) out.push_back(static_cast<long>(r));
    // The table always shows a row: the key itself.
    if (out.empty()) out.push_back(kKeyRow);
}

// Lists one column per variable in the order of GetVariable. The entries point to variables owned
// by the grid, so the list has to be built again after ExpandProperties or RebuildVariables.
void PropViewGrid::BuildValueList(PropertyTableValueList& list) const {
    list.clear();
    const int n = NumberOfVariables();
    for (int i = 0; i < n; ++i) {
        PropViewVariable* v = GetVariable(i);
        list.push_back(PropertyTableValue{v, v ? v->DefaultPhase() : kBulk, 0, i, 0});
    }
}

// Writes a specification into a row. Calculated properties are not written, and a phase the row
// lacks is passed over without notice.
void PropViewGrid::SetRowValue(PropTableRow& row, const PropertyTableValue& item, double v) const {
    PropTablePoint* p = row.Point(item.phase);
    if (!p || !item.variable) return;
    const int i = item.variable->Index();
    switch (item.variable->Kind()) {
        case PropViewVariable::Temperature: p->SetTemperature(v); break;
        case PropViewVariable::Pressure: p->SetPressure(v); break;
        case PropViewVariable::PhaseFraction: p->SetPhaseFraction(v); break;
        case PropViewVariable::Enthalpy: p->PhaseProperty(FenwixEnums::Enthalpy, v); break;
        case PropViewVariable::Composition:
            if (i >= 0 && i < static_cast<int>(p->GetCount())) p->GetComposition()[i] = v;
            break;
        case PropViewVariable::StreamAmount:
            if (i >= 0 && i < p->StreamCount()) p->Amounts()[i] = v;
            break;
        default: break;
    }
}

// Reads a cell from a row made of points, such as the key row. The method below does the same for
// the packed store, so a new variable kind has to be added to both.
double PropViewGrid::GetRowValue(const PropTableRow& row, const PropertyTableValue& item) const {
    const PropTablePoint* p = row.Point(item.phase);
    if (!p || !item.variable) return kEmpty;
    const int i = item.variable->Index();
    switch (item.variable->Kind()) {
        case PropViewVariable::Temperature: return p->GetTemperature();
        case PropViewVariable::Pressure: return p->GetPressure();
        case PropViewVariable::PhaseFraction: return p->GetPhaseFraction();
        case PropViewVariable::Enthalpy: return p->PhaseProperty(FenwixEnums::Enthalpy);
        case PropViewVariable::Composition:
            return (i >= 0 && i < static_cast<int>(p->GetCount())) ? p->GetComposition()[i] : kEmpty;
        case PropViewVariable::StreamAmount: return (i >= 0 && i < p->StreamCount()) ? p->Amounts()[i] : kEmpty;
        case PropViewVariable::MajorProp: return p->RefValue(item.variable->MajorProperty(), i);
        default: return kEmpty;
    }
}

// A row out of range, a missing phase and a missing variable read alike as empty. Unsolved rows do
// answer for the bulk, with the conditions they were asked for.
double PropViewGrid::GetRowValue(size_t r, const PropertyTableValue& item) const {
    const long at = item.variable ? m_data.FindPoint(r, item.phase) : -1;
    if (at < 0) return kEmpty;
    const size_t p = static_cast<size_t>(at);
    const int i = item.variable->Index();
    switch (item.variable->Kind()) {
        case PropViewVariable::Temperature: return m_data.Temperature(p);
        case PropViewVariable::Pressure: return m_data.Pressure(p);
        case PropViewVariable::PhaseFraction: return m_data.PhaseFraction(p);
        case PropViewVariable::Enthalpy: return m_data.Enthalpy(p);
        case PropViewVariable::Composition: return m_data.Fraction(p, i);
        case PropViewVariable::StreamAmount: return m_data.Amount(p, i);
        case PropViewVariable::MajorProp: return m_data.Property(p, item.variable->MajorProperty(), i);
        default: return kEmpty;
    }
}

double PropViewGrid::GetBulkValue(size_t r, const PropViewVariable* variable) const {
    // The const is cast away because the item type holds a plain pointer; GetRowValue just reads
    // through it.
    PropertyTableValue item{const_cast<PropViewVariable*>(variable), kBulk, 0, 0, 0};
    return GetRowValue(r, item);
}
