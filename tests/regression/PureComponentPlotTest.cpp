// The plot "PureCompExpPlot": the points, the fitted equation and the
// comparison models of the property, a logarithmic value axis on request,
// and the picture the host writes of it.
#include <cmath>
#include <filesystem>

#include "RegressionCase.h"
#include "bramcore/NamedPlot.h"
#include "components/Estimators.h"
#include "components/IndexedComponentInfo.h"
#include "nexum/Plots.h"
#include "regression/PureComponentBasis.h"
#include "support/FileBytes.h"

using namespace regtest;
using plat::PlotSeries;

namespace {

std::vector<PlotSeries> PlotOf(PureComponentExperiment& e) {
    MessageInfo info;
    info.kind = 6;
    info.text = "PureCompExpPlot";
    if (!e.GenMessage(info) || !info.object) return {};
    return plat::EvaluatePlot(info.object);
}

std::vector<std::string> Legends(const std::vector<PlotSeries>& series) {
    std::vector<std::string> out;
    for (const auto& s : series) out.push_back(s.legend.str());
    return out;
}

}  // namespace

TEST_F(RegressionCase, PlotShowsPointsFitAndTheModelsOfTheProperty) {
    Components({kWater});
    auto& e = NewExperiment();
    e.Message("AddDS");
    // Six points for the six coefficients of water's equation (IAPWS-95
    // saturation pressures, kPa; 550 K: 6117.2).
    Type(*e.CurrentDataSet(), {300.0, 350.0, 400.0, 450.0, 500.0, 550.0},
         {3.5366, 41.682, 245.75, 932.04, 2638.9, 6117.2});
    ASSERT_TRUE(e.Message("Run"));
    std::vector<PlotSeries> plot = PlotOf(e);
    ASSERT_EQ(Legends(plot),
              (std::vector<std::string>{"experiment", "Regressed", "PRSV kappa1", "MathiasCopeman"}));
    EXPECT_EQ(plot[0].x.size(), 6u);
    EXPECT_DOUBLE_EQ(plot[0].y[2], 245.75);
    ASSERT_EQ(plot[1].x.size(), 20u);
    ComponentInfo* water = e.GetComponent();
    const double Tmin = water->EquationGetTmin(FenwixEnums::VapourPressure);
    const double Tmax = water->EquationGetTmax(FenwixEnums::VapourPressure);
    EXPECT_DOUBLE_EQ(plot[1].x[0], Tmin);
    EXPECT_DOUBLE_EQ(plot[1].x[19], Tmax);
    EXPECT_DOUBLE_EQ(plot[1].y[5], water->EquationGet(FenwixEnums::VapourPressure, plot[1].x[5], -32767.0));
    // The PRSV curve stays within 2 % of the fitted one inside the data.
    for (size_t i = 0; i < plot[2].x.size(); ++i) {
        if (plot[2].x[i] >= 300.0 && plot[2].x[i] <= 500.0) {
            EXPECT_NEAR(plot[2].y[i], plot[1].y[i], 0.02 * plot[1].y[i]);
        }
    }

    // Logarithmic value axis on request, linear again on 0.
    NamedPlot* named = e.Plot();
    ASSERT_NE(named, nullptr);
    e.Specify(VarDescription(":Number.520"), 1.0);
    EXPECT_TRUE(named->GetYLogAxis());
    EXPECT_FALSE(named->GetXLogAxis());
    EXPECT_EQ(e.Value(VarDescription(":Number.520")), 1.0);
    EXPECT_EQ(e.CurrentStatus(), Experiment::Optimized);  // no new optimisation
    e.Specify(VarDescription(":Number.520"), 0.0);
    EXPECT_FALSE(named->GetYLogAxis());

    // The liquid density plots COSTALD and the Peneloux-shifted Peng-Robinson
    // density; the heat of vaporisation the Cavett curve; the liquid
    // viscosity the theta curve; others only points and fit.
    const std::vector<std::pair<FenwixEnums::TDep, std::vector<std::string>>> byProperty = {
        {FenwixEnums::LiquidDensity, {"experiment", "Regressed", "COSTALD", "PR volume"}},
        {FenwixEnums::EnthalpyOfVapourization, {"experiment", "Regressed", "Covett"}},
        {FenwixEnums::LiquidViscosity, {"experiment", "Regressed", "Dromi Theta"}},
        {FenwixEnums::LiquidHeatCapacity, {"experiment", "Regressed"}}};
    for (const auto& [property, legends] : byProperty) {
        e.Specify(VarDescription(":Enum.504"), property);
        plot = PlotOf(e);
        EXPECT_EQ(Legends(plot), legends) << property;
    }
}

