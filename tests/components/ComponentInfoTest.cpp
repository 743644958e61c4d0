// The component record: construction, emptying, deep copy and clone, the
// change message and its hold flag, names through the name registry, plots
// owned by the record, and the component key table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "components/CompName.h"
#include "components/ComponentInfo.h"
#include "components/ComponentKeys.h"
#include "nexum/Messages.h"
#include "nexum/Plots.h"
#include "oswin/ComObject.h"

using namespace FenwixEnums;

namespace {

// What an empty constant reads back as. Unset whole numbers such as the DIPPR number use the same
// value as an integer.
constexpr double kEmpty = -32767.0;

// Lets the tests write statuses as plain numbers; there is no range check.
PropertyStatus Status(int s) {
    return static_cast<PropertyStatus>(s);
}

ChemicalFamily Family(int f) {
    return static_cast<ChemicalFamily>(f);
}

// Records every message it is sent, with the id the data pointer carries.
class Receiver : public INotificationReceiver {
public:
    // Keeps the id by value, since the data pointer need not stay valid after the call.
    struct Got {
        ChangeWhat what;
        int32_t id;
    };
    // Reads the data pointer as a 32-bit id, the form in which the record sends it. A message
    // without data is kept with id -1.
    void NotifyChange(ChangeWhat what, const char*, void* data) override {
        got.push_back({what, data ? *static_cast<int32_t*>(data) : -1});
    }
    std::vector<Got> got;
};

// A compound of the outside framework, as far as the record holds it.
class FakeCompound : public plat::ComObject<FakeCompound, IUnknown> {
public:
    // A new compound starts with the one reference of its creator, so a count of 2 means that one
    // record holds it as well.
    ULONG Refs() const { return m_refs.load(); }
};

// The manager's side of names: a set of names in use and the list of all.
class FakeNameRegistry : public plat::ComponentNameRegistry {
public:
    // Puts itself in place of the current registry and remembers the old one, which the destructor
    // restores. A test must declare it before its records, so that it is destroyed after them.
    FakeNameRegistry() { m_old = plat::SetComponentNameRegistry(this); }
    ~FakeNameRegistry() { plat::SetComponentNameRegistry(m_old); }
    // An exact comparison with the names a test puts into taken. Names added to a record do not
    // enter that set.
    bool NameIsUnique(const Text& name) override { return taken.count(name.str()) == 0; }
    // Kept as one string, such as "31:methane>Methane". The list in all is not updated here, so an
    // entry there keeps the name it was added with.
    void NameChanged(long id, const Text& oldName, const Text& newName) override {
        changes.push_back(std::to_string(id) + ":" + oldName.str() + ">" + newName.str());
    }
    // Hands out the address of a member, so the list lives and dies with the registry.
    CompNameList* GetAllComponentNames() override { return &all; }

