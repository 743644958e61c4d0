/*
 * Derives fugacity coefficients, compressibility factor, volume, energies, heat capacities and
 * speed of sound of the vapour from the coefficient B that Virial_Bmix computes. The classes fetch
 * their inputs by position from the reference lists near the end, evaluate them at the same state
 * and combine them. A missing input gives -32767 from Calc or a null pointer from VectorCalc, so
 * failures pass up the chain. Code that reads Result() must run the Bmix's Calc first, as the
 * vector belongs to the latest call.
 */
#include "models/eos/VirialQuantities.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/eos/VirialBmix.h"

namespace {

constexpr double kEmpty = -32767.0;
constexpr double kR = 8.31432;

bool Empty(double v) {
    return v == kEmpty;
}

double CalcOf(Property* p, PropertyInfo* info) {
    return p ? p->Calc(info) : kEmpty;
}

// B, dB/dT and d2B/dT2 at the state; the Bmix's result vector is left at the
// state's temperature.
bool Derivatives(Virial_Bmix* bm, PropertyInfo* info, double& B, double& dB, double& d2B) {
    if (!bm) return false;
    d2B = bm->SecondTDerivative(info);
    dB = bm->FirstTDerivative(info, nullptr);
    B = bm->Calc(info);
    return !Empty(B);
}

}  // namespace

// Null when the dependency is null or of another type, so the callers test the result before using
// it.
Virial_Bmix* VirialQuantity::Bmix(int dependency) const {
    return dynamic_cast<Virial_Bmix*>(GetDependency(dependency));
}

// Steps f down by 0.01 until 1 + f B prt is positive, so that a strongly negative B cannot push Z
// to zero or below. With B prt = -1.5, f ends at 0.66 and Z is 0.01; with B prt = -0.3 it stays 1.
// prt must be positive, since it divides.
double VirialQuantity::Damping(double B, double prt) {
    double f = 1.0;
    while (f > 0.0 && (1.0 + f * B * prt < 1e-8 || (1.0 + f * B * prt) / prt < 1e-8)) {
        f -= 0.01;
        if (std::fabs(f) < 1e-8) f = 0.0;
    }
    return f > 0.0 ? f : 0.0;
}

// At 300 K and 100 kPa prt is 0.0401, so without association B = -1 gives Z = 0.960. With
// association B is the free part alone, and dividing by D accounts for the molecules lost to
// dimers.
bool VirialQuantity::Zfactor(PropertyInfo* info, int dependency, double& Z, double& B) const {
    Virial_Bmix* bm = Bmix(dependency);
    const double T = info->GetTemperature(), P = info->GetPressure();
    if (!bm || T <= 0.0 || P <= 0.0) return false;
    B = bm->Calc(info);
    if (Empty(B)) return false;
    std::vector<double>& x = m_x;
    std::vector<int>& index = m_index;
    // The result needs no test, because Calc has just accepted the same request.
    bm->CaseComposition(info, x, index);
    const double prt = P / (kR * T);
    if (bm->Association(x.data())) {
        const double D = bm->Result()[static_cast<size_t>(3 * bm->NC() + 1)];
        Z = (1.0 + B * prt) / D;
    } else {
        Z = 1.0 + Damping(B, prt) * B * prt;
    }
    return true;
}

// The output follows the request's order, not the case's. The pointer refers to m_out, which the
// next call overwrites.
double* Virial_LnVapFugCoeff::VectorCalc(PropertyInfo* info) {
    SetVariable(info);
    Virial_Bmix* bm = Bmix(0);
    const double T = info->GetTemperature(), P = info->GetPressure();
    if (!bm || T <= 0.0 || P <= 0.0) return nullptr;
    const double B = bm->Calc(info);
    std::vector<double>& x = m_x;
    std::vector<int>& index = m_index;
    if (Empty(B) || !bm->CaseComposition(info, x, index)) return nullptr;
    const int n = bm->NC();
    const std::vector<double>& r = bm->Result();
    const double prt = P / (kR * T);
    const bool association = bm->Association(x.data());
    // The same damping as in Zfactor, so that the coefficients and Z rest on the same reduced B.
    const double f = association ? 0.0 : Damping(B, prt);
    // Every component, however small its amount (at x = 0 its value at
    // infinite dilution).
    m_out.assign(index.size(), 0.0);
    for (size_t p = 0; p < index.size(); ++p) {
        const size_t i = static_cast<size_t>(index[p]);
        if (association) {
            // D / (1 + S_i) equals z_i / x_i, the true monomer fraction over the overall one.
            // Written this way it needs no division by x and holds at x = 0.
            const double D = r[static_cast<size_t>(3 * n + 1)];
            const double S = r[static_cast<size_t>(2 * n) + i];
            m_out[p] = std::log(D / (1.0 + S)) + r[static_cast<size_t>(n) + i] * prt;
        } else {
            m_out[p] = (2.0 * r[i] - B) * f * prt;
        }
    }
    return m_out.data();
}

