// Nothing stored is lost: every record the library stores, written, read
// back and written again, gives the same bytes. A reader that skips or
// misreads a field of its writer shows here as a difference.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "HostTest.h"
#include "components/CompName.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/ComponentStore.h"
#include "components/EquationProperty.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPDataBase.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "databases/IPManager.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackageInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

using namespace FenwixEnums;

namespace {

using Writer = std::function<bool(BinaryFile&)>;
using Reader = std::function<bool(BinaryFile&)>;

// Runs write on an empty in-memory file and returns the bytes it produced. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value, so after a failed write the
// caller still gets whatever was written.
std::string Written(const Writer& write, BinaryFile::Encoding enc) {
    BinaryFile f("", "record", enc);
    EXPECT_TRUE(f.OpenInMemory());
    EXPECT_TRUE(write(f));
    return f.MemoryContents();
}

// Reads bytes with read and says whether every byte was taken.
void ReadAll(const std::string& bytes, const Reader& read, BinaryFile::Encoding enc) {
    BinaryFile f("", "record", enc);
    // A failed ASSERT leaves only this helper. The calling test goes on to write the object back
    // and compare, so one bad read can give several failures.
    ASSERT_TRUE(f.OpenInMemory(bytes));
    ASSERT_TRUE(read(f));
    // Comparing rewritten bytes alone could miss a reader that stops early when the skipped fields
    // hold their defaults; the end offset shows it.
    EXPECT_EQ(f.CurOffset(), static_cast<int32_t>(bytes.size())) << "the reader left bytes of its record";
}

// A component with a value in every item the records carry.
void Fill(ComponentInfo& c, long id) {
    c.SetToEmpty();
    c.IdPut(id);
    c.NamePut(0, Text("Pseudo 1*"));
    c.NamePut(1, Text("Cut A*"));
    // Thirds have no exact binary form, so a value that loses digits on the way comes back
    // different. The scale runs from 1e-3 to 1e3 and the status from 1 to 10: i = 0 gives 0.000333
    // with status 1, i = 9 gives 0.333 with status 10, and i = 10 starts again at status 1.
    for (int i = 0; i < TIndCount; ++i)
        c.BasicPut(static_cast<TInd>(i), (i + 1) / 3.0 * std::pow(10.0, i % 7 - 3),
                   static_cast<PropertyStatus>(1 + i % 10));
    // Set after the loop so that this value stands, with a status of its own.
    c.BasicPut(ChaoSeaderMolarVolume, -32767.0, static_cast<PropertyStatus>(3));
    // The 6 passed to Define is the length of this array. The zero in the middle is a coefficient
    // like the others and must keep its place.
    const double vp[6] = {73.649, -7258.2, 0.0, -7.3037, 4.1653e-6, 2.0};
    c.GetEqObject(VapourPressure)
        ->Define(Anto3, Xvar, LnX, ExtrapMethodLinear, ExtrapMethodAntoine, 6, 1.0, 1.0, 273.16, 647.1, vp);
    // -32767.0 marks a coefficient as not known; the databank test checks that it is still there
    // after reading.
    const double unknown[3] = {-32767.0, -32767.0, -32767.0};
    c.GetEqObject(LiquidViscosity)
        ->Define(Poly1, Xvar, Xvar, ExtrapMethodNone, ExtrapMethodNone, 3, 1.0, 1.0, 200.0, 500.0, unknown);
    c.FormulaPut(Text("C7H16"));
    c.CASNPut(Text("142-82-5"));
    c.DIPPRPut(1234);
    c.PPDSPut(77);
    c.TagNumberPut(9);
    c.FamilyPut(static_cast<ChemicalFamily>(3));
    c.SubFamilyPut(4);
    // The count comes first, then the entries 0 and 1 that it makes room for; the two fractions
    // add up to 1. The UNIFAC groups below follow the same order.
    c.CreateSubComponent(2);
    c.SetSubId(0, 11);
    c.SetSubComposition(0, 0.3);
    c.SetSubId(1, 12);
    c.SetSubComposition(1, 0.7);
    c.DataBaseTracer(Text("user.txt"));
    c.CreateUnifacGroups(2);
    c.SetNumberGroup(0, 1);
    c.SetAtomicGroup(0, 1);
    c.SetNumberGroup(1, 2);
    c.SetAtomicGroup(1, 14);
    c.SetHenry(1);
    // Needs more than 16 bits: a field cut to 16 bits would come back as 0x4567.
    c.AvailabilityPut(0x1234567);
    c.PutDromiMenuPosition(12);
    // The line break belongs to the text, so a reader that ends a text at a newline loses the
    // second half.
    c.PutNotes(Text("line one\nline two"));
    c.SetFinished(1);
    c.SetFixCoeffFlag(2, 1);
}

// Makes a component through the constructor that takes an ObjectInstanceInfo, with its type set
// beforehand; the contents come from RecallClassData afterwards.
std::unique_ptr<ComponentInfo> ForRecall() {
    ObjectInstanceInfo info;
    info.type = QnPureCompObject;
    return std::make_unique<ComponentInfo>(info);
}

// The database hierarchy is static and outlives a test, so it is cleared on both sides of each
// one. Otherwise the files named in ComponentDatabaseManagerRecord would carry over into later
// tests.
class RoundTrip : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
    }
    void TearDown() override {
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
};

}  // namespace

