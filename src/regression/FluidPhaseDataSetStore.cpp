// The case record of a fluid-phase data set. Current version 6; versions 1
// to 6 are read: version 1 holds the three type fields as 16-bit values,
// version 2 adds the Herrington result, 3 the plot settings, 4 the plots,
// 5 the ternary plot and 6 the error propagation's results (its block 2).
// Every count the record gives (components, rows, quantiles) is bounded by
// the bytes it has left, so a damaged record ends the recall instead of
// making millions of rows.
#include <memory>

#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/CaseFile.h"
#include "nexum/Plots.h"
#include "regression/DataSetOF.h"
#include "regression/ErrorPropagation.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/Herrington.h"
#include "regression/RecordArrays.h"
#include "regression/RegressionPlotParts.h"

namespace {

// Plot kinds in the order the record holds them.
constexpr int kPlotOrder[FluidPhaseDataSet::kPlotKinds] = {4, 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};

using regrecord::ReadDoubles;
using regrecord::WriteDoubles;

}  // namespace

FluidPhaseDataSet::FluidPhaseDataSet(ObjectInstanceInfo& info) : Viewable(info) {
    InitializeVariables();
}

bool FluidPhaseDataSet::StoreRow(BinaryFile& f, FluidPhaseDataSetRow& r) const {
    const int n = m_nc;
    bool ok = f.WriteUInt(1) && f.WriteDouble(r.PointWeight) &&
              f.WriteDouble(r.TemperatureStandardDeviation) && f.WriteDouble(r.PressureStandardDeviation) &&
              f.WriteDouble(r.PointObjectiveFunction);
    for (const std::vector<double>* a :
         {&r.VapourStandardDeviation, &r.LightLiquidStandardDeviation, &r.HeavyLiquidStandardDeviation})
        ok = ok && WriteDoubles(f, *a, n);
    ok = ok && f.WriteDouble(r.Temperature) && f.WriteDouble(r.Pressure) && f.WriteDouble(r.Solubility12) &&
         f.WriteDouble(r.ExcessEnthalpy);
    for (const std::vector<double>* a :
         {&r.Vapour, &r.LightLiquid, &r.HeavyLiquid, &r.ExperimentalActivityCoefficient, &r.DisplayVapour,
          &r.DisplayLightLiquid, &r.DisplayHeavyLiquid})
        ok = ok && WriteDoubles(f, *a, n);
    for (int p = 0; p < 3; ++p) ok = ok && f.WriteInt(r.NotSpecifiedIndex[p]);
    ok = ok && f.WriteDouble(r.DisplayExcessEnthalpy) && f.WriteDouble(r.CalculatedTemperature) &&
         f.WriteDouble(r.CalculatedPressure) && f.WriteDouble(r.CalculatedExcessEnthalpy) &&
         f.WriteDouble(r.CalculatedSolubility12);
    // The separation factors come last, after the relative volatilities.
    for (const std::vector<double>* a :
         {&r.CalculatedVapour, &r.CalculatedLightLiquid, &r.CalculatedHeavyLiquid,
          &r.CalculatedActivityCoefficient, &r.CalculatedKFactor, &r.CalculatedRelativeVolatility,
          &r.CalculatedSeparationFactor})
        ok = ok && WriteDoubles(f, *a, n);
    return ok;
}

