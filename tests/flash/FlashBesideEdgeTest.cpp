// Flashes of states beside an edge of the one-phase region, on packages users
// build (the catalogue's cubics, components from the databank or given only
// by Tc, Pc and omega), judged by an independent minimisation of the Gibbs
// energy with the package's ln phi (support/GibbsJudge.h). Each state is the
// judge's stable state at a (T, P) of the package sweep; its enthalpy,
// entropy or vapour fraction, written below as numbers, is asked for.
//  - PH, PS and TH: H and S need not be monotonic along the search (a model
//    far below its components' range has H fall with T; a liquid's H at
//    fixed T rises with P above its bubble point and the split's rises
//    below it), and the value may be met only in a dip beside the edge. The
//    searches took the first bracket they found, or looked for the dip on
//    the wrong side of their start, and failed.
//  - TV and HV at a small vapour fraction beside an upper bubble point:
//    the one phase above it (a dense fluid above the feed's critical
//    temperature) is named a vapour, so the vapour fraction jumps from 1 to
//    almost 0 across the edge and the search by flashes saw no change of
//    side.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/HostVariables.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

bool Given(double v) {
    return v != kEmpty;
}

class FlashBesideEdge : public EngineSweepCase {
protected:
    // A package of databank components on one model, the limit on the
    // number of phases set, the components' critical volumes cleared where
    // noVc (as a user gives a component by Tc, Pc and omega).
    FluidPackage* ModelPackage(const std::vector<long>& ids, const char* model, bool noVc, int limit) {
        FluidPackage* fp = Package(ids);
        if (!fp) return nullptr;
        if (noVc)
            for (size_t i = 0; i < ids.size(); ++i)
                (*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicPut(
                    FenwixEnums::CriticalVolume, kEmpty, static_cast<FenwixEnums::PropertyStatus>(0));
        if (!SetModels(fp, model, model)) return nullptr;
        testsupport::Specify(*fp, ":Index.301", limit);
        return fp;
    }
    calvex::PhaseModel JudgeModel() const {
        return m_judgeThermo->SameFormulation() ? calvex::PhaseModel::Stable : calvex::PhaseModel::Liquid;
    }
    // H and S of a state by the judge's thermodynamics.
    void JudgeHS(const gibbsjudge::State& s, double& H, double& S) {
        H = S = 0.0;
        for (const gibbsjudge::Phase& p : s.phases) {
            double h = 0.0, e = 0.0;
            ASSERT_TRUE(m_judgeThermo->Enthalpy(JudgeModel(), s.T, s.P, p.x.data(), h));
            ASSERT_TRUE(m_judgeThermo->Entropy(JudgeModel(), s.T, s.P, p.x.data(), e));
            H += p.beta * h;
            S += p.beta * e;
        }
    }
};

// PH, PS and TH at states beside an edge. The answer may be another state
// of the same H or S (the residual has more than one root there); it must be
// the judge's stable state and have the value asked for.
TEST_F(FlashBesideEdge, EnergyFlashesReachTheStatesOfADipBesideAnEdge) {
    struct Case {
        char kind;  // 'H' PH, 'S' PS, 'T' TH
        double T, P;
        size_t phases;  // of the judge's state there
        double value;   // its H (kJ/kmol) or S (kJ/(kmol K))
    };
    struct Package {
        const char* model;
        bool noVc;
        int limit;
        std::vector<long> ids;
        std::vector<double> z;
        std::vector<Case> cases;
    };
    const std::vector<Package> packages{
        // Zudkevitch-Joffe, ethane/n-tetradecane, limit 3: at 569.42 kPa the
        // liquid's H falls with T from 40 K up to the edge at 246.6 K, where
        // ethane comes out; the walk down from 423 K stepped over the dip.
        {"Zudkevitch-Joffe",
         false,
         3,
         {2, 34},
         {0.47040600410625266, 0.52959399589374734},
         {{'H', 246.304074, 569.420738, 1, -264647.496468},
          {'S', 246.797175, 569.420738, 2, 386.145199775}}},
        // PRSV by Tc, Pc and omega, ethane/toluene/n-octane, limit 2: at
        // fixed T the liquid's H passes a minimum at its bubble point, just
        // below the walk's start at 100 kPa.
        {"PRSV",
         true,
         2,
         {2, 16, 10},
         {0.0076247222940584013, 0.85009341809663663, 0.14228185960930492},
         {{'T', 354.271078, 98.391497, 1, -16061.8092472}, {'T', 333.981788, 66.011042, 2, -19766.3566982}}},
    };
    for (const Package& pk : packages) {
        SCOPED_TRACE(pk.model);
        FluidPackage* fp = ModelPackage(pk.ids, pk.model, pk.noVc, pk.limit);
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(Engines(fp));
        calvex::EngineSettings s;
        s.maxPhases = pk.limit;
        gibbsjudge::Judge judge(*m_judgeThermo);
        for (const Case& c : pk.cases) {
            SCOPED_TRACE(c.T);
            // The judge's state there has the value written.
            const gibbsjudge::State st = judge.Stable(c.T, c.P, pk.z, pk.limit);
            ASSERT_EQ(st.phases.size(), c.phases);
            double H = 0.0, S = 0.0;
            JudgeHS(st, H, S);
            EXPECT_NEAR(c.kind == 'S' ? S : H, c.value, c.kind == 'S' ? 1e-6 : 1e-3);
            calvex::FlashSpec f;
            (c.kind == 'T' ? f.T : f.P) = c.kind == 'T' ? c.T : c.P;
            (c.kind == 'S' ? f.S : f.H) = c.value;
            const calvex::FlashResult r = m_engine->Flash(f, pk.z, s);
            ASSERT_EQ(r.hr, S_OK);
            const gibbsjudge::State a = gibbsjudge::Answer(r);
            EXPECT_EQ(judge.Check(a, pk.z, pk.limit), "");
            double Ha = 0.0, Sa = 0.0;
            JudgeHS(a, Ha, Sa);
            EXPECT_NEAR(c.kind == 'S' ? Sa : Ha, c.value, c.kind == 'S' ? 1e-6 : 1e-3);
        }
    }
}

// TV and HV at the vapour fraction of the judge's split beside an upper
// bubble point: the answer is that split.
TEST_F(FlashBesideEdge, SmallVapourFractionBesideAnUpperBubblePoint) {
    struct Case {
        const char* model;
        int limit;
        std::vector<long> ids;
        std::vector<double> z;
        double T, P;
        double beta;  // the judge's fraction of the lighter phase there
        double y0;    // its first component
        double H;     // the split's enthalpy, kJ/kmol
        bool hv;      // HV as well (its search along T is slow on six components)
    };
    const std::vector<Case> cases{
        // Peng-Robinson, methane/n-hexadecane, limit 2.
        {"Peng-Robinson", 2, {1, 36}, {0.51235869590719119, 0.48764130409280887}, 557.434114, 16171.593416,
         0.000863052876325, 0.9640896665, -176011.729894, true},
        // Kabadi-Danner, CO2/n-nonane/n-tetradecane/N2/p-xylene/propane,
        // limit 3.
        {"KD",
         3,
         {14, 11, 34, 13, 325, 3},
         {0.028787222818850631, 0.10870336941206005, 0.071087441506927113, 0.084239498177024238,
          0.46668791343149779, 0.24049455465364017},
         582.588577, 6606.212948, 0.0197650116089, 0.03882629173, -41142.9076023, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        FluidPackage* fp = ModelPackage(c.ids, c.model, true, c.limit);
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(Engines(fp));
        calvex::EngineSettings s;
        s.maxPhases = c.limit;
        gibbsjudge::Judge judge(*m_judgeThermo);
        const gibbsjudge::State st = judge.Stable(c.T, c.P, c.z, c.limit);
        ASSERT_EQ(st.phases.size(), 2u);
        const gibbsjudge::Phase& light = st.phases[0].beta < st.phases[1].beta ? st.phases[0] : st.phases[1];
        EXPECT_NEAR(light.beta, c.beta, 1e-9);
        EXPECT_NEAR(light.x[0], c.y0, 1e-8);
        double H = 0.0, S = 0.0;
        JudgeHS(st, H, S);
        EXPECT_NEAR(H, c.H, 1e-3);
        calvex::FlashSpec tv;
        tv.T = c.T;
        tv.vapourFraction = c.beta;
        calvex::FlashSpec hv;
        hv.H = c.H;
        hv.vapourFraction = c.beta;
        for (const calvex::FlashSpec& f : {tv, hv}) {
            if (Given(f.H) && !c.hv) continue;
            const calvex::FlashResult r = m_engine->Flash(f, c.z, s);
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_NEAR(r.T, c.T, 1e-5);
            EXPECT_NEAR(r.P, c.P, 1e-3);
            ASSERT_EQ(r.phases.size(), 2u);
            EXPECT_EQ(r.phases[0].label, calvex::PhaseLabel::Vapour);
            EXPECT_NEAR(r.phases[0].fraction, c.beta, 1e-9);
            EXPECT_NEAR(r.phases[0].x[0], c.y0, 1e-6);
            EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), c.z, c.limit), "");
        }
    }
}

