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
    // The one object of type T that owner keeps among those it owns of type:
    // current when set, else the first in creation order. Every other such
    // object is deleted, in creation order. Returns the kept one (null when
    // there is none).
    template <class T>
    T* KeepOneOwned(const Viewable* owner, const ObjectTypeInfo* type, T* current);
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

template <class T>
T* ObjectManager::KeepOneOwned(const Viewable* owner, const ObjectTypeInfo* type, T* current) {
    std::vector<T*> others;
    for (Viewable* v : OwnedBy(owner, type)) {
        // An object the case does not store is another object's member (a
        // named plot's drawing): it was not recalled, and it is not ours.
        T* object = dynamic_cast<T*>(v);
        if (object && object != current && object->ShouldStore()) others.push_back(object);
    }
    for (T* object : others) {
        if (!current)
            current = object;
        else
            delete object;
    }
    return current;
}
