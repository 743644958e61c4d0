// Property-table variables and the grid of flashed state points on real
// packages of the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "streams/PropertyTable.h"
#include "streams/StreamCase.h"

using namespace streamtest;


namespace {

// A grid over a package with its composition variables; the selected
// properties belong to the test.
struct Grid {
    explicit Grid(FluidPackage* fp) : grid(&selected, &basis) {
        grid.SetFluidPackage(fp);
        grid.RebuildVariables();
    }
    ~Grid() {
        for (PropViewMPropertyVariable* v : selected) delete v;
    }
    void Select(int k, const char* name) {
        selected.push_back(new PropViewMPropertyVariable(k, Text(name)));
        grid.ExpandProperties(false);
    }
    // The bulk values of one intensive variable in row order.
    std::vector<double> Column(PropViewVariable& v) const {
        std::vector<double> out;
        for (size_t r = 0; r < grid.RowCount(); ++r) out.push_back(grid.GetBulkValue(r, &v));
        return out;
    }
    MajorPropertyList selected;
    int basis = 0;
    PropViewGrid grid;
};

void Range(PropViewVariable& v, double lo, double hi, int steps) {
    v.SetLower(lo);
    v.SetUpper(hi);
    v.SetSteps(steps);
}

}  // namespace

// ---------------------------------------------------------------- variables

TEST(PropViewVariableTest, BoundsModesAndValues) {
    PropViewIntensiveVariable t(Text("Temperature"), 1, PropViewVariable::Temperature);
    t.SetLower(5.0);
    EXPECT_EQ(t.Mode(), PropViewVariable::Fixed);
    EXPECT_EQ(t.Lower(), 5.0);
    EXPECT_EQ(t.Upper(), 5.0);
    t.SetUpper(2.0);
    EXPECT_EQ(t.Mode(), PropViewVariable::Range);
    EXPECT_EQ(t.Lower(), 2.0);
    EXPECT_EQ(t.Upper(), 5.0);

    PropViewIntensiveVariable r(Text("Pressure"), 2, PropViewVariable::Pressure);
    Range(r, 10.0, 20.0, 6);
    EXPECT_DOUBLE_EQ(r.Value(2), 14.0);
    r.SetSteps(1);
    EXPECT_EQ(r.Value(2), kEmpty);
    PropViewIntensiveVariable none(Text("Pressure"), 2, PropViewVariable::Pressure);
    EXPECT_EQ(none.Value(0), kEmpty);

    // Absolute zero and a zero pressure are refused; a vapour fraction of 1 is
    // taken; an enthalpy of any size a model can give is taken, 1e300 not.
    struct Case { int kind; double v; bool ok; };
    for (const Case& c : {Case{PropViewVariable::Temperature, -273.15, false},
                          Case{PropViewVariable::Temperature, -273.0, true},
                          Case{PropViewVariable::Pressure, 0.0, false},
                          Case{PropViewVariable::PhaseFraction, 1.0, true},
                          Case{PropViewVariable::PhaseFraction, 1.01, false},
                          Case{PropViewVariable::Enthalpy, -1e7, true},
                          Case{PropViewVariable::Enthalpy, 1e300, false}}) {
        PropViewIntensiveVariable v(Text("v"), 65, c.kind);
        double x = c.v;
        EXPECT_EQ(v.IsValidValue(x), c.ok) << c.kind << " " << c.v;
        v.SetLower(c.v);
        EXPECT_EQ(v.Mode(), c.ok ? PropViewVariable::Fixed : PropViewVariable::Free);
    }
}

TEST(PropViewVariableTest, PropertyChoices) {
    struct Case { int k; int unit; bool perComponent; int phase; };
    for (const Case& c : {Case{FenwixEnums::MassFrac, 0, true, 10}, Case{FenwixEnums::Density, 7, false, 10},
                          Case{FenwixEnums::Enthalpy, 21, false, 10}, Case{FenwixEnums::Zfactor, 65, false, 10},
                          Case{FenwixEnums::LnFugCoeff, 65, true, 1}, Case{FenwixEnums::SpeedOfSound, 43, false, 0},
                          Case{FenwixEnums::KValue, 65, true, 1}, Case{FenwixEnums::Viscosity, 11, false, 10}}) {
        PropViewMPropertyVariable v(c.k, Text("p"));
        EXPECT_EQ(v.UnitType(), c.unit) << c.k;
        EXPECT_EQ(v.PerComponent(), c.perComponent) << c.k;
        EXPECT_EQ(v.DefaultPhase(), c.phase) << c.k;
        EXPECT_EQ(v.Mode(), PropViewVariable::NotUsed);
        EXPECT_EQ(v.Steps(), 20);
    }
}

