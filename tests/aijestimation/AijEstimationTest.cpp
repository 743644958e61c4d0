// Estimation of activity-model pair parameters: the fixed and correlated
// methods, the data paths, the fits of NRTL, UNIQUAC and Wilson to the UNIFAC
// VLE activity coefficients of ethanol/water, and the bubble temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../heatmix/HeatMixCase.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "databases/IPInfo.h"
#include "flash/FlashInfo.h"
#include "flash/PhaseInfo.h"
#include "models/liquid/AijEstimation.h"
#include "models/liquid/Henry.h"
#include "nexum/MainThread.h"

using namespace heatmixtest;
using namespace FenwixEnums;

namespace {

// A reader that fails every read.
class FailingReader : public AijParameterReader {
public:
    long GetParameter(int, int, int, double*) override { return 1; }
};

class AijEstimation : public HeatMixCase {
protected:
    // The request for the pair (0, 1) of a package and its set, the
    // parameters read and written with the method's status.
    void Request(const char* packageKey, const char* setKey, const char* modelName, int method) {
        m_pp = m_cm->GetPP(Text(packageKey));
        ASSERT_NE(m_pp, nullptr) << packageKey;
        m_ip = m_cm->GetIP(Text(setKey));
        ASSERT_NE(m_ip, nullptr) << setKey;
        m_access = std::make_unique<IPInfoParameterAccess>(m_ip, method);
        m_request = AijEstimationRequest();
        m_request.componentManager = m_cm.get();
        m_request.package = m_pp;
        m_request.ip = m_ip;
        m_request.modelName = modelName;
        m_request.reader = m_access.get();
        m_request.writer = m_access.get();
    }
    std::unique_ptr<AijEstimationData> Data(int method, int mode = 2, int n = 11, double T = 343.15,
                                            double P = 101.325, double x1 = 0.0, double x2 = 1.0) {
        AijEstimationBlock b;
        b.nPoints = n;
        b.i = 0;
        b.j = 1;
        b.x1Start = x1;
        b.x1End = x2;
        b.P = P;
        b.T = T;
        b.method = method;
        b.mode = mode;
        return std::make_unique<AijEstimationData>(&b, m_cm.get(), m_pp);
    }
    void Clear(int k) {
        m_ip->PutKij(0, 1, k, -32767.0, IPMethodNotSet);
        m_ip->PutKij(1, 0, k, -32767.0, IPMethodNotSet);
    }
    PropertyPackage* m_pp = nullptr;
    IPInfo* m_ip = nullptr;
    std::unique_ptr<IPInfoParameterAccess> m_access;
    AijEstimationRequest m_request;
};

}  // namespace

// Method 6 writes 0.48, 0, 0 in both orders of a three-parameter set (NRTL:
// a, alpha, b); i = j returns 0; a pair whose two values are set prints "did
// not optimize aij" and returns 1, a failing reader returns 0; method 3 for
// "nrtl" writes the model's fixed values. Off the main thread the same call
// runs on it.
TEST_F(AijEstimation, FixedMethodsAndTheDriversEarlyExits) {
    Components({kEthanol, kWater});
    Request("nrtl", "nrtl", "NRTL", 6);
    ASSERT_EQ(m_ip->GetVectorLength(), 3);
    auto data = Data(6);
    EXPECT_FALSE(EstimateBinaryAij(&m_request, 1, 1, 0, data.get()));

    // The shipped set holds ethanol/water in both orders.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, data.get()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n did not optimize aij");
    const double a01 = m_ip->GetKij(0, 1, 0);
    EXPECT_NE(a01, 0.48);

    FailingReader failing;
    m_request.reader = &failing;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(EstimateBinaryAij(&m_request, 0, 1, 0, data.get()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n did not optimize aij");
    EXPECT_EQ(m_ip->GetKij(0, 1, 0), a01);
    m_request.reader = m_access.get();

    Clear(0);
    {
        plat::ScopedOffMainThread off;
        EXPECT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, data.get()));
    }
    for (auto [i, j] : {std::pair<int, int>{0, 1}, {1, 0}}) {
        EXPECT_EQ(m_ip->GetKij(i, j, 0), 0.48);
        EXPECT_EQ(m_ip->GetKij(i, j, 1), 0.0);
        EXPECT_EQ(m_ip->GetKij(i, j, 2), 0.0);
        EXPECT_EQ(m_ip->GetKijStatus(i, j, 0), IPMethodWaterKij);
    }

    Request("nrtl", "nrtl", "NRTL", 3);
    Clear(0);
    data = Data(3);
    EXPECT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, data.get()));
    EXPECT_EQ(m_ip->GetKij(0, 1, 0), 8114.73);
    EXPECT_EQ(m_ip->GetKij(1, 0, 0), 604.74);
    EXPECT_EQ(m_ip->GetKij(0, 1, 1), 0.1262);
    EXPECT_EQ(m_ip->GetKij(0, 1, 2), -18.235);
    EXPECT_EQ(m_ip->GetKij(1, 0, 2), 18.161);
    EXPECT_EQ(m_ip->GetKijStatus(0, 1, 0), IPMethodInsoluble);

    // A method outside 0 to 12 and the isobaric mode 1 produce nothing.
    Clear(0);
    EXPECT_FALSE(EstimateBinaryAij(&m_request, 0, 1, 0, Data(13).get()));
    EXPECT_FALSE(EstimateBinaryAij(&m_request, 0, 1, 0, Data(0, 1).get()));
    EXPECT_EQ(m_ip->GetKij(0, 1, 0), -32767.0);
}

