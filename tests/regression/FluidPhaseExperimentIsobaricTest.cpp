// Isobaric regression with the bubble-temperature objective on published
// data: ethanol (1) / water (2) at 101.325 kPa (Geankoplis, Transport
// Processes and Separation Process Principles, 4th ed., Table A.3-23), the
// databank components with their own vapour pressures. The reference is the
// pair's published 1 atm parameters that the databank ships (DECHEMA VLE
// collection, as tabulated in the ChemSep interaction-parameter files):
// started from zero, each model's fit must describe these points at least as
// well as they do.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "../../tools/ruz/RUZSets.h"
#include "FluidPhaseExperimentTestCase.h"

using namespace fpx;

namespace {

struct ModelCase {
    const char* liquid;
    const char* set;
    double a12, a21;  // published, cal/mol
};

// Mean |T calc - T exp|, mean |y1 calc - y1 exp| and the objective
// sum (1 - T calc / T exp)^2 over the points.
struct Deviations {
    double T = 0.0, y = 0.0, objective = 0.0;
};

class FPIsobaric : public FPExperimentCase, public ::testing::WithParamInterface<ModelCase> {
protected:
    FluidPhaseDataSet* EthanolWaterSet() {
        FluidPhaseDataSet* set = experiment->AddDataSet();
        set->SetDataSetType(FluidPhaseDataSet::TXYConstantP, false);
        set->SetObjectiveFunction(FluidPhaseDataSet::BubbleTemp);
        for (const auto& p : ruzgen::EthanolWater()) AddBinaryPoint(set, p[0] + 273.15, 101.325, p[1], p[2]);
        return set;
    }
    static Deviations Of(FluidPhaseDataSet* set) {
        Deviations d;
        const auto& pts = ruzgen::EthanolWater();
        EXPECT_EQ(set->GetNumberOfPoints(), static_cast<int>(pts.size()));
        for (int i = 0; i < set->GetNumberOfPoints(); ++i) {
            const double T = pts[static_cast<size_t>(i)][0] + 273.15, Tc = set->GetCalculatedTemperature(i);
            EXPECT_NE(Tc, kEmpty) << i;
            d.T += std::fabs(Tc - T);
            d.y += std::fabs(set->GetCalculatedVapour(i, 0) - pts[static_cast<size_t>(i)][2]);
            d.objective += (1.0 - Tc / T) * (1.0 - Tc / T);
        }
        d.T /= static_cast<double>(pts.size());
        d.y /= static_cast<double>(pts.size());
        return d;
    }
};

}  // namespace

TEST_P(FPIsobaric, FitFromZeroDoesAtLeastAsWellAsThePublishedParameters) {
    const ModelCase& m = GetParam();
    FluidPackage* fp = Package({ruzgen::kEthanol, kWater}, "Ideal Gas", m.liquid);
    FluidPhaseExperiment& e = NewExperiment(fp);
    IPOptimizationInfo* ip = e.GetIPSet(Text(m.set));
    ASSERT_NE(ip, nullptr) << m.liquid;
    OnlyRegress(m.set);
    EXPECT_NEAR(CaseSet(fp, m.set)->GetKij(0, 1, 0), m.a12, 1e-3);
    EXPECT_NEAR(CaseSet(fp, m.set)->GetKij(1, 0, 0), m.a21, 1e-3);

    FluidPhaseDataSet* set = EthanolWaterSet();
    set->Calculate();
    const Deviations published = Of(set);

    ip->SetValue(0, 1, 0, 0.0);
    ip->SetValue(1, 0, 0, 0.0);
    // The relative temperature objective is of order 1e-6 here, below the
    // default tolerance: that is no reason to stop, the run goes on to the
    // optimum with the default settings.
    ASSERT_TRUE(e.Execute());
    EXPECT_EQ(e.ErrorKey(), Text("Optimized")) << m.liquid;
    const Deviations fitted = Of(set);

    EXPECT_LE(fitted.objective, published.objective) << m.liquid;
    EXPECT_LE(fitted.T, published.T + 0.05) << m.liquid;
    EXPECT_LT(fitted.T, 0.2) << m.liquid;
    EXPECT_LT(fitted.y, 0.008) << m.liquid;
    RecordProperty("publishedMeanDT", std::to_string(published.T));
    RecordProperty("fittedMeanDT", std::to_string(fitted.T));
    RecordProperty("publishedMeanDy", std::to_string(published.y));
    RecordProperty("fittedMeanDy", std::to_string(fitted.y));
    RecordProperty("a12", std::to_string(CaseSet(fp, m.set)->GetKij(0, 1, 0)));
    RecordProperty("a21", std::to_string(CaseSet(fp, m.set)->GetKij(1, 0, 0)));
}

INSTANTIATE_TEST_SUITE_P(Models, FPIsobaric,
                         ::testing::Values(ModelCase{"Wilson", "wl", 382.3, 955.45},
                                           ModelCase{"NRTL", "nrtl", -57.9601, 1241.7396},
                                           ModelCase{"UNIQUAC", "uq", 173.801, 109.8687}),
                         [](const auto& info) { return std::string(info.param.set); });
