#include "regression/FluidPhaseExperiment.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/Optimizer.h"
#include "framework/PropertyPackage.h"
#include "framework/RegProp.h"
#include "host/Module.h"
#include "models/correlations/HeatOfMixing.h"
#include "nexum/MainThread.h"
#include "nexum/Messages.h"
#include "oswin/Bstr.h"
#include "oswin/SafeArray.h"
#include "oswin/Variant.h"
#include "regression/RUZView.h"
#include "streams/QuarnStream.h"

using plat::kEmptyInt;
using plat::kEmptyValue;

namespace {

constexpr int kStatusSlot = 2;
// Panes of the Redlich-Kister heat-of-mixing series.
constexpr int kHMixPanes = 10;

void TraceKey(const char* key) {
    Trace(FindString(Text(key)));
}

}  // namespace

// ---------------------------------------------------------------------------
// The objective

double FluidPhaseExperimentOF::Evaluate() {
    if (!m_experiment) return 0.0;
    m_experiment->UpdateGluedVariables();
    const bool hmix = m_experiment->IsHMixIPpresent();
    double total = 0.0;
    for (int i = 0; i < m_experiment->GetNumberOfDataSets(); ++i) {
        FluidPhaseDataSet* set = m_experiment->GetDataSet(i);
        if (hmix && set->GetObjFunType() == FluidPhaseDataSet::ExcessEnthalpy) continue;
        total += set->GetContributionToGlobalObjectiveFunction();
    }
    return total;
}

// ---------------------------------------------------------------------------
// Construction

Viewable* FluidPhaseExperiment::BuildFluidPhaseExperiment(Viewable* parent, const char* name) {
    auto* experiment = new FluidPhaseExperiment(parent);
    if (name && *name) experiment->SetName(Text(name));
    return experiment;
}

FluidPhaseExperiment::FluidPhaseExperiment(Viewable* parent)
    : Experiment(parent, FluidPhaseExperimentObject) {
    CommonInitialisation();
    m_stream = new QuarnStream(this, QuarnStreamObject, true, false);
    m_stream->AddDeathPostee(this);
    m_stream->SetCalculatePropertiesFlag(false);
    if (GetFluidPackage()) m_stream->SetFluidPackage(GetFluidPackage(), 1);
}

FluidPhaseExperiment::FluidPhaseExperiment(ObjectInstanceInfo& info) : Experiment(info) {
    CommonInitialisation();
}

void FluidPhaseExperiment::CommonInitialisation() {
    m_objective = std::make_unique<FluidPhaseExperimentOF>(this);
    m_tolerance = 1e-5;
    m_numIteration = 100;
    m_step = 0.01;
    m_progression.clear();
    m_currentDataSet = nullptr;
    m_currentIPSet = nullptr;
    m_currentPane = 0;
    ErrorText(Text("NotOptimized"));
}

FluidPhaseExperiment::~FluidPhaseExperiment() {
    DeleteIPSets();
    m_currentDataSet = nullptr;
    std::vector<FluidPhaseDataSet*> sets;
    sets.swap(m_dataSets);
    for (FluidPhaseDataSet* set : sets) {
        set->RemoveDeathPostee(this);
        delete set;
    }
    if (m_stream) {
        m_stream->RemoveDeathPostee(this);
        delete m_stream;
        m_stream = nullptr;
    }
}

void FluidPhaseExperiment::DeleteIPSets() {
    m_currentIPSet = nullptr;
    m_ipSets.clear();
}

void FluidPhaseExperiment::NewOptimizationRequired() {
    CurrentStatus(NotOptimized);
    ErrorText(Text("NotOptimized"));
}

// ---------------------------------------------------------------------------
// Interaction-parameter sets

IPOptimizationInfo* FluidPhaseExperiment::GetIPSet(int i) const {
    return i >= 0 && i < GetNumberOfIPSets() ? m_ipSets[static_cast<size_t>(i)].get() : nullptr;
}

IPOptimizationInfo* FluidPhaseExperiment::GetIPSet(const Text& name) const {
    for (const auto& s : m_ipSets)
        if (s->Name() == name) return s.get();
    return nullptr;
}

