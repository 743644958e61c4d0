// A compound loader of the property framework whose columns a test scripts:
// each property a list of texts, a property it does not hold fails.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "calvex_api/CompoundLoader.h"
#include "nexum/MainThread.h"
#include "nexum/Text.h"
#include "oswin/Bstr.h"
#include "oswin/ComObject.h"
#include "oswin/SafeArray.h"

class ScriptedLoader : public plat::ComObject<ScriptedLoader, ICompoundLoader> {
public:
    std::map<std::string, std::vector<std::string>> columns;
    // Whether each call came on the main thread.
    std::vector<bool> onMainThread;
    HRESULT GetAllCompounds(BSTR prop, VARIANT* values, LONG* n) override {
        onMainThread.push_back(OnMainThread());
        const auto it = columns.find(plat::FromBstr(prop).c_str());
        if (it == columns.end()) return E_FAIL;
        SAFEARRAY* a = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(it->second.size()));
        for (LONG i = 0; i < static_cast<LONG>(it->second.size()); ++i) {
            BSTR b = plat::ToBstr(it->second[static_cast<size_t>(i)]);
            SafeArrayPutElement(a, &i, b);
            SysFreeString(b);
        }
        VariantClear(values);
        values->vt = VT_ARRAY | VT_BSTR;
        values->parray = a;
        *n = static_cast<LONG>(it->second.size());
        return S_OK;
    }
};
