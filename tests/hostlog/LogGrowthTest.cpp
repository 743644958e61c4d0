// The host's log does not grow without bound over store-recall cycles: a
// recall regenerates every diagram, and each cycle's progress reports (51
// points of each curve) used to stay in the log for good, 55 KB a cycle.
// A case command starts the progress anew; errors and notices stay.
#include <gtest/gtest.h>

#include "HostTest.h"
#include "nexum/Messages.h"

namespace {

const char* const kCase = R"(build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.200.0
obj list = fp AvailCompList.200
settext list Abbrev.100 "@water"
send fp "Add 1"
settext list Abbrev.100 "@ethanol"
send fp "Add 1"
obj setup = fp COMFPackSetup.100
settext setup Name.204 "nrtl"
settext setup Name.205 "nrtl"
feature PhaseEquilibrium pe "WaterEthanolTxy"
set pe :Choice.277 0
set pe :Switch.201.0 1
set pe :Switch.201.1 1
set pe :Choice.250 1
set pe :Pressure.290.0 101.325
set pe :Choice.250 7
)";

class LogGrowth : public HostTest {};

TEST_F(LogGrowth, StoreRecallCyclesKeepTheLogBounded) {
    ASSERT_TRUE(Run(kCase)) << host.Output();
    std::vector<size_t> sizes;
    for (int cycle = 0; cycle < 4; ++cycle) {
        ASSERT_TRUE(Run("case save growth.cas\ncase load growth.cas\n")) << host.Output();
        sizes.push_back(plat::HostLog().Entries().size());
    }
    // Every cycle leaves the log as long as the one before: its own recall's
    // progress, no more.
    EXPECT_EQ(sizes[1], sizes[2]);
    EXPECT_EQ(sizes[2], sizes[3]);
    // An error logged before a cycle is still there after it, and an
    // "expect error" still finds it.
    ASSERT_TRUE(Run("set pe :Choice.277 99\ncase save growth.cas\ncase load growth.cas\nexpect error SpecRange\n"))
        << host.Output();
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "SpecRange"));
}

}  // namespace
