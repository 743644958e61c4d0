// A stream made and solved through the host's script language: the case's
// fluid package is built by the host, its models and components are given
// here (the host has no command for the model choice yet), and the stream is
// created, specified and read through host variables and commands.
#include "StreamCase.h"
#include "bramcore/CaseManager.h"

using namespace streamtest;

TEST_F(StreamCase, StreamSolvedThroughTheHost) {
    ASSERT_TRUE(Run("build FluidPackageManager fpm\nsend fpm \"add\"\n")) << host.Output();
    Viewable* v = CaseFluidPackageManager(Doc());
    ASSERT_NE(v, nullptr);
    FluidPackage* fp = static_cast<FluidPackageManager*>(v)->GetCurrentFluidPackage();
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(AddComponent(fp, kPropane));
    ASSERT_TRUE(AddComponent(fp, kButane));
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));

    // Propane/n-butane 0.4/0.6 at 26.85 C and 500 kPa on Peng-Robinson:
    // vapour fraction 0.189, y(propane) 0.634; bubble point at 26.85 C
    // 539 kPa (figures of the independent flash in StreamFlashTest).
    const bool ok = Run(R"(
create QuarnStream s
expect text s ErrorText.300 "The stream is not yet fully specified"
expect value s :Temperature.300.0 -32767
set s :ExtraData.301.0 0.4
set s :ExtraData.301.1 0.6
send s "AcceptComp"
set s :Temperature.300.0 26.85
set s :Pressure.300.0 500
expect value s :Temperature.300.0 26.85 1e-9
set s :MolarFlow.300.0 10
log clear
expect text s ErrorText.300 "The stream is solved"
expect value s :Choice.301 2
expect value s :Index.301 2
expect value s :VapourFraction.300.0 0.189 0.003
expect text s Name.300.1 "Vapour"
expect value s :ExtraData.300.1.0 0.634 0.003
expect value s :MolarFlow.300.1 1.89 0.03
expect value s :MolecularWeight.300.0 52.51 0.01
expect text s ComponentName.300.0 "Propane"
expect text s PropertyPackageName.300 "Peng-Robinson-Peng-Robinson"
set s :Choice.300 1
expect text s CompBasisName.300.0 "Mass Fraction"
set s :Choice.303 7
set s :VapourFraction.300.0 0
expect value s :Pressure.300.0 539 2.7
set s :VapourFraction.300.0 1.5
expect error SpecRange
expect value s :VapourFraction.300.0 0
)");
    EXPECT_TRUE(ok) << host.Output();
}
