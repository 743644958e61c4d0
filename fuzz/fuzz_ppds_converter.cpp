// libFuzzer harness of the PPDS databank converter's inputs. The first two
// input bytes split the rest into "fpcbank.dat", "fmpbank.dat" and
// "casn.cmp", written to a fresh folder; the binary bank, the cross-reference
// and the group table are built from them, every record is evaluated, and
// the user bank and the equation table bank are written.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "databases/PPDSConverter.h"
#include "databases/PPDSEvaluation.h"
#include "nexum/Messages.h"

namespace {

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const size_t a = rest.size() * data[0] / 255;
    const size_t b = a + (rest.size() - a) * data[1] / 255;
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("fuzz_ppds_converter_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    Write(dir / "fpcbank.dat", rest.substr(0, a));
    Write(dir / "fmpbank.dat", rest.substr(a, b - a));
    Write(dir / "casn.cmp", rest.substr(b));

    plat::PPDSConverter conv(dir.string());
    (void)conv.BuildBinaryBank();
    if (conv.BuildCrossReference() && conv.LoadCrossReference()) {
        conv.LoadGroupTable();
        for (int i = 0; i < static_cast<int>(conv.IndexTable().size()); ++i) {
            PPDSBankRecord record;
            if (!conv.LoadRecord(i, record)) continue;
            for (int code = 31; code <= 40; ++code)
                for (double T : {1.0, 150.0, 300.0, 1e4}) (void)plat::PPDSPropertyValue(code, T, record);
        }
        (void)conv.MergeUserBank();
        (void)conv.BuildTableBank();
    }
    std::filesystem::remove_all(dir, ec);
    plat::HostLog().Clear();
    return 0;
}
