// Interaction-parameter manager: the cache, components added, recall of an
// unmodified set, and the project's own databases against the public tables
// they were built from.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "HostTest.h"
#include "databases/IPComponentSource.h"
#include "databases/IPManager.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

namespace {

struct FakeManager {
    std::vector<long> ids;
};

class FakeSource : public plat::IPComponentSource {
public:
    int Count(ComponentManager* cm) override { return static_cast<int>(Of(cm).ids.size()); }
    long IdAt(ComponentManager* cm, int i) override { return Of(cm).ids[static_cast<size_t>(i)]; }
    ComponentInfo* At(ComponentManager*, int) override { return nullptr; }

private:
    static FakeManager& Of(ComponentManager* cm) { return *reinterpret_cast<FakeManager*>(cm); }
};

// The public tables the databases were built from; empty when this checkout
// has no ../shared/data beside it.
std::string SharedData() {
    const std::string dir = std::string(PHASELIB_SOURCE_DATA) + "/../../shared/data/";
    std::ifstream probe(dir + "component_ids.csv");
    return probe ? dir : std::string();
}

// Rows of a CSV file with a header, as column name to text (quoted fields
// may hold commas).
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& path) {
    std::vector<std::map<std::string, std::string>> rows;
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> header;
    while (std::getline(in, line)) {
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (char c : line) {
            if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted)
                fields.emplace_back();
            else if (c != '\r')
                fields.back() += c;
        }
        if (header.empty()) {
            header = fields;
            continue;
        }
        std::map<std::string, std::string> row;
        for (size_t f = 0; f < header.size() && f < fields.size(); ++f) row[header[f]] = fields[f];
        rows.push_back(row);
    }
    return rows;
}

class IPManagerTest : public HostTest {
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
        return reinterpret_cast<ComponentManager*>(&m_manager);
    }
    int IndexOf(long id) const {
        for (size_t i = 0; i < m_manager.ids.size(); ++i)
            if (m_manager.ids[i] == id) return static_cast<int>(i);
        return -1;
    }
    static int Errors(const char* key) { return plat::HostLog().Count(plat::LogKind::Error, key); }

    FakeManager m_manager;
    FakeSource m_source;
    plat::IPComponentSource* m_previous = nullptr;
};

// Component ids of the project's databank (component_ids.csv).
constexpr long kMethane = 1, kEthane = 2, kCO2 = 14, kWater = 19, kMethanol = 29, kAcetone = 600,
               kChloroform = 752;

TEST_F(IPManagerTest, ReadsADatabaseOnceThenServesTheHeldSet) {
    IPManager manager(Manager({kMethane, kCO2}));
    IPInfo* pr = manager.GetIP("pr");
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr->GetKij(0, 1, 0), 0.0978);
    // The database is gone; the held set still answers, without a message.
    ASSERT_EQ(std::remove((host.ExeDir() + "pr.DAT").c_str()), 0);
    EXPECT_EQ(manager.GetIP("pr"), pr);
    EXPECT_EQ(manager.GetIPInfoList().Count(), 1);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
    // A new manager has no held set and finds no database now.
    IPManager other(Manager({kMethane, kCO2}));
    EXPECT_EQ(other.GetIP("pr"), nullptr);
    EXPECT_EQ(Errors("QnNoDataFile"), 1);
}

TEST_F(IPManagerTest, KeyWithoutDatabaseGivesNullEveryTime) {
    IPManager manager(Manager({kMethane, kCO2}));
    EXPECT_EQ(manager.GetIP("nodb"), nullptr);
    EXPECT_EQ(manager.GetIP("nodb"), nullptr);
    EXPECT_EQ(Errors("QnNoDataFile"), 2);
    EXPECT_EQ(manager.GetIPInfoList().Count(), 0);
}

