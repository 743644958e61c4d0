// Vapour mixture viscosity (cP) by the corresponding-states frame of the
// liquid model: theta A and theta B only start the iteration; every pass
// re-evaluates each component's shape factors from its acentric factor by
// the Ely-Hanley correlations at the mixture's mapped state.
//
// Dependencies: 0 the mixture vapour molar density (kmol/m3), 1 the
// saturated liquid density of one component, 2 the IFC-67 viscosity.
#pragma once
#include "framework/Property.h"
#include "models/correlations/Theta.h"
#include "models/correlations/Viscosity.h"

class DROMIVapViscosity : public CorrespondingStatesViscosity {
public:
    explicit DROMIVapViscosity(RegProp* reg) : CorrespondingStatesViscosity(reg, true) {}
    double Calc(PropertyInfo* info) override;
};

// Liquid viscosity (cP) of the Peneloux-translated Peng-Robinson packages:
// the calculation above on the liquid dependencies, 0 the mixture liquid-1
// molar density (kmol/m3), 1 the saturated liquid density of one component,
// 2 the IFC-67 viscosity.
class Pnlx_LiqViscosity : public DROMIVapViscosity {
public:
    explicit Pnlx_LiqViscosity(RegProp* reg) : DROMIVapViscosity(reg) {}
};
