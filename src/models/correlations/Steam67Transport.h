// Viscosity (cP) and thermal conductivity (W/(m K)) of water and steam, the
// companions of the IFC-67 properties: the IAPWS 2008 viscosity and IAPWS
// 2011 conductivity formulations at the IFC-67 density of the phase the state
// is in. The range selectors of the older industrial correlations remain as
// classes of their own. T in K, P in kPa; phase 1 asks for the liquid, 0 for
// the vapour; -32767.0 marks a state that cannot be calculated (outside
// 273.15-1073.15 K or 0-100 MPa, or without an IFC-67 volume).
#pragma once
#include "framework/Property.h"

namespace plat {
namespace iapws {
// Viscosity, Pa s, of water at T (K) and density rho (kg/m3): IAPWS R12-08,
// mu0 mu1 with the critical enhancement mu2 = 1 (its industrial form).
double Viscosity(double T, double rho);
// Thermal conductivity without the critical enhancement, W/(m K): IAPWS
// R15-11, lambda0 lambda1.
double ConductivityBackground(double T, double rho);
// The critical enhancement lambda2, W/(m K), of IAPWS R15-11 with the
// reference susceptibility of its industrial form (Table 6): cp and cv in
// kJ/(kg K), drhodp = (d rho/d p)_T in kg/m3 per MPa, mu in Pa s. 0 where the
// susceptibility does not exceed the reference one.
double ConductivityEnhancement(double T, double rho, double cp, double cv, double drhodp, double mu);
}  // namespace iapws
}  // namespace plat

// The viscosity range (1 to 7) of a state, -1 outside every range.
class Steam67ViscRegions : public Property {
public:
    explicit Steam67ViscRegions(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcTPi(double T, double P, int phase) override;
};

// The conductivity range (1 to 5) of a state, -1 outside every range.
class Steam67TconRegions : public Property {
public:
    explicit Steam67TconRegions(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcTPi(double T, double P, int phase) override;
};

// Viscosity, cP. The phase only chooses the IFC-67 volume; the state is then
// a liquid when that volume is below the critical one under 647.3 K, and the
// formulation takes the density of that phase.
class Steam67Viscosity : public Property {
public:
    explicit Steam67Viscosity(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcTPi(double T, double P, int phase) override;
};

// Thermal conductivity, W/(m K); the phase is chosen as for the viscosity.
// Its critical enhancement takes Cp (dependency "Steam67Cp") and the volume's
// derivatives from the IFC-67 tables of that phase.
class Steam67Conductivity : public Property {
public:
    explicit Steam67Conductivity(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcTPi(double T, double P, int phase) override;
};

// Liquid viscosity at the request's T and P, cP.
class Steam67LiqViscosity : public Property {
public:
    explicit Steam67LiqViscosity(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double Calc(PropertyInfo* info) override;
};

// Vapour viscosity at the request's T and P, cP.
class Steam67VapViscosity : public Property {
public:
    explicit Steam67VapViscosity(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double Calc(PropertyInfo* info) override;
};

// Liquid thermal conductivity at the request's T and P, W/(m K).
class Steam67LiqConductivity : public Property {
public:
    explicit Steam67LiqConductivity(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double Calc(PropertyInfo* info) override;
};

// Vapour thermal conductivity at the request's T and P, W/(m K).
class Steam67VapConductivity : public Property {
public:
    explicit Steam67VapConductivity(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double Calc(PropertyInfo* info) override;
};
