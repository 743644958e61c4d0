// What the host writes for a user to read or take elsewhere: plots printed
// (genmsg), drawn as SVG pictures (svg) or written as CSV tables (csv), and
// every described variable of an object with its value and unit (vars).
// Numbers are in the host's units: temperatures in degrees Celsius.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "HostTables.h"
#include "TestHost.h"
#include "bramcore/SvgPlot.h"
#include "nexum/Messages.h"
#include "nexum/ObjectTypeInfo.h"
#include "nexum/Plots.h"

namespace plat {

namespace {

constexpr int kTemperatureType = 1;
constexpr double kCelsiusOffset = 273.15;

std::string Number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& s) {
    if (s.find_first_of(",\"\n\r") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string CsvNumber(double v) {
    return IsEmptyValue(v) || !std::isfinite(v) ? std::string() : Number(v);
}

// The object and last segment a path leads to from obj (links followed).
Viewable* Resolve(Viewable* obj, const Text& path, VarDescription& last) {
    VarDescription vd;
    if (!obj || path.IsEmpty() || !ParseVarPath(path, vd)) return nullptr;
    VarDescription* seg = &vd;
    while (seg->GetNextLink()) {
        VarDescription link(*seg);
        link.SetNextLink(nullptr);
        obj = obj->AttachedObject(link);
        if (!obj) return nullptr;
        seg = seg->GetNextLink();
    }
    last = *seg;
    last.SetNextLink(nullptr);
    return obj;
}

// The host type of the values a path reads (its editor type), -32767 when
// the path leads nowhere.
int PathType(Viewable* owner, const Text& path) {
    VarDescription last;
    Viewable* obj = Resolve(owner, path, last);
    return obj ? obj->GetEDVarType(last) : kEmptyInt;
}

// Values as the host shows them: a temperature in degrees Celsius.
void ToHostUnits(std::vector<double>& v, int type) {
    if (type != kTemperatureType) return;
    for (double& d : v)
        if (!IsEmptyValue(d) && std::isfinite(d)) d -= kCelsiusOffset;
}

// The texts of a label path, one per point (its "[]" index runs 0..n-1).
std::vector<std::string> ReadLabels(Viewable* owner, const Text& path, size_t n) {
    std::vector<std::string> out;
    const std::string p = path.str();
    const size_t at = p.rfind("[]");
    if (at == std::string::npos) return out;
    for (size_t i = 0; i < n; ++i) {
        VarDescription last;
        const std::string one = p.substr(0, at) + std::to_string(i) + p.substr(at + 2);
        Viewable* obj = Resolve(owner, Text(one), last);
        out.push_back(obj ? obj->TextValue(last).str() : std::string());
    }
    return out;
}

// One curve of a plot in host units, with its unit and point names.
struct HostSeries {
    PlotSeries data;
    std::string xUnit, yUnit;
    std::vector<std::string> names;
    bool line = true, markers = false;
};

std::vector<HostSeries> ReadHostSeries(Viewable* plot) {
    std::vector<HostSeries> out;
    const auto* area = dynamic_cast<const PlotDataArea*>(plot);
    if (!area) return out;
    Viewable* owner = plot->OwnerViewable();
    const std::vector<PlotSeries> series = EvaluatePlot(plot);
    const std::vector<PlotDataSet*> sets = area->DataSets();
    for (size_t k = 0; k < series.size() && k < sets.size(); ++k) {
        const PlotDataSet* set = sets[k];
        HostSeries h;
        h.data = series[k];
        const int xt = PathType(owner, set->xPath), yt = PathType(owner, set->yPath);
        ToHostUnits(h.data.x, xt);
        ToHostUnits(h.data.y, yt);
        ToHostUnits(h.data.z, PathType(owner, set->zPath));
        h.xUnit = HostUnit(xt);
        h.yUnit = HostUnit(yt);
        if (!set->labelPath.IsEmpty()) h.names = ReadLabels(owner, set->labelPath, h.data.x.size());
        // A set of point symbols (101) without its line flag is drawn as
        // markers alone: measured points, special points.
        h.line = !(set->attrib.lineFlag == 0 && set->attrib.pointSymbol == 101);
        h.markers = !h.line || h.data.x.size() <= 50;
        out.push_back(std::move(h));
    }
    return out;
}

// An axis title with its unit: the plot's own unit when it shows one, else
// the host unit its curves share.
std::string AxisText(const Axis& axis, const std::string& seriesUnit) {
    std::string text = axis.DisplayLabel().str();
    std::string unit = axis.UnitsShown() ? axis.CurrentUnit().str() : std::string();
    if (unit.empty()) unit = seriesUnit;
    if (!unit.empty() && text.find("(" + unit + ")") == std::string::npos) text += " (" + unit + ")";
    return text;
}

// The unit every curve with points shares on one axis, else empty.
std::string SharedUnit(const std::vector<HostSeries>& series, bool x) {
    std::string unit;
    bool first = true;
    for (const HostSeries& s : series) {
        if (s.data.x.empty()) continue;
        const std::string& u = x ? s.xUnit : s.yUnit;
        if (first) unit = u;
        else if (u != unit) return std::string();
        first = false;
    }
    return unit;
}

std::string Legend(const HostSeries& s) {
    return s.data.legend.IsEmpty() ? "set " + std::to_string(s.data.index) : s.data.legend.str();
}

// The picture of a host plot object: its title, axes with units (corner
// labels of a ternary plot) and every data set with its legend.
SvgPlot PictureOf(Viewable* plot) {
    const auto* ternary = dynamic_cast<EquTriDimPlot*>(plot);
    SvgPlot svg(ternary != nullptr);
    // A legend the plot hides (both legend flags 0) is not drawn.
    auto legendShown = [](const PlotLegend& l) {
        return !(l.Layout("Flag1", 1.0) == 0.0 && l.Layout("Flag2", 1.0) == 0.0);
    };
    const std::vector<HostSeries> series = ReadHostSeries(plot);
    const std::string xUnit = SharedUnit(series, true), yUnit = SharedUnit(series, false);
    if (auto* p = dynamic_cast<TwoDimPlot*>(plot)) {
        svg.SetTitle(p->Title().str());
        svg.SetLabels(AxisText(p->XAxis(), xUnit), AxisText(p->YAxis(), yUnit));
        svg.SetLogAxes(p->XAxis().IsLog(), p->YAxis().IsLog());
        // A plot of several curves names them, even where the plot itself
        // keeps its legend box closed.
        svg.SetLegendShown(legendShown(p->Legend()) || series.size() > 1);
    } else if (auto* t = dynamic_cast<EquTriDimPlot*>(plot)) {
        svg.SetTitle(t->Title().str());
        svg.SetLabels(AxisText(t->XAxis(), ""), AxisText(t->YAxis(), ""), AxisText(t->ZAxis(), ""));
        svg.SetLegendShown(legendShown(t->Legend()));
    } else if (auto* d = dynamic_cast<ThreeDimPlot*>(plot)) {
        // A surface: its first data set with heights, projected with the
        // plot's view angles.
        svg.SetTitle(d->Title().str());
        svg.SetLabels(AxisText(d->XAxis(), xUnit), AxisText(d->YAxis(), yUnit), AxisText(d->ZAxis(), ""));
        for (const HostSeries& s : series) {
            if (s.data.z.empty()) continue;
            const PlotDataSet* set = d->DataSet(s.data.index);
            svg.SetSurface(s.data.x, s.data.y, s.data.z, set ? set->rowLength : 0, d->Angle(0), d->Angle(1));
            return svg;
        }
    }
    for (const HostSeries& s : series) {
        if (!s.names.empty()) {
            svg.AddNamedPoints(s.data.legend.IsEmpty() ? std::string("named points") : Legend(s), s.data.x, s.data.y,
                               s.names);
            continue;
        }
        const SvgPlot::Style style = !s.line ? SvgPlot::Markers
                                     : s.markers ? SvgPlot::LineAndMarkers
                                                 : SvgPlot::Line;
        svg.AddSeries(Legend(s), s.data.x, s.data.y, style);
    }
    return svg;
}

// A vector variable with one "[]" or none: its indexes along the first
// dimension it has.
int Extent(Viewable* obj, const VarDescription& vd, int dim) {
    DimInfo dims;
    obj->Dimensions(vd, dims);
    return dim < dims.Count() ? dims.Size(dim) : 0;
}

int DimensionCount(Viewable* obj, const VarDescription& vd) {
    DimInfo dims;
    obj->Dimensions(vd, dims);
    return dims.Count();
}

// One header style for every CSV column: the title as the object shows it,
// without the ": " its face ends in or the "[unit]" it may carry, then the
// unit of the numbers written (the host's) in parentheses.
std::string ColumnHeader(std::string title, std::string unit, const std::string& otherwise) {
    const auto trim = [&title]() {
        while (!title.empty() && (title.back() == ' ' || title.back() == ':')) title.pop_back();
    };
    trim();
    if (!title.empty() && title.back() == ']') {
        const size_t at = title.rfind(" [");
        if (at != std::string::npos && at > 0) {
            if (unit.empty()) unit = title.substr(at + 2, title.size() - at - 3);
            title.erase(at);
            trim();
        }
    }
    if (title.empty()) title = otherwise;
    return unit.empty() ? title : title + " (" + unit + ")";
}

}  // namespace

// Sends the GenMessage of "ALIAS KIND NAME" (arguments 1 to 3): false when
// the alias or the kind is bad, else `handled` says whether the object took it.
bool TestHost::SendGenMessage(const ScriptCommand& cmd, MessageInfo& info, bool& handled) {
    Viewable* obj = NeedAlias(cmd, 1);
    int kind = 0;
    if (!obj || !ParseInt(cmd, 2, kind)) return false;
    info.kind = kind;
    info.text = Text(cmd.args[3].text);
    handled = obj->GenMessage(info);
    return true;
}

Viewable* TestHost::AskPlot(const ScriptCommand& cmd) {
    MessageInfo info;
    bool handled = false;
    if (!SendGenMessage(cmd, info, handled)) return nullptr;
    if (!handled || !info.object) {
        Fault(cmd, 3, "ScriptNoPlot", cmd.args[3].text);
        return nullptr;
    }
    return info.object;
}

// genmsg ALIAS KIND NAME: prints the plot's data sets (in host units) or
// the choice list that comes back.
bool TestHost::CmdGenMsg(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 4, 4)) return false;
    MessageInfo info;
    bool ok = false;
    if (!SendGenMessage(cmd, info, ok)) return false;
    const std::string head = "genmsg " + cmd.args[1].text + " " + cmd.args[2].text + " " + cmd.args[3].text;
    if (!ok) {
        Print(head + ": not handled");
        return true;
    }
    if (info.enumResult) {
        std::string text;
        for (int i = 0; i < info.enumResult->Length(); ++i) {
            const VarEnumEntry* e = info.enumResult->Entry(i);
            text += (text.empty() ? "" : " | ") + std::to_string(e->value) + " " + e->label.str();
        }
        Print(head + " = " + (text.empty() ? "(empty)" : text));
    }
    if (info.object) {
        const std::vector<HostSeries> series = ReadHostSeries(info.object);
        Print(head + " = " + std::to_string(series.size()) + " data sets");
        for (const HostSeries& s : series) {
            Print("  set " + std::to_string(s.data.index) + " \"" + s.data.legend.str() + "\"");
            for (size_t i = 0; i < s.data.x.size(); ++i) {
                std::string pt = "    " + Number(s.data.x[i]);
                if (i < s.data.y.size()) pt += " " + Number(s.data.y[i]);
                if (i < s.data.z.size()) pt += " " + Number(s.data.z[i]);
                if (i < s.names.size() && !s.names[i].empty()) pt += " " + s.names[i];
                Print(pt);
            }
        }
    }
    if (!info.enumResult && !info.object) Print(head + " = ok");
    return true;
}

