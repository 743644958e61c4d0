/*
 * Computes the second virial coefficient of a vapour mixture from component data and pair
 * parameters, and the dimer equilibrium when strongly associating components are present.
 * FinalizeProperty builds the temperature-independent pair tables, pure components first because
 * the cross pairs are mixed from them. Calc then runs Coefficients for the temperature and either
 * sums the pair coefficients over the composition or hands over to Chemical, which iterates the
 * true monomer fractions. The two routes fill different slots of m_result, so a reader must know
 * which one ran.
 */
#include "models/eos/VirialBmix.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "components/ComponentInfo.h"
#include "databases/IPInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Messages.h"

namespace {

constexpr double kEmpty = -32767.0;
constexpr double kR = 8.31432;
// eta above this marks an associating pair; 4.5 exactly marks a carboxylic acid.
constexpr double kAssociationEta = 4.49;
constexpr double kAcidEta = 4.5;
constexpr double kTiny = 1e-30;

// A missing value becomes 0, which is why pressure and density are tested for a positive number
// before they divide.
double Basic(ComponentInfo* c, FenwixEnums::TInd key) {
    const double v = c->BasicGet(key);
    return v == kEmpty ? 0.0 : v;
}

// Self-association constants of the acids with a published dimerisation
// equation log10 K (1/mmHg) = B/T - A.
struct AcidConstants {
    // For id 700 at 400 K, log10 K = 3083/400 - 10.743 = -3.036, so K is 9.2e-4 per mmHg; at 100
    // kPa Chemical turns that into about 0.69.
    long id;
    double B, A;
};
constexpr AcidConstants kAcids[] = {{700, 3083, 10.743}, {701, 3053, 10.8},   {702, 3166, 10.421},
                                    {704, 3316, 10.843}, {713, 3316, 10.843}, {706, 3040, 10.1},
                                    {707, 3040, 10.1},   {718, 3040, 10.1},   {708, 2993, 10.005},
                                    {711, 2943, 9.891},  {3391, 2792, 9.55},  {3425, 2741, 9.436}};

const AcidConstants* FindAcid(long id) {
    for (const AcidConstants& a : kAcids)
        if (a.id == id) return &a;
    return nullptr;
}

}  // namespace

Virial_Bmix::Virial_Bmix(RegProp* reg) : Property(reg) {}

Virial_Bmix::~Virial_Bmix() {
    Size(0);
}

void Virial_Bmix::Size(int n) {
    auto sized = [](std::vector<double>& v, size_t k) { v.assign(k, 0.0); };
    // m_nc keeps n itself, even below 1, when the arrays are empty. Idx uses m_nc as the row
    // length of the square tables, so both must change together.
    const size_t k = n >= 1 ? static_cast<size_t>(n) : 0;
    m_nc = n;
    for (std::vector<double>* v : {&m_wPrime, &m_z, &m_zPrev, &m_S}) sized(*v, k);
    for (std::vector<double>* v : {&m_sigma3, &m_muStar, &m_eps, &m_eta, &m_bF, &m_bD, &m_dBD, &m_K})
        sized(*v, k * k);
    m_acid.assign(k, 0);
    m_result.assign(k ? 3 * (k + 1) : 0, 0.0);
    m_components.assign(k, nullptr);
}

