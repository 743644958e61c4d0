// The estimation of binary activity-model parameters through the package's
// commands: an NRTL package of ethanol and water fits the pair to UNIFAC
// VLE activity coefficients.
#include "FPHostCase.h"
#include "calvex_api/BasicCompound.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "fluidpackage/COMFPackSetup.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"

namespace {

class EstimationTest : public FPHostCase {
protected:
    void SetUp() override {
        FPHostCase::SetUp();
        ASSERT_TRUE(m_fp->Message("AddId 451"));
        ASSERT_TRUE(m_fp->Message("AddId 19"));
        m_fp->GetCOMSetup()->SetSelectedModels(Text("Ideal Gas"), Text("NRTL"));
        ASSERT_TRUE(m_fp->GetCOMSetup()->UpdateCOMCalvex(false));
        ASSERT_EQ(m_fp->NumberofComponents(), 2);
        plat::HostLog().Clear();
    }
};

// Scope 1 (one pair), method UNIFAC-VLE: "Calculate" writes the pair's
// energy parameters (pane 0, both orders) with the method's status 0 and
// broadcasts message 3 (host kind 76). The fitted NRTL reproduces UNIFAC's
// activity coefficients at the estimation temperature.
TEST_F(EstimationTest, OnePairFitsTheNRTLParametersToUNIFAC) {
    IPInfo* nrtl = m_fp->GetComponentManager()->GetIP("nrtl");
    ASSERT_NE(nrtl, nullptr);
    const int at = m_fp->GetIPInfoList()->IndexOf(nrtl);
    m_fp->Specify(Var(105, 240), at + 1);
    ASSERT_EQ(m_fp->GetShownIPInfo(), nrtl);
    // The database's pair goes: only empty parameters are estimated.
    for (int k = 0; k < nrtl->GetVectorLength(); ++k) {
        nrtl->PutKij(0, 1, k, -32767.0, IPMethodNotSet);
        nrtl->PutKij(1, 0, k, -32767.0, IPMethodNotSet);
    }
    VarDescription select;
    select.name = "EstimationSelect";
    select.SetOffset(0, 230);
    m_fp->Specify(select, 1.0);
    m_fp->Specify(Var(105, 231), 0.0);
    m_fp->Specify(Named("MatrixTrack", 230), 0.0);
    m_fp->Specify(Named("MatrixTrack", 231), 1.0);
    m_fp->Specify(Var(1, 350), 343.15);
    RecordingReceiver receiver;
    m_fp->AddNotificationReceiver(&receiver);
    m_fp->AddValidMessage(&receiver, 76);
    EXPECT_TRUE(m_fp->Message("PreCalculate"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({})) << plat::HostLog().Count(plat::LogKind::Error);
    EXPECT_EQ(receiver.kinds, std::vector<ChangeWhat>{76});
    EXPECT_EQ(m_fp->GetAijEstimation(), nullptr);
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 0}}) {
        EXPECT_NE(nrtl->GetKij(i, j, 0), -32767.0) << i << j;
        EXPECT_EQ(nrtl->GetKijStatus(i, j, 0), IPMethodUNIFACVLE) << i << j;
    }
    m_fp->RemoveNotificationReceiver(&receiver);

    // The package, now calculated with the fitted pair, against the UNIFAC
    // VLE activity coefficients it was fitted to, at 70 C over the range:
    // two energies cannot follow UNIFAC exactly, ln gamma within 0.1.
    PropertyPackage* unifac = m_fp->GetComponentManager()->GetPP(Text("univest"));
    ASSERT_NE(unifac, nullptr);
    for (double x1 : {0.1, 0.5, 0.9}) {
        PropertyInfo info(m_fp->CompList());
        info.SetTemperature(343.15);
        info.SetPressure(101.325);
        info.SetPhaseType(FenwixEnums::Liquid1);
        info.GetComposition()[0] = x1;
        info.GetComposition()[1] = 1.0 - x1;
        double fitted[2], reference[2];
        ASSERT_TRUE(m_fp->GetPropertyPackage()->VectorCalcProperty(FenwixEnums::Liquid1,
                                                                   FenwixEnums::LnActCoeff, &info, fitted));
        ASSERT_TRUE(
            unifac->VectorCalcProperty(FenwixEnums::Liquid1, FenwixEnums::LnActCoeff, &info, reference));
        for (int c = 0; c < 2; ++c) EXPECT_NEAR(fitted[c], reference[c], 0.1) << x1 << " " << c;
    }
}

