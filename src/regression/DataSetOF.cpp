#include "regression/DataSetOF.h"

#include <cmath>

#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "streams/QuarnStream.h"

namespace {
constexpr double kEmpty = -32767.0;
inline double Sq(double v) { return v * v; }
}  // namespace

double DataSetOF::Evaluate() {
    double total = 0.0;
    int failed = 0;
    for (int i = 0; i < m_set->GetNumberOfPoints(); ++i) {
        double r = 0.0;
        const double w = m_set->GetPointWeight(i);
        if (w > 0.0) {
            m_pointFailed = false;
            r = EvaluatePoint(i);
            if (m_pointFailed) ++failed;
            total += r * w;
        }
        m_set->SetPointObjectiveFunction(r, i);
    }
    m_set->SetFailedPoints(failed);
    return total;
}

std::unique_ptr<DataSetOF> DataSetOF::Make(FluidPhaseDataSet* s, FluidPhaseDataSet::OFType t) {
    using F = FluidPhaseDataSet;
    switch (t) {
        case F::BubbleTemp: return std::make_unique<DataSetOFBubbleTemp>(s);
        case F::BubblePres: return std::make_unique<DataSetOFBubblePres>(s);
        case F::LiquidComp: return std::make_unique<DataSetOFLiquidComp>(s);
        case F::VapourComp: return std::make_unique<DataSetOFVapourComp>(s);
        case F::MaxLikelyhood: return std::make_unique<DataSetOFMaxLikelyhood>(s);
        case F::LiqVapComp: return std::make_unique<DataSetOFLiqVapComp>(s);
        case F::ActivityCoeff: return std::make_unique<DataSetOFActivityCoeff>(s);
        case F::Fugacity: return std::make_unique<DataSetOFFugacity>(s);
        case F::SepFactor: return std::make_unique<DataSetOFSepFactor>(s);
        case F::KFactor: return std::make_unique<DataSetOFKFactor>(s);
        case F::LogKFactor: return std::make_unique<DataSetOFLogKFactor>(s);
        case F::RelVolatility: return std::make_unique<DataSetOFRelVolatility>(s);
        case F::LogRelVolatility: return std::make_unique<DataSetOFLogRelVolatility>(s);
        case F::KfactorVapourComp: return std::make_unique<DataSetOFKfactorVapourComp>(s);
        case F::VolatilityKFactor: return std::make_unique<DataSetOFVolatilityKFactor>(s);
        case F::LogVolatilityLogKFactor: return std::make_unique<DataSetOFLogVolatilityLogKFactor>(s);
        case F::Solubility12: return std::make_unique<DataSetOFSolubility12>(s);
        case F::ExcessEnthalpy: return std::make_unique<DataSetOFExcessEnthalpy>(s);
        case F::DewTemp: return std::make_unique<DataSetOFDewTemp>(s);
        case F::DewPres: return std::make_unique<DataSetOFDewPres>(s);
        case F::Txxy: return std::make_unique<DataSetOFTxxy>(s, true);
        case F::TxxyFlagOff: return std::make_unique<DataSetOFTxxy>(s, false);
        default: return nullptr;
    }
}

// ---- Saturation temperatures and pressures ----

DataSetOFSaturation::DataSetOFSaturation(FluidPhaseDataSet* set, bool temperature, double vf)
    : DataSetOF(set), m_temperature(temperature) {
    if (temperature)
        m_calc = std::make_unique<SaturationTemperature>(set->GetStream(), vf);
    else
        m_calc = std::make_unique<SaturationPressure>(set->GetStream(), vf);
}

double DataSetOFSaturation::EvaluatePoint(int i) {
    const bool dew = m_calc->VapourFraction() == 1.0;
    const double* z = dew ? m_set->GetVapour(i) : m_set->GetLightLiquid(i);
    const double T = m_set->GetTemperature(i), P = m_set->GetPressure(i);
    const double c = m_calc->Calculate(m_temperature ? P : T, z);
    if (m_temperature) m_set->SetCalculatedTemperature(c, i);
    if (!(c >= 0.0)) return Failed();
    return m_temperature ? Sq(1.0 - c / T) : Sq(1.0 - c / P);
}

