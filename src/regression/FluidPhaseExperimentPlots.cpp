// The plots of a fluid-phase experiment: the objective function over the
// iterations of the last regression ("Optimizer") and the error plots, which
// set calculated values or deviations of the data sets of one data type
// against an experimental quantity. A curve copies no data: it reads its
// points through two variable paths of the experiment. One curve per
// error-plot entry (at most ten: the numbers 500-529 address ten), then the
// reference line as a curve of its own.
#include "regression/FluidPhaseExperimentPlots.h"

#include <algorithm>
#include <string>

#include "bramcore/NamedPlot.h"
#include "fluidpackage/FluidPackage.h"
#include "regression/RegressionPlotParts.h"

namespace {

using regplot::kPlotRequest;
using regplot::LabelAxis;
using regplot::Moniker;

constexpr int kShownEntries = 10;
const char* const kPlotNames[13] = {
    "Optimizer",    "TempTemp",    "TempPress",   "PressTemp",     "PressPress",     "NounitTemp",     "NounitPress",
    "PressNounit",  "TempNounit",  "NounitNounit", "DeltaTempTemp", "DeltaTempPress", "DeltaTempNounit"};

// The variable types of the x and y axes of the error plot: those of the
// quantities the settings plot (whatever name the plot was asked for by), so
// that each axis is read in its own unit. A temperature deviation is a
// temperature difference (kelvin, never offset or dropped when negative), a
// pressure deviation a pressure in kPa, a percentage a plain number.
const char* const kUnitless = ":Index";
const char* XBase(int xQuantity) {
    if (xQuantity == 0) return ":Temperature";
    if (xQuantity == 1) return ":Pressure";
    return kUnitless;
}
const char* YBase(int yQuantity, int yMode) {
    if (yMode == 2 || yQuantity < 0 || yQuantity > 1) return kUnitless;
    if (yQuantity == 0) return yMode == 1 ? ":DeltaTemp" : ":Temperature";
    return ":Pressure";
}

}  // namespace

FluidPhaseExperiment::PlotObjects::~PlotObjects() {
    regplot::DeletePlots(plots, this);
    if (choices) choices->Release();
}

void FluidPhaseExperiment::PlotObjects::DisconnectDeadObject(Viewable* dead) {
    regplot::ForgetPlot(plots, dead);
    ViewableDeathPostee::DisconnectDeadObject(dead);
}

VarEnumInfo& FluidPhaseExperiment::PlotObjects::Enumeration() {
    if (!choices) choices = new VarEnumInfo();
    choices->Clear();
    return *choices;
}

void FluidPhaseExperiment::DeletePlotObjects(PlotObjects* p) {
    delete p;
}

FluidPhaseExperiment::PlotObjects& FluidPhaseExperiment::Plots() {
    if (!m_plots) m_plots.reset(new PlotObjects());
    return *m_plots;
}

TwoDimPlot* FluidPhaseExperiment::GetCurrentPlot(int type) const {
    return m_plots && type >= 0 && type < kExperimentPlotKinds ? m_plots->plots[type] : nullptr;
}

// ---------------------------------------------------------------------------
// Labels, legends and monikers

Text FluidPhaseExperiment::GetXLabel(int type) {
    if (type == OptimizerPlot) return Text("Iteration");
    if (type >= 1 && type <= 12) return ErrorPlotXTitle();
    return Text();
}

Text FluidPhaseExperiment::GetYLabel(int type) {
    if (type == OptimizerPlot) return Text("Objective Function Level");
    return ErrorPlotYTitle();
}

// The host reads the legends of the first kShownEntries entries only.
Text FluidPhaseExperiment::GetLegend(int type, int e) {
    if (type == OptimizerPlot) return Text("Obj Func");
    return e >= 0 && e < kShownEntries ? ErrorPlotLegend(e) : Text();
}

Text FluidPhaseExperiment::GetXMoniker(int type, int e) const {
    if (type == OptimizerPlot) return Moniker(":Index", 504);
    if (type < 0 || type > 12) return Text("Unknow.0");
    const char* base = XBase(m_errorPlot.xQuantity);
    if (e == kShownEntries) return Moniker(base, 530);
    // The unit-less x columns are read as numbers 520+e, the others as 500+e.
    return Moniker(base, (base == kUnitless ? 520 : 500) + e);
}

