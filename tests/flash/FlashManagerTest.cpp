// The flash driver against a scripted flash engine behind the stand-in's flash
// manager: checking and normalising the request, choosing and fixing up the
// flash type, the values each type hands over, the status of every failure
// code, the trace file, reading the phases back, the warm start and two
// drivers used alternately.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "HostTest.h"
#include "calvex/Calvex.h"
#include "calvex/FlashControl.h"
#include "calvex/FlashManager.h"
#include "calvex/Phase.h"
#include "calvex/PhaseCollection.h"
#include "calvex/PropertyIds.h"
#include "calvex/PropertyManager.h"
#include "calvex/RealArray.h"
#include "calvex_api/CalvexApi.h"
#include "calvex_api/PhaseCollection.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/COMPropertyMaps.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/MainThread.h"
#include "support/FileBytes.h"

using namespace FenwixEnums;

static_assert(!std::is_copy_constructible_v<FlashManager>, "a driver is never copied");
static_assert(!std::is_copy_assignable_v<FlashManager>, "a driver is never assigned");

namespace {

// Marks a value that is not given. Tests store it in the feed to leave out a temperature or
// pressure, and expect it in the engine's spec wherever the chosen flash type does not hand a
// value over.
constexpr double kEmpty = -32767.0;

// Answers flashes from a script and records what it was asked.
class ScriptedEngine : public calvex::IFlashEngine {
public:
    // The request is recorded before the script is looked at, so specs, feeds and settings grow by
    // one entry per call even when the flash fails. Answers are used first in, first out. With
    // none left the call returns E_FAIL, so a test that only cares about what was asked can run a
    // flash without scripting a result.
    calvex::FlashResult Flash(const calvex::FlashSpec& spec, const std::vector<double>& z,
                              const calvex::EngineSettings& s) override {
        specs.push_back(spec);
        feeds.push_back(z);
        settings.push_back(s);
        if (answers.empty()) return Answer(E_FAIL);
        calvex::FlashResult r = answers.front();
        answers.pop_front();
        return r;
    }
    // Builds a result with only its code set and no phases; the failure tests use it to choose the
    // HRESULT that the driver must translate into a status.
    static calvex::FlashResult Answer(HRESULT hr) {
        calvex::FlashResult r;
        r.hr = hr;
        return r;
    }
    // A result at T, P with phases of (label, fraction, composition).
    static calvex::FlashResult Phases(double T, double P,
                                      std::vector<std::pair<calvex::PhaseLabel, std::vector<double>>> phases,
                                      std::vector<double> fractions) {
        // hr is left at the value a new FlashResult starts with, and the tests count on the driver
        // reading that as success.
        calvex::FlashResult r;
        r.T = T;
        r.P = P;
        // Entry k of fractions belongs to entry k of phases, so fractions needs at least as many
        // entries as phases. Nothing here checks that the fractions or the compositions add up to
        // 1.
        for (size_t k = 0; k < phases.size(); ++k) {
            calvex::FlashPhase p;
            p.label = phases[k].first;
            p.x = phases[k].second;
            p.fraction = fractions[k];
            r.phases.push_back(p);
        }
        return r;
    }
    // Tests append at the back and Flash takes from the front. An answer that no flash consumes
    // stays queued and would be given to the next one, so each scripted answer must be matched by
    // one request that reaches the engine.
    std::deque<calvex::FlashResult> answers;
    std::vector<calvex::FlashSpec> specs;
    std::vector<std::vector<double>> feeds;
    std::vector<calvex::EngineSettings> settings;
};

// Fixture for the tests with scripted answers. It holds one COM reference each to the registry,
// the property manager and the flash manager, and builds a package, the controls, the flash record
// and the driver around them. A test fills record 0 with SetFeed, calls Run, then compares what
// the engine was asked with what the flash record holds.
class FlashDriver : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        calvex::RegisterClasses();
        m_registry = Create<IPropertyEnumerationRegistry>(CLSID_PropertyEnumerationRegistry);
        m_manager = Create<ICalvexPropertyManager>(CLSID_CalvexPropertyManager);
        m_flash = Create<IFlashManager>(CLSID_CalvexFlashManager);
        ASSERT_TRUE(m_registry && m_manager && m_flash);
        SetCOMPropertyEnumerationRegistry(m_registry);
        ASSERT_EQ(m_flash->Initialize(m_manager), S_OK);
        Standin()->SetEngine(m_engine);

        // The package carries the three COM objects to the driver, which receives nothing but the
        // package. They are set here before the driver is built at the end of this method.
        m_package = std::make_unique<PropertyPackage>("com");
        m_package->SetCOMPropertyManager(m_manager);
        m_package->SetCOMFlashMgr(m_flash);
        m_package->SetCOMCalvexEnum(m_registry);

