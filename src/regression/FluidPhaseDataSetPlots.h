// The host objects a fluid-phase data set keeps for its face: one
// two-dimensional plot per plot kind with its settings record, the ternary
// plot of a three-component set, and the cached choice list of objective
// functions. They are made on the host's first request and deleted with the
// set; a plot the host deletes itself is forgotten.
#pragma once
#include <memory>

#include "nexum/Plots.h"
#include "regression/FluidPhaseDataSet.h"

struct FluidPhaseDataSet::PlotObjects {
    explicit PlotObjects(FluidPhaseDataSet* s) : set(s) {}
    ~PlotObjects();
    PlotObjects(const PlotObjects&) = delete;
    PlotObjects& operator=(const PlotObjects&) = delete;

    FluidPhaseDataSet* set;
    TwoDimPlot* plots[kPlotKinds] = {};
    std::unique_ptr<Dim2GraphControl> parameters[kPlotKinds];
    EquTriDimPlot* ternary = nullptr;
    // The objective functions the data kind allowedFor allows.
    VarEnumInfo* allowedObjectiveFunctions = nullptr;
    DataType allowedFor = NoDataKind;
};
