// The refusal of a value the host gives to a regression variable: the
// message "SpecRange", from the object, with the variable's path, the value
// as the host shows it and the range the variable takes (in the host's
// units). The caller keeps what the variable held.
#pragma once
#include "nexum/HostRange.h"
#include "nexum/Text.h"
#include "nexum/Variables.h"
#include "nexum/Viewable.h"

namespace regression {

// Largest magnitude an interaction parameter or a fitted coefficient given
// by the host may have: far beyond any model's parameters, it keeps out
// numbers whose exponentials and products overflow.
constexpr double kMaxParameterMagnitude = 1e10;
// Highest temperature (K) and pressure (kPa) of a measured point.
using plat::kMaxPressureKPa;
using plat::kMaxTemperatureK;
// Largest magnitude of any other measured value (energies, densities,
// activity coefficients, standard deviations).
constexpr double kMaxMeasuredMagnitude = 1e12;
constexpr double kCelsiusOffset = 273.15;

// Reported by the object that refuses the value, as every host variable's
// refusal is.
inline void RefuseValue(const Viewable& object, const VarDescription& vd, double shown, const char* range) {
    plat::RefuseHostValue(object, vd, shown, Text(range));
}

// The host's integer choice of a number: a whole, finite number from lo to
// hi; false (choice untouched) otherwise.
inline bool ChoiceIn(double v, int lo, int hi, int& choice) {
    if (!plat::HostRange::Whole(lo, hi).Holds(v)) return false;
    choice = static_cast<int>(v);
    return true;
}

// ChoiceIn, with the refusal said when v is not a choice from lo to hi.
inline bool AcceptChoice(const Viewable& object, const VarDescription& vd, double v, int lo, int hi,
                         const char* range, int& choice) {
    if (ChoiceIn(v, lo, hi, choice)) return true;
    RefuseValue(object, vd, v, range);
    return false;
}

}  // namespace regression
