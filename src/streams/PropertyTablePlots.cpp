// The plots of a property table: dependent properties against the X
// variable (2-D), or one property as a surface over the X and Y variables
// (3-D). The plots hold no numbers: each data set names variable paths of
// the table (":ExtraData.311..."), which the host reads through Value.
#include <algorithm>
#include <vector>

#include "bramcore/NamedPlot.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "nexum/Variables.h"
#include "fluidpackage/FluidPackage.h"
#include "streams/PropertyViewer.h"

using proptable::kBulk;
using proptable::kEmpty;

namespace {

const char* const kFormat = "%.3g";
const char* const kXPath = ":ExtraData.311.0.[]";
const char* const kYPath = ":ExtraData.311.1.[]";

// The two label flags of an axis label, set once.
void MarkLabel(PlotElement& axis) {
    if (axis.HasLayout(Text("LabelFlag1"))) return;
    axis.PutLayout("LabelFlag1", 1.0);
    axis.PutLayout("LabelFlag2", 1.0);
}

// The unit of an axis as the host shows it (temperatures in degrees Celsius).
Text AxisUnit(const PropViewVariable& v) {
    return v.UnitText();
}

// At most this many slices of the Y variable are drawn as lines of their own.
constexpr int kMaxSliceLines = 12;

}  // namespace

Text PropViewerTable::LegendOf(const PropertyTableValue& set) const {
    Text legend;
    if (set.phase != kBulk) legend = Text("[") + PhaseLabel(set.phase) + Text("] :");
    if (!set.variable) return legend;
    legend = legend + set.variable->Name();
    const Text unit = set.variable->UnitText();
    if (!unit.IsEmpty()) legend = legend + Text(" (") + unit + Text(")");
    return legend;
}

// The properties of the plot's data sets, each once, in their order.
std::vector<const PropViewVariable*> PropViewerTable::PlottedVariables() const {
    std::vector<const PropViewVariable*> named;
    for (const PropertyTableValue& ds : m_dataSets)
        if (ds.variable && std::find(named.begin(), named.end(), ds.variable) == named.end())
            named.push_back(ds.variable);
    return named;
}

// "Density against Pressure, Fluid1 (Peng-Robinson)": what the plot shows,
// of which package and models (the conditions of each curve are in its
// legend).
Text PropViewerTable::PlotTitle() {
    Text what;
    for (const PropViewVariable* v : PlottedVariables()) what += (what.IsEmpty() ? Text() : Text(", ")) + v->Name();
    if (PropViewVariable* x = Var(m_x)) what += (what.IsEmpty() ? Text() : Text(" against ")) + x->Name();
    FluidPackage* fp = GetFluidPackage();
    if (!fp) return what;
    return what.IsEmpty() ? fp->TitleText() : what + Text(", ") + fp->TitleText();
}

