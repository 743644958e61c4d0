// The Peng-Robinson package as a case gets it: the component manager reads
// "preos" (every volume from the equation) from the shipped catalogue and
// builds it over methane, ethane,
// propane, n-butane, nitrogen and carbon dioxide from the project's component
// databank, with the project's own "pr" interaction parameters (pr.DAT).
// Every major property the record gives the phases is checked at a vapour and
// a liquid state against the thermodynamic identities and the numerical
// derivatives they must equal.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "models/eos/CubicFamily.h"

using namespace FenwixEnums;

namespace {

constexpr double R = 8.31432;

// Databank ids (component_ids.csv): methane, ethane, propane, n-butane,
// nitrogen, carbon dioxide.
constexpr long kMixture[] = {1, 2, 3, 5, 13, 14};

class PengRobinsonPackage : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_cm = std::make_unique<ComponentManager>(nullptr);
        for (long id : kMixture) ASSERT_TRUE(m_cm->AddComponent(static_cast<int>(id), 0)) << id;
        m_package = m_cm->GetPP(Text("preos"));
        ASSERT_NE(m_package, nullptr);
        ASSERT_TRUE(m_package->IsUsable());
        m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
    }
    void TearDown() override {
        m_info.reset();
        m_cm.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }

    PropertyInfo& State(double T, double P, const std::vector<double>& x) {
        m_info->SetTemperature(T);
        m_info->SetPressure(P);
        double sum = 0.0;
        for (double v : x) sum += v;
        for (size_t i = 0; i < x.size(); ++i) m_info->GetComposition()[i] = x[i] / sum;
        return *m_info;
    }
    double Get(Phases phase, MajorProperty mp) {
        Property* p = m_package->GetMajorProp(phase, mp);
        return p ? p->Calc(m_info.get()) : -32767.0;
    }
    std::vector<double> GetVector(Phases phase, MajorProperty mp) {
        Property* p = m_package->GetMajorProp(phase, mp);
        const double* v = p ? p->VectorCalc(m_info.get()) : nullptr;
        return v ? std::vector<double>(v, v + m_info->GetNC()) : std::vector<double>();
    }
    double At(Phases phase, MajorProperty mp, double T, double P, const std::vector<double>& x) {
        State(T, P, x);
        return Get(phase, mp);
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    PropertyPackage* m_package = nullptr;  // held by the component manager
    std::unique_ptr<PropertyInfo> m_info;
};

struct PhaseState {
    Phases phase;
    double T, P;  // K, kPa
    std::vector<double> x;
};

// A natural gas above its dew point, and a compressed liquid of the heavier part.
const PhaseState kStates[] = {
    {Vapour, 300.0, 3000.0, {0.80, 0.07, 0.04, 0.03, 0.03, 0.03}},
    {Liquid1, 250.0, 8000.0, {0.15, 0.10, 0.35, 0.35, 0.01, 0.04}},
};

}  // namespace

TEST_F(PengRobinsonPackage, BuiltByNameWithTheDatabaseParameters) {
    EXPECT_STREQ(m_package->GetLongName(), "Peng-Robinson EOS volume");
    EXPECT_EQ(m_package->GetLiquidClass().str(), "PR");
    EXPECT_EQ(m_package->GetVapourClass().str(), "PR");
    // Both phases are answered by the family.
    for (Phases ph : {Vapour, Liquid1, Liquid2, Stable}) {
        for (MajorProperty mp : {Volume, Zfactor, Density, Enthalpy, Entropy, Cp, Cv, Gibbs, Helmholtz,
                                 Internal, LnFugacity, LnFugCoeff}) {
            Property* p = m_package->GetMajorProp(ph, mp);
            ASSERT_NE(p, nullptr) << ph << ' ' << mp;
            EXPECT_EQ(std::string(p->GetName()).rfind("PR_", 0), 0u) << p->GetName();
        }
    }
    EXPECT_EQ(m_package->GetMajorProp(Liquid1, Volume), m_package->GetMajorProp(Liquid2, Volume));
    EXPECT_STREQ(m_package->GetMajorProp(Liquid1, Volume)->GetName(), "PR_LiqVol");

    // PR_amix holds the manager's "pr" set with the database's k_ij.
    Property* amix = m_package->Find("PR_amix", nullptr);
    ASSERT_NE(amix, nullptr);
    IPInfo* pr = amix->GetIPInfo();
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr, m_cm->GetIP(Text("pr")));
    for (size_t i = 0; i < std::size(kMixture); ++i)
        EXPECT_EQ(m_cm->Comp(static_cast<int>(i))->IdGet(), kMixture[i]);
    struct Pair {
        int i, j;
        double k;  // binary_pr_kij.csv (ChemSep 8.32 pr.ipd, DECHEMA compilation of Knapp et al.)
    } pairs[] = {{0, 5, 0.0978}, {0, 4, 0.0289}, {1, 5, 0.13}, {2, 3, 0.0033}, {4, 5, -0.0122}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(pr->GetKij(p.i, p.j, 0), p.k) << p.i << ", " << p.j;
        EXPECT_EQ(pr->GetKijStatus(p.j, p.i, 0), IPMethodDatabase) << p.i << ", " << p.j;
    }
}

