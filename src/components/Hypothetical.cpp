// Hypothetical components, the UNIFAC groups of a component (in the record
// or, in COM mode, in the compound as two integer arrays and a count) and
// the sub-components of a mixture.
#include <algorithm>
#include <cstring>
#include <vector>

#include "calvex_api/BasicCompound.h"
#include "components/ComponentCOM.h"
#include "components/ComponentInfo.h"
#include "framework/COMPropertyMaps.h"

using namespace FenwixEnums;
using plat::RunOnMainThread;

namespace {

constexpr int kEmptyInt = ComponentInfo::kEmptyInt;
constexpr const char* kCountKey = "NumberOFUNIFACGroupsInCOM";
constexpr const char* kAtomicKey = "UNIFACAtomicGroupInCOM";
constexpr const char* kNumberKey = "UNIFACNumberGroupInCOM";

bool Is(const char* key, const char* name) {
    return key && std::strcmp(key, name) == 0;
}

// The values of an integer array the compound handed out, n of them
// (-32767 past the array's end).
HRESULT ReadIntArray(IDispatch* array, int n, std::vector<int>& out) {
    plat::ComRef<IIntArray> ints;
    HRESULT hr = plat::Query(array, ints);
    if (FAILED(hr)) return hr;
    LONG size = 0;
    hr = ints->get_Size(&size);
    if (hr != S_OK) return hr;
    std::vector<LONG> values(static_cast<size_t>(std::max<LONG>(size, 0)));
    if (size > 0) {
        hr = ints->GetValues(size, values.data());
        if (hr != S_OK) return hr;
    }
    out.assign(static_cast<size_t>(n), kEmptyInt);
    for (int k = 0; k < n && k < size; ++k) out[static_cast<size_t>(k)] = values[static_cast<size_t>(k)];
    return S_OK;
}

}  // namespace

ComponentInfo* ComponentInfo::NewHypo(Viewable* owner) {
    auto* c = new ComponentInfo(owner, Text());
    c->SetToEmpty();
    c->IdPut(0);
    c->NameAdd(new Text("Hypo"));
    return c;
}

// ---------------------------------------------------------------------------
// UNIFAC groups

void ComponentInfo::CreateUnifacGroups(unsigned n) {
    m_groups.assign(n, UnifacGroup{});
    m_globalModified = 1;
    NoteDataChange();
}

int ComponentInfo::GetNumberOfGroups() const {
    if (!m_COMMode) return static_cast<int>(m_groups.size());
    int n = 0;
    return GetUNIFACInfoFromCOM(kCountKey, n, 0) == S_OK ? n : 0;
}

int ComponentInfo::GetNumberGroup(int i) const {
    if (!m_COMMode)
        return i >= 0 && i < GetNumberOfGroups() ? m_groups[static_cast<size_t>(i)].numberGroup : 0;
    int v = 0;
    return GetUNIFACInfoFromCOM(kNumberKey, v, i) == S_OK ? v : 0;
}

int ComponentInfo::GetAtomicGroup(int i) const {
    if (!m_COMMode)
        return i >= 0 && i < GetNumberOfGroups() ? m_groups[static_cast<size_t>(i)].atomicGroup : 0;
    int v = 0;
    return GetUNIFACInfoFromCOM(kAtomicKey, v, i) == S_OK ? v : 0;
}

void ComponentInfo::SetNumberGroup(int i, int v) {
    if (m_COMMode) {
        SetUNIFACInfoInCOM(kNumberKey, v, i);
        return;
    }
    if (i < 0 || i >= GetNumberOfGroups()) return;
    m_groups[static_cast<size_t>(i)].numberGroup = v;
    m_globalModified = 1;
    NoteDataChange();
}

void ComponentInfo::SetAtomicGroup(int i, int v) {
    if (m_COMMode) {
        SetUNIFACInfoInCOM(kAtomicKey, v, i);
        return;
    }
    if (i < 0 || i >= GetNumberOfGroups()) return;
    m_groups[static_cast<size_t>(i)].atomicGroup = v;
    m_globalModified = 1;
    NoteDataChange();
}

