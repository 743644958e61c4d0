// One reproduction of each kind of fault the seeded flash sweep
// (FlashSweepTest.cpp) finds beyond its fixed seed: a mixture, a request and
// the state it comes from, the engine's answer judged by SweepJudge as the
// sweep judges it. A row named DISABLED_ fails today; it is turned on when
// its kind of fault is mended.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/SweepCase.h"
#include "support/SweepJudge.h"

namespace {

constexpr double kEmpty = -32767.0;

// The kind of request: the two values given.
enum class Kind { PT, PH, PS, TH, TS, PV, TV, HV };

struct Case {
    const char* name;
    std::vector<long> ids;  // databank ids
    std::vector<double> z;
    Kind kind;
    // The state a request is taken from: T and P of a PT flash whose H, S
    // or vapour fraction is given; for PV and TV the given T or P alone
    // (the other empty) with the vapour fraction beta.
    double T, P;
    double beta = kEmpty;
};

std::ostream& operator<<(std::ostream& o, const Case& c) {
    return o << c.name;
}

bool GivesT(Kind k) {
    return k == Kind::PT || k == Kind::TH || k == Kind::TS || k == Kind::TV;
}
bool GivesP(Kind k) {
    return k == Kind::PT || k == Kind::PH || k == Kind::PS || k == Kind::PV;
}
bool GivesH(Kind k) {
    return k == Kind::PH || k == Kind::TH || k == Kind::HV;
}
bool GivesS(Kind k) {
    return k == Kind::PS || k == Kind::TS;
}
bool GivesBeta(Kind k) {
    return k == Kind::PV || k == Kind::TV || k == Kind::HV;
}

class FlashSweepClasses : public EngineSweepCase, public ::testing::WithParamInterface<Case> {
protected:
    // Empty when the engine's answer to c is sound; else the fault, with the
    // answer. A failure is a fault where the state exists: it was given, or
    // (PV and TV) PT flashes bracket it.
    std::string Fault(const Case& c) {
        FluidPackage* fp = PengRobinsonPackage(c.ids);
        if (!fp) return "no package";
        if (!Engines(fp)) return "no thermodynamics";
        sweep::Judge judge(*m_judgeThermo, *m_ptEngine, m_settings);

        // The request, with the H, S or vapour fraction of its state.
        const bool fromState = c.T != kEmpty && c.P != kEmpty;
        double H = kEmpty, S = kEmpty, beta = c.beta;
        if (fromState && c.kind != Kind::PT) {
            sweep::Answer state;
            std::string why;
            if (!judge.CertifiedPT(c.T, c.P, c.z, state, &why)) return "the state is not certified: " + why;
            if (!judge.Enthalpy(state, H) || !judge.Entropy(state, S)) return "no H or S of the state";
            if (beta == kEmpty) beta = state.VapourFraction();
        }
        calvex::FlashSpec spec;
        if (GivesT(c.kind)) spec.T = c.T;
        if (GivesP(c.kind)) spec.P = c.P;
        if (GivesH(c.kind)) spec.H = H;
        if (GivesS(c.kind)) spec.S = S;
        if (GivesBeta(c.kind)) spec.vapourFraction = beta;
        const calvex::FlashResult r = m_engine->Flash(spec, c.z, m_settings);
        char buf[240];
        if (FAILED(r.hr)) {
            if (fromState) {
                std::snprintf(buf, sizeof buf, "missed (0x%08x): the state exists",
                              static_cast<unsigned>(r.hr));
                return buf;
            }
            double lo = 0.0, hi = 0.0;
            const bool tUnknown = c.kind == Kind::PV;
            if (!judge.Bracket(tUnknown, tUnknown ? c.P : c.T, beta, c.z, lo, hi))
                return "failed, and PT flashes find no such state either (no reproduction)";
            std::snprintf(buf, sizeof buf, "missed (0x%08x): PT flashes bracket it in [%.7f, %.7f] %s",
                          static_cast<unsigned>(r.hr), lo, hi, tUnknown ? "K" : "kPa");
            return buf;
        }
        const sweep::Answer a = sweep::FromEngine(r);
        std::snprintf(buf, sizeof buf, "answer T=%.9g K P=%.9g kPa VF=%.9g: ", a.T, a.P, a.VapourFraction());
        const std::string answer = buf;
        std::string why = judge.Equilibrium(a, c.z);
        if (!why.empty()) return answer + why;
        auto near = [](double x, double y, double tol) { return std::fabs(x - y) <= tol; };
        if (GivesT(c.kind) && !near(a.T, c.T, 1e-9 * c.T)) return answer + "not the T given";
        if (GivesP(c.kind) && !near(a.P, c.P, 1e-9 * c.P)) return answer + "not the P given";
        if (GivesH(c.kind)) {
            double h = 0.0;
            if (!judge.Enthalpy(a, h)) return answer + "no enthalpy";
            if (!near(h, H, std::max(1e-3, 1e-8 * std::fabs(H)))) {
                std::snprintf(buf, sizeof buf, "H %.9g kJ/kmol, not the %.9g given", h, H);
                return answer + buf;
            }
        }
        if (GivesS(c.kind)) {
            double s = 0.0;
            if (!judge.Entropy(a, s)) return answer + "no entropy";
            if (!near(s, S, 1e-6)) {
                std::snprintf(buf, sizeof buf, "S %.9g kJ/(kmol K), not the %.9g given", s, S);
                return answer + buf;
            }
        }
        if (GivesBeta(c.kind)) {
            if (!near(a.VapourFraction(), beta, 1e-8)) return answer + "not the vapour fraction given";
            sweep::Answer pt;
            std::string ptWhy;
            if (!judge.CertifiedPT(a.T, a.P, c.z, pt, &ptWhy))
                return answer + "PT flash at the answer: " + ptWhy;
            if (!near(pt.VapourFraction(), beta, judge.limits.vapourFraction)) {
                std::snprintf(buf, sizeof buf, "a PT flash at the answer gives vapour fraction %.9g",
                              pt.VapourFraction());
                return answer + buf;
            }
        }
        return std::string();
    }

