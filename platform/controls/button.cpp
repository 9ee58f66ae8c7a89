// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons. A press takes the capture; the click comes when
// the button is released over it (or Space is let go).
#include <algorithm>

#include "controls/control_drawing.h"
#include "controls/dialog_state.h"
#include "plat/window_services.h"
#include "win/draw.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

struct Button : WindowState {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;  // the mouse pressed it and holds the capture
    bool spaceDown = false;
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

constexpr int kBoxSize = 13;  // check box and radio button marks, pixels

UINT TypeOf(LONG style) {
    return static_cast<UINT>(style & BS_TYPEMASK);
}
bool IsCheckBox(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
           type == BS_AUTO3STATE;
}
bool IsRadio(UINT type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool IsPush(UINT type) {
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

void OwnerDraw(HWND w, HDC dc, const Button& b, UINT action) {
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(w));
    dis.itemAction = action;
    dis.itemState = (b.pushed ? ODS_SELECTED : 0) | (b.focused ? ODS_FOCUS : 0) |
                    (IsWindowEnabled(w) ? 0 : ODS_DISABLED);
    dis.hwndItem = w;
    dis.hDC = dc;
    GetClientRect(w, &dis.rcItem);
    SendMessageA(GetParent(w), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// The label: text, or the BS_BITMAP / BS_ICON image, centred in `r` for a
// push button, else at its left.
void DrawLabel(HWND w, HDC dc, const Button& b, RECT r, UINT align, RECT* textRect) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const bool enabled = IsWindowEnabled(w);
    if ((style & (BS_BITMAP | BS_ICON)) && b.image) {
        const bool icon = (style & BS_ICON) != 0;
        SIZE size = ImageSize(b.image, icon);
        int x = align == DT_CENTER ? (r.left + r.right - size.cx) / 2 : r.left;
        int y = (r.top + r.bottom - size.cy) / 2;
        DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(b.image), 0, x, y, 0, 0,
                   (icon ? DST_ICON : DST_BITMAP) | (enabled ? DSS_NORMAL : DSS_DISABLED));
        *textRect = RECT{x, y, x + size.cx, y + size.cy};
        return;
    }
    DrawControlText(w, dc, r, align | DT_VCENTER | DT_SINGLELINE, enabled, textRect);
}

void Paint(HWND w, HDC dc, Button& b) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const UINT type = TypeOf(style);
    if (type == BS_OWNERDRAW) {
        OwnerDraw(w, dc, b, ODA_DRAWENTIRE);
        return;
    }
    RECT client;
    GetClientRect(w, &client);
    const HFONT before = SelectFont(dc, b.font);
    HBRUSH back = ControlColours(w, dc, WM_CTLCOLORBTN);
    SetBkMode(dc, TRANSPARENT);
    const bool pushLike =
        IsPush(type) || ((style & BS_PUSHLIKE) && (IsCheckBox(type) || IsRadio(type)));
    RECT text{};
    if (type == BS_GROUPBOX) {
        FillRect(dc, &client, back);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        RECT frame = client;
        frame.top += tm.tmHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        char title[256];
        if (GetWindowTextA(w, title, sizeof title) > 0) {
            RECT label{client.left + 8, client.top, client.right - 8, client.top + tm.tmHeight};
            RECT measured = label;
            DrawTextA(dc, title, -1, &measured, DT_SINGLELINE | DT_CALCRECT);
            measured.left -= 2;
            measured.right += 2;
            FillRect(dc, &measured, back);
            DrawControlText(w, dc, label, DT_LEFT | DT_SINGLELINE, IsWindowEnabled(w), &text);
        }
    } else if (pushLike) {
        const bool down = b.pushed || (!IsPush(type) && b.check == BST_CHECKED);
        RECT face = client;
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &face, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            Inflate(face, -1, -1);
        }
        DrawFrameControl(dc, &face, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0));
        RECT inside = face;
        Inflate(inside, -2, -2);
        if (down) Offset(inside, 1, 1);
        DrawLabel(w, dc, b, inside, DT_CENTER, &text);
        if (b.focused) {
            RECT focus = face;
            Inflate(focus, -4, -4);
            DrawFocusRect(dc, &focus);
        }
    } else {
        FillRect(dc, &client, back);
        const bool leftText = (style & BS_LEFTTEXT) != 0;
        RECT box{0, 0, kBoxSize, kBoxSize};
        Offset(box, leftText ? client.right - kBoxSize : client.left,
               (client.top + client.bottom - kBoxSize) / 2);
        UINT state = IsRadio(type)
                         ? DFCS_BUTTONRADIO
                         : (b.check == BST_INDETERMINATE ? DFCS_BUTTON3STATE : DFCS_BUTTONCHECK);
        if (b.check != BST_UNCHECKED) state |= DFCS_CHECKED;
        if (b.pushed) state |= DFCS_PUSHED;
        if (!IsWindowEnabled(w)) state |= DFCS_INACTIVE;
        DrawFrameControl(dc, &box, DFC_BUTTON, state);
        RECT label = client;
        if (leftText)
            label.right -= kBoxSize + 4;
        else
            label.left += kBoxSize + 4;
        DrawLabel(w, dc, b, label, DT_LEFT, &text);
        if (b.focused) {
            Inflate(text, 1, 1);
            text.left = std::max(text.left, client.left);
            text.top = std::max(text.top, client.top);
            text.right = std::min(text.right, client.right);
            text.bottom = std::min(text.bottom, client.bottom);
            DrawFocusRect(dc, &text);
        }
    }
    SelectObject(dc, before);
}

