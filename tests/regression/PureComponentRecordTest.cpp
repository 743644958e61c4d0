// Case records of the pure-component experiment and its data sets: older
// versions written here by a small writer, the fix-ups that follow, and a
// store and recall of a fitted experiment.
#include "RegressionCase.h"
#include "bramcore/QuarnSimpleTable.h"
#include "nexum/BinaryFile.h"

using namespace regtest;

namespace {

// Writes the experiment record of a version (no data sets, no plot).
std::string ExperimentRecord(int version, int property) {
    BinaryFile f("", "pcex.rec", BinaryFile::Tagged);
    f.OpenInMemory();
    f.WriteUInt(0);                        // data sets
    f.WriteReference(0);                   // current data set
    if (version < 4) f.WriteReference(0);  // the component object
    f.WriteInt(0);                         // component id
    f.WriteInt(property);
    f.WriteInt(1);  // power selector
    if (version >= 2) {
        f.WriteByte(1);  // mass basis
        f.WriteByte(0);
        f.WriteByte(1);  // logarithmic axis
        f.WriteDouble(0.25);
        f.WriteDouble(0.5);
    }
    if (version >= 3) f.WriteReference(0);  // plot
    return f.MemoryContents();
}

// Writes a data set record of a version with one point.
std::string DataSetRecord(int version) {
    BinaryFile f("", "pcds.rec", BinaryFile::Tagged);
    f.OpenInMemory();
    f.WriteReference(0);                   // experiment
    if (version < 3) f.WriteReference(0);  // component object
    f.WriteInt(1);                         // liquid density
    QuarnSimpleTable t;
    t.SetX(0, 300.0);
    t.SetY(0, 55.0);
    t.SetWeight(0, 1.0);
    t.StoreClassData(f);
    f.WriteDouble(2.0);
    f.WriteByte(1);
    f.WriteText("old notes");
    f.WriteText("NotCalculated");
    f.WriteInt(1);
    if (version >= 2) f.WriteByte(0);
    if (version >= 3) f.WriteInt(19);
    return f.MemoryContents();
}

}  // namespace

