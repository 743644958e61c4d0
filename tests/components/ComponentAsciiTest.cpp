// The ASCII component file: a written record reads back exactly, a
// hand-written version-1 record reads as the format says, malformed and
// damaged records are refused with a message key and leave the component as
// it was, and a component read for the database manager is completed by it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "components/ComponentAscii.h"
#include "components/ComponentInfo.h"
#include "components/EquationProperty.h"
#include "databases/QnTokenFile.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

PropertyStatus St(int s) {
    return static_cast<PropertyStatus>(s);
}

// Constants whose decimal forms are not exact, with the awkward ones: a
// subnormal, a negative zero, infinities and a NaN with a payload.
double ConstantValue(int i) {
    switch (i) {
        case 3:
            return 4.9e-324;
        case 5:
            return -0.0;
        case 9:
            return std::numeric_limits<double>::infinity();
        case 10:
            return -std::numeric_limits<double>::infinity();
        case 11: {
            const uint64_t nan = 0x7FF8000000012345ull;
            double v;
            std::memcpy(&v, &nan, sizeof v);
            return v;
        }
        default:
            return (i + 1) / 7.0 * std::pow(10.0, i % 9 - 4);
    }
}

void Fill(ComponentInfo& c, int seed) {
    c.SetToEmpty();
    c.IdPut(20000 + seed);
    c.NamePut(0, Text("Cut \"A\" 1*"));
    c.NamePut(1, Text("back\\slash*"));
    c.NamePut(2, Text("with blanks and a very long name that runs past the wrap column of the file*"));
    for (int i = 0; i < TIndCount; ++i)
        c.BasicPut(static_cast<TInd>(i), ConstantValue(i) * (seed + 1), St(1 + (i + seed) % 10));
    const double vp[6] = {1.0 / 3.0, -7258.2, 0.0, -7.3037, 4.1653e-6, 2.0};
    c.GetEqObject(VapourPressure)
        ->Define(Anto3, Xvar, LnX, ExtrapMethodLinear, ExtrapMethodAntoine, 6, 1.0, 1.0, 273.16, 647.1, vp);
    c.SetPropertyStatus(PropertyIdOf(VapourPressure), St(5));
    c.SetPropertyStatus(PropertyIdOf(GasHeatCapacity), St(6));
    c.FormulaPut(Text("C7H16"));
    c.CASNPut(Text("142-82-5"));
    c.DIPPRPut(1234);
    c.DDBPut(-32767);
    c.PPDSPut(77 + seed);
    c.TagNumberPut(9);
    c.FamilyPut(static_cast<ChemicalFamily>(3));
    c.SubFamilyPut(4);
    c.PutDromiMenuPosition(12);
    c.SetPropertyStatus(FamilyItem, St(5));
    c.SetPropertyStatus(DIPPRItem, St(6));
    c.CreateUnifacGroups(3);
    const int groups[3][2] = {{1, 1}, {5, 2}, {2, 14}};
    for (int k = 0; k < 3; ++k) {
        c.SetNumberGroup(k, groups[k][0]);
        c.SetAtomicGroup(k, groups[k][1]);
    }
    c.PutNotes(
        Text("a \"quoted\" word, a back\\slash, \"\" two quotes,\nand a second line long enough to pass the "
             "wrap column with blanks in it"));
}

