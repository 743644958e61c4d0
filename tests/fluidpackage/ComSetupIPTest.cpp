// Interaction parameters of a package in the COM framework: the default kij
// correlations, the Chien-Null and Henry markers, writes through the host's
// matrix that the next flash computes with, the reset from the databases,
// and the package's own sets carried into the framework.
#include <cmath>
#include <cstdio>
#include <vector>

#include "FluidPackageCase.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/ComponentManager.h"
#include "databases/ComponentNameIndex.h"
#include "databases/IPInfo.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "flash/PhaseInfo.h"
#include "fluidpackage/COMFPackSetup.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "nexum/Config.h"
#include "nexum/Variables.h"

using namespace FenwixEnums;
using plat::LogKind;

namespace {

constexpr long kMethane = 1, kEthane = 2, kPropane = 3, kNButane = 5, kWater = 19;
constexpr double kEmpty = -32767.0;

VarDescription Var(int type, int number, int i, int j) {
    VarDescription vd;
    vd.SetType(type);
    vd.SetOffset(0, number);
    vd.SetOffset(1, i);
    vd.SetOffset(2, j);
    return vd;
}

class ComSetupIPTest : public FluidPackageCase {
protected:
    FluidPackage* Package(const char* vapour, const char* liquid, std::vector<long> ids) {
        FluidPackage* fp = m_fpm->CreateFluidPackage();
        EXPECT_NE(fp, nullptr);
        COMFPackSetup* setup = fp->GetCOMSetup();
        EXPECT_TRUE(setup->SelectVapourModel(Text(vapour), false));
        EXPECT_TRUE(setup->SelectLiquidModel(Text(liquid), false));
        for (long id : ids) EXPECT_TRUE(fp->AddComponent(id)) << id;
        fp->RebuildSelectedComps();
        // The parameter models of the packages over their components.
        EXPECT_TRUE(setup->UpdateCOMCalvex(true));
        return fp;
    }
    static int ModelIndex(COMFPackSetup* setup, const char* name) {
        for (int m = 0; m < setup->GetNumIPModels(); ++m)
            if (setup->GetIPModelName(m) == name) return m;
        return -1;
    }
};


}  // namespace

TEST_F(ComSetupIPTest, SkijCorrelation) {
    // x = (1.8 * 400)^2 * 800 / 1000 = 414720: 0.021 + 0.0439603 - 0.0180592,
    // worked by hand from the correlation.
    EXPECT_NEAR(COMFPackSetup::COMskij(364, 800.0, 400.0), 0.0469011, 5e-8);
    // API = 141500 / 800 - 131.5 = 45.375, API^2 + 1 = 2059.89; id 15:
    // 0.0883 - 0.0085432 - 0.0068797 + 0.0010933 = 0.0739703; the others:
    // 0.059 + 0.0186624 - 0.0159437 - 0.0209623 = 0.0407564.
    EXPECT_NEAR(COMFPackSetup::COMskij(15, 800.0, 400.0), 0.0739703, 5e-7);
    EXPECT_NEAR(COMFPackSetup::COMskij(353, 800.0, 400.0), 0.0407564, 5e-7);
}

TEST_F(ComSetupIPTest, ResetFillsPairsWithoutValueAndKeepsTheRest) {
    FluidPackage* fp =
        Package("Peng-Robinson", "Peng-Robinson", {kMethane, kEthane, kPropane, kNButane, kWater});
    COMFPackSetup* setup = fp->GetCOMSetup();
    ASSERT_EQ(setup->GetIPModelName(0), "PR");
    // Critical volumes (m3/kmol) of the correlation's examples.
    const auto vc = [&](int i, double v) {
        setup->GetSelectedComponentInfoAt(i)->BasicPut(CriticalVolume, v, {});
    };
    vc(0, 0.1);
    vc(2, 0.4);
    vc(1, 0.0986);
    vc(3, 0.624);

    IIPValueWrite* write = nullptr;
    IIPValueRead* read = nullptr;
    ASSERT_EQ(fp->GetCOMCalvexInteractionParameterPointers(write, read), S_OK);
    ASSERT_NE(write, nullptr);
    ASSERT_NE(read, nullptr);
    const auto value = [&](int i, int j) {
        double v = kEmpty;
        EXPECT_EQ(read->get_Value(0, i, j, &v), S_OK);
        return v;
    };
    // Pairs without a value: methane-propane, ethane-butane, methane-water.
    for (auto [i, j] : {std::pair{0, 2}, {1, 3}, {0, 4}}) ASSERT_EQ(write->put_Value(0, i, j, 0.0), S_OK);
    const double database = value(0, 1);  // methane-ethane
    ASSERT_NE(database, 0.0);
    ASSERT_NE(database, kEmpty);
    setup->SetNormalIPs(1, 2, 0.0);  // the user's value: zero stays zero
    const double propaneButane = value(2, 3);

    setup->SelectIPModel(0, 2);
    setup->ResetKijs();
    EXPECT_EQ(setup->GetSelectedIPPane(), 0);
    // 1 - (Vc_i Vc_j)^0.16667 / (0.5 (Vc_i^0.333 + Vc_j^0.333)), by hand; the
    // exact 1/6 and 1/3 would give 0.0261107.
    EXPECT_NEAR(value(0, 2), 0.0265925, 5e-7);
    EXPECT_NEAR(value(1, 3), 0.0458531, 5e-7);
    EXPECT_DOUBLE_EQ(value(0, 4), 0.5) << "hydrocarbon with water";
    EXPECT_DOUBLE_EQ(value(0, 1), database);
    EXPECT_DOUBLE_EQ(value(1, 2), 0.0);
    EXPECT_DOUBLE_EQ(value(2, 3), propaneButane);
    EXPECT_TRUE(setup->COMResetKijs(1));
    write->Release();
    read->Release();
}

