// The COM set-up in the case file. The framework's objects cannot be stored
// as such: the record keeps their text forms, the chosen models with their
// catalogues and a few indexes, and the fix-up rebuilds the objects from the
// texts once every object of the case has been read.
#include <algorithm>
#include <string>

#include "calvex_api/CalvexGuids.h"
#include "calvex_api/ExtensionHandler.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/TextForms.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "fluidpackage/FluidPackage.h"
#include "framework/COMPropertyMaps.h"
#include "host/Module.h"
#include "nexum/BinaryFile.h"
#include "nexum/FilePath.h"
#include "nexum/Messages.h"

using namespace comsetup;

namespace {

// Smallest stored sizes (tagged): a count can never ask for more records
// than the bytes left could hold.
constexpr int64_t kMinModelBytes = 8;
constexpr int64_t kMinOptionBytes = 8;
constexpr int64_t kMinTextBytes = 5;

bool StoreOption(BinaryFile& file, const PhaseModelOptions& o) {
    ChunkHeader chunk;
    if (!chunk.Create(file, 1) || !file.WriteText(o.name) || !file.WriteInt(o.selected) ||
        !file.WriteInt(o.status) || !file.WriteInt(o.NumberOfChoices()))
        return false;
    for (int k = 0; k < o.NumberOfChoices(); ++k)
        if (!file.WriteText(o.ChoiceText(k))) return false;
    if (!file.WriteInt(static_cast<long long>(o.classNames.size()))) return false;
    for (const Text& c : o.classNames)
        if (!file.WriteText(c)) return false;
    return chunk.Close(file);
}

// Reads one option into o (a fresh one). A chunk of another version is
// skipped and counts as read.
bool RecallOption(BinaryFile& file, PhaseModelOptions& o) {
    ChunkHeader chunk;
    int16_t version = 0;
    if (!chunk.Open(file, version)) return false;
    bool ok = true;
    if (version == 1) {
        int32_t selected = 0, status = 0, choices = 0, classes = 0;
        ok = file.ReadText(o.name) && file.ReadInt(selected) && file.ReadInt(status) &&
             file.ReadInt(choices) && file.Fits(choices, kMinTextBytes);
        std::vector<Text> displays;
        for (int32_t k = 0; ok && k < choices; ++k) {
            Text t;
            ok = file.ReadText(t);
            displays.push_back(t);
        }
        ok = ok && file.ReadInt(classes) && file.Fits(classes, kMinTextBytes);
        std::vector<Text> classNames;
        for (int32_t k = 0; ok && k < classes; ++k) {
            Text t;
            ok = file.ReadText(t);
            classNames.push_back(t);
        }
        if (ok) {
            // Choice k keeps index k; a class list shorter than the choices
            // leaves the rest without a class (their display text stands in).
            for (size_t k = 0; k < displays.size(); ++k)
                o.AddChoice(displays[k], k < classNames.size() ? classNames[k] : Text());
            o.classNames = classNames;
            o.selected = selected;
            o.status = status;
        }
    }
    return chunk.Close(file) && ok;
}

// Paths under the host's "Executable" directory are stored relative to it,
// so that a case is the same from every host process and opens where that
// directory is somewhere else; a recalled relative path is taken from there.
std::string ExecutableDir() {
    std::string dir = BuildFilePath(Text("Executable")).str();
    std::replace(dir.begin(), dir.end(), '\\', '/');
    return dir;
}

Text StoredPath(const Text& path) {
    const std::string p = path.str();
    std::string norm = p;
    std::replace(norm.begin(), norm.end(), '\\', '/');
    const std::string exe = ExecutableDir();
    if (exe.size() > 1 && norm.compare(0, exe.size(), exe) == 0) return Text(p.substr(exe.size()));
    return path;
}

Text RecalledPath(const Text& path) {
    const std::string p = path.str();
    if (p.empty() || p[0] == '/' || p[0] == '\\' || (p.size() > 1 && p[1] == ':')) return path;
    return Text(ExecutableDir() + p);
}

// The same for the databases path a compound-collection text names.
Text WithDatabasesPath(const Text& text, Text (*convert)(const Text&)) {
    static const std::string kAttribute = "DatabasesPath=\"";
    std::string s = text.str();
    const size_t at = s.find(kAttribute);
    if (at == std::string::npos) return text;
    const size_t from = at + kAttribute.size();
    const size_t to = s.find('"', from);
    if (to == std::string::npos) return text;
    s.replace(from, to - from, convert(Text(s.substr(from, to - from))).str());
    return Text(s);
}

bool StoreModel(BinaryFile& file, const XMLPropPkgInfo& m) {
    ChunkHeader chunk;
    if (!chunk.Create(file, 1) || !file.WriteText(m.name) || !file.WriteText(StoredPath(m.file)) ||
        !file.WriteText(m.description) || !file.WriteText(m.typeText) || !file.WriteInt(m.typeCode) ||
        !file.WriteInt(static_cast<long long>(m.options.size())))
        return false;
    for (const PhaseModelOptions& o : m.options)
        if (!StoreOption(file, o)) return false;
    return chunk.Close(file);
}

bool RecallModel(BinaryFile& file, XMLPropPkgInfo& m) {
    ChunkHeader chunk;
    int16_t version = 0;
    if (!chunk.Open(file, version)) return false;
    bool ok = true;
    if (version == 1) {
        int32_t typeCode = 5, n = 0;
        ok = file.ReadText(m.name) && file.ReadText(m.file) && file.ReadText(m.description) &&
             file.ReadText(m.typeText) && file.ReadInt(typeCode) && file.ReadInt(n) &&
             file.Fits(n, kMinOptionBytes);
        m.typeCode = typeCode;
        m.file = RecalledPath(m.file);
        for (int32_t k = 0; ok && k < n; ++k) {
            PhaseModelOptions o;
            ok = RecallOption(file, o);
            if (ok) m.options.push_back(o);
        }
    }
    return chunk.Close(file) && ok;
}

bool StoreModels(BinaryFile& file, const COMFPackSetup::ModelMap& models) {
    if (!file.WriteInt(models.Count())) return false;
    for (const XMLPropPkgInfo& m : models)
        if (!StoreModel(file, m)) return false;
    return true;
}

bool RecallModels(BinaryFile& file, COMFPackSetup::ModelMap& models) {
    models.Clear();
    int32_t n = 0;
    if (!file.ReadInt(n) || !file.Fits(n, kMinModelBytes)) return false;
    for (int32_t k = 0; k < n; ++k) {
        XMLPropPkgInfo m;
        if (!RecallModel(file, m)) {
            // No half-read catalogue is kept.
            models.Clear();
            return false;
        }
        models.Add(std::move(m));
    }
    return true;
}

// A text of the framework through an interface queried from object.
template <class I, class Call>
Text TextThrough(IUnknown* object, Call call) {
    return OnMain<Text>(
        [&] {
            if (!object) return Text();
            Queried<I> face(object);
            if (!face) return Text();
            BSTR s = nullptr;
            if (call(face.p, &s) != S_OK) {
                SysFreeString(s);
                return Text();
            }
            return TakeBstr(s);
        },
        Text());
}

}  // namespace

