// Sort keys: a field value as a byte string whose order, as a key of the
// block file (unsigned bytes, a prefix before the longer key), is the order
// in which records sort by that field.
//
// A sort key is length-prefixed, at most 60 bytes: the value's index words
// joined by 0x02, so Text sorts by its folded words (case, accents and
// punctuation ignored, the letter order of the field's index language kept)
// and Number, Date and Time values by their index keys. A value that gives
// no word has the key 0x00 0x02; an invalid Number, Date or Time value the
// key 0x00 0x01, which sorts before it.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "engine/index_scan.h"
#include "win/types.h"

constexpr int kSortKeyMax = 60;

// The sort key of the value in the context (its value and length) as field F
// of the file sorts it. `out` needs 61 bytes. Never fails: whatever stops it
// (no format record in the file, no summary of the field) gives 0x00 0x02.
QX_EXPORT void WINAPI LocalSortKey(uint16_t file, const uint8_t* fieldKey, uint8_t* out,
                                   IndexScanContext* context);
