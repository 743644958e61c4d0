// A fluid package whose models and compounds live in the COM framework:
// components added and removed through the set-up, the package rebuilt after
// a model choice, options sent only when specified, the search index filled
// from the framework's database; and a Peng-Robinson package over methane,
// ethane and propane that flashes as the library's own "pr" package does.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FluidPackageCase.h"
#include "support/ScriptedLoader.h"
#include "calvex/Calvex.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/CompoundLoader.h"
#include "calvex_api/ModelSet.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "databases/ComponentNameIndex.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/Variables.h"
#include "oswin/ComRegistry.h"
#include "oswin/SafeArray.h"

using namespace FenwixEnums;

namespace {

// Databank ids.
constexpr long kMethane = 1, kEthane = 2, kPropane = 3, kNButane = 5;

class ComComponentsTest : public FluidPackageCase {
protected:
    FluidPackage* NewPackage() {
        FluidPackage* fp = m_fpm->CreateFluidPackage();
        EXPECT_NE(fp, nullptr);
        EXPECT_NE(fp->GetCOMSetup(), nullptr);
        return fp;
    }
    // Names both models and builds the package through the set-up.
    static bool Choose(FluidPackage* fp, const char* vapour, const char* liquid) {
        fp->GetCOMSetup()->SetSelectedModels(Text(vapour), Text(liquid));
        return fp->GetCOMSetup()->UpdateCOMCalvex(false);
    }
    template <class I>
    static I* Create(REFCLSID clsid) {
        I* p = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, 23, I::iid, reinterpret_cast<void**>(&p)), S_OK);
        return p;
    }
    static int FormulationFlag(FluidPackage* fp) {
        PropertyPackage* pp = fp->GetPropertyPackage();
        return pp ? pp->GetLVSameFormulation() : -1;
    }
};


}  // namespace

TEST_F(ComComponentsTest, PengRobinsonPackageFlashesAsTheLibraryPackage) {
    FluidPackage* fp = NewPackage();
    RecordingDependent dependent;
    dependent.SetFluidPackage(fp, 1);
    RecordingReceiver receiver;
    fp->AddNotificationReceiver(&receiver);
    fp->AddValidMessage(&receiver, FluidPackage::kComponentsChanged);

    EXPECT_STREQ(fp->GetModelName(), "<none>-<none>");
    ASSERT_TRUE(Choose(fp, "Peng-Robinson", "Peng-Robinson"));
    EXPECT_STREQ(fp->GetModelName(), "Peng-Robinson-Peng-Robinson");
    EXPECT_EQ(fp->DoesPropertyPackageExist(), 1);
    EXPECT_EQ(FormulationFlag(fp), 0) << "one equation of state for both phases";
    for (long id : {kMethane, kEthane, kPropane}) ASSERT_TRUE(fp->AddComponent(id)) << id;
    EXPECT_EQ(fp->NumberofComponents(), 3);
    EXPECT_EQ(fp->GetNumberOfComponents(), 3);
    fp->RebuildSelectedComps();
    EXPECT_EQ(m_fpm->TextValue(VarDescription("Current.200")), "Fluid1   NC: 3   PP: Peng-Robinson-Peng-Robinson");

    // The library's own Peng-Robinson package over the same components and
    // parameters, handed to a framework property manager of its own and
    // flashed by the same engine.
    const std::vector<double> z{0.5, 0.2, 0.3};
    const double T = 250.0, P = 2000.0;  // K, kPa: two phases
    ComponentManager reference(nullptr);
    for (long id : {kMethane, kEthane, kPropane}) ASSERT_TRUE(reference.AddComponent(static_cast<int>(id), 0));
    PropertyPackage* pr = reference.GetPP(Text("pr"));
    ASSERT_NE(pr, nullptr);
    ICalvexPropertyManager* manager = Create<ICalvexPropertyManager>(CLSID_CalvexPropertyManager);
    IFlashManager* engine = Create<IFlashManager>(CLSID_CalvexFlashManager);
    auto* standIn = static_cast<calvex::PropertyManager*>(manager);
    standIn->SetComponentManager(&reference);
    standIn->SetPackage(calvex::PropertyManager::VapourModel, pr);
    standIn->SetPackage(calvex::PropertyManager::LiquidModel, pr);
    ASSERT_EQ(engine->Initialize(manager), S_OK);
    PropertyPackage com("com");
    com.SetCOMPropertyManager(manager);
    com.SetCOMFlashMgr(engine);
    com.SetCOMCalvexEnum(COMFPackSetup::SharedRegistry());
    FlashManager direct(&com);
    const double expected = VapourFraction(&direct, reference.GetCompList(), z, T, P);
    const double beta = VapourFraction(fp->GetFlashManager(), fp->CompList(), z, T, P);
    std::printf("vapour fraction through the package %.12f, library package %.12f\n", beta, expected);
    EXPECT_GT(beta, 0.0);
    EXPECT_LT(beta, 1.0);
    EXPECT_NEAR(beta, expected, 1e-10);

    // A fourth component: dependents hear message 2, receivers 54.
    dependent.calls.clear();
    receiver.kinds.clear();
    ASSERT_TRUE(fp->AddComponent(kNButane));
    EXPECT_EQ(dependent.calls, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}}));
    EXPECT_NE(std::find(receiver.kinds.begin(), receiver.kinds.end(), FluidPackage::kComponentsChanged),
              receiver.kinds.end());
    EXPECT_EQ(fp->GetNumberOfComponents(), 4);
    // Adding an id the collection holds already creates no compound.
    ASSERT_TRUE(fp->GetCOMSetup()->COMAddComponent(kEthane));
    EXPECT_EQ(fp->GetNumberOfComponents(), 4);

    // Activity-model liquid with an ideal-gas vapour: two formulations.
    ASSERT_TRUE(Choose(fp, "Ideal Gas", "NRTL"));
    EXPECT_EQ(FormulationFlag(fp), 1);
    EXPECT_STREQ(fp->GetModelName(), "NRTL-Ideal Gas");
    EXPECT_EQ(fp->GetComponentManager()->NPackage(), FluidPackage::kPackageIndex + 1) << "never a fifth";
    fp->RemoveNotificationReceiver(&receiver);
    dependent.SetFluidPackage(nullptr, 1);
    engine->Release();
    manager->Release();
}

