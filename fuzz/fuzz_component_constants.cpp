// The constants of a copied component, as the host sets them: an editable
// copy of water (the package's "Clone") with every variable the component
// shows set from the input, then read back, written as its databank and case
// records and read again, and used by a package and a stream flashed on it.
//
// The input is read line by line: a line's first byte picks the variable
// (the component's described variables in order), the rest is the value, a
// number for a numeric variable and a text for a text one. Each input starts
// from the copy as it was made: its case record is read back over it and the
// packages are told of the change.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "HarnessInputs.h"
#include "HostTables.h"
#include "components/ComponentInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/BinaryFile.h"
#include "nexum/Variables.h"

namespace {

struct State {
    std::string record;  // the copy's case record as it was made
    std::vector<plat::HostVariableDescription> variables;
    bool ready = false;
};

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string Clean(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\n' && c != '\r' && c != '\0') out += c;
    return out;
}

State& Setup(plat::TestHost& host) {
    static State state;
    if (state.ready) return state;
    if (!host.RunScriptText(fuzz::kComponentCaseScript, "<fuzz case>")) {
        std::fprintf(stderr, "%s", host.Output().c_str());
        std::abort();
    }
    auto* mine = dynamic_cast<ComponentInfo*>(host.Alias("mine"));
    if (!mine) std::abort();
    // The copy joins the package beside propane; the stream holds both.
    const std::string add = "send fp \"AddId " + std::to_string(mine->IdGet()) + "\"\n" +
                            "attach s QnFluidPackage.200 fp\nset s :ExtraData.301.0 0.5\n"
                            "set s :ExtraData.301.1 0.5\nsend s \"AcceptComp\"\n";
    (void)host.RunScriptText(add, "<fuzz case>");
    BinaryFile file("", "copy", BinaryFile::Tagged);
    if (!file.OpenInMemory() || !mine->StoreClassData(file)) std::abort();
    state.record = file.MemoryContents();
    for (const plat::HostVariableDescription& d : plat::VariableDescriptionsOf(mine->TypeInfo()))
        state.variables.push_back(d);
    if (state.variables.empty()) std::abort();
    state.ready = true;
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    State& state = Setup(host);
    auto* mine = dynamic_cast<ComponentInfo*>(host.Alias("mine"));
    if (!mine) std::abort();
    plat::Host().defaultAnswer = 1;
    plat::Host().BreakAfter(200);

    // Back to the copy as it was made, and the packages told of it.
    {
        BinaryFile file("", "copy", BinaryFile::Tagged);
        if (!fuzz::OpenMemory(file, reinterpret_cast<const uint8_t*>(state.record.data()), state.record.size()) ||
            !mine->RecallClassData(file))
            std::abort();
        int32_t id = static_cast<int32_t>(mine->IdGet());
        if (auto* fpm = dynamic_cast<FluidPackageManager*>(host.Alias("fpm")))
            fpm->NotifyChange(ComponentInfo::kChangeMessage, "", &id);
    }

    const std::string text = fuzz::Bytes(data, size);
    std::string script;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) continue;
        const plat::HostVariableDescription& d =
            state.variables[static_cast<unsigned char>(line[0]) % state.variables.size()];
        const std::string rest = Clean(line.substr(1));
        if (d.text) {
            script += "settext mine " + d.path + " " + Quoted(rest) + "\n";
        } else {
            char* endp = nullptr;
            const double v = std::strtod(rest.c_str(), &endp);
            std::string value;
            if (std::isnan(v)) value = "nan";
            else if (std::isinf(v)) value = v < 0 ? "-inf" : "inf";
            else if (rest.empty() || endp == rest.c_str()) value = "0";
            else {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.17g", v);
                value = buf;
            }
            script += "set mine " + d.path + " " + value + "\n";
        }
    }
    // Whatever was taken: every variable read back, the stream flashed on
    // the package that holds the copy.
    script += "vars mine\nset s :Temperature.300.0 26.85\nset s :Pressure.300.0 500\nset s :MolarFlow.300.0 10\n"
              "gettext s ErrorText.300\n";
    (void)host.RunScriptText(script, "<fuzz input>");

    // The copy's databank record and case record, written and read into a
    // component of their own.
    {
        BinaryFile bank("", "bank", BinaryFile::Raw);
        if (bank.OpenInMemory() && mine->Store(bank)) {
            const std::string bytes = bank.MemoryContents();
            BinaryFile again("", "bank", BinaryFile::Raw);
            ComponentInfo other(nullptr, Text());
            if (fuzz::OpenMemory(again, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                (void)other.Recall(again);
        }
        BinaryFile record("", "record", BinaryFile::Tagged);
        if (record.OpenInMemory() && mine->StoreClassData(record)) {
            const std::string bytes = record.MemoryContents();
            BinaryFile again("", "record", BinaryFile::Tagged);
            ComponentInfo other(nullptr, Text());
            if (fuzz::OpenMemory(again, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                (void)other.RecallClassData(again);
        }
    }
    host.ClearRecords();
    fuzz::EndInput();
    return 0;
}
