// The program's life: AppMain and the fixed start-up and shut-down
// sequences it runs around the message loop, the single-instance rule and
// the hand-over of a second copy's command line, and the process-wide
// values start-up sets once.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "win/windows.h"

// Exit codes: a start-up failure, and a second copy that handed its command
// line over (or found the first copy still starting). A normal end returns
// the WM_QUIT message's wParam.
constexpr int kExitStartupFailed = 255;
constexpr int kExitHandedOver = 0;

// Private messages of the frame window that cross between copies: open the
// files handed over (lParam 0: read them from "File Dropped"), and bring the
// current modal window to the front.
constexpr UINT kMsgOpenHandedOver = 0x5F4;
constexpr UINT kMsgShowModal = 0x5F7;
// Private messages posted or sent inside the program: show a help context
// (lParam), halt the script, adjust the menus once a document window's size
// changed, press Escape, run the refresh pass; the networking module's own
// range; the OLE library's help mode, F1 state and status text.
constexpr UINT kMsgShowHelpContext = 0x401;
constexpr UINT kMsgHaltScript = 0x402;
constexpr UINT kMsgAdjustMenus = 0x403;
constexpr UINT kMsgSimulateEscape = 0x405;
constexpr UINT kMsgFirstNetwork = 0x419, kMsgLastNetwork = 0x432;
constexpr UINT kMsgRefreshWindows = 0x5F5;
constexpr UINT kMsgOleHelpMode = 0x6B3, kMsgOleF1State = 0x6B4, kMsgOleStatusText = 0x6BC;
// The frame's idle timer (every 500 ms).
constexpr UINT_PTR kIdleTimer = 1;

// The window classes, and the name of the single-instance semaphore (the
// frame's class name).
inline constexpr const char* kFrameClassName = "QXPRO3APP";
inline constexpr const char* kDocumentClassName = "QXPRO3DOC";
inline constexpr const char* kPaletteClassName = "QXPROFLOAT";
inline constexpr const char* kPopupListClassName = "QXPRO3POPUPLIST";
inline constexpr const char* kFrameTitle = "Quindoral Pro";

// Values set once at start-up and read everywhere (bytes 0/1 unless said).
struct ApplicationFlagsRecord {
    uint8_t win32s = 0;           // GetVersion high bit set, major below 4
    uint8_t windowsNT = 0;        // GetVersion high bit clear
    uint8_t windows95 = 0;        // high bit set, major 4 or more
    uint8_t newShell = 0;         // major 4 or more
    uint16_t windowsVersion = 0;  // major << 8 | minor
    uint32_t keyboardType = 0;    // GetKeyboardType(0) << 16 | GetKeyboardType(1) & 0xFFFF
    uint8_t colourDisplay = 0;
    uint8_t networkClientStarted = 0;
    uint8_t oleReady = 0;
    uint8_t dragReady = 0;
};
ApplicationFlagsRecord& ApplicationFlags();

