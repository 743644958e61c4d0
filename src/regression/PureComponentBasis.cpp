#include "regression/PureComponentBasis.h"

#include "nexum/Variables.h"

namespace pcreg {

int MassBasisPower(int tdep) {
    switch (tdep) {
        case FenwixEnums::SolidDensity:
        case FenwixEnums::LiquidDensity:
        case FenwixEnums::GasDensity:
            return 1;
        default:
            return IsEnergyLike(tdep) ? -1 : 0;
    }
}

bool IsEnergyLike(int tdep) {
    return (tdep >= FenwixEnums::EnthalpyOfVapourization && tdep <= FenwixEnums::IdealGasEnthalpy) ||
           tdep == FenwixEnums::IdealGasGibbsFreeEnergy ||
           (tdep >= FenwixEnums::SolidEnthalpy && tdep <= FenwixEnums::GasHeatCapacity);
}

namespace {
bool UsableMW(double mw) {
    return !plat::IsEmptyValue(mw) && mw > 0.0;
}
}  // namespace

double MolarToMass(int tdep, double molar, double mw) {
    const int power = MassBasisPower(tdep);
    if (power == 0 || plat::IsEmptyValue(molar)) return molar;
    if (!UsableMW(mw)) return plat::kEmptyValue;
    return power > 0 ? molar * mw : molar / mw;
}

double MassToMolar(int tdep, double mass, double mw) {
    const int power = MassBasisPower(tdep);
    if (power == 0 || plat::IsEmptyValue(mass)) return mass;
    if (!UsableMW(mw)) return plat::kEmptyValue;
    return power > 0 ? mass / mw : mass * mw;
}

const char* PropertyName(int tdep) {
    const char* name = FenwixEnums::TDepName(tdep);
    return name ? name : "";
}

int DataSetValueType(int tdep, bool mass) {
    // Molar types by TDep 0 to 32: 1001 molar density, 2 pressure, 7 molar
    // energy, 8 molar entropy, 1000 molar heat capacity, 1007 conductivity,
    // 1008 viscosity, 1010 surface tension, 106 a plain number.
    static const int kMolar[FenwixEnums::TDepCount] = {
        1001, 1001, 2,    2,   7,   1000, 1000, 7, 106, 1008, 1008, 1007, 1007, 1010, plat::kEmptyInt,
        7,    1001, 1007, 106, 106, 106,  7,    7, 7,   8,    8,    8,    1000, 106,  106,
        106,  106,  106};
    if (tdep < 0 || tdep >= FenwixEnums::TDepCount) return plat::kEmptyInt;
    const int type = kMolar[tdep];
    if (!mass) return type;
    switch (type) {
        case 7:
            return 1018;
        case 8:
            return 1019;
        case 1000:
            return 1011;
        case 1001:
            return 1012;
        default:
            return type;
    }
}

}  // namespace pcreg
