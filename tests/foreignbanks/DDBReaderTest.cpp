// DDB records: the three lines, the Antoine equation in the library's form
// checked against the normal boiling point of water, the group map, names,
// units, and damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "BankFiles.h"
#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "components/EquationProperty.h"
#include "databases/ComponentIndex.h"
#include "databases/DDBComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

// Parses the records of a text held in memory.
struct Records {
    explicit Records(const std::string& text) : file(Text(), Text("mem")) { file.OpenInMemory(text); }
    bool Next(DDBComponentInfo& r, bool& eof) { return r.Parse(eof, file); }
    BinaryFile file;
};

// The n-th record of the fixture bank (after its header line).
std::unique_ptr<ComponentInfo> Component(int n) {
    const std::string text = banks::ReadBytes(banks::kData + "ddbcmp.dat");
    Records records(text.substr(text.find('\n') + 1));
    bool eof = false;
    for (int i = 0; i < n; ++i) {
        DDBComponentInfo skip;
        if (!records.Next(skip, eof)) return nullptr;
    }
    DDBComponentInfo r;
    if (!records.Next(r, eof)) return nullptr;
    return std::unique_ptr<ComponentInfo>(r.Convert());
}

// One record in the fixed columns of the bank.
std::string Record(const char* name1, const char* antoineA, const char* name2, const char* groups) {
    char l1[200], l2[200];
    std::snprintf(l1, sizeof l1, "%4d%-48s %10s%10s%10s%4d%4d%8s\n", 9, name1, antoineA, "1730.63", "233.426",
                  1, 100, "18.015");
    std::snprintf(l2, sizeof l2, "%30s%-12s%-48s%10s\n", "", "H2O", name2, "647.14");
    return std::string(l1) + l2 + groups + "\n";
}

class DDBReaderTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        plat::HostLog().Clear();
    }
    banks::RecordingManager manager;
};

TEST_F(DDBReaderTest, WaterWithItsConstantsAntoineEquationAndGroups) {
    std::unique_ptr<ComponentInfo> c = Component(0);
    ASSERT_TRUE(c);
    EXPECT_EQ(manager.baseNames.back(), "WATER.DDB");
    EXPECT_EQ(manager.finished.back(), 59);
    EXPECT_EQ(c->FormulaGet(), "H2O");
    EXPECT_EQ(c->CASNGet(), "7732-18-5");
    EXPECT_EQ(c->DDBGet(), 174);
    EXPECT_EQ(static_cast<int>(c->FamilyGet()), 2);

    // The fixture's values (README.md) in the library's units; the normal
    // boiling point from the Antoine constants at 760 mmHg against 373.124 K
    // (IAPWS-95 at 101.325 kPa).
    const struct {
        TInd t;
        double value, tolerance;
    } constants[] = {{MolecularWeight, 18.015, 1e-9},
                     {NormalBoilingPoint, 373.124, 0.05},
                     {StdLiquidDensity, 997.0, 1e-9},
                     {UNIQUACVolume, 0.92, 1e-12},
                     {UNIQUACArea, 1.4, 1e-12},
                     {CriticalTemperature, 647.14, 1e-9},
                     {AlternateCriticaltemperature, 647.14, 1e-9},
                     {CriticalPressure, 22064.0, 0.1},  // 217.754 atm
                     {AlternateCriticalPressure, 22064.0, 0.1},
                     {CriticalVolume, 0.05595, 1e-12},
                     {AlternateCriticalVolume, 0.05595, 1e-12},
                     {AcentricFactor, 0.344, 1e-12},
                     {DipoleMoment, 1.8497, 1e-12},
                     // 1.43349 kcal/mol is 6001.74 kJ/kmol (ChemSep 8.32).
                     {EnthalpyOfFusion, 6001.74, 0.05},
                     {DROMIThetaC, 0.0, 0.0},
                     {DROMIThetaD, 0.0, 0.0}};
    for (const auto& k : constants) {
        EXPECT_NEAR(c->BasicGet(k.t), k.value, k.tolerance) << TIndName(k.t);
        EXPECT_EQ(static_cast<int>(c->GetPropertyStatus(PropertyIdOf(k.t))), 7) << TIndName(k.t);
    }
    // A melting point of 0 degrees C is the bank's "not given".
    EXPECT_EQ(c->BasicGet(MeltingPoint), -32767.0);

    // ln P[kPa] = A' + B'/(T + C'); water boils at 101.325 kPa at 373.124 K
    // (IAPWS-95), so at 373.15 K the DDB constants must give 101.4 kPa; the
    // test takes the 0.2 % the constants are good for.
    EquationProperty* vp = c->GetEqObject(VapourPressure);
    ASSERT_TRUE(vp);
    EXPECT_EQ(vp->GetEQType(), Anto3);
    EXPECT_EQ(vp->GetTmin(), 274.15);
    EXPECT_EQ(vp->GetTmax(), 373.15);
    EXPECT_EQ(c->EquationGetExtrapType(VapourPressure, 0), ExtrapMethodAntoine);
    EXPECT_EQ(c->EquationGetExtrapType(VapourPressure, 1), ExtrapMethodAntoine);
    EXPECT_NEAR(c->EquationGet(VapourPressure, 373.15, 101.325), 101.325, 0.002 * 101.325);
    // 3.1699 kPa at 298.15 K (IAPWS-95).
    EXPECT_NEAR(c->EquationGet(VapourPressure, 298.15, 3.0), 3.1699, 0.005 * 3.1699);
    EXPECT_EQ(static_cast<int>(c->GetPropertyStatus(PropertyIdOf(VapourPressure))), 7);

    ASSERT_EQ(c->GetNumberOfGroups(), 1);
    EXPECT_EQ(c->GetNumberGroup(0), 1);
    EXPECT_EQ(c->GetAtomicGroup(0), 17);  // H2O
}

