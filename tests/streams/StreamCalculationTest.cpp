// The stream calculation without a host object: lumping of liquid phases,
// mixing of feeds, copying a phase, exporting phases and the flows.
#include "StreamCase.h"

using namespace streamtest;
using namespace FenwixEnums;

TEST_F(StreamCase, SurplusLiquidPhasesAreLumpedIntoTheLastAllowed) {
    FluidPackage* fp = Package({kPropane, kButane});
    TestLonelyStream s(fp);
    ASSERT_EQ(s.NumberOfPhases(), 3);
    SetFeed(s, {0.4, 0.6});
    s.Feed()->SetTemperature(300.0);
    s.Feed()->SetPressure(500.0);
    s.SetCalculatePropertiesFlag(false);
    s.liquids = 1;
    s.flash.phases = {{Liquid1, 0.5, {0.2, 0.8}}, {Vapour, 0.2, {0.9, 0.1}}, {Liquid1, 0.3, {0.6, 0.4}}};
    ASSERT_TRUE(s.ExecuteFlash(QuarnFlashType::PTFlash, false));
    EXPECT_EQ(s.PhaseCount(), 4);
    EXPECT_EQ(s.LumpedPhaseCount(), 3);
    EXPECT_TRUE(s.LumpedLiquid());
    const PhaseInfo* first = s.GetFlashInfo()->GetPhase(1);
    const PhaseInfo* merged = s.GetFlashInfo()->GetPhase(3);
    EXPECT_DOUBLE_EQ(first->GetPhaseFraction(), 0.8);
    // (0.5 x 0.2 + 0.3 x 0.6) / 0.8
    EXPECT_NEAR(first->GetComposition()[0], 0.35, 1e-15);
    EXPECT_EQ(merged->GetState(), PhaseInfo::kInactive);
    EXPECT_EQ(merged->GetPhaseFraction(), 0.0);
    EXPECT_DOUBLE_EQ(s.VapFraction(), 0.2);

    // Allowing as many liquids as phases lumps nothing.
    s.liquids = 3;
    ASSERT_TRUE(s.ExecuteFlash(QuarnFlashType::PTFlash, false));
    EXPECT_FALSE(s.LumpedLiquid());
}

TEST_F(StreamCase, FeedsMixByFraction) {
    FluidPackage* three = Package({kPropane, kButane, kWater});
    FluidPackage* two = Package({kPropane, kButane});
    TestLonelyStream a(three), b(two), mix(three);
    SetFeed(a, {0.2, 0.2, 0.6});
    SetFeed(b, {0.5, 0.5});
    mix.SetFeedComposition(&a, &b, 0.5);
    // (0.35, 0.35, 0.3): the missing component of b counts as 0.
    const std::vector<double> x = Feed(mix);
    EXPECT_NEAR(x[0], 0.35, 1e-15);
    EXPECT_NEAR(x[1], 0.35, 1e-15);
    EXPECT_NEAR(x[2], 0.30, 1e-15);

    SetFeed(a, {0.0, 0.0, 0.0});
    SetFeed(b, {0.0, 0.0});
    mix.SetFeedComposition(&a, &b, 0.5);
    EXPECT_EQ(Feed(mix), (std::vector<double>{kEmpty, kEmpty, kEmpty}));

    // Two phases of one stream: f = 1 and an out-of-range second phase copy
    // the first exactly.
    SetFeed(a, {0.2, 0.2, 0.6});
    a.Feed()->SetTemperature(300.0);
    a.Feed()->SetPressure(500.0);
    a.SetCalculatePropertiesFlag(false);
    a.flash.phases = {{Vapour, 0.4, {0.5, 0.3, 0.2}}, {Liquid1, 0.6, {0.0, 0.133, 0.867}}};
    ASSERT_TRUE(a.ExecuteFlash(QuarnFlashType::PTFlash, false));
    for (int p2 : {2, 9}) {
        mix.SetFeedComposition(&a, 1, p2, 1.0);
        EXPECT_EQ(Feed(mix), (std::vector<double>{0.5, 0.3, 0.2})) << p2;
    }
    mix.SetFeedComposition(&a, 1, 2, 0.5);
    EXPECT_NEAR(Feed(mix)[2], 0.5335, 1e-15);
}

