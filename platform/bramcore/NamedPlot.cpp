#include "bramcore/NamedPlot.h"

#include "nexum/BinaryFile.h"

namespace {

// The framework's NamedPlotObject type creates, stores and recalls this class.
const bool r_NamedPlotBehaviour = [] {
    plat::TypeBehaviour b;
    b.create = [](ObjectInstanceInfo& info) -> Viewable* { return new NamedPlot(info); };
    b.store = [](BinaryFile& file, Viewable* obj) {
        return static_cast<NamedPlot*>(obj)->StoreClassData(file);
    };
    b.recall = [](BinaryFile& file, Viewable* obj) {
        return static_cast<NamedPlot*>(obj)->RecallClassData(file);
    };
    plat::SetNamedPlotBehaviour(b);
    return true;
}();

}  // namespace

NamedPlot::NamedPlot(Viewable* owner, int kind, const Text& name, const ObjectTypeInfo* type)
    : Viewable(owner, type ? type : NamedPlotObject) {
    (void)r_NamedPlotBehaviour;
    SetName(name);
    MakePlot(kind);
}

// The plot object comes with the record (RecallClassData).
NamedPlot::NamedPlot(ObjectInstanceInfo& info) : Viewable(info) {}

NamedPlot::~NamedPlot() {
    Viewable* plot = m_plot;
    m_plot = nullptr;
    if (plot) plot->RemoveDeathPostee(this);
    delete plot;
}

void NamedPlot::DisconnectDeadObject(Viewable* dead) {
    if (dead == m_plot) m_plot = nullptr;
    Viewable::DisconnectDeadObject(dead);
}

// The plot object reads its data sets through the owner of this plot, and is
// stored inside this plot's record rather than as an object of its own.
void NamedPlot::MakePlot(int kind) {
    if (Viewable* old = m_plot) {
        m_plot = nullptr;
        old->RemoveDeathPostee(this);
        delete old;
    }
    m_kind = (kind == ThreeD || kind == Ternary) ? kind : XY;
    Viewable* owner = OwnerViewable();
    if (m_kind == ThreeD)
        m_plot = new ThreeDimPlot(owner);
    else if (m_kind == Ternary)
        m_plot = new EquTriDimPlot(owner);
    else
        m_plot = new TwoDimPlot(owner);
    m_plot->SetShouldStore(false);
    m_plot->SetName(GetName());
    m_plot->AddDeathPostee(this);
}

Axis* NamedPlot::AxisOf(int k) const {
    if (auto* p = dynamic_cast<TwoDimPlot*>(m_plot))
        return k == 0 ? &p->XAxis() : k == 1 ? &p->YAxis() : nullptr;
    if (auto* p = dynamic_cast<ThreeDimPlot*>(m_plot))
        return k == 0 ? &p->XAxis() : k == 1 ? &p->YAxis() : &p->ZAxis();
    if (auto* p = dynamic_cast<EquTriDimPlot*>(m_plot))
        return k == 0 ? &p->XAxis() : k == 1 ? &p->YAxis() : &p->ZAxis();
    return nullptr;
}

PlotDataArea* NamedPlot::DataArea() const {
    return dynamic_cast<PlotDataArea*>(m_plot);
}

void NamedPlot::RemoveAllDataSets() {
    if (PlotDataArea* area = DataArea()) area->DestroyAllDataSets();
}

void NamedPlot::SetTitle(const Text& title) {
    if (auto* p = dynamic_cast<TwoDimPlot*>(m_plot)) p->SetTitle(title);
    if (auto* p = dynamic_cast<ThreeDimPlot*>(m_plot)) p->SetTitle(title);
    if (auto* p = dynamic_cast<EquTriDimPlot*>(m_plot)) p->SetTitle(title);
}

void NamedPlot::SetLabel(const Text& x, const Text& y, const Text& z) {
    const Text* labels[] = {&x, &y, &z};
    for (int k = 0; k < 3; ++k)
        if (Axis* a = AxisOf(k)) a->SetDisplayLabel(*labels[k]);
}

bool NamedPlot::AddDataSet(int index, const Text& xPath, const Text& yPath, const Text& legend,
                           ColourResourceRef colour, int pointSymbol, int lineFlag) {
    GraphAttrib attrib;
    attrib.colour = colour;
    attrib.pointSymbol = pointSymbol;
    attrib.lineFlag = lineFlag;
    attrib.text = legend;
    PlotDataSet* set = nullptr;
    if (auto* area = dynamic_cast<TwoDimDataPlotArea*>(m_plot)) {
        XYDataStruct data;
        data.xPath = xPath;
        data.yPath = yPath;
        data.attrib = attrib;
        data.legend = legend;
        set = area->CreateDataSet(index, data);
    } else if (auto* area3 = dynamic_cast<ThreeDimDataPlotArea*>(m_plot)) {
        XYZPlaneStruct data;
        data.xPath = xPath;
        data.yPath = yPath;
        data.attrib = attrib;
        data.legend = legend;
        set = area3->CreateDataSet(index, data);
    }
    return set != nullptr;
}

void NamedPlot::SetLogAxis(bool x, bool y) {
    if (m_kind == Ternary) return;
    if (Axis* a = AxisOf(0)) a->SetLog(x);
    if (Axis* a = AxisOf(1)) a->SetLog(y);
}

bool NamedPlot::GetXLogAxis() const {
    const Axis* a = m_kind == Ternary ? nullptr : AxisOf(0);
    return a && a->IsLog();
}

bool NamedPlot::GetYLogAxis() const {
    const Axis* a = m_kind == Ternary ? nullptr : AxisOf(1);
    return a && a->IsLog();
}

bool NamedPlot::StoreClassData(BinaryFile& file) {
    // A plot whose record was not recalled is stored as an empty one.
    if (!m_plot) MakePlot(m_kind >= XY && m_kind <= Ternary ? m_kind : XY);
    if (!m_plot || !file.WriteInt(m_kind)) return false;
    if (auto* p = dynamic_cast<TwoDimPlot*>(m_plot)) return p->StorePlot(file);
    if (auto* p = dynamic_cast<ThreeDimPlot*>(m_plot)) return p->StorePlot(file);
    if (auto* p = dynamic_cast<EquTriDimPlot*>(m_plot)) return p->StorePlot(file);
    return false;
}

bool NamedPlot::RecallClassData(BinaryFile& file) {
    int32_t kind = 0;
    if (!file.ReadInt(kind) || kind < XY || kind > Ternary) return false;
    MakePlot(kind);
    if (auto* p = dynamic_cast<TwoDimPlot*>(m_plot)) return p->RecallPlot(file);
    if (auto* p = dynamic_cast<ThreeDimPlot*>(m_plot)) return p->RecallPlot(file);
    if (auto* p = dynamic_cast<EquTriDimPlot*>(m_plot)) return p->RecallPlot(file);
    return false;
}

ColourResourceRef GetColourID(int i) {
    static constexpr NexumColour kColours[16] = {
        RedColour,    BlueColour,  GreenColour,    MagentaColour,   CyanColour,    OrangeColour,
        PurpleColour, BrownColour, DarkBlueColour, DarkGreenColour, DarkRedColour, OliveColour,
        TealColour,   GreyColour,  BlackColour,    YellowColour};
    const int k = ((i % 16) + 16) % 16;
    return kColours[k];
}
