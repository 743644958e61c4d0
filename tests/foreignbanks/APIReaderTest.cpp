// API records: keyword lines in US customary units converted into the
// library's units (checked against published SI values), absent values, the
// two-point vapour-pressure and viscosity equations, unknown keywords and
// damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "BankFiles.h"
#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "components/EquationProperty.h"
#include "databases/APIComponentInfo.h"
#include "databases/ComponentIndex.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

struct Records {
    explicit Records(const std::string& text) : file(Text(), Text("mem")) { file.OpenInMemory(text); }
    bool Next(APIComponentInfo& r, bool& eof) { return r.Parse(eof, file); }
    BinaryFile file;
};

std::string FixtureRecords() {
    const std::string text = banks::ReadBytes(banks::kData + "apicmp.dat");
    return text.substr(text.find('\n') + 1);
}

// One line of a value keyword.
std::string Line(int number, const char* keyword, const char* value) {
    char line[80];
    std::snprintf(line, sizeof line, "%4d  %-8s%12s%-11s\n", number, keyword, value, "");
    return line;
}

std::string NameLine(int number, const char* name) {
    char line[100];
    std::snprintf(line, sizeof line, "%4d  %-8s%s\n", number, "name", name);
    return line;
}

class APIReaderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        plat::HostLog().Clear();
    }
    banks::RecordingManager manager;
};