void Virial_Bmix::PureParameters(int i, ComponentInfo* c) {
    const size_t ii = Idx(i, i);
    const double w = m_wPrime[static_cast<size_t>(i)];
    const double eta = m_eta[ii];
    // Association lowers the energy parameter: at w = 0 this is 0.748 - 0.2 eta, negative once eta
    // exceeds 3.74.
    const double shape = 0.748 + 0.91 * w - 0.4 * eta / (2.0 + 20.0 * w);
    if (static_cast<int>(c->FamilyGet()) == 1) {
        const double liqden = Basic(c, FenwixEnums::StdLiquidDensity);
        m_sigma3[ii] = liqden > 0.0 ? Basic(c, FenwixEnums::MolecularWeight) / liqden : 0.0;
        m_eps[ii] = 1000.0 * shape;
        // No dipole term for this family: its reduced dipole is 0.
        m_muStar[ii] = 0.0;
        return;
    }
    const double tc = Basic(c, FenwixEnums::CriticalTemperature);
    const double pc = Basic(c, FenwixEnums::CriticalPressure);
    const double mu = Basic(c, FenwixEnums::DipoleMoment);
    // sigma' = (2.44 - w')(1.0133 Tc/Pc)^(1/3) with Pc in atm.
    const double sigma3 = std::pow(2.44 - w, 3) * (1.0133 * 101.325 * tc / (pc > 0.0 ? pc : 1.0));
    const double epsPrime = std::min(tc, 1000.0) * shape;
    double xi = 0.0;
    if (mu >= 1.45) {
        xi = 17941000.0 * std::pow(mu, 4) / (sigma3 * sigma3 * tc * epsPrime * (2.882 - 1.882 * w / (0.03 + w)));
        xi = std::max(xi, -1.0);
    }
    const double c1 = (16.0 + 400.0 * w) / (10.0 + 400.0 * w);
    const double c2 = 3.0 / (10.0 + 400.0 * w);
    m_sigma3[ii] = sigma3 * (1.0 + c2 * xi);
    m_eps[ii] = epsPrime * (1.0 - c1 * xi * (1.0 - (1.0 + c1) * xi / 2.0));
    m_muStar[ii] = m_eps[ii] * m_sigma3[ii] != 0.0 ? 7243.8 * mu * mu / (m_eps[ii] * m_sigma3[ii]) : 0.0;
    // A negative energy means eta is too large. The sign changes at eta = 2.5 (0.748 + 0.91 w)(2 +
    // 20 w), and the message reports 99 % of that limit, 3.70 against 3.74 at w = 0. Eta is
    // cleared here and in the parameter set, ready for the second pass in FinalizeProperty.
    if (m_eps[ii] < 0.0) {
        ErrorMsg("badVirialParameters", 2.475 * (0.748 + 0.91 * w) * (2.0 + 20.0 * w));
        m_eta[ii] = 0.0;
        if (IPInfo* ip = GetIPInfo()) ip->PutKij(i, i, 0, 0.0, IPMethodUserSpecified);
    }
}