// ln phi_i = d(n G_res/RT)/dn_i with G_res = G - G_ig of the package's own
// Gibbs energies; sum x ln phi = G_res/RT; ln f = ln x + ln phi + ln P.
TEST_F(PengRobinsonPackage, FugacityCoefficientsAreDerivativesOfTheResidualGibbsEnergy) {
    Property* Gig = m_package->Find("IdealGasGibbs", nullptr);
    ASSERT_NE(Gig, nullptr);
    for (const PhaseState& s : kStates) {
        SCOPED_TRACE(s.phase);
        const double RT = R * s.T;
        auto nGres = [&](const std::vector<double>& n) {
            double N = 0.0;
            for (double v : n) N += v;
            const double G = At(s.phase, Gibbs, s.T, s.P, n);
            return N * (G - Gig->Calc(m_info.get())) / RT;
        };
        State(s.T, s.P, s.x);
        const std::vector<double> lnPhi = GetVector(s.phase, LnFugCoeff);
        const std::vector<double> lnF = GetVector(s.phase, LnFugacity);
        ASSERT_EQ(lnPhi.size(), s.x.size());
        ASSERT_EQ(lnF.size(), s.x.size());
        double sum = 0.0;
        for (size_t i = 0; i < s.x.size(); ++i) {
            EXPECT_NEAR(lnF[i], std::log(s.x[i]) + lnPhi[i] + std::log(s.P), 1e-12) << i;
            sum += s.x[i] * lnPhi[i];
        }
        EXPECT_NEAR(sum, nGres(s.x), 1e-9);
        for (size_t i = 0; i < s.x.size(); ++i) {
            std::vector<double> up = s.x, down = s.x;
            up[i] += 1e-5;
            down[i] -= 1e-5;
            EXPECT_NEAR(lnPhi[i], (nGres(up) - nGres(down)) / 2e-5, 1e-6) << i;
        }
    }
}

