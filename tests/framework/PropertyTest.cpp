// The Property base: defaults, the finite-difference operations checked
// against analytic derivatives and integrals, storage, and the "log" print.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/Property.h"
#include "framework/PropertyInfo.h"
#include "framework/PropertyPackage.h"
#include "framework/RegProp.h"
#include "support/FileBytes.h"

namespace {

// A property whose value is a given function of the state; it records every
// state it was asked at.
class FunctionProperty : public Property {
public:
    explicit FunctionProperty(RegProp* r) : Property(r) {}
    double Calc(PropertyInfo* info) override {
        seenT.push_back(info->GetTemperature());
        seenP.push_back(info->GetPressure());
        const double* x = info->GetComposition();
        if (x && info->GetNC() > 0) seenX.emplace_back(x, x + info->GetNC());
        return f(info);
    }
    std::function<double(PropertyInfo*)> f = [](PropertyInfo*) { return 0.0; };
    std::vector<double> seenT, seenP;
    std::vector<std::vector<double>> seenX;
};

struct PropertyBase : ::testing::Test {
    RegisterProperty<FunctionProperty> r_T_Function{"T_Function"};
    std::unique_ptr<FunctionProperty> MakeProperty() {
        return std::unique_ptr<FunctionProperty>(static_cast<FunctionProperty*>(r_T_Function.Create()));
    }
};

TEST_F(PropertyBase, FreshPropertyDefaults) {
    auto p = MakeProperty();
    EXPECT_STREQ(p->GetName(), "T_Function");
    EXPECT_TRUE(p->IsReady());
    EXPECT_DOUBLE_EQ(p->GetTStep(), 0.001);
    EXPECT_DOUBLE_EQ(p->GetPStep(), 0.01);
    EXPECT_EQ(p->IThinkIamOfPhaseType(), 9);
    EXPECT_EQ(p->NumberOfAijforRegression(), -32767);
    EXPECT_EQ(p->NumberOfAijforEstimator(), -32767);
    EXPECT_EQ(p->GetAijEstimate(0), -32767.0);
    EXPECT_EQ(p->GetDependencies(), nullptr);
    EXPECT_EQ(p->GetIPName(), nullptr);
    EXPECT_EQ(p->GetRefName(), nullptr);
    EXPECT_EQ(p->GetVector(), nullptr);
    EXPECT_EQ(p->GetMatrix(), nullptr);
    EXPECT_EQ(p->GetIPInfo(), nullptr);

    Property base(nullptr);
    EXPECT_STREQ(base.GetName(), "");
    PropertyInfo info(2);
    EXPECT_EQ(base.Calc(&info), -32767.0);
    EXPECT_EQ(base.CalcT(300.0), -32767.0);
    EXPECT_EQ(base.CalcTPi(300.0, 100.0, 0), -32767.0);
    EXPECT_EQ(base.VectorCalc(&info), nullptr);
    EXPECT_EQ(base.MatrixCalc(&info), nullptr);
    EXPECT_EQ(base.GetBinaryAijArray(0, 1), nullptr);
    EXPECT_TRUE(base.InitializeIPMatrix());
}

TEST_F(PropertyBase, CheckToleranceIsRelativeAbovePositiveEpsilonElseAbsolute) {
    struct Case {
        double a, b;
        bool expected;
    };
    const Case cases[] = {
        {0.0, 1e-16, true},         // absolute
        {1.0, 1.0 + 1e-14, false},  // relative 1e-14
        {-5.0, -5.0, true},         // negative: absolute
        {-5.0, -5.0 + 1e-14, false},
        {1e-16, 5e-16, true},   // a below eps: absolute
        {1e-3, 1.1e-3, false},  // small but relative
        {2.0, 2.0, true},
    };
    auto p = MakeProperty();
    for (const Case& c : cases) EXPECT_EQ(p->CheckTolerance(c.a, c.b), c.expected) << c.a << " " << c.b;
}

TEST_F(PropertyBase, TemperatureDerivativesMatchAnalyticAndRestoreTheState) {
    auto p = MakeProperty();
    // f = T^3 + T P: df/dT = 3 T^2 + P, d2f/dT2 = 6 T.
    p->f = [](PropertyInfo* s) {
        const double T = s->GetTemperature();
        return T * T * T + T * s->GetPressure();
    };
    PropertyInfo info(1);
    const double T0 = 312.7, P0 = 101.325;
    info.SetTemperature(T0);
    info.SetPressure(P0);

    double value = 0.0;
    const double d1 = p->FirstTDerivative(&info, &value);
    // Forward difference: truncation 3 T h.
    EXPECT_NEAR(d1, 3 * T0 * T0 + P0, 3 * T0 * 0.001 * 1.01);
    EXPECT_DOUBLE_EQ(value, T0 * T0 * T0 + T0 * P0);
    EXPECT_EQ(p->GetValue(), value);
    EXPECT_EQ(info.GetTemperature(), T0);
    EXPECT_EQ(p->seenT.back(), T0);

    // Central second difference is exact for a cubic; rounding of f ~ 3e7 over h^2 = 1e-6 dominates.
    EXPECT_NEAR(p->SecondTDerivative(&info), 6 * T0, 0.05);
    EXPECT_EQ(info.GetTemperature(), T0);
    EXPECT_EQ(info.GetPressure(), P0);
}

TEST_F(PropertyBase, PressureDerivativesEvaluateAtAndRestoreTheExactPressure) {
    // At 128 kPa, (P0 + h) - h rounds to a neighbour of P0.
    const double h = 0.01;
    const double P0 = 128.0;
    ASSERT_NE((P0 + h) - h, P0);

    auto p = MakeProperty();
    // f = P^2 + 2 P T: df/dP = 2 P + 2 T, d2f/dP2 = 2.
    p->f = [](PropertyInfo* s) {
        const double P = s->GetPressure();
        return P * P + 2 * P * s->GetTemperature();
    };
    PropertyInfo info(1);
    info.SetTemperature(350.0);
    info.SetPressure(P0);

    const double d1 = p->FirstPDerivative(&info);
    EXPECT_NEAR(d1, 2 * P0 + 700.0, h * 1.01);  // forward difference: truncation h
    EXPECT_EQ(info.GetPressure(), P0);
    EXPECT_EQ(p->seenP.back(), P0);
    EXPECT_EQ(p->GetValue(), -32767.0);  // the value field is not touched

    EXPECT_NEAR(p->SecondPDerivative(&info), 2.0, 1e-4);
    EXPECT_EQ(info.GetPressure(), P0);
}

TEST_F(PropertyBase, TemperatureIntegralIsTheTwentyStepMidpointRule) {
    auto p = MakeProperty();
    PropertyInfo info(1);
    info.SetTemperature(321.5);

    // Exact for a linear integrand: the integral of T dT is (T2^2 - T1^2) / 2.
    p->f = [](PropertyInfo* s) { return s->GetTemperature(); };
    EXPECT_NEAR(p->FirstTIntegral(&info, 300.0, 400.0), 35000.0, 1e-9);
    EXPECT_NEAR(p->FirstTIntegral(&info, 400.0, 300.0), -35000.0, 1e-9);
    EXPECT_EQ(info.GetTemperature(), 321.5);
    EXPECT_EQ(p->seenT.size(), 40u);

    // For T^2 on [0, 1] the midpoint rule with step h gives 1/3 - h^2/12, h = 1/20.
    p->f = [](PropertyInfo* s) { return s->GetTemperature() * s->GetTemperature(); };
    EXPECT_NEAR(p->FirstTIntegral(&info, 0.0, 1.0), 1.0 / 3.0 - 0.0025 / 12.0, 1e-14);
    EXPECT_EQ(info.GetTemperature(), 321.5);
}

TEST_F(PropertyBase, MoleNumberDerivative) {
    auto p = MakeProperty();
    // f = sum c_i x_i with x_i = n_i / N: N df/dn_i = c_i - f.
    const double c[] = {2.0, -1.0, 5.0};
    p->f = [&c](PropertyInfo* s) {
        double f = 0.0;
        for (int i = 0; i < s->GetNC(); ++i) f += c[i] * s->GetComposition()[i];
        return f;
    };
    PropertyInfo info(3);
    const double x0[] = {0.7, 0.2, 0.1};
    std::copy(x0, x0 + 3, info.GetComposition());
    const double f0 = 2.0 * 0.7 - 1.0 * 0.2 + 5.0 * 0.1;

    double out[3] = {};
    EXPECT_DOUBLE_EQ(p->FirstMoleNumberDerivative(&info, out), f0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c[i] - f0, 1e-5) << i;  // step 1e-6 mol
    for (int i = 0; i < 3; ++i) EXPECT_EQ(info.GetComposition()[i], x0[i]);
    // The dominant component is stepped down, the others up; every composition sums to 1.
    ASSERT_EQ(p->seenX.size(), 4u);
    EXPECT_LT(p->seenX[1][0], 0.7);
    EXPECT_GT(p->seenX[2][1], 0.2);
    for (const auto& x : p->seenX) EXPECT_NEAR(x[0] + x[1] + x[2], 1.0, 1e-15);

    // One component: only out[0], set to 0.
    PropertyInfo single(1);
    single.GetComposition()[0] = 1.0;
    p->f = [](PropertyInfo*) { return 4.5; };
    double one[2] = {7.0, 7.0};
    EXPECT_EQ(p->FirstMoleNumberDerivative(&single, one), 4.5);
    EXPECT_EQ(one[0], 0.0);
    EXPECT_EQ(one[1], 7.0);
}

TEST_F(PropertyBase, StateAndStorage) {
    auto p = MakeProperty();
    PropertyInfo info(2);
    info.SetTemperature(300.0);
    info.SetPressure(500.0);
    p->SetVariable(&info);
    EXPECT_EQ(p->GetTemperature(), 300.0);
    EXPECT_EQ(p->GetPressure(), 500.0);
    EXPECT_EQ(p->GetStateWord(), 0.0);
    EXPECT_FALSE(p->CheckTemperature(300.05, 0.1));
    EXPECT_EQ(p->GetTemperature(), 300.05);
    EXPECT_TRUE(p->CheckTemperature(301.0, 0.1));
    EXPECT_EQ(p->GetTemperature(), 301.0);

    p->AllocateVector(3);
    p->AllocateMatrix(3);
    p->AllocContainer(4);
    p->GetMatrix()[2][2] = 1.5;
    p->GetVector()[2] = 2.5;
    p->SetContainerI(3, 3.5);
    p->SetContainerI(4, 9.0);  // outside: ignored
    EXPECT_EQ(p->GetContainerI(3), 3.5);
    EXPECT_EQ(p->GetContainerI(4), -32767.0);
    EXPECT_EQ(p->GetContainerSize(), 4);

    p->InitializeProperty(nullptr, nullptr);
    EXPECT_EQ(p->GetTemperature(), -32767.0);
    EXPECT_EQ(p->GetPressure(), -32767.0);
    EXPECT_EQ(p->GetStateWord(), -32767.0);
    EXPECT_EQ(p->GetValue(), -32767.0);
    EXPECT_EQ(p->GetPhase(), -32767);
    EXPECT_EQ(p->GetContainerSize(), 0);
    EXPECT_EQ(p->GetContainerI(0), -32767.0);
    EXPECT_NE(p->GetVector(), nullptr);
    p->FinalizeProperty();
    EXPECT_EQ(p->GetVector(), nullptr);
    EXPECT_EQ(p->GetMatrix(), nullptr);

    p->AllocateAijForEstimator(2);
    EXPECT_EQ(p->NumberOfAijforRegression(), 2);
    EXPECT_EQ(p->GetAijEstimate(1), -32767.0);
    p->SetAijEstimate(1, 0.25);
    p->SetAijEstimate(2, 9.0);  // outside: ignored
    EXPECT_EQ(p->GetAijEstimate(1), 0.25);
    EXPECT_EQ(p->GetAijEstimate(2), -32767.0);
    double pair[2] = {1.0, 2.0};
    p->SetBinaryAijArrayPointer(0, pair);
    EXPECT_EQ(p->GetBinaryAijPointer()[0], pair);
    EXPECT_EQ(p->GetBinaryAijPointer()[1], nullptr);
    p->DeallocateAijForEstimator();
    EXPECT_EQ(p->GetAijEstimate(1), -32767.0);
}

// Runs a test in a fresh working directory, where the "log" file lands.
class PropertyPrint : public PropertyBase {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/phaselib-print-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        char* cwd = getcwd(nullptr, 0);
        m_oldDir = cwd;
        std::free(cwd);
        ASSERT_EQ(chdir(m_dir.c_str()), 0);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(m_oldDir.c_str()), 0);
        std::remove((m_dir + "/log").c_str());
        rmdir(m_dir.c_str());
    }
    static std::string ReadLog() { return testsupport::ReadBytes("log"); }
    std::string m_dir, m_oldDir;
};

const char* const kPrintRefs[] = {"T_PrintA", "@Vapour,Cp", "T_PrintB", nullptr};

TEST_F(PropertyPrint, AppendsTheNetworkToTheLogFile) {
    RegisterProperty<FunctionProperty> r_T_PrintA("T_PrintA", nullptr, "pr");
    RegisterProperty<FunctionProperty> r_T_PrintB("T_PrintB");
    RegisterProperty<FunctionProperty> r_T_Print("T_Print", kPrintRefs);
    PropertyPackage package("print");
    Property* p = BuildProperty(&package, "T_Print", nullptr);
    ASSERT_NE(p, nullptr);
    p->SetRefName("main");

    p->Print(2);
    package.GetPropertyList()[1]->Print(0);
    EXPECT_EQ(ReadLog(),
              "  Property: T_Print,\tIP = ,\tRef = main\n"
              "    Dependencies: T_PrintA(pr), <unresolved>, T_PrintB\n"
              "Property: T_PrintA,\tIP = pr,\tRef = \n");
}

}  // namespace
