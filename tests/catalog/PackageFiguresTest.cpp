// Catalogue packages against published values: the estimation packages a
// component manager reads, a hypothetical component completed from its
// UNIFAC groups alone, the SRK vapour pressure of propane, the IFC-67 heat of
// vaporisation of water, the UNIQUAC package with its shipped parameters and
// the transport properties of n-hexane in three packages.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "CatalogCase.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/IPInfo.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

using namespace catalogtest;
using namespace FenwixEnums;

namespace {

class PackageFigures : public CatalogCase {};

// Saturation pressure of a pure component from the package's fugacity
// coefficients: P <- P phi_L/phi_V until the two fugacities are equal.
double SaturationPressure(PropertyPackage* pp, PropertyInfo& info, double T, double P) {
    for (int it = 0; it < 200; ++it) {
        info.SetTemperature(T);
        info.SetPressure(P);
        info.GetComposition()[0] = 1.0;
        Property* l = pp->GetMajorProp(Liquid1, LnFugCoeff);
        Property* v = pp->GetMajorProp(Vapour, LnFugCoeff);
        const double* lnPhiL = l ? l->VectorCalc(&info) : nullptr;
        const double L = lnPhiL ? lnPhiL[0] : NAN;
        const double* lnPhiV = v ? v->VectorCalc(&info) : nullptr;
        const double V = lnPhiV ? lnPhiV[0] : NAN;
        if (!std::isfinite(L) || !std::isfinite(V)) return NAN;
        const double next = P * std::exp(L - V);
        if (std::fabs(next / P - 1.0) < 1e-12) return next;
        P = next;
    }
    return P;
}

}  // namespace

// With the estimation packages in the catalogue a component manager reads all
// four and says nothing: no "...NoAvail" key, nothing on the standard output.
TEST_F(PackageFigures, ComponentManagerFindsEveryEstimationPackageSilently) {
    plat::HostLog().Clear();
    testing::internal::CaptureStdout();
    auto cm = std::make_unique<ComponentManager>(nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "");
    for (const char* key : {"QnEstNoAvail", "QnunivestNoAvail", "QnunilestNoAvail", "QnregestNoAvail"})
        EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, key)) << key;
    ASSERT_NE(cm->GetEstimationPackage(), nullptr);
    EXPECT_NE(cm->GetEstimationPackage()->Find("GroupContributionUNIFAC", nullptr), nullptr);
    EXPECT_NE(cm->GetEstimationPackage()->Find("DromiThetaAB", nullptr), nullptr);
    ASSERT_EQ(cm->NPackage(), 3);
    EXPECT_STREQ(cm->GetPP(0)->GetPropertyPackageName(), "univest");
    EXPECT_STREQ(cm->GetPP(1)->GetPropertyPackageName(), "unilest");
    EXPECT_STREQ(cm->GetPP(2)->GetPropertyPackageName(), "regest");
    // The estimation packages answer the activity coefficients the
    // parameter estimation fits to.
    for (int k = 0; k < 3; ++k) EXPECT_NE(cm->GetPP(k)->GetMajorProp(Liquid1, LnActCoeff), nullptr) << k;
}