TEST_F(DDBReaderTest, NamesUnitsAndGroupsOfTheOtherRecords) {
    // Ethanol: second name ETHYL ALCOHOL with the synonym ETHANOL; CH3, CH2, OH;
    // melting point -114.10 C = 159.05 K, heat of fusion 4931 kJ/kmol (ChemSep).
    std::unique_ptr<ComponentInfo> ethanol = Component(1);
    ASSERT_TRUE(ethanol);
    EXPECT_EQ(manager.baseNames.back(), "ETHYL ALCOHOL.DDB");
    // A further name of a user component carries the hypothetical mark.
    EXPECT_EQ(ethanol->NameGet(1).str().rfind("ETHANOL", 0), 0u);
    EXPECT_NEAR(ethanol->BasicGet(MeltingPoint), 159.05, 1e-9);
    EXPECT_NEAR(ethanol->BasicGet(EnthalpyOfFusion), 4931.0, 0.05);
    // Tb 351.44 K (CRC) from the constants.
    EXPECT_NEAR(ethanol->BasicGet(NormalBoilingPoint), 351.44, 0.1);
    const int ethanolGroups[3][2] = {{1, 1}, {1, 2}, {1, 15}};
    ASSERT_EQ(ethanol->GetNumberOfGroups(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ethanol->GetNumberGroup(i), ethanolGroups[i][0]);
        EXPECT_EQ(ethanol->GetAtomicGroup(i), ethanolGroups[i][1]);
    }
    // A dipole moment of 0 is not put.
    std::unique_ptr<ComponentInfo> benzene = Component(2);
    ASSERT_TRUE(benzene);
    EXPECT_EQ(benzene->BasicGet(DipoleMoment), -32767.0);
    EXPECT_EQ(benzene->GetNumberGroup(0), 6);
    EXPECT_EQ(benzene->GetAtomicGroup(0), 10);  // ACH

    // 2,3-Dimethylbutane: entries 4001 and 2003 are 4 CH3 and 2 CH (subgroup 3);
    // Tb 331.12 K (ChemSep) from the constants.
    std::unique_ptr<ComponentInfo> dmb = Component(3);
    ASSERT_TRUE(dmb);
    EXPECT_EQ(manager.baseNames.back(), "2,3-DIMETHYLBUTANE.DDB");
    EXPECT_NEAR(dmb->BasicGet(NormalBoilingPoint), 331.12, 0.05);
    ASSERT_EQ(dmb->GetNumberOfGroups(), 2);
    EXPECT_EQ(dmb->GetNumberGroup(0), 4);
    EXPECT_EQ(dmb->GetAtomicGroup(0), 1);
    EXPECT_EQ(dmb->GetNumberGroup(1), 2);
    EXPECT_EQ(dmb->GetAtomicGroup(1), 3);
}

