// The available-component list of a fluid package: made by the package on
// request, its family and name filters, the search pattern and the databank
// source; and the coefficient-estimation dialogue over the package's
// estimation table.
#include <memory>

#include "FPHostCase.h"
#include "components/CompName.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentNameIndex.h"
#include "fluidpackage/AvailCompList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "models/liquid/AijEstimation.h"

namespace {

using AvailCompListTest = FPHostCase;

AvailCompList* ListOf(FluidPackage* fp) {
    return dynamic_cast<AvailCompList*>(fp->AttachedObject(VarDescription(Text("AvailCompList.200"))));
}

// The visible texts of the display list.
std::vector<std::string> Visible(AvailCompList* list) {
    VariableNameInfo info;
    info.SetType(AvailCompList::kEnumType);
    info.SetOffset(0, 100);
    VarEnumInfo* e = list->GetEnumInfo(info);
    std::vector<std::string> out;
    for (int k = 0; e && k < e->Length(); ++k)
        if (!e->Entry(k)->hidden) out.push_back(e->Entry(k)->label.str());
    return out;
}

// The package makes its list once, on the first request, and names it.
TEST_F(AvailCompListTest, PackageMakesItsListOnceAndNamesIt) {
    AvailCompList* list = ListOf(m_fp);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ListOf(m_fp), list);
    EXPECT_EQ(m_fp->AttachedName(list), Text("AvailCompList.200"));
    EXPECT_EQ(list->OwnerViewable(), m_fp);
    // A new list: no pattern, no family filter, all names, the own databank.
    EXPECT_EQ(list->GetAbbrev(), Text());
    EXPECT_EQ(list->GetFamilyMask(), 0u);
    EXPECT_EQ(list->GetFamilyFilter(), 0);
    EXPECT_EQ(list->GetAllNames(), 1);
    EXPECT_EQ(list->GetSource(), 0);
    EXPECT_TRUE(list->HoldsNames());
    EXPECT_GT(list->GetIndex()->Count(), 100);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

// "FilterAll" sets the sixteen family bits, "FilterInvert" flips all 32;
// any other command is the package's.
TEST_F(AvailCompListTest, FilterCommandsAndOtherCommandsGoToThePackage) {
    AvailCompList* list = ListOf(m_fp);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Message("FilterAll"));
    EXPECT_EQ(list->GetFamilyMask(), 0xFFFFu);
    EXPECT_TRUE(list->Message("FilterInvert"));
    EXPECT_EQ(list->GetFamilyMask(), 0xFFFF0000u);
    EXPECT_EQ(list->Message("NoSuchCommand 1"), m_fp->Message("NoSuchCommand 1"));
}

// A family bit switched on turns the family filter on; switched off it
// leaves the filter as it is. The filter shuts out the other families.
TEST_F(AvailCompListTest, FamilyBitsAndTheFamilyFilter) {
    AvailCompList* list = ListOf(m_fp);
    ASSERT_NE(list, nullptr);
    const CompName* methane = nullptr;
    for (int k = 0; k < list->GetIndex()->Count() && !methane; ++k) {
        auto* n = static_cast<const CompName*>(list->GetIndex()->Item(k)->entry);
        if (n->GetName() == "Methane") methane = n;
    }
    ASSERT_NE(methane, nullptr);
    const int family = static_cast<int>(methane->GetFamily());
    ASSERT_GE(family, 0);
    ASSERT_LT(family, 31);
    const int other = family + 1;

    list->SpecifyText(Named("Abbrev", 100), "@methane");
    EXPECT_EQ(Visible(list), (std::vector<std::string>{"Methane\tCH4"}));

    list->Specify(Var(104, 100, other), 1.0);
    EXPECT_EQ(list->Value(Var(104, 100, other)), 1.0);
    EXPECT_EQ(list->Value(Var(104, 102)), 1.0);
    // Methane's family is not chosen: nothing matches, "No Match" shows.
    EXPECT_EQ(Visible(list), (std::vector<std::string>{"No Match"}));
    list->Specify(Var(104, 100, family), 1.0);
    EXPECT_EQ(Visible(list), (std::vector<std::string>{"Methane\tCH4"}));
    // Off again: the filter stays on.
    list->Specify(Var(104, 100, family), 1.0);
    EXPECT_EQ(list->Value(Var(104, 100, family)), 0.0);
    EXPECT_EQ(list->Value(Var(104, 102)), 1.0);
    EXPECT_EQ(Visible(list), (std::vector<std::string>{"No Match"}));
    // The user switches the filter off; dropping a bit keeps it off.
    list->Specify(Var(104, 102), 0.0);
    list->Specify(Var(104, 100, other), 1.0);
    EXPECT_EQ(list->Value(Var(104, 102)), 0.0);
    EXPECT_EQ(Visible(list), (std::vector<std::string>{"Methane\tCH4"}));
    // Indexes outside the 32 bits are no variable of the mask.
    list->Specify(Var(104, 100, 32), 1.0);
    EXPECT_EQ(list->GetFamilyMask(), 0u);
    EXPECT_EQ(list->Value(Var(104, 100, 40)), -32767.0);
}

