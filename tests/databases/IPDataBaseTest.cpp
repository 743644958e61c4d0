// Interaction-parameter databases: the directory list, the binary database
// with its "Executable" fallback and component filter, the older-format user
// files and their writer, the user text file and its writer, and damaged
// files of every kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "databases/IPComponentSource.h"
#include "databases/IPDataBase.h"
#include "databases/IPInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "support/FileBytes.h"

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace {

// Components of a stand-in manager: ids, and the component records where a
// test needs their constants.
struct FakeManager {
    std::vector<long> ids;
    std::vector<ComponentInfo*> components;
};

class FakeSource : public plat::IPComponentSource {
public:
    int Count(ComponentManager* cm) override { return static_cast<int>(Of(cm).ids.size()); }
    long IdAt(ComponentManager* cm, int i) override { return Of(cm).ids[static_cast<size_t>(i)]; }
    ComponentInfo* At(ComponentManager* cm, int i) override {
        const auto& c = Of(cm).components;
        return static_cast<size_t>(i) < c.size() ? c[static_cast<size_t>(i)] : nullptr;
    }

private:
    static FakeManager& Of(ComponentManager* cm) { return *reinterpret_cast<FakeManager*>(cm); }
};

// A binary database: header, then the records grouped by their first id.
struct Record {
    int32_t id1, id2;
    std::vector<double> values;
    uint8_t method = IPMethodDatabase;
};

std::string Database(const std::string& pattern, const std::vector<Record>& records,
                     uint32_t magic = IPDBManager::kMagic) {
    BinaryFile f(TheEmptyText, "mem", BinaryFile::Raw);
    f.OpenInMemory();
    f.WriteUInt(magic);
    f.WriteShort(1);
    f.WriteInt(static_cast<long long>(records.size()));
    const std::string header(IPDBManager::kHeaderTextSize, '\0');
    f.WriteBytes(header.data(), IPDBManager::kHeaderTextSize);
    f.WriteText("tstbib.txt");
    f.WriteText(Text(pattern));
    f.WriteByte(2);
    f.WriteByte(IPMethodUNIFACVLE);
    f.WriteByte(IPMethodHenryLaw);
    for (size_t r = 0; r < records.size(); ++r) {
        if (r == 0) {
            f.WriteInt(records[r].id1);
        } else if (records[r].id1 != records[r - 1].id1) {
            f.WriteInt(IPDBManager::kGroupMarker);
            f.WriteInt(records[r].id1);
        }
        f.WriteInt(records[r].id2);
        f.WriteByte(records[r].method);
        for (double v : records[r].values) f.WriteDouble(v);
    }
    f.WriteInt(IPDBManager::kGroupMarker);
    return f.MemoryContents();
}

// An older-format user file: version, then groups of a 16-bit number, the
// per-component floats and records of a float number and its floats.
struct OldGroup {
    int16_t number;
    std::vector<float> constants;
    std::vector<std::pair<float, std::vector<float>>> records;
};

std::string OlderFile(int32_t version, const std::vector<OldGroup>& groups) {
    BinaryFile f(TheEmptyText, "mem", BinaryFile::Raw);
    f.OpenInMemory();
    f.WriteInt(version);
    for (const OldGroup& g : groups) {
        f.WriteShort(g.number);
        for (float c : g.constants) f.WriteFloat(c);
        for (const auto& r : g.records) {
            f.WriteFloat(r.first);
            for (float v : r.second) f.WriteFloat(v);
        }
        f.WriteFloat(static_cast<float>(IPDBManager::kGroupMarker));
    }
    return f.MemoryContents();
}

class IPDataBaseTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_previous = plat::SetIPComponentSource(&m_source);
        IPDBManager::SetDirectories("");
    }
    void TearDown() override {
        IPDBManager::SetDirectories("");
        plat::SetIPComponentSource(m_previous);
        HostTest::TearDown();
    }

    ComponentManager* Manager(std::vector<long> ids) {
        m_manager.ids = std::move(ids);
        m_manager.components.clear();
        return reinterpret_cast<ComponentManager*>(&m_manager);
    }
    static int Errors(const char* key) { return plat::HostLog().Count(plat::LogKind::Error, key); }
    static int64_t LastIntArg(const char* key) {
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, key);
        if (!e || e->args.empty()) return -1;
        return std::get<int64_t>(e->args[0]);
    }
    static int DamageErrors() { return Errors("QnRdDataError") + Errors("QnNoDataFile"); }

    FakeManager m_manager;
    FakeSource m_source;
    plat::IPComponentSource* m_previous = nullptr;
};

