#include "fluidpackage/COMFPackSetup.h"

#include <string>
#include <utility>

#include "bramcore/GetCOMCALVEXDir.h"
#include "calvex_api/CalvexGuids.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/FlashControl.h"
#include "calvex_api/FlashManager.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "fluidpackage/COMSetupCalls.h"
#include "framework/COMPropertyMaps.h"
#include "nexum/MainThread.h"
#include "nexum/Messages.h"
#include "nexum/Variables.h"
#include "oswin/Bstr.h"
#include "oswin/Paths.h"
#include "oswin/SafeArray.h"

using namespace comsetup;

namespace {

// The property-enumeration registry shared by every set-up, and the number
// of set-ups holding a reference to it. Touched on the main thread only.
IPropertyEnumerationRegistry* g_registry = nullptr;
int g_registryCount = 0;

VARIANT IndexVariant(int i) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = i;
    return v;
}

// The element's name and attributes, empty when the call fails.
Text NodeName(IXMLModelNode* node) {
    BSTR s = nullptr;
    if (node->get_Name(&s) < 0) return Text();
    return TakeBstr(s);
}

Text Attribute(IXMLModelNode* node, const char* name) {
    Wide key{Text(name)};
    BSTR s = nullptr;
    if (node->GetAttribute(key.s, &s) < 0) return Text();
    return TakeBstr(s);
}

// The part of a path behind its last backslash (or slash).
Text FileNameOf(const Text& path) {
    const std::string s = path.str();
    const size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? path : Text(s.substr(cut + 1));
}

}  // namespace

IPropertyEnumerationRegistry* COMFPackSetup::SharedRegistry() {
    return g_registry;
}

int COMFPackSetup::SharedRegistryCount() {
    return g_registryCount;
}

COMFPackSetup::COMFPackSetup(Viewable* owner, const ObjectTypeInfo* type) : Viewable(owner, type) {
    CommonConstruction(false);
}

COMFPackSetup::COMFPackSetup(ObjectInstanceInfo& info) : Viewable(info) {
    CommonConstruction(true);
}

void COMFPackSetup::CommonConstruction(bool recalled) {
    char buffer[2048];
    if (GetCOMCALVEXDir("DatabasesPath", buffer, sizeof buffer) == 1) m_databasesPath = buffer;
    if (GetCOMCALVEXDir("ModelsPath", buffer, sizeof buffer) == 1) m_modelsPath = buffer;
    m_flashXMLFile = "quarnflash.xml";
    m_recalled = recalled;
    m_creationOK = InitialCreation();
}

COMFPackSetup::~COMFPackSetup() {
    CleanupCOMCalvex();
    OnMain<bool>(
        [this] {
            ReleaseSlot(m_xmlParser);
            ReleaseSlot(m_streamingXMLParser);
            // The shared registry loses this set-up's one reference, if it took one.
            if (m_holdsRegistry && g_registry) {
                m_holdsRegistry = false;
                IPropertyEnumerationRegistry* registry = g_registry;
                if (--g_registryCount <= 0) {
                    g_registryCount = 0;
                    g_registry = nullptr;
                    if (GetCOMPropertyEnumerationRegistry() == registry) SetCOMPropertyEnumerationRegistry(nullptr);
                }
                registry->Release();
            }
            return true;
        },
        true);
}

void COMFPackSetup::ReportOnce(bool& reported, const char* key, HRESULT hr) const {
    if (reported) return;
    reported = true;
    ErrorMsg(key, static_cast<long>(hr));
}

HRESULT COMFPackSetup::CreateAndQuery(REFCLSID clsid, REFIID iid, void** out) {
    *out = nullptr;
    IDispatch* made = nullptr;
    const HRESULT hr = CreateCOMObjectOnMainThread(clsid, &made);
    if (hr != S_OK || !made) return E_FAIL;
    const HRESULT q = made->QueryInterface(iid, out);
    made->Release();
    if (q != S_OK) *out = nullptr;
    return q == S_OK ? S_OK : (q < 0 ? q : E_NOINTERFACE);
}

