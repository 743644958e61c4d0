// The Herrington area test on data sets built from a chosen
// ln(gamma1/gamma2): each point at (T, x1) gets gamma1 = exp(f/2),
// gamma2 = exp(-f/2), P = x1 gamma1 Psat1 + x2 gamma2 Psat2 and
// y_i = x_i gamma_i Psat_i / P, with acetonitrile(1)/nitromethane(2) and the
// Antoine equations of Smith, Van Ness and Abbott, Introduction to Chemical
// Engineering Thermodynamics, Example 10.1 (ln P/kPa = A - B/(t + C), t in degrees C),
// which the components carry. The expected D and J are the areas of f
// worked out by hand.
#include <functional>

#include "FPDataCase.h"
#include "regression/Herrington.h"
#include "support/TextbookAntoine.h"

using namespace fptest;
using F = FluidPhaseDataSet;

namespace {

using textbook::ExamplePsat;

using LnRatio = std::function<double(double)>;

// D of a straight line ln(gamma1/gamma2) = k (r - x1): the areas r^2 and
// (1 - r)^2 on either side of its zero r.
double LineD(double r) {
    return std::fabs(r * r - (1 - r) * (1 - r)) / (r * r + (1 - r) * (1 - r)) * 100.0;
}

// The zeros r > 0.5 of lines with D = 30 and 4.9: 2r - 1 = D/100 (2r^2 - 2r + 1).
const double kRootD30 = (2.6 - std::sqrt(3.64)) / 1.2;
const double kRootD49 = (2.098 - std::sqrt(2.098 * 2.098 - 4 * 0.098 * 1.049)) / 0.196;

struct Point {
    double T, x1;
};

class HerringtonCase : public FPDataCase {
protected:
    // The package: acetonitrile and nitromethane, with water between them
    // when ternary.
    void MakePackage(bool ternary = false) {
        FluidPackage* fp = ternary ? Package({textbook::kAcetonitrile, kWater, textbook::kNitromethane})
                                   : Package({textbook::kAcetonitrile, textbook::kNitromethane});
        m_first = 0;
        m_second = ternary ? 2 : 1;
        textbook::UseExampleAntoine(fp->CompList(), m_first, m_second);
    }
    // A set of the kind with the points of f; a point at x1 = 0 or 1 gets
    // the pure component's vapour (its y of the other component is 0).
    F* Set(F::DataType type, const std::vector<Point>& points, const LnRatio& f) {
        F* set = NewSet();
        set->SetDataSetType(type, false);
        const int n = set->GetNumberOfComponents();
        for (const Point& p : points) {
            const int i = set->GetNumberOfPoints();
            set->AddRow();
            const double g1 = std::exp(f(p.x1) / 2), g2 = std::exp(-f(p.x1) / 2);
            const double p1 = p.x1 * g1 * ExamplePsat(0, p.T), p2 = (1 - p.x1) * g2 * ExamplePsat(1, p.T);
            for (int j = 0; j < n; ++j) {
                set->SetLightLiquid(0.0, i, j);
                set->SetVapour(0.0, i, j);
            }
            set->SetTemperature(p.T, i);
            set->SetPressure(p1 + p2, i);
            set->SetLightLiquid(p.x1, i, m_first);
            set->SetLightLiquid(1 - p.x1, i, m_second);
            set->SetVapour(p1 / (p1 + p2), i, m_first);
            set->SetVapour(p2 / (p1 + p2), i, m_second);
        }
        return set;
    }
    // Points at T from x1 = 0.1 to 0.9.
    static std::vector<Point> Isothermal(double T = 348.15) {
        std::vector<Point> p;
        for (int k = 1; k <= 9; ++k) p.push_back({T, 0.1 * k});
        return p;
    }
    // Points from x1 = 0.1 to 0.9 whose temperatures run from Tmin to Tmax.
    static std::vector<Point> Boiling(double Tmin, double Tmax) {
        std::vector<Point> p;
        for (int k = 0; k <= 8; ++k) p.push_back({Tmax - (Tmax - Tmin) * k / 8.0, 0.1 + 0.1 * k});
        return p;
    }
    static const Herrington& Run(F* set) {
        set->CalculateHerrington();
        static const Herrington none(kEmpty, kEmpty, Text());
        return set->GetHerrington() ? *set->GetHerrington() : none;
    }

    int m_first = 0, m_second = 1;
};

}  // namespace

