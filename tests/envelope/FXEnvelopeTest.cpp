// Composition envelopes: the liquid-liquid region of a ternary NRTL system
// along the line between two feeds, checked by an NRTL evaluation written
// out in the test.
#include <gtest/gtest.h>

#include <cmath>

#include "EnvelopeCase.h"
#include "support/TernaryNrtl.h"
#include "bramcore/QnDebugOut.h"
#include "flash/FXEnvelope.h"

using namespace envtest;

namespace {

using support::kAlpha;
using support::kRcal;
using support::kTau;
const auto LnGamma = support::TernaryNrtlLnGamma;

// The binary 1-2 liquid-liquid split: by symmetry the liquids are (x, 1 - x)
// and (1 - x, x) with x gamma_1(x) = (1 - x) gamma_1(1 - x); bisection.
double BinarySplit() {
    auto f = [](double x) {
        const std::vector<double> a = LnGamma({x, 1.0 - x, 0.0}), b = LnGamma({1.0 - x, x, 0.0});
        return std::log(x) + a[0] - std::log(1.0 - x) - b[0];
    };
    double lo = 1e-6, hi = 0.3;
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

class FXProbe : public LiqLiqFXEnvelope {
public:
    using Envelope::Vest;
    int Status() const { return m_status; }
};

class FXEnvelopeTest : public EnvelopeCase {
protected:
    void BuildNrtl() {
        Build({kHexane, kMethanol, kBenzene}, "nrtl");
        // tau_ij = (a_ij + b_ij T)/(R T): a = 0, b = 3 R gives tau = 3 at any T.
        const Text key("nrtl");
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                if (i == j) continue;
                const bool pair12 = (i < 2 && j < 2);
                ASSERT_TRUE(m_cm->ModifyInteractionParameterMatrixElement(i, j, 0, 0.0, key));
                ASSERT_TRUE(m_cm->ModifyInteractionParameterMatrixElement(i, j, 1, kAlpha, key));
                ASSERT_TRUE(
                    m_cm->ModifyInteractionParameterMatrixElement(i, j, 2, pair12 ? kTau * kRcal : 0.0, key));
            }
    }
    // The start: two liquids of the 1-2 binary near the split.
    void StartLiquids(const std::vector<double>& feedA, double x) {
        Feed(feedA);
        m_phases[0]->SetTemperature(300.0);
        m_phases[0]->SetPressure(101.325);
        for (int k = 1; k <= 2; ++k) {
            m_phases[k]->MakeActive(FenwixEnums::Liquid1);
            m_phases[k]->SetState(PhaseInfo::kCalculated);
            m_phases[k]->SetPhaseFraction(0.5);
        }
        const double x1[] = {x, 1.0 - x, 0.0}, x2[] = {1.0 - x, x, 0.0};
        for (int i = 0; i < 3; ++i) {
            m_phases[1]->GetComposition()[i] = x1[i];
            m_phases[2]->GetComposition()[i] = x2[i];
        }
    }
};

}  // namespace

