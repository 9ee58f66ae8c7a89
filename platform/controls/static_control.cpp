// The "Static" class: text, icons, bitmaps, rectangles, frames and etched
// lines. Only SS_NOTIFY statics take the mouse (STN_CLICKED).
#include <map>

#include "controls/control_drawing.h"
#include "controls/dialog_state.h"
#include "win/draw.h"
#include "win/frames.h"
#include "win/icons.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

struct Static {
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

std::map<HWND, Static>& Statics() {
    static auto* statics = new std::map<HWND, Static>;
    return *statics;
}

UINT TypeOf(LONG style) {
    return static_cast<UINT>(style & SS_TYPEMASK);
}

bool IsImage(UINT type) {
    return type == SS_ICON || type == SS_BITMAP;
}

// The colour of the rectangle and frame kinds.
int KindColour(UINT type) {
    switch (type) {
        case SS_BLACKRECT:
        case SS_BLACKFRAME:
            return COLOR_3DDKSHADOW;
        case SS_GRAYRECT:
        case SS_GRAYFRAME:
            return COLOR_3DSHADOW;
        default:
            return COLOR_3DHILIGHT;
    }
}

// An icon or bitmap static is as big as its image.
void FitImage(HWND w, const Static& s, UINT type) {
    if (!s.image) return;
    const SIZE size = ImageSize(s.image, type == SS_ICON);
    SetWindowPos(w, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// An icon or bitmap named by the window text: an ordinal ("\xFF" and two
// bytes, as a template gives it) or a resource name.
HANDLE LoadNamedImage(HWND w, const CREATESTRUCTA& cs, UINT type) {
    const char* name = cs.lpszName;
    if (!name || !*name) return nullptr;
    LPCSTR resource = name;
    if (static_cast<BYTE>(name[0]) == 0xFF)
        resource = MAKEINTRESOURCE(static_cast<BYTE>(name[1]) | (static_cast<BYTE>(name[2]) << 8));
    (void)w;
    return type == SS_ICON ? static_cast<HANDLE>(LoadIconA(cs.hInstance, resource))
                           : static_cast<HANDLE>(LoadBitmapA(cs.hInstance, resource));
}

void Paint(HWND w, HDC dc, const Static& s) {
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const UINT type = TypeOf(style);
    RECT client;
    GetClientRect(w, &client);
    if (type == SS_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_STATIC;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(w));
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = IsWindowEnabled(w) ? 0 : ODS_DISABLED;
        dis.hwndItem = w;
        dis.hDC = dc;
        dis.rcItem = client;
        SendMessageA(GetParent(w), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    const HFONT before = SelectFont(dc, s.font);
    HBRUSH back = ControlColours(w, dc, WM_CTLCOLORSTATIC);
    switch (type) {
        case SS_BLACKRECT:
        case SS_GRAYRECT:
        case SS_WHITERECT:
            FillRect(dc, &client, GetSysColorBrush(KindColour(type)));
            break;
        case SS_BLACKFRAME:
        case SS_GRAYFRAME:
        case SS_WHITEFRAME:
            FrameRect(dc, &client, GetSysColorBrush(KindColour(type)));
            break;
        case SS_ETCHEDHORZ:
            DrawEdge(dc, &client, EDGE_ETCHED, BF_TOP);
            break;
        case SS_ETCHEDVERT:
            DrawEdge(dc, &client, EDGE_ETCHED, BF_LEFT);
            break;
        case SS_ETCHEDFRAME:
            DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
            break;
        case SS_ICON:
            FillRect(dc, &client, back);
            if (s.image) DrawIcon(dc, 0, 0, static_cast<HICON>(s.image));
            break;
        case SS_BITMAP:
            FillRect(dc, &client, back);
            if (s.image)
                DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(s.image), 0, 0, 0, 0, 0,
                           DST_BITMAP);
            break;
        default: {
            UINT format = DT_EXPANDTABS;
            if (type == SS_CENTER)
                format |= DT_CENTER | DT_WORDBREAK;
            else if (type == SS_RIGHT)
                format |= DT_RIGHT | DT_WORDBREAK;
            else if (type == SS_LEFT)
                format |= DT_WORDBREAK;
            else
                format |= DT_SINGLELINE;  // SS_SIMPLE, SS_LEFTNOWORDWRAP
            if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
            if (type != SS_SIMPLE) FillRect(dc, &client, back);
            RECT drawn;
            DrawControlText(w, dc, client, format, IsWindowEnabled(w), &drawn);
            break;
        }
    }
    if (style & SS_SUNKEN) DrawEdge(dc, &client, BDR_SUNKENOUTER, BF_RECT);
    SelectObject(dc, before);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    Static& s = Statics()[w];
    LRESULT result;
    if (CommonControlMessage(w, msg, wp, lp, s.font, &result)) return result;
    const LONG style = GetWindowLongA(w, GWL_STYLE);
    const UINT type = TypeOf(style);
    switch (msg) {
        case WM_CREATE: {
            if (!IsImage(type)) break;
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
            s.image = LoadNamedImage(w, *cs, type);
            DefWindowProcA(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
            FitImage(w, s, type);
            return 0;
        }
        case WM_NCDESTROY:
            Statics().erase(w);
            break;
        case WM_NCHITTEST:
            return (style & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (style & SS_NOTIFY) NotifyParent(w, STN_CLICKED);
            return 0;
        case WM_GETDLGCODE:
            return DLGC_STATIC;
        case WM_PAINT:
            return PaintControl(w, [&](HDC dc) { Paint(w, dc, s); });
        case STM_SETICON:
        case STM_SETIMAGE: {
            const UINT wanted = msg == STM_SETICON || wp == IMAGE_ICON ? SS_ICON : SS_BITMAP;
            if (type != wanted) return 0;
            HANDLE before = s.image;
            s.image = reinterpret_cast<HANDLE>(msg == STM_SETICON ? wp : static_cast<WPARAM>(lp));
            FitImage(w, s, type);
            InvalidateRect(w, nullptr, TRUE);
            return reinterpret_cast<LRESULT>(before);
        }
        case STM_GETICON:
        case STM_GETIMAGE:
            return reinterpret_cast<LRESULT>(s.image);
        default:
            break;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace plat::controls