Text FluidPhaseExperiment::GetYMoniker(int type, int e) const {
    if (type == OptimizerPlot) return Moniker(":Index", 503);
    if (type < 0 || type > 12) return Text("Unknow.0");
    const int number = e == kShownEntries ? 531 : 510 + e;
    return Moniker(YBase(m_errorPlot.yQuantity, m_errorPlot.yMode), number);
}

Text FluidPhaseExperiment::PlotTitle(int type) {
    Text title = type == OptimizerPlot ? GetYLabel(type) : GetYLabel(type) + Text(" against ") + GetXLabel(type);
    if (FluidPackage* fp = GetFluidPackage()) title += Text(", ") + fp->TitleText();
    return title;
}

// ---------------------------------------------------------------------------
// Building the plots

void FluidPhaseExperiment::ConstructPlot(TwoDimPlot* plot) {
    if (!plot) return;
    PlotLegend& legend = plot->Legend();
    if (legend.Layout("X") != 450.0 || legend.Layout("Y") != 50.0) {
        legend.SetLayout("X", 450.0);
        legend.SetLayout("Y", 50.0);
        legend.MarkChanged();
    }
    LabelPlot(plot);
}

// Title and axis labels follow the error-plot settings, which may have
// changed since the plot was made.
void FluidPhaseExperiment::LabelPlot(TwoDimPlot* plot) {
    plot->SetTitle(PlotTitle(m_plotType));
    LabelAxis(plot->XAxis(), GetXLabel(m_plotType));
    LabelAxis(plot->YAxis(), GetYLabel(m_plotType));
}

void FluidPhaseExperiment::AddPlotDataset(TwoDimPlot* plot) {
    if (!plot) return;
    const int type = m_plotType;
    plot->DestroyAllDataSets();
    auto add = [&](int k, const Text& x, const Text& y, int colour, bool line, const Text& legend, bool shown) {
        XYDataStruct data;
        data.xPath = x;
        data.yPath = y;
        data.attrib.colour = GetColourID(colour);
        regplot::SetCurveStyle(data, line);
        PlotDataSet* set = plot->CreateDataSet(k, data);
        if (!set) return;
        if (!legend.IsEmpty()) {
            set->SetLegend(legend);
            set->attrib.text = legend;
        }
        set->Display(shown);
        set->MarkChanged();
    };
    if (type == OptimizerPlot) {
        add(1, GetXMoniker(type, 0), GetYMoniker(type, 0), 0, true, GetLegend(type, 0), true);
        return;
    }
    const int n = std::min(static_cast<int>(m_errorPlot.entries.size()), kShownEntries);
    for (int e = 0; e < n; ++e)
        add(e + 1, GetXMoniker(type, e), GetYMoniker(type, e), e, false, GetLegend(type, e),
            m_errorPlot.entries[static_cast<size_t>(e)].shown != 0);
    if (HasReferenceLine())
        add(n + 1, GetXMoniker(type, kShownEntries), GetYMoniker(type, kShownEntries), n, true,
            Text(m_errorPlot.yMode == 0 ? "y = x" : "zero deviation"), true);
}

void FluidPhaseExperiment::ShowErrorPlotCurve(int e) {
    TwoDimPlot* plot = GetCurrentPlot(m_plotType);
    const ErrorPlotEntry* entry = Entry(e);
    if (!plot || !entry || m_plotType == OptimizerPlot) return;
    PlotDataSet* set = plot->DataSet(e + 1);
    if (!set) return;
    if (GetProgressionCount() > 0) set->SetLegend(GetLegend(m_plotType, e));
    const bool shown = entry->shown != 0;
    if (set->Displayed() != shown) {
        set->Display(shown);
        set->MarkChanged();
    }
}

bool FluidPhaseExperiment::GenMessage(MessageInfo& info) {
    if (info.kind != kPlotRequest) return Experiment::GenMessage(info);
    int type = NoPlot;
    for (int k = 0; k < kExperimentPlotKinds; ++k)
        if (info.text == kPlotNames[k]) type = k;
    info.object = nullptr;
    m_plotType = type;
    if (type == NoPlot) {
        ErrorMsg("ExperimentPlotUnknown", info.text.str());
        return true;
    }
    PlotObjects& objects = Plots();
    TwoDimPlot*& plot = objects.plots[type];
    if (regplot::MakePlot(plot, objects.parameters[type], this, &objects)) {
        ConstructPlot(plot);
    } else {
        LabelPlot(plot);
    }
    AddPlotDataset(plot);
    info.object = plot;
    return true;
}
