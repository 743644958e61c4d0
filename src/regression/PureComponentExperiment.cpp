#include "regression/PureComponentExperiment.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "bramcore/NamedPlot.h"
#include "bramcore/QuarnSimpleTable.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/Estimators.h"
#include "components/IndexedComponentInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Messages.h"
#include "regression/PureComponentBasis.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

constexpr double kAtmosphere = 101.325;  // kPa

bool Positive(double v) {
    return !IsEmptyValue(v) && v > 0.0;
}

}  // namespace

Viewable* PureComponentExperiment::BuildPureComponentExperiment(Viewable* owner, const char* name) {
    auto* experiment = new PureComponentExperiment(owner);
    if (name && *name) experiment->SetName(name);
    return experiment;
}

const char* PureComponentExperiment::CoefficientName(int i) {
    static const char* const kNames[12] = {" A ", " B ", " C ", " D ", " E ", " F ",
                                           " G ", " H ", " I ", " J ", " K ", " L "};
    return (i >= 0 && i < 12) ? kNames[i] : nullptr;
}

PureComponentExperiment::PureComponentExperiment(Viewable* owner)
    : Experiment(owner, PureComponentExperimentObject) {
    InitializeFields();
    CurrentStatus(NotOptimized);
    ErrorText("NotOptimized");
}

PureComponentExperiment::PureComponentExperiment(ObjectInstanceInfo& info) : Experiment(info) {
    InitializeFields();
}

void PureComponentExperiment::InitializeFields() {
    m_current = nullptr;
    m_component = nullptr;
    m_componentId = 0;
    m_property = FenwixEnums::VapourPressure;
    m_powerSelector = 0;
    m_plot = nullptr;
    m_plotOutOfDate = 1;
    m_massBasis = 0;
    m_propertyHasBasis = 0;
    m_logAxis = 0;
    m_avgPercent = m_avg = kEmptyValue;
}

PureComponentExperiment::~PureComponentExperiment() {
    m_current = nullptr;
    m_dataSets.DeleteAll();
    delete m_plot;
    m_plot = nullptr;
}

// ---------------------------------------------------------------------------
// Data sets

PureComponentDataSet* PureComponentExperiment::AddDataSet() {
    auto* set = new PureComponentDataSet(this, PureComponentDataSetObject);
    // The smallest number from 1 that no data set has in its name.
    const Text stem = FindString("DataSet");
    std::set<std::string> names;
    for (int i = 0; i < m_dataSets.Count(); ++i) names.insert(m_dataSets[i]->GetName().str());
    int n = 1;
    while (names.count((stem + Text::Format("%d", n)).str())) ++n;
    set->SetName(stem + Text::Format("%d", n));
    m_dataSets += set;
    set->AddDeathPostee(this);
    m_current = set;
    set->SetComponent(m_component);
    if (set->GetProperty() != m_property) set->SetProperty(m_property);
    set->SetBasis(m_massBasis == 1 ? 0 : 1);
    NewOptimizationRequired();
    return set;
}

void PureComponentExperiment::DeleteDataSet(PureComponentDataSet* set) {
    const int at = m_dataSets.IndexOf(set);
    if (at < 0) return;
    m_dataSets.Remove(at);
    if (set == m_current) {
        if (at < m_dataSets.Count())
            m_current = m_dataSets[at];
        else
            m_current = m_dataSets.Count() > 0 ? m_dataSets[m_dataSets.Count() - 1] : nullptr;
    }
    // The set may be running the command that deletes it: it goes once the
    // host call has returned, and no longer reaches the experiment.
    set->RemoveDeathPostee(this);
    set->ForgetExperiment();
    set->Viewable::Message("Delete");
    NewOptimizationRequired();
}

int PureComponentExperiment::GetNumberOfDataSets(ComponentInfo* component, FenwixEnums::TDep property) const {
    int n = 0;
    for (int i = 0; i < m_dataSets.Count(); ++i)
        if (m_dataSets[i]->IsActiveForSelectedProperty(component, property)) ++n;
    return n;
}

PureComponentDataSet* PureComponentExperiment::GetDataSet(const Text& name) const {
    for (int i = 0; i < m_dataSets.Count(); ++i)
        if (m_dataSets[i]->GetName() == name) return m_dataSets[i];
    return nullptr;
}

PureComponentDataSet* PureComponentExperiment::GetDataSet(ComponentInfo* component,
                                                          FenwixEnums::TDep property, int k) const {
    for (int i = 0; i < m_dataSets.Count(); ++i)
        if (m_dataSets[i]->IsActiveForSelectedProperty(component, property) && k-- == 0) return m_dataSets[i];
    return nullptr;
}