// ---- Compositions ----

DataSetOFComposition::DataSetOFComposition(FluidPhaseDataSet* set, bool liquid) : DataSetOF(set), m_liquid(liquid) {
    const double vf = liquid ? 1.0 : 0.0;
    const auto t = set->GetDataSetType();
    if (t == FluidPhaseDataSet::TXYConstantP || t == FluidPhaseDataSet::TPXY)
        m_calc = std::make_unique<SaturationTemperature>(set->GetStream(), vf);
    else if (t == FluidPhaseDataSet::PXYConstantT)
        m_calc = std::make_unique<SaturationPressure>(set->GetStream(), vf);
}

double DataSetOFComposition::EvaluatePoint(int i) {
    if (!m_calc) return Failed();  // no saturation point for this kind of data
    const bool atP = m_set->GetDataSetType() != FluidPhaseDataSet::PXYConstantT;
    const double* given = m_liquid ? m_set->GetVapour(i) : m_set->GetLightLiquid(i);
    const double* meas = m_liquid ? m_set->GetLightLiquid(i) : m_set->GetVapour(i);
    const double c = m_calc->Calculate(atP ? m_set->GetPressure(i) : m_set->GetTemperature(i), given);
    const double* calc = c >= 0.0 ? m_calc->PhaseComposition(m_liquid ? 1 : 0) : nullptr;
    if (!calc || !meas) return Failed();
    double r = 0.0;
    for (int j = 0; j < Nc(); ++j)
        if (meas[j] >= kEps) r += Sq(1.0 - calc[j] / meas[j]);
    return r;
}

DataSetOFMaxLikelyhood::DataSetOFMaxLikelyhood(FluidPhaseDataSet* set)
    : DataSetOF(set), m_dew(set->GetStream(), 1.0), m_bubble(set->GetStream(), 0.0) {}

double DataSetOFMaxLikelyhood::EvaluatePoint(int i) {
    const double T = m_set->GetTemperature(i), P = m_set->GetPressure(i);
    const double* x = m_set->GetLightLiquid(i);
    const double* y = m_set->GetVapour(i);
    if (!x || !y) return Failed();
    const double Tc = m_bubble.Calculate(P, x);
    std::vector<double> yc;
    if (const double* v = Tc >= 0.0 ? m_bubble.PhaseComposition(0) : nullptr) yc.assign(v, v + Nc());
    const double Pc = m_dew.Calculate(T, y);
    const double* xc = Pc >= 0.0 ? m_dew.PhaseComposition(1) : nullptr;
    // A failed saturation point has no state to compare: the penalty, never
    // the square of the empty value.
    if (yc.empty() || !xc) return Failed();
    double r = Sq((Tc - T) / m_set->GetTemperatureStandardDeviation(i)) +
               Sq((Pc - P) / m_set->GetPressureStandardDeviation(i));
    for (int j = 0; j + 1 < Nc(); ++j)
        r += Sq((yc[static_cast<size_t>(j)] - y[j]) / m_set->GetVapourStandardDeviation(i, j)) +
             Sq((xc[j] - x[j]) / m_set->GetLightLiquidStandardDeviation(i, j));
    return r;
}

double DataSetOFPair::EvaluatePoint(int i) {
    m_a->m_pointFailed = m_b->m_pointFailed = false;
    const double r = m_a->EvaluatePoint(i) + m_b->EvaluatePoint(i);
    if (m_a->m_pointFailed || m_b->m_pointFailed) m_pointFailed = true;
    return r;
}

DataSetOFLiqVapComp::DataSetOFLiqVapComp(FluidPhaseDataSet* s)
    : DataSetOFPair(s, std::make_unique<DataSetOFVapourComp>(s), std::make_unique<DataSetOFLiquidComp>(s)) {}