    std::set<std::string> taken;
    std::vector<std::string> changes;
    CompNameList all{true};

private:
    plat::ComponentNameRegistry* m_old;
};

// A record filled in every item the copy carries.
std::unique_ptr<ComponentInfo> FilledComponent() {
    auto c = std::make_unique<ComponentInfo>(nullptr, Text("DIPPR"));
    // Holds back the change messages while the record is filled; the hold is lifted at the end.
    c->DoIgnoreMe(1);
    // This is a hypothetical id, and the names below already end in a star, so they are stored as
    // written.
    c->IdPut(20001);
    c->NameAdd(new Text("Water*"));
    c->NameAdd(new Text("Oxidane*"));
    c->FormulaPut("H2O");
    c->CASNPut("7732-18-5");
    c->DIPPRPut(1921);
    c->DDBPut(174);
    c->PPDSPut(42);
    c->TagNumberPut(7);
    c->FamilyPut(Family(3));
    c->SubFamilyPut(2);
    c->SetHenry(1);
    c->AvailabilityPut(5);
    c->PutDromiMenuPosition(9);
    c->PutNotes("from \"the\" steam tables");
    c->SetFinished(1);
    c->MakeMyPPExt(1);
    // Constant i holds 100 + i, so constant 7 reads 107 and two swapped items would show.
    for (int i = 0; i < TIndCount; ++i) c->BasicPut(static_cast<TInd>(i), 100.0 + i, Status(6));
    // The count comes first, since the setters ignore an index outside it. The same holds for the
    // sub-components below.
    c->CreateUnifacGroups(2);
    c->SetNumberGroup(0, 16);
    c->SetAtomicGroup(0, 1);
    c->SetNumberGroup(1, 17);
    c->SetAtomicGroup(1, 2);
    c->CreateSubComponent(2);
    c->SetSubId(0, 1921);
    c->SetSubComposition(0, 0.25);
    c->SetSubId(1, 1922);
    c->SetSubComposition(1, 0.75);
    c->SetFixCoeffFlag(3, 1);
    // DIPPR 101 vapour pressure of water (Perry's 8th ed., in Pa, shifted to kPa).
    const double vp[5] = {73.649 - std::log(1000.0), -7258.2, -7.3037, 4.1653e-6, 2.0};
    c->GetEqObject(VapourPressure)
        ->Define(Anto3, Xvar, LnX, ExtrapMethodNone, ExtrapMethodNone, 5, 1.0, 1.0, 273.16, 647.1, vp);
    // The record keeps the status apart from the equation, so it is set by a call of its own.
    c->SetPropertyStatus(PropertyIdOf(VapourPressure), Status(6));
    c->DoIgnoreMe(0);
    return c;
}

class ComponentInfoTest : public ::testing::Test {
protected:
    // The log is shared by the whole process, so entries of an earlier test would spoil the error
    // counts.
    void SetUp() override { plat::HostLog().Clear(); }
};

TEST_F(ComponentInfoTest, NewRecordHoldsEveryEquationEmptyAndIsNotStoredOnItsOwn) {
    ComponentInfo c(nullptr, Text("OwnDB"));
    // Collects the addresses, so that 33 distinct entries prove that no two slots share an
    // equation.
    std::set<const EquationProperty*> distinct;
    for (int t = 0; t < TDepCount; ++t) {
        const EquationProperty* eq = c.GetEqObject(static_cast<TDep>(t));
        ASSERT_NE(eq, nullptr) << "TDep " << t;
        EXPECT_EQ(eq->GetTDep(), t);
        // The cast makes both sides pointers to the same base class; the address of a base part
        // can differ from that of the whole object.
        EXPECT_EQ(eq->Component(), static_cast<plat::EquationOwner*>(&c));
        EXPECT_EQ(c.GetPropertyStatus(PropertyIdOf(static_cast<TDep>(t))), StatusEmpty) << "TDep " << t;
        distinct.insert(eq);
    }
    EXPECT_EQ(distinct.size(), 33u);
    // Valid numbers run from 0 to 32. One step outside at either end gives null.
    EXPECT_EQ(c.GetEqObject(static_cast<TDep>(33)), nullptr);
    EXPECT_EQ(c.GetEqObject(static_cast<TDep>(-1)), nullptr);

    EXPECT_FALSE(c.ShouldStore());
    EXPECT_EQ(c.TypeInfo(), QnPureCompObject);
    EXPECT_EQ(c.DataBaseName(), "OwnDB");
    EXPECT_EQ(c.GetName(), "");
    EXPECT_EQ(c.NameGetNumber(), 0);
    EXPECT_EQ(c.GetGlobalModified(), 0);
    EXPECT_EQ(c.GetModified(IdItem), 0);
    EXPECT_EQ(c.GetNumberOfGroups(), 0);
    EXPECT_EQ(c.NumberOfSub(), 0);
    EXPECT_EQ(c.IsCOMCalvex(), 0);
    // The equation owner's view of an empty record.
    EXPECT_EQ(c.BasicGet(CriticalTemperature), kEmpty);
    EXPECT_EQ(c.FamilyGet(), 0);
}

TEST_F(ComponentInfoTest, HostTypeInformation) {
    const ObjectTypeInfo* type = plat::FindTypeInfo("QnPureCompObject");
    ASSERT_EQ(type, QnPureCompObject);
    EXPECT_EQ(type->version, 6);
    EXPECT_EQ(type->ClassName(), "ComponentInfo");
    EXPECT_EQ(type->ShortName(), "QnPureC");
    EXPECT_EQ(type->BaseType(), ViewableObject);

    // The recall road: an empty record whose equation slots are filled.
    ObjectInstanceInfo info;
    info.type = QnPureCompObject;
    info.name = "recalled";
    info.objectId = 1;  // a stored object (the host makes no component alone)
    // The instance comes back as a raw pointer that the caller must delete. The const_cast is
    // needed because the lookup returns a const type.
    std::unique_ptr<Viewable> v(const_cast<ObjectTypeInfo*>(type)->CreateInstanceForRecall(info));
    // Gives null if the host made another kind of object; v stays the owner.
    auto* c = dynamic_cast<ComponentInfo*>(v.get());
    ASSERT_NE(c, nullptr);
    for (int t = 0; t < TDepCount; ++t) EXPECT_NE(c->GetEqObject(static_cast<TDep>(t)), nullptr);
    // Set to true first, so the false afterwards can come from RecallFixUp alone.
    c->SetShouldStore(true);
    EXPECT_TRUE(const_cast<ObjectTypeInfo*>(type)->RecallFixUp(c));
    EXPECT_FALSE(c->ShouldStore());
}

// Emptying resets values, statuses and identity numbers, marks the items modified and sends no
// message. Names, family and the equation objects stay, so a caller who wants a blank record has
// to deal with those separately.
TEST_F(ComponentInfoTest, SetToEmptyEmptiesValuesAndKeepsNamesFamilyAndEquations) {
    auto c = FilledComponent();
    const EquationProperty* vp = c->GetEqObject(VapourPressure);
    const double a = vp->GetCoefficient(0);
    // Filling the record has set the flags, so they are cleared to show that SetToEmpty sets them
    // again. The global one needs its own call, because ClearModified leaves it alone.
    c->ClearModified();
    c->SetGlobalModified(0);
    Receiver r;
    c->AddNotificationReceiver(&r);
    // Message 81 is the one a record sends for a change. No hold is active here, so an empty list
    // at the end means that none was sent.
    c->AddValidMessage(&r, 81);

    c->SetToEmpty();

    for (int i = 0; i < TIndCount; ++i) EXPECT_EQ(c->BasicGet(static_cast<TInd>(i)), kEmpty) << "TInd " << i;
    for (int id = 0; id < PropertyIdCount; ++id) {
        // This covers the equations as well: their status becomes empty although their
        // coefficients remain.
        EXPECT_EQ(c->GetPropertyStatus(static_cast<PropertyId>(id)), StatusEmpty) << "item " << id;
        EXPECT_EQ(c->GetModified(static_cast<PropertyId>(id)), 1) << "item " << id;
    }
    EXPECT_EQ(c->GetGlobalModified(), 1);
    EXPECT_EQ(c->GetTmpModified(), 1);
    // The id goes back to 0, not to the -32767 used for the other numbers.
    EXPECT_EQ(c->IdGet(), 0);
    EXPECT_EQ(c->FormulaGet(), "");
    EXPECT_EQ(c->CASNGet(), "");
    EXPECT_EQ(c->DIPPRGet(), -32767);
    EXPECT_EQ(c->DDBGet(), -32767);
    EXPECT_EQ(c->PPDSGet(), -32767);
    EXPECT_EQ(c->TagNumberGet(), -32767);
    EXPECT_EQ(c->SubFamilyGet(), 0);
    EXPECT_EQ(c->AvailabilityGet(), 0);
    EXPECT_EQ(c->GetDromiMenuPosition(), 0);
    EXPECT_EQ(c->IsFinished(), 0);
    // Untouched: names, family and the equations.
    ASSERT_EQ(c->NameGetNumber(), 2);
    EXPECT_EQ(c->NameGet(0), "Water*");
    EXPECT_EQ(c->NameGet(1), "Oxidane*");
    EXPECT_EQ(c->FamilyGet(), 3);
    // The same object as before, so pointers to an equation stay valid when the record is emptied.
    EXPECT_EQ(c->GetEqObject(VapourPressure), vp);
    EXPECT_EQ(vp->GetCoefficient(0), a);
    EXPECT_TRUE(r.got.empty());
}

// In COM mode SetToEmpty returns without touching the local fields, so the id put beforehand is
// still there when the mode is switched off.
TEST_F(ComponentInfoTest, SetToEmptyLeavesACOMRecordAlone) {
    ComponentInfo c(nullptr, Text());
    c.IdPut(42);
    c.SetCOMCalvex(1);
    c.SetToEmpty();
    // The local fields are untouched; read them back in local mode.
    c.SetCOMCalvex(0);
    EXPECT_EQ(c.IdGet(), 42);
    EXPECT_EQ(c.BasicGet(MolecularWeight), kEmpty);
}

TEST_F(ComponentInfoTest, CopyIsDeepAndMarksEveryItemModified) {
    auto source = FilledComponent();
    // The source's flags are cleared, so the flags found on the copy cannot have been copied from
    // it.
    source->ClearModified();
    Receiver r;
    source->AddNotificationReceiver(&r);
    // The receiver listens to the source, to show that being copied does not make it send
    // anything.
    source->AddValidMessage(&r, 81);

    auto copy = std::make_unique<ComponentInfo>(*source);

    for (int id = 0; id < PropertyIdCount; ++id)
        EXPECT_EQ(copy->GetModified(static_cast<PropertyId>(id)), 1) << "item " << id;
    EXPECT_EQ(copy->GetGlobalModified(), 1);
    // Constants and their statuses; equations are new objects with status 3.
    for (int i = 0; i < TIndCount; ++i) {
        EXPECT_EQ(copy->BasicGet(static_cast<TInd>(i)), 100.0 + i);
        // The constants keep the status they had, while the equations below come out with an empty
        // one even where the source had set it.
        EXPECT_EQ(copy->GetPropertyStatus(static_cast<PropertyId>(i)), 6);
    }
    for (int t = 0; t < TDepCount; ++t) {
        const EquationProperty* a = source->GetEqObject(static_cast<TDep>(t));
        const EquationProperty* b = copy->GetEqObject(static_cast<TDep>(t));
        ASSERT_NE(b, nullptr);
        EXPECT_NE(a, b) << "TDep " << t;
        // The equation must point back to the copy. With the source as owner the pointer would
        // dangle after source.reset().
        EXPECT_EQ(b->Component(), static_cast<plat::EquationOwner*>(copy.get()));
        EXPECT_EQ(copy->GetPropertyStatus(PropertyIdOf(static_cast<TDep>(t))), StatusEmpty) << "TDep " << t;
    }
    const EquationProperty* vp = copy->GetEqObject(VapourPressure);
    EXPECT_EQ(vp->GetEQType(), Anto3);
    // Compares the coefficients by value; the equation objects themselves are different ones.
    EXPECT_EQ(vp->Coefficients(), source->GetEqObject(VapourPressure)->Coefficients());
    // Identity and the other items.
    EXPECT_EQ(copy->IdGet(), 20001);
    EXPECT_EQ(copy->FormulaGet(), "H2O");
    EXPECT_EQ(copy->CASNGet(), "7732-18-5");
    EXPECT_EQ(copy->DIPPRGet(), 1921);
    EXPECT_EQ(copy->DDBGet(), 174);
    EXPECT_EQ(copy->PPDSGet(), 42);
    EXPECT_EQ(copy->TagNumberGet(), 7);
    EXPECT_EQ(copy->FamilyGet(), 3);
    EXPECT_EQ(copy->SubFamilyGet(), 2);
    EXPECT_EQ(copy->IsHenry(), 1);
    EXPECT_EQ(copy->AvailabilityGet(), 5);
    EXPECT_EQ(copy->GetDromiMenuPosition(), 9);
    EXPECT_EQ(copy->GetNotes(), "from \"the\" steam tables");
    EXPECT_EQ(copy->DataBaseName(), "DIPPR");
    EXPECT_EQ(copy->IsFinished(), 1);
    EXPECT_EQ(copy->IsMyPPExt(), 1);
    ASSERT_EQ(copy->GetNumberOfGroups(), 2);
    EXPECT_EQ(copy->GetNumberGroup(1), 17);
    EXPECT_EQ(copy->GetAtomicGroup(1), 2);
    ASSERT_EQ(copy->NumberOfSub(), 2);
    EXPECT_EQ(copy->GetSubId(1), 1922);
    EXPECT_EQ(copy->GetSubComp(1), 0.75);
    EXPECT_EQ(copy->GetFixCoeffFlag(3), 1);
    ASSERT_EQ(copy->NameGetNumber(), 2);
    EXPECT_EQ(copy->NameGet(1), "Oxidane*");

    // Nothing is shared: the copy outlives its source, and changing one
    // leaves the other alone.
    copy->NamePut(1, "Dihydrogen oxide*");
    // Changes one item held in the group table, after a change to the names, to show that neither
    // table is shared.
    copy->SetNumberGroup(0, 99);
    EXPECT_EQ(source->NameGet(1), "Oxidane*");
    EXPECT_EQ(source->GetNumberGroup(0), 16);
    // The source goes first on purpose: a part still shared would be used after its deletion by
    // the lines below.
    source.reset();
    // The copied equation still computes: water boils at 101.325 kPa (0.1 %).
    EXPECT_NEAR(copy->GetEqObject(VapourPressure)->Evaluate(373.15, 101.325), 101.325, 0.1);
    EXPECT_EQ(copy->NameGet(0), "Water*");
    // The copy starts with no receivers; the source sent nothing.
    EXPECT_EQ(copy->NumberOfReceivers(), 0);
    EXPECT_TRUE(r.got.empty());
}

// A plain copy shares the compound and takes a reference to it, while Clone gives a local record
// without the compound. The reference counts are followed step by step.
TEST_F(ComponentInfoTest, CloneOfACOMRecordIsLocal) {
    // Compared again after the block, when the records and the compound must be gone.
    const long liveAtStart = plat::ComLiveTotal();
    {
        // Created with one reference, which belongs to this test and is given back by Release at
        // the end.
        auto* compound = new FakeCompound;
        ComponentInfo c(nullptr, Text());
        c.IdPut(77);
        c.SetCOMCalvex(1);
        c.SetCOMBasicCompound(compound, 1);
        // One reference for the test and one for the record.
        EXPECT_EQ(compound->Refs(), 2u);
        c.SetCOMBasicCompound(compound, 1);  // the same compound: no second reference
        EXPECT_EQ(compound->Refs(), 2u);

        {
            // A plain copy shares the compound with a reference of its own.
            ComponentInfo copy(c);
            EXPECT_EQ(copy.IsCOMCalvex(), 1);
            EXPECT_EQ(copy.GetCOMBasicCompound(), static_cast<IUnknown*>(compound));
            EXPECT_EQ(compound->Refs(), 3u);
        }
        // The copy has given back its own reference in its destructor.
        EXPECT_EQ(compound->Refs(), 2u);

        // Clone returns a raw pointer that the caller owns.
        std::unique_ptr<ComponentInfo> clone(c.Clone());
        EXPECT_EQ(clone->IsCOMCalvex(), 0);
        EXPECT_EQ(clone->GetCOMBasicCompound(), nullptr);
        EXPECT_EQ(clone->IdGet(), 77);
        // Still 2: the clone took no reference, and the one held by the original was not
        // disturbed.
        EXPECT_EQ(compound->Refs(), 2u);
        EXPECT_EQ(c.GetCOMBasicCompound(), static_cast<IUnknown*>(compound));

        // Switching COM mode off drops the compound.
        c.SetCOMCalvex(0);
        EXPECT_EQ(c.GetCOMBasicCompound(), nullptr);
        EXPECT_EQ(compound->Refs(), 1u);
        // Gives up the last reference, so the compound deletes itself. It must not be used after
        // this line.
        compound->Release();
    }
    EXPECT_EQ(plat::ComLiveTotal(), liveAtStart);
}

// Runs a table of puts, each on a new record, once with messages free and once held. The hold
// silences the message and nothing else: value, flags and status change in both passes.
TEST_F(ComponentInfoTest, EveryPutAnnouncesTheIdUnlessHeld) {
    struct Put {
        const char* name;
        // The item whose modified flag and status the put has to set.
        PropertyId item;
        int status;  // the status the put leaves
        std::function<void(ComponentInfo&)> put;
        // Reads the value back, so a put that sets flags without storing anything would fail.
        std::function<bool(ComponentInfo&)> changed;
    };
    const std::vector<Put> puts = {
        {"BasicPut", PropertyIdOf(CriticalTemperature), 6,
         [](ComponentInfo& c) { c.BasicPut(CriticalTemperature, 647.1, Status(6)); },
         [](ComponentInfo& c) { return c.BasicGet(CriticalTemperature) == 647.1; }},
        {"IdPut", IdItem, 2, [](ComponentInfo& c) { c.IdPut(512); },
         [](ComponentInfo& c) { return c.IdGet() == 512; }},
        {"FormulaPut", FormulaItem, 2, [](ComponentInfo& c) { c.FormulaPut("CH4"); },
         [](ComponentInfo& c) { return c.FormulaGet() == "CH4"; }},
        {"CASNPut", CASNItem, 2, [](ComponentInfo& c) { c.CASNPut("74-82-8"); },
         [](ComponentInfo& c) { return c.CASNGet() == "74-82-8"; }},
        {"DIPPRPut", DIPPRItem, 2, [](ComponentInfo& c) { c.DIPPRPut(1); },
         [](ComponentInfo& c) { return c.DIPPRGet() == 1; }},
        {"DDBPut", DDBItem, 2, [](ComponentInfo& c) { c.DDBPut(2); },
         [](ComponentInfo& c) { return c.DDBGet() == 2; }},
        {"PPDSPut", PPDSItem, 2, [](ComponentInfo& c) { c.PPDSPut(3); },
         [](ComponentInfo& c) { return c.PPDSGet() == 3; }},
        {"TagNumberPut", TagNoItem, 2, [](ComponentInfo& c) { c.TagNumberPut(4); },
         [](ComponentInfo& c) { return c.TagNumberGet() == 4; }},
        {"FamilyPut", FamilyItem, 2, [](ComponentInfo& c) { c.FamilyPut(Family(5)); },
         [](ComponentInfo& c) { return c.FamilyGet() == 5; }},
        {"SubFamilyPut", SubFamilyItem, 2, [](ComponentInfo& c) { c.SubFamilyPut(6); },
         [](ComponentInfo& c) { return c.SubFamilyGet() == 6; }},
        {"NamePut", NameItem, 2, [](ComponentInfo& c) { c.NamePut(0, "Methane"); },
         [](ComponentInfo& c) { return c.NameGet(0) == "Methane"; }},
        {"NameAdd", NameItem, 2, [](ComponentInfo& c) { c.NameAdd(new Text("Marsh gas")); },
         [](ComponentInfo& c) { return c.NameGet(0) == "Marsh gas"; }},
    };
    for (const Put& p : puts) {
        for (unsigned char hold : {0, 1}) {
            SCOPED_TRACE(std::string(p.name) + (hold ? " held" : " not held"));
            // A new record for each pass, so no value or flag carries over from another put.
            ComponentInfo c(nullptr, Text());
            c.DoIgnoreMe(1);
            c.IdPut(1234);
            c.DoIgnoreMe(hold);
            // The IdPut above has left status 2. Without another value here, the row for IdPut
            // would find its 2 even if the put set no status.
            c.SetPropertyStatus(IdItem, Status(3));
            // Clears what the setup has marked, so the flags checked below stem from the put under
            // test.
            c.ClearModified();
            c.SetGlobalModified(0);
            Receiver r;
            ASSERT_TRUE(c.AddNotificationReceiver(&r));
            ASSERT_TRUE(c.AddValidMessage(&r, 81));

            p.put(c);

            EXPECT_TRUE(p.changed(c));
            EXPECT_EQ(c.GetModified(p.item), 1);
            EXPECT_EQ(c.GetGlobalModified(), 1);
            EXPECT_EQ(c.GetTmpModified(), 1);
            EXPECT_EQ(c.GetPropertyStatus(p.item), p.status);
            if (hold) {
                EXPECT_TRUE(r.got.empty());
            } else {
                // Exactly one message for one put, also for the name puts, which involve the name
                // registry too.
                ASSERT_EQ(r.got.size(), 1u);
                EXPECT_EQ(r.got[0].what, 81);
                // The message carries the current id. For the IdPut row that is the new 512 and
                // not 1234, so the id must be stored before the message goes out.
                EXPECT_EQ(r.got[0].id, c.IdGet());
            }
        }
    }
}

TEST_F(ComponentInfoTest, ChangeMessageIsAlways81AndBroadcastKeepsBits) {
    ComponentInfo c(nullptr, Text());
    Receiver r;
    c.AddNotificationReceiver(&r);
    c.AddValidMessage(&r, 81);
    // The receiver takes 79 as well, so a message sent under the number given to SetModified would
    // be seen.
    c.AddValidMessage(&r, 79);
    c.SetModified(NameItem, 79);
    // Neither the 79 above nor the 12 here reaches the receiver: both messages arrive as 81.
    c.BroadcastChange(12);
    ASSERT_EQ(r.got.size(), 2u);
    EXPECT_EQ(r.got[0].what, 81);
    EXPECT_EQ(r.got[1].what, 81);
    // Clears the item flags and the temporary one. The broadcast that follows sends its message
    // without setting them again.
    c.ClearModified();
    c.BroadcastChange(81);
    EXPECT_EQ(c.GetModified(NameItem), 0);
    EXPECT_EQ(c.GetTmpModified(), 0);
    // The global byte survives ClearModified.
    EXPECT_EQ(c.GetGlobalModified(), 1);
}

// The limit belongs to the hypothetical side: 9999 is not hypothetical and 10000 is. A new record
// has id 0 and so does not count as one.
TEST_F(ComponentInfoTest, HypotheticalIdsStartAt10000) {
    const struct {
        long id;
        bool hypo;
    } cases[] = {{10000, true}, {9999, false}, {0, false}, {999999999, true}};
    for (const auto& k : cases) {
        ComponentInfo c(nullptr, Text());
        c.IdPut(k.id);
        EXPECT_EQ(c.IsHypo() != 0, k.hypo) << k.id;
        // The name entry decides by the id on its own, without a record, and must agree with the
        // record on the same limit.
        EXPECT_EQ(CompName("x", k.id).IsHypo() != 0, k.hypo) << k.id;
    }
}

TEST_F(ComponentInfoTest, OutOfRangeInputIsRefusedWithCompIntErr) {
    ComponentInfo c(nullptr, Text());
    c.IdPut(5);
    // Drops the flags left by IdPut, so the 0 further down shows that no refused put marked the
    // record.
    c.ClearModified();
    // Number 59 is where the item numbers of the equations begin, so it is the first one that is
    // not a constant.
    c.BasicPut(static_cast<TInd>(59), 1.0, Status(2));
    c.BasicPut(static_cast<TInd>(-1), 1.0, Status(2));
    // 2 to the power of 40 is beyond a 32-bit id, which is the form the change message carries.
    // The put is refused, and the id stays 5 with no cut-off value stored.
    c.IdPut(1L << 40);
    // The record has no names, so index 0 would be accepted as a new first name, but index 3 would
    // leave a gap.
    c.NamePut(3, "far beyond the names");
    // One entry for each of the four refused puts.
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "CompIntErr"), 4);
    EXPECT_EQ(c.IdGet(), 5);
    EXPECT_EQ(c.NameGetNumber(), 0);
    EXPECT_EQ(c.GetTmpModified(), 0);
    // Reading outside the range gives the empty value.
    EXPECT_EQ(c.BasicGet(static_cast<TInd>(59)), kEmpty);

    plat::HostLog().Clear();
    // The error code travels as the argument of the log entry; ReadFailed arrives there as 0.
    c.Error(ComponentInfo::ReadFailed);
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "CompIntErr");
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->args.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(e->args[0]), 0);
}

