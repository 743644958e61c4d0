/*
 * Fills in missing interaction parameters of one component pair and stores them through the
 * request's writer or straight into the parameter set. Control enters at the bottom, moves to the
 * main thread, stops early if both values are already present, then has the data object prepare
 * its points and branches on the method code. Direct methods write constants or correlations; the
 * others minimise squared differences of ln gamma between the fitted package and the reference
 * points. The isobaric path first solves a bubble temperature for each composition. The pair's
 * component list must exist before the objective is built, because the objective takes its
 * property request from that list. The value -32767 marks an empty number throughout.
 */
#include "models/liquid/AijEstimation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "framework/Optimizer.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "models/eos/CubicFamily.h"
#include "models/liquid/ActivityModel.h"
#include "models/liquid/Henry.h"
#include "nexum/MainThread.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;
constexpr int kEmptyIndex = -32767;

// The comparison is exact, so an empty value must be stored as kEmpty itself and not reached by
// arithmetic. NaN does not count as empty.
bool IsEmpty(double v) {
    return v == kEmpty;
}

// Convergence of the fit: relative tolerance and iteration limit of the
// direction-set minimiser.
constexpr double kFitTolerance = 1e-7;
constexpr int kFitIterations = 100;

// The bubble-point iteration: tolerance on |1 - sum K x|, pass limit, the
// start when no temperature is given (K) and the largest relative step.
constexpr double kBubbleTolerance = 1e-7;
constexpr int kBubblePasses = 100;
constexpr double kBubbleStartT = 423.0;
constexpr double kBubbleMaxStep = 0.1;

// An objective value for a point the fitted model cannot evaluate: far above
// any real sum of squares, so that the minimiser moves away from it.
constexpr double kFailedObjective = 1e30;

}  // namespace

// ---------------------------------------------------------------------------
// Parameter access over a set of the case

bool IPInfoParameterAccess::Valid(int i, int j, int k) const {
    // The range tests stand before GetKijAddr so that the address is asked only for indices inside
    // the set. A null address means the set holds no such value, and the access fails.
    return m_ip && i >= 0 && j >= 0 && i < m_ip->GetNComponents() && j < m_ip->GetNComponents() && k >= 0 &&
           k < m_ip->GetVectorLength() && m_ip->GetKijAddr(i, j, k);
}

long IPInfoParameterAccess::GetParameter(int i, int j, int k, double* value) {
    if (!value || !Valid(i, j, k)) return 1;
    *value = m_ip->GetKij(i, j, k);
    return 0;
}

long IPInfoParameterAccess::PutParameter(int i, int j, int k, double value) {
    if (!Valid(i, j, k)) return 1;
    // Each value written through this object carries the one status given at construction,
    // whatever wrote it before.
    m_ip->PutKij(i, j, k, value, static_cast<IPEstimationMethods>(m_status));
    return 0;
}

// ---------------------------------------------------------------------------
// The points of an estimation

AijEstimationData::AijEstimationData(const AijEstimationBlock* block, ComponentManager* cm,
                                     PropertyPackage* package) {
    // With a null argument the object stays empty: no points, and GenerateData returns false
    // because m_cm and m_package are still null.
    if (!block || !cm || !package) return;
    m_block = *block;
    m_cm = cm;
    m_package = package;
    Setup();
}

AijEstimationData::~AijEstimationData() = default;

void AijEstimationData::Setup() {
    // A negative count becomes 0. The arrays are sized here once, and m_n may later shrink but
    // must not exceed that size.
    m_n = std::max(m_block.nPoints, 0);
    const size_t n = static_cast<size_t>(m_n);
    m_weight.assign(n, 1.0);
    m_T.assign(n, kEmpty);
    m_P.assign(n, kEmpty);
    // Liquid, vapour and gamma arrays hold two numbers for each point, so point 3 sits at indices
    // 6 and 7.
    m_x.assign(2 * n, kEmpty);
    m_y.assign(2 * n, kEmpty);
    m_gamma.assign(2 * n, kEmpty);
}

// Builds the pair's list on the first successful call and keeps it, so repeated calls cost
// nothing. Indices outside the case's components, or the same component twice, are refused.
bool AijEstimationData::MakeList() {
    if (m_list) return true;
    if (!m_cm) return false;
    ComponentList* all = m_cm->GetCompList();
    const int nc = static_cast<int>(all->NC());
    const int i = m_block.i, j = m_block.j;
    if (i < 0 || j < 0 || i >= nc || j >= nc || i == j) return false;
    m_list.reset(all->BinaryFilter(i, j));
    return m_list != nullptr;
}

