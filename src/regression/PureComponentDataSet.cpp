/*
 * Holds the measured points of one property of one component, takes edits to them from the host
 * and hands them to the experiment's fit. The table is kept per mole in kelvin, and conversion to
 * mass happens just where values pass to or from the host, so switching basis never rewrites
 * points. Accepted edits go through Specify, which checks the range, stores the value and marks
 * both the set and its experiment as not optimised. The experiment then asks
 * IsReadyForOptimization, collects points with AddDataToTable, and after fitting must call
 * SetErrorStatus before CalculateErrors, because deviations stay empty unless the status is
 * Optimized. On loading, RecallClassData restores the fields, and RecallFixUp turns the stored
 * component id back into a pointer.
 */
#include "regression/PureComponentDataSet.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Messages.h"
#include "regression/PureComponentBasis.h"
#include "regression/PureComponentExperiment.h"
#include "regression/RefusedValue.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

// Host type codes of the data set's variables.
constexpr int kTemperature = 1, kNumber = 100, kFlag = 104, kOption = 107, kExtraData = 1519;

// Whether a measured value of a property shown as host type valueType can be
// a measurement: finite, above 0 for the quantities that cannot be otherwise
// (pressures, densities, viscosities and conductivities; a surface tension
// may be 0), a pressure at most 1e8 kPa and any other value at most 1e12 in
// magnitude. Energies, entropies, heat capacities (whose equations are also
// fitted to values of either sign) and plain numbers may have either sign.
// The range taken is returned in range.
bool MeasuredValueInRange(int valueType, double v, const char*& range) {
    using regression::kMaxMeasuredMagnitude;
    // The range text is set before the test, so the caller has it ready for a refusal. A density
    // of 0 is refused while a surface tension of 0 passes, and -5 is accepted only by the default
    // case.
    switch (valueType) {
        case 2:  // pressure
            range = "above 0 and at most 1e8 kPa";
            return std::isfinite(v) && v > 0.0 && v <= regression::kMaxPressureKPa;
        case 1001:  // molar density
        case 1007:  // thermal conductivity
        case 1008:  // viscosity
        case 1012:  // mass density
            range = "above 0 and at most 1e12";
            return std::isfinite(v) && v > 0.0 && v <= kMaxMeasuredMagnitude;
        case 1010:  // surface tension
            range = "from 0 to 1e12";
            return std::isfinite(v) && v >= 0.0 && v <= kMaxMeasuredMagnitude;
        default:
            range = "a finite number from -1e12 to 1e12";
            return std::isfinite(v) && std::fabs(v) <= kMaxMeasuredMagnitude;
    }
}

// The point index of a variable, -1 when none is given.
int PointIndex(const VarDescription& vd) {
    // Callers test for i >= 0, so the -1 for a missing index fails their range check and can never
    // address a row.
    const int i = vd.Offset(1);
    return i == plat::kEmptyInt ? -1 : i;
}

}  // namespace

PureComponentDataSet::PureComponentDataSet(PureComponentExperiment* experiment, const ObjectTypeInfo* type)
    : Viewable(experiment, type), m_experiment(experiment) {
    InitializeVariables();
}

// Used when a case is loaded: the experiment stays null until RecallClassData reads its reference,
// so the methods here have to work without one.
PureComponentDataSet::PureComponentDataSet(ObjectInstanceInfo& info) : Viewable(info) {
    InitializeVariables();
    m_experiment = nullptr;
}

PureComponentDataSet::~PureComponentDataSet() = default;

// Shared by both constructors. It leaves m_experiment alone, since the first constructor has
// already set it in its initialiser list.
void PureComponentDataSet::InitializeVariables() {
    m_component = nullptr;
    m_property = FenwixEnums::VapourPressure;
    m_weight = 1.0;
    m_active = 1;
    m_table.Clear();
    m_errorStatus = Experiment::NotOptimized;
    m_statusText = "NotCalculated";
    m_notes = Text();
    m_avgPercent = m_avg = m_maxPercent = m_max = kEmptyValue;
    m_basis = 1;
    m_componentId = 0;
}

// ---------------------------------------------------------------------------
// State