// Method 5 (critical volumes): 1 - 2 (Vc_i Vc_j)^0.16667/(Vc_i^0.333 +
// Vc_j^0.333) in both orders; method 7 zeros every parameter.
TEST_F(AijEstimation, CriticalVolumeCorrelationAndZeros) {
    Components({kBenzene, kToluene});
    Request("nrtl", "nrtl", "NRTL", 5);
    Clear(0);
    ASSERT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, Data(5).get()));
    const double vi = (*m_cm->GetCompList())[0]->GetComponent()->BasicGet(CriticalVolume);
    const double vj = (*m_cm->GetCompList())[1]->GetComponent()->BasicGet(CriticalVolume);
    const double expected =
        1.0 - 2.0 * std::pow(vi * vj, 0.16667) / (std::pow(vi, 0.333) + std::pow(vj, 0.333));
    EXPECT_DOUBLE_EQ(m_ip->GetKij(0, 1, 0), expected);
    EXPECT_DOUBLE_EQ(m_ip->GetKij(1, 0, 0), expected);
    EXPECT_EQ(m_ip->GetKij(0, 1, 2), 0.0);
    Clear(0);
    ASSERT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, Data(7).get()));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(m_ip->GetKij(1, 0, k), 0.0) << k;
}

// Mode 2 from 0 to 1 over 11 points gives x1 = 0, 0.1, ..., 1.0 at the
// table's T and P, no vapour, and the reference gamma of "univest"; method 11
// gives N - 2 points with the step (end - start)/(N - 3).
TEST_F(AijEstimation, IsothermalPathsOfTheReferencePackage) {
    Components({kEthanol, kWater});
    Request("nrtl", "nrtl", "NRTL", 0);
    auto data = Data(0, 2, 11, 343.15, 101.325, 0.0, 1.0);
    ASSERT_TRUE(data->GenerateData());
    ASSERT_EQ(data->NPoints(), 11);
    PropertyPackage* univest = m_cm->GetPP(Text("univest"));
    PropertyInfo info(data->GetComponentList());
    for (int p = 0; p < 11; ++p) {
        EXPECT_NEAR(data->X(p)[0], 0.1 * p, 1e-15) << p;
        EXPECT_GE(data->X(p)[1], 0.0);
        EXPECT_EQ(data->T(p), 343.15);
        EXPECT_EQ(data->P(p), 101.325);
        EXPECT_EQ(data->Y(p)[0], -32767.0);
        EXPECT_EQ(data->Weight(p), 1.0);
        info.SetTemperature(343.15);
        info.SetPressure(101.325);
        info.GetComposition()[0] = data->X(p)[0];
        info.GetComposition()[1] = data->X(p)[1];
        double lnGamma[2];
        ASSERT_TRUE(univest->VectorCalcProperty(Liquid1, LnActCoeff, &info, lnGamma));
        EXPECT_NEAR(std::log(data->Gamma(p)[0]), lnGamma[0], 1e-12);
        EXPECT_NEAR(std::log(data->Gamma(p)[1]), lnGamma[1], 1e-12);
    }
    // Infinite dilution of ethanol in water: 10 points from 0 to 0.9.
    auto dilute = Data(11, 2, 12, 343.15, 101.325, 0.0, 0.9);
    ASSERT_TRUE(dilute->GenerateData());
    ASSERT_EQ(dilute->NPoints(), 10);
    for (int p = 0; p < 10; ++p) EXPECT_NEAR(dilute->X(p)[0], 0.1 * p, 1e-15) << p;
}

