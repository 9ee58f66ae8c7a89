// Transparent blits: a one-bit mask of the bitmap's transparent pixels, and
// three raster operations that leave the destination under those pixels.
#include "app/layout/bitmap_masks.h"

#include "app/support/toolbox_context.h"
#include "toolbox/ports.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_objects.h"

namespace {

constexpr DWORD kSourceInvert = 0x00660046, kSourceAnd = 0x008800C6, kSourceCopy = 0x00CC0020;
constexpr COLORREF kWhiteRef = 0xFFFFFF, kBlackRef = 0x000000;

}  // namespace

void BlitMasked(HDC dc, HBITMAP bitmap, const Rect* rect, int16_t offscreen, uint32_t transparent) {
    BITMAP info{};
    if (!dc || !bitmap || !GetObjectA(bitmap, sizeof info, &info)) return;
    const int w = info.bmWidth, h = info.bmHeight;
    HDC source = CreateCompatibleDC(dc);
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
    HDC work = offscreen ? CreateCompatibleDC(dc) : nullptr;
    HBITMAP composed = offscreen ? CreateCompatibleBitmap(dc, w, h) : nullptr;
    if (source && maskDc && mask && (!offscreen || (work && composed))) {
        HGDIOBJ oldSource = SelectObject(source, bitmap);
        HGDIOBJ oldMask = SelectObject(maskDc, mask);
        // Pixels of the background colour become 1 in a one-bit copy.
        SetBkColor(source, COLORREF(transparent));
        BitBlt(maskDc, 0, 0, w, h, source, 0, 0, kSourceCopy);
        HDC target = dc;
        int x = rect->left, y = rect->top;
        HGDIOBJ oldWork = nullptr;
        if (offscreen) {
            oldWork = SelectObject(work, composed);
            BitBlt(work, 0, 0, w, h, dc, x, y, kSourceCopy);
            target = work;
            x = y = 0;
        }
        // A one-bit source lands as the target's background colour (1) and
        // text colour (0): white keeps, black clears under the AND.
        const COLORREF oldBack = SetBkColor(target, kWhiteRef);
        const COLORREF oldText = SetTextColor(target, kBlackRef);
        BitBlt(target, x, y, w, h, source, 0, 0, kSourceInvert);
        BitBlt(target, x, y, w, h, maskDc, 0, 0, kSourceAnd);
        BitBlt(target, x, y, w, h, source, 0, 0, kSourceInvert);
        SetBkColor(target, oldBack);
        SetTextColor(target, oldText);
        if (offscreen) {
            BitBlt(dc, rect->left, rect->top, w, h, work, 0, 0, kSourceCopy);
            SelectObject(work, oldWork);
        }
        SelectObject(maskDc, oldMask);
        SelectObject(source, oldSource);
    }
    if (composed) DeleteObject(composed);
    if (work) DeleteDC(work);
    if (mask) DeleteObject(mask);
    if (maskDc) DeleteDC(maskDc);
    if (source) DeleteDC(source);
}

void DrawBitmapMasked(HBITMAP bitmap, const Rect* rect, int16_t offscreen, uint32_t transparent) {
    if (!CurrentPort || !rect) return;
    ResetWinClipRgn(CurrentPort);
    BlitMasked(CurrentPort->dc, bitmap, rect, offscreen, transparent);
}
