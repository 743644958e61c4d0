// The property table in the case file: the records of its variables, its
// grid rows and points, the table itself in every version (1 to 5, and the
// cases of builds before versioned records), its fix-up, and the legacy
// container of older cases, which is read and dropped.
//
// Every count read from the file is checked against the bytes left before
// anything is made for it: a stored value takes at least one byte, a double
// at least eight.
#include <algorithm>
#include <memory>

#include "bramcore/CaseManager.h"
#include "bramcore/ExpMgrView.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "streams/PropertyViewer.h"
#include "streams/QuarnStream.h"
#include "streams/SteamBasis.h"

using proptable::kBulk;
using proptable::kEmpty;

namespace {

constexpr int32_t kRecordVersion = 1;
// The grid's record from version 2 keeps its rows in the compact layout of
// the store; version 1 kept every point as a whole phase record.
constexpr int32_t kGridRecordVersion = 2;
// Smallest size of a stored double (raw encoding; tagged items are larger).
constexpr int64_t kDoubleBytes = 8;
// The grid points keep their temperatures in degrees Celsius.
constexpr double kCelsius = 273.15;

bool ReadVersion(BinaryFile& f, bool versioned) {
    if (!versioned) return true;
    int32_t v = 0;
    return f.ReadInt(v) && v >= 1;
}

bool Versioned() {
    return savedCaseBuildNumber >= proptable::kVersionedRecordBuild;
}

// From version 6 a table of the steam package gives and holds its enthalpies
// on the elements' basis; the records before it on the package's earlier
// basis (steambasis). The record's layout did not change.
constexpr int kSteamBasisVersion = 6;

// Moves the bounds of a given enthalpy onto the present basis, keeping its
// mode and steps. False when the variable is not given.
bool MoveBounds(PropViewVariable& v) {
    if (!v.IsSpecified()) return false;
    const int mode = v.Mode(), steps = v.Steps();
    const double lower = v.Lower(), upper = v.Upper();
    v.Reset(mode);
    if (lower != kEmpty) v.SetLower(lower + steambasis::kShift);
    if (mode == PropViewVariable::Range && upper != kEmpty) v.SetUpper(upper + steambasis::kShift);
    v.SetMode(mode);
    v.SetSteps(steps);
    return true;
}

}  // namespace

// ===================================================================== variables

bool PropViewVariable::Store(BinaryFile& f) const {
    return f.WriteInt(kRecordVersion) && f.WriteInt(m_unitType) && f.WriteInt(m_kind) &&
           f.WriteInt(m_index) && f.WriteDouble(m_upper) && f.WriteDouble(m_lower) && f.WriteInt(m_steps) &&
           f.WriteInt(m_mode);
}

bool PropViewVariable::Recall(BinaryFile& f, bool versioned) {
    int32_t unitType = 0, kind = 0, index = 0, steps = 0, mode = 0;
    double upper = kEmpty, lower = kEmpty;
    if (!ReadVersion(f, versioned) || !f.ReadInt(unitType) || !f.ReadInt(kind) || !f.ReadInt(index) ||
        !f.ReadDouble(upper) || !f.ReadDouble(lower) || !f.ReadInt(steps) || !f.ReadInt(mode))
        return false;
    // A variable of another kind, or a mode outside free, fixed, not used and
    // range, is not this variable's record.
    if (kind != m_kind || mode < Free || mode > Range) return false;
    // A range's steps and bounds are what a user may give: a count the grid
    // can hold, finite bounds.
    static_assert(proptable::kMaxSteps == plat::caselimit::kTableSteps, "one bound of a table's steps");
    if ((steps != proptable::kEmptyInt && (steps < 0 || steps > proptable::kMaxSteps)) ||
        !plat::CaseFile::Finite(upper) || !plat::CaseFile::Finite(lower))
        return plat::CaseFile::Damaged(f);
    m_unitType = unitType;
    m_index = index;
    m_upper = upper;
    m_lower = lower;
    m_steps = steps;
    m_mode = mode;
    return true;
}

bool PropViewMPropertyVariable::Store(BinaryFile& f) const {
    return f.WriteInt(kRecordVersion) && PropViewVariable::Store(f) && f.WriteInt(m_property) &&
           f.WriteByte(m_perComponent) && f.WriteText(m_name);
}

