// The component manager's side of the COM property framework: binding added
// components to their compounds, the components of extension packages, the
// agreement of a list with a compound collection, and the component names
// the framework's loader offers.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

#include "calvex_api/BasicCompound.h"
#include "calvex_api/CompoundCollection.h"
#include "calvex_api/CompoundCollectionEdit.h"
#include "calvex_api/CompoundLoader.h"
#include "calvex_api/ExtensionHandler.h"
#include "components/CompName.h"
#include "components/CompNameList.h"
#include "components/ComponentCOM.h"
#include "databases/ComponentDBManager.h"
#include "databases/ComponentManager.h"
#include "databases/IPManager.h"
#include "nexum/Messages.h"
#include "oswin/SafeArray.h"
#include "oswin/Variant.h"

using plat::BstrArg;
using plat::ComRef;

namespace {

// A VARIANT cleared when it goes.
class VariantHolder {
public:
    // VariantInit sets the tag to VT_EMPTY, so the VariantClear in Put and in the destructor has a
    // valid VARIANT to work on even when nothing was stored.
    VariantHolder() { VariantInit(&m_v); }
    ~VariantHolder() { VariantClear(&m_v); }
    VariantHolder(const VariantHolder&) = delete;
    VariantHolder& operator=(const VariantHolder&) = delete;
    // Clearing first means a second use as an out-parameter does not leak the earlier string or
    // array. The holder keeps ownership, so a caller must not clear the VARIANT itself.
    VARIANT* Put() {
        VariantClear(&m_v);
        return &m_v;
    }
    const VARIANT& Get() const { return m_v; }

private:
    VARIANT m_v;
};

// A scalar VARIANT as text: strings as they are, numbers written out.
bool ScalarText(const VARIANT& v, Text& out) {
    // A type without a case here, such as VT_EMPTY or VT_BOOL, gives false and leaves out
    // untouched. ArrayTexts then rejects the whole array.
    switch (v.vt) {
        case VT_BSTR:
            out = plat::FromBstr(v.bstrVal);
            return true;
        case VT_I2:
            out = Text::Format("%d", static_cast<int>(v.iVal));
            return true;
        case VT_I4:
            out = Text::Format("%ld", static_cast<long>(v.lVal));
            return true;
        case VT_INT:
            out = Text::Format("%d", v.intVal);
            return true;
        case VT_R8:
            // Seventeen significant digits are enough to restore a double exactly. A whole value
            // such as 64.0 comes out as "64", which WholeNumber accepts, while 64.5 stays "64.5"
            // and is refused there.
            out = Text::Format("%.17g", v.dblVal);
            return true;
        default:
            return false;
    }
}

// The first n elements of a one-dimensional array in a VARIANT as texts;
// false when it is no such array or holds fewer than n.
bool ArrayTexts(const VARIANT& v, LONG n, std::vector<Text>& out) {
    out.clear();
    if (n < 0) return false;
    // Zero elements succeed before the VARIANT is looked at, so an empty VARIANT with a count of 0
    // is a valid answer.
    if (n == 0) return true;
    if (!(v.vt & VT_ARRAY) || !v.parray || SafeArrayGetDim(v.parray) != 1) return false;
    LONG lo = 0, hi = -1;
    // Both bounds are inclusive, so bounds 1 and 5 mean 5 elements. The 64-bit sum keeps extreme
    // bounds from overflowing. An array longer than n is accepted and its tail ignored.
    if (SafeArrayGetLBound(v.parray, 1, &lo) != S_OK || SafeArrayGetUBound(v.parray, 1, &hi) != S_OK ||
        static_cast<int64_t>(hi) - lo + 1 < n)
        return false;
    const VARTYPE element = static_cast<VARTYPE>(v.vt & VT_TYPEMASK);
    // The index runs in the array's own numbering: with a lower bound of 1 and n of 3 it reads
    // elements 1, 2 and 3 into out[0] to out[2].
    for (LONG i = lo; i < lo + n; ++i) {
        VARIANT e;
        VariantInit(&e);
        if (element == VT_VARIANT) {
            if (SafeArrayGetElement(v.parray, &i, &e) != S_OK) return false;
        } else {
            // A typed array delivers the bare value without a tag, so the tag is set by hand and
            // the value is written straight into the union. The numeric members share one address,
            // which is why &e.lVal also serves for a double.
            e.vt = element;
            if (element == VT_BSTR) e.bstrVal = nullptr;
            if (SafeArrayGetElement(v.parray, &i,
                                    element == VT_BSTR ? static_cast<void*>(&e.bstrVal)
                                                       : static_cast<void*>(&e.lVal)) != S_OK)
                return false;
        }
        Text t;
        const bool ok = ScalarText(e, t);
        // SafeArrayGetElement hands out a copy of a string, which must be freed here. Clearing
        // before the test of ok frees it for a rejected element too. After a failure out may hold
        // the elements read so far, so callers must go by the result.
        VariantClear(&e);
        if (!ok) return false;
        out.push_back(t);
    }
    return true;
}

// A whole number of 32 bits written as text, blanks aside.
bool WholeNumber(const Text& text, long& value) {
    const Text t = text.Trimmed();
    if (t.IsEmpty()) return false;
    // strtoll sets errno on overflow but does not reset it on success, so an old error would
    // otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    // The end test refuses trailing characters, as in "12a", and a lone sign. The range test is
    // needed because strtoll reads 64 bits: "3000000000" parses but does not fit. On failure value
    // keeps what it had.
    if (errno != 0 || !end || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<long>(v);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Compounds of the collection

bool ComponentManager::GetCOMCompound(int index, IBasicCompound** compound) {
    *compound = nullptr;
    ComRef<IDispatch> item;
    HRESULT hr = m_COMCollection->Item(index, item.Put());
    // Success with a null object is turned into an error, so that the query below has an object to
    // ask.
    if (hr == S_OK && !item) hr = E_POINTER;
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-get_CompoundFailed", hr);
        return false;
    }
    ComRef<IBasicCompound> basic;
    hr = plat::Query(item.Get(), basic);
    if (FAILED(hr)) {
        ErrorMsg("COMCalvex-QIFailed", hr);
        return false;
    }
    // The local reference is dropped on return, so the caller gets one of its own and must release
    // it. The callers here take it into a ComRef.
    basic->AddRef();
    *compound = basic.Get();
    return true;
}

bool ComponentManager::BindCOMCompound(ComponentInfo* component, int index, int mode) {
    ComRef<IBasicCompound> compound;
    if (!GetCOMCompound(index, compound.Put())) return false;
    HRESULT hr = S_OK;
    if (mode == 2) {
        hr = component->CopyPCToCOM(compound.Get());
    } else if (mode == 0 || mode == 1) {
        // The compound's data replace the component's only when the whole
        // compound reads: the component is the database manager's, shared
        // by every package, and a read that stops half way would spoil it.
        ComponentInfo trial(nullptr, Text());
        trial.SetPrivateRecord(true);
        // The compound is read twice, first into the throwaway trial and then into the component,
        // which is touched only if the first read succeeded.
        hr = trial.CopyPCFromCOM(compound.Get());
        if (SUCCEEDED(hr)) hr = component->CopyPCFromCOM(compound.Get());
    }
    // Nothing is reported here because the copy makes its own report. Leaving at this point also
    // keeps the component unbound after a failed copy.
    if (FAILED(hr)) return false;
    // Binding follows the copy because reading a compound takes the component out of COM mode.
    component->SetCOMBasicCompound(compound.Get(), 0);
    component->SetCOMCalvex(1);
    return true;
}

void ComponentManager::RemoveCOMCompoundOf(long id) {
    if (!m_COMCollection) return;
    LONG n = 0;
    if (m_COMCollection->GetNumberOfCompounds(&n) != S_OK) return;
    for (LONG i = 0; i < n; ++i) {
        ComRef<IDispatch> item;
        ComRef<IBasicCompound> compound;
        LONG compoundId = 0;
        // A compound that cannot be fetched or asked for its id is passed over, so one bad entry
        // does not end the search.
        if (m_COMCollection->Item(i, item.Put()) != S_OK || FAILED(plat::Query(item.Get(), compound)) ||
            compound->get_MerovanceID(&compoundId) != S_OK || compoundId != id)
            continue;
        ComRef<ICompoundCollectionEdit> edit;
        HRESULT hr = plat::Query(m_COMCollection, edit);
        if (SUCCEEDED(hr)) hr = edit->MoveCompound(i, n);
        // After a failed move the last compound is still a different one, so going on to
        // RemoveLastCompound would drop the wrong entry.
        if (FAILED(hr)) {
            ErrorMsg("COMCalvex-MoveCompoundFailed", hr);
            return;
        }
        if (FAILED(hr = edit->RemoveLastCompound())) ErrorMsg("COMCalvex-RemoveLastCompoundFailed", hr);
        // The search ends with the first match, since i and n no longer describe the collection
        // after the removal.
        return;
    }
}

// ---------------------------------------------------------------------------
// Extension packages

bool ComponentManager::AddExtPkgComponent(long id, int index, ICOMExtensionHandler* handler) {
    // The lambda calls this same method again; on the main thread the test passes and the work is
    // done there. The other methods here with this test follow the same pattern.
    if (!OnMainThread())
        return plat::RunOnMainThread(false, [&] { return AddExtPkgComponent(id, index, handler); });
    ComponentDBManager* db = DBManager();
    if (!db) return false;
    ComponentInfo* component = db->GetInternalComponent(id);
    // A database record is ours until it is in the package; then the
    // database manager holds it with its other components.
    std::unique_ptr<ComponentInfo> record;
    if (!component) {
        record.reset(db->Get(id));
        component = record.get();
    }
    if (!component) return false;
    // A record just read from the database is freed by record on this return, because the list
    // already has a component of that id.
    if (m_componentList.FindIndex(component->IdGet()) != ComponentList::kNoIndex) return true;

    if (m_COMCollection && handler) {
        // On failure the component must be out of the list again before this returns, because
        // record then deletes a component that came from the database.
        if (!TakeExtPkgCompound(component, index, handler)) {
            RemoveCOMCompoundOf(id);
            return false;
        }
    } else {
        if (!component->IsFinished()) db->GetComponentManager()->FinishComponent(component);
        JoinList(component);
    }
    // Ownership moves to the database manager only after the component has joined. The list keeps
    // the same pointer, so the object must not be deleted here.
    if (record) db->RebuildLists(record.release());
    return true;
}

bool ComponentManager::TakeExtPkgCompound(ComponentInfo* component, int index,
                                          ICOMExtensionHandler* handler) {
    // The compound at the place the component is about to take.
    ComRef<IBasicCompound> compound;
    // Positions count from 0 and the component has not joined yet, so the current count is its
    // future place. With 3 components in the list this fetches compound 3, and the collection must
    // already hold 4.
    if (!GetCOMCompound(ActualNC(), compound.Put())) return false;
    HRESULT hr = ExtHandlerAddPkgLastComp(handler, compound.Get());
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-AddPkgLastCompFailed", hr);
        return false;
    }
    int n = 0;
    VariantHolder names;
    std::vector<Text> given;
    hr = ExtHandlerGetPkgCompInfo(handler, index, compound.Get(), &n, names.Put());
    // A success code with fewer than n readable names, or with a negative n, is treated as a
    // failure, so no partial set of values is applied.
    if (hr == S_OK && !ArrayTexts(names.Get(), n, given)) hr = E_INVALIDARG;
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-GetPkgCompInfoFailed", hr);
        return false;
    }
    // The package's values first; completion estimates only what it lacks.
    for (const Text& name : given) component->SetPropFromExternalPackage(name, compound.Get());
    // DBManager() is used without a test because AddExtPkgComponent has already returned when
    // there is none.
    DBManager()->GetComponentManager()->FinishComponent(component);
    // JoinList overwrites m_lastAdded, so the old value is kept here for LeaveList to restore if
    // the copy fails.
    ComponentInfo* previousLast = m_lastAdded;
    JoinList(component);
    if (FAILED(component->CopyPCToCOM(compound.Get()))) {
        LeaveList(component, previousLast);
        return false;
    }
    component->SetCOMBasicCompound(compound.Get(), 0);
    component->SetCOMCalvex(1);
    return true;
}