// n-hexane entered as 2 CH3 + 4 CH2 and nothing else is completed by the
// Joback group contributions and the estimation classes. Measured values
// (CRC Handbook; Poling, Prausnitz and O'Connell, The Properties of Gases
// and Liquids, 5th ed., appendix A): Tb 341.9 K, Tc 507.6 K, Pc 3025 kPa,
// Vc 0.368 m3/kmol, omega 0.30.
TEST_F(PackageFigures, HypotheticalHexaneFromItsGroupsIsCompletedAndUsable) {
    Components({});
    auto hexane = std::make_unique<ComponentInfo>(nullptr, Text());
    hexane->SetToEmpty();
    hexane->NamePut(0, "Group hexane");
    hexane->IdPut(20001);
    // A hypothetical of the family that components converted from other
    // banks get (2), its structure as subgroup 1 (CH3) twice and 2 (CH2)
    // four times.
    hexane->FamilyPut(static_cast<ChemicalFamily>(2));
    hexane->CreateUnifacGroups(2);
    hexane->SetAtomicGroup(0, 1);
    hexane->SetNumberGroup(0, 2);
    hexane->SetAtomicGroup(1, 2);
    hexane->SetNumberGroup(1, 4);
    VarDescription structure;
    structure.name = "UNIFAC_struct";
    structure.SetOffset(0, 200);
    ASSERT_EQ(hexane->TextValue(structure), Text("(CH3)2 (CH2)4 "));
    for (TInd t : {NormalBoilingPoint, CriticalTemperature, CriticalPressure, CriticalVolume, AcentricFactor,
                   MolecularWeight})
        ASSERT_TRUE(plat::IsEmptyValue(hexane->BasicGet(t))) << t;

    ASSERT_TRUE(m_cm->FinishComponent(hexane.get()));
    EXPECT_TRUE(hexane->IsFinished());
    const struct {
        TInd t;
        double measured, tol;  // relative
    } rows[] = {{NormalBoilingPoint, 341.9, 0.03},
                {CriticalTemperature, 507.6, 0.03},
                {CriticalPressure, 3025.0, 0.03},
                {CriticalVolume, 0.368, 0.03},
                {MolecularWeight, 86.18, 0.001}};
    for (const auto& r : rows)
        EXPECT_NEAR(hexane->BasicGet(r.t) / r.measured, 1.0, r.tol) << r.t << " " << hexane->BasicGet(r.t);
    EXPECT_NEAR(hexane->BasicGet(AcentricFactor), 0.30, 0.05);
    std::printf("group hexane: Tb %.2f K, Tc %.2f K, Pc %.1f kPa, Vc %.4f m3/kmol, omega %.4f\n",
                hexane->BasicGet(NormalBoilingPoint), hexane->BasicGet(CriticalTemperature),
                hexane->BasicGet(CriticalPressure), hexane->BasicGet(CriticalVolume),
                hexane->BasicGet(AcentricFactor));

    // In the Peng-Robinson package it behaves as n-hexane: the saturation
    // pressure at its estimated boiling point is within 15 % of 101.325 kPa
    // (the estimated acentric factor carries the vapour pressure near
    // Tr = 0.7, not at the boiling point: 113 kPa), and its liquid at the
    // measured boiling point is within 5 % of the measured 0.6155 g/cm3
    // (CRC Handbook).
    m_cm->GetCompList()->AddComponent(hexane.get());
    m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
    PropertyPackage* pp = m_cm->GetPP(Text("pr"));
    ASSERT_NE(pp, nullptr);
    const double P = SaturationPressure(pp, *m_info, hexane->BasicGet(NormalBoilingPoint), 100.0);
    EXPECT_NEAR(P / 101.325, 1.0, 0.15) << P;
    State(341.9, 101.325, {1.0});
    const double rho = Scalar(pp, Liquid1, Density, *m_info) * hexane->BasicGet(MolecularWeight) / 1000.0;
    EXPECT_NEAR(rho / 0.6155, 1.0, 0.05) << rho;
    m_info.reset();
    m_cm.reset();
}

// SRK: propane's vapour pressure at 300 K against 997 kPa (NIST Chemistry
// WebBook, Lemmon et al. reference equation of state: 996.8 kPa). Soave's
// equation itself, with the databank's Tc 369.83 K, Pc 4248 kPa and acentric
// factor 0.152 to 0.1532, gives 1008 to 1009 kPa at 300 K, 1.1 % high, so
// the package is held to 1.5 %: closer would need another equation.
TEST_F(PackageFigures, SrkPropaneVapourPressureAt300K) {
    Components({kPropane});
    PropertyPackage* pp = m_cm->GetPP(Text("srk"));
    ASSERT_NE(pp, nullptr);
    const double P = SaturationPressure(pp, *m_info, 300.0, 900.0);
    EXPECT_NEAR(P / 997.0, 1.0, 0.015) << P;
    std::printf("SRK propane Psat(300 K) = %.2f kPa\n", P);
}

// IFC-67: water's enthalpy of vaporisation at 373.15 K and its saturation
// pressure 101.418 kPa, 40.65 kJ/mol (2256.5 kJ/kg, steam tables), within 0.2 %.
TEST_F(PackageFigures, SteamHeatOfVaporisationAtTheNormalBoilingPoint) {
    Components({kWater});
    PropertyPackage* pp = m_cm->GetPP(Text("steam"));
    ASSERT_NE(pp, nullptr);
    State(373.15, 101.418, {1.0});
    const double hv = Scalar(pp, Vapour, Enthalpy, *m_info);
    const double hl = Scalar(pp, Liquid1, Enthalpy, *m_info);
    const double dH = (hv - hl) / 1000.0;  // kJ/kmol to kJ/mol
    EXPECT_NEAR(dH / 40.65, 1.0, 0.002) << dH;
    std::printf("IFC-67 Hvap(373.15 K) = %.4f kJ/mol\n", dH);
}

