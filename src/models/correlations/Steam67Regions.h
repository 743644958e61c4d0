// The scaffolding of the IFC-67 water and steam properties: the saturation
// line in both directions, the boundary between sub-regions 2 and 3 and the
// selector that assigns a state to a sub-region. Temperatures in K,
// pressures in kPa; reduced by 647.3 K and 22120 kPa.
#pragma once
#include "framework/Property.h"

// beta_s(T), the reduced saturation pressure (K function); T in K.
class Steam67ReducedVP : public Property {
public:
    explicit Steam67ReducedVP(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcT(double T) override;
};

// Psat(T) = 22120 beta_s, kPa; T in K.
class Steam67VP : public Property {
public:
    explicit Steam67VP(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcT(double T) override;
};

// theta_s(P), the reduced saturation temperature; P in kPa. The inverse of
// the K function, started from a vapour-pressure equation of its own; the
// empty value for a pressure that is not positive.
class Steam67ReducedBP : public Property {
public:
    explicit Steam67ReducedBP(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcT(double P) override;
};

// Tsat(P) = 647.3 theta_s, K; P in kPa.
class Steam67BP : public Property {
public:
    explicit Steam67BP(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcT(double P) override;
};

// beta_L(theta), the reduced pressure of the boundary between sub-regions 2
// and 3; takes a reduced temperature.
class Steam67Beta_l : public Property {
public:
    explicit Steam67Beta_l(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcT(double theta) override;
};

// The sub-region (1 to 4, -1 outside the formulation) of a state given by
// reduced temperature and pressure; phase 1 asks for the liquid, 0 for the
// vapour.
class Steam67Regions : public Property {
public:
    explicit Steam67Regions(RegProp* reg) : Property(reg) {}
    void ReinitializeProperty() override {}
    double CalcTPi(double theta, double beta, int phase) override;
};
