// The plots of a fluid-phase data set: one two-dimensional plot per plot
// kind and, for a three-component set, the ternary diagram. A curve copies
// no data: its x and y values are read through two variable paths of the
// set (Value and Dimensions), so a plot follows the points and the model
// curves as they change.
#include "regression/FluidPhaseDataSetPlots.h"

#include "bramcore/NamedPlot.h"
#include "regression/RegressionPlotParts.h"

namespace {

using regplot::kPlotRequest;
using regplot::LabelAxis;
using regplot::Moniker;

using F = FluidPhaseDataSet;
const char* const kPlotNames[F::kPlotKinds] = {"TX",   "PX",   "TPX",   "PXY",        "TXY",
                                               "TXX",  "TPXY", "Gamma", "Solubility", "Enthalpy",
                                               "Gibb", "TXXY", "PXY2",  "TXY2"};

}  // namespace

FluidPhaseDataSet::PlotObjects::~PlotObjects() {
    // The set is going: its plots go with it, without telling it.
    regplot::DeletePlots(plots, set);
    if (ternary) {
        ternary->RemoveDeathPostee(set);
        delete ternary;
        ternary = nullptr;
    }
    if (allowedObjectiveFunctions) allowedObjectiveFunctions->Release();
}

void FluidPhaseDataSet::DeletePlotObjects(PlotObjects* objects) {
    delete objects;
}

FluidPhaseDataSet::PlotObjects& FluidPhaseDataSet::Plots() {
    if (!m_plotObjects) m_plotObjects.reset(new PlotObjects(this));
    return *m_plotObjects;
}

TwoDimPlot* FluidPhaseDataSet::GetPlot(int kind) const {
    return m_plotObjects && kind >= 0 && kind < kPlotKinds ? m_plotObjects->plots[kind] : nullptr;
}
EquTriDimPlot* FluidPhaseDataSet::GetTernaryPlot() const {
    return m_plotObjects ? m_plotObjects->ternary : nullptr;
}
Dim2GraphControl* FluidPhaseDataSet::GetPlotParameters(int kind) const {
    return m_plotObjects && kind >= 0 && kind < kPlotKinds ? m_plotObjects->parameters[kind].get() : nullptr;
}

void FluidPhaseDataSet::AdoptPlot(int kind, TwoDimPlot* plot, Dim2GraphControl* parameters) {
    if (kind < 0 || kind >= kPlotKinds) {
        delete plot;
        delete parameters;
        return;
    }
    PlotObjects& objects = Plots();
    regplot::AdoptPlot(objects.plots[kind], objects.parameters[kind], plot,
                       std::unique_ptr<Dim2GraphControl>(parameters), this);
}

void FluidPhaseDataSet::AdoptTernaryPlot(EquTriDimPlot* plot) {
    PlotObjects& objects = Plots();
    if (objects.ternary && objects.ternary != plot) {
        objects.ternary->RemoveDeathPostee(this);
        delete objects.ternary;
    }
    objects.ternary = plot;
    if (plot) plot->AddDeathPostee(this);
}

void FluidPhaseDataSet::DisconnectDeadObject(Viewable* dead) {
    if (m_plotObjects && dead) {
        regplot::ForgetPlot(m_plotObjects->plots, dead);
        if (m_plotObjects->ternary && static_cast<Viewable*>(m_plotObjects->ternary) == dead)
            m_plotObjects->ternary = nullptr;
    }
    Viewable::DisconnectDeadObject(dead);
}

// ---------------------------------------------------------------------------
// Curves of the plot kinds

int FluidPhaseDataSet::GetNumberOfPlots(PlotTypeEnum kind) const {
    switch (kind) {
        case TXPlot:
        case PXPlot:
        case TPXPlot:
        case TPXYPlot:
        case EnthalpyPlot:
        case GibbPlot:
        case TXXYPlot:
            return 2;
        case PXYPlot:
        case TXYPlot:
            return 3;
        case TXXPlot:
            return m_nc == 2 ? 4 : 3;
        case GammaPlot:
        case PXY2Plot:
        case TXY2Plot:
            return 4;
        default:
            return 0;
    }
}