void ComponentInfo::SetNumberOfGroups(unsigned n) {
    if (!OnMainThread()) return RunOnMainThread([&] { SetNumberOfGroups(n); });
    if (!m_COMMode) {
        m_groups.resize(n, UnifacGroup{});
        m_globalModified = 1;
        NoteDataChange();
    NoteDataChange();
        return;
    }
    std::vector<int> atomic, number;
    int count = 0;
    if (ReadCOMGroups(Compound(), atomic, number, count) != S_OK) return;
    atomic.resize(n, kEmptyInt);
    number.resize(n, kEmptyInt);
    WriteCOMGroups(Compound(), atomic, number, static_cast<int>(n));
}

void ComponentInfo::DeleteUNIFAC(int i) {
    if (!OnMainThread()) return RunOnMainThread([&] { DeleteUNIFAC(i); });
    if (!m_COMMode) {
        if (i < 0 || i >= static_cast<int>(m_groups.size())) return;
        m_groups.erase(m_groups.begin() + i);
        NoteDataChange();
        return;
    }
    std::vector<int> atomic, number;
    int count = 0;
    if (ReadCOMGroups(Compound(), atomic, number, count) != S_OK || i < 0 || i >= count) return;
    atomic.erase(atomic.begin() + i);
    number.erase(number.begin() + i);
    WriteCOMGroups(Compound(), atomic, number, count - 1);
}

HRESULT ComponentInfo::ReadCOMGroups(IUnknown* c, std::vector<int>& atomic, std::vector<int>& number,
                                     int& count) const {
    if (!c) return E_FAIL;
    plat::ComRef<ICompoundUNIFAC> unifac;
    HRESULT hr = plat::Query(c, unifac);
    if (FAILED(hr)) {
        ErrorMsg("COMCalvex-QIFailed", hr);
        return hr;
    }
    LONG n = 0;
    hr = unifac->get_UNIFAC1NumberOfGroups(&n);
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-get_UNIFAC1NumberOfGroupsFailed", hr);
        return hr;
    }
    plat::ComRef<IDispatch> atomicArray, numberArray;
    hr = unifac->get_UNIFACQ1Groups(atomicArray.Put(), numberArray.Put());
    if (hr != S_OK || !atomicArray || !numberArray) {
        if (hr == S_OK) hr = E_POINTER;
        ErrorMsg("COMCalvex-get_UNIFACQ1GroupsFailed", hr);
        return hr;
    }
    count = std::max<int>(n, 0);
    hr = ReadIntArray(atomicArray.Get(), count, atomic);
    if (hr == S_OK) hr = ReadIntArray(numberArray.Get(), count, number);
    if (hr != S_OK) {
        ErrorMsg("COMCalvex-get_ValuesFailed", hr);
        return hr;
    }
    return S_OK;
}

HRESULT ComponentInfo::WriteCOMGroups(IUnknown* c, const std::vector<int>& atomic,
                                      const std::vector<int>& number, int count) const {
    if (!c) return E_FAIL;
    count = std::max(count, 0);
    // Two arrays of count values, filled from the groups.
    plat::ComRef<IDispatch> arrays[2];
    const std::vector<int>* sources[2] = {&atomic, &number};
    for (int k = 0; k < 2; ++k) {
        HRESULT hr = CreateCOMObjectOnMainThread(CLSID_IntArray, arrays[k].Put());
        if (hr != S_OK) {
            ErrorMsg("COMCalvex-CreatCOMObjectFailed", hr);
            return hr;
        }
        plat::ComRef<IIntArray> ints;
        hr = plat::Query(arrays[k].Get(), ints);
        if (FAILED(hr)) {
            ErrorMsg("COMCalvex-QIFailed", hr);
            return hr;
        }
        hr = ints->Reset();
        if (hr != S_OK) {
            ErrorMsg("COMCalvex-IntArrayResetFailed", hr);
            return hr;
        }
        hr = ints->put_Size(count);
        if (hr != S_OK) {
            ErrorMsg("COMCalvex-put_SizeFailed", hr);
            return hr;
        }
        std::vector<LONG> values(static_cast<size_t>(count), kEmptyInt);
        for (int i = 0; i < count && i < static_cast<int>(sources[k]->size()); ++i)
            values[static_cast<size_t>(i)] = (*sources[k])[static_cast<size_t>(i)];
        if (count > 0) {
            hr = ints->SetValues(count, values.data());
            if (hr != S_OK) {
                ErrorMsg("COMCalvex-put_ValuesFailed", hr);
                return hr;
            }
        }
    }
    plat::ComRef<ICompoundUNIFACSetup> setup;
    HRESULT hr = plat::Query(c, setup);
    if (FAILED(hr)) {
        ErrorMsg("COMCalvex-QIFailed", hr);
        return hr;
    }
    hr = setup->put_UNIFAC1Groups(count, arrays[0].Get(), arrays[1].Get());
    if (hr != S_OK) ErrorMsg("COMCalvex-put_UNIFAC1GroupsFailed", hr);
    return hr;
}

