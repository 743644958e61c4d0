// Thermodynamic consistency tests of binary vapour-liquid data.
//
// The Herrington test is the area test on ln(gamma1/gamma2) against x1
// (Gibbs-Duhem: at constant T and P the area under the curve from 0 to 1 is
// zero, so the parts above and below the axis must be equal). The measured
// points give gamma_i = y_i P / (x_i Psat_i(T)); a cubic in x1 smooths
// ln(gamma1/gamma2), and with A1 and A2 the two areas on either side of its
// zero:
//   D = 100 |A1 - A2| / (A1 + A2)
// An isothermal set is consistent for D < 5. For an isobaric set the heat of
// mixing term is estimated from the boiling range,
//   J = 150 |Tmax - Tmin| / Tmin,
// and the set is consistent for |D - J| <= 10.
#pragma once
#include <cstdint>
#include <vector>

#include "nexum/Text.h"

class ComponentList;

// A function of one variable.
class MonoVarFunction {
public:
    virtual ~MonoVarFunction() = default;
    virtual double Value(double x) const = 0;
};

// c0 + c1 x + ... + c(n-1) x^(n-1); c0 alone for n below 2. The
// coefficients are not owned.
class ConsistencyPolynomial : public MonoVarFunction {
public:
    ConsistencyPolynomial(int n, const double* c) : m_n(n), m_c(c) {}
    double Value(double x) const override;
    // |F(b) - F(a)| of a four-coefficient polynomial, F its integral.
    double Area(double a, double b) const;

private:
    int m_n;
    const double* m_c;
};

// The zero of f on [0, 1] by bisection from the end where f is negative;
// false when f(0) and f(1) have the same sign, 100 halvings do not reach a
// step below 1e-12, or the zero is not strictly inside (0, 1).
bool ConsistencyZero(const MonoVarFunction& f, double& root);

class ThermodynamicConsistencyTest {
public:
    virtual ~ThermodynamicConsistencyTest() = default;
    // Runs the test; the verdict.
    virtual bool Test() = 0;
    virtual Text ResultText() const { return Text("Undefined"); }
};

class Herrington : public ThermodynamicConsistencyTest {
public:
    static constexpr double kEmpty = -32767.0;

    // A test of points points over the list's components (nc of them) of a
    // data set of the DataType; every value empty until SetPoint.
    Herrington(ComponentList* list, int nc, int points, int32_t dataType);
    // A test that holds only results, as recalled with its data set; the
    // verdict follows from the key.
    Herrington(double J, double D, const Text& resultKey);

    // T (K), P (kPa), liquid x and vapour y (nc mole fractions each) of a point.
    void SetPoint(int point, double T, double P, const double* x, const double* y);

    bool Test() override;
    // The host's text of the result key.
    Text ResultText() const override;

    bool IsConsistent() const { return m_consistent == 1; }
    double GetJ() const { return m_J; }
    double GetD() const { return m_D; }
    const Text& ResultKey() const { return m_key; }
    int32_t GetDataType() const { return m_dataType; }

private:
    bool Fail(const char* key);

    ComponentList* m_list = nullptr;  // not owned
    std::vector<std::vector<double>> m_x, m_y;
    std::vector<double> m_T, m_P;
    int32_t m_nc = 0;
    int32_t m_points = 0;
    uint8_t m_consistent = 0;
    double m_J = kEmpty;
    double m_D = kEmpty;
    Text m_key{"UndefinedMessage"};
    int32_t m_dataType = 12;
};