bool PropViewMPropertyVariable::Recall(BinaryFile& f, bool versioned) {
    int32_t property = 0;
    uint8_t perComponent = 0;
    Text name;
    if (!ReadVersion(f, versioned) || !PropViewVariable::Recall(f, versioned) || !f.ReadInt(property) ||
        !f.ReadByte(perComponent) || !f.ReadText(name))
        return false;
    if (property < 0 || property >= FenwixEnums::NumberOfMajorProperties) return false;
    m_property = property;
    m_perComponent = perComponent ? 1 : 0;
    m_name = name;
    m_component = nullptr;
    return true;
}

// ===================================================================== rows

bool PropTablePoint::Store(BinaryFile& f) const {
    const int nc = static_cast<int>(GetCount());
    bool ok = f.WriteInt(nc) && f.WriteInt(StreamCount()) && f.WriteInt(kRecordVersion) &&
              const_cast<PropTablePoint*>(this)->StoreClassData(f);
    if (ok && StreamCount() > 0) ok = f.Write(m_amounts.data(), static_cast<uint32_t>(StreamCount()));
    // Every vector property is written; one never calculated holds the
    // empty value throughout.
    const std::vector<double> none(static_cast<size_t>(nc), kEmpty);
    for (int k = 0; ok && nc > 0 && k < kProperties; ++k) {
        if (!IsVectorProperty(k)) continue;
        const double* v = PresentVector(k);
        ok = f.Write(v ? v : none.data(), static_cast<uint32_t>(nc));
    }
    return ok;
}

std::unique_ptr<PropTablePoint> PropTablePoint::Recall(BinaryFile& f, bool versioned) {
    int32_t nc = 0, ns = 0;
    if (!f.ReadInt(nc) || !f.ReadInt(ns) || !ReadVersion(f, versioned)) return nullptr;
    // The composition, the amounts and one vector per property without a
    // slot must all be in what is left.
    if (nc < 0 || ns < 0 || nc > plat::caselimit::kComponents) {
        plat::CaseFile::Damaged(f);
        return nullptr;
    }
    if (!f.Fits(static_cast<int64_t>(nc) * (VectorCount() + 1) + ns, kDoubleBytes)) return nullptr;
    auto p = std::make_unique<PropTablePoint>(nc, ns);
    // The points keep their temperatures in degrees Celsius.
    if (!p->RecallClassData(f, kCelsius) || static_cast<int>(p->GetCount()) != nc) return nullptr;
    p->CreateOtherProps();
    if (ns > 0 && !f.Read(p->m_amounts.data(), static_cast<uint32_t>(ns))) return nullptr;
    std::vector<double> v(static_cast<size_t>(nc));
    for (int k = 0; nc > 0 && k < kProperties; ++k) {
        if (IsVectorProperty(k)) {
            if (!f.Read(v.data(), static_cast<uint32_t>(nc))) return nullptr;
            // Only a vector holding a value is kept.
            if (std::any_of(v.begin(), v.end(), [](double x) { return x != kEmpty; }))
                std::copy(v.begin(), v.end(), p->Vector(k));
        } else if (!versioned && k == FenwixEnums::Density) {
            // Older builds kept a density vector too; its values are the
            // phase's density, which the property cache holds.
            if (!f.Read(v.data(), static_cast<uint32_t>(nc))) return nullptr;
        }
    }
    return p;
}

int PropTablePoint::VectorCount() {
    int n = 0;
    for (int k = 0; k < kProperties; ++k) n += IsVectorProperty(k) ? 1 : 0;
    return n;
}

bool PropTableRow::Store(BinaryFile& f) const {
    bool ok = f.WriteInt(kRecordVersion) && f.WriteByte(unsolved);
    for (const auto& p : points) ok = ok && p->Store(f);
    return ok;
}

std::unique_ptr<PropTableRow> PropTableRow::Recall(BinaryFile& f, int n, bool versioned) {
    uint8_t flag = 0;
    if (!ReadVersion(f, versioned) || !f.ReadByte(flag) || !f.Fits(n, 4)) return nullptr;
    auto row = std::make_unique<PropTableRow>();
    row->unsolved = flag ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<PropTablePoint> p = PropTablePoint::Recall(f, versioned);
        if (!p) return nullptr;
        row->points.push_back(std::move(p));
    }
    return row;
}

// ===================================================================== store of rows

