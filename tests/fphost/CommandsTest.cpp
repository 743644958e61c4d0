// The fluid package's commands that need no components: the package choice,
// removal of a name not selected, the estimation's scopes and dialogue, the
// refusal of solids, and commands the package does not know.
#include "FPHostCase.h"
#include "components/CompName.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "fluidpackage/AvailCompList.h"
#include "framework/PropertyPackageCatalogue.h"

namespace {

using CommandsTest = FPHostCase;

// Shows the set of that key (read from the databases) through (105, 240).
IPInfo* Show(FluidPackage* fp, const char* key) {
    IPInfo* set = fp->GetComponentManager()->GetIP(key);
    if (!set) return nullptr;
    const int at = fp->GetIPInfoList()->IndexOf(set);
    VarDescription vd;
    vd.SetType(105);
    vd.SetOffset(0, 240);
    fp->Specify(vd, at + 1);
    return fp->GetShownIPInfo();
}

// 9999 is the "<NO MATCH FOUND>" entry: nothing changes. An index past the
// names drops the shown set and its choice list.
TEST_F(CommandsTest, SelectPPOfNoMatchChangesNothingPastTheNamesClearsTheSet) {
    IPInfo* set = Show(m_fp, "nrtl");
    ASSERT_NE(set, nullptr);
    VariableNameInfo sets;
    sets.SetType(105);
    sets.SetOffset(0, 240);
    ASSERT_NE(m_fp->GetEnumInfo(sets), nullptr);
    ASSERT_NE(m_fp->GetIPSetEnum(), nullptr);
    EXPECT_TRUE(m_fp->Message("SelectPP 9999"));
    EXPECT_EQ(m_fp->GetShownIPInfo(), set);
    EXPECT_NE(m_fp->GetIPSetEnum(), nullptr);
    EXPECT_EQ(m_fp->GetPropertyPackage(), nullptr);

    const int names = ThePropertyPackageCatalogue().SelectedNames().Count();
    EXPECT_TRUE(m_fp->Message(Text::Format("SelectPP %d", names + 5)));
    EXPECT_EQ(m_fp->GetShownIPInfo(), nullptr);
    EXPECT_EQ(m_fp->GetIPSetEnum(), nullptr);
    EXPECT_EQ(m_fp->GetPropertyPackage(), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    // Asked again, the list is rebuilt and shows the first set.
    EXPECT_NE(m_fp->GetEnumInfo(sets), nullptr);
    EXPECT_EQ(m_fp->GetShownIPInfo(), (*m_fp->GetIPInfoList())[0]);
}

// Unknown commands get the framework's answer; the accepted no-ops change
// nothing and answer true; a removal of a name not selected, ids no
// component has and search entries that are none change nothing and are
// said (NoSuchComponent, NoSuchSearchEntry).
TEST_F(CommandsTest, OtherCommandsAndNoOps) {
    EXPECT_EQ(m_fp->Message("NoSuchCommand 3"), m_fp->Viewable::Message("NoSuchCommand 3"));
    EXPECT_TRUE(m_fp->Message("QuarnDataType"));
    EXPECT_TRUE(m_fp->Message("DromiTarvoDataType"));
    EXPECT_TRUE(m_fp->Message("RemoveComp Methane"));
    EXPECT_EQ(m_fp->CompNames()->Count(), 0);
    for (const char* bad : {"Add x", "Add 0", "Add -2", "AddId", "AddId 987654", "Edit 0", "Clone x"})
        EXPECT_TRUE(m_fp->Message(bad)) << bad;
    EXPECT_EQ(m_fp->NumberofComponents(), 0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"NoSuchComponent", "NoSuchSearchEntry", "NoSuchSearchEntry",
                                              "NoSuchSearchEntry", "NoSuchComponent", "NoSuchComponent",
                                              "NoSuchSearchEntry", "NoSuchSearchEntry"}));
    plat::HostLog().Clear();
    // No flowsheet host is registered: the export fails.
    EXPECT_TRUE(m_fp->Message("ExportFPToTARVO"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"ExportFluidPackageFailed"}));
}

