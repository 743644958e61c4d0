#include "calvex/XMLParser.h"

#include <string>

#include "nexum/Text.h"
#include "oswin/Bstr.h"
#include "oswin/ComRegistry.h"
#include "oswin/Paths.h"

namespace calvex {
namespace {

// An index VARIANT as a 32-bit integer; false for any other type.
bool IndexOf(const VARIANT& index, int& out) {
    if (index.vt == VT_I4 || index.vt == VT_INT) {
        out = static_cast<int>(index.lVal);
        return true;
    }
    if (index.vt == VT_I2) {
        out = index.iVal;
        return true;
    }
    return false;
}

HRESULT NewString(const char* s, BSTR* out) {
    if (!out) return E_POINTER;
    *out = plat::ToBstr(s ? s : "");
    return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

int ElementCount(pugi::xml_node node) {
    int n = 0;
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element) ++n;
    return n;
}

pugi::xml_node ElementAt(pugi::xml_node node, int index) {
    if (index < 0) return pugi::xml_node();
    for (pugi::xml_node c : node.children())
        if (c.type() == pugi::node_element && index-- == 0) return c;
    return pugi::xml_node();
}

HRESULT XMLModelNode::get_Name(BSTR* name) {
    return NewString(m_node.name(), name);
}

HRESULT XMLModelNode::GetAttribute(BSTR name, BSTR* value) {
    if (!value) return E_POINTER;
    *value = nullptr;
    const Text key = plat::FromBstr(name);
    pugi::xml_attribute a = m_node.attribute(key.c_str());
    if (!a) return CALVEX_E_XMLNOATTRIBUTE;
    return NewString(a.value(), value);
}

HRESULT XMLModelNode::GetAttributeName(LONG position, BSTR* name) {
    if (!name) return E_POINTER;
    *name = nullptr;
    LONG i = 0;
    for (pugi::xml_attribute a : m_node.attributes())
        if (i++ == position) return NewString(a.name(), name);
    return CALVEX_E_XMLINDEX;
}

HRESULT XMLModelNode::get_ChildCount(LONG* n) {
    if (!n) return E_POINTER;
    *n = ElementCount(m_node);
    return S_OK;
}

HRESULT XMLModelNode::GetChild(VARIANT index, IXMLModelNode** child) {
    if (!child) return E_POINTER;
    *child = nullptr;
    int i = 0;
    if (!IndexOf(index, i)) return E_INVALIDARG;
    pugi::xml_node c = ElementAt(m_node, i);
    if (!c) return CALVEX_E_XMLINDEX;
    *child = new XMLModelNode(m_doc, c);
    return S_OK;
}

HRESULT XMLModelNodeList::get_Length(LONG* n) {
    if (!n) return E_POINTER;
    *n = ElementCount(m_parent);
    return S_OK;
}

HRESULT XMLModelNodeList::GetItem(VARIANT index, IXMLModelNode** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    int i = 0;
    if (!IndexOf(index, i)) return E_INVALIDARG;
    pugi::xml_node c = ElementAt(m_parent, i);
    if (!c) return CALVEX_E_XMLINDEX;
    *item = new XMLModelNode(m_doc, c);
    return S_OK;
}

HRESULT XMLModelParser::Reset() {
    m_doc.reset();
    return S_OK;
}

HRESULT XMLModelParser::LoadFile(BSTR path) {
    m_doc.reset();
    const std::string resolved = plat::ResolveExisting(plat::NativePath(plat::FromBstr(path).str()));
    if (resolved.empty()) return CALVEX_E_XMLLOAD;
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_file(resolved.c_str())) return CALVEX_E_XMLLOAD;
    m_doc = std::move(doc);
    return S_OK;
}

HRESULT XMLModelParser::LoadText(BSTR text) {
    m_doc.reset();
    const Text t = plat::FromBstr(text);
    auto doc = std::make_shared<pugi::xml_document>();
    if (!doc->load_buffer(t.c_str(), static_cast<size_t>(t.Length()))) return CALVEX_E_XMLLOAD;
    m_doc = std::move(doc);
    return S_OK;
}

HRESULT XMLModelParser::GetTopElements(IXMLModelNodeList** list) {
    if (!list) return E_POINTER;
    *list = nullptr;
    if (!m_doc) return CALVEX_E_XMLLOAD;
    pugi::xml_node root = m_doc->document_element();
    if (!root) return CALVEX_E_XMLLOAD;
    *list = new XMLModelNodeList(m_doc, root);
    return S_OK;
}

void RegisterXMLParserClass() {
    plat::ComRegistry::Register(CLSID_CalvexXMLParser, []() -> IUnknown* {
        return static_cast<IXMLModelParser*>(new XMLModelParser);
    });
}

}  // namespace calvex
