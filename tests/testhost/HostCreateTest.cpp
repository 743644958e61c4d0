// "create TYPENAME ALIAS [OWNER]" for every host-creatable type, with no
// owner and with an object of every kind as its owner, right or wrong: each
// gives an object of that type or a refusal the log says, never a crash, and
// the case still stores, recalls and closes with nothing leaked.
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

size_t ErrorCount() {
    size_t n = 0;
    for (const plat::LogEntry& e : plat::HostLog().Entries()) n += e.kind == plat::LogKind::Error;
    return n;
}

// The host-creatable types, by the name "create" takes.
std::vector<std::string> CreatableTypes() {
    std::vector<std::string> names;
    for (const ObjectTypeInfo* t : plat::AllTypeInfos())
        if (!t->IsAbstract() && t->Creatable() > 0) names.push_back(plat::BareTypeName(t->TypeName().str()));
    return names;
}

class HostCreateTest : public HostTest, public ::testing::WithParamInterface<std::string> {
protected:
    // create TYPE ALIAS [OWNER]: an object of the type, or a refusal said in the log.
    void CreateOne(const std::string& type, const std::string& alias, const std::string& owner) {
        const size_t errors = ErrorCount();
        const std::string line = "create " + type + " " + alias + (owner.empty() ? "" : " " + owner) + "\n";
        ASSERT_TRUE(Run(line)) << line << host.Output();
        Viewable* made = host.Alias(alias);
        if (!made) {
            EXPECT_GT(ErrorCount(), errors) << line << "refused without a message";
            return;
        }
        EXPECT_EQ(plat::BareTypeName(made->TypeInfo()->TypeName().str()), type) << line;
        // Every variable the reference describes reads on what was made.
        EXPECT_TRUE(Run("vars " + alias + "\n")) << line;
    }
};

TEST_P(HostCreateTest, WithEveryOwnerKindAndNoneIsMadeOrRefused) {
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
    for (const std::string& owner : owners) CreateOne(type, "x" + owner, owner);
    // The case with all of it stores, reads back and closes (the fixture
    // checks that nothing leaked).
    ASSERT_TRUE(Run("case save every_kind.cas\ncase load every_kind.cas\n")) << host.Output();
    ASSERT_TRUE(Run("case save every_kind.cas\ncase load every_kind.cas\n")) << host.Output();
}

INSTANTIATE_TEST_SUITE_P(EveryCreatableType, HostCreateTest, ::testing::ValuesIn(CreatableTypes()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
