// The host face of the pure-component experiment: its variables, texts,
// commands, the plot "PureCompExpPlot" and the objects attached under it.
#include <cmath>

#include "bramcore/CaseManager.h"
#include "bramcore/NamedPlot.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/Messages.h"
#include "regression/PureComponentBasis.h"
#include "regression/PureComponentExperiment.h"
#include "regression/RefusedValue.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

// Host type codes of the experiment's variables.
constexpr int kTemperature = 1, kNumber = 100, kFlag = 104, kEnum = 105, kOption = 107, kExtraData = 1519;
// The equations listed per component in the tables of every component.
constexpr int kTableTDeps = 28;
constexpr int kTableCoefficients = 8;

// The integer part of a host number within [lo, hi]; false otherwise.
bool IntIn(double v, int lo, int hi, int& out) {
    if (!std::isfinite(v) || IsEmptyValue(v)) return false;
    const double t = std::trunc(v);
    if (t < lo || t > hi) return false;
    out = static_cast<int>(t);
    return true;
}

bool ValidTableTDep(int j) {
    return j >= 0 && j < kTableTDeps;
}

// Host type of the plotted values by property, per mole or per mass.
int PlotValueType(int tdep, bool mass) {
    switch (tdep) {
        case 0:
        case 1:
        case 16:
            return mass ? 1012 : 1001;
        case 2:
        case 3:
            return 2;
        case 4:
        case 7:
        case 15:
        case 21:
        case 22:
        case 23:
            return mass ? 1018 : 7;
        case 5:
        case 6:
        case 27:
            return mass ? 1011 : 1000;
        case 9:
        case 10:
            return 1008;
        case 11:
        case 12:
        case 17:
            return 1007;
        case 13:
            return 1010;
        case 24:
        case 25:
        case 26:
            return mass ? 1019 : 8;
        default:
            return 106;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Variables

double PureComponentExperiment::EquationValue(const VarDescription& vd, bool& handled) {
    handled = true;
    ComponentInfo* c = m_component;
    const int type = vd.Type(), number = vd.Number();
    const int i = vd.Offset(1);
    if (type == kFlag && number == 502)
        return (c && i >= 0 && i < c->EquationGetNumberCoef(m_property))
                   ? c->EquationGetCoefFlag(m_property, i)
                   : kEmptyValue;
    if (type == kEnum && number == 501) return GetEquationType(c, m_property);
    if (type == kEnum && (number == 502 || number == 503))
        return c ? static_cast<double>(c->EquationGetXYShape(m_property, number == 502 ? 1 : 0))
                 : kEmptyValue;
    if (type == kNumber && (number == 500 || number == 501))
        return c ? c->EquationGetXYPower(m_property, number == 500 ? 1 : 0) : kEmptyValue;
    if (type == kNumber && number == 502)
        return (c && i >= 0 && i < c->EquationGetNumberCoef(m_property)) ? c->EquationGetCoef(m_property, i)
                                                                         : kEmptyValue;
    if (type == kTemperature && (number == 500 || number == 501)) {
        if (!c) return kEmptyValue;
        return (number == 500 ? c->EquationGetTmin(m_property) : c->EquationGetTmax(m_property));
    }
    handled = false;
    return kEmptyValue;
}

// The tables of every component's equations: component i, TDep j.
double PureComponentExperiment::TableValue(const VarDescription& vd, bool& handled) {
    handled = true;
    const int type = vd.Type(), number = vd.Number();
    const int i = vd.Offset(1), j = vd.Offset(2), k = vd.Offset(3);
    if (type == kEnum && number == 506) return i;
    const bool table = (type == kEnum && (number == 505 || number == 507 || number == 508)) ||
                       (type == kNumber && (number == 503 || number == 504)) ||
                       (type == kTemperature && (number == 502 || number == 503));
    if (!table) {
        handled = false;
        return kEmptyValue;
    }
    ComponentInfo* c = i >= 0 ? GetComponent(i) : nullptr;
    const bool optimised = CurrentStatus() == Optimized;
    if (type == kTemperature && (!optimised || !c || !ValidTableTDep(j))) {
        handled = false;  // the base value
        return kEmptyValue;
    }
    if (!c || !ValidTableTDep(j)) return kEmptyValue;
    const auto t = static_cast<FenwixEnums::TDep>(j);
    if (type == kEnum && number == 505) return c->EquationGetEQType(t);
    if (type == kEnum && number == 507) return c->EquationGetXYShape(t, 1);
    if (type == kEnum && number == 508) return c->EquationGetXYShape(t, 0);
    if (type == kNumber && number == 503) {
        if (m_powerSelector == 0) return c->EquationGetXYPower(t, 1);
        if (m_powerSelector == 1) return c->EquationGetXYPower(t, 0);
        return kEmptyValue;
    }
    if (type == kNumber && number == 504) {
        if (!optimised || k < 0 || k >= kTableCoefficients || k >= c->EquationGetNumberCoef(t))
            return kEmptyValue;
        return c->EquationGetCoef(t, k);
    }
    return number == 502 ? c->EquationGetTmin(t) : c->EquationGetTmax(t);
}

double PureComponentExperiment::Value(const VarDescription& vd) {
    const int type = vd.Type(), number = vd.Number();
    const int i = vd.Offset(1);
    bool handled = false;
    double v = EquationValue(vd, handled);
    if (handled) return v;
    v = TableValue(vd, handled);
    if (handled) return v;

    if (vd.Is(kFlag, 500)) return m_dataSets.Count() > 0 ? 1.0 : 0.0;
    if (vd.Is(kFlag, 501)) return m_component ? 1.0 : 0.0;
    if ((type == kFlag || type == kNumber) && number == 300) {
        PureComponentDataSet* set = m_dataSets[i];
        return set ? set->Value(vd) : kEmptyValue;
    }
    if (vd.Is(kEnum, 504)) return m_property;
    if (vd.Is(kNumber, 505)) return CurrentStatus();
    if (vd.Is(kNumber, 510)) return m_massBasis;
    if (vd.Is(kNumber, 511)) return m_propertyHasBasis;
    if (vd.Is(kNumber, 512)) return m_avgPercent;
    if (vd.Is(kNumber, 513)) return m_avg;
    if (vd.Is(kNumber, 520)) return m_logAxis;
    if (vd.Is(kOption, 200)) return pcreg::IsEnergyLike(m_property) ? 1.0 : 0.0;
    if (vd.Is(kOption, 500)) return m_powerSelector;

    // The current data set and the curves.
    if (vd.Is(kTemperature, 302) || vd.Is(kExtraData, 302))
        return m_current ? m_current->Value(vd) : kEmptyValue;
    if (vd.Is(kExtraData, 303)) {
        // The fitted equation at the temperatures of the current data set.
        if (!m_current || i < 0 || i >= m_current->NOofPointsInTable()) return kEmptyValue;
        return RegressedValue(m_current->Table().x[static_cast<size_t>(i)]);
    }
    if (type == kTemperature && number == 304) {
        if (i < 0 || i >= kCurvePoints) return kEmptyValue;
        return CurveTemperature(i);
    }
    if (type == kExtraData && number >= 304 && number <= 306) {
        if (i < 0 || i >= kCurvePoints || !m_component) return kEmptyValue;
        const double Tmin = m_component->EquationGetTmin(m_property);
        const double Tmax = m_component->EquationGetTmax(m_property);
        const double T = CurveTemperature(i);
        // A range that is not set gives no curve.
        if (IsEmptyValue(Tmin) || IsEmptyValue(Tmax) || Tmin <= 0.0 || Tmax <= 0.0 || T <= 0.0)
            return kEmptyValue;
        if (number == 304) return RegressedValue(T);
        return number == 305 ? FirstComparison(T) : SecondComparison(T);
    }
    return Experiment::Value(vd);
}

bool PureComponentExperiment::SpecifyEquation(const VarDescription& vd, double value) {
    using regression::RefuseValue;
    ComponentInfo* c = m_component;
    const int type = vd.Type(), number = vd.Number();
    const int i = vd.Offset(1);
    int n = 0;
    if (!c) return false;
    const int coefficients = c->EquationGetNumberCoef(m_property);
    // Every value is checked before it reaches the equation; a refused one
    // leaves the equation as it was.
    auto whole = [&](int lo, int hi, const char* range) {
        return regression::AcceptChoice(*this, vd, value, lo, hi, range, n);
    };
    auto finite = [&]() {
        if (std::isfinite(value)) return true;
        RefuseValue(*this, vd, value, "a finite number");
        return false;
    };
    if (type == kFlag && number == 502) {
        if (i >= 0 && i < coefficients && whole(0, 255, "0 held or 1 fitted"))
            c->EquationPutCoefFlag(m_property, i, static_cast<unsigned char>(n));
    } else if (type == kEnum && number == 501) {
        if (whole(0, FenwixEnums::EQTypeCount - 1, "an equation shape of the list (enum :Enum.501)"))
            c->ChangeEquation(m_property, static_cast<FenwixEnums::EQType>(n));
    } else if (type == kEnum && (number == 502 || number == 503)) {
        if (whole(0, FenwixEnums::XYShapeCount - 1, "a variable transform of the list"))
            c->EquationPutXYShape(m_property, number == 502 ? 1 : 0, static_cast<FenwixEnums::XYShape>(n));
    } else if (type == kNumber && (number == 500 || number == 501)) {
        if (!IsEmptyValue(value) && finite()) c->EquationPutXYPower(m_property, number == 500 ? 1 : 0, value);
    } else if (type == kNumber && number == 502) {
        if (i >= 0 && i < coefficients && finite())
            c->EquationPutCoef(m_property, i, value, static_cast<FenwixEnums::PropertyStatus>(2));
    } else if (type == kTemperature && (number == 500 || number == 501)) {
        if (!(std::isfinite(value) && value > 0.0 && value <= regression::kMaxTemperatureK)) {
            RefuseValue(*this, vd, value - regression::kCelsiusOffset, "above -273.15 and at most 99726.85 C");
        } else if (number == 500) {
            c->EquationPutTmin(m_property, value);
        } else {
            c->EquationPutTmax(m_property, value);
        }
    } else {
        return false;
    }
    return true;
}

void PureComponentExperiment::ChangeProperty(FenwixEnums::TDep property) {
    m_plotOutOfDate = 1;
    m_property = property;
    for (int i = 0; i < m_dataSets.Count(); ++i) m_dataSets[i]->SetProperty(property);
    SetErrorStatus();
    m_propertyHasBasis = pcreg::HasBasis(property) ? 1 : 0;
    NewOptimizationRequired();
}

void PureComponentExperiment::Specify(const VarDescription& vd, double value) {
    const int type = vd.Type(), number = vd.Number();
    if (type != kFlag && type != kEnum && type != kNumber && type != kTemperature && type != kOption) {
        Experiment::Specify(vd, value);
        return;
    }
    if (type == kOption) {
        int n = 0;
        if (number == 500 && IntIn(value, -2147483647, 2147483647, n)) m_powerSelector = n;
        return;
    }
    if (vd.Is(kNumber, 510)) {
        if (std::isfinite(value) && !IsEmptyValue(value)) m_massBasis = value != 0.0 ? 1 : 0;
        SetBasisOfDataSets();
        return;
    }
    if (vd.Is(kNumber, 520)) {
        m_logAxis = (std::isfinite(value) && value == 1.0) ? 1 : 0;
        if (m_plot) {
            m_plot->SetLogAxis(false, m_logAxis == 1);
            if (m_logAxis == 1 && !m_plot->GetYLogAxis()) m_logAxis = 0;
        }
        return;
    }
    if (vd.Is(kEnum, 504)) {
        int n = 0;
        if (!IntIn(value, 0, FenwixEnums::TDepCount - 1, n) || value != std::trunc(value)) {
            regression::RefuseValue(*this, vd, value, "a property of the list (enum :Enum.504)");
            return;
        }
        if (ResponseMsg("ChangeDataSetProperty", 2) == 1) {
            ChangeProperty(static_cast<FenwixEnums::TDep>(n));
            return;
        }
        NewOptimizationRequired();
        return;
    }
    if ((type == kFlag || type == kNumber) && number == 300) {
        if (PureComponentDataSet* set = m_dataSets[vd.Offset(1)]) set->Specify(vd, value);
        NewOptimizationRequired();
        return;
    }
    (void)SpecifyEquation(vd, value);
    NewOptimizationRequired();
}

void PureComponentExperiment::Dimensions(const VarDescription& vd, DimInfo& dims) {
    const int type = vd.Type(), number = vd.Number();
    const int nc = [&] {
        FluidPackage* fp = GetFluidPackage();
        ComponentList* list = fp ? fp->CompList() : nullptr;
        return list ? static_cast<int>(list->NC()) : 0;
    }();
    const int coefficients = m_component ? m_component->EquationGetNumberCoef(m_property) : 0;
    if (vd.ObjectIs(PureComponentDataSetObject) && number == 500) {
        dims.AddDim(m_dataSets.Count());
        return;
    }
    if (vd.VariableIs("Name") && number == 502) {
        dims.AddDim(coefficients);
        return;
    }
    if (vd.Is(kFlag, 502) || vd.Is(kNumber, 502)) {
        dims.AddDim(coefficients);
    } else if ((type == kFlag || type == kNumber) && number == 300) {
        dims.AddDim(m_dataSets.Count());
    } else if (vd.Is(kEnum, 501)) {
        dims.AddDim(0, 1);
        Experiment::Dimensions(vd, dims);
    } else if ((type == kEnum && (number == 505 || number == 507 || number == 508)) || vd.Is(kNumber, 503) ||
               (type == kTemperature && (number == 502 || number == 503))) {
        dims.AddDim(nc);
        dims.AddDim(kTableTDeps);
    } else if (vd.Is(kEnum, 506)) {
        dims.AddDim(kTableTDeps);
    } else if (vd.Is(kNumber, 504)) {
        dims.AddDim(nc);
        dims.AddDim(kTableTDeps);
        dims.AddDim(kTableCoefficients);
    } else if (vd.Is(kTemperature, 302) || vd.Is(kExtraData, 302) || vd.Is(kExtraData, 303)) {
        dims.AddDim(m_current ? m_current->NOofPointsInTable() : 0);
    } else if ((type == kTemperature && number == 304) ||
               (type == kExtraData && number >= 304 && number <= 306)) {
        dims.AddDim(kCurvePoints);
    } else {
        Experiment::Dimensions(vd, dims);
    }
}

void PureComponentExperiment::VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) {
    if (vd.Is(kEnum, 501)) {
        state = ModifyCalculated;
        flag = 0;
        return;
    }
    Experiment::VariableStatus(vd, state, flag);
}

int PureComponentExperiment::GetEDVarType(const VarDescription& vd) {
    if (vd.Type() == kExtraData && (vd.Number() == 302 || (vd.Number() >= 304 && vd.Number() <= 306)))
        return PlotValueType(m_property, m_massBasis == 1);
    return Experiment::GetEDVarType(vd);
}

VarEnumInfo* PureComponentExperiment::GetEnumInfo(VariableNameInfo& info) {
    if (!info.Is(kEnum, 501)) return Experiment::GetEnumInfo(info);
    // One list for the life of the process; the host never deletes it.
    static VarEnumInfo* shapes = new VarEnumInfo();
    shapes->Clear();
    ComponentInfo::AddEquationShapeChoices(shapes, m_component);
    return shapes;
}

// ---------------------------------------------------------------------------
// Texts and commands

Text PureComponentExperiment::TextValue(const VarDescription& vd) {
    if (vd.VariableIs("Name")) {
        switch (vd.Number()) {
            case 501:
                return ErrorText();
            case 502: {
                const char* name = CoefficientName(vd.Offset(1));
                return name ? Text(name) : Text();
            }
            case 503:
                return pcreg::PropertyName(m_property);
            case 504:
                return m_component ? m_component->GetName() : Text();
            case 505:
                return "FluidPackage";
            default:
                break;
        }
    }
    if (vd.VariableIs("Notes") && vd.Number() == 400) return Notes();
    return Experiment::TextValue(vd);
}

void PureComponentExperiment::SpecifyText(const VarDescription& vd, const Text& text) {
    m_plotOutOfDate = 1;
    if (vd.VariableIs("Notes") && vd.Number() == 400) Notes(text);
    Experiment::SpecifyText(vd, text);
}

bool PureComponentExperiment::Message(const Text& text) {
    m_plotOutOfDate = 1;
    if (text == "AddDS") {
        if (m_component) AddDataSet();
        return true;
    }
    if (text == "EditDS") {
        if (m_current) m_current->Message("view");
        return true;
    }
    if (text == "DeleteDS") {
        if (ResponseMsg("ConfirmDeleteDataSet", 2) == 1 && m_current) DeleteDataSet(m_current);
        return true;
    }
    if (text == "Run") {
        SignalBusy(true);
        Execute();
        SignalBusy(false);
        return true;
    }
    if (text == "OpenPage") {
        Viewable::Message(Text::Format("ViewCompact DefaultView %d", static_cast<int>(DefaultView())));
        return true;
    }
    if (text == "Delete") {
        if (ResponseMsg("ConfirmDeletePureComExp", 2) == 1) Viewable::Message("Delete");
        return true;
    }
    return Experiment::Message(text);
}

// ---------------------------------------------------------------------------
// The plot

void PureComponentExperiment::UpdatePlot() {
    m_plot->RemoveAllDataSets();
    m_plotOutOfDate = 0;
    if (GetFluidPackage()) m_plot->SetTitle(Text());
    m_plot->SetLabel("Temperature", TextValue(VarDescription("Name.503")), Text());
    constexpr int kSymbol = 101, kLine = 1;
    m_plot->AddDataSet(1, ":Temperature.302.[]", ":ExtraData.302.[]", "experiment", RedColour, kSymbol,
                       kLine);
    m_plot->AddDataSet(2, ":Temperature.304.[]", ":ExtraData.304.[]", "Regressed", BlueColour, kSymbol,
                       kLine);
    const char* first = nullptr;
    const char* second = nullptr;
    switch (m_property) {
        case FenwixEnums::VapourPressure:
            first = "PRSV kappa1";
            second = "MathiasCopeman";
            break;
        case FenwixEnums::LiquidDensity:
            first = "COSTALD";
            second = "PR volume";
            break;
        case FenwixEnums::EnthalpyOfVapourization:
            first = "Covett";
            break;
        case FenwixEnums::LiquidViscosity:
            first = "Dromi Theta";
            break;
        default:
            break;
    }
    if (first)
        m_plot->AddDataSet(3, ":Temperature.304.[]", ":ExtraData.305.[]", first, GreenColour, kSymbol, kLine);
    if (second)
        m_plot->AddDataSet(4, ":Temperature.304.[]", ":ExtraData.306.[]", second, YellowColour, kSymbol,
                           kLine);
}

bool PureComponentExperiment::GenMessage(MessageInfo& info) {
    constexpr int kPlotRequest = 6;
    if (info.kind != kPlotRequest || info.text != "PureCompExpPlot") return Experiment::GenMessage(info);
    if (!m_plot) {
        m_plot = new NamedPlot(this, NamedPlot::XY, "XY", NamedPlotObject);
        m_plot->AddDeathPostee(this);
        // A logarithmic axis asked for before the plot existed.
        if (m_logAxis == 1) {
            m_plot->SetLogAxis(false, true);
            if (!m_plot->GetYLogAxis()) m_logAxis = 0;
        }
    }
    // Without a fluid package there is no component to plot against, but the
    // measured points stay: a plot request never erases data.
    if (m_plotOutOfDate) UpdatePlot();
    info.object = m_plot->GetPlotObject();
    return true;
}

// ---------------------------------------------------------------------------
// Attached objects

Viewable* PureComponentExperiment::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    Viewable* found = nullptr;
    bool mine = false;
    if (vd.ObjectIs(PureComponentDataSetObject)) {
        if (vd.Number() == 500) {
            found = m_dataSets[vd.Offset(1)];
            mine = true;
        } else if (vd.Number() == 501) {
            found = m_current;
            mine = true;
        }
    } else if (vd.ObjectIs(QnPureCompObject) && vd.Number() == 500) {
        found = m_component;
        mine = true;
    }
    if (!mine) return Experiment::AttachedObject(vd);
    if (found && vd.GetNextLink()) return found->AttachedObject(*vd.GetNextLink());
    return found;
}

