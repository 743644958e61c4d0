// COMFPackSetup: extended packages, whose property model or flash (or both)
// an extension of the framework supplies, reached through the property
// manager's extension handler: the setup files handed over, the extension's
// components taken into the package or offered in the search index; and the
// name of the package file.
#include <algorithm>
#include <memory>

#include "calvex_api/ExtensionHandler.h"
#include "calvex_api/PropertyManager.h"
#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentInfo.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentNameIndex.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "fluidpackage/FluidPackageManager.h"
#include "nexum/FileName.h"
#include "nexum/FilePicker.h"
#include "nexum/Messages.h"
#include "oswin/Paths.h"
#include "oswin/SafeArray.h"

using namespace comsetup;

namespace {

// A VARIANT holding the texts as a BSTR array with lower bound 0.
struct TextArray {
    VARIANT v;
    explicit TextArray(const std::vector<Text>& texts, size_t count) {
        VariantInit(&v);
        SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(count));
        for (LONG i = 0; a && i < static_cast<LONG>(count); ++i) {
            BSTR s =
                plat::ToBstr(static_cast<size_t>(i) < texts.size() ? texts[static_cast<size_t>(i)] : Text());
            (void)SafeArrayPutElement(a, &i, s);
            SysFreeString(s);
        }
        v.vt = static_cast<VARTYPE>(VT_ARRAY | VT_BSTR);
        v.parray = a;
    }
    ~TextArray() { VariantClear(&v); }
    TextArray(const TextArray&) = delete;
    TextArray& operator=(const TextArray&) = delete;
};

// The bounds of a one-dimensional array VARIANT; false when it holds none.
bool Bounds(const VARIANT& v, LONG& lower, LONG& upper) {
    lower = 0;
    upper = -1;
    if (!(v.vt & VT_ARRAY) || !v.parray) return false;
    return SafeArrayGetLBound(v.parray, 1, &lower) == S_OK && SafeArrayGetUBound(v.parray, 1, &upper) == S_OK;
}

Text NameAt(const VARIANT& names, LONG i) {
    BSTR s = nullptr;
    if (!(names.vt & VT_ARRAY) || !names.parray || SafeArrayGetElement(names.parray, &i, &s) != S_OK)
        return Text();
    return TakeBstr(s);
}

// The 1-based place of the name entry of that id in the index's current
// list (the matches while a search is active, else every entry); 0 when absent.
int PlaceInIndex(const GenIndex& index, long id) {
    const bool searching = !index.GetPattern().IsEmpty();
    const int n = searching ? index.MatchCount() : index.Count();
    for (int k = 0; k < n; ++k) {
        const GenIndexItem* item = searching ? index.Match(k) : index.Item(k);
        const auto* name = item && index.HoldsNames() ? static_cast<const CompName*>(item->entry) : nullptr;
        if (name && name->GetId() == id) return k + 1;
    }
    return 0;
}

}  // namespace

void COMFPackSetup::ClearExtendedSetupInfo() {
    m_extPkgNames.clear();
    m_extFlashNames.clear();
    m_extPkgName = Text();
    m_extPkgDescription = Text();
    m_extPkgSetupDescription = Text();
    m_extFlashName = Text();
    m_extFlashDescription = Text();
    m_extFlashSetupDescription = Text();
    m_maxExtPkgs = 0;
    m_maxExtFlashes = 0;
}

long COMFPackSetup::SetupExtendedPkg() {
    return OnMain<long>(
        [&]() -> long {
            if (!m_propertyManager) return static_cast<long>(E_FAIL);
            Queried<ICOMExtensionHandler> handler(m_propertyManager);
            if (!handler) return static_cast<long>(handler.hr);
            VARIANT_BOOL hasProperty = VARIANT_FALSE, hasFlash = VARIANT_FALSE;
            HRESULT hr = handler->HasPropertyExtension(&hasProperty);
            if (hr == S_OK) hr = handler->HasFlashExtension(&hasFlash);
            if (hr != S_OK) return static_cast<long>(hr);
            if (hasProperty == VARIANT_FALSE && hasFlash == VARIANT_FALSE) return static_cast<long>(hr);

            // Exactly the number of files each extension needs.
            const int P = m_maxExtPkgs, p = static_cast<int>(m_extPkgNames.size());
            const int F = m_maxExtFlashes, f = static_cast<int>(m_extFlashNames.size());
            if (p != P && f != F) {
                ErrorMsg("SelectedSetupFilesNotSufficientPropAndFlash", P, p, F, f);
                return static_cast<long>(hr);
            }
            if (p != P) {
                ErrorMsg("SelectedSetupFilesNotSufficientProp", P, p);
                return static_cast<long>(hr);
            }
            if (f != F) {
                ErrorMsg("SelectedSetupFilesNotSufficientFlash", F, f);
                return static_cast<long>(hr);
            }

            LONG failed = 0;
            TextArray propertyFiles(m_extPkgNames, static_cast<size_t>(std::max(P, 0)));
            if (hasProperty != VARIANT_FALSE)
                hr = handler->SetPropertySetupFiles(P, &propertyFiles.v, &failed);
            TextArray flashFiles(m_extFlashNames, static_cast<size_t>(std::max(F, 0)));
            if (hasFlash != VARIANT_FALSE && failed == 0 && hr == S_OK)
                hr = handler->SetFlashSetupFiles(F, &flashFiles.v, &failed);
            // A call that failed outright counts as the extension's refusal.
            if (failed != 0 || hr != S_OK)
                ErrorMsg("SetupOfExtendedPkgFailed");
            else
                (void)SetupQuarnForExtendedPackage();
            return static_cast<long>(hr);
        },
        static_cast<long>(E_FAIL));
}