// The pattern: typing the same text twice searches once; a new text moves
// the position back to 0; searching the formula finds by formula.
TEST_F(AvailCompListTest, PatternSearchesOnlyWhenItChanges) {
    AvailCompList* list = ListOf(m_fp);
    ASSERT_NE(list, nullptr);
    list->SetPosition(7);
    const int before = list->RefreshCount();
    list->SpecifyText(Named("Abbrev", 100), "@propane");
    EXPECT_EQ(list->RefreshCount(), before + 1);
    EXPECT_EQ(list->GetPosition(), 0);
    list->SetPosition(3);
    list->SpecifyText(Named("Abbrev", 100), "@propane");
    EXPECT_EQ(list->RefreshCount(), before + 1);
    EXPECT_EQ(list->GetPosition(), 3);
    EXPECT_EQ(list->TextValue(Named("Abbrev", 100)), Text("@propane"));
    EXPECT_EQ(Visible(list), (std::vector<std::string>{"Propane\tC3H8"}));
    ASSERT_NE(list->ViewEntry(1), nullptr);
    EXPECT_EQ(list->ViewEntry(1), list->GetIndex()->Match(0));
    // While a search is typed, nothing past its matches is an entry.
    EXPECT_EQ(list->ViewEntry(2), nullptr);
    EXPECT_EQ(list->ViewEntry(0), nullptr);
    EXPECT_EQ(list->ViewEntry(list->GetIndex()->Count() + 1), nullptr);

    list->Specify(Var(104, 101), 1.0);
    list->SpecifyText(Named("Abbrev", 100), "@C3H8");
    EXPECT_EQ(list->Value(Var(104, 101)), 1.0);
    const std::vector<std::string> byFormula = Visible(list);
    EXPECT_NE(std::find(byFormula.begin(), byFormula.end(), "Propane\tC3H8"), byFormula.end());
    list->Specify(Var(104, 101), 0.0);

    list->SpecifyText(Named("Abbrev", 100), " xqzzq");
    EXPECT_EQ(Visible(list), (std::vector<std::string>{"No Match"}));
    // A search that matches nothing offers no entry.
    EXPECT_EQ(list->ViewEntry(1), nullptr);
}

// Setting the source it already has does nothing; the manager's notice of
// changed component names refills a list of the own databank.
TEST_F(AvailCompListTest, SourceUnchangedDoesNothingAndNamesReload) {
    AvailCompList* list = ListOf(m_fp);
    ASSERT_NE(list, nullptr);
    const int before = list->RefreshCount();
    list->SetSource(0);
    EXPECT_EQ(list->RefreshCount(), before);
    m_fpm->AvailComponentsChanged();
    EXPECT_EQ(list->RefreshCount(), before + 1);
    EXPECT_TRUE(list->HoldsNames());
}

// ---- The estimation dialogue --------------------------------------------------

using FPDialogueTest = FPHostCase;

// Without a property package the table has no points: every point variable
// reads the empty value and writes are ignored; a coefficient of 0 or below
// is refused all the same.
TEST_F(FPDialogueTest, WithoutPropertyPackageReadsEmptyAndIgnoresWrites) {
    auto d = std::make_unique<FPDialogue>(m_fp, FPDialogue::InfiniteDilution, 0, 1);
    ASSERT_NE(m_fp->GetAijEstimation(), nullptr);
    EXPECT_EQ(m_fp->GetAijEstimation()->NPoints(), 0);
    EXPECT_EQ(d->GetName(), Text("Infinite Dilution"));
    for (const VarDescription& vd :
         {Var(1, 200), Var(1, 201), Var(1, 202), Var(2, 200), Named("CoefficientIJ", 0),
          Named("CoefficientJI", 0), Named("CompositionI", 0)}) {
        d->Specify(vd, 3.0);
        EXPECT_EQ(d->Value(vd), -32767.0) << vd.Path().str();
    }
    d->Specify(Named("CoefficientIJ", 0), 0.0);
    EXPECT_TRUE(Logged("QnGammaGT1"));
}

