#include "models/correlations/ViscosityVapour.h"

#include <algorithm>
#include <cmath>

#include "components/ComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/Viscosity.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

double DROMIVapViscosity::Calc(PropertyInfo* info) {
    using namespace plat;
    const double* a = m_table.data() + kA;
    const double* c = m_table.data() + kC;
    const double Tc0 = m_table[kTc0], w0 = m_table[kW0];
    const double hScale = m_table[kZc0] * m_table[kRhoc0] * kViscosityR;
    Property* density = GetDependency(0);
    const double rho = density ? density->Calc(info) : kEmptyValue;
    // Without a vapour density there is no viscosity.
    if (IsEmptyValue(rho) || !(rho > 0.0)) {
        SetValue(kEmptyValue);
        return kEmptyValue;
    }
    const double T = info->GetTemperature();
    const double P = info->GetPressure();
    m_fx = m_hx = 1.0;
    ViscosityMixture& m = m_mixture;
    if (!ReadViscosityMixture(info, m)) return kEmptyValue;
    // A failed steam value goes on with the corresponding-states value.
    double steam;
    if (SteamViscosity(T, P, 0, steam)) return steam;
    if (!StartFactors(info, GetDependency(1), T, m)) return kEmptyValue;
    // T+ and V+ of a component at the mixture's mapped state.
    auto reduced = [&](const ViscosityMixture::Entry& en, bool lowerLimit, double& Tp, double& Vp) {
        const double T0 = T / m.fx;
        const double tr = en.sqrtF * en.sqrtF * T0 / en.Tc;
        const double h = en.h13 * en.h13 * en.h13;
        Vp = std::clamp(h / (en.Vc * m.hx * rho), 0.5, 2.0);
        Tp = std::min(tr, 2.0);
        if (Vp == 2.0 && lowerLimit) Tp = std::clamp(tr, 0.2, 2.0);
    };
    for (int pass = 0; pass < 15; ++pass) {
        const double fPrev = m.fx, hPrev = m.hx;
        m.Mix();
        for (auto& en : m.e) {
            double Tp, Vp;
            reduced(en, true, Tp, Vp);
            const double dw = en.w - w0, lnT = std::log(Tp);
            const double theta = std::max(1.0 + dw * (a[0] + a[1] * lnT + (a[2] + a[3] / Tp) * (Vp - 0.5)), 1e-10);
            const double phi = std::max(1.0 + dw * (c[0] * (Vp + c[1]) + c[2] * (Vp + c[3]) * lnT), 1e-10);
            en.sqrtF = std::sqrt(theta * en.Tc / Tc0);
            en.h13 = std::cbrt(phi * hScale * en.Tc / en.Pc);
        }
        if (std::fabs(m.fx / fPrev - 1.0) <= 1e-5 && std::fabs(m.hx / hPrev - 1.0) <= 1e-5) break;
    }
    MixtureFactors();
    const size_t n = m.e.size();
    const std::vector<double>& S = m.S;
    double zc = 0.0;
    // R[Y][k]: sums of D_k Y over the components, Y in A11, A12, A21, A22, det.
    double R[5][3] = {};
    double vcMin = m.e[0].Vc;
    for (const auto& en : m.e) vcMin = std::min(vcMin, en.Vc);
    double s = 0.0;
    for (size_t i = 0; i < n; ++i) {
        const auto& en = m.e[i];
        zc += en.x * en.Pc * en.Vc / (kViscosityR * en.Tc);
        s += en.x * std::cbrt(en.Vc / vcMin);
        double P0 = 0.0, P1 = 0.0;
        for (const auto& b : m.e) {
            const double sij = (en.h13 + b.h13) / 2.0;
            P0 += b.x * sij * sij * en.h13;
            P1 += b.x * en.sqrtF * b.sqrtF * sij * sij * en.h13;
        }
        double Tp, Vp;
        reduced(en, false, Tp, Vp);
        const double theta = en.sqrtF * en.sqrtF * Tc0 / en.Tc;
        const double phi = en.h13 * en.h13 * en.h13 * en.Pc / (hScale * en.Tc);
        const double u = (en.w - w0) / theta, v = (en.w - w0) / phi;
        double A11 = 1.0 - (a[1] - (Vp - 0.5) * a[3] / Tp) * u;
        double A12 = (a[3] / Tp + a[2]) * u * Vp;
        double A22 = 1.0 - (c[2] * std::log(Tp) + c[0]) * v * Vp;
        double A21 = v * c[2] * (Vp + c[3]);
        if (Tp >= 2.0) A11 = 1.0, A21 = 0.0;
        if (Vp <= 0.5 || Vp >= 2.0) A12 = 0.0, A22 = 1.0;
        const double det = A11 * A22 - A12 * A21;
        const double D[3] = {en.x * P0 / (det * m_hx), en.x * P1 / (det * m_hx * m_fx), en.x * S[i] / (det * m_hx * m_fx)};
        const double Y[5] = {A11, A12, A21, A22, det};
        for (int y = 0; y < 5; ++y)
            for (int k = 0; k < 3; ++k) R[y][k] += D[k] * Y[y];
    }
    enum { kA11, kA12, kA21, kA22, kDet };
    m_Zcx = zc;
    const double d = R[kA11][0] + 1.0 - R[kDet][0];
    m_X = (m_fx / T) * (1.0 - d / ((R[kA21][1] + R[kA22][2]) * d -
                                   (R[kA12][2] + 1.0 + R[kA11][1] - R[kDet][1]) * R[kA21][0]));
    m_W = (0.16129 - 4.516129 / s) / (1.0 - 5.354839 / s);
    return MixtureViscosity(rho, T);
}

namespace {
const char* const kRefsVapour[] = {"@Vapour,Density", "COSTALDxden", "Steam67Viscosity", nullptr};
const char* const kRefsLiquid[] = {"@Liquid1,Density", "COSTALDxden", "Steam67Viscosity", nullptr};
}

RegisterProperty<DROMIVapViscosity> r_DROMIVapViscosity("DROMIVapViscosity", kRefsVapour);
RegisterProperty<Pnlx_LiqViscosity> r_Pnlx_LiqViscosity("Pnlx_LiqViscosity", kRefsLiquid);
