#include "TestHost.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <system_error>

#include "HostProbe.h"
#include "HostTables.h"
#include "bramcore/BuilderRegistry.h"
#include "bramcore/CaseManager.h"
#include "bramcore/ExpMgrView.h"
#include "bramcore/SvgPlot.h"
#include "calvex/Calvex.h"
#include "host/Module.h"
#include "nexum/CaseFile.h"
#include "nexum/Config.h"
#include "nexum/Document.h"
#include "nexum/FilePath.h"
#include "nexum/FilePicker.h"
#include "nexum/MainThread.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "oswin/Paths.h"
#include "oswin/System.h"

#ifndef PHASELIB_SOURCE_DATA
#define PHASELIB_SOURCE_DATA "data"
#endif
#ifndef PHASELIB_BUILD_EXE
#define PHASELIB_BUILD_EXE "exe/"
#endif

namespace fs = std::filesystem;

namespace plat {

namespace {

// The host's pinned clocks: every run sees the same tick count and date.
constexpr DWORD kHostTickCount = 100000;
constexpr int64_t kHostNow = 978307200;  // 2001-01-01 00:00:00 UTC

// Host type code of a temperature; the host shows it in degrees Celsius.
constexpr int kTemperatureType = 1;
constexpr double kCelsiusOffset = 273.15;

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// A fresh, empty directory below the system's temporary directory.
bool MakeTempDir(const char* stem, std::string& out) {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (std::string(stem) + "-XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return false;
    out = WithSlash(buf.data());
    return true;
}

std::string FormatNumber(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string ArgText(const LogArg& a) {
    if (const auto* i = std::get_if<int64_t>(&a)) return std::to_string(*i);
    if (const auto* d = std::get_if<double>(&a)) return FormatNumber(*d);
    if (const auto* s = std::get_if<std::string>(&a)) return *s;
    return "<pointer>";
}

// An argument of an expected error matches a logged one: numbers by value
// (integers exactly, doubles to a relative 1e-9), texts byte for byte.
bool ArgMatches(const LogArg& logged, const std::string& want) {
    if (const auto* s = std::get_if<std::string>(&logged)) return *s == want;
    if (std::holds_alternative<const void*>(logged)) return false;
    char* end = nullptr;
    errno = 0;
    const double w = std::strtod(want.c_str(), &end);
    if (want.empty() || *end != '\0' || errno == ERANGE) return false;
    if (const auto* i = std::get_if<int64_t>(&logged)) return static_cast<double>(*i) == w;
    const double d = std::get<double>(logged);
    return std::fabs(d - w) <= 1e-9 * std::max(1.0, std::fabs(w));
}

std::string EnumText(VarEnumInfo* list) {
    if (!list) return "(none)";
    std::string out;
    for (int i = 0; i < list->Length(); ++i) {
        const VarEnumEntry* e = list->Entry(i);
        if (!out.empty()) out += " | ";
        out += std::to_string(e->value) + " " + e->label.str();
        if (e->hidden) out += " (hidden)";
    }
    return out.empty() ? "(empty)" : out;
}

// Splits a case-file argument into directory and name, relative to the working directory.
void SplitCasePath(const std::string& workDir, const std::string& arg, Text& dir, Text& name) {
    fs::path p(NativePath(arg));
    if (!p.is_absolute()) p = fs::path(workDir) / p;
    p = p.lexically_normal();
    dir = Text(WithSlash(p.parent_path().string()));
    name = Text(p.filename().string());
}

}  // namespace

TestHost::TestHost() {
    m_commands = {
        {"case", &TestHost::CmdCase},
        {"build", &TestHost::CmdBuild},
        {"feature", &TestHost::CmdFeature},
        {"create", &TestHost::CmdCreate},
        {"attachnew", &TestHost::CmdAttachNew},
        {"obj", &TestHost::CmdObj},
        {"attach", &TestHost::CmdAttach},
        {"send", &TestHost::CmdSend},
        {"set", &TestHost::CmdSet},
        {"settext", &TestHost::CmdSetText},
        {"get", &TestHost::CmdGet},
        {"gettext", &TestHost::CmdGetText},
        {"dims", &TestHost::CmdDims},
        {"status", &TestHost::CmdStatus},
        {"enum", &TestHost::CmdEnum},
        {"genmsg", &TestHost::CmdGenMsg},
        {"svg", &TestHost::CmdSvg},
        {"csv", &TestHost::CmdCsv},
        {"vars", &TestHost::CmdVars},
        {"answer", &TestHost::CmdAnswer},
        {"pick", &TestHost::CmdPick},
        {"config", &TestHost::CmdConfig},
        {"configchanged", &TestHost::CmdConfigChanged},
        {"playback", &TestHost::CmdPlayback},
        {"log", &TestHost::CmdLog},
        {"expect", &TestHost::CmdExpect},
    };
}

TestHost::~TestHost() {
    Stop();
}

bool TestHost::Start(const HostOptions& options) {
    if (m_started) Stop();
    m_faults.clear();
    m_expectFailures = 0;
    m_output.clear();
    ScriptCommand none;
    std::error_code ec;
    // The host's tables first, so that set-up faults read in words: every
    // data/strings/*.txt in name order, the variable types and the
    // host-defined enumerations.
    const fs::path data(PHASELIB_SOURCE_DATA);
    ClearStringTable();
    std::vector<fs::path> tables;
    for (const auto& e : fs::directory_iterator(data / "strings", ec))
        if (e.path().extension() == ".txt") tables.push_back(e.path());
    std::sort(tables.begin(), tables.end());
    for (const auto& t : tables) LoadStringTable(t.string());
    ClearVarTypes();
    if (fs::exists(data / "host" / "vartypes.txt", ec))
        LoadVarTypes((data / "host" / "vartypes.txt").string());
    ClearEnums();
    if (fs::exists(data / "host" / "enums.txt", ec)) LoadEnums((data / "host" / "enums.txt").string());
    LoadHostUnits((data / "host" / "units.txt").string());
    ClearVariableDescriptions();
    LoadVariableDescriptions((data / "host" / "variables.txt").string());

    // "Executable": a fresh copy of the seed directory.
    const std::string source =
        options.exeSource.empty() ? std::string(PHASELIB_BUILD_EXE) : options.exeSource;
    if (!fs::is_directory(source, ec)) return Fault(none, 0, "HostNoExecutable", source);
    if (!MakeTempDir("phaselib-exe", m_exeDir)) return Fault(none, 0, "HostNoTempDir", std::strerror(errno));
    m_ownsExe = true;
    fs::copy(source, m_exeDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        Fault(none, 0, "HostNoExecutable", source + ": " + ec.message());
        Stop();
        return false;
    }
    // The copy keeps the files' times, as an installed directory would: what
    // a case stores of a database file (its time) is then the same from
    // every host process.
    for (auto it = fs::recursive_directory_iterator(source, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code timeEc;
        const fs::path copy = fs::path(m_exeDir) / fs::relative(it->path(), source, timeEc);
        if (!timeEc && it->is_regular_file(timeEc))
            fs::last_write_time(copy, fs::last_write_time(it->path(), timeEc), timeEc);
    }
    ec.clear();

    if (options.workDir.empty()) {
        if (!MakeTempDir("phaselib-work", m_workDir)) {
            Fault(none, 0, "HostNoTempDir", std::strerror(errno));
            Stop();
            return false;
        }
        m_ownsWork = true;
    } else {
        if (!fs::is_directory(options.workDir, ec)) {
            Fault(none, 0, "HostNoWorkDir", options.workDir);
            Stop();
            return false;
        }
        m_workDir = WithSlash(fs::absolute(options.workDir, ec).lexically_normal().string());
    }
    if (options.enterWorkDir) {
        m_previousDir = fs::current_path(ec).string();
        if (ec || chdir(m_workDir.c_str()) != 0) {
            m_previousDir.clear();
            Fault(none, 0, "HostNoWorkDir", m_workDir);
            Stop();
            return false;
        }
    }

    InitMainThread();

    // Host state: configuration, log, answers, file picks, clocks.
    ResetConfig();
    SetExecutableDir(m_exeDir);
    SetConfigValue("Calvex.ModelsPath", m_exeDir + "calvex/models");
    SetConfigValue("Calvex.DatabasesPath", m_exeDir + "calvex/databases");
    SetConfigValue("Calvex.CTFFilesPath", m_exeDir + "calvex/ctf");
    LoadHostConfig();
    HostLog().Clear();
    m_lastProgress.clear();
    if (m_progress) HostLog().SetListener([this](const LogEntry& e) { ShowProgress(e); });
    Host().Reset();
    ClearFilePicks();
    SetTickCount(kHostTickCount);
    SetNow(kHostNow);
    pSession()->SetPlayingBackScript(false);
    m_logMark = 0;
    m_matchedErrors.clear();

    // The library starts as the host loads it.
    HostProbeType();
    calvex::RegisterClasses();
    ModuleAttach();
    m_attached = true;
    SetupDLL();
    OpenDocument();
    m_started = true;
    return true;
}

void TestHost::OpenDocument() {
    if (!m_doc) m_doc = new Document();
}

void TestHost::CloseDocument() {
    m_caseLoaded = false;
    for (auto& a : m_aliases)
        if (a.second) a.second->RemoveDeathPostee(this);
    m_aliases.clear();
    if (!m_doc) return;
    DeleteMarkedObjects();
    m_doc->Close();
    delete m_doc;
    m_doc = nullptr;
}

void TestHost::Stop() {
    CloseDocument();
    if (m_progress) HostLog().SetListener({});
    if (m_attached) ModuleDetach();
    m_attached = false;
    std::error_code ec;
    if (!m_previousDir.empty()) {
        if (chdir(m_previousDir.c_str()) != 0)
            std::fprintf(stderr, "cannot return to %s\n", m_previousDir.c_str());
        m_previousDir.clear();
    }
    if (m_ownsWork) fs::remove_all(m_workDir, ec);
    if (m_ownsExe) fs::remove_all(m_exeDir, ec);
    m_ownsWork = m_ownsExe = false;
    if (m_started) {
        ResetTickCount();
        ClearNow();
    }
    m_started = false;
}

Viewable* TestHost::Alias(const std::string& alias) const {
    auto it = m_aliases.find(alias);
    return it == m_aliases.end() ? nullptr : it->second;
}

void TestHost::Bind(const std::string& alias, Viewable* obj) {
    auto it = m_aliases.find(alias);
    if (it != m_aliases.end()) {
        Viewable* old = it->second;
        m_aliases.erase(it);
        bool stillNamed = false;
        for (const auto& a : m_aliases) stillNamed = stillNamed || a.second == old;
        if (old && !stillNamed) old->RemoveDeathPostee(this);
    }
    if (!obj) return;
    m_aliases[alias] = obj;
    obj->AddDeathPostee(this);
}

void TestHost::DisconnectDeadObject(Viewable* dead) {
    for (auto it = m_aliases.begin(); it != m_aliases.end();)
        it = it->second == dead ? m_aliases.erase(it) : std::next(it);
}

bool TestHost::RunScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    m_scriptName = path;
    if (!in) {
        ScriptCommand none;
        return Fault(none, 0, "ScriptCannotOpen", path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    return RunScriptText(text.str(), path);
}

bool TestHost::RunScriptText(const std::string& text, const std::string& name) {
    m_scriptName = name;
    std::vector<ScriptCommand> commands;
    ScriptFault fault;
    if (!ScriptParser::Parse(text, commands, fault)) {
        ReportFault(fault, "");
        return false;
    }
    if (!m_started) {
        ScriptCommand none;
        return Fault(none, 0, "ScriptNotStarted", name);
    }
    const int failedBefore = m_expectFailures;
    for (size_t i = 0; i < commands.size(); ++i) {
        m_nextCommand = i + 1 < commands.size() ? &commands[i + 1] : nullptr;
        const bool ok = Execute(commands[i]);
        m_nextCommand = nullptr;
        if (!ok) return false;
    }
    return m_expectFailures == failedBefore;
}

// Each command is one outermost host call: objects it marked for deletion
// die when it returns.
bool TestHost::Execute(const ScriptCommand& cmd) {
    auto it = m_commands.find(cmd.args[0].text);
    if (it == m_commands.end()) return Fault(cmd, 0, "ScriptUnknownCommand", cmd.args[0].text);
    // A case stored or recalled starts the host's log of progress anew: the
    // status, busy, view and debug notices of what came before are dropped (a
    // recall regenerates every plot, and each store-recall cycle would add
    // its progress for good), errors and notices kept.
    if (cmd.args[0].text == "case") DropShownProgress();
    const size_t logged = HostLog().Entries().size();
    bool ok = true;
    {
        HostCallScope scope;
        ok = (this->*(it->second))(cmd);
    }
    // Each error the library logged is shown with the line that caused it,
    // and so is each notice (a keyed trace message: a value scaled, a
    // parameter missing), which the user must see where it happened too.
    const auto& entries = HostLog().Entries();
    for (size_t i = logged; i < entries.size(); ++i)
        if (entries[i].kind == LogKind::Error)
            Print(Where(cmd) + ": " + LogLine(entries[i]));
        else if (IsNotice(entries[i]))
            Print(Where(cmd) + ": Notice" +
                  LogLine(entries[i]).substr(std::strlen(LogKindName(LogKind::Trace))));
    return ok;
}

void TestHost::DropShownProgress() {
    const std::vector<long> moved = HostLog().DropShownProgress();
    const auto at = [&](size_t i) -> size_t {
        // The first kept entry at or after i.
        for (size_t k = i; k < moved.size(); ++k)
            if (moved[k] >= 0) return static_cast<size_t>(moved[k]);
        return HostLog().Entries().size();
    };
    m_logMark = at(m_logMark);
    std::set<size_t> matched;
    for (size_t i : m_matchedErrors)
        if (i < moved.size() && moved[i] >= 0) matched.insert(static_cast<size_t>(moved[i]));
    m_matchedErrors = std::move(matched);
}

bool TestHost::KnownVariable(const ScriptCommand& cmd, size_t pathArg, unsigned long before) {
    if (UnknownVariableCount() == before) return true;
    return Fault(cmd, pathArg, "ScriptUnknownVariable", cmd.args[pathArg].text);
}

bool TestHost::ObjectKnows(const ScriptCommand& cmd, size_t pathArg, Viewable* obj, const VarDescription& var) {
    unsigned long before = UnknownVariableCount();
    (void)obj->Value(var);
    if (UnknownVariableCount() == before) return true;
    before = UnknownVariableCount();
    (void)obj->TextValue(var);
    return KnownVariable(cmd, pathArg, before);
}

bool TestHost::SetTaken(const ScriptCommand& cmd, Viewable* obj, const VarDescription& var, unsigned long before,
                        bool text) {
    if (UnknownVariableCount() == before) return true;
    // A result the object shows but does not take is said to be one.
    const unsigned long refused = UnknownVariableCount();
    if (text)
        (void)obj->TextValue(var);
    else
        (void)obj->Value(var);
    if (UnknownVariableCount() == refused) return Fault(cmd, 2, "ScriptReadOnlyVariable", cmd.args[2].text);
    return Fault(cmd, 2, "ScriptUnknownVariable", cmd.args[2].text);
}

void TestHost::Print(const std::string& line) {
    m_output += line;
    m_output += '\n';
    if (m_echo) {
        std::fputs(line.c_str(), m_echo);
        std::fputc('\n', m_echo);
    }
}

std::string TestHost::Where(const ScriptCommand& cmd) const {
    return m_scriptName + ":" + std::to_string(cmd.line);
}

bool TestHost::Fault(const ScriptCommand& cmd, size_t arg, const std::string& key,
                     const std::string& detail) {
    ScriptFault f;
    f.line = cmd.line;
    f.key = key;
    if (arg < cmd.args.size()) {
        f.column = cmd.args[arg].column;
        f.token = cmd.args[arg].text;
    }
    ReportFault(f, detail);
    return false;
}

// Faults go to the error stream and the output: where, the token, the key, then the host text.
void TestHost::ReportFault(const ScriptFault& f, const std::string& detail) {
    m_faults.push_back(f);
    std::string msg = m_scriptName.empty() ? std::string("host") : m_scriptName;
    if (f.line > 0) msg += ":" + std::to_string(f.line) + ":" + std::to_string(f.column);
    msg += ": ";
    if (!f.token.empty()) msg += "\"" + f.token + "\": ";
    msg += f.key;
    msg += ": " + FormattedText(f.key, detail).str();
    m_output += msg + "\n";
    std::fprintf(stderr, "%s\n", msg.c_str());
}

void TestHost::ExpectFailed(const ScriptCommand& cmd, const std::string& what) {
    ++m_expectFailures;
    Print(Where(cmd) + ": expect failed: " + what);
}

bool TestHost::NeedArgs(const ScriptCommand& cmd, size_t lo, size_t hi) {
    if (cmd.args.size() >= lo && cmd.args.size() <= hi) return true;
    std::string got;
    for (const auto& a : cmd.args) got += (got.empty() ? "" : " ") + a.text;
    Fault(cmd, 0, "ScriptBadArguments", got);
    return false;
}

bool TestHost::ParseNumber(const ScriptCommand& cmd, size_t arg, double& out) {
    const std::string& s = cmd.args[arg].text;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    if (s.empty() || *end != '\0' || errno == ERANGE || !std::isfinite(out))
        return Fault(cmd, arg, "ScriptBadNumber", s);
    return true;
}

bool TestHost::ParseInt(const ScriptCommand& cmd, size_t arg, int& out) {
    double v = 0;
    if (!ParseNumber(cmd, arg, v)) return false;
    if (v != std::floor(v) || std::fabs(v) > 2147483647.0)
        return Fault(cmd, arg, "ScriptBadNumber", cmd.args[arg].text);
    out = static_cast<int>(v);
    return true;
}

Viewable* TestHost::NeedAlias(const ScriptCommand& cmd, size_t arg) {
    Viewable* obj = Alias(cmd.args[arg].text);
    if (!obj) Fault(cmd, arg, "ScriptUnknownAlias", cmd.args[arg].text);
    return obj;
}

bool TestHost::ResolveVariable(const ScriptCommand& cmd, size_t aliasArg, Viewable*& obj,
                               VarDescription& var) {
    obj = NeedAlias(cmd, aliasArg);
    if (!obj) return false;
    const std::string& path = cmd.args[aliasArg + 1].text;
    VarDescription full;
    if (!ParseVarPath(Text(path), full)) return Fault(cmd, aliasArg + 1, "ScriptBadPath", path);
    const VarDescription* seg = &full;
    while (seg->GetNextLink()) {
        VarDescription link(*seg);
        link.SetNextLink(nullptr);
        Viewable* next = obj->AttachedObject(link);
        if (!next) return Fault(cmd, aliasArg + 1, "ScriptNoObject", link.Path().str());
        obj = next;
        seg = seg->GetNextLink();
    }
    var = *seg;
    var.SetNextLink(nullptr);
    return true;
}

double TestHost::HostValue(Viewable* obj, const VarDescription& var) {
    double v = obj->Value(var);
    if (obj->GetEDVarType(var) == kTemperatureType && !IsEmptyValue(v)) v -= kCelsiusOffset;
    return v;
}

// A progress report of the library (a table's points done, an envelope's
// point, a regression's iteration) is shown as it is made, so that long work
// is seen to run: the first report of a run of its status slot at once, then
// at most one every m_progressInterval seconds (quick work, such as reading
// the catalogue, shows a line or two); the same text twice in a row is shown
// once, and clearing the slot ends the run.
void TestHost::ShowProgress(const LogEntry& e) {
    if (e.kind == LogKind::StatusClear) {
        m_lastProgress.erase(e.slot);
        return;
    }
    if (e.kind != LogKind::Status || e.text.empty()) return;
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const auto it = m_lastProgress.find(e.slot);
    if (it != m_lastProgress.end() &&
        (e.text == it->second.text || now - it->second.at < m_progressInterval))
        return;
    m_lastProgress[e.slot] = ShownProgress{e.text, now};
    std::fprintf(m_progress, "progress: %s\n", e.text.c_str());
    std::fflush(m_progress);
}

void TestHost::DumpLog(std::FILE* out, bool verbose) const {
    // Progress, busy and view notices and the settings the library writes
    // to the configuration are host bookkeeping: shown only when asked for.
    auto bookkeeping = [](LogKind k) {
        return k == LogKind::Config || k == LogKind::Status || k == LogKind::StatusClear || k == LogKind::Busy ||
               k == LogKind::View || k == LogKind::Debug;
    };
    for (const auto& e : HostLog().Entries())
        if (verbose || !bookkeeping(e.kind)) std::fprintf(out, "%s\n", LogLine(e).c_str());
}

std::string TestHost::LogLine(const LogEntry& e) {
    std::string line = std::string(LogKindName(e.kind)) + " " + e.key;
    for (const auto& a : e.args) line += " " + ArgText(a);
    if (!e.text.empty() && e.text != e.key) line += " | " + e.text;
    if (!e.sourceType.empty() || !e.sourceName.empty())
        line += " [" + e.sourceType + " " + e.sourceName + "]";
    if (e.kind == LogKind::Response) line += " -> " + std::to_string(e.answer);
    return line;
}

// case new | case save FILE | case load FILE. A failed save is printed and
// logged by the case file. A load first reads and checks the whole file: a
// file the case file refuses leaves the open case as it was, and fails the
// command (the script stops) unless the next line expects its error. A load
// that dropped anything prints "case load: partial" and what it dropped.
bool TestHost::CmdCase(const ScriptCommand& cmd) {
    if (cmd.args.size() < 2) return NeedArgs(cmd, 2, 3);
    const std::string& what = cmd.args[1].text;
    if (what == "new") {
        if (!NeedArgs(cmd, 2, 2)) return false;
        CloseDocument();
        OpenDocument();
        return true;
    }
    if (what != "save" && what != "load") return Fault(cmd, 1, "ScriptBadArguments", what);
    if (!NeedArgs(cmd, 3, 3)) return false;
    Text dir, name;
    SplitCasePath(m_workDir, cmd.args[2].text, dir, name);
    if (what == "save") {
        if (!CaseFile::Save(*m_doc, dir, name))
            Print(Where(cmd) + ": case save " + cmd.args[2].text + " failed");
        return true;
    }
    if (!CaseFile::Check(dir, name)) {
        Print(Where(cmd) + ": case load " + cmd.args[2].text + " failed; the open case is kept");
        const bool expected = m_nextCommand && m_nextCommand->args.size() >= 2 &&
                              m_nextCommand->args[0].text == "expect" && m_nextCommand->args[1].text == "error";
        return expected || Fault(cmd, 2, "ScriptCommandFailed", "case load " + cmd.args[2].text);
    }
    // Aliases follow their objects into the recalled case by type and name,
    // and among objects of one type and name by their order in the case.
    struct Bound {
        std::string alias, type, name;
        int rank;
    };
    std::vector<Bound> bound;
    const std::vector<Viewable*> before = m_doc->GetObjectManager()->Objects();
    for (const auto& a : m_aliases) {
        Bound b{a.first, a.second->TypeInfo()->TypeName().str(), a.second->GetName().str(), 0};
        for (Viewable* obj : before) {
            if (obj == a.second) break;
            if (obj->TypeInfo() == a.second->TypeInfo() && obj->GetName() == b.name.c_str()) ++b.rank;
        }
        bound.push_back(b);
    }
    CloseDocument();
    OpenDocument();
    const plat::CaseLoadResult loaded = CaseFile::Load(*m_doc, dir, name);
    if (loaded.Refused()) {
        // The file changed between the check and the load.
        Print(Where(cmd) + ": case load " + cmd.args[2].text + " failed");
        return Fault(cmd, 2, "ScriptCommandFailed", "case load " + cmd.args[2].text);
    }
    m_lastLoadDropped.clear();
    if (loaded.Partial()) {
        std::string names;
        for (const Text& t : loaded.dropped) names += (names.empty() ? "" : ", ") + t.str();
        for (const Text& t : loaded.dropped) m_lastLoadDropped.push_back(t.str());
        Print(Where(cmd) + ": case load: partial: " + names);
    }
    m_caseLoaded = true;
    const std::vector<Viewable*> objects = m_doc->GetObjectManager()->Objects();
    for (const Bound& b : bound) {
        Viewable* match = nullptr;
        int seen = 0;
        for (Viewable* obj : objects) {
            if (obj->TypeInfo()->TypeName() != b.type.c_str() || obj->GetName() != b.name.c_str()) continue;
            if (!match || seen <= b.rank) match = obj;
            if (seen++ == b.rank) break;
        }
        if (match) Bind(b.alias, match);
    }
    return true;
}

// build BUILDER ALIAS: the case's manager of that builder.
bool TestHost::CmdBuild(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 3)) return false;
    Viewable* obj = CaseBuildManager(m_doc, Text(cmd.args[1].text));
    if (!obj) Print(Where(cmd) + ": build " + cmd.args[1].text + ": nothing built");
    Bind(cmd.args[2].text, obj);
    return true;
}

// feature FEATURE ALIAS [NAME]: built under the feature manager and added to it.
bool TestHost::CmdFeature(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 4)) return false;
    const std::string& feature = cmd.args[1].text;
    const std::string name = cmd.args.size() > 3 ? cmd.args[3].text : cmd.args[2].text;
    Viewable* obj = nullptr;
    const FeatureInfo* info = FindFeature(feature);
    if (!info) {
        ::ErrorMsg("FeatureNotRegistered", feature);
    } else {
        ExpMgrView* manager = CaseFeatureManager(m_doc);
        // A feature of that kind and name already in the case (one recalled
        // with it, say) is bound, not built again.
        for (int i = 0; manager && i < manager->NumberOfExperiments() && !obj; ++i)
            if (manager->FeatureName(i) == feature.c_str() && manager->Experiment(i) &&
                manager->Experiment(i)->GetName() == name.c_str())
                obj = manager->Experiment(i);
        if (obj) {
            Print("feature " + feature + " " + cmd.args[2].text + ": bound to \"" + name + "\" of the case");
        } else if (m_caseLoaded && cmd.args.size() > 3) {
            // A name given after a load asks for a recalled feature: one the
            // case does not hold (a misspelt name) is said, not built.
            return Fault(cmd, 3, "ScriptNoSuchFeature", feature + " " + name);
        } else {
            obj = manager ? info->builder(manager, name.c_str()) : nullptr;
            if (obj) manager->AddExperiment(feature.c_str(), obj);
        }
    }
    if (!obj) Print(Where(cmd) + ": feature " + feature + ": nothing built");
    Bind(cmd.args[2].text, obj);
    return true;
}

// create TYPENAME ALIAS [OWNER]: a host-creatable type by its name (with or
// without the "Object" suffix), named ALIAS and owned by the case.
bool TestHost::CmdCreate(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 4)) return false;
    const std::string& typeName = cmd.args[1].text;
    Viewable* owner = nullptr;
    if (cmd.args.size() > 3 && !(owner = NeedAlias(cmd, 3))) return false;
    const ObjectTypeInfo* type = FindTypeInfo(Text(typeName + "Object"));
    if (!type) type = FindTypeInfo(Text(typeName));
    Viewable* obj = nullptr;
    if (!type || type->IsAbstract() || type->Creatable() <= 0) {
        ::ErrorMsg("HostCannotCreate", typeName);
    } else {
        ObjectInstanceInfo info;
        info.type = type;
        info.owner = owner;
        info.document = m_doc;
        info.name = Text(cmd.args[2].text);
        obj = const_cast<ObjectTypeInfo*>(type)->CreateInstanceForRecall(info);
        if (obj) {
            // A type that checks names (a package) has named it already.
            if (obj->GetName().IsEmpty()) obj->SetName(info.name);
            m_doc->Own(obj);
        }
        // An object made outside the case would never be deleted: refuse it.
        if (obj && !m_doc->Owns(obj)) {
            ::ErrorMsg("HostObjectOutsideCase", typeName);
            delete obj;
            obj = nullptr;
        }
    }
    if (!obj) Print(Where(cmd) + ": create " + typeName + ": nothing created");
    Bind(cmd.args[2].text, obj);
    return true;
}

