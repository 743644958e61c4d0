// The case record of a fluid-phase experiment, after the record of its
// Experiment base. Current version 5; versions 1 to 5 are read: version 2
// adds the error-plot settings, 3 the plot settings records, 4 the plots.
// The interaction-parameter sets come back with their status codes only; the
// fix-up reconnects them to the package's parameter objects by name.
//
// Every count the record gives (IP sets, panes, components, progression
// values, data sets, error-plot entries and their points) is bounded by the
// bytes left, so a damaged record ends the recall instead of allocating
// without end. The experiment watches every recalled data set, its work
// stream and its browser whatever the version, so it hears when one dies.
#include <algorithm>
#include <memory>

#include "bramcore/CaseManager.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/ModelSet.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "oswin/Bstr.h"
#include "regression/FluidPhaseExperiment.h"
#include "regression/FluidPhaseExperimentPlots.h"
#include "regression/RUZView.h"
#include "regression/RecordArrays.h"
#include "regression/RegressionPlotParts.h"
#include "regression/SetFileImporter.h"
#include "streams/QuarnStream.h"

using plat::kEmptyInt;

namespace {

// Plot types in the order the record holds them.
constexpr int kPlotOrder[FluidPhaseExperiment::kExperimentPlotKinds] = {11, 0, 10, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};

// The record holds the track numbers as "MatrixTrackX" 500, "MatrixTrackY"
// 500, "MatrixTrackX" 501, "MatrixTrackY" 501; the host face keeps the two
// x numbers before the two y numbers.
constexpr int kTrackOrder[4] = {0, 2, 1, 3};

using regrecord::ReadDoubles;
using regrecord::WriteDoubles;

}  // namespace

// ---------------------------------------------------------------------------
// Interaction-parameter sets

bool IPOptimizationInfo::StoreCodes(BinaryFile& f) const {
    if (!(f.WriteInt(1) && f.WriteInt(m_nc) && f.WriteInt(m_panes) && f.WriteText(m_name))) return false;
    return m_status.empty() || f.Write(m_status.data(), static_cast<uint32_t>(m_status.size()));
}

bool IPOptimizationInfo::RecallCodes(BinaryFile& f) {
    int32_t marker = 0, nc = 0, panes = 0;
    if (!(f.ReadInt(marker) && f.ReadInt(nc) && f.ReadInt(panes) && f.ReadText(m_name))) return false;
    m_nc = std::max(nc, 0);
    m_panes = std::max(panes, 0);
    m_status.clear();
    m_variables.clear();
    m_built = 0;
    if (m_nc == 0 || m_panes == 0) return true;
    // nc squared cannot overflow; it is checked against the record before
    // the panes multiply it.
    const int64_t square = static_cast<int64_t>(m_nc) * m_nc;
    const int64_t n = f.Fits(square) ? square * m_panes : -1;
    if (!f.Fits(n)) {
        // A matrix larger than the record: the set keeps no codes.
        m_nc = m_panes = 0;
        return false;
    }
    m_status.assign(static_cast<size_t>(n), Fixed);
    if (f.Read(m_status.data(), static_cast<uint32_t>(n))) return true;
    m_status.clear();
    m_nc = m_panes = 0;
    return false;
}

void IPOptimizationInfo::Reconnect(IExtractInteractionParameters* extractor) {
    if (extractor) extractor->AddRef();
    if (m_extractor) m_extractor->Release();
    m_extractor = extractor;
    m_variables.clear();
    m_built = 0;
    ReadName();
}

// ---------------------------------------------------------------------------
// The browser

void FluidPhaseExperiment::SetBrowser(RUZView* browser) {
    if (m_record.browser == browser) return;
    if (m_record.browser) m_record.browser->RemoveDeathPostee(this);
    m_record.browser = browser;
    if (browser) browser->AddDeathPostee(this);
}

// ---------------------------------------------------------------------------
// Imports

bool FluidPhaseExperiment::ImportFromDataBase() {
    auto* view = dynamic_cast<RUZView*>(CaseBuildManager(OwnerDocument(), Text("RUZViewManager")));
    if (!view) return true;
    view->SetExperiment(this);
    SetBrowser(view);
    // The host opens the view; opening it reads the data-base indexes.
    view->View(Text());
    view->ViewNotification(0, nullptr, Text());
    return true;
}