TEST_F(ComponentInfoTest, HypotheticalNamesEndInExactlyOneStar) {
    ComponentInfo c(nullptr, Text());
    // The id has to come before the names, as the star depends on the id at the time a name is
    // stored.
    c.IdPut(10001);
    c.NameAdd(new Text("Hypo"));
    c.NameAdd(new Text("Already*"));
    // Replaces the name at index 0 and leaves the synonym after it alone.
    c.SetName("Renamed");
    EXPECT_EQ(c.NameGet(0), "Renamed*");
    // The star was there already, and no second one is added.
    EXPECT_EQ(c.NameGet(1), "Already*");
    EXPECT_EQ(c.GetName(), "Renamed*");

    ComponentInfo library(nullptr, Text());
    library.IdPut(12);
    library.SetName("Methane*");
    // The id 12 asks for no star, but one that the caller gives is kept and not cut off.
    EXPECT_EQ(library.NameGet(0), "Methane*");
}

// With a registry installed, a new name is first checked for uniqueness. A rename is then reported
// with the old and new name, while an added synonym becomes an entry in the registry's list.
TEST_F(ComponentInfoTest, NamesGoThroughTheNameRegistry) {
    // Declared before the records, so it is destroyed after them and stays installed while they
    // live.
    FakeNameRegistry registry;
    registry.taken = {"Ethane"};
    ComponentInfo c(nullptr, Text());
    // Id, formula and family go in before the names, because NameAdd copies them into the list
    // entry it makes.
    c.IdPut(31);
    c.FormulaPut("CH4");
    c.FamilyPut(Family(2));
    c.NameAdd(new Text("methane"));
    c.NameAdd(new Text("Biogas"));
    // A rename by case alone still counts as a change and is reported.
    c.NamePut(0, "Methane");
    // Added after the setup puts, so the list of messages shows what the two refused names below
    // would send.
    Receiver r;
    c.AddNotificationReceiver(&r);
    c.AddValidMessage(&r, 81);

    // A name in use is refused; the record is unchanged and silent.
    c.NamePut(1, "Ethane");
    c.NameAdd(new Text("Ethane"));
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "CompNameExists"), 2);
    EXPECT_EQ(std::get<std::string>(plat::HostLog().Last(plat::LogKind::Error, "CompNameExists")->args[0]),
              "Ethane");
    EXPECT_EQ(c.NameGetNumber(), 2);
    EXPECT_EQ(c.NameGet(1), "Biogas");
    EXPECT_TRUE(r.got.empty());

    // One change for the one rename. Adding a name reports none, and neither does a refused put.
    ASSERT_EQ(registry.changes.size(), 1u);
    EXPECT_EQ(registry.changes[0], "31:methane>Methane");
    // Added synonyms join the manager's list, sorted without regard to case.
    ASSERT_EQ(registry.all.Count(), 2);
    // Biogas was added second but sorts before methane, so the position in the list is not the
    // order of adding.
    EXPECT_EQ(registry.all[0]->GetName(), "Biogas");
    // Still the old spelling, because the fake registry notes a rename without touching its list.
    EXPECT_EQ(registry.all[1]->GetName(), "methane");
    EXPECT_EQ(registry.all[1]->GetFormula(), "CH4");
    EXPECT_EQ(registry.all[1]->GetId(), 31);
    EXPECT_EQ(registry.all[1]->GetFamily(), 2);
    EXPECT_EQ(registry.all[1]->GetPackedWord(), 0u);

    // A family put reaches the manager's first entry of the id.
    c.FamilyPut(Family(7));
    // Both entries have id 31, but just the first match in list order gets the new family; the
    // second keeps its 2.
    EXPECT_EQ(registry.all[0]->GetFamily(), 7);
    EXPECT_EQ(registry.all[1]->GetFamily(), 2);

    // A record without an id adds no entry to the manager's list.
    ComponentInfo hypo(nullptr, Text());
    // The id is still 0 here, so the name is stored in the record alone.
    hypo.NameAdd(new Text("Hypo"));
    EXPECT_EQ(registry.all.Count(), 2);
}

