// Liquid mixture viscosity (cP) by extended corresponding states with
// methane as the reference fluid (Ely and Hanley): each component is mapped
// onto the reference by its temperature shape factor from theta A and
// theta B and by the size factor from the ratio of saturated liquid
// densities; the mixture by one-fluid van der Waals rules. Pure water is
// handed to the IFC-67 viscosity.
//
// Dependencies: 0 the mixture liquid molar density (kmol/m3), 1 the
// saturated liquid density of one component, 2 the IFC-67 viscosity.
#pragma once
#include "framework/RequestComponent.h"
#include <vector>

#include "framework/Property.h"
#include "models/correlations/Theta.h"

class ComponentInfo;

namespace plat {

// Work state of a corresponding-states mixture: the components present
// (x > 1e-7), their constants and shape factors, and the mixture factors.
struct ViscosityMixture {
    struct Entry {
        ComponentInfo* component;
        int position;  // in the request
        double x, Tc, Pc, Vc, MW, w, thetaB;
        double sqrtF;  // sqrt(f_i)
        double h13;    // h_i^(1/3)
    };
    std::vector<Entry> e;
    double fx = 1.0, hx = 1.0;
    // Work arrays kept between calls: the request's components, the
    // composition set aside while one component is evaluated alone, S_i.
    std::vector<RequestComponent> request;
    std::vector<double> saved;
    std::vector<double> S;
    // h_x and f_x by the one-fluid rules from the entries' factors.
    void Mix();
    // S_i = sum_j x_j f_ij h_ij into S.
    void PairSums(std::vector<double>& S) const;
    // F_M = sum_i x_i sum_j x_j (f_ij M'_ij)^(1/2) h_ij^(4/3).
    double MassSum() const;
};

// Reads the request's components present; false when the request cannot be
// read or a constant is missing.
bool ReadViscosityMixture(PropertyInfo* info, ViscosityMixture& m);

// The start factors sqrt(f_i) and h_i^(1/3) of every entry from theta A and
// theta B and the component's saturated density by dependency costald,
// evaluated on the state holding the component alone. False when a density
// cannot be had.
bool StartFactors(PropertyInfo* info, Property* costald, double T, ViscosityMixture& m);

}  // namespace plat

// The frame the liquid and vapour corresponding-states viscosities share:
// the mixture's work state, the mapped factors f_x, h_x, M_x, Z_cx, X and the
// correction W that each model sets its own way, and the reference fluid's
// viscosity at the mapped state.
class CorrespondingStatesViscosity : public Property {
public:
    // The vapour model guards both exponentials of the dense-fluid term.
    CorrespondingStatesViscosity(RegProp* reg, bool vapour) : Property(reg), m_vapour(vapour) {}

protected:
    // Pure water (x > 0.999) goes to the IFC-67 viscosity, dependency 2, in
    // phase 1 (liquid) or 0 (vapour): true with that value stored in v, false
    // for any other mixture or an empty steam value.
    bool SteamViscosity(double T, double P, int phase, double& v);
    // h_x and f_x of the converged work state into the object, S_i into its
    // S and M_x from them.
    void MixtureFactors();
    // The mixture viscosity (cP) at molar density rho and T from the reference
    // fluid's at the mapped state, with the factors held; stored as the value.
    double MixtureViscosity(double rho, double T);

    const plat::ViscosityTable& m_table = plat::ViscosityReferenceTable();
    double m_fx = 1.0, m_hx = 1.0, m_Mx = 0.0, m_Zcx = 0.0, m_X = 0.0, m_W = 1.0;
    // The mixture's work state, kept so that a call allocates nothing.
    plat::ViscosityMixture m_mixture;

private:
    bool m_vapour;
};

class DROMILiqViscosity : public CorrespondingStatesViscosity {
public:
    explicit DROMILiqViscosity(RegProp* reg) : CorrespondingStatesViscosity(reg, false) {}
    double Calc(PropertyInfo* info) override;
};
