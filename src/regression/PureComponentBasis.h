// The units of the temperature-dependent properties of a pure-component
// regression, per mole and per mass. The component record stores every
// equation in molar units: densities in kmol/m3 (solid, liquid and gas
// density), energies in kJ/kmol (heat of vaporisation, ideal-gas enthalpy,
// ideal-gas Gibbs energy, solid, liquid and gas enthalpy), heat capacities
// and entropies in kJ/(kmol K). Per mass a density is multiplied by the
// molecular weight (kg/m3) and an energy, heat capacity or entropy divided
// by it (kJ/kg, kJ/(kg K)). Pressures, viscosities, conductivities and the
// rest have no basis and are never converted.
#pragma once
#include "components/EquationEnums.h"

namespace pcreg {

// The power of the molecular weight that turns a molar value into a mass
// value: +1 for the densities, -1 for the molar energies, heat capacities
// and entropies, 0 for a property without a basis.
int MassBasisPower(int tdep);
// True when the property is shown per mole or per mass.
inline bool HasBasis(int tdep) {
    return MassBasisPower(tdep) != 0;
}
// True for the energies, heat capacities and entropies (TDep 4 to 7, 15, 21 to 27).
bool IsEnergyLike(int tdep);

// A molar value of the property as a mass value and back. The empty value
// stays empty; without a molecular weight (empty, zero or negative) a value
// that needs one becomes the empty value.
double MolarToMass(int tdep, double molar, double mw);
double MassToMolar(int tdep, double mass, double mw);
// The value shown: per mass when mass is set, else the molar value.
inline double Shown(int tdep, double molar, double mw, bool mass) {
    return mass ? MolarToMass(tdep, molar, mw) : molar;
}

// The name of a property from the TDep name table; empty outside it.
const char* PropertyName(int tdep);
// Host variable type of a property value by TDep, per mole or per mass;
// -32767 where the table has no entry.
int DataSetValueType(int tdep, bool mass);

}  // namespace pcreg
