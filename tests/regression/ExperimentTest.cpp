// The experiment base: automatic names, the state and its text, the "Name"
// and "Notes" variables, commands, losing the fluid package and the record.
#include <gtest/gtest.h>

#include <memory>

#include "HostTest.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "regression/Experiment.h"

namespace {

// The smallest experiment: it only counts the changes it is told of.
class BareExperiment : public Experiment {
public:
    BareExperiment() : Experiment(nullptr, ExperimentObject) {}
    explicit BareExperiment(ObjectInstanceInfo& info) : Experiment(info) {}
    void FluidPackageChanged(const ChangeMessage&) override { ++changes; }
    int changes = 0;
};

class ExperimentTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
        fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
    }
    void TearDown() override {
        fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    std::unique_ptr<FluidPackageManager> fpm;
};

}  // namespace

TEST_F(ExperimentTest, NewExperimentsAreNumberedAcrossKindsAndRecallDoesNotCount) {
    const long first = Experiment::NextExperimentNumber();
    BareExperiment a, b, c;
    EXPECT_EQ(a.GetName(), Text::Format("Exp%ld", first));
    EXPECT_EQ(b.GetName(), Text::Format("Exp%ld", first + 1));
    EXPECT_EQ(c.GetName(), Text::Format("Exp%ld", first + 2));
    ObjectInstanceInfo info;
    info.type = ExperimentObject;
    BareExperiment recalled(info);
    EXPECT_EQ(Experiment::NextExperimentNumber(), first + 3);
    EXPECT_TRUE(recalled.ErrorKey().IsEmpty());
    EXPECT_TRUE(recalled.Notes().IsEmpty());

    EXPECT_EQ(a.CurrentStatus(), Experiment::NotOptimized);
    EXPECT_EQ(a.ErrorKey(), "IncompleteExperiment");
    EXPECT_EQ(a.ErrorText(), FindString("IncompleteExperiment"));
    EXPECT_NE(a.ErrorText(), Text("IncompleteExperiment"));
    // A key without a text gives what the host gives for an unknown key.
    a.ErrorText("NoSuchKeyInTheStringTable");
    EXPECT_EQ(a.ErrorText(), FindString("NoSuchKeyInTheStringTable"));

    // The host's factory of the type is the experiment factory.
    EXPECT_NE(dynamic_cast<ExperimentFactory*>(plat::FindObjectFactory(ExperimentObject)), nullptr);

    // The base experiment does nothing and reports so.
    EXPECT_FALSE(a.Execute());
    EXPECT_FALSE(a.CheckData());
    EXPECT_FALSE(a.DeleteCalculationSet(0));
}

TEST_F(ExperimentTest, NameAndNotesAreVariable400) {
    BareExperiment e;
    e.SpecifyText(VarDescription("Name.400"), "Water vapour pressure");
    e.SpecifyText(VarDescription("Notes.400"), "IAPWS-IF97 points");
    EXPECT_EQ(e.GetName(), "Water vapour pressure");
    EXPECT_EQ(e.Notes(), "IAPWS-IF97 points");
    EXPECT_EQ(e.TextValue(VarDescription("Name.400")), "Water vapour pressure");
    EXPECT_EQ(e.TextValue(VarDescription("Notes.400")), "IAPWS-IF97 points");
    // Another number goes to the base, which knows no notes.
    e.SpecifyText(VarDescription("Notes.401"), "lost");
    EXPECT_EQ(e.Notes(), "IAPWS-IF97 points");
    EXPECT_NE(e.TextValue(VarDescription("Notes.401")), "IAPWS-IF97 points");
}

TEST_F(ExperimentTest, DeleteAndEmptyCommandsAreAnsweredAndLeaveTheObject) {
    BareExperiment e;
    EXPECT_TRUE(e.Message("Delete"));
    EXPECT_TRUE(e.Message(""));
    EXPECT_FALSE(e.ToBeDeleted());
    EXPECT_TRUE(plat::MarkedObjects().empty());
}

TEST_F(ExperimentTest, ForgetsAFluidPackageThatDies) {
    BareExperiment e;
    FluidPackage* fp = fpm->CreateFluidPackage();
    ASSERT_NE(fp, nullptr);
    e.SetFluidPackage(fp, 1);
    EXPECT_EQ(e.changes, 1);
    EXPECT_EQ(e.GetFluidPackage(), fp);
    fpm.reset();  // destroys its packages
    EXPECT_EQ(e.GetFluidPackage(), nullptr);
}

TEST_F(ExperimentTest, RecordKeepsStatusKeyAndNotesAndStopsAtTheFirstFailure) {
    BareExperiment e;
    e.CurrentStatus(Experiment::Optimized);
    e.ErrorText("Optimized");
    e.Notes("fitted to saturation data");
    BinaryFile file("", "exp.rec", BinaryFile::Tagged);
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(e.StoreClassData(file));
    const std::string bytes = file.MemoryContents();

    ObjectInstanceInfo info;
    info.type = ExperimentObject;
    BareExperiment back(info);
    BinaryFile in("", "exp.rec", BinaryFile::Tagged);
    ASSERT_TRUE(in.OpenInMemory(bytes));
    ASSERT_TRUE(back.RecallClassData(in));
    EXPECT_EQ(back.CurrentStatus(), Experiment::Optimized);
    EXPECT_EQ(back.ErrorKey(), "Optimized");
    EXPECT_EQ(back.Notes(), "fitted to saturation data");

    // A record cut after the status: the status is taken, the rest fails.
    BinaryFile cut("", "cut.rec", BinaryFile::Tagged);
    ASSERT_TRUE(cut.OpenInMemory());
    ASSERT_TRUE(cut.WriteInt(0));
    ASSERT_TRUE(cut.SeekTo(0));
    BareExperiment partial(info);
    EXPECT_FALSE(partial.RecallClassData(cut));
    EXPECT_EQ(partial.CurrentStatus(), Experiment::Failed);
    // Nothing at all: the status is left as it was.
    BinaryFile none("", "none.rec", BinaryFile::Tagged);
    ASSERT_TRUE(none.OpenInMemory());
    BareExperiment empty(info);
    const Experiment::ErrorStatus before = empty.CurrentStatus();
    EXPECT_FALSE(empty.RecallClassData(none));
    EXPECT_EQ(empty.CurrentStatus(), before);
}
