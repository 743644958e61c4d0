// The framework's DOM-style XML parser over pugixml: a document loaded from a
// file or a text, whose root element's children are the "top elements".
// Elements and lists keep the document alive, so they stay valid after the
// parser is reset or released.
#pragma once
#include <memory>
#include <pugixml.hpp>

#include "calvex_api/ModelSet.h"
#include "oswin/ComObject.h"

namespace calvex {

// Enters the parser in the COM class registry.
void RegisterXMLParserClass();
// Enters the streaming parser (TextForms.cpp).
void RegisterStreamingParserClass();

using SharedDocument = std::shared_ptr<pugi::xml_document>;

class XMLModelNode : public plat::ComObject<XMLModelNode, IXMLModelNode> {
public:
    XMLModelNode(SharedDocument doc, pugi::xml_node node) : m_doc(std::move(doc)), m_node(node) {}
    HRESULT get_Name(BSTR* name) override;
    HRESULT GetAttribute(BSTR name, BSTR* value) override;
    HRESULT GetAttributeName(LONG position, BSTR* name) override;
    HRESULT get_ChildCount(LONG* n) override;
    HRESULT GetChild(VARIANT index, IXMLModelNode** child) override;

private:
    SharedDocument m_doc;
    pugi::xml_node m_node;
};

class XMLModelNodeList : public plat::ComObject<XMLModelNodeList, IXMLModelNodeList> {
public:
    XMLModelNodeList(SharedDocument doc, pugi::xml_node parent) : m_doc(std::move(doc)), m_parent(parent) {}
    HRESULT get_Length(LONG* n) override;
    HRESULT GetItem(VARIANT index, IXMLModelNode** item) override;

private:
    SharedDocument m_doc;
    pugi::xml_node m_parent;
};

class XMLModelParser : public plat::ComObject<XMLModelParser, IXMLModelParser> {
public:
    HRESULT Reset() override;
    HRESULT LoadFile(BSTR path) override;
    HRESULT LoadText(BSTR text) override;
    HRESULT GetTopElements(IXMLModelNodeList** list) override;

private:
    SharedDocument m_doc;
};

// The element children of node, in document order (comments and text skipped).
int ElementCount(pugi::xml_node node);
pugi::xml_node ElementAt(pugi::xml_node node, int index);

}  // namespace calvex