bool PureComponentExperiment::ConstructTableForRegression(QuarnSimpleTable& table) const {
    bool any = false;
    for (int i = 0; i < m_dataSets.Count(); ++i) {
        PureComponentDataSet* set = m_dataSets[i];
        if (!set->IsActiveForSelectedProperty(m_component, m_property)) continue;
        set->AddDataToTable(table);
        any = true;
    }
    return any;
}

// ---------------------------------------------------------------------------
// Component and equation

ComponentInfo* PureComponentExperiment::GetComponent(int i) const {
    FluidPackage* fp = GetFluidPackage();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    IndexedComponentInfo* entry = list ? (*list)[i] : nullptr;
    return entry ? entry->GetComponent() : nullptr;
}

double PureComponentExperiment::GetEquationType(ComponentInfo* component, FenwixEnums::TDep property) const {
    return component ? static_cast<double>(component->EquationGetEQType(property)) : kEmptyValue;
}

void PureComponentExperiment::SetEquationType(ComponentInfo* component, FenwixEnums::TDep property,
                                              FenwixEnums::EQType shape) {
    if (component) component->ChangeEquation(property, shape);
    NewOptimizationRequired();
}

double PureComponentExperiment::MolecularWeight() const {
    return m_component ? m_component->BasicGet(FenwixEnums::MolecularWeight) : kEmptyValue;
}

// ---------------------------------------------------------------------------
// State

void PureComponentExperiment::NewOptimizationRequired() {
    CurrentStatus(NotOptimized);
    ErrorText("NotOptimized");
    for (int i = 0; i < m_dataSets.Count(); ++i) m_dataSets[i]->SetErrorStatus(NotOptimized);
}

void PureComponentExperiment::SetErrorStatus() {
    bool any = false, failed = false, notOptimized = false;
    for (int i = 0; i < m_dataSets.Count(); ++i) {
        PureComponentDataSet* set = m_dataSets[i];
        if (!set->IsActiveForSelectedProperty(m_component, m_property)) continue;
        any = true;
        failed = failed || set->GetErrorStatus() == Failed;
        notOptimized = notOptimized || set->GetErrorStatus() == NotOptimized;
    }
    if (any && failed) {
        CurrentStatus(Failed);
        ErrorText("Failed");
    } else if (!any || notOptimized) {
        CurrentStatus(NotOptimized);
        ErrorText("NotOptimized");
    } else {
        CurrentStatus(Optimized);
        ErrorText("Optimized");
    }
    for (int i = 0; i < m_dataSets.Count(); ++i) m_dataSets[i]->SetErrorStatus(CurrentStatus());
}

void PureComponentExperiment::SetBasisOfDataSets() {
    for (int i = 0; i < m_dataSets.Count(); ++i) m_dataSets[i]->SetBasis(m_massBasis == 1 ? 0 : 1);
}

// ---------------------------------------------------------------------------
// Checks and the fit

bool PureComponentExperiment::CheckData() {
    FluidPackage* fp = GetFluidPackage();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    const char* key = nullptr;
    if (!fp)
        key = "NoFluidPackage";
    else if (!list || list->NC() == 0)
        key = "NoComponentsInFluidPackage";
    else if (!m_component)
        key = "NoComponentSelected";
    else if (GetNumberOfDataSets(m_component, m_property) == 0)
        key = "NoActiveDataSetsForSelectedComponentAndProperty";
    if (key) {
        // A run that cannot start says why, as an error: nothing was fitted.
        ErrorMsg(key);
        return false;
    }
    bool ready = true;
    for (int i = 0; i < m_dataSets.Count() && ready; ++i) ready = m_dataSets[i]->IsReadyForOptimization();
    return ready;
}

int PureComponentExperiment::DistinctWeightedPoints(const QuarnSimpleTable& table) {
    // The table is sorted on temperature; equal temperatures count once.
    int distinct = 0;
    double last = kEmptyValue;
    for (int i = 0; i < table.Count(); ++i) {
        const double w = table.weight[static_cast<size_t>(i)];
        const double T = table.x[static_cast<size_t>(i)];
        if (IsEmptyValue(w) || !(w > 0.0) || IsEmptyValue(T)) continue;
        if (distinct == 0 || std::fabs(T - last) > 1e-9 * std::max(1.0, std::fabs(T))) ++distinct;
        last = T;
    }
    return distinct;
}

