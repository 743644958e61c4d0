#include "components/EquationShapes.h"

#include <cmath>

namespace {

using plat::SafeExp;
using plat::SafeLn;
using plat::SafePower;

constexpr double kEmpty = -32767.0;
constexpr double R = 8.314;  // kJ/(kmol K)

double Log10(double x) {
    return SafeLn(x) / std::log(10.0);
}

// Y = c0 + c1 x + c2 x^2 + ... (Horner)
class Polynomial final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        double y = 0.0;
        for (int i = NumberCoef() - 1; i >= 0; --i) y = y * x + C(i);
        return y;
    }
    Text FormulaText() const override { return "Y = A + B X + C X^2 + D X^3 + ..."; }
};

class Poly2 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) + C(1) / x + C(2) * SafeLn(x) + C(3) * x + C(4) * x * x;
    }
    Text FormulaText() const override { return "Y = A + B X + C X^2"; }
};

class Poly3 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) + C(1) * x + C(2) * x * x + C(3) * SafeLn(x * x * x - C(4));
    }
    Text FormulaText() const override { return "Y = A + B X + C X^2 + D ln(X^3 - E)"; }
};

// Same polynomial as Poly1, kept as its own code.
class Poly4 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        double y = 0.0;
        for (int i = NumberCoef() - 1; i >= 0; --i) y = y * x + C(i);
        return y;
    }
    Text FormulaText() const override { return "Y = A + BX + CX^2 + DX^3 + EX^4 + FX^5"; }
};

class Anto1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) + C(1) / x + C(2) * SafeLn(x) + C(3) * std::pow(x, C(4));
    }
    Text FormulaText() const override { return "Y = A + B/X + C lnX +  D X^E"; }
};

class Anto2 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) + C(1) / x + C(2) * Log10(x) + C(3) * std::pow(x, C(4));
    }
    Text FormulaText() const override { return "Y = A + B/X + ClogX + D X^E"; }
};

class Quot1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) * std::pow(x, C(1)) / (C(2) + C(3) / x + C(4) / (x * x));
    }
    Text FormulaText() const override { return "Y = A X^B /(C + D/X + E/X^2)"; }
};

// Rackett-type density: c0 / c1^(1 + (1 - x/c2)^c3), constant c0/c1 at and above x = c2.
class Quot2 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        if (C(2) > x) return C(0) / SafePower(C(1), 1.0 + SafePower(1.0 - x / C(2), C(3)));
        return C(0) / C(1);
    }
    Text FormulaText() const override { return "Y = A / B^[1 + (1-X/C)^D]"; }
};

class Quot3 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return C(0) * std::pow(x, C(1) / (x + C(2))); }
    Text FormulaText() const override { return "Y = A X^B /(C + X)"; }
};

class Expo1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return C(0) + C(1) * SafeExp(C(2) / std::pow(x, C(3))); }
    Text FormulaText() const override { return "Y = A + B exp(C / X^D)"; }
};

class Expo2 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return C(0) + std::pow(x, C(1)); }
    Text FormulaText() const override { return "Y = A + X^B"; }
};

// Watson form in logarithms: ln A + ln(1 - x) (B + C x + D x^2 + E x^3).
class Wtsn1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return SafeLn(C(0)) + SafeLn(1.0 - x) * (C(1) + x * (C(2) + x * (C(3) + x * C(4))));
    }
    Text FormulaText() const override { return "Y = ln(A) + ln(1-X)*[B + C X + D X^2 + E X^3]"; }
};

// Aly-Lee heat capacity. z/sinh z tends to 1 as z goes to 0.
class DiCp1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double s = C(2) / x;
        const double c = C(4) / x;
        const double sTerm = std::fabs(s) < 1e-8 ? 1.0 : s / std::sinh(s);
        const double cTerm = c / std::cosh(c);
        return C(0) + C(1) * sTerm * sTerm + C(3) * cTerm * cTerm;
    }
    Text FormulaText() const override { return "Y = A + B*[C/X sinh(C/X)]^2 + D*[E/X cosh(E/X)]^2"; }
};

class Kfac2 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double u = 1.0 / x;
        return C(0) + u * (C(1) + u * (C(2) + u * (C(3) + u * C(4))));
    }
    Text FormulaText() const override { return "Y = A + B/X + C/X^2 + D/X^3 + E/X^4"; }
};

class Kfac4 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) + C(1) / x + C(2) * SafeLn(x) + C(3) * x * x + C(4) * x * x * x;
    }
    Text FormulaText() const override { return "Y = A + B/X + C lnX + D X^2 + E X^3"; }
};