// The analytic derivatives of ln phi by the mole numbers (one mole in all)
// and by P equal central differences of the package's own ln phi, on both
// roots, with an absent component (its column the identity's), for the
// family whose pair terms StandardMix keeps (PR) and one that keeps them by
// case index (RK). The mole-number derivatives are symmetric, as the second
// derivatives of n G_res/RT.
TEST_F(PengRobinsonPackage, LnPhiDerivativesMatchDifferences) {
    for (const char* name : {"preos", "rk"}) {
        PropertyPackage* pkg = m_cm->GetPP(Text(name));
        ASSERT_NE(pkg, nullptr) << name;
        for (PhaseState s : kStates) {
            for (bool absent : {false, true}) {
                SCOPED_TRACE(std::string(name) + (s.phase == Vapour ? " vapour" : " liquid") +
                             (absent ? ", no nitrogen" : ""));
                if (absent) s.x[4] = 0.0;
                auto* lnPhiQ = dynamic_cast<CubicLnPhi*>(pkg->GetMajorProp(s.phase, LnFugCoeff));
                ASSERT_NE(lnPhiQ, nullptr);
                const size_t n = s.x.size();
                const auto lnPhiAt = [&](const std::vector<double>& x, double P) {
                    State(s.T, P, x);
                    const double* v = lnPhiQ->VectorCalc(m_info.get());
                    return std::vector<double>(v, v + n);
                };
                std::vector<double> lnPhi(n), dP(n), store(n * n);
                std::vector<double*> dN(n);
                for (size_t i = 0; i < n; ++i) dN[i] = store.data() + i * n;
                State(s.T, s.P, s.x);
                ASSERT_TRUE(lnPhiQ->Derivatives(m_info.get(), lnPhi.data(), dP.data(), dN.data()));
                const std::vector<double> plain = lnPhiAt(s.x, s.P);
                const double hP = 1e-4 * s.P;
                const std::vector<double> up = lnPhiAt(s.x, s.P + hP), down = lnPhiAt(s.x, s.P - hP);
                double sum = 0.0;
                for (double v : s.x) sum += v;
                for (size_t i = 0; i < n; ++i) {
                    EXPECT_EQ(lnPhi[i], plain[i]) << i;
                    EXPECT_NEAR(dP[i], (up[i] - down[i]) / (2.0 * hP), 1e-7 * std::fabs(dP[i]) + 1e-12) << i;
                }
                for (size_t j = 0; j < n; ++j) {
                    if (s.x[j] == 0.0) {
                        for (size_t i = 0; i < n; ++i) EXPECT_EQ(dN[i][j], i == j ? 1.0 : 0.0);
                        continue;
                    }
                    // One mole in all plus or minus h of component j.
                    const double h = 1e-5;
                    std::vector<double> more(n), less(n);
                    for (size_t k = 0; k < n; ++k) {
                        more[k] = s.x[k] / sum + (k == j ? h : 0.0);
                        less[k] = s.x[k] / sum - (k == j ? h : 0.0);
                    }
                    const std::vector<double> a = lnPhiAt(more, s.P), b = lnPhiAt(less, s.P);
                    for (size_t i = 0; i < n; ++i) {
                        EXPECT_NEAR(dN[i][j], (a[i] - b[i]) / (2.0 * h), 1e-6 * std::fabs(dN[i][j]) + 1e-8)
                            << i << ", " << j;
                        if (s.x[i] > 0.0) {
                            EXPECT_NEAR(dN[i][j], dN[j][i], 1e-10 * std::fabs(dN[i][j]) + 1e-12);
                        }
                    }
                }
            }
        }
    }
}

// ln phi of both roots in one pass at a bound state are the package's own
// vapour and liquid ln phi, bit for bit where the pair terms are summed in
// the family's order (PR), to rounding otherwise (RK); in the two-root
// region and where one real root serves both; a package whose liquid is not
// the same cubic does not bind.
TEST_F(PengRobinsonPackage, BothRootsInOnePassAreThePackagesLnPhi) {
    for (const char* name : {"preos", "rk"}) {
        PropertyPackage* pkg = m_cm->GetPP(Text(name));
        ASSERT_NE(pkg, nullptr) << name;
        Property* vapour = pkg->GetMajorProp(Vapour, LnFugCoeff);
        Property* liquid = pkg->GetMajorProp(Liquid1, LnFugCoeff);
        const double tol = std::string(name) == "preos" ? 0.0 : 1e-13;
        struct Case {
            double T, P;
            std::vector<double> x;
            bool twoRoots;
        } cases[] = {{250.0, 500.0, {0.05, 0.10, 0.40, 0.40, 0.0, 0.05}, true},
                     {350.0, 3000.0, {0.80, 0.07, 0.04, 0.03, 0.03, 0.03}, false}};
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(c.T) + " K");
            CubicLnPhiPair pair;
            ASSERT_TRUE(pair.Bind(vapour, liquid, &State(c.T, c.P, {0.2, 0.2, 0.2, 0.2, 0.1, 0.1})));
            const size_t n = c.x.size();
            std::vector<double> v(n), l(n);
            State(c.T, c.P, c.x);
            const std::vector<double> x(m_info->GetComposition(), m_info->GetComposition() + n);
            ASSERT_TRUE(pair.Evaluate(x.data(), v.data(), l.data()));
            const double* pv = vapour->VectorCalc(m_info.get());
            const std::vector<double> ownV(pv, pv + n);
            const double* pl = liquid->VectorCalc(m_info.get());
            bool differ = false;
            for (size_t i = 0; i < n; ++i) {
                EXPECT_NEAR(v[i], ownV[i], tol) << i;
                EXPECT_NEAR(l[i], pl[i], tol) << i;
                differ = differ || ownV[i] != pl[i];
            }
            EXPECT_EQ(differ, c.twoRoots);
        }
    }
    CubicLnPhiPair pair;
    EXPECT_FALSE(pair.Bind(m_package->GetMajorProp(Vapour, LnFugCoeff), m_package->GetMajorProp(Vapour, Enthalpy),
                           &State(300.0, 3000.0, {0.2, 0.2, 0.2, 0.2, 0.1, 0.1})));
    EXPECT_FALSE(pair.Bound());
}

