// Initialisation, external locks and the release of storage media.
#include <map>

#include "gdi/metafile.h"
#include "kernel/resets.h"
#include "ole/ole_state.h"
#include "win/memory.h"

// Identifiers of our own choosing, as IID_IUnknown's.
const IID IID_IDataObject = {
    0x5c1e7a02, 0x3d84, 0x4b6f, {0x9e, 0x21, 0x70, 0x4a, 0xc3, 0x18, 0xd5, 0x06}};
const IID IID_IEnumFORMATETC = {
    0x5c1e7a03, 0x3d84, 0x4b6f, {0x9e, 0x21, 0x70, 0x4a, 0xc3, 0x18, 0xd5, 0x06}};
const IID IID_IDropSource = {
    0x5c1e7a04, 0x3d84, 0x4b6f, {0x9e, 0x21, 0x70, 0x4a, 0xc3, 0x18, 0xd5, 0x06}};
const IID IID_IDropTarget = {
    0x5c1e7a05, 0x3d84, 0x4b6f, {0x9e, 0x21, 0x70, 0x4a, 0xc3, 0x18, 0xd5, 0x06}};

namespace plat::ole {
namespace {

struct OleState {
    unsigned initCount = 0;
    std::map<IUnknown*, unsigned> locks;  // external locks per object
};

OleState& State() {
    static auto* s = new OleState;
    return *s;
}

}  // namespace

bool Initialized() {
    return State().initCount > 0;
}

void ForgetOleState() {
    State() = OleState{};
}

namespace {
const ResetRegistration kOleReset{ResetStage::Ole, ForgetOleState};
}  // namespace

}  // namespace plat::ole

using plat::ole::State;

extern "C" {

HRESULT WINAPI OleInitialize(LPVOID) {
    return State().initCount++ == 0 ? S_OK : S_FALSE;
}

void WINAPI OleUninitialize(void) {
    if (State().initCount > 0) --State().initCount;
}

HRESULT WINAPI CoLockObjectExternal(IUnknown* pUnk, BOOL fLock, BOOL) {
    if (!pUnk) return E_INVALIDARG;
    auto& locks = State().locks;
    if (fLock) {
        ++locks[pUnk];
        pUnk->AddRef();
        return S_OK;
    }
    auto it = locks.find(pUnk);
    if (it == locks.end()) return S_OK;
    if (--it->second == 0) locks.erase(it);
    pUnk->Release();
    return S_OK;
}

void WINAPI ReleaseStgMedium(LPSTGMEDIUM pmedium) {
    if (!pmedium) return;
    if (pmedium->pUnkForRelease) {
        pmedium->pUnkForRelease->Release();
        return;
    }
    switch (pmedium->tymed) {
        case TYMED_HGLOBAL:
            if (pmedium->hGlobal) GlobalFree(pmedium->hGlobal);
            break;
        case TYMED_MFPICT:
            plat::gdi::FreeMetafilePict(pmedium->hMetaFilePict);
            break;
        case TYMED_GDI:
            if (pmedium->hBitmap) DeleteObject(pmedium->hBitmap);
            break;
        case TYMED_ISTREAM:
            if (pmedium->pstm) pmedium->pstm->Release();
            break;
        case TYMED_ISTORAGE:
            if (pmedium->pstg) pmedium->pstg->Release();
            break;
        default:
            break;
    }
}

}  // extern "C"
