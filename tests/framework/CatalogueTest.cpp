// The package catalogue: record fields and their malformed forms, hidden
// records, filter lists and selection, the quick index "FastPRP.idx" and
// its staleness, scrambled files, the shipped "prp.db", and damaged input.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "HostTest.h"
#include "framework/DefinitionScanner.h"
#include "framework/Property.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/ReadProp.h"
#include "framework/RegProp.h"
#include "nexum/FilePath.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"
#include "support/ScrambledCatalogue.h"

using testsupport::ReadBytes;
using testsupport::Scrambled;
using testsupport::WriteBytes;

using namespace FenwixEnums;

namespace {

// Counts its live objects in s_live, up in the constructor and down in the virtual destructor, so
// that a package which fails to delete its properties shows up as a count above zero. The fixture
// and the damaged-input test both check for zero.
class CatalogueProperty : public Property {
public:
    explicit CatalogueProperty(RegProp* r) : Property(r) { ++s_live; }
    ~CatalogueProperty() override { --s_live; }
    static int s_live;
};
int CatalogueProperty::s_live = 0;

std::vector<std::string> Names(const PropertyPackageInfoList& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list[i]->GetName().str());
    return names;
}

std::vector<std::string> Strings(const TextVector& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.Count(); ++i) out.push_back(v[i].str());
    return out;
}

// Every field of every record, visible ones first, for comparisons.
std::string Describe(PropertyPackageCatalogue& c, bool withOffsets = true) {
    // Pass withOffsets as false to compare two forms of one catalogue whose records start at
    // different byte positions, as the plain and scrambled forms do. The "--" after each list
    // makes a record that moved between visible and hidden change the text, even with all its
    // fields equal.
    std::ostringstream s;
    for (const PropertyPackageInfoList* list : {&c.VisibleRecords(), &c.HiddenRecords()}) {
        for (int i = 0; i < list->Count(); ++i) {
            const PropertyPackageInfo* r = (*list)[i];
            s << '[' << r->GetKey().str() << '|' << r->GetName().str() << '|' << r->GetDescription().str()
              << '|' << r->GetLiquidClass().str() << '|' << r->GetVapourClass().str() << '|';
            for (int k = 0; k < r->GetOptions().Count(); ++k) s << r->GetOptions()[k].str() << ';';
            if (withOffsets) s << '@' << r->GetOffset();
            s << "]\n";
        }
        s << "--\n";
    }
    return s.str();
}

// One record per case: text after the key, field names in mixed case, a "~" inside quotes (read as
// a line break), a tab before the value, a word that merely starts like a field, a missing name, a
// value without quotes and one without its closing quote. The record named ".secret" is hidden and
// is the one with a definition after its fields. The last record has nothing but a key. Tests
// compare exact results, so a changed line here changes several expectations.
const char* const kFields = R"(lines before the first record are not read
~alpha extra words
name "Zeta"
 DESCRIPTION "a~b" trailing
liquidclass "L1"
vapourclass	"V1"
option "o2"
option "O1"
named "not a field"
~beta
Name "Alpha"
LiquidClass "L2"
VapourClass "V1"
Option "o2"
~gamma
description "no name"
~delta
Name no quotes
LiquidClass "unterminated
~.hidden
Name ".secret"
LiquidClass "HIDDENCLASS"
Option "hiddenopt"
T_CatA ;
phase: vapour majorprop: Cp use: T_CatA
~last
)";

// Tests write their own "prp.db" into the host's executable directory, where the catalogue looks
// for it and puts its index. A test that writes nothing gets the catalogue the host came with.
class CatalogueTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_dir = host.ExeDir();
    }
    // The base teardown runs first, so that anything it releases is no longer counted. As s_live
    // is static, a property leaked by one test would also fail later tests in the same process.
    void TearDown() override {
        HostTest::TearDown();
        EXPECT_EQ(CatalogueProperty::s_live, 0) << "properties left alive";
    }

    std::string Db() const { return m_dir + "prp.db"; }
    std::string Idx() const { return m_dir + "FastPRP.idx"; }

    std::string m_dir;
    // Keeps the class name T_CatA registered as long as the fixture lives, which lets ReadProp
    // build the property that kFields asks for with "use: T_CatA".
    RegisterProperty<CatalogueProperty> r_A{"T_CatA"};
};