bool COMFPackSetup::InitialCreation() {
    return OnMain<bool>([this] { return CreationOnMainThread(); }, false);
}

bool COMFPackSetup::CreationOnMainThread() {
    bool reported = false;
    bool failed = false;

    // 1. The shared registry: a new reference to the one that exists, or a new one.
    if (g_registry) {
        if (!m_holdsRegistry) {
            g_registry->AddRef();
            ++g_registryCount;
            m_holdsRegistry = true;
        }
    } else {
        IDispatch* made = nullptr;
        HRESULT hr = CreateCOMObjectOnMainThread(CLSID_PropertyEnumerationRegistry, &made);
        if (hr != S_OK || !made) {
            ::ErrorMsg("COMCalvex-CouldNotCreatePropEnumReg", static_cast<long>(E_FAIL));
            reported = true;
        } else {
            IPropertyEnumerationRegistry* registry = nullptr;
            hr = made->QueryInterface(IPropertyEnumerationRegistry::iid, reinterpret_cast<void**>(&registry));
            made->Release();
            if (hr != S_OK || !registry) {
                ::ErrorMsg("COMCalvex-QIFailed", static_cast<long>(hr));
                reported = true;
            } else {
                g_registry = registry;
                g_registryCount = 1;
                m_holdsRegistry = true;
                // Property ids of the library's packages come from this registry too.
                SetCOMPropertyEnumerationRegistry(registry);
            }
        }
    }
    const bool haveRegistry = g_registry != nullptr;
    if (!haveRegistry) failed = true;

    // 2-4. Property manager, flash manager and interaction-parameter manager.
    if (haveRegistry) {
        if (!m_propertyManager) {
            IDispatch* made = nullptr;
            HRESULT hr = CreateCOMObjectOnMainThread(CLSID_CalvexPropertyManager, &made);
            if (hr != S_OK || !made) {
                ReportOnce(reported, "COMCalvex-PropManFail", E_FAIL);
                failed = true;
            } else {
                hr = made->QueryInterface(ICalvexPropertyManager::iid,
                                          reinterpret_cast<void**>(&m_propertyManager));
                if (hr != S_OK) {
                    m_propertyManager = nullptr;
                    ReportOnce(reported, "COMCalvex-QIFailed", hr);
                    failed = true;
                } else {
                    hr = made->QueryInterface(ICalvexPropertyManagerAux::iid,
                                              reinterpret_cast<void**>(&m_propertyManagerAux));
                    if (hr != S_OK) {
                        m_propertyManagerAux = nullptr;
                        ReportOnce(reported, "COMCalvex-PropManFail", hr);
                        failed = true;
                    } else {
                        m_propertyManager->SetRegistry(g_registry);
                    }
                }
                made->Release();
            }
        }
        if (!failed && !m_flashManager) {
            IDispatch* made = nullptr;
            HRESULT hr = CreateCOMObjectOnMainThread(CLSID_CalvexFlashManager, &made);
            if (hr != S_OK || !made) {
                ReportOnce(reported, "COMCalvex-FlashManFail", E_FAIL);
                failed = true;
            } else {
                hr = made->QueryInterface(IFlashManager::iid, reinterpret_cast<void**>(&m_flashManager));
                made->Release();
                if (hr != S_OK) {
                    m_flashManager = nullptr;
                    ReportOnce(reported, "COMCalvex-QIFailed", hr);
                    failed = true;
                } else if ((hr = m_flashManager->Initialize(m_propertyManager)) != S_OK) {
                    ReportOnce(reported, "COMCalvex-FlashInitFail", hr);
                    failed = true;
                }
            }
        }
        if (!failed && !m_ipManager) {
            IDispatch* made = nullptr;
            HRESULT hr = CreateCOMObjectOnMainThread(CLSID_CalvexIPManager, &made);
            if (hr != S_OK || !made) {
                ReportOnce(reported, "COMCalvex-IPManFail", E_FAIL);
                failed = true;
            } else {
                ICalvexIPManager* ipm = nullptr;
                hr = made->QueryInterface(ICalvexIPManager::iid, reinterpret_cast<void**>(&ipm));
                made->Release();
                if (hr != S_OK) {
                    ReportOnce(reported, "COMCalvex-QIFailed", hr);
                    failed = true;
                } else {
                    m_ipManager = ipm;
                    if ((hr = ipm->SetPropertyManager(m_propertyManager)) != S_OK) {
                        ReportOnce(reported, "COMCalvex-IPMSetPropMgrFailed", hr);
                        failed = true;
                    }
                }
            }
        }
        if (failed) {
            CleanupCOMCalvex();
            return false;
        }
    }

    // 5. The compound collection.
    if (!m_compoundCollection) {
        IDispatch* made = nullptr;
        HRESULT hr = CreateCOMObjectOnMainThread(CLSID_CompoundCollection, &made);
        if (hr != S_OK || !made) {
            ReportOnce(reported, "COMCalvex-CompCollCreateFailed", E_FAIL);
            failed = true;
        } else {
            ICompoundIPAccess* object = nullptr;
            hr = made->QueryInterface(ICompoundIPAccess::iid, reinterpret_cast<void**>(&object));
            made->Release();
            if (hr != S_OK) {
                ReportOnce(reported, "COMCalvex-QIFailed", hr);
                failed = true;
            } else {
                m_compoundCollectionObject = object;
                hr = object->QueryInterface(ICompoundCollection::iid,
                                            reinterpret_cast<void**>(&m_compoundCollection));
                if (hr != S_OK) {
                    m_compoundCollection = nullptr;
                    ReportOnce(reported, "COMCalvex-QIFailed", hr);
                    failed = true;
                }
            }
        }
        if (failed) {
            CleanupCOMCalvex();
            return false;
        }
    }

    // 6. The flash model file.
    if (haveRegistry && !ParseOneXMLFile(2)) failed = true;

    // 7. The model catalogues of the models directory.
    char buffer[2048];
    const bool havePath = GetCOMCALVEXDir("ModelsPath", buffer, sizeof buffer) == 1;
    InitClassData(havePath ? Text(buffer) : Text());
    if (!havePath) failed = true;

    // 8.
    if (failed) CleanupCOMCalvex();
    return !failed;
}

