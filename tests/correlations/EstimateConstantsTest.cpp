// Estimates of boiling point, density, molecular weight, critical point,
// acentric factor and vapour-pressure equation, against the published
// constants of pure compounds (Poling, Prausnitz and O'Connell, The
// Properties of Gases and Liquids, 5th ed., Appendix A) and the identities
// the equations are built on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "components/IndexedComponentInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/EstimateConstants.h"
#include "nexum/Text.h"

using namespace FenwixEnums;

namespace {

constexpr double kEmpty = -32767.0;

struct Pure {
    const char* name;
    double MW, Tb, rho, Tc, Pc, w;  // kg/kmol, K, kg/m3 at 15 C, K, kPa, -
};

// Published constants; rho is 999.0 x the specific gravity 60/60 F.
const Pure kOctane{"n-octane", 114.231, 398.83, 706.1, 568.70, 2490.0, 0.399};
const Pure kToluene{"toluene", 92.141, 383.78, 871.7, 591.75, 4108.0, 0.264};
const Pure kHexadecane{"n-hexadecane", 226.448, 560.01, 776.4, 723.0, 1400.0, 0.718};
const Pure kHexane{"n-hexane", 86.177, 341.88, 663.6, 507.60, 3025.0, 0.300};

std::unique_ptr<ComponentInfo> Make(double MW, double Tb, double rho, double Tc, double Pc, int family = 0) {
    auto c = std::make_unique<ComponentInfo>(nullptr, Text("test"));
    c->SetToEmpty();
    c->DoIgnoreMe(1);
    const auto st = static_cast<PropertyStatus>(2);
    if (MW != kEmpty) c->BasicPut(MolecularWeight, MW, st);
    if (Tb != kEmpty) c->BasicPut(NormalBoilingPoint, Tb, st);
    if (rho != kEmpty) c->BasicPut(StdLiquidDensity, rho, st);
    if (Tc != kEmpty) c->BasicPut(CriticalTemperature, Tc, st);
    if (Pc != kEmpty) c->BasicPut(CriticalPressure, Pc, st);
    c->FamilyPut(static_cast<ChemicalFamily>(family));
    c->DoIgnoreMe(0);
    return c;
}

std::unique_ptr<ComponentInfo> Make(const Pure& p, int family = 0) {
    return Make(p.MW, p.Tb, p.rho, p.Tc, p.Pc, family);
}

// One estimation run: the component as the request's current component.
template <class P>
double Estimate(ComponentInfo* c, double T = 298.15, double Pr = 101.325) {
    IndexedComponentInfo entry(c, 0);
    PropertyInfo info(1);
    info.SetTemperature(T);
    info.SetPressure(Pr);
    info.SetCurrentComponent(&entry);
    P prop(nullptr);
    prop.FinalizeProperty();
    return prop.Calc(&info);
}

// The vapour-pressure vector of DromiVapourPressure, copied out.
std::vector<double> VapourPressureVector(ComponentInfo* c) {
    IndexedComponentInfo entry(c, 0);
    PropertyInfo info(1);
    info.SetCurrentComponent(&entry);
    DromiVapourPressure prop(nullptr);
    prop.FinalizeProperty();
    const double* v = prop.VectorCalc(&info);
    return v ? std::vector<double>(v, v + 8) : std::vector<double>();
}

double LnP(const std::vector<double>& v, double T) {
    return v[0] + v[1] / T + v[3] * std::log(T) + v[4] * std::pow(T, v[5]);
}

// n-hexane, DIPPR equation 101 (Perry's Chemical Engineers' Handbook, 8th
// ed., Table 2-8), in kPa: ln P = A + B/T + C ln T + D T^2.
double HexaneP(double T) {
    return std::exp(104.65 - std::log(1000.0) - 6995.5 / T - 12.702 * std::log(T) + 1.2381e-5 * T * T);
}

}  // namespace

TEST(EstimateConstants, RegisteredUnderTheirNames) {
    const char* names[] = {"DromiAcentric",  "DromiBubblePoint",    "DromiLiquidDensity", "DromiMoleWeight",
                           "DromiPc",        "DromiTc",             "DromiVapourPressure", "DromiAntoineNBP"};
    for (const char* n : names) {
        bool found = false;
        for (RegProp* r = RegProp::Head(); r; r = r->Next())
            if (std::strcmp(r->GetName(), n) == 0) {
                found = true;
                EXPECT_EQ(r->GetReferences()[0], nullptr) << n;
                EXPECT_FALSE(r->UsesIP()) << n;
            }
        EXPECT_TRUE(found) << n;
    }
}