void ExpectSameRecord(ComponentInfo& a, ComponentInfo& b) {
    ASSERT_EQ(a.NameGetNumber(), b.NameGetNumber());
    for (int k = 0; k < a.NameGetNumber(); ++k) EXPECT_EQ(a.NameGet(k), b.NameGet(k));
    for (int i = 0; i < TIndCount; ++i) {
        const TInd t = static_cast<TInd>(i);
        // TInd 54-58 have no key: a record read leaves them empty.
        const bool keyed = i < 54;
        EXPECT_EQ(Bits(keyed ? a.BasicGet(t) : kEmpty), Bits(b.BasicGet(t))) << i;
        EXPECT_EQ(keyed ? a.GetPropertyStatus(PropertyIdOf(t)) : 3, b.GetPropertyStatus(PropertyIdOf(t)))
            << i;
    }
    for (int t = 0; t < TDepCount; ++t) {
        const TDep d = static_cast<TDep>(t);
        EquationProperty* ea = a.GetEqObject(d);
        EquationProperty* eb = b.GetEqObject(d);
        ASSERT_EQ(ea->NumberCoef(), eb->NumberCoef()) << t;
        for (int i = 0; i < ea->NumberCoef(); ++i)
            EXPECT_EQ(Bits(ea->GetCoefficient(i)), Bits(eb->GetCoefficient(i))) << t << " " << i;
        EXPECT_EQ(ea->GetEQType(), eb->GetEQType()) << t;
        // TDep 28-32 have no key: they keep what the component held.
        if (t < 28) {
            EXPECT_EQ(a.GetPropertyStatus(PropertyIdOf(d)), b.GetPropertyStatus(PropertyIdOf(d))) << t;
        }
    }
    for (int id = NameItem; id < PropertyIdCount; ++id)
        EXPECT_EQ(a.GetPropertyStatus(static_cast<PropertyId>(id)),
                  b.GetPropertyStatus(static_cast<PropertyId>(id)))
            << id;
    EXPECT_EQ(a.IdGet(), b.IdGet());
    EXPECT_EQ(a.FormulaGet(), b.FormulaGet());
    EXPECT_EQ(a.CASNGet(), b.CASNGet());
    EXPECT_EQ(a.DIPPRGet(), b.DIPPRGet());
    EXPECT_EQ(a.DDBGet(), b.DDBGet());
    EXPECT_EQ(a.PPDSGet(), b.PPDSGet());
    EXPECT_EQ(a.TagNumberGet(), b.TagNumberGet());
    EXPECT_EQ(a.FamilyGet(), b.FamilyGet());
    EXPECT_EQ(a.SubFamilyGet(), b.SubFamilyGet());
    EXPECT_EQ(a.GetDromiMenuPosition(), b.GetDromiMenuPosition());
    EXPECT_EQ(a.GetNotes(), b.GetNotes());
    ASSERT_EQ(a.GetNumberOfGroups(), b.GetNumberOfGroups());
    for (int k = 0; k < a.GetNumberOfGroups(); ++k) {
        EXPECT_EQ(a.GetNumberGroup(k), b.GetNumberGroup(k));
        EXPECT_EQ(a.GetAtomicGroup(k), b.GetAtomicGroup(k));
    }
}

// A component owned by a database manager that completes what it reads.
class FinishingOwner : public Viewable, public plat::ComponentFinisher {
public:
    FinishingOwner() : Viewable(nullptr, ViewableObject) {}
    bool FinishComponent(ComponentInfo* component, int what) override {
        calls.emplace_back(component, what);
        return true;
    }
    std::vector<std::pair<ComponentInfo*, int>> calls;
};

struct Ascii : ::testing::Test {
    std::string path;

    void SetUp() override {
        plat::HostLog().Clear();
        plat::SetNow(1786000000);
        path = ::testing::TempDir() + "component_ascii_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    void TearDown() override {
        plat::ClearNow();
        std::remove(path.c_str());
    }
    std::string Contents() const { return testsupport::ReadBytes(path); }
    static std::unique_ptr<ComponentInfo> NewComponent() {
        auto c = std::make_unique<ComponentInfo>(nullptr, Text("user.txt"));
        c->SetToEmpty();
        return c;
    }
    // Reads one record from text held in memory.
    static bool ReadText(const std::string& text, ComponentInfo& c) {
        QnTokenFile f(Text("memory"));
        if (!f.OpenInMemory(text)) return false;
        f.Tokens().Attach(&f);
        return c.ReadAscii(f, 1);
    }
    // A component that shows whether a refused read touched it.
    static std::unique_ptr<ComponentInfo> Probe() {
        auto c = NewComponent();
        c->NamePut(0, Text("Probe"));
        c->BasicPut(CriticalTemperature, 500.0, St(2));
        return c;
    }
    static void ExpectUntouched(ComponentInfo& c) {
        EXPECT_EQ(c.NameGetNumber(), 1);
        EXPECT_EQ(c.GetName(), Text("Probe"));
        EXPECT_EQ(c.BasicGet(CriticalTemperature), 500.0);
    }
    std::string WrittenRecord(int seed) {
        auto c = NewComponent();
        Fill(*c, seed);
        {
            QnTokenFile f(Text(path.c_str()));
            EXPECT_TRUE(f.Create());
            EXPECT_TRUE(c->WriteAscii(f));
            EXPECT_TRUE(f.Close());
        }
        return Contents();
    }
};

}  // namespace

