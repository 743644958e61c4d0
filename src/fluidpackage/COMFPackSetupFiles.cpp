// The package file: a small XML document naming the text forms of the
// property manager and the compound collection (and of an extended package
// and flash), the chosen vapour and liquid models with the method chosen for
// each of their property methods, and the flash family. Export writes it
// with its companion files; import reads it and rebuilds the framework's
// objects of the set-up from the companions.
#include <string>

#include "calvex_api/ExtensionHandler.h"
#include "calvex_api/ModelSet.h"
#include "calvex_api/PropertyManager.h"
#include "calvex_api/TextForms.h"
#include "fluidpackage/COMFPackSetup.h"
#include "fluidpackage/COMSetupCalls.h"
#include "nexum/FileName.h"
#include "nexum/FilePicker.h"
#include "nexum/Messages.h"
#include "nexum/SafeFormat.h"
#include "nexum/TextFile.h"

using namespace comsetup;

namespace {

constexpr const char* kNone = "<none>";

const char* StatusWord(int status) {
    if (status == 2) return "Adjustable";
    if (status == 1) return "Specified";
    return "Calculated";
}

ModifyState StatusOfWord(const Text& word) {
    if (word == "Adjustable") return ModifyNotSpecified;
    if (word == "Specified") return ModifySpecified;
    return ModifyCalculated;
}

// The name without its extension (the part before the last '.').
Text BaseName(const Text& name) {
    const std::string s = name.str();
    const size_t dot = s.find_last_of('.');
    return dot == std::string::npos ? name : Text(s.substr(0, dot));
}

// Writes a text in one piece into dir + name (+ "." + type).
bool WriteWhole(const Text& dir, const Text& name, const Text& type, const Text& text) {
    TextFile file(dir, name, type);
    if (!file.Create()) return false;
    const bool written = file.PutText(text);
    return file.Close() && written;
}

// Reads a whole file of dir + name (+ "." + type); false when it cannot be opened.
bool ReadWhole(const Text& dir, const Text& name, const Text& type, Text& text) {
    TextFile file(dir, name, type);
    if (!file.Open(0)) return false;
    text = file.ReadAll();
    file.Close();
    return true;
}

Text NodeName(IXMLModelNode* node) {
    BSTR s = nullptr;
    if (!node || node->get_Name(&s) < 0) return Text();
    return TakeBstr(s);
}

// An attribute of an element; false when the element does not have it.
bool Attribute(IXMLModelNode* node, const char* name, Text& value) {
    Wide key{Text(name)};
    BSTR s = nullptr;
    if (node->GetAttribute(key.s, &s) < 0) return false;
    value = TakeBstr(s);
    return true;
}

VARIANT IndexVariant(LONG i) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = i;
    return v;
}

bool IsNone(const Text& model) {
    return model.IsEmpty() || model == kNone;
}

}  // namespace

// ---------------------------------------------------------------------------
// Export

Text COMFPackSetup::PackageDocument(const Text& n, const Text& ep, const Text& ef) {
    const std::string q = "\"";
    std::string doc;
    doc += "<COMCalvexPackage FileName = " + q + n.str() + q + ">\n";
    doc += "   <PropertyManager XMLFileName = " + q + n.str() + "PM.XML" + q + "/>\n";
    doc += "   <CompoundCollection XMLFileName = " + q + n.str() + "CC.XML" + q + "/>\n";
    if (!ep.IsEmpty()) doc += "   <IExtendedPkg FileName = " + q + n.str() + "EP.txt" + q + "/>\n";
    if (!ef.IsEmpty()) doc += "   <IExtendedFlsh FileName = " + q + n.str() + "EF.txt" + q + "/>\n";
    const auto methods = [&](const XMLPropPkgInfo* model) {
        if (!model) return;
        for (const PhaseModelOptions& o : model->options) {
            const int k = o.selected;
            const Text cls = (k >= 0 && k < static_cast<int>(o.classNames.size()))
                                 ? o.classNames[static_cast<size_t>(k)]
                                 : Text();
            doc += "      <SelectedMethod PROPNAME = " + q + o.name.str() + q + "  METHOD = " + q + cls.str() + q +
                   "  DISPLAYNAME = " + q + o.ChoiceText(k).str() + q + "  STATUS = " + q + StatusWord(o.status) +
                   q + "/>\n";
        }
    };
    doc += "   <VaporModel Name = " + q + m_vapourModelName.str() + q + ">\n";
    methods(m_vapourModels.Find(m_vapourModelName));
    doc += "   </VaporModel>\n";
    doc += "   <LiquidModel Name = " + q + m_liquidModelName.str() + q + ">\n";
    methods(m_liquidModels.Find(m_liquidModelName));
    doc += "   </LiquidModel>\n";
    doc += "<FlashFamily Name = " + q + m_flashFamilyName.str() + q + "/>\n";
    doc += "</COMCalvexPackage>\n";
    return Text(doc);
}

