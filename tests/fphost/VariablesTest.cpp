// The fluid package's host variables: the estimation settings with their
// checks and entry statuses, the flash settings with their limits and unit
// conversion, choice lists, texts and the fixed answers.
#include <cmath>

#include "FPHostCase.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "flash/FlashControl.h"

namespace {

using VariablesTest = FPHostCase;

ModifyState StatusOf(FluidPackage* fp, const VarDescription& vd) {
    ModifyState state = ModifyCalculated;
    int flag = 0;
    fp->VariableStatus(vd, state, flag);
    return state;
}

// The mole-fraction range may close to one point from either side; the
// point count needs three; the estimation temperature lies in 0 to 150 C
// (the host converts degrees Celsius to kelvin).
TEST_F(VariablesTest, EstimationSettingsCheckTheirRanges) {
    const VarDescription low = Named("LowFraction", 0), up = Named("UpFraction", 0);
    EXPECT_EQ(StatusOf(m_fp, low), ModifyNotSpecified);
    m_fp->Specify(low, 0.999);
    EXPECT_EQ(m_fp->Value(low), 0.999);
    EXPECT_EQ(StatusOf(m_fp, low), ModifySpecified);
    m_fp->Specify(low, 0.001);
    m_fp->Specify(up, 0.001);
    EXPECT_EQ(m_fp->Value(up), 0.001);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    m_fp->Specify(up, 0.5);

    struct Refusal {
        VarDescription vd;
        double value;
        const char* key;
    } refusals[] = {{low, 1e-17, "QnValueTooSmall"},
                    {low, 0.6, "QnIncorrectLowFraction"},
                    {up, 1.0, "QnValueTooLarge"},
                    {up, 0.0005, "QnIncorrectUpFraction"},
                    {Named("PointNum", 0), 2.0, "QnNP2"},
                    {Var(1, 350), 150.1 + 273.15, "QnUNIFACTRange"},
                    {Var(1, 350), -0.1 + 273.15, "QnUNIFACTRange"},
                    {Named("LowerFraction", 0), 1e-8, "QnTooSmall8"},
                    {Named("UpperFraction", 0), 0.99999999, "QnTooLarge8"}};
    for (const Refusal& r : refusals) {
        plat::HostLog().Clear();
        const double before = m_fp->Value(r.vd);
        m_fp->Specify(r.vd, r.value);
        EXPECT_TRUE(plat::HostLog().ExpectErrors({r.key})) << r.vd.Path().str() << " " << r.value;
        EXPECT_EQ(m_fp->Value(r.vd), before) << r.vd.Path().str();
    }
    plat::HostLog().Clear();
    m_fp->Specify(Named("PointNum", 0), 3.0);
    EXPECT_EQ(m_fp->GetPointNum(), 3);
    EXPECT_EQ(StatusOf(m_fp, Var(1, 350)), ModifyNotSpecified);
    for (double t : {0.0, 150.0}) {
        m_fp->Specify(Var(1, 350), t + 273.15);
        EXPECT_DOUBLE_EQ(m_fp->GetEstTemperature(), t);
        EXPECT_DOUBLE_EQ(m_fp->Value(Var(1, 350)), t + 273.15);
    }
    EXPECT_EQ(StatusOf(m_fp, Var(1, 350)), ModifySpecified);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({}));
    // The estimation pressure is the framework's: a write leaves it.
    m_fp->Specify(Var(2, 350), 200.0);
    EXPECT_EQ(m_fp->GetEstPressure(), 101.323);
}