        // The settings: a request's control whose default control writes
        // through to the property manager's flash control.
        IDispatch* flashObject = nullptr;
        // The flash control is reached in steps: the property manager is asked for its flash
        // interface, that gives the flash object, and the flash object is asked for IFlashControl.
        // Each step hands out a counted reference, which is released as soon as it is no longer
        // needed here.
        ICalvexPropertyManagerFlash* face = nullptr;
        ASSERT_EQ(m_manager->QueryInterface(ICalvexPropertyManagerFlash::iid, reinterpret_cast<void**>(&face)), S_OK);
        ASSERT_EQ(face->get_FlashObject(&flashObject), S_OK);
        face->Release();
        IFlashControl* control = nullptr;
        ASSERT_EQ(flashObject->QueryInterface(IFlashControl::iid, reinterpret_cast<void**>(&control)), S_OK);
        flashObject->Release();
        m_defaults = std::make_unique<FlashControl>(static_cast<unsigned char>(1));
        m_defaults->SetCOMFlashControl(control);
        control->Release();
        // Built on a raw pointer to m_defaults, so m_defaults has to outlive it; TearDown destroys
        // the two in that order.
        m_control = std::make_unique<FlashControl>(m_defaults.get());

        m_info = std::make_unique<PropertyInfo>(3);
        // Record 0 is the feed and records 1 to 3 are the phases of the result. The first 3, given
        // to PropertyInfo, matches the three fractions in each feed.
        m_flashInfo = std::make_unique<FlashInfo>(m_info.get(), 3);
        m_driver = std::make_unique<FlashManager>(m_package.get());
        // Drops what set-up itself may have logged, so that the log starts empty for the test
        // body.
        plat::HostLog().Clear();
    }
    // Takes things apart against the order of construction. The driver, the flash record and the
    // request's control were each built on a raw pointer to something destroyed after them, and
    // the fixture's own COM references go once the C++ objects using them are gone.
    void TearDown() override {
        m_driver.reset();
        m_flashInfo.reset();
        m_info.reset();
        m_control.reset();
        m_defaults.reset();
        m_package.reset();
        m_flash->Release();
        m_manager->Release();
        m_registry->Release();
        SetCOMPropertyEnumerationRegistry(nullptr);
        HostTest::TearDown();
    }

    // Returns a reference that the caller owns and must release, or null when creation fails.
    // EXPECT_EQ is used because ASSERT_EQ can only stand in a function returning void; SetUp's
    // ASSERT_TRUE then stops the test on a null pointer.
    template <class I>
    static I* Create(REFCLSID clsid) {
        I* p = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }
    calvex::FlashManager* Standin() const { return static_cast<calvex::FlashManager*>(m_flash); }

    PhaseInfo* Feed() { return m_flashInfo->GetPhase(0); }
    // Writes the fractions exactly as given, without normalising, so tests can feed bad input.
    // Only composition, temperature and pressure are touched: enthalpy, entropy and the phase
    // records keep what an earlier step left, which is why several tests call ResetFlashInfo
    // first.
    void SetFeed(std::vector<double> z, double T, double P) {
        for (size_t i = 0; i < z.size(); ++i) Feed()->GetComposition()[i] = z[i];
        Feed()->SetTemperature(T);
        Feed()->SetPressure(P);
    }
    // Returns the driver's status. Many tests ignore it because they left the script empty and
    // only examine the spec that was recorded.
    QuarnFlashStatus Run(QuarnFlashType type) { return m_driver->Execute(type, m_flashInfo.get(), m_control.get()); }

    std::shared_ptr<ScriptedEngine> m_engine = std::make_shared<ScriptedEngine>();
    IPropertyEnumerationRegistry* m_registry = nullptr;
    ICalvexPropertyManager* m_manager = nullptr;
    IFlashManager* m_flash = nullptr;
    std::unique_ptr<PropertyPackage> m_package;
    std::unique_ptr<FlashControl> m_defaults;
    std::unique_ptr<FlashControl> m_control;
    std::unique_ptr<PropertyInfo> m_info;
    std::unique_ptr<FlashInfo> m_flashInfo;
    std::unique_ptr<FlashManager> m_driver;
};

using calvex::PhaseLabel;

}  // namespace

