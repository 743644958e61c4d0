// Refits and regressions of a component's items, the erasure of values by
// status, the test record, the print-out and the descriptions of equation
// shapes and variable transforms.
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "components/ComponentCOM.h"
#include "components/ComponentInfo.h"
#include "components/Estimators.h"
#include "components/IndexedComponentInfo.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = ComponentInfo::kEmpty;
constexpr double kAtmosphere = 101.325;  // kPa
constexpr int kRefitPoints = 20;

bool IsEmpty(double v) {
    return v == kEmpty;
}

// The hold flag for the life of a scope, then the flag it replaced.
class HoldScope {
public:
    HoldScope(ComponentInfo& c, unsigned char previous) : m_c(c), m_previous(previous) { m_c.DoIgnoreMe(1); }
    ~HoldScope() { m_c.DoIgnoreMe(m_previous); }
    HoldScope(const HoldScope&) = delete;
    HoldScope& operator=(const HoldScope&) = delete;

private:
    ComponentInfo& m_c;
    unsigned char m_previous;
};

}  // namespace

// ---------------------------------------------------------------------------
// Refit to a new shape

void ComponentInfo::ChangeEquation(TDep t, EQType newShape) {
    EquationProperty* eq = GetEqObject(t);
    if (!eq) return;
    double Tmin = eq->GetTmin(), Tmax = eq->GetTmax();
    if (IsEmpty(Tmin)) Tmin = BasicGet(NormalBoilingPoint);
    if (IsEmpty(Tmax)) Tmax = BasicGet(CriticalTemperature);

    // Points of the old equation; one it cannot give does not enter the fit.
    std::vector<double> T(kRefitPoints), value(kRefitPoints), weight(kRefitPoints, 1.0),
        P(kRefitPoints, kAtmosphere);
    for (int k = 0; k < kRefitPoints; ++k) {
        const size_t s = static_cast<size_t>(k);
        T[s] = Tmin + k * (Tmax - Tmin) / (kRefitPoints - 1);
        value[s] = eq->Evaluate(T[s], kAtmosphere);
        if (IsEmpty(value[s])) weight[s] = 0.0;
    }

    eq->SetShape(newShape);
    if (newShape == Wgnr1) {
        // The Wagner form: ln(P/Pc) against T/Tc.
        eq->SetTransform(1, Xr, eq->GetXYPower(1));
        eq->SetTransform(0, LnXPr, eq->GetXYPower(0));
    }
    eq->SetDataPoints(kRefitPoints, weight.data(), T.data(), value.data(), P.data());
    const int n = eq->NumberCoef();
    std::unique_ptr<bool[]> fixed(new bool[static_cast<size_t>(n > 0 ? n : 1)]());
    std::vector<double> coef(static_cast<size_t>(n), kEmpty);
    for (int i = 0; i < n; ++i) eq->PutCoefficient(i, newShape == Wtsn1 ? 1.0 : 0.0);
    eq->FitCoefficients(fixed.get(), coef.data());

    if (Compound()) {
        SetCOMCalvexEquationProperty(t, newShape, eq->GetTmin(), eq->GetTmax(), eq->GetPmin(), eq->GetPmax(),
                                     coef.data(), n);
        if (newShape == Wgnr1) {
            std::array<double, 6> values{};
            XYShape x = Xvar, y = Xvar;
            if (GetCOMCalvexEquationPropertyShape(t, x, y, values)) {
                values[plat::XReduction] = BasicGet(CriticalTemperature);
                values[plat::XReductionConstant] = CriticalTemperature;
                values[plat::YReduction] = BasicGet(CriticalPressure);
                values[plat::YReductionConstant] = CriticalPressure;
                SetCOMCalvexEquationPropertyShape(t, Xr, LnXPr, values);
            }
        }
    }
    for (int i = 0; i < n; ++i)
        EquationPutCoef(t, i, coef[static_cast<size_t>(i)], static_cast<PropertyStatus>(StatusEstimated));
}

// ---------------------------------------------------------------------------
// Regression

