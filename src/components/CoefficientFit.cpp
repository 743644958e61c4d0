#include "components/CoefficientFit.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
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
bool Basis(int code, double x, const double* c, int nCoef, std::vector<double>& row, int* terms = nullptr) {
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
    if (terms) *terms = static_cast<int>(t.size());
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
    m_fitHeld.clear();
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

namespace {

// The coefficients of a linear shape that enter it non-linearly: Poly3's
// offset under the logarithm, the exponent of Anto1 and Anto2, and Anto3's
// Antoine offset C and exponent F. Each with the value it takes when it is
// held and has none.
struct NonLinearCoefficient {
    int index;
    double ifEmpty;
};

std::vector<NonLinearCoefficient> NonLinearCoefficients(int code) {
    switch (code) {
        case Poly3:
            return {{4, 0.0}};
        case Anto1:
        case Anto2:
            return {{4, 2.0}};
        case Anto3:
            return {{2, 0.0}, {5, 2.0}};
        default:
            return {};
    }
}

// ln chi^2 of the linear solve at the non-linear coefficients the minimiser
// tries. A trial outside the shape's domain (an Antoine offset that puts a
// pole among the points) is worse than any point inside it.
class ProjectedLinearOF : public ObjectiveFunction {
public:
    ProjectedLinearOF(EquationProperty* eq, const bool* fixed, std::vector<double> c,
                      std::vector<int> searched, std::vector<double>* trial)
        : m_eq(eq), m_fixed(fixed), m_c(std::move(c)), m_searched(std::move(searched)), m_trial(trial) {}
    double Evaluate() override;

private:
    EquationProperty* m_eq;
    const bool* m_fixed;
    std::vector<double> m_c;
    std::vector<int> m_searched;
    std::vector<double>* m_trial;
};

constexpr double kOutsideDomain = 1e100;
// The search of a linear shape's non-linear coefficients: one or two
// variables whose trials each cost one small linear solve, and an objective
// that is flat along them where the points span a narrow range (an Antoine
// offset), so it is searched to a tighter tolerance than a whole fit.
constexpr double kProjectionTolerance = 1e-11;
constexpr int kProjectionIterations = 400;

}  // namespace

// The minimiser's line search counts an objective below 1e-10 as settled,
// and the sum of squares of a good fit in ln P lies there: it searches the
// logarithm, which has the same minimum and keeps its resolution.
double ProjectedLinearOF::Evaluate() {
    std::vector<double> c = m_c;
    for (size_t k = 0; k < m_searched.size(); ++k) c[static_cast<size_t>(m_searched[k])] = (*m_trial)[k];
    const double chi2 = m_eq->ProjectedChi2(m_fixed, c.data());
    return IsEmpty(chi2) || !std::isfinite(chi2) ? kOutsideDomain : std::log(chi2 + 1e-300);
}

double EquationProperty::ProjectedChi2(const bool* fixed, double* c) {
    // An Antoine offset must keep T + C above 0 at every point.
    if (GetEQType() == Anto3 && m_nCoef > 2 && !IsEmpty(c[2])) {
        for (int k = 0; k < m_nData; ++k) {
            const size_t s = static_cast<size_t>(k);
            if (m_dataWeight[s] <= 0.0 || IsEmpty(m_dataT[s])) continue;
            m_Xtransform->SetQ(m_dataP[s]);
            const double x = m_Xtransform->Forward(m_dataT[s]);
            if (IsEmpty(x) || !(x + c[2] > 0.0)) return kEmpty;
        }
    }
    return SolveLinear(fixed, c, nullptr);
}

void EquationProperty::FitLinear(bool* fixed, double* c) {
    const int code = GetEQType();
    const int n = m_nCoef;
    // A non-linear coefficient that is held keeps its value (the shape's
    // default when it has none); one that is to be fitted is searched by the
    // minimiser, with the linear coefficients solved in closed form at every
    // trial (variable projection), from its present value.
    std::vector<int> searched;
    std::vector<double> trial, defaults;
    for (const NonLinearCoefficient& k : NonLinearCoefficients(code)) {
        if (k.index >= n) continue;
        const size_t i = static_cast<size_t>(k.index);
        if (fixed[i]) {
            if (IsEmpty(c[i])) c[i] = k.ifEmpty;
            continue;
        }
        const double now = m_coefficients[i];
        c[i] = IsEmpty(now) ? k.ifEmpty : now;
        fixed[i] = true;  // for the linear solves; searched below
        searched.push_back(k.index);
        trial.push_back(c[i]);
        defaults.push_back(k.ifEmpty);
    }
    std::vector<double> start(c, c + n);
    // A start outside the shape's domain (an Antoine offset with its pole
    // among the points) gives way to the shape's own start.
    const auto outside = [&]() { return IsEmpty(ProjectedChi2(fixed, std::vector<double>(start).data())); };
    if (!searched.empty() && outside())
        for (size_t k = 0; k < searched.size(); ++k)
            start[static_cast<size_t>(searched[k])] = c[searched[k]] = trial[k] = defaults[k];
    if (!searched.empty() && outside()) {
        // The points lie outside the shape's domain at the start already:
        // there is nothing to search, and nothing is solved.
        m_fitConverged = false;
        for (int i : searched) fixed[i] = false;
        return;
    }
    if (!searched.empty()) {
        // The linear solves read the flags and do not change them.
        ProjectedLinearOF objective(this, fixed, start, searched, &trial);
        std::vector<double*> variables;
        for (double& t : trial) variables.push_back(&t);
        Optimizer optimizer(static_cast<int>(variables.size()), variables.data(), kProjectionTolerance,
                            kProjectionIterations, kOptimizerStep, &objective);
        optimizer.Optimize(false);
        m_fitConverged = optimizer.Converged() && optimizer.Value() < kOutsideDomain;
        for (size_t k = 0; k < searched.size(); ++k) c[searched[k]] = trial[k];
    }
    if (IsEmpty(SolveLinear(fixed, c, &m_fitHeld)) && !searched.empty()) m_fitConverged = false;
    // The searched coefficients were fitted: they are free again for the caller.
    for (int i : searched) fixed[i] = false;
}

double EquationProperty::SolveLinear(const bool* fixedIn, double* c, std::vector<int>* held) {
    const int code = GetEQType();
    const int n = m_nCoef;
    std::vector<char> fixed(fixedIn, fixedIn + n);
    // The basis reads the fixed coefficients c2, c4, c5; a short equation reads them as 0.
    std::vector<double> cb(std::max(n, 6), 0.0);
    for (int i = 0; i < n; ++i) cb[static_cast<size_t>(i)] = IsEmpty(c[i]) ? 0.0 : c[i];

    // Rows from the data points.
    std::vector<std::vector<double>> A;
    std::vector<double> b, sigma;
    std::vector<double> row;
    int terms = n;  // the coefficients the shape has; those after them it does not use
    const int xCode = GetXYShape(1), yCode = GetXYShape(0);
    for (int k = 0; k < m_nData; ++k) {
        const size_t s = static_cast<size_t>(k);
        const double T = m_dataT[s], v = m_dataValue[s], P = m_dataP[s], w = m_dataWeight[s];
        if ((IsEmpty(T) && IsEmpty(v) && IsEmpty(P)) || w <= 0.0) continue;
        if (m_Xtransform->CheckXYDomain(xCode, m_coefficients, m_Xpower, T, P, kEmpty) != 0) return kEmpty;
        if (m_Ytransform->CheckXYDomain(yCode, m_coefficients, m_Ypower, v, P, T) != 0) return kEmpty;
        m_Xtransform->SetQ(P);
        m_Ytransform->SetQ(P);
        const double x = m_Xtransform->Forward(T);
        const double y = m_Ytransform->Forward(v);
        if (IsEmpty(x) || !std::isfinite(x) || !std::isfinite(y)) return kEmpty;
        if (!InShapeDomain(code, x, cb.data())) return kEmpty;
        if (!Basis(code, x, cb.data(), n, row, &terms)) return kEmpty;
        for (double a : row) {
            if (!std::isfinite(a)) return kEmpty;
        }
        A.push_back(row);
        b.push_back(y);
        sigma.push_back(1.0 / w);
    }
    if (A.empty()) return kEmpty;

    // A free coefficient whose column vanishes in every row is not fitted:
    // it keeps its value (0 when it has none), and the caller is told unless
    // the shape has no such coefficient (a Kfac2 equation of six places uses
    // five): that one is 0.
    std::vector<int> freeIndex;
    for (int i = 0; i < n; ++i) {
        if (fixed[static_cast<size_t>(i)]) continue;
        bool zero = true;
        for (const auto& r : A) zero = zero && r[static_cast<size_t>(i)] == 0.0;
        if (zero) {
            fixed[static_cast<size_t>(i)] = 1;
            if (i >= terms) {
                c[i] = 0.0;
                continue;
            }
            c[i] = m_coefficients[static_cast<size_t>(i)];
            if (held) held->push_back(i);
        } else {
            freeIndex.push_back(i);
        }
    }
    // Fixed coefficients move to the right-hand side. Wtsn1 carries ln A in
    // its first column, so a fixed A enters as ln A.
    for (int i = 0; i < n; ++i) {
        if (!fixed[static_cast<size_t>(i)]) continue;
        if (IsEmpty(c[i])) c[i] = 0.0;
        if (c[i] == 0.0) continue;
        const double term = (code == Wtsn1 && i == 0) ? plat::SafeLn(c[i]) : c[i];
        for (size_t r = 0; r < A.size(); ++r) b[r] -= term * A[r][static_cast<size_t>(i)];
    }
    const int nFree = static_cast<int>(freeIndex.size());
    if (nFree == 0) {
        double chi2 = 0.0;
        for (size_t r = 0; r < b.size(); ++r) chi2 += (b[r] / sigma[r]) * (b[r] / sigma[r]);
        return chi2;
    }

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
    if (IsEmpty(chi2)) return kEmpty;
    for (int j = 0; j < nFree; ++j) c[freeIndex[static_cast<size_t>(j)]] = x[static_cast<size_t>(j)];
    if (code == Wtsn1 && !fixed[0]) c[0] = plat::SafeExp(c[0]);
    return chi2;
}
