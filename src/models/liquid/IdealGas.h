// Properties of a phase treated as an ideal-gas mixture. The enthalpy of a
// component is its ideal-gas enthalpy equation H(T) = a0 + a1 T + ... + a5 T^5
// (kJ/kmol); entropy and heat capacity follow from its coefficients a1..a5 and
// the component's entropy constant EntropyGC, at the reference pressure
// 101.325 kPa. Units: T K, P kPa, V m3/kmol, energies kJ/kmol, entropies and
// heat capacities kJ/(kmol K), speed of sound m/s. A value that cannot be
// calculated (a missing equation or constant) is -32767.0.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/Property.h"
#include "models/eos/CubicFamily.h"

// V = R T/P.
class IdealGasVolume : public Property {
public:
    explicit IdealGasVolume(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// rho = P/(R T), kmol/m3.
class IdealGasDensity : public Property {
public:
    explicit IdealGasDensity(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// Z = 1.
class IdealGasZFactor : public Property {
public:
    explicit IdealGasZFactor(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// H = sum x_p H_p(T); 0 without components. A component whose enthalpy
// equation is the plain polynomial in T (no transforms) is summed from its
// coefficients, kept by request position and read again when the request's
// components or their data change; any other form is evaluated by its
// equation.
class IdealGasH : public Property {
public:
    explicit IdealGasH(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;

private:
    struct Term {
        ComponentInfo* component = nullptr;
        int n = 0;         // coefficients; -1: evaluate the equation itself
        double c[8] = {};  // a0 .. a(n-1), kJ/kmol K^-k
    };
    void ReadTerm(Term& term, ComponentInfo* c);

    std::vector<plat::RequestComponent> m_request;
    std::vector<Term> m_terms;
    uint64_t m_generation = 0;
};

// S = sum x_p (a1 ln T + 2 a2 T + 1.5 a3 T^2 + 4/3 a4 T^3 + 1.25 a5 T^4 + s_p)
//     - R ln(P/101.325) - R sum x_p ln x_p.
class IdealGasEntropy : public Property {
public:
    explicit IdealGasEntropy(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// Cp = sum x_p (a1 + 2 a2 T + 3 a3 T^2 + 4 a4 T^3 + 5 a5 T^4).
class IdealGasCp : public Property {
public:
    explicit IdealGasCp(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// Cv = Cp - R; dependency IdealGasCp.
class IdealGasCv : public Property {
public:
    explicit IdealGasCv(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// A = H - T S - R T; dependencies IdealGasH, IdealGasEntropy.
class IdealGasHelmholtz : public Property {
public:
    explicit IdealGasHelmholtz(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// G = H - T S; dependencies IdealGasH, IdealGasEntropy.
class IdealGasGibbs : public Property {
public:
    explicit IdealGasGibbs(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// U = H - R T; dependency IdealGasH.
class IdealGasInternal : public Property {
public:
    explicit IdealGasInternal(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// ln f_p = ln(x_p P), x_p taken as at least 1e-30.
class IdealGasLnFugacity : public Property {
public:
    explicit IdealGasLnFugacity(RegProp* reg);
    void FinalizeProperty() override;
    void ReinitializeProperty() override;
    double* VectorCalc(PropertyInfo* info) override;

private:
    int m_size = 0;
};

// ln phi_p = 0.
class IdealGasLnFugCoeff : public Property {
public:
    explicit IdealGasLnFugCoeff(RegProp* reg);
    void FinalizeProperty() override;
    void ReinitializeProperty() override;
    double* VectorCalc(PropertyInfo* info) override;

private:
    int m_size = 0;
};

// 0.
class IdealGasJouleThomson : public Property {
public:
    explicit IdealGasJouleThomson(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// sqrt(-v^2 ((dP/dv)_T - T (dP/dT)_v^2/c_v)) from V, the molecular weight and
// Cv (dependencies IdealGasVolume, MolWeight, IdealGasCv); -32767.0 when the
// square is negative.
class IdealGasSpeedOfSound : public Property {
public:
    explicit IdealGasSpeedOfSound(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// 0.
class IdealGasGe : public Property {
public:
    explicit IdealGasGe(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};
