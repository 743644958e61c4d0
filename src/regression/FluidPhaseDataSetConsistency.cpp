// The data set's consistency test and error propagation: both take the
// measured T, P, x and y of every point.
#include <algorithm>
#include <vector>

#include "components/ComponentList.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/Messages.h"
#include "regression/ErrorPropagation.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/Herrington.h"

void FluidPhaseDataSet::QualityDeleter::operator()(Herrington* h) const { delete h; }
void FluidPhaseDataSet::QualityDeleter::operator()(ErrorPropagation* e) const { delete e; }

namespace {
// The point's light-liquid (x) and vapour (y) fractions in arrays of nc
// entries; rows made for another component count give only what they hold,
// the rest is empty.
void MeasuredCompositions(const FluidPhaseDataSetRow& r, int nc, std::vector<double>& x,
                          std::vector<double>& y) {
    x.assign(static_cast<size_t>(std::max(nc, 0)), FluidPhaseDataSet::kEmpty);
    y = x;
    for (int j = 0; j < nc && j < r.Count(); ++j) {
        x[static_cast<size_t>(j)] = r.LightLiquid[static_cast<size_t>(j)];
        y[static_cast<size_t>(j)] = r.Vapour[static_cast<size_t>(j)];
    }
}
}  // namespace

ErrorPropagation* FluidPhaseDataSet::NewErrorPropagation() { return new ErrorPropagation(true); }

void FluidPhaseDataSet::CalculateHerrington() {
    m_herrington.reset();
    FluidPackage* fp = GetFluidPackage();
    const int n = GetNumberOfPoints();
    if (!fp || n < 1) return;
    ComponentList* list = fp->CompList();
    const int nc = list ? static_cast<int>(list->NC()) : 0;
    m_herrington.reset(new Herrington(list, nc, n, m_dataType));
    for (int i = 0; i < n; ++i) {
        const FluidPhaseDataSetRow* r = Row(i);
        std::vector<double> x, y;
        MeasuredCompositions(*r, nc, x, y);
        m_herrington->SetPoint(i, r->Temperature, r->Pressure, x.data(), y.data());
    }
    m_herrington->Test();
}

void FluidPhaseDataSet::CalculateErrorPropagation() {
    FluidPackage* fp = GetFluidPackage();
    if (!fp) {
        Trace(FindString(Text("NoFluidPackage")));
        return;
    }
    const int n = GetNumberOfPoints();
    ErrorPropagation& ep = *m_errorPropagation;
    // Without points there is nothing to recalculate; results of earlier
    // points must not read as current.
    if (n < 1) {
        ep.ClearCalculated();
        return;
    }
    ep.SetUp(fp, GetStream(), n);
    const int nc = ep.NumberOfComponents();
    for (int i = 0; i < n; ++i) {
        const FluidPhaseDataSetRow* r = Row(i);
        std::vector<double> x, y;
        MeasuredCompositions(*r, nc, x, y);
        ep.SetPoint(i, r->Temperature, r->Pressure, x.data(), y.data());
    }
    ep.Calculate();
}

const ErrorQuantile* FluidPhaseDataSet::CalculatedQuantile(int q) const {
    return m_errorPropagation->IsCalculated() ? m_errorPropagation->Quantile(q) : nullptr;
}

double FluidPhaseDataSet::GetQuantilePressureError(int q) const {
    const ErrorQuantile* e = CalculatedQuantile(q);
    return e ? e->PressureError : kEmpty;
}

double FluidPhaseDataSet::GetQuantileVapourError(int q, int i) const {
    const ErrorQuantile* e = CalculatedQuantile(q);
    return e && i >= 0 && i < static_cast<int>(e->VapourError.size()) ? e->VapourError[static_cast<size_t>(i)]
                                                                       : kEmpty;
}

double FluidPhaseDataSet::GetQuantileNumberOfPoints(int q) const {
    const ErrorQuantile* e = CalculatedQuantile(q);
    return e ? static_cast<double>(e->Count) : kEmpty;
}
