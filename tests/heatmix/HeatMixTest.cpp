// The Redlich-Kister heat-of-mixing model reached through the catalogue's
// "nrtlhmix" package: its evaluation, the regression to excess enthalpies,
// the Gauss-Jordan solver and the estimate from the UNIFAC package "univest".
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "HeatMixCase.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/HeatOfMixing.h"

using namespace heatmixtest;
using namespace FenwixEnums;

namespace {

class HeatMix : public HeatMixCase {
protected:
    // The excess-enthalpy property of the catalogue's heat-of-mixing package.
    HeatMixRK1* Model(const char* key = "nrtlhmix") {
        PropertyPackage* pp = m_cm->GetPP(Text(key));
        EXPECT_NE(pp, nullptr) << key;
        m_pp = pp;
        return pp ? dynamic_cast<HeatMixRK1*>(pp->GetMajorProp(Liquid1, ExcessEnthalpy)) : nullptr;
    }
    // Stores a_k under (j, i) and (-1)^k a_k under (i, j): the Redlich-Kister
    // series in u = x_i - x_j for i < j.
    static void Store(IPInfo* ip, int i, int j, const std::vector<double>& a) {
        for (size_t k = 0; k < a.size(); ++k) {
            ip->PutKij(j, i, static_cast<int>(k), a[k], IPMethodUserSpecified);
            ip->PutKij(i, j, static_cast<int>(k), (k % 2 ? -1.0 : 1.0) * a[k], IPMethodUserSpecified);
        }
    }
    static double Series(const std::vector<double>& a, double u) {
        double s = 0.0, uk = 1.0;
        for (double c : a) s += c * uk, uk *= u;
        return s;
    }
    PropertyPackage* m_pp = nullptr;
};

}  // namespace

// Every class is registered, and the catalogue's package binds the set "hmix"
// and leaves none of its coefficients empty.
TEST_F(HeatMix, PackageBindsTheSetAndFillsEmptyCoefficients) {
    for (const char* c : {"HeatMixRK1", "HMixEQ1", "HMixEQ2", "HMixEQ3"})
        EXPECT_NE(FindRegProp(c), nullptr) << c;
    Components({kEthanol, kWater});
    HeatMixRK1* hmix = Model();
    ASSERT_NE(hmix, nullptr);
    IPInfo* ip = hmix->GetIPInfo();
    ASSERT_NE(ip, nullptr);
    EXPECT_STREQ(ip->GetName().c_str(), "hmix");
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 10; ++k) {
                EXPECT_EQ(ip->GetKij(i, j, k), 0.0);
                EXPECT_EQ(ip->GetKijStatus(i, j, k), IPMethodZeroKij);
            }
    // The generic pair interface reaches the stored coefficients in place.
    double** aij = hmix->GetBinaryAijArray(0, 1);
    ASSERT_NE(aij, nullptr);
    EXPECT_EQ(aij[4], ip->GetKijAddr(0, 1, 2));
    EXPECT_EQ(aij[5], ip->GetKijAddr(1, 0, 2));
    EXPECT_EQ(hmix->NumberOfAijforEstimator(), 20);
    EXPECT_EQ(hmix->GetOptimizerStep(), 0.001);
}

