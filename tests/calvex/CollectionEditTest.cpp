// The stand-in compound collection's faces beyond the sub-collection: the
// compounds by position, appending, moving and removing the last compound
// (the positions stay the case indexes), a sub-collection that refuses edits,
// and the catalogue of interaction-parameter sets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostTest.h"
#include "calvex/CompoundCollection.h"
#include "calvex/StandInCompound.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/CompoundSubCollection.h"
#include "components/ComponentCOM.h"
#include "oswin/SafeArray.h"
#include "oswin/Variant.h"

namespace {

template <class I>
I* Create(REFCLSID clsid) {
    I* p = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p)), S_OK);
    return p;
}

// An empty compound that only knows its id.
IBasicCompound* CompoundWithId(LONG id) {
    IBasicCompound* c = Create<IBasicCompound>(CLSID_BasicCompound);
    plat::ComRef<ICompoundIdentitySetup> setup;
    EXPECT_EQ(plat::Query(c, setup), S_OK);
    EXPECT_EQ(setup->put_MerovanceID(id), S_OK);
    return c;
}

class CollectionEditTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        m_collection = Create<ICompoundCollection>(CLSID_CompoundCollection);
        ASSERT_EQ(plat::Query(m_collection, m_edit), S_OK);
    }
    void TearDown() override {
        m_edit.Reset();
        m_collection->Release();
        HostTest::TearDown();
    }
    void Fill(const std::vector<LONG>& ids) {
        while (m_edit->RemoveLastCompound() == S_OK) {
        }
        plat::BstrArg path("databases/");
        for (LONG id : ids) {
            IBasicCompound* c = CompoundWithId(id);
            EXPECT_EQ(m_edit->AddLastCompound(c, path.Get()), S_OK);
            c->Release();
        }
    }
    // The ids in collection order; each entry's case index must be its position.
    std::vector<LONG> Ids() const {
        calvex::CompoundCollection* cc = calvex::CompoundCollection::Of(m_collection);
        std::vector<LONG> ids;
        for (int i = 0; i < cc->Count(); ++i) {
            LONG id = 0;
            EXPECT_EQ(cc->Compound(i)->get_MerovanceID(&id), S_OK);
            EXPECT_EQ(cc->CaseIndex(i), i);
            ids.push_back(id);
        }
        return ids;
    }

    ICompoundCollection* m_collection = nullptr;
    plat::ComRef<ICompoundCollectionEdit> m_edit;
};

TEST_F(CollectionEditTest, MoveTakesTheCompoundOutAndPutsItBeforeTheTarget) {
    struct Case {
        LONG from, to;
        HRESULT hr;
        std::vector<LONG> ids;
    } cases[] = {
        {0, 3, S_OK, {2, 3, 1}},  // to the count: last (how a package removes a compound)
        {2, 0, S_OK, {3, 1, 2}},
        {0, 2, S_OK, {2, 1, 3}},
        {0, 1, S_OK, {1, 2, 3}},  // before the one after it: where it was
        {1, 1, S_OK, {1, 2, 3}},
        {3, 0, DISP_E_BADINDEX, {1, 2, 3}},
        {-1, 0, DISP_E_BADINDEX, {1, 2, 3}},
        {0, 4, DISP_E_BADINDEX, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to);
        Fill({1, 2, 3});
        EXPECT_EQ(m_edit->MoveCompound(k.from, k.to), k.hr);
        EXPECT_EQ(Ids(), k.ids);
    }
    // A sub-collection made after a move takes the compounds by their new places.
    Fill({1, 2, 3});
    ASSERT_EQ(m_edit->MoveCompound(0, 3), S_OK);
    ICompoundCollection* sub = Create<ICompoundCollection>(CLSID_CompoundCollection);
    IIndexArray* index = Create<IIndexArray>(CLSID_IndexArray);
    const LONG positions[] = {2};
    ASSERT_EQ(index->put_Size(1), S_OK);
    ASSERT_EQ(index->SetValues(1, positions), S_OK);
    plat::ComRef<ICompoundSubCollection> builder;
    ASSERT_EQ(plat::Query(sub, builder), S_OK);
    ASSERT_EQ(builder->BuildSubCollection(m_collection, 1, index), S_OK);
    LONG id = 0;
    ASSERT_EQ(calvex::CompoundCollection::Of(sub)->Compound(0)->get_MerovanceID(&id), S_OK);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(calvex::CompoundCollection::Of(sub)->CaseIndex(0), 2);

    // A sub-collection is a view of its parent and is not edited.
    plat::ComRef<ICompoundCollectionEdit> subEdit;
    ASSERT_EQ(plat::Query(sub, subEdit), S_OK);
    IBasicCompound* c = CompoundWithId(9);
    plat::BstrArg path("x");
    EXPECT_EQ(subEdit->AddLastCompound(c, path.Get()), E_UNEXPECTED);
    EXPECT_EQ(subEdit->MoveCompound(0, 1), E_UNEXPECTED);
    EXPECT_EQ(subEdit->RemoveLastCompound(), E_UNEXPECTED);
    EXPECT_EQ(calvex::CompoundCollection::Of(sub)->Count(), 1);
    c->Release();
    subEdit.Reset();
    builder.Reset();
    index->Release();
    sub->Release();
}

