// Bad input that once crashed the library, leaked, lost data or was taken
// without a word: each reproducer file of data/ read as a hostile user would
// hand it over. Each must give a message key, no crash, no sanitizer report,
// no leak, and leave the data as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "components/EquationProperty.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPDataBase.h"
#include "databases/IPInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"

using namespace FenwixEnums;
namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(PHASELIB_TEST_DATA) + "/" + name;
}

std::string FixtureBytes(const std::string& name) {
    return testsupport::ReadBytes(Fixture(name));
}

int Errors(const char* key) {
    return plat::HostLog().Count(plat::LogKind::Error, key);
}

// The integer arguments of the last error of that key (empty when none).
std::vector<int64_t> LastArgs(const char* key) {
    std::vector<int64_t> out;
    if (const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, key))
        for (const auto& a : e->args)
            if (const auto* v = std::get_if<int64_t>(&a)) out.push_back(*v);
    return out;
}

class Reproducer : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        plat::HostLog().Clear();
    }
    void TearDown() override {
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    void CopyTo(const std::string& dir, const std::string& fixture, const std::string& as) {
        fs::copy_file(Fixture(fixture), dir + as, fs::copy_options::overwrite_existing);
    }
    // The lines of a reproducer script up to (not including) the first line
    // that starts with stop.
    static std::string ScriptUpTo(const std::string& fixture, const std::string& stop) {
        std::istringstream in(FixtureBytes(fixture));
        std::string line, out;
        while (std::getline(in, line) && (stop.empty() || line.rfind(stop, 0) != 0)) out += line + "\n";
        return out;
    }
};

}  // namespace

// --------------------------------------------------------- count-driven allocation

TEST_F(Reproducer, ParameterSetCountsBeyondTheRecordAreRefusedBeforeAllocating) {
    // nc = 2^31-1 with m = 0 (nc*nc per-pair bytes), and nc = 0 with
    // m = 2^31-1 (a kind per parameter): both once asked for gigabytes.
    for (const char* name : {"ipset-pairs-huge-nc.rec", "ipset-kinds-huge-m.rec"}) {
        SCOPED_TRACE(name);
        BinaryFile file("", name, BinaryFile::Tagged);
        ASSERT_TRUE(file.OpenInMemory(FixtureBytes(name)));
        IPInfo set(nullptr);
        EXPECT_FALSE(set.RecallClassData(file));
        EXPECT_EQ(set.GetNComponents(), 0);
        EXPECT_EQ(set.GetVectorLength(), 0);
        EXPECT_EQ(set.GetName(), Text());
    }
}

TEST_F(Reproducer, CaseWithAHugeParameterSetLoadsWithTheSetRefused) {
    CopyTo(host.WorkDir(), "case-ipset-huge-alloc.case", "case-ipset-huge-alloc.case");
    ASSERT_TRUE(host.RunScript(Fixture("case-ipset-huge-alloc.nxs"))) << host.Output();
    EXPECT_EQ(Errors("RecallClassDataFailed"), 1);
}

// ------------------------------------------------------------ ownership on recall

TEST_F(Reproducer, ARecalledObjectMarkedUnownedStillBelongsToTheCase) {
    CopyTo(host.WorkDir(), "case-unowned-object-leak.case", "case-unowned-object-leak.case");
    ASSERT_TRUE(host.RunScript(Fixture("case-unowned-object-leak.nxs"))) << host.Output();
    // "case new" closed the loaded case: nothing of it may be left behind
    // (LeakSanitizer checks the heap at exit as well).
    EXPECT_EQ(Errors("Leak"), 0);

    // The same case with the root level damaged (its page number item made a
    // text item): that level fails to read, and the object is still the case's.
    std::string bytes = FixtureBytes("case-unowned-object-leak.case");
    const size_t pageTag = bytes.find("ViewableObject") + 14 + 7;
    ASSERT_EQ(bytes[pageTag], '\x03');
    bytes[pageTag] = '\x08';
    std::ofstream(host.WorkDir() + "damaged-root.case", std::ios::binary) << bytes;
    plat::HostLog().Clear();
    ASSERT_TRUE(
        Run("case load damaged-root.case\n"
            "expect error RecallClassDataFailed\n"
            "case new\n"))
        << host.Output();
    EXPECT_EQ(Errors("Leak"), 0);
}