void Virial_Bmix::FinalizeProperty() {
    if (m_finalized) return;
    ComponentManager* cm = GetComponentManager();
    IPInfo* ip = plat::CaseIPSet(cm, GetIPName() ? GetIPName() : "virial");
    const int n = plat::CaseComponentCount(cm);
    // A set that covers too few components or holds no parameter is dropped, and eta is then 0 for
    // every pair.
    SetIPInfo(ip && ip->GetNComponents() >= n && ip->GetVectorLength() >= 1 ? ip : nullptr);
    Size(n);
    m_associationPresent = false;
    if (n < 1) return;
    for (int i = 0; i < n; ++i) {
        m_components[static_cast<size_t>(i)] = plat::CaseComponentAt(cm, i);
        if (!m_components[static_cast<size_t>(i)]) {
            // The case's list and its components disagree: nothing can be calculated.
            Size(0);
            return;
        }
    }
    for (int i = 0; i < n; ++i) {
        // A radius of gyration of 3 gives w' = 0.0181 + 0.1886 - 0.0369 = 0.170; a missing one
        // gives 0.
        const double rd = Basic(m_components[static_cast<size_t>(i)], FenwixEnums::RadiusOfGyration);
        m_wPrime[static_cast<size_t>(i)] = 0.006026 * rd + 0.02096 * rd * rd - 0.001366 * rd * rd * rd;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            double eta = GetIPInfo() ? GetIPInfo()->GetKij(i, j, 0) : 0.0;
            if (eta < 0.0) eta = 0.0;  // also the empty value
            m_eta[Idx(i, j)] = m_eta[Idx(j, i)] = eta;
        }
    // Twice, so that a component whose energy parameter came out negative is
    // recomputed without its association parameter.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) PureParameters(i, m_components[static_cast<size_t>(i)]);
    // Done after both passes, so that an eta cleared for a negative energy does not count. Pairs
    // of different components count too.
    for (double eta : m_eta)
        if (eta > kAssociationEta) m_associationPresent = true;

    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < i; ++j) {
            const double w = 0.5 * (m_wPrime[static_cast<size_t>(i)] + m_wPrime[static_cast<size_t>(j)]);
            const double ei = m_eps[Idx(i, i)], ej = m_eps[Idx(j, j)];
            double sigma3 = std::sqrt(m_sigma3[Idx(i, i)] * m_sigma3[Idx(j, j)]);
            // For equal energies the two terms add up to the common value: ei = ej = 200 gives 140
            // + 60 = 200.
            const double epsPrime = 0.7 * std::sqrt(ei * ej) + 0.6 / (1.0 / ei + 1.0 / ej);
            const double mui = Basic(m_components[static_cast<size_t>(i)], FenwixEnums::DipoleMoment);
            const double muj = Basic(m_components[static_cast<size_t>(j)], FenwixEnums::DipoleMoment);
            double xi = 0.0;
            const bool iZero = mui < 1e-6, jZero = muj < 1e-6;
            // Applies only to a non-polar component paired with a strongly polar one: dipoles of 0
            // and 3.9 qualify, 1 and 3.9 do not. q is the non-polar partner, whose size and energy
            // enter.
            if (iZero != jZero && std::max(mui, muj) >= 2.5) {
                const int q = iZero ? i : j;
                const double mup = iZero ? muj : mui;
                xi = mup * mup * std::pow(m_eps[Idx(q, q)], 2.0 / 3.0) * std::pow(m_sigma3[Idx(q, q)], 4.0 / 3.0) /
                     (sigma3 * sigma3 * epsPrime);
            }
            sigma3 *= 1.0 - 3.0 * xi / (10.0 + 400.0 * w);
            const double eps = epsPrime * (1.0 + xi * (16.0 + 400.0 * w) / (10.0 + 400.0 * w));
            const double muStar = 7243.8 * mui * muj / (eps * sigma3);
            m_sigma3[Idx(i, j)] = m_sigma3[Idx(j, i)] = sigma3;
            m_eps[Idx(i, j)] = m_eps[Idx(j, i)] = eps;
            m_muStar[Idx(i, j)] = m_muStar[Idx(j, i)] = muStar;
        }
    }
    m_finalized = true;
}

void Virial_Bmix::ReinitializeProperty() {
    // FinalizeProperty returns at once while the flag is set, so it is cleared to force the
    // rebuild. If the rebuild gives up, m_nc is below 1 and CaseComposition refuses requests.
    m_finalized = false;
    FinalizeProperty();
    m_finalized = true;
}

bool Virial_Bmix::CaseComposition(PropertyInfo* info, std::vector<double>& x, std::vector<int>& index) const {
    if (!info || m_nc < 1) return false;
    std::vector<plat::RequestComponent>& rc = m_request;
    if (!plat::RequestComponents(info, m_nc, rc)) return false;
    const double* xr = info->GetComposition();
    if (!xr) return false;
    x.assign(static_cast<size_t>(m_nc), 0.0);
    index.resize(rc.size());
    for (size_t p = 0; p < rc.size(); ++p) {
        index[p] = rc[p].caseIndex;
        // Added, not assigned: request positions that map to the same component are summed, 0.2
        // and 0.3 giving 0.5.
        x[static_cast<size_t>(rc[p].caseIndex)] += xr[p];
    }
    return true;
}

bool Virial_Bmix::Association(const double* x) const {
    // The answer decides which slots of m_result are current, so Calc and the readers of Result()
    // have to use the same test.
    if (!m_associationPresent || !x) return false;
    for (int i = 0; i < m_nc; ++i)
        for (int j = 0; j <= i; ++j)
            if (m_eta[Idx(i, j)] > kAssociationEta && x[i] > kTiny && x[j] > kTiny) return true;
    return false;
}

