// The largest value of a function of one variable over [a, b] by golden-
// section search, down to a bracket narrower than tol: for a function with
// one maximum there (a bubble curve's pressure over T near its cricondenbar,
// a dew curve's temperature over P near its cricondentherm).
#pragma once

#include <algorithm>
#include <cmath>

namespace support {

template <class F>
double GoldenSectionMax(F&& f, double a, double b, double tol) {
    const double g = 0.5 * (std::sqrt(5.0) - 1.0);
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = f(x1), f2 = f(x2);
    while (b - a > tol) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = f(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = f(x2);
        }
    }
    return std::max(f1, f2);
}

}  // namespace support
