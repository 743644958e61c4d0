// The converter's passes: the binary PPDS bank, the cross-reference from
// "casn.cmp", the group table, the read-or-build of the merged bank with the
// host's answers, and the equation table bank.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "PPDSTestSupport.h"
#include "databases/ComponentIndex.h"
#include "databases/PPDSConverter.h"
#include "nexum/Messages.h"

using ppdstest::ReadBytes;
using ppdstest::WriteBytes;
using ppdstest::I16;
using ppdstest::I32;
using ppdstest::F64;

namespace {

class PPDSConverterTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::HostLog().Clear();
        plat::Host().Reset();
        dir.Copy({"fpcbank.dat", "fmpbank.dat", "casn.cmp"});
    }
    void TearDown() override { plat::Host().Reset(); }
    ppdstest::TempDir dir;
};

TEST_F(PPDSConverterTest, BinaryBankFromTheTextDatabank) {
    plat::PPDSConverter conv(dir.Path());
    ASSERT_EQ(conv.BuildBinaryBank(), 0);
    const std::string idx = ReadBytes(dir / "ppds.idx");
    const std::string dat = ReadBytes(dir / "ppds.dat");
    // Version, six header lines of 81 bytes, two entries of 116 bytes; the
    // last record, ended by the end of the file, is there.
    ASSERT_EQ(idx.size(), 490u + 2 * 116u);
    ASSERT_EQ(dat.size(), 4u + 2 * 1914u);
    EXPECT_EQ(I32(idx, 0), 1);
    EXPECT_EQ(idx.substr(4, 23), "PPDS test databank (fpc");
    EXPECT_EQ(I32(dat, 0), 1);

    ASSERT_TRUE(conv.LoadIndexTable());
    ASSERT_EQ(conv.IndexTable().size(), 2u);
    const plat::PPDSIndexEntry& e = conv.IndexTable()[1];
    EXPECT_EQ(e.name, "R12, DICHLORODIFLUOROMETHANE  REFRIGERANT");
    EXPECT_EQ(e.cas, "[000075-71-8]");
    EXPECT_EQ(e.formula, "CCL2F2");
    EXPECT_EQ(e.nelId, 13);
    EXPECT_EQ(e.recordNumber, 102);
    EXPECT_EQ(e.position, 4 + 1914);

    PPDSBankRecord r12;
    ASSERT_TRUE(conv.LoadRecord(1, r12));
    EXPECT_EQ(r12.name, e.name);
    EXPECT_EQ(r12.headerCode2, "EDGE    ");
    EXPECT_EQ(r12.classValue, 90);
    // "DUMM" hands its place to the next line: the converter reads the omega
    // line after it.
    EXPECT_DOUBLE_EQ(r12.Value(PPDSBankRecord::sOmega), 0.18);
    EXPECT_DOUBLE_EQ(r12.Value(PPDSBankRecord::sTCrit), 385.12);
    EXPECT_EQ(r12.scalars[PPDSBankRecord::sTCrit].codeNumber, 1);
    const auto& ps = r12.blocks[PPDSBankRecord::bPSat];
    EXPECT_EQ(ps.form, 1);
    EXPECT_DOUBLE_EQ(ps.c[0], -7.01657);
    EXPECT_EQ(ps.c[4], -32767.0);  // -1e20
    EXPECT_EQ(ps.c[5], 0.0);
    // No "Rholiq" block: every field of it stays empty.
    const auto& rho = r12.blocks[PPDSBankRecord::bRholiq];
    EXPECT_EQ(rho.form, -32767);
    EXPECT_EQ(rho.codeNumber, -32767);
    EXPECT_EQ(rho.Tmin, -32767.0);
    for (double c : rho.c) EXPECT_EQ(c, -32767.0);
    // An entry beyond the table gives no record.
    EXPECT_FALSE(conv.LoadRecord(2, r12));
}