// "Add" of a component whose name entry marks a solid is refused.
TEST_F(CommandsTest, AddOfASolidIsRefused) {
    CompNameList* all = FluidPackageManager::CompDBMan->GetAllComponentNames();
    CompName* methane = FluidPackage::FindInList(1L, *all);
    ASSERT_NE(methane, nullptr);
    const FenwixEnums::ChemicalFamily family = methane->GetFamily();
    methane->SetFamily(static_cast<FenwixEnums::ChemicalFamily>(1));
    AvailCompList* list = m_fp->GetAvailCompList();
    list->SpecifyText(Named("Abbrev", 100), "@methane");
    EXPECT_TRUE(m_fp->Message("Add 1"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"QnNoSolidSupport"}));
    plat::HostLog().Clear();
    EXPECT_TRUE(m_fp->Message("AddId 1"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"QnNoSolidSupport"}));
    methane->SetFamily(family);
    EXPECT_EQ(m_fp->NumberofComponents(), 0);
    EXPECT_EQ(m_fp->CompNames()->Count(), 0);
}

// One pair with a method that is no dialogue method: "Calculate" runs at
// once (here it refuses the pair of a component with itself). A dialogue
// method opens its dialogue with the pair; a scope out of range fails.
TEST_F(CommandsTest, PreCalculateRunsOrOpensTheDialogue) {
    ASSERT_NE(Show(m_fp, "nrtl"), nullptr);
    VarDescription select;
    select.name = "EstimationSelect";
    select.SetOffset(0, 230);
    m_fp->Specify(select, 1.0);
    m_fp->Specify(Var(105, 231), 0.0);  // UNIFAC-VLE
    EXPECT_EQ(m_fp->GetEstEnabled(), 1);
    EXPECT_TRUE(m_fp->Message("PreCalculate"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"QnCanNotCalcXEQY"}));
    EXPECT_EQ(m_fp->GetDialogue(), nullptr);
    EXPECT_EQ(m_fp->IsDialogueOpen(), 0);

    // The one-pair list: UNIFAC-VLE, UNIFAC-LLE, Regular Solution,
    // Insoluble, Henry Law, then the three dialogue methods.
    VariableNameInfo methods;
    methods.SetType(105);
    methods.SetOffset(0, 231);
    VarEnumInfo* list = m_fp->GetEnumInfo(methods);
    ASSERT_EQ(list->Length(), 8);
    EXPECT_EQ(list->Entry(7)->label, Text("Azeotrope"));
    methods.SetOffset(0, 230);
    EXPECT_EQ(m_fp->GetEnumInfo(methods)->Length(), 5);

    plat::HostLog().Clear();
    m_fp->Specify(Var(105, 231), 7.0);
    EXPECT_EQ(m_fp->GetEstEnabled(), 0);
    EXPECT_EQ(m_fp->Value(Named("PointNum", 0)), 1.0);
    EXPECT_TRUE(m_fp->Message("PreCalculate"));
    ASSERT_NE(m_fp->GetDialogue(), nullptr);
    EXPECT_EQ(m_fp->GetDialogue()->GetKind(), FPDialogue::Azeotrope);
    EXPECT_EQ(m_fp->GetDialogue()->GetPageFlag(), 1);
    EXPECT_EQ(m_fp->IsDialogueOpen(), 1);
    m_fp->Specify(Var(105, 231), 5.0);
    EXPECT_EQ(m_fp->Value(Named("PointNum", 0)), 2.0);
    EXPECT_TRUE(m_fp->Message("PreCalculate"));
    EXPECT_EQ(m_fp->GetDialogue()->GetKind(), FPDialogue::InfiniteDilution);
    EXPECT_EQ(m_fp->GetDialogue()->GetPageFlag(), 0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));

    // A scope that is none of the three is refused; the scope stays.
    m_fp->Specify(select, 3.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange"}));
    EXPECT_EQ(m_fp->Value(select), 1.0);
}

}  // namespace
