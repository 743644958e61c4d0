// The merge of the PPDS bank into the older simulator's user bank: numbers,
// names, groups, the files it leaves, the prefill of a known component from
// the library's own databank, and the records read back through the user
// bank's reader with the same constants and vapour pressure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "PPDSTestSupport.h"
#include "components/ComponentInfo.h"
#include "databases/PPDSConverter.h"
#include "databases/UDromiComponentInfo.h"
#include "models/correlations/Theta.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;
using ppdstest::ReadBytes;
using ppdstest::WriteBytes;
using ppdstest::I16;
using ppdstest::I32;
using ppdstest::F32;

namespace {

class PPDSMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::HostLog().Clear();
        dir.Copy({"fpcbank.dat", "fmpbank.dat", "casn.cmp"});
    }
    // The passes before the merge.
    void Prepare(plat::PPDSConverter& conv) {
        ASSERT_EQ(conv.BuildBinaryBank(), 0);
        ASSERT_TRUE(conv.BuildCrossReference());
        ASSERT_TRUE(conv.LoadCrossReference());
        conv.LoadGroupTable();
    }
    // Record k of the user bank read back by its reader and converted.
    std::unique_ptr<ComponentInfo> ReadBack(int k, UDromiComponentInfo& record) {
        BinaryFile data{Text(), Text(dir / "PUREUSER.DAT")};
        BinaryFile names{Text(), Text(dir / "PUREUSER.IDX")};
        if (!data.Open(0) || !names.Open(0) || !data.SeekTo(4 + 240 * k)) return nullptr;
        bool eof = false;
        if (!record.Parse(eof, data) || !record.ReadExtra(names, 0)) return nullptr;
        return std::unique_ptr<ComponentInfo>(record.Convert());
    }
    ppdstest::TempDir dir;
};

TEST_F(PPDSMergeTest, UserBankRecordsAndTheFilesLeft) {
    plat::PPDSConverter conv(dir.Path());
    Prepare(conv);
    const std::string xref = ReadBytes(dir / "ppdsx.dat");
    ASSERT_EQ(conv.MergeUserBank(), 0);

    const std::string idx = ReadBytes(dir / "PUREUSER.IDX");
    const std::string dat = ReadBytes(dir / "PUREUSER.DAT");
    ASSERT_EQ(idx.size(), 4u + 2 * 28u);
    ASSERT_EQ(dat.size(), 4u + 2 * 240u);
    EXPECT_EQ(I32(idx, 0), -10003);
    EXPECT_EQ(I32(dat, 0), -10003);
    // R22 keeps its cross-referenced number; R12, the first entry without
    // one, gets 3501.
    EXPECT_EQ(idx.substr(4, 20), "CHLORODIFLUOROMETHAN");
    EXPECT_EQ(static_cast<uint32_t>(I32(idx, 24)), 0xe9ffbfu);
    EXPECT_EQ(I16(idx, 28), -32767);
    EXPECT_EQ(I16(idx, 30), 3200);
    EXPECT_EQ(I16(idx, 4 + 28 + 26), 3501);
    EXPECT_EQ(I16(dat, 4 + 14), 3200);
    EXPECT_EQ(I16(dat, 4 + 240 + 14), 3501);
    // "R12, DICHLORODIFLUOROMETHANE  ...": twenty characters with the comma
    // and the blank as '_'; the short name the first twelve of them.
    EXPECT_EQ(idx.substr(4 + 28, 20), "R12__DICHLORODIFLUOR");
    EXPECT_EQ(dat.substr(4 + 240, 13), std::string("R12__DICHLOR") + '\0');
    EXPECT_EQ(dat.substr(4 + 240 + 226, 14), std::string("CCL2F2       ") + '\0');
    // Groups: R22's id 7 is subgroup 8; id 59 has no subgroup and is left
    // out, not written as subgroup 1. R12's id 90 is subgroup 90.
    const size_t groups = 4 + 194;
    EXPECT_EQ(static_cast<uint8_t>(dat[groups]), 1);
    EXPECT_EQ(static_cast<uint8_t>(dat[groups + 1]), 8);
    EXPECT_EQ(static_cast<uint8_t>(dat[groups + 2]), 0);
    EXPECT_EQ(static_cast<uint8_t>(dat[groups + 3]), 0);
    EXPECT_EQ(static_cast<uint8_t>(dat[240 + groups + 1]), 90);

    // ppdsx.bak is the old ppdsx.dat; the new one ends with one end mark.
    EXPECT_EQ(ReadBytes(dir / "ppdsx.bak"), xref);
    const std::string rewritten = ReadBytes(dir / "ppdsx.dat");
    EXPECT_EQ(rewritten, xref.substr(0, 10));

    // A second run leaves the user bank alone.
    WriteBytes(dir / "PUREUSER.IDX", "keep");
    EXPECT_EQ(conv.MergeUserBank(), 0);
    EXPECT_EQ(ReadBytes(dir / "PUREUSER.IDX"), "keep");
    EXPECT_EQ(ReadBytes(dir / "PUREUSER.DAT"), dat);
}

