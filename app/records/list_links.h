// What the list data link's files share: the link's form, positioning on
// a row, and the row texts of the link kinds.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/list_data.h"

namespace listlink {

enum class Form : uint8_t { kNone, kKeyWalk, kStoredKeys, kRecordSet, kReader };
Form FormOf(const shell::ListRecord& list);

// Positions the link on the row: the slot, set or reader stands on it and
// key (256 bytes) holds the row's key (a set's word, a reader's display
// text). False when the row has no record.
bool PositionOnRow(shell::ListRecord& list, int32_t row, uint8_t* key);
// Back before the first row: the cache emptied.
void RewindLink(shell::ListDataLink& link);
// The walk slot before the first key of its level, or past the last.
void WalkBeforeFirst(slots::Slot slot);
void WalkPastLast(slots::Slot slot);
// The cache follows the row reached (a key longer than the cache holds
// leaves it empty, so that the next row is reached from the start).
void CacheRow(shell::ListDataLink& link, int32_t row, const uint8_t* key);

// The cells of the row whose record has the key, by the link's kind.
// cells: a row text of text and bitmap cells (256 bytes).
void BuildRowCells(shell::ListDataLink& link, const uint8_t* key, uint8_t* cells);
// Kind 4's options cell of a field (at most 254 characters).
void FieldOptionsText(DocumentRecord* document, const uint8_t* field, uint8_t* text);

// Tests: one more key stepped over.
void CountStep();

}  // namespace listlink
