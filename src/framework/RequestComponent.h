// The components of a property request: each entry's case index (its place
// in the case's component manager) and its record, in request order.
#pragma once
#include <vector>

class ComponentInfo;
class PropertyInfo;

namespace plat {

struct RequestComponent {
    int caseIndex;
    ComponentInfo* component;
};

// The request's components into out, in place: no allocation once out has
// held as many. False when the request has no list, a missing entry or a
// case index at or beyond maxCaseIndex; out is then left unspecified.
bool RequestComponents(PropertyInfo* info, int maxCaseIndex, std::vector<RequestComponent>& out);

}  // namespace plat
