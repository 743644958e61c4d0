// The flash engine over the library's own Peng-Robinson package with
// components given only by Tc, Pc and omega (and, where said, a critical
// volume) and the k_ij given here: states where what the engine called its
// phases once decided whether a point was found, and where an answer said
// solved was not the stable state.
//
// Reference values: an independent Peng-Robinson with the library's constants
// (R 8.31432 kJ/(kmol K), Omega_a 0.457235, Omega_b 0.077796, the 1978 alpha
// slope from omega 0.49 on). The tangent plane of every answer is tested with
// the tests' own Peng-Robinson (PlainPR.h), by substitution from trials rich
// in each component on both roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "FlashEngineCase.h"
#include "PlainPR.h"
#include "calvex_api/FlashManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/IPInfo.h"
#include "support/GibbsJudge.h"

using namespace calvex;
using namespace flashcase;

namespace {

constexpr long kMethane = 1, kPropane = 3, kHexane = 8, kDecane = 12;

// The least tangent-plane distance from the plane of result r (its leading
// phase, on the root it is on in the answer) found by substitution from
// trials rich in each component, each on the vapour and on the liquid root.
double LeastTm(plainpr::Thermo& pr, const FlashResult& r, const std::vector<double>& z) {
    const size_t n = z.size();
    const FlashPhase& lead = *std::max_element(r.phases.begin(), r.phases.end(),
                                               [](const FlashPhase& a, const FlashPhase& b) {
                                                   return a.fraction < b.fraction;
                                               });
    const std::vector<double> d = pr.LnFugacity(lead.model, r.T, r.P, lead.x);
    std::vector<std::vector<double>> starts;
    for (size_t k = 0; k < n; ++k) {
        std::vector<double> w(n, 1e-3);
        w[k] = 1.0;
        starts.push_back(w);
    }
    double least = std::numeric_limits<double>::infinity();
    std::vector<double> lnPhi(n);
    for (const std::vector<double>& start : starts)
        for (PhaseModel m : {PhaseModel::Vapour, PhaseModel::Liquid}) {
            std::vector<double> W = start;
            double tm = 0.0;
            for (int it = 0; it < 2000; ++it) {
                double s = 0.0;
                for (double v : W) s += v;
                std::vector<double> x(n);
                for (size_t i = 0; i < n; ++i) x[i] = W[i] / s;
                if (!pr.LnPhi(m, r.T, r.P, x.data(), lnPhi.data())) break;
                // tm = 1 + sum W (ln W + ln phi + ln P - d - 1)
                tm = 1.0;
                double change = 0.0;
                for (size_t i = 0; i < n; ++i) {
                    tm += W[i] * (std::log(W[i]) + lnPhi[i] + std::log(r.P) - d[i] - 1.0);
                    const double next = std::exp(d[i] - lnPhi[i] - std::log(r.P));
                    change = std::max(change, std::fabs(std::log(next / W[i])));
                    W[i] = next;
                }
                if (change < 1e-11) break;
            }
            least = std::min(least, tm);
        }
    return least;
}

class OwnPackageStates : public FlashEngineCase {
protected:
    // The components by databank id, their constants replaced by c and the
    // package's k_ij by k.
    void Use(const std::vector<long>& ids, const std::vector<Constants>& c,
             const std::vector<std::vector<double>>& k) {
        Build(ids);
        if (HasFatalFailure()) return;
        m_engine.reset();
        m_thermo.reset();
        GiveConstants(c);
        IPInfo* set = m_cm->GetIP(Text("pr"));
        ASSERT_NE(set, nullptr);
        for (size_t i = 0; i < c.size(); ++i)
            for (size_t j = 0; j < c.size(); ++j)
                if (i != j)
                    set->PutKij(static_cast<int>(i), static_cast<int>(j), 0, k[i][j], IPMethodUserSpecified);
        m_thermo = std::make_unique<calvex::PackageThermo>(m_package, m_package, m_cm->GetCompList());
        ASSERT_TRUE(m_thermo->Usable());
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
        std::vector<plainpr::Component> pc;
        for (const Constants& x : c) pc.push_back({x.Tc, x.Pc, x.w, x.Vc > 0.0 ? x.Vc : 0.0});
        m_pr = std::make_unique<plainpr::Thermo>(pc, k);
        m_pr->CubicSlopeFrom049();
    }
    std::unique_ptr<plainpr::Thermo> m_pr;
};

const std::vector<std::vector<double>> kZeroK{{0.0, 0.0}, {0.0, 0.0}};

}  // namespace

