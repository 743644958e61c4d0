// The quick index "FastPRP.idx" of the project's package catalogue. Its
// stored time is set to the catalogue's, so that every input is read as a
// valid index; the records it gives are then found and their definitions,
// at the offsets the index claims, are read.
#include <cstring>
#include <memory>
#include <string>

#include "FuzzHost.h"
#include "framework/PropertyPackage.h"
#include "framework/PropertyPackageCatalogue.h"
#include "framework/ReadProp.h"
#include "nexum/GenericFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    std::string bytes = fuzz::Bytes(data, size);
    if (bytes.size() >= 8) {
        const int32_t time = GenericFile(Text(host.ExeDir()), Text("prp.db")).LastTimeModified();
        std::memcpy(&bytes[4], &time, sizeof time);
    }
    fuzz::WriteExe("FastPRP.idx", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    {
        PropertyPackageCatalogue catalogue;
        if (catalogue.Load()) {
            const PropertyPackageInfoList& records = catalogue.VisibleRecords();
            for (int k = 0; k < records.Count() && k < 3; ++k) {
                ReadProp reader(&catalogue);
                std::unique_ptr<PropertyPackage> package(reader.ReadInProp(records[k]->GetKey().c_str()));
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