// H = G + T S = U + P V, A = U - T S, Z = P V/(R T); S = -dG/dT, V = dG/dP,
// Cp = dH/dT; Cp - Cv, the speed of sound and the Joule-Thomson coefficient
// from the volume's derivatives.
TEST_F(PengRobinsonPackage, DepartureFunctionsObeyTheThermodynamicIdentities) {
    for (const PhaseState& s : kStates) {
        SCOPED_TRACE(s.phase);
        const double T = s.T, P = s.P;
        auto at = [&](MajorProperty mp, double t, double p) { return At(s.phase, mp, t, p, s.x); };
        State(T, P, s.x);
        const double H = Get(s.phase, Enthalpy), G = Get(s.phase, Gibbs), S = Get(s.phase, Entropy);
        const double U = Get(s.phase, Internal), A = Get(s.phase, Helmholtz), V = Get(s.phase, Volume);
        const double Z = Get(s.phase, Zfactor), rho = Get(s.phase, Density), M = Get(s.phase, MoleWeight);
        const double Cp = Get(s.phase, FenwixEnums::Cp), Cv = Get(s.phase, FenwixEnums::Cv);
        const double w = Get(s.phase, SpeedOfSound), mu = Get(s.phase, JouleThomson);
        const double scale = std::fabs(H) + T * std::fabs(S);
        EXPECT_NEAR(H, G + T * S, 1e-12 * scale);
        EXPECT_NEAR(H, U + P * V, 1e-12 * scale);
        EXPECT_NEAR(A, U - T * S, 1e-12 * scale);
        EXPECT_NEAR(Z, P * V / (R * T), 1e-14);
        EXPECT_NEAR(rho * V, 1.0, 1e-14);
        double MW = 0.0;
        for (size_t i = 0; i < s.x.size(); ++i)
            MW += s.x[i] * m_cm->Comp(static_cast<int>(i))->BasicGet(FenwixEnums::MolecularWeight);
        EXPECT_NEAR(M, MW, 1e-12);
        if (s.phase == Vapour)
            EXPECT_GT(Z, 0.8);
        else
            EXPECT_LT(Z, 0.4);

        const double dT = 0.01, dP = 0.1;
        const double dGdT = (at(Gibbs, T + dT, P) - at(Gibbs, T - dT, P)) / (2 * dT);
        const double dHdT = (at(Enthalpy, T + dT, P) - at(Enthalpy, T - dT, P)) / (2 * dT);
        const double dGdP = (at(Gibbs, T, P + dP) - at(Gibbs, T, P - dP)) / (2 * dP);
        const double dVdT = (at(Volume, T + dT, P) - at(Volume, T - dT, P)) / (2 * dT);
        const double dVdP = (at(Volume, T, P + dP) - at(Volume, T, P - dP)) / (2 * dP);
        EXPECT_NEAR(S, -dGdT, 1e-6 * std::fabs(S));
        EXPECT_NEAR(V, dGdP, 1e-6 * V);
        // da/dT and d2a/dT2 are finite differences of a at 0.001 K steps,
        // which leaves Cp good to a few 1e-5.
        EXPECT_NEAR(Cp, dHdT, 1e-4 * Cp);
        const double CpMinusCv = -T * dVdT * dVdT / dVdP;
        EXPECT_NEAR(Cp - Cv, CpMinusCv, 1e-5 * CpMinusCv);
        // w^2 = (Cp/Cv) (dP/d rho_mass)_T, rho_mass = M/V kg/m3, P in Pa.
        const double w2 = -(Cp / Cv) * V * V * 1000.0 / (M * dVdP);
        EXPECT_NEAR(w, std::sqrt(w2), 1e-5 * w);
        EXPECT_NEAR(mu, (T * dVdT - V) / Cp, 1e-4 * std::fabs(mu));
    }
}

