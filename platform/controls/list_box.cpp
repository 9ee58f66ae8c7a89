// The list box: items with text, data and heights; single, multiple and
// extended selection; owner drawing; sorting; the mouse, the keyboard and
// type-ahead; the vertical bar; LB_DIR over FindFirstFileA.
#include "controls/list_box.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "plat/assert.h"
#include "plat/window_services.h"
#include "win/dialogs.h"
#include "win/draw.h"
#include "win/files.h"
#include "win/gdi_text.h"
#include "win/input.h"
#include "win/paint.h"
#include "win/scroll_bars.h"
#include "win/string_compare.h"
#include "win/system_colours.h"
#include "win/systime.h"
#include "win/volumes.h"

namespace plat::controls {
namespace {

constexpr int kMaxItemHeight = 255;   // pixels: the tallest item the owner may ask for
constexpr DWORD kTypeAheadMs = 1000;  // keys closer than this extend the typed prefix
constexpr int kDefaultTabDialogUnits = 32;

struct Item {
    std::string text;
    ULONG_PTR data = 0;
    bool selected = false;
    int height = 0;  // OWNERDRAWVARIABLE only
};

struct List : WindowState {
    HWND combo = nullptr;  // the combo box the list serves, if any
    DWORD style = 0;
    std::vector<Item> items;
    int caret = 0;     // the focus item (an index even when the list is empty)
    int anchor = -1;   // where a Shift range starts (EXTENDEDSEL)
    int current = -1;  // the selected item (single selection)
    int top = 0;
    int itemHeight = 16;
    int askedHeight = 0;   // the window's height as its creator or last sizer gave it
    int fittedHeight = 0;  // the height the list last cut itself to
    bool fitting = false;  // while the list cuts itself to whole items
    HFONT font = nullptr;
    std::vector<int> tabs;  // pixels
    bool focused = false;
    bool tracking = false;  // the mouse held down in the list
    std::string typed;
    DWORD typedAt = 0;

