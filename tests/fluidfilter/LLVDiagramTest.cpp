// The LLV ternary diagram at saturation temperature: water, n-hexane and
// toluene with Peng-Robinson at 101.325 kPa hold one liquid-liquid-vapour
// region along the water side of the triangle; methane, ethane and propane
// hold none. Every tie line is checked against the equilibrium it claims
// (equal fugacities of each component in the three phases), and its ends
// against the published boiling points of the water-hydrocarbon
// heteroazeotropes.
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "FluidFilterCase.h"
#include "bramcore/QnDebugOut.h"
#include "diagrams/FlashRepeater.h"
#include "diagrams/LLVTernaryTsatDiagram.h"
#include "nexum/BinaryFile.h"

using namespace fftest;

static_assert(!std::is_copy_assignable_v<TernaryLLVTsatDiagram>, "a diagram owning tables is not assigned");
static_assert(!std::is_copy_constructible_v<TernaryLLVTsatDiagram>, "nor copied");

namespace {

constexpr double kP = 101.325;  // kPa
// Normal boiling points of the case's database (components.csv): water
// 373.15 K, n-hexane 341.88 K.
constexpr double kTbWater = 373.15, kTbHexane = 341.88;

class LLVDiagramTest : public FluidFilterCase {
protected:
    // The folder next to the test executable that pictures go to.
    static std::string PictureFolder() {
        char buf[PATH_MAX] = {0};
        const ssize_t n = readlink("/proc/self/exe", buf, sizeof(buf) - 1);
        std::filesystem::path dir =
            n > 0 ? std::filesystem::path(std::string(buf, static_cast<size_t>(n))).parent_path()
                  : std::filesystem::temp_directory_path();
        dir /= "fluidfilter_pictures";
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        return dir.string();
    }
};

// Columns of a tie-line row.
constexpr int kV = 0, kL1 = 3, kL2 = 6, kT = 9;

}  // namespace

TEST_F(LLVDiagramTest, WaterHexaneTolueneHoldOneRegionAlongTheWaterSide) {
    FluidPackage* fp = Package({kWater, kHexane, kToluene}, "Peng-Robinson", "Peng-Robinson");
    ASSERT_NE(fp, nullptr);
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    ASSERT_EQ(filter.Status(), 0);

    TernaryLLVTsatDiagram diagram;
    const int found = diagram.Execute(&filter, kP);
    if (found != 1) {
        QnDebugOut dbg(Text("dbg"), true);
        diagram.OutPut(&dbg);
        std::printf("%s\n", plat::DebugOutput("dbg").c_str());
    }
    ASSERT_EQ(found, 1);
    ASSERT_EQ(diagram.GetNumbRegion(), 1);
    XYTableClass* region = diagram.GetTieLineRegions()[0];
    ASSERT_GT(region->rows, 3);

    // Every row: a water phase of more than 0.99 water, a temperature below
    // water's boiling point; the first (on the water/n-hexane edge) below
    // n-hexane's too.
    std::unique_ptr<FlashRepeater> probe(filter.CreateFlashObject());
    for (int r = 0; r < region->rows; ++r) {
        const double T = region->Get(r, kT);
        EXPECT_LT(T, kTbWater) << r;
        EXPECT_GT(std::max(region->Get(r, kL1), region->Get(r, kL2)), 0.99) << r;
        // Equal fugacities: ln(x phi) of each component alike in the vapour
        // and both liquids, to the flash tolerance.
        double y[3], x1[3], x2[3];
        for (int i = 0; i < 3; ++i) {
            y[i] = region->Get(r, kV + i);
            x1[i] = region->Get(r, kL1 + i);
            x2[i] = region->Get(r, kL2 + i);
        }
        std::vector<double> phiV(3), phi1(3), phi2(3);
        ASSERT_TRUE(probe->VectorCalcMajorProperty(T, kP, y, FenwixEnums::Vapour, FenwixEnums::LnFugCoeff,
                                                   phiV.data()));
        ASSERT_TRUE(probe->VectorCalcMajorProperty(T, kP, x1, FenwixEnums::Liquid1, FenwixEnums::LnFugCoeff,
                                                   phi1.data()));
        ASSERT_TRUE(probe->VectorCalcMajorProperty(T, kP, x2, FenwixEnums::Liquid1, FenwixEnums::LnFugCoeff,
                                                   phi2.data()));
        for (int i = 0; i < 3; ++i) {
            if (y[i] < 1e-12 || x1[i] < 1e-12 || x2[i] < 1e-12) continue;
            EXPECT_NEAR(std::log(x1[i]) + phi1[i], std::log(y[i]) + phiV[i], 1e-6)
                << "row " << r << " comp " << i;
            EXPECT_NEAR(std::log(x2[i]) + phi2[i], std::log(y[i]) + phiV[i], 1e-6)
                << "row " << r << " comp " << i;
        }
    }
    // The region starts on the water/n-hexane edge (toluene held at a trace)
    // at the water/n-hexane heteroazeotrope: 61.6 C at 101.3 kPa (Horsley,
    // Azeotropic Data, 1973); Peng-Robinson with k_ij = 0 and nearly
    // immiscible liquids puts it within 2 K.
    const double Tfirst = region->Get(0, kT);
    std::printf("first tie line %.3f K, last %.3f K, %d rows\n", Tfirst, region->Get(region->rows - 1, kT),
                region->rows);
    EXPECT_LT(Tfirst, kTbHexane);
    EXPECT_NEAR(Tfirst, 273.15 + 61.6, 2.0);
    EXPECT_LT(region->Get(0, kV + 2), 0.01) << "toluene a trace at the start";
    // It ends on the water/toluene edge, where the scan of that edge meets
    // it again (and recognises it: one region), at the water/toluene
    // heteroazeotrope, 84.1 C (Horsley, Azeotropic Data, 1973), within 2 K.
    const int last = region->rows - 1;
    EXPECT_LT(region->Get(last, kV + 1), 0.01) << "n-hexane a trace at the end";
    EXPECT_LT(std::min(region->Get(last, kL1 + 1), region->Get(last, kL2 + 1)), 0.01);
    EXPECT_NEAR(region->Get(last, kT), 273.15 + 84.1, 2.0);
    // Along the region the three-phase temperature rises from one
    // heteroazeotrope to the other.
    for (int r = 1; r < region->rows; ++r) EXPECT_GE(region->Get(r, kT), region->Get(r - 1, kT) - 1e-6) << r;

    // The debug print with the region's plot, also as an SVG picture.
    {
        QnDebugOut out(Text("llv_water_hexane_toluene"), true);
        diagram.OutPut(&out);
    }
    const std::string text = plat::DebugOutput("llv_water_hexane_toluene").str();
    EXPECT_NE(text.find("Ternary Diagram at P = 101.325 kPa"), std::string::npos);
    EXPECT_NE(text.find("      Liq2:"), std::string::npos);
    const std::string svg = plat::DebugOutput("llv_water_hexane_toluene.svg").str();
    ASSERT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("vapour"), std::string::npos);
    std::ofstream(PictureFolder() + "/llv_water_hexane_toluene.svg") << svg;
}

