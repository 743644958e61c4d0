// The outside experimental data bases: index tables, which sets fit the
// components and filters, the point columns of each data kind, compositions
// completed and put in the order of the components, and damaged files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../tools/ruz/RUZSets.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "regression/RUZDataBase.h"
#include "support/PackageCase.h"

namespace {

constexpr int32_t kEmpty = RUZDataBase::kEmptyInt;
// Databank ids.
constexpr int kMethane = 1, kEthane = 2, kPropane = 3, kWater = 19;

struct VLESet {
    int number, code, id1, id2;
    double constant;
    std::vector<std::string> notes;
    std::vector<std::vector<double>> points;  // 4 doubles each
};

struct LLESet {
    int number, code;
    int ids[3];
    std::vector<std::vector<double>> points;  // 6 (LLE) or 5 (HE) doubles each
};

// The index and data files of a list of sets, in the provider's layout.
std::pair<std::string, std::string> VLEFiles(const std::vector<VLESet>& sets) {
    std::vector<ruzgen::Set> v;
    for (const VLESet& s : sets)
        v.push_back({s.number, s.code, {s.id1, s.id2, kEmpty}, s.constant, s.notes, s.points});
    const ruzgen::Pair f = ruzgen::Files(v, true);
    return {f.index, f.data};
}

std::pair<std::string, std::string> LLEFiles(const std::vector<LLESet>& sets) {
    std::vector<ruzgen::Set> v;
    for (const LLESet& s : sets)
        v.push_back({s.number, s.code, {s.ids[0], s.ids[1], s.ids[2]}, 0.0, {}, s.points});
    const ruzgen::Pair f = ruzgen::Files(v, false);
    return {f.index, f.data};
}

class RUZDataBaseTest : public PackageCase {
protected:
    void SetUp() override {
        PackageCase::SetUp();
        m_cm = std::make_unique<ComponentManager>(nullptr);
    }
    void TearDown() override {
        m_cm.reset();
        PackageCase::TearDown();
    }
    ComponentList* Components(std::initializer_list<int> ids) {
        m_cm = std::make_unique<ComponentManager>(nullptr);
        for (int id : ids) EXPECT_TRUE(m_cm->AddComponent(id, 0)) << id;
        return m_cm->GetCompList();
    }
    static void ReadIndex(RUZDataBase& db, int32_t kind, const std::string& bytes) {
        BinaryFile f(Text(), Text("index"));
        ASSERT_TRUE(f.OpenInMemory(bytes));
        db.ReadIndex(f, kind);
    }
    static int Load(RUZDataBase& db, int32_t kind, int index, const std::string& data) {
        BinaryFile f(Text(), Text("data"));
        EXPECT_TRUE(f.OpenInMemory(data));
        return db.LoadDataSet(f, index, kind);
    }
    static std::vector<std::string> Names(RUZDataBase& db) {
        std::vector<std::string> v;
        for (int i = 0; i < db.Available().Count(); ++i)
            v.push_back(db.Available()[i]->name.str() + ":" + db.Available()[i]->label.str());
        return v;
    }
    std::unique_ptr<ComponentManager> m_cm;
};

}  // namespace