// Method 0 fills both orders of value 0 of ethanol/water from the UNIFAC VLE
// ("univest") activity coefficients of 11 points, x1 = 0.1 to 0.9 at
// 343.15 K, which the test asks the package for itself. Every fit ends at the
// least-squares minimum of its two energies (no neighbour 1 cal/mol away in
// either parameter is lower; a grid search over +-2000 cal/mol finds the same
// points). Wilson follows UNIFAC to 0.02 in ln gamma at every point (0.013).
// NRTL (non-randomness kept at the set's 0.2937) and UNIQUAC cannot follow
// this UNIFAC curve that closely with two energies: their optimum leaves
// 0.036 and 0.033, checked here at 0.04.
// Wilson's empty energies start at the ideal solution, a_ij = R T ln(V_j/V_i)
// (Lambda = 1); from zero energies the fit used to be stranded at a12 = 26214
// cal/mol, where Lambda12 has underflowed and ln gamma no longer depends on
// a12 (objective 0.068 against 0.00087 at the minimum).
TEST_F(AijEstimation, FitsReproduceTheUnifacActivityCoefficients) {
    struct Model {
        const char* package;
        const char* set;
        const char* name;
        double tolerance;  // in ln gamma at every point
    };
    for (const Model& m : {Model{"nrtl", "nrtl", "NRTL", 0.04}, Model{"uqpoy", "uq", "UNIQUAC", 0.04},
                           Model{"wilpoy", "wl", "Wilson", 0.02}}) {
        Components({kEthanol, kWater});
        Request(m.package, m.set, m.name, 0);
        Clear(0);
        auto data = Data(0, 2, 11, 343.15, 101.325, 0.1, 0.9);
        ASSERT_TRUE(data->GenerateData());
        ActivityCoefficientOF objective(m_pp, data.get());
        m_ip->PutKij(0, 1, 0, 0.0, IPMethodNotSet);
        m_ip->PutKij(1, 0, 0, 0.0, IPMethodNotSet);
        const double fStart = objective.Evaluate();
        Clear(0);

        testing::internal::CaptureStdout();
        ASSERT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, data.get())) << m.name;
        const std::string printed = testing::internal::GetCapturedStdout();
        const bool wilson = std::string(m.name) == "Wilson";
        if (wilson) {
            // R T ln(V_water / V_ethanol) with R = 1.98721 cal/(mol K) and the
            // components' Wilson volumes.
            const double v1 = (*m_cm->GetCompList())[0]->GetComponent()->BasicGet(WilsonMolarVolume);
            const double v2 = (*m_cm->GetCompList())[1]->GetComponent()->BasicGet(WilsonMolarVolume);
            const double ideal = 1.98721 * 343.15 * std::log(v2 / v1);
            char expected[2][64];
            std::snprintf(expected[0], sizeof expected[0], "\n initial value x[0] = %12.5e", ideal);
            std::snprintf(expected[1], sizeof expected[1], "\n initial value x[1] = %12.5e", -ideal);
            EXPECT_NE(printed.find(expected[0]), std::string::npos) << printed;
            EXPECT_NE(printed.find(expected[1]), std::string::npos) << printed;
        } else {
            EXPECT_NE(printed.find("\n initial value x[0] =  0.00000e+00"), std::string::npos) << printed;
            EXPECT_NE(printed.find("\n initial value x[1] =  0.00000e+00"), std::string::npos) << printed;
        }
        const double a12 = m_ip->GetKij(0, 1, 0), a21 = m_ip->GetKij(1, 0, 0);
        EXPECT_NE(a12, -32767.0) << m.name;
        EXPECT_NE(a21, -32767.0) << m.name;
        EXPECT_EQ(m_ip->GetKijStatus(1, 0, 0), IPMethodUNIFACVLE) << m.name;
        const double fFit = objective.Evaluate();
        EXPECT_LT(fFit, fStart) << m.name;
        std::printf(
            "%s fit to UNIFAC VLE ethanol/water at 343.15 K: a12 %.3f a21 %.3f cal/mol, objective %.5f "
            "(at zero energies %.5f)\n",
            m.name, a12, a21, fFit, fStart);

        for (auto [d12, d21] : {std::pair<double, double>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            m_ip->PutKij(0, 1, 0, a12 + d12, IPMethodUNIFACVLE);
            m_ip->PutKij(1, 0, 0, a21 + d21, IPMethodUNIFACVLE);
            EXPECT_GE(objective.Evaluate(), fFit * (1.0 - 1e-9)) << m.name << " " << d12 << " " << d21;
        }
        m_ip->PutKij(0, 1, 0, a12, IPMethodUNIFACVLE);
        m_ip->PutKij(1, 0, 0, a21, IPMethodUNIFACVLE);

        PropertyPackage* univest = m_cm->GetPP(Text("univest"));
        PropertyInfo info(data->GetComponentList());
        double worst = 0.0;
        for (int p = 0; p < 11; ++p) {
            const double x1 = 0.1 + 0.08 * p;
            info.ResetComposition();
            info.SetTemperature(343.15);
            info.SetPressure(101.325);
            info.GetComposition()[0] = x1;
            info.GetComposition()[1] = 1.0 - x1;
            double ref[2], fit[2];
            ASSERT_TRUE(univest->VectorCalcProperty(Liquid1, LnActCoeff, &info, ref));
            ASSERT_TRUE(m_pp->VectorCalcProperty(Liquid1, LnActCoeff, &info, fit));
            for (int c = 0; c < 2; ++c) {
                EXPECT_NEAR(fit[c], ref[c], m.tolerance) << m.name << " x1 " << x1 << " component " << c;
                worst = std::max(worst, std::fabs(fit[c] - ref[c]));
            }
        }
        std::printf("  worst |ln gamma - ln gamma UNIFAC| %.4f\n", worst);
    }
}

