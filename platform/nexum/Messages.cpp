#include "nexum/Messages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <unordered_map>

namespace plat {

const char* LogKindName(LogKind k) {
    switch (k) {
        case LogKind::Error: return "Error";
        case LogKind::Trace: return "Trace";
        case LogKind::ClearTrace: return "ClearTrace";
        case LogKind::Status: return "Status";
        case LogKind::StatusClear: return "StatusClear";
        case LogKind::Response: return "Response";
        case LogKind::Busy: return "Busy";
        case LogKind::View: return "View";
        case LogKind::Message: return "Message";
        case LogKind::FilePick: return "FilePick";
        case LogKind::Config: return "Config";
        case LogKind::Debug: return "Debug";
    }
    return "?";
}

void Log::Append(LogEntry e) {
    if (!m_echoChecked) {
        m_echoChecked = true;
        const char* env = std::getenv("NEXUM_ECHO");
        if (env && env[0] == '1') m_echo = true;
    }
    if (m_echo)
        std::fprintf(stderr, "[%s] %s: %s\n", LogKindName(e.kind), e.key.c_str(), e.text.c_str());
    m_entries.push_back(std::move(e));
    if (m_listener) m_listener(m_entries.back());
}

std::vector<long> Log::DropShownProgress() {
    std::vector<long> moved(m_entries.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const LogKind k = m_entries[i].kind;
        if (k == LogKind::Status || k == LogKind::StatusClear || k == LogKind::Busy || k == LogKind::View ||
            k == LogKind::Debug)
            continue;
        if (kept != i) m_entries[kept] = std::move(m_entries[i]);
        moved[i] = static_cast<long>(kept++);
    }
    m_entries.resize(kept);
    return moved;
}

int Log::Count(LogKind kind, const std::string& key) const {
    int n = 0;
    for (const auto& e : m_entries)
        if (e.kind == kind && e.key == key) ++n;
    return n;
}

int Log::Count(LogKind kind) const {
    int n = 0;
    for (const auto& e : m_entries)
        if (e.kind == kind) ++n;
    return n;
}

std::vector<std::string> Log::Keys(LogKind kind) const {
    std::vector<std::string> keys;
    for (const auto& e : m_entries)
        if (e.kind == kind) keys.push_back(e.key);
    return keys;
}

const LogEntry* Log::Last(LogKind kind, const std::string& key) const {
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->kind == kind && it->key == key) return &*it;
    return nullptr;
}

bool Log::ExpectErrors(std::initializer_list<std::string> keys) const {
    return Keys(LogKind::Error) == std::vector<std::string>(keys);
}

void Log::Dump(std::FILE* out) const {
    for (const auto& e : m_entries) {
        std::fprintf(out, "%-10s %s", LogKindName(e.kind), e.key.c_str());
        if (!e.text.empty() && e.text != e.key) std::fprintf(out, " | %s", e.text.c_str());
        if (!e.sourceName.empty() || !e.sourceType.empty())
            std::fprintf(out, " [%s %s]", e.sourceType.c_str(), e.sourceName.c_str());
        if (e.kind == LogKind::Response) std::fprintf(out, " -> %d", e.answer);
        std::fputc('\n', out);
    }
}

Log& HostLog() {
    static Log log;
    return log;
}

void HostState::Reset() {
    keyedAnswers.clear();
    answers.clear();
    defaultAnswer = 0;  // the safe answer (see Host())
    breakAfter = -1;
    chkbrkCalls = 0;
    busyLevel = 0;
}

HostState& Host() {
    // Reset gives a question no answer was scripted for the answer 0 (no,
    // cancel): the host never agrees on the user's behalf to what it could
    // not ask.
    static HostState state = [] {
        HostState s;
        s.Reset();
        return s;
    }();
    return state;
}

namespace {
// Texts live in unique_ptrs so references handed out stay valid across inserts.
std::unordered_map<std::string, std::unique_ptr<Text>>& StringTable() {
    static std::unordered_map<std::string, std::unique_ptr<Text>> table;
    return table;
}
std::unordered_map<std::string, std::unique_ptr<Text>>& MissingKeys() {
    static std::unordered_map<std::string, std::unique_ptr<Text>> keys;
    return keys;
}
}  // namespace

void SetStringText(const std::string& key, const std::string& text) {
    auto& t = StringTable()[key];
    if (t)
        *t = Text(text);
    else
        t = std::make_unique<Text>(text);
}

bool LoadStringTable(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        std::string text = line.substr(tab + 1);
        // "\n" and "\t" escapes in the table stand for the characters.
        std::string un;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == 't')) {
                un += text[i + 1] == 'n' ? '\n' : '\t';
                ++i;
            } else {
                un += text[i];
            }
        }
        SetStringText(line.substr(0, tab), un);
    }
    return true;
}

void ClearStringTable() { StringTable().clear(); }

void LogMessage(LogKind kind, const std::string& key, LogArgs args, const std::string& text,
                const std::string& sourceType, const std::string& sourceName, int slot, int answer) {
    LogEntry e;
    e.kind = kind;
    e.key = key;
    e.args = std::move(args);
    e.text = text;
    e.sourceType = sourceType;
    e.sourceName = sourceName;
    e.slot = slot;
    e.answer = answer;
    HostLog().Append(std::move(e));
}

int NextAnswer(const std::string& key) {
    HostState& h = Host();
    auto it = h.keyedAnswers.find(key);
    if (it != h.keyedAnswers.end() && !it->second.empty()) {
        const int a = it->second.front();
        it->second.pop_front();
        return a;
    }
    if (!h.answers.empty()) {
        const int a = h.answers.front();
        h.answers.pop_front();
        return a;
    }
    return h.defaultAnswer;
}

}  // namespace plat

const Text& FindString(const Text& key, int) {
    auto& table = plat::StringTable();
    auto it = table.find(key.str());
    if (it != table.end()) return *it->second;
    auto& missing = plat::MissingKeys();
    auto& slot = missing[key.str()];
    if (!slot) slot = std::make_unique<Text>(key);
    plat::LogMessage(plat::LogKind::Debug, "MissingString", plat::MakeArgs(key), key.str());
    return *slot;
}

void Trace(const Text& text, int, int colour) {
    plat::LogMessage(plat::LogKind::Trace, text.str(), {}, text.str(), {}, {}, colour);
}

void ClearTrace() { plat::LogMessage(plat::LogKind::ClearTrace, "", {}, ""); }

void UserStatusReport(const Text& text, int slot, int colour) {
    plat::LogMessage(plat::LogKind::Status, text.str(), plat::MakeArgs(colour), text.str(), {}, {}, slot);
}

void UserStatusClear(int slot) { plat::LogMessage(plat::LogKind::StatusClear, "", {}, "", {}, {}, slot); }

void SignalBusy(bool busy) {
    plat::Host().busyLevel += busy ? 1 : -1;
    plat::LogMessage(plat::LogKind::Busy, busy ? "BusyOn" : "BusyOff", {}, "", {}, {}, plat::Host().busyLevel);
}

int chkbrk() {
    plat::HostState& h = plat::Host();
    if (h.breakAfter < 0) return 0;
    ++h.chkbrkCalls;
    return h.chkbrkCalls >= h.breakAfter ? -3 : 0;
}

void UpdateViews() { plat::LogMessage(plat::LogKind::View, "UpdateViews", {}, ""); }