bool PureComponentExperiment::AttachObject(Viewable* obj, const VarDescription& vd) {
    if (vd.ObjectIs(PureComponentDataSetObject) && vd.Number() == 501) {
        auto* set = static_cast<PureComponentDataSet*>(obj);
        if (!obj || !obj->IsA(PureComponentDataSetObject) || m_dataSets.IndexOf(set) < 0) return false;
        m_current = set;
        return true;
    }
    if (vd.ObjectIs(QnPureCompObject) && vd.Number() == 500) {
        // Only a component of the experiment's fluid package can be fitted.
        auto* component = static_cast<ComponentInfo*>(obj);
        bool held = false;
        for (int i = 0; obj && obj->IsA(QnPureCompObject) && !held; ++i) {
            ComponentInfo* c = GetComponent(i);
            if (!c) break;
            held = c == component;
        }
        if (!held) return false;
        if (ResponseMsg("ChangeDataSetComponent", 2) != 1) return true;
        m_component = component;
        for (int i = 0; i < m_dataSets.Count(); ++i) m_dataSets[i]->SetComponent(m_component);
        SetErrorStatus();
        m_plotOutOfDate = 1;
        return true;
    }
    if (vd.ObjectIs(QnFluidPackageObject) && vd.Number() == 200 && GetFluidPackage()) {
        if (ResponseMsg("ChangeDataSetFluidPackage", 2) == 0) return true;
    }
    return Experiment::AttachObject(obj, vd);
}

