// The library's data object: a table of 32 entries, each a format
// description and the medium holding its data (or none yet, for a format
// promised to the render call-back). Entries are matched by format, aspect
// and a shared medium kind; the first match in table order wins.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "counted.h"
#include "ole/qxole.h"

// The library's private interface identifier: QueryInterface answers it
// with the object itself, so that an export can tell its own objects.
extern const IID IID_QxOleDataObj;

namespace qxole {

// The medium kind the library uses for a clipboard format.
DWORD MediumFor(UINT format);
// {format, no device, content, all, MediumFor(format)}.
FORMATETC FormatFor(UINT format);

// One format's data. While the object holds the medium, the entry is its
// release object, so that a receiver's ReleaseStgMedium of a handed-out
// copy only drops a reference. References only count: entries live as long
// as their data object.
class DataEntry final : public Counted<IUnknown, IID_IUnknown> {
  public:
    FORMATETC format{};
    STGMEDIUM medium{};              // TYMED_NULL kind never; a null handle: promised
    IUnknown* ownRelease = nullptr;  // the release object the medium came with

    bool HasData() const;
    // Frees the data it holds (its own release object put back first).
    void ReleaseMedium();
};

}  // namespace qxole

struct QxOleDataObj final : qxole::Counted<IDataObject, IID_IDataObject> {
    static constexpr size_t kCapacity = 32;

    QxOleDataObj(QxOleRenderProc render, intptr_t reference)
        : render_(render), reference_(reference) {}
    ~QxOleDataObj();
    QxOleDataObj(const QxOleDataObj&) = delete;
    QxOleDataObj& operator=(const QxOleDataObj&) = delete;

    // Also answers IID_QxOleDataObj. The object lives until QxOleDeleteDataObj.
    HRESULT WINAPI QueryInterface(REFIID riid, void** ppv) override;
    HRESULT WINAPI GetData(FORMATETC* request, STGMEDIUM* medium) override;
    HRESULT WINAPI GetDataHere(FORMATETC*, STGMEDIUM*) override { return DV_E_FORMATETC; }
    HRESULT WINAPI QueryGetData(FORMATETC* request) override;
    HRESULT WINAPI GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT WINAPI SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    // Format enumerators come with the clipboard's readers.
    HRESULT WINAPI EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT WINAPI DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_FAIL; }
    HRESULT WINAPI DUnadvise(DWORD) override { return E_FAIL; }
    HRESULT WINAPI EnumDAdvise(IEnumSTATDATA**) override { return E_FAIL; }

  private:
    qxole::DataEntry* Match(const FORMATETC& request) const;

    QxOleRenderProc render_;
    intptr_t reference_;
    std::array<std::unique_ptr<qxole::DataEntry>, kCapacity> entries_;
};