TEST_F(LLVDiagramTest, HydrocarbonsWithoutLiquidSplitGiveNoRegion) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane}, "Peng-Robinson", "Peng-Robinson");
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    TernaryLLVTsatDiagram diagram;
    EXPECT_EQ(diagram.Execute(&filter, 1000.0), 0);
    EXPECT_EQ(diagram.GetNumbRegion(), 0);
    EXPECT_EQ(diagram.GetTieLineRegions(), nullptr) << "no table was made";
    QnDebugOut out(Text("llv_none"), true);
    diagram.OutPut(&out);
    EXPECT_EQ(plat::DebugOutput("llv_none.svg").str(), "");

    // Two components in, or none bound: no diagram either.
    filter.FilterComponent(2, 0, 1);
    EXPECT_EQ(diagram.Execute(&filter, 1000.0), 0);
    EXPECT_EQ(diagram.Execute(nullptr, 1000.0), 0);
}

// The record holds the scan settings and the tables; a damaged one is
// refused and leaves the diagram as it was.
TEST_F(LLVDiagramTest, RecordRoundTripsAndADamagedOneIsRefused) {
    FluidPackage* fp = Package({kWater, kHexane, kToluene}, "Peng-Robinson", "Peng-Robinson");
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    TernaryLLVTsatDiagram diagram;
    ASSERT_EQ(diagram.Execute(&filter, kP), 1);
    const XYTableClass* stored = diagram.GetTieLineRegions()[0];

    BinaryFile file{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(diagram.StoreClassData(file));
    ASSERT_TRUE(file.SeekTo(0));
    TernaryLLVTsatDiagram back(static_cast<unsigned char>(0));
    ASSERT_TRUE(back.RecallClassData(file));
    EXPECT_TRUE(back.RecallFixup(fp));
    ASSERT_EQ(back.GetNumbRegion(), 1);
    const XYTableClass* recalled = back.GetTieLineRegions()[0];
    ASSERT_EQ(recalled->rows, stored->rows);
    for (int r = 0; r < stored->rows; ++r)
        for (int c = 0; c < 10; ++c) EXPECT_EQ(recalled->Get(r, c), stored->Get(r, c));

    // Cut short inside the tables, and a region count beyond the record.
    std::string bytes;
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(file.WriteInt(1) && file.WriteInt(3) && file.WriteInt(3) && file.WriteInt(1) &&
                file.WriteInt(5));
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(file.WriteInt(i % 3));
    ASSERT_TRUE(file.WriteDouble(0.02) && file.WriteDouble(0.0) && file.WriteByte(0));
    ASSERT_TRUE(file.SeekTo(0));
    EXPECT_FALSE(back.RecallClassData(file));
    EXPECT_EQ(back.GetNumbRegion(), 1) << "left as it was";
    EXPECT_EQ(back.GetTieLineRegions()[0]->rows, stored->rows);
}
