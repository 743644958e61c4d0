// The host's text commands and variables: the Message handlers of a solved
// stream and a second one made by the stream manager, a fluid package, its
// available-component list and COM set-up, the fluid-package manager, a
// property table, a phase-equilibrium view, a pure-component experiment and
// its data set, a fluid-phase experiment and its data set and the data-base
// browser, and the script language that carries them.
//
// The input is read line by line. A line's first byte picks the object, its
// second byte what is done with the rest of the line:
//   0 a command the object knows (third byte) followed by the rest as its argument,
//   1 the rest sent to the object's Message as it is,
//   2 a variable the object shows (third byte) set to the rest read as a number,
//   3 the same variable set to the rest as a text,
//   any other: the whole line run as a script line (send, set, settext, get,
//   gettext, dims, status, enum, genmsg, answer, expect, log), after the
//   whole input was split by the script parser.
// The case is built once and built again when one of its objects was
// deleted. The host's break request is armed so that a grid or a fit the
// input asks for stops after a bounded number of steps. A diagram has no
// break request: an input reaches the phase-equilibrium view with a few
// lines only, and the view's curves are cleared after an input that did.
//
// Its seeds are whole host scripts, each seconds long in the instrumented
// build: fuzz/run.sh gives it longer (fuzz-time-factor: 3) to get past them.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "ScriptParser.h"
#include "fluidpackage/FluidPackageManager.h"
#include "streams/StreamManager.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "nexum/Viewable.h"

namespace {

// The case every input works on; the aliases are those of the objects.
const char* const kCaseScript = R"(build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.200.0
send fp "AddId 3"
send fp "AddId 5"
send fp "AddId 19"
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
obj list = fp AvailCompList.200
obj water = fp Comp.200.2
create QuarnStream s
set s :ExtraData.301.0 0.4
set s :ExtraData.301.1 0.5
set s :ExtraData.301.2 0.1
send s "AcceptComp"
set s :Temperature.300.0 26.85
set s :Pressure.300.0 500
set s :MolarFlow.300.0 10
feature PropertyTable tab
attach tab QnFluidPackage.200 fp
feature PureComponentRegression pcr
attach pcr QnFluidPackage.200 fp
answer ChangeDataSetComponent 1
attach pcr QnPureComp.500 water
send pcr "AddDS"
obj pds = pcr PureComponentDataSet.501
feature FluidPhaseRegression fpr
attach fpr QnFluidPackage.200 fp
send fpr "AddDS"
obj fds = fpr FluidPhaseDataSet.501
build RUZViewManager ruz
feature PhaseEquilibrium pe
set pe :Choice.277 0
set pe :Switch.201.0 1
set pe :Switch.201.1 1
build StreamManager sm
attachnew sm QuarnStream.200 "Feed" s2
)";

struct Target {
    const char* alias;
    std::vector<const char*> commands;
    std::vector<const char*> variables;
};

