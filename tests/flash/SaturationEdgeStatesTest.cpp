// Saturation requests answered at the edge a user means, over the library's
// own Peng-Robinson package with components given by Tc, Pc and omega (and,
// where said, a critical volume) and the k_ij given here.
//
// A bubble temperature is where the feed, heated, first forms a phase lighter
// than every phase it has; a bubble pressure where it first does so let down
// in pressure. An edge where a phase vanishes in that direction is no answer.
//
// Reference values: an independent Peng-Robinson with the library's constants
// (R 8.31432 kJ/(kmol K), Omega_a 0.457235, Omega_b 0.077796, the 1978 alpha
// slope from omega 0.49 on), its own tangent-plane test and Gibbs
// minimisation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "FlashEngineCase.h"
#include "calvex_api/FlashManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPInfo.h"
#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

using namespace calvex;
using namespace flashcase;

namespace {

constexpr long kEthane = 2, kPropane = 3, kCO2 = 14;

int Bulk(const FlashResult& r) {
    int k = 0;
    for (const FlashPhase& p : r.phases) k += p.fraction > 1e-6 ? 1 : 0;
    return k;
}

class SaturationEdges : public FlashEngineCase {
protected:
    // The components by databank id, their constants replaced by c and the
    // package's k_ij by the one k of the pair.
    void Use(const std::vector<long>& ids, const std::vector<Constants>& c, double kij) {
        Build(ids);
        if (HasFatalFailure()) return;
        m_engine.reset();
        m_thermo.reset();
        GiveConstants(c);
        IPInfo* set = m_cm->GetIP(Text("pr"));
        ASSERT_NE(set, nullptr);
        set->PutKij(0, 1, 0, kij, IPMethodUserSpecified);
        set->PutKij(1, 0, 0, kij, IPMethodUserSpecified);
        m_thermo = std::make_unique<calvex::PackageThermo>(m_package, m_package, m_cm->GetCompList());
        ASSERT_TRUE(m_thermo->Usable());
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
    }
    // The feed at the answer is one phase, and a step on in the request's
    // direction (heated, or let down in pressure) gives it two.
    void ExpectFormsHeadingOn(const FlashResult& r, const std::vector<double>& z, bool temperatureUnknown) {
        const double d = 1e-6;
        const FlashResult before =
            m_engine->Flash(temperatureUnknown ? Spec(r.T * (1.0 - d), r.P) : Spec(r.T, r.P * (1.0 + d)), z, m_settings);
        const FlashResult after =
            m_engine->Flash(temperatureUnknown ? Spec(r.T * (1.0 + d), r.P) : Spec(r.T, r.P * (1.0 - d)), z, m_settings);
        ASSERT_EQ(before.hr, S_OK);
        ASSERT_EQ(after.hr, S_OK);
        EXPECT_EQ(Bulk(before), 1) << r.T << " K " << r.P << " kPa";
        EXPECT_EQ(Bulk(after), 2) << r.T << " K " << r.P << " kPa";
    }
};

}  // namespace

// CO2/ethane 0.7/0.3 (k_ij 0.13): below 187.73 K two liquids, above it one
// liquid up to the vapour-liquid region, which at 6117.052059 kPa begins at
// 291.622087 K and is 0.01 K wide. The liquid-liquid edge, where heating
// loses a phase, is no bubble temperature at any pressure; where the solver
// reaches the narrow region the answer is its lower edge, and a step on
// (heated) splits the feed.
TEST_F(SaturationEdges, BubbleTemperatureIsNeverAnEdgeWhereHeatingLosesAPhase) {
    Use({kCO2, kEthane}, {{304.13, 7377.3, 0.2239, kNone}, {305.32, 4872.2, 0.0995, kNone}}, 0.13);
    if (HasFatalFailure()) return;
    const std::vector<double> z{0.7, 0.3};
    m_settings.maxPhases = 2;
    // Below 187.7 K two liquids, above it one: heated, a phase vanishes.
    EXPECT_EQ(Bulk(m_engine->Flash(Spec(187.0, 6117.052059), z, m_settings)), 2);
    EXPECT_EQ(Bulk(m_engine->Flash(Spec(189.0, 6117.052059), z, m_settings)), 1);
    const FlashResult r = m_engine->Flash(Spec(kNone, 6117.052059, 0.0), z, m_settings);
    if (SUCCEEDED(r.hr)) {
        EXPECT_NEAR(r.T, 291.622087, 1e-4);
    } else {
        EXPECT_EQ(r.hr, CALVEX_E_FLASHNOSUCHSTATE);
    }
    for (double P : {3000.0, 6000.0, 6110.0}) {
        SCOPED_TRACE(testing::Message() << P << " kPa");
        const FlashResult b = m_engine->Flash(Spec(kNone, P, 0.0), z, m_settings);
        ASSERT_EQ(b.hr, S_OK);
        EXPECT_GT(b.T, 250.0);
        ExpectFormsHeadingOn(b, z, true);
    }
}

