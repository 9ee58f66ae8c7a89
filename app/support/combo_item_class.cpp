// The program's pop-up menus: owner-drawn combo boxes whose entries are
// the items of a menu (each entry's data its item number), with disabled
// entries and separators that the keys and the drop-down skip, measured
// and drawn by the program.
#include <cstring>
#include <string>

#include "app/support/item_drawing.h"
#include "app/support/resource_access.h"
#include "app/support/toolbox_context.h"
#include "support/item_classes.h"
#include "toolbox/font_table.h"
#include "toolbox/menus.h"
#include "win/combo_boxes.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/gdi_bitmaps.h"
#include "win/gdi_text.h"
#include "win/system_colours.h"

namespace dialogs {
namespace {

// Only the program's own deletions carry this as their second parameter.
constexpr LPARAM kOwnDeletion = 0x7FFFFFFF;
// The font menu's id: its entries show their font's type.
constexpr int16_t kFontTypeBitmaps = 900;
constexpr int kTextInset = 5, kFontTextInset = 23, kFontBitmapLeft = 4;
constexpr int16_t kUnknownList = 16, kUnknownIndex = 17;

DialogItemRecord* PopupOf(HWND w) {
    return RecordOfWindow(w, kPopupRecord);
}

bool IsFontMenu(const DialogItemRecord* r) {
    return r && r->menu && GetMenuID(r->menu) == kFontMenuId;
}

// The entry's menu item number (its data; its position + 1 where the
// system keeps no data).
int16_t EntryNumber(HWND w, int index) {
    const LRESULT data = SendMessageA(w, CB_GETITEMDATA, WPARAM(index), 0);
    if (data == CB_ERR) return int16_t(index + 1);
    // Only the low word is the item number; the high word carries the number that DrawFontType
    // hands to GetFontType.
    return int16_t(LOWORD(DWORD(data)));
}

// The entry's text (Windows set) and whether it is disabled or a separator.
struct Entry {
    std::string text;
    bool separator = false;
    bool disabled = false;
};

Entry EntryOf(const DialogItemRecord* r, int16_t number) {
    Entry e;
    // DrawPopupEntry passes 0 when there is no entry to draw. The text then comes from a string
    // list, and the entry counts as neither disabled nor a separator.
    if (number <= 0) {
        uint8_t unknown[256];
        GetIndexedString(unknown, kUnknownList, kUnknownIndex);
        e.text.assign(reinterpret_cast<const char*>(unknown + 1), unknown[0]);
        ToWindows(&e.text);
        return e;
    }
    if (!r || (!r->menu && !r->list)) return e;
    uint8_t text[256];
    const bool enabled = PopupEntryText(*r, number, text);
    e.text.assign(reinterpret_cast<const char*>(text + 1), text[0]);
    // Compared before the change to the Windows set. In kNoSeparatorMode a lone dash is ordinary
    // text.
    e.separator = r->popupOption != kNoSeparatorMode && (e.text == "-" || e.text == "(-");
    // Separators count as disabled, so EntryUsable is the one test that the arrow keys and the
    // closing drop-down need.
    e.disabled = e.separator || !enabled;
    ToWindows(&e.text);
    // Only the first ampersand goes: "B&old" becomes "Bold".
    if (r->stripMnemonics)
        if (const size_t amp = e.text.find('&'); amp != std::string::npos) e.text.erase(amp, 1);
    return e;
}

bool EntryUsable(HWND w, const DialogItemRecord* r, int index) {
    return !EntryOf(r, EntryNumber(w, index)).disabled;
}

// Delete requests other than the program's own are swallowed; one made
// while Return is handled presses the default button.
LRESULT OnDeleteString(HWND w, WPARAM wParam, LPARAM lParam) {
    if (lParam == kOwnDeletion)
        return CallBaseClass(ItemClass::Combo, w, CB_DELETESTRING, wParam, lParam);
    if (!State().returnPressed) return CB_ERR;
    DialogPtr dialog = GetParent(w);
    // Looks for the dialog's default button among its children: the item type must be a button and
    // the low four style bits, which hold the button kind, must say default.
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ItemTypeOf(c) != kButtonItemType ||
            (GetWindowLongA(c, GWL_STYLE) & 0xF) != BS_DEFPUSHBUTTON)
            continue;
        // Both messages are posted, not sent, so they are handled after this request has returned.
        // The focus moves to the button first, then its click arrives; TRUE says that wParam is a
        // window.
        PostMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(c), TRUE);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c), BN_CLICKED),
                     reinterpret_cast<LPARAM>(c));
        break;
    }
    return CB_ERR;
}

