#include "models/eos/RedlichKwong.h"

#include <cmath>
#include <iterator>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"

using plat::IsEmptyValue;

namespace {

double Basic(ComponentInfo* c, FenwixEnums::TInd i) {
    return c->BasicGet(i);
}

// Hydrogen and helium at T.
bool QuantumGasCritical(ComponentInfo* c, double T, double& tc, double& pc) {
    return plat::QuantumCritical(c->IdGet(), Basic(c, FenwixEnums::MolecularWeight), T, tc, pc);
}

}  // namespace

RK_amix::RK_amix(RegProp* reg) : CubicAmix(reg, "rk", plat::kRKacFactor) {
    m_quadraticSums = true;
}

bool RK_amix::InitializeIPMatrix() {
    FillEmptyKij(IPMethodZeroKij, [](int, int, double&, IPEstimationMethods&) { return true; });
    return true;
}

void RK_amix::FinalizeTerms() {
    AllocateVector(2 * m_nc);
}

double RK_amix::Mix(PropertyInfo* info, const std::vector<plat::RequestComponent>& rc, const double* x) {
    const double T = info->GetTemperature();
    double* out = GetVector();
    for (size_t p = 0; p < rc.size(); ++p) {
        const size_t ci = static_cast<size_t>(rc[p].caseIndex);
        ComponentInfo* c = rc[p].component;
        double tc = Basic(c, FenwixEnums::CriticalTemperature);
        double pc = 0.0;
        if (QuantumGasCritical(c, T, tc, pc)) {
            m_ac[ci] = plat::kRKacFactor * tc * tc / pc;
            m_rootAc[ci] = std::sqrt(m_ac[ci]);
        }
        // a_c Tc^0.5/T^0.5 = a_c Tr^-0.5.
        m_sqrtAlpha[ci] = std::pow(T / tc, -0.25);
        const double aii = m_sqrtAlpha[ci] * m_sqrtAlpha[ci] * m_ac[ci];
        m_aij[At(static_cast<int>(ci), static_cast<int>(ci))] = aii;
        out[p] = aii;
    }
    if (rc.size() > 1) CrossTerms(rc);
    return QuadraticSum(rc, x, out + m_nc);
}

// ---------------------------------------------------------------------------

RK_bmix::RK_bmix(RegProp* reg) : CubicBmix(reg, plat::kRKbFactor, QuantumGasCritical) {}

// ---------------------------------------------------------------------------

namespace {

using Bodies = OwnRootCubicBodies<RK_amix, RK_bmix>;

constexpr CubicFamilyInfo kRedlichKwong{"RK", 1, 0, "rk", Bodies::bodies, Bodies::count};

// The family's 52 registrations, r_RK_amix to r_RK_LiqGamma in table order.
CubicFamilyRegistration r_RK(kRedlichKwong);

}  // namespace

const CubicFamilyInfo& RedlichKwongFamily() {
    return kRedlichKwong;
}