    calvex::EngineSettings m_settings;
};

}  // namespace

TEST_P(FlashSweepClasses, AnswerSoundOrNoStateMissed) {
    EXPECT_EQ(Fault(GetParam()), "");
}

// Each row: the smallest reproduction the sweep found of one kind of fault.
// clang-format off
const Case kCases[] = {
    // A PT flash inside a narrow near-critical envelope (its own bubble and dew points at this P are
    // 414.633 K and 414.879 K) answered one phase: the trial bound for the incipient phase, close to the
    // feed, was ended as the trivial solution before it reached tm -1.9e-8.
    {"PTInsideNarrowNearCriticalEnvelope",
     {3, 5}, {0.23138505971263434, 0.76861494028736554}, Kind::PT, 414.87151564328894, 4016.9393649675199},
    // HV at a state of three phases (vapour, oil, water): the line searched is that of a two-phase
    // saturation point, whose answer is unstable.
    {"HVAtThreePhaseState",
     {1, 40, 19}, {0.15635085259270459, 0.45585433658611113, 0.38779481082118422}, Kind::HV, 310.0, 2000.0},
    // HV where H along the line of the vapour fraction has a maximum: the state is one of two roots
    // within one step of the walk, which runs on to the end of the line.
    {"HVEnthalpyNotMonotonicAlongLine",
     {5, 16}, {0.41056108371712324, 0.5894389162828767}, Kind::HV, 541.73844804353541, 4811.8733641883236},
    // HV near the fold of the line (two temperatures at one P): the root is taken at the jump between
    // the branches, with H 157 kJ/kmol off.
    {"HVRootAtJumpBetweenBranches",
     {14, 323}, {0.40098076664623211, 0.59901923335376794}, Kind::HV, 513.85357996441553, 13099.704205148711},
    // A bubble point where the vapour vanishes as T rises (upper bubble branch): the crossing runs
    // from the vapour side to the liquid side and is not refined.
    {"PVRetrogradeBubblePoint",
     {1, 14, 31}, {0.27511394971879838, 0.52336732705346634, 0.20151872322773529}, Kind::PV, kEmpty,
     24221.160176455487, 0.0},
    // A vapour fraction close to a dew point near the critical point: the vapour fraction of PT flashes
    // there carries noise of 1e-7 (smooth at a slope of 0.5 per K), more than the 1e-9 the search
    // holds its last flash to before it calls the crossing a jump.
    {"PVVapourFractionNoisyNearCritical",
     {7, 13, 2, 38}, {0.35347700906367285, 0.0090136295515868721, 0.54492276086139091, 0.092586600523349272},
     Kind::PV, 517.98142454353899, 11852.54572765068},
    // A dew point next to the critical point whose ln f residual (6e-10, the noise of ln phi there) is
    // refused.
    // A vapour fraction reached only in a dip of the fraction near the cricondenbar, narrower than
    // the search's step: 0.698 at 11063 kPa, 0.586 at 12500 kPa, 1 from 12711 kPa (one dense phase
    // named vapour beyond it).
    {"TVVapourFractionInDipBetweenSteps",
     {14, 29}, {0.81802392745879804, 0.18197607254120204}, Kind::TV, 347.837216, kEmpty, 0.611598},
    {"PVDewPointNextToCritical",
     {15, 29}, {0.38730160661662844, 0.61269839338337162}, Kind::PV, kEmpty, 27316.789116637516, 1.0},
    // The bubble pressure of oil and water (two liquids below it) next to the oil's own critical point:
    // the incipient vapour falls onto the oil by substitution, and the failure is put down to the
    // critical temperature of the whole feed.
    {"DISABLED_TVBubblePointOfTwoLiquidsNearOilCritical",
     {3, 31, 19, 451, 14},
     {0.51132610030950232, 0.11165979171836801, 0.22332354808925223, 0.06933525352400971,
      0.084355306358867746},
     Kind::TV, 462.38444582571782, kEmpty, 0.0},
    // TH of a binary whose two liquids at 310 K lie above its three-phase pressure: H at fixed T jumps
    // there (the vapour vanishes) past the value asked for, and the search closed on the jump, not on the
    // root beyond it.
    {"THAcrossThreePhasePressureOfBinary",
     {3, 29}, {0.22438843282203746, 0.77561156717796254}, Kind::TH, 310.0, 2000.0},
    // The same about it, and with n-butane/ethanol (two liquids above its three-phase pressure too).
    {"THAcrossThreePhasePressureOfBinaryAt1500kPa",
     {3, 29}, {0.22438843282203746, 0.77561156717796254}, Kind::TH, 310.0, 1500.0},
    {"THAcrossThreePhasePressureOfBinaryAt3000kPa",
     {3, 29}, {0.22438843282203746, 0.77561156717796254}, Kind::TH, 310.0, 3000.0},
    {"THAcrossThreePhasePressureOfBinaryAt300K",
     {3, 29}, {0.22438843282203746, 0.77561156717796254}, Kind::TH, 300.0, 2000.0},
    {"THAcrossThreePhasePressureOfBinaryAt320K",
     {3, 29}, {0.22438843282203746, 0.77561156717796254}, Kind::TH, 320.0, 2500.0},
    {"THAcrossThreePhasePressureOfButaneEthanol", {5, 451}, {0.3, 0.7}, Kind::TH, 310.0, 2000.0},
    {"THAcrossThreePhasePressureOfButaneEthanolAt300K", {5, 451}, {0.3, 0.7}, Kind::TH, 300.0, 1000.0},
    // HV near the upper bubble branch, where H along the line of the vapour fraction passes a maximum
    // close to the end of the line (its fold): the two roots of the target lie 0.2 K apart about the
    // maximum, inside one step of the walks and of the grids, which stepped over them; and at one T the
    // line holds a point on each branch, and the saturation point found at a T beyond the bump lies on
    // the other one (H far off). Rows from the sweep's upper bubble states of two mixtures and about them.
    {"HVUpperBubbleBranchC5C2", {7, 2}, {0.1703284403161241, 0.82967155968387585}, Kind::HV, 357.4276,
     6333.8157},
    {"HVUpperBubbleBranchC5C2Colder", {7, 2}, {0.1703284403161241, 0.82967155968387585}, Kind::HV, 356.8276,
     6238.8085},
    {"HVUpperBubbleBranchC5C2Denser", {7, 2}, {0.1703284403161241, 0.82967155968387585}, Kind::HV, 357.1276,
     6365.4848},
    {"HVUpperBubbleBranchC5C2Hotter", {7, 2}, {0.1703284403161241, 0.82967155968387585}, Kind::HV, 357.7276,
     6409.8215},
    {"HVUpperBubbleBranchCO2C2Toluene", {14, 2, 16}, {0.62984800331145585, 0.26543499107265012,
     0.10471700561589409}, Kind::HV, 343.0307, 11825.3815},
    {"HVUpperBubbleBranchCO2C2TolueneColder", {14, 2, 16}, {0.62984800331145585, 0.26543499107265012,
     0.10471700561589409}, Kind::HV, 342.5307, 11707.1277},
    {"HVUpperBubbleBranchCO2C2TolueneLeaner", {14, 2, 16}, {0.62984800331145585, 0.26543499107265012,
     0.10471700561589409}, Kind::HV, 342.4307, 11648.0008},
    {"HVUpperBubbleBranchCO2C2TolueneHotter", {14, 2, 16}, {0.62984800331145585, 0.26543499107265012,
     0.10471700561589409}, Kind::HV, 343.5307, 11943.6353},
    {"HVUpperBubbleBranchCO2C2TolueneHotterLeaner", {14, 2, 16}, {0.62984800331145585, 0.26543499107265012,
     0.10471700561589409}, Kind::HV, 343.3307, 11884.5084},
    // CO2/methanol on its upper bubble branch, next to its critical point and near its cricondenbar: the
    // walk along T, started where the line has no point (above it), looked for one only above the start.
    {"HVUpperBubbleBranchCO2Methanol", {14, 29}, {0.81802392745879804, 0.18197607254120204}, Kind::HV,
     347.3372, 12207.4428},
    {"HVNextToCriticalCO2Methanol", {14, 29}, {0.81802392745879804, 0.18197607254120204}, Kind::HV, 347.3372,
     12584.9926},
    {"HVNearCricondenbarCO2Methanol", {14, 29}, {0.81802392745879804, 0.18197607254120204}, Kind::HV,
     381.5524, 15518.8840},
    // Bubble points next to a mixture's critical point, where the incipient vapour differs from the feed
    // by 1e-3 in a fraction: the saturation equations hardly depend on T or P there, and the solver's
    // point (or the two-phase side of the flashes' edge) lay 1e-6 inside the envelope, where a PT flash
    // splits the feed (vapour fractions of 2e-5 to 3e-4).
    {"TVBubblePointNextToCriticalCO2Methanol", {14, 29}, {0.81802392745879804, 0.18197607254120204}, Kind::TV,
     347.767571, kEmpty, 0.0},
    {"PVBubblePointNextToCriticalC3Methanol", {3, 29}, {0.22438843282203746, 0.77561156717796254}, Kind::PV,
     kEmpty, 9478.890531, 0.0},
    {"TVUpperBubblePointNextToCriticalC1C18", {1, 38}, {0.69591541038689098, 0.30408458961310897}, Kind::TV,
     697.413942, kEmpty, 0.0},
};
// clang-format on