TEST_F(ComponentInfoTest, NameEntryFromTheRecord) {
    ComponentInfo c(nullptr, Text());
    // GetCompName makes a new entry that the caller must delete. A record without names gives an
    // entry with an empty name and not a null pointer.
    std::unique_ptr<CompName> none(c.GetCompName());
    EXPECT_EQ(none->GetName(), "");
    c.IdPut(8);
    c.NameAdd(new Text("Propane"));
    c.FormulaPut("C3H8");
    c.FamilyPut(Family(0));
    std::unique_ptr<CompName> entry(c.GetCompName());
    EXPECT_EQ(entry->GetName(), "Propane");
    EXPECT_EQ(entry->GetFormula(), "C3H8");
    EXPECT_EQ(entry->GetId(), 8);
    EXPECT_EQ(entry->GetPackedWord(), 1u);

    CompName updated("old", 1);
    // Overwrites name, formula and id of an existing entry, so "old" with id 1 becomes Propane
    // with id 8.
    updated.Update(&c);
    EXPECT_EQ(updated.GetName(), "Propane");
    EXPECT_EQ(updated.GetFormula(), "C3H8");
    EXPECT_EQ(updated.GetId(), 8);
}

TEST_F(ComponentInfoTest, PlotsAreOwnedAndForgottenWhenTheyDie) {
    // Held by pointer, so the test decides when the record and the plots it owns are destroyed.
    auto c = std::make_unique<ComponentInfo>(nullptr, Text());
    auto* kept = new TwoDimPlot(c.get());
    auto* dying = new TwoDimPlot(c.get());
    // The record takes over both the plot and its settings; the test must not delete the settings
    // itself.
    c->SetPlotObject(0, kept, new Dim2GraphControl);
    c->SetPlotObject(1, dying, new Dim2GraphControl);
    EXPECT_EQ(c->GetPlotObject(0), kept);
    // A plot may be deleted from outside. The record notices and empties the slot, so it does not
    // delete the plot a second time, but the settings of that slot stay.
    delete dying;
    EXPECT_EQ(c->GetPlotObject(1), nullptr);
    EXPECT_NE(c->GetPlotSettings(1), nullptr);
    // A slot that was not filled gives null.
    EXPECT_EQ(c->GetPlotObject(5), nullptr);
    // Replacing a plot deletes the one in its slot; destroying the record
    // deletes the rest with their settings (the sanitizer sees any leak).
    c->SetPlotObject(0, new TwoDimPlot(c.get()), nullptr);
    // The settings are replaced together with the plot, and here by null.
    EXPECT_EQ(c->GetPlotSettings(0), nullptr);
    c->SetPlotObject(2, new TwoDimPlot(c.get()), new Dim2GraphControl);
    // After a recall the record starts without plots: slot 2, filled just above, loses both its
    // plot and its settings.
    EXPECT_TRUE(c->RecallFixUp());
    EXPECT_EQ(c->GetPlotObject(2), nullptr);
    EXPECT_EQ(c->GetPlotSettings(2), nullptr);
    // Fills a slot again, so the destructor still has a plot and settings to delete.
    c->SetPlotObject(3, new TwoDimPlot(c.get()), new Dim2GraphControl);
    c.reset();
}

