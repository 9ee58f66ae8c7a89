// Image lists: same-sized images kept as pixels with a transparency mask,
// drawn through 32-bit DIB sections (the mask ANDed, then the image ORed
// in), and turned into icons.
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "win/commctrl.h"
#include "win/icons.h"

struct ImageListRecord {
    int cx = 0, cy = 0;
    UINT flags = 0;
    COLORREF background = CLR_NONE;
    struct Image {
        std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top-down
        std::vector<bool> clear;       // transparent pixels (ILC_MASK lists)
    };
    std::vector<Image> images;
    HBITMAP strip = nullptr, stripMask = nullptr;  // ImageList_GetImageInfo's, made on demand
};

namespace {

std::mutex mu;
std::set<HIMAGELIST>& Lists() {
    static auto* lists = new std::set<HIMAGELIST>;
    return *lists;
}

bool Valid(HIMAGELIST h) {
    std::lock_guard lock(mu);
    return h && Lists().count(h);
}

bool Masked(const ImageListRecord& l) {
    return (l.flags & ILC_MASK) != 0;
}

void DropStrips(ImageListRecord& l) {
    if (l.strip) DeleteObject(l.strip);
    if (l.stripMask) DeleteObject(l.stripMask);
    l.strip = l.stripMask = nullptr;
}

// The description of a top-down 32-bit DIB.
BITMAPINFO TopDown32(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// A bitmap's pixels, top-down 0x00RRGGBB; empty for no bitmap.
std::vector<uint32_t> PixelsOf(HBITMAP bmp, int& width, int& height) {
    BITMAP bm{};
    if (!bmp || !GetObjectA(bmp, sizeof bm, &bm)) return {};
    width = bm.bmWidth;
    height = bm.bmHeight;
    std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
    BITMAPINFO bi = TopDown32(width, height);
    HDC dc = GetDC(nullptr);
    const int rows =
        GetDIBits(dc, bmp, 0, static_cast<UINT>(height), px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    if (rows != height) return {};
    for (uint32_t& p : px) p &= 0x00FFFFFF;
    return px;
}

// A 32-bit DIB section holding `px` (w x h, top-down).
HBITMAP DibOf(const std::vector<uint32_t>& px, int w, int h) {
    BITMAPINFO bi = TopDown32(w, h);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bmp && bits) std::memcpy(bits, px.data(), px.size() * sizeof(uint32_t));
    return bmp;
}

// Cuts a strip into cells; a strip narrower than one cell adds nothing.
// `clearAt(x, y)` says which pixels are transparent.
template <typename Clear>
int AddStrip(ImageListRecord& l, const std::vector<uint32_t>& px, int width, int height,
             Clear clearAt) {
    if (px.empty() || l.cx <= 0 || width < l.cx) return -1;
    const int first = static_cast<int>(l.images.size());
    const int rows = std::min(height, l.cy);
    for (int cell = 0; cell + 1 <= width / l.cx; ++cell) {
        ImageListRecord::Image img;
        img.pixels.assign(static_cast<size_t>(l.cx) * static_cast<size_t>(l.cy), 0);
        img.clear.assign(img.pixels.size(), Masked(l));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < l.cx; ++x) {
                const int sx = cell * l.cx + x;
                const size_t at =
                    static_cast<size_t>(y) * static_cast<size_t>(l.cx) + static_cast<size_t>(x);
                const bool clear = Masked(l) && clearAt(sx, y);
                img.clear[at] = clear;
                // A masked list keeps its transparent pixels black, so the
                // image can be ORed over the masked background.
                img.pixels[at] = clear ? 0
                                       : px[static_cast<size_t>(y) * static_cast<size_t>(width) +
                                            static_cast<size_t>(sx)];
            }
        l.images.push_back(std::move(img));
    }
    DropStrips(l);
    return first;
}

void Blit(HDC dst, int x, int y, int w, int h, const std::vector<uint32_t>& px, int pw, int ph,
          DWORD rop) {
    HBITMAP bmp = DibOf(px, pw, ph);
    HDC mem = CreateCompatibleDC(dst);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(dst, x, y, w, h, mem, 0, 0, rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
}

std::vector<uint32_t> MaskPixels(const ImageListRecord::Image& img) {
    std::vector<uint32_t> m(img.clear.size());
    for (size_t i = 0; i < m.size(); ++i) m[i] = img.clear[i] ? 0x00FFFFFF : 0;
    return m;
}

void Put16(std::vector<BYTE>& b, size_t at, uint32_t v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
void Put32(std::vector<BYTE>& b, size_t at, uint32_t v) {
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

}  // namespace

extern "C" {

HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) return nullptr;
    auto* l = new ImageListRecord;
    l->cx = cx;
    l->cy = cy;
    l->flags = flags;
    std::lock_guard lock(mu);
    Lists().insert(l);
    return l;
}

BOOL WINAPI ImageList_Destroy(HIMAGELIST himl) {
    {
        std::lock_guard lock(mu);
        if (!himl || !Lists().erase(himl)) return FALSE;
    }
    DropStrips(*himl);
    delete himl;
    return TRUE;
}

int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask) {
    if (!Valid(himl)) return -1;
    int w = 0, h = 0, mw = 0, mh = 0;
    const auto px = PixelsOf(hbmImage, w, h);
    const auto mask = hbmMask ? PixelsOf(hbmMask, mw, mh) : std::vector<uint32_t>{};
    return AddStrip(*himl, px, w, h, [&](int x, int y) {
        // White in the mask (its 1 bits) is transparent.
        return x < mw && y < mh &&
               mask[static_cast<size_t>(y) * static_cast<size_t>(mw) + static_cast<size_t>(x)] != 0;
    });
}

int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask) {
    if (!Valid(himl)) return -1;
    int w = 0, h = 0;
    const auto px = PixelsOf(hbmImage, w, h);
    // COLORREF is 0x00BBGGRR; the pixels are 0x00RRGGBB.
    const uint32_t key = (crMask & 0xFF) << 16 | (crMask & 0xFF00) | (crMask >> 16 & 0xFF);
    return AddStrip(*himl, px, w, h, [&](int x, int y) {
        return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] == key;
    });
}

