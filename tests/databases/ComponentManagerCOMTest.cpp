// Component manager in COM mode, against the property framework's stand-in:
// components bound to the compounds of the package's collection in each
// mode, failures that leave list, sets and collection as they were, the
// components of extension packages, a list made to agree with a collection,
// the names the framework's loader offers, and the re-run on the main
// thread. Every test ends with no COM object left alive.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>


#include "HostTest.h"
#include "calvex/CompoundCollection.h"
#include "calvex/ExtensionHandler.h"
#include "calvex/StandInCompound.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/CompoundLoader.h"
#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentCOM.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/MainThread.h"
#include "oswin/ComRegistry.h"
#include "oswin/SafeArray.h"
#include "oswin/Variant.h"
#include "support/ScriptedLoader.h"

using namespace FenwixEnums;

namespace {

// Component ids, the same numbers in AddComponent, in the compounds' InitMethod and in
// put_MerovanceID, so one constant names both a component and the compound it is bound to.
constexpr long kMethane = 1, kCO2 = 14, kH2S = 15;
// Peng-Robinson kij of the project's "pr" database (DECHEMA via ChemSep;
// NeqSim for methane-H2S).
constexpr double kKijMethaneCO2 = 0.0978, kKijMethaneH2S = 0.08;
// Critical temperatures, K (NIST Chemistry WebBook): methane 190.564, CO2
// 304.13; the databank's values lie within 0.1 K of them.
constexpr double kTcMethane = 190.564, kTcCO2 = 304.13, kTcTol = 0.1;

// Gives -1 for a null entry, an argument that is absent or one that is not an int64_t, so a badly
// shaped log entry fails a comparison instead of throwing. The failure codes compared here are
// large negative numbers (E_FAIL is -2147467259), so -1 cannot be taken for one of them.
int64_t IntArg(const plat::LogEntry* e, size_t i) {
    return e && i < e->args.size() && std::holds_alternative<int64_t>(e->args[i])
               ? std::get<int64_t>(e->args[i])
               : -1;
}

// The errors the framework's calls reported (the estimation packages a new
// component manager misses are reported too, and are not of interest here).
std::vector<std::string> ComErrors() {
    std::vector<std::string> keys;
    // The prefix stops before any punctuation on purpose: the keys continue in different ways, as
    // in "COMCalvex-QIFailed", "COMCalvexQIFailed" and "COMCalvex->Get_AllCompoundsFailed".
    for (const std::string& k : plat::HostLog().Keys(plat::LogKind::Error))
        if (k.rfind("COMCalvex", 0) == 0) keys.push_back(k);
    return keys;
}

// Gives each test a fluid package manager, whose static CompDBMan is the database manager DB()
// returns, and one reference on an empty compound collection. Component managers are locals of the
// tests, so they are gone before TearDown or the next Fresh() takes these two away. Tests append
// compounds in the order in which the components will be added, because a component is bound by
// its position.
class ComponentManagerCOMTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        // The hierarchy is static and outlasts a test, so it is emptied before the manager is made
        // and again in TearDown after the manager is gone.
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_collection = NewCollection();
    }
    void TearDown() override {
        if (m_collection) m_collection->Release();
        // Faults set with FailQI live in the static registry. Clearing them here keeps a test that
        // ended early from passing its fault on to the next one.
        plat::ComRegistry::ClearFaults();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }

    // A new database manager and an empty collection (components bound in
    // one case must not carry over to the next).
    void Fresh() {
        if (m_collection) m_collection->Release();
        // Without this reset the assignment below would construct the new manager while the old
        // one still lived, and the old destructor would run last, after the new manager had set
        // itself up.
        m_fpm.reset();
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_collection = NewCollection();
    }
    static ICompoundCollection* NewCollection() {
        ICompoundCollection* c = nullptr;
        // Helpers that return a value have to use EXPECT_, since ASSERT_ returns without one and
        // compiles only in void functions. If creation fails, the caller gets the null pointer. On
        // success the caller owns one reference.
        EXPECT_EQ(CoCreateInstance(CLSID_CompoundCollection, nullptr, 23, ICompoundCollection::iid,
                                   reinterpret_cast<void**>(&c)),
                  S_OK);
        return c;
    }
    // A compound read from the databases; id 0 gives an empty one.
    static IBasicCompound* NewCompound(long id) {
        IBasicCompound* c = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_BasicCompound, nullptr, 23, IBasicCompound::iid,
                                   reinterpret_cast<void**>(&c)),
                  S_OK);
        if (id != 0) {
            plat::ComRef<ICompoundInit> init;
            EXPECT_EQ(plat::Query(c, init), S_OK);
            plat::BstrArg path("databases/");
            // InitMethod reports success with 1, unlike its neighbours, which return S_OK (0).
            EXPECT_EQ(init->InitMethod(path.Get(), id), 1);
        }
        return c;
    }
    // Appends a compound to a collection as the package's set-up does.
    static void Append(ICompoundCollection* collection, IBasicCompound* compound) {
        plat::ComRef<ICompoundCollectionEdit> edit;
        ASSERT_EQ(plat::Query(collection, edit), S_OK);
        plat::BstrArg path("databases/");
        EXPECT_EQ(edit->AddLastCompound(compound, path.Get()), S_OK);
        // Append takes over the caller's reference, so Append(m_collection, NewCompound(id)) needs
        // no release at the call. The pointer must not be used afterwards unless the caller holds
        // a reference of its own; tests fetch the compound again with CompoundAt.
        compound->Release();
    }
    void Append(long id) { Append(m_collection, NewCompound(id)); }
    static void SetTc(IBasicCompound* compound, double tc) {
        plat::ComRef<ICompoundPropertySetup> setup;
        ASSERT_EQ(plat::Query(compound, setup), S_OK);
        plat::BstrArg name("TC");
        EXPECT_EQ(setup->SetPointProperty(name.Get(), 0, tc), S_OK);
    }
    LONG Count() const {
        // Starts at -1 so that a call that fails without writing cannot pass for an empty
        // collection.
        LONG n = -1;
        EXPECT_EQ(m_collection->GetNumberOfCompounds(&n), S_OK);
        return n;
    }
    IBasicCompound* CompoundAt(int i) const {
        return calvex::CompoundCollection::Of(m_collection)->Compound(i);
    }
    // Reads the static at each call, because Fresh() replaces the manager; a pointer kept from
    // before Fresh() must not be used after it.
    static ComponentDBManager* DB() { return FluidPackageManager::CompDBMan; }

    std::unique_ptr<FluidPackageManager> m_fpm;
    ICompoundCollection* m_collection = nullptr;
};

