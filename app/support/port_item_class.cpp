// Items with their own drawing: the item's procedure draws it at every
// paint; a pop-up palette pops its menu up below itself on a click or the
// Down arrow and shows the focus with a dotted frame.
#include "app/support/dialog_item_records.h"
#include "app/support/dialog_items.h"
#include "support/item_classes.h"
#include "toolbox/menus.h"
#include "toolbox/popup_menus.h"
#include "win/combo_boxes.h"
#include "win/gdi.h"

namespace dialogs {
namespace {

// The palette's bottom strip is left out of its focus frame.
constexpr int kPaletteStripHeight = 0;
constexpr int kFocusInset = 2;
constexpr int16_t kLeftButton = 2;

// The palette's record is looked for first, then the plain port item's; the result is null when
// the window has neither.
DialogItemRecord* PortRecord(HWND w) {
    if (DialogItemRecord* palette = RecordOfWindow(w, kPalettePopupRecord)) return palette;
    return RecordOfWindow(w, kPortRecord);
}

bool IsPalette(HWND w) {
    return RecordOfWindow(w, kPalettePopupRecord) != nullptr;
}

// DrawFocusRect inverts, so a second call on the same rectangle removes the frame. A client area
// of 100 by 40 gets a frame from (2, 2) to (98, 38).
void DrawFocusFrame(HWND w) {
    RECT r;
    GetClientRect(w, &r);
    r = RECT{r.left + kFocusInset, r.top + kFocusInset, r.right - kFocusInset,
             r.bottom - kPaletteStripHeight - kFocusInset};
    HDC dc = GetDC(w);
    DrawFocusRect(dc, &r);
    ReleaseDC(w, dc);
}

LRESULT OnPaint(HWND w) {
    PAINTSTRUCT ps;
    // The pair only validates the update region, without which WM_PAINT would keep coming; the
    // item is drawn afterwards by DrawDialogPortItem.
    BeginPaint(w, &ps);
    EndPaint(w, &ps);
    DialogPtr dialog = GetParent(w);
    DrawDialogPortItem(dialog, int16_t(GetDlgCtrlID(w)));
    // The focus frame is no part of the item's own drawing, so a repaint has to add it again.
    if (IsPalette(w) && GetFocus() == w) DrawFocusFrame(w);
    if (dialog == GetCurrentDialog()) State().paintEvent = true;
    return 0;
}

LRESULT OnButtonDown(HWND w) {
    DialogPtr dialog = GetParent(w);
    DialogItemRecord* r = PortRecord(w);
    if (!r) return 0;
    const int id = GetDlgCtrlID(w);
    if (!IsPalette(w)) {
        // Posted, not sent, so this handler has returned before the dialog acts on the click.
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(w));
        return 0;
    }
    SetFocus(w);
    if (!r->menu) return 0;
    RECT rect;
    GetWindowRect(w, &rect);
    const int32_t chosen = ML_PopUpMenuSelect(r->menu, int16_t(rect.bottom), int16_t(rect.left), w,
                                              nullptr, 0, kLeftButton, 0);
    // The low word holds the item number: 0x00800003 gives item 3. Zero means nothing was chosen,
    // and the old check mark stays.
    const auto item = int16_t(LOWORD(DWORD(chosen)));
    if (chosen == 0 || item <= 0) return 0;
    // The old mark goes before the new one is set, so choosing the current item again leaves it
    // checked.
    if (r->current > 0) CheckItem(r->menu, r->current, false);
    CheckItem(r->menu, item, true);
    r->current = item;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(w));
    InvalidateRect(w, nullptr, TRUE);
    return 0;
}

}  // namespace

LRESULT CALLBACK PortItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            return OnPaint(w);
        case WM_LBUTTONDOWN:
            return OnButtonDown(w);
        case WM_KEYDOWN:
            if (wParam == VK_DOWN && IsPalette(w)) {
                // The key takes the same path as a click; OnButtonDown does not read the position,
                // so 0 will do.
                PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                return 0;
            }
            break;
        case WM_GETDLGCODE:
            // Without this answer the dialog's keyboard handling would use the arrows to move the
            // focus, and Down would not reach WM_KEYDOWN.
            return IsPalette(w) ? DLGC_WANTARROWS : 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            if (IsPalette(w)) DrawFocusFrame(w);  // drawn, then erased (XOR)
            return 0;
        default:
            break;
    }
    return DefWindowProcA(w, message, wParam, lParam);
}

}  // namespace dialogs
