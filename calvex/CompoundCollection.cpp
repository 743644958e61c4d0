#include "calvex/CompoundCollection.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "calvex/CompoundLoader.h"
#include "calvex/PropertyManager.h"
#include "calvex_api/CalvexGuids.h"
#include "databases/IPDataBase.h"
#include "databases/IPInfo.h"
#include "nexum/FilePath.h"
#include "oswin/ComRegistry.h"
#include "oswin/SafeArray.h"
#include "oswin/Variant.h"

namespace calvex {

namespace {

// Whether the file begins with the magic of a binary interaction-parameter
// database (little-endian u32).
bool HasIPDatabaseMagic(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char b[4] = {0, 0, 0, 0};
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    const uint32_t magic = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
    return magic == IPDBManager::kMagic;
}

// Adds the sets of the binary databases in dir that are not known yet: the
// file stem is the model key, the database header gives the panes.
void CollectIPSets(const Text& dir, std::map<std::string, LONG>& sets) {
    std::error_code ec;
    const std::filesystem::path where(dir.IsEmpty() ? std::string(".") : std::string(dir.c_str()));
    for (std::filesystem::directory_iterator it(where, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& path = it->path();
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        if (!Text(path.extension().string().c_str()).EqualsNoCase(Text(".dat"))) continue;
        const std::string key = path.stem().string();
        if (key.empty() || sets.count(key) || !HasIPDatabaseMagic(path)) continue;
        IPDBManager reader(nullptr);
        std::unique_ptr<IPInfo> set(reader.Get(Text(key.c_str()), 0, nullptr));
        if (set) sets[key] = set->GetVectorLength();
    }
}

}  // namespace

void RegisterCollectionClasses() {
    plat::ComRegistry::Register(CLSID_CompoundCollection, []() -> IUnknown* {
        return static_cast<ICompoundCollection*>(new CompoundCollection);
    });
    plat::ComRegistry::Register(CLSID_IndexArray,
                                []() -> IUnknown* { return static_cast<IIndexArray*>(new IndexArray); });
}

// ---------------------------------------------------------------------------
// Index array

HRESULT IndexArray::put_Size(LONG n) {
    if (n < 0) return E_INVALIDARG;
    m_values.assign(static_cast<size_t>(n), 0);
    return S_OK;
}

HRESULT IndexArray::get_Size(LONG* n) {
    if (!n) return E_POINTER;
    *n = static_cast<LONG>(m_values.size());
    return S_OK;
}

HRESULT IndexArray::SetValues(LONG n, const LONG* values) {
    if (n < 0 || static_cast<size_t>(n) > m_values.size()) return E_INVALIDARG;
    if (n > 0 && !values) return E_POINTER;
    std::copy(values, values + n, m_values.begin());
    return S_OK;
}

HRESULT IndexArray::GetValues(LONG n, LONG* values) {
    if (n < 0 || static_cast<size_t>(n) > m_values.size()) return E_INVALIDARG;
    if (n > 0 && !values) return E_POINTER;
    std::copy(m_values.begin(), m_values.begin() + n, values);
    return S_OK;
}

HRESULT IndexArray::get_IthValue(LONG i, LONG* value) {
    if (!value) return E_POINTER;
    if (i < 0 || static_cast<size_t>(i) >= m_values.size()) return DISP_E_BADINDEX;
    *value = m_values[static_cast<size_t>(i)];
    return S_OK;
}

HRESULT IndexArray::Reset() {
    m_values.clear();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Compound collection

CompoundCollection::~CompoundCollection() {
    ReleaseEntries(m_entries);
}

void CompoundCollection::ReleaseEntries(std::vector<Entry>& entries) {
    for (Entry& e : entries)
        if (e.compound) e.compound->Release();
    entries.clear();
}

CompoundCollection* CompoundCollection::Of(IUnknown* collection) {
    if (!collection) return nullptr;
    ICompoundCollection* face = nullptr;
    if (collection->QueryInterface(ICompoundCollection::iid, reinterpret_cast<void**>(&face)) != S_OK ||
        !face)
        return nullptr;
    auto* self = dynamic_cast<CompoundCollection*>(face);
    face->Release();
    return self;
}

HRESULT CompoundCollection::AddCompound(IBasicCompound* compound) {
    if (!compound) return E_POINTER;
    compound->AddRef();
    m_entries.push_back({compound, Count()});
    return S_OK;
}

IBasicCompound* CompoundCollection::Compound(int i) const {
    return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)].compound : nullptr;
}

int CompoundCollection::CaseIndex(int i) const {
    return i >= 0 && i < Count() ? m_entries[static_cast<size_t>(i)].caseIndex : -1;
}

HRESULT CompoundCollection::GetNumberOfCompounds(LONG* n) {
    if (!n) return E_POINTER;
    *n = static_cast<LONG>(m_entries.size());
    return S_OK;
}

HRESULT CompoundCollection::GetBasicCompound(LONG index, IBasicCompound** compound) {
    if (!compound) return E_POINTER;
    *compound = nullptr;
    IBasicCompound* c = Compound(index);
    if (!c) return DISP_E_BADINDEX;
    c->AddRef();
    *compound = c;
    return S_OK;
}

HRESULT CompoundCollection::Item(LONG index, IDispatch** item) {
    if (!item) return E_POINTER;
    *item = nullptr;
    IBasicCompound* c = Compound(index);
    if (!c) return DISP_E_BADINDEX;
    c->AddRef();
    *item = c;
    return S_OK;
}

HRESULT CompoundCollection::BuildSubCollection(ICompoundCollection* parent, LONG n, IIndexArray* indexArray) {
    if (!parent || !indexArray) return E_POINTER;
    auto* from = dynamic_cast<CompoundCollection*>(parent);
    if (!from || from == this) return E_INVALIDARG;
    LONG size = 0;
    HRESULT hr = indexArray->get_Size(&size);
    if (hr != S_OK) return hr;
    if (n < 0 || n > size) return E_INVALIDARG;
    std::vector<LONG> positions(static_cast<size_t>(n));
    if (n > 0 && (hr = indexArray->GetValues(n, positions.data())) != S_OK) return hr;
    for (LONG p : positions)
        if (p < 0 || p >= from->Count()) return E_INVALIDARG;

    // The parent's entries at the chosen positions, each with the case index
    // it has there.
    std::vector<Entry> chosen;
    chosen.reserve(positions.size());
    for (LONG p : positions) {
        Entry e = from->m_entries[static_cast<size_t>(p)];
        e.compound->AddRef();
        chosen.push_back(e);
    }
    ReleaseEntries(m_entries);
    m_entries = std::move(chosen);
    m_sub = true;
    return S_OK;
}

// ---------------------------------------------------------------------------
// Editing

void CompoundCollection::Renumber() {
    for (size_t i = 0; i < m_entries.size(); ++i) m_entries[i].caseIndex = static_cast<int>(i);
}

HRESULT CompoundCollection::AddLastCompound(IDispatch* compound, BSTR databasesPath) {
    if (m_sub) return E_UNEXPECTED;
    if (!compound) return E_POINTER;
    IBasicCompound* basic = nullptr;
    const HRESULT hr = compound->QueryInterface(IBasicCompound::iid, reinterpret_cast<void**>(&basic));
    if (FAILED(hr) || !basic) return FAILED(hr) ? hr : E_NOINTERFACE;
    // The query's reference is the one the entry keeps.
    m_entries.push_back({basic, Count()});
    m_databasesPath = plat::FromBstr(databasesPath);
    return S_OK;
}

HRESULT CompoundCollection::MoveCompound(LONG from, LONG to) {
    if (m_sub) return E_UNEXPECTED;
    const LONG n = static_cast<LONG>(m_entries.size());
    if (from < 0 || from >= n || to < 0 || to > n) return DISP_E_BADINDEX;
    const Entry moved = m_entries[static_cast<size_t>(from)];
    m_entries.erase(m_entries.begin() + from);
    // Before the compound that stood at to, which moved down by one when it
    // came after from.
    const LONG at = to > from ? to - 1 : to;
    m_entries.insert(m_entries.begin() + at, moved);
    Renumber();
    return S_OK;
}

HRESULT CompoundCollection::RemoveLastCompound() {
    if (m_sub) return E_UNEXPECTED;
    if (m_entries.empty()) return E_FAIL;
    IBasicCompound* last = m_entries.back().compound;
    m_entries.pop_back();
    if (last) last->Release();
    return S_OK;
}

// ---------------------------------------------------------------------------
// Loader and interaction-parameter catalogue

HRESULT CompoundCollection::GetLoader(BSTR name, IDispatch** loader) {
    if (!loader) return E_POINTER;
    *loader = nullptr;
    if (plat::FromBstr(name) != CompoundLoader::kMerovance) return E_INVALIDARG;
    *loader = static_cast<ICompoundLoader*>(new CompoundLoader);
    return S_OK;
}

HRESULT CompoundCollection::GetIPSets(LONG* n, VARIANT* keys, VARIANT* paneCounts) {
    if (!n || !keys || !paneCounts) return E_POINTER;
    std::map<std::string, LONG> sets;
    if (m_ipSource) {
        // Packages are built over the collection: their own sets are the
        // ones that can be read and written.
        for (const auto& [key, panes] : m_ipSource->IPSetsOfPackages()) sets[key] = panes;
    } else {
        IPDBManager::InitHierarchy();
        CollectIPSets(IPDBManager::GetDirectory(0), sets);
        CollectIPSets(BuildFilePath("Executable"), sets);
    }

    SAFEARRAY* keyArray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(sets.size()));
    SAFEARRAY* paneArray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(sets.size()));
    if (!keyArray || !paneArray) {
        SafeArrayDestroy(keyArray);
        SafeArrayDestroy(paneArray);
        return E_OUTOFMEMORY;
    }
    LONG i = 0;
    for (const auto& [key, panes] : sets) {
        BSTR b = plat::ToBstr(key);
        LONG p = panes;
        SafeArrayPutElement(keyArray, &i, b);
        SafeArrayPutElement(paneArray, &i, &p);
        SysFreeString(b);
        ++i;
    }
    VariantClear(keys);
    VariantClear(paneCounts);
    keys->vt = VT_ARRAY | VT_BSTR;
    keys->parray = keyArray;
    paneCounts->vt = VT_ARRAY | VT_I4;
    paneCounts->parray = paneArray;
    *n = static_cast<LONG>(sets.size());
    return S_OK;
}

}  // namespace calvex
