// Component database manager: the hierarchy, the name lists of binary and
// ASCII databases, the quick index, unique ids and names, and the project's
// own databank against published constants.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "HostTest.h"
#include "databases/ComponentDBManager.h"
#include "nexum/BinaryFile.h"
#include "nexum/FilePath.h"
#include "nexum/GenericFile.h"
#include "oswin/Paths.h"
#include "oswin/System.h"
#include "support/FileBytes.h"

using namespace FenwixEnums;

namespace {

// Fixture for tests that place small database files in the executable folder, set the hierarchy,
// build a manager and then read its name list and components. The hierarchy is static and shared
// by every manager, so a test sets it before it asks a manager for names, and the fixture empties
// it on both sides of each test.
class ComponentDBManagerTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
    }
    // The hierarchy is emptied before the base class tears the host down, the reverse of SetUp.
    // Without this, a test's file names would outlive it, as they belong to no manager object.
    void TearDown() override {
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    // The name is appended without a separator, so ExeDir() has to end in one.
    std::string Exe(const std::string& name) const { return host.ExeDir() + name; }
    // An ASCII database of version-1 records: {name, id} each, family 0.
    void WriteAsciiDB(const std::string& name, std::initializer_list<std::pair<const char*, long>> records) {
        // The stream closes when the function returns, so the file is complete before a manager
        // reads it. Names go between quotes unescaped and so must contain no quote themselves.
        std::ofstream out(Exe(name));
        for (const auto& r : records)
            out << "COMPONENT_7dj28sz 1\nName 2 1 \"" << r.first << "\"\nId 2 " << r.second
                << "\nFormula 2 \"CH4\"\nFamily 2 0\nMW 2 16.043\nEND\n";
    }
    // Collects every entry with the name, so a size of 1 also proves that there is no duplicate.
    // The pointers are the list's own entries and are not to be deleted. Calling this asks the
    // manager for its full list, which is what makes it read the index or the databases.
    static std::vector<const CompName*> EntriesOf(ComponentDBManager& m, const char* name) {
        std::vector<const CompName*> out;
        CompNameList* all = m.GetAllComponentNames();
        for (int k = 0; k < all->Count(); ++k)
            if ((*all)[k]->GetName() == name) out.push_back((*all)[k]);
        return out;
    }
    // True if some logged error has this key and exactly these integer arguments: {5} matches an
    // entry with the single argument 5, but not one with 5 and a text. The counts are compared
    // first, so indexing e.args stays in range.
    static bool HasError(const char* key, std::vector<long long> args) {
        for (const plat::LogEntry& e : plat::HostLog().Entries()) {
            if (e.kind != plat::LogKind::Error || e.key != key || e.args.size() != args.size()) continue;
            bool same = true;
            for (size_t i = 0; i < args.size(); ++i) {
                // get_if gives null for an argument of another type, which then counts as a
                // mismatch instead of throwing.
                const auto* v = std::get_if<int64_t>(&e.args[i]);
                same = same && v && *v == args[i];
            }
            if (same) return true;
        }
        return false;
    }
};

TEST_F(ComponentDBManagerTest, EmptyHierarchyBecomesTheOwnBinaryAndUserDatabases) {
    ComponentDBManager m(nullptr);
    CompNameList* names = m.GetAllComponentNames();
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), Text("comp.dat;compuser.txt"));
    // A lower bound, so components can be added to the databank without changing the test.
    ASSERT_GE(names->Count(), 253);
    // Neighbours are compared without regard to case. Zero is allowed, since two names may differ
    // in case alone.
    for (int k = 1; k < names->Count(); ++k)
        ASSERT_LE((*names)[k - 1]->GetName().CompareNoCase((*names)[k]->GetName()), 0) << k;
    // Listing the names must leave the busy level balanced: whatever raised it has lowered it
    // again.
    EXPECT_EQ(plat::Host().busyLevel, 0);
}

