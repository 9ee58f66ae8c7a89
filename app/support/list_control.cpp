// The list control's record: creation and disposal, the scroll bars, the
// geometry of rows and zones, visibility, and the owners' settings.
#include "app/support/list_control.h"

#include <algorithm>
#include <new>
#include <unordered_set>

#include "app/support/big_ctl.h"
#include "app/support/dialog_items.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/list_link_services.h"
#include "app/support/support_state.h"
#include "app/support/toolbox_context.h"
#include "support/list_geometry.h"
#include "toolbox/datetime.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/scroll_bars.h"
#include "win/user.h"

namespace shell {
// Reset by FreeList when the list it points to goes.
ListRecord* CurrentList = nullptr;
int16_t ListBaselineOffset = 0;
}  // namespace shell

namespace {

using shell::ListRecord;

// The list window's property that leads to its record.
constexpr const char* kListProperty = "QXListRecord";
// Rows of the default list font: 64 pixels, 80 on a screen of more than
// 96 pixels per inch.
constexpr int16_t kDefaultRowHeight = 64, kLargeDefaultRowHeight = 80;
constexpr int kLargeScreenDpi = 96;
// Widths of the check and left columns.
constexpr int16_t kCheckColumn = 14, kLeftColumn = 12;

int16_t VerticalBarWidth() {
    return int16_t(GetSystemMetrics(SM_CXVSCROLL));
}
int16_t HorizontalBarHeight() {
    return int16_t(GetSystemMetrics(SM_CYHSCROLL));
}

bool VerticalShown(const ListRecord* list) {
    return list->barFlags & shell::kListVerticalBar;
}
bool HasHorizontal(const ListRecord* list) {
    return list->barFlags & shell::kListHorizontalBar;
}

// The size is provisional; PlaceBars sets the real place. As a child of the list's window, the bar
// is destroyed along with it.
HWND MakeBar(HWND window, uint32_t direction) {
    return CreateWindowExA(0, "scrollbar", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | direction,
                           0, 0, 16, 16, window, nullptr, nullptr, nullptr);
}

// The font the list draws with, and its row height.
void TakeFont(ListRecord* list, int16_t fontId, int16_t fontSize, int16_t fontFace) {
    // Both -1 ask for the startup default font; the face is then ignored. A zero font or size in
    // the defaults falls back to 1 or 8.
    if (fontId == -1 && fontSize == -1) {
        const DefaultFont& font = StartupDefaults().second;
        list->fontId = font.font ? font.font : 1;
        list->fontSize = font.size ? font.size : 8;
        list->rowHeight = SupportState().screenPixelsPerInch > kLargeScreenDpi
                              ? kLargeDefaultRowHeight
                              : kDefaultRowHeight;
        return;
    }
    list->fontId = fontId;
    list->fontSize = fontSize;
    list->fontFace = uint8_t(fontFace);
    // Without a window there is no port to measure text in, so the height comes from the size: 9
    // gives 13.
    if (!list->port.window) {
        list->rowHeight = int16_t(fontSize > 0 ? fontSize + 4 : 16);
        return;
    }
    TextFont(fontId);
    TextSize(fontSize);
    TextFace(uint8_t(fontFace));
    FontInfo info{};
    GetFontInfo(&info);
    const int16_t height = int16_t(info.ascent + info.descent);
    // Rounded up to an even height: ascent 11 and descent 4 give 16. The floor of 2 matters
    // because the row height is a divisor in NewListControl and RowAt.
    list->rowHeight = int16_t(std::max(2, height + (height & 1)));
}

// Steps 3 and 9 of the creation: the room for the frame, and the item
// window resized to show whole rows.
void InsetForFrame(ListRecord* list, bool popup) {
    if (popup) return;
    // Two pixels on each side for the frame, one of which a scroll bar takes back on its own side.
    // FitItemWindow reverses this exactly, so the two must change together.
    InsetRect(&list->bounds, 2, 2);
    if (HasHorizontal(list)) ++list->bounds.bottom;
    if (VerticalShown(list)) ++list->bounds.right;
}

void FitItemWindow(ListRecord* list, HWND window, bool popup) {
    Rect r = list->bounds;
    if (!popup) {
        // Turns bounds back into a window size: with a vertical bar, sides 2 and 99 become 2 and
        // 98, then 0 and 100.
        if (HasHorizontal(list)) --r.bottom;
        if (VerticalShown(list)) --r.right;
        InsetRect(&r, -2, -2);
    }
    RECT placed{};
    GetWindowRect(window, &placed);
    POINT corner{placed.left, placed.top};
    // MoveWindow places a child in its parent's client coordinates, so the screen corner is
    // converted. The corner stays put and only the size changes.
    ScreenToClient(list->parent, &corner);
    MoveWindow(window, corner.x, corner.y, r.right - r.left, r.bottom - r.top, TRUE);
}

void PlaceBars(ListRecord* list) {
    const Rect& b = list->bounds;
    const int16_t barWidth = VerticalBarWidth(), barHeight = HorizontalBarHeight();
    const int hasH = HasHorizontal(list) ? barHeight : 0;
    // The vertical bar exists even when it is not shown, because its value is the list's top row;
    // it is then parked far to the right.
    const int x = VerticalShown(list) ? b.right - barWidth : 10000;
    // Reaches one pixel past the bounds above and below, and stops short of the horizontal bar.
    MoveWindow(list->verticalBar, x, b.top - 1, barWidth, b.bottom - b.top + 2 - hasH, TRUE);
    if (list->horizontalBar) {
        const int width = b.right - b.left + 2 - (VerticalShown(list) ? barWidth : 0);
        MoveWindow(list->horizontalBar, b.left - 1, b.bottom - barHeight, width, barHeight, TRUE);
    }
}

// The lists not disposed of: a routine that lets other code run (an
// owner's procedure, a message sent from another thread) checks that its
// list is still there before it reads the record again.
std::unordered_set<const ListRecord*>& LiveLists() {
    // Holds addresses that are compared but not followed, so it can be asked about a list already
    // freed.
    static std::unordered_set<const ListRecord*> lists;
    return lists;
}

// Frees what a list has; the bars go with their window.
void FreeList(ListRecord* list) {
    // Taken off first, so that code reached from the steps below already finds the list gone.
    LiveLists().erase(list);
    if (list->dataLink && InstalledServices<ListLinkServices>::Installed())
        InstalledServices<ListLinkServices>::Get().Release(*list);
    if (list->verticalBar) DetachBigCtl(list->verticalBar);
    if (list->port.window) {
        RemovePropA(list->port.window, kListProperty);
        // The port lies inside the record, so a current port left pointing at it would dangle
        // after the delete.
        if (CurrentPort == &list->port) CurrentPort = nullptr;
        ClosePort(&list->port);
    }
    if (shell::CurrentList == list) shell::CurrentList = nullptr;
    delete list;
}

}  // namespace

