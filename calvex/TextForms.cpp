// Text forms of the property manager and the compound collection, and the
// streaming parser that hands a checked text back to them. A stored case
// keeps these texts in place of the framework's objects; a recalled case
// rebuilds the objects from them.
//
// Property manager:
//   <CalvexPropertyManager>
//     <Model Phase="Vapour|Liquid" Key="catalogue key"/>
//     <Option Phase="Vapour|Liquid" Property="major property" Class="library class"/>
//     <Parameter Model="PR" Pane="k" I="i" J="j" Value="kij"/>   (user-specified only)
//   </CalvexPropertyManager>
// Compound collection:
//   <CalvexCompoundCollection DatabasesPath="...">
//     <Compound Id="database id"/>
//   </CalvexCompoundCollection>
#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <sstream>
#include <string>

#include "calvex/CompoundCollection.h"
#include "calvex/InteractionParameters.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/BasicCompound.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/ModelSet.h"
#include "databases/IPInfo.h"
#include "framework/Property.h"
#include "framework/PropertyPackage.h"
#include "framework/ReadProp.h"
#include "framework/RegProp.h"
#include "oswin/Bstr.h"
#include "oswin/ComRegistry.h"

using namespace FenwixEnums;

namespace calvex {
namespace {

// Ranges a text may give: compounds and parameter panes of any real package
// lie far inside them; larger values can only come from a damaged text.
constexpr long kMaxCompounds = 10000;
constexpr long kMaxPanes = 64;

HRESULT PutText(const std::string& s, BSTR* out) {
    if (!out) return E_POINTER;
    *out = plat::ToBstr(Text(s));
    return S_OK;
}

// An integer attribute in [lo, hi]; false when missing or not a whole number.
bool IntAttribute(pugi::xml_node e, const char* name, long lo, long hi, long& v) {
    pugi::xml_attribute a = e.attribute(name);
    if (!a) return false;
    const char* s = a.value();
    char* end = nullptr;
    errno = 0;
    const long long parsed = std::strtoll(s, &end, 10);
    if (end == s || *end != '\0' || errno != 0 || parsed < lo || parsed > hi) return false;
    v = static_cast<long>(parsed);
    return true;
}

bool RealAttribute(pugi::xml_node e, const char* name, double& v) {
    pugi::xml_attribute a = e.attribute(name);
    if (!a) return false;
    const char* s = a.value();
    char* end = nullptr;
    const double parsed = std::strtod(s, &end);
    if (end == s || *end != '\0' || !std::isfinite(parsed)) return false;
    v = parsed;
    return true;
}

bool ModelOf(const char* phase, PropertyManager::PhaseModel& model) {
    if (std::strcmp(phase, "Vapour") == 0) {
        model = PropertyManager::VapourModel;
        return true;
    }
    if (std::strcmp(phase, "Liquid") == 0) {
        model = PropertyManager::LiquidModel;
        return true;
    }
    return false;
}

const char* PhaseWord(int model) {
    return model == PropertyManager::VapourModel ? "Vapour" : "Liquid";
}

bool IsRegisteredClass(const std::string& name) {
    for (RegProp* r = RegProp::Head(); r; r = r->Next())
        if (strcasecmp(r->GetName(), name.c_str()) == 0) return true;
    return false;
}

// A number written so that it reads back to the same double.
std::string Exact(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

std::string ToXML(const pugi::xml_document& doc) {
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_indent | pugi::format_no_declaration);
    return out.str();
}

// The streaming parser: a well-formed text goes to the target's stream-read
// interface.
class StreamingXMLParser : public plat::ComObject<StreamingXMLParser, ICalvexStreamingXMLParser> {
public:
    HRESULT ReadInto(BSTR text, IDispatch* target) override {
        if (!target) return E_POINTER;
        const Text t = plat::FromBstr(text);
        pugi::xml_document doc;
        if (!doc.load_buffer(t.c_str(), static_cast<size_t>(t.Length())) || !doc.document_element())
            return CALVEX_E_XMLLOAD;
        ICalvexStreamRead* reader = nullptr;
        const HRESULT q = target->QueryInterface(ICalvexStreamRead::iid, reinterpret_cast<void**>(&reader));
        if (q != S_OK || !reader) return q == S_OK ? E_NOINTERFACE : q;
        const HRESULT hr = reader->ReadStreamText(text);
        reader->Release();
        return hr;
    }
};

}  // namespace

void RegisterStreamingParserClass() {
    plat::ComRegistry::Register(CLSID_CalvexStreamingXMLParser, []() -> IUnknown* {
        return static_cast<ICalvexStreamingXMLParser*>(new StreamingXMLParser);
    });
}

// ---------------------------------------------------------------------------
// Property manager

HRESULT PropertyManager::GetText(BSTR* text) {
    if (!text) return E_POINTER;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("CalvexPropertyManager");
    for (int m = 0; m < 2; ++m) {
        if (m_modelKeys[m].empty()) continue;
        pugi::xml_node e = root.append_child("Model");
        e.append_attribute("Phase") = PhaseWord(m);
        e.append_attribute("Key") = m_modelKeys[m].c_str();
    }
    for (const CreatedOption& o : m_createdOptions) {
        pugi::xml_node e = root.append_child("Option");
        e.append_attribute("Phase") = PhaseWord(o.model);
        e.append_attribute("Property") = static_cast<int>(o.property);
        e.append_attribute("Class") = o.libraryClass.c_str();
    }
    // The values the user gave, per set of the loaded packages (a set used
    // by both phases is written once).
    const IPInfo* done[2] = {nullptr, nullptr};
    for (int m = 0; m < 2; ++m) {
        PropertyPackage* package = m_packages[m];
        if (!package) continue;
        const PropertyList& list = package->GetPropertyList();
        for (int p = 0; p < list.Count(); ++p) {
            IPInfo* ip = list[p] ? list[p]->GetIPInfo() : nullptr;
            if (!ip || ip == done[0] || ip == done[1]) continue;
            if (!done[0])
                done[0] = ip;
            else
                done[1] = ip;
            const std::string model = IPModelNameOfKey(ip->GetName().str());
            const int n = ip->GetNComponents();
            for (int k = 0; k < ip->GetVectorLength(); ++k)
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) {
                        if (i == j || !ip->IsUserStatus(i, j, k)) continue;
                        pugi::xml_node e = root.append_child("Parameter");
                        e.append_attribute("Model") = model.c_str();
                        e.append_attribute("Pane") = k;
                        e.append_attribute("I") = i;
                        e.append_attribute("J") = j;
                        e.append_attribute("Value") = Exact(ip->GetKij(i, j, k)).c_str();
                    }
        }
    }
    return PutText(ToXML(doc), text);
}

