// Plots of the host framework. They hold data only: data sets name variable
// paths of the plot's owner, whose values the host reads through the owner's
// Dimensions and Value (plat::EvaluatePlot); axes, legend and layout values
// are recorded for the host's drawing and stored with the plot.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nexum/Viewable.h"

// A colour of the host, as an RGB value.
class NexumColour {
public:
    constexpr NexumColour() = default;
    constexpr explicit NexumColour(uint32_t rgb) : m_rgb(rgb) {}
    constexpr uint32_t Value() const { return m_rgb; }
    friend constexpr bool operator==(NexumColour a, NexumColour b) { return a.m_rgb == b.m_rgb; }
    friend constexpr bool operator!=(NexumColour a, NexumColour b) { return a.m_rgb != b.m_rgb; }

private:
    uint32_t m_rgb = 0xFF000000u;  // the host's default colour
};
using ColourResourceRef = NexumColour;

inline constexpr NexumColour DefaultColour{0xFF000000u};
inline constexpr NexumColour BlackColour{0x000000u};
inline constexpr NexumColour BlueColour{0x0000FFu};
inline constexpr NexumColour GreenColour{0x008000u};
inline constexpr NexumColour RedColour{0xFF0000u};
inline constexpr NexumColour CyanColour{0x00FFFFu};
inline constexpr NexumColour PurpleColour{0x800080u};
inline constexpr NexumColour MagentaColour{0xFF00FFu};
inline constexpr NexumColour YellowColour{0xFFFF00u};
inline constexpr NexumColour OrangeColour{0xFFA500u};
inline constexpr NexumColour BrownColour{0xA52A2Au};
inline constexpr NexumColour GreyColour{0x808080u};
inline constexpr NexumColour DarkBlueColour{0x000080u};
inline constexpr NexumColour DarkGreenColour{0x006400u};
inline constexpr NexumColour DarkRedColour{0x8B0000u};
inline constexpr NexumColour OliveColour{0x808000u};
inline constexpr NexumColour TealColour{0x008080u};
inline constexpr NexumColour WhiteColour{0xFFFFFFu};
inline constexpr NexumColour StatusGreenColour{0x00C000u};
inline constexpr NexumColour StatusYellowColour{0xFFD700u};

// A font of the host.
class NexumFont {
public:
    constexpr NexumFont() = default;
    constexpr explicit NexumFont(int id) : m_id(id) {}
    constexpr int Value() const { return m_id; }
    friend constexpr bool operator==(NexumFont a, NexumFont b) { return a.m_id == b.m_id; }

private:
    int m_id = 0;
};
using FontResourceRef = NexumFont;

inline constexpr NexumFont DefaultFont{0};
inline constexpr NexumFont AxisTitleFont{1};

// Drawing attributes of one plotted series.
struct GraphAttrib {
    ColourResourceRef colour = DefaultColour;
    int lineStyle = 7;
    int lineWidth = -32767;  // the "second integer"
    FontResourceRef font = DefaultFont;
    Text text;
    int pointSymbol = 1000;
    int lineFlag = 0;
};

// One series of a two-dimensional plot: variable paths of the owner.
struct XYDataStruct {
    Text xPath;
    Text yPath;
    GraphAttrib attrib;
    Text legend;
};

// One surface of a three-dimensional plot.
struct XYZPlaneStruct {
    Text xPath;
    Text yPath;
    Text zPath;
    int rowLength = 0;
    ColourResourceRef surfaceColours[3] = {DefaultColour, DefaultColour, DefaultColour};
    GraphAttrib attrib;
    Text legend;
};

// Layout values of a plot part, by key; recorded only.
class PlotElement {
public:
    virtual ~PlotElement() = default;
    // Records a value; true when it changed.
    bool SetLayout(const Text& key, double v);
    // Records a value and marks the element changed when the value differed.
    void PutLayout(const Text& key, double v) {
        if (SetLayout(key, v)) MarkChanged();
    }
    double Layout(const Text& key, double def = -32767.0) const;
    bool HasLayout(const Text& key) const { return m_layout.count(key.str()) != 0; }
    const std::map<std::string, double>& LayoutValues() const { return m_layout; }
    void MarkChanged() { m_changed = true; }
    bool Changed() const { return m_changed; }

    bool StoreLayout(BinaryFile& file) const;
    bool RecallLayout(BinaryFile& file);

private:
    std::map<std::string, double> m_layout;
    bool m_changed = false;
};

