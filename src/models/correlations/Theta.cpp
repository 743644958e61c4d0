#include "models/correlations/Theta.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/IndexedComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "nexum/Variables.h"

using plat::IsEmptyValue;
using plat::kEmptyValue;

namespace plat {

const ViscosityTable& ViscosityReferenceTable() {
    // clang-format off
    static const ViscosityTable table = {
        190.555, 45.387, 0.283742, 10.23, 0.01131, 16.043,
        1.69698592, -0.133372346, 1.4, 168.0,
        -10.2391604, 174.227229, 17.4605456, -2847.63282, 0.133685021, 142.072397, 5002.06697, 0.1628,
        2907741.3, -3312874.0, 1608101.8, -433190.48, 70624.813, -7116.6207, 432.51744, -14.459112, 0.20371194,
        0.090569, -0.862762, 0.316636, -0.46568,
        0.394901, -1.023545, -0.932813, -0.754639};
    // clang-format on
    return table;
}

double ReferenceFluidViscosity(const double* ref, double T0, double rho0, double chi, bool guarded) {
    return ReferenceFluidViscosity(ref + kG, ref + kB, ref + kJ, T0, rho0, chi, guarded);
}

double ReferenceFluidViscosity(const double* G, const double* b, const double* j, double T0, double rho0,
                               double chi, bool guarded) {
    double eta0 = 0.0;
    for (int k = 1; k <= 9; ++k) eta0 += G[k - 1] * std::pow(T0, (k - 4) / 3.0);
    const double l = b[2] - std::log(T0 / b[3]);
    const double eta1 = b[0] + b[1] * l * l;
    const double A = std::min(j[0] + j[1] / T0, 50.0);
    const double B = std::min(A + std::pow(rho0, 0.1) * (j[2] + j[3] / std::pow(T0, 1.5)) +
                                  std::sqrt(rho0) * (rho0 / j[7] - 1.0) * (j[4] + j[5] / T0 + j[6] / (T0 * T0)),
                              50.0);
    auto ex = [guarded](double a) { return guarded && a <= -70.0 ? 1e-30 : std::exp(a); };
    const double D = ex(B) - ex(A);
    return eta0 + eta1 * rho0 + chi * D;
}

}  // namespace plat

namespace {

using namespace plat;

// COSTALD V0 and Vd at Tr limited to [0.251, 0.9999].
void Costald(double Tr, double& V0, double& Vd) {
    Tr = std::clamp(Tr, 0.251, 0.9999);
    const double tau = 1.0 - Tr;
    const double t3 = std::cbrt(tau);
    V0 = 1.0 - 1.52816 * t3 + 1.43907 * t3 * t3 - 0.81446 * tau + 0.190454 * tau * t3;
    Vd = (-0.296123 + 0.386914 * Tr - 0.0427258 * Tr * Tr - 0.04806458 * Tr * Tr * Tr) / (Tr - 1.00001);
}

// The viscosity (micropoise) of a component mapped by theta at T onto the
// reference, its liquid molar density rho given.
double MappedViscosity(const double* ref, double theta, double thetaB, double T, double rho, double MW, double Tc,
                       double Zc) {
    const double f = theta * Tc / ref[kTc0];
    const double T0 = T / f;
    const double h = ReferenceSaturatedDensity(T / Tc / theta) / rho;
    const double rho0 = h * 0.001 * rho * ref[kM0];
    const double chi = std::sqrt((1.0 - 1.5 * std::min(0.0, thetaB)) * Zc / ref[kZc0]);
    return ReferenceFluidViscosity(ref, T0, rho0, chi) * std::sqrt(f * MW / ref[kM0]) / std::pow(h, 2.0 / 3.0);
}

}  // namespace

double ReferenceSaturatedDensity(double Tr) {
    double V0, Vd;
    Costald(Tr, V0, Vd);
    return 1.0 / (V0 * kReferenceVstar * (1.0 - kReferenceWsrk * Vd));
}

