// DIPPR records: parsing (two records in a row, accepted lines, malformed
// lines), the family codes, and the conversion into a component checked
// against published property values.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "databases/DipprReader.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "support/ForeignBankSupport.h"

using namespace FenwixEnums;

namespace {

const std::string kDir = std::string(PHASELIB_TEST_DATA) + "/dippr/";

using testsupport::ReadBytes;

using RecordingManager = testsupport::RecordingManager<20000>;

// Parses the records of a file in order.
struct Parsed {
    explicit Parsed(const std::string& path) : file("", Text(path)) { open = file.Open(0); }
    bool Next(DIPPRComponentInfo& record, bool& eof) { return record.Parse(eof, file); }
    BinaryFile file;
    bool open = false;
};

// The component of the n-th record of a fixture file.
std::unique_ptr<ComponentInfo> Convert(const std::string& name, int n = 0) {
    Parsed p(kDir + name);
    bool eof = false;
    for (int i = 0; i < n; ++i) {
        DIPPRComponentInfo skip;
        if (!p.Next(skip, eof)) return nullptr;
    }
    DIPPRComponentInfo record;
    if (!p.Next(record, eof)) return nullptr;
    return std::unique_ptr<ComponentInfo>(record.Convert());
}

class DipprReaderTest : public ::testing::Test {
protected:
    void SetUp() override { plat::HostLog().Clear(); }
    RecordingManager manager;
};

TEST_F(DipprReaderTest, TwoRecordsInARowParseSeparately) {
    const std::string bytes = ReadBytes(kDir + "source.dat");
    const size_t secondStart = bytes.find("\n   1form") + 1;
    ASSERT_NE(secondStart, 0u);

    Parsed p(kDir + "source.dat");
    ASSERT_TRUE(p.open);
    DIPPRComponentInfo water;
    bool eof = true;
    ASSERT_TRUE(p.Next(water, eof));
    EXPECT_FALSE(eof);
    // The parse stops at the first line of the next record and leaves the file there.
    EXPECT_EQ(p.file.CurOffset(), static_cast<int32_t>(secondStart));
    EXPECT_EQ(water.Number(), 1921);
    EXPECT_EQ(water.Name(), "WATER");
    EXPECT_EQ(water.SecondKey(), "H2O");
    EXPECT_EQ(water.RecordNumber(), "1921");
    EXPECT_EQ(water.CASNumber(), 7732185);
    EXPECT_EQ(water.Family(), 2);
    // The empty "synl" line adds no synonym.
    ASSERT_EQ(water.NumberOfSynonyms(), 1);
    EXPECT_EQ(water.Synonym(0), "dihydrogen oxide");
    EXPECT_EQ(water.Synonym(1), "");

    DIPPRComponentInfo methane;
    ASSERT_TRUE(p.Next(methane, eof));
    EXPECT_TRUE(eof);
    EXPECT_EQ(methane.Number(), 1);
    EXPECT_EQ(methane.Name(), "METHANE");
    EXPECT_EQ(methane.Family(), 0);
    EXPECT_EQ(methane.Equation(5).equationCode, 114);
    EXPECT_EQ(methane.Equation(5).nCoef, 4);

    DIPPRComponentInfo none;
    EXPECT_FALSE(p.Next(none, eof));
    EXPECT_TRUE(eof);
}

TEST_F(DipprReaderTest, OnlyAcceptedLinesGiveTheValue) {
    Parsed p(kDir + "source.dat");
    DIPPRComponentInfo water;
    bool eof = false;
    ASSERT_TRUE(p.Next(water, eof));
    // tc: a rejected line, then the accepted one; pc: accepted, then one not accepted.
    EXPECT_EQ(water.Constant(1).value, 647.14);
    ASSERT_EQ(water.Constant(1).lines.size(), 2u);
    EXPECT_EQ(water.Constant(1).lines[0].value, 647.14);
    EXPECT_EQ(water.Constant(2).value, 22064000.0);
    // ent has only a line that is not accepted: it stays empty, in the
    // record and in the component.
    EXPECT_EQ(water.Constant(12).value, -32767.0);
    EXPECT_EQ(water.Constant(12).lines.size(), 1u);
    std::unique_ptr<ComponentInfo> c(water.Convert());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->BasicGet(IdealGasEntropyFormation25), -32767.0);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(IdealGasEntropyFormation25)), 3);
}

