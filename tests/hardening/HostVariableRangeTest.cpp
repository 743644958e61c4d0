// Every number a host hands a variable is checked as a double before it is
// converted or stored: NaN, the infinities, 1e300 and, for a choice, a value
// outside its list are refused with SpecRange naming the variable, and the
// variable keeps its value. One row per writable variable of the stream,
// component search, property table and phase-equilibrium view of the host
// reference (docs/host-language.md), and the fluid package's settings whose
// conversions once went wrong; one case serves every row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "HostTables.h"
#include "HostTest.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "nexum/Viewable.h"
#include "support/HostCaseScripts.h"

namespace {

const std::string kCase = std::string(testsupport::kPackage) + "obj list = fp AvailCompList.200\n" +
                          testsupport::kSolvedStream + R"(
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
obj c = fp Comp.200.0
settext list Abbrev.100 "@water"
send fp "Clone 1"
obj mine = fpm ComponentDBManager.200/QnPureComp.200.0
expect noerror
)";

// The values no number variable takes, and those no choice takes.
const char* const kNumbers = "nan inf -inf 1e300";
const char* const kChoices = "nan inf 1e300 99 2.5 -1";

// One object of every type the reference describes, each bound to the alias
// of its type name, each holding data: a propane/n-butane Peng-Robinson
// package, a solved stream, a calculated table and diagram, and a T-x-y
// regression of two points.
const char* const kEveryObject = R"(
build FluidPackageManager QnFluidPackageManager
send QnFluidPackageManager "add"
obj QnFluidPackage = QnFluidPackageManager QnFluidPackage.200.0
send QnFluidPackage "AddId 3"
send QnFluidPackage "AddId 5"
obj COMFPackSetup = QnFluidPackage COMFPackSetup.100
settext COMFPackSetup Name.204 "Peng-Robinson"
settext COMFPackSetup Name.205 "Peng-Robinson"
obj AvailCompList = QnFluidPackage AvailCompList.200
obj QnPureComp = QnFluidPackage Comp.200.0
create QuarnStream QuarnStream
set QuarnStream :ExtraData.301.0 0.4
set QuarnStream :ExtraData.301.1 0.6
send QuarnStream "AcceptComp"
set QuarnStream :Temperature.300.0 26.85
set QuarnStream :Pressure.300.0 500
set QuarnStream :MolarFlow.300.0 10
feature PropertyTable PropViewTable
attach PropViewTable QnFluidPackage.200 QnFluidPackage
set PropViewTable :Enum.300 2
set PropViewTable :ExtraData.302 5
set PropViewTable :ExtraData.300 100
set PropViewTable :ExtraData.301 500
set PropViewTable :Enum.301 1
set PropViewTable :ExtraData.305 5
set PropViewTable :ExtraData.303 0
set PropViewTable :ExtraData.304 60
set PropViewTable :ExtraData.310.4.0 0.4
feature PhaseEquilibrium FFPropView
set FFPropView :Choice.277 0
set FFPropView :Switch.201.0 1
set FFPropView :Switch.201.1 1
set FFPropView :Choice.250 1
set FFPropView :Pressure.290.0 1000
feature FluidPhaseRegression FluidPhaseExperiment
attach FluidPhaseExperiment QnFluidPackage.200 QnFluidPackage
send FluidPhaseExperiment "AddDS"
obj FluidPhaseDataSet = FluidPhaseExperiment FluidPhaseDataSet.501
set FluidPhaseDataSet :Option.301 6
set FluidPhaseDataSet :ExtraData.301.2.0 1000
set FluidPhaseDataSet :ExtraData.301.3.0 20
set FluidPhaseDataSet :ExtraData.301.4.0 0.5
set FluidPhaseDataSet :ExtraData.301.6.0 0.7
set FluidPhaseDataSet :ExtraData.301.2.1 1000
set FluidPhaseDataSet :ExtraData.301.3.1 10
set FluidPhaseDataSet :ExtraData.301.4.1 0.8
set FluidPhaseDataSet :ExtraData.301.6.1 0.9
set FluidPhaseExperiment :Enum.500 1
expect noerror
)";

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
        // The basis a composition is edited in is a fraction basis (0 to 2).
        {"s", ":Choice.307", choices + " 3 5"},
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
        {"fp", ":Index.301", numbers + " 10 0 1.5"},
        {"fp", ":Index.302", numbers + " 0 1.5 99.9"},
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
        // The set-up: a liquid option's entry, the view's integer, a pair's
        // parameter on the diagonal, a Chien-Null entry without that set.
        {"setup", ":Choice.201.0", choices},
        {"setup", ":HostInteger.201", "nan inf 1e300 2.5"},
        {"setup", ":IPValue.230.0.0", "0.5 0 nan"},
        {"setup", ":IPValue.230.1.1", "0.5"},
        {"setup", ":Choice.330.0.1", "0.5 99"},
        // A component's constants (on an editable copy): a molar mass,
        // pressure, density and volume above 0, a temperature above 0 K
        // and within the host's; the range of the selected equation (on a
        // databank component) from 2 K.
        {"mine", "MWeight.201", numbers + " -5 0"},
        {"mine", ":Pressure.201", numbers + " -10 0 1e9"},
        {"mine", ":Temperature.201", numbers + " -300 1e6"},
        {"mine", ":Temperature.202", numbers + " -300 1e6"},
        {"mine", ":MassDensity.201", numbers + " -1 0"},
        {"mine", ":MolarVolume.201", numbers + " -1 0"},
        {"mine", "ExtraData.201", numbers + " 0 1.5"},
        {"mine", "AFactor.201", numbers},
        {"mine", ":Temperature.203", numbers + " -300"},
        {"mine", "IDNum.200", numbers + " 1.5 0"},
        {"mine", "PropertyEnum.200", choices},
        // A family is one of 32, a sub-family a 16-bit number; a weight not negative.
        {"mine", ":Choice.200", choices + " 32"},
        {"mine", ":Choice.201", "nan inf 1e300 2.5 -1 40000"},
        {"mine", ":HostInteger.210.0", numbers + " -5"},
        {"c", ":Temperature.211", numbers + " -300 -272"},
        {"c", ":Temperature.212", numbers + " -300 1e6"},
        {"c", "MC.200.0", numbers},
        {"c", "TablePlot.200", numbers + " 2.5"},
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
// The indexes beyond their objects' that were once ignored or read as
// index 0: each refused naming the path and the index, the value at index
// 0 kept.
TEST_F(HostVariableRangeTest, NamedIndexesBeyondTheirObjectsAreRefused) {
    ASSERT_TRUE(Run(kEveryObject)) << host.Output();
    struct Index {
        const char* alias;
        const char* path;  // the path refused
        const char* kept;  // a path whose value stays
        double index;
    } cases[] = {
        {"FluidPhaseDataSet", ":ExtraData.301.3.9", ":ExtraData.301.3.0", 9},  // point 9 of two
        {"QuarnStream", ":ExtraData.301.5", ":ExtraData.301.0", 5},             // component 5 of 2
        {"QuarnStream", ":Temperature.300.99", ":Temperature.300.0", 99},       // phase 99
        {"FFPropView", ":Pressure.290.5", ":Pressure.290.0", 5},                // curve 5 of one
        {"FFPropView", ":Pressure.290.-1", ":Pressure.290.0", -1},
        {"FFPropView", ":Switch.201.5", ":Switch.201.0", 5},                    // component 5 of 2
        {"PropViewTable", ":ExtraData.310.4.99", ":ExtraData.310.4.0", 99},     // row 99 of 5
        {"PropViewTable", ":Enum.305.999", ":Enum.305.0", 999},                 // plot data set 999
        {"FluidPhaseExperiment", ":Number.500.0.5", ":Number.500.0.1", 5},      // component 5 of 2
        {"QnPureComp", ":Number.200.99", ":Number.200.0", 99},                  // coefficient 99
    };
    for (const Index& c : cases) {
        Viewable* obj = host.Alias(c.alias);
        ASSERT_NE(obj, nullptr) << c.alias;
        const double kept = obj->Value(VarDescription(Text(c.kept)));
        EXPECT_EQ(obj->Value(VarDescription(Text(c.path))), plat::kEmptyValue) << c.path;
        plat::HostLog().Clear();
        std::ostringstream line;
        line.precision(17);
        line << "set " << c.alias << " " << c.path << " " << (plat::IsEmptyValue(kept) ? 1.0 : kept) << "\n";
        ASSERT_TRUE(Run(line.str())) << host.Output();
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "SpecRange");
        ASSERT_NE(e, nullptr) << c.path;
        EXPECT_EQ(std::get<std::string>(e->args[0]), c.path);
        EXPECT_EQ(std::get<double>(e->args[1]), c.index) << c.path;
        EXPECT_EQ(obj->Value(VarDescription(Text(c.kept))), kept) << c.path;
    }
    // The fluid-package manager's package by a name no package has.
    ASSERT_TRUE(Run("log clear\nsend QnFluidPackageManager \"edit NoSuchPackage\"\n"
                    "expect error NoSuchPackageName NoSuchPackage\n"
                    "settext QnFluidPackageManager Current.200 \"NoSuchPackage\"\n"
                    "expect error NoSuchPackageName NoSuchPackage\n"
                    "expect noerror\n"))
        << host.Output();
    EXPECT_NE(host.Alias("QnFluidPackageManager")->TextValue(VarDescription(Text("Current.200"))).str(),
              FindString(Text("NoCurrentPackage")).str());
}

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


