// InitCommonControls(Ex): the classes of the status bar, the progress bar
// and the tab control.
#include "comctl/common_controls.h"

#include <mutex>

#include "win/icons.h"

namespace plat::comctl {

HGDIOBJ SelectControlFont(HDC dc, HFONT font) {
    return SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
}

int TextHeight(HWND hwnd, HFONT font) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectControlFont(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return tm.tmHeight;
}

namespace {

void Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct Class {
            const char* name;
            WNDPROC proc;
            UINT style;
        } const classes[] = {
            {STATUSCLASSNAMEA, StatusBarProc, CS_DBLCLKS},
            {PROGRESS_CLASSA, ProgressProc, 0},
            {WC_TABCONTROLA, TabControlProc, CS_DBLCLKS},
        };
        for (const Class& c : classes) {
            WNDCLASSA wc{};
            wc.style = c.style | CS_GLOBALCLASS;
            wc.lpfnWndProc = c.proc;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = c.name;
            RegisterClassA(&wc);
        }
    });
}

}  // namespace
}  // namespace plat::comctl

extern "C" {

void WINAPI InitCommonControls(void) {
    plat::comctl::Register();
}

BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    if (!picce || picce->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    plat::comctl::Register();
    return TRUE;
}

HWND WINAPI CreateStatusWindowA(LONG style, LPCSTR lpszText, HWND hwndParent, UINT wID) {
    plat::comctl::Register();
    return CreateWindowExA(0, STATUSCLASSNAMEA, lpszText, static_cast<DWORD>(style), 0, 0, 0, 0,
                           hwndParent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(wID)), nullptr,
                           nullptr);
}

}  // extern "C"