class Axis : public PlotElement {
public:
    void SetDisplayLabel(const Text& label) { m_label = label; }
    const Text& DisplayLabel() const { return m_label; }
    void ShowUnits(bool show) { m_showUnits = show; }
    bool UnitsShown() const { return m_showUnits; }
    // The unit text shown after the label.
    void SetCurrentUnit(const Text& unit) { m_unit = unit; }
    const Text& CurrentUnit() const { return m_unit; }
    void SetVals(double lo, double hi) {
        m_lo = lo;
        m_hi = hi;
    }
    double Low() const { return m_lo; }
    double High() const { return m_hi; }
    // printf-style number format of the tick labels.
    void SetFormat(const Text& fmt) { m_format = fmt; }
    const Text& Format() const { return m_format; }
    void SetLog(bool on) { m_log = on; }
    bool IsLog() const { return m_log; }

    bool Store(BinaryFile& file) const;
    bool Recall(BinaryFile& file);

private:
    Text m_label;
    Text m_unit;
    bool m_showUnits = false;
    double m_lo = -32767.0;
    double m_hi = -32767.0;
    Text m_format;
    bool m_log = false;
};
using Dim3Axis = Axis;

class PlotLegend : public PlotElement {};

// One data set of a plot area.
class PlotDataSet : public PlotElement {
public:
    int index = 0;
    Text xPath;
    Text yPath;
    Text zPath;  // three-dimensional sets only
    // A text variable naming each point (its last index "[]" runs over the
    // points), for sets of named points; not stored, set by the owner.
    Text labelPath;
    int rowLength = 0;
    ColourResourceRef surfaceColours[3] = {DefaultColour, DefaultColour, DefaultColour};
    GraphAttrib attrib;

    void SetLegend(const Text& legend) { m_legend = legend; }
    const Text& Legend() const { return m_legend; }
    // The data set's display switch.
    void Display(bool on) { m_displayed = on; }
    bool Displayed() const { return m_displayed; }

    bool Store(BinaryFile& file) const;
    bool Recall(BinaryFile& file);

private:
    Text m_legend;
    bool m_displayed = true;
};

// The data sets of a plot, by index (one per index, in index order).
class PlotDataArea : public PlotElement {
public:
    PlotDataSet* DataSet(int index) const;
    int DataSetCount() const { return static_cast<int>(m_sets.size()); }
    // The data sets in index order.
    std::vector<PlotDataSet*> DataSets() const;
    bool DestroyDataSet(int index);
    void DestroyAllDataSets() { m_sets.clear(); }

protected:
    PlotDataSet* PutDataSet(std::unique_ptr<PlotDataSet> set);
    bool StoreDataSets(BinaryFile& file) const;
    bool RecallDataSets(BinaryFile& file);

private:
    std::map<int, std::unique_ptr<PlotDataSet>> m_sets;
};

class TwoDimDataPlotArea : public PlotDataArea {
public:
    // Creates data set index from the description (replacing one of that index).
    PlotDataSet* CreateDataSet(int index, const XYDataStruct& data);
};

class ThreeDimDataPlotArea : public PlotDataArea {
public:
    PlotDataSet* CreateDataSet(int index, const XYZPlaneStruct& data);
    // View angles in degrees.
    void SetAngles(double a, double b) {
        m_angles[0] = a;
        m_angles[1] = b;
    }
    double Angle(int k) const { return (k == 0 || k == 1) ? m_angles[k] : -32767.0; }

protected:
    double m_angles[2] = {30.0, 30.0};
};

// The host's settings of one plot, as a key-value map. The library keeps one
// per plot and stores it with StorePlotParameters.
class GraphControlMap {
public:
    virtual ~GraphControlMap() = default;
    void Set(const Text& key, double v) { m_values[key.str()] = v; }
    double Get(const Text& key, double def = -32767.0) const;
    bool Has(const Text& key) const { return m_values.count(key.str()) != 0; }
    int Count() const { return static_cast<int>(m_values.size()); }
    void Clear() { m_values.clear(); }
    const std::map<std::string, double>& Values() const { return m_values; }

private:
    std::map<std::string, double> m_values;
};
class Dim2GraphControl : public GraphControlMap {};
class Dim3GraphControl : public GraphControlMap {};

class TwoDimPlot : public Viewable, public TwoDimDataPlotArea {
public:
    TwoDimPlot(Viewable* owner, Dim2GraphControl* control = nullptr,
               const ObjectTypeInfo* type = TwoDimPlotNTWObject);
    explicit TwoDimPlot(ObjectInstanceInfo& info);

