// The data-base browser over the files the generator of tools/ruz writes
// from published sets: filters and listing, loading into data sets of the
// experiment, a missing index, damaged files, the fluid package's change
// notification and the case record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../tools/ruz/RUZSets.h"
#include "ImportCase.h"
#include "bramcore/CaseManager.h"
#include "nexum/BinaryFile.h"
#include "regression/RUZView.h"
#include "support/HostVariables.h"

using namespace importtest;
using namespace testsupport;

namespace {

class RUZViewTest : public ImportCase {
protected:
    void TearDown() override {
        view.reset();
        ImportCase::TearDown();
    }
    // A browser on a new package of the components, with the indexes read.
    RUZView& Browser(const std::vector<long>& ids) {
        Package(ids);
        if (!view) view = std::make_unique<RUZView>(nullptr, RUZViewObject);
        view->SetExperiment(experiment.get());
        EXPECT_TRUE(view->ViewNotification(0, nullptr, Text()));
        return *view;
    }
    std::vector<std::string> Listed() {
        std::vector<std::string> out;
        EXPECT_TRUE(view->Message(Text("Search")));
        RUZAvailableDataSetList* list = view->Displayed();
        for (int i = 0; list && i < list->Count(); ++i)
            out.push_back((*list)[i]->name.str() + ":" + (*list)[i]->label.str() + ":" +
                          std::to_string((*list)[i]->setNumber));
        return out;
    }
    std::unique_ptr<RUZView> view;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(RUZViewTest, FreshBrowserFiltersAndItsCaseRecord) {
    // The host shows the temperature in degrees Celsius.
    EXPECT_TRUE(Run(R"(
build RUZViewManager ruz
expect value ruz :Temperature.200 25
expect value ruz :Pressure.200 101.325
expect value ruz :DeltaTemp.200 10
expect value ruz :DeltaPressure.200 10
expect value ruz :Number.200 -32767
set ruz :Number.200 0
expect value ruz :Number.200 -32767
set ruz :Number.200 -4
expect value ruz :Number.200 -32767
set ruz :Number.200 6.9
expect value ruz :Number.200 6
set ruz :Number.200 -3
expect value ruz :Number.200 6
set ruz :Number.200 -32767
expect value ruz :Number.200 -32767
set ruz :Number.200 3
set ruz :Number.201 5002
set ruz :IntegerCode.200 6
set ruz :Temperature.200 50
set ruz :Pressure.200 -32767
set ruz :DeltaTemp.200 2.5
expect value ruz :Flag.202 -32767
expect value ruz :Flag.200.0 0
case save ruz.case
case load ruz.case
expect value ruz :Number.200 3
expect value ruz :Number.201 5002
expect value ruz :IntegerCode.200 6
expect value ruz :Temperature.200 50
expect value ruz :Pressure.200 -32767
expect value ruz :DeltaTemp.200 2.5
set ruz :Temperature.200 -32767
expect value ruz :Temperature.200 -32767
)")) << host.Output();
    // The recalled browser is the case's manager again.
    EXPECT_NE(CaseManager(Doc(), "RUZViewManager"), nullptr);
}

TEST_F(RUZViewTest, ListingFollowsComponentsFiltersAndKinds) {
    ruzgen::WriteDataBases(host.ExeDir());
    // The 50 C set is outside the default 25 C +- 10 window; TPXY sets never
    // pass a window.
    RUZView& v = Browser({ruzgen::kMEK, ruzgen::kToluene});
    EXPECT_EQ(Listed(), Names{});
    Specify(v, ":Temperature.200", 323.15);
    EXPECT_EQ(Listed(), (Names{"VLE_1:PXY (Cte T):5001"}));
    Specify(v, ":Temperature.200", kEmpty);
    Specify(v, ":Pressure.200", kEmpty);
    EXPECT_EQ(Listed(), (Names{"VLE_1:PXY (Cte T):5001", "VLE_2:TPXY:5003"}));
    EXPECT_EQ(Value(v, ":Number.202.1"), 9.0);
    EXPECT_EQ(Value(v, ":Number.203.1"), 5003.0);
    EXPECT_EQ(Value(v, ":Number.202.2"), kEmpty) << "beyond the list";
    EXPECT_EQ(Length(v, ":Flag.201"), 2);
    EXPECT_EQ(TextOf(v, "Name.200.1"), "Toluene");
    EXPECT_EQ(TextOf(v, "Name.202.0"), "PXY (Cte T)");

    // The isobaric set at 101.325 kPa is in the default pressure window.
    Browser({ruzgen::kEthanol, ruzgen::kWater});
    EXPECT_EQ(Listed(), (Names{"VLE_1:TXY (Cte P):5002"}));

    // A binary mutual-solubility set (third slot empty) fits the pair and
    // not a ternary selection.
    Browser({ruzgen::kButanol, ruzgen::kWater});
    EXPECT_EQ(Listed(), (Names{"LLE_1:TXX (Mutual Solubility):116"}));
    Browser({ruzgen::kButanol, ruzgen::kWater, ruzgen::kEthanol});
    EXPECT_EQ(Listed(), Names{});

    // Heats of mixing are labelled "HE"; codes 202 and 203 are never listed.
    Browser({ruzgen::kHexane, ruzgen::kCyclohexane});
    EXPECT_EQ(Listed(), (Names{"HE_1:HE:200"}));

    // 104/202: at least two components ticked.
    EXPECT_EQ(Value(*view, ":Flag.202"), 1.0);
    Specify(*view, ":Flag.200.0", 0);
    EXPECT_EQ(Value(*view, ":Flag.202"), 0.0);
    EXPECT_EQ(Listed(), Names{}) << "one component lists no pair";
}

TEST_F(RUZViewTest, AddedSetsBecomeDataSetsOfTheExperiment) {
    ruzgen::WriteDataBases(host.ExeDir());
    // Package order toluene, ketone: the file's first component is the ketone.
    RUZView& v = Browser({ruzgen::kToluene, ruzgen::kMEK});
    Specify(v, ":Temperature.200", kEmpty);
    Specify(v, ":Pressure.200", kEmpty);
    ASSERT_EQ(Listed().size(), 2u);
    Specify(v, ":Flag.201.0", 1);
    Specify(v, ":Flag.201.1", 1);
    EXPECT_EQ(Value(v, ":Flag.203"), 1.0);
    plat::HostLog().Clear();
    EXPECT_TRUE(v.Message(Text("AddDataSets")));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::View, "CloseView"));
    ASSERT_EQ(experiment->sets.size(), 2u);

