// The plots of a fluid-phase data set: the curves of each plot kind and the
// variables they read, the ternary diagram of a three-component set, the
// x-y diagram with its diagonal and model curves on a Peng-Robinson
// package, labels after a change of kind, plots deleted by the host, and
// the pictures the host writes of them.
#include <filesystem>

#include "FPDataCase.h"
#include "nexum/Plots.h"
#include "support/FileBytes.h"
#include "support/HostVariables.h"

using namespace fptest;
using namespace testsupport;
using F = FluidPhaseDataSet;
using plat::PlotSeries;

namespace {

class DataSetPlots : public FPDataCase {
protected:
    // A set with light- and heavy-liquid points, its model curves marked
    // valid so that its points are drawn.
    void LiquidLiquidPoints(F* s) {
        s->SetDataSetType(F::TXX, false);
        const double light[2][3] = {{0.7, 0.2, 0.1}, {0.6, 0.3, 0.1}},
                     heavy[2][3] = {{0.1, 0.8, 0.1}, {0.2, 0.7, 0.1}};
        const int n = s->GetNumberOfComponents();
        for (int p = 0; p < 2; ++p) {
            s->AddRow();
            for (int c = 0; c + 1 < n; ++c) {
                s->SetDisplayComposition(light[p][c], p, c, F::LightLiquidPhase);
                s->SetDisplayComposition(heavy[p][c], p, c, F::HeavyLiquidPhase);
            }
        }
        s->GetModelCurves().Calculated = 1;
    }
};

bool Reads(const PlotDataSet* set, const char* base) {
    return set->xPath.str().rfind(base, 0) == 0 || set->yPath.str().rfind(base, 0) == 0;
}

}  // namespace

TEST_F(DataSetPlots, CurvesOfEachKind) {
    Package({kWater, kEthanol});
    F* s = NewSet();
    // Each kind asked of a set whose data type it draws.
    struct Case {
        const char* name;
        F::DataType type;
        int kind, curves;
        const char* firstX;
        const char* firstY;
    };
    const Case cases[] = {
        {"TX", F::TXConstantP, 0, 2, ":Index.341.[]", ":Temperature.342.[]"},
        {"PX", F::PXConstantT, 1, 2, ":Index.341.[]", ":Pressure.342.[]"},
        {"PXY", F::PXYConstantT, 3, 3, ":Index.341.[]", ":Index.342.[]"},
        {"TXX", F::TXX, 5, 4, ":Index.341.[]", ":Temperature.342.[]"},
        {"Gamma", F::Gamma, 7, 4, ":Index.341.[]", ":Index.342.[]"},
        {"Enthalpy", F::ExcessEnthalpyData, 9, 2, ":Index.341.[]", ":Enthalpy.342.[]"},
        {"TXY2", F::TXYConstantP, 13, 4, ":Index.341.[]", ":Temperature.342.[]"},
    };
    for (const Case& c : cases) {
        s->SetDataSetType(c.type, false);
        auto* plot = dynamic_cast<TwoDimPlot*>(AskPlot(*s, c.name));
        ASSERT_NE(plot, nullptr) << c.name;
        EXPECT_EQ(s->GetPlotType(), c.kind);
        EXPECT_EQ(plot->DataSetCount(), c.curves) << c.name;
        EXPECT_EQ(s->GetPlot(c.kind), plot);
        EXPECT_NE(s->GetPlotParameters(c.kind), nullptr);
        if (c.firstX) {
            EXPECT_EQ(plot->DataSet(1)->xPath, Text(c.firstX)) << c.name;
            EXPECT_EQ(plot->DataSet(1)->yPath, Text(c.firstY)) << c.name;
        }
    }
    // The second curve of the liquid-liquid plot reads the first model
    // line, the fourth the second; both are lines.
    TwoDimPlot* txx = s->GetPlot(F::TXXPlot);
    EXPECT_EQ(txx->DataSet(4)->yPath, Text(":Temperature.348.[]"));
    EXPECT_EQ(txx->DataSet(2)->attrib.lineFlag, 1);
    EXPECT_EQ(txx->DataSet(3)->attrib.lineFlag, 0);
    // Asked again, the same plot comes back.
    s->SetDataSetType(F::TXConstantP, false);
    EXPECT_EQ(AskPlot(*s, "TX"), s->GetPlot(F::TXPlot));
    // An unknown name hands back nothing; so does the triangle for two components.
    EXPECT_EQ(AskPlot(*s, "Ternary"), nullptr);
    EXPECT_EQ(s->GetPlotType(), F::NoPlot);
    EXPECT_EQ(AskPlot(*s, "TernaryRectangularPlot"), nullptr);
    EXPECT_EQ(s->GetTernaryPlot(), nullptr);
}

