// Brushes and pens. Patterns are copied when the brush is made, so the
// bitmap or DIB it came from may go.
#include "gdi/display.h"
#include "win/errors.h"
#include "win/memory.h"

using namespace plat::gdi;

namespace {

constexpr int kPatternSide = 8;

HBRUSH Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

HBRUSH Add(std::unique_ptr<Brush> b) {
    return HandleAs<HBRUSH>(AddObject(std::move(b)));
}

// A brush of a packed DIB (header, colour table, bits); with DIB_PAL_COLORS
// the indexes stay unresolved (black) until drawn through a DC's palette.
HBRUSH DibPatternBrush(const void* packed, UINT usage, UINT style, ULONG_PTR hatch) {
    DibHeader h;
    if (!ReadDibHeader(packed, usage, true, h)) return nullptr;
    const BYTE* bits = static_cast<const BYTE*>(packed) + h.headerBytes;
    if (!FitsKnownBlock(packed, h.headerBytes + h.layout.imageBytes)) return nullptr;
    if (static_cast<size_t>(h.layout.width) * static_cast<size_t>(h.layout.height) > kMaxBitmapPixels)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    auto b = std::make_unique<Brush>();
    b->log = LOGBRUSH{style, usage, hatch};
    b->patternWidth = h.layout.width;
    b->patternHeight = h.layout.height;
    b->pattern.resize(static_cast<size_t>(h.layout.width) * static_cast<size_t>(h.layout.height));
    const std::vector<uint32_t> table = ColourTable(h, nullptr);
    DecodeRows(h.layout, bits, table.data(), 0, h.layout.height, b->pattern.data(), h.layout.width,
               h.layout.width);
    return Add(std::move(b));
}

}  // namespace

extern "C" {

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto b = std::make_unique<Brush>();
    b->log = LOGBRUSH{BS_SOLID, color, 0};
    auto lock = Lock();
    return Add(std::move(b));
}

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color) {
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS) return Fail(ERROR_INVALID_PARAMETER);
    auto b = std::make_unique<Brush>();
    b->log = LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(iHatch)};
    auto lock = Lock();
    return Add(std::move(b));
}

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbm) {
    auto lock = Lock();
    Bitmap* bitmap = Get<Bitmap>(hbm);
    if (!bitmap) return nullptr;
    auto b = std::make_unique<Brush>();
    b->log = LOGBRUSH{BS_PATTERN, 0, reinterpret_cast<ULONG_PTR>(hbm)};
    b->patternWidth = std::min(bitmap->width, kPatternSide);
    b->patternHeight = std::min(bitmap->height, kPatternSide);
    b->monoPattern = bitmap->Mono();
    const Surface s = bitmap->Open(0, b->patternHeight);
    for (int y = 0; y < b->patternHeight; ++y)
        for (int x = 0; x < b->patternWidth; ++x) b->pattern.push_back(s.At(x, y) & kPixelMask);
    return Add(std::move(b));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const void* lpPackedDIB, UINT iUsage) {
    auto lock = Lock();
    return DibPatternBrush(lpPackedDIB, iUsage, BS_DIBPATTERNPT,
                           reinterpret_cast<ULONG_PTR>(lpPackedDIB));
}

HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush) {
    if (!plbrush) return Fail(ERROR_INVALID_PARAMETER);
    switch (plbrush->lbStyle) {
        case BS_SOLID:
            return CreateSolidBrush(plbrush->lbColor);
        case BS_NULL: {
            auto lock = Lock();
            return HandleAs<HBRUSH>(Stock(NULL_BRUSH));
        }
        case BS_HATCHED:
            return CreateHatchBrush(static_cast<int>(plbrush->lbHatch), plbrush->lbColor);
        case BS_PATTERN:
            return CreatePatternBrush(reinterpret_cast<HBITMAP>(plbrush->lbHatch));
        case BS_DIBPATTERNPT:
            return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(plbrush->lbHatch),
                                           LOWORD(plbrush->lbColor));
        case BS_DIBPATTERN: {
            HGLOBAL block = reinterpret_cast<HGLOBAL>(plbrush->lbHatch);
            const void* packed = GlobalLock(block);
            if (!packed) return Fail(ERROR_INVALID_PARAMETER);
            HBRUSH b;
            {
                auto lock = Lock();
                b = DibPatternBrush(packed, LOWORD(plbrush->lbColor), BS_DIBPATTERN, plbrush->lbHatch);
            }
            GlobalUnlock(block);
            return b;
        }
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
}

HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle < PS_SOLID || iStyle > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto p = std::make_unique<Pen>();
    p->log = LOGPEN{static_cast<UINT>(iStyle), POINT{cWidth, 0}, color};
    auto lock = Lock();
    return HandleAs<HPEN>(AddObject(std::move(p)));
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* plpen) {
    if (!plpen) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreatePen(static_cast<int>(plpen->lopnStyle), plpen->lopnWidth.x, plpen->lopnColor);
}

}  // extern "C"
