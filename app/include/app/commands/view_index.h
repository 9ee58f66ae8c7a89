// Insert > From Index: the index of the active field in a list (dialog
// 277), whose chosen entry is pasted into the field. A Text field's list
// shows its whole values or its single words; the choice is kept per file
// (DocumentRecord::indexShowsWords).
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/list_data.h"
#include "app/records/record_sets.h"
#include "app/records/value_accessors.h"
#include "app/support/dialog_items.h"

// Dialog 277 and its items.
constexpr int16_t kViewIndexDialog = 277;
enum : int16_t {
    kViewIndexPaste = 1,
    kViewIndexCancel = 2,
    kViewIndexList = 3,
    kViewIndexWords = 4,  // "&Show individual words", Text fields only
};

// What the open dialog works on.
struct ViewIndexState {
    DialogPtr dialog = nullptr;
    FieldRefRecord field{};  // the active field; resolved names the index's file
    uint8_t fieldType = 0;   // 1 Text, 2 Number, 3 Date, 4 Time
    bool whole = true;       // whole values rather than single words
    RecordSet* set = nullptr;
    ListHandle list = nullptr;
};

// The command: beeps for a field without an index; otherwise runs the
// dialog until Paste or Cancel.
void ViewIndexCommand();
// Makes the list in item 3 in the font chosen for the field's index
// language and fills it; false when it could not be made or filled.
bool SetUpIndexList(ViewIndexState* state);
// One row per entry of the set (counted with the progress display, which
// may be stopped: error 1), each drawing its entry as the field's type
// shows it (a failure: error 2). The error is reported; true when none.
bool FillIndexList(ListHandle list, RecordSet* set, const FieldRefRecord& field);
// The selected row's entry as text replaces the selection of the active
// field (a word of a Text field edited as text gets a blank after it);
// nothing without a selection.
void PasteIndexEntry(const ViewIndexState& state);

// Language codes whose index text is shown in the field's own font: entry
// 27 of string list 11, one code per byte.
constexpr int16_t kFieldFontLanguagesList = 11, kFieldFontLanguagesEntry = 27;
