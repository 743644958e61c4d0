// The dimensionless functions of the IFC-67 formulation: Gibbs functions of
// sub-regions 1 and 2 in (theta, beta), Helmholtz functions of sub-regions 3
// and 4 in (theta, chi), the saturation line and the 2/3 boundary. Each
// function gives its value with exact first and second derivatives.
#pragma once

namespace plat {
namespace ifc67 {

constexpr double kTc = 647.3;              // K
constexpr double kPc = 22120.0;            // kPa
constexpr double kVc = 0.00317;            // m3/kg
constexpr double kMw = 18.02;              // kg/kmol
constexpr double kTheta1 = 0.9626911787424688;   // 623.15 / 647.3
constexpr double kTheta2 = 1.3334620732272517;   // 863.15 / 647.3
constexpr double kBetaMax = 4.520795660036167;   // 100 MPa

// A value with its derivatives by two variables x and y.
struct Jet {
    double v = 0.0, dx = 0.0, dy = 0.0, dxx = 0.0, dxy = 0.0, dyy = 0.0;
};

// Reduced saturation pressure beta_s(theta) (K function).
double ReducedSaturationPressure(double theta);
// The theta at which the K function gives beta (> 0): Newton steps on
// ln beta_s(theta) = ln beta from theta0, to 1e-14 in theta; the empty value
// when they do not meet beta to 1e-12 in ln beta.
double ReducedSaturationTemperature(double beta, double theta0);
// Reduced pressure of the boundary between sub-regions 2 and 3.
Jet BoundaryBeta(double theta);
// zeta1(theta, beta); x = theta, y = beta.
Jet Gibbs1(double theta, double beta);
// zeta2(theta, beta); x = theta, y = beta.
Jet Gibbs2(double theta, double beta);
// psi3(theta, chi), plus the sub-region 4 correction when region4; x = theta, y = chi.
Jet Helmholtz34(double theta, double chi, bool region4);

// Reduced properties of a state.
struct Reduced {
    double volume = 0.0;    // chi
    double enthalpy = 0.0;  // epsilon
    double entropy = 0.0;   // sigma
    double cp = 0.0;        // -theta d2zeta/dtheta2 or its Helmholtz form
};
Reduced FromGibbs(const Jet& zeta, double theta);
// chi is the reduced volume at which psi was evaluated.
Reduced FromHelmholtz(const Jet& psi, double theta, double chi);

}  // namespace ifc67
}  // namespace plat
