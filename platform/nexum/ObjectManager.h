// The live objects of one case, in creation order.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "nexum/Lists.h"

class ObjectTypeInfo;
class Viewable;

class ObjectManager {
public:
    ObjectManager() = default;
    ObjectManager(const ObjectManager&) = delete;
    ObjectManager& operator=(const ObjectManager&) = delete;

    // Appends to out every live object that is of type (or derives from it),
    // in creation order.
    void GetObjectsOfType(const ObjectTypeInfo* type, PointerList& out) const;
    // Every live object in creation order.
    std::vector<Viewable*> Objects() const;
    // Every live object whose owner is owner, in creation order; with a type,
    // only those of that type (or derived from it).
    std::vector<Viewable*> OwnedBy(const Viewable* owner, const ObjectTypeInfo* type = nullptr) const;
    int Count() const { return static_cast<int>(m_objects.size()); }
    bool Contains(const Viewable* obj) const;

    // True while the host reads a case written by its older recall scheme;
    // never in this host unless a test sets it.
    static bool DoingOldStyleRecall();
    static void SetDoingOldStyleRecall(bool on);

private:
    friend class Document;
    void Add(Viewable* obj);
    void Remove(Viewable* obj);
    std::map<uint64_t, Viewable*> m_objects;  // by creation serial
};