// Propane/methanol 0.2244/0.7756 on the catalogue's Peng-Robinson at
// 9478.890531 kPa: two phases up to 477.63477 K, one above (the vapour's
// fraction falls to zero there): heated, the vapour vanishes, so that edge is
// no bubble temperature. Whatever is answered faces the request.
TEST_F(SaturationEdges, UpperEdgeOfARegionIsNoBubbleTemperature) {
    Build({kPropane, 29});
    if (HasFatalFailure()) return;
    const std::vector<double> z{0.22438843282203746, 0.77561156717796254};
    const double P = 9478.890531;
    EXPECT_EQ(Bulk(m_engine->Flash(Spec(477.6347, P), z, m_settings)), 2);
    EXPECT_EQ(Bulk(m_engine->Flash(Spec(477.6348, P), z, m_settings)), 1);
    const FlashResult r = m_engine->Flash(Spec(kNone, P, 0.0), z, m_settings);
    if (SUCCEEDED(r.hr)) {
        EXPECT_GT(std::fabs(r.T - 477.63477), 0.01);
        ExpectFormsHeadingOn(r, z, true);
    }
}

// Ethane/CO2 on the catalogue's Peng-Robinson at 161.5334641 K, three
// phases allowed: two liquids above the binary's three-phase pressure
// 39.235079 kPa, a vapour beside a liquid below it (the judge's states 1e-6
// either side), for every feed between the two liquids. For the feed 0.5267
// the vapour-liquid split spans only 0.36 % below it (its dew pressure is
// 39.0953 kPa), less than the scan's step, which went from the two liquids
// straight to the vapour alone. Let down in pressure, each feed forms its
// vapour over both liquids there: that is its bubble pressure.
TEST_F(SaturationEdges, BubblePressureOnABinarysThreePhaseLineForEveryFeedBetweenItsLiquids) {
    Build({kEthane, kCO2});
    if (HasFatalFailure()) return;
    m_settings.maxPhases = 3;
    const double T = 161.5334641, P3 = 39.235079;
    calvex::PackageThermo judgeThermo(m_package, m_package, m_cm->GetCompList());
    gibbsjudge::Judge judge(judgeThermo);
    auto lightest = [](const gibbsjudge::State& s) {
        double rho = 1e300;
        for (const gibbsjudge::Phase& p : s.phases) rho = std::min(rho, p.rho);
        return rho;
    };
    for (double x : {0.53, 0.5267}) {
        SCOPED_TRACE(testing::Message() << "ethane " << x);
        const std::vector<double> z{x, 1.0 - x};
        const gibbsjudge::State above = judge.Stable(T, P3 * (1.0 + 1e-6), z, 3);
        const gibbsjudge::State below = judge.Stable(T, P3 * (1.0 - 1e-6), z, 3);
        ASSERT_EQ(above.phases.size(), 2u);
        ASSERT_EQ(below.phases.size(), 2u);
        EXPECT_LT(lightest(below), 0.01 * lightest(above));
        const FlashResult r = m_engine->Flash(Spec(T, kNone, 0.0), z, m_settings);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.P, P3, 2e-6 * P3);
        EXPECT_EQ(r.phases.size(), 3u);
        EXPECT_EQ(Bulk(r), 2);
    }
}