HIMAGELIST WINAPI ImageList_LoadImageA(HINSTANCE hi, LPCSTR lpbmp, int cx, int cGrow,
                                       COLORREF crMask, UINT uType, UINT uFlags) {
    if (uType != IMAGE_BITMAP || cx <= 0) return nullptr;
    auto bmp = static_cast<HBITMAP>(LoadImageA(hi, lpbmp, IMAGE_BITMAP, 0, 0, uFlags));
    if (!bmp) return nullptr;
    BITMAP bm{};
    GetObjectA(bmp, sizeof bm, &bm);
    HIMAGELIST l = ImageList_Create(cx, bm.bmHeight,
                                    ILC_COLOR32 | (crMask != CLR_NONE ? ILC_MASK : 0), 0, cGrow);
    if (l) {
        if (crMask != CLR_NONE)
            ImageList_AddMasked(l, bmp, crMask);
        else
            ImageList_Add(l, bmp, nullptr);
    }
    DeleteObject(bmp);
    return l;
}

BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i) {
    if (!Valid(himl)) return FALSE;
    if (i == -1) {
        himl->images.clear();
    } else {
        if (i < 0 || i >= static_cast<int>(himl->images.size())) return FALSE;
        himl->images.erase(himl->images.begin() + i);
    }
    DropStrips(*himl);
    return TRUE;
}

int WINAPI ImageList_GetImageCount(HIMAGELIST himl) {
    return Valid(himl) ? static_cast<int>(himl->images.size()) : 0;
}

BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy) {
    if (!Valid(himl) || !cx || !cy) return FALSE;
    *cx = himl->cx;
    *cy = himl->cy;
    return TRUE;
}

BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* info) {
    if (!Valid(himl) || !info || i < 0 || i >= static_cast<int>(himl->images.size())) return FALSE;
    ImageListRecord& l = *himl;
    if (!l.strip) {
        const int n = static_cast<int>(l.images.size());
        std::vector<uint32_t> px(static_cast<size_t>(n * l.cx) * static_cast<size_t>(l.cy));
        std::vector<uint32_t> mask(px.size());
        for (int k = 0; k < n; ++k) {
            const auto m = MaskPixels(l.images[static_cast<size_t>(k)]);
            for (int y = 0; y < l.cy; ++y)
                for (int x = 0; x < l.cx; ++x) {
                    const size_t from = static_cast<size_t>(y * l.cx + x);
                    const size_t to = static_cast<size_t>(y * n * l.cx + k * l.cx + x);
                    px[to] = l.images[static_cast<size_t>(k)].pixels[from];
                    mask[to] = m[from];
                }
        }
        l.strip = DibOf(px, n * l.cx, l.cy);
        if (Masked(l)) l.stripMask = DibOf(mask, n * l.cx, l.cy);
    }
    info->hbmImage = l.strip;
    info->hbmMask = l.stripMask;
    info->Unused1 = info->Unused2 = 0;
    info->rcImage = RECT{i * l.cx, 0, (i + 1) * l.cx, l.cy};
    return TRUE;
}

COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk) {
    if (!Valid(himl)) return CLR_NONE;
    const COLORREF before = himl->background;
    himl->background = clrBk;
    return before;
}

BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                             COLORREF rgbBk, COLORREF, UINT fStyle) {
    if (!Valid(himl) || !hdcDst || i < 0 || i >= static_cast<int>(himl->images.size()))
        return FALSE;
    const ImageListRecord& l = *himl;
    const auto& img = l.images[static_cast<size_t>(i)];
    const int w = dx > 0 ? std::min(dx, l.cx) : l.cx, h = dy > 0 ? std::min(dy, l.cy) : l.cy;
    if (fStyle & ILD_MASK) {
        Blit(hdcDst, x, y, w, h, MaskPixels(img), l.cx, l.cy, SRCCOPY);
        return TRUE;
    }
    if (!Masked(l)) {
        Blit(hdcDst, x, y, w, h, img.pixels, l.cx, l.cy, SRCCOPY);
        return TRUE;
    }
    const COLORREF back = rgbBk == CLR_DEFAULT ? l.background : rgbBk;
    if (!(fStyle & ILD_TRANSPARENT) && back != CLR_NONE) {
        // The transparent pixels take the background colour.
        RECT r{x, y, x + w, y + h};
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(hdcDst, &r, brush);
        DeleteObject(brush);
    }
    Blit(hdcDst, x, y, w, h, MaskPixels(img), l.cx, l.cy, SRCAND);
    Blit(hdcDst, x, y, w, h, img.pixels, l.cx, l.cy, SRCPAINT);
    return TRUE;
}

BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle) {
    return ImageList_DrawEx(himl, i, hdcDst, x, y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, fStyle);
}

// The image as an icon resource holds it (a 32-bit DIB of image and AND
// mask), made into an icon the caller frees with DestroyIcon.
HICON WINAPI ImageList_GetIcon(HIMAGELIST himl, int i, UINT) {
    if (!Valid(himl) || i < 0 || i >= static_cast<int>(himl->images.size())) return nullptr;
    const ImageListRecord& l = *himl;
    const auto& img = l.images[static_cast<size_t>(i)];
    const size_t xorSize = static_cast<size_t>(l.cx) * static_cast<size_t>(l.cy) * 4;
    const size_t andStride = static_cast<size_t>((l.cx + 31) / 32 * 4);
    const size_t andSize = andStride * static_cast<size_t>(l.cy);
    constexpr size_t kHeader = 40;
    std::vector<BYTE> b(kHeader + xorSize + andSize, 0);
    Put32(b, 0, kHeader);
    Put32(b, 4, static_cast<uint32_t>(l.cx));
    Put32(b, 8, static_cast<uint32_t>(l.cy * 2));  // image and mask
    Put16(b, 12, 1);
    Put16(b, 14, 32);
    Put32(b, 20, static_cast<uint32_t>(xorSize + andSize));
    for (int y = 0; y < l.cy; ++y) {
        const size_t row = static_cast<size_t>(l.cy - 1 - y);  // bottom-up
        for (int x = 0; x < l.cx; ++x) {
            const size_t at = static_cast<size_t>(y * l.cx + x);
            const uint32_t p = img.pixels[at];
            BYTE* q = &b[kHeader + (row * static_cast<size_t>(l.cx) + static_cast<size_t>(x)) * 4];
            q[0] = static_cast<BYTE>(p);
            q[1] = static_cast<BYTE>(p >> 8);
            q[2] = static_cast<BYTE>(p >> 16);
            q[3] = img.clear[at] ? 0 : 0xFF;
            if (img.clear[at])
                b[kHeader + xorSize + row * andStride + static_cast<size_t>(x / 8)] |=
                    static_cast<BYTE>(0x80 >> (x % 8));
        }
    }
    return CreateIconFromResourceEx(b.data(), static_cast<DWORD>(b.size()), TRUE, 0x00030000, l.cx,
                                    l.cy, 0);
}

}  // extern "C"
