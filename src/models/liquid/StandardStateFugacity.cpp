#include "models/liquid/StandardStateFugacity.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;
using plat::kGasConstant;
using plat::kNotCovered;

namespace {

constexpr double kLn10 = 2.302585;
constexpr double kMmHgPerKPa = 760.0 / 101.325;

bool Positive(double v) {
    return !IsEmptyValue(v) && v > 0.0;
}

bool Components(PropertyInfo* info, std::vector<plat::RequestComponent>& rc) {
    return info->GetNC() >= 0 && plat::RequestComponents(info, std::numeric_limits<int>::max(), rc);
}

double LnPsat(ComponentInfo* c, double T) {
    const double P = c->EquationGet(FenwixEnums::VapourPressure, T, kEmptyValue);
    return Positive(P) ? std::log(P) : kEmptyValue;
}

// The Chao-Seader simple-fluid form with the pressure p in its linear and
// logarithmic terms and q in its squared terms.
double ChaoSimple(double Tr, double p, double q) {
    return 5.7574 - 3.01761 / Tr + 0.08427 * p - 0.02655 * q * q - std::log10(p) +
           (0.26667 * p - 4.985 + 0.02883 * q * q) * Tr + (2.022989 - 0.31138 * p) * Tr * Tr;
}

double GraysonSimple(double Tr, double P) {
    return 2.05135 - 2.10899 / Tr + 0.08852 * P - 0.00353 * P * P - std::log10(P) + 0.00203 * P * P * Tr +
           0.02282 * Tr * Tr * Tr - (0.00872 * P + 0.19396) * Tr * Tr;
}

double AcentricTerm(double Tr, double p, double w) {
    if (Tr <= 1.0) return w * (8.658079 * Tr - 1.22059 / Tr - 4.22393 - 0.025 * p - 3.15224 * Tr * Tr * Tr);
    return w * (0.06131 - 0.025 * p);
}

// The constants of log10 K = A + B/T of the dimerising acids.
struct AcidConstants {
    long id;
    double A;
    double B;
};
constexpr AcidConstants kAcids[] = {{700, -10.743, 3083.0}, {701, -10.8, 3053.0}, {702, -10.421, 3166.0},
                                    {713, -10.843, 3316.0}, {706, -10.1, 3040.0}, {707, -10.1, 3040.0},
                                    {708, -10.005, 2993.0}, {711, -9.891, 2943.0}};

}  // namespace

namespace plat {

double AntoineLnPsat(ComponentInfo* c, double T) {
    if (!c || !(T > 0.0)) return kNotCovered;
    const double Tmin = c->EquationGetTmin(FenwixEnums::VapourPressure);
    const double Tmax = c->EquationGetTmax(FenwixEnums::VapourPressure);
    double Tb;
    if (!IsEmptyValue(Tmin) && T < Tmin)
        Tb = Tmin;
    else if (!IsEmptyValue(Tmax) && T > Tmax)
        Tb = Tmax;
    else {
        const double L = LnPsat(c, T);
        return IsEmptyValue(L) ? kNotCovered : L;
    }
    const double L1 = LnPsat(c, Tb);
    const double L0 = LnPsat(c, Tb - 0.1);
    if (IsEmptyValue(L1) || IsEmptyValue(L0)) return kNotCovered;
    return L1 + 10.0 * (L1 - L0) * Tb * Tb * (1.0 / Tb - 1.0 / T);
}

double Log10Nu(bool grayson, long id, double Tc, double Tr, double Pr, double w) {
    const double Pb = std::min(Pr, 30.0);
    const double Tr2 = Tr * Tr;
    const double Tr3 = Tr2 * Tr;
    switch (id) {
        case 13:
            return 2.736549 - 1.98183 / Tr - 0.02947 * Pb - std::log10(Pb) + (0.0215 * Pb - 0.51487) * Tr +
                   0.04247 * Tr2 - 0.00281 * Tr3;
        case 14:
            return 6.140989 / Tr - 30.060867 + 0.36838 * Pb - std::log10(Pb) +
                   (45.263229 - 0.67917 * Pb + 0.08956 * Pr * Pr) * Tr + (0.15546 * Pb - 27.303009) * Tr2 +
                   5.91525 * Tr3;
        case 15:
            return 2.90544 - 2.19991 / Tr - 1.27029 * Tr + 0.5282 * Tr2 - 0.19196 * Tr3 +
                   (0.00451 + 0.01751 * Tr + 0.03728 * Tr2) * Pb + (0.00145 - 0.00413 * Tr) * Pb * Pb -
                   std::log10(Pb);
        default:
            break;
    }
    if (Tc < 50.0) {
        if (grayson)
            return 1.50709 + 2.74283 / Tr + 0.008585 * Pr - std::log10(Pr) - 0.0211 * Tr + 0.00011 * Tr2;
        return 1.967179 + 1.029719 / Tr + 0.008585 * Pr - std::log10(Pr) - 0.05401 * Tr + 0.0005288 * Tr2;
    }
    if (Tc < 200.0) {
        if (grayson)
            return 1.36822 - 1.54831 / Tr + 0.10486 * Pb - std::log10(Pb) - 0.02529 * Pb * Tr +
                   0.02889 * Tr2 - 0.01076 * Tr3;
        return 2.4384 - 2.2455 / Tr + 0.10486 * Pb - std::log10(Pb) - (0.03691 * Pb + 0.34084) * Tr +
               0.00212 * Tr2 - 0.00223 * Tr3;
    }
    if (!grayson) return ChaoSimple(Tr, Pb, Pr) + AcentricTerm(Tr, Pb, w);
    const double simple = Pr <= 0.8
                              ? GraysonSimple(Tr, Pr)
                              : GraysonSimple(Tr, 0.8) + ChaoSimple(Tr, Pr, Pr) - ChaoSimple(Tr, 0.8, 0.8);
    return simple + AcentricTerm(Tr, Pr, w);
}

}  // namespace plat