TEST_F(ComComponentsTest, RemovingAComponentTakesItsCompoundOutAndResetsTheIPSelection) {
    FluidPackage* fp = NewPackage();
    ASSERT_TRUE(Choose(fp, "Peng-Robinson", "Peng-Robinson"));
    for (long id : {kMethane, kEthane, kPropane}) ASSERT_TRUE(fp->AddComponent(id));
    COMFPackSetup* setup = fp->GetCOMSetup();
    setup->SelectIPModel(1, 1);
    ASSERT_TRUE(fp->RemoveComponent(kMethane));
    EXPECT_EQ(setup->GetSelectedIPModel(), 0);
    EXPECT_EQ(setup->GetSelectedIPPane(), 0);
    ASSERT_EQ(setup->NumbComp(), 2);
    // The collection keeps the package's order: ethane, propane.
    for (int i = 0; i < 2; ++i) {
        IBasicCompound* c = nullptr;
        ASSERT_EQ(setup->Component(i, &c), S_OK);
        LONG id = 0;
        EXPECT_EQ(c->get_MerovanceID(&id), S_OK);
        EXPECT_EQ(id, i == 0 ? kEthane : kPropane);
        c->Release();
    }
    EXPECT_EQ(fp->CompList()->FindIndex(kMethane), ComponentList::kNoIndex);
    // Out of the collection: no compound, no flag.
    IBasicCompound* none = nullptr;
    EXPECT_NE(setup->Component(5, &none), S_OK);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ComComponentsTest, VapourNoneDeletesThePackageAndMakesItOrdinary) {
    FluidPackage* fp = NewPackage();
    ASSERT_TRUE(Choose(fp, "Peng-Robinson", "Peng-Robinson"));
    ASSERT_NE(fp->GetPropertyPackage(), nullptr);
    fp->GetCOMSetup()->SetSelectedModels(Text("<none>"), Text("Peng-Robinson"));
    EXPECT_TRUE(fp->GetCOMSetup()->UpdateCOMCalvex(false));
    EXPECT_EQ(fp->GetPropertyPackage(), nullptr);
    EXPECT_EQ(fp->DoesPropertyPackageExist(), 0);
    EXPECT_TRUE(fp->GetCOMSetup()->GetVapourXMLFile().IsEmpty());
    EXPECT_EQ(fp->GetCOMSetup()->GetVaporModelName(), "<none>");
    EXPECT_EQ(fp->GetCOMSetup()->StatusForCompSelection(), 2);
    EXPECT_STREQ(fp->GetModelName(), "Peng-Robinson-<none>");
}