IPOptimizationInfo* FluidPhaseExperiment::HeatOfMixingSet() const {
    return GetIPSet(Text(IPOptimizationInfo::kHeatOfMixing));
}

bool FluidPhaseExperiment::IsHMixIPpresent() const {
    return HeatOfMixingSet() != nullptr;
}

void FluidPhaseExperiment::CreateIPOptimizationInfos() {
    DeleteIPSets();
    FluidPackage* fp = GetFluidPackage();
    if (!fp) return;
    ComponentList* list = fp->CompList();
    ComponentManager* cm = fp->GetComponentManager();
    const int nc = list ? static_cast<int>(list->NC()) : 0;
    ICompoundCollection* collection = cm ? cm->GetCOMCompoundCollection() : nullptr;

    LONG n = 0;
    VARIANT keys, panes;
    VariantInit(&keys);
    VariantInit(&panes);
    bool ok = false;
    if (collection) {
        comsetup::Queried<ICompoundIPCatalogue> catalogue(collection);
        if (!catalogue) {
            ErrorMsg("COMCalvex-QIFailed", static_cast<long>(catalogue.hr));
        } else {
            const HRESULT hr = catalogue->GetIPSets(&n, &keys, &panes);
            if (hr != S_OK)
                ErrorMsg("COMCalvex-CompCollnIPInfoFailed", static_cast<long>(hr));
            else
                ok = keys.vt == (VT_ARRAY | VT_BSTR) && panes.vt == (VT_ARRAY | VT_I4);
        }
    }
    if (ok && n > 0) {
        comsetup::Queried<ICompoundIPAccess> access(collection);
        if (!access) ErrorMsg("COMCalvex-QIFailed", static_cast<long>(access.hr));
        for (LONG i = 0; access && i < n; ++i) {
            BSTR key = nullptr;
            LONG paneCount = 0;
            if (SafeArrayGetElement(keys.parray, &i, &key) != S_OK ||
                SafeArrayGetElement(panes.parray, &i, &paneCount) != S_OK) {
                SysFreeString(key);
                ErrorMsg("COMCalvex-CompCollnIPInfoFailed", static_cast<long>(E_FAIL));
                break;
            }
            IExtractInteractionParameters* extractor = ParameterSetExtractor(access.p, key);
            SysFreeString(key);
            if (!extractor) break;
            m_ipSets.push_back(
                std::make_unique<IPOptimizationInfo>(nc, static_cast<int>(paneCount), extractor));
            extractor->Release();
        }
    }
    VariantClear(&keys);
    VariantClear(&panes);
    m_currentPane = 0;
    m_currentIPSet = m_ipSets.empty() ? nullptr : m_ipSets.front().get();
}

IExtractInteractionParameters* FluidPhaseExperiment::ParameterSetExtractor(ICompoundIPAccess* access,
                                                                           BSTR key) const {
    IDispatch* parameters = nullptr;
    HRESULT hr = access->get_InteractionParameters(key, &parameters);
    if (hr != S_OK || !parameters) {
        ErrorMsg("COMCalvex-get_InteractionParametersFailed", static_cast<long>(hr));
        return nullptr;
    }
    IExtractInteractionParameters* extractor = nullptr;
    hr = parameters->QueryInterface(IExtractInteractionParameters::iid, reinterpret_cast<void**>(&extractor));
    parameters->Release();
    if (hr != S_OK || !extractor) {
        ErrorMsg("COMCalvex-QIFailed", static_cast<long>(hr));
        return nullptr;
    }
    return extractor;
}

void FluidPhaseExperiment::BuildVariablesAddressList(std::vector<double*>& out) {
    out.clear();
    for (auto& s : m_ipSets) {
        if (!s->IsBuilt()) s->BuildVariables();
        s->AppendAddresses(out);
    }
}

