// Every number a host hands a variable is checked as a double before it is
// converted or stored: NaN, the infinities, 1e300 and, for a choice, a value
// outside its list are refused with SpecRange naming the variable, and the
// variable keeps its value. One row per writable variable of the stream,
// component search, property table and phase-equilibrium view of the host
// reference (docs/host-language.md), and the fluid package's settings whose
// conversions once went wrong; one case serves every row.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "HostTest.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"

namespace {

const char* const kCase = R"(
build FluidPackageManager fpm
send fpm "add"
obj fp = fpm QnFluidPackage.200.0
send fp "AddId 3"
send fp "AddId 5"
obj setup = fp COMFPackSetup.100
settext setup Name.204 "Peng-Robinson"
settext setup Name.205 "Peng-Robinson"
obj list = fp AvailCompList.200
create QuarnStream s
set s :ExtraData.301.0 0.4
set s :ExtraData.301.1 0.6
send s "AcceptComp"
set s :Temperature.300.0 26.85
set s :Pressure.300.0 500
set s :MolarFlow.300.0 10
expect text s ErrorText.300 "The stream is solved"
feature PropertyTable tab
attach tab QnFluidPackage.200 fp
set tab :Enum.300 2
set tab :ExtraData.302 5
set tab :ExtraData.300 100
set tab :ExtraData.301 500
set tab :Enum.301 1
set tab :ExtraData.305 5
set tab :ExtraData.303 0
set tab :ExtraData.304 60
set tab :ExtraData.310.4.0 0.4
feature PhaseEquilibrium pe
set pe :Choice.277 0
set pe :Switch.201.0 1
set pe :Switch.201.1 1
set pe :Choice.250 1
set pe :Pressure.290.0 1000
expect text pe TernaryStatus.300 "Calculated OK"
)";

// The values no number variable takes, and those no choice takes.
const char* const kNumbers = "nan inf -inf 1e300";
const char* const kChoices = "nan inf 1e300 99 2.5 -1";

struct Row {
    const char* alias;
    const char* path;
    std::string refused;  // the values, blank-separated
    bool readable = true; // whether the host can read the value back
};

class HostVariableRangeTest : public HostTest {
protected:
    // The value the host shows (degrees Celsius for a temperature).
    double Shown(const Row& row) {
        Viewable* obj = host.Alias(row.alias);
        if (!obj) return plat::kEmptyValue;
        VarDescription vd{Text(row.path)};
        double v = obj->Value(vd);
        if (obj->GetEDVarType(vd) == 1 && !plat::IsEmptyValue(v)) v -= 273.15;
        return v;
    }
};

TEST_F(HostVariableRangeTest, EveryVariableRefusesWhatItCannotTake) {
    const std::string numbers = kNumbers, choices = kChoices;
    const std::vector<Row> rows = {
        // The stream: its state, feed composition, basis and flash type.
        {"s", ":Temperature.300.0", numbers + " -300"},
        {"s", ":Pressure.300.0", numbers + " -5 0"},
        {"s", ":VapourFraction.300.0", numbers + " 1.5"},
        {"s", ":Enthalpy.300.0", numbers},
        {"s", ":Entropy.300.0", numbers},
        {"s", ":MolarFlow.300.0", numbers + " 1e308 -1"},
        {"s", ":MassFlow.300.0", numbers + " -1"},
        {"s", ":LiquidVolumeFlow.300.0", numbers + " -1"},
        {"s", ":ExtraData.301.0", numbers + " -0.4"},
        {"s", ":Choice.300", choices},
        {"s", ":Choice.303", choices + " 42"},
        // The component search's switches.
        {"list", ":Flag.101", choices},
        {"list", ":Flag.103", choices},
        // The property table: axes, bounds, steps, a column, choices.
        {"tab", ":Enum.300", choices},
        {"tab", ":Enum.301", choices},
        {"tab", ":ExtraData.300", numbers + " -5"},
        {"tab", ":ExtraData.301", numbers},
        {"tab", ":ExtraData.302", numbers + " 2.5 1 -1"},
        {"tab", ":ExtraData.303", numbers + " -300"},
        {"tab", ":ExtraData.304", numbers},
        {"tab", ":ExtraData.305", numbers + " 2.5 1"},
        {"tab", ":ExtraData.310.4.0", numbers + " 1.5 -0.5"},
        {"tab", ":Selection.300", choices},
        {"tab", ":Basis.300", choices},
        {"tab", ":Boolean.302", choices},
        {"tab", ":Enum.305.0", choices},
        {"tab", ":Enum.306.0", choices},
        // The phase-equilibrium view.
        {"pe", ":Choice.277", choices},
        {"pe", ":Switch.201.0", choices},
        {"pe", ":Choice.250", choices},
        {"pe", ":PlotChoice.203", choices},
        {"pe", ":Pressure.290.0", numbers + " -5 0"},
        {"pe", ":Temperature.290.0", numbers + " -300"},
        {"pe", ":Index.303", numbers + " 5"},
        {"pe", ":Index.305", numbers + " 0"},
        // The fluid package's settings.
        {"fp", ":Index.301", numbers + " 10 0"},
        {"fp", ":Index.302", numbers + " 0"},
        {"fp", ":Option.302", choices},
        {"fp", ":Index.280", "nan inf 1e300"},
        {"fp", ":IntegerCode.301", choices},
        {"fp", ":Choice.240", choices},
        {"fp", ":Choice.233", choices},
        {"fp", ":Choice.230", choices},
        {"fp", ":Choice.231", choices},
        {"fp", "PointNum.0", "nan inf 1e300"},
        {"fp", "MatrixTrack.230", "nan inf 1e300 2.5", false},
        {"fp", ":Pressure.312", numbers + " -5"},
        {"fp", ":Temperature.313", numbers + " -300"},
    };
    ASSERT_TRUE(Run(kCase)) << host.Output();
    for (const Row& row : rows) {
        const double before = Shown(row);
        std::istringstream values(row.refused);
        std::string value;
        while (values >> value) {
            std::ostringstream script;
            script << "log clear\nset " << row.alias << " " << row.path << " " << value << "\n"
                   << "expect error SpecRange " << row.path << "\n";
            if (row.readable) {
                script.precision(17);
                script << "expect value " << row.alias << " " << row.path << " " << before << "\n";
            }
            EXPECT_TRUE(Run(script.str())) << row.alias << " " << row.path << " " << value << "\n" << host.Output();
        }
    }
    // The stream kept its solution through every refusal.
    EXPECT_TRUE(Run("expect text s ErrorText.300 \"The stream is solved\"\n"
                    "expect value s :Temperature.300.0 26.85 1e-9\n"))
        << host.Output();
}