// ---------------------------------------------------------------------------
// AddComponent

TEST_F(ComponentManagerCOMTest, EachModeBindsTheComponentToTheCompoundAtItsPosition) {
    // mode 2 writes the component into an empty compound; modes 0 and 1 read
    // the compound (its TC changed to 191.5 K) into the component; mode 5
    // binds only, so the component's own record keeps the databank's value.
    struct Case {
        int mode;
        bool emptyCompound;
        // compoundTc is what the compound should hold after the add, localTc what the component's
        // own record should hold. 191.5 lies 0.936 K from the databank's 190.564, far more than
        // the 0.1 K tolerance, so the checks can tell which source a value came from.
        double compoundTc, localTc;
    } cases[] = {{2, true, kTcMethane, kTcMethane},
                 {0, false, 191.5, 191.5},
                 {1, false, 191.5, 191.5},
                 {5, false, 191.5, kTcMethane}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mode);
        Fresh();
        IBasicCompound* compound = NewCompound(k.emptyCompound ? 0 : kMethane);
        if (!k.emptyCompound) SetTc(compound, 191.5);
        Append(m_collection, compound);
        {
            ComponentManager cm(nullptr);
            cm.SetCOMCompoundCollection(m_collection);
            // The interaction set is fetched before the add, so the count of 1 further down shows
            // that AddComponent extended a set already in use, not that a later set was built with
            // the component in it.
            IPInfo* pr = cm.GetIP(Text("pr"));
            ASSERT_TRUE(pr);
            plat::HostLog().Clear();
            ASSERT_TRUE(cm.AddComponent(kMethane, k.mode));
            EXPECT_TRUE(ComErrors().empty());
            ComponentInfo* c = cm.Comp(0);
            ASSERT_TRUE(c);
            EXPECT_EQ(cm.LastAddedComponent(), c);
            EXPECT_EQ(pr->GetNComponents(), 1);
            EXPECT_EQ(c->IsCOMCalvex(), 1);
            // Compares addresses: the component must be bound to the very object at position 0,
            // not to another compound with the same values.
            EXPECT_EQ(c->GetCOMBasicCompound(), static_cast<IUnknown*>(CompoundAt(0)));
            ComponentInfo* shadow = calvex::StandInCompound::ShadowOf(CompoundAt(0));
            EXPECT_EQ(shadow->IdGet(), kMethane);
            EXPECT_NEAR(shadow->BasicGet(CriticalTemperature), k.compoundTc, kTcTol);
            // In COM mode the component reads the compound.
            EXPECT_NEAR(c->BasicGet(CriticalTemperature), k.compoundTc, kTcTol);
            // Leaving COM mode turns BasicGet back to the component's own record. For mode 5 the
            // same call then goes from 191.5 to about 190.564, which shows that nothing was
            // copied; for modes 0 and 1 it stays at 191.5.
            c->SetCOMCalvex(0);
            EXPECT_NEAR(c->BasicGet(CriticalTemperature), k.localTc, kTcTol);
        }
    }
}