void FluidPhaseExperiment::SetEmptiesInIPMatriciesToZero() {
    FluidPackage* fp = GetFluidPackage();
    ComponentManager* cm = fp ? fp->GetComponentManager() : nullptr;
    IPInfoList* sets = cm ? cm->GetIPInfoList() : nullptr;
    if (!sets) return;
    for (int s = 0; s < sets->Count(); ++s) {
        IPInfo* ip = (*sets)[s];
        if (!ip) continue;
        const int n = ip->GetNComponents();
        for (int k = 0; k < ip->GetVectorLength(); ++k) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    const int p = ip->GetPaneIndex(i, j, k);
                    if (p == kEmptyInt) continue;
                    // GetKij reads a symmetric parameter under (larger,
                    // smaller) and any other under (i, j); PutKij stores 0.0
                    // there, -0.0 in the mirror of an antisymmetric one, with
                    // status 7 and the modified marks on both.
                    if (ip->GetKij(i, j, p) == kEmptyValue) ip->PutKij(i, j, p, 0.0, IPMethodZeroKij);
                }
            }
        }
    }
}

void FluidPhaseExperiment::UpdateGluedVariables() {
    for (auto& s : m_ipSets) s->UpdateGluedVariables();
}

void FluidPhaseExperiment::UpdateIPData(void* experiment) {
    auto* self = static_cast<FluidPhaseExperiment*>(experiment);
    if (!self) return;
    for (auto& s : self->m_ipSets) s->WriteToPropertyPackage();
}

void FluidPhaseExperiment::AddItemToOptimizerProgression(double objective, void* experiment) {
    auto* self = static_cast<FluidPhaseExperiment*>(experiment);
    if (!self) return;
    // The array grows with the iterations done: a huge iteration limit
    // reserves nothing up front.
    self->m_progression.push_back(objective);
    for (FluidPhaseDataSet* set : self->m_dataSets)
        if (set->IsActiveInOptimization() && set->GetAutoUpdateCurves() == 1) set->PlotGraph(false);
    UpdateViews();
    WaitForTurn(0);
}

double FluidPhaseExperiment::GetProgression(int i) const {
    return i >= 0 && i < GetProgressionCount() ? m_progression[static_cast<size_t>(i)] : kEmptyValue;
}

// ---------------------------------------------------------------------------
// Checks and the run

bool FluidPhaseExperiment::CheckData() {
    // A run that cannot start says why, as an error: nothing was fitted.
    FluidPackage* fp = GetFluidPackage();
    if (!fp) {
        ErrorMsg("NoFluidPackage");
        return false;
    }
    COMFPackSetup* setup = fp->GetCOMSetup();
    if (!setup || !setup->DoesPropPackExist()) {
        ErrorMsg("NoPropertyPackageInFluidPackage");
        return false;
    }
    if (!fp->CompList() || fp->CompList()->NC() == 0) {
        ErrorMsg("NoComponentsInFluidPackage");
        return false;
    }
    if (std::none_of(m_dataSets.begin(), m_dataSets.end(),
                     [](FluidPhaseDataSet* s) { return s->IsActiveInOptimization(); })) {
        TraceKey("NoActiveDataSets");
        return false;
    }
    for (FluidPhaseDataSet* set : m_dataSets)
        if (!set->IsReadyForOptimization()) return false;
    return true;
}

