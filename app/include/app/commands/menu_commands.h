// The command dispatcher: every command of the program, from a menu click,
// an accelerator, a pop-up menu, a button or a script step, is carried out
// by DoMenuCommand with its menu number and item number as they stand in
// the resource library's menus. The File menu with its Define, Access
// Privileges and Import/Export submenus and the Help menu are handled
// here (file_menu_commands.cpp); the Edit menu and its submenus in
// edit_menu_commands.h; the Mode, Select, navigation and Script menus in
// browse_menu_commands.h; Layout mode's own menus in
// layout_mode_commands.h; the Format menu and the text submenus in
// text_format_commands.h; the other menus' commands are not built yet and
// do nothing.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// Menu numbers (the ids of the menus' resources; 36 is the frame's Help
// menu, whose command ids are 0x24xx).
enum : int16_t {
    kFileMenu = 2,
    kEditMenu = 3,
    kModeMenu = 4,
    kSelectMenu = 5,
    kFormatMenu = 6,
    kScriptsMenu = 7,
    kWindowsMenu = 8,
    kFontsMenu = 11,
    kImportExportMenu = 20,
    kAccessPrivilegesMenu = 22,
    kLayoutModeMenu = 23,
    kDefineMenu = 28,
    kPreferencesMenu = 29,
    kHelpMenu = 36,
};
// File menu items; 17 to 19 exist only as commands (open at the hosts
// list, print quickly, print directly).
enum : int16_t {
    kFileNewItem = 1,
    kFileOpenItem = 2,
    kFileCloseItem = 3,
    kFileAccessItem = 6,
    kFileSharingItem = 7,
    kFilePrintSetupItem = 9,
    kFilePrintItem = 10,
    kFileSaveCopyItem = 13,
    kFileRecoverItem = 14,
    kFileExitItem = 16,
    kFileOpenHostsItem = 17,
    kFilePrintQuickItem = 18,
    kFilePrintDirectItem = 19,
};
// The File menu's items above this one stand before the recent files
// listed; the menu as loaded has kFileMenuItems items.
constexpr int16_t kLastItemAboveRecentFiles = 15;
constexpr int16_t kFileMenuItems = 19;
enum : int16_t { kApplicationPreferencesItem = 1, kDocumentPreferencesItem = 2 };
enum : int16_t { kDefineFieldsItem = 1, kDefineRelationshipsItem = 2, kDefineValueListsItem = 3 };
enum : int16_t { kDefineGroupsItem = 1, kDefinePasswordsItem = 2, kAccessOverviewItem = 3 };
enum : int16_t {
    kImportRecordsItem = 1,
    kImportPictureItem = 2,
    kImportMovieItem = 3,
    kExportRecordsItem = 4,
};
enum : int16_t {
    kHelpContentsItem = 1,
    kHelpTopicsItem = 2,
    kHelpIndexItem = 3,
    kHelpAboutItem = 5
};
// Toggles whether the window's file follows the system's formats.
constexpr int16_t kUseSystemFormatsItem = 11;
enum : int16_t {
    kModeBrowseItem = 1,
    kModeFindItem = 2,
    kModeLayoutItem = 3,
    kModePreviewItem = 4,
    kModeNewRecordItem = 6,
    kModeDuplicateItem = 7,
    kModeDeleteRecordItem = 8,
    kModeDeleteAllItem = 9,
    kModeSortItem = 11,
    kModeRelookupItem = 13,
    kModeRevertItem = 15,
    kModeDeleteQuietItem = 16,
    kModeNewQuietItem = 17,
};
enum : int16_t {
    kSelectFindAllItem = 1,
    kSelectFindOmittedItem = 2,
    kSelectModifyLastFindItem = 3,
    kSelectPerformFindItem = 4,
    kSelectOmitItem = 6,
    kSelectOmitMultipleItem = 7,
};

// The ask byte of the Mode and Select items: Shift is not held down and
// the current script step does not carry "perform without dialog".
uint8_t MenuAskByte();

// Carries the command out for the window (none: the front document
// window, else the one current last; none after that window closed). From
// menu: the item is a File menu position as the user sees it (the recent
// files listed shift the items after them), not the resource's number.
// Whether the command is enabled is the caller's concern; each handler
// checks what its commands need, and one that needs a window does nothing
// without. The arrow cursor is shown afterwards unless a script runs.
void DoMenuCommand(DocumentRecord* window, int16_t menu, int16_t item, bool fromMenu);

// The handlers of the File, Define, Access Privileges, Import/Export and
// Help menus.
void FileMenuCommand(DocumentRecord* window, int16_t item, bool fromMenu);
void DefineMenuCommand(DocumentRecord* window, int16_t item);
void AccessPrivilegesCommand(DocumentRecord* window, int16_t item);
void ImportExportCommand(DocumentRecord* window, int16_t item);
void HelpAndAboutCommand(DocumentRecord* window, int16_t item);
