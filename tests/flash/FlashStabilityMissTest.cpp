// PT flashes whose feed the stability test once passed as one phase, or
// whose split the engine lost, close to the envelope of an azeotropic pair
// and of a feed where two liquids and a vapour nearly meet. Each is judged
// from outside the engine: the binary's vapour-liquid split solved here by
// Newton on the package's own fugacity coefficients (the vapour on the
// vapour root, the liquid on the liquid root), the feed's tangent-plane
// distance scanned over the whole composition range on both roots, and the
// independent judge (support/GibbsJudge.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

class FlashStabilityMiss : public EngineSweepCase {
protected:
    // ln f_i / P of composition x of a binary on the root asked for.
    void LnF(calvex::PhaseModel model, double T, double P, const std::vector<double>& x,
             std::vector<double>& lnf) {
        std::vector<double> lnPhi(2);
        ASSERT_TRUE(m_judgeThermo->LnPhi(model, T, P, x.data(), lnPhi.data()));
        lnf = {std::log(x[0]) + lnPhi[0], std::log(x[1]) + lnPhi[1]};
    }
    // The lowest tangent-plane distance of the feed z over trial
    // compositions w1 = k / 20000 on both roots, the feed on its root of
    // lower Gibbs energy; the trial's first fraction into at.
    double ScannedPlane(double T, double P, const std::vector<double>& z, double& at) {
        std::vector<double> fV, fL, f;
        LnF(calvex::PhaseModel::Vapour, T, P, z, fV);
        LnF(calvex::PhaseModel::Liquid, T, P, z, fL);
        const double gV = z[0] * fV[0] + z[1] * fV[1], gL = z[0] * fL[0] + z[1] * fL[1];
        const std::vector<double> d = gV < gL ? fV : fL;
        double lowest = 1e300;
        for (int k = 1; k < 20000; ++k) {
            const std::vector<double> w{k / 20000.0, 1.0 - k / 20000.0};
            for (calvex::PhaseModel m : {calvex::PhaseModel::Vapour, calvex::PhaseModel::Liquid}) {
                LnF(m, T, P, w, f);
                const double tm = w[0] * (f[0] - d[0]) + w[1] * (f[1] - d[1]);
                if (tm < lowest) {
                    lowest = tm;
                    at = w[0];
                }
            }
        }
        return lowest;
    }
    // The binary's vapour-liquid split at T and P by Newton on the two
    // fugacity equalities in the first fractions y1 (vapour root) and x1
    // (liquid root), from the starts given; false when it does not converge.
    bool Split(double T, double P, double& y1, double& x1) {
        std::vector<double> fV, fL;
        auto residual = [&](double y, double x, double r[2]) {
            LnF(calvex::PhaseModel::Vapour, T, P, {y, 1.0 - y}, fV);
            LnF(calvex::PhaseModel::Liquid, T, P, {x, 1.0 - x}, fL);
            r[0] = fV[0] - fL[0];
            r[1] = fV[1] - fL[1];
        };
        for (int it = 0; it < 50; ++it) {
            double r[2], ry[2], rx[2];
            const double h = 1e-7;
            residual(y1, x1, r);
            if (std::fabs(r[0]) + std::fabs(r[1]) < 1e-13) return true;
            residual(y1 + h, x1, ry);
            residual(y1, x1 + h, rx);
            const double a = (ry[0] - r[0]) / h, b = (rx[0] - r[0]) / h;
            const double c = (ry[1] - r[1]) / h, e = (rx[1] - r[1]) / h;
            const double det = a * e - b * c;
            if (det == 0.0) return false;
            y1 -= (r[0] * e - b * r[1]) / det;
            x1 -= (a * r[1] - c * r[0]) / det;
            if (!(y1 > 0.0 && y1 < 1.0 && x1 > 0.0 && x1 < 1.0)) return false;
        }
        return false;
    }
};

