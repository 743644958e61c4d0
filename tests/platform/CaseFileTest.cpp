#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/Messages.h"
#include "nexum/StoredList.h"
#include "nexum/Viewable.h"

using plat::CaseFile;

namespace {

std::vector<std::string>& FixLog() {
    static std::vector<std::string> log;
    return log;
}

// The name of a node whose recall fails.
std::string& FailRecallName() {
    static std::string name;
    return name;
}

class NodeObjectInfoT;
class LeafObjectInfoT;
extern NodeObjectInfoT theNodeObjectInfoT;
extern LeafObjectInfoT theLeafObjectInfoT;

// A stored object with a number, a reference to another node, an object to
// fix up before itself, and an owned child.
class Node : public Viewable {
public:
    Node(Viewable* owner, const char* name, const ObjectTypeInfo* type);
    explicit Node(ObjectInstanceInfo& info) : Viewable(info) {}
    ~Node() override { delete child; }
    double value = 0.0;
    Viewable* ref = nullptr;
    Viewable* fixFirst = nullptr;
    Viewable* child = nullptr;
    int seenVersion = -1;
};

class Leaf : public Node {
public:
    Leaf(Viewable* owner, const char* name);
    explicit Leaf(ObjectInstanceInfo& info) : Node(info) {}
    int extra = 0;
};

std::string Tag(const char* what, const Viewable* v, const ObjectTypeInfo* level) {
    return std::string(what) + ":" + v->GetName().str() + " v" + std::to_string(level->RecalledVersion());
}

// Version 3 stores the value as a double; version 2 stored it as an int.
class NodeObjectInfoT : public ObjectTypeInfo {
public:
    NodeObjectInfoT() : ObjectTypeInfo("CfNodeObject", ViewableObject, "Node", 0, 1, "node") { version = 3; }
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override { return new Node(info); }
    bool StoreClassData(BinaryFile& f, Viewable* obj) override {
        auto* n = static_cast<Node*>(obj);
        const bool ok = version >= 3 ? f.WriteDouble(n->value) : f.WriteInt(static_cast<int>(n->value));
        return ok && Viewable::StorePointer(f, n->ref) && Viewable::StorePointer(f, n->fixFirst) &&
               Viewable::StorePointer(f, n->child);
    }
    bool RecallClassData(BinaryFile& f, Viewable* obj) override {
        auto* n = static_cast<Node*>(obj);
        n->seenVersion = RecalledVersion();
        if (n->GetName() == FailRecallName()) return false;
        if (RecalledVersion() >= 3) {
            if (!f.ReadDouble(n->value)) return false;
        } else {
            int32_t v = 0;
            if (!f.ReadInt(v)) return false;
            n->value = v;
        }
        return Viewable::RecallPointerX(f, n->ref, this) &&
               Viewable::RecallPointerX(f, n->fixFirst, nullptr) &&
               Viewable::RecallPointerX(f, n->child, ViewableObject);
    }
    bool RecallFixUp(Viewable* obj) override {
        auto* n = static_cast<Node*>(obj);
        FixLog().push_back(Tag("node", n, this));
        if (n->fixFirst) {
            EXPECT_TRUE(Viewable::RecallFixUpObject(n->fixFirst));
            FixLog().push_back(Tag("after", n, this));  // this level's version is back
        }
        return true;
    }
};
NodeObjectInfoT theNodeObjectInfoT;
const ObjectTypeInfo* const CfNodeObject = &theNodeObjectInfoT;

class LeafObjectInfoT : public ObjectTypeInfo {
public:
    LeafObjectInfoT() : ObjectTypeInfo("CfLeafObject", CfNodeObject, "Leaf", 0, 1, "leaf") { version = 7; }
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override { return new Leaf(info); }
    bool StoreClassData(BinaryFile& f, Viewable* obj) override {
        return f.WriteInt(static_cast<Leaf*>(obj)->extra);
    }
    bool RecallClassData(BinaryFile& f, Viewable* obj) override {
        int32_t v = 0;
        if (!f.ReadInt(v)) return false;
        static_cast<Leaf*>(obj)->extra = v;
        return true;
    }
    bool RecallFixUp(Viewable* obj) override {
        FixLog().push_back(Tag("leaf", obj, this));
        return true;
    }
};
LeafObjectInfoT theLeafObjectInfoT;
const ObjectTypeInfo* const CfLeafObject = &theLeafObjectInfoT;

class OtherObjectInfoT : public ObjectTypeInfo {
public:
    OtherObjectInfoT() : ObjectTypeInfo("CfOtherObject", ViewableObject, "Other", 0, 1, "other") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override { return new Viewable(info); }
};
OtherObjectInfoT theOtherObjectInfoT;
const ObjectTypeInfo* const CfOtherObject = &theOtherObjectInfoT;

Node::Node(Viewable* owner, const char* name, const ObjectTypeInfo* type = CfNodeObject)
    : Viewable(owner, type) {
    SetName(name);
}

Leaf::Leaf(Viewable* owner, const char* name) : Node(owner, name, CfLeafObject) {}

std::string SaveToBytes(Document& doc) {
    BinaryFile f(TheEmptyText, "case", BinaryFile::Tagged);
    EXPECT_TRUE(f.OpenInMemory());
    EXPECT_TRUE(CaseFile::Save(doc, f));
    return f.MemoryContents();
}

bool LoadFromBytes(Document& doc, const std::string& bytes) {
    BinaryFile f(TheEmptyText, "case", BinaryFile::Tagged);
    EXPECT_TRUE(f.OpenInMemory(bytes));
    return static_cast<bool>(CaseFile::Load(doc, f));
}

plat::CaseLoadResult LoadResultOf(Document& doc, const std::string& bytes) {
    BinaryFile f(TheEmptyText, "case", BinaryFile::Tagged);
    EXPECT_TRUE(f.OpenInMemory(bytes));
    return CaseFile::Load(doc, f);
}

Viewable* Find(Document& doc, const char* name) {
    for (Viewable* v : doc.GetObjectManager()->Objects())
        if (v->GetName() == name) return v;
    return nullptr;
}

std::vector<std::string> Names(Document& doc) {
    std::vector<std::string> names;
    for (Viewable* v : doc.GetObjectManager()->Objects()) names.push_back(v->GetName().str());
    return names;
}

class CaseFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::HostLog().Clear();
        FixLog().clear();
        FailRecallName().clear();
        savedCaseBuildNumber = 0;
    }
    Document doc;
    Document loaded;
};

}  // namespace

