// The case record of a component in every version: the first byte picks the
// version the host reports (1 to 7, 7 being newer than the library), the rest
// is the record in the case file's tagged encoding.
#include <memory>

#include "FuzzHost.h"
#include "components/ComponentInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const int version = 1 + data[0] % 7;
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