TEST_F(FlashDriver, FeedIsNormalisedOrRejected) {
    m_engine->answers.push_back(
        ScriptedEngine::Phases(300.0, 500.0, {{PhaseLabel::Liquid, {0.5, 0.0, 0.5}}}, {1.0}));
    // The fractions add up to 4, so each 2.0 must reach the engine as 2.0 / 4 = 0.5.
    SetFeed({2.0, 0.0, 2.0}, 300.0, 500.0);
    EXPECT_EQ(Run(PTFlash), FlashSucceeded);
    ASSERT_EQ(m_engine->feeds.size(), 1u);
    EXPECT_EQ(m_engine->feeds[0], (std::vector<double>{0.5, 0.0, 0.5}));
    // The record itself now holds 0.5. The scripted liquid has the same composition as the
    // normalised feed, so the whole feed is accounted for by one phase.
    EXPECT_EQ(Feed()->GetComposition()[0], 0.5);
    EXPECT_EQ(Feed()->GetState(), PTFlash) << "the feed keeps the type used";

    // A tiny negative fraction is a zero.
    m_engine->answers.push_back(
        ScriptedEngine::Phases(300.0, 500.0, {{PhaseLabel::Liquid, {0.5, 0.0, 0.5}}}, {1.0}));
    // -1e-31 counts as zero, while the -1e-29 in the list of bad feeds below is refused, so the
    // limit for rounding noise lies between these two values.
    SetFeed({1.0, -1e-31, 1.0}, 300.0, 500.0);
    EXPECT_EQ(Run(PTFlash), FlashSucceeded);
    EXPECT_EQ(m_engine->feeds.back()[1], 0.0);

    // A negative fraction, no positive fraction or a NaN rejects the request:
    // status 4, no flash, the phases untouched.
    PhaseInfo* first = m_flashInfo->GetPhase(1);
    // Marks phase 1 with a type and a fraction that a rejected request must leave alone. A driver
    // that cleared the phases before checking the feed would fail here.
    first->SetPhaseType(Vapour);
    first->SetPhaseFraction(0.25);
    // The number of flashes so far. Comparing it after the loop proves that the rejected feeds
    // never reached the engine, which the status alone cannot show, since a failed flash can
    // return FlashPhaseAbsent as well.
    const size_t flashes = m_engine->specs.size();
    const std::vector<std::vector<double>> bad{{1.0, -1e-29, 1.0}, {0.0, 0.0, 0.0}, {1.0, std::numeric_limits<double>::quiet_NaN(), 1.0}};
    for (const auto& z : bad) {
        SetFeed(z, 300.0, 500.0);
        EXPECT_EQ(Run(PTFlash), FlashPhaseAbsent);
        EXPECT_EQ(first->GetPhaseFraction(), 0.25);
        EXPECT_EQ(first->GetPhaseType(), Vapour);
    }
    EXPECT_EQ(m_engine->specs.size(), flashes);
    // No control or no record is rejected too.
    EXPECT_EQ(m_driver->Execute(PTFlash, m_flashInfo.get(), nullptr), FlashPhaseAbsent);
    EXPECT_EQ(m_driver->Execute(PTFlash, nullptr, m_control.get()), FlashPhaseAbsent);
}

// The trace is written only if FLSH_TST.txt already exists in the working directory. The test
// therefore creates it empty, lets six flashes fail, reads the text back, then deletes the file
// and checks that another failure does not create it.
TEST_F(FlashDriver, EveryFailureCodeHasItsStatusAndTheTraceIsAppended) {
    { std::ofstream("FLSH_TST.txt"); }
    const struct {
        HRESULT hr;
        QuarnFlashStatus status;
    } table[] = {{CALVEX_E_FLASHNOTCONVERGED, FlashNotConverged},
                 {CALVEX_E_FLASHOUTOFREACH, FlashOutOfReach},
                 {CALVEX_E_PROPERTYFAILED, FlashPropertyFailed},
                 {CALVEX_E_FLASHPHASEABSENT, FlashPhaseAbsent},
                 {CALVEX_E_FLASHUNSUPPORTED, FlashUnsupported},
                 {E_FAIL, FlashOtherFailure}};
    for (const auto& row : table) {
        // One scripted failure per row, consumed by the Run below it, keeps script and table in
        // step.
        m_engine->answers.push_back(ScriptedEngine::Answer(row.hr));
        SetFeed({0.2, 0.3, 0.5}, 310.0, 800.0);
        EXPECT_EQ(Run(PTFlash), row.status) << std::hex << row.hr;
        // A failed flash leaves the feed as it was.
        EXPECT_EQ(Feed()->GetTemperature(), 310.0);
        EXPECT_EQ(Feed()->GetComposition()[2], 0.5);
    }
    // Read once after the loop. Finding the entries of two different statuses in the same text
    // shows that a later failure adds to the file and does not overwrite it.
    const std::string trace = testsupport::ReadBytes("FLSH_TST.txt");
    EXPECT_NE(trace.find("PT Flash failed (4)"), std::string::npos) << trace;
    EXPECT_NE(trace.find("PT Flash failed (6)"), std::string::npos);
    // The feed is at 310 K and the trace prints Celsius: 310 - 273.15 = 36.85. The match includes
    // the padding, so a change of field width or precision breaks this check too.
    EXPECT_NE(trace.find("T =   36.85000 C"), std::string::npos);
    EXPECT_NE(trace.find("    z:    2.00000000e-01"), std::string::npos);

    // Without the file nothing is written.
    std::remove("FLSH_TST.txt");
    m_engine->answers.push_back(ScriptedEngine::Answer(CALVEX_E_FLASHNOTCONVERGED));
    // No new SetFeed is needed, because the failed flashes above left the feed as it was.
    EXPECT_EQ(Run(PTFlash), FlashNotConverged);
    EXPECT_FALSE(std::ifstream("FLSH_TST.txt").good());
}

