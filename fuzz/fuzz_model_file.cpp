// An XML model file of the property framework, loaded into a property
// manager's model set as a new set (LoadModelFile), then its interaction-
// parameter models listed as the set-up lists them.
#include <fstream>
#include <string>

#include "FuzzHost.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/ModelSet.h"
#include "oswin/Bstr.h"
#include "oswin/ComRegistry.h"
#include "oswin/Variant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    const std::string path = host.WorkDir() + "fuzz_model.xml";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << fuzz::Bytes(data, size);
    ICalvexModelSet* models = nullptr;
    if (CoCreateInstance(CLSID_CalvexPropertyManager, nullptr, 0, ICalvexModelSet::iid,
                         reinterpret_cast<void**>(&models)) == S_OK &&
        models) {
        BSTR file = plat::ToBstr(Text(path));
        if (models->LoadModelFile(file, VARIANT_TRUE) == S_OK) {
            LONG n = 0;
            VARIANT names, panes;
            VariantInit(&names);
            VariantInit(&panes);
            (void)models->GetIPModels(&n, &names, &panes);
            VariantClear(&names);
            VariantClear(&panes);
        }
        SysFreeString(file);
        models->Release();
    }
    fuzz::EndInput();
    return 0;
}