// ---------------------------------------------------------------------------

double* DromiAntoine::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!out || !Components(info, rc)) return nullptr;
    const double T = info->GetTemperature();
    for (size_t p = 0; p < rc.size(); ++p)
        out[p] = rc[p].component->IsHenry() == 1 ? 0.0 : plat::AntoineLnPsat(rc[p].component, T);
    SetVariable(info);
    return out;
}

namespace {

double* CorrespondingStates(plat::CaseVectorProperty* self, double* out, PropertyInfo* info, bool grayson) {
    std::vector<plat::RequestComponent>& rc = self->RequestWork();
    if (!out || !Components(info, rc)) return nullptr;
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    for (size_t p = 0; p < rc.size(); ++p) {
        ComponentInfo* c = rc[p].component;
        const double Tc = c->BasicGet(FenwixEnums::CriticalTemperature);
        const double Pc = c->BasicGet(FenwixEnums::CriticalPressure);
        const double w = c->BasicGet(FenwixEnums::AcentricFactor);
        if (!Positive(Tc) || !Positive(Pc) || !Positive(T) || !Positive(P) || IsEmptyValue(w)) {
            out[p] = kNotCovered;
            continue;
        }
        out[p] = kLn10 * plat::Log10Nu(grayson, c->IdGet(), Tc, T / Tc, P / Pc, w) + std::log(P);
    }
    self->SetVariable(info);
    return out;
}

}  // namespace

double* DromiChaoSeader::VectorCalc(PropertyInfo* info) {
    return CorrespondingStates(this, Result(info), info, false);
}

double* DromiGraysonStreed::VectorCalc(PropertyInfo* info) {
    return CorrespondingStates(this, Result(info), info, true);
}

double* DromiPrausnitzFug::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!out || !Components(info, rc)) return nullptr;
    const double T = info->GetTemperature();
    for (size_t p = 0; p < rc.size(); ++p) {
        ComponentInfo* c = rc[p].component;
        const double Tc = c->BasicGet(FenwixEnums::CriticalTemperature);
        const double Pc = c->BasicGet(FenwixEnums::CriticalPressure);
        if (!Positive(Tc) || !Positive(Pc) || !Positive(T)) {
            out[p] = kNotCovered;
            continue;
        }
        const double Tr = T / Tc;
        out[p] = std::log(Pc) + 7.224 - 7.534 / Tr - 2.598 * std::log(Tr);
    }
    SetVariable(info);
    return out;
}