// Ethane/CO2 0.5267/0.4733 just below its bubble pressure at -90.38 C and
// -89.82 C (bubble rows of its envelope at 152.0778 and 156.7366 kPa), a
// little above the three-phase point where its liquid splits. The Wilson
// K-values of ethane and CO2 there are nearly equal, so the Wilson vapour
// trial starts on the feed itself, takes the feed's liquid root and falls
// back onto it: the engine gave one liquid. On the vapour root the feed lies
// well below its tangent plane (the scan's numbers), and the stable answer is
// the vapour-liquid split solved here.
TEST_F(FlashStabilityMiss, AzeotropicPairBelowItsBubblePointSplits) {
    const std::vector<double> z{0.5267, 0.4733};
    ASSERT_TRUE(Engines(PengRobinsonPackage({2, 14})));
    gibbsjudge::Judge judge(*m_judgeThermo);
    struct State {
        double T, P;      // K, kPa
        double tm, w;     // the scan's lowest tangent-plane distance and its trial's ethane fraction
    };
    // The scan's figures, written out.
    const State states[] = {
        {182.768635, 151.925834, -9.59e-4, 0.4590},
        {182.768635, 152.062629, -9.59e-5, 0.4590},
        {183.327881, 156.580000, -9.58e-4, 0.4583},
    };
    for (const State& s : states) {
        SCOPED_TRACE(testing::Message() << s.T << " K " << s.P << " kPa");
        double at = 0.0;
        const double tm = ScannedPlane(s.T, s.P, z, at);
        EXPECT_NEAR(tm, s.tm, 0.03 * std::fabs(s.tm));
        EXPECT_NEAR(at, s.w, 1e-3);
        double y1 = at, x1 = z[0];
        ASSERT_TRUE(Split(s.T, s.P, y1, x1));
        const double beta = (z[0] - x1) / (y1 - x1);  // the vapour's fraction
        ASSERT_GT(beta, 0.0);
        ASSERT_LT(beta, 1.0);

        calvex::FlashSpec spec;
        spec.T = s.T;
        spec.P = s.P;
        const calvex::FlashResult r = m_engine->Flash(spec, z, calvex::EngineSettings());
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 2u);
        for (const calvex::FlashPhase& p : r.phases) {
            const bool vapour = p.label == calvex::PhaseLabel::Vapour;
            EXPECT_NEAR(p.x[0], vapour ? y1 : x1, 1e-7);
            EXPECT_NEAR(p.fraction, vapour ? beta : 1.0 - beta, 1e-6);
        }
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
    }
    // Above the bubble pressure the feed is one stable liquid, as before.
    double at = 0.0;
    EXPECT_GT(ScannedPlane(182.768635, 152.229990, z, at), -1e-10);
    calvex::FlashSpec spec;
    spec.T = 182.768635;
    spec.P = 152.229990;
    const calvex::FlashResult one = m_engine->Flash(spec, z, calvex::EngineSettings());
    ASSERT_EQ(one.hr, S_OK);
    EXPECT_EQ(one.phases.size(), 1u);
}

// CO2/n-pentane/p-xylene 0.3053/0.3266/0.3681 at -94.88 C and 66.48 kPa,
// beside the point where a CO2-rich liquid and a CO2 vapour both form from
// the feed. The split with the vapour (4e-6 of it) was tested, a CO2-rich
// liquid lay 4.7e-4 below its plane, and the three-phase split left the
// feed alone: the flash failed. The answer is the feed's liquid beside the
// CO2-rich liquid, which the judge accepts as stable.
TEST_F(FlashStabilityMiss, SplitThatLosesItsPhasesFallsBackOnTheTrial) {
    std::vector<double> z{0.3053, 0.3266, 0.3681};
    double sum = 0.0;
    for (double v : z) sum += v;
    for (double& v : z) v /= sum;
    ASSERT_TRUE(Engines(PengRobinsonPackage({14, 7, 325})));
    gibbsjudge::Judge judge(*m_judgeThermo);
    for (const double T : {178.271350, 178.278481}) {
        SCOPED_TRACE(T);
        calvex::FlashSpec spec;
        spec.T = T;
        spec.P = 66.484635;
        const calvex::FlashResult r = m_engine->Flash(spec, z, calvex::EngineSettings());
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 2u);
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
        // The smaller phase is the CO2-rich liquid.
        const calvex::FlashPhase& minor = r.phases[0].fraction < r.phases[1].fraction ? r.phases[0] : r.phases[1];
        EXPECT_GT(minor.x[0], 0.99);
        EXPECT_NE(minor.label, calvex::PhaseLabel::Vapour);
    }
}

// Ethane/o-xylene/water/ethanol at 107.35 C between 9460 and 9466 kPa, in
// the middle of its region of a vapour, an oil and water: the first split
// of the feed (the feed against its ethane-rich trial) does not balance as
// two phases there, the water shared between them, and the flash failed
// ("did not converge") in a 6 kPa window with three phases on either side.
// The pair is now tested and its third phase split off with it. The judge's
// own minimisation gives the same three phases (its vapour fraction written
// below, within 1e-6) and accepts the answer.
TEST_F(FlashStabilityMiss, FirstPairThatWillNotBalanceGoesOnToThreePhases) {
    const std::vector<double> z{0.55608444134496371, 0.09307298083958182, 0.16599737295364095,
                                0.18484520486181347};
    ASSERT_TRUE(Engines(PengRobinsonPackage({2, 323, 19, 451})));
    gibbsjudge::Judge judge(*m_judgeThermo);
    struct State {
        double P, vapourFraction;  // kPa, the judge's
    };
    for (const State& s : {State{9460.0, 0.426966982}, State{9463.0, 0.426873414}, State{9466.0, 0.426779814}}) {
        SCOPED_TRACE(s.P);
        const double T = 380.5;
        const gibbsjudge::State stable = judge.Stable(T, s.P, z, 3);
        ASSERT_EQ(stable.phases.size(), 3u);
        // The judge's vapour: its lightest phase.
        const gibbsjudge::Phase* lightest = &stable.phases[0];
        for (const gibbsjudge::Phase& p : stable.phases)
            if (p.rho < lightest->rho) lightest = &p;
        EXPECT_NEAR(lightest->beta, s.vapourFraction, 1e-6);
        calvex::FlashSpec spec;
        spec.T = T;
        spec.P = s.P;
        const calvex::FlashResult r = m_engine->Flash(spec, z, calvex::EngineSettings());
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 3u);
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_NEAR(a.VapourFraction(), s.vapourFraction, 1e-6);
        EXPECT_EQ(judge.Check(a, z, 3), "");
    }
}

}  // namespace