Text comsetup::CCTextToKeep(const Text& cc) {
    return WithDatabasesPath(cc, &StoredPath);
}

Text comsetup::CCTextKept(const Text& cc) {
    return WithDatabasesPath(cc, &RecalledPath);
}

// ---------------------------------------------------------------------------
// Text forms

Text COMFPackSetup::GetPMtext() {
    return TextThrough<ICalvexTextForm>(m_propertyManager, [](ICalvexTextForm* f, BSTR* s) { return f->GetText(s); });
}

Text COMFPackSetup::GetCCtext() {
    return TextThrough<ICalvexTextForm>(m_compoundCollection,
                                        [](ICalvexTextForm* f, BSTR* s) { return f->GetText(s); });
}

Text COMFPackSetup::GetEPPtext() {
    return TextThrough<ICalvexExtensionText>(
        m_propertyManager, [](ICalvexExtensionText* f, BSTR* s) { return f->GetExtendedPkgText(s); });
}

Text COMFPackSetup::GetEFPtext() {
    return TextThrough<ICalvexExtensionText>(
        m_propertyManager, [](ICalvexExtensionText* f, BSTR* s) { return f->GetExtendedFlashText(s); });
}

// ---------------------------------------------------------------------------
// Record

bool COMFPackSetup::StoreClassData(BinaryFile& file) {
    if (!file.WriteText(GetPMtext())) return false;
    if (!file.WriteByte(m_compoundCollection ? 1 : 0)) return false;
    if (m_compoundCollection && !file.WriteText(comsetup::CCTextToKeep(GetCCtext()))) return false;
    return file.WriteText(m_vapourModelName) && file.WriteText(m_liquidModelName) &&
           file.WriteText(m_flashFamilyName) && file.WriteInt(m_selectedIPModel) &&
           file.WriteInt(m_selectedIPPane) && file.WriteInt(m_hostInteger) && StoreModels(file, m_vapourModels) &&
           StoreModels(file, m_liquidModels) && file.WriteText(GetEPPtext()) && file.WriteText(GetEFPtext());
}

