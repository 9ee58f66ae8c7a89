// Local memory: the same heap as global memory (as on Win32, where both
// families reach one heap); only the discardable flag is spelled differently.
#include "win/memory.h"

namespace {

UINT ToGlobal(UINT lmem) {
    UINT g = lmem & ~LMEM_DISCARDABLE;
    return (lmem & LMEM_DISCARDABLE) ? g | GMEM_DISCARDABLE : g;
}

UINT FromGlobal(UINT gmem) {
    UINT l = gmem & ~GMEM_DISCARDABLE;
    return (gmem & GMEM_DISCARDABLE) ? l | LMEM_DISCARDABLE : l;
}

}  // namespace

extern "C" {

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
    return GlobalAlloc(ToGlobal(uFlags), uBytes);
}

HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
    return GlobalReAlloc(hMem, uBytes, ToGlobal(uFlags));
}

LPVOID WINAPI LocalLock(HLOCAL hMem) {
    return GlobalLock(hMem);
}

BOOL WINAPI LocalUnlock(HLOCAL hMem) {
    return GlobalUnlock(hMem);
}

SIZE_T WINAPI LocalSize(HLOCAL hMem) {
    return GlobalSize(hMem);
}

HLOCAL WINAPI LocalFree(HLOCAL hMem) {
    return GlobalFree(hMem);
}

UINT WINAPI LocalFlags(HLOCAL hMem) {
    return FromGlobal(GlobalFlags(hMem));
}

HLOCAL WINAPI LocalHandle(LPCVOID pMem) {
    return GlobalHandle(pMem);
}

}  // extern "C"
