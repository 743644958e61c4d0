// Damaged case files: each is refused (the open case kept) or loads with a
// message that names what it dropped; none loads silently with other values,
// crashes or leaks. The reproducer scripts of data/ write a case, damage it
// with their helper and load it; the damage run spreads one-byte changes and
// truncations over a case holding every kind of object a user makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "HostTest.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Messages.h"
#include "support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

std::string Fixture(const std::string& name) {
    return std::string(PHASELIB_TEST_DATA) + "/" + name;
}

class CaseDamage : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        plat::HostLog().Clear();
    }
    void CopyIn(const std::string& fixture) {
        fs::copy_file(Fixture(fixture), host.WorkDir() + fixture, fs::copy_options::overwrite_existing);
    }
    // Runs a reproducer helper in the working directory.
    int Python(const std::string& args) {
        const std::string cmd = "cd '" + host.WorkDir() + "' && python3 '" + PHASELIB_TEST_DATA + "/" + args;
        return std::system(cmd.c_str());
    }
    static std::string ErrorKeys() {
        std::string keys;
        for (const auto& e : plat::HostLog().Entries())
            if (e.kind == plat::LogKind::Error) keys += e.key + " [" + e.sourceType + " " + e.sourceName + "] ";
        return keys;
    }
    std::string Stored() {
        BinaryFile f("", "stored", BinaryFile::Tagged);
        EXPECT_TRUE(f.OpenInMemory());
        const bool saved = plat::CaseFile::Save(*Doc(), f);
        EXPECT_TRUE(saved) << ErrorKeys();
        return f.MemoryContents();
    }
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(host.WorkDir() + name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Read(const std::string& name) { return testsupport::ReadBytes(host.WorkDir() + name); }
};

// ------------------------------------------------------------- reproducers

struct Reproducer {
    const char* name;
    const char* write;   // the script that writes the case (or a fixture to copy)
    const char* damage;  // the helper and its arguments (none: the case is given)
    const char* load;    // the script that loads the damaged case
};

const Reproducer kReproducers[] = {
    {"SetupOwnedByteOutsideItsValues", "case-setup-double-delete.nxs",
     "set_owned_byte.py' pkg.cas COMFPackSetupObject 2 pkg-bad.cas", "case-setup-double-delete-load.nxs"},
    {"ExperimentDataSetCountBeyondItsList", "case-experiment-leak.nxs",
     "set_dataset_count.py' exp.cas 253 exp-bad.cas", "case-experiment-leak-load.nxs"},
    {"StoredTemperatureChangedByOneByte", "case-silent-value-change.nxs",
     "flip_double.py' feed.cas QuarnStreamObject Feed 300.0 feed-flipped.cas",
     "case-silent-value-change-load.nxs"},
    {"FileCutAfterTwentyBytes", "case-cut-at-20-bytes.cas", nullptr, "case-failed-load-empties-host.nxs"},
};

void PrintTo(const Reproducer& r, std::ostream* os) {
    *os << r.name;
}

class CaseReproducer : public CaseDamage, public ::testing::WithParamInterface<Reproducer> {};

TEST_P(CaseReproducer, IsReportedWithoutCrashOrLeak) {
    const Reproducer& r = GetParam();
    if (r.damage) {
        ASSERT_TRUE(host.RunScript(Fixture(r.write))) << host.Output();
        ASSERT_EQ(Python(r.damage), 0);
    } else {
        CopyIn(r.write);
    }
    EXPECT_TRUE(host.RunScript(Fixture(r.load))) << host.Output();
    // A damaged file that is read at all says which objects it dropped.
    if (r.damage) {
        EXPECT_NE(host.Output().find("case load: partial: "), std::string::npos) << host.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Hardening, CaseReproducer, ::testing::ValuesIn(kReproducers),
                         [](const ::testing::TestParamInfo<Reproducer>& info) { return info.param.name; });

TEST_F(CaseDamage, AnObjectWhoseFirstLevelIsDamagedIsDeletedWithTheCase) {
    // The stream's first level says that the case owns it; refused, the
    // stream is held by nobody but the case, which deletes it when it closes.
    ASSERT_TRUE(host.RunScript(Fixture("case-silent-value-change.nxs"))) << host.Output();
    ASSERT_EQ(Python("set_item.py' feed.cas QuarnStreamObject Feed ViewableObject 2 1 2 bad.cas"), 0);
    ASSERT_TRUE(Run("log clear\ncase load bad.cas\nexpect error CaseFileDamaged\n")) << host.Output();
    EXPECT_NE(host.Output().find("case load: partial: QuarnStreamObject \"Feed\""), std::string::npos)
        << host.Output();
    host.CloseDocument();
    const plat::LogEntry* deleted = plat::HostLog().Last(plat::LogKind::Debug, "RecallOrphanDeleted");
    ASSERT_NE(deleted, nullptr) << ErrorKeys();
    EXPECT_EQ(deleted->sourceName, "Feed");
    EXPECT_FALSE(plat::HostLog().Has(plat::LogKind::Error, "Leak")) << ErrorKeys();
}

TEST_F(CaseDamage, ARefusedLoadFailsTheScriptUnlessItsErrorIsExpected) {
    CopyIn("case-cut-at-20-bytes.cas");
    ASSERT_TRUE(Run("build FluidPackageManager fpm\nsend fpm \"add\"\n"));
    EXPECT_FALSE(Run("case load case-cut-at-20-bytes.cas\nbuild StreamManager sm\n"));
    EXPECT_EQ(host.ScriptFaults(), 1);
    EXPECT_FALSE(Run("case load no-such-file.cas\n"));
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "CaseCannotOpen"));
    // The package of the open case is still there.
    EXPECT_TRUE(Run("build FluidPackageManager fpm2\nobj fp = fpm2 QnFluidPackage.200.0\n")) << host.Output();
}

