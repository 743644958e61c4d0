// A record of the binary component database ("comp.dat"): the whole record
// as a component reads it, and its head as the name index reads it.
#include "FuzzHost.h"
#include "components/CompNameList.h"
#include "components/ComponentInfo.h"
#include "components/ComponentStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    {
        BinaryFile file("", "comp.dat");
        if (fuzz::OpenMemory(file, data, size)) {
            ComponentInfo c(nullptr, Text());
            c.SetToEmpty();
            if (c.Recall(file)) {
                // What was read is written and read again.
                BinaryFile again("", "again");
                if (again.OpenInMemory() && c.Store(again) && again.SeekTo(0)) (void)c.Recall(again);
            }
            CompNameList names(true);
            if (file.SeekTo(0)) (void)plat::RecallComponentNames(file, 1, names);
            int32_t recordId = 0;
            if (file.SeekTo(0)) (void)plat::RecallComponentNames(file, 2, names, &recordId);
        }
    }
    fuzz::EndInput();
    return 0;
}
