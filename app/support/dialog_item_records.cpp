// Items given special behaviour through a record: passwords, styled texts,
// pictures, the alert icon and port items.
#include "app/support/dialog_item_records.h"

#include <algorithm>

#include "app/support/colours.h"
#include "app/support/dialog_items.h"
#include "app/support/drawing_calls.h"
#include "app/support/item_drawing.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "win/controls.h"
#include "win/windows.h"

using namespace dialogs;

namespace {

constexpr int16_t kLongestPassword = 255;
// Style bits as the text calls take them.
constexpr int16_t kBoldStyleBit = 1, kItalicStyleBit = 2, kUnderlineStyleBit = 4;

// The current dialog's record of the kind for the item, made when missing;
// a record that cannot be made fails the dialog.
DialogItemRecord* NeededRecord(int16_t item, uint8_t kind) {
    DialogPtr d = GetCurrentDialog();
    // An item without a window gives null without failing the dialog; failure is kept for records
    // that could not be made.
    if (!GetItemWindow(item)) return nullptr;
    DialogItemRecord* r = ItemRecord(d, item, kind, true);
    if (!r) MarkDialogFailed(d);
    return r;
}

// The item's window re-created in the class with the style; a window that
// cannot be made fails the dialog.
HWND Recreated(int16_t item, const char* className, DWORD style) {
    // The old window handle is not to be used after this call, so callers go on with the returned
    // one.
    DialogPtr d = GetCurrentDialog();
    HWND made = RecreateItem(d, GetItemWindow(item), className, style);
    if (!made) MarkDialogFailed(d);
    return made;
}

void AddPicture(int16_t item, uint8_t kind, int16_t bitmapId, int16_t iconKind, int16_t value = 0) {
    HWND w = GetItemWindow(item);
    if (!w) return;
    DialogItemRecord* r = AddItemRecord(GetCurrentDialog(), item, kind);
    if (!r) return;
    r->bitmapId = bitmapId;
    r->iconKind = iconKind;
    r->value = value;
    // The item's window stays as a placeholder for position and id. It is hidden because the
    // dialog draws the picture in its place.
    ShowWindow(w, SW_HIDE);
}

// The item's port record (a plain port item or a pop-up palette).
DialogItemRecord* PortRecordOf(DialogPtr dialog, int16_t item) {
    if (DialogItemRecord* r = ItemRecord(dialog, item, kPortRecord, false)) return r;
    return ItemRecord(dialog, item, kPalettePopupRecord, false);
}

void ClosePortOf(DialogItemRecord* r) {
    if (!r->port) return;
    // CurrentPort must not go on pointing at memory that is about to be freed.
    if (CurrentPort == r->port) CurrentPort = nullptr;
    ClosePort(r->port);
    // The port's address is used to free the whole WindowRecord that NewDialogPortItem allocated,
    // which relies on the port being its first member.
    DisposePtr(reinterpret_cast<Ptr>(r->port));
    r->port = nullptr;
}

}  // namespace

namespace dialogs {

// Unlinks the records of items numbered higher than the given one. Walking by the address of the
// link, not of the record, lets the head and the middle of the list be handled alike.
void ReleaseItemRecords(DialogRecord* record, int16_t above) {
    std::unique_ptr<DialogItemRecord>* link = &record->items;
    while (*link) {
        if ((*link)->item > above) {
            ClosePortOf(link->get());
            if (State().currentEdit == link->get()) State().currentEdit = nullptr;
            *link = std::move((*link)->next);
        } else {
            link = &(*link)->next;
        }
    }
}

}  // namespace dialogs

void SetPasswordItem(int16_t item, int16_t limit) {
    const int16_t type = ItemTypeOf(GetItemWindow(item));
    // A disabled edit item carries its type plus kDisabledItemMark and is accepted as well.
    if (type != kEditItemType && type != kEditItemType + kDisabledItemMark) return;
    DialogItemRecord* r = NeededRecord(item, kPasswordRecord);
    if (!r) return;
    // The limit goes into the record before the window is made again. A negative limit becomes 0
    // and 300 becomes 255.
    r->limit = std::clamp<int16_t>(limit, 0, kLongestPassword);
    if (!RecreateEditItem(item)) MarkDialogFailed(GetCurrentDialog());
}