void Virial_Bmix::Coefficients(double T, bool association) {
    for (int i = 0; i < m_nc; ++i) {
        for (int j = 0; j <= i; ++j) {
            const size_t ij = Idx(i, j);
            const double eps = m_eps[ij], eta = m_eta[ij], muStar = m_muStar[ij];
            const double b0 = 1.26184 * m_sigma3[ij];
            const double w = 0.5 * (m_wPrime[static_cast<size_t>(i)] + m_wPrime[static_cast<size_t>(j)]);
            const double Tstar = T / eps;
            const double u = 1.0 / Tstar - 1.6 * w;
            // Effective dipole in three ranges: 0.03 stays 0.03, 0.1 becomes 0, 1.0 becomes 0.75.
            const double mup = muStar < 0.04 ? muStar : (muStar < 0.25 ? 0.0 : muStar - 0.25);
            const double free = b0 *
                                (0.94 - 1.47 * u - 0.85 * u * u + 1.015 * u * u * u -
                                 mup * (0.74 - 3.0 * u + 2.1 * u * u + 2.1 * u * u * u)) /
                                1000.0;
            const double A = -0.3 - 0.05 * muStar;
            const double dH = 1.99 + 0.2 * muStar * muStar;
            const double bound = b0 * A * std::exp(dH / Tstar);
            // The correlation for E changes at the association limit. With eta = 0 both E and ex
            // are 1, so chem is exactly 0 and only the bound part remains in m_bD.
            const double E = eta <= kAssociationEta ? std::exp(eta * (650.0 / (eps + 300.0) - 4.27))
                                                    : std::exp(eta * (42800.0 / (eps + 22400.0) - 4.27));
            const double ex = std::exp(1500.0 * eta / T);
            const double chem = b0 * E * (1.0 - ex);
            // Temperature derivative of the bound and chemical parts.
            const double dBound = bound * (-dH * eps / (T * T));
            const double dChem = b0 * E * ex * 1500.0 * eta / (T * T);
            m_bF[ij] = m_bF[Idx(j, i)] = free;
            m_bD[ij] = m_bD[Idx(j, i)] = (bound + chem) / 1000.0;
            m_dBD[ij] = m_dBD[Idx(j, i)] = association ? (dBound + dChem) / 1000.0 : 0.0;
        }
    }
}

