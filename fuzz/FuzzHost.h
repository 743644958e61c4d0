// What every harness shares: one test host started once per process (tables,
// a fresh "Executable" directory, the library started, an open case), and
// helpers that put the fuzzer's bytes where a reader expects them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "TestHost.h"
#include "nexum/BinaryFile.h"

namespace fuzz {

// The host, started on first use. The fuzzer's process never stops it: the
// temporary directories are removed by the host's own clean-up at exit.
plat::TestHost& Host();

// Bytes as a string.
std::string Bytes(const uint8_t* data, size_t size);

// Writes the bytes to a file of the host's "Executable" directory and returns
// its full path.
std::string WriteExe(const std::string& name, const uint8_t* data, size_t size);

// Copies a file into the host's "Executable" directory under a name.
bool CopyToExe(const std::string& from, const std::string& name);

// Opens an in-memory binary file holding the bytes.
bool OpenMemory(BinaryFile& file, const uint8_t* data, size_t size);

// Ends one input: deletes what the host marked, and clears the host log so
// that it does not grow over millions of inputs.
void EndInput();

}  // namespace fuzz
