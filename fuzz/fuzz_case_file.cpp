// A case file opened as the host opens one: the object table, every level of
// every object read, references checked, fix-ups run; then the case closed.
#include <cstdio>

#include "FuzzHost.h"
#include "nexum/CaseFile.h"
#include "nexum/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    {
        BinaryFile file("", "fuzz.case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data, size)) {
            Document doc;
            (void)plat::CaseFile::Load(doc, file);
            plat::DeleteMarkedObjects();
            doc.Close();
        }
    }
    fuzz::EndInput();
    return 0;
}
