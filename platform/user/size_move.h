// DefWindowProcA's system behaviour (internal to the platform layer).
#pragma once

#include "win/frames.h"

namespace plat::user {

// WM_SYSCOMMAND: `at` is the mouse's screen position (0 from the keyboard).
LRESULT SysCommand(HWND w, WPARAM command, LPARAM at);
// WM_NCLBUTTONDOWN and WM_NCLBUTTONDBLCLK with the hit-test code.
LRESULT NcButtonDown(HWND w, int hit, LPARAM at);
LRESULT NcDoubleClick(HWND w, int hit, LPARAM at);

}  // namespace plat::user
