// The combo box: a selection field (the edit control, or drawn here for
// CBS_DROPDOWNLIST, by the owner when owner-drawn) over a list box that
// drops down as a window of its own on top of the others, or stays below
// the field for CBS_SIMPLE.
#include <algorithm>
#include <memory>
#include <string>

#include "controls/list_box.h"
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

struct Combo {
    HWND hwnd = nullptr;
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

Combo* Of(HWND hwnd) {
    return reinterpret_cast<Combo*>(GetWindowLongPtrA(hwnd, 0));
}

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

LRESULT CALLBACK EditPartProc(HWND edit, UINT msg, WPARAM wp, LPARAM lp) {
    HWND combo = GetParent(edit);
    Combo* c = Of(combo);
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

LRESULT Create(HWND hwnd, const CREATESTRUCTA& cs) {
    auto owned = std::make_unique<Combo>();
    Combo& c = *owned;
    SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(owned.release()));
    c.hwnd = hwnd;
    c.style = static_cast<DWORD>(cs.style);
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
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(c.list, nullptr, 0, c.fieldHeight, cs.cx, std::max(cs.cy - c.fieldHeight, 0),
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

// The CB_ messages that are the list's LB_ ones.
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

LRESULT Message(Combo& c, UINT msg, WPARAM wp, LPARAM lp) {
    for (const Forward& f : kForwards) {
        if (f.cb != msg) continue;
        const LRESULT r = SendMessageA(c.list, f.lb, wp, lp);
        if (f.showsSelection) ShowSelection(c);
        return r;
    }
    switch (msg) {
        case CB_SHOWDROPDOWN:
            if (wp)
                Drop(c);
            else
                Close(c, true);
            return TRUE;
        case CB_GETDROPPEDSTATE:
            return Dropped(c) ? TRUE : FALSE;
        case CB_GETDROPPEDCONTROLRECT: {
            if (!lp) return CB_ERR;
            RECT r;
            GetWindowRect(c.hwnd, &r);
            r.bottom = r.top + c.fieldHeight + (c.Drops() ? c.droppedHeight : 0);
            *reinterpret_cast<RECT*>(lp) = r;
            return TRUE;
        }
        case CB_SETEXTENDEDUI:
            c.extendedUi = wp != 0;
            return CB_OKAY;
        case CB_GETEXTENDEDUI:
            return c.extendedUi ? TRUE : FALSE;
        case CB_LIMITTEXT:
            if (!c.edit) return CB_ERR;
            SendMessageA(c.edit, EM_LIMITTEXT, wp, 0);
            return TRUE;
        case CB_GETEDITSEL: {
            if (!c.edit) return CB_ERR;
            DWORD start = 0, end = 0;
            SendMessageA(c.edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                         reinterpret_cast<LPARAM>(&end));
            if (wp) *reinterpret_cast<DWORD*>(wp) = start;
            if (lp) *reinterpret_cast<DWORD*>(lp) = end;
            return MAKELONG(static_cast<WORD>(start), static_cast<WORD>(end));
        }
        case CB_SETEDITSEL:
            if (!c.edit) return CB_ERR;
            SendMessageA(c.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(lp))),
                         static_cast<SHORT>(HIWORD(lp)));
            return TRUE;
        case CB_SETITEMHEIGHT:
            if (static_cast<int>(wp) == -1) {
                const int h = LOWORD(lp);
                if (h <= 0 || h > 255) return CB_ERR;
                c.fieldHeight = h + 2 * (GetSystemMetrics(SM_CXEDGE) + kFieldMargin);
                RECT r;
                GetWindowRect(c.hwnd, &r);
                if (c.Drops())
                    SetWindowPos(c.hwnd, nullptr, 0, 0, r.right - r.left, c.fieldHeight,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                InvalidateRect(c.hwnd, nullptr, TRUE);
                return CB_OKAY;
            }
            return SendMessageA(c.list, LB_SETITEMHEIGHT, wp, lp);
        case CB_GETITEMHEIGHT:
            if (static_cast<int>(wp) == -1)
                return c.fieldHeight - 2 * (GetSystemMetrics(SM_CXEDGE) + kFieldMargin);
            return SendMessageA(c.list, LB_GETITEMHEIGHT, wp, lp);
        default:
            return DefWindowProcA(c.hwnd, msg, wp, lp);
    }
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

}  // namespace

void CloseComboList(HWND combo, bool accept) {
    if (Combo* c = Of(combo)) Close(*c, accept);
}

LRESULT CALLBACK ComboListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;  // the field keeps the focus
    if (msg == WM_CREATE)
        return CreateComboList(
            hwnd, static_cast<HWND>(reinterpret_cast<const CREATESTRUCTA*>(lp)->lpCreateParams));
    return ListBoxProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_CREATE) return Create(hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lp));
    Combo* combo = Of(hwnd);
    if (!combo) return DefWindowProcA(hwnd, msg, wp, lp);
    Combo& c = *combo;
    switch (msg) {
        case WM_PAINT:
            Paint(c);
            return 0;
        case WM_ERASEBKGND: {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_WINDOW));
            return 1;
        }
        case WM_COMMAND:
            PartNotice(c, wp);
            return 0;
        case WM_SETFOCUS:
            if (c.edit) {
                SetFocus(c.edit);
                return 0;
            }
            if (!c.focused) {
                c.focused = true;
                InvalidateRect(hwnd, nullptr, FALSE);
                Notify(c, CBN_SETFOCUS);
            }
            return 0;
        case WM_KILLFOCUS: {
            HWND to = reinterpret_cast<HWND>(wp);
            if (c.edit && to == c.edit) return 0;
            Close(c, false);
            if (c.focused) {
                c.focused = false;
                InvalidateRect(hwnd, nullptr, FALSE);
                Notify(c, CBN_KILLFOCUS);
            }
            return 0;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            if (GetFocus() != hwnd && GetFocus() != c.edit) SetFocus(hwnd);
            const POINT p{static_cast<SHORT>(LOWORD(lp)), static_cast<SHORT>(HIWORD(lp))};
            const RECT b = ButtonRect(c);
            const bool onButton = p.x >= b.left && p.x < b.right && p.y >= b.top && p.y < b.bottom;
            if (c.Drops() && (onButton || !c.HasEdit())) Toggle(c);
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            if (Key(c, msg, static_cast<int>(wp))) return 0;
            return DefWindowProcA(hwnd, msg, wp, lp);
        case WM_CHAR:
            if (!c.HasEdit() && wp >= ' ') {
                // Type-ahead through the list.
                SendMessageA(c.list, WM_CHAR, wp, lp);
                return 0;
            }
            return 0;
        case WM_GETDLGCODE:
            // An open list takes Enter and Escape before the dialog does.
            return DLGC_WANTARROWS | DLGC_WANTCHARS | (Dropped(c) ? DLGC_WANTMESSAGE : 0);
        case WM_SETFONT:
            if (c.edit) SendMessageA(c.edit, WM_SETFONT, wp, lp);
            SendMessageA(c.list, WM_SETFONT, wp, lp);
            return 0;
        case WM_GETFONT:
            return SendMessageA(c.list, WM_GETFONT, 0, 0);
        case WM_SETTEXT:
            if (c.edit) return SendMessageA(c.edit, WM_SETTEXT, wp, lp);
            {
                // A drop-down list takes a text by selecting its item.
                const LRESULT i =
                    SendMessageA(c.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lp);
                if (i == LB_ERR) return CB_ERR;
                SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
                ShowSelection(c);
                return TRUE;
            }
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            if (c.edit) return SendMessageA(c.edit, msg, wp, lp);
            const int sel = Selection(c);
            const std::string s = sel >= 0 ? ItemText(c, sel) : "";
            if (msg == WM_GETTEXTLENGTH) return static_cast<LRESULT>(s.size());
            if (!lp || wp == 0) return 0;
            const size_t n = std::min(s.size(), static_cast<size_t>(wp - 1));
            std::copy_n(s.data(), n, reinterpret_cast<char*>(lp));
            reinterpret_cast<char*>(lp)[n] = '\0';
            return static_cast<LRESULT>(n);
        }
        case WM_ENABLE:
            if (c.edit) EnableWindow(c.edit, static_cast<BOOL>(wp));
            InvalidateRect(hwnd, nullptr, TRUE);
            return 0;
        case WM_DESTROY:
            if (c.list) DestroyWindow(c.list);  // a drop-down list is no child of ours
            c.list = nullptr;
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrA(hwnd, 0, 0);
            delete combo;
            return DefWindowProcA(hwnd, msg, wp, lp);
        default:
            return Message(c, msg, wp, lp);
    }
}

}  // namespace plat::controls
