// The command dispatcher, least form: File > Open and Exit, Help > About,
// the Mode and Select menus of Browse and Find mode, and the Format menu's "Use System Formats"
// (added at run time when a file's formats differ from the system's). A command is named by its
// menu number and item number as they stand in the resource library's menus.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

constexpr int16_t kFileMenu = 2, kModeMenu = 4, kSelectMenu = 5, kFormatMenu = 6;
// The frame's Help menu (its command ids are 0x24xx).
constexpr int16_t kHelpMenu = 0x24;
enum : int16_t { kFileOpenItem = 2, kFileExitItem = 16 };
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

// One command of a menu: run with the window and the ask byte.
struct MenuCommand {
    int16_t menu;
    int16_t item;
    void (*run)(DocumentRecord* window, uint8_t ask);
};

// File > Open and Exit and Help > About run without a window; the other
// commands need one (none does nothing). Commands that are not in the
// tables do nothing.
void DoMenuCommand(DocumentRecord* window, int16_t menu, int16_t item, bool fromMenu);
