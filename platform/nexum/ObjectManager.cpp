#include "nexum/ObjectManager.h"

#include "nexum/Viewable.h"

namespace {
bool& OldStyleRecallFlag() {
    static bool flag = false;
    return flag;
}
}  // namespace

void ObjectManager::GetObjectsOfType(const ObjectTypeInfo* type, PointerList& out) const {
    for (const auto& kv : m_objects)
        if (kv.second->IsA(type)) out += kv.second;
}

std::vector<Viewable*> ObjectManager::Objects() const {
    std::vector<Viewable*> out;
    out.reserve(m_objects.size());
    for (const auto& kv : m_objects) out.push_back(kv.second);
    return out;
}

std::vector<Viewable*> ObjectManager::OwnedBy(const Viewable* owner, const ObjectTypeInfo* type) const {
    std::vector<Viewable*> out;
    for (const auto& kv : m_objects)
        if (kv.second->OwnerViewable() == owner && (!type || kv.second->IsA(type))) out.push_back(kv.second);
    return out;
}

bool ObjectManager::Contains(const Viewable* obj) const {
    if (!obj) return false;
    auto it = m_objects.find(obj->CreationSerial());
    return it != m_objects.end() && it->second == obj;
}

bool ObjectManager::DoingOldStyleRecall() {
    return OldStyleRecallFlag();
}
void ObjectManager::SetDoingOldStyleRecall(bool on) {
    OldStyleRecallFlag() = on;
}

void ObjectManager::Add(Viewable* obj) {
    m_objects[obj->CreationSerial()] = obj;
}

void ObjectManager::Remove(Viewable* obj) {
    auto it = m_objects.find(obj->CreationSerial());
    if (it != m_objects.end() && it->second == obj) m_objects.erase(it);
}
