// Text forms of the framework's objects. The property manager and the
// compound collection give their state as an XML text (the text interface)
// and take it back through the streaming parser, which hands a checked
// document to the object's stream-read interface. The property manager's
// extension text interface gives and takes the texts of an extended package
// and an extended flash.
#pragma once
#include "oswin/Unknown.h"

// The text interface: the object's state as a text (a new BSTR).
struct ICalvexTextForm : IDispatch {
    static constexpr IID iid = GuidFrom("83D499CD-887D-0DE4-EF48-ABC70F26E68D");
    virtual HRESULT GetText(BSTR* text) = 0;

protected:
    ~ICalvexTextForm() = default;
};

// The stream-read interface: the object takes a text written by its text
// interface. The object is left as it was when the text is refused.
struct ICalvexStreamRead : IDispatch {
    static constexpr IID iid = GuidFrom("9E36EB51-46EC-30D5-E0A6-A78A77549F03");
    virtual HRESULT ReadStreamText(BSTR text) = 0;

protected:
    ~ICalvexStreamRead() = default;
};

// The streaming parser (CLSID_CalvexStreamingXMLParser): checks that a text
// is a well-formed document and has the target read it.
struct ICalvexStreamingXMLParser : IDispatch {
    static constexpr IID iid = GuidFrom("8A8B6E61-7B15-D1DC-39E4-CB1232D74BCE");
    virtual HRESULT ReadInto(BSTR text, IDispatch* target) = 0;

protected:
    ~ICalvexStreamingXMLParser() = default;
};

// The texts of the extension package and flash of a property manager; each
// is empty when the manager holds no such extension.
struct ICalvexExtensionText : IDispatch {
    static constexpr IID iid = GuidFrom("E9A3D5B7-0C48-4F26-9D1E-5B7C2A8F4036");
    virtual HRESULT GetExtendedPkgText(BSTR* text) = 0;
    virtual HRESULT GetExtendedFlashText(BSTR* text) = 0;
    virtual HRESULT LoadExtendedPkgText(BSTR text) = 0;
    virtual HRESULT LoadExtendedFlashText(BSTR text) = 0;

protected:
    ~ICalvexExtensionText() = default;
};

// A text the object cannot take: not its document, or values out of range.
constexpr HRESULT CALVEX_E_BADTEXT = static_cast<HRESULT>(0x80040720u);
