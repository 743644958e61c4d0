// Binary records of a component: the case record of every version, the
// databank record and its name index, damaged records, and the older
// simulator's fixed record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HostTest.h"
#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentInfo.h"
#include "components/ComponentStore.h"
#include "components/EquationProperty.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "support/FileBytes.h"

using namespace FenwixEnums;

namespace {

// Integral and small enough for float as well as double, so a value widened from a stored float
// still compares equal to it with ==.
constexpr double kEmpty = -32767.0;

// Comparing bit patterns is stricter than ==: 0.0 and -0.0 differ, and a NaN equals itself. The
// round-trip tests use it to require that a stored double comes back unchanged to the last bit.
uint64_t Bits(double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

std::string ReadFixture(const std::string& name) {
    return testsupport::ReadBytes(std::string(PHASELIB_TEST_DATA) + "/" + name);
}

// Writes a fixture file, a hand-made listing of the items of a record, with
// the file's own typed writes:
//   u8 i16 i32 u32 f32 f64 <value>, text "<characters>", ref <id>,
//   chunk <version> { ... }, repeat <n> { ... } ($i is the repetition),
//   include <file>, {NAME} replaced from the map, '#' comments.
class FixtureWriter {
public:
    FixtureWriter(BinaryFile& f, std::map<std::string, std::string> vars) : m_f(f), m_vars(std::move(vars)) {}

    // Works in three passes: variables are replaced in the text, the text is cut into tokens, and
    // Block writes them. A stray "}" at the top level ends Block early, so success also requires
    // that the last token was reached. Tokens accumulate in the writer and reading starts at the
    // first one, so one writer serves one file.
    bool WriteFile(const std::string& name) {
        std::string text = Expand(ReadFixture(name));
        Split(text);
        size_t pos = 0;
        return Block(pos, 0) && pos == m_tokens.size();
    }

private:
    // Runs before the text is split, so a variable may stand inside quotes: with CAS mapped to
    // 64-17-5, "{CAS}" becomes "64-17-5". Each search starts again from the beginning of the text,
    // so a value must not contain its own key in braces, or the loop would not end.
    std::string Expand(std::string text) {
        for (const auto& kv : m_vars) {
            const std::string key = "{" + kv.first + "}";
            for (size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), kv.second);
        }
        return text;
    }

    // Appends the tokens of the text to m_tokens, line by line. Words end at white space, so
    // braces must stand apart from their neighbours to become tokens of their own.
    void Split(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            size_t i = 0;
            while (i < line.size()) {
                if (isspace(static_cast<unsigned char>(line[i]))) {
                    ++i;
                } else if (line[i] == '#') {
                    // Reached only where a token would begin. A '#' inside quotes or in the middle
                    // of a word is taken up by the branches below and stays part of the token.
                    break;
                } else if (line[i] == '"') {
                    // The quotes stay in the token, which keeps a text with blanks in one piece
                    // and sets a quoted word apart from an item name. There is no escape
                    // character, and the closing quote must be on the same line.
                    const size_t end = line.find('"', i + 1);
                    m_tokens.push_back(line.substr(i, end - i + 1));
                    i = end + 1;
                } else {
                    size_t j = i;
                    while (j < line.size() && !isspace(static_cast<unsigned char>(line[j]))) ++j;
                    const std::string word = line.substr(i, j - i);
                    i = j;
                    // The word after include is a file name. The include token is taken off again
                    // and the tokens of the named file are put in its place, with the same
                    // variables replaced. The name must be unquoted, because the quoted branch
                    // doesn't look back, and a file must not include itself.
                    if (!m_tokens.empty() && m_tokens.back() == "include") {
                        m_tokens.pop_back();
                        Split(Expand(ReadFixture(word)));
                    } else {
                        m_tokens.push_back(word);
                    }
                }
            }
        }
    }

    // $i gives the repetition of the innermost repeat, since Block hands its own counter down.
    // Other words go through std::stod, which throws on a word that is no number. A double holds
    // every 32-bit integer exactly, so the integer items lose nothing on this way.
    double Num(const std::string& s, int rep) { return s == "$i" ? rep : std::stod(s); }

    // Items up to a closing brace or the end.
    bool Block(size_t& pos, int rep) {
        // Stops in front of the closing brace without consuming it; the repeat and chunk branches
        // that called Block step over it themselves. At the top level the end of the tokens ends
        // the loop.
        while (pos < m_tokens.size() && m_tokens[pos] != "}") {
            const std::string op = m_tokens[pos++];
            // Every item takes exactly one argument; at() throws if the listing ends right after
            // an item name.
            const std::string arg = m_tokens.at(pos++);
            bool ok = true;
            if (op == "repeat") {
                // The count has been taken already, so pos is at "{" and start becomes the first
                // token of the body.
                const size_t start = ++pos;  // past "{"
                const int n = static_cast<int>(Num(arg, rep));
                // Each pass goes back to the start of the body and writes it again with k as $i.
                // The passes are what carries pos to the closing brace, so the count has to be at
                // least one.
                for (int k = 0; k < n; ++k) {
                    pos = start;
                    if (!Block(pos, k)) return false;
                }
                ++pos;
            } else if (op == "chunk") {
                ChunkHeader chunk;
                ++pos;
                // Create, the body and Close must run in this order, and && stops at the first
                // that fails, so a chunk whose body failed is not closed.
                ok = chunk.Create(m_f, static_cast<int16_t>(Num(arg, rep))) && Block(pos, rep) &&
                     chunk.Close(m_f);
                ++pos;
            } else if (op == "u8") {
                ok = m_f.WriteByte(static_cast<long long>(Num(arg, rep)));
            } else if (op == "i16") {
                ok = m_f.WriteShort(static_cast<long long>(Num(arg, rep)));
            } else if (op == "i32") {
                ok = m_f.WriteInt(static_cast<long long>(Num(arg, rep)));
            } else if (op == "u32") {
                ok = m_f.WriteUInt(static_cast<long long>(Num(arg, rep)));
            } else if (op == "f32") {
                ok = m_f.WriteFloat(static_cast<float>(Num(arg, rep)));
            } else if (op == "f64") {
                ok = m_f.WriteDouble(Num(arg, rep));
            } else if (op == "text") {
                // Takes the quotes off again; a token of two quotes alone gives an empty text,
                // which the CAS number test relies on.
                ok = m_f.WriteText(Text(arg.substr(1, arg.size() - 2)));
            } else if (op == "ref") {
                ok = m_f.WriteReference(static_cast<uint32_t>(Num(arg, rep)));
            } else {
                ADD_FAILURE() << "unknown fixture item " << op;
                return false;
            }
            if (!ok) return false;
        }
        return true;
    }

