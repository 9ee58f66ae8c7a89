// LoadBitmapA and LoadImageA: RT_BITMAP resources (packed DIBs as Windows
// stores them) and .bmp files, with the colour-table mappings LoadImageA
// offers.
#include <cstring>
#include <utility>
#include <vector>

#include "user/icon_images.h"
#include "user/system_bitmaps.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/icons.h"
#include "win/resources.h"
#include "win/system_colours.h"

namespace {

// Table entries (RGBQUAD: blue, green, red, 0) changed as LR_ flags say.
void MapColours(std::vector<BYTE>& table, BYTE firstIndex, UINT load) {
    auto entry = [&](size_t i) { return RGB(table[4 * i + 2], table[4 * i + 1], table[4 * i]); };
    auto set = [&](size_t i, COLORREF c) {
        table[4 * i] = GetBValue(c);
        table[4 * i + 1] = GetGValue(c);
        table[4 * i + 2] = GetRValue(c);
    };
    const size_t n = table.size() / 4;
    const COLORREF first = firstIndex < n ? entry(firstIndex) : CLR_INVALID;
    for (size_t i = 0; i < n; ++i) {
        const COLORREF c = entry(i);
        if ((load & LR_LOADTRANSPARENT) && c == first) {
            set(i, GetSysColor(COLOR_WINDOW));
        } else if (load & LR_LOADMAP3DCOLORS) {
            if (c == RGB(128, 128, 128)) set(i, GetSysColor(COLOR_3DSHADOW));
            if (c == RGB(192, 192, 192)) set(i, GetSysColor(COLOR_3DFACE));
            if (c == RGB(223, 223, 223)) set(i, GetSysColor(COLOR_3DLIGHT));
        }
    }
}

HBITMAP FromPackedDib(const BYTE* bytes, size_t size, UINT load) {
    BITMAPINFOHEADER h{};
    if (!bytes || size < sizeof h) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The header is read field by field: the resource holds it unaligned.
    auto u32 = [&](size_t at) {
        return DWORD(bytes[at]) | DWORD(bytes[at + 1]) << 8 | DWORD(bytes[at + 2]) << 16 |
               DWORD(bytes[at + 3]) << 24;
    };
    auto u16 = [&](size_t at) { return static_cast<WORD>(bytes[at] | bytes[at + 1] << 8); };
    h.biSize = u32(0);
    h.biWidth = static_cast<LONG>(u32(4));
    h.biHeight = static_cast<LONG>(u32(8));
    h.biPlanes = u16(12);
    h.biBitCount = u16(14);
    h.biCompression = u32(16);
    h.biClrUsed = u32(32);
    if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
        h.biCompression != BI_RGB ||
        (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24 &&
         h.biBitCount != 32)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const DWORD colours = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
    const size_t table = h.biSize + 4 * static_cast<size_t>(colours);
    const size_t stride = (static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    const size_t rows = static_cast<size_t>(h.biHeight < 0 ? -h.biHeight : h.biHeight);
    if (colours > 256 || table + stride * rows > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // A BITMAPINFO of our own: the header and the table, aligned.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 4 * colours);
    h.biSize = sizeof(BITMAPINFOHEADER);
    std::memcpy(info.data(), &h, sizeof h);
    std::vector<BYTE> entries(bytes + u32(0), bytes + table);
    if (load & (LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS)) {
        // The first pixel's index: the top-left of a bottom-up DIB is its
        // last row.
        const BYTE* first = bytes + table + (h.biHeight > 0 ? stride * (rows - 1) : 0);
        const BYTE index = h.biBitCount == 8   ? first[0]
                           : h.biBitCount == 4 ? static_cast<BYTE>(first[0] >> 4)
                                               : static_cast<BYTE>(first[0] >> 7);
        MapColours(entries, index, load);
    }
    if (!entries.empty()) std::memcpy(info.data() + sizeof h, entries.data(), entries.size());
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &h, CBM_INIT, bytes + table,
                       reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

extern "C" {

HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    if (!hInstance) return plat::user::LoadSystemBitmap(lpBitmapName);
    HRSRC found = FindResourceA(hInstance, lpBitmapName, RT_BITMAP);
    if (!found) return nullptr;
    return FromPackedDib(static_cast<const BYTE*>(LockResource(LoadResource(hInstance, found))),
                         SizeofResource(hInstance, found), 0);
}

HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) {
    const bool fromFile = (fuLoad & LR_LOADFROMFILE) != 0;
    if (type == IMAGE_ICON && !fromFile) return LoadIconA(hInst, name);
    if (type == IMAGE_CURSOR && !fromFile) return LoadCursorA(hInst, name);
    if (type != IMAGE_BITMAP && type != IMAGE_ICON && type != IMAGE_CURSOR) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!fromFile) {
        HRSRC found = FindResourceA(hInst, name, RT_BITMAP);
        if (!found) return nullptr;
        return FromPackedDib(static_cast<const BYTE*>(LockResource(LoadResource(hInst, found))),
                             SizeofResource(hInst, found), fuLoad);
    }
    HANDLE f = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    std::vector<BYTE> file;
    BYTE chunk[4096];
    DWORD got = 0;
    while (ReadFile(f, chunk, sizeof chunk, &got, nullptr) && got > 0)
        file.insert(file.end(), chunk, chunk + got);
    CloseHandle(f);
    if (type != IMAGE_BITMAP)
        return plat::user::IconFromFile(std::move(file), type == IMAGE_ICON, cx, cy, fuLoad);
    // A .bmp file: the 14-byte file header, then the packed DIB.
    if (file.size() < 14 || file[0] != 'B' || file[1] != 'M') {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return FromPackedDib(file.data() + 14, file.size() - 14, fuLoad);
}

}  // extern "C"
