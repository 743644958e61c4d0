// The package catalogue "prp.db" and the definitions it holds: the bytes
// become the catalogue text, which is indexed and whose first packages are
// built from their definitions.
#include <memory>

#include "FuzzHost.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/ReadProp.h"
#include "nexum/FileName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    fuzz::WriteExe("prp.db", data, size);
    FileName(Text(host.ExeDir() + "FastPRP.idx")).DeleteOnDisk();
    {
        PropertyPackageCatalogue catalogue;
        if (catalogue.Load()) {
            const PropertyPackageInfoList& records = catalogue.VisibleRecords();
            for (int k = 0; k < records.Count() && k < 3; ++k) {
                ReadProp reader(&catalogue);
                std::unique_ptr<PropertyPackage> package(reader.ReadInProp(records[k]->GetKey().c_str()));
            }
            catalogue.SelectPackages(Text("<ANY>"), Text("<ANY>"));
        }
    }
    fuzz::EndInput();
    return 0;
}
