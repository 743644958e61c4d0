// Shared pieces of the PPDS tests: fixture paths, whole-file reads, a
// temporary folder with copies of the fixtures, and a component database
// manager that makes plain components.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ForeignBankSupport.h"

namespace ppdstest {

inline std::string DataDir() {
    return std::string(PHASELIB_TEST_DATA) + "/";
}

using testsupport::ReadBytes;
using testsupport::WriteBytes;

// A number of the bank files' byte layout at byte offset at (the files are
// little-endian, as the machines the tests run on).
template <class T>
T ReadAt(const std::string& s, size_t at) {
    T v;
    std::memcpy(&v, s.data() + at, sizeof v);
    return v;
}
inline int16_t I16(const std::string& s, size_t at) { return ReadAt<int16_t>(s, at); }
inline int32_t I32(const std::string& s, size_t at) { return ReadAt<int32_t>(s, at); }
inline float F32(const std::string& s, size_t at) { return ReadAt<float>(s, at); }
inline double F64(const std::string& s, size_t at) { return ReadAt<double>(s, at); }

// A fresh folder under the system's temporary directory, removed at the end.
class TempDir {
public:
    TempDir() {
        static int serial = 0;
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::temp_directory_path() /
                 ("ppds_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + "_" +
                  (info ? std::string(info->name()) : std::string("x")));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string Path() const { return m_path.string() + "/"; }
    std::string operator/(const std::string& name) const { return Path() + name; }
    // Copies fixture files into the folder.
    void Copy(std::initializer_list<const char*> names) const {
        for (const char* n : names) std::filesystem::copy_file(DataDir() + n, Path() + n);
    }

private:
    std::filesystem::path m_path;
};

using RecordingManager = testsupport::RecordingManager<30000>;

}  // namespace ppdstest
