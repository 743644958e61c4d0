// The headers of the interaction-parameter databases a compound collection
// scans for its catalogue of parameter sets (GetIPSets): the input is a
// database "fz.dat" in the databases directory, beside the project's own.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzHost.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "databases/IPDataBase.h"
#include "oswin/ComRegistry.h"
#include "oswin/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static const std::string dir = [&host] {
        const std::string d = host.WorkDir() + "ipdb/";
        std::filesystem::create_directories(d);
        return d;
    }();
    std::ofstream(dir + "fz.dat", std::ios::binary | std::ios::trunc) << fuzz::Bytes(data, size);
    IPDBManager::SetDirectories(Text(dir));
    ICompoundIPCatalogue* collection = nullptr;
    if (CoCreateInstance(CLSID_CompoundCollection, nullptr, 0, ICompoundIPCatalogue::iid,
                         reinterpret_cast<void**>(&collection)) == S_OK &&
        collection) {
        LONG n = 0;
        VARIANT keys, panes;
        VariantInit(&keys);
        VariantInit(&panes);
        (void)collection->GetIPSets(&n, &keys, &panes);
        VariantClear(&keys);
        VariantClear(&panes);
        collection->Release();
    }
    IPDBManager::SetDirectories(Text());
    fuzz::EndInput();
    return 0;
}
