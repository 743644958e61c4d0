#include "nexum/Variables.h"

#include <cctype>
#include <fstream>
#include <map>
#include <string>

#include "nexum/Messages.h"
#include "nexum/ObjectTypeInfo.h"

namespace {

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads an optionally negative integer at i; false when there is none or it
// does not fit an int.
bool ReadInt(const std::string& s, size_t& i, int& value) {
    size_t j = i;
    bool neg = false;
    if (j < s.size() && s[j] == '-') {
        neg = true;
        ++j;
    }
    if (j >= s.size() || !IsDigit(s[j])) return false;
    long long v = 0;
    while (j < s.size() && IsDigit(s[j])) {
        v = v * 10 + (s[j] - '0');
        if (v > 2147483647LL) return false;
        ++j;
    }
    value = static_cast<int>(neg ? -v : v);
    i = j;
    return true;
}

// The variable type table, seeded with the codes every host defines.
std::map<std::string, int> SeedVarTypes() {
    return {{"Temperature", 1},  {"Pressure", 2},       {"Enthalpy", 7},    {"Entropy", 8},
            {"Viscosity", 1008}, {"MassDensity", 1012}, {"ExtraData", 1519}};
}

std::map<std::string, int>& VarTypes() {
    static std::map<std::string, int> table = SeedVarTypes();
    return table;
}

// Host enumerations by (type name without "Object", variable key, number).
// The table holds one reference to each list, so handed-out pointers stay valid.
struct EnumTable {
    std::map<std::string, VarEnumInfo*> lists;
    ~EnumTable() { Clear(); }
    void Clear() {
        for (auto& kv : lists) kv.second->Release();
        lists.clear();
    }
};

EnumTable& Enums() {
    static EnumTable table;
    return table;
}

std::string TypeKey(const Text& typeName) {
    std::string s = typeName.str();
    const std::string suffix = "Object";
    if (s.size() > suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
        s.resize(s.size() - suffix.size());
    return s;
}

std::string VarKeyOfName(std::string name) {
    if (!name.empty() && name[0] == ':') name.erase(0, 1);
    bool digits = !name.empty();
    for (char c : name) digits = digits && IsDigit(c);
    return digits ? "#" + name : name;
}

std::string EnumKey(const std::string& type, const std::string& var, int number) {
    return type + '\x1f' + var + '\x1f' + std::to_string(number);
}

VarEnumInfo* LookupEnum(const std::string& type, const VarDescription& vd) {
    auto& lists = Enums().lists;
    if (!vd.name.IsEmpty()) {
        auto it = lists.find(EnumKey(type, VarKeyOfName(vd.name.str()), vd.Number()));
        if (it != lists.end()) return it->second;
    }
    if (vd.Type() != -32767) {
        auto it = lists.find(EnumKey(type, "#" + std::to_string(vd.Type()), vd.Number()));
        if (it != lists.end()) return it->second;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// VarDescription

VarDescription::VarDescription(const Text& path) {
    plat::ParseVarPath(path, *this);
}

VarDescription::VarDescription(const VarDescription& o)
    : name(o.name),
      flags(o.flags),
      objectType(o.objectType),
      label(o.label),
      m_type(o.m_type),
      m_indexCount(o.m_indexCount),
      m_colon(o.m_colon),
      m_valid(o.m_valid),
      m_next(o.m_next ? std::make_unique<VarDescription>(*o.m_next) : nullptr) {
    for (int k = 0; k < 4; ++k) {
        m_offsets[k] = o.m_offsets[k];
        m_whole[k] = o.m_whole[k];
    }
}

VarDescription& VarDescription::operator=(const VarDescription& o) {
    if (this != &o) {
        VarDescription copy(o);
        *this = std::move(copy);
    }
    return *this;
}

int VarDescription::Offset(int k) const {
    return (k >= 0 && k < 4) ? m_offsets[k] : -32767;
}

void VarDescription::SetOffset(int k, int v) {
    if (k < 0 || k > 3) return;
    m_offsets[k] = v;
    m_whole[k] = false;
    if (k > m_indexCount) m_indexCount = k;
}

bool VarDescription::ObjectIs(const ObjectTypeInfo* type) const {
    return objectType && type && objectType->IsA(type);
}

bool VarDescription::WholeRange(int k) const {
    return k >= 1 && k <= 3 && m_whole[k];
}

void VarDescription::SetWholeRange(int k) {
    if (k < 1 || k > 3) return;
    m_offsets[k] = -32767;
    m_whole[k] = true;
    if (k > m_indexCount) m_indexCount = k;
}

Text VarDescription::Path() const {
    std::string s;
    for (const VarDescription* d = this; d; d = d->m_next.get()) {
        if (d != this) s += '/';
        if (d->IsSelf()) {
            s += '.';
            continue;
        }
        if (d->m_colon) s += ':';
        s += d->name.str();
        s += '.' + std::to_string(d->m_offsets[0]);
        for (int k = 1; k <= d->m_indexCount; ++k)
            s += d->m_whole[k] ? std::string(".[]") : '.' + std::to_string(d->m_offsets[k]);
        if (!d->label.IsEmpty()) s += '(' + d->label.str() + ')';
    }
    return Text(s);
}

// ---------------------------------------------------------------------------
// VariableNameInfo

VariableNameInfo::VariableNameInfo(const Text& path, const ObjectTypeInfo* ownerType)
    : VarDescription(path), m_ownerType(ownerType) {}

VariableNameInfo::VariableNameInfo(const VarDescription& vd, const ObjectTypeInfo* ownerType)
    : VarDescription(vd), m_ownerType(ownerType) {}

VarEnumInfo* VariableNameInfo::GetEnumInfo() const {
    if (VarEnumInfo* defined = plat::FindHostEnum(m_ownerType, *this)) return defined;
    // No list is defined: the host keeps an empty one for the variable, which
    // the object may fill once and find filled on the next request.
    const std::string type = m_ownerType ? TypeKey(m_ownerType->TypeName()) : std::string();
    const std::string var = !name.IsEmpty() ? VarKeyOfName(name.str()) : "#" + std::to_string(Type());
    auto& slot = Enums().lists[EnumKey(type, var, Number())];
    if (!slot) slot = new VarEnumInfo();
    return slot;
}

// ---------------------------------------------------------------------------
// DimInfo

void DimInfo::AddDim(int n) {
    m_dims.push_back({0, n > 0 ? n - 1 : -1});
}
void DimInfo::AddDim(int lo, int hi) {
    m_dims.push_back({lo, hi});
}

int DimInfo::Low(int k) const {
    return (k >= 0 && k < Count()) ? m_dims[static_cast<size_t>(k)].lo : 0;
}
int DimInfo::High(int k) const {
    return (k >= 0 && k < Count()) ? m_dims[static_cast<size_t>(k)].hi : -1;
}

int DimInfo::Size(int k) const {
    if (k < 0 || k >= Count()) return 0;
    const Range& r = m_dims[static_cast<size_t>(k)];
    return r.hi >= r.lo ? r.hi - r.lo + 1 : 0;
}

// ---------------------------------------------------------------------------
// VarEnumInfo

void VarEnumInfo::Release() {
    if (--m_refs <= 0) delete this;
}

void VarEnumInfo::AddEntry(int value, const Text& label, int flag) {
    VarEnumEntry e;
    e.value = value;
    e.label = label;
    e.flag = flag;
    m_entries.push_back(std::move(e));
}

const VarEnumEntry* VarEnumInfo::Entry(int i) const {
    return (i >= 0 && i < Length()) ? &m_entries[static_cast<size_t>(i)] : nullptr;
}

void VarEnumInfo::SetHidden(int i, bool hidden) {
    if (i >= 0 && i < Length()) m_entries[static_cast<size_t>(i)].hidden = hidden;
}

void VarEnumInfo::Clear() {
    m_entries.clear();
    m_cursor = 0;
}

const VarEnumEntry* VarEnumInfo::Next() {
    if (m_cursor >= m_entries.size()) return nullptr;
    return &m_entries[m_cursor++];
}

// ---------------------------------------------------------------------------

namespace plat {

bool ParseVarPath(const Text& path, VarDescription& out) {
    out = VarDescription();
    const std::string& s = path.str();
    size_t i = 0;
    VarDescription* seg = &out;
    auto fail = [&](size_t at) {
        out = VarDescription();
        out.m_valid = false;
        ErrorMsg("BadVarPath", path, static_cast<int>(at) + 1);
        return false;
    };
    if (s.empty()) return fail(0);
    for (;;) {
        if (s[i] == '.' && (i + 1 == s.size() || s[i + 1] == '/')) {
            seg->flags |= VarDescription::SelfFlag;
            ++i;
        } else {
            if (s[i] == ':') {
                seg->m_colon = true;
                ++i;
            }
            const size_t nameStart = i;
            while (i < s.size() && IsNameChar(s[i])) ++i;
            if (i == nameStart) return fail(i);
            seg->name = Text(s.substr(nameStart, i - nameStart));
            if (i >= s.size() || s[i] != '.') return fail(i);
            ++i;
            if (!ReadInt(s, i, seg->m_offsets[0])) return fail(i);
            while (i < s.size() && s[i] == '.') {
                ++i;
                if (seg->m_indexCount == 3) return fail(i);
                const int k = ++seg->m_indexCount;
                if (s.compare(i, 2, "[]") == 0) {
                    seg->m_whole[k] = true;
                    i += 2;
                } else if (!ReadInt(s, i, seg->m_offsets[k])) {
                    return fail(i);
                }
            }
            if (i < s.size() && s[i] == '(') {
                const size_t close = s.find(')', i + 1);
                if (close == std::string::npos) return fail(i);
                seg->label = Text(s.substr(i + 1, close - i - 1));
                i = close + 1;
            }
            seg->objectType = FindTypeInfo(seg->name + "Object");
            if (!seg->objectType) seg->objectType = FindTypeInfo(seg->name);
            if (seg->m_colon) seg->m_type = VarTypeCode(seg->name);
        }
        if (i == s.size()) return true;
        if (s[i] != '/' || i + 1 == s.size()) return fail(i);
        ++i;
        seg->m_next = std::make_unique<VarDescription>();
        seg = seg->m_next.get();
    }
}

bool LoadVarTypes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        Text code(line.substr(tab + 1));
        if (!code.IsNumber()) continue;
        VarTypes()[line.substr(0, tab)] = static_cast<int>(code.MakeLong());
    }
    return true;
}

int VarTypeCode(const Text& name) {
    auto& t = VarTypes();
    auto it = t.find(name.str());
    return it == t.end() ? -32767 : it->second;
}

void SetVarTypeCode(const Text& name, int code) {
    VarTypes()[name.str()] = code;
}

void ClearVarTypes() {
    VarTypes() = SeedVarTypes();
}

bool LoadEnums(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        Text rest(line);
        rest.Trim();
        if (rest.IsEmpty() || rest[0] == '#') continue;
        const Text typeName = rest.Token();
        const Text varName = rest.Token();
        rest.Trim();
        const std::string& r = rest.str();
        size_t pos = 0;
        int number = 0;
        const bool haveNumber = ReadInt(r, pos, number);
        while (pos < r.size() && (r[pos] == ' ' || r[pos] == '\t')) ++pos;
        if (typeName.IsEmpty() || varName.IsEmpty() || !haveNumber || pos >= r.size() || r[pos] != ':') {
            LogMessage(LogKind::Debug, "BadEnumLine", MakeArgs(path, lineNo), line);
            continue;
        }
        auto& slot = Enums().lists[EnumKey(TypeKey(typeName), VarKeyOfName(varName.str()), number)];
        if (!slot)
            slot = new VarEnumInfo();
        else
            slot->Clear();
        const Text labels = Text(r.substr(pos + 1)).Trimmed();
        if (labels.IsEmpty()) continue;
        int value = 0;
        int start = 0;
        for (;;) {
            const int bar = labels.Find('|', start);
            Text label = labels.SubText(start, bar < 0 ? -1 : bar - start);
            label.Trim();
            slot->AddEntry(value++, label, 0);
            if (bar < 0) break;
            start = bar + 1;
        }
    }
    return true;
}

void ClearEnums() {
    Enums().Clear();
}

VarEnumInfo* FindHostEnum(const ObjectTypeInfo* type, const VarDescription& vd) {
    for (const ObjectTypeInfo* t = type; t; t = t->BaseType()) {
        VarEnumInfo* list = LookupEnum(TypeKey(t->TypeName()), vd);
        if (list && list->Length() > 0) return list;
    }
    if (!type) {
        VarEnumInfo* list = LookupEnum(std::string(), vd);
        if (list && list->Length() > 0) return list;
    }
    return nullptr;
}

}  // namespace plat