HRESULT PropertyManager::ReadStreamText(BSTR text) {
    const Text t = plat::FromBstr(text);
    pugi::xml_document doc;
    if (!doc.load_buffer(t.c_str(), static_cast<size_t>(t.Length()))) return CALVEX_E_XMLLOAD;
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "CalvexPropertyManager") != 0) return CALVEX_E_BADTEXT;

    // Everything is checked before the manager changes.
    std::string keys[2];
    std::vector<CreatedOption> options;
    std::vector<PendingParameter> parameters;
    for (pugi::xml_node e : root.children()) {
        if (e.type() != pugi::node_element) continue;
        PhaseModel model = VapourModel;
        if (std::strcmp(e.name(), "Model") == 0) {
            const std::string key = e.attribute("Key").value();
            if (!ModelOf(e.attribute("Phase").value(), model) || key.empty()) return CALVEX_E_BADTEXT;
            std::unique_ptr<PropertyPackage> probe(ReadProp().ReadInProp(key.c_str()));
            if (!probe) return CALVEX_E_UNKNOWNPACKAGE;
            keys[model] = key;
        } else if (std::strcmp(e.name(), "Option") == 0) {
            long property = 0;
            const std::string cls = e.attribute("Class").value();
            if (!ModelOf(e.attribute("Phase").value(), model) ||
                !IntAttribute(e, "Property", 0, NumberOfMajorProperties - 1, property))
                return CALVEX_E_BADTEXT;
            if (!IsRegisteredClass(cls)) return CALVEX_E_UNKNOWNCLASS;
            options.push_back({model, static_cast<MajorProperty>(property), cls});
        } else if (std::strcmp(e.name(), "Parameter") == 0) {
            PendingParameter p;
            long pane = 0, i = 0, j = 0;
            p.model = e.attribute("Model").value();
            if (p.model.empty() || !IntAttribute(e, "Pane", 0, kMaxPanes - 1, pane) ||
                !IntAttribute(e, "I", 0, kMaxCompounds - 1, i) || !IntAttribute(e, "J", 0, kMaxCompounds - 1, j) ||
                !RealAttribute(e, "Value", p.value))
                return CALVEX_E_BADTEXT;
            p.pane = static_cast<int>(pane);
            p.i = static_cast<int>(i);
            p.j = static_cast<int>(j);
            parameters.push_back(p);
        } else {
            return CALVEX_E_BADTEXT;
        }
    }
    // An option of a phase without a model has nothing to replace.
    for (const CreatedOption& o : options)
        if (keys[o.model].empty()) return CALVEX_E_BADTEXT;

    ReleaseModelSet();
    for (int m = 0; m < 2; ++m) m_modelKeys[m] = keys[m];
    m_createdOptions = std::move(options);
    m_pendingParameters = std::move(parameters);
    if (m_componentManager) {
        const HRESULT hr = RebuildModels();
        if (hr != S_OK) return hr;
    }
    ApplyPendingParameters();
    return S_OK;
}