bool COMFPackSetup::ExportAsXML(const FileName& file) {
    if (IsNone(m_vapourModelName)) {
        Trace("Vapor Model didn't set up");
        return false;
    }
    if (IsNone(m_liquidModelName)) {
        Trace("Liquid Model didn't set up");
        return false;
    }
    m_flashFamilyName = "QUARNFlash";
    const Text pm = GetPMtext();
    // The databases path relative to "Executable": the file opens in any host.
    const Text cc = comsetup::CCTextToKeep(GetCCtext());
    const Text ep = GetEPPtext();
    const Text ef = GetEFPtext();
    if (file.IsEmpty()) return true;

    const Text dir = file.Directory();
    const Text n = BaseName(file.Name()).Trimmed();
    if (file.ExistsOnDisk()) {
        TextFile existing(dir, n, "ctf");
        if (!existing.Open(1)) {
            ErrorMsg("FileWriteProtected", file.FullPath());
            return false;
        }
        existing.Close();
    }
    if (!WriteWhole(dir, n, "ctf", PackageDocument(n, ep, ef)) || !WriteWhole(dir, n + "PM", "xml", pm) ||
        !WriteWhole(dir, n + "CC", "xml", cc) || (!ep.IsEmpty() && !WriteWhole(dir, n + "EP", "txt", ep)) ||
        (!ef.IsEmpty() && !WriteWhole(dir, n + "EF", "txt", ef))) {
        ErrorMsg("FileWriteProtected", file.FullPath());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Import

bool COMFPackSetup::SetOptionFromImport(int phase, const Text& propName, const Text& method, const Text&,
                                        ModifyState status) {
    XMLPropPkgInfo* model = nullptr;
    if (phase == 0)
        model = m_vapourModels.Find(m_vapourModelName);
    else if (phase == 1)
        model = m_liquidModels.Find(m_liquidModelName);
    if (!model) return false;
    PhaseModelOptions* option = model->FindOption(propName);
    if (!option) return false;
    for (size_t k = 0; k < option->classNames.size(); ++k) {
        if (option->classNames[k] != method) continue;
        option->selected = static_cast<int>(k);
        option->status = static_cast<int>(status);
        return true;
    }
    return false;
}

bool COMFPackSetup::ImportXML(const Text& fileName) {
    return OnMain<bool>(
        [&] {
            const auto failure = [this] {
                ErrorMsg("ImportFailure");
                return true;
            };
            if (!CreateXMLParser()) return failure();
            auto* parser = static_cast<IXMLModelParser*>(m_xmlParser);
            Text ep("Empty"), ef("Empty"), pm, cc;

            FileName chosen(fileName);
            if (fileName.IsEmpty()) {
                FNPromptStruct prompt;
                prompt.title = FindString("ImportXMLFiles");
                prompt.defaultExtension = "ctf";
                prompt.filters = {{FindString("ThermodynamicSettingsFile"), Text("ctf")},
                                  {FindString("AllFiles"), Text("*")}};
                chosen = FilePicker::ChooseFileName(prompt);
                if (chosen.IsEmpty()) return failure();
            }
            const Text dir = chosen.Directory();
            Text document;
            if (!ReadWhole(dir, chosen.Name(), "ctf", document)) return failure();
            {
                Wide text(document);
                if (parser->Reset() < 0 || parser->LoadText(text.s) < 0) return failure();
            }
            IXMLModelNodeList* top = nullptr;
            LONG n = 0;
            if (parser->GetTopElements(&top) < 0 || !top) return failure();
            const bool counted = top->get_Length(&n) >= 0;
            bool ok = counted;
            for (LONG i = 0; ok && i < n; ++i) {
                IXMLModelNode* e = nullptr;
                if (top->GetItem(IndexVariant(i), &e) < 0 || !e) {
                    ok = false;
                    break;
                }
                const Text element = NodeName(e);
                Text value;
                if (element == "PropertyManager" || element == "CompoundCollection") {
                    ok = Attribute(e, "XMLFileName", value) &&
                         ReadWhole(dir, value, "xml", element == "PropertyManager" ? pm : cc);
                } else if (element == "IExtendedPkg") {
                    ok = Attribute(e, "FileName", value) && ReadWhole(dir, value, "txt", ep);
                } else if (element == "IExtendedFlsh" || element == "IExtendedFlash") {
                    ok = Attribute(e, "FileName", value) && ReadWhole(dir, value, "txt", ef);
                } else if (element == "VaporModel" || element == "LiquidModel") {
                    const int phase = element == "VaporModel" ? 0 : 1;
                    ok = Attribute(e, "Name", value);
                    if (ok) (phase == 0 ? m_vapourModelName : m_liquidModelName) = value;
                    LONG children = 0;
                    ok = ok && e->get_ChildCount(&children) >= 0;
                    for (LONG c = 0; ok && c < children; ++c) {
                        IXMLModelNode* child = nullptr;
                        if (e->GetChild(IndexVariant(c), &child) < 0 || !child) {
                            ok = false;
                            break;
                        }
                        if (NodeName(child) == "SelectedMethod") {
                            Text prop, method, display, status;
                            ok = Attribute(child, "PROPNAME", prop) && Attribute(child, "METHOD", method) &&
                                 Attribute(child, "DISPLAYNAME", display) && Attribute(child, "STATUS", status);
                            if (ok) (void)SetOptionFromImport(phase, prop, method, display, StatusOfWord(status));
                        }
                        child->Release();
                    }
                } else if (element == "FlashFamily") {
                    ok = Attribute(e, "Name", value);
                    if (ok) m_flashFamilyName = value;
                }
                e->Release();
            }
            top->Release();
            if (!ok) return failure();

            if (pm.IsEmpty() || cc.IsEmpty()) return true;
            cc = comsetup::CCTextKept(cc);
            // A recall that fails leaves the objects half loaded: the caller
            // is told that nothing was recalled, and drops the package.
            if (!RecallComCalvex(pm.Trimmed(), cc.Trimmed(), ep.Trimmed(), ef.Trimmed())) return failure();
            return false;
        },
        true);
}

bool COMFPackSetup::ImportExtendedXML(const Text& extendedPkgText, const Text& extendedFlashText) {
    return OnMain<bool>(
        [&] {
            Queried<ICOMExtensionHandler> handler(m_propertyManager);
            if (!handler) {
                ErrorMsg("COMCalvex-QIFailed", static_cast<long>(handler.hr));
                return false;
            }
            Queried<ICalvexExtensionText> texts(m_propertyManager);
            VARIANT_BOOL hasPackage = VARIANT_FALSE, hasFlash = VARIANT_FALSE;
            (void)handler->HasPropertyExtension(&hasPackage);
            (void)handler->HasFlashExtension(&hasFlash);
            // The description of an extension from the parts the framework gives.
            const auto describe = [](const char* nameLabel, const char* descriptionLabel, BSTR name,
                                     BSTR description, BSTR setup, LONG files, Text& out) {
                out = Text();
                if (name) out = Text(nameLabel) + plat::FromBstr(name) + "\n";
                if (description) out = out + descriptionLabel + plat::FromBstr(description) + "\n";
                if (setup) out = out + "Setup Description: " + plat::FromBstr(setup) + "\n";
                out = out + Text(plat::SafeFormat("Setup Files Required: %d", plat::MakeArgs(static_cast<int>(files)))) +
                      "\n";
                SysFreeString(name);
                SysFreeString(description);
                SysFreeString(setup);
            };
            if (hasPackage != VARIANT_FALSE) {
                if (texts) {
                    Wide t(extendedPkgText);
                    (void)texts->LoadExtendedPkgText(t.s);
                }
                BSTR name = nullptr, description = nullptr, setup = nullptr;
                LONG files = 0;
                (void)handler->GetPropertyExtensionInfo(&name, &description, &files, &setup);
                m_maxExtPkgs = static_cast<int>(files);
                describe("Package Name: ", "Package Description: ", name, description, setup, files,
                         m_extPkgDescription);
            }
            if (hasFlash != VARIANT_FALSE) {
                if (texts) {
                    Wide t(extendedFlashText);
                    (void)texts->LoadExtendedFlashText(t.s);
                }
                BSTR name = nullptr, description = nullptr, setup = nullptr;
                LONG files = 0;
                (void)handler->GetFlashExtensionInfo(&name, &description, &files, &setup);
                m_maxExtFlashes = static_cast<int>(files);
                describe("Flash Name: ", "Flash Description: ", name, description, setup, files,
                         m_extFlashDescription);
            }
            return true;
        },
        true);
}
