// The liquid heat of mixing (excess enthalpy, kJ/kmol) as a Redlich-Kister
// series per component pair:
//
//   H^E = sum over ordered pairs (i, j), i != j, of x_i^2 x_j S_ij(u),
//   S_ij(u) = a_0 + a_1 u + ... + a_9 u^9,  a_k = the set's value (j, i, k),
//
// with u = x_i - x_j (HMixEQ1), (x_i - x_j)/(x_i + x_j) (HMixEQ2) or
// (x_i - x_j)(x_i + x_j) (HMixEQ3). Coefficients fitted in u = x_A - x_B (A
// the lower case index) are stored as c_k under (B, A) and (-1)^k c_k under
// (A, B), so that for a binary the two ordered terms add up to the
// Redlich-Kister form x_A x_B S(x_A - x_B) (Redlich and Kister, Ind. Eng.
// Chem. 40 (1948) 345).
//
// HeatMixRK1 carries the parameter set "hmix" (ten coefficients per ordered
// pair), its estimate from a UNIFAC package's excess enthalpy and the weighted
// least-squares regression to measured excess enthalpies. The HMixEQ classes
// add the three evaluations.
#pragma once
#include "framework/Property.h"

class PropertyPackage;

class HeatMixRK1 : public Property {
public:
    static constexpr int kCoefficients = 10;

    explicit HeatMixRK1(RegProp* reg);
    // A property belongs to one package: not copied.
    HeatMixRK1(const HeatMixRK1&) = delete;
    HeatMixRK1& operator=(const HeatMixRK1&) = delete;

    // Binds the set of the property's set name and fills its empty entries.
    void FinalizeProperty() override;
    // Rebinds after the component list changed.
    void ReinitializeProperty() override;
    // Every empty coefficient becomes 0.0 (status 7); a Henry component
    // paired with an ordinary one has all its coefficients reset to 0.0.
    // Always true.
    bool InitializeIPMatrix() override;
    // 20 pointers: entry 2k the address of coefficient k of (i, j), entry
    // 2k+1 that of (j, i). Null without a set.
    double** GetBinaryAijArray(int i, int j) override;

    // Fills every pair whose ten coefficients are all below 1e-10 in
    // magnitude from the liquid excess enthalpy the package gives at
    // x = 0.001, 0.3, 0.5, 0.7, 0.999, 101.325 kPa and T (degrees Celsius).
    // Status 0 when mode is 1, else 1. A pair with a failed grid point or a
    // singular fit is reset to zeros with "HMixRegFail".
    void EstimateUNI(int mode, double T, PropertyPackage* package);
    // Five-point interpolation of H/(x(1-x)) by a quartic in u = 2x - 1:
    // c_0..c_4 the solution, c_5..c_9 0.0. 1, or 0 on a singular system.
    static int FitForHeatMix(double* c, double* x, double* H, double T);
    // Weighted least squares of one pair's free coefficients to measured
    // excess enthalpies (kJ/kmol) at one T and P. 1 when fitted and stored
    // (status 15), 0 with the trace lines of the first failed check.
    int HMixRegress(int nPoints, int nComp, double* T, double* P, double** x, double* H, double* w,
                    const char* ipKey, int* flags);
    // Gauss-Jordan elimination with full pivoting on rows and columns 1..n
    // (n <= 10) with m right-hand sides in b: a becomes the inverse, b the
    // solutions. 1, or 0 when the matrix is singular.
    static int GaussJ(double a[][11], int n, double b[][11], int m);

protected:
    // The series sum over the state's composition with u chosen by form
    // (1, 2 or 3).
    double ExcessEnthalpy(PropertyInfo* info, int form);

private:
    void Bind();
    // Stores c fitted in u = x_a - x_b (a < b) under both orders.
    void StorePair(int a, int b, const double* c, int status);
    void ResetPair(int a, int b);

    int m_nc = 0;
    int m_reinitialised = 0;
};

class HMixEQ1 : public HeatMixRK1 {
public:
    using HeatMixRK1::HeatMixRK1;
    // H^E with u = x_i - x_j; 0.0 without components.
    double Calc(PropertyInfo* info) override { return ExcessEnthalpy(info, 1); }
};

class HMixEQ2 : public HeatMixRK1 {
public:
    using HeatMixRK1::HeatMixRK1;
    // H^E with u = (x_i - x_j)/(x_i + x_j).
    double Calc(PropertyInfo* info) override { return ExcessEnthalpy(info, 2); }
};

class HMixEQ3 : public HeatMixRK1 {
public:
    using HeatMixRK1::HeatMixRK1;
    // H^E with u = (x_i - x_j)(x_i + x_j).
    double Calc(PropertyInfo* info) override { return ExcessEnthalpy(info, 3); }
};

// Creates the package's major-property matrix when missing and runs
// HMixRegress on its (Liquid1, ExcessEnthalpy) property; 0 when that is not a
// heat-of-mixing property.
int HMixRegressIP(PropertyPackage* package, int nPoints, int nComp, double* T, double* P, double** x,
                  double* H, double* w, const char* ipKey, int* flags);