// The result is the logarithm of the fugacity, ln phi + ln x + ln P, in the request's order.
double* Virial_VapFugacity::VectorCalc(PropertyInfo* info) {
    SetVariable(info);
    Property* lnphi = GetDependency(0);
    const double* phi = lnphi ? lnphi->VectorCalc(info) : nullptr;
    const double* x = info->GetComposition();
    const int n = info->GetNC();
    if (!phi || !x || n < 0) return nullptr;
    // x_i = 0 is taken as the smallest positive double: ln f near -745,
    // whose exponential is 0, never an overflow.
    m_out.assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        m_out[static_cast<size_t>(i)] =
            phi[i] + std::log(std::max(x[i], std::numeric_limits<double>::denorm_min())) + std::log(info->GetPressure());
    return m_out.data();
}

double Virial_Zfac::Calc(PropertyInfo* info) {
    SetVariable(info);
    double Z, B;
    return Zfactor(info, 0, Z, B) ? Z : kEmpty;
}

double Virial_Volume::Calc(PropertyInfo* info) {
    SetVariable(info);
    double Z, B;
    if (!Zfactor(info, 0, Z, B)) return kEmpty;
    return Z * kR * info->GetTemperature() / info->GetPressure();
}

double Virial_VapDen::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double Z = CalcOf(GetDependency(0), info);
    const double T = info->GetTemperature(), P = info->GetPressure();
    if (Empty(Z) || Z * T == 0.0) return kEmpty;
    return 1.0 / (Z * kR * T / P);
}

// The departure from the ideal gas is (B - T dB/dT) P, where m3/kmol times kPa is kJ/kmol.
// Association adds the dimer term, which Chemical has already scaled by R T / D.
double Virial_EstEnthalpy::Calc(PropertyInfo* info) {
    SetVariable(info);
    Virial_Bmix* bm = Bmix(0);
    const double Hig = CalcOf(GetDependency(1), info);
    double B, dB, d2B;
    if (Empty(Hig) || !Derivatives(bm, info, B, dB, d2B)) return kEmpty;
    std::vector<double>& x = m_x;
    std::vector<int>& index = m_index;
    bm->CaseComposition(info, x, index);
    const double Ha = bm->Association(x.data()) ? bm->Result()[static_cast<size_t>(3 * bm->NC() + 2)] : 0.0;
    const double T = info->GetTemperature();
    return Hig + (B - T * dB) * info->GetPressure() + Ha;
}

// With B = 0 and V = Vig both logarithms vanish and the ideal gas value remains. V has to exceed B
// and Vig has to be positive for the logarithms to exist.
double Virial_Helmholtz::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double Aig = CalcOf(GetDependency(0), info);
    const double Vig = CalcOf(GetDependency(1), info);
    const double V = CalcOf(GetDependency(2), info);
    Virial_Bmix* bm = Bmix(3);
    const double B = bm ? bm->Calc(info) : kEmpty;
    if (Empty(Aig) || Empty(Vig) || Empty(V) || Empty(B) || V - B <= 0.0 || Vig <= 0.0) return kEmpty;
    const double RT = kR * info->GetTemperature();
    return Aig + RT * std::log(V / (V - B)) - RT * std::log(V / Vig);
}

// This is minus the temperature derivative of the Virial_Helmholtz formula at constant V, so the
// two formulas must be changed together.
double Virial_Entropy::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double Vig = CalcOf(GetDependency(0), info);
    const double Sig = CalcOf(GetDependency(1), info);
    const double V = CalcOf(GetDependency(2), info);
    double B, dB, d2B;
    if (Empty(Vig) || Empty(Sig) || Empty(V) || !Derivatives(Bmix(3), info, B, dB, d2B) || V - B <= 0.0 ||
        Vig <= 0.0)
        return kEmpty;
    const double T = info->GetTemperature();
    return Sig - kR * T * dB / (V - B) - kR * std::log(V / (V - B)) + kR * std::log(V / Vig);
}

