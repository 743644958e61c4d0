#include "regression/FluidPhaseDataSet.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/Messages.h"
#include "regression/DataSetOF.h"
#include "regression/RUZDataBase.h"

namespace {
constexpr double kEmpty = FluidPhaseDataSet::kEmpty;
inline bool IsEmpty(double v) { return v == kEmpty; }
}  // namespace

FluidPhaseDataSetRow::FluidPhaseDataSetRow(int n) {
    const size_t m = n > 0 ? static_cast<size_t>(n) : 0;
    for (std::vector<double>* a : Arrays()) a->assign(m, kEmpty);
    VapourStandardDeviation.assign(m, 0.001);
    LightLiquidStandardDeviation.assign(m, 0.001);
    HeavyLiquidStandardDeviation.assign(m, 0.001);
}

std::vector<std::vector<double>*> FluidPhaseDataSetRow::Arrays() {
    return {&VapourStandardDeviation, &LightLiquidStandardDeviation, &HeavyLiquidStandardDeviation,
            &Vapour, &LightLiquid, &HeavyLiquid, &ExperimentalActivityCoefficient,
            &DisplayVapour, &DisplayLightLiquid, &DisplayHeavyLiquid,
            &CalculatedVapour, &CalculatedLightLiquid, &CalculatedHeavyLiquid, &CalculatedSeparationFactor,
            &CalculatedActivityCoefficient, &CalculatedKFactor, &CalculatedRelativeVolatility};
}

FluidPhaseDataSet::FluidPhaseDataSet(FluidPhaseDataSetOwner* experiment, const ObjectTypeInfo* type)
    : Viewable(experiment ? experiment->OwnerView() : nullptr, type), m_experiment(experiment) {
    InitializeVariables();
    SetObjectiveFunction(BubbleTemp);
}

FluidPhaseDataSet::~FluidPhaseDataSet() = default;

void FluidPhaseDataSet::InitializeVariables() {
    m_rows.clear();
    m_dataSource = 0;
    m_dataType = TXConstantP;
    m_of.reset();
    m_ofType = NoObjectiveFunction;
    m_weight = 1.0;
    m_active = 1;
    m_basis = MoleBasis;
    m_notes = Text();
    m_nc = 0;
    if (ComponentList* list = GetComponentList()) m_nc = static_cast<int32_t>(list->NC());
    InitializeCompositionErrorStatistics();
    m_statusText = Text("NotCalculated");
    m_errorStatus = NotCalculated;
    m_failedPoints = 0;
    m_curves.Reset();
    m_autoUpdateCurves = 0;
}

FluidPackage* FluidPhaseDataSet::GetFluidPackage() const {
    return m_experiment ? m_experiment->GetFluidPackage() : nullptr;
}
ComponentList* FluidPhaseDataSet::GetComponentList() const {
    FluidPackage* fp = GetFluidPackage();
    return fp ? fp->CompList() : nullptr;
}
QuarnStream* FluidPhaseDataSet::GetStream() const { return m_experiment ? m_experiment->GetStream() : nullptr; }

void FluidPhaseDataSet::SetErrorStatus(ErrorStatus s) {
    m_errorStatus = s;
    m_statusText = Text(s == Calculated ? "CalculatedOK" : "NotCalculated");
}
Text FluidPhaseDataSet::ErrorText() const { return FindString(m_statusText); }

double FluidPhaseDataSet::GetContributionToGlobalObjectiveFunction() {
    // A set without an objective function (OFType 22, or a kind that allows
    // none) is never ready and adds nothing.
    if (m_active != 1 || !m_of) return 0.0;
    return m_of->Evaluate() * m_weight;
}

FluidPhaseDataSetRow* FluidPhaseDataSet::Row(int point) const {
    return point >= 0 && point < GetNumberOfPoints() ? m_rows[static_cast<size_t>(point)].get() : nullptr;
}

double FluidPhaseDataSet::GetPressure(int point) const {
    const FluidPhaseDataSetRow* r = Row(point);
    return r ? r->Pressure : kEmpty;
}

void FluidPhaseDataSet::AddRow() {
    auto row = std::make_unique<FluidPhaseDataSetRow>(m_nc);
    if (!m_rows.empty()) {
        const FluidPhaseDataSetRow& last = *m_rows.back();
        if (m_dataType == PXConstantT || m_dataType == PXYConstantT)
            row->Temperature = last.Temperature;
        else
            row->Pressure = last.Pressure;
    }
    m_rows.push_back(std::move(row));
}