int FluidPhaseDataSet::PlotSelectionFor(PlotTypeEnum kind) const {
    const DataType t = m_dataType;
    // Sets whose first series is a temperature (or a pressure) against x.
    const bool temperatureSeries = t == TXConstantP || t == TYConstantP || t == TPX || t == TPXY;
    const bool pressureSeries = t == PXConstantT || t == PYConstantT;
    switch (kind) {
        case TXPlot:
        case TPXPlot:
        case TPXYPlot:
        case TXY2Plot:
            if (temperatureSeries) return 0;
            return t == TXYConstantP ? 2 : -1;
        case PXPlot:
        case PXY2Plot:
            if (pressureSeries) return 0;
            return t == PXYConstantT ? 1 : -1;
        case PXYPlot:
        case TXYPlot:
            return t == PXYConstantT || t == TXYConstantP ? 0 : -1;
        case TXXPlot:
            return t == TXX ? 0 : -1;
        case GammaPlot:
            return t == Gamma ? 0 : -1;
        case EnthalpyPlot:
            return t == ExcessEnthalpyData ? 0 : -1;
        // No data type fills the curves of these kinds.
        default:
            return -1;
    }
}

Text FluidPhaseDataSet::GetXMoniker(PlotTypeEnum kind, int c) const {
    const int a = 341 + 2 * c;
    switch (kind) {
        case TXPlot:
        case TPXPlot:
        case TPXYPlot:
        case GibbPlot:
        case TXXYPlot:
        case TXY2Plot:
        case PXPlot:
        case PXY2Plot:
        case GammaPlot:
        case EnthalpyPlot:
            return Moniker(":Index", a);
        // The third curve of the x-y diagrams is the diagonal.
        case PXYPlot:
        case TXYPlot:
            return Moniker(":Index", c < 2 ? a : 350);
        case TXXPlot:
            if (m_nc == 2) return Moniker(":Index", a);
            if (m_nc == 3)
                return c == 0   ? Moniker(":ExtraData", 380)
                       : c == 1 ? Moniker(":Index", 343)
                                : Moniker(":ExtraData", 381);
            return Text();
        default:
            return Text(":Unknown.0");
    }
}

Text FluidPhaseDataSet::GetYMoniker(PlotTypeEnum kind, int c) const {
    const int b = 342 + 2 * c;
    switch (kind) {
        case TXPlot:
        case TPXPlot:
        case TPXYPlot:
        case GibbPlot:
        case TXXYPlot:
        case TXY2Plot:
            return Moniker(":Temperature", b);
        case PXPlot:
        case PXY2Plot:
            return Moniker(":Pressure", b);
        case PXYPlot:
        case TXYPlot:
            return Moniker(":Index", c < 2 ? b : 350);
        case TXXPlot:
            if (m_nc == 2) return Moniker(":Temperature", b);
            if (m_nc == 3)
                return c == 0   ? Moniker(":ExtraData", 382)
                       : c == 1 ? Moniker(":ExtraData", 390)
                                : Moniker(":ExtraData", 383);
            return Text();
        case GammaPlot:
            return Moniker(":Index", b);
        case EnthalpyPlot:
            return Moniker(":Enthalpy", b);
        default:
            return Text(":Unknown.0");
    }
}

Text FluidPhaseDataSet::GetXLabel(PlotTypeEnum) {
    return TextValue(VarDescription(Text("Lable.340")));
}
Text FluidPhaseDataSet::GetYLabel(PlotTypeEnum) {
    return TextValue(VarDescription(Text("Lable.341")));
}
Text FluidPhaseDataSet::GetZLabel(PlotTypeEnum) {
    return TextValue(VarDescription(Text("Lable.342")));
}
Text FluidPhaseDataSet::GetLegend(PlotTypeEnum, int c) {
    return TextValue(VarDescription(Text::Format("Legent.%d", 400 + c)));
}

