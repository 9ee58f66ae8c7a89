// LoadBitmapA: RT_BITMAP resources, packed DIBs as Windows stores them.
#include <cstring>
#include <vector>

#include "win/errors.h"
#include "win/icons.h"
#include "win/resources.h"

extern "C" HBITMAP WINAPI LoadBitmapA(HINSTANCE hInstance, LPCSTR lpBitmapName) {
    HRSRC found = FindResourceA(hInstance, lpBitmapName, RT_BITMAP);
    if (!found) return nullptr;
    const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(hInstance, found)));
    const DWORD size = SizeofResource(hInstance, found);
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
    std::memcpy(info.data() + sizeof h, bytes + u32(0), 4 * static_cast<size_t>(colours));
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &h, CBM_INIT, bytes + table,
                       reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    return bitmap;
}
