// Setup records: per document, a long value of exactly 1570 bytes under a
// caller-given key in the document's writable slot, holding a small head and
// two file specifications (stored layout: docs/FILE_FORMAT.md).
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/files/documents.h"
#include "toolbox/file_spec.h"
#include "toolbox/types.h"

constexpr uint32_t kSetupRecordSize = 1570;

// What the caller holds: the 14-byte head in memory order (a rectangle, two
// 16-bit values, two bytes) and the two file specifications.
struct SetupRecord {
    std::array<uint8_t, 14> head{};
    FileSpec first{};
    FileSpec second{};
};

// The stored record from the writable slot, or else (when the database slot
// differs) from the database slot. Found nowhere or shorter than 1570 bytes:
// the key is deleted from the writable slot and none is answered.
Handle ReadSetupRecord(DocumentRecord* document, const uint8_t* key);
// False, the setup unchanged, when there is no record. The specifications
// come back as local paths.
bool GetSetupRecord(DocumentRecord* document, const uint8_t* key, SetupRecord* setup);
// Writes the head and the two specifications' names and paths; the other
// stored bytes are kept from an older record (zero in a new one).
void PutSetupRecord(DocumentRecord* document, const uint8_t* key, const SetupRecord& setup);
