// The host face of the fluid-phase experiment: the interaction parameters of
// the current set and their status codes, the minimiser's settings and
// progression, the error statistics of the data sets, the error-plot
// settings and columns, the data sets attached under it and the commands.
#include <algorithm>
#include <cmath>

#include "bramcore/CaseManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"
#include "nexum/Messages.h"
#include "regression/FluidPhaseExperiment.h"
#include "regression/FluidPhaseExperimentPlots.h"
#include "regression/RefusedValue.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

// Type numbers that the host paths are told apart by. Value, Specify and Dimensions compare them
// with vd.Type() and then pick the variable by vd.Number(), so 500 under kNumber and 500 under
// kEnum are two unrelated variables.
constexpr int kTemperature = 1, kPressure = 2, kNumber = 100, kFlag = 104, kEnum = 105, kOption = 107,
              kDeltaTemp = 1517, kExtraData = 1519;
// Name of the parameter set that gets special treatment below: its fourth pane (index 3) is
// labelled "option" and holds pair types instead of a coefficient, its length is reported as 3,
// and choosing that pane also moves the display pane.
const char kChienNull[] = "CN";

// Allowed y and x quantities of an error plot by data type.
bool YAllowed(int type, int q) {
    // The numbers are those of ErrorPlotSettings: for y, 0 T, 1 P, 2 to 5 the per-component
    // quantities. Type 6, for instance, takes T and 2 to 5 but not P. A type that is not listed
    // allows nothing, so switching to one makes SetErrorPlotDataType replace both quantities.
    switch (type) {
        case 0: return q == 0;
        case 2: return q == 1;
        case 4: return q == 0 || q == 1;
        case 5: return q >= 1 && q <= 5;
        case 6: return q == 0 || (q >= 2 && q <= 5);
        case 8: return q >= 0 && q <= 5;
        default: return false;
    }
}
bool XAllowed(int type, int q) {
    // The x numbering differs from the y numbering above 1: here 2 is the liquid and 3 the vapour
    // composition, while y has 2 for vapour. The two tables therefore cannot be merged.
    switch (type) {
        case 0: return q == 0 || q == 2;
        case 2: return q == 1 || q == 2;
        case 4: return q >= 0 && q <= 2;
        case 5: return q >= 1 && q <= 3;
        case 6: return q == 0 || q == 2 || q == 3;
        case 8: return q >= 0 && q <= 3;
        default: return false;
    }
}
int Replacement(int type) {
    // Types 2 and 5 refuse quantity 0 in both tables, so they fall back to pressure, the others to
    // temperature. For each data type listed in YAllowed and XAllowed the result is allowed on
    // both axes; keep that true when a type is added.
    return type == 2 || type == 5 ? 1 : 0;
}

// Indexed by pane number. GetEnumInfo stops at 15 panes because this table ends there; extend both
// together.
const char* const kPaneLabels[] = {"aij", "bij", "cij", "dij", "eij", "fij", "gij", "hij",
                                   "iij", "jij", "kij", "lij", "mij", "nij", "oij"};
// The position in this table is the enumeration value offered for Enum.508, so the order must stay
// as it is.
const char* const kChienNullPairs[] = {"HenryLaw", "VanLaar", "Margules",        "Scatchard",
                                       "NRTL",     "RegularSolution", "General", "Diagonal"};

}  // namespace

// ---------------------------------------------------------------------------
// Error-plot entries

void FluidPhaseExperiment::PruneErrorPlotEntries() {
    // Entries point at data sets they do not own. One whose set has left m_dataSets must go before
    // anything reads through it. The ranges are not refreshed here; that is left to the caller.
    auto& entries = m_errorPlot.entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](const ErrorPlotEntry& e) {
                                     // The pointers are compared and not followed, so this also
                                     // works for a set that is already gone.
                                     return std::find(m_dataSets.begin(), m_dataSets.end(), e.set) ==
                                            m_dataSets.end();
                                 }),
                  entries.end());
}

const FluidPhaseExperiment::ErrorPlotEntry* FluidPhaseExperiment::Entry(int e) const {
    // The pointer refers into the entries vector, so it must not be kept across a rebuild or any
    // other change of the list. Any index outside the list, negative ones included, gives null.
    return e >= 0 && e < static_cast<int>(m_errorPlot.entries.size()) ? &m_errorPlot.entries[static_cast<size_t>(e)]
                                                                       : nullptr;
}

double FluidPhaseExperiment::EntryPoint(int e, bool y, int point) const {
    const ErrorPlotEntry* entry = Entry(e);
    if (!entry) return kEmptyValue;
    const std::vector<double>& column = y ? entry->y : entry->x;
    return point >= 0 && point < static_cast<int>(column.size()) ? column[static_cast<size_t>(point)]
                                                                 : kEmptyValue;
}

int FluidPhaseExperiment::PackageComponentCount() const {
    // Each link may be missing: no package, or a package without a component list, counts as 0
    // components. Every matrix index check then fails, and that is how the callers get by without
    // a package.
    FluidPackage* fp = GetFluidPackage();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    return list ? static_cast<int>(list->NC()) : 0;
}

IPInfo* FluidPhaseExperiment::PackageIPInfo(int a) const {
    FluidPackage* fp = GetFluidPackage();
    ComponentManager* cm = fp ? fp->GetComponentManager() : nullptr;
    IPInfoList* ips = cm ? cm->GetIPInfoList() : nullptr;
    // The index is passed on unchecked. Both callers, Number.551 in Value and Name.506 in
    // TextValue, first test it against GetNumberOfIPSets().
    return ips ? (*ips)[a] : nullptr;
}

double FluidPhaseExperiment::ErrorPlotYValue(int mode, double c, double x) {
    // Here c is the calculated and x the experimental value of the same quantity; x is not the
    // plot's abscissa. Mode 0 ignores x, so a curve of calculated values does not depend on a
    // measured counterpart.
    switch (mode) {
        case 0:
            return c;
        case 1:
            return FluidPhaseDataSet::Difference(c, x);
        case 2:
            return FluidPhaseDataSet::PercentageError(c, x);
        default:
            return kEmptyValue;
    }
}

