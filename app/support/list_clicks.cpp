// The list control's clicks: single clicks tracked while the button is
// held (selection, check states cycled over the rows passed, rows dragged
// to a new place), double clicks, and rows moved with Control and the
// arrow keys.
#include <algorithm>
#include <vector>

#include "app/support/list_control.h"
#include "app/support/window_calls.h"
#include "support/list_geometry.h"
#include "toolbox/datetime.h"
#include "toolbox/mouse_keys.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/metrics.h"
#include "win/user.h"

namespace {

using shell::ListRecord;

// The point the Insert key stands for: the selected row.
constexpr int16_t kSelectedRowPoint = 32767;
// The rounds' tick while the button is held: a mouse held still at an
// edge keeps scrolling.
constexpr UINT_PTR kRoundTimer = 0x514C;
constexpr UINT kRoundMilliseconds = 17;

// Clicks honour the check column, the left column and disabled rows only in a list with this
// style.
bool Stored(const ListRecord* list) {
    return list->style & shell::kListStoredRows;
}

bool Movable(ListRecord* list, int32_t row) {
    return !GetListRowFlag(list, row, shell::kRowNotMovable);
}

bool CheckFixed(ListRecord* list, int32_t row) {
    return GetListRowFlag(list, row, shell::kRowCheckFixed);
}

bool Disabled(ListRecord* list, int32_t row) {
    return (list->style & shell::kListDisabledRows) && Stored(list) &&
           GetListRowFlag(list, row, shell::kRowNotSelectable);
}

// The row under a vertical position of the list's port (may not exist).
int32_t RowAt(const ListRecord* list, int16_t v) {
    // Positions above the list round away from zero, so they never land on the top row: with rows
    // of 16, offset -1 gives row -1 and -17 gives -2, counted from the top row.
    const int32_t offset = v - list->bounds.top;
    const int32_t rows = offset >= 0 ? offset / list->rowHeight
                                     : -((-offset + list->rowHeight - 1) / list->rowHeight);
    return ListTopRow(const_cast<ListRecord*>(list)) + rows;
}

// Right and bottom edges are outside, so adjoining rectangles never share a point.
bool InRect(Point p, const Rect& r) {
    const int16_t h = PointH(p), v = PointV(p);
    return h >= r.left && h < r.right && v >= r.top && v < r.bottom;
}

bool InZone(ListRecord* list, int16_t zone, Point p) {
    Rect r{};
    return GetListZone(list, zone, &r) && InRect(p, r);
}

// A scroll the tracking makes: what the user did stays the click.
void ScrollOneRow(ListRecord* list, int16_t part) {
    // Put back after the scroll, whatever ListScroll leaves there.
    const uint8_t action = shell::ListLastAction;
    ListScroll(list, part, 0, shell::kListVertical);
    shell::ListLastAction = action;
}

// What a click or the Control mode carries along.
struct Tracked {
    ListRecord* list = nullptr;
    // The row where the press began, and the row the tracking has reached; Step moves only the
    // second.
    int32_t origin = -1, row = -1;
    bool selects = true, dragging = false, checking = false;
    // The state given to the clicked row, which Step copies to the rows passed.
    uint8_t checkState = 0;
    std::vector<uint8_t> dragged;  // exchange mode: the dragged row's entry
    std::vector<uint8_t> covered;  // exchange mode: the own entry of the row reached
};

bool ExchangeMode(const ListRecord* list) {
    return list->style & shell::kListExchange;
}

void StartDrag(Tracked& t) {
    t.dragging = true;
    t.dragged = shell::CopyListEntry(t.list, t.origin);
    // -1 keeps Step from moving the frame during the drag; Complete sets it on the release row.
    t.list->framedRow = -1;
}

// One step onto the row `to` (an existing neighbour of the tracked row).
void Step(Tracked& t, int32_t to) {
    ListRecord* list = t.list;
    const int32_t from = t.row;
    if (t.checking) {
        // A row with a fixed check keeps its state, but the tracking still moves onto it.
        if (!CheckFixed(list, to)) SetListRowFlag(list, to, shell::kRowCheckState, t.checkState);
    } else if (t.dragging && ExchangeMode(list)) {
        // The row left shows its own entry again; the row reached shows the
        // dragged one until the release.
        if (from != t.origin) shell::ReplaceListEntry(list, from, t.covered);
        // The origin keeps its own entry until Complete, so nothing is covered there. Dragging A
        // down over rows A, B, C shows A, A, C and then A, B, A; the release puts C in the origin,
        // giving C, B, A.
        if (to != t.origin) {
            t.covered = shell::CopyListEntry(list, to);
            shell::ReplaceListEntry(list, to, t.dragged);
        }
    } else if (t.dragging) {
        // Without exchange mode each step swaps two neighbours, so the rows passed close up: A
        // dragged down over B and C gives B, C, A. The second write waits for the first to
        // succeed, or an entry would be lost.
        const std::vector<uint8_t> a = shell::CopyListEntry(list, from);
        const std::vector<uint8_t> b = shell::CopyListEntry(list, to);
        if (shell::ReplaceListEntry(list, from, b)) shell::ReplaceListEntry(list, to, a);
        list->changed = 1;
    }
    // The new row and selection are set before either row is redrawn, so that drawing finds the
    // new state.
    t.row = to;
    if (t.selects) list->selectedRow = to;
    if (list->framedRow != -1) list->framedRow = to;
    InvalListRow(list, from);
    HiliteListRow(list, to, t.dragging, true);
}

// The release: an exchange completed, the frame on the release row, and a
// selected row that may not be selected given up.
void Complete(Tracked& t) {
    ListRecord* list = t.list;
    if (t.dragging) {
        // Back on the origin there is nothing to exchange. The covered entry may still be that of
        // a row visited earlier, already restored, and must not be written here.
        if (ExchangeMode(list) && t.row != t.origin) {
            shell::ReplaceListEntry(list, t.origin, t.covered);
            list->changed = 1;
            InvalListRow(list, t.origin);
        }
        list->framedRow = t.row;
        InvalListRow(list, t.row);  // without the drag frame
    }
    // The row is checked against the list's range before its flags are read, as it may be -1.
    const int32_t selected = list->selectedRow;
    if (selected >= 0 && selected < list->rowCount && Stored(list) &&
        (Disabled(list, selected) || GetListRowFlag(list, selected, shell::kRowFilteredHeader))) {
        list->selectedRow = -1;
        InvalListRow(list, selected);
    }
}

// Waits for the next input or tick; false when the list went away.
bool NextRound(ListRecord* list, HWND window) {
    // Sleeps until input or a tick arrives, then removes the waiting timer messages. Ticks of the
    // tracking are dropped and those of other timers dispatched. Both the wait and the dispatch
    // can run code that disposes of the list, so each is followed by a check. Without a window
    // there is no waiting.
    MSG m;
    if (window && !PeekMessageA(&m, window, WM_TIMER, WM_TIMER, PM_NOREMOVE)) WaitMessage();
    if (!shell::ListAlive(list)) return false;
    while (window && IsWindow(window) && PeekMessageA(&m, window, WM_TIMER, WM_TIMER, PM_REMOVE))
        if (m.wParam != kRoundTimer) DispatchMessageA(&m);
    return shell::ListAlive(list);
}

void TrackMouse(Tracked& t) {
    ListRecord* list = t.list;
    HWND window = list->port.window;
    // Drags and check clicks keep following the mouse when it leaves the sides.
    const bool plain = !t.dragging && !t.checking;
    bool away = false;
    if (window) SetTimer(window, kRoundTimer, kRoundMilliseconds, nullptr);
    while (ML_StillDown(0)) {
        Point mouse = 0;
        ML_GetMouse(&mouse, &list->port);
        const int16_t h = PointH(mouse), v = PointV(mouse);
        const Rect area = shell::ListTextArea(list);
        if (plain) {
            // A plain click follows the mouse only between the sides.
            const bool inside = h >= area.left && h < area.right;
            // Leaving takes the selection off the row, and coming back restores it, so a release
            // outside leaves nothing selected.
            if (!inside && !away) {
                away = true;
                if (list->selectedRow == t.row) list->selectedRow = -1;
                InvalListRow(list, t.row);
            } else if (inside && away) {
                away = false;
                if (t.selects) list->selectedRow = t.row;
                HiliteListRow(list, t.row, false, true);
            }
        }
        if (!away) {
            const int32_t top = ListTopRow(list);
            const int32_t last = top + list->visibleRows - 1;
            const Rect rect = ListRowRect(list, t.row);
            int32_t to = t.row;
            int16_t scroll = 0;
            // At most one row is taken per round, so Step sees each row a fast mouse passes. The
            // two edge cases come first because they need a scroll: with row 5 on top and tracked,
            // a mouse above the list scrolls up one line and moves to row 4.
            if (v < list->bounds.top && t.row == top && t.row != 0) {
                to = t.row - 1, scroll = shell::kListLineUp;
            } else if (v >= area.bottom && t.row == last && t.row + 1 < list->rowCount) {
                to = t.row + 1, scroll = shell::kListLineDown;
            } else if (v >= rect.bottom && t.row + 1 < list->rowCount) {
                to = t.row + 1;
            } else if (v < rect.top && t.row > 0) {
                to = t.row - 1;
            }
            // A row that may not move stops the drag in front of it.
            if (to != t.row && (!t.dragging || Movable(list, to))) {
                // Scrolled first, so that the new row is on display when Step highlights it.
                if (scroll) ScrollOneRow(list, scroll);
                Step(t, to);
            }
        }
        // The record is gone, so Complete must not run on it.
        if (!NextRound(list, window)) return;
    }
    if (window && IsWindow(window)) KillTimer(window, kRoundTimer);
    Complete(t);
}

void TrackClick(ListRecord* list, Point point, int32_t when) {
    const int32_t row = RowAt(list, PointV(point));
    const bool inList = row >= 0 && row < list->rowCount && IsListRowVisible(list, row);
    list->lastInputTime = when;
    const int32_t before = list->selectedRow;
    // An old selection is dropped even when the click lands below the last row and selects
    // nothing.
    if (before >= 0 && before != row) {
        list->selectedRow = -1;
        InvalListRow(list, before);
    }
    if (!inList) return;
    Tracked t;
    t.list = list;
    t.origin = t.row = row;
    const bool stored = Stored(list);
    if ((list->style & shell::kListCheckColumn) && stored && InZone(list, 2, point) &&
        !CheckFixed(list, row)) {
        // Inside the check column itself only with check option bit 2.
        const Rect area = shell::ListTextArea(list);
        // The check zone can span the whole row, so a click may count as a check outside the
        // column too.
        const bool inColumn = PointH(point) < area.left + shell::kListCheckWidth;
        t.checking = !inColumn || (list->checkOptions & 0x04);
    }
    const bool dragHit = (list->style & shell::kListLeftColumn) && stored &&
                         InZone(list, 1, point) && Movable(list, row);
    // Three things can keep the click from selecting: a drag or a check whose options lack bit 0,
    // or click options without kClickSelects.
    t.selects = !((dragHit && !(list->dragOptions & 0x01)) ||
                  (t.checking && !(list->checkOptions & 0x01)) ||
                  !(list->clickOptions & shell::kClickSelects));
    // Where the drag and check zones overlap, the drag wins.
    if (t.checking && !dragHit) {
        // With three states the check goes 0, 1, 2 and back to 0. The minimum of 1 keeps the
        // remainder from dividing by zero.
        const int32_t states = std::max<int16_t>(list->checkStates, 1);
        t.checkState = uint8_t((GetListRowFlag(list, row, shell::kRowCheckState) + 1) % states);
        SetListRowFlag(list, row, shell::kRowCheckState, t.checkState);
        list->changed = 1;
    } else {
        t.checking = false;
    }
    // Set before the tracking starts, because ScrollOneRow preserves the action it finds.
    shell::ListLastAction = dragHit      ? shell::kListRowMoved
                            : t.checking ? shell::kListCheckCycled
                                         : shell::kListRowClicked;
    if (dragHit) StartDrag(t);
    if (t.selects) list->selectedRow = row;
    HiliteListRow(list, row, t.dragging, true);
    // Must stay the last step: the list may have been disposed of when this returns.
    TrackMouse(t);
}

}  // namespace

