// Values a user hands over that no object may take: each is refused with its
// message key, and the object keeps its value and its solved state. One table
// per object; every row runs on a fresh case built through the host, as a
// user meets it.
//
// The solved stream: propane/n-butane 0.4/0.6 on Peng-Robinson at 26.85 C
// and 500 kPa, 10 kmol/h: vapour fraction 0.189 (the independent flash of
// StreamFlashTest).
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "HostTest.h"
#include "bramcore/CaseManager.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/Messages.h"
#include "support/HostCaseScripts.h"

namespace {

using testsupport::kPackage;
using testsupport::kSolvedStream;

// One refused input: the script lines that hand it over, the key it must
// give, and the lines that check what was kept.
struct Refusal {
    const char* input;
    const char* key;
    const char* kept;
};

class RefusedInputTest : public HostTest {
protected:
    // Runs each row on a fresh case made by the set-up script.
    void RunTable(const std::string& setup, const std::vector<Refusal>& rows) {
        for (const Refusal& row : rows) {
            host.CloseDocument();
            ASSERT_TRUE(Run("case new\n" + setup)) << host.Output();
            const bool ok = Run(std::string("log clear\n") + row.input + "\nexpect error " + row.key + "\n" +
                                row.kept + "\n");
            EXPECT_TRUE(ok) << row.input << "\n" << host.Output();
        }
    }

