#include "calvex/PropertyIds.h"

#include <iterator>

using namespace FenwixEnums;

namespace calvex {
namespace {

struct PropertyIdEntry {
    const char* name;
    int major;  // a MajorProperty, or -1
    bool vector;
};

// The library's framework names of its major properties first, then the
// state and flash names. Order fixes the ids: never reorder, only append.
constexpr PropertyIdEntry kTable[] = {
    {"MolecularWeight", MoleWeight, false},
    {"MassFraction", MassFrac, true},
    {"MolarVolume", Volume, false},
    {"ZFactor", Zfactor, false},
    {"MolarDensity", Density, false},
    {"Enthalpy", Enthalpy, false},
    {"Entropy", Entropy, false},
    {"Cp", Cp, false},
    {"Cv", Cv, false},
    {"Gibbs", Gibbs, false},
    {"Helmholtz", Helmholtz, false},
    {"InternalEnergy", Internal, false},
    {"LnFugacity", LnFugacity, true},
    {"Viscosity", Viscosity, false},
    {"ThermalConductivity", Conductivity, false},
    {"SurfaceTension", SurfaceTension, false},
    {"LnFugacityCoeff", LnFugCoeff, true},
    {"LnActivityCoeff", LnActCoeff, true},
    {"LnStdFugacity", LnStdFugacity, true},
    {"ExcessEnthalpy", ExcessEnthalpy, false},
    {"ExcessGibbs", ExcessGibbs, false},
    {"Pressure", -1, false},
    {"Temperature", -1, false},
    {"PhaseFraction", -1, false},
    {"StablePhaseCriterion", -1, false},
    {"Volume", Volume, false},
    {"Density", Density, false},
    {"MoleWeight", MoleWeight, false},
    {"StdLiqVolume", StdLiqVolume, false},
    {"KValue", KValue, true},
};

const PropertyIdEntry* Entry(LONG id) {
    const LONG i = id - kFirstPropertyId;
    if (i < 0 || i >= static_cast<LONG>(std::size(kTable))) return nullptr;
    return &kTable[i];
}

}  // namespace

LONG FindPropertyId(const std::string& name) {
    for (size_t i = 0; i < std::size(kTable); ++i)
        if (name == kTable[i].name) return kFirstPropertyId + static_cast<LONG>(i);
    return -1;
}

const char* PropertyIdName(LONG id) {
    const PropertyIdEntry* e = Entry(id);
    return e ? e->name : nullptr;
}

bool PropertyIdMajor(LONG id, MajorProperty& property) {
    const PropertyIdEntry* e = Entry(id);
    if (!e || e->major < 0) return false;
    property = static_cast<MajorProperty>(e->major);
    return true;
}

bool IsVectorPropertyId(LONG id) {
    const PropertyIdEntry* e = Entry(id);
    return e && e->vector;
}

}  // namespace calvex
