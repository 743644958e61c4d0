// PT flashes inside a near-critical envelope a fraction of a kelvin wide:
// binaries and ternaries of light paraffins, CO2 and N2 on Peng-Robinson,
// feeds drawn from a seed. At each feed the engine's own bubble and dew
// temperatures are followed up the pressure towards the top of the envelope,
// where the window between them narrows; every window under 0.5 K gets PT
// flashes inside it, each judged by the independent judge
// (support/GibbsJudge.h: material balance, equal fugacities, no trial below
// the tangent plane by more than 1e-8, found by a minimisation of its own,
// and the names by density). There the incipient phase lies close to the
// feed on a shallow minimum, which a test that cuts trials near the feed
// misses. The windows only place the flashes: whether a state inside is
// split is the judge's. PHASELIB_SWEEP_SEED takes another seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/GibbsJudge.h"
#include "support/SweepCase.h"

namespace {

constexpr double kEmpty = -32767.0;

// Databank ids (component_ids.csv): N2 13, CO2 14, C1 1, C2 2, C3 3, nC4 5,
// nC5 7, nC6 8.
const std::vector<std::vector<long>> kSets{
    {3, 5},  {7, 8}, {2, 3},    {14, 2},    {1, 3},    {14, 5},
    {13, 1}, {2, 5}, {1, 2, 3}, {14, 3, 5}, {2, 3, 5}, {13, 1, 2},
};

class FlashNarrowEnvelope : public EngineSweepCase {
protected:
    // The engine's saturation temperature at P (vapour fraction beta), or
    // kEmpty where it finds none.
    double Saturation(double P, double beta, const std::vector<double>& z) {
        calvex::FlashSpec s;
        s.P = P;
        s.vapourFraction = beta;
        const calvex::FlashResult r = m_engine->Flash(s, z, m_settings);
        return FAILED(r.hr) ? kEmpty : r.T;
    }

    calvex::EngineSettings m_settings;
};

}  // namespace