// Wagner form with t = 1 - x.
class Wgnr1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double t = 1.0 - x;
        return (C(0) * t + C(1) * std::pow(t, 1.5) + C(2) * t * t * t + C(3) * t * t * t * t) / x;
    }
    Text FormulaText() const override { return "Y = (A(1-X) + B(1-X)^1.5 + C(1-X)^3 + D(1-X)^4)/X"; }
};

class Mllr1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return x; }
    Text FormulaText() const override { return "Y = Not Implemented"; }
};

// Second virial coefficient.
class DiSV1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double x3 = x * x * x;
        const double x8 = x3 * x3 * x * x;
        return C(0) + C(1) / x + C(2) / x3 + C(3) / x8 + C(4) / (x8 * x);
    }
    Text FormulaText() const override { return "Y = A + B/X + C/X^3 + D/X^8 + E/X^9"; }
};

// Wagner 3-6 vapour pressure: x = tau, divided by Tr = 1 - tau.
class Ppds1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double x15 = x * std::sqrt(x), x3 = x * x * x;
        return (C(0) * x + C(1) * x15 + C(2) * x3 + C(3) * x3 * x3) / (1.0 - x);
    }
    Text FormulaText() const override { return "Y = (AX + BX^1.5 + CX^3 + DX^6)/(1 - X)"; }
};

// Ideal-gas heat capacity over R: y = x/(x + c5);
// c6 + (c7 - c6) y^2 [1 + (y - 1)(c0 + c1 y + c2 y^2 + c3 y^3 + c4 y^4)].
class Ppds2 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double y = x / (x + C(5));
        const double poly = C(0) + y * (C(1) + y * (C(2) + y * (C(3) + y * C(4))));
        return C(6) + (C(7) - C(6)) * y * y * (1.0 + (y - 1.0) * poly);
    }
    Text FormulaText() const override { return "Y = Not Implemented"; }
};

class Ppds3 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return std::sqrt(x) / (C(0) / x + C(1) / (x * x) + C(2) / (x * x * x));
    }
    Text FormulaText() const override { return "Y = Not Implemented"; }
};

class Ppds5 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) * x / std::pow(C(1) * std::pow(x, C(2)) * (x - 1.0) + 1.0, 1.0 / 6.0);
    }
    Text FormulaText() const override { return "Y = Not Implemented"; }
};

class Ppds6 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return C(0) * std::sqrt(C(2) * x) / C(1); }
    Text FormulaText() const override { return "Y = Not Implemented"; }
};

class Ppds8 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) * (1.0 + C(1) * std::pow(x, 1.0 / 3.0) + C(2) * std::pow(x, 2.0 / 3.0) + C(3) * x);
    }
    Text FormulaText() const override { return "Y = A(1 + BX^(1/3) + CX^(2/3) + DX)"; }
};

// Liquid viscosity; the factor 1000 turns Pa s into mPa s.
class Ppds9 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return 1000.0 * C(4) * SafeExp(C(0) * std::pow(x, 1.0 / 3.0) + C(1) * std::pow(x, 4.0 / 3.0));
    }
    Text FormulaText() const override { return "Y = (1000)(E) exp(AX^(1/3) + BX^(4/3))"; }
};

double DensityExpansion(double x, double a, double b, double c, double d, double e) {
    return a + b * std::pow(x, 0.35) + c * std::pow(x, 2.0 / 3.0) + d * x + e * std::pow(x, 4.0 / 3.0);
}

class Ppds10 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return DensityExpansion(x, C(0), C(1), C(2), C(3), C(4)); }
    Text FormulaText() const override { return "Y = A + BX^0.35 + CX^(2/3) + DX + EX^(4/3)"; }
};

class Ppds11 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) + C(1) * std::pow(x, 1.0 / 3.0) + C(2) * std::pow(x, 2.0 / 3.0) + C(3) * x +
               C(4) * std::pow(x, 4.0 / 3.0) + C(5) * std::pow(x, 5.0 / 3.0);
    }
    Text FormulaText() const override { return "Y = Not Implemented"; }
};

class Ppds12 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double x2 = x * x;
        const double x3 = x2 * x;
        const double x6 = x3 * x3;
        return R * (C(0) * x + C(1) * x2 + C(2) * x3 + C(3) * x6 + C(4) * x6 * x6 * x6);
    }
    Text FormulaText() const override { return "Y = R(AX + BX^2 + CX^3 +DX^6 + EX^18)"; }
};

class Ppds14 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return C(0) * std::pow(x, C(1)) * (1.0 + C(2) * x); }
    Text FormulaText() const override { return "Y = AX^B(1 + CX)"; }
};