    int PackageComponents() {
        auto* fpm = dynamic_cast<FluidPackageManager*>(CaseFluidPackageManager(Doc()));
        FluidPackage* fp = fpm ? fpm->GetCurrentFluidPackage() : nullptr;
        return fp ? fp->GetNumberOfComponents() : -1;
    }
};

TEST_F(RefusedInputTest, StreamStateOutOfRange) {
    const char* solved = "expect text s ErrorText.300 \"The stream is solved\"\n";
    const std::string keepT = std::string("expect value s :Temperature.300.0 26.85 1e-9\n") + solved +
                              "expect value s :VapourFraction.300.0 0.189 0.003";
    const std::string keepP = std::string("expect value s :Pressure.300.0 500 1e-9\n") + solved;
    const std::string keepF = std::string("expect value s :MolarFlow.300.0 10 1e-9\n") + solved;
    const std::vector<Refusal> rows = {
        {"set s :Temperature.300.0 nan", "SpecRange", keepT.c_str()},
        {"set s :Temperature.300.0 -300", "SpecRange", keepT.c_str()},
        {"set s :Temperature.300.0 -273.15", "SpecRange", keepT.c_str()},
        {"set s :Temperature.300.0 inf", "SpecRange", keepT.c_str()},
        {"set s :Temperature.300.0 -inf", "SpecRange", keepT.c_str()},
        {"set s :Temperature.300.0 1e300", "SpecRange", keepT.c_str()},
        {"set s :Pressure.300.0 nan", "SpecRange", keepP.c_str()},
        {"set s :Pressure.300.0 inf", "SpecRange", keepP.c_str()},
        {"set s :Pressure.300.0 1e300", "SpecRange", keepP.c_str()},
        {"set s :Pressure.300.0 0", "SpecRange", keepP.c_str()},
        {"set s :Pressure.300.0 -5", "SpecRange", keepP.c_str()},
        {"set s :Pressure.300.1 600", "SpecRange", keepP.c_str()},
        {"set s :VapourFraction.300.0 1.5", "SpecRange", keepT.c_str()},
        {"set s :VapourFraction.300.0 nan", "SpecRange", keepT.c_str()},
        {"set s :MolarFlow.300.0 nan", "SpecRange", keepF.c_str()},
        {"set s :MolarFlow.300.0 -5", "SpecRange", keepF.c_str()},
        {"set s :MolarFlow.300.0 inf", "SpecRange", keepF.c_str()},
        {"set s :MolarFlow.300.0 -inf", "SpecRange", keepF.c_str()},
        {"set s :MassFlow.300.0 nan", "SpecRange", keepF.c_str()},
        {"set s :LiquidVolumeFlow.300.0 -1", "SpecRange", keepF.c_str()},
        {"set s :Enthalpy.300.0 nan", "SpecRange", keepT.c_str()},
        {"set s :Enthalpy.300.0 inf", "SpecRange", keepT.c_str()},
        {"set s :Entropy.300.0 -inf", "SpecRange", keepT.c_str()},
    };
    RunTable(std::string(kPackage) + kSolvedStream, rows);
}

// The enthalpy of a stream solved by a PH flash: a refused enthalpy leaves
// the PH solution (and its temperature) as it was.
TEST_F(RefusedInputTest, PHStreamKeepsItsSolution) {
    const std::string ph = std::string(kPackage) + kSolvedStream +
                           "set s :Choice.303 2\nexpect value s :Temperature.300.0 26.85 0.01\n";
    const char* kept = "expect value s :Temperature.300.0 26.85 0.01\n"
                       "expect text s ErrorText.300 \"The stream is solved\"";
    RunTable(ph, {{"set s :Enthalpy.300.0 nan", "SpecRange", kept},
                  {"set s :Enthalpy.300.0 inf", "SpecRange", kept},
                  {"set s :Enthalpy.300.0 -inf", "SpecRange", kept}});
}

// The composition being edited: a refused entry keeps its value, and the
// edit is not taken ("AcceptComp" shows the feed's composition again).
TEST_F(RefusedInputTest, CompositionEntries) {
    const char* kept = "expect value s :ExtraData.301.0 0.4 1e-12\n"
                       "expect value s :ExtraData.301.1 0.6 1e-12\n"
                       "expect text s ErrorText.300 \"The stream is solved\"";
    const std::vector<Refusal> rows = {
        {"set s :ExtraData.301.0 -0.4\nset s :ExtraData.301.1 1.4\nsend s \"AcceptComp\"", "SpecRange", kept},
        {"set s :ExtraData.301.0 nan\nsend s \"AcceptComp\"", "SpecRange", kept},
        {"set s :ExtraData.301.0 -1e300\nsend s \"AcceptComp\"", "SpecRange", kept},
        {"set s :ExtraData.301.1 inf\nset s :ExtraData.301.0 0.5\nsend s \"AcceptComp\"", "SpecRange", kept},
        {"set s :ExtraData.301.0 0\nset s :ExtraData.301.1 0\nsend s \"AcceptComp\"", "SpecRange", kept},
        {"set s :ExtraData.301.0 0\nset s :ExtraData.301.1 0\nsend s \"Normalize\"\nsend s \"CancelComp\"",
         "SpecRange", kept},
    };
    RunTable(std::string(kPackage) + kSolvedStream, rows);
}

// Fractions that do not add up to one are scaled and the user is told.
TEST_F(RefusedInputTest, NormalisedCompositionIsSaid) {
    ASSERT_TRUE(Run(std::string(kPackage) + kSolvedStream)) << host.Output();
    ASSERT_TRUE(Run("log clear\nset s :ExtraData.301.0 1\nset s :ExtraData.301.1 3\nsend s \"AcceptComp\"\n"
                    "expect value s :ExtraData.301.0 0.25 1e-12\nexpect noerror\n"))
        << host.Output();
    const plat::LogEntry* note = plat::HostLog().Last(plat::LogKind::Trace, "CompositionNormalized");
    ASSERT_NE(note, nullptr);
    ASSERT_EQ(note->args.size(), 1u);
    EXPECT_EQ(std::get<double>(note->args[0]), 4.0);
}

// Component ids and names the package cannot take: a message naming them,
// and the package's components as they were.
TEST_F(RefusedInputTest, PackageComponents) {
    const char* kept = "expect text fp Selected.200.0 \"Propane\"\n"
                       "expect text fp Selected.200.1 \"N-butane\"";
    const std::vector<Refusal> rows = {
        {"send fp \"AddId 999999\"", "NoSuchComponent 999999", kept},
        {"send fp \"AddId abc\"", "NoSuchComponent abc", kept},
        {"send fp \"AddId -1\"", "NoSuchComponent -1", kept},
        {"send fp \"AddId\"", "NoSuchComponent", kept},
        {"send fp \"AddId 3\"", "ComponentAlreadyInPackage Propane", kept},
        {"send fp \"RemoveComp Water\"", "NoSuchComponent Water", kept},
        {"send fp \"RemoveComp 99\"", "NoSuchComponent 99", kept},
        // A search that matches nothing offers nothing to add.
        {"obj list = fp AvailCompList.200\nsettext list Abbrev.100 \"@nosuchthing\"\nsend fp \"Add 1\"",
         "NoSuchSearchEntry @nosuchthing 1", kept},
        {"obj list = fp AvailCompList.200\nsettext list Abbrev.100 \"@CO2\"\nsend fp \"Add 1\"",
         "NoSuchSearchEntry @CO2 1", kept},
    };
    RunTable(kPackage, rows);
    EXPECT_EQ(PackageComponents(), 2);
}

// Phase-model names the framework cannot set up: the models that worked
// stay, and the package's streams still solve.
TEST_F(RefusedInputTest, PhaseModelNames) {
    const std::string kept = "expect text setup Name.205 \"Peng-Robinson\"\n"
                             "expect text setup Name.204 \"Peng-Robinson\"\n"
                             "set s :Temperature.300.0 30\n"
                             "expect text s ErrorText.300 \"The stream is solved\"";
    const std::string longName(5400, 'x');
    const std::string longRow = "settext setup Name.205 \"" + longName + "\"";
    const std::vector<Refusal> rows = {
        {"settext setup Name.205 \"No Such Package\"", "NoSuchPhaseModel", kept.c_str()},
        {"settext setup Name.205 \"\"", "NoSuchPhaseModel", kept.c_str()},
        {"settext setup Name.204 \"Peng Robinson\"", "NoSuchPhaseModel", kept.c_str()},
        {longRow.c_str(), "NoSuchPhaseModel", kept.c_str()},
    };
    RunTable(std::string(kPackage) + kSolvedStream, rows);
}

// Property-table axes: step counts that are no whole number from 2 up, a
// grid beyond the largest table, and bounds the axis variable refuses.
TEST_F(RefusedInputTest, PropertyTableStepsAndBounds) {
    const std::string table = std::string(kPackage) +
                              "feature PropertyTable tab\n"
                              "attach tab QnFluidPackage.200 fp\n"
                              "set tab :Enum.300 2\n"
                              "set tab :ExtraData.302 5\n"
                              "set tab :ExtraData.300 100\n"
                              "set tab :ExtraData.301 500\n"
                              "expect noerror\n";
    const char* steps = "expect value tab :ExtraData.302 5";
    const char* bounds = "expect value tab :ExtraData.300 100\nexpect value tab :ExtraData.301 500";
    const std::vector<Refusal> rows = {
        {"set tab :ExtraData.302 0", "SpecRange", steps},
        {"set tab :ExtraData.302 1", "SpecRange", steps},
        {"set tab :ExtraData.302 -5", "SpecRange", steps},
        {"set tab :ExtraData.302 nan", "SpecRange", steps},
        {"set tab :ExtraData.302 2.5", "SpecRange", steps},
        {"set tab :ExtraData.302 1e300", "SpecRange", steps},
        {"set tab :ExtraData.302 2147483647", "PropTableTooManyPoints 1000000", steps},
        {"set tab :ExtraData.302 1000001", "PropTableTooManyPoints 1000000", steps},
        {"set tab :ExtraData.300 nan", "SpecRange", bounds},
        {"set tab :ExtraData.300 -5", "SpecRange", bounds},
        {"set tab :ExtraData.301 inf", "SpecRange", bounds},
    };
    RunTable(table, rows);
}

// Points of a pure-component data set (water's vapour pressure): values
// that cannot be measurements are refused and the point keeps its values.
TEST_F(RefusedInputTest, PureComponentPoints) {
    const std::string set = std::string(kPackage) +
                            "send fp \"AddId 19\"\n"
                            "obj water = fp Comp.200.2\n"
                            "feature PureComponentRegression fit\n"
                            "attach fit QnFluidPackage.200 fp\n"
                            "answer ChangeDataSetComponent 1\n"
                            "attach fit QnPureComp.500 water\n"
                            "set fit :Enum.504 2\n"
                            "send fit \"AddDS\"\n"
                            "obj ds = fit PureComponentDataSet.501\n"
                            "set ds :Temperature.301.0 26.85\n"
                            "set ds :ExtraData.301.0 3.5366\n"
                            "expect noerror\n";
    const char* kept = "expect value ds :Temperature.301.0 26.85 1e-9\n"
                       "expect value ds :ExtraData.301.0 3.5366 1e-12\n"
                       "expect value ds :Number.301.0 1";
    const std::vector<Refusal> rows = {
        {"set ds :Temperature.301.0 nan", "SpecRange", kept},
        {"set ds :Temperature.301.0 -300", "SpecRange", kept},
        {"set ds :Temperature.301.0 inf", "SpecRange", kept},
        {"set ds :ExtraData.301.0 -5", "SpecRange", kept},
        {"set ds :ExtraData.301.0 0", "SpecRange", kept},
        {"set ds :ExtraData.301.0 nan", "SpecRange", kept},
        {"set ds :ExtraData.301.0 inf", "SpecRange", kept},
        {"set ds :Number.301.0 -1", "SpecRange", kept},
        {"set ds :Number.301.0 nan", "SpecRange", kept},
    };
    RunTable(set, rows);
}

// A vapour-pressure fit on points that cannot determine the equation's free
// coefficients is refused, and water keeps its databank equation
// (ln P = 67.65 - 7295.6/T + ...).
TEST_F(RefusedInputTest, UnderdeterminedPureComponentFit) {
    const std::string set = std::string(kPackage) +
                            "send fp \"AddId 19\"\n"
                            "obj water = fp Comp.200.2\n"
                            "set water PropertyEnum.200 2\n"
                            "feature PureComponentRegression fit\n"
                            "attach fit QnFluidPackage.200 fp\n"
                            "answer ChangeDataSetComponent 1\n"
                            "attach fit QnPureComp.500 water\n"
                            "set fit :Enum.504 2\n"
                            "send fit \"AddDS\"\n"
                            "obj ds = fit PureComponentDataSet.501\n";
    const char* kept = "expect text fit Name.501 \"Not optimized\"\n"
                       "expect value water :Number.200.0 67.64726472 1e-6\n"
                       "expect value water :Number.200.1 -7295.586 1e-6";
    const std::vector<Refusal> rows = {
        {"set ds :Temperature.301.0 26.85\nset ds :ExtraData.301.0 3.5366\nsend fit \"Run\"", "TooFewPointsForFit 1",
         kept},
        {"set ds :Temperature.301.0 26.85\nset ds :ExtraData.301.0 3.5366\n"
         "set ds :Temperature.301.1 50\nset ds :ExtraData.301.1 12.35\nsend fit \"Run\"",
         "TooFewPointsForFit 2", kept},
        {"set ds :Temperature.301.0 26.85\nset ds :ExtraData.301.0 3.5366\n"
         "set ds :Temperature.301.1 26.85\nset ds :ExtraData.301.1 3.5366\n"
         "set ds :Temperature.301.2 26.85\nset ds :ExtraData.301.2 3.5366\nsend fit \"Run\"",
         "TooFewPointsForFit 1", kept},
    };
    RunTable(set, rows);
}

// Two Wilson parameters of methyl ethyl ketone/toluene fitted to one P-x-y
// point: refused before the package is touched.
TEST_F(RefusedInputTest, UnderdeterminedFluidPhaseFit) {
    const std::string set =
        "build FluidPackageManager fpm\n"
        "send fpm \"add\"\n"
        "obj fp = fpm QnFluidPackage.200.0\n"
        "send fp \"AddId 601\"\n"
        "send fp \"AddId 16\"\n"
        "obj setup = fp COMFPackSetup.100\n"
        "settext setup Name.204 \"Ideal Gas\"\n"
        "settext setup Name.205 \"Wilson\"\n"
        "feature FluidPhaseRegression exp\n"
        "attach exp QnFluidPackage.200 fp\n"
        "send exp \"AddDS\"\n"
        "obj ds = exp FluidPhaseDataSet.501\n"
        "set ds :Option.301 5\n"
        "set ds :Enum.301 1\n"
        "set ds :ExtraData.301.2.0 15.51\n"
        "set ds :ExtraData.301.3.0 50\n"
        "set ds :ExtraData.301.4.0 0.0895\n"
        "set ds :ExtraData.301.6.0 0.2716\n"
        "expect noerror\n";
    const char* kept = "expect value exp :Number.500.0.1 0 1e-12\nexpect value exp :Number.500.1.0 0 1e-12\n"
                       "expect text exp Name.501 \"Not optimized\"";
    RunTable(set, {{"send exp \"Run\"", "TooFewPointsForFit 1", kept}});
}

// A property no model of the package calculates (Peng-Robinson gives a
// vapour no surface tension) is said once per set-up of the package, as a
// notice, not at every point; a stream does not ask its vapour for one, so a
// solved two-phase stream says nothing.
TEST_F(RefusedInputTest, UnregisteredPropertySaidOncePerSetUp) {
    ASSERT_TRUE(Run(std::string(kPackage) + "log clear\n" + kSolvedStream + "set s :Temperature.300.0 30\n"
                    "set s :Temperature.300.0 40\nset s :Pressure.300.0 600\n"))
        << host.Output();
    // The stream names the properties no model gives it (speed of sound and
    // the others without a framework id); surface tension is not among them.
    const auto sigmaNotices = [] {
        int n = 0;
        for (const plat::LogEntry& e : plat::HostLog().Entries())
            if (e.kind == plat::LogKind::Trace && e.key == "COMCalvex-PropertyNotRegistered" && !e.args.empty() &&
                std::get<std::string>(e.args[0]) == FindString("MajorPropertyType15").str())
                ++n;
        return n;
    };
    EXPECT_EQ(sigmaNotices(), 0);
    // A table column of surface tension over vapour points, 100 to 700 kPa
    // and 0 to 60 C.
    ASSERT_TRUE(Run("feature PropertyTable tab\nattach tab QnFluidPackage.200 fp\nset tab :Enum.300 2\n"
                    "set tab :ExtraData.302 4\nset tab :ExtraData.300 100\nset tab :ExtraData.301 700\n"
                    "set tab :Enum.301 1\nset tab :ExtraData.303 0\nset tab :ExtraData.304 60\n"
                    "set tab :ExtraData.310.4.0 0.4\nset tab :Selection.300 15\n"
                    "send tab \"AddProperty Sigma\"\nexpect value tab :Boolean.306 1\n"
                    "set tab :ExtraData.301 800\n"))
        << host.Output();
    EXPECT_EQ(sigmaNotices(), 1);
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error), 0);
    // A new set-up (the liquid model changed) says it again, once.
    ASSERT_TRUE(Run("log clear\nsettext setup Name.205 \"SRK\"\n"
                    "set tab :ExtraData.301 700\nset tab :ExtraData.301 900\n"))
        << host.Output();
    EXPECT_EQ(sigmaNotices(), 1);
}

}  // namespace
