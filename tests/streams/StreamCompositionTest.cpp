// Compositions in the six display bases, their conversion back to mole
// fractions, the overall flows, and the composition carried over when the
// fluid package's component list changes.
#include "StreamCase.h"

using namespace streamtest;
using namespace FenwixEnums;

namespace {
std::vector<double> Row(const QuarnStream& s, int p, int n) {
    std::vector<double> r;
    for (int i = 0; i < n; ++i) r.push_back(s.DisplayComposition(p, i));
    return r;
}
void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " entry " << i;
}
}  // namespace

TEST_F(StreamCase, DisplayBasesConvertMoleFractions) {
    FluidPackage* fp = Package({kWater, kMethanol});
    // Water-like and ethanol-like constants: MW 18 and 46 kg/kmol, liquid
    // densities 1000 and 800 kg/m3.
    SetConstants(fp, 0, 18.0, 1000.0);
    SetConstants(fp, 1, 46.0, 800.0);
    auto s = Stream(fp);
    SetFeed(*s, {0.5, 0.5});
    s->Specify(VarDescription(Text(":Choice.300")), QuarnStream::MassFractionBasis);
    // w = x MW / sum: 18/64 and 46/64.
    ExpectNear(Row(*s, 0, 2), {0.28125, 0.71875}, 1e-15, "mass fractions");

    s->Specify(VarDescription(Text(":Choice.300")), QuarnStream::LiqVolFractionBasis);
    // v = (x MW / rho) / sum: 0.018 and 0.0575 m3 per kmol of each.
    ExpectNear(Row(*s, 0, 2), {0.018 / 0.0755, 0.0575 / 0.0755}, 1e-15, "liquid volume fractions");

    // Back to mole fractions from the mass basis, through the editing buffer.
    s->Specify(VarDescription(Text(":Choice.300")), QuarnStream::MassFractionBasis);
    s->SetDisplayComposition(0, 0, 0.28125);
    s->SetDisplayComposition(0, 1, 0.71875);
    SetFeed(*s, {kEmpty, kEmpty});
    s->LoadFeedComposition();
    ExpectNear(Feed(*s), {0.5, 0.5}, 1e-15, "mole fractions from mass");

    // A component without molecular weight: its entry is empty, the other
    // is still converted.
    SetConstants(fp, 0, 0.0, 1000.0);
    SetFeed(*s, {0.5, 0.5});
    s->LoadDisplayComposition();
    EXPECT_EQ(s->DisplayComposition(0, 0), kEmpty);
    EXPECT_DOUBLE_EQ(s->DisplayComposition(0, 1), 1.0);
    s->LoadFeedComposition();
    EXPECT_EQ(Feed(*s)[0], kEmpty);
    EXPECT_DOUBLE_EQ(Feed(*s)[1], 1.0);
}

TEST_F(StreamCase, MoleFlowBasisScalesByTheOverallFlow) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    SetFeed(*s, {0.25, 0.75});
    s->Specify(VarDescription(Text(":Choice.300")), QuarnStream::MoleFlowBasis);
    ExpectNear(Row(*s, 0, 2), {kEmpty, kEmpty}, 0.0, "no flow: unknown amounts");
    s->SetFeedMoleFlow(10.0);
    ExpectNear(Row(*s, 0, 2), {2.5, 7.5}, 1e-14, "kmol/h of each");

    // Edited amounts are accepted as they are: the flow becomes their total.
    s->SetDisplayComposition(0, 0, 2.0);
    s->SetDisplayComposition(0, 1, 6.0);
    EXPECT_TRUE(s->Message("AcceptComp"));
    EXPECT_DOUBLE_EQ(s->FeedMoleFlow(), 8.0);
    ExpectNear(Feed(*s), {0.25, 0.75}, 1e-15, "mole fractions of the edit");
    ExpectNear(Row(*s, 0, 2), {2.0, 6.0}, 1e-14, "shown amounts");

    // Reading the editing basis folds the flow basis into its fraction basis.
    EXPECT_EQ(s->Value(VarDescription(Text(":Choice.307"))), 0.0);
    EXPECT_EQ(s->GetBasis(), QuarnStream::MoleFractionBasis);
    EXPECT_EQ(s->TextValue(VarDescription(Text("ExtraData.301"))), "Mole Fraction");
}

