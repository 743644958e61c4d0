// The local accessors of a component's equations: shapes and transforms
// with their description texts, the refit to a new shape, equations made
// from arguments or deleted, the erasure of values by status, the test
// record and the print-out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/EquationShapes.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

PropertyStatus Status(int s) {
    return static_cast<PropertyStatus>(s);
}

// Counts the change messages a component sends.
class Receiver : public INotificationReceiver {
public:
    explicit Receiver(ComponentInfo& c) : m_c(c) {
        c.AddNotificationReceiver(this);
        c.AddValidMessage(this, 81);
    }
    ~Receiver() { m_c.RemoveNotificationReceiver(this); }
    void NotifyChange(ChangeWhat, const char*, void*) override { ++count; }
    int count = 0;

private:
    ComponentInfo& m_c;
};

// n-hexane's vapour pressure, DIPPR equation 101 (Perry's Chemical
// Engineers' Handbook, 8th ed., Table 2-8), converted from Pa to kPa.
std::unique_ptr<ComponentInfo> Hexane() {
    auto c = std::make_unique<ComponentInfo>(nullptr, Text());
    c->SetToEmpty();
    c->BasicPut(NormalBoilingPoint, 341.88, Status(6));
    c->BasicPut(CriticalTemperature, 507.6, Status(6));
    c->BasicPut(CriticalPressure, 3025.0, Status(6));
    const double vp[6] = {104.65 - std::log(1000.0), -6995.5, 0.0, -12.702, 1.2381e-5, 2.0};
    c->CreateEqObject(VapourPressure, Anto3, Xvar, LnX, ExtrapMethodNone, ExtrapMethodNone, 6, 1.0, 1.0,
                      177.83, 507.6, vp);
    return c;
}

// A description with %c replaced by the letter and "%.2f" by the power.
std::string Expand(std::string form, char letter, const char* power) {
    for (size_t p; (p = form.find("%c")) != std::string::npos;) form.replace(p, 2, 1, letter);
    for (size_t p; (p = form.find("%.2f")) != std::string::npos;) form.replace(p, 4, power);
    return form;
}

class ComponentAccessTest : public ::testing::Test {
protected:
    void SetUp() override { plat::HostLog().Clear(); }
};

TEST_F(ComponentAccessTest, ShapeDescriptionsAreTheTableTexts) {
    const char* const ni = "Y = Not Implemented";
    const char* const expected[40] = {"Y = A + B X + C X^2 + D X^3 + E X^4",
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
                                      ni,
                                      "Y = A + B/X + C/X^3 + D/X^8 + E/X^9",
                                      "Y = (AX + BX^1.5 + CX^3 + DX^6)/(1 - X)",
                                      ni,
                                      ni,
                                      ni,
                                      ni,
                                      "Y = A(1 + BX^(1/3) + CX^(2/3) + DX)",
                                      "Y = (1000)(E) exp(AX^(1/3) + BX^(4/3))",
                                      "Y = A + BX^0.35 + CX^(2/3) + DX + EX^(4/3)",
                                      ni,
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
                                      "Y = A + BX^0.35 + CX^(2/3) + DX + EX^(4/3)",
                                      ni,
                                      ""};
    ComponentInfo c(nullptr, Text());
    for (int code = 0; code < 40; ++code)
        EXPECT_EQ(c.GetEquationShapeDescription(static_cast<EQType>(code)).str(), expected[code]) << code;
    EXPECT_EQ(c.GetEquationShapeDescription(static_cast<EQType>(1000)).str(), "");
    // The PPDS Rackett density the host shows is the one its shape computes:
    // 1/(B (C + D X)^(1 + X^(2/7))), the exponent positive.
    const std::vector<double> coef{0.0, 0.2, 0.27, 0.01};
    auto ppds17 = EquationShape::Make(Ppds17, 4, &coef);
    ASSERT_TRUE(ppds17);
    EXPECT_EQ(c.GetEquationShapeDescription(Ppds17), ppds17->FormulaText());
    const double x = 0.3;
    EXPECT_DOUBLE_EQ(ppds17->Value(x), 1.0 / (0.2 * std::pow(0.27 + 0.01 * x, 1.0 + std::pow(x, 2.0 / 7.0))));
}