void COMFPackSetup::InitClassData(const Text& modelsDirectory) {
    m_vapourModelName = "<none>";
    m_liquidModelName = "<none>";
    InitModels(modelsDirectory);
}

// ---------------------------------------------------------------------------
// Components

void COMFPackSetup::CleanupCOMCalvex() {
    OnMain<bool>(
        [this] {
            ReleaseSlot(m_propertyManagerAux);
            ReleaseSlot(m_compoundCollection);
            ReleaseSlot(m_compoundCollectionObject);
            ReleaseSlot(m_flashManager);
            ReleaseSlot(m_propertyManager);
            ReleaseSlot(m_ipManager);
            m_selectedIPModel = 0;
            m_selectedIPPane = 0;
            m_firstModelFile = true;
            return true;
        },
        true);
}

int COMFPackSetup::NumbComp() {
    return OnMain<int>(
        [this] {
            LONG n = 0;
            if (!m_compoundCollection || m_compoundCollection->GetNumberOfCompounds(&n) != S_OK) return 0;
            return static_cast<int>(n);
        },
        0);
}

bool COMFPackSetup::COMMoveComponent(int from, int to) {
    return OnMain<bool>(
        [&] {
            if (!m_compoundCollection) return false;
            Queried<ICompoundCollectionEdit> edit(m_compoundCollection);
            const HRESULT hr = edit ? edit->MoveCompound(from, to) : edit.hr;
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-MoveCompoundFailed", static_cast<long>(hr));
                return false;
            }
            return true;
        },
        false);
}

void COMFPackSetup::ComponentExchange(int from, int to) {
    // Moving down, the compound lands behind the one it is exchanged with.
    COMMoveComponent(from, from < to ? to + 1 : to);
}

