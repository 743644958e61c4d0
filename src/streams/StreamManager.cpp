// The stream manager and the case's stream list.
#include "streams/StreamManager.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bramcore/CaseManager.h"
#include "bramcore/CaseServices.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/HostRange.h"
#include "streams/QuarnStream.h"

QuarnStreamStoredList* StreamManager::GlobalQuarnStreams = nullptr;

// ---------------------------------------------------------------------------
// The stream list

QuarnStreamStoredList::QuarnStreamStoredList(Viewable* owner, const ObjectTypeInfo* type)
    : StoredList(owner, type), myIterator(myList) {}

QuarnStreamStoredList::QuarnStreamStoredList(ObjectInstanceInfo& info) : StoredList(info), myIterator(myList) {}

QuarnStreamStoredList::~QuarnStreamStoredList() {
    // Never leave the global pointing at a freed list.
    if (StreamManager::GlobalQuarnStreams == this) StreamManager::GlobalQuarnStreams = nullptr;
    Clear();
}

Viewable* QuarnStreamStoredList::First() {
    QuarnStream* s = myIterator.Reset();
    return s;
}

Viewable* QuarnStreamStoredList::Next() {
    QuarnStream* s = myIterator.Next();
    return s;
}

bool QuarnStreamStoredList::Append(Viewable* obj) {
    if (!obj || !obj->IsA(QuarnStreamObject)) return false;
    auto* stream = dynamic_cast<QuarnStream*>(obj);
    if (!stream || myList.Contains(stream)) return false;
    // The base keeps the entries the case file writes and watches each for
    // its death.
    if (!StoredList::Append(obj)) return false;
    myList.Append(stream);
    return true;
}

bool QuarnStreamStoredList::Remove(Viewable* obj) {
    auto* stream = dynamic_cast<QuarnStream*>(obj);
    if (!stream || !myList.Remove(stream)) return false;
    StoredList::Remove(obj);
    return true;
}

void QuarnStreamStoredList::DisconnectDeadObject(Viewable* dead) {
    // The dying stream is down to its Viewable base: compare addresses only.
    for (QuarnStream* s : myList) {
        if (static_cast<Viewable*>(s) == dead) {
            myList.Remove(s);
            break;
        }
    }
    StoredList::DisconnectDeadObject(dead);
}

QuarnStream* QuarnStreamStoredList::StreamAt(int i) const {
    if (i < 0 || i >= myList.Count()) return nullptr;
    int k = 0;
    for (QuarnStream* s : myList)
        if (k++ == i) return s;
    return nullptr;
}

void QuarnStreamStoredList::Clear() {
    myList.DeleteContents(false);
    StoredList::DeleteContents(false);
}

// ---------------------------------------------------------------------------
// The manager

Viewable* StreamManager::BuildStreamManager(Viewable* owner, const char* name) {
    auto* manager = new StreamManager(owner, StreamManagerObject);
    manager->SetName(name ? Text(name) : Text());
    // The streams the host made before the case had a manager claim its list
    // (:Flag.304 1) and are found by name through it: they join it, in the
    // order they were made.
    if (Document* doc = manager->OwnerDocument())
        for (Viewable* v : doc->GetObjectManager()->Objects()) {
            auto* s = v->IsA(QuarnStreamObject) ? dynamic_cast<QuarnStream*>(v) : nullptr;
            if (s && s->IsInManager() && !s->IsInternalStream() && !manager->myList->Contains(s))
                manager->myList->Append(s);
        }
    return manager;
}

StreamManager::StreamManager(Viewable* owner, const ObjectTypeInfo* type) : Viewable(owner, type) {
    myList = new QuarnStreamStoredList(this, QuarnStreamListObject);
    GlobalQuarnStreams = myList;
}

StreamManager::StreamManager(ObjectInstanceInfo& info) : Viewable(info) {
    GlobalQuarnStreams = nullptr;
    // A recalled manager is the case's manager from the start, so that its
    // streams stay reachable when its own record cannot be read.
    CaseAddManager(info.document, this, "StreamManager");
}