TEST_F(ComponentDBManagerTest, HierarchyListKeepsInnerEmptyFieldsOnly) {
    // The empty field between two semicolons keeps its place as an entry with no file name, while
    // the final semicolon adds none. Four separators' worth of text thus gives three entries:
    // a.dat, an empty one and b.txt. Positions matter because name entries refer to their database
    // by its index in this list.
    ComponentDBManager::SetHierarchy("a.dat;;b.txt;");
    ASSERT_EQ(ComponentDBManager::Hierarchy().Count(), 3);
    EXPECT_EQ(ComponentDBManager::Hierarchy()[1]->fileName, Text());
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), Text("a.dat;;b.txt"));
    ComponentDBManager::AddToHierarchy("c.txt");
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), Text("a.dat;;b.txt;c.txt"));
}

TEST_F(ComponentDBManagerTest, BinaryAndAsciiNamesAreListedSortedWithTheirPlaces) {
    // The names are written in reverse order and with different capitals, so file order or a
    // case-sensitive sort cannot pass for the order expected below.
    WriteAsciiDB("user.txt", {{"zeta gas", 20001}, {"Alpha gas", 20002}});
    ComponentDBManager::SetHierarchy("comp.dat;user.txt");
    ComponentDBManager m(nullptr);
    CompNameList* names = m.GetAllComponentNames();
    for (int k = 1; k < names->Count(); ++k)
        ASSERT_LE((*names)[k - 1]->GetName().CompareNoCase((*names)[k]->GetName()), 0) << k;

    const auto water = EntriesOf(m, "Water");
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(water[0]->GetId(), 19);
    EXPECT_FALSE(water[0]->IsAsciiDB());
    EXPECT_EQ(water[0]->GetDBFileIndex(), 0);
    EXPECT_TRUE(water[0]->MainName());

    const auto alpha = EntriesOf(m, "Alpha gas");
    ASSERT_EQ(alpha.size(), 1u);
    EXPECT_EQ(alpha[0]->GetId(), 20002);
    EXPECT_TRUE(alpha[0]->IsAsciiDB());
    EXPECT_EQ(alpha[0]->GetDBFileIndex(), 1);
    // Alpha gas is the second record of user.txt, so its offset must lie beyond the start of the
    // file.
    EXPECT_GT(alpha[0]->GetOffset(), 0);
    EXPECT_EQ(EntriesOf(m, "zeta gas").size(), 1u);

    // Both kinds of record read back from where the entries point.
    std::unique_ptr<ComponentInfo> fromAscii(m.Get(20002));
    // Get hands over a component the caller must delete, hence the unique_ptr, and leaves it
    // unfinished. GetAndFinish instead returns one that the manager keeps.
    ASSERT_TRUE(fromAscii);
    EXPECT_EQ(fromAscii->GetName(), Text("Alpha gas"));
    EXPECT_FALSE(fromAscii->IsFinished());
    std::unique_ptr<ComponentInfo> fromBinary(m.Get(1));
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(fromBinary->GetName(), Text("Methane"));
}

// The names of an ASCII database are read as the records stand: nothing is
// completed (completing needs the component manager and the estimation
// packages it reads) until a component is asked for.
TEST_F(ComponentDBManagerTest, AsciiDatabaseIsIndexedWithoutCompletingItsRecords) {
    WriteAsciiDB("user.txt", {{"Gas C", 20021}, {"Gas D", 20022}});
    ComponentDBManager::SetHierarchy("user.txt");
    ComponentDBManager m(nullptr);
    // Cleared here so that the next check sees only what listing the names has logged.
    plat::HostLog().Clear();
    ASSERT_EQ(m.GetAllComponentNames()->Count(), 2);
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "QnEstNoAvail"));
    ComponentInfo* d = m.GetAndFinish(20022);
    ASSERT_TRUE(d);
    // The catalogue holds the estimation packages: completing misses none.
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "QnEstNoAvail"));
    EXPECT_TRUE(m.InBaseComponents(20022));
    // A second request returns the same object, since the first one put it among the base
    // components. The pointer therefore stays with the manager and is not wrapped for deletion.
    EXPECT_EQ(m.GetAndFinish(20022), d);
}

