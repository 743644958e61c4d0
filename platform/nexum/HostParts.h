// Parts an owner makes and keeps itself. An owner whose recall takes every
// object of a kind it owns as its own part (a stream its envelope plot, an
// experiment its work stream and data sets) would take, or drop, one the
// host made under it: the store after that recall would not be the one
// before. Such an owner's library registers the pair, and the creator of the
// part refuses the host's request ("HostCreateRefused", naming the part's
// type, the owner and how such a part is made).
#pragma once
#include "nexum/ObjectTypeInfo.h"

namespace plat {

// An owner type (or one derived from it) makes its own parts of this type.
void AddOwnedPartRule(const ObjectTypeInfo* ownerType, const ObjectTypeInfo* partType, const char* madeBy);

// For a recall creator: true, with "HostCreateRefused" logged, when the host
// (no stored id) asks for a part of info's type under an owner that makes its
// own parts of that type.
bool RefusesHostMadePart(const ObjectInstanceInfo& info);

}  // namespace plat