// The same path with index k (1..3) replaced.
std::string WithIndex(const VarDescription& vd, int k, long index) {
    std::string path = (vd.HasColon() ? ":" : "") + vd.name.str() + "." + std::to_string(vd.Number());
    for (int m = 1; m <= vd.IndexCount(); ++m)
        path += "." + (m == k ? std::to_string(index) : vd.WholeRange(m) ? "[]" : std::to_string(vd.Offset(m)));
    return path;
}

// Reads whose value beyond the dimension is part of the variable's meaning:
// a component's coefficient names ("Coefficient L" for any index past K),
// the set-up's model options (0 past the model's last) and the Chien-Null
// type on the diagonal (7). Writes there are refused all the same.
bool ReadDefinedBeyond(const plat::HostVariableDescription& d, const VarDescription& vd) {
    if (d.text) return vd.Is(100, 201) || vd.Is(100, 301);
    return vd.Is(105, 200) || vd.Is(105, 201) || vd.Is(105, 330);
}

// Every indexed variable the reference describes, on an object of its type
// holding data: each index one below its dimension, at its count, one
// beyond and at 1e9 reads nothing (the empty value, the empty text) and
// takes nothing. A write there is refused, as a SpecRange that names the
// path and the index or as the read-only answer of a result, and the value
// at the described index stays. The dimensions are the ones the object
// gives; the judge is what a host sees, not how the object checks.
TEST_F(HostVariableRangeTest, EveryIndexOutsideItsDimensionIsRefused) {
    ASSERT_TRUE(Run(kEveryObject)) << host.Output();
    int swept = 0;
    for (const plat::HostVariableDescription& d : plat::AllVariableDescriptions()) {
        Viewable* obj = host.Alias(d.typeName);
        VarDescription vd;
        if (!obj || !plat::ParseVarPath(Text(d.path), vd) || vd.IndexCount() == 0) continue;
        DimInfo dims;
        obj->Dimensions(vd, dims);
        const auto read = [&](const VarDescription& at) {
            return d.text ? obj->TextValue(at).str() : std::to_string(obj->Value(at));
        };
        const std::string before = read(vd);
        for (int k = 1; k <= vd.IndexCount() && k <= dims.Count(); ++k) {
            const int lo = dims.Low(k - 1), hi = std::max(dims.High(k - 1), lo - 1);
            for (const long bad : {static_cast<long>(lo) - 1, static_cast<long>(hi) + 1,
                                   static_cast<long>(hi) + 2, 1000000000L}) {
                const std::string path = WithIndex(vd, k, bad);
                const std::string what = d.typeName + " " + path;
                VarDescription at(Text(path.c_str()));
                ++swept;
                const std::string shown = read(at);
                if (!ReadDefinedBeyond(d, vd)) {
                    EXPECT_EQ(shown, d.text ? std::string() : std::to_string(plat::kEmptyValue)) << "read " << what;
                }
                // The value written is the one at the described index, so
                // that only the index can be refused.
                std::ostringstream line;
                line.precision(17);
                line << "log clear\n" << (d.text ? "settext " : "set ") << d.typeName << " " << path << " ";
                if (d.text)
                    line << "\"x\"\n";
                else
                    line << (std::isfinite(obj->Value(vd)) ? obj->Value(vd) : 0.0) << "\n";
                const size_t faults = host.Faults().size();
                const bool ran = Run(line.str());
                bool refused = false;
                if (!ran && host.Faults().size() == faults + 1)
                    refused = host.Faults().back().key == "ScriptReadOnlyVariable";
                for (const plat::LogEntry& e : plat::HostLog().Entries()) {
                    if (e.kind != plat::LogKind::Error || e.key != "SpecRange" || e.args.size() != 3) continue;
                    const auto* p = std::get_if<std::string>(&e.args[0]);
                    const auto* v = std::get_if<double>(&e.args[1]);
                    refused = refused || (p && *p == path && v && *v == static_cast<double>(bad));
                }
                EXPECT_TRUE(refused) << "write " << what << ":\n" << host.Output();
                EXPECT_EQ(read(vd), before) << "value at " << d.path << " after writing " << what;
            }
        }
    }
    // Every described object holds indexed variables.
    EXPECT_GT(swept, 100);
}