// With a_k under one order and (-1)^k a_k under the other, HMixEQ1 is the
// Redlich-Kister form x1 x2 S(x1 - x2); all three forms agree on a binary
// (x1 + x2 = 1). A single component present and all-zero coefficients give 0.
TEST_F(HeatMix, EvaluationIsTheRedlichKisterForm) {
    Components({kEthanol, kWater});
    HeatMixRK1* hmix = Model();
    ASSERT_NE(hmix, nullptr);
    const std::vector<double> a = {-1200.0, 350.0, 80.0, -40.0, 12.0, 0.0, 0.0, 0.0, 0.0, 5.0};
    State(298.15, 101.325, {0.3, 0.7});
    EXPECT_EQ(hmix->Calc(m_info.get()), 0.0);  // coefficients all 0
    Store(hmix->GetIPInfo(), 0, 1, a);
    Property* eq2 = FindRegProp("HMixEQ2")->Create();
    Property* eq3 = FindRegProp("HMixEQ3")->Create();
    for (Property* p : {eq2, eq3}) {
        p->SetIPName("hmix");
        p->InitializeProperty(m_cm.get(), m_pp);
        p->FinalizeProperty();
    }
    for (double x1 : {0.05, 0.3, 0.5, 0.81, 0.999}) {
        State(298.15, 101.325, {x1, 1.0 - x1});
        const double expected = x1 * (1.0 - x1) * Series(a, 2.0 * x1 - 1.0);
        EXPECT_NEAR(hmix->Calc(m_info.get()), expected, 1e-9 * std::fabs(expected) + 1e-12) << x1;
        EXPECT_NEAR(eq2->Calc(m_info.get()), expected, 1e-9 * std::fabs(expected) + 1e-12) << x1;
        EXPECT_NEAR(eq3->Calc(m_info.get()), expected, 1e-9 * std::fabs(expected) + 1e-12) << x1;
    }
    // Off the unit sum the three composition variables differ: u = 0.2,
    // 0.2/0.6, 0.2 x 0.6 for x = (0.4, 0.2).
    State(298.15, 101.325, {0.4, 0.2});
    const double pre = 0.4 * 0.2 * (0.4 + 0.2);
    EXPECT_NEAR(hmix->Calc(m_info.get()), pre * Series(a, 0.2), 1e-9);
    EXPECT_NEAR(eq2->Calc(m_info.get()), pre * Series(a, 0.2 / 0.6), 1e-9);
    EXPECT_NEAR(eq3->Calc(m_info.get()), pre * Series(a, 0.2 * 0.6), 1e-9);
    State(298.15, 101.325, {1.0, 0.0});
    EXPECT_EQ(hmix->Calc(m_info.get()), 0.0);
    delete eq2;
    delete eq3;
}

// A Henry component paired with an ordinary one has zero coefficients after
// the set is initialised, also where values were stored.
TEST_F(HeatMix, HenryPairIsResetToZero) {
    Components({kEthanol, kMethane});
    HeatMixRK1* hmix = Model();
    ASSERT_NE(hmix, nullptr);
    IPInfo* ip = hmix->GetIPInfo();
    ComponentInfo* methane = (*m_cm->GetCompList())[1]->GetComponent();
    ASSERT_EQ(methane->IsHenry(), 1);
    Store(ip, 0, 1, {500.0, 100.0});
    hmix->InitializeIPMatrix();
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(ip->GetKij(0, 1, k), 0.0);
        EXPECT_EQ(ip->GetKij(1, 0, k), 0.0);
    }
}

namespace {
// H^E = x1 x2 (1000 + 200 (x1 - x2)) kJ/kmol at 11 compositions.
struct Data {
    int n = 11;
    std::vector<double> T = std::vector<double>(11, 298.15), P = std::vector<double>(11, 101.325);
    std::vector<double> H, w = std::vector<double>(11, 1.0);
    std::vector<std::vector<double>> xs;
    std::vector<double*> x;
    std::vector<int> flags = std::vector<int>(10 * 2 * 2, 0);
    Data() {
        for (int m = 0; m < n; ++m) {
            const double x1 = 0.05 + 0.09 * m;
            xs.push_back({x1, 1.0 - x1});
            H.push_back(x1 * (1.0 - x1) * (1000.0 + 200.0 * (2.0 * x1 - 1.0)));
        }
        for (auto& v : xs) x.push_back(v.data());
    }
    // Flag of coefficient k of the pair (0, 1) in a two-component case.
    int& Flag(int k) { return flags[static_cast<size_t>((k * 2 + 1) * 2 + 0)]; }
    int Run(HeatMixRK1* h, const char* key = "hmix", int nComp = 2) {
        return h->HMixRegress(n, nComp, T.data(), P.data(), x.data(), H.data(), w.data(), key, flags.data());
    }
};
}  // namespace

