// The calculations of a fluid-phase data set with the fluid package's
// current interaction parameters: bubble and dew points of every point on
// the experiment's work stream, three-phase bubble points, and the derived
// values the result views compare with the measurements (activity
// coefficients, K factors, relative volatilities, separation factors).
#include <cmath>
#include <vector>

#include "components/ComponentList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "nexum/Messages.h"
#include "regression/DataSetOF.h"
#include "regression/FPPropertyCalculator.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/SaturationPoint.h"
#include "streams/QuarnStream.h"

namespace {

constexpr double kEps = 1e-15;

using plat::IsEmptyValue;

bool Complete(const std::vector<double>& a) {
    if (a.empty()) return false;
    for (double v : a)
        if (IsEmptyValue(v)) return false;
    return true;
}

// Copies the composition of the k-th phase of the type (0 vapour, 1 liquid)
// of the point's last flash into out; false, with out unchanged, when there
// is none.
bool CopyPhaseComposition(const SaturationPoint& point, int phaseType, int k, std::vector<double>& out) {
    const double* x = point.PhaseComposition(phaseType, k);
    if (!x) return false;
    for (size_t j = 0; j < out.size(); ++j) out[j] = x[j];
    return true;
}

}  // namespace

void FluidPhaseDataSet::Calculate() {
    FluidPackage* fp = GetFluidPackage();
    if (!fp) {
        Trace(FindString(Text("NoFluidPackage")));
        return;
    }
    COMFPackSetup* setup = fp->GetCOMSetup();
    if (!setup || !setup->DoesPropPackExist()) {
        Trace(FindString(Text("NoPropertyPackageInFluidPackage")));
        return;
    }
    if (!fp->CompList() || fp->CompList()->NC() == 0) {
        Trace(FindString(Text("NoComponentsInFluidPackage")));
        return;
    }
    SignalBusy(true);
    if (IsReadyForOptimization()) {
        CalculatePropertiesBeforeOptimization();
        if (m_of) m_of->Evaluate();
        CalculatePropertiesAfterOptimization();
    }
    PlotGraph(false);
    SignalBusy(false);
}

void FluidPhaseDataSet::CalculatePropertiesBeforeOptimization() {
    if (m_dataType == PXYConstantT || m_dataType == TXYConstantP || m_dataType == TPXY)
        CalculateExperimentalActivityCoeff();
}

void FluidPhaseDataSet::CalculatePropertiesAfterOptimization() {
    switch (m_dataType) {
        case TXConstantP:
            PerformBubbleTemperatureFlash();
            break;
        case TYConstantP:
            PerformDewTemperatureFlash();
            break;
        case PXConstantT:
            PerformBubblePressureFlash();
            break;
        case PYConstantT:
            PerformDewPressureFlash();
            break;
        case TPX:
            PerformBubbleTemperatureFlash();
            PerformBubblePressureFlash();
            break;
        case PXYConstantT:
        case TXYConstantP:
        case TPXY:
            if (m_dataType != PXYConstantT) PerformBubbleTemperatureFlash();
            if (m_dataType != TXYConstantP) PerformBubblePressureFlash();
            CalculateCalculatedActivityCoeff();
            CalculateCalculatedKFactor();
            CalculateCalculatedRelativeVolatility();
            break;
        case TXXY:
            PerformTxxyBubbleTemperatureFlash();
            break;
        default:
            break;
    }
    SetErrorStatus(Calculated);
}

void FluidPhaseDataSet::SaturationPass(bool fixedIsTemperature, double vf) {
    QuarnStream* s = GetStream();
    if (!s) return;
    const bool bubble = vf == 0.0;
    SaturationTemperature atPressure(s, vf);
    SaturationPressure atTemperature(s, vf);
    SaturationPoint& point = fixedIsTemperature ? static_cast<SaturationPoint&>(atTemperature) : atPressure;
    for (auto& r : m_rows) {
        const std::vector<double>& feed = bubble ? r->LightLiquid : r->Vapour;
        double& result = fixedIsTemperature ? r->CalculatedPressure : r->CalculatedTemperature;
        // A point whose composition is not complete cannot be flashed.
        if (!Complete(feed) || static_cast<int>(feed.size()) != s->NumberOfComponents()) {
            result = kEmpty;
            continue;
        }
        result = point.Calculate(fixedIsTemperature ? r->Temperature : r->Pressure, feed.data());
        // The other phase of the saturation point: the incipient vapour of a
        // bubble point, the incipient liquid of a dew point.
        if (bubble)
            CopyPhaseComposition(point, FenwixEnums::Vapour, 1, r->CalculatedVapour);
        else
            CopyPhaseComposition(point, FenwixEnums::Liquid1, 1, r->CalculatedLightLiquid);
    }
}

