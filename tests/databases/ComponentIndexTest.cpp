// Databank index files: built from the data file, reused, rebuilt when the
// data file is newer; damaged and foreign index files; renaming; loading a
// component through an entry; the six databank objects.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentIndex.h"
#include "databases/DipprReader.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"

using testsupport::ReadBytes;
using testsupport::WriteBytes;

namespace fs = std::filesystem;
using namespace FenwixEnums;

namespace {

const std::string kDir = std::string(PHASELIB_TEST_DATA) + "/dippr/";

// Counts the records a build showed on the status line.
int IndexedStatusLines() {
    int n = 0;
    for (const plat::LogEntry& e : plat::HostLog().Entries())
        if (e.kind == plat::LogKind::Status && e.key.rfind("Indexing Component -- ", 0) == 0) ++n;
    return n;
}

class RecordingManager : public plat::ForeignComponentManager {
public:
    RecordingManager() { m_previous = plat::SetForeignComponentManager(this); }
    ~RecordingManager() { plat::SetForeignComponentManager(m_previous); }
    ComponentInfo* GetNewHypoWithBaseName(const Text& baseName) override {
        auto* c = new ComponentInfo(nullptr, Text());
        c->SetToEmpty();
        c->IdPut(30000);
        c->NamePut(0, baseName);
        return c;
    }
    void MarkEdited(ComponentInfo* c) override { edited.push_back(c); }
    bool FinishComponent(ComponentInfo*, int) override { return true; }
    std::vector<ComponentInfo*> edited;

private:
    plat::ForeignComponentManager* m_previous = nullptr;
};

class ComponentIndexTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_data = host.ExeDir() + "source.dat";
        m_index = host.ExeDir() + "source.idx";
        fs::copy_file(kDir + "source.dat", m_data);
        m_now = 0;
        ASSERT_TRUE(plat::FileTime(m_data, m_now));
        // The data file is older than anything written now.
        plat::SetFileTime(m_data, m_now - 1000);
        plat::HostLog().Clear();
    }
    std::string m_data;
    std::string m_index;
    int64_t m_now = 0;
    RecordingManager manager;
};

TEST_F(ComponentIndexTest, BuiltThenReusedThenRebuiltAfterTheDataFileChanges) {
    DIPPRIndex index;
    ASSERT_FALSE(fs::exists(m_index));
    ASSERT_TRUE(index.ReadOrBuild()) << host.Output();
    EXPECT_TRUE(fs::exists(m_index));
    EXPECT_EQ(IndexedStatusLines(), 1);  // every eighth record, from the first
    EXPECT_EQ(plat::Host().busyLevel, 0);

    // One entry per name and synonym, in file order.
    const size_t methaneAt = ReadBytes(m_data).find("\n   1form") + 1;
    struct Entry {
        const char* key;
        const char* number;
        const char* second;
        int32_t position;
        int family;
        int main;
    } expected[] = {{"WATER", "1921", "H2O", 0, 2, 1},
                    {"dihydrogen oxide", "1921", "H2O", 0, 2, 0},
                    {"METHANE", "1", "CH4", static_cast<int32_t>(methaneAt), 0, 1},
                    {"marsh gas", "1", "CH4", static_cast<int32_t>(methaneAt), 0, 0}};
    ASSERT_EQ(index.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        const ComponentIndexItem* item = index.Item(i);
        EXPECT_EQ(item->key, expected[i].key);
        EXPECT_EQ(item->recordNumber, expected[i].number);
        EXPECT_EQ(item->secondKey, expected[i].second);
        EXPECT_EQ(item->position, expected[i].position);
        EXPECT_EQ(item->family, expected[i].family);
        EXPECT_EQ(item->mainName, expected[i].main);
    }

    // A second reader takes the entries from the index file.
    plat::HostLog().Clear();
    DIPPRIndex again;
    ASSERT_TRUE(again.ReadOrBuild());
    EXPECT_EQ(IndexedStatusLines(), 0);
    ASSERT_EQ(again.Count(), 4);
    EXPECT_EQ(again.Item(2)->key, "METHANE");
    EXPECT_EQ(again.Item(2)->position, static_cast<int32_t>(methaneAt));

    // The data file changed after the index was written: built anew.
    plat::SetFileTime(m_data, m_now + 1000);
    plat::HostLog().Clear();
    DIPPRIndex rebuilt;
    ASSERT_TRUE(rebuilt.ReadOrBuild());
    EXPECT_EQ(IndexedStatusLines(), 1);
    EXPECT_EQ(rebuilt.Count(), 4);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

TEST_F(ComponentIndexTest, IndexOfAnotherDatabankIsReportedNotRebuilt) {
    DIPPRIndex dippr;
    ASSERT_TRUE(dippr.ReadOrBuild());
    // The same file under the API databank's magic.
    std::string bytes = ReadBytes(m_index);
    const int32_t apiMagic = static_cast<int32_t>(0x3276bac4u);
    std::memcpy(&bytes[0], &apiMagic, 4);
    WriteBytes(m_index, bytes);
    plat::HostLog().Clear();

    DIPPRIndex other;
    EXPECT_FALSE(other.ReadOrBuild());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"ErrorReadingIndexFile"}));
    EXPECT_EQ(IndexedStatusLines(), 0);
    EXPECT_EQ(ReadBytes(m_index), bytes);
    EXPECT_FALSE(other.IsLoaded());
}

