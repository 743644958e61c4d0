// Pictures a user can look at: the SVG writer of the common services, the
// character plots drawing through it, and the host's svg command on a
// component plot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "EnvelopeCase.h"
#include "bramcore/LinePlot.h"
#include "bramcore/QnDebugOut.h"
#include "bramcore/SvgPlot.h"
#include "bramcore/TernaryLinePlot.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "support/FileBytes.h"
#include "support/TextCount.h"

using plat::SvgPlot;

namespace {

using testsupport::Count;
using testsupport::ReadBytes;

}  // namespace

TEST(SvgPlotWriter, SeparatorsBreakTheLineAndLabelsAreEscaped) {
    SvgPlot svg;
    svg.SetTitle("T < Tc & P > 0");
    svg.SetLabels("T \"K\"", "P kPa");
    // Two branches with a separator row between them, and a stray empty value.
    svg.AddSeries("dew", {200.0, 250.0, -32767.0, 300.0, 350.0, std::nan("")},
                  {10.0, 20.0, -32767.0, 30.0, 40.0, 5.0});
    svg.AddSeries("crit", {380.0}, {9000.0}, SvgPlot::Markers);
    const std::string text = svg.Render();
    EXPECT_EQ(text.rfind("<svg", 0), 0u);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    EXPECT_EQ(Count(text, "<polyline"), 2) << "one piece per branch";
    EXPECT_EQ(Count(text, "<circle"), 2) << "the marker and its legend sample";
    EXPECT_NE(text.find("T &lt; Tc &amp; P &gt; 0"), std::string::npos);
    EXPECT_NE(text.find("T &quot;K&quot;"), std::string::npos);
    EXPECT_NE(text.find(">dew<"), std::string::npos);
    EXPECT_NE(text.find(">crit<"), std::string::npos);
    EXPECT_EQ(text.find("-32767"), std::string::npos) << "no separator reaches the picture";
    // The axes run between round ticks that enclose the data (x 200 to 380,
    // y 5 to 9000): 200 to 400 by 50, 0 to 10000 by 2000, written plainly.
    EXPECT_NE(text.find(">200<"), std::string::npos);
    EXPECT_NE(text.find(">400<"), std::string::npos);
    EXPECT_NE(text.find(">0<"), std::string::npos);
    EXPECT_NE(text.find(">10000<"), std::string::npos);
    EXPECT_EQ(text.find("e+"), std::string::npos);
}

// Small and large tick steps are written with the decimals they need and
// no exponent; named points carry their names beside their markers.
TEST(SvgPlotWriter, RoundTicksAndNamedPoints) {
    SvgPlot svg;
    svg.AddSeries("small", {0.0, 0.00004}, {0.0, 1.0});
    svg.AddNamedPoints("special", {0.00001, 0.00003}, {0.5, 0.9}, {"Critical point", "Cricondenbar"});
    const std::string text = svg.Render();
    EXPECT_EQ(text.find("e-05"), std::string::npos);
    EXPECT_NE(text.find(">0.00001<"), std::string::npos);
    EXPECT_NE(text.find(">0.0<"), std::string::npos);
    EXPECT_NE(text.find(">Critical point<"), std::string::npos);
    EXPECT_NE(text.find(">Cricondenbar<"), std::string::npos);
    EXPECT_NE(text.find(">special<"), std::string::npos);
}

TEST(SvgPlotWriter, LogarithmicAxisSkipsValuesThatAreNotPositive) {
    SvgPlot svg;
    svg.SetLogAxes(false, true);
    svg.AddSeries("p", {1.0, 2.0, 3.0, 4.0}, {10.0, 0.0, 100.0, 1000.0});
    const std::string text = svg.Render();
    EXPECT_EQ(Count(text, "<polyline"), 2);
    EXPECT_NE(text.find(">1000<"), std::string::npos);
    EXPECT_NE(text.find(">10<"), std::string::npos);
    // An empty plot is still a picture.
    EXPECT_NE(SvgPlot().Render().find("</svg>"), std::string::npos);
}