// Saturation points that exist beside a critical point or a cricondenbar,
// where the feed's envelope is narrow or folds back: each is found, with or
// without critical volumes. The values are the independent Peng-Robinson's.
namespace {

constexpr long kMethane = 1, kDecane = 12, kNitrogen = 13, kHexane = 8;

struct EdgeCase {
    std::vector<Constants> c;
    bool temperatureUnknown;
    double fixed, expected, tolerance;
};

class SaturationEdgesFound : public SaturationEdges {
protected:
    // The databank entries only hold places: their constants are replaced.
    void ExpectFound(const std::vector<long>& ids, double kij, const std::vector<double>& z,
                     const std::vector<EdgeCase>& cases) {
        for (const EdgeCase& k : cases) {
            SCOPED_TRACE(testing::Message() << (k.temperatureUnknown ? "bubble T at " : "bubble P at ") << k.fixed
                                            << (k.c[0].Vc > 0.0 ? ", critical volumes given" : ""));
            Use(ids, k.c, kij);
            if (HasFatalFailure()) return;
            m_settings.maxPhases = 2;
            const FlashResult r = m_engine->Flash(
                k.temperatureUnknown ? Spec(kNone, k.fixed, 0.0) : Spec(k.fixed, kNone, 0.0), z, m_settings);
            EXPECT_EQ(r.hr, S_OK);
            if (FAILED(r.hr)) continue;
            EXPECT_NEAR(k.temperatureUnknown ? r.T : r.P, k.expected, k.tolerance);
            ExpectFormsHeadingOn(r, z, k.temperatureUnknown);
        }
    }
};

}  // namespace

// N2/propane 0.2/0.8 (k_ij 0.085): 0.44 K below the mixture's critical
// temperature, 357.939 K.
TEST_F(SaturationEdgesFound, BubblePressureBesideTheCriticalPoint) {
    const Constants n2{126.2, 3398.0, 0.0372, kNone}, c3{369.83, 4248.0, 0.1523, kNone};
    const Constants n2v{126.2, 3398.0, 0.0372, 0.0895}, c3v{369.83, 4248.0, 0.1523, 0.2};
    ExpectFound({kNitrogen, kPropane}, 0.085, {0.2, 0.8},
                {{{n2, c3}, false, 357.5, 7425.385, 0.05}, {{n2v, c3v}, false, 357.5, 7425.385, 0.05}});
}

// Methane/toluene 0.7/0.3 (k_ij 0.05): the bubble pressure along the upper
// branch up to the mixture's critical temperature (between 462.3549 and
// 462.3550 K by the judge), each at the Gibbs judge's edge where the liquid,
// let down in pressure, first forms a lighter phase. Close to the critical
// point the flashes beside the edge may hold a split of noise (a fraction of
// 0.23 within 1e-10 of it, at 462.067599 K) and the solver from the scan's
// split, a step away, does not reach the point; and the solver may settle
// the feed on a liquid root the package gives no volume there (456.95921 K,
// 462.0676 K), which named no phase the lighter. Within 1e-4 of the critical
// temperature the answer may be the critical point itself, held to 1e-4.
// PHASELIB_SATURATION_SWEEP set: every 0.5 K from 400 K, and every 0.001 K
// over the last 0.01 K.
TEST_F(SaturationEdgesFound, EveryTemperatureOfABubbleBranch) {
    const Constants c1{190.564, 4599.2, 0.0115, kNone}, tol{591.75, 4108.0, 0.264, kNone};
    Use({kMethane, kHexane}, {c1, tol}, 0.05);
    if (HasFatalFailure()) return;
    m_settings.maxPhases = 2;
    const std::vector<double> z{0.7, 0.3};
    calvex::PackageThermo own(m_package, m_package, m_cm->GetCompList());
    std::vector<double> mw(2);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(own.MolarMass(i, mw[static_cast<size_t>(i)]));
    gibbsjudge::Judge judge(own, mw);
    const double Tc = 462.355;
    std::vector<double> temperatures{400.0, 430.0, 450.0, 456.95921, 460.0, 462.0676, 462.067599, 462.3, 462.35};
    if (std::getenv("PHASELIB_SATURATION_SWEEP")) {
        temperatures.clear();
        for (double T = 400.0; T < 462.3; T += 0.5) temperatures.push_back(T);
        for (int k = 0; k < 10; ++k) temperatures.push_back(462.345 + 0.001 * k);
    }
    for (const double T : temperatures) {
        SCOPED_TRACE(testing::Message() << "bubble P at " << T << " K");
        const FlashResult r = m_engine->Flash(Spec(T, kNone, 0.0), z, m_settings);
        ASSERT_EQ(r.hr, S_OK);
        const std::vector<gibbsjudge::Boundary> edges =
            gibbsjudge::Judge::OnePhaseEdges(judge.OnePhaseBoundaries(false, T, z, 2, 1.0, 2e5, 30), z, 0.0);
        const bool critical = std::fabs(T / Tc - 1.0) < 1e-4;
        // (Beside the critical point the judge may not tell the edge's kind:
        // there it is the upper edge of the region, whichever phase forms.)
        const gibbsjudge::Boundary* edge = gibbsjudge::Judge::RequestedEdge(false, 0.0, edges);
        for (auto e = edges.rbegin(); critical && !edge && e != edges.rend(); ++e)
            if (e->below == 2 && e->above == 1) edge = &*e;
        ASSERT_NE(edge, nullptr);
        EXPECT_NEAR(r.P, edge->at, (critical ? 1e-4 : 1e-5) * edge->at);
        if (critical) continue;
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_EQ(judge.Incipient(a, 0.0, z), "");
        EXPECT_EQ(judge.EdgeAround(false, T, 0.0, r.P, z, 2, &a), "");
    }
}