// Methane/propane 0.5/0.5: the bubble pressure up to the critical point
// (321.593 K), the same whether the components carry critical volumes or
// not (the phase names once came from Li's or Kay's pseudo-critical
// temperature, and without volumes the bubble points from 310 K on were
// "no such state").
TEST_F(OwnPackageStates, BubblePressuresAreFoundWithAndWithoutCriticalVolumes) {
    const double T[] = {300.0, 310.0, 315.0, 318.0, 320.0, 321.0, 321.5};
    const double P[] = {kNone, 8811.211, 8774.932, 8701.033, 8621.457, 8569.961, 8540.727};
    const std::vector<double> z{0.5, 0.5};
    for (bool volumes : {false, true}) {
        Use({kMethane, kPropane},
            {{190.564, 4599.2, 0.01142, volumes ? 0.0986 : kNone}, {369.89, 4251.2, 0.1521, volumes ? 0.2 : kNone}},
            kZeroK);
        if (HasFatalFailure()) return;
        m_settings.maxPhases = 2;
        for (size_t k = 0; k < std::size(T); ++k) {
            const FlashResult r = m_engine->Flash(Spec(T[k], kNone, 0.0), z, m_settings);
            ASSERT_EQ(r.hr, S_OK) << T[k] << " K, volumes " << volumes;
            ASSERT_EQ(r.phases.size(), 2u);
            if (P[k] != kNone) {
                EXPECT_NEAR(r.P, P[k], 0.01) << T[k] << " K, volumes " << volumes;
            }
            // The incipient phase is the lighter one, and no trial lies
            // below the plane of the feed.
            double vI = 0.0, vF = 0.0;
            const FlashPhase& I = r.phases[0].fraction == 0.0 ? r.phases[0] : r.phases[1];
            const FlashPhase& F = r.phases[0].fraction == 0.0 ? r.phases[1] : r.phases[0];
            ASSERT_TRUE(m_pr->Volume(I.model, r.T, r.P, I.x.data(), vI));
            ASSERT_TRUE(m_pr->Volume(F.model, r.T, r.P, F.x.data(), vF));
            EXPECT_GT(vI, vF) << T[k];
            EXPECT_GT(LeastTm(*m_pr, r, z), -1e-8) << T[k];
        }
    }
}

// Methane/n-hexane 0.7/0.3 (k_ij 0.0422), three phases allowed: across the
// band 186-194 K by 3.5-5.5 MPa, where two liquids are stable beside the
// vapour-liquid region, no answer has a trial below its tangent plane
// (189.5 K / 4400 kPa and 190.25 K / 4500 kPa were a vapour and a liquid
// undercut by 7.3e-4 and 4.8e-4).
TEST_F(OwnPackageStates, MethaneHexaneBandHasNoTrialBelowAnyAnswersPlane) {
    Use({kMethane, kHexane}, {{190.564, 4599.2, 0.0115, kNone}, {507.6, 3025.0, 0.3013, kNone}},
        {{0.0, 0.0422}, {0.0422, 0.0}});
    if (HasFatalFailure()) return;
    const std::vector<double> z{0.7, 0.3};
    std::vector<std::pair<double, double>> states{{189.5, 4400.0}, {190.25, 4500.0}, {189.75, 4450.0}, {190.0, 4500.0}};
    for (double T = 186.0; T <= 194.0 + 1e-9; T += 2.0)
        for (double P = 3500.0; P <= 5500.0 + 1e-9; P += 500.0) states.emplace_back(T, P);
    for (const auto& [T, P] : states) {
        const FlashResult r = m_engine->Flash(Spec(T, P), z, m_settings);
        ASSERT_EQ(r.hr, S_OK) << T << " K " << P << " kPa";
        EXPECT_LT(BalanceGap(r, z), 1e-10);
        EXPECT_GT(LeastTm(*m_pr, r, z), -1e-7) << T << " K " << P << " kPa, " << r.phases.size() << " phases";
    }
}

