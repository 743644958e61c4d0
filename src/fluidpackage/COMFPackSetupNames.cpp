// COMFPackSetup: the names a phase model is chosen by. A model file names
// each model briefly ("SRK", "CN", "Virial"); the catalogue and its packages
// write the families out ("Soave-Redlich-Kwong", "Chien-Null",
// "Hayden-O'Connell") and name whole packages ("NRTL Poynting", key
// "nrtlpoy"). Each of these is taken for the model it stands for, so that a
// user who reads a name in the catalogue can give it as it is written.
#include <fstream>
#include <sstream>
#include <string>

#include "fluidpackage/COMFPackSetup.h"
#include "oswin/Paths.h"

namespace {

struct FamilyName {
    const char* name;   // as the catalogue writes the family
    const char* model;  // the model file's name of it
};

// The families the catalogue names otherwise than the model files do. A
// name that is a catalogue package's name or key is found there instead.
constexpr FamilyName kVapourFamilies[] = {
    {"Soave-Redlich-Kwong", "SRK"}, {"Kabadi-Danner", "KD"}, {"Peng-Robinson-Stryjek-Vera", "PRSV"},
    {"Hayden-O'Connell", "Virial"}, {"IFC-67", "Steam"},     {"Ideal-gas", "Ideal Gas"},
};
constexpr FamilyName kLiquidFamilies[] = {
    {"Soave-Redlich-Kwong", "SRK"}, {"Kabadi-Danner", "KD"},       {"Peng-Robinson-Stryjek-Vera", "PRSV"},
    {"Chien-Null", "CN"},           {"Generalised NRTL", "GNRTL"}, {"Chao-Seader", "Regular Solution"},
    {"UNIFAC VLE", "UNIFAC"},       {"IFC-67", "Steam"},           {"Ideal-solution", "Ideal Solution"},
};

template <size_t N>
const char* FamilyModel(const FamilyName (&table)[N], const Text& given) {
    for (const FamilyName& f : table)
        if (given.EqualsNoCase(Text(f.name))) return f.model;
    return nullptr;
}

// The model of the map whose name equals given, case aside.
const XMLPropPkgInfo* FindNoCase(const COMFPackSetup::ModelMap& map, const Text& given) {
    if (const XMLPropPkgInfo* exact = map.Find(given)) return exact;
    for (const XMLPropPkgInfo& model : map)
        if (model.name.EqualsNoCase(given)) return &model;
    return nullptr;
}

std::string Trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

void COMFPackSetup::ReadCataloguePackages(const Text& directory) {
    m_cataloguePackages.clear();
    std::ifstream in(plat::NativePath(directory.str() + "/catalogue_packages.txt"), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream row(line);
        std::string field;
        while (std::getline(row, field, '|')) f.push_back(Trimmed(field));
        // key|name|vapour|liquid|options: a shorter line is no package.
        if (f.size() < 4 || f[0].empty() || f[2].empty() || f[3].empty()) continue;
        CataloguePackage p{Text(f[0]), Text(f[1]), Text(f[2]), Text(f[3]), {}};
        std::stringstream options(f.size() > 4 ? f[4] : std::string());
        std::string option;
        while (std::getline(options, option, ';')) {
            const size_t eq = option.find('=');
            if (eq != std::string::npos)
                p.options.push_back(
                    {Text(Trimmed(option.substr(0, eq))), Text(Trimmed(option.substr(eq + 1)))});
        }
        m_cataloguePackages.push_back(std::move(p));
    }
}

bool COMFPackSetup::ResolveModelName(bool vapour, const Text& given, Text& model,
                                     const CataloguePackage** package) const {
    if (package) *package = nullptr;
    const ModelMap& map = vapour ? m_vapourModels : m_liquidModels;
    if (const XMLPropPkgInfo* m = FindNoCase(map, given)) {
        model = m->name;
        return true;
    }
    const char* family = vapour ? FamilyModel(kVapourFamilies, given) : FamilyModel(kLiquidFamilies, given);
    if (family) {
        if (const XMLPropPkgInfo* m = map.Find(Text(family))) {
            model = m->name;
            return true;
        }
    }
    for (const CataloguePackage& p : m_cataloguePackages) {
        if (!given.EqualsNoCase(p.key) && !given.EqualsNoCase(p.name)) continue;
        const XMLPropPkgInfo* m = map.Find(vapour ? p.vapour : p.liquid);
        if (!m) return false;
        model = m->name;
        if (package) *package = &p;
        return true;
    }
    return false;
}

std::vector<Text> COMFPackSetup::FamilyNamesOf(bool vapour, const Text& model) const {
    std::vector<Text> names;
    auto collect = [&](const auto& table) {
        for (const FamilyName& f : table)
            if (model == f.model) names.emplace_back(f.name);
    };
    if (vapour)
        collect(kVapourFamilies);
    else
        collect(kLiquidFamilies);
    return names;
}

Text COMFPackSetup::ModelNameList(bool vapour) const {
    std::string list;
    for (const XMLPropPkgInfo& model : vapour ? m_vapourModels : m_liquidModels)
        list += (list.empty() ? "" : ", ") + model.name.str();
    return Text(list);
}

void COMFPackSetup::TakePackageOptions(XMLPropPkgInfo* model, const CataloguePackage& package) {
    if (!model) return;
    for (PhaseModelOptions& option : model->options) {
        int choice = 0;
        bool named = false;
        for (const auto& [property, cls] : package.options) {
            if (property != option.name) continue;
            for (int k = 0; k < option.NumberOfChoices(); ++k)
                if (option.classNames[static_cast<size_t>(k)] == cls) choice = k;
            named = true;
        }
        // A method the package leaves alone goes back to the method itself,
        // unless it was never chosen otherwise.
        if (!named && option.status != 1) continue;
        option.selected = choice;
        option.status = 1;
    }
}
