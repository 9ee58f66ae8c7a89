// The menu loop: the system's modal loop that tracks a menu bar or a pop-up
// menu with the mouse and the keyboard until a choice or a cancel.
//
// Messages to the owner, in order: WM_ENTERMENULOOP, WM_INITMENU, then for
// each pop-up as it opens WM_INITMENUPOPUP (its position in its parent, the
// system-menu flag), WM_MENUSELECT as the selection moves, WM_MENUCHAR for
// a key no item answers; when the loop ends WM_MENUSELECT with 0xFFFF and no
// menu, WM_UNINITMENUPOPUP for each open pop-up (innermost first),
// WM_EXITMENULOOP; a choice is posted last as WM_COMMAND (WM_SYSCOMMAND for
// a system-menu item). Every message taken passes the WH_MSGFILTER hooks
// (MSGF_MENU) first. After each message sent, the open menus are looked up
// again: a level whose menu was destroyed closes with those above it.
#include "user/menu_tracking.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "plat/ui_input.h"
#include "user/frame_painting.h"
#include "user/frames.h"
#include "user/menu_drawing.h"
#include "user/menu_windows.h"
#include "user/message_filter.h"
#include "user/ui_state.h"
#include "win/errors.h"
#include "win/input.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/sound.h"

namespace plat::user {
namespace {

constexpr DWORD kShowDelay = 400;  // ms the pointer rests on an item before its submenu opens
constexpr UINT_PTR kShowTimer = 0xFFF1;
constexpr DWORD kExMdiChild = 0x00000040L;  // WS_EX_MDICHILD

struct Level {
    HMENU menu;
    HWND window = nullptr;  // none for the menu bar
    int selected = -1;
};

struct Tracker {
    explicit Tracker(HWND w) : owner(w) {}
    HWND owner;
    bool bar = false;        // levels[0] is the owner's menu bar
    bool popupCall = false;  // TrackPopupMenu
    bool notify = true;
    bool rightButton = false;  // the right button chooses too
    std::vector<Level> levels;
    bool done = false;
    std::optional<UINT> chosen;
    bool chosenSystem = false;
    HWND chosenTarget = nullptr;  // where a system command goes (the owner when none)
};

Tracker* current = nullptr;

std::optional<MenuItem> ItemAt(HMENU menu, int pos) {
    Lock lock(TheTable().mu);
    Menu* m = FindMenu(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size()) return std::nullopt;
    return m->items[static_cast<size_t>(pos)];
}

int CountOf(HMENU menu) {
    Lock lock(TheTable().mu);
    Menu* m = FindMenu(menu);
    return m ? static_cast<int>(m->items.size()) : 0;
}

bool IsSystem(HMENU menu) {
    Lock lock(TheTable().mu);
    Menu* m = FindMenu(menu);
    return m && m->system;
}

// The caption buttons a maximised MDI child puts into the frame's bar act
// as system commands.
bool IsCaptionButton(const MenuItem& it) {
    return (it.type & MFT_BITMAP) && !it.sub &&
           (it.bitmap == HBMMENU_MBAR_RESTORE || it.bitmap == HBMMENU_MBAR_MINIMIZE ||
            it.bitmap == HBMMENU_MBAR_CLOSE);
}

LRESULT Notify(Tracker& t, UINT msg, WPARAM wp, LPARAM lp) {
    return t.notify ? SendMessageA(t.owner, msg, wp, lp) : 0;
}

bool Inside(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// An item's rectangle on the screen.
RECT ScreenRect(const Tracker& t, const Level& l, int pos) {
    auto item = ItemAt(l.menu, pos);
    RECT r = item ? item->rect : RECT{};
    RECT w;
    GetWindowRect(l.window ? l.window : t.owner, &w);
    return RECT{r.left + w.left, r.top + w.top, r.right + w.left, r.bottom + w.top};
}

void RedrawItem(Tracker& t, const Level& l, int pos) {
    if (pos < 0) return;
    HDC dc = l.window ? GetDC(l.window) : GetWindowDC(t.owner);
    DrawMenuItem(dc, t.owner, l.menu, static_cast<size_t>(pos), l.window == nullptr, ODA_SELECT);
    ReleaseDC(l.window ? l.window : t.owner, dc);
}

void ShowOpenMenu(const Tracker& t) {
    std::string title;
    if (!t.levels.empty()) {
        const Level& top = t.levels.back();
        if (t.levels.size() >= 2) {
            const Level& parent = t.levels[t.levels.size() - 2];
            if (auto item = ItemAt(parent.menu, parent.selected)) title = item->text;
        } else if (top.window) {
            title = IsSystem(top.menu) ? "System" : "Pop-up";
        } else if (auto item = ItemAt(top.menu, top.selected)) {
            title = item->text;
        }
    }
    std::erase(title, '&');
    SetOpenMenu(t.done ? "" : (title.empty() ? "Menu" : title));
}

// Levels whose menu is gone close with those above them (the loop ends
// when none is left). Called after every message the loop sends.
void Revalidate(Tracker& t);

// Closes the levels from `from` up, innermost first.
void CloseFrom(Tracker& t, size_t from) {
    while (t.levels.size() > from) {
        const Level l = t.levels.back();
        t.levels.pop_back();
        if (IsMenu(l.menu)) {
            Lock lock(TheTable().mu);
            if (Menu* m = FindMenu(l.menu))
                for (MenuItem& it : m->items) it.state &= ~static_cast<UINT>(MF_HILITE);
        }
        if (l.window) {
            KillTimer(l.window, kShowTimer);
            const bool system = IsSystem(l.menu);
            ClosePopupWindow(l.window, l.menu);
            Notify(t, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(l.menu),
                   system ? MAKELONG(0, MF_SYSMENU) : 0);
        } else if (IsWindow(t.owner)) {
            PaintFrame(t.owner);  // the bar's titles without their highlight
        }
    }
}

void Revalidate(Tracker& t) {
    for (size_t i = 0; i < t.levels.size(); ++i) {
        if (IsMenu(t.levels[i].menu)) continue;
        CloseFrom(t, i);
        break;
    }
    if (!IsWindow(t.owner)) t.done = true;
}

// Moves the selection of a level; WM_MENUSELECT names the new item.
void Select(Tracker& t, size_t level, int pos, bool mouse) {
    if (level >= t.levels.size()) return;
    const Level l = t.levels[level];
    if (l.selected == pos) return;
    {
        Lock lock(TheTable().mu);
        Menu* m = FindMenu(l.menu);
        if (!m) return;
        for (size_t i = 0; i < m->items.size(); ++i) {
            UINT& state = m->items[i].state;
            state = static_cast<int>(i) == pos ? state | MF_HILITE
                                               : state & ~static_cast<UINT>(MF_HILITE);
        }
    }
    t.levels[level].selected = pos;
    RedrawItem(t, l, l.selected);
    RedrawItem(t, l, pos);
    auto item = ItemAt(l.menu, pos);
    if (!item) return;
    UINT flags = item->type | item->state | MF_HILITE | (mouse ? MF_MOUSESELECT : 0);
    if (item->sub) flags |= MF_POPUP;
    if (IsSystem(l.menu)) flags |= MF_SYSMENU;
    const UINT id = item->sub ? static_cast<UINT>(pos) : item->id;
    Notify(t, WM_MENUSELECT, MAKELONG(id, flags), reinterpret_cast<LPARAM>(l.menu));
    Revalidate(t);
    ShowOpenMenu(t);
}

// The next selectable item from the selection in a direction, wrapping.
void SelectNext(Tracker& t, size_t level, int dir) {
    const Level& l = t.levels[level];
    const int count = CountOf(l.menu);
    int pos = l.selected;
    for (int step = 0; step < count; ++step) {
        pos = ((pos < 0 && dir < 0 ? count : pos) + dir + count) % count;
        auto item = ItemAt(l.menu, pos);
        if (item && !(item->type & MFT_SEPARATOR)) {
            Select(t, level, pos, false);
            return;
        }
    }
}

int ScreenWidth() {
    return GetSystemMetrics(SM_CXSCREEN);
}
int ScreenHeight() {
    return GetSystemMetrics(SM_CYSCREEN);
}

RECT Kept(LONG x, LONG y, SIZE s) {
    x = std::clamp<LONG>(x, 0, std::max<LONG>(0, ScreenWidth() - s.cx));
    y = std::clamp<LONG>(y, 0, std::max<LONG>(0, ScreenHeight() - s.cy));
    return RECT{x, y, x + s.cx, y + s.cy};
}

// Below a bar title (above it without room).
RECT BelowTitle(const RECT& title, SIZE s) {
    const LONG y = title.bottom + s.cy > ScreenHeight() ? title.top - s.cy : title.bottom;
    return Kept(title.left, y, s);
}

// Beside the item of a pop-up that opens it: to the right, to the left
// without room.
RECT BesideItem(const RECT& parentWindow, const RECT& item, SIZE s) {
    LONG x = parentWindow.right - kPopupEdge;
    if (x + s.cx > ScreenWidth()) x = parentWindow.left - s.cx + kPopupEdge;
    return Kept(x, item.top - kPopupEdge, s);
}

// A pop-up opened at a point: the alignment flags, then kept on the screen
// (turned to the other side of the point first) and off the exclusion
// rectangle.
RECT AtPoint(POINT p, SIZE s, UINT flags, const RECT* exclude) {
    LONG x = p.x, y = p.y;
    if (flags & TPM_CENTERALIGN)
        x -= s.cx / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= s.cx;
    if (flags & TPM_VCENTERALIGN)
        y -= s.cy / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= s.cy;
    if (x + s.cx > ScreenWidth()) x = p.x - s.cx;
    if (x < 0) x = p.x;
    if (y + s.cy > ScreenHeight()) y = p.y - s.cy;
    if (y < 0) y = p.y;
    if (exclude) {
        const RECT e = *exclude;
        const bool overlaps = x < e.right && x + s.cx > e.left && y < e.bottom && y + s.cy > e.top;
        if (overlaps && (flags & TPM_VERTICAL)) {
            y = e.bottom + s.cy <= ScreenHeight() ? e.bottom : e.top - s.cy;
        } else if (overlaps) {
            x = e.right + s.cx <= ScreenWidth() ? e.right : e.left - s.cx;
        }
    }
    return Kept(x, y, s);
}

// Opens a pop-up as a new level: WM_INITMENUPOPUP (which may change it),
// then laid out and shown at what `place` makes of its size.
template <typename Place>
bool OpenLevel(Tracker& t, HMENU menu, int index, Place place, bool selectFirst) {
    const bool system = IsSystem(menu);
    Notify(t, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELONG(index, system ? 1 : 0));
    Revalidate(t);
    if (t.done || !IsMenu(menu)) return false;
    const SIZE size = LayOutPopup(t.owner, menu);
    Revalidate(t);
    if (t.done || !IsMenu(menu)) return false;
    HWND w = OpenPopupWindow(menu, t.owner, place(size));
    t.levels.push_back(Level{menu, w, -1});
    if (selectFirst) SelectNext(t, t.levels.size() - 1, +1);
    ShowOpenMenu(t);
    return true;
}

// Opens the submenu of a level's selected item.
bool OpenSub(Tracker& t, size_t level, bool selectFirst) {
    CloseFrom(t, level + 1);
    if (level >= t.levels.size()) return false;
    const Level l = t.levels[level];
    auto item = ItemAt(l.menu, l.selected);
    if (!item || !item->sub || (item->state & (MF_GRAYED | MF_DISABLED))) return false;
    const RECT anchor = ScreenRect(t, l, l.selected);
    RECT parent{};
    if (l.window) GetWindowRect(l.window, &parent);
    return OpenLevel(
        t, item->sub, l.selected,
        [&](SIZE s) { return l.window ? BesideItem(parent, anchor, s) : BelowTitle(anchor, s); },
        selectFirst);
}

// Enter or a click on an item: a submenu opens, a command ends the loop;
// separators and disabled items do nothing.
void Choose(Tracker& t, size_t level, int pos) {
    const Level l = t.levels[level];
    auto item = ItemAt(l.menu, pos);
    if (!item || (item->type & MFT_SEPARATOR)) return;
    if (item->sub) {
        if (t.levels.size() == level + 1) OpenSub(t, level, true);
        return;
    }
    if (item->state & (MF_GRAYED | MF_DISABLED)) return;
    t.chosen = item->id;
    t.chosenSystem = IsSystem(l.menu) || IsCaptionButton(*item);
    // A maximised MDI child's system menu and caption buttons in the
    // frame's bar act on the child.
    if (IsCaptionButton(*item)) t.chosenTarget = reinterpret_cast<HWND>(item->data);
    if (IsSystem(l.menu)) {
        Lock lock(TheTable().mu);
        if (Menu* m = FindMenu(l.menu)) t.chosenTarget = m->owner;
    }
    t.done = true;
}

struct Hit {
    int level = -1;
    int pos = -1;
};

Hit HitAt(const Tracker& t, POINT p) {
    for (size_t i = t.levels.size(); i-- > 0;) {
        const Level& l = t.levels[i];
        RECT w;
        GetWindowRect(l.window ? l.window : t.owner, &w);
        if (l.window && !Inside(w, p)) continue;
        const POINT in{p.x - w.left, p.y - w.top};
        Lock lock(TheTable().mu);
        Menu* m = FindMenu(l.menu);
        if (!m) continue;
        for (size_t k = 0; k < m->items.size(); ++k)
            if (Inside(m->items[k].rect, in)) return Hit{static_cast<int>(i), static_cast<int>(k)};
        if (l.window) return Hit{static_cast<int>(i), -1};
    }
    return Hit{};
}

bool IsPress(UINT m) {
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN ||
           m == WM_NCLBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDBLCLK ||
           m == WM_NCLBUTTONDBLCLK || m == WM_NCLBUTTONDOWN + 3 /* WM_NCRBUTTONDOWN */;
}

bool IsRelease(UINT m) {
    return m == WM_LBUTTONUP || m == WM_RBUTTONUP || m == WM_NCLBUTTONUP ||
           m == WM_NCLBUTTONUP + 3 /* WM_NCRBUTTONUP */;
}

bool IsRight(UINT m) {
    return m == WM_RBUTTONDOWN || m == WM_RBUTTONUP || m == WM_RBUTTONDBLCLK ||
           m == WM_NCLBUTTONDOWN + 3 || m == WM_NCLBUTTONUP + 3;
}

void OnMouse(Tracker& t, const MSG& m) {
    const bool press = IsPress(m.message), release = IsRelease(m.message);
    if ((press || release) && IsRight(m.message) && !t.rightButton) return;
    const Hit h = HitAt(t, m.pt);
    if (h.level < 0 || h.pos < 0) return;
    const auto level = static_cast<size_t>(h.level);
    const Level l = t.levels[level];
    auto item = ItemAt(l.menu, h.pos);
    if (!item) return;
    if (!l.window) {  // the menu bar
        if (press) {
            if (l.selected == h.pos && t.levels.size() > 1) {
                t.done = true;  // a second press on an open title closes it
                return;
            }
            CloseFrom(t, 1);
            Select(t, 0, h.pos, true);
            if (item->sub) OpenSub(t, 0, false);
        } else if (release) {
            if (!item->sub && l.selected == h.pos) Choose(t, 0, h.pos);
        } else if (t.levels.size() > 1 && l.selected != h.pos) {
            CloseFrom(t, 1);
            Select(t, 0, h.pos, true);
            if (item->sub) OpenSub(t, 0, false);
        }
        return;
    }
    if (release) {
        Choose(t, level, h.pos);
        return;
    }
    if (l.selected != h.pos) {
        CloseFrom(t, level + 1);
        Select(t, level, h.pos, true);
        if (item->sub && !(item->type & MFT_SEPARATOR) && level < t.levels.size())
            SetTimer(l.window, kShowTimer, kShowDelay, nullptr);
    }
    if (press && item->sub && t.levels.size() == level + 1) OpenSub(t, level, false);
}

// A key the loop acts on; false for the others, whose characters then
// reach OnChar as access keys.
bool OnKey(Tracker& t, int vk) {
    const size_t top = t.levels.size() - 1;
    const Level l = t.levels[top];
    switch (vk) {
        case VK_ESCAPE:
            if (top == 0)
                t.done = true;
            else
                CloseFrom(t, top);
            return true;
        case VK_MENU:
        case VK_F10:
            t.done = true;
            return true;
        case VK_LEFT:
            if (top >= 2 || (top == 1 && !t.bar)) {
                CloseFrom(t, top);
            } else if (t.bar) {
                const bool open = top == 1;
                CloseFrom(t, 1);
                SelectNext(t, 0, -1);
                if (open) OpenSub(t, 0, true);
            }
            return true;
        case VK_RIGHT: {
            if (l.window) {
                auto item = ItemAt(l.menu, l.selected);
                if (item && item->sub) {
                    OpenSub(t, top, true);
                    return true;
                }
            }
            if (t.bar) {
                const bool open = top >= 1;
                CloseFrom(t, 1);
                SelectNext(t, 0, +1);
                if (open) OpenSub(t, 0, true);
            }
            return true;
        }
        case VK_UP:
        case VK_DOWN:
            if (!l.window) {
                if (vk == VK_DOWN) OpenSub(t, 0, true);
            } else {
                SelectNext(t, top, vk == VK_DOWN ? +1 : -1);
            }
            return true;
        case VK_RETURN:
            if (l.selected >= 0) Choose(t, top, l.selected);
            return true;
        default:
            return false;
    }
}

void OnChar(Tracker& t, char c) {
    if (static_cast<unsigned char>(c) < ' ') return;
    const size_t top = t.levels.size() - 1;
    const Level l = t.levels[top];
    const char key = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<int> matches;
    const int count = CountOf(l.menu);
    for (int i = 0; i < count; ++i)
        if (auto item = ItemAt(l.menu, i);
            item && !(item->type & (MFT_BITMAP | MFT_OWNERDRAW)) && AccessKey(item->text) == key)
            matches.push_back(i);
    if (matches.empty()) {
        WORD flags = l.window ? MF_POPUP : 0;
        if (IsSystem(l.menu)) flags |= MF_SYSMENU;
        const LRESULT answer =
            SendMessageA(t.owner, WM_MENUCHAR, MAKELONG(static_cast<BYTE>(c), flags),
                         reinterpret_cast<LPARAM>(l.menu));
        Revalidate(t);
        if (t.done || t.levels.size() != top + 1) return;
        const int pos = LOWORD(answer);
        switch (HIWORD(answer)) {
            case MNC_EXECUTE:
                Select(t, top, pos, false);
                if (!t.done) Choose(t, top, pos);
                return;
            case MNC_SELECT:
                Select(t, top, pos, false);
                return;
            case MNC_CLOSE:
                t.done = true;
                return;
            default:
                MessageBeep(0);
                return;
        }
    }
    if (matches.size() == 1) {
        Select(t, top, matches[0], false);
        if (!t.done) Choose(t, top, matches[0]);
        return;
    }
    // Several items share the key: each press selects the next of them.
    auto next = std::find_if(matches.begin(), matches.end(), [&](int i) { return i > l.selected; });
    Select(t, top, next == matches.end() ? matches[0] : *next, false);
}

void OnTimer(Tracker& t, HWND window) {
    KillTimer(window, kShowTimer);
    for (size_t i = 0; i < t.levels.size(); ++i)
        if (t.levels[i].window == window && t.levels.size() == i + 1) OpenSub(t, i, false);
}

// The loop proper, until a choice, a cancel or a press outside every menu
// (left waiting for the window under the cursor).
void Run(Tracker& t) {
    Tracker* outer = std::exchange(current, &t);
    while (!t.done && !t.levels.empty()) {
        MSG m;
        if (!PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            ShowOpenMenu(t);
            WaitMessage();
            continue;
        }
        if (m.message == WM_QUIT) break;
        if (IsPress(m.message) && HitAt(t, m.pt).level < 0) break;
        PeekMessageA(&m, m.hwnd, m.message, m.message, PM_REMOVE);
        if (FilterMessage(m, MSGF_MENU)) continue;
        switch (m.message) {
            case WM_CANCELMODE:
                t.done = true;
                break;
            case WM_KEYDOWN:
            case WM_SYSKEYDOWN:
                // Only keys the loop does not act on are translated: Escape
                // or Enter ending the loop must leave no character behind
                // for the focus window.
                if (!OnKey(t, static_cast<int>(m.wParam))) TranslateMessage(&m);
                break;
            case WM_CHAR:
            case WM_SYSCHAR:
                OnChar(t, static_cast<char>(m.wParam));
                break;
            case WM_KEYUP:
            case WM_SYSKEYUP:
                break;
            case WM_TIMER:
                if (m.wParam == kShowTimer &&
                    std::any_of(t.levels.begin(), t.levels.end(),
                                [&](const Level& l) { return l.window == m.hwnd; }))
                    OnTimer(t, m.hwnd);
                else
                    DispatchMessageA(&m);
                break;
            default:
                if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
                    (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMOUSEMOVE + 9))
                    OnMouse(t, m);
                else
                    DispatchMessageA(&m);
        }
        if (t.levels.empty()) t.done = true;
    }
    // Closing: the selection ends, each pop-up goes, the loop ends.
    Notify(t, WM_MENUSELECT, MAKELONG(0, 0xFFFF), 0);
    CloseFrom(t, 0);
    Notify(t, WM_EXITMENULOOP, t.popupCall ? TRUE : FALSE, 0);
    current = outer;
    SetOpenMenu("");
}

// Posts the choice to the owner.
void PostChoice(const Tracker& t) {
    HWND to =
        t.chosenSystem && t.chosenTarget && IsWindow(t.chosenTarget) ? t.chosenTarget : t.owner;
    if (t.chosen && IsWindow(to))
        PostMessageA(to, t.chosenSystem ? WM_SYSCOMMAND : WM_COMMAND, *t.chosen, 0);
}

bool Begin(Tracker& t, HMENU first) {
    Notify(t, WM_ENTERMENULOOP, t.popupCall ? TRUE : FALSE, 0);
    Notify(t, WM_INITMENU, reinterpret_cast<WPARAM>(first), 0);
    Revalidate(t);
    return !t.done && IsMenu(first);
}

// The system menu's items enabled as the window's state allows.
void UpdateSystemMenu(HWND w, HMENU menu) {
    const auto style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    const bool max = IsZoomed(w), min = IsIconic(w);
    const struct {
        UINT id;
        bool on;
    } rules[] = {
        {SC_RESTORE, max || min},
        {SC_MOVE, !max},
        {SC_SIZE, (style & WS_THICKFRAME) && !max && !min},
        {SC_MINIMIZE, (style & WS_MINIMIZEBOX) && !min},
        {SC_MAXIMIZE, (style & WS_MAXIMIZEBOX) && !max},
    };
    for (const auto& r : rules) EnableMenuItem(menu, r.id, r.on ? MF_ENABLED : MF_GRAYED);
}

void TrackSystemMenu(HWND w, bool keyboard) {
    HMENU menu = GetSystemMenu(w, FALSE);
    if (!menu) return;
    UpdateSystemMenu(w, menu);
    RECT wr;
    GetWindowRect(w, &wr);
    const FrameLayout f = LayOutWindowFrame(w, wr.right - wr.left, wr.bottom - wr.top);
    const RECT box = f.sysMenu.right > f.sysMenu.left ? f.sysMenu : f.caption;
    RECT anchor{wr.left + box.left, wr.top + box.top, wr.left + box.right, wr.top + box.bottom + 1};
    Tracker t(w);
    if (!Begin(t, menu)) return;
    if (OpenLevel(
            t, menu, 0, [&](SIZE s) { return BelowTitle(anchor, s); }, keyboard))
        Run(t);
    PostChoice(t);
}

void TrackBar(HWND w, const std::function<void(Tracker&)>& first) {
    HMENU bar = GetMenu(w);
    if (!bar || !IsMenu(bar) || CountOf(bar) == 0) return;
    Tracker t(w);
    t.bar = true;
    t.levels.push_back(Level{bar, nullptr, -1});
    if (!Begin(t, bar) || t.levels.empty()) return;
    first(t);
    Run(t);
    PostChoice(t);
}

HWND TopLevel(HWND w) {
    while (w && (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) &&
           !(GetWindowLongA(w, GWL_EXSTYLE) & kExMdiChild))
        w = GetParent(w);
    return w;
}

}  // namespace

bool InMenuLoop() {
    return current != nullptr;
}

void TrackFromMouse(HWND w, int hit, POINT at) {
    if (current) return;
    if (hit == HTSYSMENU) {
        TrackSystemMenu(w, false);
        return;
    }
    TrackBar(w, [&](Tracker& t) {
        MSG press{w, WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), 0, 0, at};
        OnMouse(t, press);
    });
}