TEST_F(CaseFileTest, RoundTripKeepsObjectsReferencesOwnersAndOwnership) {
    auto* manager = new Node(&doc, "NodeManager");
    doc.AddManager(manager, "NodeManager");
    auto* a = new Node(&doc, "a");
    doc.Own(a);
    auto* leaf = new Leaf(a, "leaf");
    a->child = leaf;
    a->ref = leaf;
    leaf->ref = a;
    leaf->value = 2.5;
    leaf->extra = 42;
    leaf->SetPageNumber(7);
    leaf->SetDefaultView(3);
    auto* hidden = new Node(&doc, "hidden");  // not stored: references to it become null
    hidden->SetShouldStore(false);
    doc.Own(hidden);
    a->fixFirst = hidden;
    auto* eng = new Node(&doc, "EngineeringManager");
    doc.AddManager(eng, "EngineeringManager");

    ASSERT_TRUE(LoadFromBytes(loaded, SaveToBytes(doc)));
    EXPECT_EQ(savedCaseBuildNumber, 5000u);
    // The EngineeringManager first, then the other managers, then creation order.
    EXPECT_EQ(Names(loaded), (std::vector<std::string>{"EngineeringManager", "NodeManager", "a", "leaf"}));
    auto* a2 = dynamic_cast<Node*>(Find(loaded, "a"));
    auto* leaf2 = dynamic_cast<Leaf*>(Find(loaded, "leaf"));
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(leaf2, nullptr);
    EXPECT_EQ(a2->OwnerViewable(), &loaded);
    EXPECT_EQ(leaf2->OwnerViewable(), a2);
    EXPECT_EQ(a2->child, leaf2);
    EXPECT_EQ(a2->ref, leaf2);
    EXPECT_EQ(leaf2->ref, a2);
    EXPECT_EQ(a2->fixFirst, nullptr);
    EXPECT_EQ(leaf2->value, 2.5);
    EXPECT_EQ(leaf2->extra, 42);
    EXPECT_EQ(leaf2->PageNumber(), 7);
    EXPECT_EQ(leaf2->DefaultView(), 3);
    EXPECT_TRUE(loaded.Owns(a2));
    EXPECT_TRUE(loaded.Owns(Find(loaded, "NodeManager")));
    EXPECT_FALSE(loaded.Owns(leaf2));
    EXPECT_TRUE(plat::HostLog().Keys(plat::LogKind::Error).empty());
    // Each object fixed up once, in table order, root level first.
    EXPECT_EQ(FixLog(), (std::vector<std::string>{"node:EngineeringManager v3", "node:NodeManager v3",
                                                  "node:a v3", "node:leaf v3", "leaf:leaf v7"}));
    // Closing both cases deletes everything without a leak.
    loaded.Close();
    doc.Close();
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "Leak"), 0);
}

