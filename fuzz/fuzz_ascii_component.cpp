// The ASCII component file (user database records "COMPONENT_7dj28sz"):
// records read one after another as the database manager indexes them.
#include "FuzzHost.h"
#include "components/ComponentAscii.h"
#include "components/ComponentInfo.h"
#include "databases/QnTokenFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteExe("fuzz_components.txt", data, size);
    {
        QnTokenFile file{Text(path)};
        if (file.Open(false)) {
            ComponentInfo record(nullptr, Text());
            record.SetPrivateRecord(true);
            for (int n = 0; n < 32; ++n) {
                if (file.Tokens().Peek().kind == Token::EndOfFile) break;
                if (!plat::ReadComponentAscii(record, file, 1)) break;
            }
            file.Close();
        }
    }
    fuzz::EndInput();
    return 0;
}