// True just for a double click on the selected row when that row is enabled. A single click is
// tracked here until the release and returns false; its outcome is in ListLastAction.
bool ListClick(ListHandle list, Point point, bool doubleClick) {
    shell::ListLastAction = shell::kListNoAction;
    if (!list) return false;
    const Rect text = shell::ListTextArea(list);
    const Rect& b = list->bounds;
    const Rect vertical{b.top, text.right, b.bottom, b.right};
    const Rect horizontal{text.bottom, b.left, b.bottom, b.right};
    const bool onVertical = (list->barFlags & shell::kListVerticalBar) && InRect(point, vertical);
    const bool onHorizontal = list->horizontalBar && InRect(point, horizontal);
    if (onVertical || onHorizontal) {
        HWND bar = onVertical ? list->verticalBar : list->horizontalBar;
        if (bar && IsWindowEnabled(bar)) shell::ListLastAction = shell::kListScrollBar;
        return false;
    }
    // With no click options at all the rows ignore the mouse.
    if (!list->clickOptions) return false;
    if (!doubleClick) {
        TrackClick(list, point, int32_t(TickCount()));
        return false;
    }
    if (PointH(point) == kSelectedRowPoint && PointV(point) == kSelectedRowPoint &&
        list->selectedRow >= 0) {
        const Rect r = ListRowRect(list, list->selectedRow);
        point = MakePoint(int16_t(r.right - 2), int16_t(r.top + 2));
    }
    // The first click of the pair has normally selected the row, so a double click on an
    // unselected one is ignored.
    const int32_t row = RowAt(list, PointV(point));
    if (row < 0 || row >= list->rowCount || !IsListRowVisible(list, row) ||
        row != list->selectedRow)
        return false;
    // A double click in the check column only cycled the state.
    if ((list->style & shell::kListCheckColumn) && Stored(list) &&
        PointH(point) < text.left + shell::kListCheckWidth && !CheckFixed(list, row))
        return false;
    return !Disabled(list, row);
}