// A row whose name starts with DISABLED_ is instantiated under a disabled
// prefix (and named without it), so that gtest and ctest alike leave it out.
std::vector<Case> Rows(bool open) {
    const std::string prefix = "DISABLED_";
    std::vector<Case> rows;
    for (const Case& c : kCases)
        if ((std::string(c.name).rfind(prefix, 0) == 0) == open) rows.push_back(c);
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<Case>& info) {
    const std::string name = info.param.name;
    return name.rfind("DISABLED_", 0) == 0 ? name.substr(9) : name;
}

INSTANTIATE_TEST_SUITE_P(Classes, FlashSweepClasses, ::testing::ValuesIn(Rows(false)), RowName);
INSTANTIATE_TEST_SUITE_P(DISABLED_Classes, FlashSweepClasses, ::testing::ValuesIn(Rows(true)), RowName);

// Bubble points next to the critical point, against the edge of the one-phase region found independently:
// certified PT flashes (the judge's) at the given T or P, one phase on one side of [lo, hi] and the feed
// split on the other. The answer lies in that bracket (widened by 1e-7 of it), its incipient vapour, the
// lightest phase, apart from the feed (by 1e-3 to 2e-3 in the first fraction) and within 1e-5 of the
// split side's vapour, and a PT flash at the answer leaves the feed whole.
class NearCriticalBubblePoint : public EngineSweepCase {};

