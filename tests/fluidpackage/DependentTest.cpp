// Dependents of a fluid package: attaching and moving them, the two passes
// of a broadcast, the host notification kinds, and dependents that detach
// themselves or others while they are told of a change.
#include "FluidPackageCase.h"
#include "nexum/Variables.h"

using Calls = std::vector<std::pair<int, int>>;

class DependentTest : public FluidPackageCase {
protected:
    void SetUp() override {
        FluidPackageCase::SetUp();
        fp = m_fpm->CreateFluidPackage();
        ASSERT_NE(fp, nullptr);
        fp->AddNotificationReceiver(&receiver);
        for (ChangeWhat k : {54, 65, 75, 76, 77, 78, 79, 81}) fp->AddValidMessage(&receiver, k);
    }
    void TearDown() override {
        if (fp) fp->RemoveNotificationReceiver(&receiver);
        FluidPackageCase::TearDown();
    }
    FluidPackage* fp = nullptr;
    RecordingReceiver receiver;
};

TEST_F(DependentTest, BroadcastSkipsTheOriginatorInBothPasses) {
    RecordingDependent a, b, c;
    for (RecordingDependent* d : {&a, &b, &c}) d->SetFluidPackage(fp, 0);
    RecordingClient client;
    fp->AddIFluidPackageDependent(&client);
    // Every dependent sees the change before any of them finishes it.
    std::vector<std::pair<RecordingDependent*, int>> order;
    a.onChanged = [&] { order.push_back({&a, 1}); };
    c.onChanged = [&] {
        order.push_back({&c, 1});
        EXPECT_TRUE(a.calls.size() == 1);
    };

    fp->BroadcastChange(FluidPackageDependent::InteractionParameters, &b);
    EXPECT_EQ(a.calls, (Calls{{1, 3}, {2, 3}}));
    EXPECT_TRUE(b.calls.empty());
    EXPECT_EQ(c.calls, (Calls{{1, 3}, {2, 3}}));
    EXPECT_EQ(client.calls, (Calls{{1, 3}, {2, 3}}));
    EXPECT_EQ(receiver.kinds, std::vector<ChangeWhat>{76});
    fp->RemoveIFluidPackageDependent(&client);
    for (RecordingDependent* d : {&a, &b, &c}) d->SetFluidPackage(nullptr, 0);
}

TEST_F(DependentTest, HostKindOfEachMessage) {
    RecordingDependent a;
    a.SetFluidPackage(fp, 0);
    const std::vector<std::pair<int, std::vector<ChangeWhat>>> table = {
        {0, {}},   {1, {75}}, {2, {54}}, {3, {76}}, {4, {77}},
        {5, {78}}, {6, {79}}, {7, {81}}, {8, {81}}, {9, {}}};
    for (const auto& [message, kinds] : table) {
        a.calls.clear();
        receiver.kinds.clear();
        fp->BroadcastChange(static_cast<FluidPackageDependent::ChangeMessage>(message), nullptr);
        EXPECT_EQ(receiver.kinds, kinds) << message;
        // Every message, also 0 and one outside the table, reaches the dependents.
        EXPECT_EQ(a.calls, (Calls{{1, message}, {2, message}})) << message;
    }
    a.SetFluidPackage(nullptr, 0);
}

TEST_F(DependentTest, AttachingMovingAndDetaching) {
    RecordingDependent a;
    a.SetFluidPackage(fp, 1);
    EXPECT_EQ(a.calls, (Calls{{1, 0}, {2, 0}}));
    EXPECT_EQ(fp->Dependents().Count(), 1);
    EXPECT_TRUE(receiver.kinds.empty());

    // The package already held: nothing, also with notification asked for.
    a.calls.clear();
    a.SetFluidPackage(fp, 1);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(fp->Dependents().Count(), 1);

    FluidPackage* other = m_fpm->CreateFluidPackage();
    ASSERT_NE(other, nullptr);
    a.SetFluidPackage(other, 0);
    EXPECT_EQ(fp->Dependents().Count(), 0);
    EXPECT_EQ(other->Dependents().Count(), 1);
    EXPECT_TRUE(a.calls.empty());

    // Detaching still tells the dependent, with message 0.
    a.SetFluidPackage(nullptr, 1);
    EXPECT_EQ(a.calls, (Calls{{1, 0}, {2, 0}}));
    EXPECT_EQ(other->Dependents().Count(), 0);
    EXPECT_EQ(a.AttachedObject(VarDescription("QnFluidPackage.200")), nullptr);
}

TEST_F(DependentTest, TheHostAttachesThroughTheFluidPackageVariable) {
    RecordingDependent a;
    const VarDescription var("QnFluidPackage.200");
    ASSERT_EQ(var.objectType, QnFluidPackageObject);
    EXPECT_EQ(a.AttachedObject(var), nullptr);
    EXPECT_TRUE(a.AttachObject(fp, var));
    EXPECT_EQ(a.GetFluidPackage(), fp);
    EXPECT_EQ(a.AttachedObject(var), fp);
    EXPECT_EQ(a.calls, (Calls{{1, 0}, {2, 0}}));
    // Anything but a fluid package is refused.
    EXPECT_FALSE(a.AttachObject(m_fpm.get(), var));
    EXPECT_EQ(a.GetFluidPackage(), fp);
    a.SetFluidPackage(nullptr, 0);
}

TEST_F(DependentTest, DependentDyingFirstLeavesThePackageRegister) {
    {
        RecordingDependent a;
        a.SetFluidPackage(fp, 0);
        EXPECT_EQ(fp->Dependents().Count(), 1);
    }
    EXPECT_EQ(fp->Dependents().Count(), 0);
    fp->BroadcastChange(FluidPackageDependent::FlashSettings, nullptr);  // reaches no dead dependent
}

TEST_F(DependentTest, DetachingInsideAChangeMissesNobodyStillAttached) {
    RecordingDependent a, b, c, d;
    for (RecordingDependent* x : {&a, &b, &c, &d}) x->SetFluidPackage(fp, 0);
    // a detaches b (a later one), c detaches itself: the positions of the
    // register shift under the pass, yet d gets both calls.
    a.onChanged = [&] { b.SetFluidPackage(nullptr, 0); };
    c.onChanged = [&] { c.SetFluidPackage(nullptr, 0); };
    fp->BroadcastChange(FluidPackageDependent::ComponentsChanged, nullptr);
    EXPECT_EQ(a.calls, (Calls{{1, 2}, {2, 2}}));
    EXPECT_TRUE(b.calls.empty());
    EXPECT_EQ(c.calls, (Calls{{1, 2}}));
    EXPECT_EQ(d.calls, (Calls{{1, 2}, {2, 2}}));
    EXPECT_EQ(fp->Dependents().Count(), 2);
    for (RecordingDependent* x : {&a, &d}) x->SetFluidPackage(nullptr, 0);
}

TEST_F(DependentTest, ComponentChangeOfAComponentNotHeldBroadcastsNothing) {
    RecordingDependent a;
    a.SetFluidPackage(fp, 0);
    fp->ComponentChanged(2, 81);
    fp->ComponentChanged(2, 79);
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(receiver.kinds.empty());
    // The manager hands component changes on the same way.
    int32_t id = 2;
    m_fpm->NotifyChange(81, nullptr, &id);
    m_fpm->NotifyChange(81, nullptr, nullptr);
    EXPECT_TRUE(a.calls.empty());
    a.SetFluidPackage(nullptr, 0);
}