bool PropViewerTable::Build2DPlot() {
    if (m_plotOutOfDate || !m_plot2D) {
        delete m_plot2D;
        m_plot2D = nullptr;
        if (m_control2D)
            m_control2D->Clear();
        else
            m_control2D = new Dim2GraphControl();
        m_plot2D = new TwoDimPlot(this, m_control2D);
        // Made again on request; not kept in the case.
        m_plot2D->SetShouldStore(false);
        TwoDimPlot& p = *m_plot2D;
        p.PutLayout("AreaLeft", 100);
        p.PutLayout("AreaRight", 420);
        for (Axis* a : {&p.XAxis(), &p.YAxis()}) {
            a->PutLayout("Start", 100);
            a->PutLayout("End", 420);
            a->PutLayout("Length", 400);
            a->SetFormat(Text(kFormat));
            a->ShowUnits(false);
        }
        p.XAxis().PutLayout("LabelOffset", 30);
        p.YAxis().PutLayout("LabelOffset", -60);
        MarkLabel(p.XAxis());
        p.Legend().PutLayout("X", 380);
        p.Legend().PutLayout("Y", 240);
        p.XAxis().PutLayout("ScaleFlag1", 1);
        p.XAxis().PutLayout("ScaleFlag2", 1);
        p.XAxis().PutLayout("ScaleFactor", 1.0);
        p.XAxis().SetVals(0.0, 1.0);
        p.XAxis().PutLayout("MinorTick", 0.02);
        p.XAxis().PutLayout("MajorTick", 0.1);
        if (PropViewVariable* x = Var(m_x)) {
            p.XAxis().ShowUnits(true);
            p.XAxis().SetCurrentUnit(AxisUnit(*x));
            p.XAxis().SetDisplayLabel(x->Name());
        }
        m_plotOutOfDate = 0;
    }
    TwoDimPlot& p = *m_plot2D;
    p.DestroyAllDataSets();
    const int sets = static_cast<int>(m_dataSets.size());
    // With a Y variable every slice is a line of its own (one per isotherm,
    // say), named by its Y value; otherwise one line per data set.
    PropViewVariable* y = Var(m_y);
    const int slices = y ? std::min(std::max(y->Steps(), 1), kMaxSliceLines) : 0;
    int count = 0;
    for (int k = 0; k < sets; ++k) {
        const PropertyTableValue& ds = m_dataSets[static_cast<size_t>(k)];
        for (int s = 0; s < std::max(slices, 1); ++s) {
            XYDataStruct data;
            data.xPath = slices ? Text::Format(":ExtraData.312.%d.[]", s) : Text(kXPath);
            data.yPath = slices ? Text::Format(":ExtraData.320.%d.[].%d", s, k)
                                : Text::Format(":ExtraData.311.2.[].%d", k);
            data.attrib.colour = GetColourID(count);
            data.attrib.lineWidth = 0;
            data.attrib.pointSymbol = 101;
            data.attrib.lineFlag = 1;
            data.legend = LegendOf(ds);
            if (slices) {
                const Text unit = y->UnitText();
                const Text at = y->Name() + Text::Format(" %.6g", y->Value(s)) +
                                (unit.IsEmpty() ? Text() : Text(" ") + unit);
                data.legend = sets > 1 ? data.legend + Text(", ") + at : at;
            }
            PlotDataSet* set = p.CreateDataSet(++count, data);
            if (!set) continue;
            set->PutLayout("Setting", 1);
            set->PutLayout("Shown", 1);
            set->Display(true);
            set->SetLegend(data.legend);
        }
    }
    p.SetTitle(PlotTitle());
    PlotLegend& legend = p.Legend();
    if (count < 2) {
        MarkLabel(p.YAxis());
        // One curve: its name is the y axis's label, and no legend is needed.
        if (count == 1) {
            p.YAxis().SetCurrentUnit(Text());
            if (PlotDataSet* set = p.DataSet(1)) p.YAxis().SetDisplayLabel(set->Legend());
        }
        legend.PutLayout("Flag1", 0);
        legend.PutLayout("Flag2", 0);
    } else {
        p.YAxis().MarkChanged();
        // Curves of one property (its slices, or its phases): the property
        // and its unit name the y axis.
        bool oneVariable = true;
        for (const PropertyTableValue& ds : m_dataSets)
            oneVariable = oneVariable && ds.variable == m_dataSets[0].variable;
        if (oneVariable && m_dataSets[0].variable) {
            const PropViewVariable& v = *m_dataSets[0].variable;
            const Text unit = v.UnitText();
            p.YAxis().SetDisplayLabel(unit.IsEmpty() ? v.Name() : v.Name() + Text(" (") + unit + Text(")"));
        } else {
            // Properties of several kinds share the axis: it names each with
            // its unit, once, and the legend tells the curves apart.
            Text label;
            for (const PropViewVariable* v : PlottedVariables()) {
                const Text unit = v->UnitText();
                label += (label.IsEmpty() ? Text() : Text("; ")) + v->Name() +
                         (unit.IsEmpty() ? Text() : Text(" (") + unit + Text(")"));
            }
            p.YAxis().SetCurrentUnit(Text());
            p.YAxis().SetDisplayLabel(label);
        }
        legend.PutLayout("Flag1", 1);
        legend.PutLayout("Flag2", 1);
    }
    for (PlotDataSet* set : p.DataSets())
        if (set->Layout(Text("UserFixed"), 0) != 1.0) set->PutLayout("InLegend", count >= 2 ? 1 : 0);
    return true;
}

