// Component manager: components added from the process's component database
// manager and removed, the interaction-parameter sets that follow them, the
// property packages it holds and the messages of its construction.
#include <gtest/gtest.h>

#include <memory>

#include "HostTest.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"

namespace {

class ComponentManagerTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
    }
    void TearDown() override {
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    std::unique_ptr<FluidPackageManager> m_fpm;
};

// Methane, CO2 and H2S with their Peng-Robinson kij from the project's "pr"
// database (DECHEMA via ChemSep; NeqSim for methane-H2S).
constexpr long kMethane = 1, kCO2 = 14, kH2S = 15;
constexpr double kKijMethaneCO2 = 0.0978, kKijCO2H2S = 0.0967, kKijMethaneH2S = 0.08;

TEST_F(ComponentManagerTest, ConstructionFindsTheEstimationPackagesAndKeepsTheirPlaces) {
    plat::HostLog().Clear();
    ComponentManager cm(nullptr);
    for (const char* key : {"QnEstNoAvail", "QnunivestNoAvail", "QnunilestNoAvail", "QnregestNoAvail"})
        EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, key)) << key;
    ASSERT_EQ(cm.NPackage(), 3);
    EXPECT_FALSE(cm.ShouldStore());
    // The case package is the fourth whatever the estimation packages gave.
    ASSERT_TRUE(cm.AddPP(Text()));
    EXPECT_EQ(cm.GetPP(ComponentManager::kCasePackage), cm.GetLastPP());
    EXPECT_EQ(cm.GetPP(Text("univest")), cm.GetPP(0));
}

TEST_F(ComponentManagerTest, GetPPOfAnUnknownKeyIsNullAndHoldsNothingNew) {
    ComponentManager cm(nullptr);
    const int n = cm.NPackage();
    EXPECT_EQ(cm.GetPP(Text("no-such-package")), nullptr);
    EXPECT_EQ(cm.NPackage(), n);
    EXPECT_EQ(cm.GetPP(99), nullptr);
}

TEST_F(ComponentManagerTest, AddedComponentsGrowTheSetsAndARepeatedAddChangesNothing) {
    ComponentManager cm(nullptr);
    ASSERT_TRUE(cm.AddComponent(kMethane, 0));
    ASSERT_TRUE(cm.AddComponent(kCO2, 0));
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);
    ASSERT_EQ(pr->GetNComponents(), 2);
    EXPECT_NEAR(pr->GetKij(0, 1, 0), kKijMethaneCO2, 1e-12);
    EXPECT_EQ(cm.LastAddedComponent(), cm.Comp(1));

    EXPECT_TRUE(cm.AddComponent(kMethane, 0));
    EXPECT_EQ(cm.ActualNC(), 2);
    EXPECT_EQ(pr->GetNComponents(), 2);
    EXPECT_NEAR(pr->GetKij(0, 1, 0), kKijMethaneCO2, 1e-12);
    EXPECT_EQ(cm.LastAddedComponent(), cm.Comp(1));

    // A set asked for after the adds holds the pairs of the list as it is.
    ASSERT_TRUE(cm.AddComponent(kH2S, 0));
    EXPECT_EQ(pr->GetNComponents(), 3);
    EXPECT_NEAR(pr->GetKij(1, 2, 0), kKijCO2H2S, 1e-12);
    EXPECT_NEAR(pr->GetKij(0, 2, 0), kKijMethaneH2S, 1e-12);
    EXPECT_EQ(cm.Comp(0)->IdGet(), kMethane);
    EXPECT_TRUE(cm.Comp(0)->IsFinished());
}

TEST_F(ComponentManagerTest, UnknownIdIsNotAdded) {
    ComponentManager cm(nullptr);
    EXPECT_FALSE(cm.AddComponent(4321, 0));
    EXPECT_EQ(cm.ActualNC(), 0);
}

TEST_F(ComponentManagerTest, RemovingComponentZeroShiftsEverySet) {
    ComponentManager cm(nullptr);
    for (long id : {kMethane, kCO2, kH2S}) ASSERT_TRUE(cm.AddComponent(static_cast<int>(id), 0));
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);
    ASSERT_TRUE(cm.RemoveComp(0));
    EXPECT_EQ(cm.ActualNC(), 2);
    EXPECT_EQ(cm.Comp(0)->IdGet(), kCO2);
    ASSERT_EQ(pr->GetNComponents(), 2);
    EXPECT_NEAR(pr->GetKij(0, 1, 0), kKijCO2H2S, 1e-12);
    EXPECT_NEAR(pr->GetKij(1, 0, 0), kKijCO2H2S, 1e-12);
    EXPECT_FALSE(cm.RemoveComp(2));
    EXPECT_EQ(cm.ActualNC(), 2);
}

TEST_F(ComponentManagerTest, MatrixElementIsWrittenOnlyIntoASetThatExists) {
    ComponentManager cm(nullptr);
    ASSERT_TRUE(cm.AddComponent(kMethane, 0));
    ASSERT_TRUE(cm.AddComponent(kCO2, 0));
    EXPECT_FALSE(cm.ModifyInteractionParameterMatrixElement(0, 1, 0, 0.5, Text("no-such-model")));
    EXPECT_EQ(cm.GetIPInfoList()->Count(), 0);
    ASSERT_TRUE(cm.ModifyInteractionParameterMatrixElement(0, 1, 0, 0.05, Text("pr")));
    IPInfo* pr = cm.GetIP(Text("pr"));
    EXPECT_EQ(pr->GetKij(0, 1, 0), 0.05);
    EXPECT_EQ(pr->GetKijStatus(0, 1, 0), static_cast<IPEstimationMethods>(8));
    cm.RemoveAllIPs();
    EXPECT_EQ(cm.GetIPInfoList()->Count(), 0);
}

TEST_F(ComponentManagerTest, TheProcessHasOneComponentDatabaseManager) {
    ComponentDBManager* shared = FluidPackageManager::CompDBMan;
    ASSERT_TRUE(shared);
    {
        FluidPackageManager second(nullptr, QnFluidPackageManagerObject);
        EXPECT_EQ(FluidPackageManager::CompDBMan, shared);
    }
    EXPECT_EQ(FluidPackageManager::CompDBMan, shared);
    ComponentManager cm(nullptr);
    EXPECT_EQ(cm.DBManager(), shared);
    m_fpm.reset();
    EXPECT_EQ(FluidPackageManager::CompDBMan, nullptr);
}

}  // namespace