// A + T S is the internal energy, and R T Z is the P V term that makes it an enthalpy.
double Virial_Enthalpy::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double S = CalcOf(GetDependency(0), info);
    const double A = CalcOf(GetDependency(1), info);
    const double Z = CalcOf(GetDependency(2), info);
    if (Empty(S) || Empty(A) || Empty(Z)) return kEmpty;
    const double T = info->GetTemperature();
    return A + T * S + kR * T * Z;
}

double Virial_Gibbs::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double A = CalcOf(GetDependency(0), info);
    const double Z = CalcOf(GetDependency(1), info);
    if (Empty(A) || Empty(Z)) return kEmpty;
    return A + kR * info->GetTemperature() * Z;
}

double Virial_Internal::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double A = CalcOf(GetDependency(0), info);
    const double S = CalcOf(GetDependency(1), info);
    if (Empty(A) || Empty(S)) return kEmpty;
    return A + info->GetTemperature() * S;
}

// Returns the integral of d2p/dT2 over volume from infinity to V, not the derivative itself. With
// p = R T (1/V + B/V^2) the derivative is R (T d2B + 2 dB)/V^2, and integrating gives the minus
// sign and the single V. Virial_Cp and Virial_Cv multiply it by T.
double Virial_d2pdt2::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double V = CalcOf(GetDependency(0), info);
    double B, dB, d2B;
    if (Empty(V) || V == 0.0 || !Derivatives(Bmix(1), info, B, dB, d2B)) return kEmpty;
    return -kR * (info->GetTemperature() * d2B + 2.0 * dB) / V;
}

// Differentiates p = R T (1/V + B/V^2) at constant V; T dB appears because B itself varies with
// temperature.
double Virial_dpdt::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double V = CalcOf(GetDependency(0), info);
    double B, dB, d2B;
    if (Empty(V) || V == 0.0 || !Derivatives(Bmix(1), info, B, dB, d2B)) return kEmpty;
    return kR / V + kR * (B + info->GetTemperature() * dB) / (V * V);
}

double Virial_dpdv::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double V = CalcOf(GetDependency(0), info);
    Virial_Bmix* bm = Bmix(1);
    const double B = bm ? bm->Calc(info) : kEmpty;
    if (Empty(V) || V == 0.0 || Empty(B)) return kEmpty;
    const double RT = kR * info->GetTemperature();
    return -RT / (V * V) - 2.0 * RT * B / (V * V * V);
}

// Cpig - R is the ideal Cv, and the last term leads from Cv to Cp. For B = 0 that term is T
// (R/V)^2 / (R T/V^2) = R, so the ideal value comes back.
double Virial_Cp::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double Cpig = CalcOf(GetDependency(0), info);
    const double I = CalcOf(GetDependency(1), info);
    const double dpdt = CalcOf(GetDependency(2), info);
    const double dpdv = CalcOf(GetDependency(3), info);
    if (Empty(Cpig) || Empty(I) || Empty(dpdt) || Empty(dpdv) || dpdv == 0.0) return kEmpty;
    return Cpig - kR + info->GetTemperature() * (I - dpdt * dpdt / dpdv);
}

double Virial_Cv::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double Cvig = CalcOf(GetDependency(0), info);
    const double I = CalcOf(GetDependency(1), info);
    if (Empty(Cvig) || Empty(I)) return kEmpty;
    return Cvig + info->GetTemperature() * I;
}

// The slope dT/dP at constant enthalpy, from the two partial derivatives of H. The check for a
// missing value looks at what H holds after those two calls.
double Virial_JouleThomson::Calc(PropertyInfo* info) {
    Property* H = GetDependency(0);
    if (!H) return kEmpty;
    const double dHdP = H->FirstPDerivative(info);
    const double dHdT = H->FirstTDerivative(info, nullptr);
    SetVariable(info);
    if (Empty(H->GetValue()) || dHdT == 0.0) return kEmpty;
    return -dHdP / dHdT;
}

// The bracket is the slope dp/dV at constant entropy, and 1000 turns kJ/kg into m2/s2. An ideal
// gas with M = 28, Cv = 2.5 R and T = 300 gives X = 1.4 * 89082 = 124715, or 353 m/s.
double Virial_SpeedOfSound::Calc(PropertyInfo* info) {
    SetVariable(info);
    const double M = CalcOf(GetDependency(0), info);
    const double V = CalcOf(GetDependency(1), info);
    const double dpdv = CalcOf(GetDependency(2), info);
    const double dpdt = CalcOf(GetDependency(3), info);
    const double Cv = CalcOf(GetDependency(4), info);
    if (Empty(M) || Empty(V) || Empty(dpdv) || Empty(dpdt) || Empty(Cv) || M <= 0.0 || Cv == 0.0) return kEmpty;
    const double X = -1000.0 * (V * V / M) * (dpdv - info->GetTemperature() * dpdt * dpdt / Cv);
    // A negative X has no real root, so the missing value is returned and not a NaN.
    return X >= 0.0 ? std::sqrt(X) : kEmpty;
}

