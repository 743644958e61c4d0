// A package whose models are chosen before its components: the components
// added through the host afterwards bring the model's interaction-parameter
// set with them, and the package computes as one built components-first.
#include <cmath>
#include <vector>

#include "FPHostCase.h"
#include "calvex_api/ModelSet.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "flash/FlashControl.h"
#include "flash/FlashInfo.h"
#include "flash/FlashManager.h"
#include "fluidpackage/AvailCompList.h"
#include "fluidpackage/COMFPackSetup.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

namespace {

using namespace FenwixEnums;

constexpr long kMethane = 1, kEthane = 2, kPropane = 3, kEthanol = 451, kWater = 19;

class ModelsFirstTest : public FPHostCase {
protected:
    static bool Choose(FluidPackage* fp, const char* vapour, const char* liquid) {
        fp->GetCOMSetup()->SetSelectedModels(Text(vapour), Text(liquid));
        return fp->GetCOMSetup()->UpdateCOMCalvex(false);
    }
    static void AddIds(FluidPackage* fp, const std::vector<long>& ids) {
        for (long id : ids) ASSERT_TRUE(fp->Message(Text::Format("AddId %ld", id))) << id;
    }
    // The labels of the interaction-parameter set list (105, 240).
    static std::vector<Text> SetLabels(FluidPackage* fp) {
        VariableNameInfo sets;
        sets.SetType(105);
        sets.SetOffset(0, 240);
        std::vector<Text> labels;
        VarEnumInfo* e = fp->GetEnumInfo(sets);
        for (int k = 0; e && k < e->Length(); ++k) labels.push_back(e->Entry(k)->label);
        return labels;
    }
    static double VapourFraction(FluidPackage* fp, const std::vector<double>& z, double T, double P) {
        return ::VapourFraction(fp->GetFlashManager(), fp->CompList(), z, T, P);
    }
    static bool LnGamma(FluidPackage* fp, double x1, double T, double out[2]) {
        PropertyPackage* pp = fp->GetPropertyPackage();
        if (!pp) return false;
        PropertyInfo info(fp->CompList());
        info.SetTemperature(T);
        info.SetPressure(101.325);
        info.SetPhaseType(FenwixEnums::Liquid1);
        info.GetComposition()[0] = x1;
        info.GetComposition()[1] = 1.0 - x1;
        return pp->VectorCalcProperty(FenwixEnums::Liquid1, FenwixEnums::LnActCoeff, &info, out);
    }
};

// Peng-Robinson for both phases, then methane (through the available list's
// "Add") and ethane and propane by id: the "pr" set is offered, the
// methane/propane kij is the database's, and the PT flash at 250 K and
// 2000 kPa equals the one of the same package built components-first.
TEST_F(ModelsFirstTest, PengRobinsonChosenFirstTakesItsParametersWithTheComponents) {
    ASSERT_TRUE(Choose(m_fp, "Peng-Robinson", "Peng-Robinson"));
    // Asked before any component: only the empty choice.
    EXPECT_EQ(SetLabels(m_fp), std::vector<Text>{Text("<none selected>")});
    AddIds(m_fp, {kMethane, kEthane, kPropane});
    ASSERT_EQ(m_fp->NumberofComponents(), 3);
    const std::vector<Text> labels = SetLabels(m_fp);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_NE(std::find(labels.begin(), labels.end(), Text("pr")), labels.end());
    // The set-up offers the framework's "PR" model over the components.
    EXPECT_EQ(m_fp->GetCOMSetup()->GetSelectedIPModelName(), Text("PR"));

    FluidPackage* reference = m_fpm->CreateFluidPackage();
    ASSERT_NE(reference, nullptr);
    AddIds(reference, {kMethane, kEthane, kPropane});
    ASSERT_TRUE(Choose(reference, "Peng-Robinson", "Peng-Robinson"));

    IPInfo* pr = m_fp->GetComponentManager()->GetIP("pr");
    IPInfo* prRef = reference->GetComponentManager()->GetIP("pr");
    ASSERT_NE(pr, nullptr);
    ASSERT_NE(prRef, nullptr);
    m_fp->Specify(Var(105, 240), static_cast<double>(m_fp->GetIPInfoList()->IndexOf(pr) + 1));
    const double kij = m_fp->Value(Var(100, 300, 0, 2));
    EXPECT_NE(kij, -32767.0);
    EXPECT_EQ(kij, prRef->GetKij(0, 2, 0));

    const std::vector<double> z{0.5, 0.2, 0.3};
    const double beta = VapourFraction(m_fp, z, 250.0, 2000.0);
    const double expected = VapourFraction(reference, z, 250.0, 2000.0);
    EXPECT_GT(beta, 0.0);
    EXPECT_LT(beta, 1.0);
    EXPECT_NEAR(beta, expected, 1e-10);

    // The user's kij written after the components reaches the flash as it
    // does on the components-first package.
    m_fp->Specify(Var(100, 300, 0, 2), 0.1);
    reference->Specify(Var(105, 240), static_cast<double>(reference->GetIPInfoList()->IndexOf(prRef) + 1));
    reference->Specify(Var(100, 300, 0, 2), 0.1);
    EXPECT_NEAR(VapourFraction(m_fp, z, 250.0, 2000.0), VapourFraction(reference, z, 250.0, 2000.0), 1e-10);
}

// "Add" from the available list renews the set-up's cubic parameters; "AddId"
// does not. Methane and ethane (critical volumes set to 0.1 and 0.4 m3/kmol)
// under Peng-Robinson chosen first, their pair emptied (0 without user
// status): "AddId" of propane leaves it at 0, "Add" of water from the list
// gives it 1 - (0.04)^0.16667 / (0.5 (0.1^0.333 + 0.4^0.333)) = 0.0265925,
// worked by hand.
TEST_F(ModelsFirstTest, AddFromTheListFillsEmptyCubicPairs) {
    ASSERT_TRUE(Choose(m_fp, "Peng-Robinson", "Peng-Robinson"));
    AddIds(m_fp, {kMethane, kEthane});
    COMFPackSetup* setup = m_fp->GetCOMSetup();
    setup->GetSelectedComponentInfoAt(0)->BasicPut(CriticalVolume, 0.1, {});
    setup->GetSelectedComponentInfoAt(1)->BasicPut(CriticalVolume, 0.4, {});
    IIPValueWrite* write = nullptr;
    IIPValueRead* read = nullptr;
    ASSERT_EQ(m_fp->GetCOMCalvexInteractionParameterPointers(write, read), S_OK);
    ASSERT_EQ(write->put_Value(0, 0, 1, 0.0), S_OK);
    write->Release();
    read->Release();
    const auto kij = [&] {
        IPInfo* pr = m_fp->GetComponentManager()->GetIP("pr");
        return pr ? pr->GetKij(0, 1, 0) : -1.0;
    };
    AddIds(m_fp, {kPropane});
    EXPECT_EQ(kij(), 0.0);

    auto* list = dynamic_cast<AvailCompList*>(m_fp->AttachedObject(VarDescription(Text("AvailCompList.200"))));
    ASSERT_NE(list, nullptr);
    list->SpecifyText(Named("Abbrev", 100), "@water");
    ASSERT_TRUE(m_fp->Message("Add 1"));
    ASSERT_EQ(m_fp->NumberofComponents(), 4);
    ASSERT_EQ(m_fp->CompList()->FindIndex(kWater), 3);
    EXPECT_NEAR(kij(), 0.0265925, 5e-7);
    EXPECT_EQ(setup->GetSelectedIPModelName(), Text("PR"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
}

// NRTL liquid and ideal-gas vapour chosen before ethanol and water: the
// package computes ln gamma, equal to the components-first package's.
TEST_F(ModelsFirstTest, NRTLChosenFirstComputesActivityCoefficients) {
    ASSERT_TRUE(Choose(m_fp, "Ideal Gas", "NRTL"));
    AddIds(m_fp, {kEthanol, kWater});
    ASSERT_EQ(m_fp->NumberofComponents(), 2);
    const std::vector<Text> labels = SetLabels(m_fp);
    EXPECT_NE(std::find(labels.begin(), labels.end(), Text("nrtl")), labels.end());

    FluidPackage* reference = m_fpm->CreateFluidPackage();
    ASSERT_NE(reference, nullptr);
    AddIds(reference, {kEthanol, kWater});
    ASSERT_TRUE(Choose(reference, "Ideal Gas", "NRTL"));

    for (double x1 : {0.1, 0.5, 0.9}) {
        double got[2] = {0, 0}, want[2] = {0, 0};
        ASSERT_TRUE(LnGamma(m_fp, x1, 343.15, got)) << x1;
        ASSERT_TRUE(LnGamma(reference, x1, 343.15, want)) << x1;
        // Ethanol and water deviate positively from Raoult's law.
        EXPECT_GT(got[0], 0.0) << x1;
        EXPECT_NEAR(got[0], want[0], 1e-12) << x1;
        EXPECT_NEAR(got[1], want[1], 1e-12) << x1;
    }
}

}  // namespace