TEST_F(Ascii, WrittenRecordsReadBackExactlyAndStopAtTheirEnd) {
    auto a = NewComponent();
    auto b = NewComponent();
    Fill(*a, 0);
    Fill(*b, 1);
    {
        QnTokenFile f(Text(path.c_str()));
        ASSERT_TRUE(f.Create());
        ASSERT_TRUE(a->WriteAscii(f));
        ASSERT_TRUE(b->WriteAscii(f));
        ASSERT_TRUE(f.Close());
    }
    const std::string text = Contents();
    EXPECT_EQ(text.rfind("COMPONENT_7dj28sz 2\n# 2026-08-06 ", 0), 0u) << text.substr(0, 60);
    EXPECT_NE(text.find("\nMW              1 "), std::string::npos);
    EXPECT_NE(text.find("\nUnifacGrps      3 3 1 1 5 2 2 14\n"), std::string::npos);
    EXPECT_NE(text.find("\nEND\nCOMPONENT_7dj28sz 2\n"), std::string::npos);

    QnTokenFile f(Text(path.c_str()));
    ASSERT_TRUE(f.Open(false));
    auto ra = NewComponent();
    auto rb = NewComponent();
    ASSERT_TRUE(ra->ReadAscii(f, 1));
    ASSERT_TRUE(rb->ReadAscii(f, 1));
    EXPECT_EQ(f.Tokens().Next().kind, Token::EndOfFile);
    {
        SCOPED_TRACE("first record");
        ExpectSameRecord(*a, *ra);
    }
    {
        SCOPED_TRACE("second record");
        ExpectSameRecord(*b, *rb);
    }
    EXPECT_TRUE(std::isnan(ra->BasicGet(static_cast<TInd>(11))));
    EXPECT_EQ(rb->PPDSGet(), 78);
    EXPECT_EQ(ra->GetModified(PropertyIdOf(MolecularWeight)), 0);
    EXPECT_EQ(ra->GetGlobalModified(), 0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

class ChangeReceiver : public INotificationReceiver {
public:
    void NotifyChange(ChangeWhat what, const char*, void*) override { got.push_back(what); }
    std::vector<ChangeWhat> got;
};

// A record read replaces the whole component, names included, says nothing
// to the component's receivers and leaves the hold flag as it was.
TEST_F(Ascii, AReadReplacesTheNamesQuietlyAndKeepsTheHoldFlag) {
    const std::string text = "COMPONENT_7dj28sz 2\nName 2 1 \"Only\"\nEND\n";
    for (unsigned char hold : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(hold));
        auto c = NewComponent();
        for (const char* n : {"First", "Second", "Third"}) c->NamePut(c->NameGetNumber(), Text(n));
        ChangeReceiver r;
        ASSERT_TRUE(c->AddNotificationReceiver(&r));
        ASSERT_TRUE(c->AddValidMessage(&r, ComponentInfo::kChangeMessage));
        c->DoIgnoreMe(hold);
        ASSERT_TRUE(ReadText(text, *c));
        ASSERT_EQ(c->NameGetNumber(), 1);
        EXPECT_EQ(c->GetName(), Text("Only"));
        EXPECT_TRUE(r.got.empty());
        // The next change is announced unless the hold flag was set.
        c->BasicPut(CriticalTemperature, 500.0, St(2));
        EXPECT_EQ(r.got.size(), hold ? 0u : 1u);
        // A record without names leaves none.
        ASSERT_TRUE(ReadText("COMPONENT_7dj28sz 2\nEND\n", *c));
        EXPECT_EQ(c->NameGetNumber(), 0);
        c->RemoveNotificationReceiver(&r);
    }
}

TEST_F(Ascii, VersionOneRecordReadsDecimalRealsAndMissingKeysAreEmpty) {
    const std::string text = testsupport::ReadBytes(std::string(PHASELIB_TEST_DATA) + "/ascii_v1.txt");
    auto c = NewComponent();
    c->BasicPut(CriticalTemperature, 507.6, St(6));  // emptied by the read
    c->FamilyPut(static_cast<ChemicalFamily>(7));
    ASSERT_TRUE(ReadText(text, *c));
    EXPECT_EQ(c->BasicGet(MolecularWeight), 86.17536);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(MolecularWeight)), 5);
    EXPECT_EQ(c->BasicGet(NormalBoilingPoint), 341.88);
    EXPECT_EQ(c->BasicGet(CriticalTemperature), kEmpty);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(CriticalTemperature)), 3);
    EXPECT_EQ(c->FamilyGet(), 3);
    EXPECT_EQ(c->IdGet(), 10077);
    EXPECT_EQ(c->NameGetNumber(), 2);
    EXPECT_EQ(c->NameGet(1), Text("Hexane, normal*"));
    EXPECT_EQ(c->GetNotes(), Text("From a \"hand\" note \\ with a backslash"));
    EXPECT_EQ(c->CASNGet(), Text("110-54-3"));
    EXPECT_EQ(c->GetPropertyStatus(CASNItem), 6);
    EXPECT_EQ(c->FormulaGet(), Text("C6H14"));
    EXPECT_EQ(c->GetNumberOfGroups(), 2);
    EXPECT_EQ(c->GetAtomicGroup(1), 4);
    EXPECT_EQ(c->DIPPRGet(), -32767);
    EXPECT_EQ(c->GetPropertyStatus(DIPPRItem), 3);
    EquationProperty* vp = c->GetEqObject(VapourPressure);
    ASSERT_EQ(vp->NumberCoef(), 3);
    EXPECT_EQ(vp->GetCoefficient(1), -2697.55);
    EXPECT_EQ(vp->GetCoefFlag(1), 0);
    EXPECT_EQ(vp->GetTmax(), 507.6);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), 5);
}

