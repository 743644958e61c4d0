#include "models/eos/ZudkevitchJoffe.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "models/eos/KijPairType.h"
#include "models/eos/PengRobinson.h"
#include "models/eos/RedlichKwong.h"

using plat::IsEmptyValue;

namespace {

// y = ln(Pc Tr/Ps) where the polynomial in y/10 hands over to the form for
// very low vapour pressures; 1/kYSwitch = 0.06479875192419894.
constexpr double kYSwitch = 15.432396;
constexpr double kInvYSwitch = 0.06479875192419894;

double Basic(ComponentInfo* c, FenwixEnums::TInd i) {
    return c->BasicGet(i);
}

double Coef(ComponentInfo* c, int i) {
    const double v = c->EquationGetCoef(FenwixEnums::VapourPressure, i);
    return IsEmptyValue(v) ? 0.0 : v;
}

// A Wagner-type equation (ln(P/Pc) in 1 - T/Tc) has no Antoine coefficients.
bool WagnerShape(FenwixEnums::EQType shape) {
    return shape == FenwixEnums::Wgnr1 || shape == FenwixEnums::Ppds1 || shape == FenwixEnums::Ppds16;
}

}  // namespace

namespace plat {

ZJVapourPressure::ZJVapourPressure(ComponentInfo* c)
    : m_c(c),
      m_antoine(!WagnerShape(c->EquationGetEQType(FenwixEnums::VapourPressure))),
      m_A(Coef(c, 0)), m_B(Coef(c, 1)), m_C(Coef(c, 2)), m_D(Coef(c, 3)), m_E(Coef(c, 4)), m_F(Coef(c, 5)),
      m_tc(Basic(c, FenwixEnums::CriticalTemperature)), m_pc(Basic(c, FenwixEnums::CriticalPressure)),
      m_w(Basic(c, FenwixEnums::AcentricFactor)) {
    m_lo = std::max(c->EquationGetTmin(FenwixEnums::VapourPressure), 0.0);
    // An equation without an upper bound holds up to the critical point, so
    // that the 0.9 Tc limit governs; an empty bound is no temperature.
    double upper = c->EquationGetTmax(FenwixEnums::VapourPressure);
    if (IsEmptyValue(upper)) upper = m_tc;
    m_hi = std::max(std::min(0.9 * m_tc, upper), m_lo + 1.0);
}

// The equation itself: its coefficients read as the extended Antoine form,
// or, for a Wagner equation, through the component's own evaluation.
double ZJVapourPressure::EquationLnP(double T) const {
    if (m_antoine) return m_A + m_B / (m_C + T) + m_D * std::log(T) + m_E * std::pow(T, m_F);
    const double p = m_c->EquationGet(FenwixEnums::VapourPressure, T, ComponentInfo::kEmpty);
    return p > 0.0 && !IsEmptyValue(p) ? std::log(p) : -1e30;
}

double ZJVapourPressure::EquationSlope(double T) const {
    if (m_antoine) {
        double s = m_D / T - m_B / ((m_C + T) * (m_C + T));
        if (m_E != 0.0) s += m_E * m_F * std::pow(T, m_F - 1.0);
        return s;
    }
    const double h = 1e-4 * T;
    return (EquationLnP(T + h) - EquationLnP(T - h)) / (2.0 * h);
}

double ZJVapourPressure::LnP(double T, double& sigma) const {
    if (T >= m_lo && T <= m_hi) return EquationLnP(T);
    if (T < m_lo) {
        // Clausius-Clapeyron from Tlo.
        const double L = -EquationSlope(m_lo) * m_lo * m_lo;
        return EquationLnP(m_lo) - L / m_lo + L / T;
    }
    // Through the point and the slope at Thi and through the critical point.
    const double lnPhi = EquationLnP(m_hi);
    const double s = EquationSlope(m_hi);
    const double d = lnPhi - std::log(m_pc);
    double cPrime = -(m_tc * d + s * (m_tc - m_hi) * m_hi) / (d + s * (m_tc - m_hi));
    if (-cPrime > m_hi && -cPrime < m_tc) cPrime = 0.0;
    const double L = -(cPrime + m_hi) * (cPrime + m_hi) * s;
    sigma = -m_tc * L / ((m_tc + cPrime) * (m_tc + cPrime));
    return lnPhi - L / (m_hi + cPrime) + L / (T + cPrime);
}

double ZJVapourPressure::Alpha(double T) const {
    if (T == m_lastT) return m_lastAlpha;
    m_lastAlpha = AlphaAt(T);
    m_lastT = T;
    return m_lastAlpha;
}

double ZJVapourPressure::AlphaAt(double T) const {
    const double tc = m_tc;
    const double pc = m_pc;
    const double Tr = T / tc;
    double sigma = 0.0;
    const double lnPs = LnP(T, sigma);
    if (T >= tc) {
        const double q = 1.0 - 0.5 * (1.0 + 0.3277456 * (1.0 - sigma));
        const double e = std::exp(q * (1.0 - std::pow(Tr, (q - 1.0) / q)));
        return e * e;
    }
    const double y = std::log(pc * Tr) - lnPs;
    if (y <= kYSwitch) {
        const double z = y / 10.0;
        const double p =
            1.2678452 +
            z * (-4.0066412 +
                 z * (6.3772941 +
                      z * (-6.4193499 +
                           z * (4.2349683 + z * (-1.7807914 + z * (0.4336884 - 0.04657762 * z))))));
        // A vapour pressure above Pc Tr (z < 0) has no square root; the
        // correction vanishes at z = 0.
        return std::fabs(Tr * (1.0 + (3.277456 - 0.0297853 * std::sqrt(std::max(z, 0.0))) * z + z * z * p));
    }
    // Very low vapour pressure: through Soave's alpha at Tr = 0.25.
    const double m = 0.48 + 1.57 * m_w - 0.17 * m_w * m_w;
    const double k = 4.0 * (1.0 + m / 2.0) * (1.0 + m / 2.0);
    double unused = 0.0;
    const double y4 = std::log(0.25 * pc) - LnP(0.25 * tc, unused);
    const double u = 1.0 / y4;
    const double g = (6.0 - (kInvYSwitch - u) * 73.4527608 * k) / (u - u * u - 0.0606);
    return std::fabs(Tr *
                     (k + (-73.4527608 - 2.0 * g / kYSwitch) * (1.0 / y - u) + g * (1.0 / (y * y) - u * u)));
}

double ZJLnVapourPressure(ComponentInfo* c, double T, double& sigma) {
    return ZJVapourPressure(c).LnP(T, sigma);
}

double ZJAlpha(ComponentInfo* c, double T) {
    return ZJVapourPressure(c).Alpha(T);
}

}  // namespace plat