TEST_F(FlashDriver, TypeChoiceAndTheValuesEachTypeHandsOver) {
    // Type 0 with P and T: PT.
    SetFeed({0.2, 0.3, 0.5}, 300.0, 500.0);
    // The script is empty throughout this test, so each flash fails with E_FAIL. That is enough
    // here: the type chosen and the spec handed over are settled before the engine answers.
    Run(DefaultFlash);
    EXPECT_EQ(Feed()->GetState(), PTFlash);
    EXPECT_EQ(m_engine->specs.back().T, 300.0);
    EXPECT_EQ(m_engine->specs.back().P, 500.0);
    EXPECT_EQ(m_engine->specs.back().vapourFraction, kEmpty);

    // With a fixed phase fraction as well: PT for a mixture, PV for one component.
    m_flashInfo->SetSpecPhaseType(Vapour);
    m_flashInfo->GetPhase(1)->SetPhaseType(Vapour);
    m_flashInfo->GetPhase(1)->SetPhaseFraction(0.4);
    Run(DefaultFlash);
    EXPECT_EQ(Feed()->GetState(), PTFlash);
    // Only one fraction is above zero, so this feed is a pure component. Along its boiling line
    // temperature and pressure are tied together and cannot tell how much is vapour, so the driver
    // keeps pressure and fraction and leaves the temperature out.
    SetFeed({0.0, 1.0, 0.0}, 300.0, 500.0);
    m_flashInfo->GetPhase(1)->SetPhaseType(Vapour);
    m_flashInfo->GetPhase(1)->SetPhaseFraction(0.4);
    Run(DefaultFlash);
    EXPECT_EQ(Feed()->GetState(), PVFlash);
    EXPECT_EQ(m_engine->specs.back().T, kEmpty);
    EXPECT_EQ(m_engine->specs.back().P, 500.0);
    EXPECT_EQ(m_engine->specs.back().vapourFraction, 0.4);

    // Every specified pair reaches the flash, the entropy and enthalpy types included.
    struct Row {
        QuarnFlashType type;
        // Which of temperature, pressure, enthalpy, entropy and vapour fraction must arrive in the
        // engine's spec for this type.
        bool T, P, H, S, V;
    } rows[] = {{PHFlash, false, true, true, false, false},  {PSFlash, false, true, false, true, false},
                {THFlash, true, false, true, false, false},  {TSFlash, true, false, false, true, false},
                {HVFlash, false, false, true, false, true},  {TVFlash, true, false, false, false, true},
                {SaturationT0Flash, true, false, false, false, true},
                {SaturationT1Flash, true, false, false, false, true}};
    for (const Row& row : rows) {
        // Clears what the previous row left, so that no row can pass on an older row's values.
        m_flashInfo->ResetFlashInfo();
        // Every row gets all five values, whatever its type uses. A value missing from the spec
        // was therefore left out by the driver because of the type, and not because the request
        // lacked it.
        SetFeed({0.2, 0.3, 0.5}, 300.0, 500.0);
        Feed()->PhaseProperty(Enthalpy, -1200.0);
        Feed()->PhaseProperty(Entropy, -35.0);
        m_flashInfo->GetPhase(1)->SetPhaseType(Vapour);
        m_flashInfo->GetPhase(1)->SetPhaseFraction(0.25);
        Run(row.type);
        EXPECT_EQ(Feed()->GetState(), row.type);
        const calvex::FlashSpec& s = m_engine->specs.back();
        EXPECT_EQ(s.T != kEmpty, row.T) << row.type;
        EXPECT_EQ(s.P != kEmpty, row.P) << row.type;
        // Enthalpy and entropy are compared with the exact numbers set above, while temperature,
        // pressure and fraction are only compared with the empty marker.
        EXPECT_EQ(s.H == -1200.0, row.H) << row.type;
        EXPECT_EQ(s.S == -35.0, row.S) << row.type;
        EXPECT_EQ(s.vapourFraction != kEmpty, row.V) << row.type;
        // The phase record holds 0.25, yet these two types set the fraction themselves: 0 for
        // SaturationT0Flash and 1 for SaturationT1Flash.
        if (row.type == SaturationT0Flash || row.type == SaturationT1Flash) {
            EXPECT_EQ(s.vapourFraction, row.type == SaturationT0Flash ? 0.0 : 1.0);
        }
    }
}

