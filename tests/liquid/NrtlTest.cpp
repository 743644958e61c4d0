// NRTL and generalised NRTL: the equation against the closed form of Renon and
// Prausnitz (AIChE J. 14 (1968) 135) written out here, Gibbs-Duhem and the
// derivative of n G^E/RT, infinite dilution; the models' pair matrices,
// defaults and statuses, Henry components, estimator pointers, and the
// excess-property companions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LiquidCase.h"
#include "components/ComponentList.h"
#include "models/liquid/GenNRTL.h"
#include "models/liquid/Henry.h"
#include "models/liquid/NRTL.h"
#include "nexum/Messages.h"

using namespace liquidtest;

namespace {

using Matrix = std::vector<std::vector<double>>;

// G^E/RT = sum_i x_i (sum_j tau_ji G_ji x_j)/(sum_k G_ki x_k) (Renon and
// Prausnitz, eq. 15), for mole numbers n.
double GeOverRT(const std::vector<double>& n, const Matrix& tau, const Matrix& G) {
    double N = 0.0;
    for (double v : n) N += v;
    double g = 0.0;
    for (size_t i = 0; i < n.size(); ++i) {
        double num = 0.0, den = 0.0;
        for (size_t j = 0; j < n.size(); ++j) {
            num += tau[j][i] * G[j][i] * n[j] / N;
            den += G[j][i] * n[j] / N;
        }
        g += n[i] / N * num / den;
    }
    return g;
}

// ln gamma_i of the multicomponent NRTL equation (Renon and Prausnitz, eq. 16).
std::vector<double> ClosedForm(const std::vector<double>& x, const Matrix& tau, const Matrix& G) {
    const size_t m = x.size();
    std::vector<double> lng(m);
    for (size_t i = 0; i < m; ++i) {
        double a = 0.0, b = 0.0;
        for (size_t j = 0; j < m; ++j) {
            a += tau[j][i] * G[j][i] * x[j];
            b += G[j][i] * x[j];
        }
        double sum = 0.0;
        for (size_t j = 0; j < m; ++j) {
            double sj = 0.0, cj = 0.0;
            for (size_t k = 0; k < m; ++k) {
                sj += G[k][j] * x[k];
                cj += x[k] * tau[k][j] * G[k][j];
            }
            sum += x[j] * G[i][j] / sj * (tau[i][j] - cj / sj);
        }
        lng[i] = a / b + sum;
    }
    return lng;
}

// The binary form: ln gamma_1 = x2^2 [tau21 (G21/(x1 + x2 G21))^2 + tau12 G12/(x2 + x1 G12)^2].
void Binary(double x1, double tau12, double tau21, double alpha, double& lng1, double& lng2) {
    const double x2 = 1.0 - x1;
    const double G12 = std::exp(-alpha * tau12);
    const double G21 = std::exp(-alpha * tau21);
    lng1 = x2 * x2 * (tau21 * std::pow(G21 / (x1 + x2 * G21), 2) + tau12 * G12 / std::pow(x2 + x1 * G12, 2));
    lng2 = x1 * x1 * (tau12 * std::pow(G12 / (x2 + x1 * G12), 2) + tau21 * G21 / std::pow(x1 + x2 * G21, 2));
}

// The kernel over identity maps.
std::vector<double> Kernel(const std::vector<double>& x, const Matrix& tau, const Matrix& G) {
    const int m = static_cast<int>(x.size());
    std::vector<int> idx(x.size());
    for (int i = 0; i < m; ++i) idx[static_cast<size_t>(i)] = i;
    std::vector<const double*> t, g;
    for (int i = 0; i < m; ++i) {
        t.push_back(tau[static_cast<size_t>(i)].data());
        g.push_back(G[static_cast<size_t>(i)].data());
    }
    std::vector<double> S(x.size()), C(x.size()), lng(x.size());
    plat::NrtlLnGamma(m, idx.data(), idx.data(), x.data(), t.data(), g.data(), S.data(), C.data(),
                      lng.data());
    return lng;
}

// tau and G of a ternary from energies a_ij (cal/mol) and a symmetric alpha.
void Ternary(double T, Matrix& tau, Matrix& G) {
    const double a[3][3] = {{0.0, -57.9601, 300.0}, {1241.7396, 0.0, 850.0}, {-120.0, 410.0, 0.0}};
    const double alpha[3][3] = {{0.0, 0.2937, 0.35}, {0.2937, 0.0, 0.25}, {0.35, 0.25, 0.0}};
    tau.assign(3, std::vector<double>(3, 0.0));
    G.assign(3, std::vector<double>(3, 1.0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            tau[i][j] = a[i][j] / (Rcal * T);
            G[i][j] = std::exp(-alpha[i][j] * tau[i][j]);
        }
}

}  // namespace

TEST(NrtlEquation, TauOfAThousandCaloriesAt300K) {
    EXPECT_NEAR(plat::NrtlTau(1000.0, 0.0, 300.0), 1.677394, 5e-7);
    EXPECT_NEAR(plat::NrtlTau(1000.0, 2.0, 300.0), (1000.0 + 600.0) / (Rcal * 300.0), 1e-15);
}

TEST(NrtlEquation, BinaryAgreesWithTheClosedForm) {
    // Ethanol(1)/water(2) energies of the project's "nrtl" set at 343.15 K.
    const double T = 343.15, alpha = 0.2937;
    const double tau12 = -57.9601 / (Rcal * T), tau21 = 1241.7396 / (Rcal * T);
    const Matrix tau = {{0.0, tau12}, {tau21, 0.0}};
    const Matrix G = {{1.0, std::exp(-alpha * tau12)}, {std::exp(-alpha * tau21), 1.0}};
    for (double x1 : {1e-9, 0.02, 0.25, 0.5, 0.77, 0.999}) {
        double l1, l2;
        Binary(x1, tau12, tau21, alpha, l1, l2);
        const std::vector<double> lng = Kernel({x1, 1.0 - x1}, tau, G);
        EXPECT_NEAR(lng[0], l1, 1e-12) << "x1 = " << x1;
        EXPECT_NEAR(lng[1], l2, 1e-12) << "x1 = " << x1;
    }
    // Infinite dilution: ln gamma_1 = tau21 + tau12 exp(-alpha tau12).
    const std::vector<double> lng = Kernel({0.0, 1.0}, tau, G);
    EXPECT_NEAR(lng[0], tau21 + tau12 * std::exp(-alpha * tau12), 1e-12);
    EXPECT_NEAR(lng[1], 0.0, 1e-15);
}

TEST(NrtlEquation, TernaryAgreesWithTheClosedFormAndGibbsDuhem) {
    Matrix tau, G;
    Ternary(320.0, tau, G);
    const std::vector<std::vector<double>> compositions = {
        {0.2, 0.3, 0.5}, {0.7, 0.2, 0.1}, {0.05, 0.9, 0.05}, {1.0 / 3, 1.0 / 3, 1.0 / 3}};
    for (const auto& x : compositions) {
        const std::vector<double> lng = Kernel(x, tau, G);
        const std::vector<double> ref = ClosedForm(x, tau, G);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(lng[i], ref[i], 1e-12) << "x0 = " << x[0] << " i = " << i;

        // ln gamma_i = d(n G^E/RT)/dn_i, and sum_i x_i d ln gamma_i/dn_k = 0.
        const double h = 1e-5;
        for (int k = 0; k < 3; ++k) {
            std::vector<double> up = x, down = x;
            up[k] += h;
            down[k] -= h;
            double Nup = 0.0, Ndown = 0.0;
            for (int i = 0; i < 3; ++i) {
                Nup += up[i];
                Ndown += down[i];
            }
            const double dnG = (Nup * GeOverRT(up, tau, G) - Ndown * GeOverRT(down, tau, G)) / (2 * h);
            EXPECT_NEAR(lng[k], dnG, 1e-8) << "k = " << k;
            std::vector<double> xu(3), xd(3);
            for (int i = 0; i < 3; ++i) {
                xu[i] = up[i] / Nup;
                xd[i] = down[i] / Ndown;
            }
            const std::vector<double> lu = Kernel(xu, tau, G), ld = Kernel(xd, tau, G);
            double gd = 0.0;
            for (int i = 0; i < 3; ++i) gd += x[i] * (lu[i] - ld[i]) / (2 * h);
            EXPECT_NEAR(gd, 0.0, 1e-8) << "k = " << k;
        }
    }
}

TEST(NrtlEquation, ZeroParametersAndZeroCompositionGiveZero) {
    const Matrix tau = {{0.0, 0.0}, {0.0, 0.0}};
    const Matrix G = {{1.0, 1.0}, {1.0, 1.0}};
    for (double v : Kernel({0.4, 0.6}, tau, G)) EXPECT_EQ(v, 0.0);
    Matrix t2, g2;
    Ternary(300.0, t2, g2);
    for (double v : Kernel({0.0, 0.0, 0.0}, t2, g2)) EXPECT_EQ(v, 0.0);
}

TEST(GenNrtlEquation, BoundedExponentialAndTau) {
    EXPECT_EQ(plat::BoundedExp(-70.0), 1e-30);
    EXPECT_EQ(plat::BoundedExp(-250.0), 1e-30);
    EXPECT_EQ(plat::BoundedExp(70.0), 1e30);
    EXPECT_EQ(plat::BoundedExp(900.0), 1e30);
    EXPECT_DOUBLE_EQ(plat::BoundedExp(-69.9), std::exp(-69.9));
    const double T = 350.0;
    EXPECT_NEAR(plat::GenNrtlTau(0.5, 120.0, 0.01, -2e-3, 4e4, T),
                0.5 + 120.0 / T + 0.01 * std::log(T) - 2e-3 * T + 4e4 / (T * T), 1e-15);
}

// ---------------------------------------------------------------------------
// The models on a case.

namespace {

// The project's "nrtl" layout: a_ij/a_ji, a symmetric alpha, b_ij/b_ji.
constexpr const char* kNrtlPattern = "12s12";

void PutPair(IPInfo* ip, int i, int j, double aij, double aji, double alpha) {
    ip->PutKij(i, j, 0, aij, IPMethodUserSpecified);
    ip->PutKij(j, i, 0, aji, IPMethodUserSpecified);
    ip->PutKij(i, j, 1, alpha, IPMethodUserSpecified);
    ip->PutKij(i, j, 2, 0.0, IPMethodUserSpecified);
    ip->PutKij(j, i, 2, 0.0, IPMethodUserSpecified);
}

}  // namespace

TEST(NrtlModel, EthanolWaterAgreesWithTheClosedForm) {
    LiquidCase c({kEthanol, kWater});
    PutPair(c.AddSet("nrtl", kNrtlPattern), 0, 1, -57.9601, 1241.7396, 0.2937);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    const double T = 343.15;
    for (double x1 : {0.05, 0.3, 0.8}) {
        c.State(T, 101.325, {x1, 1.0 - x1});
        const std::vector<double> lng = c.Vector(m);
        double l1, l2;
        Binary(x1, -57.9601 / (Rcal * T), 1241.7396 / (Rcal * T), 0.2937, l1, l2);
        EXPECT_NEAR(lng[0], l1, 1e-12);
        EXPECT_NEAR(lng[1], l2, 1e-12);
    }
    EXPECT_EQ(m->GetTemperature(), T);
    EXPECT_EQ(m->GetPressure(), 101.325);
}

TEST(NrtlModel, TemperatureTermEntersTau) {
    LiquidCase c({kEthanol, kWater});
    IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
    PutPair(ip, 0, 1, 100.0, 900.0, 0.3);
    ip->PutKij(0, 1, 2, 1.5, IPMethodUserSpecified);
    ip->PutKij(1, 0, 2, -0.8, IPMethodUserSpecified);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    const double T = 310.0;
    c.State(T, 101.325, {0.4, 0.6});
    const std::vector<double> lng = c.Vector(m);
    double l1, l2;
    Binary(0.4, (100.0 + 1.5 * T) / (Rcal * T), (900.0 - 0.8 * T) / (Rcal * T), 0.3, l1, l2);
    EXPECT_NEAR(lng[0], l1, 1e-12);
    EXPECT_NEAR(lng[1], l2, 1e-12);
}

TEST(NrtlModel, EmptyParametersBecomeDefaultsWithTheirStatuses) {
    LiquidCase c({kEthanol, kWater, kBenzene});
    IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
    ip->PutKij(1, 1, 1, 0.45, IPMethodUserSpecified);  // a diagonal alpha the model resets
    ip->ClearModified();
    c.Make("NRTLActCoeff", {}, "nrtl");
    EXPECT_TRUE(ip->IsModified());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(ip->GetKij(i, j, 0), 0.0);
            EXPECT_EQ(ip->GetKijStatus(i, j, 0), IPMethodZeroKij);
            EXPECT_EQ(ip->GetKij(i, j, 2), 0.0);
            EXPECT_EQ(ip->GetKijStatus(i, j, 2), IPMethodZeroKij);
            if (i == j) {
                EXPECT_EQ(ip->GetKij(i, i, 1), 0.0);
                EXPECT_EQ(ip->GetKijStatus(i, i, 1), IPMethodZeroKij);
            } else {
                EXPECT_EQ(ip->GetKij(i, j, 1), 0.3);
                EXPECT_EQ(ip->GetKijStatus(i, j, 1), IPMethodDefaultAlpha);
            }
        }
}

