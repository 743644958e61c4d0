// libFuzzer harness of the PPDS text databank reader. The first input byte
// says where the rest splits into the data file ("fpcbank.dat") and the
// group file ("fmpbank.dat"); the data file is scanned from its first marker
// line as the index build does, and every record that parses searches the
// group file and is converted into a component.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "components/ComponentInfo.h"
#include "databases/PPDSComponentInfo.h"
#include "nexum/BinaryFile.h"
#include "nexum/Messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.size() * data[0] / 255;
    BinaryFile file(Text(), Text("fpcbank.dat"));
    BinaryFile groups(Text(), Text("fmpbank.dat"));
    if (!file.OpenInMemory(rest.substr(0, split)) || !groups.OpenInMemory(rest.substr(split))) return 0;
    if (!plat::PPDSSkipToMarker(file)) return 0;
    // Every parse that succeeds moves the file on, so the scan ends.
    for (size_t records = 0; records <= size; ++records) {
        PPDSComponentInfo record;
        bool eof = false;
        const int32_t before = file.CurOffset();
        if (!record.Parse(eof, file)) break;
        (void)record.Name();
        (void)record.RecordNumber();
        (void)record.Family();
        if (record.ReadExtra(groups, 0)) {
            std::unique_ptr<ComponentInfo> component(record.Convert());
        }
        if (eof || file.CurOffset() <= before) break;
    }
    plat::HostLog().Clear();
    return 0;
}
