#include "nexum/Plots.h"

#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/HostParts.h"

namespace {

bool WriteColour(BinaryFile& f, NexumColour c) {
    return f.WriteUInt(c.Value());
}

bool ReadColour(BinaryFile& f, NexumColour& c) {
    uint32_t v = 0;
    if (!f.ReadUInt(v)) return false;
    c = NexumColour(v);
    return true;
}

bool WriteAttrib(BinaryFile& f, const GraphAttrib& a) {
    return WriteColour(f, a.colour) && f.WriteInt(a.lineStyle) && f.WriteInt(a.lineWidth) &&
           f.WriteInt(a.font.Value()) && f.WriteText(a.text) && f.WriteInt(a.pointSymbol) &&
           f.WriteInt(a.lineFlag);
}

bool ReadAttrib(BinaryFile& f, GraphAttrib& a) {
    GraphAttrib r;
    int32_t lineStyle = 0, lineWidth = 0, font = 0, symbol = 0, lineFlag = 0;
    if (!ReadColour(f, r.colour) || !f.ReadInt(lineStyle) || !f.ReadInt(lineWidth) || !f.ReadInt(font) ||
        !f.ReadText(r.text) || !f.ReadInt(symbol) || !f.ReadInt(lineFlag))
        return false;
    r.lineStyle = lineStyle;
    r.lineWidth = lineWidth;
    r.font = NexumFont(font);
    r.pointSymbol = symbol;
    r.lineFlag = lineFlag;
    a = r;
    return true;
}

bool WriteValueMap(BinaryFile& f, const std::map<std::string, double>& m) {
    if (!f.WriteUInt(m.size())) return false;
    for (const auto& kv : m)
        if (!f.WriteText(Text(kv.first)) || !f.WriteDouble(kv.second)) return false;
    return true;
}

bool ReadValueMap(BinaryFile& f, std::map<std::string, double>& m) {
    uint32_t n = 0;
    if (!f.ReadUInt(n)) return false;
    std::map<std::string, double> r;
    for (uint32_t i = 0; i < n; ++i) {
        Text key;
        double v = 0.0;
        if (!f.ReadText(key) || !f.ReadDouble(v)) return false;
        r[key.str()] = v;
    }
    m.swap(r);
    return true;
}

// Type information of the framework's plots: creation for recall and the
// plot's own level of the case file.
template <class Plot>
class PlotTypeInfo : public ObjectTypeInfo {
public:
    PlotTypeInfo(const char* typeName, const char* className, const char* shortName)
        : ObjectTypeInfo(typeName, ViewableObject, className, 0, 1, shortName) {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (plat::RefusesHostMadePart(info)) return nullptr;
        return new Plot(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        auto* plot = dynamic_cast<Plot*>(obj);
        return plot && plot->StorePlot(file);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        auto* plot = dynamic_cast<Plot*>(obj);
        return plot && plot->RecallPlot(file);
    }
};

PlotTypeInfo<TwoDimPlot> theTwoDimPlotNTWObjectInfoT("TwoDimPlotNTWObject", "TwoDimPlot", "2dplot");
PlotTypeInfo<ThreeDimPlot> theThreeDimPlotObjectInfoT("ThreeDimPlotObject", "ThreeDimPlot", "3dplot");
PlotTypeInfo<EquTriDimPlot> theEquTriDimPlotObjectInfoT("EquTriDimPlotObject", "EquTriDimPlot", "triplot");

// Function-local, so the common services may install it from any static
// initialiser, before or after the type information below is built.
plat::TypeBehaviour& NamedPlotBehaviour() {
    static plat::TypeBehaviour behaviour;
    return behaviour;
}

class NamedPlotObjectInfoT : public ObjectTypeInfo {
public:
    NamedPlotObjectInfoT()
        : ObjectTypeInfo("NamedPlotObject", ViewableObject, "NamedPlot", 0, 1, "namedplt") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (plat::RefusesHostMadePart(info)) return nullptr;
        const plat::TypeBehaviour& b = NamedPlotBehaviour();
        return b.create ? b.create(info) : nullptr;
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        const plat::TypeBehaviour& b = NamedPlotBehaviour();
        return b.store ? b.store(file, obj) : true;
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        const plat::TypeBehaviour& b = NamedPlotBehaviour();
        return b.recall ? b.recall(file, obj) : true;
    }
    bool CheckRecalledPointers(Viewable* obj) override {
        const plat::TypeBehaviour& b = NamedPlotBehaviour();
        return b.checkPointers ? b.checkPointers(obj) : true;
    }
    bool RecallFixUp(Viewable* obj) override {
        const plat::TypeBehaviour& b = NamedPlotBehaviour();
        return b.fixUp ? b.fixUp(obj) : true;
    }
};
NamedPlotObjectInfoT theNamedPlotObjectInfoT;

}  // namespace