// H2S/methanol/n-heptane/n-nonane at 310.5 K and 2020 kPa: an almost pure
// methanol liquid beside a hydrocarbon liquid. The feed's test stops part
// way to the methanol (tm -1.9e-3, a trial of 34 % methanol) and the
// second-order split from there fell back onto the feed; its certificate's
// trial did the same, and the flash failed ("did not converge"). The convex
// split now takes the feed and trial on. The judge's own minimisation gives
// the same two liquids (the fraction of the methanol liquid within 1e-6) and
// accepts the answer.
TEST_F(FlashStabilityMiss, SplitFallingBackOntoClearlyUnstableFeedIsRedoneConvex) {
    const std::vector<double> z{0.27404323506064954, 0.19081296672458159, 0.41603994673993666,
                                0.11910385147483217};
    ASSERT_TRUE(Engines(PengRobinsonPackage({15, 29, 9, 11})));
    gibbsjudge::Judge judge(*m_judgeThermo);
    const double T = 310.5, P = 2020.0;
    const gibbsjudge::State stable = judge.Stable(T, P, z, 3);
    ASSERT_EQ(stable.phases.size(), 2u);
    double methanolRich = 0.0;
    for (const gibbsjudge::Phase& p : stable.phases)
        if (p.x[1] > 0.5) methanolRich = p.beta;
    EXPECT_NEAR(methanolRich, 0.156579256, 1e-6);
    calvex::FlashSpec spec;
    spec.T = T;
    spec.P = P;
    const calvex::FlashResult r = m_engine->Flash(spec, z, calvex::EngineSettings());
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.phases.size(), 2u);
    gibbsjudge::State a;
    a.T = r.T;
    a.P = r.P;
    double engineMethanolRich = 0.0;
    for (const calvex::FlashPhase& p : r.phases) {
        const bool v = p.label == calvex::PhaseLabel::Vapour;
        if (p.x[1] > 0.5) engineMethanolRich = p.fraction;
        a.phases.push_back({p.fraction, p.x, v ? 'V' : 'L'});
    }
    EXPECT_NEAR(engineMethanolRich, methanolRich, 1e-6);
    EXPECT_EQ(judge.Check(a, z, 3), "");
}