// CO2/n-decane 0.8/0.2 (k_ij 0.1), 5 to 15 kPa below the cricondenbar: two
// bubble points on each isobar (the upper near 447 K), the lower where a
// heated liquid first forms a vapour, in a step of the scan with one phase at
// both ends. The values are where the Gibbs judge over the plain
// Peng-Robinson (1978 slope for n-decane) first finds two phases, by halves
// to 1e-6 K; its bulk fraction puts that up to 3e-3 K above the edge.
TEST_F(SaturationEdgesFound, BubbleTemperatureBelowTheCricondenbar) {
    const Constants co2{304.13, 7377.3, 0.2239, kNone}, c10{617.7, 2110.0, 0.4923, kNone};
    ExpectFound({kCO2, kDecane}, 0.1, {0.8, 0.2},
                {{{co2, c10}, true, 18864.7, 438.207951, 3e-3},
                 {{co2, c10}, true, 18869.7, 439.047225, 3e-3},
                 {{co2, c10}, true, 18874.7, 440.138967, 3e-3}});
}

namespace {

class SaturationEdgesOfSweepFeeds : public EngineSweepCase {};

}  // namespace

// Propane/o-xylene/N2/methanol/ethylbenzene/n-C20 on Peng-Robinson at
// 21207.43418 kPa (its envelope's cricondenbar): a nitrogen-rich vapour
// stands beside the liquids at every temperature up to 246.90050 K, where,
// heated, it vanishes (certified PT flashes bracket that edge in
// [246.9004898, 246.9005127] K). Heated from the cold there is no edge where
// the feed forms a lighter phase: a Gibbs minimisation over up to four
// phases finds the nitrogen phase at 60, 150 and 200 K too. So the bubble
// temperature has no state: the request fails as such, naming the edge where
// the vapour vanishes (not as a solve that did not converge), and the sweep's
// judge finds no edge of the bubble point's kind either.
TEST_F(SaturationEdgesOfSweepFeeds, BubbleTemperatureWhereHeatingOnlyLosesTheVapour) {
    const std::vector<long> ids{3, 323, 13, 29, 24, 40};
    const std::vector<double> z{0.09038816774650256, 0.0054094587964148601, 0.26822912703362911,
                                0.089246413696687996, 0.14386014885365794, 0.40286668387310753};
    const double P = 21207.434180;
    FluidPackage* fp = PengRobinsonPackage(ids);
    ASSERT_TRUE(fp && Engines(fp));
    calvex::EngineSettings settings;
    auto vapourFraction = [&](double T) {
        const FlashResult r = m_ptEngine->Flash(Spec(T, P), z, settings);
        EXPECT_EQ(r.hr, S_OK) << T << " K";
        double v = 0.0;
        for (const FlashPhase& p : r.phases) v += p.label == PhaseLabel::Vapour ? p.fraction : 0.0;
        return v;
    };
    EXPECT_GT(vapourFraction(246.9004898), 0.0);
    EXPECT_EQ(vapourFraction(246.9005127), 0.0);

    gibbsjudge::Judge gibbs(*m_judgeThermo);
    for (double T : {60.0, 150.0, 200.0}) {
        SCOPED_TRACE(testing::Message() << T << " K");
        const gibbsjudge::State s = gibbs.Stable(T, P, z, 4);
        bool nitrogen = false;
        for (const gibbsjudge::Phase& p : s.phases) nitrogen = nitrogen || (p.beta > 1e-3 && p.x[2] > 0.99);
        EXPECT_TRUE(nitrogen);
    }

    const FlashResult r = m_engine->Flash(Spec(kNone, P, 0.0), z, settings);
    EXPECT_EQ(r.hr, CALVEX_E_FLASHPHASEVANISHES) << r.T << " K";
    EXPECT_GE(r.T, 246.9004898 - 1e-6);
    EXPECT_LE(r.T, 246.9005127 + 1e-6);
    // The judge's own edges along T: none where, heated, the feed forms a lighter phase.
    const std::vector<gibbsjudge::Boundary> edges = gibbs.OnePhaseBoundaries(true, P, z, 3, 150.0, 400.0, 50);
    EXPECT_EQ(gibbsjudge::Judge::RequestedEdge(true, 0.0, edges), nullptr);
}

