// Flash records: construction, phase lookups and their getters, the phase of
// the fixed fraction and vapour bookkeeping, the removal of trivial phases, copies and the
// stored versions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/FlashInfo.h"
#include "framework/PropertyInfo.h"
#include "nexum/BinaryFile.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

struct PhaseSpec {
    int type;
    double fraction;
    std::vector<double> x;
};

// A record over two components with the feed and the given result phases.
class FlashInfoTest : public ::testing::Test {
protected:
    FlashInfo& Make(const std::vector<PhaseSpec>& phases) {
        flash = FlashInfo(&info, static_cast<int>(phases.size()));
        double* z = flash.GetPhase(0)->GetComposition();
        z[0] = 0.4, z[1] = 0.6;
        for (size_t k = 0; k < phases.size(); ++k) {
            PhaseInfo* ph = flash.GetPhase(static_cast<int>(k) + 1);
            ph->SetPhaseType(phases[k].type);
            ph->SetPhaseFraction(phases[k].fraction);
            for (size_t i = 0; i < phases[k].x.size(); ++i) ph->GetComposition()[i] = phases[k].x[i];
        }
        return flash;
    }
    std::vector<int> Types() const {
        std::vector<int> t;
        for (int i = 1; i <= flash.GetNumberOfPhases(); ++i) t.push_back(flash.GetPhase(i)->GetPhaseType());
        return t;
    }
    std::vector<double> Fractions() const {
        std::vector<double> f;
        for (int i = 1; i <= flash.GetNumberOfPhases(); ++i)
            f.push_back(flash.GetPhase(i)->GetPhaseFraction());
        return f;
    }

    PropertyInfo info{2};
    FlashInfo flash;
};

