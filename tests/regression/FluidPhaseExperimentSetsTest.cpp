// Which interaction parameters a fluid-phase regression varies: the default
// codes of a set, the variables the codes make, glued mirrors, the
// Chien-Null pair type, the sets the framework offers for a package and the
// empty entries a run starts from.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "FluidPhaseExperimentTestCase.h"
#include "databases/IPLists.h"
#include "oswin/Bstr.h"
#include "oswin/ComObject.h"
#include "regression/FPPropertyCalculator.h"

using namespace fpx;

namespace {

// A parameter set of the framework in miniature: values by (k, i, j), some
// of them unreadable, and the puts it received.
class FakeParameters : public plat::ComObject<FakeParameters, IIPValueRead, IIPSetName, IIPValueWrite> {
public:
    explicit FakeParameters(const char* name) : m_name(name) {}
    HRESULT get_Value(LONG k, LONG i, LONG j, double* v) override {
        if (unreadable.count({k, i, j})) return E_FAIL;
        const auto it = values.find({k, i, j});
        *v = it == values.end() ? 0.5 + k + 0.1 * i + 0.01 * j : it->second;
        return S_OK;
    }
    HRESULT get_Name(BSTR* name) override {
        *name = plat::ToBstr(m_name);
        return S_OK;
    }
    HRESULT put_Value(LONG k, LONG i, LONG j, double v) override {
        values[{k, i, j}] = v;
        ++puts;
        return S_OK;
    }
    std::map<std::tuple<LONG, LONG, LONG>, double> values;
    std::set<std::tuple<LONG, LONG, LONG>> unreadable;
    int puts = 0;

private:
    const char* m_name;
};

// (k, first, second) of every variable, with the mirror flag.
std::set<std::tuple<int, int, int, bool>> Variables(const IPOptimizationInfo& s) {
    std::set<std::tuple<int, int, int, bool>> out;
    for (int v = 0; v < s.NumberOfVariables(); ++v) {
        const OptimizationVariable& var = s.Variable(v);
        out.insert({var.k, var.first, var.second, var.glued != nullptr});
    }
    return out;
}

}  // namespace

TEST(IPOptimizationInfoTest, DefaultCodesByTheSetsName) {
    const long live = plat::ComLiveTotal();
    struct Row {
        const char* name;
        int panes;
        int freePanes;
    } rows[] = {{"hmix", 3, 3}, {"nrtl", 3, 1}, {"wl", 2, 1}};
    for (const Row& row : rows) {
        auto* fake = new FakeParameters(row.name);
        IPOptimizationInfo set(2, row.panes, fake);
        fake->Release();
        EXPECT_EQ(set.Name(), Text(row.name));
        for (int k = 0; k < row.panes; ++k)
            EXPECT_EQ(set.GetStatus(k, 1, 0), k < row.freePanes ? 2 : 0) << row.name << " pane " << k;
        set.BuildVariables();
        // Two ordered pairs per free pane, diagonal never.
        EXPECT_EQ(set.NumberOfVariables(), 2 * row.freePanes) << row.name;
    }
    IPOptimizationInfo empty;
    EXPECT_EQ(empty.GetStatus(0, 0, 0), -32767);
    // Each set let go of the interface it held.
    EXPECT_EQ(plat::ComLiveTotal(), live);
}

TEST(IPOptimizationInfoTest, GluedCodesMakeOneVariableBelowTheDiagonal) {
    auto* fake = new FakeParameters("wl");
    IPOptimizationInfo set(3, 1, fake);
    // Pair (0, 1): code 1 above the diagonal, 0 below: nothing.
    set.SetStatus(0, 0, 1, 1);
    set.SetStatus(0, 1, 0, 0);
    // Pair (0, 2): code 3 below the diagonal: one antisymmetric variable.
    set.SetStatus(0, 2, 0, 3);
    set.SetStatus(0, 0, 2, 0);
    // Pair (1, 2): code 1 below the diagonal: one symmetric variable.
    set.SetStatus(0, 2, 1, 1);
    set.SetStatus(0, 1, 2, 0);
    EXPECT_FALSE(set.IsBuilt());
    set.BuildVariables();
    EXPECT_TRUE(set.IsBuilt());
    // Entry (k, r, c) stands for the framework's (k, c, r).
    EXPECT_EQ(Variables(set), (std::set<std::tuple<int, int, int, bool>>{{0, 0, 2, true}, {0, 1, 2, true}}));

    // At every write the mirror (k, r, c) takes minus (code 3) or the same
    // value (code 1) of the regressed one.
    for (double v : {0.7, -1.3}) {
        std::vector<double*> addresses;
        set.AppendAddresses(addresses);
        ASSERT_EQ(addresses.size(), 2u);
        for (double* a : addresses) *a = v;
        set.WriteToPropertyPackage();
        EXPECT_EQ((fake->values[{0, 0, 2}]), v);
        EXPECT_EQ((fake->values[{0, 2, 0}]), -v);
        EXPECT_EQ((fake->values[{0, 1, 2}]), v);
        EXPECT_EQ((fake->values[{0, 2, 1}]), v);
    }
    // A code out of range or an entry outside the matrix is ignored.
    set.SetStatus(0, 1, 0, 7);
    set.SetStatus(1, 1, 0, 2);
    EXPECT_EQ(set.GetStatus(0, 1, 0), 0);
    fake->Release();
}