TEST_F(PPDSMergeTest, RecordsReadBackThroughTheUserBankReader) {
    plat::PPDSConverter conv(dir.Path());
    Prepare(conv);
    ASSERT_EQ(conv.MergeUserBank(), 0);
    ppdstest::RecordingManager manager;
    UDromiComponentInfo record;
    std::unique_ptr<ComponentInfo> c = ReadBack(0, record);
    ASSERT_TRUE(c);
    EXPECT_EQ(record.Number(), 3200);
    EXPECT_EQ(record.Name(), Text("CHLORODIFLUOROMETHAN"));
    struct Const {
        TInd t;
        double v;
    };
    // The PPDS constants in the library's units, to single precision.
    for (const Const& k : {Const{CriticalTemperature, 369.28},
                           {CriticalPressure, 4983.31},
                           {CriticalVolume, 0.165},
                           {AcentricFactor, 0.219},
                           {COSTALDAcentricFactor, 0.219},
                           {MolecularWeight, 86.4687},
                           {NormalBoilingPoint, 232.35},
                           {IdealGasEnthalpyFormation25, -482600.0},
                           {DipoleMoment, 1.4}})
        EXPECT_NEAR(c->BasicGet(k.t), k.v, 1e-6 * std::fabs(k.v)) << TIndName(k.t);
    // The extended Antoine fit reproduces the PPDS vapour pressure: one
    // atmosphere at the normal boiling point 232.35 K (CRC) within 1 %, and
    // the Wagner equation (McGarry) at 300 K within 0.5 %.
    EXPECT_NEAR(c->EquationGet(VapourPressure, 232.35, 101.325), 101.325, 1.0);
    const double s = 1.0 - 300.0 / 369.28;
    const double wagner = 4983.31 * std::exp((-6.99913 * s + 1.23014 * std::pow(s, 1.5) -
                                              2.49377 * std::pow(s, 3) - 2.21052 * std::pow(s, 6)) /
                                             (300.0 / 369.28));
    EXPECT_NEAR(c->EquationGet(VapourPressure, 300.0, 101.325), wagner, 0.005 * wagner);
    EXPECT_NEAR(c->EquationGetTmin(VapourPressure), 170.0, 1e-4);
    EXPECT_NEAR(c->EquationGetTmax(VapourPressure), 369.3, 1e-4);
    // The enthalpy polynomial is the integral of the fitted Cp: its slope at
    // 300 K is Poling's 56.0 kJ/(kmol K) within 1 %.
    const double dH =
        (c->EquationGet(IdealGasEnthalpy, 300.5, 101.325) - c->EquationGet(IdealGasEnthalpy, 299.5, 101.325));
    EXPECT_NEAR(dH, 56.0, 0.56);
    // The characteristic volume puts the COSTALD saturated density at
    // 288.15 K on the PPDS density there (within the 0.01 kmol/m3 the
    // iteration stops at).
    const double Vstar = c->BasicGet(COSTALDCharacteristicVolume);
    ASSERT_GT(Vstar, 0.0);
    const double t = 1.0 - 288.15 / 369.28;
    const double rho = 520.0 + 904.1321 * std::pow(t, 0.35) + 874.1686 * std::pow(t, 2.0 / 3.0) -
                       1176.1342 * t + 881.006 * std::pow(t, 4.0 / 3.0);
    EXPECT_NEAR(plat::PPDSCostaldDensity(288.15, 0.0, 369.28, 4983.31, Vstar, 0.219, 0.219), rho / 86.4687,
                0.0101);
    // The Cavett parameter converged; the viscosity parameters reproduce the
    // PPDS viscosity (VDI) at 250 K within 5 % through the Ely-Hanley model.
    EXPECT_NE(c->BasicGet(CavettParameter), -32767.0);
    const double x = (369.199 - 250.0) / (250.0 - 56.279);
    const double eta =
        1000.0 * 2.948e-05 * std::exp(2.50542 * std::cbrt(x) + 0.00079 * std::pow(x, 4.0 / 3.0));
    const double tA = c->BasicGet(DROMIThetaA), tB = c->BasicGet(DROMIThetaB);
    ASSERT_NE(tA, -32767.0);
    EXPECT_NEAR(ThetaViscosity(plat::ViscosityReferenceTable().data(), 101.325, 250.0, 86.4687, 369.28,
                               4983.31, 0.165, Vstar, 0.219, 0.219, tA, tB),
                eta, 0.05 * eta);
    // The groups that were kept.
    ASSERT_EQ(c->GetNumberOfGroups(), 1);
    EXPECT_EQ(c->GetAtomicGroup(0), 8);

    // R12 has no liquid density: its characteristic volume is the critical one.
    UDromiComponentInfo r12;
    std::unique_ptr<ComponentInfo> c12 = ReadBack(1, r12);
    ASSERT_TRUE(c12);
    EXPECT_EQ(r12.Number(), 3501);
    EXPECT_NEAR(c12->BasicGet(COSTALDCharacteristicVolume), 0.214, 1e-7);
}

