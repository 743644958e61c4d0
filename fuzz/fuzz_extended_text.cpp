// The extended package and flash texts of a COM set-up (ImportExtendedXML,
// as a recalled set-up hands them to the framework), split at the first zero
// byte, on a Peng-Robinson package of propane and n-butane; the set-up is
// then written again.
#include <string>

#include "FuzzHost.h"
#include "fluidpackage/COMFPackSetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static COMFPackSetup* setup = [&host]() -> COMFPackSetup* {
        host.RunScriptText(
            "build FluidPackageManager fpm\nsend fpm \"add\"\nobj fp = fpm QnFluidPackage.200.0\n"
            "send fp \"AddId 3\"\nsend fp \"AddId 5\"\nobj setup = fp COMFPackSetup.100\n"
            "settext setup Name.204 \"Peng-Robinson\"\nsettext setup Name.205 \"Peng-Robinson\"\n",
            "fuzz_extended_text");
        return dynamic_cast<COMFPackSetup*>(host.Alias("setup"));
    }();
    if (setup) {
        const std::string bytes = fuzz::Bytes(data, size);
        const size_t cut = bytes.find('\0');
        const std::string pkg = bytes.substr(0, cut);
        const std::string flash = cut == std::string::npos ? std::string() : bytes.substr(cut + 1);
        (void)setup->ImportExtendedXML(Text(pkg), Text(flash));
        BinaryFile again("", "again", BinaryFile::Tagged);
        if (again.OpenInMemory()) (void)setup->StoreClassData(again);
    }
    fuzz::EndInput();
    return 0;
}