HRESULT ComponentManager::ExtHandlerGetPkgCompInfo(ICOMExtensionHandler* handler, int index,
                                                   IDispatch* compound, int* count, VARIANT* names) {
    if (!OnMainThread())
        return plat::RunOnMainThread(
            E_FAIL, [&] { return ExtHandlerGetPkgCompInfo(handler, index, compound, count, names); });
    if (!handler) return E_FAIL;
    LONG n = 0;
    const HRESULT hr = handler->GetPkgCompInfo(index, compound, &n, names);
    // The count is passed on even when the handler fails, so the result must be tested before it
    // is used. With a null handler *count is not written at all.
    if (count) *count = static_cast<int>(n);
    return hr;
}

HRESULT ComponentManager::ExtHandlerAddPkgLastComp(ICOMExtensionHandler* handler, IDispatch* compound) {
    if (!OnMainThread())
        return plat::RunOnMainThread(E_FAIL, [&] { return ExtHandlerAddPkgLastComp(handler, compound); });
    return handler ? handler->AddPkgLastComp(compound) : E_FAIL;
}

long ComponentManager::ReleaseObject(IDispatch* object) {
    if (!OnMainThread())
        return plat::RunOnMainThread(static_cast<long>(E_FAIL), [&] { return ReleaseObject(object); });
    // Release gives the number of references left, so 0 is a normal result here, and the failure
    // value is the negative E_FAIL.
    return object ? static_cast<long>(object->Release()) : static_cast<long>(E_FAIL);
}

