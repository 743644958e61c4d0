// The case records of the pure-component regression: the pure-component
// experiment, its data set and the experiment base, every stored version
// from 1 to the one the library writes (the first byte chooses the record
// and its version, RecordChoice.h), each followed by its fix-up.
#include "FuzzHost.h"
#include "RecordChoice.h"
#include "host/Module.h"
#include "regression/PureComponentDataSet.h"
#include "regression/PureComponentExperiment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const std::vector<int> versions = fuzz::PureComponentRecordVersions();
        const fuzz::RecordPick pick = fuzz::PickRecord(data[0], versions);
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            if (pick.record == 0) {
                ObjectInstanceInfo info;
                info.type = PureComponentExperimentObject;
                PureComponentExperiment experiment(info);
                // The newest record follows its base level, as in a case.
                if (pick.version == versions[0]) (void)experiment.Experiment::RecallClassData(file);
                (void)experiment.RecallClassData(file, pick.version);
                (void)experiment.RecallFixUp(pick.version);
            } else if (pick.record == 1) {
                ObjectInstanceInfo info;
                info.type = PureComponentDataSetObject;
                PureComponentDataSet set(info);
                (void)set.RecallClassData(file, pick.version);
                (void)set.RecallFixUp(pick.version);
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
