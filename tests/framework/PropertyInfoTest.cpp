// The calculation state: construction, the owned arrays and assignment.
#include <gtest/gtest.h>

#include "framework/PropertyInfo.h"

namespace {

TEST(PropertyInfo, NullListGivesNoComponentsAndNoArrays) {
    PropertyInfo info(nullptr);
    EXPECT_EQ(info.GetNC(), -32767);
    EXPECT_EQ(info.GetFirstArray(), nullptr);
    EXPECT_EQ(info.GetSecondArray(), nullptr);
    EXPECT_EQ(info.GetComposition(), nullptr);
    EXPECT_EQ(info.GetTemperature(), -32767.0);
    EXPECT_EQ(info.GetPressure(), -32767.0);
    EXPECT_EQ(info.GetStateWord(), -32767.0) << "the homotopy value is not set";
    EXPECT_EQ(info.GetSelector(), -32767);
    EXPECT_EQ(info.Get_pCL(), nullptr);
    EXPECT_EQ(info.GetCurrentComponent(), nullptr);
    EXPECT_EQ(info.GetPhaseType(), 0);
    EXPECT_EQ(info.GetSecondPhaseType(), 1);
}

TEST(PropertyInfo, CountConstructorOwnsTwoArrays) {
    PropertyInfo info(3);
    EXPECT_EQ(info.GetNC(), 3);
    ASSERT_NE(info.GetFirstArray(), nullptr);
    ASSERT_NE(info.GetSecondArray(), nullptr);
    EXPECT_EQ(info.GetComposition(), info.GetFirstArray());
    EXPECT_EQ(info.GetTemperature(), -32767.0);
    EXPECT_EQ(info.GetStateWord(), -32767.0);
    info.SetStateWord(0.25);
    info.ResetStateWord();
    EXPECT_EQ(info.GetStateWord(), -32767.0);
    info.GetSecondArray()[2] = 1.0;  // both arrays hold three doubles
    info.GetFirstArray()[2] = 1.0;
}

// The state frees its own arrays even when the composition was pointed
// elsewhere and not put back: no free of the caller's array, no leak (the
// sanitizers check both).
TEST(PropertyInfo, DestructorFreesItsOwnArraysWhereverTheCompositionPoints) {
    double phaseComposition[3] = {0.2, 0.3, 0.5};
    {
        PropertyInfo info(3);
        info.SetComposition(phaseComposition);
    }
    EXPECT_EQ(phaseComposition[2], 0.5);

    PropertyInfo info(3);
    info.SetComposition(phaseComposition);
    info.ResetComposition();
    EXPECT_EQ(info.GetComposition(), info.GetFirstArray());
}

TEST(PropertyInfo, AssignmentCopiesTheActiveCompositionIntoNewArrays) {
    double phaseComposition[3] = {0.2, 0.3, 0.5};
    PropertyInfo source(3);
    source.SetTemperature(350.0);
    source.SetPressure(200.0);
    source.SetStateWord(0.5);
    source.SetSelector(2);
    source.SetPhaseType(3);
    source.SetSecondPhaseType(2);
    source.GetSecondArray()[1] = 7.0;
    source.SetComposition(phaseComposition);

    PropertyInfo target(2);
    target = source;
    EXPECT_EQ(target.GetNC(), 3);
    EXPECT_EQ(target.GetTemperature(), 350.0);
    EXPECT_EQ(target.GetPressure(), 200.0);
    EXPECT_EQ(target.GetStateWord(), 0.5);
    EXPECT_EQ(target.GetSelector(), 2);
    EXPECT_EQ(target.GetPhaseType(), 3);
    EXPECT_EQ(target.GetSecondPhaseType(), 2);
    ASSERT_EQ(target.GetComposition(), target.GetFirstArray());
    EXPECT_NE(target.GetFirstArray(), source.GetFirstArray());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(target.GetComposition()[i], phaseComposition[i]);
    EXPECT_EQ(target.GetSecondArray()[1], 7.0);
    phaseComposition[0] = 0.9;
    EXPECT_EQ(target.GetComposition()[0], 0.2);

    // A source whose composition points into the target's own arrays.
    target.GetFirstArray()[0] = 0.4;
    source.SetComposition(target.GetFirstArray());
    target = source;
    EXPECT_EQ(target.GetComposition()[0], 0.4);

    PropertyInfo& self = target;
    target = self;
    EXPECT_EQ(target.GetComposition()[0], 0.4);

    PropertyInfo empty(static_cast<ComponentList*>(nullptr));
    target = empty;
    EXPECT_EQ(target.GetNC(), -32767);
    EXPECT_EQ(target.GetComposition(), nullptr);
}

}  // namespace
