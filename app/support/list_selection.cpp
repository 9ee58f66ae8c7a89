// The list control's selection and scrolling: the selected row, the rows
// scrolled by the bars and by the program, and the focus frame when the
// list window gains or loses the keyboard focus.
//
// The focus frame is an exclusive-or frame: it is drawn once on framedRow
// while the list window has the focus. Redrawing a row wipes it, so every
// routine here redraws a row only after framedRow names its new row, and
// then draws the frame on the framed row again (InvalListRow does both).
#include <algorithm>

#include "app/support/big_ctl.h"
#include "app/support/drawing_calls.h"
#include "app/support/list_control.h"
#include "support/list_geometry.h"
#include "toolbox/ports.h"
#include "win/paint.h"
#include "win/scroll_bars.h"
#include "win/user.h"

namespace shell {
uint8_t ListLastAction = kListNoAction;
uint8_t ListTypeAhead[kTypeAheadMost + 1] = {};
}  // namespace shell

namespace {

using shell::kListLineDown, shell::kListLineUp, shell::kListPageDown, shell::kListPageUp,
    shell::kListThumb;
using shell::ListRecord;

constexpr int16_t kLineShift = 10;  // pixels of a horizontal line step
constexpr int16_t kShiftMost = 2000;

bool Stored(const ListRecord* list) {
    return list->style & shell::kListStoredRows;
}

int32_t VerticalMax(const ListRecord* list) {
    return list->verticalBar ? GetBigCtlMax(list->verticalBar) : 0;
}

bool Shown(const ListRecord* list) {
    return list->port.window && list->shown && list->parent && IsWindowVisible(list->parent);
}

// Draws rows first .. last that are visible, with the focus frame when
// the framed row is among them.
void DrawRowsInView(ListRecord* list, int32_t first, int32_t last) {
    const int32_t top = ListTopRow(list);
    first = std::max(first, top);
    last = std::min(last, top + list->visibleRows - 1);
    if (first > last || !Shown(list)) return;
    DrawListRows(list, first, last, 0);
    shell::ListFrameOn(list);
}

// The vertical bar's value moves by rows (already limited); the pixels of
// the rows' area move and only the uncovered rows are drawn.
void MoveRows(ListRecord* list, int32_t rows) {
    if (!rows) return;
    const int32_t top = ListTopRow(list) + rows;
    SetBigCtlValue(list->verticalBar, top);
    if (!Shown(list)) return;
    const int32_t visible = list->visibleRows;
    if (std::abs(rows) >= visible) {
        DrawRowsInView(list, top, top + visible - 1);
        return;
    }
    Rect area = shell::ListTextArea(list);
    area.bottom = int16_t(area.top + visible * list->rowHeight);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(&list->port);
    HRGN update = NewRgn();
    ClipRect(&area);
    ScrollRect(&area, 0, int16_t(-rows * list->rowHeight), update);
    DisposeRgn(update);
    SetPort(saved);
    if (rows > 0)
        DrawRowsInView(list, top + visible - rows, top + visible - 1);
    else
        DrawRowsInView(list, top, top - rows - 1);
}

// The horizontal text area: the rows' area less the check and left
// columns.
Rect ShiftedArea(const ListRecord* list) {
    Rect area = shell::ListTextArea(list);
    if (list->style & shell::kListCheckColumn)
        area.left = int16_t(area.left + shell::kListCheckWidth);
    if (shell::LeftColumnShown(list)) area.left = int16_t(area.left + shell::kListLeftWidth);
    return area;
}

void ScrollSideways(ListRecord* list, int16_t part, int16_t position) {
    HWND bar = list->horizontalBar;
    if (!bar) return;
    const int before = GetScrollPos(bar, SB_CTL);
    const Rect area = ShiftedArea(list);
    const int half = (area.right - area.left) / 2;
    int after = before;
    switch (part) {
        case kListLineUp:
            after = std::max(0, before - kLineShift);
            break;
        case kListLineDown:
            after = before < kShiftMost ? before + kLineShift : before;
            break;
        case kListPageUp:
            after = std::max(0, before - half);
            break;
        case kListPageDown:
            after = before < kShiftMost ? before + half : before;
            break;
        case kListThumb:
            after = position;
            break;
        default:
            return;
    }
    after = std::clamp(after, 0, int(kShiftMost));
    if (after == before) return;
    const int32_t top = ListTopRow(list);
    const int32_t last = top + list->visibleRows - 1;
    const bool shown = Shown(list);
    if (part == kListThumb || !shown) {
        SetScrollPos(bar, SB_CTL, after, TRUE);
        DrawListFocus(list);
        return;
    }
    // The frame and the selection's inversion go, the pixels move, the
    // text areas are drawn again and the frame comes back.
    // (A selected row's text area is erased and inverted again by the
    // drawing itself.)
    shell::ListFrameOff(list);
    SetScrollPos(bar, SB_CTL, after, TRUE);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(&list->port);
    HRGN update = NewRgn();
    ClipRect(&area);
    ScrollRect(&area, int16_t(before - after), 0, update);
    DisposeRgn(update);
    SetPort(saved);
    DrawListRows(list, top, last, 2);
    shell::ListFrameOn(list);
}

}  // namespace

