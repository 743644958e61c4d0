// The sweeps' independent judge (support/GibbsJudge.h) on states whose
// answers are known from an independent Peng-Robinson with the library's
// constants: what it calls stable, where it puts the edge of the one-phase
// region and how it tells a bubble point from a dew point by density.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

class GibbsJudgeTest : public SweepCase {
protected:
    // The judge over a package of the databank components: the catalogue's
    // Peng-Robinson, or the catalogue's model named for both phases.
    bool Make(const std::vector<long>& ids, const char* model = nullptr) {
        FluidPackage* fp = model ? Package(ids) : PengRobinsonPackage(ids);
        if (!fp || (model && !SetModels(fp, model, model))) return false;
        m_thermo = Thermo(fp);
        if (!m_thermo || !m_thermo->Usable()) return false;
        std::vector<double> mw;
        for (size_t i = 0; i < ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        m_judge = std::make_unique<gibbsjudge::Judge>(*m_thermo, mw);
        return true;
    }
    void TearDown() override {
        m_judge.reset();
        m_thermo.reset();
        SweepCase::TearDown();
    }
    std::unique_ptr<calvex::PackageThermo> m_thermo;
    std::unique_ptr<gibbsjudge::Judge> m_judge;
};

TEST_F(GibbsJudgeTest, UpperBubbleBranchOfCO2DodecaneIsALighterPhaseAppearing) {
    // CO2/n-dodecane 0.9/0.1 on the catalogue's Peng-Robinson (databank
    // k_ij): at 70 C the one-phase liquid below the two-phase region gives
    // way to it at 15910.69 kPa (independent Peng-Robinson), a CO2-rich
    // phase lighter than the feed appearing as the pressure falls.
    ASSERT_TRUE(Make({14, 32}));
    const std::vector<double> z{0.9, 0.1};
    const auto b = m_judge->Boundaries(false, 343.15, z, 2, 5000.0, 30000.0, 25);
    ASSERT_FALSE(b.empty());
    const gibbsjudge::Boundary& top = b.back();
    EXPECT_NEAR(top.at, 15910.69, 0.01);
    EXPECT_EQ(top.below, 2);
    EXPECT_EQ(top.above, 1);
    EXPECT_EQ(top.kind, gibbsjudge::Boundary::Lighter) << top.KindText();
    EXPECT_GT(top.incipient[0], 0.9);

    // Inside, at 15800 kPa: two phases, the CO2-rich one lighter; an answer
    // that calls the denser one the vapour is refused by name only.
    gibbsjudge::State s = m_judge->Stable(343.15, 15800.0, z, 2);
    ASSERT_EQ(s.phases.size(), 2u);
    const int light = s.phases[0].rho < s.phases[1].rho ? 0 : 1;
    EXPECT_GT(s.phases[static_cast<size_t>(light)].x[0], 0.9);
    s.phases[static_cast<size_t>(light)].name = 'V';
    s.phases[static_cast<size_t>(1 - light)].name = 'L';
    EXPECT_EQ(m_judge->Check(s, z, 2), "");
    std::swap(s.phases[0].name, s.phases[1].name);
    EXPECT_NE(m_judge->Check(s, z, 2).find("denser"), std::string::npos);
    // The feed alone is not the state there; at 16000 kPa it is.
    gibbsjudge::State feed;
    feed.T = 343.15;
    feed.P = 15800.0;
    feed.phases.push_back({1.0, z, 'L'});
    EXPECT_NE(m_judge->Check(feed, z, 2).find("unstable"), std::string::npos);
    feed.P = 16000.0;
    EXPECT_EQ(m_judge->Check(feed, z, 2), "");
}

TEST_F(GibbsJudgeTest, DewBranchOfMethaneDecaneIsADenserPhaseAppearing) {
    // Methane/n-decane 0.95/0.05 at 300 K: the vapour's dew point at low
    // pressure (a decane-rich liquid denser than the feed appears as the
    // pressure rises) and the upper bubble point far above.
    ASSERT_TRUE(Make({1, 12}));
    const std::vector<double> z{0.95, 0.05};
    const auto b = m_judge->Boundaries(false, 300.0, z, 2, 0.1, 60000.0, 40);
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b.front().below, 1);
    EXPECT_EQ(b.front().kind, gibbsjudge::Boundary::Denser) << b.front().KindText();
    EXPECT_GT(b.front().incipient[1], 0.5);
    EXPECT_EQ(b.back().above, 1);
}