void FluidPhaseExperiment::CalculateErrorPlotEntry(ErrorPlotEntry& entry) {
    // Refills both columns of one curve from its data set. They get the set's present number of
    // points, all empty at first, so x and y stay equally long and a quantity number outside the
    // switches leaves empty values. Without a set the curve has 0 points.
    FluidPhaseDataSet* d = entry.set;
    const int n = d ? d->GetNumberOfPoints() : 0;
    entry.x.assign(static_cast<size_t>(n), kEmptyValue);
    entry.y.assign(static_cast<size_t>(n), kEmptyValue);
    entry.count = n;
    // Two different components are in play: k belongs to the curve and selects the y quantity, s
    // is the plot-wide choice and selects the composition on the x axis. For T and P curves k
    // keeps its empty default, and the cases that run then do not use it.
    const int k = entry.component, s = m_errorPlot.component;
    for (int p = 0; p < n; ++p) {
        double c = kEmptyValue, x = kEmptyValue;
        switch (m_errorPlot.yQuantity) {
            case 0:
                c = d->GetCalculatedTemperature(p);
                x = d->GetTemperature(p);
                break;
            case 1:
                c = d->GetCalculatedPressure(p);
                x = d->GetPressure(p);
                break;
            case 2:
                c = d->GetCalculatedVapour(p, k);
                x = d->GetVapour(p, k);
                break;
            case 3:
                c = d->GetCalculatedHeavyLiquid(p, k);
                x = d->GetHeavyLiquid(p, k);
                break;
            case 4:
                c = d->GetCalculatedKFactor(p, k);
                x = d->GetExperimentalKFactor(p, k);
                break;
            case 5:
                c = d->GetCalculatedRelativeVolatility(p, k);
                x = d->GetExperimentalRelativeVolatility(p, k);
                break;
            default:
                break;
        }
        // The abscissa is an experimental value in every case, also when y is calculated. With
        // three component curves and s = 0, all three are drawn against the composition of
        // component 0.
        double xv = kEmptyValue;
        switch (m_errorPlot.xQuantity) {
            case 0: xv = d->GetTemperature(p); break;
            case 1: xv = d->GetPressure(p); break;
            case 2: xv = d->GetLightLiquid(p, s); break;
            case 3: xv = d->GetVapour(p, s); break;
            default: break;
        }
        entry.x[static_cast<size_t>(p)] = xv;
        entry.y[static_cast<size_t>(p)] = ErrorPlotYValue(m_errorPlot.yMode, c, x);
    }
}

void FluidPhaseExperiment::CalculateErrorPlotRanges() {
    ErrorPlotSettings& s = m_errorPlot;
    // The ranges are seeded from the first point of the first entry, and front() on an empty
    // vector is undefined, hence the guard. When it returns, the previous ranges stay.
    if (s.entries.empty() || s.entries.front().x.empty()) return;
    s.xMin = s.xMax = s.entries.front().x.front();
    s.yMin = s.yMax = s.entries.front().y.front();
    // Takes the extremes over all curves, hidden ones too, since the shown flag is not looked at.
    // ReferenceLine reads these four numbers, so they have to be refreshed after every change of a
    // column.
    for (const ErrorPlotEntry& e : s.entries) {
        for (double v : e.x) {
            s.xMin = std::min(s.xMin, v);
            s.xMax = std::max(s.xMax, v);
        }
        for (double v : e.y) {
            s.yMin = std::min(s.yMin, v);
            s.yMax = std::max(s.yMax, v);
        }
    }
}

void FluidPhaseExperiment::AddErrorPlotEntries(FluidPhaseDataSet* set) {
    // Sets of another data type get no curve, so callers can pass every set without filtering.
    if (!set || set->GetDataSetType() != m_errorPlot.dataType) return;
    const int q = m_errorPlot.yQuantity;
    // Quantities 2 to 5 exist once per component: a set with 3 components gives 3 entries,
    // numbered 0 to 2. T and P give one entry whose component stays at the empty default, which
    // Name.504 uses to return no name. The columns are still empty here; the caller calculates
    // them.
    if (q >= 2 && q <= 5) {
        for (int c = 0; c < set->GetNumberOfComponents(); ++c) {
            ErrorPlotEntry e;
            e.component = c;
            e.set = set;
            m_errorPlot.entries.push_back(e);
        }
    } else {
        ErrorPlotEntry e;
        e.set = set;
        m_errorPlot.entries.push_back(e);
    }
}

void FluidPhaseExperiment::RebuildErrorPlotEntries() {
    // Starts from nothing, so the entries follow the order of m_dataSets and every curve is shown
    // again, whatever was hidden before. The order of steps matters: the ranges read the columns,
    // and the columns need the finished entries.
    m_errorPlot.entries.clear();
    for (FluidPhaseDataSet* set : m_dataSets) AddErrorPlotEntries(set);
    for (ErrorPlotEntry& e : m_errorPlot.entries) CalculateErrorPlotEntry(e);
    CalculateErrorPlotRanges();
}

void FluidPhaseExperiment::DataSetTypeChanged(FluidPhaseDataSet* set) {
    auto& entries = m_errorPlot.entries;
    // The set's curves were made under its former type, so they go first in either case. If the
    // new type is the one plotted, the rebuild makes fresh ones; otherwise the set drops out and
    // the remaining curves only need new ranges.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [set](const ErrorPlotEntry& e) { return e.set == set; }),
                  entries.end());
    if (set && set->GetDataSetType() == m_errorPlot.dataType) {
        // The set's entries take its place in list order.
        RebuildErrorPlotEntries();
        return;
    }
    CalculateErrorPlotRanges();
}

void FluidPhaseExperiment::DataSetWasCalculated(FluidPhaseDataSet* set) {
    // Keeps the list of curves and their shown flags and refills the columns only. It is enough as
    // long as neither the sets nor their components changed; otherwise RebuildErrorPlotEntries is
    // needed.
    for (ErrorPlotEntry& e : m_errorPlot.entries)
        if (!set || e.set == set) CalculateErrorPlotEntry(e);
    // Runs over all curves even when one set changed, because that set may have held the old
    // extreme.
    CalculateErrorPlotRanges();
}