TEST_F(ComSetupIPTest, KijWrittenThroughTheHostMatrixChangesTheNextFlash) {
    FluidPackage* fp = Package("Peng-Robinson", "Peng-Robinson", {kMethane, kPropane});
    COMFPackSetup* setup = fp->GetCOMSetup();
    RecordingDependent dependent;
    dependent.SetFluidPackage(fp, 1);
    dependent.calls.clear();

    // The library's "pr" package with the same kij, flashed by the same engine.
    const double kij = 0.1, T = 250.0, P = 2000.0;  // K, kPa: two phases
    const std::vector<double> z{0.3, 0.7};
    ComponentManager reference(nullptr);
    for (long id : {kMethane, kPropane}) ASSERT_TRUE(reference.AddComponent(static_cast<int>(id), 0));
    const double databaseKij = reference.GetIP(Text("pr"))->GetKij(0, 1, 0);
    reference.GetIP(Text("pr"))->PutKij(0, 1, 0, kij, IPMethodUserSpecified);
    PropertyPackage* pr = reference.GetPP(Text("pr"));
    ASSERT_NE(pr, nullptr);
    ICalvexPropertyManager* manager = nullptr;
    IFlashManager* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_CalvexPropertyManager, nullptr, 23, ICalvexPropertyManager::iid,
                               reinterpret_cast<void**>(&manager)),
              S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_CalvexFlashManager, nullptr, 23, IFlashManager::iid,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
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

    const double before = VapourFraction(fp->GetFlashManager(), fp->CompList(), z, T, P);
    setup->Specify(Var(106, 230, 0, 1), kij);
    EXPECT_DOUBLE_EQ(setup->Value(Var(106, 230, 0, 1)), kij);
    EXPECT_DOUBLE_EQ(setup->Value(Var(106, 230, 1, 0)), kij);
    EXPECT_TRUE(fp->GetComponentManager()->GetIP(Text("pr"))->IsUserStatus(0, 1, 0));
    EXPECT_EQ(dependent.calls, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}}));
    const double after = VapourFraction(fp->GetFlashManager(), fp->CompList(), z, T, P);
    std::printf("vapour fraction database kij %.12f, kij 0.1 %.12f, library package %.12f\n", before, after,
                expected);
    EXPECT_GT(std::fabs(after - before), 1e-3);
    EXPECT_NEAR(after, expected, 1e-10);

    // A reset the user confirms: the database value again.
    SetConfigString(Text("AskDelete"), Text("1"));
    plat::Host().Answer("FP-ConfirmReset", 0);
    EXPECT_FALSE(setup->Message(Text("ResetCOMIPs"))) << "refused: the base sees the command";
    EXPECT_DOUBLE_EQ(setup->GetNormalIPs(0, 1), kij);
    plat::Host().Answer("FP-ConfirmReset", 1);
    EXPECT_TRUE(setup->Message(Text("ResetCOMIPs")));
    EXPECT_DOUBLE_EQ(setup->GetNormalIPs(0, 1), databaseKij);
    EXPECT_FALSE(fp->GetComponentManager()->GetIP(Text("pr"))->IsUserStatus(0, 1, 0));
    dependent.SetFluidPackage(nullptr, 1);
    engine->Release();
    manager->Release();
}

