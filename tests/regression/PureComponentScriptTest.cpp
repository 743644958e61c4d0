// A user fits water's vapour pressure through the host, as a script: the
// feature, a fluid package attached, water chosen among the package's
// components, the points typed, "Run", the status read back and the plot
// written as a picture. The package's host face offers no command to add
// components yet, so the package takes them between the two halves of the
// script through FluidPackage::AddComponent, the road that command takes.

#include "RegressionCase.h"
#include "support/FileBytes.h"

using namespace regtest;

TEST_F(RegressionCase, UserFitsWaterVapourPressureThroughTheHost) {
    ASSERT_TRUE(
        Run("build FluidPackageManager fpm\n"
            "send fpm \"add\"\n"
            "obj pkg = fpm QnFluidPackage.200.0\n"
            "feature PureComponentRegression exp\n"
            "attach exp QnFluidPackage.200 pkg\n"
            "expect value exp :Flag.501 0\n"
            "send exp \"AddDS\"\n"
            "expect value exp :Flag.500 0\n"
            "expect noerror\n"))
        << host.Output();
    auto* pkg = static_cast<FluidPackage*>(host.Alias("pkg"));
    ASSERT_NE(pkg, nullptr);
    ASSERT_TRUE(pkg->AddComponent(kHexane));
    ASSERT_TRUE(pkg->AddComponent(kWater));
    auto* e = static_cast<PureComponentExperiment*>(host.Alias("exp"));
    ASSERT_NE(e, nullptr);
    host.Bind("water", e->GetComponent(1));

    // Temperatures are typed in degrees Celsius: 300 K to 500 K (IAPWS-IF97
    // saturation pressures, kPa).
    ASSERT_TRUE(
        Run("expect text exp Name.504 \"N-hexane\"\n"
            "answer ChangeDataSetComponent 1\n"
            "attach exp QnPureComp.500 water\n"
            "expect text exp Name.504 \"Water\"\n"
            "set exp :Enum.504 2\n"
            "expect text exp Name.503 \"VapourPressure\"\n"
            "send exp \"AddDS\"\n"
            "obj ds = exp PureComponentDataSet.501\n"
            "set ds :Temperature.301.0 26.85\n"
            "set ds :ExtraData.301.0 3.5366\n"
            "set ds :Temperature.301.1 51.85\n"
            "set ds :ExtraData.301.1 13.531\n"
            "set ds :Temperature.301.2 76.85\n"
            "set ds :ExtraData.301.2 41.682\n"
            "set ds :Temperature.301.3 101.85\n"
            "set ds :ExtraData.301.3 108.30\n"
            "set ds :Temperature.301.4 126.85\n"
            "set ds :ExtraData.301.4 245.75\n"
            "set ds :Temperature.301.5 151.85\n"
            "set ds :ExtraData.301.5 500.18\n"
            "set ds :Temperature.301.6 176.85\n"
            "set ds :ExtraData.301.6 932.04\n"
            "set ds :Temperature.301.7 201.85\n"
            "set ds :ExtraData.301.7 1615.7\n"
            "set ds :Temperature.301.8 226.85\n"
            "set ds :ExtraData.301.8 2638.9\n"
            "expect value ds :Number.314 9\n"
            "expect value exp :Number.505 1\n"
            "send exp \"Run\"\n"
            "expect value exp :Number.505 2\n"
            "expect text exp Name.501 \"Optimized\"\n"
            "expect value exp :Number.512 0 0.1\n"
            "expect value ds :Number.312 0 0.2\n"
            "expect value exp :ExtraData.303.4 245.75 0.5\n"
            "set exp :Number.520 1\n"
            "svg exp 6 PureCompExpPlot water_vp.svg\n"
            "expect file water_vp.svg\n"
            "expect noerror\n"))
        << host.Output();
    const std::string svg = testsupport::ReadBytes("water_vp.svg");
    for (const char* curve : {"experiment", "Regressed", "PRSV kappa1", "MathiasCopeman"})
        EXPECT_NE(svg.find(curve), std::string::npos) << curve;
    EXPECT_NE(host.Output().find("= 4 data sets in water_vp.svg"), std::string::npos) << host.Output();
}
