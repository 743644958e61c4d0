// The host face of a fluid-phase data set: the point tables and settings the
// host reads and writes, the column titles, labels and legends, the choice
// list of objective functions, the commands, and the error statistics of a
// calculated set. Temperatures are kelvin here; the host shows them in
// degrees Celsius (a stored temperature below 0 K reads as the empty value).
#include <cmath>
#include <limits>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/Messages.h"
#include "nexum/UnitConv.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/ErrorPropagation.h"
#include "regression/FluidPhaseDataSetPlots.h"
#include "regression/Herrington.h"
#include "regression/RefusedValue.h"

namespace {

using F = FluidPhaseDataSet;
constexpr double kEmpty = F::kEmpty;

// Host type codes of the set's variables.
constexpr int kTemperature = 1, kPressure = 2, kMolarEnergy = 7, kMoleFraction = 9, kNumber = 100,
              kFlag = 104, kChoice = 105, kCode = 107, kMassEnergy = 1018, kDeltaP = 1503, kDeltaT = 1517,
              kCell = 1519, kPercent = 1526;

using plat::IsEmptyValue;
// Most points a model curve may have: a curve is drawn, not tabulated.
constexpr int kMaxCurvePoints = 10000;
// Largest temperature step or error (K) the error propagation takes.
constexpr double kMaxErrorPropagationK = 100.0;
// A stored temperature as the host reads it: below 0 K (the empty value
// included) it is not known.
double Kelvin(double T) {
    return T >= 0.0 ? T : kEmpty;
}
Text Key(const char* key) {
    return FindString(Text(key));
}
// A key's text joined with a blank to a name.
Text Join(const char* key, const Text& name) {
    return Key(key) + " " + name;
}
// The key of a fraction in a composition basis: prefix + Mole/Mass/Volume + "Fraction".
const char* FractionKey(int basis, const char* const keys[3]) {
    return basis >= 0 && basis <= 2 ? keys[basis] : nullptr;
}

// Point tables: first column of the component blocks and the number of columns.
bool IsPointTable(int t) {
    return (t >= 300 && t <= 309) || t == 321 || t == 325 || t == 326 || t == 330 || t == 331;
}
bool IsEditableTable(int t) {
    return t >= 300 && t <= 309;
}
int TableColumns(int t, int n) {
    switch (t) {
        case 300:
        case 308:
        case 321:
            return n + 4;
        case 301:
        case 302:
        case 305:
            return 2 * n + 4;
        case 303:
        case 304:
            return 4;
        case 306:
            return 5;
        case 307:
            return n + 5;
        case 309:
        case 330:
        case 331:
            return 3 * n + 4;
        case 325:
        case 326:
            return 3 * n + 5;
        default:
            return 0;
    }
}
int TableBlocks(int t) {
    switch (t) {
        case 300:
        case 307:
        case 308:
        case 321:
            return 1;
        case 301:
        case 302:
        case 305:
            return 2;
        case 309:
        case 325:
        case 326:
        case 330:
        case 331:
            return 3;
        default:
            return 0;
    }
}

// The host's list of data types, in its order: data type -> position.
int DataTypePosition(int t) {
    static const int order[] = {F::PXYConstantT, F::TXYConstantP, F::TPXY,           F::TXConstantP,
                                F::TYConstantP,  F::PXConstantT,  F::PYConstantT,    F::TPX,
                                F::TXX,          F::Gamma,        F::SolubilityData, F::ExcessEnthalpyData,
                                F::TXXY};
    for (int k = 0; k < static_cast<int>(sizeof order / sizeof order[0]); ++k)
        if (order[k] == t) return k;
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Error statistics

double FluidPhaseDataSet::Difference(double calculated, double experimental) {
    return IsEmptyValue(calculated) || IsEmptyValue(experimental) ? kEmpty : calculated - experimental;
}

double FluidPhaseDataSet::PercentageError(double calculated, double experimental) {
    if (std::fabs(calculated) < 1e-14 && std::fabs(experimental) < 1e-14) return 0.0;
    if (IsEmptyValue(calculated) || IsEmptyValue(experimental) || experimental == 0.0) return kEmpty;
    return (calculated - experimental) / experimental * 100.0;
}

void FluidPhaseDataSet::AverageAndMaximum(const std::vector<double>& values, double& mean, double& extreme,
                                          int32_t& point) {
    // Points without a value (failed flashes, missing data) take no part:
    // counting them in the mean would make a poor fit look better.
    double sum = 0.0;
    int present = 0;
    extreme = 0.0;
    point = kEmptyInt;
    for (size_t k = 0; k < values.size(); ++k) {
        const double v = values[k];
        if (IsEmptyValue(v)) continue;
        ++present;
        sum += std::fabs(v);
        if (std::fabs(v) > std::fabs(extreme)) {
            extreme = v;
            point = static_cast<int32_t>(k) + 1;
        }
    }
    if (present == 0) {
        mean = kEmpty;
        extreme = kEmpty;
        return;
    }
    mean = sum / present;
}

void FluidPhaseDataSet::InitializeCompositionErrorStatistics() {
    const size_t n = m_nc > 0 ? static_cast<size_t>(m_nc) : 0;
    CompositionErrorStatistics& s = m_errorStatistics;
    for (std::vector<double>* a :
         {&s.AverageCompositionError, &s.MaxCompositionError, &s.AverageCompositionDev, &s.MaxCompositionDev})
        a->assign(n, kEmpty);
}

// The main quantity: the temperature of isobaric and T-varying kinds, the
// pressure of isothermal ones, the molar excess enthalpy.
FluidPhaseDataSet::ErrorQuantity FluidPhaseDataSet::MainQuantity() const {
    switch (m_dataType) {
        case TXConstantP:
        case TYConstantP:
        case TPX:
        case TXYConstantP:
        case TPXY:
        case TXXY:
            return ErrorQuantity::Temperature;
        case PXConstantT:
        case PYConstantT:
        case PXYConstantT:
            return ErrorQuantity::Pressure;
        case ExcessEnthalpyData:
            return ErrorQuantity::ExcessEnthalpy;
        case TXX:
        case Gamma:
        case SolubilityData:
            return ErrorQuantity::None;
        default:
            return ErrorQuantity::NoKind;
    }
}

// Per component: vapour fractions of VLE kinds, separation factors of
// liquid-liquid sets, activity coefficients, the solubility.
FluidPhaseDataSet::ErrorQuantity FluidPhaseDataSet::ComponentQuantity() const {
    switch (m_dataType) {
        case PXYConstantT:
        case TXYConstantP:
        case TPXY:
        case TXXY:
            return ErrorQuantity::Vapour;
        case TXX:
            return ErrorQuantity::SeparationFactor;
        case Gamma:
            return ErrorQuantity::ActivityCoefficient;
        case SolubilityData:
            return ErrorQuantity::Solubility;
        case NoDataKind:
            return ErrorQuantity::NoKind;
        default:
            return ErrorQuantity::None;
    }
}

void FluidPhaseDataSet::CalculateErrorStatistics() {
    const int m = GetNumberOfPoints(), n = m_nc;
    if (m == 0 || n <= 0) return;
    CompositionErrorStatistics& s = m_errorStatistics;
    std::vector<double> e(static_cast<size_t>(m)), d(static_cast<size_t>(m));
    auto summarise = [&](double& meanError, double& maxError, int32_t* maxPoint, double& meanDev,
                         double& maxDev) {
        int32_t at = kEmptyInt, unused = kEmptyInt;
        AverageAndMaximum(e, meanError, maxError, at);
        if (maxPoint) *maxPoint = at;
        AverageAndMaximum(d, meanDev, maxDev, unused);
    };

    const ErrorQuantity main = MainQuantity();
    if (main != ErrorQuantity::NoKind && main != ErrorQuantity::None) {
        for (int p = 0; p < m; ++p) {
            double calc = kEmpty, exp = kEmpty;
            if (main == ErrorQuantity::Temperature)
                calc = GetCalculatedTemperature(p), exp = GetTemperature(p);
            if (main == ErrorQuantity::Pressure) calc = GetCalculatedPressure(p), exp = GetPressure(p);
            if (main == ErrorQuantity::ExcessEnthalpy)
                calc = GetCalculatedExcessEnthalpy(p), exp = GetExcessEnthalpy(p);
            e[static_cast<size_t>(p)] = PercentageError(calc, exp);
            d[static_cast<size_t>(p)] = Difference(calc, exp);
        }
        summarise(s.AverageError, s.MaxError, &s.MaxErrorPoint, s.AverageDeviation, s.MaxDeviation);
    }

    const ErrorQuantity q = ComponentQuantity();
    if (q == ErrorQuantity::NoKind || q == ErrorQuantity::None) return;
    InitializeCompositionErrorStatistics();
    for (int c = 0; c < n; ++c) {
        for (int p = 0; p < m; ++p) {
            double calc = kEmpty, exp = kEmpty;
            switch (q) {
                case ErrorQuantity::SeparationFactor:
                    calc = GetCalculatedSeparationFactor(p, c), exp = GetExperimentalSeparationFactor(p, c);
                    break;
                case ErrorQuantity::ActivityCoefficient:
                    calc = GetCalculatedActivityCoefficient(p, c),
                    exp = GetExperimentalActivityCoefficient(p, c);
                    break;
                case ErrorQuantity::Solubility:
                    calc = GetCalculatedSolubility12(p), exp = GetSolubility12(p);
                    break;
                default:
                    calc = GetCalculatedVapour(p, c), exp = GetVapour(p, c);
                    break;
            }
            e[static_cast<size_t>(p)] = PercentageError(calc, exp);
            d[static_cast<size_t>(p)] = Difference(calc, exp);
        }
        const size_t C = static_cast<size_t>(c);
        summarise(s.AverageCompositionError[C], s.MaxCompositionError[C], nullptr, s.AverageCompositionDev[C],
                  s.MaxCompositionDev[C]);
    }
}

namespace {
double Entry(const std::vector<double>& a, int c) {
    return c >= 0 && c < static_cast<int>(a.size()) ? a[static_cast<size_t>(c)] : kEmpty;
}
}  // namespace

double FluidPhaseDataSet::GetAverageCompositionError(int c) const {
    return Entry(m_errorStatistics.AverageCompositionError, c);
}
double FluidPhaseDataSet::GetMaxCompositionError(int c) const {
    return Entry(m_errorStatistics.MaxCompositionError, c);
}
double FluidPhaseDataSet::GetAverageCompositionDev(int c) const {
    return Entry(m_errorStatistics.AverageCompositionDev, c);
}
double FluidPhaseDataSet::GetMaxCompositionDev(int c) const {
    return Entry(m_errorStatistics.MaxCompositionDev, c);
}

// ---------------------------------------------------------------------------
// The error propagation and the consistency test as the host face shows them

double FluidPhaseDataSet::ErrorPropagationSetting(int which) const {
    const ErrorPropagation& ep = *m_errorPropagation;
    switch (which) {
        case 0: return ep.GetTemperatureStep();
        case 1: return ep.GetCompositionStep();
        case 2: return ep.GetTemperatureError();
        case 3: return ep.GetCompositionError();
        default: return kEmpty;
    }
}
bool FluidPhaseDataSet::SetErrorPropagationSetting(int which, double value) {
    ErrorPropagation& ep = *m_errorPropagation;
    switch (which) {
        case 0: ep.SetTemperatureStep(value); return true;
        case 1: ep.SetCompositionStep(value); return true;
        case 2: ep.SetTemperatureError(value); return true;
        case 3: ep.SetCompositionError(value); return true;
        default: return false;
    }
}
// Quantity 1 to 6 are the six tables of the report: calculated bubble
// points, absolute errors, residuals, dY/dT, dY/dx, and dP/dT with dP/dx.
double FluidPhaseDataSet::ErrorPropagationResult(int quantity, int point, int column) const {
    const ErrorPropagation& ep = *m_errorPropagation;
    if (!ep.IsCalculated() || point < 0 || point >= ep.NumberOfPoints() || column < 0) return kEmpty;
    const int j = column - 1;
    if (j >= ep.NumberOfComponents()) return kEmpty;
    switch (quantity) {
        case 1: return column == 0 ? ep.CalculatedPressure(point) : ep.CalculatedVapour(point, j);
        case 2: return column == 0 ? ep.AbsErrP(point) : ep.AbsErrY(point, j);
        case 3: return column == 0 ? ep.DeltaP(point) : ep.DeltaY(point, j);
        case 4: return column == 0 ? ep.ExperimentalTemperature(point) : ep.dYdT(point, j);
        case 5: return column == 0 ? ep.ExperimentalTemperature(point) : ep.dYdx(point, j);
        case 6: return column == 0 ? ep.dPdT(point) : ep.dPdx(point, j);
        default: return kEmpty;
    }
}
int FluidPhaseDataSet::NumberOfQuantiles() const {
    return m_errorPropagation->NumberOfQuantiles();
}
// Column 0 the quantile, 1 the pressure error, 2 to n+1 the vapour error of
// each component, n+2 the number of points used.
double FluidPhaseDataSet::QuantileValue(int quantile, int column) const {
    const ErrorQuantile* e = m_errorPropagation->Quantile(quantile);
    if (!e || column < 0) return kEmpty;
    if (column == 0) return e->Q;
    const int n = m_nc;
    if (column == 1) return GetQuantilePressureError(quantile);
    if (column <= n + 1) return GetQuantileVapourError(quantile, column - 2);
    if (column == n + 2) return GetQuantileNumberOfPoints(quantile);
    return kEmpty;
}
bool FluidPhaseDataSet::SetQuantile(double q, int row) {
    m_errorPropagation->SetQuantile(q, row);
    return true;
}
double FluidPhaseDataSet::HerringtonValue(int which) const {
    const Herrington* h = GetHerrington();
    if (!h) return kEmpty;
    return which == 0 ? h->GetJ() : which == 1 ? h->GetD() : kEmpty;
}
Text FluidPhaseDataSet::HerringtonText() const {
    const Herrington* h = GetHerrington();
    return h ? h->ResultText() : Text();
}

// ---------------------------------------------------------------------------
// Variables

int FluidPhaseDataSet::BlockPhase(int table, int block) const {
    switch (table) {
        case 300:
        case 307:
            return block == 1 ? LightLiquidPhase : -1;
        case 308:
            return block == 1 ? VapourPhase : -1;
        case 301:
            return block == 1 ? LightLiquidPhase : block == 2 ? VapourPhase : -1;
        case 302:
            return block == 1 ? LightLiquidPhase : block == 2 ? HeavyLiquidPhase : -1;
        case 305:
            return block == 1 ? LightLiquidPhase : -1;
        case 309:
            return block == 1   ? LightLiquidPhase
                   : block == 2 ? HeavyLiquidPhase
                   : block == 3 ? VapourPhase
                                : -1;
        default:
            return -1;
    }
}

int FluidPhaseDataSet::PlotKindCode() const {
    if (m_curvePlotSelection == 1) return 20;
    if (m_curvePlotSelection == 2) return 21;
    if (m_dataType == TXX) return m_nc == 2 ? 7 : m_nc == 3 ? m_curves.TernaryPlotKind : 22;
    return m_dataType;
}

double FluidPhaseDataSet::TableValue(const VarDescription& vd, bool& handled) {
    handled = true;
    const int table = vd.Number(), c = vd.Offset(1), r = vd.Offset(2), n = m_nc;
    const FluidPhaseDataSetRow* row = Row(r);

    if (IsPointTable(table)) {
        if (c < 0 || c >= TableColumns(table, n)) {
            handled = false;
            return kEmpty;
        }
        if (!row) return kEmpty;  // the empty line and beyond
        switch (c) {
            case 0:
                return r + 1;
            case 1:
                return row->PointWeight;
            case 2:
                return row->Pressure;
            case 3:
                return Kelvin(row->Temperature);
            default:
                break;
        }
        if (table == 306) return row->Solubility12;
        if (table == 307 && c == n + 4) return row->DisplayExcessEnthalpy;
        if ((table == 325 || table == 326) && c == 3 * n + 4) return row->PointObjectiveFunction;
        if (n <= 0) return kEmpty;
        const int block = (c - 4) / n + 1, i = (c - 4) % n;
        const int phase = BlockPhase(table, block);
        if (phase >= 0) return GetDisplayComposition(r, i, phase);
        if (table == 305) return GetExperimentalActivityCoefficient(r, i);
        if (table == 321) {
            std::vector<double> shown(row->CalculatedVapour.size(), kEmpty);
            LoadDisplayCompositions(shown, row->CalculatedVapour);
            return Difference(i < static_cast<int>(shown.size()) ? shown[static_cast<size_t>(i)] : kEmpty,
                              GetDisplayComposition(r, i, VapourPhase));
        }
        double exp = kEmpty, calc = kEmpty;
        switch (table) {
            case 325:
                exp = GetExperimentalActivityCoefficient(r, i), calc = GetCalculatedActivityCoefficient(r, i);
                break;
            case 326:
                exp = GetExperimentalSeparationFactor(r, i), calc = GetCalculatedSeparationFactor(r, i);
                break;
            case 330:
                exp = GetExperimentalKFactor(r, i), calc = GetCalculatedKFactor(r, i);
                break;
            case 331:
                exp = GetExperimentalRelativeVolatility(r, i), calc = GetCalculatedRelativeVolatility(r, i);
                break;
            default:
                return kEmpty;
        }
        return block == 1 ? exp : block == 2 ? calc : Difference(calc, exp);
    }

    switch (table) {
        case 310:
            if (c < 0 || c >= 2 * n + 3) break;
            if (!row) return kEmpty;
            if (c == 0) return r + 1;
            if (c == 1) return row->PressureStandardDeviation;
            if (c == 2) return row->TemperatureStandardDeviation;
            if (c < n + 3) return GetLightLiquidStandardDeviation(r, c - 3);
            return GetVapourStandardDeviation(r, c - n - 3);
        case 327:
        case 328:
        case 329: {
            // First offset = point.
            const FluidPhaseDataSetRow* pt = Row(c);
            if (!pt) return kEmpty;
            const double calc = DisplayExcessEnthalpyOf(*pt, pt->CalculatedExcessEnthalpy);
            if (table == 327) return pt->DisplayExcessEnthalpy;
            if (table == 328) return calc;
            return Difference(calc, pt->DisplayExcessEnthalpy);
        }
        case 350:
            return DataTypePosition(m_dataType);
        case 360: {
            const int q = m_errorPropagationQuantity;
            if (q < 1 || q > 6) break;
            if (c < 0 || c >= n + 2 || !row) return kEmpty;
            if (c == 0) return r + 1;
            return ErrorPropagationResult(q, r, c - 1);
        }
        case 361:
            if (c < 0 || c >= n + 3 || r < 0 || r >= NumberOfQuantiles()) return kEmpty;
            return QuantileValue(r, c);
        case 362: {
            // Offsets: quantity 0-5, column, point.
            const int q = vd.Offset(1), col = vd.Offset(2), p = vd.Offset(3);
            if (q < 0 || q > 5 || col < 0 || col >= n + 2 || !Row(p)) return kEmpty;
            if (col == 0) return p + 1;
            return ErrorPropagationResult(q + 1, p, col - 1);
        }
        case 380:
        case 381:
        case 382:
        case 383: {
            const int slot = m_curves.TernarySlot[table >= 382 ? 1 : 0];
            return GetDisplayComposition(c, slot, table % 2 == 0 ? LightLiquidPhase : HeavyLiquidPhase);
        }
        case 390:
            if (m_curvePlotSelection == 0) return m_curves.CurveY(c, 0);
            if (m_curvePlotSelection == 2) return m_curves.CurveY(c, 1);
            break;
        default:
            break;
    }
    handled = false;
    return kEmpty;
}

double FluidPhaseDataSet::HostValue(const VarDescription& vd, bool& handled) {
    handled = true;
    const int type = vd.Type(), number = vd.Number(), p = vd.Offset(1);
    const int sel = m_curvePlotSelection;
    ModelCurves& mc = m_curves;
    switch (type) {
        case kCode:
            switch (number) {
                case 300:
                    return m_basis;
                case 301:
                    return m_dataType;
                case 302:
                case 304:
                    return m_viewPage;
                case 303:
                    return m_errorPropagationQuantity;
                case 340:
                    return mc.Basis;
                case 341:
                    return m_curvePlotSelection;
                case 342:
                    return PlotKindCode();
                case 343:
                    return mc.TernaryPlotKind;
                default:
                    break;
            }
            break;
        case kChoice:
            if (number == 301) return m_ofType;
            if (number == 302) return mc.TernaryCalculationType;
            if (number == 303) return p + 1;
            break;
        case kFlag:
            switch (number) {
                case 300:
                    return m_active;
                case 301:
                    return m_autoUpdateCurves;
                case 302:
                    return m_errorPropagation->IsCalculated() ? 1.0 : 0.0;
                case 340:
                    return mc.ShowPoints;
                case 341:
                    return mc.ShowCurves;
                default:
                    break;
            }
            break;
        case kNumber:
            switch (number) {
                case 300:
                    return m_weight;
                case 301:
                    return Row(p) ? p + 1 : kEmpty;
                case 302:
                    return GetPointWeight(p);
                case 303:
                    return GetPointObjectiveFunction(p);
                case 304:
                    return HerringtonValue(0);
                case 305:
                    return HerringtonValue(1);
                case 306:
                    return m_errorStatus;
                case 307:
                    return m_nc;
                case 310:
                    return m_errorStatistics.AverageError;
                case 311:
                    return m_errorStatistics.MaxError;
                case 312:
                    return m_errorStatistics.MaxErrorPoint;
                case 313:
                    return m_errorStatistics.AverageDeviation;
                case 314:
                    return m_errorStatistics.MaxDeviation;
                case 340:
                    return mc.NumberOfPoints;
                case 341:
                    return mc.ExperimentalX(p, 0);
                case 345:
                    return mc.ExperimentalX(p, 2);
                case 342:
                    return mc.ExperimentalY(p, 0);
                case 346:
                    return mc.ExperimentalY(p, 2);
                case 343:
                case 374:
                    return mc.CurveX(p, 0);
                case 347:
                    return mc.CurveX(p, 2);
                case 344:
                case 375:
                    return mc.CurveY(p, 0);
                case 348:
                    return mc.CurveY(p, 2);
                case 349:
                    return GetSolubility12(p);
                // The diagonal of the x-y diagrams.
                case 350:
                    return p < 0 ? kEmpty : p < 49 ? p / 50.0 : 1.0;
                case 351:
                    return GetCalculatedSolubility12(p);
                case 360:
                    return ErrorPropagationSetting(1);
                case 361:
                    return ErrorPropagationSetting(3);
                case 362:
                case 364:
                case 366:
                case 368:
                case 370:
                    return GetPressure(p);
                case 363:
                    return m_errorPropagation->PointPressureDeviation(p);
                case 365:
                case 367:
                case 369:
                case 371:
                    return m_errorPropagation->PointVapourDeviation(p, (number - 365) / 2);
                case 376:
                case 377:
                    return GetHeavyLiquid(p, mc.TernarySlot[number - 376]);
                case 378:
                case 379:
                    return GetLightLiquid(p, mc.TernarySlot[number - 378]);
                case 503:
                case 504:
                    return kEmpty;
                default:
                    break;
            }
            break;
        case kTemperature:
            switch (number) {
                case 301:
                case 349:
                case 350:
                    return Kelvin(GetTemperature(p));
                case 302:
                    return Kelvin(GetCalculatedTemperature(p));
                case 340:
                    return Kelvin(mc.Temperature);
                case 342:
                    if (sel == 0 || sel == 2) return Kelvin(mc.ExperimentalY(p, sel == 0 ? 0 : 1));
                    break;
                case 346:
                    return Kelvin(mc.ExperimentalY(p, 2));
                case 344:
                    if (sel == 0 || sel == 2) return Kelvin(mc.CurveY(p, sel == 0 ? 0 : 1));
                    break;
                case 348:
                    return Kelvin(mc.CurveY(p, 2));
                default:
                    break;
            }
            break;
        case kPressure:
            switch (number) {
                case 301:
                    return GetPressure(p);
                case 302:
                    return GetCalculatedPressure(p);
                case 303:
                    return Difference(GetCalculatedPressure(p), GetPressure(p));
                case 340:
                    return mc.Pressure;
                case 342:
                    if (sel == 0 || sel == 1) return mc.ExperimentalY(p, sel);
                    break;
                case 346:
                    return mc.ExperimentalY(p, 2);
                case 344:
                    if (sel == 0 || sel == 1) return mc.CurveY(p, sel);
                    break;
                case 348:
                    return mc.CurveY(p, 2);
                default:
                    break;
            }
            break;
        case kMolarEnergy:
            if (number == 342) return mc.ExperimentalY(p, 0);
            if (number == 344) return mc.CurveY(p, 0);
            break;
        case kDeltaT:
            if (number == 300) return ErrorPropagationSetting(0);
            if (number == 301) return ErrorPropagationSetting(2);
            if (number == 303) return Difference(GetCalculatedTemperature(p), GetTemperature(p));
            break;
        case kPercent:
            switch (number) {
                case 300:
                    return GetSolubility12(p);
                case 301:
                    return GetCalculatedSolubility12(p);
                case 302:
                    return Difference(GetCalculatedSolubility12(p), GetSolubility12(p));
                case 303:
                    return PercentageError(GetCalculatedSolubility12(p), GetSolubility12(p));
                case 304:
                    return PercentageError(GetCalculatedExcessEnthalpy(p), GetExcessEnthalpy(p));
                case 305:
                    return PercentageError(GetCalculatedPressure(p), GetPressure(p));
                case 306:
                    return PercentageError(GetCalculatedTemperature(p), GetTemperature(p));
                default:
                    break;
            }
            break;
        case kCell:
            return TableValue(vd, handled);
        default:
            break;
    }
    handled = false;
    return kEmpty;
}

double FluidPhaseDataSet::Value(const VarDescription& vd) {
    // An index beyond the set's columns, points or curves has no value; the
    // 50 fractions of the composition axis (:Index.350) read 1 beyond the last.
    if (!vd.Is(kNumber, 350) && !plat::HostIndexesHeld(*this, vd)) return kEmpty;
    bool handled = false;
    const double v = HostValue(vd, handled);
    return handled ? v : Viewable::Value(vd);
}

const char* FluidPhaseDataSet::PointValueRange(int table, int c, double v) const {
    using namespace regression;
    const int n = m_nc;
    // The empty value clears an entry (and deletes the point in column 1).
    if (IsEmptyValue(v)) return nullptr;
    if (!std::isfinite(v)) return "a finite number";
    if (c == 1) return v >= 0.0 && v <= kMaxMeasuredMagnitude ? nullptr : "a weight from 0 to 1e12";
    if (c == 2) return v > 0.0 && v <= kMaxPressureKPa ? nullptr : "above 0 and at most 1e8 kPa";
    if (c == 3) return v > 0.0 && v <= kMaxTemperatureK ? nullptr : "above -273.15 and at most 99726.85 C";
    if (table == 306 && c == 4) return v >= 0.0 && v <= 1.0 ? nullptr : "a fraction from 0 to 1";
    if (table == 307 && c == n + 4)
        return std::fabs(v) <= kMaxMeasuredMagnitude ? nullptr : "from -1e12 to 1e12";
    if (c >= 4 && n > 0 && c < 4 + TableBlocks(table) * n) {
        const int block = (c - 4) / n + 1;
        if (BlockPhase(table, block) >= 0) return v >= 0.0 && v <= 1.0 ? nullptr : "a fraction from 0 to 1";
        if (table == 305 && block == 2)
            return v > 0.0 && v <= kMaxMeasuredMagnitude ? nullptr : "an activity coefficient above 0";
    }
    return nullptr;
}

bool FluidPhaseDataSet::SpecifyTable(const VarDescription& vd, double v) {
    using regression::RefuseValue;
    const int table = vd.Number(), c = vd.Offset(1), r = vd.Offset(2), n = m_nc, R = GetNumberOfPoints();
    if (IsEditableTable(table)) {
        // Column 0 (the point number) is shown, not taken; the indexes were
        // checked against the table's columns and points, the empty line
        // below the last point included.
        if (c < 1 || c >= TableColumns(table, n) || r < 0 || r > R) return false;
        // A value no measurement can have is refused before anything
        // changes: the point keeps what it held, and no point is added.
        if (const char* range = PointValueRange(table, c, v)) {
            const bool temperature = c == 3 && !IsEmptyValue(v);
            RefuseValue(*this, vd, temperature ? v - regression::kCelsiusOffset : v, range);
            return true;
        }
        // The empty line below the last point takes a new point.
        if (r == R) AddRow();
        if (c == 1) {
            if (IsEmptyValue(v))
                DeleteRow(r);
            else
                SetPointWeight(v, r);
        } else if (c == 2) {
            SetPressure(v, r);
        } else if (c == 3) {
            SetTemperature(v, r);
        } else if (table == 306 && c == 4) {
            SetSolubility12(v, r);
        } else if (table == 307 && c == n + 4) {
            SetDisplayExcessEnthalpy(v, r);
        } else if (c >= 4 && n > 0 && c < 4 + TableBlocks(table) * n) {
            const int block = (c - 4) / n + 1, i = (c - 4) % n;
            const int phase = BlockPhase(table, block);
            if (phase >= 0) {
                if (!SetDisplayComposition(v, r, i, phase))
                    RefuseValue(*this, vd, v, "a fraction from 0 to 1, the phase's fractions adding up to at most 1");
            } else if (table == 305 && block == 2) {
                SetExperimentalActivityCoefficient(v, r, i);
            }
        }
        NewCalculationRequired(true);
        return true;
    }
    if (table == 310) {
        if (c < 1 || c >= 2 * n + 3) return false;
        if (!Row(r)) {
            RefuseValue(*this, vd, r, R > 0 ? "a point from 0 to the last" : "no point at present");
            return true;
        }
        if (!IsEmptyValue(v) && !(std::isfinite(v) && v >= 0.0 && v <= regression::kMaxMeasuredMagnitude)) {
            RefuseValue(*this, vd, v, "a standard deviation from 0 to 1e12");
            return true;
        }
        if (c == 1)
            SetPressureStandardDeviation(v, r);
        else if (c == 2)
            SetTemperatureStandardDeviation(v, r);
        else if (c >= 3 && c < n + 3)
            SetLightLiquidStandardDeviation(v, r, c - 3);
        else if (c >= n + 3 && c < 2 * n + 3)
            SetVapourStandardDeviation(v, r, c - n - 3);
        return true;
    }
    if (table == 361 && c == 0) {
        if (IsEmptyValue(v) || (v >= 0.0 && v <= 100.0))
            SetQuantile(v, r);
        else
            RefuseValue(*this, vd, v, "a percentage from 0 to 100");
        return true;
    }
    return false;
}

// The variables of the set a host may write; every other one is a result
// (or not the set's), and the base answers for it.
bool FluidPhaseDataSet::TakesWrite(const VarDescription& vd) const {
    const int number = vd.Number();
    switch (vd.Type()) {
        case kCode:
            return (number >= 300 && number <= 304) || number == 340 || number == 341 || number == 343;
        case kChoice:
            return number == 301 || number == 302;
        case kFlag:
            return number == 300 || number == 301 || number == 340 || number == 341;
        case kNumber:
            return number == 300 || number == 340 || number == 360 || number == 361;
        case kTemperature:
        case kPressure:
            return number == 340;
        case kDeltaT:
            return number == 300 || number == 301;
        default:
            return false;
    }
}

void FluidPhaseDataSet::ChangeDataSetType(int t) {
    if (t < TXConstantP || t > TXXY || t == m_dataType) return;
    const DataType type = static_cast<DataType>(t);
    const bool keep = OldDataCanBeUsedWhenDataSetTypeChanges(type);
    if (GetNumberOfPoints() > 0 && !keep && ResponseMsg("ChangeDataSetType?", 2) != 1) {
        ResetPlotLabels();
        return;
    }
    SetDataSetType(type, keep);
    if (m_experiment) m_experiment->DataSetTypeChanged(this);
    m_curvePlotSelection = 0;
    m_viewPage = 0;
    NewCalculationRequired(true);
    ResetPlotLabels();
}

void FluidPhaseDataSet::Specify(const VarDescription& vd, double v) {
    using regression::ChoiceIn;
    using regression::RefuseValue;
    const int type = vd.Type(), number = vd.Number();
    if (type != kCell && !TakesWrite(vd)) {
        Viewable::Specify(vd, v);
        return;
    }
    // An index beyond the set's columns, points or curves takes nothing.
    if (!plat::AcceptHostIndexes(*this, vd)) return;
    if (type == kCell) {
        if (!SpecifyTable(vd, v)) Viewable::Specify(vd, v);
        return;
    }
    // A number that is not finite is no value of any of these variables; a
    // choice must be one of its list. A refused value changes nothing.
    if (!std::isfinite(v)) {
        RefuseValue(*this, vd, v, "a finite number");
        return;
    }
    ModelCurves& mc = m_curves;
    int k = 0;
    auto choice = [&](int lo, int hi, const char* range) {
        return regression::AcceptChoice(*this, vd, v, lo, hi, range, k);
    };
    constexpr int kMaxInt = 2147483647;
    switch (type) {
        case kCode:
            switch (number) {
                case 300:
                    if (choice(MoleBasis, LiquidVolumeBasis, "0 mole, 1 mass or 2 liquid volume fractions"))
                        SetBasisForComposition(static_cast<BasisForComposition>(k));
                    return;
                case 301:
                    if (choice(TXConstantP, TXXY, "a data type from 0 to 13")) ChangeDataSetType(k);
                    return;
                case 302:
                case 304:
                    if (choice(0, kMaxInt, "a page from 0")) m_viewPage = k;
                    return;
                case 303:
                    // The six tables of the error-propagation report (ErrorPropagationResult).
                    if (choice(1, 6, "a table from 1 to 6")) m_errorPropagationQuantity = k;
                    return;
                case 340:
                    if (!choice(0, 2, "0 mole, 1 mass or 2 liquid volume fractions")) return;
                    mc.Basis = k;
                    mc.Calculate();
                    ResetPlotLabels();
                    return;
                case 341:
                    // The y of the model-curve plot: 0 the data type's own, 1 and 2
                    // the two curves of PlotKindCode.
                    if (choice(0, 2, "0, 1 or 2")) m_curvePlotSelection = k;
                    return;
                case 343:
                    if (!choice(-kMaxInt, kMaxInt, "a whole number")) return;
                    mc.TernaryPlotKind = k;
                    m_ternaryRotated = 1;
                    m_equilateralTriangle = v == 24.0 ? 1 : 0;
                    return;
                default:
                    return;
            }
        case kChoice:
            if (number == 301) {
                if (!ChoiceIn(v, BubbleTemp, NoObjectiveFunction, k) ||
                    !IsObjectiveFunctionTypeAllowed(static_cast<OFType>(k))) {
                    RefuseValue(*this, vd, v, "an objective function of the set's data type (enum :Enum.301)");
                    return;
                }
                SetObjectiveFunction(static_cast<OFType>(k));
            }
            if (number == 302 && choice(0, 1, "0 liquid-liquid or 1 vapour-liquid")) {
                mc.TernaryCalculationType = k;
                mc.Calculate();
            }
            return;
        case kFlag:
            switch (number) {
                case 300:
                    m_active = v != 0.0 ? 1 : 0;
                    if (m_experiment) m_experiment->NewOptimizationRequired();
                    return;
                case 301:
                    m_autoUpdateCurves = v != 0.0 ? 1 : 0;
                    return;
                case 340:
                    mc.ShowPoints = v != 0.0 ? 1 : 0;
                    return;
                case 341:
                    mc.ShowCurves = v != 0.0 ? 1 : 0;
                    return;
                default:
                    return;
            }
        case kNumber:
            if (number == 300) {
                if (!(v > 0.0 && v <= regression::kMaxMeasuredMagnitude)) {
                    RefuseValue(*this, vd, v, "a weight above 0 and at most 1e12");
                    return;
                }
                m_weight = v;
                if (m_experiment) m_experiment->NewOptimizationRequired();
            } else if (number == 340) {
                if (!choice(2, kMaxCurvePoints, "a whole number of points from 2 to 10000")) return;
                mc.NumberOfPoints = k;
                mc.Calculate();
            } else if (number == 360) {
                // The composition step of the forward differences: a change of a
                // mole fraction, so above 0 and below 1.
                if (!(v > 0.0 && v < 1.0)) {
                    RefuseValue(*this, vd, v, "a mole-fraction step above 0 and below 1");
                    return;
                }
                SetErrorPropagationSetting(1, v);
            } else if (number == 361) {
                // The relative error of a measured mole fraction: at least 0, below 1.
                if (!(v >= 0.0 && v < 1.0)) {
                    RefuseValue(*this, vd, v, "a relative composition error from 0 to below 1");
                    return;
                }
                SetErrorPropagationSetting(3, v);
            }
            return;
        case kTemperature:
            if (number == 340) {
                if (!IsEmptyValue(v) && !(v > 0.0 && v <= regression::kMaxTemperatureK)) {
                    RefuseValue(*this, vd, v - regression::kCelsiusOffset, "above -273.15 and at most 99726.85 C");
                    return;
                }
                mc.Temperature = v;
                mc.Calculate();
            }
            return;
        case kPressure:
            if (number == 340) {
                if (!IsEmptyValue(v) && !(v > 0.0 && v <= regression::kMaxPressureKPa)) {
                    RefuseValue(*this, vd, v, "above 0 and at most 1e8 kPa");
                    return;
                }
                mc.Pressure = v;
                mc.Calculate();
            }
            return;
        case kDeltaT:
            // The temperature step of the forward differences (above 0) and the
            // temperature error of a measured point (at least 0), in K; neither
            // beyond kMaxErrorPropagationK, where a difference quotient or an
            // expected deviation means nothing.
            if (number == 300) {
                if (!(v > 0.0 && v <= kMaxErrorPropagationK)) {
                    RefuseValue(*this, vd, v, "a temperature step above 0 and at most 100 K");
                    return;
                }
                SetErrorPropagationSetting(0, v);
            } else if (number == 301) {
                if (!(v >= 0.0 && v <= kMaxErrorPropagationK)) {
                    RefuseValue(*this, vd, v, "a temperature error from 0 to 100 K");
                    return;
                }
                SetErrorPropagationSetting(2, v);
            }
            return;
        default:
            return;
    }
}

void FluidPhaseDataSet::Dimensions(const VarDescription& vd, DimInfo& dims) {
    const int type = vd.Type(), number = vd.Number(), n = m_nc, R = GetNumberOfPoints();
    const bool calculated = m_curves.Calculated != 0;
    const bool shown = calculated && m_curves.ShowPoints;
    const bool secondShown = calculated && m_curves.ShowCurves;
    const int curvePoints = secondShown ? m_curves.NumberOfPoints : 0;
    const int shownRows = shown ? R : 0;
    if (vd.VariableIs("Name") && number == 370) {
        dims.AddDim(shown ? 3 : 0);
        return;
    }
    switch (type) {
        case kCell:
            if (number == 303 || number == 304) {
                dims.AddDim(R + 1);
            } else if (IsPointTable(number)) {
                dims.AddDim(TableColumns(number, n));
                dims.AddDim(IsEditableTable(number) ? R + 1 : R);
            } else if (number == 310) {
                dims.AddDim(2 * n + 3);
                dims.AddDim(R + 1);
            } else if (number >= 327 && number <= 329) {
                dims.AddDim(R);
            } else if (number == 360) {
                dims.AddDim(n + 2);
                dims.AddDim(R);
            } else if (number == 362) {
                // Every quantity at once: quantity (0-5), column, point.
                dims.AddDim(6);
                dims.AddDim(n + 2);
                dims.AddDim(R);
            } else if (number == 361) {
                dims.AddDim(n + 3);
                dims.AddDim(NumberOfQuantiles() + 1);
            } else if (number >= 380 && number <= 383) {
                dims.AddDim(shown ? R + 1 : 0);
            } else if (number == 390) {
                dims.AddDim(curvePoints);
            }
            return;
        case kChoice:
            if (number == 303) dims.AddDim(6);
            return;
        case kNumber:
            switch (number) {
                case 301:
                case 302:
                case 303:
                case 362:
                case 363:
                    dims.AddDim(R);
                    return;
                case 341:
                case 342:
                case 345:
                case 346:
                case 376:
                case 377:
                case 378:
                case 379:
                    dims.AddDim(shownRows);
                    return;
                case 343:
                case 344:
                case 347:
                case 348:
                case 374:
                case 375:
                    dims.AddDim(curvePoints);
                    return;
                case 349:
                    if (!calculated)
                        dims.AddDim(0);
                    else if (m_curves.ShowPoints)
                        dims.AddDim(R);
                    return;
                case 350:
                    dims.AddDim(50);
                    return;
                case 351:
                    dims.AddDim(secondShown ? R : 0);
                    return;
                case 364:
                case 365:
                case 366:
                case 367:
                case 368:
                case 369:
                case 370:
                case 371:
                    dims.AddDim(n >= (number - 362) / 2 ? R : 0);
                    return;
                default:
                    return;
            }
        case kTemperature:
            switch (number) {
                case 301:
                case 302:
                    dims.AddDim(R);
                    return;
                case 342:
                case 346:
                    dims.AddDim(shownRows);
                    return;
                case 344:
                case 348:
                    dims.AddDim(curvePoints);
                    return;
                case 349:
                    dims.AddDim(shownRows);
                    return;
                case 350:
                    dims.AddDim(secondShown ? R : 0);
                    return;
                default:
                    return;
            }
        case kPressure:
            switch (number) {
                case 301:
                case 302:
                case 303:
                    dims.AddDim(R);
                    return;
                case 342:
                case 346:
                    dims.AddDim(shownRows);
                    return;
                case 344:
                case 348:
                    dims.AddDim(curvePoints);
                    return;
                default:
                    return;
            }
        case kMolarEnergy:
            if (number == 342) dims.AddDim(shownRows);
            if (number == 344) dims.AddDim(curvePoints);
            return;
        case kDeltaT:
            if (number == 303) dims.AddDim(R);
            return;
        case kPercent:
            if (number >= 300 && number <= 306) dims.AddDim(R);
            return;
        default:
            return;
    }
}

void FluidPhaseDataSet::VariableStatus(const VarDescription& vd, ModifyState& state, int& flag) {
    flag = 0;
    const int table = vd.Number(), c = vd.Offset(1), r = vd.Offset(2), n = m_nc;
    if (vd.Type() == kCell && r >= 0 && r < GetNumberOfPoints()) {
        const bool composition = table == 300 || table == 301 || table == 302 || table == 305 ||
                                 table == 307 || table == 308 || table == 309;
        if (composition) {
            bool fixed = c == 0;
            if (!fixed && n > 0 && c >= 4 && c < 4 + TableBlocks(table) * n) {
                const int phase = BlockPhase(table, (c - 4) / n + 1);
                fixed = phase >= 0 && GetNotSpecifiedIndex(r, phase) == (c - 4) % n;
            }
            if (fixed) {
                state = ModifyCalculated;
                return;
            }
        }
        if (table == 361 && c > 0 && r < NumberOfQuantiles()) {
            state = ModifyCalculated;
            return;
        }
    }
    Viewable::VariableStatus(vd, state, flag);
}

int FluidPhaseDataSet::GetEDVarType(const VarDescription& vd) {
    if (vd.Type() != kCell) return Viewable::GetEDVarType(vd);
    const int table = vd.Number(), c = vd.Offset(1), n = m_nc;
    const int fraction = kMoleFraction + (m_basis >= MoleBasis && m_basis <= LiquidVolumeBasis ? m_basis : 0);
    const int energy = m_basis == MassBasis ? kMassEnergy : kMolarEnergy;
    // Every point table: column 2 the pressure, column 3 the temperature
    // (kelvin here, so the host converts it in each of them).
    if (IsPointTable(table)) {
        if (c == 2) return kPressure;
        if (c == 3) return kTemperature;
        if (table == 307 && c == n + 4) return energy;
        const bool allBlocks =
            table == 300 || table == 301 || table == 302 || table == 306 || table == 308 || table == 309;
        const int last = table == 306 ? 5 : 4 + (allBlocks ? TableBlocks(table) : 1) * n;
        if ((allBlocks || table == 305 || table == 307) && c >= 4 && c < last) return fraction;
    }
    if (table == 310 && c == 1) return kDeltaP;
    if (table == 310 && c == 2) return kDeltaT;
    if (table >= 327 && table <= 329) return energy;
    // The per-point column of the error-propagation tables: 360 by the
    // selected quantity, 362 by its first offset (quantity less 1).
    const int quantity = table == 360 ? m_errorPropagationQuantity : c + 1;
    if ((table == 360 && c == 1) || (table == 362 && vd.Offset(2) == 1)) {
        // The bubble pressure in kPa; the absolute and the expected
        // pressure errors are percentages of it.
        if (quantity == 1) return kPressure;
        if (quantity == 2 || quantity == 3) return kPercent;
        if (quantity == 4 || quantity == 5) return kTemperature;
    }
    return Viewable::GetEDVarType(vd);
}

// ---------------------------------------------------------------------------
// Texts

Text FluidPhaseDataSet::ComponentName(int c) const {
    ComponentList* list = GetComponentList();
    if (!list || c < 0 || c >= static_cast<int>(list->NC())) return Text();
    IndexedComponentInfo* ic = (*list)[c];
    ComponentInfo* info = ic ? ic->GetComponent() : nullptr;
    return info ? info->NameGet(0) : Text();
}

Text FluidPhaseDataSet::SlotComponentName(int slot) const {
    return slot >= 0 && slot < 3 ? ComponentName(m_curves.TernarySlot[slot]) : Text();
}

Text FluidPhaseDataSet::CurveXLabel() const {
    static const char* const liquid[3] = {"LiquidMoleFraction", "LiquidMassFraction", "LiquidVolumeFraction"};
    static const char* const both[3] = {"LiquidVapourMoleFraction", "LiquidVapourMassFraction",
                                        "LiquidVapourVolumeFraction"};
    static const char* const plain[3] = {"MoleFraction", "MassFraction", "VolumeFraction"};
    const int basis = m_curves.Basis;
    const Text name = m_curves.ComponentName(0);
    auto byBasis = [&](const char* const keys[3]) {
        const char* key = FractionKey(basis, keys);
        return key ? Join(key, name) : Text();
    };
    switch (m_dataType) {
        case TXConstantP:
        case TYConstantP:
        case PXConstantT:
        case PYConstantT:
        case TPX:
        case ExcessEnthalpyData:
        case NoDataKind:
            return byBasis(liquid);
        case PXYConstantT:
        case TXYConstantP:
            return byBasis(m_curvePlotSelection == 0 ? liquid : both);
        // A ternary diagram names its corners by the components of the slots.
        case TXX:
            return m_nc == 3 ? SlotComponentName(0) : byBasis(plain);
        case TPXY:
        case Gamma:
            return byBasis(plain);
        case SolubilityData: {
            const UnitConv* unit = UnitConvList(kTemperature);
            return Key("Temperature") + " (" + (unit ? unit->DefUnitConv(30000) : Text()) + ")";
        }
        default:
            return Text(" ");
    }
}

Text FluidPhaseDataSet::CurveYLabel() const {
    static const char* const vapour[3] = {"VapourMoleFraction", "VapourMassFraction", "VapourVolumeFraction"};
    const Text name = m_curves.ComponentName(0);
    auto vapourLabel = [&]() {
        const char* key = FractionKey(m_curves.Basis, vapour);
        return key ? Join(key, name) : Text(" ") + name;
    };
    switch (m_dataType) {
        case TXConstantP:
        case TYConstantP:
        case TPX:
        case TPXY:
            return Key("Temperature");
        case PXConstantT:
        case PYConstantT:
            return Key("Pressure");
        case PXYConstantT:
            return m_curvePlotSelection == 0 ? vapourLabel() : Key("Pressure");
        case TXYConstantP:
            return m_curvePlotSelection == 0 ? vapourLabel() : Key("Temperature");
        case TXX:
            return m_nc == 3 ? SlotComponentName(1) : Key("Temperature");
        case Gamma:
            return Key("ActivityCoefficient") + " " + name + " " + m_curves.ComponentName(1);
        case SolubilityData:
            return Key("Solubility12");
        case ExcessEnthalpyData:
            return Key("ExcessEnthalpy");
        default:
            return Text();
    }
}

Text FluidPhaseDataSet::LegendText(int number) {
    const int t = m_dataType;
    const bool second = number == 402 || number == 403, calculated = number == 401 || number == 403;
    if ((t == PXYConstantT || t == TXYConstantP) && m_curvePlotSelection != 0) {
        static const char* const pxy[4] = {"ExpPX", "CalcBub", "ExpPY", "CalcDew"};
        static const char* const txy[4] = {"ExpBub", "CalcBub", "ExpDew", "CalcDew"};
        return Key((t == PXYConstantT ? pxy : txy)[number - 400]);
    }
    if (second && t == TXX) return Key(calculated ? "H_Calc" : "H_Exp");
    if (second && t == Gamma) return Key(calculated ? "G2_Calc" : "G2_Exp");
    static const char* const pairs[12][2] = {{"ExpTX", "CalcTX"},   {"ExpTY", "CalcTY"}, {"ExpPX", "CalcPX"},
                                             {"ExpPY", "CalcPY"},   {"T_Exp", "T_Calc"}, {"ExpXY", "CalcXY"},
                                             {"ExpXY", "CalcXY"},   {"L_Exp", "L_Calc"}, {"T_Exp", "T_Calc"},
                                             {"G1_Exp", "G1_Calc"}, {"S_Exp", "S_Calc"}, {"ExpHE", "CalcHE"}};
    if (t < 0 || t > ExcessEnthalpyData) return Text();
    return Key(pairs[t][calculated ? 1 : 0]);
}

Text FluidPhaseDataSet::ColumnTitle(int table, int c) {
    const int n = m_nc;
    switch (c) {
        case 0:
            return Key("NumberName");
        case 1:
            return Key("PointWeight");
        case 2:
            return Key("ExpPress");
        case 3:
            return Key(table == 305 || table == 325 ? "ExpBubbleTemp" : "ExpTemp");
        default:
            break;
    }
    if (table == 306) return c == 4 ? Key("Solubility12") : Text();
    if (table == 307 && c == n + 4) return Key("ExcessEnthalpy");
    if ((table == 325 || table == 326 || table == 330 || table == 331) && c == 3 * n + 4)
        return Key("ObjFunVal");
    if (n <= 0 || c < 4 || c >= 4 + TableBlocks(table) * n) return Text();
    const int block = (c - 4) / n + 1;
    const Text name = ComponentName((c - 4) % n);
    const char* key = nullptr;
    switch (table) {
        case 300:
        case 307:
            key = "X_";
            break;
        case 301:
            key = block == 1 ? "X_" : "Y_";
            break;
        case 302:
            key = block == 1 ? "XL_" : "XH_";
            break;
        case 305:
            key = block == 1 ? "X_" : "AC_";
            break;
        // Light liquid, heavy liquid and vapour by block.
        case 309:
            key = block == 1 ? "XL_" : block == 2 ? "XH_" : "Y_";
            break;
        case 321:
            key = "DevPrefix";
            break;
        default:
            key = block == 1 ? "ExpPrefix" : block == 2 ? "CalcPrefix" : "DevPrefix";
            break;
    }
    return Key(key) + name;
}

Text FluidPhaseDataSet::TextValue(const VarDescription& vd) {
    const int number = vd.Number(), c = vd.Offset(1), n = m_nc;
    if (vd.VariableIs("Name")) {
        if (number == 303) {
            Viewable* experiment = m_experiment ? m_experiment->OwnerView() : nullptr;
            return (experiment ? experiment->GetName() : Text()) + " : " + GetName();
        }
        if (number == 308) return HerringtonText();
        if (IsPointTable(number)) {
            const Text title = c >= 0 ? ColumnTitle(number, c) : Text();
            return title.IsEmpty() ? Viewable::TextValue(vd) : title;
        }
        switch (number) {
            case 310:
                if (c == 0) return Key("NumberName");
                if (c == 1) return Key("UnitTypeName2");
                if (c == 2) return Key("UnitTypeName1");
                if (c >= 3 && c < n + 3) return Key("X_") + ComponentName(c - 3);
                if (c >= n + 3 && c < 2 * n + 3) return Key("Y_") + ComponentName(c - n - 3);
                break;
            case 350:
                return GetName();
            case 351:
                return m_notes;
            case 352:
                return ErrorText();
            case 353:
                switch (MainQuantity()) {
                    case ErrorQuantity::Temperature:
                        return Key("UnitTypeName1");
                    case ErrorQuantity::Pressure:
                        return Key("UnitTypeName2");
                    case ErrorQuantity::None:
                        return Key("None");
                    case ErrorQuantity::ExcessEnthalpy:
                        return Key("ExcessEnthalpy");
                    default:
                        return Text();
                }
            case 354:
                return GetCompositionString();
            case 360:
            case 362: {
                // Table 360 by the selected quantity (1-6), 362 by its first offset (0-5).
                const int q = number == 360 ? m_errorPropagationQuantity : c + 1;
                const int col = number == 360 ? c : vd.Offset(2);
                if (q < 1 || q > 6) break;
                if (col == 0) return Key("NumberName");
                if (col == 1) {
                    static const char* const point[6] = {"P", "AbsErrP%", "|DeltaP|%", "|T|", "|T|", "|dP/dT|"};
                    return Text(point[q - 1]);
                }
                if (col >= 2 && col < n + 2) {
                    static const char* const prefix[6] = {"Y- ",       "Y- ",       "Y- ",
                                                          "|dY/dT|- ", "|dY/dX|- ", "|dP/dX|- "};
                    return Text(prefix[q - 1]) + ComponentName(col - 2);
                }
                break;
            }
            case 361:
                if (c == 0) return Key("Quantile");
                if (c == 1) return Key("PressErrorPercent");
                if (c >= 2 && c < n + 2) return Key("VapourError%Prefix") + ComponentName(c - 2);
                if (c == n + 2) return Key("NumberOfPoints");
                break;
            case 370:
                return SlotComponentName(c);
            default:
                break;
        }
    } else if (vd.VariableIs("Lable")) {
        switch (number) {
            case 340:
                return CurveXLabel();
            case 341:
                return CurveYLabel();
            case 342:
                return m_dataType < Gamma || m_dataType == TXXY ? SlotComponentName(2) : Text();
            case 362:
            case 364:
                return Key("ExperimentalPressure");
            case 363:
                return Key("PressurePercentError");
            case 365:
                return Key("VapourCompositionPercentError");
            default:
                break;
        }
    } else if (vd.VariableIs("Legent")) {
        if (number == 362) return Key("%Error");
        if (number >= 363 && number <= 366) return ComponentName(number - 363);
        if (number >= 400 && number <= 403) return LegendText(number);
    }
    return Viewable::TextValue(vd);
}

void FluidPhaseDataSet::SpecifyText(const VarDescription& vd, const Text& text) {
    if (vd.VariableIs("Name") && vd.Number() == 350) {
        SetName(text);
        return;
    }
    if (vd.VariableIs("Name") && vd.Number() == 351) {
        m_notes = text;
        return;
    }
    // The set's other texts (titles, labels, legends) are shown, not taken.
    if (vd.VariableIs("Name")) {
        plat::WriteNotTaken();
        return;
    }
    Viewable::SpecifyText(vd, text);
}

Text FluidPhaseDataSet::GetCompositionString() const {
    const char* key = nullptr;
    switch (ComponentQuantity()) {
        case ErrorQuantity::Vapour:
            key = "Vapour";
            break;
        case ErrorQuantity::SeparationFactor:
            key = "SeparationFactor";
            break;
        case ErrorQuantity::ActivityCoefficient:
            key = "ActivityCoeff";
            break;
        case ErrorQuantity::Solubility:
            key = "Solubility12";
            break;
        case ErrorQuantity::NoKind:
            break;
        default:
            key = "None";
            break;
    }
    return GetName() + " " + (key ? Key(key) : Text());
}

VarEnumInfo* FluidPhaseDataSet::GetEnumInfo(VariableNameInfo& info) {
    if (!info.Is(kChoice, 301)) return Viewable::GetEnumInfo(info);
    PlotObjects& objects = Plots();
    // The list follows the data kind: a kind changed since it was made
    // gets a new one.
    if (objects.allowedObjectiveFunctions && objects.allowedFor == m_dataType)
        return objects.allowedObjectiveFunctions;
    if (objects.allowedObjectiveFunctions) objects.allowedObjectiveFunctions->Release();
    objects.allowedObjectiveFunctions = new VarEnumInfo();
    objects.allowedFor = m_dataType;
    VariableNameInfo all = GetVarInfo(Text(":Enum.300"));
    if (VarEnumInfo* names = Viewable::GetEnumInfo(all)) {
        names->Reset();
        int t = 0;
        while (const VarEnumEntry* e = names->Next()) {
            if (IsObjectiveFunctionTypeAllowed(static_cast<OFType>(t)))
                objects.allowedObjectiveFunctions->AddEntry(e->value, e->label);
            ++t;
        }
    }
    return objects.allowedObjectiveFunctions;
}

// ---------------------------------------------------------------------------
// Attached objects and commands

Viewable* FluidPhaseDataSet::AttachedObject(const VarDescription& vd) {
    if (vd.IsSelf()) return this;
    if (vd.ObjectIs(QnFluidPackageObject) && vd.Number() == 200) {
        FluidPackage* fp = GetFluidPackage();
        if (fp && vd.GetNextLink()) return fp->AttachedObject(*vd.GetNextLink());
        return fp;
    }
    return Viewable::AttachedObject(vd);
}

bool FluidPhaseDataSet::Message(const Text& text) {
    Text rest = text;
    const Text command = rest.Token();
    // These commands take no arguments: given some, the set does nothing.
    static const char* const kBare[] = {"CalculateErrorPropagation", "PrintErrorPropagation", "Calculate",
                                        "RotateComponents",          "ExchangeComponents12",  "ExchangeComponents23",
                                        "ExchangeComponents31"};
    for (const char* bare : kBare)
        if (command == bare && plat::RefusesCommandArguments(*this, command, rest)) return true;
    if (command == "CalculateErrorPropagation") {
        if (m_dataType == PXYConstantT || m_dataType == TXYConstantP || m_dataType == TPXY) {
            SignalBusy(true);
            CalculateErrorPropagation();
            SignalBusy(false);
        } else {
            Trace(Key("ErrorPropagationAvailable"));
        }
        return true;
    }
    if (command == "PrintErrorPropagation") {
        m_errorPropagation->WriteReport();
        return true;
    }
    if (command == "Calculate") {
        Calculate();
        // The experiment's error plot shows the new calculated values.
        if (m_experiment) m_experiment->DataSetWasCalculated(this);
        return true;
    }
    if (command == "DeleteDataSet") {
        if (ResponseMsg("ConfirmDeleteDataSet", 2) == 1 && m_experiment) m_experiment->DeleteDataSet(this);
        return true;
    }
    // The order of the ternary diagram's corners (a, b, c).
    int32_t* s = m_curves.TernarySlot;
    const int32_t a = s[0], b = s[1], c = s[2];
    bool reordered = true;
    if (command == "RotateComponents")
        s[0] = b, s[1] = c, s[2] = a;
    else if (command == "ExchangeComponents12")
        s[0] = b, s[1] = a, s[2] = c;
    else if (command == "ExchangeComponents23")
        s[0] = a, s[1] = c, s[2] = b;
    else if (command == "ExchangeComponents31")
        s[0] = c, s[1] = b, s[2] = a;
    else
        reordered = false;
    if (reordered) {
        m_ternaryRotated = 1;
        m_curves.Calculate();
        return true;
    }
    if (command == "OpenPage") {
        Viewable::Message(Text::Format("ViewCompact DefaultView %d", static_cast<int>(DefaultView())));
        return true;
    }
    return Viewable::Message(text);
}