TEST(SvgPlotWriter, TernaryPointsSitOnTheTriangle) {
    SvgPlot svg(true);
    svg.SetLabels("A", "B", "C");
    // The three corners and a point outside the triangle.
    svg.AddSeries("corners", {1.0, 0.0, 0.0, 0.7}, {0.0, 1.0, 0.0, 0.7}, SvgPlot::Markers);
    const std::string text = svg.Render(720, 540);
    EXPECT_NE(text.find("<polygon points=\""), std::string::npos);
    // Bottom left (0,1): the polygon's first corner; bottom right: (0,0);
    // top: a = 1. The point with a + b > 1 is left out.
    const size_t p = text.find("<polygon points=\"") + 17;
    const std::string corners = text.substr(p, text.find('"', p) - p);
    std::istringstream in(corners);
    double x1, y1, x2, y2, x3, y3;
    char comma;
    in >> x1 >> comma >> y1 >> x2 >> comma >> y2 >> x3 >> comma >> y3;
    auto circle = [&](double x, double y) {
        std::ostringstream s;
        s.setf(std::ios::fixed);
        s.precision(2);
        s << "<circle cx=\"" << x << "\" cy=\"" << y << "\"";
        return text.find(s.str()) != std::string::npos;
    };
    EXPECT_TRUE(circle(x3, y3)) << "component A at the top";
    EXPECT_TRUE(circle(x1, y1)) << "component B bottom left";
    EXPECT_TRUE(circle(x2, y2)) << "component C bottom right";
    EXPECT_EQ(Count(text, "<circle"), 3 + 1);
    for (const char* label : {">A<", ">B<", ">C<"}) EXPECT_NE(text.find(label), std::string::npos) << label;
}

TEST(SvgPlotWriter, CharacterPlotsDrawTheirPictureBesideTheText) {
    LinePlot plot(11, 31);
    plot.SetLabels("T C", "P kPa");
    plot.NameMarker(0, "Vap", SvgPlot::Line);
    for (double x : {1.0, 2.0, 3.0}) plot.AddPoint(x, x * x, 0);
    plot.AddPoint(-32767.0, -32767.0, 0);
    for (double x : {4.0, 5.0}) plot.AddPoint(x, x * x, 0);
    plot.AddPoint(6.0, 36.0, 2);
    EXPECT_EQ(plot.NumberOfPoints(), 6);
    {
        QnDebugOut out(Text("plot_picture"), true);
        plot.Execute(&out);
    }
    EXPECT_FALSE(plat::DebugOutput("plot_picture").IsEmpty());
    const std::string svg = plat::DebugOutput("plot_picture.svg").str();
    EXPECT_EQ(Count(svg, "<polyline"), 2) << "the separator breaks the line";
    EXPECT_NE(svg.find("data-legend=\"Vap\""), std::string::npos);
    EXPECT_NE(svg.find("data-legend=\"2\""), std::string::npos) << "an unnamed marker by its character";

    TernaryLinePlot tri(11, 21);
    tri.AddPoint(0.2, 0.3, 1);
    {
        QnDebugOut out(Text("ternary_picture"), true);
        tri.Execute(&out);
    }
    EXPECT_NE(plat::DebugOutput("ternary_picture.svg").str().find("<polygon"), std::string::npos);
}

namespace {
class SvgHostCommandTest : public HostTest {};
}  // namespace

TEST_F(SvgHostCommandTest, WritesTheVapourPressurePlotOfWater) {
    ComponentDBManager::SetHierarchy(Text());
    ComponentDBManager manager(nullptr);
    std::unique_ptr<ComponentInfo> water(manager.Get(19));
    ASSERT_TRUE(water);
    host.Bind("w", water.get());
    const std::string file = envtest::OutputFolder() + "/water_vapour_pressure.svg";
    std::remove(file.c_str());
    ASSERT_TRUE(Run("svg w 6 EquationPropPlot \"" + file + "\"\n")) << host.Output();
    EXPECT_NE(host.Output().find("svg w 6 EquationPropPlot = 3 data sets in " + file), std::string::npos)
        << host.Output();
    const std::string svg = ReadBytes(file);
    EXPECT_NE(svg.find("</svg>"), std::string::npos);
    EXPECT_GE(Count(svg, "<polyline"), 1);

    // Nothing comes back, or the file cannot be written: a fault of the script.
    EXPECT_FALSE(Run("svg w 6 NoSuchPlot \"x.svg\"\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptNoPlot");
    EXPECT_FALSE(Run("svg w 6 EquationPropPlot \"/no/such/folder/x.svg\"\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptFileNotWritten");
    EXPECT_FALSE(Run("svg w 6 EquationPropPlot\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptBadArguments");
}
