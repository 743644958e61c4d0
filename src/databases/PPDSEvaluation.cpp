#include "databases/PPDSEvaluation.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "models/correlations/COSTALD.h"

namespace {

constexpr double kEmpty = -32767.0;
constexpr int32_t kEmptyInt = -32767;
constexpr double kFailed = -3.0;
// The temperature step of the slopes that continue an equation past a limit.
constexpr double kSlopeStep = 0.01;

bool IsEmpty(double v) {
    return v == kEmpty;
}

double Or0(double v) {
    return IsEmpty(v) ? 0.0 : v;
}

// x^(k/3) for any sign of x where k/3 has an odd denominator.
double Cbrt(double x) {
    return std::cbrt(x);
}

// A PPDS equation as a function of T in the result's units; NaN where it
// cannot be evaluated.
using Curve = std::function<double(double)>;

// The curve of one property of the record, and its limits. False when the
// block's form is not supported or a constant the form needs is missing.
bool MakeCurve(int code, const PPDSBankRecord& rec, Curve& curve, double& Tmin, double& Tmax) {
    using R = PPDSBankRecord;
    int block = -1;
    switch (code) {
        case 31:
            block = R::bCpLiq;
            break;
        case 32:
            block = R::bRholiq;
            break;
        case 33:
            block = R::bLamLq;
            break;
        case 34:
            block = R::bEtaLq;
            break;
        case 35:
            block = R::bCp0G;
            break;
        case 36:
            block = R::bLam0G;
            break;
        case 37:
            block = R::bEta0G;
            break;
        case 38:
            block = R::bPSat;
            break;
        case 39:
            block = R::bDelH;
            break;
        case 40:
            block = R::bSurten;
            break;
        default:
            return false;
    }
    const R::EquationItem& b = rec.blocks[block];
    if (b.form == kEmptyInt || IsEmpty(b.c[0])) return false;
    Tmin = b.Tmin;
    Tmax = b.Tmax;
    double c[PPDSBankRecord::kCoefficients];
    for (int i = 0; i < PPDSBankRecord::kCoefficients; ++i) c[i] = Or0(b.c[i]);
    const double Tc = rec.Value(R::sTCrit);
    const double Pc = rec.Value(R::sPCrit);  // Pa
    const double M = rec.Value(R::sMolWt);
    const bool haveTc = !IsEmpty(Tc) && Tc > 0.0;
    auto tau = [Tc](double T) { return 1.0 - T / Tc; };
    std::vector<double> k(c, c + PPDSBankRecord::kCoefficients);
    const double Rg = kPPDSGasConstant;

    switch (code) {
        case 31:  // Cp/R = A/tau + B + C tau + D tau^2 + E tau^3 + F tau^4
            if (!haveTc) return false;
            curve = [=](double T) { return Rg * plat::PPDSEngineForm(38, tau(T), k.data()); };
            return true;
        case 32: {
            if (!haveTc) return false;
            if (b.form == 1) {
                // rho = rho_c + A tau^0.35 + B tau^(2/3) + C tau + D tau^(4/3) (kg/m3)
                const double rhoc = rec.Value(R::sRhoCr);
                if (IsEmpty(rhoc)) return false;
                const double e[10] = {rhoc, c[0], c[1], c[2], c[3], 0, 0, 0, 0, 0};
                std::vector<double> ev(e, e + 10);
                curve = [=](double T) { return plat::PPDSEngineForm(33, tau(T), ev.data()); };
                return true;
            }
            if (b.form == 2) {
                // rho = 1 / (B (C + D tau)^(1 + tau^(2/7))) (kg/m3), as the
                // PPDS Rackett form of the component record.
                if (c[0] == 0.0) return false;
                const double e[10] = {1.0 / c[0], c[1], c[2], 0, 0, 0, 0, 0, 0, 0};
                std::vector<double> ev(e, e + 10);
                curve = [=](double T) { return plat::PPDSEngineForm(40, tau(T), ev.data()); };
                return true;
            }
            return false;
        }
        case 33:  // A (1 + B tau^(1/3) + C tau^(2/3) + D tau)
            if (!haveTc) return false;
            curve = [=](double T) { return plat::PPDSEngineForm(31, tau(T), k.data()); };
            return true;
        case 34: {
            // E exp(A x^(1/3) + B x^(4/3)), x = (C - T)/(T - D), Pa s to mPa s
            const double e[10] = {c[4], c[0], c[1], 0, 0, 0, 0, 0, 0, 0};
            std::vector<double> ev(e, e + 10);
            const double C = c[2], D = c[3];
            curve = [=](double T) { return 1000.0 * plat::PPDSEngineForm(32, (C - T) / (T - D), ev.data()); };
            return true;
        }
        case 35:  // Cp0/R of the PPDS form, y = T/(A + T)
            curve = [=](double T) { return Rg * plat::PPDSEngineForm(25, T, k.data()); };
            return true;
        case 36:
            if (b.form == 1) {
                if (!haveTc) return false;
                curve = [=](double T) { return plat::PPDSEngineForm(26, T / Tc, k.data()); };
            } else {
                curve = [=](double T) { return plat::PPDSEngineForm(27, T, k.data()); };
            }
            return true;
        case 37:
            if (b.form == 1) {
                if (!haveTc) return false;
                curve = [=](double T) { return 1000.0 * plat::PPDSEngineForm(28, T / Tc, k.data()); };
            } else {
                if (IsEmpty(M)) return false;
                curve = [=](double T) { return 1000.0 * plat::PPDSEngineForm(29, T, k.data(), M); };
            }
            return true;
        case 38: {
            // ln(P/Pc) = Wagner form / Tr; kPa
            if (!haveTc || IsEmpty(Pc)) return false;
            const int form = b.form == 1 ? 24 : 39;
            curve = [=](double T) {
                return Pc / 1000.0 * std::exp(plat::PPDSEngineForm(form, tau(T), k.data()));
            };
            return true;
        }
        case 39:  // R Tc (A tau^(1/3) + B tau^(2/3) + C tau + D tau^2 + E tau^6)
            if (!haveTc) return false;
            curve = [=](double T) { return Rg * Tc * plat::PPDSEngineForm(35, Cbrt(tau(T)), k.data()); };
            return true;
        case 40:  // A tau^B (1 + C tau), N/m to mN/m
            if (!haveTc) return false;
            curve = [=](double T) { return 1000.0 * plat::PPDSEngineForm(37, tau(T), k.data()); };
            return true;
        default:
            return false;
    }
}

bool HasLimit(double v) {
    return !IsEmpty(v) && v > 0.0;
}

double Checked(double v) {
    return std::isfinite(v) ? v : kFailed;
}

// Solves the n x n system a x = b (row-major, augmented in place) by Gaussian
// elimination with partial pivoting. False when it is singular.
bool SolveLinear(std::vector<std::vector<double>>& a, std::vector<double>& x) {
    const size_t n = a.size();
    for (size_t col = 0; col < n; ++col) {
        size_t pivot = col;
        for (size_t r = col + 1; r < n; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (!(std::fabs(a[pivot][col]) > 1e-300)) return false;
        std::swap(a[pivot], a[col]);
        for (size_t r = col + 1; r < n; ++r) {
            const double f = a[r][col] / a[col][col];
            for (size_t j = col; j <= n; ++j) a[r][j] -= f * a[col][j];
        }
    }
    x.assign(n, 0.0);
    for (size_t i = n; i-- > 0;) {
        double s = a[i][n];
        for (size_t j = i + 1; j < n; ++j) s -= a[i][j] * x[j];
        x[i] = s / a[i][i];
        if (!std::isfinite(x[i])) return false;
    }
    return true;
}

}  // namespace

namespace plat {

double PPDSEngineForm(int form, double x, const double* c, double M) {
    switch (form) {
        case 18: {
            const double u = 1.0 / x;
            return c[0] + u * (c[1] + u * (c[2] + u * (c[3] + u * c[4])));
        }
        case 24: {  // Wagner 3-6 with a twelfth-power term
            const double x3 = x * x * x, x6 = x3 * x3;
            return (c[0] * x + c[1] * std::pow(x, 1.5) + c[2] * x3 + c[3] * x6 + c[4] * x6 * x6) / (1.0 - x);
        }
        case 25: {
            // PPDS ideal-gas heat capacity over R: y = T/(A + T),
            // Cp/R = B + (C - B) y^2 [1 + (y - 1)(D + E y + F y^2 + G y^3 + H y^4)].
            const double y = x / (c[0] + x);
            const double poly = c[3] + y * (c[4] + y * (c[5] + y * (c[6] + y * c[7])));
            return c[1] + (c[2] - c[1]) * y * y * (1.0 + (y - 1.0) * poly);
        }
        case 26:
        case 28:
            // Gas thermal conductivity and gas viscosity of the first PPDS
            // form: sqrt(Tr) / (A/Tr + B/Tr^2 + C/Tr^3).
            return std::sqrt(x) / (c[0] / x + c[1] / (x * x) + c[2] / (x * x * x));
        case 27:  // gas thermal conductivity, polynomial in T
            return c[0] + x * (c[1] + x * (c[2] + x * (c[3] + x * c[4])));
        case 29: {
            // Chapman-Enskog dilute-gas viscosity (Pa s) from the Lennard-
            // Jones diameter sigma = A (angstrom) and well depth eps/k = B (K)
            // with the Neufeld collision integral: 26.693e-7 sqrt(M T) /
            // (sigma^2 Omega(T*)), T* = T/(eps/k) (Poling et al. eq. 9-3.9).
            if (!(c[0] > 0.0) || !(c[1] > 0.0) || !(M > 0.0) || !(x > 0.0)) return std::nan("");
            const double Ts = x / c[1];
            const double omega = 1.16145 * std::pow(Ts, -0.14874) + 0.52487 * std::exp(-0.7732 * Ts) +
                                 2.16178 * std::exp(-2.43787 * Ts);
            return 26.693e-7 * std::sqrt(M * x) / (c[0] * c[0] * omega);
        }
        case 31: {
            const double r = Cbrt(x);
            return c[0] * (1.0 + c[1] * r + c[2] * r * r + c[3] * x + c[4] * x * r);
        }
        case 32: {
            const double r = Cbrt(x);
            return c[0] * std::exp(c[1] * r + c[2] * x * r);
        }
        case 33: {
            const double r = Cbrt(x);
            return c[0] + c[1] * std::pow(x, 0.35) + c[2] * r * r + c[3] * x + c[4] * x * r;
        }
        case 35: {
            const double x2 = x * x, x3 = x2 * x, x6 = x3 * x3;
            return c[0] * x + c[1] * x2 + c[2] * x3 + c[3] * x6 + c[4] * x6 * x6 * x6;
        }
        case 37:
            return c[0] * std::pow(x, c[1]) * (1.0 + c[2] * x);
        case 38: {
            return c[0] / x + c[1] + x * (c[2] + x * (c[3] + x * (c[4] + x * c[5])));
        }
        case 39: {  // Wagner 2.5-5 with a tenth-power term
            const double x5 = std::pow(x, 5.0);
            return (c[0] * x + c[1] * std::pow(x, 1.5) + c[2] * std::pow(x, 2.5) + c[3] * x5 +
                    c[4] * x5 * x5) /
                   (1.0 - x);
        }
        case 40:
            return c[0] * std::pow(c[1] + c[2] * x, -(1.0 + std::pow(x, 2.0 / 7.0)));
        default:
            return std::nan("");
    }
}

double PPDSPropertyValue(int code, double T, const PPDSBankRecord& record) {
    Curve f;
    double lo = kEmpty, hi = kEmpty;
    if (!std::isfinite(T) || !MakeCurve(code, record, f, lo, hi)) return kFailed;
    const bool below = HasLimit(lo) && T < lo;
    const bool above = HasLimit(hi) && T > hi;
    if (!below && !above) return Checked(f(T));

    const double Tc = record.Value(PPDSBankRecord::sTCrit);
    if (below && code == PPDSVapourPressure) {
        // ln P continued linearly in 1/Tr with the slope at the limit.
        const double p0 = f(lo), p1 = f(lo + kSlopeStep);
        if (!(p0 > 0.0) || !(p1 > 0.0) || !(T > 0.0)) return kFailed;
        const double slope = (std::log(p1) - std::log(p0)) / (Tc / (lo + kSlopeStep) - Tc / lo);
        return Checked(std::exp(std::log(p0) + slope * (Tc / T - Tc / lo)));
    }
    const double L = below ? lo : hi;
    const double inward = below ? L + kSlopeStep : L - kSlopeStep;
    const double v0 = f(L), v1 = f(inward);
    const double slope = (v0 - v1) / (L - inward);
    return Checked(std::max(v0 + slope * (T - L), 1e-30));
}

bool PPDSLeastSquares(const double* T, const double* y, int n, int form, int terms,
                      std::vector<double>& coefficients) {
    if (terms < 1 || terms > 19 || n <= 0) return false;
    if (form != 1 && form != 2 && form != 10 && form != 18) return false;
    const int m = terms + 1;
    if (form == 2 && m > 4) return false;
    if (n < m) return false;
    // One row per point: the basis functions and the fitted value.
    std::vector<std::vector<double>> rows(static_cast<size_t>(n),
                                          std::vector<double>(static_cast<size_t>(m)));
    std::vector<double> rhs(static_cast<size_t>(n));
    for (int p = 0; p < n; ++p) {
        const double t = T[p];
        std::vector<double>& row = rows[static_cast<size_t>(p)];
        if (!std::isfinite(t) || !std::isfinite(y[p])) return false;
        if (form != 1 && !(y[p] > 0.0)) return false;
        switch (form) {
            case 1:
                for (int j = 0; j < m; ++j) row[static_cast<size_t>(j)] = std::pow(t, j);
                rhs[static_cast<size_t>(p)] = y[p];
                break;
            case 2: {
                if (!(t > 0.0)) return false;
                const double basis[4] = {1.0, 1.0 / t, std::log(t), t * t};
                for (int j = 0; j < m; ++j) row[static_cast<size_t>(j)] = basis[j];
                rhs[static_cast<size_t>(p)] = std::log(y[p]);
                break;
            }
            case 10: {
                if (!(t < 1.0)) return false;
                const double L = std::log(1.0 - t);
                for (int j = 0; j < m; ++j) row[static_cast<size_t>(j)] = std::pow(L, j);
                rhs[static_cast<size_t>(p)] = std::log(y[p]);
                break;
            }
            default: {  // 18
                if (!(t > 0.0)) return false;
                for (int j = 0; j < m; ++j) row[static_cast<size_t>(j)] = std::pow(t, -j);
                rhs[static_cast<size_t>(p)] = std::log(y[p]);
                break;
            }
        }
    }
    // Columns scaled to a largest magnitude of 1 keep the normal equations
    // of powers of T solvable; the scale is taken out of the result.
    std::vector<double> scale(static_cast<size_t>(m), 1.0);
    for (int j = 0; j < m; ++j) {
        double s = 0.0;
        for (int p = 0; p < n; ++p)
            s = std::max(s, std::fabs(rows[static_cast<size_t>(p)][static_cast<size_t>(j)]));
        if (s > 0.0) scale[static_cast<size_t>(j)] = s;
        for (int p = 0; p < n; ++p)
            rows[static_cast<size_t>(p)][static_cast<size_t>(j)] /= scale[static_cast<size_t>(j)];
    }
    std::vector<std::vector<double>> a(static_cast<size_t>(m),
                                       std::vector<double>(static_cast<size_t>(m + 1), 0.0));
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) {
            double s = 0.0;
            for (int p = 0; p < n; ++p)
                s += rows[static_cast<size_t>(p)][static_cast<size_t>(i)] *
                     rows[static_cast<size_t>(p)][static_cast<size_t>(j)];
            a[static_cast<size_t>(i)][static_cast<size_t>(j)] = s;
        }
        double s = 0.0;
        for (int p = 0; p < n; ++p)
            s += rows[static_cast<size_t>(p)][static_cast<size_t>(i)] * rhs[static_cast<size_t>(p)];
        a[static_cast<size_t>(i)][static_cast<size_t>(m)] = s;
    }
    std::vector<double> x;
    if (!SolveLinear(a, x)) return false;
    for (int j = 0; j < m; ++j) x[static_cast<size_t>(j)] /= scale[static_cast<size_t>(j)];