// ---------------------------------------------------------------------------
// Model files

bool COMFPackSetup::CreateXMLParser() {
    return OnMain<bool>(
        [this] {
            ReleaseSlot(m_xmlParser);
            IDispatch* made = nullptr;
            HRESULT hr = CreateCOMObjectOnMainThread(CLSID_CalvexXMLParser, &made);
            if (hr != S_OK || !made) {
                ErrorMsg("COMCalvex-CoCreateObjectFailed", static_cast<long>(E_FAIL));
                ErrorMsg("COMCalvex-QIFailed", static_cast<long>(E_FAIL));
                return false;
            }
            IXMLModelParser* parser = nullptr;
            hr = made->QueryInterface(IXMLModelParser::iid, reinterpret_cast<void**>(&parser));
            made->Release();
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-QIFailed", static_cast<long>(hr));
                return false;
            }
            m_xmlParser = parser;
            return true;
        },
        true);
}

void COMFPackSetup::InitModels(const Text& directory) {
    OnMain<bool>(
        [&] {
            m_vapourModels.Clear();
            m_liquidModels.Clear();
            m_allPhaseModels.Clear();
            if (CreateXMLParser()) {
                for (const std::string& name : plat::ScanDir(plat::NativePath(directory.str()), "*.xml"))
                    ReadModelFile(directory, Text(name));
            }
            ReadCataloguePackages(directory);
            SetStatus();
            return true;
        },
        true);
}

void COMFPackSetup::ReadModelFile(const Text& directory, const Text& fileName) {
    auto* parser = static_cast<IXMLModelParser*>(m_xmlParser);
    const Text path = directory + "\\" + fileName;
    Wide wpath(path);
    if (parser->Reset() < 0 || parser->LoadFile(wpath.s) < 0) return;
    IXMLModelNodeList* top = nullptr;
    LONG n = 0;
    if (parser->GetTopElements(&top) < 0 || !top) return;
    if (top->get_Length(&n) < 0) {
        top->Release();
        return;
    }
    Text phase, name, type, description;
    for (LONG i = 0; i < n; ++i) {
        IXMLModelNode* e = nullptr;
        if (top->GetItem(IndexVariant(static_cast<int>(i)), &e) < 0 || !e) continue;
        const Text element = NodeName(e);
        if (element == "Phase") {
            phase = Attribute(e, "Name");
        } else if (element == "PropertyModel") {
            name = Attribute(e, "Name");
            type = Attribute(e, "TYPE");
            description = Attribute(e, "DESCRIPTION");
        }
        e->Release();
    }

    ModelMap* map = nullptr;
    const char* trace = nullptr;
    if (phase == "ALL") {
        map = &m_allPhaseModels;
        trace = "A property package defined as %s already exists.  The file: %s will be ignored.";
    } else if (phase == "Vapor" || phase == "Vapour") {
        map = &m_vapourModels;
        trace = "A vapor phase property package defined as %s already exists.  The file: %s will be ignored.";
    } else if (phase == "Liquid") {
        map = &m_liquidModels;
        trace =
            "A liquid phase property package defined as %s already exists.  The file: %s will be ignored.";
    }
    if (map && !name.IsEmpty()) {
        if (map->Find(name)) {
            Trace(Text(plat::SafeFormat(trace, plat::MakeArgs(name.str(), path.str()))));
        } else {
            XMLPropPkgInfo model(name, path, description, type);
            if (map != &m_allPhaseModels) CreateModelOptions(&model, top);
            map->Add(model);
        }
    }
    top->Release();
}