TEST_F(StreamCase, PerComponentCopyNamesItsComponent) {
    FluidPackage* fp = Package({kMethane, kWater});
    ASSERT_NE(fp, nullptr);
    Grid g(fp);
    g.Select(FenwixEnums::LnFugCoeff, "ln phi");
    ASSERT_EQ(g.grid.Expanded().size(), 2u);
    const PropViewMPropertyVariable& water = *g.grid.Expanded()[1];
    EXPECT_EQ(water.Name(), Text("ln phi [Water]"));
    EXPECT_EQ(water.Index(), 1);
    EXPECT_EQ(water.DefaultPhase(), FenwixEnums::Liquid1);
    EXPECT_EQ(g.grid.NumberOfVariables(), 4 + 2 + 2);
    EXPECT_EQ(g.grid.GetVariable(8), nullptr);
}

// ---------------------------------------------------------------- grid

TEST_F(StreamCase, GridWalksRangesInNestedOrder) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    Range(g.grid.TemperatureVar(), 0.0, 100.0, 3);
    g.grid.PressureVar().SetLower(1000.0);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    EXPECT_EQ(g.Column(g.grid.TemperatureVar()), (std::vector<double>{0.0, 50.0, 100.0}));
    for (size_t r = 0; r < g.grid.RowCount(); ++r) EXPECT_FALSE(g.grid.Data().Unsolved(r));
    EXPECT_EQ(g.grid.PhaseFractionVar().Mode(), PropViewVariable::NotUsed);

    Range(g.grid.TemperatureVar(), 0.0, 100.0, 2);
    Range(g.grid.PressureVar(), 1.0, 2.0, 2);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    EXPECT_EQ(g.Column(g.grid.TemperatureVar()), (std::vector<double>{0.0, 0.0, 100.0, 100.0}));
    EXPECT_EQ(g.Column(g.grid.PressureVar()), (std::vector<double>{1.0, 2.0, 1.0, 2.0}));
    // The walk keeps every point's own state: the flash gave back what it was given.
    EXPECT_EQ(g.grid.FlashCount(), 4);
}

TEST_F(StreamCase, GridRefusesIncompleteVariables) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    g.grid.TemperatureVar().SetLower(20.0);
    EXPECT_EQ(g.grid.Calculate(), PropViewGrid::MissingVarData);
    g.grid.PressureVar().SetLower(100.0);
    g.grid.PhaseFractionVar().SetLower(0.5);
    EXPECT_EQ(g.grid.Calculate(), PropViewGrid::MissingVarData);
    EXPECT_EQ(g.grid.FlashCount(), 0);
    EXPECT_EQ(g.grid.RowCount(), 0u);
    // Enthalpy and vapour fraction with temperature: the fraction is dropped.
    g.grid.PhaseFractionVar().Reset(PropViewVariable::Free);
    g.grid.PressureVar().Reset(PropViewVariable::Free);
    g.grid.PhaseFractionVar().SetLower(0.5);
    g.grid.EnthalpyVar().SetLower(-1000.0);
    EXPECT_FALSE(g.grid.CheckVariables());
    EXPECT_EQ(g.grid.PhaseFractionVar().Mode(), PropViewVariable::NotUsed);
    // A range of one step, or with a missing bound, fails.
    Grid h(fp);
    Range(h.grid.TemperatureVar(), 0.0, 10.0, 1);
    h.grid.PressureVar().SetLower(100.0);
    EXPECT_FALSE(h.grid.CheckVariables());
}