// The regression recovers the generating coefficients: a_0 = 1000 and
// a_1 = 200 to 1e-6 relative, stored under (1, 0) and with a_1 negated under
// (0, 1), status 15; the model then reproduces the data.
TEST_F(HeatMix, RegressionRecoversTheGeneratingCoefficients) {
    Components({kEthanol, kWater});
    ASSERT_NE(Model(), nullptr);
    Data d;
    d.Flag(0) = 2;
    d.Flag(1) = 2;
    plat::HostLog().Clear();
    ASSERT_EQ(HMixRegressIP(m_pp, d.n, 2, d.T.data(), d.P.data(), d.x.data(), d.H.data(), d.w.data(), "hmix",
                            d.flags.data()),
              1);
    IPInfo* ip = Model()->GetIPInfo();
    EXPECT_NEAR(ip->GetKij(1, 0, 0) / 1000.0, 1.0, 1e-6);
    EXPECT_NEAR(ip->GetKij(1, 0, 1) / 200.0, 1.0, 1e-6);
    EXPECT_NEAR(ip->GetKij(0, 1, 0) / 1000.0, 1.0, 1e-6);
    EXPECT_NEAR(ip->GetKij(0, 1, 1) / -200.0, 1.0, 1e-6);
    EXPECT_EQ(ip->GetKijStatus(1, 0, 0), static_cast<IPEstimationMethods>(15));
    EXPECT_EQ(ip->GetKij(1, 0, 2), 0.0);
    EXPECT_TRUE(TraceLines().empty());
    State(298.15, 101.325, {0.23, 0.77});
    EXPECT_NEAR(Model()->Calc(m_info.get()), 0.23 * 0.77 * (1000.0 + 200.0 * (0.23 - 0.77)), 1e-6);

    // A fixed a_1 stays as stored; a_0 and a_2 fitted with it fixed at 200.
    Components({kEthanol, kWater});
    HeatMixRK1* h = Model();
    Store(h->GetIPInfo(), 0, 1, {0.0, 200.0});
    d.Flag(1) = 1;
    d.Flag(2) = 2;
    ASSERT_EQ(d.Run(h), 1);
    EXPECT_NEAR(h->GetIPInfo()->GetKij(1, 0, 0) / 1000.0, 1.0, 1e-6);
    EXPECT_NEAR(h->GetIPInfo()->GetKij(1, 0, 2), 0.0, 1e-6);
    EXPECT_EQ(h->GetIPInfo()->GetKij(1, 0, 1), 200.0);
    EXPECT_EQ(h->GetIPInfo()->GetKijStatus(1, 0, 1), IPMethodUserSpecified);
}