// attachnew ALIAS PATH NAME NEWALIAS
bool TestHost::CmdAttachNew(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 5, 5)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    Viewable* made = obj->AttachNewObject(var, Text(cmd.args[3].text));
    if (!made) Print(Where(cmd) + ": attachnew " + cmd.args[2].text + ": nothing attached");
    Bind(cmd.args[4].text, made);
    return true;
}

// obj NEWALIAS = ALIAS PATH: the object the path leads to.
bool TestHost::CmdObj(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 5, 5)) return false;
    if (cmd.args[2].text != "=") return Fault(cmd, 2, "ScriptBadArguments", cmd.args[2].text);
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 3, obj, var)) return false;
    Viewable* found = obj->AttachedObject(var);
    // A path that leads to no object stops the script, as an unknown variable does.
    if (!found) return Fault(cmd, 4, "ScriptUnknownVariable", cmd.args[4].text);
    Bind(cmd.args[1].text, found);
    return true;
}

// attach ALIAS PATH OTHER
bool TestHost::CmdAttach(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 4, 4)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    Viewable* other = NeedAlias(cmd, 3);
    if (!other) return false;
    if (!obj->AttachObject(other, var))
        Print(Where(cmd) + ": attach " + cmd.args[2].text + " " + cmd.args[3].text + ": refused");
    return true;
}