bool COMFPackSetup::RecallClassData(BinaryFile& file) {
    m_propertyManagerText = Text();
    m_compoundCollectionText = Text();
    m_extendedPkgText = Text();
    m_extendedFlashText = Text();
    uint8_t flag = 0;
    int32_t model = 0, pane = 0, host = 0;
    Text vapour, liquid, family;
    bool ok = file.ReadText(m_propertyManagerText) && file.ReadByte(flag) &&
              (flag != 1 || file.ReadText(m_compoundCollectionText)) && file.ReadText(vapour) &&
              file.ReadText(liquid) && file.ReadText(family) && file.ReadInt(model) && file.ReadInt(pane) &&
              file.ReadInt(host);
    m_compoundCollectionText = comsetup::CCTextKept(m_compoundCollectionText);
    if (ok) {
        m_vapourModelName = vapour;
        m_liquidModelName = liquid;
        m_flashFamilyName = family;
        m_selectedIPModel = model;
        m_selectedIPPane = pane;
        m_hostInteger = host;
    }
    // The catalogues are emptied even when the record stops before them.
    if (ok) ok = RecallModels(file, m_vapourModels);
    else m_vapourModels.Clear();
    if (ok) ok = RecallModels(file, m_liquidModels);
    else m_liquidModels.Clear();
    ok = ok && file.ReadText(m_extendedPkgText) && file.ReadText(m_extendedFlashText);
    // The liquid model's type is not stored: it comes from its catalogue
    // entry, so that the package knows again whether both phases share one
    // equation of state.
    const XMLPropPkgInfo* liquidModel = ok ? m_liquidModels.Find(m_liquidModelName) : nullptr;
    m_liquidModelType = liquidModel ? liquidModel->typeText : Text();
    m_recallFailed = !ok;
    return ok;
}

bool COMFPackSetup::RecallFixUp() {
    if (!m_recalled) return true;
    Viewable::RecallFixUpObject(OwnerViewable());
    // A set-up whose record did not read whole is not rebuilt, nor one whose
    // package is dropped after the recall (FluidPackage::RecallFixUp).
    FluidPackage* package = dynamic_cast<FluidPackage*>(OwnerViewable());
    if (package && package->DroppedAfterRecall()) return true;
    if (!m_recallFailed)
        (void)RecallComCalvex(m_propertyManagerText, m_compoundCollectionText, m_extendedPkgText,
                              m_extendedFlashText);
    if (FluidPackage* owner = dynamic_cast<FluidPackage*>(OwnerViewable())) owner->CompleteRecallFixUp();
    return true;
}

bool COMFPackSetup::CreateStreamingXMLParser() {
    return OnMain<bool>(
        [this] {
            ReleaseSlot(m_streamingXMLParser);
            IDispatch* made = nullptr;
            HRESULT hr = CreateCOMObjectOnMainThread(CLSID_CalvexStreamingXMLParser, &made);
            if (hr != S_OK || !made) {
                ErrorMsg("COMCalvex-CoCreateObjectFailed", static_cast<long>(E_FAIL));
                ErrorMsg("COMCalvex-QIFailed", static_cast<long>(E_FAIL));
                return false;
            }
            ICalvexStreamingXMLParser* parser = nullptr;
            hr = made->QueryInterface(ICalvexStreamingXMLParser::iid, reinterpret_cast<void**>(&parser));
            made->Release();
            if (hr != S_OK || !parser) {
                ErrorMsg("COMCalvex-QIFailed", static_cast<long>(hr));
                return false;
            }
            m_streamingXMLParser = parser;
            return true;
        },
        true);
}