TEST_F(ComponentDBManagerTest, RepeatedNamesKeepTheFirstDatabaseAndTheLaterRecordOfOne) {
    // Gas A appears twice here and once more in two.txt, always with id 20010: a harmless repeat
    // that must collapse to one entry. Gas B has id 20011 here but 20099 in two.txt, a true
    // conflict that must be reported.
    WriteAsciiDB("one.txt", {{"Gas A", 20010}, {"Gas A", 20010}, {"Gas B", 20011}});
    WriteAsciiDB("two.txt", {{"Gas A", 20010}, {"Gas B", 20099}});
    ComponentDBManager::SetHierarchy("one.txt;two.txt");
    ComponentDBManager m(nullptr);
    const auto a = EntriesOf(m, "Gas A");
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0]->GetDBFileIndex(), 0);
    // Raw bytes are searched so that positions equal file offsets. The first END closes the first
    // record, and adding its three letters gives the place where the second one begins, ahead of
    // the line break.
    const std::string text = testsupport::ReadBytes(Exe("one.txt"));
    // The second record of one.txt starts after the first "END".
    EXPECT_EQ(a[0]->GetOffset(), static_cast<long>(text.find("END") + 3));

    const auto b = EntriesOf(m, "Gas B");
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0]->GetId(), 20011);
    // The error carries the name, then the id that was kept, then the one that was turned down.
    const plat::LogEntry* amb = plat::HostLog().Last(plat::LogKind::Error, "QnCompNameAmbiguous");
    ASSERT_TRUE(amb);
    ASSERT_EQ(amb->args.size(), 3u);
    EXPECT_EQ(std::get<std::string>(amb->args[0]), "Gas B");
    EXPECT_EQ(std::get<int64_t>(amb->args[1]), 20011);
    EXPECT_EQ(std::get<int64_t>(amb->args[2]), 20099);
}

TEST_F(ComponentDBManagerTest, BadDatabaseIsReportedAndMissingOneSkipped) {
    std::ofstream(Exe("bad.txt")) << "not a database\n";
    // The absent and the malformed file both stand before comp.dat, so finding its names shows
    // that loading goes on after each of them.
    ComponentDBManager::SetHierarchy("missing.dat;bad.txt;comp.dat");
    ComponentDBManager m(nullptr);
    EXPECT_GE(m.GetAllComponentNames()->Count(), 253);
    const plat::LogEntry* bad = plat::HostLog().Last(plat::LogKind::Error, "QnBadDBFormat");
    ASSERT_TRUE(bad);
    EXPECT_EQ(std::get<std::string>(bad->args[0]), "bad.txt");
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "CompDBIntErr"), 0);
}

TEST_F(ComponentDBManagerTest, BinaryDatabaseWithoutItsIndexIsSkippedAfterError1) {
    // The data file stays in place; only its index is removed. The list must then be empty, not
    // null.
    std::remove(Exe("comp.idx").c_str());
    ComponentDBManager::SetHierarchy("comp.dat");
    ComponentDBManager m(nullptr);
    EXPECT_EQ(m.GetAllComponentNames()->Count(), 0);
    EXPECT_TRUE(HasError("CompDBIntErr", {1}));
}

