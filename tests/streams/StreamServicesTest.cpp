// What the streams rely on of the host framework and of the flash records:
// case-file integer reads across widths (flags stored as 32-bit integers and
// read back as bytes), the stored-property slots of a phase record, and the
// case services of the streams.
#include "StreamCase.h"
#include "bramcore/CaseServices.h"
#include "nexum/BinaryFile.h"

using namespace streamtest;
using namespace FenwixEnums;

TEST(StreamServices, CaseFileIntegerReadsTakeAnyIntegerWidth) {
    BinaryFile out("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(out.OpenInMemory());
    ASSERT_TRUE(out.WriteInt(1));        // a flag written as a 32-bit integer
    ASSERT_TRUE(out.WriteUInt(7));       // an unsigned count
    ASSERT_TRUE(out.WriteShort(-3));     // a 16-bit value
    ASSERT_TRUE(out.WriteDouble(2.5));   // not an integer
    BinaryFile in("", "mem", BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(out.MemoryContents()));
    uint8_t flag = 0;
    int32_t count = 0, small = 0, none = 99;
    EXPECT_TRUE(in.ReadByte(flag));
    EXPECT_EQ(flag, 1);
    EXPECT_TRUE(in.ReadInt(count));
    EXPECT_EQ(count, 7);
    EXPECT_TRUE(in.ReadInt(small));
    EXPECT_EQ(small, -3);
    EXPECT_FALSE(in.ReadInt(none)) << "a double is no integer";
    EXPECT_EQ(none, 99);
    double d = 0.0;
    EXPECT_TRUE(in.ReadDouble(d)) << "the failed read left the position";
    EXPECT_EQ(d, 2.5);
}

TEST(StreamServices, PhaseRecordsHaveEighteenPropertySlots) {
    // Major property -> slot of the stored-property array.
    const std::pair<MajorProperty, int> slots[] = {
        {MoleWeight, 3},      {Volume, 2},        {Density, 4},          {Enthalpy, 0},      {Entropy, 1},
        {Cp, 5},              {Cv, 6},            {Gibbs, 7},            {Helmholtz, 8},     {Internal, 9},
        {Viscosity, 10},      {Conductivity, 11}, {SurfaceTension, 12},  {ExcessEnthalpy, 13},
        {ExcessGibbs, 14},    {SpeedOfSound, 15}, {JouleThomson, 16},    {StdLiqVolume, 17}};
    int withSlot = 0;
    for (int m = 0; m < NumberOfMajorProperties; ++m)
        if (PhaseInfo::PropIdx(static_cast<MajorProperty>(m)) >= 0) ++withSlot;
    EXPECT_EQ(withSlot, 18);
    for (const auto& [m, slot] : slots) EXPECT_EQ(PhaseInfo::PropIdx(m), slot) << m;
    EXPECT_EQ(PhaseInfo::PropIdx(LnFugCoeff), -32767);
}

TEST_F(StreamCase, CaseServicesOfTheStreams) {
    EXPECT_EQ(CaseStreamManager(nullptr), nullptr);
    EXPECT_EQ(CaseRUZViewManager(Doc()), nullptr) << "no browser in this case";
    EXPECT_FALSE(SendViewableMessage(nullptr, Text("killViews"), 0));
    auto s = Stream(Package({kPropane}));
    plat::HostLog().Clear();
    s->KillViews();
    ASSERT_EQ(plat::HostLog().Entries().size(), 1u);
    EXPECT_EQ(plat::HostLog().Entries()[0].key, "killViews");
}
