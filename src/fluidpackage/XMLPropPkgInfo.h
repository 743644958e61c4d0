// One model of a COM model file: its name (the key of its catalogue), the
// file it was read from, its description and type, and its property methods.
#pragma once
#include <vector>

#include "fluidpackage/PhaseModelOptions.h"
#include "nexum/Text.h"

class XMLPropPkgInfo {
public:
    XMLPropPkgInfo() = default;
    XMLPropPkgInfo(const Text& name, const Text& file, const Text& description, const Text& typeText);
    virtual ~XMLPropPkgInfo() = default;
    XMLPropPkgInfo(const XMLPropPkgInfo&) = default;
    XMLPropPkgInfo& operator=(const XMLPropPkgInfo&) = default;

    // The type code of a model file's TYPE: 1 "EOS", 2 "Activity",
    // 3 "ChaoSeader", 4 "VaporPressure", 5 any other text.
    static int TypeCodeOf(const Text& typeText);

    // The option whose name equals optionName, or null.
    PhaseModelOptions* FindOption(const Text& optionName);

    Text name;
    Text file;  // full path of the model file
    Text description;
    std::vector<PhaseModelOptions> options;
    Text typeText;
    int typeCode = 5;
};
