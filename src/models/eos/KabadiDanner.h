// The Kabadi-Danner family: the Soave cubic (u = 1, w = 0) with Kabadi and
// Danner's treatment of water-hydrocarbon mixtures (Ind. Eng. Chem. Process
// Des. Dev. 24 (1985) 537): a water alpha in Tr^0.8, an extra attraction
// x_w^2 sum x_i G_i (1 - Tr,w^0.8) between water and hydrocarbons, and water
// k_ij from the Watson characterisation factor of the hydrocarbon.
//
// The family's own quantities are the mixture parameters; the other 50
// classes of the family run the shared cubic bodies (CubicFamily.h).
#pragma once
#include <vector>

#include "databases/IPInfo.h"
#include "models/eos/CubicFamily.h"

// The family's constants, key and own bodies, and its 52 registrations.
const CubicFamilyInfo& KabadiDannerFamily();

// Mixture energy parameter a(T, x) of the family (CubicAmix), k_ij from the
// set "kd", plus the water term x_w^2 sum_i x_i a''_wi: fills the default k_ij
// when finalised and writes the water k_ij of the current temperature at
// every Calc. Its container holds, per request position, block 1 a_ii(T),
// block 2 S_i = sum_j a_ij x_j and block 3 the water term a''_wi, each block as
// long as the case's component count.
class KD_amix : public CubicAmix {
public:
    explicit KD_amix(RegProp* reg);
    bool InitializeIPMatrix() override;
    // dA_i = (2 S_i + d(x_w^2 sum_j x_j a''_wj)/dx_i)/a.
    bool CompositionDerivatives(PropertyInfo* info, int n, double a, double* dA) const override;

    // The water k_ij of a hydrocarbon with normal boiling point TbK and
    // specific gravity SG: from the Watson factor K = (1.8 Tb)^(1/3)/SG,
    // 0.315 below K = 10.5, 0.5 above 13.5, linear between.
    static double WatsonWaterKij(double TbK, double SG);

protected:
    double AlphaSlope(ComponentInfo* c) const override;
    void FinalizeTerms() override;
    void ClearTerms() override;
    double Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) override;

private:
    std::vector<double> m_G;   // group term times 1013.25
    std::vector<double> m_aw;  // a''_wi
    std::vector<double> m_S;   // S_i of the last request, by request position
    // The request's components, kept so that a call allocates nothing.
    mutable std::vector<plat::RequestComponent> m_request;
};

// Covolume b(x) = sum x_i b_i (CubicBmix); hydrogen and helium take their
// effective critical constants at each T.
class KD_bmix : public CubicBmix {
public:
    explicit KD_bmix(RegProp* reg);
};

// ln phi_i of the root of its Z, with the composition derivative of the water
// term: the shared body (CubicLnPhi).
using KD_LnVapFugCoeff = CubicLnPhi;
using KD_LnLiqFugCoeff = CubicLnPhi;
using KD_LnStableFugCoeff = CubicLnPhi;