TEST_F(ComponentManagerCOMTest, AFailedBindingLeavesListSetsAndCollectionAsTheyWere) {
    // Methane is in the package; adding CO2 fails at each step of the
    // binding. The CO2 compound leaves the collection where it can be found.
    struct Case {
        const char* what;
        bool compoundInCollection;
        GUID failedInterface;  // GUID_NULL: none
        int mode;
        // Compared whole. The key with the hyphen belongs to the compound and identity interfaces,
        // the one without it to the identity set-up interface, so the spelling tells which step of
        // the binding failed.
        const char* key;
        HRESULT hr;
        // Methane's compound accounts for 1. The count is 2 just where IBasicCompound itself is
        // refused: the CO2 compound then cannot be recognised and stays in place. In the first
        // case CO2's compound was not there to begin with.
        LONG compoundsAfter;
    } cases[] = {
        {"no compound at its position", false, GUID_NULL, 2, "COMCalvex-get_CompoundFailed", DISP_E_BADINDEX,
         1},
        {"no compound interface", true, IBasicCompound::iid, 2, "COMCalvex-QIFailed", E_NOINTERFACE, 2},
        {"the compound does not read", true, ICompoundIdentity::iid, 0, "COMCalvex-QIFailed", E_NOINTERFACE,
         1},
        {"the compound takes no identity", true, ICompoundIdentitySetup::iid, 2, "COMCalvexQIFailed",
         E_NOINTERFACE, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        Append(kMethane);
        if (k.compoundInCollection) Append(kCO2);
        ComponentManager cm(nullptr);
        cm.SetCOMCompoundCollection(m_collection);
        ASSERT_TRUE(cm.AddComponent(kMethane, 2));
        IPInfo* pr = cm.GetIP(Text("pr"));
        ASSERT_TRUE(pr);
        // Has the database manager hold a finished CO2 before the fault is set. The failing add
        // then works on this object, and its name and critical temperature can be compared with
        // what they were.
        ComponentInfo* co2 = DB()->GetAndFinish(kCO2);
        ASSERT_TRUE(co2);
        const Text co2Name = co2->NameGet(0);

        plat::HostLog().Clear();
        if (k.failedInterface != GUID_NULL)
            plat::ComRegistry::FailQI(CLSID_BasicCompound, k.failedInterface, E_NOINTERFACE);
        EXPECT_FALSE(cm.AddComponent(kCO2, k.mode));
        // The fault applies to the whole compound class, methane's compound included, so it has to
        // go before the checks and before the second attempt below.
        plat::ComRegistry::ClearFaults();

        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, k.key);
        ASSERT_TRUE(e);
        // An HRESULT is a signed 32-bit number and keeps its sign when widened: E_NOINTERFACE,
        // 0x80004002, is logged as -2147467262.
        EXPECT_EQ(IntArg(e, 0), static_cast<int64_t>(k.hr));
        EXPECT_EQ(cm.ActualNC(), 1);
        EXPECT_EQ(cm.LastAddedComponent(), cm.Comp(0));
        EXPECT_EQ(pr->GetNComponents(), 1);
        EXPECT_EQ(Count(), k.compoundsAfter);
        EXPECT_EQ(calvex::StandInCompound::ShadowOf(CompoundAt(0))->IdGet(), kMethane);
        // The database manager's component is whole and local.
        EXPECT_EQ(co2->IsCOMCalvex(), 0);
        EXPECT_EQ(co2->NameGet(0), co2Name);
        EXPECT_NEAR(co2->BasicGet(CriticalTemperature), kTcCO2, kTcTol);

        // The package takes CO2 once its compound is there.
        if (k.compoundsAfter == 1) Append(kCO2);
        // The list still has one component, so CO2 is bound at position 1 again. That is where the
        // compound was just appended or, in the case with two compounds left, where it stayed. The
        // kij then shows that the set took the pair correctly after the failure.
        ASSERT_TRUE(cm.AddComponent(kCO2, 2));
        EXPECT_EQ(pr->GetNComponents(), 2);
        EXPECT_NEAR(pr->GetKij(0, 1, 0), kKijMethaneCO2, 1e-12);
    }
}

TEST_F(ComponentManagerCOMTest, AnUnfinishedComponentIsNotAddedAndItsCompoundLeaves) {
    // Family 1 is never completed, so a held component of that family stays
    // unfinished.
    ComponentInfo* hypo = DB()->GetNewHypoWithBaseName(Text("Unfinished"));
    ASSERT_TRUE(hypo);
    // The family is put after the hypothetical is made, which leaves the database manager holding
    // a component that can be looked up by id but not completed.
    hypo->FamilyPut(static_cast<ChemicalFamily>(1));
    ASSERT_FALSE(hypo->IsFinished());
    IBasicCompound* compound = NewCompound(0);
    plat::ComRef<ICompoundIdentitySetup> id;
    ASSERT_EQ(plat::Query(compound, id), S_OK);
    ASSERT_EQ(id->put_MerovanceID(static_cast<LONG>(hypo->IdGet())), S_OK);
    // Drops the extra interface reference before the compound is handed over. The test then holds
    // none, and taking the compound out of the collection can end it.
    id.Reset();
    Append(m_collection, compound);
    ComponentManager cm(nullptr);
    cm.SetCOMCompoundCollection(m_collection);
    EXPECT_FALSE(cm.AddComponent(static_cast<int>(hypo->IdGet()), 2));
    EXPECT_EQ(cm.ActualNC(), 0);
    EXPECT_EQ(Count(), 0);
}

TEST_F(ComponentManagerCOMTest, ReAddingAnIdChangesNeitherListSetsNorCollection) {
    Append(kMethane);
    Append(kCO2);
    ComponentManager cm(nullptr);
    cm.SetCOMCompoundCollection(m_collection);
    ASSERT_TRUE(cm.AddComponent(kMethane, 2));
    ASSERT_TRUE(cm.AddComponent(kCO2, 2));
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);
    IUnknown* bound = cm.Comp(0)->GetCOMBasicCompound();
    // Asks for the first component again, and with another mode. The answer is true because the id
    // is in the list, yet nothing moves: the last added component is still CO2 at position 1, and
    // methane keeps the compound noted in bound.
    EXPECT_TRUE(cm.AddComponent(kMethane, 0));
    EXPECT_EQ(cm.ActualNC(), 2);
    EXPECT_EQ(cm.LastAddedComponent(), cm.Comp(1));
    EXPECT_EQ(pr->GetNComponents(), 2);
    EXPECT_NEAR(pr->GetKij(0, 1, 0), kKijMethaneCO2, 1e-12);
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(cm.Comp(0)->GetCOMBasicCompound(), bound);
    // The component list holds the collection too.
    EXPECT_EQ(cm.GetCompList()->GetCOMCompoundCollection(), m_collection);
}

