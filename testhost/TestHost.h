// The test host: a fresh "Executable" and working directory, the host tables,
// the library started as the host starts it, one open case, and the script
// language that drives it all.
#pragma once
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ScriptParser.h"
#include "nexum/Viewable.h"

class Document;

namespace plat {

struct LogEntry;

struct HostOptions {
    // Directory copied into a fresh temporary "Executable"; empty: the build tree's copy of data/exe.
    std::string exeSource;
    // Working directory; empty: a fresh temporary directory, removed on Stop.
    std::string workDir;
    // Make the working directory the current one while the host runs.
    bool enterWorkDir = true;
};

class TestHost : public ViewableDeathPostee {
public:
    TestHost();
    ~TestHost() override;
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // Sets up directories, tables and host state, starts the library and
    // opens a case. False (with a fault recorded) when the set-up cannot be made.
    bool Start(const HostOptions& options = HostOptions());
    // Closes the case (deleting what it owns); the host stays started.
    void CloseDocument();
    // Closes the case, detaches the library and removes the temporary directories.
    void Stop();
    bool Started() const { return m_started; }

    // Runs a script file or a script text. False on a script fault (the run
    // stops there) or when an expectation failed.
    bool RunScript(const std::string& path);
    bool RunScriptText(const std::string& text, const std::string& name = "<script>");

    int ExpectFailures() const { return m_expectFailures; }
    int ScriptFaults() const { return static_cast<int>(m_faults.size()); }
    const std::vector<ScriptFault>& Faults() const { return m_faults; }

    // What the scripts printed (get lines, expectation failures, dumps).
    const std::string& Output() const { return m_output; }
    // Forgets what was printed, the faults and the failed expectations (a
    // long-running driver of many scripts).
    void ClearRecords() {
        m_output.clear();
        m_faults.clear();
        m_expectFailures = 0;
    }
    // Also write the output to this stream (null: keep it only in Output()).
    void SetEcho(std::FILE* out) { m_echo = out; }
    // Show the library's progress reports on this stream as they are made,
    // while the work runs (null: only in the log), at most one line per
    // status slot every minInterval seconds besides the first of each run
    // (0: every report). Takes effect at Start.
    void SetProgress(std::FILE* out, double minInterval = 0.0) {
        m_progress = out;
        m_progressInterval = minInterval;
    }

    // The temporary "Executable" directory and the working directory, each with a trailing '/'.
    const std::string& ExeDir() const { return m_exeDir; }
    const std::string& WorkDir() const { return m_workDir; }

    Document* Doc() const { return m_doc; }
    // The object bound to an alias, or null.
    Viewable* Alias(const std::string& alias) const;
    // Binds an alias to an object (null unbinds it).
    void Bind(const std::string& alias, Viewable* obj);

    // Prints every log entry (configuration writes only when verbose).
    void DumpLog(std::FILE* out, bool verbose = false) const;

    // An alias dies with its object.
    void DisconnectDeadObject(Viewable* dead) override;

private:
    typedef bool (TestHost::*Handler)(const ScriptCommand&);

    void OpenDocument();
    bool Execute(const ScriptCommand& cmd);
    void Print(const std::string& line);
    bool Fault(const ScriptCommand& cmd, size_t arg, const std::string& key, const std::string& detail = "");
    void ReportFault(const ScriptFault& f, const std::string& detail);
    static std::string LogLine(const LogEntry& e);
    void ExpectFailed(const ScriptCommand& cmd, const std::string& what);
    bool NeedArgs(const ScriptCommand& cmd, size_t lo, size_t hi);
    bool ParseNumber(const ScriptCommand& cmd, size_t arg, double& out);
    bool ParseInt(const ScriptCommand& cmd, size_t arg, int& out);
    Viewable* NeedAlias(const ScriptCommand& cmd, size_t arg);
    // Resolves ALIAS PATH: the object that holds the variable (links followed
    // by AttachedObject) and the last segment alone. False after a fault.
    bool ResolveVariable(const ScriptCommand& cmd, size_t aliasArg, Viewable*& obj, VarDescription& var);
    // The host value of a variable: degrees Celsius for a temperature.
    double HostValue(Viewable* obj, const VarDescription& var);
    std::string Where(const ScriptCommand& cmd) const;
    // False, with the fault ScriptUnknownVariable at the path argument, when
    // a variable call since the count was taken reached no class that knows it.
    bool KnownVariable(const ScriptCommand& cmd, size_t pathArg, unsigned long before);
    // The same for dims, status, enum and csv, which answer for any path: the
    // object is asked for the variable as a number, then as a text, and a
    // variable neither reaches a class that knows is unknown.
    bool ObjectKnows(const ScriptCommand& cmd, size_t pathArg, Viewable* obj, const VarDescription& var);
    // After set (text: settext) of the path argument 2: true when the object
    // took it; otherwise the script stops on a result the object shows but
    // does not take, or on a variable it does not have.
    bool SetTaken(const ScriptCommand& cmd, Viewable* obj, const VarDescription& var, unsigned long before,
                  bool text);