ListHandle NewListControl(HWND parent, Rect* bounds, int16_t itemNumber, int16_t fontId,
                          int16_t fontSize, int16_t fontFace, uint8_t barFlags, bool popup) {
    auto* list = new (std::nothrow) ListRecord;
    if (!list) return nullptr;
    LiveLists().insert(list);
    HWND window = nullptr;
    // An item number picks that dialog item; zero takes the parent's first child window.
    if (parent) window = itemNumber ? GetDlgItem(parent, itemNumber) : GetWindow(parent, GW_CHILD);
    list->parent = parent;
    list->itemNumber = itemNumber;
    list->barFlags = barFlags;
    if (bounds) list->bounds = *bounds;
    // The window's client area replaces the caller's bounds when an item is named or no bounds
    // were given.
    if (window && (itemNumber || !bounds)) {
        RECT client{};
        GetClientRect(window, &client);
        SetRect(&list->bounds, int16_t(client.left), int16_t(client.top), int16_t(client.right),
                int16_t(client.bottom));
    }
    InsetForFrame(list, popup);
    // A list without a window (no parent) keeps rows only: nothing to draw.
    if (window) {
        list->verticalBar = MakeBar(window, SBS_VERT);
        // Nothing else has been attached to the window yet, so the bar, the registration and the
        // record are all there is to undo.
        if (!list->verticalBar || !AttachBigCtl(list->verticalBar)) {
            if (list->verticalBar) DestroyWindow(list->verticalBar);
            LiveLists().erase(list);
            delete list;
            return nullptr;
        }
    }
    list->lastInputTime = int32_t(TickCount());
    list->listFlags = popup ? shell::kListPopup : 0;
    if (window) {
        list->port.window = window;
        OpenPort(&list->port);
        SetPropA(window, kListProperty, list);
    }
    list->framedRow = 0;
    // Follows OpenPort because the font is measured in the port, and precedes the divisions by the
    // row height below.
    TakeFont(list, fontId, fontSize, fontFace);
    const int16_t barHeight = HasHorizontal(list) ? HorizontalBarHeight() : 0;
    if (window && HasHorizontal(list)) {
        list->horizontalBar = MakeBar(window, SBS_HORZ);
        SCROLLINFO info{sizeof info, SIF_ALL, 0, 2000, 0, 0, 0};
        // The page is the visible width, without the vertical bar when that is shown.
        info.nPage = UINT(list->bounds.right - list->bounds.left -
                          (VerticalShown(list) ? VerticalBarWidth() : 0));
        if (list->horizontalBar) SetScrollInfo(list->horizontalBar, SB_CTL, &info, FALSE);
    }
    // The bar's height is taken off while the rows are fitted and then added back. Bounds from 2
    // to 99 with a bar of 17 and rows of 18 leave 80 pixels, so 4 rows of 72; the bottom becomes
    // 74, then 91.
    list->bounds.bottom = int16_t(list->bounds.bottom - barHeight);
    const int16_t height = int16_t(list->bounds.bottom - list->bounds.top);
    list->bounds.bottom =
        int16_t(list->bounds.top + std::max(0, height / list->rowHeight) * list->rowHeight);
    list->bounds.bottom = int16_t(list->bounds.bottom + barHeight);
    // The window takes the fitted size just for a dialog item, and before PlaceBars lays the bars
    // out from the same bounds.
    if (window && itemNumber) FitItemWindow(list, window, popup);
    list->visibleRows =
        int16_t((list->bounds.bottom - list->bounds.top - barHeight) / list->rowHeight);
    if (window) PlaceBars(list);
    // Needs visibleRows and the bar, both set above.
    SetListRowCount(list, 0);
    SetListCheckStates(list, 540, 2);
    // The caller gets the fitted bounds back, which may be shorter than those passed in.
    if (bounds) *bounds = list->bounds;
    return list;
}

