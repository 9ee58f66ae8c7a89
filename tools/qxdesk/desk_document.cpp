// The Document window: a window record over an MDI child, as the program's
// document windows are made, with its update bracket, a scroll bar with
// Macintosh values and a button that opens the library's own pop-up menu.
#include <algorithm>
#include <string>
#include <vector>

#include "desk.h"
#include "toolbox/controls.h"
#include "toolbox/menus.h"
#include "toolbox/popup_menus.h"
#include "toolbox/ports.h"
#include "toolbox/window_records.h"
#include "win/mdi.h"
#include "win/scroll_bars.h"
#include "win/version.h"

namespace qxdesk {
namespace {

constexpr const char* kDocumentClass = "QxDeskDocument";
constexpr int kLines = 40, kLineHeight = 16, kBarWidth = 16;
constexpr UINT kPopupButton = 1;

struct Document {
    WindowRecord record{};
    HWND bar = nullptr;
    HWND button = nullptr;
    MenuHandle menu = nullptr;
};

Document& Doc() {
    static Document d;
    return d;
}

// Made in place: growing a one-byte vector by insert trips GCC's bounds
// analysis at -O2 (a false -Warray-bounds).
std::vector<unsigned char> Pascal(const std::string& text) {
    std::vector<unsigned char> p(text.size() + 1);
    p[0] = static_cast<unsigned char>(text.size());
    std::copy(text.begin(), text.end(), p.begin() + 1);
    return p;
}

// The pop-up: plain items, a bitmap item, a submenu and a row-major one.
MenuHandle BuildMenu() {
    Handle list = DeskMenuList(), store = DeskItemStore();
    if (!list || !store) return nullptr;
    MenuHandle menu = ML_NewMenu(60, Pascal("Pop-up").data(), store, list);
    MenuHandle sizes = ML_NewMenu(61, Pascal("Sizes").data(), store, list);
    MenuHandle styles = ML_NewMenu(62, Pascal("Styles").data(), store, list);
    M_AppendMenu(menu, Pascal("Plain;Checked;(-;Picture;Sizes;Styles").data());
    M_AppendMenu(sizes, Pascal("9;10;12;14;18;24").data());
    M_AppendMenu(styles, Pascal("Bold;Italic;Underline").data());
    SetMenuRowMajor(styles);
    for (MenuHandle sub : {sizes, styles}) M_InsertMenu(sub, -1, 0);
    SetItemMark(menu, 5, 61);
    ML_SetItemCmd(menu, 5, 27, 0);
    SetItemMark(menu, 6, 62);
    ML_SetItemCmd(menu, 6, 27, 0);
    CheckItem(menu, 2, true);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 12);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int x = 0; x < 48; x += 6) {
        RECT stripe{x, 0, x + 3, 12};
        FillRect(dc, &stripe, GetSysColorBrush(COLOR_HIGHLIGHT));
        RECT gap{x + 3, 0, x + 6, 12};
        FillRect(dc, &gap, GetSysColorBrush(COLOR_WINDOW));
    }
    SelectObject(dc, old);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    SetItemBitmap(menu, 4, bitmap);
    ToggleItemBitmap(menu, 4, true);
    return menu;
}

void Layout(HWND w) {
    RECT client{};
    GetClientRect(w, &client);
    Document& d = Doc();
    MoveWindow(d.bar, client.right - kBarWidth, 0, kBarWidth, client.bottom, TRUE);
    SetScrollPage(d.bar, int16_t(client.bottom / kLineHeight));
    SetCtlMin(d.bar, 0);
    SetCtlMax(d.bar, int16_t(kLines - client.bottom / kLineHeight));
}

// Only what the update region names is drawn: the bracket limits the
// port's visible region to it.
void Paint() {
    WindowRecord& r = Doc().record;
    BeginUpdate(&r);
    ML_EraseRect(&r.port, &r.port.portRect);
    for (int line = 0; line < kLines; ++line) {
        ML_MoveTo(&r.port, 8, int16_t(line * kLineHeight + 12));
        ML_DrawString(&r.port, Pascal("Line " + std::to_string(line + 1)).data());
    }
    EndUpdate(&r);
}

