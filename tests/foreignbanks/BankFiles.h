// Helpers of the foreign databank tests: whole-file reads and writes, a
// component database manager that records what a foreign record asks of it,
// and the writer of the older simulator's user bank.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentStore.h"
#include "support/ForeignBankSupport.h"

namespace banks {

inline const std::string kData = std::string(PHASELIB_TEST_DATA) + "/";

using testsupport::ReadBytes;
using testsupport::WriteBytes;

using RecordingManager = testsupport::RecordingManager<40000>;

// The older simulator's user bank as the library writes it: both files begin
// with the 32-bit header -10003; each component adds a 28-byte entry to the
// index ("pureuser.idx") and a 240-byte record to the data file
// ("pureuser.dat"), both cut from the record the library's converter builds.
class UDromiBankWriter {
public:
    UDromiBankWriter() {
        Header(index);
        Header(data);
    }
    // Appends component c under the number given.
    void Add(ComponentInfo& c, int16_t number, int16_t menuPosition = 7) {
        unsigned char* r = c.QuarnToDromiComponentConverter()->bytes;
        std::memcpy(r + 46, &number, 2);
        const int16_t menu = number < 3501 ? menuPosition : static_cast<int16_t>(-32767);
        Cut(index, r, 0, 20);
        Cut(index, r, 24, 4);
        index.append(reinterpret_cast<const char*>(&menu), 2);
        index.append(reinterpret_cast<const char*>(&number), 2);
        Cut(data, r, 32, 13);
        data += ' ';
        Cut(data, r, 46, 4);
        Cut(data, r, 52, 60);
        Cut(data, r, 112, 56);
        Cut(data, r, 168, 48);
        Cut(data, r, 216, 12);
        Cut(data, r, 254, 20);
        Cut(data, r, 228, 12);
        Cut(data, r, 240, 14);
    }
    std::string index;
    std::string data;

private:
    static void Header(std::string& s) {
        const int32_t header = -10003;
        s.append(reinterpret_cast<const char*>(&header), 4);
    }
    static void Cut(std::string& s, const unsigned char* r, size_t from, size_t n) {
        s.append(reinterpret_cast<const char*>(r + from), n);
    }
};

}  // namespace banks
