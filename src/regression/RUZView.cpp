#include "regression/RUZView.h"

#include "bramcore/CaseManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "regression/FluidPhaseDataSet.h"

namespace {

// Host variable types and indexes of the browser.
constexpr int kNumber = 100, kFlag = 104, kCode = 107, kTemperature = 1, kPressure = 2, kDeltaPressure = 1503,
              kDeltaTemp = 1517;
constexpr ChangeWhat kComponentsChanged = 54;
constexpr double kEmpty = RUZView::kEmpty;
constexpr int32_t kEmptyInt = RUZView::kEmptyInt;

double FromInt(int32_t v) {
    return v == kEmptyInt ? kEmpty : static_cast<double>(v);
}

}  // namespace

RUZView::RUZView(Viewable* owner, const ObjectTypeInfo* type) : Viewable(owner, type) {}

RUZView::RUZView(ObjectInstanceInfo& info) : Viewable(info) {}

RUZView::~RUZView() {
    StopListening();
    m_db.SetComponentList(nullptr);
}

Viewable* RUZView::BuildRUZView(Viewable* parent, const char* name) {
    auto* view = new RUZView(parent, RUZViewObject);
    view->SetName(name ? Text(name) : Text());
    return view;
}

// ---------------------------------------------------------------------------
// Experiment and fluid package

FluidPackage* RUZView::PackageOf() const {
    return m_experiment ? m_experiment->GetFluidPackage() : nullptr;
}

int RUZView::PackageComponentCount() const {
    FluidPackage* fp = PackageOf();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    return list ? static_cast<int>(list->NC()) : 0;
}

void RUZView::Listen(FluidPackage* package) {
    StopListening();
    if (!package) return;
    package->AddNotificationReceiver(this);
    package->AddValidMessage(this, kComponentsChanged);
    // The browser forgets a package that dies before it.
    package->AddDeathPostee(this);
    m_listening = package;
}

void RUZView::StopListening() {
    if (!m_listening) return;
    m_listening->RemoveNotificationReceiver(this);
    m_listening->RemoveDeathPostee(this);
    m_listening = nullptr;
}

void RUZView::DropResults() {
    m_db.Available().DeleteAll();
    m_db.Loaded().DeleteAll();
}

void RUZView::SetExperiment(FluidPhaseDataSetOwner* experiment) {
    m_flags.clear();
    m_hasFlags = false;
    m_db.SetComponentList(nullptr);
    m_selected.reset();
    StopListening();
    if (m_experimentView) m_experimentView->RemoveDeathPostee(this);

    m_experiment = experiment;
    m_experimentView = experiment ? experiment->OwnerView() : nullptr;
    // An experiment deleted before the browser is forgotten by it.
    if (m_experimentView) m_experimentView->AddDeathPostee(this);
    if (FluidPackage* fp = PackageOf()) {
        m_flags.assign(static_cast<size_t>(PackageComponentCount()), 1);
        m_hasFlags = true;
        Listen(fp);
    }
    DropResults();
    m_displayed = false;
    UpdateViews();
}

void RUZView::RebuildSelectedList() {
    FluidPackage* fp = PackageOf();
    ComponentList* source = fp ? fp->CompList() : nullptr;
    if (!source) return;
    m_db.SetComponentList(nullptr);
    m_selected = std::make_unique<ComponentList>();
    for (int i = 0; i < static_cast<int>(source->NC()); ++i) {
        const bool ticked = static_cast<size_t>(i) < m_flags.size() && m_flags[static_cast<size_t>(i)] == 1;
        IndexedComponentInfo* entry = (*source)[i];
        if (ticked && entry && entry->GetComponent()) m_selected->AddComponent(entry->GetComponent());
    }
}

void RUZView::Search() {
    DropResults();
    RebuildSelectedList();
    m_db.SetComponentList(m_selected.get());
    if (m_selected && m_db.AllIndexesLoaded()) m_db.BuildAvailableDataSetList();
    m_displayed = true;
}

