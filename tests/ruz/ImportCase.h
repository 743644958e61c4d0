// Fixture of the import tests: the host, a fluid package of databank
// components, and a small experiment standing in for the fluid-phase one:
// a viewable of the experiment's type with a work stream on the package,
// which makes one data set of every imported record it is given.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostTest.h"
#include "support/PackageCase.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Messages.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/RUZDataBase.h"
#include "streams/QuarnStream.h"

namespace importtest {

constexpr double kEmpty = -32767.0;
// Databank ids (component_ids.csv).
constexpr long kToluene = 16, kWater = 19, kEthanol = 451, kButanol = 455, kMEK = 601;

class ImportExperiment : public Viewable, public FluidPhaseDataSetOwner, public RUZDataSetReceiver {
public:
    explicit ImportExperiment(FluidPackage* fp) : Viewable(nullptr, FluidPhaseExperimentObject), package(fp) {
        SetName(Text("Exp"));
        stream = std::make_unique<QuarnStream>(nullptr, QuarnStreamObject, true, false);
        stream->SetCalculatePropertiesFlag(false);
        if (fp) stream->SetFluidPackage(fp, 1);
    }
    ~ImportExperiment() override {
        sets.clear();
        stream.reset();
    }
    Viewable* OwnerView() override { return this; }
    FluidPackage* GetFluidPackage() const override { return package; }
    QuarnStream* GetStream() const override { return stream.get(); }
    void NewOptimizationRequired() override {}
    FluidPhaseDataSet* AddDataSet(const reg_info* record, const unsigned char* present) override {
        sets.push_back(std::make_unique<FluidPhaseDataSet>(this, FluidPhaseDataSetObject));
        sets.back()->Initialize(record, present);
        return sets.back().get();
    }

    FluidPackage* package;
    std::unique_ptr<QuarnStream> stream;
    std::vector<std::unique_ptr<FluidPhaseDataSet>> sets;
};

class ImportCase : public PackageCase {
protected:
    void TearDown() override {
        experiment.reset();
        PackageCase::TearDown();
    }
    // A package with the components in the order given, and the experiment on it.
    FluidPackage* Package(const std::vector<long>& ids) {
        FluidPackage* fp = PackageCase::Package(ids);
        experiment = std::make_unique<ImportExperiment>(fp);
        return fp;
    }

    std::unique_ptr<ImportExperiment> experiment;
};

}  // namespace importtest