// ---------------------------------------------------------------- host writes

TEST_F(Reproducer, UNIFACSubgroupsOutsideTheTableAreRefused) {
    ASSERT_TRUE(host.RunScript(Fixture("host-unifac-subgroup-overflow.nxs"))) << host.Output();
    EXPECT_EQ(Errors("SpecRange"), 1);
    plat::HostLog().Clear();
    ASSERT_TRUE(host.RunScript(Fixture("host-unifac-subgroup-unchecked.nxs"))) << host.Output();
    EXPECT_EQ(Errors("SpecRange"), 3);
    // The structure is water's own, untouched by the three refused numbers.
    EXPECT_NE(host.Output().find("UNIFAC_struct.200 = \"H2O \""), std::string::npos) << host.Output();
    // The edges of the table are taken: argument 0 is subgroup 1, 127 is 128.
    plat::HostLog().Clear();
    ASSERT_TRUE(
        Run("send mine \"AddUNIFAC_SubGroup 0\"\n"
            "send mine \"AddUNIFAC_SubGroup 127\"\n"
            "send mine \"AddUNIFAC_SubGroup 128\"\n"
            "expect error SpecRange\n"
            "gettext mine UNIFAC_struct.200\n"))
        << host.Output();
    EXPECT_NE(host.Output().find("UNIFAC_struct.200 = \"H2O CH3 SH \""), std::string::npos) << host.Output();
}

TEST_F(Reproducer, NameNumbersOutsideTheNamesAndEmptyNamesAreRefused) {
    ASSERT_TRUE(host.RunScript(Fixture("host-name-index-out-of-range.nxs"))) << host.Output();
    EXPECT_EQ(Errors("CompNameIndex"), 2);
    EXPECT_EQ(LastArgs("CompNameIndex"), (std::vector<int64_t>{-1, 1}));
    EXPECT_EQ(Errors("EmptyCompName"), 1);
    // Name.1 read nothing, and the main name is the same after each refusal.
    const std::string& out = host.Output();
    EXPECT_NE(out.find("gettext mine Name.1 = \"\""), std::string::npos) << out;
    EXPECT_EQ(out.find("\"x"), std::string::npos) << out;
    ASSERT_TRUE(
        Run("log clear\n"
            "expect text mine Name.0 \"MyWater*\"\n"
            "settext mine AddName.200 \"\"\n"
            "expect error EmptyCompName\n"
            "settext mine AddName.200 \"Eau\"\n"
            "expect text mine Name.1 \"Eau*\"\n"
            "expect noerror\n"))
        << host.Output();
}

TEST_F(Reproducer, SavingACaseNamesTheEditedCopyItWillNotHold) {
    ASSERT_TRUE(Run(ScriptUpTo("host-roundtrip-loses-edited-copy.nxs", "case load") +
                    "expect error CompNotStoredInCase \"MyWater*\"\n"))
        << host.Output();
    EXPECT_EQ(Errors("CompNotStoredInCase"), 1);
}

// ---------------------------------------------------------------------- indexes

namespace {

// The five-component database as "fz.dat"/"fz.idx" in "Executable", with
// the index given, and the hierarchy set to it.
class IndexReproducer : public Reproducer {
protected:
    void Install(const std::string& index) {
        CopyTo(host.ExeDir(), "compdb-five-components.dat", "fz.dat");
        CopyTo(host.ExeDir(), index, "fz.idx");
        ComponentDBManager::SetHierarchy("fz.dat");
    }
    static std::vector<long> IdsOf(ComponentDBManager& m, const char* name) {
        std::vector<long> ids;
        CompNameList* all = m.GetAllComponentNames();
        for (int k = 0; k < all->Count(); ++k)
            if ((*all)[k]->GetName() == name) ids.push_back((*all)[k]->GetId());
        return ids;
    }
};

}  // namespace