void FluidPhaseDataSet::PerformBubblePressureFlash() {
    SaturationPass(true, 0.0);
}
void FluidPhaseDataSet::PerformBubbleTemperatureFlash() {
    SaturationPass(false, 0.0);
}
void FluidPhaseDataSet::PerformDewPressureFlash() {
    SaturationPass(true, 1.0);
}
void FluidPhaseDataSet::PerformDewTemperatureFlash() {
    SaturationPass(false, 1.0);
}

void FluidPhaseDataSet::PerformTxxyBubbleTemperatureFlash() {
    QuarnStream* s = GetStream();
    if (!s) return;
    SaturationTemperature atPressure(s, 0.0);
    std::vector<double> z;
    for (auto& r : m_rows) {
        // The stream is fed the mean of the two liquids.
        const size_t n = r->LightLiquid.size();
        z.assign(n, 0.0);
        bool ok = Complete(r->LightLiquid) && Complete(r->HeavyLiquid) &&
                  static_cast<int>(n) == s->NumberOfComponents();
        for (size_t i = 0; ok && i < n; ++i) z[i] = 0.5 * (r->LightLiquid[i] + r->HeavyLiquid[i]);
        if (!ok) {
            r->CalculatedTemperature = kEmpty;
            continue;
        }
        r->CalculatedTemperature = atPressure.Calculate(r->Pressure, z.data());
        CopyPhaseComposition(atPressure, FenwixEnums::Liquid1, 1, r->CalculatedLightLiquid);
        // The second liquid is reported as a second liquid record or as the
        // heavy (second or aqueous) liquid.
        if (!CopyPhaseComposition(atPressure, FenwixEnums::Liquid1, 2, r->CalculatedHeavyLiquid) &&
            !CopyPhaseComposition(atPressure, FenwixEnums::Liquid2, 1, r->CalculatedHeavyLiquid))
            CopyPhaseComposition(atPressure, FenwixEnums::Aqueous, 1, r->CalculatedHeavyLiquid);
        CopyPhaseComposition(atPressure, FenwixEnums::Vapour, 1, r->CalculatedVapour);
    }
}

void FluidPhaseDataSet::CalculateExperimentalActivityCoeff() {
    FluidPackage* fp = GetFluidPackage();
    FPPropertyCalculator vapour(fp, FenwixEnums::Vapour, FenwixEnums::LnFugCoeff);
    FPPropertyCalculator liquid(fp, FenwixEnums::Liquid1, FenwixEnums::LnStdFugacity);
    for (auto& r : m_rows) {
        const size_t n = r->ExperimentalActivityCoefficient.size();
        const bool state = Complete(r->Vapour) && Complete(r->LightLiquid) && !IsEmptyValue(r->Temperature) &&
                           !IsEmptyValue(r->Pressure);
        const double* a =
            state ? vapour.CalculateVector(r->Temperature, r->Pressure, r->Vapour.data()) : nullptr;
        const bool aOk = a && vapour.LastCallSucceeded();
        const double* b =
            aOk ? liquid.CalculateVector(r->Temperature, r->Pressure, r->LightLiquid.data()) : nullptr;
        const bool ok = b && liquid.LastCallSucceeded();
        for (size_t i = 0; i < n; ++i) {
            const double x = i < r->LightLiquid.size() ? r->LightLiquid[i] : kEmpty;
            r->ExperimentalActivityCoefficient[i] =
                ok && std::fabs(x) > kEps ? std::exp(a[i] - b[i]) * r->Pressure * r->Vapour[i] / x : kEmpty;
        }
    }
}