class Ppds15 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return R * (C(0) / x + C(1) + x * (C(2) + x * (C(3) + x * (C(4) + x * C(5)))));
    }
    Text FormulaText() const override { return "Y = R(A/X + B +CX + DX^2 + EX^3 + FX^4)"; }
};

// Wagner 2.5-5 vapour pressure: x = tau, divided by Tr = 1 - tau.
class Ppds16 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        const double x15 = x * std::sqrt(x), x25 = x15 * x;
        return (C(0) * x + C(1) * x15 + C(2) * x25 + C(3) * x25 * x25) / (1.0 - x);
    }
    Text FormulaText() const override { return "Y = (AX + BX^1.5 + CX^2.5 +DX^5)/(1 - X)"; }
};

// Rackett liquid density with x = tau: 1 / (B (C + D tau)^(1 + tau^(2/7))); A is not used.
class Ppds17 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return 1.0 / (C(1) * std::pow(C(2) + C(3) * x, 1.0 + std::pow(x, 2.0 / 7.0)));
    }
    Text FormulaText() const override { return "Y = 1/(B(C + DX)^(1 + X^(2/7)))"; }
};

// The exponent of an extended Antoine equation; the equation's LnX Y
// transform supplies the exponential.
class AntoineShape final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        return C(0) + C(1) / (x + C(2)) + C(3) * SafeLn(x) + C(4) * std::pow(x, C(5));
    }
    Text FormulaText() const override { return "Y = exp(A + B/(C+X) + DlnX + EX^F)"; }
};

class VoidShape final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double) const override { return kEmpty; }
    Text FormulaText() const override { return "Unknown Shape"; }
};

// Ideal-gas enthalpy, the integral of the Aly-Lee heat capacity:
// A x + B C coth(C/x) - D E tanh(E/x) + F.
class DiIgh1 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override {
        double y = C(0) * x + C(5);
        if (C(2) != 0.0) y += C(1) * C(2) / std::tanh(C(2) / x);
        if (C(4) != 0.0) y -= C(3) * C(4) * std::tanh(C(4) / x);
        return y;
    }
    Text FormulaText() const override { return "Y = AX + BC(1/tanh(C/X)) - DE*tanh(E/X) + F"; }
};

class Di116 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return DensityExpansion(x, C(0), C(1), C(2), C(3), C(4)); }
    Text FormulaText() const override { return "Y = A + BX^0.35 + CX^(2/3) + DX + EX^(4/3)"; }
};

class Ppds18 final : public EquationShape {
public:
    using EquationShape::EquationShape;
    double Value(double x) const override { return C(0) - C(1) / (x + C(2)); }
    Text FormulaText() const override { return "Y = Not Implemented"; }
};

template <class S>
std::unique_ptr<EquationShape> New(int code, unsigned char linear, int nCoef, const std::vector<double>* c) {
    return std::make_unique<S>(static_cast<FenwixEnums::EQType>(code), linear, nCoef, c);
}

}  // namespace

EquationShape::EquationShape(FenwixEnums::EQType code, unsigned char linear, int nCoef,
                             const std::vector<double>* coefficients)
    : m_nCoef(nCoef < 0 ? 0 : nCoef), m_coefficients(coefficients), m_code(code), m_linear(linear) {}

double EquationShape::C(int i) const {
    if (!m_coefficients || i < 0 || i >= m_nCoef || i >= static_cast<int>(m_coefficients->size())) return 0.0;
    return (*m_coefficients)[static_cast<size_t>(i)];
}

