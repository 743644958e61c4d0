// A fluid package leaves the library: to the flowsheet host through a
// command script, and into the older simulator's user component database.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bramcore/GetCOMCALVEXDir.h"
#include "components/ComponentInfo.h"
#include "components/ComponentList.h"
#include "components/ComponentStore.h"
#include "databases/ComponentManager.h"
#include "databases/IPInfo.h"
#include "databases/IPLists.h"
#include "databases/IPManager.h"
#include "fluidpackage/FPExporter.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/COMPropertyMaps.h"
#include "nexum/FileName.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"
#include "oswin/Bstr.h"
#include "oswin/Paths.h"

namespace {

constexpr const char* kExportFiles[] = {"quarnFP.scp",   "quarnFP.ctf",   "quarnFPCC.xml",
                                        "quarnFPPM.xml", "quarnFPEP.xml", "quarnFPEF.xml"};

// Header of both user database files.
constexpr int32_t kDromiHeader = -10003;
// Component numbers the older simulator keeps for its own components.
constexpr long kLastOwnNumber = 4000;
constexpr long kFirstUserNumber = 3501;

template <class I>
void ReleaseSlot(I*& slot) {
    if (slot) slot->Release();
    slot = nullptr;
}

void PutLE16(unsigned char* at, long v) {
    const uint16_t u = static_cast<uint16_t>(v & 0xFFFF);
    at[0] = static_cast<unsigned char>(u & 0xFF);
    at[1] = static_cast<unsigned char>(u >> 8);
}

}  // namespace

// ---------------------------------------------------------------------------
// Flowsheet host

FPExporter::~FPExporter() {
    ReleaseSlot(m_script);
    ReleaseSlot(m_application);
}

Text FPExporter::ExportDirectory(const Text& modelsPath) {
    // The pieces between backslashes, joined by two backslashes; the first
    // piece is always followed by two.
    const std::string s = modelsPath.str();
    const size_t cut = s.find('\\');
    std::string out = s.substr(0, cut) + "\\\\";
    if (cut == std::string::npos) return Text(out);
    for (size_t from = cut + 1;;) {
        const size_t next = s.find('\\', from);
        out += s.substr(from, next == std::string::npos ? std::string::npos : next - from);
        if (next == std::string::npos) break;
        out += "\\\\";
        from = next + 1;
    }
    return Text(out);
}

Text FPExporter::ScriptPath(const Text& directory) {
    return directory + "\\quarnFP.scp";
}

std::vector<std::string> FPExporter::ScriptLines(const Text& directory) {
    const std::string package = directory.str() + "\\\\quarnFP.ctf";
    return {
        "Description Imports a Fluid Package from Plenars",
        "Message \"/\" \"CreateDocument\"",
        "AttachObject \"FluidPkgMgr.300\" \":ComponentList.210\" \"FluidPkgMgr.300/ComponentList.200(Master "
        "Component List)\" NoCreate",
        "Specify \"FluidPkgMgr.300\" \":PageNumber.0\"  1.000000000000e+000",
        "SpecifyText \"FluidPkgMgr.300\" \":Selection.302\" \"\"",
        "Message \"FluidPkgMgr.300\" \"AddFluidPkg\"",
        "Specify \"FluidPkgMgr.300/CompList.300(Basis-1)\" \":PageNumber.0\"  9.000000000000e+000",
        "Specify \"FluidPkgMgr.300/CompList.300(Basis-1)\" \":Boolean.333\"  1.000000000000e+000",
        "Message \"FluidPkgMgr.300/CompList.300(Basis-1)/ComPropPkgEditor.300\" \"ImportXML\"",
        "FileNamePrompt Yes \"" + package + "\"",
        "Message \"FlowSht.1\" \"EnterBuild\"",
    };
}

void FPExporter::DeleteExportFiles() {
    for (const char* name : kExportFiles) {
        const FileName file(m_directory + "\\" + name);
        if (file.ExistsOnDisk()) (void)file.DeleteOnDisk();
    }
}