// Dew temperatures on Peng-Robinson feeds of the sweep, cooled from the hot
// end. Where the flashes first see the denser phase only once it has grown
// (their stability test finds the split some way past the edge), the edge
// is still the answer: N2/n-octane/n-hexadecane at its cricondenbar and
// below, N2/ethylbenzene/n-hexane/n-eicosane/n-pentane at its cricondenbar;
// where the feed stands alone only in a window narrower than the scan's step,
// between a vapour that vanishes and an aqueous liquid that forms, the edge of
// that liquid is found; where the solver's point is a liquid feed forming a
// denser liquid, the vapour's own dew point before it is. Where the isobar runs through the feed's critical point (the
// mixture's critical pressure, as the envelope reports it), bubble and dew
// points meet there: that edge is the answer, the feed whole beside a phase
// within 1e-2 of it in every ln x (lighter or denser, as the line passes the
// point within 1e-6), and the liquid-liquid edge far below (where a nearly
// pure light liquid separates) is never the answer. Where the isobar passes
// 1e-4 above the critical point (at the cricondenbar of a feed whose
// envelope is flat there) the feed is one phase through it, renamed, and the
// first edge cooled is further on. The values are the Gibbs judge's edges,
// to 1e-7 of the value (at the critical point, where the judge places the
// edge by the sign of the least tm to 1e-11 and the flashes see the split
// only 2e-6 further in, to 1e-5).
TEST_F(SaturationEdgesOfSweepFeeds, DewTemperatureIsTheFirstEdgeCooledTheCriticalPointAmongThem) {
    struct Case {
        std::vector<long> ids;
        std::vector<double> z;
        double P, judgeEdge;
        bool critical;  // the judge's first edge lies beside the critical point
        double laterEdge;
    };
    const std::vector<Case> cases{
        {{13, 10, 36}, {0.40153468480707882, 0.24297106808618454, 0.3554942471067366}, 26159.307171, 266.4263594, false,
         0.0},
        {{13, 10, 36}, {0.40153468480707882, 0.24297106808618454, 0.3554942471067366}, 25373.180140, 266.7047727, false,
         0.0},
        // (A nitrogen-rich vapour forms within 0.03 K of the denser liquid,
        // and the flashes beside the edge hold both.)
        {{13, 24, 8, 40, 7},
         {0.25420018636333452, 0.39731858566877981, 0.014974381298986716, 0.28387164470148402, 0.04963520196741484},
         22175.172924, 243.5076129, false, 0.0},
        // (Cooled, a vapour forms and vanishes again above the edge, and an
        // aqueous liquid forms 3 K below where it vanished: the scan's step
        // goes from the one split to the other.)
        {{2, 40, 38, 19, 29},
         {0.41403223913079767, 0.16347175393828559, 0.12644232844746506, 0.14243772999355825, 0.15361594848989349},
         13536.287532, 502.4730802, false, 0.0},
        {{2, 36}, {0.29064989884128806, 0.709350101158712}, 3144.483492, 707.323462, true, 114.340263},
        {{14, 7, 10}, {0.13181461689712981, 0.028352506413888295, 0.83983287668898188}, 3571.025770, 559.680262, true,
         142.2858459},
        // (The flashes either side of the critical point give one phase,
        // renamed from vapour to liquid there.)
        {{15, 12, 451, 1, 325},
         {0.02311516502558256, 0.91170995742675109, 0.015665952838652922, 0.038255217803392985, 0.011253706905620473},
         2587.111795, 613.956585, true, 170.118285},
        // (A lighter phase forms there: the line runs 7e-7 below the
        // critical pressure, on its bubble side.)
        {{15, 3}, {0.25845341491947915, 0.74154658508052085}, 5009.492186, 362.0698689, true, 174.0787131},
        {{5, 9, 29}, {0.12467917639695734, 0.51931413747034205, 0.35600668613270064}, 4592.541951, 498.9365402,
         true, 423.8813198},
        // (The solver's dew point lies 15 K further on, where a methanol-rich
        // liquid forms out of the liquid feed: cooled from the hot end the
        // vapour first forms a liquid here, and that liquid vanishes again
        // at 404.5 K.)
        {{14, 5, 451, 29}, {0.16486502539709277, 0.53606853633522911, 0.052405603019407637, 0.24666083524827045},
         5393.621934, 412.3004682, false, 0.0},
        // (Beside the critical point: one phase through it, and a denser
        // liquid forming far below is the first edge.)
        {{5, 38, 14}, {0.31868516785687712, 0.074224600897295837, 0.60709023124582717}, 18654.913950, 245.1927269,
         false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ids.size() << " components at " << c.P << " kPa");
        FluidPackage* fp = PengRobinsonPackage(c.ids);
        ASSERT_TRUE(fp && Engines(fp));
        calvex::EngineSettings settings;
        const FlashResult r = m_engine->Flash(Spec(kNone, c.P, 1.0), c.z, settings);
        if (!c.critical) {
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_NEAR(r.T, c.judgeEdge, 1e-4);
            EXPECT_EQ(Bulk(r), 1);
            continue;
        }
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.T, c.judgeEdge, 1e-5 * c.judgeEdge);
        EXPECT_GT(std::fabs(r.T - c.laterEdge), 1.0);
        // The feed whole, and a phase of fraction 0 apart from it by more
        // than 1e-4 and less than 1e-2 in some ln x.
        ASSERT_EQ(r.phases.size(), 2u);
        EXPECT_EQ(Bulk(r), 1);
        for (const FlashPhase& p : r.phases) {
            double apart = 0.0;
            for (size_t i = 0; i < c.z.size(); ++i) apart = std::max(apart, std::fabs(std::log(p.x[i] / c.z[i])));
            if (p.fraction > 0.5) {
                EXPECT_LT(apart, 1e-12);
            } else {
                EXPECT_GT(apart, 1e-4);
                EXPECT_LT(apart, 1e-2);
            }
        }
    }
}

