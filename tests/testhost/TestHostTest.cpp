#include <filesystem>
#include <string>

#include "HostProbe.h"
#include "HostTest.h"
#include "calvex_api/CalvexGuids.h"
#include "host/Module.h"
#include "nexum/Config.h"
#include "nexum/Document.h"
#include "nexum/FilePath.h"
#include "nexum/FilePicker.h"

namespace fs = std::filesystem;

namespace {

plat::HostProbe* Probe(const plat::TestHost& host, const std::string& alias) {
    return dynamic_cast<plat::HostProbe*>(host.Alias(alias));
}

TEST_F(HostTest, StartGivesFreshDirectoriesAndStartsTheLibrary) {
    EXPECT_NE(host.ExeDir(), std::string(PHASELIB_BUILD_EXE));
    EXPECT_TRUE(fs::is_directory(host.ExeDir()));
    EXPECT_EQ(fs::current_path().string() + "/", host.WorkDir());
    EXPECT_EQ(BuildFilePath("Executable").str(), host.ExeDir());
    // SetupDLL left its first-run marker in "Executable".
    EXPECT_TRUE(fs::is_regular_file(host.ExeDir() + "plenarsft"));
    ASSERT_NE(TheDLLModule(), nullptr);
    EXPECT_EQ(TheDLLModule()->attachCount, 1);
    EXPECT_NE(std::string(TheDLLModule()->modulePath).find("libphaselib"), std::string::npos);
    ASSERT_NE(Doc(), nullptr);
    // The property framework's classes were registered before the library started.
    IUnknown* unk = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_RealArray, nullptr, 23, IID_IDispatch, reinterpret_cast<void**>(&unk)),
              S_OK);
    unk->Release();
    // The host's string table is loaded.
    EXPECT_EQ(FindString("PureCompDataBasePath").str(), "comp.dat;compuser.txt");
}

TEST(TestHostLifetime, StopRemovesTheTemporaryDirectoriesAndDetaches) {
    const fs::path before = fs::current_path();
    std::string exe, work;
    {
        plat::TestHost host;
        ASSERT_TRUE(host.Start());
        exe = host.ExeDir();
        work = host.WorkDir();
        ASSERT_TRUE(host.RunScriptText("create HostProbe p\nsend p \"Fail\"\n"));
        host.Stop();
        EXPECT_EQ(TheDLLModule(), nullptr);
        EXPECT_EQ(host.Doc(), nullptr);
    }
    EXPECT_FALSE(fs::exists(exe));
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(fs::current_path(), before);
}

TEST(TestHostLifetime, MissingSeedDirectoryFailsTheStart) {
    plat::TestHost host;
    plat::HostOptions options;
    options.exeSource = "/nonexistent/seed";
    EXPECT_FALSE(host.Start(options));
    ASSERT_EQ(host.ScriptFaults(), 1);
    EXPECT_EQ(host.Faults()[0].key, "HostNoExecutable");
    EXPECT_FALSE(host.RunScriptText("create HostProbe p\n"));
}

TEST(ModuleRecord, CountsAttachesAndDiesWithTheLast) {
    ASSERT_EQ(TheDLLModule(), nullptr);
    ModuleAttach();
    DLLModule* record = TheDLLModule();
    ASSERT_NE(record, nullptr);
    ModuleAttach();
    EXPECT_EQ(TheDLLModule(), record);
    EXPECT_EQ(record->attachCount, 2);
    ModuleDetach();
    EXPECT_EQ(TheDLLModule(), record);
    EXPECT_EQ(record->attachCount, 1);
    ModuleDetach();
    EXPECT_EQ(TheDLLModule(), nullptr);
    ModuleDetach();  // an unmatched detach is harmless
    EXPECT_EQ(TheDLLModule(), nullptr);
}

