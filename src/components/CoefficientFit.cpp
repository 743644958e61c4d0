#include "components/CoefficientFit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "components/EquationProperty.h"
#include "framework/Optimizer.h"
#include "framework/SingularValueDecomposition.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = EquationProperty::kEmpty;
constexpr double R = 8.314;  // kJ/(kmol K), as in the Ppds12 shape

// Minimiser settings of the non-linear fit.
constexpr double kOptimizerTolerance = 1e-7;
constexpr int kOptimizerIterations = 100;
constexpr double kOptimizerStep = 0.01;
// A free coefficient this small or unset starts the minimiser from 0.25.
constexpr double kTinyCoefficient = 1e-25;
constexpr double kStartValue = 0.25;

bool IsEmpty(double v) {
    return v == kEmpty;
}

// x^e, with a non-integer power of an x in (-1e-10, 0] taken as 0.
double Pow(double x, double e) {
    if (e != std::floor(e) && x > -1e-10 && x <= 0.0) return 0.0;
    return std::pow(x, e);
}

// Whether x lies in the domain of a linear shape's basis.
bool InShapeDomain(int code, double x, const double* c) {
    switch (code) {
        case Poly2:
        case Anto1:
        case Anto2:
        case Kfac4:
        case Anto3:
            return x > 0.0;
        case Poly3:
            return x * x * x - c[4] > 0.0;
        case Wtsn1:
            return 1.0 - x > 0.0;
        case Kfac2:
        case DiSV1:
            return x != 0.0;
        // Every Wagner term is divided by x: x = 0 is excluded as well.
        case Wgnr1:
            return x > 0.0 && x <= 1.0;
        case Ppds1:
        case Ppds16:
            return x != 1.0;
        default:
            return true;
    }
}

// The basis terms of a linear shape at x, in coefficient order; c holds the
// values of the shape's fixed coefficients. False for a shape without a
// least-squares basis.
bool Basis(int code, double x, const double* c, int nCoef, std::vector<double>& row) {
    std::vector<double> t;
    switch (code) {
        case Poly1:
        case Poly4: {
            double p = 1.0;
            for (int i = 0; i < nCoef; ++i, p *= x) t.push_back(p);
            break;
        }
        case Poly2:
            t = {1.0, 1.0 / x, plat::SafeLn(x), x, x * x};
            break;
        case Poly3:
            t = {1.0, x, x * x, plat::SafeLn(x * x * x - c[4]), 0.0};
            break;
        case Anto1:
            t = {1.0, 1.0 / x, plat::SafeLn(x), Pow(x, c[4]), 0.0};
            break;
        case Anto2:
            t = {1.0, 1.0 / x, plat::SafeLn(x) / std::log(10.0), Pow(x, c[4]), 0.0};
            break;
        case Wtsn1: {
            const double L = plat::SafeLn(1.0 - x);
            t = {1.0, L, x * L, x * x * L, x * x * x * L};
            break;
        }
        case Kfac2:
            t = {1.0, 1.0 / x, 1.0 / (x * x), 1.0 / (x * x * x), 1.0 / (x * x * x * x)};
            break;
        case Kfac4:
            t = {1.0, 1.0 / x, plat::SafeLn(x), x * x, x * x * x};
            break;
        case Wgnr1: {
            const double u = 1.0 - x;
            t = {u / x, Pow(u, 1.5) / x, u * u * u / x, u * u * u * u / x};
            break;
        }
        case DiSV1:
            t = {1.0, 1.0 / x, 1.0 / (x * x * x), std::pow(x, -8.0), std::pow(x, -9.0)};
            break;
        case Ppds1: {
            const double d = 1.0 - x;
            t = {x / d, Pow(x, 1.5) / d, x * x * x / d, std::pow(x, 6.0) / d};
            break;
        }
        case Ppds10:
            t = {1.0, Pow(x, 0.35), Pow(x, 2.0 / 3.0), x, Pow(x, 4.0 / 3.0)};
            break;
        case Ppds12:
            t = {R * x, R * x * x, R * x * x * x, R * std::pow(x, 6.0), R * std::pow(x, 18.0)};
            break;
        case Ppds16: {
            const double d = 1.0 - x;
            t = {x / d, Pow(x, 1.5) / d, Pow(x, 2.5) / d, std::pow(x, 5.0) / d};
            break;
        }
        case Anto3:
            t = {1.0, 1.0 / (x + c[2]), 0.0, plat::SafeLn(x), Pow(x, c[5]), 0.0};
            break;
        default:
            return false;
    }
    row.assign(static_cast<size_t>(nCoef), 0.0);
    for (int i = 0; i < nCoef && i < static_cast<int>(t.size()); ++i) row[static_cast<size_t>(i)] = t[i];
    return true;
}

}  // namespace

