// A character plot of three-component compositions: a point (a, b) holds the
// fractions of components 0 and 1; component 0 is the top corner, component 1
// the bottom left and component 2 the bottom right of the triangle.
#pragma once
#include "bramcore/LinePlot.h"

class TernaryLinePlot : public LinePlot {
public:
    TernaryLinePlot(int rows, int cols);

    // Points more than 1e-6 outside the composition triangle are skipped.
    void Execute(QnDebugOut* out) const override;

protected:
    bool IsTernary() const override { return true; }
};