// ----------------------------------------------------------- earlier format

TEST_F(CaseDamage, ACaseOfTheFirstFormatLoadsWithItsValues) {
    CopyIn("full-case-format1.cas");
    ASSERT_TRUE(Run("case load full-case-format1.cas\n"
                    "build StreamManager sm\n"
                    "obj feed = sm QuarnStream.200.0\n"
                    "expect text feed Name.300.0 \"Feed\"\n"
                    "expect text feed ErrorText.300 \"The stream is solved\"\n"
                    "expect value feed :Temperature.300.0 26.85 1e-9\n"
                    "expect value feed :Pressure.300.0 500 1e-9\n"
                    "expect value feed :MolarFlow.300.0 10 1e-9\n"
                    // Written again it is a case of today's format, read whole.
                    "case save again.cas\n"
                    "case load again.cas\n"
                    "expect value feed :Temperature.300.0 26.85 1e-9\n"))
        << host.Output();
    EXPECT_EQ(host.Output().find("partial"), std::string::npos) << host.Output();
    const std::string again = Read("again.cas");
    ASSERT_GT(again.size(), 20u);
    EXPECT_EQ(again[14], static_cast<char>(plat::CaseFile::kFormat));
}

TEST_F(CaseDamage, RecalledStatesOutsideTheirDomainAreDamagedRecords) {
    // The first format has no checksums: a changed value reaches the
    // stream's reader, which refuses it as a damaged record of "Feed".
    const std::string original = testsupport::ReadBytes(Fixture("full-case-format1.cas"));
    const auto real = [](double v) { return std::string(reinterpret_cast<const char*>(&v), sizeof v); };
    const size_t temperature = original.find(real(300.0));  // the feed's 26.85 C, in K
    ASSERT_NE(temperature, std::string::npos);
    const size_t fraction = original.find(real(0.4), temperature);  // its propane mole fraction
    ASSERT_NE(fraction, std::string::npos);
    struct Row {
        const char* what;
        size_t at;
        double value;
    };
    const Row rows[] = {{"temperature below 0 K", temperature, -5.0},
                        {"temperature not a number", temperature, std::nan("")},
                        {"mole fraction above 1", fraction, 1.7}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::string bytes = original;
        bytes.replace(r.at, sizeof(double), real(r.value));
        Write("state.cas", bytes);
        const size_t outputAt = host.Output().size();
        ASSERT_TRUE(Run("log clear\ncase load state.cas\nexpect error CaseFileDamaged\n")) << host.Output();
        EXPECT_NE(host.Output().find("case load: partial: QuarnStreamObject \"Feed\"", outputAt), std::string::npos)
            << host.Output().substr(outputAt);
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "CaseFileDamaged");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->sourceName, "Feed");
    }
}

