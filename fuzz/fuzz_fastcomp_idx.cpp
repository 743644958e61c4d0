// The quick index "FastComp.idx" of the component names. The database it
// serves has the time the seeds store (kSeedTime), so that inputs grown from
// the seeds count as valid and reach the name entries and Get.
#include <memory>

#include "FuzzHost.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "oswin/Paths.h"

namespace {
constexpr int64_t kSeedTime = 1700000000;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static bool prepared =
        fuzz::CopyToExe(PHASELIB_SOURCE_DIR "/tests/hardening/data/compdb-five-components.dat", "fz.dat") &&
        fuzz::CopyToExe(PHASELIB_SOURCE_DIR "/tests/hardening/data/compdb-five-components.idx", "fz.idx");
    if (!prepared) return 0;
    plat::SetFileTime(host.ExeDir() + "fz.dat", kSeedTime);
    fuzz::WriteExe("FastComp.idx", data, size);
    ComponentDBManager::SetHierarchy("fz.dat");
    {
        ComponentDBManager manager(nullptr);
        manager.GetAllComponentNames();
        for (long id = 1; id <= 6; ++id) std::unique_ptr<ComponentInfo>(manager.Get(id));
    }
    fuzz::EndInput();
    return 0;
}