double* DromiIdeal::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!out || !Components(info, rc)) return nullptr;
    const double* lnPsat = plat::VectorOf(GetDependency(0), info);
    const double* lnH = plat::VectorOf(GetDependency(1), info);
    if (!lnPsat || !lnH) return nullptr;
    for (size_t p = 0; p < rc.size(); ++p) {
        const int flag = rc[p].component->IsHenry();
        out[p] = flag == 1 ? lnH[p] : flag == 0 ? lnPsat[p] : kNotCovered;
    }
    SetVariable(info);
    return out;
}

double* DromiPhi::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!out || !Components(info, rc)) return nullptr;
    const double* lnPsat = plat::VectorOf(GetDependency(0), info);
    const double* lnH = plat::VectorOf(GetDependency(1), info);
    const double* lnPhiV = plat::VectorOf(GetDependency(2), info);
    if (!lnPsat || !lnH || !lnPhiV) return nullptr;
    for (size_t p = 0; p < rc.size(); ++p) {
        const int flag = rc[p].component->IsHenry();
        if (flag == 1)
            out[p] = lnH[p];
        else if (flag == 0 && lnPsat[p] != kNotCovered)
            out[p] = lnPsat[p] + lnPhiV[p];
        else
            out[p] = kNotCovered;
    }
    SetVariable(info);
    return out;
}

// ---------------------------------------------------------------------------

void DromiPoynting::AllocateOwn(int n) {
    const size_t size = static_cast<size_t>(std::max(n, 0));
    m_saved.assign(size, 0.0);
    m_lnPsat.assign(size, 0.0);
    m_lnH.assign(size, 0.0);
}

double* DromiPoynting::VectorCalc(PropertyInfo* info) {
    return Calculate(info, false);
}

double* DromiPoyntingPhi::VectorCalc(PropertyInfo* info) {
    return Calculate(info, true);
}

double* DromiPoynting::Calculate(PropertyInfo* info, bool withPhi) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    double* x = info->GetComposition();
    if (!out || !x || !Components(info, rc)) return nullptr;
    const int n = static_cast<int>(rc.size());
    const double* lnH = plat::VectorOf(GetDependency(1), info);
    const double* lnPsat = plat::VectorOf(GetDependency(0), info);
    if (!lnH || !lnPsat) return nullptr;
    std::copy(lnH, lnH + n, m_lnH.begin());
    std::copy(lnPsat, lnPsat + n, m_lnPsat.begin());
    std::copy(x, x + n, m_saved.begin());

    Property* vapour = withPhi ? GetDependency(2) : nullptr;
    Property* volume = GetDependency(withPhi ? 3 : 2);
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    bool ok = true;
    for (int i = 0; i < n && ok; ++i) {
        const size_t ui = static_cast<size_t>(i);
        ComponentInfo* c = rc[ui].component;
        const int flag = c->IsHenry();
        if (flag == 1) {
            out[i] = m_lnH[ui];
            continue;
        }
        if (flag == 2 || m_lnPsat[ui] == kNotCovered) {
            out[i] = kNotCovered;
            continue;
        }
        // The pure component at its saturation pressure.
        const double Psat = std::exp(m_lnPsat[ui]);
        std::fill(x, x + n, 0.0);
        x[i] = 1.0;
        info->SetPressure(Psat);
        double lnPhiSat = 0.0;
        if (withPhi) {
            const double* lnPhi = plat::VectorOf(vapour, info);
            if (!lnPhi) {
                ok = false;
                break;
            }
            lnPhiSat = lnPhi[i];
        }
        double v = plat::CalcOf(volume, info);
        if (IsEmptyValue(v) || !(v > 0.0)) {
            const double MW = c->BasicGet(FenwixEnums::MolecularWeight);
            const double rho = c->BasicGet(FenwixEnums::StdLiquidDensity);
            v = Positive(MW) && Positive(rho) ? MW / rho : 0.0;
        }
        out[i] = m_lnPsat[ui] + lnPhiSat + (P - Psat) * v / (kGasConstant * T);
    }
    std::copy(m_saved.begin(), m_saved.begin() + n, x);
    info->SetPressure(P);
    if (!ok) return nullptr;
    SetVariable(info);
    return out;
}

// ---------------------------------------------------------------------------

void DromiIdealAssociation::FinalizeProperty() {
    if (IsReady()) return;
    m_acid = -32767;
    m_A = 0.0;
    m_B = 0.0;
    CaseVectorProperty::FinalizeProperty();
}

