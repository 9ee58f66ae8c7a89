// InitMainWindows: the memory zone, the drawing cache, the window and menu
// managers, then the frame window with its MDI client and status bar.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell/application.h"
#include "app/shell/frame_placement.h"
#include "app/shell/splash_text.h"
#include "app/shell/stop_box.h"
#include "app/shell/window_menu.h"
#include "app/support/drawing_calls.h"
#include "app/support/menu_calls.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "shell/steps.h"
#include "toolbox/intl_text.h"
#include "toolbox/memory.h"
#include "toolbox/os_utilities.h"
#include "toolbox/ports.h"
#include "toolbox/settings.h"
#include "toolbox/window_records.h"
#include "win/commctrl.h"
#include "win/frames.h"
#include "win/mdi.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {

constexpr int kCannotWriteSettingsString = 5000;
constexpr int kMdiClientId = 0xCAC;
constexpr UINT kFirstChildId = 0x805;

// A main window that cannot be made ends start-up: the reason goes to
// standard error, as no window can show it.
bool Made(HWND window, const char* what) {
    // Callers pass the handle straight after the create call, so the error code printed below is
    // still the one that call left.
    if (window) return true;
    std::fprintf(stderr, "qxpro40: the %s cannot be created (error %lu)\n", what,
                 static_cast<unsigned long>(GetLastError()));
    return false;
}

// Makes the frame from the placement saved in the settings and leaves its handle in FrameWindow,
// which the MDI client and the status bar need as their parent.
bool CreateFrame() {
    LogCall("CreateFrameWindow");
    char setting[256] = "";
    ML_GetOrleskProfileString("4.0 Preferences", "Window", "", setting, sizeof setting);
    // Turns the saved text, the requested show command and the screen size into a position. An
    // absent setting arrives as an empty string.
    const FramePlacement place = PlaceFrame(
        setting, Shell().showCommand, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    // The placement may change the show command, so the shell's copy is replaced with the one
    // chosen here.
    Shell().showCommand = place.showCommand;
    // The menu resource has the same name as the window class. It is loaded separately and passed
    // at creation, so until a window takes it this function owns it.
    HMENU menu = LoadMenuA(ResourceInstance, kFrameClassName);
    FrameWindow =
        CallRefused("CreateFrameWindow")
            ? nullptr
            : CreateWindowExA(ApplicationFlags().win32s ? 0 : WS_EX_WINDOWEDGE, kFrameClassName,
                              kFrameTitle, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, place.left,
                              place.top, place.width, place.height, nullptr, menu, AppInstance,
                              nullptr);
    if (!Made(FrameWindow, "frame window")) {
        // No window took the menu over, so it is destroyed by hand. This comes after Made, which
        // has to read the last error before another system call can change it.
        if (menu) DestroyMenu(menu);
        return false;
    }
    SetShellMenusFrame(FrameWindow);
    return true;
}

// Must run after CreateFrame, as it uses both the frame window and the frame's menu.
bool CreateMdiClient() {
    LogCall("CreateMdiClient");
    // Windows appends the list of open MDI children to this menu, the frame's first pop-up, and
    // numbers the children upward from 0x805. Those ids have the high byte 8, which the menu help
    // code tests for.
    CLIENTCREATESTRUCT client{GetSubMenu(GetMenu(FrameWindow), 0), kFirstChildId};
    MdiClientWindow =
        CallRefused("CreateMdiClient")
            ? nullptr
            : CreateWindowExA(
                  WS_EX_CLIENTEDGE, "mdiclient", nullptr,
                  WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_VSCROLL | WS_HSCROLL, 0, 0, 0,
                  0, FrameWindow, reinterpret_cast<HMENU>(kMdiClientId), AppInstance, &client);
    if (!Made(MdiClientWindow, "MDI client")) return false;
    // The client's own procedure: help keys and clicks, moving.
    SubclassMdiClient(MdiClientWindow);
    return true;
}

bool CreateStatusBar() {
    LogCall("CreateStatusBar");
    LONG style = WS_CHILD | WS_CLIPSIBLINGS;
    // The size grip is asked for only from Windows version 0x0400 up.
    if (ApplicationFlags().windowsVersion >= 0x0400) style |= SBARS_SIZEGRIP;
    // The style has no WS_VISIBLE, so the bar starts hidden; MenuSelectHelp gives no text while it
    // is missing or hidden.
    Shell().statusBar =
        CallRefused("CreateStatusBar") ? nullptr : CreateStatusWindowA(style, "", FrameWindow, 0);
    return Made(Shell().statusBar, "status bar");
}

}  // namespace

// Returns false when start-up cannot go on. The zone, the patterns, the drawing cache and the
// window manager come before the menus, and the three windows last, since those depend on one
// another from left to right.
bool InitMainWindows() {
    (void)Step("MemInitZone", MemInitZone);
    (void)Step("InitStandardPatterns", InitStandardPatterns);
    (void)Step("QDrawCacheInit", QDrawCacheInit);
    (void)Step("InitWindows", [] {
        uint8_t name[32];
        // Builds a Pascal string, a length byte and then the characters with no terminator. The
        // 32-byte buffer means the class name may have at most 31 characters.
        name[0] = uint8_t(std::strlen(kDocumentClassName));
        std::memcpy(name + 1, kDocumentClassName, name[0]);
        InitWindows(name);
    });
    // InitShellMenus returns 0 on success, so the result is compared with 0 to give the step a
    // true for success.
    bool failed = !Step("InitMenus", [] { return InitShellMenus(ResourceInstance, nullptr) == 0; });
    if (!failed) {
        (void)Step("InitCharset", InitCharset);
        (void)Step("InitToolUtil", InitToolUtil);
        ShowSplashText(kSplashInitializing, nullptr);
        failed = !Step("AllocateOpenFileTables", [] { return true; });
    }
    // A failure of the menus or of the file tables ends here with one shared message, before a
    // frame window exists.
    if (failed) {
        ShowStopBox(kCannotWriteSettingsString);
        return false;
    }
    // A refused window is one the system would not make: the failure path
    // with its reason runs.
    return CreateFrame() && CreateMdiClient() && CreateStatusBar();
}