TEST_F(RoundTrip, ComponentCaseRecord) {
    ComponentInfo source(nullptr, Text());
    Fill(source, 10042);
    const auto enc = BinaryFile::Tagged;
    const std::string once = Written([&](BinaryFile& f) { return source.StoreClassData(f); }, enc);
    auto back = ForRecall();
    // The version is an argument of the recall, so it has to be the one whose layout
    // StoreClassData writes.
    ReadAll(
        once, [&](BinaryFile& f) { return back->RecallClassData(f, plat::kComponentCaseVersion); }, enc);
    EXPECT_EQ(Written([&](BinaryFile& f) { return back->StoreClassData(f); }, enc), once);
}

// Uses Store and Recall, a second pair of methods beside the case record's, with raw encoding and
// no version argument.
TEST_F(RoundTrip, ComponentDatabankRecord) {
    ComponentInfo source(nullptr, Text());
    Fill(source, 4711);
    const auto enc = BinaryFile::Raw;
    const std::string once = Written([&](BinaryFile& f) { return source.Store(f); }, enc);
    ComponentInfo back(nullptr, Text());
    back.SetToEmpty();
    ReadAll(
        once, [&](BinaryFile& f) { return back.Recall(f); }, enc);
    EXPECT_EQ(Written([&](BinaryFile& f) { return back.Store(f); }, enc), once);
    // The equation without known coefficients is still without them.
    EXPECT_EQ(back.GetEqObject(LiquidViscosity)->GetCoefficient(0), -32767.0);
}

// The list has no components, so this covers the record of an empty list.
TEST_F(RoundTrip, ComponentListRecord) {
    ComponentList source;
    const auto enc = BinaryFile::Tagged;
    const std::string once = Written([&](BinaryFile& f) { return source.StoreClassData(f); }, enc);
    ComponentList back;
    ReadAll(
        once, [&](BinaryFile& f) { return back.RecallClassData(f); }, enc);
    EXPECT_EQ(Written([&](BinaryFile& f) { return back.StoreClassData(f); }, enc), once);
}

TEST_F(RoundTrip, ParameterSetsAndTheComponentManager) {
    FluidPackageManager fpm(nullptr, QnFluidPackageManagerObject);
    ComponentManager cm(nullptr);
    ASSERT_TRUE(cm.AddComponent(1, 0));
    ASSERT_TRUE(cm.AddComponent(14, 0));
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);
    IPInfo* nrtl = cm.GetIP(Text("nrtl"));
    ASSERT_TRUE(nrtl);
    // One set the user changed (stored whole), one as the database gave it
    // (stored by name only).
    pr->PutKij(1, 0, 0, 0.125, IPMethodUserSpecified);
    ASSERT_TRUE(pr->IsModified());
    ASSERT_FALSE(nrtl->IsModified());
    const auto enc = BinaryFile::Tagged;
    for (IPInfo* set : {pr, nrtl}) {
        // Names the parameter set in every failure message of this pass, those raised inside the
        // helpers included.
        SCOPED_TRACE(set->GetName().str());
        const std::string once = Written([&](BinaryFile& f) { return set->StoreClassData(f); }, enc);
        IPInfo back(&cm);
        ReadAll(
            once, [&](BinaryFile& f) { return back.RecallClassData(f); }, enc);
        EXPECT_EQ(Written([&](BinaryFile& f) { return back.StoreClassData(f); }, enc), once);
    }

    // The manager's record as its store writes it: its version, the case
    // package, two words, the sets, the name texts with their count twice,
    // the external-package flag. Its recall must take every field, the
    // changed parameters and the package name included.
    const std::string record = Written(
        [&](BinaryFile& f) {
            // The 2 must equal the number of sets that follow it, and the 1 on either side of
            // "older name" the number of names. The && chain stops at the first failed write,
            // which Written then reports.
            return f.WriteUInt(ComponentManager::kStoreVersion) && f.WriteText("pr") && f.WriteUInt(1) &&
                   f.WriteUInt(1) && f.WriteUInt(2) && pr->StoreClassData(f) && nrtl->StoreClassData(f) &&
                   f.WriteUInt(1) && f.WriteText("older name") && f.WriteUInt(1) && f.WriteByte(1);
        },
        enc);
    ObjectInstanceInfo info;
    info.type = ComponentManagerObject;
    ComponentManager first(info);
    // The 5 is handed in by the caller and is separate from kStoreVersion, which is the first word
    // of the record itself.
    ReadAll(
        record, [&](BinaryFile& f) { return first.RecallClassData(f, 5); }, enc);
    const std::string once = Written([&](BinaryFile& f) { return first.StoreClassData(f); }, enc);
    // Ties the writer to the layout built by hand above. A field dropped by both the writer and
    // the reader would still pass a comparison of their own output.
    EXPECT_EQ(once, record);
    ComponentManager second(info);
    ReadAll(
        once, [&](BinaryFile& f) { return second.RecallClassData(f, 5); }, enc);
    EXPECT_EQ(Written([&](BinaryFile& f) { return second.StoreClassData(f); }, enc), once);
    IPInfo* changed = second.GetIPInfoList()->Find(Text("pr"));
    ASSERT_TRUE(changed);
    // Looks at the value in memory after two recalls, beyond the equal bytes.
    EXPECT_EQ(changed->GetKij(1, 0, 0), 0.125);
}

