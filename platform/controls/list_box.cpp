// The list box: items with text, data and heights; single, multiple and
// extended selection; owner drawing; sorting; the mouse, the keyboard and
// type-ahead; the vertical bar; LB_DIR over FindFirstFileA.
#include "controls/list_box.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "win/scroll_bars.h"
#include "win/draw.h"
#include "win/files.h"
#include "win/gdi_text.h"
#include "win/input.h"
#include "win/paint.h"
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

struct List {
    HWND hwnd = nullptr;
    HWND combo = nullptr;  // the combo box the list serves, if any
    DWORD style = 0;
    std::vector<Item> items;
    int caret = 0;     // the focus item (an index even when the list is empty)
    int anchor = -1;   // where a Shift range starts (EXTENDEDSEL)
    int current = -1;  // the selected item (single selection)
    int top = 0;
    int itemHeight = 16;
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

List* Of(HWND hwnd) {
    return reinterpret_cast<List*>(GetWindowLongPtrA(hwnd, 0));
}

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

void FitIntegralHeight(List& l) {
    if ((l.style & LBS_NOINTEGRALHEIGHT) || l.Variable()) return;
    RECT c, w;
    GetClientRect(l.hwnd, &c);
    const int extra = c.bottom % l.itemHeight;
    if (extra == 0 || c.bottom < l.itemHeight) return;
    GetWindowRect(l.hwnd, &w);
    SetWindowPos(l.hwnd, nullptr, 0, 0, w.right - w.left, w.bottom - w.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT Create(HWND hwnd, HWND combo) {
    auto l = std::make_unique<List>();
    l->hwnd = hwnd;
    l->combo = combo;
    l->style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if (l->style & LBS_OWNERDRAWVARIABLE) l->style &= ~LBS_OWNERDRAWFIXED;
    if (l->style & LBS_EXTENDEDSEL) l->style &= ~LBS_MULTIPLESEL;
    l->itemHeight = FontHeight(*l);
    if (l->style & LBS_OWNERDRAWFIXED) l->itemHeight = Measure(*l, 0, 0);
    const int unit = AverageCharWidth(*l);
    for (int k = 1; k <= 32; ++k) l->tabs.push_back(k * kDefaultTabDialogUnits * unit / 4);
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(l.release()));
    List& list = *Of(hwnd);
    FitIntegralHeight(list);
    UpdateBar(list);
    return 0;
}

LRESULT Message(List& l, UINT msg, WPARAM wp, LPARAM lp) {
    const int index = static_cast<int>(static_cast<INT_PTR>(wp));
    switch (msg) {
        case LB_ADDSTRING:
            return Insert(l, -1, lp, true);
        case LB_INSERTSTRING:
            return Insert(l, index, lp, false);
        case LB_DELETESTRING:
            return Delete(l, index);
        case LB_RESETCONTENT:
            Reset(l);
            return 0;
        case LB_GETCOUNT:
            return l.Count();
        case LB_GETTEXTLEN:
            if (!l.Valid(index)) return LB_ERR;
            return l.Strings() ? static_cast<LRESULT>(l.items[index].text.size())
                               : static_cast<LRESULT>(sizeof(ULONG_PTR));
        case LB_GETTEXT: {
            if (!l.Valid(index) || !lp) return LB_ERR;
            if (!l.Strings()) {
                std::memcpy(reinterpret_cast<void*>(lp), &l.items[index].data, sizeof(ULONG_PTR));
                return sizeof(ULONG_PTR);
            }
            const std::string& s = l.items[index].text;
            std::memcpy(reinterpret_cast<char*>(lp), s.c_str(), s.size() + 1);
            return static_cast<LRESULT>(s.size());
        }
        case LB_SETCURSEL:
            if (l.Multi() || index < -1 || index >= l.Count()) return LB_ERR;
            Choose(l, index);
            if (index >= 0) {
                SetCaret(l, index);
                ShowItem(l, index);
            }
            return index;
        case LB_GETCURSEL:
            if (l.Multi()) return l.Count() ? l.caret : LB_ERR;
            return l.current;
        case LB_SETSEL: {
            const int at = static_cast<int>(lp);
            if (!l.Multi() || at < -1 || at >= l.Count()) return LB_ERR;
            if (at == -1)
                MarkRange(l, 0, l.Count() - 1, wp != 0, false);
            else
                Mark(l, at, wp != 0);
            return 0;
        }
        case LB_GETSEL:
            if (!l.Valid(index)) return LB_ERR;
            return l.Selected(index) ? 1 : 0;
        case LB_GETSELCOUNT:
            if (!l.Multi()) return LB_ERR;
            return std::count_if(l.items.begin(), l.items.end(),
                                 [](const Item& i) { return i.selected; });
        case LB_GETSELITEMS: {
            if (!l.Multi() || !lp) return LB_ERR;
            auto* out = reinterpret_cast<int*>(lp);
            int n = 0;
            for (int i = 0; i < l.Count() && n < index; ++i)
                if (l.items[i].selected) out[n++] = i;
            return n;
        }
        case LB_SELITEMRANGE: {
            if (!l.Multi()) return LB_ERR;
            const int first = LOWORD(lp), last = HIWORD(lp);
            MarkRange(l, first, std::min(last, l.Count() - 1), wp != 0, false);
            return 0;
        }
        case LB_SETCARETINDEX:
            if (!l.Valid(index)) return LB_ERR;
            SetCaret(l, index);
            if (!LOWORD(lp)) ShowItem(l, index);
            return 0;
        case LB_GETCARETINDEX:
            return l.caret;
        case LB_SETANCHORINDEX:
            if (!l.Valid(index)) return LB_ERR;
            l.anchor = index;
            return 0;
        case LB_GETANCHORINDEX:
            return l.anchor;
        case LB_FINDSTRING:
            return Find(l, index, lp, false);
        case LB_FINDSTRINGEXACT:
            return Find(l, index, lp, true);
        case LB_SELECTSTRING: {
            if (l.Multi()) return LB_ERR;
            const int found = Find(l, index, lp, false);
            if (found == LB_ERR) return LB_ERR;
            Choose(l, found);
            SetCaret(l, found);
            ShowItem(l, found);
            return found;
        }
        case LB_SETITEMDATA:
            if (!l.Valid(index)) return LB_ERR;
            l.items[index].data = static_cast<ULONG_PTR>(lp);
            return 0;
        case LB_GETITEMDATA:
            if (!l.Valid(index)) return LB_ERR;
            return static_cast<LRESULT>(l.items[index].data);
        case LB_SETTOPINDEX:
            if (!l.Valid(index) && !(index == 0 && l.Count() == 0)) return LB_ERR;
            SetTop(l, index);
            return 0;
        case LB_GETTOPINDEX:
            return l.top;
        case LB_GETITEMHEIGHT:
            if (l.Variable() && !l.Valid(index)) return LB_ERR;
            return l.HeightOf(index);
        case LB_SETITEMHEIGHT: {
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
        case LB_GETITEMRECT:
            if (!lp || (!l.Valid(index) && !(index == 0 && l.Count() == 0))) return LB_ERR;
            *reinterpret_cast<RECT*>(lp) = ItemRect(l, index);
            return 1;
        case LB_ITEMFROMPOINT: {
            bool outside;
            const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            const int i = ItemAt(l, p, &outside);
            return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
        }
        case LB_SETTABSTOPS: {
            const int unit = AverageCharWidth(l);
            l.tabs.clear();
            const auto* given = reinterpret_cast<const int*>(lp);
            if (wp == 1 && given) {
                for (int k = 1; k <= 32; ++k) l.tabs.push_back(k * given[0] * unit / 4);
            } else if (wp > 1 && given) {
                for (WPARAM k = 0; k < wp; ++k) l.tabs.push_back(given[k] * unit / 4);
            } else {
                for (int k = 1; k <= 32; ++k)
                    l.tabs.push_back(k * kDefaultTabDialogUnits * unit / 4);
            }
            InvalidateRect(l.hwnd, nullptr, TRUE);
            return TRUE;
        }
        case LB_DIR:
            return Dir(l, static_cast<UINT>(wp), reinterpret_cast<LPCSTR>(lp));
        default:
            return DefWindowProcA(l.hwnd, msg, wp, lp);
    }
}

}  // namespace

LRESULT CreateComboList(HWND list, HWND combo) {
    return Create(list, combo);
}

void NotifySelectionCancelled(HWND list) {
    if (const List* l = Of(list)) Notify(*l, LBN_SELCANCEL);
}

LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) return Create(hwnd, nullptr);
    List* list = Of(hwnd);
    if (!list) return DefWindowProcA(hwnd, msg, wp, lp);
    List& l = *list;
    switch (msg) {
        case WM_PAINT:
            Paint(l);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // the paint fills every row
        case WM_SIZE:
            UpdateBar(l);
            return 0;
        case WM_SETFONT:
            l.font = reinterpret_cast<HFONT>(wp);
            if (!l.OwnerDraw()) l.itemHeight = FontHeight(l);
            if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_GETFONT:
            return reinterpret_cast<LRESULT>(l.font);
        case WM_GETDLGCODE:
            return 0x0001 | 0x0080;  // DLGC_WANTARROWS | DLGC_WANTCHARS
        case WM_SETFOCUS:
            l.focused = true;
            Invalidate(l, l.caret);
            Notify(l, LBN_SETFOCUS);
            return 0;
        case WM_KILLFOCUS:
            l.focused = false;
            Invalidate(l, l.caret);
            Notify(l, LBN_KILLFOCUS);
            return 0;
        case WM_ENABLE:
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_VSCROLL:
            Scroll(l, LOWORD(wp), static_cast<SHORT>(HIWORD(wp)));
            return 0;
        case WM_MOUSEWHEEL:
            SetTop(l, l.top - static_cast<SHORT>(HIWORD(wp)) / 120 * 3);
            return 0;
        case WM_LBUTTONDOWN: {
            if (!l.combo && GetFocus() != hwnd) SetFocus(hwnd);
            bool outside;
            const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            const int i = ItemAt(l, p, &outside);
            if (l.combo && DroppedDown(l) && outside) {
                CloseComboList(l.combo, false);
                return 0;
            }
            if (outside && p.y >= 0) return 0;
            if (!l.Valid(i)) return 0;
            if (!(l.style & LBS_EXTENDEDSEL) || !(wp & MK_SHIFT)) l.anchor = i;
            MoveTo(l, i, (wp & MK_SHIFT) != 0, (wp & MK_CONTROL) != 0, true);
            l.tracking = true;
            SetCapture(hwnd);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!l.tracking || (l.style & LBS_MULTIPLESEL)) return 0;
            bool outside;
            const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            const int i = ItemAt(l, p, &outside);
            if (l.Valid(i) && i != l.caret) {
                if (l.style & LBS_EXTENDEDSEL) {
                    if (MarkRange(l, l.anchor, i, true, !(wp & MK_CONTROL)))
                        Notify(l, LBN_SELCHANGE);
                    SetCaret(l, i);
                    ShowItem(l, i);
                } else {
                    MoveTo(l, i, false, false, false);
                }
            }
            return 0;
        }
        case WM_LBUTTONUP:
            if (l.tracking) {
                l.tracking = false;
                if (l.combo && DroppedDown(l)) {
                    bool outside;
                    const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
                    ItemAt(l, p, &outside);
                    if (!outside) CloseComboList(l.combo, true);
                    return 0;
                }
                if (GetCapture() == hwnd) ReleaseCapture();
            }
            return 0;
        case WM_CAPTURECHANGED:
            l.tracking = false;
            // An open combo list that loses the capture closes, cancelled.
            if (l.combo && DroppedDown(l)) CloseComboList(l.combo, false);
            return 0;
        case WM_LBUTTONDBLCLK: {
            bool outside;
            const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            const int i = ItemAt(l, p, &outside);
            if (!outside && l.Valid(i)) Notify(l, LBN_DBLCLK);
            return 0;
        }
        case WM_KEYDOWN:
            Key(l, static_cast<int>(wp));
            return 0;
        case WM_CHAR:
            Char(l, static_cast<char>(wp));
            return 0;
        case WM_DESTROY:
            for (int i = 0; i < l.Count(); ++i) DeleteNotice(l, i);
            l.items.clear();
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrA(hwnd, 0, 0);
            delete list;
            return DefWindowProcA(hwnd, msg, wp, lp);
        default:
            return Message(l, msg, wp, lp);
    }
}

}  // namespace plat::controls
