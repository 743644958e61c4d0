// The Peng-Robinson family: the cubic P = R T/(V - b) - a/(V^2 + 2 b V - b^2)
// (u = 2, w = -1; Peng and Robinson, Ind. Eng. Chem. Fundam. 15 (1976) 59)
// with Omega_a = 0.457235 and Omega_b = 0.077796, the 1978 slope m(omega) for
// heavy components, a water alpha of its own, effective critical constants of
// hydrogen and helium, temperature-dependent k_ij with water and with
// component 54, and default k_ij by pair class. Interaction-parameter set
// "pr", parameter 0 of each pair being k_ij.
//
// The family's own quantities are the mixture parameters; the other classes
// run the shared cubic bodies (CubicFamily.h), whose algebra
// for u = 2, w = -1 carries the Peng-Robinson logarithm
// ln((Z + (1 + sqrt 2) B)/(Z + (1 - sqrt 2) B))/(2 sqrt 2).
//
// Units: T in K, P in kPa, a in kPa (m3/kmol)^2, b in m3/kmol.
#pragma once
#include <vector>

#include "databases/IPInfo.h"
#include "models/eos/CubicFamily.h"

// The family's constants, key and own bodies, and its 52 registrations.
const CubicFamilyInfo& PengRobinsonFamily();

namespace plat {

// Omega_a R^2 and Omega_b R of the family (R = 8.31432).
constexpr double kPRacFactor = 31.607703158026467;  // 0.457235 R^2
constexpr double kPRbFactor = 0.6468208387200001;   // 0.077796 R

// The slope of the alpha function, sqrt(alpha) = 1 + m (1 - sqrt(Tr)):
// 0.37464 + 1.54226 w - 0.26992 w^2 below w = 0.49, the cubic
// 0.379642 + 1.48503 w - 0.164423 w^2 + 0.016666 w^3 from there on.
double PRSlope(double w);

// The default k_ij of a pair by its pair class (KijPairType), with the
// status it is stored with; j is the component of the higher case index,
// whose boiling point and density the class-2 correlation reads.
double PRDefaultKij(ComponentInfo* ci, ComponentInfo* cj, IPEstimationMethods& method);

}  // namespace plat

// Mixture energy parameter a(T, x) of the family (CubicAmix), k_ij from the
// set "pr". Fills the default k_ij when finalised and writes the
// temperature-dependent k_ij of water and of component 54 into the set,
// except over a value the user specified. Hydrogen and helium take their
// effective critical constants at each T.
//
// The temperature terms are kept between calls and formed again when the
// temperature or the request's components (a sub-list of the case, another
// order) change, the cross terms when a k_ij changes (CubicAmix::StandardMix),
// so that a regression that writes k_ij through GetBinaryAijArray at one
// temperature sees its trials.
//
// The result vector holds 2 nc doubles (nc of the case): by request
// position, entries 0 .. nc-1 hold a_ii(T) and entries nc .. 2 nc-1 hold
// S_i = sum_j x_j a_ij of the last composition, dA_i = 2 S_i/a.
class PR_amix : public CubicAmix {
public:
    explicit PR_amix(RegProp* reg);
    bool InitializeIPMatrix() override;

protected:
    double AlphaSlope(ComponentInfo* c) const override;
    void FinalizeTerms() override;
    void ClearTerms() override {}
    double Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) override {
        return StandardMix(info, rc, x);
    }
    void PureTerms(const std::vector<plat::RequestComponent>& rc, double T) override;
    void TemperatureKij(const std::vector<plat::RequestComponent>& rc, double T, int water, int c54) override;
};

// Covolume b(x) = sum x_i b_i with b_i = Omega_b R Tc/Pc (CubicBmix);
// hydrogen and helium take their effective constants at each T.
class PR_bmix : public CubicBmix {
public:
    explicit PR_bmix(RegProp* reg);
};

// ln phi_i = (Z - 1) b_i/b - ln(Z - B)
//            - (A/B) (2 S_i/a - b_i/b) ln((Z + (1 + sqrt 2) B)/(Z + (1 - sqrt 2) B))/(2 sqrt 2),
// the shared body (CubicLnPhi) on the root of its Z.
using PR_LnVapFugCoeff = CubicLnPhi;
using PR_LnLiqFugCoeff = CubicLnPhi;
using PR_LnStableFugCoeff = CubicLnPhi;