bool COMFPackSetup::RecallComCalvex(const Text& pm, const Text& cc, const Text& ep, const Text& ef) {
    return OnMain<bool>(
        [&] {
            if (!m_propertyManager || !m_compoundCollection) return false;
            bool reported = false;
            HRESULT failure = S_OK;
            const auto fail = [&](const char* key, HRESULT hr) {
                ReportOnce(reported, key, hr);
                if (failure == S_OK) failure = FAILED(hr) ? hr : E_FAIL;
            };

            // 1.
            SetModelName();
            m_liquidModelDisplayName = m_liquidModelName;
            m_vapourModelDisplayName = m_vapourModelName;

            // 2-3. The texts go back into the property manager and the collection.
            const bool parserMade = CreateStreamingXMLParser();
            auto* parser = static_cast<ICalvexStreamingXMLParser*>(m_streamingXMLParser);
            bool read = false;
            if (parserMade && parser) {
                Queried<ICalvexStreamRead> pmRead(m_propertyManager);
                if (!pmRead) {
                    fail("COMCalvex-QIFailed", pmRead.hr);
                } else {
                    Wide text(pm);
                    const HRESULT hr = parser->ReadInto(text.s, m_propertyManager);
                    if (hr != S_OK) fail("COMCalvex-ReadTextFailed", hr);
                    else read = true;
                }
                if (read && !cc.IsEmpty()) {
                    Queried<ICalvexStreamRead> ccRead(m_compoundCollectionObject);
                    if (!ccRead) {
                        fail("COMCalvex-QIFailed", ccRead.hr);
                    } else {
                        Wide text(cc);
                        const HRESULT hr = parser->ReadInto(text.s, m_compoundCollectionObject);
                        if (hr != S_OK) fail("COMCalvex-ReadTextFailed", hr);
                    }
                }
            }
            // 4.
            ReleaseSlot(m_streamingXMLParser);

            // 5. The models learn the compounds; the set-up learns the models' IP sets.
            bool modelsSet = false;
            if (failure == S_OK && parserMade) {
                Queried<ICalvexIPModels> ipModels(m_propertyManager);
                if (!ipModels) {
                    fail("COMCalvex-QIFailed", ipModels.hr);
                } else {
                    const HRESULT hr = ipModels->SetIPModelCompounds(m_compoundCollection);
                    if (hr != S_OK) fail("COMCalvex-SetIPModelsInfoFailed", hr);
                }
                if (failure == S_OK) modelsSet = SetIPModelsInfo();
            }

            // 6. Extension state.
            {
                Queried<ICOMExtensionHandler> handler(m_propertyManager);
                VARIANT_BOOL has = VARIANT_FALSE;
                const HRESULT hr = handler ? handler->HasPropertyExtension(&has) : handler.hr;
                if (hr != S_OK) {
                    fail("COMCalvex-QIFailed", hr);
                } else {
                    m_packageExternal = has != VARIANT_FALSE;
                    if (m_packageExternal) {
                        (void)ImportExtendedXML(ep, ef);
                        AcknowledgePPStatus(m_packageExternal);
                    }
                }
            }

            // 7. The package takes the recalled compounds; the models are
            // finished over them at once, so that their parameter sets are
            // there before the first flash.
            if (FluidPackage* owner = dynamic_cast<FluidPackage*>(OwnerViewable()))
                owner->RecallUsingComCalvex(this, m_packageExternal);
            if (Queried<ICalvexPropertyManagerAux> aux(m_propertyManager); aux) (void)aux->Finish();

            // 8.
            if (failure != S_OK) return false;
            return parserMade && modelsSet;
        },
        true);
}

const plat::HostTypeBody& COMFPackSetupTypeBody() {
    static const plat::HostTypeBody body = [] {
        plat::HostTypeBody b;
        b.create = [](ObjectInstanceInfo& info) -> Viewable* {
            // The package it is recalled under owns it from the start, so
            // that it goes with the package whatever their records hold; a
            // second set-up under one package is refused.
            FluidPackage* owner = dynamic_cast<FluidPackage*>(info.owner);
            if (owner && owner->GetCOMSetup()) return nullptr;
            auto* setup = new COMFPackSetup(info);
            if (owner) (void)owner->AdoptRecalledSetup(setup);
            return setup;
        };
        b.store = [](BinaryFile& file, Viewable* obj) { return static_cast<COMFPackSetup*>(obj)->StoreClassData(file); };
        b.recall = [](BinaryFile& file, Viewable* obj) {
            return static_cast<COMFPackSetup*>(obj)->RecallClassData(file);
        };
        b.checkPointers = [](Viewable*) { return true; };
        b.fixUp = [](Viewable* obj) { return static_cast<COMFPackSetup*>(obj)->RecallFixUp(); };
        return b;
    }();
    return body;
}