bool PureComponentExperiment::Execute() {
    if (!CheckData()) return false;
    QuarnSimpleTable table;
    if (!ConstructTableForRegression(table)) return false;
    table.SortOnX();

    // A coefficient flagged 1 in the equation is fitted, every other one held.
    const int n = m_component->EquationGetNumberCoef(m_property);
    std::vector<unsigned char> fixed(static_cast<size_t>(n > 0 ? n : 1), 1);
    for (int i = 0; i < n; ++i)
        fixed[static_cast<size_t>(i)] = m_component->EquationGetCoefFlag(m_property, i) == 1 ? 0 : 1;

    // Points that cannot determine the free coefficients would replace the
    // equation by one of many that pass through them: the fit is refused
    // and the component keeps its equation.
    const int freeCoefficients = static_cast<int>(std::count(fixed.begin(), fixed.begin() + std::max(n, 0), 0));
    const int distinct = DistinctWeightedPoints(table);
    if (distinct < freeCoefficients) {
        ErrorMsg("TooFewPointsForFit", distinct, freeCoefficients);
        return false;
    }

    // The equation (property id TDep + 59) and, for the vapour pressure,
    // liquid density, heat of vaporisation and liquid viscosity, the model
    // constants that go with it. The normal boiling point is left as it is:
    // it is not re-estimated from the new vapour-pressure equation.
    const auto id = static_cast<FenwixEnums::PropertyId>(m_property + FenwixEnums::FirstEquationItem);
    const unsigned char fitted = m_component->RegressClearCoeff(id, &table, fixed.data());
    if (fitted) (void)m_component->RegressProperty(id, &table, fixed.data());
    // The coefficients of a non-linear shape come from the minimiser: they
    // are the optimum only when it converged.
    const EquationProperty* equation = m_component->GetEqObject(m_property);
    const bool converged = !equation || equation->LastFitConverged();

    // A fit that stored nothing leaves the equation as it was: that is a
    // failure, not an optimised experiment; nor is one short of its optimum.
    const ErrorStatus outcome = fitted && converged ? Optimized : Failed;
    CurrentStatus(outcome);
    ErrorText(!fitted ? "Failed" : converged ? "Optimized" : "OptimizerNotConverged");
    if (fitted && !converged) ErrorMsg("EquationFitNotConverged");
    // A coefficient flagged to be fitted that no point depends on was kept at
    // its value: the fit is optimised over the others, and says so.
    if (fitted && equation && !equation->LastFitHeld().empty()) {
        std::string held;
        for (int i : equation->LastFitHeld()) {
            const char* name = CoefficientName(i);
            std::string letter = name ? name : std::to_string(i + 1);
            letter.erase(std::remove(letter.begin(), letter.end(), ' '), letter.end());
            held += (held.empty() ? "" : ", ") + letter;
        }
        ErrorMsg("FitCoefficientsHeld", held);
    }
    m_avgPercent = m_avg = kEmptyValue;
    double sumPercent = 0.0, sumAbs = 0.0;
    int points = 0;
    for (int i = 0; i < m_dataSets.Count(); ++i) {
        PureComponentDataSet* set = m_dataSets[i];
        if (!set->IsActiveForSelectedProperty(m_component, m_property)) continue;
        set->SetErrorStatus(outcome);
        set->CalculateErrors();
        if (IsEmptyValue(set->GetAveragePercentDeviation())) continue;
        const int p = set->NOofPointsInTable();
        sumPercent += set->GetAveragePercentDeviation() * p;
        sumAbs += set->GetAverageDeviation() * p;
        points += p;
    }
    if (fitted) {
        m_avgPercent = sumPercent;
        m_avg = sumAbs;
        if (points > 1) {
            m_avgPercent /= points;
            m_avg /= points;
        }
    }
    m_plotOutOfDate = 1;
    return fitted != 0;
}

void PureComponentExperiment::FluidPackageChanged(const ChangeMessage& message) {
    ComponentInfo* before = m_component;
    if (message == Attached || message == PropertyPackageChanged || message == ComponentsChanged) {
        // The selected component stays while the package still holds it;
        // otherwise the first component of the package, or none.
        bool held = false;
        for (int i = 0; m_component && !held; ++i) {
            ComponentInfo* c = GetComponent(i);
            if (!c) break;
            held = c == m_component;
        }
        if (!held) m_component = GetComponent(0);
    }
    // The points belong to their component: they are cleared only when the
    // component changed, not when the package reports a change of another
    // kind (such as the fit itself changing the component's equation).
    for (int i = 0; i < m_dataSets.Count(); ++i)
        if (m_dataSets[i]->GetComponent() != m_component || m_component != before)
            m_dataSets[i]->SetComponent(m_component);
    NewOptimizationRequired();
    m_plotOutOfDate = 1;
}

