// The fluid filter as its client sees it: binding a fluid package, switching
// components, following the package's component changes by component,
// status, sub-lists for flash objects, copies, the model name in the
// flowsheet simulator's spelling, and the two record forms.
#include <cstddef>
#include <memory>
#include <type_traits>

#include "FluidFilterCase.h"
#include "bramcore/EngineeringManager.h"
#include "bramcore/IQuarnBinaryFile.h"
#include "diagrams/FlashRepeater.h"
#include "nexum/BinaryFile.h"
#include "nexum/Document.h"
#include "support/SavedBuild.h"

using namespace fftest;
using testsupport::SavedBuild;

namespace {

// The client compiled against the interface finds NewComponents in the slot
// after LightHypoNBP and RemoveInsight as the first operation the filter
// adds; both are fixed in the one header.
static_assert(std::is_abstract_v<IFluidFilter>, "the interface is abstract");
static_assert(std::is_base_of_v<IFluidFilter, KovrinFluidFilter>, "the filter implements the interface");

class FluidFilterTest : public FluidFilterCase {};

}  // namespace

TEST_F(FluidFilterTest, BindingSwitchesEveryComponentInOnceAndTellsTheClient) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane, kButane});
    ASSERT_NE(fp, nullptr);
    KovrinFluidFilter filter;
    EXPECT_EQ(filter.Status(), 7) << "unbound";
    EXPECT_EQ(filter.GetFluidFilterType(), "PlenarsFluidFilter");
    EXPECT_EQ(filter.GetObjectType(), 602);
    RecordingReceiver client;
    client.Listen(filter, {43, 54});

    filter.SetFluidPackage(fp, 0);
    ASSERT_EQ(client.heard.size(), 1u);
    EXPECT_EQ(client.heard[0].what, 43);
    EXPECT_EQ(client.heard[0].text, "FluidFilter");
    EXPECT_EQ(client.heard[0].data, static_cast<void*>(&filter));
    EXPECT_TRUE(filter.IsFluidPackageSet());
    EXPECT_EQ(filter.GetFluidPackageName(), fp->GetName());
    EXPECT_EQ(filter.GetTotalNumberOfComponents(), 4u);
    EXPECT_EQ(Ids(filter), (std::vector<int>{1, 2, 3, 5}));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(filter.IsComponentFiltered(i)) << i;
    EXPECT_FALSE(filter.IsComponentFiltered(4));
    EXPECT_EQ(filter.ComponentName(1), fp->CompList()->operator[](1)->GetComponent()->GetName());
    EXPECT_EQ(filter.ComponentName(4), "");
    EXPECT_EQ(filter.BasicProperty(4, FenwixEnums::MolecularWeight), -32767.0);

    // The same package again: nothing happens.
    filter.FilterComponent(2, 0, 1);
    filter.SetFluidPackage(fp, 0);
    EXPECT_EQ(client.heard.size(), 1u);
    EXPECT_FALSE(filter.IsComponentFiltered(2)) << "the flags stay";
    filter.RemoveNotificationReceiver(&client);
}

TEST_F(FluidFilterTest, FlagOperationsRebuildTheListAndTellTheClient) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane, kButane});
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    RecordingReceiver client;
    client.Listen(filter, {54});

    filter.FilterComponent(1, 0, 0);
    EXPECT_EQ(Ids(filter), (std::vector<int>{1, 3, 5}));
    filter.FilterComponent(1, 0, 0);  // no change: no message
    filter.FilterComponent(9, 0, 0);  // outside the package
    filter.FilterComponent(3, 0, 1);  // quiet
    EXPECT_EQ(Ids(filter), (std::vector<int>{1, 3}));
    EXPECT_EQ(client.heard.size(), 1u);

    filter.InvertAllComponents();
    EXPECT_EQ(Ids(filter), (std::vector<int>{2, 5}));
    filter.SetAllComponents(1);
    EXPECT_EQ(Ids(filter), (std::vector<int>{1, 2, 3, 5}));
    ASSERT_EQ(client.heard.size(), 3u);
    for (const Heard& h : client.heard) {
        EXPECT_EQ(h.what, 54);
        EXPECT_EQ(h.text, "FluidFilter");
    }
    filter.RemoveNotificationReceiver(&client);
}