// A vapour and two liquids of nitrogen/n-octane/benzene/propane/methane at
// 139.896252 K and 140.338992 K at 640.627281 kPa (catalogue Peng-Robinson):
// the vapour holds n-octane near 2e-12. The substitution alone stops with
// ln f apart by 0.017 and G 3.4e-5 above the minimum, and second-order steps
// damped by the trace's 1/n stall; the judge's split is checked by hand from
// the package's own ln phi: ln f of every component equal in the three
// phases within 1e-12, the balance closed.
TEST_F(GibbsJudgeTest, ThreePhaseSplitWithATraceConverges) {
    ASSERT_TRUE(Make({13, 10, 17, 3, 1}));
    const std::vector<double> z{0.3089174266663785, 0.076270336826135765, 0.38319682411405737,
                                0.18513646807760667, 0.046478944315821676};
    const double P = 640.627281;
    for (double T : {139.896252, 140.338992}) {
        SCOPED_TRACE(T);
        const gibbsjudge::State s = m_judge->Stable(T, P, z, 3);
        ASSERT_EQ(s.phases.size(), 3u);
        EXPECT_EQ(m_judge->Check(s, z, 3), "");
        std::vector<std::vector<double>> lnf;
        for (const gibbsjudge::Phase& p : s.phases) {
            std::vector<double> lp(5);
            ASSERT_TRUE(m_thermo->LnPhi(calvex::PhaseModel::Stable, T, P, p.x.data(), lp.data()));
            lnf.push_back({});
            for (size_t i = 0; i < 5; ++i) lnf.back().push_back(std::log(p.x[i]) + lp[i]);
        }
        double trace = 1.0;
        for (const gibbsjudge::Phase& p : s.phases) trace = std::min(trace, p.x[1]);
        EXPECT_LT(trace, 1e-10);
        for (size_t i = 0; i < 5; ++i) {
            double n = 0.0;
            for (size_t k = 0; k < 3; ++k) {
                EXPECT_NEAR(lnf[k][i], lnf[0][i], 1e-12) << "component " << i << " phase " << k;
                n += s.phases[k].beta * s.phases[k].x[i];
            }
            EXPECT_NEAR(n, z[i], 1e-14);
        }
    }
}

// Every state the judge calls stable is a split of the feed: beside the
// bubble point of two liquids (N2/o-xylene/C1/n-C10/n-C14 at 2276.728971
// kPa, where a vapour of 0.9775 N2 forms over a liquid of 0.935 N2 at
// 119.6599 K) the substitution of a three-phase split once settled 8.8e-6
// off the balance, 4.3e-4 in G/RT below the two liquids by the missing
// amounts alone, and the judge took it for a vapour formed 0.0024 K early.
// Across the edge each stable state passes the judge's own check of an
// answer, the phases add up to the feed, and the vapour, once formed,
// stays.
TEST_F(GibbsJudgeTest, EveryStableStateHoldsTheFeedsBalance) {
    ASSERT_TRUE(Make({13, 323, 1, 12, 34}));
    const std::vector<double> z{0.35495347978902281, 0.056242518324190305, 0.063683293804679963,
                                0.28542529233092617, 0.23969541575118078};
    const double P = 2276.728971;
    size_t phases = 0;
    for (double T : {119.6570, 119.6575, 119.6576, 119.6580, 119.6599, 119.6605, 119.6650}) {
        SCOPED_TRACE(T);
        const gibbsjudge::State s = m_judge->Stable(T, P, z, 3);
        EXPECT_EQ(m_judge->Check(s, z, 3), "");
        for (size_t i = 0; i < z.size(); ++i) {
            double n = 0.0;
            for (const gibbsjudge::Phase& p : s.phases) n += p.beta * p.x[i];
            EXPECT_NEAR(n, z[i], 1e-12) << "component " << i;
        }
        EXPECT_GE(s.phases.size(), phases);
        phases = s.phases.size();
        EXPECT_EQ(s.phases.size(), T < 119.6599 ? 2u : T > 119.6600 ? 3u : s.phases.size());
    }
}