TEST_F(RUZDataBaseTest, VLESetsFitTheBinaryAndTheWindowFilters) {
    // Sets of methane-ethane (one the other way round), one of methane-water.
    const std::vector<VLESet> sets = {
        {11, 2, kMethane, kEthane, 300.0, {}, {}},    // PX at 300 K: in the 298.15 +- 10 K window
        {12, 3, kEthane, kMethane, 500.0, {}, {}},    // TX at 500 kPa: outside 101.325 +- 10
        {13, 6, kMethane, kEthane, 111.325, {}, {}},  // TXY at the window's edge
        {14, 7, kMethane, kEthane, 0.0, {}, {}},      // TPXY: no window applies
        {15, 5, kMethane, kWater, 298.15, {}, {}},    // other components
        {16, 9, kMethane, kEthane, 298.15, {}, {}},   // not a valid code
    };
    RUZDataBase db;
    ReadIndex(db, RUZDataBase::kVLE, VLEFiles(sets).first);
    ASSERT_EQ(db.Count(RUZDataBase::kVLE), 6);
    EXPECT_EQ(db.Entry(RUZDataBase::kVLE, 1)->ids[0], kEthane);
    EXPECT_DOUBLE_EQ(db.Entry(RUZDataBase::kVLE, 2)->constant, 111.325);
    db.SetComponentList(Components({kMethane, kEthane}));
    db.BuildAvailableDataSetList();
    EXPECT_EQ(Names(db), (std::vector<std::string>{"VLE_1:PX (Cte T)", "VLE_2:TXY (Cte P)"}));
    // Both filters empty: every valid code of the pair.
    db.Available().DeleteAll();
    db.pressure = db.temperature = RUZDataBase::kEmpty;
    db.BuildAvailableDataSetList();
    EXPECT_EQ(Names(db), (std::vector<std::string>{"VLE_1:PX (Cte T)", "VLE_2:TX (Cte P)",
                                                   "VLE_3:TXY (Cte P)", "VLE_4:TPXY"}));
    // Points, code and set-number filters.
    db.Available().DeleteAll();
    db.dataTypeFilter = 6;
    db.BuildAvailableDataSetList();
    EXPECT_EQ(Names(db), (std::vector<std::string>{"VLE_1:TXY (Cte P)"}));
    // A ternary selection lists no VLE set.
    db.Available().DeleteAll();
    db.dataTypeFilter = kEmpty;
    db.SetComponentList(Components({kMethane, kEthane, kPropane}));
    db.BuildAvailableDataSetList();
    EXPECT_TRUE(Names(db).empty());
}

TEST_F(RUZDataBaseTest, LLEAndHESetsFitTheirComponents) {
    const std::vector<LLESet> lle = {
        {21, 117, {kMethane, kWater, kEmpty}, {}},   // binary, third slot empty
        {22, 104, {kWater, kMethane, kEmpty}, {}},   // solubility, the pair the other way round
        {23, 117, {kMethane, kWater, kEthane}, {}},  // ternary
        {24, 130, {kMethane, kWater, kEmpty}, {}},   // not a valid code
    };
    RUZDataBase db;
    ReadIndex(db, RUZDataBase::kLLE, LLEFiles(lle).first);
    db.SetComponentList(Components({kMethane, kWater}));
    db.BuildAvailableDataSetList();
    EXPECT_EQ(Names(db), (std::vector<std::string>{"LLE_1:TXX (Mutual Solubility)", "LLE_2:Solubility12"}));
    // Solubility of 1 in 2 wants the list's order in the first two slots.
    db.Available().DeleteAll();
    db.dataTypeFilter = 10;
    db.BuildAvailableDataSetList();
    EXPECT_TRUE(Names(db).empty());
    db.dataTypeFilter = kEmpty;
    // A ternary selection: only the set with all three slots filled.
    db.Available().DeleteAll();
    db.SetComponentList(Components({kMethane, kWater, kEthane}));
    db.BuildAvailableDataSetList();
    EXPECT_EQ(Names(db), (std::vector<std::string>{"LLE_1:TXX (Mutual Solubility)"}));

    // Heats of mixing: labelled "HE"; codes 202 and 203 are never listed.
    const std::vector<LLESet> he = {{31, 200, {kMethane, kEthane, kEmpty}, {}},
                                    {32, 202, {kMethane, kEthane, kEmpty}, {}},
                                    {33, 201, {kEthane, kMethane, kEmpty}, {}}};
    ReadIndex(db, RUZDataBase::kHE, LLEFiles(he).first);
    db.Available().DeleteAll();
    db.SetComponentList(Components({kMethane, kEthane}));
    db.BuildAvailableDataSetList();
    EXPECT_EQ(Names(db), (std::vector<std::string>{"HE_1:HE", "HE_2:HE"}));
    char label[32];
    RUZDataBase::GetDataTypeLabel(203, label, sizeof label);
    EXPECT_STREQ(label, "HE_X1X2_T_P");
    RUZDataBase::GetDataTypeLabel(999, label, 4);
    EXPECT_STREQ(label, "Unk") << "cut to the buffer";
}

