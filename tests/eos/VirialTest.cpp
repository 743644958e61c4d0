// The virial equation of state: Hayden-O'Connell second virial coefficients
// against measured values, dimerisation of acetic acid against the published
// dimerisation constant, and the vapour quantities against thermodynamic
// identities and numerical derivatives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CubicCase.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPInfo.h"
#include "models/eos/VirialBmix.h"
#include "nexum/Messages.h"
#include "nexum/Text.h"

namespace {

using cubictest::CompData;
constexpr double R = 8.31432;

// A component with the two constants the correlation needs beyond the table
// row: radius of gyration (angstrom) and dipole moment (debye), both from
// components.csv (ChemSep 8.32).
struct VirialComp {
    CompData data;
    double rg;
    double dipole;
};

const CompData kAceticAcid{702,
                           "Acetic acid",
                           7,
                           60.05196,
                           391.05,
                           594.45,
                           5790,
                           0.171,
                           0.46,
                           0.46,
                           1050.465,
                           282.5,
                           {40200, 62.56, 0.1, 0, 0}};

const VirialComp kMethane{cubictest::kMethane, 1.118, 0.0};
const VirialComp kEthane{cubictest::kEthane, 1.826, 0.0};
const VirialComp kPropane{cubictest::kPropane, 2.431, 0.0};
const VirialComp kButane{cubictest::kButane, 2.886, 0.0};
const VirialComp kCO2{cubictest::kCO2, 1.04, 0.0};
const VirialComp kWater{cubictest::kWater, 0.615, 1.8497};
const VirialComp kAcetic{kAceticAcid, 2.61, 1.7388};

class VirialCase;
VirialCase* g_case = nullptr;

// Components, the "virial" set and a package, served to the models as the
// component manager serves them.
class VirialCase : public plat::IPComponentSource {
public:
    explicit VirialCase(const std::vector<VirialComp>& comps) {
        m_oldSource = plat::SetIPComponentSource(this);
        m_oldLookup = plat::SetIPSetLookup(&VirialCase::Lookup);
        g_case = this;
        for (const VirialComp& c : comps) {
            m_components.push_back(cubictest::MakeComponent(c.data));
            const auto status = static_cast<FenwixEnums::PropertyStatus>(2);
            m_components.back()->BasicPut(FenwixEnums::RadiusOfGyration, c.rg, status);
            m_components.back()->BasicPut(FenwixEnums::DipoleMoment, c.dipole, status);
            m_list.AddComponent(m_components.back().get());
        }
        m_set = std::make_unique<IPInfo>(Manager());
        m_set->Setup(Text("s"), Text("test"), Text("virial"), Text(""));
        m_info = std::make_unique<PropertyInfo>(&m_list);
    }
    ~VirialCase() override {
        plat::SetIPSetLookup(m_oldLookup);
        plat::SetIPComponentSource(m_oldSource);
        g_case = nullptr;
    }
    int Count(ComponentManager*) override { return static_cast<int>(m_list.NC()); }
    long IdAt(ComponentManager*, int i) override { return At(nullptr, i) ? At(nullptr, i)->IdGet() : -32767; }
    ComponentInfo* At(ComponentManager*, int i) override {
        IndexedComponentInfo* e = m_list[i];
        return e ? e->GetComponent() : nullptr;
    }
    ComponentManager* Manager() { return reinterpret_cast<ComponentManager*>(this); }
    IPInfo* Set() { return m_set.get(); }

    void Eta(int i, int j, double eta) { m_set->PutKij(i, j, 0, eta, IPMethodDatabase); }

    void Build(std::initializer_list<const char*> classes) {
        for (const char* name : classes)
            if (!m_package.Find(name, nullptr)) {
                ASSERT_NE(BuildProperty(&m_package, name, nullptr), nullptr) << name;
            }
        ASSERT_TRUE(m_package.FinishPropertyPackage(Manager()));
    }
    Property* Get(const char* name) const { return m_package.Find(name, nullptr); }
    Virial_Bmix* Bmix() const { return dynamic_cast<Virial_Bmix*>(Get("Virial_Bmix")); }