TEST_F(ComponentAccessTest, TransformDescriptionsUseThePowersOfTheEquationShown) {
    // plain form, form with a power (null: the plain form only)
    struct Row {
        const char* plain;
        const char* powered;
    };
    const Row rows[35] = {{"%c", "%c ^ %.2f"},
                          {"%c / Tc", nullptr},
                          {"(1-%c/Tc)", "(1-%c/Tc) ^ %.2f"},
                          {"log10(%c)", "(log10(%c)) ^ %.2f"},
                          {"log10(%c/Tc)", "(log10(%c/Tc)) ^ %.2f"},
                          {"log10(1-%c/Tc)", "(log10(1-%c/Tc)) ^ %.2f"},
                          {"ln(%c)", "ln(%c) ^ %.2f"},
                          {"ln(%c/Tc)", "ln(%c/Tc) ^ %.2f"},
                          {"ln(1-%c/Tc)", "(ln(1-%c/Tc)) ^ %.2f"},
                          {"exp(%c)", "exp(%c) ^ %.2f"},
                          {"exp(%c/Tc)", "exp(%c/Tc) ^ %.2f"},
                          {"exp(1-%c/Tc)", "exp(1-%c/Tc) ^ %.2f"},
                          {"sin(%c)", "sin(%c) ^ %.2f"},
                          {"cos(%c)", "cos(%c) ^ %.2f"},
                          {"tan(%c)", "tan(%c) ^ %.2f"},
                          {"sin(%c/Tc)", "sin(%c/Tc) ^ %.2f"},
                          {"cos(%c/Tc)", "cos(%c/Tc) ^ %.2f"},
                          {"tan(%c/Tc)", "tan(%c/Tc) ^ %.2f"},
                          {"sin(1-%c/Tc)", "sin(1-%c/Tc) ^ %.2f"},
                          {"cos(1-%c/Tc)", "cos(1-%c/Tc) ^ %.2f"},
                          {"tan(1-%c/Tc)", "tan(1-%c/Tc) ^ %.2f"},
                          {"(1 - %c)", "(1 - %c) ^ %.2f"},
                          {"(1 - %c/Tc)", "(1 - %c/Tc) ^ %.2f"},
                          {"%c / (%c + Q)", "[%c / (%c + Q)] ^ %.2f"},
                          {"(C - D)/(%c - D)", nullptr},
                          {"%c / Q", "(%c / Q) ^ %.2f"},
                          {"%c * Q", "(%c * Q) ^ %.2f"},
                          {"ln(%c Q)", "ln(%c Q) ^ %.2f"},
                          {"Sqrt(Q) / %c", "[Sqrt(Q) / %c] ^ %.2f"},
                          {"Unknown XY Shape", nullptr},
                          {"Unknown XY Shape", nullptr},
                          {"Unknown XY Shape", nullptr},
                          {"ln(%c)", nullptr},
                          {"ln(%c/Pc)", "ln(%c/Pc) ^ %.2f"},
                          {"%c/MW", nullptr}};
    ComponentInfo c(nullptr, Text());
    // The equation shown is the vapour pressure: its X power 2, Y power 0.5.
    c.EquationPutXYPower(VapourPressure, 1, 2.0);
    c.EquationPutXYPower(VapourPressure, 0, 0.5);
    ComponentInfo plain(nullptr, Text());
    for (int code = 0; code < 35; ++code) {
        const XYShape s = static_cast<XYShape>(code);
        const Row& r = rows[code];
        EXPECT_EQ(plain.GetXYEquationShapeDescription(s, 1).str(), Expand(r.plain, 'T', "")) << code;
        EXPECT_EQ(plain.GetXYEquationShapeDescription(s, 0).str(), Expand(r.plain, 'y', "")) << code;
        EXPECT_EQ(c.GetXYEquationShapeDescription(s, 1).str(),
                  Expand(r.powered ? r.powered : r.plain, 'T', "2.00"))
            << code;
        EXPECT_EQ(c.GetXYEquationShapeDescription(s, 0).str(),
                  Expand(r.powered ? r.powered : r.plain, 'y', "0.50"))
            << code;
    }
    for (int code : {-1, 35, 99})
        EXPECT_EQ(c.GetXYEquationShapeDescription(static_cast<XYShape>(code), 1).str(),
                  "Error: Unknown Shape.");
}

