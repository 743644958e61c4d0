// Rackett liquid volume of a mixture with Z_RA from the acentric factor
// (Z_RA = 0.29056 - 0.08775 w): V = R sum(x Tc/Pc) Z_RA^(1 + (1 - Trm)^(2/7)).
#pragma once
#include "framework/Property.h"

class ComponentInfo;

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

// The Rackett volume with each component's own Z_RA (Spencer and Danner):
// the Z_RA at which the expression meets the component's saturated liquid
// density equation at 298.15 K (at its normal boiling point when 298.15 K
// lies outside the equation's range or above 0.95 Tc), the acentric-factor
// value for a component without a usable density equation. Mixed as above.
class RackettLiquidVolume : public Property {
public:
    explicit RackettLiquidVolume(RegProp* reg) : Property(reg) {}
    double Calc(PropertyInfo* info) override;
    // Z_RA of one component, -32767.0 without its critical constants.
    static double ComponentZra(ComponentInfo* c);
};

// The reciprocal of that volume (kmol/m3).
class RackettLiquidDensity : public RackettLiquidVolume {
public:
    explicit RackettLiquidDensity(RegProp* reg) : RackettLiquidVolume(reg) {}
    double Calc(PropertyInfo* info) override;
};