TEST_F(StreamCase, FractionsAboveOneGiveAnUnsolvedRowWithoutFlash) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    g.grid.TemperatureVar().SetLower(20.0);
    g.grid.PressureVar().SetLower(100.0);
    g.grid.Compositions()[0]->SetLower(0.7);
    g.grid.Compositions()[1]->SetLower(0.6);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 1u);
    EXPECT_TRUE(g.grid.Data().Unsolved(0));
    EXPECT_EQ(g.grid.FlashCount(), 0);
    // Every fraction given: the check fails, and the message names the
    // fraction to free.
    g.grid.Compositions()[2]->SetLower(0.1);
    plat::HostLog().Clear();
    EXPECT_EQ(g.grid.Calculate(), PropViewGrid::MissingVarData);
    std::string named;
    for (const auto& e : plat::HostLog().Entries())
        if (e.key == "PropTableCompositionFixed" && !e.args.empty())
            if (const auto* text = std::get_if<std::string>(&e.args[0])) named = *text;
    EXPECT_EQ(named, "Propane");
    // One open fraction takes the remainder.
    g.grid.Compositions()[1]->Reset(PropViewVariable::Free);
    g.grid.Compositions()[0]->Reset(PropViewVariable::Free);
    g.grid.Compositions()[0]->SetLower(0.25);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 1u);
    const PropTableRow first = g.grid.Row(0);
    const PropTablePoint& bulk = *first.points[0];
    EXPECT_NEAR(bulk.GetComposition()[1], 0.65, 1e-12);
}

TEST_F(StreamCase, MassBasisIsConvertedBothWays) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    g.basis = 1;
    g.grid.TemperatureVar().SetLower(100.0);
    g.grid.PressureVar().SetLower(100.0);
    g.grid.Compositions()[0]->SetLower(0.5);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 1u);
    const PropTableRow row = g.grid.Row(0);
    ASSERT_EQ(row.unsolved, 0);
    // A vapour at 100 C and 1 bar: one phase and the bulk, both back in mass fractions.
    EXPECT_NEAR(row.points[0]->GetComposition()[0], 0.5, 1e-12);
    // Molar masses 44.09562 and 58.1222 (components.csv): x = (0.5/44.1)/(0.5/44.1 + 0.5/58.1).
    const double x = (0.5 / 44.09562) / (0.5 / 44.09562 + 0.5 / 58.1222);
    std::vector<double> mole(2);
    g.grid.ConvertBasis(row.points[0]->GetComposition(), mole.data(), 1, 0);
    EXPECT_NEAR(mole[0], x, 1e-9);
    // A missing molar mass leaves the entry empty instead of dividing by it.
    SetConstants(fp, 1, kEmpty, kEmpty);
    const double in[2] = {0.5, 0.5};
    g.grid.ConvertBasis(in, mole.data(), 1, 0);
    EXPECT_EQ(mole[1], kEmpty);
    EXPECT_NEAR(mole[0], 1.0, 1e-12);
}

TEST_F(StreamCase, StreamAmountsWeightTheMixedFeed) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    auto a = Stream(fp);
    auto b = Stream(fp);
    SetFeed(*b, {0.2, 0.8});
    Grid g(fp);
    g.grid.SetCompositionMode(0);
    EXPECT_EQ(g.grid.Calculate(), PropViewGrid::NoStreams);
    g.grid.AddStream(nullptr, a.get());
    g.grid.AddStream(nullptr, b.get());
    g.grid.TemperatureVar().SetLower(80.0);
    g.grid.PressureVar().SetLower(100.0);
    g.grid.Streams()[0]->SetLower(1.0);
    g.grid.Streams()[1]->SetLower(3.0);
    // The first stream has no composition yet.
    EXPECT_EQ(g.grid.Calculate(), PropViewGrid::MissingStreamSpec);
    SetFeed(*a, {1.0, 0.0});
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 1u);
    const PropTableRow first = g.grid.Row(0);
    const PropTablePoint& bulk = *first.points[0];
    EXPECT_NEAR(bulk.GetComposition()[0], (1.0 * 1.0 + 3.0 * 0.2) / 4.0, 1e-12);
    EXPECT_EQ(bulk.Amounts()[1], 3.0);
}