TEST_F(FlashDriver, SaturationTypesFixUpToAVapourPhase) {
    // Type 9 with a pressure: a PV flash with the free phase as the vapour at fraction 0.
    SetFeed({0.2, 0.3, 0.5}, kEmpty, 500.0);
    m_flashInfo->SetSpecPhaseType(NoPhaseType);
    Run(BubblePointPFlash);
    EXPECT_EQ(Feed()->GetState(), PVFlash);
    EXPECT_EQ(m_engine->specs.back().vapourFraction, 0.0);
    EXPECT_EQ(m_engine->specs.back().P, 500.0);
    EXPECT_EQ(m_flashInfo->GetSpecPhaseType(), Vapour);

    // Dew point at T: fraction 1 on the vapour-location phase.
    m_flashInfo->ResetFlashInfo();
    // The mirror case: temperature is given and pressure is empty, so the fix-up must end in a TV
    // flash, with fraction 1 because at the dew point everything is vapour.
    SetFeed({0.2, 0.3, 0.5}, 280.0, kEmpty);
    Run(DewPointTFlash);
    EXPECT_EQ(Feed()->GetState(), TVFlash);
    EXPECT_EQ(m_engine->specs.back().vapourFraction, 1.0);

    // No free phase left: the type becomes 0 and only the composition goes out.
    m_flashInfo->ResetFlashInfo();
    // All three phase records are taken by a liquid, so none is free to become the vapour that the
    // fix-up needs.
    for (int i = 1; i <= 3; ++i) {
        m_flashInfo->GetPhase(i)->SetPhaseType(Liquid1);
        m_flashInfo->GetPhase(i)->SetPhaseFraction(1.0 / 3.0);
    }
    SetFeed({0.2, 0.3, 0.5}, kEmpty, 500.0);
    // Scripted because an empty script would answer E_FAIL and give FlashOtherFailure. The status
    // checked below therefore comes from the engine's answer.
    m_engine->answers.push_back(ScriptedEngine::Answer(CALVEX_E_FLASHUNSUPPORTED));
    EXPECT_EQ(Run(BubblePointPFlash), FlashUnsupported);
    EXPECT_EQ(Feed()->GetState(), DefaultFlash);
    // The feed does hold 500, but with type 0 chosen the pressure is not handed over.
    EXPECT_EQ(m_engine->specs.back().P, kEmpty);
}

TEST_F(FlashDriver, PhasesReadBackWithTheirTypes) {
    // A vapour (code 3), a first liquid (4) and a second liquid (7) or an
    // aqueous liquid (5) read back as vapour, liquid 1 and liquid 2 or
    // aqueous; two liquids of code 4, as older results hold them, still read
    // as a first and a second liquid.
    struct Case {
        PhaseLabel second;
        Phases type;
    };
    for (const Case& c : {Case{PhaseLabel::SecondLiquid, Liquid2}, Case{PhaseLabel::Aqueous, Aqueous},
                          Case{PhaseLabel::Liquid, Liquid1}}) {
        SCOPED_TRACE(static_cast<int>(c.second));
        // Only the label of the third phase changes between the cases. The first two stay vapour
        // and liquid, so a difference in the records read back can only come from that label.
        m_engine->answers.push_back(ScriptedEngine::Phases(
            300.0, 1000.0,
            {{PhaseLabel::Vapour, {0.9, 0.1, 0.0}}, {PhaseLabel::Liquid, {0.1, 0.8, 0.1}},
             {c.second, {0.0, 0.0, 1.0}}},
            {0.3, 0.3, 0.4}));
        SetFeed({0.3, 0.3, 0.4}, 300.0, 1000.0);
        ASSERT_EQ(Run(PTFlash), FlashSucceeded);
        EXPECT_EQ(m_flashInfo->GetPhase(1)->GetPhaseType(), Vapour);
        EXPECT_EQ(m_flashInfo->GetPhase(2)->GetPhaseType(), Liquid1);
        EXPECT_EQ(m_flashInfo->GetPhase(3)->GetPhaseType(), c.type);
        EXPECT_EQ(m_flashInfo->GetVapourLocation(), 1);
        // Asking with Liquid1 finds the second liquid in all three cases, whether its record reads
        // Liquid2, Aqueous or Liquid1. The last argument of GetPhaseFraction picks the liquid: 0
        // gives the first at 0.3, 1 the second at 0.4.
        EXPECT_TRUE(m_flashInfo->IsSecondPhasePresent(Liquid1));
        EXPECT_DOUBLE_EQ(m_flashInfo->GetPhaseFraction(Liquid1, 0), 0.3);
        EXPECT_DOUBLE_EQ(m_flashInfo->GetPhaseFraction(Liquid1, 1), 0.4);
        EXPECT_DOUBLE_EQ(m_flashInfo->GetCompositionI(Liquid1, 1), 0.8);
        EXPECT_DOUBLE_EQ(m_flashInfo->GetSecondLiquidCompositionI(Liquid1, 2), 1.0);
        // 0.55 is the plain mean of component 2 in the two liquids, (0.1 + 1.0) / 2, with no
        // weighting by the phase fractions 0.3 and 0.4.
        EXPECT_DOUBLE_EQ(m_flashInfo->GetBulkLiqCompI(2), 0.55);
        EXPECT_EQ(m_flashInfo->GetPhase(2)->GetState(), PhaseInfo::kCalculated);
    }
}