// Methane/n-decane 0.75/0.25 (k_ij 0.04) at 159.246645 K: the bubble
// pressure was said solved at 1548.044 kPa under a limit of two phases with
// an incipient near-pure methane vapour, where the feed splits into two
// liquids (a methane-rich liquid, tangent-plane distance -0.041). The feed's
// phase set changes first, coming down from high pressure, where a lighter
// methane-rich liquid forms: 15774.562 kPa, methane 0.98536917 in it
// (independent, the incipient phase on the liquid root), under a limit of
// two phases and of three alike. Above it a PT flash gives the feed one
// phase, below it two.
TEST_F(OwnPackageStates, BubblePointIsWhereTheFeedsPhaseSetChanges) {
    Use({kMethane, kDecane}, {{190.564, 4599.2, 0.0115, kNone}, {617.7, 2110.0, 0.4923, kNone}},
        {{0.0, 0.04}, {0.04, 0.0}});
    if (HasFatalFailure()) return;
    const std::vector<double> z{0.75, 0.25};
    for (int limit : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        m_settings.maxPhases = limit;
        const FlashResult r = m_engine->Flash(Spec(159.246645, kNone, 0.0), z, m_settings);
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 2u);
        EXPECT_NEAR(r.P, 15774.562, 0.01);
        const FlashPhase& I = r.phases[0].fraction == 0.0 ? r.phases[0] : r.phases[1];
        EXPECT_NEAR(I.x[0], 0.98536917, 1e-6);
        // Named afterwards: a liquid forms there.
        EXPECT_NE(I.label, PhaseLabel::Vapour);
        FlashResult feed;
        feed.T = r.T;
        feed.P = r.P;
        FlashPhase f;
        f.x = z;
        f.fraction = 1.0;
        f.model = PhaseModel::Stable;
        feed.phases.push_back(f);
        EXPECT_GT(LeastTm(*m_pr, feed, z), -1e-9);
        EXPECT_EQ(m_engine->Flash(Spec(r.T, r.P + 0.1), z, m_settings).phases.size(), 1u);
        EXPECT_EQ(m_engine->Flash(Spec(r.T, r.P - 1.0), z, m_settings).phases.size(), 2u);
        // The state said solved before: two phases, not the feed alone; and
        // the saturation solver's own point of an incipient near-pure
        // methane vapour (1641.81 kPa), where the feed splits as well, does
        // not pass the certificate.
        EXPECT_EQ(m_engine->Flash(Spec(r.T, 1548.044), z, m_settings).phases.size(), 2u);
        FlashResult solver = m_engine->FlashSaturation(false, 159.246645, 0.0, z, kNone);
        ASSERT_EQ(solver.hr, S_OK);
        EXPECT_EQ(m_engine->Flash(Spec(r.T, solver.P), z, m_settings).phases.size(), 2u);
        FlashSpec bubble;
        bubble.vapourFraction = 0.0;
        EXPECT_FALSE(m_engine->Certify(bubble, z, solver).Sound());
    }
}

// N2/n-octane/benzene/propane/methane 0.15/0.06/0.06/0.13/0.6 (k_ij as
// below), three phases allowed: where a vapour and two liquids are the
// stable state the flash once failed "did not converge" (substitution
// crawled). Independent: a Gibbs minimisation with the tests' own
// Peng-Robinson (support/GibbsJudge.h over PlainPR.h) finds three phases,
// G/RT -4.68598844, -4.72170604 and -4.90334957 per mole of feed, with the
// vapour fractions below.
TEST_F(OwnPackageStates, FiveComponentGasSplitsInThreeWhereThreeAreStable) {
    constexpr long kN2 = 13, kOctane = 10, kBenzene = 17;
    Use({kN2, kOctane, kBenzene, kPropane, kMethane},
        {{126.2, 3398.0, 0.037, kNone},
         {568.7, 2490.0, 0.397, kNone},
         {562.05, 4895.0, 0.209, kNone},
         {369.83, 4248.0, 0.152, kNone},
         {190.564, 4599.2, 0.0115, kNone}},
        {{0, 0.1, 0.164, 0.0852, 0.0311},
         {0.1, 0, 0.0, 0.0, 0.0496},
         {0.164, 0.0, 0, 0.0233, 0.0363},
         {0.0852, 0.0, 0.0233, 0, 0.014},
         {0.0311, 0.0496, 0.0363, 0.014, 0}});
    if (HasFatalFailure()) return;
    const std::vector<double> z{0.15, 0.06, 0.06, 0.13, 0.6};
    struct Case {
        double T, P, G, vapour;
    };
    for (const Case& c : {Case{156.72, 2706.9, -4.68598844, 0.175320}, Case{154.66, 2431.0, -4.72170604, 0.194804},
                          Case{148.45, 1879.3, -4.90334957, 0.200264}}) {
        SCOPED_TRACE(c.T);
        const FlashResult r = m_engine->Flash(Spec(c.T, c.P), z, m_settings);
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 3u);
        EXPECT_LT(BalanceGap(r, z), 1e-10);
        gibbsjudge::Judge judge(*m_pr);
        EXPECT_NEAR(judge.Gibbs(c.T, c.P, gibbsjudge::Answer(r).phases), c.G, 1e-7);
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
        EXPECT_GT(LeastTm(*m_pr, r, z), -1e-7);
        // The vapour: the phase richest in nitrogen.
        const FlashPhase& v = *std::max_element(r.phases.begin(), r.phases.end(),
                                                [](const FlashPhase& a, const FlashPhase& b) { return a.x[0] < b.x[0]; });
        EXPECT_NEAR(v.fraction, c.vapour, 1e-5);
    }
}

