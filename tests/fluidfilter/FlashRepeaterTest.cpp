// The flash repeater over a filter of a Peng-Robinson package. The flash
// driver's answers are scripted where a test needs a particular outcome
// (a failure status, three phases, no vapour); the properties of the phases
// are then still calculated by the package. The last tests flash for real.
#include <cmath>
#include <cstdio>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "FluidFilterCase.h"
#include "calvex/FlashEngine.h"
#include "calvex/FlashManager.h"
#include "diagrams/FlashRepeater.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"

using namespace fftest;
using calvex::PhaseLabel;
using FenwixEnums::Liquid1;
using FenwixEnums::Vapour;

namespace {

constexpr double kEmpty = -32767.0;

// Answers flashes from a script and records what it was asked.
class ScriptedEngine : public calvex::IFlashEngine {
public:
    calvex::FlashResult Flash(const calvex::FlashSpec& spec, const std::vector<double>& z,
                              const calvex::EngineSettings&) override {
        specs.push_back(spec);
        feeds.push_back(z);
        if (answers.empty()) return Failure(E_FAIL);
        calvex::FlashResult r = answers.front();
        answers.pop_front();
        return r;
    }
    static calvex::FlashResult Failure(HRESULT hr) {
        calvex::FlashResult r;
        r.hr = hr;
        return r;
    }
    // A result at T, P: phases of (label, fraction, composition).
    static calvex::FlashResult Result(
        double T, double P, const std::vector<std::tuple<PhaseLabel, double, std::vector<double>>>& phases) {
        calvex::FlashResult r;
        r.T = T;
        r.P = P;
        for (const auto& [label, fraction, x] : phases) {
            calvex::FlashPhase p;
            p.label = label;
            p.fraction = fraction;
            p.x = x;
            r.phases.push_back(p);
        }
        return r;
    }
    std::deque<calvex::FlashResult> answers;
    std::vector<calvex::FlashSpec> specs;
    std::vector<std::vector<double>> feeds;
};

class FlashRepeaterTest : public FluidFilterCase {
protected:
    void SetUp() override {
        FluidFilterCase::SetUp();
        m_fp = Package({kMethane, kEthane, kPropane, kButane}, "Peng-Robinson", "Peng-Robinson");
        ASSERT_NE(m_fp, nullptr);
        m_filter = std::make_unique<KovrinFluidFilter>();
        m_filter->SetFluidPackage(m_fp, 0);
        m_filter->FilterComponent(3, 0, 1);  // methane, ethane, propane
        ASSERT_EQ(m_filter->Status(), 0) << "a property package and three components in";
        m_flash.reset(dynamic_cast<KovrinFlash*>(m_filter->CreateFlashObject()));
        ASSERT_NE(m_flash, nullptr);
        plat::HostLog().Clear();
    }
    void TearDown() override {
        Standin()->SetEngine(nullptr);
        m_flash.reset();
        m_filter.reset();
        FluidFilterCase::TearDown();
    }
    calvex::FlashManager* Standin() const {
        return static_cast<calvex::FlashManager*>(m_fp->GetCOMFlashManager());
    }
    // The scripted engine answers from now on.
    ScriptedEngine& Script() {
        Standin()->SetEngine(m_engine);
        return *m_engine;
    }
    // The trace file in the working directory; true when it exists.
    static std::string TracePath() { return plat::NativePath(KovrinFlash::kTraceFile); }

    FluidPackage* m_fp = nullptr;
    std::unique_ptr<KovrinFluidFilter> m_filter;
    std::unique_ptr<KovrinFlash> m_flash;
    std::shared_ptr<ScriptedEngine> m_engine = std::make_shared<ScriptedEngine>();
};

const std::vector<double> kZ{0.5, 0.3, 0.2};

}  // namespace