// A mixture whose cubic has a vapour and a liquid root: below the pressure
// of equal Gibbs energy the stable root is the vapour, above it the liquid;
// the stable quantities equal that root's and say which it is.
TEST_F(PengRobinsonPackage, StablePhaseFollowsTheLowerGibbsEnergy) {
    const std::vector<double> x = {0.05, 0.05, 0.45, 0.40, 0.02, 0.03};
    Property* Zfac = m_package->Find("PR_Zfac", nullptr);
    ASSERT_NE(Zfac, nullptr);
    for (const PhaseState& s : {PhaseState{Vapour, 300.0, 500.0, x}, PhaseState{Liquid1, 300.0, 1500.0, x}}) {
        SCOPED_TRACE(s.phase);
        State(s.T, s.P, s.x);
        const double* Z = Zfac->VectorCalc(m_info.get());
        ASSERT_NE(Z, nullptr);
        ASSERT_GT(Z[0] - Z[1], 0.1) << "two roots";
        const double Gv = Get(Vapour, Gibbs), Gl = Get(Liquid1, Gibbs);
        EXPECT_EQ(Gv < Gl, s.phase == Vapour);
        for (MajorProperty mp : {Volume, Zfactor, Density, Enthalpy, Entropy, Gibbs, Helmholtz, Internal,
                                 FenwixEnums::Cp, FenwixEnums::Cv}) {
            const double own = Get(s.phase, mp);
            EXPECT_NEAR(Get(Stable, mp), own, 1e-10 * std::fabs(own) + 1e-12) << mp;
            EXPECT_EQ(m_package->GetMajorProp(Stable, mp)->IThinkIamOfPhaseType(), s.phase) << mp;
        }
        const std::vector<double> stable = GetVector(Stable, LnFugCoeff);
        const std::vector<double> own = GetVector(s.phase, LnFugCoeff);
        ASSERT_EQ(stable.size(), own.size());
        for (size_t i = 0; i < own.size(); ++i) EXPECT_NEAR(stable[i], own[i], 1e-12) << i;
        GetVector(Stable, LnFugacity);
        EXPECT_EQ(m_package->GetMajorProp(Stable, LnFugacity)->IThinkIamOfPhaseType(), s.phase);
    }
}

// Excess Gibbs energy = R T sum x ln gamma, excess enthalpy = H - sum x H_i,
// each on the phase's own root.
TEST_F(PengRobinsonPackage, ExcessPropertiesAndActivityCoefficients) {
    for (const PhaseState& s : kStates) {
        SCOPED_TRACE(s.phase);
        State(s.T, s.P, s.x);
        const std::vector<double> lnGamma = GetVector(s.phase, LnActCoeff);
        ASSERT_EQ(lnGamma.size(), s.x.size());
        double sum = 0.0;
        for (size_t i = 0; i < s.x.size(); ++i) sum += s.x[i] * lnGamma[i];
        EXPECT_NEAR(Get(s.phase, ExcessGibbs), R * s.T * sum, 1e-6);
        const double He = Get(s.phase, ExcessEnthalpy);
        double mix = Get(s.phase, Enthalpy);
        for (size_t i = 0; i < s.x.size(); ++i) {
            std::vector<double> pure(s.x.size(), 0.0);
            pure[i] = 1.0;
            mix -= s.x[i] * At(s.phase, Enthalpy, s.T, s.P, pure);
        }
        EXPECT_NEAR(He, mix, 1e-8 * std::fabs(mix) + 1e-9);
    }
}

// A component added to the case after the package was built: every quantity
// follows the longer list, and water brings its temperature-dependent k_ij.
TEST_F(PengRobinsonPackage, FollowsAComponentAddedToTheCase) {
    const std::vector<double> x6 = {0.80, 0.07, 0.04, 0.03, 0.03, 0.03};
    const double T = 300.0, P = 3000.0;
    const double before = At(Vapour, Enthalpy, T, P, x6);
    ASSERT_TRUE(m_cm->AddComponent(19, 0));
    m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
    ASSERT_EQ(m_info->GetNC(), 7);

    // Without water in the mixture nothing changes.
    std::vector<double> x7 = x6;
    x7.push_back(0.0);
    EXPECT_NEAR(At(Vapour, Enthalpy, T, P, x7), before, 1e-9 * std::fabs(before));

    x7.back() = 0.01;
    State(T, P, x7);
    const std::vector<double> lnPhi = GetVector(Vapour, LnFugCoeff);
    ASSERT_EQ(lnPhi.size(), 7u);
    IPInfo* pr = m_cm->GetIP(Text("pr"));
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr->GetKij(6, 0, 0), 0.5);  // methane and water
    EXPECT_EQ(pr->GetKijStatus(6, 0, 0), IPMethodCorrelation);
    const double Gres = Get(Vapour, Gibbs) - m_package->Find("IdealGasGibbs", nullptr)->Calc(m_info.get());
    double sum = 0.0;
    for (size_t i = 0; i < x7.size(); ++i) sum += m_info->GetComposition()[i] * lnPhi[i];
    EXPECT_NEAR(sum, Gres / (R * T), 1e-9);
}