unsigned char ComponentInfo::RegressProperty(PropertyId id, QuarnSimpleTable* data, unsigned char* fixed) {
    Trace(FindString("RegressingData"));
    const int n = data ? data->Count() : 0;
    auto done = [this]() -> unsigned char {
        Trace(FindString("Done"));
        return 1;
    };
    if (id < 16 || id > 86) return done();

    plat::ComponentFits& fits = plat::RegressionFits();
    IndexedComponentInfo self(this, IndexedComponentInfo::kNoIndex);
    auto missing = [this]() -> unsigned char {
        Error(EstimatorMissing);
        return 0;
    };
    // A fit that gives the empty value has failed: nothing is stored.
    auto storeConstant = [&](TInd i, double v) -> unsigned char {
        if (IsEmpty(v)) return 0;
        BasicPut(i, v, static_cast<PropertyStatus>(StatusRegressed));
        return done();
    };
    switch (static_cast<int>(id)) {
        case COSTALDCharacteristicVolume:
            if (n < 1) return 0;
            if (!fits.vchar) return missing();
            return storeConstant(COSTALDCharacteristicVolume, fits.vchar(data, &self));
        case DROMIThetaA:
        case DROMIThetaB: {
            if (n < 2) return 0;
            if (!fits.thetaAB) return missing();
            double theta[2] = {kEmpty, kEmpty};
            if (!fits.thetaAB(data, &self, theta) || IsEmpty(theta[0]) || IsEmpty(theta[1])) return 0;
            BasicPut(DROMIThetaA, theta[0], static_cast<PropertyStatus>(StatusRegressed));
            BasicPut(DROMIThetaB, theta[1], static_cast<PropertyStatus>(StatusRegressed));
            BasicPut(DROMIThetaC, 0.0, static_cast<PropertyStatus>(StatusRegressed));
            return done();
        }
        case PenelouxVolumeTranslation:
            if (!fits.peneloux) return missing();
            return storeConstant(PenelouxVolumeTranslation, fits.peneloux(data, &self));
        case CavettParameter:
            if (n < 1) return 0;
            if (!fits.cavett) return missing();
            return storeConstant(CavettParameter, fits.cavett(data, &self));
        case PRSVKappa1:
            if (!fits.kappa1) return missing();
            return storeConstant(PRSVKappa1, fits.kappa1(data, &self));
        default:
            break;
    }
    if (id < FirstEquationItem) return done();

    // An equation: its bounds come from the first and last temperature.
    const TDep t = static_cast<TDep>(id - FirstEquationItem);
    EquationProperty* eq = GetEqObject(t);
    if (!eq || n < 1) return 0;
    const double Tfirst = data->x.front(), Tlast = data->x.back();
    const unsigned char hold = m_hold;
    if (t == PRMathiasCopeman) {
        if (!fits.mathias3) return missing();
        double c[3] = {kEmpty, kEmpty, kEmpty};
        if (!fits.mathias3(data, &self, c)) return 0;
        const int nStored = std::min(eq->NumberCoef(), 3);
        for (int i = 0; i < nStored; ++i)
            if (IsEmpty(c[i])) return 0;
        {
            HoldScope held(*this, hold);
            for (int i = 0; i < nStored; ++i)
                EquationPutCoef(t, i, c[i], static_cast<PropertyStatus>(StatusRegressed));
            EquationPutTmin(t, Tfirst);
        }
    } else {
        eq->SetDataTable(*data);
        const int nCoef = eq->NumberCoef();
        std::unique_ptr<bool[]> isFixed(new bool[static_cast<size_t>(nCoef > 0 ? nCoef : 1)]());
        std::vector<double> coef(static_cast<size_t>(nCoef), kEmpty);
        for (int i = 0; i < nCoef; ++i) {
            isFixed[static_cast<size_t>(i)] = (fixed ? fixed[i] : GetFixCoeffFlag(i)) != 0;
            if (isFixed[static_cast<size_t>(i)]) coef[static_cast<size_t>(i)] = eq->GetCoefficient(i);
        }
        eq->FitCoefficients(isFixed.get(), coef.data());
        HoldScope held(*this, hold);
        for (int i = 0; i < nCoef; ++i)
            EquationPutCoef(t, i, coef[static_cast<size_t>(i)], static_cast<PropertyStatus>(StatusRegressed));
        EquationPutTmin(t, Tfirst);
    }
    // The one change message goes with the upper bound.
    Trace(FindString("UpdatingCase"));
    EquationPutTmax(t, Tlast);
    if (EquationProperty* fitted = EqSlot(t)) {
        if (!m_COMMode) fitted->SetCanCalculate(1);
        fitted->ResetExtrapolations();
    }
    return done();
}

