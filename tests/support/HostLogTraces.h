// The trace texts of the host log, as the tests read them.
#pragma once
#include <string>
#include <vector>

#include "nexum/Messages.h"

namespace testsupport {

// The trace texts logged since the log was last cleared.
inline std::vector<std::string> Traces() {
    std::vector<std::string> out;
    for (const plat::LogEntry& e : plat::HostLog().Entries())
        if (e.kind == plat::LogKind::Trace) out.push_back(e.text);
    return out;
}

}  // namespace testsupport
