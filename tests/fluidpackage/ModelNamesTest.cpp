// The names a user may give a phase model (Name.204, Name.205): every
// package of the catalogue (tools/catalog/packages.txt) by its name and by
// its key, and the family names the catalogue and the README write, each
// taken for the models (and liquid options) that build it. A name that
// stands for no model is refused with the names there are, and the models
// chosen before stay.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FluidPackageCase.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/PhaseModelOptions.h"
#include "fluidpackage/XMLPropPkgInfo.h"

namespace {

// Cuts a line at the separator and trims spaces from both ends of each part. A blank part stays in
// the list as an empty string, so later fields keep their positions: "a| |c" gives "a", "" and
// "c". An empty field after the last separator is not returned, so "a|b|" gives two parts, and an
// empty line gives none.
std::vector<std::string> Split(const std::string& line, char sep) {
    std::vector<std::string> out;
    std::stringstream s(line);
    std::string part;
    while (std::getline(s, part, sep)) {
        const size_t a = part.find_first_not_of(' ');
        const size_t b = part.find_last_not_of(' ');
        out.push_back(a == std::string::npos ? std::string() : part.substr(a, b - a + 1));
    }
    return out;
}

// The catalogue's visible packages: key and name.
std::vector<std::pair<std::string, std::string>> CatalogueNames() {
    std::vector<std::pair<std::string, std::string>> rows;
    // A file that cannot be opened yields no rows and no error here; the caller's check on the
    // number of packages catches it.
    std::ifstream in(PHASELIB_TEST_DATA "/../../../tools/catalog/packages.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, '|');
        // The size test has to come first, since it guards the reads of f[1] and f[6]. Rows whose
        // name is empty or begins with a dot are left out, as are those with EST in the second
        // field.
        if (f.size() < 8 || f[6].empty() || f[6][0] == '.' || f[1] == "EST") continue;
        rows.push_back({f[0], f[6]});
    }
    return rows;
}

// An option that is not in the map is expected at the first class of its list, so an empty map
// stands for all defaults.
struct Build {
    std::string vapour, liquid;
    std::map<std::string, std::string> options;  // property, class
};

// What builds each key (data/catalogue_models.txt).
std::map<std::string, Build> KeyModels() {
    std::map<std::string, Build> keys;
    std::ifstream in(PHASELIB_TEST_DATA "/catalogue_models.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> f = Split(line, '|');
        if (f.size() < 3) continue;
        Build b{f[1], f[2], {}};
        // The fourth field is optional and holds property=class entries parted by semicolons. An
        // entry without an equals sign is passed over.
        for (const std::string& o : Split(f.size() > 3 ? f[3] : "", ';')) {
            const size_t eq = o.find('=');
            if (eq != std::string::npos) b.options[o.substr(0, eq)] = o.substr(eq + 1);
        }
        // If a key occurs twice, the later row replaces the earlier one.
        keys[f[0]] = b;
    }
    return keys;
}

class ModelNames : public FluidPackageCase {
protected:
    void SetUp() override {
        // The base set-up runs first because the next line already needs m_fpm.
        FluidPackageCase::SetUp();
        fp = m_fpm->CreateFluidPackage();
        ASSERT_NE(fp, nullptr);
        setup = fp->GetCOMSetup();
    }
    // Gives the name as the host does (settext) and reads back the model.
    std::string Give(int number, const std::string& name) {
        // The outcome is judged by reading the same variable back, so after a refused name this
        // returns the model that was selected before.
        setup->SpecifyText(VarDescription(Text::Format("Name.%d", number)), Text(name));
        return setup->TextValue(VarDescription(Text::Format("Name.%d", number))).str();
    }
    // The class each liquid option is set to.
    std::map<std::string, std::string> LiquidOptions() {
        std::map<std::string, std::string> out;
        XMLPropPkgInfo* model = setup->LiquidModels().Find(setup->GetSelectedLiquidModel());
        // Without a selected model the map is empty, and a loop over it checks nothing.
        if (!model) return out;
        for (const PhaseModelOptions& o : model->options)
            out[o.name.str()] = o.classNames[static_cast<size_t>(o.selected)].str();
        return out;
    }
    FluidPackage* fp = nullptr;
    COMFPackSetup* setup = nullptr;
};

}  // namespace