double* DromiIdealAssociation::VectorCalc(PropertyInfo* info) {
    double* out = Result(info);
    std::vector<plat::RequestComponent>& rc = RequestWork();
    const double* x = info->GetComposition();
    if (!out || !x || !Components(info, rc)) return nullptr;
    const int n = static_cast<int>(rc.size());
    const double* lnPsat = plat::VectorOf(GetDependency(0), info);
    const double* lnH = plat::VectorOf(GetDependency(1), info);
    if (!lnPsat || !lnH) return nullptr;

    m_acid = -32767;
    for (int p = 0; p < n; ++p) {
        const long id = rc[static_cast<size_t>(p)].component->IdGet();
        for (const AcidConstants& a : kAcids) {
            if (a.id != id) continue;
            m_acid = p;
            m_A = a.A;
            m_B = a.B;
        }
    }

    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    const int a = m_acid;
    bool associated = a >= 0 && x[a] >= 1e-6 && lnPsat[a] != kNotCovered && Positive(T) && Positive(P);
    const double* lnGamma = associated ? plat::VectorOf(GetDependency(2), info) : nullptr;
    if (associated && !lnGamma) return nullptr;

    if (!associated) {
        for (int p = 0; p < n; ++p) {
            const int flag = rc[static_cast<size_t>(p)].component->IsHenry();
            out[p] = flag == 1 ? lnH[p] : flag == 0 ? lnPsat[p] : kNotCovered;
        }
        SetVariable(info);
        return out;
    }

    const double K = std::pow(10.0, m_A + m_B / T);  // 1/mmHg
    const double PsatA = std::exp(lnPsat[a]) * kMmHgPerKPa;
    const double z = (std::sqrt(1.0 + 4.0 * K * PsatA) - 1.0) / (2.0 * K);
    const double m = std::exp(lnGamma[a]) * x[a] * z;
    const double Pm = P * kMmHgPerKPa;
    const double lnShare = std::log(Pm / (K * m * m + Pm));
    for (int p = 0; p < n; ++p) {
        if (p == a) {
            out[p] = std::log((2.0 * K * m + 1.0) * z / kMmHgPerKPa) + lnShare;
            continue;
        }
        // A Henry component's standard state is its Henry's constant, not
        // the zero that DromiAntoine gives it.
        const bool henry = rc[static_cast<size_t>(p)].component->IsHenry() == 1;
        const double lnX = henry ? lnH[p] : lnPsat[p];
        out[p] = lnX == kNotCovered ? kNotCovered : lnX + lnShare;
    }
    SetVariable(info);
    return out;
}

namespace {
const char* const kIdealReferences[] = {"DromiAntoine", "DromiHenry", nullptr};
const char* const kPhiReferences[] = {"DromiAntoine", "DromiHenry", "@Vapour,LnFugCoeff", nullptr};
const char* const kPoyntingReferences[] = {"DromiAntoine", "DromiHenry", "@Liquid1,Volume", nullptr};
const char* const kPoyntingPhiReferences[] = {"DromiAntoine", "DromiHenry", "@Vapour,LnFugCoeff",
                                              "@Liquid1,Volume", nullptr};
const char* const kAssociationReferences[] = {"DromiAntoine", "DromiHenry", "@Liquid1,LnActCoeff", nullptr};

RegisterProperty<DromiAntoine> r_DromiAntoine("DromiAntoine");
RegisterProperty<DromiChaoSeader> r_DromiChaoSeader("DromiChaoSeader");
RegisterProperty<DromiGraysonStreed> r_DromiGraysonStreed("DromiGraysonStreed");
RegisterProperty<DromiPrausnitzFug> r_DromiPrausnitzFug("DromiPrausnitzFug");
RegisterProperty<DromiIdeal> r_DromiIdeal("DromiIdeal", kIdealReferences);
RegisterProperty<DromiPoynting> r_DromiPoynting("DromiPoynting", kPoyntingReferences);
RegisterProperty<DromiPoyntingPhi> r_DromiPoyntingPhi("DromiPoyntingPhi", kPoyntingPhiReferences);
RegisterProperty<DromiPhi> r_DromiPhi("DromiPhi", kPhiReferences);
RegisterProperty<DromiIdealAssociation> r_DromiIdealAssociation("DromiIdealAssociation",
                                                                kAssociationReferences);
}  // namespace