namespace {

// A flash manager that answers every flash with one existing phase of code 7
// (a second liquid).
class Code7Flash : public plat::ComObject<Code7Flash, IFlashManager> {
public:
    HRESULT Initialize(ICalvexPropertyManager*) override { return S_OK; }
    // Writes its result straight into the driver's collection, with no engine or phase labels in
    // between, so the test controls the exact phase code the driver reads.
    HRESULT Flash(IDispatch* collection) override {
        IPhaseCollection* c = nullptr;
        if (collection->QueryInterface(IPhaseCollection::iid, reinterpret_cast<void**>(&c)) != S_OK) return E_FAIL;
        // Overall, At and SetExists belong to the concrete class, hence the cast. The reference
        // from QueryInterface can be released at once because the caller holds its own reference
        // to the collection during the call.
        auto* phases = dynamic_cast<calvex::PhaseCollection*>(c);
        c->Release();
        phases->Overall()->put_Temperature(300.0);
        phases->Overall()->put_Pressure(1000.0);
        calvex::Phase* p = phases->At(0);
        p->put_Temperature(300.0);
        p->put_Pressure(1000.0);
        p->put_PhaseFraction(1.0);
        p->put_PhaseType(7);
        // A new array starts with a reference owned by this method; the Release after
        // SetComposition gives it up.
        calvex::RealArray* x = new calvex::RealArray({0.3, 0.3, 0.4});
        p->SetComposition(x);
        x->Release();
        // The phase counts as part of the result only once it is marked as existing. The other
        // phases are left alone, and the test expects their records to come back inactive.
        p->SetExists(true);
        return S_OK;
    }
};

}  // namespace

// The framework's second-liquid code is a liquid-2 record: the second liquid
// of a result is not lost as a phase of unknown type.
TEST_F(FlashDriver, SecondLiquidCodeReadsBackAsSecondLiquid) {
    auto* fake = new Code7Flash;
    m_package->SetCOMFlashMgr(fake);
    fake->Release();
    // A driver of its own, built after the swap, so that it works with the fake from the start.
    FlashManager driver(m_package.get());
    SetFeed({0.3, 0.3, 0.4}, 300.0, 1000.0);
    ASSERT_EQ(driver.Execute(PTFlash, m_flashInfo.get(), m_control.get()), FlashSucceeded);
    EXPECT_EQ(m_flashInfo->GetPhase(1)->GetPhaseType(), Liquid2);
    // Only one phase came back, so the next record must be switched off with fraction 0 and not
    // keep anything from earlier use.
    EXPECT_EQ(m_flashInfo->GetPhase(2)->GetState(), PhaseInfo::kInactive);
    EXPECT_EQ(m_flashInfo->GetPhase(2)->GetPhaseFraction(), 0.0);
}

// Covers three ways out of Execute: a flash that succeeds, one that fails because the script is
// empty, and a request refused before the engine is called. The last two have a feed temperature
// to start from, so a driver that returned early without restoring the control would leave 300
// behind instead of 423.
TEST_F(FlashDriver, WarmStartIsPutBackOnEveryPath) {
    EXPECT_EQ(m_defaults->GetTInitStatus(), FlashControl::LibraryDefault);
    SetFeed({0.2, 0.3, 0.5}, 300.0, 500.0);
    m_engine->answers.push_back(
        ScriptedEngine::Phases(300.0, 500.0, {{PhaseLabel::Liquid, {0.2, 0.3, 0.5}}}, {1.0}));
    ASSERT_EQ(Run(PTFlash), FlashSucceeded);
    // With no earlier flash there is no feed temperature to start from, so the engine sees the
    // control's own value.
    EXPECT_EQ(m_engine->settings.back().TInit, 423.0);
    EXPECT_EQ(m_driver->LastFeedTemperature(), 300.0);

    // The next flash starts from the last feed temperature; afterwards the
    // control holds its own value and status again.
    SetFeed({0.2, 0.3, 0.5}, 320.0, 500.0);
    Run(PTFlash);
    // 300 is the feed temperature of the previous flash, not the 320 of this one. The engine
    // records its settings during the call, so this shows the temporary value, and the next two
    // checks show that it is gone again.
    EXPECT_EQ(m_engine->settings.back().TInit, 300.0);
    EXPECT_EQ(m_defaults->getTInit(false), 423.0);
    EXPECT_EQ(m_defaults->GetTInitStatus(), FlashControl::LibraryDefault);

    // A rejected request too.
    SetFeed({-1.0, 0.3, 0.5}, 320.0, 500.0);
    EXPECT_EQ(Run(PTFlash), FlashPhaseAbsent);
    EXPECT_EQ(m_defaults->getTInit(false), 423.0);
    EXPECT_EQ(m_defaults->GetTInitStatus(), FlashControl::LibraryDefault);
}