    Axis& XAxis() { return m_axes[0]; }
    Axis& YAxis() { return m_axes[1]; }
    PlotLegend& Legend() { return m_legend; }
    void SetTitle(const Text& title) { m_title = title; }
    const Text& Title() const { return m_title; }
    // The settings object the plot was built with (not owned, not stored).
    Dim2GraphControl* GraphControl() const { return m_control; }
    void SetGraphControl(Dim2GraphControl* control) { m_control = control; }

    bool StorePlot(BinaryFile& file) const;
    bool RecallPlot(BinaryFile& file);

private:
    Text m_title;
    Axis m_axes[2];
    PlotLegend m_legend;
    Dim2GraphControl* m_control = nullptr;
};

class ThreeDimPlot : public Viewable, public ThreeDimDataPlotArea {
public:
    ThreeDimPlot(Viewable* owner, Dim3GraphControl* control = nullptr, int style = 1, int mode = 0);
    explicit ThreeDimPlot(ObjectInstanceInfo& info);

    Axis& XAxis() { return m_axes[0]; }
    Axis& YAxis() { return m_axes[1]; }
    Axis& ZAxis() { return m_axes[2]; }
    PlotLegend& Legend() { return m_legend; }
    void SetTitle(const Text& title) { m_title = title; }
    const Text& Title() const { return m_title; }
    Dim3GraphControl* GraphControl() const { return m_control; }
    void SetGraphControl(Dim3GraphControl* control) { m_control = control; }
    // The two construction settings of the host.
    int Style() const { return m_style; }
    int Mode() const { return m_mode; }

    bool StorePlot(BinaryFile& file) const;
    bool RecallPlot(BinaryFile& file);

private:
    Text m_title;
    Axis m_axes[3];
    PlotLegend m_legend;
    Dim3GraphControl* m_control = nullptr;
    int m_style = 1;
    int m_mode = 0;
};

// A ternary plot in a triangle; data sets give two of the three fractions.
class EquTriDimPlot : public Viewable, public TwoDimDataPlotArea {
public:
    EquTriDimPlot(Viewable* owner, Dim2GraphControl* control = nullptr);
    explicit EquTriDimPlot(ObjectInstanceInfo& info);

    // The corner labels.
    Axis& XAxis() { return m_axes[0]; }
    Axis& YAxis() { return m_axes[1]; }
    Axis& ZAxis() { return m_axes[2]; }
    PlotLegend& Legend() { return m_legend; }
    void SetTitle(const Text& title) { m_title = title; }
    const Text& Title() const { return m_title; }
    // Draws an equilateral triangle (true) or a right-angled one.
    void AmIAnEquTriangle(bool equilateral) { m_equilateral = equilateral; }
    bool IsEquTriangle() const { return m_equilateral; }
    Dim2GraphControl* GraphControl() const { return m_control; }
    void SetGraphControl(Dim2GraphControl* control) { m_control = control; }

    bool StorePlot(BinaryFile& file) const;
    bool RecallPlot(BinaryFile& file);

private:
    Text m_title;
    Axis m_axes[3];
    PlotLegend m_legend;
    Dim2GraphControl* m_control = nullptr;
    bool m_equilateral = true;
};

namespace plat {

// The values of one data set as the host reads them.
struct PlotSeries {
    int index = 0;
    Text legend;
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;
};

// Reads every data set of a plot through its owner: each path is resolved
// (links by AttachedObject), each "[]" index runs over the range the owner's
// Dimensions gives, and each point is the owner's Value. A plot without an
// owner, or a path that does not parse or resolve, gives empty values.
std::vector<PlotSeries> EvaluatePlot(Viewable* plot);
// The values of one variable path of an object, read the same way.
std::vector<double> ReadVariableSeries(Viewable* obj, const Text& path);

// NamedPlotObject is the framework's type; the common services supply its
// class through these functions.
struct TypeBehaviour {
    Viewable* (*create)(ObjectInstanceInfo&) = nullptr;
    bool (*store)(BinaryFile&, Viewable*) = nullptr;
    bool (*recall)(BinaryFile&, Viewable*) = nullptr;
    bool (*checkPointers)(Viewable*) = nullptr;
    bool (*fixUp)(Viewable*) = nullptr;
};
void SetNamedPlotBehaviour(const TypeBehaviour& behaviour);

}  // namespace plat
