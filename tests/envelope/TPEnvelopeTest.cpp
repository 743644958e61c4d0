// The P-T envelope on Peng-Robinson and NRTL packages of the catalogue,
// checked against saturation points solved independently in the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "EnvelopeCase.h"
#include "bramcore/QnDebugOut.h"
#include "flash/FlashUtility.h"
#include "support/GoldenSection.h"

using namespace envtest;
using FenwixEnums::Liquid1;
using FenwixEnums::Vapour;

namespace {

class TPEnvelopeTest : public EnvelopeCase {
protected:
    std::vector<double> LibLnPhi(bool vapour, double T, double P, const std::vector<double>& x) {
        std::vector<double> out(x.size(), 0.0);
        m_state->SetTemperature(T);
        m_state->SetPressure(P);
        for (size_t i = 0; i < x.size(); ++i) m_state->GetFirstArray()[i] = x[i];
        EXPECT_TRUE(m_package->VectorCalcProperty(vapour ? Vapour : Liquid1, FenwixEnums::LnFugCoeff,
                                                  m_state.get(), out.data()));
        return out;
    }
    // Fugacity gap and material balance of every Vap and Liq row of a
    // tie-line table, by the Peng-Robinson written out in the test. On a
    // Vap row the feed side is the vapour, on a Liq row the liquid.
    void CheckEquilibrium(const EnvelopeInfo& info, const std::vector<Critical>& c,
                          const std::vector<double>& z) {
        const int nc = static_cast<int>(c.size());
        int checked = 0;
        for (const Row& r : Rows(info)) {
            if (r.type != Envelope::Vap && r.type != Envelope::Liq) continue;
            std::vector<double> y(r.v.begin(), r.v.begin() + nc), x(r.v.begin() + nc, r.v.begin() + 2 * nc);
            double balance = 0.0, feedGap = 0.0;
            for (int i = 0; i < nc; ++i) {
                balance += y[i] - x[i];
                feedGap = std::max(feedGap, std::fabs(y[i] - z[i]));
            }
            // The column holding the feed is the phase the label names.
            const bool yIsFeed = feedGap < 1e-12;
            const bool yVapour = (r.type == Envelope::Vap) == yIsFeed;
            // Converged on the package's own fugacity coefficients ...
            const std::vector<double> py = LibLnPhi(yVapour, r.T, r.P, y),
                                      px = LibLnPhi(!yVapour, r.T, r.P, x);
            // ... which are Peng-Robinson's: the equation written out here
            // agrees to 1e-5 (the package's liquid root is held to about
            // 3e-9 in Z, which shows as 3e-6 in ln phi at 25 kPa).
            const std::vector<double> ly = PRLnPhi(c, r.T, r.P, y, yVapour);
            const std::vector<double> lx = PRLnPhi(c, r.T, r.P, x, !yVapour);
            for (int i = 0; i < nc; ++i) {
                const double lnK = std::log(y[i] / x[i]);
                EXPECT_LT(std::fabs(lnK + py[i] - px[i]), 1e-6) << "T " << r.T << " P " << r.P << " i " << i;
                EXPECT_LT(std::fabs(lnK + ly[i] - lx[i]), 1e-5) << "T " << r.T << " P " << r.P << " i " << i;
            }
            EXPECT_LT(std::fabs(balance), 1e-10) << "T " << r.T << " P " << r.P;
            ++checked;
        }
        EXPECT_GT(checked, 20);
    }
};

// Root of sum z (K - 1)/((K - 1) beta + 1) = 0 with Wilson's K, by bisection.
double WilsonRoot(const std::vector<Critical>& c, const std::vector<double>& z, double P, double beta) {
    auto f = [&](double T) {
        double s = 0.0;
        for (size_t i = 0; i < c.size(); ++i) {
            const double K = c[i].Pc / P * std::exp(5.3727 * (1.0 + c[i].w) * (1.0 - c[i].Tc / T));
            s += z[i] * (K - 1.0) / ((K - 1.0) * beta + 1.0);
        }
        return s;
    };
    double lo = 60.0, hi = 1000.0;
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) < 0.0 ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

TEST_F(TPEnvelopeTest, WilsonStartOfMethaneButaneAt2000kPa) {
    Build({kMethane, kButane}, "pr");
    Feed({0.5, 0.5});
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    EnvelopeControl control = Control();
    Probe p;
    ASSERT_TRUE(p.ResetEnvelope(&info, &control));
    (void)p.InitEnvelope();
    const std::vector<Critical> c{kMethaneC, kButaneC};
    struct Case {
        double beta, expected;
    } cases[] = {{0.0, 185.78}, {1.0, 353.06}};
    for (const Case& k : cases) {
        p.SetPressure(2000.0);
        p.SetBeta(k.beta);
        EXPECT_TRUE(p.InitTemperature()) << k.beta;
        const double root = WilsonRoot(c, {0.5, 0.5}, 2000.0, k.beta);
        EXPECT_NEAR(root, k.expected, 0.005) << k.beta;
        EXPECT_NEAR(p.Temperature(), root, 0.05) << k.beta;
    }
}

TEST_F(TPEnvelopeTest, PropaneIsOneSaturationLineMirroredWithItsCriticalPoint) {
    Build({kPropane}, "pr");
    Feed({1.0});
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    EnvelopeControl control = Control();
    TPEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    EXPECT_EQ(env.PureIndex(), 0);
    EXPECT_EQ(info.m_kind, 1);

    // Peng-Robinson saturation pressure of propane at 300 K (written out in
    // the test, with the database's constants); the vapour pressure of
    // propane at 300 K is 997.7 kPa (NIST Chemistry WebBook, saturation table).
    const Critical propane = Constants(0);
    EXPECT_NEAR(PRSaturationPressure(propane, 300.0), 997.8, 0.5);

    const std::vector<Row> rows = Rows(info);
    int vap = 0, liq = 0, crit = 0, separators = 0;
    std::vector<std::pair<double, double>> vapPoints, liqPoints;
    for (const Row& r : rows) {
        if (r.type == -32767.0) {
            ++separators;
            continue;
        }
        if (r.type == Envelope::Crit) {
            ++crit;
            EXPECT_DOUBLE_EQ(r.T, kPropaneC.Tc);
            EXPECT_DOUBLE_EQ(r.P, kPropaneC.Pc);
            continue;
        }
        if (r.type != Envelope::Vap && r.type != Envelope::Liq) continue;
        (r.type == Envelope::Vap ? vap : liq)++;
        (r.type == Envelope::Vap ? vapPoints : liqPoints).emplace_back(r.T, r.P);
        if (r.T >= kPropaneC.Tc - 1e-9) continue;  // the rows at the critical point itself
        const double Psat = PRSaturationPressure(propane, r.T);
        EXPECT_NEAR(r.P / Psat, 1.0, 1e-6) << "T " << r.T;
    }
    EXPECT_EQ(crit, 1);
    EXPECT_GT(vap, 10);
    // One line: every liquid point stands on a vapour point, and a single
    // separator at the critical point (plus the closing one).
    for (const auto& pt : liqPoints)
        EXPECT_NE(std::find(vapPoints.begin(), vapPoints.end(), pt), vapPoints.end()) << pt.first;
    EXPECT_GE(liq, vap - 1);
    EXPECT_EQ(separators, 2);
    // The line ends below 0.97 Pc on the way up.
    EXPECT_GT(vapPoints.back().second, 0.9 * kPropaneC.Pc);

    // The printed table and the picture of the trace.
    const std::string svg = WritePicture(env, "propane_envelope");
    const std::string text = plat::DebugOutput("propane_envelope").str();
    EXPECT_NE(text.find("\n             T C     P kPa   ln(K)"), std::string::npos);
    EXPECT_NE(text.find("Crit"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
    EXPECT_NE(svg.find("data-legend=\"Vap\""), std::string::npos);
    EXPECT_NE(svg.find("data-legend=\"Crit\""), std::string::npos);
    EXPECT_NE(svg.find(">P kPa<"), std::string::npos);
}

TEST_F(TPEnvelopeTest, MethaneButaneEnvelopeAgainstPengRobinsonSaturationPoints) {
    Build({kMethane, kButane}, "pr");
    Feed({0.5, 0.5});
    const std::vector<Critical> c{Constants(0), Constants(1)};

    // Independent saturation temperatures at 2000 kPa (the database's
    // omega of n-butane is 0.199; with 0.200 they are 184.08 K and 345.17 K).
    const double Tbub = PRSaturationTemperature(c, {0.5, 0.5}, 2000.0, 0.0, 185.0);
    const double Tdew = PRSaturationTemperature(c, {0.5, 0.5}, 2000.0, 1.0, 350.0);
    EXPECT_NEAR(Tbub, 184.08, 0.1);
    EXPECT_NEAR(Tdew, 345.17, 0.1);

    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    double tab[] = {2000.0};
    info.SetTabValues(1, tab);
    EnvelopeControl control = Control();
    TPEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    EXPECT_EQ(env.CalcStatus(), Envelope::Normal);
    std::vector<double> tabT;
    int crit = 0, critRow = -1, r = 0;
    for (const Row& row : Rows(info)) {
        if (row.type == Envelope::Tab) {
            tabT.push_back(row.T);
            EXPECT_NEAR(row.P, 2000.0, 1e-3);
        }
        if (row.type == Envelope::Crit) {
            ++crit;
            critRow = r;
        }
        // Dew points before the critical point, bubble points after it.
        if (row.type == Envelope::Vap) {
            EXPECT_LT(critRow, 0) << r;
        }
        if (row.type == Envelope::Liq) {
            EXPECT_GE(critRow, 0) << r;
        }
        ++r;
    }
    EXPECT_EQ(crit, 1);
    // The critical point ends the dew edge, then the break, and starts the
    // bubble edge once: the critical row, then the bubble edge's next point.
    const std::vector<Row> rows = Rows(info);
    ASSERT_GE(critRow, 2);
    ASSERT_LT(critRow + 1, static_cast<int>(rows.size()));
    const Row& cr = rows[static_cast<size_t>(critRow)];
    EXPECT_EQ(rows[static_cast<size_t>(critRow) - 1].type, -32767.0);
    EXPECT_EQ(rows[static_cast<size_t>(critRow) - 2].type, Envelope::Vap);
    EXPECT_EQ(rows[static_cast<size_t>(critRow) - 2].T, cr.T);
    EXPECT_EQ(rows[static_cast<size_t>(critRow) + 1].type, Envelope::Liq);
    EXPECT_GT(std::fabs(rows[static_cast<size_t>(critRow) + 1].T - cr.T), 0.01);
    // Progress on the host's status line, slot 2, cleared at the end of a branch.
    int progress = 0, cleared = 0;
    for (const plat::LogEntry& e : plat::HostLog().Entries()) {
        if (e.kind == plat::LogKind::Status && e.slot == 2 && e.text.rfind("Phase envelope:", 0) == 0) ++progress;
        if (e.kind == plat::LogKind::StatusClear && e.slot == 2) ++cleared;
    }
    EXPECT_GT(progress, 50);
    EXPECT_GE(cleared, 1);
    ASSERT_EQ(tabT.size(), 2u);
    EXPECT_NEAR(tabT[0], Tdew, 0.2);
    EXPECT_NEAR(tabT[1], Tbub, 0.2);
    const std::string svg = WritePicture(env, "methane_butane_envelope");
    EXPECT_NE(svg.find("data-legend=\"Liq\""), std::string::npos);
    EXPECT_NE(svg.find("data-legend=\"Tab\""), std::string::npos);

    // The same trace with tie lines: every point in equilibrium.
    EnvelopeInfo ties(m_state.get(), m_phases, 0, 2, 1);
    TPEnvelope env2;
    ASSERT_TRUE(env2.Execute(&ties, &control));
    CheckEquilibrium(ties, c, {0.5, 0.5});
}

TEST_F(TPEnvelopeTest, StartPressureAbove125kPaPutsTheBackwardPartInFront) {
    Build({kMethane, kButane}, "pr");
    const std::vector<Critical> c{Constants(0), Constants(1)};
    for (double P0 : {100.0, 2000.0}) {
        SCOPED_TRACE(P0);
        Feed({0.5, 0.5});
        std::vector<double> x;
        const double T0 = PRSaturationTemperature(c, {0.5, 0.5}, P0, 1.0, P0 > 1000 ? 345.0 : 250.0, &x);
        GivePhases(T0, P0, 1.0, {0.5, 0.5}, x);
        EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
        EnvelopeControl control = Control();
        TPEnvelope env;
        ASSERT_TRUE(env.Execute(&info, &control));
        const std::vector<Row> rows = Rows(info);
        ASSERT_GT(rows.size(), 10u);
        if (P0 <= 125.0) {
            // Forward only: the first row is the start point.
            EXPECT_NEAR(rows[0].P, P0, 1e-6 * P0);
            EXPECT_NEAR(rows[0].T, T0, 1e-4);
        } else {
            // The backward branch first, read towards the start point, then
            // the forward branch: pressure rises from the far end through P0.
            EXPECT_LT(rows[0].P, 30.0);
            size_t k = 1;
            while (k < rows.size() && rows[k].P >= rows[k - 1].P - 1e-9 && rows[k].P < P0 * 1.5) ++k;
            EXPECT_GT(rows[k - 1].P, P0);
            bool startSeen = false;
            for (size_t j = 0; j < k; ++j)
                if (std::fabs(rows[j].P - P0) < 1e-6 * P0 && std::fabs(rows[j].T - T0) < 1e-4)
                    startSeen = true;
            EXPECT_TRUE(startSeen);
        }
    }
}

TEST_F(TPEnvelopeTest, NrtlPackageTracesBothLinesWithoutCriticalPoint) {
    Build({kHexane, kBenzene}, "nrtl");
    ASSERT_EQ(m_package->GetLVSameFormulation(), 1);
    Feed({0.4, 0.6});
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    EnvelopeControl control = Control();
    TPEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    EXPECT_EQ(env.SpecificationMode(), 1);
    int vap = 0, liq = 0, crit = 0;
    for (const Row& r : Rows(info)) {
        vap += r.type == Envelope::Vap;
        liq += r.type == Envelope::Liq;
        crit += r.type == Envelope::Crit;
    }
    EXPECT_GT(vap, 3);
    EXPECT_GT(liq, 3);
    EXPECT_EQ(crit, 0);
    // Only T and P were ever the fixed variable.
    for (int s : env.SpecificationHistory()) EXPECT_GE(s, 2);
    EXPECT_NE(WritePicture(env, "hexane_benzene_nrtl_envelope").find("<polyline"), std::string::npos);

    // A first point that cannot converge fails the trace.
    EnvelopeControl never(m_package, 0, 0, -32767.0, 0.25, 4, 0.0, 0.0, 400, 0.05);
    TPEnvelope failing;
    EXPECT_FALSE(failing.Execute(&info, &never));
    EXPECT_EQ(failing.CalcStatus(), Envelope::FirstPointFailed);
    EXPECT_FALSE(failing.Execute(nullptr, &never));
}

// The cricondentherm and the cricondenbar lie on the edge itself, not on the
// cubic between two points: their fugacities agree, by the Peng-Robinson
// written out in the test, the cricondentherm is the highest dew
// temperature found by a golden-section search over P on the test's own
// dew-point solver, and the cricondenbar's temperature is where that solver
// finds the curve's highest pressure, to a few 1e-5 K (the extremum is
// solved on the slope along the curve, which a one-sided temperature
// difference left off by half a millikelvin).
TEST_F(TPEnvelopeTest, CricondenthermAndCricondenbarLieOnTheEdge) {
    Build({kMethane, kButane}, "pr");
    const std::vector<double> z{0.5, 0.5};
    Feed(z);
    const std::vector<Critical> c{Constants(0), Constants(1)};
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    EnvelopeControl control = Control(0.5);
    TPEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    int extrema = 0;
    for (const Row& r : Rows(info)) {
        if (r.type != Envelope::Tmax && r.type != Envelope::Pmax) continue;
        ++extrema;
        // The feed and the phase of its ln K: whichever side sums to 1.
        double sumDew = 0.0, sumBubble = 0.0;
        for (size_t i = 0; i < z.size(); ++i) {
            sumDew += z[i] / std::exp(r.v[i]);
            sumBubble += z[i] * std::exp(r.v[i]);
        }
        const bool dew = std::fabs(sumDew - 1.0) < std::fabs(sumBubble - 1.0);
        EXPECT_NEAR(dew ? sumDew : sumBubble, 1.0, 1e-7) << r.type;
        std::vector<double> w(z.size());
        for (size_t i = 0; i < z.size(); ++i)
            w[i] = (dew ? z[i] / std::exp(r.v[i]) : z[i] * std::exp(r.v[i])) / (dew ? sumDew : sumBubble);
        const std::vector<double> feed = PRLnPhi(c, r.T, r.P, z, dew), other = PRLnPhi(c, r.T, r.P, w, !dew);
        for (size_t i = 0; i < z.size(); ++i)
            EXPECT_NEAR(std::log(z[i]) + feed[i], std::log(w[i]) + other[i], 1e-6) << r.type << " " << i;
        if (r.type == Envelope::Pmax) {
            // Where along the curve: just below the highest pressure the
            // test's solver finds a saturation temperature on either side;
            // their midpoint lies off the extremum in proportion to the
            // distance below it, which two distances remove.
            const double beta = dew ? 1.0 : 0.0;
            const auto middle = [&](double below) {
                const double spread = 1.0;
                const double lo =
                    PRSaturationTemperature(c, z, r.P * (1.0 - below), beta, r.T - spread, nullptr, &w);
                const double hi =
                    PRSaturationTemperature(c, z, r.P * (1.0 - below), beta, r.T + spread, nullptr, &w);
                EXPECT_LT(lo, r.T);
                EXPECT_GT(hi, r.T);
                return 0.5 * (lo + hi);
            };
            const double m1 = middle(1e-7), m4 = middle(4e-7);
            EXPECT_NEAR(r.T, (4.0 * m1 - m4) / 3.0, 2e-6) << m1 << " " << m4;
            continue;
        }
        // The highest dew temperature over P.
        const auto dewT = [&](double P) { return PRSaturationTemperature(c, z, P, 1.0, r.T); };
        EXPECT_NEAR(r.T, support::GoldenSectionMax(dewT, 0.9 * r.P, 1.1 * r.P, 1e-3), 1e-6);
        EXPECT_NEAR(r.T, dewT(r.P), 1e-6);
    }
    EXPECT_EQ(extrema, 2);
}

// A tracer gives the same envelope every time it is asked: nothing of one
// trace (the phases of its last edge, a second liquid's among them) is left
// for the next.
TEST_F(TPEnvelopeTest, OneTracerGivesTheSameEnvelopeEveryTime) {
    const long kCO2 = 14, kPXylene = 325;
    for (const auto& feed : std::vector<std::pair<std::vector<long>, std::vector<double>>>{
             {{kMethane, kButane}, {0.5, 0.5}}, {{kCO2, kPXylene}, {0.4053, 0.5947}}}) {
        Build(feed.first, "pr");
        Feed(feed.second);
        EnvelopeControl control = Control(0.5);
        EnvelopeInfo first(m_state.get(), m_phases, 0, 2, 0), again(m_state.get(), m_phases, 0, 2, 0),
            fresh(m_state.get(), m_phases, 0, 2, 0);
        TPEnvelope env, other;
        ASSERT_TRUE(env.Execute(&first, &control));
        ASSERT_TRUE(env.Execute(&again, &control));
        ASSERT_TRUE(other.Execute(&fresh, &control));
        const std::vector<Row> a = Rows(first), b = Rows(again), f = Rows(fresh);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_EQ(a.size(), f.size());
        for (size_t r = 0; r < a.size(); ++r) {
            EXPECT_EQ(a[r].type, b[r].type) << r;
            EXPECT_EQ(a[r].T, b[r].T) << r;
            EXPECT_EQ(a[r].P, b[r].P) << r;
            EXPECT_EQ(a[r].T, f[r].T) << r;
        }
        m_state.reset();
        m_phaseStore.clear();
        m_cm.reset();
        m_fpm.reset();
    }
}

// A component nearly absent from a phase keeps the ln K its fugacity
// coefficients give: n-eicosane in the water-rich second liquid of an
// H2S/n-dodecane/water/acetone/n-eicosane feed
// (0.2316/0.2996/0.0408/0.1225/0.3055) stands near ln K 90 (was held
// at 70, its fugacities 20 apart in ln f). Every second-liquid row has equal
// fugacities of every component by the package's fugacity coefficients,
// evaluated here apart from the trace (both phases on the liquid root).
TEST_F(TPEnvelopeTest, SecondLiquidRowsKeepEveryComponentsLnKBeyondSeventy) {
    const long kH2S = 15, kDodecane = 32, kWater = 19, kAcetone = 600, kEicosane = 40;
    Build({kH2S, kDodecane, kWater, kAcetone, kEicosane}, "pr");
    const std::vector<double> z{0.2316, 0.2996, 0.0408, 0.1225, 0.3055};
    Feed(z);
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    EnvelopeControl control = Control();
    TPEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    int rows = 0, beyond = 0;
    for (const Row& r : Rows(info)) {
        if (r.type != Envelope::SecondLiquid) continue;
        ++rows;
        double sumDew = 0.0, sumBubble = 0.0, largest = 0.0;
        for (size_t i = 0; i < z.size(); ++i) {
            sumDew += z[i] / std::exp(r.v[i]);
            sumBubble += z[i] * std::exp(r.v[i]);
            largest = std::max(largest, std::fabs(r.v[i]));
        }
        if (largest > 75.0) ++beyond;
        const bool dew = std::fabs(sumDew - 1.0) < std::fabs(sumBubble - 1.0);
        std::vector<double> w(z.size());
        for (size_t i = 0; i < z.size(); ++i) w[i] = dew ? z[i] / std::exp(r.v[i]) : z[i] * std::exp(r.v[i]);
        const std::vector<double> feed = LibLnPhi(false, r.T, r.P, z), other = LibLnPhi(false, r.T, r.P, w);
        for (size_t i = 0; i < z.size(); ++i)
            EXPECT_NEAR(std::log(z[i]) + feed[i], std::log(w[i]) + other[i], 1e-5)
                << "T " << r.T << " P " << r.P << " component " << i << " ln K " << r.v[i];
    }
    EXPECT_GT(rows, 5);
    EXPECT_GT(beyond, 5) << "the water-rich liquid holds n-eicosane at ln K beyond 75";
}