TEST_F(CatalogueTest, RecordFieldsMalformedLinesAndHiddenRecords) {
    WriteBytes(Db(), kFields);
    PropertyPackageCatalogue c;
    ASSERT_TRUE(c.Load());
    // The errors come in file order: gamma is closed by "~delta" without a name, then delta has a
    // name without quotes and a class without a closing quote. The last record has no name either,
    // but the end of the file closes it without an error.
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"UnnamedPRP", "MissingQuote", "MissingQuote"}));
    EXPECT_EQ(std::get<std::string>(plat::HostLog().Last(plat::LogKind::Error, "UnnamedPRP")->args.at(0)),
              "gamma");

    // Sorted by name without regard to case; the last record, closed by the
    // end of the file, keeps its empty name.
    EXPECT_EQ(Describe(c, false),
              "[last|||||]\n"
              "[delta|<ERROR>||unterminated||]\n"
              "[gamma|<unnamed>|no name|||]\n"
              "[beta|Alpha||L2|V1|o2;]\n"
              "[alpha|Zeta|a\nb|L1|V1|o2;O1;]\n"
              "--\n"
              "[.hidden|.secret||HIDDENCLASS||hiddenopt;]\n"
              "--\n");
    // FindPackage goes by name and covers the visible records, so the hidden one is not found
    // although it was read.
    EXPECT_EQ(c.FindPackage("Alpha")->GetKey(), "beta");
    EXPECT_EQ(c.FindPackage(".secret"), nullptr);

    // Filter lists: the visible records' classes in order of first
    // appearance after "<ANY>", the options sorted without regard to case.
    EXPECT_EQ(Strings(c.LiquidClasses()), (std::vector<std::string>{"<ANY>", "unterminated", "L2", "L1"}));
    // V1 stands in two records but is listed once. The liquid classes above follow the sorted
    // records, not the file: delta, then beta, then alpha.
    EXPECT_EQ(Strings(c.VapourClasses()), (std::vector<std::string>{"<ANY>", "V1"}));
    // Two entries from four options: o2 is in both alpha and beta and counts once, and the hidden
    // record's "hiddenopt" is left out.
    ASSERT_EQ(c.OptionFilter().Count(), 2);
    EXPECT_EQ(c.OptionFilter()[0]->option, "O1");
    EXPECT_EQ(c.OptionFilter()[1]->option, "o2");
    EXPECT_EQ(c.OptionFilter()[1]->kind, PPOptionInfo::Ignored);

    // The hidden record's definition is read by its key.
    std::unique_ptr<PropertyPackage> hidden(ReadProp(&c).ReadInProp(".HIDDEN"));
    // The key is stored as ".hidden" and asked for as ".HIDDEN", so the lookup by key ignores
    // case.
    ASSERT_NE(hidden, nullptr);
    EXPECT_STREQ(hidden->GetLongName(), ".secret");
    EXPECT_NE(hidden->GetMajorProp(Vapour, Cp), nullptr);
}

