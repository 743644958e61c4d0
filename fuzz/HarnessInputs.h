// The input languages of the harnesses that read lines of commands rather
// than a record, shared with the seed writer so that seeds and harnesses
// read the same bytes the same way.
#pragma once
#include <cstddef>
#include <string>

namespace fuzz {

// fuzz_grid_csv: a line is a kind byte (even: a table variable set to the
// rest read as a number; odd: a command sent with the rest as argument), a
// byte picking the variable or command, and the rest.
constexpr const char* kGridCaseScript = R"(case new
build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.200.0
send fp "AddId 3"
send fp "AddId 5"
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
)";
constexpr const char* kGridVariables[] = {
    ":Enum.300",          ":Enum.301",          ":ExtraData.300", ":ExtraData.301", ":ExtraData.302",
    ":ExtraData.303",     ":ExtraData.304",     ":ExtraData.305", ":ExtraData.310.0.0",
    ":ExtraData.310.2.0", ":ExtraData.310.4.0", ":Selection.300", ":Basis.300",     ":Boolean.302",
    ":Enum.305.0",        ":Enum.305.1",        ":Enum.306.0",    ":Selection.301", ":Selection.302"};
constexpr const char* kGridCommands[] = {"AddProperty", "DeleteProperty", "DeleteColumn",
                                         "InsertColumn", "Toggle",        "TogglePhase",
                                         "MoveSliceUp",  "MoveSliceDown", "ResetTable"};
constexpr const char* kGridProperties[] = {"Density", "H", "S", "Cp", "Z", "Viscosity", "K", "Fugacity", "MW", ""};
constexpr size_t kGridVariableCount = sizeof kGridVariables / sizeof *kGridVariables;
constexpr size_t kGridCommandCount = sizeof kGridCommands / sizeof *kGridCommands;
constexpr size_t kGridPropertyCount = sizeof kGridProperties / sizeof *kGridProperties;

// The byte that picks entry k of a list of n (n + k <= 255), never a line break.
inline char PickByte(size_t k, size_t n) {
    return static_cast<char>(k == '\n' ? k + n : k);
}

// fuzz_component_constants: the case the copied component lives in. A line
// is a byte picking the component's described variable (in order) and its
// value.
constexpr const char* kComponentCaseScript = R"(case new
build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.200.0
send fp "AddId 3"
obj list = fp AvailCompList.200
settext list Abbrev.100 "@water"
send fp "Clone 1"
obj mine = fpm ComponentDBManager.200/QnPureComp.200.0
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
build StreamManager sm
attachnew sm QuarnStream.200 "Feed" s
)";

}  // namespace fuzz