// The quick index serves the same list of files with the same times; a file
// that changed, a file at a listed position renamed, or a database added to
// the hierarchy makes the names be read again.
class QuickIndexTest : public ComponentDBManagerTest {
protected:
    // An index for the files of the hierarchy as they are now, holding one
    // entry that no database has.
    void WriteMarkedIndex() {
        // Writes the index in the order the manager reads it: magic, number of files, name and
        // time of each file in hierarchy order, number of entries, entries. A change to the stored
        // format has to be repeated here. The ASSERT macros return from the function they stand
        // in, so it must return void.
        BinaryFile f(BuildFilePath("Executable"), "FastComp.idx");
        ASSERT_TRUE(f.Create());
        const HierarchyInfoList& h = ComponentDBManager::Hierarchy();
        ASSERT_TRUE(f.WriteInt(ComponentDBManager::kQuickIndexMagic) && f.WriteUInt(h.Count()));
        for (int i = 0; i < h.Count(); ++i) {
            GenericFile probe(BuildFilePath("Executable"), h[i]->fileName);
            int32_t t = probe.LastTimeModified();
            // The time is stored in the form the manager compares with; a different value would
            // make it discard the index and the marker would not be found.
            if (t == 0x7FFFFFFF) t = 0;
            ASSERT_TRUE(f.WriteText(h[i]->fileName) && f.WriteInt(t));
        }
        CompName marker(Text("Marker"), Text("X"), 4242, ChemicalFamily{}, CompName::kMainNameBit);
        ASSERT_TRUE(f.WriteUInt(1) && marker.Store(f) && f.Close());
    }
    // Each call builds a new manager, so the names are loaded afresh. Finding the marker means
    // they came from the index, because reading the databases could not produce it.
    static bool HasMarker() {
        ComponentDBManager m(nullptr);
        return !EntriesOf(m, "Marker").empty();
    }
};

TEST_F(QuickIndexTest, ReusedForTheSameFilesAndRebuiltWhenOneChanges) {
    ComponentDBManager::SetHierarchy("comp.dat;compuser.txt");
    WriteMarkedIndex();
    EXPECT_TRUE(HasMarker());
    // Only the time stamp changes, not the contents, so the time alone must be enough to reject
    // the index.
    ASSERT_TRUE(plat::SetFileTime(Exe("comp.dat"), 1600000000));
    EXPECT_FALSE(HasMarker());
    // The rebuilt index is written and then serves the next read.
    ComponentDBManager again(nullptr);
    EXPECT_EQ(EntriesOf(again, "Water").size(), 1u);
    BinaryFile idx(BuildFilePath("Executable"), "FastComp.idx");
    ASSERT_TRUE(idx.Open(0));
    int32_t magic = 0;
    ASSERT_TRUE(idx.ReadInt(magic));
    EXPECT_EQ(magic, ComponentDBManager::kQuickIndexMagic);
}

TEST_F(QuickIndexTest, RebuiltWhenAFileIsRenamedOrAdded) {
    WriteAsciiDB("user.txt", {{"Extra gas", 20005}});
    ComponentDBManager::SetHierarchy("comp.dat;compuser.txt");
    WriteMarkedIndex();
    // The index lists two files and the hierarchy now has three.
    ComponentDBManager::AddToHierarchy("user.txt");
    {
        ComponentDBManager m(nullptr);
        EXPECT_TRUE(EntriesOf(m, "Marker").empty());
        EXPECT_EQ(EntriesOf(m, "Extra gas").size(), 1u);
    }
    ComponentDBManager::SetHierarchy("comp.dat;compuser.txt");
    WriteMarkedIndex();
    // Again two files, as in the index, so comparing counts would not notice the change; the name
    // at position 1 has to be compared.
    ComponentDBManager::SetHierarchy("comp.dat;user.txt");
    EXPECT_FALSE(HasMarker());
}

