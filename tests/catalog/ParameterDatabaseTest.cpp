// The interaction-parameter databases of every model key (data/exe/*.DAT,
// built by tools/ipdb/ipdb.py): the sets read for the case's components, and
// the published binary parameters carried into the forms of the models that
// have no table of their own, which must then reproduce the source model.
// The catalogue's own converter output is checked against the committed file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "CatalogCase.h"
#include "databases/IPInfo.h"
#include "framework/RegProp.h"
#include "nexum/Messages.h"

using namespace catalogtest;
using namespace FenwixEnums;

namespace {

class ParameterDatabases : public CatalogCase {};

constexpr long kCO2 = 14;

}  // namespace

// Every key a model binds has a database: a set comes back for each, without
// "QnNoDataFile", holding the pattern's parameters.
TEST_F(ParameterDatabases, EveryModelKeyHasADatabase) {
    Components({kMethane, kCO2, kWater});
    const struct {
        const char* key;
        int parameters;
    } keys[] = {{"pr", 1},    {"srk", 1},  {"nrtl", 3}, {"uq", 2},   {"wl", 2},
                {"kd", 1},    {"prsv", 1}, {"rk", 1},   {"zj", 1},   {"virial", 1},
                {"gnrtl", 7}, {"cn", 16},  {"marg", 2}, {"vanl", 2}, {"wlext", 4}};
    plat::HostLog().Clear();
    for (const auto& k : keys) {
        IPInfo* set = m_cm->GetIP(Text(k.key));
        ASSERT_NE(set, nullptr) << k.key;
        EXPECT_EQ(set->GetVectorLength(), k.parameters) << k.key;
        EXPECT_EQ(set->GetNComponents(), 3) << k.key;
    }
    // The databases without pairs read as cleanly as the others.
    for (const char* error : {"QnNoDataFile", "QnRdDataError", "QnRdDataMagic"})
        EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, error)) << error;
    // Methane/CO2 (binary_srk_kij.csv, NeqSim: 0.0973; binary_pr_kij.csv,
    // DECHEMA/Knapp: 0.0978): the Soave-form families share the SRK k_ij,
    // PRSV holds the Peng-Robinson k_ij in both orders.
    EXPECT_EQ(m_cm->GetIP(Text("kd"))->GetKij(0, 1, 0), 0.0973);
    EXPECT_EQ(m_cm->GetIP(Text("zj"))->GetKij(1, 0, 0), 0.0973);
    EXPECT_EQ(m_cm->GetIP(Text("prsv"))->GetKij(0, 1, 0), 0.0978);
    EXPECT_EQ(m_cm->GetIP(Text("prsv"))->GetKij(1, 0, 0), 0.0978);
    EXPECT_EQ(m_cm->GetIP(Text("kd"))->GetKijStatus(0, 1, 0), IPMethodDatabase);
}

// Ethanol/water with the DECHEMA NRTL energies (a12 = -57.9601, a21 =
// 1241.7396 cal/mol, alpha 0.2937): the generalised NRTL set and the
// Chien-Null set of the NRTL form give the NRTL package's activity
// coefficients.
TEST_F(ParameterDatabases, NrtlEnergiesInTheGeneralisedAndChienNullForms) {
    Components({kEthanol, kWater});
    PropertyPackage* nrtl = m_cm->GetPP(Text("nrtl"));
    PropertyPackage* gnrtl = m_cm->GetPP(Text("gnrtlpoy"));
    PropertyPackage* cn = m_cm->GetPP(Text("cnpoy"));
    ASSERT_TRUE(nrtl && gnrtl && cn);
    for (double T : {300.0, 351.0}) {
        for (double x1 : {0.02, 0.3, 0.6, 0.98}) {
            PropertyInfo& s = State(T, 101.325, {x1, 1.0 - x1});
            const std::vector<double> ref = Vector(nrtl, Liquid1, LnActCoeff, s);
            const std::vector<double> g = Vector(gnrtl, Liquid1, LnActCoeff, s);
            const std::vector<double> c = Vector(cn, Liquid1, LnActCoeff, s);
            ASSERT_EQ(ref.size(), 2u);
            ASSERT_EQ(g.size(), 2u);
            ASSERT_EQ(c.size(), 2u);
            for (size_t i = 0; i < 2; ++i) {
                EXPECT_NEAR(g[i], ref[i], 1e-10) << T << " " << x1 << " " << i;
                EXPECT_NEAR(c[i], ref[i], 1e-6) << T << " " << x1 << " " << i;
            }
        }
    }
}

// The extended Wilson set carries the DECHEMA Wilson energies (ethanol/water
// a12 = 382.3, a21 = 955.45 cal/mol) with the fit's volume ratio
// (ln V_water/V_ethanol = -1.1769): Lambda_12 = exp(P_0 + P_1/T) is the
// Wilson Lambda_12 = (V_2/V_1) exp(-a_12/(R T)) of the source.
TEST_F(ParameterDatabases, WilsonEnergiesInTheExtendedForm) {
    Components({kEthanol, kWater});
    IPInfo* ext = m_cm->GetIP(Text("wlext"));
    ASSERT_NE(ext, nullptr);
    constexpr double R = 1.98721;
    for (double T : {300.0, 350.0}) {
        const double lambda12 = std::exp(ext->GetKij(0, 1, 0) + ext->GetKij(0, 1, 1) / T);
        const double lambda21 = std::exp(ext->GetKij(1, 0, 0) + ext->GetKij(1, 0, 1) / T);
        EXPECT_NEAR(lambda12, std::exp(-1.1769275) * std::exp(-382.3 / (R * T)), 1e-12) << T;
        EXPECT_NEAR(lambda21, std::exp(1.1769275) * std::exp(-955.45 / (R * T)), 1e-12) << T;
    }
    EXPECT_EQ(ext->GetKij(0, 1, 2), 0.0);
    EXPECT_EQ(ext->GetKij(1, 0, 3), 0.0);
}

// The committed catalogue is what its converter makes of the description.
TEST_F(ParameterDatabases, CatalogueConverterOutputIsCurrent) {
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string repo = std::string(PHASELIB_SOURCE_DATA) + "/..";
    const std::string command = "python3 " + repo + "/tools/catalog/make_catalog.py --check --packages " +
                                repo + "/tools/catalog/packages.txt --out " + repo + "/data/exe/prp.db";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}
