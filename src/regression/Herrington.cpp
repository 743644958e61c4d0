#include "regression/Herrington.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "framework/SingularValueDecomposition.h"
#include "nexum/Messages.h"

namespace {

constexpr double kEmpty = Herrington::kEmpty;
// A component takes part when some point has more than this of it.
constexpr double kPresent = 1e-6;

}  // namespace

double ConsistencyPolynomial::Value(double x) const {
    if (!m_c || m_n < 1) return 0.0;
    if (m_n < 2) return m_c[0];
    double v = 0.0;
    for (int i = m_n - 1; i >= 0; --i) v = v * x + m_c[i];
    return v;
}

double ConsistencyPolynomial::Area(double a, double b) const {
    const auto F = [this](double x) {
        return x * (m_c[0] + x * (m_c[1] / 2.0 + x * (m_c[2] / 3.0 + x * m_c[3] / 4.0)));
    };
    return std::fabs(F(b) - F(a));
}

bool ConsistencyZero(const MonoVarFunction& f, double& root) {
    root = kEmpty;
    const double f0 = f.Value(0.0), f1 = f.Value(1.0);
    if (!((f0 < 0.0 && f1 > 0.0) || (f0 > 0.0 && f1 < 0.0))) return false;
    // Walk from the negative end: the start always has f <= 0, the zero
    // lies between it and start + step.
    double start = f0 < 0.0 ? 0.0 : 1.0;
    double step = f0 < 0.0 ? 1.0 : -1.0;
    bool stopped = false;
    for (int i = 0; i < 100; ++i) {
        step /= 2.0;
        const double v = f.Value(start + step);
        if (!(v > 0.0)) start += step;
        if (std::fabs(step) < 1e-12 || v == 0.0) {
            stopped = true;
            break;
        }
    }
    if (!stopped || !(start > 0.0 && start < 1.0)) return false;
    root = start;
    return true;
}

Herrington::Herrington(ComponentList* list, int nc, int points, int32_t dataType)
    : m_list(list), m_nc(std::max(nc, 0)), m_points(std::max(points, 0)), m_dataType(dataType) {
    const std::vector<double> empty(static_cast<size_t>(m_nc), kEmpty);
    m_x.assign(static_cast<size_t>(m_points), empty);
    m_y.assign(static_cast<size_t>(m_points), empty);
    m_T.assign(static_cast<size_t>(m_points), kEmpty);
    m_P.assign(static_cast<size_t>(m_points), kEmpty);
}

Herrington::Herrington(double J, double D, const Text& resultKey)
    : m_consistent(resultKey == "HerrConsistent" ? 1 : 0), m_J(J), m_D(D), m_key(resultKey) {}

void Herrington::SetPoint(int point, double T, double P, const double* x, const double* y) {
    if (point < 0 || point >= m_points) return;
    const size_t i = static_cast<size_t>(point);
    m_T[i] = T;
    m_P[i] = P;
    for (size_t j = 0; j < static_cast<size_t>(m_nc); ++j) {
        m_x[i][j] = x ? x[j] : kEmpty;
        m_y[i][j] = y ? y[j] : kEmpty;
    }
}

Text Herrington::ResultText() const { return FindString(m_key); }

bool Herrington::Fail(const char* key) {
    m_key = Text(key);
    m_consistent = 0;
    return false;
}