// A refusal names the variable, the value as the host gave it (degrees
// Celsius for a temperature) and what the variable takes.
TEST_F(HostVariableRangeTest, RefusalNamesVariableValueAndRange) {
    ASSERT_TRUE(Run(kCase)) << host.Output();
    struct Said {
        const char* line;
        const char* path;
        double value;
        const char* range;
    } cases[] = {
        {"set pe :Index.303 5", ":Index.303", 5, "a count from 10 to 100000"},
        {"set s :Temperature.300.0 -300", ":Temperature.300.0", -300, "above -273.15 to 99726.85, or -32767 to clear it"},
        {"set tab :Selection.300 99", ":Selection.300", 99, "one of 0 to 29"},
        {"set list :Flag.101 2", ":Flag.101", 2, "0 or 1"},
    };
    for (const Said& c : cases) {
        plat::HostLog().Clear();
        ASSERT_TRUE(Run(std::string(c.line) + "\n")) << host.Output();
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "SpecRange");
        ASSERT_NE(e, nullptr) << c.line;
        ASSERT_EQ(e->args.size(), 3u) << c.line;
        EXPECT_EQ(std::get<std::string>(e->args[0]), c.path) << c.line;
        EXPECT_NEAR(std::get<double>(e->args[1]), c.value, 1e-9) << c.line;
        EXPECT_EQ(std::get<std::string>(e->args[2]), c.range) << c.line;
        EXPECT_NE(e->text.find(c.range), std::string::npos) << e->text;
    }
}

// The results a reference table lists beside the inputs (a stream's flows
// and phase properties, a table's grid, a diagram's points) are shown, not
// taken: "set" of any number stops the script saying the variable is a
// result, and the value shown stays.
TEST_F(HostVariableRangeTest, ResultsAreNotSet) {
    const Row results[] = {
        {"s", ":HeatFlow.300.0", ""},           {"s", ":MolecularWeight.300.0", ""},
        {"s", ":MassDensity.300.1", ""},        {"s", ":ExtraData.300.1.0", ""},
        {"s", ":Choice.301", ""},               {"s", ":Index.301", ""},
        {"tab", ":ExtraData.311.0.0", ""},      {"tab", ":Boolean.306", ""},
        {"pe", ":Index.210.0", ""},             {"pe", ":Temperature.220.0", ""},
        {"pe", ":Pressure.220.0", ""},
    };
    ASSERT_TRUE(Run(kCase)) << host.Output();
    for (const Row& row : results) {
        const double before = Shown(row);
        for (const char* value : {"1", "nan", "1e300"}) {
            const size_t faults = host.Faults().size();
            EXPECT_FALSE(Run(std::string("set ") + row.alias + " " + row.path + " " + value + "\n"))
                << row.alias << " " << row.path;
            ASSERT_EQ(host.Faults().size(), faults + 1) << row.path;
            EXPECT_EQ(host.Faults().back().key, "ScriptReadOnlyVariable") << row.path;
            EXPECT_EQ(host.Faults().back().token, row.path);
            const double after = Shown(row);
            EXPECT_TRUE(after == before || (std::isnan(after) && std::isnan(before))) << row.path;
        }
    }
    // A misspelt one is still no variable at all.
    EXPECT_FALSE(Run("set s :HeatFlw.300.0 1\n"));
    EXPECT_EQ(host.Faults().back().key, "ScriptUnknownVariable");
}

}  // namespace