void FluidPhaseExperiment::SetErrorPlotDataType(int t) {
    ErrorPlotSettings& s = m_errorPlot;
    if (t == s.dataType) return;
    // The new type is stored before the quantities are tested, and quantities it allows are kept.
    // Going from type 6 with y = 3 and x = 3 to type 2, both tests fail and both become 1,
    // pressure against pressure; going to type 5 instead, both stay 3.
    s.dataType = t;
    if (!YAllowed(t, s.yQuantity)) s.yQuantity = Replacement(t);
    if (!XAllowed(t, s.xQuantity)) s.xQuantity = Replacement(t);
    RebuildErrorPlotEntries();
}

void FluidPhaseExperiment::SetErrorPlotYQuantity(int q) {
    ErrorPlotSettings& s = m_errorPlot;
    if (q == s.yQuantity) return;
    s.yQuantity = q;
    if (!XAllowed(s.dataType, s.xQuantity)) s.xQuantity = Replacement(s.dataType);
    // A rebuild and not just a recalculation, because the number of curves depends on y: changing
    // from T to K turns one curve per set into one per component.
    RebuildErrorPlotEntries();
}

void FluidPhaseExperiment::SetErrorPlotXQuantity(int q) {
    if (q == m_errorPlot.xQuantity) return;
    m_errorPlot.xQuantity = q;
    RebuildErrorPlotEntries();
}

void FluidPhaseExperiment::SetErrorPlotYMode(int m) {
    if (m == m_errorPlot.yMode) return;
    m_errorPlot.yMode = m;
    // The mode changes the y values but not which curves exist, so recalculating all of them
    // suffices and hidden curves stay hidden.
    DataSetWasCalculated(nullptr);
}

void FluidPhaseExperiment::SetErrorPlotComponent(int c) {
    if (c == m_errorPlot.component) return;
    // This component affects the abscissa and its title only; the curves carry their own
    // component. Hence no rebuild.
    m_errorPlot.component = c;
    DataSetWasCalculated(nullptr);
}

bool FluidPhaseExperiment::HasReferenceLine() const {
    const ErrorPlotSettings& s = m_errorPlot;
    // Deviations have the zero line as reference. Calculated values have the diagonal, but only
    // where both axes show the same quantity. Equal numbers mean that just for 0 and 1, as y
    // quantity 2 is the vapour and x quantity 2 the liquid composition.
    if (s.yMode == 1 || s.yMode == 2) return true;
    return s.yMode == 0 && s.xQuantity == s.yQuantity && (s.xQuantity == 0 || s.xQuantity == 1);
}

double FluidPhaseExperiment::ReferenceLine(bool y, int point) const {
    const ErrorPlotSettings& s = m_errorPlot;
    if (!HasReferenceLine() || point < 0 || point > 1) return kEmptyValue;
    // Deviation modes give a horizontal line at 0 across the x range. With x from 300 to 350 the
    // points are (300, 0) and (350, 0). The diagonal below uses the joint range instead: with y
    // from 298 to 352 it runs from (298, 298) to (352, 352).
    if (s.yMode == 1 || s.yMode == 2) {
        if (y) return 0.0;
        return point == 0 ? s.xMin : s.xMax;
    }
    // The diagonal y = x over both ranges.
    return point == 0 ? std::min(s.xMin, s.yMin) : std::max(s.xMax, s.yMax);
}

int FluidPhaseExperiment::ErrorPlotKind(int yQuantity, int xQuantity, int yMode) {
    // Base 8, both axes without unit, stands when either quantity is unknown. The kinds follow
    // PlotTypeEnum without its optimiser plot, so kind k corresponds to plot type k + 1.
    int base = 8;
    const int col = xQuantity == 0 ? 0 : xQuantity == 1 ? 1 : (xQuantity == 2 || xQuantity == 3) ? 2 : -1;
    if (col >= 0) {
        // Rows are the y quantity (T, P, per-component), columns the x quantity (T, P,
        // composition). P against T is row 1, column 0, giving kind 2, which corresponds to
        // PressTempPlot.
        static const int table[3][3] = {{0, 1, 7}, {2, 3, 6}, {4, 5, 8}};
        const int row = yQuantity == 0 ? 0 : yQuantity == 1 ? 1 : (yQuantity >= 2 && yQuantity <= 5) ? 2 : -1;
        if (row >= 0) base = table[row][col];
    }
    // A temperature difference converts between units without the offset a temperature has, so it
    // needs kinds of its own: 0, 1 and 7 become 9, 10 and 11. A pressure deviation keeps its
    // pressure kind. A percent deviation has no unit, so the T and P rows fold onto the unitless
    // one: P against T goes from 2 to 4, T against composition from 7 to 8.
    if (yMode == 1) {
        if (base == 0) return 9;
        if (base == 1) return 10;
        if (base == 7) return 11;
    } else if (yMode == 2) {
        if (base == 0 || base == 2) return 4;
        if (base == 1 || base == 3) return 5;
        if (base == 6 || base == 7) return 8;
    }
    return base;
}

Text FluidPhaseExperiment::ErrorPlotXTitle() const {
    static const char* const keys[] = {"ExpTemperature", "ExpPressure", "ExpLiquidComp", "ExpVapourComp"};
    const int q = m_errorPlot.xQuantity;
    if (q < 0 || q > 3) return Text();
    Text title = FindString(Text(keys[q]));
    // The name is that of the plot-wide component, the same one CalculateErrorPlotEntry uses for
    // the x composition.
    if (q >= 2) title += Text(" ") + ComponentName(m_errorPlot.component);
    return title;
}

Text FluidPhaseExperiment::ErrorPlotYTitle() const {
    static const char* const modes[] = {"Calculated", "Deviation", "%Deviation"};
    // Looked up by the y quantity number. The digits in the keys do not follow that number
    // (quantity 3 uses "YLable4"), so the position in the table decides.
    static const char* const quantities[] = {"Temperature", "Pressure", "YLable0", "YLable4", "YLable2", "YLable3"};
    const int m = m_errorPlot.yMode, q = m_errorPlot.yQuantity;
    if (m < 0 || m > 2 || q < 0 || q > 5) return Text();
    return FindString(Text(modes[m])) + Text(" ") + FindString(Text(quantities[q]));
}