void PropertyManager::ApplyPendingParameters() {
    if (m_pendingParameters.empty()) return;
    bool changed = false;
    std::vector<PendingParameter> left;
    for (const PendingParameter& p : m_pendingParameters) {
        IPInfo* ip = FindIPSet(p.model);
        if (!ip || p.i >= ip->GetNComponents() || p.j >= ip->GetNComponents() || p.pane >= ip->GetVectorLength()) {
            left.push_back(p);
            continue;
        }
        ip->PutKij(p.i, p.j, p.pane, p.value, IPMethodUserSpecified);
        changed = true;
    }
    m_pendingParameters = std::move(left);
    if (changed) ParametersChanged();
}

HRESULT PropertyManager::GetExtendedPkgText(BSTR* text) {
    return PutText(m_extendedPkgText, text);
}

HRESULT PropertyManager::GetExtendedFlashText(BSTR* text) {
    return PutText(m_extendedFlashText, text);
}

HRESULT PropertyManager::LoadExtendedPkgText(BSTR text) {
    m_extendedPkgText = plat::FromBstr(text).str();
    return S_OK;
}

HRESULT PropertyManager::LoadExtendedFlashText(BSTR text) {
    m_extendedFlashText = plat::FromBstr(text).str();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Compound collection

HRESULT CompoundCollection::GetText(BSTR* text) {
    if (!text) return E_POINTER;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("CalvexCompoundCollection");
    root.append_attribute("DatabasesPath") = m_databasesPath.c_str();
    for (const Entry& entry : m_entries) {
        LONG id = -32767;
        if (!entry.compound || entry.compound->get_MerovanceID(&id) != S_OK) return E_FAIL;
        root.append_child("Compound").append_attribute("Id") = static_cast<int>(id);
    }
    return PutText(ToXML(doc), text);
}

HRESULT CompoundCollection::ReadStreamText(BSTR text) {
    if (m_sub) return E_UNEXPECTED;
    const Text t = plat::FromBstr(text);
    pugi::xml_document doc;
    if (!doc.load_buffer(t.c_str(), static_cast<size_t>(t.Length()))) return CALVEX_E_XMLLOAD;
    pugi::xml_node root = doc.document_element();
    if (std::strcmp(root.name(), "CalvexCompoundCollection") != 0) return CALVEX_E_BADTEXT;
    std::vector<long> ids;
    for (pugi::xml_node e : root.children()) {
        if (e.type() != pugi::node_element) continue;
        long id = 0;
        if (std::strcmp(e.name(), "Compound") != 0 || !IntAttribute(e, "Id", 1, 0x7fffffffL, id))
            return CALVEX_E_BADTEXT;
        if (static_cast<long>(ids.size()) >= kMaxCompounds) return CALVEX_E_BADTEXT;
        ids.push_back(id);
    }
    BSTR db = plat::ToBstr(Text(root.attribute("DatabasesPath").value()));
    // Every compound is made first; the collection takes them only when all were.
    std::vector<IDispatch*> made;
    HRESULT hr = S_OK;
    for (long id : ids) {
        IDispatch* compound = nullptr;
        hr = CoCreateInstance(CLSID_BasicCompound, nullptr, 1, IID_IDispatch, reinterpret_cast<void**>(&compound));
        if (hr != S_OK || !compound) {
            hr = FAILED(hr) ? hr : E_FAIL;
            break;
        }
        made.push_back(compound);
        ICompoundInit* init = nullptr;
        hr = compound->QueryInterface(ICompoundInit::iid, reinterpret_cast<void**>(&init));
        if (hr != S_OK || !init) {
            hr = FAILED(hr) ? hr : E_NOINTERFACE;
            break;
        }
        const HRESULT filled = init->InitMethod(db, static_cast<LONG>(id));
        init->Release();
        if (filled != S_OK && filled != 1) {
            hr = FAILED(filled) ? filled : E_FAIL;
            break;
        }
        hr = S_OK;
    }
    for (IDispatch* compound : made) {
        if (hr == S_OK) hr = AddLastCompound(compound, db);
        compound->Release();
    }
    SysFreeString(db);
    return hr;
}

}  // namespace calvex