// A pair whose estimation fails reports "QnAIJestError": one pair outside
// the components, and, over all pairs, Henry's law for a pair without a
// Henry component (the all-pairs scope reports it as the one-pair scope
// does). Either way the parameters count as changed (message 3).
TEST_F(EstimationTest, FailedPairReportsTheError) {
    IPInfo* nrtl = m_fp->GetComponentManager()->GetIP("nrtl");
    ASSERT_NE(nrtl, nullptr);
    m_fp->Specify(Var(105, 240), m_fp->GetIPInfoList()->IndexOf(nrtl) + 1);
    VarDescription select;
    select.name = "EstimationSelect";
    select.SetOffset(0, 230);
    RecordingReceiver receiver;
    m_fp->AddNotificationReceiver(&receiver);
    m_fp->AddValidMessage(&receiver, 76);

    m_fp->Specify(select, 1.0);
    m_fp->Specify(Var(105, 231), 0.0);
    m_fp->Specify(Named("MatrixTrack", 231), 5.0);
    EXPECT_TRUE(m_fp->Message("PreCalculate"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"QnAIJestError"}));

    plat::HostLog().Clear();
    for (auto [i, j] : {std::pair{0, 1}, std::pair{1, 0}}) nrtl->PutKij(i, j, 0, -32767.0, IPMethodNotSet);
    const double a01 = nrtl->GetKij(0, 1, 0);
    m_fp->Specify(select, 0.0);
    m_fp->Specify(Var(105, 230), 4.0);  // Henry Law
    EXPECT_TRUE(m_fp->Message("PreCalculate"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"QnAIJestError"}));
    EXPECT_EQ(nrtl->GetKij(0, 1, 0), a01);
    EXPECT_EQ(receiver.kinds, (std::vector<ChangeWhat>{76, 76}));
    m_fp->RemoveNotificationReceiver(&receiver);
}

// A Henry pair of an activity-model set: its value is shown in the
// Henry-pair matrix, not in the parameter matrix, and a write through the
// parameter matrix leaves it unchanged; the Henry-pair matrix takes it.
TEST_F(EstimationTest, HenryPairOfAnActivitySetLivesInTheHenryMatrix) {
    IBasicCompound* compound = nullptr;
    ASSERT_EQ(m_fp->GetCOMSetup()->Component(0, &compound), S_OK);
    ICompoundFamilySetup* family = nullptr;
    ASSERT_EQ(compound->QueryInterface(ICompoundFamilySetup::iid, reinterpret_cast<void**>(&family)), S_OK);
    EXPECT_EQ(family->put_NonCondensable(VARIANT_TRUE), S_OK);
    family->Release();
    compound->Release();
    ASSERT_EQ(m_fp->GetComponentManager()->Comp(0)->IsHenry(), 1);

    IPInfo* nrtl = m_fp->GetComponentManager()->GetIP("nrtl");
    ASSERT_NE(nrtl, nullptr);
    m_fp->Specify(Var(105, 240), m_fp->GetIPInfoList()->IndexOf(nrtl) + 1);
    EXPECT_EQ(m_fp->Value(Var(100, 282)), 1.0);
    const double a01 = nrtl->GetKij(0, 1, 0);
    EXPECT_EQ(m_fp->Value(Var(100, 300, 0, 1)), -32767.0) << "shown in the Henry matrix: the empty value here";
    EXPECT_EQ(m_fp->Value(Var(100, 290, 0, 1)), a01);
    EXPECT_EQ(m_fp->Value(Var(100, 290, 1, 1)), -32767.0);
    m_fp->Specify(Var(100, 300, 0, 1), 0.5);
    EXPECT_EQ(nrtl->GetKij(0, 1, 0), a01);
    m_fp->Specify(Var(100, 290, 0, 1), 0.5);
    EXPECT_EQ(nrtl->GetKij(0, 1, 0), 0.5);
    EXPECT_EQ(nrtl->GetKijStatus(0, 1, 0), IPMethodUserSpecified);
}

}  // namespace