    // Isothermal PXY (code 5): T first. Smith, Van Ness and Abbott, Table
    // 12.1, first inner point: 15.51 kPa, x1 0.0895, y1 0.2716 at 50 C.
    const FluidPhaseDataSet& a = *experiment->sets[0];
    EXPECT_EQ(a.GetName(), "RUZ_VLE_SET_5001 ");
    EXPECT_EQ(a.GetDataSetType(), FluidPhaseDataSet::PXYConstantT);
    EXPECT_EQ(a.GetNumberOfPoints(), 9);
    EXPECT_DOUBLE_EQ(a.GetTemperature(0), 323.15);
    EXPECT_DOUBLE_EQ(a.GetPressure(0), 15.51);
    EXPECT_NEAR(a.GetLightLiquid(0, 1), 0.0895, 1e-15);
    EXPECT_NEAR(a.GetLightLiquid(0, 0), 0.9105, 1e-15);
    EXPECT_NEAR(a.GetVapour(0, 1), 0.2716, 1e-15);
    const std::string notes = a.GetNotes().str();
    EXPECT_EQ(notes.rfind("Methyl ethyl ketone(1) / toluene(2) at 50 C\n", 0), 0u);
    EXPECT_NE(notes.find("Diaz Pena"), std::string::npos);
    // The notes end with the provider's four-line notice.
    const std::string notice =
        "\nExperimental data of the RUZ fluid-phase data bases\nSupplied by the RUZ data service\n"
        "of its institute for thermodynamic data\nAll rights reserved";
    ASSERT_GE(notes.size(), notice.size());
    EXPECT_EQ(notes.substr(notes.size() - notice.size()), notice);

    // TPXY (code 7): x1 first, pressure fourth.
    const FluidPhaseDataSet& b = *experiment->sets[1];
    EXPECT_EQ(b.GetDataSetType(), FluidPhaseDataSet::TPXY);
    EXPECT_DOUBLE_EQ(b.GetTemperature(8), 323.15);
    EXPECT_DOUBLE_EQ(b.GetPressure(8), 34.15);
    EXPECT_NEAR(b.GetLightLiquid(8, 1), 0.9102, 1e-15);
    EXPECT_NEAR(b.GetVapour(8, 1), 0.9590, 1e-15);

    // Nothing selected: nothing added, and the view is still closed; the
    // sets handed over before are not handed over again.
    EXPECT_TRUE(v.Message(Text("UnSelectAll")));
    EXPECT_EQ(Value(v, ":Flag.203"), 0.0);
    plat::HostLog().Clear();
    EXPECT_TRUE(v.Message(Text("AddDataSets")));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::View, "CloseView"));
    EXPECT_EQ(experiment->sets.size(), 2u);
}

