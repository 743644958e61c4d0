// The stream manager and the case's stream list: joining and leaving the
// list, names, host variables, and the manager's death while streams live.
#include "StreamCase.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "streams/StreamManager.h"

namespace streamtest {
namespace {

class StreamManagerTest : public StreamCase {};

TEST_F(StreamManagerTest, SameNamesGiveTheLaterIndexAndStreamsJoinAndLeave) {
    auto manager = std::make_unique<StreamManager>(nullptr, StreamManagerObject);
    EXPECT_EQ(StreamManager::GlobalQuarnStreams, manager->GetList());
    auto a = std::make_unique<QuarnStream>(manager.get(), QuarnStreamObject, false, true);
    auto b = std::make_unique<QuarnStream>(manager.get(), QuarnStreamObject, false, true);
    auto c = std::make_unique<QuarnStream>(manager.get(), QuarnStreamObject, false, false);
    a->SetName("Feed");
    // A user stream takes no name another one has; a case written before
    // names were kept apart may still hold two of one name.
    b->SetName("Feed");
    EXPECT_EQ(b->GetName().str(), "");
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "StreamNameTaken"));
    b->SetNameWithOutBroadcast("Feed");
    EXPECT_EQ(manager->NumberofStreams(), 2);
    EXPECT_EQ(manager->FindStreamMatch("Feed"), 1);
    EXPECT_EQ(manager->FindStreamMatch("Other"), -1);
    EXPECT_EQ(manager->AttachedName(a.get()).str(), "QuarnStream.201.1 (Feed)");
    EXPECT_EQ(manager->AttachedName(b.get()).str(), "QuarnStream.201.1 (Feed)");
    EXPECT_EQ(StreamManager::GetStream(0), a.get());
    EXPECT_EQ(StreamManager::GetStream(2), nullptr);
    EXPECT_EQ(StreamManager::GetStream(-1), nullptr);

    // The in-manager flag moves a stream in and out.
    c->Specify(VarDescription(":Flag.304"), 1.0);
    EXPECT_EQ(manager->NumberofStreams(), 3);
    EXPECT_EQ(StreamManager::GetStream(2), c.get());
    c->Specify(VarDescription(":Flag.304"), 0.0);
    EXPECT_EQ(manager->NumberofStreams(), 2);
    // A stream that dies leaves the list.
    a.reset();
    EXPECT_EQ(manager->NumberofStreams(), 1);
    EXPECT_EQ(StreamManager::GetStream(0), b.get());
    EXPECT_EQ(manager->FindStreamMatch("Feed"), 0);
}

TEST_F(StreamManagerTest, HostVariablesAndAttachNew) {
    auto manager = std::make_unique<StreamManager>(nullptr, StreamManagerObject);
    VarDescription streams(":QuarnStream.200");
    VarDescription one(":QuarnStream.200.0");
    DimInfo dims;
    manager->Dimensions(streams, dims);
    ASSERT_EQ(dims.Count(), 1);
    EXPECT_EQ(dims.Size(0), 0);
    EXPECT_EQ(manager->TextValue(VarDescription(":Text.200")).str(), "Streams");
    EXPECT_EQ(manager->Value(VarDescription(":Number.200")), 1.0);

    Viewable* made = manager->AttachNewObject(streams, "S1");
    ASSERT_NE(made, nullptr);
    std::unique_ptr<Viewable> owned(made);
    EXPECT_EQ(made->GetName().str(), "S1");
    EXPECT_EQ(manager->AttachedObject(one), made);
    EXPECT_EQ(manager->AttachedObject(VarDescription(":QuarnStream.200.1")), nullptr);
    AttachableObjects list;
    manager->GetAttachableObjects(streams, list);
    EXPECT_EQ(list.list.Count(), 1);
    EXPECT_EQ(list.flag, 1);
    // Another type builds nothing.
    const int before = manager->NumberofStreams();
    EXPECT_EQ(manager->AttachNewObject(VarDescription(":QnFluidPackage.200"), "P"), nullptr);
    EXPECT_EQ(manager->NumberofStreams(), before);
    // A name already given gets the first free number, and the user is told.
    std::unique_ptr<Viewable> twin(manager->AttachNewObject(streams, "S1"));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetName().str(), "S1 (2)");
    const plat::LogEntry* said = plat::HostLog().Last(plat::LogKind::Error, "StreamNameMadeUnique");
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(std::get<std::string>(said->args[1]), "S1 (2)");
    twin.reset();
    // Attaching never changes the list.
    EXPECT_TRUE(manager->AttachObject(nullptr, one));
    EXPECT_EQ(manager->AttachedObject(one), made);
}

TEST_F(StreamManagerTest, DestroyedManagerLeavesUserStreamsAndANullGlobal) {
    auto manager = std::make_unique<StreamManager>(nullptr, StreamManagerObject);
    auto user = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, true);
    auto work = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, true, true);
    EXPECT_EQ(manager->NumberofStreams(), 2);
    manager.reset();
    EXPECT_EQ(StreamManager::GlobalQuarnStreams, nullptr);
    EXPECT_EQ(StreamManager::GetStream(0), nullptr);
    // Streams made, renamed, moved and destroyed after the manager is gone
    // touch no freed list (AddressSanitizer watches).
    auto later = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, true);
    later->Specify(VarDescription(":Flag.304"), 0.0);
    later->Specify(VarDescription(":Flag.304"), 1.0);
    later.reset();
    user.reset();
    work.reset();
    EXPECT_EQ(StreamManager::NumberOfGlobalStreams(), 0);
}

