#include "models/eos/PRSVFits.h"

#include <algorithm>
#include <cmath>

#include "bramcore/QuarnSimpleTable.h"
#include "components/ComponentInfo.h"
#include "components/Estimators.h"
#include "components/IndexedComponentInfo.h"
#include "framework/Optimizer.h"
#include "models/eos/CubicFamily.h"
#include "models/eos/PRSV.h"
#include "models/eos/PRVapourPressure.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

constexpr double kNoSaturation = -3.0;  // PRVapourPressure: alpha/Tr <= 1
constexpr double kMinWeight = 1e-20;
constexpr double kTolerance = 1e-7;
constexpr int kMaxIterations = 100;
constexpr double kInitialStep = 0.01;

ComponentInfo* ComponentOf(IndexedComponentInfo* component) {
    return component ? component->GetComponent() : nullptr;
}

// Tc, Pc and w of the component, false when one is missing or Tc, Pc are not positive.
bool Constants(ComponentInfo* c, double& tc, double& pc, double& w) {
    if (!c) return false;
    tc = c->BasicGet(FenwixEnums::CriticalTemperature);
    pc = c->BasicGet(FenwixEnums::CriticalPressure);
    w = c->BasicGet(FenwixEnums::AcentricFactor);
    return !IsEmptyValue(tc) && !IsEmptyValue(pc) && !IsEmptyValue(w) && tc > 0.0 && pc > 0.0;
}

// Hydrogen's effective Tc and Pc at T; the others keep theirs.
void KappaCritical(ComponentInfo* c, double T, double& tc, double& pc) {
    if (c->IdGet() == plat::kHydrogenId)
        plat::QuantumCritical(c->IdGet(), c->BasicGet(FenwixEnums::MolecularWeight), T, tc, pc);
}

// Points usable by an objective: the shortest of the table's columns.
int PointCount(QuarnSimpleTable* data) {
    if (!data) return 0;
    return std::min({data->Count(), static_cast<int>(data->y.size()), static_cast<int>(data->weight.size())});
}

// One point's weighted squared residual, w [ln(P/y)]^2, or 0 when it does not count.
double Term(double P, double y, double w) {
    if (P == kNoSaturation || IsEmptyValue(w) || !(w > kMinWeight) || IsEmptyValue(y) || !(y > 0.0)) return 0.0;
    const double r = std::log(P / y);
    return w * r * r;
}

double MathiasSqrtAlpha(double c1, double c2, double c3, double Tr) {
    const double s = 1.0 - std::sqrt(Tr);
    return 1.0 + s * (c1 + s * (c2 + s * c3));
}

// The estimators are the component regression's kappa1 and Mathias-Copeman
// fits from load on.
struct InstallFits {
    InstallFits() {
        plat::InstallCalculatePRSVKappa1();
        plat::InstallCalculatePRMathias3();
    }
} installFits;

}  // namespace

// ---------------------------------------------------------------------------

PRSVKappa1OF::PRSVKappa1OF(QuarnSimpleTable* data, double* kappa1, IndexedComponentInfo* component)
    : m_data(data), m_kappa1(kappa1), m_points(PointCount(data)), m_component(component) {}

double PRSVKappa1OF::Evaluate() {
    ComponentInfo* c = ComponentOf(m_component);
    double tc0, pc0, w;
    if (!Constants(c, tc0, pc0, w)) return 0.0;
    const double kappa0 = plat::PRSVKappa0(w);
    double f = 0.0;
    for (int k = 0; k < m_points; ++k) {
        const size_t p = static_cast<size_t>(k);
        const double T = m_data->x[p];
        if (IsEmptyValue(T) || !(T > 0.0)) continue;
        double tc = tc0, pc = pc0;
        KappaCritical(c, T, tc, pc);
        const double Tr = T / tc;
        const double sqrtTr = std::sqrt(Tr);
        // The fitted form throughout, also at a point above Tc.
        const double s = 1.0 + (kappa0 + *m_kappa1 * (1.0 + sqrtTr) * (0.7 - Tr)) * (1.0 - sqrtTr);
        f += Term(PRVapourPressure(s * s / Tr, tc, pc, T), m_data->y[p], m_data->weight[p]);
    }
    return f;
}

