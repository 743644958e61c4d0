// The phase-equilibrium view through the host: status texts, entries that
// are ignored or accepted, monikers, titles, legends and data sets of the
// plots, and a case's second fluid package.
#include <gtest/gtest.h>

#include "DiagramCase.h"
#include "databases/ComponentDBManager.h"
#include "diagrams/FFPropView.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/Variables.h"

using namespace diagtest;

namespace {

class FFPropViewTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
    }
    void TearDown() override {
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    // Needs a manager already built under the alias "fpm" and returns null without one. The models
    // are selected and the set-up updated before the components are added. A component that fails
    // is reported, but the package is still returned.
    FluidPackage* PengRobinsonPackage(const std::vector<long>& ids) {
        auto* fpm = dynamic_cast<FluidPackageManager*>(host.Alias("fpm"));
        if (!fpm) return nullptr;
        FluidPackage* fp = fpm->CreateFluidPackage();
        if (!fp) return nullptr;
        fp->GetCOMSetup()->SetSelectedModels(Text("Peng-Robinson"), Text("Peng-Robinson"));
        EXPECT_TRUE(fp->GetCOMSetup()->UpdateCOMCalvex(false));
        for (long id : ids) EXPECT_TRUE(fp->AddComponent(id)) << id;
        return fp;
    }
    // Gives null when the alias is unknown or names an object that is not an FFPropView, so
    // callers assert on the result before using it.
    FFPropView* View(const char* alias) { return dynamic_cast<FFPropView*>(host.Alias(alias)); }
};

}  // namespace

// With the last argument true and -32767 as index the moniker ends in "[]" and stands for the
// whole column; with a real index it names one element. Status codes without a text, such as 3 and
// 0, give an empty string.
TEST(FFPropViewMonikers, MonikersAndTraceStatusTexts) {
    EXPECT_EQ(FFPropView::CreateMoniker(Text(":Index"), 220, -32767, true), ":Index.220.[]");
    EXPECT_EQ(FFPropView::CreateMoniker(Text(":Index"), 5, 7, false), ":Index.5.7");
    const std::pair<int, const char*> rows[] = {{1, "Calculation OK"},
                                                {2, "Failed to initiate"},
                                                {4, "Maximum tie-line reached"},
                                                {5, "No envelope of specified phase type detected"},
                                                {6, "Several errors have occured, check your result"},
                                                {13, "Some errors have occured, check your result"},
                                                {3, ""},
                                                {0, ""}};
    for (const auto& r : rows) EXPECT_EQ(FFPropView::TraceStatusText(r.first), r.second) << r.first;
}