TEST_F(ComponentInfoTest, GroupsAndSubComponentsStayWithinTheirCount) {
    ComponentInfo c(nullptr, Text());
    c.CreateUnifacGroups(1);
    // Making the group table counts as a change to the record in itself.
    EXPECT_EQ(c.GetGlobalModified(), 1);
    // With one group the only valid index is 0. This write and the next one, at -1, are ignored,
    // and reading at those indexes gives 0.
    c.SetNumberGroup(1, 5);
    c.SetAtomicGroup(-1, 5);
    EXPECT_EQ(c.GetNumberGroup(1), 0);
    EXPECT_EQ(c.GetAtomicGroup(-1), 0);
    // A negative count is taken as none.
    c.CreateSubComponent(-3);
    EXPECT_EQ(c.NumberOfSub(), 0);
    c.SetSubId(0, 4);
    // Outside the count a sub-component reads as empty: -32767 for the id and the empty value for
    // the composition, unlike the 0 of the groups.
    EXPECT_EQ(c.GetSubId(0), -32767);
    EXPECT_EQ(c.GetSubComp(0), kEmpty);
}

TEST(ComponentKeyTable, NamesEveryKeyedItemOnceInFileOrder) {
    // The table has no stored length. It ends with a row whose key is null, which the loop looks
    // for, so that row has to stay last.
    int rows = 0;
    while (ComponentKeyTable[rows].key) ++rows;
    // The sum of the parts: 11 identity items, Notes, UnifacGrps, 54 constants and 28 equations.
    ASSERT_EQ(rows, 95);

    // Spot checks of the file order at each block boundary.
    const struct {
        int row;
        const char* key;
        // The kind decides how the index is read: 0 is a constant by TInd, 1 an equation by TDep
        // and 2 an identity item by its item number. Notes and UnifacGrps have kinds of their own,
        // 3 and 4.
        int kind;
        int index;
    } order[] = {{0, "Name", 2, 92},        {3, "Family", 2, 101},    {5, "CASN", 2, 95},
                 {10, "DromiMPos", 2, 100}, {11, "Notes", 3, 0},      {12, "UnifacGrps", 4, 0},
                 {13, "MW", 0, 0},          {29, "vchar", 0, 16},     {30, "Pnlx", 0, 21},
                 {49, "ait", 0, 40},        {50, "theta_A", 0, 17},   {54, "ChienV", 0, 42},
                 {56, "EntropyGC", 0, 41},  {57, "AvgDiam", 0, 44},   {66, "PctOther", 0, 53},
                 {67, "SDtp", 1, 0},        {81, "PRMathias", 1, 14}, {90, "Hgtp", 1, 23},
                 {91, "GasHeatCap", 1, 27}, {92, "Sstp", 1, 24},      {94, "Sgtp", 1, 26}};
    // Rows follow the order of the file and not that of the enums: GasHeatCap with TDep 27 stands
    // in row 91, between 23 and 24. A key moved to another row fails here even if the table is
    // still complete.
    for (const auto& o : order) {
        EXPECT_STREQ(ComponentKeyTable[o.row].key, o.key) << "row " << o.row;
        EXPECT_EQ(ComponentKeyTable[o.row].kind, o.kind) << o.key;
        EXPECT_EQ(ComponentKeyTable[o.row].index, o.index) << o.key;
    }

    // TInd 0-53, TDep 0-27 and the identity items 92-102 once each; keys unique.
    std::multiset<int> constants, equations, items;
    // The insert below reports false for a key already present, which is how a key used twice is
    // found.
    std::set<std::string> keys;
    for (int i = 0; i < rows; ++i) {
        const ComponentKey& k = ComponentKeyTable[i];
        EXPECT_TRUE(keys.insert(k.key).second) << k.key;
        // The three kinds go into separate multisets, which keep duplicates so that they can be
        // counted. Notes and UnifacGrps fall into none of them.
        if (k.kind == KeyConstant) constants.insert(k.index);
        if (k.kind == KeyEquation) equations.insert(k.index);
        if (k.kind == KeyItem) items.insert(k.index);
    }
    // The size and the loops below work together: 54 entries in which 0 to 53 occur once leave no
    // room for an index outside that range.
    ASSERT_EQ(constants.size(), 54u);
    ASSERT_EQ(equations.size(), 28u);
    ASSERT_EQ(items.size(), 11u);
    for (int i = 0; i < 54; ++i) EXPECT_EQ(constants.count(i), 1u) << "TInd " << i;
    for (int t = 0; t < 28; ++t) EXPECT_EQ(equations.count(t), 1u) << "TDep " << t;
    for (int id = 92; id <= 102; ++id) EXPECT_EQ(items.count(id), 1u) << "item " << id;
}

}  // namespace