TEST_F(ComponentAccessTest, AnEquationWithoutAShapeIsVoid) {
    auto c = Hexane();
    c->CreateEqObject(LiquidDensity, Void, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 0, 1.0, 1.0,
                      kEmpty, kEmpty, nullptr);
    EXPECT_EQ(c->EquationGetEQType(LiquidDensity), Void);

    // A deleted equation reads as missing everywhere until it is made again.
    c->DeleteEqObject(VapourPressure);
    EXPECT_EQ(c->GetEqObject(VapourPressure), nullptr);
    EXPECT_EQ(c->EquationGetEQType(VapourPressure), Void);
    EXPECT_EQ(c->EquationGet(VapourPressure, 341.88, kEmpty), kEmpty);
    EXPECT_EQ(c->EquationGetCoef(VapourPressure, 0), kEmpty);
    EXPECT_EQ(c->EquationGetNumberCoef(VapourPressure), 0);
    EXPECT_EQ(c->EquationGetTmin(VapourPressure), kEmpty);
    EXPECT_EQ(c->EquationGetXYShape(VapourPressure, 1), Xvar);
    EXPECT_EQ(c->EquationGetXYPower(VapourPressure, 1), kEmpty);
    EXPECT_EQ(c->EquationAddress(VapourPressure, 0), nullptr);
    c->EquationPutCoef(VapourPressure, 0, 1.0, Status(2));
    c->EquationPutTmin(VapourPressure, 200.0);
    c->ChangeEquation(VapourPressure, Poly1);
    std::unique_ptr<ComponentInfo> copy(c->Clone());
    EXPECT_NE(copy->GetEqObject(VapourPressure), nullptr);

    c->DeleteAllEqObject();
    for (int t = 0; t < TDepCount; ++t) EXPECT_EQ(c->EquationGetEQType(static_cast<TDep>(t)), Void);
    const double poly[2] = {1.0, 2.0};
    c->CreateEqObject(VapourPressure, Poly1, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 2, 1.0, 1.0,
                      200.0, 300.0, poly);
    EXPECT_EQ(c->EquationGet(VapourPressure, 250.0, kEmpty), 501.0);
}

TEST_F(ComponentAccessTest, CreatedEquationCalculatesOnlyFromTwoUsableLeadingCoefficients) {
    struct Case {
        double c0, c1;
        unsigned n;
        unsigned char com;
        unsigned char expected;
    };
    const Case cases[] = {{1.0, 2.0, 3, 0, 1},    {0.0, 2.0, 3, 0, 1},    {0.0, 0.0, 3, 0, 0},
                          {kEmpty, 1.0, 3, 0, 0}, {1.0, kEmpty, 3, 0, 0}, {1.0, 2.0, 1, 0, 0},
                          {1.0, 2.0, 3, 1, 0}};
    for (const Case& k : cases) {
        ComponentInfo c(nullptr, Text());
        c.SetCOMCalvex(k.com);
        const double coef[3] = {k.c0, k.c1, 5.0};
        c.CreateEqObject(LiquidDensity, Poly1, Xvar, Xvar, ExtrapMethodLinear, ExtrapMethodNone, k.n, 1.0,
                         1.0, 200.0, 400.0, coef);
        const EquationProperty* eq = c.GetEqObject(LiquidDensity);
        ASSERT_NE(eq, nullptr);
        EXPECT_EQ(eq->CanCalculate(), k.expected)
            << k.c0 << " " << k.c1 << " n " << k.n << " com " << int(k.com);
        // The first method is the upper one; no pressure bounds.
        EXPECT_EQ(eq->GetExtrapType(1), ExtrapMethodLinear);
        EXPECT_EQ(eq->GetExtrapType(0), ExtrapMethodNone);
        EXPECT_EQ(eq->GetPmin(), kEmpty);
    }
}

