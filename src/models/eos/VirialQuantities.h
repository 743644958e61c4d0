// The vapour quantities of the virial equation of state, each from the
// mixture coefficient of its Virial_Bmix (VirialBmix.h): Z = 1 + B P/(R T)
// without association, (1 + B P/(R T))/D with dimerisation. The pressure form
// used for the pressure derivatives is p = R T/V + R T B/V^2. Units: T K,
// P kPa, V m3/kmol, energies kJ/kmol, entropies and heat capacities
// kJ/(kmol K), speed of sound m/s; -32767.0 when a value cannot be formed.
#pragma once
#include <vector>

#include "framework/Property.h"

class Virial_Bmix;

// Shared helpers: the Virial_Bmix of a dependency, P/(R T) and the damping
// factor f that keeps 1 + f B P/(R T) above 1e-8 at high pressure.
class VirialQuantity : public Property {
public:
    explicit VirialQuantity(RegProp* reg) : Property(reg) {}

protected:
    Virial_Bmix* Bmix(int dependency) const;
    static double Damping(double B, double prt);
    // Z at the state from the Bmix of dependency: false when it cannot be formed.
    bool Zfactor(PropertyInfo* info, int dependency, double& Z, double& B) const;
    // The request's composition in case order and the case index of each
    // request position, kept between calls so that a call allocates nothing.
    mutable std::vector<double> m_x;
    mutable std::vector<int> m_index;
};

// ln phi_i of every component, at x_i = 0 its value at infinite dilution.
class Virial_LnVapFugCoeff : public VirialQuantity {
public:
    explicit Virial_LnVapFugCoeff(RegProp* reg) : VirialQuantity(reg) {}
    double* VectorCalc(PropertyInfo* info) override;

private:
    std::vector<double> m_out;
};

// ln f_i = ln phi_i + ln x_i + ln P; x_i = 0 taken as the smallest positive double.
class Virial_VapFugacity : public VirialQuantity {
public:
    explicit Virial_VapFugacity(RegProp* reg) : VirialQuantity(reg) {}
    double* VectorCalc(PropertyInfo* info) override;

private:
    std::vector<double> m_out;
};

class Virial_Zfac : public VirialQuantity {
public:
    explicit Virial_Zfac(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// V = Z R T/P.
class Virial_Volume : public VirialQuantity {
public:
    explicit Virial_Volume(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// P/(Z R T), kmol/m3.
class Virial_VapDen : public VirialQuantity {
public:
    explicit Virial_VapDen(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// H = H_ig + (B - T dB/dT) P + H_a (the dimerisation enthalpy term).
class Virial_EstEnthalpy : public VirialQuantity {
public:
    explicit Virial_EstEnthalpy(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// A = A_ig + R T ln(V/(V - B)) - R T ln(V/V_ig).
class Virial_Helmholtz : public VirialQuantity {
public:
    explicit Virial_Helmholtz(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// S = S_ig - R T B'/(V - B) - R ln(V/(V - B)) + R ln(V/V_ig).
class Virial_Entropy : public VirialQuantity {
public:
    explicit Virial_Entropy(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// H = A + T S + P V = A + T S + R T Z.
class Virial_Enthalpy : public VirialQuantity {
public:
    explicit Virial_Enthalpy(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// G = A + P V = A + R T Z.
class Virial_Gibbs : public VirialQuantity {
public:
    explicit Virial_Gibbs(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// U = A + T S.
class Virial_Internal : public VirialQuantity {
public:
    explicit Virial_Internal(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// The pressure derivatives of p = R T/V + R T B/V^2 at the model's V:
// d2pdt2 is the integral of (d2p/dT2)_V from infinite volume to V,
// -R (T B'' + 2 B')/V; dpdt (dp/dT)_V; dpdv (dp/dV)_T.
class Virial_d2pdt2 : public VirialQuantity {
public:
    explicit Virial_d2pdt2(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

class Virial_dpdt : public VirialQuantity {
public:
    explicit Virial_dpdt(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

class Virial_dpdv : public VirialQuantity {
public:
    explicit Virial_dpdv(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// Cp = Cp_ig - R + T (d2pdt2 - (dp/dT)^2/(dp/dV)).
class Virial_Cp : public VirialQuantity {
public:
    explicit Virial_Cp(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// Cv = Cv_ig + T d2pdt2.
class Virial_Cv : public VirialQuantity {
public:
    explicit Virial_Cv(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// -(dH/dP)_T/(dH/dT)_P in K/kPa from Virial_Enthalpy.
class Virial_JouleThomson : public VirialQuantity {
public:
    explicit Virial_JouleThomson(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};

// sqrt(-1000 (V^2/M)(dp/dV - T (dp/dT)^2/Cv)); -32767.0 when the square is negative.
class Virial_SpeedOfSound : public VirialQuantity {
public:
    explicit Virial_SpeedOfSound(RegProp* reg) : VirialQuantity(reg) {}
    double Calc(PropertyInfo* info) override;
};