double CompressedLiquidDensity(double T, double P, double Tc, double Pc, double Vstar, double wS, double w) {
    const double Tr = std::clamp(T / Tc, 0.251, 0.9999);
    double V0, Vd;
    Costald(Tr, V0, Vd);
    const double rhos = 1.0 / (V0 * Vstar * (1.0 - wS * Vd));
    if (P == kEmptyValue) return rhos;
    const double lnTr = std::log(Tr);
    const double Tr6 = std::pow(Tr, 6.0);
    const double lnPr = (5.92714 - 6.09648 / Tr - 1.28862 * lnTr + 0.169347 * Tr6) +
                        w * (15.2518 - 15.6875 / Tr - 13.4721 * lnTr + 0.43577 * Tr6);
    const double Prs = std::min(std::exp(std::clamp(lnPr, -50.0, 50.0)), 5.0);
    const double E = std::exp(6.9547 - 76.2853 * Tr + 191.306 * Tr * Tr - 203.5427 * Tr * Tr * Tr +
                              82.7631 * Tr * Tr * Tr * Tr);
    const double c = std::max(0.0, 9.0 * Vstar * (1.0 - 0.89 * wS) * E * (P - Prs * Pc) / (Tc * kViscosityR));
    return rhos * std::pow(1.0 + c, 1.0 / 9.0);
}

double CorrespondingStatesViscosity(const double* ref, double T, double w, double MW, double Tc, double Pc,
                                    double Vc, double rho) {
    const double* a = ref + kA;
    const double* c = ref + kC;
    const double Tr = T / Tc;
    const double Vp = std::clamp(1.0 / (rho * Vc), 0.5, 2.0);
    const double Tp = Vp == 2.0 ? std::clamp(Tr, 0.2, 2.0) : std::min(Tr, 2.0);
    const double dw = w - ref[kW0];
    const double lnT = std::log(Tp);
    const double theta = std::max(1e-10, 1.0 + dw * (a[0] + a[1] * lnT + (a[2] + a[3] / Tp) * (Vp - 0.5)));
    const double f = theta * Tc / ref[kTc0];
    const double phi = std::max(1e-10, 1.0 + dw * (c[0] * (Vp + c[1]) + c[2] * (Vp + c[3]) * lnT));
    const double h = phi * ref[kZc0] * ref[kRhoc0] * kViscosityR * Tc / Pc;
    const double T0 = T / f;
    const double X = Tp == 2.0 ? 1.0 : (a[1] - (Vp - 0.5) * a[3] / Tp) * dw / (f * ref[kTc0] / Tc);
    const double rho0 = rho * h * ref[kM0] / 1000.0;
    const double Zc = Pc * Vc / (kViscosityR * Tc);
    const double chi = std::sqrt((1.0 - 1.5 * std::min(0.0, X)) * Zc / ref[kZc0]);
    const double eta = ReferenceFluidViscosity(ref, T0, rho0, chi) * std::sqrt(f * MW / ref[kM0]) /
                       std::pow(h, 2.0 / 3.0);
    return std::min(1e6, eta);
}

double ThetaViscosity(const double* ref, double P, double T, double MW, double Tc, double Pc, double Vc,
                      double Vstar, double wS, double w, double thetaA, double thetaB) {
    const double rho = CompressedLiquidDensity(T, P, Tc, Pc, Vstar, wS, w);
    const double Zc = Pc * Vc / (kViscosityR * Tc);
    const double theta = std::exp(thetaA + thetaB * std::log(T / Tc));
    return MappedViscosity(ref, theta, thetaB, T, rho, MW, Tc, Zc) / 10000.0;
}

void PetroleumViscosityLine(double rho, double Tb, double& A, double& B) {
    const double TR = std::min(1.8 * Tb, 1800.0);
    const double s = std::min(rho / 997.9879, 1.394);
    const double u = 1.0 - (0.533272 + 0.000191017 * TR + 7.79681e-8 * TR * TR - 2.84376e-11 * TR * TR * TR +
                            9.59468e27 / std::pow(TR, 13.0));
    const double x = std::log(std::exp(4.73227 - 27.0975 * u + 49.4491 * u * u - 50.4706 * std::pow(u, 4.0)) - 1.5);
    const double ds = s - (0.843593 - 0.128624 * u - 3.36159 * u * u * u - 13749.5 * std::pow(u, 12.0));
    const double sq = std::sqrt(TR);
    const double g = std::fabs(1.99873 - 56.7394 / sq);
    const double k1 = ds * g - 21.1141 * ds * ds / sq;
    const double k2 = k1 + 0.33932 * ds * g;
    const double F1 = (1.0 + 2.0 * k1) / (1.0 - 2.0 * k1);
    const double F2 = (1.0 + 2.0 * k2) / (1.0 - 2.0 * k2);
    const double e = 450.0 / TR;
    const double nu210 = std::exp(std::log(std::exp(x) + e) * F1 * F1) - e;
    const double nu100 = std::exp(std::log(std::exp(1.37179 * std::min(x, 2.5) + 0.801621) + e) * F2 * F2) - e;
    auto Y = [](double n) {
        return std::log(std::log(std::exp(std::max(-1.47 - 1.84 * n - 0.51 * n * n, -50.0)) + n + 0.7));
    };
    B = (Y(nu210) - Y(nu100)) / 0.1794377;
    A = Y(nu210) - 6.506785 * B;
}