// Each named plot draws its own quantities from a vapour-liquid set: the
// temperature (or pressure) plots read temperatures (pressures) against x or
// y, the y-x diagrams y against x; a kind the set's data type cannot fill is
// refused with a message and an unknown name is said, the plot kind kept.
TEST_F(DataSetPlots, EachKindDrawsItsOwnQuantities) {
    Package({kWater, kEthanol});
    F* s = NewSet();
    const double T[3] = {360.0, 355.0, 352.0}, P[3] = {101.325, 101.325, 101.325};
    const double x[3] = {0.05, 0.3, 0.7}, y[3] = {0.35, 0.6, 0.75};
    auto fill = [&](F::DataType type) {
        // A change of data type drops the points: the set starts empty.
        s->SetDataSetType(F::NoDataKind, false);
        s->SetDataSetType(type, false);
        for (int p = 0; p < 3; ++p) {
            s->AddRow();
            s->SetTemperature(T[p], p);
            s->SetPressure(P[p] * (type == F::PXYConstantT ? p + 1 : 1), p);
            s->SetDisplayComposition(x[p], p, 0, F::LightLiquidPhase);
            s->SetDisplayComposition(y[p], p, 0, F::VapourPhase);
        }
        // The points are drawn once the set counts as calculated (which
        // also picks the pair of components the curves show).
        s->GetModelCurves().Calculated = 1;
        s->GetModelCurves().ShowPoints = 1;
        s->GetModelCurves().ComponentI = 0;
        s->GetModelCurves().ComponentJ = 1;
    };
    enum Quantity { X, Y, Temp, Pres };
    struct Case {
        F::DataType type;
        const char* name;
        int curve;  // 1: the first points, 3: the second points
        Quantity xq, yq;
    };
    const Case cases[] = {
        {F::TXYConstantP, "TX", 1, X, Temp},   {F::TXYConstantP, "TXY2", 1, X, Temp},
        {F::TXYConstantP, "TXY2", 3, Y, Temp}, {F::TXYConstantP, "TXY", 1, X, Y},
        {F::TXYConstantP, "TPXY", 1, X, Temp}, {F::PXYConstantT, "PX", 1, X, Pres},
        {F::PXYConstantT, "PXY2", 3, Y, Pres}, {F::PXYConstantT, "PXY", 1, X, Y},
    };
    auto expected = [&](Quantity q, int p, F::DataType type) {
        switch (q) {
            case X: return x[p];
            case Y: return y[p];
            case Temp: return T[p];
            default: return P[p] * (type == F::PXYConstantT ? p + 1 : 1);
        }
    };
    for (const Case& c : cases) {
        fill(c.type);
        auto* plot = dynamic_cast<TwoDimPlot*>(AskPlot(*s, c.name));
        ASSERT_NE(plot, nullptr) << c.name;
        const std::vector<PlotSeries> series = plat::EvaluatePlot(plot);
        ASSERT_GE(series.size(), static_cast<size_t>(c.curve)) << c.name;
        const PlotSeries& points = series[static_cast<size_t>(c.curve - 1)];
        ASSERT_EQ(points.x.size(), 3u) << c.name;
        for (int p = 0; p < 3; ++p) {
            EXPECT_NEAR(points.x[p], expected(c.xq, p, c.type), 1e-4) << c.name << " " << p;
            EXPECT_NEAR(points.y[p], expected(c.yq, p, c.type), 1e-4) << c.name << " " << p;
        }
    }

    // Refused: the activity coefficients, liquid-liquid and solubility plots
    // of a T-x-y set, and a name no plot has.
    fill(F::TXYConstantP);
    ASSERT_NE(AskPlot(*s, "TXY2"), nullptr);
    for (const char* name : {"Gamma", "TXX", "Solubility", "PX", "Gibb"}) {
        plat::HostLog().Clear();
        EXPECT_EQ(AskPlot(*s, name), nullptr) << name;
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"DataSetPlotNotForDataType"})) << name;
        EXPECT_EQ(s->GetPlotType(), F::TXY2Plot) << name;
    }
    plat::HostLog().Clear();
    EXPECT_EQ(AskPlot(*s, "Nonsense"), nullptr);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"DataSetPlotUnknown"}));
}

