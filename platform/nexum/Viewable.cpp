#include "nexum/Viewable.h"

#include <algorithm>

#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"
#include "nexum/HostRange.h"

namespace {
unsigned long& UnknownVariables() {
    static unsigned long count = 0;
    return count;
}

// The root level of every stored object: page number, default view, the
// should-store flag, and whether the case owns the object (so a recalled case
// deletes what the saved one would have deleted).
class ViewableObjectInfoT : public ObjectTypeInfo {
public:
    ViewableObjectInfoT() : ObjectTypeInfo("ViewableObject", nullptr, "Viewable", 1, 0, "viewable") {}
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        Document* doc = obj->OwnerDocument();
        return file.WriteInt(obj->PageNumber()) && file.WriteShort(obj->DefaultView()) &&
               file.WriteByte(obj->ShouldStore() ? 1 : 0) && file.WriteByte(doc && doc->Owns(obj) ? 1 : 0);
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        int32_t page = 0;
        int16_t view = 0;
        uint8_t store = 1, owned = 0;
        if (!file.ReadInt(page) || !file.ReadShort(view) || !file.ReadByte(store) || !file.ReadByte(owned))
            return false;
        // Both flags are 0 or 1: anything else is damage, and ownership
        // never follows such a byte (the object stays with its owner). A case
        // holds only objects that are stored, so a "stored" byte of 0 is
        // damage as well: followed, the object and all it owns would be
        // left out of the case at its next store, without a word.
        if (store != 1 || owned > 1) return plat::CaseFile::Damaged(file);
        obj->SetPageNumber(page);
        obj->SetDefaultView(view);
        obj->SetShouldStore(store != 0);
        if (owned && obj->OwnerDocument()) obj->OwnerDocument()->Own(obj);
        return true;
    }
};
ViewableObjectInfoT theViewableObjectInfoT;

uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

std::vector<Viewable*>& MarkedList() {
    static std::vector<Viewable*> marked;
    return marked;
}

int& HostCallDepth() {
    static int depth = 0;
    return depth;
}

bool StartsWith(const Text& t, const char* prefix) {
    return t.str().rfind(prefix, 0) == 0;
}

}  // namespace

const ObjectTypeInfo* const ViewableObject = &theViewableObjectInfoT;

// ---------------------------------------------------------------------------
// ViewableDeathPostee

ViewableDeathPostee::~ViewableDeathPostee() {
    // Leave every object still watched, so none calls a postee that is gone.
    std::vector<Viewable*> watching;
    watching.swap(m_watching);
    for (Viewable* v : watching) {
        auto& p = v->m_postees;
        p.erase(std::remove(p.begin(), p.end(), this), p.end());
    }
}

void ViewableDeathPostee::DisconnectDeadObject(Viewable*) {}

// ---------------------------------------------------------------------------
// Viewable

Viewable::Viewable(Viewable* owner, const ObjectTypeInfo* type)
    : m_type(type ? type : ViewableObject), m_owner(owner), m_serial(NextSerial()) {
    JoinDocument(owner ? owner->OwnerDocument() : nullptr);
}

Viewable::Viewable(ObjectInstanceInfo& info)
    : m_name(info.name),
      m_type(info.type ? info.type : ViewableObject),
      m_owner(info.owner),
      m_serial(NextSerial()) {
    JoinDocument(info.document ? info.document : (info.owner ? info.owner->OwnerDocument() : nullptr));
}

Viewable::~Viewable() {
    // Postees hear of the death first; each is taken off the list before it
    // is told, so one that removes others (or itself) changes nothing here.
    while (!m_postees.empty()) {
        ViewableDeathPostee* postee = m_postees.front();
        m_postees.erase(m_postees.begin());
        auto& w = postee->m_watching;
        w.erase(std::remove(w.begin(), w.end(), this), w.end());
        postee->DisconnectDeadObject(this);
    }
    auto& marked = MarkedList();
    marked.erase(std::remove(marked.begin(), marked.end(), this), marked.end());
    LeaveDocument();
}

void Viewable::JoinDocument(Document* doc) {
    m_document = doc;
    if (doc && doc != this) doc->Register(this);
}

void Viewable::LeaveDocument() {
    if (m_document && m_document != this) m_document->Unregister(this);
    m_document = nullptr;
}

void Viewable::SetOwnerViewable(Viewable* owner) {
    m_owner = owner;
    Document* doc = owner ? owner->OwnerDocument() : nullptr;
    if (doc && doc != m_document) {
        LeaveDocument();
        JoinDocument(doc);
    }
}

std::string Viewable::SourceType() const {
    return m_type ? m_type->TypeName().str() : std::string();
}

double Viewable::Value(const VarDescription& vd) {
    if (vd.VariableIs("PageNumber")) return m_pageNumber;
    ++UnknownVariables();
    return plat::kEmptyValue;
}

