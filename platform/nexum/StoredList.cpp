#include "nexum/StoredList.h"

#include <algorithm>

#include "nexum/BinaryFile.h"
#include "nexum/HostParts.h"

namespace {

class StoredListObjectInfoT : public ObjectTypeInfo {
public:
    StoredListObjectInfoT()
        : ObjectTypeInfo("StoredListObject", ViewableObject, "StoredList", 0, 1, "storlist") {}
    Viewable* CreateInstanceForRecall(ObjectInstanceInfo& info) override {
        if (plat::RefusesHostMadePart(info)) return nullptr;
        return new StoredList(info);
    }
    bool StoreClassData(BinaryFile& file, Viewable* obj) override {
        auto* list = dynamic_cast<StoredList*>(obj);
        if (!list) return false;
        if (!file.WriteUInt(list->Count())) return false;
        for (int i = 0; i < list->Count(); ++i)
            if (!Viewable::StorePointer(file, list->At(i))) return false;
        return true;
    }
    bool RecallClassData(BinaryFile& file, Viewable* obj) override {
        auto* list = dynamic_cast<StoredList*>(obj);
        if (!list) return false;
        uint32_t n = 0;
        if (!file.ReadUInt(n)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            Viewable* entry = nullptr;
            if (!Viewable::RecallPointerX(file, entry, list->ElementType())) return false;
            if (entry) list->Append(entry);
        }
        return true;
    }
};
StoredListObjectInfoT theStoredListObjectInfoT;

}  // namespace

const ObjectTypeInfo* const StoredListObject = &theStoredListObjectInfoT;

StoredList::StoredList(Viewable* owner, const ObjectTypeInfo* type) : Viewable(owner, type) {}

StoredList::StoredList(ObjectInstanceInfo& info) : Viewable(info) {}

StoredList::~StoredList() {
    for (Viewable* v : m_items) v->RemoveDeathPostee(this);
}

Viewable* StoredList::First() {
    m_cursor = 0;
    return Next();
}

Viewable* StoredList::Next() {
    if (m_cursor >= m_items.size()) return nullptr;
    return m_items[m_cursor++];
}

bool StoredList::Append(Viewable* obj) {
    if (!obj || Contains(obj)) return false;
    m_items.push_back(obj);
    obj->AddDeathPostee(this);
    return true;
}

bool StoredList::Remove(Viewable* obj) {
    auto it = std::find(m_items.begin(), m_items.end(), obj);
    if (it == m_items.end()) return false;
    const size_t index = static_cast<size_t>(it - m_items.begin());
    m_items.erase(it);
    if (index < m_cursor) --m_cursor;
    obj->RemoveDeathPostee(this);
    return true;
}

Viewable* StoredList::At(int index) const {
    return (index >= 0 && index < Count()) ? m_items[static_cast<size_t>(index)] : nullptr;
}

bool StoredList::Contains(const Viewable* obj) const {
    return std::find(m_items.begin(), m_items.end(), obj) != m_items.end();
}

void StoredList::DeleteContents(bool deleteEntries) {
    m_cursor = 0;
    // One at a time: an entry's destructor may delete another entry, which
    // then leaves the list through DisconnectDeadObject.
    while (!m_items.empty()) {
        Viewable* v = m_items.front();
        m_items.erase(m_items.begin());
        v->RemoveDeathPostee(this);
        if (deleteEntries) delete v;
    }
}

void StoredList::DisconnectDeadObject(Viewable* dead) {
    // The dead object is down to its Viewable base: only its address is used.
    auto it = std::find(m_items.begin(), m_items.end(), dead);
    if (it == m_items.end()) return;
    const size_t index = static_cast<size_t>(it - m_items.begin());
    m_items.erase(it);
    if (index < m_cursor) --m_cursor;
}