void COMFPackSetup::CreateModelOptions(XMLPropPkgInfo* model, IXMLModelNodeList* top) {
    LONG n = 0;
    if (top->get_Length(&n) < 0) return;
    for (LONG i = 0; i < n; ++i) {
        IXMLModelNode* e = nullptr;
        if (top->GetItem(IndexVariant(static_cast<int>(i)), &e) < 0 || !e) continue;
        if (NodeName(e) == "PropertyModel") {
            LONG nm = 0;
            if (e->get_ChildCount(&nm) >= 0) {
                for (LONG m = 0; m < nm; ++m) {
                    IXMLModelNode* method = nullptr;
                    if (e->GetChild(IndexVariant(static_cast<int>(m)), &method) < 0 || !method) continue;
                    if (NodeName(method) == "PropertyMethod") {
                        PhaseModelOptions options;
                        options.name = Attribute(method, "PropertyName");
                        options.AddChoice(Attribute(method, "ClassDisplayName"),
                                          Attribute(method, "CLASSNAME"));
                        options.status = 2;
                        options.selected = 0;
                        LONG no = 0;
                        if (method->get_ChildCount(&no) >= 0) {
                            for (LONG k = 0; k < no; ++k) {
                                IXMLModelNode* option = nullptr;
                                if (method->GetChild(IndexVariant(static_cast<int>(k)), &option) < 0 ||
                                    !option)
                                    continue;
                                if (NodeName(option) == "Option")
                                    options.AddChoice(Attribute(option, "ClassDisplayName"),
                                                      Attribute(option, "ClassName"));
                                option->Release();
                            }
                        }
                        model->options.push_back(options);
                    }
                    method->Release();
                }
            }
        }
        e->Release();
    }
}

void COMFPackSetup::SetStatus() {
    for (ModelMap* map : {&m_vapourModels, &m_liquidModels})
        for (XMLPropPkgInfo& model : *map)
            for (PhaseModelOptions& o : model.options) o.status = o.NumberOfChoices() < 2 ? 0 : 2;
}

bool COMFPackSetup::ParseOneXMLFile(int which) {
    return OnMain<bool>(
        [&] {
            if (which == -1) {
                CleanupCOMCalvex();
                return true;
            }
            if (!m_propertyManager) return false;
            Queried<ICalvexModelSet> models(m_propertyManager);
            if (!models) return false;
            const Text* file = which == 0   ? &m_vapourXMLFile
                               : which == 1 ? &m_liquidXMLFile
                               : which == 2 ? &m_flashXMLFile
                                            : nullptr;
            if (!file || file->IsEmpty()) return false;
            Wide path(m_modelsPath + "\\" + *file);
            const HRESULT hr = models->LoadModelFile(path.s, m_firstModelFile ? VARIANT_TRUE : VARIANT_FALSE);
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-SetPropModelFail", static_cast<long>(hr));
                return false;
            }
            m_firstModelFile = false;
            return true;
        },
        true);
}

bool COMFPackSetup::ParseXMLFilesAndCreatePropObjects(int count) {
    for (int i = 0; i < count; ++i)
        if (!ParseOneXMLFile(i)) return false;
    return true;
}

bool COMFPackSetup::ParsePackageXMLFile() {
    return OnMain<bool>(
        [this] {
            if (!CreateXMLParser()) return false;
            // The package file's name carries its own separator.
            const Text path = m_modelsPath + m_packageXMLFile;
            if (plat::ResolveExisting(plat::NativePath(path.str())).empty()) return true;
            auto* parser = static_cast<IXMLModelParser*>(m_xmlParser);
            Wide wpath(path);
            IXMLModelNodeList* top = nullptr;
            LONG n = 0;
            if (parser->Reset() < 0 || parser->LoadFile(wpath.s) < 0 || parser->GetTopElements(&top) < 0 ||
                !top)
                return true;
            if (top->get_Length(&n) < 0) n = 0;
            for (LONG i = 0; i < n; ++i) {
                IXMLModelNode* e = nullptr;
                if (top->GetItem(IndexVariant(static_cast<int>(i)), &e) < 0 || !e) continue;
                LONG nc = 0;
                if (NodeName(e) == "PropertyModel" && e->get_ChildCount(&nc) >= 0) {
                    for (LONG c = 0; c < nc; ++c) {
                        IXMLModelNode* include = nullptr;
                        if (e->GetChild(IndexVariant(static_cast<int>(c)), &include) < 0 || !include)
                            continue;
                        BSTR attr = nullptr;
                        if (NodeName(include) == "Include" && include->GetAttributeName(0, &attr) >= 0) {
                            const Text kind = TakeBstr(attr);
                            const Text value = Attribute(include, kind.c_str());
                            if (kind == "LiquidFile") m_liquidXMLFile = value;
                            if (kind == "VapourFile") m_vapourXMLFile = value;
                            if (kind == "FlashFile") m_flashXMLFile = value;
                        }
                        include->Release();
                    }
                }
                e->Release();
            }
            top->Release();
            return true;
        },
        true);
}