// Benzene/toluene 50/50 at 101.325 kPa with an ideal liquid (NRTL with all
// parameters 0, gamma = 1) and ideal-gas vapour: the bubble temperature is
// the root of x1 Psat1(T) + x2 Psat2(T) = P, solved here by bisection on the
// components' own vapour-pressure equations, to 0.01 K.
TEST_F(AijEstimation, BubbleTemperatureOfAnIdealMixtureIsRaoultsLaw) {
    Components({kBenzene, kToluene});
    PropertyPackage* pp = m_cm->GetPP(Text("nrtl"));
    ASSERT_NE(pp, nullptr);
    IPInfo* ip = m_cm->GetIP(Text("nrtl"));
    ASSERT_NE(ip, nullptr);
    for (int k = 0; k < 3; ++k) {
        ip->PutKij(0, 1, k, k == 1 ? 0.3 : 0.0, IPMethodUserSpecified);
        ip->PutKij(1, 0, k, k == 1 ? 0.3 : 0.0, IPMethodUserSpecified);
    }
    ComponentInfo* c[2] = {(*m_cm->GetCompList())[0]->GetComponent(),
                           (*m_cm->GetCompList())[1]->GetComponent()};
    auto f = [&](double T) {
        return 0.5 * c[0]->EquationGet(VapourPressure, T, -32767.0) +
               0.5 * c[1]->EquationGet(VapourPressure, T, -32767.0) - 101.325;
    };
    double lo = 300.0, hi = 420.0;
    ASSERT_LT(f(lo), 0.0);
    ASSERT_GT(f(hi), 0.0);
    for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        (f(mid) < 0.0 ? lo : hi) = mid;
    }
    const double raoult = 0.5 * (lo + hi);

    PropertyInfo info(m_cm->GetCompList());
    info.SetPressure(101.325);
    FlashInfo flash(&info, 2);
    flash.GetPhase(0)->GetComposition()[0] = 0.5;
    flash.GetPhase(0)->GetComposition()[1] = 0.5;
    flash.GetPhase(0)->SetPressure(101.325);
    BubbleTemperatureCalculation bubble(&flash, pp);
    ASSERT_EQ(bubble.Execute(), 1);
    EXPECT_NEAR(info.GetTemperature(), raoult, 0.01);
    // The vapour is Raoult's y_i = x_i Psat_i / P.
    const double y1 = 0.5 * c[0]->EquationGet(VapourPressure, raoult, -32767.0) / 101.325;
    EXPECT_NEAR(flash.GetPhase(1)->GetComposition()[0], y1, 1e-4);
    EXPECT_EQ(flash.GetPhase(2)->GetComposition()[0], 0.5);
    std::printf("benzene/toluene 50/50 bubble T %.4f K (Raoult %.4f K), %d passes\n", info.GetTemperature(),
                raoult, bubble.Passes());
}

