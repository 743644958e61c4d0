// The build number a case was stored with, set for a test and put back after it.
#pragma once
#include <cstdint>

#include "nexum/Document.h"

namespace testsupport {

class SavedBuild {
public:
    explicit SavedBuild(uint32_t build) : m_saved(savedCaseBuildNumber) { savedCaseBuildNumber = build; }
    ~SavedBuild() { savedCaseBuildNumber = m_saved; }

private:
    uint32_t m_saved;
};

}  // namespace testsupport
