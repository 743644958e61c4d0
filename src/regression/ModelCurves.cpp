#include "regression/ModelCurves.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentManager.h"
#include "diagrams/TernaryCurveCalculation.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/Messages.h"
#include "regression/FluidPhaseDataSet.h"
#include "streams/QuarnStream.h"

namespace {
constexpr double kEmpty = -32767.0;
inline bool IsEmpty(double v) { return v == kEmpty; }
using F = FluidPhaseDataSet;
}  // namespace

void ModelCurves::Release() {
    for (std::vector<double>* a : {&X1, &Y1, &X2, &Y2, &X3, &Y3, &Grid1, &Grid2, &Grid3}) a->clear();
}
void ModelCurves::ReleaseResults() {
    for (std::vector<double>* a : {&X1, &Y1, &X2, &Y2, &X3, &Y3}) a->clear();
}
void ModelCurves::Reset() {
    Release();
    FluidPhaseDataSet* set = m_set;
    *this = ModelCurves(set);
}

double ModelCurves::Constant(int component, int which) const {
    ComponentList* list = m_set->GetComponentList();
    if (!list || component < 0 || component >= static_cast<int>(list->NC())) return kEmpty;
    IndexedComponentInfo* ic = (*list)[component];
    ComponentInfo* c = ic ? ic->GetComponent() : nullptr;
    return c ? c->BasicGet(static_cast<FenwixEnums::TInd>(which)) : kEmpty;
}

double ModelCurves::ToDisplayFraction(double x) const {
    if (IsEmpty(x)) return kEmpty;
    double a = x, b = 1.0 - x;
    if (Basis == 1 || Basis == 2) {
        const double mi = Constant(ComponentI, 0), mj = Constant(ComponentJ, 0);
        const double ri = Constant(ComponentI, 2), rj = Constant(ComponentJ, 2);
        // A missing constant leaves its member out of the sum; a density of
        // 0 cannot divide.
        auto factor = [&](double mw, double rho) {
            if (IsEmpty(mw)) return kEmpty;
            if (Basis == 1) return mw;
            return IsEmpty(rho) || rho == 0.0 ? kEmpty : mw / rho;
        };
        const double fi = factor(mi, ri), fj = factor(mj, rj);
        a = IsEmpty(fi) ? kEmpty : a * fi;
        b = IsEmpty(fj) ? kEmpty : b * fj;
        if (IsEmpty(a)) return kEmpty;
    }
    const double sum = a + (IsEmpty(b) ? 0.0 : b);
    return sum == 0.0 ? a : a / sum;
}

double ModelCurves::ToDisplayExcessEnthalpy(double x, double h) const {
    if (IsEmpty(h) || Basis != 1) return h;
    const double mi = Constant(ComponentI, 0), mj = Constant(ComponentJ, 0);
    if (IsEmpty(mi) || IsEmpty(mj) || IsEmpty(x)) return kEmpty;
    const double mean = x * mi + (1.0 - x) * mj;
    return mean == 0.0 ? kEmpty : h / mean;
}

Text ModelCurves::ComponentName(int which) const {
    const int c = which == 0 ? ComponentI : which == 1 ? ComponentJ : which == 2 ? ComponentK : -32767;
    ComponentList* list = m_set->GetComponentList();
    if (ComponentI == -32767 || !list || c < 0 || c >= static_cast<int>(list->NC())) return Text();
    ComponentInfo* info = (*list)[c] ? (*list)[c]->GetComponent() : nullptr;
    return info ? info->NameGet(0) : Text();
}

double ModelCurves::CurveX(int index, int series) const {
    const std::vector<double>* a = series == 0 ? &X1 : series == 2 ? &X3 : nullptr;
    if (!a || index < 0 || index >= NumberOfPoints || index >= static_cast<int>(a->size())) return kEmpty;
    return (*a)[static_cast<size_t>(index)];
}
double ModelCurves::CurveY(int index, int series) const {
    const std::vector<double>* a = series == 0 ? &Y1 : series == 1 ? &Y2 : series == 2 ? &Y3 : nullptr;
    if (!a || index < 0 || index >= NumberOfPoints || index >= static_cast<int>(a->size())) return kEmpty;
    return (*a)[static_cast<size_t>(index)];
}