void FluidPhaseDataSet::DeleteRow(int point) {
    if (point < 0 || point >= GetNumberOfPoints()) return;
    m_rows.erase(m_rows.begin() + point);
}

// ---- Compositions ----

std::vector<double>& FluidPhaseDataSet::DisplayArray(FluidPhaseDataSetRow& r, int phase) const {
    return phase == VapourPhase ? r.DisplayVapour : phase == LightLiquidPhase ? r.DisplayLightLiquid
                                                                              : r.DisplayHeavyLiquid;
}
std::vector<double>& FluidPhaseDataSet::StoredArray(FluidPhaseDataSetRow& r, int phase) const {
    return phase == VapourPhase ? r.Vapour : phase == LightLiquidPhase ? r.LightLiquid : r.HeavyLiquid;
}

bool FluidPhaseDataSet::SetComposition(double value, int component, double* a, int n, int32_t& notSpecified) {
    if (component < 0 || component >= n) return false;
    const bool named = notSpecified >= 0 && notSpecified < n;
    if (IsEmpty(value)) {
        a[component] = kEmpty;
        if (named) a[notSpecified] = kEmpty;
        notSpecified = kEmptyInt;
        return true;
    }
    if (!(value >= 0.0)) return false;
    double s = value;
    for (int k = 0; k < n; ++k)
        if (k != component && k != notSpecified && !IsEmpty(a[k])) s += a[k];
    if (!(s <= 1.0)) return false;  // the entry keeps its old value
    a[component] = value;
    if (named && notSpecified != component) {
        a[notSpecified] = 1.0 - s;
        return true;
    }
    if (named) return true;
    int empties = 0, last = -1;
    for (int k = 0; k < n; ++k)
        if (IsEmpty(a[k])) ++empties, last = k;
    if (empties == 1) {
        notSpecified = last;
        a[last] = 1.0 - s;
    }
    return true;
}

double FluidPhaseDataSet::ComponentConstant(int i, int which) const {
    ComponentList* list = GetComponentList();
    if (!list || i < 0 || i >= static_cast<int>(list->NC())) return kEmpty;
    IndexedComponentInfo* ic = (*list)[i];
    ComponentInfo* c = ic ? ic->GetComponent() : nullptr;
    if (!c) return kEmpty;
    const double v = c->BasicGet(static_cast<FenwixEnums::TInd>(which));
    // A molecular weight or density that is missing or 0 cannot convert.
    return IsEmpty(v) || !(v > 0.0) ? kEmpty : v;
}

void FluidPhaseDataSet::LoadInternalCompositions(const std::vector<double>& display,
                                                 std::vector<double>& stored) const {
    if (m_nc < 1 || !GetFluidPackage()) return;
    const size_t n = std::min(display.size(), stored.size());
    for (size_t i = 0; i < stored.size(); ++i) stored[i] = kEmpty;
    for (size_t i = 0; i < n; ++i)
        if (IsEmpty(display[i])) return;
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double v = display[i];
        if (m_basis != MoleBasis) {
            const double mw = ComponentConstant(static_cast<int>(i), 0);
            const double rho = ComponentConstant(static_cast<int>(i), 2);
            if (IsEmpty(mw) || (m_basis == LiquidVolumeBasis && IsEmpty(rho)))
                v = kEmpty;  // no constant to convert with
            else
                v = m_basis == MassBasis ? v / mw : v * rho / mw;
        }
        stored[i] = v;
        if (!IsEmpty(v)) sum += v;
    }
    if (sum == 0.0) return;
    for (size_t i = 0; i < n; ++i)
        if (!IsEmpty(stored[i])) stored[i] /= sum;
}

void FluidPhaseDataSet::LoadDisplayCompositions(std::vector<double>& display,
                                                const std::vector<double>& stored) const {
    const size_t n = std::min(display.size(), stored.size());
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i) {
        double v = stored[i];
        if (!IsEmpty(v) && m_basis != MoleBasis) {
            const double mw = ComponentConstant(static_cast<int>(i), 0);
            const double rho = ComponentConstant(static_cast<int>(i), 2);
            if (IsEmpty(mw) || (m_basis == LiquidVolumeBasis && IsEmpty(rho)))
                v = kEmpty;
            else
                v = m_basis == MassBasis ? v * mw : v / (rho / mw);
        }
        display[i] = v;
        if (!IsEmpty(v)) sum += v;
    }
    if (sum == 0.0) return;
    for (size_t i = 0; i < n; ++i)
        if (!IsEmpty(display[i])) display[i] /= sum;
}