DataSetOFVolatilityKFactor::DataSetOFVolatilityKFactor(FluidPhaseDataSet* s)
    : DataSetOFPair(s, std::make_unique<DataSetOFRelVolatility>(s), std::make_unique<DataSetOFKFactor>(s)) {}
DataSetOFLogVolatilityLogKFactor::DataSetOFLogVolatilityLogKFactor(FluidPhaseDataSet* s)
    : DataSetOFPair(s, std::make_unique<DataSetOFLogRelVolatility>(s), std::make_unique<DataSetOFLogKFactor>(s)) {}

// ---- Activity coefficients ----

DataSetOFActivityCoeff::DataSetOFActivityCoeff(FluidPhaseDataSet* set) : DataSetOF(set) { Refresh(); }
DataSetOFActivityCoeff::~DataSetOFActivityCoeff() = default;

void DataSetOFActivityCoeff::Refresh() {
    QuarnStream* s = Stream();
    FluidPackage* fp = s ? s->GetFluidPackage() : nullptr;
    if (!fp) return;
    m_info.reset();
    if (ComponentList* list = fp->CompList()) m_info = std::make_unique<PropertyInfo>(list);
}

namespace {
PropertyPackage* FourthPackage(FluidPackage* fp) {
    ComponentManager* cm = fp ? fp->GetComponentManager() : nullptr;
    COMFPackSetup* setup = fp ? fp->GetCOMSetup() : nullptr;
    if (!cm || !setup || !setup->DoesPropPackExist() || cm->NPackage() < 4) return nullptr;
    return cm->GetPP(3);
}
}  // namespace

bool DataSetOFActivityCoeff::IsReady() {
    QuarnStream* s = Stream();
    return m_info && s && FourthPackage(s->GetFluidPackage());
}

double DataSetOFActivityCoeff::EvaluatePoint(int i) {
    QuarnStream* s = Stream();
    PropertyPackage* pp = s ? FourthPackage(s->GetFluidPackage()) : nullptr;
    const double* x = m_set->GetLightLiquid(i);
    const double* gamma = m_set->GetExperimentalActivityCoefficient(i);
    const int nc = Nc();
    if (!pp || !m_info || !x || !gamma || m_info->GetNC() != nc) return Failed();
    for (int j = 0; j < nc; ++j) m_info->GetComposition()[j] = x[j];
    m_info->SetTemperature(m_set->GetTemperature(i));
    m_info->SetPressure(m_set->GetPressure(i));
    std::vector<double> lng(static_cast<size_t>(nc), kEmpty);
    if (!pp->VectorCalcProperty(FenwixEnums::Liquid1, FenwixEnums::LnActCoeff, m_info.get(), lng.data()))
        return Failed();
    double r = 0.0;
    for (int j = 0; j < nc; ++j) {
        if (x[j] >= kEps) {
            const double g = lng[static_cast<size_t>(j)];
            m_set->SetCalculatedActivityCoefficient(std::exp(g), i, j);
            const double ge = gamma[j] >= 1e-8 ? gamma[j] : 1e-8;
            r += Sq(g - std::log(ge));
        } else {
            m_set->SetCalculatedActivityCoefficient(kEmpty, i, j);
        }
    }
    return r;
}

// ---- Fugacity-based objectives ----

DataSetOFFugacityBased::DataSetOFFugacityBased(FluidPhaseDataSet* set, FenwixEnums::Phases second)
    : DataSetOF(set),
      m_first(set->GetFluidPackage(), FenwixEnums::Liquid1, FenwixEnums::LnFugCoeff),
      m_second(set->GetFluidPackage(), second, FenwixEnums::LnFugCoeff) {}