// A collection that notes on which thread each compound is asked for.
class RecordingCollection : public plat::ComObject<RecordingCollection, ICompoundCollection> {
public:
    // Holds its own reference on the wrapped collection until the destructor. It offers
    // ICompoundCollection and nothing more, which the loader test uses as a collection that
    // provides no loader.
    explicit RecordingCollection(ICompoundCollection* inner) : m_inner(inner) { m_inner->AddRef(); }
    ~RecordingCollection() override { m_inner->Release(); }
    HRESULT GetNumberOfCompounds(LONG* n) override { return m_inner->GetNumberOfCompounds(n); }
    HRESULT Item(LONG index, IDispatch** item) override {
        // Noted before the call is passed on, so a request that fails counts too. The size of the
        // vector is the number of Item calls, and the tests expect one for each component bound.
        onMainThread.push_back(OnMainThread());
        return m_inner->Item(index, item);
    }
    std::vector<bool> onMainThread;

private:
    ICompoundCollection* m_inner;
};

TEST_F(ComponentManagerCOMTest, BindingFromAnotherThreadRunsOnTheMainThread) {
    Append(kMethane);
    Append(kCO2);
    auto* recording = new RecordingCollection(m_collection);
    {
        ComponentManager cm(nullptr);
        cm.SetCOMCompoundCollection(recording);
        {
            // Inside this block OnMainThread() answers false although the code still runs on the
            // test's own thread, which tests the switch without a second thread. The worker below
            // does it with a real one.
            plat::ScopedOffMainThread offMain;
            EXPECT_TRUE(cm.AddComponent(kMethane, 2));
            EXPECT_FALSE(OnMainThread());
        }
        std::atomic<bool> done{false};
        bool added = false;
        std::thread worker([&] {
            added = cm.AddComponent(kCO2, 2);
            done = true;
        });
        // The main thread has to keep serving calls while it waits. Joining at once would block
        // it, and the worker would wait for a main thread that is itself waiting for the worker.
        // The join comes after done is set, and added is read after the join, so it needs no lock.
        EXPECT_TRUE(plat::RunUntil([&] { return done.load(); }));
        worker.join();
        EXPECT_TRUE(added);
        ASSERT_EQ(recording->onMainThread.size(), 2u);
        EXPECT_TRUE(recording->onMainThread[0]);
        EXPECT_TRUE(recording->onMainThread[1]);
        EXPECT_EQ(cm.ActualNC(), 2);
        EXPECT_EQ(cm.Comp(1)->IsCOMCalvex(), 1);
    }
    // The test's reference goes last, after the block has ended the component manager that was
    // using the collection.
    recording->Release();
}

// ---------------------------------------------------------------------------
// Extension packages

// CO2 as an extension package gives it: its own critical constants.
std::unique_ptr<calvex::TestExtension, void (*)(calvex::TestExtension*)> NewExtension() {
    // A COM object ends with its last Release and not with delete, hence the unique_ptr with its
    // own deleter. The single reference made here belongs to the pointer.
    auto* ext = new calvex::TestExtension;
    ext->property.present = true;
    // The package's one component is at position 0. Its TC of 305.5 is 1.37 K above the databank's
    // 304.13, so a test can see whose value was taken.
    ext->components.push_back(
        {static_cast<LONG>(kCO2), Text("CO2"), {{Text("TC"), 305.5}, {Text("PC"), 7390.0}}});
    return {ext, [](calvex::TestExtension* e) { e->Release(); }};
}

TEST_F(ComponentManagerCOMTest, ExtensionComponentTakesThePackagesValuesAndIsBound) {
    Append(kMethane);
    auto ext = NewExtension();
    ComponentManager cm(nullptr);
    cm.SetCOMCompoundCollection(m_collection);
    ASSERT_TRUE(cm.AddComponent(kMethane, 2));
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);
    // Appended after methane was added, so the compound sits at position 1, the place the next
    // component will have in the list.
    Append(kCO2);
    plat::HostLog().Clear();
    ASSERT_TRUE(cm.AddExtPkgComponent(kCO2, 0, ext.get()));
    EXPECT_TRUE(ComErrors().empty());
    EXPECT_EQ(ext->addedIds, std::vector<long>{kCO2});
    // The position asked for is the one in the extension package, the second argument of
    // AddExtPkgComponent. It is independent of position 1, which CO2 takes in the component list
    // and in the collection.
    EXPECT_EQ(ext->positionsAsked, std::vector<LONG>{0});
    ASSERT_EQ(cm.ActualNC(), 2);
    ComponentInfo* c = cm.Comp(1);
    EXPECT_EQ(c->IdGet(), kCO2);
    EXPECT_TRUE(c->IsFinished());
    EXPECT_EQ(c->IsCOMCalvex(), 1);
    EXPECT_EQ(c->GetCOMBasicCompound(), static_cast<IUnknown*>(CompoundAt(1)));
    // Exact comparison is right here: the value is handed on without conversion or arithmetic.
    EXPECT_EQ(c->BasicGet(CriticalTemperature), 305.5);
    EXPECT_EQ(c->BasicGet(CriticalPressure), 7390.0);
    EXPECT_EQ(calvex::StandInCompound::ShadowOf(CompoundAt(1))->BasicGet(CriticalPressure), 7390.0);
    EXPECT_EQ(pr->GetNComponents(), 2);
    EXPECT_NEAR(pr->GetKij(0, 1, 0), kKijMethaneCO2, 1e-12);
    // The id is in the list by now, so the answer is true without the handler being called again;
    // addedIds still has its one entry.
    EXPECT_TRUE(cm.AddExtPkgComponent(kCO2, 0, ext.get()));
    EXPECT_EQ(cm.ActualNC(), 2);
    EXPECT_EQ(ext->addedIds.size(), 1u);
}

