// Version resources of module files: the resource copied out of the module,
// and the fixed part found inside a copy.
#include "win/file_versions.h"

#include <cstring>
#include <vector>

#include "win/errors.h"
#include "win/modules.h"
#include "win/resources.h"

namespace {

constexpr WORD kRtVersion = 16;
constexpr size_t kKeyOffset = 6;  // after the three 16-bit lengths and type
constexpr char kKey[] = "VS_VERSION_INFO";

WORD Word(const unsigned char* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}

// The module's version resource, or false with the last error set.
bool ReadVersionResource(LPCSTR file, std::vector<unsigned char>* out) {
    HMODULE module = LoadLibraryA(file);
    if (!module) return false;
    bool found = false;
    if (HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(kRtVersion))) {
        const auto* data =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, info)));
        const DWORD size = SizeofResource(module, info);
        // The block's own length must lie within the resource: VerQueryValueA
        // reads no further than it says.
        if (data && size >= 2 && Word(data) <= size) {
            out->assign(data, data + Word(data));
            found = true;
        }
    }
    FreeLibrary(module);
    if (!found) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return found;
}

}  // namespace

extern "C" {

DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
    if (lpdwHandle) *lpdwHandle = 0;
    std::vector<unsigned char> block;
    if (!ReadVersionResource(lptstrFilename, &block)) return 0;
    return static_cast<DWORD>(block.size());
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
    std::vector<unsigned char> block;
    if (!lpData || !ReadVersionResource(lptstrFilename, &block)) return FALSE;
    const size_t copied = block.size() < dwLen ? block.size() : dwLen;
    std::memcpy(lpData, block.data(), copied);
    // A block cut short says so in its length, so that VerQueryValueA stays
    // within what was copied.
    if (copied >= 2) {
        auto* p = static_cast<unsigned char*>(lpData);
        p[0] = static_cast<unsigned char>(copied);
        p[1] = static_cast<unsigned char>(copied >> 8);
    }
    return TRUE;
}

BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, UINT* puLen) {
    if (!pBlock || !lpSubBlock || !lplpBuffer || std::strcmp(lpSubBlock, "\\") != 0) return FALSE;
    const auto* p = static_cast<const unsigned char*>(pBlock);
    const size_t total = Word(p), valueLength = Word(p + 2);
    // The key, one UTF-16 unit per character, then padding to 4 bytes.
    size_t at = kKeyOffset;
    for (const char* k = kKey;; ++k, at += 2) {
        if (at + 2 > total || Word(p + at) != static_cast<unsigned char>(*k)) return FALSE;
        if (!*k) break;
    }
    at = (at + 2 + 3) & ~size_t{3};
    if (valueLength < sizeof(VS_FIXEDFILEINFO) || at + sizeof(VS_FIXEDFILEINFO) > total)
        return FALSE;
    DWORD signature = 0;
    std::memcpy(&signature, p + at, 4);
    if (signature != static_cast<DWORD>(VS_FFI_SIGNATURE)) return FALSE;
    *lplpBuffer = const_cast<unsigned char*>(p + at);
    if (puLen) *puLen = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}

}  // extern "C"