TEST_F(CatalogueTest, SelectionByClassesAndOptions) {
    WriteBytes(Db(), kFields);
    PropertyPackageCatalogue c;
    // There is no Load before this call: selecting packages loads the catalogue by itself.
    c.SelectPackages(AnyText(), AnyText());
    EXPECT_EQ(Strings(c.SelectedNames()),
              (std::vector<std::string>{"", "<ERROR>", "<unnamed>", "Alpha", "Zeta"}));
    EXPECT_EQ(c.LiquidFilter(), "<ANY>");

    c.SelectPackages("L2", AnyText());
    EXPECT_EQ(Strings(c.SelectedNames()), (std::vector<std::string>{"Alpha"}));
    c.SelectPackages(AnyText(), "V1");
    EXPECT_EQ(Strings(c.SelectedNames()), (std::vector<std::string>{"Alpha", "Zeta"}));
    // The class exists in the file, but on the hidden record, so the selection is empty instead of
    // showing it.
    c.SelectPackages("HIDDENCLASS", AnyText());
    EXPECT_TRUE(c.SelectedNames().Count() == 0);

    // Entries are addressed by their sorted position, 0 for O1 and 1 for o2. A required option
    // keeps the records that have it, here Zeta alone. The selection is made again after each
    // change of kind.
    c.OptionFilter()[0]->kind = PPOptionInfo::Required;  // O1
    c.SelectPackages(AnyText(), AnyText());
    EXPECT_EQ(Strings(c.SelectedNames()), (std::vector<std::string>{"Zeta"}));
    // O1 must go back to ignored first. Zeta is the one visible record with O1 and it also has o2,
    // so requiring the one and excluding the other would leave nothing.
    c.OptionFilter()[0]->kind = PPOptionInfo::Ignored;
    c.OptionFilter()[1]->kind = PPOptionInfo::Excluded;  // o2
    c.SelectPackages(AnyText(), AnyText());
    EXPECT_EQ(Strings(c.SelectedNames()), (std::vector<std::string>{"", "<ERROR>", "<unnamed>"}));
}

TEST_F(CatalogueTest, QuickIndexIsWrittenReusedAndRebuiltWhenTheTextChanges) {
    WriteBytes(Db(), kFields);
    // The time is set by hand so that the steps below decide whether text and index agree,
    // whatever the clock says and however fast the test runs.
    ASSERT_TRUE(plat::SetFileTime(Db(), 1700000000));
    std::string first;
    {
        PropertyPackageCatalogue c;
        ASSERT_TRUE(c.Load());
        EXPECT_FALSE(c.LoadedFromIndex());
        first = Describe(c);
    }
    const std::string index = ReadBytes(Idx());
    ASSERT_GE(index.size(), 12u);
    // The index opens with four fixed bytes, followed by the text's file time as a 32-bit integer.
    // The time is copied out with memcpy, which needs no alignment.
    EXPECT_EQ(index.substr(0, 4), std::string("\x91\x4D\x3B\x7A", 4));
    int32_t stored = 0;
    std::memcpy(&stored, index.data() + 4, 4);
    EXPECT_EQ(stored, 1700000000);

    // The next process reads the index: the same records, and definitions
    // found at the offsets it holds.
    plat::HostLog().Clear();
    {
        PropertyPackageCatalogue c;
        ASSERT_TRUE(c.Load());
        EXPECT_TRUE(c.LoadedFromIndex());
        // This comparison includes the offsets, so the index must give back the positions in the
        // text as well as the fields.
        EXPECT_EQ(Describe(c), first);
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
        // Reading the text marks the host busy; reading the index does not, and it does not repeat
        // the errors about malformed records.
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Busy), 0);
        std::unique_ptr<PropertyPackage> hidden(ReadProp(&c).ReadInProp(".hidden"));
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(hidden->GetPropertyList().Count(), 1);
    }

    // A text changed behind an unchanged time is not noticed: the index is
    // what was read.
    WriteBytes(Db(), "# " + std::string(600, '-') + "\n~new\nName \"New\"\n");
    // The line of 600 dashes makes the new text longer than the old one, so the offsets in the
    // index still lie inside it. With the time unchanged as well, nothing gives the change away.
    ASSERT_TRUE(plat::SetFileTime(Db(), 1700000000));
    {
        PropertyPackageCatalogue c;
        ASSERT_TRUE(c.Load());
        EXPECT_TRUE(c.LoadedFromIndex());
        EXPECT_EQ(Describe(c), first);
    }
    // An index pointing beyond the end of the text is refused, whatever its time.
    WriteBytes(Db(), "~new\nName \"New\"\n");
    // The time still matches, so the length decides: this text has 16 bytes, and most of the old
    // records started far beyond that.
    ASSERT_TRUE(plat::SetFileTime(Db(), 1700000000));
    {
        PropertyPackageCatalogue c;
        ASSERT_TRUE(c.Load());
        EXPECT_FALSE(c.LoadedFromIndex());
    }
    // A new time makes the next process read the text and rewrite the index.
    ASSERT_TRUE(plat::SetFileTime(Db(), 1700000100));
    {
        PropertyPackageCatalogue c;
        ASSERT_TRUE(c.Load());
        EXPECT_FALSE(c.LoadedFromIndex());
        EXPECT_EQ(Names(c.VisibleRecords()), (std::vector<std::string>{"New"}));
    }
    std::memcpy(&stored, ReadBytes(Idx()).data() + 4, 4);
    EXPECT_EQ(stored, 1700000100);
    PropertyPackageCatalogue again;
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.LoadedFromIndex());
    EXPECT_EQ(Names(again.VisibleRecords()), (std::vector<std::string>{"New"}));
}