TEST_F(NearCriticalBubblePoint, AtTheEdgeOfTheOnePhaseRegion) {
    struct Row {
        const char* name;
        std::vector<long> ids;
        std::vector<double> z;
        bool temperatureUnknown;
        double fixed;   // K or kPa
        double lo, hi;  // the edge: kPa or K
        double y0;      // the first fraction of the vapour of the split side's flash
    };
    const Row rows[] = {
        {"CO2/methanol at 347.767571 K", {14, 29}, {0.81802392745879804, 0.18197607254120204}, false,
         347.767571, 12700.663920, 12700.665131, 0.819284},
        {"propane/methanol at 9478.890531 kPa", {3, 29}, {0.22438843282203746, 0.77561156717796254}, true,
         9478.890531, 477.634770, 477.634780, 0.225125},
        {"CO2/water/ethanol at 514.87272 K", {14, 19, 451},
         {0.29994892345389712, 0.54888671726475458, 0.1511643592813483}, false, 514.872720, 43285.345126,
         43285.349254, 0.301629},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FluidPackage* fp = PengRobinsonPackage(row.ids);
        ASSERT_TRUE(fp && Engines(fp));
        calvex::EngineSettings settings;
        sweep::Judge judge(*m_judgeThermo, *m_ptEngine, settings);
        calvex::FlashSpec spec;
        (row.temperatureUnknown ? spec.P : spec.T) = row.fixed;
        spec.vapourFraction = 0.0;
        const calvex::FlashResult r = m_engine->Flash(spec, row.z, settings);
        ASSERT_TRUE(SUCCEEDED(r.hr));
        const double found = row.temperatureUnknown ? r.T : r.P;
        const double widen = 1e-7 * row.hi;
        EXPECT_GE(found, row.lo - widen);
        EXPECT_LE(found, row.hi + widen);
        const sweep::Answer a = sweep::FromEngine(r);
        EXPECT_EQ(judge.Equilibrium(a, row.z), "");
        ASSERT_EQ(a.phases.size(), 2u);
        const size_t inc = a.phases[0].beta <= a.phases[1].beta ? 0 : 1;
        EXPECT_EQ(a.phases[inc].beta, 0.0);
        EXPECT_NEAR(a.phases[inc].x[0], row.y0, 1e-5);
        double rhoInc = 0.0, rhoFeed = 0.0;
        ASSERT_TRUE(judge.Density(a, a.phases[inc], rhoInc) && judge.Density(a, a.phases[1 - inc], rhoFeed));
        EXPECT_LT(rhoInc, rhoFeed);
        sweep::Answer pt;
        std::string why;
        ASSERT_TRUE(judge.CertifiedPT(a.T, a.P, row.z, pt, &why)) << why;
        int bulk = 0;
        for (const sweep::Phase& p : pt.phases) bulk += p.beta > judge.limits.vapourFraction ? 1 : 0;
        EXPECT_EQ(bulk, 1);
    }
}