bool PropTableData::Store(BinaryFile& f) const {
    bool ok = f.WriteInt(m_components) && f.WriteInt(m_streams) && f.WriteUInt(m_properties.size());
    for (int k : m_properties) ok = ok && f.WriteInt(k);
    ok = ok && f.WriteUInt(RowCount()) && f.WriteUInt(m_points);
    for (size_t r = 0; ok && r < RowCount(); ++r) ok = f.WriteUInt(m_rowStart[r]) && f.WriteByte(m_unsolved[r]);
    ok = ok && f.Write(m_phase.data(), static_cast<uint32_t>(m_points));
    for (size_t p = 0; ok && p < m_points; ++p) ok = f.Write(Record(p), static_cast<uint32_t>(m_width));
    return ok;
}

bool PropTableData::Recall(BinaryFile& f) {
    // Room for a component, stream and property count the host can make;
    // larger counts are damage, not a table.
    constexpr int32_t kMaxCount = 100000;
    int32_t nc = 0, ns = 0;
    uint32_t n = 0;
    if (!f.ReadInt(nc) || !f.ReadInt(ns) || !f.ReadUInt(n)) return false;
    if (nc < 0 || ns < 0 || nc > plat::caselimit::kComponents || ns > kMaxCount)
        return plat::CaseFile::Damaged(f);
    if (!f.Fits(n, 1)) return false;
    std::vector<int> properties;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t k = 0;
        if (!f.ReadInt(k) || k < 0 || k >= kMaxProperty) return false;
        properties.push_back(k);
    }
    PropTableData read;
    read.Reset(nc, ns, properties);
    // A repeated property or the enthalpy among them: not this writer's layout.
    if (read.m_properties.size() != properties.size()) return false;
    uint32_t rows = 0, points = 0;
    if (!f.ReadUInt(rows) || !f.ReadUInt(points) || !f.Fits(rows, 2) || !f.Fits(points, 1)) return false;
    read.m_rowStart.reserve(rows);
    read.m_unsolved.reserve(rows);
    for (uint32_t r = 0; r < rows; ++r) {
        uint32_t start = 0;
        uint8_t unsolved = 0;
        if (!f.ReadUInt(start) || !f.ReadByte(unsolved)) return false;
        // Rows follow each other: each starts where the one before ends.
        if (start > points || (r == 0 && start != 0) || (r > 0 && start < read.m_rowStart.back())) return false;
        read.m_rowStart.push_back(start);
        read.m_unsolved.push_back(unsolved ? 1 : 0);
    }
    read.m_phase.resize(points);
    if (!f.Read(read.m_phase.data(), points)) return false;
    for (uint8_t phase : read.m_phase)
        if (phase > kBulk) return false;
    if (!f.Fits(static_cast<int64_t>(points) * read.m_width, kDoubleBytes)) return false;
    for (uint32_t p = 0; p < points; ++p)
        if (!f.Read(read.NewRecord(), static_cast<uint32_t>(read.m_width))) return false;
    // Each point's state: a temperature (degrees Celsius) above 0 K, a
    // pressure above 0, a phase fraction in 0..1 and a finite enthalpy, each
    // or the empty value of a point not solved.
    using plat::CaseFile;
    for (uint32_t p = 0; p < points; ++p) {
        const double T = read.Temperature(p);
        if (!CaseFile::Temperature(T == kEmpty ? T : T + kCelsius) || !CaseFile::Pressure(read.Pressure(p)) ||
            !CaseFile::Fraction(read.PhaseFraction(p)) || !CaseFile::Finite(read.Enthalpy(p)))
            return CaseFile::Damaged(f);
    }
    *this = std::move(read);
    return true;
}

// ===================================================================== grid

bool PropViewGrid::Store(BinaryFile& f) const {
    bool ok = f.WriteInt(kGridRecordVersion) && m_temperature.Store(f) && m_pressure.Store(f) &&
              m_enthalpy.Store(f) && m_phaseFraction.Store(f) &&
              f.Write(m_presence.data(), static_cast<uint32_t>(m_presence.size())) &&
              f.WriteInt(m_compositionMode) && m_data.Store(f);
    ok = ok && f.WriteUInt(m_compositions.size());
    for (const auto& c : m_compositions) ok = ok && c->Store(f);
    ok = ok && f.WriteUInt(m_streams.size());
    for (const auto& s : m_streams) ok = ok && s->Store(f);
    return ok;
}