    bool CmdCase(const ScriptCommand& cmd);
    bool CmdBuild(const ScriptCommand& cmd);
    bool CmdFeature(const ScriptCommand& cmd);
    bool CmdCreate(const ScriptCommand& cmd);
    bool CmdAttachNew(const ScriptCommand& cmd);
    bool CmdObj(const ScriptCommand& cmd);
    bool CmdAttach(const ScriptCommand& cmd);
    bool CmdSend(const ScriptCommand& cmd);
    bool CmdSet(const ScriptCommand& cmd);
    bool CmdSetText(const ScriptCommand& cmd);
    bool CmdGet(const ScriptCommand& cmd);
    bool CmdGetText(const ScriptCommand& cmd);
    bool CmdDims(const ScriptCommand& cmd);
    bool CmdStatus(const ScriptCommand& cmd);
    bool CmdEnum(const ScriptCommand& cmd);
    bool CmdGenMsg(const ScriptCommand& cmd);
    bool CmdSvg(const ScriptCommand& cmd);
    bool CmdCsv(const ScriptCommand& cmd);
    bool CmdVars(const ScriptCommand& cmd);
    // Sends the GenMessage of ALIAS KIND NAME; false on a bad alias or kind.
    bool SendGenMessage(const ScriptCommand& cmd, MessageInfo& info, bool& handled);
    // The plot (GenMessage of KIND and NAME at arguments 2 and 3), or null
    // after a fault.
    Viewable* AskPlot(const ScriptCommand& cmd);
    bool CmdAnswer(const ScriptCommand& cmd);
    bool CmdPick(const ScriptCommand& cmd);
    bool CmdConfig(const ScriptCommand& cmd);
    bool CmdConfigChanged(const ScriptCommand& cmd);
    bool CmdPlayback(const ScriptCommand& cmd);
    bool CmdLog(const ScriptCommand& cmd);
    bool CmdExpect(const ScriptCommand& cmd);
    bool ExpectError(const ScriptCommand& cmd, bool notice = false);
    bool ExpectPartial(const ScriptCommand& cmd, bool whole = false);
    // A keyed trace message (a notice the user must see), not a plain trace line.
    static bool IsNotice(const LogEntry& e);
    bool ExpectNoError(const ScriptCommand& cmd);
    bool ExpectValue(const ScriptCommand& cmd);
    bool ExpectText(const ScriptCommand& cmd);
    bool ExpectEnum(const ScriptCommand& cmd);
    bool ExpectFile(const ScriptCommand& cmd);
    bool ExpectReading(const ScriptCommand& cmd);

    bool m_started = false;
    bool m_attached = false;
    // The open case came from "case load" (and no "case new" since).
    bool m_caseLoaded = false;
    // What the last case load named as not recalled as stored.
    std::vector<std::string> m_lastLoadDropped;
    std::string m_exeDir;
    std::string m_workDir;
    bool m_ownsExe = false;
    bool m_ownsWork = false;
    std::string m_previousDir;
    Document* m_doc = nullptr;
    std::map<std::string, Viewable*> m_aliases;
    std::string m_scriptName;
    std::string m_output;
    std::FILE* m_echo = nullptr;
    std::FILE* m_progress = nullptr;
    double m_progressInterval = 0.0;
    // The last progress line shown of each status slot, and when (seconds
    // of a steady clock).
    struct ShownProgress {
        std::string text;
        double at = 0.0;
    };
    std::map<int, ShownProgress> m_lastProgress;
    void ShowProgress(const LogEntry& e);
    int m_expectFailures = 0;
    std::vector<ScriptFault> m_faults;
    // Error entries below this log index were checked by "expect noerror".
    // Drops the progress notices the log holds (Log::DropShownProgress),
    // keeping the marks on what the script has checked.
    void DropShownProgress();
    size_t m_logMark = 0;
    // Error entries already matched by an "expect error".
    std::set<size_t> m_matchedErrors;
    std::map<std::string, Handler> m_commands;
    // The command after the one running, while a script runs.
    const ScriptCommand* m_nextCommand = nullptr;
};

}  // namespace plat