Text FluidPhaseExperiment::ErrorPlotLegend(int e) const {
    const ErrorPlotEntry* entry = Entry(e);
    if (!entry || !entry->set) return Text();
    Text legend = entry->set->GetName();
    const int q = m_errorPlot.yQuantity;
    // Only the per-component quantities have several curves per set, which the set's name alone
    // could not tell apart.
    if (q >= 2 && q <= 5) legend += Text("-") + ComponentName(entry->component);
    return legend;
}

// ---------------------------------------------------------------------------
// Variables

double FluidPhaseExperiment::Value(const VarDescription& vd) {
    // Answers in three stages: the index check, then variables known by name, then those known by
    // type and number. A number that no branch takes falls through to the base class, so each
    // range test must leave foreign numbers alone.
    const int type = vd.Type(), number = vd.Number();
    const int a = vd.Offset(1), b = vd.Offset(2);
    const int nc = PackageComponentCount();
    IPOptimizationInfo* cur = m_currentIPSet;
    auto inMatrix = [nc](int i, int j) { return i >= 0 && j >= 0 && i < nc && j < nc; };
    // An index beyond the components, sets, iterations or plot points has no value.
    if (!plat::HostIndexesHeld(*this, vd)) return plat::kEmptyValue;

    if (vd.VariableIs("IPDisplay")) return m_displayPane;
    // m_track holds X 500 and 501 in places 0 and 1, Y 500 and 501 in places 2 and 3. Specify
    // writes with the same layout.
    if (vd.VariableIs("MatrixTrackX") && (number == 500 || number == 501)) return m_track[number - 500];
    if (vd.VariableIs("MatrixTrackY") && (number == 500 || number == 501)) return m_track[2 + number - 500];
    if (vd.VariableIs("NumIteration") && number == 500) return m_numIteration;
    if (vd.VariableIs("Tolerance") && number == 500) return m_tolerance;

    if (type == kNumber) {
        switch (number) {
            case 500:
                return cur && inMatrix(a, b) ? cur->GetValue(a, b, m_currentPane) : kEmptyValue;
            case 501:
                // The diagonal has no code, as a component is not paired with itself. Without a
                // set the code reads 0, fixed.
                if (a == b) return kEmptyValue;
                if (!cur) return 0.0;
                // The status calls take the pane first and the pair as b, a, whereas GetValue
                // takes a, b and the pane last. Specify uses the same order, so a code written for
                // a pair is read back for that pair; change both or neither.
                return inMatrix(a, b) ? cur->GetStatus(m_currentPane, b, a) : kEmptyValue;
            case 502:
                return m_step;
            case 503:
                return GetProgression(a);
            case 504:
                // The iteration numbers that go with the progression values, counted from 1: index
                // 0 gives 1.
                return a >= 0 && a < GetProgressionCount() ? a + 1.0 : kEmptyValue;
            case 505:
                return CurrentStatus();
            case 506: {
                FluidPhaseDataSet* set = GetDataSet(b);
                if (!set || nc <= 0 || a < 0 || a >= 4 * nc) return kEmptyValue;
                // The first index runs through four blocks of nc components. With nc = 3 and a =
                // 7, r is 2 and c is 1: the average composition deviation of component 1. Name.502
                // labels the rows by the same division, so the order of the four vectors must
                // match its prefixes.
                const int r = a / nc, c = a - r * nc;
                const auto& s = set->GetCompositionErrorStatistics();
                const std::vector<double>* rows[4] = {&s.AverageCompositionError, &s.MaxCompositionError,
                                                      &s.AverageCompositionDev, &s.MaxCompositionDev};
                // A statistics vector may be shorter than the component count, for example before
                // it has been filled; such an entry has no value.
                return c < static_cast<int>(rows[r]->size()) ? (*rows[r])[static_cast<size_t>(c)] : kEmptyValue;
            }
            case 530:
            case 531:
                return HasReferenceLine() ? ReferenceLine(number == 531, a) : kEmptyValue;
            case 550: {
                // Parameter (pane b, row c, column d) of the set at a; a path
                // carries three indexes, so the column rides on the next link.
                IPOptimizationInfo* set = GetIPSet(a);
                const int c = vd.Offset(3);
                const VarDescription* next = vd.GetNextLink();
                const int d = next ? next->Number() : plat::kEmptyInt;
                if (!set || b < 0 || b >= set->Panes() || !inMatrix(c, d)) return kEmptyValue;
                return set->GetValue(c, d, b);
            }
            case 551: {
                if (a < 0 || a >= GetNumberOfIPSets()) return kEmptyValue;
                IPInfo* ip = PackageIPInfo(a);
                if (!ip) return -1.0;
                // The Chien-Null set reports its three coefficient panes aij, bij and cij; the
                // option pane is not counted. A set the package does not give reads -1, unlike an
                // index out of range, which has no value.
                return ip->GetName() == kChienNull ? 3.0 : ip->GetVectorLength();
            }
            default:
                break;
        }
        // Curves 0 to 9 are told apart by the last digit of the number. Unitless x columns sit at
        // 520 to 529 because the low 500s of this type are taken by the cases above; the T and P
        // types have theirs at 500 to 509.
        if (number >= 510 && number <= 519) return EntryPoint(number - 510, true, a);
        if (number >= 520 && number <= 529) return EntryPoint(number - 520, false, a);
    }
    if (type == kTemperature || type == kPressure) {
        double v = kEmptyValue;
        // Separates a known column whose point is empty, which is answered here, from a number
        // this class does not have, which goes on to the base.
        bool known = true;
        if (number >= 500 && number <= 509) {
            v = EntryPoint(number - 500, false, a);
        } else if (number >= 510 && number <= 519) {
            v = EntryPoint(number - 510, true, a);
        } else if (number == 530 || number == 531) {
            v = ReferenceLine(number == 531, a);
        } else {
            known = false;
        }
        if (known) {
            // Temperatures leave in kelvin; the host shows them in Celsius.
            if (type == kTemperature && (IsEmptyValue(v) || v < 0.0)) return kEmptyValue;
            return v;
        }
    }
    // A temperature difference occurs on the y axis only, so this type has no x columns and just
    // the y half of the reference line.
    if (type == kDeltaTemp) {
        if (number >= 510 && number <= 519) return EntryPoint(number - 510, true, a);
        if (number == 531) return HasReferenceLine() ? ReferenceLine(true, a) : kEmptyValue;
    }
    if (vd.Is(kExtraData, 500)) {
        const int t = m_plotType;
        // Reading has a side effect: any plot type other than 0 is remembered. While the optimiser
        // plot (0) is current, the last remembered one is answered, so after error plot 7 the
        // value stays 7. Anything outside 1 to 12, such as NoPlot, reads as 0.
        const int shown = t != 0 ? (m_lastPlotType = t, t) : m_lastPlotType;
        return shown >= 1 && shown <= 12 ? shown : 0.0;
    }
    if (type == kFlag) {
        if (number == 500) return m_dataSets.empty() ? 0.0 : 1.0;
        if (number == 501) {
            const ErrorPlotEntry* e = Entry(a);
            return e ? e->shown : kEmptyValue;
        }
        if (number == 502) return cur && cur->Name() == kChienNull ? 1.0 : kEmptyValue;
    }
    if (type == kEnum) {
        switch (number) {
            case 500:
                // Positions count from 1, as Specify and the choice list do. With no current set
                // nothing matches and the value is empty.
                for (int i = 0; i < GetNumberOfIPSets(); ++i)
                    if (GetIPSet(i) == cur) return i + 1.0;
                return kEmptyValue;
            case 501:
                return m_currentPane;
            case 502:
                return m_errorPlot.dataType;
            case 504:
                return m_errorPlot.yQuantity;
            case 506:
                return m_errorPlot.xQuantity;
            case 507:
                return m_errorPlot.yMode;
            case 509:
                return m_errorPlot.component;
            case 508: {
                if (a == b || !cur || !inMatrix(a, b)) return kEmptyValue;
                const double v = cur->GetValue(a, b, 0);
                return IsEmptyValue(v) ? kEmptyValue : std::trunc(v);
            }
            default:
                break;
        }
    }
    if (type == kOption) {
        if (number == 500 || number == 501) return m_selection[number - 500];
        if (number == 502)
            return ErrorPlotKind(m_errorPlot.yQuantity, m_errorPlot.xQuantity, m_errorPlot.yMode);
        if (number == 600) return cur && cur->IsHeatOfMixing() ? 0.0 : 1.0;
    }
    return Experiment::Value(vd);
}

