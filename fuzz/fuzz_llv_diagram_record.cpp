// The record of an LLV ternary diagram at saturation temperature: its scan
// settings and tie-line tables, read into a diagram and written again.
#include "FuzzHost.h"
#include "diagrams/LLVTernaryTsatDiagram.h"
#include "nexum/BinaryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    {
        BinaryFile file("", "record", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data, size)) {
            TernaryLLVTsatDiagram diagram(static_cast<unsigned char>(0));
            if (diagram.RecallClassData(file)) {
                BinaryFile again("", "again", BinaryFile::Tagged);
                if (again.OpenInMemory()) (void)diagram.StoreClassData(again);
            }
        }
    }
    fuzz::EndInput();
    return 0;
}
