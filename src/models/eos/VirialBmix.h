// Second virial coefficient of a vapour mixture by the Hayden-O'Connell
// correlation (Ind. Eng. Chem. Process Des. Dev. 14 (1975) 209), with
// dimerisation of strongly associating components (carboxylic acids) by
// chemical theory. Virial_Bmix does the work; the classes of VirialQuantities.h
// turn its result into fugacity coefficients, volume and energies.
//
// Units: T in K, P in kPa, B in m3/kmol, R = 8.31432 kJ/(kmol K); dipole
// moments in debye, radius of gyration in angstrom. The interaction parameter
// of the set "virial" (parameter 0 of the pair, symmetric) is the
// association/solvation parameter eta_ij; negative values count as 0.
#pragma once
#include <vector>

#include "framework/Property.h"

class ComponentInfo;

// Calc gives the mixture coefficient B at the state and fills the result
// vector of 3(n + 1) doubles (n components of the case, case order):
//   0 .. n-1    sum_j B_ij x_j (no association);
//   n .. 2n-1   the pure free coefficients B_F,ii (association);
//   2n .. 3n-1  the sums S_i of the dimerisation constants (association);
//   3n + 1      the normaliser D and 3n + 2 the association enthalpy term.
// With association B is the free part only and the dimers enter through
// D and S_i.
class Virial_Bmix : public Property {
public:
    explicit Virial_Bmix(RegProp* reg);
    ~Virial_Bmix() override;

    void FinalizeProperty() override;
    void ReinitializeProperty() override;
    double Calc(PropertyInfo* info) override;

    // The request's composition spread over the case's components (0 for a
    // component the request does not hold) and the case index of each
    // request position; false when the request does not fit the case.
    bool CaseComposition(PropertyInfo* info, std::vector<double>& x, std::vector<int>& index) const;
    // True when association is present and some pair j <= i with eta_ij >
    // 4.49 has both mole fractions above 1e-30 (x in case order).
    bool Association(const double* x) const;

    int NC() const { return m_nc; }
    const std::vector<double>& Result() const { return m_result; }
    double Eta(int i, int j) const { return m_eta[Idx(i, j)]; }
    double Sigma3(int i, int j) const { return m_sigma3[Idx(i, j)]; }
    double Epsilon(int i, int j) const { return m_eps[Idx(i, j)]; }
    double ReducedDipole(int i, int j) const { return m_muStar[Idx(i, j)]; }
    double NonPolarAcentric(int i) const { return m_wPrime[static_cast<size_t>(i)]; }
    // The pair coefficient of the last Calc (free plus bound parts), m3/kmol.
    double Pair(int i, int j) const { return m_bF[Idx(i, j)] + m_bD[Idx(i, j)]; }
    // The dimerisation constant of the last Calc (lower triangle).
    double K(int i, int j) const { return m_K[Idx(i, j)]; }
    // The true monomer fraction of the last associating Calc.
    double Monomer(int i) const { return m_z[static_cast<size_t>(i)]; }

private:
    size_t Idx(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(m_nc) + static_cast<size_t>(j); }
    // Frees what is held and sizes every array to n (nothing for n < 1).
    void Size(int n);
    void PureParameters(int i, ComponentInfo* c);
    // Free, bound and chemical parts of every pair at T.
    void Coefficients(double T, bool association);
    double Chemical(double T, double P, const std::vector<double>& x);

    bool m_finalized = false;
    int m_nc = -32767;
    // Work arrays of the per-call path, kept so that a call allocates nothing.
    mutable std::vector<plat::RequestComponent> m_request;
    std::vector<double> m_x;
    std::vector<int> m_index;
    bool m_associationPresent = false;
    std::vector<ComponentInfo*> m_components;
    std::vector<double> m_wPrime;
    std::vector<double> m_sigma3, m_muStar, m_eps, m_eta, m_bF, m_bD, m_dBD, m_K;
    std::vector<double> m_z, m_zPrev, m_S;
    std::vector<long> m_acid;
    std::vector<double> m_result;
};
