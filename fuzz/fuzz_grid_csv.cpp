// The writer of a property table's whole grid as CSV ("csv ALIAS grid all
// FILE"): a table on a two-component package set up from the input (its
// variables, ranges, point counts, columns and phases), calculated with the
// host's break request armed, then written. The file must be a table: a
// header and one row per grid point, every row as wide as the header.
//
// The input is read line by line: a line's first byte picks what is done
// (a table variable set to the rest read as a number, or a command sent with
// the rest as its argument), the second byte picks the variable or command.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "HarnessInputs.h"
#include "nexum/Viewable.h"

namespace {

std::string Clean(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\n' && c != '\r' && c != '\0' && c != '"') out += c;
    return out;
}

// The fields of one CSV line (quoted fields may hold commas and doubled quotes).
size_t FieldCount(const std::string& line) {
    size_t n = 1;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        else if (c == ',' && !quoted) ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    // A new table on the package for each input; the package is made once.
    static bool made = false;
    if (!made) {
        if (!host.RunScriptText(fuzz::kGridCaseScript, "<fuzz case>")) std::abort();
        made = true;
    }
    plat::Host().defaultAnswer = 1;
    // Every variable set recalculates the table, and a point whose state
    // does not exist is proved so by the engine's searches (an enthalpy and
    // vapour-fraction point with no state costs about 0.6 s in a Release
    // build, several seconds in this instrumented one): the break request
    // stops the input after its first point, so that it stays well inside
    // the fuzzer's timeout (every later calculation of the input stops at
    // once). The writer's header, columns and rows are the same for one row
    // as for many.
    plat::Host().BreakAfter(2);

    std::string script = "feature PropertyTable tab \"Grid\"\nattach tab QnFluidPackage.200 fp\n";
    const std::string text = fuzz::Bytes(data, size);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.size() < 2) continue;
        const auto which = static_cast<unsigned char>(line[1]);
        const std::string rest = Clean(line.substr(2));
        if (line[0] & 1) {
            const char* command = fuzz::kGridCommands[which % fuzz::kGridCommandCount];
            std::string argument = rest;
            if (std::string(command) == "AddProperty" && (which & 0x80))
                argument = fuzz::kGridProperties[(which >> 4) % fuzz::kGridPropertyCount];
            script += std::string("send tab \"") + command + " " + argument + "\"\n";
        } else {
            char* endp = nullptr;
            double v = std::strtod(rest.c_str(), &endp);
            if (rest.empty() || endp == rest.c_str()) v = 0.0;
            char buf[40];
            if (std::isnan(v)) std::snprintf(buf, sizeof buf, "nan");
            else if (std::isinf(v)) std::snprintf(buf, sizeof buf, v < 0 ? "-inf" : "inf");
            else std::snprintf(buf, sizeof buf, "%.17g", v);
            script += std::string("set tab ") + fuzz::kGridVariables[which % fuzz::kGridVariableCount] + " " +
                      buf + "\n";
        }
    }
    script += "send tab \"Calculate\"\n";
    (void)host.RunScriptText(script, "<fuzz input>");
    // The writer runs whatever the script did (a refused line stops it).
    const std::string file = host.WorkDir() + "/grid.csv";
    std::remove(file.c_str());
    if (host.Alias("tab") && host.RunScriptText("csv tab grid all \"" + file + "\"\n", "<fuzz csv>")) {
        std::ifstream in(file, std::ios::binary);
        std::string header, line;
        if (std::getline(in, header)) {
            const size_t width = FieldCount(header);
            while (std::getline(in, line))
                if (FieldCount(line) != width) {
                    std::fprintf(stderr, "a grid row of %zu fields under a header of %zu: %s\n", FieldCount(line),
                                 width, line.c_str());
                    std::abort();
                }
        }
    }
    // The table goes with the input.
    if (Viewable* tab = host.Alias("tab")) (void)tab->Message(Text("SetToBeDeletedTrue"));
    host.ClearRecords();
    fuzz::EndInput();
    return 0;
}