bool DataSetOFFugacityBased::LnPhi(int i, const double*& lnL, const double*& lnV) {
    const double T = m_set->GetTemperature(i), P = m_set->GetPressure(i);
    const double* x = m_set->GetLightLiquid(i);
    const double* y = m_set->GetVapour(i);
    if (!x || !y) return false;
    lnL = m_first.CalculateVector(T, P, x);
    if (!m_first.LastCallSucceeded()) return false;
    lnV = m_second.CalculateVector(T, P, y);
    return m_second.LastCallSucceeded() && lnL && lnV;
}

double DataSetOFFugacity::EvaluatePoint(int i) {
    const double *a = nullptr, *b = nullptr;
    if (!LnPhi(i, a, b)) return Failed();
    const double* x = m_set->GetLightLiquid(i);
    const double* y = m_set->GetVapour(i);
    double r = 0.0;
    for (int j = 0; j < Nc(); ++j) r += Sq(x[j] * std::exp(a[j]) - y[j] * std::exp(b[j]));
    return r;
}

double DataSetOFSepFactor::EvaluatePoint(int i) {
    const double T = m_set->GetTemperature(i), P = m_set->GetPressure(i);
    const double* x = m_set->GetLightLiquid(i);
    const double* xx = m_set->GetHeavyLiquid(i);
    if (!x || !xx) return Failed();
    const double* a = m_first.CalculateVector(T, P, x);
    if (!m_first.LastCallSucceeded()) return Failed();
    std::vector<double> A(a, a + Nc());
    const double* b = m_second.CalculateVector(T, P, xx);
    if (!m_second.LastCallSucceeded()) return Failed();
    double r = 0.0;
    for (int j = 0; j < Nc(); ++j) {
        const double sc = std::exp(b[j] - A[static_cast<size_t>(j)]);
        m_set->SetCalculatedSeparationFactor(sc, i, j);
        if (x[j] >= kEps && xx[j] >= kEps) r += Sq(1.0 - sc / (x[j] / xx[j]));
    }
    return r;
}

double DataSetOFKBased::EvaluatePoint(int i) {
    const double* x = m_set->GetLightLiquid(i);
    const double* y = m_set->GetVapour(i);
    const double* a = nullptr;
    const double* b = nullptr;
    if (!x || !y) return Failed();
    // The liquid result is copied: both calculators may share nothing, but
    // the residual needs both vectors at once.
    const double T = m_set->GetTemperature(i), P = m_set->GetPressure(i);
    a = m_first.CalculateVector(T, P, x);
    if (!m_first.LastCallSucceeded()) return Failed();
    b = m_second.CalculateVector(T, P, y);
    if (!m_second.LastCallSucceeded()) return Failed();
    const int nc = Nc();
    double r = 0.0;
    if (m_kind == K || m_kind == LogK || m_kind == KVapour) {
        for (int j = 0; j < nc; ++j) {
            if (!(y[j] >= kEps && x[j] >= kEps)) continue;
            const double Kc = std::exp(a[j] - b[j]), Ke = y[j] / x[j];
            if (m_kind == K) r += Sq(1.0 - Kc / Ke);
            if (m_kind == LogK) r += Sq((a[j] - b[j]) - std::log(Ke));
            if (m_kind == KVapour) r += Sq((1.0 - Kc / Ke) * y[j]);
        }
        return r;
    }
    for (int p = 0; p < nc; ++p)
        for (int q = p + 1; q < nc; ++q) {
            if (!(y[p] > kEps && x[p] > kEps && y[q] > kEps && x[q] > kEps)) continue;
            const double lnKcp = a[p] - b[p], lnKcq = a[q] - b[q];
            const double lnKep = std::log(y[p] / x[p]), lnKeq = std::log(y[q] / x[q]);
            if (m_kind == Volatility)
                r += Sq(1.0 - std::exp((lnKcp - lnKep) - (lnKcq - lnKeq)));
            else
                r += Sq((lnKcp - lnKep) - (lnKcq - lnKeq));
        }
    return r;
}