TEST_F(ComponentManagerCOMTest, ExtensionComponentWithoutCollectionIsCompletedAndHeld) {
    // H2S is read from the databank for this add, not held before.
    ASSERT_EQ(DB()->GetInternalComponent(kH2S), nullptr);
    ComponentManager cm(nullptr);
    ASSERT_TRUE(cm.AddComponent(kMethane, 0));
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);
    auto ext = NewExtension();
    // The handler offers CO2 and not H2S, and the add still succeeds: without a collection there
    // is no compound to fill, so the handler is not called and addedIds stays empty. The component
    // comes from the databank instead.
    ASSERT_TRUE(cm.AddExtPkgComponent(kH2S, 0, ext.get()));
    ASSERT_EQ(cm.ActualNC(), 2);
    EXPECT_EQ(cm.Comp(1)->IdGet(), kH2S);
    EXPECT_TRUE(cm.Comp(1)->IsFinished());
    EXPECT_EQ(cm.Comp(1)->IsCOMCalvex(), 0);
    EXPECT_EQ(DB()->GetInternalComponent(kH2S), cm.Comp(1));
    EXPECT_EQ(pr->GetNComponents(), 2);
    EXPECT_NEAR(pr->GetKij(0, 1, 0), kKijMethaneH2S, 1e-12);
    EXPECT_TRUE(ext->addedIds.empty());
    // An id that yields no component must fail before the handler matters, which is null here.
    EXPECT_FALSE(cm.AddExtPkgComponent(4321, 0, nullptr));
    EXPECT_EQ(cm.ActualNC(), 2);
}

TEST_F(ComponentManagerCOMTest, AFailedExtensionStepLeavesThePackageAsItWas) {
    struct Case {
        const char* what;
        long id;
        bool compound;         // the component's compound is in the collection
        // Name of the handler's operation that is to fail, used as the key into the handler's
        // failures; null lets them succeed.
        const char* failing;   // the handler's operation that fails
        GUID failedInterface;  // a compound interface that fails (GUID_NULL: none)
        // Position in the extension package. The package has one component, so 3 is past its end
        // and brings DISP_E_BADINDEX from the handler.
        int index;
        const char* key;
        HRESULT hr;
    } cases[] = {
        {"no compound", kCO2, false, nullptr, GUID_NULL, 0, "COMCalvex-get_CompoundFailed", DISP_E_BADINDEX},
        {"AddPkgLastComp", kCO2, true, "AddPkgLastComp", GUID_NULL, 0, "COMCalvex-AddPkgLastCompFailed",
         E_FAIL},
        {"GetPkgCompInfo", kCO2, true, "GetPkgCompInfo", GUID_NULL, 0, "COMCalvex-GetPkgCompInfoFailed",
         E_FAIL},
        {"a position the package lacks", kCO2, true, nullptr, GUID_NULL, 3, "COMCalvex-GetPkgCompInfoFailed",
         DISP_E_BADINDEX},
        // After the sets took the component: the copy into the compound.
        {"the compound takes no identity", kCO2, true, nullptr, ICompoundIdentitySetup::iid, 0,
         "COMCalvexQIFailed", E_NOINTERFACE},
        // A databank record read for this add goes again.
        {"a record not held", kH2S, false, nullptr, GUID_NULL, 0, "COMCalvex-get_CompoundFailed",
         DISP_E_BADINDEX},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Fresh();
        Append(kMethane);
        ComponentManager cm(nullptr);
        cm.SetCOMCompoundCollection(m_collection);
        ASSERT_TRUE(cm.AddComponent(kMethane, 2));
        IPInfo* pr = cm.GetIP(Text("pr"));
        ASSERT_TRUE(pr);
        if (k.compound) Append(k.id);
        // Made anew for each case, so failures set for one case do not reach the next.
        auto ext = NewExtension();
        if (k.failing) ext->failures[k.failing] = E_FAIL;
        plat::HostLog().Clear();
        if (k.failedInterface != GUID_NULL)
            plat::ComRegistry::FailQI(CLSID_BasicCompound, k.failedInterface, E_NOINTERFACE);
        EXPECT_FALSE(cm.AddExtPkgComponent(k.id, k.index, ext.get()));
        plat::ComRegistry::ClearFaults();
        const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, k.key);
        ASSERT_TRUE(e);
        EXPECT_EQ(IntArg(e, 0), static_cast<int64_t>(k.hr));
        EXPECT_EQ(cm.ActualNC(), 1);
        EXPECT_EQ(cm.LastAddedComponent(), cm.Comp(0));
        EXPECT_EQ(pr->GetNComponents(), 1);
        // One compound is left in every case: where CO2's was appended, the failed add has to take
        // it out again, even after the sets had accepted the component.
        EXPECT_EQ(Count(), 1);
        // Whether the component is still held may differ from case to case, but if it is, it must
        // be back out of COM mode.
        if (ComponentInfo* held = DB()->GetInternalComponent(k.id)) {
            EXPECT_EQ(held->IsCOMCalvex(), 0);
        }
    }
    // Looks at the database manager of the last case, which is the H2S one. A case added after it
    // would bring a new manager through Fresh(), and this check would no longer prove that the
    // record was dropped.
    EXPECT_EQ(DB()->GetInternalComponent(kH2S), nullptr);
}

