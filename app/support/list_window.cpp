// The window procedure of the list item windows ("QX3List"): mouse, keys,
// scroll bars, painting and focus of the list bound to the item, and the
// item hits they make in the list's dialog. The list's zones, kept in its
// item record, choose the cursor.
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/list_control.h"
#include "app/support/toolbox_context.h"
#include "support/dialog_records.h"
#include "support/list_geometry.h"
#include "toolbox/datetime.h"
#include "toolbox/ports.h"
#include "win/dialogs.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/paint.h"
#include "win/scroll_bars.h"
#include "win/user.h"

namespace {

using namespace dialogs;
using shell::ListRecord;

// Window property holding the list of a window outside the manager's dialogs.
constexpr const char* kListProperty = "QXListRecord";
constexpr int16_t kDragCursor = 1800, kCheckCursor = 2000;
constexpr WORD kClickCode = 2;
// The largest 16-bit coordinate, so it comes through the conversion in PointOf unchanged.
constexpr int16_t kInsertPoint = 32767;
constexpr uint8_t kBackspace = 0x08, kControlL = 0x0C;

InFieldPopupQuery g_popupQuery = nullptr;

// The open in-field pop-up list; a null window when none is open.
InFieldPopup OpenPopup() {
    InFieldPopup popup = g_popupQuery ? g_popupQuery() : InFieldPopup{};
    // A half-filled answer counts as none, so callers need to test the window alone.
    if (!popup.window || !popup.list) popup = InFieldPopup{};
    return popup;
}

// The item's record of the list window's dialog (none outside a dialog
// of the manager).
DialogItemRecord* ListItemRecord(HWND window) {
    HWND dialog = GetParent(window);
    if (!dialog || !RecordOf(dialog)) return nullptr;
    return ItemRecord(dialog, int16_t(GetDlgCtrlID(window)), kListRecord, false);
}

// The list of a visible list window: the one bound to its item, or for a
// window outside the manager's dialogs the list made on it.
ListRecord* ListOfWindow(HWND window) {
    // A hidden window has no list, so its messages go to the default procedure.
    if (!IsWindowVisible(window)) return nullptr;
    HWND dialog = GetParent(window);
    if (dialog && RecordOf(dialog)) {
        const DialogItemRecord* r = ListItemRecord(window);
        // In a manager's dialog the item record decides alone; the window property is not tried
        // when the item has no list.
        return r ? r->list : nullptr;
    }
    return static_cast<ListRecord*>(GetPropA(window, kListProperty));
}

bool InRect(POINT p, const Rect& r) {
    // Right and bottom edges lie outside, so an empty rectangle holds no point and an unset zone
    // leaves the arrow.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

void SetZoneCursor(HWND window, ListRecord* list, POINT at) {
    int16_t cursor = 0;
    if (list->style & (shell::kListLeftColumn | shell::kListCheckColumn)) {
        Rect zones[2]{};
        // For a dialog item the zones kept by UpdateListItemZone are used and must be renewed when
        // the layout changes. Other windows have theirs worked out on each mouse move.
        if (const DialogItemRecord* r = ListItemRecord(window)) {
            zones[0] = r->listZones[0];
            zones[1] = r->listZones[1];
        } else {
            GetListZone(list, 1, &zones[0]);
            GetListZone(list, 2, &zones[1]);
        }
        if (InRect(at, zones[0]))
            cursor = kDragCursor;
        else if (InRect(at, zones[1]))
            cursor = kCheckCursor;
    }
    SetCursor(cursor ? LoadCursorA(ResourceInstance, MAKEINTRESOURCEA(cursor))
                     : LoadCursorA(nullptr, IDC_ARROW));
}

Point PointOf(LPARAM lParam) {
    // Through short the halves keep their sign: 0xFFFF is -1, as for a point left of the window.
    return MakePoint(int16_t(short(LOWORD(lParam))), int16_t(short(HIWORD(lParam))));
}

void PostItemCommand(ListRecord* list, HWND window, int16_t item, WORD high) {
    // Posted, not sent, so the dialog acts after the current message is done with the list. The
    // high word tells the cases apart: kClickCode for a click, the list's item number for a key or
    // a button pressed on its behalf.
    PostMessageA(list->parent, WM_COMMAND, MAKEWPARAM(WORD(item), high),
                 reinterpret_cast<LPARAM>(window));
}

// An enabled push button of the list's dialog.
bool ButtonEnabled(const ListRecord* list, int16_t item) {
    HWND button = item > 0 && list->parent ? GetDlgItem(list->parent, item) : nullptr;
    return button && ItemTypeOf(button) == kButtonItemType && IsWindowEnabled(button);
}

void Click(HWND window, ListRecord* list, LPARAM lParam, bool doubleClick) {
    SetFocus(window);
    ClearPendingItemHit();
    const auto item = int16_t(GetDlgCtrlID(window));
    const bool counts = ListClick(list, PointOf(lParam), doubleClick);
    // The click may have ended the list, so nothing of it may be touched before this test. The
    // pop-up is asked for afterwards, to get its state as the click left it.
    if (!shell::ListAlive(list)) return;
    const InFieldPopup popup = OpenPopup();
    if (!doubleClick) {
        // A single click is reported whatever ListClick answered; a double click does something
        // further only if it counted.
        PostItemCommand(list, window, item, kClickCode);
    } else if (counts && popup.window) {
        SendMessageA(popup.window, WM_LBUTTONDBLCLK, 0, lParam);
    } else if (counts && ButtonEnabled(list, list->defaultButton)) {
        // The button gets the focus and a command as if pressed, with the list's item number in
        // the high word.
        SetFocus(GetDlgItem(list->parent, list->defaultButton));
        PostItemCommand(list, window, list->defaultButton, WORD(item));
    }
}

void Paint(HWND window, ListRecord* list) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    // A disabled item shows only its frame: its rows are clipped away.
    const DialogItemRecord* r = ListItemRecord(window);
    // An open pop-up or a window without an item record counts as enabled.
    const bool enabled = OpenPopup().window || !r || (r->flags & kItemEnabled);
    if (!enabled) {
        // An empty visible region lets DrawListFocus run as usual without its drawing showing.
        // Afterwards the region is set to the whole port rectangle, not to what it was before, and
        // clipDirty marks both changes.
        SetEmptyRgn(list->port.visRgn);
        list->port.clipDirty = 1;
    }
    DrawListFocus(list);
    if (!enabled) {
        RectRgn(list->port.visRgn, &list->port.portRect);
        list->port.clipDirty = 1;
    }
    EndPaint(window, &paint);
}

int16_t ScrollPart(WORD code) {
    switch (code) {
        case SB_LINEUP:
            return shell::kListLineUp;
        case SB_LINEDOWN:
            return shell::kListLineDown;
        case SB_PAGEUP:
            return shell::kListPageUp;
        case SB_PAGEDOWN:
            return shell::kListPageDown;
        // Only the thumb's final position counts. SB_THUMBTRACK gives 0 and goes to the default
        // procedure, so the list does not follow the thumb while it is dragged.
        case SB_THUMBPOSITION:
            return shell::kListThumb;
        default:
            return 0;
    }
}

// Key-downs the list reads: the page keys in the second byte, the arrows
// as characters; 0 for any other key.
int32_t TranslatedKey(int32_t key) {
    switch (key) {
        case VK_PRIOR:
            // Shifted by 8 the low byte is zero, so a page key cannot be mistaken for a character.
            return shell::kListKeyPageUp << 8;
        case VK_NEXT:
            return shell::kListKeyPageDown << 8;
        case VK_END:
            return shell::kListKeyEnd << 8;
        case VK_HOME:
            return shell::kListKeyHome << 8;
        // Left acts as up, and right as down.
        case VK_LEFT:
        case VK_UP:
            return shell::kListCharUp;
        case VK_RIGHT:
        case VK_DOWN:
            return shell::kListCharDown;
        case VK_CONTROL:
            return shell::kListKeyControl;
        case VK_DELETE:
            return shell::kListKeyDelete;
        default:
            return 0;
    }
}

}  // namespace