TEST_F(CaseFileTest, VersionsArePerTypeLevel) {
    auto* leaf = new Leaf(&doc, "leaf");
    doc.Own(leaf);
    leaf->value = 12.0;
    theNodeObjectInfoT.version = 2;  // a case written by the older node layout
    const std::string bytes = SaveToBytes(doc);
    theNodeObjectInfoT.version = 3;

    ASSERT_TRUE(LoadFromBytes(loaded, bytes));
    auto* leaf2 = dynamic_cast<Leaf*>(Find(loaded, "leaf"));
    ASSERT_NE(leaf2, nullptr);
    EXPECT_EQ(leaf2->seenVersion, 2);
    EXPECT_EQ(leaf2->value, 12.0);  // read by the old layout
    EXPECT_EQ(leaf2->RecalledVersion(0), 1);
    EXPECT_EQ(leaf2->RecalledVersion(ViewableObject), 1);
    EXPECT_EQ(leaf2->RecalledVersion(CfNodeObject), 2);
    EXPECT_EQ(leaf2->RecalledVersion(CfLeafObject), 7);
    EXPECT_EQ(leaf2->RecalledVersion(3), -32767);
    EXPECT_EQ(leaf2->RecalledVersion(CfOtherObject), -32767);
    EXPECT_EQ(FixLog(), (std::vector<std::string>{"node:leaf v2", "leaf:leaf v7"}));
}

TEST_F(CaseFileTest, NestedFixUpsRunOnceAndCyclesReturnTrue) {
    auto* p = new Node(&doc, "p");
    doc.Own(p);
    auto* c1 = new Node(p, "c1");
    p->child = c1;
    auto* c2 = new Node(&doc, "c2");
    doc.Own(c2);
    c1->fixFirst = c2;  // fixed up before c1, although later in the table
    c2->fixFirst = c1;  // and back: a cycle

    ASSERT_TRUE(LoadFromBytes(loaded, SaveToBytes(doc)));
    EXPECT_EQ(FixLog(), (std::vector<std::string>{"node:p v3", "node:c1 v3", "node:c2 v3", "after:c2 v3",
                                                  "after:c1 v3"}));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Debug, "RecallFixUpCycle"), 1);
    // Outside a recall there is nothing to fix up.
    EXPECT_TRUE(Viewable::RecallFixUpObject(p));
}