// T, P and X of point p must be set beforehand. The package returns ln gamma and the exponential
// is stored, so ln gamma of 0.693 becomes a gamma of about 2; Gamma(p) is written only when both
// values are finite.
bool AijEstimationData::ReferenceGamma(PropertyPackage* reference, PropertyInfo& info, int p) {
    double lnGamma[2] = {kEmpty, kEmpty};
    info.ResetComposition();
    info.SetTemperature(T(p));
    info.SetPressure(P(p));
    info.GetComposition()[0] = X(p)[0];
    info.GetComposition()[1] = X(p)[1];
    if (!reference->VectorCalcProperty(Liquid1, LnActCoeff, &info, lnGamma) || !std::isfinite(lnGamma[0]) ||
        !std::isfinite(lnGamma[1]))
        return false;
    Gamma(p)[0] = std::exp(lnGamma[0]);
    Gamma(p)[1] = std::exp(lnGamma[1]);
    return true;
}

bool AijEstimationData::Isothermal(PropertyPackage* reference, int nPoints, double step) {
    // Lowers the point count to what is really filled, so that NPoints and the objective do not
    // run over untouched points, and keeps p inside the arrays.
    m_n = std::min(nPoints, static_cast<int>(m_weight.size()));
    PropertyInfo info(m_list.get());
    for (int p = 0; p < m_n; ++p) {
        const double x1 = m_block.x1Start + p * step;
        double x2 = 1.0 - x1;
        // Rounding can carry the last x1 slightly above 1; the tiny positive value keeps the
        // second mole fraction from going negative.
        if (x2 < 0.0) x2 = 1e-16;
        Weight(p) = 1.0;
        T(p) = m_block.T;
        P(p) = m_block.P;
        X(p)[0] = x1;
        X(p)[1] = x2;
        Y(p)[0] = Y(p)[1] = kEmpty;
        // One failing point ends the whole path here, whereas the isobaric path only drops the
        // point.
        if (!ReferenceGamma(reference, info, p)) return false;
    }
    return true;
}

bool AijEstimationData::Isobaric(PropertyPackage* reference) {
    PropertyInfo info(m_list.get());
    info.SetPressure(m_block.P);
    // A single point would otherwise divide by zero. With 11 points from 0 to 1 the divisor is 10
    // and the step 0.1, so the last point lands on x1End.
    const int n = m_n > 1 ? m_n - 1 : 1;
    const double step = (m_block.x1End - m_block.x1Start) / n;
    for (int p = 0; p < m_n; ++p) {
        FlashInfo flash(&info, 2);
        PhaseInfo* feed = flash.GetPhase(0);
        const double x1 = m_block.x1Start + p * step;
        feed->GetComposition()[0] = x1;
        // Keeps a trace of the second component at the pure end, so its mole fraction does not
        // become 0.
        feed->GetComposition()[1] = std::max(1.0 - x1, 1e-16);
        feed->SetPressure(m_block.P);
        info.SetPressure(m_block.P);
        // Execute leaves the temperature in info and the compositions in phases 1 (vapour) and 2
        // (liquid), from which the point is filled below. A failed run leaves the empty value as
        // temperature.
        BubbleTemperatureCalculation bubble(&flash, reference);
        const int ok = bubble.Execute();
        T(p) = info.GetTemperature();
        P(p) = info.GetPressure();
        X(p)[0] = flash.GetPhase(2)->GetComposition()[0];
        X(p)[1] = flash.GetPhase(2)->GetComposition()[1];
        Y(p)[0] = flash.GetPhase(1)->GetComposition()[0];
        Y(p)[1] = flash.GetPhase(1)->GetComposition()[1];
        // A point without a bubble temperature has no reference value and
        // takes no part in the fit.
        Weight(p) = 1.0;
        // The gamma call is skipped when the bubble point failed, since T would be empty. The zero
        // weight makes the objective pass over the point, and the empty T keeps it out of the mean
        // temperature of the Wilson start.
        if (!ok || !ReferenceGamma(reference, info, p)) {
            T(p) = kEmpty;
            Weight(p) = 0.0;
        }
    }
    return true;
}