void Viewable::Specify(const VarDescription& vd, double value) {
    if (!vd.VariableIs("PageNumber")) {
        ++UnknownVariables();
        return;
    }
    // The empty value changes nothing; any other must be a whole number.
    int page = 0;
    if (plat::IsEmptyValue(value)) return;
    if (plat::AcceptHostInt(*this, vd, value, plat::HostRange::Whole(-2147483647.0, 2147483647.0), page))
        m_pageNumber = page;
}

Text Viewable::TextValue(const VarDescription& vd) {
    if (vd.VariableIs("Name")) return GetName();
    ++UnknownVariables();
    return Text();
}

void Viewable::SpecifyText(const VarDescription& vd, const Text& text) {
    if (vd.VariableIs("Name"))
        SetName(text);
    else
        ++UnknownVariables();
}

void Viewable::Dimensions(const VarDescription&, DimInfo&) {}

void Viewable::VariableStatus(const VarDescription&, ModifyState& state, int& flag) {
    state = ModifyCalculated;
    flag = 0;
}

int Viewable::GetEDVarType(const VarDescription& vd) {
    return vd.Type();
}

VarEnumInfo* Viewable::GetEnumInfo(VariableNameInfo& info) {
    VarEnumInfo* list = info.GetEnumInfo();
    return (list && list->Length() > 0) ? list : nullptr;
}

Viewable* Viewable::AttachedObject(const VarDescription& vd) {
    return vd.IsSelf() ? this : nullptr;
}

bool Viewable::AttachObject(Viewable*, const VarDescription&) {
    return false;
}

Text Viewable::AttachedName(Viewable* obj) {
    return obj ? obj->GetName() : Text();
}

void Viewable::GetAttachableObjects(const VarDescription&, AttachableObjects&) {}

Viewable* Viewable::AttachNewObject(const VarDescription&, const Text&) {
    return nullptr;
}

bool Viewable::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    rest.Trim();
    if (command == "View" || command == "view" || command == "killViews" ||
        StartsWith(command, "CloseView") || StartsWith(command, "ViewCompact")) {
        plat::LogMessage(plat::LogKind::View, command.str(), plat::MakeArgs(rest), text.str(), SourceType(),
                         GetName().str());
        return true;
    }
    if (command == "Delete" || command == "SetToBeDeletedTrue") {
        // The object deletes itself: "Delete NAME" names no other object to delete.
        if (plat::RefusesCommandArguments(*this, command, rest)) return true;
        MarkForDeletion();
        return true;
    }
    return false;
}

bool Viewable::GenMessage(MessageInfo&) {
    return false;
}

bool Viewable::ViewNotification(int, Task*, const Text&) {
    return false;
}

bool Viewable::View(const Text& how) {
    plat::LogMessage(plat::LogKind::View, "View", plat::MakeArgs(how), how.str(), SourceType(),
                     GetName().str());
    return true;
}

void Viewable::MarkForDeletion() {
    if (m_toBeDeleted) return;
    m_toBeDeleted = true;
    MarkedList().push_back(this);
}

void Viewable::AddDeathPostee(ViewableDeathPostee* postee) {
    if (!postee || postee == this) return;
    if (std::find(m_postees.begin(), m_postees.end(), postee) != m_postees.end()) return;
    m_postees.push_back(postee);
    postee->m_watching.push_back(this);
}

void Viewable::RemoveDeathPostee(ViewableDeathPostee* postee) {
    auto it = std::find(m_postees.begin(), m_postees.end(), postee);
    if (it == m_postees.end()) return;
    m_postees.erase(it);
    auto& w = postee->m_watching;
    w.erase(std::remove(w.begin(), w.end(), this), w.end());
}

int Viewable::RecalledVersion(int level) const {
    if (level < 0 || level >= static_cast<int>(m_recalledVersions.size())) return -32767;
    return m_recalledVersions[static_cast<size_t>(level)];
}

int Viewable::RecalledVersion(const ObjectTypeInfo* level) const {
    if (!level || !IsA(level)) return -32767;
    return RecalledVersion(level->Level());
}

void Viewable::Trace(const Text& text, int, int colour) const {
    plat::LogMessage(plat::LogKind::Trace, text.str(), {}, text.str(), SourceType(), GetName().str(), colour);
}

// ---------------------------------------------------------------------------

namespace plat {

unsigned long UnknownVariableCount() {
    return UnknownVariables();
}

void WriteNotTaken() {
    ++UnknownVariables();
}

KnownVariableScope::KnownVariableScope() : m_count(UnknownVariables()) {}
KnownVariableScope::~KnownVariableScope() {
    UnknownVariables() = m_count;
}

int DeleteMarkedObjects() {
    int deleted = 0;
    auto& marked = MarkedList();
    // One at a time from the front: a destructor may delete other marked
    // objects, which then leave the list themselves.
    while (!marked.empty()) {
        Viewable* obj = marked.front();
        marked.erase(marked.begin());
        delete obj;
        ++deleted;
    }
    return deleted;
}

std::vector<Viewable*> MarkedObjects() {
    return MarkedList();
}

HostCallScope::HostCallScope() {
    ++HostCallDepth();
}

HostCallScope::~HostCallScope() {
    if (--HostCallDepth() == 0) DeleteMarkedObjects();
}

}  // namespace plat