FluidPackage* PureComponentDataSet::GetFluidPackage() const {
    // The experiment is null while a case loads and after ForgetExperiment; the lookups built on
    // this one then return null too.
    return m_experiment ? m_experiment->GetFluidPackage() : nullptr;
}

ComponentList* PureComponentDataSet::GetComponentList() const {
    FluidPackage* fp = GetFluidPackage();
    return fp ? fp->CompList() : nullptr;
}

ComponentInfo* PureComponentDataSet::GetComponent(int i) const {
    return m_experiment ? m_experiment->GetComponent(i) : nullptr;
}

double PureComponentDataSet::MolecularWeight() const {
    return m_component ? m_component->BasicGet(FenwixEnums::MolecularWeight) : kEmptyValue;
}

// The basis byte alone is not enough: a recalled record sets it without checking it against the
// property, so the property is tested here as well.
bool PureComponentDataSet::MassShown() const {
    return m_basis == 0 && pcreg::HasBasis(m_property);
}

void PureComponentDataSet::SetBasis(uint8_t basis) {
    if (!pcreg::HasBasis(m_property)) return;
    // A missing molecular weight is requested from the component manager first. That may still
    // leave it empty, which is why it is read again below before the basis is accepted.
    if (basis == 0 && m_component && IsEmptyValue(MolecularWeight())) {
        if (ComponentDBManager* db = FluidPackageManager::CompDBMan)
            if (ComponentManager* cm = db->GetComponentManager())
                cm->FinishComponent(m_component, FenwixEnums::MolecularWeight);
    }
    if (basis == 0) {
        const double mw = MolecularWeight();
        // Written as !(mw > 0.0) so that a NaN is refused along with zero and negative weights.
        if (IsEmptyValue(mw) || !(mw > 0.0)) {
            ErrorMsg("CannotChangeBasisToMassBasis");
            return;
        }
    }
    // Only the way values are shown and entered changes; the stored points stay molar and the fit
    // remains valid, so nothing is reset.
    m_basis = basis;
}

void PureComponentDataSet::SetComponent(ComponentInfo* component) {
    // The points are cleared even if the same component is set again, so a caller that wants to
    // keep them must compare first, as the experiment does when its fluid package changes.
    m_component = component;
    ResetTableData();
}

void PureComponentDataSet::SetProperty(FenwixEnums::TDep property) {
    // Returning early for the same property keeps the points, which the reset below would erase.
    if (property == m_property) return;
    m_property = property;
    if (m_basis == 0 && !pcreg::HasBasis(property)) m_basis = 1;
    ResetTableData();
}

void PureComponentDataSet::ResetTableData() {
    m_table.Clear();
    m_errorStatus = Experiment::NotOptimized;
    m_statusText = "NotCalculated";
    // The experiment resets the error status of all its sets, not just this one, because they
    // share one fitted equation.
    if (m_experiment) m_experiment->NewOptimizationRequired();
}

void PureComponentDataSet::NewCalculationRequired(uint8_t flag) {
    m_errorStatus = Experiment::NotOptimized;
    m_statusText = "NotCalculated";
    if (flag == 1 && m_experiment) m_experiment->NewOptimizationRequired();
}

// ---------------------------------------------------------------------------
// Regression

bool PureComponentDataSet::IsReadyForOptimization() {
    // The experiment checks every set it holds before a run, so an inactive one has to answer true
    // or it would block the fit of the others.
    if (!m_active) return true;
    const int n = m_table.Count();
    bool anyWeight = false, emptyT = false, emptyY = false;
    // Empty temperatures and values are looked for in all rows, including those with weight 0. A
    // set with a single weighted point passes here; whether there are enough points for the
    // coefficients is decided by the experiment over all sets together.
    for (int i = 0; i < n; ++i) {
        const double w = m_table.weight[static_cast<size_t>(i)];
        if (!IsEmptyValue(w) && w > 0.0) anyWeight = true;
        if (IsEmptyValue(m_table.x[static_cast<size_t>(i)])) emptyT = true;
        if (IsEmptyValue(m_table.y[static_cast<size_t>(i)])) emptyY = true;
    }
    // Only the first problem found is reported, with missing weights ahead of empty temperatures
    // and those ahead of empty values.
    const char* key = !anyWeight ? "NoActivePointsInTheDataSet"
                      : emptyT   ? "ThereAreEmptyTemperatures"
                      : emptyY   ? "ThereAreEmptyValues"
                                 : nullptr;
    if (!key) return true;
    Trace(FormattedText(key, GetName()));
    return false;
}

