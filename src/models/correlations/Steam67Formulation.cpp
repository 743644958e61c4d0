#include "models/correlations/Steam67Formulation.h"

#include <cmath>

#include "models/correlations/Steam67Coefficients.h"
#include "nexum/Variables.h"

namespace plat {
namespace ifc67 {

namespace {

Jet Constant(double c) {
    Jet r;
    r.v = c;
    return r;
}
Jet VarX(double x) {
    Jet r;
    r.v = x;
    r.dx = 1.0;
    return r;
}
Jet VarY(double y) {
    Jet r;
    r.v = y;
    r.dy = 1.0;
    return r;
}

// f(a) given f, f' and f'' at a.v.
Jet Chain(const Jet& a, double f, double f1, double f2) {
    Jet r;
    r.v = f;
    r.dx = f1 * a.dx;
    r.dy = f1 * a.dy;
    r.dxx = f1 * a.dxx + f2 * a.dx * a.dx;
    r.dxy = f1 * a.dxy + f2 * a.dx * a.dy;
    r.dyy = f1 * a.dyy + f2 * a.dy * a.dy;
    return r;
}

Jet operator+(const Jet& a, const Jet& b) {
    return {a.v + b.v, a.dx + b.dx, a.dy + b.dy, a.dxx + b.dxx, a.dxy + b.dxy, a.dyy + b.dyy};
}
Jet operator-(const Jet& a, const Jet& b) {
    return {a.v - b.v, a.dx - b.dx, a.dy - b.dy, a.dxx - b.dxx, a.dxy - b.dxy, a.dyy - b.dyy};
}
Jet operator*(double c, const Jet& a) {
    return {c * a.v, c * a.dx, c * a.dy, c * a.dxx, c * a.dxy, c * a.dyy};
}
Jet operator+(double c, const Jet& a) {
    Jet r = a;
    r.v += c;
    return r;
}
Jet operator-(double c, const Jet& a) { return c + (-1.0 * a); }
Jet operator*(const Jet& a, const Jet& b) {
    Jet r;
    r.v = a.v * b.v;
    r.dx = a.dx * b.v + a.v * b.dx;
    r.dy = a.dy * b.v + a.v * b.dy;
    r.dxx = a.dxx * b.v + a.v * b.dxx + 2.0 * a.dx * b.dx;
    r.dxy = a.dxy * b.v + a.v * b.dxy + a.dx * b.dy + a.dy * b.dx;
    r.dyy = a.dyy * b.v + a.v * b.dyy + 2.0 * a.dy * b.dy;
    return r;
}
Jet Inverse(const Jet& a) {
    const double x = a.v;
    return Chain(a, 1.0 / x, -1.0 / (x * x), 2.0 / (x * x * x));
}
Jet operator/(const Jet& a, const Jet& b) { return a * Inverse(b); }
Jet Exp(const Jet& a) {
    const double e = std::exp(a.v);
    return Chain(a, e, e, e);
}
Jet Log(const Jet& a) { return Chain(a, std::log(a.v), 1.0 / a.v, -1.0 / (a.v * a.v)); }
Jet Sqrt(const Jet& a) {
    const double s = std::sqrt(a.v);
    return Chain(a, s, 0.5 / s, -0.25 / (s * a.v));
}
// a^n for an integer n (a may be negative).
Jet Powi(const Jet& a, int n) {
    if (n == 0) return Constant(1.0);
    const double x = a.v;
    const double f = std::pow(x, n);
    const double f1 = n * std::pow(x, n - 1);
    const double f2 = (n == 1) ? 0.0 : n * (n - 1) * std::pow(x, n - 2);
    return Chain(a, f, f1, f2);
}
// a^p for a real p (a > 0).
Jet Powr(const Jet& a, double p) {
    const double x = a.v;
    return Chain(a, std::pow(x, p), p * std::pow(x, p - 1.0), p * (p - 1.0) * std::pow(x, p - 2.0));
}

}  // namespace

double ReducedSaturationPressure(double theta) {
    const double* k = kSat;
    const double u = 1.0 - theta;
    const double num = u * (k[0] + u * (k[1] + u * (k[2] + u * (k[3] + u * k[4]))));
    const double den = theta * (1.0 + k[5] * u + k[6] * u * u);
    return std::exp(num / den - u / (k[7] * u * u + k[8]));
}

double ReducedSaturationTemperature(double beta, double theta0) {
    const double* k = kSat;
    if (!(beta > 0.0)) return plat::kEmptyValue;
    const double target = std::log(beta);
    // A start that is no temperature begins from the normal boiling point.
    double theta = std::isfinite(theta0) && theta0 > 0.0 ? theta0 : 373.15 / kTc;
    double residual = 0.0;
    for (int iteration = 0; iteration < 50; ++iteration) {
        // ln beta_s = N(u)/Q(u) - u/(k8 u^2 + k9) with u = 1 - theta,
        // N = u (k1 + k2 u + ... + k5 u^4), Q = theta (1 + k6 u + k7 u^2).
        const double u = 1.0 - theta;
        const double poly = k[0] + u * (k[1] + u * (k[2] + u * (k[3] + u * k[4])));
        const double N = u * poly;
        const double dN = poly + u * (k[1] + u * (2.0 * k[2] + u * (3.0 * k[3] + u * 4.0 * k[4])));
        const double D = 1.0 + k[5] * u + k[6] * u * u;
        const double Q = theta * D;
        const double dQ = -D + theta * (k[5] + 2.0 * k[6] * u);
        const double E = k[7] * u * u + k[8];
        residual = N / Q - u / E - target;
        const double slope = -((dN * Q - N * dQ) / (Q * Q) - (k[8] - k[7] * u * u) / (E * E));
        if (!(slope > 0.0)) return plat::kEmptyValue;
        double step = residual / slope;
        // theta stays positive: the K function has no meaning at or below 0.
        while (theta - step <= 0.0) step *= 0.5;
        theta -= step;
        if (std::fabs(step) <= 1e-14 * theta) break;
    }
    return std::fabs(residual) <= 1e-12 ? theta : plat::kEmptyValue;
}

Jet BoundaryBeta(double theta) {
    Jet r;
    r.v = kL[0] + kL[1] * theta + kL[2] * theta * theta;
    r.dx = kL[1] + 2.0 * kL[2] * theta;
    r.dxx = 2.0 * kL[2];
    return r;
}

Jet Gibbs1(double thetaValue, double betaValue) {
    const Jet th = VarX(thetaValue), be = VarY(betaValue);
    const double* A = kA;
    const double* a = kSmallA;
    const Jet Y = 1.0 - (a[1] * Powi(th, 2)) - (a[2] * Powi(th, -6));
    const Jet Z = Y + Sqrt(a[3] * Powi(Y, 2) - (2.0 * a[4]) * th + (2.0 * a[5]) * be);
    Jet zeta = A[0] * (th * (1.0 - Log(th)));
    for (int n = 1; n <= 10; ++n) zeta = zeta + A[n] * Powi(th, n - 1);
    zeta = zeta + A[11] * (Powr(Z, 12.0 / 17.0) * ((17.0 / 29.0) * Z - (17.0 / 12.0) * Y));
    const Jet lin = A[12] + (A[13] * th + A[14] * Powi(th, 2) + A[15] * Powi(a[6] - th, 10) +
                             A[16] * Inverse(a[7] + Powi(th, 19)));
    zeta = zeta + lin * be;
    zeta = zeta - Inverse(a[8] + Powi(th, 11)) * (A[17] * be + A[18] * Powi(be, 2) + A[19] * Powi(be, 3));
    zeta = zeta - A[20] * (Powi(th, 18) * (a[9] + Powi(th, 2)) * (Powi(a[10] + be, -3) + a[11] * be));
    zeta = zeta + A[21] * ((a[12] - th) * Powi(be, 3)) + A[22] * (Powi(th, -20) * Powi(be, 4));
    return zeta;
}

Jet Gibbs2(double thetaValue, double betaValue) {
    const Jet th = VarX(thetaValue), be = VarY(betaValue);
    const Jet X = Exp(kSmallB * (1.0 - th));
    Jet zeta = kI1 * (th * Log(be)) + kB0 * (th * (1.0 - Log(th)));
    for (int n = 1; n <= 5; ++n) zeta = zeta + kB0n[n] * Powi(th, n - 1);
    for (int mu = 1; mu <= 5; ++mu) {
        Jet s = Constant(0.0);
        for (int l = 1; l <= kNmu[mu]; ++l) s = s + kBml[mu][l] * Powi(X, kZml[mu][l]);
        zeta = zeta - Powi(be, mu) * s;
    }
    for (int mu = 6; mu <= 8; ++mu) {
        Jet num = Constant(0.0);
        for (int l = 1; l <= kNmu[mu]; ++l) num = num + kBml[mu][l] * Powi(X, kZml[mu][l]);
        Jet den = Powi(be, 2 - mu);
        for (int l = 1; l <= kLmu[mu]; ++l) den = den + kbml[mu][l] * Powi(X, kXml[mu][l]);
        zeta = zeta - num / den;
    }
    const Jet betaL = BoundaryBeta(thetaValue);
    Jet s9 = Constant(0.0);
    for (int n = 0; n <= 6; ++n) s9 = s9 + kB9[n] * Powi(X, n);
    zeta = zeta + be * Powi(be / betaL, 10) * s9;
    return zeta;
}

Jet Helmholtz34(double thetaValue, double chiValue, bool region4) {
    const Jet th = VarX(thetaValue), ch = VarY(chiValue);
    const Jet t = th - Constant(1.0);
    const Jet lnc = Log(ch);
    Jet psi = kC0[0] + kC0[1] * ch;
    for (int n = 2; n <= 11; ++n) psi = psi + kC0[n] * Powi(ch, 1 - n);
    psi = psi + kC0[12] * lnc;
    Jet g1 = kC1[1] * ch;
    for (int n = 2; n <= 6; ++n) g1 = g1 + kC1[n] * Powi(ch, 1 - n);
    g1 = g1 + kC1[7] * lnc;
    Jet g2 = kC2[1] * ch;
    for (int n = 2; n <= 7; ++n) g2 = g2 + kC2[n] * Powi(ch, 1 - n);
    g2 = g2 + kC2[8] * lnc;
    Jet g3 = kC3[1] * ch;
    for (int n = 2; n <= 9; ++n) g3 = g3 + kC3[n] * Powi(ch, 1 - n);
    g3 = g3 + kC3[10] * lnc;
    psi = psi + t * g1 + Powi(t, 2) * g2 + Powi(t, 3) * g3;
    psi = psi + t * Powi(th, -23) * (kC4[0] + kC4[1] * Powi(ch, -5));
    psi = psi + kC50 * (th * Log(th));
    Jet g6 = Constant(0.0);
    for (int n = 0; n <= 4; ++n) g6 = g6 + kC6[n] * Powi(th, -(n + 2));
    psi = psi + Powi(ch, 6) * g6;
    for (int n = 0; n <= 8; ++n) psi = psi + kC7[n] * Powi(t, n + 1);
    if (region4) {
        const Jet Y = (1.0 / (1.0 - kTheta1)) * (1.0 - th);
        Jet s3 = Constant(0.0), s4 = Constant(0.0), s5 = Constant(0.0);
        for (int n = 0; n <= 4; ++n) {
            s3 = s3 + kD3[n] * Powi(ch, -n);
            s4 = s4 + kD4[n] * Powi(ch, -n);
        }
        for (int n = 0; n <= 2; ++n) s5 = s5 + kD5[n] * Powi(ch, n);
        psi = psi + Powi(Y, 3) * s3 + Powi(Y, 4) * s4 + Powi(Y, 32) * s5;
    }
    return psi;
}

Reduced FromGibbs(const Jet& zeta, double theta) {
    Reduced r;
    r.volume = zeta.dy;
    r.entropy = -zeta.dx;
    r.enthalpy = zeta.v - theta * zeta.dx;
    r.cp = -theta * zeta.dxx;
    return r;
}

Reduced FromHelmholtz(const Jet& psi, double theta, double chi) {
    Reduced r;
    const double beta = -psi.dy;
    r.volume = chi;
    r.entropy = -psi.dx;
    r.enthalpy = psi.v + theta * r.entropy + chi * beta;
    r.cp = -theta * (psi.dxx - psi.dxy * psi.dxy / psi.dyy);
    return r;
}

}  // namespace ifc67
}  // namespace plat