// send ALIAS "TEXT"
bool TestHost::CmdSend(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 3)) return false;
    Viewable* obj = NeedAlias(cmd, 1);
    if (!obj) return false;
    if (!obj->Message(Text(cmd.args[2].text)))
        Print(Where(cmd) + ": send " + cmd.args[1].text + " \"" + cmd.args[2].text + "\": not handled");
    return true;
}

// set ALIAS PATH VALUE; a temperature is given in degrees Celsius.
bool TestHost::CmdSet(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 4, 4)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    double v = 0;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    // A host may hand any double over, so "nan", "inf" and "-inf" are passed
    // as such: the library must refuse them itself.
    const std::string& text = cmd.args[3].text;
    if (text == "nan") {
        v = std::numeric_limits<double>::quiet_NaN();
    } else if (text == "inf" || text == "-inf") {
        v = text[0] == '-' ? -std::numeric_limits<double>::infinity()
                           : std::numeric_limits<double>::infinity();
    } else if (!ParseNumber(cmd, 3, v)) {
        return false;
    }
    const unsigned long before = UnknownVariableCount();
    if (obj->GetEDVarType(var) == kTemperatureType && !IsEmptyValue(v)) v += kCelsiusOffset;
    obj->Specify(var, v);
    return SetTaken(cmd, obj, var, before, false);
}

