// Acetonitrile (1) and nitromethane (2) with the Antoine equations of Smith,
// Van Ness and Abbott, Introduction to Chemical Engineering Thermodynamics,
// Example 10.1: ln P/kPa = A - B/(t + C), t in C. The databank's
// three-constant form ln P = c0 + c1/(T + c2) takes c1 = -B and
// c2 = C - 273.15 with T in K; the first two components of the list get them.
#pragma once
#include <gtest/gtest.h>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"

namespace textbook {

constexpr long kAcetonitrile = 590, kNitromethane = 594;

inline void UseExampleAntoine(ComponentList* list) {
    using namespace FenwixEnums;
    const double antoine[2][3] = {{14.2724, 2945.47, 224.00}, {14.2043, 2972.64, 209.00}};
    ASSERT_NE(list, nullptr);
    ASSERT_GE(list->NC(), 2u);
    for (int n = 0; n < 2; ++n) {
        ComponentInfo* c = (*list)[n]->GetComponent();
        ASSERT_EQ(c->EquationGetEQType(VapourPressure), Anto3);
        const double coef[6] = {antoine[n][0], -antoine[n][1], antoine[n][2] - 273.15, 0.0, 0.0, 0.0};
        for (int i = 0; i < 6; ++i) c->EquationPutCoef(VapourPressure, i, coef[i], static_cast<PropertyStatus>(2));
    }
}

}  // namespace textbook