// Each flag follows its component when the package's components change: a
// new component starts filtered out, a removed one takes its flag along and
// the later flags stay on their own components.
TEST_F(FluidFilterTest, FlagsFollowTheirComponentsThroughAddAndRemove) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane, kButane});
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    filter.FilterComponent(2, 0, 1);  // propane out: flags {1, 1, 0, 1}
    RecordingReceiver client;
    client.Listen(filter, {54});

    ASSERT_TRUE(Add(fp, kHexane));
    ASSERT_EQ(filter.GetTotalNumberOfComponents(), 5u);
    EXPECT_FALSE(filter.IsComponentFiltered(4)) << "a new component starts out";
    EXPECT_EQ(Ids(filter), (std::vector<int>{1, 2, 5}));
    // Passed on as often as the package announces it.
    ASSERT_FALSE(client.heard.empty());
    for (const Heard& h : client.heard) {
        EXPECT_EQ(h.what, 54);
        EXPECT_EQ(h.data, static_cast<void*>(&filter));
    }

    // Removing the second of four: the third stays out, the fourth in.
    ASSERT_TRUE(fp->RemoveComponent(kHexane));
    ASSERT_TRUE(fp->RemoveComponent(kEthane));
    ASSERT_EQ(filter.GetTotalNumberOfComponents(), 3u);
    EXPECT_TRUE(filter.IsComponentFiltered(0));
    EXPECT_FALSE(filter.IsComponentFiltered(1)) << "propane keeps its flag";
    EXPECT_TRUE(filter.IsComponentFiltered(2)) << "n-butane keeps its flag";
    EXPECT_EQ(Ids(filter), (std::vector<int>{1, 5}));
    filter.RemoveNotificationReceiver(&client);
}

TEST_F(FluidFilterTest, StatusCountsWhatIsMissing) {
    FluidPackage* fp = Package({kMethane, kEthane});
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    filter.FilterComponent(1, 0, 1);
    EXPECT_FALSE(filter.IsPropertyPackageSet());
    EXPECT_EQ(filter.Status(), 6) << "no property package (4), one component in (2)";
    filter.SetAllComponents(1);
    EXPECT_EQ(filter.Status(), 4);
    // Without package every answer is the neutral one.
    KovrinFluidFilter unbound;
    EXPECT_EQ(unbound.GetNumberOfComponents(), 0u);
    EXPECT_EQ(unbound.GetFlashMaxPhases(), -32767);
    EXPECT_EQ(unbound.GetModelName(), "");
    EXPECT_EQ(unbound.FluidPackageComponentName(0), "");
    EXPECT_EQ(unbound.GetPropertyPackage(), nullptr);
    EXPECT_EQ(unbound.GetFlashControl(), nullptr);
    EXPECT_EQ(filter.GetFlashMaxPhases(), 3) << "the library default without a framework flash control";
}

TEST_F(FluidFilterTest, MarksChooseTheComponentsOfAFlashObject) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane});
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    double marks[] = {1.0, 0.0, 0.5};
    std::unique_ptr<FlashRepeater> flash(filter.CreateFlashObject(3, marks));
    ASSERT_NE(flash, nullptr);
    ComponentList* all = filter.GetComponentList();
    ASSERT_EQ(all->NumberOfDescendants(), 1);
    EXPECT_EQ(Ids(all->GetDescendant(0)), (std::vector<int>{1, 3})) << "first and third kept";
    // The flash is over those two: a third feed fraction does not exist.
    flash->SetFeedFracI(1, 0.25);
    flash->SetFeedFracI(2, 0.75);
    EXPECT_EQ(flash->GetFeedFracI(1), 0.25);
    EXPECT_EQ(flash->GetFeedFracI(2), -32767.0);
    flash.reset();
    // The next flash object replaces the sub-list.
    flash.reset(filter.CreateFlashObject());
    EXPECT_EQ(all->NumberOfDescendants(), 0);
}

// A copy owns its flags and lists: both can change and die on their own.
TEST_F(FluidFilterTest, CopiesShareNothingTheyFree) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane});
    auto source = std::make_unique<KovrinFluidFilter>();
    source->SetFluidPackage(fp, 0);
    KovrinFluidFilter copy(*source);
    EXPECT_NE(copy.GetComponentList(), source->GetComponentList());
    EXPECT_EQ(Ids(copy), (std::vector<int>{1, 2, 3}));
    copy.FilterComponent(0, 0, 1);
    EXPECT_TRUE(source->IsComponentFiltered(0));
    KovrinFluidFilter viaInterface(static_cast<IFluidFilter*>(source.get()));
    EXPECT_EQ(viaInterface.GetFilterFluidPackage(), fp);
    source.reset();
    EXPECT_EQ(Ids(copy), (std::vector<int>{2, 3}));
    KovrinFluidFilter assigned;
    assigned = copy;
    EXPECT_EQ(Ids(assigned), (std::vector<int>{2, 3}));
    // Both still hear the package.
    ASSERT_TRUE(Add(fp, kButane));
    EXPECT_EQ(copy.GetTotalNumberOfComponents(), 4u);
    EXPECT_EQ(viaInterface.GetTotalNumberOfComponents(), 4u);
}