TEST_F(DataSetPlots, ThreeComponentSetIsDrawnOnTheTriangle) {
    Package({kWater, kEthanol, kPropane});
    F* s = NewSet();
    LiquidLiquidPoints(s);
    auto* triangle = dynamic_cast<EquTriDimPlot*>(AskPlot(*s, "TXX"));
    ASSERT_NE(triangle, nullptr);
    EXPECT_EQ(s->GetPlotType(), F::TXXPlot);
    ASSERT_EQ(triangle->DataSetCount(), 3);
    for (const PlotDataSet* set : triangle->DataSets()) EXPECT_TRUE(Reads(set, ":ExtraData")) << set->index;
    // The points of both liquids read the fractions of the first two corners.
    const std::vector<PlotSeries> series = plat::EvaluatePlot(triangle);
    ASSERT_EQ(series.size(), 3u);
    ASSERT_GE(series[0].x.size(), 2u);
    EXPECT_DOUBLE_EQ(series[0].x[1], 0.6);
    EXPECT_DOUBLE_EQ(series[0].y[1], 0.3);
    EXPECT_DOUBLE_EQ(series[2].x[0], 0.1);
    EXPECT_DOUBLE_EQ(series[2].y[0], 0.8);
    const Text ethanol = TextOf(*s, "Name.370.1");
    EXPECT_EQ(triangle->YAxis().DisplayLabel(), ethanol);

    // Other kinds are not drawn for three components, but become current.
    EXPECT_EQ(AskPlot(*s, "TXY"), nullptr);
    EXPECT_EQ(s->GetPlotType(), F::TXYPlot);
    EXPECT_EQ(s->GetPlot(F::TXYPlot), nullptr);
    EXPECT_EQ(AskPlot(*s, "TernaryRectangularPlot"), triangle);
    EXPECT_EQ(s->GetPlotType(), F::TXYPlot);
    EXPECT_EQ(AskPlot(*s, "Nonsense"), nullptr);
    EXPECT_EQ(s->GetPlotType(), -1);

    // A new corner order (and the triangle's shape) applies at the next request.
    Specify(*s, ":IntegerCode.343", 25.0);
    s->Message(Text("ExchangeComponents12"));
    EXPECT_EQ(AskPlot(*s, "TXX"), triangle);
    EXPECT_FALSE(triangle->IsEquTriangle());
    EXPECT_EQ(s->GetTernaryRotated(), 0);
    EXPECT_EQ(triangle->XAxis().DisplayLabel(), ethanol);

    // The host writes it in its triangle.
    s->GetModelCurves().Calculated = 1;
    host.Bind("ds", s);
    ASSERT_TRUE(Run("svg ds 6 TXX ternary.svg\n")) << host.Output();
    const std::string svg = ReadBytes(host.WorkDir() + "ternary.svg");
    EXPECT_NE(svg.find("<polygon"), std::string::npos);
    EXPECT_NE(svg.find(ethanol.str()), std::string::npos);
}

