// libFuzzer harness of the DDB databank reader: the input is a data file
// after its header line; every record that parses is converted into a
// component.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "databases/DDBComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BinaryFile file(Text(), Text("ddbcmp.dat"));
    if (!file.OpenInMemory(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    // Each record takes at least one byte, so the input bounds the loop.
    for (size_t records = 0; records <= size; ++records) {
        DDBComponentInfo record;
        bool eof = false;
        if (!record.Parse(eof, file)) break;
        (void)record.Name();
        (void)record.Synonym(0);
        (void)record.RecordNumber();
        std::unique_ptr<ComponentInfo> component(record.Convert());
    }
    plat::HostLog().Clear();
    return 0;
}
