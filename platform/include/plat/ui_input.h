// Host-side input and observation of the window manager: input made as a
// user makes it, the idle hook through which the host answers what waits for
// the user, system metric overrides, and the cursor, caret and beep state the
// host reads. Like plat/control.h, product code outside platform/ does not
// use these (only start-up and test support).
//
// Input goes through the window manager's routing (capture, hit testing,
// activation, focus) at the moment it is made, on the calling thread, which
// is the thread of the windows it reaches; each message is stamped with the
// clock's tick count and the cursor position.
//
// Thread: the program's main thread only (the thread of the windows).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "win/drop_files.h"
#include "win/types.h"
#include "win/user.h"

namespace plat {

// ---- Mouse (screen coordinates) ------------------------------------------------
enum class MouseButton { Left, Right, Middle };  // logical buttons (after any swap)
WINBASEAPI void MouseMove(POINT to);
WINBASEAPI void MouseDown(MouseButton button, POINT at);
WINBASEAPI void MouseUp(MouseButton button, POINT at);
WINBASEAPI void Click(POINT at, MouseButton button = MouseButton::Left);
WINBASEAPI void DoubleClick(POINT at);  // two clicks, no time between them
// Press at `from`, `steps` moves along the line, release at `to`.
WINBASEAPI void Drag(POINT from, POINT to, int steps = 4);
// Positive notches turn away from the user: WHEEL_DELTA each.
WINBASEAPI void Wheel(POINT at, int notches);

// ---- Keyboard ------------------------------------------------------------------
// A key changes state; `extended` marks the keypad Enter and the other keys
// of the enhanced keyboard (bit 24 of the messages). A key held down repeats
// by the clock (keyboard delay, then keyboard speed) as messages are taken.
WINBASEAPI void KeyDown(int virtualKey, bool extended = false);
WINBASEAPI void KeyUp(int virtualKey, bool extended = false);
WINBASEAPI void PressKey(int virtualKey, bool extended = false);  // down and up
// Each cp1252 character becomes the key events of a US keyboard, Shift pressed
// around it where needed; a character no key makes arrives on a VK_PACKET key
// event (TranslateMessage turns it into that character).
WINBASEAPI void Type(std::string_view cp1252);

// ---- Help requests ---------------------------------------------------------------
// Every WinHelpA call (win/help.h) as it was made: the window, the help
// file's name, the command and its data; for HELP_PARTIALKEY the keyword
// the data points at in text (the data itself is then 0).
struct HelpRequest {
    HWND window = nullptr;
    std::string file;
    UINT command = 0;
    ULONG_PTR data = 0;
    std::string text;
};
// The requests since the last call (or the machine's reset), oldest first.
WINBASEAPI std::vector<HelpRequest> TakeHelpRequests();

// ---- Files dropped from the desktop ---------------------------------------------
// A drop of Linux paths at a screen point: they become Windows paths in a
// DROPFILES handle posted as WM_DROPFILES to the window at the point, or
// its nearest parent, that accepts files. The window it went to; null when
// none accepts (nothing is posted).
WINBASEAPI HWND DropFiles(const std::vector<std::string>& linuxPaths, POINT at);
// A drop handle of the Windows paths with the point in the receiver's client
// coordinates.
WINBASEAPI HDROP MakeDrop(const std::vector<std::string>& windowsPaths, POINT at,
                          bool outsideClient = false);

// ---- Idle hook -----------------------------------------------------------------
// What waits for the user when a message loop under the test clock finds
// nothing to do.
struct IdleState {
    HWND active = nullptr;
    std::string className;
    std::string title;
    std::string detail;            // what SetIdleDetail attached to the active window
    std::string openMenu;          // the open menu's title, when one is open
    std::string Describe() const;  // one line naming all of the above
};
// Acts as a user (or the application's responder) would; true when it did
// something. A round where it does nothing is reported (once per state) and
// Escape is pressed on the active window; after three such rounds in a row
// with the same state, WM_QUIT is posted so that no loop waits forever.
using IdleHook = std::function<bool(const IdleState&)>;
using IdleReporter = std::function<void(const std::string& description)>;
// No hook: every idle round does nothing; no reporter: reports go to the
// debug output.
WINBASEAPI void SetIdleHook(IdleHook hook, IdleReporter reporter = {});
WINBASEAPI void SetIdleDetail(HWND window, const std::string& detail);
WINBASEAPI void SetOpenMenu(const std::string& title);  // "" when none
WINBASEAPI IdleState CurrentIdleState();

// ---- Input scripts ---------------------------------------------------------------
// One line of a host's input script, made as the functions above make it:
//   click X Y | drag X1 Y1 X2 Y2 | type TEXT | key VK [extended] | command ID
//   down VK [extended] | up VK [extended] | advance MILLIS | capture FILE.png | quit
// Points are screen points; VK is hexadecimal; TEXT is UTF-8 (characters
// outside cp1252 type as '?'); `key` presses and releases, `down` and `up`
// hold and release (Ctrl held around a key); FILE is a Linux path. `command` posts
// WM_COMMAND and `quit` WM_CLOSE to `target`. A blank line or one starting
// with '#' does nothing. False for a line whose first word is none of these.
WINBASEAPI bool RunInputLine(const std::string& line, HWND target);
// The layer's cp1252 text as UTF-8 and back, for a host's logs and scripts.
WINBASEAPI std::string HostText(std::string_view cp1252);
WINBASEAPI std::string LayerText(std::string_view utf8);

// ---- Observation and settings ----------------------------------------------------
WINBASEAPI void SetSystemMetric(int index, int value);  // until ResetUi
struct CaretView {
    HWND window = nullptr;  // NULL: no caret
    POINT pos{0, 0};
    int width = 0, height = 0;
    bool visible = false;  // hide count 0 and the blink phase on
};
WINBASEAPI CaretView CurrentCaret();
struct CursorView {
    HCURSOR shape = nullptr;
    bool shown = true;  // display count >= 0
    POINT pos{0, 0};
};
WINBASEAPI CursorView CurrentCursor();
WINBASEAPI unsigned MessageBeepCount();
// The cursor a drag shows by default for an effect (DROPEFFECT_ bits of
// win/ole2.h): move, copy or link, else the "no" cursor.
WINBASEAPI HCURSOR DragFeedbackCursor(DWORD effect);

// A fresh window manager: every window dropped without messages, no focus,
// activation or capture, empty queues and no timers, no caret, the arrow
// cursor shown, default metrics, no idle hook, no beeps counted. Classes stay
// registered (modules register theirs once).
WINBASEAPI void ResetUi();

}  // namespace plat
