// A regression run ends at the optimum of its objective: a second run does
// not move it, other starting points reach it, and an independent
// minimisation of the same objective (Nelder-Mead, NelderMead.h) finds the same
// parameters. The sets, with the databank components:
// - ethanol (1) / water (2) at 101.3 kPa, the fifteen T-x-y points of
//   examples/nrtl_fit.nxs (Perry's Chemical Engineers' Handbook), NRTL with
//   the databank's alpha, bubble-temperature objective;
// - ethanol (1) / water (2) at 101.325 kPa, the fourteen points of
//   Geankoplis, Transport Processes and Separation Process Principles, 4th
//   ed., Table A.3-23, Wilson, bubble-temperature objective;
// - methyl ethyl ketone (1) / toluene (2) at 50 C, the nine P-x-y points of
//   Smith, Van Ness and Abbott, 7th ed., Table 12.1, with the table's vapour
//   pressures, Wilson, bubble-pressure objective (tests/e2e/
//   fluid_phase_regression.nxs runs it through the host).
// Also the tied status code: a_12 and a_21 regressed as one parameter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../tools/ruz/RUZSets.h"
#include "FluidPhaseExperimentTestCase.h"
#include "NelderMead.h"
#include "support/HostVariables.h"

using namespace fpx;

namespace {

using Pair = std::array<double, 2>;

// t (C), x1, y1 at 101.325 kPa.
const std::vector<std::array<double, 3>> kPerry = {
    {95.5, 0.019, 0.17},     {89.0, 0.0721, 0.3891}, {86.7, 0.0966, 0.4375}, {85.3, 0.1238, 0.4704},
    {84.1, 0.1661, 0.5089},  {82.7, 0.2337, 0.5445}, {82.3, 0.2608, 0.558},  {81.5, 0.3273, 0.5826},
    {80.7, 0.3965, 0.6122},  {79.8, 0.5079, 0.6564}, {79.7, 0.5198, 0.6599}, {79.3, 0.5732, 0.6841},
    {78.74, 0.6763, 0.7385}, {78.41, 0.7472, 0.7815}, {78.15, 0.8943, 0.8943}};

void PerrySet(FluidPhaseDataSet* set) {
    set->SetDataSetType(FluidPhaseDataSet::TXYConstantP, false);
    set->SetObjectiveFunction(FluidPhaseDataSet::BubbleTemp);
    for (const auto& p : kPerry) AddBinaryPoint(set, p[0] + 273.15, 101.325, p[1], p[2]);
}
void GeankoplisSet(FluidPhaseDataSet* set) {
    set->SetDataSetType(FluidPhaseDataSet::TXYConstantP, false);
    set->SetObjectiveFunction(FluidPhaseDataSet::BubbleTemp);
    for (const auto& p : ruzgen::EthanolWater()) AddBinaryPoint(set, p[0] + 273.15, 101.325, p[1], p[2]);
}
void MekTolueneSet(FluidPhaseDataSet* set) {
    set->SetDataSetType(FluidPhaseDataSet::PXYConstantT, false);
    set->SetObjectiveFunction(FluidPhaseDataSet::BubblePres);
    for (const Point& p : MekTolueneInnerPoints()) AddBinaryPoint(set, 323.15, p.P, p.x1, p.y1);
}

struct OptimumCase {
    const char* name;
    long first, second;  // databank ids
    void (*prepare)(ComponentList*);
    const char* liquid;
    const char* set;
    void (*fill)(FluidPhaseDataSet*);
    std::vector<Pair> otherStarts;  // besides the databank's parameters
};

class FPOptimum : public FPExperimentCase, public ::testing::WithParamInterface<OptimumCase> {
protected:
    void Build(const OptimumCase& c) {
        fp = Package({c.first, c.second}, "Ideal Gas", c.liquid, c.prepare);
        ASSERT_NE(fp, nullptr);
        FluidPhaseExperiment& e = NewExperiment(fp);
        ip = e.GetIPSet(Text(c.set));
        ASSERT_NE(ip, nullptr) << c.liquid;
        OnlyRegress(c.set);
        c.fill(e.AddDataSet());
    }
    // a12, a21 as the host shows them (:Number.500.0.1, :Number.500.1.0).
    Pair Parameters() const { return {ip->GetValue(0, 1, 0), ip->GetValue(1, 0, 0)}; }
    void Put(const Pair& a) {
        ip->SetValue(0, 1, 0, a[0]);
        ip->SetValue(1, 0, 0, a[1]);
    }
    // The regression's own objective at the package's parameters.
    double Objective() {
        FluidPhaseExperimentOF of(experiment.get());
        return of.Evaluate();
    }
    // One run; the parameters and the objective it ends with.
    void Run(Pair& a, double& f) {
        ASSERT_TRUE(experiment->Execute());
        EXPECT_EQ(experiment->ErrorKey(), Text("Optimized"));
        a = Parameters();
        f = Objective();
    }

    FluidPackage* fp = nullptr;
    IPOptimizationInfo* ip = nullptr;
};

void ExpectRelative(const Pair& a, const Pair& b, double tolerance, const std::string& what) {
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(a[j], b[j], tolerance * std::fabs(b[j])) << what << ", parameter " << j;
}

}  // namespace

