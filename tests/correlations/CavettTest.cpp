// Cavett liquid enthalpy departure, its caloric members and the Cavett
// parameter fit, against published heats of vaporisation and water data and
// against the thermodynamic identities that tie the members together.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "bramcore/QuarnSimpleTable.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/Estimators.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPComponentSource.h"
#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/RegProp.h"
#include "models/correlations/Cavett.h"
#include "nexum/Text.h"

namespace {

constexpr double R = 8.31432;
constexpr double kEmpty = -32767.0;

struct Comp {
    long id;
    double Tc, Pc, Tb, cavett;
    int family;
};

// n-hexane: Tc, Pc, Tb (Poling, Prausnitz, O'Connell, The Properties of
// Gases and Liquids, 5th ed., App. A).
const Comp kHexane{8, 507.6, 3025.0, 341.88, kEmpty, 0};
const Comp kWater{19, 647.14, 22064.0, 373.15, kEmpty, 0};

// A property whose value is a function of the request.
class FnProperty : public Property {
public:
    explicit FnProperty(std::function<double(PropertyInfo*)> f) : Property(nullptr), m_f(std::move(f)) {}
    double Calc(PropertyInfo* info) override {
        const double v = m_f(info);
        SetValue(v);
        return v;
    }

private:
    std::function<double(PropertyInfo*)> m_f;
};

// Components, the case's list and the properties of one test.
class CavettCase : public plat::IPComponentSource {
public:
    explicit CavettCase(const std::vector<Comp>& comps) {
        m_old = plat::SetIPComponentSource(this);
        for (const Comp& d : comps) {
            auto c = std::make_unique<ComponentInfo>(nullptr, Text("test"));
            c->DoIgnoreMe(1);
            c->IdPut(d.id);
            const auto st = static_cast<FenwixEnums::PropertyStatus>(2);
            c->BasicPut(FenwixEnums::CriticalTemperature, d.Tc, st);
            c->BasicPut(FenwixEnums::CriticalPressure, d.Pc, st);
            c->BasicPut(FenwixEnums::NormalBoilingPoint, d.Tb, st);
            if (d.cavett != kEmpty) c->BasicPut(FenwixEnums::CavettParameter, d.cavett, st);
            c->FamilyPut(static_cast<FenwixEnums::ChemicalFamily>(d.family));
            c->DoIgnoreMe(0);
            m_list.AddComponent(c.get());
            m_comps.push_back(std::move(c));
        }
        m_info = std::make_unique<PropertyInfo>(&m_list);
    }
    ~CavettCase() override {
        m_props.clear();
        plat::SetIPComponentSource(m_old);
    }
    int Count(ComponentManager*) override { return static_cast<int>(m_list.NC()); }
    long IdAt(ComponentManager*, int i) override { return m_comps[static_cast<size_t>(i)]->IdGet(); }
    ComponentInfo* At(ComponentManager*, int i) override {
        return i >= 0 && i < Count(nullptr) ? m_comps[static_cast<size_t>(i)].get() : nullptr;
    }
    ComponentManager* Manager() { return reinterpret_cast<ComponentManager*>(this); }
    ComponentInfo* Component(int i) { return m_comps[static_cast<size_t>(i)].get(); }
    IndexedComponentInfo* Entry(int i) { return m_list[i]; }

