// The case record of a material stream (the first byte picks the version,
// 1 to the one the library writes), read as the case file reads it, fixed
// up, and written again. The
// stream manager made here gives a stream of a first-version record a list
// to join at its fix-up; the manager's own record, the reference to its
// list, is read only inside a case and is fuzzed with the whole case file.
#include "FuzzHost.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "streams/QuarnStream.h"
#include "streams/StreamManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    if (size >= 1) {
        const int version = data[0] % QuarnStreamObject->version + 1;
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            StreamManager manager(nullptr, StreamManagerObject);
            ObjectInstanceInfo info;
            info.type = QuarnStreamObject;
            info.name = "Fuzzed";
            QuarnStream stream(info);
            if (stream.RecallClassData(file, version)) {
                (void)stream.RecallFixUp();
                BinaryFile again("", "again", BinaryFile::Tagged);
                if (again.OpenInMemory()) (void)stream.StoreClassData(again);
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