TEST_F(FlashRepeaterTest, SettingsFeedAndPhaseRangeWithoutAFrameworkFlashControlOfItsOwn) {
    // The package's flash control answers with the library defaults.
    EXPECT_EQ(m_flash->GetNumberMaxPhases(), 3u);
    EXPECT_EQ(m_flash->GetMaxIter(), 100);
    EXPECT_EQ(m_flash->GetErrorTolerance(), 1e-12);
    for (int i = 0; i < 3; ++i) m_flash->SetFeedFracI(i, kZ[static_cast<size_t>(i)]);
    m_flash->SetFeedFracI(3, 0.9);  // outside: ignored
    ASSERT_NE(m_flash->GetComposition(0), nullptr);
    EXPECT_EQ(m_flash->GetComposition(0), m_flash->GetFeedFrac()) << "entry 0 is the feed";
    EXPECT_EQ(m_flash->GetComposition(0)[2], 0.2);
    EXPECT_EQ(m_flash->GetComposition(3), nullptr);
    EXPECT_EQ(m_flash->GetPhaseFraction(3), 0.0) << "k equal to the maximum";
    EXPECT_EQ(m_flash->GetHomotopy(), kEmpty);
    m_flash->SetHomotopy(0.5);
    EXPECT_EQ(m_flash->GetHomotopy(), 0.5);
    m_flash->ResetFlash();
    EXPECT_EQ(m_flash->GetHomotopy(), kEmpty);
}

TEST_F(FlashRepeaterTest, SimpleFlashPresetsTheVapourFractionAndNegatesTheStatus) {
    ScriptedEngine& engine = Script();
    engine.answers.push_back(ScriptedEngine::Failure(static_cast<HRESULT>(0x8004067Cu)));  // property failed
    for (int i = 0; i < 3; ++i) m_flash->SetFeedFracI(i, kZ[static_cast<size_t>(i)]);
    m_flash->SetPressure(1000.0);
    EXPECT_EQ(m_flash->PerformFlash(FlashRepeater::ZtDewPoint), -3);
    ASSERT_EQ(engine.specs.size(), 1u);
    EXPECT_EQ(engine.specs[0].vapourFraction, 1.0);
    EXPECT_EQ(engine.specs[0].P, 1000.0);

    // A successful PT flash: 0, the phases read back.
    engine.answers.push_back(ScriptedEngine::Result(
        250.0, 1000.0,
        {{PhaseLabel::Vapour, 0.4, {0.8, 0.15, 0.05}}, {PhaseLabel::Liquid, 0.6, {0.3, 0.4, 0.3}}}));
    m_flash->SetTemperature(250.0);
    EXPECT_EQ(m_flash->PerformFlash(FlashRepeater::ZtPT), 0);
    EXPECT_EQ(m_flash->GetNumberOfPhases(), 2u);
    EXPECT_EQ(m_flash->GetNumberOfLiquidPhases(), 1u);
    EXPECT_NEAR(m_flash->GetVapourFracI(0), 0.8, 1e-12);
    EXPECT_NEAR(m_flash->GetLiquidComposition(2), 0.3, 1e-12);
    EXPECT_NEAR(m_flash->GetPhaseFraction(Vapour, 0), 0.4, 1e-12);
    EXPECT_EQ(m_flash->GetTemperature(), 250.0);

    // An unknown kind runs no flash.
    const size_t flashes = engine.specs.size();
    EXPECT_EQ(m_flash->PerformFlash(static_cast<FlashRepeater::ZtFlashType>(7)), -32767);
    EXPECT_EQ(engine.specs.size(), flashes);
}