TEST(NrtlModel, SetValuesAreKept) {
    LiquidCase c({kEthanol, kWater});
    IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
    PutPair(ip, 0, 1, -57.9601, 1241.7396, 0.2937);
    c.Make("NRTLActCoeff", {}, "nrtl");
    EXPECT_EQ(ip->GetKij(0, 1, 0), -57.9601);
    EXPECT_EQ(ip->GetKij(1, 0, 0), 1241.7396);
    EXPECT_EQ(ip->GetKij(1, 0, 1), 0.2937);
    EXPECT_EQ(ip->GetKijStatus(0, 1, 0), IPMethodUserSpecified);
}

TEST(NrtlModel, AsymmetricAlphaFollowsTheRequestOrder) {
    LiquidCase c({kEthanol, kWater});
    IPInfo* ip = c.AddSet("nrtl", "121212");
    PutPair(ip, 0, 1, 200.0, 700.0, 0.2);
    ip->PutKij(1, 0, 1, 0.5, IPMethodUserSpecified);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    const double T = 330.0;
    const double tau01 = 200.0 / (Rcal * T), tau10 = 700.0 / (Rcal * T);

    c.State(T, 101.325, {0.3, 0.7});
    std::vector<double> lng = c.Vector(m);
    double l1, l2;
    Binary(0.3, tau01, tau10, 0.2, l1, l2);
    EXPECT_NEAR(lng[0], l1, 1e-12);

    // Water first: the pair takes alpha(water, ethanol) = 0.5.
    std::unique_ptr<ComponentList> reversed(c.List().BinaryFilter(1, 0));
    PropertyInfo info(reversed.get());
    info.SetTemperature(T);
    info.SetPressure(101.325);
    info.GetComposition()[0] = 0.7;
    info.GetComposition()[1] = 0.3;
    const double* r = m->VectorCalc(&info);
    ASSERT_NE(r, nullptr);
    Binary(0.7, tau10, tau01, 0.5, l1, l2);
    EXPECT_NEAR(r[0], l1, 1e-12);
    EXPECT_NEAR(r[1], l2, 1e-12);
}

