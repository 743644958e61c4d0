// The stored record of an interaction-parameter set: the first byte picks the
// encoding (tagged case file or raw), the rest is the record.
#include "FuzzHost.h"
#include "databases/IPInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        BinaryFile file("", "set", (data[0] & 1) ? BinaryFile::Raw : BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            IPInfo set(nullptr);
            if (set.RecallClassData(file)) {
                for (int i = 0; i < set.GetNComponents() && i < 4; ++i)
                    for (int j = 0; j < set.GetNComponents() && j < 4; ++j)
                        for (int k = 0; k < set.GetVectorLength() && k < 4; ++k) (void)set.GetKij(i, j, k);
                BinaryFile again("", "again", file.GetEncoding());
                if (again.OpenInMemory()) (void)set.StoreClassData(again);
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