TEST_F(HostTest, SetupDLLLeavesAnExistingMarkerAlone) {
    const std::string marker = host.ExeDir() + "plenarsft";
    {
        std::FILE* f = std::fopen(marker.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("kept", f);
        std::fclose(f);
    }
    SetupDLL();
    EXPECT_EQ(fs::file_size(marker), 4u);
}

// Temperatures are kelvin inside and degrees Celsius at the host; the empty
// value passes unchanged both ways.
TEST_F(HostTest, TemperatureIsCelsiusAtTheBoundary) {
    struct Case {
        const char* hostValue;
        double insideK;
    } cases[] = {{"25", 298.15}, {"-273", 0.15}, {"1000.5", 1273.65}, {"-32767", -32767.0}};
    ASSERT_TRUE(Run("create HostProbe p\n"));
    for (const auto& c : cases) {
        const std::string v = c.hostValue;
        ASSERT_TRUE(Run("set p :Temperature.0 " + v + "\nexpect value p :Temperature.0 " + v + "\n"))
            << host.Output();
        EXPECT_NEAR(Probe(host, "p")->TemperatureK(), c.insideK, 1e-9) << v;
    }
    ASSERT_TRUE(Run("set p :Temperature.0 0\nget p :Temperature.0\n"));
    EXPECT_NE(host.Output().find("get p :Temperature.0 = 0\n"), std::string::npos) << host.Output();
    // An untyped variable is not converted.
    ASSERT_TRUE(Run("set p PageNumber.0 25\nexpect value p PageNumber.0 25\n")) << host.Output();
}

TEST_F(HostTest, FailedExpectationsAreCountedAndTheScriptGoesOn) {
    const bool passed =
        Run("create HostProbe p\n"
            "set p :Temperature.0 25\n"
            "expect value p :Temperature.0 26\n"
            "expect value p :Temperature.0 26 0.5\n"
            "expect value p :Temperature.0 25.5 0.5\n"
            "expect text p Label.0 \"x\"\n"
            "expect error HostProbeFailed\n"
            "expect file nothing.here\n"
            "get p :Temperature.0\n");
    EXPECT_FALSE(passed);
    EXPECT_EQ(host.ExpectFailures(), 5);
    EXPECT_EQ(host.ScriptFaults(), 0);
    EXPECT_NE(host.Output().find("<test>:3: expect failed: value p :Temperature.0 = 25"), std::string::npos)
        << host.Output();
    EXPECT_NE(host.Output().find("get p :Temperature.0 = 25\n"), std::string::npos) << host.Output();
}

TEST_F(HostTest, ExpectErrorMatchesKeyAndArgumentsOnce) {
    ASSERT_TRUE(
        Run("create HostProbe p\n"
            "send p \"Fail 7\"\n"
            "send p Fail\n"
            "expect error HostProbeFailed p 7\n"
            "expect error HostProbeFailed p\n"
            "expect noerror\n"
            "set p :Temperature.0 -300\n"
            "expect error HostProbeTemperatureRange -26.85\n"
            "expect value p :Temperature.0 25\n"))
        << host.Output();

    struct Case {
        const char* script;
        int failures;
    } cases[] = {
        {"send p \"Fail 7\"\nexpect error HostProbeFailed p 8\n", 1},
        {"send p \"Fail 7\"\nexpect error HostProbeFailed q\n", 1},
        {"send p \"Fail 7\"\nexpect error HostProbeFailed p 7 extra\n", 1},
        // One logged error satisfies one expectation only.
        {"send p \"Fail 7\"\nexpect error HostProbeFailed\nexpect error HostProbeFailed\n", 1},
        // An error nobody expected fails the next "expect noerror", and only that one.
        {"send p \"Fail 7\"\nexpect noerror\nexpect noerror\n", 1},
        // An error is no notice ("expect notice" matches keyed trace messages).
        {"send p \"Fail 7\"\nexpect notice HostProbeFailed\nexpect error HostProbeFailed\n", 1},
        // "log clear" forgets what was logged.
        {"send p \"Fail 7\"\nlog clear\nexpect noerror\nexpect error HostProbeFailed\n", 1},
    };
    for (const auto& c : cases) {
        const int before = host.ExpectFailures();
        ASSERT_TRUE(Run("log clear\n"));
        Run(c.script);
        EXPECT_EQ(host.ExpectFailures() - before, c.failures) << c.script << host.Output();
        EXPECT_EQ(host.ScriptFaults(), 0) << c.script;
    }
}

// A fault stops the script; it names the line, the column, the token and the key.
TEST_F(HostTest, ScriptFaultsStopTheRunAndSayWhere) {
    struct Case {
        const char* line;
        int column;
        const char* token;
        const char* key;
    } cases[] = {
        {"frobnicate p", 1, "frobnicate", "ScriptUnknownCommand"},
        {"get nobody :Temperature.0", 5, "nobody", "ScriptUnknownAlias"},
        {"set p :Temperature.0 warm", 22, "warm", "ScriptBadNumber"},
        {"set p :Temperature.0 1e999", 22, "1e999", "ScriptBadNumber"},
        {"set p :Temperature.0", 1, "set", "ScriptBadArguments"},
        {"get p :Temperature.x", 7, ":Temperature.x", "ScriptBadPath"},
        {"get p Sub.0/Name.0", 7, "Sub.0/Name.0", "ScriptNoObject"},
        {"obj q p .", 1, "obj", "ScriptBadArguments"},
        {"obj q == p .", 7, "==", "ScriptBadArguments"},
        {"answer 1.5", 8, "1.5", "ScriptBadNumber"},
        // A configuration setting nobody reads (a misspelt key) is not kept.
        {"config PureCompDataBasPath \"comp.dat\"", 8, "PureCompDataBasPath", "ScriptUnknownConfigKey"},
        {"config AnyKey \"1\"", 8, "AnyKey", "ScriptUnknownConfigKey"},
        {"playback maybe", 10, "maybe", "ScriptBadArguments"},
        {"case open x", 6, "open", "ScriptBadArguments"},
        {"send p \"Fail", 8, "\"Fail", "ScriptUnterminatedQuote"},
        // Variables and objects the object does not know.
        {"set p :Temprature.0 21.5", 7, ":Temprature.0", "ScriptUnknownVariable"},
        {"get p :Temprature.0", 7, ":Temprature.0", "ScriptUnknownVariable"},
        {"gettext p Lable.0", 11, "Lable.0", "ScriptUnknownVariable"},
        {"settext p Lable.0 x", 11, "Lable.0", "ScriptUnknownVariable"},
        {"expect value p :Temprature.0 1", 16, ":Temprature.0", "ScriptUnknownVariable"},
        {"expect text p Lable.0 \"x\"", 15, "Lable.0", "ScriptUnknownVariable"},
        {"obj q = p Nothing.0", 11, "Nothing.0", "ScriptUnknownVariable"},
        {"enum p :Temprature.0", 8, ":Temprature.0", "ScriptUnknownVariable"},
        {"status p :Temprature.0", 10, ":Temprature.0", "ScriptUnknownVariable"},
        {"dims p :Temprature.0", 8, ":Temprature.0", "ScriptUnknownVariable"},
        {"csv p table Lable.0 probe.csv", 13, "Lable.0", "ScriptUnknownVariable"},
        // A variable without a column and a row index is no table; an object
        // without a grid has none to write.
        {"csv p table :Temperature.0 probe.csv", 13, ":Temperature.0", "ScriptNotATable"},
        {"csv p grid all probe.csv", 5, "p", "ScriptNoGrid"},
        // "vars" writes every variable: "all" and nothing else.
        {"csv p vars junk probe.csv", 12, "junk", "ScriptBadArguments"},
    };
    ASSERT_TRUE(Run("create HostProbe p\n"));
    for (const auto& c : cases) {
        const size_t before = host.Faults().size();
        EXPECT_FALSE(Run(std::string("# a comment\n") + c.line + "\nsend p Fail\n")) << c.line;
        ASSERT_EQ(host.Faults().size(), before + 1) << c.line;
        const plat::ScriptFault& f = host.Faults().back();
        EXPECT_EQ(f.line, 2) << c.line;
        EXPECT_EQ(f.column, c.column) << c.line;
        EXPECT_EQ(f.token, c.token) << c.line;
        EXPECT_EQ(f.key, c.key) << c.line;
        // The line after the fault did not run.
        EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "HostProbeFailed"), 0) << c.line;
        plat::HostLog().Clear();
        ASSERT_TRUE(Run("log clear\n"));
    }
}

