#include "models/eos/PengRobinson.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "models/eos/KijPairType.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;
using plat::kWaterId;

namespace {

// The water alpha: sqrt(alpha) = c0 + m (1 - sqrt(Tr)) with one pair of
// constants below sqrt(Tr) = 0.922 and another from there on. The two lines
// do not meet at the switch (1.07264 against 1.06854), and a step there gave
// liquid water two states of one enthalpy. The low set is carried on past the
// switch and joined to the high one over sqrt(Tr) = 0.922-1 (550-647 K) by
// a quintic smoothstep, which keeps sqrt(alpha) and its first and second T
// derivatives continuous; below the switch and above Tc the values are those
// of the two constant sets. The join has to take up the gap of 0.0041 in
// sqrt(alpha), and its curvature goes into the liquid's Cp: the band is as
// narrow as keeps that Cp positive (above 13 kJ/(kmol K) up to 100 MPa).
constexpr double kWaterSqrtTrSwitch = 0.922;
constexpr double kWaterJoinWidth = 0.078;  // to sqrt(Tr) = 1
constexpr double kWaterLowC0 = 1.0085677;
constexpr double kWaterLowM = 0.82154;
constexpr double kWaterHighM = 0.878658;

struct SqrtAlphaOfS {
    double f;    // sqrt(alpha)
    double fs;   // d sqrt(alpha) / d sqrt(Tr)
    double fss;  // d2 sqrt(alpha) / d sqrt(Tr)2
};

SqrtAlphaOfS WaterSqrtAlpha(double s) {
    const double fLow = kWaterLowC0 + kWaterLowM * (1.0 - s);
    const double fHigh = 1.0 + kWaterHighM * (1.0 - s);
    const double lo = kWaterSqrtTrSwitch;
    const double hi = kWaterSqrtTrSwitch + kWaterJoinWidth;
    if (s <= lo) return {fLow, -kWaterLowM, 0.0};
    if (s >= hi) return {fHigh, -kWaterHighM, 0.0};
    // w(u) = 10u^3 - 15u^4 + 6u^5 with u = (s - lo)/(hi - lo): w, w', w''
    // vanish at u = 0, and w = 1, w' = w'' = 0 at u = 1.
    const double width = hi - lo;
    const double u = (s - lo) / width;
    const double w = u * u * u * (10.0 + u * (-15.0 + 6.0 * u));
    const double ws = 30.0 * u * u * (1.0 - u) * (1.0 - u) / width;
    const double wss = 60.0 * u * (1.0 - u) * (1.0 - 2.0 * u) / (width * width);
    const double gap = fHigh - fLow, gapS = kWaterLowM - kWaterHighM;
    return {fLow + w * gap, -kWaterLowM + ws * gap + w * gapS, wss * gap + 2.0 * ws * gapS};
}

double Basic(ComponentInfo* c, FenwixEnums::TInd i) {
    return c->BasicGet(i);
}

}  // namespace

namespace plat {

double PRSlope(double w) {
    if (w < 0.49) return 0.37464 + 1.54226 * w - 0.26992 * w * w;
    return HeavySlope(w);
}

double PRDefaultKij(ComponentInfo* ci, ComponentInfo* cj, IPEstimationMethods& method) {
    method = IPMethodCorrelation;
    switch (KijPairType(ci, cj)) {
        case 0:
            // Two hydrocarbons.
            method = IPMethodHydrocarbonKij;
            return CriticalVolumeKij(ci, cj);
        case 1:
            // Water and a hydrocarbon; methane and ethane dissolve less.
            method = IPMethodWaterKij;
            return ci->IdGet() == 1 || ci->IdGet() == 2 || cj->IdGet() == 1 || cj->IdGet() == 2 ? 0.5 : 0.48;
        case 2: {
            // In the boiling point (degrees Rankine) and the API gravity of component j.
            const double TbR = 1.8 * Basic(cj, FenwixEnums::NormalBoilingPoint);
            const double rho = Basic(cj, FenwixEnums::StdLiquidDensity);  // kg/m3
            const double API = 141500.0 / rho - 131.5;
            const double X = TbR * TbR * rho / 1000.0;
            const double api2 = API * API + 1.0;
            if (cj->IdGet() == 364) return std::max(-0.01, 0.021 + 1.06e-7 * X - 1.05e-13 * X * X);
            if (cj->IdGet() == 15) return std::max(0.01, 0.0883 - 2.06e-8 * X - 4e-14 * X * X + 2.25 / api2);
            return std::max(0.01, 0.059 + 4.5e-8 * X - 9.27e-14 * X * X - 43.18 / api2);
        }
        case 3:
            return 0.2921;
        case 4:
            return 0.1;
        case 5:
            return 0.101;
        case 6:
            return 0.045;
        case 7:
            return 0.48;
        case 8:
            return 0.5;
        default:
            method = IPMethodZeroKij;
            return 0.0;
    }
}

}  // namespace plat

// ---------------------------------------------------------------------------

namespace {

// Hydrogen and helium at T.
bool QuantumGasCritical(ComponentInfo* c, double T, double& tc, double& pc) {
    return plat::QuantumCritical(c->IdGet(), Basic(c, FenwixEnums::MolecularWeight), T, tc, pc);
}

}  // namespace

PR_amix::PR_amix(RegProp* reg) : CubicAmix(reg, "pr", plat::kPRacFactor) {
    m_quadraticSums = true;
}

double PR_amix::AlphaSlope(ComponentInfo* c) const {
    return plat::PRSlope(Basic(c, FenwixEnums::AcentricFactor));
}

bool PR_amix::InitializeIPMatrix() {
    FillEmptyKij(IPMethodZeroKij, [this](int i, int j, double& k, IPEstimationMethods& method) {
        k = plat::PRDefaultKij(CaseComponent(i), CaseComponent(j), method);
        return true;
    });
    return true;
}