// Works in three stages: constants from the pair coefficients, a starting guess from each pair
// taken alone, then damped substitution. Coefficients must have run at the same T with association
// true, or the enthalpy term would use the wrong derivatives.
double Virial_Bmix::Chemical(double T, double P, const std::vector<double>& x) {
    const int n = m_nc;
    const double prt = P / (kR * T);
    for (int i = 0; i < n; ++i) {
        m_z[static_cast<size_t>(i)] = x[static_cast<size_t>(i)];
        m_acid[static_cast<size_t>(i)] =
            m_eta[Idx(i, i)] == kAcidEta ? m_components[static_cast<size_t>(i)]->IdGet() : 0;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j <= i; ++j) {
            const double bii = m_bF[Idx(i, i)], bjj = m_bF[Idx(j, j)], bij = m_bF[Idx(i, j)];
            // Dimers form only where the bound part is negative; a positive one is cut to 0. The
            // factor 2 belongs to unlike pairs, and the diagonal is halved further down.
            m_K[Idx(i, j)] = std::max(0.0, -2.0 * prt * m_bD[Idx(i, j)] * std::exp((bii + bjj - bij) * prt));
        }
        m_result[static_cast<size_t>(n + i)] = m_bF[Idx(i, i)];
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < i; ++j) {
            const double K = m_K[Idx(i, j)];
            if (K < 0.5) continue;
            const double xi = x[static_cast<size_t>(i)], xj = x[static_cast<size_t>(j)];
            double zi, zj;
            // The scarcer partner is worked out first, as if the other were all monomer. With xi =
            // 0.2, xj = 0.8 and K = 10, zi = 0.2/9 = 0.022 and zj = 0.8/1.222 = 0.65.
            if (xi < xj) {
                zi = xi / (xj * K + 1.0);
                zj = xj / (zi * K + 1.0);
            } else {
                zj = xj / (K * xi + 1.0);
                zi = xi / (zj * K + 1.0);
            }
            m_z[static_cast<size_t>(i)] = std::min(m_z[static_cast<size_t>(i)], zi);
            m_z[static_cast<size_t>(j)] = std::min(m_z[static_cast<size_t>(j)], zj);
        }
    for (int i = 0; i < n; ++i) {
        double& K = m_K[Idx(i, i)];
        const AcidConstants* acid = m_acid[static_cast<size_t>(i)] ? FindAcid(m_acid[static_cast<size_t>(i)]) : nullptr;
        // The published constants are per mmHg; P is converted from kPa.
        K = acid ? std::pow(10.0, acid->B / T - acid->A) * 7.5006 * P : K / 2.0;
        const double xi = x[static_cast<size_t>(i)];
        // Root of z + 2 K z^2 = x, the balance of a component that pairs only with itself: K = 10
        // and x = 1 give (9 - 1)/40 = 0.2. The limit also avoids dividing by K = 0.
        if (K >= 0.5)
            m_z[static_cast<size_t>(i)] = std::min(m_z[static_cast<size_t>(i)], (std::sqrt(8.0 * K * xi + 1.0) - 1.0) / (4.0 * K));
    }
    m_zPrev = m_z;

    double D = 1.0;
    bool converged = false;
    for (int pass = 0; pass < 20 && !converged; ++pass) {
        D = 1.0;
        for (int i = 0; i < n; ++i) {
            const size_t si = static_cast<size_t>(i);
            m_z[si] = 0.2 * m_zPrev[si] + 0.8 * m_z[si];
            m_zPrev[si] = m_z[si];
            double S = 0.0;
            for (int j = 0; j <= i; ++j) S += m_K[Idx(i, j)] * m_z[static_cast<size_t>(j)];
            // The diagonal falls in both loops, because a dimer of like molecules takes two of
            // them. The half in D then counts each dimer once.
            for (int j = i; j < n; ++j) S += m_K[Idx(j, i)] * m_z[static_cast<size_t>(j)];
            m_S[si] = S;
            m_result[static_cast<size_t>(2 * n + i)] = S;
            D += 0.5 * m_z[si] * S;
        }
        m_result[static_cast<size_t>(3 * n + 1)] = D;
        converged = true;
        for (int i = 0; i < n; ++i) {
            const size_t si = static_cast<size_t>(i);
            // The next step solves the balance x_i = z_i (1 + S_i) / D for z_i. Its change is
            // judged relative to x, so traces are passed over.
            if (x[si] < kTiny) continue;
            m_z[si] = x[si] * D / (1.0 + m_S[si]);
            if (std::fabs(m_z[si] - m_zPrev[si]) / x[si] > 0.005) converged = false;
        }
    }
    // After this message the values of the last pass are still used.
    if (!converged) std::printf("\nFugacity Calculations Failed to Converge");

    // Each term follows from K being proportional to B_D / T, which gives R T^2 dlnK/dT = -R T (1
    // - T B_D' / B_D). A zero B_D cannot divide and is skipped.
    double Ha = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) {
            const double bD = m_bD[Idx(i, j)];
            if (bD == 0.0) continue;
            Ha += m_z[static_cast<size_t>(i)] * m_K[Idx(i, j)] * m_z[static_cast<size_t>(j)] *
                  (1.0 - T * m_dBD[Idx(i, j)] / bD);
        }
    m_result[static_cast<size_t>(3 * n + 2)] = -(kR * T / D) * Ha;

    double B = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) B += x[static_cast<size_t>(i)] * m_bF[Idx(i, j)] * x[static_cast<size_t>(j)];
    return B;
}

double Virial_Bmix::Calc(PropertyInfo* info) {
    if (!info) return kEmpty;
    SetVariable(info);
    FinalizeProperty();
    std::vector<double>& x = m_x;
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    if (T <= 0.0 || !CaseComposition(info, x, m_index)) return kEmpty;
    const bool association = Association(x.data());
    Coefficients(T, association);
    if (association) return Chemical(T, P, x);
    double B = 0.0;
    for (int i = 0; i < m_nc; ++i) {
        double r = 0.0;
        for (int j = 0; j < m_nc; ++j) r += Pair(i, j) * x[static_cast<size_t>(j)];
        // Kept for the fugacity coefficients, which need 2 r_i - B. The slots of the associating
        // case still hold what an earlier call left there.
        m_result[static_cast<size_t>(i)] = r;
        B += x[static_cast<size_t>(i)] * r;
    }
    return B;
}

RegisterProperty<Virial_Bmix> r_Virial_Bmix("Virial_Bmix");
