// PPDS text databank records: parsing (two records, the marker line left to
// the next record, "dummy", unknown keywords, -1e20), the group-file search,
// the family and group maps, the conversion into a component checked against
// the published PPDS forms, and the index build through the databank's index
// object.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <memory>
#include <string>

#include "PPDSTestSupport.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentIndex.h"
#include "databases/PPDSComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;
using ppdstest::DataDir;
using ppdstest::ReadBytes;

namespace {

constexpr double kEmpty = -32767.0;

// A data or group file held in memory.
struct MemFile {
    explicit MemFile(const std::string& bytes) : file(Text(), Text("mem")) { file.OpenInMemory(bytes); }
    BinaryFile file;
};

// The fixture data file with one line replaced.
std::string FixtureWith(const std::string& from, const std::string& to) {
    std::string text = ReadBytes(DataDir() + "fpcbank.dat");
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The n-th record (from 0) of a data file, parsed from the first marker on.
bool ParseNth(BinaryFile& data, int n, PPDSComponentInfo& out) {
    if (!plat::PPDSSkipToMarker(data)) return false;
    bool eof = false;
    for (int i = 0; i < n; ++i) {
        PPDSComponentInfo skip;
        if (!skip.Parse(eof, data)) return false;
    }
    return out.Parse(eof, data);
}

class PPDSReaderTest : public ::testing::Test {
protected:
    void SetUp() override { plat::HostLog().Clear(); }
};

TEST_F(PPDSReaderTest, TwoRecordsEachStartingAtItsMarkerLine) {
    const std::string text = ReadBytes(DataDir() + "fpcbank.dat");
    MemFile m(text);
    ASSERT_TRUE(plat::PPDSSkipToMarker(m.file));
    const size_t first = text.find(" ####<START OF RECORD>####");
    const size_t second = text.find(" ####<START OF RECORD>####", first + 1);
    EXPECT_EQ(m.file.CurOffset(), static_cast<int32_t>(first));

    PPDSComponentInfo r22, r12, none;
    bool eof = false;
    ASSERT_TRUE(r22.Parse(eof, m.file));
    EXPECT_FALSE(eof);
    // The next marker line is left to be read: the file stands at its start.
    EXPECT_EQ(m.file.CurOffset(), static_cast<int32_t>(second));
    EXPECT_EQ(r22.Number(), 101);
    EXPECT_EQ(r22.RecordNumber(), Text("101"));
    EXPECT_EQ(r22.HeaderCode(0), Text("PPDS"));
    EXPECT_EQ(r22.HeaderCode(1), Text("TEST"));
    EXPECT_EQ(r22.Name(), Text("CHLORODIFLUOROMETHANE (R22)"));
    EXPECT_EQ(r22.CASNumber(), Text("[000075-45-6]"));
    EXPECT_EQ(r22.SecondKey(), Text("CHCLF2"));
    EXPECT_EQ(r22.NumberOfSynonyms(), 0);
    EXPECT_EQ(r22.Synonym(0), Text("Nada!"));
    EXPECT_DOUBLE_EQ(r22.ScalarAt(PPDSComponentInfo::sTCrit).value, 369.28);
    EXPECT_DOUBLE_EQ(r22.ScalarAt(PPDSComponentInfo::sNelId).value, 12.0);
    EXPECT_EQ(r22.ScalarAt(PPDSComponentInfo::sTCrit).codes[0], Text("REF"));
    EXPECT_EQ(r22.ScalarAt(PPDSComponentInfo::sSolpar).value, kEmpty);  // written as -1e20
    const auto& ps = r22.BlockAt(PPDSComponentInfo::bPSat);
    EXPECT_EQ(ps.form, 1);
    EXPECT_DOUBLE_EQ(ps.Tmin, 170.0);
    EXPECT_DOUBLE_EQ(ps.c[3], -2.21052);
    EXPECT_EQ(ps.c[4], kEmpty);
    EXPECT_EQ(r22.Family(), static_cast<ChemicalFamily>(9));  // class 41

    ASSERT_TRUE(r12.Parse(eof, m.file));
    EXPECT_TRUE(eof);  // the last record ends with the file
    EXPECT_EQ(r12.Number(), 102);
    EXPECT_EQ(r12.HeaderCode(1), Text("EDGE"));
    // "dummy" before the first "nel-id" swallowed the omega line after it.
    EXPECT_EQ(r12.ScalarAt(PPDSComponentInfo::sOmega).value, kEmpty);
    EXPECT_DOUBLE_EQ(r12.ScalarAt(PPDSComponentInfo::sNelId).value, 13.0);
    EXPECT_EQ(r12.Family(), static_cast<ChemicalFamily>(1));  // class 90
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "PPDSUnknownPropertyID"), 1);
    EXPECT_EQ(r12.BlockAt(PPDSComponentInfo::bRholiq).form, -32767);

