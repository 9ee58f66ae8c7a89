// Define Value Lists: the list dialog of value lists (dialog 8200, object
// kind 5) with the handler that edits the current list's "VDEF" and "LIST"
// flavours, and the Specify Fields dialog (8210) that chooses the fields a
// list takes its values from and the file that holds them.
//
// Definitions are handled here in their stored form: 40 bytes, the flags
// word big-endian at 0 (value_lists.h).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/commands/named_items_dialog.h"

struct DocumentRecord;

using ValueListDefinitionBytes = std::array<uint8_t, 40>;
using FileReferenceKey = std::array<uint8_t, 6>;  // length-prefixed, empty: the list's own file

// The kind state of the dialog: what item 19 shows, which items are
// enabled, and the uses of file references that Specify Fields changed
// since the current list was last stored.
struct ValueListDialogState {
    std::array<uint8_t, 256> valuesFieldName{};
    std::array<uint8_t, 256> secondFieldName{};
    uint8_t enabledItems = 6;          // bit 0 item 12, bit 1 item 16, bit 2 item 19
    uint8_t nameEdited = 0;            // item 10 changed since the name was last taken
    DocumentRecord* source = nullptr;  // of the shown list; none when it cannot be opened
    std::array<uint8_t, 256> fileName{};
    // Specify Fields moved the list's use of a file reference since it was
    // last stored: the stored list's reference (empty for the list's own
    // file) is held by one use more, so that discarding the change can give
    // the use back to it.
    bool usesPending = false;
    FileReferenceKey storedSource{};
};

// Runs the dialog when the password may define value lists; key (6 bytes
// or none): the list to select, and afterwards the one selected at Done.
void DefineValueListsCommand(DocumentRecord* document, uint8_t* key);
bool ValueListItemHandler(int16_t message, NamedItemsDialogState* state);
// Whether the name, canonical, is not empty and no value list of the
// document's editing copy has it; reports 3152 when not and report is set.
bool ValidateValueListName(DocumentRecord* document, const uint8_t* name, bool report);
// The name in item 10 validated (3152 reported) and made current, with a
// new all-zero definition and empty values added to the current values.
bool CreateValueListValues(NamedItemsDialogState* state);
// Dialog 8210 on a copy of the definition: true, with the definition
// replaced, when the user confirmed a change. The definition holds one use
// of the file reference it names before and after.
bool SpecifyValueListFields(DocumentRecord* document, uint8_t* definition);