TEST_F(CatalogueTest, ScrambledCatalogueReadsLikeItsPlainForm) {
    WriteBytes(Db(), kFields);
    PropertyPackageCatalogue plain;
    ASSERT_TRUE(plain.Load());
    // Both forms may be written within the same second, and then the index of the plain text would
    // pass as current for the scrambled one, which would not be read at all.
    std::remove(Idx().c_str());
    WriteBytes(Db(), Scrambled(kFields));
    plat::HostLog().Clear();
    PropertyPackageCatalogue scrambled;
    ASSERT_TRUE(scrambled.Load());
    EXPECT_FALSE(scrambled.LoadedFromIndex());
    EXPECT_EQ(Describe(scrambled, false), Describe(plain, false));
    // Offsets count the marker byte.
    EXPECT_EQ(scrambled.VisibleRecords()[0]->GetOffset(), plain.VisibleRecords()[0]->GetOffset() + 1);
    // The log was cleared after the plain load, so these three errors come from the scrambled text
    // alone.
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"UnnamedPRP", "MissingQuote", "MissingQuote"}));
}

TEST_F(CatalogueTest, ProgressIsShownEveryFifthRecordAndBusyIsBalanced) {
    std::string text;
    // Twelve records, of which number 3 gets a name with a leading dot and is hidden. The dot in
    // the name does this; its key "k3" has none.
    for (int i = 0; i < 12; ++i)
        text +=
            "~k" + std::to_string(i) + "\nName \"" + (i == 3 ? "." : "") + "n" + std::to_string(i) + "\"\n";
    WriteBytes(Db(), text);
    PropertyPackageCatalogue c;
    ASSERT_TRUE(c.Load());
    std::vector<int64_t> shown;
    for (const plat::LogEntry& e : plat::HostLog().Entries())
        if (e.kind == plat::LogKind::Status) shown.push_back(e.slot);
    // Twelve records give two progress messages, at the fifth and the tenth. The numbers compared
    // are the status slots the messages went to, not record counts.
    EXPECT_EQ(shown, (std::vector<int64_t>{2, 2}));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::StatusClear), 1);
    EXPECT_EQ(plat::Host().busyLevel, 0);
    EXPECT_EQ(c.VisibleRecords().Count(), 11);
    EXPECT_EQ(c.HiddenRecords().Count(), 1);
}

TEST_F(CatalogueTest, MissingCatalogueStaysUnloadedUntilItAppears) {
    // The host's directory comes with a catalogue, so it has to be removed to get the missing
    // case. A missing file counts as a plain failure to load: no error is logged and the busy
    // level returns to zero.
    std::remove(Db().c_str());
    PropertyPackageCatalogue c;
    EXPECT_FALSE(c.Load());
    EXPECT_FALSE(c.IsLoaded());
    EXPECT_EQ(c.VisibleRecords().Count(), 0);
    EXPECT_EQ(c.OpenDefinition("pr"), nullptr);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
    EXPECT_EQ(plat::Host().busyLevel, 0);
    WriteBytes(Db(), "~a\nName \"A\"\n");
    // The failed attempt is not remembered, so the same object loads once the file is there.
    EXPECT_TRUE(c.Load());
    EXPECT_EQ(Names(c.VisibleRecords()), (std::vector<std::string>{"A"}));
}