// ---------------------------------------------------------------------------
// Agreement with a compound collection

bool ComponentManager::SynchronizeWithComCalvex(bool flag, ComponentList* list,
                                                ICompoundCollection* collection) {
    if (!OnMainThread())
        return plat::RunOnMainThread(false, [&] { return SynchronizeWithComCalvex(flag, list, collection); });
    ComponentDBManager* db = DBManager();
    if (!collection || !db) return false;
    ComponentList* target = list ? list : &m_componentList;

    // Every compound and its id first, so a collection that cannot be read
    // changes nothing.
    LONG n = 0;
    HRESULT hr = collection->GetNumberOfCompounds(&n);
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-GetNumberOfCompoundsFailed", hr);
        return false;
    }
    struct Found {
        IBasicCompound* compound;  // one reference held
        long id;
    };
    std::vector<Found> found;
    // Found holds plain pointers, so the references must be given back by hand on each way out of
    // the reading loop. If the third of five compounds fails, the two already collected are
    // released.
    const auto releaseAll = [&found] {
        for (Found& f : found) f.compound->Release();
        found.clear();
    };
    for (LONG i = 0; i < n; ++i) {
        ComRef<IDispatch> item;
        hr = collection->Item(i, item.Put());
        if (hr == S_OK && !item) hr = E_POINTER;
        if (hr != S_OK) {
            ErrorMsg("COMCalvex-get_CompoundFailed", hr);
            releaseAll();
            return false;
        }
        ComRef<IBasicCompound> compound;
        if (FAILED(hr = plat::Query(item.Get(), compound))) {
            ErrorMsg("COMCalvex-QIFailed", hr);
            releaseAll();
            return false;
        }
        LONG id = 0;
        if ((hr = compound->get_MerovanceID(&id)) != S_OK) {
            ErrorMsg("COMCalvex-get_MerovanceIDFailed", hr);
            releaseAll();
            return false;
        }
        // The ComRef lets go at the end of each pass, so the entry in found needs its own
        // reference to last until the second loop.
        compound->AddRef();
        found.push_back({compound.Get(), static_cast<long>(id)});
    }

    target->SetCOMCompoundCollection(collection);
    if (target == &m_componentList) SetCOMCompoundCollection(collection);
    for (const Found& f : found) {
        bool isNew = false;
        ComponentInfo* component = db->GetInternalComponent(f.id);
        if (!component && f.id < ComponentDBManager::kLastDatabaseId) component = db->Get(f.id);
        if (component) {
            // The manager is asked again because component may come from either call above. One it
            // already holds gives false; a record from Get gives true unless the manager holds
            // that id by now.
            isNew = !db->GetInternalComponent(f.id);
        } else {
            // The compound itself holds everything the component needs.
            component = new ComponentInfo(db, Text());
            component->SetToEmpty();
            component->IdPut(f.id);
            isNew = true;
        }
        SyncWithComCalvex(component, f.compound, flag, target, isNew);
    }
    releaseAll();
    return true;
}