TEST_F(APIReaderTest, RecordsOfTheBankParseInTurn) {
    const std::string text = FixtureRecords();
    Records records(text);
    bool eof = true;
    APIComponentInfo heptane, butane, benzene, none;
    ASSERT_TRUE(records.Next(heptane, eof));
    EXPECT_FALSE(eof);
    // The parse stops at the first line of the next record.
    EXPECT_EQ(records.file.CurOffset(), static_cast<int32_t>(text.find("\n   8  name") + 1));
    EXPECT_EQ(heptane.Name(), "N-HEPTANE");
    EXPECT_EQ(heptane.SecondKey(), "C7H16");
    EXPECT_EQ(heptane.RecordNumber(), "47");
    EXPECT_EQ(heptane.NumberOfSynonyms(), 0);
    EXPECT_EQ(heptane.Value(5), 512.7);  // tc
    EXPECT_EQ(heptane.Note(5), "GPSA");
    // -9.99999 is the bank's "no value".
    EXPECT_EQ(heptane.Value(27), -32767.0);  // kvs100
    EXPECT_EQ(heptane.Value(28), -32767.0);  // kvs210, never given
    ASSERT_TRUE(records.Next(butane, eof));
    ASSERT_TRUE(records.Next(benzene, eof));
    EXPECT_EQ(benzene.Name(), "BENZENE");
    EXPECT_FALSE(records.Next(none, eof));
    EXPECT_TRUE(eof);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(APIReaderTest, HeptaneInTheLibrarysUnits) {
    Records records(FixtureRecords());
    bool eof = false;
    APIComponentInfo r;
    ASSERT_TRUE(records.Next(r, eof));
    std::unique_ptr<ComponentInfo> c(r.Convert());
    ASSERT_TRUE(c);
    EXPECT_EQ(manager.baseNames.back(), "N-HEPTANE.API");
    EXPECT_EQ(manager.finished.back(), 59);
    EXPECT_EQ(c->FormulaGet(), "C7H16");

    // Against the SI values of the same compound: Tc 540.2 K and Pc 27.36 bar
    // (Poling, Prausnitz, O'Connell, 5th ed., Appendix A), within the printed
    // digits; Tb 371.57 K, Tm 182.57 K, Vc 0.428 m3/kmol, Hf -187650, Gf 8165,
    // Hfus 14050 and Hcomb -4464730 kJ/kmol in magnitude (ChemSep 8.32);
    // flash point -3.9 C (NFPA 325); density at 60 F from SG 0.6882.
    const struct {
        TInd t;
        double value, tolerance;
    } constants[] = {{CriticalTemperature, 540.2, 0.05},
                     {AlternateCriticaltemperature, 540.2, 0.05},
                     {CriticalPressure, 2736.0, 0.5},
                     {AlternateCriticalPressure, 2736.0, 0.5},
                     {NormalBoilingPoint, 371.57, 0.01},
                     {MeltingPoint, 182.57, 0.01},
                     {FlashPoint, 269.26, 0.05},
                     {CriticalVolume, 0.428, 0.006},
                     {AlternateCriticalVolume, 0.428, 0.006},
                     {CriticalCompressibility, 0.261, 1e-12},
                     {AcentricFactor, 0.3494, 1e-12},
                     {COSTALDAcentricFactor, 0.3494, 1e-12},
                     {MolecularWeight, 100.204, 1e-12},
                     {IdealGasEnthalpyFormation25, -187650.0, 5.0},
                     {IdealGasGibbsFreeEnergy25, 8165.0, 5.0},
                     {EnthalpyOfFusion, 14050.0, 5.0},
                     {IdealGasCombustion25, 4464730.0, 500.0},
                     {StdLiquidDensity, 687.53, 0.05},
                     {ChienNullVolume, 100.204 / 687.53, 1e-4},
                     {SolubilityParameter, 7.4482, 1e-12},
                     {RefractiveIndex25, 1.3851, 1e-12},
                     {LowerFlamabilityLimit, 1.05, 1e-12},
                     {UpperFlamabilityLimit, 6.7, 1e-12},
                     {DROMIThetaC, 0.0, 0.0}};
    for (const auto& k : constants) {
        EXPECT_NEAR(c->BasicGet(k.t), k.value, k.tolerance) << TIndName(k.t);
        EXPECT_EQ(static_cast<int>(c->GetPropertyStatus(PropertyIdOf(k.t))), 9) << TIndName(k.t);
    }

    // The boiling point lies above 100 F: the range runs from 310.93 K up to it.
    EquationProperty* vp = c->GetEqObject(VapourPressure);
    ASSERT_TRUE(vp);
    EXPECT_NEAR(vp->GetTmin(), 310.93, 0.005);
    EXPECT_NEAR(vp->GetTmax(), 371.57, 0.005);
    EXPECT_EQ(c->EquationGetExtrapType(VapourPressure, 0), ExtrapMethodAntoine);
    EXPECT_NEAR(c->EquationGet(VapourPressure, vp->GetTmax(), 101.0), 101.325, 1e-6);
    EXPECT_NEAR(c->EquationGet(VapourPressure, 310.92777777777775, 10.0), 1.620 * 6.894757, 1e-6);
    // Between the points the two-point form stays within 2.5 % of the DIPPR
    // 101 equation (ChemSep 8.32): 36.07 kPa at 340 K.
    EXPECT_NEAR(c->EquationGet(VapourPressure, 340.0, 30.0), 36.07, 0.025 * 36.07);
    EXPECT_EQ(static_cast<int>(c->GetPropertyStatus(PropertyIdOf(VapourPressure))), 9);
    // kvs100 is absent: no viscosity equation from the bank.
    EXPECT_NE(static_cast<int>(c->GetPropertyStatus(PropertyIdOf(LiquidViscosity))), 9);
}

TEST_F(APIReaderTest, BoilingPointBelow100FAndAbsentVapourPressure) {
    Records records(FixtureRecords());
    bool eof = false;
    APIComponentInfo heptane, butane, benzene;
    ASSERT_TRUE(records.Next(heptane, eof));
    ASSERT_TRUE(records.Next(butane, eof));
    ASSERT_TRUE(records.Next(benzene, eof));
    // n-Butane boils at 272.66 K (31.12 F): the range runs from there to 100 F;
    // Tc 425.12 K and Pc 37.96 bar (Poling et al., Appendix A).
    std::unique_ptr<ComponentInfo> c(butane.Convert());
    EXPECT_NEAR(c->BasicGet(CriticalTemperature), 425.12, 0.01);
    EXPECT_NEAR(c->BasicGet(CriticalPressure), 3796.0, 1.0);
    EXPECT_NEAR(c->EquationGetTmin(VapourPressure), 272.66, 0.01);
    EXPECT_NEAR(c->EquationGetTmax(VapourPressure), 310.93, 0.005);
    // Benzene's vp100 is -9.99999: no vapour-pressure equation; Tm 278.68 K.
    std::unique_ptr<ComponentInfo> b(benzene.Convert());
    EXPECT_NE(static_cast<int>(b->GetPropertyStatus(PropertyIdOf(VapourPressure))), 9);
    EXPECT_NEAR(b->BasicGet(MeltingPoint), 278.68, 0.01);
    EXPECT_EQ(b->BasicGet(FlashPoint), -32767.0);
}

TEST_F(APIReaderTest, LiquidViscosityThroughTheTwoKinematicPoints) {
    // Kinematic viscosities (cSt) at 100 F and 210 F and a density of
    // 7.0 lb/gal (0.83878 g/cm3): the equation passes through nu * rho at both.
    const std::string text =
        NameLine(5, "OIL") + Line(5, "den60", "7.0") + Line(5, "kvs100", "4.5") + Line(5, "kvs210", "1.6");
    Records records(text);
    bool eof = false;
    APIComponentInfo r;
    ASSERT_TRUE(records.Next(r, eof));
    EXPECT_TRUE(eof);
    std::unique_ptr<ComponentInfo> c(r.Convert());
    const double rho = 7.0 * 119.826427317 / 1000.0;
    EXPECT_NEAR(c->EquationGet(LiquidViscosity, 310.92777777777775, 101.325), 4.5 * rho, 1e-9);
    EXPECT_NEAR(c->EquationGet(LiquidViscosity, 372.0388888888889, 101.325), 1.6 * rho, 1e-9);
    EXPECT_NEAR(c->EquationGetTmin(LiquidViscosity), 310.93, 0.005);
    EXPECT_NEAR(c->EquationGetTmax(LiquidViscosity), 372.04, 0.005);
    // Without a molecular weight, nothing per mole is put.
    EXPECT_EQ(c->BasicGet(ChienNullVolume), -32767.0);
}

TEST_F(APIReaderTest, UnknownKeywordsAreReportedAndSkipped) {
    const std::string text = NameLine(3, "PROPANE") + "   3  bogus            1.0\n" +
                             Line(3, "mw", "44.097") + "\n" + NameLine(4, "N-PENTANE");
    Records records(text);
    bool eof = false;
    APIComponentInfo r, next;
    ASSERT_TRUE(records.Next(r, eof));
    EXPECT_EQ(r.Value(4), 44.097);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"APIUnknownPropertyID"}));
    EXPECT_EQ(std::get<std::string>(plat::HostLog().Entries().back().args.at(0)), "bogus");
    ASSERT_TRUE(records.Next(next, eof));
    EXPECT_EQ(next.Name(), "N-PENTANE");
}

TEST_F(APIReaderTest, DamagedRecordsGiveTheRecordErrorAndNoComponent) {
    const std::string good = NameLine(1, "METHANE") + Line(1, "mw", "16.043");
    const std::string cases[] = {
        good + NameLine(2, "ETHANE") + Line(2, "mw", "30.O7"),  // not a number
        good + Line(2, "mw", "30.07"),                          // a record without a name
        good + "  x2  mw               1.0\n",                  // a record number that is not one
        good + std::string(70000, 'y') + "\n",                  // a line beyond any record's length
    };
    for (const std::string& body : cases) {
        plat::HostLog().Clear();
        banks::WriteBytes(host.ExeDir() + "apicmp.dat", "header\n" + body);
        APIIndex index;
        EXPECT_FALSE(index.ReadOrBuild());
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"ForeignDBRecordError"})) << body.substr(0, 200);
    }
}

}  // namespace
