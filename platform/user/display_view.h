// What the display asks the window layer (internal to the platform layer).
// Each call takes the locks it needs itself and hands out no window record.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "gdi/region.h"
#include "gdi/surface.h"
#include "win/types.h"

namespace plat::user {

// Whether the calling thread holds the window table's lock (for asserts).
bool HoldsTableLock();

// Composes what was damaged and hands the screen and the rectangles
// composed to `show` (under the drawing and window locks, which this takes;
// `show` must not call back into the platform); false when nothing was
// damaged.
bool ComposeChanged(
    const std::function<void(const gdi::Surface&, const std::vector<gdi::Box>&)>& show);
bool ScreenDamaged();
// Milliseconds until the caret next shows or goes (its blinking damages the
// screen then), or nullopt while no caret blinks.
std::optional<DWORD> CaretBlinkDue();
// The desktop's focus left the program's window: menus and capture loops
// end, and the active window is deactivated (captions go grey) until
// ReturnFromDesktop activates it again.
void LeaveForDesktop();
void ReturnFromDesktop();
// After the screen's size changed: the thread's maximised top-level windows
// fill the new work area again, and minimised ones take their places along
// its bottom (in z-order), so that none is left outside the screen.
void FitWindowsToScreen();
// Marks the whole screen for composing again (a display was opened).
void DamageScreen();
// The program's main window: the first live top-level window without an
// owner (handles grow with creation), or NULL.
HWND MainWindow();

}  // namespace plat::user