TEST_F(CaseFileTest, UnknownAndWronglyTypedReferencesBecomeNull) {
    auto* a = new Node(&doc, "a");
    auto* b = new Node(&doc, "b");
    auto* other = new Viewable(&doc, CfOtherObject);
    other->SetName("other");
    doc.Own(a);
    doc.Own(b);
    doc.Own(other);
    b->ref = other;  // recalled with the expected type CfNodeObject
    std::string bytes;
    {
        ObjectTypeInfo ghostType("CfGhostObject", ViewableObject, "Ghost", 0, 1, "ghost");
        Viewable ghost(&doc, &ghostType);
        ghost.SetName("ghost");
        a->ref = &ghost;  // its type is gone when the case is read
        bytes = SaveToBytes(doc);
        a->ref = nullptr;
    }
    ASSERT_TRUE(LoadFromBytes(loaded, bytes));
    auto* a2 = dynamic_cast<Node*>(Find(loaded, "a"));
    auto* b2 = dynamic_cast<Node*>(Find(loaded, "b"));
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(b2, nullptr);
    EXPECT_EQ(a2->ref, nullptr);
    EXPECT_EQ(b2->ref, nullptr);
    ASSERT_NE(Find(loaded, "other"), nullptr);
    EXPECT_EQ(Find(loaded, "ghost"), nullptr);
    EXPECT_EQ(plat::HostLog().Keys(plat::LogKind::Error),
              (std::vector<std::string>{"UnknownObjectType", "DanglingReference", "ReferenceTypeMismatch"}));
    const plat::LogEntry* mismatch = plat::HostLog().Last(plat::LogKind::Error, "ReferenceTypeMismatch");
    EXPECT_EQ(std::get<std::string>(mismatch->args[0]), "CfNodeObject");
    EXPECT_EQ(std::get<std::string>(mismatch->args[1]), "CfOtherObject");
    // Both nodes still read their data and were fixed up.
    EXPECT_EQ(FixLog(), (std::vector<std::string>{"node:a v3", "node:b v3"}));
}

TEST_F(CaseFileTest, HandWrittenCaseWithMixedVersionsAndStrayParts) {
    // The documented layout written item by item: two nodes of different
    // record versions, an unknown type, a level no type has any more, and a
    // reference to an id that is not in the table.
    BinaryFile f(TheEmptyText, "case", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    auto viewableLevel = [&f](int page) {
        ChunkHeader h;
        return f.WriteText("ViewableObject") && h.Create(f, 1) && f.WriteInt(page) && f.WriteShort(0) &&
               f.WriteByte(1) && f.WriteByte(1) && h.Close(f);
    };
    ASSERT_TRUE(f.WriteBytes("NXCASE01", 8) && f.WriteUInt(1) && f.WriteUInt(4321));
    ASSERT_TRUE(f.WriteUInt(3));
    ASSERT_TRUE(f.WriteUInt(1) && f.WriteText("CfNodeObject") && f.WriteUInt(0) && f.WriteText("x"));
    ASSERT_TRUE(f.WriteUInt(2) && f.WriteText("CfNodeObject") && f.WriteUInt(1) && f.WriteText("y"));
    ASSERT_TRUE(f.WriteUInt(3) && f.WriteText("CfNowhereObject") && f.WriteUInt(0) && f.WriteText("z"));
    {
        ASSERT_TRUE(f.WriteUInt(1) && f.WriteUInt(2) && viewableLevel(5));
        ChunkHeader h;
        ASSERT_TRUE(f.WriteText("CfNodeObject") && h.Create(f, 3) && f.WriteDouble(1.5) &&
                    f.WriteReference(99) && f.WriteReference(2) && f.WriteReference(0) && h.Close(f));
    }
    {
        ASSERT_TRUE(f.WriteUInt(2) && f.WriteUInt(3) && viewableLevel(6));
        ChunkHeader retired, h;
        ASSERT_TRUE(f.WriteText("CfRetiredObject") && retired.Create(f, 4) && f.WriteInt(17) &&
                    retired.Close(f));
        ASSERT_TRUE(f.WriteText("CfNodeObject") && h.Create(f, 2) && f.WriteInt(7) && f.WriteReference(0) &&
                    f.WriteReference(1) && f.WriteReference(0) && f.WriteText("unread tail") && h.Close(f));
    }
    ASSERT_TRUE(f.WriteUInt(3) && f.WriteUInt(1) && viewableLevel(0));
    ASSERT_TRUE(LoadFromBytes(loaded, f.MemoryContents()));

    EXPECT_EQ(savedCaseBuildNumber, 4321u);
    auto* x = dynamic_cast<Node*>(Find(loaded, "x"));
    auto* y = dynamic_cast<Node*>(Find(loaded, "y"));
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->OwnerViewable(), x);
    EXPECT_EQ(x->value, 1.5);
    EXPECT_EQ(y->value, 7.0);
    EXPECT_EQ(x->ref, nullptr);
    EXPECT_EQ(x->fixFirst, y);
    EXPECT_EQ(y->fixFirst, x);
    EXPECT_EQ(x->PageNumber(), 5);
    EXPECT_EQ(y->PageNumber(), 6);
    EXPECT_EQ(plat::HostLog().Keys(plat::LogKind::Error),
              (std::vector<std::string>{"UnknownObjectType", "DanglingReference", "UnknownCaseLevel"}));
    // Each fix-up sees its own object's version, also after a nested one.
    EXPECT_EQ(FixLog(), (std::vector<std::string>{"node:x v3", "node:y v2", "after:y v2", "after:x v3"}));
}

