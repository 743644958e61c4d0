// The case records of a fluid package and of its COM set-up, each in every
// version from 1 to the one the library writes (the first byte picks the
// record and its version, RecordChoice.h), read as the case file reads them
// and written again.
#include "FuzzHost.h"
#include "RecordChoice.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "host/Module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Host();
    static FluidPackageManager* fpm = new FluidPackageManager(nullptr, QnFluidPackageManagerObject);
    if (size >= 1) {
        const fuzz::RecordPick pick = fuzz::PickRecord(data[0], fuzz::PackageRecordVersions());
        BinaryFile file("", "case", BinaryFile::Tagged);
        if (fuzz::OpenMemory(file, data + 1, size - 1)) {
            ObjectInstanceInfo info;
            info.type = QnFluidPackageObject;
            info.owner = fpm;
            info.name = "Fuzzed";
            auto* package = new FluidPackage(info);
            fpm->AddFluidPackage(package);
            if (pick.record == 0) {
                if (package->RecallClassData(file, pick.version)) {
                    BinaryFile again("", "again", BinaryFile::Tagged);
                    if (again.OpenInMemory()) (void)package->StoreClassData(again);
                }
            } else {
                ObjectInstanceInfo setupInfo;
                setupInfo.type = COMFPackSetupObject;
                setupInfo.owner = package;
                setupInfo.name = "setup";
                COMFPackSetup setup(setupInfo);
                if (setup.RecallClassData(file, pick.version)) {
                    BinaryFile again("", "again", BinaryFile::Tagged);
                    if (again.OpenInMemory()) (void)setup.StoreClassData(again);
                }
            }
            // Whatever the record held, the package goes with its manager's deletion.
            fpm->DeleteFluidPackage(package->GetName());
            if (fpm->GetNumberOfFluidPackages() > 0) fpm->DeleteFluidPackage(fpm->GetFluidPackageByIndex(0)->GetName());
        }
    }
    fuzz::EndInput();
    return 0;
}