TEST(NrtlModel, HenryComponentTakesNoPart) {
    LiquidCase c({kEthanol, kWater, kMethane});
    PutPair(c.AddSet("nrtl", kNrtlPattern), 0, 1, -57.9601, 1241.7396, 0.2937);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    const double T = 330.0;
    c.State(T, 101.325, {0.3, 0.6, 0.1});
    const std::vector<double> lng = c.Vector(m);
    double l1, l2;
    Binary(1.0 / 3.0, -57.9601 / (Rcal * T), 1241.7396 / (Rcal * T), 0.2937, l1, l2);
    EXPECT_EQ(lng[2], 0.0);
    EXPECT_NEAR(lng[0], l1, 1e-12);
    EXPECT_NEAR(lng[1], l2, 1e-12);
}

TEST(NrtlModel, HenryPairsGetFittedConstantsWhateverTheirOrder) {
    // The gas after its solvent (the order that used to leave zeros, H = 1
    // kPa) and before it.
    for (bool gasFirst : {false, true}) {
        LiquidCase c(gasFirst ? std::vector<CompData>{kMethane, kHexane}
                              : std::vector<CompData>{kHexane, kMethane});
        const int h = gasFirst ? 0 : 1, s = 1 - h;
        IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
        c.Make("NRTLActCoeff", {}, "nrtl");

        double coef[4];
        ASSERT_TRUE(FitHenryLnConstants(h, s, &c.State(300.0, 101.325, {0.5, 0.5}), coef));
        EXPECT_DOUBLE_EQ(ip->GetKij(h, s, 0), coef[0]) << gasFirst;
        EXPECT_DOUBLE_EQ(ip->GetKij(s, h, 0), coef[1]) << gasFirst;
        EXPECT_DOUBLE_EQ(ip->GetKij(h, s, 2), coef[2]) << gasFirst;
        EXPECT_DOUBLE_EQ(ip->GetKij(s, h, 2), coef[3]) << gasFirst;
        EXPECT_EQ(ip->GetKijStatus(h, s, 0), IPMethodHenryLaw);
        EXPECT_EQ(ip->GetKijStatus(s, h, 2), IPMethodHenryLaw);
        EXPECT_EQ(ip->GetKij(h, s, 1), 0.3);
        EXPECT_EQ(ip->GetKijStatus(h, s, 1), IPMethodDefaultAlpha);
    }
}

