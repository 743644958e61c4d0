// The stream's case record: every version still read (written here by a
// small writer that follows the record's layout), and damaged records.
#include "StreamCase.h"
#include "flash/EnvelopeControl.h"
#include "flash/FlashInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Plots.h"
#include "streams/StreamManager.h"
#include "support/HostVariables.h"

namespace streamtest {
namespace {

struct RecordSpec {
    int version = 7;
    std::string statusText = "IncompleteQuarnStream";
    std::string reason;  // item 29, from version 7
    int32_t phases = 2;
    uint32_t nc = 2;
    bool rows = true;
    int32_t singlePhaseType = 0;
    int inManager = 1;
    FlashInfo* flash = nullptr;  // written as item 10 when given
};

// Items 1 to 28 of a stream record of the given version: two phase records,
// two components, no flash record, no flash settings, a pending feed.
void WriteRecordTo(BinaryFile& f, const RecordSpec& r) {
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
    f.WriteInt(r.flash ? 1 : 0);
    if (r.flash) r.flash->StoreClassData(f);
    f.WriteByte(0);  // no flash settings
    f.WriteInt(3);   // phase count
    if (r.version > 2) f.WriteInt(2);
    f.WriteInt(1);
    const double pending[5] = {kEmpty, 500.0, 300.0, kEmpty, kEmpty};
    f.Write(pending, 5);
    f.WriteByte(0);
    f.WriteByte(r.inManager);
    f.WriteByte(1);
    Viewable::StorePointer(f, nullptr);
    f.WriteInt(0);
    f.WriteText(Text(r.statusText));
    f.WriteInt(r.singlePhaseType);
    f.WriteInt(0);
    f.WriteByte(1);
    Viewable::StorePointer(f, nullptr);
    if (r.version > 3) {
        EnvelopeControl c(nullptr, 0, 0, 123.0, 0.25, 4, 1e-12, 1e-12, 80, 0.2);
        c.Store(f);
    }
    if (r.version > 4) Viewable::StorePointer(f, nullptr);
    if (r.version > 6) f.WriteText(Text(r.reason));
}

std::string WriteRecord(const RecordSpec& r) {
    BinaryFile f("", "rec", BinaryFile::Tagged);
    EXPECT_TRUE(f.OpenInMemory());
    WriteRecordTo(f, r);
    return f.MemoryContents();
}

std::unique_ptr<QuarnStream> Recalled() {
    ObjectInstanceInfo info;
    info.type = QuarnStreamObject;
    return std::make_unique<QuarnStream>(info);
}

class StreamRecordTest : public StreamCase {};

TEST_F(StreamRecordTest, EveryVersionStillRead) {
    for (int version : {2, 3, 4, 5, 6, 7}) {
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
    ASSERT_TRUE(Recall(*back, f.MemoryContents(), 7));
    ASSERT_NE(back->GetPendingFeed(), nullptr);
    EXPECT_EQ(back->GetPendingFeed()->pressure, 700.0);
    EXPECT_EQ(back->SpecFlag(2), s->SpecFlag(2));

    // A record without display compositions: item 5 is 0 and the feed flows follow at once.
    RecordSpec none;
    none.rows = false;
    auto bare = Recalled();
    ASSERT_TRUE(Recall(*bare, WriteRecord(none), 7));
    EXPECT_EQ(bare->DisplayComposition(0, 0), kEmpty);
    EXPECT_EQ(bare->FeedMoleFlow(), 10.0);
}

// From version 7 the record keeps why the flash failed; an older failed
// stream gives the plain failure, and a reason is shown only with a failure.
TEST_F(StreamRecordTest, FlashFailureReasonRecalledFromVersion7) {
    struct Case {
        int version;
        std::string statusText, reason, shown;
    };
    const std::string plain = FindString(Text("QuarnFlashFailed")).str();
    const std::string because = FormattedText(Text("QuarnFlashFailedBecause"), "no dew point").str();
    const std::vector<Case> cases = {
        {7, "QuarnFlashFailed", "no dew point", because},
        {7, "QuarnFlashFailed", "", plain},
        {6, "QuarnFlashFailed", "", plain},
        {7, "SolvedQuarnStream", "no dew point", FindString(Text("SolvedQuarnStream")).str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.statusText + " / " + c.reason);
        RecordSpec spec;
        spec.version = c.version;
        spec.statusText = c.statusText;
        spec.reason = c.reason;
        auto s = Recalled();
        ASSERT_TRUE(Recall(*s, WriteRecord(spec), c.version));
        EXPECT_EQ(s->ErrorText().str(), c.shown);
    }
}

TEST_F(StreamRecordTest, DamagedRecordsFailWithoutACrash) {
    const std::string whole = WriteRecord(RecordSpec());
    for (size_t n = 0; n < whole.size(); ++n) {
        auto s = Recalled();
        EXPECT_FALSE(Recall(*s, whole.substr(0, n), 7)) << n;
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
        EXPECT_FALSE(Recall(*s, bytes, 7)) << b.phases << " " << b.nc;
    }
}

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

// Reads items 1 to 4 of a stream record; the file then stands at item 5.
void SkipToItem5(BinaryFile& f) {
    Text text;
    int32_t v = 0;
    ASSERT_TRUE(f.ReadText(text));
    for (int k = 0; k < 9 + 2; ++k) ASSERT_TRUE(f.ReadInt(v));
}

// What a stream writes for its display compositions: item 5 as a flag, then
// item 6 (the component count) and item 7 (the rows) only when the flag is 1,
// and no rows when the count is not known.
TEST_F(StreamRecordTest, DisplayCompositionsWrittenOnlyWhenPresent) {
    // A stream recalled from a record without display compositions has none.
    RecordSpec none;
    none.rows = false;
    auto bare = Recalled();
    ASSERT_TRUE(Recall(*bare, WriteRecord(none), 7));
    // A stream without a fluid package has rows of unknown length.
    auto unbound = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    unbound->SetFeedMoleFlow(10.0);
    ASSERT_EQ(unbound->NumberOfComponents(), -32767);

    struct Case {
        const char* what;
        QuarnStream* stream;
        int item5;
    } cases[] = {{"no display compositions", bare.get(), 0}, {"unknown component count", unbound.get(), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryFile out("", "rec", BinaryFile::Tagged);
        ASSERT_TRUE(out.OpenInMemory());
        ASSERT_TRUE(c.stream->StoreClassData(out));
        BinaryFile in("", "rec", BinaryFile::Tagged);
        ASSERT_TRUE(in.OpenInMemory(out.MemoryContents()));
        SkipToItem5(in);
        uint8_t present = 9;
        ASSERT_TRUE(in.ReadByte(present));
        EXPECT_EQ(present, c.item5);
        if (present) {
            uint32_t nc = 99;
            ASSERT_TRUE(in.ReadUInt(nc));
            EXPECT_EQ(nc, 0u);
        }
        // Item 8 follows at once: the feed mole flow.
        double flow = 0.0;
        ASSERT_TRUE(in.ReadDouble(flow));
        EXPECT_EQ(flow, 10.0);
        // Read back, every row of an unknown count is empty.
        auto back = Recalled();
        ASSERT_TRUE(Recall(*back, out.MemoryContents(), 7));
        EXPECT_EQ(back->DisplayComposition(0, 0), kEmpty);
        EXPECT_EQ(back->FeedMoleFlow(), 10.0);
    }
}

// A case of the first version: the manager stored no list, and the streams
// stored version-1 records (no lumped phase count, no envelope settings, no
// plot). The whole case file is written here: header, object table, and per
// object its level chunks (the root level: page, view, stored and owned flags).
std::string FirstVersionCase() {
    BinaryFile f("", "v1.cas", BinaryFile::Tagged);
    EXPECT_TRUE(f.OpenInMemory());
    struct Entry {
        uint32_t id;
        const char* type;
        uint32_t owner;
        const char* name;
        int inManager;
    } entries[] = {{1, "StreamManagerObject", 0, "Streams", 0},
                   {2, "QuarnStreamObject", 1, "Joined", 1},
                   {3, "QuarnStreamObject", 1, "Apart", 0},
                   {4, "QuarnStreamObject", 1, "AlsoJoined", 1}};
    WriteCaseHeader(f, 4);
    for (const Entry& e : entries) WriteObjectEntry(f, e.id, e.type, e.owner, e.name);
    for (const Entry& e : entries) {
        const bool stream = e.id != 1;
        f.WriteUInt(e.id);
        f.WriteUInt(stream ? 3 : 2);
        WriteRootLevel(f, true);
        if (stream) {
            WriteLevel(f, "FluidPackageDependentObject", 1, [&] { Viewable::StorePointer(f, nullptr); });
            WriteLevel(f, "QuarnStreamObject", 1, [&] {
                RecordSpec spec;
                spec.version = 1;
                spec.inManager = e.inManager;
                WriteRecordTo(f, spec);
            });
        } else {
            WriteLevel(f, "StreamManagerObject", 1);
        }
    }
    return f.MemoryContents();
}

TEST_F(StreamRecordTest, FirstVersionManagerGetsAFreshListThatItsStreamsJoin) {
    BinaryFile file("", "v1.cas", BinaryFile::Tagged);
    ASSERT_TRUE(file.OpenInMemory(FirstVersionCase()));
    ASSERT_TRUE(plat::CaseFile::Load(*Doc(), file)) << host.Output();
    auto* manager = dynamic_cast<StreamManager*>(Doc()->GetManager("StreamManager"));
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->GetList(), nullptr);
    EXPECT_EQ(StreamManager::GlobalQuarnStreams, manager->GetList());
    // The streams whose in-manager flag is set joined, in case order.
    ASSERT_EQ(manager->NumberofStreams(), 2);
    EXPECT_EQ(StreamManager::GetStream(0)->GetName().str(), "Joined");
    EXPECT_EQ(StreamManager::GetStream(1)->GetName().str(), "AlsoJoined");
    EXPECT_EQ(manager->FindStreamMatch("Apart"), -1);
    for (int i = 0; i < 2; ++i) {
        QuarnStream* s = StreamManager::GetStream(i);
        // Before version 3 the lumped phase count is the phase count, and the
        // envelope settings keep their defaults.
        EXPECT_EQ(s->PhaseCount(), 3);
        EXPECT_EQ(s->LumpedPhaseCount(), 3);
        EXPECT_EQ(s->GetEnvelopeControl()->m_initialStep, 250.0);
        EXPECT_EQ(s->GetEnvelopeControl()->m_maxPoints, 60);
        EXPECT_EQ(s->GetPlot(), nullptr);
        EXPECT_EQ(s->StoredText().str(), "note");
    }
    EXPECT_TRUE(plat::HostLog().ExpectErrors({})) << host.Output();
    // Saved again, the case stores the list with the manager (version 2) and
    // loads with the same members.
    ASSERT_TRUE(Run("case save again.cas\ncase load again.cas\n")) << host.Output();
    manager = dynamic_cast<StreamManager*>(Doc()->GetManager("StreamManager"));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(StreamManager::GlobalQuarnStreams, manager->GetList());
    ASSERT_EQ(manager->NumberofStreams(), 2);
    EXPECT_EQ(StreamManager::GetStream(1)->GetName().str(), "AlsoJoined");
}

// What a stream's record carries, taken before the save and after the load.
struct Snapshot {
    std::vector<int> flags;
    int basis = -1, phases = -1, phaseCount = -1, lumped = -1;
    std::vector<double> display, flows, settings;
    std::string status;

    static Snapshot Of(QuarnStream& s) {
        Snapshot n;
        for (int k = 0; k < 9; ++k) n.flags.push_back(s.SpecFlag(k));
        n.basis = s.GetBasis();
        n.phases = s.NumberOfPhases();
        n.phaseCount = s.PhaseCount();
        n.lumped = s.LumpedPhaseCount();
        for (int p = 0; p <= n.phases; ++p)
            for (int i = 0; i < 2; ++i) n.display.push_back(s.DisplayComposition(p, i));
        n.flows = {s.FeedMoleFlow(), s.FeedMassFlow(), s.FeedLiqVolFlow()};
        const EnvelopeControl* c = s.GetEnvelopeControl();
        n.settings = {c->m_initialStep, c->m_maxStep, c->m_residualTol, c->m_stepTol,
                      double(c->m_targetIterations), double(c->m_maxPoints), c->m_compositionStep,
                      double(c->m_exclude19), double(c->m_startFromPhases)};
        n.status = s.StatusText().str();
        return n;
    }
};

TEST_F(StreamRecordTest, SolvedStreamRoundTripsThroughTheCase) {
    ASSERT_TRUE(Run(R"(
build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.202
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
send fp "AddId 3"
send fp "AddId 5"
build StreamManager sm
attachnew sm QuarnStream.200 "Feed" f
attachnew sm QuarnStream.200 "Product" p
set f :ExtraData.301.0 0.4
set f :ExtraData.301.1 0.6
send f "AcceptComp"
set f :Choice.303 1
set f :Pressure.300.0 500
set f :Temperature.300.0 26.85
set f :MolarFlow.300.0 10
# The property framework has no surface-tension model here; that is said once.
log clear
set f :Choice.300 1
set f :Pressure.303 300
set f :Number.304 80
set f :Number.305 0.4
set f :Flag.306 1
attach p QuarnStream.301 f
set p :Choice.306 1
genmsg f 6 QnStreamPlot
expect noerror
)")) << host.Output();
    auto* f = dynamic_cast<QuarnStream*>(host.Alias("f"));
    ASSERT_NE(f, nullptr);
    const Snapshot saved = Snapshot::Of(*f);
    ASSERT_EQ(saved.status, "SolvedQuarnStream");
    ASSERT_EQ(saved.phaseCount, 3);
    ASSERT_EQ(saved.basis, 1);
    ASSERT_EQ(saved.flags, (std::vector<int>{0, 1, 1, 0, 0, 1, 1, 0, 0}));
    ASSERT_NE(f->GetPlot(), nullptr);
    const std::string legend1 = f->GetPlot()->DataSet(1)->Legend().str();
    // One equation of state for both phases: the package says so, and the
    // envelope runs through the critical point.
    ASSERT_EQ(f->GetFluidPackage()->GetPropertyPackage()->GetLVSameFormulation(), 0);
    const int savedRows = testsupport::Length(*f, ":Temperature.306.[]");

    ASSERT_TRUE(Run("case save rt.cas\ncase load rt.cas\nexpect noerror\n")) << host.Output();
    f = dynamic_cast<QuarnStream*>(host.Alias("f"));
    auto* p = dynamic_cast<QuarnStream*>(host.Alias("p"));
    ASSERT_NE(f, nullptr);
    ASSERT_NE(p, nullptr);
    const Snapshot back = Snapshot::Of(*f);
    EXPECT_EQ(back.flags, saved.flags);
    EXPECT_EQ(back.basis, saved.basis);
    EXPECT_EQ(back.phases, saved.phases);
    EXPECT_EQ(back.phaseCount, saved.phaseCount);
    EXPECT_EQ(back.lumped, saved.lumped);
    EXPECT_EQ(back.display, saved.display);
    EXPECT_EQ(back.flows, saved.flows);
    EXPECT_EQ(back.settings, saved.settings);
    EXPECT_EQ(back.status, saved.status);
    // The copy source (its phase index is not part of the record).
    EXPECT_EQ(p->AttachedObject(VarDescription(":QuarnStream.301")), f);
    // The recall traced nothing: the stream holds its envelope as current,
    // and the first read of its points traces it.
    EXPECT_FALSE(f->IsEnvelopeOutOfDate());
    EXPECT_EQ(f->GetEnvelopeInfo(), nullptr);
    const int rows = testsupport::Length(*f, ":Temperature.306.[]");
    ASSERT_NE(f->GetEnvelopeInfo(), nullptr);
    EXPECT_GT(rows, 10);
    // The recalled package describes both phases alike again, so the same
    // envelope is traced.
    EXPECT_EQ(f->GetFluidPackage()->GetPropertyPackage()->GetLVSameFormulation(), 0);
    EXPECT_EQ(rows, savedRows);
    // The plot came back with the stream: its data sets and legends, and the
    // plot message answers with it.
    TwoDimPlot* plot = f->GetPlot();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->OwnerViewable(), f);
    ASSERT_EQ(plot->DataSetCount(), 3);
    EXPECT_EQ(plot->DataSet(1)->Legend().str(), legend1);
    EXPECT_EQ(plot->DataSet(3)->attrib.pointSymbol, 101);
    EXPECT_EQ(plot->Title().str().rfind("P-T envelope of ", 0), 0u) << plot->Title().str();
    MessageInfo info;
    info.kind = 6;
    info.text = "QnStreamPlot";
    ASSERT_TRUE(f->GenMessage(info));
    EXPECT_EQ(info.object, plot);
    EXPECT_EQ(plat::EvaluatePlot(plot).size(), 3u);
    // The stream without a plot recalls none.
    EXPECT_EQ(p->GetPlot(), nullptr);
}

// Display rows read for another component count than the package's are
// rebuilt at the fix-up (every entry empty) rather than read past their end;
// rows of the right length are kept.
TEST_F(StreamRecordTest, FixUpRebuildsDisplayRowsOfAnotherLength) {
    FluidPackage* fp = Package({kPropane, kButane});
    for (uint32_t nc : {1u, 2u, 3u}) {
        SCOPED_TRACE(nc);
        RecordSpec spec;
        spec.nc = nc;
        spec.inManager = 0;
        auto s = Recalled();
        ASSERT_TRUE(Recall(*s, WriteRecord(spec), 7));
        // The package as the case file's reading gives it: attached, not told.
        s->SetFluidPackage(fp, 0);
        EXPECT_TRUE(s->RecallFixUp());
        for (int p = 0; p <= 2; ++p)
            for (int i = 0; i < 2; ++i)
                EXPECT_EQ(s->DisplayComposition(p, i), nc == 2 ? 0.1 * (p + 1) : kEmpty) << p << " " << i;
        EXPECT_EQ(s->DisplayComposition(0, 2), kEmpty);
        // No flash record: nothing to trace an envelope from.
        EXPECT_EQ(s->GetEnvelopeInfo(), nullptr);
        s->SetFluidPackage(nullptr, 0);
    }
}

// A flash type outside its enumeration given through the host is refused:
// the stream keeps its type and its record still reads back.
TEST_F(StreamRecordTest, FlashTypeOutsideItsEnumerationIsNotTaken) {
    auto s = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    s->Specify(VarDescription(":Choice.303"), 7.0);
    for (double bad : {16.0, 99.0, -1.0}) {
        s->Specify(VarDescription(":Choice.303"), bad);
        EXPECT_EQ(s->Value(VarDescription(":Choice.303")), 7.0) << bad;
    }
    BinaryFile f("", "rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    ASSERT_TRUE(s->StoreClassData(f));
    auto back = Recalled();
    ASSERT_TRUE(Recall(*back, f.MemoryContents(), 7));
    EXPECT_EQ(back->Value(VarDescription(":Choice.303")), 7.0);
}

// A damaged case: the stream's record breaks off before it names its plot,
// and two plots were stored under it. The fix-up keeps one plot and deletes
// the other, so the closed case leaves nothing behind (the fixture fails on
// a leak).
TEST_F(StreamRecordTest, PlotsLeftUnnamedByADamagedRecordAreTakenAtTheFixUp) {
    BinaryFile f("", "damaged.cas", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    struct Entry {
        uint32_t id;
        const char* type;
        uint32_t owner;
    } entries[] = {{1, "QuarnStreamObject", 0}, {2, "TwoDimPlotNTWObject", 1}, {3, "TwoDimPlotNTWObject", 1}};
    WriteCaseHeader(f, 3);
    for (const Entry& e : entries) WriteObjectEntry(f, e.id, e.type, e.owner, e.id == 1 ? "Broken" : "Plot");
    for (const Entry& e : entries) {
        f.WriteUInt(e.id);
        f.WriteUInt(2);
        WriteRootLevel(f, e.id == 1);
        // The stream's record stops after its first item; the plots' are empty.
        WriteLevel(f, e.type, 6, [&] {
            if (e.id == 1) f.WriteText(Text("note"));
        });
    }
    BinaryFile in("", "damaged.cas", BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(f.MemoryContents()));
    ASSERT_TRUE(plat::CaseFile::Load(*Doc(), in));
    QuarnStream* stream = nullptr;
    int plots = 0;
    for (Viewable* v : Doc()->GetObjectManager()->Objects()) {
        if (v->IsA(QuarnStreamObject)) stream = dynamic_cast<QuarnStream*>(v);
        if (v->IsA(TwoDimPlotNTWObject)) ++plots;
    }
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(plots, 1);
    ASSERT_NE(stream->GetPlot(), nullptr);
    EXPECT_EQ(stream->GetPlot()->OwnerViewable(), stream);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "RecallClassDataFailed"));
}

// A flash record is kept only when it holds the phase records the stream
// counts (item 4); one of another size fails the recall and is dropped, so
// no later erase or solve meets a record without its phases (fuzz finding).
TEST_F(StreamRecordTest, FlashRecordOfAnotherSizeIsNotKept) {
    FluidPackage* fp = Package({kPropane, kButane});
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        FlashInfo record(fp->PropInfo(), n);
        RecordSpec spec;
        spec.flash = &record;
        auto s = Recalled();
        const bool ok = Recall(*s, WriteRecord(spec), 7);
        EXPECT_EQ(ok, n == 2);
        if (ok) {
            ASSERT_NE(s->GetFlashInfo(), nullptr);
            EXPECT_EQ(s->GetFlashInfo()->GetNumberOfPhases(), 2);
        } else {
            EXPECT_EQ(s->GetFlashInfo(), nullptr);
        }
        s->EraseCalculatedQuantities();
        // Without its package the recalled record cannot be fixed up.
        EXPECT_EQ(s->RecallFixUp(), !ok);
    }
}

}  // namespace
}  // namespace streamtest