TEST_F(ComponentIndexTest, DamagedIndexFiles) {
    DIPPRIndex dippr;
    ASSERT_TRUE(dippr.ReadOrBuild());
    const std::string good = ReadBytes(m_index);
    // Cut in the header, in the count, inside an entry; a negative count.
    std::string negative = good;
    const int32_t minusOne = -1;
    std::memcpy(&negative[12], &minusOne, 4);
    const std::string cases[] = {good.substr(0, 2), good.substr(0, 10), good.substr(0, 14),
                                 good.substr(0, good.size() - 1), negative};
    for (const std::string& bytes : cases) {
        WriteBytes(m_index, bytes);
        plat::HostLog().Clear();
        DIPPRIndex index;
        EXPECT_FALSE(index.ReadOrBuild()) << bytes.size();
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"ErrorReadingIndexFile"})) << bytes.size();
        EXPECT_EQ(IndexedStatusLines(), 0) << bytes.size();
    }
}

TEST_F(ComponentIndexTest, MissingDataFile) {
    DIPPRIndex index("nosuch.dat;;nosuch.idx");
    EXPECT_FALSE(index.ReadOrBuild());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"CantOpenForeignDB"}));
    EXPECT_EQ(std::get<std::string>(plat::HostLog().Last(plat::LogKind::Error, "CantOpenForeignDB")->args[0]),
              "nosuch.dat");
    EXPECT_FALSE(fs::exists(host.ExeDir() + "nosuch.idx"));
}

TEST_F(ComponentIndexTest, RecordThatCannotBeReadEndsTheScan) {
    // A good record, then one with a malformed number.
    const std::string source = ReadBytes(kDir + "source.dat");
    WriteBytes(m_data, source.substr(0, source.find("\n   1form") + 1) +
                           "   1name  METHANE\n   1mw        16.0x4246                     a\n");
    plat::SetFileTime(m_data, m_now - 1000);
    DIPPRIndex index;
    EXPECT_FALSE(index.ReadOrBuild());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"ForeignDBRecordError"}));
    // The entries found before stay, but an index that stopped early is not
    // written, so the next reader scans again and reports again.
    EXPECT_EQ(index.Count(), 2);
    EXPECT_FALSE(fs::exists(m_index));
    EXPECT_EQ(plat::Host().busyLevel, 0);
}

TEST_F(ComponentIndexTest, Renaming) {
    DIPPRIndex index;
    EXPECT_EQ(index.GetFileNames(), "source.dat;;source.idx");
    ASSERT_TRUE(index.ReadOrBuild());
    index.ChangeFileNames("source.dat;;source.idx");
    EXPECT_EQ(index.Count(), 4);
    // New names take effect at the next read; the loaded entries stay.
    index.ChangeFileNames("other.dat;x.ext;other.idx;ignored");
    EXPECT_EQ(index.GetFileNames(), "other.dat;x.ext;other.idx");
    EXPECT_EQ(index.Count(), 4);
    // An empty field restores the default of its place.
    index.ChangeFileNames(";;mine.idx");
    EXPECT_EQ(index.GetFileNames(), "source.dat;;mine.idx");
    index.ChangeFileNames("");
    EXPECT_EQ(index.GetFileNames(), "source.dat;;source.idx");
    UDromiIndex udromi;
    udromi.ChangeFileNames("a.dat");
    EXPECT_EQ(udromi.GetFileNames(), "a.dat;pureuser.idx;dromicmp.idx");
}