TEST_F(IndexReproducer, TheValidIndexListsAllFiveAndHandsOutEach) {
    Install("compdb-five-components.idx");
    ComponentDBManager m(nullptr);
    EXPECT_EQ(m.GetAllComponentNames()->Count(), 5);
    for (long id = 1; id <= 5; ++id) {
        std::unique_ptr<ComponentInfo> c(m.Get(id));
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->IdGet(), id);
    }
    EXPECT_EQ(Errors("CompDBIntErr"), 0);
    EXPECT_TRUE(fs::exists(host.ExeDir() + "FastComp.idx"));
}

TEST_F(IndexReproducer, AnIndexCutShortIsReportedAndNotCached) {
    Install("comp-idx-cut-63-bytes.idx");
    ComponentDBManager m(nullptr);
    m.GetAllComponentNames();
    EXPECT_EQ(LastArgs("CompDBIntErr"), (std::vector<int64_t>{ComponentDBManager::IndexFieldUnreadable}));
    // The damaged read is not kept as the quick index: the next start reads
    // the index again and says so again.
    EXPECT_FALSE(fs::exists(host.ExeDir() + "FastComp.idx"));
    std::unique_ptr<ComponentInfo> methane(m.Get(1));
    ASSERT_TRUE(methane);
    EXPECT_EQ(methane->NameGet(0), Text("Methane"));
}

TEST_F(IndexReproducer, SwappedRecordPositionsAreFoundByTheRecordsOwnIds) {
    Install("comp-idx-swapped-positions.idx");
    ComponentDBManager m(nullptr);
    // Ethane is never listed under the id of propane, nor propane under ethane's.
    EXPECT_TRUE(IdsOf(m, "Ethane").empty());
    EXPECT_TRUE(IdsOf(m, "Propane").empty());
    EXPECT_EQ(Errors("CompDBIntErr"), 2);
    EXPECT_EQ(LastArgs("CompDBIntErr"), (std::vector<int64_t>{ComponentDBManager::RecordIdMismatch}));
    EXPECT_EQ(m.Get(3), nullptr);
    EXPECT_EQ(m.Get(2), nullptr);
    std::unique_ptr<ComponentInfo> butane(m.Get(5));
    ASSERT_TRUE(butane);
    EXPECT_EQ(butane->IdGet(), 5);
}

TEST_F(IndexReproducer, AQuickIndexPointingAtAnotherRecordIsRefusedAndDropped) {
    Install("compdb-five-components.idx");
    CopyTo(host.ExeDir(), "FastComp-swapped-locations.idx", "FastComp.idx");
    // The quick index holds the database's time as it was written: the
    // database gets that time, so the index counts as valid.
    BinaryFile quick("", Text(host.ExeDir() + "FastComp.idx"));
    ASSERT_TRUE(quick.Open(0));
    int32_t magic = 0, time = 0;
    uint32_t nFiles = 0;
    Text name;
    ASSERT_TRUE(quick.ReadInt(magic) && quick.ReadUInt(nFiles) && quick.ReadText(name) &&
                quick.ReadInt(time));
    quick.Close();
    ASSERT_EQ(name, Text("fz.dat"));
    ASSERT_TRUE(plat::SetFileTime(host.ExeDir() + "fz.dat", time));

    ComponentDBManager m(nullptr);
    ASSERT_EQ(m.GetAllComponentNames()->Count(), 5);
    EXPECT_EQ(m.Get(2), nullptr);
    EXPECT_EQ(LastArgs("CompDBIntErr"), (std::vector<int64_t>{ComponentDBManager::RecordIdMismatch}));
    EXPECT_EQ(m.Get(4), nullptr);
    EXPECT_EQ(Errors("CompDBIntErr"), 2);
    EXPECT_FALSE(fs::exists(host.ExeDir() + "FastComp.idx")) << "the wrong quick index is dropped";
    std::unique_ptr<ComponentInfo> methane(m.Get(1));
    ASSERT_TRUE(methane);
    EXPECT_EQ(methane->IdGet(), 1);

    // Read anew from the database, every id gives its own record.
    ComponentDBManager fresh(nullptr);
    for (long id = 1; id <= 5; ++id) {
        std::unique_ptr<ComponentInfo> c(fresh.Get(id));
        ASSERT_TRUE(c) << id;
        EXPECT_EQ(c->IdGet(), id);
    }
}

