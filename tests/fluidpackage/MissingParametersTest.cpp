// Pairs an activity model has no parameters for are named when the package
// is set up or a component is added: a "MissingInteractionParameters"
// message per model and pair (once) and the set-up's status text (Name.216);
// a pair the database holds says nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FluidPackageCase.h"
#include "fluidpackage/COMFPackSetup.h"

using plat::LogKind;

namespace {

constexpr long kHexane = 8, kWater = 19, kAcetone = 600, kDecane = 12, kEthanol = 451;

class MissingParameters : public FluidPackageCase {
protected:
    // The messages' texts of the key since the log was last cleared.
    static std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const plat::LogEntry& e : plat::HostLog().Entries())
            if (e.kind == LogKind::Trace && e.key == "MissingInteractionParameters") out.push_back(e.text);
        return out;
    }
    static Text Status(COMFPackSetup* setup) {
        VarDescription vd(Text("Name.216"));
        return setup->TextValue(vd);
    }
};

}  // namespace

TEST_F(MissingParameters, EachPairWithoutParametersIsNamedOnce) {
    const struct {
        const char* liquid;
        std::vector<long> ids;
        std::vector<std::string> named;  // the status entries
    } cases[] = {
        // No Margules, Van Laar or heat-of-mixing pair is published.
        {"Margules", {kEthanol, kWater}, {"MARGULES Ethanol / Water"}},
        {"van Laar", {kEthanol, kWater}, {"VANLAAR Ethanol / Water"}},
        // The NRTL pair is in the database, the heat of mixing is not.
        {"NRTL Heat of Mixing", {kEthanol, kWater}, {"RKHMIX Ethanol / Water"}},
        // Acetone/n-decane is no pair of the NRTL database; ethanol/water is.
        {"NRTL", {kEthanol, kWater, kAcetone, kDecane},
         {"NRTL Ethanol / N-decane", "NRTL Water / N-decane", "NRTL Acetone / N-decane"}},
        {"NRTL", {kEthanol, kWater}, {}},
    };
    for (const auto& c : cases) {
        plat::HostLog().Clear();
        FluidPackage* fp = m_fpm->CreateFluidPackage();
        ASSERT_NE(fp, nullptr);
        COMFPackSetup* setup = fp->GetCOMSetup();
        ASSERT_TRUE(setup->SelectVapourModel(Text("Ideal Gas"), false));
        ASSERT_TRUE(setup->SelectLiquidModel(Text(c.liquid), false));
        for (long id : c.ids) ASSERT_TRUE(fp->AddComponent(id)) << id;
        const std::string status = Status(setup).str();
        const std::vector<std::string> messages = Messages();
        for (const std::string& pair : c.named) {
            EXPECT_NE(status.find(pair), std::string::npos) << c.liquid << ": " << status;
            int told = 0;
            for (const std::string& m : messages) {
                std::string model = pair.substr(0, pair.find(' '));
                std::string a = pair.substr(pair.find(' ') + 1, pair.find(" / ") - pair.find(' ') - 1);
                std::string b = pair.substr(pair.find(" / ") + 3);
                if (m.find(model) != std::string::npos && m.find(a) != std::string::npos &&
                    m.find(b) != std::string::npos)
                    ++told;
            }
            EXPECT_EQ(told, 1) << c.liquid << " " << pair;
        }
        if (c.named.empty()) {
            EXPECT_EQ(status, "") << c.liquid;
            EXPECT_TRUE(messages.empty()) << c.liquid << ": " << messages.front();
        }
        // The message offers the estimation.
        for (const std::string& m : messages) EXPECT_NE(m.find("UNIFAC"), std::string::npos) << m;
    }
}

// Only the parameters the package uses are asked for: the ideal-gas vapour
// takes none, whatever liquid it is paired with, and the list follows the
// liquid model when it changes. Acetone/n-decane is no pair of the NRTL
// database (nor of any Margules set), so a stray NRTL check would name it.
TEST_F(MissingParameters, OnlyTheModelsInUseAreChecked) {
    const struct {
        const char* liquid;
        const char* model;  // the one model whose pairs may be named; "" for none
        bool named;         // its pair is known to be missing
    } cases[] = {
        {"NRTL", "NRTL", true},         {"UNIQUAC", "UNIQUAC", false}, {"Wilson", "WILSON", false},
        {"Margules", "MARGULES", true}, {"Peng-Robinson", "", false},  {"UNIFAC", "", false},
    };
    FluidPackage* fp = m_fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    COMFPackSetup* setup = fp->GetCOMSetup();
    ASSERT_TRUE(setup->SelectVapourModel(Text("Ideal Gas"), false));
    ASSERT_TRUE(setup->SelectLiquidModel(Text("NRTL"), false));
    ASSERT_TRUE(fp->AddComponent(kAcetone));
    ASSERT_TRUE(fp->AddComponent(kDecane));
    // Each liquid in turn on the same package: the status is rebuilt.
    for (const auto& c : cases) {
        plat::HostLog().Clear();
        if (setup->GetSelectedLiquidModel() != c.liquid) {
            ASSERT_TRUE(setup->SelectLiquidModel(Text(c.liquid), false));
        }
        const std::string model = c.model;
        for (int k = 0; k < setup->GetNumIPModels() && model != "NRTL"; ++k) {
            EXPECT_NE(setup->GetIPModelName(k).str(), "NRTL") << c.liquid << ": no NRTL parameters are used";
        }
        const std::string status = Status(setup).str();
        if (c.named) {
            EXPECT_EQ(status, model + " Acetone / N-decane") << c.liquid;
        }
        if (model.empty()) {
            EXPECT_EQ(status, "") << c.liquid;
        }
        for (size_t at = 0; at < status.size();) {
            EXPECT_EQ(status.compare(at, model.size() + 1, model + " "), 0) << c.liquid << ": " << status;
            const size_t next = status.find("; ", at);
            at = next == std::string::npos ? status.size() : next + 2;
        }
        for (const std::string& m : Messages())
            EXPECT_NE(m.find(model.empty() ? "-" : model), std::string::npos) << c.liquid << ": " << m;
    }
}