const ObjectTypeInfo* const TwoDimPlotNTWObject = &theTwoDimPlotNTWObjectInfoT;
const ObjectTypeInfo* const ThreeDimPlotObject = &theThreeDimPlotObjectInfoT;
const ObjectTypeInfo* const EquTriDimPlotObject = &theEquTriDimPlotObjectInfoT;
const ObjectTypeInfo* const NamedPlotObject = &theNamedPlotObjectInfoT;

// ---------------------------------------------------------------------------
// Parts of a plot

bool PlotElement::SetLayout(const Text& key, double v) {
    auto it = m_layout.find(key.str());
    if (it != m_layout.end() && it->second == v) return false;
    m_layout[key.str()] = v;
    return true;
}

double PlotElement::Layout(const Text& key, double def) const {
    auto it = m_layout.find(key.str());
    return it == m_layout.end() ? def : it->second;
}

bool PlotElement::StoreLayout(BinaryFile& file) const {
    return WriteValueMap(file, m_layout);
}

bool PlotElement::RecallLayout(BinaryFile& file) {
    return ReadValueMap(file, m_layout);
}

bool Axis::Store(BinaryFile& f) const {
    return f.WriteText(m_label) && f.WriteText(m_unit) && f.WriteByte(m_showUnits ? 1 : 0) &&
           f.WriteDouble(m_lo) && f.WriteDouble(m_hi) && f.WriteText(m_format) &&
           f.WriteByte(m_log ? 1 : 0) && StoreLayout(f);
}

bool Axis::Recall(BinaryFile& f) {
    uint8_t units = 0, log = 0;
    if (!f.ReadText(m_label) || !f.ReadText(m_unit) || !f.ReadByte(units) || !f.ReadDouble(m_lo) ||
        !f.ReadDouble(m_hi) || !f.ReadText(m_format) || !f.ReadByte(log) || !RecallLayout(f))
        return false;
    if (units > 1 || log > 1) return plat::CaseFile::Damaged(f);
    m_showUnits = units != 0;
    m_log = log != 0;
    return true;
}

bool PlotDataSet::Store(BinaryFile& f) const {
    return f.WriteInt(index) && f.WriteText(xPath) && f.WriteText(yPath) && f.WriteText(zPath) &&
           f.WriteInt(rowLength) && WriteColour(f, surfaceColours[0]) && WriteColour(f, surfaceColours[1]) &&
           WriteColour(f, surfaceColours[2]) && WriteAttrib(f, attrib) && f.WriteText(m_legend) &&
           f.WriteByte(m_displayed ? 1 : 0) && StoreLayout(f);
}

bool PlotDataSet::Recall(BinaryFile& f) {
    int32_t idx = 0, rows = 0;
    uint8_t shown = 1;
    if (!f.ReadInt(idx) || !f.ReadText(xPath) || !f.ReadText(yPath) || !f.ReadText(zPath) ||
        !f.ReadInt(rows) || !ReadColour(f, surfaceColours[0]) || !ReadColour(f, surfaceColours[1]) ||
        !ReadColour(f, surfaceColours[2]) || !ReadAttrib(f, attrib) || !f.ReadText(m_legend) ||
        !f.ReadByte(shown) || !RecallLayout(f))
        return false;
    if (shown > 1) return plat::CaseFile::Damaged(f);
    index = idx;
    rowLength = rows;
    m_displayed = shown != 0;
    return true;
}

PlotDataSet* PlotDataArea::DataSet(int index) const {
    auto it = m_sets.find(index);
    return it == m_sets.end() ? nullptr : it->second.get();
}

std::vector<PlotDataSet*> PlotDataArea::DataSets() const {
    std::vector<PlotDataSet*> out;
    for (const auto& kv : m_sets) out.push_back(kv.second.get());
    return out;
}

bool PlotDataArea::DestroyDataSet(int index) {
    return m_sets.erase(index) > 0;
}

PlotDataSet* PlotDataArea::PutDataSet(std::unique_ptr<PlotDataSet> set) {
    auto& slot = m_sets[set->index];
    slot = std::move(set);
    return slot.get();
}

bool PlotDataArea::StoreDataSets(BinaryFile& f) const {
    if (!StoreLayout(f) || !f.WriteUInt(m_sets.size())) return false;
    for (const auto& kv : m_sets)
        if (!kv.second->Store(f)) return false;
    return true;
}