void ComponentManager::SyncWithComCalvex(ComponentInfo* component, IBasicCompound* compound, bool flag,
                                         ComponentList* list, bool isNew) {
    // Reading the compound leaves COM mode, so the binding comes after it.
    (void)component->CopyPCFromCOM(compound);
    component->SetCOMBasicCompound(compound, 0);
    component->SetCOMCalvex(1);
    // A held component stays where it is held; the database manager takes a
    // new one into its lists, which own it from then on.
    ComponentDBManager* db = DBManager();
    if (isNew) {
        if (flag)
            db->RebuildExtList(component, true);
        else
            db->RebuildLists(component);
    }
    // A component already in the list has only had its data and binding refreshed, and is not
    // appended a second time.
    if (list->FindIndex(component->IdGet()) == ComponentList::kNoIndex) {
        list->AddComponent(component);
        component->MakeMyPPExt(m_extPackage);
        // The interaction-parameter sets and m_lastAdded belong to this manager's own list, so a
        // list passed in by the caller leaves them alone.
        if (list == &m_componentList) {
            m_lastAdded = component;
            IndexedComponentInfo* last = list->operator[](static_cast<int>(list->NC()) - 1);
            m_ipManager->AddedComponent(last->GetIndex(), component->IdGet());
        }
    }
    // This runs even when nothing was appended, because the constants just read may differ from
    // those the packages were initialised with.
    BroadcastModifiedComponents();
    // Marking it finished keeps later code that tests IsFinished, such as AddExtPkgComponent, from
    // running the estimation on it.
    component->SetFinished(1);
}

