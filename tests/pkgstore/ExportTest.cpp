// A fluid package leaving the library: the flowsheet host's script and its
// files, and the older simulator's user component database.
#include <cstdint>
#include <cstring>
#include <fstream>

#include "PackageStoreCase.h"
#include "bramcore/GetCOMCALVEXDir.h"
#include "calvex_api/BasicCompound.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentManager.h"
#include "fluidpackage/FPExporter.h"
#include "oswin/ComObject.h"
#include "oswin/ComRegistry.h"
#include "oswin/Paths.h"
#include "support/FileBytes.h"

using testsupport::ReadBytes;

namespace {

int16_t Le16(const std::string& s, size_t at) {
    return static_cast<int16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}

int32_t Le32(const std::string& s, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// What the fake flowsheet host saw: the script path it was asked to play,
// whether the package files were there at that moment, the script's text.
struct Played {
    LONG build = 5000;
    bool older = false;
    std::string path;
    bool filesThere = false;
    std::string script;
    int silentCalls = 0;
};
Played g_played;

// Whether a file exists, its name compared without regard to case.
bool FileThere(const std::string& directory, const char* name) {
    return !plat::ResolveExisting(plat::NativePath(directory + "\\" + name)).empty();
}

bool ExportFilesThere(const std::string& directory) {
    for (const char* name : {"quarnFP.scp", "quarnFP.ctf", "quarnFPCC.xml", "quarnFPPM.xml"})
        if (!FileThere(directory, name)) return false;
    return true;
}

template <class Script>
class FakeFlowsheetHost : public plat::ComObject<FakeFlowsheetHost<Script>, ITarvoApplication, Script> {
public:
    HRESULT get_BuildNumber(LONG* build) override {
        *build = g_played.build;
        return S_OK;
    }
    HRESULT put_Silent(VARIANT_BOOL on) override {
        g_played.silentCalls += on == VARIANT_TRUE ? 1 : 0;
        return S_OK;
    }
    HRESULT PlayScript(BSTR path) override {
        g_played.path = plat::FromBstr(path).str();
        const std::string native = plat::NativePath(g_played.path);
        g_played.script = ReadBytes(native);
        g_played.filesThere = ExportFilesThere(g_played.path.substr(0, g_played.path.rfind("\\quarnFP.scp")));
        return S_OK;
    }
};

std::string ModelsPath() {
    char buffer[2048] = {};
    return GetCOMCALVEXDir("ModelsPath", buffer, sizeof buffer) == 1 ? std::string(buffer) : std::string();
}

class ExportTest : public PackageStoreCase {
protected:
    void TearDown() override {
        plat::ComRegistry::Unregister(CLSID_TarvoApplication);
        PackageStoreCase::TearDown();
    }
    // The package files the automatic export leaves in the models directory.
    static void PutPackageFiles() {
        const std::string dir = FPExporter::ExportDirectory(Text(ModelsPath())).str();
        for (const char* name : {"quarnFP.ctf", "quarnFPCC.xml", "quarnFPPM.xml", "quarnFPEP.xml", "quarnFPEF.xml"})
            std::ofstream(plat::NativePath(dir + "\\" + name)) << "x";
    }
    static bool AnyExportFileLeft() {
        const std::string dir = FPExporter::ExportDirectory(Text(ModelsPath())).str();
        for (const char* name :
             {"quarnFP.scp", "quarnFP.ctf", "quarnFPCC.xml", "quarnFPPM.xml", "quarnFPEP.xml", "quarnFPEF.xml"})
            if (FileThere(dir, name)) return true;
        return false;
    }
};

}  // namespace

TEST_F(ExportTest, ScriptPathsDoubleEveryBackslash) {
    const Text dir = FPExporter::ExportDirectory(Text("C:\\A\\B"));
    EXPECT_EQ(dir, "C:\\\\A\\\\B");
    EXPECT_EQ(FPExporter::ScriptPath(dir), "C:\\\\A\\\\B\\quarnFP.scp");
    const std::vector<std::string> lines = FPExporter::ScriptLines(dir);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "FileNamePrompt Yes \"C:\\\\A\\\\B\\\\quarnFP.ctf\"");
    EXPECT_EQ(lines[3], "Specify \"FluidPkgMgr.300\" \":PageNumber.0\"  1.000000000000e+000");
    // A path without a backslash still ends in two.
    EXPECT_EQ(FPExporter::ExportDirectory(Text("models")), "models\\\\");
}

TEST_F(ExportTest, WithoutAFlowsheetHostTheExportFailsAndCleansUp) {
    PutPackageFiles();
    FPExporter exporter;
    EXPECT_FALSE(exporter.Run());
    EXPECT_FALSE(AnyExportFileLeft());
}