// The zero and the areas of the smoothing cubic.
TEST(ConsistencyPolynomialTest, ZeroAndAreas) {
    double r = 0.0;
    const double rising[4] = {-1.3, 2.0, 0.0, 0.0}, falling[4] = {1.3, -2.0, 0.0, 0.0};
    ASSERT_TRUE(ConsistencyZero(ConsistencyPolynomial(4, rising), r));
    EXPECT_NEAR(r, 0.65, 1e-11);
    const ConsistencyPolynomial f(4, falling);
    ASSERT_TRUE(ConsistencyZero(f, r));
    EXPECT_NEAR(r, 0.65, 1e-11);
    EXPECT_NEAR(f.Area(0.0, r), 0.4225, 1e-10);
    EXPECT_NEAR(f.Area(r, 1.0), 0.1225, 1e-10);
    // No change of sign on [0, 1], or a zero at an end: no intersection.
    const double positive[4] = {1.0, 1.0, 0.0, 0.0}, atEnd[4] = {0.0, 1.0, 0.0, 0.0};
    EXPECT_FALSE(ConsistencyZero(ConsistencyPolynomial(4, positive), r));
    EXPECT_FALSE(ConsistencyZero(ConsistencyPolynomial(4, atEnd), r));
    EXPECT_EQ(ConsistencyPolynomial(1, falling).Value(0.5), 1.3);
}