    PropertyInfo& State(double T, double P, const std::vector<double>& x) {
        m_info->SetTemperature(T);
        m_info->SetPressure(P);
        double sum = 0.0;
        for (double v : x) sum += v;
        for (size_t i = 0; i < x.size(); ++i) m_info->GetComposition()[i] = x[i] / sum;
        return *m_info;
    }
    PropertyInfo& Info() { return *m_info; }
    double Calc(const char* name) { return Get(name)->Calc(m_info.get()); }
    std::vector<double> Vector(const char* name) {
        const double* v = Get(name)->VectorCalc(m_info.get());
        return v ? std::vector<double>(v, v + m_info->GetNC()) : std::vector<double>{};
    }

private:
    static IPInfo* Lookup(ComponentManager* cm, const char* key) {
        if (!g_case || cm != g_case->Manager() || std::string(key) != "virial") return nullptr;
        return g_case->m_set.get();
    }

    std::vector<std::unique_ptr<ComponentInfo>> m_components;
    ComponentList m_list;
    std::unique_ptr<IPInfo> m_set;
    PropertyPackage m_package;
    std::unique_ptr<PropertyInfo> m_info;
    plat::IPComponentSource* m_oldSource;
    plat::IPSetLookup m_oldLookup;
};

const std::initializer_list<const char*> kAll = {
    "Virial_Bmix",    "Virial_LnVapFugCoeff", "Virial_VapFugacity", "Virial_Zfac",        "Virial_Volume",
    "Virial_VapDen",  "Virial_EstEnthalpy",   "Virial_Helmholtz",   "Virial_Entropy",     "Virial_Enthalpy",
    "Virial_Gibbs",   "Virial_Internal",      "Virial_d2pdt2",      "Virial_dpdt",        "Virial_dpdv",
    "Virial_Cp",      "Virial_Cv",            "Virial_JouleThomson", "Virial_SpeedOfSound"};

}  // namespace

// Pure second virial coefficients (cm3/mol) against measured values (Dymond
// and Smith compilation; water from the IAPWS-95 formulation). The
// correlation is good to a few percent for normal fluids: tolerance 6 % of
// the measured value or 3 cm3/mol, whichever is larger; 10 % for water, whose
// coefficient rests on its association parameter (eta = 1.7).
TEST(VirialBmix, PureCoefficientsMatchMeasuredValues) {
    struct Row {
        VirialComp comp;
        double eta, T, B, tol;
    } rows[] = {
        {kMethane, 0.0, 300.0, -42.0, 0.06}, {kEthane, 0.0, 300.0, -182.0, 0.06}, {kPropane, 0.0, 300.0, -382.0, 0.06},
        {kCO2, 0.0, 300.0, -121.0, 0.06},    {kMethane, 0.0, 200.0, -105.0, 0.06}, {kWater, 1.7, 373.15, -452.0, 0.10},
    };
    for (const Row& r : rows) {
        VirialCase c({r.comp});
        c.Eta(0, 0, r.eta);
        c.Build({"Virial_Bmix"});
        c.State(r.T, 101.325, {1.0});
        const double B = 1000.0 * c.Calc("Virial_Bmix");
        EXPECT_NEAR(B, r.B, std::max(r.tol * std::fabs(r.B), 3.0)) << r.comp.data.name << " at " << r.T << " K";
    }
}

// The textbook example of the generalised virial correlation: n-butane at
// 510 K and 25 bar has Z = 0.879 (B = -205 cm3/mol).
TEST(VirialBmix, ButaneTextbookExample) {
    VirialCase c({kButane});
    c.Build({"Virial_Zfac"});
    c.State(510.0, 2500.0, {1.0});
    EXPECT_NEAR(c.Calc("Virial_Zfac"), 0.879, 0.006);
    EXPECT_NEAR(1000.0 * c.Calc("Virial_Bmix"), -205.0, 10.0);
}