bool TestHost::CmdSetText(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 4, 4)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    const unsigned long before = UnknownVariableCount();
    obj->SpecifyText(var, Text(cmd.args[3].text));
    return SetTaken(cmd, obj, var, before, true);
}

// get ALIAS PATH ["LABEL"]: with a label the line reads "LABEL = VALUE UNIT"
// (the unit the host shows the variable's type in).
bool TestHost::CmdGet(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 4)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    const unsigned long before = UnknownVariableCount();
    const double v = HostValue(obj, var);
    if (!KnownVariable(cmd, 2, before)) return false;
    if (cmd.args.size() == 4) {
        const std::string unit = HostUnit(obj->GetEDVarType(var));
        Print(cmd.args[3].text + " = " + (IsEmptyValue(v) ? std::string("(empty)") : FormatNumber(v)) +
              (unit.empty() || IsEmptyValue(v) ? "" : " " + unit));
        return true;
    }
    Print("get " + cmd.args[1].text + " " + cmd.args[2].text + " = " + FormatNumber(v));
    return true;
}

bool TestHost::CmdGetText(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 4)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    const unsigned long before = UnknownVariableCount();
    const std::string text = obj->TextValue(var).str();
    if (!KnownVariable(cmd, 2, before)) return false;
    if (cmd.args.size() == 4) {
        Print(cmd.args[3].text + " = " + text);
        return true;
    }
    Print("gettext " + cmd.args[1].text + " " + cmd.args[2].text + " = \"" + text + "\"");
    return true;
}