TEST_F(StreamCase, FlowsOneGivenTheOthersDerived) {
    FluidPackage* fp = Package({kPropane, kButane, kWater, kMethanol});
    auto s = Stream(fp);
    RecordingStreamDependent d;
    s->AddNotifyObject(&d);
    s->SetFeedMoleFlow(5.0);
    EXPECT_EQ(s->SpecFlag(6), 1);
    EXPECT_EQ(s->SpecFlag(7), 0);
    EXPECT_EQ(s->SpecFlag(8), 0);
    EXPECT_EQ(s->FeedMassFlow(), kEmpty);
    s->SetFeedMassFlow(3.0);  // a calculated flow is not taken
    EXPECT_EQ(s->FeedMassFlow(), kEmpty);
    EXPECT_EQ(d.heard, (std::vector<int>{QuarnStreamDependent::FlowSet}));
    s->SetFeedMoleFlow(kEmpty);
    EXPECT_EQ(s->SpecFlag(7), 1);
    EXPECT_EQ(s->SpecFlag(8), 1);

    // Normalise an empty buffer: equal parts, and in a flow basis the flow 1.
    s->Specify(VarDescription(Text(":Choice.300")), QuarnStream::MassFlowBasis);
    s->EraseComposition();
    EXPECT_TRUE(s->Message("Normalize"));
    ExpectNear(Row(*s, 0, 4), {0.25, 0.25, 0.25, 0.25}, 0.0, "equal parts");
    EXPECT_DOUBLE_EQ(s->FeedMassFlow(), 1.0);
    s->RemoveNotifyObject(&d);
}

TEST_F(StreamCase, MaskKeepsTheMaskedFractions) {
    FluidPackage* fp = Package({kPropane, kButane, kWater});
    auto s = Stream(fp);
    SetFeed(*s, {0.4, 0.3, 0.3});
    double mask[] = {-1.0, 0.3, 0.3};
    s->SetFeedCompositionWithMask(mask);
    ExpectNear(Feed(*s), {0.4, 0.3, 0.3}, 1e-15, "masked feed");
    ExpectNear(Row(*s, 0, 3), {0.4, 0.3, 0.3}, 1e-15, "buffer");

    double halve[] = {-1.0, 0.6, 0.0};
    s->SetFeedCompositionWithMask(halve);
    ExpectNear(Feed(*s), {0.4, 0.6, 0.0}, 1e-15, "masked feed, renormalised");

    // x[0] < 0 clears the buffer only; the feed stays.
    double clear[] = {-1.0, 0.0, 0.0};
    s->SetFeedComposition(clear);
    EXPECT_EQ(s->DisplayComposition(0, 1), kEmpty);
    ExpectNear(Feed(*s), {0.4, 0.6, 0.0}, 1e-15, "feed kept");
}

TEST_F(StreamCase, ComponentListChangesCarryTheCompositionOver) {
    struct Case {
        const char* what;
        std::vector<double> saved;
        int kind, position, n;
        std::vector<double> want;
    };
    const Case cases[] = {
        {"insert at 1, complete", {0.2, 0.3, 0.5}, ComponentList::Added, 1, 4, {0.2, 0.0, 0.3, 0.5}},
        {"insert at 1, incomplete", {0.2, kEmpty, 0.5}, ComponentList::Added, 1, 4, {0.2, kEmpty, kEmpty, 0.5}},
        {"remove 0", {0.2, 0.3, 0.5}, ComponentList::Deleted, 0, 2, {0.3, 0.5}},
        {"no positional change", {0.2, 0.3}, ComponentList::NoChange, 0, 2, {0.2, 0.3}},
    };
    for (const Case& c : cases)
        ExpectNear(QuarnStream::RemapComposition(c.saved, c.kind, c.position, c.n), c.want, 0.0, c.what);

    // Through the package: removing the first of three renormalises the rest.
    FluidPackage* fp = Package({kPropane, kButane, kWater});
    auto s = Stream(fp);
    for (int i = 0; i < 3; ++i) s->SetDisplayComposition(0, i, std::vector<double>{0.2, 0.3, 0.5}[i]);
    ASSERT_TRUE(s->Message("AcceptComp"));
    ASSERT_TRUE(fp->RemoveComponent(kPropane));
    ASSERT_EQ(s->NumberOfComponents(), 2);
    ExpectNear(Feed(*s), {0.375, 0.625}, 1e-15, "after removal");
    // Appending a component to a complete composition gives it 0.
    ASSERT_TRUE(AddComponent(fp, kMethane));
    ExpectNear(Feed(*s), {0.375, 0.625, 0.0}, 1e-15, "after appending");
}