TEST_F(StreamCase, KeyRowSelectsRows) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    Range(g.grid.TemperatureVar(), 0.0, 100.0, 3);
    Range(g.grid.PressureVar(), 100.0, 200.0, 2);
    PropTableRow key;
    g.grid.BuildKeyRow(key);  // calculates
    ASSERT_EQ(g.grid.RowCount(), 6u);
    std::vector<long> shown;
    g.grid.FilterRows(key, shown);
    EXPECT_EQ(shown.size(), 6u);
    PropertyTableValue t{&g.grid.TemperatureVar(), 10, 0, 1, 0};
    g.grid.SetRowValue(key, t, 50.0);
    g.grid.FilterRows(key, shown);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(g.grid.GetBulkValue(static_cast<size_t>(shown[1]), &g.grid.PressureVar()), 200.0);
    g.grid.SetRowValue(key, t, 51.0);
    g.grid.FilterRows(key, shown);
    // No row matches: the table shows the key itself.
    ASSERT_EQ(shown, std::vector<long>{PropViewGrid::kKeyRow});
    EXPECT_EQ(g.grid.GetRowValue(key, t), 51.0);
}

// The grid's rows are the library's own flash of the same state points: a
// stream flashed at each point gives the same phases and properties.
TEST_F(StreamCase, PengRobinsonRowsMatchTheStreamFlash) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    g.Select(FenwixEnums::Density, "Density");
    g.Select(FenwixEnums::Cp, "Cp");
    Range(g.grid.TemperatureVar(), 0.0, 60.0, 4);
    g.grid.PressureVar().SetLower(500.0);
    g.grid.Compositions()[0]->SetLower(0.4);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 4u);
    for (size_t r = 0; r < g.grid.RowCount(); ++r) {
        const PropTableRow row = g.grid.Row(r);
        ASSERT_EQ(row.unsolved, 0);
        const double T = row.points[0]->GetTemperature();
        TestStream s;
        s.scripted = false;
        s.SetFluidPackage(fp, 1);
        SetFeed(s, {0.4, 0.6});
        s.Pressure(500.0);
        s.Temperature(T + 273.15);
        ASSERT_EQ(s.StatusText(), "SolvedQuarnStream") << T;
        EXPECT_NEAR(row.points[0]->GetPhaseFraction(), s.VapFraction(), 1e-10) << T;
        EXPECT_NEAR(row.points[0]->PhaseProperty(FenwixEnums::Enthalpy), s.PhaseMoleEnthalpy(0),
                    1e-10 * std::fabs(s.PhaseMoleEnthalpy(0))) << T;
        for (size_t i = 1; i < row.points.size(); ++i) {
            const PropTablePoint& p = *row.points[i];
            const int k = s.PhaseIndex(static_cast<FenwixEnums::Phases>(p.GetPhaseType()), 1);
            ASSERT_GT(k, 0);
            EXPECT_NEAR(p.GetComposition()[0], s.PhaseMolarComposition(k)[0], 1e-10);
            // The stream's molar density (kmol/m3) times the phase's molar
            // mass is the table's mass density (kg/m3); molar masses of
            // ChemSep 8.32.
            const double mw = 44.09562 * p.GetComposition()[0] + 58.1222 * p.GetComposition()[1];
            const double rho = s.GetPhaseProperty(k, FenwixEnums::Density) * mw;
            EXPECT_NEAR(p.RefValue(FenwixEnums::Density, 0), rho, 1e-9 * std::fabs(rho));
        }
    }
    // The propane-butane mixture at 500 kPa boils between 0 and 60 C
    // (bubble point 300 K at 539 kPa): the first row is liquid, the last vapour.
    const PropTableRow first = g.grid.Row(0), last = g.grid.Row(g.grid.RowCount() - 1);
    ASSERT_EQ(first.points.size(), 2u);
    EXPECT_EQ(first.points[1]->GetPhaseType(), FenwixEnums::Liquid1);
    EXPECT_EQ(last.points[1]->GetPhaseType(), FenwixEnums::Vapour);
}