bool TestHost::CmdDims(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 3)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    DimInfo dims;
    obj->Dimensions(var, dims);
    if (dims.Count() == 0 && !ObjectKnows(cmd, 2, obj, var)) return false;
    std::string line =
        "dims " + cmd.args[1].text + " " + cmd.args[2].text + " = " + std::to_string(dims.Count());
    for (int k = 0; k < dims.Count(); ++k)
        line += " " + std::to_string(dims.Low(k)) + ".." + std::to_string(dims.High(k));
    Print(line);
    return true;
}

bool TestHost::CmdStatus(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 3)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    ModifyState state = ModifyCalculated;
    int flag = 0;
    obj->VariableStatus(var, state, flag);
    if (!ObjectKnows(cmd, 2, obj, var)) return false;
    Print("status " + cmd.args[1].text + " " + cmd.args[2].text + " = " +
          std::to_string(static_cast<int>(state)) + " " + std::to_string(flag));
    return true;
}

bool TestHost::CmdEnum(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 3)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 1, obj, var)) return false;
    VariableNameInfo info(var, obj->TypeInfo());
    VarEnumInfo* list = obj->GetEnumInfo(info);
    if (!list && !ObjectKnows(cmd, 2, obj, var)) return false;
    Print("enum " + cmd.args[1].text + " " + cmd.args[2].text + " = " + EnumText(list));
    return true;
}

