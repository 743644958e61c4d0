// A package file and its companions, imported into a new fluid package as
// the manager's "ImportXML" does: the input is split at the first two zero
// bytes into the package document, the property manager's text and the
// compound collection's text, which the companion lines of a document name
// as "fPM.XML" and "fCC.XML".
#include <fstream>
#include <string>

#include "FuzzHost.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static FluidPackageManager* fpm = new FluidPackageManager(nullptr, QnFluidPackageManagerObject);
    const std::string bytes = fuzz::Bytes(data, size);
    const size_t a = bytes.find('\0');
    const size_t b = a == std::string::npos ? std::string::npos : bytes.find('\0', a + 1);
    const std::string document = bytes.substr(0, a);
    const std::string pm = a == std::string::npos ? std::string() : bytes.substr(a + 1, b == std::string::npos ? b : b - a - 1);
    const std::string cc = b == std::string::npos ? std::string() : bytes.substr(b + 1);
    const std::string dir = host.WorkDir() + "/";
    std::ofstream(dir + "f.ctf", std::ios::binary | std::ios::trunc) << document;
    std::ofstream(dir + "fPM.xml", std::ios::binary | std::ios::trunc) << pm;
    std::ofstream(dir + "fCC.xml", std::ios::binary | std::ios::trunc) << cc;
    if (FluidPackage* package = fpm->CreateFluidPackage()) {
        (void)package->ImportXML(Text(dir + "f.ctf"));
        fpm->DeleteFluidPackage(package->GetName());
    }
    fuzz::EndInput();
    return 0;
}
