#include "list_user.h"

#include <algorithm>
#include <deque>
#include <functional>

#include "app/support/dialog_manager.h"
#include "plat/control.h"
#include "plat/ui_input.h"
#include "win/dialogs.h"
#include "win/input.h"
#include "win/messages.h"
#include "win/scroll_bars.h"
#include "win/user.h"

namespace apptest {
namespace {

std::deque<std::function<void()>>& Hand() {
    static std::deque<std::function<void()>> moves;
    return moves;
}

// Takes what the input queued, as the dialog's loop would.
void Pump(ListHandle list) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(int(m.wParam));
            break;
        }
        if (!list->parent || !IsDialogMessageA(list->parent, &m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }
}

int16_t Hit(HWND window) {
    const int16_t pending = PendingItemHitForTest();
    return pending ? pending : int16_t(GetDlgCtrlID(window));
}

// Scrolls with the bar's arrows until the row is visible.
void BringIntoView(ListHandle list, int32_t row) {
    for (int guard = 0; guard < 100000 && !IsListRowVisible(list, row); ++guard) {
        const WORD code = row < ListTopRow(list) ? SB_LINEUP : SB_LINEDOWN;
        SendMessageA(list->port.window, WM_VSCROLL, code,
                     reinterpret_cast<LPARAM>(list->verticalBar));
    }
}

// A screen point in the row: in its text, past the check and left
// columns, or at x of the list's port.
POINT RowPoint(ListHandle list, int32_t row, int x = -1) {
    const Rect r = ListRowRect(list, row);
    if (x < 0) x = std::min<int>(r.left + 34, r.right - 2);
    POINT p{x, (r.top + r.bottom) / 2};
    ClientToScreen(list->port.window, &p);
    return p;
}

}  // namespace

bool MoveHand() {
    if (Hand().empty()) return false;
    const std::function<void()> move = Hand().front();
    Hand().pop_front();
    move();
    return true;
}

int16_t ClickRow(ListHandle list, int32_t row) {
    BringIntoView(list, row);
    plat::Click(RowPoint(list, row));
    Pump(list);
    return Hit(list->port.window);
}

int16_t DoubleClickRow(ListHandle list, int32_t row) {
    BringIntoView(list, row);
    // A click just before (the row picked) does not make the first press
    // of these a double click.
    plat::AdvanceClock(GetDoubleClickTime() + 1);
    plat::DoubleClick(RowPoint(list, row));
    Pump(list);
    return Hit(list->port.window);
}

int16_t DragRow(ListHandle list, int32_t from, int32_t to) {
    BringIntoView(list, from);
    Rect zone{};
    GetListZone(list, 1, &zone);
    const int x = zone.left + 4;
    // The hand goes a row at a time (rows scrolled in at the edges), then
    // lets go.
    const int32_t by = to > from ? 1 : -1;
    for (int32_t row = from; row != to;) {
        row += by;
        Hand().push_back([list, row, x] {
            const int32_t top = ListTopRow(list);
            const int32_t shown = std::clamp(row, top, top + list->visibleRows - 1);
            POINT p = RowPoint(list, shown, x);
            if (row != shown) p.y += (row < shown ? -1 : 1) * list->rowHeight;
            plat::MouseMove(p);
        });
        // Rows scrolled in at an edge take a round of their own.
        Hand().push_back([] {});
    }
    Hand().push_back([list, to, x] {
        plat::MouseUp(
            plat::MouseButton::Left,
            RowPoint(list,
                     std::clamp(to, ListTopRow(list), ListTopRow(list) + list->visibleRows - 1),
                     x));
    });
    plat::MouseDown(plat::MouseButton::Left, RowPoint(list, from, x));
    Pump(list);
    if (!Hand().empty()) {
        // Nothing tracked the press (it made a double click): the button
        // is let go all the same.
        Hand().clear();
        plat::MouseUp(plat::MouseButton::Left, RowPoint(list, from, x));
        Pump(list);
    }
    return Hit(list->port.window);
}

int16_t PressInList(ListHandle list, int virtualKey) {
    SetFocus(list->port.window);
    plat::PressKey(virtualKey, virtualKey >= VK_PRIOR && virtualKey <= VK_DELETE);
    Pump(list);
    return Hit(list->port.window);
}

int16_t TypeInList(ListHandle list, const std::string& text) {
    SetFocus(list->port.window);
    plat::Type(text);
    Pump(list);
    return Hit(list->port.window);
}

int16_t MoveRowWithKeys(ListHandle list, int virtualKey, int times) {
    SetFocus(list->port.window);
    plat::KeyDown(VK_CONTROL);
    for (int i = 0; i < times; ++i) plat::PressKey(virtualKey, true);
    plat::KeyUp(VK_CONTROL);
    Pump(list);
    return Hit(list->port.window);
}

}  // namespace apptest
