#include "models/liquid/KValue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace {

bool Positive(double v) {
    return !IsEmptyValue(v) && v > 0.0;
}

bool Components(PropertyInfo* info, std::vector<plat::RequestComponent>& rc) {
    return info->GetNC() >= 0 && plat::RequestComponents(info, std::numeric_limits<int>::max(), rc);
}

bool ValidPhase(int phase) {
    return phase >= 0 && phase <= 2;
}

}  // namespace

double* StandardKvalue::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    const int first = info->GetPhaseType();
    const int second = info->GetSecondPhaseType();
    if (!out || !ValidPhase(first) || !ValidPhase(second)) return nullptr;
    const int n = info->GetNC();
    info->SetComposition(info->GetFirstArray());
    const double* lnPhiFirst = plat::VectorOf(GetDependency(first), info);
    if (!lnPhiFirst) return nullptr;
    std::copy(lnPhiFirst, lnPhiFirst + n, out);
    info->SetComposition(info->GetSecondArray());
    const double* lnPhiSecond = plat::VectorOf(GetDependency(second), info);
    if (!lnPhiSecond) return nullptr;
    for (int i = 0; i < n; ++i) out[i] = lnPhiSecond[i] - out[i];
    SetVariable(info);
    return out;
}

double* WilsonKvalue::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    if (!out || !Components(info, rc) || !Positive(T) || !Positive(P)) return nullptr;
    for (size_t i = 0; i < rc.size(); ++i) {
        ComponentInfo* c = rc[i].component;
        const double Tc = c->BasicGet(FenwixEnums::CriticalTemperature);
        const double Pc = c->BasicGet(FenwixEnums::CriticalPressure);
        const double w = c->BasicGet(FenwixEnums::AcentricFactor);
        if (!Positive(Tc) || !Positive(Pc) || IsEmptyValue(w)) return nullptr;
        out[i] = std::log(Pc / P) + 5.3727 * (1.0 + w) * (1.0 - Tc / T);
    }
    SetVariable(info);
    return out;
}

double* IdealKvalue::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    if (!out || !Components(info, rc) || !Positive(P)) return nullptr;
    for (size_t i = 0; i < rc.size(); ++i) {
        const double Psat = rc[i].component->EquationGet(FenwixEnums::VapourPressure, T, kEmptyValue);
        if (!Positive(Psat)) return nullptr;
        out[i] = std::log(Psat) - std::log(P);
    }
    SetVariable(info);
    return out;
}

double* HomotopyKvalue::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    if (!out) return nullptr;
    const int n = info->GetNC();
    const int first = info->GetPhaseType();
    const int second = info->GetSecondPhaseType();
    double* const active = info->GetComposition();
    double* const y = info->GetFirstArray();
    double* const x = info->GetSecondArray();

    double lambda = info->GetStateWord();
    lambda = IsEmptyValue(lambda) || std::isnan(lambda) ? 0.0 : std::clamp(lambda, 0.0, 1.0);

    // A (liquid, vapour) pair is turned round for the call.
    const bool swapped = first != 0 && second == 0;
    if (swapped) {
        info->SetPhaseType(0);
        info->SetSecondPhaseType(first);
        std::swap_ranges(y, y + n, x);
        info->SetComposition(y);
    } else if (first != 0 && second != 0) {
        lambda = 1.0;  // liquid-liquid: the first K values alone
    }

    const double* lnK0 = lambda != 0.0 ? plat::VectorOf(GetDependency(0), info) : nullptr;
    if (lambda != 0.0 && lnK0) std::copy(lnK0, lnK0 + n, out);
    const double* lnK1 = lambda != 1.0 ? plat::VectorOf(GetDependency(1), info) : nullptr;
    const bool ok = (lambda == 0.0 || lnK0) && (lambda == 1.0 || lnK1);
    if (ok) {
        for (int i = 0; i < n; ++i) {
            if (lambda == 0.0)
                out[i] = lnK1[i];
            else if (lambda != 1.0)
                out[i] = std::log(lambda * std::exp(out[i]) + (1.0 - lambda) * std::exp(lnK1[i]));
            if (swapped) out[i] = -out[i];
        }
    }

    if (swapped) {
        std::swap_ranges(y, y + n, x);
        info->SetPhaseType(first);
        info->SetSecondPhaseType(second);
    }
    info->SetComposition(active);
    if (!ok) return nullptr;
    SetVariable(info);
    return out;
}

namespace {
const char* const kStandardReferences[] = {"@Vapour,LnFugCoeff", "@Liquid1,LnFugCoeff", "@Liquid2,LnFugCoeff",
                                           nullptr};
const char* const kHomotopyReferences[] = {"@Vapour,Kvalue", "@Liquid1,Kvalue", nullptr};
RegisterProperty<StandardKvalue> r_StandardKvalue("StandardKvalue", kStandardReferences);
RegisterProperty<WilsonKvalue> r_WilsonKvalue("WilsonKvalue");
RegisterProperty<HomotopyKvalue> r_HomotopyKvalue("HomotopyKvalue", kHomotopyReferences);
RegisterProperty<IdealKvalue> r_IdealKvalue("IdealKvalue");
}  // namespace
