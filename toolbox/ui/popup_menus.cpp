// The window classes of the pop-up menus.
#include "toolbox/popup_menus.h"

#include "win/user.h"

namespace {

const char* const kPopupClasses[] = {"QXPRO3POPUP", "QXPRO3POPUPITEM"};

// The menu windows handle their messages once the menu code draws them;
// until then the default handling (which lets them be created).
LRESULT CALLBACK PopupWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

}  // namespace

QXTOOLS_API int32_t InitPopupMenus(HINSTANCE instance) {
    for (const char* name : kPopupClasses) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PopupWindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = name;
        if (!RegisterClassA(&wc)) {
            for (const char* done : kPopupClasses) {
                if (done == name) break;
                UnregisterClassA(done, instance);
            }
            return -1;
        }
    }
    return 0;
}

QXTOOLS_API void ExitPopupMenus(HINSTANCE instance) {
    for (const char* name : kPopupClasses) UnregisterClassA(name, instance);
}
