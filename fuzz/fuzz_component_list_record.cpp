// The case record of a component list (tagged encoding).
#include "FuzzHost.h"
#include "components/ComponentList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    {
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data, size)) {
            ComponentList list;
            (void)list.RecallClassData(file);
        }
    }
    fuzz::EndInput();
    return 0;
}
