// The regression against published data: methyl ethyl ketone (1) / toluene
// (2) at 50 C, Smith, Van Ness and Abbott, Introduction to Chemical
// Engineering Thermodynamics, 7th ed., Table 12.1 (data of Diaz Pena, Crespo
// Colin and Compostizo, J. Chem. Thermodyn. 10 (1978) 337).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "FluidPhaseExperimentTestCase.h"

using namespace fpx;

namespace {

constexpr double kT = 323.15;                     // K
constexpr double kPsat1 = 36.09, kPsat2 = 12.30;  // kPa, the table's end points

// Wilson ln gamma (G. M. Wilson, J. Am. Chem. Soc. 86 (1964) 127).
void WilsonLnGamma(double L12, double L21, double x1, double& g1, double& g2) {
    const double x2 = 1.0 - x1, s1 = x1 + x2 * L12, s2 = x2 + x1 * L21;
    const double d = L12 / s1 - L21 / s2;
    g1 = -std::log(s1) + x2 * d;
    g2 = -std::log(s2) - x1 * d;
}

// The bubble-pressure objective sum (1 - Pcalc/Pexp)^2 with modified
// Raoult's law, Pcalc = x1 gamma1 Psat1 + x2 gamma2 Psat2.
double Objective(const std::vector<Point>& pts, double L12, double L21) {
    double f = 0.0;
    for (const Point& p : pts) {
        double g1, g2;
        WilsonLnGamma(L12, L21, p.x1, g1, g2);
        const double P = p.x1 * std::exp(g1) * kPsat1 + (1.0 - p.x1) * std::exp(g2) * kPsat2;
        f += (1.0 - P / p.P) * (1.0 - P / p.P);
    }
    return f;
}

// An independent fit of Lambda12, Lambda21: Nelder-Mead in ln Lambda.
std::array<double, 2> FitWilson(const std::vector<Point>& pts) {
    auto f = [&](const std::array<double, 2>& v) { return Objective(pts, std::exp(v[0]), std::exp(v[1])); };
    std::array<std::array<double, 2>, 3> s = {{{0.0, 0.0}, {0.3, 0.0}, {0.0, 0.3}}};
    std::array<double, 3> fs = {f(s[0]), f(s[1]), f(s[2])};
    for (int it = 0; it < 2000; ++it) {
        std::array<int, 3> order = {0, 1, 2};
        std::sort(order.begin(), order.end(), [&](int a, int b) { return fs[a] < fs[b]; });
        const int lo = order[0], mid = order[1], hi = order[2];
        std::array<double, 2> c{}, r{}, e{}, k{};
        for (int j = 0; j < 2; ++j) c[j] = 0.5 * (s[lo][j] + s[mid][j]);
        for (int j = 0; j < 2; ++j) r[j] = 2.0 * c[j] - s[hi][j];
        const double fr = f(r);
        if (fr < fs[lo]) {
            for (int j = 0; j < 2; ++j) e[j] = 3.0 * c[j] - 2.0 * s[hi][j];
            const double fe = f(e);
            s[hi] = fe < fr ? e : r;
            fs[hi] = std::min(fe, fr);
        } else if (fr < fs[mid]) {
            s[hi] = r;
            fs[hi] = fr;
        } else {
            for (int j = 0; j < 2; ++j) k[j] = 0.5 * (c[j] + s[hi][j]);
            const double fk = f(k);
            if (fk < fs[hi]) {
                s[hi] = k;
                fs[hi] = fk;
            } else {
                for (int i = 0; i < 3; ++i)
                    if (i != lo) {
                        for (int j = 0; j < 2; ++j) s[i][j] = 0.5 * (s[i][j] + s[lo][j]);
                        fs[i] = f(s[i]);
                    }
            }
        }
    }
    int lo = 0;
    for (int i = 1; i < 3; ++i)
        if (fs[i] < fs[lo]) lo = i;
    return {std::exp(s[lo][0]), std::exp(s[lo][1])};
}

}  // namespace