bool FluidPhaseDataSet::RecallRow(BinaryFile& f, FluidPhaseDataSetRow& r) const {
    const int n = m_nc;
    uint32_t rowVersion = 0;
    bool ok = f.ReadUInt(rowVersion) && f.ReadDouble(r.PointWeight) &&
              f.ReadDouble(r.TemperatureStandardDeviation) && f.ReadDouble(r.PressureStandardDeviation) &&
              f.ReadDouble(r.PointObjectiveFunction);
    for (std::vector<double>* a :
         {&r.VapourStandardDeviation, &r.LightLiquidStandardDeviation, &r.HeavyLiquidStandardDeviation})
        ok = ok && ReadDoubles(f, *a, n);
    ok = ok && f.ReadDouble(r.Temperature) && f.ReadDouble(r.Pressure) && f.ReadDouble(r.Solubility12) &&
         f.ReadDouble(r.ExcessEnthalpy);
    for (std::vector<double>* a :
         {&r.Vapour, &r.LightLiquid, &r.HeavyLiquid, &r.ExperimentalActivityCoefficient, &r.DisplayVapour,
          &r.DisplayLightLiquid, &r.DisplayHeavyLiquid})
        ok = ok && ReadDoubles(f, *a, n);
    for (int p = 0; p < 3; ++p) ok = ok && f.ReadInt(r.NotSpecifiedIndex[p]);
    ok = ok && f.ReadDouble(r.DisplayExcessEnthalpy) && f.ReadDouble(r.CalculatedTemperature) &&
         f.ReadDouble(r.CalculatedPressure) && f.ReadDouble(r.CalculatedExcessEnthalpy) &&
         f.ReadDouble(r.CalculatedSolubility12);
    for (std::vector<double>* a : {&r.CalculatedVapour, &r.CalculatedLightLiquid, &r.CalculatedHeavyLiquid,
                                   &r.CalculatedActivityCoefficient, &r.CalculatedKFactor,
                                   &r.CalculatedRelativeVolatility, &r.CalculatedSeparationFactor})
        ok = ok && ReadDoubles(f, *a, n);
    if (!ok) return false;
    // The component a phase's composition leaves to be found is one of the
    // row's, or none.
    using plat::CaseFile;
    bool inRange = CaseFile::Temperature(r.Temperature) && CaseFile::Pressure(r.Pressure);
    for (int p = 0; p < 3; ++p) inRange = inRange && CaseFile::Index(r.NotSpecifiedIndex[p], n, true);
    for (const std::vector<double>* a : {&r.Vapour, &r.LightLiquid, &r.HeavyLiquid})
        for (double v : *a) inRange = inRange && CaseFile::Fraction(v);
    return inRange || CaseFile::Damaged(f);
}

bool FluidPhaseDataSet::StoreClassData(BinaryFile& f) {
    const int n = m_nc;
    if (!(StorePointer(f, m_experiment ? m_experiment->OwnerView() : nullptr) && f.WriteInt(m_dataSource) &&
          f.WriteInt(m_dataType) && f.WriteInt(m_ofType) && f.WriteDouble(m_weight) &&
          f.WriteByte(m_active) && f.WriteInt(n) && f.WriteUInt(m_rows.size())))
        return false;
    for (auto& r : m_rows)
        if (!StoreRow(f, *r)) return false;
    const ModelCurves& c = m_curves;
    if (!(f.WriteInt(m_basis) && f.WriteUInt(2) && f.WriteByte(c.ShowPoints) && f.WriteByte(c.ShowCurves) &&
          f.WriteShort(c.Basis) && f.WriteDouble(c.Pressure) && f.WriteDouble(c.Temperature) &&
          f.WriteInt(c.NumberOfPoints) && f.WriteShort(c.TernaryPlotKind) &&
          f.WriteShort(c.TernaryCalculationType) && f.Write(c.TernarySlot, 3)))
        return false;
    // Error propagation: its four settings, the quantile percentages, then
    // (block 2) the results of its last calculation.
    const ErrorPropagation& ep = GetErrorPropagation();
    const int quantiles = ep.NumberOfQuantiles();
    bool ok = f.WriteUInt(2) && f.WriteDouble(ep.GetTemperatureStep()) &&
              f.WriteDouble(ep.GetCompositionStep()) && f.WriteDouble(ep.GetTemperatureError()) &&
              f.WriteDouble(ep.GetCompositionError()) && f.WriteUInt(static_cast<uint32_t>(quantiles));
    for (int q = 0; ok && q < quantiles; ++q) ok = f.WriteDouble(ep.Quantile(q)->Q);
    if (!ok || !ep.StoreResults(f)) return false;
    // The composition-error summary; a failure here does not end the store.
    const CompositionErrorStatistics& s = m_errorStatistics;
    (void)(f.WriteUInt(2) && f.WriteDouble(s.AverageError) && f.WriteDouble(s.MaxError) &&
           f.WriteInt(s.MaxErrorPoint) && WriteDoubles(f, s.AverageCompositionError, n) &&
           WriteDoubles(f, s.MaxCompositionError, n) && f.WriteDouble(s.AverageDeviation) &&
           f.WriteDouble(s.MaxDeviation) && WriteDoubles(f, s.AverageCompositionDev, n) &&
           WriteDoubles(f, s.MaxCompositionDev, n));
    if (!(f.WriteInt(m_errorPropagationQuantity) && f.WriteText(m_notes) && f.WriteInt(m_viewPage) &&
          f.WriteInt(m_curvePlotSelection) && f.WriteText(m_statusText) && f.WriteInt(m_errorStatus) &&
          f.WriteByte(m_autoUpdateCurves)))
        return false;
    const Herrington* h = GetHerrington();
    if (!f.WriteByte(h ? 1 : 0)) return false;
    if (h && !(f.WriteUInt(1) && f.WriteDouble(h->GetJ()) && f.WriteDouble(h->GetD()) &&
               f.WriteText(h->ResultKey())))
        return false;
    for (int kind : kPlotOrder)
        if (!StorePlotParameters(f, GetPlotParameters(kind))) return false;
    for (int kind : kPlotOrder)
        if (!StorePointer(f, GetPlot(kind))) return false;
    return StorePointer(f, GetTernaryPlot());
}

