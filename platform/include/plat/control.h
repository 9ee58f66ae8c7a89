// Host-side controls of the platform layer: what the Linux side (start-up code,
// tests, tools) sets that a Windows program would get from its machine.
// Product code outside platform/ uses the Win32 calls, never these, except the
// program's start-up and the test support.
#pragma once

#include <cstdint>
#include <string>

#include "win/types.h"

namespace plat {

// ---- File namespace --------------------------------------------------------
// C: is a per-user folder ($QX_C_ROOT, else $XDG_DATA_HOME/quindoral/c, else
// ~/.local/share/quindoral/c) holding WINDOWS, WINDOWS\SYSTEM and TEMP; Z: is
// the Linux root. Setting the root creates those folders and forgets every
// cached lookup. Other drive letters can be mapped to Linux folders.
WINBASEAPI void SetCRoot(const std::string& linuxDir);
WINBASEAPI std::string CRoot();
WINBASEAPI void MapDrive(char letter, const std::string& linuxDir);  // "" unmaps
WINBASEAPI void ResetDriveMap();                                     // only C: and Z:

// ---- Drive kinds and volume labels -----------------------------------------
// What GetDriveTypeA and GetVolumeInformationA (win/volumes.h) report for a
// drive letter: DRIVE_FIXED and an empty label until set here. The setting
// stays with the letter when it is mapped again; ResetForTest clears them.
WINBASEAPI void SetDriveKind(char letter, UINT driveType);  // DRIVE_REMOVABLE ... DRIVE_RAMDISK
WINBASEAPI void SetDriveLabel(char letter, const std::string& label);  // cp1252
WINBASEAPI void ResetDriveKinds();  // every drive fixed, no labels

// ---- Command line ----------------------------------------------------------
// What GetCommandLineA reports (by default this process's own arguments,
// converted the same way). An argument naming an existing Linux path, or
// beginning with '/', becomes the Windows path that maps to it, except a
// switch such as "/p" (a '/' and a word that names nothing existing); every
// argument is converted to cp1252, and one holding blanks is quoted.
WINBASEAPI void SetCommandLine(int argc, char** argv);

// ---- Clock -----------------------------------------------------------------
// Every time the layer reports (GetTickCount, GetLocalTime, GetSystemTime,
// file times it stamps) comes from this clock. By default it follows the
// machine; a test clock stands still until advanced.
WINBASEAPI void UseTestClock(int64_t unixMillis, int32_t utcOffsetMinutes = 0,
                             uint32_t tickCount = 0);
WINBASEAPI void AdvanceClock(uint32_t millis);  // moves ticks and wall time together
WINBASEAPI void SetTickCount(uint32_t ticks);   // e.g. just below the 32-bit wrap
WINBASEAPI void UseMachineClock();

// ---- Keyboard and mouse ----------------------------------------------------
// The machine's input (win/input.h, win/messages.h). A key or mouse button
// (VK_LBUTTON is the physical left button) is down until set up again; a
// toggle key (VK_CAPITAL) is on until set off; both the device state
// (GetAsyncKeyState) and the state the thread sees (GetKeyState) change.
// QueueInputMessage puts a finished input message, unrouted, in the queue of
// the window's thread (the caller's for anything that is no window), stamped
// with the tick count and cursor position; plat/ui_input.h makes input as a
// user does, through the routing.
// The cursor moves with SetCursorPos and the buttons swap with
// SwapMouseButton. ResetInput: nothing down or toggled, the cursor at 0,0,
// no swap, default double-click and caret times, an empty queue.
WINBASEAPI void SetKeyDown(int virtualKey, bool down);
WINBASEAPI void SetKeyToggled(int virtualKey, bool on);
WINBASEAPI void QueueInputMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
WINBASEAPI void ResetInput();

// ---- System version --------------------------------------------------------
// Which Windows the layer reports; $QX_WINDOWS (nt4, win95, win32s) sets the
// default, NT 4.0 otherwise.
enum class WindowsKind { NT4, Win95, Win32s };
WINBASEAPI void SetWindowsKind(WindowsKind kind);
WINBASEAPI WindowsKind GetWindowsKind();

// ---- Atom table ------------------------------------------------------------
// How many string atoms the global atom table holds before GlobalAddAtomA
// fails with ERROR_NOT_ENOUGH_MEMORY as on a full table (references to texts
// already there are still counted). The whole table, 16384, by default and
// after ResetForTest; a smaller number lets a test run out of atoms.
WINBASEAPI void LimitAtomTable(unsigned strings = 0x4000);

// ---- Debug output ----------------------------------------------------------
// OutputDebugStringA text is kept in a sink (read and cleared here) and also
// goes to standard error when $QX_DEBUG_OUTPUT is set.
WINBASEAPI std::string TakeDebugOutput();

// ---- Whole state -----------------------------------------------------------
// A fresh machine for one test: the C: root at linuxDir, default drives, a
// test clock, NT 4.0, an empty debug sink, the whole atom table usable, the
// registry and profile caches dropped (both live under the C: root, so they
// start empty).
WINBASEAPI void ResetForTest(const std::string& linuxDir);

}  // namespace plat