void EstimateViscosityPoints(const double* ref, double P, int family, double Tb, double rho, double w,
                             double MW, double Tc, double Pc, double Vc, double* visc, const double* T,
                             double Vstar, double wS) {
    double A = 0.0, B = 0.0;
    const bool petroleum = family == 1 && Tb > 335.0;
    if (petroleum) PetroleumViscosityLine(rho, Tb, A, B);
    for (int k = 0; k < 8; ++k) {
        const double rhok = CompressedLiquidDensity(T[k], P, Tc, Pc, Vstar, wS, w);
        if (visc[k] > 0.0) continue;
        if (family != 1 || Tb < 270.0) {
            // Letsou-Stiel.
            const double Tr = T[k] / Tc;
            const double xi = 0.176 * std::pow(Tc / (std::pow(Pc / 100.0, 4.0) * MW * MW * MW), 1.0 / 6.0);
            visc[k] = (0.001 * (2.648 - 3.725 * Tr + 1.309 * Tr * Tr) +
                       0.001 * w * (7.425 - 13.39 * Tr + 5.933 * Tr * Tr)) /
                      xi;
        } else if (!petroleum) {
            visc[k] = CorrespondingStatesViscosity(ref, T[k], w, MW, Tc, Pc, Vc, rhok) / 10000.0;
        } else {
            double nu = std::exp(std::exp(A + B * std::log(1.8 * T[k]))) - 0.7;
            nu -= std::exp(std::max(-0.7487 - 3.295 * nu + 0.6119 * nu * nu - 0.3193 * nu * nu * nu, -50.0));
            visc[k] = MW * rhok / 1000.0 * nu;
        }
    }
}