// A package that dies takes the filter's lists with it; the name stays.
TEST_F(FluidFilterTest, DyingPackageLeavesAnUnboundFilter) {
    FluidPackage* fp = Package({kMethane, kEthane});
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    const Text name = fp->GetName();
    std::unique_ptr<FlashRepeater> flash(filter.CreateFlashObject(2, nullptr));
    flash.reset();
    m_fpm.reset();
    EXPECT_FALSE(filter.IsFluidPackageSet());
    EXPECT_EQ(filter.Status(), 7);
    EXPECT_EQ(filter.GetNumberOfComponents(), 0u);
    EXPECT_EQ(filter.ComponentName(0), "");
    EXPECT_EQ(filter.GetFluidPackageName(), name);
}

TEST_F(FluidFilterTest, ModelNameInTheFlowsheetSimulatorsSpelling) {
    const struct {
        const char* model;
        const char* expected;
    } rows[] = {
        {"NRTL-Peng-Robinson", "NRTL"},
        {"Chien-Null-Ideal Gas", "CNull"},
        {"General NRTL-Ideal Gas", "GenNRTL"},
        {"van Laar-Zudkevitch-Joffee", "VanLaar"},
        {"Wilson-Zudkevitch-Joffe", "Wilson"},
        {"Braun K10-Ideal Gas", "BraunK10"},
        {"Chien-Null-Redlich-Kwong", "CNull"},
        {"UNIQUAC-Kabadi-Danner", "UNIQUAC"},
        {"Grayson-Streed-Redlich-Kwong", "Grayson-Streed"},
        {"Grayson-Streed-Ideal Gas", "Grayson-Streed"},
        {"Grayson-Streed", "Grayson-Streed"},
        {"Chien-Null", "CNull"},
        {"NRTL", "NRTL"},
        {"van Laar", "VanLaar"},
        {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(KovrinFluidFilter::TarvoModelName(r.model), r.expected) << r.model;

    // A package whose models are chosen through its set-up.
    FluidPackage* fp = Package({kMethane, kEthane}, "Peng-Robinson", "NRTL");
    KovrinFluidFilter filter;
    EXPECT_EQ(filter.GetTarvoModelName(), "") << "no package";
    filter.SetFluidPackage(fp, 0);
    EXPECT_EQ(filter.GetModelName(), "NRTL-Peng-Robinson");
    EXPECT_EQ(filter.GetTarvoModelName(), "NRTL");
    EXPECT_TRUE(filter.IsPropertyPackageSet());
    EXPECT_EQ(filter.Status(), 0);
    EXPECT_EQ(filter.FluidPackageComponentName(1), "") << "the package's names are not listed yet";
    fp->RebuildSelectedComps();
    ASSERT_NE(fp->CompNames()->operator[](1), nullptr);
    EXPECT_EQ(filter.FluidPackageComponentName(1), fp->CompNames()->operator[](1)->GetName());
    EXPECT_FALSE(filter.FluidPackageComponentName(1).IsEmpty());
    EXPECT_EQ(filter.FluidPackageComponentName(2), "");
}

// The record: version, count, package name and flags; the package is bound
// again by the client with the recalled flags kept.
TEST_F(FluidFilterTest, RecordRoundTripsInBothFormsAndTheFlagsBindAgain) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane});
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    filter.FilterComponent(1, 0, 1);

    BinaryFile file{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(filter.Store(file));
    {
        IQuarnBinaryFile qfile(file);
        ASSERT_TRUE(filter.Store(&qfile));
    }
    ASSERT_TRUE(file.SeekTo(0));
    KovrinFluidFilter back, backQ;
    ASSERT_TRUE(back.Recall(file));
    {
        IQuarnBinaryFile qfile(file);
        ASSERT_TRUE(backQ.Recall(&qfile));
    }
    EXPECT_TRUE(file.AtEnd());
    for (KovrinFluidFilter* f : {&back, &backQ}) {
        EXPECT_EQ(f->GetFluidPackageName(), fp->GetName());
        EXPECT_FALSE(f->IsFluidPackageSet());
        f->SetFluidPackage(fp, 1);
        EXPECT_EQ(Ids(*f), (std::vector<int>{1, 3})) << "the recalled flags are kept";
    }

    // Cases before build 3620 hold the record without its version.
    SavedBuild old(3619);
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(file.WriteInt(3) && file.WriteByte(1) && file.WriteText("FP-1") && file.WriteByte(1));
    for (int f : {0, 1, 1}) ASSERT_TRUE(file.WriteByte(f));
    ASSERT_TRUE(file.SeekTo(0));
    KovrinFluidFilter oldCase;
    ASSERT_TRUE(oldCase.Recall(file));
    EXPECT_EQ(oldCase.GetFluidPackageName(), "FP-1");
    oldCase.SetFluidPackage(fp, 1);
    EXPECT_EQ(Ids(oldCase), (std::vector<int>{2, 3}));
}