TEST_F(ComComponentsTest, OnlySpecifiedOptionsReachTheFramework) {
    FluidPackage* fp = NewPackage();
    for (long id : {kMethane, kPropane}) ASSERT_TRUE(fp->AddComponent(id));
    ASSERT_TRUE(Choose(fp, "Peng-Robinson", "Peng-Robinson"));
    // Liquid volumes of the library's packages: the liquid root ("preos")
    // and COSTALD ("pr").
    ComponentManager reference(nullptr);
    for (long id : {kMethane, kPropane}) ASSERT_TRUE(reference.AddComponent(static_cast<int>(id), 0));
    const auto volume = [](PropertyPackage* pp, ComponentList* list) {
        PropertyInfo info(2);
        info.Set_pCL(list);
        info.SetTemperature(230.0);
        info.SetPressure(2500.0);
        info.SetPhaseType(Liquid1);
        info.GetComposition()[0] = 0.3;
        info.GetComposition()[1] = 0.7;
        // The library's packages answer through their own property object,
        // the package through the framework.
        return pp->GetCOMPropertyManager() ? pp->CalcProperty(Liquid1, Volume, &info)
                                           : pp->GetMajorProp(Liquid1, Volume)->Calc(&info);
    };
    const double root = volume(reference.GetPP(Text("preos")), reference.GetCompList());
    const double costald = volume(reference.GetPP(Text("pr")), reference.GetCompList());
    std::printf("liquid volume, root %.9f COSTALD %.9f package %.9f m3/kmol\n", root, costald,
                volume(fp->GetPropertyPackage(), fp->CompList()));
    ASSERT_GT(std::fabs(costald / root - 1.0), 0.01);
    EXPECT_NEAR(volume(fp->GetPropertyPackage(), fp->CompList()), root, 1e-12) << "no option sent";

    COMFPackSetup* setup = fp->GetCOMSetup();
    // Unknown option or choice: nothing changes.
    setup->ChangeOption(Text("NoSuchOption"), Text("COCVCOSTALDVolume Class"), 0);
    setup->ChangeOption(Text("MolarVolume"), Text("NoSuch Class"), 0);
    EXPECT_NEAR(volume(fp->GetPropertyPackage(), fp->CompList()), root, 1e-12);
    setup->ChangeOption(Text("MolarVolume"), Text("COCVCOSTALDVolume Class"), 0);
    EXPECT_NEAR(volume(fp->GetPropertyPackage(), fp->CompList()), costald, 1e-12);
    // The specified option is sent again when the package is rebuilt.
    ASSERT_TRUE(setup->UpdateCOMCalvex(true));
    EXPECT_NEAR(volume(fp->GetPropertyPackage(), fp->CompList()), costald, 1e-12);
}

namespace {

// A compound collection of the framework replaced by one that records its
// edits, holds compounds with a scripted non-condensable flag and has a
// loader with scripted columns.
class ScriptedCompound : public plat::ComObject<ScriptedCompound, IBasicCompound, ICompoundFlags> {
public:
    ScriptedCompound(LONG id, VARIANT_BOOL flag) : m_id(id), m_flag(flag) {}
    HRESULT get_MerovanceID(LONG* id) override {
        *id = m_id;
        return S_OK;
    }
    HRESULT get_NonCondensable(VARIANT_BOOL* flag) override {
        *flag = m_flag;
        return S_OK;
    }

private:
    LONG m_id;
    VARIANT_BOOL m_flag;
};

class ScriptedCollection
    : public plat::ComObject<ScriptedCollection, ICompoundIPAccess, ICompoundCollection, ICompoundCollectionEdit,
                             ICompoundLoaderProvider> {
public:
    static ScriptedCollection* last;
    ScriptedCollection() { last = this; }
    ~ScriptedCollection() override {
        for (IBasicCompound* c : compounds) c->Release();
        if (last == this) last = nullptr;
    }
    HRESULT get_InteractionParameters(BSTR, IDispatch** p) override {
        *p = nullptr;
        return E_FAIL;
    }
    HRESULT GetNumberOfCompounds(LONG* n) override {
        *n = static_cast<LONG>(compounds.size());
        return S_OK;
    }
    HRESULT GetBasicCompound(LONG i, IBasicCompound** c) override {
        *c = nullptr;
        if (i < 0 || i >= static_cast<LONG>(compounds.size())) return DISP_E_BADINDEX;
        *c = compounds[static_cast<size_t>(i)];
        (*c)->AddRef();
        return S_OK;
    }
    HRESULT Item(LONG i, IDispatch** item) override {
        IBasicCompound* c = nullptr;
        const HRESULT hr = GetBasicCompound(i, &c);
        *item = c;
        return hr;
    }
    HRESULT AddLastCompound(IDispatch* compound, BSTR) override {
        IBasicCompound* c = nullptr;
        if (compound->QueryInterface(IBasicCompound::iid, reinterpret_cast<void**>(&c)) != S_OK) return E_NOINTERFACE;
        compounds.push_back(c);
        edits.push_back("add");
        return S_OK;
    }
    HRESULT MoveCompound(LONG from, LONG to) override {
        edits.push_back("move " + std::to_string(from) + " " + std::to_string(to));
        const LONG n = static_cast<LONG>(compounds.size());
        if (from < 0 || from >= n || to < 0 || to > n) return DISP_E_BADINDEX;
        IBasicCompound* moved = compounds[static_cast<size_t>(from)];
        compounds.erase(compounds.begin() + from);
        compounds.insert(compounds.begin() + (to > from ? to - 1 : to), moved);
        return S_OK;
    }
    HRESULT RemoveLastCompound() override {
        edits.push_back("remove last");
        if (compounds.empty()) return E_FAIL;
        compounds.back()->Release();
        compounds.pop_back();
        return S_OK;
    }
    HRESULT GetLoader(BSTR, IDispatch** out) override {
        auto* loader = new ScriptedLoader;
        loader->columns = columns;
        *out = static_cast<ICompoundLoader*>(loader);
        return S_OK;
    }
    std::vector<IBasicCompound*> compounds;
    std::vector<std::string> edits;
    std::map<std::string, std::vector<std::string>> columns;
};
ScriptedCollection* ScriptedCollection::last = nullptr;

class ScriptedCollectionTest : public FluidPackageCase {
protected:
    void SetUp() override {
        FluidPackageCase::SetUp();
        plat::ComRegistry::Register(CLSID_CompoundCollection,
                              []() -> IUnknown* { return static_cast<ICompoundCollection*>(new ScriptedCollection); });
        m_setup = std::make_unique<COMFPackSetup>(nullptr, COMFPackSetupObject);
        ASSERT_TRUE(m_setup->IsCOMCalvexCreationOK());
        m_collection = ScriptedCollection::last;
        ASSERT_NE(m_collection, nullptr);
    }
    void TearDown() override {
        m_setup.reset();
        calvex::RegisterClasses();  // the framework's own collection again
        FluidPackageCase::TearDown();
    }
    void Hold(LONG id, VARIANT_BOOL flag) { m_collection->compounds.push_back(new ScriptedCompound(id, flag)); }
    std::unique_ptr<COMFPackSetup> m_setup;
    ScriptedCollection* m_collection = nullptr;
};

std::vector<std::string> Numbered(const char* stem, int n) {
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) v.push_back(stem + std::to_string(i + 1));
    return v;
}

}  // namespace

