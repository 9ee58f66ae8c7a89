// Find requests over field indexes, and whole-value matching.
//
// A criterion is the text typed into one field of a find request, such as
// 'garden', '>100', '1/1/95...12/31/95', '==Main Street' or '!'. It is cut
// into terms; every term narrows the records found by the ones before it.
// Found records go into a result level named by the caller's handle, as
// record keys without values. The index keys a find reads:
// docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "engine/indexes.h"
#include "win/types.h"

// Results of a term, of a criterion, of LocalFind and LocalMatch (8-bit).
constexpr uint8_t kFindNothing = 0;
constexpr uint8_t kFindFound = 1;
constexpr uint8_t kFindNotIndexed = 2;     // the caller may build the field's index and try again
constexpr uint8_t kFindNoMemory = 3;       // a term: no working memory
constexpr uint8_t kFindNotSearchable = 3;  // LocalFind, LocalMatch: no index can serve the field
constexpr uint8_t kFindNoResultYet =
    4;  // a stored range bound, an ignored term, an empty criterion
constexpr uint8_t kFindInvalid = 5;
constexpr uint8_t kFindCancelled = 6;

// Term bytes given to a term call-back.
constexpr uint8_t kTermPlain = 0x20;
constexpr uint8_t kTermPhrase = 0x22;  // a quoted phrase, optionally after "*"
constexpr uint8_t kTermEqual = 0x3D;   // "=" and a term; "=" alone: empty fields
constexpr uint8_t kTermLess = 0x3C;
constexpr uint8_t kTermGreater = 0x3E;
constexpr uint8_t kTermLessEqual = 0xB2;     // "<=" or the Macintosh less-or-equal sign
constexpr uint8_t kTermGreaterEqual = 0xB3;  // ">=" or the greater-or-equal sign
constexpr uint8_t kTermWhole = 0x7F;         // "==" and the rest of the criterion
constexpr uint8_t kTermDuplicates = 0x21;    // "!"
constexpr uint8_t kTermInvalid = 0x3F;       // "?"
constexpr uint8_t kTermRangeLow = 0xD4;      // lower bound of a range (an empty span: none)
constexpr uint8_t kTermRangeHigh = 0xD5;     // upper bound of a range

// Called for each term: the criterion (length-prefixed), the term's first
// and last positions in it (1-based; an empty span is 1, 0), the term byte
// and the caller's cookie. Answers a result above.
typedef uint8_t(WINAPI* FindTermProc)(const uint8_t* criterion, int16_t first, int16_t last,
                                      uint8_t term, void* cookie);

// Cuts the criterion into terms and calls `proc` for each while the result
// so far is 1 or 4. blankEndsTerm: a blank or return ends a term (Text
// fields). The result of the criterion.
QX_EXPORT uint8_t WINAPI LocalParseFindRequest(const uint8_t* criterion, uint8_t blankEndsTerm,
                                               void* cookie, FindTermProc proc);

// Finds the records of `file` whose field (a field key) satisfies the
// criterion through the field's index, into the level of `result`. The
// criterion's result, or 2 or 3 when the field's index cannot serve.
QX_EXPORT uint8_t WINAPI LocalFind(uint16_t file, const uint8_t* criterion, const uint8_t* field,
                                   uint16_t result, IndexScanContext* ctx);

// The records whose field holds `value` (length-prefixed; its first line
// counts) as a whole, into the level of `result`. Mode 0: whether another
// record than `record` holds it; 1 and 2: which records hold it; 3 and 4
// (and above): when none does, the nearest lower (3) or higher (4) value
// held as a whole. In modes other than 0 `record`, when given, receives the
// key of the first record found. 1 found, 0 none, or 2 or 3 as LocalFind.
QX_EXPORT uint8_t WINAPI LocalMatch(uint16_t file, const uint8_t* value, const uint8_t* field,
                                    uint16_t result, uint8_t* record, int16_t mode,
                                    IndexScanContext* ctx);