// The drop-down closed: a disabled entry chosen gives way to the current.
void OnCloseUp(HWND w) {
    DialogState& s = State();
    if (!s.comboDropped) return;
    // Cleared at once, so the check runs once for each time the list was dropped.
    s.comboDropped = false;
    DialogItemRecord* r = PopupOf(w);
    const auto index = int(SendMessageA(w, CB_GETCURSEL, 0, 0));
    // current counts from 1 and list positions from 0, hence the - 1.
    if (r && index >= 0 && !EntryUsable(w, r, index))
        CallBaseClass(ItemClass::Combo, w, CB_SETCURSEL, WPARAM(r->current - 1), 0);
}

// Arrow keys move to the nearest enabled entry; nothing at either end.
bool OnArrow(HWND w, WPARAM key) {
    const int step = key == VK_LEFT || key == VK_UP ? -1 : 1;
    const DialogItemRecord* r = PopupOf(w);
    const auto count = int(SendMessageA(w, CB_GETCOUNT, 0, 0));
    const auto from = int(SendMessageA(w, CB_GETCURSEL, 0, 0));
    // With entry 2 a separator, Down from entry 1 lands on 3. With nothing selected CB_GETCURSEL
    // gives -1, so Down starts at entry 0 and Up finds nothing.
    for (int at = from + step; at >= 0 && at < count; at += step) {
        if (!EntryUsable(w, r, at)) continue;
        // CB_SETCURSEL does not notify the parent, so the selection change is posted by hand, as
        // if the user had picked the entry.
        CallBaseClass(ItemClass::Combo, w, CB_SETCURSEL, WPARAM(at), 0);
        DialogPtr dialog = GetParent(w);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(w));
        break;
    }
    // True even when no entry was found, so the key is used up and the combo box does not move
    // onto a disabled entry by itself.
    return true;
}

void DrawFontType(HDC dc, const DRAWITEMSTRUCT* draw, bool highlighted) {
    int16_t type = 0;
    GetFontType(int16_t(HIWORD(DWORD(draw->itemData))), &type);
    // Type 0 has no picture; other types pick the bitmap numbered 900 plus the type.
    if (type == 0) return;
    HBITMAP bitmap = LoadBitmapA(ResourceInstance, MAKEINTRESOURCEA(kFontTypeBitmaps + type));
    if (!bitmap) return;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, bitmap);
    // SRCAND lets the ground show through the bitmap's white pixels. On a highlighted entry the
    // inverted copy is used, replacing the ground behind it.
    BitBlt(dc, draw->rcItem.left + kFontBitmapLeft, draw->rcItem.top + 1, info.bmWidth,
           info.bmHeight, source, 0, 0, highlighted ? NOTSRCCOPY : SRCAND);
    // The bitmap must be out of the device context before it can be deleted.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
}

}  // namespace

LRESULT CALLBACK ComboItemProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case CB_DELETESTRING:
            return OnDeleteString(w, wParam, lParam);
        // OnCloseUp returns at once unless comboDropped is set, so other size calculations pass
        // through unaffected.
        case WM_NCCALCSIZE:
            OnCloseUp(w);
            break;
        case WM_KEYDOWN:
            // Arrows are taken over only while the list is closed. In an open list they go to the
            // base class, and OnCloseUp undoes the choice of a disabled entry.
            if ((wParam == VK_LEFT || wParam == VK_UP || wParam == VK_RIGHT || wParam == VK_DOWN) &&
                !SendMessageA(w, CB_GETDROPPEDSTATE, 0, 0))
                return OnArrow(w, wParam) ? 0 : 1;
            break;
        default:
            break;
    }
    return CallBaseClass(ItemClass::Combo, w, message, wParam, lParam);
}