HRESULT ComponentInfo::GetUNIFACInfoFromCOM(const char* key, int& value, int i) const {
    if (!OnMainThread()) return RunOnMainThread(E_FAIL, [&] { return GetUNIFACInfoFromCOM(key, value, i); });
    IUnknown* c = Compound();
    if (!c) return E_FAIL;
    if (Is(key, kCountKey)) {
        plat::ComRef<ICompoundUNIFAC> unifac;
        HRESULT hr = plat::Query(c, unifac);
        if (FAILED(hr)) {
            ErrorMsg("COMCalvex-QIFailed", hr);
            return hr;
        }
        LONG n = kEmptyInt;
        hr = unifac->get_UNIFAC1NumberOfGroups(&n);
        if (hr != S_OK) {
            ErrorMsg("COMCalvex-get_UNIFAC1NumberOfGroupsFailed", hr);
            return hr;
        }
        value = n;
        return n == kEmptyInt ? E_FAIL : S_OK;
    }
    const bool atomicKey = Is(key, kAtomicKey);
    if (!atomicKey && !Is(key, kNumberKey)) return E_INVALIDARG;
    std::vector<int> atomic, number;
    int count = 0;
    const HRESULT hr = ReadCOMGroups(Compound(), atomic, number, count);
    if (hr != S_OK) return hr;
    if (i < 0 || i >= count) return E_INVALIDARG;
    value = atomicKey ? atomic[static_cast<size_t>(i)] : number[static_cast<size_t>(i)];
    return value == kEmptyInt ? E_FAIL : S_OK;
}

HRESULT ComponentInfo::SetUNIFACInfoInCOM(const char* key, int value, int i) {
    if (!OnMainThread()) return RunOnMainThread(E_FAIL, [&] { return SetUNIFACInfoInCOM(key, value, i); });
    if (!Compound()) return E_FAIL;
    const bool countKey = Is(key, kCountKey);
    const bool atomicKey = Is(key, kAtomicKey);
    if (!countKey && !atomicKey && !Is(key, kNumberKey)) return E_INVALIDARG;
    std::vector<int> atomic, number;
    int count = 0;
    const HRESULT hr = ReadCOMGroups(Compound(), atomic, number, count);
    if (hr != S_OK) return hr;
    if (countKey) {
        // A new count keeps the first groups; new ones are empty.
        if (value < 0) return E_INVALIDARG;
        atomic.resize(static_cast<size_t>(value), kEmptyInt);
        number.resize(static_cast<size_t>(value), kEmptyInt);
        return WriteCOMGroups(Compound(), atomic, number, value);
    }
    if (i < 0 || i >= count) return E_INVALIDARG;
    (atomicKey ? atomic : number)[static_cast<size_t>(i)] = value;
    return WriteCOMGroups(Compound(), atomic, number, count);
}

// ---------------------------------------------------------------------------
// Sub-components

void ComponentInfo::CreateSubComponent(int n) {
    m_nSub = n > 0 ? n : 0;
    m_subIds.assign(static_cast<size_t>(m_nSub), 0);
    m_subComposition.assign(static_cast<size_t>(m_nSub), 0.0);
    m_subThird.assign(static_cast<size_t>(m_nSub), 0.0);
}

void ComponentInfo::SetSubId(int i, long id) {
    if (i >= 0 && i < m_nSub) m_subIds[static_cast<size_t>(i)] = static_cast<int32_t>(id);
}

long ComponentInfo::GetSubId(int i) const {
    return i >= 0 && i < m_nSub ? m_subIds[static_cast<size_t>(i)] : kEmptyInt;
}

void ComponentInfo::SetSubComposition(int i, double x) {
    if (i >= 0 && i < m_nSub) m_subComposition[static_cast<size_t>(i)] = x;
}

double ComponentInfo::GetSubComp(int i) const {
    return i >= 0 && i < m_nSub ? m_subComposition[static_cast<size_t>(i)] : ComponentInfo::kEmpty;
}