TEST_F(DataSetPlots, XYDiagramWithItsDiagonalAndModelCurves) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    F* s = NewSet();
    s->SetDataSetType(F::PXYConstantT, false);
    const double x[3] = {0.2, 0.5, 0.8}, y[3] = {0.45, 0.75, 0.93};
    for (int p = 0; p < 3; ++p) {
        s->AddRow();
        s->SetTemperature(300.0, p);
        s->SetPressure(500.0 + 300.0 * p, p);
        s->SetDisplayComposition(x[p], p, 0, F::LightLiquidPhase);
        s->SetDisplayComposition(y[p], p, 0, F::VapourPhase);
    }

    // Not calculated: only the diagonal, 50 points from 0 to 1.
    auto* plot = dynamic_cast<TwoDimPlot*>(AskPlot(*s, "PXY"));
    ASSERT_NE(plot, nullptr);
    ASSERT_EQ(plot->DataSetCount(), 3);
    EXPECT_FALSE(plot->DataSet(1)->Displayed());
    EXPECT_FALSE(plot->DataSet(2)->Displayed());
    EXPECT_TRUE(plot->DataSet(3)->Displayed());
    EXPECT_EQ(plot->DataSet(3)->Legend(), Text("45 degree line"));
    std::vector<PlotSeries> series = plat::EvaluatePlot(plot);
    ASSERT_EQ(series[2].x.size(), 50u);
    EXPECT_EQ(series[2].x, series[2].y);
    EXPECT_DOUBLE_EQ(series[2].x[48], 0.96);
    EXPECT_DOUBLE_EQ(series[2].x[49], 1.0);
    EXPECT_TRUE(series[0].x.empty());
    EXPECT_EQ(plot->Legend().Layout("Width"), 120.0);
    EXPECT_EQ(plot->XAxis().Format(), Text("%.2g"));

    // Calculated: the measured points and the model's y-x line are shown.
    s->SetErrorStatus(F::Calculated);
    s->GetModelCurves().Calculate();
    ASSERT_EQ(s->GetModelCurves().Calculated, 1);
    EXPECT_EQ(AskPlot(*s, "PXY"), plot);
    EXPECT_TRUE(plot->DataSet(1)->Displayed());
    EXPECT_EQ(plot->DataSet(1)->Legend(), FindString(Text("ExpXY")));
    EXPECT_EQ(plot->DataSet(2)->Legend(), FindString(Text("CalcXY")));
    series = plat::EvaluatePlot(plot);
    ASSERT_EQ(series[0].x.size(), 3u);
    for (size_t p = 0; p < 3; ++p) {
        EXPECT_NEAR(series[0].x[p], x[p], 1e-15);
        EXPECT_NEAR(series[0].y[p], y[p], 1e-15);
    }
    ASSERT_EQ(series[1].y.size(), 50u);
    // Propane is the lighter: the vapour is richer in it.
    for (size_t k = 1; k + 1 < 50; ++k) EXPECT_GT(series[1].y[k], series[1].x[k]) << k;
    EXPECT_EQ(plot->XAxis().DisplayLabel(), TextOf(*s, "Lable.340"));

    // The host draws it; without the model line it is hidden again.
    host.Bind("ds", s);
    ASSERT_TRUE(Run("svg ds 6 PXY pxy.svg\n")) << host.Output();
    const std::string svg = ReadBytes(host.WorkDir() + "pxy.svg");
    EXPECT_NE(svg.find("45 degree line"), std::string::npos);
    EXPECT_NE(svg.find(FindString(Text("CalcXY")).str()), std::string::npos);
    s->GetModelCurves().ShowCurves = 0;
    AskPlot(*s, "PXY");
    EXPECT_FALSE(plot->DataSet(2)->Displayed());
    EXPECT_TRUE(plot->DataSet(3)->Displayed());
}

TEST_F(DataSetPlots, LabelsFollowTheKindAndDeletedPlotsAreForgotten) {
    Package({kWater, kEthanol});
    F* s = NewSet();
    s->SetDataSetType(F::TXConstantP, false);
    auto* tx = dynamic_cast<TwoDimPlot*>(AskPlot(*s, "TX"));
    s->SetDataSetType(F::PXConstantT, false);
    auto* px = dynamic_cast<TwoDimPlot*>(AskPlot(*s, "PX"));
    ASSERT_TRUE(tx && px);
    EXPECT_EQ(tx->YAxis().DisplayLabel(), FindString(Text("Temperature")));
    // Through the host's change of kind every open plot is relabelled.
    Specify(*s, ":IntegerCode.301", 0.0);
    Specify(*s, ":IntegerCode.301", 2.0);
    EXPECT_EQ(tx->YAxis().DisplayLabel(), FindString(Text("Pressure")));
    EXPECT_EQ(px->YAxis().DisplayLabel(), FindString(Text("Pressure")));

    // A plot the host deletes is dropped; the next request makes a new one.
    delete tx;
    EXPECT_EQ(s->GetPlot(F::TXPlot), nullptr);
    EXPECT_EQ(s->GetPlot(F::PXPlot), px);
    Specify(*s, ":IntegerCode.301", 0.0);
    EXPECT_NE(AskPlot(*s, "TX"), nullptr);
    // A recalled plot and its settings belong to the set as if it had made them.
    s->SetDataSetType(F::Gamma, false);
    auto* recalled = new TwoDimPlot(s);
    s->AdoptPlot(F::GammaPlot, recalled, new Dim2GraphControl());
    EXPECT_EQ(AskPlot(*s, "Gamma"), recalled);
    EXPECT_EQ(recalled->GraphControl(), s->GetPlotParameters(F::GammaPlot));
    s->AdoptTernaryPlot(new EquTriDimPlot(s));
    // The rest go with the set (the sanitizer sees a leak or a double delete).
    sets.clear();
}