double ModelCurves::ExperimentalX(int point, int series) const {
    const int t = m_set->GetDataSetType();
    double v = kEmpty;
    switch (t) {
        case F::TXConstantP: case F::PXConstantT: case F::TPX: case F::TPXY: case F::Gamma:
        case F::ExcessEnthalpyData:
            v = m_set->GetLightLiquid(point, ComponentI);
            break;
        case F::TYConstantP: case F::PYConstantT: v = m_set->GetVapour(point, ComponentI); break;
        case F::PXYConstantT: case F::TXYConstantP:
            v = series == 2 ? m_set->GetVapour(point, ComponentI) : m_set->GetLightLiquid(point, ComponentI);
            break;
        case F::TXX:
            v = series == 2 ? m_set->GetHeavyLiquid(point, ComponentI) : m_set->GetLightLiquid(point, ComponentI);
            break;
        default: return kEmpty;
    }
    return ToDisplayFraction(v);
}

double ModelCurves::ExperimentalY(int point, int series) const {
    double v = kEmpty;
    switch (m_set->GetDataSetType()) {
        case F::TXConstantP: case F::TYConstantP: case F::TPX: case F::TXX: case F::TPXY:
            v = m_set->GetTemperature(point);
            break;
        case F::PXConstantT: case F::PYConstantT: v = m_set->GetPressure(point); break;
        case F::PXYConstantT:
            v = series == 0 ? ToDisplayFraction(m_set->GetVapour(point, ComponentI)) : m_set->GetPressure(point);
            break;
        case F::TXYConstantP:
            v = series == 0 ? ToDisplayFraction(m_set->GetVapour(point, ComponentI)) : m_set->GetTemperature(point);
            break;
        case F::Gamma:
            v = series == 0   ? m_set->GetExperimentalActivityCoefficient(point, ComponentI)
                : series == 2 ? m_set->GetExperimentalActivityCoefficient(point, ComponentJ)
                              : kEmpty;
            break;
        case F::ExcessEnthalpyData:
            v = ToDisplayExcessEnthalpy(m_set->GetLightLiquid(point, ComponentI), m_set->GetExcessEnthalpy(point));
            break;
        default: return kEmpty;
    }
    return v == 1.0 ? 0.999999 : v;
}

bool ModelCurves::CanCalculate() {
    Calculated = 0;
    FluidPackage* fp = m_set->GetFluidPackage();
    if (!fp) {
        m_set->Trace(FindString(Text("NoFluidPackage")));
        return false;
    }
    if (!fp->GetCOMSetup() || !fp->GetCOMSetup()->DoesPropPackExist()) {
        m_set->Trace(FindString(Text("NoPropertyPackageInFluidPackage")));
        return false;
    }
    const int n = m_set->GetNumberOfComponents();
    if (n < 2) return false;
    ComponentI = 0, ComponentJ = 1, ComponentK = 2;
    int found[2] = {-1, -1}, count = 0;
    for (int c = 0; c < n && count < 2; ++c)
        for (int p = 0; p < m_set->GetNumberOfPoints(); ++p)
            if (m_set->GetLightLiquid(p, c) > 0.0) {
                found[count++] = c;
                break;
            }
    if (count == 2) ComponentI = found[0], ComponentJ = found[1];
    if (m_set->GetErrorStatus() != F::Calculated) return false;
    Calculated = 1;
    return true;
}

void ModelCurves::DefaultPressure() {
    if (IsEmpty(Pressure) && m_set->GetNumberOfPoints() > 0) Pressure = m_set->GetPressure(0);
    if (IsEmpty(Pressure)) Pressure = 101.3;
}
void ModelCurves::DefaultTemperature() {
    if (IsEmpty(Temperature) && m_set->GetNumberOfPoints() > 0) Temperature = m_set->GetTemperature(0);
    if (IsEmpty(Temperature)) Temperature = 298.15;
}

