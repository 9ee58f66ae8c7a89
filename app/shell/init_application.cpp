// InitApplication: the system's version and keyboard, the process's old
// settings, the common controls, the registered messages, the help cursor,
// the splash screen and the four window classes.
#include "app/shell/application.h"
#include "app/shell/document_window.h"
#include "app/shell/stop_box.h"
#include "app/support/dialog_manager.h"
#include "app/support/frame_filter.h"
#include "app/support/sound_calls.h"
#include "app/support/toolbox_context.h"
#include "shell/steps.h"
#include "toolbox/splash.h"
#include "win/mdi.h"

using shell_steps::Named;
using shell_steps::Step;

namespace {

enum : int {
    kOldWindowsNTString = 5001,
    kOldWin32sString = 5003,
};
constexpr int16_t kHelpCursor = 5000;
// The system's arrow with a question mark (IDC_HELP).
const LPCSTR kSystemHelpCursor = MAKEINTRESOURCE(32651);
// Major version in the high byte, minor in the low one: 3.51 gives 0x03 and 51, which is 0x33.
// ComputeVersionFlags packs windowsVersion the same way, so the two compare as plain numbers.
constexpr uint16_t kWindowsNT351 = 0x0333;

// Sets one of win32s, windowsNT and windows95, and newShell from major version 4 on.
// RegisterClasses and RegisterWindowClass read these flags, so this must run before them.
void ComputeVersionFlags() {
    ApplicationFlagsRecord& f = ApplicationFlags();
    f.win32s = f.windowsNT = f.windows95 = f.newShell = 0;
    const DWORD version = GetVersion();
    const uint8_t major = LOBYTE(LOWORD(version));
    const uint8_t minor = HIBYTE(LOWORD(version));
    // A clear top bit in GetVersion's answer means the NT family. With it set, a major version
    // below 4 is Win32s and the rest is Windows 95.
    if (!(version & 0x80000000u)) {
        f.windowsNT = 1;
        f.newShell = major >= 4;
    } else if (major < 4) {
        f.win32s = 1;
    } else {
        f.windows95 = 1;
        f.newShell = 1;
    }
    f.windowsVersion = uint16_t(major << 8 | minor);
}

// GetVersionExA is looked up at run time because a direct import would keep the program from
// loading on a system that lacks it. A missing export or a failed call counts as too old.
bool Win32sTooOld() {
    using GetVersionExProc = BOOL(WINAPI*)(LPOSVERSIONINFOA);
    // Through a plain function pointer type: the export's real type is
    // known here, not to GetProcAddress.
    auto getVersionEx = reinterpret_cast<GetVersionExProc>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleA("Kernel32"), "GetVersionExA")));
    if (!getVersionEx) return true;
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!getVersionEx(&info)) return true;
    return info.dwMajorVersion < 1 || info.dwMinorVersion < 30;
}