double QuarnNonLinearPropertyOF::Evaluate() {
    EquationProperty& eq = *m_equation;
    double sum = 0.0;
    for (int i = 0; i < eq.NumberData(); ++i) {
        const size_t k = static_cast<size_t>(i);
        const double e = eq.Evaluate(eq.DataT()[k], eq.DataP()[k]) - eq.DataValue()[k];
        sum += eq.DataWeight()[k] * e * e;
    }
    return sum;
}

void EquationProperty::FitCoefficients(bool* fixed, double* coefficients) {
    m_fitConverged = true;
    if (!coefficients || m_nCoef < 1) return;
    std::unique_ptr<bool[]> freeFlags;
    if (!fixed) {
        freeFlags.reset(new bool[static_cast<size_t>(m_nCoef)]());
        fixed = freeFlags.get();
    }
    if (m_shape->Linear()) {
        FitLinear(fixed, coefficients);
    } else {
        FitNonLinear(fixed, coefficients);
    }
}

void EquationProperty::FitNonLinear(bool* fixed, double* coefficients) {
    std::vector<double*> variables;
    for (int i = 0; i < m_nCoef; ++i) {
        if (fixed[i]) continue;
        const double c = m_coefficients[static_cast<size_t>(i)];
        if (IsEmpty(c) || std::fabs(c) < kTinyCoefficient) PutCoefficient(i, kStartValue);
        variables.push_back(&m_coefficients[static_cast<size_t>(i)]);
    }
    // Quot2 is constant above x = C: start C no lower than the middle of the data.
    if (GetEQType() == Quot2 && m_nCoef > 2 && !fixed[2] && m_nData > 0) {
        m_Xtransform->SetQ(m_dataP.front());
        const double first = m_Xtransform->Forward(m_dataT.front());
        m_Xtransform->SetQ(m_dataP.back());
        const double last = m_Xtransform->Forward(m_dataT.back());
        const double mid = (first + last) / 2.0;
        if (mid > m_coefficients[2]) PutCoefficient(2, mid);
    }
    if (!variables.empty()) {
        QuarnNonLinearPropertyOF objective(this);
        Optimizer optimizer(static_cast<int>(variables.size()), variables.data(), kOptimizerTolerance,
                            kOptimizerIterations, kOptimizerStep, &objective);
        optimizer.Optimize(false);
        m_fitConverged = optimizer.Converged();
    }
    for (int i = 0; i < m_nCoef; ++i) coefficients[i] = m_coefficients[static_cast<size_t>(i)];
}