TEST_F(PPDSMergeTest, KnownComponentStartsFromTheOwnDatabank) {
    // R22 cross-referenced to number 1 of the library's own databank
    // (methane): the fields the PPDS record does not set keep methane's,
    // such as its heat of combustion, -802620 kJ/kmol (ChemSep, as in
    // ../shared/data/components.csv).
    const std::string exe = std::string(PHASELIB_SOURCE_DATA) + "/exe/";
    std::filesystem::copy_file(exe + "comp.idx", dir / "comp.idx");
    std::filesystem::copy_file(exe + "comp.dat", dir / "comp.dat");
    WriteBytes(dir / "casn.cmp", "   1     75-45-6 \n");
    plat::PPDSConverter conv(dir.Path());
    Prepare(conv);
    ASSERT_EQ(conv.MergeUserBank(), 0);
    const std::string dat = ReadBytes(dir / "PUREUSER.DAT");
    EXPECT_EQ(I16(dat, 4 + 14), 1);
    EXPECT_NEAR(F32(dat, 4 + 18 + 4 * 9), -802620.0f, 1.0f);
    EXPECT_NEAR(F32(dat, 4 + 18), 369.28f, 1e-3f);  // Tc from the PPDS record
    // The family word holds bit 2 and methane's family bit 0.
    EXPECT_EQ(static_cast<uint16_t>(I16(dat, 4 + 16)) & 0x5u, 0x5u);
}

TEST(PPDSCavett, IterationAndItsFailure) {
    // The fixed point exists for an ordinary boiling point; a reduced boiling
    // temperature above 1 has none and gives the empty value.
    const double x = plat::PPDSCavettParameter(232.35 / 369.28, 20230.0 / 369.28 / 4.1868);
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_NE(x, -32767.0);
    plat::HostLog().Clear();
    EXPECT_EQ(plat::PPDSCavettParameter(1.2, 5.0), -32767.0);
}

}  // namespace