// ------------------------------------------------------------ databank equations

TEST_F(Reproducer, EquationsWithoutCoefficientsStayUnknownThroughStoreAndRecall) {
    auto recall = [](const std::string& bytes, ComponentInfo& c) {
        BinaryFile f("", "bank", BinaryFile::Raw);
        EXPECT_TRUE(f.OpenInMemory(bytes));
        EXPECT_TRUE(c.Recall(f));
    };
    auto store = [](ComponentInfo& c) {
        BinaryFile f("", "bank", BinaryFile::Raw);
        EXPECT_TRUE(f.OpenInMemory());
        EXPECT_TRUE(c.Store(f));
        return f.MemoryContents();
    };
    ComponentInfo first(nullptr, Text());
    first.SetToEmpty();
    recall(FixtureBytes("bankrec-nonidempotent.rec"), first);
    const std::string once = store(first);
    ComponentInfo second(nullptr, Text());
    second.SetToEmpty();
    recall(once, second);
    EXPECT_EQ(store(second), once) << "store -> recall -> store changes the record";
    for (TDep t : {static_cast<TDep>(31), static_cast<TDep>(32)}) {
        EquationProperty* eq = second.GetEqObject(t);
        ASSERT_TRUE(eq);
        ASSERT_GT(eq->NumberCoef(), 0);
        for (int i = 0; i < eq->NumberCoef(); ++i)
            EXPECT_EQ(eq->GetCoefficient(i), -32767.0) << t << " " << i;
    }
    EXPECT_EQ(Errors("CompIntErr"), 0);
}

// ------------------------------------------------------------ parameter user files

TEST_F(Reproducer, AnOlderParameterFileCutAtAGroupBoundaryIsReported) {
    FluidPackageManager fpm(nullptr, QnFluidPackageManagerObject);
    ComponentManager cm(nullptr);
    const std::string cut = FixtureBytes("nrtluser-cut-at-group.dat");
    // The missing sixth group: component 6 against 1 to 5, then the marker.
    BinaryFile group("", "group", BinaryFile::Raw);
    ASSERT_TRUE(group.OpenInMemory());
    group.WriteShort(6);
    for (int other = 1; other <= 5; ++other) {
        group.WriteFloat(static_cast<float>(other));
        for (int v = 0; v < 5; ++v) group.WriteFloat(-32767.0f);
    }
    group.WriteFloat(static_cast<float>(IPDBManager::kGroupMarker));
    struct Case {
        std::string bytes;
        int errors;
    };
    for (const Case& c : {Case{cut, 1}, Case{cut + group.MemoryContents(), 0}}) {
        plat::HostLog().Clear();
        std::ofstream(host.WorkDir() + "nrtluser.dat", std::ios::binary) << c.bytes;
        IPDBManager db(&cm);
        std::unique_ptr<IPInfo> set(db.Get(Text("nrtl"), 0, nullptr));
        ASSERT_TRUE(set);
        EXPECT_EQ(Errors("QnRdDataError"), c.errors) << c.bytes.size();
    }
}
