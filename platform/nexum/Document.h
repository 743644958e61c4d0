// Document: the root of one case. It registers every object created in the
// case (ObjectManager), keeps the case's managers by name and owns the objects
// the host created in it; closing it deletes those, newest first, and reports
// whatever is left as a leak.
#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "nexum/ObjectManager.h"
#include "nexum/Viewable.h"

class Document : public Viewable {
public:
    Document();
    ~Document() override;

    // Deletes the objects this case owns in reverse creation order; every
    // object still registered afterwards is logged as "Leak" (type, name),
    // detached from the case and not deleted.
    void Close();

    ObjectManager* GetObjectManager() { return &m_objects; }
    const ObjectManager* GetObjectManager() const { return &m_objects; }

    // The case's manager of that name, or null.
    Viewable* GetManager(const Text& name) const;
    // Registers obj as the case's manager of that name (replacing an earlier
    // one under the name); the case owns it.
    void AddManager(Viewable* obj, const Text& name);
    // The managers with their names, in registration order.
    const std::vector<std::pair<Text, Viewable*>>& Managers() const { return m_managers; }
    // The manager of that builder name, built through the common services'
    // builder registry when the case has none; null when nothing builds it.
    Viewable* BuildManager(const Text& builder);

    // Objects the case owns (managers, features, objects the host created).
    void Own(Viewable* obj);
    void Disown(Viewable* obj);
    bool Owns(const Viewable* obj) const;

    // An object a recall made for an owner whose record was not read whole:
    // if no owner has deleted it when the case closes, the case deletes it.
    void KeepRecallOrphan(Viewable* obj);

private:
    friend class Viewable;
    void Register(Viewable* obj);
    void Unregister(Viewable* obj);

    ObjectManager m_objects;
    std::map<uint64_t, Viewable*> m_owned;  // by creation serial
    std::map<uint64_t, Viewable*> m_recallOrphans;
    std::vector<std::pair<Text, Viewable*>> m_managers;
};

// The simulation case of the host is its document.
using SimulationCase = Document;

// The build number of the case being read (the current build otherwise).
extern uint32_t savedCaseBuildNumber;

// The host session.
class Session {
public:
    bool PlayingBackScript() const { return m_playingBack; }
    void SetPlayingBackScript(bool on) { m_playingBack = on; }

private:
    bool m_playingBack = false;
};
Session* pSession();

namespace plat {

// How Document::BuildManager builds a manager by builder name; the common
// services install it (they hold the builder registry). Gives the hook it replaces.
using BuildManagerHook = Viewable* (*)(Document* doc, const Text& builder);
BuildManagerHook SetBuildManagerHook(BuildManagerHook hook);

}  // namespace plat