TEST_F(StreamCase, RemovingEveryComponentKeepsTheFeedStateForTheirReturn) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    s->ready = false;  // the state is kept, not solved
    s->Pressure(500.0);
    s->Temperature(300.0);
    s->VapourFraction(0.25);
    s->FeedEnthalpy(-12345.0);
    s->FeedEntropy(-67.0);
    ASSERT_TRUE(fp->RemoveComponent(kPropane));
    ASSERT_TRUE(fp->RemoveComponent(kButane));
    EXPECT_EQ(s->GetFlashInfo(), nullptr);
    ASSERT_NE(s->GetPendingFeed(), nullptr);
    EXPECT_DOUBLE_EQ(s->Pressure(), 500.0);
    EXPECT_DOUBLE_EQ(s->Value(VarDescription(Text(":Temperature.300.0"))), 300.0);
    EXPECT_DOUBLE_EQ(s->Value(VarDescription(Text(":VapourFraction.300.0"))), 0.25);

    ASSERT_TRUE(AddComponent(fp, kPropane));
    ASSERT_TRUE(AddComponent(fp, kButane));
    ASSERT_NE(s->GetFlashInfo(), nullptr);
    EXPECT_EQ(s->GetPendingFeed(), nullptr);
    const PhaseInfo* feed = s->GetFlashInfo()->GetPhase(0);
    EXPECT_DOUBLE_EQ(feed->GetPressure(), 500.0);
    EXPECT_DOUBLE_EQ(feed->GetTemperature(), 300.0);
    EXPECT_DOUBLE_EQ(feed->GetPhaseFraction(), 0.25);
    EXPECT_DOUBLE_EQ(feed->PhaseProperty(Enthalpy), -12345.0);
    EXPECT_DOUBLE_EQ(feed->PhaseProperty(Entropy), -67.0);
}

TEST_F(StreamCase, DependentsAreToldOnceEvenWhenOneLeaves) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto s = Stream(fp);
    RecordingStreamDependent a, b, c;
    a.leaveOnNotice = true;
    for (auto* d : {&a, &b, &c}) s->AddNotifyObject(d);
    s->SetName(Text("feed"));
    EXPECT_EQ(a.heard, (std::vector<int>{QuarnStreamDependent::NameChanged}));
    EXPECT_EQ(b.heard, (std::vector<int>{QuarnStreamDependent::NameChanged}));
    EXPECT_EQ(c.heard, (std::vector<int>{QuarnStreamDependent::NameChanged}));
    EXPECT_EQ(s->NumberOfDependents(), 2);

    // Package changes: the first pass delays, the second tells (code 1 -> 1,
    // code 2 -> 2); code 6 changes nothing at all.
    fp->BroadcastChange(FluidPackageDependent::PropertyPackageChanged, nullptr);
    EXPECT_EQ(b.heard.back(), QuarnStreamDependent::FluidPackageChanged);
    EXPECT_EQ(s->NumberOfDelayed(), 0);
    ASSERT_TRUE(AddComponent(fp, kWater));
    EXPECT_EQ(c.heard.back(), QuarnStreamDependent::ComponentsChanged);
    const size_t before = b.heard.size();
    fp->BroadcastChange(FluidPackageDependent::ComponentNameChanged, nullptr);
    EXPECT_EQ(b.heard.size(), before);
    // Code 4 delays nobody: nothing is told in the second pass.
    fp->BroadcastChange(FluidPackageDependent::MaxPhases, nullptr);
    EXPECT_EQ(b.heard.size(), before);

    s.reset();
    EXPECT_EQ(b.heard.back(), QuarnStreamDependent::StreamDestroyed);
}

TEST_F(StreamCase, InternalStreamIsNotFlashedOnPackageChanges) {
    FluidPackage* fp = Package({kPropane, kButane});
    auto work = Stream(fp, true);
    auto host = Stream(fp, false);
    for (TestStream* s : {work.get(), host.get()}) {
        SetFeed(*s, {0.4, 0.6});
        s->Pressure(500.0);
        s->Temperature(300.0);
    }
    const int workCalls = work->flash.calls, hostCalls = host->flash.calls;
    fp->BroadcastChange(FluidPackageDependent::InteractionParameters, nullptr);
    EXPECT_EQ(work->flash.calls, workCalls);
    EXPECT_FALSE(work->IgnoreFlag());
    EXPECT_EQ(host->flash.calls, hostCalls + 1);
}