TEST(NrtlModel, HenryPairWithItsEntriesSetIsKept) {
    LiquidCase c({kMethane, kHexane});
    IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
    ip->PutKij(0, 1, 0, 9.5, IPMethodUserSpecified);
    ip->PutKij(1, 0, 0, -120.0, IPMethodUserSpecified);
    ip->PutKij(0, 1, 1, 0.3, IPMethodUserSpecified);
    c.Make("NRTLActCoeff", {}, "nrtl");
    EXPECT_EQ(ip->GetKij(0, 1, 0), 9.5);
    EXPECT_EQ(ip->GetKij(1, 0, 0), -120.0);
    EXPECT_EQ(ip->GetKijStatus(0, 1, 0), IPMethodUserSpecified);
    // ln H = A + B/T: the temperature terms of the pair default to 0.
    EXPECT_EQ(ip->GetKij(0, 1, 2), 0.0);
    EXPECT_EQ(ip->GetKij(1, 0, 2), 0.0);

    // One tested entry empty: all four constants are fitted again.
    LiquidCase d({kMethane, kHexane});
    IPInfo* partial = d.AddSet("nrtl", kNrtlPattern);
    partial->PutKij(0, 1, 0, 9.5, IPMethodUserSpecified);
    partial->PutKij(0, 1, 1, 0.3, IPMethodUserSpecified);
    d.Make("NRTLActCoeff", {}, "nrtl");
    double coef[4];
    ASSERT_TRUE(FitHenryLnConstants(0, 1, &d.State(300.0, 101.325, {0.5, 0.5}), coef));
    EXPECT_DOUBLE_EQ(partial->GetKij(0, 1, 0), coef[0]);
    EXPECT_DOUBLE_EQ(partial->GetKij(1, 0, 2), coef[3]);
    EXPECT_EQ(partial->GetKijStatus(0, 1, 0), IPMethodHenryLaw);
}