TEST_F(CatalogueTest, OverlongLinesAreReadWhole) {
    const std::string name(20000, 'N');
    WriteBytes(Db(), "~" + std::string(3000, 'k') + " tail\nName \"" + name + "\"\n");
    PropertyPackageCatalogue c;
    ASSERT_TRUE(c.Load());
    ASSERT_EQ(c.VisibleRecords().Count(), 1);
    EXPECT_EQ(c.VisibleRecords()[0]->GetName().str(), name);
    // The key ends at the blank before "tail", so exactly the 3000 letters are left of that line.
    EXPECT_EQ(c.VisibleRecords()[0]->GetKey().str(), std::string(3000, 'k'));
    PropertyPackageCatalogue fromIndex;
    ASSERT_TRUE(fromIndex.Load());
    EXPECT_TRUE(fromIndex.LoadedFromIndex());
    EXPECT_EQ(fromIndex.VisibleRecords()[0]->GetName().str(), name);
}

TEST_F(CatalogueTest, ProcessCatalogueFollowsTheExecutableDirectory) {
    WriteBytes(Db(), "~a\nName \"A\"\n");
    PropertyPackageCatalogue& c = ThePropertyPackageCatalogue();
    // This object is shared by the whole process and may still hold what an earlier test loaded,
    // so it is emptied before the test starts and again at its end.
    c.Unload();
    ASSERT_TRUE(c.Load());
    EXPECT_EQ(Names(c.VisibleRecords()), (std::vector<std::string>{"A"}));
    // Another "Executable" (as the next test's host gives) is read anew.
    const std::string other = host.WorkDir() + "exe2/";
    std::filesystem::create_directories(other);
    WriteBytes(other + "prp.db", "~b\nName \"B\"\n");
    plat::SetExecutableDir(other);
    // No Load comes between the change of directory and this call: asking for the records is
    // enough to make the catalogue notice the new directory and read the file there.
    EXPECT_EQ(Names(c.VisibleRecords()), (std::vector<std::string>{"B"}));
    plat::SetExecutableDir(m_dir);
    EXPECT_EQ(Names(c.VisibleRecords()), (std::vector<std::string>{"A"}));
    c.Unload();
}

// Stand-in classes for every class the shipped definitions name.
class ShippedClasses {
public:
    // The registrations get pointers into the strings of m_names. Members are destroyed in reverse
    // order, so m_regs goes first and the pointers stay valid as long as a registration exists.
    // Keep m_names declared before m_regs.
    explicit ShippedClasses(const std::vector<std::string>& names) : m_names(names.begin(), names.end()) {
        for (const std::string& n : m_names) {
            const char* const* refs = nullptr;
            // The K values read the three phases' fugacity coefficients.
            if (n == "StandardKvalue") refs = kStandardKvalueRefs;
            m_regs.push_back(std::make_unique<RegisterProperty<CatalogueProperty>>(n.c_str(), refs));
        }
    }

private:
    // The list ends with a null pointer. Its order fixes the dependency numbers that the test
    // below uses: 0 for vapour, 1 for the first liquid, 2 for the second.
    static constexpr const char* kStandardKvalueRefs[] = {"@Vapour,LnFugCoeff", "@Liquid1,LnFugCoeff",
                                                          "@Liquid2,LnFugCoeff", nullptr};
    std::deque<std::string> m_names;
    std::vector<std::unique_ptr<RegisterProperty<CatalogueProperty>>> m_regs;
};