// Isothermal sets at 75 C: 1.3 - 2 x1 has its zero at 0.65 and the areas
// 0.4225 and 0.1225, D = 100 x 0.3 / 0.545 = 55.05; A (1 - 2 x1) is
// antisymmetric about 0.5, D = 0.
TEST_F(HerringtonCase, IsothermalAreaTest) {
    MakePackage();
    struct Case {
        const char* name;
        LnRatio f;
        double D;
        bool consistent;
    } cases[] = {
        {"1.3 - 2 x1", [](double x) { return 1.3 - 2 * x; }, 100 * 0.3 / 0.545, false},
        {"0.8 (1 - 2 x1)", [](double x) { return 0.8 * (1 - 2 * x); }, 0.0, true},
        {"line, D 4.9", [](double x) { return 2 * (kRootD49 - x); }, 4.9, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Herrington& h = Run(Set(F::PXYConstantT, Isothermal(), c.f));
        EXPECT_NEAR(h.GetD(), c.D, 1e-6);
        EXPECT_EQ(h.GetJ(), kEmpty);
        EXPECT_EQ(h.IsConsistent(), c.consistent);
        EXPECT_EQ(h.ResultKey().str(), c.consistent ? "HerrConsistent" : "HerrInconsistent");
        EXPECT_NE(h.ResultText().str(), h.ResultKey().str());  // the host has a text for it
    }
    EXPECT_NEAR(LineD(kRootD30), 30.0, 1e-9);
}

// Isobaric sets with D = 30: J = 150 (Tmax - Tmin) / Tmin must lie within
// 10 of D. From 350 K, a range of 49 K gives J = 21, 46.43 K gives 19.9 and
// 20 K gives 8.571; above 1000 K the least point temperature is Tmin too
// (1100 to 1150 K: J = 6.818).
TEST_F(HerringtonCase, IsobaricAreaTest) {
    MakePackage();
    const LnRatio f = [](double x) { return 2 * (kRootD30 - x); };
    struct Case {
        double Tmin, Tmax, J;
        bool consistent;
    } cases[] = {
        {350.0, 399.0, 21.0, true},
        {350.0, 350.0 + 19.9 * 350.0 / 150.0, 19.9, false},
        {350.0, 370.0, 8.571, false},
        {1100.0, 1150.0, 6.818, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tmax);
        const Herrington& h = Run(Set(F::TXYConstantP, Boiling(c.Tmin, c.Tmax), f));
        EXPECT_NEAR(h.GetD(), 30.0, 1e-6);
        EXPECT_NEAR(h.GetJ(), c.J, 1e-3);
        EXPECT_EQ(h.IsConsistent(), c.consistent);
    }
}

// Which points take part: x1 = 0 and 1 are left out, so four inner points
// are enough; points whose vapour fraction or pressure is zero, negative or
// missing are skipped instead of entering the fit; a third component that is
// zero in every point leaves a binary.
TEST_F(HerringtonCase, PointsThatTakePart) {
    const LnRatio f = [](double x) { return 1.3 - 2 * x; };
    const double D = 100 * 0.3 / 0.545;
    const std::vector<Point> inner{{348.15, 0.2}, {348.15, 0.4}, {348.15, 0.6}, {348.15, 0.8}};
    MakePackage();
    std::vector<Point> points{{348.15, 0.0}, {348.15, 1.0}};
    points.insert(points.end(), inner.begin(), inner.end());
    EXPECT_NEAR(Run(Set(F::PXYConstantT, points, f)).GetD(), D, 1e-6);

    F* set = Set(F::PXYConstantT, Isothermal(), f);
    set->SetVapour(0.0, 1, 0);
    set->SetVapour(-0.2, 3, 1);
    set->SetVapour(kEmpty, 5, 0);
    set->SetPressure(kEmpty, 7);
    const Herrington& h = Run(set);
    EXPECT_NEAR(h.GetD(), D, 1e-6);
    EXPECT_EQ(h.ResultKey().str(), "HerrInconsistent");

    // Three inner points and the two pure ends are not enough.
    const Herrington& few = Run(
        Set(F::PXYConstantT, {{348.15, 0.0}, {348.15, 0.3}, {348.15, 0.5}, {348.15, 0.7}, {348.15, 1.0}}, f));
    EXPECT_EQ(few.ResultKey().str(), "HerrLess4Points");
    EXPECT_EQ(few.GetD(), kEmpty);
}

TEST_F(HerringtonCase, ZeroThirdComponentCountsAsBinary) {
    MakePackage(true);
    const LnRatio f = [](double x) { return 1.3 - 2 * x; };
    const Herrington& h = Run(Set(F::PXYConstantT, Isothermal(), f));
    EXPECT_NEAR(h.GetD(), 100 * 0.3 / 0.545, 1e-6);
    EXPECT_EQ(h.ResultKey().str(), "HerrInconsistent");

    F* three = Set(F::PXYConstantT, Isothermal(), f);
    three->SetLightLiquid(0.01, 4, 1);
    EXPECT_EQ(Run(three).ResultKey().str(), "Herr2Comps");
}

// A T-P-x-y set is isothermal when its temperatures are all equal (even with
// equal pressures too), isobaric when only its pressures are; otherwise, and
// for other kinds, the test does not apply. Failures leave D and J empty.
TEST_F(HerringtonCase, KindsAndFailures) {
    MakePackage();
    const LnRatio antisymmetric = [](double x) { return 0.8 * (1 - 2 * x); };
    {
        F* set = Set(F::TPXY, Isothermal(), antisymmetric);
        for (int i = 0; i < set->GetNumberOfPoints(); ++i) set->SetPressure(101.325, i);
        const Herrington& h = Run(set);
        EXPECT_NEAR(h.GetD(), 0.0, 1e-6);
        EXPECT_EQ(h.GetJ(), kEmpty);  // judged by D alone
        EXPECT_TRUE(h.IsConsistent());
    }
    {
        F* set = Set(F::TPXY, Boiling(350.0, 370.0), antisymmetric);
        for (int i = 0; i < set->GetNumberOfPoints(); ++i) set->SetPressure(101.325, i);
        EXPECT_NEAR(Run(set).GetJ(), 150.0 * 20.0 / 350.0, 1e-9);
    }
    struct Case {
        const char* name;
        F::DataType type;
        std::vector<Point> points;
        LnRatio f;
        const char* key;
    } cases[] = {
        {"T and P vary", F::TPXY, Boiling(350.0, 370.0), antisymmetric, "HerrNotApplicable"},
        {"bubble pressures", F::PXConstantT, Isothermal(), antisymmetric, "HerrNotApplicable"},
        {"three points",
         F::PXYConstantT,
         {{348.15, 0.2}, {348.15, 0.5}, {348.15, 0.8}},
         antisymmetric,
         "HerrLess4Points"},
        {"no change of sign", F::PXYConstantT, Isothermal(), [](double x) { return 1 + x; },
         "HerrInvalidIntersection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Herrington& h = Run(Set(c.type, c.points, c.f));
        EXPECT_EQ(h.ResultKey().str(), c.key);
        EXPECT_FALSE(h.IsConsistent());
        EXPECT_EQ(h.GetD(), kEmpty);
        EXPECT_EQ(h.GetJ(), kEmpty);
    }

    // No result without points; a stored result keeps its verdict.
    F* empty = NewSet();
    empty->SetDataSetType(F::PXYConstantT, false);
    empty->CalculateHerrington();
    EXPECT_EQ(empty->GetHerrington(), nullptr);
    empty->SetHerrington(new Herrington(21.0, 30.0, Text("HerrConsistent")));
    EXPECT_TRUE(empty->GetHerrington()->IsConsistent());
}