int FluidPhaseDataSet::GetDataSetPoints(const Text& moniker) {
    if (moniker.IsEmpty()) return 0;
    const VarDescription vd(moniker);
    if (!vd.IsValid()) return 0;
    const int type = vd.Type(), v = vd.Number(), R = GetNumberOfPoints(), n = m_nc;
    // The model curves count once the set has been calculated and drawn;
    // their points and their lines are switched on and off by two flags.
    const bool present = m_curves.Calculated != 0;
    const int points = present && m_curves.ShowPoints ? R : 0;
    const int curve = present && m_curves.ShowCurves ? m_curves.NumberOfPoints : 0;
    switch (type) {
        case 1:
        case 2:
        case 7:
            if (type != 7 && (v == 301 || v == 302 || (type == 2 && v == 303))) return R;
            if (v == 342 || (type != 7 && v == 346)) return points;
            if (v == 344 || (type != 7 && v == 348)) return curve;
            return 0;
        case 100:
            switch (v) {
                case 301:
                case 302:
                case 303:
                case 362:
                case 363:
                    return R;
                case 341:
                case 342:
                case 345:
                case 346:
                    return points;
                case 343:
                case 344:
                case 347:
                case 348:
                    return curve;
                case 350:
                    return 50;
                case 364:
                case 365:
                case 366:
                case 367:
                case 368:
                case 369:
                case 370:
                case 371:
                    return n >= (v - 362) / 2 ? R : 0;
                default:
                    return 0;
            }
        case 1517:
            return v == 303 ? R : 0;
        case 1526:
            return v >= 300 && v <= 306 ? R : 0;
        case 1519:
            if ((v >= 300 && v <= 302) || (v >= 305 && v <= 307) || v == 310) return R + 1;
            if (v == 321 || (v >= 325 && v <= 329) || v == 360) return R;
            if (v == 361) return NumberOfQuantiles() + 1;
            if (v >= 380 && v <= 383) return present && m_curves.ShowPoints ? R + 1 : 0;
            if (v == 390) return curve;
            return 0;
        default:
            return 0;
    }
}

void FluidPhaseDataSet::ConstructCurves(TwoDimDataPlotArea& area, PlotLegend& legend, PlotTypeEnum kind,
                                        bool build) {
    const int count = GetNumberOfPlots(kind);
    if (build) {
        area.DestroyAllDataSets();
        bool changed = legend.SetLayout("Width", 120.0);
        changed = legend.SetLayout("Height", 50.0) || changed;
        if (changed) legend.MarkChanged();
    }
    for (int k = 1; k <= count; ++k) {
        const int c = k - 1;
        // The third curve of the x-y diagrams is the 45 degree line.
        const bool diagonal = k == 3 && (kind == PXYPlot || kind == TXYPlot);
        PlotDataSet* set = area.DataSet(k);
        if (build || !set) {
            XYDataStruct data;
            data.xPath = GetXMoniker(kind, c);
            data.yPath = GetYMoniker(kind, c);
            data.attrib.colour = GetColourID(c);
            // The model lines (curves 2 and 4) and the diagonal are lines, the
            // measured points symbols.
            regplot::SetCurveStyle(data, k == 2 || k == 4 || diagonal);
            set = area.CreateDataSet(k, data);
            if (!set) continue;
        }
        set->Display(false);
        set->MarkChanged();
        if (GetDataSetPoints(set->xPath) > 0 && GetDataSetPoints(set->yPath) > 0) {
            set->SetLegend(diagonal ? Text("45 degree line") : GetLegend(kind, c));
            set->attrib.text = set->Legend();
            set->Display(true);
        }
    }
}

bool FluidPhaseDataSet::ConstructPlot(TwoDimPlot* plot) {
    if (!plot || m_plotType < 0 || m_plotType >= kPlotKinds) return true;
    ConstructCurves(*plot, plot->Legend(), static_cast<PlotTypeEnum>(m_plotType), true);
    plot->SetTitle(Text());
    SetLabels(plot);
    return true;
}

