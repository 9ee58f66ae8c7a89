// Tracking the custom pop-up menus: one modal message loop per level, the
// current item as the item window with the keyboard focus, the keys that
// move between linked items, the four mouse modes of a level, submenus one
// level deeper, and the private messages between the levels.
#include <cstdlib>
#include <cstring>

#include "core/library_state.h"
#include "toolbox/menus.h"
#include "ui/menu_items.h"
#include "ui/popup_internal.h"
#include "win/windows.h"

namespace popups {
namespace {

TrackState* StateOf(HWND popup) {
    return reinterpret_cast<TrackState*>(Value(popup, kStateBlock));
}

int CurrentOf(HWND popup) {
    return int(Value(popup, kCurrentItem));
}

bool OpensSubmenu(MenuHandle menu, int position) {
    return position >= 0 && (FactsOf(menu, position).flags & kMenuItemSubmenu);
}

// A level closes: its loop ends and its pop-up is destroyed. Without a
// choice its current item is dropped first, so that the destruction does
// not choose it.
void CloseLevel(HWND popup, bool choose) {
    const int level = LevelOf(popup);
    if (level < 0) return;
    if (!choose) SetValue(popup, kCurrentItem, -1);
    ++Track().done[level];
}

// The levels below `level` close without a choice.
void CloseBelow(int level) {
    Tracking& t = Track();
    for (int deeper = t.level; deeper > level; --deeper)
        if (t.popup[deeper]) CloseLevel(t.popup[deeper], false);
}

void CloseAll() {
    CloseBelow(-1);
}

void Choose(HWND popup, int position) {
    Tracking& t = Track();
    if (position < 0 || t.chosenMenu) return;
    t.chosenMenu = PopupMenuOf(popup);
    t.chosenPosition = position;
    CloseAll();
}

void OpenSubmenu(HWND item) {
    HWND popup = GetParent(item);
    MenuHandle menu = PopupMenuOf(popup);
    const int position = int(Value(item, kItemPosition));
    const ItemFacts facts = FactsOf(menu, position);
    const int level = LevelOf(popup);
    if (!facts.submenu || level < 0 || ValueWindow(popup, kChildPopup)) return;
    RECT r{};
    GetWindowRect(item, &r);
    if (RunLevel(facts.submenu, r.right, r.top, item, level + 1, StateOf(popup)->mode)) return;
    // Back without a choice: the opener is current again, unless the
    // mouse already moved the focus to this level.
    HWND focus = GetFocus();
    if (!Track().done[level] && IsWindow(item) && focus != popup && GetParent(focus) != popup)
        SetFocus(item);
}

// Focus: the item becomes current unless it is a separator or disabled.
void OnItemFocus(HWND item) {
    HWND popup = GetParent(item);
    MenuHandle menu = PopupMenuOf(popup);
    const int position = int(Value(item, kItemPosition));
    const uint16_t flags = FactsOf(menu, position).flags;
    const bool inert = (flags & (kMenuItemSeparator | kMenuItemDisabled)) != 0;
    SetValue(popup, kCurrentItem, inert ? -1 : position);
    InvalidateRect(item, nullptr, TRUE);
    const UINT state = (flags & kMenuItemDisabled ? MF_GRAYED : 0) |
                       (flags & kMenuItemChecked ? MF_CHECKED : 0) |
                       (flags & kMenuItemSubmenu ? MF_POPUP : 0) | MF_HILITE;
    SendMessageA(Track().caller, WM_MENUSELECT, MAKEWPARAM(ItemCommandId(menu, position), state),
                 reinterpret_cast<LPARAM>(menus::Record(menu)->winMenu));
}

bool ClosingKey(WPARAM key) {
    return key == VK_TAB || key == VK_MENU || key == VK_ESCAPE || key == VK_F1 + 1;  // F2
}

void OnItemKey(HWND item, WPARAM key) {
    HWND popup = GetParent(item);
    const int position = int(Value(item, kItemPosition));
    if (ClosingKey(key)) return CloseLevel(popup, false);
    if (key == VK_RETURN) {
        const int current = CurrentOf(popup);
        if (OpensSubmenu(PopupMenuOf(popup), current)) return OpenSubmenu(item);
        return Choose(popup, current);
    }
    static const struct {
        WPARAM key;
        ItemValue link;
    } kMoves[] = {
        {VK_UP, kItemAbove}, {VK_DOWN, kItemBelow}, {VK_LEFT, kItemLeft}, {VK_RIGHT, kItemRight}};
    for (const auto& move : kMoves) {
        if (key != move.key) continue;
        HWND to = ValueWindow(item, move.link);
        if (!to && key == VK_RIGHT && OpensSubmenu(PopupMenuOf(popup), position))
            return OpenSubmenu(item);
        if (!to) return;
        // Into the parent pop-up: this submenu closes.
        if (GetParent(to) != popup) CloseLevel(popup, false);
        SetFocus(to);
        return;
    }
}

void OnPopupKey(HWND popup, WPARAM key) {
    if (ClosingKey(key)) return CloseLevel(popup, false);
    if (key == VK_RIGHT || key == VK_DOWN) {
        if (HWND first = ValueWindow(popup, kFirstItem)) SetFocus(first);
    }
}

// ---- The mouse --------------------------------------------------------------------
enum class Over { OwnItem, ParentItem, OwnPopup, OtherPopup, Outside };

struct Target {
    Over kind;
    HWND window;
};

// Positions are tested against the pop-up's own item windows first, then
// against whatever lies under the cursor.
Target Under(HWND popup, POINT screen) {
    POINT client = screen;
    ScreenToClient(popup, &client);
    HWND own = ChildWindowFromPoint(popup, client);
    if (own && own != popup && IsItem(own)) return {Over::OwnItem, own};
    HWND w = WindowFromPoint(screen);
    if (w == popup) return {Over::OwnPopup, w};
    if (IsItem(w)) {
        const int level = LevelOf(GetParent(w));
        if (GetParent(w) == popup) return {Over::OwnItem, w};
        if (level >= 0 && level < LevelOf(popup)) return {Over::ParentItem, w};
        return {Over::OtherPopup, w};
    }
    if (IsPopup(w)) return {Over::OtherPopup, w};
    return {Over::Outside, w};
}

bool PassedThreshold(const TrackState& s, POINT screen) {
    const uint32_t elapsed = GetTickCount() - s.openTick;
    return elapsed >= GetDoubleClickTime() || std::abs(screen.x - s.openX) > 5 ||
           std::abs(screen.y - s.openY) >= 6;
}

bool DoubleClickTimePassed(const TrackState& s) {
    return GetTickCount() - s.openTick >= GetDoubleClickTime();
}

// The button message the key-state flags name first: left, right, middle.
UINT ButtonMessage(WPARAM keys, bool down) {
    if (keys & MK_RBUTTON && !(keys & MK_LBUTTON)) return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    if (keys & MK_MBUTTON && !(keys & (MK_LBUTTON | MK_RBUTTON)))
        return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
}

// To a parent pop-up's item: the levels below that pop-up close.
void BackToParentItem(HWND item) {
    CloseBelow(LevelOf(GetParent(item)));
    SetFocus(item);
}

void OnMove(HWND popup, POINT screen, WPARAM keys) {
    TrackState& s = *StateOf(popup);
    if (s.mode <= kModeJustOpened) {
        if (!PassedThreshold(s, screen)) return;
        s.mode = kModeDragging;
        const Target t = Under(popup, screen);
        SetFocus(t.kind == Over::OwnItem ? t.window : popup);
        return;
    }
    if ((s.mode != kModeDragging && s.mode != kModeClicked) ||
        !(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
        return;
    const Target t = Under(popup, screen);
    switch (t.kind) {
        case Over::OwnItem:
            if (CurrentOf(popup) == int(Value(t.window, kItemPosition)) && GetFocus() == t.window)
                return;
            SetFocus(t.window);
            // The submenu it opens starts as a pop-up opened with the
            // button down; a press posted to the pop-up opens it.
            if (OpensSubmenu(PopupMenuOf(popup), int(Value(t.window, kItemPosition)))) {
                s.mode = kModeJustOpened;
                POINT client = screen;
                ScreenToClient(popup, &client);
                PostMessageA(popup, ButtonMessage(keys, true), keys,
                             MAKELPARAM(client.x, client.y));
            }
            return;
        case Over::ParentItem:
            return BackToParentItem(t.window);
        case Over::OwnPopup:
        case Over::OtherPopup:
        case Over::Outside:
            if (GetFocus() != popup) SetFocus(popup);
            return;
    }
}

void OnRelease(HWND popup, POINT screen, WPARAM keys, UINT message) {
    TrackState& s = *StateOf(popup);
    if (s.mode <= kModeJustOpened) {
        s.mode = DoubleClickTimePassed(s) ? kModeDragging : kModeStaysOpen;
        return;
    }
    if (s.mode == kModeStaysOpen) return;
    const Target t = Under(popup, screen);
    if (t.kind == Over::OwnItem) {
        SetFocus(t.window);
        s.mode = kModeClicked;
        const int position = int(Value(t.window, kItemPosition));
        if (!OpensSubmenu(PopupMenuOf(popup), position)) Choose(popup, CurrentOf(popup));
        return;
    }
    if (s.mode == kModeDragging) return CloseLevel(popup, true);
    if (t.kind != Over::Outside) return;
    // Mode 4, outside every pop-up: the level closes and the opener's
    // pop-up gets the release.
    CloseLevel(popup, false);
    HWND owner = ValueWindow(popup, kOwnerWindow);
    if (IsItem(owner)) {
        HWND parent = GetParent(owner);
        POINT client = screen;
        ScreenToClient(parent, &client);
        PostMessageA(parent, message, keys, MAKELPARAM(client.x, client.y));
    }
}

void OnPress(HWND popup, POINT screen, WPARAM keys) {
    TrackState& s = *StateOf(popup);
    const Target t = Under(popup, screen);
    switch (t.kind) {
        case Over::OwnItem:
            SetFocus(t.window);
            s.mode = kModeClicked;
            if (OpensSubmenu(PopupMenuOf(popup), int(Value(t.window, kItemPosition))))
                OpenSubmenu(t.window);
            return;
        case Over::ParentItem:
            return BackToParentItem(t.window);
        case Over::OwnPopup:
        case Over::OtherPopup:
            return;
        case Over::Outside: {
            CloseAll();
            Tracking& track = Track();
            if (StateOf(track.popup[0])->keepClick) return;
            // Posted once the menu has closed and the capture is released.
            track.repostTo = t.window;
            track.repostMessage = ButtonMessage(keys, true);
            track.repostKeys = keys;
            track.repostAt = screen;
            return;
        }
    }
}

POINT ScreenPoint(HWND popup, LPARAM lp) {
    POINT p{static_cast<int16_t>(LOWORD(lp)), static_cast<int16_t>(HIWORD(lp))};
    ClientToScreen(popup, &p);
    return p;
}

// The level ends: its current item is chosen when nothing was yet (unless
// it opens a submenu), the capture goes back to what had it at opening,
// and the opener forgets its child pop-up.
void OnPopupDestroy(HWND popup) {
    Tracking& t = Track();
    const int current = CurrentOf(popup);
    if (!t.chosenMenu && current >= 0 && !OpensSubmenu(PopupMenuOf(popup), current))
        Choose(popup, current);
    const int level = LevelOf(popup);
    if (level >= 0) {
        if (!t.done[level]) ++t.done[level];
        t.popup[level] = nullptr;
    }
    if (TrackState* s = StateOf(popup)) {
        // Destruction may have released the capture already: it goes back
        // to what had it at opening all the same.
        const HWND holder = GetCapture();
        if (holder == popup || !holder) {
            if (IsWindow(s->capture))
                SetCapture(s->capture);
            else
                ReleaseCapture();
        }
        LocalFree(s);
        SetValue(popup, kStateBlock, 0);
    }
    HWND owner = ValueWindow(popup, kOwnerWindow);
    if (IsItem(owner)) SendMessageA(owner, kChildPopupIs, 0, 0);
}

}  // namespace

LRESULT CALLBACK PopupProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // A pop-up made outside a tracking has no state: the default handling.
    if (!StateOf(w)) return DefWindowProcA(w, m, wp, lp);
    switch (m) {
        case WM_PAINT:
            PaintPopupEdge(w);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
            SetValue(w, kCurrentItem, -1);
            return 0;
        case WM_MOUSEMOVE:
            OnMove(w, ScreenPoint(w, lp), wp);
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            OnPress(w, ScreenPoint(w, lp), wp);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            OnRelease(w, ScreenPoint(w, lp), wp, m);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            OnPopupKey(w, wp);
            return 0;
        case WM_ACTIVATEAPP:
            if (!wp) CloseLevel(w, false);
            return 0;
        case kCloseAllLevels:
            CloseAll();
            return 0;
        case kChildPopupIs:
            SetValue(w, kChildPopup, LONG_PTR(wp));
            return 0;
        case WM_DESTROY:
            OnPopupDestroy(w);
            return 0;
        default:
            return DefWindowProcA(w, m, wp, lp);
    }
}

LRESULT CALLBACK ItemProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    // Likewise an item window outside a tracking pop-up.
    if (!IsPopup(GetParent(w)) || !StateOf(GetParent(w))) return DefWindowProcA(w, m, wp, lp);
    switch (m) {
        case WM_PAINT:
            PaintItem(w);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SETFOCUS:
            OnItemFocus(w);
            return 0;
        case WM_KILLFOCUS:
            InvalidateRect(w, nullptr, TRUE);
            return 0;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            OnItemKey(w, wp);
            return 0;
        case kChildPopupIs:
            SetValue(GetParent(w), kChildPopup, LONG_PTR(wp));
            return 0;
        case kUnhighlight:
            SetValue(GetParent(w), kCurrentItem, -1);
            InvalidateRect(w, nullptr, TRUE);
            return 0;
        default:
            return DefWindowProcA(w, m, wp, lp);
    }
}

bool RunLevel(MenuHandle menu, int x, int y, HWND owner, int level, uint16_t mode) {
    Tracking& t = Track();
    if (level >= kMaxLevels) return false;
    bool any = false;
    for (int position = 0; position < menus::Record(menu)->itemCount && !any; ++position)
        any = FactsOf(menu, position).shown;
    if (!any) return false;
    const DWORD style =
        WS_POPUP | WS_CLIPCHILDREN | (qxtools::Library().version4OrLater ? 0 : WS_BORDER);
    HWND popup = CreateWindowExA(0, kPopupClass, "", style, x, y, 100, 100, t.caller, nullptr,
                                 nullptr, nullptr);
    if (!popup) return false;
    auto* state = static_cast<TrackState*>(LocalAlloc(LPTR, sizeof(TrackState)));
    if (!state) {
        DestroyWindow(popup);
        return false;
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    *state = TrackState{
        0, mode, GetTickCount(), GetCapture(), cursor.x, cursor.y, t.keepClick, t.button, 0};
    SetValue(popup, kCurrentItem, -1);
    SetValue(popup, kPopupMenu, reinterpret_cast<LONG_PTR>(menu));
    SetValue(popup, kPopupStore, reinterpret_cast<LONG_PTR>(menus::Record(menu)->itemStore));
    SetValue(popup, kStateBlock, reinterpret_cast<LONG_PTR>(state));
    SetValue(popup, kOwnerWindow, reinterpret_cast<LONG_PTR>(owner));
    t.popup[level] = popup;
    t.done[level] = 0;
    t.level = level;
    SendMessageA(owner, kChildPopupIs, reinterpret_cast<WPARAM>(popup), 0);
    state->itemCount = LayOut(popup, menu, x, y, level > 0 ? owner : nullptr);
    ShowWindow(popup, SW_SHOW);
    UpdateWindow(popup);
    SetCapture(popup);
    SetFocus(popup);
    MSG message{};
    while (!t.done[level]) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            // The program is ending: the quit goes back to its own loop.
            if (got == 0) PostQuitMessage(int(message.wParam));
            CloseAll();
            break;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    if (IsWindow(popup)) DestroyWindow(popup);
    t.level = level - 1;
    return t.chosenMenu != nullptr;
}

}  // namespace popups