TEST(NrtlModel, EstimatorSettingsAndPairPointers) {
    LiquidCase c({kEthanol, kWater});
    IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
    PutPair(ip, 0, 1, -57.9601, 1241.7396, 0.2937);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    EXPECT_EQ(m->NumberOfAijforRegression(), 5);
    EXPECT_EQ(m->NumberOfAijforEstimator(), 2);
    EXPECT_EQ(m->GetOptimizerStep(), 0.1);
    const double start[5] = {100, 100, 0.3, 0, 0};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(m->GetAijEstimate(k), start[k]);

    double** p = m->GetBinaryAijArray(0, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], ip->GetKijAddr(0, 1, 0));
    EXPECT_EQ(p[1], ip->GetKijAddr(1, 0, 0));
    EXPECT_EQ(p[2], ip->GetKijAddr(0, 1, 1));
    EXPECT_EQ(p[3], ip->GetKijAddr(0, 1, 2));
    EXPECT_EQ(p[4], ip->GetKijAddr(1, 0, 2));
    // A trial value written through a pointer takes effect at the next call.
    *p[0] = 400.0;
    *p[1] = 400.0;
    const double T = 300.0;
    c.State(T, 101.325, {0.5, 0.5});
    const std::vector<double> lng = c.Vector(m);
    double l1, l2;
    Binary(0.5, 400.0 / (Rcal * T), 400.0 / (Rcal * T), 0.2937, l1, l2);
    EXPECT_NEAR(lng[0], l1, 1e-12);
}