// answer [KEY] N: the next answer to a question with that key, or to any question.
bool TestHost::CmdAnswer(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 2, 3)) return false;
    int n = 0;
    if (!ParseInt(cmd, cmd.args.size() - 1, n)) return false;
    if (cmd.args.size() == 3)
        Host().Answer(cmd.args[1].text, n);
    else
        Host().Answer(n);
    return true;
}

// pick "FILE": the answer of the next file dialogue ("" cancels it).
bool TestHost::CmdPick(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 2, 2)) return false;
    QueueFilePick(cmd.args[1].text);
    return true;
}

// config KEY "VALUE": monitors hear of it only at "configchanged". Only a
// setting the host and the library read is taken: a misspelt key would be
// kept and read by nobody, so it stops the script as a misspelt variable does.
bool TestHost::CmdConfig(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 3)) return false;
    static const char* const kKeys[] = {"APIDataBase",
                                        "DipprDataBase",
                                        "DDBDataBase",
                                        "PPDSDataBase",
                                        "DROMIDataBase",
                                        "IPDataBasePath",
                                        "PureCompDataBasePath",
                                        "AskDelete",
                                        "ExportCOMCalvexFilePath",
                                        "Calvex.ModelsPath",
                                        "Calvex.DatabasesPath",
                                        "Calvex.CTFFilesPath",
                                        "Path.Executable",
                                        "Debug.WriteFiles"};
    const std::string& key = cmd.args[1].text;
    bool known = false;
    std::string keys;
    for (const char* k : kKeys) {
        known = known || key == k;
        keys += (keys.empty() ? "" : ", ") + std::string(k);
    }
    if (!known) return Fault(cmd, 1, "ScriptUnknownConfigKey", key + " (the settings: " + keys + ")");
    SetConfigString(Text(key), Text(cmd.args[2].text));
    return true;
}