void Scroll(WPARAM code) {
    Document& d = Doc();
    int value = GetCtlValue(d.bar);
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_PAGE, 0, 0, 0, 0, 0};
    GetScrollInfo(d.bar, SB_CTL, &info);
    const int page = std::max(1, int(info.nPage));
    switch (LOWORD(code)) {
        case SB_LINEUP:
            value -= 1;
            break;
        case SB_LINEDOWN:
            value += 1;
            break;
        case SB_PAGEUP:
            value -= page;
            break;
        case SB_PAGEDOWN:
            value += page;
            break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION:
            value = int16_t(HIWORD(code));
            break;
        default:
            return;
    }
    value = std::max<int>(GetCtlMin(d.bar), std::min<int>(value, GetCtlMax(d.bar)));
    SetCtlValue(d.bar, int16_t(value));
    ML_SetOrigin(&d.record.port, 0, int16_t(value * kLineHeight));
    ML_InvalRect(&d.record, &d.record.port.portRect);
}

void OpenPopup(HWND w) {
    Document& d = Doc();
    if (!d.menu) d.menu = BuildMenu();
    if (!d.menu) return;
    RECT r{};
    GetWindowRect(d.button, &r);
    const int32_t chosen =
        ML_PopUpMenuSelect(d.menu, int16_t(r.bottom), int16_t(r.left), w, nullptr, 0, 2, 0);
    Log("pop-up chose " + std::to_string(chosen >> 16) + " " + std::to_string(chosen & 0xFFFF));
}

LRESULT CALLBACK DocumentProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    Document& d = Doc();
    switch (message) {
        case WM_CREATE: {
            const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // Made directly the record is the creation parameter; made by
            // the MDI client it is the request's.
            auto* record = static_cast<WindowPtr>(cs->lpCreateParams);
            if (LOBYTE(LOWORD(GetVersion())) < 4)
                record = reinterpret_cast<WindowPtr>(
                    static_cast<const MDICREATESTRUCTA*>(cs->lpCreateParams)->lParam);
            record->port.window = w;
            ML_OpenPort(&record->port);
            d.bar = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 0, 0,
                                    kBarWidth, 10, w, nullptr, nullptr, nullptr);
            d.button = CreateWindowExA(0, "BUTTON", "Pop-up", WS_CHILD | WS_VISIBLE, 120, 8, 80, 24,
                                       w, reinterpret_cast<HMENU>(kPopupButton), nullptr, nullptr);
            break;
        }
        case WM_SIZE:
            DefMDIChildProcA(w, message, wParam, lParam);
            Layout(w);
            UpdateGrafPort(&d.record.port);
            return 0;
        case WM_MOVE:
            ML_MoveUpdateRgn(&d.record);
            break;
        case WM_PAINT: {
            Paint();
            // What the bracket leaves (the frame's own painting).
            PAINTSTRUCT ps{};
            BeginPaint(w, &ps);
            EndPaint(w, &ps);
            return 0;
        }
        case WM_VSCROLL:
            Scroll(wParam);
            return 0;
        case WM_COMMAND:
            if (LOWORD(wParam) == kPopupButton) OpenPopup(w);
            return 0;
        case WM_DESTROY:
            M_CloseWindow(&d.record);
            d.bar = d.button = nullptr;
            break;
        default:
            break;
    }
    return DefMDIChildProcA(w, message, wParam, lParam);
}

}  // namespace

void OpenDocument(HWND client) {
    Document& d = Doc();
    if (d.record.port.window && IsWindow(d.record.port.window)) {
        SelectWindow(&d.record);
        return;
    }
    WNDCLASSA wc{};
    wc.lpfnWndProc = DocumentProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kDocumentClass;
    RegisterClassA(&wc);
    ML_InitWindows();
    const Rect bounds{60, 40, 360, 300};
    ML_NewWindow(nullptr, kDocumentClass, &d.record, &bounds, client, Pascal("Document").data(), 1,
                 1, 0, kFrontmostWindow, 0);
    // Where a test finds the text, the bar's arrows and the button.
    if (!d.record.port.window) return;
    LogClientOrigin("document at ", d.record.port.window);
    RECT bar{};
    GetWindowRect(d.bar, &bar);
    Log("document bar " + std::to_string(bar.left) + " " + std::to_string(bar.top) + " " +
        std::to_string(bar.right) + " " + std::to_string(bar.bottom));
    LogClientOrigin("document button at ", d.button);
}

}  // namespace qxdesk