    // Held by reference, so the file must outlive the writer.
    BinaryFile& m_f;
    std::map<std::string, std::string> m_vars;
    std::vector<std::string> m_tokens;
};

// A component with a distinct value in every item the records carry.
void Fill(ComponentInfo& c) {
    c.SetToEmpty();
    // The databank tests put 4711 here before they store, as this number doesn't belong to a
    // databank component.
    c.IdPut(10042);
    c.NamePut(0, Text("Pseudo 1*"));
    // Quotes and a backslash inside a name show that the binary records carry texts as they are.
    c.NamePut(1, Text("Cut \"A\" \\ 1*"));
    for (int i = 0; i < TIndCount; ++i) {
        // Values that print inexactly, one of them subnormal.
        const double v = i == 7 ? 4.9e-320 : (i + 1) / 3.0 * std::pow(10.0, i % 7 - 3);
        // Statuses run from 1 to 10 and start again, so neighbouring properties differ and a
        // shifted read shows up. The values span powers of ten from -3 to 3; for i = 8 it is 9 / 3
        // * 10^(1 - 3), about 0.03.
        c.BasicPut(static_cast<TInd>(i), v, static_cast<PropertyStatus>(1 + i % 10));
    }
    // Has to follow the loop, which has just given this property another value. The databank keeps
    // it times 1000, so 0.0585 is stored there as about 58.5 and scaled back on recall.
    c.BasicPut(WilsonMolarVolume, 0.0585, static_cast<PropertyStatus>(6));
    c.BasicPut(ChaoSeaderMolarVolume, kEmpty, static_cast<PropertyStatus>(3));
    const double vp[6] = {73.649, -7258.2, 0.0, -7.3037, 4.1653e-6, 2.0};
    c.GetEqObject(VapourPressure)
        ->Define(Anto3, Xvar, LnX, ExtrapMethodLinear, ExtrapMethodAntoine, 6, 1.0, 1.0, 273.16, 647.1, vp);
    // Only the case record carries coefficient flags, so this one is compared after a case round
    // trip and left out after a databank one.
    c.GetEqObject(VapourPressure)->PutCoefFlag(2, 0);
    const double cp[3] = {33.46, 0.688e-2, 0.7604e-5};
    c.GetEqObject(IdealGasEnthalpy)
        ->Define(Poly1, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 3, 1.0, 1.0, 200.0, 1500.0, cp);
    c.SetPropertyStatus(PropertyIdOf(VapourPressure), static_cast<PropertyStatus>(6));
    c.SetPropertyStatus(PropertyIdOf(GasHeatCapacity), static_cast<PropertyStatus>(5));
    c.FormulaPut(Text("C7H16"));
    c.CASNPut(Text("142-82-5"));
    c.DIPPRPut(1234);
    c.DDBPut(-32767);
    c.PPDSPut(77);
    c.TagNumberPut(9);
    c.FamilyPut(static_cast<ChemicalFamily>(3));
    c.SubFamilyPut(4);
    c.SetPropertyStatus(DIPPRItem, static_cast<PropertyStatus>(6));
    // The count comes first, as the setters below fill entries by index; the same holds for the
    // groups further down.
    c.CreateSubComponent(2);
    c.SetSubId(0, 11);
    c.SetSubComposition(0, 0.3);
    c.SetSubId(1, 12);
    c.SetSubComposition(1, 0.7);
    c.DataBaseTracer(Text("user.txt"));
    c.CreateUnifacGroups(3);
    // Pairs of group number and atomic group, in the order of the two setters below.
    const int groups[3][2] = {{1, 1}, {5, 2}, {2, 14}};
    for (int k = 0; k < 3; ++k) {
        c.SetNumberGroup(k, groups[k][0]);
        c.SetAtomicGroup(k, groups[k][1]);
    }
    c.SetHenry(1);
    c.AvailabilityPut(0x1234567);
    c.PutDromiMenuPosition(12);
    c.PutNotes(Text("line one \"quoted\"\nline two \\ end"));
    c.SetFinished(1);
    c.SetFixCoeffFlag(0, 1);
    c.SetFixCoeffFlag(8, 1);
    // The puts above mark their items as modified. Clearing the marks and then setting two gives
    // the round trip both marked and unmarked items to compare; a mark of 81 reads back as 1.
    c.ClearModified();
    c.SetModified(PropertyIdOf(CriticalTemperature), 81);
    c.SetModified(CASNItem, 81);
}

// The databank record of an equation holds no coefficient flags.
void ExpectSameEquation(EquationProperty& a, EquationProperty& b, bool withFlags) {
    // A failed ASSERT leaves only this function. It keeps the loop from reading coefficients that
    // one side lacks, while the caller goes on with the next equation.
    ASSERT_EQ(a.NumberCoef(), b.NumberCoef());
    for (int i = 0; i < a.NumberCoef(); ++i) {
        EXPECT_EQ(Bits(a.GetCoefficient(i)), Bits(b.GetCoefficient(i))) << i;
        if (withFlags) {
            EXPECT_EQ(a.GetCoefFlag(i), b.GetCoefFlag(i)) << i;
        }
    }
    EXPECT_EQ(a.GetEQType(), b.GetEQType());
    EXPECT_EQ(a.GetXYShape(0), b.GetXYShape(0));
    EXPECT_EQ(a.GetXYShape(1), b.GetXYShape(1));
    EXPECT_EQ(Bits(a.GetTmin()), Bits(b.GetTmin()));
    EXPECT_EQ(Bits(a.GetTmax()), Bits(b.GetTmax()));
    EXPECT_EQ(a.GetExtrapType(0), b.GetExtrapType(0));
    EXPECT_EQ(a.GetExtrapType(1), b.GetExtrapType(1));
}