// N2/methanol/n-C16/n-C11/propane/n-C14 on Peng-Robinson, bubble temperatures
// at its envelope's cricondenbar and below it: at the cold end the feed is two
// liquids (a methanol-rich one and a hydrocarbon one), and heated, a nearly
// pure nitrogen vapour forms over them (the first edge); it dissolves again
// and the liquids merge, and far above, near 536 K and 466 K, the one liquid
// forms a vapour once more. The bubble temperature is the first edge: the
// Gibbs judge's, to 1e-6 K as it states them.
TEST_F(SaturationEdgesOfSweepFeeds, BubbleTemperatureOverTheLiquidsOfTheColdEnd) {
    const std::vector<long> ids{13, 29, 36, 31, 3, 34};
    const std::vector<double> z{0.10477978035627472, 0.39184698455758132, 0.13015870415579123,
                                0.22297950305191025, 0.078779109644541878, 0.071455918233900753};
    FluidPackage* fp = PengRobinsonPackage(ids);
    ASSERT_TRUE(fp && Engines(fp));
    calvex::EngineSettings settings;
    for (const auto& [P, judgeEdge] : {std::pair{8124.074110, 188.475710}, std::pair{7880.313248, 183.567807}}) {
        SCOPED_TRACE(testing::Message() << P << " kPa");
        const FlashResult r = m_engine->Flash(Spec(kNone, P, 0.0), z, settings);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.T, judgeEdge, 2e-6);
        // The vapour forming, of fraction 0, over two liquids.
        ASSERT_EQ(r.phases.size(), 3u);
        EXPECT_EQ(Bulk(r), 2);
        EXPECT_EQ(r.phases[0].label, PhaseLabel::Vapour);
        EXPECT_EQ(r.phases[0].fraction, 0.0);
        EXPECT_GT(r.phases[0].x[0], 0.99);
    }
}

