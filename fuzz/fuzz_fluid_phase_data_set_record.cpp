// The case records of a fluid-phase data set (versions 1 to 5), of the
// experimental data-base browser (versions 1 and 2) and of a fluid-phase
// experiment (versions 1 to 5): the first byte chooses the record and its
// version; each recall is followed by its fix-up.
#include "FuzzHost.h"
#include "host/Module.h"
#include "regression/FluidPhaseDataSet.h"
#include "regression/FluidPhaseExperiment.h"
#include "regression/RUZView.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const int choice = data[0] % 12;
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            if (choice < 5) {
                ObjectInstanceInfo info;
                info.type = FluidPhaseDataSetObject;
                FluidPhaseDataSet set(info);
                (void)set.RecallClassData(file, choice + 1);
                (void)set.RecallFixUp(choice + 1);
                set.SetBasisForComposition(FluidPhaseDataSet::MoleBasis);
            } else if (choice >= 7) {
                ObjectInstanceInfo info;
                info.type = FluidPhaseExperimentObject;
                FluidPhaseExperiment experiment(info);
                (void)experiment.RecallClassData(file, choice - 6);
                (void)experiment.RecallFixUp(choice - 6);
                for (int i = 0; i < experiment.GetProgressionCount(); ++i) (void)experiment.GetProgression(i);
            } else {
                ObjectInstanceInfo info;
                info.type = RUZViewObject;
                RUZView view(info);
                (void)view.RecallClassData(file, choice - 4);
                (void)view.RecallFixUp(choice - 4);
                (void)view.Message(Text("Search"));
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
