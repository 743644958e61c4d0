// Extrapolation of a temperature-dependent equation beyond one end of its
// range: by the equation itself, by a straight line, or by an Antoine curve
// ln y = a + b/T, the last two matched to the equation's value and slope just
// inside the end; a vapour pressure may instead rise from the end of its
// range to the component's critical point (ExtrapMethodVp).
#pragma once
#include <memory>
#include <vector>

#include "components/EquationEnums.h"

class EquationProperty;

class ExtrapolationShapes {
public:
    // upper: 1 above Tmax, 0 below Tmin; Tend is that end of the range.
    ExtrapolationShapes(EquationProperty* equation, double Tend, FenwixEnums::ExtrapMethod method, int upper);
    virtual ~ExtrapolationShapes() = default;
    ExtrapolationShapes(const ExtrapolationShapes&) = delete;
    ExtrapolationShapes& operator=(const ExtrapolationShapes&) = delete;

    // The extrapolated value at T; -32767.0 when it cannot be made.
    virtual double Evaluate(double T, double P) = 0;
    // Refits the extrapolation to the equation at its end.
    virtual void Refresh() = 0;

    FenwixEnums::ExtrapMethod Method() const { return m_method; }
    double Tend() const { return m_Tend; }
    // Moves the end; Refresh refits to it.
    void SetTend(double T) { m_Tend = T; }
    int Upper() const { return m_upper; }

    // The extrapolation of a method: 1 the vapour pressure to the critical
    // point, 6 linear, 7 Antoine, every other method the equation itself
    // (reporting method 0).
    static std::unique_ptr<ExtrapolationShapes> Make(EquationProperty* equation, int method, int upper,
                                                     double Tend);

protected:
    EquationProperty* Equation() const { return m_equation; }

private:
    EquationProperty* m_equation;
    double m_Tend;
    FenwixEnums::ExtrapMethod m_method;
    int m_upper;
};

// Continues with the equation's own unchecked value.
class EquationExtrapolation : public ExtrapolationShapes {
public:
    EquationExtrapolation(EquationProperty* equation, double Tend, int upper);
    double Evaluate(double T, double P) override;
    void Refresh() override {}
};

// y = a + b T through the equation's value and slope at T0, 2e-5 K inside the end.
class LinearExtrapolation : public ExtrapolationShapes {
public:
    LinearExtrapolation(EquationProperty* equation, double Tend, int upper);
    double Evaluate(double T, double P) override;
    void Refresh() override;
    double A() const { return m_a; }
    double B() const { return m_b; }

private:
    double m_a;
    double m_b;
    bool m_valid;
};

// y = exp(a + b/T) through the equation's value and slope at T0. An Antoine
// curve needs a positive value at T0; with a value at or below zero the
// extrapolation falls back to the straight line.
class AntoineExtrapolation : public ExtrapolationShapes {
public:
    AntoineExtrapolation(EquationProperty* equation, double Tend, int upper);
    double Evaluate(double T, double P) override;
    void Refresh() override;
    double A() const { return m_a; }
    double B() const { return m_b; }
    bool IsLinearFallback() const { return m_linear; }

private:
    double m_a;
    double m_b;
    bool m_valid;
    bool m_linear;
};

// A vapour pressure above the end of its range, up to the critical point:
//   ln P = a + b/T + c ln T
// with the equation's value and slope at Tend (continuous in value and
// slope at the joint) and P = Pc at T = Tc, Tc and Pc being the component's
// at the time of the call; beyond Tc the same curve goes on. It applies only
// at the upper end of a vapour-pressure equation whose range ends below a
// known critical temperature (Active); otherwise it is the equation itself.
// The checked evaluation of the equation uses it above Tmax.
class CriticalPointExtrapolation : public ExtrapolationShapes {
public:
    CriticalPointExtrapolation(EquationProperty* equation, double Tend, int upper);
    double Evaluate(double T, double P) override;
    void Refresh() override;
    // True when the curve to the critical point can be set up now.
    bool Active();
    double A() { return Update() ? m_a : kNone; }
    double B() { return Update() ? m_b : kNone; }
    double C() { return Update() ? m_c : kNone; }

private:
    static constexpr double kNone = -32767.0;
    // Sets the curve up again when Tend, Tc, Pc or the equation changed;
    // false when it cannot be made.
    bool Update();

    double m_a = kNone, m_b = kNone, m_c = kNone;
    bool m_valid = false;
    // What the curve was set up from: Tend, Tc, Pc, the transforms and
    // their powers, the coefficients.
    std::vector<double> m_key;
    std::vector<double> m_scratch;
};