TEST_F(CollectionEditTest, AppendAndRemoveKeepOneReferencePerCompound) {
    const long before = calvex::StandInCompound::LiveCount();
    plat::BstrArg path("databases/");
    EXPECT_EQ(m_edit->AddLastCompound(nullptr, path.Get()), E_POINTER);
    IIndexArray* notACompound = Create<IIndexArray>(CLSID_IndexArray);
    EXPECT_EQ(m_edit->AddLastCompound(notACompound, path.Get()), E_NOINTERFACE);
    notACompound->Release();
    EXPECT_EQ(m_edit->RemoveLastCompound(), E_FAIL);

    Fill({7, 8});
    EXPECT_EQ(calvex::CompoundCollection::Of(m_collection)->DatabasesPath(), "databases/");
    EXPECT_EQ(calvex::StandInCompound::LiveCount(), before + 2);
    IBasicCompound* basic = nullptr;
    IDispatch* item = nullptr;
    ASSERT_EQ(m_collection->GetBasicCompound(1, &basic), S_OK);
    ASSERT_EQ(m_collection->Item(1, &item), S_OK);
    EXPECT_EQ(static_cast<IUnknown*>(item), static_cast<IUnknown*>(basic));
    basic->Release();
    item->Release();
    // Outside the collection the out-pointer is cleared.
    IBasicCompound* stale = CompoundWithId(1);
    for (LONG bad : {-1, 2}) {
        basic = stale;
        item = stale;
        EXPECT_EQ(m_collection->GetBasicCompound(bad, &basic), DISP_E_BADINDEX);
        EXPECT_EQ(basic, nullptr);
        EXPECT_EQ(m_collection->Item(bad, &item), DISP_E_BADINDEX);
        EXPECT_EQ(item, nullptr);
    }
    stale->Release();
    EXPECT_EQ(calvex::StandInCompound::LiveCount(), before + 2);
    // Removing lets go of the collection's reference.
    ASSERT_EQ(m_edit->RemoveLastCompound(), S_OK);
    EXPECT_EQ(Ids(), std::vector<LONG>{7});
    EXPECT_EQ(calvex::StandInCompound::LiveCount(), before + 1);
    ASSERT_EQ(m_edit->RemoveLastCompound(), S_OK);
    EXPECT_EQ(m_edit->RemoveLastCompound(), E_FAIL);
    EXPECT_EQ(calvex::StandInCompound::LiveCount(), before);
}

TEST_F(CollectionEditTest, IPCatalogueListsTheBinaryDatabasesWithTheirPanes) {
    plat::ComRef<ICompoundIPCatalogue> catalogue;
    ASSERT_EQ(plat::Query(m_collection, catalogue), S_OK);
    LONG n = 0;
    VARIANT keys, panes;
    VariantInit(&keys);
    VariantInit(&panes);
    ASSERT_EQ(catalogue->GetIPSets(&n, &keys, &panes), S_OK);
    ASSERT_EQ(keys.vt, VT_ARRAY | VT_BSTR);
    ASSERT_EQ(panes.vt, VT_ARRAY | VT_I4);
    std::vector<std::string> keyList;
    std::vector<LONG> paneList;
    for (LONG i = 0; i < n; ++i) {
        BSTR b = nullptr;
        LONG p = 0;
        ASSERT_EQ(SafeArrayGetElement(keys.parray, &i, &b), S_OK);
        ASSERT_EQ(SafeArrayGetElement(panes.parray, &i, &p), S_OK);
        keyList.push_back(plat::FromBstr(b).c_str());
        paneList.push_back(p);
        SysFreeString(b);
    }
    VariantClear(&keys);
    VariantClear(&panes);
    // The databases of data/exe, sorted, with the parameters of their models
    // as the database headers describe them: NRTL a, b and alpha; PR and SRK
    // k_ij; UNIQUAC and Wilson a and b; Chien-Null 16, generalised NRTL 7,
    // extended Wilson 4, Margules and Van Laar 2 parameters, the other cubic
    // families and the virial equation 1, the heat of mixing 10. comp.dat is
    // no interaction-parameter database.
    EXPECT_EQ(keyList, (std::vector<std::string>{"cn", "gnrtl", "hmix", "kd", "marg", "nrtl", "pr", "prsv", "rk",
                                                 "srk", "uq", "vanl", "virial", "wl", "wlext", "zj"}));
    EXPECT_EQ(paneList, (std::vector<LONG>{16, 7, 10, 1, 2, 3, 1, 1, 1, 1, 2, 2, 1, 2, 4, 1}));
    EXPECT_EQ(catalogue->GetIPSets(nullptr, &keys, &panes), E_POINTER);
}

}  // namespace