void FluidPhaseDataSet::CalculateCalculatedActivityCoeff() {
    FPPropertyCalculator liquid(GetFluidPackage(), FenwixEnums::Liquid1, FenwixEnums::LnActCoeff);
    for (auto& r : m_rows) {
        const size_t n = r->CalculatedActivityCoefficient.size();
        const double* g =
            Complete(r->LightLiquid) && !IsEmptyValue(r->Temperature) && !IsEmptyValue(r->Pressure)
                ? liquid.CalculateVector(r->Temperature, r->Pressure, r->LightLiquid.data())
                : nullptr;
        const bool ok = g && liquid.LastCallSucceeded();
        for (size_t i = 0; i < n; ++i)
            r->CalculatedActivityCoefficient[i] =
                ok && std::fabs(r->LightLiquid[i]) > kEps ? std::exp(g[i]) : kEmpty;
    }
}

void FluidPhaseDataSet::CalculateCalculatedKFactor() {
    FluidPackage* fp = GetFluidPackage();
    FPPropertyCalculator liquid(fp, FenwixEnums::Liquid1, FenwixEnums::LnFugCoeff);
    FPPropertyCalculator vapour(fp, FenwixEnums::Vapour, FenwixEnums::LnFugCoeff);
    for (auto& r : m_rows) {
        const size_t n = r->CalculatedKFactor.size();
        const bool state = Complete(r->Vapour) && Complete(r->LightLiquid) && !IsEmptyValue(r->Temperature) &&
                           !IsEmptyValue(r->Pressure);
        const double* l =
            state ? liquid.CalculateVector(r->Temperature, r->Pressure, r->LightLiquid.data()) : nullptr;
        const bool lOk = l && liquid.LastCallSucceeded();
        const double* v =
            lOk ? vapour.CalculateVector(r->Temperature, r->Pressure, r->Vapour.data()) : nullptr;
        const bool ok = v && vapour.LastCallSucceeded();
        for (size_t i = 0; i < n; ++i)
            r->CalculatedKFactor[i] =
                ok && r->Vapour[i] > kEps && r->LightLiquid[i] > kEps ? std::exp(l[i] - v[i]) : kEmpty;
    }
}

void FluidPhaseDataSet::CalculateCalculatedRelativeVolatility() {
    for (auto& r : m_rows) {
        const std::vector<double>& K = r->CalculatedKFactor;
        if (K.empty()) continue;
        const double last = K.back();
        for (size_t i = 0; i < K.size(); ++i)
            r->CalculatedRelativeVolatility[i] =
                !IsEmptyValue(K[i]) && !IsEmptyValue(last) && last > 0.0 ? K[i] / last : kEmpty;
    }
}

double FluidPhaseDataSet::GetExperimentalKFactor(int point, int i) const {
    const FluidPhaseDataSetRow* r = Row(point);
    if (!r || i < 0 || i >= r->Count()) return kEmpty;
    const double x = r->LightLiquid[static_cast<size_t>(i)], y = r->Vapour[static_cast<size_t>(i)];
    return !IsEmptyValue(x) && !IsEmptyValue(y) && x > 0.0 ? y / x : kEmpty;
}

double FluidPhaseDataSet::GetExperimentalSeparationFactor(int point, int i) const {
    const FluidPhaseDataSetRow* r = Row(point);
    if (!r || i < 0 || i >= r->Count()) return kEmpty;
    const double a = r->LightLiquid[static_cast<size_t>(i)], b = r->HeavyLiquid[static_cast<size_t>(i)];
    return !IsEmptyValue(a) && !IsEmptyValue(b) && b > 0.0 ? a / b : kEmpty;
}

double FluidPhaseDataSet::GetExperimentalRelativeVolatility(int point, int i) const {
    const FluidPhaseDataSetRow* r = Row(point);
    if (!r || i < 0 || i >= r->Count()) return kEmpty;
    const size_t I = static_cast<size_t>(i), L = static_cast<size_t>(r->Count() - 1);
    const double xi = r->LightLiquid[I], yi = r->Vapour[I], xl = r->LightLiquid[L], yl = r->Vapour[L];
    if (IsEmptyValue(xi) || IsEmptyValue(yi) || IsEmptyValue(xl) || IsEmptyValue(yl) || !(xi > 0.0) ||
        !(yl > 0.0))
        return kEmpty;
    return yi * xl / (yl * xi);
}