TEST_F(CaseDamage, RecalledValuesOutsideTheirRangesAreDamagedRecords) {
    // Each value is written into a level of today's full case with the
    // level's checksum made again, so that it reaches the level's reader.
    ASSERT_TRUE(host.RunScript(Fixture("full-case.nxs"))) << host.Output();
    struct Row {
        const char* what;
        const char* type;
        const char* name;
        int item;  // the level's item, counted as set_item.py counts
        const char* was;
        const char* value;
    };
    const Row rows[] = {
        {"stream molar flow below 0", "QuarnStreamObject", "Feed", 22, "10", "-1"},
        {"stream feed temperature of 0 K", "QuarnStreamObject", "Feed", 43, "300", "0"},
        {"stream feed temperature the host shows as -273.15 C", "QuarnStreamObject", "Feed", 43, "300",
         "1e-300"},
        {"stream feed pressure of 0", "QuarnStreamObject", "Feed", 44, "500", "0"},
        {"stream feed enthalpy not a number", "QuarnStreamObject", "Feed", 48, "-133250.336609998", "nan"},
        {"envelope points beyond a branch", "QuarnStreamObject", "Feed", 177, "60", "2147483647"},
        {"envelope step of 1e-9", "QuarnStreamObject", "Feed", 173, "0.5", "1e-9"},
        {"stream phase mole fraction above 1", "QuarnStreamObject", "Feed", 16, "0.6341326595414126", "1.5"},
        {"flash vapour index beyond its phases", "QuarnStreamObject", "Feed", 27, "1", "9"},
        {"table steps beyond a grid", "PropViewTableObject", "tab", 10, "20", "70000"},
        {"data-set temperature below 0 K", "FluidPhaseDataSetObject", "DataSet1", 19, "303.15", "-5"},
        {"data-set pressure below 0", "FluidPhaseDataSetObject", "DataSet1", 20, "700", "-700"},
        {"data-set temperature of 0 K", "FluidPhaseDataSetObject", "DataSet1", 19, "303.15", "0"},
        {"pure-component point at 0 K", "PureComponentDataSetObject", "DataSet1", 5, "231.04999999999998",
         "0"},
        {"pure-component value not a number", "PureComponentDataSetObject", "DataSet1", 10, "474.4", "nan"},
        {"data-set vapour fraction above 1", "FluidPhaseDataSetObject", "DataSet1", 23, "0.55", "1.55"},
        {"experiment's current parameter set beyond its sets", "FluidPhaseExperimentObject", "exp", 9, "0",
         "5"},
        {"data-set point count beyond its points", "PureComponentDataSetObject", "DataSet1", 3, "2", "5000"},
        {"diagram pressure below 0", "EngineeringManagerObject", "EngineeringManager", 20, "1000", "-1000"},
        {"diagram fraction above 1", "EngineeringManagerObject", "EngineeringManager", 28, "1", "2.5"},
        {"diagram point count below 0", "EngineeringManagerObject", "EngineeringManager", 29, "51", "-3"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_EQ(Python(std::string("set_item.py' full.cas ") + r.type + " " + r.name + " " + r.type + " " +
                         std::to_string(r.item) + " " + r.was + " " + r.value + " bad.cas"),
                  0);
        const size_t outputAt = host.Output().size();
        ASSERT_TRUE(Run("log clear\ncase load bad.cas\nexpect error CaseFileDamaged\n")) << host.Output();
        EXPECT_NE(host.Output().find(std::string("case load: partial: ") + r.type + " \"" + r.name + "\"", outputAt),
                  std::string::npos)
            << host.Output().substr(outputAt);
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "CaseFileDamaged");
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->sourceType, r.type);
        EXPECT_EQ(e->sourceName, r.name);
    }
}

// ------------------------------------------------------------ equal stores

TEST_F(CaseDamage, AStoreIsTheSameFromEveryHostAndAfterItsFirstRecall) {
    ASSERT_TRUE(host.RunScript(Fixture("full-case.nxs"))) << host.Output();
    const std::string first = Read("full.cas");
    // No path of this host's temporary "Executable" copy is in the case.
    EXPECT_EQ(first.find(host.ExeDir()), std::string::npos);

    // A host of its own (another "Executable" copy) writes the same bytes.
    host.CloseDocument();
    host.Stop();
    ASSERT_TRUE(host.Start()) << host.Output();
    ASSERT_TRUE(host.RunScript(Fixture("full-case.nxs"))) << host.Output();
    EXPECT_TRUE(Read("full.cas") == first) << "two hosts stored the same case differently";

    // Recalled and stored again, the case is what was stored.
    const std::string written = Read("full.cas");
    ASSERT_TRUE(Run("case load full.cas\ncase save again.cas\n")) << host.Output();
    EXPECT_EQ(host.Output().find("partial"), std::string::npos) << host.Output();
    EXPECT_TRUE(Read("again.cas") == written) << "the first recall changed the case";
}