void RUZView::AddDataSets() {
    RUZDataSetList& loaded = m_db.LoadSelectedDataSets();
    auto* receiver = dynamic_cast<RUZDataSetReceiver*>(m_experiment);
    if (receiver) {
        for (int i = 0; i < loaded.Count(); ++i)
            if (reg_info* record = loaded[i])
                receiver->AddDataSet(record, m_hasFlags ? m_flags.data() : nullptr);
    }
    // The experiment has copied them: a later "AddDataSets" hands over only
    // what it loads itself, never these a second time.
    loaded.DeleteAll();
    Message(Text("CloseView"));
}

void RUZView::NotifyChange(ChangeWhat what, const char*, void*) {
    if (what != kComponentsChanged) return;
    m_db.SetComponentList(nullptr);
    m_selected.reset();
    m_flags.assign(static_cast<size_t>(PackageComponentCount()), 0);
    m_hasFlags = true;
}

void RUZView::DisconnectDeadObject(Viewable* dead) {
    if (dead && dead == m_listening) m_listening = nullptr;
    if (dead && dead == m_experimentView) {
        // Only pointers are compared: the experiment is already gone.
        StopListening();
        m_experiment = nullptr;
        m_experimentView = nullptr;
        m_flags.clear();
        m_hasFlags = false;
    }
    Viewable::DisconnectDeadObject(dead);
}

// ---------------------------------------------------------------------------
// Host variables

RUZAvailableDataSet* RUZView::Entry(int row) {
    RUZAvailableDataSetList* list = Displayed();
    return list && row >= 0 && row < list->Count() ? (*list)[row] : nullptr;
}

double RUZView::Value(const VarDescription& vd) {
    const int n = vd.Number(), i = vd.Offset(1);
    const RUZDataBase& db = m_db;
    switch (vd.Type()) {
        case kNumber:
            if (n == 200) return FromInt(db.minPoints);
            if (n == 201) return FromInt(db.setNumberFilter);
            if (n == 202 || n == 203) {
                const RUZAvailableDataSet* e = Entry(i);
                return e ? static_cast<double>(n == 202 ? e->points : e->setNumber) : kEmpty;
            }
            break;
        case kCode:
            if (n == 200) return FromInt(db.dataTypeFilter);
            break;
        case kTemperature:
            // Kelvin here; the host shows degrees Celsius.
            if (n == 200) return db.temperature < 0.0 ? kEmpty : db.temperature;
            break;
        case kPressure:
            if (n == 200) return db.pressure;
            break;
        case kDeltaTemp:
            if (n == 200) return db.temperatureWindow;
            break;
        case kDeltaPressure:
            if (n == 200) return db.pressureWindow;
            break;
        case kFlag:
            if (n == 200) {
                if (!m_hasFlags) return 0.0;
                return i >= 0 && i < static_cast<int>(m_flags.size()) ? m_flags[static_cast<size_t>(i)]
                                                                      : kEmpty;
            }
            if (n == 201) {
                if (!Displayed()) return kEmpty;
                const RUZAvailableDataSet* e = Entry(i);
                return e ? static_cast<double>(e->selected) : kEmpty;
            }
            if (n == 202) {
                // Whether two or more sets are ticked; empty before any list was shown.
                if (!m_hasFlags) return kEmpty;
                int ticked = 0;
                for (uint8_t f : m_flags) ticked += f == 1 ? 1 : 0;
                return ticked >= 2 ? 1.0 : 0.0;
            }
            if (n == 203) {
                RUZAvailableDataSetList* list = Displayed();
                for (int k = 0; list && k < list->Count(); ++k)
                    if ((*list)[k] && (*list)[k]->selected) return 1.0;
                return 0.0;
            }
            break;
        default:
            break;
    }
    return Viewable::Value(vd);
}

