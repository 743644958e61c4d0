// The framework's model files and interaction-parameter models: the XML
// parser over the model files, the property manager's model-set interface
// (load a model file, create an option's property object, the IP models of
// the loaded packages, completion over the compounds), the interaction-
// parameter manager and the faces of one interaction-parameter model.
#pragma once
#include "oswin/Unknown.h"
#include "oswin/Variant.h"

struct ICalvexPropertyManager;
struct ICompoundCollection;

constexpr CLSID CLSID_CalvexIPManager = GuidFrom("4216CEC7-F23A-AC8A-E3AF-D306BA69A52E");
constexpr CLSID CLSID_CalvexXMLParser = GuidFrom("5F218A12-A358-DB06-5C02-7CE8FAA09117");
constexpr CLSID CLSID_CalvexStreamingXMLParser = GuidFrom("E56DD82C-C4BC-D5BA-5546-1F8D575D9AEB");

// A parser failure: a file that is missing or not well-formed XML, an index
// outside a list, an attribute an element does not have.
constexpr HRESULT CALVEX_E_XMLLOAD = static_cast<HRESULT>(0x80040700u);
constexpr HRESULT CALVEX_E_XMLINDEX = static_cast<HRESULT>(0x80040704u);
constexpr HRESULT CALVEX_E_XMLNOATTRIBUTE = static_cast<HRESULT>(0x80040708u);
// A model file the property manager cannot use: unreadable, no phase it
// knows, or a package the catalogue does not hold.
constexpr HRESULT CALVEX_E_MODELFILE = static_cast<HRESULT>(0x80040710u);
constexpr HRESULT CALVEX_E_UNKNOWNPACKAGE = static_cast<HRESULT>(0x80040714u);
// An option class the framework does not know, or a package it cannot build.
constexpr HRESULT CALVEX_E_UNKNOWNCLASS = static_cast<HRESULT>(0x80040718u);
constexpr HRESULT CALVEX_E_PACKAGEBUILD = static_cast<HRESULT>(0x8004071Cu);

// One element of a loaded document. Indexes are 32-bit integer VARIANTs.
struct IXMLModelNode : IDispatch {
    static constexpr IID iid = GuidFrom("3C8F6E21-5A0B-4D7E-9C14-2B6A8D0F7E31");
    virtual HRESULT get_Name(BSTR* name) = 0;
    // The value of the attribute of that name (a new BSTR).
    virtual HRESULT GetAttribute(BSTR name, BSTR* value) = 0;
    // The name of the attribute at a position (from 0).
    virtual HRESULT GetAttributeName(LONG position, BSTR* name) = 0;
    virtual HRESULT get_ChildCount(LONG* n) = 0;
    // The child element at an index (from 0), AddRef'd for the caller.
    virtual HRESULT GetChild(VARIANT index, IXMLModelNode** child) = 0;

protected:
    ~IXMLModelNode() = default;
};

// A list of elements (the top elements of a document).
struct IXMLModelNodeList : IDispatch {
    static constexpr IID iid = GuidFrom("5E2B7C94-1D3F-4A86-B0E5-7F9C2A4D6B18");
    virtual HRESULT get_Length(LONG* n) = 0;
    virtual HRESULT GetItem(VARIANT index, IXMLModelNode** item) = 0;

protected:
    ~IXMLModelNodeList() = default;
};

// The DOM-style parser. Every call returns a non-negative code on success.
struct IXMLModelParser : IDispatch {
    static constexpr IID iid = GuidFrom("65517567-7934-3CC9-0859-5C963505FF1C");
    virtual HRESULT Reset() = 0;
    virtual HRESULT LoadFile(BSTR path) = 0;
    virtual HRESULT LoadText(BSTR text) = 0;
    // The children of the document's root element, AddRef'd for the caller.
    virtual HRESULT GetTopElements(IXMLModelNodeList** list) = 0;

protected:
    ~IXMLModelParser() = default;
};

// The property manager's model set.
struct ICalvexModelSet : IDispatch {
    static constexpr IID iid = GuidFrom("B38363E4-4992-C834-38B5-E891E7A4288A");
    // Reads a model file and loads the catalogue package its PropertyModel
    // names for the file's phase ("Vapour"/"Vapor", "Liquid", both for
    // "ALL"); a "Flash" file is accepted. first starts a new model set.
    virtual HRESULT LoadModelFile(BSTR path, VARIANT_BOOL first) = 0;
    // Puts the library class an option's class name stands for into the
    // phase's package cell of the property id. Phase 0 or 3 vapour, 1 or 4
    // liquid.
    virtual HRESULT CreateOption(LONG propertyId, LONG phase, BSTR className, ICompoundCollection* compounds,
                                 BSTR databasesPath, IDispatch* ipManager) = 0;
    // The interaction-parameter models of the loaded packages: their number,
    // a VARIANT holding a SAFEARRAY of BSTR names and one holding a
    // SAFEARRAY of I4 pane counts (the caller clears both).
    virtual HRESULT GetIPModels(LONG* n, VARIANT* names, VARIANT* paneCounts) = 0;
    // Builds the packages over the compounds of the collection.
    virtual HRESULT Complete(ICompoundCollection* compounds) = 0;
    // Finishes the built packages.
    virtual HRESULT FinishModels() = 0;

protected:
    ~ICalvexModelSet() = default;
};