TEST_F(DipprReaderTest, MalformedLineFailsTheParse) {
    const char* const cases[] = {
        "  12mw          18.0x1528                     a\n",         // a number with letters
        "  12vp c   10x  5     74.55502   -7295.586   -7.442448\n",  // an equation code with letters
        "  12form  CH4\n  12mw   1.5.2                     a\n",     // a second line that fails
    };
    for (const char* text : cases) {
        BinaryFile file("", "bad.dat");
        ASSERT_TRUE(file.OpenInMemory(text));
        DIPPRComponentInfo record;
        bool eof = true;
        EXPECT_FALSE(record.Parse(eof, file)) << text;
        EXPECT_FALSE(eof) << text;
    }
    // Lines of unknown keywords are skipped, even before the first known one.
    BinaryFile file("", "skip.dat");
    ASSERT_TRUE(file.OpenInMemory("\n  12what  something\n  12name  ARGON\n"));
    DIPPRComponentInfo record;
    bool eof = false;
    EXPECT_TRUE(record.Parse(eof, file));
    EXPECT_TRUE(eof);
    EXPECT_EQ(record.Name(), "ARGON");
    EXPECT_EQ(record.Number(), 12);
}

TEST_F(DipprReaderTest, FamilyCodes) {
    const struct {
        const char* code;
        int family;
        bool known;
    } cases[] = {{"AA", 0, true},  {"HR", 0, true},  {"IG", 2, true}, {"OI", 2, true},
                 {"AM", 3, true},  {"PL", 4, true},  {"KK", 5, true}, {"LD", 6, true},
                 {"RS", 7, true},  {"RC", 8, true},  {"PH", 9, true}, {"NX", 10, true},
                 {"TT", 12, true}, {"ZZ", 2, false}, {"", 2, false},  {"aa", 2, false}};
    for (const auto& c : cases) {
        bool known = !c.known;
        EXPECT_EQ(plat::DipprFamilyOf(c.code, known), c.family) << c.code;
        EXPECT_EQ(known, c.known) << c.code;
    }
    // An unknown code: family 2 in the index entry, 0 in the component.
    BinaryFile file("", "family.dat");
    ASSERT_TRUE(file.OpenInMemory("   7name  SOMETHING\n   7casnZZ   1234567\n"));
    DIPPRComponentInfo record;
    bool eof = false;
    ASSERT_TRUE(record.Parse(eof, file));
    EXPECT_EQ(record.Family(), 2);
    std::unique_ptr<ComponentInfo> c(record.Convert());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->FamilyGet(), 0);
    EXPECT_EQ(c->CASNGet(), "1234-56-7");
}

TEST_F(DipprReaderTest, ConvertMakesTheComponentThroughTheManager) {
    std::unique_ptr<ComponentInfo> c = Convert("source.dat");
    ASSERT_TRUE(c);
    ASSERT_EQ(manager.baseNames, std::vector<std::string>{"WATER.DIPPR"});
    // Completed for every missing value.
    EXPECT_EQ(manager.finished, std::vector<int>{59});
    EXPECT_EQ(c->FormulaGet(), "H2O");
    EXPECT_EQ(c->CASNGet(), "7732-18-5");
    EXPECT_EQ(c->DIPPRGet(), 1921);
    EXPECT_EQ(c->GetPropertyStatus(DIPPRItem), 2);
    EXPECT_EQ(c->GetPropertyStatus(CASNItem), 2);
    EXPECT_TRUE(c->GetModified(DIPPRItem));
    // The common name, the IUPAC name and the synonyms follow the main name.
    ASSERT_EQ(c->NameGetNumber(), 4);
    EXPECT_EQ(c->NameGet(1).SubText(0, 5), "water");
    EXPECT_EQ(c->NameGet(2).SubText(0, 7), "oxidane");
    EXPECT_EQ(c->NameGet(3).SubText(0, 16), "dihydrogen oxide");
    // Every converted value carries the DIPPR status.
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(CriticalTemperature)), 6);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), 6);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(IdealGasEnthalpy)), 6);
}

// Point constants in the library's units against published values.
struct ConstantCase {
    int record;  // 0 water, 1 methane (source.dat)
    TInd what;
    double expected;
    double tolerance;  // absolute
    const char* source;
};