double FluidPhaseDataSet::MeanMolecularWeight(const FluidPhaseDataSetRow& r) const {
    double sum = 0.0;
    for (int i = 0; i < r.Count(); ++i) {
        const double mw = ComponentConstant(i, 0), x = r.LightLiquid[static_cast<size_t>(i)];
        if (IsEmpty(mw) || IsEmpty(x)) return 0.0;
        sum += mw * x;
    }
    return sum;
}

void FluidPhaseDataSet::LoadInternalExcessEnthalpy(FluidPhaseDataSetRow& r) const {
    if (m_basis == MassBasis && r.NotSpecifiedIndex[LightLiquidPhase] != kEmptyInt) {
        const double mw = MeanMolecularWeight(r);
        r.ExcessEnthalpy = IsEmpty(r.DisplayExcessEnthalpy) || mw == 0.0 ? kEmpty : r.DisplayExcessEnthalpy * mw;
    } else {
        r.ExcessEnthalpy = r.DisplayExcessEnthalpy;
    }
}

double FluidPhaseDataSet::DisplayExcessEnthalpyOf(const FluidPhaseDataSetRow& r, double perMole) const {
    if (IsEmpty(perMole) || m_basis != MassBasis || r.NotSpecifiedIndex[LightLiquidPhase] == kEmptyInt)
        return perMole;
    const double mw = MeanMolecularWeight(r);
    return mw == 0.0 ? kEmpty : perMole / mw;
}

void FluidPhaseDataSet::LoadDisplayExcessEnthalpy(FluidPhaseDataSetRow& r) const {
    r.DisplayExcessEnthalpy = DisplayExcessEnthalpyOf(r, r.ExcessEnthalpy);
}

bool FluidPhaseDataSet::SetDisplayComposition(double value, int point, int component, int phase) {
    FluidPhaseDataSetRow* r = Row(point);
    if (!r || phase < 0 || phase > 2) return false;
    std::vector<double>& display = DisplayArray(*r, phase);
    if (!SetComposition(value, component, display.data(), static_cast<int>(display.size()),
                        r->NotSpecifiedIndex[phase]))
        return false;
    LoadInternalCompositions(display, StoredArray(*r, phase));
    if (m_dataType == ExcessEnthalpyData && phase == LightLiquidPhase) LoadInternalExcessEnthalpy(*r);
    return true;
}

double FluidPhaseDataSet::GetDisplayComposition(int point, int component, int phase) const {
    FluidPhaseDataSetRow* r = Row(point);
    if (!r || phase < 0 || phase > 2 || component < 0 || component >= r->Count()) return kEmpty;
    return DisplayArray(*r, phase)[static_cast<size_t>(component)];
}

int FluidPhaseDataSet::GetNotSpecifiedIndex(int point, int phase) const {
    const FluidPhaseDataSetRow* r = Row(point);
    return r && phase >= 0 && phase <= 2 ? r->NotSpecifiedIndex[phase] : kEmptyInt;
}

void FluidPhaseDataSet::SetDisplayExcessEnthalpy(double value, int point) {
    FluidPhaseDataSetRow* r = Row(point);
    if (!r) return;
    r->DisplayExcessEnthalpy = value;
    LoadInternalExcessEnthalpy(*r);
}

void FluidPhaseDataSet::SetBasisForComposition(BasisForComposition basis) {
    m_basis = basis;
    for (auto& r : m_rows) {
        for (int p = 0; p < 3; ++p) LoadDisplayCompositions(DisplayArray(*r, p), StoredArray(*r, p));
        if (m_dataType == ExcessEnthalpyData) LoadDisplayExcessEnthalpy(*r);
    }
}

// ---- Kinds and objective functions ----

FluidPhaseDataSet::OFType FluidPhaseDataSet::GetDefaultOFType(DataType t) {
    switch (t) {
        case TXConstantP: case PXConstantT: case TPX: return BubbleTemp;
        case TYConstantP: case PYConstantT: return DewTemp;
        case PXYConstantT: case TXYConstantP: case TPXY: case Gamma: return ActivityCoeff;
        case TXX: return SepFactor;
        case SolubilityData: return Solubility12;
        case ExcessEnthalpyData: return ExcessEnthalpy;
        case TXXY: return Txxy;
        default: return NoObjectiveFunction;
    }
}

