// The combo box: a selection field (the edit control, or drawn here for
// CBS_DROPDOWNLIST, by the owner when owner-drawn) over a list box that
// drops down as a window of its own on top of the others, or stays below
// the field for CBS_SIMPLE.
#include <algorithm>
#include <memory>
#include <string>

#include "controls/list_box.h"
#include "plat/window_services.h"
#include "win/combo_boxes.h"
#include "win/controls.h"
#include "win/dialogs.h"
#include "win/draw.h"
#include "win/input.h"
#include "win/metrics.h"
#include "win/paint.h"
#include "win/system_colours.h"

namespace plat::controls {

namespace {

constexpr int kEditId = 1001;    // the edit part's id, as programs expect
constexpr int kListId = 1000;    // the list part's id
constexpr int kFieldMargin = 3;  // pixels between the field's edge and its text

struct Combo : WindowState {
    DWORD style = 0;
    HWND edit = nullptr;
    HWND list = nullptr;
    WNDPROC editProc = nullptr;  // the edit control's own procedure (subclassed)
    int fieldHeight = 0;         // the selection field, the whole window when closed
    int droppedHeight = 0;       // the list's height when dropped
    int selectionAtDrop = -1;
    bool focused = false;
    bool extendedUi = false;
    bool settingText = false;  // the combo box itself writes the edit part
    bool closing = false;      // Close under way (giving up the capture tells the list)