TEST_F(DDBReaderTest, GroupTable) {
    const int cases[][2] = {{1, 1},   {8, 8},     {9, 10},    {26, 27}, {27, 0},   {28, 29},  {44, 45},
                            {45, 0},  {47, 48},   {51, 52},   {52, 0},  {61, 62},  {64, 65},  {70, 71},
                            {71, 71}, {72, 0},    {75, 75},   {77, 77}, {81, 81},  {84, 84},  {85, 90},
                            {86, 91}, {87, 0},    {88, 93},   {91, 96}, {96, 101}, {99, 104}, {103, 108},
                            {104, 0}, {105, 110}, {108, 113}, {109, 0}, {120, 0},  {0, 0},    {121, 0}};
    for (const auto& k : cases) EXPECT_EQ(DDBComponentInfo::LibrarySubgroup(k[0]), k[1]) << k[0];
}

TEST_F(DDBReaderTest, EdgeRecords) {
    const std::string text =
        // No name on line 1: the second name is both, with no synonym.
        Record("", "8.07131", "WATER", "     1  1016") +
        // An entry of an unmapped DDB group (27) after a good one: no groups.
        Record("W2", "8.07131", "W2", "     2  1016  1027") +
        // Antoine A = 0: no boiling point.
        Record("W3", "0.0", "W3", "     1  1016") +
        // An entry of group 0 within the count.
        Record("W4", "8.07131", "W4", "     2  1016     0");
    Records records(text);
    bool eof = false;
    DDBComponentInfo r1, r2, r3, r4, none;
    ASSERT_TRUE(records.Next(r1, eof));
    EXPECT_EQ(r1.Name(), "WATER");
    EXPECT_EQ(r1.Name1(), "WATER");
    EXPECT_EQ(r1.NumberOfSynonyms(), 0);
    EXPECT_EQ(r1.Synonym(0), "BOGUS!!");
    EXPECT_EQ(r1.RecordNumber(), "9");
    ASSERT_TRUE(records.Next(r2, eof));
    ASSERT_TRUE(records.Next(r3, eof));
    ASSERT_TRUE(records.Next(r4, eof));
    EXPECT_FALSE(records.Next(none, eof));
    EXPECT_TRUE(eof);

    std::unique_ptr<ComponentInfo> c2(r2.Convert()), c3(r3.Convert()), c4(r4.Convert());
    EXPECT_EQ(c2->GetNumberOfGroups(), 0);
    EXPECT_EQ(c4->GetNumberOfGroups(), 0);
    EXPECT_EQ(c3->BasicGet(NormalBoilingPoint), -32767.0);
    EXPECT_EQ(c3->GetNumberOfGroups(), 1);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(DDBReaderTest, DamagedRecordsGiveTheRecordErrorAndNoComponent) {
    const std::string good = Record("WATER", "8.07131", "WATER", "     1  1016");
    const std::string cases[] = {
        // The third line is missing.
        good + good.substr(0, good.rfind('\n', good.size() - 2) + 1),
        // A group count above the fifteen entries of the line.
        good + Record("W", "8.07131", "W", "    99  1016"),
        // A number where text is not a number.
        good + Record("W", "8.O7131", "W", "     1  1016"),
        // A line far beyond any record's length.
        good + std::string(70000, 'x') + "\n" + good,
    };
    for (const std::string& body : cases) {
        plat::HostLog().Clear();
        banks::WriteBytes(host.ExeDir() + "ddbcmp.dat", "header\n" + body);
        DDBIndex index;
        EXPECT_FALSE(index.ReadOrBuild());
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"ForeignDBRecordError"})) << body.substr(0, 300);
    }
}

}  // namespace