const std::vector<Target>& Targets() {
    static const std::vector<Target> targets = {
        {"s",
         {"AcceptComp", "CalculateEnvelope", "CancelComp", "ClearSpecAs", "EraseComp", "Normalize", "OpenPage",
          "ResetEnvelopeControl", "SpecAs", "ViewStreamManager"},
         {":Temperature.300.0", ":Pressure.300.0", ":VapourFraction.300.0", ":Enthalpy.300.0", ":Entropy.300.0",
          ":MolarFlow.300.0", ":MassFlow.300.0", ":LiquidVolumeFlow.300.0", ":ExtraData.301.0", ":ExtraData.301.1",
          ":Choice.300", ":Choice.302", ":Choice.303", ":Choice.307", ":Flag.304", ":Pressure.303", ":Index.303",
          "Name.300.0"}},
        {"fp",
         {"Add", "AddId", "RemoveComp", "ViewComp", "SelectTop", "SelectPP", "Edit", "Clone", "References",
          "ResetFlashControl", "QuarnDataType", "OpenPage"},
         {":Temperature.312", "Name.200", ":Index.301", ":Index.302", ":Index.306", ":Option.302", ":Choice.240",
          ":Choice.233", ":Choice.230", ":Choice.231", "PointNum.0", "MatrixTrack.230", ":Index.280",
          ":IntegerCode.301", ":ExtraData.323", ":ExtraData.329", ":Pressure.312", ":Temperature.313",
          "LowFraction.0", ":Index.300.0.1", ":Choice.330.0.1", ":Choice.201"}},
        {"list",
         {"FilterAll", "FilterInvert", "OK", "PageNum"},
         {"Abbrev.100", ":Flag.100.0", ":Flag.101", ":Flag.102", ":Flag.103"}},
        {"setup",
         {"RemovePropFile", "RemoveFlashFile", "CloseExtView", "OnView"},
         {"Name.204", "Name.205", "Name.206", ":Choice.233", ":Choice.240"}},
        {"fpm", {"edit"}, {"Name.200"}},
        {"tab",
         {"AddProperty", "Calculate", "ClearPlots", "DelPlotDataSet", "DeleteColumn", "DeleteProperty",
          "InsertColumn", "MoveSliceDown", "MoveSliceUp", "ResetTable", "Toggle", "TogglePhase", "addstream",
          "deletestream", "OpenPage"},
         {":Enum.300", ":Enum.301", ":ExtraData.300", ":ExtraData.301", ":ExtraData.302", ":ExtraData.303",
          ":ExtraData.304", ":ExtraData.305", ":ExtraData.310.0", ":Selection.300", ":Basis.300", ":Boolean.302",
          ":Enum.305.0", ":Enum.306.0", ":Selection.301", ":Selection.302", ":ExtraData.310.4.0"}},
        {"pcr", {"EditDS", "Run", "OpenPage"}, {":Enum.504", "Notes.400"}},
        {"pds", {"OpenPage"}, {":Temperature.301.0", ":ExtraData.301.0", ":Number.301.0", ":Number.300", "Name.350"}},
        {"fpr",
         {"Run", "Calculate", "CalculateConsistency", "EditDS", "OpenPage", "RUZImport"},
         {"NumIteration.500", "Tolerance.500", ":Number.502", ":Number.500.0.1", ":Selection.500"}},
        {"fds",
         {"Calculate", "RotateComponents", "OpenPage"},
         {":ExtraData.301.2.0", ":ExtraData.301.3.0", ":ExtraData.301.4.0", ":Option.301", ":Enum.301"}},
        {"ruz", {"Search", "SelectAll", "UnSelectAll", "AddDataSets"}, {":Temperature.200", ":Flag.201.0"}},
        {"pe",
         {"IPPlotGo", "ChangeTriangleType", "SelectAll", "UnselectAll", "OpenPage"},
         {":Choice.277", ":Switch.201.0", ":Switch.201.1", ":Choice.250", ":PlotChoice.203", ":Pressure.290.0",
          ":Temperature.290.0", ":Pressure.214.0", ":Temperature.214.0", ":Pressure.300", ":Fraction.301",
          ":Fraction.302", ":Index.303", ":Index.305", ":Choice.302", ":Choice.304", ":ExtraData.327"}},
        {"s2",
         {"AcceptComp", "CalculateEnvelope", "SpecAs", "ResetEnvelopeControl"},
         {"Name.300.0", ":Temperature.300.0", ":Pressure.300.0", ":ExtraData.301.0", ":Choice.306", ":Flag.304",
          ":Index.304", ":Index.305", ":Pressure.303"}},
    };
    return targets;
}

// Lines of one input that may reach the phase-equilibrium view: each can
// redraw its binary diagram.
constexpr int kViewLines = 6;

const char* const kScriptCommands[] = {"send",   "set",   "settext", "get",    "gettext", "dims",
                                       "status", "enum",  "genmsg",  "answer", "expect",  "log"};