void TrackFromKeys(HWND w, char key) {
    if (current) return;
    const bool mdiChild = (GetWindowLongA(w, GWL_EXSTYLE) & kExMdiChild) != 0;
    if (key == '-' && mdiChild) {
        TrackSystemMenu(w, true);
        return;
    }
    w = TopLevel(w);
    if (!w || mdiChild) {
        // Other keys of an MDI child belong to its frame's menus.
        HWND frame = mdiChild ? GetParent(GetParent(w)) : nullptr;
        if (frame) TrackFromKeys(frame, key);
        return;
    }
    const bool sysMenu = (GetWindowLongA(w, GWL_STYLE) & WS_SYSMENU) != 0;
    if (key == ' ' || (!GetMenu(w) && key == 0)) {
        if (sysMenu) TrackSystemMenu(w, true);
        return;
    }
    if (!GetMenu(w)) {
        MessageBeep(0);
        return;
    }
    TrackBar(w, [&](Tracker& t) {
        if (key == 0)
            SelectNext(t, 0, +1);
        else
            OnChar(t, key);
        if (key && t.levels.size() == 1 && !t.done) t.done = true;  // no title has that key
    });
}

}  // namespace plat::user

using namespace plat::user;

extern "C" {

BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS lptpm) {
    if (!IsMenu(hMenu)) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    if (!IsWindow(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (current) return FALSE;
    Tracker t(hWnd);
    t.popupCall = true;
    t.notify = !(uFlags & TPM_NONOTIFY);
    t.rightButton = (uFlags & TPM_RIGHTBUTTON) != 0;
    const RECT* exclude = lptpm && lptpm->cbSize == sizeof(TPMPARAMS) ? &lptpm->rcExclude : nullptr;
    if (Begin(t, hMenu) && OpenLevel(
                               t, hMenu, 0,
                               [&](SIZE s) {
                                   return AtPoint(POINT{x, y}, s, uFlags, exclude);
                               },
                               false))
        Run(t);
    if (uFlags & TPM_RETURNCMD) return t.chosen ? static_cast<BOOL>(*t.chosen) : 0;
    PostChoice(t);
    return t.chosen ? TRUE : FALSE;
}

BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
    return TrackPopupMenuEx(hMenu, uFlags, x, y, hWnd, nullptr);
}

BOOL WINAPI EndMenu(void) {
    if (current) PostMessageA(current->owner, WM_CANCELMODE, 0, 0);
    return TRUE;
}

}  // extern "C"
