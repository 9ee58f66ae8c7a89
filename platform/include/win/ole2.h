// The parts of OLE that drag and drop needs: data objects and their format
// enumerators, drop sources and drop targets, storage media, and the drag
// loop. Drags stay inside the program: a drop target is found only among
// its own windows.
//
// Thread: the program's main thread only.
#pragma once

#include "win/com.h"
#include "win/gdi.h"
#include "win/types.h"
#include "win/user.h"

typedef WORD CLIPFORMAT;
typedef HANDLE HMETAFILEPICT;

struct POINTL {
    LONG x;
    LONG y;
};

// A target device as OLE describes it; offsets are from the structure's start.
struct DVTARGETDEVICE {
    DWORD tdSize;
    WORD tdDriverNameOffset;
    WORD tdDeviceNameOffset;
    WORD tdPortNameOffset;
    WORD tdExtDevmodeOffset;
    BYTE tdData[1];
};

// Aspects
#define DVASPECT_CONTENT 1
#define DVASPECT_THUMBNAIL 2
#define DVASPECT_ICON 4
#define DVASPECT_DOCPRINT 8

// Medium kinds
#define TYMED_NULL 0
#define TYMED_HGLOBAL 1
#define TYMED_FILE 2
#define TYMED_ISTREAM 4
#define TYMED_ISTORAGE 8
#define TYMED_GDI 16
#define TYMED_MFPICT 32
#define TYMED_ENHMF 64

// EnumFormatEtc directions
#define DATADIR_GET 1
#define DATADIR_SET 2

// Effects of a drop
#define DROPEFFECT_NONE 0u
#define DROPEFFECT_COPY 1u
#define DROPEFFECT_MOVE 2u
#define DROPEFFECT_LINK 4u
#define DROPEFFECT_SCROLL 0x80000000u

// Key state of the drop calls, besides the MK_ flags of win/messages.h.
#define MK_ALT 0x0020

#define E_NOTIMPL ((HRESULT)0x80004001L)
#define E_UNEXPECTED ((HRESULT)0x8000FFFFL)
#define OLE_E_ADVISENOTSUPPORTED ((HRESULT)0x80040003L)
#define DV_E_FORMATETC ((HRESULT)0x80040064L)
#define DV_E_TYMED ((HRESULT)0x80040069L)
#define DATA_S_SAMEFORMATETC ((HRESULT)0x00040130L)
#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)
#define DRAGDROP_S_DROP ((HRESULT)0x00040100L)
#define DRAGDROP_S_CANCEL ((HRESULT)0x00040101L)
#define DRAGDROP_S_USEDEFAULTCURSORS ((HRESULT)0x00040102L)

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;  // NULL: independent of any device
    DWORD dwAspect;       // DVASPECT_
    LONG lindex;          // -1: all of the data
    DWORD tymed;          // TYMED_ bits
};
typedef FORMATETC* LPFORMATETC;

// Structured storage: no calls beyond IUnknown's are offered yet.
struct IStream : IUnknown {};
struct IStorage : IUnknown {};
struct IAdviseSink;
struct IEnumSTATDATA;

// The data and its kind. With pUnkForRelease set, releasing the medium
// releases that object instead of freeing the data.
struct STGMEDIUM {
    DWORD tymed;
    union {
        HBITMAP hBitmap;              // TYMED_GDI
        HMETAFILEPICT hMetaFilePict;  // TYMED_MFPICT: a global block holding a METAFILEPICT
        HGLOBAL hGlobal;              // TYMED_HGLOBAL
        IStream* pstm;                // TYMED_ISTREAM
        IStorage* pstg;               // TYMED_ISTORAGE
    };
    IUnknown* pUnkForRelease;
};
typedef STGMEDIUM* LPSTGMEDIUM;

struct IEnumFORMATETC : IUnknown {
    virtual HRESULT WINAPI Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT WINAPI Skip(ULONG celt) = 0;
    virtual HRESULT WINAPI Reset() = 0;
    virtual HRESULT WINAPI Clone(IEnumFORMATETC** ppenum) = 0;
};

struct IDataObject : IUnknown {
    virtual HRESULT WINAPI GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT WINAPI GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT WINAPI QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT WINAPI GetCanonicalFormatEtc(FORMATETC* pformatectIn,
                                                 FORMATETC* pformatetcOut) = 0;
    virtual HRESULT WINAPI SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) = 0;
    virtual HRESULT WINAPI EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT WINAPI DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                   DWORD* pdwConnection) = 0;
    virtual HRESULT WINAPI DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT WINAPI EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;
};

// The drag's source: asked at every input whether the drag goes on
// (S_OK), drops (DRAGDROP_S_DROP) or is cancelled (DRAGDROP_S_CANCEL); told
// the effect the target under the cursor chose, it shows it or answers
// DRAGDROP_S_USEDEFAULTCURSORS.
struct IDropSource : IUnknown {
    virtual HRESULT WINAPI QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) = 0;
    virtual HRESULT WINAPI GiveFeedback(DWORD dwEffect) = 0;
};

// A window's drop target. Each call gets the key state (MK_ flags), the
// cursor in screen coordinates and, in *pdwEffect, the effects the source
// allows, and answers there the one it would take (DROPEFFECT_NONE: none).
struct IDropTarget : IUnknown {
    virtual HRESULT WINAPI DragEnter(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                     DWORD* pdwEffect) = 0;
    virtual HRESULT WINAPI DragOver(DWORD grfKeyState, POINTL pt, DWORD* pdwEffect) = 0;
    virtual HRESULT WINAPI DragLeave() = 0;
    virtual HRESULT WINAPI Drop(IDataObject* pDataObj, DWORD grfKeyState, POINTL pt,
                                DWORD* pdwEffect) = 0;
};

extern const IID IID_IDataObject;
extern const IID IID_IEnumFORMATETC;
extern const IID IID_IDropSource;
extern const IID IID_IDropTarget;

extern "C" {

// Counted: S_OK for the first call, S_FALSE for each further one; every
// call is matched by one OleUninitialize.
WINBASEAPI HRESULT WINAPI OleInitialize(LPVOID pvReserved);
WINBASEAPI void WINAPI OleUninitialize(void);

// Makes the target (one reference taken) the window's. E_OUTOFMEMORY before
// OleInitialize, DRAGDROP_E_INVALIDHWND for no window, E_INVALIDARG for no
// target, DRAGDROP_E_ALREADYREGISTERED when the window has one.
WINBASEAPI HRESULT WINAPI RegisterDragDrop(HWND hwnd, IDropTarget* pDropTarget);
// Releases the window's target; DRAGDROP_E_NOTREGISTERED when it has none.
WINBASEAPI HRESULT WINAPI RevokeDragDrop(HWND hwnd);

// Runs the drag until the source drops or cancels it: the mouse is captured,
// and each mouse or key input finds the window under the cursor and its
// nearest ancestor with a target, which gets DragEnter, then DragOver at each
// input (DragLeave when the cursor leaves it); the source's GiveFeedback
// follows each, and with DRAGDROP_S_USEDEFAULTCURSORS the cursor shows the
// effect (the "no" cursor for none). On release the target under the release
// point gets Drop, unless it chose no effect (it gets DragLeave). Escape or
// WM_QUIT cancels. Returns DRAGDROP_S_DROP with *pdwEffect the effect taken
// (DROPEFFECT_NONE when no target took it), DRAGDROP_S_CANCEL, or
// E_INVALIDARG for a missing argument.
WINBASEAPI HRESULT WINAPI DoDragDrop(IDataObject* pDataObj, IDropSource* pDropSource,
                                     DWORD dwOKEffects, DWORD* pdwEffect);

// Frees the medium's data by its kind (GlobalFree, DeleteObject, the
// interface's Release; a METAFILEPICT block as a global block), or releases
// pUnkForRelease instead when it is set.
WINBASEAPI void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium);

// Locks (one reference taken) or unlocks (one released) the object from
// outside; the locks are counted, and an unlock without a lock does nothing.
WINBASEAPI HRESULT WINAPI CoLockObjectExternal(IUnknown* pUnk, BOOL fLock,
                                               BOOL fLastUnlockReleases);

}  // extern "C"