// Dew pressures on Peng-Robinson feeds of the sweep, compressed from the
// lowest pressure of the settings (1e-4 kPa): the answer is the first edge
// where the feed, a vapour alone, forms a denser phase.
// n-C5/N2/ethanol at 424.741771 K: the vapour forms a liquid at 7183.3825 kPa,
// loses it again at 15887.53 kPa, and the dense fluid splits once more at
// 83401.70 kPa; the lower edge is the dew pressure, never the upper one.
// N2/benzene/n-C18 at 293.68 K and H2S/n-C6/n-C14/N2/benzene at 169.50 K are
// split at 1e-4 kPa already (a nearly pure heavy liquid beside the vapour; one
// phase at 1e-5 and 1e-7 kPa): their dew pressures lie below the lowest
// pressure, and the request fails saying so, not answered at an edge further
// up (a denser liquid forming beside the split near 40 kPa, or the liquid
// feed splitting off a denser liquid near 14000 and 110000 kPa). The values
// are the Gibbs judge's: its edges (bisected to 1e-9 of the value), held to
// 1e-5 of it, and its stable states.
TEST_F(SaturationEdgesOfSweepFeeds, DewPressureIsTheFirstEdgeCompressedFromTheLowEnd) {
    struct Case {
        std::vector<long> ids;
        std::vector<double> z;
        double T, judgeEdge, belowMin;  // judgeEdge 0: split at the lowest pressure, one phase at belowMin
    };
    const std::vector<double> n2BenzeneC18{0.14252422168151005, 0.48873909745176308, 0.3687366808667269};
    const std::vector<Case> cases{
        {{7, 13, 451},
         {0.35659279060895832, 0.45480605816135677, 0.18860115122968485},
         424.741771,
         7183.382543,
         0.0},
        {{13, 17, 38}, n2BenzeneC18, 293.683069, 0.0, 1e-5},
        {{13, 17, 38}, n2BenzeneC18, 293.617707, 0.0, 1e-5},
        {{15, 8, 34, 13, 17},
         {0.090905169007096012, 0.045973504858870494, 0.45459529056426512, 0.31964356359708018,
          0.088882471972688157},
         169.497322,
         0.0,
         1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ids.size() << " components at " << c.T << " K");
        FluidPackage* fp = PengRobinsonPackage(c.ids);
        ASSERT_TRUE(fp && Engines(fp));
        calvex::EngineSettings settings;
        const FlashResult r = m_engine->Flash(Spec(c.T, kNone, 1.0), c.z, settings);
        if (c.judgeEdge == 0.0) {
            gibbsjudge::Judge gibbs(*m_judgeThermo);
            EXPECT_EQ(gibbs.Stable(c.T, settings.PMin, c.z, 3).phases.size(), 2u);
            EXPECT_EQ(gibbs.Stable(c.T, c.belowMin, c.z, 3).phases.size(), 1u);
            EXPECT_EQ(r.hr, CALVEX_E_FLASHBELOWPMIN) << r.P << " kPa";
            continue;
        }
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(r.P, c.judgeEdge, 1e-5 * c.judgeEdge);
        // The feed whole, the vapour, beside the liquid forming.
        ASSERT_EQ(r.phases.size(), 2u);
        EXPECT_EQ(Bulk(r), 1);
        for (const FlashPhase& p : r.phases)
            EXPECT_EQ(p.label, p.fraction > 0.5 ? PhaseLabel::Vapour : PhaseLabel::Liquid);
    }
}