bool PureComponentDataSet::IsActiveForSelectedProperty(ComponentInfo* component,
                                                       FenwixEnums::TDep property) const {
    // The component is matched by pointer, so both sides must refer to the same object and not
    // merely to equal names.
    return m_active && m_component == component && m_property == property;
}

void PureComponentDataSet::AddDataToTable(QuarnSimpleTable& table) const {
    // Starting at the current count lets several sets be appended to one table in turn.
    int at = table.Count();
    for (int i = 0; i < m_table.Count(); ++i, ++at) {
        // A weight left empty, or below 0, takes no part in the fit rather
        // than entering it as -32767.
        double w = m_table.weight[static_cast<size_t>(i)];
        const bool counts = !IsEmptyValue(w) && w > 0.0 && !IsEmptyValue(m_weight) && m_weight > 0.0;
        // A point weight of 2 in a set of weight 0.5 enters as 1. A point that does not count is
        // still added, with weight 0, so the row numbers stay in step.
        w = counts ? w * m_weight : 0.0;
        table.SetWeight(at, w);
        table.SetX(at, m_table.x[static_cast<size_t>(i)]);
        table.SetY(at, m_table.y[static_cast<size_t>(i)]);
    }
}

void PureComponentDataSet::Deviations(double& avgPercent, double& avg, double& maxPercent,
                                      double& max) const {
    // Set before the early return, so a set that is empty, not optimised or without a component
    // reports empty deviations and not old ones.
    avgPercent = avg = maxPercent = max = kEmptyValue;
    const int n = m_table.Count();
    if (n < 1 || m_errorStatus != Experiment::Optimized || !m_component) return;
    double sumRel = 0.0, sumAbs = 0.0, maxRel = 0.0, maxAbs = 0.0;
    for (int i = 0; i < n; ++i) {
        const double y = m_table.y[static_cast<size_t>(i)];
        const double yc =
            m_component->EquationGet(m_property, m_table.x[static_cast<size_t>(i)], kEmptyValue);
        const double diff = std::fabs(y - yc);
        // The relative deviation is taken against the measured value, or against the calculated
        // one when the measured value is within 1e-6 of zero. If both are that small it stays 0,
        // which avoids a division by almost nothing. For y = 100 and yc = 98, diff is 2 and d is
        // 0.02.
        double d = 0.0;
        if (std::fabs(y) > 1e-6)
            d = diff / std::fabs(y);
        else if (std::fabs(yc) > 1e-6)
            d = diff / std::fabs(yc);
        sumRel += d;
        sumAbs += diff;
        maxRel = std::max(maxRel, d);
        maxAbs = std::max(maxAbs, diff);
    }
    // Relative deviations of 0.02 and 0.04 give an average of 100 / 2 * 0.06 = 3 percent and a
    // maximum of 4 percent. Point weights play no part here, so rows left out of the fit count
    // too.
    avgPercent = 100.0 / n * sumRel;
    avg = sumAbs / n;
    maxPercent = 100.0 * maxRel;
    max = maxAbs;
}

void PureComponentDataSet::CalculateErrors() {
    Deviations(m_avgPercent, m_avg, m_maxPercent, m_max);
}

// ---------------------------------------------------------------------------
// Host face