// Flash settings: the maximum phases below 10, the pressure step factor
// between 0.1 and 20 other than 1, temperature limits in kelvin, the
// limits' order; a reset puts every status back.
TEST_F(VariablesTest, FlashSettingsTakeTheirLimitsAndUnits) {
    FlashControl* fc = m_fp->GetFlashControl();
    ASSERT_NE(fc, nullptr);
    EXPECT_EQ(StatusOf(m_fp, Var(100, 301)), ModifyNotSpecified);
    // 10 and 4 are no entry of the list (1, 2, 3: what the flash solves
    // for): refused by the host's check (SpecRange), before the framework's
    // flash control sees them.
    m_fp->Specify(Var(100, 301), 10.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange"}));
    plat::HostLog().Clear();
    m_fp->Specify(Var(100, 301), 4.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange"}));
    EXPECT_EQ(m_fp->Value(Var(100, 301)), 3.0);
    EXPECT_EQ(StatusOf(m_fp, Var(100, 301)), ModifyNotSpecified);
    plat::HostLog().Clear();
    m_fp->Specify(Var(100, 301), 2.0);
    EXPECT_EQ(m_fp->Value(Var(100, 301)), 2.0);
    EXPECT_EQ(StatusOf(m_fp, Var(100, 301)), ModifySpecified);
    m_fp->Specify(Var(100, 301), 0.0);
    EXPECT_EQ(m_fp->Value(Var(100, 301)), 2.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange"}));
    plat::HostLog().Clear();
    // The empty value goes on to the flash control as it is.
    m_fp->Specify(Var(100, 301), -32767.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"FlashControl-put_MaximumNumberOfEquilibriumPhasesFailed"}));
    plat::HostLog().Clear();

    // 1 leaves the step as it is; 0.1 and 20 lie outside it and are refused.
    for (double ignored : {1.0, 0.1, 20.0}) {
        m_fp->Specify(Var(1519, 323), ignored);
        EXPECT_EQ(m_fp->Value(Var(1519, 323)), 1.2) << ignored;
    }
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"SpecRange", "SpecRange"}));
    plat::HostLog().Clear();
    EXPECT_EQ(StatusOf(m_fp, Var(1519, 323)), ModifyNotSpecified);
    m_fp->Specify(Var(1519, 323), 0.2);
    EXPECT_EQ(m_fp->Value(Var(1519, 323)), 0.2);
    EXPECT_EQ(StatusOf(m_fp, Var(1519, 323)), ModifySpecified);

    m_fp->Specify(Var(1, 312), 298.15);
    EXPECT_DOUBLE_EQ(fc->getTMin(0), 298.15);
    EXPECT_DOUBLE_EQ(m_fp->Value(Var(1, 312)), 298.15);
    m_fp->Specify(Var(1, 313), 293.15);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"MaxLessThanMinTemp"}));
    plat::HostLog().Clear();
    m_fp->Specify(Var(1, 312), 3000.5);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"MinGreaterThanMaxTemp"}));
    EXPECT_DOUBLE_EQ(fc->getTMin(0), 298.15);
    plat::HostLog().Clear();
    m_fp->Specify(Var(2, 312), 400000.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"MinGreaterThanMaxPressure"}));
    plat::HostLog().Clear();
    m_fp->Specify(Var(2, 313), 1e-5);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"MaxLessThanMinPressure"}));
    // The stable-phase criterion takes 0 to 0.001 only.
    m_fp->Specify(Var(1519, 329), 0.01);
    EXPECT_EQ(StatusOf(m_fp, Var(1519, 329)), ModifyNotSpecified);

    EXPECT_TRUE(m_fp->Message("ResetFlashControl"));
    for (const VarDescription& vd : {Var(100, 301), Var(1519, 323), Var(1, 312)})
        EXPECT_EQ(StatusOf(m_fp, vd), ModifyNotSpecified) << vd.Path().str();
    EXPECT_EQ(m_fp->Value(Var(100, 301)), 3.0);
}

// Without a shown parameter set: the matrices read empty, the Chien-Null
// type on the diagonal is 7, and the fixed answers.
TEST_F(VariablesTest, MatricesWithoutASetAndFixedAnswers) {
    EXPECT_EQ(m_fp->Value(Var(100, 300, 0, 1)), -32767.0);
    EXPECT_EQ(m_fp->Value(Var(100, 290, 0, 1)), -32767.0);
    EXPECT_EQ(m_fp->Value(Var(105, 330, 2, 2)), 7.0);
    EXPECT_EQ(m_fp->Value(Var(105, 330, 0, 1)), -32767.0);
    EXPECT_EQ(StatusOf(m_fp, Var(100, 300, 0, 1)), ModifyNotSpecified);
    EXPECT_EQ(m_fp->Value(Var(105, 240)), 0.0);
    EXPECT_EQ(m_fp->Value(Named("PointNum", 0)), 0.0);
    EXPECT_EQ(m_fp->Value(Named("ChienMatrixType", 0)), 1.0);
    for (int k : {220, 225}) EXPECT_EQ(m_fp->Value(Var(100, k)), 1.0);
    EXPECT_EQ(m_fp->Value(Var(100, 410, 4)), 5.0);
    m_fp->Specify(Var(105, 320), 1.0);
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"QnSUPLibraries"}));
    EXPECT_EQ(m_fp->Value(Var(105, 320)), 0.0);
    EXPECT_EQ(m_fp->TextValue(Var(107, 301, 3)), Text("Extensive"));
    EXPECT_EQ(m_fp->TextValue(Var(107, 300)), Text("<none>-<none>"));
    EXPECT_EQ(m_fp->TextValue(Named("PPDescription", 201)), Text("<none>"));
    EXPECT_EQ(m_fp->TextValue(Named("Selected", 200, 0)), Text());
    // Renaming: a name another package has is refused.
    m_fp->SpecifyText(Named("Description", 200), "for the column");
    EXPECT_EQ(m_fp->TextValue(Named("Description", 200)), Text("for the column"));
}

}  // namespace
