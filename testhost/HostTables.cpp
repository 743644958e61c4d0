#include "HostTables.h"

#include <cstdlib>
#include <fstream>
#include <map>

#include "nexum/ObjectTypeInfo.h"

namespace plat {

namespace {

std::map<int, std::string>& Units() {
    static std::map<int, std::string> units;
    return units;
}

std::vector<HostVariableDescription>& Descriptions() {
    static std::vector<HostVariableDescription> list;
    return list;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

}  // namespace

bool LoadHostUnits(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        try {
            Units()[std::stoi(line.substr(0, tab))] = Trim(line.substr(tab + 1));
        } catch (...) {
            continue;
        }
    }
    return true;
}

std::string HostUnit(int typeCode) {
    const auto it = Units().find(typeCode);
    return it == Units().end() ? std::string() : it->second;
}

bool LoadVariableDescriptions(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t t1 = line.find('\t');
        const size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos) continue;
        HostVariableDescription d;
        d.typeName = Trim(line.substr(0, t1));
        d.path = Trim(line.substr(t1 + 1, t2 - t1 - 1));
        d.meaning = Trim(line.substr(t2 + 1));
        const size_t t3 = d.meaning.find('\t');
        if (t3 != std::string::npos) {
            const std::string numbers = Trim(d.meaning.substr(t3 + 1));
            d.meaning = Trim(d.meaning.substr(0, t3));
            const size_t dash = numbers.find('-');
            if (numbers.rfind("numbers ", 0) == 0 && dash != std::string::npos) {
                d.lastNumber = std::atoi(numbers.c_str() + dash + 1);
                // What vars and the reference show: the numbers the row stands for.
                d.meaning += " (numbers " + Trim(numbers.substr(8, dash - 8)) + " to " +
                             std::to_string(d.lastNumber) + ")";
            }
        }
        if (d.path.rfind("choice ", 0) == 0) {
            d.choice = true;
            d.path = Trim(d.path.substr(7));
        }
        if (d.path.rfind("text:", 0) == 0) {
            d.text = true;
            d.path = d.path.substr(5);
        }
        if (!d.typeName.empty() && !d.path.empty()) Descriptions().push_back(d);
    }
    return true;
}

void ClearVariableDescriptions() {
    Descriptions().clear();
}

const std::vector<HostVariableDescription>& AllVariableDescriptions() {
    return Descriptions();
}

std::string BareTypeName(const std::string& typeName) {
    const std::string suffix = "Object";
    if (typeName.size() > suffix.size() &&
        typeName.compare(typeName.size() - suffix.size(), suffix.size(), suffix) == 0)
        return typeName.substr(0, typeName.size() - suffix.size());
    return typeName;
}

std::vector<HostVariableDescription> VariableDescriptionsOf(const ObjectTypeInfo* type) {
    std::vector<HostVariableDescription> out;
    for (const ObjectTypeInfo* t = type; t; t = t->BaseType()) {
        const std::string name = BareTypeName(t->TypeName().str());
        for (const auto& d : Descriptions())
            if (d.typeName == name) out.push_back(d);
    }
    return out;
}

}  // namespace plat