// Drags the selected row by keyboard through the same StartDrag, Step and Complete as the mouse,
// for as long as Control is held. Needs at least two rows, stored rows, a left column and a
// movable selected row.
bool MoveRowsWithKeys(ListHandle list, shell::ListEvent*) {
    if (!list || list->selectedRow < 0 || list->selectedRow >= list->rowCount ||
        list->rowCount < 2 || !(list->style & shell::kListLeftColumn) || !Stored(list) ||
        !Movable(list, list->selectedRow))
        return false;
    shell::ListLastAction = shell::kListNoAction;
    Tracked t;
    t.list = list;
    t.origin = t.row = list->selectedRow;
    // Bit 0 decides whether the selection travels with the row or is dropped.
    t.selects = list->dragOptions & 0x01;
    StartDrag(t);
    if (!t.selects) list->selectedRow = -1;
    HiliteListRow(list, t.row, true, true);
    HWND window = list->port.window;
    bool moved = false;
    for (;;) {
        MSG m;
        if (!window || !PeekMessageA(&m, window, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            // GetKeyState is negative while the key is down, so this ends the mode once Control is
            // up and no key message is left.
            if (!window || GetKeyState(VK_CONTROL) >= 0) break;
            WaitMessage();
            // Waiting can let other code dispose of the list; leave without touching the record.
            if (!shell::ListAlive(list)) return false;
            continue;
        }
        if ((m.message == WM_KEYUP && m.wParam == VK_CONTROL) || GetKeyState(VK_CONTROL) >= 0)
            break;
        if (m.message != WM_KEYDOWN) continue;
        int32_t by = 0;
        if (m.wParam == VK_LEFT || m.wParam == VK_UP) by = -1;
        if (m.wParam == VK_RIGHT || m.wParam == VK_DOWN) by = 1;
        const int32_t to = t.row + by;
        // Other keys, the ends of the list and rows that may not move are passed over, and the
        // mode goes on.
        if (!by || to < 0 || to >= list->rowCount || !Movable(list, to)) continue;
        if (!IsListRowVisible(list, to) && list->port.window)
            ScrollOneRow(list, by < 0 ? shell::kListLineUp : shell::kListLineDown);
        Step(t, to);
        moved = true;
    }
    // Runs even when no step was made, to take away the drag frame.
    Complete(t);
    if (moved) shell::ListLastAction = shell::kListRowMoved;
    return moved;
}