// Mode 0 (isobaric): each point is at the bubble temperature of its liquid
// in "univest" at 101.325 kPa, checked here by modified Raoult's law with the
// point's own gamma and the components' vapour-pressure equations:
// sum x_i gamma_i Psat_i(T) = P and y_i = x_i gamma_i Psat_i(T)/P.
TEST_F(AijEstimation, IsobaricPathPointsAreBubblePoints) {
    Components({kEthanol, kWater});
    Request("nrtl", "nrtl", "NRTL", 0);
    auto data = Data(0, 0, 5, -32767.0, 101.325, 0.1, 0.9);
    ASSERT_TRUE(data->GenerateData());
    ComponentInfo* c[2] = {(*m_cm->GetCompList())[0]->GetComponent(),
                           (*m_cm->GetCompList())[1]->GetComponent()};
    for (int p = 0; p < 5; ++p) {
        const double T = data->T(p);
        ASSERT_GT(T, 340.0) << p;
        ASSERT_LT(T, 375.0) << p;
        EXPECT_NEAR(data->X(p)[0], 0.1 + 0.2 * p, 1e-12);
        double sum = 0.0, y[2];
        for (int i = 0; i < 2; ++i) {
            y[i] =
                data->X(p)[i] * data->Gamma(p)[i] * c[i]->EquationGet(VapourPressure, T, -32767.0) / 101.325;
            sum += y[i];
        }
        EXPECT_NEAR(sum, 1.0, 1e-6) << p;
        EXPECT_NEAR(data->Y(p)[0], y[0] / sum, 1e-6) << p;
        EXPECT_EQ(data->P(p), 101.325);
    }
}

// Method 12 (azeotrope): gamma_i = P/Psat_i(T) at the ethanol/water
// azeotrope at 101.325 kPa, 351.3 K and x1 = 0.894 (CRC Handbook of
// Chemistry and Physics, azeotropic data: 78.2 degrees C, 95.6 mass %
// ethanol); the fitted NRTL parameters give those two values to 0.005 in
// ln gamma.
TEST_F(AijEstimation, AzeotropeFitGivesTheAzeotropicActivityCoefficients) {
    Components({kEthanol, kWater});
    Request("nrtl", "nrtl", "NRTL", 12);
    Clear(0);
    auto data = Data(12, 2, 1, 351.3, 101.325, 0.894, 0.894);
    data->T(0) = 351.3;
    data->P(0) = 101.325;
    data->X(0)[0] = 0.894;
    data->X(0)[1] = 0.106;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, data.get()));
    testing::internal::GetCapturedStdout();
    ComponentInfo* c[2] = {(*m_cm->GetCompList())[0]->GetComponent(),
                           (*m_cm->GetCompList())[1]->GetComponent()};
    PropertyInfo info(data->GetComponentList());
    info.SetTemperature(351.3);
    info.SetPressure(101.325);
    info.GetComposition()[0] = 0.894;
    info.GetComposition()[1] = 0.106;
    double lnGamma[2];
    ASSERT_TRUE(m_pp->VectorCalcProperty(Liquid1, LnActCoeff, &info, lnGamma));
    for (int i = 0; i < 2; ++i) {
        const double expected = std::log(101.325 / c[i]->EquationGet(VapourPressure, 351.3, -32767.0));
        EXPECT_NEAR(data->Gamma(0)[i], std::exp(expected), 1e-12);
        EXPECT_NEAR(lnGamma[i], expected, 0.005) << i;
    }
    EXPECT_NE(m_ip->GetKij(0, 1, 0), -32767.0);
}

// Method 4 with the Henry component (methane) second: the Henry fit's four
// constants go to (h, s) = (1, 0) and (s, h) = (0, 1), parameters 0 and 2 of
// the NRTL set, status 4; an ordinary pair refuses method 4, and the fitting
// methods refuse a Henry pair.
TEST_F(AijEstimation, HenryPairTakesTheHenryFit) {
    Components({kWater, kMethane});
    Request("nrtl", "nrtl", "NRTL", 4);
    Clear(0);
    ASSERT_TRUE(EstimateBinaryAij(&m_request, 0, 1, 0, Data(4).get()));
    PropertyInfo info(m_cm->GetCompList());
    info.SetTemperature(298.15);
    double c[4];
    ASSERT_TRUE(FitHenryLnConstants(1, 0, &info, c));
    EXPECT_EQ(m_ip->GetKij(1, 0, 0), c[0]);
    EXPECT_EQ(m_ip->GetKij(0, 1, 0), c[1]);
    EXPECT_EQ(m_ip->GetKij(1, 0, 2), c[2]);
    EXPECT_EQ(m_ip->GetKij(0, 1, 2), c[3]);
    EXPECT_EQ(m_ip->GetKijStatus(1, 0, 0), IPMethodHenryLaw);
    Clear(0);
    EXPECT_FALSE(EstimateBinaryAij(&m_request, 0, 1, 0, Data(0).get()));
    Components({kEthanol, kWater});
    Request("nrtl", "nrtl", "NRTL", 4);
    Clear(0);
    EXPECT_FALSE(EstimateBinaryAij(&m_request, 0, 1, 0, Data(4).get()));
    EXPECT_EQ(m_ip->GetKij(0, 1, 0), -32767.0);
}