TEST_F(FPExperimentCase, ExperimentalActivityCoefficientsReproduceTheBooksColumns) {
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson", &UseTableVapourPressures);
    NewExperiment(fp);
    FluidPhaseDataSet* set = MekTolueneSet(FluidPhaseDataSet::BubblePres);
    set->CalculateExperimentalActivityCoeff();
    // x1, ln gamma1, ln gamma2 of the table.
    const double book[3][3] = {{0.0895, 0.266, 0.009}, {0.5119, 0.043, 0.100}, {0.9102, -0.003, 0.237}};
    for (const auto& row : book) {
        int p = -1;
        for (int i = 0; i < set->GetNumberOfPoints(); ++i)
            if (set->GetLightLiquid(i, 0) == row[0]) p = i;
        ASSERT_GE(p, 0) << row[0];
        EXPECT_NEAR(std::log(set->GetExperimentalActivityCoefficient(p, 0)), row[1], 0.002)
            << row[0] << " " << set->GetExperimentalActivityCoefficient(p, 1);
        EXPECT_NEAR(std::log(set->GetExperimentalActivityCoefficient(p, 1)), row[2], 0.002) << row[0];
    }
}

namespace {

struct ModelCase {
    const char* liquid;
    const char* set;
};

class FPPublished : public FPExperimentCase, public ::testing::WithParamInterface<ModelCase> {};

}  // namespace

// With the bubble-pressure objective each model fits the table to within
// 0.05 kPa RMS in P and 0.006 in y1.
TEST_P(FPPublished, BubblePressureFitsOfTheTable) {
    const ModelCase& m = GetParam();
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", m.liquid, &UseTableVapourPressures);
    FluidPhaseExperiment& e = NewExperiment(fp);
    ASSERT_NE(e.GetIPSet(Text(m.set)), nullptr) << m.liquid;
    OnlyRegress(m.set);
    if (Text(m.set) == Text("nrtl")) {
        // The non-randomness alpha is fixed at 0.3.
        e.GetIPSet(Text("nrtl"))->SetValue(1, 0, 2, 0.3);
        e.GetIPSet(Text("nrtl"))->SetValue(0, 1, 2, 0.3);
    }
    FluidPhaseDataSet* set = MekTolueneSet(FluidPhaseDataSet::BubblePres);
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(e.ErrorKey(), Text("Optimized")) << m.liquid;
    EXPECT_EQ(e.CurrentStatus(), Experiment::Optimized);
    if (Text(m.set) == Text("nrtl")) {
        // The framework's pane 2 is the library set's pane 1 (a_ij, alpha, b_ij).
        EXPECT_EQ(CaseSet(fp, "nrtl")->GetKij(1, 0, 1), 0.3);
    }

    const std::vector<Point> pts = MekTolueneInnerPoints();
    ASSERT_EQ(set->GetNumberOfPoints(), static_cast<int>(pts.size()));
    double sum = 0.0, worstY = 0.0;
    for (int i = 0; i < set->GetNumberOfPoints(); ++i) {
        const double P = set->GetCalculatedPressure(i), y1 = set->GetCalculatedVapour(i, 0);
        ASSERT_NE(P, kEmpty) << i;
        sum += (P - pts[static_cast<size_t>(i)].P) * (P - pts[static_cast<size_t>(i)].P);
        worstY = std::max(worstY, std::fabs(y1 - pts[static_cast<size_t>(i)].y1));
    }
    const double rms = std::sqrt(sum / static_cast<double>(pts.size()));
    EXPECT_LT(rms, 0.05) << m.liquid;
    EXPECT_LT(worstY, 0.006) << m.liquid;
    RecordProperty("rmsP", std::to_string(rms));
    RecordProperty("maxDy", std::to_string(worstY));

    if (Text(m.set) == Text("wl")) {
        const std::array<double, 2> fitted = WilsonLambdas(fp, kT);
        const double L12 = fitted[0], L21 = fitted[1];
        const std::array<double, 2> independent = FitWilson(pts);
        EXPECT_NEAR(independent[0], 0.469, 0.01);
        EXPECT_NEAR(independent[1], 1.379, 0.02);
        EXPECT_NEAR(L12, 0.469, 0.01);
        EXPECT_NEAR(L21, 1.379, 0.02);
        EXPECT_NEAR(L12, independent[0], 0.01);
        EXPECT_NEAR(L21, independent[1], 0.02);
        RecordProperty("Lambda12", std::to_string(L12));
        RecordProperty("Lambda21", std::to_string(L21));
        RecordProperty("independentLambda12", std::to_string(independent[0]));
        RecordProperty("independentLambda21", std::to_string(independent[1]));
    }
}

INSTANTIATE_TEST_SUITE_P(Models, FPPublished,
                         ::testing::Values(ModelCase{"Wilson", "wl"}, ModelCase{"NRTL", "nrtl"},
                                           ModelCase{"UNIQUAC", "uq"}),
                         [](const auto& info) { return std::string(info.param.set); });