bool FluidPhaseDataSet::ConstructEquPlot(EquTriDimPlot* plot) {
    // The triangle shows the liquid-liquid diagram of a three-component set.
    if (!plot) return true;
    ConstructCurves(*plot, plot->Legend(), TXXPlot, true);
    plot->SetTitle(Text());
    SetLabels(plot);
    return true;
}

void FluidPhaseDataSet::SetLabels(TwoDimPlot* plot) {
    if (!plot) return;
    const PlotTypeEnum kind = static_cast<PlotTypeEnum>(m_plotType);
    LabelAxis(plot->XAxis(), GetXLabel(kind));
    LabelAxis(plot->YAxis(), GetYLabel(kind));
}

void FluidPhaseDataSet::SetLabels(EquTriDimPlot* plot) {
    if (!plot) return;
    plot->XAxis().SetDisplayLabel(GetXLabel(TXXPlot));
    plot->YAxis().SetDisplayLabel(GetYLabel(TXXPlot));
    plot->ZAxis().SetDisplayLabel(GetZLabel(TXXPlot));
    for (Axis* axis : {&plot->XAxis(), &plot->YAxis(), &plot->ZAxis()}) axis->SetFormat(Text("%.2g"));
}

void FluidPhaseDataSet::ResetPlotLabels() {
    if (!m_plotObjects) return;
    for (int kind = 0; kind < kPlotKinds; ++kind) {
        TwoDimPlot* plot = m_plotObjects->plots[kind];
        if (!plot) continue;
        plot->XAxis().SetDisplayLabel(GetXLabel(static_cast<PlotTypeEnum>(kind)));
        plot->YAxis().SetDisplayLabel(GetYLabel(static_cast<PlotTypeEnum>(kind)));
    }
}

// ---------------------------------------------------------------------------
// Plot requests of the host

bool FluidPhaseDataSet::GenMessage(MessageInfo& info) {
    if (info.kind != kPlotRequest) return Viewable::GenMessage(info);
    int kind = NoPlot;
    for (int k = 0; k < kPlotKinds; ++k)
        if (info.text == kPlotNames[k]) kind = k;
    const bool triangle = info.text == "TernaryRectangularPlot";
    info.object = nullptr;
    if (kind == NoPlot && !triangle) {
        m_plotType = NoPlot;
        ErrorMsg("DataSetPlotUnknown", info.text.str());
        return true;
    }
    // A kind is drawn only from a set that holds its quantities, in the
    // curve view that reads them; otherwise it is refused and nothing changes.
    // (A three-component set draws its triangle alone.)
    const int selection = kind == NoPlot ? 0 : PlotSelectionFor(static_cast<PlotTypeEnum>(kind));
    if (selection < 0 && m_nc != 3) {
        ErrorMsg("DataSetPlotNotForDataType", info.text.str(), static_cast<int>(m_dataType));
        return true;
    }
    if (kind != NoPlot) m_plotType = kind;
    if (kind != NoPlot && m_nc != 3) m_curvePlotSelection = selection;
    PlotObjects& objects = Plots();

    if (m_nc == 3) {
        // A three-component set is drawn on the triangle only.
        if (kind != TXXPlot && !triangle) return true;
        EquTriDimPlot*& plot = objects.ternary;
        if (!plot) {
            plot = new EquTriDimPlot(this);
            plot->AddDeathPostee(this);
            ConstructEquPlot(plot);
        } else {
            ConstructCurves(*plot, plot->Legend(), TXXPlot, false);
        }
        if (m_ternaryRotated) {
            plot->AmIAnEquTriangle(m_equilateralTriangle != 0);
            m_ternaryRotated = 0;
        }
        SetLabels(plot);
        info.object = plot;
        return true;
    }
    if (triangle) return true;

    TwoDimPlot*& plot = objects.plots[kind];
    if (regplot::MakePlot(plot, objects.parameters[kind], this, this))
        ConstructPlot(plot);
    else
        ConstructCurves(*plot, plot->Legend(), static_cast<PlotTypeEnum>(kind), false);
    SetLabels(plot);
    info.object = plot;
    return true;
}
