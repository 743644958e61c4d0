// The SVG picture of a table's plots: a surface drawn as projected cells,
// and a legend the plot hides.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bramcore/SvgPlot.h"
#include "support/TextCount.h"

using plat::SvgPlot;

namespace {

using testsupport::Count;

// z = x y over x 1..4 (rows) and y 1..3 (row length 3).
void Grid(std::vector<double>& x, std::vector<double>& y, std::vector<double>& z) {
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 3; ++j) {
            x.push_back(i);
            y.push_back(j);
            z.push_back(i * j);
        }
}

}  // namespace

TEST(TablePicture, SurfaceIsDrawnAsProjectedCells) {
    std::vector<double> x, y, z;
    Grid(x, y, z);
    SvgPlot svg;
    svg.SetLabels("Pressure (kPa)", "Temperature (K)", "Enthalpy");
    svg.SetSurface(x, y, z, 3);
    EXPECT_EQ(svg.SeriesCount(), 1);
    std::string text = svg.Render();
    // 4 rows of 3 points: 3 x 2 cells, three axes with their labels.
    EXPECT_EQ(Count(text, "<polygon"), 6);
    EXPECT_EQ(Count(text, "class=\"axis\""), 3);
    EXPECT_NE(text.find("class=\"z-label\">Enthalpy<"), std::string::npos);

    // An empty value takes out the cells that touch it.
    z[4] = -32767.0;  // row 1, column 1: the middle of the second row
    SvgPlot holed;
    holed.SetSurface(x, y, z, 3);
    EXPECT_EQ(Count(holed.Render(), "<polygon"), 2);

    // One row gives no cell and is drawn as a line; a row length that does
    // not fit makes one row.
    SvgPlot line;
    line.SetSurface({1, 2, 3}, {1, 1, 1}, {1, 4, 9}, 7);
    text = line.Render();
    EXPECT_EQ(Count(text, "<polygon"), 0);
    EXPECT_EQ(Count(text, "<polyline"), 1);
}

TEST(TablePicture, HiddenLegendIsNotDrawn) {
    SvgPlot svg;
    svg.AddSeries("Density", {1, 2}, {3, 4});
    EXPECT_NE(svg.Render().find(">Density</text>"), std::string::npos);
    svg.SetLegendShown(false);
    EXPECT_EQ(svg.Render().find(">Density</text>"), std::string::npos);
}
