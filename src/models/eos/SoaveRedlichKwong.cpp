#include "models/eos/SoaveRedlichKwong.h"

#include <cmath>
#include <iterator>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "models/eos/PengRobinson.h"
#include "models/eos/RedlichKwong.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;
using plat::kWaterId;

namespace {

// Water: sqrt(alpha) = 1.017803 + 0.8978478 (1 - sqrt(Tr)), its slope from
// the acentric factor 0.32445 replaced.
constexpr double kWaterC0 = 1.017803;
constexpr double kWaterM = 0.8978478;

double Basic(ComponentInfo* c, FenwixEnums::TInd i) {
    return c->BasicGet(i);
}

// Hydrogen and helium at T.
bool QuantumGasCritical(ComponentInfo* c, double T, double& tc, double& pc) {
    return plat::QuantumCritical(c->IdGet(), Basic(c, FenwixEnums::MolecularWeight), T, tc, pc);
}

}  // namespace

namespace plat {

double SRKSlope(double w) {
    return 0.48 + 1.57 * w - 0.17 * w * w;
}

}  // namespace plat

SRK_amix::SRK_amix(RegProp* reg) : CubicAmix(reg, "srk", plat::kRKacFactor) {
    m_quadraticSums = true;
}

double SRK_amix::AlphaSlope(ComponentInfo* c) const {
    const long id = c->IdGet();
    if (id == kWaterId) return kWaterM;
    double w;
    if (id >= 1000)
        w = Basic(c, FenwixEnums::AcentricFactor);
    else if (plat::IsQuantumGas(id))
        w = 0.0;
    else if (id < 16)
        w = Basic(c, FenwixEnums::COSTALDAcentricFactor);
    else
        w = Basic(c, FenwixEnums::AcentricFactor);
    return plat::SRKSlope(w);
}

bool SRK_amix::InitializeIPMatrix() {
    FillEmptyKij(IPMethodZeroKij, [this](int i, int j, double& k, IPEstimationMethods& method) {
        k = plat::PRDefaultKij(CaseComponent(i), CaseComponent(j), method);
        return true;
    });
    return true;
}

void SRK_amix::FinalizeTerms() {
    AllocateVector(2 * m_nc);
}

void SRK_amix::PureTerms(const std::vector<plat::RequestComponent>& rc, double T) {
    double* out = GetVector();
    const double halfInvT = 0.5 / T;
    bool analytic = true;
    for (size_t p = 0; p < rc.size(); ++p) {
        const size_t ci = static_cast<size_t>(rc[p].caseIndex);
        const long id = m_id[ci];
        double tc = m_tc[ci];
        double pc = 0.0;
        if (m_quantum[ci] && plat::QuantumCritical(id, m_mw[ci], T, tc, pc)) {
            m_ac[ci] = plat::kRKacFactor * tc * tc / pc;
            m_rootAc[ci] = std::sqrt(m_ac[ci]);
            analytic = false;
        }
        const double c0 = id == kWaterId ? kWaterC0 : 1.0;
        const double m = m_slope[ci];
        const double sqrtTr = std::sqrt(T / tc);
        const double rRaw = c0 + m * (1.0 - sqrtTr);
        const double r = std::fabs(rRaw);
        // d sqrt(Tr)/dT = sqrt(Tr)/(2 T), d2 sqrt(Tr)/dT2 = -sqrt(Tr)/(4 T^2).
        const double dr = (rRaw < 0.0 ? m : -m) * sqrtTr * halfInvT;
        m_dSqrtAlpha[ci] = dr;
        m_d2SqrtAlpha[ci] = -dr * halfInvT;
        m_sqrtAlpha[ci] = r;
        m_aij[At(static_cast<int>(ci), static_cast<int>(ci))] = r * r * m_ac[ci];
        out[p] = r * r * m_ac[ci];
    }
    m_analyticT = analytic;
}

void SRK_amix::TemperatureKij(const std::vector<plat::RequestComponent>& rc, double T, int water, int c54) {
    // A value the user specified stands at every temperature.
    IPInfo* ip = GetIPInfo();
    auto userValue = [ip](int i, int j) { return ip && ip->IsUserStatus(i, j, 0); };
    if (water >= 0) {
        // Every pair (j, water), water's own included.
        for (const plat::RequestComponent& e : rc) {
            if (userValue(e.caseIndex, water)) continue;
            plat::KijOfT kij;
            if (!plat::WaterKij(m_id[static_cast<size_t>(e.caseIndex)], T, kij)) {
                if (m_family[static_cast<size_t>(e.caseIndex)] != 0) continue;
                kij.k = 0.48;
            }
            PutKijOfT(e.caseIndex, water, kij);
        }
    }
    if (c54 < 0) return;
    // Component 54 with aromatics.
    for (const plat::RequestComponent& e : rc) {
        plat::KijOfT kij;
        if (plat::Component54AromaticKij(m_id[static_cast<size_t>(e.caseIndex)], T, kij) &&
            !userValue(e.caseIndex, c54))
            PutKijOfT(e.caseIndex, c54, kij);
    }
}

// ---------------------------------------------------------------------------

SRK_bmix::SRK_bmix(RegProp* reg) : CubicBmix(reg, plat::kRKbFactor, QuantumGasCritical) {}

// ---------------------------------------------------------------------------

namespace {

using Bodies = OwnRootCubicBodies<SRK_amix, SRK_bmix>;

constexpr CubicFamilyInfo kSoaveRedlichKwong{"SRK", 1, 0, "srk", Bodies::bodies, Bodies::count};

// The family's 52 registrations, r_SRK_amix to r_SRK_LiqGamma in table order.
CubicFamilyRegistration r_SRK(kSoaveRedlichKwong);

}  // namespace

const CubicFamilyInfo& SoaveRedlichKwongFamily() {
    return kSoaveRedlichKwong;
}