ListHandle ListOfListWindow(HWND window) {
    return ListOfWindow(window);
}

// True lets the key-down branch of ListWindowProc post the item's command, also for keys the list
// does not read. False, from the delete keys, holds it back.
bool ListKeyEvent(int32_t key, bool keyDown, ListHandle list) {
    if (!list) return true;
    const int32_t message = keyDown ? TranslatedKey(key) : (key & 0xFF);
    if (keyDown && !message) {
        // Insert: a double click on the selected row.
        if (key == VK_INSERT && list->port.window)
            SendMessageA(list->port.window, WM_LBUTTONDBLCLK, 0,
                         MAKELPARAM(kInsertPoint, kInsertPoint));
        return true;
    }
    shell::ListEvent event;
    event.message = message;
    event.when = int32_t(TickCount());
    if (keyDown && message == shell::kListKeyControl) {
        MoveRowsWithKeys(list, &event);
        return true;
    }
    // Delete arrives as a key-down, Backspace and Control-L as characters.
    const bool deletes = keyDown ? message == shell::kListKeyDelete
                                 : (message == kBackspace || message == kControlL);
    if (deletes) {
        // Without a selected row and an enabled delete button the key is swallowed and does not
        // reach ListKey.
        if (list->selectedRow >= 0 && ButtonEnabled(list, list->deleteButton))
            PostItemCommand(list, list->port.window, list->deleteButton,
                            WORD(GetDlgCtrlID(list->port.window)));
        return false;
    }
    ListKey(list, &event);
    return true;
}