bool COMFPackSetup::SetupQuarnForExtendedPackage() {
    return OnMain<bool>(
        [&] {
            if (!m_propertyManager) return false;
            Queried<ICOMExtensionHandler> handler(m_propertyManager);
            if (!handler) return false;
            LONG count = 0;
            VARIANT_BOOL userPicks = VARIANT_FALSE;
            VARIANT ids, names;
            VariantInit(&ids);
            VariantInit(&names);
            if (handler->PreSetCmpInfo(&count, &userPicks, &ids, &names) != S_OK) {
                VariantClear(&ids);
                VariantClear(&names);
                return false;
            }
            LONG idLower = 0, idUpper = -1, nameLower = 0, nameUpper = -1;
            (void)Bounds(ids, idLower, idUpper);
            (void)Bounds(names, nameLower, nameUpper);

            if (userPicks == VARIANT_FALSE) {
                // The extension brings its components: each joins the package.
                if (count > 0) {
                    m_compSelectionStatus = 0;
                    for (LONG i = idLower; i <= idUpper; ++i) {
                        LONG id = -32767;
                        if (SafeArrayGetElement(ids.parray, &i, &id) != S_OK) continue;
                        if (id == -32767) {
                            // Not in the database: a new hypothetical of the case.
                            ComponentDBManager* db = FluidPackageManager::CompDBMan;
                            ComponentInfo* hypo = db ? db->GetNewHypoWithBaseName(NameAt(names, i)) : nullptr;
                            if (!hypo) continue;
                            id = static_cast<LONG>(hypo->IdGet());
                        }
                        if (m_availCompList && m_genIndex) {
                            const int place = PlaceInIndex(*m_genIndex, id);
                            if (place > 0) AddCompForExtendedPkg(place, handler.p);
                        }
                    }
                }
            } else if (count <= 0) {
                m_compSelectionStatus = 2;
            } else {
                // The user picks among the extension's components: they
                // become the search index's entries, which the index owns.
                m_compSelectionStatus = 1;
                auto list = std::make_unique<CompNameList>(true);
                for (LONG i = idLower; i <= std::min(idUpper, nameUpper); ++i) {
                    LONG id = -32767;
                    if (SafeArrayGetElement(ids.parray, &i, &id) != S_OK) continue;
                    // The extension gives no family: the entry takes family 0.
                    *list += new CompName(NameAt(names, i), Text(), id, FenwixEnums::ChemicalFamily{},
                                          CompName::kMainNameBit);
                }
                if (m_genIndex) m_genIndex->TakeNames(std::move(list));
            }
            VariantClear(&ids);
            VariantClear(&names);
            (void)Message(Text("CloseView ExtendPackSetupView"));
            return true;
        },
        false);
}

void COMFPackSetup::AddCompForExtendedPkg(int position, ICOMExtensionHandler* handler) {
    if (auto* owner = dynamic_cast<FluidPackage*>(OwnerViewable()))
        (void)owner->AddExtPkgComponent(position, handler);
}

long COMFPackSetup::ExtHandlerPkgOnView(wchar_t** text, short* flag) {
    return OnMain<long>(
        [&]() -> long {
            if (!m_propertyManager) return static_cast<long>(E_FAIL);
            Queried<ICOMExtensionHandler> handler(m_propertyManager);
            if (!handler) return static_cast<long>(E_FAIL);
            return static_cast<long>(handler->PkgOnView(reinterpret_cast<BSTR*>(text), flag));
        },
        static_cast<long>(E_FAIL));
}

long COMFPackSetup::ExtHandlerIsPkgSetup(int* isSetUp) {
    return OnMain<long>(
        [&]() -> long {
            if (!m_propertyManager || !isSetUp) return static_cast<long>(E_FAIL);
            Queried<ICOMExtensionHandler> handler(m_propertyManager);
            if (!handler) return static_cast<long>(E_FAIL);
            LONG value = *isSetUp;
            const HRESULT hr = handler->IsPkgSetup(&value);
            if (hr == S_OK) *isSetUp = static_cast<int>(value);
            return static_cast<long>(hr);
        },
        static_cast<long>(E_FAIL));
}

FileName COMFPackSetup::GetFPFileName(bool automatic) {
    if (automatic) return FileName(Text(plat::NativePath((m_modelsPath + "\\QuarnFP.ctf").str())));
    FNPromptStruct prompt;
    prompt.title = FindString(Text("ExportXMLFiles"));
    prompt.defaultExtension = "ctf";
    prompt.filters.push_back({FindString(Text("SettingsFiles")), Text("*.ctf")});
    prompt.filters.push_back({FindString(Text("AllFiles")), Text("*")});
    return FilePicker::ChooseFileName(prompt);
}

bool COMFPackSetup::AutoExportFP() {
    return ExportAsXML(GetFPFileName(true));
}
