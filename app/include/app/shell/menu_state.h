// The menu state: before every command and menu display the situation is
// classified, the menus it forbids are disabled, the per-menu rules run,
// the bar's mode menus and the accelerator table follow the window's mode,
// and the frame's Window and Help menus are kept in step.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "toolbox/menus.h"
#include "win/types.h"

struct DocumentRecord;

// The situation of an update.
enum : uint8_t {
    kMenuClassNoWindows = 1,    // no document window, and no other window but dialogs
    kMenuClassOtherWindow = 2,  // no document window, some other window
    kMenuClassDocument = 3,     // a document window, normal
    kMenuClassModeless = 4,     // a modeless dialog is current
    kMenuClassPaused = 6,       // a script is paused
    kMenuClassScript = 7,       // a script runs (full updates)
    kMenuClassNoCommands = 8,   // the password's menu commands are "None"
    kMenuClassEditingOnly = 9,  // the password's menu commands are "Editing Only"
};

// The window's menus brought up to date (none: the front document
// window); menu 0 updates every menu and the bar. A call made while an
// update runs returns at once.
void AdjustMenus(DocumentRecord* window, int16_t menu);
// Classifies the situation (the window filled in when none was given) and
// disables what it forbids; a full update puts the window's own Script menu
// into the bar, and in Layout mode the selection's summary is collected for
// the Edit and Format rules. True when the bar must be redrawn.
bool ClassifyMenuState(DocumentRecord** window, int16_t menu);
// Menus 4 to 7 and 23 to 26, and menus 9 to 15 and 18 to 21, disabled as
// a whole (those not loaded are skipped).
void DisableDocumentMenus();
// The bar holds menus 23 to 26 in Layout mode, else 4 to 6, before the
// Script menu; the accelerator table follows; true when the bar changed.
bool SyncModeMenus(DocumentRecord* window);
// Every menu's rule, the Help and Window menus, and the bar titles whose
// state changed (redraw set then).
void AllMenusState(DocumentRecord* window, bool* redraw);
// The frame's Window menu: greyed with only Tile, Cascade and Arrange
// Icons; the window list greyed while a script is paused; Arrange Icons
// enabled while a minimised child without owner exists.
void WindowMenuState(DocumentRecord* window);
// The frame's Help menu enabled or greyed; true when its state changed.
bool SetHelpMenuEnabled(bool enable);
// The bar position of the frame's Window (Help) menu, -1 when none.
int16_t FindWindowMenuPosition(HMENU bar);
int16_t FindHelpMenuPosition(HMENU bar);
// The active document window is maximised.
bool IsActiveDocumentZoomed();
// A menu loaded from the resource library.
MenuHandle GetAppMenu(int16_t menuId);

// Whether the menus allow the command for the window now, for menus 2 to
// 29 (any other number: false). A paused script counts as running for the
// check; the password's "None" and "Editing Only" apply as in a full
// update, so a script cannot perform what the privileges forbid.
bool IsMenuCommandEnabled(DocumentRecord* window, int16_t menu, int16_t item);

// What the last update found and what the bar holds.
struct MenuStateRecord {
    bool updating = false;  // the re-entry guard
    bool allMenusUpdate = false;
    // IsMenuCommandEnabled is asking: the privilege classes apply.
    bool commandCheck = false;
    uint8_t stateClass = 0;
    uint8_t barMode = 0;       // 2: Layout's menus in the bar, else Browse's
    uint8_t modeMenuMode = 4;  // the mode the Mode menu's checks were set for; 4: none
    // The enabled state of menus 2 to 7 and 23 to 26 as last drawn.
    uint8_t titleCache[27] = {};
};
const MenuStateRecord& MenuStateNow();
// The mode the Mode menu's checks and texts now stand for (4: none).
void SetModeMenuMode(uint8_t mode);
// The bar as LoadMenuBar leaves it: Browse's menus, nothing drawn yet.
void ResetMenuBarState();
// Installs the menu state's answers for the layers below.
void InstallMenuStateLayer();
