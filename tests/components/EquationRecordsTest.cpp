// Records of an equation: the case-file record and the binary databank
// record round-trip bit for bit; old and damaged records.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "components/EquationProperty.h"
#include "databases/QnTokenFile.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "support/FileBytes.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

class FakeComponent : public plat::EquationOwner {
public:
    double BasicGet(TInd i) override { return i == CriticalTemperature ? 647.14 : kEmpty; }
    ChemicalFamily FamilyGet() override { return static_cast<ChemicalFamily>(0); }
};

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// An equation with values that do not print exactly, data points, flags and
// both extrapolations.
void Fill(EquationProperty& eq) {
    const double c[5] = {1.0 / 3.0, -2.0 / 7.0, 0.1, 1e-300, 12345.678901234567};
    eq.Define(Wtsn1, Xr, LnX, ExtrapMethodLinear, ExtrapMethodAntoine, 5, 1.25, 0.75, 273.15 + 1e-12,
              647.0999999999, c);
    eq.SetPmin(0.6112);
    eq.SetPmax(22064.0);
    eq.PutCoefFlag(1, 0);
    eq.PutCoefFlag(3, 2);
    const double w[2] = {1.0, 0.5}, T[2] = {300.1, 400.2}, v[2] = {1.0 / 7.0, 2.0 / 9.0},
                 P[2] = {kEmpty, 3.3};
    eq.SetDataPoints(2, w, T, v, P);
    eq.SetCanCalculate(1);
}

void ExpectSameBits(const EquationProperty& a, const EquationProperty& b, bool withData) {
    ASSERT_EQ(a.NumberCoef(), b.NumberCoef());
    for (int i = 0; i < a.NumberCoef(); ++i)
        EXPECT_EQ(Bits(a.GetCoefficient(i)), Bits(b.GetCoefficient(i))) << i;
    EXPECT_EQ(Bits(a.GetTmin()), Bits(b.GetTmin()));
    EXPECT_EQ(Bits(a.GetTmax()), Bits(b.GetTmax()));
    EXPECT_EQ(Bits(a.GetPmin()), Bits(b.GetPmin()));
    EXPECT_EQ(Bits(a.GetPmax()), Bits(b.GetPmax()));
    EXPECT_EQ(a.GetEQType(), b.GetEQType());
    EXPECT_EQ(a.GetXYShape(0), b.GetXYShape(0));
    EXPECT_EQ(a.GetXYShape(1), b.GetXYShape(1));
    EXPECT_EQ(Bits(a.GetXYPower(0)), Bits(b.GetXYPower(0)));
    EXPECT_EQ(Bits(a.GetXYPower(1)), Bits(b.GetXYPower(1)));
    EXPECT_EQ(a.GetExtrapType(0), b.GetExtrapType(0));
    EXPECT_EQ(a.GetExtrapType(1), b.GetExtrapType(1));
    if (!withData) return;
    EXPECT_EQ(a.GetTDep(), b.GetTDep());
    EXPECT_EQ(a.CanCalculate(), b.CanCalculate());
    for (int i = 0; i < a.NumberCoef(); ++i) EXPECT_EQ(a.GetCoefFlag(i), b.GetCoefFlag(i)) << i;
    ASSERT_EQ(a.NumberData(), b.NumberData());
    for (int i = 0; i < a.NumberData(); ++i) {
        EXPECT_EQ(Bits(a.DataWeight()[i]), Bits(b.DataWeight()[i]));
        EXPECT_EQ(Bits(a.DataT()[i]), Bits(b.DataT()[i]));
        EXPECT_EQ(Bits(a.DataValue()[i]), Bits(b.DataValue()[i]));
        EXPECT_EQ(Bits(a.DataP()[i]), Bits(b.DataP()[i]));
    }
    EXPECT_EQ(a.DataFlag(), b.DataFlag());
}

struct Records : ::testing::Test {
    FakeComponent component;
    BinaryFile caseFile{"", "case", BinaryFile::Tagged};
    BinaryFile bank{"", "bank", BinaryFile::Raw};
    void SetUp() override {
        ASSERT_TRUE(caseFile.OpenInMemory());
        ASSERT_TRUE(bank.OpenInMemory());
    }
};

}  // namespace