    EXPECT_FALSE(none.Parse(eof, m.file));
    EXPECT_TRUE(eof);
}

TEST_F(PPDSReaderTest, DummyAfterNelIdSwallowsNothing) {
    // The same record with "dummy" moved after the "nel-id" line.
    std::string text = ReadBytes(DataDir() + "fpcbank.dat");
    const std::string dummy = "  DUMMY                                      [T] swallows the next\n";
    const size_t at = text.find(dummy);
    ASSERT_NE(at, std::string::npos);
    text.erase(at, dummy.size());
    const std::string nel = "  Nel-id               13 REF             1  [T]\n";
    text.insert(text.find(nel) + nel.size(), dummy);
    MemFile m(text);
    PPDSComponentInfo r12;
    ASSERT_TRUE(ParseNth(m.file, 1, r12));
    EXPECT_DOUBLE_EQ(r12.ScalarAt(PPDSComponentInfo::sOmega).value, 0.18);
}

TEST_F(PPDSReaderTest, ShortRecordsAndRecordsCutByTheEnd) {
    // A record of its marker line alone, followed by the next marker line:
    // each parse takes one record and moves on.
    const std::string m1 = " ####<START OF RECORD>####       1 A        B\n";
    const std::string m2 = " ####<START OF RECORD>####       2 A        B\n";
    MemFile two(m1 + m2);
    PPDSComponentInfo a, b, c;
    bool eof = false;
    ASSERT_TRUE(a.Parse(eof, two.file));
    EXPECT_EQ(two.file.CurOffset(), static_cast<int32_t>(m1.size()));
    ASSERT_TRUE(b.Parse(eof, two.file));
    EXPECT_EQ(a.Number(), 1);
    EXPECT_EQ(b.Number(), 2);
    EXPECT_FALSE(c.Parse(eof, two.file));
    EXPECT_TRUE(eof);

    // The file ending inside an equation block keeps what was read.
    std::string text = ReadBytes(DataDir() + "fpcbank.dat");
    const std::string tmin = "  1.16100000E+02                             Tmin [T]\n";
    text.resize(text.find(tmin) + tmin.size());
    MemFile cut(text);
    PPDSComponentInfo r12;
    ASSERT_TRUE(ParseNth(cut.file, 1, r12));
    const auto& dh = r12.BlockAt(PPDSComponentInfo::bDelH);
    EXPECT_EQ(dh.form, 1);
    EXPECT_DOUBLE_EQ(dh.Tmin, 116.1);
    EXPECT_EQ(dh.Tmax, kEmpty);
    EXPECT_EQ(dh.c[0], kEmpty);
}

TEST_F(PPDSReaderTest, MalformedLinesFailTheParse) {
    // A number that does not read, and a marker line without a record number
    // that reads.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"  T-crit   3.69280000E+02", "  T-crit   3.69x80000E+02"},
          {" ####<START OF RECORD>####     101", " ####<START OF RECORD>####     1x1"}}) {
        MemFile m(FixtureWith(from, to));
        PPDSComponentInfo r;
        EXPECT_FALSE(ParseNth(m.file, 0, r)) << to;
    }
}

