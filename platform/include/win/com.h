// The least of the component object model: class and interface identifiers,
// the base interface and object creation by class. Only the classes the
// layer itself provides can be created (see win/shell_link.h); no
// initialisation call is needed before creating one.
//
// Thread: the program's main thread only.
#pragma once

#include "win/types.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

#define S_OK ((HRESULT)0L)
#define S_FALSE ((HRESULT)1L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER ((HRESULT)0x80004003L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Where the created object lives; only in-process objects exist here.
#define CLSCTX_INPROC_SERVER 0x1u

// Every interface begins with these three calls. An object lives while it
// has references; QueryInterface adds one to what it gives out.
struct IUnknown {
    virtual HRESULT WINAPI QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG WINAPI AddRef() = 0;
    virtual ULONG WINAPI Release() = 0;

  protected:
    ~IUnknown() = default;  // objects go through Release
};

extern const IID IID_IUnknown;

extern "C" {

// A new object of the class, given back as the interface asked for (one
// reference). REGDB_E_CLASSNOTREG for a class the layer does not provide,
// CLASS_E_NOAGGREGATION when pUnkOuter is not NULL, E_NOINTERFACE when the
// object lacks the interface; *ppv is NULL on failure.
WINBASEAPI HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext,
                                           REFIID riid, void** ppv);

}  // extern "C"
