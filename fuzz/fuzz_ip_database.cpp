// Interaction-parameter databases and user files, read for a component
// manager of two components. The first byte picks the file the rest becomes:
// 0 the binary database "fz.DAT", 1 the older-format user file "nrtluser.dat"
// and 2 the user text file "nrtlu.txt" (both after the project's nrtl.DAT).
#include <cstdio>
#include <memory>

#include "FuzzHost.h"
#include "databases/ComponentManager.h"
#include "databases/IPDataBase.h"
#include "fluidpackage/FluidPackageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static ComponentManager* cm = [] {
        new FluidPackageManager(nullptr, QnFluidPackageManagerObject);
        auto* m = new ComponentManager(nullptr);
        m->AddComponent(1, 0);
        m->AddComponent(2, 0);
        return m;
    }();
    if (size < 1) return 0;
    const std::string dir = host.WorkDir();
    const char* names[3] = {"fz.DAT", "nrtluser.dat", "nrtlu.txt"};
    const int pick = data[0] % 3;
    for (int k = 0; k < 3; ++k) std::remove((dir + names[k]).c_str());
    {
        std::FILE* out = std::fopen((dir + names[pick]).c_str(), "wb");
        if (!out) return 0;
        std::fwrite(data + 1, 1, size - 1, out);
        std::fclose(out);
    }
    IPDBManager::SetDirectories(Text(dir + ";" + dir));
    {
        IPDBManager db(cm);
        std::unique_ptr<IPInfo> set(db.Get(Text(pick == 0 ? "fz" : "nrtl"), 0, nullptr));
        if (set) {
            // The pairs of one component into the set as it is laid out.
            (void)db.Get(Text(pick == 0 ? "fz" : "nrtl"), 1, set.get());
        }
    }
    fuzz::EndInput();
    return 0;
}