TEST_F(FlashDriver, HomotopyTakesTheLastFeedTemperatureOnlyWhenThereIsOne) {
    // The state word is how the homotopy parameter reaches the flash; the same 0.25 is expected in
    // the spec below.
    m_info->SetStateWord(0.25);
    SetFeed({0.2, 0.3, 0.5}, 350.0, 500.0);
    m_flashInfo->SetSpecPhaseType(Vapour);
    m_flashInfo->GetPhase(1)->SetPhaseType(Vapour);
    m_flashInfo->GetPhase(1)->SetPhaseFraction(0.0);
    Run(HomotopyTsatFlash);
    EXPECT_EQ(m_engine->specs.back().T, 350.0) << "no last feed temperature: the feed's own";
    EXPECT_EQ(m_engine->specs.back().homotopy, 0.25);
    EXPECT_EQ(m_engine->specs.back().vapourFraction, 0.0);
    // The failed flash kept the feed at 350 K, now the last feed temperature.
    Feed()->SetTemperature(200.0);
    m_flashInfo->GetPhase(1)->SetPhaseType(Vapour);
    Run(HomotopyTsatFlash);
    // The feed now says 200 K, but the spec carries the 350 K remembered from the first run, so
    // for this type the last feed temperature wins over the feed's own.
    EXPECT_EQ(m_engine->specs.back().T, 350.0);
}

TEST_F(FlashDriver, TwoDriversUsedAlternatelySetUpAgainOnEverySwitch) {
    // Built on the same package as m_driver, so both drivers work through one flash manager and
    // one property manager. That sharing is why a driver has to set up again after the other has
    // run.
    FlashManager other(m_package.get());
    auto flash = [&](FlashManager& d) {
        m_engine->answers.push_back(
            ScriptedEngine::Phases(300.0, 500.0, {{PhaseLabel::Liquid, {0.2, 0.3, 0.5}}}, {1.0}));
        SetFeed({0.2, 0.3, 0.5}, 300.0, 500.0);
        EXPECT_EQ(d.Execute(PTFlash, m_flashInfo.get(), m_control.get()), FlashSucceeded);
        // The address of the collection last flashed serves as the identity of the driver behind
        // it: the same driver must come back with the same address, the other with a different
        // one.
        return static_cast<const calvex::PhaseCollection*>(Standin()->LastCollection());
    };
    const calvex::PhaseCollection* mine = flash(*m_driver);
    // Options grows with each set-up, so its size after the first flash is the length of one
    // set-up. It stays the same when this driver runs twice in a row and is doubled once the other
    // driver has run in between.
    const size_t setUpOnce = mine->Options().size();
    EXPECT_EQ(flash(*m_driver), mine);
    EXPECT_EQ(mine->Options().size(), setUpOnce) << "no switch: no new set-up";
    const calvex::PhaseCollection* theirs = flash(other);
    EXPECT_NE(theirs, mine);
    EXPECT_EQ(flash(*m_driver), mine);
    EXPECT_EQ(mine->Options().size(), 2 * setUpOnce) << "set up again after the other driver ran";
    EXPECT_EQ(flash(other), theirs);
    // Off the main thread the flash is re-run on it.
    plat::ScopedOffMainThread off;
    EXPECT_EQ(flash(*m_driver), mine);
}

namespace {

// The driver over the stand-in's own engine on the project's Peng-Robinson
// package (databank ids: methane 1, n-hexane 8, water 19).
class FlashDriverOnPengRobinson : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        calvex::RegisterClasses();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_cm = std::make_unique<ComponentManager>(nullptr);
        // The order fixes the component index used in feeds and compositions: 0 is methane, 1 is
        // n-hexane and 2 is water.
        for (int id : {1, 8, 19}) ASSERT_TRUE(m_cm->AddComponent(id, 0)) << id;
        PropertyPackage* pr = m_cm->GetPP(Text("pr"));
        ASSERT_NE(pr, nullptr);
        m_registry = Create<IPropertyEnumerationRegistry>(CLSID_PropertyEnumerationRegistry);
        m_manager = Create<ICalvexPropertyManager>(CLSID_CalvexPropertyManager);
        m_flash = Create<IFlashManager>(CLSID_CalvexFlashManager);
        auto* standin = static_cast<calvex::PropertyManager*>(m_manager);
        standin->SetComponentManager(m_cm.get());
        // The same package serves the vapour and the liquid model, so all phases are described by
        // one equation of state.
        standin->SetPackage(calvex::PropertyManager::VapourModel, pr);
        standin->SetPackage(calvex::PropertyManager::LiquidModel, pr);
        ASSERT_EQ(m_flash->Initialize(m_manager), S_OK);
        m_package = std::make_unique<PropertyPackage>("com");
        m_package->SetCOMPropertyManager(m_manager);
        m_package->SetCOMFlashMgr(m_flash);
        m_package->SetCOMCalvexEnum(m_registry);
        m_info = std::make_unique<PropertyInfo>(m_cm->GetCompList());
        m_flashInfo = std::make_unique<FlashInfo>(m_info.get(), 3);
    }
    void TearDown() override {
        m_flashInfo.reset();
        m_info.reset();
        m_package.reset();
        m_flash->Release();
        m_manager->Release();
        m_registry->Release();
        m_cm.reset();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    template <class I>
    static I* Create(REFCLSID clsid) {
        I* p = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }
    // A PT flash of the feed z through a driver of the package; the phases
    // are read back into m_flashInfo.
    QuarnFlashStatus FlashFeed(const double (&z)[3], double T, double P) {
        // A new driver for each call has no last feed temperature, so the flash starts from the
        // control's own value. The check of TInit against 350 further down depends on this.
        FlashManager driver(m_package.get());
        FlashControl control;
        PhaseInfo* feed = m_flashInfo->GetPhase(0);
        for (int i = 0; i < 3; ++i) feed->GetComposition()[i] = z[i];
        feed->SetTemperature(T);
        feed->SetPressure(P);
        return driver.Execute(PTFlash, m_flashInfo.get(), &control);
    }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<ComponentManager> m_cm;
    IPropertyEnumerationRegistry* m_registry = nullptr;
    ICalvexPropertyManager* m_manager = nullptr;
    IFlashManager* m_flash = nullptr;
    std::unique_ptr<PropertyPackage> m_package;
    std::unique_ptr<PropertyInfo> m_info;
    std::unique_ptr<FlashInfo> m_flashInfo;
};

}  // namespace

