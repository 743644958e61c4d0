// The host's own tables besides strings and variable types: the unit in
// which it shows each variable type, and the descriptions of the variables
// of each object type (what "vars" lists and the host-language reference
// is generated from).
#pragma once
#include <string>
#include <vector>

class ObjectTypeInfo;

namespace plat {

// "code<TAB>unit" lines; the unit a value of that host type code is shown in
// (empty for a plain number or an unknown code).
bool LoadHostUnits(const std::string& path);
std::string HostUnit(int typeCode);

// One described variable of an object type: its path with sample indexes,
// what it holds, and whether it is a text.
struct HostVariableDescription {
    std::string typeName;  // the object's type name, without "Object"
    std::string path;      // e.g. ":Temperature.300.0"
    std::string meaning;
    bool text = false;     // read with gettext, written with settext
    bool choice = false;   // its values are listed by "enum"
    int lastNumber = -1;   // a family of variables: the path's number up to this one
};

// "TypeName<TAB>Path<TAB>Meaning" lines, '#' comments; a path written as
// "text:Name.300" is a text variable; "choice " before the path (and before
// "text:") marks a choice whose values "enum" lists. A fourth field
// "numbers FIRST-LAST" makes the row stand for the variables of the path's
// name with each number from FIRST to LAST (FIRST the path's own).
bool LoadVariableDescriptions(const std::string& path);
void ClearVariableDescriptions();
// Every description, in file order.
const std::vector<HostVariableDescription>& AllVariableDescriptions();
// The descriptions of a type and its base types, base types last.
std::vector<HostVariableDescription> VariableDescriptionsOf(const ObjectTypeInfo* type);
// A type name without its "Object" suffix.
std::string BareTypeName(const std::string& typeName);

}  // namespace plat