void EquationProperty::FitLinear(bool* fixed, double* c) {
    const int code = GetEQType();
    const int n = m_nCoef;
    // The shape's own fixed coefficients.
    auto fix = [&](int i, double ifEmpty) {
        if (i >= n) return;
        fixed[i] = true;
        if (IsEmpty(c[i])) c[i] = ifEmpty;
    };
    if (code == Poly3 && n > 4) fix(4, 0.0);
    if (code == Anto1 || code == Anto2) fix(4, 2.0);
    if (code == Anto3) {
        fix(5, 2.0);
        fix(2, 0.0);
    }
    // The basis reads the fixed coefficients c2, c4, c5; a short equation reads them as 0.
    std::vector<double> cb(std::max(n, 6), 0.0);
    for (int i = 0; i < n; ++i) cb[static_cast<size_t>(i)] = IsEmpty(c[i]) ? 0.0 : c[i];

    // Rows from the data points.
    std::vector<std::vector<double>> A;
    std::vector<double> b, sigma;
    std::vector<double> row;
    const int xCode = GetXYShape(1), yCode = GetXYShape(0);
    for (int k = 0; k < m_nData; ++k) {
        const size_t s = static_cast<size_t>(k);
        const double T = m_dataT[s], v = m_dataValue[s], P = m_dataP[s], w = m_dataWeight[s];
        if ((IsEmpty(T) && IsEmpty(v) && IsEmpty(P)) || w <= 0.0) continue;
        if (m_Xtransform->CheckXYDomain(xCode, m_coefficients, m_Xpower, T, P, kEmpty) != 0) return;
        if (m_Ytransform->CheckXYDomain(yCode, m_coefficients, m_Ypower, v, P, T) != 0) return;
        m_Xtransform->SetQ(P);
        m_Ytransform->SetQ(P);
        const double x = m_Xtransform->Forward(T);
        const double y = m_Ytransform->Forward(v);
        if (IsEmpty(x) || !std::isfinite(x) || !std::isfinite(y)) return;
        if (!InShapeDomain(code, x, cb.data())) return;
        if (!Basis(code, x, cb.data(), n, row)) return;
        for (double a : row) {
            if (!std::isfinite(a)) return;
        }
        A.push_back(row);
        b.push_back(y);
        sigma.push_back(1.0 / w);
    }
    if (A.empty()) return;

    // Free coefficients whose column vanishes in every row cannot be fitted.
    std::vector<int> freeIndex;
    for (int i = 0; i < n; ++i) {
        if (fixed[i]) continue;
        bool zero = true;
        for (const auto& r : A) zero = zero && r[static_cast<size_t>(i)] == 0.0;
        if (zero) {
            fixed[i] = true;
        } else {
            freeIndex.push_back(i);
        }
    }
    // Fixed coefficients move to the right-hand side. Wtsn1 carries ln A in
    // its first column, so a fixed A enters as ln A.
    for (int i = 0; i < n; ++i) {
        if (!fixed[i]) continue;
        if (IsEmpty(c[i])) c[i] = 0.0;
        if (c[i] == 0.0) continue;
        const double term = (code == Wtsn1 && i == 0) ? plat::SafeLn(c[i]) : c[i];
        for (size_t r = 0; r < A.size(); ++r) b[r] -= term * A[r][static_cast<size_t>(i)];
    }
    const int nFree = static_cast<int>(freeIndex.size());
    if (nFree == 0) return;

    // The free columns packed to the left; zero rows up to a square system.
    int m = static_cast<int>(A.size());
    std::vector<std::vector<double>> packed;
    for (const auto& r : A) {
        std::vector<double> p;
        for (int i : freeIndex) p.push_back(r[static_cast<size_t>(i)]);
        packed.push_back(p);
    }
    while (m < nFree) {
        packed.emplace_back(static_cast<size_t>(nFree), 0.0);
        b.push_back(0.0);
        sigma.push_back(1.0);
        ++m;
    }
    std::vector<double*> rows;
    for (auto& r : packed) rows.push_back(r.data());
    std::vector<double> x(static_cast<size_t>(nFree), kEmpty);
    SingularValueDecomposition svd(m, nFree);
    const double chi2 = svd.LinearLeastSquare(m, nFree, x.data(), b.data(), rows.data(), sigma.data());
    if (IsEmpty(chi2)) return;
    for (int j = 0; j < nFree; ++j) c[freeIndex[static_cast<size_t>(j)]] = x[static_cast<size_t>(j)];
    if (code == Wtsn1 && !fixed[0]) c[0] = plat::SafeExp(c[0]);
}