// Each failed check writes its trace lines, returns 0 and changes nothing.
TEST_F(HeatMix, RegressionChecksReportTheirKeysAndChangeNothing) {
    Components({kEthanol, kWater, kBenzene});
    HeatMixRK1* h = Model();
    ASSERT_NE(h, nullptr);
    IPInfo* ip = h->GetIPInfo();
    Store(ip, 0, 1, {7.0, 3.0});
    const IPInfo before = *ip;
    auto unchanged = [&]() {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 10; ++k)
                    if (ip->GetKij(i, j, k) != before.GetKij(i, j, k)) return false;
        return true;
    };
    auto three = [](Data& d) {
        for (auto& v : d.xs) v.push_back(0.0);
        d.x.clear();
        for (auto& v : d.xs) d.x.push_back(v.data());
        d.flags.assign(10 * 3 * 3, 0);
    };
    // All flags 0 or 1.
    {
        Data d;
        three(d);
        d.flags[(0 * 3 + 1) * 3 + 0] = 1;
        plat::HostLog().Clear();
        EXPECT_EQ(d.Run(h, "hmix", 3), 0);
        EXPECT_EQ(TraceLines(), TraceOf({"HMixAllFixed1", "HMixAllFixed2"}));
    }
    struct Case {
        const char* what;
        void (*spoil)(Data&);
        const char* key;
        int nComp;
        std::vector<std::string> trace;
    };
    const std::vector<Case> cases = {
        {"pure", [](Data&) {}, "hmix", 1, TraceOf({"HMixPure"})},
        {"other set", [](Data&) {}, "HMIX", 3, TraceOf({"HMixViewIP1", "HMixViewIP2"})},
        {"other T", [](Data& d) { d.T[6] += 0.01; }, "hmix", 3,
         TraceOf({"HMixTPNotSame1", "HMixTPNotSame2"})},
        {"other P", [](Data& d) { d.P[10] -= 0.002; }, "hmix", 3,
         TraceOf({"HMixTPNotSame1", "HMixTPNotSame2"})},
        // The almost-pure point comes after valid ones.
        {"almost pure",
         [](Data& d) {
             d.xs[4] = {1.0 - 1e-11, 1e-11, 0.0};
         },
         "hmix", 3, TraceOf({"HMixAlmostPure1", "HMixAlmostPure2"})},
        {"third component",
         [](Data& d) {
             d.xs[3] = {0.4, 0.4, 0.2};
         },
         "hmix", 3, TraceOf({"HMixNeedBinary1", "HMixNeedBinary2"})},
        {"other pair",
         [](Data& d) {
             d.xs[5] = {0.5, 0.0, 0.5};
         },
         "hmix", 3, TraceOf({"HMixMisMatch1", "HMixMisMatch2"})},
    };
    for (const Case& c : cases) {
        Data d;
        three(d);
        d.flags[(0 * 3 + 1) * 3 + 0] = 2;
        c.spoil(d);
        plat::HostLog().Clear();
        EXPECT_EQ(d.Run(h, c.key, c.nComp), 0) << c.what;
        EXPECT_EQ(TraceLines(), c.trace) << c.what;
        EXPECT_TRUE(unchanged()) << c.what;
    }
    // The property in the slot must be a heat-of-mixing model.
    Data d;
    PropertyPackage* nrtl = m_cm->GetPP(Text("nrtl"));
    ASSERT_NE(nrtl, nullptr);
    EXPECT_EQ(HMixRegressIP(nrtl, d.n, 2, d.T.data(), d.P.data(), d.x.data(), d.H.data(), d.w.data(), "hmix",
                            d.flags.data()),
              0);
}

// Gauss-Jordan: the inverse and solution of a 3 x 3 system; a singular
// system fails instead of dividing by zero; the five-point fit interpolates
// and fails on two equal grid fractions.
TEST(HeatMixSolver, GaussJordanAndFivePointFit) {
    double a[11][11] = {}, b[11][11] = {};
    const double A[3][3] = {{4, -2, 1}, {-2, 4, -2}, {1, -2, 4}};
    const double x[3] = {1.0, -2.0, 3.0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            a[r + 1][c + 1] = A[r][c];
            b[r + 1][1] += A[r][c] * x[c];
        }
    ASSERT_EQ(HeatMixRK1::GaussJ(a, 3, b, 1), 1);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(b[r + 1][1], x[r], 1e-12);
    // a holds the inverse: A A^-1 = I.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0.0;
            for (int k = 0; k < 3; ++k) s += A[r][k] * a[k + 1][c + 1];
            EXPECT_NEAR(s, r == c ? 1.0 : 0.0, 1e-12);
        }
    double s[11][11] = {}, sb[11][11] = {};
    s[1][1] = 1.0, s[1][2] = 2.0, s[2][1] = 2.0, s[2][2] = 4.0;
    EXPECT_EQ(HeatMixRK1::GaussJ(s, 2, sb, 1), 0);
    double z[11][11] = {}, zb[11][11] = {};
    EXPECT_EQ(HeatMixRK1::GaussJ(z, 3, zb, 1), 0);
    EXPECT_EQ(HeatMixRK1::GaussJ(z, 0, zb, 1), 1);

    double grid[5] = {0.001, 0.3, 0.5, 0.7, 0.999};
    double H[5];
    const std::vector<double> q = {-900.0, 250.0, 40.0, -30.0, 8.0};
    for (int m = 0; m < 5; ++m) {
        const double u = 2.0 * grid[m] - 1.0;
        H[m] = grid[m] * (1.0 - grid[m]) * (q[0] + u * (q[1] + u * (q[2] + u * (q[3] + u * q[4]))));
    }
    double c[10];
    ASSERT_EQ(HeatMixRK1::FitForHeatMix(c, grid, H, 298.15), 1);
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(c[k], q[static_cast<size_t>(k)], 1e-8 * 1000.0) << k;
    for (int k = 5; k < 10; ++k) EXPECT_EQ(c[k], 0.0);
    double twice[5] = {0.001, 0.3, 0.3, 0.7, 0.999};
    EXPECT_EQ(HeatMixRK1::FitForHeatMix(c, twice, H, 298.15), 0);
}

