// Online help: F1 in a dialog (the dialog's topic), F1 on a highlighted
// menu item (that item's), Shift+F1 and the Help menu's first item (help
// mode: the next click or command shows its topic instead of acting), F1
// alone (the contents), the Help menu's topics and index; and the status
// bar's one line of help for the highlighted menu item, read from the
// resource library's STATBARTEXT resources.
//
// The help file is "QXPro40.hlp" in the program's folder; the viewer is
// reached through WinHelpA (win/help.h).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/support/help_contexts.h"
#include "toolbox/types.h"
#include "win/user.h"

struct DocumentRecord;

// ---- Help state -------------------------------------------------------------------
// The help owner is the frame: InitHelp at its WM_CREATE installs the
// message-filter hook and builds the help file's path; EndHelp at its
// WM_DESTROY removes the hook and closes the viewer (HELP_QUIT).
void InitHelp(HWND frame);
void EndHelp(HWND frame);
// The help file's path as every request names it.
const char* HelpFilePath();
// One request of the help file (WinHelpA), named in the run log
// ("help HELP_CONTEXT 0x0202").
void AskHelp(HWND window, UINT command, ULONG_PTR data);
// The program's folder (the module path up to its last "\" or ":") with
// "QXPro40.hlp"; past 247 characters of folder "?" instead, which names no
// file.
std::string HelpFileFor(std::string_view modulePath);

// Help mode on or off: the help cursor shown (the one it replaced kept) or
// the kept one back. False when the mode did not change.
bool SetHelpMode(bool on);
// F1 was pressed in a menu: the next frame command gives help instead.
void SetF1State(bool on);
// F1 (Shift+F1: help mode on, entered told whether it changed; alone: the
// contents) and Escape (help mode off), from a document window or the MDI
// client.
void HelpKey(HWND window, WPARAM key, bool* entered);
// The Help menu's items 1 (help mode), 2 (the topics), 3 (the index).
void HelpMenuCommand(int16_t item);
// The topic of a command (id: its command id; popup: id is a position in
// menu) opened; the last menu item forgotten.
void HelpForCommand(HWND window, uint32_t id, bool popup, HMENU menu);
// A left click in a document window in help mode (point: the click's
// client coordinates as WM_LBUTTONDOWN's lParam): the topic of what lies
// there; a window behind the front one does nothing and help mode stays.
// Result 0.
LRESULT HelpForClick(HWND window, WPARAM keyFlags, LPARAM point);

// The hit tests of a help-mode click: the layout's content (its furniture
// and objects), the fields and the status area; none when nothing there
// has help.
using ClickHelpTest = std::optional<ClickHelp> (*)(DocumentRecord* document, Point where);
struct ClickHelpTests {
    ClickHelpTest layoutContent, field, statusArea;
    // Whether the point lies in the document's content area.
    bool (*inContent)(DocumentRecord* document, Point where);
};
// Tests: other hit tests for a while; the previous ones returned.
ClickHelpTests SetClickHelpTestsForTest(const ClickHelpTests& tests);

// ---- Menu help ---------------------------------------------------------------------
// The help context of a menu item (value: its command id) or of a pop-up
// (value: its position in menu). status: asked for the status bar.
uint32_t MenuHelpContext(DocumentRecord* document, uint32_t value, bool popup, bool status,
                         HMENU menu);
// WM_MENUSELECT while the status bar is visible: the item's text from
// STATBARTEXT 3 (checked), 2 (grayed) or 1, else from 1.
void MenuSelectHelp(HWND window, UINT item, UINT flags, HMENU menu);

// ---- The status bar ----------------------------------------------------------------
// STATBARTEXT number resource's text for the context shown; context 0 and
// a context not there clear the text. True when found (context 0 counts).
bool ShowStatbarText(int16_t resource, uint32_t context);
// The text with "^1" the current file's name and "^2" the clipboard
// object's type shown (none: cleared), only while the bar is visible, the
// lock is clear and no dialog is current.
void ShowStatusText(const char* text);
void SetStatusTextLock(bool locked);
// The bar shown or hidden, the frame laid out again when that changed.
void ShowStatusBar(bool show);

// The text of context in a STATBARTEXT resource's bytes (records of a
// 32-bit little-endian context and a zero-terminated text, the last with
// context 0); none when the walk reaches the closing record, or the end of
// the bytes, first. A text without its zero ends the walk unread.
std::optional<std::string_view> FindStatbarText(std::span<const uint8_t> resource,
                                                uint32_t context);
// Every "^" followed by 0 to 3 replaced by that parameter; the result cut
// at 255 characters.
std::string SubstituteStatusText(std::string_view text,
                                 const std::array<std::string_view, 4>& parameters);
constexpr size_t kStatusTextLimit = 255;

// The help the layers below reach (support/help_contexts.h), installed at
// start-up.
void InstallHelpLayer();
// Tests: the help state back to its start.
void ResetHelpForTest();