// The case is made again when one of its objects was deleted, and when
// inputs have added packages or streams to it beyond a few: each added one
// is told of every change and flashed again, so a case that only grew would
// make every later input slower than the one before.
bool CaseComplete(plat::TestHost& host) {
    for (const Target& t : Targets())
        if (!host.Alias(t.alias)) return false;
    auto* fpm = dynamic_cast<FluidPackageManager*>(host.Alias("fpm"));
    if (!fpm || fpm->GetNumberOfFluidPackages() > 3 || StreamManager::NumberOfGlobalStreams() > 6) return false;
    return host.Doc() != nullptr;
}

void BuildCase(plat::TestHost& host) {
    host.RunScriptText("case new\n", "<fuzz>");
    host.RunScriptText(kCaseScript, "<fuzz case>");
}

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}

// A line with no newline or NUL inside, as the script language takes it.
std::string Clean(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\n' && c != '\r' && c != '\0') out += c;
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    if (!CaseComplete(host)) BuildCase(host);
    if (!CaseComplete(host)) std::abort();  // the case itself must build
    // Each input starts with no answers queued and an armed break request.
    plat::Host().answers.clear();
    plat::Host().keyedAnswers.clear();
    plat::Host().defaultAnswer = 1;
    plat::Host().BreakAfter(200);

    // The view's curves left by the last input are cleared (a new choice of
    // package clears them), so that the diagrams stay small.
    static bool viewTouched = false;
    if (viewTouched)
        host.RunScriptText("set pe :Choice.277 0\nset pe :Switch.201.0 1\nset pe :Switch.201.1 1\n", "<fuzz reset>");
    viewTouched = false;
    int viewLines = 0;

    const std::string text = fuzz::Bytes(data, size);
    // The script parser reads the whole input, faults and all.
    std::vector<plat::ScriptCommand> parsed;
    plat::ScriptFault fault;
    (void)plat::ScriptParser::Parse(text, parsed, fault);

    std::string script;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2) continue;
        const auto pick = static_cast<unsigned char>(line[0]);
        const auto mode = static_cast<unsigned char>(line[1]);
        const Target& t = Targets()[pick % Targets().size()];
        Viewable* obj = host.Alias(t.alias);
        if (!obj) break;  // deleted by an earlier line of this input
        const bool view = std::string(t.alias) == "pe" || line.find(" pe ") != std::string::npos;
        if (view && ++viewLines > kViewLines) continue;
        viewTouched = viewTouched || view;
        const std::string rest = line.size() > 3 ? Clean(line.substr(3)) : std::string();
        const unsigned char which = line.size() > 2 ? static_cast<unsigned char>(line[2]) : 0;
        switch (mode) {
            case 0:
                script += std::string("send ") + t.alias + " " +
                          Quoted(std::string(t.commands[which % t.commands.size()]) + " " + rest) + "\n";
                break;
            case 1: script += std::string("send ") + t.alias + " " + Quoted(Clean(line.substr(2))) + "\n"; break;
            case 2: {
                // Numbers as the host may hand them over, non-finite ones included.
                char* endp = nullptr;
                const double v = std::strtod(rest.c_str(), &endp);
                std::string value = rest;
                if (std::isnan(v)) value = "nan";
                else if (std::isinf(v)) value = v < 0 ? "-inf" : "inf";
                else if (rest.empty() || endp == rest.c_str()) value = "0";
                else value = Number(v);
                script += std::string("set ") + t.alias + " " + t.variables[which % t.variables.size()] + " " +
                          value + "\n";
                break;
            }
            case 3:
                script += std::string("settext ") + t.alias + " " + t.variables[which % t.variables.size()] + " " +
                          Quoted(rest) + "\n";
                break;
            default: {
                // A script line of the commands that read and write the objects.
                const std::string whole = Clean(line);
                const size_t blank = whole.find(' ');
                const std::string head = whole.substr(0, blank);
                for (const char* allowed : kScriptCommands)
                    if (head == allowed) script += whole + "\n";
                break;
            }
        }
    }
    // Script faults stop the run, as they stop a user's script.
    (void)host.RunScriptText(script, "<fuzz input>");
    host.ClearRecords();
    fuzz::EndInput();
    return 0;
}
