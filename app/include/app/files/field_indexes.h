// Keeping the field indexes of a file up to date as records change, and the
// temporary level of the lookups of one value in a field's index (the
// lookups are records/find_requests.h). Local slots call the engine with
// the program's own index scan record (the host's while a guest's request is
// carried out); guest slots ask the host (request 43 for the updates).
//
// Keys are key paths (engine/key_path.h): record keys one serial segment,
// field keys {2, 1, id}.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "app/slots/slots.h"
#include "engine/key_path.h"

// Sub-operations of request 43 (in the head's spare byte).
enum class IndexRequest : uint8_t { kIndex = 0, kRemove = 1, kReIndex = 2 };

// Adds the index entries of every indexed field of the record; with lock,
// under the exclusive lock on the list key.
void SlotInvertRecord(slots::Slot slot, const uint8_t* recordKey, bool lock);
// Replaces the record's index entries of the fields whose old values were
// saved under catalogue keys 2, 3 and the record key of source: a local
// slot reads them there (deleting them when source is the slot itself), a
// guest first copies them from source (its local copy) to the host.
void SlotReInvertRecord(slots::Slot slot, slots::Slot source, const uint8_t* recordKey, bool lock);
// The index entries of one field of the record.
void SlotInvertField(slots::Slot slot, const uint8_t* recordKey, const uint8_t* fieldKey);
// Removes a record's index entries (local slots only).
void SlotUnInvertRecord(slots::Slot slot, const uint8_t* recordKey);

// Guest slots: indexes the field of every record of the batch (at most 250
// keys) in one request. Whether the host indexed them all.
bool SlotInvertFieldBatch(slots::Slot slot, const uint8_t* fieldKey,
                          std::span<const uint8_t* const> recordKeys);
constexpr size_t kIndexBatchMax = 250;

// The temporary level of a lookup, catalogue key 18 and the participant's
// component ({3, 1, number} for a guest the host serves, {3, 0x80, 0, 0} for
// this copy's own).
KeyPath TemporaryLevelKey(uint16_t participant);

// Request 43, host side: the record updates of a guest's request on the
// host's slot. Reply: one byte, the count of further record keys indexed;
// empty for a request whose keys run past the bytes received.
void HostIndexRequest(std::span<uint8_t> b, slots::Slot slot, uint16_t* length);
