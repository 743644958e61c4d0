// libFuzzer harness of the API databank reader: the input is a data file
// after its header line; every record that parses is converted into a
// component.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "databases/APIComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BinaryFile file(Text(), Text("apicmp.dat"));
    if (!file.OpenInMemory(std::string(reinterpret_cast<const char*>(data), size))) return 0;
    for (size_t records = 0; records <= size; ++records) {
        APIComponentInfo record;
        bool eof = false;
        const int32_t start = file.CurOffset();
        if (!record.Parse(eof, file)) break;
        // A record that consumed nothing would be read again for ever.
        if (file.CurOffset() == start) break;
        (void)record.Name();
        (void)record.RecordNumber();
        std::unique_ptr<ComponentInfo> component(record.Convert());
        if (eof) break;
    }
    plat::HostLog().Clear();
    return 0;
}