bool FluidPhaseDataSet::IsObjectiveFunctionTypeAllowed(DataType d, OFType t) {
    switch (d) {
        case TXConstantP: case PXConstantT: case TPX: return t == BubbleTemp || t == BubblePres;
        case TYConstantP: case PYConstantT: return t == DewTemp || t == DewPres;
        case PXYConstantT: case TXYConstantP: case TPXY:
            return t >= 0 && t <= NoObjectiveFunction && t != SepFactor && !(t >= Solubility12 && t <= DewPres);
        case TXX: return t == SepFactor;
        case Gamma: return t == ActivityCoeff;
        case SolubilityData: return t == Solubility12;
        case ExcessEnthalpyData: return t == ExcessEnthalpy;
        case TXXY: return t == Txxy || t == TxxyFlagOff;
        default: return false;
    }
}

void FluidPhaseDataSet::SetObjectiveFunction(OFType t) {
    if (!IsObjectiveFunctionTypeAllowed(t)) return;
    m_ofType = t;
    m_of.reset();
    if (t < NoObjectiveFunction) m_of = DataSetOF::Make(this, t);
}

bool FluidPhaseDataSet::PressureIsConstant() const {
    for (const auto& r : m_rows)
        if (r->Pressure != m_rows.front()->Pressure) return false;
    return true;
}
bool FluidPhaseDataSet::TemperatureIsConstant() const {
    for (const auto& r : m_rows)
        if (r->Temperature != m_rows.front()->Temperature) return false;
    return true;
}

bool FluidPhaseDataSet::OldDataCanBeUsedWhenDataSetTypeChanges(DataType n) const {
    switch (m_dataType) {
        case TXConstantP: case PXConstantT: return n == TPX;
        case PXYConstantT: case TXYConstantP: return n == TPXY;
        case TPXY:
            if (n == TXConstantP || n == TXYConstantP) return PressureIsConstant();
            if (n == PXConstantT || n == PXYConstantT) return TemperatureIsConstant();
            return false;
        default: return false;
    }
}

void FluidPhaseDataSet::SetDataSetType(DataType t, bool keepRows) {
    if (t == m_dataType) return;
    m_dataType = t;
    if (!keepRows) ClearData();
    // NoDataKind allows no objective function: the old one stays.
    SetObjectiveFunction(GetDefaultOFType(t));
    m_curves.Reset();
}

// ---- Filling and checking ----

void FluidPhaseDataSet::Initialize(const reg_info* record, const unsigned char* present) {
    if (!record) return;
    SetName(record->name);
    SetDataSetType(static_cast<DataType>(record->dataType), false);
    m_dataSource = record->source;
    m_notes = record->notes;
    if (m_dataSource == 2) {
        m_weight = record->setWeight;
        // The file's objective function where the kind allows it; otherwise
        // the kind's default stays, and the trace says so.
        const OFType wanted = static_cast<OFType>(record->ofType);
        if (record->ofType != kEmptyInt && wanted != m_ofType) {
            if (IsObjectiveFunctionTypeAllowed(wanted))
                SetObjectiveFunction(wanted);
            else
                Trace(FormattedText(Text("ObjectiveFunctionNotAllowedForDataKind"), GetName()));
        }
    }
    const int points = record->numberOfPoints;
    if (points < 1) {
        SetBasisForComposition(MoleBasis);
        return;
    }
    auto at = [](const std::vector<double>& v, int i) {
        return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)] : kEmpty;
    };
    auto at2 = [](const std::vector<std::vector<double>>& v, int i, int k) {
        if (i < 0 || i >= static_cast<int>(v.size())) return kEmpty;
        const std::vector<double>& r = v[static_cast<size_t>(i)];
        return k >= 0 && k < static_cast<int>(r.size()) ? r[static_cast<size_t>(k)] : kEmpty;
    };
    bool noted = false;
    for (int i = 0; i < points; ++i) {
        AddRow();
        FluidPhaseDataSetRow& r = *m_rows.back();
        r.Temperature = at(record->T, i);
        r.Pressure = at(record->P, i);
        r.ExcessEnthalpy = at(record->HE, i);
        int k = 0;
        for (int j = 0; j < m_nc; ++j) {
            const size_t J = static_cast<size_t>(j);
            if (present && present[j] == 1) {
                r.LightLiquid[J] = at2(record->x, i, k);
                r.Vapour[J] = at2(record->y, i, k);
                r.HeavyLiquid[J] = at2(record->x2, i, k);
                ++k;
            } else {
                r.LightLiquid[J] = r.Vapour[J] = r.HeavyLiquid[J] = 0.0;
            }
        }
        if (m_dataType == SolubilityData) r.Solubility12 = at2(record->x, i, 0);
        if (m_dataSource == 2) r.PointWeight = at(record->pointWeights, i);
        if (m_dataType == ExcessEnthalpyData && IsEmpty(r.Pressure)) {
            r.Pressure = 101.325;
            if (!noted) m_notes += Text("\n\n Pressure was Initialized to 1 Atm");
            noted = true;
        }
    }
    for (auto& r : m_rows)
        for (int p = 0; p < 3; ++p) r->NotSpecifiedIndex[p] = m_nc > 0 ? m_nc - 1 : kEmptyInt;
    SetBasisForComposition(MoleBasis);
}