// The UNIQUAC package with the shipped "uq" set: ethanol/water ln gamma is
// the binary equation of Abrams and Prausnitz (AIChE J. 21 (1975) 116),
// z = 10, with the set's a_ij (ChemSep/DECHEMA: ethanol-water 173.801,
// water-ethanol 109.8687 cal/mol) and the databank's r and q.
TEST_F(PackageFigures, UniquacPackageGivesTheClosedFormWithTheShippedParameters) {
    Components({kEthanol, kWater});
    PropertyPackage* pp = m_cm->GetPP(Text("uqpoy"));
    ASSERT_NE(pp, nullptr);
    IPInfo* uq = m_cm->GetIP(Text("uq"));
    ASSERT_NE(uq, nullptr);
    EXPECT_EQ(uq->GetKij(0, 1, 0), 173.801);
    EXPECT_EQ(uq->GetKij(1, 0, 0), 109.8687);
    const double r1 = m_cm->Comp(0)->BasicGet(UNIQUACVolume), q1 = m_cm->Comp(0)->BasicGet(UNIQUACArea);
    const double r2 = m_cm->Comp(1)->BasicGet(UNIQUACVolume), q2 = m_cm->Comp(1)->BasicGet(UNIQUACArea);
    EXPECT_EQ(r1, 2.11);
    EXPECT_EQ(q2, 1.4);
    constexpr double R = 1.98721;
    for (double T : {298.15, 350.0}) {
        const double t12 = std::exp(-173.801 / (R * T)), t21 = std::exp(-109.8687 / (R * T));
        for (double x1 : {0.05, 0.3, 0.7, 0.95}) {
            const double x2 = 1.0 - x1;
            const double P1 = r1 * x1 / (r1 * x1 + r2 * x2), P2 = 1.0 - P1;
            const double th1 = q1 * x1 / (q1 * x1 + q2 * x2), th2 = 1.0 - th1;
            const double l1 = 5.0 * (r1 - q1) - (r1 - 1.0), l2 = 5.0 * (r2 - q2) - (r2 - 1.0);
            const double g1 = std::log(P1 / x1) + 5.0 * q1 * std::log(th1 / P1) + P2 * (l1 - r1 / r2 * l2) -
                              q1 * std::log(th1 + th2 * t21) +
                              th2 * q1 * (t21 / (th1 + th2 * t21) - t12 / (th2 + th1 * t12));
            const double g2 = std::log(P2 / x2) + 5.0 * q2 * std::log(th2 / P2) + P1 * (l2 - r2 / r1 * l1) -
                              q2 * std::log(th2 + th1 * t12) +
                              th1 * q2 * (t12 / (th2 + th1 * t12) - t21 / (th1 + th2 * t21));
            const std::vector<double> lnGamma = Vector(pp, Liquid1, LnActCoeff, State(T, 101.325, {x1, x2}));
            ASSERT_EQ(lnGamma.size(), 2u);
            EXPECT_NEAR(lnGamma[0], g1, 1e-10) << T << " " << x1;
            EXPECT_NEAR(lnGamma[1], g2, 1e-10) << T << " " << x1;
        }
    }
}

// n-hexane at 298.15 K and 101.325 kPa: liquid viscosity 0.30 mPa s and
// surface tension 17.9 mN/m (CRC Handbook of Chemistry and Physics), each
// within 10 %, in the Peng-Robinson, SRK and NRTL packages.
TEST_F(PackageFigures, HexaneTransportPropertiesInThreePackages) {
    Components({kHexane});
    for (const char* key : {"pr", "srk", "nrtl"}) {
        PropertyPackage* pp = m_cm->GetPP(Text(key));
        ASSERT_NE(pp, nullptr) << key;
        PropertyInfo& s = State(298.15, 101.325, {1.0});
        const double mu = Scalar(pp, Liquid1, Viscosity, s);
        const double sigma = Scalar(pp, Liquid1, SurfaceTension, s);  // dyn/cm = mN/m
        EXPECT_NEAR(mu / 0.30, 1.0, 0.10) << key << " " << mu;
        EXPECT_NEAR(sigma / 17.9, 1.0, 0.10) << key << " " << sigma;
        std::printf("%s n-hexane 298.15 K: viscosity %.4f mPa s, surface tension %.3f mN/m\n", key, mu,
                    sigma);
    }
}

// Pure liquids at 298.15 K in the NRTL package: the corresponding-states
// viscosity with theta A and B fitted to each component's own viscosity
// equation of the databank. CRC Handbook of Chemistry and Physics, viscosity
// of liquids at 25 C (mPa s); the two-parameter shape factor follows the
// hydrocarbons within 5 %, acetone within 10 %.
TEST_F(PackageFigures, LiquidViscosityFollowsEachComponentsOwnCurve) {
    constexpr long kToluene = 16, kAcetone = 600;
    const struct {
        long id;
        double mu, tol;
    } rows[] = {
        {kHexane, 0.300, 0.05}, {kBenzene, 0.604, 0.05}, {kToluene, 0.560, 0.05}, {kAcetone, 0.306, 0.10}};
    for (const auto& r : rows) {
        Components({r.id});
        PropertyPackage* pp = m_cm->GetPP(Text("nrtl"));
        ASSERT_NE(pp, nullptr);
        const double mu = Scalar(pp, Liquid1, Viscosity, State(298.15, 101.325, {1.0}));
        EXPECT_NEAR(mu / r.mu, 1.0, r.tol) << r.id << " " << mu;
    }
}

// The two records that named their packages without a definition now build.
TEST_F(PackageFigures, UnifacLleVirialAndWilsonSrkBuild) {
    Components({kEthanol, kWater});
    for (const char* key : {"unilvir1", "wilsrk1"}) {
        PropertyPackage* pp = m_cm->GetPP(Text(key));
        ASSERT_NE(pp, nullptr) << key;
        const std::vector<double> lnK = Vector(pp, Liquid1, KValue, State(340.0, 101.325, {0.5, 0.5}));
        ASSERT_EQ(lnK.size(), 2u) << key;
        // Ethanol is the more volatile at 340 K.
        EXPECT_GT(lnK[0], lnK[1]) << key;
    }
}
