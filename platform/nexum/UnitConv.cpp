#include "nexum/UnitConv.h"

#include <map>

Text UnitConv::DefUnitConv(int) const {
    return Text(m_default);
}

const UnitConv* UnitConvList(int varType) {
    // The unit set the library calculates in, temperatures in degrees Celsius.
    static const std::map<int, UnitConv> units = [] {
        std::map<int, UnitConv> m;
        const std::pair<int, const char*> table[] = {
            {0, ""},          // fraction
            {1, "C"},         // temperature
            {2, "kPa"},       // pressure
            {3, "kmol/h"},    // molar flow
            {4, "kg/h"},      // mass flow
            {5, "m3/h"},      // liquid volume flow
            {6, "kJ/h"},      // heat flow
            {7, "kg/m3"},     // mass density
            {8, "kJ/kmol-K"}, // molar entropy
            {9, "kJ/kmol-K"}, // molar entropy and heat capacity
            {10, "W/m-K"},    // thermal conductivity
            {11, "cP"},       // viscosity
            {12, "dyne/cm"},  // surface tension
            {21, "kJ/kmol"},  // molar energy
            {25, "m3/kmol"},  // molar volume
            {43, "m/s"},      // speed of sound
            {65, ""},         // plain number or fraction
            {1517, "C"},      // temperature difference
            {1503, "kPa"},    // pressure difference
            {1526, ""},       // percentage or fraction
        };
        for (const auto& [type, unit] : table) m.emplace(type, UnitConv(type, unit));
        return m;
    }();
    static const UnitConv unknown(-32767, "");
    const auto it = units.find(varType);
    return it != units.end() ? &it->second : &unknown;
}