// Every variable the reference describes whose values are entries of a list
// (a choice whose values the object lists, or a host enumeration), on an
// object of its type holding data: one past the largest entry, one below the
// smallest and a fraction between two entries are refused by the shared
// check (SpecRange naming the path and the value), and the value stays. A
// variable the host shows but does not take (a result) is refused as such.
// The rows are the reference's, so a list variable described later is swept
// as well.
TEST_F(HostVariableRangeTest, EveryListVariableTakesOnlyAnEntryOfItsList) {
    ASSERT_TRUE(Run(kEveryObject)) << host.Output();
    int swept = 0;
    for (const plat::HostVariableDescription& d : plat::AllVariableDescriptions()) {
        Viewable* obj = host.Alias(d.typeName);
        VarDescription vd;
        if (d.text || !obj || !plat::ParseVarPath(Text(d.path), vd)) continue;
        VariableNameInfo info(vd, obj->TypeInfo());
        const VarEnumInfo* list = d.choice ? obj->GetEnumInfo(info) : plat::FindHostEnum(obj->TypeInfo(), vd);
        if (!list || list->Length() == 0) continue;
        int lo = list->Entry(0)->value, hi = lo;
        for (int k = 0; k < list->Length(); ++k) {
            lo = std::min(lo, list->Entry(k)->value);
            hi = std::max(hi, list->Entry(k)->value);
        }
        const double before = obj->Value(vd);
        for (const double bad : {hi + 1.0, lo - 1.0, lo + 0.5}) {
            const std::string what = d.typeName + " " + d.path + " " + std::to_string(bad);
            std::ostringstream line;
            line.precision(17);
            line << "log clear\nset " << d.typeName << " " << d.path << " " << bad << "\n";
            const size_t faults = host.Faults().size();
            const bool ran = Run(line.str());
            bool refused = false;
            if (!ran && host.Faults().size() == faults + 1)
                refused = host.Faults().back().key == "ScriptReadOnlyVariable";
            // Refused for its value, or (a list of plot data sets without
            // one) for its index.
            for (const plat::LogEntry& e : plat::HostLog().Entries()) {
                if (e.kind != plat::LogKind::Error || e.key != "SpecRange" || e.args.size() != 3) continue;
                const auto* p = std::get_if<std::string>(&e.args[0]);
                refused = refused || (p && *p == d.path);
            }
            ++swept;
            EXPECT_TRUE(refused) << "write " << what << ":\n" << host.Output();
            const double after = obj->Value(vd);
            EXPECT_TRUE(after == before || (std::isnan(after) && std::isnan(before)))
                << what << ": " << before << " became " << after;
        }
    }
    // The stream, table, view, package, set-up and data set hold list variables.
    EXPECT_GT(swept, 60);
}