    Property* Make(const char* name, std::vector<Property*> deps) {
        RegProp* reg = FindRegProp(name);
        EXPECT_NE(reg, nullptr) << name;
        if (!reg) return nullptr;
        Property* p = reg->Create();
        m_props.emplace_back(p);
        if (!deps.empty()) p->RegisterReferences(deps);
        p->InitializeProperty(Manager(), nullptr);
        p->FinalizeProperty();
        EXPECT_TRUE(p->IsReady()) << name;
        return p;
    }
    Property* Fn(std::function<double(PropertyInfo*)> f) {
        m_props.emplace_back(new FnProperty(std::move(f)));
        return m_props.back().get();
    }
    Property* Const(double v) {
        return Fn([v](PropertyInfo*) { return v; });
    }
    // CavettDptr with ideal-gas enthalpy Hig(T) and heat capacity Cpig(T).
    Property* Dptr(std::function<double(PropertyInfo*)> hig = nullptr,
                   std::function<double(PropertyInfo*)> cpig = nullptr) {
        Property* unused = Const(0.0);
        Property* h = hig ? Fn(hig) : Const(0.0);
        Property* cp = cpig ? Fn(cpig) : Const(0.0);
        return Make("CavettDptr", {unused, unused, unused, unused, unused, unused, h, unused, cp});
    }
    PropertyInfo& State(double T, double P, const std::vector<double>& x) {
        m_info->ResetComposition();
        m_info->SetTemperature(T);
        m_info->SetPressure(P);
        for (size_t i = 0; i < x.size(); ++i) m_info->GetComposition()[i] = x[i];
        return *m_info;
    }

private:
    plat::IPComponentSource* m_old;
    std::vector<std::unique_ptr<ComponentInfo>> m_comps;
    ComponentList m_list;
    std::unique_ptr<PropertyInfo> m_info;
    std::vector<std::unique_ptr<Property>> m_props;
};

// The Cavett parameter of hexane fitted to its heat of vaporisation at the
// normal boiling point, 28.85 kJ/mol (Majer and Svoboda, Enthalpies of
// Vaporization of Organic Compounds, IUPAC Chem. Data Ser. 32, 1985).
double FitHexane(CavettCase& cs) {
    QuarnSimpleTable table;
    table.x = {298.15, 341.88, 400.0};
    table.y = {31560.0, 28850.0, 23000.0};
    return CalcCavett().Execute(&table, cs.Entry(0));
}

TEST(CavettFit, HexaneHeatOfVaporisationAtTbAnd25C) {
    CavettCase cs({kHexane});
    const double c = FitHexane(cs);
    ASSERT_NE(c, kEmpty);
    cs.Component(0)->BasicPut(FenwixEnums::CavettParameter, c, static_cast<FenwixEnums::PropertyStatus>(2));
    CalcCavett cav;
    // The fitted row is reproduced: the fit stops on a relative change of c
    // of 1e-7, which the steep Cavett form turns into a few 1e-7 in dHv.
    EXPECT_NEAR(cav.CalcEntOfVap(cs.Entry(0), 341.88), 28850.0, 28850.0 * 1e-6);
    // The Cavett temperature dependence predicts 31.56 kJ/mol at 25 C
    // (Majer and Svoboda) within 2 %.
    EXPECT_NEAR(cav.CalcEntOfVap(cs.Entry(0), 298.15), 31560.0, 0.02 * 31560.0);
    // Nothing at or above Tc.
    EXPECT_EQ(cav.CalcEntOfVap(cs.Entry(0), 507.6), 0.0);
    EXPECT_EQ(cav.CalcEntOfVap(cs.Entry(0), 600.0), 0.0);
}

TEST(CavettFit, RowsAndMissingData) {
    CavettCase cs({kHexane});
    CalcCavett cav;
    // No Cavett parameter: no heat of vaporisation.
    EXPECT_EQ(cav.CalcEntOfVap(cs.Entry(0), 300.0), kEmpty);
    // An empty table has no row near Tb.
    QuarnSimpleTable empty;
    EXPECT_EQ(cav.Execute(&empty, cs.Entry(0)), kEmpty);
    // One row far from Tb is fitted all the same.
    QuarnSimpleTable one;
    one.x = {420.0};
    one.y = {20000.0};
    const double c = cav.Execute(&one, cs.Entry(0));
    ASSERT_NE(c, kEmpty);
    cs.Component(0)->BasicPut(FenwixEnums::CavettParameter, c, static_cast<FenwixEnums::PropertyStatus>(2));
    EXPECT_NEAR(cav.CalcEntOfVap(cs.Entry(0), 420.0), 20000.0, 20000.0 * 1e-6);
    // A row above Tc carries nothing to fit.
    one.x = {520.0};
    EXPECT_EQ(cav.Execute(&one, cs.Entry(0)), kEmpty);
}

TEST(CavettFit, InstalledAsTheRegressionFit) {
    CavettCase cs({kHexane});
    ASSERT_TRUE(static_cast<bool>(plat::RegressionFits().cavett));
    QuarnSimpleTable table;
    table.x = {341.88};
    table.y = {28850.0};
    EXPECT_DOUBLE_EQ(plat::RegressionFits().cavett(&table, cs.Entry(0)),
                     CalcCavett().Execute(&table, cs.Entry(0)));
}

// Saturated liquid water (IAPWS-IF97 tables: psat(25 C) = 3.1699 kPa,
// psat(100 C) = 101.418 kPa, h'(25 C) = 104.83, h'(100 C) = 419.17 kJ/kg;
// CODATA: Hf(H2O, l) = -285.83 kJ/mol, dHvap(25 C) = 43.99 kJ/mol).
TEST(CavettWater, CorrelationsAgainstSteamTables) {
    EXPECT_NEAR(plat::CavettWaterPsat(298.15), 3.1699, 0.005 * 3.1699);
    EXPECT_NEAR(plat::CavettWaterPsat(373.15), 101.418, 0.005 * 101.418);
    EXPECT_NEAR(plat::CavettWaterTsat(101.325), 373.12, 0.3);
    EXPECT_NEAR(plat::CavettWaterTsat(1554.9), 473.15, 0.5);  // 200 C
    const double dh = plat::CavettWaterEnthalpy(373.15, 101.418) - plat::CavettWaterEnthalpy(298.15, 101.325);
    EXPECT_NEAR(dh, (419.17 - 104.83) * 18.015, 0.005 * 5663.0);
    // Liquid water at 25 C: -285830 kJ/kmol (CODATA) on the library's basis,
    // which lies 12 kJ/kmol over CODATA's ideal-gas enthalpy of formation
    // (the databank's -241814 against -241826); the series meets the steam
    // tables to about 1 kJ/kg (18 kJ/kmol).
    EXPECT_NEAR(plat::CavettWaterEnthalpy(298.15, 101.325), -285830.0 - 12.0, 20.0);
    // h'(500 K) = 975.4 kJ/kg at 2.639 MPa, 0.5 %.
    EXPECT_NEAR(plat::CavettWaterEnthalpy(500.0, 2639.0) - plat::CavettWaterEnthalpy(298.15, 101.325),
                (975.4 - 104.83) * 18.015, 0.005 * 15683.0);
    // Liquid molar volume at 25 C: 18.069 cm3/mol.
    EXPECT_NEAR(plat::CavettWaterVolume(298.15, 101.325), 0.018069, 0.002 * 0.018069);
    // Below the ice point: the 273.15 K value carried down with the linear Cp.
    const double cp = (263.15 - 288.16) * 0.152 / 84.0 + 75.4458;
    // (At 0.1 kPa, below the saturation pressure of both, so no compression term.)
    EXPECT_NEAR(plat::CavettWaterEnthalpy(263.15, 0.1), plat::CavettWaterEnthalpy(273.15, 0.1) - cp * 10.0,
                1e-6);
}

TEST(CavettWater, PureWaterDepartureIsMinusHeatOfVaporisation) {
    CavettCase cs({kWater});
    // Ideal-gas water at 25 C: Hf(g) = -241.826 kJ/mol, Cp = 33.58 J/(mol K).
    Property* d = cs.Dptr([](PropertyInfo*) { return -241826.0; }, [](PropertyInfo*) { return 33.58; });
    PropertyInfo& s = cs.State(298.15, 101.325, {1.0});
    const double hd = d->Calc(&s);
    EXPECT_NEAR(hd, -43990.0, 0.01 * 43990.0);
    EXPECT_NEAR(d->GetVector()[0], hd / 298.15, 1e-9);
    // Cp of liquid water at 25 C, 75.33 J/(mol K), less the ideal gas's.
    EXPECT_NEAR(d->GetVector()[1], 75.33 - 33.58, 0.3);
    // The request's own composition is back after the one-component calls.
    EXPECT_EQ(s.GetComposition(), s.GetFirstArray());
    EXPECT_EQ(s.GetComposition()[0], 1.0);
}

TEST(CavettDptr, HexaneDepartureFollowsTheFittedHeatOfVaporisation) {
    CavettCase cs({kHexane});
    const double c = FitHexane(cs);
    cs.Component(0)->BasicPut(FenwixEnums::CavettParameter, c, static_cast<FenwixEnums::PropertyStatus>(2));
    Property* d = cs.Dptr();  // read the parameter at finalisation
    for (double T : {280.0, 298.15, 341.88, 400.0}) {
        SCOPED_TRACE(T);
        const double hd = d->Calc(&cs.State(T, 101.325, {1.0}));
        EXPECT_NEAR(hd, -CalcCavett().CalcEntOfVap(cs.Entry(0), T), 1e-9 * std::fabs(hd));
        // The heat-capacity departure is dHd/dT.
        const double cd = d->GetVector()[1];
        const double hP = d->Calc(&cs.State(T + 1e-3, 101.325, {1.0}));
        const double hM = d->Calc(&cs.State(T - 1e-3, 101.325, {1.0}));
        EXPECT_NEAR(cd, (hP - hM) / 2e-3, 1e-5 * std::fabs(cd) + 1e-6);
    }
    // The departure records the state it was calculated at.
    EXPECT_EQ(d->GetTemperature(), 400.0 - 1e-3);
}

TEST(CavettDptr, FamilyAndSupercriticalBranches) {
    const double c = 0.27;
    Comp hc = kHexane;
    hc.cavett = c;
    Comp other = hc;
    other.id = 9;
    other.family = 3;
    CavettCase cs({hc, other});
    Property* d = cs.Dptr();
    const double T = 0.99 * hc.Tc, P = hc.Pc;
    // Family 0 takes the smaller (more negative) of the two forms; near Tc that is the supercritical one.
    const double tr = 0.99, pr = 1.0;
    const double F = 10.273695 + (-1.5594238 - 0.168872 * pr) * tr * tr + 0.019399 * tr * tr * tr -
                     0.03060833 * tr * tr * tr * tr;
    const double hsup = F * hc.Tc * -4.1868;
    const double hsub = -CalcCavett().CalcEntOfVap(cs.Entry(0), T);
    ASSERT_LT(hsup, hsub);
    EXPECT_NEAR(d->Calc(&cs.State(T, P, {1.0, 0.0})), hsup, 1e-9 * std::fabs(hsup));
    const double dFdTr =
        2.0 * (-1.5594238 - 0.168872 * pr) * tr + 3.0 * 0.019399 * tr * tr - 4.0 * 0.03060833 * tr * tr * tr;
    EXPECT_NEAR(d->GetVector()[1], dFdTr * -4.1868, 1e-9);
    // Another family keeps the subcritical form up to Tc.
    EXPECT_NEAR(d->Calc(&cs.State(T, P, {0.0, 1.0})), hsub, 1e-9 * std::fabs(hsub));
    // Mole-fraction average.
    EXPECT_NEAR(d->Calc(&cs.State(T, P, {0.25, 0.75})), 0.25 * hsup + 0.75 * hsub, 1e-9 * std::fabs(hsub));
    // Well above Tc the supercritical polynomial is negative: no departure, no Cp term.
    EXPECT_EQ(d->Calc(&cs.State(2.5 * hc.Tc, P, {0.5, 0.5})), 0.0);
    EXPECT_EQ(d->GetVector()[0], 0.0);
    EXPECT_EQ(d->GetVector()[1], 0.0);
    // Exactly at Tc the subcritical form stays finite.
    const double atTc = d->Calc(&cs.State(hc.Tc, P, {0.0, 1.0}));
    EXPECT_TRUE(std::isfinite(atTc));
    EXPECT_TRUE(std::isfinite(d->GetVector()[1]));
}

TEST(CavettDptr, MissingDataGivesTheEmptyValue) {
    CavettCase cs({kHexane});  // no Cavett parameter
    Property* d = cs.Dptr();
    EXPECT_EQ(d->Calc(&cs.State(300.0, 101.325, {1.0})), kEmpty);
    // Water without the ideal-gas members.
    CavettCase water({kWater});
    Property* w = water.Make("CavettDptr", {water.Const(0.0), nullptr});
    EXPECT_EQ(w->Calc(&water.State(300.0, 101.325, {1.0})), kEmpty);
}

// The members on the departure obey H = U + PV, A = U - TS, G = H - TS and
// Cp = dH/dT when the vapour and ideal-gas members are consistent.
TEST(CavettMembers, CaloricIdentities) {
    Comp hc = kHexane;
    hc.cavett = 0.27;
    CavettCase cs({hc});
    Property* d = cs.Dptr();
    // Ideal gas: H = 100 T, Cp = 100, S = 100 ln T - R ln P, V = 0.13 (liquid).
    auto hig = [](PropertyInfo* i) { return 100.0 * i->GetTemperature(); };
    auto sig = [](PropertyInfo* i) {
        return 100.0 * std::log(i->GetTemperature()) - R * std::log(i->GetPressure());
    };
    auto vl = [](PropertyInfo*) { return 0.13; };
    Property* Hig = cs.Fn(hig);
    Property* Sig = cs.Fn(sig);
    Property* Cpig = cs.Const(100.0);
    Property* Aig = cs.Fn(
        [&](PropertyInfo* i) { return hig(i) - R * i->GetTemperature() - i->GetTemperature() * sig(i); });
    Property* Uig = cs.Fn([&](PropertyInfo* i) { return hig(i) - R * i->GetTemperature(); });
    Property* Gig = cs.Fn([&](PropertyInfo* i) { return hig(i) - i->GetTemperature() * sig(i); });
    Property* V = cs.Fn(vl);

    Property* H = cs.Make("CavettEnthalpy", {d, Hig, Hig});
    Property* S = cs.Make("CavettEntropy", {d, Sig, Sig});
    Property* Cp = cs.Make("CavettCp", {d, Cpig, Cpig});
    Property* Cv = cs.Make("CavettCv", {Cp});
    Property* A = cs.Make("CavettHelmholtz", {Aig, H, Hig, S, Sig, V});
    Property* U = cs.Make("CavettInternal", {Uig, A, Aig, S, Sig});
    Property* G = cs.Make("CavettGibbs", {A, V, Aig, Gig});

    const double T = 320.0, P = 500.0;
    PropertyInfo& s = cs.State(T, P, {1.0});
    const double h = H->Calc(&s), sv = S->Calc(&s), cp = Cp->Calc(&s);
    const double hd = d->Calc(&s);
    EXPECT_NEAR(h, 100.0 * T + hd, 1e-9 * std::fabs(h));
    EXPECT_NEAR(sv, sig(&s) + hd / T, 1e-9);
    EXPECT_NEAR(Cv->Calc(&s), cp - R, 1e-9);
    const double hP = H->Calc(&cs.State(T + 1e-3, P, {1.0}));
    const double hM = H->Calc(&cs.State(T - 1e-3, P, {1.0}));
    EXPECT_NEAR(cp, (hP - hM) / 2e-3, 1e-5 * std::fabs(cp));
    H->Calc(&cs.State(T, P, {1.0}));
    EXPECT_EQ(H->GetTemperature(), T);  // the state it was calculated at
    const double u = U->Calc(&s), a = A->Calc(&s), g = G->Calc(&s);
    EXPECT_NEAR(u, h - P * 0.13, 1e-7 * std::fabs(h));
    EXPECT_NEAR(a, u - T * sv, 1e-7 * std::fabs(h));
    EXPECT_NEAR(g, h - T * sv, 1e-7 * std::fabs(h));
}

TEST(CavettMembers, ExcessCompanions) {
    CavettCase cs({kHexane});
    Property* hl = cs.Fn([](PropertyInfo* i) { return 2.0 * i->GetTemperature() * i->GetTemperature(); });
    Property* he = cs.Fn([](PropertyInfo* i) { return 5.0 * i->GetTemperature(); });
    PropertyInfo& s = cs.State(300.0, 100.0, {1.0});
    for (const char* name : {"CavettExcessEnthalpy", "BaseAndExcessLiqEnthalpy"}) {
        SCOPED_TRACE(name);
        EXPECT_NEAR(cs.Make(name, {hl, he})->Calc(&s), 180000.0 + 1500.0, 1e-9);
        EXPECT_NEAR(cs.Make(name, {hl, nullptr})->Calc(&s), 180000.0, 1e-9);
        EXPECT_EQ(cs.Make(name, {})->Calc(&s), kEmpty);
    }
    EXPECT_NEAR(cs.Make("CavettExcessCp", {cs.Const(150.0), he})->Calc(&s), 155.0, 1e-6);
    EXPECT_NEAR(cs.Make("CavettExcessCp", {cs.Const(150.0), nullptr})->Calc(&s), 150.0, 1e-12);
    EXPECT_EQ(cs.Make("CavettExcessCp", {})->Calc(&s), kEmpty);
    EXPECT_NEAR(cs.Make("DerivativeOfLiqEnthalpy", {hl})->Calc(&s), 4.0 * 300.0, 1e-2);
    EXPECT_EQ(cs.Make("DerivativeOfLiqEnthalpy", {})->Calc(&s), kEmpty);
}

TEST(CavettCvdPdtV, ZeroAboveTheCriticalAndReducedTemperatureFloor) {
    Comp hc = kHexane;
    CavettCase cs({hc});
    const auto st = static_cast<FenwixEnums::PropertyStatus>(2);
    cs.Component(0)->BasicPut(FenwixEnums::COSTALDCharacteristicVolume, 0.3682, st);
    cs.Component(0)->BasicPut(FenwixEnums::COSTALDAcentricFactor, 0.2997, st);
    std::vector<double> seen;
    Property* vsat = cs.Fn([&](PropertyInfo* i) {
        seen.push_back(i->GetTemperature());
        return 0.4;
    });
    Property* p =
        cs.Make("CavettCvdPdtV", {cs.Const(0.13), cs.Fn([](PropertyInfo* i) { return i->GetTemperature(); }),
                                  vsat, vsat, cs.Const(507.6), cs.Const(0.0)});
    EXPECT_EQ(p->Calc(&cs.State(507.6, 5000.0, {1.0})), 0.0);
    EXPECT_TRUE(seen.empty());
    const double v = p->Calc(&cs.State(100.0, 5000.0, {1.0}));
    EXPECT_TRUE(std::isfinite(v));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], 0.251);
    EXPECT_EQ(cs.State(100.0, 5000.0, {1.0}).GetTemperature(), 100.0);
}