void FluidPhaseExperiment::Specify(const VarDescription& vd, double value) {
    using regression::ChoiceIn;
    using regression::RefuseValue;
    // Checks the indexes first, then takes variables by name, then by type and number. Every
    // refusal reports itself and returns before anything is stored. Settings that influence the
    // fit end with NewOptimizationRequired, which marks the present result as not optimised; what
    // has no branch here goes to the base class.
    const int type = vd.Type(), number = vd.Number();
    const int a = vd.Offset(1), b = vd.Offset(2);
    FluidPackage* fp = GetFluidPackage();
    ComponentList* list = fp ? fp->CompList() : nullptr;
    const int nc = list ? static_cast<int>(list->NC()) : 0;
    IPOptimizationInfo* cur = m_currentIPSet;
    auto inMatrix = [nc](int i, int j) { return i >= 0 && j >= 0 && i < nc && j < nc; };
    // Every value is checked as the number the host gave before it is
    // converted or stored; a refused one leaves the variable as it was.
    auto choice = [&](int lo, int hi, const char* range, int& n) {
        // Reports the refusal itself when it returns false. The number in n may be used only after
        // it returned true.
        return regression::AcceptChoice(*this, vd, value, lo, hi, range, n);
    };
    int n = 0;
    constexpr int kMaxInt = 2147483647;
    // An index beyond the components, sets or plot curves takes nothing.
    if (!plat::AcceptHostIndexes(*this, vd)) return;
    // A parameter or its code needs a set shown and a pair of the package's components.
    auto pairShown = [&]() {
        if (!cur) {
            RefuseValue(*this, vd, value, "none: no interaction-parameter set is shown (:Enum.500)");
            return false;
        }
        // Passing this test implies nc > 0, hence a package with a component list. Cases 500 and
        // 508 rely on it when they use fp and list without a null test, so call pairShown before
        // touching either.
        if (!inMatrix(a, b)) {
            RefuseValue(*this, vd, value, "an entry i, j of the package's components (its indexes)");
            return false;
        }
        return true;
    };

    if (vd.VariableIs("IPDisplay")) {
        if (!choice(0, kMaxInt, "a whole number from 0", n)) return;
        m_displayPane = n;
        // The option pane of a Chien-Null set does not survive a change of the display pane: the
        // current pane returns to aij.
        if (cur && cur->Name() == kChienNull && m_currentPane == 3) m_currentPane = 0;
        return;
    }
    if ((vd.VariableIs("MatrixTrackX") || vd.VariableIs("MatrixTrackY")) && (number == 500 || number == 501)) {
        // The cell of the parameter matrix the view follows: a component of
        // the package (0 while it has none).
        const int last = std::max(nc - 1, 0);
        // A named string, because its c_str() must stay valid through the call in the next
        // statement.
        const std::string range = "a component index from 0 to " + std::to_string(last);
        if (choice(0, last, range.c_str(), n)) m_track[(vd.VariableIs("MatrixTrackY") ? 2 : 0) + number - 500] = n;
        return;
    }
    if (vd.VariableIs("NumIteration") && number == 500) {
        // The minimiser always completes one iteration.
        if (!choice(1, kMaxInt, "a whole number from 1", n)) return;
        m_numIteration = n;
        NewOptimizationRequired();
        return;
    }
    if (vd.VariableIs("Tolerance") && number == 500) {
        // A relative change: above 0 (0 is never reached) and below 1.
        if (!(std::isfinite(value) && value > 0.0 && value < 1.0)) {
            RefuseValue(*this, vd, value, "above 0 and below 1");
            return;
        }
        m_tolerance = value;
        NewOptimizationRequired();
        return;
    }
    auto parameterInRange = [&]() {
        // The empty value passes, so a parameter can be cleared. NaN and infinities are refused
        // before the magnitude is compared.
        if (IsEmptyValue(value) ||
            (std::isfinite(value) && std::fabs(value) <= regression::kMaxParameterMagnitude))
            return true;
        RefuseValue(*this, vd, value, "a finite number from -1e10 to 1e10");
        return false;
    };
    if (type == kNumber) {
        switch (number) {
            case 500:
                // The pair is tested first and the test stops at the first failure, so the host
                // gets one refusal and not two.
                if (!pairShown() || !parameterInRange()) return;
                // The value is set before the two broadcasts, so that whoever reads the parameter
                // in answer to them finds the new one. The component manager may be missing; the
                // package may not, as pairShown has established.
                cur->SetValue(a, b, m_currentPane, value);
                if (ComponentManager* cm = fp->GetComponentManager()) cm->BroadcastModifiedComponents();
                fp->BroadcastChange(InteractionParameters, nullptr);
                return;
            case 501: {
                if (!pairShown()) return;
                if (!choice(IPOptimizationInfo::Fixed, IPOptimizationInfo::GluedAntisymmetric,
                            "0 fixed, 1 tied symmetric, 2 free or 3 tied antisymmetric", n))
                    return;
                const int k = m_currentPane;
                // A code of 1 ties the pair: setting it, or changing an entry
                // that held it, moves both mirror entries.
                const bool tied = n == 1 || cur->GetStatus(k, b, a) == 1;
                // tied was worked out before this write, because the write overwrites the old code
                // it depends on. Changing a pair from 1 to 2 frees both mirror entries; changing
                // an entry from 0 to 2 touches that entry alone.
                cur->SetStatus(k, b, a, n);
                if (tied) cur->SetStatus(k, a, b, n);
                NewOptimizationRequired();
                return;
            }
            case 502:
                if (!(std::isfinite(value) && value > 0.0)) {
                    RefuseValue(*this, vd, value, "a finite number above 0");
                    return;
                }
                m_step = value;
                NewOptimizationRequired();
                return;
            case 508: {
                if (!pairShown() || !parameterInRange()) return;
                IndexedComponentInfo* ca = (*list)[a];
                IndexedComponentInfo* cb = (*list)[b];
                // The component behind an index may be missing, so each step is tested before
                // IsHenry is asked. The diagonal is refused along with Henry components.
                if (a == b || (ca && ca->GetComponent() && ca->GetComponent()->IsHenry()) ||
                    (cb && cb->GetComponent() && cb->GetComponent()->IsHenry())) {
                    RefuseValue(*this, vd, value, "a pair of two components, neither a Henry component");
                    return;
                }
                cur->SetValue(a, b, cur->Panes() - 1, value);
                fp->BroadcastChange(InteractionParameters, nullptr);
                return;
            }
            default:
                break;
        }
    }
    if (vd.Is(kFlag, 501)) {
        if (a < 0 || a >= static_cast<int>(m_errorPlot.entries.size())) {
            // The refusal carries the index a instead of the given flag, since the index is what
            // does not fit.
            RefuseValue(*this, vd, a, m_errorPlot.entries.empty() ? "no curve at present" : "a curve of the error plot");
            return;
        }
        if (!choice(0, 1, "0 or 1", n)) return;
        m_errorPlot.entries[static_cast<size_t>(a)].shown = n ? 1 : 0;
        // Follows the stored flag onto the curve of the current plot, so the flag must be set
        // first.
        ShowErrorPlotCurve(a);
        return;
    }
    if (type == kEnum) {
        switch (number) {
            case 500: {
                // The empty value clears the choice; any other number must be
                // a set's position.
                if (IsEmptyValue(value)) {
                    m_currentIPSet = nullptr;
                    return;
                }
                const Text range = Text::Format("a set from 1 to %d", GetNumberOfIPSets());
                if (GetNumberOfIPSets() < 1 || !ChoiceIn(value, 1, GetNumberOfIPSets(), n)) {
                    RefuseValue(*this, vd, value, GetNumberOfIPSets() < 1 ? "none: the package has no set" : range.c_str());
                    return;
                }
                // The host counts sets from 1, the list from 0.
                m_currentIPSet = GetIPSet(n - 1);
                return;
            }
            case 501: {
                // The panes the choice list offers: a Chien-Null set also
                // shows its pair types as pane 3.
                const int panes = !cur ? 0 : cur->Name() == kChienNull ? std::max(cur->Panes(), 4) : cur->Panes();
                const Text range = Text::Format("a pane from 0 to %d", panes - 1);
                // With no set shown panes is 0, and the first test refuses any number before a
                // range is considered.
                if (panes < 1 || !ChoiceIn(value, 0, panes - 1, n)) {
                    RefuseValue(*this, vd, value, panes < 1 ? "none: no set is shown" : range.c_str());
                    return;
                }
                m_currentPane = n;
                // Selecting the option pane brings its display pane with it. This is the
                // counterpart of the IPDisplay branch, which leaves the option pane again.
                if (cur && cur->Name() == kChienNull && n == 3) m_displayPane = 2;
                return;
            }
            case 502:
                if (choice(FluidPhaseDataSet::TXConstantP, FluidPhaseDataSet::TXXY, "a data type from 0 to 13", n))
                    SetErrorPlotDataType(n);
                return;
            case 504:
                if (choice(0, 5, "a quantity from 0 to 5", n)) SetErrorPlotYQuantity(n);
                return;
            case 506:
                if (choice(0, 3, "a quantity from 0 to 3", n)) SetErrorPlotXQuantity(n);
                return;
            case 507:
                if (choice(0, 2, "0 calculated value, 1 deviation or 2 percent deviation", n))
                    SetErrorPlotYMode(n);
                return;
            case 509: {
                const Text range = Text::Format("a component from 0 to %d", nc - 1);
                if (nc < 1 || !ChoiceIn(value, 0, nc - 1, n)) {
                    RefuseValue(*this, vd, value, nc < 1 ? "none: the package has no component" : range.c_str());
                    return;
                }
                SetErrorPlotComponent(n);
                return;
            }
            default:
                break;
        }
    }
    if (type == kOption && (number == 500 || number == 501)) {
        // The lower limit is -2147483647, so the number fits the 32-bit field with its sign either
        // way.
        if (choice(-kMaxInt, kMaxInt, "a whole number", n)) m_selection[number - 500] = n;
        return;
    }
    Experiment::Specify(vd, value);
}