bool PropViewGrid::Recall(BinaryFile& f, Viewable* owner, bool versioned) {
    ClearResults();
    m_compositions.clear();
    m_streams.clear();
    m_expanded.clear();
    int32_t version = 1;
    if ((versioned && (!f.ReadInt(version) || version < 1)) || !m_temperature.Recall(f, versioned) ||
        !m_pressure.Recall(f, versioned) || !m_enthalpy.Recall(f, versioned) ||
        !m_phaseFraction.Recall(f, versioned))
        return false;
    std::array<uint8_t, 11> presence{};
    int32_t mode = 1;
    if (!f.Read(presence.data(), static_cast<uint32_t>(presence.size())) || !f.ReadInt(mode) ||
        (mode != 0 && mode != 1))
        return false;
    std::copy(presence.begin(), presence.end(), m_presence.begin());
    m_compositionMode = mode;
    if (version >= kGridRecordVersion) {
        if (!m_data.Recall(f)) return false;
    } else {
        // Rows of whole points (older builds): each is packed as it is read,
        // in the layout of its first point and the chosen properties.
        uint32_t rows = 0;
        if (!f.ReadUInt(rows) || !f.Fits(rows, 2)) return false;
        for (uint32_t r = 0; r < rows; ++r) {
            int32_t n = 0;
            if (!f.ReadInt(n) || n < 0) return false;
            std::unique_ptr<PropTableRow> row = PropTableRow::Recall(f, n, versioned);
            if (!row) return false;
            if (!m_data.HasLayout() && !row->points.empty())
                m_data.Reset(static_cast<int>(row->points[0]->GetCount()), row->points[0]->StreamCount(),
                             SelectedProperties());
            (void)m_data.Append(*row);
        }
    }
    uint32_t count = 0;
    if (!f.ReadUInt(count) || !f.Fits(count, 8)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto v = std::make_unique<PropViewCompositionVariable>(nullptr, m_basis, static_cast<int>(i));
        if (!v->Recall(f, versioned)) return false;
        m_compositions.push_back(std::move(v));
    }
    if (!f.ReadUInt(count) || !f.Fits(count, 8)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        auto v = std::make_unique<PropViewStreamVariable>(owner, nullptr, static_cast<int>(i));
        if (!v->Recall(f, versioned)) return false;
        m_streams.push_back(std::move(v));
    }
    return true;
}

// ===================================================================== table

namespace {

bool StoreValues(BinaryFile& f, const PropertyTableValueList& list) {
    bool ok = f.WriteUInt(list.size());
    for (const PropertyTableValue& v : list)
        ok = ok && f.WriteInt(v.phase) && f.WriteInt(v.reserved) && f.WriteInt(v.number) &&
             f.WriteByte(v.hidden);
    return ok;
}

bool RecallValues(BinaryFile& f, PropertyTableValueList& list) {
    uint32_t n = 0;
    if (!f.ReadUInt(n) || !f.Fits(n, 4)) return false;
    PropertyTableValueList read;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t phase = 0, reserved = 0, number = 0;
        uint8_t hidden = 0;
        if (!f.ReadInt(phase) || !f.ReadInt(reserved) || !f.ReadInt(number) || !f.ReadByte(hidden))
            return false;
        read.push_back(
            PropertyTableValue{nullptr, phase, reserved, number, static_cast<unsigned char>(hidden ? 1 : 0)});
    }
    list.swap(read);
    return true;
}

// Property choices the table no longer offers; a stored choice of one of
// them reads as 0, and a recalled property of that name is removed.
bool UnsupportedChoice(int k) {
    return k == FenwixEnums::KValue || k == FenwixEnums::SpeedOfSound || k == FenwixEnums::JouleThomson;
}
const char* const kUnsupportedNames[] = {"K Values", "Speed of Sound", "Joule Thompson Coefficient"};
// The name of a property the table no longer calculates, or null.
const char* UnsupportedName(const Text& plainName) {
    for (const char* name : kUnsupportedNames)
        if (plainName == Text(name)) return name;
    return nullptr;
}

}  // namespace

