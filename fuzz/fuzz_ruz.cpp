// The outside experimental data bases: the first byte chooses the kind (VLE,
// LLE or HE), the next two where the index file ends and the data file
// begins; every entry of the index is then listed and loaded from the data.
#include <cstring>

#include "FuzzHost.h"
#include "regression/RUZDataBase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size < 3) return 0;
    static const int32_t kinds[3] = {RUZDataBase::kVLE, RUZDataBase::kLLE, RUZDataBase::kHE};
    const int32_t kind = kinds[data[0] % 3];
    uint16_t split = 0;
    std::memcpy(&split, data + 1, 2);
    const size_t rest = size - 3;
    const size_t cut = split < rest ? split : rest;
    {
        RUZDataBase db;
        BinaryFile index("", "index");
        if (fuzz::OpenMemory(index, data + 3, cut)) db.ReadIndex(index, kind);
        db.pressure = db.temperature = RUZDataBase::kEmpty;
        db.BuildAvailableDataSetList();
        const int n = db.Count(kind) > 16 ? 16 : db.Count(kind);
        for (int i = 0; i < n; ++i) {
            BinaryFile file("", "data");
            if (fuzz::OpenMemory(file, data + 3 + cut, rest - cut)) (void)db.LoadDataSet(file, i, kind);
        }
    }
    fuzz::EndInput();
    return 0;
}