bool PlotDataArea::RecallDataSets(BinaryFile& f) {
    uint32_t n = 0;
    if (!RecallLayout(f) || !f.ReadUInt(n)) return false;
    m_sets.clear();
    // The sets are stored in the order of their indexes, each index once: a
    // set whose index does not follow the one before it would take another
    // set's place or move.
    for (uint32_t i = 0; i < n; ++i) {
        auto set = std::make_unique<PlotDataSet>();
        if (!set->Recall(f)) return false;
        if (!m_sets.empty() && set->index <= m_sets.rbegin()->first) return plat::CaseFile::Damaged(f);
        PutDataSet(std::move(set));
    }
    return true;
}

PlotDataSet* TwoDimDataPlotArea::CreateDataSet(int index, const XYDataStruct& data) {
    auto set = std::make_unique<PlotDataSet>();
    set->index = index;
    set->xPath = data.xPath;
    set->yPath = data.yPath;
    set->attrib = data.attrib;
    set->SetLegend(data.legend);
    return PutDataSet(std::move(set));
}

PlotDataSet* ThreeDimDataPlotArea::CreateDataSet(int index, const XYZPlaneStruct& data) {
    auto set = std::make_unique<PlotDataSet>();
    set->index = index;
    set->xPath = data.xPath;
    set->yPath = data.yPath;
    set->zPath = data.zPath;
    set->rowLength = data.rowLength;
    for (int k = 0; k < 3; ++k) set->surfaceColours[k] = data.surfaceColours[k];
    set->attrib = data.attrib;
    set->SetLegend(data.legend);
    return PutDataSet(std::move(set));
}

double GraphControlMap::Get(const Text& key, double def) const {
    auto it = m_values.find(key.str());
    return it == m_values.end() ? def : it->second;
}

// ---------------------------------------------------------------------------
// Plots

TwoDimPlot::TwoDimPlot(Viewable* owner, Dim2GraphControl* control, const ObjectTypeInfo* type)
    : Viewable(owner, type), m_control(control) {}

TwoDimPlot::TwoDimPlot(ObjectInstanceInfo& info) : Viewable(info) {}

bool TwoDimPlot::StorePlot(BinaryFile& f) const {
    return f.WriteText(m_title) && m_axes[0].Store(f) && m_axes[1].Store(f) && m_legend.StoreLayout(f) &&
           StoreDataSets(f);
}

bool TwoDimPlot::RecallPlot(BinaryFile& f) {
    return f.ReadText(m_title) && m_axes[0].Recall(f) && m_axes[1].Recall(f) && m_legend.RecallLayout(f) &&
           RecallDataSets(f);
}

ThreeDimPlot::ThreeDimPlot(Viewable* owner, Dim3GraphControl* control, int style, int mode)
    : Viewable(owner, ThreeDimPlotObject), m_control(control), m_style(style), m_mode(mode) {}

ThreeDimPlot::ThreeDimPlot(ObjectInstanceInfo& info) : Viewable(info) {}

bool ThreeDimPlot::StorePlot(BinaryFile& f) const {
    return f.WriteText(m_title) && m_axes[0].Store(f) && m_axes[1].Store(f) && m_axes[2].Store(f) &&
           m_legend.StoreLayout(f) && f.WriteInt(m_style) && f.WriteInt(m_mode) &&
           f.WriteDouble(m_angles[0]) && f.WriteDouble(m_angles[1]) && StoreDataSets(f);
}

bool ThreeDimPlot::RecallPlot(BinaryFile& f) {
    int32_t style = 0, mode = 0;
    if (!f.ReadText(m_title) || !m_axes[0].Recall(f) || !m_axes[1].Recall(f) || !m_axes[2].Recall(f) ||
        !m_legend.RecallLayout(f) || !f.ReadInt(style) || !f.ReadInt(mode) || !f.ReadDouble(m_angles[0]) ||
        !f.ReadDouble(m_angles[1]) || !RecallDataSets(f))
        return false;
    m_style = style;
    m_mode = mode;
    return true;
}

EquTriDimPlot::EquTriDimPlot(Viewable* owner, Dim2GraphControl* control)
    : Viewable(owner, EquTriDimPlotObject), m_control(control) {}

EquTriDimPlot::EquTriDimPlot(ObjectInstanceInfo& info) : Viewable(info) {}

bool EquTriDimPlot::StorePlot(BinaryFile& f) const {
    return f.WriteText(m_title) && m_axes[0].Store(f) && m_axes[1].Store(f) && m_axes[2].Store(f) &&
           m_legend.StoreLayout(f) && f.WriteByte(m_equilateral ? 1 : 0) && StoreDataSets(f);
}