TEST_F(RoundTrip, ComponentDatabaseManagerRecord) {
    ComponentDBManager::SetHierarchy("comp.dat;compuser.txt");
    ComponentDBManager source(nullptr);
    // Has to run before the store, so that the record holds the measured times.
    source.GetAllComponentNames();  // measures the files' times
    const auto enc = BinaryFile::Tagged;
    const std::string once = Written([&](BinaryFile& f) { return source.StoreClassData(f); }, enc);
    ObjectInstanceInfo info;
    info.type = ComponentDBManagerObject;
    ComponentDBManager back(info);
    ReadAll(
        once, [&](BinaryFile& f) { return back.RecallClassData(f, ComponentDBManager::kRecordVersion); },
        enc);
    EXPECT_EQ(Written([&](BinaryFile& f) { return back.StoreClassData(f); }, enc), once);
}

TEST_F(RoundTrip, IndexEntriesOfNamesAndPackages) {
    const auto enc = BinaryFile::Raw;
    CompName name(Text("Methane"), Text("CH4"), 1, static_cast<ChemicalFamily>(2));
    name.SetOffset(4444, 3);
    name.SetMainName();
    // Store and Recall of a name give a number, which is turned into the bool that Writer and
    // Reader expect; 0 counts as failure.
    const std::string nameOnce = Written([&](BinaryFile& f) { return name.Store(f) != 0; }, enc);
    CompName nameBack;
    ReadAll(
        nameOnce, [&](BinaryFile& f) { return nameBack.Recall(f) != 0; }, enc);
    EXPECT_EQ(Written([&](BinaryFile& f) { return nameBack.Store(f) != 0; }, enc), nameOnce);

    // The "~" in the description must come back as it is, and two options make the reader take
    // more than one list entry.
    PropertyPackageInfo package;
    package.SetKey(Text("pr"));
    package.SetName(Text("Peng-Robinson"));
    package.SetDescription(Text("two~lines"));
    package.SetLiquidClass(Text("PRLiquid"));
    package.SetVapourClass(Text("PRVapour"));
    package.AddOption(Text("HC"));
    package.AddOption(Text("Chem"));
    package.SetOffset(1234);
    const std::string packageOnce = Written([&](BinaryFile& f) { return package.Store(f); }, enc);
    PropertyPackageInfo packageBack;
    ReadAll(
        packageOnce, [&](BinaryFile& f) { return packageBack.Recall(f); }, enc);
    EXPECT_EQ(Written([&](BinaryFile& f) { return packageBack.Store(f); }, enc), packageOnce);

    // Stored just as constructed, and tagged, unlike the two raw index entries above.
    IPDBManager db(nullptr);
    const std::string dbOnce =
        Written([&](BinaryFile& f) { return db.StoreClassData(f); }, BinaryFile::Tagged);
    IPDBManager dbBack(nullptr);
    ReadAll(
        dbOnce, [&](BinaryFile& f) { return dbBack.RecallClassData(f); }, BinaryFile::Tagged);
    EXPECT_EQ(Written([&](BinaryFile& f) { return dbBack.StoreClassData(f); }, BinaryFile::Tagged), dbOnce);
}