TEST_F(ComponentManagerCOMTest, HandlerCallsGiveTheHandlersResultAndFailWithoutOne) {
    ComponentManager cm(nullptr);
    int n = -1;
    VARIANT names;
    // The first call fails for want of a handler and need not write to the variant, so it must
    // hold a valid empty value beforehand.
    VariantInit(&names);
    EXPECT_EQ(cm.ExtHandlerGetPkgCompInfo(nullptr, 0, nullptr, &n, &names), E_FAIL);
    EXPECT_EQ(cm.ExtHandlerAddPkgLastComp(nullptr, nullptr), E_FAIL);
    EXPECT_EQ(cm.ReleaseObject(nullptr), static_cast<long>(E_FAIL));

    auto ext = NewExtension();
    IBasicCompound* compound = NewCompound(kCO2);
    {
        plat::ScopedOffMainThread offMain;
        EXPECT_EQ(cm.ExtHandlerAddPkgLastComp(ext.get(), compound), S_OK);
        EXPECT_EQ(cm.ExtHandlerGetPkgCompInfo(ext.get(), 0, compound, &n, &names), S_OK);
    }
    // Two names, TC and PC, come back as an array of strings. The array belongs to the caller,
    // hence the VariantClear.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(names.vt, VT_ARRAY | VT_BSTR);
    VariantClear(&names);
    EXPECT_EQ(ext->addedIds, std::vector<long>{kCO2});
    compound->AddRef();
    // ReleaseObject returns the count that is left: 1 from NewCompound, 2 after AddRef, 1 after
    // this call. It also shows that the handler calls above kept no reference. The Release that
    // follows ends the compound.
    EXPECT_EQ(cm.ReleaseObject(compound), 1);
    compound->Release();
}

// ---------------------------------------------------------------------------
// SynchronizeWithComCalvex

// An empty compound with an id, a name and a critical temperature.
IBasicCompound* CompoundWithId(long id, const char* name, double tc) {
    // Reads nothing from the databases, unlike NewCompound with an id, so ids unknown to the
    // databank such as 20001 can be used. The reference returned is meant to be handed to Append.
    IBasicCompound* c = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_BasicCompound, nullptr, 23, IBasicCompound::iid, reinterpret_cast<void**>(&c)),
        S_OK);
    plat::ComRef<ICompoundIdentitySetup> identity;
    EXPECT_EQ(plat::Query(c, identity), S_OK);
    plat::BstrArg bname(name);
    EXPECT_EQ(identity->put_MerovanceID(static_cast<LONG>(id)), S_OK);
    EXPECT_EQ(identity->put_Name(bname.Get()), S_OK);
    plat::ComRef<ICompoundPropertySetup> setup;
    EXPECT_EQ(plat::Query(c, setup), S_OK);
    plat::BstrArg tcName("TC");
    EXPECT_EQ(setup->SetPointProperty(tcName.Get(), 0, tc), S_OK);
    return c;
}

TEST_F(ComponentManagerCOMTest, SynchronisingMakesTheListTheCollectionsCompounds) {
    // H2S is not held (its record is read), 20001 is a hypothetical of the
    // package, methane is held already.
    Append(m_collection, CompoundWithId(kH2S, "Hydrogen sulfide", 373.1));
    Append(m_collection, CompoundWithId(20001, "Hypo", 400.0));
    Append(kMethane);
    // Kept so that the test can show further down that the list takes this same object and not a
    // second methane.
    ComponentInfo* methane = DB()->GetInternalComponent(kMethane);
    ASSERT_TRUE(methane);
    ASSERT_EQ(DB()->GetInternalComponent(kH2S), nullptr);

    ComponentManager cm(nullptr);
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);
    ASSERT_TRUE(cm.SynchronizeWithComCalvex(false, nullptr, m_collection));
    ASSERT_EQ(cm.ActualNC(), 3);
    const long ids[] = {kH2S, 20001, kMethane};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ComponentInfo* c = cm.Comp(i);
        EXPECT_EQ(c->IdGet(), ids[i]);
        EXPECT_EQ(c->IsCOMCalvex(), 1);
        EXPECT_TRUE(c->IsFinished());
        EXPECT_EQ(c->GetCOMBasicCompound(), static_cast<IUnknown*>(CompoundAt(i)));
        EXPECT_EQ(DB()->GetInternalComponent(ids[i]), c);
    }
    EXPECT_EQ(cm.Comp(2), methane);
    EXPECT_EQ(cm.Comp(1)->BasicGet(CriticalTemperature), 400.0);
    EXPECT_TRUE(DB()->InBaseComponents(kH2S));
    EXPECT_EQ(DB()->UserComponents().IndexOf(cm.Comp(1)), 0);
    EXPECT_EQ(cm.GetCompList()->GetCOMCompoundCollection(), m_collection);
    EXPECT_EQ(cm.GetCOMCompoundCollection(), m_collection);
    // The sets followed every component.
    EXPECT_EQ(pr->GetNComponents(), 3);
    // H2S is at position 0 and methane at 2, so the pair is (0, 2). The hypothetical between them
    // must not shift the positions in the set.
    EXPECT_NEAR(pr->GetKij(0, 2, 0), kKijMethaneH2S, 1e-12);

    // A second agreement with the same collection adds nothing.
    ASSERT_TRUE(cm.SynchronizeWithComCalvex(false, nullptr, m_collection));
    EXPECT_EQ(cm.ActualNC(), 3);
    EXPECT_EQ(pr->GetNComponents(), 3);
}

