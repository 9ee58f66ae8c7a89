// What the dialog draws over its items from their records: bitmaps (magenta
// transparent), the system's icons, the alert icon and progress bars; and
// texts shortened with an ellipsis to fit a width.
#include <cstring>
#include <vector>

#include "app/support/item_drawing.h"
#include "app/support/toolbox_context.h"
#include "support/item_classes.h"
#include "win/commctrl.h"
#include "win/gdi.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_text.h"
#include "win/icons.h"
#include "win/system_colours.h"

namespace dialogs {
namespace {

// Draws into a dialog's client area from its item records, and fits texts to a width.
// DrawItemPictures walks the record list with one device context and DrawPicture chooses by kind.
// A progress record goes on to DrawProgressItem, which can also be called directly and so looks up
// its record and gets a context of its own. Positions come from the item windows, except for the
// alert icon's fixed place. TruncateWithEllipsis stands apart and changes a length-prefixed text
// in place.
constexpr int kHiddenLeft = 8000;
constexpr COLORREF kTransparent = RGB(0xFF, 0x00, 0xFF);
constexpr POINT kAlertIconAt{10, 8};
constexpr int kHatchPeriod = 8;

// The item's rectangle in the dialog's client area; false for no item.
bool ItemRect(DialogPtr dialog, int16_t item, RECT* rect) {
    HWND w = GetDlgItem(dialog, item);
    if (!w) return false;
    GetWindowRect(w, rect);
    // GetWindowRect gives screen coordinates; the rectangle is converted as two points, its top
    // left and bottom right corners.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(rect), 2);
    return true;
}

// An item counts as hidden by its place, not by its window's visibility: a left edge at 8000 or
// beyond in client coordinates means that nothing is drawn.
bool Hidden(const RECT& r) {
    return r.left >= kHiddenLeft;
}

// The bitmap at its own size, its magenta pixels left as they are.
void DrawBitmapAt(HDC dc, int16_t id, POINT at) {
    HBITMAP bitmap = LoadBitmapA(ResourceInstance, MAKEINTRESOURCEA(id));
    if (!bitmap) return;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = info.bmWidth;
    // The negative height asks for the rows from the top down, so row 0 of the buffer is the top
    // row on the screen.
    bi.bmiHeader.biHeight = -info.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    // At 32 bits a pixel the rows need no padding, so width times height entries are enough and y
    // * width + x finds a pixel.
    std::vector<uint32_t> pixels(size_t(info.bmWidth) * size_t(info.bmHeight));
    if (GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), pixels.data(), &bi, DIB_RGB_COLORS)) {
        for (int y = 0; y < info.bmHeight; ++y)
            for (int x = 0; x < info.bmWidth; ++x) {
                const uint32_t p = pixels[size_t(y) * size_t(info.bmWidth) + size_t(x)];
                // The buffer holds red in bits 16 to 23 but a COLORREF holds it in the lowest
                // byte, so the parts are taken out and put together again before the comparison
                // and the drawing.
                const COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
                if (c != kTransparent) SetPixel(dc, at.x + x, at.y + y, c);
            }
    }
    DeleteObject(bitmap);
}

const char* SystemIcon(int16_t kind) {
    switch (kind) {
        case 0:
            return IDI_HAND;
        case 1:
            return IDI_ASTERISK;
        default:
            return IDI_EXCLAMATION;
    }
}

void DrawPicture(DialogPtr dialog, HDC dc, const DialogItemRecord& r) {
    RECT rect;
    switch (r.kind) {
        case kValueBitmapRecord:
        case kBitmapRecord:
            if (!ItemRect(dialog, r.item, &rect) || Hidden(rect)) return;
            // A value bitmap picks one of a run of resources: with bitmapId 200 and value 3 it
            // draws bitmap 203.
            DrawBitmapAt(dc, int16_t(r.kind == kBitmapRecord ? r.bitmapId : r.bitmapId + r.value),
                         POINT{rect.left, rect.top});
            return;
        case kSystemIconRecord:
            if (!ItemRect(dialog, r.item, &rect) || Hidden(rect)) return;
            DrawIcon(dc, rect.left, rect.top, LoadIconA(nullptr, SystemIcon(r.iconKind)));
            return;
        case kAlertIconRecord:
            // Icons loaded with a null instance are shared system ones, so they are not destroyed
            // after drawing.
            DrawIcon(dc, kAlertIconAt.x, kAlertIconAt.y,
                     LoadIconA(nullptr, SystemIcon(r.iconKind)));
            return;
        case kProgressRecord:
            DrawProgressItem(dialog, r.item);
            return;
        default:
            return;
    }
}