TEST_F(ComSetupIPTest, HenryAndChienNullMarkers) {
    FluidPackage* fp = Package("Ideal Gas", "NRTL", {kMethane, kEthane, kPropane, kWater});
    COMFPackSetup* setup = fp->GetCOMSetup();
    std::vector<bool> nc;
    for (int i = 0; i < 4; ++i) nc.push_back(setup->IsCompNonCondensable(i));
    // The light gases are the Henry components of the package.
    ASSERT_TRUE(nc[0]);
    ASSERT_FALSE(nc[3]);
    int both = -1, none = -1;  // a second gas, and a second condensable
    for (int i = 1; i < 3; ++i) (nc[i] ? both : none) = i;
    ASSERT_GE(none, 0);

    EXPECT_EQ(setup->GetChienNullIPs(2, 2), -3.0);
    EXPECT_EQ(setup->GetChienNullIPs(none, 3), -2.0);
    if (both >= 0) {
        EXPECT_EQ(setup->GetChienNullIPs(0, both), -1.0);
    }

    const int nrtl = ModelIndex(setup, "NRTL"), henry = ModelIndex(setup, "HENRY");
    ASSERT_GE(nrtl, 0);
    ASSERT_GE(henry, 0);
    // NRTL: a pair with a Henry component does not apply; a write at (i, j)
    // of an asymmetric pane leaves (j, i).
    IPInfo* set = fp->GetComponentManager()->GetIP(Text("nrtl"));
    ASSERT_NE(set, nullptr);
    int asymmetric = -1;
    for (int k = 0; k < set->GetVectorLength() && asymmetric < 0; ++k)
        if (set->GetKind(k) == IPInfo::Asymmetric) asymmetric = k;
    ASSERT_GE(asymmetric, 0);
    setup->SelectIPModel(nrtl, asymmetric);
    EXPECT_EQ(setup->GetNormalIPs(0, 3), kEmpty) << "a Henry pair reads the one empty value";
    const double back = setup->GetNormalIPs(3, none);
    setup->SetNormalIPs(none, 3, 123.0);
    EXPECT_DOUBLE_EQ(setup->GetNormalIPs(none, 3), 123.0);
    EXPECT_DOUBLE_EQ(setup->GetNormalIPs(3, none), back);
    EXPECT_FALSE(setup->COMResetKijs(0)) << "no defaults for NRTL";

    // HENRY: only pairs with one non-condensable compound.
    setup->Specify(Var(105, 240, -32767, -32767), henry);
    EXPECT_EQ(setup->Value(Var(104, 210, -32767, -32767)), 1.0);
    EXPECT_EQ(setup->GetNormalIPs(none, 3), kEmpty);
    setup->SetNormalIPs(none, 3, 0.5);
    EXPECT_EQ(setup->GetNormalIPs(none, 3), kEmpty);
    ModifyState state = ModifyCalculated;
    int flag = 0;
    setup->VariableStatus(Var(106, 230, none, 3), state, flag);
    EXPECT_EQ(state, ModifyCalculated);
    setup->VariableStatus(Var(106, 230, 0, 3), state, flag);
    EXPECT_EQ(state, ModifyNotSpecified);
    // A condensable pair is not asked of the framework at all.
    plat::HostLog().Clear();
    EXPECT_EQ(setup->GetNormalIPs(none, 3), kEmpty);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    setup->VariableStatus(Var(106, 230, 2, 2), state, flag);
    EXPECT_EQ(state, ModifyCalculated);
}

