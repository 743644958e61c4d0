#include "streams/PropertyViewer.h"

#include <algorithm>

#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "streams/QuarnStream.h"
#include "streams/StreamManager.h"

using proptable::kBulk;
using proptable::kEmpty;
using proptable::kEmptyInt;

namespace {
constexpr int kMaxSteps = 60000;
}  // namespace

Viewable* PropViewerTable::BuildPropViewerTable(Viewable* owner, const char* name) {
    return new PropViewerTable(owner, Text(name ? name : ""));
}

const char* PropViewerTable::StatusKey(int status) {
    static const char* const keys[] = {"CalculatedOK",      "NoDataPoints", "MissingVarData",
                                       "MissingStreamSpec", "NoStreams",    "NoComponentsInFluidPackage",
                                       "NoPropertyPackage", "NoFluidPackage", "PropTableTooManyPoints"};
    return (status >= 0 && status <= 8) ? keys[status] : "";
}

PropViewerTable::PropViewerTable(Viewable* owner, const Text& name)
    : FluidPackageDependent(owner, PropViewTableObject),
      m_grid(std::make_unique<PropViewGrid>(&m_selected, &m_basis)) {
    m_grid->BuildKeyRow(m_key);
    m_grid->FilterRows(m_key, m_displayed, m_keyCopies);
    m_grid->BuildValueList(m_columns);
    m_status = PropViewGrid::NoFluidPackage;
    if (!name.IsEmpty()) SetName(name);
}

PropViewerTable::~PropViewerTable() {
    m_displayed.clear();
    m_grid.reset();
    for (PropViewMPropertyVariable* v : m_selected) delete v;
}

void PropViewerTable::Recalculate() {
    m_status = m_grid->Calculate();
    Refilter();
    m_plotOutOfDate = 1;
}

void PropViewerTable::Refilter() {
    m_grid->FilterRows(m_key, m_displayed, m_keyCopies);
}

// Columns and data sets follow their variable numbers after the grid's
// variables were rebuilt.
void PropViewerTable::RebindColumns() {
    for (PropertyTableValue& c : m_columns) c.variable = Var(c.number);
    for (PropertyTableValue& d : m_dataSets) d.variable = Var(d.number);
}

void PropViewerTable::ResetLayout() {
    for (int* axis : {&m_x, &m_y})
        if (*axis != kEmptyInt) {
            if (PropViewVariable* v = Var(*axis)) v->Reset(PropViewVariable::Free);
            *axis = kEmptyInt;
        }
    for (const PropertyTableValue& c : m_columns)
        if (!c.hidden && c.variable) c.variable->Reset(PropViewVariable::Free);
    m_dataSets.clear();
    m_slice = 0;
    m_grid->BuildKeyRow(m_key);  // expands the properties and calculates
    m_status = m_grid->Calculate();
    Refilter();
    m_grid->BuildValueList(m_columns);
    m_plotOutOfDate = 1;
}