TEST_F(ModelNames, EveryCataloguePackageIsTakenByNameAndKey) {
    const std::vector<std::pair<std::string, std::string>> packages = CatalogueNames();
    const std::map<std::string, Build> builds = KeyModels();
    // Guards against a catalogue that was not read, with which the loop below would pass without
    // testing a name.
    ASSERT_GT(packages.size(), 80u);
    for (const auto& [key, name] : packages) {
        const auto it = builds.find(key);
        ASSERT_NE(it, builds.end()) << key;
        const Build& b = it->second;
        // All names go to the same package in turn, so options set by one name are still there
        // when the next is given.
        for (const std::string& given : {name, key}) {
            plat::HostLog().Clear();
            EXPECT_EQ(Give(204, given), b.vapour) << given;
            EXPECT_EQ(Give(205, given), b.liquid) << given;
            EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0) << given;
            // A model's own name keeps its options; a package's sets them.
            if (setup->LiquidModels().Find(Text(given))) continue;
            const std::map<std::string, std::string> options = LiquidOptions();
            for (const auto& [property, cls] : options) {
                const auto named = b.options.find(property);
                XMLPropPkgInfo* model = setup->LiquidModels().Find(Text(b.liquid));
                const PhaseModelOptions* o = model ? model->FindOption(Text(property)) : nullptr;
                ASSERT_NE(o, nullptr) << given << " " << property;
                // Options the row does not list must be back at their first class, not left from
                // the package before. If a row lists only A=x and the model has options A and B, A
                // must be x and B its classNames[0].
                EXPECT_EQ(cls, named != b.options.end() ? named->second : o->classNames[0].str())
                    << given << " " << property;
            }
        }
    }
}

TEST_F(ModelNames, FamilyNamesOfTheCatalogueAndTheReadme) {
    const struct {
        const char* name;
        const char* vapour;  // "" where the family has no vapour model
        const char* liquid;
    } rows[] = {
        {"Soave-Redlich-Kwong", "SRK", "SRK"},
        {"Kabadi-Danner", "KD", "KD"},
        {"Peng-Robinson", "Peng-Robinson", "Peng-Robinson"},
        {"Peng-Robinson-Stryjek-Vera", "PRSV", "PRSV"},
        {"Redlich-Kwong", "Redlich-Kwong", "Redlich-Kwong"},
        {"Zudkevitch-Joffe", "Zudkevitch-Joffe", "Zudkevitch-Joffe"},
        {"Hayden-O'Connell", "Virial", ""},
        {"ideal gas", "Ideal Gas", ""},
        {"Chien-Null", "", "CN"},
        {"Van Laar", "", "van Laar"},
        {"Generalised NRTL", "", "GNRTL"},
        {"Chao-Seader", "Redlich-Kwong", "Regular Solution"},
        {"Grayson-Streed", "Redlich-Kwong", "Grayson-Streed"},
        {"UNIFAC VLE", "Ideal Gas", "UNIFAC"},
        {"UNIFAC LLE", "Ideal Gas", "UNIFAC LLE"},
        {"NRTL", "Ideal Gas", "NRTL"},
        {"Wilson", "", "Wilson"},
        {"IFC-67", "Steam", "Steam"},
    };
    for (const auto& r : rows) {
        // An empty entry skips the call, so that phase keeps the model an earlier row gave it.
        if (*r.vapour) {
            EXPECT_EQ(Give(204, r.name), r.vapour) << r.name;
        }
        if (*r.liquid) {
            EXPECT_EQ(Give(205, r.name), r.liquid) << r.name;
        }
    }
    // The log is not cleared between rows, so this one count covers every name given above.
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
}

TEST_F(ModelNames, AnUnknownNameIsRefusedWithTheNamesThereAre) {
    // The two phases start from different models, so the value read back shows which phase's
    // choice was kept.
    ASSERT_EQ(Give(204, "Peng-Robinson"), "Peng-Robinson");
    ASSERT_EQ(Give(205, "NRTL"), "NRTL");
    for (int number : {204, 205}) {
        // Cleared for each phase, so the entry found below belongs to this refusal and not to the
        // previous one.
        plat::HostLog().Clear();
        EXPECT_EQ(Give(number, "Extended Wilson"), number == 204 ? "Peng-Robinson" : "NRTL");
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "NoSuchPhaseModel");
        ASSERT_NE(e, nullptr) << number;
        // Argument 0 is the refused name and argument 2 the list of accepted names; both must be
        // held as strings, or std::get throws.
        EXPECT_EQ(std::get<std::string>(e->args.at(0)), "Extended Wilson");
        const std::string names = std::get<std::string>(e->args.at(2));
        for (const char* model : {"Peng-Robinson", "SRK"})
            EXPECT_NE(names.find(model), std::string::npos) << names;
        // One name is checked per phase, Ideal Gas for the vapour and UNIQUAC for the liquid,
        // besides the two expected in both lists.
        EXPECT_NE(names.find(number == 204 ? "Ideal Gas" : "UNIQUAC"), std::string::npos) << names;
        EXPECT_NE(e->text.find(names), std::string::npos) << e->text;
    }
}