void SetInFieldPopupQuery(InFieldPopupQuery query) {
    g_popupQuery = query;
}

LRESULT CALLBACK ListWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const InFieldPopup popup = OpenPopup();
    // While a pop-up is open, messages to any window with this procedure act on the pop-up's list,
    // not on the window's own.
    ListRecord* list = popup.window ? popup.list : ListOfWindow(window);
    if (!list) return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
        case WM_MOUSEMOVE:
            SetZoneCursor(window, list, POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (list->clickOptions) Click(window, list, lParam, message == WM_LBUTTONDBLCLK);
            return 0;
        case WM_GETDLGCODE:
            // Without this answer the dialog would use the arrow keys to move the focus between
            // its items.
            return DLGC_WANTARROWS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
            // The open pop-up list's window sees the key first.
            if (popup.window) {
                // The key goes on to the pop-up's list only if its window answered 0.
                if (SendMessageA(popup.window, WM_KEYDOWN, wParam, lParam) == 0)
                    ListKeyEvent(int32_t(wParam), true, list);
                return 0;
            }
            // The key may have ended the list, so it is tested again before its parent is read for
            // the command.
            if (ListKeyEvent(int32_t(wParam), true, list) && shell::ListAlive(list))
                PostItemCommand(list, window, int16_t(GetDlgCtrlID(window)),
                                WORD(GetDlgCtrlID(window)));
            return 0;
        case WM_CHAR:
            // The result is not used: a character posts no command for the list item, as its
            // key-down has done so.
            ListKeyEvent(int32_t(wParam), false, list);
            return 0;
        case WM_VSCROLL:
        case WM_HSCROLL: {
            const int16_t part = ScrollPart(LOWORD(wParam));
            // An unknown scroll code goes on to the default procedure.
            if (!part) break;
            ListScroll(list, part, int16_t(short(HIWORD(wParam))),
                       message == WM_VSCROLL ? shell::kListVertical : shell::kListHorizontal);
            return 0;
        }
        case WM_PAINT:
            Paint(window, list);
            return 0;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            // Gaining and losing the focus need no telling apart, as ListActivate asks for itself
            // whether the list has it.
            ListActivate(list);
            return 0;
        default:
            break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void InstallUserItem(int16_t item, ListHandle list) {
    // The list is bound first, then both zones are filled for SetZoneCursor.
    SetItemListControl(item, list);
    UpdateListItemZone(item, list, 0, false);
    UpdateListItemZone(item, list, 1, false);
}

void UpdateListItemZone(int16_t item, ListHandle list, int16_t which, bool clearOnly) {
    // The item is looked up in the current dialog, so the list's dialog has to be the current one
    // when this is called.
    DialogItemRecord* r = ItemRecord(GetCurrentDialog(), item, kListRecord, false);
    if (!r) return;
    Rect& zone = r->listZones[which ? 1 : 0];
    // Emptied first, so with clearOnly the zone holds no point and the cursor there is no longer
    // changed. Which 0 and 1 stand for the list's zones 1 and 2.
    zone = Rect{};
    if (!clearOnly) GetListZone(list, int16_t(which ? 2 : 1), &zone);
}
