// libFuzzer harness of the older simulator's user-bank reader. The first
// input byte says where the rest splits into the data file and the file of
// long names; every record of the data file that parses reads its long name
// and is converted into a component.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "databases/UDromiComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.size() * data[0] / 255;
    BinaryFile file(Text(), Text("pureuser.dat"));
    BinaryFile names(Text(), Text("pureuser.idx"));
    if (!file.OpenInMemory(rest.substr(0, split)) || !names.OpenInMemory(rest.substr(split))) return 0;
    int32_t header = 0;
    if (!file.ReadInt(header)) return 0;
    for (size_t records = 0; records <= size; ++records) {
        UDromiComponentInfo record;
        bool eof = false;
        if (!record.Parse(eof, file)) break;
        if (!record.ReadExtra(names, 0)) continue;
        (void)record.Name();
        (void)record.Synonym(0);
        (void)record.RecordNumber();
        std::unique_ptr<ComponentInfo> component(record.Convert());
    }
    plat::HostLog().Clear();
    return 0;
}
