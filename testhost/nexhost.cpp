// nexhost [--exe DIR] [--work DIR] [--verbose] [--progress-interval S] SCRIPT: runs a host script,
// prints every get and the log; exits 1 when an expectation failed, 2 on a
// script fault or bad arguments. nexhost --help prints the commands.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "TestHost.h"

namespace {

// Printed whole by --help. Its first line repeats the text in Usage(), and the defaults it states
// (0.5 seconds, the current directory) are set in main, so a change to an option has to be made in
// each place.
const char* const kHelp =
    "usage: nexhost [--exe DIR] [--work DIR] [--verbose] [--progress-interval S] SCRIPT\n"
    "\n"
    "Runs a host script: one command a line, '#' comments, \"...\" quotes an argument.\n"
    "Units are the host's: temperatures in C, pressures in kPa, energies in kJ/kmol,\n"
    "flows in kmol/h. The reference of the commands, objects and variables is\n"
    "docs/host-language.md.\n"
    "\n"
    "Objects\n"
    "  build BUILDER ALIAS                 the case's manager: FluidPackageManager, StreamManager\n"
    "  feature FEATURE ALIAS [NAME]        PropertyTable, PhaseEquilibrium, FluidPhaseRegression,\n"
    "                                      PureComponentRegression; binds one of that name in the case\n"
    "  create TYPENAME ALIAS [OWNER]       a host-creatable object (QuarnStream, ...)\n"
    "  obj NEWALIAS = ALIAS PATH           the object a variable leads to\n"
    "  attachnew ALIAS PATH NAME NEWALIAS | attach ALIAS PATH OTHER\n"
    "Variables and commands\n"
    "  set ALIAS PATH VALUE | settext ALIAS PATH \"TEXT\" | send ALIAS \"COMMAND\"\n"
    "  get ALIAS PATH [\"LABEL\"] | gettext ALIAS PATH [\"LABEL\"]\n"
    "  dims | status | enum ALIAS PATH     sizes, editing state, the values of a choice\n"
    "  vars ALIAS                          every described variable with its value and unit\n"
    "Plots and tables\n"
    "  genmsg ALIAS 6 NAME                 prints a plot's data\n"
    "  svg ALIAS 6 NAME FILE               draws it as an SVG picture\n"
    "  csv ALIAS 6 NAME FILE               writes a plot's curves as CSV\n"
    "  csv ALIAS table PATH FILE           a table of columns and rows (a property table's :ExtraData.310)\n"
    "  csv ALIAS grid all FILE             a property table's whole grid: X, Y and every column\n"
    "  csv ALIAS vars all FILE             every described variable with its value and unit\n"
    "Case and host\n"
    "  case new | case save FILE | case load FILE\n"
    "  answer [KEY] N | pick \"FILE\" | config KEY \"VALUE\" | configchanged | playback on|off\n"
    "  log dump | log clear\n"
    "Checks\n"
    "  expect error KEY [ARGS] | expect notice KEY [ARGS] | expect noerror\n"
    "  expect partial \"TYPE NAME\"... | expect whole   (what the last case load named)\n"
    "  expect value ALIAS PATH VALUE [TOL]\n"
    "  expect text ALIAS PATH \"TEXT\" | expect enum ALIAS PATH \"TEXT\" | expect file FILE [\"TEXT\"]\n"
    "  expect reading ALIAS 6 NAME \"CURVE\" Y X [TOL]   (the curve read at y = Y lies within TOL of X)\n"
    "\n"
    "Options\n"
    "  --exe DIR    the \"Executable\" directory to copy (default: the build's data/exe)\n"
    "  --work DIR   the working directory (default: the current one)\n"
    "  --verbose    the log at the end includes progress reports and the configuration the\n"
    "               library writes\n"
    "  --progress-interval S   long work shows its progress on standard error while it runs,\n"
    "               a line at most every S seconds (default 0.5; 0 shows every report)\n";

// Returns the exit code as well as printing, so main can leave with "return Usage()" wherever an
// argument is refused. Standard error keeps the message out of the script output on standard
// output.
int Usage() {
    std::fprintf(stderr,
                 "usage: nexhost [--exe DIR] [--work DIR] [--verbose] [--progress-interval S] SCRIPT "
                 "(nexhost --help)\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // An empty field has a meaning to the host: exeSource left empty selects the build tree's
    // copy, while an empty workDir would select a temporary directory that is removed on Stop, so
    // main fills it in after parsing.
    plat::HostOptions options;
    std::string script;
    bool verbose = false;
    // Seconds between two progress lines of one piece of work.
    double progressInterval = 0.5;
    // Options and the script may come in any order. An option that takes a value matches only when
    // another argument follows: in "nexhost --work" i + 1 equals argc, so the argument falls
    // through to the '-' branch and is refused as unknown.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Acts as soon as it is reached, so a bad argument before it still ends in Usage(), and
        // one after it is not looked at.
        if (a == "--help" || a == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        } else if (a == "--verbose") {
            verbose = true;
        } else if (a == "--progress-interval" && i + 1 < argc) {
            char* end = nullptr;
            progressInterval = std::strtod(argv[++i], &end);
            // Text left after the number is refused, as in "0.5s", where end stops at the 's'. The
            // negated comparison refuses NaN as well as negative values, since NaN fails every
            // ordering test; 0 passes and means every report.
            if (!end || *end != '\0' || !(progressInterval >= 0.0)) return Usage();
        } else if ((a == "--exe" || a == "--work") && i + 1 < argc) {
            (a == "--exe" ? options.exeSource : options.workDir) = argv[++i];
        } else if (!a.empty() && a[0] == '-') {
            return Usage();
        } else if (script.empty()) {
            script = a;
        } else {
            return Usage();
        }
    }
    if (script.empty()) return Usage();
    // The working directory defaults to the current one; the script is named
    // from where nexhost was started.
    if (options.workDir.empty()) options.workDir = ".";
    std::error_code ec;
    // Resolved before Start, which by default makes the working directory the current one; a
    // relative name would then be looked up there. On an error the name stays as typed.
    const std::filesystem::path absolute = std::filesystem::absolute(script, ec);
    if (!ec) script = absolute.string();

    plat::TestHost host;
    // Both streams are set before Start, because the progress setting takes effect only there.
    host.SetEcho(stdout);
    // Progress goes to standard error while the work runs, with or without
    // --verbose; the log printed at the end keeps it for --verbose.
    host.SetProgress(stderr, progressInterval);
    if (!host.Start(options)) return 2;
    // The result is not used: false covers a script fault and a failed expectation alike, and the
    // two counters below tell them apart. The log is printed in either case.
    host.RunScript(script);
    std::printf("--- log\n");
    host.DumpLog(stdout, verbose);
    const int faults = host.ScriptFaults();
    const int failed = host.ExpectFailures();
    host.Stop();
    // Faults outrank failed expectations: with one fault and three failures the exit code is 2 and
    // the failure count is not printed.
    if (faults > 0) return 2;
    if (failed > 0) {
        std::printf("%d expectation(s) failed\n", failed);
        return 1;
    }
    return 0;
}