void COMFPackSetup::SetVaporXMLFile(const Text& path) {
    m_vapourXMLFile = FileNameOf(path);
}

void COMFPackSetup::SetLiquidXMLFile(const Text& path) {
    m_liquidXMLFile = FileNameOf(path);
}

void COMFPackSetup::SetFlashXMLFile(const Text& path) {
    m_flashXMLFile = FileNameOf(path);
}

bool COMFPackSetup::SetOptionCreateObject(int phase, const Text& optionName, const Text& className) {
    return OnMain<bool>(
        [&] {
            if (!g_registry || !m_propertyManager) return false;
            Wide name(optionName);
            LONG id = 0;
            if (g_registry->LookupId(name.s, &id) != S_OK) return false;
            Queried<ICalvexModelSet> models(m_propertyManager);
            if (!models) return false;
            Wide cls(className);
            Wide db(m_databasesPath);
            return models->CreateOption(id, phase, cls.s, m_compoundCollection, db.s, m_ipManager) == S_OK;
        },
        false);
}

// ---------------------------------------------------------------------------
// Interaction-parameter models and completion

Text COMFPackSetup::GetIPModelName(int i) const {
    return i >= 0 && i < GetNumIPModels() ? m_ipModelNames[static_cast<size_t>(i)] : Text();
}

int COMFPackSetup::GetIPModelParamCount(int i) const {
    return i >= 0 && i < GetNumIPModels() ? m_ipModelParamCounts[static_cast<size_t>(i)] : 0;
}

bool COMFPackSetup::IsHenryPresent() const {
    for (const Text& name : m_ipModelNames)
        if (name == "HENRY") return true;
    return false;
}

bool COMFPackSetup::SetIPModelsInfo() {
    return OnMain<bool>(
        [this] {
            m_selectedIPModel = 0;
            m_selectedIPPane = 0;
            bool reported = false;
            HRESULT failure = S_OK;
            LONG n = 0;
            VARIANT names, counts;
            VariantInit(&names);
            VariantInit(&counts);
            if (!m_propertyManager) {
                ReportOnce(reported, "COMCalvex-QIFailed", 1);
                failure = E_FAIL;
            } else {
                Queried<ICalvexModelSet> models(m_propertyManager);
                if (!models) {
                    ReportOnce(reported, "COMCalvex-QIFailed", models.hr);
                    failure = models.hr;
                } else if ((failure = models->GetIPModels(&n, &names, &counts)) != S_OK) {
                    ReportOnce(reported, "COMCalvex-CompCollnIPInfoFailed", failure);
                }
            }
            m_ipModelNames.clear();
            m_ipModelParamCounts.clear();
            if (failure == S_OK && n >= 1 && (names.vt & VT_ARRAY) && (counts.vt & VT_ARRAY)) {
                for (LONG i = 0; i < n; ++i) {
                    BSTR s = nullptr;
                    LONG count = 0;
                    if (SafeArrayGetElement(names.parray, &i, &s) != S_OK) break;
                    if (SafeArrayGetElement(counts.parray, &i, &count) != S_OK) {
                        SysFreeString(s);
                        break;
                    }
                    m_ipModelNames.push_back(TakeBstr(s));
                    m_ipModelParamCounts.push_back(static_cast<int>(count));
                }
            }
            VariantClear(&names);
            VariantClear(&counts);
            if (failure == S_OK) CheckMissingIPs();
            return failure == S_OK;
        },
        true);
}