// A failed bubble point is reported in the trace file only when the user put
// one there; the report opens with the line of asterisks and the time.
TEST_F(FlashRepeaterTest, FailedBubblePointGoesToAnExistingTraceFileOnly) {
    ScriptedEngine& engine = Script();
    for (int i = 0; i < 3; ++i) m_flash->SetFeedFracI(i, kZ[static_cast<size_t>(i)]);
    m_flash->SetPressure(1000.0);
    engine.answers.push_back(ScriptedEngine::Failure(static_cast<HRESULT>(0x80040674u)));
    EXPECT_EQ(m_flash->PerformFlash(FlashRepeater::ZtBubblePoint), -1);
    EXPECT_TRUE(plat::ResolveExisting(TracePath()).empty()) << "no file is created";

    ASSERT_EQ(std::system(("mkdir -p '" + host.WorkDir() + "c:/temp'").c_str()), 0);
    { std::ofstream(host.WorkDir() + TracePath()); }
    plat::SetNow(1765500000);
    engine.answers.push_back(ScriptedEngine::Failure(static_cast<HRESULT>(0x80040674u)));
    EXPECT_EQ(m_flash->PerformFlash(FlashRepeater::ZtBubblePoint), -1);
    plat::ClearNow();
    const std::string text = testsupport::ReadBytes(host.WorkDir() + TracePath());
    const std::time_t when = 1765500000;
    const std::string stars(50, '*');
    EXPECT_EQ(text.rfind("\n" + stars + " " + std::ctime(&when), 0), 0u) << text;
    EXPECT_NE(text.find("BubblePointFlash Flash Error 1 !!! "), std::string::npos) << text;
    EXPECT_NE(text.find("Comps: "), std::string::npos);
    EXPECT_NE(text.find("    z:    5.00000000e-01"), std::string::npos) << text;
    EXPECT_NE(text.find("    ph = "), std::string::npos);
    // A failed PT flash of the simple kind is not traced.
    const size_t before = text.size();
    engine.answers.push_back(ScriptedEngine::Failure(static_cast<HRESULT>(0x80040674u)));
    EXPECT_EQ(m_flash->PerformFlash(FlashRepeater::ZtPT), -1);
    EXPECT_EQ(testsupport::ReadBytes(host.WorkDir() + TracePath()).size(), before);
}

TEST_F(FlashRepeaterTest, PTFlashWithMoreLiquidsThanAllowedReturnsTheFirst) {
    ScriptedEngine& engine = Script();
    engine.answers.push_back(ScriptedEngine::Result(200.0, 3000.0,
                                                    {{PhaseLabel::Vapour, 0.2, {0.9, 0.08, 0.02}},
                                                     {PhaseLabel::Liquid, 0.5, {0.4, 0.3, 0.3}},
                                                     {PhaseLabel::Liquid, 0.3, {0.1, 0.3, 0.6}}}));
    double T = 200.0, P = 3000.0, Hv = kEmpty, H = kEmpty, vf = kEmpty;
    double z[] = {0.5, 0.3, 0.2}, y[] = {kEmpty, kEmpty, kEmpty};
    double x0[] = {kEmpty, kEmpty, kEmpty}, x1[] = {7.0, 7.0, 7.0};
    double* x[] = {x0, x1};
    double Hl[] = {kEmpty, kEmpty}, fractions[] = {kEmpty, kEmpty};
    int nLiquids = 0;
    const int result = m_flash->PerformFlash(FlashRepeater::PTFlash, 0, 3, nLiquids, 1, T, P, z, 0.0, y, x,
                                             Hv, Hl, H, vf, fractions);
    EXPECT_EQ(result, -12);
    EXPECT_EQ(nLiquids, 1);
    EXPECT_NEAR(x0[2], 0.3, 1e-12) << "the first liquid";
    EXPECT_EQ(x1[0], 7.0) << "no second liquid written";
    EXPECT_NEAR(fractions[0], 1.0, 1e-12) << "share of the liquids kept";
    EXPECT_NEAR(vf, 0.2, 1e-12);
    EXPECT_NEAR(y[0], 0.9, 1e-12);
    EXPECT_EQ(T, 200.0);
    EXPECT_NE(Hv, kEmpty);
    EXPECT_NE(Hl[0], kEmpty);
    EXPECT_EQ(Hl[1], kEmpty);
    ASSERT_EQ(engine.specs.size(), 1u);
    EXPECT_EQ(engine.specs[0].T, 200.0);
}

