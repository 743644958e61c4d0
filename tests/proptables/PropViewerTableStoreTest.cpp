// The property table in the case file: records of every version (1 to 5,
// and the cases of builds before versioned records) written here by a small
// writer that follows the record's layout, a table stored and recalled, the
// legacy container, and damaged records.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "MethaneTable.h"
#include "bramcore/CaseManager.h"
#include "bramcore/ExpMgrView.h"
#include "nexum/BinaryFile.h"
#include "nexum/Document.h"
#include "nexum/Variables.h"
#include "streams/PropertyViewer.h"
#include "streams/StreamCase.h"
#include "support/HostVariables.h"
#include "support/SavedBuild.h"

using namespace streamtest;

namespace {

constexpr int kNc = 1;  // one component: methane

// What the writer puts in a table record.
struct TableRecord {
    int version = 5;
    bool versioned = true;
    int32_t choice = FenwixEnums::SpeedOfSound;
    std::vector<std::pair<int, std::string>> properties = {{FenwixEnums::SpeedOfSound, "Speed of Sound"},
                                                           {FenwixEnums::Density, "Density"}};
    uint32_t gridRows = 1;  // the stored count; one row is written
};

struct Writer {
    BinaryFile f{"", "rec", BinaryFile::Tagged};
    bool versioned = true;

    Writer() { EXPECT_TRUE(f.OpenInMemory()); }
    void Version() {
        if (versioned) f.WriteInt(1);
    }
    void Variable(int unit, int kind, double upper, double lower, int steps, int mode) {
        Version();
        f.WriteInt(unit);
        f.WriteInt(kind);
        f.WriteInt(0);
        f.WriteDouble(upper);
        f.WriteDouble(lower);
        f.WriteInt(steps);
        f.WriteInt(mode);
    }
    // A point of one component: the phase record, then one vector per
    // property without a cache slot (and the density of older builds).
    void Point(int phase, double T, double P) {
        f.WriteInt(kNc);
        f.WriteInt(0);
        Version();
        PhaseInfo ph(kNc, 1);
        ph.SetPhaseType(phase);
        ph.SetTemperature(T);
        ph.SetPressure(P);
        ph.GetComposition()[0] = 1.0;
        ph.PhaseProperty(FenwixEnums::Density, 1.5);
        ph.StoreClassData(f);
        for (int k = 0; k < PropTablePoint::kProperties; ++k) {
            const bool vector = PhaseInfo::PropIdx(static_cast<FenwixEnums::MajorProperty>(k)) < 0 ||
                                k == FenwixEnums::Zfactor;
            if (vector || (!versioned && k == FenwixEnums::Density)) f.WriteDouble(0.5);
        }
    }
    // A row of points at 20 C and P (the key row holds no pressure: it is the X axis).
    void Row(int points, double P = 100.0) {
        Version();
        f.WriteByte(0);
        for (int i = 0; i < points; ++i) Point(i == 0 ? 10 : 0, 20.0, P);
    }
    void Values(std::initializer_list<int> numbers) {
        f.WriteUInt(numbers.size());
        for (int n : numbers) {
            f.WriteInt(10);
            f.WriteInt(0);
            f.WriteInt(n);
            f.WriteByte(0);
        }
    }
};

// A table of methane: temperature fixed at 20 C, pressure 100 to 300 kPa in
// 3 steps, one stored row, the key row, two columns and a plot data set.
std::string WriteTable(const TableRecord& r) {
    Writer w;
    w.versioned = r.versioned;
    BinaryFile& f = w.f;
    if (r.version < 3) Viewable::StorePointer(f, nullptr);  // the old container
    Viewable::StorePointer(f, nullptr);
    Viewable::StorePointer(f, nullptr);
    f.WriteUInt(r.properties.size());
    for (const auto& p : r.properties) {
        w.Version();
        w.Variable(65, 6, kEmpty, kEmpty, 20, 2);
        f.WriteInt(p.first);
        f.WriteByte(0);
        f.WriteText(Text(p.second.c_str()));
    }
    f.WriteInt(r.choice);
    f.WriteInt(0);   // basis
    f.WriteInt(10);  // current phase
    f.WriteInt(0);   // current column
    // The grid.
    w.Version();
    w.Variable(1, 0, 20.0, 20.0, 10, 1);
    w.Variable(2, 1, 300.0, 100.0, 3, 3);
    w.Variable(21, 3, kEmpty, kEmpty, 20, 2);
    w.Variable(65, 2, kEmpty, kEmpty, 20, 2);
    const uint8_t presence[11] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    f.Write(presence, 11);
    f.WriteInt(1);
    f.WriteUInt(r.gridRows);
    f.WriteInt(2);
    w.Row(2);
    f.WriteUInt(1);
    w.Variable(65, 4, kEmpty, kEmpty, 20, 2);
    f.WriteUInt(0);
    // The table's view.
    f.WriteText(Text("notes"));
    f.WriteByte(0);
    f.WriteInt(2);
    f.WriteInt(-32767);
    f.WriteInt(0);
    w.Row(1, kEmpty);
    w.Values({1, 2});
    w.Values({5});
    f.WriteUInt(1);
    f.WriteInt(2);
    w.Row(2);
    f.WriteInt(0);
    f.WriteUInt(0);
    if (r.version >= 4) {
        Viewable::StorePointer(f, nullptr);
        Viewable::StorePointer(f, nullptr);
    }
    if (r.version >= 5) f.WriteInt(0);
    return f.MemoryContents();
}

// A table as the case file builds it before reading its record, on the
// package when one is given.
std::unique_ptr<PropViewerTable> Recalled(FluidPackage* fp) {
    ObjectInstanceInfo info;
    info.type = PropViewTableObject;
    info.name = "table";
    auto t = std::make_unique<PropViewerTable>(info);
    if (fp) t->SetFluidPackage(fp, 0);
    return t;
}

class PropViewerTableStoreTest : public StreamCase {
protected:
    FluidPackage* Methane() {
        FluidPackage* fp = Package({kMethane});
        EXPECT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
        return fp;
    }
};

}  // namespace