// tau and G are kept while T stays: a parameter changed between two calls
// at the same state, through the set or through a regression pointer, is
// used by the second; a temperature moved and moved back gives the first
// answer again.
TEST(NrtlModel, ParameterChangeAtTheSameTemperatureIsSeen) {
    LiquidCase c({kEthanol, kWater});
    IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
    PutPair(ip, 0, 1, -57.9601, 1241.7396, 0.2937);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    const double T = 343.15, x1 = 0.3;
    auto expectBinary = [&](double aij, double aji, double alpha, const char* what) {
        c.State(T, 101.325, {x1, 1.0 - x1});
        const std::vector<double> lng = c.Vector(m);
        double l1, l2;
        Binary(x1, aij / (Rcal * T), aji / (Rcal * T), alpha, l1, l2);
        EXPECT_NEAR(lng[0], l1, 1e-12) << what;
        EXPECT_NEAR(lng[1], l2, 1e-12) << what;
    };
    expectBinary(-57.9601, 1241.7396, 0.2937, "first call");
    ip->PutKij(0, 1, 0, 250.0, IPMethodUserSpecified);
    ip->PutKij(0, 1, 1, 0.4, IPMethodUserSpecified);
    expectBinary(250.0, 1241.7396, 0.4, "set changed");
    double** p = m->GetBinaryAijArray(0, 1);
    ASSERT_NE(p, nullptr);
    *p[1] = 800.0;
    expectBinary(250.0, 800.0, 0.4, "pointer written");
    c.State(T + 20.0, 101.325, {x1, 1.0 - x1});
    c.Vector(m);
    expectBinary(250.0, 800.0, 0.4, "temperature back");
}

TEST(NrtlModel, WithoutASetEveryPairIsIdealAndTheKeyIsReported) {
    plat::HostLog().Clear();
    LiquidCase c({kEthanol, kWater});
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    EXPECT_TRUE(plat::HostLog().Has(plat::LogKind::Error, "ActNoIPSet"));
    c.State(330.0, 101.325, {0.4, 0.6});
    for (double v : c.Vector(m)) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(m->GetBinaryAijArray(0, 1), nullptr);
}

TEST(NrtlModel, RequestWithoutComponentsRecordsTheState) {
    LiquidCase c({kEthanol, kWater});
    c.AddSet("nrtl", kNrtlPattern);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    ComponentList empty;
    PropertyInfo info(&empty);
    info.SetTemperature(320.0);
    info.SetPressure(55.0);
    EXPECT_NE(m->VectorCalc(&info), nullptr);
    EXPECT_EQ(m->GetTemperature(), 320.0);
    EXPECT_EQ(m->GetPressure(), 55.0);
}

TEST(NrtlModel, ReinitialisationFollowsANewComponent) {
    LiquidCase c({kEthanol, kWater});
    IPInfo* ip = c.AddSet("nrtl", kNrtlPattern);
    PutPair(ip, 0, 1, -57.9601, 1241.7396, 0.2937);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    std::unique_ptr<ComponentInfo> benzene = MakeComponent(kBenzene);
    c.List().AddComponent(benzene.get());
    ip->AddedComponent(2);
    m->ReinitializeProperty();
    EXPECT_TRUE(m->IsReady());
    EXPECT_EQ(ip->GetKij(2, 0, 1), 0.3);
    PropertyInfo info(&c.List());
    info.SetTemperature(330.0);
    info.SetPressure(101.325);
    const double x[3] = {0.2, 0.5, 0.3};
    for (int i = 0; i < 3; ++i) info.GetComposition()[i] = x[i];
    const double* lng = m->VectorCalc(&info);
    ASSERT_NE(lng, nullptr);
    // Benzene with zero parameters: ethanol and water still see each other.
    EXPECT_TRUE(std::isfinite(lng[2]));
    c.List().DeleteComponent(benzene.get());
}