// The numbers a command takes as an entry, a column or an id: a fraction,
// NaN, one below the first, one beyond the last and 1e9 name nothing; each
// is refused with a message and nothing changes.
TEST_F(HostVariableRangeTest, CommandIndexesNamingNothingAreRefused) {
    ASSERT_TRUE(Run(kEveryObject)) << host.Output();
    Viewable* fp = host.Alias("QnFluidPackage");
    Viewable* table = host.Alias("PropViewTable");
    ASSERT_TRUE(fp && table);
    const auto components = [&] {
        DimInfo dims;
        fp->Dimensions(VarDescription(Text("Comp.200.0")), dims);
        return dims.Size(0);
    };
    const auto columns = [&] {
        DimInfo dims;
        table->Dimensions(VarDescription(Text(":Enum.303.0")), dims);
        return dims.Size(0);
    };
    ASSERT_EQ(components(), 2);
    const int count = columns();
    ASSERT_GT(count, 1);
    struct Case {
        const char* alias;
        const char* command;
        const char* key;
    } cases[] = {
        {"QnFluidPackage", "AddId", "NoSuchComponent"},
        {"QnFluidPackage", "Add", "NoSuchSearchEntry"},
        {"QnFluidPackage", "Clone", "NoSuchSearchEntry"},
        {"PropViewTable", "InsertColumn", "SpecRange"},
        {"PropViewTable", "DeleteColumn", "SpecRange"},
    };
    const std::string beyond = std::to_string(count), further = std::to_string(count + 1);
    for (const Case& c : cases) {
        for (const std::string& n : {std::string("1.5"), std::string("nan"), std::string("-1"), beyond, further,
                                     std::string("1e9"), std::string("3abc")}) {
            // Ids and search entries run past any count: only the table's
            // columns end at one.
            if (std::string(c.alias) != "PropViewTable" && (n == beyond || n == further)) continue;
            const std::string line = std::string("log clear\nsend ") + c.alias + " \"" + c.command + " " + n +
                                     "\"\nexpect error " + c.key + "\n";
            EXPECT_TRUE(Run(line)) << c.command << " " << n << "\n" << host.Output();
            EXPECT_EQ(components(), 2) << c.command << " " << n;
            EXPECT_EQ(columns(), count) << c.command << " " << n;
        }
    }
}

