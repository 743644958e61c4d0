// Host variables: how the host addresses a variable of an object (a parsed
// path of segments), the sizes of vector variables, enumerated choices and the
// editing state of a variable.
//
// A path is segment ('/' segment)*, a segment [':']Name'.'number('.'index)*
// ['('label')'], an index an integer or "[]" (the whole range), "." alone the
// object itself. ":Name" takes its type code from the host's variable type
// table; a name that is a registered type ("Name" or "Name"+"Object") makes the
// segment an object variable of that type.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "nexum/Text.h"

class ObjectTypeInfo;
class VarDescription;
class VarEnumInfo;
class Viewable;

namespace plat {
// The empty value of a number the host shows or passes.
constexpr double kEmptyValue = -32767.0;
constexpr int kEmptyInt = -32767;
inline bool IsEmptyValue(double v) {
    return v == kEmptyValue;
}
// A host number as an int, truncated, into out; false (out untouched) for
// the empty value, NaN and values beyond the int range.
inline bool HostIntOf(double v, int& out) {
    if (IsEmptyValue(v) || !(v >= -2147483648.0 && v <= 2147483647.0)) return false;
    out = static_cast<int>(v);
    return true;
}
// A host number as an int, truncated; NaN and values beyond the int range
// are the empty value instead of an undefined conversion.
inline int HostInt(double v) {
    int out = kEmptyInt;
    (void)HostIntOf(v, out);
    return out;
}
bool ParseVarPath(const Text& path, VarDescription& out);
}  // namespace plat

class VarDescription {
public:
    enum : int { SelfFlag = 4 };

    VarDescription() = default;
    // Parses a path (plat::ParseVarPath); a bad path logs "BadVarPath" and
    // leaves an invalid, untyped description.
    explicit VarDescription(const Text& path);
    VarDescription(const VarDescription& o);
    VarDescription& operator=(const VarDescription& o);
    VarDescription(VarDescription&&) noexcept = default;
    VarDescription& operator=(VarDescription&&) noexcept = default;
    virtual ~VarDescription() = default;

    Text name;                                   // without the leading ':'
    int flags = 0;                               // SelfFlag for "."
    const ObjectTypeInfo* objectType = nullptr;  // set for an object variable
    Text label;                                  // the "(label)" of the segment

    // The host type code (-32767 when untyped).
    int Type() const { return m_type; }
    void SetType(int t) { m_type = t; }
    // Offset(0) is the number, Offset(1..3) the indexes (-32767 when absent or "[]").
    int Offset(int k) const;
    int Number() const { return m_offsets[0]; }
    // True for the variable of host type and number.
    bool Is(int type, int number) const { return m_type == type && m_offsets[0] == number; }
    void SetOffset(int k, int v);
    // True when index k (1..3) is "[]".
    bool WholeRange(int k) const;
    void SetWholeRange(int k);
    // Number of indexes given (0..3).
    int IndexCount() const { return m_indexCount; }
    bool IsSelf() const { return (flags & SelfFlag) != 0; }
    bool HasColon() const { return m_colon; }
    bool IsValid() const { return m_valid; }

    // The next segment of a linked path, or null.
    VarDescription* GetNextLink() const { return m_next.get(); }
    void SetNextLink(std::unique_ptr<VarDescription> next) { m_next = std::move(next); }

    // Exact comparison of the name.
    bool VariableIs(const char* n) const { return name == n; }
    bool VariableIs(const Text& n) const { return name == n; }
    // True when this is an object variable of the type (or a type derived from it).
    bool ObjectIs(const ObjectTypeInfo* type) const;

    // The path this description was parsed from, rebuilt.
    Text Path() const;

private:
    friend bool plat::ParseVarPath(const Text& path, VarDescription& out);
    int m_type = -32767;
    int m_offsets[4] = {-32767, -32767, -32767, -32767};
    bool m_whole[4] = {false, false, false, false};
    int m_indexCount = 0;
    bool m_colon = false;
    bool m_valid = true;
    std::unique_ptr<VarDescription> m_next;
};