TEST_F(FlashRepeaterTest, PHFlashWithoutVapourLeavesTheVapourArray) {
    ScriptedEngine& engine = Script();
    engine.answers.push_back(
        ScriptedEngine::Result(180.0, 5000.0, {{PhaseLabel::Liquid, 1.0, {0.5, 0.3, 0.2}}}));
    double T = 190.0, P = 5000.0, Hv = 1.5, H = -1000.0, vf = 0.7;
    double z[] = {0.5, 0.3, 0.2}, y[] = {0.11, 0.22, 0.33};
    double x0[] = {kEmpty, kEmpty, kEmpty};
    double* x[] = {x0};
    double Hl[] = {kEmpty}, fractions[] = {kEmpty};
    int nLiquids = 0;
    EXPECT_EQ(m_flash->PerformFlash(FlashRepeater::PHFlash, 0, 3, nLiquids, 1, T, P, z, 100.0, y, x, Hv, Hl,
                                    H, vf, fractions),
              0);
    ASSERT_EQ(engine.specs.size(), 1u);
    EXPECT_EQ(engine.specs[0].H, -900.0) << "the enthalpy handed over is hRef + H";
    EXPECT_EQ(vf, 0.0);
    EXPECT_EQ(y[1], 0.22);
    EXPECT_EQ(Hv, 1.5) << "no vapour, no vapour enthalpy";
    EXPECT_EQ(T, 180.0);
    EXPECT_EQ(nLiquids, 1);
}

// H = (1 - vf) (mixed liquid enthalpy) + vf Hv - hRef, with the enthalpies of
// the phases from the package. The second liquid reads the same whether the
// engine names it a second liquid, the aqueous liquid, or (as older results
// did) a first liquid again.
TEST_F(FlashRepeaterTest, PVFlashReturnsTheMixtureEnthalpyAboveTheReference) {
    ScriptedEngine& engine = Script();
    for (PhaseLabel second : {PhaseLabel::SecondLiquid, PhaseLabel::Aqueous, PhaseLabel::Liquid}) {
        SCOPED_TRACE(static_cast<int>(second));
        engine.answers.push_back(ScriptedEngine::Result(210.0, 2000.0,
                                                        {{PhaseLabel::Vapour, 0.25, {0.9, 0.08, 0.02}},
                                                         {PhaseLabel::Liquid, 0.45, {0.4, 0.3, 0.3}},
                                                         {second, 0.30, {0.2, 0.4, 0.4}}}));
        double T = 210.0, P = 2000.0, Hv = kEmpty, H = kEmpty, vf = 0.25;
        double z[] = {0.5, 0.3, 0.2}, y[3];
        double x0[3], x1[3];
        double* x[] = {x0, x1};
        double Hl[2], fractions[2];
        int nLiquids = 0;
        const double hRef = 1234.5;
        const size_t before = engine.specs.size();
        ASSERT_EQ(m_flash->PerformFlash(FlashRepeater::PVFlash, 0, 3, nLiquids, 2, T, P, z, hRef, y, x, Hv, Hl,
                                        H, vf, fractions),
                  0);
        ASSERT_EQ(engine.specs.size(), before + 1);
        EXPECT_EQ(engine.specs.back().vapourFraction, 0.25);
        ASSERT_EQ(nLiquids, 2);
        EXPECT_EQ(m_flash->GetNumberOfLiquidPhases(), 2u);
        EXPECT_NEAR(fractions[0], 0.6, 1e-12);
        EXPECT_NEAR(fractions[1], 0.4, 1e-12);
        EXPECT_NEAR(x1[2], 0.4, 1e-12);
        EXPECT_NEAR(m_flash->GetSecondLiquidComposition(1), 0.4, 1e-12);
        // Each phase enthalpy is the package's for that phase state.
        EXPECT_NEAR(Hv, m_flash->CalcMajorProperty(210.0, 2000.0, y, Vapour, FenwixEnums::Enthalpy), 1e-9);
        EXPECT_NEAR(Hl[1], m_flash->CalcMajorProperty(210.0, 2000.0, x1, Liquid1, FenwixEnums::Enthalpy), 1e-9);
        const double expected = 0.75 * (0.6 * Hl[0] + 0.4 * Hl[1]) + 0.25 * Hv - hRef;
        EXPECT_NEAR(H, expected, 1e-9 * std::fabs(expected));
    }
}

