// The property manager as the face of its extension handler: a query for
// ICOMExtensionHandler gives the manager, which hands every call to the
// handler it holds (none known by default, a scripted one in tests); and the
// handler obtained so serves a component manager adding an extension
// package's components, whose compounds then carry the package's values into
// a list made to agree with the collection.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HostTest.h"
#include "calvex/Calvex.h"
#include "calvex/CompoundCollection.h"
#include "calvex/ExtensionHandler.h"
#include "calvex/PropertyManager.h"
#include "calvex/StandInCompound.h"
#include "calvex_api/CalvexApi.h"
#include "components/ComponentCOM.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/MainThread.h"
#include "oswin/ComRegistry.h"
#include "oswin/SafeArray.h"
#include "oswin/Variant.h"

using namespace FenwixEnums;

namespace {

constexpr long kMethane = 1, kCO2 = 14;
// Critical temperature of CO2, K (NIST Chemistry WebBook 304.13; the
// databank's value lies within 0.1 K of it). The extension package gives
// its own 305.5 K and 7390 kPa, far enough from it to tell them apart.
constexpr double kTcCO2 = 304.13, kTcTol = 0.1;
constexpr double kExtTcCO2 = 305.5, kExtPcCO2 = 7390.0;

ULONG Refs(IUnknown* o) {
    o->AddRef();
    return o->Release();
}

template <class I>
I* Create(REFCLSID clsid) {
    I* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p)), S_OK);
    return p;
}

// An extension package that brings H2S (not asked for) and CO2 with its own
// critical constants.
calvex::TestExtension* NewExtension() {
    auto* ext = new calvex::TestExtension;
    ext->property.present = true;
    ext->property.name = Text("TestPackage");
    ext->components.push_back({15, Text("H2S"), {}});
    ext->components.push_back(
        {static_cast<LONG>(kCO2), Text("CO2"), {{Text("TC"), kExtTcCO2}, {Text("PC"), kExtPcCO2}}});
    return ext;
}

class PropertyManagerExtensionTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        calvex::RegisterClasses();
        m_live = plat::ComLiveTotal();
        ComponentDBManager::SetHierarchy(Text());
        m_fpm = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        m_collection = Create<ICompoundCollection>(CLSID_CompoundCollection);
        m_manager = Create<ICalvexPropertyManager>(CLSID_CalvexPropertyManager);
        ASSERT_TRUE(m_collection && m_manager);
    }
    void TearDown() override {
        plat::ComRegistry::ClearFaults();
        if (m_manager) m_manager->Release();
        if (m_collection) m_collection->Release();
        m_fpm.reset();
        ComponentDBManager::SetHierarchy(Text());
        EXPECT_EQ(plat::ComLiveTotal(), m_live);
        HostTest::TearDown();
    }

    calvex::PropertyManager* Standin() const { return static_cast<calvex::PropertyManager*>(m_manager); }
    // The handler as the library finds it: asked of the property manager.
    ICOMExtensionHandler* QueryHandler() const {
        ICOMExtensionHandler* handler = nullptr;
        EXPECT_EQ(m_manager->QueryInterface(ICOMExtensionHandler::iid, reinterpret_cast<void**>(&handler)),
                  S_OK);
        return handler;
    }
    // Appends the databank compound of an id to the package's collection.
    void Append(long id) {
        auto* c = Create<IBasicCompound>(CLSID_BasicCompound);
        ASSERT_NE(c, nullptr);
        plat::ComRef<ICompoundInit> init;
        ASSERT_EQ(plat::Query(c, init), S_OK);
        plat::BstrArg path("databases/");
        EXPECT_EQ(init->InitMethod(path.Get(), id), 1);
        plat::ComRef<ICompoundCollectionEdit> edit;
        ASSERT_EQ(plat::Query(m_collection, edit), S_OK);
        EXPECT_EQ(edit->AddLastCompound(c, path.Get()), S_OK);
        c->Release();
    }
    LONG Count() const {
        LONG n = -1;
        EXPECT_EQ(m_collection->GetNumberOfCompounds(&n), S_OK);
        return n;
    }
    // The position of an id among the extension's components, as the
    // package's set-up finds it; -1 when it is not there.
    static LONG PositionOf(ICOMExtensionHandler* handler, long id) {
        LONG n = 0;
        VARIANT_BOOL picks = VARIANT_FALSE;
        VARIANT ids, names;
        VariantInit(&ids);
        VariantInit(&names);
        LONG found = -1;
        if (handler->PreSetCmpInfo(&n, &picks, &ids, &names) == S_OK)
            for (LONG i = 0; i < n && found < 0; ++i) {
                LONG v = 0;
                if (SafeArrayGetElement(ids.parray, &i, &v) == S_OK && v == id) found = i;
            }
        VariantClear(&ids);
        VariantClear(&names);
        return found;
    }
    static ComponentDBManager* DB() { return FluidPackageManager::CompDBMan; }

    long m_live = 0;
    std::unique_ptr<FluidPackageManager> m_fpm;
    ICompoundCollection* m_collection = nullptr;
    ICalvexPropertyManager* m_manager = nullptr;
};

