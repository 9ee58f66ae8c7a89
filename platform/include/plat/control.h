// Host-side controls of the platform layer: what the Linux side (start-up code,
// tests, tools) sets that a Windows program would get from its machine.
// Product code outside platform/ uses the Win32 calls, never these, except the
// program's start-up and the test support.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win/errors.h"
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
// The longest file name GetVolumeInformationA reports for the drive (255
// until set; 12 stands for a volume of 8.3 names only).
WINBASEAPI void SetDriveMaxNameLength(char letter, DWORD length);
WINBASEAPI void ResetDriveKinds();  // every drive fixed, no labels, names of 255

// ---- Network shares --------------------------------------------------------
// A drive letter connected to a share "\\server\share" (cp1252): paths that
// begin with that root name the drive's files as if written with the letter,
// WNetGetUniversalNameA turns the drive's paths into the share's, and
// WNetOpenEnumA lists the connection (win/network.h). "" disconnects the
// letter. The drive's kind is set apart (SetDriveKind). ResetForTest
// disconnects every share.
WINBASEAPI void ConnectNetworkShare(char letter, const std::string& uncRoot);
WINBASEAPI void ResetNetworkShares();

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
// Under the test clock: moves it to the calling thread's next due timer, so
// that a loop with nothing else to do gets WM_TIMER as on the machine's
// clock. False when the thread has no timer (or the machine's clock runs).
WINBASEAPI bool AdvanceClockToNextTimer();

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

// ---- Locale values ---------------------------------------------------------
// What GetLocaleInfoA (win/nls.h) answers for a locale id and value type,
// in place of the built-in table: a text (cp1252), or nothing at all (the
// call fails with ERROR_INVALID_FLAGS, as for a value the system cannot
// deliver). GetTimeFormatA reads the time picture and the AM and PM texts
// the same way. ResetLocaleValues (also ResetForTest) drops every setting.
WINBASEAPI void SetLocaleValue(LCID lcid, DWORD type, const std::string& text);
WINBASEAPI void SetLocaleValueUndeliverable(LCID lcid, DWORD type);
WINBASEAPI void ResetLocaleValues();

// ---- Memory status -------------------------------------------------------
// What GlobalMemoryStatus (win/system_info.h) reports as physical memory, in
// bytes, in place of the host's; the load follows from the two.
// ResetMemoryStatus (also ResetForTest) returns to the host's.
WINBASEAPI void SetMemoryStatus(uint64_t totalPhysical, uint64_t availablePhysical);
WINBASEAPI void ResetMemoryStatus();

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

// ---- File faults -----------------------------------------------------------
// Makes file calls fail as a failing disk would, for tests of what the
// callers do then. Each fault counts the calls of its kind on the files it
// matches from the moment it is added; the N-th (counting from 1) fails, or
// with `onward` that one and every one after it. A failed call changes
// nothing on disk and returns FALSE with the fault's error: ERROR_DISK_FULL
// is what WriteFile and SetEndOfFile report on a full disk, ERROR_IO_DEVICE
// (the default) stands for a disk that fails to read or write.
//   Read:   ReadFile.
//   Write:  WriteFile.
//   Extend: SetEndOfFile that makes the file longer, and WriteFile that ends
//           past the file's end (such a write is counted as a write and as an
//           extend, by the faults of each kind).
//   Sync:   FlushFileBuffers.
// A fault's path is a Windows path, compared with the path each file was
// opened by (made absolute, whatever its case); an empty path matches every
// file. When several faults fail the same call the first added gives the
// error.
enum class FileOp { Read, Write, Extend, Sync };
struct FileFault {
    FileOp op = FileOp::Write;
    std::string path;  // cp1252 Windows path; "" for any file
    unsigned nth = 1;
    bool onward = false;
    DWORD error = ERROR_IO_DEVICE;
};
// The fault's number, for FileFaultHits.
WINBASEAPI int AddFileFault(const FileFault& fault);
// How many calls the fault has failed so far.
WINBASEAPI unsigned FileFaultHits(int fault);
WINBASEAPI void ClearFileFaults();

// ---- Free disk space --------------------------------------------------------
// A drive with a set free space reports it through GetDiskFreeSpaceA and
// GetDiskFreeSpaceExA (win/volumes.h), and its files grow only within it:
// a WriteFile or SetEndOfFile that makes a file on the drive longer takes the
// growth from the free space, and fails with ERROR_DISK_FULL (writing
// nothing) when the growth is more than there is. SetEndOfFile making a file
// shorter and DeleteFileA give the bytes back; nothing else changes the free
// space but setting it again. Other drives report the Linux file system's
// free space and grow as it lets them.
WINBASEAPI void SetDiskFreeSpace(char letter, uint64_t bytes);
WINBASEAPI void ResetDiskFreeSpace();  // every drive back to the real disk

// ---- Power loss ------------------------------------------------------------
// After BeginPowerWatch the layer keeps, for every file written through it,
// what its changes since its last FlushFileBuffers replaced (file content
// and length). CutPower puts every such file back as it was at its last
// sync, as if the machine had stopped. The changes a file had when the watch
// began count as synced, and so do writes through a handle opened with
// FILE_FLAG_WRITE_THROUGH (each such write syncs its file). A folder's
// entries are kept apart from its files' bytes, as a disk keeps them: the
// files made (CreateFileA), deleted (DeleteFileA) or renamed (MoveFileA, a
// removal from one folder and a creation in the other) since the folder's
// last plat::FlushFolderBuffers (plat/folder_sync.h) are undone by the cut,
// newest first: a file made goes, a file deleted or renamed away comes back
// under its name with its bytes as of its own last sync. A file's sync never
// makes its entry durable. Truncating on open is never undone.
// With PowerCut::TearLastWrite, the last write of each file since its sync
// reaches the disk in part: the bytes from its start up to the first
// 512-byte boundary of the file after its start (all of it when it ends
// before that), as a disk that stopped after its first sector.
// Handles open at the cut belong to the stopped machine: their writes,
// SetEndOfFile and FlushFileBuffers succeed without reaching the disk (their
// reads see it), so the program's own shutdown changes nothing; files
// opened after the cut work as usual, and the watch goes on.
enum class PowerCut { DropUnsynced, TearLastWrite };
WINBASEAPI void BeginPowerWatch();
WINBASEAPI void CutPower(PowerCut how = PowerCut::DropUnsynced);

// No faults, every drive's real free space, no power watch.
WINBASEAPI void ResetFileFaults();

// ---- The desktop's opener ----------------------------------------------------
// ShellExecuteA (win/shellapi.h) starts xdg-open with the link it opens.
// While recording (on after ResetForTest, off in a program) nothing is
// started: the argument it would have been given (UTF-8) is kept instead,
// and TakeShellOpens hands over and forgets what was kept, oldest first.
WINBASEAPI void RecordShellOpens(bool record);
WINBASEAPI std::vector<std::string> TakeShellOpens();

// ---- Whole state -----------------------------------------------------------
// A fresh machine for one test: the C: root at linuxDir, default drives, a
// test clock, NT 4.0, an empty debug sink, the desktop's opener recorded,
// the whole atom table usable, the registry and profile caches dropped (both
// live under the C: root, so they start empty), no file faults
// (ResetFileFaults), every drawing object but the stock ones deleted, the
// screen settings at their defaults, and every socket closed with only the
// loopback network reachable (plat/net.h).
WINBASEAPI void ResetForTest(const std::string& linuxDir);

}  // namespace plat
