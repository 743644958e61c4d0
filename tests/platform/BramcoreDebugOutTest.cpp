#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bramcore/LinePlot.h"
#include "bramcore/QnDebugOut.h"
#include "bramcore/TernaryLinePlot.h"
#include "nexum/Config.h"
#include "nexum/Messages.h"
#include "support/FileBytes.h"

namespace {

class BramcoreDebugOut : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ResetConfig();
        plat::ClearDebugOutputs();
        plat::HostLog().Clear();
    }
    void TearDown() override {
        plat::ResetConfig();
        plat::ClearDebugOutputs();
    }
};

std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

TEST_F(BramcoreDebugOut, ResetDebugFileOpensOrReusesANamedOutput) {
    std::unique_ptr<QnDebugOut> out(ResetDebugFile(true, "PTPlot", nullptr, 2));
    out->Print("\n%3d %7.2f", 1, 25.0);
    EXPECT_EQ(plat::DebugOutput("PTPlot"), "\n  1   25.00");
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Debug, "PTPlot"), 1);

    // Reopening with reset starts afresh and hands back the same object.
    EXPECT_EQ(ResetDebugFile(true, "PTPlot", out.get(), 2), out.get());
    out->Print("x");
    EXPECT_EQ(plat::DebugOutput("PTPlot"), "x");
    // Without reset it appends.
    EXPECT_EQ(ResetDebugFile(false, "PTPlot", out.get(), 2), out.get());
    out->Print("y");
    EXPECT_EQ(plat::DebugOutput("PTPlot"), "xy");
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Debug, "PTPlot"), 3);
    EXPECT_EQ(plat::DebugOutput("NeverOpened"), "");
}

TEST_F(BramcoreDebugOut, FileOnlyWhenTheHostAsksForIt) {
    const std::string name = ::testing::TempDir() + "bramcore_debug_out.txt";
    std::remove(name.c_str());
    {
        QnDebugOut out(name.c_str(), true);
        out.Print("quiet");
    }
    EXPECT_FALSE(std::ifstream(name).good());

    plat::SetConfigValue("Debug.WriteFiles", "1");
    {
        QnDebugOut out(name.c_str(), true);
        out.Print("line %d", 1);
    }
    {
        QnDebugOut out(name.c_str(), false);
        out.Print(", line %d", 2);
    }
    EXPECT_EQ(testsupport::ReadBytes(name), "line 1, line 2");
    std::remove(name.c_str());
}

TEST_F(BramcoreDebugOut, PrintArrayWrapsAfterPerLineValues) {
    QnDebugOut out("arr", true);
    const double v[] = {9.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    out.PrintArray("\n   ZZ:", v, 1, 6, 5);
    const auto lines = Lines(plat::DebugOutput("arr").str());
    ASSERT_EQ(lines.size(), 3u);  // the leading newline, then two lines
    EXPECT_EQ(lines[1], "   ZZ:          0.1          0.2          0.3          0.4          0.5");
    EXPECT_EQ(lines[2],
              "      "
              "          0.6");
    out.PrintArray("\nnone:", v, -1, 3, 5);  // a negative first index prints only the title
    EXPECT_EQ(Lines(plat::DebugOutput("arr").str()).back(), "none:");
}

// Finds the (row, column) of a character inside the framed grid of a LinePlot.
bool FindMarker(const std::vector<std::string>& lines, char m, int& row, int& col) {
    int gridRow = -1;
    for (const auto& line : lines) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos) continue;
        ++gridRow;
        const size_t end = line.rfind('|');
        const size_t at = line.find(m, bar + 1);
        if (at != std::string::npos && at < end) {
            row = gridRow;
            col = static_cast<int>(at - bar - 1);
            return true;
        }
    }
    return false;
}

TEST_F(BramcoreDebugOut, LinePlotPlacesMarkersOnTheGrid) {
    LinePlot plot(5, 21);
    plot.AddPoint(0.0, 100.0, 0);     // bottom left
    plot.AddPoint(10.0, 200.0, 1);    // top right
    plot.AddPoint(5.0, 150.0, 2);     // centre
    plot.AddPoint(-32767.0, 1.0, 3);  // a separator row is skipped
    EXPECT_EQ(plot.NumberOfPoints(), 3);
    QnDebugOut out("plot", true);
    plot.Execute(&out);
    plot.Execute(nullptr);
    const auto lines = Lines(plat::DebugOutput("plot").str());
    int r, c;
    ASSERT_TRUE(FindMarker(lines, '0', r, c));
    EXPECT_EQ(r, 4);
    EXPECT_EQ(c, 0);
    ASSERT_TRUE(FindMarker(lines, '1', r, c));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(c, 20);
    ASSERT_TRUE(FindMarker(lines, '2', r, c));
    EXPECT_EQ(r, 2);
    EXPECT_EQ(c, 10);
    EXPECT_FALSE(FindMarker(lines, '3', r, c));
    int gridLines = 0;
    for (const auto& l : lines) gridLines += l.find('|') != std::string::npos;
    EXPECT_EQ(gridLines, 5);
}

TEST_F(BramcoreDebugOut, TernaryPlotPutsPureComponentsAtTheCorners) {
    TernaryLinePlot plot(11, 21);
    plot.AddPoint(1.0, 0.0, 0);  // component 0: top corner
    plot.AddPoint(0.0, 1.0, 1);  // component 1: bottom left
    plot.AddPoint(0.0, 0.0, 2);  // component 2: bottom right
    plot.AddPoint(0.8, 0.8, 3);  // outside the triangle
    QnDebugOut out("tern", true);
    plot.Execute(&out);
    auto lines = Lines(plat::DebugOutput("tern").str());
    // lines: "", the corner label, 11 grid rows, the bottom labels
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[2].find('0'), 10u);
    EXPECT_EQ(lines[12].find('1'), 0u);
    EXPECT_EQ(lines[12].rfind('2'), 20u);
    EXPECT_EQ(plat::DebugOutput("tern").str().find('3'), std::string::npos);
}

}  // namespace