bool TestHost::CmdConfigChanged(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 1, 1)) return false;
    NotifyConfigChanged();
    return true;
}

// playback on|off: whether the host is playing back a script.
bool TestHost::CmdPlayback(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 2, 2)) return false;
    const std::string& what = cmd.args[1].text;
    if (what != "on" && what != "off") return Fault(cmd, 1, "ScriptBadArguments", what);
    pSession()->SetPlayingBackScript(what == "on");
    return true;
}

// log clear | log dump
bool TestHost::CmdLog(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 2, 2)) return false;
    const std::string& what = cmd.args[1].text;
    if (what == "clear") {
        HostLog().Clear();
        m_logMark = 0;
        m_matchedErrors.clear();
        return true;
    }
    if (what == "dump") {
        for (const auto& e : HostLog().Entries()) Print(LogLine(e));
        return true;
    }
    return Fault(cmd, 1, "ScriptBadArguments", what);
}

bool TestHost::CmdExpect(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 2, 64)) return false;
    const std::string& what = cmd.args[1].text;
    if (what == "error") return ExpectError(cmd);
    if (what == "notice") return ExpectError(cmd, true);
    if (what == "noerror") return ExpectNoError(cmd);
    if (what == "file") return ExpectFile(cmd);
    if (what == "reading") return ExpectReading(cmd);
    if (what == "value") return ExpectValue(cmd);
    if (what == "text") return ExpectText(cmd);
    if (what == "enum") return ExpectEnum(cmd);
    if (what == "partial") return ExpectPartial(cmd);
    if (what == "whole") return ExpectPartial(cmd, true);
    return Fault(cmd, 1, "ScriptBadArguments", what);
}

// expect partial "TYPE NAME"...: the last case load was partial and named each
// object given ("QuarnStreamObject \"Feed\"" as its "partial" line writes
// it, or a part of that). expect whole: it named none.
bool TestHost::ExpectPartial(const ScriptCommand& cmd, bool whole) {
    if (!NeedArgs(cmd, whole ? 2 : 3, 64)) return false;
    std::string listed;
    for (const std::string& d : m_lastLoadDropped) listed += (listed.empty() ? "" : ", ") + d;
    if (whole) {
        if (!m_lastLoadDropped.empty()) ExpectFailed(cmd, "a whole load (partial: " + listed + ")");
        return true;
    }
    for (size_t k = 2; k < cmd.args.size(); ++k) {
        bool named = false;
        for (const std::string& d : m_lastLoadDropped) named = named || d.find(cmd.args[k].text) != std::string::npos;
        if (!named)
            ExpectFailed(cmd, "partial naming " + cmd.args[k].text + " (partial: " +
                                  (listed.empty() ? "none, the load was whole" : listed) + ")");
    }
    return true;
}

bool TestHost::IsNotice(const LogEntry& e) {
    return e.kind == LogKind::Trace && !e.key.empty() && e.text != e.key;
}