const std::vector<Record> kNrtlRecords = {
    {1, 2, {10.0, 20.0, 0.3, 1.0, 2.0}},
    {1, 14, {11.0, 21.0, 0.31, 0.0, 0.0}},
    {1, 999, {-1.0, -1.0, -1.0, -1.0, -1.0}},  // not a component of the case
    {2, 14, {12.0, 22.0, 0.32, 0.0, 0.0}},
};

TEST_F(IPDataBaseTest, DirectoryList) {
    struct Case {
        const char* text;
        std::vector<std::string> dirs;
    };
    const Case cases[] = {{"a;;b;", {"a", "", "b"}}, {";x", {"", "x"}}, {"one", {"one"}}, {"", {}}};
    for (const Case& c : cases) {
        IPDBManager::SetDirectories(c.text);
        ASSERT_EQ(IPDBManager::GetNDirectories(), static_cast<int>(c.dirs.size())) << c.text;
        for (size_t d = 0; d < c.dirs.size(); ++d)
            EXPECT_EQ(IPDBManager::GetDirectory(static_cast<int>(d)), Text(c.dirs[d])) << c.text;
        EXPECT_EQ(IPDBManager::GetDirectory(static_cast<int>(c.dirs.size())), Text());
    }
    IPDBManager::SetDirectories("a;c");
    IPDBManager::AddDirectory("b", 1);
    IPDBManager::AddDirectory("d", -1);
    EXPECT_EQ(IPDBManager::GetDirectories(), "a;b;c;d");
    IPDBManager::RemoveDirectory(0);
    IPDBManager::RemoveDirectory(7);
    EXPECT_EQ(IPDBManager::GetDirectories(), "b;c;d");
    IPDBManager::SetDirectories("");
    IPDBManager::InitHierarchy();
    EXPECT_EQ(IPDBManager::GetDirectories(), ".;.");
}