// Runs with or without a window and record: GetDC of a null window gives the screen's context, and
// the height is then measured in DialogFont.
void MeasurePopupEntry(DialogPtr dialog, MEASUREITEMSTRUCT* measure) {
    HWND w = GetDlgItem(dialog, int(measure->CtlID));
    DialogItemRecord* r = w ? PopupOf(w) : nullptr;
    HDC dc = GetDC(w);
    HFONT font = r && r->popupStyle ? DialogSecondFont : DialogFont;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    // Two pixels of air, rounded up to an even height: a font of 13 gives 16, one of 16 gives 18.
    const int height = (tm.tmHeight + 2 + 1) & ~1;
    measure->itemHeight = UINT(height);
    if (r) r->entryHeight = int16_t(height);
}

void DrawPopupEntry(DialogPtr dialog, const DRAWITEMSTRUCT* draw) {
    HWND w = draw->hwndItem;
    if (!IsWindowVisible(w)) return;
    DialogItemRecord* r = PopupOf(w);
    const int index = int(draw->itemID);
    // itemID is -1 when no entry is selected; that becomes number 0. Without a record the position
    // + 1 stands in for the entry's data.
    const int16_t number = index < 0 ? int16_t(0) : r ? EntryNumber(w, index) : int16_t(index + 1);
    const Entry entry = EntryOf(r, number);
    const bool enabled = !r || (r->flags & kItemEnabled);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    HDC dc = draw->hDC;
    RECT rect = draw->rcItem;
    COLORREF back = GetSysColor(COLOR_WINDOW), fore = GetSysColor(COLOR_WINDOWTEXT);
    // Highlight colours are for entries that can be chosen; a selected but disabled one gets only
    // the focus rectangle further down.
    if (selected && !entry.disabled && enabled) {
        back = GetSysColor(COLOR_HIGHLIGHT);
        fore = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (NewShell() && !IsWindowEnabled(w)) {
        back = GetSysColor(COLOR_3DFACE);
    }
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    SetBkColor(dc, back);
    SetTextColor(dc, fore);
    if (entry.separator) {
        const int middle = (rect.top + rect.bottom) / 2;
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_GRAYTEXT));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        MoveToEx(dc, rect.left, middle, nullptr);
        LineTo(dc, rect.right, middle);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    } else {
        const bool font = IsFontMenu(r) && number > 0;
        RECT text = rect;
        text.left += font ? kFontTextInset : kTextInset;
        uint8_t shown[256];
        // The text goes back into a length-prefixed form, whose length byte allows at most 255
        // characters.
        shown[0] = uint8_t(std::min<size_t>(entry.text.size(), 255));
        std::memcpy(shown + 1, entry.text.data(), shown[0]);
        HFONT f = r && r->popupStyle ? DialogSecondFont : DialogFont;
        HGDIOBJ oldFont = f ? SelectObject(dc, f) : nullptr;
        if (font) {
            // Shortened before drawing, to the width left of the rectangle after the inset that
            // makes room for the type picture.
            TruncateWithEllipsis(dc, text, shown);
            DrawFontType(dc, draw, selected && !entry.disabled && enabled);
        }
        // Ampersands are shown literally through DT_NOPREFIX, except in pop-ups that strip
        // mnemonics, where DrawText still interprets any that remain.
        const UINT format =
            DT_SINGLELINE | DT_VCENTER | (r && r->stripMnemonics ? 0u : UINT(DT_NOPREFIX));
        DrawItemText(dc, shown, text, format, entry.disabled || !enabled, true);
        if (oldFont) SelectObject(dc, oldFont);
    }
    if (selected && (entry.disabled || entry.text.empty())) DrawFocusRect(dc, &rect);
    // The entry the user chose: the pop-up's value, reported once.
    if (selected && !entry.disabled && enabled && r && number > 0) {
        // Set while drawing, and only for a usable entry, so OnCloseUp can go back to this number
        // when a disabled entry was picked.
        r->current = number;
        r->selectionReported = true;
    }
    (void)dialog;
}

}  // namespace dialogs
