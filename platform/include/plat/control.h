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
WINBASEAPI void ResetDriveMap();  // only C: and Z:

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

// ---- System version --------------------------------------------------------
// Which Windows the layer reports; $QX_WINDOWS (nt4, win95, win32s) sets the
// default, NT 4.0 otherwise.
enum class WindowsKind { NT4, Win95, Win32s };
WINBASEAPI void SetWindowsKind(WindowsKind kind);
WINBASEAPI WindowsKind GetWindowsKind();

// ---- Debug output ----------------------------------------------------------
// OutputDebugStringA text is kept in a sink (read and cleared here) and also
// goes to standard error when $QX_DEBUG_OUTPUT is set.
WINBASEAPI std::string TakeDebugOutput();

// ---- Whole state -----------------------------------------------------------
// A fresh machine for one test: the C: root at linuxDir, default drives, a
// test clock, NT 4.0, an empty debug sink, the registry and profile caches
// dropped (both live under the C: root, so they start empty).
WINBASEAPI void ResetForTest(const std::string& linuxDir);

}  // namespace plat