// The rest of what start-up creates and shut-down lets go (the frame, the
// MDI client, the program's instance and command line are the toolbox
// context's: support/toolbox_context.h).
struct ShellState {
    int showCommand = 0;
    HWND statusBar = nullptr;
    // The database extension, length-prefixed, at most 6 characters.
    uint8_t databaseExtension[8] = {};
    // The user's name, length-prefixed, Macintosh set, at most 31 characters.
    uint8_t userName[32] = {};
    HCURSOR helpCursor = nullptr;
    UINT postCommandMessage = 0;  // "OM_POST_WM_COMMAND", 16 bits kept
    UINT wheelMessage = 0;
    HACCEL browseAccelerators = nullptr, layoutAccelerators = nullptr, ipAccelerators = nullptr;
    HACCEL currentAccelerators = nullptr;
    HANDLE semaphore = nullptr;
    HGLOBAL memoryReserve = nullptr;
    uint8_t frameActive = 0;
    // The frame's state. nesting: frame and document procedures entered
    // and not yet left (1: not re-entered).
    int32_t nesting = 0;
    uint8_t lastActivation = 0;  // low byte of the last WM_ACTIVATE wParam
    uint8_t paletteGuard = 0;    // set while WM_PALETTECHANGED is handled
    // The item last selected in a menu: a command id, 0 for none or a
    // pop-up title, -1 for the system menu.
    int32_t lastMenuItem = 0;
    // Context help: F1 pressed, help mode, the next command swallowed, the
    // menu's help shown.
    uint8_t f1State = 0, helpMode = 0, swallowCommand = 0, menuHelp = 0;
    uint8_t pendingRefresh = 0;  // kRefresh* bits
    uint8_t deferredMenuAdjust = 0;
    // The modeless dialog the document or layout code has open; null when
    // none is.
    HWND modelessDialog = nullptr;
    // The first outermost idle tick has run (the log reports it once).
    uint8_t idleReached = 0;
    // The document windows': the last system command (wParam & 0xFFF0) and
    // whether it was SC_CLOSE; the countdown of the activation messages a
    // refused switch produces, when it began (ticks) and the window that
    // refused; when a click outside the front window was last refused
    // (ticks; none yet while clear).
    uint16_t lastSysCommand = 0;
    uint8_t closePending = 0;
    uint16_t activationCountdown = 0;
    uint32_t countdownStart = 0;
    HWND refusingWindow = nullptr;
    uint32_t lastRefusedClick = 0;
    uint8_t clickRefused = 0;
};
// Bit 4, the File menu's recent files, is kept by the list itself
// (files/recent_files.h).
enum : uint8_t { kRefreshFonts = 1, kRefreshLocale = 2 };
// The sharing poll of the frame's messages needs this much of the stack
// budget (StackSpace) left.
constexpr int32_t kLeastStackForPolling = 4096;
ShellState& Shell();
// Tests: every value back to its start (nothing freed).
void ResetShellStateForTest();

// The whole life of the program; its exit code.
int AppMain(HINSTANCE instance, int showCommand);

// The frame window's procedure and the loop that runs until WM_QUIT: its
// wParam. Each message of the loop goes to the modeless dialog, the MDI
// system keys (TranslateFrameSysAccel), the current accelerator table, and
// then is translated and dispatched.
LRESULT CALLBACK FrameWindowProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
int RunMessageLoop();
// The MDI client's system keys, except Ctrl+Tab, which goes on to the
// accelerators and the window procedures; true when the message was used.
bool TranslateFrameSysAccel(HWND mdiClient, MSG* message);
// A WM_COMMAND's wParam turned into a command of the dispatcher (id: menu
// << 8 | item, or bit 15 with the Font menu's item in the low 12 bits; the
// high word non-zero for an accelerator). False when the frame's default
// procedure should have the command (the Window menu's children).
bool MenuCommandId(WPARAM wParam);
// The menu position of a File menu item: the recent files shown and their
// separator stand before the items above Recover.
int16_t FileMenuPosition(int16_t item);
// The idle tick (every WM_TIMER of the frame) and the refresh pass after a
// change of fonts or locale.
void IdleTick();
void RefreshPass();
// The names another copy handed over, taken from "File Dropped" in one
// step each (empty when none).
std::string TakeHandedOverNames();
// The frame window's procedure and the message loop write each command
// dispatched here when the program's runner asked for it.
using ProgramLogSink = void (*)(const char* line);
void SetProgramLog(ProgramLogSink sink);
void ProgramLog(const char* line);
// Whether a sink is set: a line that must be formatted is skipped without.
bool ProgramLogging();

// Start-up steps; false ends the program with kExitStartupFailed.
bool InitApplication();
bool InitMainWindows();
bool InitDevices();
bool InitManagers();  // always true
void InitUserName();
// The name this copy gives its hosts: the user's name (length-prefixed,
// Macintosh set, cut to 31), "Unknown" when it is empty.
void SetShellUserName(const uint8_t* name);
void InitDocuments();
void OpenStartupDocuments();
// What a start with no file named tries before the Open dialog (the
// program's first-run sample): true when it opened a document, and the
// dialog is then not offered. None by default; the test reset clears it.
using StartWithoutFiles = bool (*)();
void SetStartWithoutFiles(StartWithoutFiles start);
void ShutdownApplication();

// The single-instance hand-over: true when the first copy should be told.
bool HandOverCommandLine();

bool RegisterWindowClass(UINT style, WNDPROC procedure, int classExtra, int windowExtra,
                         HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH background,
                         LPCSTR menuName, LPCSTR className, HICON smallIcon);
