// The display: headless by default (the screen lives in memory), or shown in
// one window of the desktop by a back-end module (bin/qxdisplay_<name>.so)
// that also feeds the desktop's input and clipboard text to the platform.
// Like plat/control.h, only the program's start-up, tools and the back end
// itself use these.
//
// Thread: the program's main thread (the one that starts the display) shows
// the screen and takes the desktop's events; other threads only wake it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/types.h"

// What every top-level window hears when the screen's size or depth changed
// (wParam bits per pixel, lParam the width and height).
#ifndef WM_DISPLAYCHANGE
#define WM_DISPLAYCHANGE 0x007E
#endif

namespace plat {

// ---- Start-up ----------------------------------------------------------------
// $QX_DISPLAY names the back end ("sdl"); unset, empty or "headless" keeps
// the display headless. A back end is loaded from the program folder and
// opens a window of the screen's size, titled `programName`, enlarged
// $QX_DISPLAY_SCALE times (1 to 8, 1 by default). With it loaded the
// platform runs on the machine clock and GetMessageA waits for the
// desktop's events or the next timer. When the back end cannot be loaded or
// no display can be opened, the reason goes to standard error and the
// process ends with exit code 255, as the program's start-up failures do.
WINBASEAPI void StartDisplay(const std::string& programName);
// The same without ending the process: "" when the display started (or
// stays headless), else the reason.
WINBASEAPI std::string TryStartDisplay(const std::string& programName);
WINBASEAPI bool DisplayLoaded();
// Closes the back end's window; the display is headless again.
WINBASEAPI void StopDisplay();
// Shows what changed now, whatever the frame rate (benchmarks; the message
// loop shows the screen by itself).
WINBASEAPI void PresentScreen();

// ---- The back end's side -------------------------------------------------------
// The cursor as the back end shows it: one of the system's (IDC_ number),
// else an image (0xAARRGGBB, alpha 0 transparent, rows top-down) with its
// hot spot. Hidden while ShowCursor's display count is negative.
struct DisplayCursor {
    int systemId = 32512;  // IDC_ARROW; 0 for an image
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    POINT hotspot{0, 0};
    bool shown = true;
    bool operator==(const DisplayCursor& o) const {
        return systemId == o.systemId && width == o.width && height == o.height && argb == o.argb &&
               hotspot.x == o.hotspot.x && hotspot.y == o.hotspot.y && shown == o.shown;
    }
};

// What a back-end module gives through its exported function
// `extern "C" const plat::DisplayBackend* QxDisplayBackend()`. Screen
// coordinates and pixels are the virtual screen's (0x00RRGGBB, rows
// top-down); the back end scales them.
struct DisplayBackend {
    // Opens the window; false with the reason when no display can be opened.
    bool (*open)(const char* title, int width, int height, int scale, std::string* error);
    void (*close)();
    // Takes the pixels inside the rectangles into the window and shows it.
    void (*present)(const uint32_t* pixels, int stride, const RECT* rects, int count);
    // Waits up to `millis` for the desktop's events and hands every event
    // waiting to the platform's input (plat/ui_input.h) and the calls below.
    void (*wait)(DWORD millis);
    // Ends a wait early; any thread.
    void (*wake)();
    void (*setCursor)(const DisplayCursor& cursor);
    // The desktop's clipboard text (UTF-8); false when it holds none.
    bool (*getClipboardText)(std::string* utf8);
    void (*setClipboardText)(const std::string& utf8);
};

// What the back end reports besides input.
// The desktop's clipboard may have changed: its text is taken (when it is
// not the program's own) as CF_TEXT from another program.
WINBASEAPI void DesktopClipboardChanged();
// The window lost the desktop's focus: every key and button is released,
// menus close and the active window is deactivated, as when another program
// is activated.
WINBASEAPI void DesktopFocusLost();
// The window has the desktop's focus again: the window that was active is.
WINBASEAPI void DesktopFocusGained();
// The window's close button: WM_CLOSE to the program's first top-level window.
WINBASEAPI void DesktopCloseRequested();
// The window was resized to show width x height screen pixels: the screen
// takes that size (its dpi and colours kept), maximised top-level windows
// fill it again and minimised ones line up along its bottom, then every
// top-level window hears WM_DISPLAYCHANGE (bits per pixel, the size) as
// after a display change, and all of it is composed again. false, and nothing changed, for a size
// no screen can have (SetScreenSettings).
WINBASEAPI bool DesktopResized(int width, int height);
// A key-down that made `text` (UTF-8) on the desktop's keyboard: the key goes
// in with its virtual key, and TranslateMessage makes the text's characters
// (cp1252; others dropped) when they differ from the key's own.
WINBASEAPI void DesktopKeyDown(int virtualKey, bool extended, const std::string& text);
// Text the desktop typed without a key the platform knows (an input method,
// a key of another layout): each cp1252 character arrives as a VK_PACKET key.
WINBASEAPI void DesktopText(const std::string& utf8);

// ---- Clipboard text at the desktop's boundary ------------------------------------
// The desktop's text (UTF-8, LF) as CF_TEXT bytes: cp1252 with '?' for
// characters it cannot hold, CR LF line ends, at most kMaxDesktopClipboard
// bytes of input taken, a terminating NUL.
inline constexpr size_t kMaxDesktopClipboard = 16u << 20;
WINBASEAPI std::string DesktopTextToClipboard(const std::string& utf8);
// CF_TEXT bytes (up to the first NUL) as the desktop's text: UTF-8, LF.
WINBASEAPI std::string ClipboardTextToDesktop(const std::string& cp1252);

}  // namespace plat