// Methane/n-hexane 0.7/0.3 at 190.2-191.0 K and 4.5-4.6 MPa: a vapour and
// a liquid with trials up to 7.8e-4 below their plane were said solved. The
// split of a vapour of 0.9997 methane that replaced them was no better: a
// dense phase of 0.995 methane lay 2.2e-4 to 7.8e-4 below its plane, which
// the certificate's trial rich in methane stopped short of (0.13 in ln x
// from the vapour, and above the critical temperature of methane at 191 K
// it was not tried again). Independent (as above): two phases of G/RT
// -4.40408187, -4.39316234 and -4.38223502, the methane-rich phase
// (0.9952-0.9963 methane) 0.091303, 0.096234 and 0.101224 of the feed.
TEST_F(OwnPackageStates, MethaneHexaneNearMethanesCriticalPointIsTheLeastGibbsSplit) {
    Use({kMethane, kHexane}, {{190.564, 4599.2, 0.0115, kNone}, {507.6, 3025.0, 0.3013, kNone}},
        {{0.0, 0.0422}, {0.0422, 0.0}});
    if (HasFatalFailure()) return;
    const std::vector<double> z{0.7, 0.3};
    struct Case {
        double T, P, G, light;
    };
    for (const Case& c : {Case{190.2, 4500.0, -4.40408187, 0.091303}, Case{190.6, 4550.0, -4.39316234, 0.096234},
                          Case{191.0, 4600.0, -4.38223502, 0.101224}}) {
        SCOPED_TRACE(c.T);
        const FlashResult r = m_engine->Flash(Spec(c.T, c.P), z, m_settings);
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 2u);
        gibbsjudge::Judge judge(*m_pr);
        EXPECT_NEAR(judge.Gibbs(c.T, c.P, gibbsjudge::Answer(r).phases), c.G, 1e-8);
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
        const FlashPhase& light = r.phases[0].x[0] > r.phases[1].x[0] ? r.phases[0] : r.phases[1];
        EXPECT_NEAR(light.fraction, c.light, 1e-5);
    }
}

// A component absent from a phase, or far below 1e-30 in it (methane in a
// n-decane liquid at 100 K), has the ln phi of the equation of state: the
// independent Peng-Robinson's on either root (it was reported as 70, and a
// phase so marked never took the component up).
TEST_F(OwnPackageStates, AbsentAndTraceComponentsHaveTheirTrueLnPhi) {
    Use({kMethane, kDecane}, {{190.564, 4599.2, 0.0115, kNone}, {617.7, 2110.0, 0.4923, kNone}},
        {{0.0, 0.04}, {0.04, 0.0}});
    if (HasFatalFailure()) return;
    const std::vector<std::vector<double>> xs{{0.0, 1.0}, {3.6e-44, 1.0 - 3.6e-44}, {1.0, 0.0}, {1.0 - 4e-33, 4e-33}};
    for (const std::vector<double>& x : xs)
        for (PhaseModel m : {PhaseModel::Vapour, PhaseModel::Liquid}) {
            double mine[2], theirs[2];
            ASSERT_TRUE(m_thermo->LnPhi(m, 100.0, 500.0, x.data(), mine));
            ASSERT_TRUE(m_pr->LnPhi(m, 100.0, 500.0, x.data(), theirs));
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR(mine[i], theirs[i], 1e-8 * std::max(1.0, std::fabs(theirs[i])))
                    << "x " << x[0] << ", component " << i << ", root " << static_cast<int>(m);
        }
}
