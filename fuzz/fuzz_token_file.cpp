// The ASCII token file: tokens, exact reals and the bit-pattern words after
// them, read from whatever bytes the file holds.
#include "FuzzHost.h"
#include "databases/QnTokenFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteExe("fuzz_tokens.txt", data, size);
    QnTokenFile file{Text(path)};
    if (file.Open(false)) {
        file.SetExactReals(size > 0 && (data[0] & 1));
        for (int n = 0; n < 4096; ++n) {
            const Token& t = file.Tokens().Peek();
            if (t.kind == Token::EndOfFile) break;
            double v = 0.0;
            if (t.kind == Token::Number) {
                if (!file.ReadReal(v)) file.Tokens().Next();
            } else {
                file.Tokens().Next();
            }
        }
        file.Close();
    }
    fuzz::EndInput();
    return 0;
}