bool FluidPhaseDataSet::CheckData(CheckType c) {
    if (m_rows.empty() || c > CheckStandardDeviations) return true;
    auto anyEmpty = [](const std::vector<double>& a) {
        for (double v : a)
            if (IsEmpty(v)) return true;
        return false;
    };
    auto zeroOrEmpty = [](double v) { return IsEmpty(v) || v == 0.0; };
    const char* key = nullptr;
    for (const auto& r : m_rows) {
        bool fails = false;
        switch (c) {
            case CheckPressures: fails = IsEmpty(r->Pressure); break;
            // A temperature at or below absolute zero (the empty value too).
            case CheckTemperatures: fails = !(r->Temperature > 0.0); break;
            case CheckVapour: fails = anyEmpty(r->Vapour); break;
            case CheckLightLiquid: fails = anyEmpty(r->LightLiquid); break;
            case CheckHeavyLiquid: fails = anyEmpty(r->HeavyLiquid); break;
            case CheckActivityCoefficients: fails = anyEmpty(r->ExperimentalActivityCoefficient); break;
            case CheckSolubilities: fails = IsEmpty(r->Solubility12); break;
            case CheckExcessEnthalpies: fails = IsEmpty(r->ExcessEnthalpy); break;
            case CheckStandardDeviations:
                fails = zeroOrEmpty(r->TemperatureStandardDeviation) || zeroOrEmpty(r->PressureStandardDeviation);
                for (int j = 0; j < r->Count() && !fails; ++j)
                    fails = zeroOrEmpty(r->LightLiquidStandardDeviation[static_cast<size_t>(j)]) ||
                            zeroOrEmpty(r->VapourStandardDeviation[static_cast<size_t>(j)]);
                break;
        }
        if (fails) {
            static const char* const keys[] = {"ThereAreEmptyPressures", "ThereAreEmptyTemperatures",
                                               "ThereAreEmptyCompositions", "ThereAreEmptyCompositions",
                                               "ThereAreEmptyCompositions", "ThereAreEmptyActivityCoeffients",
                                               "ThereAreEmptySolubility12", "ThereAreEmptyExcessEnthalpy",
                                               "ThereAreEmptyStandardDeviations"};
            key = keys[c];
            break;
        }
    }
    if (!key) return true;
    Trace(FormattedText(Text(key), GetName()));
    return false;
}