// ---------------------------------------------------------------------------
// Erasure by status

void ComponentInfo::ErasePropsWithStatus(PropertyStatus s) {
    HoldScope held(*this, m_hold);
    for (int i = 0; i < TIndCount; ++i) {
        if (GetPropertyStatus(PropertyIdOf(static_cast<TInd>(i))) != s) continue;
        BasicPut(static_cast<TInd>(i), kEmpty, static_cast<PropertyStatus>(StatusEmpty));
        // In COM mode the put reaches the compound only: the record's status follows here.
        SetPropertyStatus(PropertyIdOf(static_cast<TInd>(i)), static_cast<PropertyStatus>(StatusEmpty));
    }
    for (int k = 0; k < TDepCount; ++k) {
        const TDep t = static_cast<TDep>(k);
        if (GetPropertyStatus(PropertyIdOf(t)) != s) continue;
        EquationPutTmin(t, kEmpty);
        EquationPutTmax(t, kEmpty);
        EquationProperty* eq = GetEqObject(t);
        const int n = eq ? eq->NumberCoef() : 0;
        for (int i = 0; i < n; ++i) EquationPutCoef(t, i, kEmpty, static_cast<PropertyStatus>(StatusEmpty));
        SetPropertyStatus(PropertyIdOf(t), static_cast<PropertyStatus>(StatusEmpty));
    }
}

// ---------------------------------------------------------------------------
// Test record and print-out

void ComponentInfo::SetTestValues() {
    const PropertyStatus estimated = static_cast<PropertyStatus>(StatusEstimated);
    BasicPut(MolecularWeight, 100.0, estimated);
    BasicPut(NormalBoilingPoint, 373.15, estimated);
    BasicPut(StdLiquidDensity, 1000.0, estimated);
    for (TInd i : {CriticalTemperature, CriticalPressure, CriticalVolume, AcentricFactor,
                   COSTALDAcentricFactor, COSTALDCharacteristicVolume, DROMIThetaA, DROMIThetaB, DipoleMoment,
                   CavettParameter, RadiusOfGyration, WilsonMolarVolume, UNIQUACVolume,
                   IdealGasGibbsFreeEnergy25, IdealGasEnthalpyFormation25, IdealGasEntropyFormation25})
        BasicPut(i, kEmpty, estimated);
    for (TDep t : {IdealGasEnthalpy, VapourPressure})
        for (int i = 0; i < 2; ++i) EquationPutCoef(t, i, kEmpty, estimated);
}

void ComponentInfo::Print() {
    const int nNames = NameGetNumber();
    for (int i = 0; i < nNames; ++i) std::printf("\n Printing Component %s", NameGet(i).c_str());
    std::printf("\n CASN = %s", CASNGet().c_str());
    std::printf("\n Formula = %s", FormulaGet().c_str());
    std::printf("\n DDB = %d DIPPR = %d PPDS = %d", DDBGet(), DIPPRGet(), PPDSGet());
    std::printf("\n Idnumber = %d", static_cast<int>(IdGet()));
    const int nGroups = GetNumberOfGroups();
    std::printf("\n UNIFAC Structure [%d]", nGroups);
    for (int i = 0; i < nGroups; ++i) std::printf(" %d %d ", GetNumberGroup(i), GetAtomicGroup(i));
    std::printf("\n Chemical Family = %d", static_cast<int>(FamilyGet()));
    for (int i = 0; i < TIndCount; ++i) {
        const char* name = TIndName(i);
        std::printf("\n %-35s %12.5e", name ? name : "", BasicGet(static_cast<TInd>(i)));
    }
    const double nbp = BasicGet(NormalBoilingPoint);
    for (int t = 0; t < TDepCount; ++t) {
        const char* name = TDepName(t);
        std::printf("\n %-35s", name ? name : "");
        std::printf("\n Property at nbp = %12.5e\n", EquationGet(static_cast<TDep>(t), nbp, kAtmosphere));
    }
    std::printf("\n\n");
}

