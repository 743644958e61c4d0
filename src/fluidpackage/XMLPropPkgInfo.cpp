#include "fluidpackage/XMLPropPkgInfo.h"

XMLPropPkgInfo::XMLPropPkgInfo(const Text& n, const Text& f, const Text& d, const Text& t)
    : name(n), file(f), description(d), typeText(t), typeCode(TypeCodeOf(t)) {}

int XMLPropPkgInfo::TypeCodeOf(const Text& t) {
    if (t == "EOS") return 1;
    if (t == "Activity") return 2;
    if (t == "ChaoSeader") return 3;
    if (t == "VaporPressure") return 4;
    return 5;
}

PhaseModelOptions* XMLPropPkgInfo::FindOption(const Text& optionName) {
    for (PhaseModelOptions& o : options)
        if (o.name == optionName) return &o;
    return nullptr;
}