TEST_F(ExportTest, TheFlowsheetHostPlaysTheScriptWhileTheFilesAreThere) {
    for (bool older : {false, true}) {
        g_played = Played();
        g_played.older = older;
        if (older)
            plat::ComRegistry::Register(CLSID_TarvoApplication, []() -> IUnknown* {
                return static_cast<ITarvoApplication*>(new FakeFlowsheetHost<ITarvoScriptOld>);
            });
        else
            plat::ComRegistry::Register(CLSID_TarvoApplication, []() -> IUnknown* {
                return static_cast<ITarvoApplication*>(new FakeFlowsheetHost<ITarvoScript>);
            });
        PutPackageFiles();
        FPExporter exporter;
        EXPECT_TRUE(exporter.Run()) << older;
        const Text dir = FPExporter::ExportDirectory(Text(ModelsPath()));
        EXPECT_EQ(g_played.path, FPExporter::ScriptPath(dir).str());
        EXPECT_TRUE(g_played.filesThere);
        EXPECT_EQ(g_played.silentCalls, 1);
        std::string expected;
        for (const std::string& line : FPExporter::ScriptLines(dir)) expected += line + "\n";
        EXPECT_EQ(g_played.script, expected);
        EXPECT_FALSE(AnyExportFileLeft());
    }
    // A build before 4800 is refused and names its number.
    g_played = Played();
    g_played.build = 4799;
    PutPackageFiles();
    plat::HostLog().Clear();
    FPExporter exporter;
    EXPECT_FALSE(exporter.Run());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"BuildNotExportError"}));
    EXPECT_TRUE(g_played.path.empty());
    EXPECT_FALSE(AnyExportFileLeft());
}

TEST_F(ExportTest, UserComponentDatabaseNumbersAndRecords) {
    FluidPackageManager* fpm = BuildManager();
    FluidPackage* empty = fpm->CreateFluidPackage();
    plat::HostLog().Clear();
    EXPECT_FALSE(empty->WriteDromiDataBase());
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"NoComponentsExportError"}));

    FluidPackage* fp = BuildPackage(fpm);
    ASSERT_NE(fp, nullptr);
    // Ids of the older simulator's own range, of the user range and beyond.
    // The package's components read their ids from their compounds.
    ComponentManager* cm = fp->GetComponentManager();
    const long ids[3] = {12, 5000, 10001};
    for (int i = 0; i < 3; ++i) {
        IBasicCompound* compound = nullptr;
        ASSERT_EQ(fp->GetCOMSetup()->Component(i, &compound), S_OK);
        ICompoundIdentitySetup* identity = nullptr;
        ASSERT_EQ(compound->QueryInterface(ICompoundIdentitySetup::iid, reinterpret_cast<void**>(&identity)), S_OK);
        EXPECT_EQ(identity->put_MerovanceID(ids[i]), S_OK);
        identity->Release();
        compound->Release();
        EXPECT_EQ(cm->Comp(i)->IdGet(), ids[i]);
    }
    cm->Comp(0)->PutDromiMenuPosition(77);
    ASSERT_TRUE(fp->WriteDromiDataBase());
    const std::string idx = ReadBytes(host.ExeDir() + "/pureuser.idx");
    const std::string dat = ReadBytes(host.ExeDir() + "/pureuser.dat");
    ASSERT_EQ(idx.size(), 4u + 3u * 28u);
    ASSERT_EQ(dat.size(), 4u + 3u * 240u);
    EXPECT_EQ(Le32(idx, 0), -10003);
    EXPECT_EQ(Le32(dat, 0), -10003);
    const int numbers[3] = {12, 3501, 3502};
    const int menu[3] = {77, -32767, -32767};
    for (int i = 0; i < 3; ++i) {
        const size_t r = 4 + 28 * static_cast<size_t>(i), d = 4 + 240 * static_cast<size_t>(i);
        EXPECT_EQ(Le16(idx, r + 26), numbers[i]) << i;
        EXPECT_EQ(Le16(idx, r + 24), menu[i]) << i;
        EXPECT_EQ(Le16(dat, d + 14), numbers[i]) << i;
        EXPECT_EQ(dat[d + 13], ' ') << i;
    }
    EXPECT_EQ(idx.substr(4, 7), "Methane") << "the index record opens with the name";
}

// The package's command: the set-up writes the package files into the models
// directory, the flowsheet host plays its script while they are there, and
// the files are gone afterwards; without a host the command reports failure
// and leaves nothing behind.
TEST_F(ExportTest, ExportCommandHandsThePackageFilesToTheFlowsheetHost) {
    FluidPackage* fp = BuildPackage(BuildManager());
    ASSERT_NE(fp, nullptr);
    plat::HostLog().Clear();
    EXPECT_TRUE(fp->Message("ExportFPToTARVO"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"ExportFluidPackageFailed"}));
    EXPECT_FALSE(AnyExportFileLeft());

    g_played = Played();
    plat::ComRegistry::Register(CLSID_TarvoApplication, []() -> IUnknown* {
        return static_cast<ITarvoApplication*>(new FakeFlowsheetHost<ITarvoScript>);
    });
    plat::HostLog().Clear();
    EXPECT_TRUE(fp->Message("ExportFPToTARVO"));
    EXPECT_TRUE(plat::HostLog().ExpectErrors({"ExportFluidPackageSuccess"}));
    EXPECT_EQ(g_played.path, FPExporter::ScriptPath(FPExporter::ExportDirectory(Text(ModelsPath()))).str());
    EXPECT_TRUE(g_played.filesThere);
    EXPECT_FALSE(AnyExportFileLeft());
}