// svg ALIAS KIND NAME FILE: writes the plot that GenMessage hands back (as
// genmsg asks for it) as an SVG picture to FILE.
bool TestHost::CmdSvg(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 5, 5)) return false;
    Viewable* plot = AskPlot(cmd);
    if (!plot) return false;
    const SvgPlot svg = PictureOf(plot);
    const std::string& file = cmd.args[4].text;
    if (file.empty() || !svg.WriteFile(file)) return Fault(cmd, 4, "ScriptFileNotWritten", file);
    Print("svg " + cmd.args[1].text + " " + cmd.args[2].text + " " + cmd.args[3].text + " = " +
          std::to_string(svg.SeriesCount()) + " data sets in " + file);
    return true;
}

// csv ALIAS KIND NAME FILE, the numbers of an object as a CSV table in host
// units, a header line first:
//   csv ALIAS 6 PLOT FILE     every curve of the plot: curve, x, y (and point name)
//   csv ALIAS table PATH FILE a two-index variable (a property table's
//                             :ExtraData.310): one column per first index,
//                             headed by the text "Name.<number>.i"; a
//                             variable without the two indexes is refused
//   csv ALIAS grid all FILE   every row of a property table's grid, not only
//                             the slice shown: its X and Y values, then every
//                             visible column (:ExtraData.313)
//   csv ALIAS vars all FILE   every described variable: path, meaning, value, unit
// Every header is the column's title with the unit in parentheses.
bool TestHost::CmdCsv(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 5, 5)) return false;
    const std::string& kind = cmd.args[2].text;
    const std::string& file = cmd.args[4].text;
    std::vector<std::vector<std::string>> rows;
    if (kind == "table") {
        // ALIAS PATH as the other commands take them.
        ScriptCommand at = cmd;
        at.args.erase(at.args.begin() + 2);
        Viewable* obj = nullptr;
        VarDescription var;
        if (!ResolveVariable(at, 1, obj, var)) return false;
        const int columns = Extent(obj, var, 0), n = Extent(obj, var, 1);
        if (columns == 0 && !ObjectKnows(at, 2, obj, var)) return false;
        // A table has a column and a row index; a list of one index (a
        // table's :ExtraData.311) would give a header and no rows.
        if (DimensionCount(obj, var) != 2) return Fault(cmd, 3, "ScriptNotATable", cmd.args[3].text);
        std::vector<std::string> header;
        for (int c = 0; c < columns; ++c) {
            VarDescription cell(var);
            cell.SetOffset(1, c);
            cell.SetOffset(2, 0);
            header.push_back(ColumnHeader(
                obj->TextValue(VarDescription(Text::Format("Name.%d.%d", var.Number(), c))).str(),
                HostUnit(obj->GetEDVarType(cell)), "column " + std::to_string(c)));
        }
        rows.push_back(header);
        for (int r = 0; r < n; ++r) {
            std::vector<std::string> row;
            for (int c = 0; c < columns; ++c) {
                VarDescription cell(var);
                cell.SetOffset(1, c);
                cell.SetOffset(2, r);
                row.push_back(CsvNumber(HostValue(obj, cell)));
            }
            rows.push_back(row);
        }
    } else if (kind == "grid") {
        Viewable* obj = NeedAlias(cmd, 1);
        if (!obj) return false;
        if (cmd.args[3].text != "all") return Fault(cmd, 3, "ScriptBadArguments", cmd.args[3].text);
        const VarDescription columnsVar(":ExtraData.313");
        if (DimensionCount(obj, columnsVar) != 2) return Fault(cmd, 1, "ScriptNoGrid", cmd.args[1].text);
        const int n = Extent(obj, VarDescription(":ExtraData.311"), 0);
        // A table with no row (no package, nothing calculated) has no grid
        // to write: said with the table's own state, not a header alone.
        if (n <= 0)
            return Fault(cmd, 1, "ScriptGridEmpty",
                         cmd.args[1].text + " (" + obj->TextValue(VarDescription("Status.300")).str() + ")");
        const auto at = [](const char* base, int i, int j) {
            VarDescription v{Text(base)};
            v.SetOffset(1, i);
            v.SetOffset(2, j);
            return v;
        };
        // The axes first (Y only when chosen), then every visible column
        // but the bulk columns of the axes' own variables.
        struct Column {
            const char* base;
            int index;
        };
        std::vector<Column> picked;
        std::vector<std::string> header;
        for (int axis = 0; axis < 2; ++axis) {
            if (obj->Value(VarDescription(Text::Format(":Boolean.%d", 303 + axis))) != 1.0) continue;
            picked.push_back({":ExtraData.311", axis});
            header.push_back(ColumnHeader(
                obj->TextValue(VarDescription(Text::Format("Name.311.%d", axis))).str(),
                HostUnit(obj->GetEDVarType(at(":ExtraData.311", axis, 0))), axis == 0 ? "X" : "Y"));
        }
        const size_t axes = header.size();
        const int columns = Extent(obj, columnsVar, 0);
        for (int c = 0; c < columns; ++c) {
            const std::string title = ColumnHeader(
                obj->TextValue(VarDescription(Text::Format("Name.313.%d", c))).str(),
                HostUnit(obj->GetEDVarType(at(":ExtraData.313", c, 0))), "column " + std::to_string(c));
            if (std::find(header.begin(), header.begin() + static_cast<long>(axes), title) !=
                header.begin() + static_cast<long>(axes))
                continue;
            picked.push_back({":ExtraData.313", c});
            header.push_back(title);
        }
        rows.push_back(header);
        for (int r = 0; r < n; ++r) {
            std::vector<std::string> row;
            for (const Column& c : picked) row.push_back(CsvNumber(HostValue(obj, at(c.base, c.index, r))));
            rows.push_back(row);
        }
    } else if (kind == "vars") {
        Viewable* obj = NeedAlias(cmd, 1);
        if (!obj) return false;
        if (cmd.args[3].text != "all") return Fault(cmd, 3, "ScriptBadArguments", cmd.args[3].text);
        rows.push_back({"variable", "meaning", "value", "unit"});
        for (const HostVariableDescription& d : VariableDescriptionsOf(obj->TypeInfo())) {
            VarDescription var;
            if (!ParseVarPath(Text(d.path), var)) continue;
            if (d.text) {
                rows.push_back({d.path, d.meaning, obj->TextValue(var).str(), ""});
            } else {
                rows.push_back({d.path, d.meaning, CsvNumber(HostValue(obj, var)), HostUnit(obj->GetEDVarType(var))});
            }
        }
    } else {
        Viewable* plot = AskPlot(cmd);
        if (!plot) return false;
        const std::vector<HostSeries> series = ReadHostSeries(plot);
        auto* p = dynamic_cast<TwoDimPlot*>(plot);
        const std::string xUnit = SharedUnit(series, true), yUnit = SharedUnit(series, false);
        rows.push_back({"curve", p ? AxisText(p->XAxis(), xUnit) : "x", p ? AxisText(p->YAxis(), yUnit) : "y",
                        "point"});
        for (const HostSeries& s : series)
            for (size_t i = 0; i < s.data.x.size() && i < s.data.y.size(); ++i) {
                if (IsEmptyValue(s.data.x[i]) || IsEmptyValue(s.data.y[i])) continue;
                rows.push_back({Legend(s), CsvNumber(s.data.x[i]), CsvNumber(s.data.y[i]),
                                i < s.names.size() ? s.names[i] : std::string()});
            }
    }
    std::ofstream out(file, std::ios::binary);
    if (file.empty() || !out) return Fault(cmd, 4, "ScriptFileNotWritten", file);
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c) out << (c ? "," : "") << CsvField(row[c]);
        out << "\n";
    }
    if (!out) return Fault(cmd, 4, "ScriptFileNotWritten", file);
    Print("csv " + cmd.args[1].text + " " + kind + " " + cmd.args[3].text + " = " + std::to_string(rows.size() - 1) +
          " rows in " + file);
    return true;
}