TEST_F(ComponentDBManagerTest, MakeUniqueNamesTheFirstFreeNumberOfTheBase) {
    struct Case {
        const char* taken;  // a name already listed, or null
        const char* name;
        const char* expected;
    };
    // A trailing dot, optional digits and plus sign are cut off, as is a star, and numbering
    // starts again from 1: Oil.17+ becomes Oil and then Oil.1+. In .5+ nothing stands before the
    // dot, so the whole text is the base and gives .5+.1+. With Gas.1+ listed, Gas goes on to
    // Gas.2+.
    const Case cases[] = {
        {nullptr, "Water", "Water.1+"}, {"Water.1+", "Water.1+", "Water.2+"}, {nullptr, "Water*", "Water.1+"},
        {nullptr, ".5+", ".5+.1+"},     {nullptr, "Oil.17+", "Oil.1+"},       {nullptr, "Oil.+", "Oil.1+"},
        {"Gas.1+", "Gas", "Gas.2+"},
    };
    for (const Case& c : cases) {
        // A new manager for each case, so that Water.1+ made by the first case does not use up the
        // number expected by the third.
        ComponentDBManager m(nullptr);
        // The taken name is itself made by the numbering: Gas.1+ is reduced to Gas, and its first
        // free number is 1, which gives Gas.1+ back.
        if (c.taken) m.GetNewHypoWithBaseName(c.taken);
        ComponentInfo* made = m.GetNewHypoWithBaseName(c.name);
        ASSERT_TRUE(made) << c.name;
        EXPECT_EQ(made->NameGet(0), Text(c.expected)) << c.name;
        EXPECT_GE(made->IdGet(), 10000) << c.name;
        EXPECT_EQ(EntriesOf(m, c.expected).size(), 1u) << c.name;
    }
}

TEST_F(ComponentDBManagerTest, MakeUniqueKeepsTheSynonymsAndGivesAnUnusedId) {
    ComponentDBManager m(nullptr);
    std::unique_ptr<ComponentInfo> water(m.Get(19));
    ASSERT_TRUE(water);
    water->NameAdd(new Text("Steam"));
    // Only the first name and the id are replaced; the synonym at position 1 stays. The object
    // still belongs to the test, and the manager's list gains an entry for it.
    m.MakeUnique(water.get());
    EXPECT_EQ(water->NameGet(0), Text("Water.1+"));
    EXPECT_EQ(water->NameGet(1), Text("Steam"));
    EXPECT_GE(water->IdGet(), 10000);
    const auto entries = EntriesOf(m, "Water.1+");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0]->MainName());
    EXPECT_EQ(entries[0]->GetId(), water->IdGet());
    // The database's own entry stays.
    EXPECT_EQ(EntriesOf(m, "Water")[0]->GetId(), 19);
}

TEST_F(ComponentDBManagerTest, UserNumbersStayAbove9999ForEverySeed) {
    // The seeds include zero, values at the edges of the id range (9999 and 999999999) and the
    // largest 32-bit tick, where a careless reduction could leave the range.
    for (DWORD tick : {0u, 1u, 9999u, 123456789u, 999999999u, 4294967295u}) {
        plat::SetTickCount(tick);
        ComponentDBManager::SeedUserIdNumbers();
        std::set<long> seen;
        for (int k = 0; k < 2000; ++k) {
            const long id = ComponentDBManager::UserIdNumber();
            ASSERT_GE(id, 10000) << tick;
            ASSERT_LE(id, 999999999) << tick;
            seen.insert(id);
        }
        // Numbers are spread, not guaranteed distinct: up to 9 repeats among 2000 are accepted.
        EXPECT_GT(seen.size(), 1990u) << tick;
    }
    // The tick count belongs to the host, not to the test, so the last seed would otherwise carry
    // over.
    plat::ResetTickCount();
}

TEST_F(ComponentDBManagerTest, GetOfAnUnknownIdReports5) {
    ComponentDBManager m(nullptr);
    EXPECT_EQ(m.Get(4321), nullptr);
    EXPECT_TRUE(HasError("CompDBIntErr", {5}));
    ComponentDBManager::SetHierarchy("nothing.dat");
    ComponentDBManager empty(nullptr);
    // The first manager has already logged a 5, which would satisfy the check below by itself.
    plat::HostLog().Clear();
    EXPECT_EQ(empty.Get(19), nullptr);
    EXPECT_TRUE(HasError("CompDBIntErr", {5}));
}

