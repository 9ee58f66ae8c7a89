// The library's objects count their references but never free themselves:
// each lives from the export that makes it to the export that frees it, so
// a caller must not free one while OLE may still call it.
#pragma once

#include "win/com.h"

namespace qxole {

// Answers IUnknown and `kIid` with the object itself.
template <class Interface, const IID& kIid>
struct Counted : Interface {
    HRESULT WINAPI QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == kIid ? this : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        this->AddRef();
        return S_OK;
    }
    ULONG WINAPI AddRef() override { return ++refs; }
    ULONG WINAPI Release() override { return refs ? --refs : 0; }

    ULONG refs = 1;
};

}  // namespace qxole
