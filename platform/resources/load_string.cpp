// LoadStringA over the RT_STRING blocks of 16 length-prefixed strings.
#include <algorithm>
#include <cstring>

#include "win/errors.h"
#include "win/resources.h"

extern "C" int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
    if (!lpBuffer || cchBufferMax < 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    lpBuffer[0] = '\0';
    if (uID > 0xFFFF) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    HRSRC block = FindResourceA(hInstance, MAKEINTRESOURCE((uID >> 4) + 1), RT_STRING);
    if (!block) return 0;
    auto* p = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, block)));
    const BYTE* end = p + SizeofResource(hInstance, block);
    // Step over the strings before this one in its block.
    for (UINT k = 0; k < (uID & 15); ++k) {
        if (p >= end) return 0;
        p += 1 + *p;
    }
    if (p >= end) return 0;
    size_t length = *p++;
    if (length > static_cast<size_t>(end - p)) return 0;  // damaged block
    size_t n = std::min(length, static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(lpBuffer, p, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