TEST_F(FlashRepeaterTest, UnknownTypeRunsNoFlashAndBubbleDewWrapperChecksItsType) {
    ScriptedEngine& engine = Script();
    double T = 300.0, P = 100.0, Hv = kEmpty, H = kEmpty, vf = kEmpty;
    double z[] = {0.5, 0.3, 0.2}, y[3] = {0.1, 0.1, 0.8};
    double x0[3];
    double* x[] = {x0};
    double Hl[1], fractions[1];
    int nLiquids = 0;
    EXPECT_EQ(m_flash->PerformFlash(static_cast<FlashRepeater::HFSFlashType>(12), 0, 3, nLiquids, 1, T, P, z,
                                    0.0, y, x, Hv, Hl, H, vf, fractions),
              -12);
    EXPECT_TRUE(engine.specs.empty());

    double Hl2 = 5.0, Hv2 = 6.0;
    double xs[] = {0.5, 0.3, 0.2};
    EXPECT_EQ(m_flash->CalcFlashAndEnthalpies(3, T, P, xs, y, Hl2, Hv2, FlashRepeater::PHFlash), -4);
    EXPECT_EQ(xs[0], 0.5);
    EXPECT_EQ(y[2], 0.8);
    EXPECT_EQ(Hl2, 5.0);
    EXPECT_TRUE(engine.specs.empty());
}

// A dew point returns the bulk liquid, the liquids weighted by their shares;
// a failed one tells the client through message 62, one line a message.
TEST_F(FlashRepeaterTest, DewPointReturnsTheBulkLiquidAndTracesFailures) {
    ScriptedEngine& engine = Script();
    engine.answers.push_back(ScriptedEngine::Result(230.0, 1500.0,
                                                    {{PhaseLabel::Vapour, 1.0, {0.5, 0.3, 0.2}},
                                                     {PhaseLabel::Liquid, 0.0, {0.1, 0.3, 0.6}},
                                                     {PhaseLabel::Liquid, 0.0, {0.3, 0.3, 0.4}}}));
    double T = 230.0, P = 1500.0, Hl = kEmpty, Hv = kEmpty;
    double x[3] = {0.0, 0.0, 0.0}, y[3] = {0.5, 0.3, 0.2};
    const int result = m_flash->CalcFlashAndEnthalpies(3, T, P, x, y, Hl, Hv, FlashRepeater::DewPointFlash);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(engine.specs.size(), 1u);
    EXPECT_EQ(engine.specs[0].vapourFraction, 1.0);
    EXPECT_EQ(engine.feeds[0], (std::vector<double>{0.5, 0.3, 0.2})) << "the vapour is the feed";
    // Both liquids at zero fraction: no share, no bulk liquid beyond zero.
    for (double v : x) EXPECT_EQ(v, 0.0);

    engine.answers.push_back(ScriptedEngine::Result(230.0, 1500.0,
                                                    {{PhaseLabel::Vapour, 0.6, {0.5, 0.3, 0.2}},
                                                     {PhaseLabel::Liquid, 0.3, {0.1, 0.3, 0.6}},
                                                     {PhaseLabel::Liquid, 0.1, {0.3, 0.3, 0.4}}}));
    ASSERT_EQ(m_flash->CalcFlashAndEnthalpies(3, T, P, x, y, Hl, Hv, FlashRepeater::DewPointFlash), 0);
    EXPECT_NEAR(x[0], 0.75 * 0.1 + 0.25 * 0.3, 1e-12);
    EXPECT_NEAR(x[2], 0.75 * 0.6 + 0.25 * 0.4, 1e-12);
    EXPECT_NE(Hl, kEmpty);
    EXPECT_NE(Hv, kEmpty);

    RecordingReceiver client;
    client.Listen(*m_flash, {62});
    engine.answers.push_back(ScriptedEngine::Failure(static_cast<HRESULT>(0x80040678u)));
    double xb[3] = {0.5, 0.3, 0.2};
    EXPECT_EQ(m_flash->CalcFlashAndEnthalpies(3, T, P, xb, y, Hl, Hv, FlashRepeater::BubblePointFlash), -2);
    for (double v : y) EXPECT_EQ(v, kEmpty) << "the bubble point's vapour starts empty";
    ASSERT_EQ(client.heard.size(), 6u) << "error, state, Z, Y and the two liquid slots";
    EXPECT_EQ(client.heard[0].text, "CalcFlashAndEnthalpies: flash type 0 Error -2");
    EXPECT_EQ(client.heard[2].text.rfind("    Z :", 0), 0u);
    EXPECT_EQ(client.heard[5].text.rfind("    X2:", 0), 0u);
    EXPECT_EQ(client.heard[0].data, static_cast<void*>(m_flash.get()));
    m_flash->RemoveNotificationReceiver(&client);
}

