// The k_ij of water follow the temperature, and each phase's model writes
// them into the one set of the package at its own temperature. A phase's
// ln phi at a state must not depend on what another phase's model calculated
// in between: the flash evaluates the stable phase and the other phase at
// other temperatures while it names a split or seeks a critical point.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/SweepCase.h"

namespace {

class SharedKij : public SweepCase {};

TEST_F(SharedKij, LnPhiOfAPhaseIsItsOwnWhateverAnotherModelCalculatedMeanwhile) {
    // water, CO2, H2S, methane, ethane, toluene; an aqueous liquid and the
    // gas beside it (-74.5 C, 1591 kPa: an SRK flash once answered here with
    // 10.3 in ln f between its phases, the aqueous phase's ln phi of CO2 and
    // H2S those of water's k_ij at another temperature).
    const std::vector<long> ids = {19, 14, 15, 1, 2, 16};
    const std::vector<double> aqueous = {0.999, 2e-4, 7e-4, 1e-5, 1e-6, 1e-9};
    const std::vector<double> gas = {1e-5, 0.16, 0.52, 0.01, 0.17, 0.14};
    const double T = 198.626676, P = 1590.9694;
    for (const char* model : {"SRK", "Peng-Robinson"}) {
        SCOPED_TRACE(model);
        FluidPackage* fp = Package(ids);
        ASSERT_NE(fp, nullptr);
        ASSERT_TRUE(SetModels(fp, model, model));
        std::unique_ptr<calvex::PackageThermo> thermo = Thermo(fp);
        ASSERT_TRUE(thermo && thermo->Usable());
        std::vector<double> first(ids.size()), again(ids.size()), other(ids.size());
        ASSERT_TRUE(thermo->LnPhi(calvex::PhaseModel::Liquid, T, P, aqueous.data(), first.data()));
        for (calvex::PhaseModel m : {calvex::PhaseModel::Vapour, calvex::PhaseModel::Stable}) {
            for (double elsewhere : {0.97 * T, 1.5 * T}) {
                SCOPED_TRACE("model " + std::to_string(static_cast<int>(m)) + " at " + std::to_string(elsewhere) + " K");
                ASSERT_TRUE(thermo->LnPhi(m, elsewhere, P, gas.data(), other.data()));
                ASSERT_TRUE(thermo->LnPhi(calvex::PhaseModel::Liquid, T, P, aqueous.data(), again.data()));
                for (size_t i = 0; i < ids.size(); ++i) EXPECT_NEAR(again[i], first[i], 1e-12) << i;
            }
        }
    }
}

}  // namespace