TEST_F(FXEnvelopeTest, LiquidLiquidLineOfASymmetricNrtlSystem) {
    BuildNrtl();
    const double xs = BinarySplit();
    EXPECT_NEAR(xs, 0.010888, 1e-6);

    StartLiquids({0.5, 0.5, 0.0}, 0.02);
    double feedB[] = {0.0, 0.0, 1.0};
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 1);
    info.m_secondFeed = feedB;
    EnvelopeControl control = Control(0.05);
    LiqLiqFXEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    EXPECT_EQ(info.m_kind, 4);
    const std::vector<Row> rows = Rows(info);
    ASSERT_GT(rows.size(), 5u);

    // First row: the binary split at a = 1e-10 (component 3 is only in B).
    EXPECT_EQ(rows[0].P, 1e-10);
    const std::vector<double> y0(rows[0].v.begin(), rows[0].v.begin() + 3),
        x0(rows[0].v.begin() + 3, rows[0].v.end());
    const double lo = std::min(y0[0], x0[0]) < 0.5 ? 0.010888 : 0.989112;
    EXPECT_NEAR(std::min(y0[0], x0[0]), 0.010888, 1e-5);
    EXPECT_NEAR(std::max(y0[0], x0[0]), 0.989112, 1e-5);
    EXPECT_NEAR(std::min(y0[1], x0[1]), 0.010888, 1e-5);
    EXPECT_NEAR(y0[2], 0.0, 1e-8);
    (void)lo;

    // Every tie line: equal x_i gamma_i in both liquids; a rises along the line.
    double lastA = -1.0;
    int checked = 0;
    for (const Row& r : rows) {
        if (r.type != Envelope::Vap && r.type != Envelope::Liq) continue;
        const std::vector<double> y(r.v.begin(), r.v.begin() + 3), x(r.v.begin() + 3, r.v.end());
        const std::vector<double> gy = LnGamma(y), gx = LnGamma(x);
        for (int i = 0; i < 3; ++i) {
            if (x[i] < 1e-12) continue;
            const double ay = y[i] * std::exp(gy[i]), ax = x[i] * std::exp(gx[i]);
            EXPECT_NEAR(ay / ax, 1.0, 1e-6) << "a " << r.P << " i " << i;
        }
        EXPECT_GT(r.P, lastA);
        lastA = r.P;
        ++checked;
    }
    EXPECT_GT(checked, 5);
    // Towards the plait point the two liquids come together.
    const Row& last = rows.back();
    EXPECT_LT(std::fabs(last.v[0] - last.v[3]), std::fabs(y0[0] - x0[0]));
    EXPECT_GT(lastA, 0.05);

    const std::string svg = WritePicture(env, "nrtl_liquid_liquid_line");
    const std::string text = plat::DebugOutput("nrtl_liquid_liquid_line").str();
    EXPECT_NE(text.find("\n                Fy     zeta   ln(K)"), std::string::npos);
    EXPECT_NE(svg.find("<polygon"), std::string::npos) << "the triangle";
    EXPECT_NE(svg.find("data-legend=\"x\""), std::string::npos);
    EXPECT_NE(text.find("\n   XX:"), std::string::npos);
}

TEST_F(FXEnvelopeTest, StepOntoTheEndOfTheFeedLine) {
    BuildNrtl();
    // Both feeds inside the 1-2 gap: the line stays two-phase up to a = 1.
    StartLiquids({0.5, 0.5, 0.0}, 0.02);
    double feedB[] = {0.3, 0.7, 0.0};
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    info.m_secondFeed = feedB;
    EnvelopeControl control = Control(0.1);
    LiqLiqFXEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    const std::vector<Row> rows = Rows(info);
    ASSERT_GT(rows.size(), 2u);
    EXPECT_EQ(rows[0].P, 0.0);
    EXPECT_EQ(rows.back().P, 1.0) << "the last step lands on a = 1";
    EXPECT_EQ(env.CalcStatus(), Envelope::Normal);
    // Component 3 is in neither feed and stays out.
    for (const Row& r : rows) EXPECT_EQ(r.v[2], 0.0);
}

TEST_F(FXEnvelopeTest, PhaseFractionOutsideThePositiveWindowIsRefused) {
    BuildNrtl();
    StartLiquids({0.5, 0.5, 0.0}, 0.02);
    double feedB[] = {0.3, 0.7, 0.0};
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    info.m_secondFeed = feedB;
    EnvelopeControl control = Control(0.1);
    FXProbe env;
    ASSERT_TRUE(env.Execute(&info, &control));
    // K = (2, 0.5) on the unknowns: the window is -1 <= beta <= 2.
    struct Case {
        double beta;
        bool accepted;
    } cases[] = {{-1.5, false}, {-1.0, true}, {0.3, true}, {2.0, true}, {2.5, false}};
    for (const Case& c : cases) {
        double* X = env.MutableUnknowns();
        X[0] = std::log(2.0);
        X[1] = std::log(0.5);
        X[3] = c.beta;
        X[4] = 0.5;
        env.Vest();
        EXPECT_EQ(env.CheckUpdate() != 0, c.accepted) << c.beta;
        if (!c.accepted) {
            EXPECT_EQ(env.Status(), Envelope::OutOfBounds) << c.beta;
        }
    }
}
