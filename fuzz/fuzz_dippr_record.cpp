// DIPPR databank records: parsed one after another from the data, each
// converted into a component (without a component database manager, so the
// harness owns what the conversion makes and no estimation runs).
#include <memory>

#include "FuzzHost.h"
#include "components/ComponentInfo.h"
#include "databases/DipprReader.h"
#include "databases/ForeignComponent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    plat::ForeignComponentManager* previous = plat::SetForeignComponentManager(nullptr);
    {
        BinaryFile file("", "source.dat");
        if (fuzz::OpenMemory(file, data, size)) {
            for (int n = 0; n < 64; ++n) {
                DIPPRComponentInfo record;
                bool eof = false;
                if (!record.Parse(eof, file)) break;
                std::unique_ptr<ComponentInfo> c(record.Convert());
            }
        }
    }
    plat::SetForeignComponentManager(previous);
    fuzz::EndInput();
    return 0;
}