// Every item both records carry; the databank holds the Wilson volume
// scaled and the equations without flags.
void ExpectSameIdentityAndData(ComponentInfo& a, ComponentInfo& b, bool bank) {
    const bool wilsonScaled = bank;
    ASSERT_EQ(a.NameGetNumber(), b.NameGetNumber());
    for (int k = 0; k < a.NameGetNumber(); ++k) EXPECT_EQ(a.NameGet(k), b.NameGet(k));
    EXPECT_EQ(a.IdGet(), b.IdGet());
    for (int i = 0; i < TIndCount; ++i) {
        const TInd t = static_cast<TInd>(i);
        // Multiplying by 1000 and dividing again may round, so this value is allowed a few units
        // in the last place. In a case record it isn't scaled and is compared bit by bit like the
        // others.
        if (wilsonScaled && t == WilsonMolarVolume)
            EXPECT_DOUBLE_EQ(a.BasicGet(t), b.BasicGet(t));
        else
            EXPECT_EQ(Bits(a.BasicGet(t)), Bits(b.BasicGet(t))) << i;
        EXPECT_EQ(a.GetPropertyStatus(PropertyIdOf(t)), b.GetPropertyStatus(PropertyIdOf(t))) << i;
    }
    for (int t = 0; t < TDepCount; ++t) {
        // Adds the equation's number to a failure message from the helper, which reports only the
        // coefficient index.
        SCOPED_TRACE(t);
        ExpectSameEquation(*a.GetEqObject(static_cast<TDep>(t)), *b.GetEqObject(static_cast<TDep>(t)), !bank);
        EXPECT_EQ(a.GetPropertyStatus(PropertyIdOf(static_cast<TDep>(t))),
                  b.GetPropertyStatus(PropertyIdOf(static_cast<TDep>(t))));
    }
    EXPECT_EQ(a.FormulaGet(), b.FormulaGet());
    EXPECT_EQ(a.CASNGet(), b.CASNGet());
    EXPECT_EQ(a.DIPPRGet(), b.DIPPRGet());
    EXPECT_EQ(a.DDBGet(), b.DDBGet());
    EXPECT_EQ(a.PPDSGet(), b.PPDSGet());
    EXPECT_EQ(a.TagNumberGet(), b.TagNumberGet());
    EXPECT_EQ(a.FamilyGet(), b.FamilyGet());
    EXPECT_EQ(a.SubFamilyGet(), b.SubFamilyGet());
    // The counts are asserted before the loops over sub-components and groups, so a difference
    // ends the comparison instead of indexing past the shorter list.
    ASSERT_EQ(a.NumberOfSub(), b.NumberOfSub());
    for (int k = 0; k < a.NumberOfSub(); ++k) {
        EXPECT_EQ(a.GetSubId(k), b.GetSubId(k));
        EXPECT_EQ(Bits(a.GetSubComp(k)), Bits(b.GetSubComp(k)));
    }
    ASSERT_EQ(a.GetNumberOfGroups(), b.GetNumberOfGroups());
    for (int k = 0; k < a.GetNumberOfGroups(); ++k) {
        EXPECT_EQ(a.GetNumberGroup(k), b.GetNumberGroup(k));
        EXPECT_EQ(a.GetAtomicGroup(k), b.GetAtomicGroup(k));
    }
    EXPECT_EQ(a.IsHenry(), b.IsHenry());
    EXPECT_EQ(a.AvailabilityGet(), b.AvailabilityGet());
    EXPECT_EQ(a.GetDromiMenuPosition(), b.GetDromiMenuPosition());
}

// gtest builds a new fixture for each test, so both in-memory files start empty and source starts
// fresh. The case file uses the tagged encoding and the databank file the raw one; a reader has to
// open the bytes with the encoding they were written in.
struct Store : ::testing::Test {
    std::unique_ptr<ComponentInfo> source = std::make_unique<ComponentInfo>(nullptr, Text("user.txt"));
    BinaryFile caseFile{"", "case", BinaryFile::Tagged};
    BinaryFile bank{"", "bank", BinaryFile::Raw};

    void SetUp() override {
        // The log outlives a single test. Without clearing it, messages of an earlier test would
        // count in ExpectErrors and in the status count.
        plat::HostLog().Clear();
        ASSERT_TRUE(caseFile.OpenInMemory());
        ASSERT_TRUE(bank.OpenInMemory());
    }
    // Builds the component from instance information, without a document or a databank name, so
    // what it holds after a recall came from the record.
    static std::unique_ptr<ComponentInfo> Recalled() {
        ObjectInstanceInfo info;
        info.type = QnPureCompObject;
        return std::make_unique<ComponentInfo>(info);
    }
    // A fixture written into an in-memory file of the encoding given.
    static std::string Assemble(const std::string& name, BinaryFile::Encoding enc,
                                std::map<std::string, std::string> vars = {}) {
        BinaryFile f("", "fixture", enc);
        // EXPECT and not ASSERT, because gtest's fatal assertions return without a value and this
        // function returns a string. A failed write is reported, and the bytes written so far are
        // still returned.
        EXPECT_TRUE(f.OpenInMemory());
        EXPECT_TRUE(FixtureWriter(f, std::move(vars)).WriteFile(name)) << name;
        return f.MemoryContents();
    }
};

}  // namespace

// --------------------------------------------------------------- case record