TEST_F(FlashNarrowEnvelope, PTInsideWindowBelowHalfKelvinFindsTheStableState) {
    sweep::Draws draws(static_cast<unsigned long long>(sweep::EnvInt("PHASELIB_SWEEP_SEED", 20261214)));
    int windows = 0, flashes = 0, twoPhase = 0;
    std::vector<std::string> faults;
    for (const std::vector<long>& ids : kSets) {
        // A feed with every component at 0.1 or more.
        std::vector<double> z;
        double sum = 0.0;
        for (size_t i = 0; i < ids.size(); ++i) {
            z.push_back(0.1 + draws.Uniform());
            sum += z.back();
        }
        for (double& v : z) v /= sum;
        FluidPackage* fp = PengRobinsonPackage(ids);
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(Engines(fp));
        std::vector<double> mw;
        for (size_t i = 0; i < ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        gibbsjudge::Judge judge(*m_judgeThermo, mw);

        // Up the pressure while the engine finds both saturation points,
        // then halving the step (in ln P) towards where it stops finding
        // them; the dew point first, the bubble point only where it exists.
        double P = 500.0, step = 1.25, lastBoth = kEmpty;
        int inside = 0;
        for (int k = 0; k < 60 && P < 40000.0 && inside < 4; ++k) {
            const double Td = Saturation(P, 1.0, z);
            const double Tb = Td == kEmpty ? kEmpty : Saturation(P, 0.0, z);
            const bool both = Tb != kEmpty && Td != kEmpty;
            if (both) lastBoth = P;
            if (lastBoth == kEmpty) {
                P *= step;
                continue;
            }
            if (!both) {
                // Past the top: back to the last pressure with both, a
                // smaller step.
                step = std::sqrt(step);
                if (step < 1.0 + 1e-4) break;
                P = lastBoth * step;
                continue;
            }
            const double lo = std::min(Tb, Td), hi = std::max(Tb, Td), width = hi - lo;
            if (width < 0.5 && width > 1e-6) {
                ++windows;
                ++inside;
                for (const double f : {0.1, 0.5, 0.9, 0.99}) {
                    calvex::FlashSpec s;
                    s.T = lo + f * width;
                    s.P = P;
                    const calvex::FlashResult r = m_engine->Flash(s, z, m_settings);
                    ++flashes;
                    char buf[320];
                    std::string where;
                    for (size_t i = 0; i < ids.size(); ++i) {
                        std::snprintf(buf, sizeof buf, "%s%ld %.17g", i ? ", " : "", ids[i], z[i]);
                        where += buf;
                    }
                    std::snprintf(buf, sizeof buf,
                                  " at %.17g K, %.17g kPa (bubble %.9g K, dew %.9g K): ", s.T, P, Tb, Td);
                    where += buf;
                    if (FAILED(r.hr)) {
                        std::snprintf(buf, sizeof buf, "failed (0x%08x)", static_cast<unsigned>(r.hr));
                        faults.push_back(where + buf);
                        continue;
                    }
                    const gibbsjudge::State a = gibbsjudge::Answer(r);
                    const std::string why = judge.Check(a, z, m_settings.maxPhases);
                    // A split the judge finds sound.
                    if (why.empty() && a.phases.size() > 1) ++twoPhase;
                    if (!why.empty()) {
                        std::snprintf(buf, sizeof buf, "%zu phase(s), VF %.9g: ", a.phases.size(),
                                      a.VapourFraction());
                        faults.push_back(where + buf + why);
                    }
                }
            }
            P *= step;
        }
    }
    std::printf("narrow envelopes: %d windows under 0.5 K, %d PT flashes (%d of two phases), %zu faults\n",
                windows, flashes, twoPhase, faults.size());
    for (const std::string& f : faults) ADD_FAILURE() << f;
    // The sweep reaches the class: windows under 0.5 K (at least one in two
    // feeds) with splits inside that the judge finds sound.
    EXPECT_GE(2 * windows, static_cast<int>(kSets.size()));
    EXPECT_GE(twoPhase, flashes / 2);
}

// States a hair inside the dew point of a near-critical envelope where the
// engine answered two phases of the feed's own composition (the trivial
// solution) at fractions 0.41 to 0.47. The judge's least Gibbs energy there
// (G/RT per mole of feed, its own minimisation) is written in: the feed
// within 1e-8 of its own plane, one phase or a split of equal G.
TEST_F(FlashNarrowEnvelope, StatesBesideACriticalDewPointAreNeverOnePhaseTwice) {
    struct Row {
        std::vector<long> ids;
        std::vector<double> z;
        double T, P, g;
    };
    const std::vector<Row> rows{
        {{3, 5}, {0.52301630517242059, 0.47698369482757924}, 399.96929456738957, 4228.5601871038707, -1.14876415881},
        {{14, 2}, {0.36088226762469638, 0.63911773237530367}, 293.71724996276157, 5491.7608741591412, -1.10452936203},
        {{2, 3}, {0.35281283651639334, 0.64718716348360661}, 352.30637291433811, 4784.6772813250873, -1.11157398900},
        {{2, 3}, {0.47104839583379482, 0.52895160416620524}, 345.38437563810692, 4920.5508200761169, -1.15718935782},
    };
    for (const Row& row : rows) {
        FluidPackage* fp = PengRobinsonPackage(row.ids);
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(Engines(fp));
        std::vector<double> mw;
        for (size_t i = 0; i < row.ids.size(); ++i)
            mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(
                FenwixEnums::MolecularWeight));
        gibbsjudge::Judge judge(*m_judgeThermo, mw);
        calvex::FlashSpec s;
        s.T = row.T;
        s.P = row.P;
        const calvex::FlashResult r = m_engine->Flash(s, row.z, m_settings);
        ASSERT_TRUE(SUCCEEDED(r.hr)) << row.T;
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_EQ(judge.Check(a, row.z, m_settings.maxPhases), "") << row.T;
        EXPECT_NEAR(judge.Gibbs(row.T, row.P, a.phases), row.g, 1e-9) << row.T;
    }
}
