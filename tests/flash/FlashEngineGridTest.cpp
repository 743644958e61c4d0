// Robustness of the flash engine as a user sweeping a phase diagram meets it:
// PT flashes of a natural gas over a grid of temperature and pressure, the
// phase boundary they show against the bubble and dew points, the critical
// region, and PH and PS flashes back to the grid's temperatures. The
// sanitizer build runs a coarse grid; an optimised build runs the full 40 x 40.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "FlashEngineCase.h"
#include "HostTest.h"
#include "calvex/FlashEngine.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"

using namespace calvex;

namespace {

// N2, CO2, C1, C2, C3, iC4, nC4, iC5, nC5, nC6 (databank ids, component_ids.csv).
const std::vector<long> kGasIds{13, 14, 1, 2, 3, 4, 5, 6, 7, 8};
const std::vector<double> kGas{0.0343, 0.0034, 0.6251, 0.1565, 0.1322, 0.0161, 0.0248, 0.0035, 0.0029, 0.0012};

#ifdef NDEBUG
constexpr int kGrid = 40;
#else
constexpr int kGrid = 8;
#endif

class NaturalGasGrid : public FlashEngineCase {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Build(kGasIds);
        double sum = 0.0;
        for (double v : kGas) sum += v;
        for (double v : kGas) m_z.push_back(v / sum);
    }

    static double Gap(const FlashResult& r) {
        double gap = 0.0;
        for (size_t k = 1; k < r.phases.size(); ++k)
            for (size_t i = 0; i < r.phases[0].x.size(); ++i) {
                const FlashPhase& a = r.phases[0];
                const FlashPhase& b = r.phases[k];
                gap = std::max(gap, std::fabs(std::log(a.x[i]) + a.lnPhi[i] - std::log(b.x[i]) - b.lnPhi[i]));
            }
        return gap;
    }

    std::vector<double> m_z;
};

}  // namespace

TEST_F(NaturalGasGrid, EveryPointConvergesWithEqualFugacitiesAndReturnsThroughPHAndPS) {
    int twoPhase = 0, failures = 0;
    for (int a = 0; a < kGrid; ++a) {
        const double T = 150.0 + 200.0 * a / (kGrid - 1);
        for (int b = 0; b < kGrid; ++b) {
            const double P = 100.0 + 14900.0 * b / (kGrid - 1);
            FlashSpec s;
            s.T = T;
            s.P = P;
            FlashResult r = m_engine->Flash(s, m_z, m_settings);
            if (r.hr != S_OK) {
                ++failures;
                ADD_FAILURE() << "PT " << T << " K " << P << " kPa: " << std::hex << r.hr;
                continue;
            }
            if (r.phases.size() > 1) {
                ++twoPhase;
                EXPECT_LT(Gap(r), 1e-10) << T << " " << P;
            }
            double H = 0.0, S = 0.0;
            ASSERT_TRUE(m_engine->ResultEnthalpy(r, H));
            ASSERT_TRUE(m_engine->ResultEntropy(r, S));
            FlashSpec ph;
            ph.P = P;
            ph.H = H;
            ph.TGuess = 300.0;
            FlashResult rh = m_engine->Flash(ph, m_z, m_settings);
            EXPECT_EQ(rh.hr, S_OK) << "PH " << T << " " << P;
            if (rh.hr == S_OK) {
                EXPECT_NEAR(rh.T, T, 1e-6) << "PH " << T << " " << P;
            }
            FlashSpec ps;
            ps.P = P;
            ps.S = S;
            ps.TGuess = 300.0;
            FlashResult rs = m_engine->Flash(ps, m_z, m_settings);
            EXPECT_EQ(rs.hr, S_OK) << "PS " << T << " " << P;
            if (rs.hr == S_OK) {
                EXPECT_NEAR(rs.T, T, 1e-6) << "PS " << T << " " << P;
            }
        }
    }
    EXPECT_EQ(failures, 0);
    EXPECT_GT(twoPhase, 0);
    RecordProperty("TwoPhasePoints", twoPhase);
}

// Once failed: just inside the retrograde dew line substitution drifted onto
// the trivial solution (equal phases, beta far below zero).
TEST_F(NaturalGasGrid, NearTheUpperDewLineTheSplitStaysOffTheTrivialSolution) {
    FlashSpec s;
    s.T = 283.33333333333337;
    s.P = 8123.0769230769229;
    FlashResult r = m_engine->Flash(s, m_z, m_settings);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.phases.size(), 2u);
    EXPECT_LT(Gap(r), 1e-10);
    EXPECT_GT(r.phases[1].fraction, 0.0);
}


namespace {

// ln(y/x) of a two-phase result, the lighter phase over the heavier.
std::vector<double> LnKOf(const FlashResult& r) {
    std::vector<double> lnK;
    for (size_t i = 0; i < r.phases[0].x.size(); ++i) lnK.push_back(std::log(r.phases[0].x[i] / r.phases[1].x[i]));
    return lnK;
}

}  // namespace

