// Field-definition summaries and the engine's cache of them.
//
// A field's summary is 12 bytes stored under the path 3, 5, F, 2 of its file
// (F the field key, a one-segment path {c + 1, c, id bytes}; the file's
// other keys: docs/FILE_FORMAT.md). Its bytes are the fields of
// FieldDefSummary in order, at the offsets noted there; its three 16-bit
// words are big-endian in the file and in memory order here. The engine
// reads bytes 0 to 3 only; the rest belongs to the main program.
//
// The cache keeps the summaries of the 256 most recently used fields of all
// open files. Writes go to the file at once, so the cache never holds a
// summary newer than the file's; whoever changes a file by other means
// (copied levels, conversions, a sharing host) drops the cached copies with
// FD_FlushDefinitions.
//
// Thread: the program's main thread only (the engine's tables and cache are
// process-wide and unguarded).
#pragma once

#include <cstddef>
#include <cstdint>

#include "win/types.h"

// Field classes (byte 0).
enum : uint8_t {
    kFieldNone = 0,
    kFieldData = 1,
    kFieldStoredCalc = 2,
    kFieldSummary = 3,
    kFieldUnstoredCalc = 4,
    kFieldGlobal = 5,
};

// Value types (byte 1), numbered as the value kinds of the text conversions.
enum : uint8_t {
    kFieldText = 1,
    kFieldNumber = 2,
    kFieldDate = 3,
    kFieldTime = 4,
    kFieldContainer = 5,
};

// Index flags (byte 2).
enum : uint8_t {
    kFieldIndexed = 0x01,
    kFieldNoIndexOnDemand = 0x02,
};

struct FieldDefSummary {
    uint8_t fieldClass;     // 0: kField* classes above
    uint8_t type;           // 1: kField* types above
    uint8_t indexFlags;     // 2: kFieldIndexed, kFieldNoIndexOnDemand
    uint8_t indexLanguage;  // 3: chooses the character table
    uint8_t codeSet;        // 4: of the index language
    uint8_t access;         // 5: passed through (the main program stores 1)
    uint16_t options1;      // 6-7: auto-enter options; bit 9 the repeating flag
    uint16_t options2;      // 8-9: validation options
    uint16_t repetitions;   // 10-11
};

constexpr size_t kFieldDefBytes = 12;
static_assert(sizeof(FieldDefSummary) == kFieldDefBytes);

// The stored form: 12 bytes, words big-endian.
QX_EXPORT void ReadFieldDefSummary(const uint8_t* bytes, FieldDefSummary* out);
QX_EXPORT void WriteFieldDefSummary(const FieldDefSummary* summary, uint8_t* out);

// FD_FlushDefinitions: every open file.
constexpr uint16_t kAllFiles = 0x8080;

// Allocates the cache, all entries free. Boolean: false when memory is
// short. Calling it again empties the cache. Without a cache the calls below
// read and write the file every time.
QX_EXPORT uint8_t WINAPI FD_InitDefinitions(void);
QX_EXPORT void WINAPI FD_DisposeDefinitions(void);

// The summary of field F of the file the handle names: from the cache, else
// read from 3, 5, F, 2 and cached. Boolean found; when not found `out` holds
// whatever the read gave (nothing, for a missing record).
QX_EXPORT uint8_t WINAPI FD_GetFieldDefinition(uint16_t file, const uint8_t* fieldKey,
                                               FieldDefSummary* out);
// Writes the summary to 3, 5, F, 2 at once and updates a cached copy.
QX_EXPORT void WINAPI FD_PutFieldDefinition(uint16_t file, const uint8_t* fieldKey,
                                            const FieldDefSummary* summary);
// Drops the cached summaries of a file (kAllFiles: of every file) and of a
// field (null: of every field). Nothing is written.
QX_EXPORT void WINAPI FD_FlushDefinitions(uint16_t file, const uint8_t* fieldKey);