TEST_F(FlashRepeaterTest, MessagesGoThroughTheRepeatersSender) {
    RecordingReceiver client;
    client.Listen(*m_flash, {60, 61, 62, 64, 66});
    m_flash->ZtError("e", 1.0);
    m_flash->ZtWarning("w", 1.0);
    m_flash->ZtTrace("t", 1, 1.0);
    m_flash->ZtStatusBar(Text("s"), 1);
    m_flash->ZtUpdate();
    ASSERT_EQ(client.heard.size(), 5u);
    const ChangeWhat kinds[] = {60, 61, 62, 64, 66};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(client.heard[k].what, kinds[k]);
        EXPECT_EQ(client.heard[k].data, static_cast<void*>(m_flash.get()));
    }
    EXPECT_EQ(client.heard[3].text, "s");
    m_flash->RemoveNotificationReceiver(&client);
}

TEST_F(FlashRepeaterTest, StandardLiquidVolumeIsTheLiquidsWhateverThePhase) {
    double x[] = {0.5, 0.3, 0.2};
    const double liquid = m_flash->CalcMajorProperty(250.0, 500.0, x, Liquid1, FenwixEnums::StdLiqVolume);
    ASSERT_NE(liquid, kEmpty);
    EXPECT_EQ(m_flash->CalcMajorProperty(250.0, 500.0, x, Vapour, FenwixEnums::StdLiqVolume), liquid);
}

// A filter without fluid package: no settings and no maximum of phases.
TEST_F(FlashRepeaterTest, RepeaterOfAnUnboundFilterRefusesToFlash) {
    KovrinFluidFilter unbound;
    std::unique_ptr<FlashRepeater> flash(unbound.CreateFlashObject());
    double T = 300.0, P = 100.0, Hl = kEmpty, Hv = kEmpty;
    double x[] = {1.0}, y[] = {1.0};
    EXPECT_EQ(flash->CalcFlashAndEnthalpies(1, T, P, x, y, Hl, Hv, FlashRepeater::BubblePointFlash), -4);
    EXPECT_EQ(flash->PerformFlash(FlashRepeater::ZtPT), -4);
    EXPECT_EQ(flash->GetNumberMaxPhases(), 0u);
    EXPECT_EQ(flash->GetMaxIter(), 0);
    EXPECT_EQ(flash->CalcMajorProperty(300.0, 100.0, x, Vapour, FenwixEnums::Enthalpy), kEmpty);
}