// The property manager's IP-model interface: the models learn the compounds
// their interaction-parameter sets are over (the packages are built over
// the collection's compounds).
struct ICalvexIPModels : IDispatch {
    static constexpr IID iid = GuidFrom("8A39F3CA-B819-D467-29D8-BE3DAD320F8F");
    virtual HRESULT SetIPModelCompounds(ICompoundCollection* compounds) = 0;

protected:
    ~ICalvexIPModels() = default;
};

// The interaction-parameter manager.
struct ICalvexIPManager : IDispatch {
    static constexpr IID iid = GuidFrom("827AA393-B4C2-99AD-0717-842144926FF3");
    virtual HRESULT SetPropertyManager(ICalvexPropertyManager* manager) = 0;
    // Reads the interaction parameters of the collection's compounds for the
    // models of the manager's packages.
    virtual HRESULT LoadIPs(ICompoundCollection* compounds, BSTR databasesPath) = 0;
    // Hands the read parameters to the packages.
    virtual HRESULT SetIPsInPackages(ICompoundCollection* compounds) = 0;

protected:
    ~ICalvexIPManager() = default;
};

// The interaction-parameter object of one model: a parameter by pane and
// ordered pair (i, j), compounds counted from 0.
struct IIPValueRead : IDispatch {
    static constexpr IID iid = GuidFrom("CA9DFF2A-253C-D136-BCAF-1168371377D5");
    virtual HRESULT get_Value(LONG pane, LONG i, LONG j, double* value) = 0;

protected:
    ~IIPValueRead() = default;
};
using IExtractInteractionParameters = IIPValueRead;

// The key the set names itself by ("wl", "nrtl", "hmix"), a new BSTR.
struct IIPSetName : IDispatch {
    static constexpr IID iid = GuidFrom("ADF790A1-BBFE-4DEC-8721-FFF0E47C1FA8");
    virtual HRESULT get_Name(BSTR* name) = 0;

protected:
    ~IIPSetName() = default;
};

// The user's value of a pair: written and marked specified.
struct IIPSpecifiedValue : IDispatch {
    static constexpr IID iid = GuidFrom("C6A1AF23-18BF-13C6-6F95-B4EC52308AF3");
    virtual HRESULT PutSpecifiedValue(LONG pane, LONG i, LONG j, double value) = 0;

protected:
    ~IIPSpecifiedValue() = default;
};

// Whether the user specified an entry (0 no).
struct IIPSpecification : IDispatch {
    static constexpr IID iid = GuidFrom("A2B1CBD0-FB05-A1C8-EA62-34232202209B");
    virtual HRESULT IsSpecified(LONG pane, LONG i, LONG j, int* specified) = 0;

protected:
    ~IIPSpecification() = default;
};

// A value written without the user's mark (defaults).
struct IIPValueWrite : IDispatch {
    static constexpr IID iid = GuidFrom("174AB0BB-35B5-DE8F-566C-5947BB5F5B0D");
    virtual HRESULT put_Value(LONG pane, LONG i, LONG j, double value) = 0;

protected:
    ~IIPValueWrite() = default;
};
using ISetupInteractionParameters = IIPValueWrite;

// Reads every parameter of the model again from the databases and clears
// the user's marks.
struct IIPReload : IDispatch {
    static constexpr IID iid = GuidFrom("B13D3A7F-760B-E428-5939-C5084E97DE5B");
    virtual HRESULT ReloadAll(BSTR databasesPath, ICompoundCollection* compounds) = 0;

protected:
    ~IIPReload() = default;
};

// The compound-collection object: the interface the collection is made
// under, and its way to the interaction-parameter objects of a model.
struct ICompoundIPAccess : IDispatch {
    static constexpr IID iid = GuidFrom("2425B0BA-14D9-8FA2-76CF-67909C3FDFE9");
    virtual HRESULT get_InteractionParameters(BSTR model, IDispatch** parameters) = 0;

protected:
    ~ICompoundIPAccess() = default;
};
