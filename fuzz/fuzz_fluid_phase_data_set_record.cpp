// The case records of a fluid-phase data set, of the experimental data-base
// browser and of a fluid-phase experiment, each in every version from 1 to
// the one the library writes: the first byte chooses the record and its
// version (RecordChoice.h); each recall is followed by its fix-up.
#include "FuzzHost.h"
#include "RecordChoice.h"
#include "host/Module.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/FluidPhaseExperiment.h"
#include "regression/RUZView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const fuzz::RecordPick pick = fuzz::PickRecord(data[0], fuzz::FluidPhaseRecordVersions());
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            if (pick.record == 0) {
                ObjectInstanceInfo info;
                info.type = FluidPhaseDataSetObject;
                FluidPhaseDataSet set(info);
                (void)set.RecallClassData(file, pick.version);
                (void)set.RecallFixUp(pick.version);
                set.SetBasisForComposition(FluidPhaseDataSet::MoleBasis);
            } else if (pick.record == 2) {
                ObjectInstanceInfo info;
                info.type = FluidPhaseExperimentObject;
                FluidPhaseExperiment experiment(info);
                (void)experiment.RecallClassData(file, pick.version);
                (void)experiment.RecallFixUp(pick.version);
                for (int i = 0; i < experiment.GetProgressionCount(); ++i) (void)experiment.GetProgression(i);
            } else {
                ObjectInstanceInfo info;
                info.type = RUZViewObject;
                RUZView view(info);
                (void)view.RecallClassData(file, pick.version);
                (void)view.RecallFixUp(pick.version);
                (void)view.Message(Text("Search"));
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
