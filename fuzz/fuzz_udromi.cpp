// Records of the older simulator's user bank. The first byte of the input
// is the number of 240-byte records of the data file ("pureuser.dat", after
// its 4-byte header); the rest of the input beyond them is the file of long
// names ("pureuser.idx"). Every record that
// parses reads its long name and is converted into a component (without a
// component database manager, so the harness owns what the conversion makes
// and no estimation runs).
#include <algorithm>
#include <memory>

#include "FuzzHost.h"
#include "components/ComponentInfo.h"
#include "databases/ForeignComponent.h"
#include "databases/UDromiComponentInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    fuzz::Host();
    plat::ForeignComponentManager* previous = plat::SetForeignComponentManager(nullptr);
    {
        const size_t split = std::min(size - 1, static_cast<size_t>(4 + 240 * data[0]));
        BinaryFile file("", "pureuser.dat");
        BinaryFile names("", "pureuser.idx");
        int32_t header = 0;
        if (fuzz::OpenMemory(file, data + 1, split) &&
            fuzz::OpenMemory(names, data + 1 + split, size - 1 - split) && file.ReadInt(header)) {
            for (int n = 0; n < 64; ++n) {
                UDromiComponentInfo record;
                bool eof = false;
                if (!record.Parse(eof, file)) break;
                if (!record.ReadExtra(names, 0)) continue;
                (void)record.Name();
                (void)record.Synonym(0);
                (void)record.RecordNumber();
                std::unique_ptr<ComponentInfo> c(record.Convert());
            }
        }
    }
    plat::SetForeignComponentManager(previous);
    fuzz::EndInput();
    return 0;
}
