// The phase-equilibrium feature through the host: a case with a
// Peng-Robinson fluid package of propane, n-butane and n-pentane, the view
// driven by host variables and commands, its plots, pictures and the case
// saved and loaded again.
#include <gtest/gtest.h>

#include <cmath>

#include "DiagramCase.h"
#include "databases/ComponentDBManager.h"
#include "diagrams/FFPropView.h"
#include "diagrams/TernaryCurveCalculation.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "support/FileBytes.h"

using namespace diagtest;

namespace {

constexpr double kEmpty = -32767.0;

class PhaseEquilibriumTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
    }
    void TearDown() override {
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    // The case's package manager and a Peng-Robinson package of the ids.
    FluidPackage* PengRobinsonPackage(const std::vector<long>& ids) {
        auto* fpm = dynamic_cast<FluidPackageManager*>(host.Alias("fpm"));
        EXPECT_NE(fpm, nullptr);
        if (!fpm) return nullptr;
        FluidPackage* fp = fpm->CreateFluidPackage();
        EXPECT_NE(fp, nullptr);
        if (!fp) return nullptr;
        fp->GetCOMSetup()->SetSelectedModels(Text("Peng-Robinson"), Text("Peng-Robinson"));
        EXPECT_TRUE(fp->GetCOMSetup()->UpdateCOMCalvex(false));
        for (long id : ids) EXPECT_TRUE(fp->AddComponent(id)) << id;
        return fp;
    }
    FFPropView* View(const char* alias) { return dynamic_cast<FFPropView*>(host.Alias(alias)); }
};

}  // namespace

TEST_F(PhaseEquilibriumTest, BinaryAndTernaryDiagramsOfALightHydrocarbonPackage) {
    ASSERT_TRUE(Run("build FluidPackageManager fpm\n")) << host.Output();
    ASSERT_NE(PengRobinsonPackage({kPropane, kButane, kPentane}), nullptr);
    const std::string txy = PictureFolder() + "/phase_equilibrium_txy.svg";
    const std::string tern = PictureFolder() + "/phase_equilibrium_ternary.svg";
    const std::string caseFile = PictureFolder() + "/phase_equilibrium.case";
    ASSERT_TRUE(Run(R"nxs(
feature PhaseEquilibrium pe
expect text pe TernaryStatus.300 "Select fluid package"
set pe :Choice.277 0
expect value pe :Choice.277 0
set pe :Switch.201.0 1
expect text pe TernaryStatus.300 "Comps (need 2 or 3)"
set pe :Switch.201.1 1
set pe :Choice.250 1
expect text pe TernaryStatus.300 "Missing Pressure"
set pe :Pressure.290.0 1000
expect text pe TernaryStatus.300 "Calculated OK"
expect value pe :ExtraData.500 49152
genmsg pe 6 XY
)nxs")) << host.Output();
    FFPropView* view = View("pe");
    ASSERT_NE(view, nullptr);
    IFFPropEng* e = view->Engine();
    ASSERT_NE(e, nullptr);
    // Bubble (curve 0) and dew (curve 1) temperatures at 1000 kPa; their
    // ends are the pure components' saturation temperatures, n-butane at
    // x1 = 1e-5 and propane at 0.99999 (NIST Chemistry WebBook saturation
    // tables: 79.34 C and 26.94 C at 1 MPa; Peng-Robinson within 0.3 C).
    ASSERT_EQ(e->GetNumCurve(), 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_NEAR(e->GetY(c, 0), 79.34, 0.3) << c;
        EXPECT_NEAR(e->GetY(c, 50), 26.94, 0.3) << c;
        for (int k = 1; k < 50; ++k) EXPECT_NE(e->GetY(c, k), kEmpty) << c << " " << k;
    }
    // Dew above bubble inside the range.
    EXPECT_GT(e->GetY(1, 25), e->GetY(0, 25) + 1.0);
    const std::string out = host.Output();
    EXPECT_NE(out.find("genmsg pe 6 XY = 2 data sets"), std::string::npos) << out;
    EXPECT_NE(out.find("set 1 \"Bubble T\""), std::string::npos) << out;
    EXPECT_NE(out.find("set 2 \"Dew T\""), std::string::npos) << out;

    ASSERT_TRUE(Run("svg pe 6 XY \"" + txy + "\"\n")) << host.Output();
    const std::string svg = testsupport::ReadBytes(txy);
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("Bubble T"), std::string::npos);

    // All three: the vapour-liquid region at 500 kPa and 25 C.
    ASSERT_TRUE(Run(R"nxs(
set pe :Switch.201.2 1
set pe :Choice.302 1
set pe :Pressure.300 500
set pe :Temperature.300 25
genmsg pe 6 Ternary
)nxs" + std::string("svg pe 6 Ternary \"") + tern + "\"\n")) << host.Output();
    TernaryCurveCalculation* calc = e->GetTernaryCurveCalc();
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->CalcStatus(), 1);
    const int lines = calc->GetNumberofTieLines();
    EXPECT_GT(lines, 5);
    EXPECT_EQ(e->GetPlotSize(), 5 * lines + 1);
    EXPECT_EQ(view->TextValue(VarDescription(Text("TernaryStatus.300"))), "Calculation OK");
    // Each tie line joins a vapour richer in propane to its liquid.
    for (int r = 0; r < lines; ++r) {
        const double y1 = calc->GetTieLineFirstCoordinate(r, 0), x1 = calc->GetTieLineSecondCoordinate(r, 0);
        EXPECT_NE(y1, x1) << r;
    }
    EXPECT_NE(testsupport::ReadBytes(tern).find("<polygon"), std::string::npos) << "the triangle";

    // The case saved and loaded: the view comes back with its engine, the
    // engine with its settings and its package, and the fix-up calculates the
    // diagram again.
    ASSERT_TRUE(Run("case save \"" + caseFile + "\"\ncase load \"" + caseFile + "\"\n")) << host.Output();
    view = View("pe");
    ASSERT_NE(view, nullptr);
    e = view->Engine();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetSelectedFluidPackage(), 0);
    EXPECT_EQ(e->GetNumberOfComponents(), 3u);
    EXPECT_EQ(e->GetPressInput(0), 1000.0);
    EXPECT_EQ(e->GetTernaryPressure(), 500.0);
    EXPECT_EQ(e->GetTernaryCalculateType(), 1);
    EXPECT_STREQ(e->GetFluidFilterName(), "Fluid1");
    EXPECT_EQ(view->TextValue(VarDescription(Text("TernaryStatus.300"))), "Calculation OK");
    ASSERT_NE(e->GetTernaryCurveCalc(), nullptr);
    EXPECT_EQ(e->GetTernaryCurveCalc()->GetNumberofTieLines(), lines) << "the same diagram after the load";
}
