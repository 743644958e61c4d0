// "create TYPENAME ALIAS [OWNER]" for every host-creatable type, with no
// owner and with an object of every kind as its owner, right or wrong: each
// gives an object of that type or a refusal the log says (its key, the type
// and the owner), never a crash. What was made the case keeps: stored,
// recalled and stored again, the two files are the same bytes, every object
// made is found again by its type and name, and the case closes with
// nothing leaked.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "HostTables.h"
#include "HostTest.h"
#include "nexum/Messages.h"
#include "nexum/ObjectTypeInfo.h"

namespace {

// Owners made the way a user makes them: managers by their builders, the
// package by its manager, its parts through it, experiments by features.
constexpr const char* kOwners = R"(build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.200.0
send fp "AddId 3"
send fp "AddId 5"
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
obj list = fp AvailCompList.200
obj comp = fp Comp.200.0
obj dbm = fpm ComponentDBManager.200
create QuarnStream s
build StreamManager sm
feature PropertyTable tab
feature PhaseEquilibrium pe
feature PureComponentRegression pcr
attach pcr QnFluidPackage.200 fp
answer ChangeDataSetComponent 1
attach pcr QnPureComp.500 comp
set pcr :Enum.504 2
send pcr "AddDS"
obj pds = pcr PureComponentDataSet.501
feature FluidPhaseRegression fpr
attach fpr QnFluidPackage.200 fp
send fpr "AddDS"
obj fds = fpr FluidPhaseDataSet.501
build RUZViewManager ruz
build FeatureManager feat
)";

std::vector<const plat::LogEntry*> Errors(size_t from) {
    std::vector<const plat::LogEntry*> found;
    const auto& entries = plat::HostLog().Entries();
    for (size_t i = from; i < entries.size(); ++i)
        if (entries[i].kind == plat::LogKind::Error) found.push_back(&entries[i]);
    return found;
}

bool Mentions(const plat::LogEntry& e, const std::string& word) {
    if (e.text.find(word) != std::string::npos) return true;
    for (const auto& a : e.args)
        if (const auto* s = std::get_if<std::string>(&a); s && s->find(word) != std::string::npos) return true;
    return false;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The host-creatable types, by the name "create" takes.
std::vector<std::string> CreatableTypes() {
    std::vector<std::string> names;
    for (const ObjectTypeInfo* t : plat::AllTypeInfos())
        if (!t->IsAbstract() && t->Creatable() > 0) names.push_back(plat::BareTypeName(t->TypeName().str()));
    return names;
}

class HostCreateRecallTest : public HostTest, public ::testing::WithParamInterface<std::string> {
protected:
    // create TYPE ALIAS [OWNER]: an object of the type, or a refusal whose
    // message names the type. True when it was made; else the refusal.
    bool CreateOne(const std::string& type, const std::string& alias, const std::string& owner,
                   plat::LogEntry& refusal) {
        const size_t from = plat::HostLog().Entries().size();
        const std::string line = "create " + type + " " + alias + (owner.empty() ? "" : " " + owner) + "\n";
        EXPECT_TRUE(Run(line)) << line << host.Output();
        Viewable* made = host.Alias(alias);
        if (!made) {
            const std::vector<const plat::LogEntry*> errors = Errors(from);
            EXPECT_FALSE(errors.empty()) << line << "refused without a message";
            if (!errors.empty()) {
                refusal = *errors.back();
                EXPECT_TRUE(Mentions(refusal, type)) << line << refusal.key << ": " << refusal.text;
            }
            return false;
        }
        EXPECT_EQ(plat::BareTypeName(made->TypeInfo()->TypeName().str()), type) << line;
        // Every variable the reference describes reads on what was made.
        EXPECT_TRUE(Run("vars " + alias + "\n")) << line;
        return true;
    }
};

// Windows over the databanks and the package catalogue: they hold nothing of
// the case and the case does not store them.
bool IsBrowsingWindow(const std::string& type) {
    return type == "ComponentNameIndexView" || type == "PackageCatalogueView";
}

TEST_P(HostCreateRecallTest, WithEveryOwnerKindAndNoneIsKeptOrRefused) {
    const std::string type = GetParam();
    ASSERT_TRUE(Run(kOwners)) << host.Output();
    std::vector<std::string> owners = {"", "fpm", "fp", "setup", "list", "comp", "dbm", "s", "sm",
                                       "tab", "pe", "pcr", "pds", "fpr", "fds", "ruz", "feat"};
    for (const std::string& o : owners) ASSERT_TRUE(o.empty() || host.Alias(o)) << o;
    // An object of each kind made alone is an owner too.
    const std::vector<std::string> types = CreatableTypes();
    for (size_t k = 0; k < types.size(); ++k) {
        const std::string alias = "alone" + std::to_string(k);
        ASSERT_TRUE(Run("create " + types[k] + " " + alias + "\n"));
        if (host.Alias(alias)) owners.push_back(alias);
    }
    ASSERT_TRUE(Run("log clear\n"));
    std::vector<std::string> made;
    std::vector<std::pair<std::string, plat::LogEntry>> refused;
    for (const std::string& owner : owners) {
        plat::LogEntry refusal;
        if (CreateOne(type, "x" + owner, owner, refusal))
            made.push_back("x" + owner);
        else
            refused.emplace_back(owner, refusal);
    }
    // A type made under some owners and refused under others says which
    // owner it was refused under.
    if (!made.empty()) {
        for (const auto& r : refused) {
            Viewable* o = r.first.empty() ? nullptr : host.Alias(r.first);
            const std::string ownerType = o ? plat::BareTypeName(o->TypeInfo()->TypeName().str()) : "none";
            EXPECT_TRUE(Mentions(r.second, ownerType) || (o && Mentions(r.second, o->GetName().str())))
                << type << " under " << ownerType << ": " << r.second.key << ": " << r.second.text
                << " (does not name the owner)";
        }
    }

    // Stored, recalled and stored again: the same bytes, nothing dropped,
    // every object made found again.
    ASSERT_TRUE(Run("log clear\ncase save first.cas\ncase load first.cas\ncase save again.cas\n")) << host.Output();
    for (const plat::LogEntry* e : Errors(0)) ADD_FAILURE() << type << ": " << e->key << ": " << e->text;
    for (const std::string& alias : made) {
        if (IsBrowsingWindow(type))
            EXPECT_EQ(host.Alias(alias), nullptr) << alias << ": a window came back from the case";
        else
            EXPECT_NE(host.Alias(alias), nullptr) << alias << " lost at the recall";
    }
    const std::string first = Slurp(host.WorkDir() + "first.cas"), again = Slurp(host.WorkDir() + "again.cas");
    ASSERT_FALSE(first.empty());
    if (first != again) {
        size_t at = 0;
        while (at < first.size() && at < again.size() && first[at] == again[at]) ++at;
        ADD_FAILURE() << type << ": stored again, " << again.size() << " bytes for " << first.size()
                      << ", first differing at byte " << at;
    }
    // The recalled case closes (the fixture checks that nothing leaked).
}

INSTANTIATE_TEST_SUITE_P(EveryCreatableType, HostCreateRecallTest, ::testing::ValuesIn(CreatableTypes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
