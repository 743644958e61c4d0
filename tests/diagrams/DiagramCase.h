// Fixture of the diagram tests: a package calculated through the property
// framework over database components, as a fluid package's set-up builds it
// (compounds in the set-up's collection, vapour and liquid model files, the
// framework's flash manager), with the flash settings bound to its flash
// control. Models: "vapour_pr.xml"/"liquid_pr.xml", the ideal gas over the
// ideal solution, or the ideal gas over NRTL.
//
// The framework's own flash engine takes only packages whose liquid has an
// entropy, which the activity-model packages lack; for those the fixture
// gives the framework's flash manager an engine over the same two model
// packages that reads their ln phi (pressure-temperature and bubble/dew
// flashes need nothing else).
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "databases/ComponentManager.h"
#include "flash/FlashControl.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackageManager.h"
#include "framework/PropertyPackage.h"

namespace diagtest {

// Databank ids (component_ids.csv).
constexpr long kPropane = 3, kButane = 5, kPentane = 7, kHexane = 8, kBenzene = 17, kMethanol = 29;
constexpr long kAcetonitrile = 590, kNitromethane = 594, kEthanol = 451, kWater = 19;

// Antoine constants ln(P/kPa) = A - B/(t + C), t in degrees C.
struct Antoine {
    double A, B, C;
};

class DiagramCase : public HostTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The components first, with the given vapour-pressure equations (empty
    // keeps the database's), then the models.
    void Build(const std::vector<long>& ids, const char* vapourFile, const char* liquidFile,
               const std::vector<Antoine>& antoine = {});
    // The NRTL parameters of pair (i, j): a_ij, alpha, b_ij (cal/mol), in
    // both directions with alpha shared.
    void SetNrtl(int i, int j, double bij, double bji, double alpha) { SetNrtl(i, j, 0.0, 0.0, bij, bji, alpha); }
    // The same with the energy parameters a_ij, a_ji (cal/mol) as well.
    void SetNrtl(int i, int j, double aij, double aji, double bij, double bji, double alpha);

    ComponentList* List() const;
    PropertyPackage* Package() const { return m_package.get(); }
    FlashControl* Control() const { return m_control.get(); }

    std::unique_ptr<FluidPackageManager> m_fpm;
    std::unique_ptr<COMFPackSetup> m_setup;
    std::unique_ptr<ComponentManager> m_cm;
    std::unique_ptr<PropertyPackage> m_package;
    std::unique_ptr<FlashControl> m_control;

private:
    void AddCompound(long id);
    std::shared_ptr<void> m_engine;
};

// The folder next to the test executable that pictures are written to.
std::string PictureFolder();

}  // namespace diagtest