// ---------------------------------------------------------------------------
// Descriptions

Text ComponentInfo::GetEquationShapeDescription(EQType shape) const {
    static const char* const kNotImplemented = "Y = Not Implemented";
    static const char* const kPpds10 = "Y = A + BX^0.35 + CX^(2/3) + DX + EX^(4/3)";
    static const char* const kDescriptions[EQTypeCount] = {
        "Y = A + B X + C X^2 + D X^3 + E X^4",
        "Y = A + B X + C X^2",
        "Y = A + B X + C X^2 + D ln(X^3 - E)",
        "Y = A + BX + CX^2 + DX^3 + EX^4 + FX^5",
        "Y = A + B/X + C lnX +  D X^E",
        "Y = A + B/X + ClogX + D X^E",
        "Y = A X^B /(C + D/X + E/X^2)",
        "Y = A / B^[1 + (1-X/C)^D]",
        "Y = A X^B /(C + X)",
        "Y = A + B exp(C / X^D)",
        "Y = A + X^B",
        "Y = ln(A) + ln(1-X)*[B + C X + D X^2 + E X^3]",
        "Y = A + B*[C/X sinh(C/X)]^2 + D*[E/X cosh(E/X)]^2",
        "Y = A + B/X + C/X^2 + D/X^3 + E/X^4",
        "Y = A + B/X + C lnX + D X^2 + E X^3",
        "Y = (A(1-X) + B(1-X)^1.5 + C(1-X)^3 + D(1-X)^4)/X",
        kNotImplemented,
        "Y = A + B/X + C/X^3 + D/X^8 + E/X^9",
        "Y = (AX + BX^1.5 + CX^3 + DX^6)/(1 - X)",
        kNotImplemented,
        kNotImplemented,
        kNotImplemented,
        kNotImplemented,
        "Y = A(1 + BX^(1/3) + CX^(2/3) + DX)",
        "Y = (1000)(E) exp(AX^(1/3) + BX^(4/3))",
        kPpds10,
        kNotImplemented,
        "Y = R(AX + BX^2 + CX^3 +DX^6 + EX^18)",
        "Y = AX^B(1 + CX)",
        "Y = R(A/X + B +CX + DX^2 + EX^3 + FX^4)",
        "Y = (AX + BX^1.5 + CX^2.5 +DX^5)/(1 - X)",
        "Y = 1/(B(C + DX)^(1 + X^(2/7)))",
        "Y = exp(A + B/(C+X) + DlnX + EX^F)",
        "",
        "",
        "Y = A^2/X + B - 2ACX - ADX^2 - C^2X^3/3 - CDX^4/2 - D^2X^5/5",
        "Y = AX + BC(1/tanh(C/X)) - DE*tanh(E/X) + F",
        kPpds10,
        kNotImplemented};
    return shape >= 0 && shape < EQTypeCount ? Text(kDescriptions[shape]) : Text();
}

Text ComponentInfo::GetXYEquationShapeDescription(XYShape shape, unsigned char isX) {
    const int xy = isX ? 1 : 0;
    const TDep shown = static_cast<TDep>(m_selectedTDep);
    double power = 1.0;
    if (m_COMMode) {
        XYShape x = Xvar, y = Xvar;
        std::array<double, 6> values{};
        if (GetCOMCalvexEquationPropertyShape(shown, x, y, values))
            power = values[xy ? plat::XPowerValue : plat::YPowerValue];
    } else if (const EquationProperty* eq = EqSlot(shown)) {
        power = eq->GetXYPower(xy);
    }
    return MathXYShape::Description(shape, isX ? 'T' : 'y', power);
}