TEST_F(PropViewerTableStoreTest, EveryVersionIsRead) {
    FluidPackage* fp = Methane();
    struct Case {
        int version;
        bool versioned;
    };
    for (const Case& c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{4, true}, Case{5, true},
                          Case{2, false}, Case{5, false}}) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << (c.versioned ? "" : ", build 3000"));
        TableRecord r;
        r.version = c.version;
        r.versioned = c.versioned;
        const std::string bytes = WriteTable(r);
        // The build the case was stored with; 3000 comes before versioned records.
        testsupport::SavedBuild build(c.versioned ? 5000 : 3000);
        auto t = Recalled(fp);
        plat::HostLog().Clear();
        ASSERT_TRUE(Recall(*t, bytes, c.version));
        // A stored choice of the speed of sound reads as no choice.
        EXPECT_EQ(t->PropertyChoice(), 0);
        EXPECT_EQ(t->Notes(), Text("notes"));
        EXPECT_EQ(t->XVariable(), 2);
        ASSERT_EQ(t->Grid().RowCount(), 1u);
        // The stored row in the table's layout: the bulk and the vapour at
        // 20 C and 100 kPa, the chosen density as written.
        const PropTableRow row = t->Grid().Row(0);
        ASSERT_EQ(row.points.size(), 2u);
        EXPECT_EQ(row.points[0]->GetPhaseType(), 10);
        EXPECT_EQ(row.points[1]->GetPhaseType(), FenwixEnums::Vapour);
        EXPECT_EQ(row.points[0]->GetTemperature(), 20.0);
        EXPECT_EQ(row.points[1]->GetPressure(), 100.0);
        EXPECT_EQ(row.points[1]->RefValue(FenwixEnums::Density, 0), 1.5);
        EXPECT_EQ(t->Grid().Compositions().size(), 1u);
        EXPECT_EQ(t->Status(), 0);
        EXPECT_TRUE(t->RecallFixUp(c.version));
        // The speed of sound is reported and removed; the table is
        // calculated again with what is left.
        ASSERT_EQ(plat::HostLog().Count(plat::LogKind::Error, "PropertyNotSupportError"), 1);
        for (const plat::LogEntry& e : plat::HostLog().Entries()) {
            if (e.key != "PropertyNotSupportError") continue;
            EXPECT_EQ(std::get<std::string>(e.args.at(0)), "Speed of Sound");
        }
        ASSERT_EQ(t->Selected().size(), 1u);
        EXPECT_EQ(t->Selected()[0]->PlainName(), Text("Density"));
        EXPECT_EQ(t->Grid().RowCount(), 3u);
        EXPECT_EQ(t->Grid().Compositions()[0]->Name(), Text("Methane"));
        // Variables 0-3, methane, density: the columns and the data set find theirs.
        ASSERT_EQ(t->DataSets().size(), 1u);
        EXPECT_EQ(t->DataSets()[0].variable, t->Grid().GetVariable(5));
        ASSERT_EQ(t->Columns().size(), 6u);
        EXPECT_EQ(t->Columns()[2].variable, &t->Grid().PressureVar());
        EXPECT_EQ(t->Status(), 0);
        EXPECT_EQ(t->Displayed().size(), 3u);
    }
}

