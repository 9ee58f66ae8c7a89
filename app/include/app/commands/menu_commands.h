// The command dispatcher, least form: the Mode and Select menus of Browse
// and Find mode, and the Format menu's "Use System Formats" (added at run
// time when a file's formats differ from the system's). A command is named
// by its menu number and item number as they stand in the resource
// library's menus.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

constexpr int16_t kModeMenu = 4, kSelectMenu = 5, kFormatMenu = 6;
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

// window: none does nothing (there is no front window yet). Commands that
// are not in the table do nothing.
void DoMenuCommand(DocumentRecord* window, int16_t menu, int16_t item, bool fromMenu);
