// The composition tools of the fluid filter: conversions between mole, mass
// and liquid-volume bases and between fractions and flows, the composition
// simplex, and the lists of light library hydrocarbons and hypothetical
// components. Indexes are positions in the filtered list.
#include <algorithm>
#include <cmath>
#include <vector>

#include "diagrams/FluidFilter.h"

namespace {

constexpr double kEmpty = -32767.0;

bool IsFlow(int basis) {
    return basis >= MoleFlowBasis;
}

// The quantity of a basis: 0 moles, 1 mass, 2 liquid volume.
int Quantity(int basis) {
    return basis % 3;
}

double SumOf(const double* x, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += x[i];
    return s;
}

double SumOfSquares(const double* d, int n) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += d[i] * d[i];
    return s;
}

}  // namespace

void KovrinFluidFilter::SwitchBasisFromTo(double* x, double& total, ZtBasisType& from, ZtBasisType& to) {
    if (from == to || !x) return;
    if (from < MoleFractionBasis || from > LiquidVolumeFlowBasis || to < MoleFractionBasis ||
        to > LiquidVolumeFlowBasis)
        return;
    const int n = static_cast<int>(GetNumberOfComponents());
    for (int i = 0; i < n; ++i)
        if (x[i] == kEmpty) return;

    // A flow vector carries its own total.
    if (IsFlow(from)) {
        const double s = SumOf(x, n);
        if (total != kEmpty && std::fabs(total - s) > 1e-6) total = s;
    }

    if (Quantity(from) == Quantity(to)) {
        // Fractions and flows of one quantity differ by the total alone.
        if (total == kEmpty || total <= 1e-6) {
            to = from;
            return;
        }
        for (int i = 0; i < n; ++i) x[i] = IsFlow(to) ? x[i] * total : x[i] / total;
        from = to;
        return;
    }

    // Another quantity: per component mole <-> mass by the molecular weight,
    // mass <-> volume by the standard liquid density. A component without the
    // constant it needs refuses the conversion rather than poison the vector.
    std::vector<double> factor(static_cast<size_t>(n), 1.0);
    const int qf = Quantity(from), qt = Quantity(to);
    for (int i = 0; i < n; ++i) {
        const bool needMW = qf == 0 || qt == 0;
        const bool needDensity = qf == 2 || qt == 2;
        const double MW = needMW ? BasicProperty(i, FenwixEnums::MolecularWeight) : 1.0;
        const double rho = needDensity ? BasicProperty(i, FenwixEnums::StdLiquidDensity) : 1.0;
        if (!(MW > 0.0) || !(rho > 0.0)) {
            to = from;
            return;
        }
        double f = 1.0;
        if (qf == 0 && qt == 1) f = MW;
        if (qf == 1 && qt == 0) f = 1.0 / MW;
        if (qf == 1 && qt == 2) f = 1.0 / rho;
        if (qf == 2 && qt == 1) f = rho;
        if (qf == 0 && qt == 2) f = MW / rho;
        if (qf == 2 && qt == 0) f = rho / MW;
        factor[static_cast<size_t>(i)] = f;
    }
    for (int i = 0; i < n; ++i) x[i] *= factor[static_cast<size_t>(i)];
    const double s = SumOf(x, n);
    if (!IsFlow(to)) {
        if (s != 0.0) {
            for (int i = 0; i < n; ++i) x[i] /= s;
        } else if (!IsFlow(from) && total != kEmpty) {
            for (int i = 0; i < n; ++i) x[i] *= total;
        }
    }
    if (!IsFlow(from)) total = total == kEmpty ? s : total * s;
    from = to;
}

void KovrinFluidFilter::SwitchBasisFromTo(double* x, ZtBasisType& from, ZtBasisType& to) {
    if (from == to) return;
    double total = kEmpty;
    SwitchBasisFromTo(x, total, from, to);
}

bool KovrinFluidFilter::InComponentSpace(const double* x, double tol) {
    const int n = static_cast<int>(GetNumberOfComponents());
    if (n > 0 && !x) return false;
    for (int i = 0; i < n; ++i)
        if (x[i] < tol || x[i] > 1.0 - tol) return false;
    return true;
}

void KovrinFluidFilter::ZeroNegVals(int n, double* x) {
    if (!x || n <= 0) return;
    for (int i = 0; i < n; ++i)
        if (x[i] < 0.0) x[i] = 0.0;
    const double s = SumOf(x, n);
    if (s > 0.0)
        for (int i = 0; i < n; ++i) x[i] /= s;
}