void ModelCurves::MakeGrid(std::vector<double>& X, std::vector<double>& Y, std::vector<double>& G) {
    X.clear(), Y.clear(), G.clear();
    const int N = NumberOfPoints;
    if (N < 2) return;
    const size_t n = static_cast<size_t>(N);
    X.assign(n, kEmpty), Y.assign(n, kEmpty), G.assign(n, kEmpty);
    G[0] = 1e-5;
    for (size_t k = 1; k + 1 < n; ++k) {
        G[k] = G[k - 1] + 1.0 / (N - 1);
        X[k] = ToDisplayFraction(G[k]);
    }
    G[n - 1] = 0.99999;
    // The ends are shown unconverted.
    X[0] = 1e-5;
    X[n - 1] = 0.99999;
}

void ModelCurves::GridFromPoints() {
    const int m = m_set->GetNumberOfPoints();
    NumberOfPoints = m;
    const size_t n = static_cast<size_t>(std::max(0, m));
    X1.assign(n, kEmpty), Y1.assign(n, kEmpty), Grid1.assign(n, kEmpty);
    for (size_t k = 0; k < n; ++k) {
        Grid1[k] = m_set->GetLightLiquid(static_cast<int>(k), ComponentI);
        X1[k] = ToDisplayFraction(Grid1[k]);
    }
}

std::vector<double> ModelCurves::Feed(double xi) const {
    std::vector<double> z(static_cast<size_t>(m_set->GetNumberOfComponents()), 0.0);
    z[static_cast<size_t>(ComponentI)] = xi;
    z[static_cast<size_t>(ComponentJ)] = 1.0 - xi;
    return z;
}

double ModelCurves::VapourOutput() const {
    QuarnStream* s = m_set->GetStream();
    if (!s || s->Status() != StreamCalculation::Solved || !s->GetFlashInfo()) return kEmpty;
    const int v = s->PhaseIndex(FenwixEnums::Vapour, 1);
    if (v < 0) return kEmpty;
    return ToDisplayFraction(s->GetFlashInfo()->GetPhase(v)->GetComposition()[ComponentI]);
}

void ModelCurves::TemperatureCurve(std::vector<double>& out, double vf, bool vapourOutput) {
    QuarnStream* s = m_set->GetStream();
    if (!s || out.empty()) return;
    const bool ownPressure = m_set->GetDataSetType() == F::TPX || m_set->GetDataSetType() == F::TPXY;
    s->Temperature(kEmpty);
    s->VapourFraction(vf);
    for (int k = 0; k < NumberOfPoints && k < static_cast<int>(Grid1.size()); ++k) {
        const std::vector<double> z = Feed(Grid1[static_cast<size_t>(k)]);
        s->Pressure(kEmpty);
        s->SetFeedComposition(z.data());
        s->Pressure(ownPressure ? m_set->GetPressure(k) : Pressure);
        out[static_cast<size_t>(k)] = vapourOutput ? VapourOutput() : s->Temperature();
    }
}

void ModelCurves::PressureCurve(std::vector<double>& out, double vf, bool vapourOutput) {
    QuarnStream* s = m_set->GetStream();
    if (!s || out.empty()) return;
    s->Pressure(kEmpty);
    s->VapourFraction(vf);
    for (int k = 0; k < NumberOfPoints && k < static_cast<int>(Grid1.size()); ++k) {
        const std::vector<double> z = Feed(Grid1[static_cast<size_t>(k)]);
        s->Temperature(kEmpty);
        s->SetFeedComposition(z.data());
        s->Temperature(Temperature);
        out[static_cast<size_t>(k)] = vapourOutput ? VapourOutput() : s->Pressure();
    }
}