// More liquid estimates than the record has phases for: only m - 1 are used.
TEST_F(FlashRepeaterTest, LiquidEstimatesBeyondTheRecordAreNotWritten) {
    ScriptedEngine& engine = Script();
    engine.answers.push_back(
        ScriptedEngine::Result(200.0, 3000.0, {{PhaseLabel::Liquid, 1.0, {0.5, 0.3, 0.2}}}));
    double T = 200.0, P = 3000.0, Hv = kEmpty, H = kEmpty, vf = 0.0;
    double z[] = {0.5, 0.3, 0.2}, y[] = {0.8, 0.1, 0.1};
    double a[] = {0.5, 0.3, 0.2}, b[] = {0.4, 0.3, 0.3}, c[] = {0.3, 0.3, 0.4}, d[] = {0.2, 0.4, 0.4};
    double* x[] = {a, b, c, d};
    double Hl[4], fractions[] = {0.25, 0.25, 0.25, 0.25};
    int nLiquids = 4;
    EXPECT_EQ(m_flash->PerformFlash(FlashRepeater::PTFlash, 0, 3, nLiquids, 4, T, P, z, 0.0, y, x, Hv, Hl, H,
                                    vf, fractions),
              0);
    EXPECT_EQ(nLiquids, 1);
    EXPECT_EQ(engine.specs.size(), 1u);
}

// ---------------------------------------------------------------------------
// Real flashes of the package's Peng-Robinson models

// The repeater's PT flash is the flash driver's on the same components.
TEST_F(FlashRepeaterTest, RealPTFlashEqualsTheDriversAndPHFlashGivesTheTemperatureBack) {
    const double T0 = 220.0, P0 = 2000.0;
    double T = T0, P = P0, Hv = kEmpty, H = kEmpty, vf = kEmpty;
    double z[] = {0.5, 0.3, 0.2}, y[3];
    double x0[3], x1[3];
    double* x[] = {x0, x1};
    double Hl[2], fractions[2];
    int nLiquids = 0;
    const int r = m_flash->PerformFlash(FlashRepeater::PTFlash, 0, 3, nLiquids, 2, T, P, z, 0.0, y, x, Hv, Hl,
                                        H, vf, fractions);

    // The driver on its own record over the filter's list.
    PropertyInfo state(m_filter->GetComponentList());
    FlashInfo record(&state, 3);
    FlashControl control(m_fp->GetFlashControl());
    FlashManager driver(m_fp->GetPropertyPackage());
    for (int i = 0; i < 3; ++i) record.GetPhase(0)->GetComposition()[i] = z[i];
    record.GetPhase(0)->SetTemperature(T0);
    record.GetPhase(0)->SetPressure(P0);
    ASSERT_EQ(r, 0);
    ASSERT_EQ(driver.Execute(PTFlash, &record, &control), FlashSucceeded);
    ASSERT_EQ(nLiquids, 1);
    ASSERT_GT(vf, 0.0);
    ASSERT_LT(vf, 1.0);
    std::printf("PT flash at %g K, %g kPa: vapour fraction %.12f (driver %.12f)\n", T0, P0, vf,
                record.GetPhaseFraction(Vapour, 0));
    EXPECT_NEAR(record.GetPhaseFraction(Vapour, 0), vf, 1e-10);
    EXPECT_NEAR(record.GetPhaseFraction(Liquid1, 0), (1.0 - vf) * fractions[0], 1e-10);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(record.GetCompositionI(Vapour, i), y[i], 1e-10);
        EXPECT_NEAR(record.GetCompositionI(Liquid1, i), x0[i], 1e-10);
    }
    // The enthalpy returned by the PT flash, flashed at the same pressure.
    double T2 = 300.0, P2 = P0, Hv2 = kEmpty, H2 = H, vf2 = kEmpty;
    int n2 = 0;
    ASSERT_NE(H, kEmpty);
    ASSERT_EQ(m_flash->PerformFlash(FlashRepeater::PHFlash, 0, 3, n2, 2, T2, P2, z, 0.0, y, x, Hv2, Hl, H2,
                                    vf2, fractions),
              0);
    std::printf("PH flash at H = %.6f kJ/kmol: T = %.9f K\n", H, T2);
    EXPECT_NEAR(T2, T0, 1e-6);
    EXPECT_NEAR(vf2, vf, 1e-6);
}