void DisposeListControl(ListHandle* list) {
    if (!list || !*list) return;
    FreeList(*list);
    *list = nullptr;
}

void SetListRowCount(ListHandle list, int32_t count) {
    if (!list) return;
    list->rowCount = count;
    HWND bar = list->verticalBar;
    if (!bar) return;
    if (count > list->visibleRows) {
        // The largest top row that still fills the list: 10 rows with 4 visible give 6. A bar
        // value beyond it is pulled back, so shortening the list can scroll it.
        const int32_t maximum = count - list->visibleRows;
        SetBigCtlMax(bar, maximum);
        SetBigCtlValue(bar, std::min(GetBigCtlValue(bar), maximum));
    } else {
        SetBigCtlMax(bar, 0);
        SetBigCtlValue(bar, 0);
    }
    // The page after the range: the platform's bar keeps a page within
    // its range + 1.
    SCROLLINFO page{sizeof page, SIF_PAGE, 0, 0, UINT(std::max<int16_t>(list->visibleRows, 0)),
                    0,           0};
    SetScrollInfo(bar, SB_CTL, &page, FALSE);
}

// A list without a window has no bar and is taken as unscrolled.
int32_t ListTopRow(ListHandle list) {
    return list && list->verticalBar ? GetBigCtlValue(list->verticalBar) : 0;
}

Rect ListRowRect(ListHandle list, int32_t row) {
    Rect r = list->bounds;
    if (VerticalShown(list)) r.right = int16_t(r.right - VerticalBarWidth());
    // The row is not checked: one scrolled off gets a rectangle outside the list. With top row 5,
    // bounds from 2 and rows of 16, row 7 starts at 34.
    r.top = int16_t(list->bounds.top + (row - ListTopRow(list)) * list->rowHeight);
    r.bottom = int16_t(r.top + list->rowHeight);
    return r;
}

namespace shell {

// The rows' area: bounds less the shown scroll bars.
Rect ListTextArea(const ListRecord* list) {
    Rect r = list->bounds;
    if (VerticalShown(list)) r.right = int16_t(r.right - VerticalBarWidth());
    if (HasHorizontal(list)) r.bottom = int16_t(r.bottom - HorizontalBarHeight());
    return r;
}

// Looks the address up without reading the record, so a list already disposed of may be passed.
bool ListAlive(const ListRecord* list) {
    return list && LiveLists().count(list);
}

bool ListHasFocus(const ListRecord* list) {
    return list && list->port.window && GetFocus() == list->port.window;
}

// When a drag may start anywhere in the row the column is not needed, unless the style asks to
// show rows that do not move.
bool LeftColumnShown(const ListRecord* list) {
    return (list->style & kListLeftColumn) &&
           (!(list->clickOptions & kClickRowDrags) || (list->style & kListShowsNoMove));
}

}  // namespace shell

