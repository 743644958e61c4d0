// The Soave-Redlich-Kwong family: P = R T/(V - b) - a(T)/(V (V + b))
// (u = 1, w = 0; Soave, Chem. Eng. Sci. 27 (1972) 1197) with
// sqrt(alpha) = 1 + m (1 - sqrt(Tr)), m = 0.48 + 1.57 w - 0.17 w^2, a water
// alpha of its own, effective critical constants of hydrogen and helium,
// temperature-dependent k_ij with water and with component 54, and the
// default k_ij by pair class of the Peng-Robinson family. Interaction-parameter
// set "srk", parameter 0 of each pair being k_ij.
//
// Units: T in K, P in kPa, a in kPa (m3/kmol)^2, b in m3/kmol.
#pragma once
#include <vector>

#include "models/eos/CubicFamily.h"

// The family's constants, key and own bodies, and its 52 registrations.
const CubicFamilyInfo& SoaveRedlichKwongFamily();

namespace plat {

// Soave's slope of sqrt(alpha): 0.48 + 1.57 w - 0.17 w^2.
double SRKSlope(double w);

}  // namespace plat

// Mixture energy parameter a(T, x) of the family (CubicAmix), k_ij from the
// set "srk". The acentric factor of the slope is the component's own for
// ids from 1000 on and from 16 on, 0.32445 for water (whose slope is then
// replaced by 0.8978478 and whose sqrt(alpha) starts from 1.017803), 0 for
// hydrogen and helium and the SRK acentric factor for the other ids below 16.
//
// At each temperature change (or a change of the request's components or of
// a k_ij of its pairs) the temperature terms are formed again; when T or the
// components change, the k_ij of water with every component of the request
// and of component 54 with the aromatics are first written into the set
// (method 15), replacing what it held for those pairs except a value the
// user specified, which stands at every temperature.
// Hydrogen and helium take their effective critical constants at each T.
//
// The result vector holds 2 nc doubles: by request position, entries
// 0 .. nc-1 hold a_ii(T) and entries nc .. 2 nc-1 hold S_i = sum_j x_j a_ij.
class SRK_amix : public CubicAmix {
public:
    explicit SRK_amix(RegProp* reg);
    // The Peng-Robinson family's defaults by pair class.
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
class SRK_bmix : public CubicBmix {
public:
    explicit SRK_bmix(RegProp* reg);
};

// ln phi_i = (b_i/b)(Z - 1) - ln(Z - B) - (A/B)(2 S_i/a - b_i/b) ln(1 + B/Z),
// the shared body (CubicLnPhi) on the root of its Z.
using SRK_LnVapFugCoeff = CubicLnPhi;
using SRK_LnLiqFugCoeff = CubicLnPhi;
using SRK_LnStableFugCoeff = CubicLnPhi;
