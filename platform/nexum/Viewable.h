// Viewable: the base of every object the host can see. The host reads and
// writes its variables, sends it commands, asks it for plots, attaches objects
// to it, stores and recalls it in the case file, and tells its death postees
// when it dies.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "nexum/Lists.h"
#include "nexum/Messages.h"
#include "nexum/ObjectTypeInfo.h"
#include "nexum/Text.h"
#include "nexum/Variables.h"

class BinaryFile;
class Dim2GraphControl;
class Dim3GraphControl;
class Document;
class Viewable;

namespace plat {
class CaseFile;
}

// Told when a watched object dies. DisconnectDeadObject runs while the dying
// object is already down to its Viewable base: compare the pointer, never
// call the object.
class ViewableDeathPostee {
public:
    ViewableDeathPostee() = default;
    ViewableDeathPostee(const ViewableDeathPostee&) {}
    ViewableDeathPostee& operator=(const ViewableDeathPostee&) { return *this; }
    virtual ~ViewableDeathPostee();
    virtual void DisconnectDeadObject(Viewable* dead);

private:
    friend class Viewable;
    std::vector<Viewable*> m_watching;  // objects this postee is registered with
};

using OLERootObject = ViewableDeathPostee;
using BaseObject = ViewableDeathPostee;

// The objects the host may attach under a variable; flag 1 marks the list complete.
struct AttachableObjects {
    TPointerList<Viewable> list;
    int flag = 0;
};

class Viewable : public ViewableDeathPostee {
public:
    // A new object under owner (null or outside any case allowed), registered
    // with the owner's case.
    Viewable(Viewable* owner, const ObjectTypeInfo* type);
    // The recall constructor: type, owner, case and name from the object table.
    explicit Viewable(ObjectInstanceInfo& info);
    // Tells the death postees, then leaves the case.
    ~Viewable() override;
    Viewable(const Viewable&) = delete;
    Viewable& operator=(const Viewable&) = delete;

    // Identity.
    virtual Text GetName() const { return m_name; }
    virtual void SetName(const Text& name) { m_name = name; }
    const ObjectTypeInfo* TypeInfo() const { return m_type; }
    bool IsA(const ObjectTypeInfo* type) const { return m_type && m_type->IsA(type); }
    Viewable* OwnerViewable() const { return m_owner; }
    void SetOwnerViewable(Viewable* owner);
    Document* OwnerDocument() const { return m_document; }
    void SetShouldStore(bool store) { m_shouldStore = store; }
    bool ShouldStore() const { return m_shouldStore; }
    int16_t DefaultView() const { return m_defaultView; }
    void SetDefaultView(int16_t view) { m_defaultView = view; }
    int PageNumber() const { return m_pageNumber; }
    void SetPageNumber(int page) { m_pageNumber = page; }

    // Variables. The base answers "Name" (text), "PageNumber" (number) and
    // the empty value for everything else.
    virtual double Value(const VarDescription& vd);
    virtual void Specify(const VarDescription& vd, double value);
    virtual Text TextValue(const VarDescription& vd);
    virtual void SpecifyText(const VarDescription& vd, const Text& text);
    virtual void Dimensions(const VarDescription& vd, DimInfo& dims);
    virtual void VariableStatus(const VarDescription& vd, ModifyState& state, int& flag);
    virtual int GetEDVarType(const VarDescription& vd);
    // The choice list of a variable; the caller never deletes it.
    virtual VarEnumInfo* GetEnumInfo(VariableNameInfo& info);
    // The description of a path for this object's type.
    VariableNameInfo GetVarInfo(const Text& path) const { return VariableNameInfo(path, m_type); }

    // Attached objects.
    virtual Viewable* AttachedObject(const VarDescription& vd);
    virtual bool AttachObject(Viewable* obj, const VarDescription& vd);
    virtual Text AttachedName(Viewable* obj);
    virtual void GetAttachableObjects(const VarDescription& vd, AttachableObjects& list);
    virtual Viewable* AttachNewObject(const VarDescription& vd, const Text& name);

    // Commands and views. "Delete" and "SetToBeDeletedTrue" only mark the
    // object; the host deletes it after its outermost call.
    virtual bool Message(const Text& text);
    virtual bool GenMessage(MessageInfo& info);
    virtual bool ViewNotification(int what, Task* task, const Text& text);
    virtual bool View(const Text& how = TheEmptyText);
    bool ToBeDeleted() const { return m_toBeDeleted; }

    // Death postees: postee->DisconnectDeadObject(this) when this object dies.
    void AddDeathPostee(ViewableDeathPostee* postee);
    void RemoveDeathPostee(ViewableDeathPostee* postee);