std::unique_ptr<EquationShape> EquationShape::Make(int code, int nCoef, const std::vector<double>* c) {
    switch (code) {
        case 0:
            return New<Polynomial>(code, 1, nCoef, c);
        case 1:
            return New<Poly2>(code, 1, nCoef, c);
        case 2:
            return New<Poly3>(code, 1, nCoef, c);
        case 3:
            return New<Poly4>(code, 1, nCoef, c);
        case 4:
            return New<Anto1>(code, 1, nCoef, c);
        case 5:
            return New<Anto2>(code, 1, nCoef, c);
        case 6:
            return New<Quot1>(code, 0, nCoef, c);
        case 7:
            return New<Quot2>(code, 0, nCoef, c);
        case 8:
            return New<Quot3>(code, 0, nCoef, c);
        case 9:
            return New<Expo1>(code, 0, nCoef, c);
        case 10:
            return New<Expo2>(code, 0, nCoef, c);
        case 11:
            return New<Wtsn1>(code, 1, nCoef, c);
        case 12:
            return New<DiCp1>(code, 0, nCoef, c);
        case 13:
            return New<Kfac2>(code, 1, nCoef, c);
        case 14:
            return New<Kfac4>(code, 1, nCoef, c);
        case 15:
            return New<Wgnr1>(code, 1, nCoef, c);
        case 16:
            return New<Mllr1>(code, 0, nCoef, c);
        case 17:
            return New<DiSV1>(code, 1, nCoef, c);
        case 18:
            return New<Ppds1>(code, 1, nCoef, c);
        case 19:
            return New<Ppds2>(code, 0, nCoef, c);
        case 20:
            return New<Ppds3>(code, 0, nCoef, c);
        case 21:
            return New<Ppds5>(code, 0, nCoef, c);
        case 22:
            return New<Ppds6>(code, 0, nCoef, c);
        case 23:
            return New<Ppds8>(code, 0, nCoef, c);
        case 24:
            return New<Ppds9>(code, 0, nCoef, c);
        case 25:
            return New<Ppds10>(code, 1, nCoef, c);
        case 26:
            return New<Ppds11>(code, 0, nCoef, c);
        case 27:
            return New<Ppds12>(code, 1, nCoef, c);
        case 28:
            return New<Ppds14>(code, 0, nCoef, c);
        case 29:
            return New<Ppds15>(code, 0, nCoef, c);
        case 30:
            return New<Ppds16>(code, 1, nCoef, c);
        case 31:
            return New<Ppds17>(code, 0, nCoef, c);
        case 32:
            return New<AntoineShape>(code, 1, nCoef, c);
        case 36:
            return New<DiIgh1>(code, 0, nCoef, c);
        case 37:
            return New<Di116>(code, 0, nCoef, c);
        case 38:
            return New<Ppds18>(code, 0, nCoef, c);
        default:
            return New<VoidShape>(FenwixEnums::Void, 0, nCoef, c);
    }
}

Text EquationShape::Description(int code) {
    switch (code) {
        case 0:
            return "Y = A + B X + C X^2 + D X^3 + E X^4";
        case 1:
            return "Y = A + B X + C X^2";
        case 2:
            return "Y = A + B X + C X^2 + D ln(X^3 - E)";
        case 3:
            return "Y = A + BX + CX^2 + DX^3 + EX^4 + FX^5";
        case 4:
            return "Y = A + B/X + C lnX +  D X^E";
        case 5:
            return "Y = A + B/X + ClogX + D X^E";
        case 6:
            return "Y = A X^B /(C + D/X + E/X^2)";
        case 7:
            return "Y = A / B^[1 + (1-X/C)^D]";
        case 8:
            return "Y = A X^B /(C + X)";
        case 9:
            return "Y = A + B exp(C / X^D)";
        case 10:
            return "Y = A + X^B";
        case 11:
            return "Y = ln(A) + ln(1-X)*[B + C X + D X^2 + E X^3]";
        case 12:
            return "Y = A + B*[C/X sinh(C/X)]^2 + D*[E/X cosh(E/X)]^2";
        case 13:
            return "Y = A + B/X + C/X^2 + D/X^3 + E/X^4";
        case 14:
            return "Y = A + B/X + C lnX + D X^2 + E X^3";
        case 15:
            return "Y = (A(1-X) + B(1-X)^1.5 + C(1-X)^3 + D(1-X)^4)/X";
        case 16:
        case 19:
        case 20:
        case 21:
        case 22:
        case 26:
        case 38:
            return "Y = Not Implemented";
        case 17:
            return "Y = A + B/X + C/X^3 + D/X^8 + E/X^9";
        case 18:
            return "Y = (AX + BX^1.5 + CX^3 + DX^6)/(1 - X)";
        case 23:
            return "Y = A(1 + BX^(1/3) + CX^(2/3) + DX)";
        case 24:
            return "Y = (1000)(E) exp(AX^(1/3) + BX^(4/3))";
        case 25:
        case 37:
            return "Y = A + BX^0.35 + CX^(2/3) + DX + EX^(4/3)";
        case 27:
            return "Y = R(AX + BX^2 + CX^3 +DX^6 + EX^18)";
        case 28:
            return "Y = AX^B(1 + CX)";
        case 29:
            return "Y = R(A/X + B +CX + DX^2 + EX^3 + FX^4)";
        case 30:
            return "Y = (AX + BX^1.5 + CX^2.5 +DX^5)/(1 - X)";
        case 31:
            return "Y = 1/(B(C + DX)^(1 + X^(2/7)))";
        case 32:
            return "Y = exp(A + B/(C+X) + DlnX + EX^F)";
        case 35:
            return "Y = A^2/X + B - 2ACX - ADX^2 - C^2X^3/3 - CDX^4/2 - D^2X^5/5";
        case 36:
            return "Y = AX + BC(1/tanh(C/X)) - DE*tanh(E/X) + F";
        default:
            return Text();
    }
}
