// The case record of a component in every version: the first byte picks the
// version the host reports (1 to one newer than the library writes,
// RecordChoice.h), the rest is the record in the case file's tagged encoding.
#include <memory>

#include "FuzzHost.h"
#include "RecordChoice.h"
#include "components/ComponentInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const int version = fuzz::PickRecord(data[0], fuzz::ComponentRecordVersions()).version;
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            ObjectInstanceInfo info;
            info.type = QnPureCompObject;
            auto c = std::make_unique<ComponentInfo>(info);
            if (c->RecallClassData(file, version)) {
                c->RecallFixUp();
                BinaryFile again("", "again", BinaryFile::Tagged);
                if (again.OpenInMemory()) (void)c->StoreClassData(again);
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
