// The whole host path of a package: the manager, a package, Peng-Robinson
// for both phases, components from the available list and by id, the
// methane/propane parameter of the "pr" database read, overwritten and
// shown as the user's, the references, and the flash limits.
//
// The host's own way to choose the models is the set-up's host face, which
// is not there yet: the models are chosen here through the set-up itself.
#include "FPHostCase.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "fluidpackage/COMFPackSetup.h"

namespace {

class HostPathTest : public HostTest {};

TEST_F(HostPathTest, PengRobinsonPackageFromTheAvailableList) {
    ASSERT_TRUE(
        Run("build FluidPackageManager fpm\n"
            "send fpm \"add\"\n"
            "obj fp = fpm QnFluidPackage.200.0\n"
            "expect noerror\n"))
        << host.Output();
    auto* fp = dynamic_cast<FluidPackage*>(host.Alias("fp"));
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(
        Run("obj list = fp AvailCompList.200\n"
            "settext list Abbrev.100 \"methane\"\n"
            "send fp \"Add 1\"\n"
            "send fp \"AddId 3\"\n"))
        << host.Output();
    // Models chosen after the components: the set-up's interaction
    // parameters are not yet renewed when a component comes later.
    fp->GetCOMSetup()->SetSelectedModels(Text("Peng-Robinson"), Text("Peng-Robinson"));
    ASSERT_TRUE(fp->GetCOMSetup()->UpdateCOMCalvex(false));

    // The "pr" set of the package is the first it holds. ChemSep 8.32
    // pr.ipd (Knapp et al. compilation): k_ij of methane/propane = 0.0119.
    ASSERT_TRUE(
        Run("expect text fp Selected.200.0 \"Methane\"\n"
            "expect text fp Selected.200.1 \"Propane\"\n"
            "enum fp :Choice.240\n"
            "expect value fp :Choice.240 1\n"
            "expect text fp PPDescription.201 \"Peng-Robinson-Peng-Robinson\"\n"
            "expect value fp :Real.300.0.1 0.0119 1e-12\n"
            "expect value fp :Real.300.1.0 0.0119 1e-12\n"
            "expect value fp :Real.300.0.0 -32767\n"
            "status fp :Real.300.0.1\n"
            "send fp \"References\"\n"
            "expect text fp Bibliography.300.2 \"ChemSep 8.32 pr.ipd (DECHEMA Knapp et al. compilation); "
            "Methane/Propane T=130.37-213.71K p413\"\n"
            "set fp :Real.300.0.1 0.05\n"
            "expect value fp :Real.300.1.0 0.05 1e-12\n"
            "send fp \"References\"\n"
            "dims fp Bibliography.300\n"
            "expect text fp Bibliography.300.0 \"Methane  1\"\n"
            "expect text fp Bibliography.300.1 \"Propane  3\"\n"
            "expect text fp Bibliography.300.2 \"User specified\"\n"
            "set fp :Temperature.312 25\n"
            "expect value fp :Temperature.312 25 1e-9\n"
            "send fp \"ResetFlashControl\"\n"
            "expect noerror\n"))
        << host.Output();
    ModifyState state = ModifyCalculated;
    int flag = 0;
    VarDescription kij(Text(":Real.300.0.1"));
    fp->VariableStatus(kij, state, flag);
    EXPECT_EQ(state, ModifySpecified);
    IPInfo* pr = fp->GetShownIPInfo();
    ASSERT_NE(pr, nullptr);
    EXPECT_EQ(pr->GetName(), Text("pr"));
    EXPECT_EQ(pr->GetKijStatus(0, 1, 0), IPMethodUserSpecified);
    // Back to the library defaults: every flash status is "not specified".
    for (const char* path : {":Temperature.312", ":Real.301", ":ExtraData.323"}) {
        fp->VariableStatus(VarDescription(Text(path)), state, flag);
        EXPECT_EQ(state, ModifyNotSpecified) << path;
    }
}

}  // namespace
