// Acetonitrile (1) and nitromethane (2) with the Antoine equations of Smith,
// Van Ness and Abbott, Introduction to Chemical Engineering Thermodynamics,
// Example 10.1: ln P/kPa = A - B/(t + C), t in C. The databank's
// three-constant form ln P = c0 + c1/(T + c2) takes c1 = -B and
// c2 = C - 273.15 with T in K.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"

namespace textbook {

constexpr long kAcetonitrile = 590, kNitromethane = 594;

// A, B and C of acetonitrile and nitromethane, Example 10.1.
constexpr double kAntoine[2][3] = {{14.2724, 2945.47, 224.00}, {14.2043, 2972.64, 209.00}};

// Vapour pressure (kPa) of component i (0 acetonitrile, 1 nitromethane) at T (K).
inline double ExamplePsat(int i, double T) {
    return std::exp(kAntoine[i][0] - kAntoine[i][1] / (T - 273.15 + kAntoine[i][2]));
}

// Writes ln P/kPa = A - B/(t + C), t in C, as the component's three-constant
// vapour pressure equation (in place of the databank's, whatever its shape).
inline void PutAntoine(ComponentInfo* c, double A, double B, double C) {
    using namespace FenwixEnums;
    const double coef[6] = {A, -B, C - 273.15, 0.0, 0.0, 0.0};
    if (c->EquationGetEQType(VapourPressure) != Anto3) c->ChangeEquation(VapourPressure, Anto3);
    c->EquationPutXYShape(VapourPressure, 1, Xvar);
    c->EquationPutXYShape(VapourPressure, 0, LnX);
    ASSERT_EQ(c->EquationGetEQType(VapourPressure), Anto3);
    for (int i = 0; i < 6; ++i)
        c->EquationPutCoef(VapourPressure, i, coef[i], static_cast<PropertyStatus>(2));
}

// Gives the components at first and second of the list the equations of
// acetonitrile and nitromethane.
inline void UseExampleAntoine(ComponentList* list, int first = 0, int second = 1) {
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->NC(), static_cast<unsigned>(std::max(first, second)));
    const int at[2] = {first, second};
    for (int n = 0; n < 2; ++n) {
        PutAntoine((*list)[at[n]]->GetComponent(), kAntoine[n][0], kAntoine[n][1], kAntoine[n][2]);
        if (::testing::Test::HasFatalFailure()) return;
    }
}

}  // namespace textbook