TEST_F(CatalogueTest, ShippedCatalogueOffersItsPackagesAndThePengRobinsonDefinitionIsComplete) {
    PropertyPackageCatalogue c;
    ASSERT_TRUE(c.Load());
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
    // Every visible record is selected, in name order.
    c.SelectPackages(AnyText(), AnyText());
    const std::vector<std::string> selected = Strings(c.SelectedNames());
    EXPECT_EQ(selected, Names(c.VisibleRecords()));
    // Strictly ascending also means that no two visible packages have names that differ only in
    // case.
    for (size_t i = 1; i < selected.size(); ++i)
        EXPECT_LT(Text(selected[i - 1]).CompareNoCase(Text(selected[i])), 0) << selected[i];
    for (const char* name :
         {"Peng-Robinson", "NRTL Poynting", "NRTL Peng-Robinson", "UNIFAC LLE Virial", "Wilson SRK"})
        EXPECT_NE(c.FindPackage(name), nullptr) << name;
    const PropertyPackageInfo* pr = c.FindPackage("Peng-Robinson");
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr->GetKey(), "pr");
    EXPECT_EQ(pr->GetLiquidClass(), "PR");
    EXPECT_EQ(pr->GetVapourClass(), "PR");
    // These are keys, while the loop above looks up names; OpenDefinition goes by key.
    for (const char* key : {"nrtlpoy", "nrtlpr1", "unilvir1", "wilsrk1"})
        EXPECT_NE(c.OpenDefinition(key), nullptr) << key;

    // Every class "pr" uses, registered as a stand-in, builds a package whose
    // phases answer every property the family gives them.
    std::vector<std::string> used;
    DefinitionScanner* scanner = c.OpenDefinition("pr");
    ASSERT_NE(scanner, nullptr);
    std::string token;
    bool afterUse = false;
    // Collects the word after each "use:". The flag is set after the push, so "use:" itself is not
    // taken: "majorprop: Cp use: T_CatA" gives just T_CatA.
    while (scanner->ReadToken(token)) {
        if (afterUse) used.push_back(token);
        afterUse = token == "use:";
    }
    scanner->Close();
    // The classes must be registered before ReadInProp asks for them by name. Being declared
    // before the package, they are also destroyed after it.
    ShippedClasses classes(used);
    std::unique_ptr<PropertyPackage> package(ReadProp(&c).ReadInProp("pr"));
    ASSERT_NE(package, nullptr);
    for (Phases ph : {Vapour, Liquid1, Liquid2, Stable})
        for (MajorProperty mp : {MoleWeight, Volume, Zfactor, Enthalpy, Entropy, LnFugCoeff, LnFugacity})
            EXPECT_NE(package->GetMajorProp(ph, mp), nullptr) << ph << ' ' << mp;
    Property* k = package->GetMajorProp(Liquid1, KValue);
    ASSERT_NE(k, nullptr);
    EXPECT_STREQ(k->GetName(), "StandardKvalue");
    EXPECT_EQ(k->GetDependency(0), package->GetMajorProp(Vapour, LnFugCoeff));
    EXPECT_EQ(k->GetDependency(2), package->GetMajorProp(Liquid2, LnFugCoeff));
    // Both liquids share one volume object, while the vapour has its own.
    EXPECT_EQ(package->GetMajorProp(Liquid1, Volume), package->GetMajorProp(Liquid2, Volume));
    EXPECT_NE(package->GetMajorProp(Vapour, Volume), package->GetMajorProp(Liquid1, Volume));
}