// Every unit-bearing column of a table of methane at 25 C and 5000 kPa on
// Peng-Robinson against the hand calculation of the same equation of state
// (Tc 190.56 K, Pc 4599 kPa, omega 0.011, M 16.04246 kg/kmol of ChemSep
// 8.32; ideal-gas Cp of its DIPPR 100 equation; R 8.314462618 kJ/kmol-K):
// Z = 0.899529, V = Z R T / P, rho = M / V; H = Hf(ideal gas, 25 C) + H_res
// with Hf = -74520 kJ/kmol; Cp = Cp_ig + dH_res/dT; Cv = Cp + T (dP/dT)_V^2
// / (dP/dV)_T; S = S_ig(25 C, 101.325 kPa) - R ln(P / 101.325) + S_res with
// S_ig = 186.27 kJ/kmol-K. A single-phase point's bulk values are those of
// its one phase.
TEST_F(StreamCase, MethaneColumnsHoldTheirUnits) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    struct Column {
        int k;
        const char* name;
        double expected, tolerance;  // in the column's unit
    };
    const Column columns[] = {
        {FenwixEnums::MoleWeight, "M (kg/kmol)", 16.04246, 1e-6},
        {FenwixEnums::Volume, "V (m3/kmol)", 0.445979, 0.0002},
        {FenwixEnums::Zfactor, "Z", 0.899529, 0.0004},
        {FenwixEnums::Density, "rho (kg/m3)", 35.9714, 0.05},
        {FenwixEnums::Enthalpy, "H (kJ/kmol)", -75432.95, 1.0},
        {FenwixEnums::Cp, "Cp (kJ/kmol-K)", 41.558, 0.1},
        {FenwixEnums::Cv, "Cv (kJ/kmol-K)", 28.069, 0.1},
        {FenwixEnums::Entropy, "S (kJ/kmol-K)", 151.675, 0.01},
        // Transport: the dilute-gas values of ChemSep's DIPPR 102 equations
        // (0.011144 cP, 0.034204 W/m-K) raised by the dense-gas correction,
        // which at 5 MPa lies between 0 and 15 %.
        {FenwixEnums::Viscosity, "mu (cP)", 0.011144 * 1.075, 0.011144 * 0.075},
        {FenwixEnums::Conductivity, "k (W/m-K)", 0.034204 * 1.075, 0.034204 * 0.075},
    };
    for (const Column& c : columns) g.Select(c.k, c.name);
    g.grid.TemperatureVar().SetLower(25.0);
    g.grid.PressureVar().SetLower(5000.0);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 1u);
    const PropTableRow row = g.grid.Row(0);
    ASSERT_EQ(row.points.size(), 2u);  // the bulk and the vapour
    EXPECT_EQ(row.points[1]->GetPhaseType(), FenwixEnums::Vapour);
    EXPECT_DOUBLE_EQ(row.points[0]->GetTemperature(), 25.0);
    EXPECT_DOUBLE_EQ(row.points[0]->GetPressure(), 5000.0);
    for (const Column& c : columns)
        for (const auto& p : row.points)
            EXPECT_NEAR(p->RefValue(c.k, 0), c.expected, c.tolerance) << c.name << " phase " << p->GetPhaseType();
}

// A point of two phases has the mass density of the whole: its mass over its
// volume, sum(beta M) / sum(beta M / rho) over the phases.
TEST_F(StreamCase, TwoPhaseBulkDensityIsMassOverVolume) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    g.Select(FenwixEnums::Density, "Density");
    g.grid.TemperatureVar().SetLower(26.85);
    g.grid.PressureVar().SetLower(500.0);
    g.grid.Compositions()[0]->SetLower(0.4);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 1u);
    const PropTableRow row = g.grid.Row(0);
    ASSERT_EQ(row.points.size(), 3u);
    double mass = 0.0, volume = 0.0;
    for (size_t i = 1; i < row.points.size(); ++i) {
        const PropTablePoint& p = *row.points[i];
        const double mw = 44.09562 * p.GetComposition()[0] + 58.1222 * p.GetComposition()[1];
        mass += p.GetPhaseFraction() * mw;
        volume += p.GetPhaseFraction() * mw / p.RefValue(FenwixEnums::Density, 0);
    }
    EXPECT_NEAR(row.points[0]->RefValue(FenwixEnums::Density, 0), mass / volume, 1e-9 * mass / volume);
    // Between the vapour's and the liquid's.
    EXPECT_GT(row.points[0]->RefValue(FenwixEnums::Density, 0), row.points[1]->RefValue(FenwixEnums::Density, 0));
}

// ---------------------------------------------------------------- large grids

TEST_F(StreamCase, HugeGridIsRefusedBeforeAnyFlash) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    Range(g.grid.TemperatureVar(), 0.0, 100.0, 60000);
    Range(g.grid.PressureVar(), 100.0, 200.0, 60000);
    EXPECT_EQ(g.grid.Calculate(), PropViewGrid::TooManyPoints);
    EXPECT_EQ(g.grid.FlashCount(), 0);
    EXPECT_EQ(g.grid.RowCount(), 0u);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "PropTableTooManyPoints"));
}