TEST_F(IPManagerTest, AddedComponentGetsItsPairsInEveryHeldSet) {
    IPManager manager(Manager({kCO2, kAcetone}));
    IPInfo* pr = manager.GetIP("pr");
    IPInfo* nrtl = manager.GetIP("nrtl");
    ASSERT_NE(pr, nullptr);
    ASSERT_NE(nrtl, nullptr);
    const double co2Acetone = pr->GetKij(1, 0, 0);

    m_manager.ids.insert(m_manager.ids.begin(), kMethane);
    manager.AddedComponent(0, kMethane);
    ASSERT_EQ(pr->GetNComponents(), 3);
    // Methane/CO2 from the database; methane/acetone is not in it.
    EXPECT_EQ(pr->GetKij(0, 1, 0), 0.0978);
    EXPECT_EQ(pr->GetKijStatus(1, 0, 0), IPMethodDatabase);
    EXPECT_EQ(pr->GetKij(0, 2, 0), IPInfo::kEmpty);
    EXPECT_EQ(pr->GetKijStatus(2, 0, 0), IPMethodNotSet);
    EXPECT_EQ(pr->GetKij(2, 1, 0), co2Acetone);
    ASSERT_EQ(nrtl->GetNComponents(), 3);
    EXPECT_EQ(nrtl->GetSameKijStatus(0, 1), IPMethodNotSet);
    EXPECT_EQ(nrtl->GetKij(1, 0, 1), IPInfo::kEmpty);
}

TEST_F(IPManagerTest, UnmodifiedSetIsReadAgainAfterRecall) {
    IPManager manager(Manager({kMethane, kEthane, kCO2}));
    IPInfo stored(Manager({kMethane, kEthane, kCO2}));
    stored.Setup("s", "", "pr", "");
    BinaryFile out(TheEmptyText, "mem", BinaryFile::Tagged);
    ASSERT_TRUE(out.OpenInMemory());
    ASSERT_TRUE(stored.StoreClassData(out));

    BinaryFile in(TheEmptyText, "mem", BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(out.MemoryContents()));
    IPInfo recalled(Manager({kMethane, kEthane, kCO2}));
    ASSERT_TRUE(recalled.RecallClassData(in));
    EXPECT_EQ(recalled.GetVectorLength(), 0);
    ASSERT_TRUE(recalled.RecallFixUp(&manager));
    EXPECT_EQ(recalled.GetVectorLength(), 1);
    EXPECT_EQ(recalled.GetKij(2, 0, 0), 0.0978);
    EXPECT_EQ(recalled.GetKij(0, 1, 0), -0.0059);
    EXPECT_EQ(recalled.GetBibliographyName(), "prbib.txt");
    EXPECT_EQ(recalled.NEstimationMethods(), 3);
}

// Values of the public tables (../shared/data, SOURCES.md), each row named
// with its source; the databases must give them exactly.
TEST_F(IPManagerTest, OwnDatabasesGiveThePublishedParameters) {
    struct Row {
        const char* key;
        long idI, idJ;
        int k;
        double ij, ji;
        const char* source;
    };
    const Row rows[] = {
        {"pr", kMethane, kCO2, 0, 0.0978, 0.0978, "ChemSep pr.ipd, DECHEMA (Knapp et al.) p399"},
        {"pr", kCO2, kWater, 0, 0.0952, 0.0952, "ChemSep pr.ipd, Carbon Dioxide/Water"},
        {"srk", kCO2, kMethane, 0, 0.0973, 0.0973, "NeqSim INTER.csv KIJSRK, CO2/methane"},
        {"nrtl", kChloroform, kMethanol, 0, 1414.2712, -141.803, "ChemSep nrtl.ipd p25 1/2c (cal/mol)"},
        {"nrtl", kChloroform, kMethanol, 1, 0.2949, 0.2949, "ChemSep nrtl.ipd p25 1/2c (alpha)"},
        {"nrtl", kChloroform, kMethanol, 2, 0.0, 0.0, "ChemSep nrtl.ipd p25 1/2c (b, cal/(mol K))"},
        {"uq", kMethanol, kWater, 0, -337.1298, 549.2958, "ChemSep UNIQUAC, Methanol/Water (cal/mol)"},
        {"wl", kAcetone, kWater, 0, 439.64, 1405.49, "ChemSep Wilson, Acetone/Water (cal/mol)"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + ": " + r.source);
        IPManager manager(Manager({r.idI, r.idJ}));
        IPInfo* set = manager.GetIP(r.key);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetKij(0, 1, r.k), r.ij);
        EXPECT_EQ(set->GetKij(1, 0, r.k), r.ji);
        EXPECT_EQ(set->GetKijStatus(0, 1, r.k), IPMethodDatabase);
    }
}