void PropViewerTable::FluidPackageChanged(const ChangeMessage& message) {
    switch (message) {
        case Attached:
            m_grid->SetFluidPackage(GetFluidPackage());
            m_grid->RebuildVariables();
            ResetLayout();
            Recalculate();
            break;
        case PropertyPackageChanged:
            m_grid->ResetFlashObjects();
            Recalculate();
            break;
        case ComponentsChanged:
            m_grid->RebuildVariables();
            ResetLayout();
            Recalculate();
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

const PropertyTableValue* PropViewerTable::VisibleColumn(int i) const {
    if (i < 0) return nullptr;
    for (const PropertyTableValue& c : m_columns)
        if (!c.hidden && i-- == 0) return &c;
    return nullptr;
}

void PropViewerTable::MoveKeyToSlice() {
    PropViewVariable* y = Var(m_y);
    if (!y) return;
    PropertyTableValue item{y, kBulk, 0, m_y, 0};
    m_grid->SetRowValue(m_key, item, y->Value(m_slice));
}

void PropViewerTable::SetSteps(PropViewVariable* first, PropViewVariable* second, int steps) {
    steps = std::min(steps, kMaxSteps);
    if (first) first->SetSteps(steps);
    if (second) second->SetSteps(steps);
}

void PropViewerTable::ChooseX(int number) {
    PropViewVariable* v = Var(number);
    if (!v) return;
    if (m_x != kEmptyInt && m_x != number)
        if (PropViewVariable* old = Var(m_x)) old->Reset(PropViewVariable::Free);
    m_x = number;
    v->SetMode(PropViewVariable::Range);
    if (PropViewVariable* y = Var(m_y)) v->SetSteps(std::min(y->Steps(), kMaxSteps));
    // The axis is not a fixed value of the key.
    PropertyTableValue item{v, kBulk, 0, number, 0};
    m_grid->SetRowValue(m_key, item, kEmpty);
    Recalculate();
}

void PropViewerTable::ChooseY(int number) {
    PropViewVariable* v = Var(number);
    if (!v || number == m_x) return;
    if (m_y != kEmptyInt && m_y != number)
        if (PropViewVariable* old = Var(m_y)) old->Reset(PropViewVariable::Free);
    m_y = number;
    m_slice = 0;
    v->SetMode(PropViewVariable::Range);
    if (PropViewVariable* x = Var(m_x)) v->SetSteps(std::min(x->Steps(), kMaxSteps));
    MoveKeyToSlice();
    Recalculate();
}

double PropViewerTable::Value(const VarDescription& vd) {
    const int n = vd.Number(), i = vd.Offset(1), j = vd.Offset(2), k = vd.Offset(3);
    PropViewVariable* x = Var(m_x);
    PropViewVariable* y = Var(m_y);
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
        const PropertyTableValueList& list = (n == 303 || n == 304) ? m_columns : m_dataSets;
        if (n >= 303 && n <= 306) {
            if (i < 0 || i >= static_cast<int>(list.size())) return kEmpty;
            const PropertyTableValue& c = list[static_cast<size_t>(i)];
            return (n == 303 || n == 305) ? c.number : c.phase;
        }
    }
    if (vd.VariableIs("ExtraData")) {
        switch (n) {
            case 300: return x ? x->Lower() : kEmpty;
            case 301: return x ? x->Upper() : kEmpty;
            case 302: return x ? x->Steps() : kEmpty;
            case 303: return y ? y->Lower() : kEmpty;
            case 304: return y ? y->Upper() : kEmpty;
            case 305: return y ? y->Steps() : kEmpty;
            case 306: return y ? m_grid->GetBulkValue(m_key, y) : kEmpty;
            case 310: {
                const PropertyTableValue* c = VisibleColumn(i);
                if (!c || j < 0 || j >= static_cast<int>(m_displayed.size())) return kEmpty;
                return m_grid->GetRowValue(*m_displayed[static_cast<size_t>(j)], *c);
            }
            case 311: {
                const auto& rows = m_grid->Rows();
                if (i < 0 || i > 2 || j < 0 || j >= static_cast<int>(rows.size())) return kEmpty;
                const PropTableRow& row = *rows[static_cast<size_t>(j)];
                if (i == 0) return x ? m_grid->GetBulkValue(row, x) : kEmpty;
                if (i == 1) return y ? m_grid->GetBulkValue(row, y) : kEmpty;
                if (k < 0 || k >= static_cast<int>(m_dataSets.size())) return kEmpty;
                return m_grid->GetRowValue(row, m_dataSets[static_cast<size_t>(k)]);
            }
            default: break;
        }
    }
    return FluidPackageDependent::Value(vd);
}

void PropViewerTable::Specify(const VarDescription& vd, double value) {
    const int n = vd.Number(), i = vd.Offset(1), j = vd.Offset(2);
    const int iv = static_cast<int>(value);
    PropViewVariable* x = Var(m_x);
    PropViewVariable* y = Var(m_y);
    if (vd.VariableIs("Basis") && n == 300) {
        m_basis = iv;
        Recalculate();
        return;
    }
    if (vd.VariableIs("Boolean") && n == 302) {
        m_grid->SetCompositionMode(iv);
        ResetLayout();
        return;
    }
    if (vd.VariableIs("Boolean") && n == 300) {
        m_threeD = iv ? 1 : 0;
        m_plotOutOfDate = 1;
        return;
    }
    if (vd.VariableIs("Boolean") && n == 305) {
        if (i >= 0 && i < static_cast<int>(m_columns.size())) m_columns[static_cast<size_t>(i)].hidden = iv ? 1 : 0;
        return;
    }
    if (vd.VariableIs("Selection")) {
        if (n == 300) { m_propertyChoice = iv; m_plotOutOfDate = 1; return; }
        if (n == 301) { m_currentColumn = iv; return; }
        if (n == 302) { m_currentDataSet = iv; return; }
    }
    if (vd.VariableIs("Enum")) {
        if (n == 300) { ChooseX(iv); return; }
        if (n == 301) { ChooseY(iv); return; }
        if (n == 303 || n == 304) {
            if (i < 0 || i >= static_cast<int>(m_columns.size())) return;
            PropertyTableValue& c = m_columns[static_cast<size_t>(i)];
            if (n == 303) { c.number = iv; c.variable = Var(iv); }
            else c.phase = iv;
            return;
        }
        if (n == 305 || n == 306) {
            if (n == 305 && i >= static_cast<int>(m_dataSets.size())) {
                PropViewVariable* v = Var(iv);
                m_dataSets.push_back(PropertyTableValue{v, v ? v->DefaultPhase() : kBulk, 0, iv, 0});
            } else if (i >= 0 && i < static_cast<int>(m_dataSets.size())) {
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
            case 300: if (x) { x->SetLower(value); Recalculate(); } return;
            case 301: if (x) { x->SetUpper(value); Recalculate(); } return;
            case 302:
                if (iv < 2) break;  // passed to the base
                SetSteps(x, y, iv);
                Recalculate();
                return;
            case 303: if (y) { y->SetLower(value); MoveKeyToSlice(); Recalculate(); } return;
            case 304: if (y) { y->SetUpper(value); MoveKeyToSlice(); Recalculate(); } return;
            case 305:
                if (iv >= 2) { SetSteps(y, x, iv); MoveKeyToSlice(); Recalculate(); }
                return;
            case 310: {
                const PropertyTableValue* c = VisibleColumn(i);
                if (!c || !c->variable || c->variable->Kind() == PropViewVariable::MajorProp) return;
                // Entering a value fixes the column's variable at it.
                c->variable->Reset(PropViewVariable::Free);
                c->variable->SetLower(value);
                if (c->variable->Mode() == PropViewVariable::Fixed) {
                    PropertyTableValue key{c->variable, kBulk, 0, c->number, 0};
                    m_grid->SetRowValue(m_key, key, value);
                }
                (void)j;
                Recalculate();
                return;
            }
            default: break;
        }
    }
    FluidPackageDependent::Specify(vd, value);
}

Text PropViewerTable::TextValue(const VarDescription& vd) {
    const int n = vd.Number(), i = vd.Offset(1);
    if (vd.VariableIs("Status") && n == 300) {
        const char* key = StatusKey(m_status);
        return *key ? FindString(Text(key)) : Text();
    }
    if (vd.VariableIs("Notes") && n == 400) return m_notes;
    if (vd.VariableIs("Name") && n == 300) {
        auto& s = m_grid->Streams();
        return (i >= 0 && i < static_cast<int>(s.size())) ? s[static_cast<size_t>(i)]->Name() : Text();
    }
    if (vd.VariableIs("Name") && n == 301) return Var(m_y) ? Var(m_y)->Name() : Text();
    if (vd.VariableIs("Name") && n == 310) {
        const PropertyTableValue* c = VisibleColumn(i);
        if (!c || !c->variable) return Text();
        static const char* const phases[] = {"VapourId", "Liquid1ID", "Liquid2ID", "Aqueous", "Solid", "Dense",
                                             "Stable",   "Hydrate",   "Wax",       "Unknown", "Bulk"};
        Text header;
        if (c->phase != kBulk && c->phase >= 0 && c->phase < kBulk)
            header = Text("[") + FindString(Text(phases[c->phase])) + Text("]: ");
        header = header + c->variable->Name();
        const Text unit = c->variable->UnitText();
        if (i >= 4 && !unit.IsEmpty()) header = header + Text(" [") + unit + Text("]: ");
        return header;
    }
    if (vd.VariableIs("Property") && n == 300)
        return (i >= 0 && i < static_cast<int>(m_selected.size())) ? m_selected[static_cast<size_t>(i)]->PlainName()
                                                                  : Text();
    return FluidPackageDependent::TextValue(vd);
}

void PropViewerTable::Dimensions(const VarDescription& vd, DimInfo& dims) {
    const int n = vd.Number();
    int visible = 0;
    for (const PropertyTableValue& c : m_columns) visible += c.hidden ? 0 : 1;
    if (vd.VariableIs("ExtraData") && n == 310) {
        dims.AddDim(visible);
        dims.AddDim(static_cast<int>(m_displayed.size()));
        return;
    }
    if (vd.VariableIs("ExtraData") && n == 311) { dims.AddDim(static_cast<int>(m_grid->Rows().size())); return; }
    if (vd.VariableIs("Name") && n == 310) { dims.AddDim(visible); return; }
    if (vd.VariableIs("Name") && n == 300) { dims.AddDim(static_cast<int>(m_grid->Streams().size())); return; }
    if ((vd.VariableIs("Enum") && (n == 303 || n == 304)) || (vd.VariableIs("Boolean") && n == 305)) {
        dims.AddDim(static_cast<int>(m_columns.size()));
        return;
    }
    if (vd.VariableIs("Enum") && n == 305) { dims.AddDim(static_cast<int>(m_dataSets.size()) + 1); return; }
    if (vd.VariableIs("Enum") && n == 306) { dims.AddDim(static_cast<int>(m_dataSets.size())); return; }
    if (vd.VariableIs("Property") && n == 300) { dims.AddDim(static_cast<int>(m_selected.size())); return; }
    FluidPackageDependent::Dimensions(vd, dims);
}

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
    m_grid->AddStream(this, found);
    ResetLayout();
    return true;
}

bool PropViewerTable::DeleteStream(const Text& name) {
    auto& streams = m_grid->Streams();
    for (size_t i = 0; i < streams.size(); ++i) {
        if (streams[i]->Name() != name) continue;
        streams.erase(streams.begin() + static_cast<long>(i));
        for (size_t j = i; j < streams.size(); ++j) streams[j]->SetIndex(static_cast<int>(j));
        ResetLayout();
        return true;
    }
    return true;
}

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
        for (PropViewMPropertyVariable* v : m_selected)
            if (v->MajorProperty() == m_propertyChoice) return true;
        m_selected.push_back(new PropViewMPropertyVariable(m_propertyChoice, rest));
        m_grid->ExpandProperties(true);
        m_status = m_grid->Calculate();
        Refilter();
        m_grid->BuildValueList(m_columns);
        RebindColumns();
        return true;
    }
    if (command == "DeleteProperty") {
        for (size_t i = 0; i < m_selected.size(); ++i) {
            if (m_selected[i]->PlainName() != rest) continue;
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
    if (command == "InsertColumn") {
        if (m_currentColumn >= 0 && m_currentColumn < static_cast<int>(m_columns.size())) {
            const PropertyTableValue copy = m_columns[static_cast<size_t>(m_currentColumn)];
            m_columns.insert(m_columns.begin() + m_currentColumn + 1, copy);
        }
        return true;
    }
    if (command == "DeleteColumn") {
        if (m_columns.size() >= 2 && m_currentColumn >= 0 && m_currentColumn < static_cast<int>(m_columns.size())) {
            m_columns.erase(m_columns.begin() + m_currentColumn);
            if (m_currentColumn > 0) --m_currentColumn;
        }
        return true;
    }
    if (command == "ClearPlots") {
        m_dataSets.clear();
        m_plotOutOfDate = 1;
        return true;
    }
    if (command == "DelPlotDataSet") {
        if (m_dataSets.size() >= 2 && m_currentDataSet >= 0 && m_currentDataSet < static_cast<int>(m_dataSets.size())) {
            m_dataSets.erase(m_dataSets.begin() + m_currentDataSet);
            m_plotOutOfDate = 1;
            if (m_currentDataSet > 0) --m_currentDataSet;
        }
        return true;
    }
    if (command == "MoveSliceUp") {
        PropViewVariable* y = Var(m_y);
        if (!y) return FluidPackageDependent::Message(text);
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
        for (int step = 1; step <= kBulk; ++step) {
            const int p = (m_currentPhase + step) % (kBulk + 1);
            if (!presence[static_cast<size_t>(p)]) continue;
            m_currentPhase = p;
            for (PropertyTableValue& c : m_columns) c.phase = p;
            break;
        }
        return true;
    }
    if (command == "Toggle") {
        if (m_x == kEmptyInt || m_y == kEmptyInt) return FluidPackageDependent::Message(text);
        PropertyTableValue item{Var(m_y), kBulk, 0, m_y, 0};
        m_grid->SetRowValue(m_key, item, kEmpty);
        std::swap(m_x, m_y);
        m_slice = 0;
        MoveKeyToSlice();
        Refilter();
        m_plotOutOfDate = 1;
        return true;
    }
    if (command == "EditFP") {
        if (GetFluidPackage()) GetFluidPackage()->Message(Text("view"));
        return true;
    }
    return FluidPackageDependent::Message(text);
}