TEST_F(CaseFileTest, DamagedFilesCreateNothing) {
    auto* a = new Node(&doc, "a");
    doc.Own(a);
    a->child = new Leaf(a, "leaf");
    const std::string bytes = SaveToBytes(doc);
    // Cut anywhere inside the file: the layout check fails before anything is made.
    for (size_t cut = 0; cut < bytes.size(); cut += 5) {
        SCOPED_TRACE(cut);
        plat::HostLog().Clear();
        Document d;
        EXPECT_FALSE(LoadFromBytes(d, bytes.substr(0, cut)));
        EXPECT_EQ(d.GetObjectManager()->Count(), 0);
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 1);
    }
    struct Row {
        size_t at;
        char byte;
        const char* key;
    };
    // The magic (after the blob tag and count) and the format number.
    const Row rows[] = {{5, 'Y', "NotACaseFile"}, {14, 9, "CaseFormatUnknown"}};
    for (const Row& r : rows) {
        plat::HostLog().Clear();
        std::string bad = bytes;
        bad[r.at] = r.byte;
        Document d;
        EXPECT_FALSE(LoadFromBytes(d, bad));
        EXPECT_EQ(plat::HostLog().Keys(plat::LogKind::Error), std::vector<std::string>{r.key});
    }
}

TEST_F(CaseFileTest, ChecksumsGuardTheTableAndEveryLevel) {
    for (const char* name : {"a", "b"}) doc.Own(new Node(&doc, name));
    static_cast<Node*>(Find(doc, "a"))->value = 1.25;
    static_cast<Node*>(Find(doc, "b"))->value = 2.5;
    const std::string bytes = SaveToBytes(doc);
    ASSERT_EQ(bytes[14], static_cast<char>(CaseFile::kFormat));
    {
        Document d;
        const plat::CaseLoadResult whole = LoadResultOf(d, bytes);
        EXPECT_TRUE(whole.Complete());
        EXPECT_TRUE(whole.dropped.empty());
    }
    // One byte of b's stored value: b's level is not read and is named, a is
    // read whole, and the load is partial.
    std::string changed = bytes;
    double v = 2.5;
    const size_t at = changed.find(std::string(reinterpret_cast<const char*>(&v), sizeof v));
    ASSERT_NE(at, std::string::npos);
    changed[at + 6] = static_cast<char>(changed[at + 6] ^ 0x01);
    {
        Document d;
        const plat::CaseLoadResult partial = LoadResultOf(d, changed);
        EXPECT_TRUE(partial.Partial());
        EXPECT_EQ(partial.dropped, std::vector<Text>{Text("CfNodeObject \"b\"")});
        EXPECT_EQ(static_cast<Node*>(Find(d, "a"))->value, 1.25);
        EXPECT_EQ(static_cast<Node*>(Find(d, "b"))->value, 0.0);
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "CaseFileDamaged");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->sourceName, "b");
        EXPECT_EQ(std::get<std::string>(e->args[2]), "CfNodeObject");
        EXPECT_EQ(std::get<std::string>(e->args[3]), "CfNodeObject");
    }
    // A changed name in the object table, or a byte after the end: refused.
    struct Row {
        std::string bytes;
        const char* what;
    };
    std::string renamed = bytes;
    renamed[renamed.find("\x08\x01\x00\x00\x00" "a", 0) + 5] = 'c';
    const Row rows[] = {{renamed, "table"}, {bytes + std::string(1, '\0'), "trailing byte"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        plat::HostLog().Clear();
        Document d;
        EXPECT_TRUE(LoadResultOf(d, r.bytes).Refused());
        EXPECT_EQ(d.GetObjectManager()->Count(), 0);
        EXPECT_EQ(plat::HostLog().Keys(plat::LogKind::Error), std::vector<std::string>{"CaseFileDamaged"});
    }
}