bool COMFPackSetup::LoadIPs() {
    return OnMain<bool>(
        [this] {
            if (!m_compoundCollection) return true;
            Queried<ICalvexIPManager> ipm(m_ipManager);
            if (!ipm) return false;
            Wide db(m_databasesPath);
            const bool loaded = ipm->LoadIPs(m_compoundCollection, db.s) == S_OK;
            if (NumbComp() < 1 || !loaded) return loaded;
            return ipm->SetIPsInPackages(m_compoundCollection) == S_OK;
        },
        true);
}

bool COMFPackSetup::ReloadCOMIP() {
    return OnMain<bool>(
        [this] {
            if (NumbComp() < 1 || GetNumIPModels() < 1) return true;
            Queried<ICompoundIPAccess> access(m_compoundCollectionObject);
            IDispatch* parameters = nullptr;
            Wide model(GetIPModelName(m_selectedIPModel));
            HRESULT hr = access ? access->get_InteractionParameters(model.s, &parameters) : access.hr;
            if (hr != S_OK || !parameters) {
                ErrorMsg("COMCalvex-get_InteractionParametersFailed", static_cast<long>(hr));
                return false;
            }
            Queried<IIPReload> reload(parameters);
            parameters->Release();
            if (!reload) {
                ErrorMsg("COMCalvex-QIinMessageFailed", static_cast<long>(reload.hr));
                return false;
            }
            Wide db(m_databasesPath);
            hr = reload->ReloadAll(db.s, m_compoundCollection);
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-ReloadAllIPsinMessageFailed", static_cast<long>(hr));
                return false;
            }
            return true;
        },
        false);
}

bool COMFPackSetup::IsPackageReallyOK() {
    m_xmlFilesReady = !m_vapourXMLFile.IsEmpty() && !m_liquidXMLFile.IsEmpty() && !m_flashXMLFile.IsEmpty();
    return m_xmlFilesReady;
}

bool COMFPackSetup::FinishPkg() {
    m_xmlFilesReady = OnMain<bool>(
        [this] {
            bool ready = IsPackageReallyOK();
            if (ready) {
                Queried<ICalvexModelSet> models(m_propertyManager);
                if (!models || models->Complete(m_compoundCollection) != S_OK ||
                    models->FinishModels() != S_OK) {
                    ready = false;
                    ErrorMsg("COMCalvexFailureInFinishPkg", 0);
                }
            }
            if (!ready) ErrorMsg("COMCalvexXMLFilesNotSetUp", 0);
            return ready;
        },
        m_xmlFilesReady);
    return m_xmlFilesReady;
}

// ---------------------------------------------------------------------------
// Flash-control values

bool COMFPackSetup::GetFlashCtl(IFlashControl** out) {
    if (!out) return false;
    *out = nullptr;
    if (!m_propertyManager) return false;
    Queried<ICalvexPropertyManagerFlash> flash(m_propertyManager);
    if (!flash) return false;
    IDispatch* object = nullptr;
    if (flash->get_FlashObject(&object) != S_OK || !object) return false;
    const HRESULT hr = object->QueryInterface(IFlashControl::iid, reinterpret_cast<void**>(out));
    object->Release();
    if (hr != S_OK) *out = nullptr;
    return hr == S_OK;
}

const char* COMFPackSetup::RecordName(ComCalvexFlCtlVar which) {
    switch (which) {
        case TemperatureRecord:
            return "Temperature";
        case PressureRecord:
            return "Pressure";
        case PhaseFractionRecord:
            return "PhaseFraction";
        case EnthalpyRecord:
            return "Enthalpy";
        case EntropyRecord:
            return "Entropy";
        default:
            return nullptr;
    }
}