// Damaged catalogues and quick indexes: the reader reports failure or
// rebuilds, and never reads out of bounds (the sanitizers watch).
TEST_F(CatalogueTest, TruncatedAndRandomBytesNeverBreakTheReader) {
    // A fixed seed gives the same bytes on every run, so a failing case number can be reproduced.
    std::mt19937 rng(20240611);
    auto randomBytes = [&](size_t n, bool textLike) {
        // Made of the characters and words that the reader reacts to, so that these samples reach
        // record starts, quotes and definitions far more often than random bytes would.
        const std::string alphabet = "~\"\n \t#;:T_CatA refipusephasemajorprop\r";
        std::string s(n, '\0');
        for (char& ch : s)
            ch = textLike ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng() & 0xFF);
        return s;
    };
    auto exercise = [&](const std::string& what) {
        PropertyPackageCatalogue c;
        // Damaged content is no reason for Load to fail: whatever the bytes are, even none, it has
        // to succeed with the records it can make out.
        ASSERT_TRUE(c.Load()) << what;
        const std::string seen = Describe(c);
        for (const PropertyPackageInfoList* list : {&c.VisibleRecords(), &c.HiddenRecords()})
            for (int i = 0; i < list->Count(); ++i) {
                testing::internal::CaptureStderr();
                // A damaged definition may give no package at all, and deleting a null pointer
                // does nothing. What is printed to stderr meanwhile is captured and dropped to
                // keep the test output readable.
                delete ReadProp(&c).ReadInProp((*list)[i]->GetKey().c_str());
                testing::internal::GetCapturedStderr();
            }
        // What the index written now gives back is what the text gave.
        PropertyPackageCatalogue again;
        ASSERT_TRUE(again.Load()) << what;
        EXPECT_EQ(Describe(again), seen) << what;
    };

    std::vector<std::string> texts = {kFields, Scrambled(kFields)};
    for (int i = 0; i < 40; ++i) texts.push_back(randomBytes(rng() % 600, i % 2 == 0));
    for (int i = 0; i < 10; ++i) texts.push_back(std::string(1, '\0') + randomBytes(rng() % 300, false));
    // The braces copy both texts, so "full" stays valid while push_back makes the vector
    // reallocate. Looping over references into texts would not. Cuts are seven bytes apart and
    // start at length 0, the empty file.
    for (const std::string& full : {texts[0], texts[1]})
        for (size_t n = 0; n <= full.size(); n += 7) texts.push_back(full.substr(0, n));
    for (size_t t = 0; t < texts.size(); ++t) {
        WriteBytes(Db(), texts[t]);
        ASSERT_TRUE(plat::SetFileTime(Db(), 1700000000 + static_cast<int64_t>(t)));
        // With the old index gone, the first load in exercise has to read the text, and the second
        // can be compared with it.
        std::remove(Idx().c_str());
        exercise("text " + std::to_string(t));
        EXPECT_EQ(plat::Host().busyLevel, 0);
    }

    // The index of the plain catalogue, truncated and corrupted.
    WriteBytes(Db(), kFields);
    ASSERT_TRUE(plat::SetFileTime(Db(), 1700000000));
    std::remove(Idx().c_str());
    std::string expected;
    {
        PropertyPackageCatalogue c;
        ASSERT_TRUE(c.Load());
        expected = Describe(c);
    }
    const std::string index = ReadBytes(Idx());
    std::vector<std::string> damaged;
    // Covers every length from 0 to one byte short of the whole, so that damaged[t] is the index
    // cut to t bytes. The check for refusal below relies on these entries coming first.
    for (size_t n = 0; n < index.size(); ++n) damaged.push_back(index.substr(0, n));
    for (int i = 0; i < 60; ++i) {
        std::string d = index;
        // The first 8 bytes, mark and file time, stay intact, since a change there could get the
        // index refused before its records are looked at. One to four bytes after them are
        // overwritten; i = 7 gives 1 + 3 = 4.
        for (int k = 0; k < 1 + i % 4; ++k) d[8 + rng() % (d.size() - 8)] = static_cast<char>(rng() & 0xFF);
        damaged.push_back(d);
    }
    for (int i = 0; i < 20; ++i) damaged.push_back(index.substr(0, 8) + randomBytes(rng() % 200, false));
    for (size_t t = 0; t < damaged.size(); ++t) {
        // Written anew in each round, because a load that refuses the index may replace it. The
        // text keeps its time throughout, so the time in the header continues to match.
        WriteBytes(Idx(), damaged[t]);
        PropertyPackageCatalogue c;
        ASSERT_TRUE(c.Load()) << t;
        // Indexes with overwritten or random bytes may still be accepted and give altered records,
        // so for those the test asks just that loading and reading get through.
        if (t < index.size()) {
            // A truncated index is always refused and the text read again.
            EXPECT_FALSE(c.LoadedFromIndex()) << t;
            EXPECT_EQ(Describe(c), expected) << t;
        }
        for (const PropertyPackageInfoList* list : {&c.VisibleRecords(), &c.HiddenRecords()})
            for (int i = 0; i < list->Count(); ++i) {
                testing::internal::CaptureStderr();
                delete ReadProp(&c).ReadInProp((*list)[i]->GetKey().c_str());
                testing::internal::GetCapturedStderr();
            }
    }
    EXPECT_EQ(CatalogueProperty::s_live, 0);
}

}  // namespace