TEST_F(PPDSReaderTest, CoefficientCountAndPSatForms) {
    ppdstest::RecordingManager manager;
    // R12's p-sat block holds c5 = -1e20 and c6 = 0: four coefficients.
    MemFile data(ReadBytes(DataDir() + "fpcbank.dat"));
    PPDSComponentInfo r12;
    ASSERT_TRUE(ParseNth(data.file, 1, r12));
    std::unique_ptr<ComponentInfo> c(r12.Convert());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->EquationGetNumberCoef(VapourPressure), 4);
    EXPECT_EQ(c->EquationGetEQType(VapourPressure), Ppds1);
    EXPECT_EQ(c->EquationGetXYShape(VapourPressure, 0), LnXPr);
    // No liquid density block: no equation is made for it.
    EXPECT_EQ(c->GetEqObject(LiquidDensity), nullptr);

    // A fifth coefficient of 0 becomes 9999 and counts.
    {
        MemFile m(FixtureWith(" -1.00000000E+20  0.00000000E+00 -1.00000000E+20",
                              "  0.00000000E+00  0.00000000E+00 -1.00000000E+20"));
        PPDSComponentInfo r;
        ASSERT_TRUE(ParseNth(m.file, 1, r));
        std::unique_ptr<ComponentInfo> cc(r.Convert());
        ASSERT_TRUE(cc);
        EXPECT_EQ(cc->EquationGetNumberCoef(VapourPressure), 6);
        EXPECT_EQ(cc->EquationGetCoef(VapourPressure, 4), 9999.0);
    }

    const std::string formLine = "               1                             form [MG] 170-369.3 K";
    struct Case {
        const char* form;
        EQType shape;
        XYShape y;
    };
    for (const Case& k : {Case{"               2", Ppds16, LnXPr}, Case{"               3", Ppds18, LnX}}) {
        MemFile m(FixtureWith(formLine, k.form));
        PPDSComponentInfo r;
        ASSERT_TRUE(ParseNth(m.file, 0, r));
        std::unique_ptr<ComponentInfo> cc(r.Convert());
        ASSERT_TRUE(cc);
        EXPECT_EQ(cc->EquationGetEQType(VapourPressure), k.shape) << k.form;
        EXPECT_EQ(cc->EquationGetXYShape(VapourPressure, 0), k.y) << k.form;
    }
}

TEST_F(PPDSReaderTest, GroupFileSearchByNelId) {
    MemFile data(ReadBytes(DataDir() + "fpcbank.dat"));
    MemFile groups(ReadBytes(DataDir() + "fmpbank.dat"));
    PPDSComponentInfo r22, r12;
    ASSERT_TRUE(ParseNth(data.file, 0, r22));
    // The index build does not read the group file.
    EXPECT_TRUE(r22.ReadExtra(groups.file, 1));
    EXPECT_EQ(r22.R(), kEmpty);
    ASSERT_TRUE(r22.ReadExtra(groups.file, 0));
    EXPECT_DOUBLE_EQ(r22.R(), 1.967);
    EXPECT_DOUBLE_EQ(r22.Q(), 1.828);
    ASSERT_EQ(r22.NumberOfGroups(), 2);
    EXPECT_EQ(r22.GroupId(1), 59);
    EXPECT_EQ(r22.GroupCount(1), 2);
    // The second entry is found after the first.
    MemFile data2(ReadBytes(DataDir() + "fpcbank.dat"));
    ASSERT_TRUE(ParseNth(data2.file, 1, r12));
    ASSERT_TRUE(r12.ReadExtra(groups.file, 0));
    EXPECT_DOUBLE_EQ(r12.R(), 2.6243);
    EXPECT_EQ(r12.GroupId(0), 90);

    // A record without "nel-id" (or with one the file does not hold) gets no
    // r, q or groups.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"  Nel-id               12", "  Class                12"},
          {"  Nel-id               12", "  Nel-id               77"}}) {
        MemFile m(FixtureWith(from, to));
        PPDSComponentInfo r;
        ASSERT_TRUE(ParseNth(m.file, 0, r));
        ASSERT_TRUE(r.ReadExtra(groups.file, 0));
        EXPECT_EQ(r.R(), kEmpty) << to;
        EXPECT_EQ(r.Q(), kEmpty);
        EXPECT_EQ(r.NumberOfGroups(), 0);
    }
    // A group file whose header line does not read fails the search.
    std::string bad = ReadBytes(DataDir() + "fmpbank.dat");
    bad.replace(bad.find("  header                         1"), 34, "  header                         x");
    MemFile badGroups(bad);
    EXPECT_FALSE(r22.ReadExtra(badGroups.file, 0));
}

