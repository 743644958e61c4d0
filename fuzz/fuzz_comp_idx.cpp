// The index "comp.idx" of a binary component database, over a valid database
// of five components: the names it lists and the records it hands out.
#include <memory>

#include "FuzzHost.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "nexum/FileName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static bool prepared =
        fuzz::CopyToExe(PHASELIB_SOURCE_DIR "/tests/hardening/data/compdb-five-components.dat", "fz.dat");
    if (!prepared) return 0;
    fuzz::WriteExe("fz.idx", data, size);
    FileName(Text(host.ExeDir() + "FastComp.idx")).DeleteOnDisk();
    ComponentDBManager::SetHierarchy("fz.dat");
    {
        ComponentDBManager manager(nullptr);
        manager.GetAllComponentNames();
        for (long id = 1; id <= 6; ++id) std::unique_ptr<ComponentInfo>(manager.Get(id));
    }
    fuzz::EndInput();
    return 0;
}