TEST_F(Store, CurrentCaseRecordRoundTrips) {
    Fill(*source);
    ASSERT_TRUE(source->StoreClassData(caseFile));
    // The file was empty before the store, so this offset is the length of the record.
    const int64_t written = caseFile.CurOffset();
    ASSERT_TRUE(caseFile.SeekTo(0));
    auto back = Recalled();
    ASSERT_TRUE(back->RecallClassData(caseFile, plat::kComponentCaseVersion));
    EXPECT_EQ(caseFile.CurOffset(), written) << "recall reads exactly what store wrote";
    ExpectSameIdentityAndData(*source, *back, false);
    // The component was created without this name, so it can only have been read from the record.
    EXPECT_EQ(back->DataBaseName(), Text("user.txt"));
    EXPECT_EQ(back->GetNotes(), source->GetNotes());
    EXPECT_EQ(back->IsFinished(), 1);
    for (int k = 0; k < ComponentInfo::kFixCoeffCount; ++k)
        EXPECT_EQ(back->GetFixCoeffFlag(k), source->GetFixCoeffFlag(k));
    for (int id = 0; id < PropertyIdCount; ++id)
        EXPECT_EQ(back->GetModified(static_cast<PropertyId>(id)),
                  source->GetModified(static_cast<PropertyId>(id)));
    EXPECT_EQ(back->GetGlobalModified(), source->GetGlobalModified());
    EXPECT_EQ(back->GetTmpModified(), source->GetTmpModified());
    // The identity statuses are not part of the case record.
    EXPECT_EQ(back->GetPropertyStatus(DIPPRItem), 3);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(Store, OlderCaseRecordsReadAsTheyWereWritten) {
    // Holds what differs between the versions. The expectations written out in the loop are the
    // same for the three listings, so each version must yield the same component apart from these
    // settings and flags.
    struct Case {
        int version;
        const char* file;
        int setting0, setting2;
        unsigned char flag0, flag8;
        bool ppExt;
    };
    // Version 1: the eleven old values are skipped, the third setting and the
    // flags keep their defaults; a shown kind of 0 becomes 2 (family 0).
    // Version 2: setting and flags read, no plots. Version 5: plots and the
    // package-extension flag.
    const Case cases[] = {{1, "case_v1.rec", 2, 0, 0, 0, false},
                          {2, "case_v2.rec", 2, 5, 1, 1, false},
                          {5, "case_v5.rec", 7, 5, 1, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = Assemble(c.file, BinaryFile::Tagged);
        BinaryFile f("", "case", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(bytes));
        plat::ComponentRecord r;
        auto owner = Recalled();
        ASSERT_TRUE(plat::ReadComponentCaseRecord(f, c.version, owner.get(), r));
        // A reader that skipped too little or too much for this version would stop elsewhere, even
        // if the items checked below were right.
        EXPECT_TRUE(f.AtEnd()) << "every item of the record is read";
        EXPECT_EQ(r.names, (std::vector<Text>{Text("Methane"), Text("Marsh gas")}));
        EXPECT_EQ(r.id, 12345);
        EXPECT_EQ(r.constants[MolecularWeight], 16.043);
        EXPECT_EQ(r.status[MolecularWeight], 6);
        EXPECT_EQ(r.status[NormalBoilingPoint], 2);
        EXPECT_EQ(r.constants[AcentricFactor], kEmpty);
        ASSERT_NE(r.equations[GasHeatCapacity], nullptr);
        EXPECT_EQ(r.equations[GasHeatCapacity]->GetTDep(), GasHeatCapacity);
        EXPECT_EQ(r.casn, Text("74-82-8"));
        EXPECT_TRUE(r.GetModified(0));
        EXPECT_TRUE(r.GetModified(SubFamilyItem));
        EXPECT_EQ(r.subIds, (std::vector<int32_t>{74, 75}));
        EXPECT_EQ(r.subFractions, (std::vector<double>{0.25, 0.75}));
        EXPECT_EQ(r.subFamily, 4);
        ASSERT_EQ(r.groups.size(), 1u);
        EXPECT_EQ(r.groups[0][1], 1040);
        EXPECT_EQ(r.menuPosition, 11);
        EXPECT_EQ(r.dataTable.Count(), 1);
        EXPECT_EQ(r.settings[0], c.setting0);
        EXPECT_EQ(r.settings[1], 1);
        EXPECT_EQ(r.settings[2], c.setting2);
        EXPECT_EQ(r.fixCoeff[0], c.flag0);
        EXPECT_EQ(r.fixCoeff[8], c.flag8);
        EXPECT_EQ(r.hasMyPPExt, c.ppExt);
    }

    // Into a component: the record's items, the extension flag of version 5.
    const std::string bytes = Assemble("case_v5.rec", BinaryFile::Tagged);
    // The first part looked at the record structure that the reader fills; here the same bytes go
    // through RecallClassData, to check that the items reach the component's own getters.
    BinaryFile f("", "case", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory(bytes));
    auto c = Recalled();
    ASSERT_TRUE(c->RecallClassData(f, 5));
    EXPECT_EQ(c->GetName(), Text("Methane"));
    EXPECT_EQ(c->NameGet(1), Text("Marsh gas"));
    EXPECT_EQ(c->IdGet(), 12345);
    EXPECT_EQ(c->IsMyPPExt(), 1);
    EXPECT_EQ(c->GetFixCoeffFlag(2), 1);
    EXPECT_EQ(c->GetModified(SubFamilyItem), 1);
    EXPECT_EQ(c->GetModified(NameItem), 0);
    EXPECT_EQ(c->IsHenry(), 1);
    EXPECT_EQ(c->GetPropertyStatus(NameItem), 3);
}

// The data table and the three settings belong to the component: a recalled
// record puts them there and the next store writes them again, so a record
// passed through a component comes out as it went in.
TEST_F(Store, DataTableAndSettingsTravelWithTheComponent) {
    BinaryFile f("", "case", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory(Assemble("case_v5.rec", BinaryFile::Tagged)));
    auto c = Recalled();
    ASSERT_TRUE(c->RecallClassData(f, 5));
    // Read as version 5 but written in the current layout, which is why the read below asks for
    // kComponentCaseVersion.
    ASSERT_TRUE(c->StoreClassData(caseFile));
    const std::string first = caseFile.MemoryContents();

    ASSERT_TRUE(caseFile.SeekTo(0));
    plat::ComponentRecord r;
    ASSERT_TRUE(plat::ReadComponentCaseRecord(caseFile, plat::kComponentCaseVersion, c.get(), r));
    EXPECT_TRUE(caseFile.AtEnd());
    // The same three settings that the version 5 row of the previous test expects: 7, 1 and 5.
    EXPECT_EQ(r.settings, (std::array<int32_t, 3>{{7, 1, 5}}));
    ASSERT_EQ(r.dataTable.Count(), 1);
    EXPECT_EQ(r.dataTable.x[0], 300.0);
    EXPECT_EQ(r.dataTable.y[0], 2.5);
    EXPECT_EQ(r.dataTable.weight[0], 1.0);
    EXPECT_EQ(r.dataTable.q[0], kEmpty);
    EXPECT_EQ(r.fixCoeff[8], 1);
    EXPECT_EQ(r.names, (std::vector<Text>{Text("Methane"), Text("Marsh gas")}));

    ASSERT_TRUE(caseFile.SeekTo(0));
    auto again = Recalled();
    ASSERT_TRUE(again->RecallClassData(caseFile, plat::kComponentCaseVersion));
    BinaryFile second("", "case", BinaryFile::Tagged);
    ASSERT_TRUE(second.OpenInMemory());
    ASSERT_TRUE(again->StoreClassData(second));
    // The second store must give the same bytes as the first, which also covers items not checked
    // one by one above. Comparing inside EXPECT_TRUE keeps binary contents out of a failure
    // message.
    EXPECT_TRUE(second.MemoryContents() == first);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(Store, ANewerCaseRecordIsLeftUnread) {
    // Gives the file something to read, so that the offset of 0 below proves that nothing was
    // consumed. The recall still returns true: a newer version is passed over and not treated as
    // damaged.
    caseFile.WriteInt(1);
    ASSERT_TRUE(caseFile.SeekTo(0));
    auto c = Recalled();
    EXPECT_TRUE(c->RecallClassData(caseFile, plat::kComponentCaseVersion + 1));
    EXPECT_EQ(caseFile.CurOffset(), 0);
    EXPECT_EQ(c->NameGetNumber(), 0);
}

// Puts made quietly for a reader send nothing and leave the hold flag as the
// component had it.
TEST_F(Store, QuietPutsKeepTheHoldFlag) {
    struct Receiver : INotificationReceiver {
        void NotifyChange(ChangeWhat, const char*, void*) override { ++count; }
        int count = 0;
    };
    // Both states of the flag are tried, as a quiet section that simply cleared it at the end
    // would pass with 0 and fail with 1.
    for (unsigned char hold : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(hold));
        ComponentInfo c(nullptr, Text());
        Receiver r;
        // The receiver is added first and then registered for the change message, which is the one
        // counted here.
        ASSERT_TRUE(c.AddNotificationReceiver(&r));
        ASSERT_TRUE(c.AddValidMessage(&r, ComponentInfo::kChangeMessage));
        c.DoIgnoreMe(hold);
        {
            // The inner block matters: quiet ends at its closing brace and puts the hold flag
            // back, before the put below tests it.
            plat::QuietApply quiet(c);
            c.IdPut(5);
            c.BasicPut(MolecularWeight, 16.0, static_cast<PropertyStatus>(6));
            quiet.RestoreIdentityStatuses();
        }
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(c.GetPropertyStatus(IdItem), 3);
        c.BasicPut(MolecularWeight, 17.0, static_cast<PropertyStatus>(6));
        // With hold 0 the put after the block is announced once; with hold 1 the component was
        // silent before and must still be.
        EXPECT_EQ(r.count, hold ? 0 : 1);
        // r is declared after c and so is destroyed first. Taking it off the list here keeps c
        // from being left with a pointer to a receiver that no longer exists.
        c.RemoveNotificationReceiver(&r);
    }
}

// ----------------------------------------------------------- databank record

TEST_F(Store, DatabankRecordReadsTheBankUnits) {
    const std::string bytes = Assemble("bank_ethanol.rec", BinaryFile::Raw,
                                       {{"CAS", "-32767"}, {"WILSON", "42000"}, {"HENRY", "1"}});
    BinaryFile f("", "bank", BinaryFile::Raw);
    ASSERT_TRUE(f.OpenInMemory(bytes));
    ComponentInfo c(nullptr, Text("comp.dat"));
    c.SetToEmpty();
    // Set so that the check for 0 after the recall shows that reading a databank record clears the
    // marks.
    c.SetModified(NameItem, 81);
    ASSERT_TRUE(c.Recall(f));
    EXPECT_TRUE(f.AtEnd());
    // The record holds 42000 and the component 42000 / 1000 = 42.
    EXPECT_EQ(c.BasicGet(WilsonMolarVolume), 42.0);
    EXPECT_EQ(c.GetPropertyStatus(PropertyIdOf(WilsonMolarVolume)), 6);
    EXPECT_EQ(c.BasicGet(MolecularWeight), 46.069);
    EXPECT_EQ(c.CASNGet(), Text());
    EXPECT_EQ(c.FormulaGet(), Text("C2H6O"));
    EXPECT_EQ(c.NameGetNumber(), 3);
    // The recall keeps the trailing blanks of a name; the name index, tested further down, trims
    // them.
    EXPECT_EQ(c.NameGet(0), Text("ETHANOL  "));
    EXPECT_EQ(c.IdGet(), 702);
    EXPECT_EQ(c.TagNumberGet(), 15);
    EXPECT_EQ(c.DIPPRGet(), 1102);
    EXPECT_EQ(c.FamilyGet(), 5);
    EXPECT_EQ(c.SubFamilyGet(), 2);
    EXPECT_EQ(c.AvailabilityGet(), 3);
    EXPECT_EQ(c.GetDromiMenuPosition(), 11);
    EXPECT_EQ(c.IsHenry(), 1);
    EXPECT_EQ(c.NumberOfSub(), 1);
    EXPECT_EQ(c.GetSubId(0), 701);
    EXPECT_EQ(c.GetNumberOfGroups(), 2);
    EXPECT_EQ(c.GetAtomicGroup(1), 14);
    EXPECT_EQ(c.GetModified(NameItem), 0);
    EXPECT_EQ(c.GetGlobalModified(), 0);
    EXPECT_EQ(c.GetPropertyStatus(IdItem), 3);

    // An empty Wilson volume stays empty; a Henry flag outside 0-2 leaves the
    // component's own.
    const std::string empty = Assemble("bank_ethanol.rec", BinaryFile::Raw,
                                       {{"CAS", "64-17-5"}, {"WILSON", "-32767"}, {"HENRY", "7"}});
    BinaryFile g("", "bank", BinaryFile::Raw);
    ASSERT_TRUE(g.OpenInMemory(empty));
    ComponentInfo d(nullptr, Text());
    d.SetToEmpty();
    // The record's flag of 7 is out of range, so this 2 must survive the recall. An initial value
    // of 0 could not be told from a reset.
    d.SetHenry(2);
    ASSERT_TRUE(d.Recall(g));
    EXPECT_EQ(d.BasicGet(WilsonMolarVolume), kEmpty);
    EXPECT_EQ(d.IsHenry(), 2);
    EXPECT_EQ(d.CASNGet(), Text("64-17-5"));
}

// Digits and hyphens are kept up to the first other character, so "7732-18-5/x" ends before the
// slash and " 64-17-5", which begins with a blank, gives nothing. "-32767" consists of such
// characters too, yet reads as empty because it is the mark for a missing value.
TEST_F(Store, DatabankCASNumbersEndAtTheirFirstForeignCharacter) {
    const std::pair<const char*, const char*> cases[] = {{"64-17-5", "64-17-5"},
                                                         {"64-17-5   ", "64-17-5"},
                                                         {"7732-18-5/x", "7732-18-5"},
                                                         {"-32767", ""},
                                                         {"", ""},
                                                         {" 64-17-5", ""}};
    for (const auto& [raw, expected] : cases) {
        SCOPED_TRACE(raw);
        BinaryFile f("", "bank", BinaryFile::Raw);
        ASSERT_TRUE(f.OpenInMemory(
            Assemble("bank_ethanol.rec", BinaryFile::Raw, {{"CAS", raw}, {"WILSON", "1"}, {"HENRY", "0"}})));
        plat::ComponentRecord r;
        ComponentInfo owner(nullptr, Text());
        ASSERT_TRUE(plat::ReadComponentBankRecord(f, &owner, r));
        EXPECT_EQ(r.casn, Text(expected));
    }
}

TEST_F(Store, DatabankRecordRoundTripsThroughStore) {
    Fill(*source);
    source->IdPut(4711);  // a databank component
    ASSERT_TRUE(source->Store(bank));
    // A successful store to the databank clears the marks that Fill had set; the refused store in
    // the next test must keep them.
    EXPECT_EQ(source->GetGlobalModified(), 0);
    EXPECT_EQ(source->GetModified(PropertyIdOf(CriticalTemperature)), 0);
    const int64_t written = bank.CurOffset();
    ASSERT_TRUE(bank.SeekTo(0));
    ComponentInfo back(nullptr, Text());
    back.SetToEmpty();
    ASSERT_TRUE(back.Recall(bank));
    EXPECT_EQ(bank.CurOffset(), written) << "recall reads exactly what store wrote";
    ExpectSameIdentityAndData(*source, back, true);
    // The tolerance is some fourteen units in the last place at this size, enough for the rounding
    // of the scaling and far too little to hide a wrong factor.
    EXPECT_NEAR(back.BasicGet(WilsonMolarVolume), 0.0585, 1e-16);

    // The name index reads the head of the same record.
    ASSERT_TRUE(bank.SeekTo(0));
    CompNameList names(true);
    // Reads from the start of the record again, so the file was set back to 0 first. Each of the
    // two names becomes an entry, and only the first is the main name.
    ASSERT_TRUE(back.RecallNames(bank, 4711, names));
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[1]->GetName(), source->NameGet(1));
    EXPECT_EQ(names[0]->GetFormula(), Text("C7H16"));
    EXPECT_EQ(names[1]->GetFamily(), 3);
    EXPECT_EQ(names[0]->MainName(), 1);
    EXPECT_EQ(names[1]->MainName(), 0);
}

TEST_F(Store, StoreRefusesValuesItsWidthsCannotHold) {
    Fill(*source);
    // A short ends at 32767, so 40000 doesn't fit and the store must fail instead of writing a
    // wrapped value.
    source->SubFamilyPut(40000);  // stored as a short
    EXPECT_FALSE(source->Store(bank));
    // What was not written still counts as changed.
    EXPECT_EQ(source->GetModified(SubFamilyItem), 1);
    EXPECT_EQ(source->GetGlobalModified(), 1);
}

TEST_F(Store, NameIndexTrimsRepeatsAndReportsProgress) {
    CompNameList names(true);
    // Fifteen entries go in first so that the names of the record become numbers 16 and 17, and
    // the list passes 16 entries during this one call.
    for (int k = 0; k < 15; ++k) names += new CompName(Text("x"), 1);
    BinaryFile f("", "bank", BinaryFile::Raw);
    ASSERT_TRUE(f.OpenInMemory(Assemble("bank_ethanol.rec", BinaryFile::Raw,
                                        {{"CAS", "64-17-5"}, {"WILSON", "1"}, {"HENRY", "0"}})));
    ASSERT_TRUE(plat::RecallComponentNames(f, 702, names));
    // 15 + 2 = 17. The recall test finds three names in the same fixture, so one of them gets no
    // entry of its own.
    ASSERT_EQ(names.Count(), 17);
    EXPECT_EQ(names[15]->GetName(), Text("ETHANOL"));
    // The whole packed word is compared, so no bit other than the main name's may be set on this
    // entry.
    EXPECT_EQ(names[15]->GetPackedWord(), CompName::kMainNameBit);
    EXPECT_EQ(names[16]->GetName(), Text("ETHYL ALCOHOL"));
    EXPECT_EQ(names[16]->GetFormula(), Text("C2H6O"));
    EXPECT_EQ(names[16]->GetFamily(), 5);
    EXPECT_EQ(names[16]->GetId(), 702);
    const plat::LogEntry* status =
        plat::HostLog().Last(plat::LogKind::Status, FormattedText("ReadCompIdx", 16).str());
    EXPECT_NE(status, nullptr);
    // Exactly one message, the one for 16 entries; the seventeenth entry adds none.
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Status), 1);
}

