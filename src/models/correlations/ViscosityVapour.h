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

class DROMIVapViscosity : public Property {
public:
    explicit DROMIVapViscosity(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;

    // Saturated molar density (kmol/m3) of the reference at Tr.
    double ReferenceSaturatedDensity(double Tr) const;
    // Reference viscosity (micropoise) with both exponentials guarded.
    double ReferenceViscosity(double rho, double T, const double* b, const double* j);

protected:
    plat::ViscosityTable m_table{};
    double m_wsrk = 0.0, m_vstar = 0.0;
    double m_fx = 1.0, m_hx = 1.0, m_Mx = 0.0, m_Zcx = 0.0, m_X = 0.0, m_W = 1.0;
    // The mixture's work state, kept so that a call allocates nothing.
    plat::ViscosityMixture m_mixture;
};

// Liquid viscosity (cP) of the Peneloux-translated Peng-Robinson packages:
// the calculation above on the liquid dependencies, 0 the mixture liquid-1
// molar density (kmol/m3), 1 the saturated liquid density of one component,
// 2 the IFC-67 viscosity.
class Pnlx_LiqViscosity : public DROMIVapViscosity {
public:
    explicit Pnlx_LiqViscosity(RegProp* reg) : DROMIVapViscosity(reg) {}
};
