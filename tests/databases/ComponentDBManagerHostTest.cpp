// Host access to the component database manager: the held components and
// the manager's component manager by attached path and name, the hierarchy
// by entry, the store database and the release of COM objects.
#include <gtest/gtest.h>

#include "HostTest.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "nexum/MainThread.h"
#include "nexum/Variables.h"
#include "oswin/Unknown.h"

namespace {

class ComponentDBManagerHostTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ComponentDBManager::SetHierarchy(Text());
    }
    void TearDown() override {
        ComponentDBManager::SetHierarchy(Text());
        HostTest::TearDown();
    }
    static Viewable* Attached(ComponentDBManager& m, const char* path) {
        return m.AttachedObject(VarDescription(Text(path)));
    }
};

// A COM object that counts its references and notes the thread of its release.
struct CountedDispatch final : IDispatch {
    ULONG refs = 2;
    bool releasedOnMainThread = false;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        releasedOnMainThread = OnMainThread();
        return --refs;
    }
};

TEST_F(ComponentDBManagerHostTest, PathsReachTheHeldComponentsAndTheComponentManager) {
    ComponentDBManager m(nullptr);
    ComponentInfo* water = m.GetAndFinish(19);
    ComponentInfo* methane = m.GetAndFinish(1);
    ComponentInfo* copy = m.GetCloneOf(19);
    ASSERT_TRUE(water && methane && copy);

    EXPECT_EQ(Attached(m, "."), &m);
    EXPECT_EQ(Attached(m, "QnPureComp.201.0"), water);
    EXPECT_EQ(Attached(m, "QnPureComp.201.1"), methane);
    EXPECT_EQ(Attached(m, "QnPureComp.200.0"), copy);
    EXPECT_EQ(Attached(m, "ComponentManager.200"), m.GetComponentManager());
    // Past either list's end, a negative index or another number: nothing.
    for (const char* path : {"QnPureComp.201.2", "QnPureComp.200.1", "QnPureComp.200.-1", "QnPureComp.202.0",
                             "ComponentManager.201"})
        EXPECT_EQ(Attached(m, path), nullptr) << path;
    // A linked path goes on from the component found.
    EXPECT_EQ(Attached(m, "QnPureComp.201.0/."), water);
    Viewable* groups = copy->AttachedObject(VarDescription(Text("UNIFAC.100")));
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(Attached(m, "QnPureComp.200.0/UNIFAC.100"), groups);

    EXPECT_EQ(m.AttachedName(water), Text("QnPureComp.201.0(Water)"));
    EXPECT_EQ(m.AttachedName(methane), Text("QnPureComp.201.1(Methane)"));
    EXPECT_EQ(m.AttachedName(copy), Text::Format("QnPureComp.200.0(%s)", copy->GetName()));
    EXPECT_EQ(m.AttachedName(m.GetComponentManager()),
              Text::Format("ComponentManager.200(%s)", m.GetComponentManager()->GetName()));
    // A component the manager does not hold has no name here; another object its own.
    ComponentInfo stray(nullptr, Text());
    EXPECT_EQ(m.AttachedName(&stray), Text());
    EXPECT_EQ(m.AttachedName(&m), m.GetName());
    EXPECT_EQ(m.AttachedName(nullptr), Text());
}

TEST_F(ComponentDBManagerHostTest, HierarchyEntriesAndTheStoreDatabase) {
    ComponentDBManager::SetHierarchy("comp.dat;;compuser.txt");
    ASSERT_EQ(ComponentDBManager::GetNHierarchyEntries(), 3);
    EXPECT_EQ(ComponentDBManager::GetHierarchyFileName(0), Text("comp.dat"));
    EXPECT_EQ(ComponentDBManager::GetHierarchyFileName(1), Text());
    EXPECT_EQ(ComponentDBManager::GetHierarchyFileName(2), Text("compuser.txt"));
    EXPECT_EQ(ComponentDBManager::GetHierarchyFileName(3), Text());
    EXPECT_EQ(ComponentDBManager::GetHierarchyFileName(-1), Text());

    ComponentDBManager m(nullptr);
    m.SetStoreDatabase("mine.txt");
    EXPECT_EQ(m.GetStoreDatabase(), Text("mine.txt"));
    m.NewCase();
    EXPECT_EQ(m.GetStoreDatabase(), Text());
}

TEST_F(ComponentDBManagerHostTest, ReleaseRunsOnTheMainThread) {
    EXPECT_EQ(ComponentDBManager::ReleaseObject(nullptr), static_cast<long>(E_FAIL));
    CountedDispatch object;
    EXPECT_EQ(ComponentDBManager::ReleaseObject(&object), 1);
    EXPECT_TRUE(object.releasedOnMainThread);
    {
        plat::ScopedOffMainThread offMain;
        EXPECT_EQ(ComponentDBManager::ReleaseObject(&object), 0);
        EXPECT_EQ(ComponentDBManager::ReleaseObject(nullptr), static_cast<long>(E_FAIL));
    }
    EXPECT_TRUE(object.releasedOnMainThread);
    EXPECT_EQ(object.refs, 0u);
}

}  // namespace