bool PropViewerTable::Build3DPlot() {
    PropViewVariable* x = Var(m_x);
    PropViewVariable* y = Var(m_y);
    if (!x || !y || x->Value(0) == kEmpty || y->Value(0) == kEmpty) {
        // A surface needs both axes with values.
        delete m_plot3D;
        m_plot3D = nullptr;
        delete m_control3D;
        m_control3D = nullptr;
    } else if (m_plotOutOfDate || !m_plot3D) {
        delete m_plot3D;
        m_plot3D = nullptr;
        if (m_control3D)
            m_control3D->Clear();
        else
            m_control3D = new Dim3GraphControl();
        m_plot3D = new ThreeDimPlot(this, m_control3D, 1, 0);
        m_plot3D->SetShouldStore(false);
        ThreeDimPlot& p = *m_plot3D;
        p.PutLayout("Left", 130);
        p.PutLayout("Top", 30);
        XYZPlaneStruct plane;
        plane.xPath = Text(kXPath);
        plane.yPath = Text(kYPath);
        plane.zPath = Text(":ExtraData.311.2.[].0");
        plane.rowLength = y->Steps();
        plane.surfaceColours[0] = PurpleColour;
        plane.surfaceColours[1] = CyanColour;
        plane.surfaceColours[2] = RedColour;
        plane.attrib.colour = BlueColour;
        plane.attrib.lineWidth = 1;
        plane.attrib.pointSymbol = 1000;
        p.CreateDataSet(1, plane);
        p.SetAngles(30.0, 30.0);
        for (Axis* a : {&p.XAxis(), &p.YAxis(), &p.ZAxis()}) {
            a->SetFormat(Text(kFormat));
            MarkLabel(*a);
            a->ShowUnits(true);
        }
        p.XAxis().SetDisplayLabel(x->Name());
        p.XAxis().SetCurrentUnit(AxisUnit(*x));
        p.YAxis().SetDisplayLabel(y->Name());
        p.YAxis().SetCurrentUnit(AxisUnit(*y));
        m_plotOutOfDate = 0;
    }
    if (m_dataSets.size() == 1 && m_plot3D) {
        const PropertyTableValue& ds = m_dataSets[0];
        Text label;
        if (ds.phase != kBulk) label = Text("[") + PhaseLabel(ds.phase) + Text("]");
        if (ds.variable) label = label + ds.variable->Name();
        m_plot3D->ZAxis().SetCurrentUnit(Text());
        m_plot3D->ZAxis().SetDisplayLabel(label);
    }
    return true;
}

bool PropViewerTable::GenMessage(MessageInfo& info) {
    if (info.kind != 6 || info.text != Text("ThePlot")) return FluidPackageDependent::GenMessage(info);
    if (m_threeD) {
        if (m_plotOutOfDate || !m_plot3D) Build3DPlot();
        info.object = m_plot3D;
    } else {
        if (m_plotOutOfDate || !m_plot2D) Build2DPlot();
        info.object = m_plot2D;
    }
    return true;
}

void PropViewerTable::DeletePlots() {
    delete m_plot2D;
    m_plot2D = nullptr;
    delete m_plot3D;
    m_plot3D = nullptr;
    delete m_control2D;
    m_control2D = nullptr;
    delete m_control3D;
    m_control3D = nullptr;
}