TEST(VirialBmix, ParametersFollowTheCorrelation) {
    // Methane: w' from the radius of gyration, sigma^3 = (2.44 - w')^3 1.0133 Tc/Pc(atm),
    // eps/k = Tc (0.748 + 0.91 w'), no dipole.
    VirialCase c({kMethane});
    c.Build({"Virial_Bmix"});
    Virial_Bmix* b = c.Bmix();
    const double rd = 1.118;
    const double w = 0.006026 * rd + 0.02096 * rd * rd - 0.001366 * rd * rd * rd;
    EXPECT_NEAR(b->NonPolarAcentric(0), w, 1e-12);
    EXPECT_NEAR(b->Sigma3(0, 0), std::pow(2.44 - w, 3) * 1.0133 * 190.56 / (4599 / 101.325), 1e-9);
    EXPECT_NEAR(b->Epsilon(0, 0), 190.56 * (0.748 + 0.91 * w), 1e-9);
    EXPECT_EQ(b->ReducedDipole(0, 0), 0.0);
}

TEST(VirialBmix, MixtureIsTheQuadraticSumOfPairs) {
    VirialCase c({kMethane, kPropane, kCO2});
    c.Build({"Virial_Bmix"});
    const std::vector<double> x = {0.5, 0.3, 0.2};
    c.State(320.0, 500.0, x);
    const double B = c.Calc("Virial_Bmix");
    Virial_Bmix* b = c.Bmix();
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum += x[i] * x[j] * b->Pair(i, j);
    EXPECT_NEAR(B, sum, 1e-12);
    // Cross parameters: sigma^3_ij the geometric mean, eps_ij 0.7 sqrt(eps_i eps_j) + 0.6/(1/eps_i + 1/eps_j).
    const double ei = b->Epsilon(0, 0), ej = b->Epsilon(1, 1);
    EXPECT_NEAR(b->Sigma3(1, 0), std::sqrt(b->Sigma3(0, 0) * b->Sigma3(1, 1)), 1e-9);
    EXPECT_NEAR(b->Epsilon(1, 0), 0.7 * std::sqrt(ei * ej) + 0.6 / (1 / ei + 1 / ej), 1e-9);
    // Methane-propane at 300 K: the measured cross coefficient is about -120 cm3/mol.
    c.State(300.0, 101.325, x);
    c.Calc("Virial_Bmix");
    EXPECT_NEAR(1000.0 * b->Pair(1, 0), -120.0, 12.0);
}

TEST(VirialBmix, InducedDipoleNeedsOneStrongDipoleAndOneZero) {
    struct Row {
        double mu1, mu2;
        bool induced;
    } rows[] = {{2.49, 0.0, false}, {2.5, 0.0, true}, {2.5, 1e-6, false}};
    for (const Row& r : rows) {
        VirialComp polar = kPropane, other = kMethane;
        polar.dipole = r.mu1;
        other.dipole = r.mu2;
        VirialCase c({polar, other});
        c.Build({"Virial_Bmix"});
        Virial_Bmix* b = c.Bmix();
        const double ei = b->Epsilon(0, 0), ej = b->Epsilon(1, 1);
        const double plain = 0.7 * std::sqrt(ei * ej) + 0.6 / (1 / ei + 1 / ej);
        if (r.induced)
            EXPECT_GT(b->Epsilon(1, 0), plain * 1.001) << r.mu1 << " " << r.mu2;
        else
            EXPECT_NEAR(b->Epsilon(1, 0), plain, 1e-9) << r.mu1 << " " << r.mu2;
    }
}

TEST(VirialBmix, AssociationSwitchesOnAbove449) {
    struct Row {
        double eta;
        bool on;
    } rows[] = {{4.49, false}, {4.4901, true}};
    for (const Row& r : rows) {
        VirialCase c({kPropane, kWater});
        c.Eta(1, 0, r.eta);
        c.Build({"Virial_Bmix"});
        c.State(400.0, 100.0, {0.5, 0.5});
        c.Calc("Virial_Bmix");
        const double x[] = {0.5, 0.5};
        EXPECT_EQ(c.Bmix()->Association(x), r.on) << r.eta;
        // A component that is absent takes the pair out of the test.
        const double pure[] = {1.0, 0.0};
        EXPECT_FALSE(c.Bmix()->Association(pure));
    }
}

