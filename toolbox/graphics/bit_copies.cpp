// Bits onto ports: a bitmap copied under a source transfer mode or drawn
// whole with a raster operation, and the pixels of a window scrolled with
// its pending drawing.
#include "graphics/bit_copies.h"

#include <iterator>

#include "graphics/clip_protocol.h"
#include "graphics/memory_bitmap.h"
#include "toolbox/ports.h"

namespace graphics {
namespace {

// The raster operation of each source transfer mode, for a one-bit source
// whose set bits are black: "or" darkens under black and keeps the
// destination under white, "clear" whitens under black, the inverted modes
// swap the source's part.
constexpr DWORD kCopyModes[] = {
    0xCC0020,  // 0 copy: source
    0x8800C6,  // 1 or: source AND destination
    0x990066,  // 2 exclusive-or: destination XNOR source
    0xBB0226,  // 3 clear: destination OR NOT source
    0x330008,  // 4 inverted copy: NOT source
    0x220326,  // 5 inverted or: destination AND NOT source
    0x660046,  // 6 inverted exclusive-or: source XOR destination
    0xDD0228,  // 7 inverted clear: source OR NOT destination
};

}  // namespace

DWORD CopyModeOperation(int16_t mode) {
    return mode >= 0 && mode < static_cast<int16_t>(std::size(kCopyModes)) ? kCopyModes[mode]
                                                                           : kCopyModes[0];
}

}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_CopyBits(GrafPtr port, HBITMAP bitmap, const void*, const Rect* source,
                             const Rect* destination, int16_t mode, HRGN) {
    HDC memory = CreateCompatibleDC(port->refDC);
    if (!memory) return;
    {
        Selected withBitmap(memory, bitmap);
        PortDrawing drawing(port);
        StretchBlt(port->dc, destination->left, destination->top,
                   destination->right - destination->left, destination->bottom - destination->top,
                   memory, source->left, source->top, source->right - source->left,
                   source->bottom - source->top, CopyModeOperation(mode));
    }
    DeleteDC(memory);
}

QXTOOLS_API void ML_DrawBitmap(GrafPtr port, HBITMAP bitmap, const Rect* rect, DWORD operation) {
    if (!port->window) return;
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info)) return;
    HDC memory = CreateCompatibleDC(port->dc);
    if (!memory) return;
    SetMapMode(memory, GetMapMode(port->dc));
    {
        Selected withBitmap(memory, bitmap);
        PortDrawing drawing(port);
        BitBlt(port->dc, rect->left, rect->top, info.bmWidth, info.bmHeight, memory, 0, 0,
               operation);
    }
    DeleteDC(memory);
}

QXTOOLS_API void ML_ScrollRect(GrafPtr port, const Rect* rect, int16_t dh, int16_t dv,
                               HRGN update) {
    HRGN uncovered = update ? update : CreateRectRgn(0, 0, 0, 0);
    const RECT area{rect->left, rect->top, rect->right, rect->bottom};
    {
        PortDrawing drawing(port);
        ScrollDC(port->refDC, dh, dv, &area, &area, uncovered, nullptr);
    }
    // The uncovered area comes in device units; local ones add the origin.
    POINT origin{0, 0};
    GetWindowOrgEx(port->refDC, &origin);
    OffsetRgn(uncovered, origin.x, origin.y);
    // Drawing still pending in the window follows the pixels it belongs to.
    if (port->window) {
        HRGN pending = CreateRectRgn(0, 0, 0, 0);
        if (GetUpdateRgn(port->window, pending, FALSE) > NULLREGION) {
            ValidateRgn(port->window, pending);
            OffsetRgn(pending, dh, dv);
            InvalidateRgn(port->window, pending, FALSE);
        }
        DeleteObject(pending);
    }
    CombineRgn(uncovered, uncovered, port->clipRgn, RGN_AND);
    CombineRgn(uncovered, uncovered, port->visRgn, RGN_AND);
    ML_EraseRgn(port, uncovered);
    if (!update) DeleteObject(uncovered);
}