    int Count() const { return static_cast<int>(items.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    bool Multi() const { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    bool OwnerDraw() const { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    bool Variable() const { return (style & LBS_OWNERDRAWVARIABLE) != 0; }
    bool Strings() const { return !OwnerDraw() || (style & LBS_HASSTRINGS); }
    int HeightOf(int i) const { return Variable() && Valid(i) ? items[i].height : itemHeight; }
    bool Selected(int i) const { return Multi() ? items[i].selected : i == current; }
};

// Who measures, draws, compares and deletes items, and colours the list.
HWND Owner(const List& l) {
    return GetParent(l.combo ? l.combo : l.hwnd);
}

UINT Id(const List& l) {
    return static_cast<UINT>(GetWindowLongA(l.combo ? l.combo : l.hwnd, GWL_ID));
}

UINT CtlType(const List& l) {
    return l.combo ? ODT_COMBOBOX : ODT_LISTBOX;
}

HWND ItemWindow(const List& l) {
    return l.combo ? l.combo : l.hwnd;
}

void Notify(const List& l, int code) {
    const bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == LBN_ERRSPACE;
    if (!always && !(l.style & LBS_NOTIFY)) return;
    SendMessageA(l.combo ? l.combo : Owner(l), WM_COMMAND, MAKELONG(Id(l), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(l.hwnd));
}

int ClientHeight(const List& l) {
    RECT r;
    GetClientRect(l.hwnd, &r);
    return r.bottom - r.top;
}

// Items wholly visible from the top (at least one).
int PageSize(const List& l) {
    int h = ClientHeight(l), n = 0;
    for (int i = l.top; i < l.Count(); ++i) {
        h -= l.HeightOf(i);
        if (h < 0) break;
        ++n;
    }
    if (!l.Variable() && l.Count() <= l.top) n = ClientHeight(l) / std::max(l.itemHeight, 1);
    return std::max(n, 1);
}

void UpdateBar(List& l) {
    if (!(GetWindowLongA(l.hwnd, GWL_STYLE) & WS_VSCROLL) && !(l.style & WS_VSCROLL)) return;
    SCROLLINFO si{sizeof si,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(l.Count() - 1, 0),
                  static_cast<UINT>(PageSize(l)),
                  l.top,
                  0};
    if (l.style & LBS_DISABLENOSCROLL) si.fMask |= SIF_DISABLENOSCROLL;
    SetScrollInfo(l.hwnd, SB_VERT, &si, TRUE);
}

// The highest top index that still fills the list.
int MaxTop(const List& l) {
    int h = ClientHeight(l), i = l.Count();
    while (i > 0 && h - l.HeightOf(i - 1) >= 0) h -= l.HeightOf(--i);
    return std::min(i, std::max(l.Count() - 1, 0));
}

void SetTop(List& l, int top) {
    top = std::clamp(top, 0, MaxTop(l));
    if (top == l.top) return;
    l.top = top;
    InvalidateRect(l.hwnd, nullptr, TRUE);
    UpdateBar(l);
}

void ShowItem(List& l, int i) {
    if (!l.Valid(i)) return;
    if (i < l.top) {
        SetTop(l, i);
        return;
    }
    int bottom = 0;
    for (int k = l.top; k <= i; ++k) bottom += l.HeightOf(k);
    int top = l.top;
    while (bottom > ClientHeight(l) && top < i) bottom -= l.HeightOf(top++);
    SetTop(l, top);
}

// The rectangle of item i in client coordinates (above or below the client
// area when scrolled out).
RECT ItemRect(const List& l, int i) {
    RECT c;
    GetClientRect(l.hwnd, &c);
    int y = 0;
    if (i >= l.top)
        for (int k = l.top; k < i; ++k) y += l.HeightOf(k);
    else
        for (int k = i; k < l.top; ++k) y -= l.HeightOf(k);
    return RECT{0, y, c.right, y + l.HeightOf(i)};
}

// The item at a client point; `outside` when the point lies beyond the
// items (the nearest item is given).
int ItemAt(const List& l, POINT p, bool* outside) {
    RECT c;
    GetClientRect(l.hwnd, &c);
    *outside = p.x < 0 || p.x >= c.right || p.y < 0 || p.y >= c.bottom;
    if (l.Count() == 0) {
        *outside = true;
        return 0;
    }
    if (p.y < 0) return std::max(l.top - 1, 0);
    int y = 0;
    for (int i = l.top; i < l.Count(); ++i) {
        y += l.HeightOf(i);
        if (p.y < y) return i;
    }
    *outside = true;
    return l.Count() - 1;
}

void Invalidate(List& l, int i) {
    if (!l.Valid(i) && !(i == 0 && l.Count() == 0)) return;
    RECT r = ItemRect(l, i);
    InvalidateRect(l.hwnd, &r, TRUE);
}

HFONT SelectListFont(const List& l, HDC dc) {
    return static_cast<HFONT>(
        SelectObject(dc, l.font ? static_cast<HGDIOBJ>(l.font) : GetStockObject(SYSTEM_FONT)));
}

TEXTMETRICA Metrics(const List& l) {
    HDC dc = GetDC(l.hwnd);
    HFONT old = SelectListFont(l, dc);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(l.hwnd, dc);
    return tm;
}

int FontHeight(const List& l) {
    return std::max<int>(Metrics(l).tmHeight, 1);
}

int AverageCharWidth(const List& l) {
    return std::max<int>(Metrics(l).tmAveCharWidth, 1);
}

// The owner's answer for an item's height, kept within 1 ... 255: a zero
// or an oversized answer would make the list's geometry degenerate.
int Measure(const List& l, int i, ULONG_PTR data) {
    MEASUREITEMSTRUCT mis{
        CtlType(l), Id(l), static_cast<UINT>(i), 0, static_cast<UINT>(FontHeight(l)), data};
    RECT c;
    GetClientRect(l.hwnd, &c);
    mis.itemWidth = static_cast<UINT>(c.right);
    SendMessageA(Owner(l), WM_MEASUREITEM, Id(l), reinterpret_cast<LPARAM>(&mis));
    return std::clamp<int>(static_cast<int>(std::min<UINT>(mis.itemHeight, 0x7FFFFFFF)), 1,
                           kMaxItemHeight);
}

void DeleteNotice(const List& l, int i) {
    QX_ASSERT(l.Valid(i));
    if (!l.OwnerDraw()) return;
    DELETEITEMSTRUCT dis{CtlType(l), Id(l), static_cast<UINT>(i), ItemWindow(l), l.items[i].data};
    SendMessageA(Owner(l), WM_DELETEITEM, Id(l), reinterpret_cast<LPARAM>(&dis));
}

// Where a sorted list takes a new item: after every item not greater.
int SortedPlace(const List& l, const Item& item) {
    int lo = 0, hi = l.Count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        int order;
        if (l.Strings()) {
            order = lstrcmpiA(l.items[mid].text.c_str(), item.text.c_str());
        } else {
            COMPAREITEMSTRUCT cis{CtlType(l),        Id(l),
                                  ItemWindow(l),     static_cast<UINT>(mid),
                                  l.items[mid].data, static_cast<UINT>(-1),
                                  item.data,         0};
            order = static_cast<int>(
                SendMessageA(Owner(l), WM_COMPAREITEM, Id(l), reinterpret_cast<LPARAM>(&cis)));
        }
        if (order <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

LRESULT Insert(List& l, int at, LPARAM lp, bool sorted) {
    Item item;
    if (l.Strings())
        item.text = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    else
        item.data = static_cast<ULONG_PTR>(lp);
    if (sorted && (l.style & LBS_SORT))
        at = SortedPlace(l, item);
    else if (at < 0 || at > l.Count())
        at = at == -1 ? l.Count() : -1;
    if (at < 0) return LB_ERR;
    if (l.Variable()) item.height = Measure(l, at, item.data);
    l.items.insert(l.items.begin() + at, std::move(item));
    if (!l.Multi() && l.current >= at) ++l.current;
    if (l.caret >= at && l.Count() > 1) ++l.caret;
    if (l.anchor >= at) ++l.anchor;
    InvalidateRect(l.hwnd, nullptr, TRUE);
    UpdateBar(l);
    return at;
}

LRESULT Delete(List& l, int i) {
    if (!l.Valid(i)) return LB_ERR;
    DeleteNotice(l, i);
    l.items.erase(l.items.begin() + i);
    if (l.current == i) l.current = -1;
    if (l.current > i) --l.current;
    if (l.caret > i || l.caret >= l.Count()) l.caret = std::max(l.caret - 1, 0);
    if (l.anchor >= l.Count()) l.anchor = -1;
    l.top = std::min(l.top, MaxTop(l));
    InvalidateRect(l.hwnd, nullptr, TRUE);
    UpdateBar(l);
    return l.Count();
}

void Reset(List& l) {
    for (int i = 0; i < l.Count(); ++i) DeleteNotice(l, i);
    l.items.clear();
    l.current = l.anchor = -1;
    l.caret = l.top = 0;
    InvalidateRect(l.hwnd, nullptr, TRUE);
    UpdateBar(l);
}

bool Matches(const List& l, int i, LPARAM lp, bool exact) {
    if (!l.Strings()) return l.items[i].data == static_cast<ULONG_PTR>(lp);
    const std::string want = lp ? reinterpret_cast<LPCSTR>(lp) : "";
    const std::string& text = l.items[i].text;
    if (exact) return lstrcmpiA(text.c_str(), want.c_str()) == 0;
    if (text.size() < want.size()) return false;
    return lstrcmpiA(text.substr(0, want.size()).c_str(), want.c_str()) == 0;
}

// The first match after `start` (-1: from the first item), wrapping round
// to it.
int Find(const List& l, int start, LPARAM lp, bool exact) {
    const int n = l.Count();
    if (n == 0) return LB_ERR;
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        const int i = (start + k) % n;
        if (Matches(l, i, lp, exact)) return i;
    }
    return LB_ERR;
}

void SetCaret(List& l, int i) {
    if (i == l.caret) return;
    Invalidate(l, l.caret);
    l.caret = i;
    Invalidate(l, l.caret);
}

// Single selection; true when it changed.
bool Choose(List& l, int i) {
    if (l.style & LBS_NOSEL) return false;
    if (l.current == i) return false;
    Invalidate(l, l.current);
    l.current = i;
    Invalidate(l, i);
    return true;
}

bool Mark(List& l, int i, bool on) {
    if (!l.Valid(i) || l.items[i].selected == on || (l.style & LBS_NOSEL)) return false;
    l.items[i].selected = on;
    Invalidate(l, i);
    return true;
}

// Multiple selection: exactly the items first ... last (either order) when
// `only`, else adds them.
bool MarkRange(List& l, int first, int last, bool on, bool only) {
    if (first > last) std::swap(first, last);
    bool changed = false;
    for (int i = 0; i < l.Count(); ++i) {
        const bool inside = i >= first && i <= last;
        if (inside)
            changed |= Mark(l, i, on);
        else if (only)
            changed |= Mark(l, i, false);
    }
    return changed;
}

// The caret moves to `to` by the keyboard or the mouse with the modifier
// keys: the selection follows as the style says.
void MoveTo(List& l, int to, bool shift, bool ctrl, bool byMouse) {
    if (!l.Valid(to)) return;
    bool changed = false;
    if (l.style & LBS_EXTENDEDSEL) {
        if (shift && l.anchor >= 0) {
            changed = MarkRange(l, l.anchor, to, true, !ctrl);
        } else if (ctrl && byMouse) {
            changed = Mark(l, to, !l.items[to].selected);
            l.anchor = to;
        } else if (!ctrl) {
            changed = MarkRange(l, to, to, true, true);
            l.anchor = to;
        }
    } else if (l.style & LBS_MULTIPLESEL) {
        if (byMouse) changed = Mark(l, to, !l.items[to].selected);
    } else {
        changed = Choose(l, to);
    }
    SetCaret(l, to);
    ShowItem(l, to);
    if (changed) Notify(l, LBN_SELCHANGE);
}

void Paint(List& l) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(l.hwnd, &ps);
    RECT c;
    GetClientRect(l.hwnd, &c);
    HFONT old = SelectListFont(l, dc);
    auto brush = reinterpret_cast<HBRUSH>(SendMessageA(Owner(l), WM_CTLCOLORLISTBOX,
                                                       reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(l.hwnd)));
    if (!brush) {
        brush = GetSysColorBrush(COLOR_WINDOW);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    }
    const bool enabled = IsWindowEnabled(l.hwnd) != FALSE;
    int y = 0;
    for (int i = l.top; i < l.Count() && y < c.bottom; ++i) {
        const RECT r{0, y, c.right, y + l.HeightOf(i)};
        y = r.bottom;
        const bool selected = l.Selected(i);
        const bool focus = l.focused && i == l.caret;
        if (l.OwnerDraw()) {
            DRAWITEMSTRUCT dis{CtlType(l),
                               Id(l),
                               static_cast<UINT>(i),
                               ODA_DRAWENTIRE,
                               (selected ? ODS_SELECTED : 0u) | (focus ? ODS_FOCUS : 0u) |
                                   (enabled ? 0u : ODS_DISABLED),
                               ItemWindow(l),
                               dc,
                               r,
                               l.items[i].data};
            SendMessageA(Owner(l), WM_DRAWITEM, Id(l), reinterpret_cast<LPARAM>(&dis));
            continue;
        }
        const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
        if (selected) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        } else {
            FillRect(dc, &r, brush);
            if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        SetBkMode(dc, TRANSPARENT);
        const std::string& s = l.items[i].text;
        if (l.style & LBS_USETABSTOPS)
            TabbedTextOutA(dc, 1, r.top, s.c_str(), static_cast<int>(s.size()),
                           static_cast<int>(l.tabs.size()),
                           l.tabs.empty() ? nullptr : l.tabs.data(), 0);
        else
            TextOutA(dc, 1, r.top, s.c_str(), static_cast<int>(s.size()));
        SetTextColor(dc, text);
        SetBkColor(dc, back);
        if (focus) DrawFocusRect(dc, &r);
    }
    if (y < c.bottom) {
        RECT rest{0, y, c.right, c.bottom};
        FillRect(dc, &rest, brush);
    }
    // An empty list with the focus shows it on where the first item goes.
    if (l.focused && l.Count() == 0 && !l.OwnerDraw()) {
        RECT r{0, 0, c.right, l.itemHeight};
        DrawFocusRect(dc, &r);
    }
    SelectObject(dc, old);
    EndPaint(l.hwnd, &ps);
}

void Scroll(List& l, int code, int thumb) {
    switch (code) {
        case SB_LINEUP:
            SetTop(l, l.top - 1);
            break;
        case SB_LINEDOWN:
            SetTop(l, l.top + 1);
            break;
        case SB_PAGEUP:
            SetTop(l, l.top - PageSize(l));
            break;
        case SB_PAGEDOWN:
            SetTop(l, l.top + PageSize(l));
            break;
        case SB_TOP:
            SetTop(l, 0);
            break;
        case SB_BOTTOM:
            SetTop(l, l.Count());
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            SetTop(l, thumb);
            break;
        default:
            break;
    }
}

// A combo box's list shown as its own window.
bool DroppedDown(const List& l) {
    return (GetWindowLongA(l.hwnd, GWL_STYLE) & WS_POPUP) && IsWindowVisible(l.hwnd);
}

bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

void Key(List& l, int vk) {
    if (l.style & LBS_WANTKEYBOARDINPUT) {
        const LRESULT r = SendMessageA(Owner(l), WM_VKEYTOITEM,
                                       MAKELONG(static_cast<WORD>(vk), static_cast<WORD>(l.caret)),
                                       reinterpret_cast<LPARAM>(l.hwnd));
        if (r == -2) return;
        if (r >= 0) {
            MoveTo(l, static_cast<int>(r), false, false, false);
            return;
        }
    }
    const int page = PageSize(l);
    int to;
    switch (vk) {
        case VK_UP:
            to = l.caret - 1;
            break;
        case VK_DOWN:
            to = l.caret + 1;
            break;
        case VK_PRIOR:
            to = l.caret - (page - 1);
            break;
        case VK_NEXT:
            to = l.caret + (page - 1);
            break;
        case VK_HOME:
            to = 0;
            break;
        case VK_END:
            to = l.Count() - 1;
            break;
        case VK_SPACE:
            if ((l.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) && l.Valid(l.caret)) {
                if (Mark(l, l.caret, !l.items[l.caret].selected)) Notify(l, LBN_SELCHANGE);
                l.anchor = l.caret;
            }
            return;
        default:
            return;
    }
    if (l.Count() == 0) return;
    MoveTo(l, std::clamp(to, 0, l.Count() - 1), Down(VK_SHIFT), Down(VK_CONTROL), false);
}

// Type-ahead: keys in quick succession spell a prefix; the search starts
// at the caret for a longer prefix, after it for a new one.
void Char(List& l, char c) {
    if ((l.style & LBS_WANTKEYBOARDINPUT) && !l.Strings()) {
        const LRESULT r = SendMessageA(Owner(l), WM_CHARTOITEM,
                                       MAKELONG(static_cast<BYTE>(c), static_cast<WORD>(l.caret)),
                                       reinterpret_cast<LPARAM>(l.hwnd));
        if (r >= 0) MoveTo(l, static_cast<int>(r), false, false, false);
        return;
    }
    if (static_cast<BYTE>(c) < ' ' || !l.Strings()) return;
    const DWORD now = GetTickCount();
    const bool more = !l.typed.empty() && now - l.typedAt < kTypeAheadMs;
    l.typed = more ? l.typed + c : std::string(1, c);
    l.typedAt = now;
    const int found =
        Find(l, more ? l.caret - 1 : l.caret, reinterpret_cast<LPARAM>(l.typed.c_str()), false);
    if (found != LB_ERR) MoveTo(l, found, false, false, false);
}

LRESULT Dir(List& l, UINT attrs, LPCSTR pattern) {
    if (!pattern) return LB_ERR;
    LRESULT last = LB_ERR;
    const UINT kinds =
        attrs & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_DIRECTORY | DDL_ARCHIVE);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(pattern, &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = fd.cFileName;
            if (name == ".") continue;
            const bool folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            const DWORD special =
                fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
            if (folder && !(attrs & DDL_DIRECTORY)) continue;
            // Hidden and system entries need their flag; DDL_EXCLUSIVE lists
            // only entries with one of the given attributes.
            if ((special & FILE_ATTRIBUTE_HIDDEN) && !(attrs & DDL_HIDDEN)) continue;
            if ((special & FILE_ATTRIBUTE_SYSTEM) && !(attrs & DDL_SYSTEM)) continue;
            if ((attrs & DDL_EXCLUSIVE) && !(fd.dwFileAttributes & kinds)) continue;
            const std::string text = folder ? "[" + name + "]" : name;
            last = Insert(l, -1, reinterpret_cast<LPARAM>(text.c_str()), true);
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    if (attrs & DDL_DRIVES) {
        const DWORD drives = GetLogicalDrives();
        for (int d = 0; d < 26; ++d)
            if (drives & (1u << d)) {
                const std::string text = std::string("[-") + static_cast<char>('a' + d) + "-]";
                last = Insert(l, -1, reinterpret_cast<LPARAM>(text.c_str()), true);
            }
    }
    return last;
}

// Cuts the height its creator asked for down to whole items of the
// current item height (again after a font changes that height).
void FitIntegralHeight(List& l) {
    if ((l.style & LBS_NOINTEGRALHEIGHT) || l.Variable()) return;
    RECT c, w;
    GetClientRect(l.hwnd, &c);
    GetWindowRect(l.hwnd, &w);
    const int frame = (w.bottom - w.top) - c.bottom;
    const int asked = l.askedHeight - frame;  // the client height asked for
    int height = l.askedHeight;
    if (asked >= l.itemHeight) height -= asked % l.itemHeight;
    l.fittedHeight = height;
    if (height == w.bottom - w.top) return;
    l.fitting = true;
    SetWindowPos(l.hwnd, nullptr, 0, 0, w.right - w.left, height,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    l.fitting = false;
}

// The list's state from its style (the owner-drawn and selection styles
// that exclude each other sorted out), its item height and default tabs.
LRESULT Create(List& l, HWND combo) {
    l.combo = combo;
    l.style = static_cast<DWORD>(GetWindowLongA(l.hwnd, GWL_STYLE));
    if (l.style & LBS_OWNERDRAWVARIABLE) l.style &= ~LBS_OWNERDRAWFIXED;
    if (l.style & LBS_EXTENDEDSEL) l.style &= ~LBS_MULTIPLESEL;
    l.itemHeight = FontHeight(l);
    if (l.style & LBS_OWNERDRAWFIXED) l.itemHeight = Measure(l, 0, 0);
    const int unit = AverageCharWidth(l);
    for (int k = 1; k <= 32; ++k) l.tabs.push_back(k * kDefaultTabDialogUnits * unit / 4);
    RECT w;
    GetWindowRect(l.hwnd, &w);
    l.askedHeight = w.bottom - w.top;
    FitIntegralHeight(l);
    UpdateBar(l);
    return 0;
}

int IndexOf(WPARAM wp) {
    return static_cast<int>(static_cast<INT_PTR>(wp));
}

POINT PointOf(LPARAM lp) {
    return POINT{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
}

// WM_CREATE: a list of its own (a combo box's list is made by the combo
// box's procedure for its lists, CreateComboList).
LRESULT OnCreate(List& l, WPARAM, LPARAM) {
    return Create(l, nullptr);
}

// WM_PAINT: the items from the top index down, owner-drawn ones by
// WM_DRAWITEM, the rest filled with the list's colour.
LRESULT OnPaint(List& l, WPARAM, LPARAM) {
    Paint(l);
    return 0;
}

// WM_ERASEBKGND: nothing to erase, as the paint fills every row.
LRESULT OnEraseBkgnd(List&, WPARAM, LPARAM) {
    return 1;
}

// WM_SIZE: the vertical bar follows the items that fit; a size given from
// outside is the height asked for from now on, cut to whole items.
LRESULT OnSize(List& l, WPARAM, LPARAM) {
    RECT w;
    GetWindowRect(l.hwnd, &w);
    if (!l.fitting && l.askedHeight && w.bottom - w.top != l.fittedHeight) {
        l.askedHeight = w.bottom - w.top;  // after WM_CREATE, from outside
        FitIntegralHeight(l);
    }
    UpdateBar(l);
    return 0;
}

// WM_SETFONT: the items are drawn in the font (NULL: the system font), a
// list that draws its own items taking its height.
LRESULT OnSetFont(List& l, WPARAM wp, LPARAM lp) {
    l.font = reinterpret_cast<HFONT>(wp);
    if (!l.OwnerDraw()) {
        l.itemHeight = FontHeight(l);
        FitIntegralHeight(l);
    }
    if (LOWORD(lp)) InvalidateRect(l.hwnd, nullptr, TRUE);
    return 0;
}

// WM_GETFONT: the font set, NULL for the system font.
LRESULT OnGetFont(List& l, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(l.font);
}

// WM_GETDLGCODE: the list takes the arrows and characters.
LRESULT OnGetDlgCode(List&, WPARAM, LPARAM) {
    return DLGC_WANTARROWS | DLGC_WANTCHARS;
}

// WM_SETFOCUS: the caret item shows the focus, LBN_SETFOCUS.
LRESULT OnSetFocus(List& l, WPARAM, LPARAM) {
    l.focused = true;
    Invalidate(l, l.caret);
    Notify(l, LBN_SETFOCUS);
    return 0;
}

// WM_KILLFOCUS: the focus rectangle goes, LBN_KILLFOCUS.
LRESULT OnKillFocus(List& l, WPARAM, LPARAM) {
    l.focused = false;
    Invalidate(l, l.caret);
    Notify(l, LBN_KILLFOCUS);
    return 0;
}

// WM_ENABLE: the list is drawn anew, greyed or not.
LRESULT OnEnable(List& l, WPARAM, LPARAM) {
    InvalidateRect(l.hwnd, nullptr, TRUE);
    return 0;
}

// WM_VSCROLL: the bar scrolls the list by items, pages or to the thumb.
LRESULT OnVScroll(List& l, WPARAM wp, LPARAM) {
    Scroll(l, LOWORD(wp), static_cast<SHORT>(HIWORD(wp)));
    return 0;
}

// WM_MOUSEWHEEL: three items a notch.
LRESULT OnMouseWheel(List& l, WPARAM wp, LPARAM) {
    SetTop(l, l.top - static_cast<SHORT>(HIWORD(wp)) / 120 * 3);
    return 0;
}

// WM_LBUTTONDOWN: a press on an item takes the focus (not in a combo box's
// list) and the capture and selects as the style and the Shift and Ctrl
// keys say; a press outside an open combo list closes it, cancelled.
LRESULT OnLButtonDown(List& l, WPARAM wp, LPARAM lp) {
    if (!l.combo && GetFocus() != l.hwnd) SetFocus(l.hwnd);
    bool outside;
    const POINT p = PointOf(lp);
    const int i = ItemAt(l, p, &outside);
    if (l.combo && DroppedDown(l) && outside) {
        CloseComboList(l.combo, false);
        return 0;
    }
    if ((outside && p.y >= 0) || !l.Valid(i)) return 0;
    if (!(l.style & LBS_EXTENDEDSEL) || !(wp & MK_SHIFT)) l.anchor = i;
    MoveTo(l, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
    if (!IsWindow(l.hwnd)) return 0;  // the owner destroyed it on LBN_SELCHANGE
    l.tracking = true;
    SetCapture(l.hwnd);
    return 0;
}

// WM_MOUSEMOVE: a held button drags the caret, extending an extended
// selection or moving a single one (not in a multiple-selection list).
LRESULT OnMouseMove(List& l, WPARAM wp, LPARAM lp) {
    if (!l.tracking || (l.style & LBS_MULTIPLESEL)) return 0;
    bool outside;
    const int i = ItemAt(l, PointOf(lp), &outside);
    if (!l.Valid(i) || i == l.caret) return 0;
    if (!(l.style & LBS_EXTENDEDSEL)) {
        MoveTo(l, i, false, false, false);
        return 0;
    }
    if (MarkRange(l, l.anchor, i, true, !(wp & MK_CONTROL))) Notify(l, LBN_SELCHANGE);
    if (!IsWindow(l.hwnd)) return 0;
    SetCaret(l, i);
    ShowItem(l, i);
    return 0;
}

// WM_LBUTTONUP: the drag ends and the capture goes; in an open combo list
// a release on an item accepts it.
LRESULT OnLButtonUp(List& l, WPARAM, LPARAM lp) {
    if (!l.tracking) return 0;
    l.tracking = false;
    if (l.combo && DroppedDown(l)) {
        bool outside;
        ItemAt(l, PointOf(lp), &outside);
        if (!outside) CloseComboList(l.combo, true);
        return 0;
    }
    if (GetCapture() == l.hwnd) ReleaseCapture();
    return 0;
}

// WM_CAPTURECHANGED: the drag ends; an open combo list losing the capture
// closes, cancelled.
LRESULT OnCaptureChanged(List& l, WPARAM, LPARAM) {
    l.tracking = false;
    if (l.combo && DroppedDown(l)) CloseComboList(l.combo, false);
    return 0;
}

// WM_LBUTTONDBLCLK: a double click on an item tells the owner LBN_DBLCLK.
LRESULT OnLButtonDblClk(List& l, WPARAM, LPARAM lp) {
    bool outside;
    const int i = ItemAt(l, PointOf(lp), &outside);
    if (!outside && l.Valid(i)) Notify(l, LBN_DBLCLK);
    return 0;
}

// WM_KEYDOWN: the arrows, Page Up and Down, Home and End move the caret
// (the selection following as the style says), Space toggles an item of a
// multiple selection; LBS_WANTKEYBOARDINPUT asks the owner first
// (WM_VKEYTOITEM).
LRESULT OnKeyDown(List& l, WPARAM wp, LPARAM) {
    Key(l, static_cast<int>(wp));
    return 0;
}

// WM_CHAR: characters typed in quick succession find the next item they
// begin (WM_CHARTOITEM asks the owner of a list without strings).
LRESULT OnChar(List& l, WPARAM wp, LPARAM) {
    Char(l, static_cast<char>(wp));
    return 0;
}

// WM_DESTROY: the owner hears WM_DELETEITEM for each item of an owner-drawn
// list.
LRESULT OnDestroy(List& l, WPARAM, LPARAM) {
    for (int i = 0; i < l.Count(); ++i) DeleteNotice(l, i);
    l.items.clear();
    return 0;
}

// LB_ADDSTRING: the item at the end, or in its sorted place with LBS_SORT;
// its index.
LRESULT OnAddString(List& l, WPARAM, LPARAM lp) {
    return Insert(l, -1, lp, true);
}

// LB_INSERTSTRING: the item at an index (-1: the end), never sorted.
LRESULT OnInsertString(List& l, WPARAM wp, LPARAM lp) {
    return Insert(l, IndexOf(wp), lp, false);
}

// LB_DELETESTRING: the item goes (WM_DELETEITEM when owner-drawn); the
// items left.
LRESULT OnDeleteString(List& l, WPARAM wp, LPARAM) {
    return Delete(l, IndexOf(wp));
}

// LB_RESETCONTENT: every item goes.
LRESULT OnResetContent(List& l, WPARAM, LPARAM) {
    Reset(l);
    return 0;
}

// LB_GETCOUNT: the items.
LRESULT OnGetCount(List& l, WPARAM, LPARAM) {
    return l.Count();
}

// LB_GETTEXTLEN: an item's text length (the data's size without strings).
LRESULT OnGetTextLen(List& l, WPARAM wp, LPARAM) {
    const int index = IndexOf(wp);
    if (!l.Valid(index)) return LB_ERR;
    return l.Strings() ? static_cast<LRESULT>(l.items[index].text.size())
                       : static_cast<LRESULT>(sizeof(ULONG_PTR));
}

// LB_GETTEXT: an item's text, zero-terminated, into the buffer (its data
// without strings).
LRESULT OnGetText(List& l, WPARAM wp, LPARAM lp) {
    const int index = IndexOf(wp);
    if (!l.Valid(index) || !lp) return LB_ERR;
    if (!l.Strings()) {
        std::memcpy(reinterpret_cast<void*>(lp), &l.items[index].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    const std::string& s = l.items[index].text;
    std::memcpy(reinterpret_cast<char*>(lp), s.c_str(), s.size() + 1);
    return static_cast<LRESULT>(s.size());
}

// LB_SETCURSEL: a single-selection list selects the item (-1: none) and
// shows it.
LRESULT OnSetCurSel(List& l, WPARAM wp, LPARAM) {
    const int index = IndexOf(wp);
    if (l.Multi() || index < -1 || index >= l.Count()) return LB_ERR;
    Choose(l, index);
    if (index >= 0) {
        SetCaret(l, index);
        ShowItem(l, index);
    }
    return index;
}

// LB_GETCURSEL: the selected item (a multiple-selection list: the caret).
LRESULT OnGetCurSel(List& l, WPARAM, LPARAM) {
    if (l.Multi()) return l.Count() ? l.caret : LB_ERR;
    return l.current;
}

// LB_SETSEL: a multiple-selection list selects or clears an item (-1:
// every item).
LRESULT OnSetSel(List& l, WPARAM wp, LPARAM lp) {
    const int at = static_cast<int>(lp);
    if (!l.Multi() || at < -1 || at >= l.Count()) return LB_ERR;
    if (at == -1)
        MarkRange(l, 0, l.Count() - 1, wp != 0, false);
    else
        Mark(l, at, wp != 0);
    return 0;
}

// LB_GETSEL: whether an item is selected.
LRESULT OnGetSel(List& l, WPARAM wp, LPARAM) {
    const int index = IndexOf(wp);
    if (!l.Valid(index)) return LB_ERR;
    return l.Selected(index) ? 1 : 0;
}

// LB_GETSELCOUNT: the items a multiple-selection list has selected.
LRESULT OnGetSelCount(List& l, WPARAM, LPARAM) {
    if (!l.Multi()) return LB_ERR;
    return std::count_if(l.items.begin(), l.items.end(), [](const Item& i) { return i.selected; });
}

// LB_GETSELITEMS: the selected items' indexes, as many as the buffer
// holds.
LRESULT OnGetSelItems(List& l, WPARAM wp, LPARAM lp) {
    if (!l.Multi() || !lp) return LB_ERR;
    auto* out = reinterpret_cast<int*>(lp);
    const int room = IndexOf(wp);
    int n = 0;
    for (int i = 0; i < l.Count() && n < room; ++i)
        if (l.items[i].selected) out[n++] = i;
    return n;
}

// LB_SELITEMRANGE: a multiple-selection list selects or clears a range.
LRESULT OnSelItemRange(List& l, WPARAM wp, LPARAM lp) {
    if (!l.Multi()) return LB_ERR;
    MarkRange(l, LOWORD(lp), std::min<int>(HIWORD(lp), l.Count() - 1), wp != 0, false);
    return 0;
}

// LB_SETCARETINDEX: the focus item, scrolled into view unless lParam says
// a partly shown item will do.
LRESULT OnSetCaretIndex(List& l, WPARAM wp, LPARAM lp) {
    const int index = IndexOf(wp);
    if (!l.Valid(index)) return LB_ERR;
    SetCaret(l, index);
    if (!LOWORD(lp)) ShowItem(l, index);
    return 0;
}

// LB_GETCARETINDEX: the focus item.
LRESULT OnGetCaretIndex(List& l, WPARAM, LPARAM) {
    return l.caret;
}

// LB_SETANCHORINDEX: where the next Shift range starts.
LRESULT OnSetAnchorIndex(List& l, WPARAM wp, LPARAM) {
    const int index = IndexOf(wp);
    if (!l.Valid(index)) return LB_ERR;
    l.anchor = index;
    return 0;
}

// LB_GETANCHORINDEX: where the next Shift range starts.
LRESULT OnGetAnchorIndex(List& l, WPARAM, LPARAM) {
    return l.anchor;
}

// LB_FINDSTRING: the first item after an index whose text begins with the
// string (case ignored), wrapping round.
LRESULT OnFindString(List& l, WPARAM wp, LPARAM lp) {
    return Find(l, IndexOf(wp), lp, false);
}

// LB_FINDSTRINGEXACT: the same for the whole text.
LRESULT OnFindStringExact(List& l, WPARAM wp, LPARAM lp) {
    return Find(l, IndexOf(wp), lp, true);
}

// LB_SELECTSTRING: a single-selection list selects the item
// LB_FINDSTRING finds.
LRESULT OnSelectString(List& l, WPARAM wp, LPARAM lp) {
    if (l.Multi()) return LB_ERR;
    const int found = Find(l, IndexOf(wp), lp, false);
    if (found == LB_ERR) return LB_ERR;
    Choose(l, found);
    SetCaret(l, found);
    ShowItem(l, found);
    return found;
}

// LB_SETITEMDATA: the value kept with an item.
LRESULT OnSetItemData(List& l, WPARAM wp, LPARAM lp) {
    const int index = IndexOf(wp);
    if (!l.Valid(index)) return LB_ERR;
    l.items[index].data = static_cast<ULONG_PTR>(lp);
    return 0;
}

// LB_GETITEMDATA: the value kept with an item.
LRESULT OnGetItemData(List& l, WPARAM wp, LPARAM) {
    const int index = IndexOf(wp);
    if (!l.Valid(index)) return LB_ERR;
    return static_cast<LRESULT>(l.items[index].data);
}

// LB_SETTOPINDEX: the item shown first (as far as the list can scroll).
LRESULT OnSetTopIndex(List& l, WPARAM wp, LPARAM) {
    const int index = IndexOf(wp);
    if (!l.Valid(index) && !(index == 0 && l.Count() == 0)) return LB_ERR;
    SetTop(l, index);
    return 0;
}

// LB_GETTOPINDEX: the item shown first.
LRESULT OnGetTopIndex(List& l, WPARAM, LPARAM) {
    return l.top;
}

// LB_GETITEMHEIGHT: the items' height (an item's in an
// LBS_OWNERDRAWVARIABLE list).
LRESULT OnGetItemHeight(List& l, WPARAM wp, LPARAM) {
    const int index = IndexOf(wp);
    if (l.Variable() && !l.Valid(index)) return LB_ERR;
    return l.HeightOf(index);
}

// LB_SETITEMHEIGHT: the items' height, 1 to 255 (an item's in an
// LBS_OWNERDRAWVARIABLE list).
LRESULT OnSetItemHeight(List& l, WPARAM wp, LPARAM lp) {
    const int index = IndexOf(wp);
    const int h = LOWORD(lp);
    if (h <= 0 || h > kMaxItemHeight) return LB_ERR;
    if (l.Variable()) {
        if (!l.Valid(index)) return LB_ERR;
        l.items[index].height = h;
    } else {
        l.itemHeight = h;
    }
    InvalidateRect(l.hwnd, nullptr, TRUE);
    UpdateBar(l);
    return 0;
}

// LB_GETITEMRECT: an item's rectangle in client coordinates.
LRESULT OnGetItemRect(List& l, WPARAM wp, LPARAM lp) {
    const int index = IndexOf(wp);
    if (!lp || (!l.Valid(index) && !(index == 0 && l.Count() == 0))) return LB_ERR;
    *reinterpret_cast<RECT*>(lp) = ItemRect(l, index);
    return 1;
}

// LB_ITEMFROMPOINT: the item nearest a client point, the high word 1 when
// the point lies outside the items.
LRESULT OnItemFromPoint(List& l, WPARAM, LPARAM lp) {
    bool outside;
    const int i = ItemAt(l, PointOf(lp), &outside);
    return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
}

// LB_SETTABSTOPS: tab stops in dialog units (none: every 32; one: every
// that many).
LRESULT OnSetTabStops(List& l, WPARAM wp, LPARAM lp) {
    const int unit = AverageCharWidth(l);
    l.tabs.clear();
    const auto* given = reinterpret_cast<const int*>(lp);
    if (wp == 1 && given) {
        for (int k = 1; k <= 32; ++k) l.tabs.push_back(k * given[0] * unit / 4);
    } else if (wp > 1 && given) {
        for (WPARAM k = 0; k < wp; ++k) l.tabs.push_back(given[k] * unit / 4);
    } else {
        for (int k = 1; k <= 32; ++k) l.tabs.push_back(k * kDefaultTabDialogUnits * unit / 4);
    }
    InvalidateRect(l.hwnd, nullptr, TRUE);
    return TRUE;
}

// LB_DIR: the files matching a pattern with the attributes asked for,
// folders as [name], drives as [-x-]; the last index added.
LRESULT OnDir(List& l, WPARAM wp, LPARAM lp) {
    return Dir(l, static_cast<UINT>(wp), reinterpret_cast<LPCSTR>(lp));
}

constexpr Route<List> kRoutes[] = {
    {WM_CREATE, OnCreate},
    {WM_NCDESTROY, OnNcDestroy<List>},
    {WM_PAINT, OnPaint},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_SIZE, OnSize},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_ENABLE, OnEnable},
    {WM_VSCROLL, OnVScroll},
    {WM_MOUSEWHEEL, OnMouseWheel},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_LBUTTONDBLCLK, OnLButtonDblClk},
    {WM_KEYDOWN, OnKeyDown},
    {WM_CHAR, OnChar},
    {WM_DESTROY, OnDestroy},
    {LB_ADDSTRING, OnAddString},
    {LB_INSERTSTRING, OnInsertString},
    {LB_DELETESTRING, OnDeleteString},
    {LB_RESETCONTENT, OnResetContent},
    {LB_GETCOUNT, OnGetCount},
    {LB_GETTEXTLEN, OnGetTextLen},
    {LB_GETTEXT, OnGetText},
    {LB_SETCURSEL, OnSetCurSel},
    {LB_GETCURSEL, OnGetCurSel},
    {LB_SETSEL, OnSetSel},
    {LB_GETSEL, OnGetSel},
    {LB_GETSELCOUNT, OnGetSelCount},
    {LB_GETSELITEMS, OnGetSelItems},
    {LB_SELITEMRANGE, OnSelItemRange},
    {LB_SETCARETINDEX, OnSetCaretIndex},
    {LB_GETCARETINDEX, OnGetCaretIndex},
    {LB_SETANCHORINDEX, OnSetAnchorIndex},
    {LB_GETANCHORINDEX, OnGetAnchorIndex},
    {LB_FINDSTRING, OnFindString},
    {LB_FINDSTRINGEXACT, OnFindStringExact},
    {LB_SELECTSTRING, OnSelectString},
    {LB_SETITEMDATA, OnSetItemData},
    {LB_GETITEMDATA, OnGetItemData},
    {LB_SETTOPINDEX, OnSetTopIndex},
    {LB_GETTOPINDEX, OnGetTopIndex},
    {LB_GETITEMHEIGHT, OnGetItemHeight},
    {LB_SETITEMHEIGHT, OnSetItemHeight},
    {LB_GETITEMRECT, OnGetItemRect},
    {LB_ITEMFROMPOINT, OnItemFromPoint},
    {LB_SETTABSTOPS, OnSetTabStops},
    {LB_DIR, OnDir},
};

}  // namespace

LRESULT CreateComboList(HWND list, HWND combo) {
    const std::shared_ptr<List> l = StateOf<List>(list);
    return l ? Create(*l, combo) : 0;
}

void NotifySelectionCancelled(HWND list) {
    if (const std::shared_ptr<List> l = StateOf<List>(list)) Notify(*l, LBN_SELCANCEL);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, hwnd, msg, wp, lp);
}

}  // namespace plat::controls