double PureComponentDataSet::Value(const VarDescription& vd) {
    const int i = PointIndex(vd);
    const bool inTable = i >= 0 && i < m_table.Count();
    if (vd.Is(kFlag, 300)) return m_active;
    if (vd.Is(kNumber, 300)) return m_weight;
    if (vd.Is(kNumber, 301)) return inTable ? m_table.weight[static_cast<size_t>(i)] : kEmptyValue;
    if (vd.Is(kTemperature, 301) || vd.Is(kTemperature, 302)) {
        if (!inTable) return kEmptyValue;
        const double T = m_table.x[static_cast<size_t>(i)];
        // Kelvin: the host shows temperatures in its own unit.
        return (IsEmptyValue(T) || T < 0.0) ? kEmptyValue : T;
    }
    if (vd.Is(kExtraData, 301) || vd.Is(kExtraData, 302)) {
        if (!inTable) return kEmptyValue;
        const double y = m_table.y[static_cast<size_t>(i)];
        return MassShown() ? pcreg::MolarToMass(m_property, y, MolecularWeight()) : y;
    }
    // The deviations are recalculated at each reading, so they turn empty as soon as an edit
    // resets the status. Number 312, for example, picks index 2, the maximum percent deviation.
    if (vd.Type() == kNumber && vd.Number() >= 310 && vd.Number() <= 313) {
        CalculateErrors();
        const double values[4] = {m_avgPercent, m_avg, m_maxPercent, m_max};
        return values[vd.Number() - 310];
    }
    if (vd.Is(kNumber, 314)) return m_table.Count();
    if (vd.Is(kOption, 200)) return pcreg::IsEnergyLike(m_property) ? 1.0 : 0.0;
    return Viewable::Value(vd);
}

void PureComponentDataSet::Specify(const VarDescription& vd, double value) {
    // Only these types are handled below; the rest, including the second value column (302), go to
    // the base class.
    const int type = vd.Type();
    if (type != kFlag && type != kNumber && type != kTemperature &&
        !(type == kExtraData && vd.Number() == 301)) {
        Viewable::Specify(vd, value);
        return;
    }
    // A point beyond the table and the one extra row after it (or before
    // its first) is refused with the indexes there are.
    if (!plat::AcceptHostIndexes(*this, vd)) return;
    const int i = PointIndex(vd);
    // A point value that cannot be a measurement is refused with a message;
    // the point keeps what it held. The empty value clears an entry.
    bool inRange = std::isfinite(value);
    // This text serves for a value that is not finite, which skips the tests by variable below.
    const char* range = "a finite number";
    double shown = value;
    if (inRange && !IsEmptyValue(value)) {
        if (vd.Is(kNumber, 300) || vd.Is(kNumber, 301)) {
            range = "a weight from 0 to 1e12";
            inRange = value >= 0.0 && value <= regression::kMaxMeasuredMagnitude;
        } else if (vd.Is(kTemperature, 301)) {
            range = "above -273.15 and at most 99726.85 C";
            // The test is made in kelvin but the message speaks in Celsius, so the refused value
            // is shifted to match the range text. The upper limit of 99726.85 C corresponds to
            // 100000 K.
            shown = value - regression::kCelsiusOffset;
            inRange = value > 0.0 && value <= regression::kMaxTemperatureK;
        } else if (vd.Is(kExtraData, 301)) {
            // The value is tested as typed, in the basis shown, before it is converted to molar;
            // the host type therefore depends on the basis as well.
            inRange = MeasuredValueInRange(pcreg::DataSetValueType(m_property, m_basis == 0), value, range);
        }
    }
    if (!inRange) {
        // Leaving here skips the reset at the end, so a refused entry does not invalidate an
        // existing fit.
        regression::RefuseValue(*this, vd, shown, range);
        return;
    }
    // A point is entered within the table or in the one extra row after it.
    const bool pointOk = i >= 0 && i <= m_table.Count();
    // A new point counts with weight 1 until the user gives another.
    auto newRow = [&] {
        // Must run before SetX or SetY, because once the row exists i no longer equals the count
        // and the point would miss its default weight.
        if (i == m_table.Count()) m_table.SetWeight(i, 1.0);
    };
    if (vd.Is(kFlag, 300)) {
        // Any nonzero number is stored as 1, and the empty value leaves the flag as it was.
        if (!IsEmptyValue(value)) m_active = value != 0.0 ? 1 : 0;
    } else if (vd.Is(kNumber, 300)) {
        // A weight multiplies every point's weight in the fit: never below 0.
        if (!IsEmptyValue(value) && value >= 0.0) m_weight = value;
    } else if (vd.Is(kNumber, 301)) {
        if (pointOk) m_table.SetWeight(i, value);
    } else if (vd.Is(kTemperature, 301)) {
        if (pointOk) {
            newRow();
            m_table.SetX(i, value);
        }
    } else if (vd.Is(kExtraData, 301)) {
        if (pointOk) {
            // The user types in the basis shown, whereas the table holds molar values; storing the
            // mass value directly would feed the wrong quantity to the fit.
            const double y = MassShown() ? pcreg::MassToMolar(m_property, value, MolecularWeight()) : value;
            newRow();
            m_table.SetY(i, y);
        }
    }
    NewCalculationRequired(1);
}