bool PropViewerTable::StoreClassData(BinaryFile& f) {
    // The graph controls are settings of this table, not objects of the case.
    bool ok = StorePointer(f, nullptr) && StorePointer(f, nullptr) && f.WriteUInt(m_selected.size());
    for (PropViewMPropertyVariable* v : m_selected) ok = ok && v->Store(f);
    ok = ok && f.WriteInt(m_propertyChoice) && f.WriteInt(m_basis) && f.WriteInt(m_currentPhase) &&
         f.WriteInt(m_currentColumn) && m_grid->Store(f);
    ok = ok && f.WriteText(m_notes) && f.WriteByte(m_threeD) && f.WriteInt(m_x) && f.WriteInt(m_y) &&
         f.WriteInt(m_slice) && m_key.Store(f);
    // The displayed rows are the grid's rows that match the key and are
    // filtered again on recall: none is written.
    ok = ok && StoreValues(f, m_columns) && StoreValues(f, m_dataSets) && f.WriteUInt(0);
    ok = ok && f.WriteInt(m_status) && f.WriteUInt(m_grid->Streams().size());
    for (const auto& s : m_grid->Streams()) ok = ok && StorePointer(f, s->Stream());
    // The plots are made again on request.
    ok = ok && StorePointer(f, nullptr) && StorePointer(f, nullptr) && f.WriteInt(m_currentDataSet);
    return ok;
}

bool PropViewerTable::RecallClassData(BinaryFile& f, int version) {
    const bool versioned = Versioned();
    Viewable* dropped = nullptr;
    if (version < 3 && !RecallPointerX(f, dropped, PropertyViewerObject)) return false;
    Viewable* control = nullptr;
    if (!RecallPointerX(f, control, nullptr) || !RecallPointerX(f, control, nullptr)) return false;

    uint32_t n = 0;
    if (!f.ReadUInt(n) || !f.Fits(n, 8)) return false;
    for (PropViewMPropertyVariable* v : m_selected) delete v;
    m_selected.clear();
    for (uint32_t i = 0; i < n; ++i) {
        auto v = std::make_unique<PropViewMPropertyVariable>(0, Text());
        if (!v->Recall(f, versioned)) return false;
        m_selected.push_back(v.release());
    }
    int32_t choice = 0, basis = 0, phase = 0, column = 0;
    if (!f.ReadInt(choice) || !f.ReadInt(basis) || !f.ReadInt(phase) || !f.ReadInt(column)) return false;
    // A basis outside mole, mass and liquid volume fractions is damage.
    if (basis < 0 || basis > 2) return false;
    m_propertyChoice = UnsupportedChoice(choice) ? 0 : choice;
    m_basis = basis;
    m_currentPhase = (phase >= 0 && phase <= kBulk) ? phase : kBulk;
    m_currentColumn = column;

    m_displayed.clear();
    m_grid = std::make_unique<PropViewGrid>(&m_selected, &m_basis);
    if (!m_grid->Recall(f, this, versioned)) return false;

    uint8_t threeD = 0;
    int32_t x = 0, y = 0, slice = 0;
    if (!f.ReadText(m_notes) || !f.ReadByte(threeD) || !f.ReadInt(x) || !f.ReadInt(y) || !f.ReadInt(slice))
        return false;
    m_threeD = threeD ? 1 : 0;
    m_x = x;
    m_y = y;
    m_slice = slice;
    std::unique_ptr<PropTableRow> key = PropTableRow::Recall(f, 1, versioned);
    if (!key) return false;
    m_key.points = std::move(key->points);
    m_key.unsolved = key->unsolved;
    if (!RecallValues(f, m_columns) || !RecallValues(f, m_dataSets)) return false;
    // The displayed rows are the grid's rows that match the key: read past
    // them here, filter again at the fix-up.
    if (!f.ReadUInt(n) || !f.Fits(n, 4)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        int32_t points = 0;
        if (!f.ReadInt(points) || points < 0 || !PropTableRow::Recall(f, points, versioned)) return false;
    }
    int32_t status = 0;
    if (!f.ReadInt(status)) return false;
    m_status = status;
    if (!f.ReadUInt(n) || !f.Fits(n, 1)) return false;
    m_recalledStreams.clear();
    for (uint32_t i = 0; i < n; ++i) {
        QuarnStream* s = nullptr;
        if (!RecallPointerX(f, s, QuarnStreamObject)) return false;
        m_recalledStreams.push_back(s);
    }
    if (version >= 4) {
        TwoDimPlot* p2 = nullptr;
        ThreeDimPlot* p3 = nullptr;
        if (!RecallPointerX(f, p2, TwoDimPlotNTWObject) || !RecallPointerX(f, p3, ThreeDimPlotObject))
            return false;
        // The plots are made again on request: the references are dropped.
    }
    if (version >= 5) {
        int32_t current = 0;
        if (!f.ReadInt(current)) return false;
        m_currentDataSet = current;
    }
    m_plotOutOfDate = 1;
    return true;
}