// expect error KEY [ARGS]: an error with that key (and those leading
// arguments) was logged since the last "expect noerror" and no other
// "expect error" matched it. expect notice KEY [ARGS]: the same for a notice.
bool TestHost::ExpectError(const ScriptCommand& cmd, bool notice) {
    if (!NeedArgs(cmd, 3, 64)) return false;
    const auto& entries = HostLog().Entries();
    for (size_t i = m_logMark; i < entries.size(); ++i) {
        const LogEntry& e = entries[i];
        const bool kindMatches = notice ? IsNotice(e) : e.kind == LogKind::Error;
        // An error is matched once; a notice may be expected again.
        if (!kindMatches || e.key != cmd.args[2].text || (!notice && m_matchedErrors.count(i))) continue;
        bool argsMatch = cmd.args.size() - 3 <= e.args.size();
        for (size_t k = 3; argsMatch && k < cmd.args.size(); ++k)
            argsMatch = ArgMatches(e.args[k - 3], cmd.args[k].text);
        if (!argsMatch) continue;
        if (!notice) m_matchedErrors.insert(i);
        return true;
    }
    std::string want = cmd.args[2].text;
    for (size_t k = 3; k < cmd.args.size(); ++k) want += " " + cmd.args[k].text;
    std::string seen;
    for (size_t i = m_logMark; i < entries.size(); ++i) {
        if (entries[i].kind != LogKind::Error || m_matchedErrors.count(i)) continue;
        seen += (seen.empty() ? "" : ", ") + entries[i].key;
        for (const auto& a : entries[i].args) seen += " " + ArgText(a);
    }
    ExpectFailed(cmd, (notice ? "notice " : "error ") + want +
                          " (unmatched errors: " + (seen.empty() ? "none" : seen) + ")");
    return true;
}

// expect noerror: every error logged since the last "expect noerror" was
// matched by an "expect error".
bool TestHost::ExpectNoError(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 2, 2)) return false;
    const auto& entries = HostLog().Entries();
    std::string seen;
    for (size_t i = m_logMark; i < entries.size(); ++i)
        if (entries[i].kind == LogKind::Error && !m_matchedErrors.count(i))
            seen += (seen.empty() ? "" : ", ") + entries[i].key;
    m_logMark = entries.size();
    m_matchedErrors.clear();
    if (!seen.empty()) ExpectFailed(cmd, "noerror (errors: " + seen + ")");
    return true;
}

// expect value ALIAS PATH V [TOL]: the host value (degrees Celsius for a
// temperature) within TOL of V; by default within 1e-9 relative. The empty
// value matches only itself.
bool TestHost::ExpectValue(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 5, 6)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    double want = 0, tol = -1;
    if (!ResolveVariable(cmd, 2, obj, var) || !ParseNumber(cmd, 4, want)) return false;
    if (cmd.args.size() > 5) {
        if (!ParseNumber(cmd, 5, tol)) return false;
        if (tol < 0) return Fault(cmd, 5, "ScriptBadNumber", cmd.args[5].text);
    } else {
        tol = 1e-9 * std::max(1.0, std::fabs(want));
    }
    const unsigned long before = UnknownVariableCount();
    const double got = HostValue(obj, var);
    if (!KnownVariable(cmd, 3, before)) return false;
    bool ok;
    if (IsEmptyValue(want) || IsEmptyValue(got))
        ok = want == got;
    else
        ok = std::isfinite(got) && std::fabs(got - want) <= tol;
    if (!ok)
        ExpectFailed(cmd, "value " + cmd.args[2].text + " " + cmd.args[3].text + " = " + FormatNumber(got) +
                              ", expected " + FormatNumber(want) + " +- " + FormatNumber(tol));
    return true;
}

// expect text ALIAS PATH "TEXT": the text value, byte for byte.
bool TestHost::ExpectText(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 5, 5)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 2, obj, var)) return false;
    const unsigned long before = UnknownVariableCount();
    const std::string got = obj->TextValue(var).str();
    if (!KnownVariable(cmd, 3, before)) return false;
    if (got != cmd.args[4].text)
        ExpectFailed(cmd, "text " + cmd.args[2].text + " " + cmd.args[3].text + " = \"" + got +
                              "\", expected \"" + cmd.args[4].text + "\"");
    return true;
}

// expect enum ALIAS PATH "TEXT": the choice list as "enum" prints it
// ("value label | value label ..."), byte for byte.
bool TestHost::ExpectEnum(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 5, 5)) return false;
    Viewable* obj = nullptr;
    VarDescription var;
    if (!ResolveVariable(cmd, 2, obj, var)) return false;
    VariableNameInfo info(var, obj->TypeInfo());
    const std::string got = EnumText(obj->GetEnumInfo(info));
    if (got != cmd.args[4].text)
        ExpectFailed(cmd, "enum " + cmd.args[2].text + " " + cmd.args[3].text + " = \"" + got +
                              "\", expected \"" + cmd.args[4].text + "\"");
    return true;
}

// expect file RELPATH ["TEXT"]: the file exists, relative to the working
// directory, and holds the text when one is given (a plot's title or axis
// label in the SVG the script wrote).
bool TestHost::ExpectFile(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 3, 4)) return false;
    const fs::path rel(cmd.args[2].text);
    const fs::path path = rel.is_absolute() ? rel : fs::path(m_workDir) / rel;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        ExpectFailed(cmd, "file " + cmd.args[2].text);
        return true;
    }
    if (cmd.args.size() == 4) {
        std::ifstream in(path, std::ios::binary);
        const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (body.find(cmd.args[3].text) == std::string::npos)
            ExpectFailed(cmd, "\"" + cmd.args[3].text + "\" in " + cmd.args[2].text);
    }
    return true;
}

}  // namespace plat