TEST(CavettRegistration, ClassesAndTheirReferences) {
    struct Row {
        const char* name;
        std::vector<const char*> refs;
    };
    const Row rows[] = {
        {"CavettDptr",
         {"Steam67LiqEnthalpy", "Steam67LiqEntropy", "Steam67LiqCp", "@Vapour,Cp", "@Vapour,Enthalpy",
          "@Vapour,Entropy", "IdealGasH", "IdealGasEntropy", "IdealGasCp"}},
        {"CavettEnthalpy", {"CavettDptr", "@Vapour,Enthalpy", "IdealGasH"}},
        {"CavettEntropy", {"CavettDptr", "@Vapour,Entropy", "IdealGasEntropy"}},
        {"CavettCp", {"CavettDptr", "@Vapour,Cp", "IdealGasCp"}},
        {"CavettCv", {"CavettCp"}},
        {"CavettHelmholtz",
         {"IdealGasHelmholtz", "CavettEnthalpy", "IdealGasH", "CavettEntropy", "IdealGasEntropy",
          "COSTALDLiquidVolume"}},
        {"CavettInternal",
         {"IdealGasInternal", "CavettHelmholtz", "IdealGasHelmholtz", "CavettEntropy", "IdealGasEntropy"}},
        {"CavettGibbs", {"CavettHelmholtz", "COSTALDLiquidVolume", "IdealGasHelmholtz", "IdealGasGibbs"}},
        {"CavettCvdPdtV",
         {"COSTALDLiquidVolume", "COSTALD_VapPress", "COSTALD_Vsat0", "COSTALD_Vsat1", "COSTALD_Tc",
          "COSTALD_HardTerm"}},
        {"CavettExcessEnthalpy", {"CavettEnthalpy", "@Liquid1,ExcessEnthalpy"}},
        {"CavettExcessCp", {"CavettCp", "@Liquid1,ExcessEnthalpy"}},
        {"BaseAndExcessLiqEnthalpy", {"@Liquid1,BaseEnthalpy", "@Liquid1,ExcessEnthalpy"}},
        {"DerivativeOfLiqEnthalpy", {"@Liquid1,Enthalpy"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RegProp* reg = FindRegProp(row.name);
        ASSERT_NE(reg, nullptr);
        EXPECT_FALSE(reg->UsesIP());
        const char* const* refs = reg->GetReferences();
        size_t n = 0;
        while (refs[n]) ++n;
        ASSERT_EQ(n, row.refs.size());
        for (size_t i = 0; i < n; ++i) EXPECT_STREQ(refs[i], row.refs[i]);
    }
}

}  // namespace