// The kinds' starting points (temperatures in kelvin; the host shows them
// in degrees Celsius), and the writes of the coefficients and the
// composition.
TEST_F(FPDialogueTest, KindsStartTheirPointsAndTakeTheUsersData) {
    ASSERT_TRUE(m_fp->SetPropertyPackage(Text(), true));
    auto d = std::make_unique<FPDialogue>(m_fp, FPDialogue::InfiniteDilution, 0, 1);
    AijEstimationData* t = m_fp->GetAijEstimation();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->NPoints(), 2);
    EXPECT_EQ(t->Method(), 10);
    EXPECT_DOUBLE_EQ(t->X(0)[0], 1e-7);
    EXPECT_DOUBLE_EQ(t->X(1)[0], 0.9999999);
    EXPECT_DOUBLE_EQ(d->Value(Var(1, 200)), 298.15);
    EXPECT_DOUBLE_EQ(d->Value(Var(2, 201)), 101.325);
    d->Specify(Var(1, 201), 333.15);
    EXPECT_DOUBLE_EQ(t->T(1), 333.15);
    d->Specify(Named("CoefficientIJ", 0), 5.5);
    EXPECT_EQ(t->Gamma(0)[0], 5.5);
    EXPECT_EQ(t->Gamma(0)[1], 1.0);
    d->Specify(Named("CoefficientJI", 0), 2.5);
    EXPECT_EQ(t->Gamma(1)[1], 2.5);
    EXPECT_EQ(d->Value(Named("CoefficientJI", 0)), 2.5);
    d->Specify(Named("CoefficientJI", 0), -1.0);
    EXPECT_TRUE(Logged("QnGammaGT1"));
    EXPECT_EQ(t->Gamma(1)[1], 2.5);
    EXPECT_TRUE(d->Message("PageNum 1"));
    EXPECT_EQ(d->Value(Named("DialoguePageNum", 0)), 1.0);
    EXPECT_TRUE(d->Message("PageNum 0"));
    EXPECT_EQ(d->GetPageFlag(), 0);

    // The UNIFAC variant: twelve points, the user's two at 10 and 11. A new
    // dialogue's table replaces (and frees) the former one.
    d = std::make_unique<FPDialogue>(m_fp, FPDialogue::InfiniteDilutionUNIFAC, 0, 1);
    t = m_fp->GetAijEstimation();
    ASSERT_EQ(t->NPoints(), 12);
    EXPECT_EQ(t->Method(), 11);
    EXPECT_DOUBLE_EQ(t->X(10)[0], 1e-7);
    EXPECT_DOUBLE_EQ(t->X(11)[1], 1e-7);
    d->Specify(Named("CoefficientIJ", 0), 7.0);
    EXPECT_EQ(t->Gamma(10)[0], 7.0);
    d->Specify(Var(1, 200), 303.15);
    EXPECT_DOUBLE_EQ(t->T(10), 303.15);
}

// The azeotrope: one point; "CompositionI" 0.3 sets liquid and vapour to
// (0.3, 0.7); the temperatures of 200 and 201 show point 0 but are not
// written, 202 is.
TEST_F(FPDialogueTest, AzeotropeWritesOnlyItsOnePoint) {
    ASSERT_TRUE(m_fp->SetPropertyPackage(Text(), true));
    auto d = std::make_unique<FPDialogue>(m_fp, FPDialogue::Azeotrope, 0, 1);
    AijEstimationData* t = m_fp->GetAijEstimation();
    ASSERT_EQ(t->NPoints(), 1);
    EXPECT_EQ(t->Method(), 12);
    EXPECT_EQ(t->Mode(), 0);
    d->Specify(Named("CompositionI", 0), 0.3);
    EXPECT_DOUBLE_EQ(t->X(0)[0], 0.3);
    EXPECT_DOUBLE_EQ(t->X(0)[1], 0.7);
    EXPECT_DOUBLE_EQ(t->Y(0)[0], 0.3);
    EXPECT_DOUBLE_EQ(t->Y(0)[1], 0.7);
    d->Specify(Var(1, 200), 200.0);
    d->Specify(Var(1, 201), 201.0);
    EXPECT_DOUBLE_EQ(t->T(0), 298.15);
    EXPECT_DOUBLE_EQ(d->Value(Var(1, 201)), 298.15);
    d->Specify(Var(1, 202), 351.15);
    EXPECT_DOUBLE_EQ(t->T(0), 351.15);
    d->Specify(Named("CoefficientIJ", 0), 3.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    // Names of the pair: nothing is selected yet.
    EXPECT_EQ(d->TextValue(Named("Name", 350)), Text());
    EXPECT_EQ(d->TextValue(Named("Other", 1)), Text());
}

}  // namespace