// Pure acetic acid at its normal boiling point: the dimerisation constant
// log10 K (1/mmHg) = 3166/T - 10.421 gives, with K P = K' and monomer
// fraction z, K' z^2 + z - 1 = 0; the apparent Z is (1 + B_F P/RT)/(1 + K' z^2).
TEST(VirialBmix, AceticAcidDimerisesByItsPublishedConstant) {
    VirialCase c({kAcetic});
    c.Eta(0, 0, 4.5);
    c.Build({"Virial_Bmix", "Virial_Zfac", "Virial_LnVapFugCoeff"});
    const double T = 391.05, P = 101.325;
    c.State(T, P, {1.0});
    const double Bf = c.Calc("Virial_Bmix");
    const double Kp = std::pow(10.0, 3166.0 / T - 10.421) * P * 760.0 / 101.325;
    const double z = (-1.0 + std::sqrt(1.0 + 4.0 * Kp)) / (2.0 * Kp);
    EXPECT_NEAR(c.Bmix()->K(0, 0), Kp, 1e-3 * Kp);
    EXPECT_NEAR(c.Bmix()->Monomer(0), z, 0.01 * z);
    const double prt = P / (R * T);
    EXPECT_NEAR(c.Calc("Virial_Zfac"), (1.0 + Bf * prt) / (1.0 + Kp * z * z), 0.01);
    // ln phi = ln z + B_F P/RT for the pure acid.
    EXPECT_NEAR(c.Vector("Virial_LnVapFugCoeff")[0], std::log(z) + Bf * prt, 0.01);
    // The measured vapour of acetic acid at its boiling point is mostly dimer: Z about 0.6.
    EXPECT_NEAR(c.Calc("Virial_Zfac"), 0.6, 0.05);
}

TEST(VirialBmix, AssociationWithAnotherIdHalvesTheConstant) {
    VirialComp notAcid = kAcetic;
    notAcid.data.id = 9999;
    VirialCase c({notAcid});
    c.Eta(0, 0, 4.5);
    c.Build({"Virial_Bmix"});
    const double T = 391.05, P = 101.325;
    c.State(T, P, {1.0});
    c.Calc("Virial_Bmix");
    Virial_Bmix* b = c.Bmix();
    const double prt = P / (R * T);
    // B_D of the pair is the whole coefficient less its free part: Pair - free.
    const double Bd = b->Pair(0, 0) - b->Result()[1];
    const double K = std::max(0.0, -2.0 * prt * Bd * std::exp(b->Result()[1] * prt)) / 2.0;
    EXPECT_NEAR(b->K(0, 0), K, 1e-9 * std::max(1.0, K));
}

TEST(VirialBmix, NegativeEnergyParameterResetsTheAssociationParameter) {
    plat::HostLog().Clear();
    VirialCase c({kMethane});
    c.Eta(0, 0, 6.0);
    c.Build({"Virial_Bmix"});
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "badVirialParameters"));
    EXPECT_EQ(c.Set()->GetKij(0, 0, 0), 0.0);
    EXPECT_EQ(c.Set()->GetKijStatus(0, 0, 0), IPMethodUserSpecified);
    EXPECT_EQ(c.Bmix()->Eta(0, 0), 0.0);
    EXPECT_GT(c.Bmix()->Epsilon(0, 0), 0.0);
    c.State(300.0, 101.325, {1.0});
    EXPECT_NEAR(1000.0 * c.Calc("Virial_Bmix"), -42.0, 3.0);
}

