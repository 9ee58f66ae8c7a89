// The window manager's process-wide state besides the window table:
// activation, the cascade, the caret, the cursor, the idle hook (internal to
// the platform layer). Reset as a whole for a test.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "plat/ui_input.h"
#include "user/window_table.h"

namespace plat::user {

struct CaretRecord {
    HWND window = nullptr;  // none when NULL
    POINT pos{0, 0};
    int width = 0, height = 0;
    int hideCount = 0;
    DWORD phaseStart = 0;  // tick count when it last became visible or moved
};

struct MouseHistory {
    HWND window = nullptr;  // the last button press, for double clicks
    UINT message = 0;
    DWORD time = 0;
    POINT at{0, 0};
};

struct HeldKey {
    int vk = 0;  // 0: none repeats
    bool extended = false;
    DWORD next = 0;  // tick count of the next repeat
};

// The system colours (COLOR_ indices) of the standard scheme.
constexpr size_t kSysColours = 25;
std::array<COLORREF, kSysColours> StandardColours();

struct UiState {
    Activation activation;
    int cascade = 0;
    CaretRecord caret;
    MouseHistory lastPress;
    std::optional<HCURSOR> cursor;  // the arrow until set
    int cursorCount = 0;            // shown while >= 0
    bool clipped = false;
    RECT clip{};
    std::map<int, int> metricOverrides;
    HeldKey held;
    bool altAlone = false;         // Alt pressed and no other key since
    UINT keyboardDelay = 1;        // 0..3: (n + 1) * 250 ms before the first repeat
    UINT keyboardSpeed = 31;       // 0..31: 2.5 .. 30 repeats a second
    std::optional<RECT> workArea;  // the whole screen when not set
    IdleHook idleHook;
    IdleReporter idleReporter;
    std::string openMenu;  // the open menu's title, for the idle hook
    std::string lastIdleDescription;
    int idleRounds = 0;  // rounds in a row the hook did nothing
    std::array<COLORREF, kSysColours> colours = StandardColours();
    // What of the screen (screen coordinates) must be composed again.
    gdi::Region damage;
    bool fullDamage = true;
    // What was composed since the display last showed the screen.
    gdi::Region unshown;
    // Where the display's screen shows the caret (inverted over what was
    // composed); composed again before anything else reads the screen.
    gdi::Box caretShown;
    // The window active when the desktop's focus left the program, active
    // again when it returns.
    HWND activeBeforeLeaving = nullptr;
    HWND focusBeforeLeaving = nullptr;  // and the focus within it
};

// Changed under the table lock (TheTable().mu). The activation fields are
// changed only by the application's thread, which may read them without it.
UiState& Ui();
// The count of MessageBeep back to 0 (kept apart from the state, without the
// lock; message_beep.cpp).
void ForgetBeeps();

}  // namespace plat::user
