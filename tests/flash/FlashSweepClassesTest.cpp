// One reproduction of each kind of fault the seeded flash sweep
// (FlashSweepTest.cpp) finds beyond its fixed seed: a mixture, a request and
// the state it comes from, the engine's answer judged by the independent
// judge (support/GibbsJudge.h) as the sweep judges it.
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
    // The start temperature of the searches (the settings' TInit; a stream
    // starts from the temperature it was solved at before).
    double start = kEmpty;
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

// The judge of a mixture's package: its own thermodynamics, the
// components' molar masses.
std::unique_ptr<gibbsjudge::Judge> MakeJudge(FluidPackage* fp, calvex::FlashThermo& thermo, size_t n) {
    std::vector<double> mw;
    for (size_t i = 0; i < n; ++i)
        mw.push_back((*fp->CompList())[static_cast<int>(i)]->GetComponent()->BasicGet(FenwixEnums::MolecularWeight));
    return std::make_unique<gibbsjudge::Judge>(thermo, mw);
}

class FlashSweepClasses : public EngineSweepCase, public ::testing::WithParamInterface<Case> {
protected:
    // Empty when the engine's answer to c is sound; else the fault, with the
    // answer. A failure is a fault where the state exists: it was given, or
    // (PV and TV) the judge finds it on the line: its edge of the one-phase
    // region of that kind, or its lightest phase passing the fraction. (A failure where the judge
    // finds neither is sound.)
    std::string Fault(const Case& c) {
        FluidPackage* fp = PengRobinsonPackage(c.ids);
        if (!fp) return "no package";
        if (!Engines(fp)) return "no thermodynamics";
        const std::unique_ptr<gibbsjudge::Judge> judge = MakeJudge(fp, *m_judgeThermo, c.ids.size());
        const int limit = m_settings.maxPhases;

        // The request, with the H and S of the judge's state and the vapour
        // fraction of the engine's PT answer there, which the judge finds sound.
        const bool fromState = c.T != kEmpty && c.P != kEmpty;
        double H = kEmpty, S = kEmpty, beta = c.beta;
        if (fromState && c.kind != Kind::PT) {
            const gibbsjudge::State state = judge->Stable(c.T, c.P, c.z, limit);
            if (!judge->EnthalpyEntropy(state, H, S)) return "no H or S of the judge's state";
            if (beta == kEmpty) {
                calvex::FlashSpec pt;
                pt.T = c.T;
                pt.P = c.P;
                const calvex::FlashResult r = m_engine->Flash(pt, c.z, m_settings);
                if (FAILED(r.hr)) return "the PT flash at the state failed";
                const gibbsjudge::State a = gibbsjudge::Answer(r);
                const std::string why = judge->Check(a, c.z, limit);
                if (!why.empty()) return "the PT answer at the state: " + why;
                beta = a.VapourFraction();
            }
        }
        calvex::FlashSpec spec;
        if (GivesT(c.kind)) spec.T = c.T;
        if (GivesP(c.kind)) spec.P = c.P;
        if (GivesH(c.kind)) spec.H = H;
        if (GivesS(c.kind)) spec.S = S;
        if (GivesBeta(c.kind)) spec.vapourFraction = beta;
        calvex::EngineSettings settings = m_settings;
        if (c.start != kEmpty) settings.TInit = c.start;
        const calvex::FlashResult r = m_engine->Flash(spec, c.z, settings);
        char buf[240];
        const bool alongT = c.kind == Kind::PV;
        const double fixed = alongT ? c.P : c.T;
        if (FAILED(r.hr)) {
            if (fromState) {
                std::snprintf(buf, sizeof buf, "missed (0x%08x): the state exists",
                              static_cast<unsigned>(r.hr));
                return buf;
            }
            const double lo = alongT ? 100.0 : 1.0, hi = alongT ? 1000.0 : 2e5;
            const int steps = alongT ? 40 : 30;
            double a = 0.0, b = 0.0;
            if (beta == 0.0 || beta == 1.0) {
                // An edge of the one-phase region, as the sweep counts it.
                const std::vector<gibbsjudge::Boundary> edges = gibbsjudge::Judge::OnePhaseEdges(
                    judge->Boundaries(alongT, fixed, c.z, limit, lo, hi, steps), c.z, 0.0);
                const gibbsjudge::Boundary* e = gibbsjudge::Judge::RequestedEdge(alongT, beta, edges);
                if (!e) return std::string();
                a = b = e->at;
            } else if (!judge->FractionCrossing(alongT, fixed, beta, c.z, limit, lo, hi, steps, a, b)) {
                return std::string();
            }
            std::snprintf(buf, sizeof buf, "missed (0x%08x): the judge has it in [%.7f, %.7f] %s",
                          static_cast<unsigned>(r.hr), a, b, alongT ? "K" : "kPa");
            return buf;
        }
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        std::snprintf(buf, sizeof buf, "answer T=%.9g K P=%.9g kPa VF=%.9g: ", a.T, a.P, a.VapourFraction());
        const std::string answer = buf;
        std::string why = judge->Check(a, c.z, limit);
        if (!why.empty()) return answer + why;
        auto near = [](double x, double y, double tol) { return std::fabs(x - y) <= tol; };
        if (GivesT(c.kind) && !near(a.T, c.T, 1e-9 * c.T)) return answer + "not the T given";
        if (GivesP(c.kind) && !near(a.P, c.P, 1e-9 * c.P)) return answer + "not the P given";
        if (GivesH(c.kind) || GivesS(c.kind)) {
            double h = 0.0, s = 0.0;
            if (!judge->EnthalpyEntropy(a, h, s)) return answer + "no enthalpy or entropy";
            if (GivesH(c.kind) && !near(h, H, std::max(1e-3, 1e-8 * std::fabs(H)))) {
                std::snprintf(buf, sizeof buf, "H %.9g kJ/kmol, not the %.9g given", h, H);
                return answer + buf;
            }
            if (GivesS(c.kind) && !near(s, S, 1e-6)) {
                std::snprintf(buf, sizeof buf, "S %.9g kJ/(kmol K), not the %.9g given", s, S);
                return answer + buf;
            }
        }
        if (GivesBeta(c.kind)) {
            if (beta == 0.0 || beta == 1.0) {
                why = judge->Incipient(a, beta, c.z);
                if (why.empty()) why = judge->EdgeAround(alongT, fixed, beta, alongT ? a.T : a.P, c.z, limit, &a);
                if (!why.empty()) return answer + why;
            } else if (!near(a.VapourFraction(), beta, 1e-8)) {
                return answer + "not the vapour fraction given";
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
    {"TVBubblePointOfTwoLiquidsNearOilCritical",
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
    // States of three phases the searches ran past. A bubble point at 2000 kPa where the vapour forms
    // over two liquids (H2S/n-heptane/n-pentane/water/ethane/methane, n-pentane/water/n-dodecane/n-decane,
    // H2S/N2/propane/methanol/o-xylene/CO2).
    {"PVBubbleOverTwoLiquidsH2SHeptaneWater", {15, 9, 7, 19, 2, 1},
     {0.040243380231901341, 0.046822786260194205, 0.59780753104371864, 0.072214453559237612, 0.22081040398836224,
      0.022101444916585996}, Kind::PV, kEmpty, 2000.0, 0.0},
    {"PVBubbleOverTwoLiquidsPentaneWater", {7, 19, 32, 12},
     {0.4192904972605403, 0.42594074913069752, 0.057110522563563575, 0.097658231045198746}, Kind::PV, kEmpty,
     2000.0, 0.0},
    {"PVBubbleOverTwoLiquidsMethanolXylene", {15, 13, 3, 29, 323, 14},
     {0.16949455608662123, 0.013320855334933835, 0.19261251995196449, 0.10124219646426857, 0.2511660212771793,
      0.27216385088503253}, Kind::PV, kEmpty, 2000.0, 0.0},
    // TH and TS at three phases: a PT flash on the way (at 9463 and 1932 kPa) does not converge and
    // ended the search.
    {"THThreePhaseFlashFailsOnTheWay", {2, 323, 19, 451},
     {0.55608444134496371, 0.09307298083958182, 0.16599737295364095, 0.18484520486181347}, Kind::TH, 380.5,
     6060.0},
    {"TSThreePhaseFlashFailsOnTheWay", {2, 323, 19, 451},
     {0.55608444134496371, 0.09307298083958182, 0.16599737295364095, 0.18484520486181347}, Kind::TS, 380.5,
     6060.0},
    {"TSThreePhaseFlashFailsInsideBracket", {15, 10, 451},
     {0.46057119737819274, 0.25514546677684224, 0.28428333584496496}, Kind::TS, 309.5, 1980.0},
    {"TVThreePhaseFlashFailsInsideBracket", {15, 10, 451},
     {0.46057119737819274, 0.25514546677684224, 0.28428333584496496}, Kind::TV, 310.5, 2020.0},
    // Next to the cricondenbar, the vapour fraction of the state reached only in a dip at the edge of a
    // thin region of three phases (a water-rich liquid of fraction 6e-4), beyond which the fraction jumps to
    // 0.998. (HV at the state walks along T through the same search.)
    {"TVFractionDipAtEdgeOfThreePhases", {1, 31, 11, 19, 3, 29},
     {0.27494609542880816, 0.063476966126481849, 0.075136426023653308, 0.096190020726127895, 0.35382850343589389,
      0.13642198825903484}, Kind::TV, 461.285328, 12821.2656},
    // Next to the cricondentherm of methane/n-tetradecane/water: the PT flashes of every search took the feed
    // for one phase where a liquid lies 1e-4 below its tangent plane (the certificate finds it).
    {"PHNextToCricondentherm", {1, 34, 19}, {0.10090111049298613, 0.5369570420892088, 0.36214184741780514},
     Kind::PH, 670.364387, 4671.402244},
    {"PSNextToCricondentherm", {1, 34, 19}, {0.10090111049298613, 0.5369570420892088, 0.36214184741780514},
     Kind::PS, 670.364387, 4671.402244},
    {"TSNextToCricondentherm", {1, 34, 19}, {0.10090111049298613, 0.5369570420892088, 0.36214184741780514},
     Kind::TS, 670.364387, 4671.402244},
    {"PVNextToCricondentherm", {1, 34, 19}, {0.10090111049298613, 0.5369570420892088, 0.36214184741780514},
     Kind::PV, 670.364387, 4671.402244},
    {"TVNextToCricondentherm", {1, 34, 19}, {0.10090111049298613, 0.5369570420892088, 0.36214184741780514},
     Kind::TV, 670.364387, 4671.402244},
    // The bubble point over two liquids searched from a start just below it: the saturation solver
    // fails from there, and the flashes see the vapour as a phase (a fraction above 1e-6) only 3e-4 K
    // past the point, where its search for the vapour against the liquids ended on a liquid.
    {"PVBubbleOverTwoLiquidsFromStartBelowIt", {15, 9, 7, 19, 2, 1},
     {0.040243380231901341, 0.046822786260194205, 0.59780753104371864, 0.072214453559237612, 0.22081040398836224,
      0.022101444916585996}, Kind::PV, kEmpty, 2000.0, 0.0, 323.8031057},
    // HV started at the state's own temperature: the walk along T starts on the root and looked only for a
    // change of sign.
    {"HVStartedAtItsOwnTemperature", {14, 29}, {0.81802392745879804, 0.18197607254120204}, Kind::HV, 347.267571,
     12573.7018, kEmpty, 347.267571},
    // A vapour fraction reached only in a bump of the fraction (0.228 at most, over 10 K) beside the
    // upper bubble branch, between scan flashes of other phases (two liquids below, one phase renamed from
    // liquid to vapour above).
    {"PVVapourFractionInBumpBesideUpperBubble", {7, 8, 19, 323, 17},
     {0.064863690268367039, 0.15195704305258517, 0.3840565370354927, 0.35921126046456436, 0.03991146917899089},
     Kind::PV, kEmpty, 8621.196691, 0.217637},
    // A bubble point next to the critical point of a six-component feed.
    {"PVBubbleNextToCritical", {3, 451, 5, 13, 38, 9},
     {0.13684629727107722, 0.23310178721322153, 0.081727838579169085, 0.081726183311899112, 0.21646001131493034,
      0.25013788230970269}, Kind::PV, kEmpty, 6936.070833, 0.0},
    // Bubble points next to a mixture's critical point, where the incipient vapour differs from the feed
    // by 1e-3 in a fraction: the saturation equations hardly depend on T or P there, and the solver's
    // point (or the two-phase side of the flashes' edge) lay 1e-6 inside the envelope, where a PT flash
    // splits the feed (vapour fractions of 2e-5 to 3e-4).
    {"TVBubblePointNextToCriticalCO2Methanol", {14, 29}, {0.81802392745879804, 0.18197607254120204}, Kind::TV,
     347.767571, kEmpty, 0.0},
    // (At 9478.890531 kPa propane/methanol heated forms no lighter phase: the judge's edge at 477.6375 K forms
    // it cooled, on the upper bubble branch. The request has no answer, and failing is sound.)
    {"PVBubblePointNextToCriticalC3Methanol", {3, 29}, {0.22438843282203746, 0.77561156717796254}, Kind::PV,
     kEmpty, 9478.890531, 0.0},
    {"TVUpperBubblePointNextToCriticalC1C18", {1, 38}, {0.69591541038689098, 0.30408458961310897}, Kind::TV,
     697.413942, kEmpty, 0.0},
    // A PT flash at a state of two liquids (an almost pure methanol beside a hydrocarbon liquid): the feed's
    // test stopped part way to the methanol (tm -1.9e-3), and the second-order split from there fell back
    // onto the feed.
    {"PTSplitFallsBackOntoClearlyUnstableFeed", {15, 29, 9, 11},
     {0.27404323506064954, 0.19081296672458159, 0.41603994673993666, 0.11910385147483217}, Kind::PT, 310.5,
     2020.0},
    // Next to the cricondenbar, a region of two phases narrower than the scan's step beside the temperature
    // where the one phase is renamed from liquid to vapour, in the interval past the renaming (two phases
    // about 523.5 K, one phase at 512.6 and 533.1 K): the intervals either side of a renaming are scanned
    // again, finer.
    {"PVNearCricondenbarBenzeneEthanol", {14, 31, 325, 17, 451},
     {0.018972170284585293, 0.040848019914219401, 0.096230196770916918, 0.47739692347261359,
      0.36655268955766473}, Kind::PV, 523.480302041, 6410.228756037},
    // HV whose fraction and enthalpy a vapour and liquid hold again about 5 K lower and 770 kPa below, 4.6e-4
    // above the plane of a third liquid (ethanol and water) next to their liquid-liquid critical point: every
    // trial of the certificate fell onto the liquid present, and the walk's point there was let through.
    {"HVBesideThirdLiquidNearLiquidCritical", {5, 34, 451, 19, 10},
     {0.13156688948547959, 0.010593327299586921, 0.52427078256125792, 0.31066113848935256,
      0.022907862164323056}, Kind::HV, 498.3824, 7584.4287},
};
// clang-format on

std::string RowName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Classes, FlashSweepClasses, ::testing::ValuesIn(kCases), RowName);

namespace {

// A saturation temperature or a vapour fraction's temperature at a given
// pressure that the searches had missed, and where certified PT flashes put
// it: the bracket in which their vapour fraction passes the value asked for
// (bisected to 1e-7 of T by the sweep's judge; for a state of a certified PT
// flash, its own temperature).
struct Bracketed {
    const char* name;
    std::vector<long> ids;
    std::vector<double> z;
    double P, beta, lo, hi;
};

class MissedStatesFound : public EngineSweepCase {};

}  // namespace

TEST_F(MissedStatesFound, TemperatureInsideBracketOfPTFlashes) {
    // clang-format off
    const Bracketed rows[] = {
        {"bubble over two liquids, H2S/n-heptane/n-pentane/water/ethane/methane", {15, 9, 7, 19, 2, 1},
         {0.040243380231901341, 0.046822786260194205, 0.59780753104371864, 0.072214453559237612,
          0.22081040398836224, 0.022101444916585996}, 2000.0, 0.0, 323.8030930, 323.8031158},
        {"bubble over two liquids, n-pentane/water/n-dodecane/n-decane", {7, 19, 32, 12},
         {0.4192904972605403, 0.42594074913069752, 0.057110522563563575, 0.097658231045198746}, 2000.0, 0.0,
         434.5861588, 434.5861816},
        // (The fraction 0.5 lies inside a region of three phases narrower than the search's step,
        // between two flashes of other phases that both give more vapour: 0.70 at 494 K, 0.81 at 514 K.)
        {"half vapour in a narrow three-phase region, n-pentane/water/n-dodecane/n-decane", {7, 19, 32, 12},
         {0.4192904972605403, 0.42594074913069752, 0.057110522563563575, 0.097658231045198746}, 6000.0, 0.5,
         506.6940765, 506.6941223},
        {"bubble over two liquids, H2S/N2/propane/methanol/o-xylene/CO2", {15, 13, 3, 29, 323, 14},
         {0.16949455608662123, 0.013320855334933835, 0.19261251995196449, 0.10124219646426857,
          0.2511660212771793, 0.27216385088503253}, 2000.0, 0.0, 238.9780426, 238.9780655},
        {"bubble next to the critical point, propane/ethanol/n-butane/N2/n-octadecane/n-heptane",
         {3, 451, 5, 13, 38, 9},
         {0.13684629727107722, 0.23310178721322153, 0.081727838579169085, 0.081726183311899112,
          0.21646001131493034, 0.25013788230970269}, 6936.070833, 0.0, 454.9334564, 454.9334793},
        {"next to the cricondentherm, methane/n-tetradecane/water", {1, 34, 19},
         {0.10090111049298613, 0.5369570420892088, 0.36214184741780514}, 4671.402244, 0.958272798,
         670.36438, 670.36440},
    };
    // clang-format on
    calvex::EngineSettings settings;
    for (const Bracketed& b : rows) {
        SCOPED_TRACE(b.name);
        FluidPackage* fp = PengRobinsonPackage(b.ids);
        ASSERT_TRUE(fp && Engines(fp));
        calvex::FlashSpec spec;
        spec.P = b.P;
        spec.vapourFraction = b.beta;
        const calvex::FlashResult r = m_engine->Flash(spec, b.z, settings);
        ASSERT_TRUE(SUCCEEDED(r.hr)) << std::hex << r.hr;
        EXPECT_GE(r.T, b.lo - 1e-6);
        EXPECT_LE(r.T, b.hi + 1e-6);
    }
}

// Bubble points next to the critical point, against the edge of the one-phase region the judge finds along P
// (its boundaries, bisected on the sign of its own least tm). The answer is that edge (within 1e-5 of it, as
// the sweep judges), sound, its incipient phase lighter than the feed and apart from it, and the judge's stable
// state at the answer the feed whole. (Within 1e-8 of the tangent plane the one-phase side reaches 3e-6 to 7e-6
// below the edge.)
class NearCriticalBubblePoint : public EngineSweepCase {};

TEST_F(NearCriticalBubblePoint, AtTheEdgeOfTheOnePhaseRegion) {
    struct Row {
        const char* name;
        std::vector<long> ids;
        std::vector<double> z;
        double T;     // K
        double edge;  // kPa, the judge's
    };
    const Row rows[] = {
        {"CO2/methanol at 347.767571 K", {14, 29}, {0.81802392745879804, 0.18197607254120204}, 347.767571,
         12700.704349},
        {"CO2/water/ethanol at 514.87272 K", {14, 19, 451},
         {0.29994892345389712, 0.54888671726475458, 0.1511643592813483}, 514.872720, 43285.647699},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FluidPackage* fp = PengRobinsonPackage(row.ids);
        ASSERT_TRUE(fp && Engines(fp));
        const std::unique_ptr<gibbsjudge::Judge> judge = MakeJudge(fp, *m_judgeThermo, row.ids.size());
        const std::vector<gibbsjudge::Boundary> edges =
            judge->Boundaries(false, row.T, row.z, 3, 0.9 * row.edge, 1.1 * row.edge, 4);
        const gibbsjudge::Boundary* edge = gibbsjudge::Judge::RequestedEdge(false, 0.0, edges);
        ASSERT_NE(edge, nullptr);
        EXPECT_NEAR(edge->at, row.edge, 1e-6 * row.edge);
        calvex::EngineSettings settings;
        calvex::FlashSpec spec;
        spec.T = row.T;
        spec.vapourFraction = 0.0;
        const calvex::FlashResult r = m_engine->Flash(spec, row.z, settings);
        ASSERT_TRUE(SUCCEEDED(r.hr));
        const gibbsjudge::State a = gibbsjudge::Answer(r);
        EXPECT_EQ(judge->Check(a, row.z, 3), "");
        EXPECT_EQ(judge->Incipient(a, 0.0, row.z), "");
        EXPECT_EQ(judge->EdgeOfRequest(false, row.T, 0.0, r.P, row.z, 3, edges), "");
        EXPECT_EQ(judge->Stable(a.T, a.P, row.z, 3).phases.size(), 1u);
    }
}
