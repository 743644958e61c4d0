// The DIPPR databank index file "source.idx" (read, checked against the data
// file it indexes), and the records its entries point at.
#include "FuzzHost.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentIndex.h"
#include "oswin/Paths.h"

namespace {

class FuzzedIndex : public DIPPRIndex {
public:
    using DIPPRIndex::Items;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static bool prepared =
        fuzz::CopyToExe(PHASELIB_SOURCE_DIR "/tests/databases/data/dippr/source.dat", "source.dat");
    if (!prepared) return 0;
    fuzz::WriteExe("source.idx", data, size);
    // An index newer than its data is read, not rebuilt.
    plat::SetFileTime(host.ExeDir() + "source.dat", 1000);
    {
        ComponentDBManager manager(nullptr);
        FuzzedIndex index;
        if (index.ReadOrBuild()) {
            ComponentIndexItemList& items = index.Items();
            for (int k = 0; k < items.Count() && k < 8; ++k) (void)index.MakeForeignComponent(*items[k]);
        }
    }
    fuzz::EndInput();
    return 0;
}