bool FluidPhaseExperiment::ImportFromSetFile() {
    SetFileImporter importer(this);
    importer.Import();
    return true;
}

// ---------------------------------------------------------------------------
// Store

bool FluidPhaseExperiment::StoreClassData(BinaryFile& f) {
    if (!f.WriteInt(GetNumberOfIPSets())) return false;
    int current = kEmptyInt;
    for (int i = 0; i < GetNumberOfIPSets(); ++i) {
        if (!m_ipSets[static_cast<size_t>(i)]->StoreCodes(f)) return false;
        if (m_ipSets[static_cast<size_t>(i)].get() == m_currentIPSet) current = i;
    }
    if (!(f.WriteInt(current) && f.WriteDouble(m_tolerance) && f.WriteInt(m_numIteration) &&
          f.WriteDouble(m_step) && f.WriteInt(GetProgressionCount()) &&
          WriteDoubles(f, m_progression, GetProgressionCount())))
        return false;
    const RecordParts& r = m_record;
    if (!(f.WriteInt(m_selection[0]) && f.WriteInt(m_selection[1]) && f.WriteInt(GetNumberOfDataSets())))
        return false;
    for (FluidPhaseDataSet* set : m_dataSets)
        if (!StorePointer(f, set)) return false;
    int32_t track[4];
    for (int k = 0; k < 4; ++k) track[k] = m_track[kTrackOrder[k]];
    if (!(StorePointer(f, m_currentDataSet) && f.WriteInt(m_currentPane) && f.WriteInt(m_displayPane) &&
          f.WriteInt(r.further) && f.Write(track, 4) && StorePointer(f, r.browser) && StorePointer(f, m_stream)))
        return false;

    // The error-plot settings.
    const ErrorPlotSettings& s = m_errorPlot;
    if (!(f.WriteInt(2) && f.WriteInt(s.dataType) && f.WriteInt(s.yQuantity) && f.WriteInt(s.xQuantity) &&
          f.WriteInt(s.yMode) && f.WriteInt(static_cast<int32_t>(s.entries.size()))))
        return false;
    for (const ErrorPlotEntry& e : s.entries) {
        const int32_t n = std::max(e.count, 0);
        if (!(f.WriteInt(1) && f.WriteInt(e.component) && f.WriteInt(e.count) && WriteDoubles(f, e.x, n) &&
              WriteDoubles(f, e.y, n) && f.WriteInt(e.shown ? 1 : 0) && StorePointer(f, e.set)))
            return false;
    }
    const double ranges[4] = {s.xMin, s.xMax, s.yMin, s.yMax};
    if (!(f.WriteInt(s.component) && f.Write(ranges, 4))) return false;

    for (int type : kPlotOrder)
        if (!StorePlotParameters(f, m_plots ? m_plots->parameters[type].get() : nullptr)) return false;
    for (int type : kPlotOrder)
        if (!StorePointer(f, GetCurrentPlot(type))) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Recall

bool FluidPhaseExperiment::RecallClassData(BinaryFile& f, int version) {
    RecordParts& r = m_record;
    m_currentIPSet = nullptr;
    m_ipSets.clear();
    int32_t sets = kEmptyInt;
    if (!f.ReadInt(sets)) return false;
    if (sets < 0) return plat::CaseFile::Damaged(f);
    if (sets > 0 && !f.Fits(sets)) return false;
    bool ok = true;
    for (int32_t i = 0; i < sets; ++i) {
        m_ipSets.push_back(std::make_unique<IPOptimizationInfo>());
        ok = ok && m_ipSets.back()->RecallCodes(f);
    }
    if (!ok) return false;

    int32_t current = kEmptyInt;
    if (!f.ReadInt(current)) return false;
    if (!plat::CaseFile::Index(current, sets, true)) return plat::CaseFile::Damaged(f);
    if (current >= 0 && current < GetNumberOfIPSets()) m_currentIPSet = m_ipSets[static_cast<size_t>(current)].get();

    int32_t count = 0;
    if (!(f.ReadDouble(m_tolerance) && f.ReadInt(m_numIteration) && f.ReadDouble(m_step) && f.ReadInt(count)))
        return false;
    // The array holds exactly the stored values: a count above NumIteration
    // (lowered after a run) keeps every one, and a damaged NumIteration
    // reserves nothing.
    m_progression.clear();
    if (!ReadDoubles(f, m_progression, count)) {
        m_progression.clear();
        return false;
    }
    if (!(f.ReadInt(m_selection[0]) && f.ReadInt(m_selection[1]))) return false;

    int32_t nSets = 0;
    if (!f.ReadInt(nSets)) return false;
    if (nSets < 0) return plat::CaseFile::Damaged(f);
    if (!f.Fits(nSets)) return false;
    for (FluidPhaseDataSet* set : m_dataSets) set->RemoveDeathPostee(this);
    m_dataSets.clear();
    m_currentDataSet = nullptr;
    bool listed = true;
    for (int32_t i = 0; listed && i < nSets; ++i) {
        FluidPhaseDataSet* set = nullptr;
        listed = RecallPointerX(f, set, FluidPhaseDataSetObject);
        // A reference the case could not resolve leaves no hole in the list.
        if (!listed || !set) continue;
        // The experiment deletes its data sets: only its own are taken, each
        // once (a set listed twice, or another experiment's, is damage).
        if (std::find(m_dataSets.begin(), m_dataSets.end(), set) != m_dataSets.end()) {
            (void)plat::CaseFile::Damaged(f);
            continue;
        }
        if (!plat::CaseFile::Held(this, set) || set->OwnerViewable() != this) continue;
        m_dataSets.push_back(set);
        set->AddDeathPostee(this);
    }
    // Error-plot entries held before keep only the sets listed again.
    PruneErrorPlotEntries();
    if (!listed) return false;
    FluidPhaseDataSet* currentSet = nullptr;
    if (!RecallPointerX(f, currentSet, FluidPhaseDataSetObject)) return false;
    // The current data set is one of the experiment's.
    if (currentSet && std::find(m_dataSets.begin(), m_dataSets.end(), currentSet) == m_dataSets.end())
        return plat::CaseFile::Damaged(f);
    m_currentDataSet = currentSet;
    int32_t track[4] = {0, 0, 0, 0};
    if (!(f.ReadInt(m_currentPane) && f.ReadInt(m_displayPane) && f.ReadInt(r.further) && f.Read(track, 4)))
        return false;
    for (int k = 0; k < 4; ++k) m_track[kTrackOrder[k]] = track[k];

    RUZView* browser = nullptr;
    if (!RecallPointerX(f, browser, RUZViewObject)) return false;
    SetBrowser(browser);
    QuarnStream* stream = nullptr;
    if (!RecallPointerX(f, stream, QuarnStreamObject)) return false;
    // The work stream is the experiment's own, deleted with it.
    if (stream && (!plat::CaseFile::Held(this, stream) || stream->OwnerViewable() != this)) stream = nullptr;
    if (stream && stream != m_stream) {
        if (m_stream) m_stream->RemoveDeathPostee(this);
        m_stream = stream;
        m_stream->AddDeathPostee(this);
    }
    if (version < 2) return true;

    // The error-plot settings; an entry whose data set is not among the
    // experiment's is dropped.
    ErrorPlotSettings& s = m_errorPlot;
    int32_t block = 0, entries = 0;
    if (!(f.ReadInt(block) && f.ReadInt(s.dataType) && f.ReadInt(s.yQuantity) && f.ReadInt(s.xQuantity) &&
          f.ReadInt(s.yMode) && f.ReadInt(entries) && f.Fits(entries)))
        return false;
    s.entries.clear();
    for (int32_t i = 0; i < entries; ++i) {
        ErrorPlotEntry e;
        int32_t marker = 0, shown = 1;
        if (!(f.ReadInt(marker) && f.ReadInt(e.component) && f.ReadInt(e.count) && ReadDoubles(f, e.x, e.count) &&
              ReadDoubles(f, e.y, e.count) && f.ReadInt(shown) && RecallPointerX(f, e.set, FluidPhaseDataSetObject)))
            return false;
        if (std::find(m_dataSets.begin(), m_dataSets.end(), e.set) == m_dataSets.end()) continue;
        e.shown = shown ? 1 : 0;
        s.entries.push_back(std::move(e));
    }
    if (block >= 2) {
        double ranges[4] = {s.xMin, s.xMax, s.yMin, s.yMax};
        if (!(f.ReadInt(s.component) && f.Read(ranges, 4))) return false;
        s.xMin = ranges[0];
        s.xMax = ranges[1];
        s.yMin = ranges[2];
        s.yMax = ranges[3];
    }

    return regplot::RecallPlots(
        f, version, kPlotOrder, this,
        [this](int type, TwoDimPlot* plot, std::unique_ptr<Dim2GraphControl> parameters) {
            PlotObjects& objects = Plots();
            regplot::AdoptPlot(objects.plots[type], objects.parameters[type], plot, std::move(parameters),
                               &objects);
        });
}

// ---------------------------------------------------------------------------
// Fix-up

bool FluidPhaseExperiment::RecallFixUp(int) {
    FluidPackage* fp = GetFluidPackage();
    if (!fp) {
        RecallFixUpObject(m_stream);
        return true;
    }
    // The package first: its component manager and compound collection.
    RecallFixUpObject(fp);
    ComponentManager* cm = fp->GetComponentManager();
    ICompoundCollection* collection = cm ? cm->GetCOMCompoundCollection() : nullptr;
    comsetup::Queried<ICompoundIPAccess> access(m_ipSets.empty() ? nullptr : collection);
    if (!m_ipSets.empty() && !access)
        ErrorMsg("COMCalvex-QIFailed", static_cast<long>(collection ? access.hr : E_FAIL));
    for (auto& set : m_ipSets) {
        if (!access) break;
        const comsetup::Wide key(FluidPackage::MapPaneModelName(set->Name()));
        IExtractInteractionParameters* extractor = ParameterSetExtractor(access.p, key.s);
        if (!extractor) break;
        set->Reconnect(extractor);
        extractor->Release();
    }
    m_componentIds = ComponentIds();
    RecallFixUpObject(m_stream);
    return true;
}

void FluidPhaseExperiment::ClaimRecalledParts() {
    Document* doc = OwnerDocument();
    if (!doc) return;
    for (Viewable* v : doc->GetObjectManager()->Objects()) {
        if (v->OwnerViewable() != this) continue;
        if (auto* stream = dynamic_cast<QuarnStream*>(v)) {
            if (stream == m_stream) continue;
            if (m_stream) {
                delete stream;  // a second internal stream: nothing refers to it
                continue;
            }
            m_stream = stream;
            m_stream->AddDeathPostee(this);
        } else if (auto* set = dynamic_cast<FluidPhaseDataSet*>(v)) {
            if (std::find(m_dataSets.begin(), m_dataSets.end(), set) != m_dataSets.end()) continue;
            m_dataSets.push_back(set);
            set->AddDeathPostee(this);
        }
    }
    // A record that did not name a current data set of the experiment's own
    // leaves the first one current, so that the user reaches the sets.
    if (!m_currentDataSet && !m_dataSets.empty()) m_currentDataSet = m_dataSets.front();
}

const plat::HostTypeBody& FluidPhaseExperimentTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* { return new FluidPhaseExperiment(info); };
        b.store = [](BinaryFile& file, Viewable* obj) {
            auto* e = dynamic_cast<FluidPhaseExperiment*>(obj);
            return e && e->StoreClassData(file);
        };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            auto* e = dynamic_cast<FluidPhaseExperiment*>(obj);
            if (!e) return false;
            const bool ok = e->RecallClassData(file, e->RecalledVersion(FluidPhaseExperimentObject));
            e->ClaimRecalledParts();
            return ok;
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) {
            auto* e = dynamic_cast<FluidPhaseExperiment*>(obj);
            return e && e->RecallFixUp(e->RecalledVersion(FluidPhaseExperimentObject));
        };
        return b;
    }();
    return body;
}