TEST_F(ComponentIndexTest, LoadsTheComponentOfAnEntry) {
    DIPPRIndex index;
    std::unique_ptr<ComponentInfo> water(index.MakeForeignComponent(Text("dihydrogen oxide")));
    ASSERT_TRUE(water);
    EXPECT_EQ(water->DIPPRGet(), 1921);
    EXPECT_NEAR(water->EquationGet(VapourPressure, 373.15, 101.325), 101.325, 0.1);
    std::unique_ptr<ComponentInfo> methane(index.MakeForeignComponent(Text("METHANE")));
    ASSERT_TRUE(methane);
    EXPECT_EQ(methane->DIPPRGet(), 1);
    EXPECT_EQ(manager.edited, (std::vector<ComponentInfo*>{water.get(), methane.get()}));
    // Keys compare exactly.
    EXPECT_EQ(index.MakeForeignComponent(Text("methane")), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));

    // An entry past the end of the data file.
    ComponentIndexItem beyond;
    beyond.position = 1 << 20;
    EXPECT_EQ(index.MakeForeignComponent(beyond), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SEEK"}));
    // A data file that is gone.
    fs::remove(m_data);
    EXPECT_EQ(index.MakeForeignComponent(*index.Item(0)), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SEEK", "CANTOPEN"}));
}

TEST_F(ComponentIndexTest, TheSixDatabanks) {
    const struct {
        int type;
        uint32_t magic;
        const char* files;
    } banks[] = {{ForeignDBAPI, 0x3276bac4u, "apicmp.dat;;apicmp.idx"},
                 {ForeignDBDIPPR, 0xd2b5a9c3u, "source.dat;;source.idx"},
                 {ForeignDBPPDS, 0xa349fd37u, "fpcbank.dat;fmpbank.dat;fpcbank.idx"},
                 {ForeignDBDDB, 0xd2f53cc3u, "ddbcmp.dat;;ddbcmp.idx"},
                 {ForeignDBUDromi, 0xe3adcac1u, "pureuser.dat;pureuser.idx;dromicmp.idx"},
                 {ForeignDBPPDSDROMI, 0xffff8001u, "ppds.dat;;ppds.idx"}};
    for (const auto& b : banks) {
        ComponentIndex* index = plat::ForeignDBIndex(b.type);
        ASSERT_NE(index, nullptr) << b.type;
        EXPECT_EQ(index->Magic(), static_cast<int32_t>(b.magic)) << b.type;
        // The host may have renamed them; the defaults come back with an empty text.
        const Text before = index->GetFileNames();
        index->ChangeFileNames("");
        EXPECT_EQ(index->GetFileNames(), b.files) << b.type;
        index->ChangeFileNames(before);
    }
    EXPECT_EQ(plat::ForeignDBIndex(0), nullptr);
    EXPECT_EQ(plat::ForeignDBIndex(7), nullptr);
    EXPECT_EQ(plat::ForeignDBIndex(ForeignDBDIPPR), plat::ForeignDBIndex(ForeignDBDIPPR));

    // The PPDS reader is plugged in: a data file without a marker line has
    // no record to index. The merged bank runs the converter, which finds
    // no "casn.cmp" in the current directory; it has no record class.
    WriteBytes(host.ExeDir() + "fpcbank.dat", "header line\nrecord\n");
    PPDSIndex ppds;
    EXPECT_FALSE(ppds.ReadOrBuild());
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "NotYetAvailable"));
    PPDSDROMIIndex merge;
    plat::HostLog().Clear();
    EXPECT_FALSE(merge.ReadOrBuild());
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "NotYetAvailable"));
    EXPECT_EQ(merge.NewRecord(), nullptr);
}

// A record class plugged in for a databank whose reader lives elsewhere.
class OneLineRecord : public ForeignComponent {
public:
    ComponentInfo* Convert() override { return nullptr; }
    Text Name() const override { return m_name; }
    int NumberOfSynonyms() const override { return 0; }
    Text Synonym(int) const override { return Text(); }
    Text SecondKey() const override { return Text(); }
    Text RecordNumber() const override { return Text("0"); }
    ChemicalFamily Family() const override { return static_cast<ChemicalFamily>(0); }
    bool Parse(bool& eof, BinaryFile& data) override {
        eof = false;
        m_name = Text();
        char c = 0;
        bool any = false;
        while (data.ReadByte(c)) {
            any = true;
            if (c == '\n') return true;
            m_name += c;
        }
        eof = true;
        return any;
    }

private:
    Text m_name;
};

TEST_F(ComponentIndexTest, HeaderSkipAndPluggedRecordClass) {
    const plat::ForeignDBHooks saved = plat::GetForeignDBHooks(ForeignDBDDB);
    plat::ForeignDBHooks hooks;
    hooks.newRecord = [] { return static_cast<ForeignComponent*>(new OneLineRecord); };
    plat::SetForeignDBHooks(ForeignDBDDB, hooks);
    // DDB skips one text line of header.
    WriteBytes(host.ExeDir() + "ddbcmp.dat", "DDB header\nETHANE\nPROPANE\n");
    DDBIndex ddb;
    EXPECT_TRUE(ddb.ReadOrBuild());
    ASSERT_EQ(ddb.Count(), 2);
    EXPECT_EQ(ddb.Item(0)->key, "ETHANE");
    EXPECT_EQ(ddb.Item(0)->position, 11);
    EXPECT_EQ(ddb.Item(1)->key, "PROPANE");
    plat::SetForeignDBHooks(ForeignDBDDB, saved);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

}  // namespace
