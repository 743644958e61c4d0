// Property values of a binary PPDS record (the converter's bank, see
// PPDSConverter.h), twenty-point least-squares fits, and the Lee-Kesler and
// COSTALD correlations that the merge into the older simulator's user bank
// and the equation table bank use.
//
// Units of the results: T in K, P in kPa, heat capacities kJ/(kmol K),
// heat of vaporisation kJ/kmol, liquid density kg/m3, viscosities mPa s,
// thermal conductivities W/(m K), surface tension mN/m.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The gas constant of the library, kJ/(kmol K).
constexpr double kPPDSGasConstant = 8.31432;

// One record of the binary PPDS bank ("ppds.dat" with its "ppds.idx"
// entry). Empty numbers are -32767 / -32767.0.
struct PPDSBankRecord {
    static constexpr int kScalarCount = 25;
    static constexpr int kBlockCount = 12;
    static constexpr int kCoefficients = 10;

    enum Scalar : int {
        sMolWt,
        sTCrit,
        sPCrit,
        sVCrit,
        sRhoCr,
        sTTrpt,
        sPTrpt,
        sTMelt,
        sTBoil,
        sHfLiq,
        sHfVap,
        sTFlsh,
        sTAuto,
        sLFlsh,
        sUFlsh,
        sSolpar,
        sOmega,
        sHomAf,
        sDipole,
        sRadGr,
        sHv25c,
        sSv25c,
        sParach,
        sH0Int,
        sS0Int
    };
    enum Block : int {
        bCpLiq,
        bRholiq,
        bLamLq,
        bEtaLq,
        bCp0G,
        bLam0G,
        bEta0G,
        bPSat,
        bDelH,
        bSurten,
        bHLiq,
        bSLiq
    };

    struct ScalarItem {
        double value = -32767.0;
        std::string code;  // 8 characters
        int32_t codeNumber = -32767;
    };
    struct EquationItem {
        std::string code;  // 8 characters, always blank
        int32_t codeNumber = -32767;
        int32_t form = -32767;
        double Tmin = -32767.0;
        double Tmax = -32767.0;
        double c[kCoefficients] = {-32767.0, -32767.0, -32767.0, -32767.0, -32767.0,
                                   -32767.0, -32767.0, -32767.0, -32767.0, -32767.0};
    };

    std::string name, cas, formula;              // 72, 16, 20 characters
    std::string nameCode, casCode, formulaCode;  // 8 characters each
    std::string headerCode1, headerCode2;        // 8 characters each
    int32_t recordNumber = -32767;
    int32_t nameCodeNumber = -32767, casCodeNumber = -32767, formulaCodeNumber = -32767;
    int32_t nelId = -32767, classValue = -32767, polarity = -32767;
    std::string nelIdCode, classCode, polarityCode;
    int32_t nelIdCodeNumber = -32767, classCodeNumber = -32767, polarityCodeNumber = -32767;
    ScalarItem scalars[kScalarCount];
    EquationItem blocks[kBlockCount];

    double Value(int s) const { return scalars[s].value; }
};

namespace plat {

// Property codes of PPDSPropertyValue.
enum PPDSProperty : int {
    PPDSLiquidCp = 31,
    PPDSLiquidDensity = 32,
    PPDSLiquidConductivity = 33,
    PPDSLiquidViscosity = 34,
    PPDSIdealGasCp = 35,
    PPDSGasConductivity = 36,
    PPDSGasViscosity = 37,
    PPDSVapourPressure = 38,
    PPDSHeatOfVaporisation = 39,
    PPDSSurfaceTension = 40
};

// The value of one PPDS equation of the record at T, in the units above.
// Inside the block's limits (a limit itself included) the equation is
// evaluated as the PPDS form defines it; below the lower limit the vapour
// pressure continues with the slope of ln P against 1/Tr at the limit,
// every other property linearly from the limit (at least 1e-30).
// -3.0 when the code is outside 31-40, the block's form is not supported,
// a constant the form needs is missing or the value is not finite.
double PPDSPropertyValue(int code, double T, const PPDSBankRecord& record);

// One engine form (the forms the converter selects: 18, 24-29, 31-33, 35,
// 37-40) at the transformed variable x with coefficients c[0..5]; M is the
// molar mass that form 29 needs. NaN for another form.
double PPDSEngineForm(int form, double x, const double* c, double M = 0.0);

// Least-squares fit of y(T) at n points, by the normal equations and
// Gaussian elimination with partial pivoting. Forms:
//   1   y = a0 + a1 T + ... + aN T^N                   (a0..aN)
//   2   ln y = a0 + a1/T + a2 ln T + a3 T^2 (N terms after a0)
//   10  ln y = a0 + a1 L + ... + aN L^N, L = ln(1 - T) (exp(a0), a1..aN)
//   18  ln y = a0 + a1/T + ... + aN/T^N                (a0..aN)
// N is the number of terms after a0, 1 to 19. False (coefficients
// untouched) for another form, too few points, a point outside a form's
// domain or a singular system.
[[nodiscard]] bool PPDSLeastSquares(const double* T, const double* y, int n, int form, int terms,
                                    std::vector<double>& coefficients);

// COSTALD saturated volume terms V0 and Vd at Tr (the library's COSTALD
// functions; the Lee-Kesler reduced vapour pressure is
// plat::LeeKeslerReducedPressure of models/correlations/COSTALD.h).
void PPDSCostaldTerms(double Tr, double& V0, double& Vd);
// COSTALD liquid molar density (kmol/m3) at T (K) and P (kPa) with the
// compressed-liquid factor over the Lee-Kesler vapour pressure; Tr is
// held within 0.251 to 0.9999. Vstar in m3/kmol, Pc in kPa.
double PPDSCostaldDensity(double T, double P, double Tc, double Pc, double Vstar, double wS, double w);

}  // namespace plat