TEST_F(RUZViewTest, SolubilityAndHeatOfMixingPointsGetAPressure) {
    ruzgen::WriteDataBases(host.ExeDir());
    RUZView& v = Browser({ruzgen::kButanol, ruzgen::kWater});
    ASSERT_EQ(Listed().size(), 1u);
    v.Message(Text("SelectAll"));
    v.Message(Text("AddDataSets"));
    ASSERT_EQ(experiment->sets.size(), 1u);
    // Letcher et al. at 25 C: butanol 0.488 in the organic phase, 0.020 in
    // the aqueous one; the file gives no pressure (0): one atmosphere.
    const FluidPhaseDataSet& lle = *experiment->sets[0];
    EXPECT_EQ(lle.GetDataSetType(), FluidPhaseDataSet::TXX);
    EXPECT_DOUBLE_EQ(lle.GetPressure(0), 101.325);
    EXPECT_NEAR(lle.GetLightLiquid(0, 0), 0.488, 1e-15);
    EXPECT_NEAR(lle.GetHeavyLiquid(0, 0), 0.020, 1e-15);
    EXPECT_NEAR(lle.GetHeavyLiquid(0, 1), 0.980, 1e-15);

    Browser({ruzgen::kCyclohexane, ruzgen::kHexane});
    ASSERT_EQ(Listed().size(), 1u);
    view->Message(Text("SelectAll"));
    view->Message(Text("AddDataSets"));
    ASSERT_EQ(experiment->sets.size(), 1u);
    // 222.14 J/mol at cyclohexane 0.586, 25 C; an empty pressure becomes
    // one atmosphere with a note.
    const FluidPhaseDataSet& he = *experiment->sets[0];
    EXPECT_EQ(he.GetDataSetType(), FluidPhaseDataSet::ExcessEnthalpyData);
    EXPECT_DOUBLE_EQ(he.GetExcessEnthalpy(0), 222.14);
    EXPECT_NEAR(he.GetLightLiquid(0, 0), 0.586, 1e-15);
    EXPECT_DOUBLE_EQ(he.GetPressure(0), 101.325);
    EXPECT_NE(he.GetNotes().str().find("Pressure was Initialized to 1 Atm"), std::string::npos);
}

TEST_F(RUZViewTest, AMissingIndexIsNamedAndNothingIsListedUntilItIsThere) {
    ruzgen::WriteDataBases(host.ExeDir(), ruzgen::Damage::MissingIndex);
    Package({ruzgen::kButanol, ruzgen::kWater});
    view = std::make_unique<RUZView>(nullptr, RUZViewObject);
    view->SetExperiment(experiment.get());
    plat::HostLog().Clear();
    EXPECT_FALSE(view->ViewNotification(0, nullptr, Text()));
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "TRCidxFilesNotFound");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->args.size(), 1u);
    EXPECT_EQ(std::get<std::string>(e->args[0]), "bcdxx.the");
    EXPECT_EQ(Listed(), Names{});
    view->Message(Text("SelectAll"));
    view->Message(Text("AddDataSets"));
    EXPECT_TRUE(experiment->sets.empty());
    // A later opening reads the missing file.
    ruzgen::WriteDataBases(host.ExeDir());
    EXPECT_TRUE(view->ViewNotification(0, nullptr, Text()));
    EXPECT_EQ(Listed(), (Names{"LLE_1:TXX (Mutual Solubility):116"}));
}

TEST_F(RUZViewTest, DamagedFilesAreRefusedWhereTheyDoNotFit) {
    using ruzgen::Damage;
    // Sets listed with both windows empty, sets that load, and what is said.
    struct Case {
        Damage damage;
        size_t listed, loaded;
        const char* report;
    } cases[] = {
        {Damage::None, 2, 2, nullptr},
        {Damage::EmptyFiles, 0, 0, nullptr},
        {Damage::CountBeyondFile, 2, 2, "RUZRecordsDoNotFit"},    // only the records the file holds
        {Damage::CutIndex, 1, 1, "RUZRecordsDoNotFit"},           // the cut last record is dropped
        {Damage::OffsetPastEnd, 2, 1, "RUZDataSetsDoNotFit"},     // the first set starts past the data
        {Damage::NoteBeyondFile, 2, 1, "RUZDataSetsDoNotFit"},    // its note runs past the file
        {Damage::PointsBeyondFile, 2, 1, "RUZDataSetsDoNotFit"},  // its points run past the file
        {Damage::NegativeCounts, 2, 1, "RUZDataSetsDoNotFit"},
    };
    for (const Case& c : cases) {
        view.reset();
        ruzgen::WriteDataBases(host.ExeDir(), c.damage);
        plat::HostLog().Clear();
        RUZView& v = Browser({ruzgen::kMEK, ruzgen::kToluene});
        Specify(v, ":Temperature.200", kEmpty);
        Specify(v, ":Pressure.200", kEmpty);
        EXPECT_EQ(Listed().size(), c.listed) << static_cast<int>(c.damage);
        v.Message(Text("SelectAll"));
        v.Message(Text("AddDataSets"));
        EXPECT_EQ(experiment->sets.size(), c.loaded) << static_cast<int>(c.damage);
        for (const auto& s : experiment->sets) EXPECT_EQ(s->GetNumberOfPoints(), 9);
        const int errors = plat::HostLog().Count(plat::LogKind::Error);
        if (!c.report) {
            EXPECT_EQ(errors, 0) << static_cast<int>(c.damage);
            continue;
        }
        EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, c.report)) << static_cast<int>(c.damage);
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, c.report), errors)
            << static_cast<int>(c.damage);
    }
    // One report for the set that does not fit, with its count.
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "RUZDataSetsDoNotFit");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "RUZDataSetsDoNotFit"), 1);
    EXPECT_EQ(std::get<int64_t>(e->args[0]), 1);
}