// ln phi_i against the mole-number derivative of n ln phi_mix = n B P/RT,
// and the pure-component form B P/RT.
TEST(VirialFugacity, LnPhiIsThePartialOfTheMixture) {
    VirialCase c({kMethane, kPropane, kCO2});
    c.Build(kAll);
    const std::vector<double> x = {0.5, 0.3, 0.2};
    const double T = 320.0, P = 800.0;
    PropertyInfo& info = c.State(T, P, x);
    const std::vector<double> lnphi = c.Vector("Virial_LnVapFugCoeff");
    // n ln phi_mix = n B P/RT with B = sum x_i x_j B_ij: d(nB)/dn_i by central differences.
    auto nB = [&](const std::vector<double>& n) {
        double N = 0.0;
        for (double v : n) N += v;
        c.State(T, P, n);
        return N * c.Calc("Virial_Bmix");
    };
    for (int i = 0; i < 3; ++i) {
        std::vector<double> up = x, dn = x;
        const double h = 1e-5;
        up[i] += h;
        dn[i] -= h;
        const double partial = (nB(up) - nB(dn)) / (2 * h) * P / (R * T);
        EXPECT_NEAR(lnphi[i], partial, 1e-7) << i;
    }
    c.State(T, P, x);
    const std::vector<double> lnf = c.Vector("Virial_VapFugacity");
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(lnf[i], lnphi[i] + std::log(x[i] * P), 1e-12);
    (void)info;

    VirialCase pure({kPropane});
    pure.Build({"Virial_LnVapFugCoeff"});
    pure.State(300.0, 500.0, {1.0});
    const double B = pure.Calc("Virial_Bmix");
    EXPECT_NEAR(pure.Vector("Virial_LnVapFugCoeff")[0], B * 500.0 / (R * 300.0), 1e-12);
}

// An absent component has its ln phi at infinite dilution (the limit of a
// trace), and an ln f whose exponential is 0.
TEST(VirialFugacity, AbsentComponentHasItsInfiniteDilutionValue) {
    VirialCase c({kMethane, kPropane});
    c.Build({"Virial_LnVapFugCoeff", "Virial_VapFugacity"});
    c.State(300.0, 200.0, {1.0, 0.0});
    const double atZero = c.Vector("Virial_LnVapFugCoeff")[1];
    EXPECT_TRUE(std::isfinite(atZero));
    EXPECT_LT(c.Vector("Virial_VapFugacity")[1], -700.0);
    c.State(300.0, 200.0, {1.0 - 1e-12, 1e-12});
    EXPECT_NEAR(c.Vector("Virial_LnVapFugCoeff")[1], atZero, 1e-9);
}

TEST(VirialFugacity, HighPressureDampsTowardsTheIdealGas) {
    VirialCase c({kPropane});
    c.Build({"Virial_Zfac", "Virial_LnVapFugCoeff"});
    // B about -0.38 m3/kmol: 1 + B P/RT < 0 above about 6.5 MPa.
    c.State(300.0, 20000.0, {1.0});
    const double Z = c.Calc("Virial_Zfac");
    EXPECT_GE(Z, 1e-8);
    EXPECT_LT(Z, 0.05);
    EXPECT_TRUE(std::isfinite(c.Vector("Virial_LnVapFugCoeff")[0]));
}