TEST_F(FlashDriverOnPengRobinson, MethaneHexaneWaterReadsBackAsOneVapourAndTwoLiquids) {
    const double z[3] = {0.3, 0.3, 0.4};
    ASSERT_EQ(FlashFeed(z, 300.0, 1000.0), FlashSucceeded);
    ASSERT_TRUE(m_flashInfo->IsPhasePresent(Vapour));
    ASSERT_TRUE(m_flashInfo->IsSecondPhasePresent(Liquid1));
    // Fractions near 0.29, 0.31 and 0.40 (reference figures, within 0.03).
    EXPECT_NEAR(m_flashInfo->GetPhaseFraction(Vapour, 0), 0.29, 0.03);
    // Nothing here relies on which liquid is read back first. The two fractions are sorted by size
    // and the water contents compared by their maximum, so the test holds in either order.
    const double l1 = m_flashInfo->GetPhaseFraction(Liquid1, 0);
    const double l2 = m_flashInfo->GetPhaseFraction(Liquid1, 1);
    EXPECT_NEAR(std::min(l1, l2), 0.31, 0.03);
    EXPECT_NEAR(std::max(l1, l2), 0.40, 0.03);
    // One liquid is water above 0.999.
    const double w1 = m_flashInfo->GetCompositionI(Liquid1, 2);
    const double w2 = m_flashInfo->GetSecondLiquidCompositionI(Liquid1, 2);
    EXPECT_GT(std::max(w1, w2), 0.999);
    // Material balance over the three phases read back.
    for (int i = 0; i < 3; ++i) {
        // For each component, phase fraction times mole fraction summed over the three records
        // must give back the feed. The tolerance of 1e-12 is far tighter than the 0.03 on the
        // fractions, because the balance must hold whatever split the flash finds.
        double s = 0.0;
        for (int k = 1; k <= 3; ++k)
            s += m_flashInfo->GetPhase(k)->GetPhaseFraction() * m_flashInfo->GetPhase(k)->GetComposition()[i];
        EXPECT_NEAR(s, z[i], 1e-12);
    }
}

// The flash control's temperature record reaches the engine whole: start,
// bounds, the first step of a search and its tolerance.
TEST_F(FlashDriverOnPengRobinson, TheTemperatureRecordReachesTheEngine) {
    // The record belongs to the property manager, while FlashFeed passes a default FlashControl.
    // The values set here must therefore survive the driver's own handling of the control on the
    // way to the engine.
    calvex::FlashControl* record = static_cast<calvex::PropertyManager*>(m_manager)->GetFlashControl();
    // The numbers are start, lower bound, upper bound, first step and tolerance, in that order.
    // All five differ, so two fields swapped on the way would show up below.
    ASSERT_EQ(record->PutVariable(calvex::FindPropertyId("Temperature"), 350.0, 150.0, 900.0, 25.0, 1e-5),
              S_OK);
    ASSERT_EQ(FlashFeed({1.0 / 3.0, 1.0 / 3.0, 1.0 / 3.0}, 300.0, 1000.0), FlashSucceeded);
    const calvex::EngineSettings& s = static_cast<calvex::FlashManager*>(m_flash)->LastSettings();
    EXPECT_EQ(s.TInit, 350.0);
    EXPECT_EQ(s.TMin, 150.0);
    EXPECT_EQ(s.TMax, 900.0);
    EXPECT_EQ(s.TDelta, 25.0);
    EXPECT_EQ(s.TTolerance, 1e-5);
}