// PV at a small vapour fraction at 118.55 MPa, SRK, propane/benzene/ethane/
// nitrogen, limit 3. The fraction of the judge's lightest phase falls along
// T from 0.364 at 139.96 K (three phases) to nothing at the edge near
// 212.3 K: the fraction asked for is met once, bracketed below by the
// judge alone. At 139.96 K the most expanded of the three phases (rich in
// nitrogen, fraction 0.000148) is denser by mass than the propane-rich
// liquid beside it: it is no vapour, and that state none of the fraction
// asked for. The search took it, its PT flash naming that phase the vapour.
TEST_F(FlashBesideEdge, VapourFractionIsThatOfTheLightestPhase) {
    const std::vector<long> ids{3, 17, 2, 13};
    const std::vector<double> z{0.17358181557736338, 0.31459850773769649, 0.3053224498422269,
                                0.20649722684271316};
    const double P = 118552.559948, beta = 0.00014756;
    FluidPackage* fp = ModelPackage(ids, "SRK", false, 3);
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(Engines(fp));
    calvex::EngineSettings s;
    s.maxPhases = 3;
    std::vector<double> mw;
    for (size_t i = 0; i < ids.size(); ++i)
        mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(FenwixEnums::MolecularWeight));
    gibbsjudge::Judge judge(*m_judgeThermo, mw);
    // The fraction of the judge's lightest phase at (T, P) (1 for one phase).
    auto lightest = [&](double T, size_t& phases) {
        const gibbsjudge::State st = judge.Stable(T, P, z, 3);
        phases = st.phases.size();
        const gibbsjudge::Phase* l = &st.phases[0];
        for (const gibbsjudge::Phase& p : st.phases)
            if (p.rho < l->rho) l = &p;
        return phases > 1 ? l->beta : 1.0;
    };
    size_t n = 0;
    EXPECT_NEAR(lightest(139.957133, n), 0.3638642177, 1e-8);
    EXPECT_EQ(n, 3u);
    EXPECT_NEAR(lightest(150.0, n), 0.3030047381, 1e-8);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(lightest(213.0, n), 1.0);
    // Bisected on the fraction between 212 K (0.00206) and the one phase at
    // 213 K.
    double lo = 212.0, hi = 213.0;
    ASSERT_GT(lightest(lo, n), beta);
    while (hi - lo > 1e-9) {
        const double mid = 0.5 * (lo + hi);
        const double b = lightest(mid, n);
        (b > beta && n > 1 ? lo : hi) = mid;
    }
    EXPECT_NEAR(lo, 212.293457, 1e-6);
    EXPECT_NEAR(lightest(lo, n), beta, 1e-9);
    EXPECT_EQ(n, 2u);
    // The engine's PV answer is that split, its vapour the lightest phase.
    calvex::FlashSpec f;
    f.P = P;
    f.vapourFraction = beta;
    const calvex::FlashResult r = m_engine->Flash(f, z, s);
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_NEAR(r.T, lo, 1e-5);
    ASSERT_EQ(r.phases.size(), 2u);
    EXPECT_EQ(r.phases[0].label, calvex::PhaseLabel::Vapour);
    EXPECT_NEAR(r.phases[0].fraction, beta, 1e-9);
    EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
    // The three phases at 139.96 K: none of them is the vapour.
    calvex::FlashSpec pt;
    pt.T = 139.957133;
    pt.P = P;
    const calvex::FlashResult three = m_engine->Flash(pt, z, s);
    ASSERT_EQ(three.hr, S_OK);
    ASSERT_EQ(three.phases.size(), 3u);
    for (const calvex::FlashPhase& p : three.phases) EXPECT_NE(p.label, calvex::PhaseLabel::Vapour);
    EXPECT_EQ(judge.Check(gibbsjudge::Answer(three), z, 3), "");
}

}  // namespace