void ModelCurves::ExcessEnthalpyCurve(std::vector<double>& out) {
    QuarnStream* s = m_set->GetStream();
    if (!s || out.empty()) return;
    s->SetCalculatePropertiesFlag(true);
    s->VapourFraction(kEmpty);
    s->Pressure(Pressure);
    s->Temperature(Temperature);
    for (int k = 0; k < NumberOfPoints && k < static_cast<int>(Grid1.size()); ++k) {
        const std::vector<double> z = Feed(Grid1[static_cast<size_t>(k)]);
        s->SetFeedComposition(z.data());
        double h = kEmpty;
        if (s->Status() == StreamCalculation::Solved && s->GetFlashInfo()) {
            PhaseInfo* ph = s->GetFlashInfo()->GetPhase(0);
            h = ph ? ph->PhaseProperty(FenwixEnums::ExcessEnthalpy) : kEmpty;
        }
        out[static_cast<size_t>(k)] = IsEmpty(h) ? kEmpty : ToDisplayExcessEnthalpy(Grid1[static_cast<size_t>(k)], h);
    }
    s->SetCalculatePropertiesFlag(false);
}

void ModelCurves::ActivityCoefficientCurves() {
    QuarnStream* s = m_set->GetStream();
    FluidPackage* fp = m_set->GetFluidPackage();
    ComponentManager* cm = fp ? fp->GetComponentManager() : nullptr;
    if (!s || !cm || Y1.empty() || Y3.empty()) return;
    s->Temperature(kEmpty);
    s->VapourFraction(0.0);
    PropertyInfo info(fp->CompList());
    const int n = m_set->GetNumberOfComponents();
    if (info.GetNC() != n) return;
    std::vector<double> values(static_cast<size_t>(n));
    for (int k = 0; k < NumberOfPoints && k < static_cast<int>(Grid1.size()); ++k) {
        const std::vector<double> z = Feed(Grid1[static_cast<size_t>(k)]);
        std::copy(z.begin(), z.end(), info.GetComposition());
        s->Pressure(kEmpty);
        s->SetFeedComposition(info.GetComposition());
        s->Pressure(Pressure);
        info.SetTemperature(s->Temperature());
        info.SetPressure(Pressure);
        const size_t K = static_cast<size_t>(k);
        Y1[K] = Y3[K] = kEmpty;
        if (cm->NPackage() >= 4 && cm->GetPP(3) &&
            cm->GetPP(3)->VectorCalcProperty(FenwixEnums::Liquid1, FenwixEnums::LnActCoeff, &info, values.data())) {
            Y1[K] = std::exp(values[static_cast<size_t>(ComponentI)]);
            Y3[K] = std::exp(values[static_cast<size_t>(ComponentJ)]);
        }
    }
}

void ModelCurves::LiquidLiquidCurve() {
    QuarnStream* s = m_set->GetStream();
    const int m = m_set->GetNumberOfPoints();
    NumberOfPoints = m;
    X1.clear(), Y1.clear(), Grid1.clear(), X3.clear(), Y3.clear(), Grid3.clear();
    if (m <= 0 || !s) return;
    const size_t n = static_cast<size_t>(m);
    X1.assign(n, kEmpty), Y1.assign(n, kEmpty), X3.assign(n, kEmpty), Y3.assign(n, kEmpty);
    // The points in order of temperature, each keeping its own feed and
    // pressure (empty temperatures first).
    std::vector<int> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = static_cast<int>(k);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return m_set->GetTemperature(a) < m_set->GetTemperature(b); });
    for (size_t k = 0; k < n; ++k) {
        const int p = order[k];
        const double T = m_set->GetTemperature(p);
        Y1[k] = Y3[k] = T;
        const double li = m_set->GetLightLiquid(p, ComponentI), hi = m_set->GetHeavyLiquid(p, ComponentI);
        const std::vector<double> z = Feed((li + hi) / 2.0);
        s->VapourFraction(kEmpty);
        s->Pressure(kEmpty);
        s->Temperature(kEmpty);
        s->SetFeedComposition(z.data());
        s->Temperature(T);
        s->Pressure(m_set->GetPressure(p));
        if (s->Status() == StreamCalculation::Solved && s->GetFlashInfo()) {
            const int a = s->PhaseIndex(FenwixEnums::Liquid1, 1), b = s->PhaseIndex(FenwixEnums::Liquid1, 2);
            if (a >= 0) X1[k] = ToDisplayFraction(s->GetFlashInfo()->GetPhase(a)->GetComposition()[ComponentI]);
            if (b >= 0) X3[k] = ToDisplayFraction(s->GetFlashInfo()->GetPhase(b)->GetComposition()[ComponentI]);
        }
        // Series 0 follows the measured light liquid, series 2 the heavy one.
        if (!IsEmpty(X1[k]) && !IsEmpty(X3[k]) && (X1[k] > X3[k]) != (li > hi)) std::swap(X1[k], X3[k]);
    }
}