namespace {

// The position in a list is the number passed to GetDependency or Bmix, so reordering entries
// means changing the classes that read them. A null pointer ends each list.
const char* const kBmixRefs[] = {"Virial_Bmix", nullptr};
const char* const kLnPhiRefs[] = {"Virial_LnVapFugCoeff", nullptr};
const char* const kZfacRefs[] = {"Virial_Zfac", nullptr};
const char* const kEstEnthalpyRefs[] = {"Virial_Bmix", "IdealGasH", nullptr};
const char* const kHelmholtzRefs[] = {"IdealGasHelmholtz", "IdealGasVolume", "Virial_Volume", "Virial_Bmix", nullptr};
const char* const kEntropyRefs[] = {"IdealGasVolume", "IdealGasEntropy", "Virial_Volume", "Virial_Bmix", nullptr};
const char* const kEnthalpyRefs[] = {"Virial_Entropy", "Virial_Helmholtz", "Virial_Zfac", nullptr};
const char* const kGibbsRefs[] = {"Virial_Helmholtz", "Virial_Zfac", nullptr};
const char* const kInternalRefs[] = {"Virial_Helmholtz", "Virial_Entropy", nullptr};
// Shared by three classes, which read the volume at 0 and the Bmix at 1.
const char* const kPressureRefs[] = {"Virial_Volume", "Virial_Bmix", nullptr};
const char* const kCpRefs[] = {"IdealGasCp", "Virial_d2pdt2", "Virial_dpdt", "Virial_dpdv", nullptr};
const char* const kCvRefs[] = {"IdealGasCv", "Virial_d2pdt2", nullptr};
const char* const kJouleThomsonRefs[] = {"Virial_Enthalpy", nullptr};
const char* const kSoundRefs[] = {"MolWeight", "Virial_Volume", "Virial_dpdv", "Virial_dpdt", "Virial_Cv", nullptr};

}  // namespace

// The lists above refer to quantities by these name strings, so a renamed quantity must be changed
// in both places.
RegisterProperty<Virial_LnVapFugCoeff> r_Virial_LnVapFugCoeff("Virial_LnVapFugCoeff", kBmixRefs, "virial");
RegisterProperty<Virial_VapFugacity> r_Virial_VapFugacity("Virial_VapFugacity", kLnPhiRefs);
RegisterProperty<Virial_Zfac> r_Virial_Zfac("Virial_Zfac", kBmixRefs);
RegisterProperty<Virial_Volume> r_Virial_Volume("Virial_Volume", kBmixRefs);
RegisterProperty<Virial_VapDen> r_Virial_VapDen("Virial_VapDen", kZfacRefs);
RegisterProperty<Virial_EstEnthalpy> r_Virial_EstEnthalpy("Virial_EstEnthalpy", kEstEnthalpyRefs);
RegisterProperty<Virial_Helmholtz> r_Virial_Helmholtz("Virial_Helmholtz", kHelmholtzRefs);
RegisterProperty<Virial_Entropy> r_Virial_Entropy("Virial_Entropy", kEntropyRefs);
RegisterProperty<Virial_Enthalpy> r_Virial_Enthalpy("Virial_Enthalpy", kEnthalpyRefs);
RegisterProperty<Virial_Gibbs> r_Virial_Gibbs("Virial_Gibbs", kGibbsRefs);
RegisterProperty<Virial_Internal> r_Virial_Internal("Virial_Internal", kInternalRefs);
RegisterProperty<Virial_d2pdt2> r_Virial_d2pdt2("Virial_d2pdt2", kPressureRefs);
RegisterProperty<Virial_dpdt> r_Virial_dpdt("Virial_dpdt", kPressureRefs);
RegisterProperty<Virial_dpdv> r_Virial_dpdv("Virial_dpdv", kPressureRefs);
RegisterProperty<Virial_Cp> r_Virial_Cp("Virial_Cp", kCpRefs);
RegisterProperty<Virial_Cv> r_Virial_Cv("Virial_Cv", kCvRefs);
RegisterProperty<Virial_JouleThomson> r_Virial_JouleThomson("Virial_JouleThomson", kJouleThomsonRefs);
RegisterProperty<Virial_SpeedOfSound> r_Virial_SpeedOfSound("Virial_SpeedOfSound", kSoundRefs);