TEST_F(ComponentDBManagerTest, CloneIsAUniqueEstimatedUserCopy) {
    ComponentDBManager m(nullptr);
    ComponentInfo* clone = m.GetCloneOf(19);
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->NameGet(0), Text("Water.1+"));
    EXPECT_GE(clone->IdGet(), 10000);
    // Compared exactly, because the clone takes over the stored value unchanged even though its
    // status becomes estimated.
    EXPECT_EQ(clone->BasicGet(CriticalTemperature), 647.14);
    EXPECT_EQ(clone->GetPropertyStatus(PropertyIdOf(CriticalTemperature)), StatusEstimated);
    EXPECT_EQ(clone->GetPropertyStatus(NameItem), StatusEstimated);
    EXPECT_EQ(m.UserComponents().IndexOf(clone), 0);
    // Cloning must not leave the source component behind among the base components.
    EXPECT_FALSE(m.InBaseComponents(19));
    EXPECT_EQ(clone->OwnerViewable(), &m);
}

TEST_F(ComponentDBManagerTest, MarkEditedStarsADatabaseComponentAndMovesItToTheUserList) {
    ComponentDBManager m(nullptr);
    ComponentInfo* water = m.GetAndFinish(19);
    ASSERT_TRUE(water);
    ASSERT_TRUE(m.InBaseComponents(19));
    // The formula is changed before MarkEdited, so the entry listed under the starred name carries
    // the new one.
    water->FormulaPut("OH2");
    m.MarkEdited(water);
    EXPECT_EQ(water->NameGet(0), Text("Water*"));
    const auto entries = EntriesOf(m, "Water*");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]->GetFormula(), Text("OH2"));
    EXPECT_FALSE(m.InBaseComponents(19));
    EXPECT_EQ(m.UserComponents().IndexOf(water), 0);
    // The same object moves between the lists and keeps id 19, so a lookup by that id still finds
    // it.
    EXPECT_EQ(m.GetInternalComponent(19), water);
}

TEST_F(ComponentDBManagerTest, ForeignRecordBecomesAUniqueCompletedUserComponent) {
    ComponentDBManager m(nullptr);
    // Three fields parted by semicolons: the data file, an empty middle field and the index file
    // in the executable folder.
    const Text files = Text(PHASELIB_TEST_DATA "/dippr/source.dat;;") + Text(Exe("source.idx"));
    ComponentDBManager::ChangeForeignDBFileNames(ForeignDBDIPPR, files);
    EXPECT_EQ(ComponentDBManager::GetForeignDBFileNames(ForeignDBDIPPR), files);
    EXPECT_EQ(ComponentDBManager::GetForeignDBFileNames(ForeignDBPPDSDROMI), Text());
    EXPECT_EQ(ComponentDBManager::GetForeignIndex(static_cast<ForeignDBTypes>(7)), nullptr);
    ComponentIndex* index = ComponentDBManager::GetForeignIndex(ForeignDBDIPPR);
    ASSERT_TRUE(index);
    EXPECT_TRUE(index->IsLoaded());
    // The call is static and names no manager, yet the component ends up in the user list of m. It
    // is therefore held there and not deleted here.
    ComponentInfo* methane = ComponentDBManager::MakeForeignComponent(ForeignDBDIPPR, Text("METHANE"));
    ASSERT_TRUE(methane);
    EXPECT_EQ(methane->NameGet(0), Text("METHANE.DIPPR.1+"));
    EXPECT_GE(methane->IdGet(), 10000);
    EXPECT_EQ(m.UserComponents().IndexOf(methane), 0);
    EXPECT_EQ(EntriesOf(m, "METHANE.DIPPR.1+").size(), 1u);
    EXPECT_NEAR(methane->BasicGet(CriticalTemperature), 190.56, 0.01);
    EXPECT_EQ(methane->IsFinished(), 1);
    // The foreign file names are static like the hierarchy, so they are set back to three empty
    // fields.
    ComponentDBManager::ChangeForeignDBFileNames(ForeignDBDIPPR, Text(";;"));
}