TEST_F(PropViewerTableStoreTest, CalculatedTableRoundTrips) {
    FluidPackage* fp = Methane();
    PropViewerTable t(nullptr, Text("table"));
    t.SetFluidPackage(fp, 1);
    ASSERT_TRUE(MethaneTable(t));
    testsupport::Specify(t, ":Enum.305.0", 5);
    testsupport::Specify(t, ":Enum.306.0", 0);
    t.SpecifyText(VarDescription(Text("Notes.400")), Text("methane at 20 C"));
    ASSERT_EQ(t.Status(), 0);
    ASSERT_EQ(t.Grid().RowCount(), 3u);

    BinaryFile out("", "rec", BinaryFile::Tagged);
    ASSERT_TRUE(out.OpenInMemory());
    ASSERT_TRUE(t.StoreClassData(out));
    auto r = Recalled(fp);
    ASSERT_TRUE(Recall(*r, out.MemoryContents(), 5));
    ASSERT_TRUE(r->RecallFixUp(5));
    EXPECT_EQ(testsupport::TextOf(*r, "Notes.400"), Text("methane at 20 C"));
    EXPECT_EQ(r->Status(), 0);
    EXPECT_EQ(r->XVariable(), 2);
    ASSERT_EQ(r->Grid().RowCount(), 3u);
    ASSERT_EQ(r->DataSets().size(), 1u);
    EXPECT_EQ(r->DataSets()[0].phase, 0);
    for (int j = 0; j < 3; ++j)
        for (const char* path : {":ExtraData.311.0.%d", ":ExtraData.311.2.%d.0", ":ExtraData.310.1.%d"}) {
            const VarDescription vd(Text::Format(path, j));
            EXPECT_EQ(r->Value(vd), t.Value(vd)) << path << " " << j;
        }
    EXPECT_GT(testsupport::Value(*r, ":ExtraData.311.2.2.0"), 0.0);

    // Every cut of the compact record fails without reading past its end.
    const std::string bytes = out.MemoryContents();
    for (size_t n = 0; n < bytes.size(); ++n) {
        auto cut = Recalled(fp);
        EXPECT_FALSE(Recall(*cut, bytes.substr(0, n), 5)) << n;
    }
}

TEST_F(PropViewerTableStoreTest, DamagedRecordsFailWithoutHarm) {
    FluidPackage* fp = Methane();
    const std::string bytes = WriteTable(TableRecord{});
    // Every cut of the record fails; nothing is read past its end.
    for (size_t n = 0; n < bytes.size(); ++n) {
        auto t = Recalled(fp);
        EXPECT_FALSE(Recall(*t, bytes.substr(0, n), 5)) << n;
    }
    // A row count beyond what the file can hold fails before any row is made.
    TableRecord huge;
    huge.gridRows = 0xFFFFFFF0u;
    auto t = Recalled(fp);
    EXPECT_FALSE(Recall(*t, WriteTable(huge), 5));
    EXPECT_EQ(t->Grid().RowCount(), 0u);
}

TEST_F(PropViewerTableStoreTest, LegacyContainerIsReadAndDropped) {
    BinaryFile f("", "rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    f.WriteInt(2);
    for (int i = 0; i < 3; ++i) Viewable::StorePointer(f, nullptr);
    const std::string bytes = f.MemoryContents();
    ObjectInstanceInfo info;
    info.type = PropertyViewerObject;
    info.name = "viewer";
    auto* viewer = new PropertyViewer(info);
    EXPECT_FALSE(viewer->ShouldStore());
    BinaryFile in("", "rec", BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(bytes));
    ASSERT_TRUE(viewer->RecallClassData(in));
    EXPECT_EQ(viewer->Count(), 2);
    EXPECT_TRUE(viewer->RecallFixUp());
    EXPECT_EQ(viewer->Count(), 0);
    EXPECT_TRUE(viewer->ToBeDeleted());
    EXPECT_EQ(plat::DeleteMarkedObjects(), 1);

    // A count beyond the record, or a cut record, fails.
    for (const std::string& bad : {bytes.substr(0, bytes.size() - 1), std::string()}) {
        PropertyViewer v(info);
        BinaryFile b("", "rec", BinaryFile::Tagged);
        ASSERT_TRUE(b.OpenInMemory(bad));
        EXPECT_FALSE(v.RecallClassData(b));
    }
}

// A table of a version before 3 lived in the old container: at its fix-up
// it joins the case's feature manager as a "PropertyTable".
TEST_F(PropViewerTableStoreTest, OldTableJoinsTheFeatureManager) {
    FluidPackage* fp = Methane();
    Document doc;
    ObjectInstanceInfo info;
    info.type = PropViewTableObject;
    info.name = "old";
    info.owner = &doc;
    info.document = &doc;
    auto* t = new PropViewerTable(info);
    doc.Own(t);
    t->SetFluidPackage(fp, 0);
    TableRecord r;
    r.version = 2;
    ASSERT_TRUE(Recall(*t, WriteTable(r), 2));
    ASSERT_TRUE(t->RecallFixUp(2));
    ExpMgrView* manager = CaseFeatureManager(&doc);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(t->OwnerViewable(), manager);
    ASSERT_EQ(manager->NumberOfExperiments(), 1);
    EXPECT_EQ(manager->Experiment(0), t);
    EXPECT_EQ(manager->FeatureName(0), Text("PropertyTable"));
    doc.Close();
}
