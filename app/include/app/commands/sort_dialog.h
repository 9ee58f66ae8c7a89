// The Sort dialog over a stored sort order, and the checks of stored sort
// orders.
//
// A sort order is a level of SortEntry records (sort_orders.h) under
// numbered keys 1, 2, ... in priority order, each stored at its exact
// length. The dialog edits a copy of the order (K240/K10/K251 of the
// document's third slot, K240/K10/K10 without relationships) and writes it
// back, renumbered, when it ends with Sort, Unsort, OK or Done; after
// Cancel the stored order is unchanged.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "app/records/list_data.h"
#include "app/slots/slots.h"
#include "toolbox/menus.h"

// Options of RunSortDialog (bits).
enum : uint8_t {
    kSortNoOrderOptions = 0x01,   // no Ascending/Descending/Custom or language; new entries ascend
    kSortNoRelationships = 0x02,  // only the file's own fields
    kSortNoSummaryBox = 0x04,     // no "Include summary fields" box
    kSortSpecify = 0x08,          // dialog 5021 "Specify Sort": OK and Cancel
    kSortRecords = 0x10,          // dialog 5022 "Sort Records": Sort, Unsort and Done
    kSortNoLanguage = 0x20,       // no language override
};

// Actions the dialog leaves for its caller.
constexpr int16_t kSortNothing = 0, kSortChosen = 1, kUnsortChosen = 2;

// Runs the dialog on the order at (orderSlot, orderKey); *action as above.
// False when the user cancelled (or a script step without dialog was
// neither Sort nor Unsort).
bool RunSortDialog(DocumentRecord* document, slots::Slot orderSlot, const uint8_t* orderKey,
                   uint8_t options, int16_t* action);

// Whether the order at the slot's level can be used: every entry's field
// found through its relationship, neither a container nor a global field,
// at most one summary entry and not only summary entries. Entries whose
// summary flag disagrees with their field, or summary entries in a custom
// order, are corrected in place. With report the problem is shown (404,
// 4050 or 4053).
bool CheckSortOrderEntries(DocumentRecord* document, slots::Slot order, bool report);

// The state of one run of the dialog.
struct SortDialogState {
    DocumentRecord* document = nullptr;
    slots::Slot orderSlot = slots::kNoSlot;
    const uint8_t* orderKey = nullptr;
    uint8_t options = 0;
    int16_t action = kSortNothing;
    slots::Slot work = slots::kNoSlot;  // on the work copy's level
    std::array<uint8_t, 8> workPath{};  // its path in the third slot
    DialogPtr dialog = nullptr;
    ListHandle fieldList = nullptr;        // item 6
    ListHandle orderList = nullptr;        // item 7: the work copy's keys
    std::array<uint8_t, 8> relationKey{};  // item 11's choice; empty: the file itself
    std::array<uint8_t, 8> fieldKey{};     // the field selected in either list
    uint8_t fieldClass = 0, fieldType = 0;
    bool selectedIsSummary = false;
    bool moveMode = true;  // button 3 moves a field in; false: it clears an entry
    int16_t summaryCount = 0;
    bool orderValid = true;
    std::array<uint8_t, 8> valueListKey{};  // item 15's choice
    uint8_t language = 0;                   // item 17's choice
    MenuHandle valueListMenu = nullptr, languageMenu = nullptr, relationshipMenu = nullptr;
};

// Whether the run's work copy holds no entry.
bool SortOrderIsEmpty(const SortDialogState& state);

// Tests: the run in progress (none outside RunSortDialog).
SortDialogState* RunningSortDialogForTest();
