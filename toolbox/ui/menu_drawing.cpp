// Menu measures, the system check mark and submenu arrow, and the
// owner-drawn items of font menus (a preview bitmap or the name).
#include <cstring>

#include "core/library_state.h"
#include "toolbox/font_preview.h"
#include "toolbox/intl_text.h"
#include "ui/menu_items.h"
#include "win/gdi.h"
#include "win/icons.h"
#include "win/memory.h"
#include "win/menus.h"
#include "win/metrics.h"
#include "win/system_colours.h"

namespace menus {

namespace {

// Blits the system bitmap at (x, top of the rectangle + offset), inverted
// when selected on a device of fewer than 8 colours.
void BlitSystemBitmap(HDC dc, int resource, int x, int y, bool selected) {
    // A null module asks for one of the system's own bitmaps. When it cannot be loaded, nothing is
    // drawn.
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(resource));
    if (!bitmap) return;
    BITMAP bm{};
    GetObjectA(bitmap, sizeof bm, &bm);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    // NUMCOLORS is -1 on devices of more than 8 bits a pixel, so the test for a positive count
    // keeps those from being taken for devices of few colours.
    const bool fewColours = GetDeviceCaps(dc, NUMCOLORS) > 0 && GetDeviceCaps(dc, NUMCOLORS) < 8;
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, source, 0, 0,
           selected && fewColours ? NOTSRCCOPY : SRCCOPY);
    // The bitmap has to leave the device context before it is deleted; GDI does not delete a
    // bitmap that is still selected.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
}

int32_t BitmapHeight(int resource) {
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(resource));
    BITMAP bm{};
    // The comma keeps both calls under the condition. Without a bitmap the zeroed record gives a
    // height of 0.
    if (bitmap) GetObjectA(bitmap, sizeof bm, &bm), DeleteObject(bitmap);
    return bm.bmHeight;
}

// The face name of the item data (a local-memory handle of the item's
// text, Macintosh set), zero-terminated and mapped to ANSI as the devices
// and the preview file name faces.
void FontName(ULONG_PTR data, char* name, size_t size) {
    // Set first, so a null handle leaves an empty name.
    name[0] = 0;
    HLOCAL h = reinterpret_cast<HLOCAL>(data);
    if (!h) return;
    std::strncpy(name, static_cast<const char*>(LocalLock(h)), size - 1);
    // strncpy writes no terminator when the text fills the buffer, so the last byte is set by
    // hand; longer names are cut.
    name[size - 1] = 0;
    LocalUnlock(h);
    // Maps the copy in place, so the item's own text keeps its Macintosh characters.
    MapText(reinterpret_cast<unsigned char*>(name), int32_t(std::strlen(name)), kMapMacToWin, 0);
}

}  // namespace

bool Windows4() {
    return qxtools::Library().version4OrLater;
}

// Loads the bitmap once for its width, to set it against the right edge, and BlitSystemBitmap
// loads it again to draw. With the edge at 200 and a bitmap 16 wide, x is 184, or 182 before
// version 4.
void DrawMenuArrow(HDC dc, const RECT* rect, bool selected) {
    HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_MNARROW));
    BITMAP bm{};
    if (bitmap) GetObjectA(bitmap, sizeof bm, &bm), DeleteObject(bitmap);
    const int x = int(rect->right - bm.bmWidth - (Windows4() ? 0 : 2));
    BlitSystemBitmap(dc, OBM_MNARROW, x, int(rect->top), selected);
}

}  // namespace menus

using namespace menus;

int16_t GetCheckWidth(void) {
    if (Windows4()) return int16_t(GetSystemMetrics(SM_CXMENUCHECK));
    // One value packs both measures: the width in the low word, the height in the high word.
    return int16_t(LOWORD(GetMenuCheckMarkDimensions()));
}

int16_t GetCheckHeight(void) {
    if (Windows4()) return int16_t(GetSystemMetrics(SM_CYMENUCHECK));
    return int16_t(HIWORD(GetMenuCheckMarkDimensions()));
}

int16_t GetMenuLeftMargin(void) {
    const int border = GetSystemMetrics(SM_CXBORDER);
    if (!Windows4()) return int16_t(GetCheckWidth() + border);
    const int frame = GetSystemMetrics(SM_CXDLGFRAME);
    // Rounds up so that the margin plus the dialog frame is a multiple of 8. A check width of 19,
    // border 1 and frame 3 make 23, which rounds to 24, and the margin is 21.
    return int16_t((GetCheckWidth() + border + frame + 7) / 8 * 8 - frame);
}

void DrawMenuCheckMark(HDC dc, const RECT* rect, Boolean selected) {
    const int32_t height = BitmapHeight(OBM_CHECK);
    // Centres the mark in the rectangle: 20 pixels high with a 13-pixel mark puts it 3 below the
    // top.
    const int y = int(rect->top + (rect->bottom - rect->top - height) / 2);
    BlitSystemBitmap(dc, OBM_CHECK, int(rect->left), y, selected);
}