TEST_F(ComponentDBManagerTest, DamagedRecordGivesNoComponent) {
    ComponentDBManager m(nullptr);
    // Listing the names first makes the manager learn the record positions from the whole file;
    // the later cut then affects only the reading of records.
    ASSERT_GE(m.GetAllComponentNames()->Count(), 253);
    // The records after the first third of the data file are cut off.
    std::filesystem::resize_file(Exe("comp.dat"), std::filesystem::file_size(Exe("comp.dat")) / 3);
    // Record 978 lies in the part cut off and gives null, while methane's lies before the cut and
    // still reads.
    EXPECT_EQ(m.Get(978), nullptr);
    std::unique_ptr<ComponentInfo> methane(m.Get(1));
    EXPECT_TRUE(methane);
}

TEST_F(ComponentDBManagerTest, CaseRecordKeepsTheHierarchyAndTheFlag) {
    ComponentDBManager::SetHierarchy("comp.dat;extra.txt");
    // A value set by hand, so finding it again after the recall proves that it came from the
    // record.
    ComponentDBManager::Hierarchy()[1]->modificationTime = 1234;
    BinaryFile file(Text(), Text("record"), BinaryFile::Tagged);
    ASSERT_TRUE(file.OpenInMemory());
    {
        ComponentDBManager m(nullptr);
        ASSERT_TRUE(m.StoreClassData(file));
    }
    // Replaced in between, since the static hierarchy would otherwise still hold the expected
    // names even if the recall did nothing.
    ComponentDBManager::SetHierarchy("other.dat");
    ASSERT_TRUE(file.SeekTo(0));
    ComponentDBManager back(nullptr);
    ASSERT_TRUE(back.RecallClassData(file, ComponentDBManager::kRecordVersion));
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), Text("comp.dat;extra.txt"));
    EXPECT_EQ(ComponentDBManager::Hierarchy()[1]->modificationTime, 1234);
    // A damaged record leaves the hierarchy in use.
    BinaryFile cut(Text(), Text("cut"), BinaryFile::Tagged);
    // Only the first 8 bytes are kept, so the record breaks off early. The recall must fail
    // without having changed the shared hierarchy.
    ASSERT_TRUE(cut.OpenInMemory(file.MemoryContents().substr(0, 8)));
    EXPECT_FALSE(back.RecallClassData(cut, ComponentDBManager::kRecordVersion));
    EXPECT_EQ(ComponentDBManager::GetHierarchy(), Text("comp.dat;extra.txt"));
}

// Published constants (Poling, Prausnitz, O'Connell, The Properties of Gases
// and Liquids, 5th ed., Appendix A; water's critical point from IAPWS-95)
// and ideal-gas heat capacities at 298.15 K (NIST Chemistry WebBook).
struct Published {
    long id;
    const char* name;
    double Tc, Pc, w, MW, Tb;  // K, kPa, -, kg/kmol, K
    double cpIdeal;            // kJ/(kmol K) at 298.15 K
    double hf;                 // kJ/kmol, ideal gas at 298.15 K
};
// The -1.0 for carbon dioxide switches off the boiling-point checks: its triple point lies at
// 517.95 kPa, so it has no liquid at 101.325 kPa.
const Published kPublished[] = {
    {19, "Water", 647.096, 22064.0, 0.344, 18.015, 373.15, 33.58, -241826.0},
    {1, "Methane", 190.56, 4599.0, 0.011, 16.043, 111.66, 35.69, -74870.0},
    {8, "N-hexane", 507.60, 3025.0, 0.301, 86.177, 341.88, 143.09, -166940.0},
    {451, "Ethanol", 513.92, 6148.0, 0.649, 46.069, 351.44, 65.21, -234950.0},
    {17, "Benzene", 562.05, 4895.0, 0.210, 78.114, 353.24, 82.44, 82880.0},
    {14, "Carbon dioxide", 304.12, 7374.0, 0.225, 44.010, -1.0, 37.12, -393510.0},
};