// Uses point 0 alone. Values of T, P and x already placed there through the accessors win over
// those of the block.
bool AijEstimationData::Azeotrope() {
    if (m_n < 1 || !MakeList()) return false;
    ComponentInfo* c[2] = {(*m_list)[0]->GetComponent(), (*m_list)[1]->GetComponent()};
    if (IsEmpty(T(0))) T(0) = m_block.T;
    if (IsEmpty(P(0))) P(0) = m_block.P;
    if (!(T(0) > 0.0) || !(P(0) > 0.0) || !c[0] || !c[1]) return false;
    // At an azeotrope y = x, so gamma_i = P / Psat_i.
    for (int i = 0; i < 2; ++i) {
        const double psat = c[i]->EquationGet(VapourPressure, T(0), kEmpty);
        // The negated test also rejects NaN. For P = 100 and a vapour pressure of 80 in the same
        // unit, gamma is 1.25.
        if (!(psat > 0.0) || IsEmpty(psat)) return false;
        Gamma(0)[i] = P(0) / psat;
    }
    if (IsEmpty(X(0)[0])) {
        X(0)[0] = m_block.x1Start;
        X(0)[1] = 1.0 - m_block.x1Start;
    }
    Weight(0) = 1.0;
    return true;
}

// Prepares what the method needs: some need nothing, some only the pair's list, the azeotrope a
// single point, and the remaining ones a reference package that supplies gamma along a path.
bool AijEstimationData::GenerateData() {
    if (!m_cm || !m_package) return false;
    const char* reference = nullptr;
    switch (m_block.method) {
        case 0:
        case 11:
            reference = "univest";
            break;
        case 1:
            reference = "unilest";
            break;
        case 2:
            reference = "regest";
            break;
        case 3:
        case 5:
        // For method 10 no point is written here, so the fit works on whatever the accessors have
        // put into the arrays.
        case 10:
            return MakeList();
        case 4:
        case 6:
        case 7:
            return true;
        case 12:
            return Azeotrope();
        default:
            return false;
    }
    if (!MakeList()) return false;
    // The regular solution with a mode other than 0, 1 or 2 keeps the points as they stand and
    // needs no reference package. Mode 1 goes on and is refused by the switch on the mode.
    if (m_block.method == 2 && m_block.mode != 0 && m_block.mode != 1 && m_block.mode != 2) return true;
    PropertyPackage* pp = m_cm->GetPP(Text(reference));
    if (!pp) return false;
    if (m_block.method == 11) {
        // Infinite dilution from UNIFAC: N - 2 isothermal points.
        const int n = m_block.nPoints - 2;
        // At least two points means nPoints is 4 or more, which also keeps the divisor nPoints - 3
        // positive. With nPoints = 10 there are 8 points and a step of one seventh of the range,
        // so the last lands on x1End. The path mode plays no part here.
        if (n < 2) return false;
        return Isothermal(pp, n, (m_block.x1End - m_block.x1Start) / (m_block.nPoints - 3));
    }
    switch (m_block.mode) {
        case 2: {
            if (m_n < 1) return false;
            const double step = m_n > 1 ? (m_block.x1End - m_block.x1Start) / (m_n - 1) : 0.0;
            return Isothermal(pp, m_n, step);
        }
        case 0:
            return m_n >= 1 && Isobaric(pp);
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Objective

ActivityCoefficientOF::ActivityCoefficientOF(PropertyPackage* package, AijEstimationData* data)
    : m_package(package), m_data(data) {
    if (m_package) m_activity = m_package->GetMajorProp(Liquid1, LnActCoeff);
    // The list exists only after GenerateData has built it. Without it m_info stays null and
    // Evaluate returns the failure value for data that has points.
    if (m_data && m_data->GetComponentList())
        m_info = std::make_unique<PropertyInfo>(m_data->GetComponentList());
}

ActivityCoefficientOF::~ActivityCoefficientOF() = default;

double ActivityCoefficientOF::Evaluate() {
    if (!m_data || m_data->NPoints() < 1) return 0.0;
    if (!m_info || !m_package) return kFailedObjective;
    double sum = 0.0;
    for (int p = 0; p < m_data->NPoints(); ++p) {
        const double w = m_data->Weight(p);
        // The skip must come before the logarithm: a dropped point still holds the empty value as
        // gamma, and the logarithm of a negative number is NaN.
        if (w == 0.0) continue;
        m_info->ResetComposition();
        m_info->SetTemperature(m_data->T(p));
        m_info->SetPressure(m_data->P(p));
        m_info->GetComposition()[0] = m_data->X(p)[0];
        m_info->GetComposition()[1] = m_data->X(p)[1];
        double lnGamma[2];
        if (!m_package->VectorCalcProperty(Liquid1, LnActCoeff, m_info.get(), lnGamma))
            return kFailedObjective;
        for (int i = 0; i < 2; ++i) {
            const double d = lnGamma[i] - std::log(m_data->Gamma(p)[i]);
            sum += w * d * d;
        }
    }
    // NaN would make the minimiser's comparisons meaningless, so a sum that is not finite becomes
    // the large failure value.
    return std::isfinite(sum) ? sum : kFailedObjective;
}

double ActivityCoefficientOF::GetOptimizerStep() {
    return m_activity ? m_activity->GetOptimizerStep() : 0.01;
}

double** ActivityCoefficientOF::GetBinaryAijArray(int i, int j) {
    return m_activity ? m_activity->GetBinaryAijArray(i, j) : nullptr;
}

int ActivityCoefficientOF::NumberOfAijforEstimator() {
    return m_activity ? m_activity->NumberOfAijforEstimator() : 0;
}

double ActivityCoefficientOF::GetAijEstimate(int index) {
    return m_activity ? m_activity->GetAijEstimate(index) : kEmpty;
}

// ---------------------------------------------------------------------------
// Bubble temperature

BubbleTemperatureCalculation::BubbleTemperatureCalculation(FlashInfo* flash, PropertyPackage* package)
    : m_flash(flash), m_package(package) {
    if (m_flash && m_flash->GetPhase(2)) m_flash->GetPhase(2)->SetPhaseFraction(1.0);
}

// Computes ln K at T with y as the incipient phase and x as the liquid, and fails if a value is
// not finite. T and both compositions stay in the shared PropertyInfo afterwards.
bool BubbleTemperatureCalculation::LnK(double T, const double* x, const double* y, std::vector<double>& lnK) {
    PropertyInfo* info = m_flash->GetPropertyInfo();
    const int n = info->GetNC();
    info->SetTemperature(T);
    // ln K = ln(y/x) of the incipient phase over the liquid: vapour, or a
    // second liquid when the request carries a state value.
    info->SetPhaseType(info->GetStateWord() != kEmpty && info->GetStateWord() != 0.0 ? Liquid2 : Vapour);
    info->SetSecondPhaseType(Liquid1);
    std::copy(y, y + n, info->GetFirstArray());
    std::copy(x, x + n, info->GetSecondArray());
    info->ResetComposition();
    const bool ok = m_package->VectorCalcProperty(Liquid1, KValue, info, lnK.data());
    // The request is put back to Vapour before the result is examined, so a failed call leaves the
    // same phase type as a successful one.
    info->ResetComposition();
    info->SetPhaseType(Vapour);
    if (!ok) return false;
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(lnK[static_cast<size_t>(i)])) return false;
    return true;
}

// Repeats two K evaluations for each pass, at T and at T + 1, until the sum of K x is 1. The feed
// temperature serves as the start and is overwritten with the result.
int BubbleTemperatureCalculation::Execute() {
    m_passes = 0;
    if (!m_flash || !m_package || !m_flash->GetPropertyInfo() || m_flash->GetNumberOfPhases() < 2) return 0;
    PropertyInfo* info = m_flash->GetPropertyInfo();
    const int n = info->GetNC();
    PhaseInfo* feed = m_flash->GetPhase(0);
    if (n < 1 || !feed) return 0;
    // A pressure on the feed replaces that of the PropertyInfo; an empty one leaves it as it is.
    if (feed->GetPressure() != kEmpty) info->SetPressure(feed->GetPressure());

    std::vector<double> x(feed->GetComposition(), feed->GetComposition() + n);
    std::vector<double> y(static_cast<size_t>(n), 0.0), lnK(static_cast<size_t>(n), 0.0);
    double T = feed->GetTemperature();
    const bool given = T != kEmpty && T > 0.0;
    if (!given) T = kBubbleStartT;
    // Start from y = K x at T with y = x in the vapour's place.
    std::copy(x.begin(), x.end(), y.begin());
    // If this first evaluation fails, y remains equal to x and the loop below tries again from
    // there.
    if (LnK(T, x.data(), y.data(), lnK))
        for (int i = 0; i < n; ++i)
            y[static_cast<size_t>(i)] = std::exp(lnK[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];

    double S1 = 0.0;
    bool ok = false;
    for (m_passes = 0; m_passes <= kBubblePasses; ++m_passes) {
        // K may depend on the vapour composition, so y must be mole fractions before LnK. For
        // example 0.6 and 0.9 sum to 1.5 and become 0.4 and 0.6.
        double sy = 0.0;
        for (double v : y) sy += v;
        if (sy > 0.0 && std::isfinite(sy))
            for (double& v : y) v /= sy;
        if (!LnK(T, x.data(), y.data(), lnK)) break;
        S1 = 0.0;
        for (int i = 0; i < n; ++i) {
            const size_t s = static_cast<size_t>(i);
            // y is left unnormalised here because its sum is the convergence measure; the next
            // pass, or the output code after the loop, normalises it.
            y[s] = std::exp(lnK[s]) * x[s];
            S1 += y[s];
        }
        if (std::fabs(1.0 - S1) <= kBubbleTolerance) {
            ok = true;
            break;
        }
        // The second evaluation uses a normalised copy, so y keeps the values belonging to T.
        std::vector<double> ynorm(y);
        for (double& v : ynorm) v /= S1;
        if (!LnK(T + 1.0, x.data(), ynorm.data(), lnK)) break;
        double S2 = 0.0;
        for (int i = 0; i < n; ++i) S2 += std::exp(lnK[static_cast<size_t>(i)]) * x[static_cast<size_t>(i)];
        // ln S taken linear in 1/T through T and T + 1 K, solved for ln S = 0.
        const double lnS1 = std::log(S1), lnS2 = std::log(S2);
        // With T = 400, ln S1 = -0.2 and ln S2 = -0.175 the numerator is 10 and the denominator
        // about 0.0245, which gives about 408.1 K.
        double Tnew = (lnS2 - lnS1) * T / (lnS2 - lnS1 * T / (T + 1.0));
        // A useless estimate is replaced by a full 10 % step: upwards when S1 is below 1, as the
        // liquid is still too cold to boil, otherwise downwards. A finite estimate is cut to the
        // same limit, so from 423 K one pass reaches at most 465.3 K or at least 380.7 K.
        if (!std::isfinite(Tnew))
            Tnew = (S1 < 1.0 ? 1.0 + kBubbleMaxStep : 1.0 - kBubbleMaxStep) * T;
        else if (std::fabs(Tnew - T) > kBubbleMaxStep * T)
            Tnew = (Tnew > T ? 1.0 + kBubbleMaxStep : 1.0 - kBubbleMaxStep) * T;
        T = Tnew;
    }
    // The loop index can reach 100, and convergence there is refused, so only indices 0 to 99
    // count.
    ok = ok && m_passes < kBubblePasses && T >= 0.0;
    // On failure the empty value goes to the request, the feed and both phases, so no
    // half-converged temperature is left behind.
    if (!ok) T = kEmpty;
    info->SetTemperature(T);
    feed->SetTemperature(T);
    PhaseInfo* vapour = m_flash->GetPhase(1);
    PhaseInfo* liquid = m_flash->GetPhase(2);
    double sy = 0.0;
    for (double v : y) sy += v;
    for (int i = 0; i < n; ++i) {
        const size_t s = static_cast<size_t>(i);
        // Phase 1 receives normalised fractions, or empty values when y has no positive sum.
        vapour->GetComposition()[i] = sy > 0.0 ? y[s] / sy : kEmpty;
        liquid->GetComposition()[i] = x[s];
    }
    for (PhaseInfo* ph : {vapour, liquid}) {
        ph->SetTemperature(T);
        ph->SetPressure(info->GetPressure());
    }
    vapour->SetPhaseType(info->GetStateWord() != kEmpty && info->GetStateWord() != 0.0 ? Liquid2 : Vapour);
    liquid->SetPhaseType(Liquid1);
    // At the bubble point the vapour is only just forming, hence fraction 0 against a liquid of 1.
    vapour->SetPhaseFraction(0.0);
    liquid->SetPhaseFraction(1.0);
    return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Driver

namespace {

// Carries the arguments and the result through the single integer that SystemRoutine passes on. It
// lives on the caller's stack, so the call must have finished before EstimateBinaryAij returns.
struct EstimateFrame {
    AijEstimationRequest* request;
    int i, j, k;
    AijEstimationData* data;
    bool result;
};

// Writes the two variables back as value k of (i, j) and of (j, i).
void WriteBack(void* user) {
    auto* request = static_cast<AijEstimationRequest*>(user);
    // The minimiser may call this from another thread; the parameters are written only on the main
    // one, so the call is repeated there with the same pointer.
    if (!OnMainThread()) {
        SystemRoutine([](long long p) { WriteBack(reinterpret_cast<void*>(p)); },
                      reinterpret_cast<long long>(user));
        return;
    }
    if (!request || !request->writer || request->i == kEmptyIndex || request->j == kEmptyIndex ||
        request->k == kEmptyIndex || request->nVariables < 2)
        return;
    // If the value of (i, j) cannot be stored, that of (j, i) is left alone.
    if (request->writer->PutParameter(request->i, request->j, request->k, *request->variables[0]) != 0)
        return;
    request->writer->PutParameter(request->j, request->i, request->k, *request->variables[1]);
}

const char* Key(IPInfo* ip) {
    return ip ? ip->GetName().c_str() : "";
}

// Fixed values of the models that have them; false for any other key.
bool PutFixedValues(IPInfo* ip, ComponentManager* cm, int i, int j, IPEstimationMethods s) {
    const std::string key = Key(ip);
    if (key == "marg" || key == "vanl") {
        const bool marg = key == "marg";
        ip->PutKij(i, j, 0, marg ? 18.783 : 18.661, s);
        ip->PutKij(j, i, 0, marg ? 17.744 : 16.426, s);
        ip->PutKij(i, j, 1, marg ? -0.020231 : -0.019837, s);
        ip->PutKij(j, i, 1, marg ? -0.034708 : -0.030379, s);
        return true;
    }
    if (key == "nrtl") {
        ip->PutKij(i, j, 0, 8114.73, s);
        ip->PutKij(j, i, 0, 604.74, s);
        ip->PutKij(i, j, 1, 0.1262, s);
        // Value 1 is written for (i, j) only, while values 0 and 2 are written in both directions.
        ip->PutKij(i, j, 2, -18.235, s);
        ip->PutKij(j, i, 2, 18.161, s);
        return true;
    }
    if (key == "uq") {
        ComponentInfo* ci = plat::CaseComponentAt(cm, i);
        ComponentInfo* cj = plat::CaseComponentAt(cm, j);
        if (!ci || !cj) return false;
        const double ri = ci->BasicGet(UNIQUACVolume), rj = cj->BasicGet(UNIQUACVolume);
        if (IsEmpty(ri) || IsEmpty(rj)) return false;
        // All four values depend on the larger volume alone, so swapping the two components gives
        // the same numbers for (i, j) and (j, i). For r = 2 the first is about 1037 and the second
        // about 6405.
        const double r = std::max(ri, rj);
        ip->PutKij(i, j, 0, 1.0 / (0.0001191885 * r + 0.0007257724), s);
        ip->PutKij(j, i, 0, 1.0 / (2.257928e-6 * r + 0.0001516001), s);
        ip->PutKij(i, j, 1, 14.42877 * std::pow(r, -0.1928106) - 10.0, s);
        ip->PutKij(j, i, 1, -16.06986 * std::exp(-0.0683194 * r), s);
        return true;
    }
    return false;
}

// Every parameter of the pair in both directions: value0 for parameter 0,
// rest for the others.
void PutPair(IPInfo* ip, int i, int j, double value0, double rest, IPEstimationMethods s) {
    for (int k = 0; k < ip->GetVectorLength(); ++k) {
        const double v = k == 0 ? value0 : rest;
        // A direction whose slot does not exist in the set is passed over, and the other is still
        // written.
        if (ip->GetKijAddr(i, j, k)) ip->PutKij(i, j, k, v, s);
        if (ip->GetKijAddr(j, i, k)) ip->PutKij(j, i, k, v, s);
    }
}

// Start of an empty Wilson parameter of (i, j): the value at which Lambda_ij
// = (V_j/V_i) exp(-(a_ij + b_ij T)/(R T)) is 1, the ideal solution, at the
// mean temperature of the points. Zero energies are no neutral start for
// Wilson: they leave Lambda_ij = V_j/V_i, for unequal volumes a strongly
// non-ideal pair, from which the line along one energy can fall all the way
// to Lambda_ij = 0 (for ethanol/water the objective falls monotonically as
// a_ij grows while a_ji = 0), where ln gamma no longer depends on a_ij at all
// and the fit is stranded far from the minimum. The other parameter of the
// pair (b_ij when a_ij is fitted, a_ij when b_ij is) counts as 0 when empty.
// False when the start cannot be formed (no volumes or temperatures), and
// the caller keeps 0.
bool IdealWilsonStart(AijEstimationRequest* r, AijEstimationData* data, int i, int j, double* start) {
    // Only values 0 and 1 enter the energy a + b T, and 1 - k below picks the other one of the
    // two.
    if (r->k != 0 && r->k != 1) return false;
    ComponentInfo* ci = plat::CaseComponentAt(r->componentManager, i);
    ComponentInfo* cj = plat::CaseComponentAt(r->componentManager, j);
    if (!ci || !cj) return false;
    const double Vi = ci->BasicGet(WilsonMolarVolume), Vj = cj->BasicGet(WilsonMolarVolume);
    if (!(Vi > 0.0) || !(Vj > 0.0)) return false;
    double sumT = 0.0;
    int nT = 0;
    for (int p = 0; p < data->NPoints(); ++p) {
        // Dropped points carry the negative empty value, so this test keeps them out of the mean.
        if (data->T(p) > 0.0) {
            sumT += data->T(p);
            ++nT;
        }
    }
    if (nT == 0) return false;
    const double T = sumT / nT;
    // With b = 2 known and a mean of 350 K, a start for a is the energy less 700; with a known, a
    // start for b is the energy less a, divided by 350.
    double other = 0.0;
    if (r->reader->GetParameter(i, j, 1 - r->k, &other) != 0 || IsEmpty(other)) other = 0.0;
    // a_ij + b_ij T = R T ln(V_j / V_i)
    const double energy = plat::kCalGasConstant * T * std::log(Vj / Vi);
    *start = r->k == 0 ? energy - other * T : (energy - other) / T;
    return std::isfinite(*start);
}

bool Fit(AijEstimationRequest* r, AijEstimationData* data) {
    const int method = data->Method();
    // The Chien-Null pair's non-randomness starts at 0.3 when it has none.
    if (r->modelName == "CN") {
        double alpha = kEmpty;
        // Written only if the reader accepts this special index. IPInfoParameterAccess rejects it,
        // and then nothing changes.
        if (r->reader->GetParameter(r->i, r->j, kEmptyIndex, &alpha) == 0 && (alpha == 0.0 || IsEmpty(alpha)))
            r->writer->PutParameter(r->i, r->j, kEmptyIndex, 0.3);
    }
    ActivityCoefficientOF objective(r->package, data);
    // Two routes follow: other methods vary two numbers held in the request and copied to the
    // model by WriteBack, while the azeotrope varies the model's own parameters.
    if (method != 12) {
        double v[2] = {kEmpty, kEmpty};
        // A failed read counts as an empty value. A value present in one direction is kept as the
        // start, yet it is fitted along with the other.
        if (r->reader->GetParameter(r->i, r->j, r->k, &v[0]) != 0) v[0] = kEmpty;
        if (r->reader->GetParameter(r->j, r->i, r->k, &v[1]) != 0) v[1] = kEmpty;
        r->nVariables = 2;
        const bool wilson = std::strcmp(Key(r->ip), "wl") == 0;
        for (int n = 0; n < 2; ++n) {
            r->storage[n] = IsEmpty(v[n]) ? 0.0 : v[n];
            if (IsEmpty(v[n]) && wilson) {
                double start = 0.0;
                // The indices are swapped for the second variable, because its start must make
                // Lambda_ji equal to 1 rather than Lambda_ij.
                if (IdealWilsonStart(r, data, n == 0 ? r->i : r->j, n == 0 ? r->j : r->i, &start))
                    r->storage[n] = start;
            }
            // The pointers lead into the request itself, so it must stay at its address and not be
            // copied while the fit runs.
            r->variables[n] = &r->storage[n];
            std::printf("\n initial value x[%d] = %12.5e", n, r->storage[n]);
        }
        std::fflush(stdout);
        // The model has to hold the starting values before the objective is first evaluated.
        WriteBack(r);
        Optimizer optimizer(2, r->variables, kFitTolerance, kFitIterations, objective.GetOptimizerStep(),
                            &objective);
        // The objective reads the model and not the request, so trial values reach it only through
        // this callback. Callback and user pointer are therefore set before Optimize.
        optimizer.SetUpdateCallback(&WriteBack);
        optimizer.SetUser(r);
        optimizer.Optimize(false);
        // The best point reached is the one kept.
        WriteBack(r);
        return true;
    }
    // The azeotrope: the model's own parameters of the pair, in place.
    double** variables = objective.GetBinaryAijArray(r->i, r->j);
    const int n = objective.NumberOfAijforEstimator();
    if (!variables || n < 1) return false;
    for (int m = 0; m < n; ++m) {
        if (!variables[m]) return false;
        // Only empty parameters get the model's estimate; existing ones serve as starts.
        if (IsEmpty(*variables[m])) *variables[m] = objective.GetAijEstimate(m);
        std::printf("\n initial value x[%d] = %12.5e", m, *variables[m]);
    }
    std::fflush(stdout);
    // No callback is set here: the variables point at the model's parameters, so a trial value is
    // in the model as soon as it is stored.
    Optimizer optimizer(n, variables, kFitTolerance, kFitIterations, objective.GetOptimizerStep(),
                        &objective);
    optimizer.Optimize(false);
    return true;
}

bool EstimateOnMainThread(AijEstimationRequest* r, int i, int j, int k, AijEstimationData* data) {
    if (!r || !data || !r->reader || !r->writer || !r->ip || !r->package) return false;
    // WriteBack takes pair and index from the request, so they must be set before a fit starts.
    r->i = i;
    r->j = j;
    r->k = k;
    double vij = kEmpty, vji = kEmpty;
    if (r->reader->GetParameter(i, j, k, &vij) != 0 || r->reader->GetParameter(j, i, k, &vji) != 0) {
        // Nothing can be known of the pair's parameters: nothing is estimated.
        std::printf("\n did not optimize aij");
        std::fflush(stdout);
        return false;
    }
    // Estimation goes ahead only when at least one direction is empty; a complete pair counts as
    // success and is not overwritten. The test precedes GenerateData, which spares the reference
    // calculations.
    if (!IsEmpty(vij) && !IsEmpty(vji)) {
        std::printf("\n did not optimize aij");
        std::fflush(stdout);
        return true;
    }
    if (!data->GenerateData()) return false;

    IPInfo* ip = r->ip;
    ComponentManager* cm = data->GetComponentManager();
    const int method = data->Method();
    const auto s = static_cast<IPEstimationMethods>(method);
    ComponentInfo* ci = plat::CaseComponentAt(cm, i);
    ComponentInfo* cj = plat::CaseComponentAt(cm, j);
    if (!ci || !cj) return false;
    const bool henryI = ci->IsHenry() == 1, henryJ = cj->IsHenry() == 1;
    switch (method) {
        case 3:
            return PutFixedValues(ip, cm, i, j, s);
        case 4: {
            // Exactly one of the two must be a Henry component; it becomes h, and the other
            // becomes the solvent sv.
            if (henryI == henryJ) return false;
            const int h = henryI ? i : j, sv = henryI ? j : i;
            PropertyInfo info(cm->GetCompList());
            info.SetTemperature(298.15);
            double c[4];
            if (!FitHenryLnConstants(h, sv, &info, c)) return false;
            // The second pair of constants goes to value 2 for "nrtl" and to value 1 for other
            // models; the first pair goes to value 0.
            const int m = std::strcmp(Key(ip), "nrtl") == 0 ? 2 : 1;
            ip->PutKij(h, sv, 0, c[0], IPMethodHenryLaw);
            ip->PutKij(sv, h, 0, c[1], IPMethodHenryLaw);
            ip->PutKij(h, sv, m, c[2], IPMethodHenryLaw);
            ip->PutKij(sv, h, m, c[3], IPMethodHenryLaw);
            ip->SetVectorKijStatus(i, j, s);
            return true;
        }
        case 5: {
            const double vi = ci->BasicGet(CriticalVolume), vj = cj->BasicGet(CriticalVolume);
            if (!(vi > 0.0) || !(vj > 0.0)) return false;
            // Volumes of 100 and 400 give about 1 - 2 x 5.848 / (4.635 + 7.353) = 0.024; equal
            // volumes give nearly 0.
            const double kij =
                1.0 - 2.0 * std::pow(vi * vj, 0.16667) / (std::pow(vi, 0.333) + std::pow(vj, 0.333));
            PutPair(ip, i, j, kij, 0.0, s);
            return true;
        }
        case 6:
            PutPair(ip, i, j, 0.48, 0.0, s);
            return true;
        case 7:
            PutPair(ip, i, j, 0.0, 0.0, s);
            return true;
        case 0:
        case 1:
        case 2:
        case 10:
        case 11:
        case 12:
            // A pair with a Henry component is refused for the package-based references; only
            // methods 10 and 12 accept it.
            if ((henryI || henryJ) && method != 10 && method != 12) return false;
            return Fit(r, data);
        default:
            return false;
    }
}

}  // namespace

bool EstimateBinaryAij(AijEstimationRequest* request, int i, int j, int k, AijEstimationData* data) {
    if (i == j) return false;
    if (!OnMainThread()) {
        // The frame is read right after SystemRoutine returns, so this relies on the call being
        // carried out before that. The preset false stands if the routine never runs.
        EstimateFrame frame{request, i, j, k, data, false};
        SystemRoutine(
            [](long long p) {
                auto* f = reinterpret_cast<EstimateFrame*>(p);
                f->result = EstimateOnMainThread(f->request, f->i, f->j, f->k, f->data);
            },
            reinterpret_cast<long long>(&frame));
        return frame.result;
    }
    return EstimateOnMainThread(request, i, j, k, data);
}
