// The common controls' procedures (internal to the platform layer).
#pragma once

#include <string>

#include "plat/window_services.h"
#include "win/commctrl.h"
#include "win/controls.h"
#include "win/dialogs.h"

namespace plat::comctl {

LRESULT CALLBACK StatusBarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK TabControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The font a control draws with (WM_SETFONT's, else the system font)
// selected into dc; the font before.
HGDIOBJ SelectControlFont(HDC dc, HFONT font);
int TextHeight(HWND hwnd, HFONT font);

}  // namespace plat::comctl
