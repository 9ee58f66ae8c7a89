// The sorted order of a document's set: catalogue key 8 of the document's
// fifth slot, built by the record sort from a stored sort order and read by
// walks over that set while the document's sorted flag is set.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/files/documents.h"

// The string list of the sort's progress texts.
constexpr int16_t kSortProgressList = 280;

// Sorts the document's set at `setPath` by the sort order at `orderPath`
// of the fifth slot. An empty set keeps the order it had (0). Otherwise an
// unusable order answers its error with the old order kept; else the old
// order goes, and on success the set is sorted (its instances' positions
// to be computed again, the record area redrawn); a failed or cancelled
// sort leaves the set unsorted. 0 or the error.
int16_t SortDocumentSet(DocumentRecord* document, const uint8_t* setPath, const uint8_t* orderPath);
// Drops the document's sorted order; the positions of the set's instances
// become unknown (0) when the set was sorted.
void ClearSortOrder(DocumentRecord* document, const uint8_t* setPath);
