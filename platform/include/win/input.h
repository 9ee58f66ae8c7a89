// Keyboard and mouse state as the machine reports it: which keys and mouse
// buttons are down, the toggle state of Caps Lock and its kind, the cursor
// position in screen coordinates, whether the mouse buttons are swapped, and
// the double-click and caret blink times. The host decides what is down
// (plat::SetKeyDown, plat::SetKeyToggled); nothing here waits for input.
//
// Thread: the program's main thread only (windows, their messages and the
// input state belong to it).
#pragma once

#include "win/metrics.h"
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

// Other keys (a US keyboard).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C  // the keypad's Clear
#define VK_RETURN 0x0D
#define VK_PAUSE 0x13
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F6 0x75
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_OEM_1 0xBA       // ;:
#define VK_OEM_PLUS 0xBB    // =+
#define VK_OEM_COMMA 0xBC   // ,<
#define VK_OEM_MINUS 0xBD   // -_
#define VK_OEM_PERIOD 0xBE  // .>
#define VK_OEM_2 0xBF       // /?
#define VK_OEM_3 0xC0       // `~
#define VK_OEM_4 0xDB       // [{
#define VK_OEM_5 0xDC       // \|
#define VK_OEM_6 0xDD       // ]}
#define VK_OEM_7 0xDE       // '"
#define VK_PACKET 0xE7      // carries a character no key makes

// keybd_event flags; MapVirtualKeyA kinds.
#define KEYEVENTF_EXTENDEDKEY 0x0001
#define KEYEVENTF_KEYUP 0x0002
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2

extern "C" {

// 0x8000 (negative) while the key or physical button is down, else 0. The
// "pressed since the last call" bit is never set.
WINBASEAPI SHORT WINAPI GetAsyncKeyState(int vKey);
// The key as the key and mouse messages retrieved so far left it (and as the
// host set it with plat::SetKeyDown): 0x8000 while down, bit 0 while toggled
// on (each press toggles). One state for the process, whose windows belong
// to one thread. 0 for codes outside 1..254.
WINBASEAPI SHORT WINAPI GetKeyState(int nVirtKey);
// The 256 keys as GetKeyState sees them: 0x80 down, 0x01 toggled.
WINBASEAPI BOOL WINAPI GetKeyboardState(LPBYTE lpKeyState);
WINBASEAPI BOOL WINAPI SetKeyboardState(LPBYTE lpKeyState);
// A key event as the keyboard makes it (routed to the focus window, see
// plat/ui_input.h).
WINBASEAPI void WINAPI keybd_event(BYTE bVk, BYTE bScan, DWORD dwFlags, ULONG_PTR dwExtraInfo);
// Virtual key to scan code and back, or to its unshifted character (US).
WINBASEAPI UINT WINAPI MapVirtualKeyA(UINT uCode, UINT uMapType);

// The cursor in screen coordinates; FALSE with ERROR_INVALID_PARAMETER for no
// point.
WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT lpPoint);
WINBASEAPI BOOL WINAPI SetCursorPos(int X, int Y);

// Swaps the meaning of the left and right buttons (messages and the
// SM_SWAPBUTTON metric; GetAsyncKeyState keeps reporting physical buttons).
// Returns whether they were swapped before.
WINBASEAPI BOOL WINAPI SwapMouseButton(BOOL fSwap);

// Milliseconds. 500 and 530 by default; setting 0 restores the default.
WINBASEAPI UINT WINAPI GetDoubleClickTime(void);
WINBASEAPI BOOL WINAPI SetDoubleClickTime(UINT uInterval);
WINBASEAPI UINT WINAPI GetCaretBlinkTime(void);
WINBASEAPI BOOL WINAPI SetCaretBlinkTime(UINT uMSeconds);

}  // extern "C"