TEST(IPOptimizationInfoTest, AnUnreadablePairTypeOfTheChienNullSetRemovesThePairFromEveryPane) {
    // Pane 0 of pair (0, 1) cannot be read: for the Chien-Null set the pair
    // has no variable in any pane, for another set only pane 0 goes.
    struct Row {
        const char* name;
        int variables;
    } rows[] = {{"cn", 3 * 4}, {"nrtl", 3 * 6 - 2}};
    for (const Row& row : rows) {
        auto* fake = new FakeParameters(row.name);
        fake->unreadable = {{0, 0, 1}, {0, 1, 0}};
        IPOptimizationInfo set(3, 3, fake);
        for (int k = 0; k < 3; ++k)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) set.SetStatus(k, r, c, 2);
        set.BuildVariables();
        EXPECT_EQ(set.NumberOfVariables(), row.variables) << row.name;
        for (const auto& v : Variables(set)) {
            const bool pair01 = std::get<1>(v) + std::get<2>(v) == 1;
            EXPECT_FALSE(pair01 && (std::get<0>(v) == 0 || Text(row.name) == Text("cn"))) << row.name;
        }
        // A read that fails reports the framework's code and the empty value.
        plat::HostLog().Clear();
        EXPECT_EQ(set.GetValue(0, 1, 0), -32767.0);
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"COMCalvex-get_ValueFailed"}));
        fake->Release();
    }
}

// ---------------------------------------------------------------------------
// The sets of real packages

TEST_F(FPExperimentCase, APackageWithoutParameterSetsHasNoDegreesOfFreedom) {
    // Water and steam computes without interaction parameters.
    FluidPackage* fp = Package({kWater, kToluene}, "Steam", "Steam");
    FluidPhaseExperiment& e = NewExperiment(fp);
    EXPECT_EQ(e.GetNumberOfIPSets(), 0) << (e.GetIPSet(0) ? e.GetIPSet(0)->Name().str() : "");
    EXPECT_EQ(e.CurrentIPSet(), nullptr);
    MekTolueneSet(FluidPhaseDataSet::BubblePres);
    plat::HostLog().Clear();
    EXPECT_FALSE(e.Execute());
    EXPECT_TRUE(Traced("NoDegressOfFreedom"));
    EXPECT_EQ(e.CurrentStatus(), Experiment::NotOptimized);
}

TEST_F(FPExperimentCase, TheFrameworkOffersThePackagesOwnSetsAndWritesTheSameParameters) {
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson");
    FluidPhaseExperiment& e = NewExperiment(fp);
    IPOptimizationInfo* wl = e.GetIPSet(Text("wl"));
    ASSERT_NE(wl, nullptr);
    EXPECT_EQ(wl->NC(), 2);
    EXPECT_EQ(wl->Panes(), 2);
    EXPECT_EQ(e.CurrentIPSet(), e.GetIPSet(0));
    // The vapour model's unused liquid rows offer nothing.
    EXPECT_EQ(e.GetIPSet(Text("nrtl")), nullptr);
    EXPECT_FALSE(e.IsHMixIPpresent());

    // A write through the set reaches the package's own parameters and its
    // activity coefficients at the next evaluation.
    IPInfo* ip = CaseSet(fp, "wl");
    ASSERT_NE(ip, nullptr);
    FPPropertyCalculator gamma(fp, FenwixEnums::Liquid1, FenwixEnums::LnActCoeff);
    const double x[2] = {0.4, 0.6};
    wl->SetValue(0, 1, 0, 0.0);
    wl->SetValue(1, 0, 0, 0.0);
    wl->SetValue(0, 1, 1, 0.0);
    wl->SetValue(1, 0, 1, 0.0);
    const double before = gamma.CalculateVector(323.15, 30.0, x)[0];
    wl->SetValue(0, 1, 0, 350.0);
    EXPECT_EQ(ip->GetKij(0, 1, 0), 350.0);
    EXPECT_EQ(wl->GetValue(0, 1, 0), 350.0);
    const double after = gamma.CalculateVector(323.15, 30.0, x)[0];
    EXPECT_GT(std::fabs(after - before), 1e-3);
}

TEST_F(FPExperimentCase, EmptyEntriesStartTheRunAtZero) {
    FluidPackage* fp = Package({kMEK, kToluene}, "Ideal Gas", "Wilson");
    FluidPhaseExperiment& e = NewExperiment(fp);
    IPInfoList* sets = fp->GetComponentManager()->GetIPInfoList();
    ASSERT_NE(sets, nullptr);
    // A set with an antisymmetric first and an asymmetric second parameter.
    auto* anti = new IPInfo(fp->GetComponentManager());
    anti->Setup(Text("-1"), Text(), Text("anti"), Text());
    *sets += anti;
    IPInfo* wl = CaseSet(fp, "wl");
    ASSERT_NE(wl, nullptr);
    wl->VectorPut(0, 1, 1, -32767.0, IPMethodNotSet);
    wl->VectorPut(1, 0, 1, 2.5, IPMethodDatabase);

    e.SetEmptiesInIPMatriciesToZero();
    EXPECT_EQ(anti->GetKij(0, 1, 0), 0.0);
    EXPECT_TRUE(std::signbit(anti->GetKij(1, 0, 0)));  // -0.0 for the mirror
    EXPECT_EQ(anti->GetKij(1, 0, 0), 0.0);
    EXPECT_EQ(anti->GetKijStatus(0, 1, 0), IPMethodZeroKij);
    EXPECT_EQ(anti->GetKijStatus(1, 0, 0), IPMethodZeroKij);
    EXPECT_EQ(anti->GetKij(1, 0, 1), 0.0);
    EXPECT_TRUE(anti->IsModified());
    EXPECT_EQ(wl->GetKij(0, 1, 1), 0.0);
    EXPECT_EQ(wl->GetKijStatus(0, 1, 1), IPMethodZeroKij);
    // A value that was there stays.
    EXPECT_EQ(wl->GetKij(1, 0, 1), 2.5);

    for (int i = 0; i < sets->Count(); ++i)
        if ((*sets)[i] == anti) sets->Remove(i);
    delete anti;
}