    // Case file. StorePointer writes a reference (0 for null or an object not
    // stored); RecallPointerX reads one back, null for 0, for an unknown
    // object and for one that is not of the expected type (both logged).
    static bool StorePointer(BinaryFile& file, const Viewable* obj);
    static bool RecallPointerX(BinaryFile& file, Viewable*& obj, const ObjectTypeInfo* expected);
    template <class T>
    static bool RecallPointerX(BinaryFile& file, T*& obj, const ObjectTypeInfo* expected) {
        Viewable* v = nullptr;
        const bool ok = RecallPointerX(file, v, expected);
        obj = static_cast<T*>(v);
        return ok;
    }
    // Runs obj's fix-up now, once per object, and gives its result; inside a
    // cycle it logs and answers true.
    static bool RecallFixUpObject(Viewable* obj);
    // Plot settings records; RecallPlotParameters creates the record it reads.
    static bool StorePlotParameters(BinaryFile& file, const Dim2GraphControl* params);
    static bool RecallPlotParameters(BinaryFile& file, Dim2GraphControl*& params);
    static void DeletePlotParameters(Dim2GraphControl*& params);
    static bool StorePlotParameters(BinaryFile& file, const Dim3GraphControl* params);
    static bool RecallPlotParameters(BinaryFile& file, Dim3GraphControl*& params);
    static void DeletePlotParameters(Dim3GraphControl*& params);
    // The version of the record being recalled at a type level (level 0 is
    // ViewableObject), or by that level's type; -32767 for an unknown level.
    int RecalledVersion(int level) const;
    int RecalledVersion(const ObjectTypeInfo* level) const;

    // Message functions that name this object as their source.
    template <class... A>
    void ErrorMsg(const Text& key, A&&... args) const {
        plat::LogArgs a = plat::MakeArgs(std::forward<A>(args)...);
        std::string text = plat::SafeFormat(FindString(key).c_str(), a);
        plat::LogMessage(plat::LogKind::Error, key.str(), std::move(a), text, SourceType(), GetName().str());
    }
    template <class... A>
    int ResponseMsg(const Text& key, int n, A&&... args) const {
        plat::LogArgs a = plat::MakeArgs(std::forward<A>(args)...);
        std::string text = plat::SafeFormat(FindString(key).c_str(), a);
        const int answer = plat::NextAnswer(key.str());
        plat::LogMessage(plat::LogKind::Response, key.str(), std::move(a), text, SourceType(),
                         GetName().str(), n, answer);
        return answer;
    }
    template <class... A>
    void NoticeMsg(const Text& key, A&&... args) const {
        plat::LogArgs a = plat::MakeArgs(std::forward<A>(args)...);
        std::string text = plat::SafeFormat(FindString(key).c_str(), a);
        plat::LogMessage(plat::LogKind::Trace, key.str(), std::move(a), text, SourceType(), GetName().str());
    }
    void Trace(const Text& text, int flag = 0, int colour = 0) const;

    // Creation order within the process (smaller is older).
    uint64_t CreationSerial() const { return m_serial; }

private:
    friend class Document;
    friend class ObjectManager;
    friend class ViewableDeathPostee;
    friend class plat::CaseFile;
    std::string SourceType() const;
    void JoinDocument(Document* doc);
    void LeaveDocument();
    void MarkForDeletion();

    Text m_name;
    const ObjectTypeInfo* m_type = nullptr;
    Viewable* m_owner = nullptr;
    Document* m_document = nullptr;
    bool m_shouldStore = true;
    bool m_toBeDeleted = false;
    int16_t m_defaultView = 0;
    int m_pageNumber = 0;
    uint64_t m_serial = 0;
    std::vector<ViewableDeathPostee*> m_postees;
    std::vector<int> m_recalledVersions;  // per type level, root first
};

namespace plat {

// How many variable reads and writes reached the base Viewable without being
// one of its own (PageNumber, Name): a variable no class of the object
// knows. The host compares the count around a call to tell the user of a
// misspelt variable. An override that hands a variable it handled to the
// base as well restores the count (KnownVariableScope).
unsigned long UnknownVariableCount();
// Said by an override for a variable it shows but does not take (a result):
// the write counts as one no class of the object takes, and the host tells
// the user the variable is read only, as for any result the base answers.
void WriteNotTaken();
class KnownVariableScope {
public:
    KnownVariableScope();
    ~KnownVariableScope();
    KnownVariableScope(const KnownVariableScope&) = delete;
    KnownVariableScope& operator=(const KnownVariableScope&) = delete;

private:
    unsigned long m_count;
};

// Deletes the objects marked by "Delete" or "SetToBeDeletedTrue", in marking
// order, and gives how many were deleted. The host runs it after its
// outermost call has returned.
int DeleteMarkedObjects();
// Objects marked and not yet deleted, in marking order.
std::vector<Viewable*> MarkedObjects();

// Brackets one host call into the library: when the outermost scope ends,
// the marked objects are deleted.
class HostCallScope {
public:
    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;
};

}  // namespace plat