Text PureComponentExperiment::AttachedName(Viewable* obj) {
    if (obj && obj == m_current) return "PureComponentDataSet.501";
    if (obj && obj->IsA(PureComponentDataSetObject)) {
        const int at = m_dataSets.IndexOf(obj);
        if (at < 0) return Text();
        return Text::Format("PureComponentDataSet.500.%d(%s)", at, obj->GetName());
    }
    if (obj && obj->IsA(QnPureCompObject)) return obj == m_component ? Text("QnPureComp.500") : Text();
    return Experiment::AttachedName(obj);
}

void PureComponentExperiment::GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) {
    if (vd.ObjectIs(QnPureCompObject) && vd.Number() == 500) {
        for (int i = 0;; ++i) {
            ComponentInfo* c = GetComponent(i);
            if (!c) break;
            list.list += c;
        }
        return;
    }
    Experiment::GetAttachableObjects(vd, list);
}

void PureComponentExperiment::DisconnectDeadObject(Viewable* dead) {
    if (dead && dead == m_plot) m_plot = nullptr;
    // A data set the host deleted itself leaves the list; the current set
    // moves on as when the experiment deletes it.
    const int at = dead ? m_dataSets.IndexOf(dead) : -1;
    if (at >= 0) {
        m_dataSets.Remove(at);
        if (dead == m_current) {
            const int n = m_dataSets.Count();
            m_current = n == 0 ? nullptr : m_dataSets[at < n ? at : n - 1];
        }
        NewOptimizationRequired();
    }
    Experiment::DisconnectDeadObject(dead);
}