TEST_F(PPDSConverterTest, ExistingIndexIsNotRebuiltAndMissingInputFails) {
    WriteBytes(dir / "ppds.idx", "old");
    plat::PPDSConverter conv(dir.Path());
    EXPECT_EQ(conv.BuildBinaryBank(), 0);
    EXPECT_EQ(ReadBytes(dir / "ppds.idx"), "old");
    EXPECT_FALSE(std::filesystem::exists(dir / "ppds.dat"));
    // A too short index has no entries.
    ASSERT_TRUE(conv.LoadIndexTable());
    EXPECT_TRUE(conv.IndexTable().empty());

    ppdstest::TempDir empty;
    plat::PPDSConverter none(empty.Path());
    EXPECT_EQ(none.BuildBinaryBank(), -3);
    // A databank without its six header lines writes nothing.
    WriteBytes(empty / "fpcbank.dat", "one\ntwo\n");
    EXPECT_EQ(none.BuildBinaryBank(), -3);
    EXPECT_FALSE(std::filesystem::exists(empty / "ppds.idx"));
    EXPECT_FALSE(none.BuildCrossReference());
}

TEST_F(PPDSConverterTest, FileNamesAreFoundWithoutRegardToCase) {
    std::filesystem::rename(dir / "fpcbank.dat", dir / "FPCBANK.DAT");
    std::filesystem::rename(dir / "casn.cmp", dir / "CASN.Cmp");
    plat::PPDSConverter conv(dir.Path());
    EXPECT_EQ(conv.BuildBinaryBank(), 0);
    EXPECT_TRUE(conv.BuildCrossReference());
}

TEST_F(PPDSConverterTest, CrossReferenceAndGroupTable) {
    plat::PPDSConverter conv(dir.Path());
    ASSERT_EQ(conv.BuildBinaryBank(), 0);
    ASSERT_TRUE(conv.BuildCrossReference());
    // R22's "[000075-45-6]" matches the key "    75-45-6" of number 3200;
    // R12 has no line; the end mark is written twice.
    const std::string x = ReadBytes(dir / "ppdsx.dat");
    ASSERT_EQ(x.size(), 12u);
    EXPECT_EQ(I16(x, 0), 12);
    EXPECT_EQ(I16(x, 2), 3200);
    EXPECT_EQ(I16(x, 4), 13);
    EXPECT_EQ(I16(x, 6), -32767);
    EXPECT_EQ(I16(x, 8), -32747);
    EXPECT_EQ(I16(x, 10), -32747);
    ASSERT_TRUE(conv.LoadCrossReference());
    ASSERT_EQ(conv.CrossReference().size(), 2u);
    EXPECT_EQ(conv.CrossReference()[0].number, 3200);

    conv.LoadGroupTable();
    ASSERT_EQ(conv.GroupCount(), 2);
    const plat::PPDSGroupSlot& g = conv.GroupTable()[0];
    EXPECT_EQ(g.recordNumber, 101);
    EXPECT_DOUBLE_EQ(g.r, 1.967);
    EXPECT_DOUBLE_EQ(g.q, 1.828);
    EXPECT_EQ(g.ids[0], 7);
    EXPECT_EQ(g.counts[1], 2);
    EXPECT_EQ(g.ids[2], 0);
    std::filesystem::remove(dir / "fmpbank.dat");
    conv.LoadGroupTable();
    EXPECT_EQ(conv.GroupCount(), -32767);
}

TEST_F(PPDSConverterTest, ReadOrBuildRebuildsTheCrossReferenceEveryRun) {
    // Through the merged bank's index object, in the current directory.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    plat::Host().Answer("Merge", 2);
    plat::Host().Answer("MergeTab", 2);
    ComponentIndex* index = plat::ForeignDBIndex(ForeignDBPPDSDROMI);
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->ReadOrBuild());
    EXPECT_EQ(index->Count(), 0);
    std::filesystem::current_path(previous);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Response, "Merge"));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Response, "MergeTab"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PUREUSER.IDX"));
    EXPECT_FALSE(std::filesystem::exists(dir / "PPDSTAB.IDX"));

    const std::string xref = ReadBytes(dir / "ppdsx.dat");
    const std::string idx = ReadBytes(dir / "ppds.idx");
    WriteBytes(dir / "ppdsx.dat", "stale");
    plat::Host().Answer("Merge", 2);
    plat::Host().Answer("MergeTab", 2);
    plat::PPDSConverter conv(dir.Path());
    EXPECT_TRUE(conv.Run());
    EXPECT_EQ(ReadBytes(dir / "ppdsx.dat"), xref);
    EXPECT_EQ(ReadBytes(dir / "ppds.idx"), idx);

    // Answered 1, the two questions run the user-bank and the table passes.
    plat::Host().Answer("Merge", 1);
    plat::Host().Answer("MergeTab", 1);
    EXPECT_TRUE(conv.Run());
    EXPECT_EQ(ReadBytes(dir / "PUREUSER.DAT").size(), 4u + 2 * 240u);
    EXPECT_EQ(ReadBytes(dir / "PPDSTAB.DAT").size(), 4u + 2 * 1484u);

    // Without "casn.cmp" the operation fails.
    std::filesystem::remove(dir / "casn.cmp");
    EXPECT_FALSE(conv.Run());
}

