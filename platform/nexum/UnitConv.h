// Unit conversions of the host by unit type (the host's VarType of a value):
// the library asks only for the name of the default unit that the host shows
// a value of that type in.
#pragma once
#include "nexum/Text.h"

class UnitConv {
public:
    UnitConv(int varType, const char* defaultUnit) : m_varType(varType), m_default(defaultUnit) {}
    int VarType() const { return m_varType; }
    // The default unit's text; the flag (30000 asks for the default unit of
    // the case's unit set) is accepted for every value, since the host keeps
    // one unit set.
    Text DefUnitConv(int flag) const;

private:
    int m_varType;
    const char* m_default;
};

// The conversions of a unit type; a type the host does not know has an
// empty unit text.
const UnitConv* UnitConvList(int varType);
