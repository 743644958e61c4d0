// Helpers of the foreign databank tests: whole-file reads and writes, a
// component database manager that records what a foreign record asks of it,
// and the writer of the older simulator's user bank.
#pragma once
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "components/ComponentStore.h"
#include "databases/ForeignComponent.h"

namespace banks {

inline const std::string kData = std::string(PHASELIB_TEST_DATA) + "/";

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The component database manager as far as a foreign record uses it.
class RecordingManager : public plat::ForeignComponentManager {
public:
    RecordingManager() { m_previous = plat::SetForeignComponentManager(this); }
    ~RecordingManager() { plat::SetForeignComponentManager(m_previous); }
    RecordingManager(const RecordingManager&) = delete;
    RecordingManager& operator=(const RecordingManager&) = delete;
    ComponentInfo* GetNewHypoWithBaseName(const Text& baseName) override {
        baseNames.push_back(baseName.str());
        auto* c = new ComponentInfo(nullptr, Text());
        c->SetToEmpty();
        c->IdPut(40000 + static_cast<long>(baseNames.size()));
        c->NamePut(0, baseName);
        return c;
    }
    void MarkEdited(ComponentInfo*) override { ++edited; }
    bool FinishComponent(ComponentInfo*, int what) override {
        finished.push_back(what);
        return true;
    }
    std::vector<std::string> baseNames;
    std::vector<int> finished;
    int edited = 0;

private:
    plat::ForeignComponentManager* m_previous = nullptr;
};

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
