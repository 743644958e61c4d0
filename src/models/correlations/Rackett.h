// Rackett liquid volume of a mixture with Z_RA from the acentric factor
// (Z_RA = 0.29056 - 0.08775 w): V = R sum(x Tc/Pc) Z_RA^(1 + (1 - Trm)^(2/7)).
#pragma once
#include "framework/Property.h"

// Molar volume (m3/kmol); -32767.0 at or above the pseudo-reduced
// temperature 1, where the expression has no real value.
class ZraMolarVolume : public Property {
public:
    explicit ZraMolarVolume(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
};

// sum x_i MW_i over the Rackett volume (kg/m3); -32767.0 where the volume is.
class ZraMassDensity : public ZraMolarVolume {
public:
    explicit ZraMassDensity(RegProp* reg) : ZraMolarVolume(reg) {}
    double Calc(PropertyInfo* info) override;
};

// The reciprocal of the Rackett volume, the liquid molar density (kmol/m3);
// -32767.0 where the volume is.
class ZraMolarDensity : public ZraMolarVolume {
public:
    explicit ZraMolarDensity(RegProp* reg) : ZraMolarVolume(reg) {}
    double Calc(PropertyInfo* info) override;
};