TEST_F(FFPropViewTest, EntriesAndPlotsWithoutAPackage) {
    // A refused entry must leave the old value standing: 5 points raise SpecRange and 51 remains,
    // while 10 is taken. The end of the reference line reads 0.9999999999 when the fraction limit
    // is 1, but exactly 0.8 when it is 0.8. Entering -32767 for pressure 0 removes the 500, so 700
    // moves to index 0 and index 1 reads empty.
    ASSERT_TRUE(Run(R"nxs(
feature PhaseEquilibrium pe
expect text pe TernaryStatus.300 "Select fluid package"
expect value pe :Index.303 51
set pe :Index.303 5
expect error SpecRange
expect value pe :Index.303 51
set pe :Index.303 10
expect value pe :Index.303 10
set pe :Fraction.301 1.0
expect error SpecRange
expect value pe :Fraction.301 0
set pe :Fraction.302 1.5
expect error SpecRange
expect value pe :Fraction.302 1
expect value pe :Index.230.1 0.9999999999
expect value pe :Index.230.0 0
set pe :Fraction.302 0.8
expect value pe :Index.230.1 0.8
set pe :Pressure.290.0 500
set pe :Pressure.290.1 700
dims pe :Pressure.290
expect value pe :Pressure.290.1 700
set pe :Pressure.290.0 -32767
expect value pe :Pressure.290.0 700
expect value pe :Pressure.290.1 -32767
set pe :Temperature.290.0 40
expect value pe :Temperature.290.0 40
expect value pe :Choice.277 -32767
set pe :Choice.277 3
expect value pe :Choice.277 -32767
genmsg pe 6 Nothing
genmsg pe 6 XY
)nxs")) << host.Output();
    FFPropView* view = View("pe");
    ASSERT_NE(view, nullptr);
    const std::string out = host.Output();
    EXPECT_NE(out.find("genmsg pe 6 Nothing = ok"), std::string::npos) << out;
    // One component or none: a plot with labels and no data set.
    EXPECT_NE(out.find("genmsg pe 6 XY = 0 data sets"), std::string::npos) << out;
    // "IPPlotGo" without a package changes nothing.
    EXPECT_FALSE(view->Message(Text("IPPlotGo")));
    // Of the two pressures entered in the script one was removed, and the refused message must not
    // have altered that.
    EXPECT_EQ(view->Engine()->GetPressInputLength(), 1);
    EXPECT_EQ(view->Engine()->GetTempInput(0), 40.0) << "degrees Celsius in the engine";
}

TEST_F(FFPropViewTest, SecondPackageOfACaseAndTheKindZeroPlot) {
    ASSERT_TRUE(Run("build FluidPackageManager fpm\n")) << host.Output();
    // Pentane and hexane go first so that the two packages differ in their components. A view that
    // wrongly kept to package 0 would then show in the title and curves below.
    ASSERT_NE(PengRobinsonPackage({kPentane, kHexane}), nullptr);
    ASSERT_NE(PengRobinsonPackage({kPropane, kButane}), nullptr);
    // The order is that of a user: choose the package, see the request for components, switch two
    // on, choose kind 0, then enter pressures. Three pressures give three curves, and the
    // reference line makes the fourth data set.
    ASSERT_TRUE(Run(R"nxs(
feature PhaseEquilibrium pe
enum pe :Choice.277
set pe :Choice.277 1
expect value pe :Choice.277 1
expect text pe TernaryStatus.300 "Comps (need 2 or 3)"
set pe :Switch.201.0 1
set pe :Switch.201.1 1
set pe :Choice.250 0
set pe :Pressure.290.0 500
set pe :Pressure.290.1 1000
set pe :Pressure.290.2 1500
expect text pe TernaryStatus.300 "Calculated OK"
genmsg pe 6 XY
)nxs")) << host.Output();
    FFPropView* view = View("pe");
    ASSERT_NE(view, nullptr);
    IFFPropEng* e = view->Engine();
    EXPECT_EQ(e->GetSelectedFluidPackage(), 1);
    EXPECT_STREQ(e->GetFluidFilterName(), "Fluid2");
    // The loop below reads curves 0 to 2, so a wrong count has to end the test here. With the
    // default 51 points from 0 to 1, point 25 lies at x = 25/50 = 0.5; a vapour fraction above 0.5
    // there means that propane gathers in the vapour.
    ASSERT_EQ(e->GetNumCurve(), 3);
    // The x-y curves of the second package: the vapour richer in propane.
    for (int c = 0; c < 3; ++c) EXPECT_GT(e->GetY(c, 25), 0.5) << c;
    const std::string out = host.Output();
    EXPECT_NE(out.find("genmsg pe 6 XY = 4 data sets"), std::string::npos) << out;
    EXPECT_NE(out.find("set 1 \"Ref\""), std::string::npos) << out;
    // Data set 0 is the reference line, which takes its x from column 230; set 1 is the first
    // calculated curve, with x in 210 and y in 220.
    EXPECT_EQ(view->GetXMoniker(0, 0), ":Index.230.[]");
    EXPECT_EQ(view->GetYMoniker(0, 1), ":Index.220.[]");
    EXPECT_EQ(view->GetXMoniker(0, 1), ":Index.210.[]");
    // rfind with position 0 tests for a prefix, so the rest of the title is free to vary.
    EXPECT_EQ(view->GetTitle(0).str().rfind("x-y of Propane - N-butane", 0), 0u) << view->GetTitle(0).str();
    // Plot kinds: client kind 1 is kind 1 (":Temperature") at constant
    // pressure and kind 2 (":Pressure") at constant temperature; client
    // kind 2 is kind 3 in both, kind 2 in a pair plot.
    e->SetBinaryCalculateType(1);
    EXPECT_EQ(view->BinaryPlotKind(), 1);
    EXPECT_EQ(view->GetYMoniker(1, 0), ":Temperature.220.[]");
    e->SetPlotSpecType(1);
    // The client kind is set again after each change of plot type, because the plot kind comes
    // from both and a change of type may replace the client kind.
    e->SetBinaryCalculateType(1);
    EXPECT_EQ(view->BinaryPlotKind(), 2);
    EXPECT_EQ(view->GetYMoniker(2, 0), ":Pressure.220.[]");
    e->SetBinaryCalculateType(2);
    EXPECT_EQ(view->BinaryPlotKind(), 3);
    e->SetPlotSpecType(0);
    e->SetBinaryCalculateType(2);
    EXPECT_EQ(view->BinaryPlotKind(), 3);
    e->SetPlotSpecType(2);
    e->SetBinaryCalculateType(2);
    EXPECT_EQ(view->BinaryPlotKind(), 2);
    // Legends of client kind 14 take the keys of kind 13.
    e->SetPlotSpecType(0);
    e->SetBinaryCalculateType(14);
    EXPECT_EQ(view->GetLegend(5, 0).str().rfind("Bubble", 0), 0u) << view->GetLegend(5, 0).str();
}