Text FluidPhaseExperiment::TextValue(const VarDescription& vd) {
    const int number = vd.Number(), a = vd.Offset(1);
    const int nc = PackageComponentCount();
    if (vd.VariableIs("Selected") && number == 200) return ComponentName(a);
    if (vd.VariableIs("LegendItem") && number >= 500 && number <= 509) return ErrorPlotLegend(number - 500);
    if (vd.VariableIs("xtitle") && number == 500) return ErrorPlotXTitle();
    if (vd.VariableIs("ytitle") && number == 500) return ErrorPlotYTitle();
    if (vd.VariableIs("Name")) {
        switch (number) {
            case 500:
                return GetName();
            case 501:
                return ErrorText();
            case 502: {
                static const char* const prefixes[] = {"AvePrefix", "MaxPrefix", "AveDevPrefix", "MaxDevPrefix"};
                // The same four blocks of nc as Number.506: with nc = 3, a = 7 takes prefix 2, the
                // average deviation, and the name of component 1. The test on nc also guards the
                // division.
                if (nc <= 0 || a < 0 || a >= 4 * nc) return Text();
                return FindString(Text(prefixes[a / nc])) + ComponentName(a % nc);
            }
            case 503: {
                FluidPhaseDataSet* set = GetDataSet(a);
                return set ? set->GetName() : Text();
            }
            case 504: {
                const ErrorPlotEntry* e = Entry(a);
                return e && e->component != plat::kEmptyInt ? ComponentName(e->component) : Text();
            }
            case 505: {
                const ErrorPlotEntry* e = Entry(a);
                return e && e->set ? e->set->GetName() : Text();
            }
            case 506: {
                // PackageIPInfo does not check its index, so it has to be checked here.
                if (a < 0 || a >= GetNumberOfIPSets()) return Text();
                IPInfo* ip = PackageIPInfo(a);
                return ip ? ip->GetName() : Text();
            }
            default:
                break;
        }
    }
    return Experiment::TextValue(vd);
}