    const size_t width = form == 1 ? std::max<size_t>(6, static_cast<size_t>(m))
                                   : (form == 2 ? 4
                                                : (form == 18 ? std::max<size_t>(5, static_cast<size_t>(m))
                                                              : static_cast<size_t>(m)));
    std::vector<double> out(width, 0.0);
    for (int j = 0; j < m; ++j) out[static_cast<size_t>(j)] = x[static_cast<size_t>(j)];
    if (form == 10) out[0] = std::exp(out[0]);
    coefficients = out;
    return true;
}

void PPDSCostaldTerms(double Tr, double& V0, double& Vd) {
    V0 = CostaldVR0(Tr);
    Vd = CostaldVRdelta(Tr);
}

double PPDSCostaldDensity(double T, double P, double Tc, double Pc, double Vstar, double wS, double w) {
    const double Tr = std::clamp(T / Tc, 0.251, 0.9999);
    double V0 = 0.0, Vd = 0.0;
    PPDSCostaldTerms(Tr, V0, Vd);
    const double e = CostaldCompressionE(Tr);
    const double Psat = LeeKeslerReducedPressure(Tr, w) * Pc;
    const double compression = std::max(0.0, e * (1.0 - 0.89 * wS) * 9.0 * Vstar * (P - Psat) / Tc / 8.31432);
    const double beta = std::pow(1.0 + compression, 1.0 / 9.0);
    return beta / (V0 * Vstar * (1.0 - wS * Vd));
}

}  // namespace plat