bool FluidPhaseDataSet::IsReadyForOptimization() {
    if (m_active != 1) return true;
    if (!m_componentsMissing.IsEmpty()) {
        ErrorMsg("ExperimentComponentsNotInPackage", GetName(), m_componentsMissing);
        return false;
    }
    bool anyActive = false;
    for (const auto& r : m_rows)
        if (r->PointWeight > 0.0) anyActive = true;
    if (!anyActive) {
        Trace(FormattedText(Text("NoActivePointsInTheDataSet"), GetName()));
        return false;
    }
    if (!m_of) {
        // An active set without an objective function cannot take part.
        Trace(FormattedText(Text("NoObjectiveFunctionForDataSet"), GetName()));
        return false;
    }
    if (!m_of->IsReady() || !CheckData(CheckPressures) || !CheckData(CheckTemperatures)) return false;
    bool ok = true;
    switch (m_dataType) {
        case TXConstantP: case PXConstantT: case TPX: ok = CheckData(CheckLightLiquid); break;
        case TYConstantP: case PYConstantT: ok = CheckData(CheckVapour); break;
        case PXYConstantT: case TXYConstantP: case TPXY:
            ok = CheckData(CheckLightLiquid) && CheckData(CheckVapour);
            break;
        case TXX: ok = CheckData(CheckLightLiquid) && CheckData(CheckHeavyLiquid); break;
        case Gamma: ok = CheckData(CheckLightLiquid) && CheckData(CheckActivityCoefficients); break;
        case SolubilityData:
            ok = CheckData(CheckSolubilities);
            if (ok && m_nc != 2) {
                Trace(FormattedText(Text("TwoComponentsForSolubility"), GetName()));
                ok = false;
            }
            break;
        case ExcessEnthalpyData: ok = CheckData(CheckLightLiquid) && CheckData(CheckExcessEnthalpies); break;
        case TXXY: ok = CheckData(CheckVapour) && CheckData(CheckLightLiquid) && CheckData(CheckHeavyLiquid); break;
        default: break;
    }
    if (!ok) return false;
    if (m_ofType == MaxLikelyhood && !CheckData(CheckStandardDeviations)) return false;
    return true;
}

std::vector<long> FluidPhaseDataSet::ComponentIds(const ComponentList* list) {
    std::vector<long> ids;
    for (int j = 0; list && j < static_cast<int>(list->NC()); ++j) {
        IndexedComponentInfo* ic = (*list)[j];
        ids.push_back(ic && ic->GetComponent() ? ic->GetComponent()->IdGet() : -1);
    }
    return ids;
}

void FluidPhaseDataSet::ComponentsChanged(bool keepRows, const std::vector<long>& oldIds) {
    const std::vector<long> newIds = ComponentIds(GetComponentList());
    const int n = static_cast<int>(newIds.size());
    m_componentsMissing = Text();
    if (!keepRows) {
        ClearData();
    } else {
        // Points kept from components the package does not have hold none of
        // its components' values: they are kept, and a fit refuses them.
        for (long old : oldIds) {
            if (old < 0 || m_rows.empty() || std::find(newIds.begin(), newIds.end(), old) != newIds.end()) continue;
            m_componentsMissing += Text(m_componentsMissing.IsEmpty() ? "" : ", ") + Text::Format("%ld", old);
        }
        // Every kept row gets n entries: a component it had keeps its value,
        // a new one gets 0.0 (standard deviations their default).
        for (auto& r : m_rows) {
            FluidPhaseDataSetRow fresh(n);
            std::vector<std::vector<double>*> from = r->Arrays(), to = fresh.Arrays();
            for (int j = 0; j < n; ++j) {
                int old = -1;
                for (size_t k = 0; k < oldIds.size(); ++k)
                    if (oldIds[k] == newIds[static_cast<size_t>(j)]) old = static_cast<int>(k);
                for (size_t a = 0; a < to.size(); ++a) {
                    if (old >= 0 && old < static_cast<int>(from[a]->size()))
                        (*to[a])[static_cast<size_t>(j)] = (*from[a])[static_cast<size_t>(old)];
                    else if (a >= 3 && a <= 9)  // compositions (stored and shown), activity coefficients
                        (*to[a])[static_cast<size_t>(j)] = 0.0;
                }
            }
            for (size_t a = 0; a < to.size(); ++a) from[a]->swap(*to[a]);
            for (int p = 0; p < 3; ++p)
                if (r->NotSpecifiedIndex[p] >= n) r->NotSpecifiedIndex[p] = kEmptyInt;
        }
    }
    m_nc = n;
    InitializeCompositionErrorStatistics();
    m_curves.Reset();
    SetObjectiveFunction(m_ofType);
    if (!keepRows) NewCalculationRequired(false);
}

void FluidPhaseDataSet::PlotGraph(bool onlyIfShown) {
    if (onlyIfShown && m_autoUpdateCurves != 1) return;
    m_curves.Calculate();
}

void FluidPhaseDataSet::NewCalculationRequired(bool alsoExperiment) {
    SetErrorStatus(NotCalculated);
    m_curves.ReleaseResults();
    if (alsoExperiment && m_experiment) m_experiment->NewOptimizationRequired();
}