TEST_F(ComponentDBManagerTest, OwnDatabankHoldsThePublishedConstants) {
    ComponentDBManager m(nullptr);
    for (const Published& p : kPublished) {
        std::unique_ptr<ComponentInfo> c(m.Get(p.id));
        ASSERT_TRUE(c) << p.name;
        EXPECT_EQ(c->GetName(), Text(p.name));
        // Temperatures have a fixed tolerance, pressures one that scales. For water the databank's
        // 647.14 K is 0.044 K from the published value, and the critical pressure may be off by
        // 0.002 * 22064 = 44 kPa.
        EXPECT_NEAR(c->BasicGet(CriticalTemperature), p.Tc, 0.1) << p.name;
        EXPECT_NEAR(c->BasicGet(CriticalPressure), p.Pc, 0.002 * p.Pc) << p.name;
        EXPECT_NEAR(c->BasicGet(AcentricFactor), p.w, 0.005) << p.name;
        EXPECT_NEAR(c->BasicGet(MolecularWeight), p.MW, 0.001 * p.MW) << p.name;
        if (p.Tb > 0) {
            EXPECT_NEAR(c->BasicGet(NormalBoilingPoint), p.Tb, 0.5) << p.name;
            // The vapour-pressure equation (kPa) at the published boiling
            // point: 2 % (ethanol's fit puts 101.325 kPa 0.35 K higher).
            EXPECT_NEAR(c->EquationGet(VapourPressure, p.Tb, -32767.0), 101.325, 0.02 * 101.325) << p.name;
        }
        EXPECT_NEAR(c->EquationGet(GasHeatCapacity, 298.15, -32767.0), p.cpIdeal, 0.02 * p.cpIdeal) << p.name;
        // The tolerance is absolute because formation enthalpies have either sign: a fraction of
        // water's -241826 would be negative, and no difference could meet it.
        EXPECT_NEAR(c->EquationGet(IdealGasEnthalpy, 298.15, -32767.0), p.hf, 1000.0) << p.name;
    }
}

TEST_F(ComponentDBManagerTest, WaterOfTheOwnDatabank) {
    ComponentDBManager m(nullptr);
    std::unique_ptr<ComponentInfo> water(m.Get(19));
    ASSERT_TRUE(water);
    EXPECT_NEAR(water->BasicGet(CriticalTemperature), 647.1, 0.1);
    EXPECT_NEAR(water->BasicGet(CriticalPressure), 22064.0, 0.002 * 22064.0);
    // 101.325 kPa at 373.124 K (IAPWS-95); the equation at 373.15 K within 0.5 %.
    EXPECT_NEAR(water->EquationGet(VapourPressure, 373.15, -32767.0), 101.3, 0.005 * 101.3);
    // Saturated liquid at 298.15 K: 997.05 kg/m3 (IAPWS-95), in kmol/m3.
    EXPECT_NEAR(water->EquationGet(LiquidDensity, 298.15, -32767.0), 997.05 / 18.015, 0.005 * 55.34);
    // CO2 at its triple point, 216.59 K and 517.95 kPa (Span and Wagner 1996).
    std::unique_ptr<ComponentInfo> co2(m.Get(14));
    ASSERT_TRUE(co2);
    // Covers the vapour-pressure equation for carbon dioxide, which the table above leaves out for
    // want of a boiling point. The allowance is about 5.2 kPa.
    EXPECT_NEAR(co2->EquationGet(VapourPressure, 216.59, -32767.0), 517.95, 0.01 * 517.95);
    // Ids the models single out are the right chemicals.
    for (auto [id, name] : {std::pair<long, const char*>{20, "Hydrogen"},
                            {357, "Helium-4"},
                            {29, "Methanol"},
                            {13, "Nitrogen"},
                            {15, "Hydrogen sulfide"},
                            {54, "Triethylene glycol"}}) {
        std::unique_ptr<ComponentInfo> c(m.Get(id));
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->GetName(), Text(name)) << id;
    }
    // The temporary unique_ptr deletes the component once the check is done. Hydrogen must count
    // as a Henry component and water must not.
    EXPECT_EQ(std::unique_ptr<ComponentInfo>(m.Get(20))->IsHenry(), 1);
    EXPECT_EQ(water->IsHenry(), 0);
}

}  // namespace
