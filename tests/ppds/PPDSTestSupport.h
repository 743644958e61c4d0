// Shared pieces of the PPDS tests: fixture paths, whole-file reads, a
// temporary folder with copies of the fixtures, and a component database
// manager that makes plain components.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "components/ComponentInfo.h"
#include "databases/ForeignComponent.h"

namespace ppdstest {

inline std::string DataDir() {
    return std::string(PHASELIB_TEST_DATA) + "/";
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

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

// The component database manager as far as a foreign record uses it.
class RecordingManager : public plat::ForeignComponentManager {
public:
    RecordingManager() { m_previous = plat::SetForeignComponentManager(this); }
    ~RecordingManager() { plat::SetForeignComponentManager(m_previous); }
    ComponentInfo* GetNewHypoWithBaseName(const Text& baseName) override {
        baseNames.push_back(baseName.str());
        auto* c = new ComponentInfo(nullptr, Text());
        c->SetToEmpty();
        c->IdPut(30000 + static_cast<long>(baseNames.size()));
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

}  // namespace ppdstest