double KovrinFluidFilter::DistanceToSpaceEdge(double* x, double* d, unsigned char project) {
    const int n = static_cast<int>(GetNumberOfComponents());
    // A point of one component has no direction to move in.
    if (n < 2 || !x || !d) return 0.0;
    const int m = n - 1;
    std::vector<double> y(static_cast<size_t>(n)), z(static_cast<size_t>(n));
    double sumX = 0.0;
    for (int i = 0; i < m; ++i) {
        y[i] = x[i];
        sumX += x[i];
    }
    y[m] = 1.0 - sumX;
    const double L2 = SumOfSquares(d, m);
    if (L2 < 1e-24) return 0.0;
    const double L = std::sqrt(L2);

    // A point outside the simplex is first moved onto it.
    if (!InComponentSpace(y.data(), 0.0)) {
        ZeroNegVals(n, y.data());
        for (int i = 0; i < m; ++i) x[i] = y[i];
    }

    double t = 1e30, s = 0.0;
    // The largest step along d before a fraction reaches zero; the direction
    // is bent off faces the point already lies on (or refused, unless
    // projecting) so that it never leaves the simplex.
    auto limits = [&]() {
        t = 1e30;
        s = 0.0;
        for (int i = 0; i < m; ++i) {
            s += d[i];
            if (d[i] <= -1e-12) t = std::min(t, -y[i] / d[i]);
        }
    };
    bool left = false;
    for (int pass = 0; pass < 2 * n + 1; ++pass) {
        for (int i = 0; i < m; ++i) {
            if (d[i] < 0.0 && std::fabs(y[i]) < 1e-12) {
                if (!project && std::fabs(d[i]) > 1e-6 * L) return 0.0;
                d[i] = 0.0;
                if (SumOfSquares(d, m) < 1e-24) return 0.0;
            }
        }
        limits();
        // The last fraction does not decrease, or is not at zero.
        if (s <= 0.0 || std::fabs(y[m]) >= 1e-12) {
            left = true;
            break;
        }
        if (!project && std::fabs(s) > 1e-6 * L) return 0.0;
        for (int i = 0; i < m; ++i) d[i] -= s / m;
        if (SumOfSquares(d, m) < 1e-24) return 0.0;
        const double s2 = SumOf(d, m);
        if (s2 > 0.0)
            for (int i = 0; i < m; ++i) d[i] -= std::max(s2, 1e-12) / m;
    }
    // Out of passes: the limits of the direction as last bent.
    if (!left) limits();
    if (s >= 1e-12) t = std::min(t, y[m] / s);

    if (t > 1e-12 && t < 1e30) {
        double sumZ = 0.0;
        for (int i = 0; i < m; ++i) {
            z[i] = y[i] + t * d[i];
            sumZ += z[i];
        }
        z[m] = 1.0 - sumZ;
        if (!InComponentSpace(z.data(), 0.0)) {
            ZeroNegVals(n, z.data());
            for (int i = 0; i < m; ++i) d[i] = (z[i] - y[i]) / t;
        }
    }
    return t;
}

// ---------------------------------------------------------------------------
// Hydrocarbons and hypothetical components

int KovrinFluidFilter::NumberOfLibraryHydrocarbon(double maxBoil) {
    int count = 0;
    const int n = static_cast<int>(GetNumberOfComponents());
    for (int i = 0; i < n; ++i) {
        const double boil = BasicProperty(i, FenwixEnums::NormalBoilingPoint);
        if (!IsComponentHypo(i) && CompoundFamily(i) == 0 && boil != kEmpty && boil < maxBoil) ++count;
    }
    return count;
}

void KovrinFluidFilter::CreateNonHypoHCList(int* out, double maxBoil) {
    if (!out) return;
    const int n = static_cast<int>(GetNumberOfComponents());
    int k = 0;
    for (int i = 0; i < n; ++i) {
        const double boil = BasicProperty(i, FenwixEnums::NormalBoilingPoint);
        if (!IsComponentHypo(i) && CompoundFamily(i) == 0 && boil != kEmpty && boil < maxBoil) out[k++] = i;
    }
}

int KovrinFluidFilter::NumberOfHypos() {
    int count = 0;
    const int n = static_cast<int>(GetNumberOfComponents());
    for (int i = 0; i < n; ++i)
        if (IsComponentHypo(i)) ++count;
    return count;
}

void KovrinFluidFilter::CreateHypoList(int* out) {
    if (!out) return;
    const int n = static_cast<int>(GetNumberOfComponents());
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (IsComponentHypo(i)) out[k++] = i;
}

double KovrinFluidFilter::LightHypoNBP(int, int*) {
    double lightest = 10000.0;
    const int n = static_cast<int>(GetNumberOfComponents());
    for (int i = 0; i < n; ++i) {
        if (!IsComponentHypo(i)) continue;
        const double boil = BasicProperty(i, FenwixEnums::NormalBoilingPoint);
        if (boil != kEmpty) lightest = std::min(lightest, boil);
    }
    return lightest;
}
