// What the component lists need of the fluid filter: the filter description
// that chooses the components of a sub-list.
#pragma once
#include "bramcore/NotificationSender.h"
#include "nexum/Text.h"

// A component filter: answers for each position of a component list whether
// the component there passes. The fluid filter and the diagram code derive
// their filters from it.
class PackFilterInfo {
public:
    PackFilterInfo() = default;
    virtual ~PackFilterInfo();
    PackFilterInfo(const PackFilterInfo&) = default;
    PackFilterInfo& operator=(const PackFilterInfo&) = default;

    // Non-zero when the component at position index passes.
    virtual unsigned char Evaluate(int index) = 0;
};
