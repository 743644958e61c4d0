// Fixture of the fluid-phase data-set tests: the host, a fluid package of
// databank components, and a small owner standing in for the experiment:
// an internal work stream (flags 1 and 0, phase properties off) attached to
// the package.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BinaryPoint.h"
#include "HostTest.h"
#include "calvex/StandInCompound.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/IndexedComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Messages.h"
#include "regression/DataSetOF.h"
#include "regression/FluidPhaseDataSet.h"
#include "streams/QuarnStream.h"
#include "support/HostLogTraces.h"
#include "support/PackageCase.h"

namespace fptest {

constexpr double kEmpty = -32767.0;
// Databank ids (component_ids.csv).
constexpr long kMethane = 1, kEthane = 2, kPropane = 3, kButane = 5, kWater = 19, kEthanol = 451;

using testsupport::Traces;

class TestOwner : public FluidPhaseDataSetOwner {
public:
    explicit TestOwner(FluidPackage* fp) : package(fp) {
        stream = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, true, false);
        stream->SetCalculatePropertiesFlag(false);
        if (fp) stream->SetFluidPackage(fp, 1);
    }
    Viewable* OwnerView() override { return nullptr; }
    FluidPackage* GetFluidPackage() const override { return package; }
    QuarnStream* GetStream() const override { return stream.get(); }
    void NewOptimizationRequired() override { ++optimizationResets; }

    FluidPackage* package;
    std::unique_ptr<QuarnStream> stream;
    int optimizationResets = 0;
};

class FPDataCase : public PackageCase {
protected:
    void TearDown() override {
        sets.clear();
        owner.reset();
        PackageCase::TearDown();
    }
    // A package with the components (list order as given) and an owner on it.
    FluidPackage* Package(const std::vector<long>& ids) {
        FluidPackage* fp = PackageCase::Package(ids);
        owner = std::make_unique<TestOwner>(fp);
        return fp;
    }
    FluidPhaseDataSet* NewSet() {
        sets.push_back(std::make_unique<FluidPhaseDataSet>(owner.get(), FluidPhaseDataSetObject));
        sets.back()->SetName(Text("Set1"));
        return sets.back().get();
    }

    std::unique_ptr<TestOwner> owner;
    std::vector<std::unique_ptr<FluidPhaseDataSet>> sets;
};

}  // namespace fptest