const ConstantCase kConstants[] = {
    {0, CriticalTemperature, 647.14, 1e-9, "DIPPR record, K"},
    {0, AlternateCriticaltemperature, 647.14, 1e-9, "DIPPR record, K"},
    {0, CriticalPressure, 22064.0, 1e-9, "IAPWS-95 critical pressure, kPa"},
    {0, AcentricFactor, 0.344, 1e-12, "Poling et al. 5th ed. Appendix A"},
    {0, COSTALDAcentricFactor, 0.344, 1e-12, "the acentric factor"},
    {0, DipoleMoment, 1.8497, 1e-4, "ChemSep 8.32, debye"},
    {0, RadiusOfGyration, 0.615, 1e-9, "ChemSep 8.32, angstrom"},
    {0, SolubilityParameter, 23.39, 0.01, "ChemSep 8.32, (cal/cm3)^0.5"},
    {0, StdLiquidDensity, 997.0, 1.0, "water at 298.15 K, kg/m3"},
    {0, IdealGasGibbsFreeEnergy25, -228590.0, 1e-6, "JANAF, kJ/kmol"},
    {0, EnthalpyOfFusion, 6001.74, 1e-6, "ChemSep 8.32, kJ/kmol"},
    {0, MeltingPoint, 273.15, 1e-9, "melting point in kelvin"},
    {0, RefractiveIndex25, 1.3325, 1e-12, "CRC Handbook"},
    {0, DROMIThetaC, 0.0, 0.0, "set to zero"},
    // Bondi's r and q: Vw / 15.17 cm3/mol and Aw / 2.5e9 cm2/mol
    // (Abrams and Prausnitz, AIChE J. 21 (1975) 116: methane r 1.1239, q 1.152).
    {1, UNIQUACVolume, 1.1239, 1e-4, "Abrams and Prausnitz 1975"},
    {1, UNIQUACArea, 1.152, 1e-4, "Abrams and Prausnitz 1975"},
    {1, IdealGasEnthalpyFormation25, -74520.0, 1e-6, "JANAF, kJ/kmol"},
    {1, AutoIgnitionTemperature, 810.15, 1e-9, "NFPA 325, 537 C in kelvin"},
    {1, LowerFlamabilityLimit, 5.0, 1e-12, "NFPA 325, vol%"},
    {1, UpperFlamabilityLimit, 15.0, 1e-12, "NFPA 325, vol%"},
    {1, MeltingPoint, 90.694, 1e-9, "melting point in kelvin"},
};

TEST_F(DipprReaderTest, ConstantsInLibraryUnits) {
    std::unique_ptr<ComponentInfo> components[2] = {Convert("source.dat", 0), Convert("source.dat", 1)};
    ASSERT_TRUE(components[0] && components[1]);
    for (const ConstantCase& k : kConstants) {
        const double got = components[k.record]->BasicGet(k.what);
        EXPECT_NEAR(got, k.expected, k.tolerance)
            << TIndName(k.what) << " of record " << k.record << " (" << k.source << ")";
    }
}

// Equations in the library's units against published property values.
struct EquationCase {
    int record;
    TDep what;
    double T;  // K
    double expected;
    double relTolerance;
    const char* source;
};

const EquationCase kEquations[] = {
    {0, VapourPressure, 373.15, 101.325, 1e-3, "normal boiling point, kPa"},
    {0, VapourPressure, 298.15, 3.1699, 5e-3, "IAPWS-95, kPa"},
    {0, LiquidDensity, 298.15, 997.047 / 18.01528, 2e-3, "IAPWS-95, kmol/m3"},
    {0, SolidDensity, 263.15, 918.6 / 18.01528, 5e-3, "ice at -10 C (Feistel and Wagner 2006), kmol/m3"},
    {0, EnthalpyOfVapourization, 373.15, 2256.47 * 18.01528, 5e-3, "IAPWS-95, kJ/kmol"},
    {0, LiquidHeatCapacity, 298.15, 4.1813 * 18.01528, 5e-3, "IAPWS-95, kJ/kmol/K"},
    {0, GasHeatCapacity, 298.15, 33.590, 5e-3, "JANAF, kJ/kmol/K"},
    {0, LiquidViscosity, 298.15, 0.8900, 1e-2, "IAPWS 2008, mPa s"},
    {0, GasViscosity, 373.15, 0.01227, 2e-2, "IAPWS 2008 dilute gas, mPa s"},
    {0, LiquidThermalConductivity, 298.15, 0.6065, 1e-2, "IAPWS 2011, W/m/K"},
    {0, GasThermalConductivity, 373.15, 24.8, 3e-2, "Incropera Table A.6, mW/m/K"},
    {0, GasLiquidSurfaceTension, 298.15, 71.97, 1.5e-2, "IAPWS 1994, mN/m"},
    {1, VapourPressure, 111.66, 101.325, 6e-3, "normal boiling point, kPa"},
    {1, LiquidDensity, 111.66, 422.36 / 16.04246, 5e-3, "Setzmann and Wagner 1991, kmol/m3"},
    {1, GasHeatCapacity, 298.15, 35.639, 5e-3, "JANAF, kJ/kmol/K"},
};

