// Pieces shared by the tests of the foreign databank readers: whole-file
// reads and writes, and a component database manager that records what a
// foreign record asks of it.
#pragma once
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "databases/ForeignComponent.h"
#include "support/FileBytes.h"

namespace testsupport {

// The component database manager as far as a foreign record uses it: it is
// installed for its lifetime, records what it is asked and makes plain
// components numbered from IdBase + 1, so that each suite's components can
// be told apart.
template <long IdBase>
class RecordingManager : public plat::ForeignComponentManager {
public:
    RecordingManager() { m_previous = plat::SetForeignComponentManager(this); }
    ~RecordingManager() { plat::SetForeignComponentManager(m_previous); }
    RecordingManager(const RecordingManager&) = delete;
    RecordingManager& operator=(const RecordingManager&) = delete;
    ComponentInfo* GetNewHypoWithBaseName(const Text& baseName) override {
        baseNames.push_back(baseName.str());
        auto* c = new ComponentInfo(nullptr, Text());
        c->SetToEmpty();
        c->IdPut(IdBase + static_cast<long>(baseNames.size()));
        c->NamePut(0, baseName);
        return c;
    }
    void MarkEdited(ComponentInfo*) override { ++edited; }
    bool FinishComponent(ComponentInfo*, int what) override {
        finished.push_back(what);
        return true;
    }
    std::vector<std::string> baseNames;
    std::vector<int> finished;
    int edited = 0;

private:
    plat::ForeignComponentManager* m_previous = nullptr;
};

}  // namespace testsupport