TEST_F(ComponentAccessTest, ChangeEquationWithoutBoundsSamplesFromTheBoilingPointToTc) {
    auto c = Hexane();
    c->BasicPut(NormalBoilingPoint, 300.0, Status(6));
    c->BasicPut(CriticalTemperature, 500.0, Status(6));
    c->EquationPutTmin(VapourPressure, kEmpty);
    c->EquationPutTmax(VapourPressure, kEmpty);
    c->ChangeEquation(VapourPressure, Poly1);
    const EquationProperty* eq = c->GetEqObject(VapourPressure);
    ASSERT_EQ(eq->NumberData(), 20);
    for (int k = 0; k < 20; ++k) {
        EXPECT_DOUBLE_EQ(eq->DataT()[static_cast<size_t>(k)], 300.0 + k * 200.0 / 19.0) << k;
        EXPECT_EQ(eq->DataP()[static_cast<size_t>(k)], 101.325);
        EXPECT_EQ(eq->DataWeight()[static_cast<size_t>(k)], 1.0);
    }
    EXPECT_EQ(eq->GetEQType(), Poly1);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), StatusEstimated);

    // Without the constants either, every sample sits at the empty value.
    ComponentInfo empty(nullptr, Text());
    empty.SetToEmpty();
    empty.EquationPutTmin(LiquidDensity, kEmpty);
    empty.EquationPutTmax(LiquidDensity, kEmpty);
    empty.ChangeEquation(LiquidDensity, Poly2);
    const EquationProperty* ld = empty.GetEqObject(LiquidDensity);
    ASSERT_EQ(ld->NumberData(), 20);
    for (double T : ld->DataT()) EXPECT_EQ(T, kEmpty);
    EXPECT_EQ(ld->GetEQType(), Poly2);
}

TEST_F(ComponentAccessTest, ChangeEquationToWagnerRefitsTheOldCurve) {
    auto c = Hexane();
    c->EquationPutTmin(VapourPressure, 250.0);
    c->EquationPutTmax(VapourPressure, 500.0);
    std::vector<double> before;
    for (double T = 250.0; T <= 500.0; T += 25.0)
        before.push_back(c->EquationGet(VapourPressure, T, 101.325));
    Receiver r(*c);

    c->ChangeEquation(VapourPressure, Wgnr1);

    EXPECT_EQ(c->EquationGetEQType(VapourPressure), Wgnr1);
    EXPECT_EQ(c->EquationGetXYShape(VapourPressure, 1), Xr);
    EXPECT_EQ(c->EquationGetXYShape(VapourPressure, 0), LnXPr);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), StatusEstimated);
    EXPECT_EQ(r.count, c->EquationGetNumberCoef(VapourPressure));  // one per stored coefficient
    // The four-term Wagner form follows the DIPPR curve within 1 % from 250 K to 500 K.
    size_t k = 0;
    for (double T = 250.0; T <= 500.0; T += 25.0, ++k)
        EXPECT_NEAR(c->EquationGet(VapourPressure, T, 101.325) / before[k], 1.0, 1e-2) << T;
    // 101.325 kPa at the normal boiling point, within 0.5 %.
    EXPECT_NEAR(c->EquationGet(VapourPressure, 341.88, 101.325), 101.325, 0.5);
}