// The petroleum correlations estimate pure hydrocarbons to a few per cent:
// Tc within 3 %, Pc within 10 %, the boiling point within 3 % and the
// molecular weight of paraffins within 10 % (the fraction correlations
// assume an average Watson factor; from the boiling point alone an aromatic's
// molecular weight comes out some 20 % high).
TEST(EstimateConstants, CriticalPointOfPureHydrocarbons) {
    struct Case {
        const Pure* p;
        const char* method;
    } cases[] = {{&kOctane, "split"}, {&kHexane, "split"}, {&kToluene, "gravity"}, {&kHexadecane, "gravity"}};
    for (const Case& k : cases) {
        auto c = Make(*k.p);
        EXPECT_NEAR(Estimate<DromiTc>(c.get()) / k.p->Tc, 1.0, 0.03) << k.p->name << " " << k.method;
        EXPECT_NEAR(Estimate<DromiPc>(c.get()) / k.p->Pc, 1.0, 0.10) << k.p->name << " " << k.method;
    }
}

TEST(EstimateConstants, BoilingPointAndMolecularWeight) {
    for (const Pure* p : {&kOctane, &kToluene, &kHexadecane, &kHexane}) {
        auto c = Make(p->MW, kEmpty, p->rho, kEmpty, kEmpty);
        EXPECT_NEAR(Estimate<DromiBubblePoint>(c.get()) / p->Tb, 1.0, 0.03) << p->name;
        if (p == &kToluene) continue;
        auto d = Make(kEmpty, p->Tb, kEmpty, kEmpty, kEmpty);
        EXPECT_NEAR(Estimate<DromiMoleWeight>(d.get()) / p->MW, 1.0, 0.10) << p->name;
    }
    // Never above 1200 K below MW 1000; a heavy residue converges on the
    // density line.
    auto heavy = Make(990.0, kEmpty, 1300.0, kEmpty, kEmpty);
    EXPECT_LE(Estimate<DromiBubblePoint>(heavy.get()), 1200.0);
    auto residue = Make(1500.0, kEmpty, 1000.0, kEmpty, kEmpty);
    const double T = Estimate<DromiBubblePoint>(residue.get());
    const double g = 1.0475 - 0.0001511 * T + 7.127e-8 * T * T - 116.4 / T - 0.00098907 * 1000.0;
    EXPECT_LT(std::fabs(g), 0.01) << T;
    // A missing constant gives the empty value.
    auto none = Make(kEmpty, kEmpty, 700.0, kEmpty, kEmpty);
    EXPECT_EQ(Estimate<DromiBubblePoint>(none.get()), kEmpty);
    EXPECT_EQ(Estimate<DromiMoleWeight>(none.get()), kEmpty);
    EXPECT_EQ(Estimate<DromiTc>(none.get()), kEmpty);
}

TEST(EstimateConstants, LiquidDensityFromBoilingPoint) {
    // Average fractions: a naphtha cut boiling at 400 K is near 0.75 SG.
    auto c = Make(kEmpty, 400.0, kEmpty, kEmpty, kEmpty);
    EXPECT_NEAR(Estimate<DromiLiquidDensity>(c.get()), 750.0, 20.0);
    // At least 200 kg/m3; above 1000 K empty, both as the answer and as the
    // stored value, also after a density was stored.
    auto light = Make(kEmpty, 20.0, kEmpty, kEmpty, kEmpty);
    EXPECT_GE(Estimate<DromiLiquidDensity>(light.get()), 200.0);
    auto hot = Make(kEmpty, 1001.0, kEmpty, kEmpty, kEmpty);
    IndexedComponentInfo warmEntry(c.get(), 0), hotEntry(hot.get(), 0);
    PropertyInfo info(1);
    DromiLiquidDensity p(nullptr);
    info.SetCurrentComponent(&warmEntry);
    EXPECT_GT(p.Calc(&info), 200.0);
    EXPECT_EQ(p.GetValue(), p.Calc(&info));
    info.SetCurrentComponent(&hotEntry);
    EXPECT_EQ(p.Calc(&info), kEmpty);
    EXPECT_EQ(p.GetValue(), kEmpty);
}

