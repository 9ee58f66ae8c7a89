// The "Static" class: text, icons, bitmaps, rectangles, frames and etched
// lines. Only SS_NOTIFY statics take the mouse (STN_CLICKED).
#include "controls/control_drawing.h"
#include "controls/dialog_state.h"
#include "plat/window_services.h"
#include "win/draw.h"
#include "win/frames.h"
#include "win/icons.h"
#include "win/system_colours.h"

namespace plat::controls {
namespace {

struct Static : WindowState {
    HFONT font = nullptr;
    HANDLE image = nullptr;
};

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

UINT TypeOf(const Static& s) {
    return TypeOf(GetWindowLongA(s.hwnd, GWL_STYLE));
}

bool Notifies(const Static& s) {
    return (GetWindowLongA(s.hwnd, GWL_STYLE) & SS_NOTIFY) != 0;
}

// WM_CREATE: an icon or bitmap static loads the image its text names from
// the creating module, keeps no text and takes the image's size.
LRESULT OnCreate(Static& s, WPARAM wp, LPARAM lp) {
    const UINT type = TypeOf(s);
    if (!IsImage(type)) return DefWindowProcA(s.hwnd, WM_CREATE, wp, lp);
    s.image = LoadNamedImage(s.hwnd, *reinterpret_cast<const CREATESTRUCTA*>(lp), type);
    DefWindowProcA(s.hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    FitImage(s.hwnd, s, type);
    return 0;
}

// WM_NCHITTEST: only an SS_NOTIFY static takes the mouse; the others let it
// through to what lies below (HTTRANSPARENT).
LRESULT OnNcHitTest(Static& s, WPARAM, LPARAM) {
    return Notifies(s) ? HTCLIENT : HTTRANSPARENT;
}

// WM_LBUTTONDOWN and WM_LBUTTONDBLCLK: an SS_NOTIFY static tells its parent
// STN_CLICKED.
LRESULT OnClick(Static& s, WPARAM, LPARAM) {
    if (Notifies(s)) NotifyParent(s.hwnd, STN_CLICKED);
    return 0;
}

// WM_GETDLGCODE: a static takes no keys (DLGC_STATIC).
LRESULT OnGetDlgCode(Static&, WPARAM, LPARAM) {
    return DLGC_STATIC;
}

// WM_PAINT: the text, image, rectangle, frame or line the type names, or
// WM_DRAWITEM to the parent for SS_OWNERDRAW.
LRESULT OnPaint(Static& s, WPARAM, LPARAM) {
    return PaintControl(s.hwnd, [&](HDC dc) { Paint(s.hwnd, dc, s); });
}

// The image an icon or bitmap static shows, resized to it; the image
// before, or NULL when the static is of the other kind.
LRESULT SetImage(Static& s, UINT kind, HANDLE image) {
    const UINT type = TypeOf(s);
    if (type != kind) return 0;
    HANDLE before = s.image;
    s.image = image;
    FitImage(s.hwnd, s, type);
    InvalidateRect(s.hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(before);
}

// STM_SETICON: an SS_ICON static shows the icon.
LRESULT OnSetIcon(Static& s, WPARAM wp, LPARAM) {
    return SetImage(s, SS_ICON, reinterpret_cast<HANDLE>(wp));
}

// STM_SETIMAGE: an SS_ICON or SS_BITMAP static shows the image of its kind
// (IMAGE_ICON or IMAGE_BITMAP in wParam).
LRESULT OnSetImage(Static& s, WPARAM wp, LPARAM lp) {
    return SetImage(s, wp == IMAGE_ICON ? SS_ICON : SS_BITMAP, reinterpret_cast<HANDLE>(lp));
}

// STM_GETICON and STM_GETIMAGE: the image shown.
LRESULT OnGetImage(Static& s, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(s.image);
}

constexpr Route<Static> kRoutes[] = {
    {WM_NCDESTROY, OnNcDestroy<Static>},
    {WM_SETFONT, OnSetFont<Static>},
    {WM_GETFONT, OnGetFont<Static>},
    {WM_SETTEXT, OnSetText<Static>},
    {WM_ENABLE, OnEnable<Static>},
    {WM_ERASEBKGND, OnEraseBkgnd<Static>},
    {WM_CREATE, OnCreate},
    {WM_NCHITTEST, OnNcHitTest},
    {WM_LBUTTONDOWN, OnClick},
    {WM_LBUTTONDBLCLK, OnClick},
    {WM_GETDLGCODE, OnGetDlgCode},
    {WM_PAINT, OnPaint},
    {STM_SETICON, OnSetIcon},
    {STM_SETIMAGE, OnSetImage},
    {STM_GETICON, OnGetImage},
    {STM_GETIMAGE, OnGetImage},
};

}  // namespace

LRESULT CALLBACK StaticProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    return Dispatch(kRoutes, w, msg, wp, lp);
}

}  // namespace plat::controls
