// The material stream's state: flags of the given variables by flash type, the check
// of its data, solving through the flash driver (scripted here), the
// single-phase shortcut, the failed flash and the readers' small-value rules.
#include <type_traits>

#include "../flash/ScriptedFlashControl.h"
#include "StreamCase.h"

using namespace streamtest;
using namespace FenwixEnums;

static_assert(!std::is_copy_constructible_v<StreamCalculation>, "a stream calculation owns its flash record");
static_assert(!std::is_copy_assignable_v<StreamCalculation>, "a stream calculation owns its flash record");

namespace {
// The five state flags: vapour fraction, temperature, pressure, enthalpy, entropy.
std::vector<int> StateFlags(const QuarnStream& s) {
    return {s.SpecFlag(0), s.SpecFlag(1), s.SpecFlag(2), s.SpecFlag(3), s.SpecFlag(4)};
}
}  // namespace

TEST_F(StreamCase, FlashTypeSetsTheSpecificationFlags) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    struct Row {
        int type;
        std::vector<int> flags;  // VF, T, P, H, S
    };
    const Row rows[] = {
        {1, {0, 1, 1, 0, 0}},  {2, {0, 0, 1, 1, 0}},  {3, {0, 0, 1, 0, 1}},  {4, {1, 0, 1, 0, 0}},
        {5, {0, 1, 0, 1, 0}},  {6, {0, 1, 0, 0, 1}},  {7, {1, 1, 0, 0, 0}},  {8, {1, 0, 0, 1, 0}},
        {9, {0, 0, 1, 0, 0}},  {11, {0, 0, 1, 0, 0}}, {15, {0, 0, 1, 0, 0}}, {10, {0, 1, 0, 0, 0}},
        {12, {0, 1, 0, 0, 0}}, {13, {0, 1, 0, 0, 0}}, {14, {0, 1, 0, 0, 0}}, {17, {0, 0, 0, 0, 0}},
    };
    for (const Row& r : rows) {
        s->SetStreamFlashType(static_cast<QuarnFlashType>(r.type), false);
        EXPECT_EQ(StateFlags(*s), r.flags) << "type " << r.type;
        EXPECT_EQ(s->FlashType(), r.type);
    }
    EXPECT_EQ(s->SpecFlag(6), 1) << "the flow flags are not touched";
}

TEST_F(StreamCase, CheckRebuildsFlagsFromWhatIsKnownWhenStateVariablesAreMissing) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    SetFeed(*s, {0.4, 0.6});
    // Type 1 with P and H but no T.
    s->GetFlashInfo()->GetPhase(0)->SetPressure(500.0);
    s->GetFlashInfo()->GetPhase(0)->PhaseProperty(Enthalpy, -1.0e5);
    EXPECT_FALSE(s->Execute(QuarnFlashType::PTFlash));
    EXPECT_EQ(s->Status(), StreamCalculation::Incomplete);
    EXPECT_EQ(s->StatusText(), "UnknownStateVariables");
    EXPECT_EQ(StateFlags(*s), (std::vector<int>{0, 0, 1, 1, 1}));
    EXPECT_EQ(s->flash.calls, 0);

    // Only P: fewer than two known, every flag is given back to the user.
    s->GetFlashInfo()->GetPhase(0)->PhaseProperty(Enthalpy, kEmpty);
    EXPECT_FALSE(s->CheckData(QuarnFlashType::PTFlash));
    EXPECT_EQ(StateFlags(*s), (std::vector<int>{1, 1, 1, 1, 1}));
}

TEST_F(StreamCase, CompositionMustBeCompleteExceptForOneComponent) {
    FluidPackage* binary = Package({kPropane, kButane});
    auto s = Stream(binary);
    SetFeed(*s, {0.4, kEmpty});
    s->Pressure(500.0);
    s->Temperature(300.0);
    EXPECT_EQ(s->StatusText(), "UnknownComposition");
    EXPECT_EQ(s->flash.calls, 0);

    FluidPackage* pure = Package({kPropane});
    auto one = Stream(pure);
    RecordingStreamDependent d;
    one->AddNotifyObject(&d);
    one->Pressure(500.0);
    one->Temperature(300.0);
    EXPECT_DOUBLE_EQ(Feed(*one)[0], 1.0);
    EXPECT_DOUBLE_EQ(one->DisplayComposition(0, 0), 1.0);
    EXPECT_EQ(d.heard, (std::vector<int>{QuarnStreamDependent::CompositionSet}));
    EXPECT_EQ(one->flash.calls, 1);
    EXPECT_EQ(one->flash.types.back(), DefaultFlash) << "type 0: the driver chooses from P and T";
    EXPECT_EQ(one->StatusText(), "SolvedQuarnStream");
    one->RemoveNotifyObject(&d);
}