// The host deletes the manager while its streams live on: the streams it
// made pass to the case, the global list is gone, and streams made, renamed,
// moved, saved and loaded afterwards touch no freed manager or list
// (AddressSanitizer watches).
TEST_F(StreamManagerTest, ManagerDeletedByTheHostLeavesItsStreamsToTheCase) {
    ASSERT_TRUE(Run(R"(
build StreamManager sm
attachnew sm QuarnStream.200 "Feed" s1
attachnew sm QuarnStream.200 "Other" s2
expect noerror
)")) << host.Output();
    auto* manager = dynamic_cast<StreamManager*>(host.Alias("sm"));
    ASSERT_NE(manager, nullptr);
    // Another type builds nothing.
    const size_t objects = Doc()->GetObjectManager()->Objects().size();
    EXPECT_EQ(manager->AttachNewObject(VarDescription(":QnFluidPackage.200"), "P"), nullptr);
    EXPECT_EQ(Doc()->GetObjectManager()->Objects().size(), objects);
    // An internal work stream of the manager's list.
    auto work = std::make_unique<QuarnStream>(static_cast<Viewable*>(Doc()), QuarnStreamObject, true, true);
    ASSERT_EQ(manager->NumberofStreams(), 3);

    ASSERT_TRUE(Run(R"(
send sm "Delete"
expect text s1 Name.300.0 "Feed"
expect text s2 Name.300.0 "Other"
create QuarnStream s3
settext s3 Name.300.0 "Later"
set s3 :Flag.304 0
set s3 :Flag.304 1
set s1 :Flag.304 0
set s1 :Flag.304 1
expect noerror
)")) << host.Output();
    EXPECT_EQ(host.Alias("sm"), nullptr);
    EXPECT_EQ(StreamManager::GlobalQuarnStreams, nullptr);
    EXPECT_EQ(StreamManager::GetStream(0), nullptr);
    for (const char* alias : {"s1", "s2"}) {
        Viewable* s = host.Alias(alias);
        ASSERT_NE(s, nullptr) << alias;
        EXPECT_EQ(s->OwnerViewable(), static_cast<Viewable*>(Doc())) << alias;
        // The stream's owner, as the host reads it through the stream.
        const int n = static_cast<QuarnStream*>(s)->NumberOfDependents();
        char path[48];
        std::snprintf(path, sizeof path, ":Experiment.300.%d", n);
        EXPECT_EQ(s->AttachedObject(VarDescription(Text(path))), static_cast<Viewable*>(Doc())) << alias;
    }
    work.reset();
    ASSERT_TRUE(Run(R"(
case save gone.cas
case load gone.cas
expect noerror
expect text s1 Name.300.0 "Feed"
expect text s3 Name.300.0 "Later"
)")) << host.Output();
}

// Damaged cases with a stream list under the manager that the manager's
// record does not name: with the manager's record read (a null list
// reference) the fix-up takes the list; with the record missing the list is
// deleted with the manager. Either way the closed case leaves nothing
// behind (the fixture fails on a leak).
TEST_F(StreamManagerTest, AListTheRecordDoesNotNameIsTakenOrDeleted) {
    for (bool managerRecord : {true, false}) {
        SCOPED_TRACE(managerRecord);
        BinaryFile f("", "lists.cas", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory());
        WriteCaseHeader(f, 2);
        WriteObjectEntry(f, 1, "StreamManagerObject", 0, "StreamManager");
        WriteObjectEntry(f, 2, "QuarnStreamListObject", 1, "");
        for (uint32_t id : {1u, 2u}) {
            const bool withOwn = id == 1 && managerRecord;
            f.WriteUInt(id);
            f.WriteUInt(withOwn ? 2 : 1);
            WriteRootLevel(f, id == 1);
            if (withOwn) WriteLevel(f, "StreamManagerObject", 2, [&] { Viewable::StorePointer(f, nullptr); });
        }
        BinaryFile in("", "lists.cas", BinaryFile::Tagged);
        ASSERT_TRUE(in.OpenInMemory(f.MemoryContents()));
        ASSERT_TRUE(plat::CaseFile::Load(*Doc(), in));
        StreamManager* manager = nullptr;
        int lists = 0;
        for (Viewable* v : Doc()->GetObjectManager()->Objects()) {
            if (v->IsA(StreamManagerObject)) manager = dynamic_cast<StreamManager*>(v);
            if (v->IsA(QuarnStreamListObject)) ++lists;
        }
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(lists, 1);
        if (managerRecord) {
            ASSERT_NE(manager->GetList(), nullptr);
            EXPECT_EQ(manager->GetList()->OwnerViewable(), manager);
            EXPECT_EQ(StreamManager::GlobalQuarnStreams, manager->GetList());
        }
        host.CloseDocument();
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "Leak"), 0);
        ASSERT_TRUE(Run("case new\n"));
    }
}

}  // namespace
}  // namespace streamtest
