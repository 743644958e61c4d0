// What the plots of a fluid-phase data set and of a fluid-phase experiment
// have in common: the host's plot request, the variable paths their curves
// read, the style of measured points and model lines, and the axis labels.
#pragma once
#include <cstddef>
#include <memory>
#include <utility>

#include "diagrams/FFPropView.h"
#include "nexum/CaseFile.h"
#include "nexum/Plots.h"

namespace regplot {

// The message kind with which the host asks for a plot by name.
constexpr int kPlotRequest = 6;

// The whole array of the variable of that type and number.
inline Text Moniker(const char* base, int number) {
    return FFPropView::CreateMoniker(Text(base), number, -32767, true);
}

// A model line is drawn without symbols, measured points as symbols only.
inline void SetCurveStyle(XYDataStruct& data, bool line) {
    data.attrib.pointSymbol = line ? 1000 : 101;
    data.attrib.lineFlag = line ? 1 : 0;
}

// The label shown on the axis, with two decimals of precision in its scale.
inline void LabelAxis(Axis& axis, const Text& label) {
    axis.SetDisplayLabel(label);
    if (axis.Layout("LabelFlag2") != 1.0) {
        axis.SetLayout("LabelFlag1", 1.0);
        axis.SetLayout("LabelFlag2", 1.0);
    }
    axis.SetFormat(Text("%.2g"));
}

// The plot of a slot on the host's first request: a new plot under owner
// that uses the slot's settings record (made when there is none), watched
// by watcher. False when the slot holds a plot already.
inline bool MakePlot(TwoDimPlot*& plot, std::unique_ptr<Dim2GraphControl>& parameters, Viewable* owner,
                     ViewableDeathPostee* watcher) {
    if (plot) return false;
    if (!parameters) parameters = std::make_unique<Dim2GraphControl>();
    plot = new TwoDimPlot(owner, parameters.get());
    plot->AddDeathPostee(watcher);
    return true;
}

// Takes a recalled plot and its settings record (either may be null) into
// the slots held and slotParameters: a different plot held before is
// deleted, the new one is watched by watcher and uses the record.
inline void AdoptPlot(TwoDimPlot*& held, std::unique_ptr<Dim2GraphControl>& slotParameters, TwoDimPlot* plot,
                      std::unique_ptr<Dim2GraphControl> parameters, ViewableDeathPostee* watcher) {
    if (held && held != plot) {
        held->RemoveDeathPostee(watcher);
        delete held;
    }
    held = plot;
    if (plot) plot->AddDeathPostee(watcher);
    slotParameters = std::move(parameters);
    if (plot) plot->SetGraphControl(slotParameters.get());
}

// Recalls the plot slots of a record: the settings records (version 3 on),
// then the plot references (version 4 on), both in the record's order of the
// slots. Each record is held until its plot (or none) is read; then
// adopt(slot, plot, record) takes every slot that got either. False when a
// record or a reference cannot be read; the plots read before a bad
// reference are adopted all the same. Only owner's own plots are taken, each
// once (CaseFile::Held): the owner deletes them with itself, so a reference
// to another object's plot, or one plot named in two slots, is damage.
template <std::size_t N, class Adopt>
bool RecallPlots(BinaryFile& file, int version, const int (&order)[N], const Viewable* owner, Adopt adopt) {
    std::unique_ptr<Dim2GraphControl> parameters[N];
    if (version >= 3) {
        for (int slot : order) {
            Dim2GraphControl* p = nullptr;
            const bool read = Viewable::RecallPlotParameters(file, p);
            parameters[slot].reset(p);
            if (!read) return false;
        }
    }
    TwoDimPlot* plots[N] = {};
    bool plotsOk = true;
    if (version >= 4)
        for (int slot : order)
            if (plotsOk && !Viewable::RecallPointerX(file, plots[slot], TwoDimPlotNTWObject)) plotsOk = false;
    for (std::size_t slot = 0; slot < N; ++slot) {
        if (!plots[slot]) continue;
        bool twice = false;
        for (std::size_t other = 0; other < slot; ++other) twice = twice || plots[other] == plots[slot];
        if (twice) (void)plat::CaseFile::Damaged(file);
        if (twice || !plat::CaseFile::Held(owner, plots[slot]) || plots[slot]->OwnerViewable() != owner)
            plots[slot] = nullptr;
    }
    if (version >= 3)
        for (std::size_t slot = 0; slot < N; ++slot)
            if (parameters[slot] || plots[slot])
                adopt(static_cast<int>(slot), plots[slot], std::move(parameters[slot]));
    return plotsOk;
}

// Deletes the plots of the slots, which watcher stops watching first; the
// slots are emptied before their plots go.
template <std::size_t N>
inline void DeletePlots(TwoDimPlot* (&plots)[N], ViewableDeathPostee* watcher) {
    for (TwoDimPlot*& plot : plots) {
        TwoDimPlot* p = plot;
        plot = nullptr;
        if (!p) continue;
        p->RemoveDeathPostee(watcher);
        delete p;
    }
}

// Empties the slot whose plot the host has deleted.
template <std::size_t N>
inline void ForgetPlot(TwoDimPlot* (&plots)[N], Viewable* dead) {
    for (TwoDimPlot*& plot : plots)
        if (plot && static_cast<Viewable*>(plot) == dead) plot = nullptr;
}

}  // namespace regplot