// Sizes an item by its font's preview bitmap when there is one, otherwise by its name in the
// system font. MenuHandleDrawItem makes the same choice by the same GetFontBitmap call, so the two
// must change together.
BOOL MenuHandleMeasureItem(MEASUREITEMSTRUCT* measure) {
    char name[256];
    FontName(measure->itemData, name, sizeof name);
    const int32_t check = GetCheckWidth();
    void* record = nullptr;
    HLOCAL preview = GetFontBitmap(name, &record);
    if (preview) {
        const auto* bm = static_cast<const BITMAP*>(record);
        const int32_t checkHeight = GetCheckHeight() + 2;
        // A preview row is never lower than the check mark plus 2 pixels: a check height of 13
        // gives at least 15.
        measure->itemHeight = UINT(bm->bmHeight > checkHeight ? bm->bmHeight : checkHeight);
        measure->itemWidth = UINT(bm->bmWidth + (Windows4() ? 0 : check));
        // The record is read through the locked block, so the unlock comes after its last use.
        LocalUnlock(preview);
        return TRUE;
    }
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SIZE extent{};
    GetTextExtentPoint32A(dc, name, int(std::strlen(name)), &extent);
    // The old font goes back in before the shared screen context is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    int32_t height = metrics.tmAscent + 2;
    // Odd heights go up to the next even one: an ascent of 13 gives 15, then 16.
    if (height % 2) ++height;
    measure->itemHeight = UINT(height);
    measure->itemWidth = UINT(extent.cx + check + 2);
    return TRUE;
}

// Paints in layers: background, then preview or name, then the check mark, which would be covered
// if drawn earlier. The item data goes through FontName, so it must be null or a local-memory
// handle of the text.
BOOL MenuHandleDrawItem(const DRAWITEMSTRUCT* draw) {
    const bool menu = draw->CtlType == ODT_MENU;
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const int background = selected ? COLOR_HIGHLIGHT : menu ? COLOR_MENU : COLOR_WINDOW;
    const int foreground = selected ? COLOR_HIGHLIGHTTEXT
                           : menu   ? COLOR_MENUTEXT
                                    : COLOR_WINDOWTEXT;
    RECT fill = draw->rcItem;
    ++fill.bottom;  // and one pixel below
    FillRect(draw->hDC, &fill, GetSysColorBrush(background));
    // These colours serve the text and also a monochrome preview, whose 0 bits BitBlt paints in
    // the text colour and 1 bits in the background colour. Both are put back at the end because
    // the context belongs to the caller.
    const COLORREF oldText = SetTextColor(draw->hDC, GetSysColor(foreground));
    const COLORREF oldBack = SetBkColor(draw->hDC, GetSysColor(background));
    char name[256];
    FontName(draw->itemData, name, sizeof name);
    const int margin = menu ? GetMenuLeftMargin() : 2;
    const RECT& r = draw->rcItem;
    void* record = nullptr;
    HLOCAL preview = GetFontBitmap(name, &record);
    // The preview record: a BITMAP with its bits right behind it.
    BITMAP header{};
    const BITMAP* bm = nullptr;
    if (preview) {
        // Works on a copy so that bmBits can point at the bits behind the record without writing
        // into the preview block.
        std::memcpy(&header, record, sizeof header);
        header.bmBits = static_cast<char*>(record) + sizeof header;
        bm = &header;
    }
    // Null without a preview or when creation fails; both cases fall through to drawing the name.
    HBITMAP bitmap = bm ? CreateBitmapIndirect(bm) : nullptr;
    if (bitmap) {
        HDC source = CreateCompatibleDC(draw->hDC);
        HGDIOBJ old = SelectObject(source, bitmap);
        const bool fewColours =
            GetDeviceCaps(draw->hDC, NUMCOLORS) > 0 && GetDeviceCaps(draw->hDC, NUMCOLORS) < 8;
        const int y = int(r.top + (r.bottom - r.top - bm->bmHeight) / 2);
        BitBlt(draw->hDC, int(r.left) + margin, y, bm->bmWidth, bm->bmHeight, source, 0, 0,
               selected && fewColours ? NOTSRCCOPY : SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        DeleteObject(bitmap);
    } else {
        const int x = int(r.left) + (menu ? GetCheckWidth() : margin);
        TextOutA(draw->hDC, x, int(r.top), name, int(std::strlen(name)));
    }
    // Unlocked only now, since the header's bmBits points into this block.
    if (preview) LocalUnlock(preview);
    if (menu && (draw->itemState & ODS_CHECKED)) DrawMenuCheckMark(draw->hDC, &r, selected);
    SetTextColor(draw->hDC, oldText);
    SetBkColor(draw->hDC, oldBack);
    return TRUE;
}