// Caloric quantities of a mixture against each other and numerical derivatives.
TEST(VirialCaloric, IdentitiesHold) {
    VirialCase c({kMethane, kPropane});
    c.Build(kAll);
    c.Build({"IdealGasGibbs"});
    const double T = 350.0, P = 600.0;
    PropertyInfo& info = c.State(T, P, {0.6, 0.4});
    const double B = c.Calc("Virial_Bmix");
    const double prt = P / (R * T);
    const double Z = c.Calc("Virial_Zfac");
    EXPECT_NEAR(Z, 1.0 + B * prt, 1e-12);
    EXPECT_NEAR(c.Calc("Virial_Volume"), R * T / P + B, 1e-12);
    EXPECT_NEAR(c.Calc("Virial_VapDen"), P / (Z * R * T), 1e-12);
    // The residual Gibbs energy is B P = R T sum x_i ln phi_i.
    const std::vector<double> lnphi = c.Vector("Virial_LnVapFugCoeff");
    EXPECT_NEAR(R * T * (0.6 * lnphi[0] + 0.4 * lnphi[1]), B * P, 1e-9);
    const double Gig = c.Calc("IdealGasGibbs");
    EXPECT_NEAR(c.Calc("Virial_Gibbs") - Gig, B * P, 1e-6);
    // H from A, S and Z equals the enthalpy written from B directly.
    EXPECT_NEAR(c.Calc("Virial_Enthalpy"), c.Calc("Virial_EstEnthalpy"), 1e-3);
    EXPECT_NEAR(c.Calc("Virial_Internal"), c.Calc("Virial_Enthalpy") - P * c.Calc("Virial_Volume"), 1e-3);
    // S = -(dG/dT)_P, Cp = (dH/dT)_P by central differences.
    auto at = [&](const char* name, double t) {
        c.State(t, P, {0.6, 0.4});
        return c.Calc(name);
    };
    const double h = 0.01;
    const double S = at("Virial_Entropy", T);
    EXPECT_NEAR(S, -(at("Virial_Gibbs", T + h) - at("Virial_Gibbs", T - h)) / (2 * h), 1e-3);
    const double cp = at("Virial_Cp", T);
    const double dHdT = (at("Virial_EstEnthalpy", T + h) - at("Virial_EstEnthalpy", T - h)) / (2 * h);
    // Cp comes from the pressure form p = R T/V + R T B/V^2, H from Z = 1 + B P/RT:
    // the two agree to first order in B P/RT (here 0.04), so within 10 % of the departure.
    EXPECT_NEAR(cp, dHdT, 0.1 * std::fabs(cp - c.Calc("IdealGasCp")));
    // Joule-Thomson: -(dH/dP)/(dH/dT) = (T B' - B)/Cp, and positive for these gases.
    c.State(T, P, {0.6, 0.4});
    const double dB = c.Bmix()->FirstTDerivative(&info, nullptr);
    EXPECT_NEAR(c.Calc("Virial_JouleThomson"), (T * dB - c.Calc("Virial_Bmix")) / cp, 2e-3 * std::fabs((T * dB - B) / cp));
    // Pressure derivatives of p = R T/V + R T B/V^2 by differences in T and V.
    const double V = c.Calc("Virial_Volume");
    EXPECT_NEAR(c.Calc("Virial_dpdv"), -R * T / (V * V) - 2 * R * T * B / (V * V * V), 1e-9);
    EXPECT_NEAR(c.Calc("Virial_dpdt"), R / V + R * (B + T * dB) / (V * V), 1e-6);
    EXPECT_NEAR(c.Calc("Virial_Cv"), c.Calc("IdealGasCv") + T * c.Calc("Virial_d2pdt2"), 1e-9);
    const double w = c.Calc("Virial_SpeedOfSound");
    EXPECT_GT(w, 200.0);
    EXPECT_LT(w, 400.0);
}

TEST(VirialRegistration, ClassesAndReferences) {
    EXPECT_EQ(cubictest::References("Virial_LnVapFugCoeff"), std::vector<std::string>({"Virial_Bmix"}));
    RegProp* r = FindRegProp("Virial_LnVapFugCoeff");
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->UsesIP());
    EXPECT_STREQ(r->GetIPSetName(nullptr), "virial");
    EXPECT_FALSE(FindRegProp("Virial_Bmix")->UsesIP());
    EXPECT_EQ(cubictest::References("Virial_SpeedOfSound"),
              std::vector<std::string>({"MolWeight", "Virial_Volume", "Virial_dpdv", "Virial_dpdt", "Virial_Cv"}));
    EXPECT_EQ(cubictest::References("Virial_Helmholtz"),
              std::vector<std::string>({"IdealGasHelmholtz", "IdealGasVolume", "Virial_Volume", "Virial_Bmix"}));
    for (const char* name : kAll) EXPECT_NE(FindRegProp(name), nullptr) << name;
}