TEST_F(Ascii, MalformedRecordsAreRefusedAndChangeNothing) {
    const std::string v2 = "COMPONENT_7dj28sz 2\n";
    struct Case {
        const char* what;
        std::string text;
        const char* key;
    };
    const Case cases[] = {
        {"empty file", "", "QnUserDBReadError"},
        {"wrong first word", "COMPONENT 2\nEND\n", "QnUserDBReadError"},
        {"version missing", "COMPONENT_7dj28sz\nEND\n", "QnUserDBReadError"},
        {"version 3", "COMPONENT_7dj28sz 3\nEND\n", "QnUserDBReadVersionError"},
        {"version 1.5", "COMPONENT_7dj28sz 1.5\nEND\n", "QnUserDBReadVersionError"},
        {"no end word", v2 + "Name 2 1 \"X\"\n", "QnUserDBReadError"},
        {"unknown key", v2 + "Colour 2 5\nEND\n", "QnUserDBReadError"},
        {"key in the wrong case", v2 + "mw 2 1.0 _0\nEND\n", "QnUserDBReadError"},
        {"status not a number", v2 + "MW x 1.0 _0\nEND\n", "QnUserDBReadError"},
        {"real without its bit pattern", v2 + "MW 2 1.0\nEND\n", "QnUserDBReadError"},
        {"bit pattern of 16 digits", v2 + "MW 2 1.0 _000000003ff0000\nEND\n", "QnUserDBReadError"},
        {"name not a string", v2 + "Name 2 1 X\nEND\n", "QnUserDBReadError"},
        {"negative name count", v2 + "Name 2 -1\nEND\n", "QnUserDBReadError"},
        {"group count far beyond the file", v2 + "UnifacGrps 3 2000000000 1 1\nEND\n", "QnUserDBReadError"},
        {"id beyond an int", v2 + "Id 2 1e12\nEND\n", "QnUserDBReadError"},
        {"string never closed", v2 + "Notes 2 \"open\nEND\n", "QnUserDBReadError"},
        {"equation cut short", v2 + "VPtp 5 2 3 \nEND\n", "QnUserDBReadError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::HostLog().Clear();
        auto probe = Probe();
        EXPECT_FALSE(ReadText(c.text, *probe));
        EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, c.key))
            << plat::HostLog().Keys(plat::LogKind::Error).size();
        ExpectUntouched(*probe);
    }
    const plat::LogEntry* version = nullptr;
    plat::HostLog().Clear();
    auto probe = Probe();
    EXPECT_FALSE(ReadText("COMPONENT_7dj28sz 3\nEND\n", *probe));
    version = plat::HostLog().Last(plat::LogKind::Error, "QnUserDBReadVersionError");
    ASSERT_NE(version, nullptr);
    ASSERT_EQ(version->args.size(), 1u);
    EXPECT_EQ(std::get<double>(version->args[0]), 3.0);
}

