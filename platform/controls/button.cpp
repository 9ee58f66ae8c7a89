// The "Button" class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons. A press takes the capture; the click comes when
// the button is released over it (or Space is let go).
#include <algorithm>
#include <map>

#include "controls/control_drawing.h"
#include "controls/dialog_state.h"
#include "win/draw.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

struct Button {
    UINT check = BST_UNCHECKED;
    bool pushed = false;
    bool focused = false;
    bool tracking = false;  // the mouse pressed it and holds the capture
    bool spaceDown = false;
    HFONT font = nullptr;
    HANDLE image = nullptr;
    UINT imageType = IMAGE_BITMAP;
};

std::map<HWND, Button>& Buttons() {
    static auto* buttons = new std::map<HWND, Button>;
    return *buttons;
}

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

void Click(HWND w) {
    const UINT type = TypeOf(GetWindowLongA(w, GWL_STYLE));
    Button& b = Buttons()[w];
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

void SetPushed(HWND w, Button& b, bool pushed) {
    if (b.pushed == pushed) return;
    b.pushed = pushed;
    if (TypeOf(GetWindowLongA(w, GWL_STYLE)) == BS_OWNERDRAW) {
        HDC dc = GetDC(w);
        OwnerDraw(w, dc, b, ODA_SELECT);
        ReleaseDC(w, dc);
    } else {
        Redraw(w);
    }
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

}  // namespace

LRESULT CALLBACK ButtonProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    Button& b = Buttons()[w];
    LRESULT result;
    if (CommonControlMessage(w, msg, wp, lp, b.font, &result)) return result;
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const UINT type = TypeOf(style);
    switch (msg) {
        case WM_NCDESTROY:
            Buttons().erase(w);
            return DefWindowProcA(w, msg, wp, lp);
        case WM_GETDLGCODE:
            return DlgCode(style);
        case WM_PAINT:
            return PaintControl(w, [&](HDC dc) { Paint(w, dc, b); });
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            b.focused = msg == WM_SETFOCUS;
            if (!b.focused) {
                if (b.spaceDown) SetPushed(w, b, false);
                b.spaceDown = false;
            }
            if (type == BS_OWNERDRAW) {
                HDC dc = GetDC(w);
                OwnerDraw(w, dc, b, ODA_FOCUS);
                ReleaseDC(w, dc);
            } else {
                Redraw(w);
            }
            return 0;
        case WM_LBUTTONDBLCLK:
            if (IsRadio(type) || type == BS_OWNERDRAW || (style & BS_NOTIFY)) {
                NotifyParent(w, BN_DOUBLECLICKED);
                if (!IsPush(type) && type != BS_OWNERDRAW) return 0;
            }
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (type == BS_GROUPBOX) return 0;
            SetCapture(w);
            if (GetFocus() != w) SetFocus(w);
            b.tracking = true;
            SetPushed(w, b, true);
            return 0;
        case WM_MOUSEMOVE:
            if (b.tracking) SetPushed(w, b, Inside(w, lp));
            return 0;
        case WM_LBUTTONUP: {
            if (!b.tracking) return 0;
            const bool click = b.pushed && Inside(w, lp);
            b.tracking = false;
            SetPushed(w, b, false);
            ReleaseCapture();
            if (click) Click(w);
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (b.tracking) {
                b.tracking = false;
                SetPushed(w, b, false);
            }
            return 0;
        case WM_KEYDOWN:
            if (wp == VK_SPACE && !b.spaceDown && type != BS_GROUPBOX) {
                b.spaceDown = true;
                SetPushed(w, b, true);
            }
            return 0;
        case WM_KEYUP:
            if (wp == VK_SPACE && b.spaceDown) {
                b.spaceDown = false;
                SetPushed(w, b, false);
                Click(w);
            }
            return 0;
        case WM_CHAR:
            if (wp == ' ') return 0;
            break;
        case BM_GETCHECK:
            return b.check;
        case BM_SETCHECK: {
            if (!IsCheckBox(type) && !IsRadio(type)) return 0;
            UINT check = static_cast<UINT>(wp);
            if (check == BST_INDETERMINATE && type != BS_3STATE && type != BS_AUTO3STATE)
                check = BST_CHECKED;
            if (check != b.check) {
                b.check = check;
                Redraw(w);
            }
            return 0;
        }
        case BM_GETSTATE:
            return b.check | (b.pushed ? BST_PUSHED : 0) | (b.focused ? BST_FOCUS : 0);
        case BM_SETSTATE:
            SetPushed(w, b, wp != 0);
            return 0;
        case BM_SETSTYLE:
            SetWindowLongA(w, GWL_STYLE, static_cast<LONG>((style & ~0xFFFF) | (wp & 0xFFFF)));
            if (lp) Redraw(w);
            return 0;
        case BM_CLICK:
            SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, 0);
            SendMessageA(w, WM_LBUTTONUP, 0, 0);
            return 0;
        case BM_GETIMAGE:
            return wp == b.imageType ? reinterpret_cast<LRESULT>(b.image) : 0;
        case BM_SETIMAGE: {
            HANDLE before = b.imageType == wp ? b.image : nullptr;
            b.image = reinterpret_cast<HANDLE>(lp);
            b.imageType = static_cast<UINT>(wp);
            Redraw(w);
            return reinterpret_cast<LRESULT>(before);
        }
        default:
            break;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace plat::controls