bool PropViewerTable::RecallFixUp(int version) {
    if (version < 3) {
        // Tables of old cases lived in a container of their own; they now
        // belong to the case's feature manager.
        if (ExpMgrView* manager = CaseFeatureManager(OwnerDocument())) {
            SetOwnerViewable(manager);
            manager->AddExperiment("PropertyTable", this);
        }
    }
    FluidPackage* package = RejoinFluidPackage();
    m_grid->SetFluidPackage(package);
    m_grid->AttachNames();
    // A table of the steam package stored before its enthalpy basis moved:
    // a given enthalpy is moved onto the present basis, and the rows it
    // holds (on the earlier basis) are calculated again below.
    bool moved = false;
    if (version < kSteamBasisVersion && steambasis::SteamPackage(package)) {
        moved = MoveBounds(m_grid->EnthalpyVar());
        moved = m_grid->Data().RowCount() > 0 || moved;
        if (moved) steambasis::SayMoved("PropViewerTable", GetName().str());
    }
    auto& streams = m_grid->Streams();
    for (size_t i = 0; i < streams.size(); ++i)
        streams[i]->SetStream(i < m_recalledStreams.size() ? m_recalledStreams[i] : nullptr);

    // Properties the table cannot calculate any more are reported and
    // removed; the table is calculated again once with what is left.
    bool removed = false;
    for (size_t i = 0; i < m_selected.size();) {
        const char* name = UnsupportedName(m_selected[i]->PlainName());
        if (!name) {
            ++i;
            continue;
        }
        ErrorMsg(Text("PropertyNotSupportError"), Text(name));
        delete m_selected[i];
        m_selected.erase(m_selected.begin() + static_cast<long>(i));
        removed = true;
    }
    m_grid->ExpandProperties(false);
    if (removed || (moved && m_grid->Data().RowCount() > 0)) {
        m_status = m_grid->Calculate();
        m_grid->BuildValueList(m_columns);
    }
    m_recalledStreams.clear();
    RebindColumns();
    Refilter();
    m_plotOutOfDate = 1;
    return true;
}

// ===================================================================== legacy container

PropertyViewer::PropertyViewer(ObjectInstanceInfo& info) : Viewable(info) {
    SetShouldStore(false);
}

bool PropertyViewer::RecallClassData(BinaryFile& f) {
    int32_t count = 0;
    if (!f.ReadInt(count) || !f.Fits(count, 1)) return false;
    for (int32_t i = 0; i < count; ++i) {
        Viewable* obj = nullptr;
        if (!RecallPointerX(f, obj, nullptr)) return false;
    }
    Viewable* table = nullptr;
    if (!RecallPointerX(f, table, PropViewTableObject)) return false;
    m_count = count;
    return true;
}

bool PropertyViewer::RecallFixUp() {
    m_count = 0;
    Message(Text("Delete"));
    return true;
}

// ===================================================================== type bodies

const plat::HostTypeBody& PropViewTableTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* { return new PropViewerTable(info); };
        b.store = [](BinaryFile& f, Viewable* obj) {
            return static_cast<PropViewerTable*>(obj)->StoreClassData(f);
        };
        b.recall = [](BinaryFile& f, Viewable* obj) {
            auto* t = static_cast<PropViewerTable*>(obj);
            return t->RecallClassData(f, t->RecalledVersion(PropViewTableObject));
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) {
            auto* t = static_cast<PropViewerTable*>(obj);
            return t->RecallFixUp(t->RecalledVersion(PropViewTableObject));
        };
        return b;
    }();
    return body;
}

const plat::HostTypeBody& PropertyViewerTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        // Never stored: a case written now holds no container, so the host
        // makes none (it would be gone at the next recall).
        b.create = [](ObjectInstanceInfo& info) -> Viewable* {
            if (info.objectId == 0) return plat::RefuseHostCreate(info, "feature PropertyTable ALIAS (a property table)");
            return new PropertyViewer(info);
        };
        b.store = [](BinaryFile&, Viewable*) { return true; };
        b.recall = [](BinaryFile& f, Viewable* obj) {
            return static_cast<PropertyViewer*>(obj)->RecallClassData(f);
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) { return static_cast<PropertyViewer*>(obj)->RecallFixUp(); };
        return b;
    }();
    return body;
}