// ---------------------------------------------------------------------------
// Model curves

double PureComponentExperiment::CurveTemperature(int i) const {
    if (!m_component) return kEmptyValue;
    const double Tmin = m_component->EquationGetTmin(m_property);
    const double Tmax = m_component->EquationGetTmax(m_property);
    // A bound that is not set gives no temperature (not -32767 shifted).
    if (IsEmptyValue(Tmin) || IsEmptyValue(Tmax)) return kEmptyValue;
    return Tmin + (Tmax - Tmin) * i / (kCurvePoints - 1);
}

double PureComponentExperiment::RegressedValue(double T) const {
    if (!m_component || !Positive(T)) return kEmptyValue;
    const double y = m_component->EquationGet(m_property, T, kEmptyValue);
    return pcreg::Shown(m_property, y, MolecularWeight(), MassShown());
}

double PureComponentExperiment::FirstComparison(double T) const {
    if (!m_component || !Positive(T)) return kEmptyValue;
    IndexedComponentInfo self(m_component, IndexedComponentInfo::kNoIndex);
    double molar = kEmptyValue;
    switch (m_property) {
        case FenwixEnums::VapourPressure:
            // PRSV with the component's kappa1; a pressure has no basis.
            if (!IsEmptyValue(m_component->BasicGet(FenwixEnums::PRSVKappa1)))
                molar = CalculatePRSVKappa1().CalcVP(&self, T);
            break;
        case FenwixEnums::LiquidDensity:
            // The COSTALD saturated liquid density (kmol/m3).
            molar = CalcVChar().CalcVolume(&self, T, kEmptyValue);
            break;
        case FenwixEnums::EnthalpyOfVapourization:
            molar = CalcCavett().CalcEntOfVap(&self, T);
            break;
        case FenwixEnums::LiquidViscosity:
            molar = CalculateThetaAB().CalcVisc(&self, T, kEmptyValue);
            break;
        default:
            return kEmptyValue;
    }
    return pcreg::Shown(m_property, molar, MolecularWeight(), MassShown());
}

double PureComponentExperiment::SecondComparison(double T) const {
    if (!m_component || !Positive(T)) return kEmptyValue;
    IndexedComponentInfo self(m_component, IndexedComponentInfo::kNoIndex);
    switch (m_property) {
        case FenwixEnums::VapourPressure:
            // Peng-Robinson with the Mathias-Copeman constants the fit made.
            if (!m_component->EquationCanCalculate(FenwixEnums::PRMathiasCopeman)) return kEmptyValue;
            return CalculatePRMathias3().CalcVP(&self, T);
        case FenwixEnums::LiquidDensity: {
            // Peng-Robinson with the Peneloux shift, at the vapour pressure
            // but not below one atmosphere: 1/v in kmol/m3.
            const double Ps = m_component->EquationGet(FenwixEnums::VapourPressure, T, kEmptyValue);
            const double P = (!IsEmptyValue(Ps) && Ps > kAtmosphere) ? Ps : kAtmosphere;
            const double v = CalculatePRPeneloux().CalcVolume(&self, T, P);
            if (!Positive(v)) return kEmptyValue;
            return pcreg::Shown(m_property, 1.0 / v, MolecularWeight(), MassShown());
        }
        default:
            return kEmptyValue;
    }
}

// ---------------------------------------------------------------------------
// Case record

bool PureComponentExperiment::StoreClassData(BinaryFile& file) {
    if (m_component) m_componentId = static_cast<int32_t>(m_component->IdGet());
    bool ok = file.WriteUInt(static_cast<uint32_t>(m_dataSets.Count()));
    for (int i = 0; ok && i < m_dataSets.Count(); ++i) ok = Viewable::StorePointer(file, m_dataSets[i]);
    return ok && Viewable::StorePointer(file, m_current) && file.WriteInt(m_componentId) &&
           file.WriteInt(m_property) && file.WriteInt(m_powerSelector) && file.WriteByte(m_massBasis) &&
           file.WriteByte(m_propertyHasBasis) && file.WriteByte(m_logAxis) &&
           file.WriteDouble(m_avgPercent) && file.WriteDouble(m_avg) && Viewable::StorePointer(file, m_plot);
}