int FitThetaAB(const double* ref, double P, double MW, double Tc, double Pc, double Vc, int n, const double* T,
               double* visc, double Vstar, double wS, double& thetaA, double& thetaB, double w) {
    std::vector<double> rho(static_cast<size_t>(std::max(n, 0)));
    for (int k = 0; k < n; ++k) {
        visc[k] *= 10000.0;
        rho[static_cast<size_t>(k)] = CompressedLiquidDensity(T[k], P, Tc, Pc, Vstar, wS, w);
    }
    const double Zc = Pc * Vc / (kViscosityR * Tc);
    std::vector<double> lnTheta(rho.size()), lnTr(rho.size());
    double tA = 0.1, tB = -0.08;
    for (int pass = 0; pass < 10; ++pass) {
        for (int k = 0; k < n; ++k) {
            const double Tr = T[k] / Tc;
            auto residual = [&](double theta) {
                return visc[k] - MappedViscosity(ref, theta, tB, T[k], rho[static_cast<size_t>(k)], MW, Tc, Zc);
            };
            double theta = std::max(std::exp(tA + tB * std::log(Tr)), Tr);
            double r = residual(theta);
            double thetaPrev = theta, rPrev = r;
            theta = theta + 0.001;
            r = residual(theta);
            for (int eval = 2; eval < 15; ++eval) {
                if (std::fabs(r) < 0.1 || std::fabs(theta - thetaPrev) < 1e-5 || r == rPrev) break;
                const double dt = std::clamp(r / ((r - rPrev) / (theta - thetaPrev)), -1.0, 1.0);
                thetaPrev = theta;
                rPrev = r;
                theta = std::max(theta - dt, Tr);
                r = residual(theta);
            }
            lnTheta[static_cast<size_t>(k)] = std::log(theta);
            lnTr[static_cast<size_t>(k)] = std::log(Tr);
        }
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        for (int k = 0; k < n; ++k) {
            const double x = lnTr[static_cast<size_t>(k)], y = lnTheta[static_cast<size_t>(k)];
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double det = n * sxx - sx * sx;
        // One temperature (or none) fixes no slope: keep theta B, fit theta A.
        const double newB = n > 1 && det != 0.0 ? (n * sxy - sx * sy) / det : tB;
        const double newA = n > 0 ? (sy - newB * sx) / n : tA;
        const double change = std::fabs(newB - tB) + std::fabs(newA - tA);
        tA = newA;
        tB = newB;
        if (change < 1e-5) break;
    }
    thetaA = tA;
    thetaB = tB;
    return 0;
}

DromiThetaAB::DromiThetaAB(RegProp* reg) : Property(reg) { SetReady(false); }

void DromiThetaAB::FinalizeProperty() {
    if (IsReady()) return;
    m_table = plat::ViscosityReferenceTable();
    AllocateVector(2);
    SetReady(true);
}

double* DromiThetaAB::VectorCalc(PropertyInfo* info) {
    using namespace FenwixEnums;
    IndexedComponentInfo* current = info ? info->GetCurrentComponent() : nullptr;
    ComponentInfo* c = current ? current->GetComponent() : nullptr;
    double* out = GetVector();
    if (!c || !out) return nullptr;
    const double Tc = c->BasicGet(CriticalTemperature), Pc = c->BasicGet(CriticalPressure);
    const double Vc = c->BasicGet(CriticalVolume), MW = c->BasicGet(MolecularWeight);
    const double Tb = c->BasicGet(NormalBoilingPoint), w = c->BasicGet(AcentricFactor);
    const double rho = c->BasicGet(StdLiquidDensity);
    const double Vstar = c->BasicGet(COSTALDCharacteristicVolume), wS = c->BasicGet(COSTALDAcentricFactor);
    // Without its constants a component gets no estimate.
    for (double v : {Tc, Pc, Vc, MW, Tb, w, rho, Vstar, wS})
        if (IsEmptyValue(v)) return nullptr;
    if (!(Tc > 0.0) || !(Pc > 0.0) || !(MW > 0.0)) return nullptr;
    double T[8], visc[8];
    // With a liquid viscosity equation (cP) of its own the component's points
    // are that equation's values, spread over the part of 0.35 Tc to Tb
    // inside the equation's range; without one they are estimated.
    const bool curve = c->EquationCanCalculate(LiquidViscosity) != 0;
    double lo = 0.35 * Tc, hi = Tb;
    if (curve) {
        const double Tmin = c->EquationGetTmin(LiquidViscosity), Tmax = c->EquationGetTmax(LiquidViscosity);
        if (!IsEmptyValue(Tmin)) lo = std::max(lo, Tmin);
        if (!IsEmptyValue(Tmax)) hi = std::min(hi, Tmax);
    }
    const bool data = curve && hi > lo;
    if (!data) lo = 0.35 * Tc, hi = Tb;
    for (int k = 0; k < 8; ++k) {
        // Estimated points keep the estimate's own spacing, (Tb - 0.35 Tc)/8.
        T[k] = lo + k * (hi - lo) / (data ? 7.0 : 8.0);
        visc[k] = kEmptyValue;
        if (data) {
            const double v = c->EquationGet(LiquidViscosity, T[k], kEmptyValue);
            if (std::isfinite(v) && v > 0.0 && v != -kEmptyValue) visc[k] = v;
        }
    }
    const double P = info->GetPressure();
    EstimateViscosityPoints(m_table.data(), P, static_cast<int>(c->FamilyGet()), Tb, rho, w, MW, Tc, Pc, Vc, visc,
                            T, Vstar, wS);
    FitThetaAB(m_table.data(), P, MW, Tc, Pc, Vc, 8, T, visc, Vstar, wS, out[0], out[1], w);
    if (!std::isfinite(out[0]) || !std::isfinite(out[1])) return nullptr;
    return out;
}

RegisterProperty<DromiThetaAB> r_DromiThetaAB("DromiThetaAB");