void Redraw(HWND w) {
    InvalidateRect(w, nullptr, FALSE);
}

// Unchecks the other auto radio buttons of the button's group.
void UncheckGroup(HWND w) {
    HWND parent = GetParent(w);
    if (!parent) return;
    for (HWND c = GetNextDlgGroupItem(parent, w, FALSE); c && c != w;
         c = GetNextDlgGroupItem(parent, c, FALSE)) {
        if (TypeOf(GetWindowLongA(c, GWL_STYLE)) == BS_AUTORADIOBUTTON &&
            (DialogCode(c) & DLGC_RADIOBUTTON))
            SendMessageA(c, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

void Click(HWND w, const Button& b) {
    const UINT type = TypeOf(GetWindowLongA(w, GWL_STYLE));
    switch (type) {
        case BS_AUTOCHECKBOX:
            SendMessageA(w, BM_SETCHECK, b.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
            break;
        case BS_AUTO3STATE:
            SendMessageA(w, BM_SETCHECK, (b.check + 1) % 3, 0);
            break;
        case BS_AUTORADIOBUTTON:
            SendMessageA(w, BM_SETCHECK, BST_CHECKED, 0);
            UncheckGroup(w);
            break;
        default:
            break;
    }
    NotifyParent(w, BN_CLICKED);
}

UINT TypeOf(const Button& b) {
    return TypeOf(GetWindowLongA(b.hwnd, GWL_STYLE));
}

// The owner-drawn look follows a change at once (ODA_FOCUS, ODA_SELECT);
// the others are drawn again at the next paint.
void ShowChange(Button& b, UINT ownerDrawAction) {
    if (TypeOf(b) != BS_OWNERDRAW) {
        Redraw(b.hwnd);
        return;
    }
    HDC dc = GetDC(b.hwnd);
    OwnerDraw(b.hwnd, dc, b, ownerDrawAction);
    ReleaseDC(b.hwnd, dc);
}

void SetPushed(Button& b, bool pushed) {
    if (b.pushed == pushed) return;
    b.pushed = pushed;
    ShowChange(b, ODA_SELECT);
}

bool Inside(HWND w, LPARAM lp) {
    RECT r;
    GetClientRect(w, &r);
    const POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
    return Contains(r, p);
}

UINT DlgCode(LONG style) {
    switch (TypeOf(style)) {
        case BS_DEFPUSHBUTTON:
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
            return DLGC_STATIC;
        default:
            return DLGC_BUTTON;
    }
}

// WM_GETDLGCODE: push buttons say whether they are the default one, radio
// buttons that arrows move among them, group boxes that they are static.
LRESULT OnGetDlgCode(Button& b, WPARAM, LPARAM) {
    return DlgCode(GetWindowLongA(b.hwnd, GWL_STYLE));
}

// WM_PAINT: the button as its style draws it, or WM_DRAWITEM to the parent
// (ODA_DRAWENTIRE) for BS_OWNERDRAW.
LRESULT OnPaint(Button& b, WPARAM, LPARAM) {
    return PaintControl(b.hwnd, [&](HDC dc) { Paint(b.hwnd, dc, b); });
}

// The focus rectangle follows the focus; a button held down by Space comes
// up unclicked when the focus leaves.
void Focus(Button& b, bool gained) {
    b.focused = gained;
    if (!gained) {
        if (b.spaceDown) SetPushed(b, false);
        b.spaceDown = false;
    }
    ShowChange(b, ODA_FOCUS);
}
// WM_SETFOCUS: the button shows the focus.
LRESULT OnSetFocus(Button& b, WPARAM, LPARAM) {
    Focus(b, true);
    return 0;
}

// WM_KILLFOCUS: the button no longer shows the focus, and lets Space go.
LRESULT OnKillFocus(Button& b, WPARAM, LPARAM) {
    Focus(b, false);
    return 0;
}

// WM_NCHITTEST: a group box lets the mouse through to the controls it
// frames, which lie beneath it in the z-order.
LRESULT OnNcHitTest(Button& b, WPARAM wp, LPARAM lp) {
    if (TypeOf(b) == BS_GROUPBOX) return HTTRANSPARENT;
    return DefWindowProcA(b.hwnd, WM_NCHITTEST, wp, lp);
}

// WM_LBUTTONDOWN: a press (not on a group box) takes the capture and the
// focus and pushes the button in; the click comes at the release over it.
LRESULT OnLButtonDown(Button& b, WPARAM, LPARAM) {
    if (TypeOf(b) == BS_GROUPBOX) return 0;
    SetCapture(b.hwnd);
    if (GetFocus() != b.hwnd) SetFocus(b.hwnd);
    b.tracking = true;
    SetPushed(b, true);
    return 0;
}

// WM_LBUTTONDBLCLK: radio buttons, owner-drawn buttons and BS_NOTIFY
// buttons tell the parent BN_DOUBLECLICKED; the second press is a press
// again for push and owner-drawn buttons and for buttons that do not tell.
LRESULT OnLButtonDblClk(Button& b, WPARAM wp, LPARAM lp) {
    const UINT type = TypeOf(b);
    if (IsRadio(type) || type == BS_OWNERDRAW || (GetWindowLongA(b.hwnd, GWL_STYLE) & BS_NOTIFY)) {
        NotifyParent(b.hwnd, BN_DOUBLECLICKED);
        if (!IsPush(type) && type != BS_OWNERDRAW) return 0;
    }
    return OnLButtonDown(b, wp, lp);
}

// WM_MOUSEMOVE: while the mouse holds it, the button is pushed in only
// while the pointer is over it.
LRESULT OnMouseMove(Button& b, WPARAM, LPARAM lp) {
    if (b.tracking) SetPushed(b, Inside(b.hwnd, lp));
    return 0;
}

// WM_LBUTTONUP: the button comes up and lets the capture go; released over
// it, it is clicked (auto check boxes and radio buttons change, BN_CLICKED).
LRESULT OnLButtonUp(Button& b, WPARAM, LPARAM lp) {
    if (!b.tracking) return 0;
    const bool click = b.pushed && Inside(b.hwnd, lp);
    b.tracking = false;
    SetPushed(b, false);
    ReleaseCapture();
    if (click) Click(b.hwnd, b);
    return 0;
}

// WM_CAPTURECHANGED: a button losing the capture while pressed comes up
// unclicked.
LRESULT OnCaptureChanged(Button& b, WPARAM, LPARAM) {
    if (b.tracking) {
        b.tracking = false;
        SetPushed(b, false);
    }
    return 0;
}

// WM_KEYDOWN: Space pushes the button in (group boxes excepted).
LRESULT OnKeyDown(Button& b, WPARAM wp, LPARAM) {
    if (wp == VK_SPACE && !b.spaceDown && TypeOf(b) != BS_GROUPBOX) {
        b.spaceDown = true;
        SetPushed(b, true);
    }
    return 0;
}

// WM_KEYUP: Space let go clicks the button it pushed in.
LRESULT OnKeyUp(Button& b, WPARAM wp, LPARAM) {
    if (wp == VK_SPACE && b.spaceDown) {
        b.spaceDown = false;
        SetPushed(b, false);
        Click(b.hwnd, b);
    }
    return 0;
}

// WM_CHAR: the Space character is the button's own (the key pressed it);
// the others get the default handling.
LRESULT OnChar(Button& b, WPARAM wp, LPARAM lp) {
    if (wp == ' ') return 0;
    return DefWindowProcA(b.hwnd, WM_CHAR, wp, lp);
}

// BM_GETCHECK: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
LRESULT OnGetCheck(Button& b, WPARAM, LPARAM) {
    return b.check;
}

// BM_SETCHECK: check boxes and radio buttons take the state (a two-state
// box takes BST_INDETERMINATE as checked); other buttons ignore it.
LRESULT OnSetCheck(Button& b, WPARAM wp, LPARAM) {
    const UINT type = TypeOf(b);
    if (!IsCheckBox(type) && !IsRadio(type)) return 0;
    UINT check = static_cast<UINT>(wp);
    if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
        check = BST_CHECKED;
    if (check != b.check) {
        b.check = check;
        Redraw(b.hwnd);
    }
    return 0;
}

// BM_GETSTATE: the check state with BST_PUSHED and BST_FOCUS.
LRESULT OnGetState(Button& b, WPARAM, LPARAM) {
    return b.check | (b.pushed ? BST_PUSHED : 0) | (b.focused ? BST_FOCUS : 0);
}

// BM_SETSTATE: pushes the button in (non-zero) or lets it up, as the mouse
// would, without a click.
LRESULT OnSetState(Button& b, WPARAM wp, LPARAM) {
    SetPushed(b, wp != 0);
    return 0;
}

// BM_SETSTYLE: the button's BS_ style in the style's low word, drawn anew
// when lParam asks.
LRESULT OnSetStyle(Button& b, WPARAM wp, LPARAM lp) {
    const LONG style = GetWindowLongA(b.hwnd, GWL_STYLE);
    SetWindowLongA(b.hwnd, GWL_STYLE, static_cast<LONG>((style & ~0xFFFF) | (wp & 0xFFFF)));
    if (lp) Redraw(b.hwnd);
    return 0;
}

// BM_CLICK: a press and a release of the mouse on the button.
LRESULT OnClick(Button& b, WPARAM, LPARAM) {
    SendMessageA(b.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    SendMessageA(b.hwnd, WM_LBUTTONUP, 0, 0);
    return 0;
}

// BM_GETIMAGE: the BS_BITMAP or BS_ICON image of the type asked for, else
// NULL.
LRESULT OnGetImage(Button& b, WPARAM wp, LPARAM) {
    return wp == b.imageType ? reinterpret_cast<LRESULT>(b.image) : 0;
}

// BM_SETIMAGE: the image the button shows (IMAGE_BITMAP or IMAGE_ICON);
// the image before, when it was of the same type.
LRESULT OnSetImage(Button& b, WPARAM wp, LPARAM lp) {
    HANDLE before = b.imageType == wp ? b.image : nullptr;
    b.image = reinterpret_cast<HANDLE>(lp);
    b.imageType = static_cast<UINT>(wp);
    Redraw(b.hwnd);
    return reinterpret_cast<LRESULT>(before);
}

constexpr Route<Button> kRoutes[] = {
    {WM_NCDESTROY, OnNcDestroy<Button>},
    {WM_SETFONT, OnSetFont<Button>},
    {WM_GETFONT, OnGetFont<Button>},
    {WM_SETTEXT, OnSetText<Button>},
    {WM_ENABLE, OnEnable<Button>},
    {WM_ERASEBKGND, OnEraseBkgnd<Button>},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_PAINT, OnPaint},
    {WM_SETFOCUS, OnSetFocus},
    {WM_KILLFOCUS, OnKillFocus},
    {WM_NCHITTEST, OnNcHitTest},
    {WM_LBUTTONDOWN, OnLButtonDown},
    {WM_LBUTTONDBLCLK, OnLButtonDblClk},
    {WM_MOUSEMOVE, OnMouseMove},
    {WM_LBUTTONUP, OnLButtonUp},
    {WM_CAPTURECHANGED, OnCaptureChanged},
    {WM_KEYDOWN, OnKeyDown},
    {WM_KEYUP, OnKeyUp},
    {WM_CHAR, OnChar},
    {BM_GETCHECK, OnGetCheck},
    {BM_SETCHECK, OnSetCheck},
    {BM_GETSTATE, OnGetState},
    {BM_SETSTATE, OnSetState},
    {BM_SETSTYLE, OnSetStyle},
    {BM_CLICK, OnClick},
    {BM_GETIMAGE, OnGetImage},
    {BM_SETIMAGE, OnSetImage},
};

}  // namespace

LRESULT CALLBACK ButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, w, msg, wp, lp);
}

}  // namespace plat::controls
