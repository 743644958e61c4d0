// The first byte of a record harness's input picks the record it reads and
// the version the host reports for it: one byte value for each record and
// each version from 1 to the newest, the newest taken from the type
// information the library writes with, so that a harness reads a new version
// as soon as the library writes one. The seeds are written with the same
// mapping (ChoiceByte), after the record their writer made.
#pragma once
#include <cstdint>
#include <vector>

#include "components/ComponentInfo.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackage.h"
#include "host/Module.h"

namespace fuzz {

struct RecordPick {
    int record = 0;   // which record: the index into the version list
    int version = 1;  // 1 to that record's newest
};

// versions[k]: the newest version read of record k (all 256 byte values
// together must not be fewer than the sum).
inline RecordPick PickRecord(uint8_t byte, const std::vector<int>& versions) {
    int total = 0;
    for (int v : versions) total += v;
    int at = total > 0 ? byte % total : 0;
    RecordPick pick;
    for (size_t k = 0; k < versions.size(); ++k) {
        if (at < versions[k]) {
            pick.record = static_cast<int>(k);
            pick.version = at + 1;
            return pick;
        }
        at -= versions[k];
    }
    return pick;
}

// The first byte that picks record k at that version.
inline char ChoiceByte(int record, int version, const std::vector<int>& versions) {
    int at = 0;
    for (int k = 0; k < record; ++k) at += versions[static_cast<size_t>(k)];
    return static_cast<char>(at + version - 1);
}

// fuzz_fluid_phase_data_set_record: a data set, the data-base browser, a
// fluid-phase experiment.
inline std::vector<int> FluidPhaseRecordVersions() {
    return {FluidPhaseDataSetObject->version, RUZViewObject->version, FluidPhaseExperimentObject->version};
}

// fuzz_pure_component_record: the pure-component experiment, its data set,
// the experiment base (one version).
inline std::vector<int> PureComponentRecordVersions() {
    return {PureComponentExperimentObject->version, PureComponentDataSetObject->version, 1};
}

// fuzz_package_record: a fluid package, its COM set-up.
inline std::vector<int> PackageRecordVersions() {
    return {QnFluidPackageObject->version, COMFPackSetupObject->version};
}

// fuzz_component_case_record and fuzz_component_manager_record: every
// version and one newer than the library writes (a case of a later build).
inline std::vector<int> ComponentRecordVersions() {
    return {QnPureCompObject->version + 1};
}
inline std::vector<int> ComponentManagerRecordVersions() {
    return {ComponentManagerObject->version + 1};
}

}  // namespace fuzz