// A variable description that also reaches the host's definition of the
// variable: its enumeration of choices.
class VariableNameInfo : public VarDescription {
public:
    VariableNameInfo() = default;
    explicit VariableNameInfo(const Text& path, const ObjectTypeInfo* ownerType = nullptr);
    VariableNameInfo(const VarDescription& vd, const ObjectTypeInfo* ownerType);

    // The host-defined choice list of this variable for the owner's type; an
    // empty list kept by the host when none is defined. Never null; the
    // caller does not delete it.
    VarEnumInfo* GetEnumInfo() const;
    const ObjectTypeInfo* OwnerType() const { return m_ownerType; }

private:
    const ObjectTypeInfo* m_ownerType = nullptr;
};

// Sizes of a vector or matrix variable: one range of indexes per dimension.
class DimInfo {
public:
    // n entries, indexes 0..n-1 (n <= 0 gives an empty dimension).
    void AddDim(int n);
    // Indexes lo..hi inclusive.
    void AddDim(int lo, int hi);
    int Count() const { return static_cast<int>(m_dims.size()); }
    int Low(int k) const;
    int High(int k) const;
    // Number of indexes in dimension k (0 when absent or empty).
    int Size(int k) const;
    void Clear() { m_dims.clear(); }

private:
    struct Range {
        int lo, hi;
    };
    std::vector<Range> m_dims;
};

struct VarEnumEntry {
    int value = 0;
    Text label;
    int flag = 0;
    bool hidden = false;
};

// A list of choices. Reference-counted: created with one reference; owners
// call Release, since lists are shared.
class VarEnumInfo {
public:
    VarEnumInfo() = default;
    virtual ~VarEnumInfo() = default;
    VarEnumInfo(const VarEnumInfo&) = delete;
    VarEnumInfo& operator=(const VarEnumInfo&) = delete;

    void AddRef() { ++m_refs; }
    // Drops a reference; the list deletes itself at zero.
    void Release();
    int RefCount() const { return m_refs; }

    void AddEntry(int value, const Text& label, int flag = 0);
    int Length() const { return static_cast<int>(m_entries.size()); }
    // Entry i, or null outside the list.
    const VarEnumEntry* Entry(int i) const;
    void SetHidden(int i, bool hidden = true);
    void Clear();
    // Walks the entries: Reset, then Next until null.
    void Reset() { m_cursor = 0; }
    const VarEnumEntry* Next();

private:
    std::vector<VarEnumEntry> m_entries;
    size_t m_cursor = 0;
    int m_refs = 1;
};

// Whether the user may change a variable.
enum ModifyState : int { ModifyCalculated = 0, ModifySpecified = 1, ModifyNotSpecified = 2 };

// A generic message to an object: kind 6 asks for a plot by name (the plot
// comes back in object), kind 4 for a choice list (back in enumResult).
struct MessageInfo {
    int kind = 0;
    Text text;
    VarDescription var;
    Viewable* object = nullptr;
    VarEnumInfo* enumResult = nullptr;
};

// Opaque task handle passed with view notifications.
class Task;

namespace plat {

// Parses a variable path. On failure logs "BadVarPath" (path, column), leaves
// out invalid and returns false.
bool ParseVarPath(const Text& path, VarDescription& out);

// The variable type table: "Name<TAB>code" lines; later loads override.
bool LoadVarTypes(const std::string& path);
// The type code of a name, or -32767.
int VarTypeCode(const Text& name);
void SetVarTypeCode(const Text& name, int code);
void ClearVarTypes();

// Host-defined enumerations: "TypeName VarName Number: label|label" lines.
// VarName is a name (a leading ':' is ignored) or a numeric type code.
bool LoadEnums(const std::string& path);
void ClearEnums();
// The defined list of a variable for an object type (its base types are
// searched too), or null.
VarEnumInfo* FindHostEnum(const ObjectTypeInfo* type, const VarDescription& vd);

}  // namespace plat