// ----------------------------------------------------------- damaged records

// Every shorter prefix of a record, and the record with bytes changed, is
// read without a crash; a refused record says so with "CompIntErr" and
// leaves the component as it was.
TEST_F(Store, TruncatedAndCorruptedRecordsAreRefused) {
    Fill(*source);
    ASSERT_TRUE(source->StoreClassData(caseFile));
    // The case record is already stored with the old number; only the databank record needs the
    // 4711. Index 0 below is the case record and 1 the databank record, in both arrays and in
    // readInto.
    source->IdPut(4711);
    ASSERT_TRUE(source->Store(bank));
    const std::string records[2] = {caseFile.MemoryContents(), bank.MemoryContents()};
    const BinaryFile::Encoding encodings[2] = {BinaryFile::Tagged, BinaryFile::Raw};

    const auto readInto = [&](int kind, const std::string& bytes, ComponentInfo& c) {
        BinaryFile f("", "damaged", encodings[kind]);
        EXPECT_TRUE(f.OpenInMemory(bytes));
        return kind == 0 ? c.RecallClassData(f, plat::kComponentCaseVersion) : c.Recall(f);
    };
    // A fixed seed, with the engine's output reduced by % and not by a library distribution,
    // damages the same bytes in each run, so a failing trial number can be repeated.
    std::mt19937 rng(20261212);
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "case record" : "databank record");
        const std::string& full = records[kind];
        // One component takes the truncated records in turn, so a trace left by one refused read
        // would show in the name checks.
        auto probe = Recalled();
        probe->NamePut(0, Text("Probe"));
        // The step grows with the length to bound the running time: lengths up to 64 are tried one
        // by one, then the step is 2 from 64 on and 11 at 640. The first length is 0, an empty
        // file.
        for (size_t n = 0; n < full.size(); n += 1 + n / 64) {
            plat::HostLog().Clear();
            ASSERT_FALSE(readInto(kind, full.substr(0, n), *probe)) << n;
            ASSERT_TRUE(plat::HostLog().ExpectErrors({"CompIntErr"})) << n;
            ASSERT_EQ(probe->NameGetNumber(), 1);
            ASSERT_EQ(probe->GetName(), Text("Probe"));
        }
        for (int trial = 0; trial < 300; ++trial) {
            std::string bytes = full;
            const int flips = 1 + static_cast<int>(rng() % 4);
            // The mask runs from 1 to 255 and is never 0, so each hit alters its byte.
            for (int k = 0; k < flips; ++k) bytes[rng() % bytes.size()] ^= static_cast<char>(1 + rng() % 255);
            plat::HostLog().Clear();
            auto c = Recalled();
            // Changed bytes may still form a readable record, for instance when they fall inside a
            // number, so success is accepted. Only a refusal is checked: it must be logged, and
            // the new component must still have no names.
            if (!readInto(kind, bytes, *c)) {
                EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "CompIntErr")) << trial;
                EXPECT_EQ(c->NameGetNumber(), 0);
            }
        }
    }
    // The name index of a damaged record adds nothing.
    CompNameList names(true);
    BinaryFile f("", "damaged", BinaryFile::Raw);
    // Twenty bytes cut the databank record off near its head, which is the part that the name
    // index reads.
    ASSERT_TRUE(f.OpenInMemory(records[1].substr(0, 20)));
    plat::HostLog().Clear();
    EXPECT_FALSE(plat::RecallComponentNames(f, 4711, names));
    EXPECT_EQ(names.Count(), 0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"CompIntErr"}));
}