    DWORD Kind() const { return style & 0x3; }
    bool Drops() const { return Kind() != CBS_SIMPLE; }
    bool HasEdit() const { return Kind() != CBS_DROPDOWNLIST; }
    bool OwnerDraw() const { return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }
};

void Notify(const Combo& c, int code) {
    SendMessageA(GetParent(c.hwnd), WM_COMMAND,
                 MAKELONG(GetWindowLongA(c.hwnd, GWL_ID), static_cast<WORD>(code)),
                 reinterpret_cast<LPARAM>(c.hwnd));
}

bool Dropped(const Combo& c) {
    return c.Drops() && c.list && IsWindowVisible(c.list);
}

int Selection(const Combo& c) {
    return static_cast<int>(SendMessageA(c.list, LB_GETCURSEL, 0, 0));
}

std::string ItemText(const Combo& c, int i) {
    const auto n = SendMessageA(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (n < 0) return {};
    std::string s(static_cast<size_t>(n), '\0');
    SendMessageA(c.list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(s.data()));
    return s;
}

RECT ButtonRect(const Combo& c) {
    RECT r;
    GetClientRect(c.hwnd, &r);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    return RECT{r.right - edge - GetSystemMetrics(SM_CXVSCROLL), edge, r.right - edge,
                c.fieldHeight - edge};
}

RECT FieldRect(const Combo& c) {
    RECT r;
    GetClientRect(c.hwnd, &r);
    const int edge = GetSystemMetrics(SM_CXEDGE);
    const LONG right = c.Drops() ? ButtonRect(c).left : r.right - edge;
    return RECT{edge, edge, right, c.fieldHeight - edge};
}

// The field shows the selected item: the edit part's text, or a repaint.
void ShowSelection(Combo& c) {
    const int sel = Selection(c);
    if (c.edit) {
        c.settingText = true;
        SetWindowTextA(c.edit, sel >= 0 ? ItemText(c, sel).c_str() : "");
        SendMessageA(c.edit, EM_SETSEL, 0, -1);
        c.settingText = false;
    } else {
        RECT f = FieldRect(c);
        InvalidateRect(c.hwnd, &f, TRUE);
    }
}

void Drop(Combo& c) {
    if (!c.Drops() || Dropped(c)) return;
    Notify(c, CBN_DROPDOWN);
    if (!IsWindow(c.hwnd)) return;
    c.selectionAtDrop = Selection(c);
    RECT r;
    GetWindowRect(c.hwnd, &r);
    const int count = std::max(static_cast<int>(SendMessageA(c.list, LB_GETCOUNT, 0, 0)), 1);
    int height = c.droppedHeight;
    if (!(c.style & CBS_OWNERDRAWVARIABLE)) {
        const auto item = static_cast<int>(SendMessageA(c.list, LB_GETITEMHEIGHT, 0, 0));
        height = std::min(height, count * item + 2);  // no more than the items need
        height = std::max(height, item + 2);
    }
    SetWindowPos(c.list, HWND_TOP, r.left, r.bottom, r.right - r.left, height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SendMessageA(c.list, LB_SETCARETINDEX, static_cast<WPARAM>(std::max(Selection(c), 0)), 0);
    SetCapture(c.list);
    RECT b = ButtonRect(c);
    InvalidateRect(c.hwnd, &b, FALSE);
}

// Closes the dropped list: accepted, the selection stands (CBN_SELENDOK);
// cancelled, the selection at the drop comes back (CBN_SELENDCANCEL).
void Close(Combo& c, bool accept) {
    if (!Dropped(c) || c.closing) return;
    c.closing = true;
    if (GetCapture() == c.list) ReleaseCapture();
    ShowWindow(c.list, SW_HIDE);
    if (!accept && Selection(c) != c.selectionAtDrop) {
        SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(c.selectionAtDrop), 0);
        ShowSelection(c);
    }
    c.closing = false;
    // A cancelled list says so itself; its LBN_SELCANCEL becomes CBN_SELENDCANCEL.
    if (accept)
        Notify(c, CBN_SELENDOK);
    else
        NotifySelectionCancelled(c.list);
    Notify(c, CBN_CLOSEUP);
    RECT b = ButtonRect(c);
    InvalidateRect(c.hwnd, &b, FALSE);
}

void Toggle(Combo& c) {
    if (Dropped(c))
        Close(c, true);
    else
        Drop(c);
}

void Move(Combo& c, int to) {
    const int count = static_cast<int>(SendMessageA(c.list, LB_GETCOUNT, 0, 0));
    if (count == 0) return;
    to = std::clamp(to, 0, count - 1);
    if (to == Selection(c)) return;
    SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(to), 0);
    ShowSelection(c);
    Notify(c, CBN_SELCHANGE);
}

// The keys the combo box takes for itself; false for the rest (the edit
// part's own).
bool Key(Combo& c, UINT msg, int vk) {
    const bool alt = msg == WM_SYSKEYDOWN;
    if (c.Drops() &&
        ((vk == VK_F4 && !alt && !c.extendedUi) || (alt && (vk == VK_DOWN || vk == VK_UP)) ||
         (c.extendedUi && vk == VK_DOWN && !Dropped(c)))) {
        Toggle(c);
        return true;
    }
    if (alt) return false;
    if (Dropped(c) && (vk == VK_RETURN || vk == VK_ESCAPE)) {
        Close(c, vk == VK_RETURN);
        return true;
    }
    const int sel = Selection(c);
    const int page = 8;
    switch (vk) {
        case VK_UP:
            Move(c, sel - 1);
            return true;
        case VK_DOWN:
            Move(c, sel < 0 ? 0 : sel + 1);
            return true;
        case VK_PRIOR:
            Move(c, sel - page);
            return true;
        case VK_NEXT:
            Move(c, sel + page);
            return true;
        case VK_HOME:
        case VK_END:
            if (c.HasEdit()) return false;  // the edit part's line ends
            Move(c, vk == VK_HOME ? 0 : static_cast<int>(SendMessageA(c.list, LB_GETCOUNT, 0, 0)));
            return true;
        default:
            return false;
    }
}

// The edit part's procedure in front of the edit control's: the keys that
// drop, close and move the list are the combo box's, Enter and Escape are
// the open list's, and the dialog's keyboard leaves the arrows (and, while
// the list is open, every key) to it.
LRESULT CALLBACK EditPartProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    const std::shared_ptr<Combo> c = StateOf<Combo>(GetParent(edit));
    if (!c) return DefWindowProcA(edit, msg, wp, lp);
    if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && Key(*c, msg, static_cast<int>(wp))) return 0;
    if (msg == WM_CHAR && (wp == '\r' || wp == 27) && Dropped(*c)) return 0;
    if (msg == WM_GETDLGCODE)
        return CallWindowProcA(c->editProc, edit, msg, wp, lp) | DLGC_WANTARROWS |
               (Dropped(*c) ? DLGC_WANTMESSAGE : 0);
    return CallWindowProcA(c->editProc, edit, msg, wp, lp);
}