bool FluidPhaseExperiment::FitHeatOfMixing() {
    FluidPackage* fp = GetFluidPackage();
    ComponentManager* cm = fp ? fp->GetComponentManager() : nullptr;
    IPOptimizationInfo* hmix = HeatOfMixingSet();
    if (!cm || !hmix) return false;
    bool success = true;
    for (FluidPhaseDataSet* set : m_dataSets) {
        // An inactive set takes no part in the regression.
        if (set->GetObjFunType() != FluidPhaseDataSet::ExcessEnthalpy || !set->IsActiveInOptimization())
            continue;
        UserStatusReport(FindString(Text("CalculatingDataSet")), kStatusSlot);
        const int m = set->GetNumberOfPoints(), nc = set->GetNumberOfComponents();
        std::vector<double> T(static_cast<size_t>(m)), P(T), H(T), w(T);
        std::vector<std::vector<double>> x(static_cast<size_t>(m),
                                           std::vector<double>(static_cast<size_t>(nc), kEmptyValue));
        std::vector<double*> xp(static_cast<size_t>(m));
        for (int p = 0; p < m; ++p) {
            const size_t P_ = static_cast<size_t>(p);
            T[P_] = set->GetTemperature(p);
            P[P_] = set->GetPressure(p);
            H[P_] = set->GetExcessEnthalpy(p);
            w[P_] = set->GetPointWeight(p);
            for (int c = 0; c < nc; ++c) x[P_][static_cast<size_t>(c)] = set->GetLightLiquid(p, c);
            xp[P_] = x[P_].data();
        }
        // The codes of the heat-of-mixing set, whichever set the host shows;
        // panes the set does not have count as fixed.
        std::vector<int> codes(
            static_cast<size_t>(kHMixPanes) * static_cast<size_t>(nc) * static_cast<size_t>(nc), 0);
        for (int k = 0; k < kHMixPanes; ++k)
            for (int r = 0; r < nc; ++r)
                for (int c = 0; c < nc; ++c) {
                    const int code = hmix->GetStatus(k, r, c);
                    codes[(static_cast<size_t>(k) * nc + r) * nc + c] = code == kEmptyInt ? 0 : code;
                }
        // The package's own heat-of-mixing object when it holds one; a
        // package computed by the framework holds its objects there, so a
        // fitter bound to the package's "hmix" set stands in for it.
        PropertyPackage* pp = cm->NPackage() >= 4 ? cm->GetPP(3) : nullptr;
        auto* model = pp ? dynamic_cast<HeatMixRK1*>(
                               pp->GetMajorProp(FenwixEnums::Liquid1, FenwixEnums::ExcessEnthalpy))
                         : nullptr;
        std::unique_ptr<Property> own;
        if (!model) {
            RegProp* reg = FindRegProp("HeatMixRK1");
            own.reset(reg ? reg->Create() : nullptr);
            model = dynamic_cast<HeatMixRK1*>(own.get());
            if (model) {
                model->SetIPName(IPOptimizationInfo::kHeatOfMixing);
                model->InitializeProperty(cm, pp);
                model->FinalizeProperty();
            }
        }
        const int fitted = model && m > 0 && nc > 0
                               ? model->HMixRegress(m, nc, T.data(), P.data(), xp.data(), H.data(), w.data(),
                                                    hmix->Name().c_str(), codes.data())
                               : 0;
        if (fitted == 0) success = false;
        UserStatusClear(kStatusSlot);
    }
    return success;
}

int FluidPhaseExperiment::DistinctWeightedPoints(bool withoutExcessEnthalpy) const {
    // A point is its measured state: temperature, pressure and the phase
    // compositions; a point given twice counts once.
    std::set<std::vector<double>> states;
    for (FluidPhaseDataSet* set : m_dataSets) {
        if (!set->IsActiveInOptimization() || !(set->GetWeight() > 0.0)) continue;
        if (withoutExcessEnthalpy && set->GetObjFunType() == FluidPhaseDataSet::ExcessEnthalpy) continue;
        for (int p = 0; p < set->GetNumberOfPoints(); ++p) {
            const FluidPhaseDataSetRow* r = set->Row(p);
            if (!r || !(r->PointWeight > 0.0)) continue;
            std::vector<double> state{r->Temperature, r->Pressure, r->ExcessEnthalpy, r->Solubility12};
            for (const std::vector<double>* x : {&r->Vapour, &r->LightLiquid, &r->HeavyLiquid})
                state.insert(state.end(), x->begin(), x->end());
            states.insert(std::move(state));
        }
    }
    return static_cast<int>(states.size());
}