// ------------------------------------------------------- through the host

namespace {

struct StoreInHost : HostTest {};

}  // namespace

// A component stored by the host in a case file and recalled from it: every
// item of the record comes back, the recalled plots are dropped by the
// fix-up, and the component stores again exactly what it was stored as.
TEST_F(StoreInHost, CurrentRecordRoundTripsThroughACaseFile) {
    // The test deletes this component itself at the end, as it does the one found in the loaded
    // document.
    auto* c = new ComponentInfo(Doc(), Text("user.txt"));
    {
        // A data table and settings other than the defaults, from an older case.
        BinaryFile f("", "case", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(Store::Assemble("case_v5.rec", BinaryFile::Tagged)));
        ASSERT_TRUE(c->RecallClassData(f, 5));
    }
    Fill(*c);
    // The plot is there to be written with the case and then dropped on loading, as the checks on
    // the bytes and on the loaded component show.
    c->SetPlotObject(1, new TwoDimPlot(c), nullptr);
    c->SetShouldStore(true);

    BinaryFile caseFile("", "case", BinaryFile::Tagged);
    ASSERT_TRUE(caseFile.OpenInMemory());
    ASSERT_TRUE(plat::CaseFile::Save(*Doc(), caseFile));
    ASSERT_NE(caseFile.MemoryContents().find(TwoDimPlotNTWObject->TypeName().str()), std::string::npos)
        << "the plot is stored with the case";
    ASSERT_TRUE(caseFile.SeekTo(0));
    plat::HostLog().Clear();
    Document loaded;
    ASSERT_TRUE(plat::CaseFile::Load(loaded, caseFile));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));

    PointerList found;
    loaded.GetObjectManager()->GetObjectsOfType(QnPureCompObject, found);
    // Asserted before found[0] is cast and used, since an empty list would leave nothing to
    // compare.
    ASSERT_EQ(found.Count(), 1);
    auto* back = static_cast<ComponentInfo*>(found[0]);
    EXPECT_EQ(back->RecalledVersion(QnPureCompObject), plat::kComponentCaseVersion);
    ExpectSameIdentityAndData(*c, *back, false);
    EXPECT_EQ(back->GetNotes(), c->GetNotes());
    EXPECT_EQ(back->DataBaseName(), Text("user.txt"));
    EXPECT_EQ(back->GetFixCoeffFlag(8), 1);
    EXPECT_EQ(back->GetModified(CASNItem), 1);
    EXPECT_EQ(back->GetModified(NameItem), 0);
    // The fix-up deletes the recalled plot and leaves the record to its owner.
    EXPECT_EQ(back->GetPlotObject(1), nullptr);
    // With the plot gone, the component is the one object left in the loaded document.
    EXPECT_EQ(loaded.GetObjectManager()->Count(), 1);
    EXPECT_FALSE(back->ShouldStore());

    // The loaded component has lost its plot, so the original must give up its own before the two
    // stored records can be equal byte for byte.
    c->SetPlotObject(1, nullptr, nullptr);
    BinaryFile original("", "original", BinaryFile::Tagged);
    BinaryFile again("", "again", BinaryFile::Tagged);
    ASSERT_TRUE(original.OpenInMemory());
    ASSERT_TRUE(again.OpenInMemory());
    ASSERT_TRUE(c->StoreClassData(original));
    ASSERT_TRUE(back->StoreClassData(again));
    EXPECT_TRUE(again.MemoryContents() == original.MemoryContents());

    delete back;
    loaded.Close();
    delete c;
}