TEST_F(PPDSReaderTest, FamilyAndGroupMaps) {
    struct FamilyCase {
        double cls;
        int family;
    };
    for (const FamilyCase& k : {FamilyCase{10, 0},
                                {16.9, 0},
                                {71, 0},
                                {90, 1},
                                {5, 2},
                                {91, 2},
                                {kEmpty, 2},
                                {44, 3},
                                {72, 3},
                                {38, 4},
                                {29, 5},
                                {26, 6},
                                {25, 7},
                                {31, 8},
                                {84, 9},
                                {22, 11},
                                {37, 12}})
        EXPECT_EQ(plat::PPDSFamilyOfClass(k.cls), k.family) << k.cls;
    struct GroupCase {
        int id, group;
    };
    for (const GroupCase& k :
         {GroupCase{1, 1}, {6, 6},       {7, 8},       {8, 7},      {9, 10},  {22, 23}, {23, 25}, {32, 34},
          {33, 37},        {34, 41},     {52, 59},     {53, 35},    {54, 36}, {55, 24}, {56, 64}, {57, 65},
          {58, 60},        {59, -32767}, {63, -32767}, {64, 62},    {65, 38}, {67, 40}, {68, 63}, {69, 61},
          {70, 66},        {75, 71},     {76, 87},     {77, 89},    {78, 74}, {80, 76}, {81, 9},  {82, 77},
          {89, 84},        {90, 90},     {0, -32767},  {91, -32767}})
        EXPECT_EQ(plat::PPDSGroupNumber(k.id), k.group) << k.id;
}

// The PPDS forms as published (NIST TRC; VDI Heat Atlas), evaluated here
// independently of the library's shapes.
double Wagner36(double T, double Tc, double Pc, const double* a) {
    const double t = 1.0 - T / Tc;
    return Pc *
           std::exp((a[0] * t + a[1] * std::pow(t, 1.5) + a[2] * std::pow(t, 3) + a[3] * std::pow(t, 6)) /
                    (T / Tc));
}

