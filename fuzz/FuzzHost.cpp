#include "FuzzHost.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "nexum/Messages.h"
#include "nexum/Viewable.h"

namespace fuzz {

plat::TestHost& Host() {
    static plat::TestHost* host = [] {
        auto* h = new plat::TestHost();
        if (!h->Start()) {
            std::fprintf(stderr, "fuzz: the test host did not start\n%s", h->Output().c_str());
            std::abort();
        }
        // Stopped at exit so the temporary directories go.
        std::atexit([] { Host().Stop(); });
        return h;
    }();
    return *host;
}

std::string Bytes(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::string WriteExe(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = Host().ExeDir() + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

bool CopyToExe(const std::string& from, const std::string& name) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "fuzz: cannot read %s\n", from.c_str());
        return false;
    }
    std::ofstream out(Host().ExeDir() + name, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return static_cast<bool>(out);
}

bool OpenMemory(BinaryFile& file, const uint8_t* data, size_t size) {
    return file.OpenInMemory(Bytes(data, size));
}

void EndInput() {
    plat::DeleteMarkedObjects();
    plat::HostLog().Clear();
}

}  // namespace fuzz
