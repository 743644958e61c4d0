// The extended package and flash texts of a COM set-up (ImportExtendedXML,
// as a recalled set-up hands them to the framework), on a Peng-Robinson
// package of propane and n-butane whose property manager carries a scripted
// extension handler; the set-up's texts are then read back, its extension
// variables shown and the set-up written again.
//
// The input: a byte of switches (1 a package extension, 2 a flash
// extension, 4 and 8 their presence queries fail, 16 and 32 their
// information queries fail), a byte of setup-file counts (low half the
// package's, high half the flash's), then texts split at zero bytes: the
// extended package text, the extended flash text, and the package's and
// the flash's name, description and setup description.
#include <string>
#include <vector>

#include "FuzzHost.h"
#include "calvex/ExtensionHandler.h"
#include "calvex/PropertyManager.h"
#include "fluidpackage/COMFPackSetup.h"
#include "oswin/WinTypes.h"

namespace {

std::vector<std::string> SplitAtZero(const std::string& bytes) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t cut = bytes.find('\0', start);
        parts.push_back(bytes.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::TestHost& host = fuzz::Host();
    static calvex::TestExtension* extension = nullptr;
    static COMFPackSetup* setup = [&host]() -> COMFPackSetup* {
        host.RunScriptText(
            "build FluidPackageManager fpm\nsend fpm \"add\"\nobj fp = fpm QnFluidPackage.200.0\n"
            "send fp \"AddId 3\"\nsend fp \"AddId 5\"\nobj setup = fp COMFPackSetup.100\n"
            "settext setup Name.204 \"Peng-Robinson\"\nsettext setup Name.205 \"Peng-Robinson\"\n",
            "fuzz_extended_text");
        auto* made = dynamic_cast<COMFPackSetup*>(host.Alias("setup"));
        auto* manager = made ? static_cast<calvex::PropertyManager*>(made->GetCOMPropertyManager()) : nullptr;
        if (manager) {
            extension = new calvex::TestExtension;
            manager->SetExtensionHandler(extension);
        }
        return made;
    }();
    if (setup && extension) {
        const unsigned switches = size > 0 ? data[0] : 0;
        const unsigned files = size > 1 ? data[1] : 0;
        const std::vector<std::string> parts = SplitAtZero(size > 2 ? fuzz::Bytes(data + 2, size - 2) : std::string());
        const auto part = [&parts](size_t k) { return k < parts.size() ? Text(parts[k]) : Text(); };
        extension->property = {(switches & 1u) != 0, part(2), part(3), static_cast<LONG>(files & 15u), part(4)};
        extension->flash = {(switches & 2u) != 0, part(5), part(6), static_cast<LONG>(files >> 4), part(7)};
        extension->failures.clear();
        if (switches & 4u) extension->failures["HasPropertyExtension"] = E_FAIL;
        if (switches & 8u) extension->failures["HasFlashExtension"] = E_FAIL;
        if (switches & 16u) extension->failures["GetPropertyExtensionInfo"] = E_FAIL;
        if (switches & 32u) extension->failures["GetFlashExtensionInfo"] = E_FAIL;

        (void)setup->ImportExtendedXML(part(0), part(1));
        (void)setup->GetEPPtext();
        (void)setup->GetEFPtext();
        for (int number = 223; number <= 228; ++number) {
            VarDescription vd;
            vd.name = "Name";
            vd.SetOffset(0, number);
            (void)setup->TextValue(vd);
        }
        BinaryFile again("", "again", BinaryFile::Tagged);
        if (again.OpenInMemory()) (void)setup->StoreClassData(again);
    }
    fuzz::EndInput();
    return 0;
}