TEST_F(StreamCase, LongGridReportsProgressAndHonoursBreak) {
    FluidPackage* fp = Package({kMethane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    Range(g.grid.TemperatureVar(), 0.0, 400.0, 401);
    Range(g.grid.PressureVar(), 100.0, 1000.0, 10);
    plat::HostLog().Clear();
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 4010u);
    // Status reports in slot 2 at least every 1 % of the points, then the slot cleared.
    int reports = 0, lastDone = 0, maxGap = 0;
    bool clearedLast = false;
    for (const plat::LogEntry& e : plat::HostLog().Entries()) {
        if (e.kind == plat::LogKind::Status && e.slot == 2) {
            ++reports;
            long done = 0, total = 0;
            ASSERT_EQ(std::sscanf(e.text.c_str(), "Property table: %ld of %ld points", &done, &total), 2);
            EXPECT_EQ(total, 4010);
            maxGap = std::max(maxGap, static_cast<int>(done) - lastDone);
            lastDone = static_cast<int>(done);
            clearedLast = false;
        } else if (e.kind == plat::LogKind::StatusClear && e.slot == 2) {
            clearedLast = true;
        }
    }
    EXPECT_GE(reports, 100);
    EXPECT_LE(maxGap, 40);
    EXPECT_TRUE(clearedLast);

    // A break after 1000 checks: the rows done stay, the table says it is incomplete.
    plat::Host().BreakAfter(1000);
    plat::HostLog().Clear();
    EXPECT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    plat::Host().BreakAfter(-1);
    EXPECT_TRUE(g.grid.Interrupted());
    EXPECT_GT(g.grid.RowCount(), 0u);
    EXPECT_LT(g.grid.RowCount(), 1000u);
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "PropTableIncomplete"));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::StatusClear), 1);
}

// ---------------------------------------------------------------- steam

// Water on the steam package at 300 K: IFC-67 values of
// ../shared/data/ifc67_check_values.csv (300 K at 3.5 and 3000 kPa:
// h 2550.653069 and 115.253574 kJ/kg, cp 4.170725852 kJ/(kg K), density
// 997.95721560998 kg/m3).
TEST_F(StreamCase, SteamTableMatchesIfc67) {
    FluidPackage* fp = Package({kWater});
    if (!SetModels(fp, "Steam", "Steam")) GTEST_SKIP() << "the steam package does not build here";
    Grid g(fp);
    g.Select(FenwixEnums::MoleWeight, "Molecular Weight");
    g.Select(FenwixEnums::Cp, "Cp");
    g.Select(FenwixEnums::Density, "Density");
    g.grid.TemperatureVar().SetLower(26.85);
    Range(g.grid.PressureVar(), 3.5, 3000.0, 2);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 2u);
    const PropTableRow gas = g.grid.Row(0);
    const PropTableRow liquid = g.grid.Row(1);
    if (gas.unsolved || liquid.unsolved) GTEST_SKIP() << "the steam package does not flash here";
    ASSERT_EQ(gas.points.size(), 2u);
    ASSERT_EQ(liquid.points.size(), 2u);
    EXPECT_EQ(gas.points[1]->GetPhaseType(), FenwixEnums::Vapour);
    EXPECT_NE(liquid.points[1]->GetPhaseType(), FenwixEnums::Vapour);
    const double mw = liquid.points[0]->RefValue(FenwixEnums::MoleWeight, 0);
    ASSERT_GT(mw, 0.0);
    const double dhMolar =
        gas.points[0]->PhaseProperty(FenwixEnums::Enthalpy) - liquid.points[0]->PhaseProperty(FenwixEnums::Enthalpy);
    const double dhIfc = 2550.653069 - 115.253574;  // 2435.399495 kJ/kg
    // The formulation turns kJ/kg into kJ/kmol with its own molar mass,
    // 18.02 kg/kmol; per kilogram of that the difference is the IFC-67 one.
    EXPECT_NEAR(dhMolar / 18.02, dhIfc, 1e-6 * dhIfc);
    // The package's molar mass is the databank's 18.01528 kg/kmol
    // (components.csv): per its kilogram the difference is larger by
    // 18.02 / 18.01528 = 1.000262, i.e. 2436.04 kJ/kg.
    EXPECT_NEAR(mw, 18.01528, 1e-9);
    EXPECT_NEAR(dhMolar / mw, dhIfc * 18.02 / 18.01528, 2e-4 * dhIfc);
    EXPECT_NEAR(liquid.points[1]->RefValue(FenwixEnums::Cp, 0) / mw, 4.170725852, 1e-3 * 4.1707);
    // The density column is the mass density (kg/m3).
    EXPECT_NEAR(liquid.points[1]->RefValue(FenwixEnums::Density, 0), 997.95721560998, 5e-4 * 997.96);
}