TEST_F(RegressionCase, ComparisonCurvesConvertOnceByTheUnitOfTheProperty) {
    Components({kWater});
    auto& e = NewExperiment();
    ComponentInfo* water = e.GetComponent();
    const double mw = water->BasicGet(FenwixEnums::MolecularWeight);
    const double T = 373.15;
    // Heat of vaporisation: the fitted equation and the Cavett curve are
    // both molar energies, both divided by MW per mass.
    e.Specify(VarDescription(":Enum.504"), FenwixEnums::EnthalpyOfVapourization);
    const double hv = e.RegressedValue(T);
    const double cavett = e.FirstComparison(T);
    ASSERT_GT(hv, 30000.0);  // kJ/kmol
    e.Specify(VarDescription(":Number.510"), 1.0);
    EXPECT_NEAR(e.RegressedValue(T), hv / mw, 1e-9 * hv);
    ASSERT_NE(cavett, -32767.0);
    EXPECT_NEAR(e.FirstComparison(T), cavett / mw, 1e-9 * std::fabs(cavett));
    EXPECT_EQ(e.GetEDVarType(VarDescription(":ExtraData.304")), 1018);
    // Liquid density: both curves are densities, multiplied by MW per mass.
    e.Specify(VarDescription(":Enum.504"), FenwixEnums::LiquidDensity);
    e.Specify(VarDescription(":Number.510"), 0.0);
    const double rho = e.RegressedValue(T), costald = e.FirstComparison(T), pr = e.SecondComparison(T);
    ASSERT_NE(costald, -32767.0);
    e.Specify(VarDescription(":Number.510"), 1.0);
    EXPECT_NEAR(e.RegressedValue(T), rho * mw, 1e-9 * rho * mw);
    EXPECT_NEAR(e.FirstComparison(T), costald * mw, 1e-9 * costald * mw);
    ASSERT_NE(pr, -32767.0);
    EXPECT_NEAR(e.SecondComparison(T), pr * mw, 1e-9 * pr * mw);
    // The Peng-Robinson volume is taken at the vapour pressure, but not
    // below one atmosphere (water: 3.2 kPa at 298.15 K, 932 kPa at 450 K).
    e.Specify(VarDescription(":Number.510"), 0.0);
    IndexedComponentInfo self(water, IndexedComponentInfo::kNoIndex);
    const double ps450 = water->EquationGet(FenwixEnums::VapourPressure, 450.0, -32767.0);
    ASSERT_GT(ps450, 101.325);
    EXPECT_DOUBLE_EQ(e.SecondComparison(298.15),
                     1.0 / CalculatePRPeneloux().CalcVolume(&self, 298.15, 101.325));
    EXPECT_DOUBLE_EQ(e.SecondComparison(450.0), 1.0 / CalculatePRPeneloux().CalcVolume(&self, 450.0, ps450));
    EXPECT_NE(e.SecondComparison(450.0), 1.0 / CalculatePRPeneloux().CalcVolume(&self, 450.0, 101.325));
    // A range that is not set gives no curve.
    water->EquationPutTmin(FenwixEnums::LiquidDensity, -32767.0);
    EXPECT_EQ(e.Value(VarDescription(":ExtraData.304.3")), -32767.0);
    EXPECT_EQ(e.Value(VarDescription(":ExtraData.305.3")), -32767.0);
    EXPECT_EQ(e.Value(VarDescription(":Temperature.304.3")), -32767.0);
}

TEST_F(RegressionCase, HostWritesThePlotAsAPicture) {
    Components({kWater});
    auto& e = NewExperiment();
    e.Message("AddDS");
    Type(*e.CurrentDataSet(), {300.0, 400.0, 500.0}, {3.5366, 245.75, 2638.9});
    ASSERT_TRUE(e.Message("Run"));
    e.Specify(VarDescription(":Number.520"), 1.0);
    host.Bind("exp", &e);
    ASSERT_TRUE(Run("svg exp 6 PureCompExpPlot water_vp.svg\n")) << host.Output();
    host.Bind("exp", nullptr);
    const std::string text = testsupport::ReadBytes("water_vp.svg");
    for (const char* legend : {"experiment", "Regressed", "PRSV kappa1", "MathiasCopeman", "VapourPressure"})
        EXPECT_NE(text.find(legend), std::string::npos) << legend;
}

// One table converts every property: densities (kmol/m3) times MW, molar
// energies, heat capacities and entropies divided by it, the rest never;
// a molar value is shown as it is, whatever the property.
TEST(PureComponentBasis, EachPropertyConvertsByItsUnit) {
    const double mw = 18.0;
    for (int t = 0; t < FenwixEnums::TDepCount; ++t) {
        const bool density = t == 0 || t == 1 || t == 16;
        const bool energy = (t >= 4 && t <= 7) || t == 15 || (t >= 21 && t <= 27);
        const double mass = density ? 180.0 : energy ? 10.0 / 18.0 : 10.0;
        EXPECT_NEAR(pcreg::MolarToMass(t, 10.0, mw), mass, 1e-12) << t;
        EXPECT_NEAR(pcreg::MassToMolar(t, mass, mw), 10.0, 1e-12) << t;
        EXPECT_EQ(pcreg::Shown(t, 10.0, mw, false), 10.0) << t;
        EXPECT_EQ(pcreg::HasBasis(t), density || energy) << t;
        EXPECT_EQ(pcreg::MolarToMass(t, -32767.0, mw), -32767.0) << t;
        // Without a molecular weight a value that needs one is not shown.
        EXPECT_EQ(pcreg::MolarToMass(t, 10.0, -32767.0), density || energy ? -32767.0 : 10.0) << t;
    }
    EXPECT_EQ(pcreg::DataSetValueType(14, false), -32767);
    EXPECT_EQ(pcreg::DataSetValueType(7, true), 1018);
    EXPECT_EQ(pcreg::DataSetValueType(25, true), 1019);
    EXPECT_EQ(pcreg::DataSetValueType(2, true), 2);
}