TEST_F(NaturalGasGrid, PhaseBoundaryOfTheGridAgreesWithSaturationPressures) {
    // Along each isotherm of the grid, wherever the phase count changes
    // between two pressures, the bubble or dew pressure at that temperature
    // (started from the two-phase neighbour) lies between them.
    int boundaries = 0, critical = 0;
    for (int a = 0; a < kGrid; ++a) {
        const double T = 150.0 + 200.0 * a / (kGrid - 1);
        FlashResult previous;
        double previousP = 0.0;
        for (int b = 0; b < kGrid; ++b) {
            const double P = 100.0 + 14900.0 * b / (kGrid - 1);
            FlashSpec s;
            s.T = T;
            s.P = P;
            FlashResult r = m_engine->Flash(s, m_z, m_settings);
            ASSERT_EQ(r.hr, S_OK) << T << " " << P;
            if (b > 0 && r.phases.size() != previous.phases.size()) {
                // Closer to the boundary by halving the interval, so that the
                // saturation solver starts from the split next to it.
                FlashResult split = r.phases.size() == 2 ? r : previous;
                double Pstart = r.phases.size() == 2 ? P : previousP;
                double Pother = r.phases.size() == 2 ? previousP : P;
                for (int k = 0; k < 12; ++k) {
                    FlashSpec m;
                    m.T = T;
                    m.P = 0.5 * (Pstart + Pother);
                    FlashResult q = m_engine->Flash(m, m_z, m_settings);
                    ASSERT_EQ(q.hr, S_OK) << T << " " << m.P;
                    if (q.phases.size() == 2) {
                        split = q;
                        Pstart = m.P;
                    } else {
                        Pother = m.P;
                    }
                }
                // The phase that vanishes at the boundary is the one whose
                // amount is small next to it: the lighter at a bubble point.
                double beta = split.phases[0].fraction < 0.5 ? 0.0 : 1.0;
                FlashResult sat = m_engine->SaturationFrom(false, T, beta, m_z, Pstart, LnKOf(split));
                if (sat.hr != S_OK) {
                    beta = 1.0 - beta;
                    sat = m_engine->SaturationFrom(false, T, beta, m_z, Pstart, LnKOf(split));
                }
                if (sat.hr != S_OK) {
                    // Only where the boundary passes through the critical
                    // point (both phases alike, K within 20 % of one) has the
                    // saturation no second phase to converge to.
                    double lnKMax = 0.0;
                    for (double v : LnKOf(split)) lnKMax = std::max(lnKMax, std::fabs(v));
                    EXPECT_LT(lnKMax, 0.2) << "saturation at " << T << " K from " << Pstart << " kPa";
                    ++critical;
                } else {
                    EXPECT_GE(sat.P, std::min(P, previousP) - 1e-6) << T;
                    EXPECT_LE(sat.P, std::max(P, previousP) + 1e-6) << T;
                    ++boundaries;
                }
            }
            previous = r;
            previousP = P;
        }
    }
    EXPECT_GT(boundaries, 0);
    EXPECT_LE(critical, 2);
    RecordProperty("Boundaries", boundaries);
    std::printf("boundary crossings %d, at the critical point %d\n", boundaries, critical);
}

TEST_F(NaturalGasGrid, PointsAroundTheCriticalPointConverge) {
    // The critical point: along the upper boundary of the envelope, bubble
    // points (the vapour vanishes) lie below the critical temperature and dew
    // points (the liquid vanishes) above it. For a temperature, the upper
    // boundary pressure is bisected between a two-phase and a one-phase
    // pressure, and the vanishing phase read just below it.
    auto upperBoundary = [&](double T, double& Pb, double& beta) -> bool {
        double lo = 0.0, hi = 15000.0;
        for (double P = 1000.0; P <= 15000.0; P += 500.0) {
            FlashSpec s;
            s.T = T;
            s.P = P;
            FlashResult r = m_engine->Flash(s, m_z, m_settings);
            if (r.hr != S_OK) return false;
            if (r.phases.size() == 2) lo = P;
        }
        if (lo == 0.0) return false;
        hi = lo + 500.0;
        FlashResult last;
        for (int k = 0; k < 20; ++k) {
            const double mid = 0.5 * (lo + hi);
            FlashSpec s;
            s.T = T;
            s.P = mid;
            FlashResult r = m_engine->Flash(s, m_z, m_settings);
            if (r.hr != S_OK) return false;
            if (r.phases.size() == 2) {
                lo = mid;
                last = r;
            } else {
                hi = mid;
            }
        }
        Pb = lo;
        beta = last.phases.empty() ? 0.5 : last.phases[0].fraction;
        return true;
    };
    double tLow = 220.0, tHigh = 280.0, Pc = 0.0, beta = 0.0;
    for (int k = 0; k < 11; ++k) {
        const double mid = 0.5 * (tLow + tHigh);
        ASSERT_TRUE(upperBoundary(mid, Pc, beta)) << mid;
        if (beta < 0.5)
            tLow = mid;
        else
            tHigh = mid;
    }
    const double Tc = 0.5 * (tLow + tHigh);
    ASSERT_TRUE(upperBoundary(Tc, Pc, beta));
    RecordProperty("CriticalTemperature", std::to_string(Tc));
    RecordProperty("CriticalPressure", std::to_string(Pc));
    std::printf("critical point of the gas: %.3f K, %.1f kPa\n", Tc, Pc);
    int twoPhase = 0;
    for (double dT : {-2.0, -1.0, -0.5, 0.0, 0.5, 1.0, 2.0}) {
        for (double dP : {-200.0, -100.0, -50.0, 0.0, 50.0, 100.0, 200.0}) {
            FlashSpec s;
            s.T = Tc + dT;
            s.P = Pc + dP;
            FlashResult r = m_engine->Flash(s, m_z, m_settings);
            ASSERT_EQ(r.hr, S_OK) << s.T << " K " << s.P << " kPa";
            if (r.phases.size() == 2) {
                ++twoPhase;
                EXPECT_LT(Gap(r), 1e-10) << s.T << " K " << s.P << " kPa";
            }
        }
    }
    EXPECT_GT(twoPhase, 0);
}