// The chain stops at the first class that fails, and the caller then gets false. Small icons are
// loaded only under the new shell, where they are used.
bool RegisterClasses() {
    const bool small = ApplicationFlags().newShell;
    auto icon = [](int id, int size) {
        return static_cast<HICON>(
            LoadImageA(AppInstance, MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
    };
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    auto white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    // A class background may be a system colour's index plus one in place of a brush handle. The
    // one is needed because index 0 would otherwise read as no brush.
    auto colour = [](int index) { return reinterpret_cast<HBRUSH>(INT_PTR(index + 1)); };
    return Step(std::string("RegisterWindowClass ") + kFrameClassName,
                [&] {
                    return RegisterWindowClass(0, FrameWindowProc, 0, 0, AppInstance, icon(1, 32),
                                               arrow, colour(COLOR_APPWORKSPACE), "",
                                               kFrameClassName, small ? icon(1, 16) : nullptr);
                }) &&
           Step(std::string("RegisterWindowClass ") + kDocumentClassName,
                [&] {
                    // CS_DBLCLKS is needed for double-click messages to arrive at all, and
                    // CS_OWNDC lets a window keep its drawing settings between uses. With no class
                    // cursor, the system does not put an arrow back as the mouse moves.
                    return RegisterWindowClass(CS_DBLCLKS | CS_OWNDC, DocumentWindowProc, 0, 0,
                                               AppInstance, icon(2, 32), nullptr, white, "",
                                               kDocumentClassName, small ? icon(2, 16) : nullptr);
                }) &&
           Step(std::string("RegisterWindowClass ") + kPaletteClassName,
                [&] {
                    return RegisterWindowClass(CS_OWNDC, PaletteWindowProc, 0, 0, AppInstance,
                                               nullptr, arrow, colour(COLOR_BTNFACE), "",
                                               kPaletteClassName, nullptr);
                }) &&
           Step(std::string("RegisterWindowClass ") + kPopupListClassName, [&] {
               return RegisterWindowClass(0, PopupListWindowProc, 0, 0, AppInstance, nullptr, arrow,
                                          white, "", kPopupListClassName, nullptr);
           });
}

}  // namespace

bool RegisterWindowClass(UINT style, WNDPROC procedure, int classExtra, int windowExtra,
                         HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH background,
                         LPCSTR menuName, LPCSTR className, HICON smallIcon) {
    // Win32s takes the older structure, which has no small icon, so smallIcon is ignored on this
    // path. The values are given by position and must follow WNDCLASSA's field order.
    if (ApplicationFlags().win32s) {
        WNDCLASSA c{style, procedure, classExtra, windowExtra, instance,
                    icon,  cursor,    background, menuName,    className};
        return RegisterClassA(&c) != 0;
    }
    WNDCLASSEXA c{};
    c.cbSize = sizeof c;
    c.style = style;
    c.lpfnWndProc = procedure;
    c.cbClsExtra = classExtra;
    c.cbWndExtra = windowExtra;
    c.hInstance = instance;
    c.hIcon = icon;
    c.hCursor = cursor;
    c.hbrBackground = background;
    c.lpszMenuName = menuName;
    c.lpszClassName = className;
    // Dropped again here for systems without the new shell, so a caller may pass a small icon
    // regardless.
    c.hIconSm = ApplicationFlags().newShell ? smallIcon : nullptr;
    return RegisterClassExA(&c) != 0;
}

// Returns false when the splash screen or a window class fails; the results of the control
// libraries and the wheel message are ignored. The version flags come first because the later
// steps branch on them.
bool InitApplication() {
    ComputeVersionFlags();
    const ApplicationFlagsRecord& f = ApplicationFlags();
    if (f.windowsNT && f.windowsVersion < kWindowsNT351) ShowStopBox(kOldWindowsNTString);
    if (f.win32s && Win32sTooOld()) ShowStopBox(kOldWin32sString);
    // The type goes in the high word and the subtype in the low one: type 4 with subtype 0 gives
    // 0x00040000.
    ApplicationFlags().keyboardType =
        uint32_t(GetKeyboardType(0)) << 16 | (uint32_t(GetKeyboardType(1)) & 0xFFFF);
    // Asks for a shorter queue after each refusal: 96, 85, 74 and so on down to 8, then gives up
    // without an error.
    for (int entries = 96; entries > 0 && !SetMessageQueue(entries); entries -= 11) {
    }
    SetHandleCount(f.win32s ? 255 : 128);
    // Critical errors, such as a drive with no disk in it, come back to the failing call and raise
    // no system message box.
    SetErrorMode(SEM_FAILCRITICALERRORS);
    (void)Step("Ctl3dLoad", [] { Ctl3dLoad(AppInstance); });
    (void)Step("Ctl3dAutoSubclass", [] { Ctl3dAutoSubclass(AppInstance); });
    (void)Step("InitCommonControls", InitCommonControls);
    (void)Step("RegisterWheelMessage", [] { RegisterWheelMessage(); });
    // Registered numbers lie between 0xC000 and 0xFFFF, so the mask loses nothing. If registration
    // fails the value is 0, which switches off the test in the frame's procedure.
    Shell().postCommandMessage = RegisterWindowMessageA("OM_POST_WM_COMMAND") & 0xFFFF;
    // The system's help cursor under NewShell; the library's where the
    // system has none.
    Shell().helpCursor = f.newShell ? LoadCursorA(nullptr, kSystemHelpCursor) : nullptr;
    // Also reached when the system cursor fails to load. ResourceInstance must already be set by
    // now.
    if (!Shell().helpCursor)
        Shell().helpCursor = LoadCursorA(ResourceInstance, MAKEINTRESOURCE(kHelpCursor));
    // ShowOrleskScreen returns 0 on success, hence the comparison. On failure no window class is
    // registered.
    if (!Step("ShowOrleskScreen", [] { return ShowOrleskScreen() == 0; })) return false;
    return RegisterClasses();
}