// The estimate from "univest" (UNIFAC VLE excess enthalpy) fills the empty
// ethanol/water pair so that the model returns the UNIFAC H^E at the grid
// points, leaves the pairs with hydrogen and helium alone, and keeps a pair
// that already has a coefficient, reporting "HMixCoeff".
TEST_F(HeatMix, EstimateFromUnifacFillsEmptyPairsOnly) {
    Components({kEthanol, kWater, kHydrogen, kBenzene, kHelium});
    HeatMixRK1* h = Model();
    ASSERT_NE(h, nullptr);
    IPInfo* ip = h->GetIPInfo();
    Store(ip, 0, 3, {0.0, 0.0, 2e-10});  // ethanol/benzene: one coefficient given
    PropertyPackage* univest = m_cm->GetPP(Text("univest"));
    ASSERT_NE(univest, nullptr);
    AttachStandIn(univest);
    plat::HostLog().Clear();
    h->EstimateUNI(0, 25.0, univest);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "HMixCoeff"), 1);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "HMixRegFail"), 0);

    // Ethanol/water and water/benzene estimated with status 1 (mode 0).
    Property* he = univest->GetMajorProp(Liquid1, ExcessEnthalpy);
    ASSERT_NE(he, nullptr);
    for (auto [i, j] : {std::pair<int, int>{0, 1}, {1, 3}}) {
        EXPECT_NE(ip->GetKij(j, i, 0), 0.0);
        EXPECT_EQ(ip->GetKijStatus(j, i, 0), IPMethodUNIFACLLE);
        std::unique_ptr<ComponentList> pair(m_cm->GetCompList()->BinaryFilter(i, j));
        PropertyInfo info(pair.get());
        std::vector<double> x(5, 0.0);
        for (double x1 : {0.3, 0.5, 0.7}) {
            info.SetTemperature(298.15);
            info.SetPressure(101.325);
            info.GetComposition()[0] = x1;
            info.GetComposition()[1] = 1.0 - x1;
            const double unifac = he->Calc(&info);
            x[static_cast<size_t>(i)] = x1;
            x[static_cast<size_t>(j)] = 1.0 - x1;
            State(298.15, 101.325, x);
            EXPECT_NEAR(h->Calc(m_info.get()), unifac, 1e-6 * std::fabs(unifac) + 1e-9)
                << i << j << " " << x1;
            x.assign(5, 0.0);
        }
    }
    // The given pair is kept; pairs with hydrogen (2) or helium (4) are not estimated.
    EXPECT_EQ(ip->GetKij(3, 0, 2), 2e-10);
    EXPECT_EQ(ip->GetKijStatus(3, 0, 2), IPMethodUserSpecified);
    for (int other = 0; other < 5; ++other)
        for (int gas : {2, 4})
            for (int k = 0; k < 10; ++k) {
                if (other == gas) continue;
                EXPECT_EQ(ip->GetKij(other, gas, k), 0.0);
                EXPECT_EQ(ip->GetKijStatus(other, gas, k), IPMethodZeroKij);
            }
}