StreamManager::~StreamManager() {
    // The streams the host made under the manager outlive it: they pass to
    // the manager's own owner, so that none is left naming a freed owner.
    std::vector<Viewable*> owned;
    if (Document* doc = OwnerDocument()) owned = doc->GetObjectManager()->OwnedBy(this);
    if (myList)
        for (Viewable* v = myList->First(); v; v = myList->Next())
            if (v->OwnerViewable() == this && std::find(owned.begin(), owned.end(), v) == owned.end())
                owned.push_back(v);
    // A stream list under the manager that is not its own (a damaged case
    // whose manager never read its record) is the manager's to delete.
    std::vector<Viewable*> lists;
    for (Viewable* v : owned) {
        if (v == myList) continue;
        if (v->IsA(QuarnStreamListObject))
            lists.push_back(v);
        else
            v->SetOwnerViewable(OwnerViewable());
    }
    for (Viewable* v : lists) delete v;
    if (myList) {
        // Internal work streams are taken out; user streams outlive the
        // manager and only lose their list.
        bool removed = true;
        while (removed) {
            removed = false;
            for (Viewable* v = myList->First(); v; v = myList->Next()) {
                auto* s = static_cast<QuarnStream*>(v);
                if (s->IsInternalStream()) {
                    myList->Remove(s);
                    removed = true;
                    break;
                }
            }
        }
        myList->Clear();
        if (GlobalQuarnStreams == myList) GlobalQuarnStreams = nullptr;
        delete myList;
        myList = nullptr;
    }
}

bool StreamManager::StoreClassData(BinaryFile& file) const { return StorePointer(file, myList); }

bool StreamManager::RecallClassData(BinaryFile& file) {
    bool ok = true;
    if (RecalledVersion(StreamManagerObject) < 2) {
        // A case of the first version stored no list: its streams join a
        // fresh one at their fix-up.
        if (!myList) myList = new QuarnStreamStoredList(this, QuarnStreamListObject);
        GlobalQuarnStreams = myList;
    } else {
        QuarnStreamStoredList* list = nullptr;
        ok = RecallPointerX(file, list, QuarnStreamListObject);
        // Only a list recalled under this manager is taken: the manager
        // deletes it. A record naming another is not this manager's.
        if (ok && list && (list->OwnerViewable() != this || !plat::CaseFile::Held(this, list)))
            ok = plat::CaseFile::Damaged(file);
        else if (ok && list && list != myList) {
            delete myList;
            myList = list;
        }
    }
    CaseAddManager(OwnerDocument(), this, "StreamManager");
    return ok;
}

bool StreamManager::RecallFixUp() {
    // Stream lists the case recalled under this manager: a record that failed
    // before naming its list leaves the list to be found here, and a damaged
    // case may hold more than one. The manager keeps one and deletes the
    // others (their streams live on); without any it starts an empty list.
    if (Document* doc = OwnerDocument())
        myList = doc->GetObjectManager()->KeepOneOwned(this, QuarnStreamListObject, myList);
    if (myList) (void)plat::CaseFile::Held(this, myList);
    if (!myList) {
        myList = new QuarnStreamStoredList(this, QuarnStreamListObject);
        myListMadeAtRecall = RecalledVersion(StreamManagerObject) >= 2;
    }
    if (RecalledVersion(StreamManagerObject) >= 2) GlobalQuarnStreams = myList;
    return true;
}

bool StreamManager::ListLostAtRecall() const {
    return myListMadeAtRecall || (myList && plat::CaseFile::WasDropped(myList));
}

QuarnStream* StreamManager::GetStream(int i) {
    return GlobalQuarnStreams ? GlobalQuarnStreams->StreamAt(i) : nullptr;
}

int StreamManager::NumberOfGlobalStreams() { return GlobalQuarnStreams ? GlobalQuarnStreams->Count() : 0; }

void StreamManager::AddStreamToList(QuarnStream* stream) {
    if (GlobalQuarnStreams && stream) GlobalQuarnStreams->Append(stream);
}

void StreamManager::RemoveStreamFromList(QuarnStream* stream) {
    if (GlobalQuarnStreams && stream) GlobalQuarnStreams->Remove(stream);
}

bool StreamManager::NameTaken(const Text& name, const QuarnStream* except) {
    for (int i = 0; i < NumberOfGlobalStreams(); ++i) {
        const QuarnStream* s = GetStream(i);
        if (s && s != except && !s->IsInternalStream() && s->GetName() == name) return true;
    }
    return false;
}

Text StreamManager::UniqueStreamName(const Text& name, const QuarnStream* except) {
    if (!NameTaken(name, except)) return name;
    for (int k = 2;; ++k) {
        const Text candidate = name + Text::Format(" (%d)", k);
        if (!NameTaken(candidate, except)) return candidate;
    }
}

int StreamManager::FindStreamMatch(const Text& name) const {
    if (!myList) return -1;
    int found = -1, i = 0;
    for (Viewable* v = myList->First(); v; v = myList->Next(), ++i)
        if (v->GetName() == name) found = i;
    return found;
}

void StreamManager::KillViews() {
    SendViewableMessage(this, "killViews", 0);
    if (!myList) return;
    for (Viewable* v = myList->First(); v; v = myList->Next()) SendViewableMessage(v, "killViews", 0);
}