// ---------------------------------------------------------------------------
// Names from the framework's loader

bool ProcessByCOMCalvex(ICompoundCollection* collection, CompNameList& names, bool readSynonymCounts) {
    if (!OnMainThread())
        return plat::RunOnMainThread(
            false, [&] { return ProcessByCOMCalvex(collection, names, readSynonymCounts); });
    if (!collection) return false;
    ComRef<ICompoundLoaderProvider> provider;
    HRESULT hr = plat::Query(collection, provider);
    if (FAILED(hr)) {
        ErrorMsg("COMCalvex-QIFailed", hr);
        return false;
    }
    ComRef<IDispatch> loaderObject;
    {
        BstrArg name("Merovance");
        hr = provider->GetLoader(name.Get(), loaderObject.Put());
    }
    if (hr == S_OK && !loaderObject) hr = E_POINTER;
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-GetLoaderFailed", hr);
        return false;
    }
    ComRef<ICompoundLoader> loader;
    if (FAILED(hr = plat::Query(loaderObject.Get(), loader))) {
        ErrorMsg("COMCalvex-QIFailed", hr);
        return false;
    }

    // The framework's own keys, spelt as it reports them.
    struct Column {
        const char* property;
        const char* failKey;
        std::vector<Text> values;
    };
    // The order matters: the code below takes names from 0, ids from 1, formulas from 2 and
    // families from 3. The synonym counts must stay last so that a column count of 4 leaves them
    // out.
    Column columns[] = {{"Name", "COMCalvex-Get_AllCompoundsFailed", {}},
                        {"MerovanceID", "COMCalvex->Get_AllCompoundsFailed", {}},
                        {"ChemicalFormula", "COMCalvex-Get_AllCompoundsFailed", {}},
                        {"Family", "COMCalvex-Get_AllCompundsFailed", {}},
                        {"NumberOfSynonymNames", "COMCalvex-Get_AllCompoundsFailed", {}}};
    // The synonym counts are read only to see that the loader agrees on the
    // number of compounds; no name list keeps them.
    const size_t nColumns = readSynonymCounts ? 5 : 4;
    LONG count = 0;
    for (size_t k = 0; k < nColumns; ++k) {
        Column& c = columns[k];
        VariantHolder values;
        LONG n = 0;
        BstrArg property(c.property);
        hr = loader->GetAllCompounds(property.Get(), values.Put(), &n);
        if (hr == S_OK && !ArrayTexts(values.Get(), n, c.values)) hr = E_INVALIDARG;
        if (hr != S_OK) {
            ErrorMsg(c.failKey, hr);
            return false;
        }
        // The first column sets the count that the others must match, since row i of each column
        // describes the same compound. 1200 names with 1199 ids are refused, because the rows
        // could no longer be paired.
        if (&c == &columns[0]) {
            count = n;
        } else if (n != count) {
            ErrorMsg("COMCalvex-NumCompsChanged", count, n);
            return false;
        }
    }

    // The set starts with the ids already in names. It is built after the columns have been read,
    // so the failures above leave names unchanged.
    std::set<long> present;
    for (int k = 0; k < names.Count(); ++k)
        if (names[k]) present.insert(names[k]->GetId());
    for (LONG i = 0; i < count; ++i) {
        const size_t k = static_cast<size_t>(i);
        long id = 0, family = 0;
        // The insert fails for an id already present, which skips both compounds the list has and
        // repeats within the loader's own answer. An unreadable id stops at the first test and is
        // not inserted.
        if (!WholeNumber(columns[1].values[k], id) || !present.insert(id).second) continue;
        // An unreadable family does not cost the compound its entry; it is stored with family 0.
        if (!WholeNumber(columns[3].values[k], family)) family = 0;
        // The family is cut to 16 signed bits before the cast, so 65535 becomes -1.
        names += new CompName(columns[0].values[k], columns[2].values[k], id,
                              static_cast<FenwixEnums::ChemicalFamily>(static_cast<int16_t>(family)),
                              CompName::kMainNameBit);
    }
    // The result is true even when no entry was appended, for instance when the list had each id
    // already.
    return true;
}