TEST_F(FlashInfoTest, ConstructionGivesTheFeedAndNResetPhases) {
    FlashInfo f(&info, 3);
    EXPECT_EQ(f.GetNumberOfPhases(), 3);
    EXPECT_EQ(f.GetPropertyInfo(), &info);
    EXPECT_EQ(f.NumberOfComponents(), 2);
    for (int i = 0; i <= 3; ++i) {
        ASSERT_NE(f.GetPhase(i), nullptr);
        EXPECT_EQ(f.GetPhase(i)->GetCount(), 2u);
        EXPECT_EQ(f.GetPhase(i)->GetPhaseType(), NoPhaseType);
        EXPECT_TRUE(f.GetPhase(i)->HasOtherProps());
    }
    EXPECT_EQ(f.GetPhase(4), nullptr);
    EXPECT_EQ(f.GetPhase(-1), nullptr);
    ASSERT_EQ(f.GetFlagCount(), 6u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(f.GetFlags()[i], 1);
    EXPECT_EQ(f.GetFlagByte(), 0);
    EXPECT_EQ(f.GetSpecPhaseType(), NoPhaseType);
    EXPECT_EQ(f.GetVapourLocation(), -32767);
    EXPECT_EQ(f.GetSpecPhaseLocation(), -32767);

    // An empty record answers every question without phases.
    FlashInfo empty;
    EXPECT_EQ(empty.GetFlagByte(), 1);
    EXPECT_EQ(empty.GetPhase(0), nullptr);
    EXPECT_EQ(empty.FeedCompositionI(0), kEmpty);
    EXPECT_EQ(empty.FeedComposition(), nullptr);
    EXPECT_EQ(empty.GetTemperature(Vapour), kEmpty);
    EXPECT_EQ(empty.SpecPhaseIdx(1), -32767);
    EXPECT_FALSE(empty.SetVapourPhaseFraction(0.5, 1));
    empty.RemoveTrivialPhasesExcept(1, 1);
    empty.RemoveTrivialPhasesExcept(Vapour);
    empty.ResetFlashInfo();
}

TEST_F(FlashInfoTest, LookupsGoOverTheResultPhasesInOrder) {
    Make({{Vapour, 0.2, {0.9, 0.1}},
          {Liquid1, 0.3, {0.3, 0.7}},
          {Liquid1, 0.5, {0.1, 0.9}},
          {Aqueous, 0.0, {}}});
    flash.GetPhase(1)->SetTemperature(300.0);
    flash.GetPhase(1)->SetPressure(500.0);
    flash.GetPhase(1)->PhaseProperty(Enthalpy, -5.0);
    flash.GetPhase(1)->PhaseProperty(Entropy, 7.0);
    flash.GetPhase(1)->PhaseProperty(Volume, 4.5);
    EXPECT_EQ(flash.GetPhaseLocation(Liquid1), 2);
    EXPECT_EQ(flash.GetPhaseLocation(Solid), -1);
    EXPECT_EQ(flash.LocateSecondPhase(Liquid1), flash.GetPhase(3));
    EXPECT_EQ(flash.GetPhaseInfo(Aqueous), flash.GetPhase(4));
    EXPECT_TRUE(flash.IsSecondPhasePresent(Liquid1));
    EXPECT_FALSE(flash.IsSecondPhasePresent(Vapour));
    EXPECT_TRUE(flash.IsPhasePresent(Aqueous));
    EXPECT_FALSE(flash.IsPhasePresent(Liquid2));

    EXPECT_EQ(flash.GetTemperature(Vapour), 300.0);
    EXPECT_EQ(flash.GetPressure(Vapour), 500.0);
    EXPECT_EQ(flash.GetEnthalpy(Vapour), -5.0);
    EXPECT_EQ(flash.GetEntropy(Vapour), 7.0);
    EXPECT_EQ(flash.GetVolume(Vapour), 4.5);
    EXPECT_EQ(flash.GetTemperature(Solid), kEmpty);
    EXPECT_EQ(flash.GetCompositionI(Liquid1, 1), 0.7);
    EXPECT_EQ(flash.GetCompositionI(Liquid1, 2), kEmpty);
    EXPECT_EQ(flash.GetCompositionI(Liquid1, -1), kEmpty);
    EXPECT_EQ(flash.GetComposition(Solid), nullptr);
    EXPECT_EQ(flash.GetSecondLiquidCompositionI(Liquid1, 0), 0.1);
    EXPECT_EQ(flash.GetSecondLiquidCompositionI(Vapour, 0), kEmpty);
    EXPECT_EQ(flash.GetSecondLiquidComposition(Liquid1), flash.GetPhase(3)->GetComposition());
    EXPECT_EQ(flash.GetSecondLiquidComposition(Aqueous), nullptr);
    EXPECT_EQ(flash.FeedCompositionI(1), 0.6);
    EXPECT_EQ(flash.FeedCompositionI(2), kEmpty);

    // The second fraction exists for liquid 1 only.
    EXPECT_EQ(flash.GetPhaseFraction(Liquid1, 0), 0.3);
    EXPECT_EQ(flash.GetPhaseFraction(Liquid1, 1), 0.5);
    EXPECT_EQ(flash.GetPhaseFraction(Aqueous, 1), 0.0);
    EXPECT_EQ(flash.GetPhaseFraction(Solid, 1), 0.0);
    EXPECT_EQ(flash.GetPhaseFraction(Solid, 0), kEmpty);
    EXPECT_EQ(flash.GetPhaseFraction(Vapour, 0), 0.2);

    // The bulk liquid is the plain mean of the liquid-1 phases that take part.
    EXPECT_DOUBLE_EQ(flash.GetBulkLiqCompI(0), (0.3 + 0.1) / 2);
    flash.GetPhase(3)->MakeNonActive(0);
    EXPECT_EQ(flash.GetBulkLiqCompI(0), 0.3);
    double out[2] = {};
    flash.GetBulkLiqComp(out);
    EXPECT_EQ(out[1], 0.7);
    EXPECT_EQ(flash.GetBulkLiqCompI(5), kEmpty);
    flash.GetPhase(2)->MakeNonActive(0);
    flash.GetBulkLiqComp(out);
    EXPECT_EQ(out[0], kEmpty);
    EXPECT_EQ(out[1], kEmpty);
}

TEST_F(FlashInfoTest, TrivialPhasesBeyondTheLimitsAreEmptiedAndTheRestMovedForward) {
    Make({{Vapour, 0.6, {0.9, 0.1}},
          {Liquid1, 0.4, {0.2, 0.8}},
          {Liquid1, 0.0, {0.5, 0.5}},
          {Aqueous, 0.0, {}}});
    flash.GetPhase(0)->PhaseProperty(Enthalpy, 1.0);
    flash.GetPhase(1)->PhaseProperty(Enthalpy, 2.0);
    flash.RemoveTrivialPhasesExcept(1, 1);
    EXPECT_EQ(Types(), (std::vector<int>{Vapour, Liquid1, NoPhaseType, NoPhaseType}));
    EXPECT_EQ(Fractions(), (std::vector<double>{0.6, 0.4, kEmpty, kEmpty}));
    EXPECT_EQ(flash.GetPhase(3)->GetComposition()[0], kEmpty);
    EXPECT_EQ(flash.GetPhase(0)->PhaseProperty(Enthalpy), kEmpty) << "the caches are cleared";
    EXPECT_EQ(flash.GetPhase(1)->PhaseProperty(Enthalpy), kEmpty);

    // Trivial phases within the limits stay; inactive ones go and the
    // active ones move forward in order.
    Make({{Liquid1, 0.0, {0.5, 0.5}},
          {Vapour, 1.0, {0.5, 0.5}},
          {Vapour, 0.0, {0.5, 0.5}},
          {Liquid1, 0.0, {}}});
    flash.GetPhase(1)->MakeNonActive(0);
    flash.RemoveTrivialPhasesExcept(2, 1);
    EXPECT_EQ(Types(), (std::vector<int>{Vapour, Liquid1, NoPhaseType, NoPhaseType}));
    EXPECT_EQ(Fractions(), (std::vector<double>{1.0, 0.0, kEmpty, kEmpty}));
}

// Each emptied phase changes places with the next active one, which is then
// examined in its turn.
TEST_F(FlashInfoTest, TrivialPhasesOfOtherTypesThanTheKeptOneGiveWayToTheNextActivePhase) {
    Make({{Liquid1, 0.0, {0.5, 0.5}}, {Vapour, 0.0, {0.5, 0.5}}, {Liquid1, 1.0, {0.5, 0.5}}});
    flash.RemoveTrivialPhasesExcept(Vapour);
    EXPECT_EQ(Types(), (std::vector<int>{Vapour, NoPhaseType, Liquid1}));
    EXPECT_EQ(Fractions(), (std::vector<double>{0.0, kEmpty, 1.0}));

    Make({{Liquid1, 0.0, {}}, {Aqueous, 0.0, {}}, {Liquid1, 0.7, {}}});
    flash.RemoveTrivialPhasesExcept(Vapour);
    EXPECT_EQ(Types(), (std::vector<int>{Liquid1, NoPhaseType, NoPhaseType}));
    EXPECT_EQ(Fractions()[0], 0.7);
}

TEST_F(FlashInfoTest, TheVapourFractionIsSetAndTheOthersScaled) {
    Make({{Vapour, 0.5, {0.9, 0.1}}, {Liquid1, 0.5, {0.2, 0.8}}});
    EXPECT_FALSE(flash.SetVapourPhaseFraction(0.3, 1)) << "no vapour location";
    flash.SetVapourLocation(1);
    ASSERT_TRUE(flash.SetVapourPhaseFraction(0.3, 1));
    EXPECT_EQ(Fractions()[0], 0.3);
    EXPECT_DOUBLE_EQ(Fractions()[1], 0.7);
    ASSERT_TRUE(flash.SetVapourPhaseFraction(0.9, 0));
    EXPECT_EQ(Fractions(), (std::vector<double>{0.9, 0.7}));

    // An inactive vapour phase is brought in; the others are scaled to the rest.
    Make({{NoPhaseType, kEmpty, {}}, {Liquid1, 0.25, {}}, {Liquid1, 0.75, {}}});
    flash.SetVapourLocation(1);
    ASSERT_TRUE(flash.SetVapourPhaseFraction(0.2, 1));
    EXPECT_EQ(Types(), (std::vector<int>{Vapour, Liquid1, Liquid1}));
    EXPECT_DOUBLE_EQ(Fractions()[1], 0.2);
    EXPECT_DOUBLE_EQ(Fractions()[2], 0.6);

    // Fractions that do not sum to one are left alone.
    Make({{Vapour, 0.1, {}}, {Liquid1, 0.3, {}}});
    flash.SetVapourLocation(1);
    ASSERT_TRUE(flash.SetVapourPhaseFraction(0.5, 1));
    EXPECT_EQ(Fractions(), (std::vector<double>{0.5, 0.3}));
    flash.SetVapourLocation(7);
    EXPECT_FALSE(flash.SetVapourPhaseFraction(0.5, 0));
}

TEST_F(FlashInfoTest, TheSpecPhaseGoesBackWhereItWasRemembered) {
    Make({{Liquid1, 0.5, {}}, {Vapour, 0.5, {}}, {Aqueous, 0.0, {}}});
    flash.SetSpecPhaseType(Vapour);
    flash.SetVapourLocation(2);
    EXPECT_EQ(flash.SpecPhaseIdx(1), 2);
    EXPECT_EQ(flash.GetSpecPhaseLocation(), 2);
    EXPECT_FALSE(flash.RestoreSpecPhaseLocation()) << "already there";

    // Phases 1 and 2 change places; the vapour location follows the swap back.
    PhaseInfo* vapour = flash.GetPhase(2);
    flash.RemovePhaseInfo();
    flash.GetPhase(1)->SetPhaseType(Vapour);
    flash.GetPhase(2)->SetPhaseType(Liquid1);
    EXPECT_EQ(flash.GetPhase(3)->GetState(), PhaseInfo::kGiven);
    flash.SetVapourLocation(1);
    ASSERT_TRUE(flash.RestoreSpecPhaseLocation());
    EXPECT_EQ(flash.GetPhase(2)->GetPhaseType(), Vapour);
    EXPECT_EQ(flash.GetVapourLocation(), 2);
    EXPECT_NE(flash.GetPhase(2), vapour) << "the pointers moved, not the contents";

    flash.ClearSpecPhaseLocation();
    EXPECT_FALSE(flash.RestoreSpecPhaseLocation());
    flash.SetSpecPhaseType(NoPhaseType);
    EXPECT_EQ(flash.SpecPhaseIdx(0), -32767);
    flash.SetSpecPhaseType(Solid);
    EXPECT_EQ(flash.SpecPhaseIdx(1), -32767);
    EXPECT_EQ(flash.GetSpecPhaseLocation(), -32767);
}

TEST_F(FlashInfoTest, ResetClearsTheResultPhasesAndKeepsTheFeed) {
    Make({{Vapour, 0.5, {0.9, 0.1}}, {Liquid1, 0.5, {0.2, 0.8}}});
    flash.SetVapourLocation(1);
    flash.GetFlags()[3] = 0;
    flash.ResetFlashInfo();
    EXPECT_EQ(Types(), (std::vector<int>{NoPhaseType, NoPhaseType}));
    EXPECT_EQ(flash.GetPhase(2)->GetComposition()[1], kEmpty);
    EXPECT_EQ(flash.FeedCompositionI(0), 0.4);
    EXPECT_EQ(flash.GetFlags()[3], 1);
    EXPECT_EQ(flash.GetSpecPhaseType(), Vapour);
    EXPECT_EQ(flash.GetVapourLocation(), -32767);
    flash.ResetFlashInfo(nullptr, 1);
    EXPECT_EQ(flash.GetFlagByte(), 1);
}

TEST_F(FlashInfoTest, CopiesHoldTheirOwnPhasesAndFlags) {
    Make({{Vapour, 0.5, {0.9, 0.1}}, {Liquid1, 0.5, {0.2, 0.8}}});
    FlashInfo copy;
    copy = flash;
    copy.GetPhase(1)->GetComposition()[0] = 0.0;
    copy.GetFlags()[0] = 0;
    EXPECT_EQ(flash.GetPhase(1)->GetComposition()[0], 0.9);
    EXPECT_EQ(flash.GetFlags()[0], 1);
    EXPECT_NE(copy.GetPhase(2), flash.GetPhase(2));
    FlashInfo constructed(copy);
    EXPECT_EQ(constructed.GetPhase(1)->GetComposition()[0], 0.0);
    FlashInfo& same = copy;
    copy = same;  // self-assignment
    EXPECT_EQ(copy.GetNumberOfPhases(), 2);
    // Each record frees its own arrays when it goes (the sanitizers check it).
}

// --- stored records ------------------------------------------------------------

TEST_F(FlashInfoTest, AStoredRecordReadsBackWithTheFeedFirst) {
    Make({{Vapour, 0.35, {0.9, 0.1}}, {Liquid1, 0.65, {0.2, 0.8}}});
    flash.SetVapourLocation(1);
    flash.SetSpecPhaseType(Liquid1);
    flash.SpecPhaseIdx(1);
    flash.SetFlagByte(1);
    flash.GetFlags()[5] = 0;
    flash.GetPhase(2)->PhaseProperty(StdLiqVolume, 0.09);
    BinaryFile file{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(flash.StoreClassData(file));
    ASSERT_TRUE(file.SeekTo(0));

    FlashInfo back;
    ASSERT_TRUE(back.RecallClassData(file));
    EXPECT_TRUE(file.AtEnd());
    ASSERT_EQ(back.GetNumberOfPhases(), 2);
    EXPECT_EQ(back.GetPhase(0)->GetComposition()[1], 0.6) << "the feed first";
    EXPECT_EQ(back.GetPhase(1)->GetPhaseType(), Vapour);
    EXPECT_EQ(back.GetPhase(2)->GetPhaseFraction(), 0.65);
    EXPECT_EQ(back.GetPhase(2)->PhaseProperty(StdLiqVolume), 0.09);
    EXPECT_EQ(back.GetVapourLocation(), 1);
    EXPECT_EQ(back.GetSpecPhaseType(), Liquid1);
    EXPECT_EQ(back.GetSpecPhaseLocation(), 2);
    EXPECT_EQ(back.GetFlagByte(), 1);
    ASSERT_EQ(back.GetFlagCount(), 6u);
    EXPECT_EQ(back.GetFlags()[5], 0);
    EXPECT_EQ(back.GetFlags()[4], 1);
    back.SetPropertyInfo(&info);
    EXPECT_EQ(back.GetCompositionI(Liquid1, 1), 0.8);

    // A record built without phases stores an empty feed.
    FlashInfo empty;
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(empty.StoreClassData(file));
    ASSERT_TRUE(file.SeekTo(0));
    ASSERT_TRUE(back.RecallClassData(file));
    EXPECT_EQ(back.GetNumberOfPhases(), 0);
    ASSERT_NE(back.GetPhase(0), nullptr);
}

TEST_F(FlashInfoTest, VersionOneTakesTheSpecPhaseTypeFromItsLocation) {
    BinaryFile file{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(file.OpenInMemory());
    file.WriteUInt(1);
    file.WriteInt(2);  // vapour location
    file.WriteUInt(6);
    for (int i = 0; i < 6; ++i) file.WriteByte(1);
    file.WriteInt(2);   // n
    file.WriteUInt(2);  // components
    for (int type : {NoPhaseType, Liquid1, Vapour}) {
        // Phase records of version 1: small ints as 16-bit values, 17 cached properties.
        file.WriteUInt(1);
        file.WriteInt(2);
        file.WriteShort(type), file.WriteShort(0), file.WriteShort(1);
        file.WriteDouble(0.5), file.WriteDouble(300.0), file.WriteDouble(800.0);
        file.WriteDouble(0.3), file.WriteDouble(0.7);
        file.WriteInt(1);
        for (int s = 0; s < 17; ++s) file.WriteDouble(s);
    }
    file.WriteInt(1);  // location of the fixed-fraction phase
    file.WriteByte(0);
    ASSERT_TRUE(file.SeekTo(0));
    FlashInfo back;
    ASSERT_TRUE(back.RecallClassData(file));
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(back.GetSpecPhaseType(), Liquid1) << "the type of the phase at the fixed-fraction location";
    EXPECT_EQ(back.GetPhase(2)->PhaseProperty(JouleThomson), 16.0);
    EXPECT_EQ(back.GetPhase(2)->PhaseProperty(StdLiqVolume), kEmpty);

    // Without its location there is no fixed-fraction phase.
    std::string bytes = file.MemoryContents();
    bytes[bytes.size() - 6] = 0;  // the location's low byte: 0
    BinaryFile again{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(again.OpenInMemory(bytes));
    ASSERT_TRUE(back.RecallClassData(again));
    EXPECT_EQ(back.GetSpecPhaseType(), NoPhaseType);
}

TEST_F(FlashInfoTest, ADamagedRecordLeavesTheRecordAsItWas) {
    Make({{Vapour, 0.5, {0.9, 0.1}}, {Liquid1, 0.5, {0.2, 0.8}}});
    BinaryFile file{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(flash.StoreClassData(file));
    const std::string whole = file.MemoryContents();
    for (size_t cut : {size_t(0), size_t(7), whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(cut);
        BinaryFile f{"", "case", BinaryFile::Tagged};
        ASSERT_TRUE(f.OpenInMemory(whole.substr(0, cut)));
        FlashInfo target(&info, 1);
        target.GetPhase(1)->SetPhaseType(Aqueous);
        EXPECT_FALSE(target.RecallClassData(f));
        EXPECT_EQ(target.GetNumberOfPhases(), 1);
        EXPECT_EQ(target.GetPhase(1)->GetPhaseType(), Aqueous);
    }
    // Counts far beyond the record.
    BinaryFile f{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(f.OpenInMemory());
    f.WriteUInt(2), f.WriteInt(1), f.WriteUInt(0), f.WriteInt(1000000000), f.WriteUInt(2);
    ASSERT_TRUE(f.SeekTo(0));
    FlashInfo target(&info, 1);
    EXPECT_FALSE(target.RecallClassData(f));
    EXPECT_EQ(target.GetNumberOfPhases(), 1);
}

}  // namespace