// Obtains the flash control on the main thread, runs one call on it and
// releases it; false when there is no flash control or the call fails.
template <class F>
bool COMFPackSetup::WithFlashCtl(F call) {
    return OnMain<bool>(
        [&] {
            IFlashControl* control = nullptr;
            if (!GetFlashCtl(&control)) return false;
            const bool ok = call(control);
            control->Release();
            return ok;
        },
        false);
}

bool COMFPackSetup::GetFlashCtlValue(ComCalvexFlCtlVar which, int* out) {
    return out && WithFlashCtl([&](IFlashControl* control) {
               HRESULT hr = E_INVALIDARG;
               if (which == MaxIterations) hr = control->get_MaximumNumberOfIterations(out);
               if (which == MaxEquilibriumPhases) hr = control->get_MaximumNumberOfEquilibriumPhases(out);
               if (which == StabilityTestMethod) hr = control->get_StabilityTestMethod(out);
               return hr == S_OK;
           });
}

bool COMFPackSetup::SetFlashCtlValue(ComCalvexFlCtlVar which, int value) {
    return WithFlashCtl([&](IFlashControl* control) {
        HRESULT hr = E_INVALIDARG;
        if (which == MaxIterations) hr = control->put_MaximumNumberOfIterations(value);
        if (which == MaxEquilibriumPhases) hr = control->put_MaximumNumberOfEquilibriumPhases(value);
        if (which == StabilityTestMethod) hr = control->put_StabilityTestMethod(value);
        return hr == S_OK;
    });
}

bool COMFPackSetup::GetFlashCtlValue1(ComCalvexFlCtlVar which, double* out) {
    return out && WithFlashCtl([&](IFlashControl* control) {
               HRESULT hr = E_INVALIDARG;
               if (which == AbsoluteTolerance) hr = control->get_AbsoluteTolerance(out);
               if (which == RelativeTolerance) hr = control->get_RelativeTolerance(out);
               if (which == TrivialSolutionTolerance) hr = control->get_TrivialSolutionTolerance(out);
               return hr == S_OK;
           });
}

bool COMFPackSetup::SetFlashCtlValue1(ComCalvexFlCtlVar which, double value) {
    return WithFlashCtl([&](IFlashControl* control) {
        HRESULT hr = E_INVALIDARG;
        if (which == AbsoluteTolerance) hr = control->put_AbsoluteTolerance(value);
        if (which == RelativeTolerance) hr = control->put_RelativeTolerance(value);
        if (which == TrivialSolutionTolerance) hr = control->put_TrivialSolutionTolerance(value);
        return hr == S_OK;
    });
}

bool COMFPackSetup::FlashCtlRecordId(ComCalvexFlCtlVar which, LONG* id) {
    const char* record = RecordName(which);
    if (!record || !g_registry) return false;
    Wide name{Text(record)};
    return g_registry->LookupId(name.s, id) == S_OK;
}

bool COMFPackSetup::GetFlashCtlValues(ComCalvexFlCtlVar which, double* initial, double* minimum,
                                      double* maximum, double* step, double* tolerance) {
    return WithFlashCtl([&](IFlashControl* control) {
        LONG id = 0;
        if (!FlashCtlRecordId(which, &id)) return false;
        // Read into locals so that a failure leaves the caller's values alone.
        double v[5] = {0, 0, 0, 0, 0};
        if (control->GetVariable(static_cast<int>(id), &v[0], &v[1], &v[2], &v[3], &v[4]) != S_OK) return false;
        if (initial) *initial = v[0];
        if (minimum) *minimum = v[1];
        if (maximum) *maximum = v[2];
        if (step) *step = v[3];
        if (tolerance) *tolerance = v[4];
        return true;
    });
}

bool COMFPackSetup::SetFlashCtlValues(ComCalvexFlCtlVar which, double initial, double minimum, double maximum,
                                      double step, double tolerance) {
    return WithFlashCtl([&](IFlashControl* control) {
        LONG id = 0;
        return FlashCtlRecordId(which, &id) &&
               control->PutVariable(static_cast<int>(id), initial, minimum, maximum, step, tolerance) == S_OK;
    });
}
