// StreamManager: the case's manager of its user streams. It owns the stream
// list (QuarnStreamStoredList) and lets the host browse, attach, create and
// name streams through its variables. The list of the case being worked on
// is reachable without the manager through StreamManager::GlobalQuarnStreams,
// which streams join and leave and which other objects (property tables)
// search: it may be null (no manager yet, or the manager is gone), and every
// static operation here tolerates that.
//
// QuarnStreamDependentList: a stream's list of the objects that depend on it;
// it deletes its entries only when made owning.
#pragma once
#include "nexum/Lists.h"
#include "nexum/StoredList.h"
#include "nexum/Viewable.h"
#include "streams/QuarnStreamDependent.h"

class QuarnStream;
class BinaryFile;

extern const ObjectTypeInfo* const QuarnStreamObject;
extern const ObjectTypeInfo* const QuarnStreamListObject;
extern const ObjectTypeInfo* const StreamManagerObject;

using QuarnStreamIterator = LinkedListIterator<QuarnStream>;

// The case's stream list. It does not own its streams; a stream that dies
// leaves it. The framework's stored list writes and reads its entries.
class QuarnStreamStoredList : public StoredList {
public:
    QuarnStreamStoredList(Viewable* owner, const ObjectTypeInfo* type = QuarnStreamListObject);
    explicit QuarnStreamStoredList(ObjectInstanceInfo& info);
    ~QuarnStreamStoredList() override;

    const ObjectTypeInfo* ElementType() const override { return QuarnStreamObject; }
    Viewable* First() override;
    Viewable* Next() override;
    int Count() const override { return myList.Count(); }
    // Only streams are taken; false for anything else or a stream listed.
    bool Append(Viewable* obj) override;
    bool Remove(Viewable* obj) override;
    void DisconnectDeadObject(Viewable* dead) override;

    QuarnStream* StreamAt(int i) const;
    bool Contains(const QuarnStream* s) const { return myList.Contains(s); }
    // Empties the list without deleting the streams.
    void Clear();

private:
    LinkedList<QuarnStream> myList;
    QuarnStreamIterator myIterator;
};

class QuarnStreamDependentList : public TPointerList<QuarnStreamDependent> {
public:
    explicit QuarnStreamDependentList(bool owning = false) : TPointerList<QuarnStreamDependent>(owning) {}
};

class StreamManager : public Viewable {
public:
    static QuarnStreamStoredList* GlobalQuarnStreams;

    // The builder registered as "StreamManager".
    static Viewable* BuildStreamManager(Viewable* owner, const char* name);

    StreamManager(Viewable* owner, const ObjectTypeInfo* type = StreamManagerObject);
    explicit StreamManager(ObjectInstanceInfo& info);
    // Takes the internal streams out of the list, then deletes the list
    // without deleting the user streams in it.
    ~StreamManager() override;

    bool StoreClassData(BinaryFile& file) const;
    bool RecallClassData(BinaryFile& file);
    bool RecallFixUp();

    // Stream i of the global list, null when i is outside it.
    static QuarnStream* GetStream(int i);
    static int NumberOfGlobalStreams();
    static void AddStreamToList(QuarnStream* stream);
    static void RemoveStreamFromList(QuarnStream* stream);
    // Whether a user stream of the case's list other than except is called
    // name (work streams of experiments are not counted).
    static bool NameTaken(const Text& name, const QuarnStream* except);
    // name itself when no other user stream has it, else name followed by
    // the first free number in brackets ("Feed (2)").
    static Text UniqueStreamName(const Text& name, const QuarnStream* except);

    int NumberofStreams() const { return myList ? myList->Count() : 0; }
    // The index of the last stream of this manager's list named name; -1 when none.
    int FindStreamMatch(const Text& name) const;
    QuarnStreamStoredList* GetList() const { return myList; }
    // Whether the list was not recalled whole: its record not read whole, or
    // no list recalled at all for a manager whose record names one.
    bool ListLostAtRecall() const;
    void KillViews();

    double Value(const VarDescription& vd) override;
    Text TextValue(const VarDescription& vd) override;
    Viewable* AttachedObject(const VarDescription& vd) override;
    bool AttachObject(Viewable* obj, const VarDescription& vd) override;
    void GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) override;
    Viewable* AttachNewObject(const VarDescription& vd, const Text& name) override;
    void Dimensions(const VarDescription& vd, DimInfo& dims) override;
    Text AttachedName(Viewable* obj) override;

private:
    QuarnStreamStoredList* myList = nullptr;  // owned
    bool myListMadeAtRecall = false;           // the fix-up had to start an empty list
};

namespace plat {
struct HostTypeBody;
}
// Creation, store and recall of "StreamManagerObject" and "QuarnStreamListObject".
const plat::HostTypeBody& StreamManagerTypeBody();
const plat::HostTypeBody& QuarnStreamListTypeBody();
