// Keyboard and mouse state as the machine reports it: which keys and mouse
// buttons are down, the toggle state of Caps Lock and its kind, the cursor
// position in screen coordinates, whether the mouse buttons are swapped, and
// the double-click and caret blink times. The host decides what is down
// (plat::SetKeyDown, plat::SetKeyToggled); nothing here waits for input.
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it).
#pragma once

#include "win/types.h"

// Virtual keys: the mouse buttons (physical buttons, whatever the swap) and
// the modifiers the toolbox reads. Every code from 1 to 254 has a state.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12  // Alt
#define VK_CAPITAL 0x14
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91

// GetSystemMetrics indexes answered so far.
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_SWAPBUTTON 23

extern "C" {

// 0x8000 (negative) while the key or physical button is down, else 0. The
// "pressed since the last call" bit is never set.
WINBASEAPI SHORT WINAPI GetAsyncKeyState(int vKey);
// As GetAsyncKeyState, and bit 0 set while the key is toggled on (Caps Lock,
// Num Lock, Scroll Lock; any key the host toggles). 0 for codes outside 1..254.
WINBASEAPI SHORT WINAPI GetKeyState(int nVirtKey);

// The cursor in screen coordinates; FALSE with ERROR_INVALID_PARAMETER for no
// point.
WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
WINBASEAPI BOOL WINAPI SetCursorPos(int X, int Y);

// Swaps the meaning of the left and right buttons (messages and the
// SM_SWAPBUTTON metric; GetAsyncKeyState keeps reporting physical buttons).
// Returns whether they were swapped before.
WINBASEAPI BOOL WINAPI SwapMouseButton(BOOL fSwap);
// SM_SWAPBUTTON: nonzero while the buttons are swapped; SM_CXSCREEN and
// SM_CYSCREEN: the screen's size (plat/ui.h). 0 for other indexes.
WINBASEAPI int WINAPI GetSystemMetrics(int nIndex);

// Milliseconds. 500 and 530 by default; setting 0 restores the default.
WINBASEAPI UINT WINAPI GetDoubleClickTime(void);
WINBASEAPI BOOL WINAPI SetDoubleClickTime(UINT uInterval);
WINBASEAPI UINT WINAPI GetCaretBlinkTime(void);
WINBASEAPI BOOL WINAPI SetCaretBlinkTime(UINT uMSeconds);

}  // extern "C"
