// The host scripts of the case most refusal tests start from: a
// propane/n-butane package on Peng-Robinson (aliases fpm, fp and setup) and
// a stream of it at 0.4/0.6, 26.85 C, 500 kPa and 10 kmol/h, solved
// (alias s).
#pragma once

namespace testsupport {

inline constexpr const char* kPackage = R"(
build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.200.0
send fp "AddId 3"
send fp "AddId 5"
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
)";

inline constexpr const char* kSolvedStream = R"(
create QuarnStream s
set s :ExtraData.301.0 0.4
set s :ExtraData.301.1 0.6
send s "AcceptComp"
set s :Temperature.300.0 26.85
set s :Pressure.300.0 500
set s :MolarFlow.300.0 10
expect text s ErrorText.300 "The stream is solved"
)";

}  // namespace testsupport