void FrameProgress(HDC dc, const RECT& r) {
    if (NewShell()) {
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HGDIOBJ old = SelectObject(dc, shadow);
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.left, r.top);
        LineTo(dc, r.right - 1, r.top);
        // LineTo leaves out its end point, and the light pen goes on from where the shadow pen
        // stopped. With a rectangle from 0 to 10, the corner (9, 0) is therefore light and (0, 9)
        // stays in shadow.
        SelectObject(dc, light);
        LineTo(dc, r.right - 1, r.bottom - 1);
        LineTo(dc, r.left, r.bottom - 1);
        // The old pen goes back first, as a pen still selected into a device context must not be
        // deleted.
        SelectObject(dc, old);
        DeleteObject(shadow);
        DeleteObject(light);
        return;
    }
    HBRUSH frame = CreateSolidBrush(GetSysColor(COLOR_BTNTEXT));
    FrameRect(dc, &r, frame);
    DeleteObject(frame);
}

}  // namespace
}  // namespace dialogs

using namespace dialogs;

void DrawItemPictures(DialogPtr dialog) {
    DialogRecord* record = RecordOf(dialog);
    if (!record) return;
    HDC dc = GetDC(dialog);
    for (const DialogItemRecord* r = record->items.get(); r; r = r->next.get())
        DrawPicture(dialog, dc, *r);
    ReleaseDC(dialog, dc);
}

void DrawProgressItem(DialogPtr dialog, int16_t item) {
    DialogItemRecord* r = ItemRecord(dialog, item, kProgressRecord, false);
    RECT rect;
    if (!r || !ItemRect(dialog, item, &rect) || Hidden(rect)) return;
    HDC dc = GetDC(dialog);
    FrameProgress(dc, rect);
    // Different ends mean a known range, shown by the bar window if there is one; equal ends mean
    // that the total is unknown.
    if (r->progressFrom != r->progressTo) {
        if (r->progressBar)
            SendMessageA(r->progressBar, PBM_SETPOS, WPARAM(ProgressBarPosition(*r)), 0);
    } else {
        // No known total: a hatch whose origin moves one pixel at each call.
        r->hatchPhase = int16_t((r->hatchPhase + 1) % kHatchPeriod);
        // One pixel in on each side, so that the fill leaves the frame just drawn intact.
        RECT inside{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
        HBRUSH hatch = CreateHatchBrush(HS_BDIAGONAL, GetSysColor(COLOR_ACTIVEBORDER));
        SetBrushOrgEx(dc, inside.left + r->hatchPhase, inside.top, nullptr);
        // On the device context's own background.
        FillRect(dc, &inside, hatch);
        DeleteObject(hatch);
    }
    ReleaseDC(dialog, dc);
}

// The buffer needs spare room: one character may go while three points come in, so the result can
// be two characters longer than the text was. A text that fits, or an empty one, is left
// untouched.
void TruncateWithEllipsis(HDC dc, RECT rect, uint8_t* text) {
    static constexpr char kDots[] = "...";
    const auto width = [dc](const uint8_t* t, size_t n) {
        SIZE size{};
        GetTextExtentPoint32A(dc, reinterpret_cast<const char*>(t), int(n), &size);
        return size.cx;
    };
    long room = rect.right - rect.left;
    size_t n = text[0];
    bool removed = false;
    while (n > 0 && width(text + 1, n) > room) {
        if (!removed) {
            // The points' width is taken off once, at the first sign that the text is too wide;
            // from then on the loop measures the text alone against what remains.
            room -= width(reinterpret_cast<const uint8_t*>(kDots), 3);
            removed = true;
            continue;
        }
        // The character at m - 1 (from 1) goes, m being half the length,
        // raised by one when odd.
        size_t m = n / 2;
        if (m % 2 == 1) ++m;
        // With 10 characters, m is 5, raised to 6, and index 4 goes: the fifth character. With one
        // or two left, index 0 goes.
        const size_t at = m >= 2 ? m - 2 : 0;  // from 0
        std::memmove(text + 1 + at, text + 2 + at, n - at - 1);
        --n;
    }
    if (!removed) return;
    // "..." before position n / 2 (from 1: the character there follows
    // it); a text of fewer than two characters gets it in front.
    uint8_t out[256];
    // With 8 characters left, 3 go before the points and 5 after them, 11 in all.
    const size_t half = n >= 2 ? n / 2 - 1 : 0;
    size_t length = 0;
    std::memcpy(out + 1, text + 1, half);
    length = half;
    std::memcpy(out + 1 + length, kDots, 3);
    length += 3;
    std::memcpy(out + 1 + length, text + 1 + half, n - half);
    length += n - half;
    if (n == 0) {
        // Narrower than "...": the points cut to what fits.
        length = 3;
        // Measured against the full width again, as room already has the points taken off. At 4
        // pixels a point and a width of 10, three points need 12 and two are kept.
        while (length > 0 &&
               width(reinterpret_cast<const uint8_t*>(kDots), length) > rect.right - rect.left)
            --length;
    }
    out[0] = uint8_t(std::min<size_t>(length, 255));
    std::memcpy(text, out, size_t(out[0]) + 1);
}
