// The host's message services. Every call appends a typed entry to one
// in-process log (plat::HostLog) that the host shows and tests read; answers
// to questions and break requests are scripted by the host (plat::HostState).
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "nexum/SafeFormat.h"
#include "nexum/Text.h"

namespace plat {

enum class LogKind {
    Error, Trace, ClearTrace, Status, StatusClear, Response, Busy, View, Message, FilePick, Config, Debug
};
const char* LogKindName(LogKind k);

struct LogEntry {
    LogKind kind = LogKind::Error;
    std::string key;
    LogArgs args;
    std::string text;
    std::string sourceType;
    std::string sourceName;
    int slot = 0;
    int answer = 0;
};

class Log {
public:
    void Append(LogEntry e);
    const std::vector<LogEntry>& Entries() const { return m_entries; }
    bool Has(LogKind kind, const std::string& key) const { return Count(kind, key) > 0; }
    int Count(LogKind kind, const std::string& key) const;
    int Count(LogKind kind) const;
    std::vector<std::string> Keys(LogKind kind) const;
    // The last entry of a kind and key, or null.
    const LogEntry* Last(LogKind kind, const std::string& key) const;
    void Clear() { m_entries.clear(); }
    // Drops the progress, busy, view and debug notices logged so far
    // (status reports and their clearing, busy on and off, view updates,
    // diagnostics): what the host showed while work ran and no longer shows. Returns, for each entry
    // there was, its new position, or -1 where it was dropped.
    std::vector<long> DropShownProgress();
    // True when the Error keys logged are exactly these, in order.
    bool ExpectErrors(std::initializer_list<std::string> keys) const;
    void Dump(std::FILE* out) const;
    // Echo each entry to stderr as it is logged (NEXUM_ECHO=1 sets it too).
    void SetEcho(bool on) { m_echo = on; }
    // Called with each entry as it is logged (the host shows progress while
    // work runs); an empty function removes it.
    void SetListener(std::function<void(const LogEntry&)> listener) { m_listener = std::move(listener); }

private:
    std::vector<LogEntry> m_entries;
    std::function<void(const LogEntry&)> m_listener;
    bool m_echo = false;
    bool m_echoChecked = false;
};

Log& HostLog();

// What the host scripts: answers to questions, break requests, busy level.
struct HostState {
    std::map<std::string, std::deque<int>> keyedAnswers;
    std::deque<int> answers;
    int defaultAnswer = 0;  // a question no script answers is answered no
    int breakAfter = -1;  // chkbrk() returns -3 once this many calls were counted; -1 never
    int chkbrkCalls = 0;
    int busyLevel = 0;
    void Answer(const std::string& key, int n) { keyedAnswers[key].push_back(n); }
    void Answer(int n) { answers.push_back(n); }
    void BreakAfter(int n) { breakAfter = n; chkbrkCalls = 0; }
    void Reset();
};
HostState& Host();

// String tables: "key<TAB>text" lines; later loads override earlier ones.
bool LoadStringTable(const std::string& path);
void ClearStringTable();
void SetStringText(const std::string& key, const std::string& text);

void LogMessage(LogKind kind, const std::string& key, LogArgs args, const std::string& text,
                const std::string& sourceType = std::string(), const std::string& sourceName = std::string(),
                int slot = 0, int answer = 0);

int NextAnswer(const std::string& key);

}  // namespace plat

// Text held for a key in the host's string tables; the key itself when unknown
// (and a "MissingString" entry is logged). The reference stays valid.
const Text& FindString(const Text& key, int flag = 0);

// Reports a message key with its arguments to the host.
template <class... A>
void ErrorMsg(const Text& key, A&&... args) {
    plat::LogArgs a = plat::MakeArgs(std::forward<A>(args)...);
    std::string text = plat::SafeFormat(FindString(key).c_str(), a);
    plat::LogMessage(plat::LogKind::Error, key.str(), std::move(a), text);
}

// Tells the user a notice: a keyed trace message (a value scaled, a
// parameter estimated) that the host shows where it happened.
template <class... A>
void NoticeMsg(const Text& key, A&&... args) {
    plat::LogArgs a = plat::MakeArgs(std::forward<A>(args)...);
    std::string text = plat::SafeFormat(FindString(key).c_str(), a);
    plat::LogMessage(plat::LogKind::Trace, key.str(), std::move(a), text);
}

// The host text of a key formatted with the arguments.
template <class... A>
Text FormattedText(const Text& key, A&&... args) {
    return Text(plat::SafeFormat(FindString(key).c_str(), plat::MakeArgs(std::forward<A>(args)...)));
}

// Asks the user a question with n choices; the answer comes from the host's script.
template <class... A>
int ResponseMsg(const Text& key, int n, A&&... args) {
    plat::LogArgs a = plat::MakeArgs(std::forward<A>(args)...);
    std::string text = plat::SafeFormat(FindString(key).c_str(), a);
    const int answer = plat::NextAnswer(key.str());
    plat::LogMessage(plat::LogKind::Response, key.str(), std::move(a), text, {}, {}, n, answer);
    return answer;
}

void Trace(const Text& text, int flag = 0, int colour = 0);
void ClearTrace();
void UserStatusReport(const Text& text, int slot = 0, int colour = 0);
void UserStatusClear(int slot = 0);
// Busy nesting: true enters, false leaves.
void SignalBusy(bool busy);
// 0, or -3 once the host's break request is armed and due.
int chkbrk();
void UpdateViews();