DataSetOFSolubility12::DataSetOFSolubility12(FluidPhaseDataSet* s)
    : DataSetOFFugacityBased(s, FenwixEnums::Liquid1) {
    // The calculators read nc entries: both compositions carry nc, the
    // components beyond the pair at 0.
    const size_t n = static_cast<size_t>(std::max(2, Nc()));
    m_pure.assign(n, 0.0);
    m_pure[0] = 1.0;
    m_mix.assign(n, 0.0);
}

double DataSetOFSolubility12::EvaluatePoint(int i) {
    if (Nc() != 2) return Failed();
    const double T = m_set->GetTemperature(i), P = m_set->GetPressure(i), s = m_set->GetSolubility12(i);
    m_mix[0] = s;
    m_mix[1] = 1.0 - s;
    const double* a = m_first.CalculateVector(T, P, m_mix.data());
    if (!m_first.LastCallSucceeded()) return Failed();
    const double a0 = a[0];
    const double* b = m_second.CalculateVector(T, P, m_pure.data());
    if (!m_second.LastCallSucceeded()) return Failed();
    const double sc = std::exp(b[0] - a0);
    m_set->SetCalculatedSolubility12(sc, i);
    if (sc < kEps || s < kEps) return 0.0;
    return Sq(std::log(s / sc));
}

DataSetOFExcessEnthalpy::DataSetOFExcessEnthalpy(FluidPhaseDataSet* s)
    : DataSetOF(s), m_calc(s->GetFluidPackage(), FenwixEnums::Liquid1, FenwixEnums::ExcessEnthalpy) {}

double DataSetOFExcessEnthalpy::EvaluatePoint(int i) {
    const double HE = m_set->GetExcessEnthalpy(i);
    const double* x = m_set->GetLightLiquid(i);
    if (HE == kEmpty || HE == 0.0) return 0.0;  // nothing measured to compare
    const double Hc = x ? m_calc.Calculate(m_set->GetTemperature(i), m_set->GetPressure(i), x) : kEmpty;
    if (Hc == kEmpty) return Failed();
    m_set->SetCalculatedExcessEnthalpy(Hc, i);
    return Sq(1.0 - Hc / HE);
}

double DataSetOFTxxy::EvaluatePoint(int i) {
    QuarnStream* s = Stream();
    const double* x = m_set->GetLightLiquid(i);
    const double* xx = m_set->GetHeavyLiquid(i);
    const double* y = m_set->GetVapour(i);
    const int nc = Nc();
    if (!s || !x || !xx || !y || static_cast<int>(m_feed.size()) != nc) return Failed();
    for (int j = 0; j < nc; ++j) m_feed[static_cast<size_t>(j)] = (x[j] + xx[j]) / 2.0;
    s->VapourFraction(kEmpty);
    s->Pressure(kEmpty);
    s->Temperature(kEmpty);
    s->SetFeedComposition(m_feed.data());
    s->VapourFraction(0.0);
    if (m_atTemperature)
        s->Temperature(m_set->GetTemperature(i));
    else
        s->Pressure(m_set->GetPressure(i));
    if (s->Status() != StreamCalculation::Solved || !s->GetFlashInfo()) return Failed();
    const int l1 = s->PhaseIndex(FenwixEnums::Liquid1, 1), l2 = s->PhaseIndex(FenwixEnums::Liquid1, 2),
              v = s->PhaseIndex(FenwixEnums::Vapour, 1);
    if (l1 < 0 || l2 < 0 || v < 0) return Failed();
    const double* a = s->GetFlashInfo()->GetPhase(l1)->GetComposition();
    const double* b = s->GetFlashInfo()->GetPhase(l2)->GetComposition();
    const double* c = s->GetFlashInfo()->GetPhase(v)->GetComposition();
    double r = 0.0;
    for (int j = 0; j < nc; ++j) r += Sq(a[j] - x[j]) + Sq(b[j] - xx[j]) + Sq(c[j] - y[j]);
    return r;
}
