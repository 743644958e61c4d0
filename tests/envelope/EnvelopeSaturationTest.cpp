// The property framework's flash engine against the traced P-T envelope of a
// 10-component natural gas (the benchmark's, Peng-Robinson of the catalogue
// with k_ij 0): bubble and dew points asked for at the temperature or
// pressure of traced points land on those points, and a flash just below
// the cricondenbar splits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "EnvelopeCase.h"
#include "calvex/FlashEngine.h"
#include "calvex_api/FlashManager.h"

using namespace envtest;

namespace {

// N2, CO2, C1, C2, C3, iC4, nC4, iC5, nC5, nC6 (databank ids, component_ids.csv).
const std::vector<long> kGasIds{13, 14, 1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kGas{0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012};

class EnvelopeSaturation : public EnvelopeCase {
protected:
    void SetUp() override {
        EnvelopeCase::SetUp();
        Build(kGasIds, "pr");
        double sum = 0.0;
        for (double v : kGas) sum += v;
        for (double v : kGas) m_z.push_back(v / sum);
        Feed(m_z);
        m_thermo = std::make_unique<calvex::PackageThermo>(m_package, m_package, m_cm->GetCompList());
        m_engine = std::make_unique<calvex::FlashEngine>(*m_thermo);
    }
    void TearDown() override {
        m_engine.reset();
        m_thermo.reset();
        EnvelopeCase::TearDown();
    }
    calvex::FlashResult Saturation(double T, double P, double beta) {
        calvex::FlashSpec s;
        s.T = T;
        s.P = P;
        s.vapourFraction = beta;
        return m_engine->Flash(s, m_z, m_settings);
    }

    std::vector<double> m_z;
    std::unique_ptr<calvex::PackageThermo> m_thermo;
    std::unique_ptr<calvex::FlashEngine> m_engine;
    calvex::EngineSettings m_settings;
};

}  // namespace

// Substitution from Wilson's K values failed on this gas for bubble
// pressures from 230 K, bubble temperatures from 8.6 MPa and dew
// temperatures from 4.4 MPa up.
TEST_F(EnvelopeSaturation, BubbleAndDewPointsLandOnTheTracedEnvelope) {
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    EnvelopeControl control = Control();
    TPEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    const std::vector<Row> rows = Rows(info);
    // The cricondentherm and cricondenbar rows split the dew curve: up to the
    // first, the dew pressure at a traced T is the traced one (beyond it the
    // upper, retrograde dew pressure is another root); up to the second the
    // dew temperature at a traced P is.
    int tmax = -1, pmax = -1, crit = -1;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k].type == Envelope::Tmax && tmax < 0) tmax = static_cast<int>(k);
        if (rows[k].type == Envelope::Pmax && pmax < 0) pmax = static_cast<int>(k);
        if (rows[k].type == Envelope::Crit && crit < 0) crit = static_cast<int>(k);
    }
    ASSERT_GT(tmax, 0);
    ASSERT_GT(pmax, tmax);
    ASSERT_GT(crit, pmax);
    int checked[4] = {0, 0, 0, 0};
    for (size_t k = 0; k < rows.size(); k += 3) {
        const Row& row = rows[k];
        if (row.type != Envelope::Vap && row.type != Envelope::Liq) continue;
        const bool dew = row.type == Envelope::Vap;
        SCOPED_TRACE(testing::Message() << (dew ? "dew" : "bubble") << " T " << row.T << " P " << row.P);
        const double beta = dew ? 1.0 : 0.0;
        if (!dew || static_cast<int>(k) < tmax) {
            const calvex::FlashResult r = Saturation(row.T, -32767.0, beta);
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_NEAR(r.P / row.P, 1.0, 1e-4);
            ++checked[dew ? 2 : 0];
        }
        if (!dew || static_cast<int>(k) < pmax) {
            const calvex::FlashResult r = Saturation(-32767.0, row.P, beta);
            ASSERT_EQ(r.hr, S_OK);
            EXPECT_NEAR(r.T / row.T, 1.0, 1e-4);
            ++checked[dew ? 3 : 1];
        }
    }
    for (int c : checked) EXPECT_GE(c, 5);
}

// At the cricondenbar's temperature every pressure between the critical
// pressure and the cricondenbar lies inside the envelope: the PT flash
// splits. 0.7 kPa below the cricondenbar the tangent-plane distance of the
// feed is only about -2e-8 and the split nearly the feed itself.
TEST_F(EnvelopeSaturation, FlashesBelowTheCricondenbarSplit) {
    EnvelopeInfo info(m_state.get(), m_phases, 0, 2, 0);
    EnvelopeControl control = Control();
    TPEnvelope env;
    ASSERT_TRUE(env.Execute(&info, &control));
    double Tcb = 0.0, Pcb = 0.0, Pc = 0.0;
    for (const Row& row : Rows(info)) {
        if (row.type == Envelope::Pmax && Pcb == 0.0) {
            Tcb = row.T;
            Pcb = row.P;
        }
        if (row.type == Envelope::Crit && Pc == 0.0) Pc = row.P;
    }
    ASSERT_GT(Pcb, Pc);
    ASSERT_GT(Pc, 0.0);
    for (double P : {Pc, Pc + 0.25 * (Pcb - Pc), Pc + 0.5 * (Pcb - Pc), Pc + 0.75 * (Pcb - Pc),
                     Pc + 0.9 * (Pcb - Pc), Pc + 0.99 * (Pcb - Pc), Pcb - 0.7}) {
        SCOPED_TRACE(testing::Message() << "T " << Tcb << " P " << P);
        calvex::FlashSpec s;
        s.T = Tcb;
        s.P = P;
        const calvex::FlashResult r = m_engine->Flash(s, m_z, m_settings);
        ASSERT_EQ(r.hr, S_OK);
        EXPECT_EQ(r.phases.size(), 2u);
    }
}
