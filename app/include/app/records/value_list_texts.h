// Value lists as texts: all items of an open reader in one text (what
// plug-ins get), the description of a field's value list in the printed
// field definitions, and the Edit Value List dialog that changes custom
// values on the spot.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"
#include "app/records/value_lists.h"
#include "toolbox/types.h"

// Longest text of a field's values, and most items of any list's text.
constexpr int32_t kItemsTextMax = 0x6000;
constexpr int32_t kItemsTextMaxItems = 1024;

// A new text owned by the caller, the items separated by returns, and in
// *count their number. A field's values: the display texts (returns inside
// them become spaces, each ended by a return) until the text would pass
// kItemsTextMax bytes or kItemsTextMaxItems items; "Other..." when the
// reader offers it; the reader is left past its end. Custom values: the
// whole "LIST" text unconverted, then "Other..." and "Edit..." when offered,
// each on a line of its own, the last without a return after it; the count
// of lines, at most kItemsTextMaxItems. No reader: an empty text, count 0.
Handle ValueListItemsText(void* unused, ValueListReader* reader, int32_t* count);

// What the printed field definitions say of a field's value list. head,
// fieldName, fileText: 256 bytes each; the caller puts fieldName for ^0
// and fileText for ^1 into head.
// - Unreadable: head "<Value List Missing>", the others untouched; none.
// - A field's values: head "Value List (By Field): "^0"", with " from file
//   "^1"" when another file holds the field; fieldName the field's display
//   name and fileText the other file's name (empty for the list's own), or
//   "<Field Missing>" and "<File Missing>" when that file cannot be opened;
//   none.
// - Custom values: head "Value List (Custom Values):" and a return,
//   fieldName and fileText empty, and the values ("LIST") as a new handle
//   owned by the caller; none, the outputs untouched, when they cannot be
//   read.
Handle DescribeValueList(DocumentRecord* document, const uint8_t* idKey, uint8_t* head,
                         uint8_t* fieldName, uint8_t* fileText);

// The Edit Value List dialog (5019) over a custom list: its values edited
// in item 3 and stored on OK under the value lists' host lock, which is
// released only after the store. Nothing happens for a list that cannot be
// read or takes its values from a field, for a read-only file, or for a
// password that may not define value lists; a lock another user holds is
// reported (305, naming that user).
void EditValueListDialog(DocumentRecord* document, const uint8_t* idKey);