// Bubble points of sweep feeds that are two liquids where the scan starts.
// Heading on (heated, or let down in pressure) the feed first forms a phase
// lighter than every phase it has at the Gibbs judge's edge (mass densities,
// edges bisected to 1e-9 of the value), which a scan stepping from one split
// to the next had passed by:
// - H2S/n-C8/o-xylene/methanol/ethanol/C1 at 356.295085 K: a light liquid
//   dissolves at 41739.04 kPa and forms again at 35022.46 kPa, a one-phase
//   window inside one step of the scan (the next edge, 13055.44 kPa, is a
//   vapour over two liquids);
// - H2S/propane/N2/ethylbenzene/methanol/water at 11678.758043 kPa: a
//   nitrogen-rich vapour over two liquids at 223.80 K; at 38 K the flashes
//   miss a third liquid the judge finds at 37.9 K, and that is no edge;
// - n-C5/ethanol/n-C8/benzene/methanol at 2000 kPa: a liquid lighter than
//   both liquids (673 against 689 and 691 kg/m3), on a liquid root;
// - N2/n-C11/H2S/n-C14/ethanol at 18090.630683 kPa: heated, the vapour over
//   two liquids vanishes at 139.166733 K (no bubble point) and a vapour forms
//   again at 227.149692 K.
TEST_F(SaturationEdgesOfSweepFeeds, BubblePointOverLiquidsIsTheFirstLighterPhaseHeadingOn) {
    struct Case {
        std::vector<long> ids;
        std::vector<double> z;
        bool temperatureUnknown;
        double fixed, judgeEdge;
        size_t phases;  // at the answer, the incipient phase among them
    };
    const std::vector<Case> cases{
        {{15, 10, 323, 29, 451, 1},
         {0.14314992514216068, 0.060079555908320613, 0.11655655631508906, 0.40843366195758118, 0.18689180682185214,
          0.084888493854996236},
         false, 356.295085, 35022.462739571, 2},
        {{15, 3, 13, 24, 29, 19},
         {0.067280173476642252, 0.1526962559756222, 0.070895439005159336, 0.38658302497099378, 0.11465010935524643,
          0.20789499721633603},
         true, 11678.758043, 223.804759709, 3},
        {{7, 451, 10, 17, 29},
         {0.011663799561715454, 0.33022619458776276, 0.31007308216860546, 0.085445574418237497, 0.26259134926367883},
         true, 2000.0, 308.891595106, 3},
        {{13, 31, 15, 34, 451},
         {0.21133301748153346, 0.17517703479286195, 0.094201689286803572, 0.41561216273360235, 0.10367609570519869},
         true, 18090.630683, 227.149692215, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ids.size() << " components, bubble " << (c.temperatureUnknown ? "T at " : "P at ")
                                        << c.fixed);
        FluidPackage* fp = PengRobinsonPackage(c.ids);
        ASSERT_TRUE(fp && Engines(fp));
        calvex::EngineSettings settings;
        const FlashResult r = m_engine->Flash(
            c.temperatureUnknown ? Spec(kNone, c.fixed, 0.0) : Spec(c.fixed, kNone, 0.0), c.z, settings);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_NEAR(c.temperatureUnknown ? r.T : r.P, c.judgeEdge, 1e-7 * c.judgeEdge);
        ASSERT_EQ(r.phases.size(), c.phases);
        EXPECT_EQ(Bulk(r), static_cast<int>(c.phases) - 1);
        // The incipient phase, of fraction 0, is the lightest.
        double rhoNew = 0.0, rhoOthers = 1e300;
        for (const FlashPhase& p : r.phases) {
            double v = 0.0, mw = 0.0;
            ASSERT_TRUE(m_thermo->Volume(p.model, r.T, r.P, p.x.data(), v));
            for (size_t i = 0; i < c.ids.size(); ++i)
                mw += p.x[i] * (*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(FenwixEnums::MolecularWeight);
            const double rho = mw / v;
            if (p.fraction == 0.0)
                rhoNew = rho;
            else
                rhoOthers = std::min(rhoOthers, rho);
        }
        EXPECT_GT(rhoNew, 0.0);
        EXPECT_LT(rhoNew, rhoOthers);
    }
}