// Every row of the five public tables, read back from the database built
// from it (skipped where the tables are not beside this checkout).
TEST_F(IPManagerTest, OwnDatabasesHoldEveryRowOfTheirTables) {
    const std::string shared = SharedData();
    if (shared.empty()) GTEST_SKIP() << "no ../shared/data beside this checkout";
    std::map<std::string, long> idOfCas;
    std::vector<long> ids;
    for (const auto& row : ReadCsv(shared + "component_ids.csv")) {
        if (row.at("cas").empty()) continue;
        idOfCas[row.at("cas")] = std::atol(row.at("id").c_str());
        ids.push_back(std::atol(row.at("id").c_str()));
    }
    IPManager manager(Manager(ids));

    struct Table {
        const char* key;
        const char* file;
        // Column of (k, forward) per parameter direction; "" for none.
        std::vector<std::pair<const char*, const char*>> columns;
    };
    const Table tables[] = {
        {"pr", "binary_pr_kij.csv", {{"kij", "kij"}}},
        {"srk", "binary_srk_kij.csv", {{"kij", "kij"}}},
        {"nrtl",
         "binary_nrtl.csv",
         {{"a_ij_cal_mol", "a_ji_cal_mol"}, {"alpha_ij", "alpha_ij"}, {"b_ij_cal_mol_K", "b_ji_cal_mol_K"}}},
        {"uq",
         "binary_uniquac.csv",
         {{"a_ij_cal_mol", "a_ji_cal_mol"}, {"b_ij_cal_mol_K", "b_ji_cal_mol_K"}}},
        {"wl", "binary_wilson.csv", {{"a_ij_cal_mol", "a_ji_cal_mol"}, {"b_ij_cal_mol_K", "b_ji_cal_mol_K"}}},
    };
    for (const Table& t : tables) {
        IPInfo* set = manager.GetIP(t.key);
        ASSERT_NE(set, nullptr) << t.key;
        ASSERT_EQ(set->GetVectorLength(), static_cast<int>(t.columns.size())) << t.key;
        int rowsChecked = 0;
        for (const auto& row : ReadCsv(shared + t.file)) {
            const int i = IndexOf(idOfCas.at(row.at("cas_i")));
            const int j = IndexOf(idOfCas.at(row.at("cas_j")));
            ASSERT_GE(i, 0);
            ASSERT_GE(j, 0);
            for (size_t k = 0; k < t.columns.size(); ++k) {
                const double ij = std::strtod(row.at(t.columns[k].first).c_str(), nullptr);
                const double ji = std::strtod(row.at(t.columns[k].second).c_str(), nullptr);
                EXPECT_EQ(set->GetKij(i, j, static_cast<int>(k)), ij)
                    << t.key << " " << row.at("name_i") << "/" << row.at("name_j") << " k " << k;
                EXPECT_EQ(set->GetKij(j, i, static_cast<int>(k)), ji)
                    << t.key << " " << row.at("name_j") << "/" << row.at("name_i") << " k " << k;
            }
            ++rowsChecked;
        }
        EXPECT_GT(rowsChecked, 190) << t.key;
    }
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

// The committed databases are what the converter makes of the tables today.
TEST_F(IPManagerTest, ConverterOutputIsCurrent) {
    const std::string shared = SharedData();
    if (shared.empty()) GTEST_SKIP() << "no ../shared/data beside this checkout";
    if (std::system("python3 -c pass > /dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const std::string repo = std::string(PHASELIB_SOURCE_DATA) + "/..";
    const std::string command =
        "python3 " + repo + "/tools/ipdb/ipdb.py --check --shared " + shared + " --out " + repo + "/data/exe";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace
