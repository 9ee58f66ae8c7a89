// The data-object exports: making and freeing data objects, offering bytes
// per clipboard format, and reading a format from any data object so that
// the caller owns the block.
#include <cstring>
#include <new>

#include "data_object.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace {

// Our own data object behind an interface pointer, null for another's.
QxOleDataObj* Own(IDataObject* data) {
    void* own = nullptr;
    if (!data || data->QueryInterface(IID_QxOleDataObj, &own) != S_OK) return nullptr;
    auto* object = static_cast<QxOleDataObj*>(static_cast<IDataObject*>(own));
    object->Release();
    return object;
}

// A new movable, shareable block holding a copy of `count` bytes at `from`.
HGLOBAL CopyBlock(const void* from, size_t count) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, count);
    if (!block || count == 0) return block;  // an empty block has nothing to lock
    void* to = GlobalLock(block);
    if (!to) {
        GlobalFree(block);
        return nullptr;
    }
    std::memcpy(to, from, count);
    GlobalUnlock(block);
    return block;
}

// A handle the caller may keep: the medium's own when nobody else frees it,
// else a copy of its global block (metafile pictures are global blocks
// too); GDI objects held by another are not duplicated.
HGLOBAL TakeHandle(STGMEDIUM& medium) {
    if (!medium.pUnkForRelease) {
        HGLOBAL handle = medium.hGlobal;
        medium.hGlobal = nullptr;
        return handle;
    }
    HGLOBAL copy = nullptr;
    if (medium.tymed == TYMED_HGLOBAL || medium.tymed == TYMED_MFPICT) {
        const size_t size = GlobalSize(medium.hGlobal);
        if (size == 0) {
            copy = CopyBlock(nullptr, 0);
        } else if (const void* at = GlobalLock(medium.hGlobal)) {
            copy = CopyBlock(at, size);
            GlobalUnlock(medium.hGlobal);
        }
    }
    ReleaseStgMedium(&medium);
    return copy;
}

constexpr const char* kOleFormats[] = {"Embed Source",      "Embedded Object",
                                       "FileName",          "Link Source",
                                       "Object Descriptor", "Link Source Descriptor"};

}  // namespace

QX_EXPORT QxOleDataObj* WINAPI QxOleNewDataObj(QxOleRenderProc render, intptr_t reference) {
    return new (std::nothrow) QxOleDataObj(render, reference);
}

QX_EXPORT void WINAPI QxOleDeleteDataObj(IDataObject* data) {
    delete Own(data);
}

QX_EXPORT int32_t WINAPI QxOleSetData(IDataObject* data, UINT format, const void* bytes,
                                      uint32_t count) {
    if (!data) return 0;
    FORMATETC f = qxole::FormatFor(format & 0xFFFF);
    STGMEDIUM medium{};
    medium.tymed = f.tymed;
    if (bytes) {
        medium.hGlobal = CopyBlock(bytes, count);
        if (!medium.hGlobal) return 0;
    }
    if (data->SetData(&f, &medium, TRUE) != S_OK) {
        if (medium.hGlobal) GlobalFree(medium.hGlobal);
        return 0;
    }
    return 1;
}

QX_EXPORT int32_t WINAPI QxOleSetOleData(IDataObject*, void*) {
    return 0;
}

QX_EXPORT HGLOBAL WINAPI QxOleGetData(IDataObject* data, UINT format) {
    if (!data || !QxOleQueryGetData(data, format)) return nullptr;
    FORMATETC f = qxole::FormatFor(format);
    STGMEDIUM medium{};
    if (data->GetData(&f, &medium) != S_OK) return nullptr;
    return TakeHandle(medium);
}

QX_EXPORT int32_t WINAPI QxOleQueryGetData(IDataObject* data, UINT format) {
    // No data object: the clipboard's, whose formats are the clipboard's own.
    if (!data) return IsClipboardFormatAvailable(format) ? 1 : 0;
    FORMATETC f = qxole::FormatFor(format);
    return data->QueryGetData(&f) == S_OK ? 1 : 0;
}

QX_EXPORT int32_t WINAPI QxOleIsOleFormat(UINT format) {
    for (const char* name : kOleFormats)
        if (RegisterClipboardFormatA(name) == format) return 1;
    return 0;
}

QX_EXPORT ULONG WINAPI QxOleAddRef(IUnknown* object) {
    return object ? object->AddRef() : 0;
}

QX_EXPORT ULONG WINAPI QxOleRelease(IUnknown* object) {
    return object ? object->Release() : 0;
}

// The incomplete copy the drag manager's tests load leaves this entry out.
#ifndef QX_OLE_WITHOUT_DESCRIPTOR
QX_EXPORT HGLOBAL WINAPI QxOleNewObjectDescriptor(const CLSID*, DWORD, HDC, int32_t, int32_t,
                                                  const POINT*, DWORD, const char*, const char*) {
    return nullptr;
}
#endif