TEST_F(ComponentAccessTest, EquationPutsChangeTheEquationAndAnnounceIt) {
    auto c = Hexane();
    Receiver r(*c);
    c->EquationPutCoef(VapourPressure, 1, -7000.0, Status(2));
    EXPECT_EQ(c->EquationGetCoef(VapourPressure, 1), -7000.0);
    EXPECT_EQ(*c->EquationAddress(VapourPressure, 1), -7000.0);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), StatusUser);
    c->EquationPutStatus(VapourPressure, Status(6));
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), 6);
    c->EquationPutXYPower(VapourPressure, 1, 2.0);
    c->EquationPutXYShape(VapourPressure, 1, Xr);
    EXPECT_EQ(c->EquationGetXYShape(VapourPressure, 1), Xr);
    EXPECT_EQ(c->EquationGetXYPower(VapourPressure, 1), 2.0);  // the exponent stays with the slot
    c->EquationPutPmin(VapourPressure, 10.0);
    c->EquationPutPmax(VapourPressure, 20.0);
    EXPECT_EQ(c->EquationGetPmin(VapourPressure), 10.0);
    EXPECT_EQ(c->EquationGetPmax(VapourPressure), 20.0);
    EXPECT_EQ(r.count, 6);
    // Flags and the can-calculate flag change without a message.
    c->EquationPutCoefFlag(VapourPressure, 2, 0);
    EXPECT_EQ(c->EquationGetCoefFlag(VapourPressure, 2), 0);
    c->SetCanCalculate(VapourPressure, 0);
    EXPECT_EQ(c->EquationCanCalculate(VapourPressure), 0);
    EXPECT_EQ(r.count, 6);
}

TEST_F(ComponentAccessTest, ErasingByStatusEmptiesThoseItemsSilently) {
    auto c = Hexane();
    c->BasicPut(MolecularWeight, 86.18, Status(5));
    c->EquationPutStatus(VapourPressure, Status(5));
    c->EquationPutStatus(LiquidDensity, Status(6));
    Receiver r(*c);

    c->ErasePropsWithStatus(Status(5));

    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(c->BasicGet(MolecularWeight), kEmpty);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(MolecularWeight)), StatusEmpty);
    EXPECT_EQ(c->BasicGet(CriticalTemperature), 507.6);  // status 6
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(VapourPressure)), StatusEmpty);
    EXPECT_EQ(c->EquationGetTmin(VapourPressure), kEmpty);
    EXPECT_EQ(c->EquationGetTmax(VapourPressure), kEmpty);
    for (int i = 0; i < c->EquationGetNumberCoef(VapourPressure); ++i)
        EXPECT_EQ(c->EquationGetCoef(VapourPressure, i), kEmpty);
    EXPECT_EQ(c->GetPropertyStatus(PropertyIdOf(LiquidDensity)), 6);
    // Announcing works again afterwards.
    c->BasicPut(MolecularWeight, 86.18, Status(2));
    EXPECT_EQ(r.count, 1);
}

TEST_F(ComponentAccessTest, TestRecordAndPrintOut) {
    ComponentInfo c(nullptr, Text());
    c.SetToEmpty();
    c.BasicPut(CriticalTemperature, 500.0, Status(6));
    c.SetTestValues();
    EXPECT_EQ(c.BasicGet(MolecularWeight), 100.0);
    EXPECT_EQ(c.BasicGet(NormalBoilingPoint), 373.15);
    EXPECT_EQ(c.BasicGet(StdLiquidDensity), 1000.0);
    EXPECT_EQ(c.BasicGet(CriticalTemperature), kEmpty);
    EXPECT_EQ(c.GetPropertyStatus(PropertyIdOf(MolecularWeight)), StatusEstimated);
    for (TDep t : {IdealGasEnthalpy, VapourPressure}) {
        EXPECT_EQ(c.EquationGetCoef(t, 0), kEmpty);
        EXPECT_EQ(c.EquationGetCoef(t, 1), kEmpty);
    }

    c.IdPut(19);
    c.NameAdd(new Text("Water"));
    c.CreateUnifacGroups(1);
    c.SetNumberGroup(0, 1);
    c.SetAtomicGroup(0, 16);
    testing::internal::CaptureStdout();
    c.Print();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind("\n Printing Component Water\n CASN = \n Formula = \n", 0), 0u) << out.substr(0, 80);
    EXPECT_NE(out.find("\n Idnumber = 19\n UNIFAC Structure [1] 1 16 \n Chemical Family = 0"),
              std::string::npos);
    EXPECT_NE(out.find("\n Property at nbp = "), std::string::npos);
    EXPECT_EQ(out.substr(out.size() - 2), "\n\n");
}

}  // namespace