namespace {
bool IsStreamVar(const VarDescription& vd) {
    return vd.ObjectIs(QuarnStreamObject) && (vd.Number() == 200 || vd.Number() == 201);
}
}  // namespace

double StreamManager::Value(const VarDescription& vd) {
    if (vd.Is(100, 200)) return 1.0;
    return Viewable::Value(vd);
}

Text StreamManager::TextValue(const VarDescription& vd) {
    if (vd.Is(101, 200)) return Text("Streams");
    return Viewable::TextValue(vd);
}

Viewable* StreamManager::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    if (IsStreamVar(vd)) {
        Viewable* found = myList && vd.IndexCount() >= 1 ? myList->StreamAt(vd.Offset(1)) : nullptr;
        if (found && vd.GetNextLink()) return found->AttachedObject(*vd.GetNextLink());
        return found;
    }
    return Viewable::AttachedObject(vd);
}

bool StreamManager::AttachObject(Viewable* obj, const VarDescription& vd) {
    // The list changes only through streams joining and leaving it.
    if (IsStreamVar(vd) || (vd.objectType && (vd.Number() == 300 || vd.Number() == 301))) return true;
    return Viewable::AttachObject(obj, vd);
}

void StreamManager::GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) {
    if (vd.ObjectIs(QuarnStreamObject)) {
        if (myList)
            for (Viewable* v = myList->First(); v; v = myList->Next()) list.list += v;
        list.flag = 1;
        return;
    }
    Viewable::GetAttachableObjects(vd, list);
}

Viewable* StreamManager::AttachNewObject(const VarDescription& vd, const Text& name) {
    if (vd.ObjectIs(QuarnStreamObject)) {
        // A name a rename would refuse is refused here too.
        if (plat::RefusesNewName(*this, name, Text("stream"))) return nullptr;
        auto* stream = new QuarnStream(this, QuarnStreamObject, false, true);
        // Two streams of one name could not be told apart (a table's
        // "addstream" and the recall of a case find streams by name): a
        // name already given gets the first free number, and the user is told.
        const Text unique = UniqueStreamName(name, stream);
        if (unique != name) ErrorMsg("StreamNameMadeUnique", name, unique);
        stream->SetName(unique);
        // The case owns the streams the host makes: they outlive the manager.
        if (OwnerDocument()) OwnerDocument()->Own(stream);
        AttachObject(stream, vd);
        return stream;
    }
    return nullptr;
}

void StreamManager::Dimensions(const VarDescription& vd, DimInfo& dims) {
    if (IsStreamVar(vd)) {
        dims.Clear();
        dims.AddDim(NumberofStreams());
        return;
    }
    if (vd.Is(101, 200)) {
        dims.Clear();
        dims.AddDim(1);
        return;
    }
    Viewable::Dimensions(vd, dims);
}

Text StreamManager::AttachedName(Viewable* obj) {
    auto* stream = obj && obj->IsA(QuarnStreamObject) ? dynamic_cast<QuarnStream*>(obj) : nullptr;
    if (!stream) return Viewable::AttachedName(obj);
    const Text name = stream->GetName();
    char buf[64];
    std::snprintf(buf, sizeof buf, "QuarnStream.201.%d", FindStreamMatch(name));
    return Text(std::string(buf) + " (" + name.str() + ")");
}

// ---------------------------------------------------------------------------
// Host type bodies

namespace {
// The case's one manager and its list come from "build StreamManager".
Viewable* CreateManager(ObjectInstanceInfo& info) {
    if (plat::RefusesHostMadeManager(info, "build StreamManager ALIAS")) return nullptr;
    return new StreamManager(info);
}
bool StoreManager(BinaryFile& file, Viewable* obj) {
    auto* m = dynamic_cast<StreamManager*>(obj);
    return m && m->StoreClassData(file);
}
bool RecallManager(BinaryFile& file, Viewable* obj) {
    auto* m = dynamic_cast<StreamManager*>(obj);
    return m && m->RecallClassData(file);
}
bool FixUpManager(Viewable* obj) {
    auto* m = dynamic_cast<StreamManager*>(obj);
    return m && m->RecallFixUp();
}
Viewable* CreateList(ObjectInstanceInfo& info) {
    if (plat::RefusesHostMadeManager(info, "the stream manager, whose list it is (build StreamManager ALIAS)"))
        return nullptr;
    return new QuarnStreamStoredList(info);
}
}  // namespace

const plat::HostTypeBody& StreamManagerTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = &CreateManager;
        b.store = &StoreManager;
        b.recall = &RecallManager;
        b.fixUp = &FixUpManager;
        return b;
    }();
    return body;
}

const plat::HostTypeBody& QuarnStreamListTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = &CreateList;
        return b;
    }();
    return body;
}