TEST_F(StreamCase, SolvedStreamCountsPhasesAndShowsTheVapourFraction) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    SetFeed(*s, {0.4, 0.6});
    s->flash.phases = {{Vapour, 0.25, {0.7, 0.3}}, {Liquid1, 0.75, {0.3, 0.7}}};
    s->Pressure(500.0);
    s->Temperature(300.0);
    ASSERT_EQ(s->Status(), StreamCalculation::Solved);
    EXPECT_EQ(s->PhaseCount(), 3);
    EXPECT_EQ(s->LumpedPhaseCount(), 3);
    EXPECT_DOUBLE_EQ(s->VapFraction(), 0.25);
    EXPECT_DOUBLE_EQ(s->DisplayComposition(1, 0), 0.7);
    EXPECT_DOUBLE_EQ(s->DisplayComposition(2, 1), 0.7);
    // What the user did not give was cleared: VF, H, S computed.
    EXPECT_EQ(StateFlags(*s), (std::vector<int>{0, 1, 1, 0, 0}));

    // A given vapour fraction goes to the driver as phase 1, vapour.
    s->SetStreamFlashType(QuarnFlashType::PVFlash, false);
    s->flash.T = 310.0;  // the temperature the flash finds
    s->VapourFraction(0.5);
    EXPECT_EQ(s->flash.calls, 2);
    EXPECT_EQ(s->GetFlashInfo()->GetSpecPhaseType(), Vapour);

    // A setter of a variable the user did not give changes nothing.
    s->Temperature(350.0);
    EXPECT_EQ(s->flash.calls, 2);
    EXPECT_DOUBLE_EQ(s->Temperature(), 310.0) << "the flash's temperature stays";
}

TEST_F(StreamCase, OnePhaseAllowedTakesTheFeedAsThatPhaseWithoutAFlash) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    auto* control = new flashtest::ScriptedFlashControl();
    control->maxPhases = 1;
    s->GetFlashControl()->SetCOMFlashControl(control);
    control->Release();
    s->AllocateNewSpace(FluidPackageDependent::MaxPhases);
    ASSERT_EQ(s->NumberOfPhases(), 1);
    s->SetSinglePhaseType(Liquid1);
    SetFeed(*s, {0.4, 0.6});
    s->Pressure(500.0);
    s->Temperature(300.0);
    EXPECT_EQ(s->flash.calls, 0);
    EXPECT_EQ(s->Status(), StreamCalculation::Solved);
    EXPECT_EQ(s->StatusText(), "SolvedQuarnStream");
    const PhaseInfo* one = s->GetFlashInfo()->GetPhase(1);
    EXPECT_EQ(one->GetPhaseType(), Liquid1);
    EXPECT_DOUBLE_EQ(one->GetPhaseFraction(), 1.0);
    EXPECT_DOUBLE_EQ(one->GetTemperature(), 300.0);
    EXPECT_DOUBLE_EQ(one->GetComposition()[1], 0.6);
    EXPECT_DOUBLE_EQ(s->VapFraction(), 0.0) << "one liquid phase: no vapour";
}

TEST_F(StreamCase, FailedFlashErasesAHostStreamButNotAnInternalOne) {
    FluidPackage* fp = Package({kPropane, kButane});
    for (bool internal : {false, true}) {
        auto s = Stream(fp, internal);
        SetFeed(*s, {0.4, 0.6});
        s->flash.status = FlashNotConverged;
        s->flash.phases = {{Vapour, 0.25, {0.7, 0.3}}, {Liquid1, 0.75, {0.3, 0.7}}};
        s->Pressure(500.0);
        s->Temperature(300.0);
        EXPECT_EQ(s->Status(), StreamCalculation::FlashFailed) << internal;
        EXPECT_EQ(s->StatusText(), "QuarnFlashFailed");
        const double vapour = s->GetFlashInfo()->GetPhase(1)->GetPhaseFraction();
        if (internal) {
            EXPECT_DOUBLE_EQ(vapour, 0.25) << "a work stream keeps what the flash left";
            EXPECT_EQ(s->PhaseCount(), 3);
        } else {
            EXPECT_EQ(vapour, kEmpty);
            EXPECT_EQ(s->PhaseCount(), 1);
        }
        EXPECT_DOUBLE_EQ(s->Pressure(), 500.0) << "the given pressure stays";
    }
}