TEST_F(RUZDataBaseTest, PointColumnsCompositionsAndComponentOrder) {
    const std::vector<VLESet> sets = {
        {7,
         7,
         kEthane,
         kMethane,
         0.0,
         {"Smith 1990", ""},
         {{0.3, 250.0, 0.6, 1500.0}, {1.2, 251.0, 0.9, 1600.0}}},
        {8, 5, kMethane, kEthane, 200.0, {}, {{200.0, 900.0, -32767.0, 0.5}}},
    };
    auto [index, data] = VLEFiles(sets);
    RUZDataBase db;
    ReadIndex(db, RUZDataBase::kVLE, index);
    db.SetComponentList(Components({kMethane, kEthane}));
    ASSERT_EQ(Load(db, RUZDataBase::kVLE, 0, data), 0);
    ASSERT_EQ(Load(db, RUZDataBase::kVLE, 1, data), 0);
    ASSERT_EQ(db.Loaded().Count(), 2);

    // TPXY: x1 first, pressure fourth; the file's first component is ethane,
    // which is the list's second.
    const reg_info& a = *db.Loaded()[0];
    EXPECT_EQ(a.name, "RUZ_VLE_SET_7    ");
    EXPECT_EQ(a.dataType, 8);
    EXPECT_EQ(a.source, 0);
    EXPECT_EQ(a.numberOfPoints, 2);
    EXPECT_EQ(a.numberOfComponents, 2);
    EXPECT_DOUBLE_EQ(a.T[0], 250.0);
    EXPECT_DOUBLE_EQ(a.P[0], 1500.0);
    EXPECT_NEAR(a.x[0][1], 0.3, 1e-15);
    EXPECT_NEAR(a.x[0][0], 0.7, 1e-15);
    EXPECT_NEAR(a.y[0][1], 0.6, 1e-15);
    // x1 = 1.2: (1.2, 0.2) / 1.4.
    EXPECT_NEAR(a.x[1][1], 1.2 / 1.4, 1e-15);
    EXPECT_NEAR(a.x[1][0], 0.2 / 1.4, 1e-15);
    EXPECT_EQ(a.notes.str().rfind("Smith 1990\n\n", 0), 0u);
    EXPECT_NE(a.notes.str().find("\nExperimental data"), std::string::npos);

    // PXY at constant T: temperature first; a missing x1 leaves x alone.
    const reg_info& b = *db.Loaded()[1];
    EXPECT_EQ(b.dataType, 5);
    EXPECT_DOUBLE_EQ(b.T[0], 200.0);
    EXPECT_DOUBLE_EQ(b.P[0], 900.0);
    EXPECT_DOUBLE_EQ(b.x[0][0], -32767.0);
    EXPECT_NEAR(b.y[0][0], 0.5, 1e-15);

    // A file component the list does not hold leaves the list's at 0.
    reg_info r;
    r.numberOfPoints = 1;
    r.Allocate(2);
    r.x[0] = {0.25, 0.75};
    const int ids[2] = {kWater, kEthane};
    r.ReorderComponents(ids, m_cm->GetCompList());
    EXPECT_EQ(r.x[0], (std::vector<double>{0.0, 0.75}));
}

TEST_F(RUZDataBaseTest, MutualSolubilityAndHeatOfMixingPoints) {
    const std::vector<LLESet> lle = {{41, 117, {kMethane, kWater, kEmpty}, {{300.0, 0.0, 0.01, 9, 0.98, 9}}}};
    auto [index, data] = LLEFiles(lle);
    RUZDataBase db;
    ReadIndex(db, RUZDataBase::kLLE, index);
    db.SetComponentList(Components({kMethane, kWater}));
    ASSERT_EQ(Load(db, RUZDataBase::kLLE, 0, data), 0);
    const reg_info& s = *db.Loaded()[0];
    EXPECT_EQ(s.dataType, 7);
    EXPECT_DOUBLE_EQ(s.P[0], 101.325) << "pressure 0 is one atmosphere";
    EXPECT_NEAR(s.x[0][0], 0.01, 1e-15);
    EXPECT_NEAR(s.x2[0][0], 0.98, 1e-15);
    EXPECT_NEAR(s.x2[0][1], 0.02, 1e-15);

    const std::vector<LLESet> he = {
        {42, 201, {kEthane, kMethane, kEmpty}, {{298.15, 101.325, -450.0, 0.4, 0.0}}}};
    auto [hIndex, hData] = LLEFiles(he);
    ReadIndex(db, RUZDataBase::kHE, hIndex);
    db.SetComponentList(Components({kMethane, kEthane}));
    ASSERT_EQ(Load(db, RUZDataBase::kHE, 0, hData), 0);
    const reg_info& h = *db.Loaded()[1];
    EXPECT_EQ(h.dataType, 11);
    EXPECT_DOUBLE_EQ(h.HE[0], -450.0);
    EXPECT_NEAR(h.x[0][1], 0.4, 1e-15) << "ethane's column";
}