void RUZView::Specify(const VarDescription& vd, double value) {
    const int n = vd.Number(), i = vd.Offset(1);
    switch (vd.Type()) {
        case kNumber:
            if (n == 200) {
                // The empty value clears the filter; otherwise only a count
                // above 0 is taken.
                const int32_t v = plat::HostInt(value);
                if (value == kEmpty || v > 0) m_db.minPoints = value == kEmpty ? kEmptyInt : v;
            } else if (n == 201) {
                m_db.setNumberFilter = plat::HostInt(value);
            }
            return;
        case kCode:
            if (n == 200) m_db.dataTypeFilter = plat::HostInt(value);
            return;
        case kTemperature:
            // The host gives kelvin (the empty value unchanged).
            if (n == 200) m_db.temperature = value;
            return;
        case kPressure:
            if (n == 200) m_db.pressure = value;
            return;
        case kDeltaTemp:
            if (n == 200) m_db.temperatureWindow = value;
            return;
        case kDeltaPressure:
            if (n == 200) m_db.pressureWindow = value;
            return;
        case kFlag:
            if (n == 200 && i >= 0 && i < static_cast<int>(m_flags.size()))
                m_flags[static_cast<size_t>(i)] = value != 0.0 && value != kEmpty ? 1 : 0;
            else if (n == 201)
                if (RUZAvailableDataSet* e = Entry(i)) e->selected = value != 0.0 && value != kEmpty ? 1 : 0;
            return;
        default:
            break;
    }
    Viewable::Specify(vd, value);
}

Text RUZView::TextValue(const VarDescription& vd) {
    if (vd.VariableIs("Name") && vd.Number() >= 200 && vd.Number() <= 202) {
        const int i = vd.Offset(1);
        if (vd.Number() == 200) {
            FluidPackage* fp = PackageOf();
            ComponentList* list = fp ? fp->CompList() : nullptr;
            IndexedComponentInfo* entry =
                list && i >= 0 && i < static_cast<int>(list->NC()) ? (*list)[i] : nullptr;
            return entry && entry->GetComponent() ? entry->GetComponent()->NameGet(0) : Text();
        }
        const RUZAvailableDataSet* e = Entry(i);
        return e ? (vd.Number() == 201 ? e->name : e->label) : Text();
    }
    return Viewable::TextValue(vd);
}

void RUZView::Dimensions(const VarDescription& vd, DimInfo& dims) {
    const int n = vd.Number();
    const bool name = vd.VariableIs("Name");
    if ((name && n == 200) || (vd.Type() == kFlag && n == 200)) {
        dims.AddDim(PackageComponentCount());
        return;
    }
    if ((name && (n == 201 || n == 202)) || (vd.Type() == kNumber && (n == 202 || n == 203)) ||
        (vd.Type() == kFlag && n == 201)) {
        if (RUZAvailableDataSetList* list = Displayed()) dims.AddDim(list->Count());
        return;
    }
    Viewable::Dimensions(vd, dims);
}

// ---------------------------------------------------------------------------
// Commands and the view

bool RUZView::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    if (command == "Search") {
        Search();
        return true;
    }
    if (command == "AddDataSets") {
        AddDataSets();
        return true;
    }
    if (command == "SelectAll" || command == "UnSelectAll") {
        RUZAvailableDataSetList* list = Displayed();
        for (int k = 0; list && k < list->Count(); ++k)
            if ((*list)[k]) (*list)[k]->selected = command == "SelectAll" ? 1 : 0;
        return true;
    }
    return Viewable::Message(text);
}