Text PureComponentDataSet::TextValue(const VarDescription& vd) {
    if (!vd.VariableIs("Name")) return Viewable::TextValue(vd);
    switch (vd.Number()) {
        case 300:
            return m_component ? m_component->GetName() : Text("Not Selected");
        case 301:
            return pcreg::PropertyName(m_property);
        case 303:
            return (m_experiment ? m_experiment->GetName() : Text()) + " : " + GetName();
        case 304: {
            FluidPackage* fp = GetFluidPackage();
            return fp ? fp->GetName() : Text();
        }
        case 305: {
            FluidPackage* fp = GetFluidPackage();
            // A package can be absent or have no model name, and either case gives an empty text.
            const char* model = fp ? fp->GetModelName() : nullptr;
            return model ? Text(model) : Text();
        }
        case 350:
            return GetName();
        case 351:
            return m_notes;
        default:
            return Viewable::TextValue(vd);
    }
}

void PureComponentDataSet::SpecifyText(const VarDescription& vd, const Text& text) {
    if (!vd.VariableIs("Name")) {
        Viewable::SpecifyText(vd, text);
        return;
    }
    if (vd.Number() == 350)
        SetName(text);
    else if (vd.Number() == 351)
        m_notes = text;
    else
        plat::WriteNotTaken();  // the component, property and package names are shown, not taken
}

void PureComponentDataSet::Dimensions(const VarDescription& vd, DimInfo& dims) {
    if (vd.Is(kNumber, 301) || vd.Is(kTemperature, 301) || vd.Is(kExtraData, 301)) {
        // The additional row is where a new point is typed, matching the index limit in Specify:
        // with 3 points there are 4 rows, 0 to 3.
        dims.AddDim(m_table.Count() + 1);
        return;
    }
    if (vd.Is(kTemperature, 302) || vd.Is(kExtraData, 302)) {
        // The 302 columns show the same points without the entry row, so 3 points give exactly 3
        // rows.
        dims.AddDim(m_table.Count());
        return;
    }
    Viewable::Dimensions(vd, dims);
}

int PureComponentDataSet::GetEDVarType(const VarDescription& vd) {
    // The host type follows both property and basis, and it is the same type that Specify uses to
    // choose the allowed range.
    if (vd.Is(kExtraData, 301)) return pcreg::DataSetValueType(m_property, m_basis == 0);
    return Viewable::GetEDVarType(vd);
}

bool PureComponentDataSet::Message(const Text& text) {
    if (text == "DeleteDataSet") {
        // DeleteDataSet takes this set off the experiment's list and clears m_experiment, so the
        // experiment must not be used after this call. The message counts as handled even when the
        // user declines.
        if (ResponseMsg("ConfirmDeleteDataSet", 2) == 1 && m_experiment) m_experiment->DeleteDataSet(this);
        return true;
    }
    return Viewable::Message(text);
}

// ---------------------------------------------------------------------------
// Case record

bool PureComponentDataSet::StoreClassData(BinaryFile& file) {
    // Without a component the previous id is written again, so a set whose component was not found
    // on loading keeps its reference when the case is saved.
    if (m_component) m_componentId = static_cast<int32_t>(m_component->IdGet());
    bool ok = Viewable::StorePointer(file, m_experiment) && file.WriteInt(m_property);
    // The table is written in any case, so that its record is always there.
    ok = m_table.StoreClassData(file) && ok;
    // RecallClassData reads the fields back by position, so the order here must stay the same and
    // a new field needs a new version there.
    return ok && file.WriteDouble(m_weight) && file.WriteByte(m_active) && file.WriteText(m_notes) &&
           file.WriteText(m_statusText) && file.WriteInt(m_errorStatus) && file.WriteByte(m_basis) &&
           file.WriteInt(m_componentId);
}

