// The case records of the pure-component regression: the experiment base,
// the pure-component experiment and its data set, every stored version (the
// first byte chooses the record and its version), each followed by its fix-up.
#include "FuzzHost.h"
#include "host/Module.h"
#include "regression/PureComponentDataSet.h"
#include "regression/PureComponentExperiment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const int choice = data[0] % 8;
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            if (choice < 4) {
                // Experiment versions 1 to 4.
                ObjectInstanceInfo info;
                info.type = PureComponentExperimentObject;
                PureComponentExperiment experiment(info);
                if (choice == 3) (void)experiment.Experiment::RecallClassData(file);
                (void)experiment.RecallClassData(file, choice + 1);
                (void)experiment.RecallFixUp(choice + 1);
            } else if (choice < 7) {
                // Data set versions 1 to 3.
                ObjectInstanceInfo info;
                info.type = PureComponentDataSetObject;
                PureComponentDataSet set(info);
                (void)set.RecallClassData(file, choice - 3);
                (void)set.RecallFixUp(choice - 3);
                set.CalculateErrors();
            } else {
                ObjectInstanceInfo info;
                info.type = PureComponentExperimentObject;
                PureComponentExperiment experiment(info);
                (void)experiment.Experiment::RecallClassData(file);
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