// Liquid water at 101.325 kPa warmed from 25 to 50 C takes 104.5 kJ/kg
// (saturated-liquid enthalpies 104.8 and 209.3 kJ/kg of the steam tables in
// Smith, Van Ness and Abbott, 7th ed., App. F; the pressure changes them by
// less than 0.1 kJ/kg).
TEST_F(StreamCase, SteamTableWarmsLiquidWater) {
    FluidPackage* fp = Package({kWater});
    if (!SetModels(fp, "Steam", "Steam")) GTEST_SKIP() << "the steam package does not build here";
    Grid g(fp);
    g.Select(FenwixEnums::MoleWeight, "Molecular Weight");
    Range(g.grid.TemperatureVar(), 25.0, 50.0, 2);
    g.grid.PressureVar().SetLower(101.325);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 2u);
    const PropTableRow coldRow = g.grid.Row(0);
    const PropTablePoint& cold = *coldRow.points[0];
    const PropTableRow warmRow = g.grid.Row(1);
    const PropTablePoint& warm = *warmRow.points[0];
    ASSERT_EQ(coldRow.unsolved, 0);
    ASSERT_EQ(warmRow.unsolved, 0);
    EXPECT_EQ(cold.GetPhaseFraction(), 0.0);
    const double mw = cold.RefValue(FenwixEnums::MoleWeight, 0);
    ASSERT_GT(mw, 0.0);
    const double dh = (warm.PhaseProperty(FenwixEnums::Enthalpy) - cold.PhaseProperty(FenwixEnums::Enthalpy)) / mw;
    EXPECT_NEAR(dh, 104.5, 5e-3 * 104.5);
}

// ---------------------------------------------------------------- footprint

// A point keeps what its table shows: the state, the composition and the
// chosen properties; a per-component property takes room only once chosen.
// The bound is per grid point of propane/n-butane, a row holding the bulk
// and each phase (one or two here): at most three records of eight doubles
// (state, two fractions, two properties), and the growing last block at
// most twice what it holds.
TEST_F(StreamCase, GridKeepsOnlyWhatItShows) {
    FluidPackage* fp = Package({kPropane, kButane});
    ASSERT_TRUE(SetModels(fp, "Peng-Robinson", "Peng-Robinson"));
    Grid g(fp);
    g.Select(FenwixEnums::Density, "Density");
    g.Select(FenwixEnums::Cp, "Cp");
    Range(g.grid.TemperatureVar(), 0.0, 60.0, 10);
    Range(g.grid.PressureVar(), 300.0, 700.0, 10);
    g.grid.Compositions()[0]->SetLower(0.4);
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    ASSERT_EQ(g.grid.RowCount(), 100u);
    const double scalarOnly = static_cast<double>(g.grid.Footprint()) / 100.0;
    EXPECT_LT(scalarOnly, 2 * (3 * 8 * sizeof(double) + 6));
    for (size_t r = 0; r < g.grid.RowCount(); ++r)
        for (const auto& p : g.grid.Row(r).points) EXPECT_EQ(p->RefValue(FenwixEnums::LnFugCoeff, 0), -32767.0);

    // ln phi per component: two more doubles in each phase point.
    g.Select(FenwixEnums::LnFugCoeff, "ln phi");
    ASSERT_EQ(g.grid.Calculate(), PropViewGrid::CalculatedOK);
    const double withVector = static_cast<double>(g.grid.Footprint()) / 100.0;
    EXPECT_GT(withVector, scalarOnly);
    EXPECT_LT(withVector, scalarOnly + 3 * 2 * sizeof(double) + 1);
    const PropTableRow front = g.grid.Row(0);
    const PropTablePoint& phase = *front.points[1];
    EXPECT_NE(phase.RefValue(FenwixEnums::LnFugCoeff, 1), -32767.0);
}