TEST_F(PPDSReaderTest, ConvertedComponentFollowsThePublishedForms) {
    ppdstest::RecordingManager manager;
    MemFile data(ReadBytes(DataDir() + "fpcbank.dat"));
    MemFile groups(ReadBytes(DataDir() + "fmpbank.dat"));
    PPDSComponentInfo r22;
    ASSERT_TRUE(ParseNth(data.file, 0, r22));
    ASSERT_TRUE(r22.ReadExtra(groups.file, 0));
    std::unique_ptr<ComponentInfo> c(r22.Convert());
    ASSERT_TRUE(c);
    ASSERT_EQ(manager.baseNames.size(), 1u);
    EXPECT_EQ(manager.baseNames[0], "CHLORODIFLUOROMETHANE (R22).PPDS");
    EXPECT_EQ(manager.finished, std::vector<int>{59});
    EXPECT_EQ(c->PPDSGet(), 101);
    EXPECT_EQ(c->CASNGet(), Text("[000075-45-6]"));
    EXPECT_EQ(c->FormulaGet(), Text("CHCLF2"));
    EXPECT_EQ(c->FamilyGet(), static_cast<ChemicalFamily>(9));

    struct Const {
        TInd t;
        double v;
    };
    for (const Const& k : {Const{MolecularWeight, 86.4687},
                           {CriticalTemperature, 369.28},
                           {AlternateCriticaltemperature, 369.28},
                           {CriticalPressure, 4983.31},
                           {AlternateCriticalPressure, 4983.31},
                           {CriticalVolume, 0.165},
                           {MeltingPoint, 115.74 - 273.15},
                           {NormalBoilingPoint, 232.35},
                           {AcentricFactor, 0.219},
                           {COSTALDAcentricFactor, 0.219},
                           {ChaoSeaderAcentricFactor, 0.219},
                           {IdealGasEnthalpyFormation25, -482600.0},
                           {DipoleMoment, 1.4},
                           {UNIQUACVolume, 1.967},
                           {UNIQUACArea, 1.828},
                           {DROMIThetaC, 0.0},
                           {DROMIThetaD, 0.0},
                           {SolubilityParameter, kEmpty},
                           {FlashPoint, kEmpty}})
        EXPECT_NEAR(c->BasicGet(k.t), k.v, 1e-9 * std::fabs(k.v)) << TIndName(k.t);

    // Vapour pressure (Wagner 3-6, McGarry): at the normal boiling point
    // 232.35 K (CRC) it gives one atmosphere within 0.2 %.
    EXPECT_EQ(c->EquationGetEQType(VapourPressure), Ppds1);
    EXPECT_EQ(c->EquationGetXYShape(VapourPressure, 1), XrM);
    EXPECT_EQ(c->EquationGetExtrapType(VapourPressure, 0), ExtrapMethodAntoine);
    EXPECT_NEAR(c->EquationGet(VapourPressure, 232.35, 101.325), 101.325, 0.2);
    const double wagner[4] = {-6.99913, 1.23014, -2.49377, -2.21052};
    EXPECT_NEAR(c->EquationGet(VapourPressure, 300.0, 101.325), Wagner36(300.0, 369.28, 4983.31, wagner),
                1e-6 * 1000);

    // Liquid density (PPDS10, VDI): rho = rho_c + B t^0.35 + C t^(2/3) + D t + E t^(4/3)
    // in kg/m3, the equation in kmol/m3.
    EXPECT_EQ(c->EquationGetEQType(LiquidDensity), Ppds10);
    EXPECT_EQ(c->EquationGetNumberCoef(LiquidDensity), 5);
    for (double T : {200.0, 288.15, 340.0}) {
        const double t = 1.0 - T / 369.28;
        const double rho = 520.0 + 904.1321 * std::pow(t, 0.35) + 874.1686 * std::pow(t, 2.0 / 3.0) -
                           1176.1342 * t + 881.006 * std::pow(t, 4.0 / 3.0);
        EXPECT_NEAR(c->EquationGet(LiquidDensity, T, 101.325) * 86.4687, rho, 1e-6 * rho) << T;
    }

    // Heat of vaporisation (PPDS12, VDI): 20.2 kJ/mol at the normal boiling
    // point (CRC Handbook, enthalpy of vaporisation of R22), within 1 %.
    EXPECT_EQ(c->EquationGetEQType(EnthalpyOfVapourization), Ppds12);
    EXPECT_NEAR(c->EquationGet(EnthalpyOfVapourization, 232.35, 101.325), 20200.0, 202.0);

    // Liquid viscosity (PPDS9, VDI): E exp(A x^(1/3) + B x^(4/3)), x = (C - T)/(T - D), mPa s.
    EXPECT_EQ(c->EquationGetEQType(LiquidViscosity), Ppds9);
    {
        const double T = 250.0, x = (369.199 - T) / (T - 56.279);
        const double eta =
            1000.0 * 2.948e-05 * std::exp(2.50542 * std::cbrt(x) + 0.00079 * std::pow(x, 4.0 / 3.0));
        EXPECT_NEAR(c->EquationGet(LiquidViscosity, T, 101.325), eta, 1e-6 * eta);
    }

    // Ideal-gas heat capacity: eight coefficients; at 300 K the Poling
    // Appendix A polynomial gives 56.0 kJ/(kmol K) (the fixture's fit is
    // within 0.34 %).
    EXPECT_EQ(c->EquationGetEQType(GasHeatCapacity), Ppds2);
    EXPECT_EQ(c->EquationGetNumberCoef(GasHeatCapacity), 8);
    const double T = 300.0;
    const double poling =
        (26306.95972 +
         T * (86.6533294 + T * (0.09802751427 + T * (-0.0002203332594 + T * 1.016027332e-07)))) /
        1000.0;
    EXPECT_NEAR(c->EquationGet(GasHeatCapacity, T, 101.325), poling, 0.005 * poling);

    // Values and equations carry the PPDS status.
    EXPECT_EQ(c->GetPropertyStatus(static_cast<PropertyId>(CriticalTemperature)),
              static_cast<PropertyStatus>(8));
    EXPECT_EQ(c->GetPropertyStatus(static_cast<PropertyId>(59 + VapourPressure)),
              static_cast<PropertyStatus>(8));

    // Blocks the record does not hold make no equation.
    EXPECT_EQ(c->GetEqObject(LiquidHeatCapacity), nullptr);
    EXPECT_EQ(c->GetEqObject(GasLiquidSurfaceTension), nullptr);

    // UNIFAC groups: id 7 is subgroup 8; id 59 has none and keeps its count.
    ASSERT_EQ(c->GetNumberOfGroups(), 2);
    EXPECT_EQ(c->GetNumberGroup(0), 1);
    EXPECT_EQ(c->GetAtomicGroup(0), 8);
    EXPECT_EQ(c->GetNumberGroup(1), 2);
    EXPECT_EQ(c->GetAtomicGroup(1), -32767);
}

