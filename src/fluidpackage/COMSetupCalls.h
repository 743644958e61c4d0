// Small helpers of the COM package set-up's calls into the framework: a
// call run on the host's main thread, an interface queried for one call, a
// BSTR that frees itself.
#pragma once
#include "nexum/MainThread.h"
#include "nexum/Text.h"
#include "oswin/Bstr.h"
#include "oswin/Unknown.h"

namespace comsetup {

// A compound-collection text with its databases path relative to the host's
// "Executable" directory, as a case or a package file keeps it, and the
// text with that path made whole again for this host.
Text CCTextToKeep(const Text& cc);
Text CCTextKept(const Text& cc);

// Runs f on the host's main thread and gives its result; off the main thread
// the host runs it there and preset stands until it has.
template <class R, class F>
R OnMain(F f, R preset) {
    if (OnMainThread()) return f();
    struct Frame {
        F* f;
        R result;
    } frame{&f, preset};
    SystemRoutine(
        [](long long a) {
            auto* fr = reinterpret_cast<Frame*>(a);
            fr->result = (*fr->f)();
        },
        reinterpret_cast<long long>(&frame));
    return frame.result;
}

template <class I>
void ReleaseSlot(I*& slot) {
    if (!slot) return;
    I* held = slot;
    slot = nullptr;
    held->Release();
}

// An interface queried for one call, released when it goes.
template <class I>
struct Queried {
    I* p = nullptr;
    HRESULT hr = E_NOINTERFACE;
    explicit Queried(IUnknown* from) {
        if (from) hr = from->QueryInterface(I::iid, reinterpret_cast<void**>(&p));
        if (hr != S_OK) p = nullptr;
    }
    ~Queried() {
        if (p) p->Release();
    }
    Queried(const Queried&) = delete;
    Queried& operator=(const Queried&) = delete;
    I* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// A BSTR made from text, freed when it goes.
struct Wide {
    BSTR s;
    explicit Wide(const Text& t) : s(plat::ToBstr(t)) {}
    ~Wide() { SysFreeString(s); }
    Wide(const Wide&) = delete;
    Wide& operator=(const Wide&) = delete;
};

inline Text TakeBstr(BSTR s) {
    Text t = plat::FromBstr(s);
    SysFreeString(s);
    return t;
}

}  // namespace comsetup