TEST(EstimateConstants, SplitAndGravityBoundary) {
    // Density exactly 850 kg/m3 below 548.15 K takes the gravity correlation.
    auto at = Make(100.0, 400.0, 850.0, kEmpty, kEmpty);
    const double t = 1.8 * 400.0 - 459.67, api = 141500.0 / 850.0 - 131.5;
    const double tc = (768.07121 + 1.7133693 * t - 0.0010834003 * t * t + 3.8890584e-7 * t * t * t -
                       0.0089212579 * api * t + (5.309492e-6 + 3.27116e-8 * api) * api * t * t) /
                      1.8;
    EXPECT_NEAR(Estimate<DromiTc>(at.get()), tc, 1e-9);
    // The split fractions are a composition.
    double y[3];
    plat::ThreeGroupSplit(1.8 * kOctane.Tb - 459.67, kOctane.rho, kOctane.MW, y);
    EXPECT_NEAR(y[0] + y[1] + y[2], 1.0, 1e-14);
    for (double v : y) EXPECT_GE(v, 0.0);
}

TEST(EstimateConstants, AcentricFactor) {
    // Edmister (toluene, density above 850) and the three-group split
    // (n-hexane, n-octane): within 0.03 of the published values.
    for (const Pure* p : {&kToluene, &kOctane, &kHexane}) {
        auto c = Make(*p);
        EXPECT_NEAR(Estimate<DromiAcentric>(c.get()), p->w, 0.03) << p->name;
    }
    // The split answer is a single-precision number.
    auto oct = Make(kOctane);
    const double ws = Estimate<DromiAcentric>(oct.get());
    EXPECT_EQ(ws, static_cast<double>(static_cast<float>(ws)));

    // Above 800 K with Tbr below 0.8 the Lee-Kesler form applies: n-octane's
    // reduced boiling point and critical pressure scaled to Tb = 850 K give
    // n-octane's acentric factor (Lee-Kesler 0.398 against 0.399).
    const double Tbr = kOctane.Tb / kOctane.Tc;
    auto scaled = Make(300.0, 850.0, 800.0, 850.0 / Tbr, kOctane.Pc);
    EXPECT_NEAR(Estimate<DromiAcentric>(scaled.get()), kOctane.w, 0.01);
    auto noPc = Make(300.0, 850.0, 800.0, 850.0 / Tbr, 0.0);
    EXPECT_EQ(Estimate<DromiAcentric>(noPc.get()), kEmpty);
}

TEST(EstimateConstants, VapourPressureEquation) {
    for (int family : {0, 1}) {
        auto c = Make(kHexane, family);
        const std::vector<double> v = VapourPressureVector(c.get());
        ASSERT_EQ(v.size(), 8u);
        EXPECT_EQ(v[2], 0.0);
        EXPECT_EQ(v[5], 6.0);
        EXPECT_EQ(v[6], kHexane.Tc);
        EXPECT_EQ(v[7], kHexane.Tb);
        // Through the critical point (Riedel exactly, Lee-Kesler to its
        // rounded constants) and the normal boiling point.
        EXPECT_NEAR(LnP(v, kHexane.Tc), std::log(kHexane.Pc), family == 0 ? 1e-4 : 1e-12) << family;
        EXPECT_NEAR(std::exp(LnP(v, kHexane.Tb)) / 101.325, 1.0, 1e-3) << family;
        // Against the measured curve in between: within 3 %.
        for (double T : {300.0, 400.0, 470.0})
            EXPECT_NEAR(std::exp(LnP(v, T)) / HexaneP(T), 1.0, 0.03) << family << " " << T;
    }
    // Tb at or above Tc has no equation.
    auto bad = Make(100.0, 500.0, 700.0, 480.0, 3000.0);
    EXPECT_TRUE(VapourPressureVector(bad.get()).empty());
}

TEST(EstimateConstants, BoilingPointOnTheVapourPressureEquation) {
    auto c = Make(kHexane);
    const double vp[6] = {104.65 - std::log(1000.0), -6995.5, 0.0, -12.702, 1.2381e-5, 2.0};
    c->CreateEqObject(VapourPressure, Anto3, Xvar, LnX, ExtrapMethodNone, ExtrapMethodNone, 6, 1.0, 1.0, 177.83,
                      507.6, vp);
    // The published normal boiling point, to the equation's fit.
    const double Tb = Estimate<DromiAntoineNBP>(c.get());
    EXPECT_NEAR(Tb, kHexane.Tb, 0.1);
    EXPECT_NEAR(HexaneP(Tb), 101.325, 1e-4);
    // A range reaching above 1000 K is refused.
    c->EquationPutTmax(VapourPressure, 1001.0);
    EXPECT_EQ(Estimate<DromiAntoineNBP>(c.get()), kEmpty);
    // Without an equation.
    auto none = Make(kHexane);
    EXPECT_EQ(Estimate<DromiAntoineNBP>(none.get()), kEmpty);
}