PRMathias3OF::PRMathias3OF(QuarnSimpleTable* data, double* c1, double* c2, double* c3,
                           IndexedComponentInfo* component)
    : m_data(data), m_c1(c1), m_c2(c2), m_c3(c3), m_points(PointCount(data)), m_component(component) {}

double PRMathias3OF::Evaluate() {
    ComponentInfo* c = ComponentOf(m_component);
    double tc, pc, w;
    if (!Constants(c, tc, pc, w)) return 0.0;
    double f = 0.0;
    for (int k = 0; k < m_points; ++k) {
        const size_t p = static_cast<size_t>(k);
        const double T = m_data->x[p];
        if (IsEmptyValue(T) || !(T > 0.0)) continue;
        const double Tr = T / tc;
        const double s = MathiasSqrtAlpha(*m_c1, *m_c2, *m_c3, Tr);
        f += Term(PRVapourPressure(s * s / Tr, tc, pc, T), m_data->y[p], m_data->weight[p]);
    }
    return f;
}

// ---------------------------------------------------------------------------

double CalculatePRSVKappa1::Execute(QuarnSimpleTable* data, IndexedComponentInfo* component) {
    double tc, pc, w;
    if (!data || !Constants(ComponentOf(component), tc, pc, w)) return kEmptyValue;
    double kappa1 = 0.1;
    double* variables[] = {&kappa1};
    PRSVKappa1OF objective(data, &kappa1, component);
    Optimizer optimizer(1, variables, kTolerance, kMaxIterations, kInitialStep, &objective);
    optimizer.Optimize(false);
    return kappa1;
}

double CalculatePRSVKappa1::CalcVP(IndexedComponentInfo* component, double T) {
    ComponentInfo* c = ComponentOf(component);
    double tc, pc, w;
    if (!Constants(c, tc, pc, w) || IsEmptyValue(T) || !(T > 0.0)) return kEmptyValue;
    KappaCritical(c, T, tc, pc);
    if (std::fabs(1.0 - tc / T) < 1e-7) return pc;
    if (T > tc) return kEmptyValue;
    double kappa1 = c->BasicGet(FenwixEnums::PRSVKappa1);
    if (IsEmptyValue(kappa1)) return kEmptyValue;
    const double Tr = T / tc;
    const double s = plat::PRSVSqrtAlpha(plat::PRSVKappa0(w), kappa1, Tr);
    const double P = PRVapourPressure(s * s / Tr, tc, pc, T);
    return P == kNoSaturation ? kEmptyValue : P;
}

double* CalculatePRMathias3::Execute(QuarnSimpleTable* data, IndexedComponentInfo* component) {
    double tc, pc, w;
    if (!data || !Constants(ComponentOf(component), tc, pc, w)) return nullptr;
    m_constants = {0.8, 0.7, 0.0};
    // One point settles only c1.
    const int n = PointCount(data) == 1 ? 1 : 2;
    if (n == 1) m_constants[1] = 0.0;
    double* variables[] = {&m_constants[0], &m_constants[1]};
    PRMathias3OF objective(data, &m_constants[0], &m_constants[1], &m_constants[2], component);
    Optimizer optimizer(n, variables, kTolerance, kMaxIterations, kInitialStep, &objective);
    optimizer.Optimize(false);
    return m_constants.data();
}

double CalculatePRMathias3::CalcVP(IndexedComponentInfo* component, double T) {
    ComponentInfo* c = ComponentOf(component);
    double tc, pc, w;
    if (!Constants(c, tc, pc, w) || IsEmptyValue(T) || !(T > 0.0)) return kEmptyValue;
    if (std::fabs(1.0 - tc / T) < 1e-7) return pc;
    if (T > tc) return kEmptyValue;
    double k[3];
    for (int i = 0; i < 3; ++i) {
        k[i] = c->EquationGetCoef(FenwixEnums::PRMathiasCopeman, i);
        if (IsEmptyValue(k[i])) return kEmptyValue;
    }
    const double Tr = T / tc;
    const double s = MathiasSqrtAlpha(k[0], k[1], k[2], Tr);
    const double P = PRVapourPressure(s * s / Tr, tc, pc, T);
    return P == kNoSaturation ? kEmptyValue : P;
}
