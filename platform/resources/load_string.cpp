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
    // Offsets, not pointers: a damaged length must not step a pointer past
    // the block's end.
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, block)));
    const size_t size = data ? SizeofResource(hInstance, block) : 0;
    size_t at = 0;
    // Step over the strings before this one in its block.
    for (UINT k = 0; k < (uID & 15); ++k) {
        if (at >= size) return 0;
        at += 1 + size_t{data[at]};
    }
    if (at >= size) return 0;
    const size_t length = data[at++];
    if (length > size - at) return 0;  // damaged block
    size_t n = std::min(length, static_cast<size_t>(cchBufferMax - 1));
    std::memcpy(lpBuffer, data + at, n);
    lpBuffer[n] = '\0';
    return static_cast<int>(n);
}
