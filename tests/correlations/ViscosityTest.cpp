// Corresponding-states viscosity with the methane reference: the reference
// fluid against measured methane values, the theta functions and fit, the
// estimation property and the liquid and vapour mixture properties.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/Theta.h"
#include "bramcore/QuarnSimpleTable.h"
#include "components/Estimators.h"
#include "nexum/Text.h"

namespace {

constexpr double kEmpty = -32767.0;

struct Comp {
    long id;
    int family;
    double MW, Tb, Tc, Pc, Vc, w, liqden, vstar, wsrk, thetaA, thetaB;
};

// Methane (Hankinson-Thomson V* and w_SRK); n-heptane likewise; ChemSep 8.32 otherwise.
//                       id fam MW       Tb      Tc       Pc     Vc      w       liqden  V*      wSRK    thA  thB
const Comp kMethane{1, 0, 16.043, 111.66, 190.555, 4599, 0.0986, 0.01131, 299.1, 0.0994, 0.0074, 0.0, 0.0};
const Comp kHeptane{9, 0, 100.2019, 371.58, 540.2, 2740, 0.428, 0.35, 679.5, 0.4304, 0.3507, 0.0, 0.0};
const Comp kNitrogen{13, 3, 28.0134, 77.35, 126.2, 3398, 0.0901, 0.037, 805.6, 0.0901, 0.0358, 0.0, 0.0};
const Comp kPropane{4, 0, 44.0956, 231.11, 369.83, 4248, 0.2, 0.1523, 500.0, 0.2000, 0.1532, 0.0, 0.0};
const Comp kWater{19, 2, 18.01528, 373.15, 647.14, 22064, 0.05595, 0.344, 997.0, 0.0436, 0.3852, 0.0, 0.0};

std::unique_ptr<ComponentInfo> Make(const Comp& d) {
    using namespace FenwixEnums;
    auto c = std::make_unique<ComponentInfo>(nullptr, Text("test"));
    c->DoIgnoreMe(1);
    c->IdPut(d.id);
    c->FamilyPut(static_cast<ChemicalFamily>(d.family));
    const auto st = static_cast<PropertyStatus>(2);
    c->BasicPut(MolecularWeight, d.MW, st);
    c->BasicPut(NormalBoilingPoint, d.Tb, st);
    c->BasicPut(CriticalTemperature, d.Tc, st);
    c->BasicPut(CriticalPressure, d.Pc, st);
    c->BasicPut(CriticalVolume, d.Vc, st);
    c->BasicPut(AcentricFactor, d.w, st);
    c->BasicPut(StdLiquidDensity, d.liqden, st);
    c->BasicPut(COSTALDCharacteristicVolume, d.vstar, st);
    c->BasicPut(COSTALDAcentricFactor, d.wsrk, st);
    c->BasicPut(DROMIThetaA, d.thetaA, st);
    c->BasicPut(DROMIThetaB, d.thetaB, st);
    c->DoIgnoreMe(0);
    return c;
}

const double* Ref() { return plat::ViscosityReferenceTable().data(); }

double Costald(const Comp& c, double T, double P = kEmpty) {
    return CompressedLiquidDensity(T, P, c.Tc, c.Pc, c.vstar, c.wsrk, c.w);
}

// Stand-ins for the dependencies: the mixture density, the saturated
// density of the current component and the steam viscosity.
class Fixed : public Property {
public:
    Fixed() : Property(nullptr) {}
    double Calc(PropertyInfo* info) override {
        ++calls;
        if (!perComponent) return value;
        ComponentInfo* c = info->GetCurrentComponent()->GetComponent();
        using namespace FenwixEnums;
        return CompressedLiquidDensity(info->GetTemperature(), kEmpty, c->BasicGet(CriticalTemperature),
                                       c->BasicGet(CriticalPressure), c->BasicGet(COSTALDCharacteristicVolume),
                                       c->BasicGet(COSTALDAcentricFactor), c->BasicGet(AcentricFactor));
    }
    double CalcTPi(double, double, int p) override {
        phase = p;
        return value;
    }
    double value = kEmpty;
    bool perComponent = false;
    int calls = 0;
    int phase = -1;
};

class Case {
public:
    Case(const std::vector<Comp>& comps, const char* className) {
        for (const Comp& d : comps) {
            m_comps.push_back(Make(d));
            m_list.AddComponent(m_comps.back().get());
        }
        m_info = std::make_unique<PropertyInfo>(&m_list);
        costald.perComponent = true;
        RegProp* reg = FindRegProp(className);
        EXPECT_NE(reg, nullptr) << className;
        if (!reg) return;
        m_prop.reset(reg->Create());
        m_prop->RegisterReferences({&density, &costald, &steam, nullptr});
        m_prop->InitializeProperty(nullptr, nullptr);
        m_prop->FinalizeProperty();
    }
    PropertyInfo& State(double T, double P, const std::vector<double>& x) {
        m_info->ResetComposition();
        m_info->SetTemperature(T);
        m_info->SetPressure(P);
        for (size_t i = 0; i < x.size(); ++i) m_info->GetComposition()[i] = x[i];
        return *m_info;
    }
    double At(double T, double P, const std::vector<double>& x) { return m_prop->Calc(&State(T, P, x)); }
    Property* Prop() { return m_prop.get(); }
    ComponentList& List() { return m_list; }
    Fixed density, costald, steam;

private:
    std::vector<std::unique_ptr<ComponentInfo>> m_comps;
    ComponentList m_list;
    std::unique_ptr<PropertyInfo> m_info;
    std::unique_ptr<Property> m_prop;
};

TEST(ViscosityReference, MethaneMeasured) {
    const Comp& m = kMethane;
    // Dilute methane at 300 K: 111.9 micropoise measured (NIST); within 2 %.
    EXPECT_NEAR(CorrespondingStatesViscosity(Ref(), 300.0, m.w, m.MW, m.Tc, m.Pc, m.Vc, 1e-6), 111.9, 0.02 * 111.9);
    // Saturated liquid at the normal boiling point: 26.33 kmol/m3 and
    // 0.1176 cP measured (NIST); density within 1 %, viscosity within 5 %.
    const double rho = Costald(m, m.Tb);
    EXPECT_NEAR(rho, 26.33, 0.01 * 26.33);
    EXPECT_NEAR(ThetaViscosity(Ref(), kEmpty, m.Tb, m.MW, m.Tc, m.Pc, m.Vc, m.vstar, m.wsrk, m.w, 0.0, 0.0), 0.1176,
                0.05 * 0.1176);
}

TEST(ViscosityReference, CompressedDensity) {
    const Comp& h = kHeptane;
    const double sat = Costald(h, 300.0);
    // n-heptane saturated at 300 K: 6.80 kmol/m3 (679.5 kg/m3 at 288 K, 675 at 300 K measured).
    EXPECT_NEAR(sat * h.MW, 678.0, 0.01 * 678.0);
    // Below the vapour pressure no correction; above it the density rises,
    // by about 1.3 % at 10 MPa measured; the Chueh-Prausnitz form runs high,
    // within 0.8 % of the density.
    EXPECT_DOUBLE_EQ(Costald(h, 300.0, 1.0), sat);
    const double at10 = Costald(h, 300.0, 10000.0);
    EXPECT_NEAR(at10 / sat - 1.0, 0.013, 0.008);
}

TEST(ThetaFit, RecoversParametersAndConvertsArray) {
    const Comp& h = kHeptane;
    const double tA = 0.25, tB = -0.12;
    std::vector<double> T = {220.0, 250.0, 280.0, 310.0, 340.0, 370.0};
    std::vector<double> visc, copy;
    for (double t : T) visc.push_back(ThetaViscosity(Ref(), kEmpty, t, h.MW, h.Tc, h.Pc, h.Vc, h.vstar, h.wsrk, h.w, tA, tB));
    copy = visc;
    double a = 0.0, b = 0.0;
    EXPECT_EQ(FitThetaAB(Ref(), kEmpty, h.MW, h.Tc, h.Pc, h.Vc, static_cast<int>(T.size()), T.data(), visc.data(),
                         h.vstar, h.wsrk, a, b, h.w),
              0);
    EXPECT_NEAR(a, tA, 2e-3);
    EXPECT_NEAR(b, tB, 2e-3);
    for (size_t k = 0; k < T.size(); ++k) EXPECT_DOUBLE_EQ(visc[k], copy[k] * 10000.0);
}

TEST(ThetaFit, HeptaneMeasured) {
    // n-heptane liquid viscosity, cP (CRC Handbook): 0.523 at 273.15 K,
    // 0.387 at 298.15 K, 0.301 at 323.15 K, 0.243 at 348.15 K, 0.198 at 373.15 K.
    // Fitted to three, the other two within 3 %.
    const Comp& h = kHeptane;
    std::vector<double> T = {273.15, 323.15, 373.15}, visc = {0.523, 0.301, 0.198};
    double a = 0.0, b = 0.0;
    FitThetaAB(Ref(), 101.325, h.MW, h.Tc, h.Pc, h.Vc, 3, T.data(), visc.data(), h.vstar, h.wsrk, a, b, h.w);
    auto mu = [&](double t) { return ThetaViscosity(Ref(), 101.325, t, h.MW, h.Tc, h.Pc, h.Vc, h.vstar, h.wsrk, h.w, a, b); };
    EXPECT_NEAR(mu(298.15), 0.387, 0.03 * 0.387);
    EXPECT_NEAR(mu(348.15), 0.243, 0.03 * 0.243);
    EXPECT_NEAR(mu(273.15), 0.523, 0.01 * 0.523);
}

TEST(ThetaFit, RegressionSlotAndCurve) {
    // The installed fit reads the table (the q column as the pressure) and
    // the component; the installed curve gives the viscosity of the stored pair.
    Comp h = kHeptane;
    h.thetaA = 0.3;
    h.thetaB = -0.2;
    auto c = Make(h);
    IndexedComponentInfo ic(c.get());
    QuarnSimpleTable table;
    const double T[3] = {273.15, 323.15, 373.15}, mu[3] = {0.523, 0.301, 0.198};
    for (int k = 0; k < 3; ++k) table.SetX(k, T[k]), table.SetY(k, mu[k]), table.SetQ(k, 101.325);
    ASSERT_TRUE(plat::RegressionFits().thetaAB);
    double out[2] = {0.0, 0.0};
    ASSERT_TRUE(plat::RegressionFits().thetaAB(&table, &ic, out));
    std::vector<double> t(T, T + 3), v(mu, mu + 3);
    double a = 0.0, b = 0.0;
    FitThetaAB(Ref(), 101.325, h.MW, h.Tc, h.Pc, h.Vc, 3, t.data(), v.data(), h.vstar, h.wsrk, a, b, h.w);
    EXPECT_DOUBLE_EQ(out[0], a);
    EXPECT_DOUBLE_EQ(out[1], b);
    EXPECT_EQ(table.y[0], 0.523);  // the table is not changed
    ASSERT_TRUE(plat::CurveModels().thetaViscosity);
    EXPECT_DOUBLE_EQ(plat::CurveModels().thetaViscosity(&ic, 300.0),
                     ThetaViscosity(Ref(), kEmpty, 300.0, h.MW, h.Tc, h.Pc, h.Vc, h.vstar, h.wsrk, h.w, 0.3, -0.2));
}

TEST(ThetaEstimate, GivenPointsKeptAndPropertyFits) {
    const Comp& h = kHeptane;
    double T[8], visc[8];
    for (int k = 0; k < 8; ++k) {
        T[k] = 250.0 + 15.0 * k;
        visc[k] = k == 3 ? 0.5 : kEmpty;
    }
    EstimateViscosityPoints(Ref(), kEmpty, h.family, h.Tb, h.liqden, h.w, h.MW, h.Tc, h.Pc, h.Vc, visc, T, h.vstar,
                            h.wsrk);
    EXPECT_EQ(visc[3], 0.5);
    for (int k = 0; k < 8; ++k) EXPECT_GT(visc[k], 0.0);
    // Letsou-Stiel for n-heptane near its boiling point: 0.20 cP measured at 373 K, within 15 %.
    double t1[8], v1[8];
    for (int k = 0; k < 8; ++k) t1[k] = 373.15, v1[k] = kEmpty;
    EstimateViscosityPoints(Ref(), kEmpty, h.family, h.Tb, h.liqden, h.w, h.MW, h.Tc, h.Pc, h.Vc, v1, t1, h.vstar, h.wsrk);
    EXPECT_NEAR(v1[0], 0.198, 0.15 * 0.198);

    // The estimation property fits the eight points between 0.35 Tc and Tb.
    Case c({h}, "DromiThetaAB");
    PropertyInfo& info = c.State(300.0, kEmpty, {1.0});
    info.SetCurrentComponent(c.List()[0]);
    const double* ab = c.Prop()->VectorCalc(&info);
    ASSERT_NE(ab, nullptr);
    double pts[8], tk[8];
    for (int k = 0; k < 8; ++k) tk[k] = (0.35 + k * 0.125 * (h.Tb / h.Tc - 0.35)) * h.Tc, pts[k] = kEmpty;
    EstimateViscosityPoints(Ref(), kEmpty, h.family, h.Tb, h.liqden, h.w, h.MW, h.Tc, h.Pc, h.Vc, pts, tk, h.vstar, h.wsrk);
    for (int k = 2; k < 8; ++k)
        EXPECT_NEAR(ThetaViscosity(Ref(), kEmpty, tk[k], h.MW, h.Tc, h.Pc, h.Vc, h.vstar, h.wsrk, h.w, ab[0], ab[1]), pts[k],
                    0.1 * pts[k]);
}

TEST(LiqViscosity, PureAgreesWithThetaViscosityAndWater) {
    Comp h = kHeptane;
    h.thetaA = 0.3;
    h.thetaB = -0.2;
    Case c({h, kWater}, "DROMILiqViscosity");
    const double T = 320.0;
    c.density.value = Costald(h, T);
    const double pure = ThetaViscosity(Ref(), kEmpty, T, h.MW, h.Tc, h.Pc, h.Vc, h.vstar, h.wsrk, h.w, h.thetaA, h.thetaB);
    EXPECT_NEAR(c.At(T, 101.325, {1.0, 0.0}), pure, 1e-6 * pure);
    // A trace below 1e-7 counts nowhere.
    EXPECT_NEAR(c.At(T, 101.325, {1.0, 5e-8}), pure, 1e-6 * pure);
    // Pure water: the steam viscosity unchanged, liquid phase asked, and
    // held as the property's value like any other result.
    c.steam.value = 0.577;
    EXPECT_EQ(c.At(T, 101.325, {0.0, 1.0}), 0.577);
    EXPECT_EQ(c.steam.phase, 1);
    EXPECT_EQ(c.Prop()->GetValue(), 0.577);
    // No density: no value and no further work.
    c.density.value = kEmpty;
    c.costald.calls = 0;
    EXPECT_EQ(c.At(T, 101.325, {0.5, 0.5}), kEmpty);
    EXPECT_EQ(c.costald.calls, 0);
}

TEST(LiqViscosity, IdenticalComponentsMixAsOne) {
    Comp h = kHeptane;
    h.thetaA = 0.3;
    h.thetaB = -0.2;
    Comp h2 = h;
    h2.id = 999;
    Case c({h, h2}, "DROMILiqViscosity");
    c.density.value = Costald(h, 330.0);
    const double one = c.At(330.0, 101.325, {1.0, 0.0});
    EXPECT_NEAR(c.At(330.0, 101.325, {0.3, 0.7}), one, 1e-8 * one);
}

TEST(VapViscosity, DiluteGasesMeasured) {
    // Dilute-gas viscosities at 300 K, 1 bar (NIST), cP: methane 0.01119,
    // nitrogen 0.01790, propane 0.00825; within 4 %.
    struct Row {
        Comp c;
        double measured;
    } rows[] = {{kMethane, 0.01119}, {kNitrogen, 0.01790}, {kPropane, 0.00825}};
    for (const Row& r : rows) {
        Case c({r.c}, "DROMIVapViscosity");
        c.density.value = 100.0 / (8.31432 * 300.0);
        EXPECT_NEAR(c.At(300.0, 100.0, {1.0}), r.measured, 0.04 * r.measured) << r.c.id;
    }
    // Methane-propane 50/50 at 300 K: 0.0099 cP measured within 6 %.
    Case mix({kMethane, kPropane}, "DROMIVapViscosity");
    mix.density.value = 100.0 / (8.31432 * 300.0);
    EXPECT_NEAR(mix.At(300.0, 100.0, {0.5, 0.5}), 0.0099, 0.06 * 0.0099);
}

TEST(VapViscosity, SteamAndDenseMethane) {
    Case c({kWater, kMethane}, "DROMIVapViscosity");
    c.density.value = 0.03;
    c.steam.value = 0.0123;
    EXPECT_EQ(c.At(400.0, 100.0, {1.0, 0.0}), 0.0123);
    EXPECT_EQ(c.steam.phase, 0);
    // Methane at 300 K and 10 MPa (4.27 kmol/m3): 0.01345 cP measured (NIST), within 4 %.
    c.density.value = 4.27;
    EXPECT_NEAR(c.At(300.0, 10000.0, {0.0, 1.0}), 0.01345, 0.04 * 0.01345);
    c.density.value = kEmpty;
    EXPECT_EQ(c.At(300.0, 10000.0, {0.0, 1.0}), kEmpty);
}

TEST(PnlxLiqViscosity, VapourCalculationOnTheLiquidDensity) {
    RegProp* reg = FindRegProp("Pnlx_LiqViscosity");
    ASSERT_NE(reg, nullptr);
    std::vector<std::string> refs;
    for (const char* const* r = reg->GetReferences(); *r; ++r) refs.push_back(*r);
    EXPECT_EQ(refs, (std::vector<std::string>{"@Liquid1,Density", "COSTALDxden", "Steam67Viscosity"}));

    // Liquid n-heptane at 298.15 K: the vapour class's corresponding-states
    // value at the COSTALD liquid density, and so near the measured 0.387 cP
    // (NIST, saturated liquid at 298.15 K), within 10 %.
    const double T = 298.15;
    Case pnlx({kHeptane}, "Pnlx_LiqViscosity");
    Case vap({kHeptane}, "DROMIVapViscosity");
    pnlx.density.value = vap.density.value = Costald(kHeptane, T);
    const double mu = pnlx.At(T, 101.325, {1.0});
    EXPECT_EQ(mu, vap.At(T, 101.325, {1.0}));
    EXPECT_NEAR(mu, 0.387, 0.10 * 0.387);
    // Pure water takes the steam value, asked for the vapour as the vapour class asks.
    Case water({kWater}, "Pnlx_LiqViscosity");
    water.density.value = 55.0;
    water.steam.value = 0.89;
    EXPECT_EQ(water.At(T, 101.325, {1.0}), 0.89);
    EXPECT_EQ(water.steam.phase, 0);
}

}  // namespace
