// Import of the data-set files of the older regression program: the columns
// of each kind, the file's component order against the package's, the file
// chosen through the host's dialogue, and broken files that add nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nexum/FilePicker.h"
#include "regression/SetFileImporter.h"
#include "ruz/ImportCase.h"

using namespace importtest;

namespace {

std::string SetPath(const char* name) {
    return std::string(PHASELIB_TEST_DATA) + "/ruz_sets/" + name;
}

class SetFileImportTest : public ImportCase {
protected:
    // Imports a text as if it were a file.
    bool ImportText(SetFileImporter& importer, const std::string& text) {
        TextTokenFile file(Text(), Text("memory.set"));
        EXPECT_TRUE(file.OpenInMemory(text));
        return importer.ImportFrom(&file);
    }
    bool ImportFile(const char* name) {
        plat::QueueFilePick(SetPath(name));
        SetFileImporter importer(experiment.get());
        return importer.Import();
    }
    static const plat::LogEntry* TraceOf(const char* key) {
        return plat::HostLog().Last(plat::LogKind::Trace, key);
    }
};

}  // namespace

TEST_F(SetFileImportTest, ABinaryIsobaricPointAndTheColumnsOfEachKind) {
    Package({kMEK, kToluene});
    SetFileImporter importer(experiment.get());
    // Set code 5 (DataType 6), objective code 9 (activity coefficients), the
    // constant 101.325 kPa, one point: weight 1, T 350.2, x1 0.4, y1 0.7.
    ASSERT_TRUE(ImportText(importer, "2\n601 16\n1\n5 Isobaric 1 9 1.0 101.325\n1 350.2 0.4 0.7\n"));
    ASSERT_EQ(importer.Records().Count(), 1);
    const reg_info& r = *importer.Records()[0];
    EXPECT_EQ(r.source, 2);
    EXPECT_EQ(r.dataType, 6);
    EXPECT_EQ(r.ofType, 6);
    EXPECT_EQ(r.name, "Isobaric");
    EXPECT_DOUBLE_EQ(r.setWeight, 1.0);
    EXPECT_DOUBLE_EQ(r.pointWeights[0], 1.0);
    EXPECT_DOUBLE_EQ(r.T[0], 350.2);
    EXPECT_DOUBLE_EQ(r.P[0], 101.325);
    EXPECT_NEAR(r.x[0][0], 0.4, 1e-15);
    EXPECT_NEAR(r.x[0][1], 0.6, 1e-15);
    EXPECT_NEAR(r.y[0][0], 0.7, 1e-15);
    EXPECT_NEAR(r.y[0][1], 0.3, 1e-15);
    // The experiment made a data set of it with the file's objective function.
    ASSERT_EQ(experiment->sets.size(), 1u);
    const FluidPhaseDataSet& s = *experiment->sets[0];
    EXPECT_EQ(s.GetDataSetType(), FluidPhaseDataSet::TXYConstantP);
    EXPECT_EQ(s.GetObjFunType(), FluidPhaseDataSet::ActivityCoeff);
    EXPECT_EQ(s.GetDataSource(), 2);
    EXPECT_DOUBLE_EQ(s.GetPointWeight(0), 1.0);
    EXPECT_NEAR(s.GetVapour(0, 1), 0.3, 1e-15);

    // Kinds without a constant, and kinds that read only the point weights.
    struct Kind {
        const char* set;
        int32_t dataType;
        double T, P, x1;
    } kinds[] = {
        {"3 TPX 1 16 2.0\n0.5 350 120 0.25\n", 4, 350.0, 120.0, 0.25},
        {"7 TPXY 1 9 2.0\n0.5 350 120 0.25 0.5\n", 8, 350.0, 120.0, 0.25},
        {"2 PX 1 5 2.0 330\n0.5 80 0.25\n", 2, 330.0, 80.0, 0.25},
        {"13 HE 1 19 2.0\n0.5\n", 11, kEmpty, kEmpty, kEmpty},
        {"11 TXXY 1 14 2.0\n0.5\n", 13, kEmpty, kEmpty, kEmpty},
    };
    for (const Kind& k : kinds) {
        SetFileImporter one(experiment.get());
        ASSERT_TRUE(ImportText(one, std::string("2\n601 16\n1\n") + k.set)) << k.set;
        const reg_info& q = *one.Records()[0];
        EXPECT_EQ(q.dataType, k.dataType) << k.set;
        EXPECT_DOUBLE_EQ(q.pointWeights[0], 0.5) << k.set;
        EXPECT_DOUBLE_EQ(q.T[0], k.T) << k.set;
        EXPECT_DOUBLE_EQ(q.P[0], k.P) << k.set;
        // A missing x1 leaves the composition empty.
        EXPECT_NEAR(q.x[0][0], k.x1, 1e-15) << k.set;
    }
}