bool Herrington::Test() {
    m_consistent = 0;
    m_D = m_J = kEmpty;
    const size_t n = static_cast<size_t>(m_points);

    // Isothermal or isobaric: by the kind of set, or for a T-P-x-y set by
    // its points. An isothermal set is judged as such even when its
    // pressures are constant as well.
    const bool sameT = std::all_of(m_T.begin(), m_T.end(), [&](double T) { return T == m_T.front(); });
    const bool sameP = std::all_of(m_P.begin(), m_P.end(), [&](double P) { return P == m_P.front(); });
    const bool isothermal = m_dataType == 5 || (m_dataType == 8 && sameT);
    const bool isobaric = m_dataType == 6 || (m_dataType == 8 && sameP);
    if (!isothermal && !isobaric) return Fail("HerrNotApplicable");

    m_key = Text("HerrUndefined");
    if (m_points < 4) return Fail("HerrLess4Points");

    std::vector<int> present;
    for (int j = 0; j < m_nc; ++j) {
        const size_t c = static_cast<size_t>(j);
        for (size_t i = 0; i < n; ++i) {
            if (m_x[i][c] > kPresent || m_y[i][c] > kPresent) {
                present.push_back(j);
                break;
            }
        }
    }
    if (present.size() != 2) return Fail("Herr2Comps");
    const size_t c1 = static_cast<size_t>(present[0]), c2 = static_cast<size_t>(present[1]);
    ComponentInfo* comp1 = nullptr;
    ComponentInfo* comp2 = nullptr;
    if (m_list && static_cast<int>(m_list->NC()) > present[1]) {
        comp1 = (*m_list)[present[0]] ? (*m_list)[present[0]]->GetComponent() : nullptr;
        comp2 = (*m_list)[present[1]] ? (*m_list)[present[1]]->GetComponent() : nullptr;
    }

    // ln(gamma1/gamma2) of the points inside the composition range. A point
    // whose logarithm does not exist (a vapour fraction, vapour pressure,
    // pressure or temperature that is zero, negative or empty) is left out.
    std::vector<double> x1s, lnRatio;
    for (size_t i = 0; i < n && comp1 && comp2; ++i) {
        const double x1 = m_x[i][c1], x2 = m_x[i][c2], y1 = m_y[i][c1], y2 = m_y[i][c2];
        const double T = m_T[i], P = m_P[i];
        if (!(x1 >= 1e-6 && x1 <= 0.999999) || !(x2 > 0.0) || !(T > 0.0) || !(P > 0.0)) continue;
        if (!(y1 > 0.0) || !(y2 > 0.0)) continue;
        const double Psat1 = comp1->EquationGet(FenwixEnums::VapourPressure, T, kEmpty);
        const double Psat2 = comp2->EquationGet(FenwixEnums::VapourPressure, T, kEmpty);
        if (!(Psat1 > 0.0) || !(Psat2 > 0.0)) continue;
        const double gamma1 = y1 * P / (x1 * Psat1), gamma2 = y2 * P / (x2 * Psat2);
        x1s.push_back(x1);
        lnRatio.push_back(std::log(gamma1 / gamma2));
    }
    const int m = static_cast<int>(x1s.size());
    if (m < 4) return Fail("HerrLess4Points");

    // Smoothing: ln(gamma1/gamma2) = c0 + c1 x1 + c2 x1^2 + c3 x1^3, unit weights.
    std::vector<double> design(static_cast<size_t>(m) * 4);
    std::vector<double*> rows(static_cast<size_t>(m));
    for (size_t i = 0; i < static_cast<size_t>(m); ++i) {
        rows[i] = &design[i * 4];
        double p = 1.0;
        for (size_t k = 0; k < 4; ++k, p *= x1s[i]) rows[i][k] = p;
    }
    double c[4];
    SingularValueDecomposition svd(m, 4);
    if (svd.LinearLeastSquare(m, 4, c, lnRatio.data(), rows.data(), nullptr) == kEmpty)
        return Fail("HerrFailureSmoothing");

    const ConsistencyPolynomial cubic(4, c);
    double r = kEmpty;
    if (!ConsistencyZero(cubic, r)) return Fail("HerrInvalidIntersection");

    const double A1 = cubic.Area(0.0, r), A2 = cubic.Area(r, 1.0);
    if (!(A1 + A2 > 0.0)) return Fail("HerrInvalidIntersection");
    m_D = std::fabs((A1 - A2) / (A1 + A2)) * 100.0;

    bool consistent;
    if (isothermal) {
        consistent = m_D < 5.0;
    } else {
        // The boiling range of the set, over every point with a temperature.
        double Tmin = kEmpty, Tmax = kEmpty;
        for (double T : m_T) {
            if (!(T > 0.0)) continue;
            Tmin = Tmin == kEmpty ? T : std::min(Tmin, T);
            Tmax = Tmax == kEmpty ? T : std::max(Tmax, T);
        }
        m_J = 150.0 * std::fabs(Tmax - Tmin) / Tmin;
        consistent = std::fabs(m_D - m_J) <= 10.0;
    }
    m_consistent = consistent ? 1 : 0;
    m_key = Text(consistent ? "HerrConsistent" : "HerrInconsistent");
    return consistent;
}
