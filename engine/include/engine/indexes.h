// Field indexes: for every indexed field F of a database file, the level
// 1/F holds one sub-level per distinct index word W of the field's values,
// and W's sub-level lists the records R holding it (path 1/F/W/R). An entry
// has no value when R's whole line is the single word W (or both kinds met
// for the same record), the one-byte value 'V' when W is the phrase of a
// line of R's value, and 'W' when W is one of several words of a line.
//
// Text is broken into words by the character table of the field's index
// language; Number, Date and Time values are indexed by their index key
// (engine/intl.h). The same scanner serves finds and sort keys, so a value,
// a search term and a sort key are always broken alike.
//
// Keys passed here are one-segment paths: a length byte (n + 1), the key
// length n, the key bytes. Where the index lies among the file's other
// keys: docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/index_scan.h"
#include "win/types.h"

// Index entry kinds (the entry's one-byte value; no value means both).
constexpr uint8_t kEntryBoth = 0;
constexpr uint8_t kEntryValue = 'V';
constexpr uint8_t kEntryWord = 'W';

// Bytes of an index word with a meaning of their own.
constexpr uint8_t kWordJoin = 0x01;         // a non-breaking space inside a word
constexpr uint8_t kPhraseSeparator = 0x02;  // between the words of a phrase
constexpr uint8_t kWildcardRun = 0x03;      // find terms only: any run of characters
constexpr uint8_t kWildcardOne = 0x04;      // find terms only: exactly one character

// Adds the index entries of record R (a record key): of every indexed field
// when field is null, else of that field (all its repetitions).
QX_EXPORT void WINAPI LocalInvert(uint16_t file, const uint8_t* record, const uint8_t* field,
                                  IndexScanContext* ctx);
// Removes the index entries of every indexed field of R.
QX_EXPORT void WINAPI LocalUnInvert(uint16_t file, const uint8_t* record, IndexScanContext* ctx);
// Replaces the entries of the fields whose old values were saved under
// 2/3/R and deletes the saved values.
QX_EXPORT void WINAPI LocalReInvert(uint16_t file, const uint8_t* record, IndexScanContext* ctx);
// The same with the old values saved under 2/3/R of the file of handle
// `saved` (another open file, or this one); they are left there.
QX_EXPORT void WINAPI LocalReInvertFrom(uint16_t file, uint16_t saved, const uint8_t* record,
                                        IndexScanContext* ctx);
// Turns a text index word (length-prefixed, 61 bytes of room) into display
// text in place; the invalid key becomes "?".
QX_EXPORT void WINAPI LocalTextIndexToStr(uint16_t file, const uint8_t* field, uint8_t* word,
                                          IndexScanContext* ctx);