void Paint(Combo& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(c.hwnd, &ps);
    RECT r;
    GetClientRect(c.hwnd, &r);
    RECT outer{0, 0, r.right, c.fieldHeight};
    DrawEdge(dc, &outer, EDGE_SUNKEN, BF_RECT);
    if (c.Drops()) {
        RECT b = ButtonRect(c);
        DrawFrameControl(dc, &b, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (Dropped(c) ? DFCS_PUSHED | DFCS_FLAT : 0u) |
                             (IsWindowEnabled(c.hwnd) ? 0u : DFCS_INACTIVE));
    }
    if (!c.HasEdit()) {
        RECT f = FieldRect(c);
        const int sel = Selection(c);
        const bool lit = c.focused && !Dropped(c);
        if (c.OwnerDraw()) {
            FillRect(dc, &f, GetSysColorBrush(COLOR_WINDOW));
            DRAWITEMSTRUCT dis{
                ODT_COMBOBOX,
                static_cast<UINT>(GetWindowLongA(c.hwnd, GWL_ID)),
                static_cast<UINT>(sel),
                ODA_DRAWENTIRE,
                ODS_COMBOBOXEDIT | (lit ? ODS_SELECTED | ODS_FOCUS : 0u),
                c.hwnd,
                dc,
                f,
                sel >= 0 ? static_cast<ULONG_PTR>(SendMessageA(c.list, LB_GETITEMDATA, sel, 0))
                         : 0};
            SendMessageA(GetParent(c.hwnd), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        } else {
            HFONT font = reinterpret_cast<HFONT>(SendMessageA(c.list, WM_GETFONT, 0, 0));
            HGDIOBJ old =
                SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
            FillRect(dc, &f, GetSysColorBrush(lit ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            if (sel >= 0) {
                const std::string s = ItemText(c, sel);
                RECT t = f;
                t.left += 2;
                DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), &t,
                          DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            }
            if (lit) DrawFocusRect(dc, &f);
            SelectObject(dc, old);
        }
    }
    EndPaint(c.hwnd, &ps);
}

// The list (a top-level "ComboLBox" that drops down, or a child below the
// field for CBS_SIMPLE), the edit part unless CBS_DROPDOWNLIST, and the
// field's height (WM_MEASUREITEM for item -1 when owner-drawn).
LRESULT Create(Combo& c, const CREATESTRUCTA& cs) {
    const HWND hwnd = c.hwnd;
    c.style = static_cast<DWORD>(cs.style);
    // The scroll-bar styles are the list's: the combo box itself shows none.
    if (c.style & (WS_VSCROLL | WS_HSCROLL))
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(c.style & ~(WS_VSCROLL | WS_HSCROLL)));
    DWORD listStyle = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;
    if (c.style & CBS_SORT) listStyle |= LBS_SORT;
    if (c.style & CBS_OWNERDRAWFIXED) listStyle |= LBS_OWNERDRAWFIXED;
    if (c.style & CBS_OWNERDRAWVARIABLE) listStyle |= LBS_OWNERDRAWVARIABLE;
    if (c.style & CBS_HASSTRINGS) listStyle |= LBS_HASSTRINGS;
    if (c.style & CBS_DISABLENOSCROLL) listStyle |= LBS_DISABLENOSCROLL;
    if (c.style & CBS_NOINTEGRALHEIGHT) listStyle |= LBS_NOINTEGRALHEIGHT;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(hwnd, GWL_HINSTANCE));
    if (c.Drops()) {
        c.list =
            CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "ComboLBox", "", WS_POPUP | listStyle,
                            0, 0, cs.cx, 100, hwnd, nullptr, instance, hwnd);
    } else {
        c.list = CreateWindowExA(0, "ComboLBox", "", WS_CHILD | WS_VISIBLE | listStyle, 0, 0, cs.cx,
                                 100, hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kListId)),
                                 instance, hwnd);
    }
    if (!c.list) return -1;
    const auto item = static_cast<int>(SendMessageA(c.list, LB_GETITEMHEIGHT, 0, 0));
    c.fieldHeight = item + 2 * (GetSystemMetrics(SM_CXEDGE) + kFieldMargin);
    if (c.OwnerDraw() && !c.HasEdit()) {
        // The owner measures the selection field as item -1.
        MEASUREITEMSTRUCT mis{ODT_COMBOBOX,
                              static_cast<UINT>(GetWindowLongA(hwnd, GWL_ID)),
                              static_cast<UINT>(-1),
                              static_cast<UINT>(cs.cx),
                              static_cast<UINT>(item),
                              0};
        SendMessageA(GetParent(hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        c.fieldHeight = std::clamp<int>(static_cast<int>(mis.itemHeight), 1, 255) +
                        2 * (GetSystemMetrics(SM_CXEDGE) + kFieldMargin);
    }
    c.droppedHeight = std::max(cs.cy - c.fieldHeight, item + 2);
    if (c.HasEdit()) {
        const RECT f = FieldRect(c);
        c.edit = CreateWindowExA(
            0, "Edit", "",
            WS_CHILD | WS_VISIBLE | ((c.style & CBS_AUTOHSCROLL) ? ES_AUTOHSCROLL : 0), f.left + 1,
            f.top + 1, f.right - f.left - 2, f.bottom - f.top - 2, hwnd,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), instance, nullptr);
        c.editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(c.edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(EditPartProc)));
    }
    if (c.Drops()) {
        // A closed combo box is its selection field.
        SetWindowPos(hwnd, nullptr, 0, 0, cs.cx, c.fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    } else {
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        SetWindowPos(c.list, nullptr, 0, c.fieldHeight, cs.cx, std::max(cs.cy - c.fieldHeight, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

// The CB_ messages that are the list's LB_ ones: passed on, the field
// showing the selection after those that change it.
struct Forward {
    UINT cb, lb;
    bool showsSelection;
};
constexpr Forward kForwards[] = {
    {CB_ADDSTRING, LB_ADDSTRING, false},
    {CB_INSERTSTRING, LB_INSERTSTRING, false},
    {CB_DELETESTRING, LB_DELETESTRING, true},
    {CB_RESETCONTENT, LB_RESETCONTENT, true},
    {CB_DIR, LB_DIR, false},
    {CB_GETCOUNT, LB_GETCOUNT, false},
    {CB_GETCURSEL, LB_GETCURSEL, false},
    {CB_GETLBTEXT, LB_GETTEXT, false},
    {CB_GETLBTEXTLEN, LB_GETTEXTLEN, false},
    {CB_FINDSTRING, LB_FINDSTRING, false},
    {CB_FINDSTRINGEXACT, LB_FINDSTRINGEXACT, false},
    {CB_SELECTSTRING, LB_SELECTSTRING, true},
    {CB_SETCURSEL, LB_SETCURSEL, true},
    {CB_GETITEMDATA, LB_GETITEMDATA, false},
    {CB_SETITEMDATA, LB_SETITEMDATA, false},
};

constexpr const Forward& ForwardOf(UINT cb) {
    for (const Forward& f : kForwards)
        if (f.cb == cb) return f;
    return kForwards[0];  // not reached: each route names a message of the table
}

// A CB_ message the list answers as its LB_ message.
template <UINT cb>
LRESULT OnForwarded(Combo& c, WPARAM wp, LPARAM lp) {
    constexpr Forward f = ForwardOf(cb);
    static_assert(f.cb == cb);
    const LRESULT r = SendMessageA(c.list, f.lb, wp, lp);
    if (f.showsSelection) ShowSelection(c);
    return r;
}

// What the parts tell the combo box, told on to its parent as CBN_ codes.
void PartNotice(Combo& c, WPARAM wp) {
    const int code = static_cast<SHORT>(HIWORD(wp));
    if (LOWORD(wp) == kEditId) {
        if (code == EN_UPDATE && !c.settingText) Notify(c, CBN_EDITUPDATE);
        if (code == EN_CHANGE && !c.settingText) Notify(c, CBN_EDITCHANGE);
        if (code == EN_SETFOCUS && !c.focused) {
            c.focused = true;
            Notify(c, CBN_SETFOCUS);
        }
        if (code == EN_KILLFOCUS) {
            HWND to = GetFocus();
            if (to != c.hwnd && to != c.list) {
                Close(c, false);
                c.focused = false;
                Notify(c, CBN_KILLFOCUS);
            }
        }
        return;
    }
    if (code == LBN_SELCHANGE) {
        ShowSelection(c);
        Notify(c, CBN_SELCHANGE);
    }
    if (code == LBN_DBLCLK) Notify(c, CBN_DBLCLK);
    if (code == LBN_SELCANCEL) Notify(c, CBN_SELENDCANCEL);
}

int FieldMargins() {
    return 2 * (GetSystemMetrics(SM_CXEDGE) + kFieldMargin);
}

// WM_CREATE: the parts made (see Create); -1 when the list cannot be.
LRESULT OnCreate(Combo& c, WPARAM, LPARAM lp) {
    return Create(c, *reinterpret_cast<const CREATESTRUCTA*>(lp));
}

// WM_PAINT: the sunken field, the drop button, and for CBS_DROPDOWNLIST
// the selected item (drawn by the owner when owner-drawn).
LRESULT OnPaint(Combo& c, WPARAM, LPARAM) {
    Paint(c);
    return 0;
}

// WM_ERASEBKGND: the window colour under the field.
LRESULT OnEraseBkgnd(Combo& c, WPARAM wp, LPARAM) {
    RECT r;
    GetClientRect(c.hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_WINDOW));
    return 1;
}

// WM_COMMAND: what the edit part and the list tell, told on to the parent
// as CBN_ codes.
LRESULT OnCommand(Combo& c, WPARAM wp, LPARAM) {
    PartNotice(c, wp);
    return 0;
}

// WM_SETFOCUS: the edit part takes the focus; a drop-down list shows it in
// its field (CBN_SETFOCUS).
LRESULT OnSetFocus(Combo& c, WPARAM, LPARAM) {
    if (c.edit) {
        SetFocus(c.edit);
        return 0;
    }
    if (!c.focused) {
        c.focused = true;
        InvalidateRect(c.hwnd, nullptr, FALSE);
        Notify(c, CBN_SETFOCUS);
    }
    return 0;
}

// WM_KILLFOCUS: the focus leaving for anything but the edit part closes
// the list, cancelled (CBN_KILLFOCUS).
LRESULT OnKillFocus(Combo& c, WPARAM wp, LPARAM) {
    if (c.edit && reinterpret_cast<HWND>(wp) == c.edit) return 0;
    Close(c, false);
    if (c.focused) {
        c.focused = false;
        InvalidateRect(c.hwnd, nullptr, FALSE);
        Notify(c, CBN_KILLFOCUS);
    }
    return 0;
}

// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK: a press takes the focus; on the
// button (anywhere for CBS_DROPDOWNLIST) it opens or closes the list.
LRESULT OnLButtonDown(Combo& c, WPARAM, LPARAM lp) {
    if (GetFocus() != c.hwnd && GetFocus() != c.edit) SetFocus(c.hwnd);
    const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
    const RECT b = ButtonRect(c);
    const bool onButton = p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
    if (c.Drops() && (onButton || !c.HasEdit())) Toggle(c);
    return 0;
}

// WM_KEYDOWN: F4 (or Down with the extended interface) opens and closes
// the list, Enter and Escape close it, the arrows and pages move the
// selection.
LRESULT OnKeyDown(Combo& c, WPARAM wp, LPARAM lp) {
    if (Key(c, WM_KEYDOWN, static_cast<int>(wp))) return 0;
    return DefWindowProcA(c.hwnd, WM_KEYDOWN, wp, lp);
}

// WM_SYSKEYDOWN: Alt+Down and Alt+Up open and close the list.
LRESULT OnSysKeyDown(Combo& c, WPARAM wp, LPARAM lp) {
    if (Key(c, WM_SYSKEYDOWN, static_cast<int>(wp))) return 0;
    return DefWindowProcA(c.hwnd, WM_SYSKEYDOWN, wp, lp);
}

// WM_CHAR: a drop-down list passes characters to its list's type-ahead.
LRESULT OnChar(Combo& c, WPARAM wp, LPARAM lp) {
    if (!c.HasEdit() && wp >= ' ') SendMessageA(c.list, WM_CHAR, wp, lp);
    return 0;
}

// WM_GETDLGCODE: arrows and characters; an open list takes Enter and
// Escape before the dialog does.
LRESULT OnGetDlgCode(Combo& c, WPARAM, LPARAM) {
    return DLGC_WANTARROWS | DLGC_WANTCHARS | (Dropped(c) ? DLGC_WANTMESSAGE : 0);
}

// WM_SETFONT: the edit part and the list take the font.
LRESULT OnSetFont(Combo& c, WPARAM wp, LPARAM lp) {
    if (c.edit) SendMessageA(c.edit, WM_SETFONT, wp, lp);
    SendMessageA(c.list, WM_SETFONT, wp, lp);
    return 0;
}

// WM_GETFONT: the list's font.
LRESULT OnGetFont(Combo& c, WPARAM, LPARAM) {
    return SendMessageA(c.list, WM_GETFONT, 0, 0);
}

// WM_SETTEXT: the edit part's text; a drop-down list selects the item of
// exactly that text (CB_ERR when there is none).
LRESULT OnSetText(Combo& c, WPARAM wp, LPARAM lp) {
    if (c.edit) return SendMessageA(c.edit, WM_SETTEXT, wp, lp);
    const LRESULT i = SendMessageA(c.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
    if (i == LB_ERR) return CB_ERR;
    SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    ShowSelection(c);
    return TRUE;
}

// The field's text: the edit part's, or the selected item's.
std::string FieldText(Combo& c) {
    const int sel = Selection(c);
    return sel >= 0 ? ItemText(c, sel) : "";
}

// WM_GETTEXT: the field's text, zero-terminated, as much as the buffer
// holds.
LRESULT OnGetText(Combo& c, WPARAM wp, LPARAM lp) {
    if (c.edit) return SendMessageA(c.edit, WM_GETTEXT, wp, lp);
    if (!lp || wp == 0) return 0;
    const std::string s = FieldText(c);
    const size_t n = std::min(s.size(), static_cast<size_t>(wp - 1));
    std::copy_n(s.data(), n, reinterpret_cast<char*>(lp));
    reinterpret_cast<char*>(lp)[n] = '\0';
    return static_cast<LRESULT>(n);
}

// WM_GETTEXTLENGTH: the field's text length.
LRESULT OnGetTextLength(Combo& c, WPARAM wp, LPARAM lp) {
    if (c.edit) return SendMessageA(c.edit, WM_GETTEXTLENGTH, wp, lp);
    return static_cast<LRESULT>(FieldText(c).size());
}

// WM_ENABLE: the edit part follows, and the box is drawn anew.
LRESULT OnEnable(Combo& c, WPARAM wp, LPARAM) {
    if (c.edit) EnableWindow(c.edit, static_cast<BOOL>(wp));
    InvalidateRect(c.hwnd, nullptr, TRUE);
    return 0;
}

// WM_DESTROY: a drop-down list, no child of the box, goes with it.
LRESULT OnDestroy(Combo& c, WPARAM, LPARAM) {
    if (c.list) DestroyWindow(c.list);
    c.list = nullptr;
    return 0;
}

// CB_SHOWDROPDOWN: opens (TRUE) or closes the list.
LRESULT OnShowDropDown(Combo& c, WPARAM wp, LPARAM) {
    if (wp)
        Drop(c);
    else
        Close(c, true);
    return TRUE;
}

// CB_GETDROPPEDSTATE: whether the list is open.
LRESULT OnGetDroppedState(Combo& c, WPARAM, LPARAM) {
    return Dropped(c) ? TRUE : FALSE;
}

// CB_GETDROPPEDCONTROLRECT: the box with its list dropped, on the screen.
LRESULT OnGetDroppedControlRect(Combo& c, WPARAM, LPARAM lp) {
    if (!lp) return CB_ERR;
    RECT r;
    GetWindowRect(c.hwnd, &r);
    r.bottom = r.top + c.fieldHeight + (c.Drops() ? c.droppedHeight : 0);
    *reinterpret_cast<RECT*>(lp) = r;
    return TRUE;
}

// CB_SETEXTENDEDUI: Down opens the list and F4 does not (the extended
// interface), or the default.
LRESULT OnSetExtendedUi(Combo& c, WPARAM wp, LPARAM) {
    c.extendedUi = wp != 0;
    return CB_OKAY;
}

// CB_GETEXTENDEDUI: whether the extended interface is on.
LRESULT OnGetExtendedUi(Combo& c, WPARAM, LPARAM) {
    return c.extendedUi ? TRUE : FALSE;
}

// CB_LIMITTEXT: the edit part's limit (CB_ERR without one).
LRESULT OnLimitText(Combo& c, WPARAM wp, LPARAM) {
    if (!c.edit) return CB_ERR;
    SendMessageA(c.edit, EM_LIMITTEXT, wp, 0);
    return TRUE;
}

// CB_GETEDITSEL: the edit part's selection, through the pointers and as
// two words (CB_ERR without one).
LRESULT OnGetEditSel(Combo& c, WPARAM wp, LPARAM lp) {
    if (!c.edit) return CB_ERR;
    DWORD start = 0, end = 0;
    SendMessageA(c.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    if (wp) *reinterpret_cast<DWORD*>(wp) = start;
    if (lp) *reinterpret_cast<DWORD*>(lp) = end;
    return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
}

// CB_SETEDITSEL: selects the edit part from lParam's low word to its high
// (-1 each way as EM_SETSEL takes them).
LRESULT OnSetEditSel(Combo& c, WPARAM, LPARAM lp) {
    if (!c.edit) return CB_ERR;
    SendMessageA(c.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lp))),
                 static_cast<SHORT>(HIWORD(lp)));
    return TRUE;
}

// CB_SETITEMHEIGHT: the field's height (index -1, 1 to 255, the closed box
// following) or the list's items'.
LRESULT OnSetItemHeight(Combo& c, WPARAM wp, LPARAM lp) {
    if (static_cast<int>(wp) != -1) return SendMessageA(c.list, LB_SETITEMHEIGHT, wp, lp);
    const int h = LOWORD(lp);
    if (h <= 0 || h > 255) return CB_ERR;
    c.fieldHeight = h + FieldMargins();
    RECT r;
    GetWindowRect(c.hwnd, &r);
    if (c.Drops())
        SetWindowPos(c.hwnd, nullptr, 0, 0, r.right - r.left, c.fieldHeight,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(c.hwnd, nullptr, TRUE);
    return CB_OKAY;
}

// CB_GETITEMHEIGHT: the field's height (index -1) or the list's items'.
LRESULT OnGetItemHeight(Combo& c, WPARAM wp, LPARAM lp) {
    if (static_cast<int>(wp) == -1) return c.fieldHeight - FieldMargins();
    return SendMessageA(c.list, LB_GETITEMHEIGHT, wp, lp);
}

constexpr Route<Combo> kRoutes[] = {
    {WM_CREATE, OnCreate},
    {WM_NCDESTROY, OnNcDestroy<Combo>},
    {WM_PAINT, OnPaint},
    {WM_ERASEBKGND, OnEraseBkgnd},
    {WM_COMMAND, OnCommand},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDown},
    {WM_KEYDOWN, OnKeyDown},
    {WM_SYSKEYDOWN, OnSysKeyDown},
    {WM_CHAR, OnChar},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_SETFONT, OnSetFont},
    {WM_GETFONT, OnGetFont},
    {WM_SETTEXT, OnSetText},
    {WM_GETTEXT, OnGetText},
    {WM_GETTEXTLENGTH, OnGetTextLength},
    {WM_ENABLE, OnEnable},
    {WM_DESTROY, OnDestroy},
    {CB_ADDSTRING, OnForwarded<CB_ADDSTRING>},
    {CB_INSERTSTRING, OnForwarded<CB_INSERTSTRING>},
    {CB_DELETESTRING, OnForwarded<CB_DELETESTRING>},
    {CB_RESETCONTENT, OnForwarded<CB_RESETCONTENT>},
    {CB_DIR, OnForwarded<CB_DIR>},
    {CB_GETCOUNT, OnForwarded<CB_GETCOUNT>},
    {CB_GETCURSEL, OnForwarded<CB_GETCURSEL>},
    {CB_GETLBTEXT, OnForwarded<CB_GETLBTEXT>},
    {CB_GETLBTEXTLEN, OnForwarded<CB_GETLBTEXTLEN>},
    {CB_FINDSTRING, OnForwarded<CB_FINDSTRING>},
    {CB_FINDSTRINGEXACT, OnForwarded<CB_FINDSTRINGEXACT>},
    {CB_SELECTSTRING, OnForwarded<CB_SELECTSTRING>},
    {CB_SETCURSEL, OnForwarded<CB_SETCURSEL>},
    {CB_GETITEMDATA, OnForwarded<CB_GETITEMDATA>},
    {CB_SETITEMDATA, OnForwarded<CB_SETITEMDATA>},
    {CB_SHOWDROPDOWN, OnShowDropDown},
    {CB_GETDROPPEDSTATE, OnGetDroppedState},
    {CB_GETDROPPEDCONTROLRECT, OnGetDroppedControlRect},
    {CB_SETEXTENDEDUI, OnSetExtendedUi},
    {CB_GETEXTENDEDUI, OnGetExtendedUi},
    {CB_LIMITTEXT, OnLimitText},
    {CB_GETEDITSEL, OnGetEditSel},
    {CB_SETEDITSEL, OnSetEditSel},
    {CB_SETITEMHEIGHT, OnSetItemHeight},
    {CB_GETITEMHEIGHT, OnGetItemHeight},
};

// WM_MOUSEACTIVATE of the list: clicks on it leave the activation (and the
// focus) where they are.
LRESULT ListMouseActivate() {
    return MA_NOACTIVATE;
}

// WM_CREATE of the list: its state, serving the combo box that made it.
LRESULT ListCreate(HWND list, LPARAM lp) {
    return CreateComboList(
        list, static_cast<HWND>(reinterpret_cast<const CREATESTRUCTA*>(lp)->lpCreateParams));
}

}  // namespace

void CloseComboList(HWND combo, bool accept) {
    if (const std::shared_ptr<Combo> c = StateOf<Combo>(combo)) Close(*c, accept);
}

LRESULT CALLBACK ComboListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_MOUSEACTIVATE:
            return ListMouseActivate();
        case WM_CREATE:
            return ListCreate(hwnd, lp);
        default:
            return ListBoxProc(hwnd, msg, wp, lp);
    }
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, hwnd, msg, wp, lp);
}

}  // namespace plat::controls