TEST_F(DipprReaderTest, EquationsAgainstPublishedValues) {
    std::unique_ptr<ComponentInfo> components[2] = {Convert("source.dat", 0), Convert("source.dat", 1)};
    ASSERT_TRUE(components[0] && components[1]);
    for (const EquationCase& k : kEquations) {
        const double got = components[k.record]->EquationGet(k.what, k.T, 101.325);
        EXPECT_NEAR(got, k.expected, k.relTolerance * std::fabs(k.expected))
            << TDepName(k.what) << " of record " << k.record << " at " << k.T << " K (" << k.source << ")";
    }
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

// DIPPR 114 of methane (Perry's Table 2-153: C1 65.708, C2 38883, C3 -257.95,
// C4 614.07, Tc 190.56 K), in kJ/kmol/K, and its integral from 0 K.
double Methane114(double T) {
    const double A = 65.708, B = 38883, C = -257.95, D = 614.07, t = 1.0 - T / 190.56;
    return (A * A / t + B - 2 * A * C * t - A * D * t * t - C * C * std::pow(t, 3) / 3 -
            C * D * std::pow(t, 4) / 2 - D * D * std::pow(t, 5) / 5) /
           1000.0;
}
double Methane114Integral(double T1, double T2) {
    // Composite Simpson with 2000 panels.
    const int n = 2000;
    const double h = (T2 - T1) / n;
    double s = Methane114(T1) + Methane114(T2);
    for (int i = 1; i < n; ++i) s += (i % 2 ? 4 : 2) * Methane114(T1 + i * h);
    return s * h / 3;
}

TEST_F(DipprReaderTest, Dippr114HeatCapacityIsKept) {
    std::unique_ptr<ComponentInfo> methane = Convert("source.dat", 1);
    ASSERT_TRUE(methane);
    ASSERT_NE(methane->GetEqObject(LiquidHeatCapacity), nullptr);
    for (double T : {91.0, 100.0, 120.0, 150.0, 175.0, 189.0})
        EXPECT_NEAR(methane->EquationGet(LiquidHeatCapacity, T, 101.325), Methane114(T), 1e-3 * Methane114(T))
            << T << " K";
    // Its liquid enthalpy follows the integral of the 114 form, to the 1 %
    // that a fitted shape reaches.
    for (double T : {120.0, 150.0, 180.0}) {
        const double dH = methane->EquationGet(LiquidEnthalpy, T, 101.325) -
                          methane->EquationGet(LiquidEnthalpy, 100.0, 101.325);
        EXPECT_NEAR(dH, Methane114Integral(100.0, T), 1e-2 * Methane114Integral(100.0, T)) << T << " K";
    }
}

TEST_F(DipprReaderTest, Dippr114RangeUpToTc) {
    // A range that ends at Tc, where the form diverges, still gives the equation.
    BinaryFile file("", "to_tc.dat");
    ASSERT_TRUE(
        file.OpenInMemory("   1name  METHANE\n"
                          "   1tc          190.56                     a\n"
                          "   1lcpc   114  4       65.708       38883     -257.95      614.07\n"
                          "   1lcpc   90.69              190.56\n"));
    DIPPRComponentInfo record;
    bool eof = false;
    ASSERT_TRUE(record.Parse(eof, file));
    std::unique_ptr<ComponentInfo> c(record.Convert());
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->EquationGet(LiquidHeatCapacity, 150.0, 101.325), Methane114(150.0),
                1e-3 * Methane114(150.0));
    EXPECT_NE(c->GetEqObject(LiquidEnthalpy), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(DipprReaderTest, EnthalpiesAreIntegralsOfTheirHeatCapacity) {
    // Water: both heat capacities are DIPPR 100; methane's ideal gas is 107.
    std::unique_ptr<ComponentInfo> water = Convert("source.dat", 0);
    std::unique_ptr<ComponentInfo> methane = Convert("source.dat", 1);
    ASSERT_TRUE(water && methane);
    auto delta = [](ComponentInfo& c, TDep t, double T1, double T2) {
        return c.EquationGet(t, T2, 101.325) - c.EquationGet(t, T1, 101.325);
    };
    // JANAF: H(500 K) - H(298.15 K) of the ideal gas, 6.922 kJ/mol for water, 8.200 for methane.
    EXPECT_NEAR(delta(*water, IdealGasEnthalpy, 298.15, 500.0), 6922.0, 5e-3 * 6922.0);
    EXPECT_NEAR(delta(*methane, IdealGasEnthalpy, 298.15, 500.0), 8200.0, 5e-3 * 8200.0);
    // IAPWS-95: saturated liquid water h(350 K) - h(300 K) = 321.75 - 112.57 kJ/kg.
    EXPECT_NEAR(delta(*water, LiquidEnthalpy, 300.0, 350.0), (321.75 - 112.57) * 18.01528, 5e-3 * 3768.0);
    // dH/dT is the heat capacity at every temperature of the range.
    for (double T : {300.0, 450.0, 700.0}) {
        const double dHdT = delta(*water, IdealGasEnthalpy, T - 0.01, T + 0.01) / 0.02;
        EXPECT_NEAR(dHdT, water->EquationGet(GasHeatCapacity, T, 101.325), 1e-6 * dHdT) << T;
        const double dHdTm = delta(*methane, IdealGasEnthalpy, T - 0.01, T + 0.01) / 0.02;
        EXPECT_NEAR(dHdTm, methane->EquationGet(GasHeatCapacity, T, 101.325), 1e-6 * dHdTm) << T;
    }
}

TEST_F(DipprReaderTest, IdealGasEnthalpyAnchor) {
    // Without "hfor" the enthalpy of formation is estimated as MW / 114 * -208590 kJ/kmol.
    std::unique_ptr<ComponentInfo> without = Convert("source.dat", 0);
    std::unique_ptr<ComponentInfo> with = Convert("water_hfor.dat", 0);
    std::unique_ptr<ComponentInfo> methane = Convert("source.dat", 1);
    ASSERT_TRUE(without && with && methane);
    EXPECT_EQ(without->BasicGet(IdealGasEnthalpyFormation25), -32767.0);
    EXPECT_NEAR(without->EquationGet(IdealGasEnthalpy, 298.15, 101.325), 18.01528 / 114.0 * -208590.0, 1e-6);
    EXPECT_NEAR(with->EquationGet(IdealGasEnthalpy, 298.15, 101.325), -241814.0, 1e-6);
    EXPECT_NEAR(methane->EquationGet(IdealGasEnthalpy, 298.15, 101.325), -74520.0, 1e-6);
    EXPECT_EQ(without->EquationGetEQType(IdealGasEnthalpy), Poly1);
    EXPECT_EQ(methane->EquationGetEQType(IdealGasEnthalpy), DIPPRIGH1);
}

TEST_F(DipprReaderTest, UnknownEquationCodeIsLeftOut) {
    BinaryFile file("", "code.dat");
    ASSERT_TRUE(
        file.OpenInMemory("   9name  SOMETHING\n"
                          "   9vp c   123  5          1.0         2.0         3.0         4.0         5.0\n"
                          "   9vp c   200.0              400.0\n"));
    DIPPRComponentInfo record;
    bool eof = false;
    ASSERT_TRUE(record.Parse(eof, file));
    std::unique_ptr<ComponentInfo> c(record.Convert());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetEqObject(VapourPressure), nullptr);
    EXPECT_EQ(c->EquationGet(VapourPressure, 300.0, 101.325), -32767.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"DipprEquationNotConverted"}));
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "DipprEquationNotConverted");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->args.size(), 3u);
    EXPECT_EQ(std::get<std::string>(e->args[0]), "vp c");
    EXPECT_EQ(std::get<int64_t>(e->args[1]), 123);
}

TEST(ForeignComponentTest, BaseOperations) {
    DIPPRComponentInfo record;
    ForeignComponent& base = record;
    EXPECT_EQ(base.Extrapolation(VapourPressure, 300.0), ExtrapMethodAntoine);
    EXPECT_EQ(base.Extrapolation(LiquidDensity, 300.0), ExtrapMethodLinear);
    EXPECT_EQ(base.Extrapolation(VapourPressure, 0.0), ExtrapMethodNone);
    EXPECT_EQ(base.Extrapolation(LiquidDensity, -32767.0), ExtrapMethodNone);
    double c[5] = {1, 2, 3, 4, 5};
    base.ClearCoefficients(c, 2, 5);
    EXPECT_EQ(c[1], 2.0);
    EXPECT_EQ(c[2], 0.0);
    EXPECT_EQ(c[4], 0.0);
    EXPECT_EQ(base.NumberOfCoefficients(3, 102), 5);
}

}  // namespace
