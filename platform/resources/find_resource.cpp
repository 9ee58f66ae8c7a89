// FindResourceA and the calls that hand out a found resource's data.
#include "kernel/known_blocks.h"
#include "resources/directory.h"
#include "win/errors.h"
#include "win/resources.h"

extern "C" {

HRSRC WINAPI FindResourceExA(HMODULE hModule, LPCSTR lpType, LPCSTR lpName, WORD) {
    DWORD error = ERROR_SUCCESS;
    const BYTE* entry = plat::FindResourceEntry(hModule, plat::ResourceKeyOf(lpType),
                                                plat::ResourceKeyOf(lpName), error);
    if (!entry) SetLastError(error);
    return reinterpret_cast<HRSRC>(const_cast<BYTE*>(entry));
}

HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType) {
    return FindResourceExA(hModule, lpType, lpName, 0);
}

HGLOBAL WINAPI LoadResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* entry = reinterpret_cast<const BYTE*>(hResInfo);
    const BYTE* data = plat::ResourceEntryData(entry);
    // Calls given a pointer into the data (DIBs) check lengths against it.
    if (data) plat::NoteResourceData(data, plat::ResourceEntrySize(entry));
    return const_cast<BYTE*>(data);
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
    return hResData;
}

DWORD WINAPI SizeofResource(HMODULE, HRSRC hResInfo) {
    if (!hResInfo) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return plat::ResourceEntrySize(reinterpret_cast<const BYTE*>(hResInfo));
}

BOOL WINAPI FreeResource(HGLOBAL) {
    return FALSE;
}

}  // extern "C"