// Feeds a hair inside their edge, each answered as one phase while a trial
// lay just below its tangent plane (tm from -4e-8 to -2e-5): beside a
// dense feed the incipient phase may lie close to the feed, where the test
// cut a trial as bound for the feed (CO2/ethane inside a window of 0.012 K),
// or be a second dense phase of the light gas with a partner that only a
// trial of the pair reaches (CO2 with propane, propane with methanol,
// nitrogen with water); close to a critical point the split of the pair
// merged into one phase and the flash failed (the five-component vapour).
// The judge's own figures are written in: its least tm over its own trial
// set, the first fraction of the trial there, and the fraction of the
// minor phase of its own Gibbs minimisation.
TEST_F(FlashStabilityMiss, IncipientPhaseAHairInsideTheEdgeIsFound) {
    struct Case {
        std::vector<long> ids;
        std::vector<double> z;
        double T, P;        // K, kPa
        double tm, w;       // the judge's least tm and its trial's first fraction
        int of;             // the component of w
        double minor;       // the judge's fraction of the minor phase
    };
    const Case cases[] = {
        {{14, 2}, {0.81215400777817248, 0.18784599222182752}, 294.70641198185029, 6507.8143306885313,
         -9.94386e-07, 0.813694, 0, 0.084659503},
        {{14, 2}, {0.81215400777817248, 0.18784599222182752}, 294.70751105040807, 6507.8143306885313,
         -1.00627e-07, 0.813682, 0, 0.008345261},
        {{3, 14}, {0.2721, 0.7279}, 205.574686, 312.663795, -1.11213e-07, 0.240408, 0, 0.020595475},
        {{3, 451, 29}, {0.20001865334850191, 0.2485668690935412, 0.55141447755795692}, 385.46512155807591,
         4037.019106208465, -9.04654e-06, 0.501973, 0, 0.000156192},
        {{13, 12, 15, 19}, {0.14114167223149765, 0.081907232044143838, 0.58076974003820681, 0.1961813556861518},
         526.55181838599026, 94710.688716453951, -2.12172e-05, 0.053562, 0, 0.000057091},
        {{3, 9, 15, 16, 5},
         {0.026883574908944229, 0.44120324996120863, 0.42945864146864526, 0.024273120186971652,
          0.078181413474230327},
         493.7524075979245, 6310.5663435646311, -3.8895e-08, 0.452707, 1, 0.037652966},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.T << " K " << c.P << " kPa");
        ASSERT_TRUE(Engines(PengRobinsonPackage(c.ids)));
        gibbsjudge::Judge judge(*m_judgeThermo);
        std::vector<double> w;
        EXPECT_NEAR(judge.LeastTm(c.T, c.P, c.z, {}, &w), c.tm, 0.01 * std::fabs(c.tm));
        ASSERT_EQ(w.size(), c.z.size());
        EXPECT_NEAR(w[static_cast<size_t>(c.of)], c.w, 2e-6);
        const gibbsjudge::State stable = judge.Stable(c.T, c.P, c.z, 3);
        ASSERT_EQ(stable.phases.size(), 2u);
        EXPECT_NEAR(std::min(stable.phases[0].beta, stable.phases[1].beta), c.minor, 1e-8);

        calvex::FlashSpec spec;
        spec.T = c.T;
        spec.P = c.P;
        const calvex::FlashResult r = m_engine->Flash(spec, c.z, calvex::EngineSettings());
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(r.phases.size(), 2u);
        EXPECT_NEAR(std::min(r.phases[0].fraction, r.phases[1].fraction), c.minor, 1e-6);
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), c.z, 3), "");
    }
}

// CO2/ethane 0.557778/0.442222 across its dew curve at 188.71 K and
// 207.81 kPa, stepped along the curve's normal (ln T down, ln P up, in the
// proportion 0.9947 to 0.1027): 2e-6 inside, the feed splits (the scan's
// least tm and its liquid's CO2 fraction written in, with the judge's
// fraction of that liquid); 2e-5 inside, past the whole window, the feed's
// liquid root is the lower (by 1.38e-5) and no composition on either root
// lies below its plane: one stable liquid. An edge judged by hairs 2e-5
// across it finds this azeotropic pair stable on both sides.
TEST_F(FlashStabilityMiss, AzeotropicWindowNarrowerThanAHair) {
    const std::vector<double> z{0.55777835682022214, 0.44222164317977786};
    ASSERT_TRUE(Engines(PengRobinsonPackage({14, 2})));
    gibbsjudge::Judge judge(*m_judgeThermo);
    const double T0 = 188.7138065, P0 = 207.8088048;
    struct Step {
        double e;              // the step inside, in ln T and ln P along the normal
        double tm, w, liquid;  // the scan's least tm and its CO2 fraction; the judge's liquid fraction (0: one phase)
    };
    for (const Step& s : {Step{2e-6, -1.84e-5, 0.6034, 0.002443204}, Step{2e-5, 0.0, 0.0, 0.0}}) {
        SCOPED_TRACE(s.e);
        const double T = T0 * std::exp(-0.9947 * s.e), P = P0 * std::exp(0.1027 * s.e);
        double at = 0.0;
        const double tm = ScannedPlane(T, P, z, at);
        if (s.liquid > 0.0) {
            EXPECT_NEAR(tm, s.tm, 0.01 * std::fabs(s.tm));
            EXPECT_NEAR(at, s.w, 1e-4);
        } else {
            EXPECT_GT(tm, -1e-10);
        }
        const gibbsjudge::State stable = judge.Stable(T, P, z, 3);
        calvex::FlashSpec spec;
        spec.T = T;
        spec.P = P;
        const calvex::FlashResult r = m_engine->Flash(spec, z, calvex::EngineSettings());
        ASSERT_EQ(r.hr, S_OK);
        ASSERT_EQ(stable.phases.size(), s.liquid > 0.0 ? 2u : 1u);
        ASSERT_EQ(r.phases.size(), stable.phases.size());
        if (s.liquid > 0.0) {
            EXPECT_NEAR(std::min(stable.phases[0].beta, stable.phases[1].beta), s.liquid, 1e-8);
            EXPECT_NEAR(std::min(r.phases[0].fraction, r.phases[1].fraction), s.liquid, 1e-6);
        }
        EXPECT_EQ(judge.Check(gibbsjudge::Answer(r), z, 3), "");
    }
}