bool FluidPhaseExperiment::Execute() {
    if (!CheckData()) return false;
    int n = 0;
    for (auto& s : m_ipSets) {
        if (!s->IsBuilt()) s->BuildVariables();
        n += s->NumberOfVariables();
    }
    if (m_ipSets.empty() || n == 0) {
        TraceKey("NoDegressOfFreedom");
        return false;
    }
    IPOptimizationInfo* hmix = HeatOfMixingSet();
    const bool anyHE = std::any_of(m_dataSets.begin(), m_dataSets.end(), [](FluidPhaseDataSet* s) {
        return s->IsActiveInOptimization() && s->GetObjFunType() == FluidPhaseDataSet::ExcessEnthalpy;
    });
    // The minimiser varies every parameter but the heat-of-mixing ones fitted
    // directly; points that cannot determine them would leave the package
    // with one of many fits through them. Such a run is refused before the
    // package is touched.
    int varied = 0;
    for (auto& s : m_ipSets)
        if (!(s.get() == hmix && anyHE)) varied += s->NumberOfVariables();
    const int points = DistinctWeightedPoints(hmix && anyHE);
    if (varied > 0 && points < varied) {
        ErrorMsg("TooFewPointsForFit", points, varied);
        return false;
    }
    SignalBusy(true);
    bool heSuccess = true;
    if (hmix && anyHE) heSuccess = FitHeatOfMixing();
    if (!heSuccess) ErrorMsg("HMixRegressionFailed");

    for (FluidPhaseDataSet* set : m_dataSets) {
        set->SetErrorStatus(FluidPhaseDataSet::NotCalculated);
        const FluidPhaseDataSet::DataType t = set->GetDataSetType();
        if (set->IsActiveInOptimization() &&
            (t == FluidPhaseDataSet::PXYConstantT || t == FluidPhaseDataSet::TXYConstantP ||
             t == FluidPhaseDataSet::TPXY))
            set->CalculateExperimentalActivityCoeff();
    }

    // The progression of this run: one value per completed iteration.
    m_progression.clear();

    SetEmptiesInIPMatriciesToZero();
    // Variables read before the empties became 0 (or before the heat of
    // mixing was fitted) start from what the package holds now; the
    // heat-of-mixing coefficients fitted directly are not varied again.
    for (auto& s : m_ipSets) s->BuildVariables();
    std::vector<double*> addresses;
    for (auto& s : m_ipSets)
        if (!(s.get() == hmix && anyHE && heSuccess)) s->AppendAddresses(addresses);

    bool converged = true;
    if (!addresses.empty()) {
        Optimizer optimizer(static_cast<int>(addresses.size()), addresses.data(), m_tolerance, m_numIteration,
                            m_step, m_objective.get());
        optimizer.SetProgressCallback(&FluidPhaseExperiment::AddItemToOptimizerProgression);
        optimizer.SetUpdateCallback(&FluidPhaseExperiment::UpdateIPData);
        optimizer.SetUser(this);
        optimizer.Optimize(true);
        converged = optimizer.Converged();
        ReportStop(optimizer);
        // The minimiser leaves its best point in the variables, but the
        // package may still hold a rejected trial of the last line search.
        UpdateIPData(this);
    }

    UserStatusReport(FindString(Text("CalculatingDataSet")), kStatusSlot);
    if (converged) {
        CurrentStatus(Optimized);
        ErrorText(Text("Optimized"));
    } else {
        CurrentStatus(Failed);
        ErrorText(Text("OptimizerNotConverged"));
    }
    for (FluidPhaseDataSet* set : m_dataSets) {
        if (!set->IsActiveInOptimization()) continue;
        set->CalculatePropertiesAfterOptimization();
        set->PlotGraph(false);
    }
    if (FluidPackage* fp = GetFluidPackage()) fp->BroadcastChange(InteractionParameters, this);
    UserStatusClear(kStatusSlot);
    SignalBusy(false);
    return true;
}

void FluidPhaseExperiment::ReportStop(const Optimizer& optimizer) const {
    switch (optimizer.Reason()) {
        case Optimizer::StopReason::Converged:
        case Optimizer::StopReason::NotRun:
            return;
        case Optimizer::StopReason::IterationLimit:
            ErrorMsg("OptimizerIterationLimit", optimizer.Iterations(), optimizer.Value());
            return;
        case Optimizer::StopReason::Break:
            ErrorMsg("OptimizerInterrupted", optimizer.Iterations(), optimizer.Value());
            return;
        case Optimizer::StopReason::NonFinite:
            ErrorMsg("OptimizerNonFiniteValue", optimizer.Iterations());
            return;
        case Optimizer::StopReason::BadSettings:
            ErrorMsg("OptimizerSettingsUnusable", m_tolerance, m_step);
            return;
    }
}

// ---------------------------------------------------------------------------
// Fluid-package changes

std::vector<long> FluidPhaseExperiment::ComponentIds() const {
    FluidPackage* fp = GetFluidPackage();
    return FluidPhaseDataSet::ComponentIds(fp ? fp->CompList() : nullptr);
}