TEST_F(PropertyManagerExtensionTest, ManagerAnswersForTheHandlerItHolds) {
    ICOMExtensionHandler* handler = QueryHandler();
    ASSERT_NE(handler, nullptr);
    // One object: the handler's face leads back to the manager.
    plat::ComRef<IUnknown> fromHandler, fromManager;
    ASSERT_EQ(handler->QueryInterface(IID_IUnknown, fromHandler.PutVoid()), S_OK);
    ASSERT_EQ(m_manager->QueryInterface(IID_IUnknown, fromManager.PutVoid()), S_OK);
    EXPECT_EQ(fromHandler.Get(), fromManager.Get());
    plat::ComRef<ICalvexPropertyManager> back;
    EXPECT_EQ(plat::Query(handler, back), S_OK);

    // By default no extension.
    VARIANT_BOOL has = VARIANT_TRUE;
    EXPECT_EQ(handler->HasPropertyExtension(&has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    EXPECT_EQ(PositionOf(handler, kCO2), -1);
    LONG setUp = -1;
    EXPECT_EQ(handler->IsPkgSetup(&setUp), S_OK);
    EXPECT_EQ(setUp, 0);

    // A scripted handler takes over, even for a face asked for before; the
    // manager holds one reference to it.
    calvex::TestExtension* ext = NewExtension();
    const ULONG extRefs = Refs(ext);
    Standin()->SetExtensionHandler(ext);
    Standin()->SetExtensionHandler(ext);
    EXPECT_EQ(Refs(ext), extRefs + 1);
    EXPECT_EQ(handler->HasPropertyExtension(&has), S_OK);
    EXPECT_EQ(has, VARIANT_TRUE);
    has = VARIANT_TRUE;
    EXPECT_EQ(handler->HasFlashExtension(&has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);
    BSTR name = nullptr, description = nullptr, setup = nullptr;
    LONG files = -1;
    ASSERT_EQ(handler->GetPropertyExtensionInfo(&name, &description, &files, &setup), S_OK);
    EXPECT_EQ(plat::FromBstr(name), "TestPackage");
    SysFreeString(name);
    SysFreeString(description);
    SysFreeString(setup);
    EXPECT_EQ(PositionOf(handler, kCO2), 1);
    ext->failures["IsPkgSetup"] = static_cast<HRESULT>(0x80041234u);
    EXPECT_EQ(handler->IsPkgSetup(&setUp), static_cast<HRESULT>(0x80041234u)) << "the handler's own result";

    // The manager is never its own handler; null puts back one that knows none.
    Standin()->SetExtensionHandler(handler);
    EXPECT_EQ(Standin()->Extension(), static_cast<ICOMExtensionHandler*>(ext));
    Standin()->SetExtensionHandler(nullptr);
    EXPECT_EQ(Refs(ext), extRefs);
    EXPECT_EQ(handler->HasPropertyExtension(&has), S_OK);
    EXPECT_EQ(has, VARIANT_FALSE);

    // A failed query is the framework's to report.
    plat::ComRegistry::FailQI(CLSID_CalvexPropertyManager, ICOMExtensionHandler::iid, E_NOINTERFACE);
    ICOMExtensionHandler* none = nullptr;
    EXPECT_EQ(m_manager->QueryInterface(ICOMExtensionHandler::iid, reinterpret_cast<void**>(&none)),
              E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    plat::ComRegistry::ClearFaults();

    ext->Release();
    handler->Release();
}

TEST_F(PropertyManagerExtensionTest, HandlerOfTheManagerServesTheComponentManager) {
    Append(kMethane);
    ComponentManager cm(nullptr);
    cm.SetCOMCompoundCollection(m_collection);
    ASSERT_TRUE(cm.AddComponent(kMethane, 2));
    IPInfo* pr = cm.GetIP(Text("pr"));
    ASSERT_TRUE(pr);

    calvex::TestExtension* ext = NewExtension();
    Standin()->SetExtensionHandler(ext);
    ICOMExtensionHandler* handler = QueryHandler();
    ASSERT_NE(handler, nullptr);
    const LONG position = PositionOf(handler, kCO2);
    ASSERT_EQ(position, 1);

    Append(kCO2);
    plat::HostLog().Clear();
    {
        plat::ScopedOffMainThread offMain;  // the add runs on the main thread
        ASSERT_TRUE(cm.AddExtPkgComponent(kCO2, static_cast<int>(position), handler));
    }
    for (const std::string& key : plat::HostLog().Keys(plat::LogKind::Error))
        EXPECT_NE(key.rfind("COMCalvex", 0), 0u) << key;
    EXPECT_EQ(ext->addedIds, std::vector<long>{kCO2});
    EXPECT_EQ(ext->positionsAsked, std::vector<LONG>{position});
    ASSERT_EQ(cm.ActualNC(), 2);
    ComponentInfo* co2 = cm.Comp(1);
    EXPECT_EQ(co2->IdGet(), kCO2);
    EXPECT_EQ(co2->IsCOMCalvex(), 1);
    EXPECT_EQ(co2->GetCOMBasicCompound(),
              static_cast<IUnknown*>(calvex::CompoundCollection::Of(m_collection)->Compound(1)));
    EXPECT_EQ(co2->BasicGet(CriticalTemperature), kExtTcCO2);
    EXPECT_EQ(co2->BasicGet(CriticalPressure), kExtPcCO2);
    EXPECT_EQ(pr->GetNComponents(), 2);

    // A list made to agree with the collection takes the package's values
    // from the compounds.
    ComponentManager agreed(nullptr);
    ASSERT_TRUE(agreed.SynchronizeWithComCalvex(false, nullptr, m_collection));
    ASSERT_EQ(agreed.ActualNC(), 2);
    EXPECT_EQ(agreed.Comp(0)->IdGet(), kMethane);
    EXPECT_EQ(agreed.Comp(1)->IdGet(), kCO2);
    EXPECT_EQ(agreed.Comp(1)->BasicGet(CriticalTemperature), kExtTcCO2);
    EXPECT_EQ(agreed.Comp(1)->BasicGet(CriticalPressure), kExtPcCO2);

    handler->Release();
    ext->Release();
}

TEST_F(PropertyManagerExtensionTest, DefaultHandlerAddsNoExtensionComponent) {
    Append(kMethane);
    ComponentManager cm(nullptr);
    cm.SetCOMCompoundCollection(m_collection);
    ASSERT_TRUE(cm.AddComponent(kMethane, 2));
    ICOMExtensionHandler* handler = QueryHandler();
    ASSERT_NE(handler, nullptr);
    Append(kCO2);
    plat::HostLog().Clear();
    EXPECT_FALSE(cm.AddExtPkgComponent(kCO2, 0, handler));
    const plat::LogEntry* e = plat::HostLog().Last(plat::LogKind::Error, "COMCalvex-AddPkgLastCompFailed");
    ASSERT_NE(e, nullptr);
    ASSERT_FALSE(e->args.empty());
    EXPECT_EQ(std::get<int64_t>(e->args[0]), static_cast<int64_t>(E_FAIL));
    EXPECT_EQ(cm.ActualNC(), 1);
    EXPECT_EQ(Count(), 1) << "the compound taken for it leaves the collection";
    ComponentInfo* held = DB()->GetInternalComponent(kCO2);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->IsCOMCalvex(), 0);
    EXPECT_NEAR(held->BasicGet(CriticalTemperature), kTcCO2, kTcTol);
    handler->Release();
}

}  // namespace