bool EquTriDimPlot::RecallPlot(BinaryFile& f) {
    uint8_t equ = 1;
    if (!f.ReadText(m_title) || !m_axes[0].Recall(f) || !m_axes[1].Recall(f) || !m_axes[2].Recall(f) ||
        !m_legend.RecallLayout(f) || !f.ReadByte(equ) || !RecallDataSets(f))
        return false;
    m_equilateral = equ != 0;
    return true;
}

// ---------------------------------------------------------------------------
// Plot settings records: a presence byte, then the key-value map.

namespace {

bool StoreControl(BinaryFile& f, const GraphControlMap* c) {
    if (!f.WriteByte(c ? 1 : 0)) return false;
    return !c || WriteValueMap(f, c->Values());
}

template <class Control>
bool RecallControl(BinaryFile& f, Control*& c) {
    uint8_t present = 0;
    if (!f.ReadByte(present)) return false;
    delete c;
    c = nullptr;
    if (!present) return true;
    std::map<std::string, double> values;
    if (!ReadValueMap(f, values)) return false;
    c = new Control();
    for (const auto& kv : values) c->Set(Text(kv.first), kv.second);
    return true;
}

}  // namespace

bool Viewable::StorePlotParameters(BinaryFile& file, const Dim2GraphControl* params) {
    return StoreControl(file, params);
}

bool Viewable::RecallPlotParameters(BinaryFile& file, Dim2GraphControl*& params) {
    return RecallControl(file, params);
}

void Viewable::DeletePlotParameters(Dim2GraphControl*& params) {
    delete params;
    params = nullptr;
}

bool Viewable::StorePlotParameters(BinaryFile& file, const Dim3GraphControl* params) {
    return StoreControl(file, params);
}

bool Viewable::RecallPlotParameters(BinaryFile& file, Dim3GraphControl*& params) {
    return RecallControl(file, params);
}

void Viewable::DeletePlotParameters(Dim3GraphControl*& params) {
    delete params;
    params = nullptr;
}

// ---------------------------------------------------------------------------

namespace plat {

namespace {

void ReadRanges(Viewable* obj, VarDescription& vd, const DimInfo& dims, const std::vector<int>& whole,
                size_t w, std::vector<double>& out) {
    if (w == whole.size()) {
        out.push_back(obj->Value(vd));
        return;
    }
    // The n-th "[]" of the path runs over the n-th dimension (the last one
    // when the owner gives fewer).
    if (dims.Count() == 0) return;
    const int d = static_cast<int>(w) < dims.Count() ? static_cast<int>(w) : dims.Count() - 1;
    for (int i = dims.Low(d); i <= dims.High(d); ++i) {
        vd.SetOffset(whole[w], i);
        ReadRanges(obj, vd, dims, whole, w + 1, out);
    }
    vd.SetWholeRange(whole[w]);
}

}  // namespace

std::vector<double> ReadVariableSeries(Viewable* obj, const Text& path) {
    std::vector<double> out;
    if (!obj || path.IsEmpty()) return out;
    VarDescription vd;
    if (!ParseVarPath(path, vd)) return out;
    // Links: each segment but the last names an attached object.
    VarDescription* seg = &vd;
    while (seg->GetNextLink()) {
        VarDescription link(*seg);
        link.SetNextLink(nullptr);
        obj = obj->AttachedObject(link);
        if (!obj) return out;
        seg = seg->GetNextLink();
    }
    VarDescription last(*seg);
    DimInfo dims;
    obj->Dimensions(last, dims);
    std::vector<int> whole;
    for (int k = 1; k <= 3; ++k)
        if (last.WholeRange(k)) whole.push_back(k);
    ReadRanges(obj, last, dims, whole, 0, out);
    return out;
}

std::vector<PlotSeries> EvaluatePlot(Viewable* plot) {
    std::vector<PlotSeries> out;
    if (!plot) return out;
    Viewable* owner = plot->OwnerViewable();
    const PlotDataArea* area = dynamic_cast<const PlotDataArea*>(plot);
    if (!area) return out;
    for (const PlotDataSet* set : area->DataSets()) {
        PlotSeries s;
        s.index = set->index;
        s.legend = set->Legend();
        s.x = ReadVariableSeries(owner, set->xPath);
        s.y = ReadVariableSeries(owner, set->yPath);
        s.z = ReadVariableSeries(owner, set->zPath);
        out.push_back(std::move(s));
    }
    return out;
}

void SetNamedPlotBehaviour(const TypeBehaviour& behaviour) {
    NamedPlotBehaviour() = behaviour;
}

}  // namespace plat