TEST_F(Records, CaseRecordRoundTripsBitExact) {
    EquationProperty a(&component, nullptr, EnthalpyOfVapourization);
    Fill(a);
    ASSERT_TRUE(a.Store(caseFile));
    ASSERT_TRUE(caseFile.SeekTo(0));
    EquationProperty b(&component, nullptr, EnthalpyOfVapourization);
    ASSERT_TRUE(b.Recall(caseFile));
    ExpectSameBits(a, b, true);
    EXPECT_TRUE(caseFile.AtEnd());
}

TEST_F(Records, CaseRecordOfVersionOneHasNoFlags) {
    // Version 1: the same fields without the flags at the end.
    ChunkHeader chunk;
    ASSERT_TRUE(chunk.Create(caseFile, 1));
    const double c[2] = {1.5, 2.5};
    caseFile.WriteInt(2);
    caseFile.Write(c, 2);
    for (double v : {250.0, 400.0, kEmpty, kEmpty}) caseFile.WriteDouble(v);
    caseFile.WriteInt(Poly1);
    caseFile.WriteInt(Xvar);
    caseFile.WriteInt(Xvar);
    caseFile.WriteDouble(1.0);
    caseFile.WriteDouble(1.0);
    caseFile.WriteInt(0);
    caseFile.WriteInt(0);
    caseFile.WriteByte(1);
    caseFile.WriteInt(LiquidHeatCapacity);
    caseFile.WriteInt(0);
    caseFile.WriteByte(0);
    ASSERT_TRUE(chunk.Close(caseFile));
    ASSERT_TRUE(caseFile.SeekTo(0));

    EquationProperty eq(&component, nullptr, LiquidHeatCapacity);
    eq.PutCoefFlag(0, 0);
    ASSERT_TRUE(eq.Recall(caseFile));
    ASSERT_EQ(eq.NumberCoef(), 2);
    EXPECT_EQ(eq.GetCoefFlag(0), 1);
    EXPECT_EQ(eq.GetCoefFlag(1), 1);
    EXPECT_DOUBLE_EQ(eq.Evaluate(2.0, kEmpty), 1.5 + 2.5 * 2.0);
}

TEST_F(Records, RecalledUnsetBoundsBecomeEmpty) {
    EquationProperty a(&component, nullptr, LiquidHeatCapacity);
    const double c[2] = {1.0, 2.0};
    uint64_t nanBits = 0xFFFF000000000001ull;
    double pattern;
    std::memcpy(&pattern, &nanBits, sizeof pattern);
    a.Define(Poly1, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 2, 1.0, 1.0, pattern, 1e-12, c);
    ASSERT_TRUE(a.Store(caseFile));
    ASSERT_TRUE(caseFile.SeekTo(0));
    EquationProperty b(&component, nullptr, LiquidHeatCapacity);
    ASSERT_TRUE(b.Recall(caseFile));
    EXPECT_EQ(b.GetTmin(), kEmpty);
    EXPECT_EQ(b.GetTmax(), kEmpty);
}