bool FluidPhaseDataSet::RecallClassData(BinaryFile& f, int version) {
    Viewable* experiment = nullptr;
    if (!RecallPointerX(f, experiment, FluidPhaseExperimentObject)) return false;
    m_experiment = dynamic_cast<FluidPhaseDataSetOwner*>(experiment);

    int32_t types[3] = {0, 0, 0};
    bool ok = true;
    for (int32_t& t : types) {
        if (version == 1) {
            int16_t s = 0;
            ok = ok && f.ReadShort(s);
            t = s;
        } else {
            ok = ok && f.ReadInt(t);
        }
    }
    int32_t n = 0;
    uint32_t rows = 0;
    ok = ok && f.ReadDouble(m_weight) && f.ReadByte(m_active) && f.ReadInt(n) && f.ReadUInt(rows);
    if (!ok) return false;
    // A stored row holds 17 values per component and 13 more, each of at
    // least a byte: the rows, which are all made even after a failed read,
    // must fit in what is left.
    if (n < 0 || n > plat::caselimit::kComponents ||
        rows > static_cast<uint32_t>(plat::caselimit::kDataPoints))
        return plat::CaseFile::Damaged(f);
    if (!f.Fits(rows, 17 * static_cast<int64_t>(n) + 13)) return false;
    m_dataSource = types[0];
    m_dataType = static_cast<DataType>(types[1]);
    m_ofType = static_cast<OFType>(types[2]);
    m_nc = n;
    m_rows.clear();
    bool rowsOk = true;
    for (uint32_t i = 0; i < rows; ++i) {
        auto row = std::make_unique<FluidPhaseDataSetRow>(m_nc);
        // After a failed read the remaining rows keep their defaults.
        rowsOk = rowsOk && RecallRow(f, *row);
        m_rows.push_back(std::move(row));
    }
    if (!rowsOk) return false;

    int32_t basis = 0;
    uint32_t block = 0;
    ModelCurves& c = m_curves;
    int16_t cBasis = 0;
    ok = f.ReadInt(basis) && f.ReadUInt(block) && f.ReadByte(c.ShowPoints) && f.ReadByte(c.ShowCurves) &&
         f.ReadShort(cBasis) && f.ReadDouble(c.Pressure) && f.ReadDouble(c.Temperature) &&
         f.ReadInt(c.NumberOfPoints);
    if (!ok) return false;
    m_basis = basis >= MoleBasis && basis <= LiquidVolumeBasis ? static_cast<BasisForComposition>(basis)
                                                               : MoleBasis;
    c.Basis = cBasis;
    if (block == 2) {
        int16_t kind = 0, calc = 0;
        if (!(f.ReadShort(kind) && f.ReadShort(calc) && f.Read(c.TernarySlot, 3))) return false;
        c.TernaryPlotKind = kind;
        c.TernaryCalculationType = calc;
    }

    // Error propagation: the settings, then the set's own quantiles in place
    // of the default ones.
    double settings[4] = {0.0, 0.0, 0.0, 0.0};
    uint32_t quantiles = 0;
    ok = f.ReadUInt(block) && f.Read(settings, 4) && f.ReadUInt(quantiles) && f.Fits(quantiles);
    if (!ok) return false;
    ErrorPropagation& ep = GetErrorPropagation();
    ep.SetTemperatureStep(settings[0]);
    ep.SetCompositionStep(settings[1]);
    ep.SetTemperatureError(settings[2]);
    ep.SetCompositionError(settings[3]);
    ep.ClearQuantiles();
    for (uint32_t q = 0; ok && q < quantiles; ++q) {
        double v = 0.0;
        ok = f.ReadDouble(v);
        if (ok) ep.SetQuantile(v, ep.NumberOfQuantiles());
    }
    // Block 1 (records before version 6) holds no results: the set shows
    // its error propagation as not calculated until it is calculated again.
    if (!ok || (block >= 2 && !ep.RecallResults(f))) return false;

    // The composition-error summary, made for the components first; a
    // failure inside it leaves the rest of it unread.
    InitializeCompositionErrorStatistics();
    CompositionErrorStatistics& s = m_errorStatistics;
    (void)(f.ReadUInt(block) && f.ReadDouble(s.AverageError) && f.ReadDouble(s.MaxError) &&
           f.ReadInt(s.MaxErrorPoint) && ReadDoubles(f, s.AverageCompositionError, m_nc) &&
           ReadDoubles(f, s.MaxCompositionError, m_nc) &&
           (block != 2 ||
            (f.ReadDouble(s.AverageDeviation) && f.ReadDouble(s.MaxDeviation) &&
             ReadDoubles(f, s.AverageCompositionDev, m_nc) && ReadDoubles(f, s.MaxCompositionDev, m_nc))));

    int32_t status = 0;
    ok = f.ReadInt(m_errorPropagationQuantity) && f.ReadText(m_notes) && f.ReadInt(m_viewPage) &&
         f.ReadInt(m_curvePlotSelection) && f.ReadText(m_statusText) && f.ReadInt(status) &&
         f.ReadByte(m_autoUpdateCurves);
    if (!ok) return false;
    if (status != Calculated && status != NotCalculated) return plat::CaseFile::Damaged(f);
    m_errorStatus = static_cast<ErrorStatus>(status);

    if (version >= 2) {
        uint8_t has = 0;
        if (!f.ReadByte(has)) return false;
        SetHerrington(nullptr);
        if (has == 1) {
            uint32_t hv = 0;
            double J = 0.0, D = 0.0;
            Text key;
            if (!(f.ReadUInt(hv) && f.ReadDouble(J) && f.ReadDouble(D) && f.ReadText(key))) return false;
            SetHerrington(new Herrington(J, D, key));
        }
    }
    const auto adopt = [this](int kind, TwoDimPlot* plot, std::unique_ptr<Dim2GraphControl> parameters) {
        AdoptPlot(kind, plot, parameters.release());
    };
    if (!regplot::RecallPlots(f, version, kPlotOrder, this, adopt)) return false;
    if (version >= 5) {
        EquTriDimPlot* ternary = nullptr;
        if (!RecallPointerX(f, ternary, EquTriDimPlotObject)) return false;
        // Only the set's own ternary plot is taken: it is deleted with the set.
        if (ternary && (!plat::CaseFile::Held(this, ternary) || ternary->OwnerViewable() != this)) ternary = nullptr;
        if (ternary) AdoptTernaryPlot(ternary);
    }
    return true;
}