void SetStaticTextStyle(int16_t item, int16_t style, int16_t alignment) {
    HWND w = GetItemWindow(item);
    if (!w || ItemTypeOf(w) == kUserItemType) return;
    DialogItemRecord* r = NeededRecord(item, kStyledStaticRecord);
    if (!r) return;
    // The dialog's text style with the caller's bold, italic and underline.
    r->textStyle = DialogStyle;
    r->textStyle.bold = style & kBoldStyleBit;
    r->textStyle.italic = style & kItalicStyleBit;
    r->textStyle.underline = style & kUnderlineStyleBit;
    r->alignment = alignment;
    // 1 centres, -1 aligns right and other values align left.
    const DWORD align = alignment == 1 ? SS_CENTER : alignment == -1 ? SS_RIGHT : SS_LEFT;
    // Visibility, the disabled state and the literal treatment of ampersands are carried over from
    // the old window, since the new one starts from this style alone.
    const DWORD kept =
        DWORD(GetWindowLongA(w, GWL_STYLE)) & (WS_VISIBLE | WS_DISABLED | SS_NOPREFIX);
    Recreated(item, "QX3DlogStat", WS_CHILD | kept | align);
}

void SetDialogItemBitmap(int16_t item, int16_t bitmapId) {
    AddPicture(item, kBitmapRecord, bitmapId, 0);
}

void SetDialogItemBitmapByValue(int16_t item, int16_t baseId, int16_t value) {
    AddPicture(item, kValueBitmapRecord, baseId, 0, value);
}

void SetItemIcon(int16_t item, int16_t iconKind) {
    AddPicture(item, kSystemIconRecord, 0, iconKind);
}

void SetAlertIconItem(int16_t item, int16_t iconKind) {
    DialogPtr d = GetCurrentDialog();
    DialogRecord* dialog = RecordOf(d);
    if (!dialog) return;
    // Item 0 has no window to replace and just records the icon. Otherwise the properties are
    // removed while the window handle is still valid.
    if (item != 0) {
        HWND w = GetItemWindow(item);
        if (!w) return;
        RemoveItemProperties(w);
        DestroyWindow(w);
    }
    DialogItemRecord* r = AddItemRecord(d, item, kAlertIconRecord);
    if (!r) return;
    r->iconKind = iconKind;
    dialog->alertIcon = iconKind;
}

bool NewDialogPortItem(int16_t item) {
    HWND old = GetItemWindow(item);
    if (!old) return false;
    DialogPtr d = GetCurrentDialog();
    DialogItemRecord* r = NeededRecord(item, kPortRecord);
    if (!r) return false;
    // The tab stop is read before the old window is replaced, so the new one keeps its place in
    // the keyboard order.
    const DWORD tab = DWORD(GetWindowLongA(old, GWL_STYLE)) & WS_TABSTOP;
    HWND w = Recreated(item, "QX3DlogPort", WS_CHILD | WS_VISIBLE | tab);
    if (!w) return false;
    auto* window = reinterpret_cast<WindowRecord*>(NewPtrClear(sizeof(WindowRecord)));
    if (!window) {
        MarkDialogFailed(d);
        return false;
    }
    window->port.window = w;
    window->port.portKind = kWindowOrDevicePort;
    // A second call for the same item closes its earlier port first. This comes before CurrentPort
    // is saved, so the port restored below cannot be the one just freed.
    ClosePortOf(r);
    GrafPtr was = CurrentPort;
    OpenPort(&window->port);
    if (HPALETTE palette = Colours().appPalette) {
        // The palette is selected into the port's own context. The port class has CS_OWNDC, so the
        // selection lasts between paints.
        SelectPalette(window->port.dc, palette, FALSE);
        RealizePalette(window->port.dc);
        window->port.palette = palette;
    }
    SetPort(was);
    r->port = &window->port;
    r->drawProc = nullptr;
    return true;
}

void SetItemDrawProc(DialogPtr dialog, int16_t item, DialogItemDrawProc proc) {
    if (DialogItemRecord* r = PortRecordOf(dialog, item)) r->drawProc = proc;
}

// Calls come in pairs: with begin true the current port is saved and the item's port set, with
// begin false the saved one returns. One port is remembered per item, so pairs for the same item
// must not nest.
GrafPtr GetDialogPortItem(DialogPtr dialog, int16_t item, Rect* rect, bool begin) {
    DialogItemRecord* r = PortRecordOf(dialog, item);
    if (!r || !r->port) return nullptr;
    HWND w = r->port->window;
    RECT client{};
    GetClientRect(w, &client);
    if (rect)
        *rect = Rect{int16_t(client.left), int16_t(client.top), int16_t(client.right),
                     int16_t(client.bottom)};
    if (begin) {
        r->savedPort = CurrentPort;
        SetPort(r->port);
    } else {
        // The item has been drawn by now; without this Windows would go on asking for a repaint.
        ValidateRect(w, nullptr);
        SetPort(r->savedPort);
        r->savedPort = nullptr;
    }
    return r->port;
}

void DrawDialogPortItem(DialogPtr dialog, int16_t item) {
    const DialogItemRecord* r = PortRecordOf(dialog, item);
    // An item without a drawing procedure is left undrawn; NewDialogPortItem clears the procedure,
    // so it must be installed after that call.
    if (!r || !r->drawProc) return;
    r->drawProc(dialog, item);
}