// The texts and numbers of the set-up, the table, the experiment and its
// data set that are results take no write either: the read-only answer,
// the value shown and the object's own name unchanged.
TEST_F(HostVariableRangeTest, ResultTextsAndNumbersOfEveryObjectAreNotSet) {
    ASSERT_TRUE(Run(kEveryObject)) << host.Output();
    struct Result {
        const char* alias;
        const char* path;
        bool text;
    } results[] = {
        {"FluidPhaseExperiment", "Name.501", true},  {"FluidPhaseExperiment", "Name.503.0", true},
        {"PropViewTable", "Name.310.1", true},        {"COMFPackSetup", "Name.216", true},
        {"QuarnStream", "Name.300.1", true},          {"FluidPhaseDataSet", ":Number.310", false},
        {"FluidPhaseDataSet", ":Temperature.302.0", false},
    };
    for (const Result& r : results) {
        Viewable* obj = host.Alias(r.alias);
        ASSERT_NE(obj, nullptr) << r.alias;
        const std::string name = obj->GetName().str();
        const VarDescription vd{Text(r.path)};
        const std::string before = r.text ? obj->TextValue(vd).str() : std::to_string(obj->Value(vd));
        for (const char* value : {"1", "nan", "1e300"}) {
            const size_t faults = host.Faults().size();
            const std::string line = std::string(r.text ? "settext " : "set ") + r.alias + " " + r.path + " " +
                                     (r.text ? std::string("\"") + value + "\"" : std::string(value)) + "\n";
            EXPECT_FALSE(Run(line)) << line;
            ASSERT_EQ(host.Faults().size(), faults + 1) << line << host.Output();
            EXPECT_EQ(host.Faults().back().key, "ScriptReadOnlyVariable") << line;
            EXPECT_EQ(r.text ? obj->TextValue(vd).str() : std::to_string(obj->Value(vd)), before) << line;
            EXPECT_EQ(obj->GetName().str(), name) << line;
        }
    }
}

}  // namespace
