#include "components/Extrapolation.h"

#include <cmath>

#include "components/EquationProperty.h"

namespace {

constexpr double kEmpty = -32767.0;
constexpr double kInside = 2e-5;  // K inside the range end where value and slope are matched

struct EndPoint {
    double T0 = kEmpty;
    double y0 = kEmpty;
    double d = kEmpty;
    bool ok = false;
};

// Value and slope of the equation just inside the range end, with the
// pressure argument empty.
EndPoint Sample(EquationProperty* eq, double Tend, int upper) {
    EndPoint e;
    if (!eq || Tend == kEmpty) return e;
    e.T0 = upper ? Tend - kInside : Tend + kInside;
    e.y0 = eq->Evaluate(e.T0, kEmpty);
    if (e.y0 == kEmpty || !std::isfinite(e.y0)) return e;
    e.d = eq->DerivativeT(e.T0, kEmpty);
    e.ok = e.d != kEmpty && std::isfinite(e.d);
    return e;
}

}  // namespace

ExtrapolationShapes::ExtrapolationShapes(EquationProperty* equation, double Tend,
                                         FenwixEnums::ExtrapMethod method, int upper)
    : m_equation(equation), m_Tend(Tend), m_method(method), m_upper(upper) {}

std::unique_ptr<ExtrapolationShapes> ExtrapolationShapes::Make(EquationProperty* equation, int method,
                                                               int upper, double Tend) {
    switch (method) {
        case FenwixEnums::ExtrapMethodLinear:
            return std::make_unique<LinearExtrapolation>(equation, Tend, upper);
        case FenwixEnums::ExtrapMethodAntoine:
            return std::make_unique<AntoineExtrapolation>(equation, Tend, upper);
        case FenwixEnums::ExtrapMethodVp:
            return std::make_unique<CriticalPointExtrapolation>(equation, Tend, upper);
        default:
            return std::make_unique<EquationExtrapolation>(equation, Tend, upper);
    }
}

EquationExtrapolation::EquationExtrapolation(EquationProperty* equation, double Tend, int upper)
    : ExtrapolationShapes(equation, Tend, FenwixEnums::ExtrapMethodNone, upper) {}

double EquationExtrapolation::Evaluate(double T, double P) {
    return Equation() ? Equation()->EvaluateShape(T, P) : kEmpty;
}

LinearExtrapolation::LinearExtrapolation(EquationProperty* equation, double Tend, int upper)
    : ExtrapolationShapes(equation, Tend, FenwixEnums::ExtrapMethodLinear, upper),
      m_a(kEmpty),
      m_b(kEmpty),
      m_valid(false) {
    Refresh();
}

void LinearExtrapolation::Refresh() {
    const EndPoint e = Sample(Equation(), Tend(), Upper());
    m_valid = e.ok;
    if (!m_valid) return;
    m_b = e.d;
    m_a = e.y0 - e.d * e.T0;
}

double LinearExtrapolation::Evaluate(double T, double) {
    if (!m_valid) return kEmpty;
    return m_a + m_b * T;
}

AntoineExtrapolation::AntoineExtrapolation(EquationProperty* equation, double Tend, int upper)
    : ExtrapolationShapes(equation, Tend, FenwixEnums::ExtrapMethodAntoine, upper),
      m_a(kEmpty),
      m_b(kEmpty),
      m_valid(false),
      m_linear(false) {
    Refresh();
}

void AntoineExtrapolation::Refresh() {
    m_linear = false;
    const EndPoint e = Sample(Equation(), Tend(), Upper());
    m_valid = e.ok;
    if (!m_valid) return;
    if (e.y0 <= 0.0) {
        // ln y is not defined: continue along the tangent instead.
        m_linear = true;
        m_b = e.d;
        m_a = e.y0 - e.d * e.T0;
        return;
    }
    // d(ln y)/dT = -b/T^2 = d/y0 at T0.
    m_b = -e.d * e.T0 * e.T0 / e.y0;
    m_a = std::log(e.y0) - m_b / e.T0;
}

double AntoineExtrapolation::Evaluate(double T, double) {
    if (!m_valid) return kEmpty;
    if (m_linear) return m_a + m_b * T;
    return std::exp(m_a + m_b / T);
}

CriticalPointExtrapolation::CriticalPointExtrapolation(EquationProperty* equation, double Tend, int upper)
    : ExtrapolationShapes(equation, Tend, FenwixEnums::ExtrapMethodVp, upper) {}

void CriticalPointExtrapolation::Refresh() {
    m_key.clear();
}

bool CriticalPointExtrapolation::Active() {
    return Update();
}

bool CriticalPointExtrapolation::Update() {
    EquationProperty* eq = Equation();
    plat::EquationOwner* owner = eq ? eq->Component() : nullptr;
    if (!owner || !Upper() || eq->GetTDep() != FenwixEnums::VapourPressure) return false;
    const double Tc = owner->BasicGet(FenwixEnums::CriticalTemperature);
    const double Pc = owner->BasicGet(FenwixEnums::CriticalPressure);
    const double T0 = Tend();
    std::vector<double>& key = m_scratch;
    key.assign({T0, Tc, Pc, static_cast<double>(eq->GetXYShape(1)), static_cast<double>(eq->GetXYShape(0)),
                eq->GetXYPower(1), eq->GetXYPower(0)});
    key.insert(key.end(), eq->Coefficients().begin(), eq->Coefficients().end());
    if (key == m_key) return m_valid;
    m_key = key;
    m_valid = false;
    if (T0 == kEmpty || Tc == kEmpty || Pc == kEmpty || !(T0 > 0.0) || !(Pc > 0.0)) return false;
    // A range that reaches the critical point needs no curve to it.
    if (!(T0 < Tc * (1.0 - 1e-9))) return false;
    // ln y and its slope at T0 by backward differences of second order,
    // inside the range.
    const double h = 1e-3;
    double y[3];
    for (int k = 0; k < 3; ++k) {
        y[k] = eq->Evaluate(T0 - k * h, kEmpty);
        if (y[k] == kEmpty || !(y[k] > 0.0) || !std::isfinite(y[k])) return false;
    }
    const double l0 = std::log(y[0]);
    const double s = (3.0 * l0 - 4.0 * std::log(y[1]) + std::log(y[2])) / (2.0 * h);
    const double lc = std::log(Pc);
    // L(T) = a + b/T + c ln T with L(T0) = l0, L'(T0) = s, L(Tc) = lc:
    // b = c T0 - s T0^2, and the two values give c.
    const double r = Tc / T0;
    const double den = 1.0 / r - 1.0 + std::log(r);
    if (!(den > 0.0)) return false;
    m_c = (lc - l0 + s * T0 * T0 * (1.0 / Tc - 1.0 / T0)) / den;
    m_b = m_c * T0 - s * T0 * T0;
    m_a = l0 - m_b / T0 - m_c * std::log(T0);
    m_valid = std::isfinite(m_a) && std::isfinite(m_b) && std::isfinite(m_c);
    return m_valid;
}

double CriticalPointExtrapolation::Evaluate(double T, double P) {
    EquationProperty* eq = Equation();
    if (!eq) return kEmpty;
    if (!Update() || !(T > 0.0)) return eq->EvaluateShape(T, P);
    return std::exp(m_a + m_b / T + m_c * std::log(T));
}