void FluidPhaseExperiment::FluidPackageChanged(const ChangeMessage& message) {
    if (message != InteractionParameters) {
        CreateIPOptimizationInfos();
        if (m_stream) m_stream->SetFluidPackage(GetFluidPackage(), 1);
    }
    const std::vector<long> oldIds = m_componentIds;
    for (FluidPhaseDataSet* set : m_dataSets) {
        if (message == Attached) {
            bool keep = false;
            if (set->GetNumberOfPoints() > 0)
                keep = ResponseMsg("ConfirmDeleteThisDataSet", 2, set->GetName()) != 1;
            set->ComponentsChanged(keep, oldIds);
        } else if (message == ComponentsChanged) {
            set->ComponentsChanged(false, oldIds);
        } else {
            set->SetObjectiveFunction(set->GetObjFunType());
            set->NewCalculationRequired(false);
        }
    }
    m_componentIds = ComponentIds();
    NewOptimizationRequired();
}

void FluidPhaseExperiment::DisconnectDeadObject(Viewable* dead) {
    if (dead && dead == m_stream) m_stream = nullptr;
    if (dead && dead == m_record.browser) m_record.browser = nullptr;
    RemoveFromList(dead);
    Experiment::DisconnectDeadObject(dead);
}

// ---------------------------------------------------------------------------
// Data sets

FluidPhaseDataSet* FluidPhaseExperiment::GetDataSet(int i) const {
    return i >= 0 && i < GetNumberOfDataSets() ? m_dataSets[static_cast<size_t>(i)] : nullptr;
}

FluidPhaseDataSet* FluidPhaseExperiment::GetDataSet(const Text& name) const {
    for (FluidPhaseDataSet* s : m_dataSets)
        if (s->GetName() == name) return s;
    return nullptr;
}

FluidPhaseDataSet* FluidPhaseExperiment::AddDataSet(const reg_info* record,
                                                    const unsigned char* componentFlags) {
    auto* set = new FluidPhaseDataSet(this, FluidPhaseDataSetObject);
    if (!record) {
        const Text stem = FindString(Text("DataSet"));
        int n = 1;
        while (GetDataSet(stem + Text::Format("%d", n))) ++n;
        set->SetName(stem + Text::Format("%d", n));
    }
    m_dataSets.push_back(set);
    set->AddDeathPostee(this);
    m_currentDataSet = set;
    if (record) set->Initialize(record, componentFlags);
    NewOptimizationRequired();
    return set;
}

bool FluidPhaseExperiment::RemoveFromList(const Viewable* set) {
    const auto it = std::find(m_dataSets.begin(), m_dataSets.end(), set);
    if (it == m_dataSets.end()) return false;
    const size_t at = static_cast<size_t>(it - m_dataSets.begin());
    m_dataSets.erase(it);
    if (set == m_currentDataSet)
        m_currentDataSet =
            at < m_dataSets.size() ? m_dataSets[at] : (m_dataSets.empty() ? nullptr : m_dataSets.back());
    PruneErrorPlotEntries();
    return true;
}

void FluidPhaseExperiment::DeleteDataSet(FluidPhaseDataSet* set) {
    if (!RemoveFromList(set)) return;
    // The set may be running the command that deletes it: it goes once the
    // host call has returned.
    set->RemoveDeathPostee(this);
    set->Viewable::Message(Text("Delete"));
    NewOptimizationRequired();
}

void FluidPhaseExperiment::CalculateConsistency() {
    for (FluidPhaseDataSet* set : m_dataSets) set->CalculateHerrington();
}

Text FluidPhaseExperiment::ComponentName(int i) const {
    FluidPackage* fp = GetFluidPackage();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    if (!list || i < 0 || i >= static_cast<int>(list->NC())) return Text();
    IndexedComponentInfo* ic = (*list)[i];
    return ic && ic->GetComponent() ? ic->GetComponent()->GetName() : Text();
}

bool FluidPhaseExperiment::Message(const Text& text) {
    if (HostMessage(text)) return true;
    if (text == "RUZImport") return ImportFromDataBase();
    if (text == "OstrelImport") return ImportFromSetFile();
    return Experiment::Message(text);
}
