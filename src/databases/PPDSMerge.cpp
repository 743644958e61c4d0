// The merge of the PPDS bank into the older simulator's user bank
// ("PUREUSER.IDX" / "PUREUSER.DAT"): per PPDS entry a 240-byte record with
// single-precision constants, an extended Antoine vapour pressure and an
// ideal-gas enthalpy polynomial fitted to the PPDS equations, the Cavett
// parameter, the COSTALD characteristic volume, the corresponding-states
// viscosity parameters and up to ten UNIFAC groups.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "components/ComponentStore.h"
#include "components/EquationProperty.h"
#include "databases/PPDSComponentInfo.h"
#include "databases/PPDSConverter.h"
#include "models/correlations/Theta.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"

namespace plat {
namespace {

constexpr double kEmpty = -32767.0;
constexpr float kEmptyF = -32767.0f;
constexpr int32_t kEmptyInt = -32767;
constexpr int32_t kUserBankHeader = -10003;
constexpr int32_t kLastNewNumber = 10000;
constexpr int kPoints = 20;
// Liquid-density and characteristic-volume reference temperatures, K.
constexpr double kDensityT = 288.71;
constexpr double kVstarT = 288.15;
constexpr double kViscosityPressure = 101.325;  // kPa

// The empty mark is compared exactly, so a value computed from it, such as -32767 scaled by 1000,
// no longer reads as empty. Test a value before doing arithmetic with it.
bool IsEmpty(double v) {
    return v == kEmpty;
}

// A value in single precision; empty when it is empty or does not fit.
float F(double v) {
    // The limit lies just below the largest single-precision value, about 3.4e38. Converting a
    // double beyond that range is undefined in C++, so such a value becomes empty instead, as do
    // NaN and infinity.
    if (IsEmpty(v) || !std::isfinite(v) || std::fabs(v) > 3.0e38) return kEmptyF;
    return static_cast<float>(v);
}

bool Present(float v) {
    return v != kEmptyF;
}

// The order is the file layout: MergeUserBank writes the array from front to back, so moving a
// name moves its field in the bank. cUnused is not assigned here and goes out as the empty mark.
enum Constant : int {
    cTc,
    cPc,
    cVc,
    cOmega,
    cMW,
    cTb,
    cLiquidDensity,
    cHf,
    cUnused,
    cHcomb,
    cOmegaS,
    cVstar,
    cViscA,
    cViscB,
    cDipole
};
// The first three values are written before the group bytes and the last three after them, so the
// order here fixes positions on both sides of the groups.
enum Tail : int { tUpper, tLower, tCavett, tUnused1, tUnused2, tRg };

// Writes the low n bytes, lowest first, whatever the byte order of the machine. Negative numbers
// are cast to unsigned by the callers: the header -10003 is 0xFFFFD8ED and goes out as ED D8 FF
// FF. n may be at most 4.
void PutBytes(std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void PutF32(std::string& s, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    PutBytes(s, u, 4);
}
void PutF64(std::string& s, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) s.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

// The text up to (not including) the first stop character, at most n
// characters, padded with blanks to n.
void CopyPadded(char* out, const std::string& s, size_t n, const char* stopAt) {
    size_t end = std::min(s.size(), n);
    if (stopAt) {
        const size_t stop = s.find(stopAt);
        if (stop != std::string::npos) end = std::min(end, stop);
    }
    std::memset(out, ' ', n);
    std::memcpy(out, s.data(), end);
    out[n] = '\0';
}

// Families outside 0, 1 and 3 to 13 share bit 2 with family 2, so 3 gives 8 and 40 gives 4. The
// range test also keeps the shift within the two bytes MergeUserBank writes, the highest bit being
// 13.
uint32_t FamilyBit(int family) {
    if (family == 0 || family == 1 || (family >= 3 && family <= 13)) return 1u << family;
    return 1u << 2;
}

// Twenty temperatures from Tlow with the given step and the property there;
// false when a point cannot be evaluated.
bool Sample(const PPDSBankRecord& rec, int code, double Tlow, double step, double* T, double* y,
            double divisor = 1.0) {
    for (int k = 0; k < kPoints; ++k) {
        T[k] = Tlow + k * step;
        const double v = PPDSPropertyValue(code, T[k], rec);
        // -3.0 is the failure mark of PPDSPropertyValue and must be tested before the division,
        // which would turn it into an ordinary number. On failure T and y are partly filled, so
        // callers drop them.
        if (v == -3.0 || !std::isfinite(v)) return false;
        y[k] = v / divisor;
    }
    return true;
}

}  // namespace

// Text starts blank and numbers start empty, so a quantity that neither the own databank nor PPDS
// supplies is written as missing rather than as zero.
UserBankRecord::UserBankRecord() {
    std::memset(name, ' ', 20);
    std::memset(shortName, ' ', 12);
    std::memset(formula, ' ', 13);
    std::fill(std::begin(constants), std::end(constants), kEmptyF);
    std::fill(std::begin(coefficients), std::end(coefficients), kEmpty);
    std::fill(std::begin(tail), std::end(tail), kEmptyF);
}

// Solves x = g(x), where g is the enthalpy equation rearranged for the parameter and y itself
// depends on x. The start is 0.27 and g(0.27). For Tr above 1 the power has a negative base and
// normally gives NaN, which ends in the empty mark.
double PPDSCavettParameter(double Tr, double h) {
    // y and g of the converter's Cavett equation at x.
    auto g = [&](double x) {
        const double y = std::pow(
            1.0 - Tr, 1.0 - (8.9994977 + x * (-78.472151 + x * (212.61128 - 143.59393 * x))) * (Tr - 0.1));
        return (h - y * (-270.43935 + x * (4944.9795 + x * (-23612.567 + 34152.87 * x))) + 67.022001) /
               (644.81654 + x * (-1613.1584 + 844.13728 * x));
    };
    double xPrev = 0.27, gPrev = g(xPrev);
    if (!std::isfinite(gPrev)) return kEmpty;
    double x = gPrev;
    for (int step = 0; step < 100; ++step) {
        const double gx = g(x);
        if (!std::isfinite(gx)) return kEmpty;
        // The gap is measured against the sum of both values: near x = 0.25 a difference below
        // about 5e-8 is accepted.
        if (std::fabs((gx - x) / (x + gx)) < 1e-7) return gx;
        // Secant acceleration of the fixed point x = g(x).
        const double d = (xPrev - x) + gx - gPrev;
        // The next x is where the line through the last two points (x, g) crosses y = x. From
        // (0.27, 0.30) and (0.30, 0.31), d is -0.02 and the crossing 0.315. When d is nearly zero
        // the line runs parallel to y = x and gives no usable crossing, so the search ends empty.
        if (std::fabs(d) <= 1e-8) return kEmpty;
        const double xNext = (xPrev * gx - gPrev * x) / d;
        xPrev = x;
        gPrev = gx;
        x = xNext;
    }
    ErrorMsg("PPDSCavettNotConverged");
    return kEmpty;
}

// Finds the number in comp.idx, seeks to its record in comp.dat and copies that record into out.
// The record is read into r first, so out stays untouched whenever false is returned.
bool PPDSConverter::PrefillFromOwnDatabase(int32_t number, UserBankRecord& out) const {
    std::string idx;
    if (!ReadWholeFile(Path("comp.idx"), idx) || idx.size() < 12) return false;
    int32_t position = -1;
    // Entries are 12 bytes long after a 12-byte header; the number and the position are the first
    // two integers. The bound skips an incomplete entry at the end, and the first match wins.
    for (size_t at = 12; at + 12 <= idx.size(); at += 12) {
        int32_t n, p;
        std::memcpy(&n, idx.data() + at, 4);
        std::memcpy(&p, idx.data() + at + 4, 4);
        if (n == number) {
            position = p;
            break;
        }
    }
    if (position < 0) return false;
    const std::string path = ResolveExisting(Path("comp.dat"));
    if (path.empty()) return false;
    BinaryFile file{Text(), Text(path)};
    if (!file.Open(0) || !file.SeekTo(position)) return false;
    ComponentRecord r;
    if (!ReadComponentBankRecord(file, nullptr, r)) return false;

    if (!r.names.empty()) CopyPadded(out.name, r.names[0].str(), 20, nullptr);
    if (r.names.size() > 1) CopyPadded(out.shortName, r.names[1].str(), 12, nullptr);
    CopyPadded(out.formula, r.formula.str(), 13, nullptr);
    out.family |= FamilyBit(r.family);
    out.flags = static_cast<uint32_t>(r.availability);
    out.secondNumber = r.menuPosition;
    using namespace FenwixEnums;
    // Passing through F turns empty or unrepresentable databank values into the single-precision
    // empty mark. Plain assignment is enough because out is freshly built at this point.
    auto take = [&](TInd t) { return F(r.constants[static_cast<size_t>(t)]); };
    out.constants[cMW] = take(MolecularWeight);
    out.constants[cTb] = take(NormalBoilingPoint);
    out.constants[cLiquidDensity] = take(StdLiquidDensity);
    out.constants[cTc] = take(CriticalTemperature);
    out.constants[cPc] = take(CriticalPressure);
    out.constants[cVc] = take(CriticalVolume);
    out.constants[cOmega] = take(AcentricFactor);
    out.constants[cOmegaS] = take(COSTALDAcentricFactor);
    out.constants[cVstar] = take(COSTALDCharacteristicVolume);
    out.constants[cViscA] = take(DROMIThetaA);
    out.constants[cViscB] = take(DROMIThetaB);
    out.constants[cDipole] = take(DipoleMoment);
    out.tail[tCavett] = take(CavettParameter);
    out.tail[tRg] = take(RadiusOfGyration);
    out.constants[cHf] = take(IdealGasEnthalpyFormation25);
    out.constants[cHcomb] = take(IdealGasCombustion25);
    std::memset(out.groups, 0, sizeof out.groups);
    for (size_t i = 0; i < r.groups.size() && i < 10; ++i) {
        out.groups[2 * i] = static_cast<uint8_t>(r.groups[i][0] & 0xff);
        out.groups[2 * i + 1] = static_cast<uint8_t>(r.groups[i][1] & 0xff);
    }
    // The record holds six vapour-pressure and seven enthalpy coefficients.
    if (const EquationProperty* vp = r.equations[VapourPressure]) {
        // Both equations share one array: enthalpy has indices 0 to 6 and vapour pressure 7 to 12.
        // Coefficients the equation lacks stay empty.
        for (int i = 0; i < 6 && i < vp->NumberCoef(); ++i) out.coefficients[7 + i] = vp->GetCoefficient(i);
        out.tail[tLower] = F(vp->GetTmin());
        out.tail[tUpper] = F(vp->GetTmax());
    }
    if (const EquationProperty* h = r.equations[IdealGasEnthalpy])
        for (int i = 0; i < 7 && i < h->NumberCoef(); ++i) out.coefficients[i] = h->GetCoefficient(i);
    return true;
}

// Returning early keeps the vapour pressure taken over by PrefillFromOwnDatabase, or the empty
// marks if there was none. The stored lower limit is the clamped Tlow, so it is at least 1 K.
void PPDSConverter::FitUserVapourPressure(const PPDSBankRecord& rec, UserBankRecord& out) const {
    const PPDSBankRecord::EquationItem& b = rec.blocks[PPDSBankRecord::bPSat];
    if (IsEmpty(b.Tmax)) return;
    const double Tlow = std::max(1.0, IsEmpty(b.Tmin) ? 1.0 : b.Tmin);
    // With limits of 200 and 411 K the step is (411 - 1 - 200) / 21 = 10 K, and the twenty points
    // run from 200 to 390 K. A range of 1 K or less gives no positive step and no fit.
    const double step = (b.Tmax - 1.0 - Tlow) / 21.0;
    double T[kPoints], P[kPoints];
    std::vector<double> a;
    if (!(step > 0.0) || !Sample(rec, PPDSVapourPressure, Tlow, step, T, P) ||
        !PPDSLeastSquares(T, P, kPoints, 2, 3, a))
        return;
    // ln P = A + B/(T + C) + D ln T + E T^F with C = 0 and F = 2.
    const double coef[6] = {a[0], a[1], 0.0, a[2], a[3], 2.0};
    for (int i = 0; i < 6; ++i) out.coefficients[7 + i] = coef[i];
    out.tail[tUpper] = F(b.Tmax);
    out.tail[tLower] = F(Tlow);
}

// The critical constants come from out, not rec, so databank values serve where PPDS has none.
// This needs the constants to be in place before the call.
void PPDSConverter::UserCavett(const PPDSBankRecord& rec, UserBankRecord& out) const {
    const double Tb = rec.Value(PPDSBankRecord::sTBoil);
    const double dH = IsEmpty(Tb) ? -3.0 : PPDSPropertyValue(PPDSHeatOfVaporisation, Tb, rec);
    const float Tc = out.constants[cTc], Pc = out.constants[cPc], Vc = out.constants[cVc];
    if (dH == -3.0) {
        // Without a heat of vaporisation: the critical compressibility.
        if (Present(Tc) && Present(Pc) && Present(Vc) && Tc > 0.0f)
            out.tail[tCavett] = F(static_cast<double>(Pc) * Vc / kPPDSGasConstant / Tc);
        return;
    }
    if (!Present(Tc) || !(Tc > 0.0f)) return;
    out.tail[tCavett] = F(PPDSCavettParameter(Tb / Tc, dH / Tc / 4.1868));
}

void PPDSConverter::FitUserEnthalpy(const PPDSBankRecord& rec, UserBankRecord& out) const {
    // Set before the checks, so the last coefficient is 1.0 even when no curve can be fitted and
    // the others keep their earlier values.
    out.coefficients[6] = 1.0;
    const PPDSBankRecord::EquationItem& b = rec.blocks[PPDSBankRecord::bCp0G];
    const double MW = rec.Value(PPDSBankRecord::sMolWt);
    if (IsEmpty(b.Tmax) || IsEmpty(MW) || MW <= 0.0) return;
    const double Tlow = std::max(1.0, IsEmpty(b.Tmin) ? 1.0 : b.Tmin);
    const double step = (b.Tmax - 1.0 - Tlow) / 21.0;
    double T[kPoints], cp[kPoints];
    std::vector<double> a;
    if (!(step > 0.0) || !Sample(rec, PPDSIdealGasCp, Tlow, step, T, cp, MW) ||
        !PPDSLeastSquares(T, cp, kPoints, 1, 4, a))
        return;
    // H = H0 + H1 T + ... + H5 T^5, the integral of the fitted Cp (per mass).
    out.coefficients[0] = 0.0;
    // Integrating a T^k divides its coefficient by k + 1: a Cp of 2 + 0.004 T gives H1 = 2 and H2
    // = 0.002. Sample has already divided by the molecular weight, so nothing more is needed for
    // the mass basis.
    for (int k = 0; k < 5; ++k) out.coefficients[1 + k] = a[static_cast<size_t>(k)] / (k + 1);
}

// Finds the V* with which the COSTALD equation reproduces one PPDS liquid density, at 288.15 K or
// else at the boiling point. Without a density, or too near the critical temperature, the critical
// volume stands in. If a needed constant is missing, V* is left as it was.
void PPDSConverter::UserCharacteristicVolume(const PPDSBankRecord& rec, UserBankRecord& out) const {
    const PPDSBankRecord::EquationItem& b = rec.blocks[PPDSBankRecord::bRholiq];
    const double Tb = rec.Value(PPDSBankRecord::sTBoil);
    const bool inRange =
        !IsEmpty(b.Tmin) && !IsEmpty(b.Tmax) && b.Tmin <= kVstarT && b.Tmax >= kVstarT + 0.01;
    const double T = inRange ? kVstarT : Tb;
    const double rho = IsEmpty(T) ? -3.0 : PPDSPropertyValue(PPDSLiquidDensity, T, rec);
    // The negated comparison also catches NaN, which would pass a test for rho <= 0.
    if (rho == -3.0 || !(rho > 0.0)) {
        out.constants[cVstar] = out.constants[cVc];
        return;
    }
    const float* c = out.constants;
    if (!Present(c[cTc]) || !Present(c[cPc]) || !Present(c[cVc]) || !Present(c[cOmega]) || !Present(c[cMW]) ||
        !Present(c[cTb]))
        return;
    if (!Present(out.constants[cOmegaS])) out.constants[cOmegaS] = out.constants[cOmega];
    const double wS = out.constants[cOmegaS];
    const double Tc = c[cTc], Pc = c[cPc];
    const double Tr = T / Tc;
    if (Tr >= 0.99999) {
        out.constants[cVstar] = out.constants[cVc];
        return;
    }
    double V0 = 0.0, Vd = 0.0;
    PPDSCostaldTerms(Tr, V0, Vd);
    const double rhoM = rho / c[cMW];  // kmol/m3
    double Vstar = 8.31432 * Tc / (3.41 + 1.28 * wS) / Pc / 101.325;
    // rho_c is inversely proportional to V*, so one rescaling lands on the
    // measured density; the loop guards the rounding.
    for (int i = 0; i < 100; ++i) {
        const double rhoC = 1.0 / (V0 * Vstar * (1.0 - wS * Vd));
        if (!std::isfinite(rhoC)) return;
        if (std::fabs(rhoC - rhoM) <= 0.01) break;
        // For a measured 10 kmol/m3 and a computed 12.5, V* grows by 1.25 and the next density is
        // 10. The tolerance of 0.01 is absolute, in kmol/m3.
        Vstar *= rhoC / rhoM;
    }
    out.constants[cVstar] = F(Vstar);
}

// Must run after UserCharacteristicVolume, because the fit takes V* from the record. The early
// returns leave viscosity parameters from the own databank in place.
void PPDSConverter::UserViscosity(const PPDSBankRecord& rec, UserBankRecord& out) const {
    const PPDSBankRecord::EquationItem& b = rec.blocks[PPDSBankRecord::bEtaLq];
    if (IsEmpty(b.Tmin) || IsEmpty(b.Tmax)) return;
    const double step = (b.Tmax - 2.0 - b.Tmin) / 21.0;
    double T[kPoints], eta[kPoints];
    if (!(step > 0.0) || !Sample(rec, PPDSLiquidViscosity, b.Tmin - 1.0, step, T, eta)) return;
    for (double v : eta)
        if (v > 10000.0) return;
    const float* c = out.constants;
    if (!Present(c[cMW]) || !Present(c[cTc]) || !Present(c[cPc]) || !Present(c[cVc]) || !Present(c[cOmega]) ||
        !Present(c[cVstar]))
        return;
    const double wS = Present(c[cOmegaS]) ? c[cOmegaS] : c[cOmega];
    double thetaA = kEmpty, thetaB = kEmpty;
    // Ely-Hanley corresponding states with methane as the reference fluid
    // (the library's theta fit), at the reference pressure.
    FitThetaAB(ViscosityReferenceTable().data(), kViscosityPressure, c[cMW], c[cTc], c[cPc], c[cVc], kPoints,
               T, eta, c[cVstar], wS, thetaA, thetaB, c[cOmega]);
    // The two parameters belong to one fit, so one non-finite value empties both; a mixed pair
    // would describe no fitted curve.
    if (!std::isfinite(thetaA) || !std::isfinite(thetaB)) {
        out.constants[cViscA] = out.constants[cViscB] = kEmptyF;
        return;
    }
    out.constants[cViscA] = F(thetaA);
    out.constants[cViscB] = F(thetaB);
}

// Fills the record in layers: empty marks, then the own databank for a cross-referenced component,
// then the PPDS values, then the quantities derived from the result. Returns -3 when the entry
// cannot be loaded or the new numbers are used up.
int PPDSConverter::BuildUserRecord(int entry, UserBankRecord& out) {
    out = UserBankRecord();
    PPDSBankRecord rec;
    if (!LoadRecord(entry, rec)) return -3;
    const int32_t known = CrossReferencedNumber(entry);
    if (known != kEmptyInt) {
        out.number = known;
        // The result is not needed: when the prefill fails, out is still empty and the PPDS values
        // fill what they can.
        PrefillFromOwnDatabase(known, out);
    } else {
        if (m_lastUserNumber >= kLastNewNumber) return -3;
        out.number = ++m_lastUserNumber;
    }

    // Name: up to the first double blank, blanks and commas as '_'.
    std::string name = rec.name.substr(0, rec.name.find("  "));
    if (name.size() > 20) name.resize(20);
    for (char& ch : name)
        if (ch == ' ' || ch == ',') ch = '_';
    CopyPadded(out.name, name, 20, nullptr);
    CopyPadded(out.shortName, name, 12, " ");
    CopyPadded(out.formula, rec.formula, 13, " ");

    // Groups of the group file's entry of this record; PPDS groups without a
    // UNIFAC subgroup of the library are left out.
    if (const PPDSGroupSlot* slot = GroupSlotOf(rec.recordNumber); slot && slot->ids[0] >= 1) {
        std::memset(out.groups, 0, sizeof out.groups);
        int k = 0;
        for (int i = 0; i < 10 && slot->ids[i] >= 1; ++i) {
            const int group = PPDSGroupNumber(slot->ids[i]);
            // k advances only for groups that are kept, so a skipped one leaves no gap: if the
            // second of three has no subgroup, the third lands in pair 1.
            if (group == kEmptyInt) continue;
            out.groups[2 * k] = static_cast<uint8_t>(slot->counts[i] & 0xff);
            out.groups[2 * k + 1] = static_cast<uint8_t>(group & 0xff);
            ++k;
        }
    }

    using R = PPDSBankRecord;
    // An empty PPDS value leaves the field alone, which keeps the databank value. The test comes
    // before the factor, since a scaled empty mark would pass as data. A critical pressure of
    // 4.6e6 is stored as 4600.
    auto put = [&](float& field, double v, double factor = 1.0) {
        if (!IsEmpty(v)) field = F(v * factor);
    };
    put(out.constants[cTc], rec.Value(R::sTCrit));
    put(out.constants[cPc], rec.Value(R::sPCrit), 1e-3);
    put(out.constants[cVc], rec.Value(R::sVCrit), 1e3);
    put(out.constants[cOmega], rec.Value(R::sOmega));
    put(out.constants[cOmegaS], rec.Value(R::sOmega));
    put(out.constants[cMW], rec.Value(R::sMolWt));
    put(out.constants[cTb], rec.Value(R::sTBoil));
    put(out.constants[cHf], rec.Value(R::sHfVap));
    put(out.tail[tRg], rec.Value(R::sRadGr));
    put(out.constants[cDipole], rec.Value(R::sDipole));

    // Liquid density at 288.71 K inside the equation's range, else at Tb.
    const R::EquationItem& rho = rec.blocks[R::bRholiq];
    const bool inside = Present(out.constants[cTc]) && !IsEmpty(rho.Tmin) && !IsEmpty(rho.Tmax) &&
                        rho.Tmin < kDensityT && kDensityT < rho.Tmax;
    const double Td = inside ? kDensityT : rec.Value(R::sTBoil);
    if (!IsEmpty(Td)) {
        const double d = PPDSPropertyValue(PPDSLiquidDensity, Td, rec);
        if (d != -3.0) out.constants[cLiquidDensity] = F(d);
    }

    // The order matters: the Cavett and volume steps read the constants put in above, and the
    // viscosity step reads the V* found just before it.
    FitUserVapourPressure(rec, out);
    UserCavett(rec, out);
    FitUserEnthalpy(rec, out);
    UserCharacteristicVolume(rec, out);
    UserViscosity(rec, out);
    return 0;
}

// Leaves an existing bank alone: if either file is present, nothing is built and 0 is returned.
// Otherwise header-only files are written first, so an unwritable folder shows before the records
// are computed.
int PPDSConverter::MergeUserBank() {
    if (!ResolveExisting(Path("PUREUSER.IDX")).empty() || !ResolveExisting(Path("PUREUSER.DAT")).empty())
        return 0;
    std::string idx, dat;
    PutBytes(idx, static_cast<uint32_t>(kUserBankHeader), 4);
    PutBytes(dat, static_cast<uint32_t>(kUserBankHeader), 4);
    if (!WriteWholeFile(Path("PUREUSER.IDX"), idx) || !WriteWholeFile(Path("PUREUSER.DAT"), dat)) return -3;
    LoadIndexTable();
    // Numbers are raised before use, so the first new component gets 3501, the number at which the
    // table bank starts its new ones too.
    m_lastUserNumber = 3500;

    int result = 0;
    for (int i = 0; i < static_cast<int>(m_index.size()); ++i) {
        UserBankRecord r;
        if (BuildUserRecord(i, r) != 0) {
            result = -3;
            break;
        }
        // Index entries are 20 + 4 + 2 + 2 = 28 bytes and follow the order of the data records.
        // Entry k, from 0, therefore belongs to the record at 4 + 240 k; the third one starts at
        // byte 484.
        idx.append(r.name, 20);
        PutBytes(idx, r.flags, 4);
        PutBytes(idx, static_cast<uint32_t>(r.secondNumber), 2);
        PutBytes(idx, static_cast<uint32_t>(r.number), 2);

        // The short name and the formula go out with their terminators, 13 and 14 bytes. With 15
        // constants and 13 coefficients the record is 13 + 1 + 2 + 2 + 60 + 104 + 12 + 20 + 12 +
        // 14 = 240 bytes.
        dat.append(r.shortName, 13);
        dat.push_back(' ');
        PutBytes(dat, static_cast<uint32_t>(r.number), 2);
        PutBytes(dat, r.family, 2);
        for (float v : r.constants) PutF32(dat, v);
        for (double v : r.coefficients) PutF64(dat, v);
        for (int k = 0; k < 3; ++k) PutF32(dat, r.tail[k]);
        dat.append(reinterpret_cast<const char*>(r.groups), 20);
        for (int k = 3; k < 6; ++k) PutF32(dat, r.tail[k]);
        dat.append(r.formula, 14);
    }
    // The records built so far stay, also when a record failed.
    if (!WriteWholeFile(Path("PUREUSER.IDX"), idx) || !WriteWholeFile(Path("PUREUSER.DAT"), dat)) return -3;
    if (result != 0) return result;

    std::string xref;
    // The old cross-reference is copied aside before it is replaced. This point is reached only
    // when each record was built and both bank files were written.
    if (ReadWholeFile(Path("ppdsx.dat"), xref)) WriteWholeFile(Path("ppdsx.bak"), xref);
    std::string rewritten;
    for (const PPDSCrossReference& x : m_xref) {
        PutBytes(rewritten, static_cast<uint32_t>(x.nelId), 2);
        PutBytes(rewritten, static_cast<uint32_t>(x.number), 2);
    }
    // One more two-byte value closes the list of four-byte pairs, so three pairs make a file of 14
    // bytes.
    PutBytes(rewritten, static_cast<uint32_t>(-32747), 2);
    WriteWholeFile(Path("ppdsx.dat"), rewritten);
    return 0;
}

}  // namespace plat
