// A named plot owned by a host object: a two-dimensional (kind 0),
// three-dimensional (kind 1) or ternary (kind 2) plot of the host whose data
// sets name variables of the owner. The host shows the plot object that
// GetPlotObject gives.
#pragma once
#include "nexum/Plots.h"
#include "nexum/Viewable.h"

class NamedPlot : public Viewable {
public:
    enum Kind { XY = 0, ThreeD = 1, Ternary = 2 };

    // An unknown kind gives a two-dimensional plot.
    NamedPlot(Viewable* owner, int kind, const Text& name, const ObjectTypeInfo* type = NamedPlotObject);
    explicit NamedPlot(ObjectInstanceInfo& info);
    ~NamedPlot() override;

    int Kind() const { return m_kind; }
    // The host's plot object (TwoDimPlot, ThreeDimPlot or EquTriDimPlot).
    Viewable* GetPlotObject() const { return m_plot; }

    void RemoveAllDataSets();
    void SetTitle(const Text& title);
    // Axis labels; a ternary plot labels its corners, a two-dimensional plot has no z.
    void SetLabel(const Text& x, const Text& y, const Text& z);
    // Data set number index (replacing one of that number) with the owner's
    // variable paths, its legend and drawing attributes.
    bool AddDataSet(int index, const Text& xPath, const Text& yPath, const Text& legend,
                    ColourResourceRef colour, int pointSymbol, int lineFlag);
    // Logarithmic axes; a ternary plot has none, so it keeps both linear.
    void SetLogAxis(bool x, bool y);
    bool GetXLogAxis() const;
    bool GetYLogAxis() const;

    // Record: int kind, then the plot object's own record.
    bool StoreClassData(BinaryFile& file);
    bool RecallClassData(BinaryFile& file);

    // The drawing is owned here but belongs to the owner's objects as the
    // host sees them: one that someone else deletes is forgotten.
    void DisconnectDeadObject(Viewable* dead) override;

private:
    void MakePlot(int kind);
    Axis* AxisOf(int k) const;
    PlotDataArea* DataArea() const;

    int m_kind = XY;
    Viewable* m_plot = nullptr;  // owned
};

// The colour of data set number i of a plot: 16 distinct colours, repeating.
ColourResourceRef GetColourID(int i);