// A written record cut anywhere, or with characters changed, is read without
// a crash; when it is refused a message key says so and the component keeps
// what it held.
TEST_F(Ascii, TruncatedAndCorruptedFilesAreRefused) {
    const std::string full = WrittenRecord(0);
    const size_t endAt = full.rfind("END");
    ASSERT_NE(endAt, std::string::npos);
    const auto refused = [] {
        return plat::HostLog().Has(plat::LogKind::Error, "QnUserDBReadError") ||
               plat::HostLog().Has(plat::LogKind::Error, "QnUserDBReadVersionError");
    };
    for (size_t n = 0; n < endAt; n += (n + 60 < endAt) ? 1 + n % 61 : 1) {
        plat::HostLog().Clear();
        auto probe = Probe();
        ASSERT_FALSE(ReadText(full.substr(0, n), *probe)) << n;
        ASSERT_TRUE(refused()) << n;
        ExpectUntouched(*probe);
    }
    std::mt19937 rng(7);
    const char junk[] = "\"#-_.e0x \n";
    for (int trial = 0; trial < 200; ++trial) {
        std::string text = full;
        const int edits = 1 + static_cast<int>(rng() % 3);
        for (int k = 0; k < edits; ++k) {
            const size_t at = rng() % text.size();
            text[at] = (rng() % 2) ? junk[rng() % (sizeof junk - 1)] : static_cast<char>(rng() % 256);
        }
        plat::HostLog().Clear();
        auto probe = Probe();
        if (!ReadText(text, *probe)) {
            EXPECT_TRUE(refused()) << trial;
            ExpectUntouched(*probe);
        }
    }
}

TEST_F(Ascii, TheDatabaseManagerCompletesWhatItReads) {
    const std::string text = WrittenRecord(0);
    FinishingOwner owner;
    ComponentInfo c(&owner, Text("user.txt"));
    ASSERT_TRUE(ReadText(text, c));
    EXPECT_TRUE(owner.calls.empty()) << "noFinish";

    QnTokenFile f(Text("memory"));
    ASSERT_TRUE(f.OpenInMemory(text));
    f.Tokens().Attach(&f);
    ASSERT_TRUE(plat::ReadComponentAscii(c, f, 0));
    ASSERT_EQ(owner.calls.size(), 1u);
    EXPECT_EQ(owner.calls[0].first, &c);
    EXPECT_EQ(owner.calls[0].second, TIndCount);
}
