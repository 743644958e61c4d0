// The case record of a property table (the first byte picks the version, 1
// to the one the library writes, and with its high bit a case of a build
// before versioned records)
// and of the legacy container of old cases, read as the case file reads
// them, fixed up, and the table written again.
#include "FuzzHost.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/Document.h"
#include "streams/PropertyViewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const int version = (data[0] & 0x7F) % PropViewTableObject->version + 1;
        const uint32_t saved = savedCaseBuildNumber;
        savedCaseBuildNumber = (data[0] & 0x80) ? 3000 : saved;
        {
            BinaryFile file("", "case", BinaryFile::Tagged);
            if (fuzz::OpenMemory(file, data + 1, size - 1)) {
                ObjectInstanceInfo info;
                info.type = PropViewTableObject;
                info.name = "Fuzzed";
                PropViewerTable table(info);
                if (table.RecallClassData(file, version)) {
                    (void)table.RecallFixUp(version);
                    BinaryFile again("", "again", BinaryFile::Tagged);
                    if (again.OpenInMemory()) (void)table.StoreClassData(again);
                }
            }
        }
        {
            BinaryFile file("", "case", BinaryFile::Tagged);
            if (fuzz::OpenMemory(file, data + 1, size - 1)) {
                ObjectInstanceInfo info;
                info.type = PropertyViewerObject;
                info.name = "Container";
                PropertyViewer viewer(info);
                (void)viewer.RecallClassData(file);
            }
        }
        savedCaseBuildNumber = saved;
    }
    fuzz::EndInput();
    return 0;
}