TEST(NrtlModel, ExcessGibbsAndEnthalpy) {
    LiquidCase c({kEthanol, kWater, kMethane});
    PutPair(c.AddSet("nrtl", kNrtlPattern), 0, 1, -57.9601, 1241.7396, 0.2937);
    Property* m = c.Make("NRTLActCoeff", {}, "nrtl");
    Property* ge = c.Make("NRTLGe", {m});
    Property* he = c.Make("NRTLHe", {ge});
    const double T = 340.0;
    const std::vector<double> x = {0.3, 0.6, 0.1};
    c.State(T, 101.325, x);
    const std::vector<double> lng = c.Vector(m);
    const double GE = R * T * (x[0] * lng[0] + x[1] * lng[1]);  // the Henry gas is left out
    EXPECT_NEAR(ge->Calc(&c.Info()), GE, 1e-12 * std::fabs(GE));
    EXPECT_EQ(ge->GetValue(), ge->Calc(&c.Info()));

    c.State(T + 0.001, 101.325, x);
    const std::vector<double> lngUp = c.Vector(m);
    const double GEup = R * (T + 0.001) * (x[0] * lngUp[0] + x[1] * lngUp[1]);
    c.State(T, 101.325, x);
    const double HE = GE - T * (GEup - GE) / 0.001;
    EXPECT_NEAR(he->Calc(&c.Info()), HE, 1e-9 * std::fabs(HE));
    EXPECT_EQ(c.Info().GetTemperature(), T);

    // A pure component has no excess Gibbs energy.
    c.State(T, 101.325, {1.0, 0.0, 0.0});
    EXPECT_NEAR(ge->Calc(&c.Info()), 0.0, 1e-12);
}

TEST(GenNrtlModel, ReproducesNrtlWithTheEquivalentParameters) {
    LiquidCase c({kEthanol, kWater});
    PutPair(c.AddSet("nrtl", kNrtlPattern), 0, 1, -57.9601, 1241.7396, 0.2937);
    IPInfo* g = c.AddSet("gnrtl", "1212ss121212");
    g->PutKij(0, 1, 1, -57.9601 / Rcal, IPMethodUserSpecified);
    g->PutKij(1, 0, 1, 1241.7396 / Rcal, IPMethodUserSpecified);
    g->PutKij(0, 1, 2, 0.2937, IPMethodUserSpecified);
    Property* nrtl = c.Make("NRTLActCoeff", {}, "nrtl");
    Property* gen = c.Make("GenNRTLActCoeff", {}, "gnrtl");
    for (double x1 : {0.1, 0.5, 0.9}) {
        c.State(345.0, 101.325, {x1, 1.0 - x1});
        const std::vector<double> a = c.Vector(nrtl), b = c.Vector(gen);
        EXPECT_NEAR(a[0], b[0], 1e-12);
        EXPECT_NEAR(a[1], b[1], 1e-12);
    }
    // The defaults: alpha constant 0.3 off the diagonal, everything else 0.
    EXPECT_EQ(g->GetKij(0, 0, 2), 0.0);
    EXPECT_EQ(g->GetKij(0, 1, 4), 0.0);
    EXPECT_EQ(g->GetKijStatus(0, 1, 4), IPMethodZeroKij);
    EXPECT_EQ(gen->NumberOfAijforRegression(), 12);
    EXPECT_EQ(gen->GetAijEstimate(4), 0.3);
    double** p = gen->GetBinaryAijArray(0, 1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[4], g->GetKijAddr(0, 1, 2));
    EXPECT_EQ(p[11], g->GetKijAddr(1, 0, 6));
}

TEST(GenNrtlModel, ExtremeParametersStayFinite) {
    LiquidCase c({kEthanol, kWater});
    IPInfo* g = c.AddSet("gnrtl", "1212ss121212");
    g->PutKij(0, 1, 0, 300.0, IPMethodUserSpecified);   // alpha tau = 90: G = 1e-30
    g->PutKij(1, 0, 0, -300.0, IPMethodUserSpecified);  // alpha tau = -90: G = 1e30
    g->PutKij(0, 1, 2, 0.3, IPMethodUserSpecified);
    Property* gen = c.Make("GenNRTLActCoeff", {}, "gnrtl");
    c.State(300.0, 101.325, {0.4, 0.6});
    const std::vector<double> lng = c.Vector(gen);
    const Matrix tau = {{0.0, 300.0}, {-300.0, 0.0}};
    const Matrix G = {{1.0, 1e-30}, {1e30, 1.0}};
    const std::vector<double> ref = ClosedForm({0.4, 0.6}, tau, G);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(std::isfinite(lng[i]));
        EXPECT_NEAR(lng[i], ref[i], 1e-9 * std::max(1.0, std::fabs(ref[i])));
    }
}
