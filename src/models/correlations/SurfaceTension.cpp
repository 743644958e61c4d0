#include "models/correlations/SurfaceTension.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/CubicFamily.h"
#include "nexum/Variables.h"

using plat::kEmptyValue;

namespace {

// Factor c0 + c1 w + c2 w^2 + c3 w^3 and exponent n of families 2 to 12.
struct FamilyRow {
    double c0, c1, c2, c3, n;
};
// clang-format off
const FamilyRow kFamilies[11] = {
    {2.3454865, -32.874044, 191.32745, -335.45026, 0.97711481},
    {0.68591568, 2.2727523, -6.3938041, 5.0488209, 1.1706298},
    {0.83939937, 0.89493464, -3.8624623, 3.2046198, 1.1590505},
    {-2.2262461, 24.480206, -62.232878, 50.914462, 1.0926675},
    {3.4525829, -15.36937, 29.684359, -18.615867, 1.1215332},
    {1.8213357, -7.0326293, 17.829494, -1.4649042, 1.2131692},
    {0.38771372, 3.3041179, -7.2593713, 3.9736142, 1.2136641},
    {0.73823971, 6.1299412, -30.35163, 43.914092, 1.2411564},
    {2.3416024, -8.4776483, 14.894101, -7.6201856, 1.1446039},
    {0.33379341, -0.27733407, 7.1831169, -10.324658, 1.1271127},
    {1.0517098, -0.65249436, 1.4065748, -0.8888144, 1.2191367},
};
// clang-format on

// The pure surface tension (dyn/cm) of a component below Tc; fourthRoot
// tells which mixing rule it takes.
double PureValue(ComponentInfo* c, double T, bool& fourthRoot) {
    using namespace FenwixEnums;
    const double Tc = c->BasicGet(CriticalTemperature);
    const double Tb = c->BasicGet(NormalBoilingPoint);
    const double Pc = c->BasicGet(CriticalPressure);
    const double w = c->BasicGet(AcentricFactor);
    const long id = c->IdGet();
    const int family = static_cast<int>(c->FamilyGet());
    const double Tr = T / Tc;
    fourthRoot = false;
    switch (id) {
        case 19:
            fourthRoot = true;
            return 138.6 * std::pow(1.0 - Tr, 1.6866 - 2.0607 * Tr + 1.5143 * Tr * Tr);
        case 450: return 86.006 * std::pow(1.0 - Tr, 1.13222) * (1.0 - 0.73678 * (1.0 - Tr));
        case 451: return 72.6009 * std::pow(1.0 - Tr, 1.08415) * (1.0 - 0.524168 * (1.0 - Tr));
        case 54: fourthRoot = true; return 1000.0 * (0.06709 - 6.48e-5 * T - 3.125e-8 * T * T);
        case 30: fourthRoot = true; return 1000.0 * (0.074516 - 8.9e-5 * T - 3.9465e-17 * T * T);
        case 511: fourthRoot = true; return 1000.0 * (0.06761 - 4.62e-5 * T - 6.46e-8 * T * T);
        default: break;
    }
    // Brock-Bird terms.
    const double Tbr = Tb / Tc;
    const double Pa = Pc / 101.325;
    const double Q = 0.1207 * (1.0 + Tbr * std::log(Pa) / (1.0 - Tbr)) - 0.281;
    const double F = std::cbrt(Tc) * std::pow(Pa, 2.0 / 3.0);
    if (id >= 500 && id <= 507) {
        const double f = 0.58248537 - 2.8758078 * w + 4.3270441 * w * w - 0.16595683 * w * w * w;
        return f * F * Q * std::pow(1.0 - Tr, 1.069102);
    }
    if (family == 0) return F * Q * std::pow(1.0 - Tr, 11.0 / 9.0);
    if (family >= 2 && family <= 12) {
        const FamilyRow& r = kFamilies[family - 2];
        const double f = r.c0 + w * (r.c1 + w * (r.c2 + w * r.c3));
        return std::fabs(f) * F * Q * std::pow(1.0 - Tr, r.n);
    }
    return 0.0;
}

}  // namespace

double DROMISurfaceTension::Calc(PropertyInfo* info) {
    const double T = info->GetTemperature();
    const double* x = info->GetComposition();
    std::vector<plat::RequestComponent>& rc = RequestWork();
    if (!x || !plat::RequestComponents(info, std::numeric_limits<int>::max(), rc)) return kEmptyValue;
    double linear = 0.0, x4 = 0.0, a = 0.0, b = 0.0;
    for (size_t i = 0; i < rc.size(); ++i) {
        ComponentInfo* c = rc[i].component;
        // At or above its critical temperature a component has no surface.
        if (!(T / c->BasicGet(FenwixEnums::CriticalTemperature) < 1.0)) continue;
        bool fourthRoot;
        const double s = PureValue(c, T, fourthRoot);
        if (fourthRoot) {
            const double mw = c->BasicGet(FenwixEnums::MolecularWeight);
            x4 += x[i];
            a += x[i] * mw;
            // A polynomial past its zero has no fourth root; it adds nothing.
            b += x[i] * mw * std::pow(std::max(s, 0.0), 0.25);
        } else {
            linear += x[i] * s;
        }
    }
    double result = linear;
    if (x4 > 0.0) result += x4 * std::pow(b / a, 4.0);
    SetValue(result);
    SetVariable(info);
    return result;
}

RegisterProperty<DROMISurfaceTension> r_DROMISurfaceTension("DROMISurfaceTension");
