// The index files of the DDB, API and user banks: built from the data file,
// reused, rebuilt when the data file is newer; and the component database
// manager handing out their components as finished user components.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "BankFiles.h"
#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentIndex.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"

namespace fs = std::filesystem;
using namespace FenwixEnums;

namespace {

int IndexedStatusLines() {
    int n = 0;
    for (const plat::LogEntry& e : plat::HostLog().Entries())
        if (e.kind == plat::LogKind::Status && e.key.rfind("Indexing Component -- ", 0) == 0) ++n;
    return n;
}

// A user bank of water and n-heptane written by the library's converter
// (constants of the ChemSep 8.32 databank).
void WriteUserBank(const std::string& dir) {
    const auto s = static_cast<PropertyStatus>(2);
    ComponentInfo water(nullptr, Text()), heptane(nullptr, Text());
    water.SetToEmpty();
    water.NamePut(0, Text("WATER"));
    water.FormulaPut(Text("H2O"));
    water.BasicPut(MolecularWeight, 18.01528, s);
    water.BasicPut(CriticalTemperature, 647.14, s);
    water.BasicPut(NormalBoilingPoint, 373.15, s);
    water.BasicPut(CriticalPressure, 22064.0, s);
    water.BasicPut(CriticalVolume, 0.05595, s);
    water.BasicPut(AcentricFactor, 0.344, s);
    heptane.SetToEmpty();
    heptane.NamePut(0, Text("N-HEPTANE"));
    heptane.NamePut(1, Text("HEPTANE"));
    heptane.FormulaPut(Text("C7H16"));
    heptane.BasicPut(MolecularWeight, 100.202, s);
    heptane.BasicPut(CriticalTemperature, 540.2, s);
    heptane.BasicPut(NormalBoilingPoint, 371.57, s);
    heptane.BasicPut(CriticalPressure, 2740.0, s);
    heptane.BasicPut(CriticalVolume, 0.428, s);
    heptane.BasicPut(AcentricFactor, 0.35, s);
    banks::UDromiBankWriter w;
    w.Add(water, 19);
    w.Add(heptane, 3501);
    banks::WriteBytes(dir + "pureuser.dat", w.data);
    banks::WriteBytes(dir + "pureuser.idx", w.index);
}

struct Bank {
    ForeignDBTypes type;
    const char* dataFile;
    const char* indexFile;
    std::function<ComponentIndex*()> make;
    int entries;
    const char* key;       // an entry
    const char* baseName;  // the name of its component before it is made unique
    double tc;             // K, the critical temperature of that component
};

class ForeignBankIndexTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        fs::copy_file(banks::kData + "ddbcmp.dat", host.ExeDir() + "ddbcmp.dat");
        fs::copy_file(banks::kData + "apicmp.dat", host.ExeDir() + "apicmp.dat");
        WriteUserBank(host.ExeDir());
        ASSERT_TRUE(plat::FileTime(host.ExeDir() + "ddbcmp.dat", m_now));
        // The data files are older than anything written now.
        for (const char* f : {"ddbcmp.dat", "apicmp.dat", "pureuser.dat"})
            plat::SetFileTime(host.ExeDir() + f, m_now - 1000);
        plat::HostLog().Clear();
    }
    int64_t m_now = 0;
    const Bank m_banks[3] = {{ForeignDBDDB, "ddbcmp.dat", "ddbcmp.idx", [] { return new DDBIndex; }, 5,
                              "ETHANOL", "ETHYL ALCOHOL.DDB", 513.92},
                             {ForeignDBAPI, "apicmp.dat", "apicmp.idx", [] { return new APIIndex; }, 3,
                              "N-HEPTANE", "N-HEPTANE.API", 540.2},
                             {ForeignDBUDromi, "pureuser.dat", "dromicmp.idx", [] { return new UDromiIndex; },
                              3, "HEPTANE", "N-HEPTANE.Dromi", 540.2}};
};

TEST_F(ForeignBankIndexTest, BuiltThenReusedThenRebuiltAfterTheDataFileChanges) {
    for (const Bank& b : m_banks) {
        SCOPED_TRACE(b.dataFile);
        const std::string indexPath = host.ExeDir() + b.indexFile;
        plat::HostLog().Clear();
        std::unique_ptr<ComponentIndex> built(b.make());
        ASSERT_FALSE(fs::exists(indexPath));
        ASSERT_TRUE(built->ReadOrBuild()) << host.Output();
        EXPECT_TRUE(fs::exists(indexPath));
        EXPECT_EQ(IndexedStatusLines(), 1);
        ASSERT_EQ(built->Count(), b.entries);

        // A second reader takes the same entries from the index file.
        plat::HostLog().Clear();
        std::unique_ptr<ComponentIndex> again(b.make());
        ASSERT_TRUE(again->ReadOrBuild());
        EXPECT_EQ(IndexedStatusLines(), 0);
        ASSERT_EQ(again->Count(), b.entries);
        for (int i = 0; i < b.entries; ++i) {
            EXPECT_EQ(again->Item(i)->key, built->Item(i)->key);
            EXPECT_EQ(again->Item(i)->recordNumber, built->Item(i)->recordNumber);
            EXPECT_EQ(again->Item(i)->secondKey, built->Item(i)->secondKey);
            EXPECT_EQ(again->Item(i)->position, built->Item(i)->position);
            EXPECT_EQ(again->Item(i)->family, 2);
        }
        // Every entry loads its own record.
        banks::RecordingManager manager;
        for (int i = 0; i < again->Count(); ++i) {
            std::unique_ptr<ComponentInfo> c(again->MakeForeignComponent(*again->Item(i)));
            EXPECT_TRUE(c) << again->Item(i)->key.str();
        }

        // The data file changed after the index was written: built anew.
        plat::SetFileTime(host.ExeDir() + b.dataFile, m_now + 1000);
        plat::HostLog().Clear();
        std::unique_ptr<ComponentIndex> rebuilt(b.make());
        ASSERT_TRUE(rebuilt->ReadOrBuild());
        EXPECT_EQ(IndexedStatusLines(), 1);
        EXPECT_EQ(rebuilt->Count(), b.entries);
        EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    }
}

TEST_F(ForeignBankIndexTest, TheManagerHandsOutFinishedUserComponents) {
    ComponentDBManager m(nullptr);
    for (const Bank& b : m_banks) {
        SCOPED_TRACE(b.dataFile);
        ComponentIndex* index = plat::ForeignDBIndex(b.type);
        const Text before = index->GetFileNames();
        const std::string extra = b.type == ForeignDBUDromi ? host.ExeDir() + "pureuser.idx" : std::string();
        ComponentDBManager::ChangeForeignDBFileNames(
            b.type, Text(host.ExeDir() + b.dataFile + ";" + extra + ";" + host.ExeDir() + b.indexFile));
        ASSERT_TRUE(index->ReadOrBuild()) << host.Output();
        ComponentInfo* c = ComponentDBManager::MakeForeignComponent(b.type, Text(b.key));
        ASSERT_TRUE(c) << host.Output();
        EXPECT_EQ(c->NameGet(0).str().rfind(b.baseName, 0), 0u) << c->NameGet(0).str();
        EXPECT_GE(c->IdGet(), 10000);
        EXPECT_GE(m.UserComponents().IndexOf(c), 0);
        EXPECT_NEAR(c->BasicGet(CriticalTemperature), b.tc, 0.05);
        EXPECT_EQ(c->IsFinished(), 1);
        ComponentDBManager::ChangeForeignDBFileNames(b.type, before);
    }
}

}  // namespace
