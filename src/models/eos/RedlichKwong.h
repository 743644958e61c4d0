// The Redlich-Kwong family: P = R T/(V - b) - a/(V (V + b)) (u = 1, w = 0;
// Redlich and Kwong, Chem. Rev. 44 (1949) 233) with a_i = Omega_a R^2
// Tc^2.5/(Pc sqrt(T)), Omega_a = 0.42747 and Omega_b = 0.08664. Default k_ij
// are 0; interaction-parameter set "rk", parameter 0 of each pair being k_ij.
//
// The family's own quantities are the mixture parameters; the other classes
// run the shared cubic bodies (CubicFamily.h), whose algebra for u = 1,
// w = 0 carries the Redlich-Kwong logarithm ln(1 + B/Z).
//
// Units: T in K, P in kPa, a in kPa (m3/kmol)^2, b in m3/kmol.
#pragma once
#include <vector>

#include "models/eos/CubicFamily.h"

// The family's constants, key and own bodies, and its 52 registrations.
const CubicFamilyInfo& RedlichKwongFamily();

namespace plat {

// Omega_a R^2 and Omega_b R of the Redlich-Kwong form (R = 8.31432), shared
// by the Soave and Zudkevitch-Joffe families.
constexpr double kRKacFactor = 29.55011070666413;  // 0.42747 R^2
constexpr double kRKbFactor = 0.7203526848;        // 0.08664 R

}  // namespace plat

// Mixture energy parameter a(T, x) of the family (CubicAmix), k_ij from the
// set "rk": a_ij = (1 - k_ij) sqrt(a_i a_j) with a_i = Omega_a R^2 Tc^2.5/(Pc
// sqrt(T)), i.e. sqrt(alpha_i) = Tr^-0.25 on a_c = Omega_a R^2 Tc^2/Pc.
// Hydrogen and helium take their effective critical constants at each T.
// Everything is formed again at every call.
//
// The result vector holds 2 nc doubles (nc of the case): by request
// position, entries 0 .. nc-1 hold a_i(T) and entries nc .. 2 nc-1 hold
// S_i = sum_j x_j a_ij of the last composition. ln phi reads
// dA_i = 2 S_i/a, the composition derivative of this a; without k_ij it
// equals the classical 2 sqrt(a_i/a), and with k_ij it stays the derivative
// of the a the family uses.
class RK_amix : public CubicAmix {
public:
    explicit RK_amix(RegProp* reg);
    // Every empty pair becomes 0 (method 7); stored values stay.
    bool InitializeIPMatrix() override;

protected:
    double AlphaSlope(ComponentInfo*) const override { return 0.0; }
    void FinalizeTerms() override;
    void ClearTerms() override {}
    double Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) override;
};

// Covolume b(x) = sum x_i b_i with b_i = Omega_b R Tc/Pc (CubicBmix);
// hydrogen and helium take their effective constants at each T.
class RK_bmix : public CubicBmix {
public:
    explicit RK_bmix(RegProp* reg);
};

// ln phi_i = (b_i/b)(Z - 1) - ln(Z - B) - (A/B)(2 S_i/a - b_i/b) ln(1 + B/Z),
// the shared body (CubicLnPhi) on the root of its Z.
using RK_LnVapFugCoeff = CubicLnPhi;
using RK_LnLiqFugCoeff = CubicLnPhi;
using RK_LnStableFugCoeff = CubicLnPhi;