TEST_F(ComSetupIPTest, PackageSetsCarriedIntoTheFramework) {
    // Key to model name, first match; an unknown key as it is.
    for (auto [key, model] : {std::pair{"kd", "SRK"}, {"pr", "PR"}, {"hmix", "RKHMIX"}, {"xyz", "xyz"}})
        EXPECT_EQ(FluidPackage::MapPaneModelName(Text(key)), model) << key;
    // Panes: NRTL 1 and 2 exchanged; GNRTL 2,3 -> 5,6, 4,5 -> 2,3, 6 -> 4;
    // PRSV pane 0 only; VIRIAL none.
    struct Row {
        const char* model;
        int pane, com;
    };
    for (const Row& r : {Row{"NRTL", 1, 2},
                         {"NRTL", 2, 1},
                         {"NRTL", 0, 0},
                         {"GNRTL", 2, 5},
                         {"GNRTL", 3, 6},
                         {"GNRTL", 4, 2},
                         {"GNRTL", 5, 3},
                         {"GNRTL", 6, 4},
                         {"GNRTL", 1, 1},
                         {"PRSV", 0, 0},
                         {"PRSV", 1, -1},
                         {"VIRIAL", 0, -1},
                         {"PR", 3, 3}})
        EXPECT_EQ(FluidPackage::COMPaneOf(Text(r.model), r.pane), r.com) << r.model << " " << r.pane;
    EXPECT_EQ(FluidPackage::COMValueOf(Text("CN"), 2, 5.0), 5.0);

    // A Chien-Null set whose option pane holds 5, 6 and 4.
    FluidPackage* fp = Package("Ideal Gas", "CN", {kEthane, kPropane, kNButane});
    IPInfo* cn = fp->GetComponentManager()->GetIP(Text("cn"));
    ASSERT_NE(cn, nullptr);
    ASSERT_GE(cn->GetVectorLength(), 4);
    const std::vector<std::pair<int, int>> pairs{{1, 0}, {2, 0}, {2, 1}};
    const std::vector<double> options{5.0, 6.0, 4.0}, carried{0.0, 5.0, 4.0};
    for (size_t k = 0; k < pairs.size(); ++k)
        cn->PutKij(pairs[k].first, pairs[k].second, 3, options[k], IPMethodUserSpecified);
    plat::HostLog().Clear();
    fp->SetOldIPsInCOMCalvex();
    COMFPackSetup* setup = fp->GetCOMSetup();
    setup->SelectIPModel(ModelIndex(setup, "CN"), 3);
    for (size_t k = 0; k < pairs.size(); ++k)
        EXPECT_DOUBLE_EQ(setup->GetNormalIPs(pairs[k].first, pairs[k].second), carried[k]) << k;
    // Sets of models the package does not compute with are reported, once per pane and pair.
    for (const plat::LogEntry& e : plat::HostLog().Entries())
        if (e.kind == LogKind::Error) {
            EXPECT_EQ(e.key, "COMCalvex-get_InteractionParametersFailed");
        }
}

TEST_F(ComSetupIPTest, ParameterFacesAndExtensionComponents) {
    FluidPackage* fp = Package("Peng-Robinson", "Peng-Robinson", {kMethane});
    COMFPackSetup* setup = fp->GetCOMSetup();

    // A selected component: 1 at once, no compound made.
    GenIndex index;
    CompNameList names(true);
    names += new CompName(Text("Methane"), kMethane);
    names[0]->SetMainName();
    index.SetNames(&names);
    setup->SetGenIndex(&index);
    EXPECT_EQ(fp->AddExtPkgComponent(0, nullptr), 0);
    EXPECT_EQ(fp->AddExtPkgComponent(2, nullptr), 0);
    // The host's available list turns the busy signal on; the package ends it.
    SignalBusy(true);
    EXPECT_EQ(fp->AddExtPkgComponent(1, nullptr), 1);
    EXPECT_EQ(setup->NumbComp(), 1);
    // An ordinary package takes a database component this way too.
    EXPECT_EQ(fp->AddExtPkgComponentById(kPropane, nullptr), 1);
    EXPECT_EQ(setup->NumbComp(), 2);
    EXPECT_EQ(fp->CompNames()->Count(), 2);
    EXPECT_EQ(fp->AddExtPkgComponentById(999999, nullptr), 0) << "no such component";
    setup->SetGenIndex(nullptr);

    // Without a property manager: E_FAIL and the accessor's failure.
    fp->CleanUpCOMCALVEX();
    plat::HostLog().Clear();
    IIPValueWrite* write = nullptr;
    IIPValueRead* read = nullptr;
    EXPECT_EQ(fp->GetCOMCalvexInteractionParameterPointers(write, read), static_cast<long>(E_FAIL));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvex-get_InteractionParametersFailed"}));
    EXPECT_EQ(write, nullptr);
    EXPECT_EQ(read, nullptr);
}

TEST_F(ComSetupIPTest, CopiesToAndFromAnIPInfo) {
    FluidPackage* fp = Package("Peng-Robinson", "Peng-Robinson", {kMethane, kPropane});
    COMFPackSetup* setup = fp->GetCOMSetup();
    IPInfo copy(*fp->GetComponentManager()->GetIP(Text("pr")));
    setup->SetNormalIPs(0, 1, 0.05);
    setup->SetIPInfoForEstimation(&copy);
    EXPECT_DOUBLE_EQ(copy.GetKij(0, 1, 0), 0.05);
    EXPECT_EQ(copy.GetKijStatus(0, 1, 0), IPMethodNotSet) << "obtained from the COM set-up: 14";
    copy.PutKij(0, 1, 0, 0.02, IPMethodUserSpecified);
    setup->SetCOMIPsFromIPInfo(nullptr);
    EXPECT_DOUBLE_EQ(setup->GetNormalIPs(0, 1), 0.05);
    setup->SetCOMIPsFromIPInfo(&copy);
    EXPECT_DOUBLE_EQ(setup->GetNormalIPs(0, 1), 0.02);
    EXPECT_DOUBLE_EQ(setup->GetNormalIPs(1, 0), 0.02);
}
