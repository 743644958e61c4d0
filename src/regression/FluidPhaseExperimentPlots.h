// The host objects a fluid-phase experiment keeps for its face: one
// two-dimensional plot per plot type with its settings record, and the
// choice list handed to the host. They are made on the host's first request
// and deleted with the experiment; a plot the host deletes itself is
// forgotten.
#pragma once
#include <memory>

#include "nexum/Plots.h"
#include "regression/FluidPhaseExperiment.h"

struct FluidPhaseExperiment::PlotObjects : public ViewableDeathPostee {
    PlotObjects() = default;
    ~PlotObjects() override;
    PlotObjects(const PlotObjects&) = delete;
    PlotObjects& operator=(const PlotObjects&) = delete;
    void DisconnectDeadObject(Viewable* dead) override;
    // The choice list, emptied for the caller to fill.
    VarEnumInfo& Enumeration();

    TwoDimPlot* plots[kExperimentPlotKinds] = {};
    std::unique_ptr<Dim2GraphControl> parameters[kExperimentPlotKinds];
    VarEnumInfo* choices = nullptr;
};