TEST_F(ComponentManagerCOMTest, SynchronisingWithTheFlagGivesOnlyNewComponentsToTheExternalList) {
    Append(kMethane);
    Append(m_collection, CompoundWithId(20002, "ExtHypo", 410.0));
    ComponentManager cm(nullptr);
    // The flag sends newly made components to the external list. Methane was held before the call
    // and so stays out of it (index -1), while the hypothetical 20002 becomes its single entry.
    ASSERT_TRUE(cm.SynchronizeWithComCalvex(true, nullptr, m_collection));
    ASSERT_EQ(cm.ActualNC(), 2);
    const ComponentInfoList& external = DB()->ExternalComponents();
    EXPECT_EQ(external.Count(), 1);
    EXPECT_EQ(external.IndexOf(cm.Comp(1)), 0);
    EXPECT_EQ(external.IndexOf(cm.Comp(0)), -1);
    EXPECT_EQ(cm.Comp(1)->OwnerViewable(), DB());
}

TEST_F(ComponentManagerCOMTest, ACollectionThatCannotBeReadChangesNothing) {
    Append(kMethane);
    Append(kCO2);
    ComponentManager cm(nullptr);
    EXPECT_FALSE(cm.SynchronizeWithComCalvex(false, nullptr, nullptr));
    plat::HostLog().Clear();
    plat::ComRegistry::FailQI(CLSID_BasicCompound, IBasicCompound::iid, E_NOINTERFACE);
    EXPECT_FALSE(cm.SynchronizeWithComCalvex(false, nullptr, m_collection));
    plat::ComRegistry::ClearFaults();
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvex-QIFailed"}));
    EXPECT_EQ(cm.ActualNC(), 0);
    // The list must not take the collection before its compounds have been read, or a failed
    // agreement would leave it tied to a collection its components are not bound to.
    EXPECT_EQ(cm.GetCompList()->GetCOMCompoundCollection(), nullptr);
    EXPECT_EQ(DB()->GetInternalComponent(kMethane)->IsCOMCalvex(), 0);
}

TEST_F(ComponentManagerCOMTest, AgreementAndExtensionAddsFromAnotherThreadRunOnTheMainThread) {
    Append(kMethane);
    auto* recording = new RecordingCollection(m_collection);
    auto* ext = new calvex::TestExtension;
    ext->components.push_back({static_cast<LONG>(kMethane), Text("Methane"), {{Text("TC"), 190.6}}});
    {
        // Two managers take methane from the same collection, one by agreement and one through the
        // extension. One Item call from each makes the two entries checked below. The block ends
        // both managers before ext and recording are released.
        ComponentManager synchronised(nullptr), extended(nullptr);
        extended.SetCOMCompoundCollection(recording);
        plat::ScopedOffMainThread offMain;
        EXPECT_TRUE(synchronised.SynchronizeWithComCalvex(false, nullptr, recording));
        EXPECT_TRUE(extended.AddExtPkgComponent(kMethane, 0, ext));
        EXPECT_EQ(synchronised.ActualNC(), 1);
        EXPECT_EQ(extended.ActualNC(), 1);
    }
    ASSERT_EQ(recording->onMainThread.size(), 2u);
    EXPECT_TRUE(recording->onMainThread[0]);
    EXPECT_TRUE(recording->onMainThread[1]);
    EXPECT_EQ(ext->addedIds, std::vector<long>{kMethane});
    ext->Release();
    recording->Release();
}

// ---------------------------------------------------------------------------
// ProcessByCOMCalvex

TEST_F(ComponentManagerCOMTest, LoaderNamesJoinTheListOncePerId) {
    // A list that knows water under another name keeps it.
    CompNameList names(true);
    names += new CompName(Text("Eau"), Text("H2O"), 19, static_cast<ChemicalFamily>(0), 0);
    ASSERT_TRUE(ProcessByCOMCalvex(m_collection, names));
    CompNameList* all = DB()->GetAllComponentNames();
    ASSERT_TRUE(all);
    // Main names by id, leaving synonyms out. The loader is expected to give one entry for each of
    // these ids.
    std::map<long, const CompName*> mainEntries;
    for (int k = 0; k < all->Count(); ++k)
        if ((*all)[k]->GetPackedWord() & CompName::kMainNameBit) mainEntries[(*all)[k]->GetId()] = (*all)[k];
    // "Eau" already stands for id 19, so water's entry is not added: with N main ids, N - 1 join
    // the one that was there and the count is N.
    EXPECT_EQ(names.Count(), static_cast<int>(mainEntries.size()));
    int water = 0;
    const CompName* methane = nullptr;
    for (int k = 0; k < names.Count(); ++k) {
        if (names[k]->GetId() == 19) ++water;
        if (names[k]->GetId() == kMethane) methane = names[k];
    }
    EXPECT_EQ(water, 1);
    EXPECT_EQ(names[0]->GetName(), "Eau");
    ASSERT_TRUE(methane);
    EXPECT_EQ(methane->GetName(), "Methane");
    EXPECT_EQ(methane->GetPackedWord(), CompName::kMainNameBit);
    EXPECT_EQ(methane->GetFamily(), mainEntries[kMethane]->GetFamily());
}

