// The host configuration file ("key=value" lines) read into the
// configuration, then the change handlers told of it as the host tells them
// after a change; the configuration is emptied again after each input.
#include <fstream>
#include <string>

#include "FuzzHost.h"
#include "nexum/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    const std::string path = host.WorkDir() + "fuzz.cfg";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << fuzz::Bytes(data, size);
    if (plat::LoadConfigFile(path)) plat::NotifyConfigChanged();
    plat::ResetConfig();
    plat::NotifyConfigChanged();
    fuzz::EndInput();
    return 0;
}