bool FPExporter::Run() {
    char buffer[2048] = {};
    if (GetCOMCALVEXDir("ModelsPath", buffer, sizeof buffer) != 1) buffer[0] = '\0';
    m_directory = ExportDirectory(Text(buffer));
    const Text scriptPath = ScriptPath(m_directory);

    // The script, written before the host is started.
    {
        const std::string native = plat::NativePath(scriptPath.str());
        std::FILE* f = std::fopen(native.c_str(), "w");
        if (!f) {
            DeleteExportFiles();
            return false;
        }
        bool written = true;
        for (const std::string& line : ScriptLines(m_directory))
            written = std::fputs(line.c_str(), f) >= 0 && std::fputc('\n', f) != EOF && written;
        written = std::fclose(f) == 0 && written;
        if (!written) {
            DeleteExportFiles();
            return false;
        }
    }

    BSTR path = plat::ToBstr(scriptPath);
    bool ok = false;
    IDispatch* made = nullptr;
    if (CreateCOMObjectOnMainThread(CLSID_TarvoApplication, &made) == S_OK && made) {
        ok = made->QueryInterface(ITarvoApplication::iid, reinterpret_cast<void**>(&m_application)) == S_OK &&
             m_application;
        made->Release();
    }
    LONG build = 0;
    if (ok) ok = m_application->get_BuildNumber(&build) == S_OK;
    if (ok && build < kFirstBuild) {
        ErrorMsg("BuildNotExportError", static_cast<long>(build));
        ok = false;
    }
    if (ok) {
        // The newer script interface, else the older one: both take the same calls.
        ITarvoScript* newer = nullptr;
        ITarvoScriptOld* older = nullptr;
        if (m_application->QueryInterface(ITarvoScript::iid, reinterpret_cast<void**>(&newer)) == S_OK && newer) {
            m_script = newer;
            ok = newer->put_Silent(VARIANT_TRUE) == S_OK && newer->PlayScript(path) == S_OK;
        } else if (m_application->QueryInterface(ITarvoScriptOld::iid, reinterpret_cast<void**>(&older)) == S_OK &&
                   older) {
            m_script = older;
            ok = older->put_Silent(VARIANT_TRUE) == S_OK && older->PlayScript(path) == S_OK;
        } else {
            ok = false;
        }
    }
    SysFreeString(path);
    DeleteExportFiles();
    ReleaseSlot(m_script);
    ReleaseSlot(m_application);
    return ok;
}

// ---------------------------------------------------------------------------
// The older simulator's user component database

bool FluidPackage::WriteDromiDataBase() {
    ComponentList* list = CompList();
    if (!myComponentManager || !list || myComponentManager->ActualNC() < 1) {
        ErrorMsg("NoComponentsExportError");
        return false;
    }
    const std::string dir = plat::NativePath(BuildFilePath("Executable").str());
    std::FILE* idx = std::fopen((dir + "pureuser.idx").c_str(), "wb+");
    if (!idx) return false;
    std::FILE* dat = std::fopen((dir + "pureuser.dat").c_str(), "wb+");
    if (!dat) {
        std::fclose(idx);
        return false;
    }
    unsigned char header[4];
    std::memcpy(header, &kDromiHeader, 4);  // little-endian host
    bool ok = std::fwrite(header, 1, 4, idx) == 4 && std::fwrite(header, 1, 4, dat) == 4;

    long next = kFirstUserNumber;
    for (int i = 0; ok && i < myComponentManager->ActualNC(); ++i) {
        ComponentInfo* c = myComponentManager->Comp(i);
        if (!c) continue;
        DromiPureComponent* converted = c->QuarnToDromiComponentConverter();
        if (!converted) continue;
        unsigned char record[DromiPureComponent::kSize];
        std::memcpy(record, converted->bytes, sizeof record);
        const long id = c->IdGet();
        const long number = id <= kLastOwnNumber ? id : next++;
        PutLE16(record + 46, number);

        unsigned char index[28];
        std::memcpy(index, record, 20);
        std::memcpy(index + 20, record + 24, 4);
        PutLE16(index + 24, number < kFirstUserNumber ? c->GetDromiMenuPosition() : -32767);
        std::memcpy(index + 26, record + 46, 2);

        unsigned char data[240];
        std::memcpy(data, record + 32, 13);
        data[13] = 0x20;
        std::memcpy(data + 14, record + 46, 4);
        std::memcpy(data + 18, record + 52, 60);
        std::memcpy(data + 78, record + 112, 56);
        std::memcpy(data + 134, record + 168, 48);
        std::memcpy(data + 182, record + 216, 12);
        std::memcpy(data + 194, record + 254, 20);
        std::memcpy(data + 214, record + 228, 12);
        std::memcpy(data + 226, record + 240, 14);
        ok = std::fwrite(index, 1, sizeof index, idx) == sizeof index &&
             std::fwrite(data, 1, sizeof data, dat) == sizeof data;
    }
    // Both files are closed, whatever the first close gives.
    const bool idxClosed = std::fclose(idx) == 0;
    const bool datClosed = std::fclose(dat) == 0;
    const bool closed = idxClosed && datClosed;
    if (!ok || !closed) return false;
    if (IPManager* ipm = myComponentManager->GetIPManager()) {
        IPInfoList& sets = ipm->GetIPInfoList();
        for (int k = 0; k < sets.Count(); ++k)
            if (sets[k]) (void)sets[k]->WriteDromiDataBase();
    }
    return true;
}
