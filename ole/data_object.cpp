// The library's data object and its entries: matching requests to
// entries, rendering promised formats through the owner's call-back, and
// taking and releasing media.
#include "data_object.h"

#include <new>

#include "win/clipboard.h"
#include "win/memory.h"

// {00025402-0000-0000-C000-000000000046}
const IID IID_QxOleDataObj = {0x00025402, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace qxole {

DWORD MediumFor(UINT format) {
    switch (format) {
        case CF_METAFILEPICT:
            return TYMED_MFPICT;
        case CF_BITMAP:
            return TYMED_GDI;
        default:
            return TYMED_HGLOBAL;
    }
}

FORMATETC FormatFor(UINT format) {
    return FORMATETC{CLIPFORMAT(format), nullptr, DVASPECT_CONTENT, -1, MediumFor(format)};
}

bool DataEntry::HasData() const {
    // Global blocks, GDI objects and metafile pictures are handles; a
    // promised format has none yet.
    return medium.hGlobal != nullptr;
}

void DataEntry::ReleaseMedium() {
    if (!HasData()) return;
    medium.pUnkForRelease = ownRelease;
    ReleaseStgMedium(&medium);
    medium.hGlobal = nullptr;
    medium.pUnkForRelease = this;
    ownRelease = nullptr;
}

namespace {

bool Matches(const FORMATETC& entry, const FORMATETC& request) {
    return entry.cfFormat == request.cfFormat && (entry.tymed & request.tymed) != 0 &&
           entry.dwAspect == request.dwAspect;
}

}  // namespace
}  // namespace qxole

using qxole::DataEntry;

QxOleDataObj::~QxOleDataObj() {
    for (auto& e : entries_)
        if (e) e->ReleaseMedium();
}

HRESULT WINAPI QxOleDataObj::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv || !(riid == IID_QxOleDataObj)) return Counted::QueryInterface(riid, ppv);
    *ppv = static_cast<IDataObject*>(this);
    AddRef();
    return S_OK;
}

DataEntry* QxOleDataObj::Match(const FORMATETC& request) const {
    for (const auto& e : entries_)
        if (e && qxole::Matches(e->format, request)) return e.get();
    return nullptr;
}

HRESULT WINAPI QxOleDataObj::GetData(FORMATETC* request, STGMEDIUM* medium) {
    if (!request || !medium) return E_INVALIDARG;
    DataEntry* entry = Match(*request);
    if (!entry) return DV_E_FORMATETC;
    if (!entry->HasData()) {
        // A promised format: the owner renders it now, normally by setting
        // the data on this object, which fills the same entry.
        if (!render_ || !render_(request->cfFormat, reference_)) return E_OUTOFMEMORY;
        entry = Match(*request);
        if (!entry || !entry->HasData()) return E_OUTOFMEMORY;
    }
    *medium = entry->medium;
    medium->pUnkForRelease = entry;
    entry->AddRef();
    return S_OK;
}

HRESULT WINAPI QxOleDataObj::QueryGetData(FORMATETC* request) {
    if (!request) return E_INVALIDARG;
    return Match(*request) ? S_OK : S_FALSE;
}

HRESULT WINAPI QxOleDataObj::SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) {
    if (!release) return E_FAIL;
    if (!format && !medium) {
        for (auto& e : entries_)
            if (e) {
                e->ReleaseMedium();
                e.reset();
            }
        return S_OK;
    }
    if (!format || !medium) return E_INVALIDARG;
    DataEntry* entry = Match(*format);
    if (!entry) {
        std::unique_ptr<DataEntry>* slot = nullptr;
        for (auto& e : entries_)
            if (!e) {
                slot = &e;
                break;
            }
        if (!slot) return E_OUTOFMEMORY;
        slot->reset(new (std::nothrow) DataEntry);
        entry = slot->get();
        if (!entry) return E_OUTOFMEMORY;
        entry->format = *format;
    } else {
        entry->ReleaseMedium();
    }
    entry->medium = *medium;
    entry->ownRelease = medium->pUnkForRelease;
    entry->medium.pUnkForRelease = entry;
    return S_OK;
}
