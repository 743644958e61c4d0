// The framework's XML parser: the root element's children are the top
// elements; a missing file, malformed XML, an index outside a list or a
// missing attribute give negative results; elements outlive the parser.
// And the model set's refusals: an unknown package, an unreadable file.
#include <gtest/gtest.h>

#include "ComSetupCase.h"
#include "calvex_api/ModelSet.h"
#include "nexum/MainThread.h"
#include "oswin/Bstr.h"

using testsupport::WriteBytes;

namespace {

class XMLParserTest : public ComSetupCase {
protected:
    IXMLModelParser* NewParser() {
        IXMLModelParser* p = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_CalvexXMLParser, nullptr, 23, IXMLModelParser::iid,
                                   reinterpret_cast<void**>(&p)),
                  S_OK);
        return p;
    }
    static HRESULT Load(IXMLModelParser* p, const std::string& path) {
        BSTR b = plat::ToBstr(path);
        const HRESULT hr = p->LoadFile(b);
        SysFreeString(b);
        return hr;
    }
    static VARIANT Index(int i) {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = i;
        return v;
    }
};

TEST_F(XMLParserTest, TopElementsAttributesAndFailures) {
    const std::string dir = MakeDir("xml");
    WriteBytes(dir + "/good.xml",
               "<?xml version=\"1.0\"?><Root><!-- c --><Phase Name=\"Liquid\"/>"
               "<PropertyModel Name=\"M\" TYPE=\"EOS\"><PropertyMethod "
               "PropertyName=\"P\"/>text</PropertyModel></Root>");
    WriteBytes(dir + "/bad.xml", "<Root><Phase Name=\"Liquid\"></Root>");
    IXMLModelParser* parser = NewParser();
    ASSERT_NE(parser, nullptr);

    // Negative results: a missing file, malformed XML, no document.
    EXPECT_LT(Load(parser, dir + "/missing.xml"), 0);
    EXPECT_LT(Load(parser, dir + "/bad.xml"), 0);
    IXMLModelNodeList* list = nullptr;
    EXPECT_LT(parser->GetTopElements(&list), 0);
    EXPECT_EQ(list, nullptr);

    // Backslashes are the directory separator; names match without regard to case.
    ASSERT_GE(Load(parser, dir + "\\GOOD.xml"), 0);
    ASSERT_GE(parser->GetTopElements(&list), 0);
    LONG n = 0;
    EXPECT_GE(list->get_Length(&n), 0);
    EXPECT_EQ(n, 2);  // the comment is no element
    IXMLModelNode* model = nullptr;
    ASSERT_GE(list->GetItem(Index(1), &model), 0);
    IXMLModelNode* none = nullptr;
    EXPECT_LT(list->GetItem(Index(2), &none), 0);
    EXPECT_LT(list->GetItem(Index(-1), &none), 0);
    EXPECT_EQ(none, nullptr);
    list->Release();
    // The element outlives a reset of its parser.
    EXPECT_GE(parser->Reset(), 0);
    parser->Release();

    BSTR s = nullptr;
    EXPECT_GE(model->get_Name(&s), 0);
    EXPECT_EQ(plat::FromBstr(s), "PropertyModel");
    SysFreeString(s);
    BSTR key = plat::ToBstr("TYPE");
    EXPECT_GE(model->GetAttribute(key, &s), 0);
    EXPECT_EQ(plat::FromBstr(s), "EOS");
    SysFreeString(s);
    SysFreeString(key);
    key = plat::ToBstr("Package");
    EXPECT_LT(model->GetAttribute(key, &s), 0);
    SysFreeString(key);
    EXPECT_GE(model->GetAttributeName(1, &s), 0);
    EXPECT_EQ(plat::FromBstr(s), "TYPE");
    SysFreeString(s);
    EXPECT_LT(model->GetAttributeName(2, &s), 0);
    EXPECT_GE(model->get_ChildCount(&n), 0);
    EXPECT_EQ(n, 1);
    IXMLModelNode* child = nullptr;
    EXPECT_GE(model->GetChild(Index(0), &child), 0);
    EXPECT_LT(model->GetChild(Index(1), &none), 0);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_R8;
    EXPECT_LT(model->GetChild(text, &none), 0);  // an index is an integer
    child->Release();
    model->Release();
}

TEST_F(XMLParserTest, ModelFilesTheFrameworkRefuses) {
    auto setup = NewSetup();
    ASSERT_TRUE(setup->IsCOMCalvexCreationOK());
    const std::string dir = ModelsDir();
    WriteBytes(dir + "/zz_unknown.xml", ModelFile("Liquid", "Unknown", "nosuchkey"));
    WriteBytes(dir + "/zz_solid.xml", ModelFile("Solid", "Solid", "preos"));
    plat::HostLog().Clear();
    for (const char* file : {"zz_unknown.xml", "zz_solid.xml", "zz_missing.xml"}) {
        setup->SetLiquidXMLFile(Text(file));
        EXPECT_FALSE(setup->ParseOneXMLFile(1)) << file;
    }
    EXPECT_EQ(plat::HostLog().Count(plat::LogKind::Error, "COMCalvex-SetPropModelFail"), 3);
    // The set-up keeps its objects; a good file still loads, off the main
    // thread as well.
    EXPECT_NE(setup->GetCOMPropertyManager(), nullptr);
    setup->SetLiquidXMLFile(Text("liquid_pr.xml"));
    {
        plat::ScopedOffMainThread off;
        EXPECT_TRUE(setup->ParseOneXMLFile(1));
        EXPECT_TRUE(setup->SetFlashCtlValue(COMFPackSetup::MaxEquilibriumPhases, 3));
        EXPECT_EQ(setup->NumbComp(), 0);
    }
    int phases = 0;
    EXPECT_TRUE(setup->GetFlashCtlValue(COMFPackSetup::MaxEquilibriumPhases, &phases));
    EXPECT_EQ(phases, 3);
    // -1 releases every COM object.
    EXPECT_TRUE(setup->ParseOneXMLFile(-1));
    EXPECT_EQ(setup->GetCOMPropertyManager(), nullptr);
    EXPECT_FALSE(setup->ParseOneXMLFile(1));
}

}  // namespace