// Three phases the judge's split of two hid (PRSV, databank components).
// N2/n-C10/n-C8 at 137.914267 K, 1401.736811 kPa: beside the nitrogen
// vapour and the n-decane liquid a liquid of 0.745 nitrogen, 0.18 below the
// plane of the two, to which the stability test's substitution was carried
// off onto the vapour. Ethane/n-C14/N2/n-C8/o-xylene at 155.622546 K,
// 11907.791036 kPa: a third liquid whose ln phi swing between roots in the
// substitution of the split, which dropped it. Each split of two lies above
// the three by the G/RT written (0.0136 and 0.0022), and its plane has a
// trial below it; the three have equal ln f and no trial below.
TEST_F(GibbsJudgeTest, ThirdPhaseBesideASplitOfTwoIsFound) {
    struct Case {
        std::vector<long> ids;
        std::vector<double> z;
        double T, P;
        double g3, g2;                // G/RT of the three phases and of the two
        std::vector<double> fractions;  // of the three, largest first
        std::vector<std::vector<double>> two;  // the split of two (compositions)
    };
    const Case cases[] = {
        {{13, 12, 10},
         {0.61608340050574706, 0.33102098163999993, 0.052895617854252973},
         137.914267, 1401.736811, -13.3962739614, -13.3827155137, {0.496557, 0.3795, 0.123942},
         {{1.0, 5.975e-15, 9.49e-13}, {0.092494, 0.78247, 0.12504}}},
        {{2, 34, 13, 10, 323},
         {0.20361719738368819, 0.22684124899035676, 0.23312157716446169, 0.080570383581963306,
          0.25584959287953013},
         155.622546, 11907.791036, -20.4255252699, -20.4233457238, {0.724639, 0.202836, 0.0725241},
         {{0.2367, 0.016924, 0.12492, 0.048187, 0.57327}, {0.19685, 0.26976, 0.25524, 0.087191, 0.19096}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.T);
        ASSERT_TRUE(Make(c.ids, "PRSV"));
        const size_t n = c.ids.size();
        const gibbsjudge::State s = m_judge->Stable(c.T, c.P, c.z, 3);
        ASSERT_EQ(s.phases.size(), 3u);
        EXPECT_NEAR(s.g, c.g3, 1e-9);
        EXPECT_EQ(m_judge->Check(s, c.z, 3), "");
        std::vector<double> f;
        for (const gibbsjudge::Phase& p : s.phases) f.push_back(p.beta);
        std::sort(f.rbegin(), f.rend());
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(f[k], c.fractions[k], 1e-5);
        // The split of two from its own compositions, and its plane.
        std::vector<gibbsjudge::Phase> start;
        for (const std::vector<double>& x : c.two) start.push_back({0.5, x, '?', -1.0});
        const gibbsjudge::State two = m_judge->Split(c.T, c.P, c.z, start);
        ASSERT_EQ(two.phases.size(), 2u);
        EXPECT_NEAR(two.g, c.g2, 1e-8);
        EXPECT_NE(m_judge->Check(two, c.z, 3).find("unstable"), std::string::npos);
        EXPECT_EQ(n, s.phases[0].x.size());
    }
}

}  // namespace

// CO2/n-hexadecane 0.3867/0.6133 at 197.26 K: above its three-phase pressure
// a CO2-rich liquid beside the hexadecane-rich one, below it a vapour beside
// the hexadecane-rich liquid. Let down through it, the feed forms a vapour
// lighter than both its liquids (and loses the CO2-rich one at the same
// pressure): with as many phases either side that is the bubble pressure,
// which the judge's count of phases alone does not see. A pressure above it,
// where nothing forms, is no bubble pressure.
TEST_F(GibbsJudgeTest, BubblePressureOnABinarysThreePhaseLine) {
    ASSERT_TRUE(Make({14, 36}));
    const std::vector<double> z{0.38668498686036212, 0.61331501313963777};
    const double T = 197.26;
    auto vapour = [&](double P) {
        const gibbsjudge::State s = m_judge->Stable(T, P, z, 3);
        bool v = false;
        for (const gibbsjudge::Phase& p : s.phases) v = v || (p.rho > 0.0 && p.rho < 50.0);
        return v;
    };
    double lo = 20.0, hi = 2000.0;
    ASSERT_TRUE(vapour(lo));
    ASSERT_FALSE(vapour(hi));
    while (hi - lo > 1e-10 * hi) {
        const double m = std::sqrt(lo * hi);
        (vapour(m) ? lo : hi) = m;
    }
    const double P3 = 0.5 * (lo + hi);
    EXPECT_EQ(m_judge->Stable(T, P3 * 1.001, z, 3).phases.size(), 2u);
    EXPECT_EQ(m_judge->Stable(T, P3 / 1.001, z, 3).phases.size(), 2u);
    const auto edges = m_judge->Boundaries(false, T, z, 3, 20.0, 2000.0, 20);
    EXPECT_EQ(m_judge->EdgeOfRequest(false, T, 0.0, P3, z, 3, edges), "") << P3 << " kPa";
    EXPECT_NE(m_judge->EdgeOfRequest(false, T, 0.0, P3 * 1.01, z, 3, edges), "");
}