// ------------------------------------------------- the older simulator's record

TEST_F(Store, OlderSimulatorRecordLayout) {
    ComponentInfo c(nullptr, Text());
    c.SetToEmpty();
    c.NamePut(0, Text("N-HEPTANE LONG NAME"));
    c.NamePut(1, Text("HEPTANE SYNONYM"));
    c.IdPut(8);
    // Wider than the 24 bits the record keeps: 0x7ABCDEF is expected as 0xABCDEF.
    c.AvailabilityPut(0x7ABCDEF);
    c.FamilyPut(static_cast<ChemicalFamily>(3));
    // A round 100 makes the change to mass basis easy to follow: the enthalpy coefficients 2 and 3
    // become 0.02 and 0.03, and the entropy constant 250 becomes 2.5.
    c.BasicPut(MolecularWeight, 100.0, static_cast<PropertyStatus>(6));
    c.BasicPut(CriticalTemperature, 540.2, static_cast<PropertyStatus>(6));
    c.BasicPut(EntropyGConstant, 250.0, static_cast<PropertyStatus>(6));
    const double h[3] = {1.0, 2.0, 3.0};
    c.GetEqObject(IdealGasEnthalpy)
        ->Define(Poly1, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 3, 1, 1, 200, 1500, h);
    const double vp[6] = {73.649, -7258.2, 0.0, -7.3037, 4.1653e-6, 2.0};
    c.GetEqObject(VapourPressure)
        ->Define(Anto3, Xvar, LnX, ExtrapMethodNone, ExtrapMethodNone, 6, 1, 1, 182.6, 540.2, vp);
    c.FormulaPut(Text("C7H16-TOO-LONG-FORMULA"));
    c.CreateUnifacGroups(2);
    c.SetNumberGroup(0, 2);
    c.SetAtomicGroup(0, 1);
    c.SetNumberGroup(1, 5);
    c.SetAtomicGroup(1, 2);

    const unsigned char* p = c.QuarnToDromiComponentConverter()->bytes;
    // Both readers take offsets from byte 32 of the record and copy with memcpy, which needs no
    // alignment. They capture p by reference, so they follow it when it is set again at the end of
    // the test.
    const auto f32 = [&](int at) {
        float v;
        std::memcpy(&v, p + 32 + at, 4);
        return static_cast<double>(v);
    };
    const auto f64 = [&](int at) {
        double v;
        std::memcpy(&v, p + 32 + at, 8);
        return v;
    };
    // The name has 19 characters; it is padded with a blank to 20 and followed by a semicolon, 21
    // in all.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), 21), "N-HEPTANE LONG NAME ;");
    uint32_t word;
    std::memcpy(&word, p + 24, 4);
    EXPECT_EQ(word, 0xABCDEFu);
    // The synonym is compared over its first 12 characters only.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 32), 12), "HEPTANE SYNO");
    std::memcpy(&word, p + 32 + 16, 4);
    // The family is stored as a bit and not as a number: family 3 sets bit 3, which is 8.
    EXPECT_EQ(word, 1u << 3);
    // The record holds floats, so the expected value has to be rounded through float too; 540.2 as
    // a double would not compare equal.
    EXPECT_EQ(f32(20), static_cast<double>(540.2f));
    EXPECT_EQ(f32(36), 100.0);
    EXPECT_EQ(f32(24), kEmpty);
    // Mass basis: coefficient 0 is 0, the others and the entropy constant / MW.
    EXPECT_EQ(f64(80), 0.0);
    EXPECT_DOUBLE_EQ(f64(88), 0.02);
    EXPECT_DOUBLE_EQ(f64(96), 0.03);
    EXPECT_EQ(f64(104), 0.0);
    EXPECT_DOUBLE_EQ(f64(128), 2.5);
    // The vapour pressure coefficients start at 136, eight bytes apart, and aren't converted:
    // coefficient 4 is at 136 + 32 = 168 and coefficient 5 at 176.
    EXPECT_EQ(f64(136), 73.649);
    EXPECT_EQ(f64(168), 4.1653e-6);
    EXPECT_EQ(f64(176), 2.0);
    EXPECT_EQ(f32(184), static_cast<double>(540.2f));
    // The lower temperature limit given to the vapour pressure equation comes after the 540.2,
    // which is both its upper limit and the critical temperature here.
    EXPECT_EQ(f32(188), static_cast<double>(182.6f));
    // The formula field has 14 bytes: 13 characters and a closing zero. The groups follow directly
    // at 208 + 14 = 222.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 32 + 208), 14),
              std::string("C7H16-TOO-LON\0", 14));
    // One pair of bytes per group, group number first, and a pair of zeros after the last.
    const unsigned char groups[6] = {2, 1, 5, 2, 0, 0};
    EXPECT_EQ(std::memcmp(p + 32 + 222, groups, 6), 0);

    // A hypothetical's availability word; without a molecular weight the mass
    // basis values are empty.
    c.IdPut(10001);
    c.BasicPut(MolecularWeight, kEmpty, static_cast<PropertyStatus>(3));
    // Converts again after the changes, since p still refers to the result of the earlier
    // conversion.
    p = c.QuarnToDromiComponentConverter()->bytes;
    std::memcpy(&word, p + 24, 4);
    // The component still has the availability put at the start, so this word comes from the
    // number 10001 and not from that value.
    EXPECT_EQ(word, 0xFFFF3Fu);
    EXPECT_EQ(f64(88), kEmpty);
    EXPECT_EQ(f64(128), kEmpty);
}
