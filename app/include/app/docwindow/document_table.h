// The table of open documents: 50 window storages beside the 50 document
// records (app/files/documents.h: DocumentAt, a record free while its file
// slot holds kNoSlot), the count of document windows that exist, the slot
// at which the idle walk last stopped, the drawing deferral count and the
// Mode menu standing in the bar. One record, one reset.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/menus.h"
#include "toolbox/window_records.h"

struct DocumentTableState {
    // Storage n - 1 holds the toolbox window record of document n's
    // window; free while its window kind is 0.
    std::array<WindowRecord, kDocumentCount> storages{};
    // Document windows that exist (never above kDocumentCount).
    int16_t openWindowCount = 0;
    // The slot (1 to 50) at which the idle walk last stopped.
    int16_t idleCursor = kDocumentCount;
    // Raised around every update (and by dialogs that must not be drawn
    // under): while above 0 updates are put aside and replayed later.
    int16_t drawingDeferralCount = 0;
    // The Mode menu in the bar, and the one start-up leaves there for
    // when no document is active.
    MenuHandle installedModeMenu = nullptr;
    MenuHandle defaultModeMenu = nullptr;
    // Set after the idle walk: long drawing passes may go on.
    uint8_t passMayContinue = 0;
};

DocumentTableState& DocumentTable();
// Start-up (and tests): every storage free, no window, the cursor at 50.
void ResetDocumentTable();

// The record's number in the table (1 to 50); 0 for a record not in it.
int16_t DocumentSlotNumber(const DocumentRecord* document);
// The window storage of slot n (1 to 50).
WindowRecord* WindowStorage(int16_t n);
bool WindowStorageInUse(int16_t n);
int16_t OpenWindowCount();