void FluidPhaseExperiment::Dimensions(const VarDescription& vd, DimInfo& dims) {
    // Tells the host how many indexes a variable has and how far each runs. The bounds must agree
    // with what Value and TextValue accept: a smaller one hides entries, a larger one yields empty
    // values. A new indexed variable needs a branch here as well.
    const int type = vd.Type(), number = vd.Number();
    const int nc = PackageComponentCount();
    const int entries = static_cast<int>(m_errorPlot.entries.size());
    if (vd.ObjectIs(FluidPhaseDataSetObject) && number == 500) {
        dims.AddDim(GetNumberOfDataSets());
        return;
    }
    if (vd.Is(kFlag, 501)) {
        dims.AddDim(entries);
        return;
    }
    if (vd.VariableIs("Name") && number >= 502 && number <= 505) {
        // Name.502 has a row per component in each of the four statistics, 503 one per data set,
        // and 504 and 505 one per curve.
        dims.AddDim(number == 502 ? 4 * nc : number == 503 ? GetNumberOfDataSets() : entries);
        return;
    }
    if ((type == kNumber && (number == 500 || number == 501 || number == 508 || number == 550)) ||
        vd.Is(kEnum, 508)) {
        dims.AddDim(0, nc > 0 ? nc - 1 : 0);
        dims.AddDim(0, nc > 0 ? nc - 1 : 0);
        return;
    }
    if (type == kNumber && (number == 503 || number == 504)) {
        dims.AddDim(GetProgressionCount());
        return;
    }
    if (vd.Is(kNumber, 506)) {
        dims.AddDim(4 * nc);
        dims.AddDim(GetNumberOfDataSets());
        return;
    }
    // The error-plot columns of entry number % 10, as Value reads them.
    if ((type == kNumber && number >= 510 && number <= 529) ||
        ((type == kTemperature || type == kPressure) && number >= 500 && number <= 519) ||
        (type == kDeltaTemp && number >= 510 && number <= 519)) {
        // The last digit is the curve, so 517 and 527 both ask for curve 7. The x column's length
        // serves for y too, as both are filled to the same number of points. A curve that does not
        // exist has length 0.
        const ErrorPlotEntry* entry = Entry(number % 10);
        dims.AddDim(entry ? static_cast<int>(entry->x.size()) : 0);
        return;
    }
    if ((type == kNumber || type == kTemperature || type == kPressure || type == kDeltaTemp) &&
        (number == 530 || number == 531)) {
        dims.AddDim(HasReferenceLine() ? 2 : 0);
        return;
    }
    if (vd.VariableIs("Selected") && number == 200) {
        dims.AddDim(nc);
        return;
    }
    Experiment::Dimensions(vd, dims);
}

VarEnumInfo* FluidPhaseExperiment::GetEnumInfo(VariableNameInfo& info) {
    if (info.Type() != kEnum) return Experiment::GetEnumInfo(info);
    const int number = info.Number();
    if (number != 500 && number != 501 && number != 504 && number != 506 && number != 508 && number != 509)
        return Experiment::GetEnumInfo(info);
    IPOptimizationInfo* cur = m_currentIPSet;
    // Leaves to the base what cannot be answered without a set; case 501 below uses cur without
    // testing it again.
    if (number == 501 && !cur) return Experiment::GetEnumInfo(info);
    if (number == 504 || number == 506) {
        // The choices for the y and x quantities are kept under other variable names, 503 and 505,
        // so the question is passed to Viewable under those.
        VariableNameInfo host = GetVarInfo(Text(number == 504 ? ":Enum.503" : ":Enum.505"));
        return Viewable::GetEnumInfo(host);
    }
    // The list belongs to the plot objects and is handed out by address, so the caller does not
    // own it.
    VarEnumInfo& e = Plots().Enumeration();
    switch (number) {
        case 500:
            for (int i = 0; i < GetNumberOfIPSets(); ++i) e.AddEntry(i + 1, GetIPSet(i)->Name());
            break;
        case 501:
            if (cur->Name() == kChienNull) {
                // The four entries are offered whatever Panes() says, which is why Specify accepts
                // at least four panes for this set.
                const char* const cn[] = {"aij", "bij", "cij", "option"};
                for (int k = 0; k < 4; ++k) e.AddEntry(k, Text(cn[k]));
            } else {
                for (int k = 0; k < cur->Panes() && k < 15; ++k) e.AddEntry(k, Text(kPaneLabels[k]));
            }
            break;
        case 508:
            for (int k = 0; k < 8; ++k) e.AddEntry(k, Text(kChienNullPairs[k]));
            break;
        case 509:
            // The component matters only when the x axis is a composition; for T and P the list
            // stays empty.
            if (m_errorPlot.xQuantity == 2 || m_errorPlot.xQuantity == 3)
                for (int c = 0; c < PackageComponentCount(); ++c) e.AddEntry(c, ComponentName(c));
            break;
        default:
            break;
    }
    return &e;
}