// Zone 2 is the check column and zone 1 the left column to its right: in a text area from 2 they
// span 2 to 16 and 16 to 28. The whole-row click options stretch a zone to the area's right side.
// When the list lacks the zone, the rectangle is left untouched.
bool GetListZone(ListHandle list, int16_t zone, Rect* rect) {
    if (!list) return false;
    Rect r = shell::ListTextArea(list);
    if (zone == 2 && (list->style & shell::kListCheckColumn)) {
        if (!(list->clickOptions & shell::kClickRowChecks))
            r.right = int16_t(r.left + kCheckColumn);
    } else if (zone == 1 && (list->style & shell::kListLeftColumn)) {
        if (list->style & shell::kListCheckColumn) r.left = int16_t(r.left + kCheckColumn);
        if (!(list->clickOptions & shell::kClickRowDrags)) r.right = int16_t(r.left + kLeftColumn);
    } else {
        return false;
    }
    *rect = r;
    return true;
}

bool IsListRowVisible(ListHandle list, int32_t row) {
    if (!list || !list->parent) return false;
    const int32_t top = ListTopRow(list);
    // With top row 5 and 4 visible rows, rows 5 to 8 qualify, provided the parent window is
    // visible too.
    return row >= top && row <= top + list->visibleRows - 1 && IsWindowVisible(list->parent);
}

void SetListVisible(ListHandle list, bool shown) {
    if (!list) return;
    list->shown = shown ? 1 : 0;
    // A list that is no dialog item just records the setting.
    if (!list->itemNumber) return;
    if (shown)
        ShowDialogItem(list->itemNumber);
    else
        HideDialogItem(list->itemNumber);
}

bool RowDisplayText(ListHandle list, int32_t row, uint8_t* text) {
    // Emptied first, so that a null list yields an empty string.
    text[0] = 0;
    if (!list) return false;
    // A linked list takes its text from the installed services, others from their own cells.
    if (list->dataLink && InstalledServices<ListLinkServices>::Installed())
        return InstalledServices<ListLinkServices>::Get().RowText(*list, row, text);
    return GetListCell(list, row, text);
}

bool GetListSelectionData(ListHandle list, uint8_t* key, int16_t* length) {
    int32_t row = -1;
    *length = 0;
    // Both results are cleared before the selection is looked up, so no selection means an empty
    // key. The first byte of the key is its length, which the caller also gets separately.
    key[0] = 0;
    if (!GetListSelection(list, &row)) return false;
    if (list->dataLink && InstalledServices<ListLinkServices>::Installed())
        InstalledServices<ListLinkServices>::Get().RowData(*list, row, key);
    else
        GetListCell(list, row, key);
    *length = key[0];
    // A selected row is enough for true, even when its key is empty.
    return true;
}

void SetListDrawing(ListHandle list, bool on) {
    if (!list) return;
    list->drawing = on;
    // Only switching drawing on draws at once.
    if (on) DrawListFocus(list);
}

void SetListRowFilter(ListHandle list, shell::ListRowFilter filter, bool headerDrawing) {
    if (!list) return;
    list->rowFilter = filter;
    list->boldProc = headerDrawing ? BoldRowFace : nullptr;
    // Tested after the new filter is in place; a selection that may no longer stand is dropped
    // without a redraw here.
    if (list->selectedRow >= 0 && !shell::ListRowSelectable(list, list->selectedRow))
        list->selectedRow = -1;
}

bool RefuseFilteredHeaders(const shell::ListRecord& list, int32_t row) {
    return !GetListRowFlag(const_cast<ListRecord*>(&list), row, shell::kRowFilteredHeader);
}

void SetListOptions(ListHandle list, uint8_t a, uint8_t b, uint8_t c) {
    if (!list) return;
    // a is the low byte of the style and b the high one: 0x12 and 0x34 give 0x3412.
    list->style = uint16_t(a | b << 8);
    // Replaces all the flags, so a popup list keeps kListPopup from its creation only if c
    // contains it.
    list->listFlags = c;
}

void SetListDoubleClickItem(ListHandle list, int16_t item) {
    if (list) list->defaultButton = item;
}

void SetListDeleteKeyItem(ListHandle list, int16_t item) {
    if (list) list->deleteButton = item;
}

ListHandle GetItemList(int16_t item) {
    return GetItemListControl(item);
}