TEST_P(FPOptimum, OneRunReachesTheOptimumOfTheObjective) {
    const OptimumCase& c = GetParam();
    Build(c);
    if (HasFatalFailure()) return;
    const Pair databank = Parameters();

    Pair a{};
    double f = 0.0;
    Run(a, f);
    // A second run from there does not move.
    Pair again{};
    double fAgain = 0.0;
    Run(again, fAgain);
    EXPECT_NEAR(fAgain, f, 1e-6 * f);
    ExpectRelative(again, a, 1e-3, "second run");
    auto largestChange = [](const Pair& p, const Pair& q) {
        return std::max(std::fabs(p[0] - q[0]) / std::fabs(q[0]), std::fabs(p[1] - q[1]) / std::fabs(q[1]));
    };
    std::printf("%s second run: objective %.3g relative, parameters %.3g relative\n", c.name,
                std::fabs(fAgain - f) / f, largestChange(again, a));

    // Other starting points reach the same optimum.
    for (const Pair& start : c.otherStarts) {
        Put(start);
        Pair from{};
        double fFrom = 0.0;
        Run(from, fFrom);
        EXPECT_NEAR(fFrom, f, 1e-6 * f) << start[0] << ", " << start[1];
        ExpectRelative(from, a, 5e-3, "start " + std::to_string(start[0]) + ", " + std::to_string(start[1]));
        std::printf("%s from %g, %g: a12 %.6f a21 %.6f; objective %.3g relative, parameters %.3g relative\n",
                    c.name, start[0], start[1], from[0], from[1], std::fabs(fFrom - f) / f, largestChange(from, a));
    }

    // Nelder-Mead over the same objective from the databank's parameters.
    const std::vector<double> best = regtest::NelderMead(
        [&](const std::vector<double>& v) {
            Put({v[0], v[1]});
            return Objective();
        },
        {databank[0], databank[1]}, {50.0, 50.0});
    const Pair independent = {best[0], best[1]};
    Put(independent);
    const double fIndependent = Objective();
    ExpectRelative(a, independent, 5e-3, "independent fit");
    EXPECT_LE(f, fIndependent * (1.0 + 1e-6));
    RecordProperty("a12", std::to_string(a[0]));
    RecordProperty("a21", std::to_string(a[1]));
    RecordProperty("objective", std::to_string(f));
    RecordProperty("independentA12", std::to_string(independent[0]));
    RecordProperty("independentA21", std::to_string(independent[1]));
    RecordProperty("independentObjective", std::to_string(fIndependent));
    std::printf("%s: a12 %.6f a21 %.6f f %.10g; Nelder-Mead a12 %.6f a21 %.6f f %.10g\n", c.name, a[0], a[1], f,
                independent[0], independent[1], fIndependent);
}

INSTANTIATE_TEST_SUITE_P(
    PublishedSets, FPOptimum,
    ::testing::Values(OptimumCase{"EthanolWaterPerryNRTL", ruzgen::kEthanol, kWater, nullptr, "NRTL", "nrtl",
                                  &PerrySet, {{0.0, 0.0}, {500.0, 500.0}}},
                      OptimumCase{"EthanolWaterGeankoplisWilson", ruzgen::kEthanol, kWater, nullptr, "Wilson", "wl",
                                  &GeankoplisSet, {{0.0, 0.0}, {1000.0, 200.0}}},
                      OptimumCase{"MekTolueneWilson", kMEK, kToluene, &UseTableVapourPressures, "Wilson", "wl",
                                  &MekTolueneSet, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Status code 1 ties a_12 and a_21 into one regressed parameter. Bubble
// temperatures of ethanol / water at 101.325 kPa made with NRTL a_12 = a_21
// = 400 (a symmetric set) are fitted from 0 with the pair tied through the
// host: both come back to 400, equal to each other.
TEST_F(FPExperimentCase, TiedCodeFitsASymmetricSetAsOneParameter) {
    FluidPackage* fp = Package({ruzgen::kEthanol, kWater}, "Ideal Gas", "NRTL");
    FluidPhaseExperiment& e = NewExperiment(fp);
    IPOptimizationInfo* ip = e.GetIPSet(Text("nrtl"));
    ASSERT_NE(ip, nullptr);
    OnlyRegress("nrtl");
    constexpr double kA = 400.0;
    ip->SetValue(0, 1, 0, kA);
    ip->SetValue(1, 0, 0, kA);
    FluidPhaseDataSet* set = e.AddDataSet();
    set->SetDataSetType(FluidPhaseDataSet::TXConstantP, false);
    set->SetObjectiveFunction(FluidPhaseDataSet::BubbleTemp);
    for (double x1 = 0.1; x1 < 0.95; x1 += 0.1) {
        set->AddRow();
        const int i = set->GetNumberOfPoints() - 1;
        set->SetTemperature(350.0, i);
        set->SetPressure(101.325, i);
        set->SetLightLiquid(x1, i, 0);
        set->SetLightLiquid(1.0 - x1, i, 1);
    }
    set->Calculate();
    for (int i = 0; i < set->GetNumberOfPoints(); ++i) {
        ASSERT_NE(set->GetCalculatedTemperature(i), kEmpty) << i;
        set->SetTemperature(set->GetCalculatedTemperature(i), i);
    }

    ip->SetValue(0, 1, 0, 0.0);
    ip->SetValue(1, 0, 0, 0.0);
    for (int s = 0; s < e.GetNumberOfIPSets(); ++s)
        if (e.GetIPSet(s) == ip) testsupport::Specify(e, ":Enum.500", s + 1.0);
    testsupport::Specify(e, ":Enum.501", 0.0);
    testsupport::Specify(e, ":Number.501.0.1", 1.0);
    EXPECT_EQ(testsupport::Value(e, ":Number.501.1.0"), 1.0);
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(e.ErrorKey(), Text("Optimized"));
    const double a12 = ip->GetValue(0, 1, 0), a21 = ip->GetValue(1, 0, 0);
    EXPECT_EQ(a12, a21);
    EXPECT_NEAR(a12, kA, 1e-4 * kA);
    std::printf("tied: a12 %.8f a21 %.8f after %d iterations\n", a12, a21, e.GetProgressionCount());
}