void PR_amix::FinalizeTerms() {
    AllocateVector(2 * m_nc);
}

void PR_amix::PureTerms(const std::vector<plat::RequestComponent>& rc, double T) {
    const double halfInvT = 0.5 / T;
    bool analytic = true;
    const size_t n = rc.size();
    const size_t nc = static_cast<size_t>(m_nc);
    const plat::RequestComponent* __restrict req = rc.data();
    const char* __restrict special = m_specialPure.data();
    const double* __restrict tcs = m_tc.data();
    // Written for the special components below: no restrict.
    double* slopes = m_slope.data();
    double* ac = m_ac.data();
    double* __restrict out = GetVector();
    double* __restrict sqrtAlpha = m_sqrtAlpha.data();
    double* __restrict dSqrtAlpha = m_dSqrtAlpha.data();
    double* __restrict d2SqrtAlpha = m_d2SqrtAlpha.data();
    double* __restrict aij = m_aij.data();
    for (size_t p = 0; p < n; ++p) {
        const size_t ci = static_cast<size_t>(req[p].caseIndex);
        double tc = tcs[ci];
        double sqrtTr;
        if (special[ci]) {
            // Hydrogen and helium take critical constants of T, water its own alpha.
            const long id = m_id[ci];
            double pc = 0.0;
            if (m_quantum[ci] && plat::QuantumCritical(id, m_mw[ci], T, tc, pc)) {
                ac[ci] = plat::kPRacFactor * tc * tc / pc;
                m_rootAc[ci] = std::sqrt(ac[ci]);
                analytic = false;
            }
            sqrtTr = std::sqrt(T / tc);
            if (id == kWaterId) {
                // The slope kept is the constant set of the side of the switch.
                slopes[ci] = sqrtTr < kWaterSqrtTrSwitch ? kWaterLowM : kWaterHighM;
                const SqrtAlphaOfS g = WaterSqrtAlpha(sqrtTr);
                // d sqrt(Tr)/dT = sqrt(Tr)/(2 T), d2 sqrt(Tr)/dT2 = -sqrt(Tr)/(4 T^2).
                const double ds = sqrtTr * halfInvT;
                const double sign = g.f < 0.0 ? -1.0 : 1.0;
                const double r = sign * g.f;
                const double dr = sign * g.fs * ds;
                sqrtAlpha[ci] = r;
                dSqrtAlpha[ci] = dr;
                d2SqrtAlpha[ci] = sign * (g.fss * ds * ds - g.fs * ds * halfInvT);
                const double aii = r * r * ac[ci];
                aij[ci * nc + ci] = aii;
                out[p] = aii;
                continue;
            }
        } else {
            sqrtTr = std::sqrt(T / tc);
        }
        const double m = slopes[ci];
        const double rRaw = 1.0 + m * (1.0 - sqrtTr);
        const double r = std::fabs(rRaw);
        // d sqrt(Tr)/dT = sqrt(Tr)/(2 T), d2 sqrt(Tr)/dT2 = -sqrt(Tr)/(4 T^2).
        const double dr = (rRaw < 0.0 ? m : -m) * sqrtTr * halfInvT;
        dSqrtAlpha[ci] = dr;
        d2SqrtAlpha[ci] = -dr * halfInvT;
        sqrtAlpha[ci] = r;
        const double aii = r * r * ac[ci];
        aij[ci * nc + ci] = aii;
        out[p] = aii;
    }
    m_analyticT = analytic;
}

void PR_amix::TemperatureKij(const std::vector<plat::RequestComponent>& rc, double T, int water, int c54) {
    // A value the user specified stands at every temperature.
    IPInfo* ip = GetIPInfo();
    auto userValue = [ip](int i, int j) { return ip && ip->IsUserStatus(i, j, 0); };
    if (water < 0 && c54 >= 0) {
        // Component 54 with aromatics.
        for (const plat::RequestComponent& e : rc) {
            plat::KijOfT kij;
            if (!plat::Component54AromaticKij(m_id[static_cast<size_t>(e.caseIndex)], T, kij)) continue;
            if (!userValue(e.caseIndex, c54)) PutKijOfT(e.caseIndex, c54, kij);
        }
    }
    if (water < 0) return;
    // Every pair (j, water), water's own included, starting from the stored k.
    for (const plat::RequestComponent& e : rc) {
        const int j = e.caseIndex;
        if (userValue(j, water)) continue;
        plat::KijOfT kij;
        if (!plat::WaterKij(m_id[static_cast<size_t>(j)], T, kij)) {
            kij.k = Kij(j, water);
            if (m_family[static_cast<size_t>(j)] == 0 &&
                (IsEmptyValue(kij.k) || kij.k == 0.0 || kij.k == 0.5))
                kij.k = 0.48;
            if (IsEmptyValue(kij.k)) continue;  // nothing stored to write back
        }
        PutKijOfT(j, water, kij);
    }
}

// ---------------------------------------------------------------------------

PR_bmix::PR_bmix(RegProp* reg) : CubicBmix(reg, plat::kPRbFactor, QuantumGasCritical) {}

// ---------------------------------------------------------------------------

namespace {

using Bodies = OwnRootCubicBodies<PR_amix, PR_bmix>;

constexpr CubicFamilyInfo kPengRobinson{"PR", 2, -1, "pr", Bodies::bodies, Bodies::count};

// The family's 52 registrations, r_PR_amix to r_PR_LiqGamma in table order.
CubicFamilyRegistration r_PR(kPengRobinson);

}  // namespace

const CubicFamilyInfo& PengRobinsonFamily() {
    return kPengRobinson;
}