TEST_F(HostTest, TextsAliasesAndDeferredDelete) {
    ASSERT_TRUE(
        Run("create HostProbe p\n"
            "settext p Label.0 \"say \"\"hi\"\" # here\"\n"
            "expect text p Label.0 \"say \"\"hi\"\" # here\"\n"
            "expect text p Name.0 \"p\"\n"
            "obj q = p .\n"
            "expect text q Name.0 \"p\"\n"
            "status p :Temperature.0\n"
            "set p :Temperature.0 30\n"
            "status p :Temperature.0\n"
            "gettext p Label.0\n"))
        << host.Output();
    EXPECT_EQ(Probe(host, "p")->Label().str(), "say \"hi\" # here");
    EXPECT_EQ(host.Alias("q"), host.Alias("p"));
    EXPECT_NE(host.Output().find("status p :Temperature.0 = 2 0\nstatus p :Temperature.0 = 1 0\n"),
              std::string::npos)
        << host.Output();
    EXPECT_NE(host.Output().find("gettext p Label.0 = \"say \"hi\" # here\"\n"), std::string::npos);

    // "Delete" marks the object; it dies when the command returns, and every
    // alias of it goes with it.
    ASSERT_TRUE(Run("send p \"Delete\"\n"));
    EXPECT_EQ(host.Alias("p"), nullptr);
    EXPECT_EQ(host.Alias("q"), nullptr);
    EXPECT_EQ(Doc()->GetObjectManager()->Count(), 0);
    EXPECT_FALSE(Run("get p :Temperature.0\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptUnknownAlias");
}

TEST_F(HostTest, CaseSaveAndLoadRebindAliases) {
    ASSERT_TRUE(
        Run("create HostProbe p\n"
            "create HostProbe r p\n"
            "set p :Temperature.0 55.5\n"
            "settext p Label.0 \"first\"\n"
            "set r :Temperature.0 -32767\n"
            "case save sub/../probe.case\n"
            "expect file probe.case\n"
            "expect noerror\n"
            // Changed after the save: only the objects in use carry these.
            "settext p Label.0 \"after save\"\n"
            "set p :Temperature.0 10\n"))
        << host.Output();
    ASSERT_EQ(Doc()->GetObjectManager()->Count(), 2);
    // The aliases are bound to the recalled objects, not to the ones in use
    // before (whose storage a new object may reuse): the recalled values show it.
    ASSERT_TRUE(
        Run("case load probe.case\n"
            "expect noerror\n"
            "expect value p :Temperature.0 55.5\n"
            "expect text p Label.0 \"first\"\n"
            "expect value r :Temperature.0 -32767\n"))
        << host.Output();
    ASSERT_NE(Probe(host, "p"), nullptr);
    EXPECT_EQ(Probe(host, "p")->Label().str(), "first");
    EXPECT_EQ(Doc()->GetObjectManager()->Count(), 2);
    EXPECT_EQ(Probe(host, "r")->OwnerViewable(), Probe(host, "p"));

    // A file that is not a case is refused before the open case is closed:
    // the command fails unless the next line expects its error, and the
    // recalled objects and their aliases stay.
    {
        std::FILE* f = std::fopen("junk.case", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a case", f);
        std::fclose(f);
    }
    EXPECT_FALSE(Run("case load junk.case\n")) << host.Output();
    EXPECT_NE(host.Output().find("case load junk.case failed"), std::string::npos);
    ASSERT_TRUE(Run("case load junk.case\nexpect error NotACaseFile\n")) << host.Output();
    EXPECT_EQ(Probe(host, "p")->Label().str(), "first");
    EXPECT_EQ(Doc()->GetObjectManager()->Count(), 2);

    ASSERT_TRUE(Run("case new\ncreate HostProbe p\ncase new\n"));
    EXPECT_EQ(host.Alias("p"), nullptr);
}

// Two objects of one type and name keep their aliases through a case load
// (by their order in the case), and after a load a feature name the case
// does not hold stops the script instead of building a new feature.
TEST_F(HostTest, CaseLoadKeepsTwinsApartAndNamesNoNewFeature) {
    ASSERT_TRUE(Run("create HostProbe a\ncreate HostProbe b\nsettext b Name.0 \"a\"\n"
                    "set a :Temperature.0 10\nset b :Temperature.0 20\n"
                    "feature PropertyTable tab \"Table\"\n"
                    "case save twins.case\ncase load twins.case\n"
                    "expect value a :Temperature.0 10\nexpect value b :Temperature.0 20\n"
                    "feature PropertyTable again \"Table\"\n"))
        << host.Output();
    EXPECT_EQ(host.Alias("again"), host.Alias("tab"));
    EXPECT_FALSE(Run("feature PropertyTable typo \"Tabel\"\n")) << host.Output();
    ASSERT_FALSE(host.Faults().empty());
    EXPECT_EQ(host.Faults().back().key, "ScriptNoSuchFeature");
    EXPECT_EQ(host.Alias("typo"), nullptr);
    // Without a name a new feature is built, as before the load.
    ASSERT_TRUE(Run("feature PropertyTable other\n")) << host.Output();
    EXPECT_NE(host.Alias("other"), nullptr);
    EXPECT_NE(host.Alias("other"), host.Alias("tab"));
}

TEST_F(HostTest, CreateRefusesWhatTheHostCannotCreate) {
    ASSERT_TRUE(
        Run("create NoSuchType x\n"
            "expect error HostCannotCreate NoSuchType\n"
            "create ViewableObject v\n"
            "expect error HostCannotCreate ViewableObject\n"
            "create HostProbeObject p\n"
            "expect noerror\n"))
        << host.Output();
    EXPECT_EQ(host.Alias("x"), nullptr);
    EXPECT_EQ(host.Alias("v"), nullptr);
    EXPECT_NE(host.Alias("p"), nullptr);
    EXPECT_TRUE(Doc()->Owns(host.Alias("p")));
}

namespace {
struct CountingMonitor : ConfigMonitor {
    int calls = 0;
    void ConfigChanged() override { ++calls; }
};
}  // namespace

TEST_F(HostTest, ConfigurationAnswersAndFilePicksAreScripted) {
    CountingMonitor monitor;
    ASSERT_TRUE(Run("config PureCompDataBasePath \"comp.dat;mine.txt\"\n"));
    EXPECT_EQ(GetConfigString("PureCompDataBasePath").str(), "comp.dat;mine.txt");
    EXPECT_EQ(monitor.calls, 0);
    ASSERT_TRUE(Run("configchanged\n"));
    EXPECT_EQ(monitor.calls, 1);

    ASSERT_TRUE(Run("answer Overwrite 2\nanswer 3\npick \"data/in.txt\"\nplayback on\n"));
    EXPECT_EQ(ResponseMsg("Other", 3), 3);
    EXPECT_EQ(ResponseMsg("Overwrite", 3), 2);
    EXPECT_EQ(ResponseMsg("Overwrite", 3), 0);  // the default answer: no
    FNPromptStruct prompt;
    EXPECT_EQ(FilePicker::ChooseFileName(prompt).FullPath().str(), "data/in.txt");
    EXPECT_TRUE(FilePicker::ChooseFileName(prompt).IsEmpty());
    EXPECT_TRUE(pSession()->PlayingBackScript());
}

// What nexhost reports: a failed expectation fails the run, a fault is
// counted apart from the failed expectations.
TEST_F(HostTest, DriverReportsFailureOfAScript) {
    const std::string script =
        "create HostProbe p\n"
        "set p :Temperature.0 20\n"
        "expect value p :Temperature.0 21   # deliberately wrong\n";
    EXPECT_FALSE(Run(script));
    EXPECT_EQ(host.ExpectFailures(), 1);
    EXPECT_EQ(host.ScriptFaults(), 0);

    const std::string path = host.WorkDir() + "failing.nxs";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(script.c_str(), f);
    std::fclose(f);
    EXPECT_FALSE(host.RunScript(path));
    EXPECT_EQ(host.ExpectFailures(), 2);
    EXPECT_FALSE(host.RunScript(host.WorkDir() + "missing.nxs"));
    EXPECT_EQ(host.Faults().back().key, "ScriptCannotOpen");
}

// Each error the library logs is shown with the script line that caused it.
TEST_F(HostTest, LoggedErrorsAreShownWithTheirLine) {
    ASSERT_TRUE(Run("create HostProbe p\n# the probe fails on request\nsend p \"Fail 7\"\nsend p \"Fail 8\"\n"
                    "expect error HostProbeFailed p 7\nexpect error HostProbeFailed p 8\n"))
        << host.Output();
    const std::string& out = host.Output();
    const size_t first = out.find("<test>:3: Error HostProbeFailed p 7");
    const size_t second = out.find("<test>:4: Error HostProbeFailed p 8");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_LT(first, second);
}

}  // namespace