bool PureComponentDataSet::RecallClassData(BinaryFile& file, int version) {
    bool ok = Viewable::RecallPointerX(file, m_experiment, PureComponentExperimentObject);
    if (ok && version < 3) {
        // Older records refer to the component object itself.
        Viewable* component = nullptr;
        ok = Viewable::RecallPointerX(file, component, QnPureCompObject);
        m_component = static_cast<ComponentInfo*>(component);
    }
    int32_t property = 0;
    if (ok) {
        ok = file.ReadInt(property);
        // A property number outside the known range is passed over without failing the recall,
        // which leaves the vapour pressure set by the constructor.
        if (ok && property >= 0 && property < FenwixEnums::TDepCount)
            m_property = static_cast<FenwixEnums::TDep>(property);
    }
    // The table is read in any case. Its points are a temperature above
    // 0 K and a finite value and weight, or the empty value.
    bool tableOk = m_table.RecallClassData(file);
    // One bad entry marks the file as damaged and ends the loop, since tableOk is part of its
    // condition.
    for (int i = 0; tableOk && i < m_table.Count(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (!plat::CaseFile::Temperature(m_table.x[k]) || !plat::CaseFile::Finite(m_table.y[k]) ||
            !plat::CaseFile::Finite(m_table.weight[k]))
            tableOk = plat::CaseFile::Damaged(file);
    }
    ok = ok && tableOk;
    int32_t status = 0;
    ok = ok && file.ReadDouble(m_weight) && file.ReadByte(m_active) && file.ReadText(m_notes) &&
         file.ReadText(m_statusText) && file.ReadInt(status);
    if (ok) m_errorStatus = static_cast<Experiment::ErrorStatus>(status);
    // Version 1 records have no basis byte and were molar as far as this reader is concerned.
    // Version 2 adds the byte but still refers to the component by pointer, and version 3 replaces
    // that pointer with the id read last.
    if (version < 2)
        m_basis = 1;
    else
        ok = ok && file.ReadByte(m_basis);
    if (version >= 3) ok = ok && file.ReadInt(m_componentId);
    return ok;
}

// The id can be resolved only through the experiment's fluid package, so this waits until the
// references have been restored. Older versions already have their component from RecallClassData.
bool PureComponentDataSet::RecallFixUp(int version) {
    if (version < 3) return true;
    ComponentList* list = GetComponentList();
    // With no component list to search, the component stays null and the stored id is kept.
    if (!list || list->NC() == 0) return true;
    const int at = list->FindIndex(m_componentId);
    IndexedComponentInfo* entry = at >= 0 ? (*list)[at] : nullptr;
    // An id that the package no longer holds leaves the set without a component, and that is not
    // treated as a failed load.
    m_component = entry ? entry->GetComponent() : nullptr;
    return true;
}

// The table of callbacks is built once, on the first call, and the same object is returned from
// then on. The host works with plain Viewable pointers, so each callback casts to the data set
// before calling it.
const plat::HostTypeBody& PureComponentDataSetTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* { return new PureComponentDataSet(info); };
        b.store = [](BinaryFile& file, Viewable* obj) {
            return static_cast<PureComponentDataSet*>(obj)->StoreClassData(file);
        };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            auto* ds = static_cast<PureComponentDataSet*>(obj);
            // The version comes from the object's own record, so the recall and the fix-up both
            // follow the layout it was saved with.
            return ds->RecallClassData(file, ds->RecalledVersion(PureComponentDataSetObject));
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) {
            auto* ds = static_cast<PureComponentDataSet*>(obj);
            return ds->RecallFixUp(ds->RecalledVersion(PureComponentDataSetObject));
        };
        return b;
    }();
    return body;
}
