// The case record of a component manager in every version (the first byte
// picks 1 to one newer than the library writes, RecordChoice.h), holding
// component lists, parameter sets and name texts.
#include "FuzzHost.h"
#include "RecordChoice.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FluidPackageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    // The process's component database manager lives with a fluid package manager.
    static FluidPackageManager* fpm = new FluidPackageManager(nullptr, QnFluidPackageManagerObject);
    (void)fpm;
    if (size >= 1) {
        const int version = fuzz::PickRecord(data[0], fuzz::ComponentManagerRecordVersions()).version;
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            ObjectInstanceInfo info;
            info.type = ComponentManagerObject;
            ComponentManager cm(info);
            if (cm.RecallClassData(file, version)) {
                BinaryFile again("", "again", BinaryFile::Tagged);
                if (again.OpenInMemory()) (void)cm.StoreClassData(again);
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