// ---------------------------------------------------------------------------

ZJ_amix::ZJ_amix(RegProp* reg) : CubicAmix(reg, "zj", plat::kRKacFactor) {
    m_quadraticSums = true;
}

bool ZJ_amix::InitializeIPMatrix() {
    // Water or a heavy end with a hydrocarbon take the PR defaults; any other
    // pair, two hydrocarbons included, is zero.
    FillEmptyKij(IPMethodHydrocarbonKij, [this](int i, int j, double& k, IPEstimationMethods& method) {
        ComponentInfo* ci = CaseComponent(i);
        ComponentInfo* cj = CaseComponent(j);
        const int type = KijPairType(ci, cj);
        if (type == 1 || type == 2) k = plat::PRDefaultKij(ci, cj, method);
        return true;
    });
    return true;
}

void ZJ_amix::FinalizeTerms() {
    AllocateVector(2 * m_nc);
    m_vapourPressure.assign(static_cast<size_t>(m_nc), {});
}

double ZJ_amix::Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) {
    const double T = info->GetTemperature();
    double* out = GetVector();
    for (size_t p = 0; p < rc.size(); ++p) {
        const size_t ci = static_cast<size_t>(rc[p].caseIndex);
        if (ci >= m_vapourPressure.size()) m_vapourPressure.resize(ci + 1);
        std::optional<plat::ZJVapourPressure>& vp = m_vapourPressure[ci];
        if (!vp) vp.emplace(rc[p].component);
        const double alpha = vp->Alpha(T);
        m_sqrtAlpha[ci] = std::sqrt(alpha);
        m_aij[At(static_cast<int>(ci), static_cast<int>(ci))] = alpha * m_ac[ci];
        out[p] = alpha * m_ac[ci];
    }
    if (rc.size() > 1) CrossTerms(rc);
    return QuadraticSum(rc, x, out + m_nc);
}

// ---------------------------------------------------------------------------

ZJ_bmix::ZJ_bmix(RegProp* reg) : CubicBmix(reg, plat::kRKbFactor, nullptr) {}

// ---------------------------------------------------------------------------

namespace {

using Bodies = OwnRootCubicBodies<ZJ_amix, ZJ_bmix>;

constexpr CubicFamilyInfo kZudkevitchJoffe{"ZJ", 1, 0, "zj", Bodies::bodies, Bodies::count};

// The family's 52 registrations, r_ZJ_amix to r_ZJ_LiqGamma in table order.
CubicFamilyRegistration r_ZJ(kZudkevitchJoffe);

}  // namespace

const CubicFamilyInfo& ZudkevitchJoffeFamily() {
    return kZudkevitchJoffe;
}