// Liquid water at 30 and 100 MPa through the switch of its alpha's constant sets
// (sqrt(Tr) = 0.922, 276.97 C with the databank's Tc) and the join that
// follows it (to sqrt(Tr) = 1, Tc): one state per temperature.
// H and S rise and the density falls with T at every step, Cp = dH/dT =
// T dS/dT holds inside the join as outside it (so da/dT and d2a/dT2 follow
// a), and at 10 MPa 0.002 K across the switch moves the state by Cp dT, not by the
// step of 462 kJ/kmol and 0.7 % in density that the two sets gave there.
TEST_F(PengRobinsonPackage, WaterLiquidIsOneStateAcrossTheAlphaSwitch) {
    ComponentManager cm(nullptr);
    ASSERT_TRUE(cm.AddComponent(19, 0));
    PropertyPackage* pkg = cm.GetPP(Text("preos"));
    ASSERT_NE(pkg, nullptr);
    PropertyInfo info(cm.GetCompList());
    const double Tc = cm.Comp(0)->BasicGet(FenwixEnums::CriticalTemperature);
    const double Tswitch = 0.922 * 0.922 * Tc;
    ASSERT_NEAR(Tswitch - 273.15, 276.97, 0.01);
    double P = 0.0;
    auto at = [&](MajorProperty mp, double T) {
        info.SetTemperature(T);
        info.SetPressure(P);
        info.GetComposition()[0] = 1.0;
        Property* p = pkg->GetMajorProp(Liquid1, mp);
        return p ? p->Calc(&info) : -32767.0;
    };
    const double M = cm.Comp(0)->BasicGet(FenwixEnums::MolecularWeight);
    // Compressed liquid through the whole join, which ends at Tc.
    for (double pressure : {30000.0, 100000.0}) {
        P = pressure;
        double lastH = -1e300, lastS = -1e300, lastRho = 1e300;
        for (double T = Tswitch - 10.0; T < Tc - 0.5; T += 0.5) {
            SCOPED_TRACE(std::to_string(P) + " kPa, " + std::to_string(T) + " K");
            const double H = at(Enthalpy, T), S = at(Entropy, T), rho = at(Density, T) * M;
            const double Cp = at(FenwixEnums::Cp, T);
            EXPECT_GT(H, lastH);
            EXPECT_GT(S, lastS);
            EXPECT_LT(rho, lastRho);
            lastH = H, lastS = S, lastRho = rho;
            const double dT = 0.01;
            const double dHdT = (at(Enthalpy, T + dT) - at(Enthalpy, T - dT)) / (2 * dT);
            const double dSdT = (at(Entropy, T + dT) - at(Entropy, T - dT)) / (2 * dT);
            // The third derivative of the join steps at its ends.
            EXPECT_NEAR(Cp, dHdT, 5e-4 * Cp);
            EXPECT_NEAR(Cp, T * dSdT, 5e-4 * Cp);
            EXPECT_GT(Cp, 0.0);
        }
    }
    P = 10000.0;
    const double below = Tswitch - 0.001, above = Tswitch + 0.001;
    const double Cp = at(FenwixEnums::Cp, Tswitch);
    EXPECT_NEAR(at(Enthalpy, above) - at(Enthalpy, below), Cp * 0.002, 1e-3 * Cp);
    EXPECT_NEAR(at(Entropy, above) - at(Entropy, below), Cp / Tswitch * 0.002, 1e-3 * Cp / Tswitch);
    const double rhoBelow = at(Density, below) * M, rhoAbove = at(Density, above) * M;
    EXPECT_LT(rhoBelow - rhoAbove, 0.01);  // kg/m3
    EXPECT_GT(rhoBelow - rhoAbove, 0.0);
}