// expect reading ALIAS KIND NAME "CURVE" Y X [TOL]: the curve of that
// legend in the object's plot, read as a picture is read, along the straight
// lines between its drawn points, crosses y = Y within TOL (default 0.1) of
// x = X at one of its crossings at least (both in the host's units: a dew
// line read at a pressure gives its temperature).
bool TestHost::ExpectReading(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 8, 9)) return false;
    ScriptCommand ask = cmd;
    ask.args.erase(ask.args.begin());
    Viewable* plot = AskPlot(ask);
    if (!plot) return false;
    const std::string& curve = cmd.args[5].text;
    double y = 0.0, x = 0.0, tol = 0.1;
    if (!ParseNumber(cmd, 6, y) || !ParseNumber(cmd, 7, x)) return false;
    if (cmd.args.size() == 9 && (!ParseNumber(cmd, 8, tol) || tol < 0.0))
        return Fault(cmd, 8, "ScriptBadNumber", cmd.args[8].text);
    bool found = false;
    std::string readings;
    double nearest = 0.0;
    for (const HostSeries& s : ReadHostSeries(plot)) {
        if (Legend(s) != curve) continue;
        found = true;
        for (size_t i = 1; i < s.data.x.size() && i < s.data.y.size(); ++i) {
            const double x0 = s.data.x[i - 1], y0 = s.data.y[i - 1], x1 = s.data.x[i], y1 = s.data.y[i];
            if (IsEmptyValue(x0) || IsEmptyValue(y0) || IsEmptyValue(x1) || IsEmptyValue(y1)) continue;
            if (y0 == y1 || y < std::min(y0, y1) || y > std::max(y0, y1)) continue;
            const double read = x0 + (x1 - x0) * (y - y0) / (y1 - y0);
            if (readings.empty() || std::fabs(read - x) < std::fabs(nearest - x)) nearest = read;
            readings += (readings.empty() ? "" : ", ") + Number(read);
        }
    }
    if (!found) return Fault(cmd, 5, "ScriptNoCurve", curve);
    Print("reading " + curve + " at " + cmd.args[6].text + " = " + (readings.empty() ? "(none)" : readings));
    if (readings.empty() || !(std::fabs(nearest - x) <= tol))
        ExpectFailed(cmd, "reading " + curve + " at " + cmd.args[6].text + " = " +
                              (readings.empty() ? std::string("(none)") : readings) + ", expected " +
                              cmd.args[7].text + " within " + Number(tol));
    return true;
}

// vars ALIAS: every described variable of the object (its type and base
// types) with its value and unit, or its text.
bool TestHost::CmdVars(const ScriptCommand& cmd) {
    if (!NeedArgs(cmd, 2, 2)) return false;
    Viewable* obj = NeedAlias(cmd, 1);
    if (!obj) return false;
    const std::vector<HostVariableDescription> list = VariableDescriptionsOf(obj->TypeInfo());
    Print("vars " + cmd.args[1].text + " (" + BareTypeName(obj->TypeInfo()->TypeName().str()) + "): " +
          std::to_string(list.size()) + " described");
    for (const HostVariableDescription& d : list) {
        VarDescription var;
        if (!ParseVarPath(Text(d.path), var)) continue;
        std::string value;
        if (d.text) {
            value = "\"" + obj->TextValue(var).str() + "\"";
        } else {
            const double v = HostValue(obj, var);
            value = IsEmptyValue(v) ? std::string("(empty)") : Number(v);
            const std::string unit = HostUnit(obj->GetEDVarType(var));
            if (!unit.empty() && !IsEmptyValue(v)) value += " " + unit;
        }
        Print("  " + d.path + " = " + value + "    # " + d.meaning);
    }
    return true;
}

}  // namespace plat