TEST_F(SetFileImportTest, PublishedFilesThroughTheDialogueInThePackagesOrder) {
    Package({kMEK, kToluene});
    plat::HostLog().Clear();
    ASSERT_TRUE(ImportFile("mek_toluene_50c.set"));
    // The dialogue asked with the importer's title and the extension "set".
    const plat::LogEntry* pick =
        plat::HostLog().Last(plat::LogKind::FilePick, FindString("FileSelectionOstrelData").str());
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(std::get<std::string>(pick->args[1]), "set");
    // The file names the toluene column first: the set is in package order.
    ASSERT_TRUE(ImportFile("toluene_mek_50c.set"));
    ASSERT_EQ(experiment->sets.size(), 2u);
    // Smith, Van Ness and Abbott, Table 12.1 at 50 C: 15.51 kPa, x1 0.0895,
    // y1 0.2716 (first inner point), 34.15 kPa, x1 0.9102, y1 0.9590 (last).
    for (const auto& s : experiment->sets) {
        EXPECT_EQ(s->GetDataSetType(), FluidPhaseDataSet::PXYConstantT);
        ASSERT_EQ(s->GetNumberOfPoints(), 9);
        EXPECT_DOUBLE_EQ(s->GetTemperature(0), 323.15);
        EXPECT_DOUBLE_EQ(s->GetPressure(0), 15.51);
        EXPECT_NEAR(s->GetLightLiquid(0, 0), 0.0895, 1e-12);
        EXPECT_NEAR(s->GetVapour(0, 0), 0.2716, 1e-12);
        EXPECT_DOUBLE_EQ(s->GetPressure(8), 34.15);
        EXPECT_NEAR(s->GetLightLiquid(8, 0), 0.9102, 1e-12);
        EXPECT_NEAR(s->GetVapour(8, 1), 0.0410, 1e-12);
    }
    EXPECT_EQ(experiment->sets[0]->GetName(), "MEK_TOL_50C");

    // The isobaric ethanol/water file: temperatures in kelvin.
    Package({kEthanol, kWater});
    ASSERT_TRUE(ImportFile("ethanol_water_1atm.set"));
    ASSERT_EQ(experiment->sets.size(), 1u);
    EXPECT_EQ(experiment->sets[0]->GetNumberOfPoints(), 14);
    EXPECT_DOUBLE_EQ(experiment->sets[0]->GetTemperature(0), 368.65);
    EXPECT_DOUBLE_EQ(experiment->sets[0]->GetPressure(0), 101.325);

    // The mutual solubility of butanol and water.
    Package({kWater, kButanol});
    ASSERT_TRUE(ImportFile("butanol_water_25c.set"));
    ASSERT_EQ(experiment->sets.size(), 1u);
    const FluidPhaseDataSet& lle = *experiment->sets[0];
    EXPECT_EQ(lle.GetDataSetType(), FluidPhaseDataSet::TXX);
    EXPECT_EQ(lle.GetObjFunType(), FluidPhaseDataSet::SepFactor);
    EXPECT_NEAR(lle.GetLightLiquid(0, 1), 0.488, 1e-12);
    EXPECT_NEAR(lle.GetHeavyLiquid(0, 0), 0.980, 1e-12);
}

TEST_F(SetFileImportTest, BrokenFilesSayWhereAndAddNothing) {
    struct Case {
        const char* file;
        const char* key;
        int line;           // of the offending token; 0 where the message has none
        const char* token;  // its text
    } cases[] = {
        {"real_component_count.set", "ErrorReadingFile", 6, "2.0"},
        {"error_in_last_set.set", "ErrorReadingFile", 28, "end of file"},
        {"set_code_outside_table.set", "ErrorReadingFile", 19, "8"},
        {"objective_code_outside_table.set", "ErrorReadingFile", 9, "17"},
        {"set_without_points.set", "NotEnoughPointsInOstrelSet", 0, nullptr},
        {"component_not_in_package.set", "ComponentNotInFluidPackage", 0, nullptr},
    };
    Package({kMEK, kToluene});
    for (const Case& c : cases) {
        plat::HostLog().Clear();
        EXPECT_FALSE(ImportFile(c.file)) << c.file;
        EXPECT_TRUE(experiment->sets.empty()) << c.file;
        const plat::LogEntry* e = TraceOf(c.key);
        ASSERT_NE(e, nullptr) << c.file;
        if (c.line > 0) {
            ASSERT_EQ(e->args.size(), 2u) << c.file;
            EXPECT_EQ(std::get<int64_t>(e->args[0]), c.line) << c.file;
            EXPECT_EQ(std::get<std::string>(e->args[1]), c.token) << c.file;
        }
    }
    EXPECT_EQ(std::get<int64_t>(TraceOf("ComponentNotInFluidPackage")->args[0]), kWater);

    // A package of one component reads nothing; no file chosen says nothing.
    Package({kMEK});
    plat::HostLog().Clear();
    EXPECT_FALSE(ImportFile("mek_toluene_50c.set"));
    EXPECT_EQ(plat::HostLog().Keys(plat::LogKind::Trace),
              std::vector<std::string>{"NeedTwoCompsInFluidPackage"});
    plat::ClearFilePicks();  // the dialogue was never opened
    Package({kMEK, kToluene});
    plat::HostLog().Clear();
    plat::QueueFilePick("");
    SetFileImporter importer(experiment.get());
    EXPECT_FALSE(importer.Import());
    EXPECT_TRUE(plat::HostLog().Keys(plat::LogKind::Trace).empty());
    EXPECT_TRUE(experiment->sets.empty());
}