TEST_F(StreamCase, FlowsFollowFromTheOneGiven) {
    FluidPackage* fp = Package({kPropane, kButane});
    TestLonelyStream s(fp);
    SetFeed(s, {0.4, 0.6});
    s.Feed()->PhaseProperty(MoleWeight, 50.0);
    s.SetFlows(kEmpty, 100.0, kEmpty);
    EXPECT_DOUBLE_EQ(s.PhaseMoleFlow(0), 2.0);
    EXPECT_DOUBLE_EQ(s.FeedMoleFlow(), 2.0) << "the derived flow is kept";
    s.Feed()->PhaseProperty(MoleWeight, 25.0);
    EXPECT_DOUBLE_EQ(s.PhaseMoleFlow(0), 2.0) << "and not derived again";

    // Liquid volume flow over the feed's standard liquid volume.
    s.SetFlows(kEmpty, kEmpty, 0.3);
    s.Feed()->PhaseProperty(StdLiqVolume, 0.1);
    EXPECT_DOUBLE_EQ(s.PhaseMoleFlow(0), 3.0);

    // Phase flows scale by the phase fraction; unknowns stay unknown.
    s.Feed()->SetTemperature(300.0);
    s.Feed()->SetPressure(500.0);
    s.SetCalculatePropertiesFlag(false);
    s.flash.phases = {{Vapour, 0.25, {0.7, 0.3}}, {Liquid1, 0.75, {0.3, 0.7}}};
    ASSERT_TRUE(s.ExecuteFlash(QuarnFlashType::PTFlash, false));
    EXPECT_DOUBLE_EQ(s.PhaseMoleFlow(1), 0.75);
    EXPECT_EQ(s.PhaseMoleFlow(3), kEmpty) << "absent phase, no fraction";
    EXPECT_EQ(s.PhaseVolumeFlow(1), kEmpty) << "no volume";
    EXPECT_EQ(s.PhaseSpecificHeatCapacity(7), kEmpty);
    EXPECT_EQ(s.GetProperty("temperature"), kEmpty) << "names are case-sensitive";
    EXPECT_DOUBLE_EQ(s.GetProperty("Temperature"), 300.0);
    // No property package, so no liquid's volume from it: the components'
    // standard liquid densities (the public table's), 0.4 x 44.09562/506.179
    // + 0.6 x 58.1222/582.649 = 0.094699 m3/kmol; nothing for a zero feed.
    EXPECT_NEAR(s.CalcStdLiqVolume(), 0.094699, 1e-6);
    SetFeed(s, {0.0, 0.0});
    EXPECT_EQ(s.CalcStdLiqVolume(), kEmpty);
}

TEST_F(StreamCase, CopyAndExportOfPhases) {
    FluidPackage* fp = Package({kPropane, kButane});
    TestLonelyStream s(fp), copy(fp);
    SetFeed(s, {0.4, 0.6});
    s.Feed()->SetTemperature(300.0);
    s.Feed()->SetPressure(500.0);
    s.SetFlows(10.0, kEmpty, kEmpty);
    s.SetCalculatePropertiesFlag(false);
    s.flash.phases = {{Liquid1, 0.75, {0.3, 0.7}}, {Vapour, 0.25, {0.7, 0.3}}};
    ASSERT_TRUE(s.ExecuteFlash(QuarnFlashType::PTFlash, false));

    copy.CopyFromPhase(s, 2);
    EXPECT_EQ(Feed(copy), (std::vector<double>{0.7, 0.3}));
    EXPECT_DOUBLE_EQ(copy.VapFraction(), 1.0) << "a vapour phase is all vapour";
    EXPECT_DOUBLE_EQ(copy.FeedMoleFlow(), 2.5);
    EXPECT_DOUBLE_EQ(copy.Temperature(), 300.0);
    EXPECT_EQ(copy.Status(), StreamCalculation::Solved);

    // Export by type: the vapour slot finds record 2, the second liquid slot
    // finds no second liquid.
    PhaseInfo d0(2, 1), d1(2, 1), d2(2, 1);
    d1.SetPhaseType(Vapour);
    d2.SetPhaseType(Liquid1);
    PhaseInfo* dest[] = {&d0, &d1, &d2};
    PhaseInfo** out = dest;
    s.ExportPhaseInfo(out, 3, false);
    EXPECT_DOUBLE_EQ(d1.GetPhaseFraction(), 0.25);
    EXPECT_DOUBLE_EQ(d2.GetComposition()[1], 0.7);
    EXPECT_DOUBLE_EQ(d0.GetTemperature(), 300.0);
    s.ExportPhaseInfo(out, 3, true);
    EXPECT_EQ(d1.GetPhaseType(), Liquid1) << "in record order";
}
