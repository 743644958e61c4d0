// The stream's case record: every version still read (written here by a
// small writer that follows the record's layout), and damaged records.
#include "StreamCase.h"
#include "flash/EnvelopeControl.h"
#include "nexum/BinaryFile.h"
#include "streams/StreamManager.h"

namespace streamtest {
namespace {

struct RecordSpec {
    int version = 6;
    int32_t phases = 2;
    uint32_t nc = 2;
    bool rows = true;
    int32_t singlePhaseType = 0;
};

// Items 1 to 28 of a stream record of the given version: two phase records,
// two components, no flash record, no flash settings, a pending feed.
std::string WriteRecord(const RecordSpec& r) {
    BinaryFile f("", "rec", BinaryFile::Tagged);
    EXPECT_TRUE(f.OpenInMemory());
    f.WriteText(Text("note"));
    for (int flag : {1, 1, 0, 0, 0, 1, 1, 0, 0}) f.WriteInt(flag);
    f.WriteInt(0);         // basis
    f.WriteInt(r.phases);  // number of phases
    f.WriteInt(r.rows ? 1 : 0);
    if (r.rows) {
        f.WriteUInt(r.nc);
        if (r.nc > 0)
            for (int p = 0; p <= r.phases; ++p) {
                std::vector<double> row(r.nc, 0.1 * (p + 1));
                f.Write(row.data(), r.nc);
            }
    }
    for (double v : {10.0, kEmpty, kEmpty}) f.WriteDouble(v);
    f.WriteInt(0);   // no flash record
    f.WriteByte(0);  // no flash settings
    f.WriteInt(3);   // phase count
    if (r.version > 2) f.WriteInt(2);
    f.WriteInt(1);
    const double pending[5] = {kEmpty, 500.0, 300.0, kEmpty, kEmpty};
    f.Write(pending, 5);
    f.WriteByte(0);
    f.WriteByte(1);
    f.WriteByte(1);
    Viewable::StorePointer(f, nullptr);
    f.WriteInt(0);
    f.WriteText(Text("IncompleteQuarnStream"));
    f.WriteInt(r.singlePhaseType);
    f.WriteInt(0);
    f.WriteByte(1);
    Viewable::StorePointer(f, nullptr);
    if (r.version > 3) {
        EnvelopeControl c(nullptr, 0, 0, 123.0, 0.25, 4, 1e-12, 1e-12, 80, 0.2);
        c.Store(f);
    }
    if (r.version > 4) Viewable::StorePointer(f, nullptr);
    return f.MemoryContents();
}

std::unique_ptr<QuarnStream> Recalled() {
    ObjectInstanceInfo info;
    info.type = QuarnStreamObject;
    return std::make_unique<QuarnStream>(info);
}

bool Recall(QuarnStream& s, const std::string& bytes, int version) {
    BinaryFile f("", "rec", BinaryFile::Tagged);
    if (!f.OpenInMemory(bytes)) return false;
    return s.RecallClassData(f, version);
}

class StreamRecordTest : public StreamCase {};

TEST_F(StreamRecordTest, EveryVersionStillRead) {
    for (int version : {2, 3, 4, 5, 6}) {
        SCOPED_TRACE(version);
        RecordSpec spec;
        spec.version = version;
        auto s = Recalled();
        ASSERT_TRUE(Recall(*s, WriteRecord(spec), version));
        EXPECT_EQ(s->StoredText().str(), "note");
        EXPECT_EQ(s->SpecFlag(2), 0);
        EXPECT_EQ(s->SpecFlag(6), 1);
        EXPECT_EQ(s->PhaseCount(), 3);
        // Up to version 2 the lumped count is the phase count.
        EXPECT_EQ(s->LumpedPhaseCount(), version <= 2 ? 3 : 2);
        EXPECT_DOUBLE_EQ(s->DisplayComposition(2, 1), 0.3);
        EXPECT_EQ(s->FeedMoleFlow(), 10.0);
        ASSERT_NE(s->GetPendingFeed(), nullptr);
        EXPECT_EQ(s->GetPendingFeed()->pressure, 500.0);
        EXPECT_TRUE(s->IsInManager());
        // Up to version 3 the envelope settings keep their defaults.
        EXPECT_EQ(s->GetEnvelopeControl()->m_initialStep, version <= 3 ? 250.0 : 123.0);
        EXPECT_EQ(s->GetEnvelopeControl()->m_maxPoints, version <= 3 ? 60 : 80);
    }
}

TEST_F(StreamRecordTest, StreamWithoutRowsWritesNoCountAndRoundTrips) {
    auto s = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    s->Pressure(700.0);
    BinaryFile f("", "rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    ASSERT_TRUE(s->StoreClassData(f));
    auto back = Recalled();
    ASSERT_TRUE(Recall(*back, f.MemoryContents(), 6));
    ASSERT_NE(back->GetPendingFeed(), nullptr);
    EXPECT_EQ(back->GetPendingFeed()->pressure, 700.0);
    EXPECT_EQ(back->SpecFlag(2), s->SpecFlag(2));

    // A record without display compositions: item 5 is 0 and the feed flows follow at once.
    RecordSpec none;
    none.rows = false;
    auto bare = Recalled();
    ASSERT_TRUE(Recall(*bare, WriteRecord(none), 6));
    EXPECT_EQ(bare->DisplayComposition(0, 0), kEmpty);
    EXPECT_EQ(bare->FeedMoleFlow(), 10.0);
}

TEST_F(StreamRecordTest, DamagedRecordsFailWithoutACrash) {
    const std::string whole = WriteRecord(RecordSpec());
    for (size_t n = 0; n < whole.size(); ++n) {
        auto s = Recalled();
        EXPECT_FALSE(Recall(*s, whole.substr(0, n), 6)) << n;
    }
    struct Bad {
        int32_t phases;
        uint32_t nc;
    } cases[] = {{99, 2}, {-1, 2}, {2, 100000000u}};
    for (const Bad& b : cases) {
        RecordSpec spec;
        spec.phases = b.phases;
        spec.nc = b.nc > 1000 ? 0 : b.nc;
        std::string bytes = WriteRecord(spec);
        if (b.nc > 1000) {
            // A count far beyond the rest of the record.
            BinaryFile f("", "rec", BinaryFile::Tagged);
            ASSERT_TRUE(f.OpenInMemory());
            f.WriteText(Text("note"));
            for (int k = 0; k < 9; ++k) f.WriteInt(1);
            f.WriteInt(0);
            f.WriteInt(b.phases);
            f.WriteInt(1);
            f.WriteUInt(b.nc);
            bytes = f.MemoryContents();
        }
        auto s = Recalled();
        EXPECT_FALSE(Recall(*s, bytes, 6)) << b.phases << " " << b.nc;
    }
}

}  // namespace
}  // namespace streamtest

namespace streamtest {

// A phase type outside its enumeration (769, found by the fuzzer) marks the
// record damaged instead of reaching the stream.
TEST_F(StreamRecordTest, PhaseTypeOutsideItsEnumerationIsRefused) {
    auto s = Recalled();
    RecordSpec spec;
    spec.singlePhaseType = 769;
    EXPECT_FALSE(Recall(*s, WriteRecord(spec), spec.version));
    spec.singlePhaseType = 9;
    auto t = Recalled();
    EXPECT_TRUE(Recall(*t, WriteRecord(spec), spec.version));
}

}  // namespace streamtest
