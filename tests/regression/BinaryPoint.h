// One measured point of a binary data set, as the host appends it.
#pragma once
#include "regression/FluidPhaseDataSet.h"

// Appends a point at T (K) and P (kPa) with liquid x1 and vapour y1 of the
// first component; the second takes the rest.
inline void AddBinaryPoint(FluidPhaseDataSet* set, double T, double P, double x1, double y1) {
    set->AddRow();
    const int i = set->GetNumberOfPoints() - 1;
    set->SetTemperature(T, i);
    set->SetPressure(P, i);
    set->SetLightLiquid(x1, i, 0);
    set->SetLightLiquid(1.0 - x1, i, 1);
    set->SetVapour(y1, i, 0);
    set->SetVapour(1.0 - y1, i, 1);
}
