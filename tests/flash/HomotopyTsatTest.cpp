// Flash type 15, HomotopyTsat, on the path that gives it: the flash
// repeater's homotopy bubble point over a fluid filter. Its answer is the
// temperature at which the feed, as liquid, is in equilibrium with a vapour
// through the blended K values K_i = lambda K_i(model) + (1 - lambda)
// Psat_i(T)/P, checked here with an independent Peng-Robinson (the library's
// constants, tests/support/PengRobinson.h) and the components' own
// vapour-pressure equations. Without a homotopy value in [0, 1] it is
// refused, saying so.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "diagrams/FlashRepeater.h"
#include "fluidfilter/FluidFilterCase.h"
#include "support/PengRobinson.h"

namespace {

constexpr double kEmpty = -32767.0;

class HomotopyTsat : public fftest::FluidFilterCase {};

TEST_F(HomotopyTsat, BubbleTemperatureFollowsTheBlendOfModelAndIdealKValues) {
    FluidPackage* fp = Package({fftest::kMethane, fftest::kPropane}, "Peng-Robinson", "Peng-Robinson");
    ASSERT_NE(fp, nullptr);
    KovrinFluidFilter filter;
    filter.SetFluidPackage(fp, 0);
    filter.FilterComponent(2, 0, 1);
    ASSERT_EQ(filter.Status(), 0);
    std::unique_ptr<KovrinFlash> flash(dynamic_cast<KovrinFlash*>(filter.CreateFlashObject()));
    ASSERT_NE(flash, nullptr);

    const std::vector<double> z{0.5, 0.5};
    const double P = 3000.0;  // kPa
    const std::vector<prcheck::Critical> c{prcheck::Constants(fp, 0), prcheck::Constants(fp, 1)};
    const double kij = fp->GetComponentManager()->GetIP(Text("pr"))->GetKij(0, 1, 0);
    auto psat = [&](int i, double T) {
        return (*fp->CompList())[i]->GetComponent()->EquationGet(FenwixEnums::VapourPressure, T, kEmpty);
    };
    auto tsat = [&](double lambda) {
        flash->SetFeedFracI(0, z[0]);
        flash->SetFeedFracI(1, z[1]);
        flash->SetPressure(P);
        flash->SetTemperature(250.0);
        flash->SetHomotopy(lambda);
        return flash->PerformFlash(FlashRepeater::ZtHomotopyBubblePoint);
    };

    double T[3] = {};
    const double lambdas[3] = {0.0, 0.5, 1.0};
    for (int k = 0; k < 3; ++k) {
        const double lambda = lambdas[k];
        ASSERT_EQ(tsat(lambda), 0) << lambda;
        T[k] = flash->GetTemperature();
        // y_i = K_i z_i, the model's K at the liquid z and the vapour y.
        std::vector<double> y{flash->GetVapourFracI(0), flash->GetVapourFracI(1)};
        const std::vector<double> lnL = prcheck::PRLnPhi(c, kij, T[k], P, z, false);
        const std::vector<double> lnV = prcheck::PRLnPhi(c, kij, T[k], P, y, true);
        for (int i = 0; i < 2; ++i) {
            const double K = lambda * std::exp(lnL[i] - lnV[i]) + (1.0 - lambda) * psat(i, T[k]) / P;
            EXPECT_NEAR(y[i], K * z[i], 1e-8) << "lambda " << lambda << ", component " << i;
        }
    }
    // The model's bubble point of the 50/50 feed at 3 MPa lies above the
    // ideal one (methane's K is below its extrapolated Psat/P there).
    EXPECT_LT(T[0], T[1]);
    EXPECT_LT(T[1], T[2]);

    // No homotopy value, or one outside [0, 1]: refused (status 5), saying so.
    for (double lambda : {kEmpty, 1.5}) {
        plat::HostLog().Clear();
        EXPECT_EQ(tsat(lambda), -5) << lambda;
        EXPECT_TRUE(plat::HostLog().ExpectErrors({"CalvexFlash-HomotopyValue"})) << lambda;
    }
}

}  // namespace