TEST_F(FluidFilterTest, RecordWithoutFlagsOrCutShortLeavesNoFlags) {
    BinaryFile file{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(file.WriteInt(1) && file.WriteInt(4) && file.WriteByte(0) && file.WriteByte(0));
    ASSERT_TRUE(file.SeekTo(0));
    KovrinFluidFilter filter;
    filter.SetFilterComponent(0, 1, 4);
    ASSERT_TRUE(filter.Recall(file));
    FluidPackage* fp = Package({kMethane, kEthane, kPropane, kButane});
    filter.SetFluidPackage(fp, 1);
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(filter.IsComponentFiltered(i)) << i;
    EXPECT_EQ(filter.GetNumberOfComponents(), 0u);

    // A flag block cut short fails and leaves no flags; a count beyond the
    // record is refused before anything is read.
    for (int count : {4, 1000000}) {
        ASSERT_TRUE(file.OpenInMemory());
        ASSERT_TRUE(file.WriteInt(1) && file.WriteInt(count) && file.WriteByte(0) && file.WriteByte(1));
        ASSERT_TRUE(file.WriteByte(1) && file.WriteByte(1));
        ASSERT_TRUE(file.SeekTo(0));
        KovrinFluidFilter cut;
        cut.SetFilterComponent(0, 1, 2);
        EXPECT_FALSE(cut.Recall(file)) << count;
        cut.SetFluidPackage(fp, 1);
        EXPECT_FALSE(cut.IsComponentFiltered(0)) << count;
    }
}

// Flags filled before binding: new ones are zero and an index outside them
// is ignored.
TEST_F(FluidFilterTest, FlagsFilledBeforeBindingStartOut) {
    KovrinFluidFilter filter;
    filter.SetFilterComponent(2, 1, 3);
    filter.SetFilterComponent(7, 1, 3);
    filter.SetFilterComponent(-1, 1, 3);
    FluidPackage* fp = Package({kMethane, kEthane, kPropane});
    filter.SetFluidPackage(fp, 1);
    EXPECT_EQ(Ids(filter), (std::vector<int>{3}));
}

// The client's engineering manager stores the filter with its case and
// creates it again by its type when the case is read.
TEST_F(FluidFilterTest, EngineeringManagerRecreatesTheFilterFromItsCase) {
    FluidPackage* fp = Package({kMethane, kEthane, kPropane});
    EngineeringManager manager(nullptr);
    IQuarnBaseObject* obj = manager.CreateObject(602, "filter");
    ASSERT_NE(obj, nullptr);
    auto* filter = dynamic_cast<KovrinFluidFilter*>(obj);
    ASSERT_NE(filter, nullptr);
    filter->SetFluidPackage(fp, 0);
    filter->FilterComponent(0, 0, 1);
    void* none = &manager;
    EXPECT_EQ(filter->QueryInterface(1, &none), 2);
    EXPECT_EQ(none, nullptr);

    BinaryFile file{"", "case", BinaryFile::Tagged};
    ASSERT_TRUE(file.OpenInMemory());
    ASSERT_TRUE(manager.StoreClassData(file));
    ASSERT_TRUE(file.SeekTo(0));
    EngineeringManager again(nullptr);
    ASSERT_TRUE(again.RecallClassData(file));
    ASSERT_EQ(again.NumberOfObjects(), 1);
    auto* back = dynamic_cast<KovrinFluidFilter*>(again.Object(0));
    ASSERT_NE(back, nullptr);
    back->SetFluidPackage(fp, 1);
    EXPECT_EQ(Ids(*back), (std::vector<int>{2, 3}));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}