TEST_F(ScriptedCollectionTest, EditsFlagsAndTheSearchIndex) {
    // Removing index 0 of three: moved to the count, then the last removed.
    for (LONG id : {11, 12, 13}) Hold(id, VARIANT_FALSE);
    m_setup->SelectIPModel(2, 1);
    ASSERT_TRUE(m_setup->COMRemoveComponent(0));
    EXPECT_EQ(m_collection->edits, (std::vector<std::string>{"move 0 3", "remove last"}));
    EXPECT_EQ(m_setup->GetSelectedIPModel(), 0);
    EXPECT_EQ(m_setup->GetSelectedIPPane(), 0);
    // An id already held creates no compound.
    m_collection->edits.clear();
    EXPECT_TRUE(m_setup->COMAddComponent(12));
    EXPECT_TRUE(m_collection->edits.empty());
    EXPECT_EQ(m_setup->NumbComp(), 2);

    // Only the framework's true (0xFFFF) is non-condensable.
    Hold(14, static_cast<VARIANT_BOOL>(1));
    Hold(15, VARIANT_TRUE);
    EXPECT_FALSE(m_setup->IsCompNonCondensable(2)) << "flag 1";
    EXPECT_TRUE(m_setup->IsCompNonCondensable(3));
    EXPECT_FALSE(m_setup->IsCompNonCondensable(9));

    // The search index: 120 names, 119 ids leave it as it was.
    GenIndex index;
    CompNameList before(true);
    before += new CompName(Text("Kept"), 7);
    index.SetNames(&before);
    const std::vector<std::string> names = Numbered("C", 120);
    std::vector<std::string> ids;
    for (int i = 0; i < 120; ++i) ids.push_back(std::to_string(9001 + i));
    m_collection->columns = {{"Name", names},
                             {"MerovanceID", std::vector<std::string>(ids.begin(), ids.end() - 1)},
                             {"ChemicalFormula", names},
                             {"Family", std::vector<std::string>(120, "0")},
                             {"NumberOfSynonymNames", std::vector<std::string>(120, "0")}};
    plat::HostLog().Clear();
    m_setup->RebuildIndexFromCOMCalvex(&index);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvex-NumCompsChanged"}));
    ASSERT_EQ(index.Count(), 1);
    EXPECT_EQ(index.NameOf(*index.Item(0)), "Kept");
    // A loader that agrees: every compound, with the main-name bit.
    m_collection->columns["MerovanceID"] = ids;
    plat::HostLog().Clear();
    m_setup->RebuildIndexFromCOMCalvex(&index);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    ASSERT_EQ(index.Count(), 120);
    EXPECT_EQ(index.NameOf(*index.Item(0)), "C1");
    index.Rebuild();
    const CompName* first = index.MatchName(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetId(), 9001);
    EXPECT_EQ(first->GetPackedWord() & CompName::kMainNameBit, CompName::kMainNameBit);
}