TEST_F(CaseFileTest, AFailedRecordIsReportedAndTheOthersGoOn) {
    for (const char* name : {"a", "bad", "c"}) doc.Own(new Node(&doc, name));
    static_cast<Node*>(Find(doc, "c"))->value = 3.0;
    FailRecallName() = "bad";
    const plat::CaseLoadResult result = LoadResultOf(loaded, SaveToBytes(doc));
    ASSERT_TRUE(result.Partial());
    EXPECT_EQ(result.dropped, std::vector<Text>{Text("CfNodeObject \"bad\"")});
    EXPECT_EQ(plat::HostLog().Keys(plat::LogKind::Error), std::vector<std::string>{"RecallClassDataFailed"});
    EXPECT_EQ(static_cast<Node*>(Find(loaded, "c"))->value, 3.0);
    EXPECT_EQ(FixLog().size(), 3u);
}

TEST_F(CaseFileTest, StoredListKeepsItsStoredEntries) {
    auto* list = new StoredList(&doc);
    list->SetName("list");
    doc.Own(list);
    Node* n[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = new Node(&doc, ("n" + std::to_string(i)).c_str());
        doc.Own(n[i]);
        EXPECT_TRUE(list->Append(n[i]));
    }
    EXPECT_FALSE(list->Append(n[0]));
    n[1]->SetShouldStore(false);

    ASSERT_TRUE(LoadFromBytes(loaded, SaveToBytes(doc)));
    auto* list2 = dynamic_cast<StoredList*>(Find(loaded, "list"));
    ASSERT_NE(list2, nullptr);
    ASSERT_EQ(list2->Count(), 2);
    EXPECT_EQ(list2->First(), Find(loaded, "n0"));
    EXPECT_EQ(list2->Next(), Find(loaded, "n2"));
    EXPECT_EQ(list2->Next(), nullptr);

    // An entry that dies leaves the list, also while it is being walked.
    EXPECT_EQ(list->First(), n[0]);
    delete n[0];
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->Next(), n[1]);
    list->DeleteContents(true);
    EXPECT_EQ(list->Count(), 0);
    EXPECT_EQ(doc.GetObjectManager()->Count(), 1);
}

TEST_F(CaseFileTest, FilesOnDisk) {
    auto* a = new Node(&doc, "a");
    doc.Own(a);
    a->value = 4.0;
    const std::string dir = ::testing::TempDir();
    ASSERT_TRUE(CaseFile::Save(doc, Text(dir), "c1_case.nxc"));
    ASSERT_TRUE(CaseFile::Load(loaded, Text(dir), "c1_case.nxc"));
    EXPECT_EQ(static_cast<Node*>(Find(loaded, "a"))->value, 4.0);
    std::FILE* tmp = std::fopen((dir + "c1_case.nxc.tmp").c_str(), "rb");
    EXPECT_EQ(tmp, nullptr);
    if (tmp) std::fclose(tmp);
    std::remove((dir + "c1_case.nxc").c_str());

    EXPECT_FALSE(CaseFile::Save(doc, Text(dir + "no/such/dir/"), "x.nxc"));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "CaseCannotCreate"));
    Document d;
    EXPECT_FALSE(CaseFile::Load(d, Text(dir), "c1_missing.nxc"));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "CaseCannotOpen"));
}