bool PureComponentExperiment::RecallClassData(BinaryFile& file, int version) {
    uint32_t count = 0;
    if (!file.ReadUInt(count)) return false;
    // Each reference takes at least one byte: a count beyond what is left
    // of the record is damage, not a list to allocate.
    if (!file.Fits(count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        PureComponentDataSet* set = nullptr;
        if (!Viewable::RecallPointerX(file, set, PureComponentDataSetObject)) return false;
        if (!set) continue;
        // The experiment deletes its data sets: only its own are taken, each
        // once (a set listed twice, or another experiment's, is damage).
        if (m_dataSets.IndexOf(set) >= 0) {
            (void)plat::CaseFile::Damaged(file);
            continue;
        }
        if (plat::CaseFile::Held(this, set) && set->OwnerViewable() == this) {
            m_dataSets += set;
            set->AddDeathPostee(this);
        }
    }
    PureComponentDataSet* current = nullptr;
    if (!Viewable::RecallPointerX(file, current, PureComponentDataSetObject)) return false;
    // The current data set is one of the experiment's.
    if (current && m_dataSets.IndexOf(current) < 0) return plat::CaseFile::Damaged(file);
    m_current = current;
    if (version < 4) {
        Viewable* component = nullptr;
        if (!Viewable::RecallPointerX(file, component, QnPureCompObject)) return false;
        m_component = static_cast<ComponentInfo*>(component);
    }
    int32_t property = 0;
    if (!file.ReadInt(m_componentId) || !file.ReadInt(property) || !file.ReadInt(m_powerSelector))
        return false;
    if (property >= 0 && property < FenwixEnums::TDepCount)
        m_property = static_cast<FenwixEnums::TDep>(property);
    if (version >= 2) {
        if (!file.ReadByte(m_massBasis) || !file.ReadByte(m_propertyHasBasis) || !file.ReadByte(m_logAxis) ||
            !file.ReadDouble(m_avgPercent) || !file.ReadDouble(m_avg))
            return false;
    }
    if (version >= 3) {
        NamedPlot* plot = nullptr;
        if (!Viewable::RecallPointerX(file, plot, NamedPlotObject)) return false;
        // Only the experiment's own plot is taken: it is deleted with it.
        if (plot && (!plat::CaseFile::Held(this, plot) || plot->OwnerViewable() != this)) plot = nullptr;
        m_plot = plot;
        if (m_plot) m_plot->AddDeathPostee(this);
    }
    return true;
}

bool PureComponentExperiment::RecallFixUp(int version) {
    if (version >= 3) m_plotOutOfDate = 0;
    if (version >= 4) {
        FluidPackage* fp = GetFluidPackage();
        if (fp) Viewable::RecallFixUpObject(fp);
        ComponentList* list = fp ? fp->CompList() : nullptr;
        const int at = list ? list->FindIndex(m_componentId) : -1;
        IndexedComponentInfo* entry = at >= 0 ? (*list)[at] : nullptr;
        m_component = entry ? entry->GetComponent() : nullptr;
    } else {
        static const struct {
            FenwixEnums::TDep property;
            const char* name;
        } kUnsupported[] = {{FenwixEnums::SublimationPressure, "SublimationPressure"},
                            {FenwixEnums::SolidHeatCapacity, "Solid Heat Capacity"},
                            {FenwixEnums::SolidThermalConductivity, "Solid Thermal Conductivity"},
                            {FenwixEnums::SolidEnthalpy, "Solid Enthalpy"},
                            {FenwixEnums::SolidEntropy, "Solid Entropy"}};
        for (const auto& u : kUnsupported) {
            if (m_property != u.property) continue;
            // The case is loading: the experiment goes to the vapour pressure
            // without asking the user, after saying why.
            ErrorMsg("UnSupportedPCRegression", u.name);
            ChangeProperty(FenwixEnums::VapourPressure);
            break;
        }
    }
    return true;
}

const plat::HostTypeBody& PureComponentExperimentTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* { return new PureComponentExperiment(info); };
        b.store = [](BinaryFile& file, Viewable* obj) {
            return static_cast<PureComponentExperiment*>(obj)->StoreClassData(file);
        };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            auto* e = static_cast<PureComponentExperiment*>(obj);
            return e->RecallClassData(file, e->RecalledVersion(PureComponentExperimentObject));
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) {
            auto* e = static_cast<PureComponentExperiment*>(obj);
            return e->RecallFixUp(e->RecalledVersion(PureComponentExperimentObject));
        };
        return b;
    }();
    return body;
}