namespace shell {

bool ListRowSelectable(const ListRecord* list, int32_t row) {
    if (!list || row < 0 || row >= list->rowCount) return false;
    if (Stored(list)) {
        auto* l = const_cast<ListRecord*>(list);
        if (GetListRowFlag(l, row, kRowFilteredHeader)) return false;
        if ((list->style & kListDisabledRows) && GetListRowFlag(l, row, kRowNotSelectable))
            return false;
    }
    return !list->rowFilter || list->rowFilter(*list, row);
}

}  // namespace shell

bool GetListSelection(ListHandle list, int32_t* row) {
    *row = -1;
    // A selection left past the last row (rows deleted since) is none.
    if (!list || !shell::ListRowSelectable(list, list->selectedRow)) return false;
    *row = list->selectedRow;
    return true;
}

void SelectListRow(ListHandle list, int32_t row, uint8_t select) {
    if (!list) return;
    const int32_t before = list->selectedRow;
    list->selectedRow = -1;
    if (select) {
        if (shell::ListRowSelectable(list, row)) list->selectedRow = row;
        if (IsListRowVisible(list, row))
            HiliteListRow(list, row, false, true);
        else
            list->framedRow = std::max(0, row);
    }
    if (before >= 0 && (before != row || !select)) InvalListRow(list, before);
    shell::ListFrameOn(list);
}

void SelectFirstEnabledRow(ListHandle list) {
    if (!list) return;
    DrawListFocus(list);
    int32_t row = 0;
    while (row < list->rowCount && Stored(list) &&
           GetListRowFlag(list, row, shell::kRowNotSelectable))
        ++row;
    SelectListRow(list, row, row < list->rowCount);
    ScrollListToSelection(list);
}

void ScrollListToSelection(ListHandle list) {
    if (!list || list->selectedRow < 0 || !list->verticalBar) return;
    const int32_t top = ListTopRow(list);
    if (list->selectedRow < top)
        ScrollListBy(list, list->selectedRow - top);
    else if (list->selectedRow > top + list->visibleRows - 1)
        ScrollListBy(list, list->selectedRow - (top + list->visibleRows - 1));
}

void ScrollListBy(ListHandle list, int32_t rows) {
    if (!list || VerticalMax(list) <= 0) return;
    const int32_t top = ListTopRow(list);
    const int32_t to = std::clamp(top + rows, 0, VerticalMax(list));
    if (to == top) return;
    // A paint already waiting would draw over the moved pixels from where
    // they were: the whole area is drawn by it instead.
    RECT waiting{};
    if (list->port.window && GetUpdateRect(list->port.window, &waiting, FALSE))
        InvalidateRect(list->port.window, nullptr, FALSE);
    MoveRows(list, to - top);
}

void ListScroll(ListHandle list, int16_t part, int16_t position, int16_t bar) {
    if (!list) return;
    shell::ListLastAction = shell::kListScrollBar;
    if (bar == shell::kListHorizontal) {
        ScrollSideways(list, part, position);
        return;
    }
    if (bar != shell::kListVertical || !(list->barFlags & shell::kListVerticalBar) ||
        !list->verticalBar)
        return;
    const int32_t top = ListTopRow(list), most = VerticalMax(list);
    int32_t rows = 0;
    switch (part) {
        case shell::kListLineUp:
            rows = top > 0 ? -1 : 0;
            break;
        case shell::kListLineDown:
            rows = top < most ? 1 : 0;
            break;
        case shell::kListPageUp:
            rows = -std::min<int32_t>(list->visibleRows, top);
            break;
        case shell::kListPageDown:
            rows = std::min<int32_t>(list->visibleRows, most - top);
            break;
        case shell::kListThumb: {
            int32_t value = top;
            BigCtlValueFromPosition(list->verticalBar, position, &value);
            value = std::clamp(value, 0, most);
            SetBigCtlValue(list->verticalBar, value);
            if (Shown(list)) DrawListFocus(list);
            if (list->scrolledProc && value != top) list->scrolledProc(list, value - top);
            return;
        }
        default:
            return;
    }
    if (!rows) return;
    MoveRows(list, rows);
    if (list->scrolledProc) list->scrolledProc(list, rows);
}

void ListActivate(ListHandle list) {
    if (!list || !list->clickOptions) return;
    // The frame shows while the window has the focus (drawn in the list's
    // own port; the current port is kept).
    if (shell::ListHasFocus(list))
        shell::ListFrameOn(list);
    else
        shell::ListFrameOff(list);
}

void ResetListInputForTest() {
    shell::ListLastAction = shell::kListNoAction;
    shell::ListTypeAhead[0] = 0;
}
