// The command tables of the menus that act on records and find requests:
// Mode (4) and Select (5), the hidden navigation menu (9), reached by
// accelerators, status-area buttons and script steps, and the Script menu
// (7). DoMenuCommand calls each handler with the command's window and the
// item; each does nothing without a window. They call the record
// commands, the mode switch and the script operations, and around them
// set the confirmation flag, pause a script after a mode step asking so,
// and redraw the window at once when a navigation step asks for it.
//
// Each operation called is written to the call log as it is called (with
// its arguments; TraceCall of edit_menu_commands.h).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

constexpr int16_t kNavigationMenu = 9;
enum : int16_t { kModeReplaceItem = 12 };
enum : int16_t { kSelectViewFormItem = 9, kSelectViewListItem = 10 };
enum : int16_t {
    kNavigateZoomItem = 1,
    kNavigateStatusAreaItem = 2,
    kNavigateNextItem = 3,
    kNavigateNextQuietItem = 4,
    kNavigatePreviousItem = 5,
    kNavigateLastPreviousItem = 7,
    kNavigateNextFieldItem = 8,
    kNavigatePreviousFieldItem = 9,
    kNavigateEscapeItem = 10,
    kNavigateFirstSizeItem = 11,
    kNavigateLastSizeItem = 14,
    kNavigateCancelScriptItem = 15,
    kNavigateRequestOmitItem = 16,
};
enum : int16_t { kScriptDefineItem = 1 };

// The script step that shows, hides or toggles the status area, and the
// option bits of a step that these commands read beside those of
// scripts/script_state.h.
constexpr int16_t kStepStatusArea = 29;
enum : uint32_t {
    kStepRefresh = 1u << 6,          // redraw after the navigation step
    kStepNotToggle = 1u << 7,        // show or hide rather than toggle
    kStepShowValue = 1u << 10,       // show (else hide)
    kStepExitAfterLast = 1u << 13,   // the record step ends the loop at the end
    kStepLockStatusArea = 1u << 24,  // lock the status area as it is left
};
// View flag of a document window: the status area may not be shown or
// hidden by the user.
constexpr uint32_t kStatusAreaLockedFlag = 1u << 26;
// What a script records for a command that the menus would not allow.
constexpr int16_t kCommandUnavailable = 3;

void ModeMenuCommand(DocumentRecord* window, int16_t item);
void SelectMenuCommand(DocumentRecord* window, int16_t item);
void NavigationCommand(DocumentRecord* window, int16_t item);
void ScriptMenuCommand(DocumentRecord* window, int16_t item);

// Items 1 to 4 of both menu bars' Mode menus: Browse, Find (fresh
// requests), Layout, Preview; then a script whose step carries "without
// dialog" (its Pause option) pauses.
void SwitchModeCommand(DocumentRecord* window, int16_t item);
// Find mode with the user's place taken along: fresh starts from the
// step's stored requests (with its restore option) or one empty request;
// otherwise the last requests stay. A refused switch stops silently.
void EnterFindMode(DocumentRecord* window, bool fresh);
// Enter (Perform Find): in Find mode the find, its outcome answered as
// found_sets.h says; with a script paused in another mode the script goes
// on. The status area's button flashes first.
void PerformFindFromWindow(DocumentRecord* window);
// Alt+N: a paused script that the user may cancel is halted and the
// window goes back to Browse mode.
void CancelPausedScript(DocumentRecord* window);