bool RUZView::ViewNotification(int what, Task* task, const Text& text) {
    if (what != 0) return Viewable::ViewNotification(what, task, text);
    if (const char* missing = m_db.LoadIndexes()) {
        ErrorMsg("TRCidxFilesNotFound", missing);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Case record

bool RUZView::StoreClassData(BinaryFile& file) {
    const RUZDataBase& db = m_db;
    if (!(file.WriteInt(1) && file.WriteInt(db.minPoints) && file.WriteInt(db.dataTypeFilter) &&
          file.WriteInt(db.setNumberFilter) && file.WriteDouble(db.pressure) &&
          file.WriteDouble(db.temperature) && file.WriteDouble(db.pressureWindow) &&
          file.WriteDouble(db.temperatureWindow) && StorePointer(file, m_experimentView)))
        return false;
    // The flags as many as the package has components (0 without one).
    const int nc = PackageComponentCount();
    if (!file.WriteInt(nc)) return false;
    for (int i = 0; i < nc; ++i)
        if (!file.WriteByte(static_cast<size_t>(i) < m_flags.size() ? m_flags[static_cast<size_t>(i)] : 0))
            return false;
    RUZAvailableDataSetList* list = Displayed();
    const int entries = list ? list->Count() : 0;
    if (!file.WriteInt(entries)) return false;
    for (int k = 0; k < entries; ++k)
        if (!file.WriteByte((*list)[k] ? (*list)[k]->selected : 0)) return false;
    return true;
}

bool RUZView::RecallClassData(BinaryFile& file, int version) {
    int32_t leading = 0;
    RUZDataBase& db = m_db;
    bool ok = file.ReadInt(leading) && file.ReadInt(db.minPoints) && file.ReadInt(db.dataTypeFilter) &&
              file.ReadInt(db.setNumberFilter) && file.ReadDouble(db.pressure) &&
              file.ReadDouble(db.temperature) && file.ReadDouble(db.pressureWindow) &&
              file.ReadDouble(db.temperatureWindow);
    if (ok) (void)db.LoadIndexes();
    if (ok && version >= 2) {
        Viewable* experiment = nullptr;
        ok = RecallPointerX(file, experiment, FluidPhaseExperimentObject);
        m_experimentView = experiment;
        m_experiment = dynamic_cast<FluidPhaseDataSetOwner*>(experiment);
        if (!m_experiment) m_experimentView = nullptr;
        // Each count is bounded by the bytes the record has left.
        int32_t count = 0;
        ok = ok && file.ReadInt(count) && file.Fits(count);
        if (ok) {
            m_flags.assign(static_cast<size_t>(count), 0);
            ok = count == 0 || file.Read(m_flags.data(), static_cast<uint32_t>(count));
            m_hasFlags = ok && count > 0;
            if (!ok) m_flags.clear();
        }
        ok = ok && file.ReadInt(count) && file.Fits(count);
        if (ok) {
            m_savedSelection.assign(static_cast<size_t>(count), 0);
            ok = count == 0 || file.Read(m_savedSelection.data(), static_cast<uint32_t>(count));
            if (!ok) m_savedSelection.clear();
        }
    }
    // The first browser recalled is the case's: a case stores its managers
    // before every other object. A later one takes nothing over, so that
    // which is the case's, and so the order a store writes, stays.
    Document* doc = OwnerDocument();
    if (doc && !doc->GetManager("RUZViewManager")) CaseAddManager(doc, this, "RUZViewManager");
    return ok;
}

bool RUZView::RecallFixUp(int version) {
    if (version < 2 || !m_experimentView) return true;
    RecallFixUpObject(m_experimentView);
    m_experimentView->AddDeathPostee(this);
    Listen(PackageOf());
    if (m_savedSelection.empty()) return true;
    Search();
    RUZAvailableDataSetList& list = *Displayed();
    for (int k = 0; k < list.Count() && static_cast<size_t>(k) < m_savedSelection.size(); ++k)
        if (list[k]) list[k]->selected = m_savedSelection[static_cast<size_t>(k)];
    m_savedSelection.clear();
    return true;
}

const plat::HostTypeBody& RUZViewTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* {
            auto* view = new RUZView(info);
            // One the host makes while the case has no browser is the case's,
            // as it will be once stored and recalled.
            Document* doc = info.objectId == 0 ? view->OwnerDocument() : nullptr;
            if (doc && !doc->GetManager("RUZViewManager")) CaseAddManager(doc, view, "RUZViewManager");
            return view;
        };
        b.store = [](BinaryFile& file, Viewable* obj) {
            auto* view = dynamic_cast<RUZView*>(obj);
            return view && view->StoreClassData(file);
        };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            auto* view = dynamic_cast<RUZView*>(obj);
            return view && view->RecallClassData(file, view->RecalledVersion(RUZViewObject));
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) {
            auto* view = dynamic_cast<RUZView*>(obj);
            return view && view->RecallFixUp(view->RecalledVersion(RUZViewObject));
        };
        return b;
    }();
    return body;
}