bool FluidPhaseDataSet::RecallFixUp(int version) {
    // The experiment first: the objective function is made on its work stream.
    if (m_experiment && m_experiment->OwnerView()) RecallFixUpObject(m_experiment->OwnerView());
    // The stored objective function when the kind allows it; otherwise the
    // set holds none and says so.
    const OFType stored = m_ofType;
    m_of.reset();
    m_ofType = NoObjectiveFunction;
    if (IsObjectiveFunctionTypeAllowed(stored)) SetObjectiveFunction(stored);
    // The calculated values are those stored: the package comes back as it
    // was stored, and a recall that calculated again would change them (a
    // new start of each point's flash) and fill in the work stream, so that
    // the case stored again would not be the case recalled.
    // Sets of three components stored before the ternary plot came had their
    // two-dimensional plots drawn for a pair: they are dropped. The set
    // watches each of them, so deleting one clears its place.
    if (version < 5 && m_nc == 3) {
        for (int kind = 0; kind < kPlotKinds; ++kind) delete GetPlot(kind);
    }
    return true;
}

const plat::HostTypeBody& FluidPhaseDataSetTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* { return new FluidPhaseDataSet(info); };
        b.store = [](BinaryFile& file, Viewable* obj) {
            auto* set = dynamic_cast<FluidPhaseDataSet*>(obj);
            return set && set->StoreClassData(file);
        };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            auto* set = dynamic_cast<FluidPhaseDataSet*>(obj);
            return set && set->RecallClassData(file, set->RecalledVersion(FluidPhaseDataSetObject));
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) {
            auto* set = dynamic_cast<FluidPhaseDataSet*>(obj);
            return set && set->RecallFixUp(set->RecalledVersion(FluidPhaseDataSetObject));
        };
        return b;
    }();
    return body;
}