TEST_F(PPDSReaderTest, IndexBuildAndLoadThroughTheDatabankIndex) {
    ppdstest::TempDir dir;
    dir.Copy({"fpcbank.dat", "fmpbank.dat"});
    ComponentIndex* index = plat::ForeignDBIndex(ForeignDBPPDS);
    ASSERT_TRUE(index);
    const Text saved = index->GetFileNames();
    index->ChangeFileNames(Text(dir / "fpcbank.dat") + ";" + Text(dir / "fmpbank.dat") + ";" +
                           Text(dir / "fpcbank.idx"));
    ppdstest::RecordingManager manager;
    ASSERT_TRUE(index->ReadOrBuild());
    ASSERT_EQ(index->Count(), 2);
    const std::string text = ReadBytes(dir / "fpcbank.dat");
    const ComponentIndexItem* r12 = index->Find(Text("R12, DICHLORODIFLUOROMETHANE  REFRIGERANT"));
    ASSERT_TRUE(r12);
    EXPECT_EQ(r12->recordNumber, Text("102"));
    EXPECT_EQ(r12->secondKey, Text("CCL2F2"));
    EXPECT_EQ(r12->family, 1);
    EXPECT_EQ(r12->mainName, 1);
    EXPECT_EQ(r12->position, static_cast<int32_t>(text.rfind(" ####<START OF RECORD>####")));

    std::unique_ptr<ComponentInfo> c(index->MakeForeignComponent(*r12));
    ASSERT_TRUE(c);
    EXPECT_EQ(manager.edited, 1);
    EXPECT_EQ(c->PPDSGet(), 102);
    EXPECT_NEAR(c->BasicGet(UNIQUACVolume), 2.6243, 1e-12);
    EXPECT_EQ(c->GetAtomicGroup(0), 90);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"PPDSUnknownPropertyID", "PPDSUnknownPropertyID"}));
    index->ChangeFileNames(saved);
}

}  // namespace