TEST_F(CaseDamage, AnExportedPackageOpensInAnotherHostWithItsParameters) {
    // An NRTL liquid of water and n-hexane with the user's own b12 (pane 0)
    // and alpha (pane 2), written as a package file.
    ASSERT_TRUE(Run("build FluidPackageManager fpm\nsend fpm \"add\"\nobj fp = fpm QnFluidPackage.200.0\n"
                    "send fp \"AddId 19\"\nsend fp \"AddId 8\"\nobj setup = fp COMFPackSetup.100\n"
                    "settext setup Name.204 \"Ideal Gas\"\nsettext setup Name.205 \"NRTL\"\n"
                    "set setup :IPValue.230.0.1 123.5\n"
                    "set setup :Selection.233 2\nset setup :IPValue.230.0.1 0.31\nset setup :IPValue.230.1.0 0.31\n"
                    "pick \"nrtl.ctf\"\nsend setup \"ExportXML\"\nexpect noerror\n"))
        << host.Output();
    std::vector<std::pair<std::string, std::string>> files;
    for (const char* name : {"nrtl.ctf", "nrtlPM.xml", "nrtlCC.xml"}) {
        files.emplace_back(name, Read(name));
        ASSERT_FALSE(files.back().second.empty()) << name;
        EXPECT_EQ(files.back().second.find(host.ExeDir()), std::string::npos) << name << " names this host's files";
    }

    host.CloseDocument();
    host.Stop();
    ASSERT_TRUE(host.Start()) << host.Output();
    for (const auto& f : files) Write(f.first, f.second);
    EXPECT_TRUE(Run("build FluidPackageManager fpm\nsend fpm \"ImportXML nrtl.ctf\"\nexpect noerror\n"
                    "obj fp = fpm QnFluidPackage.200.0\nobj setup = fp COMFPackSetup.100\n"
                    "expect text setup Name.205 \"NRTL\"\n"
                    "expect value setup :IPValue.230.0.1 123.5 1e-12\n"
                    "set setup :Selection.233 2\n"
                    "expect value setup :IPValue.230.0.1 0.31 1e-12\n"
                    "expect value setup :IPValue.230.1.0 0.31 1e-12\n"))
        << host.Output();
}

// --------------------------------------------------------------- damage run

// One shard of the run: every fourth of the 200 one-byte changes and of the
// 50 truncations, so the shards run side by side.
class DamageRun : public CaseDamage, public ::testing::WithParamInterface<int> {};

TEST_P(DamageRun, EveryDamagedCopyIsRefusedOrSaysWhatItDropped) {
    constexpr int kShards = 4, kChanges = 200, kCuts = 50;
    const int shard = GetParam();
    ASSERT_TRUE(host.RunScript(Fixture("full-case.nxs"))) << host.Output();
    const std::string full = Read("full.cas");
    ASSERT_GT(full.size(), 10000u);
    ASSERT_TRUE(Run("case load full.cas\n")) << host.Output();
    ASSERT_EQ(host.Output().find("partial"), std::string::npos) << host.Output();
    const std::string reference = Stored();

    std::vector<std::string> copies;
    for (int i = shard; i < kChanges; i += kShards) {
        std::string d = full;
        const size_t at = static_cast<size_t>(i) * full.size() / kChanges + 7;
        d[at] = static_cast<char>(d[at] ^ 0x5A);
        copies.push_back(d);
    }
    for (int i = shard; i < kCuts; i += kShards) copies.push_back(full.substr(0, i * full.size() / kCuts));

    int refused = 0, partial = 0, renamed = 0;
    for (size_t k = 0; k < copies.size(); ++k) {
        SCOPED_TRACE("copy " + std::to_string(k));
        Write("damaged.cas", copies[k]);
        const std::string before = Stored();
        ASSERT_TRUE(Run("log clear\n"));
        const size_t outputAt = host.Output().size();
        if (!plat::CaseFile::Check(Text(host.WorkDir()), Text("damaged.cas"))) {
            ++refused;
            std::string why;
            for (const auto& e : plat::HostLog().Entries())
                if (e.kind == plat::LogKind::Error) why = e.key;
            ASSERT_FALSE(why.empty());
            EXPECT_TRUE(Run("log clear\ncase load damaged.cas\nexpect error " + why + "\n"))
                << host.Output().substr(outputAt);
            EXPECT_EQ(Stored(), before) << "the open case changed";
            continue;
        }
        ASSERT_TRUE(Run("case load damaged.cas\n")) << host.Output().substr(outputAt);
        const std::string printed = host.Output().substr(outputAt);
        if (printed.find("case load: partial: ") != std::string::npos) {
            ++partial;
            EXPECT_GT(plat::HostLog().Count(plat::LogKind::Error), 0) << printed;
            continue;
        }
        // Read whole: then it holds exactly what the intact case holds, and
        // a damaged byte was one of a level's name, which the load says.
        EXPECT_EQ(Stored(), reference) << "a damaged copy loaded silently with other values";
        bool said = false;
        for (const auto& e : plat::HostLog().Entries()) said = said || e.key == "CaseLevelNameDamaged";
        if (said) ++renamed;
    }
    std::printf("shard %d: %zu copies, %d refused, %d partial, %d with a damaged level name read whole\n", shard,
                copies.size(), refused, partial, renamed);
    EXPECT_EQ(refused + partial + renamed, static_cast<int>(copies.size()));
}

INSTANTIATE_TEST_SUITE_P(Hardening, DamageRun, ::testing::Range(0, 4));

}  // namespace