void ModelCurves::TernaryCurve() {
    DefaultPressure();
    DefaultTemperature();
    auto calc = std::make_unique<TernaryCurveCalculation>(
        TernarySlot[0], TernarySlot[1], TernarySlot[2], static_cast<TypeOfTernaryCalculations>(TernaryCalculationType),
        m_set->GetFluidPackage(), Pressure, Temperature - 273.15);
    SignalBusy(true);
    calc->Execute(60, 3, 1.0, 0.1);
    NumberOfPoints = calc->GetPlotSize();
    X1.clear(), Y1.clear();
    if (NumberOfPoints > 0) {
        const size_t n = static_cast<size_t>(NumberOfPoints);
        X1.resize(n), Y1.resize(n);
        for (size_t k = 0; k < n; ++k) {
            X1[k] = calc->GetPlotX(static_cast<int>(k));
            Y1[k] = calc->GetPlotY(static_cast<int>(k));
        }
    }
    SignalBusy(false);
}

void ModelCurves::Calculate() {
    if (!CanCalculate()) return;
    switch (m_set->GetDataSetType()) {
        case F::TXConstantP: case F::TYConstantP:
            MakeGrid(X1, Y1, Grid1);
            DefaultPressure();
            TemperatureCurve(Y1, m_set->GetDataSetType() == F::TXConstantP ? 0.0 : 1.0, false);
            break;
        case F::PXConstantT: case F::PYConstantT:
            MakeGrid(X1, Y1, Grid1);
            DefaultTemperature();
            PressureCurve(Y1, m_set->GetDataSetType() == F::PXConstantT ? 0.0 : 1.0, false);
            break;
        case F::TPX: case F::TPXY:
            GridFromPoints();
            TemperatureCurve(Y1, 0.0, false);
            break;
        case F::PXYConstantT:
            DefaultTemperature();
            MakeGrid(X1, Y1, Grid1);
            PressureCurve(Y1, 0.0, true);
            MakeGrid(X2, Y2, Grid2);
            PressureCurve(Y2, 0.0, false);
            MakeGrid(X3, Y3, Grid3);
            PressureCurve(Y3, 1.0, false);
            break;
        case F::TXYConstantP:
            DefaultPressure();
            MakeGrid(X1, Y1, Grid1);
            TemperatureCurve(Y1, 0.0, true);
            MakeGrid(X2, Y2, Grid2);
            TemperatureCurve(Y2, 0.0, false);
            MakeGrid(X3, Y3, Grid3);
            TemperatureCurve(Y3, 1.0, false);
            break;
        case F::TXX:
            if (m_set->GetNumberOfComponents() == 2)
                LiquidLiquidCurve();
            else if (m_set->GetNumberOfComponents() == 3)
                TernaryCurve();
            break;
        case F::Gamma:
            DefaultPressure();
            MakeGrid(X1, Y1, Grid1);
            MakeGrid(X3, Y3, Grid3);
            ActivityCoefficientCurves();
            break;
        case F::ExcessEnthalpyData:
            DefaultTemperature();
            DefaultPressure();
            MakeGrid(X1, Y1, Grid1);
            ExcessEnthalpyCurve(Y1);
            break;
        default: break;
    }
}
