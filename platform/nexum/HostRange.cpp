#include "nexum/HostRange.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "nexum/Viewable.h"

namespace plat {

namespace {

constexpr double kCelsiusOffset = 273.15;
constexpr double kBig = std::numeric_limits<double>::max();

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

}  // namespace

HostRange HostRange::Finite() {
    return HostRange();
}

HostRange HostRange::Between(double lo, double hi) {
    HostRange r;
    r.m_lo = lo;
    r.m_hi = hi;
    return r;
}

HostRange HostRange::Above(double lo, double hi) {
    HostRange r = Between(lo, hi);
    r.m_loOpen = true;
    return r;
}

HostRange HostRange::Whole(double lo, double hi) {
    HostRange r = Between(lo, hi);
    r.m_whole = true;
    return r;
}

HostRange HostRange::Count(double lo, double hi) {
    HostRange r = Whole(lo, hi);
    r.m_count = true;
    return r;
}

bool HostRange::Holds(double v) const {
    if (m_orEmpty && IsEmptyValue(v)) return true;
    if (!std::isfinite(v)) return false;
    if (m_loOpen ? !(v > m_lo) : !(v >= m_lo)) return false;
    if (m_hiOpen ? !(v < m_hi) : !(v <= m_hi)) return false;
    // A count or a choice must be a whole number: a fraction is refused, never cut.
    if (m_whole && v != std::floor(v)) return false;
    return true;
}

Text HostRange::Describe() const {
    const double shift = m_celsius ? kCelsiusOffset : 0.0;
    const bool low = m_lo > -kBig, high = m_hi < kBig;
    std::string s;
    if (m_whole && !m_count && m_lo == 0.0 && m_hi == 1.0) {
        s = "0 or 1";
    } else {
        if (m_whole) s = m_count ? "a count " : "a whole number ";
        if (low && high) {
            s += (m_loOpen ? "above " : "from ") + Number(m_lo - shift) + (m_hiOpen ? " to below " : " to ") +
                 Number(m_hi - shift);
        } else if (low) {
            s += (m_loOpen ? "above " : "from ") + Number(m_lo - shift);
        } else if (high) {
            s += (m_hiOpen ? "below " : "up to ") + Number(m_hi - shift);
        } else {
            s += "any finite number";
        }
    }
    if (m_orEmpty) s += ", or -32767 to clear it";
    return Text(s);
}

void RefuseHostValue(const Viewable& who, const VarDescription& vd, double v, const Text& range) {
    RefuseHostValue(who, vd.Path(), v, range);
}

void RefuseHostValue(const Viewable& who, const Text& what, double v, const Text& range) {
    // The key is the one every refused value gives; its text names the
    // variable, the value and what the variable takes.
    LogArgs args = MakeArgs(what, v, range);
    std::string text = SafeFormat(FindString(Text("SpecRangeOf")).c_str(), args);
    LogMessage(LogKind::Error, "SpecRange", std::move(args), text,
               who.TypeInfo() ? who.TypeInfo()->TypeName().str() : std::string(), who.GetName().str());
}

namespace {

// Why a name is refused, or null; shown is the name as a message gives it.
const char* NameFault(const Text& name, Text& shown) {
    const std::string& s = name.str();
    const char* why = s.find_first_not_of(" \t\r\n") == std::string::npos ? "a name needs a character other than a blank"
                      : s.size() > kLongestName ? "a name holds at most 80 characters"
                                                : nullptr;
    shown = s.size() <= kLongestName ? name
                                     : Text(s.substr(0, 40) + "... (" + std::to_string(s.size()) + " characters)");
    return why;
}

}  // namespace

bool RefusesName(const Viewable& who, const Text& name) {
    Text shown;
    const char* why = NameFault(name, shown);
    if (!why) return false;
    who.ErrorMsg("NameRefused", shown, why, who.GetName());
    return true;
}

bool RefusesNewName(const Viewable& who, const Text& name, const Text& what) {
    Text shown;
    const char* why = NameFault(name, shown);
    if (!why) return false;
    // The key every refused name gives; its text says nothing was made.
    LogArgs args = MakeArgs(shown, why, what);
    std::string text = SafeFormat(FindString(Text("NameRefusedNew")).c_str(), args);
    LogMessage(LogKind::Error, "NameRefused", std::move(args), text,
               who.TypeInfo() ? who.TypeInfo()->TypeName().str() : std::string(), who.GetName().str());
    return true;
}

namespace {

// The first index of vd outside the dimensions who gives it: its position
// (1..3), or 0 when every index checked lies within.
int IndexOutside(Viewable& who, const VarDescription& vd, DimInfo& dims) {
    if (vd.IndexCount() == 0) return 0;
    who.Dimensions(vd, dims);
    for (int k = 1; k <= vd.IndexCount() && k <= dims.Count(); ++k) {
        if (vd.WholeRange(k) || vd.Offset(k) == kEmptyInt) continue;
        if (vd.Offset(k) < dims.Low(k - 1) || vd.Offset(k) > dims.High(k - 1)) return k;
    }
    return 0;
}

Text IndexRange(int lo, int hi) {
    if (hi < lo) return Text("no index at present");
    if (hi == lo) return Text("index " + std::to_string(lo) + " only");
    return Text("an index from " + std::to_string(lo) + " to " + std::to_string(hi));
}

}  // namespace

bool HostIndexesHeld(Viewable& who, const VarDescription& vd) {
    DimInfo dims;
    return IndexOutside(who, vd, dims) == 0;
}

bool AcceptHostIndexCount(Viewable& who, const VarDescription& vd) {
    if (vd.IndexCount() == 0 || vd.GetNextLink()) return true;
    DimInfo dims;
    who.Dimensions(vd, dims);
    // A path with more indexes than the variable has dimensions names no
    // entry of it (":Temperature.300.0.0"): its first extra index is where
    // the path cannot be read.
    if (dims.Count() > 0 && vd.IndexCount() > dims.Count()) {
        std::string prefix = (vd.HasColon() ? ":" : "") + vd.name.str() + '.' + std::to_string(vd.Number());
        for (int d = 1; d <= dims.Count(); ++d)
            prefix += vd.WholeRange(d) ? std::string(".[]") : '.' + std::to_string(vd.Offset(d));
        who.ErrorMsg("BadVarPath", vd.Path(), static_cast<int>(prefix.size()) + 1);
        return false;
    }
    return true;
}

bool AcceptHostIndexes(Viewable& who, const VarDescription& vd) {
    DimInfo dims;
    const int k = IndexOutside(who, vd, dims);
    if (k == 0) return true;
    RefuseHostValue(who, vd, vd.Offset(k), IndexRange(dims.Low(k - 1), dims.High(k - 1)));
    return false;
}

bool RefusesCommandArguments(const Viewable& who, const Text& command, const Text& rest) {
    if (rest.Trimmed().IsEmpty()) return false;
    who.ErrorMsg("CommandTakesNoArguments", command, rest.Trimmed());
    return true;
}

double CommandNumber(const Text& text) {
    return text.IsNumber() ? text.Trimmed().MakeDouble() : std::numeric_limits<double>::quiet_NaN();
}

bool AcceptCommandIndex(const Viewable& who, const Text& what, double v, int lo, int hi, int& out) {
    if (hi >= lo && HostRange::Whole(lo, hi).Holds(v)) {
        out = static_cast<int>(v);
        return true;
    }
    RefuseHostValue(who, what, v, IndexRange(lo, hi));
    return false;
}

bool AcceptHostValue(const Viewable& who, const VarDescription& vd, double v, const HostRange& range) {
    if (range.Holds(v)) return true;
    // A temperature refused is said as the host gave it, in degrees Celsius.
    RefuseHostValue(who, vd, range.ShownInCelsius() ? v - kCelsiusOffset : v, range.Describe());
    return false;
}

bool AcceptHostInt(const Viewable& who, const VarDescription& vd, double v, const HostRange& range, int& out) {
    if (!AcceptHostValue(who, vd, v, range)) return false;
    if (IsEmptyValue(v)) {
        out = kEmptyInt;
        return true;
    }
    // A range wider than an int's still converts nothing it cannot hold.
    if (!(v > -2147483649.0 && v < 2147483648.0)) {
        RefuseHostValue(who, vd, v, HostRange::Count(-2147483648.0, 2147483647.0).Describe());
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

bool AcceptHostChoice(const Viewable& who, const VarDescription& vd, double v, const VarEnumInfo* list, int& out) {
    const int n = list ? list->Length() : 0;
    bool found = false, contiguous = true;
    std::vector<int> values;
    for (int i = 0; i < n; ++i) {
        const VarEnumEntry* e = list->Entry(i);
        if (!e) continue;
        if (std::isfinite(v) && v == static_cast<double>(e->value)) found = true;
        if (!values.empty() && e->value != values.back() + 1) contiguous = false;
        values.push_back(e->value);
    }
    if (found) {
        out = static_cast<int>(v);
        return true;
    }
    // The choices as the message names them: a run of numbers by its ends.
    std::string range;
    if (values.empty()) {
        range = "no choice at present";
    } else if (contiguous && values.size() > 2) {
        range = "one of " + std::to_string(values.front()) + " to " + std::to_string(values.back());
    } else {
        range = "one of";
        for (size_t i = 0; i < values.size(); ++i) range += (i ? ", " : " ") + std::to_string(values[i]);
    }
    RefuseHostValue(who, vd, v, Text(range));
    return false;
}

bool AcceptHostEnum(const Viewable& who, const VarDescription& vd, double v, int& out) {
    return AcceptHostChoice(who, vd, v, FindHostEnum(who.TypeInfo(), vd), out);
}

}  // namespace plat