TEST_F(IPDataBaseTest, ReadsEveryPairOfTheCaseComponents) {
    WriteBytes("tst.DAT", Database("12s12", kNrtlRecords));
    IPDBManager db(Manager({1, 2, 14}));
    IPInfo* set = db.Get("tst", 0, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(DamageErrors(), 0);
    EXPECT_EQ(set->GetName(), "tst");
    EXPECT_EQ(set->GetPattern(), "12s12");
    EXPECT_EQ(set->GetBibliographyName(), "tstbib.txt");
    EXPECT_EQ(set->GetOriginatingDB(), "./tst.DAT");
    EXPECT_EQ(set->NEstimationMethods(), 2);
    EXPECT_EQ(set->EstimationMethodAt(1), IPMethodHenryLaw);
    EXPECT_EQ(db.GetVectorLength(), 3);
    struct Expect {
        int i, j;
        double aij, aji, alpha;
    };
    for (const Expect& e :
         {Expect{0, 1, 10.0, 20.0, 0.3}, Expect{0, 2, 11.0, 21.0, 0.31}, Expect{1, 2, 12.0, 22.0, 0.32}}) {
        EXPECT_EQ(set->GetKij(e.i, e.j, 0), e.aij);
        EXPECT_EQ(set->GetKij(e.j, e.i, 0), e.aji);
        EXPECT_EQ(set->GetKij(e.j, e.i, 1), e.alpha);
        EXPECT_EQ(set->GetSameKijStatus(e.i, e.j), IPMethodDatabase);
    }
    EXPECT_EQ(set->GetKij(1, 0, 2), 2.0);
    EXPECT_EQ(set->GetKij(0, 0, 0), IPInfo::kEmpty);
    EXPECT_FALSE(set->IsModified());
    delete set;
}

TEST_F(IPDataBaseTest, FilterReadsOneComponentIntoTheSetAsItIs) {
    WriteBytes("tst.DAT", Database("12s12", kNrtlRecords));
    IPDBManager db(Manager({1, 2}));
    IPInfo* set = db.Get("tst", 0, nullptr);
    ASSERT_NE(set, nullptr);
    // Component 14 joins the case; a user value elsewhere must survive.
    m_manager.ids.push_back(14);
    set->AddedComponent(2);
    set->PutKij(1, 0, 0, 5.0, IPMethodUserSpecified);
    EXPECT_EQ(db.Get(set, 14), set);
    EXPECT_EQ(set->GetKij(0, 2, 0), 11.0);
    EXPECT_EQ(set->GetKij(2, 1, 0), 22.0);
    EXPECT_EQ(set->GetKij(1, 0, 0), 5.0);
    EXPECT_EQ(set->GetKijStatus(1, 0, 0), IPMethodUserSpecified);
    EXPECT_EQ(set->GetNComponents(), 3);

    // A set laid out by another pattern cannot take the records.
    IPInfo other(Manager({1, 2, 14}));
    other.Setup("s", "", "tst", "");
    EXPECT_EQ(db.Get(&other, 14), &other);
    EXPECT_EQ(Errors("QnRdDataError"), 1);
    EXPECT_EQ(other.GetKij(2, 0, 0), IPInfo::kEmpty);
    // A filter without a set reads nothing.
    EXPECT_EQ(db.Get("tst", 14, nullptr), nullptr);
    delete set;
}

TEST_F(IPDataBaseTest, DatabaseFoundInTheDirectoryFirstThenInExecutable) {
    WriteBytes(host.ExeDir() + "tst.DAT", Database("s", {{1, 2, {0.5}}}));
    IPDBManager db(Manager({1, 2}));
    IPInfo* set = db.Get("tst", 0, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKij(0, 1, 0), 0.5);
    EXPECT_EQ(set->GetOriginatingDB(), Text(host.ExeDir() + "tst.DAT"));
    delete set;

    WriteBytes("tst.DAT", Database("s", {{1, 2, {0.25}}}));
    set = db.Get("tst", 0, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKij(0, 1, 0), 0.25);
    delete set;
}

TEST_F(IPDataBaseTest, MissingOrForeignDatabaseGivesNull) {
    IPDBManager db(Manager({1, 2}));
    EXPECT_EQ(db.Get("none", 0, nullptr), nullptr);
    EXPECT_EQ(db.Get("none", 0, nullptr), nullptr);
    EXPECT_EQ(Errors("QnNoDataFile"), 2);

    WriteBytes("tst.DAT", Database("s", {{1, 2, {0.5}}}, 0x12345678u));
    IPInfo set(Manager({1, 2}));
    set.Setup("s", "", "tst", "");
    set.PutKij(1, 0, 0, 0.75, IPMethodUserSpecified);
    EXPECT_EQ(db.Get("tst", 0, &set), nullptr);
    EXPECT_EQ(Errors("QnRdDataMagic"), 1);
    EXPECT_EQ(Errors("QnNoDataFile"), 3);
    EXPECT_EQ(set.GetKij(1, 0, 0), 0.75);
}

TEST_F(IPDataBaseTest, OlderFormatVersionsAcceptedAndRefused) {
    // "nrtl" has the older-format stem "nrtluser", no skipped floats.
    WriteBytes("nrtl.DAT", Database("12s12", {{1, 2, {10.0, 20.0, 0.3, 1.0, 2.0}}}));
    struct Case {
        int32_t version;
        bool read;
    };
    for (const Case c : {Case{-10003, true}, Case{-10000, true}, Case{-10999, true}, Case{-9999, false},
                         Case{-11000, false}}) {
        SCOPED_TRACE(c.version);
        plat::HostLog().Clear();
        WriteBytes("nrtluser.dat",
                   OlderFile(c.version, {{2, {}, {{1.0f, {30.0f, 40.0f, 0.5f, 3.0f, 4.0f}}}}}));
        IPDBManager db(Manager({1, 2}));
        IPInfo* set = db.Get("nrtl", 0, nullptr);
        ASSERT_NE(set, nullptr);
        if (c.read) {
            EXPECT_EQ(Errors("QnUserIPDBReadVersionError"), 0);
            EXPECT_EQ(set->GetKij(1, 0, 0), 30.0);
            EXPECT_EQ(set->GetKij(0, 1, 0), 40.0);
            EXPECT_EQ(set->GetKij(0, 1, 1), 0.5);
            EXPECT_EQ(set->GetKij(0, 1, 2), 4.0);
            EXPECT_EQ(set->GetSameKijStatus(1, 0), IPMethodUserSpecified);
        } else {
            EXPECT_EQ(Errors("QnUserIPDBReadVersionError"), 1);
            EXPECT_EQ(LastIntArg("QnUserIPDBReadVersionError"), c.version);
            EXPECT_EQ(set->GetKij(0, 1, 0), 10.0);
            EXPECT_EQ(set->GetSameKijStatus(1, 0), IPMethodDatabase);
        }
        delete set;
    }
}

TEST_F(IPDataBaseTest, OlderFormatWriterReadsBack) {
    // "uq" skips two floats (the components' r and q) after each first component.
    WriteBytes("uq.DAT", Database("1212", {{1, 2, {1.0, 2.0, 3.0, 4.0}}, {2, 14, {5.0, 6.0, 7.0, 8.0}}}));
    IPDBManager db(Manager({1, 2, 14, 12345}));
    // The UNIQUAC r and q of component 1 go with its group.
    ComponentInfo methane(nullptr, Text());
    methane.BasicPut(FenwixEnums::UNIQUACVolume, 1.1244, FenwixEnums::PropertyStatus(2));
    methane.BasicPut(FenwixEnums::UNIQUACArea, 1.124, FenwixEnums::PropertyStatus(2));
    m_manager.components = {&methane};
    IPInfo* set = db.Get("uq", 0, nullptr);
    ASSERT_NE(set, nullptr);
    set->PutKij(0, 1, 0, 1.5, IPMethodUserSpecified);
    set->PutKij(2, 1, 1, -0.75, IPMethodUserSpecified);
    ASSERT_TRUE(set->WriteDromiDataBase());
    delete set;

    // Index: the version, then one offset per slot (1-999, then 3000-3999 from
    // slot 1000); id 12345 is numbered 3501, so slot 1501 holds its group.
    const std::string idx = ReadBytes(host.ExeDir() + "uquser.idx");
    ASSERT_EQ(idx.size(), 4u * 2000u);
    auto word = [&](size_t slot) {
        int32_t v;
        std::memcpy(&v, idx.data() + 4 * slot, 4);
        return v;
    };
    EXPECT_EQ(word(0), -10003);
    EXPECT_EQ(word(1), 4);
    EXPECT_NE(word(1501), -32767);
    EXPECT_EQ(word(3), -32767);
    const std::string dat = ReadBytes(host.ExeDir() + "uquser.dat");
    int16_t number = 0;
    std::memcpy(&number, dat.data() + word(1501), 2);
    EXPECT_EQ(number, 3501);
    float rq[2] = {0.0f, 0.0f};
    std::memcpy(rq, dat.data() + word(1) + 2, sizeof rq);
    EXPECT_EQ(rq[0], 1.1244f);
    EXPECT_EQ(rq[1], 1.124f);

    // Read back: the older file overwrites the database with status 8.
    IPDBManager again(Manager({1, 2, 14}));
    set = again.Get("uq", 0, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(DamageErrors(), 0);
    EXPECT_EQ(set->GetKij(0, 1, 0), 1.5);
    EXPECT_EQ(set->GetKij(1, 0, 0), 2.0);
    EXPECT_EQ(set->GetKij(2, 1, 1), -0.75);
    EXPECT_EQ(set->GetKij(1, 2, 1), 7.0);
    EXPECT_EQ(set->GetKijStatus(1, 2, 0), IPMethodUserSpecified);
    EXPECT_EQ(set->GetKij(0, 2, 0), IPInfo::kEmpty);
    delete set;

    IPInfo other(Manager({1, 2}));
    other.Setup("s", "", "prsv", "");
    EXPECT_TRUE(other.WriteDromiDataBase());
    EXPECT_FALSE(ReadBytes(host.ExeDir() + "svuser.dat").empty());
    other.Setup("s", "", "unknown", "");
    EXPECT_FALSE(other.WriteDromiDataBase());
}

TEST_F(IPDataBaseTest, UserTextFileBlocksLaterWins) {
    // Parameters: symmetric, antisymmetric, asymmetric.
    WriteBytes("tst.DAT", Database("s-1", {{1, 2, {0.01, 0.02, 0.03}}}));
    WriteBytes("tstu.txt",
               "IP_76z5d\n"
               "# first block\n"
               "1 2\n"
               "2 1 0 16 0.5 0.5\n"
               "2 1 1 17 0.25 -0.25\n"
               "# the pair again, exact reals (0.1 bit for bit)\n"
               "2 1\n"
               "2 1 0 18 1.0e-01 _9999999a3fb99999 1.0e-01 _9999999a3fb99999\n"
               "3 1\n"
               "2 1 0 8 9.0 9.0\n");
    IPDBManager db(Manager({1, 2}));
    IPInfo* set = db.Get("tst", 0, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetKij(0, 1, 0), 0.1);
    EXPECT_EQ(set->GetKijStatus(1, 0, 0), 18);
    EXPECT_TRUE(set->IsUserStatus(1, 0));
    EXPECT_EQ(set->GetKij(1, 0, 1), 0.25);
    EXPECT_EQ(set->GetKij(0, 1, 1), -0.25);
    EXPECT_EQ(set->GetKij(0, 1, 2), 0.03);
    EXPECT_EQ(Errors("QnUserIPDBReadVersionError"), 1);
    EXPECT_EQ(LastIntArg("QnUserIPDBReadVersionError"), 3);
    delete set;
}

TEST_F(IPDataBaseTest, WriteModifiedAppendsBlocksThatReadBack) {
    WriteBytes("tst.DAT", Database("s-1", {{1, 2, {0.01, 0.02, 0.03}}}));
    IPDBManager db(Manager({1, 2, 3}));
    IPInfo* set = db.Get("tst", 0, nullptr);
    ASSERT_NE(set, nullptr);
    set->PutKij(0, 2, 0, 0.5, IPMethodUserSpecified);
    set->PutKij(2, 1, 1, 0.3, IPMethodUserSpecified);
    set->PutKij(0, 2, 2, 1.25, IPMethodHenryLaw);
    ASSERT_TRUE(set->WriteModified());
    EXPECT_FALSE(set->IsModified());
    EXPECT_EQ(set->GetModifiedPair(2, 0, 0), 0);
    set->PutKij(2, 0, 0, 0.75, IPMethodUserSpecified);
    ASSERT_TRUE(set->WriteModified());
    delete set;

    const std::string text = ReadBytes("tstu.txt");
    EXPECT_EQ(text.rfind("IP_76z5d\n# ", 0), 0u) << text;
    EXPECT_EQ(text.find("IP_76z5d", 1), std::string::npos);
    EXPECT_NE(text.find("\n2 3\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n2 1\n"), std::string::npos) << text;

    set = db.Get("tst", 0, nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(DamageErrors(), 0);
    EXPECT_EQ(set->GetKij(0, 2, 0), 0.75);
    EXPECT_EQ(set->GetKij(2, 1, 1), 0.3);
    EXPECT_EQ(set->GetKij(1, 2, 1), -0.3);
    EXPECT_EQ(set->GetKij(0, 2, 2), 1.25);
    EXPECT_EQ(set->GetKij(2, 0, 2), IPInfo::kEmpty);
    // Henry's law (4) goes to the file as 20 and is kept so.
    EXPECT_EQ(set->GetKijStatus(0, 2, 2), 20);
    EXPECT_EQ(set->GetKij(1, 0, 0), 0.01);
    delete set;
}

TEST_F(IPDataBaseTest, WriteModifiedWithoutChangesOrWithoutDirectory) {
    IPInfo set(Manager({1, 2}));
    set.Setup("s", "", "fresh", "");
    ASSERT_TRUE(set.WriteModified());
    EXPECT_EQ(ReadBytes("freshu.txt"), "IP_76z5d\n");

    IPDBManager::SetDirectories(".;no-such-directory/below");
    set.PutKij(1, 0, 0, 0.5, IPMethodUserSpecified);
    EXPECT_FALSE(set.WriteModified());
    EXPECT_EQ(Errors("qncannotcreateipuser"), 1);
    EXPECT_TRUE(set.IsModified());
    EXPECT_EQ(set.GetModifiedPair(1, 0, 0), 1);
}

// Every cut of a database is reported; none crashes or reads out of bounds.
TEST_F(IPDataBaseTest, TruncatedFilesAreReported) {
    const std::string pr = ReadBytes(host.ExeDir() + "pr.DAT");
    ASSERT_GT(pr.size(), 1100u);
    // Cuts: every byte of the fixed header fields, bibliography, pattern and
    // first records, a sample of the header text, every group marker and the
    // bytes around it (a cut just after a marker looks like the end), and the
    // last bytes.
    std::vector<size_t> cuts;
    for (size_t len = 0; len < 16; ++len) cuts.push_back(len);
    for (size_t len = 16; len < 1034; len += 61) cuts.push_back(len);
    for (size_t len = 1034; len < 1200; ++len) cuts.push_back(len);
    const char marker[4] = {'\x15', '\x80', '\xff', '\xff'};
    for (size_t at = 1200; at + 4 <= pr.size(); ++at)
        if (std::memcmp(pr.data() + at, marker, 4) == 0)
            for (size_t len : {at, at + 1, at + 4, at + 5}) cuts.push_back(len);
    for (size_t len = pr.size() - 30; len < pr.size(); ++len) cuts.push_back(len);
    IPDBManager db(Manager({1, 2, 14, 19}));
    for (size_t len : cuts) {
        if (len >= pr.size()) continue;
        plat::HostLog().Clear();
        WriteBytes("pr.DAT", pr.substr(0, len));
        IPInfo* set = db.Get("pr", 0, nullptr);
        ASSERT_GT(DamageErrors(), 0) << "cut at " << len;
        delete set;
    }

    // Older-format file of one group and a user text file of exact reals, cut
    // anywhere after their first word (a file of the version alone is an
    // empty database).
    WriteBytes("nrtl.DAT", Database("12s12", {{1, 2, {10.0, 20.0, 0.3, 1.0, 2.0}}}));
    const std::string older = OlderFile(-10003, {{2, {}, {{1.0f, {30.0f, 40.0f, 0.5f, 3.0f, 4.0f}}}}});
    for (size_t len = 5; len < older.size(); ++len) {
        plat::HostLog().Clear();
        WriteBytes("nrtluser.dat", older.substr(0, len));
        IPInfo* set = db.Get("nrtl", 0, nullptr);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Errors("QnRdDataError"), 1) << "cut at " << len;
        delete set;
    }
    std::remove("nrtluser.dat");
    const std::string text = "IP_76z5d\n2 1\n2 1 0 8 1.0e-01 _9999999a3fb99999 3.0e-01 _333333333fd33333\n";
    for (size_t len = 10; len + 1 < text.size(); ++len) {
        plat::HostLog().Clear();
        WriteBytes("nrtlu.txt", text.substr(0, len));
        IPInfo* set = db.Get("nrtl", 0, nullptr);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(Errors("QnRdDataError"), 1) << "cut at " << len;
        delete set;
    }
}

TEST_F(IPDataBaseTest, CorruptedDatabaseNeverCrashes) {
    const std::string pr = ReadBytes(host.ExeDir() + "pr.DAT");
    IPDBManager db(Manager({1, 2, 14, 19}));
    // Structural damage is reported: the magic, a pattern longer than the file.
    struct Case {
        size_t offset;
        std::string bytes;
        const char* key;
    };
    const size_t patternAt = 4 + 2 + 4 + 1024 + 4 + std::strlen("prbib.txt");
    for (const Case& c : {Case{0, std::string(1, '\0'), "QnRdDataMagic"},
                          Case{patternAt, "\xff\xff\xff\x7f", "QnNoDataFile"}}) {
        plat::HostLog().Clear();
        std::string bad = pr;
        bad.replace(c.offset, c.bytes.size(), c.bytes);
        WriteBytes("pr.DAT", bad);
        EXPECT_EQ(db.Get("pr", 0, nullptr), nullptr);
        EXPECT_EQ(Errors(c.key), 1) << c.key;
    }
    // Random damage: whatever is read stays inside the set.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        std::string bad = pr;
        const int flips = 1 + static_cast<int>(rng() % 8);
        for (int f = 0; f < flips; ++f) bad[rng() % bad.size()] = static_cast<char>(rng() & 0xff);
        WriteBytes("pr.DAT", bad);
        IPInfo* set = db.Get("pr", 0, nullptr);
        if (set) {
            EXPECT_EQ(set->GetNComponents(), 4);
            delete set;
        }
    }
}

}  // namespace