// A collection whose loader gives scripted columns, or fails.
class ScriptedCollection
    : public plat::ComObject<ScriptedCollection, ICompoundCollection, ICompoundLoaderProvider> {
public:
    // The collection owns this reference: tests put a new loader here and leave its release to the
    // destructor.
    ScriptedLoader* loader = nullptr;  // null: no loader
    ~ScriptedCollection() override {
        if (loader) loader->Release();
    }
    HRESULT GetNumberOfCompounds(LONG* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT GetLoader(BSTR name, IDispatch** out) override {
        *out = nullptr;
        // Gives the loader under this one name. The out pointer is already null at this point, so
        // a failure leaves nothing for the caller to release.
        if (!loader || plat::FromBstr(name) != "Merovance") return E_INVALIDARG;
        loader->AddRef();
        *out = loader;
        return S_OK;
    }
};

TEST_F(ComponentManagerCOMTest, LoaderFailuresAddNothing) {
    const std::vector<std::string> three = {"A", "B", "C"};
    const std::vector<std::string> ids = {"9001", "9002", "9003"};
    struct Case {
        const char* what;
        bool loader;
        const char* missing;  // the column the loader fails
        bool shortIds;
        // Matched letter for letter with what is logged. The ids column's key has "->" and the
        // families column's has "Compunds"; names and formulas share a key.
        const char* key;
    } cases[] = {
        {"no loader", false, nullptr, false, "COMCalvex-GetLoaderFailed"},
        {"names", true, "Name", false, "COMCalvex-Get_AllCompoundsFailed"},
        {"ids", true, "MerovanceID", false, "COMCalvex->Get_AllCompoundsFailed"},
        {"formulas", true, "ChemicalFormula", false, "COMCalvex-Get_AllCompoundsFailed"},
        {"families", true, "Family", false, "COMCalvex-Get_AllCompundsFailed"},
        {"ids one short", true, nullptr, true, "COMCalvex-NumCompsChanged"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto* collection = new ScriptedCollection;
        if (k.loader) {
            collection->loader = new ScriptedLoader;
            collection->loader->columns = {{"Name", three},
                                           {"MerovanceID", ids},
                                           {"ChemicalFormula", three},
                                           {"Family", {"0", "1", "2"}}};
            if (k.missing) collection->loader->columns.erase(k.missing);
            if (k.shortIds) collection->loader->columns["MerovanceID"].pop_back();
        }
        CompNameList names(true);
        plat::HostLog().Clear();
        EXPECT_FALSE(ProcessByCOMCalvex(collection, names));
        EXPECT_TRUE(plat::HostLog().ExpectErrors({k.key}));
        // Holds also when the names column was read before a later one failed: entries join the
        // list after the columns have been read and found equally long.
        EXPECT_EQ(names.Count(), 0);
        if (k.shortIds) {
            const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, k.key);
            EXPECT_EQ(IntArg(e, 0), 3);
            EXPECT_EQ(IntArg(e, 1), 2);
        }
        collection->Release();
    }
    // A collection without a loader provider.
    auto* plain = new RecordingCollection(m_collection);
    CompNameList names(true);
    plat::HostLog().Clear();
    EXPECT_FALSE(ProcessByCOMCalvex(plain, names));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvex-QIFailed"}));
    plain->Release();
}

TEST_F(ComponentManagerCOMTest, LoaderEntriesWithoutAWholeIdAreSkippedAndFamiliesAre16BitOnTheMainThread) {
    auto* collection = new ScriptedCollection;
    collection->loader = new ScriptedLoader;
    // Four rows give two entries. "x12" is not a whole number and is skipped, " 9003 " is accepted
    // in spite of its spaces, and the second 9001 is dropped because the first row has that id.
    collection->loader->columns = {{"Name", {"A", "B", "C", "D"}},
                                   {"MerovanceID", {"9001", "x12", " 9003 ", "9001"}},
                                   {"ChemicalFormula", {"FA", "FB", "FC", "FD"}},
                                   {"Family", {"70000", "1", "-1", "2"}}};
    CompNameList names(true);
    {
        plat::ScopedOffMainThread offMain;
        ASSERT_TRUE(ProcessByCOMCalvex(collection, names));
    }
    // One entry for each of the four columns, each fetched on the main thread although the call
    // came from off it.
    EXPECT_EQ(collection->loader->onMainThread, std::vector<bool>(4, true));
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names[0]->GetName(), "A");
    EXPECT_EQ(names[0]->GetFormula(), "FA");
    EXPECT_EQ(names[0]->GetId(), 9001);
    // The family keeps the low 16 bits as a signed number: 70000 becomes 4464, and the -1 of the
    // third row stays -1 where an unsigned value would give 65535.
    EXPECT_EQ(static_cast<int>(names[0]->GetFamily()), 70000 - 65536);
    EXPECT_EQ(names[1]->GetName(), "C");
    EXPECT_EQ(names[1]->GetId(), 9003);
    EXPECT_EQ(static_cast<int>(names[1]->GetFamily()), -1);
    collection->Release();
}

}  // namespace
