// The data-set files of the older regression program (".set"): the bytes are
// the file, imported into an experiment on a ketone/toluene package; every
// set read becomes a data set that is filled and dropped again.
#include <memory>

#include "FuzzHost.h"
#include "databases/ComponentDBManager.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"
#include "nexum/Tokenizer.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/SetFileImporter.h"

namespace {

class Experiment : public FluidPhaseDataSetOwner, public RUZDataSetReceiver {
public:
    explicit Experiment(FluidPackage* fp) : package(fp) {}
    Viewable* OwnerView() override { return nullptr; }
    FluidPackage* GetFluidPackage() const override { return package; }
    QuarnStream* GetStream() const override { return nullptr; }
    void NewOptimizationRequired() override {}
    // The set is filled and dropped again: none is handed back.
    FluidPhaseDataSet* AddDataSet(const reg_info* record, const unsigned char* present) override {
        FluidPhaseDataSet set(this, FluidPhaseDataSetObject);
        set.Initialize(record, present);
        return nullptr;
    }
    FluidPackage* package;
};

Experiment& TheExperiment() {
    static std::unique_ptr<FluidPackageManager> manager;
    static std::unique_ptr<Experiment> experiment;
    if (!experiment) {
        ComponentDBManager::SetHierarchy(Text());
        manager = std::make_unique<FluidPackageManager>(nullptr, QnFluidPackageManagerObject);
        FluidPackage* fp = manager->CreateFluidPackage();
        if (fp) {
            fp->AddComponent(601);
            fp->AddComponent(16);
        }
        experiment = std::make_unique<Experiment>(fp);
    }
    return *experiment;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    {
        TextTokenFile file(Text(), Text("fuzz.set"));
        if (file.OpenInMemory(fuzz::Bytes(data, size))) {
            SetFileImporter importer(&TheExperiment());
            (void)importer.ImportFrom(&file);
        }
    }
    fuzz::EndInput();
    return 0;
}