TEST_F(PPDSConverterTest, EquationTableBank) {
    plat::PPDSConverter conv(dir.Path());
    ASSERT_EQ(conv.BuildBinaryBank(), 0);
    ASSERT_TRUE(conv.BuildCrossReference());
    ASSERT_TRUE(conv.LoadCrossReference());
    ASSERT_EQ(conv.BuildTableBank(), 0);
    const std::string idx = ReadBytes(dir / "PPDSTAB.IDX");
    const std::string dat = ReadBytes(dir / "PPDSTAB.DAT");
    EXPECT_EQ(I32(idx, 0), -10003);
    EXPECT_EQ(I32(dat, 0), -10003);
    // Slots: 1-999, 3000-3500, then 3501 (R12, the one new number) to 3999.
    ASSERT_EQ(idx.size(), 4u + 4u * (999 + 501 + 499));
    ASSERT_EQ(dat.size(), 4u + 2 * 1484u);
    auto slot = [&](int n) { return I32(idx, 4 + 4 * static_cast<size_t>(n - 1)); };
    EXPECT_EQ(slot(1200), 4);         // number 3200, R22
    EXPECT_EQ(slot(1501), 4 + 1484);  // number 3501, R12
    for (int n : {1, 999, 1000, 1199, 1201, 1500, 1502, 1999}) EXPECT_EQ(slot(n), -32767) << n;

    // R22's record: number, then nineteen slots of 78 bytes.
    EXPECT_EQ(I16(dat, 4), 3200);
    auto at = [&](int s) { return 4 + 2 + 78 * static_cast<size_t>(s); };
    auto coef = [&](int s, int i) { return F64(dat, at(s) + 6 + 16 + 8 * static_cast<size_t>(i)); };
    // Slot 0: ln P fitted in powers of 1/T; it gives one atmosphere at the
    // normal boiling point 232.35 K (CRC) within 1 %.
    EXPECT_EQ(I16(dat, at(0)), 18);
    EXPECT_EQ(I16(dat, at(0) + 2), 7);
    EXPECT_EQ(I16(dat, at(0) + 4), 31);
    double lnP = 0.0;
    for (int i = 4; i >= 0; --i) lnP = lnP / 232.35 + coef(0, i);
    EXPECT_NEAR(std::exp(lnP), 101.325, 1.0);
    // Slot 1 is empty, slot 5 the heat of vaporisation times R Tc.
    EXPECT_EQ(I16(dat, at(1)), -32767);
    EXPECT_EQ(I16(dat, at(5)), 35);
    EXPECT_NEAR(coef(5, 0), 5.95795 * 369.28 * 8.31432, 1e-6);
    // Slot 14: the PPDS10 density in kmol/m3 (over the molar mass); the
    // positions 15 to 18 repeat slots 11, 12, 14 and 14.
    EXPECT_EQ(I16(dat, at(14)), 33);
    EXPECT_NEAR(coef(14, 0), 520.0 / 86.4687, 1e-12);
    EXPECT_NEAR(coef(14, 1), 904.1321 / 86.4687, 1e-12);
    EXPECT_EQ(dat.substr(at(17), 78), dat.substr(at(14), 78));
    EXPECT_EQ(dat.substr(at(18), 78), dat.substr(at(14), 78));
    EXPECT_EQ(dat.substr(at(15), 78), dat.substr(at(11), 78));
    // Slot 10: the viscosity copied with its factor E times 1000.
    EXPECT_EQ(I16(dat, at(10)), 32);
    EXPECT_NEAR(coef(10, 4), 2.948e-05 * 1000.0, 1e-15);

    // Existing table files are left alone.
    WriteBytes(dir / "PPDSTAB.IDX", "keep");
    ASSERT_EQ(conv.BuildTableBank(), 0);
    EXPECT_EQ(ReadBytes(dir / "PPDSTAB.IDX"), "keep");
}

}  // namespace
