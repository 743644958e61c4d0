// The Zudkevitch-Joffe family: the Redlich-Kwong cubic
// P = R T/(V - b) - a(T)/(V (V + b)) (u = 1, w = 0) with a temperature function
// alpha_i(T) of each component taken from its own vapour-pressure equation, so
// that the cubic follows the component's vapour pressure (Zudkevitch and
// Joffe, AIChE J. 16 (1970) 112). Interaction-parameter set "zj", parameter 0
// of each pair being k_ij.
//
// Units: T in K, P in kPa, a in kPa (m3/kmol)^2, b in m3/kmol.
#pragma once
#include <optional>
#include <vector>

#include "models/eos/CubicFamily.h"

// The family's constants, key and own bodies, and its 52 registrations.
const CubicFamilyInfo& ZudkevitchJoffeFamily();

namespace plat {

// ln P (P in kPa) of the component's vapour-pressure equation
// ln P = A + B/(C + T) + D ln T + E T^F (an empty coefficient counts as 0),
// valid from Tlo = max(lower bound, 0) to Thi = max(min(0.9 Tc, upper bound),
// Tlo + 1). Below Tlo it goes on linear in 1/T with the slope at Tlo; above
// Thi it goes on as ln P = c1 + L/(T + C') through the point and the slope at
// Thi and through the critical point. sigma: d ln P/d ln T of that extension
// at Tc when T is above Thi, left as it is otherwise.
double ZJLnVapourPressure(ComponentInfo* c, double T, double& sigma);

// alpha(T) of a component: from the reduced vapour pressure below Tc, from
// the slope of the extension at Tc from Tc on.
double ZJAlpha(ComponentInfo* c, double T);

// What the two functions above read of a component (its critical constants,
// acentric factor, the vapour-pressure equation's form, coefficients and
// bounds), read once: the family asks for alpha at every evaluation of a,
// and reading the equation anew each time is most of a flash's cost.
class ZJVapourPressure {
public:
    explicit ZJVapourPressure(ComponentInfo* c);
    double LnP(double T, double& sigma) const;
    double Alpha(double T) const;

private:
    double AlphaAt(double T) const;
    double EquationLnP(double T) const;
    double EquationSlope(double T) const;
    ComponentInfo* m_c;
    bool m_antoine;
    double m_A, m_B, m_C, m_D, m_E, m_F;
    double m_tc, m_pc, m_w, m_lo, m_hi;
    // The last temperature asked and its alpha (a Wagner equation is
    // evaluated through the component, and a flash asks at one T many times).
    mutable double m_lastT = -1.0, m_lastAlpha = 0.0;
};

}  // namespace plat

// Mixture energy parameter a(T, x) of the family (CubicAmix), k_ij from the
// set "zj": a_ij = (1 - k_ij) sqrt(a_c,i a_c,j alpha_i alpha_j), formed anew at
// every call. There is no alpha slope (Slope gives 0).
//
// The result vector holds 2 nc doubles: by request position, entries
// 0 .. nc-1 hold a_ii(T) and entries nc .. 2 nc-1 hold S_i = sum_j x_j a_ij.
class ZJ_amix : public CubicAmix {
public:
    explicit ZJ_amix(RegProp* reg);
    // Defaults by pair class: water and a hydrocarbon 0.5 for ids 1 and 2,
    // else 0.48 (method 6); class 2 from the boiling point and API gravity
    // of the component of the higher index (method 15); others 0 (method 7).
    // The diagonal is 0 with method 5.
    bool InitializeIPMatrix() override;

protected:
    double AlphaSlope(ComponentInfo*) const override { return 0.0; }
    void FinalizeTerms() override;
    void ClearTerms() override { m_vapourPressure.clear(); }
    double Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) override;

private:
    // Each case component's vapour-pressure data, read at its first use
    // after the family is finalized.
    std::vector<std::optional<plat::ZJVapourPressure>> m_vapourPressure;
};

// Covolume b(x) = sum x_i b_i with b_i = Omega_b R Tc/Pc (CubicBmix), the
// components' own constants at every T.
class ZJ_bmix : public CubicBmix {
public:
    explicit ZJ_bmix(RegProp* reg);
};

// ln phi_i = (b_i/b)(Z - 1) - ln(Z - B) - (A/B)(2 S_i/a - b_i/b) ln(1 + B/Z),
// the shared body (CubicLnPhi) on the root of its Z.
using ZJ_LnVapFugCoeff = CubicLnPhi;
using ZJ_LnLiqFugCoeff = CubicLnPhi;
using ZJ_LnStableFugCoeff = CubicLnPhi;