TEST_F(RUZViewTest, ChangedComponentsUntickEverythingAndADeadExperimentIsForgotten) {
    ruzgen::WriteDataBases(host.ExeDir());
    FluidPackage* fp = Package({ruzgen::kMEK, ruzgen::kToluene});
    view = std::make_unique<RUZView>(nullptr, RUZViewObject);
    view->SetExperiment(experiment.get());
    EXPECT_EQ(Value(*view, ":Flag.200.1"), 1.0);
    EXPECT_EQ(Value(*view, ":Flag.202"), 1.0);
    ASSERT_TRUE(fp->AddComponent(ruzgen::kWater));
    EXPECT_EQ(Length(*view, ":Flag.200"), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Value(*view, (":Flag.200." + std::to_string(i)).c_str()), 0.0) << i;
    EXPECT_EQ(Value(*view, ":Flag.202"), 0.0);
    // The experiment dies first: the browser keeps no pointer to it, and a
    // later change of the package reaches no dead receiver.
    experiment.reset();
    EXPECT_EQ(view->GetExperiment(), nullptr);
    EXPECT_TRUE(view->Message(Text("Search")));
    ASSERT_TRUE(fp->AddComponent(ruzgen::kEthanol));
}

TEST_F(RUZViewTest, AVersionOneRecordRecallsTheFiltersOnly) {
    ruzgen::WriteDataBases(host.ExeDir());
    BinaryFile f("", "ruz.rec", BinaryFile::Tagged);
    ASSERT_TRUE(f.OpenInMemory());
    f.WriteInt(1);
    f.WriteInt(4);     // minimum points
    f.WriteInt(6);     // data-type code
    f.WriteInt(5002);  // set number
    f.WriteDouble(101.3);
    f.WriteDouble(351.0);
    f.WriteDouble(2.0);
    f.WriteDouble(3.0);
    f.SeekTo(0);
    ObjectInstanceInfo info;
    info.type = RUZViewObject;
    RUZView recalled(info);
    ASSERT_TRUE(recalled.RecallClassData(f, 1));
    EXPECT_TRUE(recalled.RecallFixUp(1));
    EXPECT_EQ(Value(recalled, ":Number.200"), 4.0);
    EXPECT_EQ(Value(recalled, ":IntegerCode.200"), 6.0);
    EXPECT_EQ(Value(recalled, ":Number.201"), 5002.0);
    EXPECT_EQ(Value(recalled, ":Pressure.200"), 101.3);
    EXPECT_EQ(Value(recalled, ":Temperature.200"), 351.0);
    EXPECT_EQ(Value(recalled, ":DeltaPressure.200"), 2.0);
    EXPECT_EQ(Value(recalled, ":DeltaTemp.200"), 3.0);
    // No flags and no list until an experiment is attached.
    EXPECT_EQ(Value(recalled, ":Flag.200.0"), 0.0);
    EXPECT_EQ(recalled.Displayed(), nullptr);
    EXPECT_TRUE(recalled.DataBase().AllIndexesLoaded());
    Package({ruzgen::kEthanol, ruzgen::kWater});
    recalled.SetExperiment(experiment.get());
    EXPECT_EQ(Value(recalled, ":Flag.202"), 1.0);
    EXPECT_TRUE(recalled.Message(Text("Search")));
    ASSERT_NE(recalled.Displayed(), nullptr);
    EXPECT_EQ(recalled.Displayed()->Count(), 1) << "the recalled filters pick set 5002";
    recalled.SetExperiment(nullptr);
}