TEST_F(Records, DamagedCaseRecordLeavesTheEquationAsItWas) {
    EquationProperty a(&component, nullptr, EnthalpyOfVapourization);
    Fill(a);
    ASSERT_TRUE(a.Store(caseFile));
    const std::string whole = caseFile.MemoryContents();

    // Cut the record short at every few bytes: each read fails cleanly.
    for (size_t cut = 0; cut < whole.size(); cut += 7) {
        BinaryFile damaged("", "damaged", BinaryFile::Tagged);
        ASSERT_TRUE(damaged.OpenInMemory(whole.substr(0, cut)));
        EquationProperty b(&component, nullptr, SolidDensity);
        const double c[2] = {4.0, 5.0};
        b.Define(Poly1, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 2, 1.0, 1.0, 10.0, 20.0, c);
        EXPECT_FALSE(b.Recall(damaged)) << "cut at " << cut;
        EXPECT_EQ(b.NumberCoef(), 2);
        EXPECT_EQ(b.GetCoefficient(1), 5.0);
        EXPECT_EQ(b.GetTmax(), 20.0);
        EXPECT_EQ(b.GetTDep(), SolidDensity);
    }

    // A negative point count is refused, not allocated.
    BinaryFile bad("", "bad", BinaryFile::Tagged);
    ASSERT_TRUE(bad.OpenInMemory());
    ChunkHeader chunk;
    ASSERT_TRUE(chunk.Create(bad, 2));
    bad.WriteInt(1);
    bad.WriteDouble(1.0);
    for (double v : {250.0, 400.0, kEmpty, kEmpty}) bad.WriteDouble(v);
    for (int v : {0, 0, 0}) bad.WriteInt(v);
    bad.WriteDouble(1.0);
    bad.WriteDouble(1.0);
    bad.WriteInt(0);
    bad.WriteInt(0);
    bad.WriteByte(1);
    bad.WriteInt(0);
    bad.WriteInt(-5);
    bad.WriteByte(0);
    bad.WriteInt(1);
    ASSERT_TRUE(chunk.Close(bad));
    ASSERT_TRUE(bad.SeekTo(0));
    EquationProperty b(&component, nullptr, SolidDensity);
    EXPECT_FALSE(b.Recall(bad));
    EXPECT_EQ(b.NumberCoef(), 5);
}

TEST_F(Records, DatabankRecordRoundTripsBitExact) {
    EquationProperty a(&component, nullptr, EnthalpyOfVapourization);
    Fill(a);
    ASSERT_TRUE(a.StoreRecord(bank));
    ASSERT_TRUE(bank.SeekTo(0));
    EquationProperty b(&component, nullptr, EnthalpyOfVapourization);
    ASSERT_TRUE(b.RecallRecord(bank));
    ExpectSameBits(a, b, false);
    EXPECT_TRUE(bank.AtEnd());
    // No flags and no points in a databank record.
    for (int i = 0; i < b.NumberCoef(); ++i) EXPECT_EQ(b.GetCoefFlag(i), 1);
    EXPECT_EQ(b.NumberData(), 0);
}

TEST_F(Records, DatabankRecordSpecialCases) {
    // Quot2 keeps four coefficients; empty coefficients read as 0.0.
    EquationProperty a(&component, nullptr, LiquidDensity);
    const double c[5] = {1.894, kEmpty, 191.05, 0.21974, 7.0};
    a.Define(Quot2, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 5, 1.0, 1.0, 90.0, 190.0, c);
    ASSERT_TRUE(a.StoreRecord(bank));
    // A record without coefficients.
    EquationProperty none(&component, nullptr, VapourPressure);
    none.Define(Poly1, Xvar, Xvar, ExtrapMethodLinear, ExtrapMethodNone, 0, 2.0, 3.0, 5.0, 6.0, nullptr);
    ASSERT_TRUE(none.StoreRecord(bank));
    ASSERT_TRUE(bank.SeekTo(0));

    EquationProperty b(&component, nullptr, LiquidDensity);
    ASSERT_TRUE(b.RecallRecord(bank));
    ASSERT_EQ(b.NumberCoef(), 4);
    EXPECT_EQ(b.GetCoefficient(1), 0.0);
    EXPECT_EQ(b.CanCalculate(), 1);

    EquationProperty d(&component, nullptr, VapourPressure);
    ASSERT_TRUE(d.RecallRecord(bank));
    ASSERT_EQ(d.NumberCoef(), 6);
    EXPECT_EQ(d.GetEQType(), Anto3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d.GetCoefficient(i), kEmpty);
    EXPECT_EQ(d.GetXYPower(1), 1.0);
    EXPECT_EQ(d.GetExtrapType(1), ExtrapMethodNone);
    EXPECT_EQ(d.Evaluate(300.0, kEmpty), kEmpty);

    // A truncated record fails and changes nothing.
    BinaryFile cut("", "cut", BinaryFile::Raw);
    ASSERT_TRUE(cut.OpenInMemory(bank.MemoryContents().substr(0, 20)));
    EXPECT_FALSE(d.RecallRecord(cut));
    EXPECT_EQ(d.NumberCoef(), 6);
}