TEST_F(RegressionCase, OlderExperimentWithASolidPropertyGoesToVapourPressureWithoutAsking) {
    Components({kWater});
    const std::vector<std::pair<int, const char*>> unsupported = {{3, "SublimationPressure"},
                                                                  {5, "Solid Heat Capacity"},
                                                                  {17, "Solid Thermal Conductivity"},
                                                                  {21, "Solid Enthalpy"},
                                                                  {24, "Solid Entropy"}};
    for (const auto& [property, name] : unsupported) {
        ObjectInstanceInfo info;
        info.type = PureComponentExperimentObject;
        PureComponentExperiment e(info);
        BinaryFile f("", "pcex.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(ExperimentRecord(3, property)));
        ASSERT_TRUE(e.RecallClassData(f, 3)) << property;
        EXPECT_EQ(e.GetProperty(), property);
        EXPECT_EQ(e.Value(VarDescription(":Number.512")), 0.25);
        plat::HostLog().Clear();
        EXPECT_TRUE(e.RecallFixUp(3));
        EXPECT_EQ(e.GetProperty(), FenwixEnums::VapourPressure) << property;
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"UnSupportedPCRegression"})) << property;
        const plat::LogEntry* m = plat::HostLog().Last(plat::LogKind::Error, "UnSupportedPCRegression");
        ASSERT_TRUE(m && m->args.size() == 1);
        EXPECT_EQ(std::get<std::string>(m->args[0]), name);
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Response), 0);
        EXPECT_EQ(e.Value(VarDescription(":Number.511")), 0.0);
    }
    // A supported property stays; a version-1 record has no basis bytes.
    ObjectInstanceInfo info;
    info.type = PureComponentExperimentObject;
    PureComponentExperiment e(info);
    BinaryFile f("", "pcex.rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory(ExperimentRecord(1, 1)));
    ASSERT_TRUE(e.RecallClassData(f, 1));
    plat::HostLog().Clear();
    EXPECT_TRUE(e.RecallFixUp(1));
    EXPECT_EQ(e.GetProperty(), FenwixEnums::LiquidDensity);
    EXPECT_EQ(e.MassBasis(), 0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    // A damaged record: a data-set count far beyond the record fails.
    BinaryFile bad("", "bad.rec", BinaryFile::Tagged);
    ASSERT_TRUE(bad.OpenInMemory());
    bad.WriteUInt(0xFFFFFFFFu);
    bad.SeekTo(0);
    PureComponentExperiment broken(info);
    EXPECT_FALSE(broken.RecallClassData(bad, 4));
    EXPECT_EQ(broken.GetNumberOfDataSets(), 0);
}

TEST_F(RegressionCase, DataSetRecordsOfEveryVersion) {
    for (int version : {1, 2, 3}) {
        ObjectInstanceInfo info;
        info.type = PureComponentDataSetObject;
        PureComponentDataSet set(info);
        BinaryFile f("", "pcds.rec", BinaryFile::Tagged);
        ASSERT_TRUE(f.OpenInMemory(DataSetRecord(version)));
        ASSERT_TRUE(set.RecallClassData(f, version)) << version;
        EXPECT_EQ(set.GetProperty(), FenwixEnums::LiquidDensity);
        EXPECT_EQ(set.NOofPointsInTable(), 1);
        EXPECT_EQ(set.GetWeight(), 2.0);
        EXPECT_EQ(set.Notes(), "old notes");
        // Before version 2 every set was molar.
        EXPECT_EQ(set.GetBasis(), version < 2 ? 1 : 0) << version;
    }
}

TEST_F(RegressionCase, StoreAndRecallKeepTheFittedExperiment) {
    // The experiment lives in the case and goes through a case file; its
    // fluid package is the test's own (not in the case), so the recalled
    // experiment finds its component again by id once it is given the package.
    Components({kWater});
    ASSERT_TRUE(Run("feature PureComponentRegression exp\n")) << host.Output();
    auto* e = static_cast<PureComponentExperiment*>(host.Alias("exp"));
    ASSERT_NE(e, nullptr);
    e->SetFluidPackage(fp, 1);
    ASSERT_NE(e->GetComponent(), nullptr);
    e->Message("AddDS");
    Type(*e->CurrentDataSet(), {300.0, 350.0, 400.0, 450.0, 500.0}, {3.5366, 41.682, 245.75, 932.04, 2638.9});
    e->Message("AddDS");
    Type(*e->CurrentDataSet(), {375.0}, {108.30});
    e->AttachObject(e->GetDataSet(0), VarDescription("PureComponentDataSet.501"));
    e->SpecifyText(VarDescription("Notes.400"), "IF97 saturation");
    e->Specify(VarDescription(":Option.500"), 1.0);
    ASSERT_TRUE(e->Execute());
    const double avg = e->GetAveragePercentDeviation(), avgAbs = e->GetAverageDeviation();
    ASSERT_NE(avg, -32767.0);
    e->Specify(VarDescription(":Number.520"), 1.0);
    const uint64_t serial = e->CreationSerial();  // the saved object dies with the old case
    ASSERT_TRUE(Run("genmsg exp 6 PureCompExpPlot\ncase save pcreg.case\ncase load pcreg.case\n"))
        << host.Output();
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0) << host.Output();

    auto* back = static_cast<PureComponentExperiment*>(host.Alias("exp"));
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->CreationSerial(), serial) << "the alias names the recalled object";
    EXPECT_EQ(back->GetProperty(), FenwixEnums::VapourPressure);
    EXPECT_EQ(back->CurrentStatus(), Experiment::Optimized);
    EXPECT_EQ(back->Notes(), "IF97 saturation");
    EXPECT_DOUBLE_EQ(back->GetAveragePercentDeviation(), avg);
    EXPECT_DOUBLE_EQ(back->GetAverageDeviation(), avgAbs);
    EXPECT_EQ(back->Value(VarDescription(":Option.500")), 1.0);
    EXPECT_EQ(back->Value(VarDescription(":Number.520")), 1.0);
    ASSERT_EQ(back->GetNumberOfDataSets(), 2);
    EXPECT_EQ(back->CurrentDataSet(), back->GetDataSet(0));
    EXPECT_EQ(back->GetDataSet(0)->NOofPointsInTable(), 5);
    EXPECT_EQ(back->GetDataSet(0)->GetExperiment(), back);
    EXPECT_EQ(back->GetDataSet(0)->GetErrorStatus(), Experiment::Optimized);
    EXPECT_DOUBLE_EQ(back->GetDataSet(1)->Table().y[0], 108.30);
    EXPECT_NE(back->Plot(), nullptr);
    // A plot asked for while the experiment has no package keeps the points.
    MessageInfo plot;
    plot.kind = 6;
    plot.text = "PureCompExpPlot";
    EXPECT_TRUE(back->GenMessage(plot));
    EXPECT_NE(plot.object, nullptr);
    EXPECT_EQ(back->GetDataSet(0)->NOofPointsInTable(), 5);

    // With its package the stored component id finds the component.
    EXPECT_EQ(back->GetComponent(), nullptr);
    back->SetFluidPackage(fp, 0);
    EXPECT_TRUE(back->RecallFixUp(4));
    ASSERT_NE(back->GetComponent(), nullptr);
    EXPECT_EQ(back->GetComponent()->GetName(), "Water");
    EXPECT_TRUE(back->GetDataSet(0)->RecallFixUp(3));
    EXPECT_EQ(back->GetDataSet(0)->GetComponent(), back->GetComponent());
    back->SetFluidPackage(nullptr, 0);
}
