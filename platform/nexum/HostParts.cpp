#include "nexum/HostParts.h"

#include <string>
#include <vector>

#include "nexum/Viewable.h"

namespace plat {

namespace {

struct OwnedPartRule {
    const ObjectTypeInfo* owner;
    const ObjectTypeInfo* part;
    std::string madeBy;
};

std::vector<OwnedPartRule>& Rules() {
    static std::vector<OwnedPartRule> rules;
    return rules;
}

}  // namespace

void AddOwnedPartRule(const ObjectTypeInfo* ownerType, const ObjectTypeInfo* partType, const char* madeBy) {
    if (ownerType && partType) Rules().push_back({ownerType, partType, madeBy ? madeBy : ""});
}

bool RefusesHostMadePart(const ObjectInstanceInfo& info) {
    if (info.objectId != 0 || !info.owner || !info.type || !info.owner->TypeInfo()) return false;
    for (const OwnedPartRule& r : Rules()) {
        if (info.owner->TypeInfo()->IsA(r.owner) && info.type->IsA(r.part)) {
            (void)RefuseHostCreate(info, r.madeBy.c_str());
            return true;
        }
    }
    return false;
}

}  // namespace plat