namespace {

struct TextRecords : ::testing::Test {
    FakeComponent component;
    std::string path;
    void SetUp() override {
        path = ::testing::TempDir() + "equation_record_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    void TearDown() override { std::remove(path.c_str()); }
    std::string Contents() const { return testsupport::ReadBytes(path); }
    void WriteText(const std::string& text) const { testsupport::WriteBytes(path, text); }
};

}  // namespace

TEST_F(TextRecords, ExactModeRoundTripsBitExact) {
    EquationProperty a(&component, nullptr, EnthalpyOfVapourization);
    Fill(a);
    {
        QnTokenFile file(path.c_str());
        ASSERT_TRUE(file.Create());
        file.SetExactReals(true);
        ASSERT_TRUE(a.WriteAscii(file));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(Contents().rfind("2 5 ", 0), 0u) << Contents();
    QnTokenFile file(path.c_str());
    ASSERT_TRUE(file.Open(false));
    EquationProperty b(&component, nullptr, SolidDensity);
    ASSERT_TRUE(b.ReadAscii(file));
    EXPECT_TRUE(file.ExactReals());
    ExpectSameBits(a, b, true);
    EXPECT_EQ(file.Tokens().Next().kind, Token::EndOfFile);
}

TEST_F(TextRecords, PlainModeWritesVersionOne) {
    EquationProperty a(&component, nullptr, LiquidHeatCapacity);
    const double c[3] = {1.5, -0.25, 3e-6};
    a.Define(Poly1, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodLinear, 3, 1.0, 1.0, 250.0, 400.0, c);
    {
        QnTokenFile file(path.c_str());
        ASSERT_TRUE(file.Create());
        ASSERT_TRUE(a.WriteAscii(file));
        ASSERT_TRUE(file.Close());
    }
    EXPECT_EQ(Contents().rfind("1 3 ", 0), 0u) << Contents();
    QnTokenFile file(path.c_str());
    ASSERT_TRUE(file.Open(false));
    file.SetExactReals(true);
    EquationProperty b(&component, nullptr, LiquidHeatCapacity);
    ASSERT_TRUE(b.ReadAscii(file));
    EXPECT_FALSE(file.ExactReals());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(b.GetCoefficient(i), c[i], 1e-12 * std::fabs(c[i]));
    EXPECT_EQ(b.GetExtrapType(0), ExtrapMethodLinear);
    EXPECT_EQ(b.GetTmax(), 400.0);
}

TEST_F(TextRecords, UnknownVersionIsRefused) {
    WriteText("3 2 1.0 2.0 3.0 4.0\n");
    QnTokenFile file(path.c_str());
    ASSERT_TRUE(file.Open(false));
    EquationProperty b(&component, nullptr, LiquidHeatCapacity);
    plat::HostLog().Clear();
    EXPECT_FALSE(b.ReadAscii(file));
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "RDAVer");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->args.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(e->args[0]), 3);
    plat::HostLog().Clear();
}

TEST_F(TextRecords, MalformedRecordLeavesTheEquationAsItWas) {
    // A word where the shape code should stand.
    WriteText("1 2 250.0 400.0 -32767.0 -32767.0\n 1.0 1 2.0 1\n Poly1 0 0 1.0 1.0 0 0 0 1 6 0\n");
    QnTokenFile file(path.c_str());
    ASSERT_TRUE(file.Open(false));
    EquationProperty b(&component, nullptr, LiquidHeatCapacity);
    EXPECT_FALSE(b.ReadAscii(file));
    EXPECT_EQ(b.NumberCoef(), 5);
    EXPECT_EQ(b.GetTmax(), 1500.0);

    // The same record with the code as a number reads.
    WriteText("1 2 250.0 400.0 -32767.0 -32767.0\n 1.0 1 2.0 0\n 0 0 0 1.0 1.0 6 0 0 1 6 0\n");
    QnTokenFile again(path.c_str());
    ASSERT_TRUE(again.Open(false));
    ASSERT_TRUE(b.ReadAscii(again));
    EXPECT_EQ(b.NumberCoef(), 2);
    EXPECT_EQ(b.GetCoefFlag(1), 0);
    EXPECT_EQ(b.GetExtrapType(1), ExtrapMethodLinear);
    EXPECT_DOUBLE_EQ(b.Evaluate(3.0, kEmpty), 7.0);
}
