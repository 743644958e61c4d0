// FPExporter: a fluid package handed to the flowsheet host. The package's
// files (written by the COM set-up's automatic export) and a command script
// lie in the framework's models directory; the flowsheet host, an outside
// COM local server, is started and plays the script, which makes a case,
// adds a fluid package and imports the package file. The files are removed
// again whatever happened.
#pragma once
#include <string>
#include <vector>

#include "nexum/Text.h"
#include "oswin/Unknown.h"

// The flowsheet host's class and its faces: the application (its build
// number) and the two generations of its script interface (a switch that
// takes -1, and the call that plays a script file).
constexpr CLSID CLSID_TarvoApplication = GuidFrom("9F34B2BB-1081-5280-9584-5935ECF469D7");

struct ITarvoApplication : IDispatch {
    static constexpr IID iid = GuidFrom("909C68F7-C400-C5DB-0FA9-7216CA8D684B");
    virtual HRESULT get_BuildNumber(LONG* build) = 0;

protected:
    ~ITarvoApplication() = default;
};

struct ITarvoScript : IDispatch {
    static constexpr IID iid = GuidFrom("C3F5923D-A506-439B-0107-AB85FD5F1353");
    virtual HRESULT put_Silent(VARIANT_BOOL on) = 0;
    virtual HRESULT PlayScript(BSTR path) = 0;

protected:
    ~ITarvoScript() = default;
};

struct ITarvoScriptOld : IDispatch {
    static constexpr IID iid = GuidFrom("EE8C8F33-5472-2FCC-2A89-574B658C5913");
    virtual HRESULT put_Silent(VARIANT_BOOL on) = 0;
    virtual HRESULT PlayScript(BSTR path) = 0;

protected:
    ~ITarvoScriptOld() = default;
};

class FPExporter {
public:
    // Builds older than this cannot import a package.
    static constexpr long kFirstBuild = 4800;

    FPExporter() = default;
    ~FPExporter();
    FPExporter(const FPExporter&) = delete;
    FPExporter& operator=(const FPExporter&) = delete;

    // Writes the script, has the flowsheet host play it and deletes the
    // files; true only when every call succeeded on a new enough build.
    bool Run();
    // Deletes the six files of an export where they exist.
    void DeleteExportFiles();

    // The export directory of a models path: every backslash doubled, and
    // two backslashes always behind the first piece.
    static Text ExportDirectory(const Text& modelsPath);
    // The script's path and its lines for an export directory.
    static Text ScriptPath(const Text& exportDirectory);
    static std::vector<std::string> ScriptLines(const Text& exportDirectory);

private:
    ITarvoApplication* m_application = nullptr;
    IDispatch* m_script = nullptr;
    Text m_directory;
};