// ---------------------------------------------------------------------------
// Attached objects

Viewable* FluidPhaseExperiment::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    if (vd.ObjectIs(FluidPhaseDataSetObject) && (vd.Number() == 500 || vd.Number() == 501)) {
        // Number 500 names a set by its position, 501 whichever set is current at the time. A
        // longer path is handed to the set, so that its own objects can be reached through the
        // experiment.
        FluidPhaseDataSet* set = vd.Number() == 500 ? GetDataSet(vd.Offset(1)) : m_currentDataSet;
        if (set && vd.GetNextLink()) return set->AttachedObject(*vd.GetNextLink());
        return set;
    }
    return Experiment::AttachedObject(vd);
}

bool FluidPhaseExperiment::AttachObject(Viewable* obj, const VarDescription& vd) {
    if (vd.ObjectIs(FluidPhaseDataSetObject) && vd.Number() == 501) {
        // Only a set held in the list can become current; anything else is refused and the current
        // one stays.
        const auto it = std::find(m_dataSets.begin(), m_dataSets.end(), obj);
        if (it == m_dataSets.end()) return false;
        m_currentDataSet = *it;
        return true;
    }
    return Experiment::AttachObject(obj, vd);
}

Text FluidPhaseExperiment::AttachedName(Viewable* obj) {
    for (int i = 0; i < GetNumberOfDataSets(); ++i) {
        FluidPhaseDataSet* set = GetDataSet(i);
        if (set != obj) continue;
        // The current set is named by 501, which moves with the selection; the others by position.
        // The second set, when not current, becomes "FluidPhaseDataSet.500.1" followed by its name
        // in brackets.
        if (set == m_currentDataSet) return Text::Format("FluidPhaseDataSet.501(%s)", set->GetName().c_str());
        return Text::Format("FluidPhaseDataSet.500.%d(%s)", i, set->GetName().c_str());
    }
    return Experiment::AttachedName(obj);
}

void FluidPhaseExperiment::GetAttachableObjects(const VarDescription& vd, AttachableObjects& list) {
    if (vd.Number() == 200) {
        // The objects on offer for 200 come from the case's fluid package manager. Without one the
        // base class answers.
        if (Viewable* manager = CaseFluidPackageManager(OwnerDocument())) {
            manager->GetAttachableObjects(vd, list);
            return;
        }
    }
    Experiment::GetAttachableObjects(vd, list);
}

// ---------------------------------------------------------------------------
// Commands

bool FluidPhaseExperiment::HostMessage(const Text& text) {
    // True means the command was recognised, even when the user declined or there was nothing to
    // act on. False lets Message try the imports and then its base.
    if (text == "AddDS") {
        // A data set is measured on the package's components: without a
        // package it could hold no point.
        if (!GetFluidPackage()) {
            ErrorMsg("NoFluidPackage");
            return true;
        }
        FluidPhaseDataSet* set = AddDataSet();
        // The new set may bring curves of its own, so the entries are rebuilt before its view
        // opens.
        RebuildErrorPlotEntries();
        if (set) set->Message(Text("view"));
        return true;
    }
    if (text == "EditDS") {
        if (m_currentDataSet) m_currentDataSet->Message(Text("view"));
        return true;
    }
    if (text == "DeleteDS") {
        if (m_currentDataSet && ResponseMsg("ConfirmDeleteDataSet", 2) == 1) {
            // The deletion takes the set's curves out and moves m_currentDataSet on, so the ranges
            // and the shown plot have to be brought up to date after it.
            DeleteDataSet(m_currentDataSet);
            CalculateErrorPlotRanges();
            // The shown plot loses the set's curves.
            if (TwoDimPlot* plot = GetCurrentPlot(m_plotType)) AddPlotDataset(plot);
        }
        return true;
    }
    if (text == "CalculateConsistency") {
        CalculateConsistency();
        return true;
    }
    if (text == "Run") {
        // The error statistics are renewed only after a successful run and for the sets that took
        // part. The plot columns below are refreshed either way, so they match what the sets hold
        // now.
        if (Execute())
            for (FluidPhaseDataSet* set : m_dataSets)
                if (set->IsActiveInOptimization()) set->CalculateErrorStatistics();
        DataSetWasCalculated(nullptr);
        return true;
    }
    if (text == "Calculate") {
        // Evaluates every set, active or not, with the present parameters and without fitting.
        // Each set is calculated before its statistics, and the curves come last because they read
        // the calculated values.
        for (FluidPhaseDataSet* set : m_dataSets) {
            set->Calculate();
            set->CalculateErrorStatistics();
        }
        DataSetWasCalculated(nullptr);
        return true;
    }
    if (text == "OpenPage") {
        Viewable::Message(Text("ViewCompact DefaultView 0"));
        return true;
    }
    if (text == "Delete") {
        // Goes straight to Viewable, because the experiment's own Message would lead back here and
        // ask again. Nothing touches a member after the call, which matters as the object is being
        // deleted; keep it that way.
        if (ResponseMsg("ConfirmDeleteFluidPhaseEx", 2) == 1) Viewable::Message(Text("Delete"));
        return true;
    }
    return false;
}
