// The caller-owned record through which a value is broken into index words:
// for indexing, finding, matching and sort keys alike, so that a value, a
// search term and a sort key are broken the same way. It carries the value,
// the scanner's state and three caches (the file's format record, the
// field's summary and the character table of its index language), which the
// engine refreshes when the file or the field's language changes.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstdint>

#include "engine/character_tables.h"
#include "engine/field_defs.h"
#include "engine/intl.h"

// Scanner flags.
enum : uint8_t {
    kScanAfterReturn = 0x01,    // the current word followed a return (0x0D)
    kScanKeepWildcards = 0x02,  // set by the caller: "*" and "@" stay in words as
                                // the bytes 0x03 and 0x04 (find terms)
    kScanWholeWords = 0x04,     // set by the caller: words keep every letter (up to
                                // 64 bytes), not an index word's 20 (find checks)
    kScanValueInPieces = 0x40,  // set by the caller before a scan of an empty value
                                // whose entry is a sub-level (state 2, handle A's last
                                // call found it); the scan start consumes it
    kScanInPieces = 0x80,       // the value is read piece by piece from handle B
};

// A character table not yet loaded.
constexpr uint8_t kNoLanguage = 0xFF;

constexpr int kIndexWordMax = 60;  // bytes of an index word or phrase

struct IndexScanContext {
    uint16_t handleA;   // the record level being walked
    uint16_t handleB;   // the level of a value kept in pieces
    uint32_t position;  // next character to read, 1-based
    uint32_t length;    // of the value
    // value[0] is a length byte the scanner sets when it needs the value as
    // a length-prefixed string; the characters start at value[1]. The scanner
    // reads no further than value[length] (an empty value needs one byte);
    // pieces of a value kept in a sub-level are read into value[1...].
    uint8_t* value;
    uint8_t word[65];  // the current word: length byte, up to 64 bytes
    uint8_t flags;     // kScan* above
    uint8_t pending;   // character to be read next, 0 = none
    uint8_t current;   // character just read, 0 = end of value
    uint8_t language;  // of the loaded table; kNoLanguage = none
    FieldDefSummary summary;
    uint32_t fileNumber;  // whose format record is loaded; 0 = none
    IntlFormatRec format;
    uint8_t table[kCharTableBytes];
    void* progress;  // handed to the host's update-and-poll call
};