TEST_F(RUZDataBaseTest, DamagedFilesReadWhatFitsAndAddNothingHalfRead) {
    const std::vector<VLESet> sets = {{1, 2, kMethane, kEthane, 300.0, {"note"}, {{300.0, 10.0, 0.5, 0.0}}},
                                      {2, 2, kMethane, kEthane, 300.0, {}, {{300.0, 20.0, 0.5, 0.0}}}};
    auto [index, data] = VLEFiles(sets);
    RUZDataBase db;
    // An index that promises more records than it holds keeps the whole ones.
    std::string longer = index;
    longer[4] = 9;
    ReadIndex(db, RUZDataBase::kVLE, longer.substr(0, longer.size() - 5));
    EXPECT_EQ(db.Count(RUZDataBase::kVLE), 1);
    ReadIndex(db, RUZDataBase::kVLE, index);
    ASSERT_EQ(db.Count(RUZDataBase::kVLE), 2);
    db.SetComponentList(Components({kMethane, kEthane}));
    // A set cut short, a note longer than the file, an offset past its end.
    EXPECT_EQ(Load(db, RUZDataBase::kVLE, 1, data.substr(0, data.size() - 8)), -4);
    std::string badNote = data;
    badNote[0] = 0x7f;
    EXPECT_EQ(Load(db, RUZDataBase::kVLE, 0, badNote), -4);
    EXPECT_EQ(Load(db, RUZDataBase::kVLE, 1, data.substr(0, 4)), -4);
    EXPECT_EQ(Load(db, RUZDataBase::kVLE, 5, data), -4) << "no such entry";
    EXPECT_EQ(db.Loaded().Count(), 0);
}

TEST_F(RUZDataBaseTest, IndexesAndSetsFromTheExecutableDirectory) {
    RUZDataBase db;
    db.SetComponentList(Components({kMethane, kEthane}));
    // No files: each index is missing, the last one named; nothing loads,
    // and nothing is printed on standard output.
    ::testing::internal::CaptureStdout();
    EXPECT_STREQ(db.LoadIndexes(), "bcdhe.the");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(db.AllIndexesLoaded());
    EXPECT_EQ(db.Count(RUZDataBase::kVLE), kEmpty);
    EXPECT_EQ(db.ReadVLEIndex(), -3);

    const std::vector<VLESet> sets = {{3, 2, kMethane, kEthane, 300.0, {}, {{300.0, 10.0, 0.5, 0.0}}}};
    auto [index, data] = VLEFiles(sets);
    ruzgen::WriteFile(host.ExeDir() + "bcdxy.the", index);
    ruzgen::WriteFile(host.ExeDir() + "bcdxy.thd", data);
    ruzgen::WriteFile(host.ExeDir() + "bcdxx.the", LLEFiles({}).first);
    ruzgen::WriteFile(host.ExeDir() + "bcdhe.the", LLEFiles({}).first);
    plat::HostLog().Clear();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(db.LoadIndexes(), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(db.AllIndexesLoaded());
    EXPECT_EQ(db.Count(RUZDataBase::kVLE), 1);
    db.BuildAvailableDataSetList();
    ASSERT_EQ(db.Available().Count(), 1);
    db.Available()[0]->selected = 1;
    EXPECT_EQ(db.LoadSelectedDataSets().Count(), 1);
    EXPECT_EQ(db.LoadDataSet(0, RUZDataBase::kLLE), -4) << "the LLE table has no entry 0";
}
