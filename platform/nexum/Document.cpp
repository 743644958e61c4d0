#include "nexum/Document.h"

#include <algorithm>

#include "nexum/Messages.h"

uint32_t savedCaseBuildNumber = 5000;

namespace {

class DocumentObjectInfoT : public ObjectTypeInfo {
public:
    DocumentObjectInfoT() : ObjectTypeInfo("DocumentObject", ViewableObject, "Document", 0, 0, "doc") {}
};
DocumentObjectInfoT theDocumentObjectInfoT;

plat::BuildManagerHook& BuildHook() {
    static plat::BuildManagerHook hook = nullptr;
    return hook;
}

}  // namespace

const ObjectTypeInfo* const DocumentObject = &theDocumentObjectInfoT;

Document::Document() : Viewable(nullptr, DocumentObject) {
    m_document = this;
    SetShouldStore(false);
}

Document::~Document() {
    Close();
    m_document = nullptr;
}

void Document::Close() {
    // Newest first, one at a time: a destructor may delete other objects,
    // which then leave the owned list themselves.
    while (!m_owned.empty()) {
        Viewable* obj = std::prev(m_owned.end())->second;
        m_owned.erase(std::prev(m_owned.end()));
        delete obj;
    }
    m_managers.clear();
    // What a partial recall made and no owner took: nothing else deletes it.
    // Oldest first, so an orphan that holds a newer one deletes it itself.
    while (!m_recallOrphans.empty()) {
        Viewable* obj = m_recallOrphans.begin()->second;
        m_recallOrphans.erase(m_recallOrphans.begin());
        plat::LogMessage(plat::LogKind::Debug, "RecallOrphanDeleted", plat::MakeArgs(obj->SourceType(), obj->GetName()),
                         obj->SourceType() + " " + obj->GetName().str(), obj->SourceType(), obj->GetName().str());
        delete obj;
    }
    for (Viewable* obj : m_objects.Objects()) {
        plat::LogMessage(plat::LogKind::Error, "Leak", plat::MakeArgs(obj->SourceType(), obj->GetName()),
                         "Leak: " + obj->SourceType() + " " + obj->GetName().str(), obj->SourceType(),
                         obj->GetName().str());
        obj->m_document = nullptr;
        m_objects.Remove(obj);
    }
}

Viewable* Document::GetManager(const Text& name) const {
    for (const auto& m : m_managers)
        if (m.first == name) return m.second;
    return nullptr;
}

void Document::AddManager(Viewable* obj, const Text& name) {
    if (!obj) return;
    for (auto& m : m_managers) {
        if (m.first == name) {
            m.second = obj;
            Own(obj);
            return;
        }
    }
    m_managers.emplace_back(name, obj);
    Own(obj);
}

Viewable* Document::BuildManager(const Text& builder) {
    if (Viewable* existing = GetManager(builder)) return existing;
    plat::BuildManagerHook hook = BuildHook();
    if (!hook) {
        plat::LogMessage(plat::LogKind::Error, "NoManagerBuilder", plat::MakeArgs(builder), builder.str());
        return nullptr;
    }
    Viewable* built = hook(this, builder);
    if (built && !GetManager(builder)) AddManager(built, builder);
    return built;
}

void Document::Own(Viewable* obj) {
    if (obj && obj != this && obj->m_document == this) m_owned[obj->CreationSerial()] = obj;
}

void Document::Disown(Viewable* obj) {
    if (!obj) return;
    auto it = m_owned.find(obj->CreationSerial());
    if (it != m_owned.end() && it->second == obj) m_owned.erase(it);
}

bool Document::Owns(const Viewable* obj) const {
    if (!obj) return false;
    auto it = m_owned.find(obj->CreationSerial());
    return it != m_owned.end() && it->second == obj;
}

void Document::KeepRecallOrphan(Viewable* obj) {
    if (obj && obj != this && obj->m_document == this) m_recallOrphans[obj->CreationSerial()] = obj;
}

void Document::Register(Viewable* obj) {
    m_objects.Add(obj);
}

void Document::Unregister(Viewable* obj) {
    m_objects.Remove(obj);
    Disown(obj);
    auto orphan = m_recallOrphans.find(obj->CreationSerial());
    if (orphan != m_recallOrphans.end() && orphan->second == obj) m_recallOrphans.erase(orphan);
    m_managers.erase(std::remove_if(m_managers.begin(), m_managers.end(),
                                    [obj](const std::pair<Text, Viewable*>& m) { return m.second == obj; }),
                     m_managers.end());
}

Session* pSession() {
    static Session session;
    return &session;
}

namespace plat {
BuildManagerHook SetBuildManagerHook(BuildManagerHook hook) {
    const BuildManagerHook previous = BuildHook();
    BuildHook() = hook;
    return previous;
}
}  // namespace plat