TEST_F(StreamCase, SmallFractionsAndEntropiesReadAsZero) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    SetFeed(*s, {0.4, 0.6});
    s->flash.phases = {{Vapour, 1e-9, {0.7, 0.3}}, {Liquid1, 1.0 - 1e-9, {0.4, 0.6}}};
    s->Pressure(500.0);
    s->Temperature(300.0);
    EXPECT_EQ(s->PhaseMoleFraction(1), 0.0);
    EXPECT_DOUBLE_EQ(s->StreamCalculation::PhaseMoleFraction(1), 1e-9);
    s->GetFlashInfo()->GetPhase(1)->PhaseProperty(Entropy, -5e-9);
    EXPECT_EQ(s->PhaseMoleEntropy(1), 0.0);
    EXPECT_EQ(s->PhaseMoleFraction(9), kEmpty) << "outside the phase records";
}

TEST_F(StreamCase, IgnoredStreamIsNotFlashed) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    SetFeed(*s, {0.4, 0.6});
    s->DoIgnoreMe(true);
    s->Pressure(500.0);
    s->Temperature(300.0);
    EXPECT_EQ(s->flash.calls, 0);
    EXPECT_TRUE(s->Execute(DefaultFlash));
    EXPECT_TRUE(s->ExecuteFlash(QuarnFlashType::PTFlash, false));
    EXPECT_EQ(s->flash.calls, 0);
}

TEST_F(StreamCase, ValidFluidPackageNamesWhatIsMissing) {
    auto none = std::make_unique<TestStream>();
    EXPECT_FALSE(none->ValidFluidPackage());
    EXPECT_EQ(none->StatusText(), "NoFluidPackage");

    FluidPackage* empty = Package({});
    auto s = Stream(empty);
    EXPECT_FALSE(s->ValidFluidPackage());
    EXPECT_EQ(s->StatusText(), "NoComponentsInFluidPackage");
    s->ready = false;
    EXPECT_FALSE(s->ValidFluidPackage());
    EXPECT_EQ(s->StatusText(), "NoPropertyPackageInFluidPackage");
    // A real package without models has no property package.
    auto plain = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, false, false);
    plain->SetFluidPackage(Package({kPropane}), 1);
    plain->Pressure(100.0);
    EXPECT_EQ(plain->StatusText(), "NoPropertyPackageInFluidPackage");
    EXPECT_EQ(plain->Status(), StreamCalculation::Incomplete);
}

TEST_F(StreamCase, EveryFlashTypeChecksItsPair) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    SetFeed(*s, {0.4, 0.6});
    // The pair each type needs, as (VF, T, P, H, S) values; a type passes
    // with its pair and fails without its first member.
    struct Row {
        int type;
        std::vector<double> given;
    };
    const Row rows[] = {
        {1, {kEmpty, 300, 500, kEmpty, kEmpty}},  {2, {kEmpty, kEmpty, 500, -1e5, kEmpty}},
        {3, {kEmpty, kEmpty, 500, kEmpty, -80}},  {4, {0.5, kEmpty, 500, kEmpty, kEmpty}},
        {5, {kEmpty, 300, kEmpty, -1e5, kEmpty}}, {6, {kEmpty, 300, kEmpty, kEmpty, -80}},
        {7, {0.5, 300, kEmpty, kEmpty, kEmpty}},  {8, {0.5, kEmpty, kEmpty, -1e5, kEmpty}},
        {9, {kEmpty, kEmpty, 500, kEmpty, kEmpty}}, {15, {kEmpty, kEmpty, 500, kEmpty, kEmpty}},
        {10, {kEmpty, 300, kEmpty, kEmpty, kEmpty}},
    };
    auto put = [&](const std::vector<double>& v) {
        PhaseInfo* feed = s->GetFlashInfo()->GetPhase(0);
        feed->SetPhaseFraction(v[0]);
        feed->SetTemperature(v[1]);
        feed->SetPressure(v[2]);
        feed->PhaseProperty(Enthalpy, v[3]);
        feed->PhaseProperty(Entropy, v[4]);
    };
    for (const Row& r : rows) {
        put(r.given);
        EXPECT_TRUE(s->CheckData(static_cast<QuarnFlashType>(r.type))) << "type " << r.type;
        std::vector<double> partial = r.given;
        for (double& v : partial)
            if (v != kEmpty) {
                v = kEmpty;
                break;
            }
        put(partial);
        EXPECT_FALSE(s->CheckData(static_cast<QuarnFlashType>(r.type))) << "type " << r.type << " without its pair";
    }
    put({kEmpty, 300, kEmpty, kEmpty, kEmpty});
    EXPECT_FALSE(s->CheckData(static_cast<QuarnFlashType>(16))) << "no such type";
}
